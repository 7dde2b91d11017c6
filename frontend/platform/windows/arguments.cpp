#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/platform/windows/windows_host.h"

namespace tarvrk {
namespace windowshost {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool startsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string windowsSpelling(const std::string& argument) {
    std::string path = argument;
    // The long-path prefix only switches off the system's own tidying, which
    // is done here in its place: \\?\C:\x is C:\x and \\?\UNC\host\share is
    // \\host\share; the prefix comes back where a path is long.
    if (startsWith(path, "\\\\?\\UNC\\") || startsWith(path, "//?/UNC/")) {
        path = "\\\\" + path.substr(8);
    } else if ((startsWith(path, "\\\\?\\") || startsWith(path, "//?/")) && path.size() >= 6 &&
               isDriveLetter(path[4]) && path[5] == ':') {
        path = path.substr(4);
    } else if (startsWith(path, "\\\\?\\") || startsWith(path, "\\\\.\\")) {
        return path;  // a volume or a device: nothing to tidy
    }
    // One backslash for any run of separators, but a leading pair (a share)
    // stays a pair.
    std::string tidy;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!isSeparator(path[i])) {
            tidy += path[i];
        } else if (tidy.empty() || tidy.back() != '\\' || (i == 1 && tidy == "\\")) {
            tidy += '\\';
        }
    }
    // A trailing separator would make 7-Zip store a folder's contents without
    // the folder; the roots keep theirs ("C:\", "\").
    while (tidy.size() > 1 && tidy.back() == '\\' && !(tidy.size() == 3 && tidy[1] == ':') && tidy != "\\\\") {
        tidy.pop_back();
    }
    return tidy;
}

std::vector<CommandArgument> splitCommandLine(const std::wstring& line) {
    std::vector<CommandArgument> arguments;
    size_t i = 0;
    // The program's own name: up to a blank, or between quotes, no escapes.
    CommandArgument program{L"", false};
    if (i < line.size() && line[i] == L'"') {
        const size_t end = line.find(L'"', i + 1);
        program = {line.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1), true};
        i = end == std::wstring::npos ? line.size() : end + 1;
    }
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') program.text += line[i++];
    arguments.push_back(program);
    for (;;) {
        while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
        if (i >= line.size()) break;
        CommandArgument argument{L"", false};
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || (line[i] != L' ' && line[i] != L'\t'))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == L'"') {
                // Backslashes before a quote are halved; an odd one escapes it.
                argument.text.append(backslashes / 2, L'\\');
                if (backslashes % 2) {
                    argument.text += L'"';
                } else if (inQuotes && i + 1 < line.size() && line[i + 1] == L'"') {
                    argument.text += L'"';  // "" inside quotes is one quote
                    ++i;
                } else {
                    inQuotes = !inQuotes;
                    argument.quoted = true;
                }
                ++i;
            } else {
                argument.text.append(backslashes, L'\\');
                if (i < line.size() && (inQuotes || (line[i] != L' ' && line[i] != L'\t'))) argument.text += line[i++];
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::vector<std::string> expandWildcard(const std::string& argument) {
    const std::vector<std::string> unchanged{argument};
    const size_t nameStart = argument.find_last_of("\\/:") == std::string::npos ? 0 : argument.find_last_of("\\/:") + 1;
    // Only the last part may hold a wildcard; "\\?\" is a prefix, not one.
    if (argument.compare(0, 4, "\\\\?\\") == 0 || argument.find_first_of("*?", nameStart) == std::string::npos ||
        argument.find_first_of("*?") < nameStart) {
        return unchanged;
    }
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(wideText(argument).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return unchanged;  // named as given: "does not exist"
    std::vector<std::string> matches;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") matches.push_back(argument.substr(0, nameStart) + utf8Text(name.c_str()));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(matches.begin(), matches.end());
    return matches.empty() ? unchanged : matches;
}

std::string longSpelling(const std::string& path) {
    // Only a name with "~" can be an 8.3 one; others are left as written.
    if (path.find('~') == std::string::npos) return path;
    const std::wstring wide = wideText(path);
    std::wstring full(32768, L'\0');
    const DWORD length = GetLongPathNameW(wide.c_str(), &full[0], DWORD(full.size()));
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    return utf8Text(full.c_str());
}

std::vector<std::string> pathEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::string entry;
    bool quoted = false;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || (list[i] == ';' && !quoted)) {
            if (!entry.empty()) entries.push_back(entry);
            entry.clear();
        } else if (list[i] == '"') {
            quoted = !quoted;  // a quote is never part of a name
        } else {
            entry += list[i];
        }
    }
    return entries;
}

std::string pathWithFolderFirst(const std::string& list, const std::string& folder) {
    std::vector<std::string> entries = pathEntries(list);
    if (!folder.empty()) entries.insert(entries.begin(), folder);
    std::string joined;
    for (const std::string& entry : entries) {
        if (!joined.empty()) joined += ';';
        joined += entry.find(';') == std::string::npos ? entry : "\"" + entry + "\"";
    }
    return joined;
}

}  // namespace windowshost
}  // namespace tarvrk
