// Test child: writes each argument it got, as UTF-8 followed by '|', into
// args.txt in the current folder, and its own name and the current folder
// into where.txt; with RECORD_READ_INPUT set, copies its standard input into
// input.txt. Exits with the status held in RECORD_EXIT_STATUS (0 when unset).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    char converted[4096];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, converted, sizeof converted, nullptr, nullptr);
    return std::string(converted, length > 0 ? size_t(length - 1) : 0);
}

void writeFile(const wchar_t* name, const std::string& text) {
    if (FILE* out = _wfopen(name, L"wb")) {
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::string record;
    for (int i = 1; i < argc; ++i) record += utf8(argv[i]) + "|";
    writeFile(L"args.txt", record);
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    writeFile(L"where.txt", utf8(argv[0]) + "|" + utf8(folder));
    if (_wgetenv(L"RECORD_READ_INPUT")) {
        std::string input;
        char buffer[256];
        DWORD got;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            input.append(buffer, got);
        }
        writeFile(L"input.txt", input);
    }
    const wchar_t* status = _wgetenv(L"RECORD_EXIT_STATUS");
    return status ? int(wcstol(status, nullptr, 10)) : 0;
}
