/*
 * Supplies the shared drivers and inputs for the filter tests. filterStream and unfilterStream
 * split a whole input into 64 KiB blocks and pass each one to analyseAndFilterBlock or
 * unfilterBlock. Both call resetFilterState first, so the two sides start alike and see the same
 * earlier blocks. The generators make seeded, repeatable bytes of each content kind. The estimator
 * tables are built during static initialisation, before any test reaches the analysis.
 */
#include "filter_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace vrk::filtertest {

namespace {
// As in the program, the estimator's tables exist before anything runs.
const bool estimatorTablesBuilt = (buildEstimatorTables(), true);
}  // namespace

// Copies length bytes into a zeroed buffer of BlockSize + Spare bytes, so a short block is
// followed by zeros right through the spare tail; length must not exceed that size.
Bytes streamBuffer(const uint8_t* data, int length) {
    Bytes buffer(BlockSize + Spare, 0);
    std::copy(data, data + length, buffer.begin());
    return buffer;
}

std::vector<FilteredBlock> filterStream(const Bytes& input) {
    // The reset makes each call analyse as a fresh stream; otherwise state left by an earlier
    // input, such as the saved tail, could change the chosen codes.
    resetFilterState();
    std::vector<FilteredBlock> blocks;
    for (size_t start = 0; start < input.size(); start += BlockSize) {
        // The last block takes whatever remains: a 70000-byte input gives blocks of 65536 and 4464
        // bytes, and an empty input gives no blocks at all.
        const int length = static_cast<int>(std::min<size_t>(BlockSize, input.size() - start));
        Bytes buffer = streamBuffer(input.data() + start, length);
        FilterCode code = -1;
        analyseAndFilterBlock(buffer.data(), length, code);
        // Keeps only the first length bytes of the filtered buffer, paired with the code chosen
        // for them.
        blocks.push_back({Bytes(buffer.begin(), buffer.begin() + length), code});
    }
    return blocks;
}

Bytes unfilterStream(const std::vector<FilteredBlock>& blocks) {
    // Resets so the restoring side starts from the same state the compressing side started from.
    resetFilterState();
    Bytes out;
    // One buffer is reused for every block and filled with 0xA5 instead of zeros, so the bytes
    // past a short block differ from what the compressing side had there.
    Bytes buffer(BlockSize + Spare, 0xA5);
    for (const FilteredBlock& block : blocks) {
        std::copy(block.bytes.begin(), block.bytes.end(), buffer.begin());
        const int length = static_cast<int>(block.bytes.size());
        // A refused code fails the test, but its bytes are still appended, so the caller's
        // comparison reports the mismatch as well.
        EXPECT_TRUE(unfilterBlock(buffer.data(), length, block.code)) << "code " << block.code;
        out.insert(out.end(), buffer.begin(), buffer.begin() + length);
    }
    return out;
}

std::vector<int> kindsOf(const std::vector<FilteredBlock>& blocks) {
    std::vector<int> kinds;
    // The low four bits of a code are its kind; the tests read the phase from bits 4 to 7 and the
    // parameter from bit 8 up.
    for (const FilteredBlock& block : blocks) kinds.push_back(block.code & 15);
    return kinds;
}

Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

