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

// Console lines under Windows conventions end in "\r\n"; LinuxConventions checks the "\n" form.
const std::string title = "TarVRK Archiver v1.1\r\n";
// The text an empty line becomes on the console under these conventions.
const std::string emptyLine = "\r\r\n";

// The error ending on a console someone is sitting at.
std::string promptEnding(const Lines& message) {
    // The whole error output when a keyboard is present: one empty line, the message lines, four
    // more empty lines, then the key prompt. checkOn compares fake.err against it exactly.
    std::string text = emptyLine;
    for (const std::string& line : message) text += line + "\r\n";
    return text + emptyLine + emptyLine + emptyLine + emptyLine + "Press any key to exit...\r\n";
}

// Windows conventions, both programs in C:\Bin.
Platform windowsSystem() {
    // fakePlatform resets `fake`, so PATH and the two programs must be set after it, and `entries`
    // is replaced outright.
    const Platform platform = fakePlatform(windowsConventions);
    fake.environment["PATH"] = "C:\\Bin";
    fake.entries = {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe"};
    return platform;
}

// One run, given as its arguments and scripted statuses, together with everything it is expected
// to do.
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

// Runs the case on the system `fake` holds now.
void checkOn(const FlowCase& c) {
    // No reset here, so whatever windowsSystem and the caller set up, such as `unpacked`, survives
    // into the run.
    const Platform platform = fakePlatform(windowsConventions, false);
    fake.statuses = c.statuses;
    for (const std::string& argument : c.arguments) {
        if (!argument.empty()) fake.entries.insert(argument);
    }
    fake.entries.insert(c.existing.begin(), c.existing.end());
    // Case kinds are added to the empty map windowsSystem leaves; insert would not overwrite a key
    // that is already present.
    fake.kinds.insert(c.kinds.begin(), c.kinds.end());
    const int status = runTarVrk(platform, c.arguments);
    EXPECT_EQ(c.runs, eventsOf("run ")) << c.name;
    EXPECT_EQ(c.files, fileEvents()) << c.name;
    EXPECT_EQ(c.exitStatus, status) << c.name;
    // Each pre-existing entry must still be there once the run ends, whatever the run did.
    for (const std::string& entry : c.existing) EXPECT_EQ(1u, fake.entries.count(entry)) << c.name << ": " << entry;
    if (!c.message.empty()) {
        EXPECT_EQ(promptEnding(c.message), fake.err) << c.name;
        // A failed run with a keyboard present ends by waiting for a key; a successful one never
        // waits.
        EXPECT_EQ("wait", fake.events.back()) << c.name;
    } else {
        EXPECT_EQ("", fake.err) << c.name;
        EXPECT_EQ(0u, eventsOf("wait").size()) << c.name;
    }
}

void check(const FlowCase& c) {
    windowsSystem();
    checkOn(c);
}

// The file events of a run that made `archive` through the private folder
// `folder`.
Lines madeThrough(const std::string& folder, const std::string& archive) {
    // The archive's last path part inside the private folder. With no backslash, rfind gives npos,
    // npos + 1 wraps to 0, and the whole name is used: "Archive.tvrk" becomes folder\Archive.tvrk.
    const std::string packed = folder + "\\" + archive.substr(archive.rfind('\\') + 1);
    return {"mkdir " + folder, "rename " + packed + " > " + archive, "rmtree " + folder};
}

// ... that unpacked into the private folder `prefix`XXXXXX, the tar in
// `prefix`XXXXX2, and moved the one entry "photos" into `destination`.
Lines extractedThrough(const std::string& prefix, const std::string& destination) {
    // XXXXXX is made first and is where 7-Zip unpacks; XXXXX2 holds the tar vrk restores. They are
    // removed in reverse order after the move.
    return {"mkdir " + prefix + "XXXXXX", "mkdir " + prefix + "XXXXX2",
            "move " + prefix + "XXXXXX\\photos > " + destination + "photos", "rmtree " + prefix + "XXXXX2",
            "rmtree " + prefix + "XXXXXX"};
}

// ... that failed before anything moved.
Lines extractFailed(const std::string& prefix) {
    return {"mkdir " + prefix + "XXXXXX", "mkdir " + prefix + "XXXXX2", "rmtree " + prefix + "XXXXX2",
            "rmtree " + prefix + "XXXXXX"};
}

// Status 2 is reported with this text and also becomes the run's exit status.
const char* const fatal = "ERROR: 7-Zip returned error code 2 (Fatal error).";

TEST(Flow, Compress) {
    const FlowCase cases[] = {
        {"one folder: the archive beside it, made in a private folder",
         {"D:\\work\\photos"},
         {},
         {},
         {{"D:\\work\\photos", ItemFolder}},
         {"7z|u|-ttar|-spd|D:\\work\\.photos.tvrk-XXXXXX\\photos.tar|D:\\work\\photos",
          "vrk|3|D:\\work\\.photos.tvrk-XXXXXX\\photos.tar|D:\\work\\.photos.tvrk-XXXXXX\\photos.tvrk"},
         madeThrough("D:\\work\\.photos.tvrk-XXXXXX", "D:\\work\\photos.tvrk"),
         0,
         {}},
        {"a user's own tar and archive of that name: the tar is untouched, the archive replaced whole",
         {"D:\\w\\p"},
         {},
         {"D:\\w\\p.tar", "D:\\w\\p.tvrk"},
         {},
         {"7z|u|-ttar|-spd|D:\\w\\.p.tvrk-XXXXXX\\p.tar|D:\\w\\p",
          "vrk|3|D:\\w\\.p.tvrk-XXXXXX\\p.tar|D:\\w\\.p.tvrk-XXXXXX\\p.tvrk"},
         madeThrough("D:\\w\\.p.tvrk-XXXXXX", "D:\\w\\p.tvrk"),
         0,
         {}},
        {"a second argument names the Archive; later archives are passed over",
         {"D:\\a\\x.txt", "D:\\a\\old.tvrk"},
         {},
         {"D:\\a\\Archive.tar"},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\x.txt",
          "vrk|3|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough("D:\\a\\.Archive.tvrk-XXXXXX", "D:\\a\\Archive.tvrk"),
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
          "vrk|3|.Archive.tvrk-XXXXXX\\Archive.tar|.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough(".Archive.tvrk-XXXXXX", "Archive.tvrk"),
         0,
         {}},
        {"trailing backslashes are dropped from the archive's name",
         {"D:\\pics\\\\"},
         {},
         {},
         {{"D:\\pics\\\\", ItemFolder}},
         {"7z|u|-ttar|-spd|D:\\.pics.tvrk-XXXXXX\\pics.tar|D:\\pics\\\\",
          "vrk|3|D:\\.pics.tvrk-XXXXXX\\pics.tar|D:\\.pics.tvrk-XXXXXX\\pics.tvrk"},
         madeThrough("D:\\.pics.tvrk-XXXXXX", "D:\\pics.tvrk"),
         0,
         {}},
        {"names 7-Zip would read as a list file or a switch get a folder in front",
         {"@list", "-sdel"},
         {},
         {},
         {},
         {"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|.\\@list",
          "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|.\\-sdel",
          "vrk|3|.Archive.tvrk-XXXXXX\\Archive.tar|.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough(".Archive.tvrk-XXXXXX", "Archive.tvrk"),
         0,
         {}},
        {"7-Zip's warning (1): the archive is made, the run ends non-zero",
         {"D:\\a\\x", "D:\\a\\y"},
         {0, 1},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\x",
          "7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\y",
          "vrk|3|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tvrk"},
         madeThrough("D:\\a\\.Archive.tvrk-XXXXXX", "D:\\a\\Archive.tvrk"),
         1,
         {"ERROR: 7-Zip reported warnings; see its messages above."}},
        {"7-Zip fatal error on the second of three items: the tar stays and is named, no vrk",
         {"D:\\a\\1", "D:\\a\\2", "D:\\a\\3"},
         {0, 2},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\1",
          "7z|u|-ttar|-spd|D:\\a\\.Archive.tvrk-XXXXXX\\Archive.tar|D:\\a\\2"},
         {"mkdir D:\\a\\.Archive.tvrk-XXXXXX", "rmtree D:\\a\\.Archive.tvrk-XXXXXX"},
         2,
         {fatal}},
        {"vrk fails: the tar is kept",
         {"D:\\a\\x"},
         {0, 1},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\x",
          "vrk|3|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\.x.tvrk-XXXXXX\\x.tvrk"},
         {"mkdir D:\\a\\.x.tvrk-XXXXXX", "rmtree D:\\a\\.x.tvrk-XXXXXX"},
         1,
         {"ERROR: vrk returned error code 1."}},
        {"7-Zip could not be started: the empty private folder goes",
         {"D:\\a\\x"},
         {-1},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\x"},
         {"mkdir D:\\a\\.x.tvrk-XXXXXX", "rmtree D:\\a\\.x.tvrk-XXXXXX"},
         1,
         {"ERROR: 7-Zip returned error code -1 (Could not be started)."}},
        {"paths are passed whole, quotes and all",
         {"D:\\a\\say \"hi\" & bye"},
         {},
         {},
         {},
         {"7z|u|-ttar|-spd|D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX\\say \"hi\" & bye.tar|D:\\a\\say \"hi\" & bye",
          "vrk|3|D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX\\say \"hi\" & bye.tar|D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX\\say "
          "\"hi\" & bye.tvrk"},
         madeThrough("D:\\a\\.say \"hi\" & bye.tvrk-XXXXXX", "D:\\a\\say \"hi\" & bye.tvrk"),
         0,
         {}},
    };
    // check starts each case on a fresh system, so no state carries over from one case to the
    // next.
    for (const FlowCase& c : cases) check(c);
}

