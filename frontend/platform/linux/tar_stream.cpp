// The tar of an archive, made and read in this process with libarchive and
// piped to or from vrk: the tar never touches the disk. Every entry kind is
// kept (links as links, hard links as hard links, modes, times, owners), and
// unpacking writes nothing outside its folder.
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/platform/linux/linux_host.h"

namespace tarvrk {
namespace linuxhost {

namespace {

const size_t bufferSize = 64 * 1024;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown error";
}

// Names are bytes; a UTF-8 locale lets the pax names some writers use come
// through as they are.
void useUtf8Names() {
    if (!setlocale(LC_CTYPE, "C.UTF-8")) setlocale(LC_CTYPE, "");
}

// A failed child is named first: what it says explains the rest.
TarResult childFailure(int childStatus) {
    TarResult result{childStatus >= 1 && childStatus <= 255 ? childStatus : 1, std::string(), {}};
    result.failure = "ERROR: vrk returned error code " + std::to_string(childStatus) + ".";
    if (childStatus == -1) result.failure = "ERROR: vrk returned error code -1 (Could not be started).";
    return result;
}

TarResult stopped() { return TarResult{1, "ERROR: Stopped on request.", {}}; }

// ---- making the tar

struct Packer {
    const PackJob* job;
    archive* tar;
    archive* names;  // user and group names by id
    archive_entry_linkresolver* links;
    std::vector<struct stat> skipped;
    std::vector<std::string> notes;
    std::string failure;  // empty while all is well
    std::vector<char> buffer;
};

bool isSkipped(const Packer& packer, const struct stat& info) {
    for (const struct stat& skip : packer.skipped) {
        if (skip.st_dev == info.st_dev && skip.st_ino == info.st_ino) return true;
    }
    return false;
}

// A header the writer took with a warning is noted; a fatal one ends the run.
bool headerWritten(Packer& packer, int status, const std::string& path) {
    if (status == ARCHIVE_OK) return true;
    if (status == ARCHIVE_WARN) {
        packer.notes.push_back("Note: " + quoted(path) + ": " + archiveError(packer.tar) + ".");
        return true;
    }
    if (status == ARCHIVE_FATAL) {
        packer.failure = "ERROR: Could not write the tar: " + archiveError(packer.tar) + ".";
    } else {
        packer.notes.push_back("Note: " + quoted(path) + " is not in the archive: " + archiveError(packer.tar) + ".");
    }
    return false;
}

bool copyData(Packer& packer, int file, int64_t size, const std::string& path) {
    int64_t left = size;
    while (left > 0) {
        if (stopRequested()) return false;
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, bufferSize));
        const ssize_t got = read(file, packer.buffer.data(), want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // The writer pads the entry out to the size its header gave.
            packer.notes.push_back("Note: " + quoted(path) + " shrank while it was read; the rest is zeros.");
            return true;
        }
        if (archive_write_data(packer.tar, packer.buffer.data(), static_cast<size_t>(got)) < 0) {
            packer.failure = "ERROR: Could not write the tar: " + archiveError(packer.tar) + ".";
            return false;
        }
        left -= got;
    }
    return true;
}

