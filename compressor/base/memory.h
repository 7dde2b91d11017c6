// Heap allocation that cannot fail quietly.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrk {

// Stop with "Can't allocate memory" on failure.
void* allocOrStop(size_t size);
void* allocFilledOrStop(size_t size, uint8_t value);

}  // namespace vrk
