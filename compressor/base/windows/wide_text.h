// UTF-8 inside the program, UTF-16 at the Windows calls.
#pragma once
#include <string>

namespace vrk {

std::wstring wideText(const char* utf8);
std::string utf8Text(const wchar_t* wide);

}  // namespace vrk