std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names = folderEntries(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// Adds the entry at `path` as `stored`, and a folder's entries under it. Only
// a top-level item named with a trailing separator is followed if a link.
// False when the run has to end.
bool addEntry(Packer& packer, const std::string& path, const std::string& stored, bool follow) {
    if (stopRequested()) return false;
    struct stat info;
    if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0) {
        packer.notes.push_back("Note: could not read " + quoted(path) + ": " + strerror(errno) +
                               "; it is not in the archive.");
        return true;
    }
    if (isSkipped(packer, info)) return true;
    if (S_ISSOCK(info.st_mode)) {
        packer.notes.push_back("Note: " + quoted(path) + " is a socket; it is not in the archive.");
        return true;
    }
    int file = -1;
    std::string linkText;
    if (S_ISREG(info.st_mode)) {
        // Never blocks, even if a pipe has taken the file's place meanwhile.
        file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
        struct stat opened;
        if (file < 0 || fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != info.st_ino) {
            packer.notes.push_back("Note: could not read " + quoted(path) +
                                   (file < 0 ? ": " + std::string(strerror(errno)) : ": it changed") +
                                   "; it is not in the archive.");
            if (file >= 0) close(file);
            return true;
        }
    } else if (S_ISLNK(info.st_mode)) {
        if (!readLink(path, &linkText)) {
            packer.notes.push_back("Note: could not read the link " + quoted(path) + "; it is not in the archive.");
            return true;
        }
    }

    archive_entry* entry = archive_entry_new();
    archive_entry_copy_stat(entry, &info);
    archive_entry_copy_pathname(entry, stored.c_str());
    if (const char* user = archive_read_disk_uname(packer.names, info.st_uid)) archive_entry_copy_uname(entry, user);
    if (const char* group = archive_read_disk_gname(packer.names, info.st_gid)) archive_entry_copy_gname(entry, group);
    if (S_ISLNK(info.st_mode)) archive_entry_copy_symlink(entry, linkText.c_str());
    archive_entry* spare = nullptr;
    // A second name of a file already stored becomes a hard link to it.
    archive_entry_linkify(packer.links, &entry, &spare);
    bool going = true;
    if (entry) {
        const bool written = headerWritten(packer, archive_write_header(packer.tar, entry), path);
        going = packer.failure.empty();
        if (written && file >= 0 && archive_entry_size(entry) > 0) {
            going = copyData(packer, file, archive_entry_size(entry), path);
        }
        archive_entry_free(entry);
    }
    if (spare) archive_entry_free(spare);
    if (file >= 0) close(file);
    if (!going) return false;
    if (S_ISDIR(info.st_mode)) {
        for (const std::string& name : sortedEntries(path)) {
            const std::string inner = path.empty() || path.back() == '/' ? path + name : path + "/" + name;
            if (!addEntry(packer, inner, stored + "/" + name, false)) return false;
        }
    }
    return true;
}

int packWork(int fd, void* context) {
    Packer& packer = *static_cast<Packer*>(context);
    if (archive_write_open_fd(packer.tar, fd) != ARCHIVE_OK) {
        packer.failure = "ERROR: Could not start the tar: " + archiveError(packer.tar) + ".";
        return 1;
    }
    for (size_t i = 0; i < packer.job->items.size(); ++i) {
        const std::string& item = packer.job->items[i];
        if (!addEntry(packer, item, packer.job->storedNames[i], !item.empty() && item.back() == '/')) return 1;
    }
    if (archive_write_close(packer.tar) != ARCHIVE_OK) {
        packer.failure = "ERROR: Could not end the tar: " + archiveError(packer.tar) + ".";
        return 1;
    }
    return 0;
}

// ---- reading the tar

