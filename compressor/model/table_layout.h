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
    // Fetches ahead: the line holding the given byte of a cell run, and a
    // match entry.
    static void fetchCells(const ContextModel&, CellRun run, uint32_t offset) { prefetchSlot(run + offset); }
    // Decompressing, the lines a byte's nodes may need, in two steps: the
    // high nibble's 15 nodes as soon as the run is known, then the subtrees
    // of four possible high nibbles, 60 nodes from `firstNode`, two bits
    // into the byte. Every line of the run at once (about 9 a context, most
    // never read) kept the line fill buffers full.
    static void fetchHighNodes(const ContextModel&, CellRun run) {
        prefetchSlot(run);
        prefetchSlot(run + 29);
    }
    static void fetchFourSubtrees(const ContextModel&, CellRun run, uint32_t firstNode) {
        prefetchSlot(run + 2 * firstNode);
        prefetchSlot(run + 2 * firstNode + 64);
        prefetchSlot(run + 2 * firstNode + 119);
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
    // A run's directory entries are adjacent, at most two lines: both come
    // with the high nodes, and the subtrees have nothing left to fetch.
    static void fetchHighNodes(const ContextModel& m, CellRun run) {
        fetchCells(m, run, 0);
        fetchCells(m, run, 2 * NodeCount - 1);
    }
    static void fetchFourSubtrees(const ContextModel&, CellRun, uint32_t) {}
    static void fetchMatchEntry(const ContextModel& m, uint32_t matchHash) {
        prefetchSlot(m.lazyMatch.lineOf + (matchOffset(m, matchHash) >> LazyLineBits));
    }
};

}  // namespace vrk
