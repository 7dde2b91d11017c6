#include <windows.h>

#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {
namespace windowshost {

namespace {

bool isProgramFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isConsoleInput(HANDLE handle) {
    DWORD mode;
    return GetConsoleMode(handle, &mode) != 0;
}

// Children end with the front end, however it ends: they run in a job that
// is killed when its last handle, held only here, closes.
HANDLE childJob() {
    static HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return created;
    }();
    return job;
}

// The status to end with once the front end has been asked to stop while a
// child ran: 130 for Ctrl-C or Ctrl-Break, 129 when the console goes away,
// as for SIGINT and SIGHUP elsewhere. 0 until then.
volatile LONG stopCode = 0;
HANDLE runningChild = nullptr;

// Ctrl-C and Ctrl-Break reach the child as well (they go to every program
// on the console); the front end stays to wait for it and to say what was
// left. When the console is closed, the system ends the front end soon after
// this returns: the child is ended at once and the main thread gets a few
// seconds to tidy up.
BOOL WINAPI onConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    InterlockedCompareExchange(&stopCode, interrupt ? 130 : 129, 0);
    if (!interrupt) {
        if (HANDLE job = childJob()) TerminateJobObject(job, UINT(stopCode));
        if (HANDLE child = runningChild) TerminateProcess(child, UINT(stopCode));
        Sleep(4000);
    }
    return TRUE;
}

// Waits for the child, looking every 50 ms; once a stop has come, gives the
// child five seconds to end by itself, then ends it.
int waitForChild(HANDLE child) {
    const int pollsBeforeKill = 100;
    int pollsSinceStop = 0;
    for (;;) {
        const DWORD waited = WaitForSingleObject(child, 50);
        if (waited == WAIT_OBJECT_0) break;
        if (waited != WAIT_TIMEOUT) return -1;
        if (stopCode && ++pollsSinceStop == pollsBeforeKill) TerminateProcess(child, UINT(stopCode));
    }
    DWORD code;
    return GetExitCodeProcess(child, &code) ? int(code) : -1;
}

// A child started in another folder must still find its program.
std::string absolute(const std::string& path) {
    const std::wstring wide = wideText(path);
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
    return length > 0 && length < 32768 ? utf8Text(full) : std::string();
}

HANDLE inheritable(HANDLE handle) {
    if (handle && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

// Without a console on the input, a child's question must not read the
// front end's input: it gets the empty device instead.
HANDLE openEmptyInput() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// A current folder cannot be longer than MAX_PATH - 2 characters: a longer
// one is given in its 8.3 form when that fits; empty when nothing fits.
std::wstring currentFolderFor(const std::string& folder) {
    const std::wstring full = fullSystemPath(folder);
    if (full.size() < MAX_PATH - 2) return wideText(folder);
    const std::wstring prefixed = systemPath(utf8Text(full.c_str()));
    std::wstring shortForm(32768, L'\0');
    const DWORD length = GetShortPathNameW(prefixed.c_str(), &shortForm[0], DWORD(shortForm.size()));
    if (length == 0 || length >= shortForm.size()) return std::wstring();
    shortForm.resize(length);
    if (shortForm.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        shortForm = L"\\\\" + shortForm.substr(8);
    } else if (shortForm.compare(0, 4, L"\\\\?\\") == 0) {
        shortForm = shortForm.substr(4);
    }
    return shortForm.size() < MAX_PATH - 2 ? shortForm : std::wstring();
}

}  // namespace

std::string findProgram(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find_first_of("\\/:") != std::string::npos) return isProgramFile(name) ? name : std::string();
    for (const std::string& folder : pathEntries(readEnvironment("PATH"))) {
        const std::string candidate = folder + "\\" + name + ".exe";
        if (isProgramFile(candidate)) return candidate;
    }
    return std::string();
}

std::wstring quotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    // Backslashes are plain unless a quote follows them: before a quote they
    // are doubled and the quote escaped. Trailing backslashes stay outside the
    // closing quote, where they are plain for every reader of the line.
    size_t body = argument.size();
    while (body > 0 && argument[body - 1] == L'\\') --body;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (size_t i = 0; i < body; ++i) {
        const wchar_t c = argument[i];
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes, L'\\');
    quoted += L'"';
    quoted.append(argument.size() - body, L'\\');
    return quoted;
}

int startAndWait(const ArgumentList& arguments, const std::string& folder) {
    if (arguments.empty() || stopCode) return -1;
    const std::string found = findProgram(arguments[0]);
    if (found.empty()) return -1;
    // 7-Zip looks for its plug-ins beside the name it was started by.
    const std::string program = absolute(found);
    if (program.empty()) return -1;

    // The program's own name is read up to the next quote, without escapes.
    std::wstring commandLine = L"\"" + wideText(program) + L"\"";
    for (size_t i = 1; i < arguments.size(); ++i) commandLine += L" " + quotedArgument(wideText(arguments[i]));

    const std::wstring childFolder = folder.empty() ? std::wstring() : currentFolderFor(folder);
    if (!folder.empty() && childFolder.empty()) return -1;

    HANDLE ownInput = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE emptyInput = isConsoleInput(ownInput) ? INVALID_HANDLE_VALUE : openEmptyInput();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = emptyInput != INVALID_HANDLE_VALUE ? emptyInput : inheritable(ownInput);
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));

    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    PROCESS_INFORMATION child = {};
    // The resolved path as the application name: nothing else is searched.
    const BOOL started =
        CreateProcessW(wideText(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                       folder.empty() ? nullptr : childFolder.c_str(), &startup, &child);
    if (emptyInput != INVALID_HANDLE_VALUE) CloseHandle(emptyInput);
    int status = -1;
    if (started) {
        if (HANDLE job = childJob()) AssignProcessToJobObject(job, child.hProcess);
        runningChild = child.hProcess;
        ResumeThread(child.hThread);
        status = waitForChild(child.hProcess);
        runningChild = nullptr;
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    return status;
}

int stopStatus() { return int(stopCode); }

}  // namespace windowshost
}  // namespace tarvrk
