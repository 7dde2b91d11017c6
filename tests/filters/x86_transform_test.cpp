/*
 * Checks that x86Forward rewrites each E8 or E9 instruction whose four-byte group qualifies, and
 * that x86Inverse undoes it. The rewrite replaces the 24-bit little-endian displacement with
 * displacement plus offset plus base, stored most significant byte first. The tests cover how the
 * walk steps past an opcode, how a header moves the base and shields 64 bytes, and that nothing in
 * the last 64 bytes of the given length is taken as an opcode. The base is passed by reference, so
 * each test checks both the bytes and the base the call leaves.
 */
#include "compressor/filters/x86_transform.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::Bytes;
using Five = std::array<uint8_t, 5>;

// put writes five bytes at an offset and at reads five back; both assume the five bytes lie inside
// the block.
void put(Bytes& b, size_t at, const Five& bytes) { std::copy(bytes.begin(), bytes.end(), b.begin() + at); }
Five at(const Bytes& b, size_t at) { return {b[at], b[at + 1], b[at + 2], b[at + 3], b[at + 4]}; }

// Writes 0x4D 0x5A at `at` and the field little-endian at at+60..at+63; for example, field 2048
// puts 00 08 00 00 there.
void putHeader(Bytes& b, size_t at, uint32_t field) {
    b[at] = 0x4D;
    b[at + 1] = 0x5A;
    for (int k = 0; k < 4; ++k) b[at + 60 + k] = static_cast<uint8_t>(field >> (8 * k));
}

// One instruction placed at `offset` in a zeroed 0x200-byte block, the base the walk starts from,
// and the five bytes expected after the forward pass.
struct Rewrite {
    int32_t base;
    size_t offset;
    Five before;
    Five after;
};

TEST(X86Transform, RewritesDisplacementToAbsolutePositionMostSignificantFirst) {
    // First case: 0x10 + 0x100 + 0 = 0x110, stored as 00 01 10. Second case: 0xFFFFF0 + 0x20 =
    // 0x1000010, and only the low 24 bits, 0x000010, are kept.
    const Rewrite cases[] = {
        {0, 0x100, {0xE8, 0x10, 0x00, 0x00, 0x00}, {0xE8, 0x00, 0x01, 0x10, 0x00}},
        // The carry out of 24 bits is dropped and b4 keeps its value.
        {0, 0x20, {0xE8, 0xF0, 0xFF, 0xFF, 0xFF}, {0xE8, 0x00, 0x00, 0x10, 0xFF}},
        // Second block: position 65536 + 10.
        {65536, 10, {0xE9, 0x00, 0x00, 0x00, 0x00}, {0xE9, 0x01, 0x00, 0x0A, 0x00}},
    };
    for (const Rewrite& c : cases) {
        Bytes block(0x200, 0);
        put(block, c.offset, c.before);
        // A copy, because both calls take the base by reference; with no header in the block it
        // must come back unchanged.
        int32_t base = c.base;
        x86Forward(block.data(), static_cast<int>(block.size()), base);
        EXPECT_EQ(at(block, c.offset), c.after) << "offset " << c.offset;
        EXPECT_EQ(base, c.base);
        // The inverse gets the same base and must give back the bytes exactly as they were before
        // the forward pass.
        x86Inverse(block.data(), static_cast<int>(block.size()), base);
        EXPECT_EQ(at(block, c.offset), c.before) << "offset " << c.offset;
    }
}

TEST(X86Transform, WalkResumesAtTheTopDisplacementByte) {
    Bytes block(0x100, 0);
    // b4 = 0x77: left alone, and the E8 at offset 1 is never examined
    // although its own b4 (offset 5) is 0.
    put(block, 0, {0xE8, 0xE8, 0x00, 0x00, 0x77});
    // b4 = 0xE8 is not a near displacement, but is itself examined next.
    put(block, 0x40, {0xE8, 0x11, 0x22, 0x33, 0xE8});
    // This E8 also serves as b4 of the group at 0x40, so the second opcode sits exactly where the
    // walk resumes after the first.
    put(block, 0x44, {0xE8, 0x05, 0x00, 0x00, 0x00});
    const Bytes original = block;
    int32_t base = 0;
    x86Forward(block.data(), static_cast<int>(block.size()), base);
    EXPECT_EQ(at(block, 0), at(original, 0));
    EXPECT_EQ(at(block, 0x40), at(original, 0x40));
    // Displacement 5 plus offset 0x44 gives 0x49; the base is 0.
    EXPECT_EQ(at(block, 0x44), (Five{0xE8, 0x00, 0x00, 0x49, 0x00}));  // 5 + 0x44
    EXPECT_EQ(block[5], 0);
}

