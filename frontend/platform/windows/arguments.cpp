#include <windows.h>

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
