/*
 * Tests the stride transforms on small hand-checked inputs and on random data. It covers the
 * column transpose with and without a running delta, the 16-bit word delta, the three-byte pixel
 * decorrelation, and the Paeth predictor with its padded row stride. Each forward transform must
 * be undone by its inverse. The edge cases pin down what stays untouched: stride zero, lags past
 * the data, bytes outside whole words or triplets, and how far before its work area Paeth reads.
 */
#include "compressor/filters/stride_transforms.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::Bytes;

// Bytes 0, 1, 2 and so on, so each output byte shows which input position it came from; values
// wrap past 255.
Bytes iota(int n) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), uint8_t{0});
    return b;
}

TEST(Transpose, GathersColumnsInOrder) {
    const Bytes src = iota(10);
    Bytes dst(10, 0xEE);
    transposeForward(dst.data(), src.data(), 10, 4);
    // Columns at stride 4 in order: 0, 4, 8, then 1, 5, 9, then 2, 6, then 3, 7; the last two
    // columns are one byte shorter because 10 is not a multiple of 4.
    EXPECT_EQ(dst, (Bytes{0, 4, 8, 1, 5, 9, 2, 6, 3, 7}));
}

TEST(Transpose, DeltaRunsOnAcrossColumns) {
    const Bytes src = {100, 7, 30, 9, 140, 11, 200, 13, 250, 15};
    Bytes dst(10);
    transposeDeltaForward(dst.data(), src.data(), 10, 4);
    // Order 0, 4, 8, 1, 5, 9, 2, 6, 3, 7; the first byte against 0 and the
    // first of column 1 against the last of column 0.
    EXPECT_EQ(dst[0], 100);
    // Within column 0: 40 = 140 - 100 and 110 = 250 - 140.
    EXPECT_EQ(dst[1], 40);
    EXPECT_EQ(dst[2], 110);
    // Column 1 is measured from 250, the last byte of column 0, wrapping mod 256: 7 - 250 gives
    // 13.
    EXPECT_EQ(dst[3], static_cast<uint8_t>(7 - 250));
    // Position 6 holds src[2]; the byte before it in output order is src[9] = 15, the end of
    // column 1.
    EXPECT_EQ(dst[6], static_cast<uint8_t>(30 - 15));
}

TEST(Transpose, StrideZeroMovesNothing) {
    const Bytes src = iota(50);
    Bytes dst(50, 0xEE);
    // Neither inverse writes anything at stride 0, so dst keeps its 0xEE fill.
    transposeInverse(dst.data(), src.data(), 50, 0);
    transposeDeltaInverse(dst.data(), src.data(), 50, 0);
    EXPECT_EQ(dst, Bytes(50, 0xEE));
}

// Every transform pair over lengths that are and are not multiples of the
// stride, 2 and 3.
class TransformRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(TransformRoundTrip, InverseRestoresInput) {
    const int length = GetParam();
    const Bytes input = filtertest::randomBytes(length, 1000 + length);
    Bytes mid(length), out(length);
    // Strides up to 25, plus 70000, which exceeds every length so that each column holds a single
    // byte.
    for (int stride : {1, 2, 3, 4, 5, 7, 12, 13, 24, 25, 70000}) {
        transposeForward(mid.data(), input.data(), length, stride);
        transposeInverse(out.data(), mid.data(), length, stride);
        ASSERT_EQ(out, input) << "transpose, stride " << stride;
        transposeDeltaForward(mid.data(), input.data(), length, stride);
        transposeDeltaInverse(out.data(), mid.data(), length, stride);
        ASSERT_EQ(out, input) << "transpose with delta, stride " << stride;
    }
    for (int phase : {0, 1}) {
        for (int lag : {1, 2, 6, 12}) {
            Bytes words = input;
            // Whole words after the phase byte: 25 bytes at phase 1 give 12 words and leave the
            // last byte out.
            const int n = (length - phase) / 2;
            delta16Forward(words.data() + phase, n, lag);
            delta16Inverse(words.data() + phase, n, lag);
            ASSERT_EQ(words, input) << "delta16, phase " << phase << " lag " << lag;
        }
    }
    for (int phase : {0, 1, 2}) {
        Bytes pixels = input;
        // The pixel transforms take any length from any offset; bytes before a phase of 1 or 2 are
        // left out.
        pixelDecorrelate(pixels.data() + phase, length - phase);
        pixelRecorrelate(pixels.data() + phase, length - phase);
        ASSERT_EQ(pixels, input) << "pixels, phase " << phase;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, TransformRoundTrip,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 24, 25, 127, 1000, 1001, 65535, 65536));

TEST(Delta16, LastLagWordsStayAndNothingOutsideTheWordsMoves) {
    // 65535 bytes from phase 1: 32767 words; stride 4 is a lag of 2 words.
    const Bytes input = filtertest::randomBytes(65536, 5);
    Bytes words = input;
    // Each word takes away the word two further on; the last two words have no partner at that lag
    // and stay as they were.
    delta16Forward(words.data() + 1, 32767, 2);
    auto word = [](const Bytes& b, int j) { return b[1 + 2 * j] | (b[2 + 2 * j] << 8); };
    EXPECT_EQ(word(words, 32764), (word(input, 32764) - word(input, 32766)) & 0xFFFF);
    EXPECT_EQ(word(words, 0), (word(input, 0) - word(input, 2)) & 0xFFFF);
    EXPECT_EQ(word(words, 32765), word(input, 32765));
    EXPECT_EQ(word(words, 32766), word(input, 32766));
    // Byte 0, which comes before the phase, and byte 65535, which lies past the last whole word,
    // are untouched.
    EXPECT_EQ(words[0], input[0]);
    EXPECT_EQ(words[65535], input[65535]);
}

