// Match model: follows the most recent earlier occurrence of the current
// context and predicts that the input repeats what came after it.
#pragma once
#include <cstdint>
#include <cstring>

#include "compressor/model/context_model.h"

namespace vrk {

constexpr int32_t MatchFarDistance = 1024;
constexpr int32_t MatchLenCap = 64;        // eight whole bytes predicted
constexpr int32_t MatchLenContinue = 56;   // ... then it continues from seven
constexpr uint32_t MatchContextBase = 32;  // contexts 0..31 are count estimates
// Every entry starts as 0xC0C0C0C0. Entries are stored XORed with it, so the
// table starts as untouched zero pages instead of being filled at start-up.
constexpr uint32_t MatchEntryStart = 0xC0C0C0C0u;

struct MatchState {
    int32_t ptr;  // ring index of the next expected byte; negative: no match
    int32_t len;  // bits predicted correctly since the match began
    int32_t far;
    uint32_t expected;  // expected byte, shifted so bit 7 is the next bit
};

// Byte start: record this position in the current hash's entry; look for a
// match if none is active, else fetch the next expected byte.
inline void matchByteStart(const ContextModel& m, MatchState& s, uint32_t* entry) {
    uint32_t n = m.position;
    if (s.ptr < 0) {
        // Only a search reads the entry: while a match holds it is written
        // blind, and the store need not wait for the line.
        uint32_t f = *entry ^ MatchEntryStart;
        *entry = n ^ MatchEntryStart;
        int32_t d = int32_t(n - f);
        if (d >= int32_t(m.ringSize)) return;
        // The four bytes before each place; near ring index 0 the window
        // reaches into the fixed bytes 0, 1, 2, 3 instead of wrapping.
        if (memcmp(m.historyBlock + (f & m.ringMask), m.historyBlock + (n & m.ringMask), 4) != 0) return;
        s.far = d > MatchFarDistance ? 1 : 0;
        s.ptr = int32_t((f & m.ringMask) + 1);
        s.expected = m.ring[f & m.ringMask];
        s.len = 0;
    } else {
        *entry = n ^ MatchEntryStart;
        s.expected = m.ring[uint32_t(s.ptr) & m.ringMask];
        s.ptr = int32_t(uint32_t(s.ptr) + 1);
    }
}

inline uint32_t matchContext(const MatchState& s) {
    return MatchContextBase + 4 * uint32_t(s.len) + 2 * uint32_t(s.far) + (s.expected >> 7);
}

// The first wrong bit ends the match; a new one can start at the next byte.
inline void matchBitUpdate(MatchState& s, int bit) {
    if (int(s.expected >> 7) == bit) {
        ++s.len;
        s.expected = (s.expected * 2) & 0xFF;
    } else {
        s.ptr = -1;
    }
}

}  // namespace vrk
