// Does what Explorer does with a menu entry or a double-click:
// `shell_verb VERB FILE [CLASS]` runs the command registered for the verb on
// the file ("open" for a double-click) and gives its exit status. Explorer
// also offers the verbs of the classes every file ("*") and every folder
// ("Directory") belong to; CLASS names the one to take the verb from.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) return 2;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = argv[1];
    info.lpFile = argv[2];
    info.nShow = SW_SHOWNORMAL;
    if (argc == 4) {
        info.fMask |= SEE_MASK_CLASSNAME;
        info.lpClass = argv[3];
    }
    if (!ShellExecuteExW(&info)) return 3;
    if (!info.hProcess) return 4;
    WaitForSingleObject(info.hProcess, 600000);
    DWORD code = 5;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return int(code);
}
