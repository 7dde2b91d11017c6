#include "compressor/driver/run.h"

#include "compressor/base/fatal.h"
#include "compressor/base/file_system.h"
#include "compressor/coding/range_coder.h"
#include "compressor/coding/stream_layout.h"
#include "compressor/io/block_stream.h"

namespace vrk {

namespace {

// Opening the output truncates it, so an output that is the input itself
// (under any name or link) would destroy the data before it is read.
void refuseOutputThatIsInput(const char* inputPath, const char* outputPath) {
    if (isStandardStreamPath(outputPath)) return;
    FileIdentity output;
    if (!identifyPath(outputPath, output)) return;
    FileIdentity input;
    const bool found = isStandardStreamPath(inputPath) ? identifyStandardInput(input) : identifyPath(inputPath, input);
    if (found && sameFile(input, output) && output.regular) stopWithError("Input and output are the same file");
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
