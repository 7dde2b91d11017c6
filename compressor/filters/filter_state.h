// Carry-over state of the block filters and the layout of a FilterCode.
#pragma once
#include <cstdint>

#include "compressor/filters/block_filters.h"

namespace vrk {

// Tail of a block that the next one may look back into: a multiple of 3 so
// a pixel alignment holds unchanged in it, and longer than the widest row
// the row predictor accepts (7000 pixels = 21000 bytes) plus one pixel.
constexpr int TailBytes = 21048;
constexpr int TailStart = BlockSize - TailBytes;
constexpr int MinRowWidth = 200;
constexpr int MaxRowWidth = 7000;
// Shorter blocks (only ever the last one) are stored as read.
constexpr int MinFilteredLength = 128;
// The x86 position base moves on by one block per block.
constexpr uint32_t X86BaseStep = 65536;

enum class FilterKind : int32_t {
    None = 0,
    X86Calls = 1,
    Words16 = 2,
    Pixels24 = 3,
    ByteStride = 4,
};

constexpr FilterCode makeFilterCode(FilterKind kind, int phase, int parameter) {
    return static_cast<int32_t>(kind) + 16 * phase + 256 * parameter;
}
constexpr int filterKindOf(FilterCode code) { return code & 15; }
constexpr int filterPhaseOf(FilterCode code) { return (code >> 4) & 15; }
// Unsigned, so that a damaged negative code reads as a huge parameter.
constexpr uint32_t filterParameterOf(FilterCode code) { return static_cast<uint32_t>(code) >> 8; }

struct FilterState {
    int32_t x86Base;
    int32_t lastRowWidth;
    // The most recent block's unfiltered tail (bytes TailStart..65535).
    uint8_t savedTail[TailBytes];
    // history is followed directly by pixelWork, so the row predictor reads
    // the previous block through negative offsets of pixelWork.
    uint8_t pixelArea[TailBytes + BlockSize];
    uint8_t* const history = pixelArea;
    uint8_t* const pixelWork = pixelArea + TailBytes;
    uint8_t scratch[BlockSize + BlockSpare];
    uint8_t scratch2[BlockSize + BlockSpare];

    FilterState() = default;
    FilterState(const FilterState&) = delete;
    FilterState& operator=(const FilterState&) = delete;
};

// The one instance; the compressor analyses, the decompressor restores.
extern FilterState filterState;

// Both directions move the x86 position base on before each block.
inline void advanceX86Base(FilterState& st) {
    st.x86Base = static_cast<int32_t>(static_cast<uint32_t>(st.x86Base) + X86BaseStep);
}

}  // namespace vrk
