// Heap allocation that cannot fail quietly.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrk {

// Stop with "Can't allocate memory" on failure.
void* allocOrStop(size_t size);
void* allocFilledOrStop(size_t size, uint8_t value);

// Large tables are read at random places, so 2 MiB pages spare most address
// translation misses, but each one is zeroed whole when first touched: a
// small input touches a few bytes of many of them. A table gets large pages
// only if the run models at least one byte per 32 KiB of it. Call before the
// tables are allocated; the default, unknown, means large.
constexpr uint64_t UnknownInputBytes = ~uint64_t(0);
void expectInputBytes(uint64_t bytes);

}  // namespace vrk
