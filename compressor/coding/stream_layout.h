// The compressed stream: a lead byte 0x00, then range-coded fields
//   level      3 bits, p = 2048
//   per block: full flag (p = 4095); if clear, 16-bit length (p = 2048);
//              filter flag (adaptive); if set, 24-bit FilterCode (p = 2048);
//              the block's bytes through the context model
//   the coder's tail.
// The first block that is not full (possibly empty) is the last.
#pragma once
#include <cstdint>

namespace vrk {

constexpr uint32_t EvenOdds = 2048;
constexpr uint32_t FullBlockOdds = 4095;
constexpr int LevelBits = 3;
constexpr int LengthBits = 16;
constexpr int FilterCodeBits = 24;
constexpr uint64_t ProgressInterval = 1 << 20;

// Probability of a set filter flag from the flag's bit-history state:
// (ones + 1) * 4096 / (zeros + ones + 2).
uint32_t filterFlagOdds(uint8_t state);

// plainStream is open for reading (first block analysed), packedStream for
// writing with the encoder started.
void encodeStream(uint8_t modelLevel);

// packedStream is open for reading with the decoder primed, plainStream for
// writing. The level comes from the stream's header.
void decodeStream();

}  // namespace vrk
