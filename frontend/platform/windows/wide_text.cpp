/*
 * Converts text between the UTF-8 used across the front end and the UTF-16 the Windows calls take,
 * and puts paths into a form those calls accept. Each conversion first asks the system how long
 * the result will be, then fills a buffer of exactly that size. systemPath relies on the other
 * three: long full paths get the extended-length prefix, and shorter ones pass through as written.
 */
#include <windows.h>

#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {
namespace windowshost {

std::wstring wideText(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    // A failed or invalid conversion measures 0, which gives an empty string rather than a
    // negative size.
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], length);
    return wide;
}

std::string utf8Text(const wchar_t* wide) {
    // Length -1 makes the call read and count up to the terminator, so "A" measures 2, an empty
    // string measures 1 and a failure 0; both of the last give an empty result.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
    // Drops the terminator the conversion wrote: 2 bytes for "A" become 1.
    utf8.resize(size_t(length - 1));
    return utf8;
}

std::wstring fullSystemPath(const std::string& path) {
    const std::wstring wide = wideText(path);
    // The zero-sized query gives the size needed with the terminator; the second call gives the
    // length without it, so 0 or a result not below size counts as failure.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    return full;
}

std::wstring systemPath(const std::string& path) {
    std::wstring wide = wideText(path);
    if (wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
    // Short paths keep their own form (a device name, a relative path); 248
    // is where folders stop being made.
    const std::wstring full = fullSystemPath(path);
    // The path returned here is the original text, not the full path; device-namespace paths are
    // kept as written as well.
    if (full.size() < 248 || full.compare(0, 4, L"\\\\.\\") == 0) return wide;
    // A network path \\server\share\x becomes \\?\UNC\server\share\x, with its two leading
    // backslashes replaced.
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace windowshost
}  // namespace tarvrk
