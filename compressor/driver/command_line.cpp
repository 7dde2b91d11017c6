#include "compressor/driver/command_line.h"

#include <cstdio>
#include <cstring>

#include "compressor/base/fatal.h"

#ifndef VRK_STREAM_FORMAT
#error "VRK_STREAM_FORMAT must come from the build"
#endif

namespace vrk {

namespace {

bool isOneOf(const char* argument, const char* shortForm, const char* longForm) {
    return strcmp(argument, shortForm) == 0 || strcmp(argument, longForm) == 0;
}

bool isLevelOption(const char* argument) {
    return argument[0] == '-' && argument[1] >= '0' && argument[1] <= '7' && argument[2] == 0;
}

bool isDecompressOption(const char* argument) { return strcmp(argument, "-d") == 0; }

// How tar and other callers run a compressor: "-N" to compress, "-d" or
// "-N -d" to decompress, always between standard input and output.
bool takeFilterForm(int arguments, const char* const* argv, CommandLine& line) {
    if (arguments == 1 && isLevelOption(argv[1])) {
        line.mode = RunMode::Compress;
        line.modelLevel = uint8_t(argv[1][1] - '0');
    } else if (arguments == 1 && isDecompressOption(argv[1])) {
        line.mode = RunMode::Decompress;
    } else if (arguments == 2 && isLevelOption(argv[1]) && isDecompressOption(argv[2])) {
        // The level comes from the stream.
        line.mode = RunMode::Decompress;
        line.modelLevel = uint8_t(argv[1][1] - '0');
    } else {
        return false;
    }
    return true;
}

const char usageFormat[] =
    "Usage:\n  VRK%c [command] input output\nCommands:\n  0-7\tCompress using model size x (0=36 MiB, "
    "..., 7=1300 MiB)\n  d\tDecompress input to output\nNote(s):\n  Use ':' for input/output in order "
    "to select stdin/stdout (e.g 'VRK : :')";

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, bool inputIsTerminal) {
    CommandLine line{RunMode::Usage, 3, nullptr, nullptr, Request::Run, false};
    int arguments = argc - 1;
    // Only as the sole argument: with two or more, every argument keeps its
    // old meaning (a file may be named --help).
    if (arguments == 1 && isOneOf(argv[1], "-h", "--help")) line.request = Request::Help;
    if (arguments == 1 && isOneOf(argv[1], "-V", "--version")) line.request = Request::Version;
    // A bare vrk on a terminal is a question: it shows the usage.
    if ((arguments == 0 && !inputIsTerminal) || takeFilterForm(arguments, argv, line)) {
        if (arguments == 0) line.mode = RunMode::Compress;
        line.filter = true;
        line.inputPath = ":";
        line.outputPath = ":";
        return line;
    }
    if (arguments < 2) return line;
    line.mode = RunMode::Compress;
    for (int i = 1; i < argc - 2; ++i) {
        char first = argv[i][0];
        if (first >= '0' && first <= '7') {
            line.modelLevel = uint8_t(first - '0');
        } else if (first == 'd' || first == 'D') {
            line.mode = RunMode::Decompress;
        } else {
            line.mode = RunMode::Usage;
        }
    }
    line.inputPath = argv[argc - 2];
    line.outputPath = argv[argc - 1];
    return line;
}

void printBanner() {
    fprintf(stderr, "\n%s (%s), lossless context-model file compressor, TEST version\n\n", VRK_STREAM_FORMAT, __DATE__);
}

void printUsage() { fprintf(stderr, usageFormat, 'x'); }

bool answerRequest(const CommandLine& line, const char* version) {
    if (line.request == Request::Run) return false;
    if (line.request == Request::Help) {
        printf(usageFormat, 'x');
        printf("\n");
    } else {
        printf("vrk %s, stream format %s\n", version, VRK_STREAM_FORMAT);
    }
    // "vrk --version > /dev/full" must not claim success.
    if (fflush(stdout) != 0 || ferror(stdout)) stopWithError("Cannot write to standard output");
    return true;
}

}  // namespace vrk
