// Large zero-filled tables straight from the system, never returned.
#pragma once
#include <cstddef>

namespace vrk {

// Zeroed memory of the given size; nullptr when the system has none.
void* allocZeroedLarge(size_t size);

}  // namespace vrk
