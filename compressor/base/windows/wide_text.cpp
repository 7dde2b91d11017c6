/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion calls, each in two passes:
 * the first measures the result, the second fills it.
 */
#include "compressor/base/windows/wide_text.h"

#include <windows.h>

namespace vrk {

std::wstring wideText(const char* utf8) {
    // With a length of -1 the count includes the terminating null, so the string is cut by one
    // after filling.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // A count of zero means the conversion failed, which gives an empty string.
    if (length <= 0) return std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
    wide.resize(size_t(length - 1));
    return wide;
}

std::string utf8Text(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(size_t(length - 1));
    return utf8;
}

}  // namespace vrk
