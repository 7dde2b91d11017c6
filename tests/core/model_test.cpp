#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compressor/model/bit_counter.h"
#include "compressor/model/byte_step.h"
#include "compressor/model/context_addressing.h"
#include "compressor/model/context_model.h"
#include "compressor/model/node_tree.h"

namespace {

using vrk::model;

// Stands in for the coder: keeps the probabilities the model hands out.
struct Recorder {
    static constexpr bool knowsByte = true;
    std::vector<uint32_t> odds;
    int codeBit(int bit, uint32_t p) {
        odds.push_back(p);
        return bit;
    }
};

class ModelTest : public ::testing::Test {
  protected:
    Recorder recorder;
    void SetUp() override { vrk::initModel(0); }
    void feed(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) vrk::codeByte(recorder, b);
    }
};

TEST(ModelMemory, SizesFollowTheLevel) {
    const int expected[] = {36, 52, 84, 148, 276, 532, 788, 1300};
    for (int level = 0; level < 8; ++level) EXPECT_EQ(vrk::reportedMemoryMiB(level), expected[level]);
    EXPECT_EQ(vrk::matchTableEntries(5), 1u << 25);
    EXPECT_EQ(vrk::matchTableEntries(7), 1u << 25);
}

TEST(NodeTree, NodeSuccessors) {
    uint8_t nodeNext[vrk::NodeCount][2];
    vrk::buildNodeNext(nodeNext);
    EXPECT_EQ(nodeNext[0][0], 1);
    EXPECT_EQ(nodeNext[0][1], 2);
    EXPECT_EQ(nodeNext[14][0], 225);
    EXPECT_EQ(nodeNext[14][1], 240);
    EXPECT_EQ(nodeNext[15][0], 16);
    EXPECT_EQ(nodeNext[15][1], 17);
    for (int node : {22, 29, 247, 254}) {
        EXPECT_EQ(nodeNext[node][0], 0) << node;
        EXPECT_EQ(nodeNext[node][1], 0) << node;
    }
    // Every byte value walks eight distinct nodes back to the root, and all
    // 255 nodes are reached.
    std::vector<int> seen(255, 0);
    for (int byte = 0; byte < 256; ++byte) {
        int node = 0;
        for (int i = 7; i >= 0; --i) {
            seen[node] = 1;
            // The byte step computes the same node from the bits known so far.
            EXPECT_EQ(vrk::nodeOf(uint32_t(byte) >> (i + 1), 7 - i), uint32_t(node)) << byte << " bit " << i;
            node = nodeNext[node][(byte >> i) & 1];
        }
        EXPECT_EQ(node, 0);
    }
    for (int node = 0; node < 255; ++node) EXPECT_TRUE(seen[node]) << node;
}

TEST_F(ModelTest, FixedBytesBeforeTheRing) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(model.historyBlock[i], i);
}

TEST_F(ModelTest, FirstBitOfAnyInput) {
    feed({0x41});
    ASSERT_EQ(recorder.odds.size(), 8u);
    EXPECT_EQ(recorder.odds[0], 2275u);
    for (uint32_t p : recorder.odds) {
        EXPECT_GE(p, 1u);
        EXPECT_LE(p, 4095u);
    }
}

TEST_F(ModelTest, CountRatioIsTheQuotient) {
    // Every pair a pooled count can hold (ones i up to the total j), and
    // totals past the largest one reached.
    for (uint32_t j = 0; j < uint32_t(vrk::CountTotalLimit); ++j) {
        for (uint32_t i = 0; i <= j; ++i) {
            ASSERT_EQ(vrk::countRatio(vrk::model, i + 512 * j), ((i + 1) * 32) / (j + 2)) << i << "/" << j;
        }
    }
}

