#include "compressor/base/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vrk {

namespace {
constexpr size_t HugePage = size_t(2) << 20;
}  // namespace

// Fresh anonymous memory is zero and stays unmapped until touched.
void* allocZeroedLarge(size_t size, bool hugePages) {
    size_t mapped = size + HugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    uintptr_t start = (reinterpret_cast<uintptr_t>(area) + HugePage - 1) & ~(HugePage - 1);
#ifdef MADV_HUGEPAGE
    if (hugePages) madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#else
    (void)hugePages;
#endif
    return reinterpret_cast<void*>(start);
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
