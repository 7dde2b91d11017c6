/*
 * Decides whether the archiver and the compressor can be run by probing for their program files
 * through the platform record, and builds the messages shown when they are missing. Lookups read
 * PATH from the platform's environment and test one folder at a time. Finding the archiver in its
 * install folder appends that folder to PATH, so child programs started later can find it by name.
 */
#include "frontend/tools.h"

#include "frontend/commands.h"

namespace tarvrk {

namespace {

const char* const pathVariable = "PATH";

std::string notFoundMessage(const std::string& displayName, const PathConventions& paths) {
    return "ERROR: Could not find \"" + displayName + paths.programSuffix + "\" in the path.";
}

}  // namespace

bool fileExists(const Platform& platform, const std::string& path) { return platform.entryExists(path); }

void addDefaultArchiverFolder(const Platform& platform) {
    // The folder is appended without checking whether PATH already lists it.
    const std::string value = platform.readEnvironment(pathVariable) + platform.paths.pathListSeparator +
                              platform.paths.defaultArchiverFolder;
    platform.writeEnvironment(pathVariable, value);
}

bool findInPath(const Platform& platform, const std::string& name) {
    const PathConventions& paths = platform.paths;
    // The trailing separator ends the last entry as well, so the loop probes it: "A;B" becomes
    // "A;B;", and both A and B are tried.
    const std::string list = platform.readEnvironment(pathVariable) + paths.pathListSeparator;
    const std::string probe = paths.separator + name + paths.programSuffix;
    size_t start = 0;
    for (size_t end = list.find(paths.pathListSeparator); end != std::string::npos;
         start = end + 1, end = list.find(paths.pathListSeparator, start)) {
        // Entries are taken as written: no trimming, unquoting or expansion.
        if (end > start && fileExists(platform, list.substr(start, end - start) + probe)) {
            return true;
        }
    }
    return false;
}

bool locateArchiver(const Platform& platform, std::string* command) {
    // The install location is tried before PATH; on success "7z" is reported and found through the
    // appended folder.
    if (fileExists(platform, platform.paths.defaultArchiverProgram)) {
        addDefaultArchiverFolder(platform);
        *command = "7z";
        return true;
    }
    // 7z wins over 7za when both are in PATH.
    for (const char* name : {"7z", "7za"}) {
        if (findInPath(platform, name)) {
            *command = name;
            return true;
        }
    }
    return false;
}

bool locateCompressor(const Platform& platform) { return findInPath(platform, compressorCommand); }

int runCommand(const Platform& platform, const ArgumentList& arguments, const std::string& folder) {
    return platform.startAndWait(arguments, folder);
}

std::string archiverNotFoundMessage(const PathConventions& paths) {
    // The display name is spliced so that notFoundMessage's own suffix and quote complete it: with
    // ".exe" the text reads Could not find "7z.exe" or "7za.exe" in the path.
    return notFoundMessage(std::string("7z") + paths.programSuffix + "\" or \"7za", paths);
}

std::string compressorNotFoundMessage(const PathConventions& paths) {
    return notFoundMessage(compressorCommand, paths);
}

}  // namespace tarvrk
