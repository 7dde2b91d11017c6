// x86 CALL/JMP transform: relative displacements become absolute positions,
// so repeated calls to one routine carry the same bytes.
#pragma once
#include <cstdint>

namespace vrk {

// An "MZ" at `at` starts an executable header when the 32-bit field at +60
// (the offset of the next header) is small.
bool x86HeaderQualifies(const uint8_t* at);

// In place on bytes 0..length-1; `base` is the position of offset 0 and is
// reset by a qualifying header. Both directions walk the same offsets.
void x86Forward(uint8_t* buffer, int length, int32_t& base);
void x86Inverse(uint8_t* buffer, int length, int32_t& base);

}  // namespace vrk
