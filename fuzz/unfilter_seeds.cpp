// Writes a seed corpus for unfilter_fuzz: real-looking blocks of each kind
// the analysis looks for (24-bit pixels, 16-bit samples, x86 code, fixed
// records), so that the fuzzer starts inside the transforms instead of
// growing its way there from a few bytes. Synthetic blocks are always made;
// with a corpus folder, slices of its files are added too.
//
// Usage: unfilter_seeds OUTPUT_FOLDER [CORPUS_FOLDER]
//
// Each slice gives three seeds in unfilter_fuzz's input layout: two
// restoring seeds (the slice, and a full block of it, as the analysis
// filtered them, under the codes it chose) and a round-trip seed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compressor/filters/block_filters.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t SliceSize = 6144;
constexpr int Records = 4;

uint32_t nextRandom(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

Bytes pixels() {
    Bytes b;
    uint32_t noise = 1;
    for (int row = 0; b.size() < SliceSize; ++row) {
        for (int x = 0; x < 256 && b.size() < SliceSize; ++x) {
            // Colour planes of different levels, smooth along and across rows.
            const double shade = 60 + 50 * std::sin(x * 0.05) + 40 * std::cos(row * 0.07);
            for (int c = 0; c < 3; ++c) b.push_back(uint8_t(shade * (c + 1) / 2 + nextRandom(noise) % 3));
        }
    }
    return b;
}

Bytes samples() {
    Bytes b;
    for (int i = 0; b.size() < SliceSize; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            const auto s = int16_t(9000 * std::sin(i * (0.03 + 0.01 * channel)));
            b.push_back(uint8_t(s & 0xFF));
            b.push_back(uint8_t(uint16_t(s) >> 8));
        }
    }
    return b;
}

Bytes code() {
    const uint8_t body[] = {0x55, 0x89, 0xE5, 0x83, 0xEC, 0x18, 0x8B, 0x45, 0x08, 0x89, 0x04, 0x24};
    Bytes b;
    uint32_t noise = 7;
    while (b.size() < SliceSize) {
        b.insert(b.end(), body, body + sizeof body);
        // A near call to one of a few nearby routines.
        const uint32_t target = uint32_t(-int32_t(b.size()) + int32_t(nextRandom(noise) % 4) * 64);
        b.push_back(0xE8);
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(target >> (8 * k)));
        b.push_back(0xC3);
    }
    b.resize(SliceSize);
    return b;
}

Bytes records() {
    Bytes b;
    for (uint32_t n = 0; b.size() < SliceSize; ++n) {
        const uint8_t record[13] = {uint8_t(n), uint8_t(n >> 8), 0, 0, 'R', 'E', 'C', uint8_t('0' + n % 10),
                                    uint8_t(n * 3), 0x20, 0x20, uint8_t(n % 7), 0x0A};
        b.insert(b.end(), record, record + sizeof record);
    }
    b.resize(SliceSize);
    return b;
}

bool readSlice(const std::string& path, long offset, Bytes& out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    out.assign(SliceSize, 0);
    const bool got = fseek(f, offset, SEEK_SET) == 0 && fread(out.data(), 1, SliceSize, f) == SliceSize;
    fclose(f);
    return got;
}

void putRecord(Bytes& seed, uint8_t mode, vrk::FilterCode code, size_t length) {
    const uint32_t c = uint32_t(code);
    const uint32_t l = uint32_t(length - 1);
    const uint8_t record[7] = {mode, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(l), uint8_t(l >> 8), 0};
    seed.insert(seed.end(), record, record + sizeof record);
}

bool writeSeed(const std::string& path, const Bytes& seed) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(seed.data(), 1, seed.size(), f) == seed.size();
    return fclose(f) == 0 && written;
}

int seedsWritten = 0;

// A restoring seed: the block of `length` bytes that unfilter_fuzz makes by
// repeating the slice, as the analysis filtered it, under the code it chose.
Bytes restoringSeed(const Bytes& slice, int length, vrk::FilterCode& code) {
    static uint8_t buffer[vrk::BlockSize + vrk::BlockSpare];
    memset(buffer, 0, sizeof buffer);
    for (int i = 0; i < length; ++i) buffer[i] = slice[size_t(i) % slice.size()];
    vrk::resetFilterState();
    vrk::analyseAndFilterBlock(buffer, length, code);
    Bytes seed;
    for (int r = 0; r < Records; ++r) putRecord(seed, 0, code, size_t(length));
    seed.insert(seed.end(), buffer, buffer + slice.size());
    return seed;
}

bool addSeeds(const std::string& folder, const std::string& name, const Bytes& slice) {
    // The slice alone, and a full block of it (row widths show only there).
    vrk::FilterCode sliceCode = 0;
    vrk::FilterCode blockCode = 0;
    const Bytes sliceSeed = restoringSeed(slice, int(slice.size()), sliceCode);
    const Bytes blockSeed = restoringSeed(slice, vrk::BlockSize, blockCode);
    Bytes roundTrip;
    for (int r = 0; r < Records; ++r) {
        putRecord(roundTrip, r == 0 ? 1 : 0, 0, r + 1 < Records ? size_t(vrk::BlockSize) : slice.size());
    }
    roundTrip.insert(roundTrip.end(), slice.begin(), slice.end());

    printf("%-34s codes 0x%x, 0x%x\n", name.c_str(), unsigned(sliceCode), unsigned(blockCode));
    const std::string base = folder + "/" + name;
    if (!writeSeed(base + "-slice", sliceSeed) || !writeSeed(base + "-block", blockSeed) ||
        !writeSeed(base + "-trip", roundTrip)) {
        fprintf(stderr, "unfilter_seeds: cannot write into %s\n", folder.c_str());
        return false;
    }
    seedsWritten += 3;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: unfilter_seeds OUTPUT_FOLDER [CORPUS_FOLDER]\n");
        return 2;
    }
    const std::string folder = argv[1];
    vrk::buildEstimatorTables();
    bool good = addSeeds(folder, "synthetic-pixels", pixels()) && addSeeds(folder, "synthetic-samples", samples()) &&
                addSeeds(folder, "synthetic-x86", code()) && addSeeds(folder, "synthetic-records", records());
    if (good && argc == 3) {
        struct Slice {
            const char* file;
            long offset;
        };
        // Offsets inside the data of each file: pixel rows, PCM frames,
        // code sections, spreadsheet records and fixed-width fields.
        const Slice slices[] = {
            {"kodim23.bmp", 54},        {"kodim23.bmp", 600000},   {"kodim03_765.bmp", 54},
            {"drascula-track3-20s.wav", 44}, {"drascula-track3-20s.wav", 1000000},
            {"libgcrypt-20-i686.dll", 4096}, {"libgcrypt-20-i686.dll", 300000},
            {"kennedy.xls", 200000},    {"geo", 0},                {"strace", 100000},
            {"obj2", 20000},            {"pic", 100000},           {"ptt5", 10000},
        };
        for (const Slice& s : slices) {
            Bytes block;
            if (!readSlice(std::string(argv[2]) + "/" + s.file, s.offset, block)) continue;
            good = good && addSeeds(folder, std::string(s.file) + "@" + std::to_string(s.offset), block);
        }
    }
    printf("%d seeds in %s\n", seedsWritten, folder.c_str());
    return good ? 0 : 1;
}
