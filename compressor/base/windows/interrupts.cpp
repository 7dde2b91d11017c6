#include <windows.h>

#include "compressor/base/fatal.h"

namespace vrk {

namespace {
// Runs on a thread of its own while the run goes on; the output was opened
// with delete sharing, so it can go while still open. Returning FALSE lets
// the default handler end the process.
BOOL WINAPI removeOutputAndEnd(DWORD) {
    removeStartedOutput();
    return FALSE;
}
}  // namespace

void removeOutputOnInterrupt() { SetConsoleCtrlHandler(removeOutputAndEnd, TRUE); }

}  // namespace vrk
