// How arguments are taken apart: separators, archive names, tar names and
// paths handed to children.
#include "frontend/paths.h"

#include <gtest/gtest.h>

#include "frontend/platform/conventions.h"

namespace tarvrk {
namespace {

struct SeparatorCase {
    const PathConventions* paths;
    const char* path;
    size_t position;
    const char* folder;
};

TEST(Paths, LastSeparatorAndFolder) {
    const SeparatorCase cases[] = {
        {&windowsConventions, "D:\\a\\x.txt", 5, "D:\\a\\"},
        {&windowsConventions, "D:\\work\\photos", 8, "D:\\work\\"},
        {&windowsConventions, "D:\\pics\\", 8, "D:\\pics\\"},
        {&windowsConventions, "photos.tvrk", 0, ""},
        {&windowsConventions, "", 0, ""},
        {&windowsConventions, "a/b/c", 0, ""},  // only the backslash separates
        {&linuxConventions, "/home/u/a.txt", 8, "/home/u/"},
        {&linuxConventions, "/x", 1, "/"},
        {&linuxConventions, "a\\b", 0, ""},
        {&linuxConventions, "dir/sub/", 8, "dir/sub/"},
    };
    for (const SeparatorCase& c : cases) {
        EXPECT_EQ(c.position, lastSeparator(*c.paths, c.path)) << c.path;
        EXPECT_EQ(c.folder, folderOf(*c.paths, c.path)) << c.path;
    }
}

TEST(Paths, ArchiveNamesFoldCaseByteByByte) {
    const struct {
        const char* argument;
        bool archive;
    } cases[] = {
        {"D:\\in\\photos.tvrk", true},
        {"D:\\in\\PHOTOS.TVRK", true},
        {"x.TvRk", true},
        {".tvrk", true},
        {"tvrk", false},
        {"a.tvr", false},
        {"a_tvrk", false},
        {"a.tvrk.txt", false},
        {"a.tvrk ", false},
        {"\xC3\x84pfel.TVRK", true},
        {"a.tvr\xCB\x9A", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.archive, isArchiveName(c.argument)) << c.argument;
}

TEST(Paths, TarKeepsTheDotAndTheStemsCase) {
    EXPECT_EQ("D:\\in\\photos.tar", tarOfArchive("D:\\in\\photos.tvrk"));
    EXPECT_EQ("D:\\in\\PHOTOS.tar", tarOfArchive("D:\\in\\PHOTOS.TVRK"));
    EXPECT_EQ(".tar", tarOfArchive(".tvrk"));
}

TEST(Paths, ChildPathsNeverReadAsSwitchesOrStreams) {
    const struct {
        const PathConventions* paths;
        const char* path;
        const char* passed;
    } cases[] = {
        {&linuxConventions, "-sdel", "./-sdel"}, {&linuxConventions, ":x.tvrk", "./:x.tvrk"},
        {&linuxConventions, "a-b:c", "a-b:c"},   {&linuxConventions, "/abs/-x", "/abs/-x"},
        {&windowsConventions, "-r", ".\\-r"},    {&windowsConventions, "D:\\a\\x.txt", "D:\\a\\x.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.passed, childPath(*c.paths, c.path)) << c.path;
}

}  // namespace
}  // namespace tarvrk
