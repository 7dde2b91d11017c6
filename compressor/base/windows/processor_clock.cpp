#include <windows.h>

#include "compressor/base/progress.h"

namespace vrk {

namespace {
uint64_t hundredsOfNanoseconds(const FILETIME& time) {
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
}  // namespace

// clock() counts wall time here; the speed figure wants processor time.
int64_t processorTicks() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return int64_t((hundredsOfNanoseconds(kernel) + hundredsOfNanoseconds(user)) / 10);
}

// Process times move on the scheduler's tick (15.6 ms by default).
int64_t processorTickStep() {
    DWORD adjustment, increment;
    BOOL disabled;
    if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment < 10) return 15625;
    return int64_t(increment / 10);
}

}  // namespace vrk
