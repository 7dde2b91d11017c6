#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// While a child runs, Ctrl-C and Ctrl-\ are the child's to act on; the front
// end stays to report how it ended.
struct IgnoredInterrupts {
    struct sigaction savedInterrupt, savedQuit;
    IgnoredInterrupts() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInterrupt);
        sigaction(SIGQUIT, &ignore, &savedQuit);
    }
    ~IgnoredInterrupts() {
        sigaction(SIGINT, &savedInterrupt, nullptr);
        sigaction(SIGQUIT, &savedQuit, nullptr);
    }
};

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

int startAndWait(const ArgumentList& arguments) {
    if (arguments.empty()) return -1;
    const std::string program = findProgram(arguments[0]);
    if (program.empty()) return -1;

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    IgnoredInterrupts ignored;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child;
    const int failed = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed) return -1;

    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Reported the way the shell reports it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace linuxhost
}  // namespace tarvrk
