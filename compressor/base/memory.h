// Heap allocation that cannot fail quietly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vrk {

// Stop with "Can't allocate memory" on failure.
void* allocOrStop(size_t size);
void* allocFilledOrStop(size_t size, uint8_t value);
// Gives back a block of either, of the size it was asked with.
void freeBlock(void* block, size_t size);
// Zeroed memory that can later grow (or shrink) up to maxSize in
// growOrStop, which may move it; new bytes are zero. Given back with
// freeGrowable and its latest size.
void* allocGrowableOrStop(size_t size, size_t maxSize);
void* growOrStop(void* block, size_t size, size_t newSize);
void freeGrowable(void* block, size_t size);

// Large tables are read at random places, so 2 MiB pages spare most address
// translation misses, but each one is zeroed whole when first touched: a
// small input touches a few bytes of many of them. A table gets large pages
// only if the run models at least one byte per 32 KiB of it. Call before the
// tables are allocated; the default, unknown, means large.
constexpr uint64_t UnknownInputBytes = ~uint64_t(0);
void expectInputBytes(uint64_t bytes);
// The same choice for a static table, before it is first touched.
void preferHugePages(void* table, size_t size);
// Size of the regular file behind a handle, 0 for a pipe or a terminal.
uint64_t regularFileBytes(FILE* handle);
// Zeroes heap, anonymous or zero-initialised static memory (pages of a
// file-backed mapping would come back with the file's bytes): the whole
// pages inside go back to the kernel and return zeroed when next touched,
// so a large table that a short run barely used costs little to clear. The
// ragged ends are cleared by hand.
void zeroByReleasing(void* area, size_t size);

}  // namespace vrk
