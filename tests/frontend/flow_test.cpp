// The whole run on a fake system: which children run with which arguments,
// what is deleted, what is printed, and how the run ends.
#include "frontend/flow.h"

#include <gtest/gtest.h>

#include <map>

#include "frontend/platform/conventions.h"
#include "tests/frontend/fake_platform.h"

namespace tarvrk {
namespace {

using Lines = std::vector<std::string>;

const std::string title = "TarVRK Archiver v1.1\r\n";
const std::string emptyLine = "\r\r\n";

// The error ending on a console someone is sitting at.
std::string promptEnding(const Lines& message) {
    std::string text = emptyLine;
    for (const std::string& line : message) text += line + "\r\n";
    return text + emptyLine + emptyLine + emptyLine + emptyLine + "Press any key to exit...\r\n";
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
    ArgumentList arguments;     // each non-empty one exists as a file unless `kinds` says otherwise
    std::vector<int> statuses;  // of the children, in the order they start
    Lines existing;             // more entries there before the run; they must stay
    std::map<std::string, ItemKind> kinds;
    Lines runs;   // the children, "[folder] " when not run in the current one, arguments joined by '|'
    Lines files;  // what the run did to the file system, in order
    int exitStatus;
    Lines message;  // of the error ending; empty for success
};

void check(const FlowCase& c) {
    const Platform platform = windowsSystem();
    fake.statuses = c.statuses;
    for (const std::string& argument : c.arguments) {
        if (!argument.empty()) fake.entries.insert(argument);
    }
    fake.entries.insert(c.existing.begin(), c.existing.end());
    fake.kinds.insert(c.kinds.begin(), c.kinds.end());
    const int status = runTarVrk(platform, c.arguments);
    EXPECT_EQ(c.runs, eventsOf("run ")) << c.name;
    EXPECT_EQ(c.files, fileEvents()) << c.name;
    EXPECT_EQ(c.exitStatus, status) << c.name;
    for (const std::string& entry : c.existing) EXPECT_EQ(1u, fake.entries.count(entry)) << c.name << ": " << entry;
    if (!c.message.empty()) {
        EXPECT_EQ(promptEnding(c.message), fake.err) << c.name;
        EXPECT_EQ("wait", fake.events.back()) << c.name;
    } else {
        EXPECT_EQ("", fake.err) << c.name;
        EXPECT_EQ(0u, eventsOf("wait").size()) << c.name;
    }
}

// The file events of a run that made `archive` through the private folder
// `folder` holding `tar`.
Lines madeThrough(const std::string& folder, const std::string& tar, const std::string& archive) {
    const std::string packed = folder + "\\" + archive.substr(archive.rfind('\\') + 1);
    return {"mkdir " + folder, "rename " + packed + " > " + archive, "remove " + folder + "\\" + tar,
            "rmdir " + folder};
}

// ... that extracted through `folder` holding `tar`.
Lines extractedThrough(const std::string& folder, const std::string& tar) {
    return {"mkdir " + folder, "remove " + folder + "\\" + tar, "rmdir " + folder};
}

const char* const fatal = "ERROR: 7-Zip returned error code 2 (Fatal error).";

TEST(Flow, Compress) {
    const FlowCase cases[] = {
        {"one folder: the archive beside it, made in a private folder",
         {"D:\\work\\photos"},
         {},
         {},
         {{"D:\\work\\photos", ItemFolder}},
         {"7z|u|-ttar|-spd|D:\\work\\.photos.tvrk-XXXXXX\\photos.tar|D:\\work\\photos",
          "vrk|D:\\work\\.photos.tvrk-XXXXXX\\photos.tar|D:\\work\\.photos.tvrk-XXXXXX\\photos.tvrk"},
         madeThrough("D:\\work\\.photos.tvrk-XXXXXX", "photos.tar", "D:\\work\\photos.tvrk"),
         0,
         {}},
        {"a user's own tar and archive of that name: the tar is untouched, the archive replaced whole",
         {"D:\\w\\p"},
         {},
         {"D:\\w\\p.tar", "D:\\w\\p.tvrk"},
         {},
         {"7z|u|-ttar|-spd|D:\\w\\.p.tvrk-XXXXXX\\p.tar|D:\\w\\p",
          "vrk|D:\\w\\.p.tvrk-XXXXXX\\p.tar|D:\\w\\.p.tvrk-XXXXXX\\p.tvrk"},
         madeThrough("D:\\w\\.p.tvrk-XXXXXX", "p.tar", "D:\\w\\p.tvrk"),
         0,
         {}},
        {"a second argument names the Archive; later archives are passed over",
         {"D:\\a\\x.txt", "D:\\a\\old.tvrk"},
         {},
         {"D:\\a\\Archive.tar"},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\x.txt",
          "vrk|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough("D:\\a\\.Archive.tvrk-XXXXXX", "Archive.tar", "D:\\a\\Archive.tvrk"),
         0,
         {}},
        {"items without a folder give Archive in the current folder; a link is an item",
         {"a.txt", "b.txt", "C:\\c dir\\c.bin"},
         {},
         {},
         {{"b.txt", ItemLink}},
         {"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|a.txt",
          "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|b.txt",
          "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|C:\\c dir\\c.bin",
          "vrk|.Archive.tvrk-XXXXXX\\Archive.tar|.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough(".Archive.tvrk-XXXXXX", "Archive.tar", "Archive.tvrk"),
         0,
         {}},
        {"trailing backslashes are dropped from the archive's name",
         {"D:\\pics\\\\"},
         {},
         {},
         {{"D:\\pics\\\\", ItemFolder}},
         {"7z|u|-ttar|-spd|D:\\.pics.tvrk-XXXXXX\\pics.tar|D:\\pics\\\\",
          "vrk|D:\\.pics.tvrk-XXXXXX\\pics.tar|D:\\.pics.tvrk-XXXXXX\\pics.tvrk"},
         madeThrough("D:\\.pics.tvrk-XXXXXX", "pics.tar", "D:\\pics.tvrk"),
         0,
         {}},
        {"names 7-Zip would read as a list file or a switch get a folder in front",
         {"@list", "-sdel"},
         {},
         {},
         {},
         {"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|.\\@list",
          "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|.\\-sdel",
          "vrk|.Archive.tvrk-XXXXXX\\Archive.tar|.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough(".Archive.tvrk-XXXXXX", "Archive.tar", "Archive.tvrk"),
         0,
         {}},
        {"7-Zip's warning (1): the archive is made, the run ends non-zero",
         {"D:\\a\\x", "D:\\a\\y"},
         {0, 1},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\x",
          "7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\y",
          "vrk|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough("D:\\a\\.Archive.tvrk-XXXXXX", "Archive.tar", "D:\\a\\Archive.tvrk"),
         1,
         {"ERROR: 7-Zip reported warnings; see its messages above."}},
        {"7-Zip fatal error on the second of three items: the tar stays and is named, no vrk",
         {"D:\\a\\1", "D:\\a\\2", "D:\\a\\3"},
         {0, 2},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\1",
          "7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\2"},
         {"mkdir D:\\a\\.Archive.tvrk-XXXXXX"},
         2,
         {fatal,
          "The intermediate folder \"D:\\a\\.Archive.tvrk-XXXXXX\" is kept, with "
          "\"D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar\" in it."}},
        {"vrk fails: the tar is kept",
         {"D:\\a\\x"},
         {0, 1},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\x",
          "vrk|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\.x.tvrk-XXXXXX\\x.tvrk"},
         {"mkdir D:\\a\\.x.tvrk-XXXXXX"},
         1,
         {"ERROR: vrk returned error code 1.",
          "The intermediate folder \"D:\\a\\.x.tvrk-XXXXXX\" is kept, with \"D:\\a\\.x.tvrk-XXXXXX\\x.tar\" in it."}},
        {"7-Zip could not be started: the empty private folder goes",
         {"D:\\a\\x"},
         {-1},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\x"},
         {"mkdir D:\\a\\.x.tvrk-XXXXXX", "rmdir D:\\a\\.x.tvrk-XXXXXX"},
         1,
         {"ERROR: 7-Zip returned error code -1 (Could not be started)."}},
        {"paths are passed whole, quotes and all",
         {"D:\\a\\say \"hi\" & bye"},
         {},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX\\say \"hi\" & bye.tar|D:\\a\\say \"hi\" & bye",
          "vrk|D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX\\say \"hi\" & bye.tar|D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX\\say "
          "\"hi\" & bye.tvrk"},
         madeThrough("D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX", "say \"hi\" & bye.tar", "D:\\a\\say \"hi\" & bye.tvrk"),
         0,
         {}},
    };
    for (const FlowCase& c : cases) check(c);
}

// Whatever is wrong with a name ends the run before anything is created.
TEST(Flow, NamesThatCannotBeTakenEndTheRunFirst) {
    const FlowCase cases[] = {
        {"a missing item among others",
         {"D:\\a\\x", "D:\\a\\gone"},
         {},
         {},
         {{"D:\\a\\gone", ItemMissing}},
         {},
         {},
         1,
         {"ERROR: \"D:\\a\\gone\" does not exist."}},
        {"a pipe or a device",
         {"D:\\a\\p"},
         {},
         {},
         {{"D:\\a\\p", ItemOther}},
         {},
         {},
         1,
         {"ERROR: \"D:\\a\\p\" is not a regular file, folder or symbolic link."}},
        {"an empty argument, which once ended the list",
         {"D:\\a\\1", "", "D:\\a\\3"},
         {},
         {},
         {},
         {},
         {},
         1,
         {"ERROR: Argument 2 is empty; it names nothing."}},
        {"the archive's name is taken by a folder",
         {"D:\\a\\x"},
         {},
         {},
         {{"D:\\a\\x.tvrk", ItemFolder}},
         {},
         {},
         1,
         {"ERROR: \"D:\\a\\x.tvrk\" is in the way: it is not a file."}},
        {"a missing archive; the items passed over are not checked",
         {"D:\\a\\x.tvrk", "D:\\a\\gone.txt", "D:\\a\\y.tvrk"},
         {},
         {},
         {{"D:\\a\\gone.txt", ItemMissing}, {"D:\\a\\y.tvrk", ItemMissing}},
         {},
         {},
         1,
         {"ERROR: \"D:\\a\\y.tvrk\" does not exist."}},
        {"an archive that is a folder",
         {"D:\\a\\x.tvrk"},
         {},
         {},
         {{"D:\\a\\x.tvrk", ItemFolder}},
         {},
         {},
         1,
         {"ERROR: \"D:\\a\\x.tvrk\" is not a file."}},
        {"a root folder has no name for the archive",
         {"\\\\"},
         {},
         {},
         {{"\\\\", ItemFolder}},
         {},
         {},
         1,
         {"ERROR: \"\\\\\" has no name to call the archive by."}},
    };
    for (const FlowCase& c : cases) check(c);
}

TEST(Flow, AFolderHoldingAPipeIsNamedByThePipe) {
    const Platform platform = windowsSystem();
    fake.entries.insert("D:\\a\\dir");
    fake.kinds["D:\\a\\dir"] = ItemFolder;
    fake.otherInside["D:\\a\\dir"] = "D:\\a\\dir\\sub\\fifo";
    EXPECT_EQ(1, runTarVrk(platform, {"D:\\a\\dir"}));
    EXPECT_EQ(promptEnding({"ERROR: \"D:\\a\\dir\\sub\\fifo\" is not a regular file, folder or symbolic link."}),
              fake.err);
    EXPECT_EQ(0u, eventsOf("run ").size());
    EXPECT_EQ(0u, fileEvents().size());
}

TEST(Flow, DotFoldersAreNamedByTheFolderTheyStandFor) {
    const struct {
        ArgumentList arguments;
        const char* archive;
        Lines items;  // as 7-Zip gets them
    } cases[] = {
        {{"."}, "D:\\me\\photos.tvrk", {"D:\\me\\photos"}},
        {{"..\\"}, "D:\\me.tvrk", {"D:\\me"}},
        {{".", "x.txt"}, "D:\\me\\Archive.tvrk", {"D:\\me\\photos", "x.txt"}},
    };
    for (const auto& c : cases) {
        const Platform platform = windowsSystem();
        fake.fullPaths = {{".", "D:\\me\\photos"}, {"..\\", "D:\\me"}};
        for (const std::string& argument : c.arguments) fake.entries.insert(argument);
        fake.kinds["."] = fake.kinds["..\\"] = ItemFolder;
        EXPECT_EQ(0, runTarVrk(platform, c.arguments)) << c.archive;
        Lines items;
        for (const std::string& run : eventsOf("run 7z|u|")) items.push_back(run.substr(run.rfind('|') + 1));
        EXPECT_EQ(c.items, items) << c.archive;
        EXPECT_EQ(1u, fake.entries.count(c.archive)) << c.archive;
    }
}

TEST(Flow, FailuresAroundThePrivateFolder) {
    {
        const Platform platform = windowsSystem();
        fake.entries.insert("D:\\a\\x");
        fake.privateFolderFails = true;
        EXPECT_EQ(1, runTarVrk(platform, {"D:\\a\\x"}));
        EXPECT_EQ(promptEnding({"ERROR: Could not make a private folder beside \"D:\\a\\x.tvrk\"."}), fake.err);
        EXPECT_EQ(0u, eventsOf("run ").size());
    }
    {
        const Platform platform = windowsSystem();
        fake.entries.insert("D:\\a\\x");
        fake.replaceFails = true;
        EXPECT_EQ(1, runTarVrk(platform, {"D:\\a\\x"}));
        EXPECT_EQ(promptEnding({"ERROR: Could not put the archive in place as \"D:\\a\\x.tvrk\".",
                                "The intermediate folder \"D:\\a\\.x.tvrk-XXXXXX\" is kept, with "
                                "\"D:\\a\\.x.tvrk-XXXXXX\\x.tar\" in it."}),
                  fake.err);
        EXPECT_EQ(0u, fake.entries.count("D:\\a\\x.tvrk"));
    }
}

TEST(Flow, AStopRequestEndsTheRunAfterTheChildWithoutAPrompt) {
    const struct {
        ArgumentList arguments;
        size_t stopDuring;
        size_t runs;
    } cases[] = {
        {{"D:\\a\\x", "D:\\a\\y"}, 1, 1},  // while 7-Zip adds, even if it ends well
        {{"D:\\a\\x"}, 2, 2},              // while vrk compresses
        {{"D:\\a\\x.tvrk"}, 1, 1},         // while vrk restores
        {{"D:\\a\\x.tvrk"}, 2, 2},         // while 7-Zip unpacks
    };
    for (const auto& c : cases) {
        const Platform platform = windowsSystem();
        for (const std::string& argument : c.arguments) fake.entries.insert(argument);
        fake.stopDuring = c.stopDuring;
        EXPECT_EQ(143, runTarVrk(platform, c.arguments)) << c.stopDuring;
        EXPECT_EQ(c.runs, eventsOf("run ").size()) << c.stopDuring;
        EXPECT_EQ(0u, eventsOf("wait").size()) << c.stopDuring;
        EXPECT_EQ(emptyLine + "ERROR: Stopped on request.\r\n", fake.err.substr(0, emptyLine.size() + 28));
        EXPECT_EQ(0u, eventsOf("rename ").size()) << c.stopDuring;
    }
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
        {137, 137, "ERROR: 7-Zip returned error code 137."},
    };
    for (const auto& f : failures) {
        check({"add",
               {"D:\\a\\x"},
               {f.status},
               {},
               {},
               {"7z|u|-ttar|-spd|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\x"},
               {"mkdir D:\\a\\.x.tvrk-XXXXXX"},
               f.exitStatus,
               {f.message,
                "The intermediate folder \"D:\\a\\.x.tvrk-XXXXXX\" is kept, with "
                "\"D:\\a\\.x.tvrk-XXXXXX\\x.tar\" in it."}});
        check({"unpack",
               {"D:\\a\\x.tvrk", "D:\\b\\y.tvrk"},
               {0, f.status},
               {},
               {},
               {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXXX\\x.tar", "[D:\\a\\] 7z|x|-spd|.x.tvrk-XXXXXX\\x.tar"},
               {"mkdir D:\\a\\.x.tvrk-XXXXXX"},
               f.exitStatus,
               {f.message,
                "The intermediate folder \"D:\\a\\.x.tvrk-XXXXXX\" is kept, with "
                "\"D:\\a\\.x.tvrk-XXXXXX\\x.tar\" in it."}});
    }
}

TEST(Flow, Extract) {
    const FlowCase cases[] = {
        {"an upper-case archive, beside a user's tar of its name that stays untouched",
         {"D:\\in\\PHOTOS.TVRK"},
         {},
         {"D:\\in\\PHOTOS.tar"},
         {},
         {"vrk|d|D:\\in\\PHOTOS.TVRK|D:\\in\\.PHOTOS.TVRK-XXXXXX\\PHOTOS.tar",
          "[D:\\in\\] 7z|x|-spd|.PHOTOS.TVRK-XXXXXX\\PHOTOS.tar"},
         extractedThrough("D:\\in\\.PHOTOS.TVRK-XXXXXX", "PHOTOS.tar"),
         0,
         {}},
        {"several archives, each into its own folder; items passed over",
         {"D:\\a\\one.tvrk", "D:\\a\\notes.txt", "D:\\b\\two.tvrk"},
         {},
         {},
         {},
         {"vrk|d|D:\\a\\one.tvrk|D:\\a\\.one.tvrk-XXXXXX\\one.tar", "[D:\\a\\] 7z|x|-spd|.one.tvrk-XXXXXX\\one.tar",
          "vrk|d|D:\\b\\two.tvrk|D:\\b\\.two.tvrk-XXXXXX\\two.tar", "[D:\\b\\] 7z|x|-spd|.two.tvrk-XXXXXX\\two.tar"},
         {"mkdir D:\\a\\.one.tvrk-XXXXXX", "remove D:\\a\\.one.tvrk-XXXXXX\\one.tar", "rmdir D:\\a\\.one.tvrk-XXXXXX",
          "mkdir D:\\b\\.two.tvrk-XXXXXX", "remove D:\\b\\.two.tvrk-XXXXXX\\two.tar", "rmdir D:\\b\\.two.tvrk-XXXXXX"},
         0,
         {}},
        {"an archive without a folder is unpacked in the current folder; a link to one will do",
         {"photos.tvrk"},
         {},
         {},
         {{"photos.tvrk", ItemLink}},
         {"vrk|d|photos.tvrk|.photos.tvrk-XXXXXX\\photos.tar", "7z|x|-spd|.photos.tvrk-XXXXXX\\photos.tar"},
         extractedThrough(".photos.tvrk-XXXXXX", "photos.tar"),
         0,
         {}},
        {"7-Zip's warning (1): the run goes on and ends non-zero",
         {"D:\\a\\1.tvrk", "D:\\a\\2.TvRk"},
         {0, 1},
         {},
         {},
         {"vrk|d|D:\\a\\1.tvrk|D:\\a\\.1.tvrk-XXXXXX\\1.tar", "[D:\\a\\] 7z|x|-spd|.1.tvrk-XXXXXX\\1.tar",
          "vrk|d|D:\\a\\2.TvRk|D:\\a\\.2.TvRk-XXXXXX\\2.tar", "[D:\\a\\] 7z|x|-spd|.2.TvRk-XXXXXX\\2.tar"},
         {"mkdir D:\\a\\.1.tvrk-XXXXXX", "remove D:\\a\\.1.tvrk-XXXXXX\\1.tar", "rmdir D:\\a\\.1.tvrk-XXXXXX",
          "mkdir D:\\a\\.2.TvRk-XXXXXX", "remove D:\\a\\.2.TvRk-XXXXXX\\2.tar", "rmdir D:\\a\\.2.TvRk-XXXXXX"},
         1,
         {"ERROR: 7-Zip reported warnings; see its messages above."}},
        {"7-Zip could not be started to unpack: the restored tar is kept",
         {"D:\\a\\x.tvrk"},
         {0, -1},
         {},
         {},
         {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXXX\\x.tar", "[D:\\a\\] 7z|x|-spd|.x.tvrk-XXXXXX\\x.tar"},
         {"mkdir D:\\a\\.x.tvrk-XXXXXX"},
         1,
         {"ERROR: 7-Zip returned error code -1 (Could not be started).",
          "The intermediate folder \"D:\\a\\.x.tvrk-XXXXXX\" is kept, with \"D:\\a\\.x.tvrk-XXXXXX\\x.tar\" in it."}},
        {"vrk fails: no unpacking, the empty private folder goes",
         {"D:\\a\\x.tvrk", "D:\\a\\y.tvrk"},
         {1},
         {},
         {},
         {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXXX\\x.tar"},
         {"mkdir D:\\a\\.x.tvrk-XXXXXX", "rmdir D:\\a\\.x.tvrk-XXXXXX"},
         1,
         {"ERROR: vrk returned error code 1."}},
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
        {"an empty first argument",
         {"", "D:\\a\\x"},
         {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe"},
         "ERROR: No files or folders to compress.",
         false},
        {"no 7-Zip: the compressor is not looked for",
         {"D:\\a\\x"},
         {"C:\\Bin\\vrk.exe", "D:\\a\\x"},
         "ERROR: Could not find \"7z.exe\" or \"7za.exe\" in the path.",
         false},
        {"no compressor, whichever the direction",
         {"D:\\a\\x.tvrk"},
         {"C:\\Bin\\7za.exe", "D:\\a\\x.tvrk"},
         "ERROR: Could not find \"vrk.exe\" in the path.",
         true},
    };
    for (const auto& c : cases) {
        const Platform platform = fakePlatform(windowsConventions);
        fake.environment["PATH"] = "C:\\Bin";
        fake.entries.insert(c.entries.begin(), c.entries.end());
        EXPECT_EQ(1, runTarVrk(platform, c.arguments)) << c.name;
        EXPECT_EQ(title, fake.out.substr(0, title.size())) << c.name;
        EXPECT_EQ(promptEnding({c.message}), fake.err) << c.name;
        EXPECT_EQ(0u, eventsOf("run ").size()) << c.name;
        EXPECT_EQ(0u, fileEvents().size()) << c.name;
        bool sought = false;
        for (const std::string& probe : fake.probes) sought |= probe == "C:\\Bin\\vrk.exe";
        EXPECT_EQ(c.compressorSought, sought) << c.name;
    }
}

// Usage, help and version: printed as they are, no window cleared, no title,
// no key awaited, nothing looked for or run.
TEST(Flow, UsageHelpAndVersion) {
    const struct {
        ArgumentList arguments;
        int status;
        bool toErr;
        const char* firstLine;
    } cases[] = {
        {{}, 2, true, "Usage: TarVRK ITEM..."},
        {{"-h"}, 0, false, "Usage: TarVRK ITEM..."},
        {{"--help"}, 0, false, "Usage: TarVRK ITEM..."},
        {{"-V"}, 0, false, "TarVRK " VRK_VERSION_STRING ", stream format " VRK_STREAM_FORMAT "\r\n"},
        {{"--version"}, 0, false, "TarVRK " VRK_VERSION_STRING ", stream format " VRK_STREAM_FORMAT "\r\n"},
    };
    for (const auto& c : cases) {
        const Platform platform = windowsSystem();
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(c.status, runTarVrk(platform, c.arguments)) << label;
        const std::string& text = c.toErr ? fake.err : fake.out;
        EXPECT_EQ(c.firstLine, text.substr(0, std::string(c.firstLine).size())) << label;
        EXPECT_EQ("", c.toErr ? fake.out : fake.err) << label;
        for (const std::string& event : fake.events) {
            EXPECT_EQ(c.toErr ? "err:" : "out:", event.substr(0, 4)) << label;
        }
        EXPECT_EQ(0u, fake.probes.size()) << label;
    }
    // The version is one line; the usage says where 7-Zip is looked for.
    const Platform platform = windowsSystem();
    runTarVrk(platform, {"--version"});
    EXPECT_EQ(1u, fake.events.size());
    windowsSystem();
    runTarVrk(platform, {"--help"});
    EXPECT_NE(std::string::npos, fake.out.find("C:\\Program Files\\7-Zip"));
}

TEST(Flow, HelpAmongOtherArgumentsIsAnItem) {
    const Platform platform = windowsSystem();
    fake.entries = {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe", "--help", "x"};
    EXPECT_EQ(0, runTarVrk(platform, {"--help", "x"}));
    EXPECT_EQ((Lines{"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|.\\--help",
                     "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|x",
                     "vrk|.Archive.tvrk-XXXXXX\\Archive.tar|.Archive.tvrk-XXXXXX\\Archive.tvrk"}),
              eventsOf("run "));
}

TEST(Flow, ConsoleLinesOfASuccessfulCompression) {
    const Platform platform = windowsSystem();
    fake.entries.insert({"D:\\a\\x", "D:\\a\\y"});
    ASSERT_EQ(0, runTarVrk(platform, {"D:\\a\\x", "D:\\a\\y"}));
    // The window is cleared first; then title, notice and an empty line; the
    // only other line is the empty one just before the compressor runs.
    ASSERT_EQ(12u, fake.events.size());
    const std::string notice = fake.events[2];
    EXPECT_EQ("out:", notice.substr(0, 4));
    EXPECT_GT(notice.size(), 6u);
    EXPECT_EQ("\r\n", notice.substr(notice.size() - 2));
    const std::string folder = "D:\\a\\.Archive.tvrk-XXXXXX";
    const Lines expected = {"clear",
                            "out:" + title,
                            notice,
                            "out:" + emptyLine,
                            "mkdir " + folder,
                            "run 7z|u|-ttar|-spd|" + folder + "\\Archive.tar|D:\\a\\x",
                            "run 7z|u|-ttar|-spd|" + folder + "\\Archive.tar|D:\\a\\y",
                            "out:" + emptyLine,
                            "run vrk|" + folder + "\\Archive.tar|" + folder + "\\Archive.tvrk",
                            "rename " + folder + "\\Archive.tvrk > D:\\a\\Archive.tvrk",
                            "remove " + folder + "\\Archive.tar",
                            "rmdir " + folder};
    EXPECT_EQ(expected, fake.events);
    EXPECT_EQ("", fake.err);
}

TEST(Flow, NoKeyboardMeansNoPromptAndNoWait) {
    const Platform platform = windowsSystem();
    fake.entries.insert("D:\\a\\x");
    fake.keyboard = false;
    fake.statuses = {2};
    EXPECT_EQ(2, runTarVrk(platform, {"D:\\a\\x"}));
    EXPECT_EQ(emptyLine + "ERROR: 7-Zip returned error code 2 (Fatal error).\r\n" +
                  "The intermediate folder \"D:\\a\\.x.tvrk-XXXXXX\" is kept, with "
                  "\"D:\\a\\.x.tvrk-XXXXXX\\x.tar\" in it.\r\n",
              fake.err);
    EXPECT_EQ(0u, eventsOf("wait").size());
}

TEST(Flow, LinuxConventions) {
    const Platform platform = fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/lib/p7zip/7z", "/usr/bin/vrk", "-sdel", "/home/u/b c", "@list", "photos/"};
    fake.kinds["photos/"] = ItemFolder;
    EXPECT_EQ(0, runTarVrk(platform, {"-sdel", "/home/u/b c", "@list", "/home/u/o.tvrk"}));
    EXPECT_EQ((Lines{"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX/Archive.tar|./-sdel",
                     "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX/Archive.tar|/home/u/b c",
                     "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX/Archive.tar|./@list",
                     "vrk|.Archive.tvrk-XXXXXX/Archive.tar|.Archive.tvrk-XXXXXX/Archive.tvrk"}),
              eventsOf("run "));
    EXPECT_EQ(madeThrough(".Archive.tvrk-XXXXXX", "Archive.tar", "Archive.tvrk").size(), fileEvents().size());
    EXPECT_EQ("rmdir .Archive.tvrk-XXXXXX", fileEvents().back());
    EXPECT_EQ("/usr/bin:/usr/lib/p7zip", fake.environment["PATH"]);
    EXPECT_EQ("TarVRK Archiver v1.1\n", fake.out.substr(0, 21));
    EXPECT_EQ("\n\n", fake.out.substr(fake.out.size() - 2));

    fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/lib/p7zip/7z", "/usr/bin/vrk", "photos/"};
    fake.kinds["photos/"] = ItemFolder;
    EXPECT_EQ(0, runTarVrk(platform, {"photos/"}));
    EXPECT_EQ("7z|u|-ttar|-spd|.photos.tvrk-XXXXXX/photos.tar|photos/", eventsOf("run ").front());
    EXPECT_EQ(1u, fake.entries.count("photos.tvrk"));

    fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/bin/7za", "/usr/bin/vrk", ":x.tvrk"};
    fake.statuses = {0, 2};
    EXPECT_EQ(2, runTarVrk(platform, {":x.tvrk"}));
    EXPECT_EQ((Lines{"vrk|d|./:x.tvrk|.:x.tvrk-XXXXXX/:x.tar", "7za|x|-spd|.:x.tvrk-XXXXXX/:x.tar"}), eventsOf("run "));
    EXPECT_EQ(
        "\nERROR: 7-Zip returned error code 2 (Fatal error).\n"
        "The intermediate folder \".:x.tvrk-XXXXXX\" is kept, with \".:x.tvrk-XXXXXX/:x.tar\" in it.\n"
        "\n\n\n\nPress any key to exit...\n",
        fake.err);
}

}  // namespace
}  // namespace tarvrk
