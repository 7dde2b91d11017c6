// The four child commands of a run, as argument lists: every path is one
// argument, passed on untouched, so no name can change what runs. 7-Zip
// matches names literally (-spd): a '*' or '?' in a name is only a character.
#pragma once
#include <string>

#include "frontend/platform.h"

namespace tarvrk {

// The bare name under which the compressor is run.
extern const char* const compressorCommand;
// Given as the tar's path: the child reads or writes its standard stream.
extern const char* const standardStream;

// archiver u -ttar -spd {tar} {item}
ArgumentList addCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar,
                        const std::string& item);

// vrk {level} {tar} {packed}
ArgumentList compressCommand(const PathConventions& paths, char level, const std::string& tar,
                             const std::string& packed);

// vrk d {archive} {tar}
ArgumentList restoreCommand(const PathConventions& paths, const std::string& archive, const std::string& tar);

// archiver x -ttar -spd {tar}, run in the folder to unpack into: 7-Zip's
// output switch would read a '*' in that folder's path as the archive's name.
// Only a tar is read, whatever the file holds.
ArgumentList unpackCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar);

// archiver l -ttar -spd {tar}
ArgumentList listCommand(const PathConventions& paths, const std::string& archiver, const std::string& tar);

}  // namespace tarvrk
