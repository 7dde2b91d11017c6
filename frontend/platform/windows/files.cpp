#include <windows.h>

#include <vector>

#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {
namespace windowshost {

namespace {

// A wildcard would match other names; no real entry holds one.
bool holdsWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// Device names (NUL, CON, COM1, ...) stand for devices in every folder and
// with any extension; \\.\ names devices and pipes directly. Nothing is
// opened to tell: opening a pipe would take one of its connections.
bool isDeviceName(const std::string& path) {
    if (path.compare(0, 4, "\\\\.\\") == 0) return true;
    const size_t separator = path.find_last_of("\\/:");
    std::string name = path.substr(separator == std::string::npos ? 0 : separator + 1);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$") {
        return true;
    }
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
           name[3] <= '9';
}

bool isLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// What a directory entry is, from its search record. Symbolic links and
// junctions are links; a socket is neither file nor folder; other reparse
// points (cloud or deduplicated files) read like the file or folder they are.
ItemKind kindOfEntry(const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (isLinkTag(entry.dwReserved0)) return ItemLink;
        if (entry.dwReserved0 == IO_REPARSE_TAG_AF_UNIX) return ItemOther;
    }
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemFolder : ItemFile;
}

// Where a link leads: opening follows it, the handle tells what is there.
ItemKind kindOfTarget(const std::wstring& path) {
    HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ItemMissing;
    ItemKind kind = ItemOther;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)) {
        kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemFolder : ItemFile;
    }
    CloseHandle(handle);
    return kind;
}

std::string otherEntryBelow(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return std::string();  // 7-Zip reports what it cannot read
    std::string found;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const ItemKind kind = kindOfEntry(entry);
        if (kind == ItemOther) {
            found = utf8Text(path.c_str());
        } else if (kind == ItemFolder) {
            found = otherEntryBelow(path);  // links are not followed
        }
    } while (found.empty() && FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

}  // namespace

std::string readEnvironment(const char* name) {
    const std::wstring wideName = wideText(name);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::vector<wchar_t> value(size);
    if (GetEnvironmentVariableW(wideName.c_str(), value.data(), size) >= size) return std::string();
    return utf8Text(value.data());
}

// The process's own block: children started later inherit it.
void writeEnvironment(const char* name, const std::string& value) {
    SetEnvironmentVariableW(wideText(name).c_str(), wideText(value).c_str());
}

bool entryExists(const std::string& path) { return itemKind(path, false) != ItemMissing; }

ItemKind itemKind(const std::string& path, bool followLink) {
    if (path.empty() || holdsWildcard(path)) return ItemMissing;
    if (isDeviceName(path)) return ItemOther;
    const std::wstring wide = wideText(path);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(wide.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        const ItemKind kind = kindOfEntry(entry);
        return kind == ItemLink && followLink ? kindOfTarget(wide) : kind;
    }
    // No directory entry: a drive's root or a name ending in a separator.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ItemMissing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return followLink ? kindOfTarget(wide) : ItemLink;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemFolder : ItemOther;
}

std::string otherEntryWithin(const std::string& folder) { return otherEntryBelow(wideText(folder)); }

// Windows takes "." and ".." apart by the text of the path, not through
// links, so the full path name is the folder meant.
std::string fullPath(const std::string& path) {
    const std::wstring wide = wideText(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::string();
    std::vector<wchar_t> full(size);
    if (GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) >= size) return std::string();
    const DWORD attributes = GetFileAttributesW(full.data());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
    return utf8Text(full.data());
}

std::string makePrivateFolder(const std::string& prefix) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    uint64_t state = uint64_t(now.QuadPart) * 6364136223846793005ULL + GetCurrentProcessId();
    // A name somebody else holds already is never taken over: the next one
    // is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 6; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            path += letters[(state >> 33) % (sizeof letters - 1)];
        }
        const std::wstring wide = wideText(path);
        if (CreateDirectoryW(wide.c_str(), nullptr)) {
            // Hidden, as a name that starts with a dot is elsewhere.
            SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN);
            return path;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

bool removeFile(const std::string& path) { return !path.empty() && DeleteFileW(wideText(path).c_str()) != 0; }

bool removeFolder(const std::string& path) { return !path.empty() && RemoveDirectoryW(wideText(path).c_str()) != 0; }

bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(wideText(from).c_str(), wideText(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace {

bool removeWide(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") removeWide(path + L"\\" + name);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
    }
    return RemoveDirectoryW(path.c_str()) != 0;
}

}  // namespace

bool removeTree(const std::string& path) { return !path.empty() && removeWide(wideText(path)); }

bool moveNew(const std::string& from, const std::string& to) {
    return MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((wideText(folder) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(utf8Text(name.c_str()));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::string linkTarget(const std::string& path) { return path; }

bool askYesNo(const std::string&) { return false; }

}  // namespace windowshost
}  // namespace tarvrk
