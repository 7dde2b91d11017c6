// VRK_CHECK(condition): an invariant the code relies on. Debug and sanitizer
// builds (VRK_CHECKS) test it and stop at the first one broken, naming the
// place, so that a fault shows where it starts and not as a crash, a hang
// or wrong bytes later. Release builds compile it away: the checks sit on
// the coder's and the model's per-bit paths.
#pragma once

#if defined(VRK_CHECKS)
#include <cstdio>
#include <cstdlib>

namespace vrk {

[[noreturn]] inline void failedCheck(const char* condition, const char* file, int line) {
    fprintf(stderr, "vrk: %s:%d: check failed: %s\n", file, line, condition);
    abort();
}

}  // namespace vrk

#define VRK_CHECK(condition) ((condition) ? void(0) : ::vrk::failedCheck(#condition, __FILE__, __LINE__))
#else
#define VRK_CHECK(condition) ((void)0)
#endif