TEST(Delta16, HugeLagChangesNothing) {
    const Bytes input = filtertest::randomBytes(100, 6);
    Bytes words = input;
    // A lag of 2^23 words lies far past the 50 words, so none of them changes.
    delta16Inverse(words.data(), 50, 1 << 23);
    EXPECT_EQ(words, input);
}

TEST(PixelDecorrelate, TripletExample) {
    Bytes pixel = {10, 20, 30};
    pixelDecorrelate(pixel.data(), 3);
    // The middle byte stays as it was; the third becomes 30 - 20 = 10.
    EXPECT_EQ(pixel, (Bytes{241, 20, 10}));
    pixelRecorrelate(pixel.data(), 3);
    EXPECT_EQ(pixel, (Bytes{10, 20, 30}));
}

TEST(PixelDecorrelate, OnlyWholeTripletsChange) {
    struct Case {
        int n;
        std::set<int> changed;
    };
    // n = 8 covers two whole triplets (bytes 0 to 5) and n = 5 covers one; only their outer bytes
    // change, and n = 2 changes nothing.
    for (const Case& c : {Case{8, {0, 2, 3, 5}}, Case{5, {0, 2}}, Case{2, {}}}) {
        Bytes bytes(9, 50);
        // The middle byte of each triplet is 10 and the outer bytes are 50, so every outer byte of
        // a transformed triplet changes.
        for (int k = 0; k < 9; k += 3) bytes[k + 1] = 10;  // reference bytes
        const Bytes original = bytes;
        pixelDecorrelate(bytes.data(), c.n);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(bytes[k] != original[k], c.changed.count(k) == 1) << "n " << c.n << " byte " << k;
    }
}

TEST(Paeth, PredictionRule) {
    struct Case {
        uint8_t a, b, c, expected;
    };
    // Arguments are left, above and upper-left; ties favour left over above, and either over
    // upper-left.
    const Case cases[] = {
        {10, 30, 20, 20},    // upper-left when strictly closest
        {10, 20, 10, 20},    // above
        {20, 10, 10, 20},    // left
        {0, 0, 50, 0},       // left and above tie: left
        {80, 110, 100, 80},  // upper-left tied with left: left
        {110, 80, 100, 80},  // upper-left tied with above: above
        {7, 7, 7, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paethPrediction(c.a, c.b, c.c), c.expected) << int(c.a) << "," << int(c.b) << "," << int(c.c);
}

TEST(Paeth, RowStrideIsPaddedToFourBytes) {
    // Three bytes per pixel, rounded up to a multiple of 4: 201 pixels make 603 bytes, padded to
    // 604, and 765 pixels make 2295, padded to 2296.
    EXPECT_EQ(rowStride(201), 604);
    EXPECT_EQ(rowStride(200), 600);
    EXPECT_EQ(rowStride(765), 2296);
    EXPECT_EQ(rowStride(7000), 21000);
}

TEST(Paeth, ReachesBackOnePixelAndOneRow) {
    // Everything zero but the byte just before the work area: only the byte
    // three on (its left neighbour) and the byte one row on (above) see it.
    constexpr int Reach = 21048;
    // Reach exceeds rowStride(7000) = 21000, so the one-row look-back of every width stays inside
    // area.
    for (int w : {1, 200, 201, 765, 7000}) {
        Bytes area(Reach + 30000, 0);
        uint8_t* work = area.data() + Reach;
        work[-1] = 50;
        paethForward(work, 30000, w);
        const int r = rowStride(w);
        for (int i = 0; i < 30000; ++i) {
            // work[-1] sits three bytes before byte 2 (its left neighbour) and one row before byte
            // r - 1 (above it); those two become 0 - 50 = 206.
            const bool expectChange = i == 2 || i == r - 1;
            ASSERT_EQ(work[i], expectChange ? 256 - 50 : 0) << "w " << w << " byte " << i;
        }
        paethInverse(work, 30000, w);
        // The inverse reads the same history and restores all zeros.
        ASSERT_EQ(std::count(work, work + 30000, 0), 30000) << "w " << w;
    }
}

TEST(Paeth, InverseRestoresWithSameHistory) {
    constexpr int Reach = 21048;
    // Lengths shorter than a row, around one row of width 201, and full blocks; the random bytes
    // before the work area serve as history for both directions.
    for (int length : {1, 5, 604, 607, 65535, 65536}) {
        for (int w : {1, 201, 7000}) {
            Bytes area = filtertest::randomBytes(Reach + length, 77 + length + w);
            const Bytes original = area;
            paethForward(area.data() + Reach, length, w);
            paethInverse(area.data() + Reach, length, w);
            ASSERT_EQ(area, original) << "length " << length << " w " << w;
        }
    }
}

}  // namespace
}  // namespace vrk
