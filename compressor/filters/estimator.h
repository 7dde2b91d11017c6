// Compressibility estimator: a fast guess, in bytes, of how well a block
// would compress, used only to choose between a block and a transformed copy.
#pragma once
#include <cstdint>

namespace vrk {

// About 2^20 / t; entry 0 unused.
extern int32_t recipTable[1024];
// Cost in 1/256 bit of an event of probability p / 4096; entry 0 unused.
extern int16_t costTable[4096];

// Cost of symbol s from adaptive counts, which it then updates; the counts
// are halved (rounding up) when their total reaches 1024.
int32_t symbolCost(int16_t* counts, int32_t& total, int symbols, int s);

// data[0 .. length + 63] must be readable; length 1..65536. The bytes past
// length only sway the result near the end.
int32_t estimateCompressedSize(const uint8_t* data, int length);

}  // namespace vrk