TEST_F(ModelTest, LearntProbabilityMatchesTheCounter) {
    // Totals along a counter's life, the halving point included; sums from
    // none to all of it.
    for (uint16_t total : {9, 13, 401, 2049, 4089, 4093}) {
        for (uint16_t sum : {uint16_t(1), uint16_t(total / 2), uint16_t(total - 1)}) {
            for (int bit = 0; bit < 2; ++bit) {
                model.Stage1Table[0] = vrk::BitCounter{sum, total};
                model.Stage2Table[0] = vrk::BitCounter{sum, total};
                vrk::learnStage1(model, 0, bit);
                vrk::learnStage2(model, 0, bit);
                EXPECT_EQ(model.Stage1Prob5[0], vrk::counterProb5(model.Stage1Table[0])) << sum << "/" << total;
                EXPECT_EQ(model.Stage2Prob12[0], vrk::counterProb12(model.Stage2Table[0])) << sum << "/" << total;
            }
        }
    }
}

TEST_F(ModelTest, CounterHalvesAtItsLimit) {
    struct Case {
        uint16_t sum;
        int bit;
        uint16_t sumAfter, totalAfter;
    };
    const Case cases[] = {{4092, 1, 2048, 2049}, {1, 0, 1, 2049}, {4092, 0, 2046, 2049}, {3, 1, 4, 2049}};
    for (const Case& c : cases) {
        vrk::BitCounter counter{c.sum, vrk::CounterLimit};
        vrk::updateCounter(counter, c.bit);
        EXPECT_EQ(counter.sum, c.sumAfter) << c.sum << "+" << c.bit;
        EXPECT_EQ(counter.total, c.totalAfter) << c.sum << "+" << c.bit;
    }
    vrk::BitCounter young{5, 9};
    vrk::updateCounter(young, 1);
    EXPECT_EQ(young.sum, 9);
    EXPECT_EQ(young.total, 13);
    EXPECT_EQ(vrk::counterProb12({4092, 4093}), 4095u);
    EXPECT_EQ(vrk::counterProb12({1, 4093}), 1u);
    // The extremes hold for every reachable total, and each total's
    // probability is sum times its own reciprocal.
    for (uint16_t total = 9; total <= 4093; total += 4) {
        for (uint16_t sum : {uint16_t(1), uint16_t(total / 3), uint16_t(total - 1)}) {
            EXPECT_EQ(vrk::counterProb12({sum, total}), (sum * vrk::totalReciprocal(total)) >> 11) << sum << "/" << total;
        }
        EXPECT_GE(vrk::counterProb12({1, total}), 1u) << total;
        EXPECT_LE(vrk::counterProb12({uint16_t(total - 1), total}), 4095u) << total;
    }
}

TEST_F(ModelTest, TextDetectorNeedsFortySevenSpaces) {
    feed(std::vector<uint8_t>(46, ' '));
    EXPECT_EQ(model.textScore, 506);
    EXPECT_EQ(model.classOffset, 0);
    feed({' '});
    EXPECT_EQ(model.textScore, 517);
    EXPECT_EQ(model.classOffset, 9216);
    feed({'a'});
    EXPECT_EQ(model.classOffset, 18432);
    feed({'Q'});
    EXPECT_EQ(model.classOffset, 27648);
    feed({'7'});
    EXPECT_EQ(model.classOffset, 36864);
    // Tab, line feed and carriage return lower the score like other bytes.
    feed({'\t', '\n', '\r'});
    EXPECT_EQ(model.textScore, 511);
    EXPECT_EQ(model.classOffset, 0);
    feed({0x01});
    EXPECT_EQ(model.textScore, 0);
    EXPECT_EQ(model.classOffset, 0);
    feed(std::vector<uint8_t>(200, ' '));
    EXPECT_LE(model.textScore, 1034);
    EXPECT_GE(model.textScore, 1023);
}

TEST_F(ModelTest, ZeroInputFindsItsFirstMatchAtByteFive) {
    const int expectedLen[] = {-1, -1, -1, -1, -1, 8, 16, 24, 32, 40, 48, 56, 56, 56};
    for (int i = 0; i < 14; ++i) {
        feed({0});
        if (expectedLen[i] < 0) {
            EXPECT_LT(model.matchPtr, 0) << "byte " << i;
        } else {
            EXPECT_GE(model.matchPtr, 0) << "byte " << i;
            EXPECT_EQ(model.matchLen, expectedLen[i]) << "byte " << i;
            EXPECT_EQ(model.matchFar, 0);
        }
    }
}

