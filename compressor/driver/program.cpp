#include "compressor/driver/program.h"

#include <cstdio>

#include "compressor/base/file_system.h"
#include "compressor/base/output_file.h"
#include "compressor/base/progress.h"
#include "compressor/driver/command_line.h"
#include "compressor/driver/run.h"
#include "compressor/filters/block_filters.h"

namespace vrk {

int runProgram(int argc, char** argv, const char* version) {
    prepareStandardStreams();
    discardOutputOnSignals();
    buildEstimatorTables();
    CommandLine line = parseCommandLine(argc, argv, isTerminal(stdin));
    // Help and version go alone to standard output: no banner, no newline.
    if (answerRequest(line, version)) return 0;
    // A log keeps one line per message: the progress line is redrawn only
    // where it can be, and a filter says nothing unless it fails.
    if (line.filter) {
        setStatusOutput(StatusOutput::Quiet);
    } else {
        setStatusOutput(isTerminal(stderr) ? StatusOutput::Terminal : StatusOutput::Log);
        printBanner();
    }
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
    endStatusLine();
    return status;
}

}  // namespace vrk