// Whatever is wrong with a name ends the run before anything is created.
TEST(Flow, NamesThatCannotBeTakenEndTheRunFirst) {
    // Each case runs no child, touches no file and exits 1.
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
    // The archive name in "the archive's name is taken by a folder" is only in `kinds`, which
    // kindOf consults before `entries`.
    for (const FlowCase& c : cases) check(c);
}

// Only the folder is passed; the pipe is reported through otherEntryWithin, and the error names
// that nested path rather than the folder.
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

// "." and "..\" are replaced by their full paths, both in the archive's name and location and in
// what 7-Zip is given. Plain items such as x.txt pass through as written.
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
        // Set after windowsSystem, since its reset would otherwise clear them.
        fake.fullPaths = {{".", "D:\\me\\photos"}, {"..\\", "D:\\me"}};
        for (const std::string& argument : c.arguments) fake.entries.insert(argument);
        fake.kinds["."] = fake.kinds["..\\"] = ItemFolder;
        EXPECT_EQ(0, runTarVrk(platform, c.arguments)) << c.archive;
        Lines items;
        // The item is whatever follows the last '|' of each add command.
        for (const std::string& run : eventsOf("run 7z|u|")) items.push_back(run.substr(run.rfind('|') + 1));
        EXPECT_EQ(c.items, items) << c.archive;
        // The archive exists only if the final rename happened.
        EXPECT_EQ(1u, fake.entries.count(c.archive)) << c.archive;
    }
}

