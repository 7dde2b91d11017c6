#include "compressor/coding/stream_layout.h"

#include "compressor/coding/range_coder.h"
#include "compressor/base/memory.h"
#include "compressor/base/progress.h"
#include "compressor/io/block_stream.h"
#include "compressor/model/byte_step.h"
#include "compressor/model/state_table.h"

namespace vrk {

namespace {

// A block's bytes are coded with the coder's registers in the port; they go
// back to the stream for the fields between blocks.
struct EncoderPort {
    static constexpr bool knowsByte = true;
    CoderRegisters registers;
    int codeBit(int bit, uint32_t p) {
        encodeBit(registers, packedStream, bit, p);
        return bit;
    }
};

struct DecoderPort {
    static constexpr bool knowsByte = false;
    CoderRegisters registers;
    int codeBit(int, uint32_t p) { return decodeBit(registers, packedStream, p); }
};

void encodeField(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) encodeBit(packedStream, int((value >> i) & 1), EvenOdds);
}

uint32_t decodeField(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) value = value * 2 + uint32_t(decodeBit(packedStream, EvenOdds));
    return value;
}

bool atProgressPoint() { return bytesSoFar(plainStream) % ProgressInterval == 0; }

// The blocks of a stream, every one on the same tables. Each layout gets
// its own copy of the loop (the dense one is the hot loop of every long
// stream; sharing a function with the other costs it registers).
template <class Tables>
__attribute__((noinline)) void encodeBlocks() {
    uint8_t filterFlagState = 0;
    EncoderPort port;
    for (;;) {
        const int n = plainStream.lastCount;
        encodeBit(packedStream, n == BlockSize, FullBlockOdds);
        if (n < BlockSize) encodeField(uint32_t(n), LengthBits);
        const FilterCode code = plainStream.filterCode;
        const int filtered = code != 0;
        encodeBit(packedStream, filtered, filterFlagOdds(filterFlagState));
        filterFlagState = nextState(filterFlagState, filtered);
        if (filtered) encodeField(uint32_t(code), FilterCodeBits);
        // The whole block stays in the buffer until its last byte is taken.
        const uint8_t* const block = plainStream.cursor;
        LookAhead ahead = startLookAhead<Tables>(block, n);
        port.registers = loadRegisters(packedStream);
        for (int i = 0; i < n; ++i) {
            lookAheadBefore<Tables>(ahead, block, n);
            codeByte<Tables>(port, getByte(plainStream));
        }
        storeRegisters(packedStream, port.registers);
        if (atProgressPoint()) reportProgress(bytesSoFar(plainStream), bytesSoFar(packedStream), bytesSoFar(plainStream));
        if (n != BlockSize) break;
    }
}

// `full`: the first block's flag, already decoded.
template <class Tables>
__attribute__((noinline)) void decodeBlocks(int full) {
    uint8_t filterFlagState = 0;
    DecoderPort port;
    for (;;) {
        const int n = full ? BlockSize : int(decodeField(LengthBits));
        const int filtered = decodeBit(packedStream, filterFlagOdds(filterFlagState));
        filterFlagState = nextState(filterFlagState, filtered);
        plainStream.filterCode = filtered ? FilterCode(decodeField(FilterCodeBits)) : 0;
        port.registers = loadRegisters(packedStream);
        for (int i = 0; i < n; ++i) putByte(plainStream, uint8_t(codeByte<Tables>(port, 0)));
        storeRegisters(packedStream, port.registers);
        if (atProgressPoint()) reportProgress(bytesSoFar(packedStream), bytesSoFar(plainStream), bytesSoFar(plainStream));
        if (!full) break;
        full = decodeBit(packedStream, FullBlockOdds);
    }
}

// A stream whose first block is short has no other: it runs on lazy tables
// (initModel's lazyTables), whose pools hold what that many bytes can touch.
static_assert(BlockSize - 1 <= int(LazyStreamBytes), "a short stream must fit the lazy tables");

}  // namespace

uint32_t filterFlagOdds(uint8_t state) {
    uint32_t counts = uint32_t(StateTable[state].counts) + 1025;
    return (counts & 0xFF) * 4096 / (counts >> 9);
}

void encodeStream(uint8_t modelLevel) {
    encodeField(modelLevel, LevelBits);
    // The first block is already read, so a pipe shorter than a block is
    // known whole; a longer one is large enough for large pages anyway.
    const uint64_t fileBytes = regularFileBytes(plainStream.handle);
    expectInputBytes(fileBytes ? fileBytes : uint64_t(plainStream.lastCount));
    const bool shortStream = plainStream.lastCount < BlockSize;
    initModel(modelLevel, shortStream);
    startTicks = processorTicks();
    if (shortStream) {
        encodeBlocks<LazyTables>();
    } else {
        encodeBlocks<DenseTables>();
    }
    reportProgress(bytesSoFar(plainStream), bytesSoFar(packedStream), bytesSoFar(plainStream));
}

void decodeStream() {
    const uint8_t modelLevel = uint8_t(decodeField(LevelBits));
    // An output is rarely smaller than its compressed stream: take that size.
    const uint64_t packedBytes = regularFileBytes(packedStream.handle);
    expectInputBytes(packedBytes ? packedBytes : UnknownInputBytes);
    // The model's memory depends on whether the stream is short, and the
    // first block's flag comes from the coder alone.
    const int full = decodeBit(packedStream, FullBlockOdds);
    initModel(modelLevel, !full);
    startTicks = processorTicks();
    if (full) {
        decodeBlocks<DenseTables>(full);
    } else {
        decodeBlocks<LazyTables>(full);
    }
    reportProgress(bytesSoFar(packedStream), bytesSoFar(plainStream), bytesSoFar(plainStream));
}

}  // namespace vrk
