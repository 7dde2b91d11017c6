#include "compressor/driver/run.h"

#include "compressor/base/fatal.h"
#include "compressor/base/file_system.h"
#include "compressor/coding/range_coder.h"
#include "compressor/coding/stream_layout.h"
#include "compressor/io/block_stream.h"

namespace vrk {

namespace {

// Writing onto the input itself (under any name or link, or as standard
// output appended to it) would replace the data being read, or make an
// input that grows as fast as it is read; a FIFO as both would wait for
// ever. Asked before either is opened.
void refuseOutputThatIsInput(const char* inputPath, const char* outputPath) {
    const char* input = isStandardStreamPath(inputPath) ? nullptr : inputPath;
    const char* output = isStandardStreamPath(outputPath) ? nullptr : outputPath;
    if (isSameFile(input, output)) stopWithError("Input and output are the same file");
}

// Compressed bytes on a screen are noise, and keys typed at one are no
// compressed stream: refused before anything is read.
void refuseTerminalForCompressedData(const char* inputPath, const char* outputPath) {
    if (outputPath && isStandardStreamPath(outputPath) && isTerminal(stdout))
        stopWithError("Compressed data not written to a terminal");
    if (inputPath && isStandardStreamPath(inputPath) && isTerminal(stdin))
        stopWithError("Compressed data not read from a terminal");
}

}  // namespace

void runCompress(const char* inputPath, const char* outputPath, uint8_t modelLevel) {
    refuseTerminalForCompressedData(nullptr, outputPath);
    refuseOutputThatIsInput(inputPath, outputPath);
    open(plainStream, StreamRead | StreamFilter, inputPath);
    open(packedStream, StreamWrite, outputPath);
    startEncoder(packedStream);
    encodeStream(modelLevel);
    close(plainStream);
    finish(packedStream);
}

void runDecompress(const char* inputPath, const char* outputPath) {
    refuseTerminalForCompressedData(inputPath, nullptr);
    refuseOutputThatIsInput(inputPath, outputPath);
    open(packedStream, StreamRead, inputPath);
    startDecoder(packedStream);
    open(plainStream, StreamWrite | StreamFilter, outputPath);
    decodeStream();
    close(packedStream);
    close(plainStream);
}

}  // namespace vrk
