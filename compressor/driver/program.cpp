#include "compressor/driver/program.h"

#include <cstdio>

#include "compressor/base/file_system.h"
#include "compressor/base/output_file.h"
#include "compressor/driver/command_line.h"
#include "compressor/driver/run.h"
#include "compressor/filters/block_filters.h"

namespace vrk {

int runProgram(int argc, char** argv, const char* version) {
    prepareStandardStreams();
    discardOutputOnSignals();
    buildEstimatorTables();
    CommandLine line = parseCommandLine(argc, argv);
    // Help and version go alone to standard output: no banner, no newline.
    if (answerRequest(line, version)) return 0;
    printBanner();
    int status = 0;
    switch (line.mode) {
        case RunMode::Compress:
            runCompress(line.inputPath, line.outputPath, line.modelLevel);
            break;
        case RunMode::Decompress:
            runDecompress(line.inputPath, line.outputPath);
            break;
        case RunMode::Usage:
            printUsage();
            // Arguments were given but could not be used.
            if (argc > 1) status = 2;
            break;
    }
    fprintf(stderr, "\n");
    return status;
}

}  // namespace vrk
