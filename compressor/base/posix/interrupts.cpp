/*
 * SIGINT, SIGTERM and SIGHUP remove the started output before ending the process.
 */
#include <csignal>
#include <initializer_list>

#include "compressor/base/fatal.h"

namespace vrk {

namespace {
void removeOutputAndDie(int signalNumber) {
    removeStartedOutput();
    // The default action is restored so that the raised signal ends the process.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}
}  // namespace

void removeOutputOnInterrupt() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, removeOutputAndDie);
}

}  // namespace vrk
