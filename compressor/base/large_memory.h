// Large zero-filled tables straight from the system, never returned.
#pragma once
#include <cstddef>

namespace vrk {

// Zeroed memory of the given size; nullptr when the system has none. With
// hugePages the system is asked for 2 MiB pages where it offers them.
void* allocZeroedLarge(size_t size, bool hugePages);

}  // namespace vrk
