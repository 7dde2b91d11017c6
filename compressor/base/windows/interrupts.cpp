#include <windows.h>

#include "compressor/base/fatal.h"

namespace vrk {

namespace {
// Ctrl-C, Ctrl-Break, a closed console, log-off or shut-down. Runs on a
// thread of its own while the run goes on; the output was opened with delete
// sharing, so it can go while still open, and goes for good when the process
// ends here. Ending at once, with the status Windows gives a program stopped
// by Ctrl-C, keeps the main thread from writing anything more.
BOOL WINAPI removeOutputAndEnd(DWORD) {
    removeStartedOutput();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}
}  // namespace

void removeOutputOnInterrupt() { SetConsoleCtrlHandler(removeOutputAndEnd, TRUE); }

}  // namespace vrk
