// Shared helpers of the filter tests: stream-shaped buffers, running the
// analysis and its inverse over whole inputs block by block, and synthetic
// inputs of each kind the analysis looks for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "compressor/filters/block_filters.h"

namespace vrk::filtertest {

using Bytes = std::vector<uint8_t>;

constexpr int BlockSize = 65536;
constexpr int Spare = 64;

// A reading stream's buffer: the block, zeros up to 65536, 64 spare zeros.
Bytes streamBuffer(const uint8_t* data, int length);

struct FilteredBlock {
    Bytes bytes;  // the block as the analysis left it (length bytes)
    FilterCode code;
};

// Compressing side: reset, then analyse 64 KiB blocks in order (the last
// one shorter, none when the input ends on a block boundary).
std::vector<FilteredBlock> filterStream(const Bytes& input);

// Decompressing side: reset, then restore the blocks in order through one
// reused buffer whose bytes past the block are stale, as in a writing
// stream. Fails the calling test if any code is refused.
Bytes unfilterStream(const std::vector<FilteredBlock>& blocks);

// Kind field of every block's code, in order.
std::vector<int> kindsOf(const std::vector<FilteredBlock>& blocks);

Bytes randomBytes(size_t n, uint32_t seed);

// 24-bit pixels, rows of `width` pixels padded to 4 bytes, after a
// `header`-byte prefix; smooth along rows and columns with a little noise.
Bytes syntheticImage(int width, int rows, int header, uint32_t seed);
// Interleaved little-endian 16-bit samples after a `header`-byte prefix.
Bytes syntheticPcm(int frames, int channels, int header, uint32_t seed);
// Fixed-length records with slowly changing fields.
Bytes syntheticRecords(int recordLength, int count, uint32_t seed);
// Code-like bytes with a near CALL every few dozen bytes.
Bytes syntheticX86(int n, uint32_t seed);
// English-like text.
Bytes syntheticText(int n, uint32_t seed);

bool readFile(const std::string& path, Bytes& out);

}  // namespace vrk::filtertest
