// Micro-benchmarks of the hot paths: the model's byte step on its own, the
// range coder, and the block analysis.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "compressor/coding/range_coder.h"
#include "compressor/filters/block_filters.h"
#include "compressor/io/block_stream.h"
#include "compressor/model/byte_step.h"

namespace {

std::vector<uint8_t> textLikeBytes(size_t size) {
    // Seed 1 gives the same bytes on every run: words from the list of eight are appended until
    // size is reached, and the last one is cut to fit.
    std::mt19937 rng(1);
    const char* words[] = {"the ", "model ", "predicts ", "each ", "bit, ", "and ", "codes\n", "it "};
    std::vector<uint8_t> bytes;
    while (bytes.size() < size) {
        for (const char* w = words[rng() % 8]; *w; ++w) bytes.push_back(uint8_t(*w));
    }
    bytes.resize(size);
    return bytes;
}

// Takes the probability and hands the bit back: the model alone.
struct ModelOnlyPort {
    static constexpr bool knowsByte = true;
    // Summing each probability keeps the model's work from being optimised away; returning the bit
    // unchanged lets the model follow the real data.
    uint32_t checksum = 0;
    int codeBit(int bit, uint32_t p) {
        checksum += p;
        return bit;
    }
};

void BM_ModelByteStep(benchmark::State& state) {
    std::vector<uint8_t> data = textLikeBytes(1 << 20);
    // Set up once, so every iteration after the first codes the same megabyte with a model already
    // trained on it.
    vrk::initModel(int(state.range(0)));
    ModelOnlyPort port;
    for (auto _ : state) {
        for (uint8_t b : data) vrk::codeByte(port, b);
    }
    benchmark::DoNotOptimize(port.checksum);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ModelByteStep)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RangeEncoder(benchmark::State& state) {
    std::mt19937 rng(2);
    std::vector<uint16_t> odds(1 << 16);
    // Probabilities lie in 1..4095, never 0; the coded bits alternate 0 and 1.
    for (uint16_t& p : odds) p = uint16_t(1 + rng() % 4095);
    FILE* sink = fopen("/dev/null", "wb");
    // Output goes to /dev/null; the encoder is started once and carries its state through all
    // iterations.
    vrk::openHandle(vrk::packedStream, vrk::StreamWrite, sink);
    vrk::startEncoder(vrk::packedStream);
    for (auto _ : state) {
        for (size_t i = 0; i < odds.size(); ++i) vrk::encodeBit(vrk::packedStream, int(i & 1), odds[i]);
    }
    // Counted in bits coded, 65536 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(odds.size()));
    fclose(sink);
}
BENCHMARK(BM_RangeEncoder);

void BM_BlockAnalysis(benchmark::State& state) {
    std::vector<uint8_t> source(65536 + 64);
    std::mt19937 rng(3);
    // 16-bit stereo-like samples: the analysis runs its full trial.
    for (size_t i = 0; i + 1 < 65536; i += 2) {
        // A sine of amplitude 8000 plus noise of 0..63, stored low byte first; the 64 bytes past
        // the block stay zero.
        int sample = int(8000 * std::sin(double(i) / 40.0)) + int(rng() % 64);
        source[i] = uint8_t(sample);
        source[i + 1] = uint8_t(sample >> 8);
    }
    std::vector<uint8_t> block(source.size());
    // Reset once, so filter state from one iteration carries into the next.
    vrk::resetFilterState();
    for (auto _ : state) {
        // Every iteration starts from the same bytes, and this copy is timed along with the
        // analysis.
        block = source;
        vrk::FilterCode code = 0;
        vrk::analyseAndFilterBlock(block.data(), 65536, code);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536);
}
BENCHMARK(BM_BlockAnalysis);

}  // namespace
