// Adaptive counters of the two estimation stages.
#pragma once
#include <cstdint>

#include "compressor/model/context_model.h"

namespace vrk {

constexpr uint16_t CounterLimit = 4093;
constexpr uint16_t CounterHalved = 2049;

// 5-bit probability of a 1: index into the second stage.
inline uint32_t counterProb5(const BitCounter& c) { return (uint32_t(c.sum) * model.ReciprocalTable[c.total]) >> 18; }

// 12-bit probability of a 1 for the coder, 1..4095 for every reachable counter.
inline uint32_t counterProb12(const BitCounter& c) { return (uint32_t(c.sum) * model.ReciprocalTable[c.total]) >> 11; }

// A bit weighs 4 against a start of 9; at the limit both fields halve.
inline void updateCounter(BitCounter& c, int bit) {
    if (c.total == CounterLimit) {
        uint32_t x = uint32_t(c.sum) + 4 * uint32_t(bit);
        c.sum = uint16_t(x - (x >> 1));
        c.total = CounterHalved;
    } else {
        c.sum = uint16_t(c.sum + 4 * bit);
        c.total = uint16_t(c.total + 4);
    }
}

// A counter learns the bit and its kept probability follows.
inline void learnStage1(ContextModel& m, uint32_t index, int bit) {
    updateCounter(m.Stage1Table[index], bit);
    m.Stage1Prob5[index] = uint8_t(counterProb5(m.Stage1Table[index]));
}

inline void learnStage2(ContextModel& m, uint32_t index, int bit) {
    updateCounter(m.Stage2Table[index], bit);
    m.Stage2Prob12[index] = uint16_t(counterProb12(m.Stage2Table[index]));
}

}  // namespace vrk
