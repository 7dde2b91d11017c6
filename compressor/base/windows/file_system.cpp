#include "compressor/base/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "compressor/base/memory.h"
#include "compressor/base/windows/wide_text.h"

namespace vrk {

namespace {

// The C library's numbers, so that messages read as on other systems.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        default:
            return EIO;
    }
}

bool failWithLastError() {
    errno = errnoOf(GetLastError());
    return false;
}

// Device names (NUL, CON, COM1, ...) stand for devices in every folder and
// with any extension; \\.\ names devices and pipes directly.
bool isDeviceName(const char* path) {
    if (strncmp(path, "\\\\.\\", 4) == 0) return true;
    std::string name = path;
    const size_t separator = name.find_last_of("\\/:");
    if (separator != std::string::npos) name = name.substr(separator + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$") {
        return true;
    }
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
           name[3] <= '9';
}

HANDLE openForFacts(const std::wstring& path, bool followLinks) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// The C library's st_ino is always 0 here: the volume serial number and the
// file index are what tell files apart. Some handles (standard streams that
// wine makes of Unix files) answer only for the file's id, not its volume.
struct FileIdentity {
    uint64_t volume;
    uint64_t index;
    bool volumeKnown;
    bool regular;
};

bool identifyHandle(HANDLE handle, FileIdentity& identity) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        identity.volume = info.dwVolumeSerialNumber;
        identity.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        identity.volumeKnown = true;
        identity.regular = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        return true;
    }
    FILE_ID_INFO id;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    uint64_t low;
    memcpy(&low, id.FileId.Identifier, sizeof low);  // the 64-bit index of the other call
    identity = FileIdentity{0, low, false, !(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)};
    return true;
}

bool identifyPath(const char* path, FileIdentity& identity) {
    if (isDeviceName(path)) return false;
    HANDLE handle = openForFacts(wideText(path), true);
    const bool known = identifyHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return known;
}

// Without both volumes the index alone decides: refusing a run by mistake is
// better than letting it overwrite its input.
bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.index == b.index && (!a.volumeKnown || !b.volumeKnown || a.volume == b.volume);
}

FILE* streamOf(HANDLE file, int flags, const char* mode) {
    const int descriptor = _open_osfhandle(intptr_t(file), flags);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, mode);
    if (!stream) _close(descriptor);
    return stream;
}

// Ctrl-C, Ctrl-Break, a closed console, log-off or shut-down arrive on a
// thread of their own while the run goes on: the handler waits while the
// output changes hands.
CRITICAL_SECTION& outputChanging() {
    static CRITICAL_SECTION lock;
    static const bool ready = [] {
        InitializeCriticalSection(&lock);
        return true;
    }();
    (void)ready;
    return lock;
}
void (*volatile stopAction)() = nullptr;

BOOL WINAPI stopOnConsoleEvent(DWORD) {
    EnterCriticalSection(&outputChanging());
    void (*action)() = stopAction;
    if (action) action();
    // At once, with the status Windows gives a program stopped by Ctrl-C:
    // the main thread writes nothing more.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

FILE* openInputFile(const char* path) { return _wfopen(wideText(path).c_str(), L"rb"); }

uint64_t regularFileBytes(FILE* handle) {
    HANDLE file = HANDLE(_get_osfhandle(_fileno(handle)));
    LARGE_INTEGER size;
    FileIdentity identity;
    if (!identifyHandle(file, identity) || !identity.regular || !GetFileSizeEx(file, &size)) return 0;
    return uint64_t(size.QuadPart);
}

// Data through ':' must pass byte for byte: no CR LF translation, no end at
// 0x1A. Messages go out exactly as on other systems.
void prepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool inspectPath(const char* path, PathFacts& facts, bool followLinks) {
    facts = PathFacts{PathKind::Missing, 0, 0, 0};
    if (isDeviceName(path)) {
        facts.kind = PathKind::Other;
        return true;
    }
    const std::wstring wide = wideText(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        return failWithLastError();
    }
    facts.permissions = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !followLinks) {
        facts.kind = PathKind::Link;
        return true;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Where the link leads: opening follows it.
        HANDLE handle = openForFacts(wide, true);
        if (handle == INVALID_HANDLE_VALUE) return true;  // leads nowhere
        FileIdentity identity;
        const bool known = identifyHandle(handle, identity);
        CloseHandle(handle);
        facts.kind = !known ? PathKind::Other : identity.regular ? PathKind::Regular : PathKind::Directory;
        return true;
    }
    facts.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::Regular;
    return true;
}

