#include "frontend/commands.h"

#include "frontend/paths.h"

namespace tarvrk {

const char* const compressorCommand = "vrk";

ArgumentList addCommand(const PathConventions& paths, const std::string& archiver, const std::string& archiveBase,
                        const std::string& item) {
    return {archiver, "u", "-ttar", childPath(paths, archiveBase + ".tar"), childPath(paths, item)};
}

ArgumentList compressCommand(const PathConventions& paths, const std::string& archiveBase) {
    return {compressorCommand, childPath(paths, archiveBase + ".tar"), childPath(paths, archiveBase + ".tvrk")};
}

ArgumentList restoreCommand(const PathConventions& paths, const std::string& archive) {
    return {compressorCommand, "d", childPath(paths, archive), childPath(paths, tarOfArchive(archive))};
}

ArgumentList unpackCommand(const PathConventions& paths, const std::string& archiver, const std::string& archive) {
    const std::string folder = folderOf(paths, archive);
    const std::string tar = childPath(paths, tarOfArchive(archive));
    if (folder.empty()) return {archiver, "x", tar};
    return {archiver, "x", "-o" + folder, tar};
}

}  // namespace tarvrk
