#include "compressor/base/large_memory.h"

#include <windows.h>

namespace vrk {

// Committed pages read as zero and get a frame only when first touched.
// Large pages would need a privilege that ordinary accounts lack.
void* allocZeroedLarge(size_t size, bool) {
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

}  // namespace vrk
