#include "compressor/base/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace vrk {

FILE* openInputFile(const char* path) { return fopen(path, "rb"); }

FILE* createOutputFile(const char* path) { return fopen(path, "wb"); }

bool removeFile(const char* path) { return unlink(path) == 0; }

namespace {
FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino), true, S_ISREG(info.st_mode)};
}
}  // namespace

bool identifyPath(const char* path, FileIdentity& identity) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    identity = identityOf(info);
    return true;
}

bool identifyStandardInput(FileIdentity& identity) {
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0) return false;
    identity = identityOf(info);
    return true;
}

uint64_t regularFileBytes(FILE* handle) {
    struct stat info;
    if (fstat(fileno(handle), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return uint64_t(info.st_size);
}

// Standard streams are binary already; only a closed pipe needs care: it must
// surface as a failed write instead of killing the process silently.
void prepareStandardStreams() { signal(SIGPIPE, SIG_IGN); }

}  // namespace vrk
