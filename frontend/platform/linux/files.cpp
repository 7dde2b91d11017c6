#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "frontend/platform/linux/linux_host.h"

namespace tarvrk {
namespace linuxhost {

namespace {

ItemKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return ItemFile;
    if (S_ISDIR(mode)) return ItemFolder;
    if (S_ISLNK(mode)) return ItemLink;
    return ItemOther;
}

// nftw's callback has no room for a result of its own.
std::string otherEntryFound;

int noteOtherEntry(const char* path, const struct stat* info, int flag, struct FTW*) {
    // Entries that cannot be looked at are 7-Zip's to report as warnings.
    if (flag != FTW_F) return 0;
    if (kindOf(info->st_mode) != ItemOther) return 0;
    otherEntryFound = path;
    return 1;
}

std::vector<std::string> unreadableFound;

int noteUnreadable(const char* path, const struct stat*, int flag, struct FTW*) {
    if (flag == FTW_DNR) {
        unreadableFound.push_back(path);
    } else if (flag == FTW_F) {
        struct stat info;
        if (lstat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            const int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
            if (descriptor < 0) {
                unreadableFound.push_back(path);
            } else {
                close(descriptor);
            }
        }
    }
    return 0;
}

}  // namespace

std::vector<std::string> unreadableWithin(const std::string& item) {
    unreadableFound.clear();
    nftw(item.c_str(), noteUnreadable, 16, FTW_PHYS);
    return unreadableFound;
}

std::string readEnvironment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

void writeEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

bool entryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

ItemKind itemKind(const std::string& path, bool followLink) {
    struct stat info;
    const int found = followLink ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    return found == 0 ? kindOf(info.st_mode) : ItemMissing;
}

std::string otherEntryWithin(const std::string& folder) {
    otherEntryFound.clear();
    nftw(folder.c_str(), noteOtherEntry, 16, FTW_PHYS);
    return otherEntryFound;
}

std::string fullPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    const std::string full = resolved;
    free(resolved);
    return full;
}

std::string makePrivateFolder(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    // Made with mode 0700 under a name nobody else holds.
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool removeFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool replaceFile(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

}  // namespace linuxhost
}  // namespace tarvrk
