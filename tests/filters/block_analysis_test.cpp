#include "compressor/filters/block_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compressor/filters/filter_state.h"
#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::BlockSize;
using filtertest::Bytes;
using filtertest::streamBuffer;

struct StateSnapshot {
    int32_t x86Base;
    int32_t lastRowWidth;
    Bytes savedTail;
    Bytes history;
};

StateSnapshot snapshot() {
    const FilterState& st = filterState;
    return {st.x86Base, st.lastRowWidth, Bytes(st.savedTail, st.savedTail + TailBytes),
            Bytes(st.history, st.history + TailBytes)};
}

void expectSameState(const StateSnapshot& a, const StateSnapshot& b) {
    EXPECT_EQ(a.x86Base, b.x86Base);
    EXPECT_EQ(a.lastRowWidth, b.lastRowWidth);
    EXPECT_TRUE(a.savedTail == b.savedTail);
    EXPECT_TRUE(a.history == b.history);
}

FilterCode analyse(Bytes& buffer, int length) {
    FilterCode code = -1;
    analyseAndFilterBlock(buffer.data(), length, code);
    return code;
}

TEST(BlockAnalysis, BlockBelow128BytesIsStoredAndChangesNoState) {
    resetFilterState();
    const Bytes first = filtertest::syntheticImage(500, 60, 54, 4);
    Bytes full = streamBuffer(first.data(), BlockSize);
    analyse(full, BlockSize);
    const StateSnapshot before = snapshot();

    const Bytes calls = filtertest::syntheticX86(127, 5);  // x86 at any other length
    Bytes buffer = streamBuffer(calls.data(), 127);
    EXPECT_EQ(analyse(buffer, 127), 0);
    EXPECT_TRUE(buffer == streamBuffer(calls.data(), 127));
    expectSameState(before, snapshot());
}

TEST(BlockAnalysis, BlocksOf128To149BytesAreAlwaysX86) {
    // Their call threshold, length / 150, is 0.
    const Bytes text = filtertest::syntheticText(200, 1);
    for (int length : {128, 129, 149}) {
        resetFilterState();
        Bytes buffer = streamBuffer(text.data(), length);
        EXPECT_EQ(analyse(buffer, length), 1) << "length " << length;
    }
    resetFilterState();
    Bytes buffer = streamBuffer(text.data(), 150);
    EXPECT_EQ(analyse(buffer, 150), 0);
}

TEST(BlockAnalysis, QualifyingExecutableHeaderAloneMakesX86) {
    struct Case {
        int offset;
        uint32_t field;
        bool x86;
    };
    const int length = 1000;
    const Case cases[] = {
        {0, 2048, true},     {0, 2049, false},       {500, 0, true},
        {500, 65536, false}, {length - 65, 0, true}, {length - 64, 0, false},
    };
    const Bytes text = filtertest::syntheticText(length, 2);  // no calls at all
    for (const Case& c : cases) {
        Bytes block = text;
        block.resize(length + 64, 0);
        block[c.offset] = 'M';
        block[c.offset + 1] = 'Z';
        std::memcpy(&block[c.offset + 60], &c.field, 4);  // little-endian host
        resetFilterState();
        Bytes buffer = streamBuffer(block.data(), length);
        EXPECT_EQ(analyse(buffer, length) == 1, c.x86) << "offset " << c.offset << " field " << c.field;
    }
}

TEST(BlockAnalysis, CallsCountUpToThe65thByteFromTheEnd) {
    // 40 calls (E8 or E9, then a high byte of 00 or FF three bytes on) are
    // the threshold of a block of 6000 to 6149 bytes: 30 spread out, 9 back
    // to back (a few to every 16 bytes) and one at the last byte scanned.
    // Near misses beside the spread ones never count. The two lengths put
    // the end of the scan at different places of a 16-byte chunk.
    for (int length : {6000, 6015}) {
        std::vector<int> calls;
        for (int k = 0; k < 30; ++k) calls.push_back(k * 149 + (k % 3 == 0 ? 15 : 0));
        for (int k = 0; k < 9; ++k) calls.push_back(4500 + 5 * k);
        calls.push_back(length - 65);
        struct Case {
            const char* name;
            int drop;  // index into calls, or -1
            int moveLastTo;
            bool x86;
        };
        const Case cases[] = {
            {"all 40", -1, length - 65, true},
            {"first dropped", 0, length - 65, false},
            {"one spread dropped", 20, length - 65, false},
            {"one back to back dropped", 33, length - 65, false},
            {"last one byte too late", -1, length - 64, false},
        };
        for (const Case& c : cases) {
            Bytes block(length + 64, 'A');
            for (size_t k = 0; k < calls.size(); ++k) {
                if (int(k) == c.drop) continue;
                const int at = k + 1 == calls.size() ? c.moveLastTo : calls[k];
                block[at] = k % 2 ? 0xE9 : 0xE8;
                block[at + 4] = k % 4 < 2 ? 0x00 : 0xFF;
                if (k < 30) {
                    block[at + 60] = 0xE8;  // high byte 01: not a call
                    block[at + 64] = 0x01;
                    block[at + 66] = 0xEA;  // not a call opcode
                    block[at + 70] = 0x00;
                }
            }
            EXPECT_EQ(looksLikeX86(block.data(), length), c.x86) << c.name << ", length " << length;
        }
    }
}

