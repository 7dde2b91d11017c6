// Reversible byte transforms from which the stride, sample and pixel
// filters are composed. All byte arithmetic wraps modulo 256, word
// arithmetic modulo 65536. None allocates; any length is allowed.
#pragma once
#include <cstdint>

namespace vrk {

// Transposition order for stride s: offsets 0, s, 2s, ..., then 1, s+1, ...,
// up to s-1, 2s-1, ... (each "column" in turn). A stride of 0 moves nothing.
// dst and src are distinct.
void transposeForward(uint8_t* dst, const uint8_t* src, int length, int stride);
void transposeInverse(uint8_t* dst, const uint8_t* src, int length, int stride);

// As above, each byte written as its difference from the byte taken before
// it; the difference runs on across columns.
void transposeDeltaForward(uint8_t* dst, const uint8_t* src, int length, int stride);
void transposeDeltaInverse(uint8_t* dst, const uint8_t* src, int length, int stride);

// n little-endian 16-bit words at `words`, each minus the word `lag` words
// later (the last `lag` words stay). In place.
void delta16Forward(uint8_t* words, int n, int lag);
void delta16Inverse(uint8_t* words, int n, int lag);

// Triplets (x0, x1, x2) at offsets 0, 3, 6, ... wholly inside n bytes:
// x0 -= (x1 + x2 + 1) >> 1, x2 -= x1; x1 is the reference. In place.
void pixelDecorrelate(uint8_t* bytes, int n);
void pixelRecorrelate(uint8_t* bytes, int n);

// Byte length of an image row of w three-byte pixels, padded to 4.
int rowStride(int w);

// Paeth choice among left a, above b and upper-left c.
uint8_t paethPrediction(uint8_t a, uint8_t b, uint8_t c);

// Row predictor for rows of w pixels, in place on `length` bytes of work.
// Reads up to rowStride(w) + 3 bytes before work, so w must be small
// enough for the area in front of it.
void paethForward(uint8_t* work, int length, int w);
void paethInverse(uint8_t* work, int length, int w);

}  // namespace vrk
