// Where each context keeps its states, and the rolling hashes that find them.
#pragma once
#include <cstdint>

#include "compressor/model/context_model.h"

namespace vrk {

// Cell index of the order-4 and order-6 contexts. The multiplier carries no
// bits downwards, so base4 depends on exactly the last four bytes and base6
// (hash6 * 4, five bits per byte) on exactly the last six.
inline uint32_t hashBase4(uint32_t hash4, int hashShift) { return hash4 >> hashShift; }
inline uint32_t hashBase6(uint32_t hash6, int hashShift) { return (hash6 * 4) >> hashShift; }

inline uint32_t nextHash6(uint32_t hash6, uint32_t byte) { return (hash6 * 32 + byte) * HashMultiplier; }
inline uint32_t nextHash4(uint32_t hash4, uint32_t byte) { return (hash4 * 256 + byte) * HashMultiplier; }
// Four bits per byte: the match table index depends on the last eight bytes.
inline uint32_t nextMatchHash(uint32_t matchHash, uint32_t byte) { return (matchHash * 16 + byte) * HashMultiplier; }

// Match table entry of a match hash: its top bits.
inline uint32_t matchIndex(uint32_t matchHash, int matchShift) { return matchHash >> matchShift; }

inline uint8_t* directRow(uint8_t* table, uint32_t row) { return table + row * NodeCount; }

}  // namespace vrk
