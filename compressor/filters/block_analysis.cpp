#include "compressor/filters/block_analysis.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "compressor/filters/block_filters.h"
#include "compressor/filters/estimator.h"
#include "compressor/filters/filter_state.h"
#include "compressor/filters/stride_transforms.h"
#include "compressor/filters/x86_transform.h"

namespace vrk {

namespace {

constexpr int MaxStride = 24;
// Distance sums skip the first bytes, which may belong to a file header.
constexpr int StrideSkip = 24;
constexpr int PixelPhaseSkip = 54;
constexpr int RowSampleStep = 25;
constexpr int RowSampleLast = 44450;

// Minimum estimated saving, in percent of the block length, that a trial
// must exceed.
constexpr int32_t Words16MinSaving = 2;
constexpr int32_t ByteStrideMinSaving = 10;
// Pixel filters must bring the estimate below 100/130 of the raw one
// (100/120 with the row predictor).
constexpr int32_t PixelFactor = 130;
constexpr int32_t RowPixelFactor = 120;

// Measurement hook: compare compressed sizes with and without filtering.
#ifdef VRK_FILTERS_OFF
constexpr bool FiltersOff = true;
#else
constexpr bool FiltersOff = false;
#endif

bool rowWidthHolds(const uint8_t* data, int w) { return rowCost(data, w / 3) / 110 >= rowCost(data, w) / 100; }

// Percent of the block length saved by the candidate.
int32_t savingPercent(int32_t raw, int32_t filtered, int length) { return (raw - filtered) * 100 / length; }

bool tryWords16(uint8_t* buffer, int length, int32_t raw, int s, int phase) {
    uint8_t* scratch = filterState.scratch;
    std::memcpy(scratch, buffer, length);
    delta16Forward(scratch + phase, (length - phase) / 2, s / 2);
    if (savingPercent(raw, estimateCompressedSize(scratch, length), length) <= Words16MinSaving) return false;
    transposeForward(buffer, scratch, length, s);
    return true;
}

bool tryByteStride(uint8_t* buffer, int length, int32_t raw, int s) {
    uint8_t* scratch = filterState.scratch;
    transposeDeltaForward(scratch, buffer, length, s);
    if (savingPercent(raw, estimateCompressedSize(scratch, length), length) <= ByteStrideMinSaving) return false;
    std::memcpy(buffer, scratch, length);
    return true;
}

// Returns the row width used (0 for none), or -1 when the block is better
// left as read.
int tryPixels24(uint8_t* buffer, int length, int32_t raw, int phase) {
    FilterState& st = filterState;
    // Only full blocks are images wide enough for the row search's samples.
    int w = length == BlockSize ? findRowWidth(buffer + phase) : 0;

    std::memcpy(st.pixelWork, buffer, length);
    pixelDecorrelate(st.pixelWork + phase, length - phase);
    transposeDeltaForward(st.scratch, st.pixelWork, length, 3);
    int32_t best = estimateCompressedSize(st.scratch, length);

    if (w != 0) {
        // The first rows are predicted from the previous block's tail, seen
        // with the current block's pixel alignment.
        pixelDecorrelate(st.history + phase, TailBytes - phase);
        paethForward(st.pixelWork, length, w);
        transposeForward(st.scratch2, st.pixelWork, length, 3);
        const int32_t withRows = estimateCompressedSize(st.scratch2, length);
        if (best < withRows) {
            w = 0;
        } else {
            best = withRows;
        }
    }

    const int32_t factor = w > 0 ? RowPixelFactor : PixelFactor;
    if (best * factor / 100 >= raw) return -1;
    std::memcpy(buffer, w > 0 ? st.scratch2 : st.scratch, length);
    return w;
}

}  // namespace

// Without a population-count instruction in the base x86-64 set, the
// compiler would call a library routine for it.
inline int bitCount16(uint32_t v) {
    v = v - ((v >> 1) & 0x5555);
    v = (v & 0x3333) + ((v >> 2) & 0x3333);
    v = (v + (v >> 4)) & 0x0F0F;
    return int((v + (v >> 8)) & 0x1F);
}

bool looksLikeX86(const uint8_t* x, int length) {
    int calls = 0;
    int i = 0;
#ifdef __SSE2__
    // Sixteen places at a time; a header's first two bytes send the scan to
    // the full check of each such place, in order.
    for (; i + 16 <= length - 64; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 1));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 4));
        int headers = _mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(0x4D)), _mm_cmpeq_epi8(b, _mm_set1_epi8(0x5A))));
        for (; headers != 0; headers &= headers - 1)
            if (x86HeaderQualifies(x + i + __builtin_ctz(uint32_t(headers)))) return true;
        const __m128i opcode =
            _mm_or_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(0xE8))), _mm_cmpeq_epi8(a, _mm_set1_epi8(char(0xE9))));
        const __m128i high =
            _mm_or_si128(_mm_cmpeq_epi8(e, _mm_setzero_si128()), _mm_cmpeq_epi8(e, _mm_set1_epi8(char(0xFF))));
        calls += bitCount16(uint32_t(_mm_movemask_epi8(_mm_and_si128(opcode, high))));
    }
