// The four child commands of a run, as argument lists: every path is one
// argument, passed on untouched, so no name can change what runs.
#pragma once
#include <string>

#include "frontend/platform.h"

namespace tarvrk {

// The bare name under which the compressor is run.
extern const char* const compressorCommand;

// archiver u -ttar {base}.tar {item}
ArgumentList addCommand(const PathConventions& paths, const std::string& archiver, const std::string& archiveBase,
                        const std::string& item);

// vrk {base}.tar {base}.tvrk
ArgumentList compressCommand(const PathConventions& paths, const std::string& archiveBase);

// vrk d {archive} {stem}tar
ArgumentList restoreCommand(const PathConventions& paths, const std::string& archive);

// archiver x -o{folder} {stem}tar; without the switch when the archive has no
// folder, since an empty -o is refused and the current folder is meant.
ArgumentList unpackCommand(const PathConventions& paths, const std::string& archiver, const std::string& archive);

}  // namespace tarvrk
