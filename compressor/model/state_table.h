// Bit-history states: one byte per context slot stands for a pair of counts
// (zeros, ones). A new bit increments its own count and cuts the other to a
// quarter, rounded up; both saturate at 56. The 252 states and their
// successors come from a fixed depth-first walk, so encoder and decoder build
// identical tables.
#pragma once
#include <cstdint>

namespace vrk {

constexpr int StateCount = 252;

struct StateEntry {
    uint8_t prob5;   // chance of a 1 in 1/32
    uint8_t prob6;   // chance of a 1 in 1/64
    int32_t counts;  // zeros * 512 + ones * 513
};

extern StateEntry StateTable[256];
// The successors, one row per bit: with the bit's row at hand, each state a
// bit advances is one load.
extern uint8_t NextStateTable[2][256];

// scratchMap: 4096 bytes set to 255, indexed by ones * 64 + zeros; the
// builder leaves each pair's state number there.
void buildStateTable(uint8_t* scratchMap);

inline uint8_t nextState(uint8_t state, int bit) { return NextStateTable[bit][state]; }

}  // namespace vrk
