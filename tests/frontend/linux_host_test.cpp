// The Linux layer against the real system: children started without a shell,
// their statuses, the PATH lookup, file existence and removal, and the key
// wait on a real terminal.
#include "frontend/platform/linux/linux_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvrk {
namespace {

using namespace linuxhost;

// A fresh folder that is the current folder and the only PATH entry for the
// length of a test.
class Sandbox {
  public:
    // The constructor saves PATH and the current folder before changing either, so the destructor
    // can put both back. mkdtemp fills in the six X characters and creates the folder. getcwd with
    // a null buffer and size 0 allocates its result, which is why it is freed once copied.
    Sandbox() {
        char pattern[] = "/tmp/tarvrk-host-XXXXXX";
        folder_ = mkdtemp(pattern);
        oldPath_ = readEnvironment("PATH");
        char* cwd = getcwd(nullptr, 0);
        oldCwd_ = cwd;
        free(cwd);
        // With the sandbox as the only PATH entry, a program written by script() is found by its
        // bare name.
        writeEnvironment("PATH", folder_);
        if (chdir(folder_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder_;
    }
    // The current folder is changed back before the removal, so the process never stands in a
    // deleted folder once the sandbox is gone.
    ~Sandbox() {
        writeEnvironment("PATH", oldPath_);
        if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // The chmod comes after the write, so the mode asked for is the one the file ends with. The
    // temporary stream is flushed and closed at the end of its statement, before chmod runs.
    void write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        std::ofstream(path(name)) << text;
        chmod(path(name).c_str(), mode);
    }
    // Mode 0755 makes the script runnable, which the PATH lookup requires.
    void script(const std::string& name, const std::string& body) const {
        write(name, "#!/bin/sh\n" + body + "\n", 0755);
    }
    // A missing file reads as an empty string. The polling loop on pid.txt depends on this.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const std::string& folder() const { return folder_; }

  private:
    std::string folder_, oldPath_, oldCwd_;
};

// If any argument reached a shell, the substitutions would create pwned or pwned2, and the quotes,
// separators and globs would change the recorded list.
TEST(LinuxProcess, ArgumentsReachTheChildUntouchedAndNoShellSeesThem) {
    Sandbox box;
    box.script("record", "for a in \"$@\"; do printf '%s|' \"$a\"; done > args.txt");
    const ArgumentList arguments = {
        "record", "a\"b", "$(touch pwned)", "`touch pwned2`", "x;y", "c&d", "with  space", "", "*", "it's", "\\n"};
    // An empty folder argument leaves the child in the test's current folder, the sandbox, which
    // is where args.txt is read from.
    ASSERT_EQ(0, startAndWait(arguments, ""));
    std::string expected;
    // The loop starts at 1 because arguments[0] is the program name, which "$@" does not contain.
    // The empty argument still adds a lone "|".
    for (size_t i = 1; i < arguments.size(); ++i) expected += arguments[i] + "|";
    EXPECT_EQ(expected, box.read("args.txt"));
    EXPECT_FALSE(entryExists(box.path("pwned")));
    EXPECT_FALSE(entryExists(box.path("pwned2")));
}

// A normal exit reports its code. A death by signal reports 128 plus the signal number: SIGKILL
// (9) gives 137 and SIGINT (2) gives 130.
TEST(LinuxProcess, StatusesAsTheShellReportsThem) {
    Sandbox box;
    const struct {
        const char* body;
        int status;
    } cases[] = {
        {"exit 0", 0}, {"exit 1", 1}, {"exit 7", 7}, {"exit 255", 255}, {"kill -9 $$", 137}, {"kill -INT $$", 130},
    };
    for (const auto& c : cases) {
        box.script("child", c.body);
        EXPECT_EQ(c.status, startAndWait({"child"}, "")) << c.body;
    }
}

// Each of the first three candidates is passed over for its own reason. a/tool is a folder, b/tool
// has no execute bit, and the empty entry between b and c names no folder. So c/tool, which exits
// 4, is chosen, and d/tool, which exits 5, is never reached.
TEST(LinuxProcess, LookupTakesTheFirstRunnableFileInNamedFolders) {
    Sandbox box;
    for (const char* folder : {"a", "b", "c", "d"}) mkdir(box.path(folder).c_str(), 0755);
    mkdir(box.path("a/tool").c_str(), 0755);     // a folder is not a program
    box.write("b/tool", "#!/bin/sh\nexit 3\n");  // nor is a file without x
    box.script("c/tool", "exit 4");
    box.script("d/tool", "exit 5");
    writeEnvironment("PATH", box.path("a") + ":" + box.path("b") + "::" + box.path("c") + ":" + box.path("d"));
    EXPECT_EQ(box.path("c/tool"), findProgram("tool"));
    EXPECT_EQ(4, startAndWait({"tool"}, ""));

    // Empty entries do not stand for the current folder.
    box.script("here", "exit 0");
    // "here" exists in the current folder, but the empty entries at both ends of PATH do not reach
    // it. Not finding a program, like an empty argument list, makes startAndWait return -1.
    writeEnvironment("PATH", ":" + box.path("d") + ":");
    EXPECT_EQ("", findProgram("here"));
    EXPECT_EQ(-1, startAndWait({"here"}, ""));
    EXPECT_EQ(-1, startAndWait({"missing"}, ""));
    EXPECT_EQ(-1, startAndWait({}, ""));
}

// The script writes $0, which shows the path it was started by, and pwd, which shows the folder it
// runs in. Both go to where.txt in that folder.
TEST(LinuxProcess, StartedByFullPathInTheFolderAskedFor) {
    Sandbox box;
    mkdir(box.path("bin").c_str(), 0755);
    mkdir(box.path("into").c_str(), 0755);
    box.script("bin/where", "printf '%s|%s' \"$0\" \"$(pwd)\" > where.txt");
    writeEnvironment("PATH", box.path("bin"));
    ASSERT_EQ(0, startAndWait({"where"}, box.path("into")));
    // The program gets its own full path, so that it finds the files beside it.
    EXPECT_EQ(box.path("bin/where") + "|" + box.path("into"), box.read("into/where.txt"));

    // A relative PATH entry still leads to the program from another folder.
    writeEnvironment("PATH", "bin");
    // Both PATH and the start folder are relative here. The full-path result shows that "bin" is
    // found from the test's folder even though the child runs in "into".
    ASSERT_EQ(0, startAndWait({"where"}, "into"));
    EXPECT_EQ(box.path("bin/where") + "|" + box.path("into"), box.read("into/where.txt"));
    // A start folder that does not exist is a failure, reported as -1.
    EXPECT_EQ(-1, startAndWait({"where"}, box.path("nowhere")));
}

// Without a terminal on our input a question must not wait on a pipe that
// stays open: the child reads an empty input.
TEST(LinuxProcess, NoTerminalGivesTheChildAnEmptyInput) {
    // Standard input becomes a pipe that holds one byte and whose write end stays open, so a cat
    // reading it would never see end of input. If cat blocked, timeout would stop it with a
    // nonzero status. An exit status of 0 with an empty answer shows the child read an empty input
    // instead.
    Sandbox box;
    box.script("asker", "/usr/bin/timeout 5 /bin/cat > answer.txt; echo $? > status.txt");
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    ASSERT_EQ(1, write(pipeEnds[1], "y", 1));  // an answer that must not be read
    // The test's own standard input is saved so it can be restored once the child has finished.
    const int saved = dup(STDIN_FILENO);
    dup2(pipeEnds[0], STDIN_FILENO);
    const int status = startAndWait({"asker"}, "");
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(0, status);
    EXPECT_EQ("0\n", box.read("status.txt"));
    EXPECT_EQ("", box.read("answer.txt"));
}

// startAndWait in a forked copy of the test, which the test then signals; the
// copy reports the child's status and stopStatus through a file.
struct StopCase {
    const char* name;
    // Because of the exec, sleep keeps the pid the shell wrote, so the pid in the file is the
    // process the test later checks on.
    const char* body;  // the child; it writes its pid to pid.txt once running
    // The signal is sent to the forked copy running startAndWait, not to the child.
    int signalNumber;
    // This is the status startAndWait is expected to return for the child.
    int childStatus;
};

// The copy must exit normally, which shows it caught the signal instead of dying from it. It
// records the child's status and stopStatus, expected to be 128 plus the signal. For the child
// that ignores TERM, 128 + SIGKILL (137) shows it was killed outright.
TEST(LinuxProcess, AStopSignalIsPassedOnAndTheChildIsWaitedFor) {
    Sandbox box;
    const StopCase cases[] = {
        {"SIGTERM", "echo $$ > pid.txt; exec /bin/sleep 30", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "echo $$ > pid.txt; exec /bin/sleep 30", SIGHUP, 128 + SIGHUP},
        {"SIGINT", "echo $$ > pid.txt; exec /bin/sleep 30", SIGINT, 128 + SIGINT},
        {"a child deaf to it is killed", "trap '' TERM; echo $$ > pid.txt; exec /bin/sleep 30", SIGTERM, 128 + SIGKILL},
    };
    for (const StopCase& c : cases) {
        box.script("child", c.body);
        // Removing the previous case's pid.txt keeps the poll from reading a stale pid.
        unlink(box.path("pid.txt").c_str());
        const pid_t copy = fork();
        if (copy == 0) {
            const int status = startAndWait({"child"}, "");
            std::ofstream(box.path("result.txt")) << status << " " << stopStatus();
            _exit(0);
        }
        ASSERT_GT(copy, 0);
        // The poll waits at most 500 × 10 ms, five seconds, for the child to write its pid.
        for (int i = 0; i < 500 && box.read("pid.txt").empty(); ++i) usleep(10000);
        const pid_t child = atoi(box.read("pid.txt").c_str());
        ASSERT_GT(child, 0) << c.name;
        kill(copy, c.signalNumber);
        int copyStatus;
        waitpid(copy, &copyStatus, 0);
        EXPECT_TRUE(WIFEXITED(copyStatus)) << c.name;
        EXPECT_EQ(std::to_string(c.childStatus) + " " + std::to_string(128 + c.signalNumber), box.read("result.txt"))
            << c.name;
        // kill with signal 0 only checks whether the process exists. A failure means the child is
        // gone.
        EXPECT_NE(0, kill(child, 0)) << c.name << ": the child outlived the front end";
    }
}

// With false, itemKind describes the entry itself. With true, it follows links, so a dangling link
// comes out as ItemMissing. /dev/null is a character device and counts as ItemOther.
TEST(LinuxFiles, ItemKindsAndWhatAFolderHolds) {
    Sandbox box;
    box.write("file", "x");
    mkdir(box.path("folder").c_str(), 0755);
    mkdir(box.path("folder/deep").c_str(), 0755);
    box.write("folder/deep/plain", "x");
    ASSERT_EQ(0, mkfifo(box.path("pipe").c_str(), 0644));
    ASSERT_EQ(0, symlink(box.path("file").c_str(), box.path("tofile").c_str()));
    ASSERT_EQ(0, symlink(box.path("pipe").c_str(), box.path("topipe").c_str()));
    ASSERT_EQ(0, symlink(box.path("nowhere").c_str(), box.path("dangling").c_str()));
    const struct {
        const char* name;
        ItemKind itself, followed;
    } cases[] = {
        {"file", ItemFile, ItemFile},          {"folder", ItemFolder, ItemFolder}, {"pipe", ItemOther, ItemOther},
        {"tofile", ItemLink, ItemFile},        {"topipe", ItemLink, ItemOther},    {"dangling", ItemLink, ItemMissing},
        {"nowhere", ItemMissing, ItemMissing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.itself, itemKind(box.path(c.name), false)) << c.name;
        EXPECT_EQ(c.followed, itemKind(box.path(c.name), true)) << c.name;
    }
    EXPECT_EQ(ItemOther, itemKind("/dev/null", false));

    // Links inside a folder are stored as links, so only a real pipe counts.
    EXPECT_EQ("", otherEntryWithin(box.path("folder")));
    ASSERT_EQ(0, symlink(box.path("pipe").c_str(), box.path("folder/deep/link").c_str()));
    EXPECT_EQ("", otherEntryWithin(box.path("folder")));
    ASSERT_EQ(0, mkfifo(box.path("folder/deep/fifo").c_str(), 0644));
    EXPECT_EQ(box.path("folder/deep/fifo"), otherEntryWithin(box.path("folder")));
}

// The expected value comes from realpath because /tmp itself may be a link. "gone/.." gives an
// empty string because the folder it passes through does not exist.
TEST(LinuxFiles, FullPathsOfDotFolders) {
    Sandbox box;
    mkdir(box.path("photos").c_str(), 0755);
    char* real = realpath(box.folder().c_str(), nullptr);
    const std::string folder = real;
    free(real);
    EXPECT_EQ(folder, fullPath("."));
    EXPECT_EQ(folder + "/photos", fullPath("photos/."));
    EXPECT_EQ(folder, fullPath("photos/.."));
    EXPECT_EQ("", fullPath("gone/.."));
}

// "." is the folder by the path the user stands in when $PWD names it, so a
// folder reached through a link keeps the name it has there.
TEST(LinuxFiles, DotIsTheFolderByThePathTheUserStandsIn) {
    // The current folder is entered through the link home/photos, which points to real/pics. The
    // loop sets $PWD to several candidates.
    Sandbox box;
    char* real = realpath(box.folder().c_str(), nullptr);
    const std::string folder = real;
    free(real);
    mkdir(box.path("real").c_str(), 0755);
    mkdir(box.path("real/pics").c_str(), 0755);
    mkdir(box.path("home").c_str(), 0755);
    ASSERT_EQ(0, symlink("../real/pics", box.path("home/photos").c_str()));
    const std::string oldPwd = readEnvironment("PWD");
    ASSERT_EQ(0, chdir(box.path("home/photos").c_str()));
    const struct {
        const char* pwd;
        const char* path;
        std::string expected;
    } cases[] = {
        {"/home/photos", ".", folder + "/home/photos"},
        {"/home/photos/", "./", folder + "/home/photos"},
        {"/home/photos", "..", folder + "/real"},  // the folder above, as the system sees it
        {"/real", ".", folder + "/real/pics"},     // $PWD names another folder: not taken
    };
    for (const auto& c : cases) {
        // "." and "./" take the $PWD name when it names the current folder, but ".." goes to the
        // real parent. A $PWD naming another folder is ignored, and the real path is used.
        writeEnvironment("PWD", folder + c.pwd);
        EXPECT_EQ(c.expected, fullPath(c.path)) << c.pwd << " " << c.path;
    }
    // PWD and the current folder are restored so later tests do not inherit them.
    writeEnvironment("PWD", oldPwd);
    ASSERT_EQ(0, chdir(box.folder().c_str()));
}

// Setting locked to 0555 means its file can only be removed if removeTree can still change that
// folder. The two links are removed as links: outside keeps its text. A second removeTree on a
// missing tree still succeeds.
TEST(LinuxFiles, TreesGoWholeMovesNeverReplaceLinksLeadOn) {
    Sandbox box;
    box.write("outside", "the user's");
    mkdir(box.path("tree").c_str(), 0755);
    mkdir(box.path("tree/locked").c_str(), 0755);
    box.write("tree/locked/file", "x");
    chmod(box.path("tree/locked").c_str(), 0555);
    ASSERT_EQ(0, symlink(box.path("outside").c_str(), box.path("tree/link").c_str()));
    ASSERT_EQ(0, symlink(box.path("tree/locked").c_str(), box.path("tree/folder link").c_str()));
    EXPECT_TRUE(removeTree(box.path("tree")));
    EXPECT_FALSE(entryExists(box.path("tree")));
    EXPECT_EQ("the user's", box.read("outside"));
    EXPECT_TRUE(removeTree(box.path("tree")));  // nothing there is nothing left

    box.write("a", "new");
    box.write("b", "old");
    // moveNew refuses an existing destination and leaves both files as they were.
    EXPECT_FALSE(moveNew(box.path("a"), box.path("b")));
    EXPECT_EQ("new", box.read("a"));
    EXPECT_EQ("old", box.read("b"));
    mkdir(box.path("dir").c_str(), 0755);
    EXPECT_TRUE(moveNew(box.path("dir"), box.path("moved")));
    EXPECT_EQ(ItemFolder, itemKind(box.path("moved"), false));
    // Four names are expected, so folderEntries leaves out "." and "..".
    std::vector<std::string> names = folderEntries(box.folder());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "moved", "outside"}), names);

