// Detection rules of the block analysis. Each reads the block as read
// (before any transform); only findRowWidth changes state.
#pragma once
#include <cstdint>

namespace vrk {

// An executable header anywhere in offsets 0..length-65, or at least one
// near CALL/JMP per 150 bytes.
bool looksLikeX86(const uint8_t* block, int length);

// Sum over j = 24..n-1 of |x[j] - x[j-k]|.
int32_t strideDistance(const uint8_t* block, int n, int k);
// Record length 2..24 over the first n bytes, or 1 when none beats
// plain neighbouring bytes.
int findStride(const uint8_t* block, int n);

// For an even stride s over the first `half` bytes: the phase (0 or 1) of
// the noisier byte lane, i.e. the low bytes of 16-bit samples, or 2 when
// the two lanes are too alike to tell.
int pickWordPhase(const uint8_t* block, int half, int s);
// Whether the low nibbles of the lane at phase change enough between
// samples to be noise (16-bit samples rather than records).
bool lowNibbleNoise(const uint8_t* block, int half, int s, int phase);

// Offset 0..2 of the first whole pixel among the first n bytes.
int findPixelPhase(const uint8_t* block, int n);
// Whether n bytes from block + phase, pixel-decorrelated, change little
// from one pixel to the next. Uses filterState.scratch.
bool pixelsLookSmooth(const uint8_t* block, int n, int phase);

// How badly rows of w pixels predict each other (sampled).
int32_t rowCost(const uint8_t* data, int w);
// The width 200..7000 whose rows predict each other best by rowCost (ties
// to the wider), over a 65536-byte block.
int scanRowWidths(const uint8_t* data);
// Row width 200..7000 of a 65536-byte image block from its pixel phase,
// or 0; reuses and keeps filterState.lastRowWidth.
int findRowWidth(const uint8_t* data);

}  // namespace vrk
