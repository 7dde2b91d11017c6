#include <cstring>

#include "compressor/base/memory.h"
#include "compressor/base/progress.h"
#include "compressor/model/bit_counter.h"
#include "compressor/model/context_model.h"
#include "compressor/model/count_estimate.h"

namespace vrk {

ContextModel model;

uint64_t hashTableBytes(int level) { return uint64_t(2) << (level + 22); }

namespace {
int matchTableBits(int level) { return level + 20 < 25 ? level + 20 : 25; }
}  // namespace

uint32_t matchTableEntries(int level) { return uint32_t(1) << matchTableBits(level); }

// Lazy tables save the clearing of the dense ones but cost a directory
// look-up at every cell; measured, they pay up to about one byte of stream
// per 1280 bytes of dense tables (77 KB at level 3, 900 KB at level 7).
uint64_t lazyStreamLimit(int level) {
    const uint64_t denseBytes = hashTableBytes(level) + uint64_t(4) * matchTableEntries(level);
    return denseBytes / 1280;
}

int reportedMemoryMiB(int level) {
    uint64_t ring = uint64_t(4) * matchTableEntries(level);
    return int((hashTableBytes(level) + 2 * ring) >> 20) + 20;
}

namespace {

// The level each block was last allocated for; -1 until then. A later run in
// the same process (tests) reuses a block of the same level, cleared.
int historyLevel = -1;
int denseLevel = -1;
int lazyLevel = -1;

uint64_t lazyLines(uint64_t tableBytes) { return (tableBytes + LazyLineBytes - 1) >> LazyLineBits; }

size_t lazyDirectoryBytes(uint64_t tableBytes) { return size_t(lazyLines(tableBytes) * 4); }

// Lines a byte can touch: each hashed context's nodes lie in two runs of 30
// bytes (the high nibble's and the low nibble's subtree), at most two lines
// each; the match model touches one entry.
constexpr uint64_t LazyCellLinesPerByte = 8;
constexpr uint64_t LazyMatchLinesPerByte = 1;

// The lines a stream on lazy tables can touch, at most every line of the
// table, and line 0, which is never handed out.
size_t lazyPoolBytes(int level, uint64_t tableBytes, uint64_t linesPerByte) {
    const uint64_t touchable = linesPerByte * (lazyStreamLimit(level) + LazyOverrunBytes);
    const uint64_t lines = touchable < lazyLines(tableBytes) ? touchable : lazyLines(tableBytes);
    return size_t((lines + 1) << LazyLineBits);
}

// The table in whole lines, as the pool becomes it.
size_t wholeLineBytes(uint64_t tableBytes) { return size_t(lazyLines(tableBytes) << LazyLineBits); }

// The pool can grow into the dense table (lazyToDense).
void allocateLazyLines(LazyLines& table, int level, uint64_t tableBytes, uint64_t linesPerByte) {
    table.lineOf = static_cast<uint32_t*>(allocFilledOrStop(lazyDirectoryBytes(tableBytes), 0));
    const size_t poolBytes = lazyPoolBytes(level, tableBytes, linesPerByte);
    table.pool = static_cast<uint8_t*>(allocGrowableOrStop(poolBytes, wholeLineBytes(tableBytes)));
    table.used = 0;
    table.lines = uint32_t(poolBytes >> LazyLineBits);
}

void resetLazyLines(LazyLines& table, uint64_t tableBytes) {
    zeroByReleasing(table.lineOf, lazyDirectoryBytes(tableBytes));
    zeroByReleasing(table.pool, size_t(table.used + 1) << LazyLineBits);
    table.used = 0;
}

size_t cellTableBytes(int level) { return size_t(hashTableBytes(level)) + HashSlackBytes; }
size_t matchTableBytes(int level) { return size_t(matchTableEntries(level)) * 4; }

// The dense tables of an earlier run in this process.
void releaseDenseTables(ContextModel& m) {
    if (denseLevel < 0) return;
    freeBlock(m.hashTable, cellTableBytes(denseLevel));
    freeBlock(m.matchTable, matchTableBytes(denseLevel));
    denseLevel = -1;
}

void allocateDenseTables(ContextModel& m, int level) {
    if (denseLevel == level) {
        zeroByReleasing(m.hashTable, cellTableBytes(level));
        zeroByReleasing(m.matchTable, matchTableBytes(level));
    } else {
        releaseDenseTables(m);
        m.hashTable = static_cast<uint8_t*>(allocFilledOrStop(cellTableBytes(level), 0));
        m.matchTable = static_cast<uint32_t*>(allocFilledOrStop(matchTableBytes(level), 0));
        denseLevel = level;
    }
}

void swapLines(uint8_t* a, uint8_t* b) {
    uint8_t held[LazyLineBytes];
    memcpy(held, a, LazyLineBytes);
    memcpy(a, b, LazyLineBytes);
    memcpy(b, held, LazyLineBytes);
}

// The lazy lines become the dense table in the pool's own memory: a stream
// that outgrows the lazy tables never holds them beside the level's tables
// (the level's figure is what it may take). Sorted by their place in the
// table, pool line r holds the r-th touched line, whose place is r or
// above; from the top down, each line then moves up into zeroed memory,
// into a pool line already moved, or stays.
uint8_t* lazyToDense(LazyLines& lines, uint64_t tableBytes, size_t poolBytes) {
    const uint64_t count = lazyLines(tableBytes);
    const uint32_t used = lines.used;
    const size_t rankBytes = size_t(used + 1) * 4;
    const size_t touchedBytes = size_t((count + 63) >> 6) * 8;
    uint32_t* rank = static_cast<uint32_t*>(allocOrStop(rankBytes));
    uint64_t* touched = static_cast<uint64_t*>(allocFilledOrStop(touchedBytes, 0));
    uint32_t next = 0;
    for (uint64_t line = 0; line < count; ++line) {
        const uint32_t place = lines.lineOf[line];
        if (place == 0) continue;
        rank[place] = next++;
        touched[line >> 6] |= uint64_t(1) << (line & 63);
    }
    // Pool line 0, never handed out and so zero, takes the place left over.
    rank[0] = used;
    freeBlock(lines.lineOf, lazyDirectoryBytes(tableBytes));
    uint8_t* pool = lines.pool;
    for (uint32_t i = 0; i <= used; ++i) {
        while (rank[i] != i) {
            const uint32_t j = rank[i];
            swapLines(pool + (size_t(i) << LazyLineBits), pool + (size_t(j) << LazyLineBits));
            rank[i] = rank[j];
            rank[j] = j;
        }
    }
    freeBlock(rank, rankBytes);
    pool = static_cast<uint8_t*>(growOrStop(pool, poolBytes, wholeLineBytes(tableBytes)));
    uint64_t r = used;
    for (size_t word = touchedBytes / 8; word-- > 0;) {
        for (uint64_t bits = touched[word]; bits != 0;) {
            const int top = 63 - __builtin_clzll(bits);
            bits &= ~(uint64_t(1) << top);
            const uint64_t line = uint64_t(word) * 64 + uint64_t(top);
            --r;
            if (line == r) continue;
            memcpy(pool + (line << LazyLineBits), pool + (r << LazyLineBits), LazyLineBytes);
            memset(pool + (r << LazyLineBits), 0, LazyLineBytes);
        }
    }
    freeBlock(touched, touchedBytes);
    lines = LazyLines{nullptr, nullptr, 0, 0};
    return pool;
}

// A stream gets the dense tables or the lazy ones: a short stream does not
// even reserve the level's full tables.
void allocateLevelMemory(ContextModel& m, int level, bool lazyTables) {
    const uint64_t entries = matchTableEntries(level);
    const size_t hashBytes = cellTableBytes(level);
    if (historyLevel != level) {
        m.historyBlock = static_cast<uint8_t*>(allocOrStop(size_t(entries * 4) + HistoryExtraBytes));
        historyLevel = level;
    }
    if (lazyTables && lazyLevel == level) {
        resetLazyLines(m.lazyCells, hashBytes);
        resetLazyLines(m.lazyMatch, matchTableBytes(level));
    } else if (lazyTables) {
        allocateLazyLines(m.lazyCells, level, hashBytes, LazyCellLinesPerByte);
        allocateLazyLines(m.lazyMatch, level, matchTableBytes(level), LazyMatchLinesPerByte);
        lazyLevel = level;
    } else {
        allocateDenseTables(m, level);
    }
    m.ringSize = uint32_t(entries * 4);
    m.ringMask = m.ringSize - 1;
    m.ring = m.historyBlock + FixedHistoryBytes;
    m.hashShift = 10 - level;
    m.matchShift = 32 - matchTableBits(level);
    reportMemory(reportedMemoryMiB(level));
}

int textClass(int byte) {
    if (byte == ' ') return 1;
    if (byte >= 'a' && byte <= 'z') return 2;
    if (byte >= 'A' && byte <= 'Z') return 3;
    if (byte >= '0' && byte <= '9') return 4;
    return 0;
}

void fillCounters(BitCounter* table, int count, int (*initialSum)(int)) {
    for (int i = 0; i < count; ++i) table[i] = BitCounter{uint16_t(initialSum(i)), 9};
}

}  // namespace

void moveToDenseTables(int level) {
    ContextModel& m = model;
    releaseDenseTables(m);
    // The smaller table first, so that at most the larger one's lazy lines
    // are held beside the other's dense table.
    m.matchTable = reinterpret_cast<uint32_t*>(lazyToDense(
        m.lazyMatch, matchTableBytes(level), lazyPoolBytes(level, matchTableBytes(level), LazyMatchLinesPerByte)));
    m.hashTable = lazyToDense(m.lazyCells, cellTableBytes(level),
                              lazyPoolBytes(level, cellTableBytes(level), LazyCellLinesPerByte));
    denseLevel = level;
    lazyLevel = -1;
}

void initModel(int level, bool lazyTables) {
    ContextModel& m = model;
    const bool repeatRun = historyLevel >= 0;
    // Before anything of it is touched: a long stream reaches most rows of
    // the 16 MB order-2 table, each 2 MiB page of it one fault instead of
    // 512.
    if (!repeatRun) preferHugePages(&m, sizeof m);
    allocateLevelMemory(m, level, lazyTables);
    for (int x = 0; x < 256; ++x) {
        m.ClassTable[x] = uint16_t(textClass(x) * 9216);
        m.ControlTable[x] = (x < 32 && x != 9 && x != 10 && x != 13) ? 1 : 0;
    }
    m.textScore = 0;
    m.classOffset = 0;

    // The state builder's scratch map is the start of the history block; it
    // leaves 0, 1, 2, 3 in the four fixed bytes before the ring, which the
    // match model reads for the first positions.
    memset(m.historyBlock, 255, 4096);
    buildStateTable(m.historyBlock);

    for (uint32_t j = 0; j < CountTotalLimit; ++j) m.CountRatioReciprocal[j] = countRatioReciprocal(j);
    fillCounters(m.Stage1Table, Stage1Part2,
                 [](int i) { return (3 * (i >> 10) + 2 * ((i >> 5) & 31) + (i & 31)) / 24 + 1; });
    fillCounters(m.Stage1Table + Stage1Part2, Stage1Part1 - Stage1Part2,
                 [](int i) { return (2 * (i >> 6) + (i & 63)) / 24 + 1; });
    fillCounters(m.Stage1Table + Stage1Part1, Stage1Size - Stage1Part1, [](int i) { return (i >> 3) + 1; });
    fillCounters(m.Stage2Table, Stage2Size, [](int i) { return ((i & 31) >> 2) + 1; });
    for (uint32_t total = 1; total <= CounterLimit; total += 4)
        m.ReciprocalTable[reciprocalIndex(total)] = totalReciprocal(total);
    for (int i = 0; i < Stage1Size; ++i) m.Stage1Prob5[i] = uint8_t(counterProb5(m.Stage1Table[i]));
    for (int i = 0; i < Stage2Size; ++i) m.Stage2Prob12[i] = uint16_t(counterProb12(m.Stage2Table[i]));

    // The direct tables are program-wide and start zeroed; clearing them
    // again would touch 17 MB at every start. Only a second run in the same
    // process (tests) needs it.
    if (repeatRun) {
        zeroByReleasing(m.Order1Table, sizeof m.Order1Table);
        zeroByReleasing(m.Order2Table, sizeof m.Order2Table);
        zeroByReleasing(m.Sparse2Table, sizeof m.Sparse2Table);
        zeroByReleasing(m.Sparse3Table, sizeof m.Sparse3Table);
        zeroByReleasing(m.Sparse4Table, sizeof m.Sparse4Table);
    }

    m.position = 0;
    m.matchPtr = -1;
    m.matchLen = 0;
    m.matchFar = 0;
    m.matchByte = 0;
    m.hash6 = 0;
    m.hash4 = 0;
    m.matchHash = 0;
    m.last4 = 0;
}

}  // namespace vrk