TEST(BlockAnalysis, X86PositionsCountFromTheStreamStart) {
    Bytes input = filtertest::syntheticX86(2 * BlockSize, 8);
    // Quiet filler around the two calls of the worked examples, so that no
    // earlier instruction covers them.
    std::fill(input.begin() + 0xF0, input.begin() + 0x110, 0x90);
    const Bytes call = {0xE8, 0x10, 0x00, 0x00, 0x00};
    std::copy(call.begin(), call.end(), input.begin() + 0x100);
    std::fill(input.begin() + BlockSize, input.begin() + BlockSize + 32, 0x90);
    const Bytes jump = {0xE8, 0x00, 0x00, 0x00, 0x00};
    std::copy(jump.begin(), jump.end(), input.begin() + BlockSize + 10);

    const auto blocks = filtertest::filterStream(input);
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(blocks[0].code, 1);
    ASSERT_EQ(blocks[1].code, 1);
    EXPECT_EQ(Bytes(blocks[0].bytes.begin() + 0x100, blocks[0].bytes.begin() + 0x105),
              (Bytes{0xE8, 0x00, 0x01, 0x10, 0x00}));
    // Second block: position 65536 + 10.
    EXPECT_EQ(Bytes(blocks[1].bytes.begin() + 10, blocks[1].bytes.begin() + 15), (Bytes{0xE8, 0x01, 0x00, 0x0A, 0x00}));
}

TEST(BlockAnalysis, EveryBlockSavesItsTailAsReadAndAdvancesThePosition) {
    // An image whose blocks are all rewritten: the saved tail must be the
    // bytes as read, not as filtered.
    const Bytes input = filtertest::syntheticImage(500, 120, 54, 6);
    resetFilterState();
    Bytes previousTail(TailBytes, 0);
    int32_t expectedBase = 0;
    for (int start = 0; start + BlockSize <= static_cast<int>(input.size()); start += BlockSize) {
        Bytes buffer = streamBuffer(input.data() + start, BlockSize);
        const FilterCode code = analyse(buffer, BlockSize);
        ASSERT_EQ(code & 15, 3) << "block at " << start;
        EXPECT_FALSE(std::equal(buffer.begin(), buffer.begin() + BlockSize, input.begin() + start));
        EXPECT_TRUE(
            std::equal(filterState.savedTail, filterState.savedTail + TailBytes, input.begin() + start + TailStart));
        EXPECT_TRUE(std::equal(filterState.history, filterState.history + TailBytes,
                               previousTail.begin()) ||
                    (code >> 8) != 0)  // decorrelated in place when rows were tried
            << "block at " << start;
        EXPECT_EQ(filterState.x86Base, expectedBase);
        previousTail.assign(input.begin() + start + TailStart, input.begin() + start + BlockSize);
        expectedBase += 65536;
    }
}

TEST(BlockAnalysis, RejectedTrialLeavesBlockAsReadButStateUpdated) {
    // Two alternating bytes: stride 2 is the candidate, and transposing
    // saves nothing on a block that is already almost free.
    Bytes input(BlockSize);
    for (int k = 0; k < BlockSize; ++k) input[k] = k % 2 ? 0x41 : 0x7E;
    resetFilterState();
    Bytes buffer = streamBuffer(input.data(), BlockSize);
    ASSERT_EQ(findStride(buffer.data(), BlockSize / 4), 2);
    EXPECT_EQ(analyse(buffer, BlockSize), 0);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), buffer.begin()));
    EXPECT_EQ(filterState.x86Base, 0);
    EXPECT_TRUE(std::equal(filterState.savedTail, filterState.savedTail + TailBytes, input.begin() + TailStart));
}

