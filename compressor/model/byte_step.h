// One byte through the model. Compression and decompression share this
// routine; BitCoder::codeBit(bit, p) either codes the given bit and returns
// it, or ignores it and returns the decoded one, so the two directions cannot
// drift apart.
#pragma once
#include <cstdint>

#include "compressor/base/check.h"
#include "compressor/model/bit_counter.h"
#include "compressor/model/context_addressing.h"
#include "compressor/model/context_model.h"
#include "compressor/model/count_estimate.h"
#include "compressor/model/match_model.h"
#include "compressor/model/state_table.h"
#include "compressor/model/table_layout.h"
#include "compressor/model/text_detector.h"

// The bit loop's helpers must melt into it: called, they would pass the
// byte's rows through memory.
#if defined(__GNUC__)
#define VRK_HOT_INLINE inline __attribute__((always_inline))
#else
#define VRK_HOT_INLINE inline
#endif

namespace vrk {

// The rolling hashes once a byte has been added.
struct ByteHashes {
    uint32_t hash4;
    uint32_t hash6;
    uint32_t matchHash;
};

inline ByteHashes hashesAfter(const ByteHashes& h, uint32_t byte) {
    return ByteHashes{nextHash4(h.hash4, byte), nextHash6(h.hash6, byte), nextMatchHash(h.matchHash, byte)};
}

inline ByteHashes hashesAfter(const ContextModel& m, uint32_t byte) {
    return hashesAfter(ByteHashes{m.hash4, m.hash6, m.matchHash}, byte);
}

// Decompressing, at a byte's last bit its two possible values are known:
// fetch the first line (node 0) of each one's contexts and its match entry,
// so the next byte can start while the rest of its lines arrive. (Four
// values two bits early measured slower.)
template <class Tables>
inline void prefetchCandidateStarts(const ContextModel& m, uint32_t last4, uint32_t highBits) {
#pragma GCC unroll 2
    for (uint32_t low = 0; low < 2; ++low) {
        const uint32_t byte = highBits * 2 + low;
        const ByteHashes h = hashesAfter(m, byte);
        Tables::fetchCells(m, Tables::cellRun(m, hashBase4(h.hash4, m.hashShift)), 0);
        Tables::fetchCells(m, Tables::cellRun(m, hashBase6(h.hash6, m.hashShift)), 0);
        prefetchSlot(m.Order2Table + (((last4 & 0xFF) << 8) | byte) * NodeCount);
        Tables::fetchMatchEntry(m, h.matchHash);
    }
}

// Both ends of a span shorter than a line: one or two lines.
inline void prefetchSpan(const uint8_t* start, int length) {
    prefetchSlot(start);
    prefetchSlot(start + length - 1);
}

template <class Tables>
inline void prefetchCellSpan(const ContextModel& m, typename Tables::CellRun run, uint32_t offset, int length) {
    Tables::fetchCells(m, run, offset);
    Tables::fetchCells(m, run + offset, length - 1);
}

// Decompressing, the slots of a byte are known as soon as the byte before it
// is: fetch those of its high nibble while the coder is still busy (15 nodes:
// the first 30 bytes of each cell run, 15 of the order-2 row), the rest two
// bits in (prefetchFourSubtrees).
template <class Tables>
inline void prefetchByteContexts(const ContextModel& m, const ByteHashes& hashes, uint32_t last4) {
    Tables::fetchMatchEntry(m, hashes.matchHash);
    Tables::fetchHighNodes(m, Tables::cellRun(m, hashBase4(hashes.hash4, m.hashShift)));
    Tables::fetchHighNodes(m, Tables::cellRun(m, hashBase6(hashes.hash6, m.hashShift)));
    prefetchSpan(m.Order2Table + (last4 & 0xFFFF) * NodeCount, 15);
}

// Compressing, the byte itself is known too, so only the slots it will use
// are fetched: its high nibble's 15 nodes and the 15 of its low nibble's
// subtree (see node_tree.h).
template <class Tables>
inline void prefetchUsedSlots(const ContextModel& m, const ByteHashes& hashes, uint32_t last4, uint32_t byte) {
    const uint32_t lowNodes = 15 * ((byte >> 4) + 1);
    const auto cells4 = Tables::cellRun(m, hashBase4(hashes.hash4, m.hashShift));
    const auto cells6 = Tables::cellRun(m, hashBase6(hashes.hash6, m.hashShift));
    const uint8_t* order2 = m.Order2Table + (last4 & 0xFFFF) * NodeCount;
    Tables::fetchMatchEntry(m, hashes.matchHash);
    prefetchCellSpan<Tables>(m, cells4, 0, 30);
    prefetchCellSpan<Tables>(m, cells4, 2 * lowNodes, 30);
    prefetchCellSpan<Tables>(m, cells6, 0, 30);
    prefetchCellSpan<Tables>(m, cells6, 2 * lowNodes, 30);
    prefetchSpan(order2, 15);
    prefetchSpan(order2 + lowNodes, 15);
}

// Compressing side only: a whole block is at hand before its first byte is
// coded, so each byte's slots are fetched LookAheadBytes bytes early, long
// enough for the lines to arrive. The look-ahead rolls the hashes over the
// block's bytes itself; at a block's start it begins from the model's.
constexpr int LookAheadBytes = 6;

// The match search at a byte's start compares the four bytes before the
// place its table entry names: halfway through the look-ahead the entry has
// arrived, so the history line it names is fetched too. (A later byte with
// the same hash may still replace the entry; the fetch is then wasted.)
constexpr int HistoryAheadBytes = 3;

struct LookAhead {
    ByteHashes hashes;  // context of the byte `next`
    uint32_t last4;
    int next;
    const uint32_t* entries[8];  // match entries of the bytes next - 8 .. next - 1 (dense tables)
};

// On lazy tables an entry is read only through its line: no history fetch.
template <class Tables>
inline void lookAheadStep(LookAhead& ahead, const uint8_t* block) {
    const ContextModel& m = model;
    const uint32_t byte = block[ahead.next];
    prefetchUsedSlots<Tables>(m, ahead.hashes, ahead.last4, byte);
    if constexpr (Tables::dense) {
        ahead.entries[ahead.next & 7] = DenseTables::matchEntry(m, ahead.hashes.matchHash);
        const uint32_t* entry = ahead.entries[(ahead.next - (LookAheadBytes - HistoryAheadBytes)) & 7];
        prefetchSlot(m.historyBlock + ((*entry ^ MatchEntryStart) & m.ringMask));
    }
    ahead.hashes = hashesAfter(ahead.hashes, byte);
    ahead.last4 = (ahead.last4 << 8) | byte;
    ++ahead.next;
}

template <class Tables>
inline LookAhead startLookAhead(const uint8_t* block, int n) {
    const ContextModel& m = model;
    LookAhead ahead{ByteHashes{m.hash4, m.hash6, m.matchHash}, m.last4, 0, {}};
    if constexpr (Tables::dense) {
        for (const uint32_t*& entry : ahead.entries) entry = m.matchTable;
    }
    while (ahead.next < n && ahead.next < LookAheadBytes) lookAheadStep<Tables>(ahead, block);
    return ahead;
}

// Before byte i of the block is coded: fetch for byte i + LookAheadBytes.
template <class Tables>
inline void lookAheadBefore(LookAhead& ahead, const uint8_t* block, int n) {
    if (ahead.next < n) lookAheadStep<Tables>(ahead, block);
}

// The node of the bit tree (node_tree.h) once `known` bits of the byte,
// `prefix`, are known. With the bit loop unrolled `known` is a constant, so
// this is arithmetic on the bits instead of a table load on the decoder's
// serial path; the compressing side takes the prefix from the byte itself.
inline uint32_t nodeOf(uint32_t prefix, int known) {
    if (known < 4) return (1u << known) - 1 + prefix;
    const int low = known - 4;
    return 15 * ((prefix >> low) + 1) + (1u << low) - 1 + (prefix & ((1u << low) - 1));
}

// The rows and cells the nodes of one byte use.
template <class Tables>
struct ByteSlots {
    typename Tables::CellRun cells4;
    typename Tables::CellRun cells6;
    uint8_t* order2;
    uint8_t* order1;
    uint8_t* sparse2;
    uint8_t* sparse3;
    uint8_t* sparse4;
    uint8_t checkByte;
    int32_t classOffset;
};

// Decompressing, two bits into a byte its high nibble is one of four: fetch
// the low-nibble subtrees of those four, 60 adjacent nodes (node_tree.h).
// Four bits in, once the nibble is known, is too late for the lines to
// arrive.
template <class Tables>
inline void prefetchFourSubtrees(const ContextModel& m, const ByteSlots<Tables>& b, uint32_t twoBits) {
    const uint32_t firstNode = 15 * (4 * twoBits + 1);
    Tables::fetchFourSubtrees(m, b.cells4, firstNode);
    Tables::fetchFourSubtrees(m, b.cells6, firstNode);
    prefetchSpan(b.order2 + firstNode, 60);
}

// Check step: a hashed cell whose check byte is not the last byte belongs to
// another context and starts afresh. Returns the stage-1 counter the
// confirmed contexts pick; learn6 is left on the order-6 state that learns
// the bit, or on `spare` when order 4 was not confirmed (nothing of order 6
// was used then).
VRK_HOT_INLINE uint32_t checkAndChooseStage1(uint8_t* cell4, uint8_t* cell6, uint8_t s2, uint8_t checkByte,
                                             uint8_t*& learn6, uint8_t* spare) {
    if (cell4[1] != checkByte) {
        cell4[0] = 0;
        cell4[1] = checkByte;
        learn6 = spare;
        return Stage1Part1 + StateTable[s2].prob6;
    }
    if (cell6[1] != checkByte) {
        cell6[0] = 0;
        cell6[1] = checkByte;
        return Stage1Part2 + StateTable[cell4[0]].prob6 * 64 + StateTable[s2].prob6;
    }
    // Order 2's part is prob6 / 2, which is its prob5 (both round down).
    return (StateTable[cell6[0]].prob5 * 32 + StateTable[cell4[0]].prob5) * 32 + StateTable[s2].prob5;
}

// The stage-2 context from the pooled counts of order 1 and the sparse
// contexts, used while no match holds.
template <class Slots>
VRK_HOT_INLINE uint32_t countContext(const ContextModel& m, const Slots& b, uint32_t node) {
    const int32_t pooled = 2 * StateTable[b.order1[node]].counts + StateTable[b.sparse2[node]].counts +
                           StateTable[b.sparse3[node]].counts + StateTable[b.sparse4[node]].counts;
    return countRatio(m, uint32_t(pooled));
}

template <class Slots>
VRK_HOT_INLINE void learnCountStates(const Slots& b, uint32_t node, const uint8_t* advance) {
    b.order1[node] = advance[b.order1[node]];
    b.sparse2[node] = advance[b.sparse2[node]];
    b.sparse3[node] = advance[b.sparse3[node]];
    b.sparse4[node] = advance[b.sparse4[node]];
}

// The slots of the byte about to be coded.
template <class Tables>
inline ByteSlots<Tables> slotsOf(ContextModel& m) {
    const uint32_t last4 = m.last4;
    return ByteSlots<Tables>{Tables::cellRun(m, hashBase4(m.hash4, m.hashShift)),
                             Tables::cellRun(m, hashBase6(m.hash6, m.hashShift)),
                             directRow(m.Order2Table, last4 & 0xFFFF),
                             directRow(m.Order1Table, last4 & 0xFF),
                             directRow(m.Sparse2Table, (last4 >> 8) & 0xFF),
                             directRow(m.Sparse3Table, (last4 >> 16) & 0xFF),
                             directRow(m.Sparse4Table, last4 >> 24),
                             uint8_t(last4),
                             m.classOffset};
}

// After the bits: the byte joins the history, the match state is kept for
// the next byte and the text detector sees the byte.
inline void finishByte(ContextModel& m, MatchState& match, uint32_t byte) {
    m.ring[m.position & m.ringMask] = uint8_t(byte);
    ++m.position;
    if (match.len == MatchLenCap) match.len = MatchLenContinue;
    m.matchPtr = match.ptr;
    m.matchLen = match.len;
    m.matchFar = match.far;
    m.matchByte = match.expected;
    updateTextDetector(m.textScore, m.classOffset, byte);
}

// The eight bits of a byte. MatchAtStart: whether a match holds as the byte
// begins; without one none can start before the next byte, so that version
// carries no match state and no test on it at each bit.
template <bool MatchAtStart, class Tables, class BitCoder>
VRK_HOT_INLINE uint32_t codeBits(BitCoder& coder, uint32_t byte, const ByteSlots<Tables>& b, MatchState& match,
                                 uint32_t last4) {
    ContextModel& m = model;
    uint32_t decoded = 0;
    // Unrolled: each bit's shift, its first node and the decoder's last-bit
    // fetch become constants.
#pragma GCC unroll 8
    for (int i = 7; i >= 0; --i) {
        if constexpr (!BitCoder::knowsByte) {
            if (i == 5) prefetchFourSubtrees<Tables>(m, b, decoded);
            if (i == 0) prefetchCandidateStarts<Tables>(m, last4, decoded);
        }
        const uint32_t node = BitCoder::knowsByte ? nodeOf(byte >> (i + 1), 7 - i) : nodeOf(decoded, 7 - i);
        VRK_CHECK(node < NodeCount);
        uint8_t* const cell4 = Tables::cell(b.cells4, node);
        uint8_t* const cell6 = Tables::cell(b.cells6, node);
        const uint8_t s2 = b.order2[node];
        uint8_t* learn6 = cell6;
        const uint32_t stage1 = checkAndChooseStage1(cell4, cell6, s2, b.checkByte, learn6, &m.spareState);

        const bool matchActive = MatchAtStart && match.ptr >= 0;
        const uint32_t context = matchActive ? matchContext(match) : countContext(m, b, node);
        // The second-stage row is known before stage 1's answer picks the
        // counter in it: fetch it meanwhile.
        const uint32_t stage2Row = context * 32 + uint32_t(b.classOffset);
        prefetchSlot(&m.Stage2Prob12[stage2Row]);
        const uint32_t stage2 = stage2Row + m.Stage1Prob5[stage1];
        const uint32_t p = m.Stage2Prob12[stage2];

        const int bit = coder.codeBit(int((byte >> i) & 1), p);

        const uint8_t* const advance = NextStateTable[bit];
        if (matchActive) {
            matchBitUpdate(match, bit);
        } else {
            learnCountStates(b, node, advance);
        }
        b.order2[node] = advance[s2];
        cell4[0] = advance[cell4[0]];
        // When both contexts share a cell it is advanced twice.
        *learn6 = advance[*learn6];
        learnStage1(m, stage1, bit);
        learnStage2(m, stage2, bit);
        if constexpr (!BitCoder::knowsByte) decoded = decoded * 2 + uint32_t(bit);
    }
    return BitCoder::knowsByte ? byte : decoded;
}

// BitCoder::knowsByte: the byte is known before its bits are coded (the
// compressing side), and the caller fetches its slots ahead (LookAhead);
// otherwise the next byte's slots are fetched as soon as this one is decoded.
// Tables: where the hashed cells and match entries live (table_layout.h).
template <class Tables = DenseTables, class BitCoder>
inline uint32_t codeByte(BitCoder& coder, uint32_t byte) {
    ContextModel& m = model;
    const uint32_t last4 = m.last4;
    ByteHashes after{};
    if constexpr (BitCoder::knowsByte) {
        after = hashesAfter(m, byte);
    }
    const ByteSlots<Tables> slots = slotsOf<Tables>(m);

    MatchState match{m.matchPtr, m.matchLen, m.matchFar, m.matchByte};
    matchByteStart(m, match, Tables::matchEntry(m, m.matchHash));
    uint32_t decoded;
    if (match.ptr >= 0) {
        if constexpr (!BitCoder::knowsByte) {
            // A match predicts this byte and the one after it: fetch what
            // that one will use a whole byte early.
            const uint32_t predicted = match.expected;
            prefetchUsedSlots<Tables>(m, hashesAfter(m, predicted), (last4 << 8) | predicted,
                                      m.ring[uint32_t(match.ptr) & m.ringMask]);
        }
        decoded = codeBits<true, Tables>(coder, byte, slots, match, last4);
    } else {
        decoded = codeBits<false, Tables>(coder, byte, slots, match, last4);
    }

    finishByte(m, match, decoded);
    if constexpr (!BitCoder::knowsByte) after = hashesAfter(m, decoded);
    m.hash4 = after.hash4;
    m.hash6 = after.hash6;
    m.matchHash = after.matchHash;
    m.last4 = (last4 << 8) | decoded;
    // While a match holds, the next byte's lines were fetched for the byte it
    // predicts a byte ago.
    if constexpr (!BitCoder::knowsByte) {
        if (match.ptr < 0) prefetchByteContexts<Tables>(m, after, m.last4);
    }
    return decoded;
}

}  // namespace vrk
