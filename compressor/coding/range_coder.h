// Binary range coder on 12-bit probabilities (p = chance of a 1 in 1/4096).
// A 1 takes the lower part of the interval, of size (range >> 12) * p.
//
// The encoder keeps a 31-bit window in `low` (bit 31 is a pending carry) and
// emits bits 23..30 when `range` drops below 2^23. A settled byte waits in
// `cache`, and runs of 0xFF wait in `pending`, until a carry can no longer
// reach them. The decoder holds the next 32 stream bits in `code`, at twice
// the encoder's scale, so it compares `code >> 1` with the split point.
#pragma once
#include <cstdint>

#include "compressor/io/block_stream.h"

namespace vrk {

constexpr uint32_t CoderTop = 0x800000;  // normalise while range is below this
constexpr uint32_t CoderStartRange = 0x80000000u;

inline void startEncoder(PackedStream& coder) {
    coder.range = CoderStartRange;
    coder.low = 0;
    coder.pending = 0;
    coder.cache = 0;
}

inline void writeSettledBytes(PackedStream& coder) {
    uint32_t carry = coder.low >> 31;
    putByte(coder, uint8_t(uint32_t(coder.cache) + carry));
    for (; coder.pending > 0; --coder.pending) putByte(coder, uint8_t(0xFF + carry));
}

inline void shiftLow(PackedStream& coder) {
    if (coder.low < 0x7F800000u || coder.low >= 0x80000000u) {
        writeSettledBytes(coder);
        coder.cache = int32_t((coder.low >> 23) & 0xFF);
    } else {
        ++coder.pending;
    }
    coder.low = (coder.low << 8) & 0x7FFFFFFFu;
}

inline void encodeBit(PackedStream& coder, int bit, uint32_t p) {
    uint32_t r = (coder.range >> 12) * p;
    if (bit) {
        coder.range = r;
    } else {
        coder.low += r;
        coder.range -= r;
    }
    while (coder.range < CoderTop) {
        shiftLow(coder);
        coder.range <<= 8;
    }
}

// Ends the stream at a point so deep inside the final interval that any
// bytes a decoder reads past the end decode to the same bits.
void finish(PackedStream& coder);

inline void startDecoder(PackedStream& coder) {
    coder.range = CoderStartRange;
    coder.code = 0;
    // The first byte is always the encoder's initial cache (0) and shifts out.
    for (int i = 0; i < 5; ++i) coder.code = (coder.code << 8) | getByte(coder);
}

inline int decodeBit(PackedStream& coder, uint32_t p) {
    uint32_t r = (coder.range >> 12) * p;
    int bit;
    if ((coder.code >> 1) < r) {
        bit = 1;
        coder.range = r;
    } else {
        bit = 0;
        coder.code -= 2 * r;
        coder.range -= r;
    }
    while (coder.range < CoderTop) {
        coder.code = (coder.code << 8) | getByte(coder);
        coder.range <<= 8;
    }
    return bit;
}

}  // namespace vrk
