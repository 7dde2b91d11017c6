/*
 * Processor time from clock(), scaled to microseconds; the reported step is one microsecond.
 */
#include <ctime>

#include "compressor/base/progress.h"

namespace vrk {

int64_t processorTicks() { return int64_t(double(clock()) * (1000000.0 / double(CLOCKS_PER_SEC))); }

int64_t processorTickStep() { return 1; }

}  // namespace vrk
