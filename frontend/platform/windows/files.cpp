#include <windows.h>

#include <vector>

#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {
namespace windowshost {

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

bool entryExists(const std::string& path) {
    // A wildcard would match other names; no real entry holds one.
    if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wideText(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

bool removeFile(const std::string& path) { return !path.empty() && DeleteFileW(wideText(path).c_str()) != 0; }

}  // namespace windowshost
}  // namespace tarvrk
