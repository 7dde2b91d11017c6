/*
 * Builds the argument lists for the child programs: 7-Zip adds to, unpacks and lists a tar, and
 * vrk compresses a tar or restores one. Every 7-Zip path goes through childPath. Every vrk path
 * goes through childFile, which lets the standard-stream marker through unchanged.
 */
#include "frontend/commands.h"

#include "frontend/paths.h"

namespace tarvrk {

const char* const compressorCommand = "vrk";
const char* const standardStream = ":";

namespace {

// Our own standard-stream marker stays as it is; every other path is made
// safe.
std::string childFile(const PathConventions& paths, const std::string& path) {
    // Only the vrk commands use this, so with tar ":" and packed "a.tvrk" the first stays ":" and
    // only the second goes through childPath.
    return path == standardStream ? path : childPath(paths, path);
}

}  // namespace

ArgumentList addCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar,
                        const std::string& item) {
    return {archiver, "u", "-ttar", "-spd", childPath(paths, tar), childPath(paths, item)};
}

ArgumentList compressCommand(const PathConventions& paths, char level, const std::string& tar,
                             const std::string& packed) {
    // The level character becomes an argument of its own: '3' gives "3".
    return {compressorCommand, std::string(1, level), childFile(paths, tar), childFile(paths, packed)};
}

ArgumentList restoreCommand(const PathConventions& paths, const std::string& archive, const std::string& tar) {
    return {compressorCommand, "d", childFile(paths, archive), childFile(paths, tar)};
}

ArgumentList unpackCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar) {
    return {archiver, "x", "-ttar", "-spd", childPath(paths, tar)};
}

ArgumentList listCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar) {
    return {archiver, "l", "-ttar", "-spd", childPath(paths, tar)};
}

}  // namespace tarvrk
