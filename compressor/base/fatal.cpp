#include "compressor/base/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "compressor/base/file_system.h"

namespace vrk {

namespace {
const char* volatile outputToRemove = nullptr;
FatalHook fatalHook = nullptr;
}  // namespace

void setOutputToRemove(const char* path) { outputToRemove = path; }
void setFatalHook(FatalHook hook) { fatalHook = hook; }

void removeStartedOutput() {
    const char* path = outputToRemove;
    if (path) removeFile(path);
}

void stopWithError(const char* message) {
    if (fatalHook) fatalHook(message);
    fprintf(stderr, "Error: %s!\n", message);
    // Never leave a half-written file behind that looks like a result.
    removeStartedOutput();
    exit(1);
}

}  // namespace vrk
