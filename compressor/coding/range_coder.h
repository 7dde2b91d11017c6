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

#include "compressor/base/check.h"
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

// The coding loops copy the registers into a local record for a block: the
// compiler can then keep them in machine registers, where a byte stored into
// a model table would otherwise force them back to memory.
struct CoderRegisters {
    int32_t pending;
    uint32_t low;
    int32_t cache;
    uint32_t code;
    uint32_t range;
};

inline CoderRegisters loadRegisters(const PackedStream& coder) {
    return CoderRegisters{coder.pending, coder.low, coder.cache, coder.code, coder.range};
}

inline void storeRegisters(PackedStream& coder, const CoderRegisters& r) {
    coder.pending = r.pending;
    coder.low = r.low;
    coder.cache = r.cache;
    coder.code = r.code;
    coder.range = r.range;
}

template <class Registers>
inline void writeSettledBytes(Registers& coder, BlockStream& out) {
    uint32_t carry = coder.low >> 31;
    putByte(out, uint8_t(uint32_t(coder.cache) + carry));
    for (; coder.pending > 0; --coder.pending) putByte(out, uint8_t(0xFF + carry));
}

template <class Registers>
inline void shiftLow(Registers& coder, BlockStream& out) {
    if (coder.low < 0x7F800000u || coder.low >= 0x80000000u) {
        writeSettledBytes(coder, out);
        coder.cache = int32_t((coder.low >> 23) & 0xFF);
    } else {
        ++coder.pending;
    }
    coder.low = (coder.low << 8) & 0x7FFFFFFFu;
}

// Without a branch on the bit: the encoder's bits are the data, and the
// model's predictions leave them hard to foresee.
template <class Registers>
inline void encodeBit(Registers& coder, BlockStream& out, int bit, uint32_t p) {
    VRK_CHECK(p >= 1 && p <= 4095);
    const uint32_t r = (coder.range >> 12) * p;
    const uint32_t zeroMask = uint32_t(bit) - 1;  // all ones for a 0
    coder.low += r & zeroMask;
    coder.range = (r & ~zeroMask) | ((coder.range - r) & zeroMask);
    VRK_CHECK(coder.range != 0);
    while (coder.range < CoderTop) {
        shiftLow(coder, out);
        coder.range <<= 8;
    }
}

inline void writeSettledBytes(PackedStream& coder) { writeSettledBytes(coder, coder); }
inline void shiftLow(PackedStream& coder) { shiftLow(coder, coder); }
inline void encodeBit(PackedStream& coder, int bit, uint32_t p) { encodeBit(coder, coder, bit, p); }

// Ends the stream at a point so deep inside the final interval that any
// bytes a decoder reads past the end decode to the same bits.
void finish(PackedStream& coder);

inline void startDecoder(PackedStream& coder) {
    coder.range = CoderStartRange;
    coder.code = 0;
    // The first byte is always the encoder's initial cache (0) and shifts out.
    for (int i = 0; i < 5; ++i) coder.code = (coder.code << 8) | getByte(coder);
}

template <class Registers>
inline int decodeBit(Registers& coder, BlockStream& in, uint32_t p) {
    VRK_CHECK(p >= 1 && p <= 4095);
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
    VRK_CHECK(coder.range != 0);
    while (coder.range < CoderTop) {
        coder.code = (coder.code << 8) | getByte(in);
        coder.range <<= 8;
    }
    return bit;
}

inline int decodeBit(PackedStream& coder, uint32_t p) { return decodeBit(coder, coder, p); }

// Bytes finish() writes after the held ones, from the range at the last
// bit, which both sides share: one shift when range / 513 fills the window
// after one byte, else two.
inline int finishShifts(uint32_t range) { return range / 513 >= (CoderTop >> 8) ? 1 : 2; }

// After the last bit: whether the decoder has read the whole stream the
// encoder wrote. The decoder reads 4 - finishShifts bytes past the end; a
// byte more that it had to make up means the stream was cut short. The
// bytes finish() wrote put `code` within the bits left unwritten of the
// point it chose, whatever follows them.
bool decoderReachedStreamEnd(const PackedStream& coder);

}  // namespace vrk