// The first full block of data built to have a known layout gets the
// filter its layout calls for.
TEST(BlockAnalysis, ChoosesFilterFromTheDataLayout) {
    struct Case {
        std::string name;
        std::function<Bytes()> make;
        FilterCode expected;
    };
    const Case cases[] = {
        // 16-bit samples: stride = bytes per frame, phase = offset of the
        // first low byte.
        {"stereo pcm", [] { return filtertest::syntheticPcm(20000, 2, 0, 1); }, 2 + 256 * 4},
        {"stereo pcm, odd start", [] { return filtertest::syntheticPcm(20000, 2, 1, 1); }, 2 + 16 + 256 * 4},
        {"mono pcm", [] { return filtertest::syntheticPcm(40000, 1, 0, 2); }, 2 + 256 * 2},
        {"three channels", [] { return filtertest::syntheticPcm(12000, 3, 44, 3); }, 2 + 256 * 6},
        // Records: stride = record length.
        {"13-byte records", [] { return filtertest::syntheticRecords(13, 6000, 4); }, 4 + 256 * 13},
        // Pixels: phase = header length mod 3, row width in pixels.
        {"image", [] { return filtertest::syntheticImage(500, 50, 54, 5); }, 3 + 256 * 500},
        {"image, header 55", [] { return filtertest::syntheticImage(500, 50, 55, 5); }, 3 + 16 + 256 * 500},
        {"image, header 56", [] { return filtertest::syntheticImage(500, 50, 56, 5); }, 3 + 32 + 256 * 500},
        {"code", [] { return filtertest::syntheticX86(BlockSize, 6); }, 1},
        {"text", [] { return filtertest::syntheticText(BlockSize, 7); }, 0},
        {"noise", [] { return filtertest::randomBytes(BlockSize, 8); }, 0},
    };
    for (const Case& c : cases) {
        const Bytes input = c.make();
        ASSERT_GE(input.size(), static_cast<size_t>(BlockSize)) << c.name;
        resetFilterState();
        Bytes buffer = streamBuffer(input.data(), BlockSize);
        EXPECT_EQ(analyse(buffer, BlockSize), c.expected) << c.name;
    }
}

TEST(BlockAnalysis, ShortLastBlockNeverUsesRowPrediction) {
    const Bytes input = filtertest::syntheticImage(500, 60, 54, 9);  // 90054 bytes
    const auto blocks = filtertest::filterStream(input);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].code, 3 + 256 * 500);
    EXPECT_EQ(blocks[1].code & 15, 3);
    EXPECT_EQ(blocks[1].code >> 8, 0);

    // Nor consults the remembered width: a bad one survives the block.
    resetFilterState();
    filterState.lastRowWidth = 437;
    Bytes buffer = streamBuffer(input.data() + BlockSize, 20000);
    analyse(buffer, 20000);
    EXPECT_EQ(filterState.lastRowWidth, 437);
}

TEST(RowWidth, ScanAgreesWithTheCostOfEveryWidth) {
    struct Case {
        const char* what;
        Bytes block;
    };
    Bytes flat(BlockSize + 64, 77);
    Bytes ramp(BlockSize + 64);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i * 7 + (i >> 9));
    const Case cases[] = {
        {"500 wide", filtertest::syntheticImage(500, 50, 0, 10)},
        {"333 wide", filtertest::syntheticImage(333, 70, 0, 12)},
        {"6999 wide", filtertest::syntheticImage(6999, 4, 0, 13)},
        {"noise", filtertest::randomBytes(BlockSize + 64, 14)},
        {"flat: every width ties", flat},
        {"ramp", ramp},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.block.size(), size_t(BlockSize)) << c.what;
        int expected = 0;
        int32_t best = INT32_MAX;
        for (int w = 200; w <= 7000; ++w) {
            const int32_t cost = rowCost(c.block.data(), w);
            if (cost <= best) {
                best = cost;
                expected = w;
            }
        }
        EXPECT_EQ(scanRowWidths(c.block.data()), expected) << c.what;
    }
}

TEST(RowWidth, SearchesOnlyWhenTheRememberedWidthFails) {
    const Bytes image = filtertest::syntheticImage(500, 50, 0, 10);
    const Bytes noise = filtertest::randomBytes(BlockSize, 11);
    const uint8_t* data = image.data();
    auto holds = [&](int w) { return rowCost(data, w / 3) / 110 >= rowCost(data, w) / 100; };

    resetFilterState();
    EXPECT_EQ(findRowWidth(data), 500);
    EXPECT_EQ(filterState.lastRowWidth, 500);

    // Two rows up still predicts well enough: kept, though 500 is better.
    ASSERT_TRUE(holds(1000));
    filterState.lastRowWidth = 1000;
    EXPECT_EQ(findRowWidth(data), 1000);

    ASSERT_FALSE(holds(437));
    filterState.lastRowWidth = 437;
    EXPECT_EQ(findRowWidth(data), 500);
    EXPECT_EQ(filterState.lastRowWidth, 500);

    // No width on noise, and the remembered one stays.
    EXPECT_EQ(findRowWidth(noise.data()), 0);
    EXPECT_EQ(filterState.lastRowWidth, 500);
}

