// Text detector: spaces raise a score by 11 net, every other byte lowers it
// by 1, control bytes clear it. While the score is above 511 the class of
// the last byte (space, lower, upper, digit, other) selects a block of the
// second-stage table.
#pragma once
#include <cstdint>

#include "compressor/model/context_model.h"

namespace vrk {

constexpr int32_t TextScoreCeiling = 1023;
constexpr int32_t TextModeThreshold = 511;

inline void updateTextDetector(int32_t& textScore, int32_t& classOffset, uint32_t byte) {
    if (model.ControlTable[byte]) {
        textScore = 0;
        classOffset = 0;
        return;
    }
    if (byte == ' ' && textScore <= TextScoreCeiling) textScore += 12;
    if (textScore == 0) {
        classOffset = 0;
    } else {
        --textScore;
        classOffset = textScore > TextModeThreshold ? model.ClassTable[byte] : 0;
    }
}

}  // namespace vrk
