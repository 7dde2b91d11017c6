// A large zero-initialised table seen through 64-byte lines that take memory
// only when first touched, handed out in order from one pool. The pool holds
// the lines a stream on lazy tables can touch before it moves to the dense
// ones (lazyStreamLimit); lazy tables pay while a stream touches few lines.
//
// Why: a stream of a few KB touches a few thousand bytes scattered over
// every page of the hashed cells and the match table, and the kernel clears
// each touched page whole: at level 3 that is 96 MiB, most of a short run's
// time. Through lines, such a stream clears the directory (a sixteenth of
// the table) and the lines it uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "compressor/base/check.h"

namespace vrk {

constexpr int LazyLineBits = 6;
constexpr uint32_t LazyLineBytes = uint32_t(1) << LazyLineBits;

struct LazyLines {
    uint32_t* lineOf;  // per line of the table: its place in `pool`, 0 until touched
    uint8_t* pool;     // line 0 stays unused
    uint32_t used;     // lines handed out
    uint32_t lines;    // lines the pool holds, line 0 included
};

inline uint8_t* lazyByte(LazyLines& table, uint32_t offset) {
    uint32_t& line = table.lineOf[offset >> LazyLineBits];
    if (line == 0) {
        VRK_CHECK(table.used + 1 < table.lines);
        line = ++table.used;
    }
    return table.pool + (size_t(line) << LazyLineBits) + (offset & (LazyLineBytes - 1));
}

}  // namespace vrk
