/*
 * String helpers that split, test and rebuild paths by the separator and case rules in
 * PathConventions, without touching the file system. folderOf and nameOf both cut at
 * lastSeparator's 1-based position, so the two halves always join back to the input.
 */
#include "frontend/paths.h"

namespace tarvrk {

size_t lastSeparator(const PathConventions& paths, const std::string& path) {
    // Scans from the end; for "a/b/c" the last '/' is at index 3, so it gives 4, folderOf gives
    // "a/b/" and nameOf gives "c".
    for (size_t position = path.size(); position > 0; --position) {
        if (path[position - 1] == paths.separator) return position;
    }
    return 0;
}

std::string folderOf(const PathConventions& paths, const std::string& path) {
    return path.substr(0, lastSeparator(paths, path));
}

std::string nameOf(const PathConventions& paths, const std::string& path) {
    return path.substr(lastSeparator(paths, path));
}

std::string withoutTrailingSeparators(const PathConventions& paths, const std::string& path) {
    size_t length = path.size();
    while (length > 1 && path[length - 1] == paths.separator) --length;
    return path.substr(0, length);
}

bool namesDotFolder(const PathConventions& paths, const std::string& path) {
    // Trailing separators go first, so "../" and "a/./" both count; "a.." does not.
    const std::string name = nameOf(paths, withoutTrailingSeparators(paths, path));
    return name == "." || name == "..";
}

bool isArchiveName(const std::string& argument) {
    static const char extension[] = ".tvrk";
    const size_t length = sizeof extension - 1;
    if (argument.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = argument[argument.size() - length + i];
        // Byte-wise folding: the console's code page may hold any bytes.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i]) return false;
    }
    return true;
}

// Cuts four bytes, which relies on the name ending in ".tvrk": "a.TVRK" keeps "a." and gains
// "tar".
std::string tarOfArchive(const std::string& archive) { return archive.substr(0, archive.size() - 4) + "tar"; }

std::string privateFolderPrefix(const PathConventions& paths, const std::string& archive) {
    const size_t longest = 64;
    std::string name = nameOf(paths, archive);
    if (name.size() > longest) {
        size_t cut = longest;
        // Never in the middle of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return folderOf(paths, archive) + "." + name + "-";
}

bool sameStoredName(const PathConventions& paths, const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII A-Z is folded; any other bytes must match exactly.
        if (paths.caseBlindNames) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) return false;
    }
    return true;
}

std::string childPath(const PathConventions& paths, const std::string& path) {
    // An empty path, or one with any other first byte, passes unchanged; on Linux "-x" becomes
    // "./-x".
    if (path.empty() || (path[0] != '-' && path[0] != ':' && path[0] != '@')) return path;
    return std::string(".") + paths.separator + path;
}

}  // namespace tarvrk
