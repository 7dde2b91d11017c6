#include "compressor/driver/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include "compressor/coding/range_coder.h"
#include "compressor/coding/stream_layout.h"
#include "compressor/base/fatal.h"
#include "compressor/io/block_stream.h"

namespace vrk {

namespace {

// Opening the output truncates it, so an output that is the input itself
// (under any name or link) would destroy the data before it is read.
void refuseOutputThatIsInput(const char* inputPath, const char* outputPath) {
    if (isStandardStreamPath(outputPath)) return;
    struct stat output;
    if (stat(outputPath, &output) != 0) return;
    struct stat input;
    int found = isStandardStreamPath(inputPath) ? fstat(STDIN_FILENO, &input) : stat(inputPath, &input);
    if (found == 0 && input.st_dev == output.st_dev && input.st_ino == output.st_ino && S_ISREG(output.st_mode)) {
        stopWithError("Input and output are the same file");
    }
}

}  // namespace

void runCompress(const char* inputPath, const char* outputPath, uint8_t modelLevel) {
    open(plainStream, StreamRead | StreamFilter, inputPath);
    refuseOutputThatIsInput(inputPath, outputPath);
    open(packedStream, StreamWrite, outputPath);
    startEncoder(packedStream);
    encodeStream(modelLevel);
    close(plainStream);
    finish(packedStream);
    setOutputToRemove(nullptr);
}

void runDecompress(const char* inputPath, const char* outputPath) {
    open(packedStream, StreamRead, inputPath);
    startDecoder(packedStream);
    refuseOutputThatIsInput(inputPath, outputPath);
    open(plainStream, StreamWrite | StreamFilter, outputPath);
    decodeStream();
    close(packedStream);
    close(plainStream);
    setOutputToRemove(nullptr);
}

}  // namespace vrk