// A field of 2048 qualifies and sets the base to -100, minus the header's offset of 100. Fields of
// 2049 and 0xFFFFFFFF do not qualify and leave the base at 5000.
TEST(X86Transform, HeaderSetsBaseOnlyWhenItQualifiesAndAlwaysSkips64Bytes) {
    struct Case {
        uint32_t field;
        int32_t baseAfter;
    };
    for (const Case& c : {Case{2048, -100}, Case{2049, 5000}, Case{0xFFFFFFFFu, 5000}}) {
        Bytes block(0x400, 0);
        putHeader(block, 100, c.field);
        // Offset 110 falls within the 64 bytes that follow the header at 100, so it stays as it is
        // in every case.
        put(block, 110, {0xE8, 0x01, 0x00, 0x00, 0x00});  // inside the skipped header
        put(block, 300, {0xE8, 0x01, 0x00, 0x00, 0x00});
        const Bytes original = block;
        int32_t base = 5000;
        x86Forward(block.data(), static_cast<int>(block.size()), base);
        EXPECT_EQ(base, c.baseAfter) << "field " << c.field;
        EXPECT_EQ(at(block, 110), at(original, 110)) << "field " << c.field;
        // For field 2048 this is 1 + 300 - 100 = 201; otherwise it is 1 + 300 + 5000 = 5301.
        const uint32_t a = (1u + 300u + static_cast<uint32_t>(c.baseAfter)) & 0xFFFFFF;
        EXPECT_EQ(at(block, 300), (Five{0xE8, uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), 0}));
        // The inverse starts from 5000 too and must reach the same base from the header, since
        // restoring offset 300 depends on it.
        int32_t inverseBase = 5000;
        x86Inverse(block.data(), static_cast<int>(block.size()), inverseBase);
        EXPECT_EQ(inverseBase, c.baseAfter);
        EXPECT_EQ(block, original);
    }
}

// Each block has 64 spare bytes past `length`. An opcode at length-65 is rewritten and one at
// length-64 is not; for length 65, these are offsets 0 and 1.
TEST(X86Transform, LastSixtyFourBytesAreNeverAnOpcode) {
    for (int length : {65, 200, 65536}) {
        Bytes block(length + 64, 0);
        put(block, length - 65, {0xE8, 0x01, 0x00, 0x00, 0x00});
        Bytes late(length + 64, 0);
        put(late, length - 64, {0xE8, 0x01, 0x00, 0x00, 0x00});
        const Bytes lateOriginal = late;
        int32_t base = 0;
        x86Forward(block.data(), length, base);
        // This call receives the base the first call left. The first block has no header, so the
        // base stays 0, which the expected value below assumes.
        x86Forward(late.data(), length, base);
        const uint32_t a = static_cast<uint32_t>(1 + length - 65);
        EXPECT_EQ(at(block, length - 65), (Five{0xE8, uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), 0}))
            << "length " << length;
        EXPECT_EQ(late, lateOriginal) << "length " << length;
    }
}

TEST(X86Transform, InverseRestoresAnyBytesAndBase) {
    // A fixed seed makes each failing length and base pair reproducible.
    std::mt19937 rng(11);
    // Dense in the bytes the walk reacts to, so decisions interact.
    const uint8_t alphabet[] = {0xE8, 0xE9, 0x00, 0xFF, 0x4D, 0x5A, 0x12, 0x08};
    // The lengths include zero, values on either side of the 64-byte boundary, and sizes around
    // 65536.
    for (int length : {0, 1, 64, 65, 66, 127, 128, 1000, 4099, 65535, 65536}) {
        for (int32_t startBase : {0, -65536, 65536 * 7, -12345, 0x7FFFFFFF}) {
            Bytes block(length + 64);
            for (uint8_t& b : block) b = alphabet[rng() % 8];
            const Bytes original = block;
            int32_t base = startBase;
            x86Forward(block.data(), length, base);
            const int32_t forwardBase = base;
            // The inverse is started from the original base, not from the one forward returned,
            // and it must end on the same base as forward did.
            base = startBase;
            x86Inverse(block.data(), length, base);
            ASSERT_EQ(block, original) << "length " << length << " base " << startBase;
            ASSERT_EQ(base, forwardBase);
        }
    }
}

}  // namespace
}  // namespace vrk
