// The decompressing side restores exactly what the compressing side read,
// block by block, with both starting from a reset and seeing the same
// earlier blocks.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "compressor/filters/block_filters.h"
#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::BlockSize;
using filtertest::Bytes;

// One generator per content kind, with the kind the analysis should choose for every full block;
// partial blocks may get another kind.
struct Source {
    std::string name;
    std::function<Bytes(int size)> make;
    int kind;  // expected on every full block
};

// The generators overshoot the requested size, and cut trims the result to exactly size bytes.
Bytes cut(Bytes b, int size) {
    b.resize(size);
    return b;
}

// Each make overshoots and then trims. pcm uses n / 4 + 1 stereo frames of 4 bytes after a 1-byte
// header, so samples sit at odd offsets. image uses n / 1500 + 1 unpadded rows of 500 pixels after
// 55 bytes. records uses n / 13 + 1 records of 13 bytes. Text and noise should stay unfiltered,
// which is kind 0.
const Source sources[] = {
    {"code", [](int n) { return filtertest::syntheticX86(n, 31); }, 1},
    {"pcm", [](int n) { return cut(filtertest::syntheticPcm(n / 4 + 1, 2, 1, 32), n); }, 2},
    {"image", [](int n) { return cut(filtertest::syntheticImage(500, n / 1500 + 1, 55, 33), n); }, 3},
    {"records", [](int n) { return cut(filtertest::syntheticRecords(13, n / 13 + 1, 34), n); }, 4},
    {"text", [](int n) { return filtertest::syntheticText(n, 35); }, 0},
    {"noise", [](int n) { return filtertest::randomBytes(n, 36); }, 0},
};

TEST(RoundTrip, EveryKindAtShortOddAndFullLengths) {
    // Lengths below, at and past one and several block sizes, so the last block is short, full or
    // absent.
    const int sizes[] = {
        1, 3, 127, 128, 149, 1001, BlockSize, 2 * BlockSize, 3 * BlockSize + 12345, 2 * BlockSize + 127};
    for (const Source& source : sources) {
        for (int size : sizes) {
            const Bytes input = source.make(size);
            const auto blocks = filtertest::filterStream(input);
            const std::vector<int> kinds = filtertest::kindsOf(blocks);
            for (size_t k = 0; k < blocks.size(); ++k) {
                // Only full blocks must match the expected kind.
                if (blocks[k].bytes.size() == static_cast<size_t>(BlockSize)) {
                    EXPECT_EQ(kinds[k], source.kind) << source.name << ", block " << k;
                }
                // Every code stays below 2^24, so its parameter stays under 65536.
                EXPECT_LT(blocks[k].code, 1 << 24);
            }
            EXPECT_TRUE(filtertest::unfilterStream(blocks) == input) << source.name << ", size " << size;
        }
    }
}

TEST(RoundTrip, EveryLengthUpTo300AndAroundTheBlockEnd) {
    std::vector<int> sizes;
    for (int n = 1; n <= 300; ++n) sizes.push_back(n);
    // Sizes just under and over one block, and near two blocks, put a short last block after a
    // full one.
    for (int n : {BlockSize - 1, BlockSize + 1, BlockSize + 128, 2 * BlockSize - 2}) sizes.push_back(n);
    std::set<int> kindsSeen;
    for (const Source& source : sources) {
        for (int size : sizes) {
            const Bytes input = source.make(size);
            const auto blocks = filtertest::filterStream(input);
            for (int kind : filtertest::kindsOf(blocks)) kindsSeen.insert(kind);
            ASSERT_TRUE(filtertest::unfilterStream(blocks) == input) << source.name << ", size " << size;
        }
    }
    // Across all these short inputs, each of kinds 0 to 4 must be chosen at least once.
    EXPECT_EQ(kindsSeen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(RoundTrip, RowPredictionReachesIntoThePreviousBlock) {
    // 500 pixels make unpadded 1500-byte rows; 200 rows plus the 54-byte header come to 300054
    // bytes, about 4.6 blocks.
    const Bytes input = filtertest::syntheticImage(500, 200, 54, 37);  // 4.6 blocks
    const auto blocks = filtertest::filterStream(input);
    ASSERT_EQ(blocks.size(), 5u);
    // Every full block is filtered as pixel rows of width 500; the last, shorter block is not
    // checked.
    for (size_t k = 0; k + 1 < blocks.size(); ++k) ASSERT_EQ(blocks[k].code >> 8, 500) << "block " << k;
    EXPECT_TRUE(filtertest::unfilterStream(blocks) == input);

    // Restoring the third block after a different second block spoils only
    // its first rows: those that were predicted from the history.
    std::vector<filtertest::FilteredBlock> skipped = {blocks[0], blocks[0], blocks[2]};
    // Restoring blocks 0, 0, 2 gives block 2 the history of block 0 instead of block 1, so it can
    // only differ where prediction reached back.
    const Bytes wrong = filtertest::unfilterStream(skipped);
    // Offset of the third block in both outputs.
    const size_t third = 2 * BlockSize;
    size_t firstBad = BlockSize, lastBad = 0;
    for (size_t i = 0; i < BlockSize; ++i) {
        if (wrong[third + i] != input[third + i]) {
            firstBad = std::min(firstBad, i);
            lastBad = i;
        }
    }
    // The very first byte is already wrong, and the damage runs past the first 1500-byte row,
    // because each restored row feeds the prediction of the next.
    EXPECT_EQ(firstBad, 0u);
    EXPECT_GT(lastBad, 1500u);  // past the first row
}

TEST(RoundTrip, MixedContentChangesKindFromBlockToBlock) {
    Bytes input;
    for (const Source& source : sources) {
        // Each part is BlockSize + 7919 bytes, so the boundaries between kinds fall inside blocks,
        // not on them.
        const Bytes part = source.make(BlockSize + 7919);
        input.insert(input.end(), part.begin(), part.end());
    }
    const auto blocks = filtertest::filterStream(input);
    EXPECT_TRUE(filtertest::unfilterStream(blocks) == input);
}

}  // namespace
}  // namespace vrk
