#include "compressor/base/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace vrk {

namespace {
constexpr size_t HugePage = size_t(2) << 20;
}  // namespace

// The model's tables are read at random places, one per byte and context:
// large pages spare most of the address translation misses. Fresh anonymous
// memory is zero and stays unmapped until touched.
void* allocZeroedLarge(size_t size) {
    size_t mapped = size + HugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    uintptr_t start = (reinterpret_cast<uintptr_t>(area) + HugePage - 1) & ~(HugePage - 1);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

}  // namespace vrk
