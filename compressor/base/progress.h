// The progress and statistics line, rewritten in place on standard error.
#pragma once
#include <cstdint>

namespace vrk {

// Processor time in microseconds when the coding of blocks began.
extern int64_t startTicks;

// Processor time of this process in microseconds (system-specific).
int64_t processorTicks();
// The smallest step that clock takes, in microseconds: a run shorter than
// that reads as one step, not as no time at all.
int64_t processorTickStep();

// readSize: bytes of the side being read; writtenSize: of the side written;
// plainSize: bytes of the uncompressed side, which the speed figure counts.
void reportProgress(uint64_t readSize, uint64_t writtenSize, uint64_t plainSize);

}  // namespace vrk
