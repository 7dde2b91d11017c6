#include "compressor/coding/stream_layout.h"

#include "compressor/coding/range_coder.h"
#include "compressor/base/check.h"
#include "compressor/base/fatal.h"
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

// The blocks of a stream on one layout of the tables. Each layout gets its
// own copy of the loop (the dense one is the hot loop of every long stream;
// sharing a function with the other costs it registers). On lazy tables the
// loop stops before a full block once `lazyLimit` bytes are done, and says
// so: the stream goes on, on dense tables. So a stream on lazy tables ends
// less than two blocks past the limit (the last full block, then a short
// one), which is what their pools hold.
static_assert(2 * BlockSize <= LazyOverrunBytes, "lazy tables must hold two blocks past their limit");
template <class Tables>
__attribute__((noinline)) bool encodeBlocks(uint8_t& filterFlagState, uint64_t lazyLimit) {
    EncoderPort port;
    for (;;) {
        const int n = plainStream.lastCount;
        if constexpr (!Tables::dense) {
            if (n == BlockSize && bytesSoFar(plainStream) >= lazyLimit) return true;
        }
        encodeBit(packedStream, n == BlockSize, FullBlockOdds);
        if (n < BlockSize) encodeField(uint32_t(n), LengthBits);
        const FilterCode code = plainStream.filterCode;
        VRK_CHECK(uint32_t(code) < (uint32_t(1) << FilterCodeBits));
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
        if (n != BlockSize) return false;
    }
}

// A block's length: its full flag, then 16 bits if it is short.
int decodeBlockLength() { return decodeBit(packedStream, FullBlockOdds) ? BlockSize : int(decodeField(LengthBits)); }

// `n`: the coming block's length, already decoded.
template <class Tables>
__attribute__((noinline)) bool decodeBlocks(int& n, uint8_t& filterFlagState, uint64_t lazyLimit) {
    DecoderPort port;
    for (;;) {
        if constexpr (!Tables::dense) {
            if (n == BlockSize && bytesSoFar(plainStream) >= lazyLimit) return true;
        }
        const int filtered = decodeBit(packedStream, filterFlagOdds(filterFlagState));
        filterFlagState = nextState(filterFlagState, filtered);
        plainStream.filterCode = filtered ? FilterCode(decodeField(FilterCodeBits)) : 0;
        port.registers = loadRegisters(packedStream);
        for (int i = 0; i < n; ++i) putByte(plainStream, uint8_t(codeByte<Tables>(port, 0)));
        storeRegisters(packedStream, port.registers);
        if (atProgressPoint()) reportProgress(bytesSoFar(packedStream), bytesSoFar(plainStream), bytesSoFar(plainStream));
        if (n != BlockSize) return false;
        n = decodeBlockLength();
    }
}

// Sets up the model for a stream of about `streamBytes` and runs
// runBlocks(tables, lazyLimit) on lazy tables while they pay, then on dense
// ones; runBlocks returns whether the stream goes on past the lazy limit.
template <class RunBlocks>
void runOnTables(uint8_t level, uint64_t streamBytes, RunBlocks runBlocks) {
    const uint64_t lazyLimit = lazyStreamLimit(level);
    const bool lazyTables = streamBytes < lazyLimit;
    initModel(level, lazyTables);
    startTicks = processorTicks();
    const bool goesOn = lazyTables && runBlocks(LazyTables{}, lazyLimit);
    if (goesOn) moveToDenseTables(level);
    if (goesOn || !lazyTables) runBlocks(DenseTables{}, lazyLimit);
}

}  // namespace

uint32_t filterFlagOdds(uint8_t state) {
    uint32_t counts = uint32_t(StateTable[state].counts) + 1025;
    return (counts & 0xFF) * 4096 / (counts >> 9);
}

void encodeStream(uint8_t modelLevel) {
    encodeField(modelLevel, LevelBits);
    // The first block is already read, so a pipe shorter than a block is
    // known whole; a longer one's size is unknown, taken as large.
    uint64_t streamBytes = regularFileBytes(plainStream.handle);
    if (!streamBytes)
        streamBytes = plainStream.lastCount < BlockSize ? uint64_t(plainStream.lastCount) : UnknownInputBytes;
    expectInputBytes(streamBytes);
    uint8_t filterFlagState = 0;
    runOnTables(modelLevel, streamBytes, [&](auto tables, uint64_t lazyLimit) {
        return encodeBlocks<decltype(tables)>(filterFlagState, lazyLimit);
    });
    reportProgress(bytesSoFar(plainStream), bytesSoFar(packedStream), bytesSoFar(plainStream));
}

void decodeStream() {
    const uint8_t modelLevel = uint8_t(decodeField(LevelBits));
    // An output is rarely smaller than its compressed stream: take that size.
    const uint64_t packedBytes = regularFileBytes(packedStream.handle);
    expectInputBytes(packedBytes ? packedBytes : UnknownInputBytes);
    // Which tables pay depends on the stream's length, which the decoder
    // learns block by block: a short first block is the whole stream (its
    // length comes from the coder alone); otherwise it guesses from the
    // compressed size (text shrinks about threefold). A stream longer than
    // guessed moves to dense tables on the way.
    int n = decodeBlockLength();
    uint64_t streamBytes = uint64_t(n);
    if (n == BlockSize) streamBytes = packedBytes ? 3 * packedBytes : UnknownInputBytes;
    uint8_t filterFlagState = 0;
    runOnTables(modelLevel, streamBytes, [&](auto tables, uint64_t lazyLimit) {
        return decodeBlocks<decltype(tables)>(n, filterFlagState, lazyLimit);
    });
    // Before the last line of figures: a cut stream claims no output.
    if (!decoderReachedStreamEnd(packedStream)) stopWithCutStream(packedStream.name);
    reportProgress(bytesSoFar(packedStream), bytesSoFar(plainStream), bytesSoFar(plainStream));
}

}  // namespace vrk
