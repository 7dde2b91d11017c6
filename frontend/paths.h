// How the flow takes paths apart. Paths stay as the user gave them: nothing
// is made absolute or normalised.
#pragma once
#include <cstddef>
#include <string>

#include "frontend/platform.h"

namespace tarvrk {

// 1-based position of the last separator in the path, 0 when there is none.
size_t lastSeparator(const PathConventions& paths, const std::string& path);

// The path up to and including its last separator; empty when it has none.
std::string folderOf(const PathConventions& paths, const std::string& path);

// True when the argument ends in ".tvrk", letters A-Z folded to lower case.
bool isArchiveName(const std::string& argument);

// The archive's tar: its name less "tvrk", so the dot stays (a.TVRK -> a.tar).
std::string tarOfArchive(const std::string& archive);

// The path as it is safe to hand to a child program: one that starts with '-'
// would be read as a switch, one that starts with ':' as a standard stream.
std::string childPath(const PathConventions& paths, const std::string& path);

}  // namespace tarvrk
