#include "compressor/base/progress.h"

#include <cstdio>

namespace vrk {

int64_t startTicks = 0;

namespace {

StatusOutput output = StatusOutput::Terminal;
// A progress line has been drawn on the terminal and not ended.
bool lineOpen = false;
// The latest progress figures, kept for a log until the end of the run.
char lastLine[128];
bool haveLastLine = false;

}  // namespace

void setStatusOutput(StatusOutput chosen) { output = chosen; }

StatusOutput statusOutput() { return output; }

void reportMemory(int mebibytes) {
    if (output == StatusOutput::Quiet) return;
    startMessageLine();
    fprintf(stderr, "Allocated %i MiB of memory.\n", mebibytes);
}

void reportProgress(uint64_t readSize, uint64_t writtenSize, uint64_t plainSize) {
    if (output == StatusOutput::Quiet) return;
    const double step = double(processorTickStep());
    double elapsed = double(processorTicks() - startTicks);
    if (elapsed < step) elapsed = step;
    double plainBytes = double(plainSize);
    snprintf(lastLine, sizeof lastLine, "%11.2f KiB -> %11.2f KiB (ratio %6.2f%%, speed %4.0f KiB/s)",
             double(readSize) / 1024.0, double(writtenSize) / 1024.0, 100.0 * double(writtenSize) / double(readSize),
             plainBytes * 976.5625 / (elapsed + 0.1));
    haveLastLine = true;
    if (output != StatusOutput::Terminal) return;
    // Blanks only: a NUL byte would make a copy of the screen look binary
    // to text tools.
    fprintf(stderr, "\r%79c\r%s", ' ', lastLine);
    lineOpen = true;
}

void startMessageLine() {
    if (!lineOpen) return;
    fputc('\n', stderr);
    lineOpen = false;
}

void endStatusLine() {
    if (output == StatusOutput::Quiet) return;
    if (output == StatusOutput::Log && haveLastLine) fputs(lastLine, stderr);
    fputc('\n', stderr);
    lineOpen = false;
    haveLastLine = false;
}

}  // namespace vrk
