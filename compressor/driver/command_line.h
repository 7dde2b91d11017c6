// Reading the command line: optional commands, then input and output paths.
#pragma once
#include <cstdint>

namespace vrk {

enum class RunMode { Usage = 0, Decompress = 1, Compress = 2 };

struct CommandLine {
    RunMode mode;
    uint8_t modelLevel;
    const char* inputPath;  // nullptr when the usage text is shown
    const char* outputPath;
};

// argv[0] is the program name. Only the first character of each command
// counts; the last two arguments are always the paths.
CommandLine parseCommandLine(int argc, const char* const* argv);

void printBanner();
void printUsage();

}  // namespace vrk