namespace {

// Clamps before truncating, so values saturate instead of wrapping: 260.4 gives 255 and -3 gives
// 0.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

Bytes syntheticImage(int width, int rows, int header, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-20.0, 20.0);
    std::normal_distribution<double> wander(0.0, 1.5);
    std::uniform_int_distribution<int> noise(-1, 1);
    // Each column has its own level, which wanders from row to row: a pixel
    // resembles the one above it far more than the one to its left, and the
    // row above more than rows further up.
    std::vector<double> level(width);
    // Starting levels come from a random walk across the row, kept within 40..210, so neighbouring
    // columns differ by at most 20.
    double walk = 128.0;
    for (int x = 0; x < width; ++x) {
        walk = std::clamp(walk + step(rng), 40.0, 210.0);
        level[x] = walk;
    }
    // Row size in bytes, rounded up to a multiple of 4: a width of 201 gives 603 bytes, padded to
    // 604.
    const int rowBytes = ((3 * width + 3) / 4) * 4;
    // The header is random bytes from a different seed, so it carries no pixel structure.
    Bytes out = randomBytes(header, seed + 1);
    out.reserve(header + static_cast<size_t>(rowBytes) * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each column drifts by a small normal step per row and stays within 30..220, so the
            // -4 and +5 channel offsets plus ±1 noise stay inside 0..255.
            level[x] = std::clamp(level[x] + wander(rng), 30.0, 220.0);
            out.push_back(clampByte(level[x] - 4 + noise(rng)));  // blue
            out.push_back(clampByte(level[x] + noise(rng)));      // green
            out.push_back(clampByte(level[x] + 5 + noise(rng)));  // red
        }
        // Zero pad bytes fill each row out to rowBytes; there are none when 3 * width is already a
        // multiple of 4.
        for (int pad = 3 * width; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

Bytes syntheticPcm(int frames, int channels, int header, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-300, 300);
    Bytes out = randomBytes(header, seed + 1);
    for (int t = 0; t < frames; ++t) {
        for (int c = 0; c < channels; ++c) {
            // Two sines per channel, with frequencies that depend on the channel; the peak of
            // 12000 plus noise of up to 300 stays inside the int16 range.
            const double wave = 9000.0 * std::sin(t * (0.011 + 0.007 * c)) + 3000.0 * std::sin(t * 0.0013 * (c + 1));
            const int sample = static_cast<int>(wave) + noise(rng);
            // Going through int16_t makes negative samples two's-complement words, which are then
            // written low byte first.
            const uint16_t word = static_cast<uint16_t>(static_cast<int16_t>(sample));
            out.push_back(static_cast<uint8_t>(word));
            out.push_back(static_cast<uint8_t>(word >> 8));
        }
    }
    return out;
}

Bytes syntheticRecords(int recordLength, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    Bytes record(recordLength);
    // The record starts random; after that each column keeps its value, apart from the counter
    // bytes and occasional flips.
    for (int k = 0; k < recordLength; ++k) record[k] = static_cast<uint8_t>(rng());
    for (int r = 0; r < count; ++r) {
        // A counter in the first two bytes, a field that changes now and then,
        // and the rest fixed per column.
        record[0] = static_cast<uint8_t>(r);
        record[1] = static_cast<uint8_t>(r >> 8);
        // About one record in eight XORs a value of 0 to 7 into one byte after the counter;
        // recordLength must exceed 2, or the modulo divides by zero.
        if (rng() % 8 == 0) record[2 + rng() % (recordLength - 2)] ^= static_cast<uint8_t>(rng() & 7);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

Bytes syntheticX86(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (static_cast<int>(out.size()) < n) {
        const int gap = 10 + static_cast<int>(rng() % 40);
        // Filler bytes lie in 0x80..0xBF, so filler never matches the 0xE8 or 0xE9 opcodes.
        for (int k = 0; k < gap; ++k) out.push_back(static_cast<uint8_t>(0x80 + rng() % 64));
        // The target lies in -2048..2047 and is written as a little-endian 32-bit operand after an
        // E8 opcode (three times in four) or an E9.
        const int32_t target = static_cast<int32_t>(rng() % 4096) - 2048;
        out.push_back(rng() % 4 == 0 ? 0xE9 : 0xE8);
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(target) >> (8 * k)));
    }
    // Truncating to n may cut the last instruction short.
    out.resize(n);
    return out;
}

Bytes syntheticText(int n, uint32_t seed) {
    static const char* const words[] = {"the ",    "filter ", "block ", "of ",    "and ",
                                        "stream ", "a ",      "model ", "bits, ", "coder.\n"};
    std::mt19937 rng(seed);
    Bytes out;
    while (static_cast<int>(out.size()) < n) {
        const char* w = words[rng() % 10];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(n);
    return out;
}

bool readFile(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    // Fails only when the file cannot be opened, and leaves out as it was in that case.
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace vrk::filtertest
