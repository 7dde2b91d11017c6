// TarVRK.exe: the arguments are split from the UTF-16 command line here, not
// by the C runtime, whose wildcard expansion also takes quoted arguments; the
// flow sees UTF-8, in one spelling of paths.
#include <windows.h>

#include "frontend/console_lines.h"
#include "frontend/flow.h"
#include "frontend/platform/windows/windows_host.h"

namespace {

using namespace tarvrk::windowshost;

// The folder this program lies in, with no separator at its end.
std::string ownFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
    if (length == 0 || length >= path.size()) return std::string();
    path.resize(length);
    return utf8Text(path.substr(0, path.find_last_of(L'\\')).c_str());
}

// The vrk.exe that came with TarVRK comes before any other (Explorer's PATH
// may not hold the install folder yet); quoted PATH entries are read as the
// system reads them. Children inherit the same PATH.
void preparePath() {
    const std::string folder = ownFolder();
    const DWORD attributes = GetFileAttributesW(systemPath(folder + "\\vrk.exe").c_str());
    const bool beside = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    writeEnvironment("PATH", pathWithFolderFirst(readEnvironment("PATH"), beside ? folder : std::string()));
}

}  // namespace

int wmain(int, wchar_t**) {
    tarvrk::ArgumentList arguments;
    const std::vector<CommandArgument> given = splitCommandLine(GetCommandLineW());
    for (size_t i = 1; i < given.size(); ++i) {
        const std::string text = utf8Text(given[i].text.c_str());
        const std::vector<std::string> names = given[i].quoted ? std::vector<std::string>{text} : expandWildcard(text);
        for (const std::string& name : names) arguments.push_back(longSpelling(windowsSpelling(name)));
    }
    preparePath();
    const tarvrk::Platform& platform = tarvrk::hostPlatform();
    const int status = tarvrk::runTarVrk(platform, arguments);
    // Double-clicked: the usage stays on screen until a key is pressed.
    if (arguments.empty() && ownsConsole()) {
        tarvrk::printEmptyLine(platform, tarvrk::ConsoleErr);
        tarvrk::printLine(platform, tarvrk::ConsoleErr, "Press any key to exit...");
        waitForKey();
    }
    return status;
}