// Two independent runs, each on a fresh system.
TEST(Flow, FailuresAroundThePrivateFolder) {
    {
        const Platform platform = windowsSystem();
        fake.entries.insert("D:\\a\\x");
        // When the private folder cannot be made, the run stops before any child starts.
        fake.privateFolderFails = true;
        EXPECT_EQ(1, runTarVrk(platform, {"D:\\a\\x"}));
        EXPECT_EQ(promptEnding({"ERROR: Could not make a private folder beside \"D:\\a\\x.tvrk\"."}), fake.err);
        EXPECT_EQ(0u, eventsOf("run ").size());
    }
    {
        const Platform platform = windowsSystem();
        fake.entries.insert("D:\\a\\x");
        // vrk has already produced its output here, but the refused rename means no archive
        // appears beside the item.
        fake.replaceFails = true;
        EXPECT_EQ(1, runTarVrk(platform, {"D:\\a\\x"}));
        EXPECT_EQ(promptEnding({"ERROR: Could not put the archive in place as \"D:\\a\\x.tvrk\"."}), fake.err);
        EXPECT_EQ(0u, fake.entries.count("D:\\a\\x.tvrk"));
    }
}

TEST(Flow, AStopRequestEndsTheRunAfterTheChildWithoutAPrompt) {
    // stopDuring counts children from 1; the run count shows the run ends right after that child,
    // with no later child started.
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
        // A stop request gives exit 143 and no wait, even though a keyboard is present.
        EXPECT_EQ(143, runTarVrk(platform, c.arguments)) << c.stopDuring;
        EXPECT_EQ(c.runs, eventsOf("run ").size()) << c.stopDuring;
        EXPECT_EQ(0u, eventsOf("wait").size()) << c.stopDuring;
        // The first 28 characters after the empty line are the 26-character message plus "\r\n";
        // any text after them is not checked.
        EXPECT_EQ(emptyLine + "ERROR: Stopped on request.\r\n", fake.err.substr(0, emptyLine.size() + 28));
        EXPECT_EQ(0u, eventsOf("rename ").size()) << c.stopDuring;
    }
}

// Each scripted status becomes the exit status. Known codes get a name in the message; 137 does
// not.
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
               {"mkdir D:\\a\\.x.tvrk-XXXXXX", "rmtree D:\\a\\.x.tvrk-XXXXXX"},
               f.exitStatus,
               {f.message}});
        // The first archive's vrk succeeds and its 7z fails, so the second archive, y.tvrk, never
        // gets a child of its own.
        check({"unpack",
               {"D:\\a\\x.tvrk", "D:\\b\\y.tvrk"},
               {0, f.status},
               {},
               {},
               {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXX2\\x.tar",
                "[D:\\a\\.x.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.x.tvrk-XXXXX2\\x.tar"},
               extractFailed("D:\\a\\.x.tvrk-"),
               f.exitStatus,
               {f.message}});
    }
}

