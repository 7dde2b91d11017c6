// Block filter stage: per-block analysis with a reversible transform on the
// compressing side, and its inverse on the decompressing side.
#pragma once
#include <cstdint>

namespace vrk {

// Blocks are 65536 bytes; every buffer handed to the filters has 64 more
// readable bytes behind it, because the analysis may read past the data.
constexpr int BlockSize = 65536;
constexpr int BlockSpare = 64;

// kind (bits 0..3) + 16 * phase (bits 4..7) + 256 * parameter (bits 8..23).
using FilterCode = int32_t;

// Start-up tables of the compressibility estimator; built once, before the
// command line is read.
void buildEstimatorTables();

// Puts the carry-over state of the filters back to its starting values.
void resetFilterState();

// buffer: 65536 bytes (zero past length) plus 64 readable spare bytes;
// length 1..65536. Rewrites the block in place and stores its code.
void analyseAndFilterBlock(uint8_t* buffer, int length, FilterCode& code);

// Restores one block in place. Returns false, with the block untouched, when
// the code cannot be applied safely (only a damaged stream carries such codes).
bool unfilterBlock(uint8_t* buffer, int length, FilterCode code);

}  // namespace vrk
