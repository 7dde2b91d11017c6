#include "compressor/driver/command_line.h"

#include <cstdio>

namespace vrk {

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line{RunMode::Usage, 3, nullptr, nullptr};
    int arguments = argc - 1;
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
    fprintf(stderr, "\nVRK%c 1.26b (%s), lossless context-model file compressor, TEST version\n\n", 'x', __DATE__);
}

void printUsage() {
    fprintf(stderr,
            "Usage:\n  VRK%c [command] input output\nCommands:\n  0-7\tCompress using model size x (0=36 MiB, "
            "..., 7=1300 MiB)\n  d\tDecompress input to output\nNote(s):\n  Use ':' for input/output in order "
            "to select stdin/stdout (e.g 'VRK : :')",
            'x');
}

}  // namespace vrk
