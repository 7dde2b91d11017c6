// The context model: predicts each bit of the (filtered) input, one byte at
// a time, most significant bit first.
//
// Contexts. Each byte walks a binary tree of 255 nodes (the partial byte
// seen so far); every context keeps one bit-history state (one byte, see
// state_table.h) per node:
//   order 2   direct, row = last two bytes        -> first stage, always
//   order 4   hashed cells, base from hash4        -> first stage if confirmed
//   order 6   hashed cells, base from hash6        -> first stage if confirmed
//   order 1   direct, row = last byte              -> count estimate, weight 2
//   sparse 2, 3, 4: direct, row = 2nd/3rd/4th-last byte -> count estimate
// A hashed cell is two bytes, state then check byte; the check byte holds the
// last byte seen and is the only guard, so a mismatch resets the cell. The
// order-6 cell is only consulted when the order-4 cell was confirmed.
//
// Match model. A table indexed by a hash of the last eight bytes remembers
// where they last occurred; if the four bytes before that place equal the
// current four, the byte that followed is predicted bit by bit until the
// first miss. While a match holds, its length, distance class and expected
// bit stand in for the count estimate and the order-1/sparse slots rest.
//
// Estimate, two stages of adaptive counters, no mixing:
//   stage 1: one counter picked by the quantised probabilities of the
//            order-2 state and of whichever hashed states were confirmed;
//   stage 2: one counter picked by stage 1's 5-bit probability, by the match
//            state or the pooled count estimate of order 1 and the sparse
//            contexts, and by a text class of the last byte (only while a
//            detector fed by spaces says the input is text).
// Stage 2's probability goes to the coder; both counters then learn the bit.
// A counter is (sum of ones, total), both growing by 4 per bit from a total
// of 9; at 4093 it halves, so old statistics fade.
//
// Memory: the hashed cells, the match table and the history ring are sized
// by the level and allocated once; every other table is fixed. Nothing is
// reset between blocks: the model runs on across the whole stream. A stream
// that is short for its level keeps the hashed cells and the match table in
// lines taken on first touch instead (lazy_lines.h, table_layout.h), and
// moves them into the full tables if it turns out longer; the model sees
// the same tables either way.
//
// The same byte step (byte_step.h) drives compression and decompression; the
// only difference is whether the bit is handed to the coder or taken from it.
#pragma once
#include <cstdint>

#include "compressor/model/lazy_lines.h"
#include "compressor/model/state_table.h"

namespace vrk {

struct BitCounter {
    uint16_t sum;    // weighted count of ones
    uint16_t total;  // weighted count of all bits
};

constexpr int NodeCount = 255;
// Pooled counts (order 1 weighted 2, the sparse contexts 1) stay below this,
// ones and total alike: the total reaches 285.
constexpr int CountTotalLimit = 512;
constexpr int DirectRows2 = 65536;
// Stage 1 is one table in three parts: all three hashed contexts confirmed
// (order 6, 4, 2), then order 4 and 2, then order 2 alone.
constexpr int Stage1Part2 = 32768;
constexpr int Stage1Part1 = Stage1Part2 + 4096;
constexpr int Stage1Size = Stage1Part1 + 64;
constexpr int Stage2Size = 46080;
constexpr uint32_t HashMultiplier = 0xCB79E46Du;
constexpr int HashSlackBytes = 1024;
constexpr int HistoryExtraBytes = 256;
constexpr int FixedHistoryBytes = 4;  // hold 0, 1, 2, 3 before the ring

struct ContextModel {
    // Level-sized heap blocks.
    uint8_t* hashTable;     // 2-byte HashCells: state, check byte
    uint32_t* matchTable;   // last position of each eight-byte hash, ^ 0xC0C0C0C0
    uint8_t* historyBlock;  // four fixed bytes, then the HistoryRing
    uint8_t* ring;          // historyBlock + 4
    uint32_t ringSize;      // H
    uint32_t ringMask;
    int hashShift;   // 10 - level
    int matchShift;  // 32 - log2(match table entries)

    // Per-stream state.
    uint32_t position;
    uint32_t last4;
    uint32_t hash6;
    uint32_t hash4;
    uint32_t matchHash;
    int32_t matchPtr;
    int32_t matchLen;
    int32_t matchFar;
    uint32_t matchByte;
    int32_t textScore;
    int32_t classOffset;
    uint8_t spareState;  // learns in place of an unused order-6 state

    // Fixed tables.
    uint8_t ControlTable[256];
    uint16_t ClassTable[256];
    // By reciprocalIndex (bit_counter.h): a quarter of the totals occur.
    uint32_t ReciprocalTable[1024];
    // The count estimate ((i + 1) * 32) / (j + 2) by a reciprocal of each
    // total j: a 2 KB table stays in the first-level cache where the 256 KB
    // table of quotients did not.
    uint32_t CountRatioReciprocal[CountTotalLimit];
    BitCounter Stage1Table[Stage1Size];
    BitCounter Stage2Table[Stage2Size];
    // Stage 1 is read only for its counter's 5-bit probability and stage 2
    // only for the 12-bit one: each is kept beside its counter, recomputed
    // when the counter learns, so reading takes one small load.
    alignas(64) uint8_t Stage1Prob5[Stage1Size];
    alignas(64) uint16_t Stage2Prob12[Stage2Size];
    uint8_t Order1Table[256 * NodeCount];
    uint8_t Order2Table[DirectRows2 * NodeCount];
    uint8_t Sparse2Table[256 * NodeCount];
    uint8_t Sparse3Table[256 * NodeCount];
    uint8_t Sparse4Table[256 * NodeCount];

    // The hashed cells and the match table of a short stream (level-sized).
    LazyLines lazyCells;
    LazyLines lazyMatch;
};

extern ContextModel model;

// Bytes of the hashed cells, the match table and the history block.
uint64_t hashTableBytes(int level);
uint32_t matchTableEntries(int level);
// The memory figure reported for a level, in MiB.
int reportedMemoryMiB(int level);

// Allocates the level's memory, reports it and sets every table and scalar
// to its starting value. Called once per run, after the level is known.
// lazyTables: the stream will be coded on LazyTables (table_layout.h),
// otherwise on DenseTables.
void initModel(int level, bool lazyTables = false);

// The longest stream for which lazy tables pay. A stream on them moves to
// dense tables before it goes more than LazyOverrunBytes past the limit:
// their pools hold what that many bytes can touch, no more.
uint64_t lazyStreamLimit(int level);
constexpr uint64_t LazyOverrunBytes = 2 * 65536;

// From lazy tables to dense ones, holding the same bytes; between bytes, at
// the run's level.
void moveToDenseTables(int level);

}  // namespace vrk
