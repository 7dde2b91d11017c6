#include "compressor/base/large_memory.h"

#include <windows.h>

namespace vrk {

// Committed pages read as zero and get a frame only when first touched.
// Large pages would need a privilege that ordinary accounts lack.
void* allocZeroedLarge(size_t size, bool) {
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void freeLarge(void* area, size_t) { VirtualFree(area, 0, MEM_RELEASE); }

// The whole range is reserved at once (reserving costs no memory); growing
// commits more of it in place.
void* allocGrowable(size_t size, size_t maxSize) {
    void* area = VirtualAlloc(nullptr, size > maxSize ? size : maxSize, MEM_RESERVE, PAGE_READWRITE);
    if (area && !VirtualAlloc(area, size, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(area, 0, MEM_RELEASE);
        return nullptr;
    }
    return area;
}

void* growLarge(void* area, size_t, size_t newSize, bool) {
    return VirtualAlloc(area, newSize, MEM_COMMIT, PAGE_READWRITE) ? area : nullptr;
}

void adviseHugePages(void*, size_t) {}

size_t systemPageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// Pages can be handed back only from memory the program reserved itself,
// and the area may be heap or static: the caller clears it.
bool releaseZeroedPages(void*, size_t) { return false; }

}  // namespace vrk
