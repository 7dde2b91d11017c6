// The compressor's Windows layer against the real system (under wine in CI):
// which names are one file, outputs that an interrupt can remove while they
// are open, names outside any code page, and the processor clock.
#include "compressor/base/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "compressor/base/large_memory.h"
#include "compressor/base/progress.h"
#include "temp_dir.h"

namespace {

using vrk::FileIdentity;

bool exists(const std::string& path) {
    return GetFileAttributesW(std::filesystem::u8path(path).wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(WindowsFileSystem, OneFileUnderEverySpellingOfItsName) {
    TempDir dir;
    writeFile(dir.file("Data.bin"), {1, 2, 3});
    writeFile(dir.file("other.bin"), {1, 2, 3});
    FileIdentity original;
    ASSERT_TRUE(vrk::identifyPath(dir.file("Data.bin").c_str(), original));
    EXPECT_TRUE(original.regular);

    std::string backslashed = dir.file("DATA.BIN");
    for (char& c : backslashed) c = c == '/' ? '\\' : c;
    for (const std::string& spelling : {dir.file("data.bin"), backslashed, dir.path + "/./Data.bin"}) {
        FileIdentity again;
        ASSERT_TRUE(vrk::identifyPath(spelling.c_str(), again)) << spelling;
        EXPECT_TRUE(vrk::sameFile(original, again)) << spelling;
    }
    FileIdentity other;
    ASSERT_TRUE(vrk::identifyPath(dir.file("other.bin").c_str(), other));
    EXPECT_FALSE(vrk::sameFile(original, other));

    FileIdentity folder;
    ASSERT_TRUE(vrk::identifyPath(dir.path.c_str(), folder));
    EXPECT_FALSE(folder.regular);
    FileIdentity missing;
    EXPECT_FALSE(vrk::identifyPath(dir.file("missing").c_str(), missing));
}

TEST(WindowsFileSystem, StandardInputIsKnownWhenItIsAFile) {
    TempDir dir;
    writeFile(dir.file("input"), {9});
    HANDLE file = CreateFileW(std::filesystem::u8path(dir.file("input")).wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    HANDLE none = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
    FileIdentity fromInput, fromNull, byName;
    SetStdHandle(STD_INPUT_HANDLE, file);
    const bool known = vrk::identifyStandardInput(fromInput);
    SetStdHandle(STD_INPUT_HANDLE, none);
    const bool nullKnown = vrk::identifyStandardInput(fromNull);
    SetStdHandle(STD_INPUT_HANDLE, saved);
    CloseHandle(file);
    CloseHandle(none);

    ASSERT_TRUE(known);
    ASSERT_TRUE(vrk::identifyPath(dir.file("input").c_str(), byName));
    EXPECT_TRUE(vrk::sameFile(fromInput, byName));
    EXPECT_FALSE(nullKnown);  // a device is never the output file
}

TEST(WindowsFileSystem, RegularFileBytesOnlyForFiles) {
    TempDir dir;
    writeFile(dir.file("five"), {1, 2, 3, 4, 5});
    FILE* file = vrk::openInputFile(dir.file("five").c_str());
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(5u, vrk::regularFileBytes(file));
    fclose(file);
    FILE* device = _wfopen(L"NUL", L"rb");
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(0u, vrk::regularFileBytes(device));
    fclose(device);
}

TEST(WindowsFileSystem, AnOpenOutputCanBeRemovedAndGoesWhenClosed) {
    TempDir dir;
    const std::string path = dir.file("out.vrk");
    FILE* out = vrk::createOutputFile(path.c_str());
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(5u, fwrite("bytes", 1, 5, out));
    EXPECT_TRUE(vrk::removeFile(path.c_str()));
    fclose(out);
    EXPECT_FALSE(exists(path));
}

TEST(WindowsFileSystem, NamesOutsideTheCodePage) {
    TempDir dir;
    const std::string path = dir.file("\xce\xb4\xce\xbf\xce\xba\xce\xb9\xce\xbc\xce\xae \xe6\x97\xa5\xe6\x9c\xac.tar");
    FILE* out = vrk::createOutputFile(path.c_str());
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(3u, fwrite("abc", 1, 3, out));
    fclose(out);
    EXPECT_TRUE(exists(path));
    FILE* in = vrk::openInputFile(path.c_str());
    ASSERT_NE(nullptr, in);
    char got[4] = {};
    EXPECT_EQ(3u, fread(got, 1, 4, in));
    fclose(in);
    EXPECT_STREQ("abc", got);
    EXPECT_TRUE(vrk::removeFile(path.c_str()));
    EXPECT_FALSE(exists(path));
}

TEST(WindowsSystem, ProcessorClockSkipsTimeSpentWaiting) {
    const int64_t before = vrk::processorTicks();
    Sleep(400);
    EXPECT_LT(vrk::processorTicks() - before, 200000) << "the clock counted a sleep";
}

TEST(WindowsSystem, LargeTablesStartZeroed) {
    const size_t size = size_t(64) << 20;
    auto* table = static_cast<unsigned char*>(vrk::allocZeroedLarge(size, true));
    ASSERT_NE(nullptr, table);
    size_t nonZero = 0;
    for (size_t i = 0; i < size; i += 4093) nonZero += table[i] != 0;
    EXPECT_EQ(0u, nonZero);
}

}  // namespace
