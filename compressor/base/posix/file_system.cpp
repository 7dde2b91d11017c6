#include "compressor/base/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

bool inspectPath(const char* path, PathFacts& facts, bool followLinks) {
    struct stat info;
    facts = PathFacts{PathKind::Missing, 0, 0, 0};
    if ((followLinks ? stat(path, &info) : lstat(path, &info)) != 0) return errno == ENOENT;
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

FILE* createExclusive(char* nameTemplate, const PathFacts* like) {
    int fd = mkostemp(nameTemplate, O_CLOEXEC);
    if (fd < 0) return nullptr;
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
    FILE* handle = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!handle) {
        int error = errno;
        close(fd);
        unlink(nameTemplate);
        errno = error;
    }
    return handle;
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

bool replaceFile(const char* from, const char* to) { return rename(from, to) == 0; }

void removeFileQuietly(const char* path) {
    int error = errno;
    unlink(path);
    errno = error;
}

bool isSameRegularFile(const char* inputPath, const char* outputPath) {
    struct stat input;
    struct stat output;
    if ((inputPath ? stat(inputPath, &input) : fstat(STDIN_FILENO, &input)) != 0) return false;
    if ((outputPath ? stat(outputPath, &output) : fstat(STDOUT_FILENO, &output)) != 0) return false;
    return S_ISREG(output.st_mode) && input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
void (*volatile stopAction)() = nullptr;

void stopOnSignal(int signalNumber) {
    void (*action)() = stopAction;
    if (action) action();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void handleStopSignals(void (*onStop)()) {
    stopAction = onStop;
    for (int signalNumber : StopSignals) {
        struct sigaction current;
        // A signal ignored by the caller (nohup, a background job) stays so.
        if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler;
        memset(&handler, 0, sizeof handler);
        handler.sa_handler = stopOnSignal;
        sigemptyset(&handler.sa_mask);
        for (int other : StopSignals) sigaddset(&handler.sa_mask, other);
        sigaction(signalNumber, &handler, nullptr);
    }
    // Both must surface as a failing write: a closed pipe and the file-size
    // limit (EFBIG) are reported like a full disk.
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
    for (int signalNumber : StopSignals) sigaddset(&set, signalNumber);
    sigprocmask(SIG_BLOCK, &set, &before);
}

const char* describeError(int errorNumber) { return strerror(errorNumber); }

void writeErrorText(const char* text) { fputs(text, stderr); }

bool isFolderSeparator(char c) { return c == '/'; }

}  // namespace vrk
