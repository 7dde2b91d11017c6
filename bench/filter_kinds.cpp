// Prints the filter code chosen for each 64 KiB block of the given files,
// run-length grouped ("3x 0x30003"); with --time, also the analysis time
// per MB. A diagnostic for tuning, not a unit test.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compressor/filters/block_filters.h"

namespace {

// Blocks are analysed 64 KiB at a time; a file's last block is shorter and is zero-padded up to
// this size.
constexpr int BlockSize = 65536;
// Extra bytes behind each block in the buffer; main zeroes them once and analyseFile never writes
// them.
constexpr int Spare = 64;

// Returns false only when the file cannot be opened, and out then keeps its previous contents; a
// read error ends the loop like end of file.
bool readAll(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    out.clear();
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return true;
}

const char* baseName(const char* path) {
    // Only '/' counts, so "a/b/c.bin" prints as "c.bin" and a path ending in '/' prints as empty.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Analyses every block as a reading stream would (zero fill past the end,
// spare bytes behind) and returns the seconds spent inside the analysis.
double analyseFile(const std::vector<uint8_t>& data, std::vector<vrk::FilterCode>& codes,
                   std::vector<uint8_t>& buffer) {
    // Filter state restarts for every file, so a file's codes do not depend on the files before
    // it.
    vrk::resetFilterState();
    codes.clear();
    double seconds = 0;
    for (size_t start = 0; start < data.size(); start += BlockSize) {
        const size_t length = std::min<size_t>(BlockSize, data.size() - start);
        std::memcpy(buffer.data(), data.data() + start, length);
        // A 100000-byte file gives blocks of 65536 and 34464 bytes; the second gets 31072 zero
        // bytes behind its data.
        std::memset(buffer.data() + length, 0, BlockSize - length);
        vrk::FilterCode code = 0;
        // Only the analysis call is timed; copying and padding the block are not.
        const auto t0 = std::chrono::steady_clock::now();
        vrk::analyseAndFilterBlock(buffer.data(), static_cast<int>(length), code);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        codes.push_back(code);
    }
    return seconds;
}

void printCodes(const char* path, const std::vector<vrk::FilterCode>& codes) {
    std::printf("%s:", baseName(path));
    // Equal neighbouring codes are grouped: A,A,A,B prints "name: 3x 0xA, 1x 0xB", and a file with
    // no blocks prints just "name:".
    for (size_t k = 0; k < codes.size();) {
        size_t run = 1;
        while (k + run < codes.size() && codes[k + run] == codes[k]) ++run;
        std::printf("%s %zux 0x%x", k == 0 ? "" : ",", run, static_cast<unsigned>(codes[k]));
        k += run;
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool timing = false;
    int first = 1;
    // --time is recognised only as the first argument; anywhere else it is taken as a file name.
    if (argc > 1 && std::strcmp(argv[1], "--time") == 0) {
        timing = true;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: filter_kinds [--time] file...\n");
        return 1;
    }
    vrk::buildEstimatorTables();
    std::vector<uint8_t> buffer(BlockSize + Spare, 0);
    std::vector<uint8_t> data;
    std::vector<vrk::FilterCode> codes;
    double totalSeconds = 0;
    double totalBytes = 0;
    for (int a = first; a < argc; ++a) {
        if (!readAll(argv[a], data)) {
            std::fprintf(stderr, "cannot read %s\n", argv[a]);
            continue;
        }
        const double seconds = analyseFile(data, codes, buffer);
        printCodes(argv[a], codes);
        if (timing) {
            const double mb = data.size() / 1e6;
            // An empty file reports 0 ms/MB instead of dividing by zero.
            std::printf("  %.1f ms, %.2f ms/MB\n", seconds * 1e3, mb > 0 ? seconds * 1e3 / mb : 0.0);
        }
        totalSeconds += seconds;
        totalBytes += static_cast<double>(data.size());
    }
    // Totals cover only the files that could be read; with no bytes at all nothing is printed.
    if (timing && totalBytes > 0)
        std::printf("total: %.1f MB in %.1f ms, %.2f ms/MB\n", totalBytes / 1e6, totalSeconds * 1e3,
                    totalSeconds * 1e3 / (totalBytes / 1e6));
    return 0;
}