#endif
    for (; i <= length - 65; ++i) {
        if (x[i] == 0x4D && x[i + 1] == 0x5A && x86HeaderQualifies(x + i)) return true;
        if ((x[i] == 0xE8 || x[i] == 0xE9) && (x[i + 4] == 0x00 || x[i + 4] == 0xFF)) ++calls;
    }
    return calls >= length / 150;
}

int32_t strideDistance(const uint8_t* x, int n, int k) {
    int32_t sum = 0;
    int j = StrideSkip;
#ifdef __SSE2__
    // Sixteen absolute byte differences summed per instruction; the sum is
    // the same, only reached faster.
    __m128i sums = _mm_setzero_si128();
    for (; j + 16 <= n; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j - k));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(a, b));
    }
    sum = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
#endif
    for (; j < n; ++j) sum += std::abs(x[j] - x[j - k]);
    return sum;
}

int findStride(const uint8_t* block, int n) {
    // A later stride must be about 5 % better to replace an earlier one.
    int32_t best = 1 << 30;
    int s = 0;
    for (int k = 2; k <= MaxStride; ++k) {
        const int32_t d = strideDistance(block, n, k);
        if (d / 95 < best / 100) {
            best = d;
            s = k;
        }
    }
    if (strideDistance(block, n, 1) / 100 < best / 80) s = 1;
    return s;
}

int pickWordPhase(const uint8_t* x, int half, int s) {
    int32_t even = 1;
    int32_t odd = 1;
    for (int j = s; j < half - 1; j += 2) {
        even += std::abs(x[j] - x[j - s]);
        odd += std::abs(x[j + 1] - x[j + 1 - s]);
    }
    if (even / odd + odd / even < 2) return 2;  // differ, but less than twofold
    return even < odd ? 1 : 0;
}

bool lowNibbleNoise(const uint8_t* x, int half, int s, int phase) {
    int32_t noise = s;
    for (int j = s; j < half; j += 2) noise += std::abs((x[phase + j] & 15) - (x[phase + j - s] & 15));
    return noise / 240 > half / 100;
}

