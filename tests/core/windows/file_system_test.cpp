// The compressor's Windows layer against the real system (under wine in CI):
// which names are one file, an output replaced whole or not at all, a
// temporary output that a stop can remove while it is open, names outside
// any code page, and the processor clock.
#include "compressor/base/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "compressor/base/large_memory.h"
#include "compressor/base/memory.h"
#include "compressor/base/output_file.h"
#include "compressor/base/progress.h"
#include "temp_dir.h"
#include "tests/windows/swapped_handle.h"

namespace {

std::wstring wide(const std::string& path) { return std::filesystem::u8path(path).wstring(); }

bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Turns every '/' into '\', so the generic-form paths that TempDir gives become native Windows
// spellings.
std::string backslashed(std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
}

// isSameFile must treat a change of case, backslashes and a "./" step as one file. A different
// file, a missing name, a folder and the NUL device are never a match.
TEST(WindowsFileSystem, OneFileUnderEverySpellingOfItsName) {
    TempDir dir;
    writeFile(dir.file("Data.bin"), {1, 2, 3});
    writeFile(dir.file("other.bin"), {1, 2, 3});
    const std::string original = dir.file("Data.bin");
    for (const std::string& spelling :
         {dir.file("data.bin"), backslashed(dir.file("DATA.BIN")), dir.path + "/./Data.bin"}) {
        EXPECT_TRUE(vrk::isSameFile(original.c_str(), spelling.c_str())) << spelling;
    }
    EXPECT_FALSE(vrk::isSameFile(original.c_str(), dir.file("other.bin").c_str()));
    EXPECT_FALSE(vrk::isSameFile(original.c_str(), dir.file("missing").c_str()));
    EXPECT_FALSE(vrk::isSameFile(dir.path.c_str(), dir.path.c_str()));  // a folder is never replaced
    // The NUL device does not count as the same file even when compared with itself.
    EXPECT_FALSE(vrk::isSameFile("NUL", "NUL"));
}

// A null name makes isSameFile use a standard stream: stdin when the first argument is null,
// stdout when the second is. Each SwappedHandle is kept inside its own block, and the results are
// checked only after both handles are closed.
TEST(WindowsFileSystem, StandardStreamsAreKnownWhenTheyAreFiles) {
    TempDir dir;
    writeFile(dir.file("input"), {9});
    const std::string input = dir.file("input");
    // The handle allows shared reading and writing, so the file stays open to other openers while
    // it stands in as a standard stream.
    HANDLE file = CreateFileW(wide(input).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    HANDLE none = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    bool inputIsOutput, outputIsInput, nullIsInput;
    {
        SwappedHandle in(STD_INPUT_HANDLE, file);
        inputIsOutput = vrk::isSameFile(nullptr, input.c_str());
    }
    {
        SwappedHandle out(STD_OUTPUT_HANDLE, file);
        outputIsInput = vrk::isSameFile(input.c_str(), nullptr);
    }
    {
        // Standard input is swapped for the NUL device here, so this check compares a device
        // against a regular file.
        SwappedHandle in(STD_INPUT_HANDLE, none);
        nullIsInput = vrk::isSameFile(nullptr, input.c_str());
    }
    CloseHandle(file);
    CloseHandle(none);
    EXPECT_TRUE(inputIsOutput);
    EXPECT_TRUE(outputIsInput);
    EXPECT_FALSE(nullIsInput);  // a device is never the output file
}

TEST(WindowsFileSystem, TheTemporaryOutputCanBeRemovedWhileOpen) {
    TempDir dir;
    std::string name = backslashed(dir.file(".out.vrk-XXXXXX"));
    FILE* out = vrk::createExclusive(&name[0], nullptr);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(std::string::npos, name.find("XXXXXX"));
    ASSERT_EQ(5u, fwrite("bytes", 1, 5, out));
    // The file is removed while still open for writing and must be gone once it is closed.
    vrk::removeFileQuietly(name.c_str());
    fclose(out);
    EXPECT_FALSE(exists(name));
}

// The output's life through the real layer: a finished output replaces its
// target whole; an unfinished one leaves the old file and no temporary one.
TEST(WindowsFileSystem, OutputsReplacedWholeOrNotAtAll) {
    TempDir dir;
    // The target name is non-ASCII UTF-8 with backslashes, so the wide-character path handling is
    // exercised.
    const std::string target =
        backslashed(dir.file("\xce\xb4\xce\xbf\xce\xba\xce\xb9\xce\xbc\xce\xae \xe6\x97\xa5.vrk"));
    FILE* first = vrk::openOutput(target.c_str());
    ASSERT_NE(nullptr, first);
    fputs("new", first);
    // closeOutput completes the output, and the bytes written become the target's contents.
    vrk::closeOutput(first, target.c_str());
    FILE* in = vrk::openInputFile(target.c_str());
    ASSERT_NE(nullptr, in);
    // got is zero-filled, so after a read of 3 bytes it is still a terminated string for
    // EXPECT_STREQ.
    char got[8] = {};
    EXPECT_EQ(3u, fread(got, 1, sizeof got, in));
    fclose(in);
    EXPECT_STREQ("new", got);

    FILE* second = vrk::openOutput(target.c_str());
    ASSERT_NE(nullptr, second);
    fputs("unfinished", second);
    fflush(second);
    // discardOutput is called before fclose while the unfinished output is still open. The target
    // must keep "new", and no other file may stay in the folder.
    vrk::discardOutput();
    fclose(second);
    in = vrk::openInputFile(target.c_str());
    ASSERT_NE(nullptr, in);
    memset(got, 0, sizeof got);
    EXPECT_EQ(3u, fread(got, 1, sizeof got, in));
    fclose(in);
    EXPECT_STREQ("new", got);
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(dir.path))) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(1u, entries) << "a temporary file was left behind";
}

