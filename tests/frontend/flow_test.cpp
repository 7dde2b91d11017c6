// The whole run on a fake system: which children run with which arguments,
// what is deleted, what is printed, and how the run ends.
#include "frontend/flow.h"

#include <gtest/gtest.h>

#include "frontend/platform/conventions.h"
#include "tests/frontend/fake_platform.h"

namespace tarvrk {
namespace {

using Lines = std::vector<std::string>;

const std::string title = "TarVRK Archiver v1.1\r\n";
const std::string emptyLine = "\r\r\n";

// The error ending on a console someone is sitting at.
std::string promptEnding(const std::string& message) {
    return emptyLine + message + "\r\n" + emptyLine + emptyLine + emptyLine + emptyLine +
           "Press any key to exit...\r\n";
}

// Windows conventions, both programs in C:\Bin.
Platform windowsSystem() {
    const Platform platform = fakePlatform(windowsConventions);
    fake.environment["PATH"] = "C:\\Bin";
    fake.entries = {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe"};
    return platform;
}

struct FlowCase {
    const char* name;
    ArgumentList arguments;
    std::vector<int> statuses;  // of the children, in the order they start
    Lines existing;             // entries there before the run
    Lines runs;                 // the children, arguments joined by '|'
    Lines removed;
    int exitStatus;
    const char* message;  // of the error ending; "" for success
};

void check(const FlowCase& c) {
    const Platform platform = windowsSystem();
    fake.statuses = c.statuses;
    fake.entries.insert(c.existing.begin(), c.existing.end());
    const int status = runTarVrk(platform, c.arguments);
    EXPECT_EQ(c.runs, eventsOf("run ")) << c.name;
    EXPECT_EQ(c.removed, eventsOf("remove ")) << c.name;
    EXPECT_EQ(c.exitStatus, status) << c.name;
    if (*c.message) {
        EXPECT_EQ(promptEnding(c.message), fake.err) << c.name;
        EXPECT_EQ("wait", fake.events.back()) << c.name;
    } else {
        EXPECT_EQ("", fake.err) << c.name;
        EXPECT_EQ(0u, eventsOf("wait").size()) << c.name;
    }
}

TEST(Flow, Compress) {
    const FlowCase cases[] = {
        {"one folder: tar and archive beside it",
         {"D:\\work\\photos"},
         {},
         {},
         {"7z|u|-ttar|D:\\work\\photos.tar|D:\\work\\photos", "vrk|D:\\work\\photos.tar|D:\\work\\photos.tvrk"},
         {"D:\\work\\photos.tar"},
         0,
         ""},
        {"a second argument names the Archive; later archives are passed over",
         {"D:\\a\\x.txt", "D:\\a\\old.tvrk"},
         {},
         {},
         {"7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\x.txt", "vrk|D:\\a\\Archive.tar|D:\\a\\Archive.tvrk"},
         {"D:\\a\\Archive.tar"},
         0,
         ""},
        {"items without a folder give Archive in the current folder",
         {"a.txt", "b.txt", "C:\\c dir\\c.bin"},
         {},
         {},
         {"7z|u|-ttar|Archive.tar|a.txt", "7z|u|-ttar|Archive.tar|b.txt", "7z|u|-ttar|Archive.tar|C:\\c dir\\c.bin",
          "vrk|Archive.tar|Archive.tvrk"},
         {"Archive.tar"},
         0,
         ""},
        {"an item ending in a backslash: .tar and .tvrk inside it",
         {"D:\\pics\\"},
         {},
         {},
         {"7z|u|-ttar|D:\\pics\\.tar|D:\\pics\\", "vrk|D:\\pics\\.tar|D:\\pics\\.tvrk"},
         {"D:\\pics\\.tar"},
         0,
         ""},
        {"an empty argument ends the list and leaves one item",
         {"D:\\a\\1", "", "D:\\a\\3"},
         {},
         {},
         {"7z|u|-ttar|D:\\a\\1.tar|D:\\a\\1", "vrk|D:\\a\\1.tar|D:\\a\\1.tvrk"},
         {"D:\\a\\1.tar"},
         0,
         ""},
        {"a tar there before is updated and deleted",
         {"D:\\w\\p"},
         {},
         {"D:\\w\\p.tar"},
         {"7z|u|-ttar|D:\\w\\p.tar|D:\\w\\p", "vrk|D:\\w\\p.tar|D:\\w\\p.tvrk"},
         {"D:\\w\\p.tar"},
         0,
         ""},
        {"7-Zip's warning (1) lets the run go on",
         {"D:\\a\\x", "D:\\a\\gone"},
         {0, 1},
         {},
         {"7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\x", "7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\gone",
          "vrk|D:\\a\\Archive.tar|D:\\a\\Archive.tvrk"},
         {"D:\\a\\Archive.tar"},
         0,
         ""},
        {"7-Zip fatal error on the second of three items: tar stays, no vrk",
         {"D:\\a\\1", "D:\\a\\2", "D:\\a\\3"},
         {0, 2},
         {},
         {"7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\1", "7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\2"},
         {},
         2,
         "ERROR: 7-Zip returned error code 2 (Fatal error)."},
        {"vrk fails: the tar is kept",
         {"D:\\a\\x"},
         {0, 1},
         {},
         {"7z|u|-ttar|D:\\a\\x.tar|D:\\a\\x", "vrk|D:\\a\\x.tar|D:\\a\\x.tvrk"},
         {},
         1,
         "ERROR: vrk returned error code 1."},
        {"vrk could not be started",
         {"D:\\a\\x"},
         {0, -1},
         {},
         {"7z|u|-ttar|D:\\a\\x.tar|D:\\a\\x", "vrk|D:\\a\\x.tar|D:\\a\\x.tvrk"},
         {},
         1,
         "ERROR: vrk returned error code -1 (Could not be started)."},
        {"paths are passed whole, quotes and all",
         {"D:\\a\\say \"hi\" & bye"},
         {},
         {},
         {"7z|u|-ttar|D:\\a\\say \"hi\" & bye.tar|D:\\a\\say \"hi\" & bye",
          "vrk|D:\\a\\say \"hi\" & bye.tar|D:\\a\\say \"hi\" & bye.tvrk"},
         {"D:\\a\\say \"hi\" & bye.tar"},
         0,
         ""},
    };
    for (const FlowCase& c : cases) check(c);
}

TEST(Flow, EveryArchiverFailureEndsTheRunWithItsOwnMessage) {
    const struct {
        int status;
        int exitStatus;
        const char* message;
    } failures[] = {
        {2, 2, "ERROR: 7-Zip returned error code 2 (Fatal error)."},
        {7, 7, "ERROR: 7-Zip returned error code 7 (Command line error)."},
        {8, 8, "ERROR: 7-Zip returned error code 8 (Not enough memory)."},
        {255, 255, "ERROR: 7-Zip returned error code 255 (Stopped by the user)."},
        {-1, 1, "ERROR: 7-Zip returned error code -1 (Could not be started)."},
        {137, 137, "ERROR: 7-Zip returned error code 137."},
    };
    for (const auto& f : failures) {
        check({"add", {"D:\\a\\x"}, {f.status}, {}, {"7z|u|-ttar|D:\\a\\x.tar|D:\\a\\x"}, {}, f.exitStatus, f.message});
        check({"unpack",
               {"D:\\a\\x.tvrk", "D:\\b\\y.tvrk"},
               {0, f.status},
               {},
               {"vrk|d|D:\\a\\x.tvrk|D:\\a\\x.tar", "7z|x|-oD:\\a\\|D:\\a\\x.tar"},
               {},
               f.exitStatus,
               f.message});
    }
}

TEST(Flow, Extract) {
    const FlowCase cases[] = {
        {"an upper-case archive",
         {"D:\\in\\PHOTOS.TVRK"},
         {},
         {},
         {"vrk|d|D:\\in\\PHOTOS.TVRK|D:\\in\\PHOTOS.tar", "7z|x|-oD:\\in\\|D:\\in\\PHOTOS.tar"},
         {"D:\\in\\PHOTOS.tar"},
         0,
         ""},
        {"several archives, each into its own folder; items passed over",
         {"D:\\a\\one.tvrk", "D:\\a\\notes.txt", "D:\\b\\two.tvrk"},
         {},
         {},
         {"vrk|d|D:\\a\\one.tvrk|D:\\a\\one.tar", "7z|x|-oD:\\a\\|D:\\a\\one.tar",
          "vrk|d|D:\\b\\two.tvrk|D:\\b\\two.tar", "7z|x|-oD:\\b\\|D:\\b\\two.tar"},
         {"D:\\a\\one.tar", "D:\\b\\two.tar"},
         0,
         ""},
        {"an archive without a folder is unpacked into the current folder",
         {"photos.tvrk"},
         {},
         {},
         {"vrk|d|photos.tvrk|photos.tar", "7z|x|photos.tar"},
         {"photos.tar"},
         0,
         ""},
        {"7-Zip's warning (1) lets the run go on",
         {"D:\\a\\1.tvrk", "D:\\a\\2.TvRk"},
         {0, 1},
         {},
         {"vrk|d|D:\\a\\1.tvrk|D:\\a\\1.tar", "7z|x|-oD:\\a\\|D:\\a\\1.tar", "vrk|d|D:\\a\\2.TvRk|D:\\a\\2.tar",
          "7z|x|-oD:\\a\\|D:\\a\\2.tar"},
         {"D:\\a\\1.tar", "D:\\a\\2.tar"},
         0,
         ""},
        {"a tar that is there already is left alone and nothing runs",
         {"D:\\in\\photos.tvrk"},
         {},
         {"D:\\in\\photos.tar"},
         {},
         {},
         1,
         "ERROR: \"D:\\in\\photos.tar\" already exists; move it away to extract "
         "\"D:\\in\\photos.tvrk\"."},
        {"the check comes for each archive in its turn",
         {"D:\\a\\one.tvrk", "D:\\b\\two.tvrk"},
         {},
         {"D:\\b\\two.tar"},
         {"vrk|d|D:\\a\\one.tvrk|D:\\a\\one.tar", "7z|x|-oD:\\a\\|D:\\a\\one.tar"},
         {"D:\\a\\one.tar"},
         1,
         "ERROR: \"D:\\b\\two.tar\" already exists; move it away to extract "
         "\"D:\\b\\two.tvrk\"."},
        {"vrk fails: no unpacking, the tar stays",
         {"D:\\a\\x.tvrk", "D:\\a\\y.tvrk"},
         {1},
         {},
         {"vrk|d|D:\\a\\x.tvrk|D:\\a\\x.tar"},
         {},
         1,
         "ERROR: vrk returned error code 1."},
        {"an empty argument ends the list",
         {"D:\\a\\1.tvrk", "", "D:\\a\\2.tvrk"},
         {},
         {},
         {"vrk|d|D:\\a\\1.tvrk|D:\\a\\1.tar", "7z|x|-oD:\\a\\|D:\\a\\1.tar"},
         {"D:\\a\\1.tar"},
         0,
         ""},
    };
    for (const FlowCase& c : cases) check(c);
}

TEST(Flow, EndingsBeforeAnythingRuns) {
    const struct {
        const char* name;
        ArgumentList arguments;
        Lines entries;
        const char* message;
        bool compressorSought;
    } cases[] = {
        {"no arguments", {}, {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe"}, "ERROR: No files or folders to compress.", false},
        {"an empty first argument",
         {"", "D:\\a\\x"},
         {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe"},
         "ERROR: No files or folders to compress.",
         false},
        {"no 7-Zip: the compressor is not looked for",
         {"D:\\a\\x"},
         {"C:\\Bin\\vrk.exe"},
         "ERROR: Could not find \"7z.exe\" or \"7za.exe\" in the path.",
         false},
        {"no compressor, whichever the direction",
         {"D:\\a\\x.tvrk"},
         {"C:\\Bin\\7za.exe"},
         "ERROR: Could not find \"vrk.exe\" in the path.",
         true},
    };
    for (const auto& c : cases) {
        const Platform platform = fakePlatform(windowsConventions);
        fake.environment["PATH"] = "C:\\Bin";
        fake.entries.insert(c.entries.begin(), c.entries.end());
        EXPECT_EQ(1, runTarVrk(platform, c.arguments)) << c.name;
        EXPECT_EQ(title, fake.out.substr(0, title.size())) << c.name;
        EXPECT_EQ(promptEnding(c.message), fake.err) << c.name;
        EXPECT_EQ(0u, eventsOf("run ").size()) << c.name;
        bool sought = false;
        for (const std::string& probe : fake.probes) sought |= probe == "C:\\Bin\\vrk.exe";
        EXPECT_EQ(c.compressorSought, sought) << c.name;
    }
}

TEST(Flow, ConsoleLinesOfASuccessfulCompression) {
    const Platform platform = windowsSystem();
    ASSERT_EQ(0, runTarVrk(platform, {"D:\\a\\x", "D:\\a\\y"}));
    // The window is cleared first; then title, notice and an empty line; the
    // only other line is the empty one just before the compressor runs.
    ASSERT_EQ(9u, fake.events.size());
    const std::string notice = fake.events[2];
    EXPECT_EQ("out:", notice.substr(0, 4));
    EXPECT_GT(notice.size(), 6u);
    EXPECT_EQ("\r\n", notice.substr(notice.size() - 2));
    const Lines expected = {"clear",
                            "out:" + title,
                            notice,
                            "out:" + emptyLine,
                            "run 7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\x",
                            "run 7z|u|-ttar|D:\\a\\Archive.tar|D:\\a\\y",
                            "out:" + emptyLine,
                            "run vrk|D:\\a\\Archive.tar|D:\\a\\Archive.tvrk",
                            "remove D:\\a\\Archive.tar"};
    EXPECT_EQ(expected, fake.events);
    EXPECT_EQ("", fake.err);
}

TEST(Flow, NoKeyboardMeansNoPromptAndNoWait) {
    const Platform platform = windowsSystem();
    fake.keyboard = false;
    fake.statuses = {2};
    EXPECT_EQ(2, runTarVrk(platform, {"D:\\a\\x"}));
    EXPECT_EQ(emptyLine + "ERROR: 7-Zip returned error code 2 (Fatal error).\r\n", fake.err);
    EXPECT_EQ(0u, eventsOf("wait").size());
}

TEST(Flow, LinuxConventions) {
    const Platform platform = fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/lib/p7zip/7z", "/usr/bin/vrk"};
    EXPECT_EQ(0, runTarVrk(platform, {"-sdel", "/home/u/b c", "/home/u/o.tvrk"}));
    EXPECT_EQ(
        (Lines{"7z|u|-ttar|Archive.tar|./-sdel", "7z|u|-ttar|Archive.tar|/home/u/b c", "vrk|Archive.tar|Archive.tvrk"}),
        eventsOf("run "));
    EXPECT_EQ("/usr/bin:/usr/lib/p7zip", fake.environment["PATH"]);
    EXPECT_EQ("TarVRK Archiver v1.1\n", fake.out.substr(0, 21));
    EXPECT_EQ("\n\n", fake.out.substr(fake.out.size() - 2));

    fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/bin/7za", "/usr/bin/vrk"};
    fake.statuses = {0, 2};
    EXPECT_EQ(2, runTarVrk(platform, {":x.tvrk"}));
    EXPECT_EQ((Lines{"vrk|d|./:x.tvrk|./:x.tar", "7za|x|./:x.tar"}), eventsOf("run "));
    EXPECT_EQ("\nERROR: 7-Zip returned error code 2 (Fatal error).\n\n\n\n\nPress any key to exit...\n", fake.err);
}

}  // namespace
}  // namespace tarvrk
