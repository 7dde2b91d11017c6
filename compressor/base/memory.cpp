/*
 * Allocation that stops the run with "Can't allocate memory" instead of returning null. Requests
 * of 2 MiB or more go to the system's large-memory calls and come back zeroed; smaller ones use
 * malloc or calloc, so freeBlock must get the same size to take the same path. Whether large
 * memory asks for huge pages depends on the input size given to expectInputBytes beforehand.
 */
#include "compressor/base/memory.h"

#include <cstdlib>
#include <cstring>

#include "compressor/base/fatal.h"
#include "compressor/base/large_memory.h"

namespace vrk {

namespace {

constexpr size_t LargeBlock = size_t(2) << 20;
constexpr int TableBytesPerInputByteLog = 15;

uint64_t expectedInputBytes = UnknownInputBytes;

bool largeEnoughForHugePages(size_t size) {
    // A table gets huge pages when the input has at least one byte per 32 KiB of it: a 64 MiB
    // table (2^26 bytes) needs 2048 input bytes. The unknown default, all ones, passes every size.
    return expectedInputBytes >= (uint64_t(size) >> TableBytesPerInputByteLog);
}

}  // namespace

void expectInputBytes(uint64_t bytes) { expectedInputBytes = bytes; }

void preferHugePages(void* table, size_t size) {
    if (largeEnoughForHugePages(size)) adviseHugePages(table, size);
}

void* allocOrStop(size_t size) {
    // Only the large path returns zeroed memory; malloc's bytes are left as they are.
    void* block = size >= LargeBlock ? allocZeroedLarge(size, largeEnoughForHugePages(size)) : malloc(size);
    if (!block) stopWithError("Can't allocate memory");
    return block;
}

void* allocFilledOrStop(size_t size, uint8_t value) {
    void* block = size >= LargeBlock ? allocZeroedLarge(size, largeEnoughForHugePages(size)) : calloc(size, 1);
    if (!block) stopWithError("Can't allocate memory");
    if (value != 0) memset(block, value, size);
    return block;
}

void freeBlock(void* block, size_t size) {
    if (size >= LargeBlock) {
        freeLarge(block, size);
    } else {
        free(block);
    }
}

void* allocGrowableOrStop(size_t size, size_t maxSize) {
    void* block = allocGrowable(size, maxSize < size ? size : maxSize);
    if (!block) stopWithError("Can't allocate memory");
    return block;
}

void* growOrStop(void* block, size_t size, size_t newSize) {
    // Huge pages are judged by the new size, not the old one.
    void* grown = growLarge(block, size, newSize, largeEnoughForHugePages(newSize));
    if (!grown) stopWithError("Can't allocate memory");
    return grown;
}

void freeGrowable(void* block, size_t size) { freeLarge(block, size); }

void zeroByReleasing(void* area, size_t size) {
    const uintptr_t pageSize = uintptr_t(systemPageSize());
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t end = start + size;
    // With 4096-byte pages, start 0x1010 and size 0x3000 release the pages from 0x2000 to 0x4000
    // and clear 0xFF0 and 0x10 bytes by hand at the ends. The masks take the page size to be a
    // power of two.
    const uintptr_t firstPage = (start + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t lastPage = end & ~(pageSize - 1);
    // Less than one whole page lies inside, so all of it is cleared by hand.
    if (firstPage >= lastPage) {
        memset(area, 0, size);
        return;
    }
    memset(area, 0, firstPage - start);
    memset(reinterpret_cast<void*>(lastPage), 0, end - lastPage);
    void* pages = reinterpret_cast<void*>(firstPage);
    if (!releaseZeroedPages(pages, lastPage - firstPage)) memset(pages, 0, lastPage - firstPage);
}

}  // namespace vrk