// The member's name less "./" parts and doubled or trailing separators;
// empty when it would leave the folder (absolute, or "..").
std::string safeMemberName(const char* name) {
    if (!name || name[0] == '\0' || name[0] == '/') return std::string();
    std::string clean;
    const std::string text = name;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") return std::string();
        if (!part.empty() && part != ".") clean += (clean.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return clean;
}

struct Unpacker {
    archive* tar;
    archive* disk;
    bool root;
    const std::string* folder;    // member names are taken from inside it
    std::set<std::string> files;  // entries other than folders unpacked so far
    std::vector<std::string> refused;
    std::vector<std::string> notes;
    std::string failure;
};

bool copyMember(Unpacker& unpacker) {
    const void* block;
    size_t size;
    la_int64_t offset;
    for (;;) {
        if (stopRequested()) return false;
        const int status = archive_read_data_block(unpacker.tar, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return true;
        if (status < ARCHIVE_WARN) {
            unpacker.failure = "ERROR: The archive is damaged: " + archiveError(unpacker.tar) + ".";
            return false;
        }
        if (archive_write_data_block(unpacker.disk, block, size, offset) < ARCHIVE_WARN) {
            unpacker.failure = "ERROR: Could not unpack: " + archiveError(unpacker.disk) + ".";
            return false;
        }
    }
}

// Unpacks one member, or refuses it and says why. False when the run has to
// end.
bool unpackMember(Unpacker& unpacker, archive_entry* entry) {
    const char* given = archive_entry_pathname(entry);
    const std::string shown = given ? given : "(no name)";
    const std::string name = safeMemberName(given);
    // "./" names the unpacking folder itself: nothing to make.
    if (name.empty() && given && given[0] != '\0' && given[0] != '/' && !std::strstr(given, "..")) return true;
    if (name.empty()) {
        unpacker.refused.push_back("Refused " + quoted(shown) + ": its name leads outside the folder.");
        return true;
    }
    archive_entry_copy_pathname(entry, name.c_str());
    const mode_t type = archive_entry_filetype(entry);
    if (const char* target = archive_entry_hardlink(entry)) {
        const std::string inside = safeMemberName(target);
        if (inside.empty() || !unpacker.files.count(inside)) {
            unpacker.refused.push_back("Refused " + quoted(shown) + ": a hard link to " + quoted(target) +
                                       ", which is nothing unpacked before it.");
            return true;
        }
        archive_entry_copy_hardlink(entry, inside.c_str());
        // Nothing is ever written through a hard link.
        archive_entry_set_size(entry, 0);
    } else if (type == AE_IFSOCK) {
        unpacker.notes.push_back("Note: skipped the socket " + quoted(shown) + ".");
        return true;
    } else if ((type == AE_IFIFO || type == AE_IFCHR || type == AE_IFBLK) && !unpacker.root) {
        unpacker.notes.push_back("Note: skipped " + std::string(type == AE_IFIFO ? "the pipe " : "the device ") +
                                 quoted(shown) + ": only root makes those from an archive.");
        return true;
    }
    const mode_t mode = archive_entry_mode(entry);
    if (!unpacker.root && (mode & (S_ISUID | S_ISGID))) {
        archive_entry_set_mode(entry, mode & ~static_cast<mode_t>(S_ISUID | S_ISGID));
        unpacker.notes.push_back("Note: " + quoted(shown) +
                                 " lost its set-user or set-group bit: only root keeps those.");
    }
    // A name taken again is no longer the file it was.
    unpacker.files.erase(name);
    const int status = archive_write_header(unpacker.disk, entry);
    if (status < ARCHIVE_WARN) {
        if (status == ARCHIVE_FATAL) {
            unpacker.failure = "ERROR: Could not unpack " + quoted(shown) + ": " + archiveError(unpacker.disk) + ".";
            return false;
        }
        unpacker.refused.push_back("Refused " + quoted(shown) + ": " + archiveError(unpacker.disk) + ".");
        return true;
    }
    if (status == ARCHIVE_WARN)
        unpacker.notes.push_back("Note: " + quoted(shown) + ": " + archiveError(unpacker.disk) + ".");
    if (archive_entry_size(entry) > 0 && !copyMember(unpacker)) return false;
    if (archive_write_finish_entry(unpacker.disk) < ARCHIVE_WARN) {
        unpacker.failure = "ERROR: Could not unpack " + quoted(shown) + ": " + archiveError(unpacker.disk) + ".";
        return false;
    }
    // A hard link may name it later; the system never follows a link there.
    if (type != AE_IFDIR && !archive_entry_hardlink(entry)) unpacker.files.insert(name);
    return true;
}

// Reads what is left of the child's output, so that it ends well.
void drain(int fd) {
    char rest[4096];
    for (;;) {
        const ssize_t got = read(fd, rest, sizeof rest);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR && !stopRequested()) continue;
        return;
    }
}

// Reads the tar the child writes on `fd`, member after member, handing each
// to `each` (false: stop); reads the child's output to its end so that it
// ends well. Gives 0 when every member was read.
int readMembers(archive* tar, int fd, std::string* failure, bool (*each)(archive_entry*, void*), void* context) {
    int result = 1;
    if (archive_read_open_fd(tar, fd, bufferSize) != ARCHIVE_OK) {
        *failure = "ERROR: The archive holds no tar: " + archiveError(tar) + ".";
    } else {
        for (;;) {
            if (stopRequested()) return 1;
            archive_entry* entry;
            const int status = archive_read_next_header(tar, &entry);
            if (status == ARCHIVE_EOF) {
                result = 0;
                break;
            }
            if (status < ARCHIVE_WARN) {
                *failure = "ERROR: The archive holds no tar, or a damaged one: " + archiveError(tar) + ".";
                break;
            }
            if (!each(entry, context)) break;
        }
    }
    drain(fd);
    return result;
}

// Runs while the child writes the tar: the child was started from the front
// end's folder with its paths, the members land in the unpacking folder.
int unpackWork(int fd, void* context) {
    Unpacker& unpacker = *static_cast<Unpacker*>(context);
    if (chdir(unpacker.folder->c_str()) != 0) {
        unpacker.failure = "ERROR: Could not enter " + quoted(*unpacker.folder) + ".";
        drain(fd);
        return 1;
    }
    auto each = [](archive_entry* entry, void* self) { return unpackMember(*static_cast<Unpacker*>(self), entry); };
    if (readMembers(unpacker.tar, fd, &unpacker.failure, each, &unpacker) != 0) return 1;
    // Folders get their modes and times now that nothing more goes in them.
    if (archive_write_close(unpacker.disk) != ARCHIVE_OK) {
        unpacker.failure = "ERROR: Could not finish unpacking: " + archiveError(unpacker.disk) + ".";
        return 1;
    }
    return 0;
}

struct Lister {
    archive* tar;
    std::string failure;
};

// One line a member: size, local time, name, and where a link leads.
bool listMember(archive_entry* entry, void*) {
    const time_t when = archive_entry_mtime(entry);
    struct tm local;
    char stamp[32] = "";
    if (localtime_r(&when, &local)) strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const char* name = archive_entry_pathname(entry);
    std::string line = std::to_string(archive_entry_size(entry));
    line.insert(0, line.size() < 12 ? 12 - line.size() : 0, ' ');
    line += std::string("  ") + stamp + "  " + (name ? name : "");
    if (const char* target = archive_entry_symlink(entry)) line += std::string(" -> ") + target;
    if (const char* target = archive_entry_hardlink(entry)) line += std::string(" link to ") + target;
    writeConsole(ConsoleOut, line + "\n");
    return true;
}

int listWork(int fd, void* context) {
    Lister& lister = *static_cast<Lister*>(context);
    return readMembers(lister.tar, fd, &lister.failure, listMember, nullptr);
}

archive* newTarReader() {
    archive* tar = archive_read_new();
    // A tar and nothing else: no other format, no other compression.
    archive_read_support_format_tar(tar);
    archive_read_support_filter_none(tar);
    return tar;
}

}  // namespace

