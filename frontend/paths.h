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

// The part after the last separator.
std::string nameOf(const PathConventions& paths, const std::string& path);

// The path less its trailing separators, as tab completion adds them to a
// folder; a path of separators only keeps one.
std::string withoutTrailingSeparators(const PathConventions& paths, const std::string& path);

// True when the path, less its trailing separators, ends in "." or "..": it
// stands for a folder whose name it does not hold.
bool namesDotFolder(const PathConventions& paths, const std::string& path);

// True when the argument ends in ".tvrk", letters A-Z folded to lower case.
bool isArchiveName(const std::string& argument);

// The archive's tar: its name less "tvrk", so the dot stays (a.TVRK -> a.tar).
std::string tarOfArchive(const std::string& archive);

// The start of the name of the private folder made beside the archive for
// one run: "{folder}.{archive's name}-", to which the system adds a unique
// ending. The name is cut to 64 bytes, so that the folder's name stays short
// enough for the system whatever the archive's.
std::string privateFolderPrefix(const PathConventions& paths, const std::string& archive);

// Whether two items' last path parts name the same member of the tar: byte
// for byte, or with A-Z folded where the system's names are blind to case.
bool sameStoredName(const PathConventions& paths, const std::string& a, const std::string& b);

// The path as it is safe to hand to a child program: one that starts with '-'
// would be read as a switch, one that starts with ':' as a standard stream,
// one that starts with '@' as a list of names.
std::string childPath(const PathConventions& paths, const std::string& path);

}  // namespace tarvrk
