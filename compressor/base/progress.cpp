#include "compressor/base/progress.h"

#include <cstdio>

namespace vrk {

int64_t startTicks = 0;

void reportProgress(uint64_t readSize, uint64_t writtenSize, uint64_t plainSize) {
    const double step = double(processorTickStep());
    double elapsed = double(processorTicks() - startTicks);
    if (elapsed < step) elapsed = step;
    double plainBytes = double(plainSize);
    // Blanks only: a NUL byte would make a log of standard error look
    // binary to text tools.
    fprintf(stderr, "\r%79c\r%11.2f KiB -> %11.2f KiB (ratio %6.2f%%, speed %4.0f KiB/s)", ' ', double(readSize) / 1024.0,
            double(writtenSize) / 1024.0, 100.0 * double(writtenSize) / double(readSize),
            plainBytes * 976.5625 / (elapsed + 0.1));
}

}  // namespace vrk