TEST_F(ModelTest, MatchDistanceClass) {
    for (int distance : {1024, 1025}) {
        vrk::initModel(0);
        std::mt19937 rng{unsigned(distance)};
        std::vector<uint8_t> block(distance);
        for (uint8_t& b : block) b = uint8_t(rng());
        feed(block);
        std::vector<uint8_t> again(block.begin(), block.begin() + 8);
        feed(again);
        EXPECT_LT(model.matchPtr, 0) << "no match before the repeat's eighth byte";
        feed({block[8]});
        EXPECT_GE(model.matchPtr, 0) << distance;
        EXPECT_EQ(model.matchFar, distance > 1024 ? 1 : 0) << distance;
    }
}

TEST_F(ModelTest, WrongFirstBitEndsTheMatch) {
    feed(std::vector<uint8_t>(12, 0));
    ASSERT_GE(model.matchPtr, 0);
    feed({0x80});  // the expected 0 fails at the first bit
    EXPECT_LT(model.matchPtr, 0);
}

// Words, then a long repeat of them (matches), noise (the most lines a byte
// can touch) and a run of zeros.
std::vector<uint8_t> mixedShortStream() {
    std::mt19937 rng{7};
    const char* words[] = {"the ", "model ", "counts ", "bits ", "of ", "each ", "context\n", "and "};
    std::vector<uint8_t> bytes;
    while (bytes.size() < 20000) {
        const std::string w = words[rng() % 8];
        bytes.insert(bytes.end(), w.begin(), w.end());
    }
    bytes.insert(bytes.end(), bytes.begin() + 3000, bytes.begin() + 15000);
    for (int i = 0; i < 25000; ++i) bytes.push_back(uint8_t(rng()));
    bytes.resize(65535, 0);
    return bytes;
}

// A short stream may run on lazy tables: the model must hand out the same
// odds, hold the same cells and entries line for line, and leave the dense
// tables (still holding the dense run) alone. A byte touches at most two
// lines for each of its four cell runs and one match line.
TEST(LazyTables, SameModelAsTheDenseTables) {
    const std::vector<uint8_t> input = mixedShortStream();
    // Level 0, as every test in this process: a run at another level would
    // allocate the tables anew.
    const int level = 0;
    {
        const size_t cellBytes = size_t(vrk::hashTableBytes(level)) + vrk::HashSlackBytes;
        const size_t matchBytes = size_t(vrk::matchTableEntries(level)) * 4;
        vrk::initModel(level);
        Recorder dense;
        for (uint8_t b : input) vrk::codeByte<vrk::DenseTables>(dense, b);
        const std::vector<uint8_t> denseCells(model.hashTable, model.hashTable + cellBytes);
        const auto* matchStart = reinterpret_cast<const uint8_t*>(model.matchTable);
        const std::vector<uint8_t> denseMatch(matchStart, matchStart + matchBytes);

        vrk::initModel(level, true);
        Recorder lazy;
        for (uint8_t b : input) vrk::codeByte<vrk::LazyTables>(lazy, b);
        EXPECT_TRUE(dense.odds == lazy.odds) << "level " << level;
        EXPECT_TRUE(std::equal(denseCells.begin(), denseCells.end(), model.hashTable)) << "dense cells written";

        struct Pair {
            const char* name;
            const vrk::LazyLines& lines;
            const std::vector<uint8_t>& dense;
            uint32_t linesPerByte;
        };
        for (const Pair& t :
             {Pair{"cells", model.lazyCells, denseCells, 8}, Pair{"match", model.lazyMatch, denseMatch, 1}}) {
            const std::vector<uint8_t> zeroLine(vrk::LazyLineBytes, 0);
            size_t mismatches = 0;
            for (size_t line = 0; line * vrk::LazyLineBytes < t.dense.size(); ++line) {
                const uint8_t* expected = t.dense.data() + line * vrk::LazyLineBytes;
                const size_t length = std::min<size_t>(vrk::LazyLineBytes, t.dense.size() - line * vrk::LazyLineBytes);
                const uint32_t place = t.lines.lineOf[line];
                const uint8_t* actual = place ? t.lines.pool + size_t(place) * vrk::LazyLineBytes : zeroLine.data();
                mismatches += memcmp(expected, actual, length) != 0;
            }
            EXPECT_EQ(mismatches, 0u) << t.name << ", level " << level;
            EXPECT_GT(t.lines.used, 0u);
            EXPECT_LE(t.lines.used, t.linesPerByte * input.size()) << t.name;
        }
    }
}

