/*
 * Feeds unfilterBlock the kind of codes a damaged stream might carry. It must stay inside its
 * buffers and may refuse only a kind-3 row wider than 7000. A refusal must leave both the block
 * and the shared filter state unchanged. Further cases cover negative codes, kinds that leave the
 * block as it is, and the byte-stride kind's indifference to phase.
 */
#include <gtest/gtest.h>

#include "compressor/filters/block_filters.h"
#include "compressor/filters/filter_state.h"
#include "compressor/filters/stride_transforms.h"
#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::BlockSize;
using filtertest::Bytes;

// Codes a damaged stream may carry: every kind with odd, zero, oversized
// and overlong parameters and phases, at lengths from 1 to a full block.
// Nothing may be read or written outside the buffers (run under the
// sanitizers), and only an overwide row is refused.
TEST(UnfilterBlock, SurvivesArbitraryCodes) {
    const uint32_t parameters[] = {0, 1, 2, 3, 23, 25, 199, 200, 7000, 7001, 0xFFFF, 0xFFFFFF};
    const int phases[] = {0, 1, 2, 15};
    const int lengths[] = {1, 2, 3, 127, 65535, 65536};
    const Bytes content = filtertest::randomBytes(BlockSize + 64, 21);
    resetFilterState();
    for (int kind = 0; kind < 16; ++kind) {
        for (uint32_t parameter : parameters) {
            for (int phase : phases) {
                for (int length : lengths) {
                    // Packs kind into bits 0 to 3, phase into bits 4 to 7 and parameter from bit 8
                    // up; a parameter of 0xFFFFFF reaches bit 31 and makes the code negative.
                    const FilterCode code = static_cast<FilterCode>(kind + 16 * phase + (parameter << 8));
                    Bytes buffer = content;
                    // Snapshots the shared state, so a refusal can be shown to change nothing.
                    const int32_t baseBefore = filterState.x86Base;
                    const Bytes tailBefore(filterState.savedTail, filterState.savedTail + TailBytes);
                    const bool accepted = unfilterBlock(buffer.data(), length, code);
                    // Only kind 3 with a width above 7000 may be refused; 7000 itself is accepted.
                    const bool refuse = kind == 3 && parameter > 7000;
                    ASSERT_EQ(accepted, !refuse) << "code " << code << " length " << length;
                    if (refuse) {
                        ASSERT_TRUE(buffer == content) << "code " << code;
                        ASSERT_EQ(filterState.x86Base, baseBefore);
                        ASSERT_TRUE(std::equal(tailBefore.begin(), tailBefore.end(), filterState.savedTail));
                    }
                }
            }
        }
    }
}

TEST(UnfilterBlock, NegativeCodeIsOnlyRefusedAsAWideRow) {
    Bytes buffer = filtertest::randomBytes(BlockSize + 64, 22);
    resetFilterState();
    // Kind 3 with every parameter bit set counts as a width past 7000 and is refused; -1, which is
    // kind 15, is accepted.
    EXPECT_FALSE(unfilterBlock(buffer.data(), BlockSize, static_cast<FilterCode>(0xFFFFFF03u)));
    EXPECT_TRUE(unfilterBlock(buffer.data(), BlockSize, -1));  // kind 15
    // Kinds 4 and 2 with only the top bit set as parameter are accepted on a 100-byte block.
    EXPECT_TRUE(unfilterBlock(buffer.data(), 100, static_cast<FilterCode>(0x80000004u)));
    EXPECT_TRUE(unfilterBlock(buffer.data(), 100, static_cast<FilterCode>(0x80000002u)));
}

TEST(UnfilterBlock, UnusedKindsKeepTheBlockButStillAdvanceState) {
    for (FilterCode code : {0, 5, 9, 15, 0xFFFF5, 0x1234F}) {
        resetFilterState();
        const Bytes input = filtertest::randomBytes(BlockSize + 64, 23 + code);
        Bytes buffer = input;
        ASSERT_TRUE(unfilterBlock(buffer.data(), BlockSize, code));
        EXPECT_TRUE(buffer == input) << "code " << code;
        // These kinds leave x86Base at its reset value of 0, yet savedTail still takes the block's
        // bytes from TailStart, so history for the next block is kept.
        EXPECT_EQ(filterState.x86Base, 0) << "code " << code;
        EXPECT_TRUE(std::equal(filterState.savedTail, filterState.savedTail + TailBytes, input.begin() + TailStart));
    }
}

TEST(UnfilterBlock, ByteStrideIgnoresPhase) {
    const Bytes input = filtertest::randomBytes(BlockSize, 24);
    Bytes filtered(BlockSize + 64, 0);
    // Filters at stride 4 over a length that is not a multiple of 4; the code's parameter (256 *
    // 4) must pick the same stride whatever 16 * phase adds.
    transposeDeltaForward(filtered.data(), input.data(), 40001, 4);
    for (int phase : {0, 1, 2}) {
        resetFilterState();
        Bytes buffer = filtered;
        ASSERT_TRUE(unfilterBlock(buffer.data(), 40001, 4 + 16 * phase + 256 * 4));
        EXPECT_TRUE(std::equal(input.begin(), input.begin() + 40001, buffer.begin())) << "phase " << phase;
    }
}

}  // namespace
}  // namespace vrk
