#include "compressor/base/fatal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compressor/base/file_system.h"
#include "compressor/base/output_file.h"
#include "compressor/base/progress.h"

namespace vrk {

namespace {
FatalHook fatalHook = nullptr;
}  // namespace

void setFatalHook(FatalHook hook) { fatalHook = hook; }

void stopWithError(const char* message) {
    if (fatalHook) fatalHook(message);
    startMessageLine();
    fprintf(stderr, "Error: %s!\n", message);
    // Never leave a half-written file behind that looks like a result; a
    // signal arriving now finds nothing left to do.
    holdStopSignals(true);
    discardOutput();
    exit(1);
}

void stopWithFileError(const char* name, int errorNumber) {
    // A failed read or write that did not say why.
    if (errorNumber == 0) errorNumber = EIO;
    startMessageLine();
    const std::string line = std::string("vrk: ") + name + ": " + describeError(errorNumber) + "\n";
    writeErrorText(line.c_str());
    stopWithError("Cannot read/write file");
}

void stopWithCutStream(const char* name) {
    startMessageLine();
    fprintf(stderr, "vrk: %s: the compressed stream is cut short\n", name);
    stopWithError("Unexpected end of compressed data");
}

}  // namespace vrk
