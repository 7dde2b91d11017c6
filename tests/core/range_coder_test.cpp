/*
 * Tests the range coder on `packedStream`, a single shared stream. Each test opens it on a file in
 * a temporary folder and starts the encoder, or reopens the file for reading and starts the
 * decoder. It checks a worked encoder state, the carry and pending-byte handling in `shiftLow`,
 * round trips with junk after the end, and the exit on a truncated stream.
 */
#include "compressor/coding/range_coder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "compressor/base/output_file.h"
#include "temp_dir.h"

namespace {

using vrk::packedStream;

// The bytes the stream holds in its buffer, from its start up to the cursor.
std::vector<uint8_t> writtenSoFar() { return std::vector<uint8_t>(packedStream.buffer, packedStream.cursor); }

class RangeCoderTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Declared after `dir`, so `dir` is built first and its folder exists when the path is formed.
    std::string path = dir.file("coded");
    void startWriting() {
        vrk::open(packedStream, vrk::StreamWrite, path.c_str());
        vrk::startEncoder(packedStream);
    }
    // Drops any output a test left open.
    void TearDown() override { vrk::discardOutput(); }
};

TEST_F(RangeCoderTest, WorkedExample) {
    startWriting();
    vrk::encodeBit(packedStream, 0, 2048);
    vrk::encodeBit(packedStream, 1, 2048);
    vrk::encodeBit(packedStream, 1, 2048);
    // Three bits at even odds still leave no byte to emit.
    EXPECT_TRUE(writtenSoFar().empty());
    vrk::encodeBit(packedStream, 0, 4095);
    EXPECT_EQ(writtenSoFar(), std::vector<uint8_t>{0x00});
    EXPECT_EQ(packedStream.cache, 0x9F);
    EXPECT_EQ(packedStream.pending, 0);
    EXPECT_EQ(packedStream.low, 0x7F000000u);
    EXPECT_EQ(packedStream.range, 0x1000000u);
    vrk::finish(packedStream);
}

// Each case starts from cache 0x12 with two pending bytes. A set bit 31 carries into the cache,
// making it 0x13 and turning the pending 0xFF bytes into 0x00. Without a carry, 0x12 and both 0xFF
// bytes go out. Both 0x7F800000 and 0x7FFFFFFF hold 0xFF in bits 23 to 30, so their byte is held
// back and pending grows to 3.
TEST_F(RangeCoderTest, ShiftLowCarryAndPendingBytes) {
    struct Case {
        uint32_t low;
        std::vector<uint8_t> written;
        int pendingAfter;
    };
    const Case cases[] = {
        {0x80000000u | 0x00123456u, {0x13, 0x00, 0x00}, 0},  // carry raises cache, FFs wrap to 00
        {0x12345678u, {0x12, 0xFF, 0xFF}, 0},                // settled without carry
        {0x7F800000u, {}, 3},                                // top byte 0xFF: held back
        {0x7FFFFFFFu, {}, 3},
    };
    for (const Case& c : cases) {
        // A fresh start for every case, so the buffer begins empty.
        startWriting();
        packedStream.cache = 0x12;
        packedStream.pending = 2;
        packedStream.low = c.low;
        vrk::shiftLow(packedStream);
        EXPECT_EQ(writtenSoFar(), c.written) << std::hex << c.low;
        EXPECT_EQ(packedStream.pending, c.pendingAfter) << std::hex << c.low;
        // Whatever the case, the carry bit is cleared after the shift.
        EXPECT_LT(packedStream.low, 0x80000000u);
        vrk::close(packedStream);
    }
}

// A bit to code and the probability passed with it, on a scale from 1 to 4095.
struct CodedBit {
    int bit;
    uint32_t p;
};

std::vector<CodedBit> randomBits(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<CodedBit> bits;
    for (int i = 0; i < count; ++i) {
        uint32_t p;
        // A quarter of the bits get any probability, a quarter get exactly 1 or 4095, and half get
        // values within 96 of either end.
        switch (rng() % 4) {
            case 0:
                p = 1 + rng() % 4095;
                break;
            case 1:
                p = rng() % 2 ? 1 : 4095;
                break;  // the extremes stress the carry path
            default:
                p = rng() % 2 ? 4000 + rng() % 96 : 1 + rng() % 96;
                break;
        }
        // Mostly the likely outcome, sometimes the unlikely one.
        int likely = p >= 2048 ? 1 : 0;
        // One bit in ten goes against the odds.
        bits.push_back({rng() % 10 == 0 ? 1 - likely : likely, p});
    }
    return bits;
}

TEST_F(RangeCoderTest, RoundTripIgnoresBytesAfterTheEnd) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::vector<CodedBit> bits = randomBits(seed, 20000 + int(seed) * 777);
        startWriting();
        for (const CodedBit& b : bits) vrk::encodeBit(packedStream, b.bit, b.p);
        vrk::finish(packedStream);
        std::vector<uint8_t> stream = readFile(path);
        ASSERT_FALSE(stream.empty());
        // Every stream checked here starts with a zero byte.
        EXPECT_EQ(stream[0], 0x00);
        for (uint8_t tail : {0x00, 0xFF, 0x5A}) {
            std::vector<uint8_t> extended = stream;
            // Eight bytes of junk after the end must not change any decoded bit.
            extended.insert(extended.end(), 8, tail);
            writeFile(path, extended);
            vrk::open(packedStream, vrk::StreamRead, path.c_str());
            vrk::startDecoder(packedStream);
            size_t mismatches = 0;
            for (const CodedBit& b : bits) mismatches += vrk::decodeBit(packedStream, b.p) != b.bit;
            EXPECT_EQ(mismatches, 0u) << "seed " << seed;
            uint64_t consumed = vrk::bytesSoFar(packedStream);
            // The decoder reads two or three bytes past the coded stream, which the eight-byte
            // tail covers.
            EXPECT_GE(consumed, stream.size() + 2);
            EXPECT_LE(consumed, stream.size() + 3);
            vrk::close(packedStream);
        }
    }
}

TEST_F(RangeCoderTest, TruncatedStreamStops) {
    std::vector<CodedBit> bits = randomBits(99, 50000);
    startWriting();
    for (const CodedBit& b : bits) vrk::encodeBit(packedStream, b.bit, b.p);
    vrk::finish(packedStream);
    std::vector<uint8_t> stream = readFile(path);
    // Half the stream is cut off, so decoding all 50000 bits must run past the end.
    stream.resize(stream.size() / 2);
    writeFile(path, stream);
    // The decode runs in a child process. Its `exit(0)` makes a decoder that never stops fail the
    // expected exit code 1.
    EXPECT_EXIT(
        {
            vrk::open(packedStream, vrk::StreamRead, path.c_str());
            vrk::startDecoder(packedStream);
            for (const CodedBit& b : bits) vrk::decodeBit(packedStream, b.p);
            exit(0);
        },
        ::testing::ExitedWithCode(1), "Error: Unexpected end of compressed data!");
}

}  // namespace
