// Memory straight from the system, for large tables. Each system has its own
// implementation (posix/, windows/ beside this file).
#pragma once
#include <cstddef>

namespace vrk {

// Zeroed memory of the given size, never returned; nullptr when the system
// has none. With hugePages the system is asked for 2 MiB pages where it
// offers them.
void* allocZeroedLarge(size_t size, bool hugePages);

// Gives back memory from allocZeroedLarge or allocGrowable.
void freeLarge(void* area, size_t size);

// Zeroed memory that may later grow up to maxSize, keeping its contents
// (growLarge may move it; the added bytes are zero). The memory counted
// against the process is what is asked for, not maxSize.
void* allocGrowable(size_t size, size_t maxSize);
void* growLarge(void* area, size_t oldSize, size_t newSize, bool hugePages);

// Asks for 2 MiB pages on the whole 2 MiB pages inside an area of static
// or allocated memory not touched yet; where the system has none, nothing.
void adviseHugePages(void* area, size_t size);

size_t systemPageSize();
// Gives whole pages back so that they read as zero when next touched; false
// when the system cannot, and the caller clears them.
bool releaseZeroedPages(void* pages, size_t size);

}  // namespace vrk
