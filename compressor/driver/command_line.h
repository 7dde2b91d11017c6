// Reading the command line: optional commands, then input and output paths.
#pragma once
#include <cstdint>

namespace vrk {

enum class RunMode { Usage = 0, Decompress = 1, Compress = 2 };

// What a lone -h/--help or -V/--version asks for; the run mode is then Usage.
enum class Request { Run, Help, Version };

struct CommandLine {
    RunMode mode;
    uint8_t modelLevel;
    const char* inputPath;  // nullptr when the usage text is shown
    const char* outputPath;
    Request request;
};

// argv[0] is the program name. Only the first character of each command
// counts; the last two arguments are always the paths.
CommandLine parseCommandLine(int argc, const char* const* argv);

void printBanner();
void printUsage();

// Prints the help (the usage text) or the version line asked for on standard
// output; false when the command line asked for neither.
bool answerRequest(const CommandLine& line, const char* version);

}  // namespace vrk
