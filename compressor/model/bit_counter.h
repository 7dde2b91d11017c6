// Adaptive counters of the two estimation stages.
#pragma once
#include <cstdint>

#include "compressor/model/context_model.h"

namespace vrk {

constexpr uint16_t CounterLimit = 4093;
constexpr uint16_t CounterHalved = 2049;

// A counter as one word: total above sum.
inline uint32_t counterWord(const BitCounter& c) { return uint32_t(c.sum) | uint32_t(c.total) << 16; }

// The reciprocal of a counter's total, about 2^23 / total.
constexpr uint32_t totalReciprocal(uint32_t total) { return (0x80000000u / total + 128) >> 8; }

// Every total a counter reaches is one more than a multiple of 4 (9, then
// steps of 4 up to 4093, halved to 2049): its reciprocal sits at total / 4.
constexpr uint32_t reciprocalIndex(uint32_t total) { return total >> 2; }

// sum / total, scaled down by `shift` from 2^23.
inline uint32_t wordProb(uint32_t word, int shift) {
    return ((word & 0xFFFF) * model.ReciprocalTable[reciprocalIndex(word >> 16)]) >> shift;
}

// 5-bit probability of a 1: index into the second stage.
constexpr int Prob5Shift = 18;
inline uint32_t counterProb5(const BitCounter& c) { return wordProb(counterWord(c), Prob5Shift); }

// 12-bit probability of a 1 for the coder, 1..4095 for every reachable counter.
constexpr int Prob12Shift = 11;
inline uint32_t counterProb12(const BitCounter& c) { return wordProb(counterWord(c), Prob12Shift); }

// A bit weighs 4 against a start of 9; at the limit both fields halve.
// The new word is returned so the probability is taken from it rather than
// read back from the fields just stored.
inline uint32_t updateCounter(BitCounter& c, int bit) {
    uint32_t word = counterWord(c);
    if (word >= uint32_t(CounterLimit) << 16) {
        const uint32_t x = (word & 0xFFFF) + 4 * uint32_t(bit);
        word = (x - (x >> 1)) | uint32_t(CounterHalved) << 16;
    } else {
        word += 4 * uint32_t(bit) + (4u << 16);
    }
    c.sum = uint16_t(word);
    c.total = uint16_t(word >> 16);
    return word;
}

// A counter learns the bit and its kept probability follows.
inline void learnStage1(ContextModel& m, uint32_t index, int bit) {
    m.Stage1Prob5[index] = uint8_t(wordProb(updateCounter(m.Stage1Table[index], bit), Prob5Shift));
}

inline void learnStage2(ContextModel& m, uint32_t index, int bit) {
    m.Stage2Prob12[index] = uint16_t(wordProb(updateCounter(m.Stage2Table[index], bit), Prob12Shift));
}

}  // namespace vrk
