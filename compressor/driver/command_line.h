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
    // Standard input to standard output, as a filter inside a pipeline
    // (tar -I): no banner and no status lines, only errors.
    bool filter;
};

// argv[0] is the program name. Only the first character of each command
// counts; the last two arguments are always the paths. Command lines that
// have no use of their own take the filter form: none at all while
// standard input is not a terminal, -0 to -7 alone, -d alone or after a
// level.
CommandLine parseCommandLine(int argc, const char* const* argv, bool inputIsTerminal = true);

void printBanner();
void printUsage();

// Prints the help (the usage text) or the version line asked for on standard
// output; false when the command line asked for neither. The version line
// names the program's version and the stream format it writes.
bool answerRequest(const CommandLine& line, const char* version);

}  // namespace vrk