    mkdir(box.path("sub").c_str(), 0755);
    ASSERT_EQ(0, symlink("y", box.path("x.tvrk").c_str()));
    ASSERT_EQ(0, symlink("sub/z.tvrk", box.path("y").c_str()));
    // The chain x.tvrk → y → sub/z.tvrk is followed to its end. Relative targets resolve against
    // the link's folder, and the final target need not exist. A name that is not a link is
    // returned unchanged.
    EXPECT_EQ(box.path("sub/z.tvrk"), linkTarget(box.path("x.tvrk")));
    EXPECT_EQ(box.path("a"), linkTarget(box.path("a")));
}

TEST(LinuxFiles, PrivateFoldersAreNewUnsharedAndGoOnlyWhenEmpty) {
    Sandbox box;
    // The result is the prefix plus a six-character suffix, as the substr check shows. Two calls
    // give different folders, and the parent folder must exist.
    const std::string first = makePrivateFolder(box.path(".a.tvrk-"));
    const std::string second = makePrivateFolder(box.path(".a.tvrk-"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(box.path(".a.tvrk-"), first.substr(0, first.size() - 6));
    struct stat info;
    ASSERT_EQ(0, stat(first.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    EXPECT_EQ("", makePrivateFolder(box.path("gone/.a.tvrk-")));

    // write() takes a name relative to the sandbox, so the folder path and its slash are cut off
    // first.
    box.write(first.substr(box.folder().size() + 1) + "/a.tar", "t");
    // removeFolder only removes an empty folder.
    EXPECT_FALSE(removeFolder(first));
    EXPECT_TRUE(removeFile(first + "/a.tar"));
    EXPECT_TRUE(removeFolder(first));
    EXPECT_FALSE(entryExists(first));
    EXPECT_TRUE(removeFolder(second));
}

// The replacement goes in place of the link itself. The link's target keeps its text, and the
// source name is gone afterwards.
TEST(LinuxFiles, ReplacingPutsTheFileInPlaceOfTheNameAlone) {
    Sandbox box;
    box.write("target", "the user's");
    ASSERT_EQ(0, symlink(box.path("target").c_str(), box.path("name.tvrk").c_str()));
    box.write("new", "archive");
    EXPECT_TRUE(replaceFile(box.path("new"), box.path("name.tvrk")));
    EXPECT_EQ(ItemFile, itemKind(box.path("name.tvrk"), false));
    EXPECT_EQ("archive", box.read("name.tvrk"));
    EXPECT_EQ("the user's", box.read("target"));  // not written through the link
    EXPECT_FALSE(entryExists(box.path("new")));

    mkdir(box.path("folder.tvrk").c_str(), 0755);
    box.write("new", "archive");
    // A folder in the way makes replaceFile fail, and the folder and the source both stay.
    EXPECT_FALSE(replaceFile(box.path("new"), box.path("folder.tvrk")));
    EXPECT_EQ(ItemFolder, itemKind(box.path("folder.tvrk"), false));
    EXPECT_EQ("archive", box.read("new"));
}

TEST(LinuxFiles, AnyEntryExistsAndOnlyFilesAreRemoved) {
    Sandbox box;
    box.write("file", "x");
    mkdir(box.path("folder").c_str(), 0755);
    ASSERT_EQ(0, symlink(box.path("nowhere").c_str(), box.path("dangling").c_str()));
    // entryExists does not follow links, so a dangling link still counts.
    for (const char* name : {"file", "folder", "dangling"}) EXPECT_TRUE(entryExists(box.path(name))) << name;
    EXPECT_FALSE(entryExists(box.path("nowhere")));
    EXPECT_FALSE(entryExists(""));

    EXPECT_TRUE(removeFile(box.path("file")));
    EXPECT_FALSE(entryExists(box.path("file")));
    // removeFile refuses folders and fails on a name that is already gone.
    EXPECT_FALSE(removeFile(box.path("folder")));
    EXPECT_TRUE(entryExists(box.path("folder")));
    EXPECT_FALSE(removeFile(box.path("file")));
}

TEST(LinuxConsole, NoTerminalOnTheInputMeansNoKeyboard) {
    const int saved = dup(STDIN_FILENO);
    // freopen points fd 0 at /dev/null. The dup2 afterwards puts the terminal, or whatever input
    // the test had, back on the same fd.
    FILE* none = freopen("/dev/null", "r", stdin);
    ASSERT_NE(nullptr, none);
    EXPECT_FALSE(hasKeyboard());
    dup2(saved, STDIN_FILENO);
    close(saved);
}

// waitForKey in a child whose terminal the test holds too, so that its
// settings can be read after the child is gone.
struct Waiter {
    pid_t pid = -1;
    // The test writes keys and control characters here.
    int master = -1;
    // The test keeps this end open too, so the terminal's settings can still be read after the
    // child exits.
    int terminal = -1;
};

// Only the fields a key wait is expected to change are compared: the flags, VMIN and VTIME.
bool sameSettings(const struct termios& a, const struct termios& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The child exits 0 when the wait gave it back the settings it found.
Waiter startWaiter(int delayMs) {
    // On an openpty failure the returned pid stays -1, which the callers' ASSERT_GT rejects.
    Waiter waiter;
    if (openpty(&waiter.master, &waiter.terminal, nullptr, nullptr, nullptr) != 0) return waiter;
    waiter.pid = fork();
    if (waiter.pid == 0) {
        // A new session with the pty as its controlling terminal lets a typed Ctrl-C raise SIGINT
        // in the child.
        setsid();
        ioctl(waiter.terminal, TIOCSCTTY, 0);
        dup2(waiter.terminal, STDIN_FILENO);
        close(waiter.master);
        // The delay lets a test type before waitForKey starts.
        usleep(delayMs * 1000);
        struct termios before, after;
        tcgetattr(STDIN_FILENO, &before);
        waitForKey();
        tcgetattr(STDIN_FILENO, &after);
        _exit(sameSettings(before, after) ? 0 : 9);
    }
    return waiter;
}

bool canonical(int terminal) {
    struct termios settings;
    // Both ICANON and ECHO must be set. becomes(..., false) is therefore satisfied once the wait
    // clears either one.
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
}

// Waits up to five seconds for the terminal to reach the mode.
bool becomes(int terminal, bool wanted) {
    for (int i = 0; i < 500; ++i) {
        if (canonical(terminal) == wanted) return true;
        usleep(10000);
    }
    return false;
}

// With WNOHANG, waitpid returns 0 while the child runs. A finished child is reaped by this call.
bool stillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The child's wait status, or -1 when it is still running after five seconds.
int reap(pid_t pid) {
    // The loop checks every 10 ms for at most 500 tries. A child still running then is killed and
    // reaped, so no process is left behind.
    for (int i = 0; i < 500; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

void finish(const Waiter& waiter) {
    close(waiter.master);
    close(waiter.terminal);
}

// A bare chroot or container may have no pseudo-terminals at all.
bool havePseudoTerminal() {
    int master, terminal;
    if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return false;
    close(master);
    close(terminal);
    return true;
}

TEST(LinuxConsole, AKeyEndsTheWaitAndTheSettingsComeBack) {
    if (!havePseudoTerminal()) GTEST_SKIP() << "no pseudo-terminal to wait on";
    const Waiter waiter = startWaiter(0);
    ASSERT_GT(waiter.pid, 0);
    ASSERT_TRUE(becomes(waiter.terminal, false)) << "the wait never took the terminal";
    // After the 100 ms pause, a child that has already ended would mean the wait returned without
    // a key.
    usleep(100000);
    EXPECT_TRUE(stillRunning(waiter.pid)) << "the wait ended with no key pressed";
    ASSERT_EQ(1, write(waiter.master, "k", 1));
    const int status = reap(waiter.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The terminal is read through the test's own end after the child has gone.
    EXPECT_TRUE(canonical(waiter.terminal));
    finish(waiter);
}

TEST(LinuxConsole, AKeyTypedBeforeTheWaitCounts) {
    if (!havePseudoTerminal()) GTEST_SKIP() << "no pseudo-terminal to wait on";
    const Waiter waiter = startWaiter(300);
    ASSERT_GT(waiter.pid, 0);
    // This key arrives while the child is still in its 300 ms delay. It waits in the terminal's
    // input queue and still ends the wait.
    ASSERT_EQ(1, write(waiter.master, "k", 1));
    const int status = reap(waiter.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    finish(waiter);
}

TEST(LinuxConsole, AnInterruptedWaitRestoresTheTerminal) {
    if (!havePseudoTerminal()) GTEST_SKIP() << "no pseudo-terminal to wait on";
    const struct {
        const char* name;
        const char* typed;  // sent through the terminal, or nullptr
        int signalNumber;
    } cases[] = {
        {"Ctrl-C", "\x03", SIGINT},
        {"SIGTERM", nullptr, SIGTERM},
        {"SIGHUP", nullptr, SIGHUP},
    };
    for (const auto& c : cases) {
        const Waiter waiter = startWaiter(0);
        ASSERT_GT(waiter.pid, 0);
        ASSERT_TRUE(becomes(waiter.terminal, false)) << c.name;
        if (c.typed) {
            // Byte 0x03 is the usual interrupt character, so sent through the controlling terminal
            // it raises SIGINT. The child must then die by that signal and still leave the
            // terminal canonical.
            ASSERT_EQ(1, write(waiter.master, c.typed, 1));
        } else {
            kill(waiter.pid, c.signalNumber);
        }
        const int status = reap(waiter.pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << c.name << " " << status;
        EXPECT_TRUE(canonical(waiter.terminal)) << c.name;
        finish(waiter);
    }
}

}  // namespace
}  // namespace tarvrk
