#include "compressor/base/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "compressor/base/memory.h"

namespace vrk {

FILE* openInputFile(const char* path) { return fopen(path, "rb"); }

uint64_t regularFileBytes(FILE* handle) {
    struct stat info;
    if (fstat(fileno(handle), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return uint64_t(info.st_size);
}

// No text mode here: standard streams carry bytes as they are.
void prepareStandardStreams() {}

namespace {

void describe(const struct stat& info, PathFacts& facts) {
    if (S_ISREG(info.st_mode)) {
        facts.kind = PathKind::Regular;
    } else if (S_ISLNK(info.st_mode)) {
        facts.kind = PathKind::Link;
    } else if (S_ISDIR(info.st_mode)) {
        facts.kind = PathKind::Directory;
    } else {
        facts.kind = PathKind::Other;
    }
    facts.permissions = unsigned(info.st_mode & 0777);
    facts.owner = unsigned(info.st_uid);
    facts.group = unsigned(info.st_gid);
}

}  // namespace

bool inspectPath(const char* path, PathFacts& facts, bool followLinks) {
    struct stat info;
    facts = PathFacts{PathKind::Missing, 0, 0, 0};
    if ((followLinks ? stat(path, &info) : lstat(path, &info)) != 0) return errno == ENOENT;
    describe(info, facts);
    return true;
}

bool readLinkText(const char* path, char* text, size_t capacity) {
    ssize_t length = readlink(path, text, capacity);
    if (length < 0) return false;
    if (size_t(length) >= capacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    text[length] = 0;
    return true;
}

bool mayWrite(const char* path) { return access(path, W_OK) == 0; }

bool mayFollowLink(const char* folderPath, unsigned linkOwner) {
    struct stat folder;
    if (stat(folderPath, &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || linkOwner == unsigned(geteuid()) || linkOwner == unsigned(folder.st_uid)) return true;
    errno = EACCES;
    return false;
}

bool holdFolder(HeldFolder& folder) {
    folder.handle = open(folder.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder.handle >= 0;
}

void releaseFolder(HeldFolder& folder) {
    if (folder.handle >= 0) close(int(folder.handle));
    folder.handle = -1;
}

bool inspectIn(const HeldFolder& folder, const char* name, PathFacts& facts) {
    struct stat info;
    facts = PathFacts{PathKind::Missing, 0, 0, 0};
    if (fstatat(int(folder.handle), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    describe(info, facts);
    return true;
}

namespace {

// Six letters or digits in place of XXXXXX, different at every call.
void fillTemplate(char* ending) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t state = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state += uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 20) ^ (uint64_t(getpid()) << 40);
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        ending[i] = letters[(state >> 33) % (sizeof letters - 1)];
    }
}

}  // namespace

FILE* createExclusiveIn(const HeldFolder& folder, char* nameTemplate, const PathFacts* like, FileStamp& stamp) {
    char* ending = nameTemplate + strlen(nameTemplate) - 6;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        fillTemplate(ending);
        fd = openat(int(folder.handle), nameTemplate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return nullptr;
    }
    if (fd < 0) return nullptr;
    struct stat info;
    mode_t mode;
    if (like) {
        // Whoever owned the file replaced keeps it where we are allowed to.
        bool kept =
            fchown(fd, uid_t(like->owner), gid_t(like->group)) == 0 || fchown(fd, uid_t(-1), gid_t(like->group)) == 0;
        (void)kept;
        mode = mode_t(like->permissions);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    FILE* handle = fchmod(fd, mode) == 0 && fstat(fd, &info) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!handle) {
        int error = errno;
        close(fd);
        unlinkat(int(folder.handle), nameTemplate, 0);
        errno = error;
        return nullptr;
    }
    stamp = FileStamp{uint64_t(info.st_dev), uint64_t(info.st_ino)};
    return handle;
}

bool replaceIn(const HeldFolder& folder, const char* from, const char* to) {
    return renameat(int(folder.handle), from, int(folder.handle), to) == 0;
}

void removeCreatedQuietly(const HeldFolder& folder, const char* name, const FileStamp& stamp) {
    int error = errno;
    struct stat info;
    if (fstatat(int(folder.handle), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && uint64_t(info.st_dev) == stamp.device &&
        uint64_t(info.st_ino) == stamp.inode) {
        unlinkat(int(folder.handle), name, 0);
    }
    errno = error;
}

FILE* openExistingNode(const char* path) {
    int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISREG(info.st_mode)) {
        // Swapped for a regular file since we looked: writing it in place
        // would not be all-or-nothing.
        close(fd);
        errno = EEXIST;
        return nullptr;
    }
    FILE* handle = fdopen(fd, "wb");
    if (!handle) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return handle;
}

bool syncAndClose(FILE* handle) {
    bool good = fflush(handle) == 0 && fsync(fileno(handle)) == 0;
    int error = errno;
    if (fclose(handle) != 0) return false;
    errno = error;
    return good;
}

bool isSameFile(const char* inputPath, const char* outputPath) {
    struct stat input;
    struct stat output;
    if ((inputPath ? stat(inputPath, &input) : fstat(STDIN_FILENO, &input)) != 0) return false;
    if ((outputPath ? stat(outputPath, &output) : fstat(STDOUT_FILENO, &output)) != 0) return false;
    if (input.st_dev != output.st_dev || input.st_ino != output.st_ino) return false;
    if (!S_ISCHR(output.st_mode)) return true;
    // Typing the input and reading the output on one terminal is no loop
    // (a named device is not opened to ask: opening some has effects), nor
    // is the null device, which gives nothing and keeps nothing.
    const int standard = !inputPath ? STDIN_FILENO : !outputPath ? STDOUT_FILENO : -1;
    if (standard >= 0 && isatty(standard)) return false;
    struct stat none;
    return !(stat("/dev/null", &none) == 0 && S_ISCHR(none.st_mode) && none.st_rdev == output.st_rdev);
}

namespace {

// Every signal whose default action ends the process; the faults too, so
// that even a crash leaves no temporary file. SIGPIPE and SIGXFSZ are
// failing writes instead (see handleStopSignals).
constexpr int StopSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGSEGV, SIGUSR1,
    SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
// Faults are not held back: one arriving while held would kill at once.
bool isFault(int signalNumber) {
    return signalNumber == SIGILL || signalNumber == SIGTRAP || signalNumber == SIGBUS || signalNumber == SIGFPE ||
           signalNumber == SIGSEGV || signalNumber == SIGSYS;
}

void (*volatile stopAction)() = nullptr;
volatile sig_atomic_t pipeIgnoredAtStart = 0;

void stopOnSignal(int signalNumber) {
    void (*action)() = stopAction;
    if (action) action();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void addHeldSignals(sigset_t& set) {
    for (int signalNumber : StopSignals) {
        if (!isFault(signalNumber)) sigaddset(&set, signalNumber);
    }
#ifdef SIGRTMIN
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&set, signalNumber);
#endif
}

// Only a signal left at its default action: one the caller ignored (nohup,
// a background job) stays ignored, one already handled (a sanitizer's
// fault report) stays handled.
void catchIfDefault(int signalNumber) {
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction handler;
    memset(&handler, 0, sizeof handler);
    handler.sa_handler = stopOnSignal;
    sigemptyset(&handler.sa_mask);
    addHeldSignals(handler.sa_mask);
    sigaction(signalNumber, &handler, nullptr);
}

}  // namespace

void handleStopSignals(void (*onStop)()) {
    stopAction = onStop;
    for (int signalNumber : StopSignals) catchIfDefault(signalNumber);
#ifdef SIGRTMIN
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) catchIfDefault(signalNumber);
#endif
    // Both must surface as a failing write: a closed pipe and the file-size
    // limit (EFBIG) are reported like a full disk, or for standard output
    // end the run quietly (endOnClosedPipe).
    struct sigaction pipe;
    pipeIgnoredAtStart = sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_IGN;
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

void holdStopSignals(bool hold) {
    static sigset_t before;
    if (!hold) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    sigset_t set;
    sigemptyset(&set);
    addHeldSignals(set);
    sigprocmask(SIG_BLOCK, &set, &before);
}

void endOnClosedPipe() {
    if (pipeIgnoredAtStart) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    stopOnSignal(SIGPIPE);
    _exit(128 + SIGPIPE);
}

const char* describeError(int errorNumber) { return strerror(errorNumber); }

bool isFolderSeparator(char c) { return c == '/'; }

}  // namespace vrk
