#include "compressor/base/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "compressor/base/windows/wide_text.h"

namespace vrk {

FILE* openInputFile(const char* path) { return _wfopen(wideText(path).c_str(), L"rb"); }

// Opened with delete sharing: an open file cannot be removed otherwise, and
// the console's interrupt handler has to remove it while the run still holds
// it. The removal takes effect when the last handle closes.
FILE* createOutputFile(const char* path) {
    HANDLE file = CreateFileW(wideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(intptr_t(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "wb");
    if (!stream) _close(descriptor);
    return stream;
}

bool removeFile(const char* path) { return DeleteFileW(wideText(path).c_str()) != 0; }

namespace {

// The C library's st_ino is always 0 here: the volume serial number and the
// file index are what tell files apart. Some handles (standard streams that
// wine makes of Unix files) answer only for the file's id, not its volume.
bool identifyHandle(HANDLE handle, FileIdentity& identity) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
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
    identity.volume = 0;
    identity.index = low;
    identity.volumeKnown = false;
    identity.regular = !(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    return true;
}

}  // namespace

bool identifyPath(const char* path, FileIdentity& identity) {
    // No access rights asked, so files open elsewhere can still be looked at;
    // the backup flag lets folders open too.
    HANDLE handle = CreateFileW(wideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = identifyHandle(handle, identity);
    CloseHandle(handle);
    return known;
}

bool identifyStandardInput(FileIdentity& identity) { return identifyHandle(GetStdHandle(STD_INPUT_HANDLE), identity); }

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

}  // namespace vrk
