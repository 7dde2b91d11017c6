// Feeds the inverse filter arbitrary codes, lengths and bytes, block after
// block, as a damaged compressed stream would; then checks that analysis
// followed by restoration gives back the same blocks.
//
// Input: a sequence of records
//   [mode][code: 3 bytes][length: 2 bytes][fill seed: 1 byte]
// mode bit 0 set: the block is analysed and restored in a round trip;
// otherwise unfilterBlock gets the code as is (bit 1 sets the top byte of
// the code, so negative codes occur too). The rest of the input after the
// records supplies block bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compressor/filters/block_filters.h"

namespace {

constexpr int BlockSize = 65536;
constexpr int Spare = 64;
constexpr int MaxBlocks = 4;
constexpr size_t RecordBytes = 7;

uint8_t stream[BlockSize + Spare];
uint8_t original[MaxBlocks][BlockSize];
uint8_t filtered[MaxBlocks][BlockSize];
vrk::FilterCode codes[MaxBlocks];
int lengths[MaxBlocks];

void fillBlock(uint8_t* block, int length, const uint8_t* bytes, size_t count, uint8_t seed) {
    uint32_t x = seed;
    for (int i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        // Input bytes repeat with a slow drift so that strides and pixels occur.
        block[i] = count ? static_cast<uint8_t>(bytes[i % count] + (i / static_cast<int>(count)) * (seed & 3))
                         : static_cast<uint8_t>(x >> 24);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vrk::buildEstimatorTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t records = 0;
    while (records < MaxBlocks && (records + 1) * RecordBytes <= size) ++records;
    if (records == 0) return 0;
    const uint8_t* bytes = data + records * RecordBytes;
    const size_t count = size - records * RecordBytes;
    const bool roundTrip = data[0] & 1;

    if (!roundTrip) {
        vrk::resetFilterState();
        for (size_t r = 0; r < records; ++r) {
            const uint8_t* rec = data + r * RecordBytes;
            uint32_t code = rec[1] | (rec[2] << 8) | (rec[3] << 16);
            if (rec[0] & 2) code |= static_cast<uint32_t>(rec[0]) << 24;
            const int length = 1 + (rec[4] | (rec[5] << 8));
            fillBlock(stream, length, bytes, count, rec[6]);
            std::memset(stream + length, rec[6], BlockSize - length);
            std::memcpy(original[0], stream, length);
            const bool accepted = vrk::unfilterBlock(stream, length, static_cast<vrk::FilterCode>(code));
            const bool wideRow = (code & 15) == 3 && (code >> 8) > 7000;
            if (accepted == wideRow) std::abort();
            if (!accepted && std::memcmp(original[0], stream, length) != 0) std::abort();
        }
        return 0;
    }

    // Only the last block of a stream may be shorter than a full block.
    vrk::resetFilterState();
    for (size_t r = 0; r < records; ++r) {
        const uint8_t* rec = data + r * RecordBytes;
        const int length = r + 1 < records ? BlockSize : 1 + (rec[4] | (rec[5] << 8));
        lengths[r] = length;
        std::memset(stream, 0, sizeof stream);
        fillBlock(stream, length, bytes, count, rec[6]);
        std::memcpy(original[r], stream, length);
        vrk::analyseAndFilterBlock(stream, length, codes[r]);
        if (codes[r] < 0 || codes[r] >= (1 << 24)) std::abort();
        std::memcpy(filtered[r], stream, length);
    }
    vrk::resetFilterState();
    for (size_t r = 0; r < records; ++r) {
        std::memcpy(stream, filtered[r], lengths[r]);
        if (!vrk::unfilterBlock(stream, lengths[r], codes[r])) std::abort();
        if (std::memcmp(stream, original[r], lengths[r]) != 0) std::abort();
    }
    return 0;
}
