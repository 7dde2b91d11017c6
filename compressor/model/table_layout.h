// Where the byte step finds the hashed cells and the match entries. Both
// layouts hold the same tables; only the memory behind them differs.
#pragma once
#include <cstdint>

#include "compressor/model/context_addressing.h"
#include "compressor/model/context_model.h"
#include "compressor/model/lazy_lines.h"

namespace vrk {

// GCC 12 silently drops some __builtin_prefetch calls once several are
// inlined together, so x86 gets the instruction directly.
inline void prefetchSlot(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 0, 3);
#endif
}

// The level's tables as allocated: a context's cells are one run of memory.
struct DenseTables {
    static constexpr bool dense = true;
    using CellRun = uint8_t*;
    static CellRun cellRun(const ContextModel& m, uint32_t cellIndex) { return m.hashTable + 2 * cellIndex; }
    static uint8_t* cell(CellRun run, uint32_t node) { return run + 2 * node; }
    static uint32_t* matchEntry(const ContextModel& m, uint32_t matchHash) {
        return m.matchTable + matchIndex(matchHash, m.matchShift);
    }
    // Fetches ahead: the line holding the given byte of a cell run, every
    // line of a run (all 255 nodes), and a match entry.
    static void fetchCells(const ContextModel&, CellRun run, uint32_t offset) { prefetchSlot(run + offset); }
    static void fetchRun(const ContextModel&, CellRun run) {
        // GCC keeps this loop rolled unless told: unrolled it is a plain
        // run of fetches, 2-3% of the decoder's work.
#pragma GCC unroll 8
        for (uint32_t offset = 0; offset < 2 * NodeCount; offset += 64) prefetchSlot(run + offset);
        prefetchSlot(run + 2 * NodeCount - 1);
    }
    static void fetchMatchEntry(const ContextModel& m, uint32_t matchHash) { prefetchSlot(matchEntry(m, matchHash)); }
};

// For a stream that touches few lines of the tables: every cell and entry
// goes through its line (lazy_lines.h). A cell (two bytes at an even
// offset) and an entry never straddle a line. Fetching ahead brings the
// directory entry of a line; the line itself is found only by reading it.
struct LazyTables {
    static constexpr bool dense = false;
    using CellRun = uint32_t;  // byte offset of the run in the table
    static CellRun cellRun(const ContextModel&, uint32_t cellIndex) { return 2 * cellIndex; }
    static uint8_t* cell(CellRun run, uint32_t node) { return lazyByte(model.lazyCells, run + 2 * node); }
    static uint32_t matchOffset(const ContextModel& m, uint32_t matchHash) {
        return matchIndex(matchHash, m.matchShift) * 4;
    }
    static uint32_t* matchEntry(ContextModel& m, uint32_t matchHash) {
        return reinterpret_cast<uint32_t*>(lazyByte(m.lazyMatch, matchOffset(m, matchHash)));
    }
    static void fetchCells(const ContextModel& m, CellRun run, uint32_t offset) {
        prefetchSlot(m.lazyCells.lineOf + ((run + offset) >> LazyLineBits));
    }
    // A run's directory entries are adjacent: at most two lines of them.
    static void fetchRun(const ContextModel& m, CellRun run) {
        fetchCells(m, run, 0);
        fetchCells(m, run, 2 * NodeCount - 1);
    }
    static void fetchMatchEntry(const ContextModel& m, uint32_t matchHash) {
        prefetchSlot(m.lazyMatch.lineOf + (matchOffset(m, matchHash) >> LazyLineBits));
    }
};

}  // namespace vrk
