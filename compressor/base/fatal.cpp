#include "compressor/base/fatal.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace vrk {

namespace {
const char* volatile outputToRemove = nullptr;
FatalHook fatalHook = nullptr;
}  // namespace

void setOutputToRemove(const char* path) { outputToRemove = path; }
void setFatalHook(FatalHook hook) { fatalHook = hook; }

namespace {
void removeOutputAndDie(int signalNumber) {
    const char* path = outputToRemove;
    if (path) unlink(path);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}
}  // namespace

void removeOutputOnInterrupt() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, removeOutputAndDie);
}

void stopWithError(const char* message) {
    if (fatalHook) fatalHook(message);
    fprintf(stderr, "Error: %s!\n", message);
    // Never leave a half-written file behind that looks like a result.
    const char* path = outputToRemove;
    if (path) remove(path);
    exit(1);
}

}  // namespace vrk