// A stream that outgrows its lazy tables goes on on dense ones holding the
// same bytes, line for line, as a run on dense tables all along (the lines
// are sorted and moved into place within the pool's own memory); the model
// then hands out the same odds.
TEST(LazyTables, MoveToDenseTablesMidStream) {
    const std::vector<uint8_t> input = mixedShortStream();
    // At the repeat: it needs the cells and match entries of the words.
    const size_t half = 20000;
    const size_t cellBytes = size_t(vrk::hashTableBytes(0)) + vrk::HashSlackBytes;
    const size_t matchBytes = size_t(vrk::matchTableEntries(0)) * 4;
    vrk::initModel(0);
    Recorder dense;
    for (size_t i = 0; i < half; ++i) vrk::codeByte<vrk::DenseTables>(dense, input[i]);
    const std::vector<uint8_t> denseCells(model.hashTable, model.hashTable + cellBytes);
    const auto* matchStart = reinterpret_cast<const uint8_t*>(model.matchTable);
    const std::vector<uint8_t> denseMatch(matchStart, matchStart + matchBytes);
    for (size_t i = half; i < input.size(); ++i) vrk::codeByte<vrk::DenseTables>(dense, input[i]);
    vrk::initModel(0, true);
    Recorder moved;
    for (size_t i = 0; i < half; ++i) vrk::codeByte<vrk::LazyTables>(moved, input[i]);
    ASSERT_GT(model.lazyCells.used, 0u);
    vrk::moveToDenseTables(0);
    EXPECT_EQ(model.lazyCells.used, 0u);
    EXPECT_EQ(model.lazyMatch.used, 0u);
    EXPECT_TRUE(std::equal(denseCells.begin(), denseCells.end(), model.hashTable)) << "cells";
    EXPECT_TRUE(std::equal(denseMatch.begin(), denseMatch.end(), reinterpret_cast<const uint8_t*>(model.matchTable)))
        << "match entries";
    for (size_t i = half; i < input.size(); ++i) vrk::codeByte<vrk::DenseTables>(moved, input[i]);
    EXPECT_TRUE(dense.odds == moved.odds);
}

TEST(ContextAddressing, HashesSeeExactlyTheirOrder) {
    auto base = [](const std::vector<uint8_t>& bytes, bool six) {
        uint32_t h6 = 0, h4 = 0;
        for (uint8_t b : bytes) {
            h6 = vrk::nextHash6(h6, b);
            h4 = vrk::nextHash4(h4, b);
        }
        return six ? vrk::hashBase6(h6, 3) : vrk::hashBase4(h4, 3);
    };
    std::vector<uint8_t> a = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::vector<uint8_t> b = a;
    b[2] = 99;  // seventh-last
    EXPECT_EQ(base(a, true), base(b, true));
    b = a;
    b[3] = 99;  // sixth-last
    EXPECT_NE(base(a, true), base(b, true));
    b = a;
    b[4] = 99;  // fifth-last
    EXPECT_EQ(base(a, false), base(b, false));
    b = a;
    b[5] = 99;  // fourth-last
    EXPECT_NE(base(a, false), base(b, false));
    // The largest base at level 7 leaves the last node inside the slack.
    EXPECT_EQ(vrk::hashBase4(0xFFFFFFFFu, 3), (1u << 29) - 1);
}

}  // namespace
