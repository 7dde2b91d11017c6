/*
 * Carries out the Linux side of the Platform record with POSIX calls: entry kinds from lstat or
 * stat, an nftw walk that hunts for pipes, devices and sockets, absolute paths that keep the
 * user's spelling through $PWD, private folders from mkdtemp, and removal, renaming and link
 * following. Tree removal works through open folder descriptors and the *at calls, so each step
 * acts on the folder it already opened rather than on a path looked up again. The walk reports
 * back through one file-scope string, which otherEntryWithin clears before each walk.
 */
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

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

// Under FTW_PHYS, links arrive as FTW_SL and folders as FTW_D, so only non-folder, non-link
// entries reach the kind test; returning 1 ends the walk at the first hit.
int noteOtherEntry(const char* path, const struct stat* info, int flag, struct FTW*) {
    // Entries that cannot be looked at are 7-Zip's to report as warnings.
    if (flag != FTW_F) return 0;
    if (kindOf(info->st_mode) != ItemOther) return 0;
    otherEntryFound = path;
    return 1;
}

}  // namespace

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
    // Any failed look reads as ItemMissing, so with followLink a dangling link or a link loop
    // gives ItemMissing too.
    const int found = followLink ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    return found == 0 ? kindOf(info.st_mode) : ItemMissing;
}

std::string otherEntryWithin(const std::string& folder) {
    // Cleared first, so a hit from an earlier walk is not given again; nftw keeps at most 16
    // folders open at once.
    otherEntryFound.clear();
    nftw(folder.c_str(), noteOtherEntry, 16, FTW_PHYS);
    return otherEntryFound;
}

namespace {

bool sameEntry(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The path with ".", ".." and doubled separators taken out by their text.
std::string lexicallyNormal(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" lets the part after the last '/' be taken too: "/a/./b/../c//" keeps a and c and
    // gives "/a/c", and ".." at the top is dropped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts) normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

// Removes what the open folder holds, making each folder inside writable
// first (an archive may have made it read-only).
bool removeWithin(int folder) {
    // A pass that meets no entry ends with true; a pass that removed, or failed on, some entries
    // lists again; entries still left after the third pass give false.
    for (int pass = 0; pass < 3; ++pass) {
        // closedir closes the descriptor that fdopendir took, so the listing gets its own copy and
        // `folder` stays open for the caller.
        const int listing = dup(folder);
        DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
        if (!entries) {
            if (listing >= 0) close(listing);
            return false;
        }
        bool any = false;
        while (const struct dirent* entry = readdir(entries)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            any = true;
            struct stat info;
            if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                // Made owner-readable, -writable and -searchable before it is opened, so its own
                // entries can be listed and unlinked.
                fchmodat(folder, name, S_IRWXU, 0);
                const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner >= 0) {
                    removeWithin(inner);
                    close(inner);
                }
                // The inner result is not looked at: this fails while anything is left inside, and
                // the next pass tries again.
                unlinkat(folder, name, AT_REMOVEDIR);
            } else {
                unlinkat(folder, name, 0);
            }
        }
        closedir(entries);
        if (!any) return true;
    }
    return false;
}

}  // namespace

// "." and ".." by the path the user stands in ($PWD when it names the same
// folder), so that a folder reached through a link keeps the name it has
// there; by the resolved path otherwise.
std::string fullPath(const std::string& path) {
    std::string spelled = path;
    if (path.empty() || path[0] != '/') {
        const std::string here = readEnvironment("PWD");
        // $PWD is used only when it is absolute and names the current folder.
        if (!here.empty() && here[0] == '/' && sameEntry(here, ".")) spelled = here + "/" + path;
    }
    if (!spelled.empty() && spelled[0] == '/') {
        const std::string normal = lexicallyNormal(spelled);
        // The tidied text is kept only while it leads to the same folder: with $PWD "/home/u/link"
        // and path ".", it gives "/home/u/link" where realpath would give the link's target.
        if (sameEntry(normal, path) && itemKind(normal, true) == ItemFolder) return normal;
    }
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

bool removeTree(const std::string& path) {
    struct stat info;
    // A path that is already gone counts as removed; any other failure to look does not.
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return unlink(path.c_str()) == 0;
    chmod(path.c_str(), S_IRWXU);
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    // Its result is not used: the rmdir below succeeds only when the folder was emptied.
    removeWithin(folder);
    close(folder);
    return rmdir(path.c_str()) == 0;
}

bool moveNew(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS means the file system or kernel lacks RENAME_NOREPLACE; any other error is
    // a refusal, such as `to` existing.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse by itself: looked at first.
    return !entryExists(to) && rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* entries = opendir(folder.c_str());
    if (!entries) return names;
    while (const struct dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(entries);
    return names;
}

bool readLink(const std::string& path, std::string* text) {
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    // readlink writes no terminating null, and a result that fills the whole buffer may have been
    // cut short, so it is refused.
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
    text->assign(buffer, static_cast<size_t>(length));
    return true;
}

std::string linkTarget(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target;
        if (!readLink(current, &target) || target.empty()) return current;
        const size_t slash = current.rfind('/');
        // A relative target is read from the link's own folder: "/a/b/l" leading to "c" gives
        // "/a/b/c".
        current = target[0] == '/' || slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
    }
    return current;
}

}  // namespace linuxhost
}  // namespace tarvrk