// The final path of what the link leads to, in the \\?\ form, which starts
// with a separator and so stands on its own.
bool readLinkText(const char* path, char* text, size_t capacity) {
    HANDLE handle = openForFacts(wideText(path), true);
    if (handle == INVALID_HANDLE_VALUE) return failWithLastError();
    wchar_t final[32768];
    const DWORD length = GetFinalPathNameByHandleW(handle, final, 32768, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= 32768) return failWithLastError();
    const std::string utf8 = utf8Text(final);
    if (utf8.size() >= capacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(text, utf8.c_str(), utf8.size() + 1);
    return true;
}

bool mayWrite(const char* path) {
    const DWORD attributes = GetFileAttributesW(wideText(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failWithLastError();
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Opened with delete sharing: an open file cannot be removed otherwise, and
// the console's stop handler has to remove it while the run still holds it.
// The file's rights come from its folder, as for any new file here.
FILE* createExclusive(char* nameTemplate, const PathFacts*) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char* ending = nameTemplate + strlen(nameTemplate) - 6;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t state = uint64_t(now.QuadPart) * 6364136223846793005ULL + GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < 6; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            ending[i] = letters[(state >> 33) % (sizeof letters - 1)];
        }
        HANDLE file = CreateFileW(wideText(nameTemplate).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            FILE* stream = streamOf(file, _O_WRONLY | _O_BINARY, "wb");
            if (!stream) {
                DeleteFileW(wideText(nameTemplate).c_str());
                errno = EMFILE;
            }
            return stream;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            failWithLastError();
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

FILE* openExistingNode(const char* path) {
    HANDLE file = CreateFileW(wideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failWithLastError();
        return nullptr;
    }
    if (GetFileType(file) == FILE_TYPE_DISK) {
        // A regular file after all: writing it in place would not be
        // all-or-nothing.
        CloseHandle(file);
        errno = EEXIST;
        return nullptr;
    }
    return streamOf(file, _O_WRONLY | _O_BINARY, "wb");
}

bool syncAndClose(FILE* handle) {
    bool good = fflush(handle) == 0;
    int error = errno;
    if (good && !FlushFileBuffers(HANDLE(_get_osfhandle(_fileno(handle))))) {
        good = false;
        error = errnoOf(GetLastError());
    }
    if (fclose(handle) != 0) return false;
    errno = error;
    return good;
}

namespace {

// The target is replaced whole or not at all; both names lie in one folder.
bool replaceFile(const char* from, const char* to) {
    if (MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    return failWithLastError();
}

std::string pathIn(const HeldFolder& folder, const char* name) {
    std::string path = folder.path;
    if (path.empty() || !isFolderSeparator(path.back())) path += '\\';
    return path + name;
}

}  // namespace

void removeFileQuietly(const char* path) {
    const int error = errno;
    const DWORD systemError = GetLastError();
    DeleteFileW(wideText(path).c_str());
    SetLastError(systemError);
    errno = error;
}

bool mayFollowLink(const char*, unsigned) { return true; }

// Here the names are used by path, below a folder held open without delete
// sharing: while it is held, the folder cannot be renamed, moved or removed,
// so its path keeps leading to it.
bool holdFolder(HeldFolder& folder) {
    HANDLE handle = CreateFileW(wideText(folder.path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failWithLastError();
    folder.handle = intptr_t(handle);
    return true;
}

void releaseFolder(HeldFolder& folder) {
    if (folder.handle != -1) CloseHandle(HANDLE(folder.handle));
    folder.handle = -1;
}

bool inspectIn(const HeldFolder& folder, const char* name, PathFacts& facts) {
    return inspectPath(pathIn(folder, name).c_str(), facts, false);
}

FILE* createExclusiveIn(const HeldFolder& folder, char* nameTemplate, const PathFacts* like, FileStamp& stamp) {
    std::string path = pathIn(folder, nameTemplate);
    FILE* handle = createExclusive(&path[0], like);
    const size_t length = strlen(nameTemplate);
    memcpy(nameTemplate, path.c_str() + path.size() - length, length);
    stamp = FileStamp{0, 0};
    return handle;
}

bool replaceIn(const HeldFolder& folder, const char* from, const char* to) {
    return replaceFile(pathIn(folder, from).c_str(), pathIn(folder, to).c_str());
}

// The file was opened without write sharing by the run itself, so no other
// file can have taken its name while the run holds it.
void removeCreatedQuietly(const HeldFolder& folder, const char* name, const FileStamp&) {
    removeFileQuietly(pathIn(folder, name).c_str());
}

// Also FIFOs, devices and sockets elsewhere; here only files on disk can be
// told apart.
bool isSameFile(const char* inputPath, const char* outputPath) {
    FileIdentity input, output;
    const bool inputKnown =
        inputPath ? identifyPath(inputPath, input) : identifyHandle(GetStdHandle(STD_INPUT_HANDLE), input);
    if (!inputKnown) return false;
    const bool outputKnown =
        outputPath ? identifyPath(outputPath, output) : identifyHandle(GetStdHandle(STD_OUTPUT_HANDLE), output);
    return outputKnown && output.regular && sameFile(input, output);
}

// Writing to a closed pipe fails here without any signal.
void handleStopSignals(void (*onStop)()) {
    outputChanging();
    stopAction = onStop;
    SetConsoleCtrlHandler(stopOnConsoleEvent, TRUE);
}

void holdStopSignals(bool hold) {
    if (hold) {
        EnterCriticalSection(&outputChanging());
    } else {
        LeaveCriticalSection(&outputChanging());
    }
}

// A closed pipe: nothing more to say, the status tells.
void endOnClosedPipe() {
    void (*action)() = stopAction;
    if (action) action();
    TerminateProcess(GetCurrentProcess(), 141);
}

const char* describeError(int errorNumber) { return strerror(errorNumber); }

bool isFolderSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace vrk
