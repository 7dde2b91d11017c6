// vrk.exe: the arguments arrive as UTF-16 (built with -municode), so that any
// file name works whatever the system's code page; the run sees UTF-8.
#include <string>
#include <vector>

#include "compressor/base/windows/wide_text.h"
#include "compressor/driver/program.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(vrk::utf8Text(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    return vrk::runProgram(argc, pointers.data(), VRK_VERSION_STRING);
}
