// Test child: writes each argument it got, as UTF-8 followed by '|', into
// args.txt in the current folder, then exits with the status held in
// RECORD_EXIT_STATUS (0 when unset).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::string record;
    for (int i = 1; i < argc; ++i) {
        char text[4096];
        const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text, sizeof text, nullptr, nullptr);
        record += std::string(text, length > 0 ? size_t(length - 1) : 0) + "|";
    }
    if (FILE* out = _wfopen(L"args.txt", L"wb")) {
        fwrite(record.data(), 1, record.size(), out);
        fclose(out);
    }
    const wchar_t* status = _wgetenv(L"RECORD_EXIT_STATUS");
    return status ? int(wcstol(status, nullptr, 10)) : 0;
}
