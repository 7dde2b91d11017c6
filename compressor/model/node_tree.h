// Numbering of the 255 nodes of a byte's bit tree: each nibble's subtree gets
// 15 consecutive numbers. With k bits of the high nibble known (value v) the
// node is 2^k + v - 1; once the high nibble h is complete and j bits of the
// low nibble are known (value w) it is 15 * (h + 1) + 2^j + w - 1. After the
// eighth bit the walk returns to node 0.
#pragma once
#include <cstdint>

namespace vrk {

void buildNodeNext(uint8_t (&nodeNext)[255][2]);

}  // namespace vrk