int findPixelPhase(const uint8_t* x, int n) {
    int32_t sums[3] = {0, 0, 0};
    int j = PixelPhaseSkip;
#ifdef __SSE2__
    // 48 places a round, a whole number of pixels: each of the 48 lanes
    // keeps its own sum, added to its phase's at the end.
    static_assert(PixelPhaseSkip % 3 == 0, "lane q has phase q % 3");
    __m128i lanes[12];
    for (__m128i& lane : lanes) lane = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    auto absDiff = [](__m128i u, __m128i v) { return _mm_or_si128(_mm_subs_epu8(u, v), _mm_subs_epu8(v, u)); };
    for (; j + 50 <= n; j += 48) {
        for (int v = 0; v < 3; ++v) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j + 16 * v));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j + 16 * v + 1));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + j + 16 * v + 2));
            const __m128i ab = absDiff(a, b);
            const __m128i ac = absDiff(a, c);
            const __m128i bc = absDiff(b, c);
            const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(ab, zero), _mm_unpacklo_epi8(ac, zero)),
                                              _mm_unpacklo_epi8(bc, zero));
            const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(ab, zero), _mm_unpackhi_epi8(ac, zero)),
                                               _mm_unpackhi_epi8(bc, zero));
            __m128i* lane = lanes + 4 * v;
            lane[0] = _mm_add_epi32(lane[0], _mm_unpacklo_epi16(low, zero));
            lane[1] = _mm_add_epi32(lane[1], _mm_unpackhi_epi16(low, zero));
            lane[2] = _mm_add_epi32(lane[2], _mm_unpacklo_epi16(high, zero));
            lane[3] = _mm_add_epi32(lane[3], _mm_unpackhi_epi16(high, zero));
        }
    }
    int32_t laneSums[48];
    std::memcpy(laneSums, lanes, sizeof laneSums);
    for (int q = 0; q < 48; ++q) sums[q % 3] += laneSums[q];
#endif
    for (; j <= n - 3; ++j) {
        sums[j % 3] += std::abs(x[j] - x[j + 1]) + std::abs(x[j] - x[j + 2]) + std::abs(x[j + 1] - x[j + 2]);
    }
    int phase = 0;
    for (int k = 1; k < 3; ++k)
        if (sums[k] < sums[phase]) phase = k;
    return phase;
}

bool pixelsLookSmooth(const uint8_t* block, int n, int phase) {
    uint8_t* scratch = filterState.scratch;
    std::memcpy(scratch, block + phase, n);
    pixelDecorrelate(scratch, n);
    // The same sum as a stride distance: from byte 24 on, each byte against
    // the one three before it.
    static_assert(StrideSkip == 24, "the change sum starts at byte 24");
    const int32_t change = strideDistance(scratch, n, 3);
    return change / n < 25;
}

int32_t rowCost(const uint8_t* d, int w) {
    const int r = rowStride(w);
    int32_t cost = 0;
    for (int i = 0; i <= RowSampleLast; i += RowSampleStep) cost += std::abs(d[i] - d[i + 3] - d[i + r] + d[i + r + 3]);
    return cost;
}

namespace {

constexpr int RowSamples = RowSampleLast / RowSampleStep + 1;
constexpr int MaxRowStride = ((3 * MaxRowWidth + 3) / 4) * 4;
constexpr int PhaseRunLength = (RowSampleLast + MaxRowStride) / RowSampleStep + 1;

// The row search compares d[i] - d[i + 3] at the samples i = 25n with the
// same difference one row stride r further on. Split by j mod 25, the
// differences d[j] - d[j + 3] a stride compares lie in one contiguous run
// (the samples themselves are the start of phase 0), so each of the 6801
// widths costs one pass of vector arithmetic instead of 1779 scattered
// reads; the sums are the same integers.
struct RowSearchWork {
    alignas(16) int16_t byPhase[RowSampleStep][PhaseRunLength + 8];
};

RowSearchWork rowSearchWork;

void prepareRowSearch(RowSearchWork& work, const uint8_t* d) {
    for (int k = 0; k < RowSampleStep; ++k) {
        const int runLength = (RowSampleLast + MaxRowStride - k) / RowSampleStep + 1;
        for (int m = 0; m < runLength; ++m) {
            const int j = k + RowSampleStep * m;
            work.byPhase[k][m] = int16_t(d[j] - d[j + 3]);
        }
    }
}

int32_t preparedRowCost(const RowSearchWork& work, int r) {
    const int16_t* a = work.byPhase[0];
    const int16_t* b = work.byPhase[r % RowSampleStep] + r / RowSampleStep;
    int32_t cost = 0;
    int n = 0;
#ifdef __SSE2__
    // Differences stay within +-510, so 16-bit lanes hold them; pairs of
    // lanes are summed into 32 bits before they can overflow.
    __m128i sums = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    for (; n + 8 <= RowSamples; n += 8) {
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a + n));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
        const __m128i diff = _mm_sub_epi16(x, y);
        const __m128i magnitude = _mm_max_epi16(diff, _mm_sub_epi16(_mm_setzero_si128(), diff));
        sums = _mm_add_epi32(sums, _mm_madd_epi16(magnitude, ones));
    }
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    cost = _mm_cvtsi128_si32(sums);
#endif
    for (; n < RowSamples; ++n) cost += std::abs(a[n] - b[n]);
    return cost;
}

}  // namespace

