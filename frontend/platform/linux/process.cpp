#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "frontend/platform/linux/linux_host.h"

extern char** environ;

namespace tarvrk {
namespace linuxhost {

namespace {

bool isRunnable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A child started in another folder must still find its program.
std::string absolute(const std::string& path) {
    if (path[0] == '/') return path;
    char* here = getcwd(nullptr, 0);
    if (!here) return std::string();
    const std::string full = std::string(here) + "/" + path;
    free(here);
    return full;
}

const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
const size_t stopSignalCount = sizeof stopSignals / sizeof stopSignals[0];

// Shared with the handler: the child now running, and the first stop signal.
volatile sig_atomic_t runningChild = 0;
volatile sig_atomic_t stopSignal = 0;

// A stop request is passed on to the child; the front end stays to wait for
// it and to say what was left.
void onStopSignal(int signalNumber) {
    if (stopSignal == 0) stopSignal = signalNumber;
    const pid_t child = runningChild;
    if (child > 0) kill(child, signalNumber);
}

// While a child runs, stop signals are passed on and Ctrl-\ is the child's
// alone. A signal ignored when the run began (nohup) stays ignored.
struct ChildSignals {
    struct sigaction savedStops[stopSignalCount];
    struct sigaction savedQuit;
    sigset_t blocked, savedMask;

    ChildSignals() {
        sigemptyset(&blocked);
        for (int signalNumber : stopSignals) sigaddset(&blocked, signalNumber);
        // Held back until the child's number is known to the handler.
        sigprocmask(SIG_BLOCK, &blocked, &savedMask);
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < stopSignalCount; ++i) {
            sigaction(stopSignals[i], nullptr, &savedStops[i]);
            if (savedStops[i].sa_handler == SIG_IGN) continue;
            action.sa_handler = onStopSignal;
            sigaction(stopSignals[i], &action, nullptr);
        }
        action.sa_handler = SIG_IGN;
        sigaction(SIGQUIT, &action, &savedQuit);
    }
    void letThrough() { sigprocmask(SIG_SETMASK, &savedMask, nullptr); }
    ~ChildSignals() {
        letThrough();
        for (size_t i = 0; i < stopSignalCount; ++i) sigaction(stopSignals[i], &savedStops[i], nullptr);
        sigaction(SIGQUIT, &savedQuit, nullptr);
    }
};

// Waits for the child, looking every 50 ms so that no stop request can slip
// in unseen; once one has come, gives the child five seconds (one blocked in
// a pipe's open never looks at its signals), then kills it.
int waitForChild(pid_t child) {
    const int pollsBeforeKill = 100;
    int pollsSinceStop = 0;
    int status;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) return -1;
        if (stopSignal && ++pollsSinceStop == pollsBeforeKill) kill(child, SIGKILL);
        const struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Reported the way the shell reports it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::string findProgram(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return isRunnable(name) ? name : std::string();
    // Empty entries are passed over, as the tool search does: the current
    // folder is searched only when PATH names it.
    const std::string list = readEnvironment("PATH") + ":";
    size_t start = 0;
    for (size_t end = list.find(':'); end != std::string::npos; start = end + 1, end = list.find(':', start)) {
        if (end == start) continue;
        const std::string candidate = list.substr(start, end - start) + "/" + name;
        if (isRunnable(candidate)) return candidate;
    }
    return std::string();
}

namespace {

// A child started by its full path, with the front end's signals set back
// for it; its standard input and output as given (-1: inherited, or empty
// input without a terminal). Gives its id, 0 when it could not be started.
pid_t startChild(const ArgumentList& arguments, const std::string& folder, int input, int output,
                 const sigset_t& mask) {
    const std::string found = findProgram(arguments[0]);
    if (found.empty()) return 0;
    // 7-Zip looks for its plug-ins beside the name it was started by.
    const std::string program = absolute(found);
    if (program.empty()) return 0;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < arguments.size(); ++i) argv.push_back(const_cast<char*>(arguments[i].c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else if (!isatty(STDIN_FILENO)) {
        // With nobody at a terminal a question would wait on the input for
        // ever; an empty input ends it at once.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child;
    const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : child;
}

}  // namespace

int startAndWait(const ArgumentList& arguments, const std::string& folder) {
    if (arguments.empty() || stopSignal) return -1;
    ChildSignals signals;
    const pid_t child = startChild(arguments, folder, -1, -1, signals.savedMask);
    if (child == 0) return -1;
    runningChild = child;
    signals.letThrough();
    const int status = waitForChild(child);
    runningChild = 0;
    return status;
}

int runPiped(const ArgumentList& arguments, bool childWrites, PipeWork work, void* context, int* childStatus) {
    *childStatus = -1;
    if (arguments.empty() || stopSignal) return -1;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    // A child that ends early must not end the front end by SIGPIPE.
    struct sigaction ignore = {}, savedPipe;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipe);
    ChildSignals signals;
    const int childEnd = childWrites ? ends[1] : ends[0];
    const int ownEnd = childWrites ? ends[0] : ends[1];
    const pid_t child = childWrites ? startChild(arguments, std::string(), -1, childEnd, signals.savedMask)
                                    : startChild(arguments, std::string(), childEnd, -1, signals.savedMask);
    close(childEnd);
    int result = -1;
    if (child != 0) {
        runningChild = child;
        signals.letThrough();
        result = work(ownEnd, context);
        close(ownEnd);
        *childStatus = waitForChild(child);
        runningChild = 0;
    } else {
        close(ownEnd);
    }
    sigaction(SIGPIPE, &savedPipe, nullptr);
    return result;
}

bool stopRequested() { return stopSignal != 0; }

void catchStopSignals() {
    struct sigaction action = {}, saved;
    sigemptyset(&action.sa_mask);
    action.sa_handler = onStopSignal;
    for (int signalNumber : stopSignals) {
        sigaction(signalNumber, nullptr, &saved);
        if (saved.sa_handler != SIG_IGN) sigaction(signalNumber, &action, nullptr);
    }
}

int stopStatus() { return stopSignal ? 128 + stopSignal : 0; }

}  // namespace linuxhost
}  // namespace tarvrk