// The loop below sets `unpacked` to one entry, "photos", for every case.
TEST(Flow, Extract) {
    const FlowCase cases[] = {
        {"an upper-case archive, beside a user's tar of its name that stays untouched",
         {"D:\\in\\PHOTOS.TVRK"},
         {},
         {"D:\\in\\PHOTOS.tar"},
         {},
         {"vrk|d|D:\\in\\PHOTOS.TVRK|D:\\in\\.PHOTOS.TVRK-XXXXX2\\PHOTOS.tar",
          "[D:\\in\\.PHOTOS.TVRK-XXXXXX] 7z|x|-ttar|-spd|..\\.PHOTOS.TVRK-XXXXX2\\PHOTOS.tar"},
         extractedThrough("D:\\in\\.PHOTOS.TVRK-", "D:\\in\\"),
         0,
         {}},
        {"several archives, each into its own folder; items passed over",
         {"D:\\a\\one.tvrk", "D:\\a\\notes.txt", "D:\\b\\two.tvrk"},
         {},
         {},
         {},
         {"vrk|d|D:\\a\\one.tvrk|D:\\a\\.one.tvrk-XXXXX2\\one.tar",
          "[D:\\a\\.one.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.one.tvrk-XXXXX2\\one.tar",
          "vrk|d|D:\\b\\two.tvrk|D:\\b\\.two.tvrk-XXXXX2\\two.tar",
          "[D:\\b\\.two.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.two.tvrk-XXXXX2\\two.tar"},
         [] {
             // Concatenates the file events of the two archives in the order they were handled.
             Lines both = extractedThrough("D:\\a\\.one.tvrk-", "D:\\a\\");
             const Lines second = extractedThrough("D:\\b\\.two.tvrk-", "D:\\b\\");
             both.insert(both.end(), second.begin(), second.end());
             return both;
         }(),
         0,
         {}},
        {"an archive without a folder is unpacked in the current folder; a link to one will do",
         {"photos.tvrk"},
         {},
         {},
         {{"photos.tvrk", ItemLink}},
         {"vrk|d|photos.tvrk|.photos.tvrk-XXXXX2\\photos.tar",
          "[.photos.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.photos.tvrk-XXXXX2\\photos.tar"},
         extractedThrough(".photos.tvrk-", ""),
         0,
         {}},
        {"7-Zip's warning (1): the run goes on and ends non-zero",
         {"D:\\a\\1.tvrk"},
         {0, 1},
         {},
         {},
         {"vrk|d|D:\\a\\1.tvrk|D:\\a\\.1.tvrk-XXXXX2\\1.tar",
          "[D:\\a\\.1.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.1.tvrk-XXXXX2\\1.tar"},
         extractedThrough("D:\\a\\.1.tvrk-", "D:\\a\\"),
         1,
         {"ERROR: 7-Zip reported warnings; see its messages above."}},
        {"7-Zip could not be started to unpack: nothing is left",
         {"D:\\a\\x.tvrk"},
         {0, -1},
         {},
         {},
         {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXX2\\x.tar",
          "[D:\\a\\.x.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.x.tvrk-XXXXX2\\x.tar"},
         extractFailed("D:\\a\\.x.tvrk-"),
         1,
         {"ERROR: 7-Zip returned error code -1 (Could not be started)."}},
        {"vrk fails: no unpacking, nothing is left",
         {"D:\\a\\x.tvrk", "D:\\a\\y.tvrk"},
         {1},
         {},
         {},
         {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXX2\\x.tar"},
         extractFailed("D:\\a\\.x.tvrk-"),
         1,
         {"ERROR: vrk returned error code 1."}},
        {"an entry of the archive is there already: nothing moves, nothing is left",
         {"D:\\a\\x.tvrk"},
         {},
         {"D:\\a\\photos\\p.txt"},
         {{"D:\\a\\photos", ItemFolder}},
         {"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXX2\\x.tar",
          "[D:\\a\\.x.tvrk-XXXXXX] 7z|x|-ttar|-spd|..\\.x.tvrk-XXXXX2\\x.tar"},
         extractFailed("D:\\a\\.x.tvrk-"),
         1,
         {"ERROR: \"D:\\a\\photos\" already exists; nothing was unpacked."}},
    };
    for (const FlowCase& c : cases) {
        windowsSystem();
        fake.unpacked = {"photos"};
        // No reset in checkOn, so the `unpacked` list set above reaches the fake unpack.
        checkOn(c);
    }
}

// Asked once on a console, the user lets the archives replace what is there:
// the old entries go aside, the new come in, and the old go at the end.
TEST(Flow, ReplacingIsAskedOnceForTheWholeRun) {
    // The existing D:\a\photos clashes with what both archives hold, but the question is logged
    // only once.
    for (const bool yes : {true, false}) {
        const Platform platform = windowsSystem();
        fake.unpacked = {"photos"};
        fake.answerYes = yes;
        fake.entries.insert({"D:\\a\\x.tvrk", "D:\\a\\y.tvrk", "D:\\a\\photos"});
        const int status = runTarVrk(platform, {"D:\\a\\x.tvrk", "D:\\a\\y.tvrk"});
        EXPECT_EQ(1u, eventsOf("ask ").size()) << yes;
        EXPECT_EQ("\"D:\\a\\photos\" already exists. Replace what the archives hold? [y/N] ", eventsOf("ask ")[0]);
        if (yes) {
            EXPECT_EQ(0, status);
            // Each archive sets the old entry aside in a third private folder, XXXXX3, before
            // moving its own entry in. For y.tvrk, the entry set aside is the one x.tvrk just put
            // there.
            EXPECT_EQ(
                (Lines{"D:\\a\\photos > D:\\a\\.x.tvrk-XXXXX3\\photos", "D:\\a\\.x.tvrk-XXXXXX\\photos > D:\\a\\photos",
                       "D:\\a\\photos > D:\\a\\.y.tvrk-XXXXX3\\photos",
                       "D:\\a\\.y.tvrk-XXXXXX\\photos > D:\\a\\photos"}),
                eventsOf("move "));
        } else {
            EXPECT_EQ(1, status);
            EXPECT_EQ(0u, eventsOf("move ").size());
        }
        // Either way, D:\a\photos exists at the end.
        EXPECT_EQ(1u, fake.entries.count("D:\\a\\photos"));
        // No private folder, and nothing inside one, is left behind.
        for (const std::string& entry : fake.entries) EXPECT_EQ(std::string::npos, entry.find("XXXX")) << entry;
    }
}

// The second of two entries cannot move: the first goes back, and the
// destination is as it was.
TEST(Flow, AMoveThatFailsIsUndone) {
    const Platform platform = windowsSystem();
    fake.unpacked = {"a", "b"};
    fake.entries.insert("D:\\w\\x.tvrk");
    fake.moveFailsTo = "D:\\w\\b";
    EXPECT_EQ(1, runTarVrk(platform, {"D:\\w\\x.tvrk"}));
    // The move of "a" succeeds, the move to D:\w\b is refused, and "a" is moved back into its
    // private folder.
    EXPECT_EQ((Lines{"D:\\w\\.x.tvrk-XXXXXX\\a > D:\\w\\a", "D:\\w\\a > D:\\w\\.x.tvrk-XXXXXX\\a"}), eventsOf("move "));
    EXPECT_EQ(promptEnding({"ERROR: Could not move \"D:\\w\\b\" into place."}), fake.err);
    // The entries end up exactly as before the run: the programs and the archive, with no tar and
    // no unpacked names left.
    EXPECT_EQ((std::set<std::string>{"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe", "D:\\w\\x.tvrk"}), fake.entries);
}

// Items are stored under their last path part: two alike end the run before
// anything is made, byte for byte on Linux, blind to case on Windows.
TEST(Flow, ItemsThatWouldBeStoredUnderOneNameEndTheRunFirst) {
    // Names compare byte for byte under linuxConventions and without regard to case under
    // windowsConventions.
    const struct {
        const PathConventions* paths;
        ArgumentList items;
        const char* message;  // empty: archived
    } cases[] = {
        {&windowsConventions,
         {"D:\\B\\readme.txt", "D:\\A\\readme.txt"},
         "ERROR: \"D:\\B\\readme.txt\" and \"D:\\A\\readme.txt\" would both be stored as \"readme.txt\"; archive "
         "them apart."},
        {&windowsConventions,
         {"x", "D:\\a\\docs", "D:\\b\\DOCS\\"},
         "ERROR: \"D:\\a\\docs\" and \"D:\\b\\DOCS\\\" would both be stored as \"DOCS\"; archive them apart."},
        {&linuxConventions,
         {"readme.txt", "../A/readme.txt"},
         "ERROR: \"readme.txt\" and \"../A/readme.txt\" would both be stored as \"readme.txt\"; archive them apart."},
        {&linuxConventions, {"a/docs", "b/DOCS"}, ""},
    };
    for (const auto& c : cases) {
        const Platform platform = fakePlatform(*c.paths);
        // Programs for both conventions exist; PATH chooses which ones are found.
        fake.environment["PATH"] = c.paths->separator == '/' ? "/bin" : "C:\\Bin";
        fake.entries = {"/bin/7z", "/bin/vrk", "C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe"};
        for (const std::string& item : c.items) fake.entries.insert(item);
        const int status = runTarVrk(platform, c.items);
        if (*c.message) {
            EXPECT_EQ(1, status) << c.message;
            // Only part of the error output is matched, so the prompt around it is not checked.
            EXPECT_NE(std::string::npos, fake.err.find(c.message)) << fake.err;
            EXPECT_EQ(0u, eventsOf("run ").size()) << c.message;
            EXPECT_EQ(0u, fileEvents().size()) << c.message;
        } else {
            EXPECT_EQ(0, status) << fake.err;
        }
    }
}

// Options before the names: the level goes to vrk; --list restores and
// lists each archive without unpacking it.
TEST(Flow, LevelAndList) {
    Platform platform = windowsSystem();
    fake.entries.insert("D:\\a\\x");
    EXPECT_EQ(0, runTarVrk(platform, {"-7", "D:\\a\\x"}));
    // "-7" reaches vrk as level 7 in place of the default 3.
    EXPECT_EQ("vrk|7|D:\\a\\.x.tvrk-XXXXXX\\x.tar|D:\\a\\.x.tvrk-XXXXXX\\x.tvrk", eventsOf("run ").back());

    platform = windowsSystem();
    fake.entries.insert("D:\\a\\x.tvrk");
    EXPECT_EQ(0, runTarVrk(platform, {"--list", "D:\\a\\x.tvrk"}));
    // Listing restores into a single private folder, XXXXXX, and runs 7z "l" on the tar there,
    // with no unpacking and no XXXXX2.
    EXPECT_EQ(
        (Lines{"vrk|d|D:\\a\\x.tvrk|D:\\a\\.x.tvrk-XXXXXX\\x.tar", "7z|l|-ttar|-spd|D:\\a\\.x.tvrk-XXXXXX\\x.tar"}),
        eventsOf("run "));
    EXPECT_EQ((Lines{"mkdir D:\\a\\.x.tvrk-XXXXXX", "rmtree D:\\a\\.x.tvrk-XXXXXX"}), fileEvents());
    // A listing never clears the console.
    EXPECT_EQ(0u, eventsOf("clear").size());

    // A level alone names nothing.
    platform = windowsSystem();
    // A level with no item exits 2 and runs nothing.
    EXPECT_EQ(2, runTarVrk(platform, {"-3"}));
    EXPECT_EQ(0u, eventsOf("run ").size());
}

// An archive named by a link: the link stays, what it leads to is replaced.
TEST(Flow, AnArchiveThatIsALinkIsWrittenWhereItLeads) {
    const Platform platform = windowsSystem();
    fake.entries.insert({"D:\\a\\photos", "D:\\a\\photos.tvrk", "D:\\backup\\photos.tvrk"});
    fake.kinds["D:\\a\\photos.tvrk"] = ItemLink;
    fake.linkTargets["D:\\a\\photos.tvrk"] = "D:\\backup\\photos.tvrk";
    EXPECT_EQ(0, runTarVrk(platform, {"D:\\a\\photos"}));
    // The private folder and the rename follow the link target, D:\backup. No remove event
    // appears, so the link D:\a\photos.tvrk is left in place.
    EXPECT_EQ((Lines{"mkdir D:\\backup\\.photos.tvrk-XXXXXX",
                     "rename D:\\backup\\.photos.tvrk-XXXXXX\\photos.tvrk > D:\\backup\\photos.tvrk",
                     "rmtree D:\\backup\\.photos.tvrk-XXXXXX"}),
              fileEvents());
}

TEST(Flow, EndingsBeforeAnythingRuns) {
    // Each case exits 1 after printing the title and the error, without running any child or
    // touching any file.
    const struct {
        const char* name;
        ArgumentList arguments;
        Lines entries;
        const char* message;
        // compressorSought tells whether C:\Bin\vrk.exe was probed. An empty first argument ends
        // the run before any program is looked for, a missing 7-Zip ends it before vrk is looked
        // for, and 7za.exe is accepted in place of 7z.exe.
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
    // No arguments gives the usage on err with status 2; -h and --help print it on out with status
    // 0.
    const struct {
        ArgumentList arguments;
        int status;
        bool toErr;
        const char* firstLine;
    } cases[] = {
        {{}, 2, true, "Usage: TarVRK [-0..-7] ITEM..."},
        {{"-h"}, 0, false, "Usage: TarVRK [-0..-7] ITEM..."},
        {{"--help"}, 0, false, "Usage: TarVRK [-0..-7] ITEM..."},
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
        // Every event is a write to the expected stream, so there is no clear, run, wait or file
        // event.
        for (const std::string& event : fake.events) {
            EXPECT_EQ(c.toErr ? "err:" : "out:", event.substr(0, 4)) << label;
        }
        // Not a single path is probed.
        EXPECT_EQ(0u, fake.probes.size()) << label;
    }
    // The version is one line; the usage says where 7-Zip is looked for.
    const Platform platform = windowsSystem();
    runTarVrk(platform, {"--version"});
    EXPECT_EQ(1u, fake.events.size());
    // The reset replaces `fake` while the `platform` record made above keeps working, since every
    // callback reads the global.
    windowsSystem();
    runTarVrk(platform, {"--help"});
    EXPECT_NE(std::string::npos, fake.out.find("C:\\Program Files\\7-Zip"));
}

TEST(Flow, HelpAmongOtherArgumentsIsAnItem) {
    const Platform platform = windowsSystem();
    fake.entries = {"C:\\Bin\\7z.exe", "C:\\Bin\\vrk.exe", "--help", "x"};
    EXPECT_EQ(0, runTarVrk(platform, {"--help", "x"}));
    // With another argument present, "--help" is taken as an item and gets ".\" in front, like any
    // other name starting with '-'.
    EXPECT_EQ((Lines{"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|.\\--help",
                     "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX\\Archive.tar|x",
                     "vrk|3|.Archive.tvrk-XXXXXX\\Archive.tar|.Archive.tvrk-XXXXXX\\Archive.tvrk"}),
              eventsOf("run "));
}

TEST(Flow, ConsoleLinesOfASuccessfulCompression) {
    const Platform platform = windowsSystem();
    fake.entries.insert({"D:\\a\\x", "D:\\a\\y"});
    ASSERT_EQ(0, runTarVrk(platform, {"D:\\a\\x", "D:\\a\\y"}));
    // The window is cleared first; then title, notice and an empty line; the
    // only other line is the empty one just before the compressor runs.
    ASSERT_EQ(11u, fake.events.size());
    const std::string notice = fake.events[2];
    EXPECT_EQ("out:", notice.substr(0, 4));
    // Longer than "out:" plus "\r\n" (6 characters), so the notice carries some text; its wording
    // is not checked.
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
                            "run vrk|3|" + folder + "\\Archive.tar|" + folder + "\\Archive.tvrk",
                            "rename " + folder + "\\Archive.tvrk > D:\\a\\Archive.tvrk",
                            "rmtree " + folder};
    EXPECT_EQ(expected, fake.events);
    EXPECT_EQ("", fake.err);
}

TEST(Flow, NoKeyboardMeansNoPromptAndNoWait) {
    const Platform platform = windowsSystem();
    fake.entries.insert("D:\\a\\x");
    fake.keyboard = false;
    fake.statuses = {2};
    EXPECT_EQ(2, runTarVrk(platform, {"D:\\a\\x"}));
    // Without a keyboard, the error output is only the empty line and the message, with no further
    // empty lines and no prompt.
    EXPECT_EQ(emptyLine + "ERROR: 7-Zip returned error code 2 (Fatal error).\r\n", fake.err);
    EXPECT_EQ(0u, eventsOf("wait").size());
}

// With the built-in tar no 7-Zip is looked for; the tar goes through the
// compressor's standard streams, the private folder and the archive never
// enter it, and a dot folder is followed to the folder it stands for.
TEST(Flow, BuiltInTar) {
    Platform platform = fakePlatformWithTar(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/bin/vrk", "/h/a.txt", "."};
    fake.kinds["."] = ItemFolder;
    fake.fullPaths["."] = "/h/photos";
    // "-5" sets the level, and the archive goes beside /h/photos, the folder "." stands for.
    EXPECT_EQ(0, runTarVrk(platform, {"-5", ".", "/h/a.txt"}));
    ASSERT_EQ(1u, fake.packJobs.size());
    const PackJob& job = fake.packJobs[0];
    // The followed dot folder is passed with a trailing separator but stored under its last name,
    // "photos".
    EXPECT_EQ((Lines{"/h/photos/", "/h/a.txt"}), job.items);
    EXPECT_EQ((Lines{"photos", "a.txt"}), job.storedNames);
    EXPECT_EQ((Lines{"/h/.Archive.tvrk-XXXXXX", "/h/Archive.tvrk"}), job.skipped);
    // Inside the private folder, the compressor writes archive.tvrk in lower case; the rename
    // gives it the name Archive.tvrk.
    EXPECT_EQ("vrk|5|:|/h/.Archive.tvrk-XXXXXX/archive.tvrk", joined(job.compressor));
    EXPECT_EQ((Lines{"mkdir /h/.Archive.tvrk-XXXXXX", "rename /h/.Archive.tvrk-XXXXXX/archive.tvrk > /h/Archive.tvrk",
                     "rmtree /h/.Archive.tvrk-XXXXXX"}),
              fileEvents());
    // No probe mentions 7z, so no 7-Zip was looked for.
    for (const std::string& probe : fake.probes) EXPECT_EQ(std::string::npos, probe.find("7z")) << probe;

    platform = fakePlatformWithTar(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/bin/vrk", "x.tvrk"};
    fake.unpacked = {"photos"};
    EXPECT_EQ(0, runTarVrk(platform, {"x.tvrk"}));
    ASSERT_EQ(1u, fake.unpackJobs.size());
    // A single private folder, named after the archive, receives the unpacked entries.
    EXPECT_EQ("vrk|d|x.tvrk|:", joined(fake.unpackJobs[0].first));
    EXPECT_EQ(".x.tvrk-XXXXXX", fake.unpackJobs[0].second);
    EXPECT_EQ((Lines{"mkdir .x.tvrk-XXXXXX", "move .x.tvrk-XXXXXX/photos > photos", "rmtree .x.tvrk-XXXXXX"}),
              fileEvents());

    // A refusal: its notes come first, then the error; nothing moves.
    platform = fakePlatformWithTar(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/bin/vrk", "x.tvrk"};
    fake.keyboard = false;
    // The scripted answer: status 1, the error text and one note.
    fake.tarAnswer = {1, "ERROR: Nothing was unpacked.", {"Refused \"../x\": its name leads outside the folder."}};
    EXPECT_EQ(1, runTarVrk(platform, {"x.tvrk"}));
    // The notes, an empty line, then the error, all with "\n" line ends; with no keyboard there is
    // no prompt.
    EXPECT_EQ("Refused \"../x\": its name leads outside the folder.\n\nERROR: Nothing was unpacked.\n", fake.err);
    EXPECT_EQ((Lines{"mkdir .x.tvrk-XXXXXX", "rmtree .x.tvrk-XXXXXX"}), fileEvents());
}

TEST(Flow, LinuxConventions) {
    const Platform platform = fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    // 7z is found only at /usr/lib/p7zip, a folder not on PATH; "photos/" is set up here but is
    // not among this run's arguments.
    fake.entries = {"/usr/lib/p7zip/7z", "/usr/bin/vrk", "-sdel", "/home/u/b c", "@list", "photos/"};
    fake.kinds["photos/"] = ItemFolder;
    // The first argument is not an archive, so /home/u/o.tvrk is passed over; "-sdel" and "@list"
    // get "./" in front.
    EXPECT_EQ(0, runTarVrk(platform, {"-sdel", "/home/u/b c", "@list", "/home/u/o.tvrk"}));
    EXPECT_EQ((Lines{"7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX/Archive.tar|./-sdel",
                     "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX/Archive.tar|/home/u/b c",
                     "7z|u|-ttar|-spd|.Archive.tvrk-XXXXXX/Archive.tar|./@list",
                     "vrk|3|.Archive.tvrk-XXXXXX/Archive.tar|.Archive.tvrk-XXXXXX/Archive.tvrk"}),
              eventsOf("run "));
    // Only the number of file events and the last one are compared here.
    EXPECT_EQ(madeThrough(".Archive.tvrk-XXXXXX", "Archive.tvrk").size(), fileEvents().size());
    EXPECT_EQ("rmtree .Archive.tvrk-XXXXXX", fileEvents().back());
    // The folder where 7z was found is appended to PATH.
    EXPECT_EQ("/usr/bin:/usr/lib/p7zip", fake.environment["PATH"]);
    // 21 characters: the 20-character title plus "\n".
    EXPECT_EQ("TarVRK Archiver v1.1\n", fake.out.substr(0, 21));
    EXPECT_EQ("\n\n", fake.out.substr(fake.out.size() - 2));

    // `platform` from the first run is reused, since its callbacks read the freshly reset global.
    fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/lib/p7zip/7z", "/usr/bin/vrk", "photos/"};
    fake.kinds["photos/"] = ItemFolder;
    EXPECT_EQ(0, runTarVrk(platform, {"photos/"}));
    // The trailing slash is dropped from the archive's name, which is made in the current folder.
    EXPECT_EQ("7z|u|-ttar|-spd|.photos.tvrk-XXXXXX/photos.tar|photos/", eventsOf("run ").front());
    EXPECT_EQ(1u, fake.entries.count("photos.tvrk"));

    fakePlatform(linuxConventions);
    fake.environment["PATH"] = "/usr/bin";
    fake.entries = {"/usr/bin/7za", "/usr/bin/vrk", ":x.tvrk"};
    fake.statuses = {0, 2};
    EXPECT_EQ(2, runTarVrk(platform, {":x.tvrk"}));
    // vrk gets "./:x.tvrk" while the private folders keep the bare name. The unpack child is 7za,
    // the program found on PATH.
    EXPECT_EQ((Lines{"vrk|d|./:x.tvrk|.:x.tvrk-XXXXX2/:x.tar",
                     "[.:x.tvrk-XXXXXX] 7za|x|-ttar|-spd|../.:x.tvrk-XXXXX2/:x.tar"}),
              eventsOf("run "));
    // The Linux form of the error ending: one empty line, the message, four empty lines, then the
    // prompt, all with "\n".
    EXPECT_EQ("\nERROR: 7-Zip returned error code 2 (Fatal error).\n\n\n\n\nPress any key to exit...\n", fake.err);
}

}  // namespace
}  // namespace tarvrk
