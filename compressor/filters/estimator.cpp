#include "compressor/filters/estimator.h"

#include <cmath>
#include <cstring>

#include "compressor/filters/block_filters.h"

namespace vrk {

int32_t recipTable[1024];
int16_t costTable[4096];

namespace {

constexpr int MaxMatch = 64;
constexpr int MaxCandidates = 8;
constexpr int LengthSymbols = 64;
constexpr int BucketSymbols = 15;
constexpr int LiteralSymbols = 256;
constexpr int32_t RescaleTotal = 1024;

struct FrequencyTable {
    int16_t counts[LiteralSymbols];
    int32_t total;
};

// Reused by every call. hashHead is never cleared: a stale entry either
// names a position not yet reached or fails the three-byte comparison.
struct EstimatorWork {
    uint16_t hashHead[8192];
    uint16_t hashChain[65536];
    FrequencyTable lengthFreq;
    FrequencyTable bucketFreq;
    FrequencyTable literalFreq;
};

EstimatorWork estimatorWork;

void resetCounts(FrequencyTable& table, int symbols) {
    for (int k = 0; k < symbols; ++k) table.counts[k] = 1;
    table.total = symbols;
}

// Words read whole give their bytes in order of address only here.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool LittleEndianHost = true;
#else
constexpr bool LittleEndianHost = false;
#endif

// The three bytes at p as p[0] | p[1] << 8 | p[2] << 16; reads a fourth.
inline uint32_t threeBytes(const uint8_t* p) {
    if constexpr (LittleEndianHost) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v & 0xFFFFFF;
    }
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

uint32_t hashOf3(uint32_t start) { return ((start * 0xCB79E46Du) >> 11) & 0x1FFF; }

// How far q and p agree from `from` on, up to MaxMatch; eight bytes at a
// time where the machine allows it.
inline int matchLength(const uint8_t* q, const uint8_t* p, int from) {
    int l = from;
    if constexpr (LittleEndianHost) {
        for (; l <= MaxMatch - 8; l += 8) {
            uint64_t a;
            uint64_t b;
            std::memcpy(&a, q + l, 8);
            std::memcpy(&b, p + l, 8);
            if (a != b) return l + __builtin_ctzll(a ^ b) / 8;
        }
    }
    while (l < MaxMatch && q[l] == p[l]) ++l;
    return l;
}

// Distance class: 1 for the nearest four, else floor(log2(dist)).
int distanceClass(int dist) {
    if (dist < 4) return 1;
    return 31 - __builtin_clz(uint32_t(dist));
}

// Rare: out of line, so the common path inlines into the estimator's loop.
// Each table's size reaches the loops as a constant, so they become vector
// code.
inline int32_t halveSome(int16_t* counts, int symbols) {
    for (int k = 0; k < symbols; ++k) counts[k] = static_cast<int16_t>(counts[k] - (counts[k] >> 1));
    int32_t sum = 0;
    for (int k = 0; k < symbols; ++k) sum += counts[k];
    return sum;
}

__attribute__((noinline)) int32_t halveCounts(int16_t* counts, int symbols) {
    switch (symbols) {
        case LengthSymbols:
            return halveSome(counts, LengthSymbols);
        case LiteralSymbols:
            return halveSome(counts, LiteralSymbols);
        default:
            return halveSome(counts, symbols);
    }
}

inline int32_t costAndCount(int16_t* counts, int32_t& total, int symbols, int s) {
    const int32_t cnt = counts[s];
    counts[s] = static_cast<int16_t>(cnt + 1);
    const uint32_t p = (static_cast<uint32_t>(cnt) * static_cast<uint32_t>(recipTable[total])) >> 8;
    const int32_t cost = costTable[p];
    if (++total == RescaleTotal) total = halveCounts(counts, symbols);
    return cost;
}

}  // namespace

void buildEstimatorTables() {
    for (int t = 1; t < 1024; ++t) recipTable[t] = ((1 << 30) / t + 512) >> 10;
    const double ln2 = std::log(2.0);
    for (int p = 1; p < 4096; ++p) {
        const double scaled = std::log(4096.0 / p) * 256.0;
        costTable[p] = static_cast<int16_t>(scaled / ln2);
    }
}

int32_t symbolCost(int16_t* counts, int32_t& total, int symbols, int s) {
    return costAndCount(counts, total, symbols, s);
}

int32_t estimateCompressedSize(const uint8_t* data, int length) {
    EstimatorWork& w = estimatorWork;
    resetCounts(w.lengthFreq, LengthSymbols);
    resetCounts(w.bucketFreq, BucketSymbols);
    resetCounts(w.literalFreq, LiteralSymbols);
    uint32_t acc = 0;  // in 1/256 bit
    int skip = 0;
    int dist = 0;

    for (int i = 0; i < length; ++i) {
        const uint8_t* p = data + i;
        const uint32_t start = threeBytes(p);
        const uint32_t h = hashOf3(start);
        const uint32_t prev = w.hashHead[h];
        w.hashHead[h] = static_cast<uint16_t>(i);
        const bool sameStart = prev < static_cast<uint32_t>(i) && threeBytes(data + prev) == start;
        w.hashChain[i] = sameStart ? static_cast<uint16_t>(prev) : 0;

        if (skip > 0) {
            --skip;
            continue;
        }

        // Greedy: the longest match among the nearest candidates; an equal
        // length never replaces a nearer one.
        int best = 1;
        uint32_t cand = w.hashChain[i];
        for (int tries = 0; tries < MaxCandidates && cand != 0; ++tries) {
            const uint8_t* q = data + cand;
            if (q[best] == p[best]) {
                const int l = matchLength(q, p, 3);  // the chain guarantees the first three
                if (l > best) {
                    best = l;
                    dist = i - static_cast<int>(cand) - 1;
                    if (best == MaxMatch) break;
                }
            }
            cand = w.hashChain[cand];
        }

        acc += costAndCount(w.lengthFreq.counts, w.lengthFreq.total, LengthSymbols, best - 1);
        if (best == 1) {
            acc += costAndCount(w.literalFreq.counts, w.literalFreq.total, LiteralSymbols, p[0]);
        } else {
            const int m = distanceClass(dist);
            acc += costAndCount(w.bucketFreq.counts, w.bucketFreq.total, BucketSymbols, m - 1) + 256 * m;
        }
        skip = best - 1;
    }
    return static_cast<int32_t>(acc >> 11);
}

}  // namespace vrk
