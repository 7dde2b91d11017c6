/*
 * Tests that `zeroByReleasing` sets exactly the bytes it is given to zero and no others. It does
 * this for a large table from `allocOrStop` and a small table on the heap. For each case, the
 * whole table is filled with 0xA5, the range is cleared, and every byte is counted as either zero
 * inside the range or unchanged outside it.
 */
#include "compressor/base/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Large tables come from fresh pages, small ones from the heap; either way
// only the asked range turns to zero, whatever its alignment.
TEST(ZeroByReleasing, ClearsExactlyTheRange) {
    // Six MiB, 6291456 bytes.
    constexpr size_t Size = size_t(6) << 20;
    struct Case {
        size_t offset;
        size_t length;
    };
    // The cases cover the whole table, both ends off by one, a range that starts one byte short of
    // a page and ends two bytes past one, a small range inside a page, an aligned page, and a zero
    // length.
    const Case cases[] = {{0, Size}, {1, Size - 2}, {4095, 3 * 4096 + 2}, {5000, 100}, {8192, 4096}, {123, 0}};
    std::vector<uint8_t> heapTable(size_t(64) << 10);
    auto* largeTable = static_cast<uint8_t*>(vrk::allocOrStop(Size));
    for (uint8_t* table : {largeTable, heapTable.data()}) {
        const size_t tableSize = table == largeTable ? Size : heapTable.size();
        for (const Case& c : cases) {
            // Ranges that do not fit the 64 KiB heap table are skipped, such as {0, Size}. {4095,
            // 12290} ends at 16385 and still runs there.
            if (c.offset + c.length > tableSize) continue;
            // Refilled before every case, so zeros left by an earlier case cannot count toward a
            // later one.
            memset(table, 0xA5, tableSize);
            vrk::zeroByReleasing(table + c.offset, c.length);
            size_t zeros = 0;
            size_t untouched = 0;
            for (size_t i = 0; i < tableSize; ++i) {
                const bool inside = i >= c.offset && i < c.offset + c.length;
                zeros += inside && table[i] == 0;
                untouched += !inside && table[i] == 0xA5;
            }
            EXPECT_EQ(zeros, c.length) << c.offset << "+" << c.length << " of " << tableSize;
            EXPECT_EQ(untouched, tableSize - c.length) << c.offset << "+" << c.length << " of " << tableSize;
        }
    }
}

}  // namespace
