// What the arguments name, checked before anything runs or is created: every
// item and archive must be there and of a kind the children can take without
// hanging or reaching past it.
#pragma once
#include <string>

#include "frontend/platform.h"

namespace tarvrk {

// An item to archive: a regular file, a folder or a symbolic link (stored as
// a link). Unless the tar writer stores pipes and devices as such
// (storesOthers), a folder must hold nothing else at any depth: 7-Zip would
// read a pipe or a device inside it for ever. Gives the message that ends
// the run, or empty when the item can be archived.
std::string checkItem(const Platform& platform, const std::string& item, bool storesOthers);

// An archive to extract: a regular file, or a link to one.
std::string checkArchive(const Platform& platform, const std::string& archive);

// The path of the item as 7-Zip is to get it and as the archive is named
// after it: a path ending in "." or ".." becomes the full path of the folder
// it stands for, so that the folder's own name is kept; empty when that
// path cannot be found.
std::string namedItem(const Platform& platform, const std::string& item);

}  // namespace tarvrk
