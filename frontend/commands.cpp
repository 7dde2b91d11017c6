#include "frontend/commands.h"

#include "frontend/paths.h"

namespace tarvrk {

const char* const compressorCommand = "vrk";

ArgumentList addCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar,
                        const std::string& item) {
    return {archiver, "u", "-ttar", "-spd", childPath(paths, tar), childPath(paths, item)};
}

ArgumentList compressCommand(const PathConventions& paths, const std::string& tar, const std::string& packed) {
    return {compressorCommand, childPath(paths, tar), childPath(paths, packed)};
}

ArgumentList restoreCommand(const PathConventions& paths, const std::string& archive, const std::string& tar) {
    return {compressorCommand, "d", childPath(paths, archive), childPath(paths, tar)};
}

ArgumentList unpackCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar) {
    return {archiver, "x", "-spd", childPath(paths, tar)};
}

}  // namespace tarvrk
