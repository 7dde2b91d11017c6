#include "compressor/base/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vrk {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

size_t wholePages(size_t size) {
    const size_t page = systemPageSize();
    return (size + page - 1) & ~(page - 1);
}

void adviseWholeHugePages(void* area, size_t size, bool hugePages) {
#ifdef MADV_HUGEPAGE
    if (hugePages) madvise(area, size, MADV_HUGEPAGE);
#else
    (void)area;
    (void)size;
    (void)hugePages;
#endif
}

}  // namespace

// Fresh anonymous memory is zero and stays unmapped until touched. Mapped
// with room to start on a 2 MiB boundary; the room is given back, so that
// only the table counts against the process's address space.
void* allocZeroedLarge(size_t size, bool hugePages) {
    size = wholePages(size);
    size_t mapped = size + HugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(area);
    const uintptr_t start = (base + HugePage - 1) & ~(HugePage - 1);
    if (start > base) munmap(area, start - base);
    if (base + mapped > start + size) munmap(reinterpret_cast<void*>(start + size), base + mapped - (start + size));
    adviseWholeHugePages(reinterpret_cast<void*>(start), size, hugePages);
    return reinterpret_cast<void*>(start);
}

void freeLarge(void* area, size_t size) { munmap(area, wholePages(size)); }

void* allocGrowable(size_t size, size_t) {
    void* area = mmap(nullptr, wholePages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return area == MAP_FAILED ? nullptr : area;
}

// Moving takes the pages along, not their bytes.
void* growLarge(void* area, size_t oldSize, size_t newSize, bool hugePages) {
    void* grown = mremap(area, wholePages(oldSize), wholePages(newSize), MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return nullptr;
    if (hugePages) adviseHugePages(grown, newSize);
    return grown;
}

void adviseHugePages(void* area, size_t size) {
#ifdef MADV_HUGEPAGE
    const uintptr_t start = (reinterpret_cast<uintptr_t>(area) + HugePage - 1) & ~(HugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(area) + size) & ~(HugePage - 1);
    if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)area;
    (void)size;
#endif
}

size_t systemPageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

// Anonymous, heap and zero-initialised static pages come back zeroed.
bool releaseZeroedPages(void* pages, size_t size) { return madvise(pages, size, MADV_DONTNEED) == 0; }

}  // namespace vrk
