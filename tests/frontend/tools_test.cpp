// Finding 7-Zip and the compressor: the install folder, the PATH walk, and
// the messages when a program is missing.
#include "frontend/tools.h"

#include <gtest/gtest.h>

#include "frontend/platform/conventions.h"
#include "tests/frontend/fake_platform.h"

namespace tarvrk {
namespace {

using Paths = std::vector<std::string>;

// One findInPath scenario: the conventions, the PATH value, which paths exist on the fake
// platform, the expected result, and the exact probes.
struct SearchCase {
    const char* name;
    const PathConventions* paths;
    const char* pathVariable;
    Paths entries;
    bool found;
    Paths probes;  // exactly the paths asked about, in order
};

// PATH is split at the conventions' list separator (';' or ':'), and empty pieces are skipped.
// Each entry is then joined as written to the separator, the name and the program suffix, with no
// trimming, unquoting or collapsing of separators. That is why "C:\\Tools\\" probes a doubled
// backslash that the fake does not hold. The first existing probe ends the walk, and an empty PATH
// probes nothing.
TEST(FindInPath, WalksTheEntriesAsWritten) {
    const SearchCase cases[] = {
        {"doubled and final separators are passed over",
         &windowsConventions,
         "C:\\Tools;;C:\\Bin;",
         {},
         false,
         {"C:\\Tools\\vrk.exe", "C:\\Bin\\vrk.exe"}},
        {"a leading separator is passed over",
         &windowsConventions,
         ";C:\\Bin",
         {"C:\\Bin\\vrk.exe"},
         true,
         {"C:\\Bin\\vrk.exe"}},
        {"the first match ends the search",
         &windowsConventions,
         "C:\\A;C:\\B;C:\\C",
         {"C:\\B\\vrk.exe", "C:\\C\\vrk.exe"},
         true,
         {"C:\\A\\vrk.exe", "C:\\B\\vrk.exe"}},
        {"an entry ending in a backslash gets a second one",
         &windowsConventions,
         "C:\\Tools\\",
         {"C:\\Tools\\vrk.exe"},
         false,
         {"C:\\Tools\\\\vrk.exe"}},
        {"a quoted entry keeps its quotes and never matches",
         &windowsConventions,
         "\"C:\\Program Files\\vrk\"",
         {"C:\\Program Files\\vrk\\vrk.exe"},
         false,
         {"\"C:\\Program Files\\vrk\"\\vrk.exe"}},
        {"blanks are not trimmed", &windowsConventions, " C:\\Bin", {"C:\\Bin\\vrk.exe"}, false, {" C:\\Bin\\vrk.exe"}},
        {"an entry of the bare program name counts, folder or file",
         &windowsConventions,
         "C:\\Bin",
         {"C:\\Bin\\vrk.exe"},
         true,
         {"C:\\Bin\\vrk.exe"}},
        {"an empty PATH searches nothing", &windowsConventions, "", {"\\vrk.exe"}, false, {}},
        {"the current folder only when listed", &windowsConventions, ".", {".\\vrk.exe"}, true, {".\\vrk.exe"}},
        {"linux entries are split at colons, no suffix",
         &linuxConventions,
         "/usr/local/bin::/usr/bin:",
         {"/usr/bin/vrk"},
         true,
         {"/usr/local/bin/vrk", "/usr/bin/vrk"}},
        {"linux: an entry ending in a slash gets a second one",
         &linuxConventions,
         "/opt/vrk/",
         {"/opt/vrk/vrk"},
         false,
         {"/opt/vrk//vrk"}},
        {"linux: a semicolon is part of the entry", &linuxConventions, "/a;/b", {"/b/vrk"}, false, {"/a;/b/vrk"}},
    };
    for (const SearchCase& c : cases) {
        // The exact comparison of probes below relies on the fake holding no entries or probes
        // left over from the previous case.
        const Platform platform = fakePlatform(*c.paths);
        fake.environment["PATH"] = c.pathVariable;
        fake.entries.insert(c.entries.begin(), c.entries.end());
        // "vrk" is given without a suffix; under Windows conventions ".exe" is added to every
        // probe.
        EXPECT_EQ(c.found, findInPath(platform, "vrk")) << c.name;
        EXPECT_EQ(c.probes, fake.probes) << c.name;
    }
}

// One locateArchiver scenario: the expected command name written through the pointer, and the PATH
// the fake holds afterwards.
struct ArchiverCase {
    const char* name;
    const PathConventions* paths;
    // PATH stays unset.
    const char* pathVariable;  // nullptr: PATH is unset
    Paths entries;
    bool found;
    const char* command;
    const char* pathAfter;
};

// The install folder's 7z is tried first. When it exists, the command is "7z" and the folder is
// appended to PATH after the list separator, which gives a leading ";" when PATH was unset, and
// PATH itself is not searched. Otherwise 7z anywhere in PATH wins over an earlier 7za, and 7za is
// used only alone. When neither is found the result is false, the command is empty and PATH is
// unchanged; 7zr does not count.
TEST(LocateArchiver, InstallFolderFirstThen7zThen7za) {
    const ArchiverCase cases[] = {
        {"install folder: 7z, folder appended, PATH not searched",
         &windowsConventions,
         "C:\\Bin",
         {"C:\\Program Files\\7-Zip\\7z.exe", "C:\\Bin\\7za.exe"},
         true,
         "7z",
         "C:\\Bin;C:\\Program Files\\7-Zip"},
        {"install folder with PATH unset",
         &windowsConventions,
         nullptr,
         {"C:\\Program Files\\7-Zip\\7z.exe"},
         true,
         "7z",
         ";C:\\Program Files\\7-Zip"},
        {"7z in PATH",
         &windowsConventions,
         "C:\\A;C:\\B",
         {"C:\\B\\7z.exe", "C:\\A\\7za.exe"},
         true,
         "7z",
         "C:\\A;C:\\B"},
        {"only 7za in PATH", &windowsConventions, "C:\\A;C:\\B", {"C:\\B\\7za.exe"}, true, "7za", "C:\\A;C:\\B"},
        {"neither", &windowsConventions, "C:\\A", {"C:\\A\\7zr.exe"}, false, "", "C:\\A"},
        {"linux install folder",
         &linuxConventions,
         "/usr/bin",
         {"/usr/lib/p7zip/7z"},
         true,
         "7z",
         "/usr/bin:/usr/lib/p7zip"},
        {"linux 7za in PATH",
         &linuxConventions,
         "/usr/bin:/opt/bin",
         {"/opt/bin/7za"},
         true,
         "7za",
         "/usr/bin:/opt/bin"},
    };
    for (const ArchiverCase& c : cases) {
        const Platform platform = fakePlatform(*c.paths);
        if (c.pathVariable) fake.environment["PATH"] = c.pathVariable;
        fake.entries.insert(c.entries.begin(), c.entries.end());
        std::string command;
        EXPECT_EQ(c.found, locateArchiver(platform, &command)) << c.name;
        EXPECT_EQ(c.command, command) << c.name;
        // The expected PATH is read back from the fake's environment, where locateArchiver writes
        // the appended folder.
        EXPECT_EQ(c.pathAfter, fake.environment["PATH"]) << c.name;
    }
}

// When the install folder holds 7z, exactly one probe is made: that program itself.
TEST(LocateArchiver, InstallFolderProbedFirstAndPathLeftAlone) {
    const Platform platform = fakePlatform(windowsConventions);
    fake.environment["PATH"] = "C:\\Bin";
    fake.entries = {"C:\\Program Files\\7-Zip\\7z.exe"};
    std::string command;
    ASSERT_TRUE(locateArchiver(platform, &command));
    EXPECT_EQ(Paths{"C:\\Program Files\\7-Zip\\7z.exe"}, fake.probes);
}

// locateArchiver must run first. The install folder it appended is then the last PATH entry that
// locateCompressor walks, so vrk.exe there is found and is the last probe.
TEST(LocateCompressor, AlsoSearchesTheAppendedInstallFolder) {
    const Platform platform = fakePlatform(windowsConventions);
    fake.environment["PATH"] = "C:\\Bin";
    fake.entries = {"C:\\Program Files\\7-Zip\\7z.exe", "C:\\Program Files\\7-Zip\\vrk.exe"};
    std::string command;
    ASSERT_TRUE(locateArchiver(platform, &command));
    EXPECT_TRUE(locateCompressor(platform));
    EXPECT_EQ("C:\\Program Files\\7-Zip\\vrk.exe", fake.probes.back());
}

// The program names carry the conventions' suffix: ".exe" under Windows and nothing under Linux.
TEST(NotFoundMessages, NameTheProgramsAsEachSystemCallsThem) {
    EXPECT_EQ("ERROR: Could not find \"7z.exe\" or \"7za.exe\" in the path.",
              archiverNotFoundMessage(windowsConventions));
    EXPECT_EQ("ERROR: Could not find \"vrk.exe\" in the path.", compressorNotFoundMessage(windowsConventions));
    EXPECT_EQ("ERROR: Could not find \"7z\" or \"7za\" in the path.", archiverNotFoundMessage(linuxConventions));
    EXPECT_EQ("ERROR: Could not find \"vrk\" in the path.", compressorNotFoundMessage(linuxConventions));
}

}  // namespace
}  // namespace tarvrk