TEST(WindowsFileSystem, RegularFileBytesOnlyForFiles) {
    TempDir dir;
    writeFile(dir.file("five"), {1, 2, 3, 4, 5});
    FILE* file = vrk::openInputFile(dir.file("five").c_str());
    ASSERT_NE(nullptr, file);
    // regularFileBytes gives the size of a regular file, here 5, and 0 for the NUL device.
    EXPECT_EQ(5u, vrk::regularFileBytes(file));
    fclose(file);
    FILE* device = _wfopen(L"NUL", L"rb");
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(0u, vrk::regularFileBytes(device));
    fclose(device);
}

TEST(WindowsFileSystem, PathKinds) {
    TempDir dir;
    writeFile(dir.file("file"), {1});
    const struct {
        std::string path;
        vrk::PathKind kind;
    } cases[] = {
        {dir.file("file"), vrk::PathKind::Regular},  {dir.path, vrk::PathKind::Directory},
        {dir.file("gone"), vrk::PathKind::Missing},  {"NUL", vrk::PathKind::Other},
        {dir.file("con.txt"), vrk::PathKind::Other},
    };
    for (const auto& c : cases) {
        vrk::PathFacts facts;
        ASSERT_TRUE(vrk::inspectPath(c.path.c_str(), facts, true)) << c.path;
        EXPECT_EQ(int(c.kind), int(facts.kind)) << c.path;
    }
}

TEST(WindowsSystem, ProcessorClockSkipsTimeSpentWaiting) {
    const int64_t before = vrk::processorTicks();
    Sleep(400);
    // Sleeping 400 ms must add fewer than 200000 ticks, so time spent waiting is not counted.
    EXPECT_LT(vrk::processorTicks() - before, 200000) << "the clock counted a sleep";
}

TEST(WindowsSystem, LargeTablesStartZeroed) {
    // 64 << 20 is 67108864 bytes.
    const size_t size = size_t(64) << 20;
    auto* table = static_cast<unsigned char*>(vrk::allocZeroedLarge(size, true));
    ASSERT_NE(nullptr, table);
    size_t nonZero = 0;
    // Steps of 4093 bytes read about 16400 samples spread over the whole 64 MiB block.
    for (size_t i = 0; i < size; i += 4093) nonZero += table[i] != 0;
    EXPECT_EQ(0u, nonZero);
}

}  // namespace
