// Heap allocation that cannot fail quietly.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrk {

// Stop with "Can't allocate memory" on failure.
void* allocOrStop(size_t size);
void* allocFilledOrStop(size_t size, uint8_t value);

// Zeroes heap, anonymous or zero-initialised static memory (pages of a
// file-backed mapping would come back with the file's bytes): the whole
// pages inside go back to the kernel and return zeroed when next touched,
// so a large table that a short run barely used costs little to clear. The
// ragged ends are cleared by hand.
void zeroByReleasing(void* area, size_t size);

}  // namespace vrk
