// Makes the plain inputs of the golden streams from fixed seeds, so that
// large ones need not live in the repository: only their streams' hashes do.
// Usage: golden_inputs NAME OUT   (NAME as in generated.txt)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: the same numbers on every platform and compiler.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return uint32_t(next() % n); }
    uint8_t byte() { return uint8_t(next()); }
};

using Bytes = std::vector<uint8_t>;

// A triangle wave from -amplitude to amplitude: integers only, so the
// inputs do not depend on a mathematics library's last bit.
int wave(int64_t t, int period, int amplitude) {
    const int64_t phase = ((t % period) + period) % period;
    const int64_t half = period / 2;
    const int64_t up = phase < half ? phase : period - phase;
    return int(up * 2 * amplitude / half) - amplitude;
}

Bytes randomBytes(size_t n, uint64_t seed) {
    Random r{seed};
    Bytes out(n);
    for (uint8_t& b : out) b = r.byte();
    return out;
}

// A random period repeated, with one byte in `every` changed: long matches
// that break now and then, and a stream that packs very small.
Bytes mostlyRepeated(size_t n, size_t period, size_t every, uint64_t seed) {
    Random r{seed};
    Bytes pattern(period);
    for (uint8_t& b : pattern) b = uint8_t('a' + r.below(26));
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = pattern[i % period];
    for (size_t i = every; i < n; i += every) out[i] = uint8_t('a' + r.below(26));
    return out;
}

// Words from a small vocabulary, lines of varying length: text the detector
// accepts, and matches of every length.
Bytes wordText(size_t n, uint64_t seed) {
    static const char* const words[] = {"the", "of", "and", "model", "stream", "block", "context", "a",
                                        "byte", "Range", "coder", "filter", "match", "is", "to", "in",
                                        "2048", "bits", "Level", "history", "state", "table", "hash", "ring"};
    Random r{seed};
    Bytes out;
    int column = 0;
    while (out.size() < n) {
        const char* w = words[r.below(sizeof words / sizeof *words)];
        out.insert(out.end(), w, w + strlen(w));
        column += int(strlen(w)) + 1;
        if (column > 60 + int(r.below(20))) {
            out.push_back('\n');
            column = 0;
        } else {
            out.push_back(r.below(12) == 0 ? ',' : ' ');
        }
    }
    out.resize(n);
    return out;
}

// A 24-bit picture whose rows are padded to a multiple of 4 bytes: each
// channel a random walk along the row, shifted from row to row.
Bytes picture(int width, int rows, int header, uint64_t seed) {
    Random r{seed};
    const int rowBytes = ((3 * width + 3) / 4) * 4;
    Bytes out(size_t(header) + size_t(rowBytes) * size_t(rows), 0);
    for (int h = 0; h < header; ++h) out[size_t(h)] = r.byte();
    std::vector<int> texture(size_t(3 * width));
    for (size_t i = 3; i < texture.size(); ++i) texture[i] = texture[i - 3] + int(r.below(11)) - 5;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &out[size_t(header) + size_t(y) * size_t(rowBytes) + size_t(3 * x)];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(texture[size_t(3 * x + c)] - texture[size_t(3 * ((y * 7) % width) + c)] / 2);
        }
    }
    return out;
}

// Interleaved 16-bit stereo samples: smooth high bytes, noisy low bytes.
Bytes samples(size_t frames, int offset, uint64_t seed) {
    Random r{seed};
    Bytes out(size_t(offset), 0x11);
    for (size_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            const int s = wave(int64_t(i), channel ? 2993 : 3697, 9000) + int(r.below(600));
            out.push_back(uint8_t(s));
            out.push_back(uint8_t(s >> 8));
        }
    }
    return out;
}

// Letters with a near call every 100 bytes or so, and in the second block an
// executable header that resets the call positions' base.
Bytes calls(size_t n, uint64_t seed) {
    Random r{seed};
    Bytes out(n);
    for (uint8_t& b : out) b = uint8_t('a' + r.below(26));
    for (size_t i = 10; i + 5 < n; i += 60 + r.below(80)) {
        const uint8_t call[5] = {0xE8, r.byte(), r.byte(), uint8_t(r.below(4)), 0x00};
        memcpy(&out[i], call, 5);
    }
    const size_t header = 65536 + 3000;
    const uint8_t mz[2] = {0x4D, 0x5A};
    memcpy(&out[header], mz, 2);
    memset(&out[header + 2], 'a', 62);
    out[header + 60] = 0x80;
    out[header + 61] = out[header + 62] = out[header + 63] = 0;
    return out;
}

bool make(const std::string& name, Bytes& out) {
    if (name == "repeated-300k") out = mostlyRepeated(300000, 1000, 4001, 1);
    else if (name == "repeated-1200k") out = mostlyRepeated(1200000, 3000, 2003, 2);
    else if (name == "random-70k") out = randomBytes(70000, 3);
    else if (name == "random-900k") out = randomBytes(900000, 4);
    else if (name == "text-4600k") out = wordText(4600000, 5);
    else if (name == "picture-200k") out = picture(301, 220, 54, 6);
    else if (name == "samples-150k") out = samples(37500, 1, 7);
    else if (name == "calls-200k") out = calls(200000, 8);
    else return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Bytes out;
    if (argc != 3 || !make(argv[1], out)) {
        fprintf(stderr, "usage: golden_inputs NAME OUT (a name from tests/golden/generated.txt)\n");
        return 2;
    }
    FILE* file = fopen(argv[2], "wb");
    if (!file || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0) {
        fprintf(stderr, "golden_inputs: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