TarResult packTar(const PackJob& job) {
    useUtf8Names();
    Packer packer{&job, archive_write_new(),          archive_read_disk_new(), archive_entry_linkresolver_new(), {}, {},
                  {},   std::vector<char>(bufferSize)};
    archive_write_set_format_gnutar(packer.tar);
    archive_read_disk_set_standard_lookup(packer.names);
    archive_entry_linkresolver_set_strategy(packer.links, ARCHIVE_FORMAT_TAR_GNUTAR);
    for (const std::string& path : job.skipped) {
        struct stat info;
        if (lstat(path.c_str(), &info) == 0) packer.skipped.push_back(info);
    }
    int childStatus;
    const int work = runPiped(job.compressor, false, packWork, &packer, &childStatus);
    archive_write_free(packer.tar);
    archive_read_free(packer.names);
    archive_entry_linkresolver_free(packer.links);
    if (stopRequested()) return stopped();
    TarResult result = childStatus != 0 ? childFailure(childStatus) : TarResult{work, packer.failure, {}};
    if (result.status != 0 && result.failure.empty()) result.failure = "ERROR: Could not write the tar.";
    result.notes = packer.notes;
    return result;
}

TarResult unpackTar(const ArgumentList& restore, const std::string& folder) {
    useUtf8Names();
    const bool root = geteuid() == 0;
    Unpacker unpacker{newTarReader(), archive_write_disk_new(), root, &folder, {}, {}, {}, {}};
    int flags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;
    if (root) flags |= ARCHIVE_EXTRACT_OWNER;
    archive_write_disk_set_options(unpacker.disk, flags);
    archive_write_disk_set_standard_lookup(unpacker.disk);
    TarResult result{1, std::string(), {}};
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
        result.failure = "ERROR: Could not open the current folder.";
    } else {
        int childStatus;
        const int status = runPiped(restore, true, unpackWork, &unpacker, &childStatus);
        const bool back = fchdir(here) == 0;
        close(here);
        if (stopRequested()) {
            result = stopped();
        } else if (childStatus != 0) {
            result = childFailure(childStatus);
        } else if (status != 0 || !back) {
            result.failure = unpacker.failure.empty() ? "ERROR: Could not unpack." : unpacker.failure;
        } else if (!unpacker.refused.empty()) {
            result.failure =
                "ERROR: Nothing was unpacked: the archive holds members that would land outside "
                "the folder or be written through a link.";
        } else {
            result.status = 0;
        }
    }
    archive_read_free(unpacker.tar);
    archive_write_free(unpacker.disk);
    result.notes = unpacker.refused;
    result.notes.insert(result.notes.end(), unpacker.notes.begin(), unpacker.notes.end());
    return result;
}

TarResult listTar(const ArgumentList& restore) {
    useUtf8Names();
    Lister lister{newTarReader(), std::string()};
    int childStatus;
    const int status = runPiped(restore, true, listWork, &lister, &childStatus);
    archive_read_free(lister.tar);
    if (stopRequested()) return stopped();
    if (childStatus != 0) return childFailure(childStatus);
    if (status != 0) return TarResult{1, lister.failure.empty() ? "ERROR: Could not list." : lister.failure, {}};
    return TarResult{0, std::string(), {}};
}

}  // namespace linuxhost
}  // namespace tarvrk