int scanRowWidths(const uint8_t* data) {
    RowSearchWork& work = rowSearchWork;
    prepareRowSearch(work, data);
    int bestWidth = 0;
    int32_t bestCost = INT32_MAX;
    int lastStride = -1;
    int32_t cost = 0;
    for (int w = MinRowWidth; w <= MaxRowWidth; ++w) {
        // Neighbouring widths often share a stride, and so their cost.
        const int r = rowStride(w);
        if (r != lastStride) cost = preparedRowCost(work, r);
        lastStride = r;
        if (cost <= bestCost) {  // ties go to the wider row
            bestCost = cost;
            bestWidth = w;
        }
    }
    return bestWidth;
}

int findRowWidth(const uint8_t* data) {
    FilterState& st = filterState;
    if (st.lastRowWidth != 0 && rowWidthHolds(data, st.lastRowWidth)) return st.lastRowWidth;
    const int bestWidth = scanRowWidths(data);
    if (!rowWidthHolds(data, bestWidth)) return 0;
    st.lastRowWidth = bestWidth;
    return bestWidth;
}

void analyseAndFilterBlock(uint8_t* buffer, int length, FilterCode& code) {
    code = 0;
    // A block this short leaves the state alone too.
    if (FiltersOff || length < MinFilteredLength) return;

    FilterState& st = filterState;
    advanceX86Base(st);
    std::memcpy(st.history, st.savedTail, TailBytes);
    std::memcpy(st.savedTail, buffer + TailStart, TailBytes);

    // x86 is taken on statistics alone.
    if (looksLikeX86(buffer, length)) {
        code = makeFilterCode(FilterKind::X86Calls, 0, 0);
        x86Forward(buffer, length, st.x86Base);
        return;
    }

    const int quarter = length / 4;
    const int s = findStride(buffer, quarter);
    FilterKind kind = FilterKind::None;
    int phase = 0;
    if (s >= 2) {
        kind = FilterKind::ByteStride;
        if (s % 2 == 0) {
            const int half = length / 2;
            phase = pickWordPhase(buffer, half, s);
            if (phase != 2 && lowNibbleNoise(buffer, half, s, phase)) kind = FilterKind::Words16;
        }
    }
    if (s == 1 || s == 3) {
        phase = findPixelPhase(buffer, quarter);
        if (pixelsLookSmooth(buffer, quarter, phase)) kind = FilterKind::Pixels24;
    }
    if (kind == FilterKind::None) return;

    const int32_t raw = estimateCompressedSize(buffer, length);
    switch (kind) {
        case FilterKind::Words16:
            if (tryWords16(buffer, length, raw, s, phase)) code = makeFilterCode(kind, phase, s);
            break;
        case FilterKind::ByteStride:
            if (tryByteStride(buffer, length, raw, s)) code = makeFilterCode(kind, phase, s);
            break;
        case FilterKind::Pixels24: {
            const int w = tryPixels24(buffer, length, raw, phase);
            if (w >= 0) code = makeFilterCode(kind, phase, w);
            break;
        }
        default:
            break;
    }
}

}  // namespace vrk
