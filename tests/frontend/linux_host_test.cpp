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
    Sandbox() {
        char pattern[] = "/tmp/tarvrk-host-XXXXXX";
        folder_ = mkdtemp(pattern);
        oldPath_ = readEnvironment("PATH");
        char* cwd = getcwd(nullptr, 0);
        oldCwd_ = cwd;
        free(cwd);
        writeEnvironment("PATH", folder_);
        if (chdir(folder_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder_;
    }
    ~Sandbox() {
        writeEnvironment("PATH", oldPath_);
        if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    void write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        std::ofstream(path(name)) << text;
        chmod(path(name).c_str(), mode);
    }
    void script(const std::string& name, const std::string& body) const {
        write(name, "#!/bin/sh\n" + body + "\n", 0755);
    }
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

TEST(LinuxProcess, ArgumentsReachTheChildUntouchedAndNoShellSeesThem) {
    Sandbox box;
    box.script("record", "for a in \"$@\"; do printf '%s|' \"$a\"; done > args.txt");
    const ArgumentList arguments = {
        "record", "a\"b", "$(touch pwned)", "`touch pwned2`", "x;y", "c&d", "with  space", "", "*", "it's", "\\n"};
    ASSERT_EQ(0, startAndWait(arguments));
    std::string expected;
    for (size_t i = 1; i < arguments.size(); ++i) expected += arguments[i] + "|";
    EXPECT_EQ(expected, box.read("args.txt"));
    EXPECT_FALSE(entryExists(box.path("pwned")));
    EXPECT_FALSE(entryExists(box.path("pwned2")));
}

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
        EXPECT_EQ(c.status, startAndWait({"child"})) << c.body;
    }
}

TEST(LinuxProcess, LookupTakesTheFirstRunnableFileInNamedFolders) {
    Sandbox box;
    for (const char* folder : {"a", "b", "c", "d"}) mkdir(box.path(folder).c_str(), 0755);
    mkdir(box.path("a/tool").c_str(), 0755);     // a folder is not a program
    box.write("b/tool", "#!/bin/sh\nexit 3\n");  // nor is a file without x
    box.script("c/tool", "exit 4");
    box.script("d/tool", "exit 5");
    writeEnvironment("PATH", box.path("a") + ":" + box.path("b") + "::" + box.path("c") + ":" + box.path("d"));
    EXPECT_EQ(box.path("c/tool"), findProgram("tool"));
    EXPECT_EQ(4, startAndWait({"tool"}));

    // Empty entries do not stand for the current folder.
    box.script("here", "exit 0");
    writeEnvironment("PATH", ":" + box.path("d") + ":");
    EXPECT_EQ("", findProgram("here"));
    EXPECT_EQ(-1, startAndWait({"here"}));
    EXPECT_EQ(-1, startAndWait({"missing"}));
    EXPECT_EQ(-1, startAndWait({}));
}

TEST(LinuxFiles, AnyEntryExistsAndOnlyFilesAreRemoved) {
    Sandbox box;
    box.write("file", "x");
    mkdir(box.path("folder").c_str(), 0755);
    ASSERT_EQ(0, symlink(box.path("nowhere").c_str(), box.path("dangling").c_str()));
    for (const char* name : {"file", "folder", "dangling"}) EXPECT_TRUE(entryExists(box.path(name))) << name;
    EXPECT_FALSE(entryExists(box.path("nowhere")));
    EXPECT_FALSE(entryExists(""));

    EXPECT_TRUE(removeFile(box.path("file")));
    EXPECT_FALSE(entryExists(box.path("file")));
    EXPECT_FALSE(removeFile(box.path("folder")));
    EXPECT_TRUE(entryExists(box.path("folder")));
    EXPECT_FALSE(removeFile(box.path("file")));
}

TEST(LinuxConsole, NoTerminalOnTheInputMeansNoKeyboard) {
    const int saved = dup(STDIN_FILENO);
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
    int master = -1;
    int terminal = -1;
};

bool sameSettings(const struct termios& a, const struct termios& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The child exits 0 when the wait gave it back the settings it found.
Waiter startWaiter(int delayMs) {
    Waiter waiter;
    if (openpty(&waiter.master, &waiter.terminal, nullptr, nullptr, nullptr) != 0) return waiter;
    waiter.pid = fork();
    if (waiter.pid == 0) {
        setsid();
        ioctl(waiter.terminal, TIOCSCTTY, 0);
        dup2(waiter.terminal, STDIN_FILENO);
        close(waiter.master);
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

bool stillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The child's wait status, or -1 when it is still running after five seconds.
int reap(pid_t pid) {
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

TEST(LinuxConsole, AKeyEndsTheWaitAndTheSettingsComeBack) {
    const Waiter waiter = startWaiter(0);
    ASSERT_GT(waiter.pid, 0);
    ASSERT_TRUE(becomes(waiter.terminal, false)) << "the wait never took the terminal";
    usleep(100000);
    EXPECT_TRUE(stillRunning(waiter.pid)) << "the wait ended with no key pressed";
    ASSERT_EQ(1, write(waiter.master, "k", 1));
    const int status = reap(waiter.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(canonical(waiter.terminal));
    finish(waiter);
}

TEST(LinuxConsole, AKeyTypedBeforeTheWaitCounts) {
    const Waiter waiter = startWaiter(300);
    ASSERT_GT(waiter.pid, 0);
    ASSERT_EQ(1, write(waiter.master, "k", 1));
    const int status = reap(waiter.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    finish(waiter);
}

TEST(LinuxConsole, AnInterruptedWaitRestoresTheTerminal) {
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
