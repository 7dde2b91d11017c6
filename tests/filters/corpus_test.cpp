// Real files analysed block by block as the reading stream frames them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "compressor/filters/block_filters.h"
#include "filter_test_support.h"

namespace vrk {
namespace {

using filtertest::BlockSize;
using filtertest::Bytes;

std::string corpusPath(const std::string& name) { return std::string(VRK_CORPUS_DIR) + "/" + name; }

uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

class Corpus : public ::testing::Test {
  protected:
    // False when the file is absent: the test body skips, since a skip in
    // a helper would only leave the helper.
    bool load(const std::string& name) {
        if (!filtertest::readFile(corpusPath(name), data)) return false;
        blocks = filtertest::filterStream(data);
        return true;
    }
    size_t fullBlocks() const { return data.size() / BlockSize; }
    std::multiset<int> kinds() const {
        const auto all = filtertest::kindsOf(blocks);
        return std::multiset<int>(all.begin(), all.end());
    }
    Bytes data;
    std::vector<filtertest::FilteredBlock> blocks;
};

TEST_F(Corpus, UnpaddedBmpIsPixelsWithItsOwnRowWidth) {
    if (!load("kodim23.bmp")) GTEST_SKIP() << "corpus file absent";
    ASSERT_EQ(le16(data, 28), 24);  // bits per pixel
    const int width = static_cast<int>(le32(data, 18));
    ASSERT_EQ(width * 3 % 4, 0);
    const auto k = kinds();
    EXPECT_EQ(k.count(3) + k.count(0), blocks.size());
    EXPECT_GE(k.count(3), fullBlocks() - 2);
    for (size_t b = 0; b < fullBlocks(); ++b) {
        if ((blocks[b].code & 15) == 3) {
            EXPECT_EQ(blocks[b].code >> 8, width) << "block " << b;
        }
    }
}

TEST_F(Corpus, PaddedBmpIsLeftAsRead) {
    // With a pad byte per row the pixel phase moves by one byte every row,
    // so the pixel filters of one fixed phase do not pay for themselves.
    if (!load("kodim03_765.bmp")) GTEST_SKIP() << "corpus file absent";
    ASSERT_EQ(le32(data, 18), 765u);
    EXPECT_EQ(kinds().count(0), blocks.size());
    for (size_t b = 0; b < blocks.size(); ++b) {
        const size_t start = b * BlockSize;
        EXPECT_TRUE(std::equal(blocks[b].bytes.begin(), blocks[b].bytes.end(), data.begin() + start)) << "block " << b;
    }
}

TEST_F(Corpus, PcmWaveIsSixteenBitWordsAtItsFrameSize) {
    if (!load("drascula-track3-20s.wav")) GTEST_SKIP() << "corpus file absent";
    ASSERT_EQ(le16(data, 34), 16);     // bits per sample
    const int frame = le16(data, 32);  // block align
    const auto k = kinds();
    EXPECT_GE(k.count(2), fullBlocks() * 9 / 10);
    for (size_t b = 0; b < blocks.size(); ++b) {
        const int kind = blocks[b].code & 15;
        ASSERT_TRUE(kind == 2 || kind == 4) << "block " << b;
        EXPECT_EQ(blocks[b].code >> 8, frame) << "block " << b;
        // Samples start at offset 44 of the file, an even offset.
        if (kind == 2) {
            EXPECT_EQ((blocks[b].code >> 4) & 15, 0) << "block " << b;
        }
    }
}

TEST_F(Corpus, WindowsDllIsX86WhereItHoldsCode) {
    if (!load("libgcrypt-20-i686.dll")) GTEST_SKIP() << "corpus file absent";
    ASSERT_EQ(data[0], 'M');
    ASSERT_LE(le32(data, 60), 2048u);
    EXPECT_EQ(blocks[0].code, 1);  // the header decides
    const auto k = kinds();
    EXPECT_EQ(k.count(1) + k.count(0), blocks.size());
    EXPECT_GE(k.count(1), blocks.size() / 3);
}

// "3x 0x402, 1x 0x424": runs of equal codes in block order.
std::string runsOf(const std::vector<filtertest::FilteredBlock>& blocks) {
    std::string out;
    for (size_t k = 0; k < blocks.size();) {
        size_t run = 1;
        while (k + run < blocks.size() && blocks[k + run].code == blocks[k].code) ++run;
        char item[40];
        std::snprintf(item, sizeof item, "%s%zux 0x%x", k ? ", " : "", run, static_cast<unsigned>(blocks[k].code));
        out += item;
        k += run;
    }
    return out;
}

// Every code is part of the compressed format. These were worked out
// separately from this implementation, by evaluating the rules on the
// files with the same 64 KiB framing.
TEST(CorpusCodes, MatchReferenceCodes) {
    struct Case {
        const char* file;
        const char* codes;
    };
    const Case cases[] = {
        {"geo", "2x 0x424"},
        {"kennedy.xls", "1x 0x0, 9x 0xd04, 1x 0x1, 5x 0xd04"},
        {"libgcrypt-20-i686.dll", "3x 0x1, 1x 0x0, 2x 0x1, 2x 0x0, 3x 0x1, 5x 0x0"},
        {"kodim23.bmp",
         "1x 0x30003, 1x 0x30023, 2x 0x30003, 2x 0x30013, 1x 0x30003, 1x 0x30023, 1x 0x30013, "
         "1x 0x30003, 1x 0x30023, 1x 0x30013, 1x 0x30003, 1x 0x30023, 1x 0x30013, 1x 0x30003, "
         "1x 0x30023, 2x 0x0"},
        {"strace", "1x 0x0, 3x 0x1804, 1x 0x0, 1x 0x1804, 2x 0x0, 11x 0x1, 6x 0x0, 2x 0x1, 5x 0x0"},
        {"drascula-track3-20s.wav", "26x 0x402, 1x 0x424, 27x 0x402"},
    };
    for (const Case& c : cases) {
        Bytes data;
        if (!filtertest::readFile(corpusPath(c.file), data)) GTEST_SKIP() << c.file << " absent";
        EXPECT_EQ(runsOf(filtertest::filterStream(data)), c.codes) << c.file;
    }
}

TEST(CorpusRoundTrip, EveryFileRestoresBlockByBlock) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(VRK_CORPUS_DIR)) GTEST_SKIP() << "corpus absent";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(VRK_CORPUS_DIR)) {
        if (!entry.is_regular_file()) continue;
        Bytes data;
        ASSERT_TRUE(filtertest::readFile(entry.path().string(), data));
        const auto blocks = filtertest::filterStream(data);
        EXPECT_TRUE(filtertest::unfilterStream(blocks) == data) << entry.path().filename();
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace vrk