TEST(WordPhase, TellsLanesApartOnlyWhenTheyDifferTwofold) {
    struct Case {
        int lowLane;    // offset of the noisier byte in each pair
        int lowNoise;   // its spread; mean change about a third of it
        int highNoise;  // spread of the other byte, 0 for constant
        int phase;
    };
    const Case cases[] = {
        {0, 32, 0, 0},  {1, 32, 0, 1},   // clearly apart
        {0, 32, 20, 2}, {1, 32, 20, 2},  // less than twofold
        {0, 32, 14, 0}, {1, 32, 14, 1},  // between two- and threefold
        {0, 0, 0, 0},                    // equal sums: not "less than twofold"
    };
    for (const Case& c : cases) {
        Bytes block(4096);
        uint32_t seed = 12345;
        for (size_t k = 0; k < block.size(); ++k) {
            seed = seed * 1103515245u + 12345u;
            const int r = static_cast<int>(seed >> 16);
            const bool low = static_cast<int>(k % 2) == c.lowLane;
            const int spread = low ? c.lowNoise : c.highNoise;
            block[k] = static_cast<uint8_t>(100 + (spread ? r % spread : 0));
        }
        EXPECT_EQ(pickWordPhase(block.data(), 2048, 2), c.phase)
            << "low lane " << c.lowLane << " spreads " << c.lowNoise << "/" << c.highNoise;
    }
}

TEST(WordPhase, NibbleNoiseCountsFromTheStride) {
    // half = 1000: noisy when the sum, which starts at s = 2, reaches 2640.
    for (int changes : {2637, 2638}) {
        Bytes block(1100, 0);
        int left = changes;
        uint8_t v = 0;
        for (int j = 2; j < 1000; j += 2) {  // the rest keeps the last value
            const int step = std::min(left, 15);
            v = static_cast<uint8_t>(v == 0 ? step : v - step);
            block[j] = v;
            left -= step;
        }
        ASSERT_EQ(left, 0);
        EXPECT_EQ(lowNibbleNoise(block.data(), 1000, 2, 0), changes == 2638) << changes;
    }
}

TEST(PixelPhase, PicksTheOffsetOfWholePixels) {
    for (int header : {54, 55, 56, 57}) {
        const Bytes image = filtertest::syntheticImage(500, 20, header, 12);
        EXPECT_EQ(findPixelPhase(image.data(), BlockSize / 4), header % 3) << "header " << header;
    }
}

TEST(PixelPhase, IgnoresTheFirst54Bytes) {
    // Runs of three equal bytes make the phase of their start obvious: at 0
    // in a would-be header, at 2 in what follows it.
    Bytes block(200, 0);
    for (int i = 0; i < 54; ++i) block[i] = (i / 3) % 2 ? 255 : 0;
    for (int i = 54; i < 200; ++i) block[i] = ((i + 1) / 3) % 2 ? 200 : 100;
    EXPECT_EQ(findPixelPhase(block.data(), 66), 2);
}

TEST(PixelPhase, SmoothnessThresholdIs25PerByte) {
    // With x1 = x2 = 0 decorrelation keeps x0, so the change sum is that of
    // the x0 bytes alone; n = 300 allows a sum of at most 7499.
    for (int total : {7499, 7500}) {
        Bytes block(300, 0);
        int left = total;
        for (int k = 24; k < 300; k += 3) {  // the rest keeps the last value
            const int step = std::min(left, 255);
            block[k] = static_cast<uint8_t>(block[k - 3] ? block[k - 3] - step : step);
            left -= step;
        }
        ASSERT_EQ(left, 0);
        EXPECT_EQ(pixelsLookSmooth(block.data(), 300, 0), total == 7499) << total;
    }
}

TEST(RowWidth, CostSamplesEvery25thOffsetUpTo44450) {
    struct Case {
        int spike;  // the one nonzero byte
        int cost;
    };
    // w = 201: rows of 604 bytes; no spike is reached by two samples.
    for (const Case& c : {Case{0, 1}, Case{44450, 1}, Case{44475, 0}, Case{632, 1}, Case{629, 1}, Case{26, 0}}) {
        Bytes data(BlockSize, 0);
        data[c.spike] = 7;
        EXPECT_EQ(rowCost(data.data(), 201), 7 * c.cost) << "spike at " << c.spike;
    }
}

}  // namespace
}  // namespace vrk
