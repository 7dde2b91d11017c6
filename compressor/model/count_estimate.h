// The count estimate of stage 2's context: CountRatioTable entry i + 512 * j,
// ((i + 1) * 32) / (j + 2) for the pooled weighted ones i and total j, i <= j,
// computed by a reciprocal of the total instead of read from 256 KB.
#pragma once
#include <cstdint>

#include "compressor/model/context_model.h"

namespace vrk {

// ceil(2^23 / (j + 2)): with i + 1 <= 512 the product stays below 2^32, and
// the rounding error stays below one step of the quotient for every total a
// pooled count reaches.
constexpr int CountRatioShift = 18;
constexpr uint32_t countRatioReciprocal(uint32_t total) {
    return ((uint32_t(32) << CountRatioShift) + total + 1) / (total + 2);
}

// pooled = i + 512 * j.
inline uint32_t countRatio(const ContextModel& m, uint32_t pooled) {
    return (((pooled & 511) + 1) * m.CountRatioReciprocal[pooled >> 9]) >> CountRatioShift;
}

}  // namespace vrk
