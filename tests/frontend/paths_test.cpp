// How arguments are taken apart: separators, archive names, tar names and
// paths handed to children.
#include "frontend/paths.h"

#include <gtest/gtest.h>

#include "frontend/platform/conventions.h"

namespace tarvrk {
namespace {

// One row of the separator table: the conventions to use, the input path, the position
// lastSeparator must return and the folder folderOf must return.
struct SeparatorCase {
    const PathConventions* paths;
    const char* path;
    // One past the last separator, or 0 when there is none. For "D:\\a\\x.txt" the backslash at
    // index 4 gives 5, and for "D:\\pics\\" (8 bytes) the final backslash gives 8.
    size_t position;
    const char* folder;
};

// Each system's conventions name a single separator, so a slash under Windows and a backslash
// under Linux are ordinary bytes. A path with no separator, or an empty one, yields position 0 and
// an empty folder.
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
        // The folder is the path's first `position` bytes, so it keeps its trailing separator:
        // "/x" gives "/", not "".
        EXPECT_EQ(c.folder, folderOf(*c.paths, c.path)) << c.path;
    }
}

// The ".tvrk" suffix is matched with ASCII case folding on each byte. A name that is only the
// suffix counts. A trailing blank, an underscore for the dot, a further suffix, or non-ASCII bytes
// in place of a letter all fail, and an empty argument is no archive.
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
    // isArchiveName takes no conventions, so the test is the same on both systems.
    for (const auto& c : cases) EXPECT_EQ(c.archive, isArchiveName(c.argument)) << c.argument;
}

// Only the five-byte suffix is replaced, and always by lowercase ".tar". For "PHOTOS.TVRK" that
// gives "PHOTOS.tar", and the bare ".tvrk" gives ".tar".
TEST(Paths, TarKeepsTheDotAndTheStemsCase) {
    EXPECT_EQ("D:\\in\\photos.tar", tarOfArchive("D:\\in\\photos.tvrk"));
    EXPECT_EQ("D:\\in\\PHOTOS.tar", tarOfArchive("D:\\in\\PHOTOS.TVRK"));
    EXPECT_EQ(".tar", tarOfArchive(".tvrk"));
}

// A relative path whose first byte is '-', ':' or '@' gets the current-folder prefix, built from
// the conventions' separator, so a child cannot read it as a switch, stream or list file. The same
// bytes later in the name, or at the start of an absolute path, leave it unchanged.
TEST(Paths, ChildPathsNeverReadAsSwitchesOrStreams) {
    const struct {
        const PathConventions* paths;
        const char* path;
        const char* passed;
    } cases[] = {
        {&linuxConventions, "-sdel", "./-sdel"},
        {&linuxConventions, ":x.tvrk", "./:x.tvrk"},
        {&linuxConventions, "@list", "./@list"},
        {&linuxConventions, "a@b", "a@b"},
        {&windowsConventions, "@list", ".\\@list"},
        {&linuxConventions, "a-b:c", "a-b:c"},
        {&linuxConventions, "/abs/-x", "/abs/-x"},
        {&windowsConventions, "-r", ".\\-r"},
        {&windowsConventions, "D:\\a\\x.txt", "D:\\a\\x.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.passed, childPath(*c.paths, c.path)) << c.path;
}

// withoutTrailingSeparators drops every trailing separator but leaves a lone root. nameOf returns
// the part after the last separator, empty for the root. namesDotFolder gets the untrimmed path
// and is true only when that last part is exactly "." or "..".
TEST(Paths, NamesAsUsersTypeThem) {
    const struct {
        const PathConventions* paths;
        const char* path;
        const char* trimmed;
        const char* name;  // of the trimmed path
        bool dotFolder;
    } cases[] = {
        {&linuxConventions, "photos/", "photos", "photos", false},
        {&linuxConventions, "a/photos//", "a/photos", "photos", false},
        {&linuxConventions, "/", "/", "", false},
        {&linuxConventions, "///", "/", "", false},
        {&linuxConventions, ".", ".", ".", true},
        {&linuxConventions, "./", ".", ".", true},
        {&linuxConventions, "..", "..", "..", true},
        {&linuxConventions, "a/../", "a/..", "..", true},
        {&linuxConventions, "...", "...", "...", false},
        {&linuxConventions, ".hidden", ".hidden", ".hidden", false},
        {&windowsConventions, "D:\\pics\\", "D:\\pics", "pics", false},
        {&windowsConventions, "..\\", "..", "..", true},
        {&windowsConventions, "a/.", "a/.", "a/.", false},  // only the backslash separates
    };
    for (const auto& c : cases) {
        // nameOf is given the trimmed path, so "a/photos//" names "photos" and not an empty final
        // part.
        const std::string trimmed = withoutTrailingSeparators(*c.paths, c.path);
        EXPECT_EQ(c.trimmed, trimmed) << c.path;
        EXPECT_EQ(c.name, nameOf(*c.paths, trimmed)) << c.path;
        EXPECT_EQ(c.dotFolder, namesDotFolder(*c.paths, c.path)) << c.path;
    }
}

// The prefix is the archive's folder, a dot, the archive's whole file name with its case, and a
// dash. Because of the leading dot, a name starting with '-' such as "-x.TVRK" cannot begin the
// folder name.
TEST(Paths, PrivateFolderBesideTheArchive) {
    EXPECT_EQ("D:\\in\\.photos.tvrk-", privateFolderPrefix(windowsConventions, "D:\\in\\photos.tvrk"));
    EXPECT_EQ(".Archive.tvrk-", privateFolderPrefix(linuxConventions, "Archive.tvrk"));
    EXPECT_EQ("/h/.-x.TVRK-", privateFolderPrefix(linuxConventions, "/h/-x.TVRK"));
    // A long archive name is cut to 64 bytes, never inside a UTF-8 sequence,
    // so that the folder's name (with "." and "-XXXXXX") stays far below 255.
    const std::string longName(250, 'n');
    // The file name here is 255 bytes, so cutting it to its first 64 bytes leaves only 'n's and
    // drops the suffix.
    EXPECT_EQ("/h/." + std::string(64, 'n') + "-", privateFolderPrefix(linuxConventions, "/h/" + longName + ".tvrk"));
    const std::string accented = std::string(63, 'a') + "\xc3\xa9" + longName;  // é straddles byte 64
    // The 63 ASCII bytes put the two-byte sequence at bytes 63 and 64. Cutting at 64 would split
    // it, so the whole sequence goes and 63 bytes remain. With no folder in the path, the prefix
    // starts with the dot.
    EXPECT_EQ("." + std::string(63, 'a') + "-", privateFolderPrefix(linuxConventions, accented + ".tvrk"));
}

}  // namespace
}  // namespace tarvrk
