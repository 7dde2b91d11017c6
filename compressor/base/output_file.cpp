#include "compressor/base/output_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "compressor/base/fatal.h"
#include "compressor/base/file_system.h"

namespace vrk {

namespace {

constexpr size_t PathCapacity = 4096;
constexpr int MaxLinkHops = 40;
// Keeps the temporary name within the usual 255-byte limit of one name.
constexpr size_t MaxNameStem = 200;
// Recognisable for what it is should a run be killed outright (SIGKILL).
constexpr const char* TempSuffix = ".vrk-partial-XXXXXX";

// Direct: standard output or a node that is not a regular file.
enum class OutputWay { None, Direct, Replacing };

struct OutputRecord {
    OutputWay way;
    FILE* handle;
    const char* name;            // as the user gave it, for messages
    char target[PathCapacity];   // the file a temporary one replaces
    char folderPath[PathCapacity];
    const char* targetName;      // the target's name inside its folder
    char temp[PathCapacity];     // the temporary file's name inside it
    HeldFolder folder;
    FileStamp tempStamp;
    volatile sig_atomic_t tempExists;
};

OutputRecord output = {OutputWay::None, nullptr, nullptr, {}, {}, nullptr, {}, {-1, nullptr}, {0, 0}, 0};

bool copyPath(char* to, const char* from) {
    size_t length = strlen(from);
    if (length >= PathCapacity) return false;
    memcpy(to, from, length + 1);
    return true;
}

// Length of the folder part of path, with its final slash; 0 for a bare name.
size_t folderLength(const char* path) {
    size_t length = 0;
    for (size_t i = 0; path[i]; ++i) {
        if (isFolderSeparator(path[i])) length = i + 1;
    }
    return length;
}

// The folder part of `path` ("." for a bare name) into `folder`.
void folderOf(const char* path, char* folder) {
    const size_t length = folderLength(path);
    if (length == 0) {
        memcpy(folder, ".", 2);
        return;
    }
    memcpy(folder, path, length);
    folder[length] = 0;
}

// Follows symbolic links from output.target until a path that is not one
// (or does not exist); output.target ends as that path. A link is followed
// only where the system would follow it for a shell's redirection.
void resolveTarget(PathFacts& facts) {
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        if (!inspectPath(output.target, facts, false)) stopWithFileError(output.name, errno);
        if (facts.kind != PathKind::Link) return;
        char text[PathCapacity];
        folderOf(output.target, text);
        if (!mayFollowLink(text, facts.owner)) stopWithFileError(output.name, errno);
        if (!readLinkText(output.target, text, sizeof text)) stopWithFileError(output.name, errno);
        // A relative link is read from the folder that holds the link.
        size_t keep = isFolderSeparator(text[0]) ? 0 : folderLength(output.target);
        if (keep + strlen(text) >= PathCapacity) stopWithFileError(output.name, ENAMETOOLONG);
        memcpy(output.target + keep, text, strlen(text) + 1);
    }
    stopWithFileError(output.name, ELOOP);
}

// ".<name>.vrk-partial-XXXXXX", a name inside the target's folder.
void makeTempTemplate() {
    size_t stemLength = strlen(output.targetName);
    if (stemLength > MaxNameStem) stemLength = MaxNameStem;
    char* at = output.temp;
    *at++ = '.';
    memcpy(at, output.targetName, stemLength);
    at += stemLength;
    memcpy(at, TempSuffix, strlen(TempSuffix) + 1);
}

// The target's folder is opened once; the temporary file is created, and
// later moved, inside that folder, so a link or folder swapped on the way
// can neither move the result elsewhere nor slip in a file of its own.
FILE* openReplacing() {
    if (isFolderSeparator(output.target[strlen(output.target) - 1])) stopWithFileError(output.name, EISDIR);
    folderOf(output.target, output.folderPath);
    output.targetName = output.target + folderLength(output.target);
    output.folder = HeldFolder{-1, output.folderPath};
    if (!holdFolder(output.folder)) stopWithFileError(output.name, errno);
    PathFacts facts;
    if (!inspectIn(output.folder, output.targetName, facts)) stopWithFileError(output.name, errno);
    // Swapped for another kind of node (a link, too) since it was looked at.
    if (facts.kind != PathKind::Missing && facts.kind != PathKind::Regular) stopWithFileError(output.name, EEXIST);
    const bool exists = facts.kind == PathKind::Regular;
    // A file the user may not write stays as it is, as it would when
    // written in place.
    if (exists && !mayWrite(output.target)) stopWithFileError(output.name, errno);
    makeTempTemplate();
    // The temporary file must be known to the clean-up from the moment it
    // exists.
    holdStopSignals(true);
    FILE* handle = createExclusiveIn(output.folder, output.temp, exists ? &facts : nullptr, output.tempStamp);
    int error = errno;
    output.tempExists = handle != nullptr;
    holdStopSignals(false);
    if (!handle) stopWithFileError(output.name, error);
    output.way = OutputWay::Replacing;
    return handle;
}

}  // namespace

FILE* openOutput(const char* path) {
    discardOutput();
    releaseFolder(output.folder);
    output.way = OutputWay::None;
    output.name = path;
    if (path[0] == ':') {
        output.way = OutputWay::Direct;
        output.handle = stdout;
        return stdout;
    }
    if (path[0] == 0) stopWithFileError(path, ENOENT);
    PathFacts facts;
    // A device, a FIFO, a terminal or a folder, maybe behind links (such as
    // /dev/stdout, whose link text is no path), is opened as named: the
    // system follows the links.
    if (inspectPath(path, facts, true) && facts.kind != PathKind::Missing && facts.kind != PathKind::Regular) {
        output.handle = openExistingNode(path);
        if (!output.handle) stopWithFileError(path, errno);
        output.way = OutputWay::Direct;
        return output.handle;
    }
    if (!copyPath(output.target, path)) stopWithFileError(path, ENAMETOOLONG);
    resolveTarget(facts);
    output.handle = openReplacing();
    return output.handle;
}

void stopWritingFailed(FILE* handle, const char* name, int error) {
    // A reader of standard output that went away ends the run as it would
    // end cat: quietly.
    if (handle == stdout && error == EPIPE) endOnClosedPipe();
    stopWithFileError(name, error);
}

void closeOutput(FILE* handle, const char* name) {
    const bool replacing = handle == output.handle && output.way == OutputWay::Replacing;
    if (handle == output.handle) {
        output.way = OutputWay::None;
        output.handle = nullptr;
    }
    if (!replacing) {
        // Standard output, a device or a handle opened by the caller: a full
        // disk or a closed pipe often shows only when the data leaves the
        // C library's buffer.
        if (fflush(handle) != 0) stopWritingFailed(handle, name, errno);
        if (fclose(handle) != 0) stopWithFileError(name, errno);
        return;
    }
    if (!syncAndClose(handle)) stopWithFileError(name, errno);
    holdStopSignals(true);
    bool replaced = replaceIn(output.folder, output.temp, output.targetName);
    int error = errno;
    if (replaced) output.tempExists = 0;
    holdStopSignals(false);
    if (!replaced) stopWithFileError(name, error);
    releaseFolder(output.folder);
}

void discardOutput() {
    if (!output.tempExists) return;
    output.tempExists = 0;
    removeCreatedQuietly(output.folder, output.temp, output.tempStamp);
}

void discardOutputOnSignals() { handleStopSignals(discardOutput); }

}  // namespace vrk
