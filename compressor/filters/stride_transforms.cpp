/*
 * Implements the reversible byte transforms that the filters combine: transposition by columns of
 * a stride, with or without a running byte delta, a 16-bit word delta at a lag, a per-triplet
 * pixel decorrelation and a Paeth row predictor. Each forward routine walks in the order that lets
 * its inverse rebuild a byte from neighbours it has already restored. The Paeth pair reads bytes
 * before `work`, so callers place history there.
 */
#include "compressor/filters/stride_transforms.h"

#include <cstdlib>

namespace vrk {

namespace {

// Calls visit(offset, j) for the offsets below length in transposition
// order, j counting from 0. Columns past length are empty, so a stride
// beyond length costs nothing; offsets are 64-bit so no stride overflows.
template <typename Visit>
void walkTransposed(int length, int stride, Visit visit) {
    // A stride of 0 or below visits nothing, leaving dst unwritten.
    if (stride <= 0) return;
    // Columns beyond length would be empty: with stride 10 and length 4, only columns 0..3 run,
    // each holding one offset.
    const int columns = stride < length ? stride : length;
    int j = 0;
    for (int col = 0; col < columns; ++col) {
        // j rises once per visit, so for a positive stride every index 0..length-1 is written
        // exactly once.
        for (int64_t off = col; off < length; off += stride) visit(static_cast<int>(off), j++);
    }
}

uint16_t wordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void putWord(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void transposeForward(uint8_t* dst, const uint8_t* src, int length, int stride) {
    walkTransposed(length, stride, [&](int off, int j) { dst[j] = src[off]; });
}

void transposeInverse(uint8_t* dst, const uint8_t* src, int length, int stride) {
    walkTransposed(length, stride, [&](int off, int j) { dst[off] = src[j]; });
}

void transposeDeltaForward(uint8_t* dst, const uint8_t* src, int length, int stride) {
    uint8_t prev = 0;
    walkTransposed(length, stride, [&](int off, int j) {
        // prev is the source byte visited last, even across a column change: source bytes 5 then 7
        // give 5, 2.
        dst[j] = static_cast<uint8_t>(src[off] - prev);
        prev = src[off];
    });
}

void transposeDeltaInverse(uint8_t* dst, const uint8_t* src, int length, int stride) {
    uint8_t sum = 0;
    walkTransposed(length, stride, [&](int off, int j) {
        sum = static_cast<uint8_t>(sum + src[j]);
        dst[off] = sum;
    });
}

// Forward walks upwards so each word is predicted by one not yet changed.
void delta16Forward(uint8_t* words, int n, int lag) {
    if (lag < 0) return;
    // Only the first n-lag words change; the last lag words stay as the base that the inverse
    // starts from.
    for (int64_t j = 0; j < static_cast<int64_t>(n) - lag; ++j) {
        uint8_t* w = words + 2 * j;
        putWord(w, static_cast<uint32_t>(wordAt(w) - wordAt(w + 2 * static_cast<int64_t>(lag))));
    }
}

void delta16Inverse(uint8_t* words, int n, int lag) {
    if (lag < 0) return;
    // Descends so that word j+lag is already restored when word j is rebuilt.
    for (int64_t j = static_cast<int64_t>(n) - lag - 1; j >= 0; --j) {
        uint8_t* w = words + 2 * j;
        putWord(w, static_cast<uint32_t>(wordAt(w) + wordAt(w + 2 * static_cast<int64_t>(lag))));
    }
}

void pixelDecorrelate(uint8_t* bytes, int n) {
    for (int t = 0; t < n - 2; t += 3) {
        uint8_t* x = bytes + t;
        // The mean uses the original x2; recorrelate restores x2 first, so it gets the same mean:
        // x1=10, x2=13 gives (23+1)>>1 = 12.
        const int mean = (x[1] + x[2] + 1) >> 1;
        x[0] = static_cast<uint8_t>(x[0] - mean);
        x[2] = static_cast<uint8_t>(x[2] - x[1]);
    }
}

void pixelRecorrelate(uint8_t* bytes, int n) {
    for (int t = 0; t < n - 2; t += 3) {
        uint8_t* x = bytes + t;
        x[2] = static_cast<uint8_t>(x[2] + x[1]);
        const int mean = (x[1] + x[2] + 1) >> 1;
        x[0] = static_cast<uint8_t>(x[0] + mean);
    }
}

// w=201 needs 603 bytes, which pads to 604.
int rowStride(int w) { return ((3 * w + 3) / 4) * 4; }

uint8_t paethPrediction(uint8_t a, uint8_t b, uint8_t c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pc < pa && pc < pb) return c;
    // c wins only when strictly closest; a tie between a and b picks a.
    return pb >= pa ? a : b;
}

// Backwards, so every prediction reads bytes not yet changed.
void paethForward(uint8_t* work, int length, int w) {
    const int r = rowStride(w);
    for (int i = length - 1; i >= 0; --i) {
        // On the first row i-r-3 is negative, so the prediction reads the area before work.
        const uint8_t predicted = paethPrediction(work[i - 3], work[i - r], work[i - r - 3]);
        work[i] = static_cast<uint8_t>(work[i] - predicted);
    }
}

void paethInverse(uint8_t* work, int length, int w) {
    const int r = rowStride(w);
    // Ascends so the left, upper and upper-left bytes are already restored.
    for (int i = 0; i < length; ++i) {
        const uint8_t predicted = paethPrediction(work[i - 3], work[i - r], work[i - r - 3]);
        work[i] = static_cast<uint8_t>(work[i] + predicted);
    }
}

}  // namespace vrk
