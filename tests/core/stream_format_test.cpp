/*
 * Checks the compressed stream format end to end by driving runCompress and runDecompress on files
 * in a per-test temporary folder, then comparing bytes. Each compress or decompress run happens in
 * a child process, because a run keeps its state for the rest of the process. The tests cover
 * exact output for empty input, trailing bytes after the stream, repeated runs in one process, the
 * move from lazy to dense tables, truncated and damaged streams, and a filter code that cannot be
 * valid. Failing runs are expected to exit with code 1, print a message and leave no output file.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compressor/coding/stream_layout.h"
#include "compressor/driver/run.h"
#include "compressor/io/block_stream.h"
#include "compressor/model/context_model.h"
#include "compressor/model/state_table.h"
#include "temp_dir.h"

namespace {

// Each run goes into a child process: a run owns the program-wide state and
// its memory for the rest of the process.
#define RUN_IN_CHILD(statement) \
    EXPECT_EXIT(                \
        {                       \
            statement;          \
            exit(0);            \
        },                      \
        ::testing::ExitedWithCode(0), "")

// Fixture giving each test its own folder and three file names in it. dir is declared before the
// names, so it is built first and dir.file can be used in their initialisers; reordering the
// members would break this.
class StreamFormatTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string input = dir.file("input");
    std::string packed = dir.file("packed");
    std::string output = dir.file("output");
};

// Empty input gives a six-byte stream whose second byte encodes the level as 0xFF - 0x20 * level:
// level 0 gives 0xFF, level 3 gives 0x9F and level 7 gives 0x1F. Each of these streams must decode
// to an empty file.
TEST_F(StreamFormatTest, EmptyInputIsSixBytesPerLevel) {
    writeFile(input, {});
    for (int level = 0; level < 8; ++level) {
        // Each level needs its own child process, since a run owns the program-wide state.
        RUN_IN_CHILD(vrk::runCompress(input.c_str(), packed.c_str(), uint8_t(level)));
        std::vector<uint8_t> expected = {0x00, uint8_t(0xFF - 0x20 * level), 0xFF, 0xFF, 0xFF, 0x7F};
        EXPECT_EQ(readFile(packed), expected) << "level " << level;
        RUN_IN_CHILD(vrk::runDecompress(packed.c_str(), output.c_str()));
        EXPECT_TRUE(readFile(output).empty());
    }
}

TEST_F(StreamFormatTest, FilterFlagOddsFollowItsHistory) {
    // nextState and filterFlagOdds read the state table built here; the map starts filled with
    // 255.
    uint8_t map[4096];
    memset(map, 255, sizeof map);
    vrk::buildStateTable(map);
    // State 0 gives even odds of 2048. One 0 bit lowers them to 1365 and one 1 bit raises them to
    // 2730.
    EXPECT_EQ(vrk::filterFlagOdds(0), 2048u);
    EXPECT_EQ(vrk::filterFlagOdds(vrk::nextState(0, 0)), 1365u);
    EXPECT_EQ(vrk::filterFlagOdds(vrk::nextState(0, 1)), 2730u);
}

// Builds text-like test data that is the same for the same size, because the size seeds the
// generator. About two steps in three add a word and the rest add one random byte.
std::vector<uint8_t> sampleBytes(size_t size) {
    std::mt19937 rng{unsigned(size)};
    std::vector<uint8_t> bytes(size);
    const char* words[] = {"alpha ", "beta ", "gamma\n", "delta, ", "42 "};
    for (size_t i = 0; i < size;) {
        if (rng() % 3) {
            // A word is cut off at size, so the vector is filled exactly, with no overrun.
            for (const char* w = words[rng() % 5]; *w && i < size; ++w) bytes[i++] = uint8_t(*w);
        } else {
            bytes[i++] = uint8_t(rng());
        }
    }
    return bytes;
}

// Whatever follows a complete level-0 stream is ignored. This includes 1, 3 and 4 appended bytes,
// which are shorter than, near or equal to a word, and 100 bytes.
TEST_F(StreamFormatTest, BytesAfterTheEndAreIgnored) {
    std::vector<uint8_t> original = sampleBytes(70000);
    writeFile(input, original);
    RUN_IN_CHILD(vrk::runCompress(input.c_str(), packed.c_str(), 0));
    std::vector<uint8_t> stream = readFile(packed);
    for (int extra : {1, 3, 4, 100}) {
        std::vector<uint8_t> extended = stream;
        extended.insert(extended.end(), size_t(extra), uint8_t(0xA5));
        writeFile(packed, extended);
        RUN_IN_CHILD(vrk::runDecompress(packed.c_str(), output.c_str()));
        EXPECT_EQ(readFile(output), original) << extra << " bytes appended";
    }
}

// Tests and fuzzers run several times in one process: a later run must
// start from tables as fresh as the first one's.
TEST_F(StreamFormatTest, LaterRunsInOneProcessStartAfresh) {
    std::vector<uint8_t> original = sampleBytes(300000);
    writeFile(input, original);
    const std::string again = dir.file("again");
    // Both compressions and the decompression share one child, so the second run starts after the
    // first has used the tables.
    RUN_IN_CHILD({
        vrk::runCompress(input.c_str(), packed.c_str(), 0);
        vrk::runCompress(input.c_str(), again.c_str(), 0);
        vrk::runDecompress(again.c_str(), output.c_str());
    });
    // The second stream must match the first byte for byte, which shows that nothing is carried
    // over from the first run.
    EXPECT_EQ(readFile(again), readFile(packed));
    EXPECT_EQ(readFile(output), original);
}

// A small compressed file that expands far: the decoder starts on lazy
// tables and moves to dense ones between blocks, in a process that has
// already run once on each layout.
TEST_F(StreamFormatTest, DecoderMovesToDenseTablesOnTheWay) {
    std::vector<uint8_t> original;
    const std::string line = "the decoder guesses the length of the stream from its compressed size\n";
    while (original.size() < 300000) original.insert(original.end(), line.begin(), line.end());
    writeFile(input, original);
    const std::string shortInput = dir.file("short");
    const std::string shortPacked = dir.file("short.packed");
    // The first 500 bytes go to a separate small input that is compressed before the full one.
    writeFile(shortInput, std::vector<uint8_t>(original.begin(), original.begin() + 500));
    RUN_IN_CHILD({
        vrk::runCompress(shortInput.c_str(), shortPacked.c_str(), 0);
        vrk::runCompress(input.c_str(), packed.c_str(), 0);
        vrk::runDecompress(packed.c_str(), output.c_str());
    });
    // A stream less than a third of lazyStreamLimit(0) makes the decoder start on lazy tables.
    ASSERT_LT(readFile(packed).size() * 3, vrk::lazyStreamLimit(0)) << "the decoder must start on lazy tables";
    // The output has to pass that limit by more than 65536 bytes, so the move to dense tables
    // happens while decoding.
    ASSERT_GT(original.size(), vrk::lazyStreamLimit(0) + 65536);
    EXPECT_EQ(readFile(output), original);
}

TEST_F(StreamFormatTest, TruncatedStreamStopsAndRemovesTheOutput) {
    std::vector<uint8_t> original = sampleBytes(200000);
    writeFile(input, original);
    RUN_IN_CHILD(vrk::runCompress(input.c_str(), packed.c_str(), 0));
    std::vector<uint8_t> stream = readFile(packed);
    // The kept lengths are an empty file, 3 and 5 bytes, half the stream, and the stream short by
    // 4, 3, 2 and 1 bytes. Every one of them must be reported as cut short.
    for (size_t keep : {size_t(0), size_t(3), size_t(5), stream.size() / 2, stream.size() - 4, stream.size() - 3,
                        stream.size() - 2, stream.size() - 1}) {
        writeFile(packed, std::vector<uint8_t>(stream.begin(), stream.begin() + long(keep)));
        // This is not run through RUN_IN_CHILD, because the expected exit code here is 1 and not
        // 0.
        EXPECT_EXIT(vrk::runDecompress(packed.c_str(), output.c_str()), ::testing::ExitedWithCode(1),
                    "vrk: " + packed + ": the compressed stream is cut short\nError: Unexpected end of compressed data!")
            << "kept " << keep;
        // A nonzero result from access means the output file does not exist after the stop.
        EXPECT_NE(access(output.c_str(), F_OK), 0) << "partial output left behind, kept " << keep;
    }
}

TEST_F(StreamFormatTest, DamagedStreamNeverCrashes) {
    std::vector<uint8_t> original = sampleBytes(150000);
    writeFile(input, original);
    RUN_IN_CHILD(vrk::runCompress(input.c_str(), packed.c_str(), 0));
    std::vector<uint8_t> stream = readFile(packed);
    std::mt19937 rng(7);
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<uint8_t> damaged = stream;
        // Trial t damages 1 + t bytes, never byte 0. XOR with a value from 1 to 255 always changes
        // the byte, but the same byte can be hit twice.
        for (int k = 0; k < 1 + trial; ++k) damaged[1 + rng() % (damaged.size() - 1)] ^= uint8_t(1 + rng() % 255);
        writeFile(packed, damaged);
        // Either a clean decode of something or a clean stop; never a signal.
        EXPECT_EXIT(
            {
                vrk::runDecompress(packed.c_str(), output.c_str());
                exit(0);
            },
            [](int status) {
                // Exit code 0 or 1 passes. A death by signal, or any other code, fails the trial.
                return ::testing::ExitedWithCode(0)(status) || ::testing::ExitedWithCode(1)(status);
            },
            "")
            << "trial " << trial;
    }
}

}  // namespace

namespace {

// Sends 1000 bytes through plainStream opened for writing with filtering, carrying a filter code
// whose row width cannot be valid. The run must exit with code 1 and the invalid-filter message.
TEST(BlockStreamTest, DamagedFilterCodeStopsTheRun) {
    TempDir dir;
    const std::string output = dir.file("restored");
    // A row width above 7000 would make the row predictor read before its
    // history; only a damaged stream carries one.
    const vrk::FilterCode badRowWidth = 3 + 256 * 7001;
    EXPECT_EXIT(
        {
            vrk::open(vrk::plainStream, vrk::StreamWrite | vrk::StreamFilter, output.c_str());
            vrk::plainStream.filterCode = badRowWidth;
            for (int i = 0; i < 1000; ++i) vrk::putByte(vrk::plainStream, uint8_t(i));
            vrk::close(vrk::plainStream);
            exit(0);
        },
        ::testing::ExitedWithCode(1), "Error: Corrupt compressed data \\(invalid block filter\\)!");
    // The stopped run must also remove the partial output.
    EXPECT_NE(access(output.c_str(), F_OK), 0) << "partial output left behind";
}

}  // namespace
