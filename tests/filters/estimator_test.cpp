#include "compressor/filters/estimator.h"

#include <gtest/gtest.h>

#include <numeric>

#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::Bytes;

struct TableEntry {
    int index;
    int expected;
};

TEST(EstimatorTables, ReciprocalEntries) {
    for (const TableEntry& e : {TableEntry{1, 1048576}, {64, 16384}, {1023, 1025}, {3, 349525}})
        EXPECT_EQ(recipTable[e.index], e.expected) << "t = " << e.index;
}

TEST(EstimatorTables, CostEntries) {
    for (const TableEntry& e : {TableEntry{3, 2666}, {5, 2477}, {1000, 520}, {4095, 0}})
        EXPECT_EQ(costTable[e.index], e.expected) << "p = " << e.index;
    // Exact powers of two may come out one low from the floating point.
    EXPECT_NEAR(costTable[2048], 256, 1);
    EXPECT_NEAR(costTable[1], 3072, 1);
}

TEST(EstimatorTables, CostFallsAsProbabilityRises) {
    for (int p = 2; p < 4096; ++p) ASSERT_LE(costTable[p], costTable[p - 1]) << "p = " << p;
}

TEST(SymbolCost, CostsFromCountsBeforeTheUpdate) {
    int16_t counts[15];
    std::fill(std::begin(counts), std::end(counts), 1);
    int32_t total = 15;
    // 1 of 15: p = (1 * recip[15]) >> 8 = 273.
    EXPECT_EQ(symbolCost(counts, total, 15, 4), costTable[273]);
    EXPECT_EQ(counts[4], 2);
    EXPECT_EQ(total, 16);
    // 2 of 16: p = 512.
    EXPECT_EQ(symbolCost(counts, total, 15, 4), costTable[512]);
}

TEST(SymbolCost, HalvesRoundingUpWhenTotalReaches1024) {
    int16_t counts[15];
    std::fill(std::begin(counts), std::end(counts), 1);
    int32_t total = 15;
    for (int k = 0; k < 1023 - 15; ++k) symbolCost(counts, total, 15, 0);
    ASSERT_EQ(total, 1023);
    ASSERT_EQ(counts[0], 1009);
    symbolCost(counts, total, 15, 0);  // total hits 1024
    EXPECT_EQ(counts[0], 505);         // 1010 halved
    EXPECT_EQ(counts[1], 1);           // a count of 1 stays 1
    EXPECT_EQ(total, 505 + 14);
    EXPECT_EQ(total, std::accumulate(std::begin(counts), std::end(counts), 0));
}

TEST(Estimate, BlockOfZerosIs188Bytes) {
    const Bytes zeros(65536 + 64, 0);
    EXPECT_EQ(estimateCompressedSize(zeros.data(), 65536), 188);
}

TEST(Estimate, RandomDataSlightlyAboveItsLength) {
    const Bytes noise = filtertest::randomBytes(65536 + 64, 7);
    const int32_t estimate = estimateCompressedSize(noise.data(), 65536);
    EXPECT_GT(estimate, 65536);
    EXPECT_LT(estimate, 65536 + 65536 / 16);
}

TEST(Estimate, RepeatsAreCheaperThanNoise) {
    // 4096 random bytes repeated: after the first copy, 64-byte matches of
    // about two bytes each instead of 64 literals.
    Bytes data = filtertest::randomBytes(4096, 9);
    while (data.size() < 65536 + 64) data.insert(data.end(), data.begin(), data.begin() + 4096);
    const int32_t estimate = estimateCompressedSize(data.data(), 65536);
    EXPECT_GT(estimate, 4096);
    EXPECT_LT(estimate, 2 * 4096);
}

TEST(Estimate, IndependentOfEarlierCalls) {
    const Bytes text = filtertest::syntheticText(65536 + 64, 3);
    Bytes shifted = text;
    std::rotate(shifted.begin(), shifted.begin() + 1000, shifted.end());
    const int32_t first = estimateCompressedSize(text.data(), 30000);
    // Leaves hash entries that name positions with the same three bytes.
    estimateCompressedSize(shifted.data(), 65536);
    EXPECT_EQ(estimateCompressedSize(text.data(), 30000), first);
    estimateCompressedSize(text.data(), 65536);
    EXPECT_EQ(estimateCompressedSize(text.data(), 30000), first);
}

// Literal runs and copies at distances around every class boundary, some
// overlapping, some longer than the longest match. The expected sizes come
// from a separate evaluation of the rules on the same bytes.
Bytes copiesAndLiterals(uint32_t seed, int n, uint8_t mask) {
    static const int distances[] = {1, 2, 3, 4, 5, 6, 8, 9, 16, 17, 1000, 40000};
    uint32_t x = seed;
    auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return x >> 16;
    };
    Bytes d;
    while (d.size() < static_cast<size_t>(n) + 64) {
        if (next() % 3 == 0) {
            for (uint32_t k = 1 + next() % 20; k > 0; --k) d.push_back(static_cast<uint8_t>(next() & mask));
            continue;
        }
        const size_t dist = distances[next() % 12];
        const uint32_t length = 3 + next() % 90;
        if (dist > d.size()) {
            d.push_back(static_cast<uint8_t>(next() & mask));
            continue;
        }
        for (uint32_t k = 0; k < length; ++k) d.push_back(d[d.size() - dist]);
    }
    d.resize(n + 64);
    return d;
}

TEST(Estimate, ReferenceValues) {
    struct Case {
        uint32_t seed;
        int length;
        uint8_t mask;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 65536, 255, 9844}, {2, 65536, 7, 7163}, {3, 1000, 255, 244}, {4, 5, 255, 7}, {5, 30000, 3, 2443},
    };
    for (const Case& c : cases) {
        const Bytes data = copiesAndLiterals(c.seed, c.length, c.mask);
        EXPECT_EQ(estimateCompressedSize(data.data(), c.length), c.expected) << "seed " << c.seed;
    }
}

}  // namespace
}  // namespace vrk
