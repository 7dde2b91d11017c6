// vrk: compresses or decompresses one input into one output.
#include <cstdio>

#include "compressor/driver/command_line.h"
#include "compressor/base/output_file.h"
#include "compressor/driver/run.h"
#include "compressor/filters/block_filters.h"

int main(int argc, char** argv) {
    vrk::discardOutputOnSignals();
    vrk::buildEstimatorTables();
    vrk::CommandLine line = vrk::parseCommandLine(argc, argv);
    // Help and version go alone to standard output: no banner, no newline.
    if (vrk::answerRequest(line, VRK_VERSION_STRING)) return 0;
    vrk::printBanner();
    int status = 0;
    switch (line.mode) {
        case vrk::RunMode::Compress:
            vrk::runCompress(line.inputPath, line.outputPath, line.modelLevel);
            break;
        case vrk::RunMode::Decompress:
            vrk::runDecompress(line.inputPath, line.outputPath);
            break;
        case vrk::RunMode::Usage:
            vrk::printUsage();
            // Arguments were given but could not be used.
            if (argc > 1) status = 2;
            break;
    }
    fprintf(stderr, "\n");
    return status;
}
