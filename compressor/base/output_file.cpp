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
constexpr const char* TempSuffix = ".vrk-XXXXXX";

// Direct: standard output or a node that is not a regular file.
enum class OutputWay { None, Direct, Replacing };

struct OutputRecord {
    OutputWay way;
    FILE* handle;
    const char* name;            // as the user gave it, for messages
    char target[PathCapacity];   // the file a temporary one replaces
    char temp[PathCapacity];
    volatile sig_atomic_t tempExists;
};

OutputRecord output;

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

// Follows symbolic links from output.target until a path that is not one
// (or does not exist); output.target ends as that path.
void resolveTarget(PathFacts& facts) {
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        if (!inspectPath(output.target, facts, false)) stopWithFileError(output.name, errno);
        if (facts.kind != PathKind::Link) return;
        char text[PathCapacity];
        if (!readLinkText(output.target, text, sizeof text)) stopWithFileError(output.name, errno);
        // A relative link is read from the folder that holds the link.
        size_t keep = isFolderSeparator(text[0]) ? 0 : folderLength(output.target);
        if (keep + strlen(text) >= PathCapacity) stopWithFileError(output.name, ENAMETOOLONG);
        memcpy(output.target + keep, text, strlen(text) + 1);
    }
    stopWithFileError(output.name, ELOOP);
}

// "<folder>/.<name>.vrk-XXXXXX" beside the target.
void makeTempTemplate() {
    const size_t folder = folderLength(output.target);
    const char* stem = output.target + folder;
    size_t stemLength = strlen(stem);
    if (stemLength > MaxNameStem) stemLength = MaxNameStem;
    if (folder + 1 + stemLength + strlen(TempSuffix) >= PathCapacity) stopWithFileError(output.name, ENAMETOOLONG);
    char* at = output.temp;
    memcpy(at, output.target, folder);
    at += folder;
    *at++ = '.';
    memcpy(at, stem, stemLength);
    at += stemLength;
    memcpy(at, TempSuffix, strlen(TempSuffix) + 1);
}

FILE* openReplacing(const PathFacts& facts) {
    // Swapped for another kind of node since it was looked at.
    if (facts.kind != PathKind::Missing && facts.kind != PathKind::Regular) stopWithFileError(output.name, EEXIST);
    const bool exists = facts.kind == PathKind::Regular;
    // A file the user may not write stays as it is, as it would when
    // written in place.
    if (exists && !mayWrite(output.target)) stopWithFileError(output.name, errno);
    if (isFolderSeparator(output.target[strlen(output.target) - 1])) stopWithFileError(output.name, EISDIR);
    makeTempTemplate();
    // The temporary file must be known to the clean-up from the moment it
    // exists.
    holdStopSignals(true);
    FILE* handle = createExclusive(output.temp, exists ? &facts : nullptr);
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
    // /dev/stdout, whose link text is no path), is opened as named.
    if (inspectPath(path, facts, true) && facts.kind != PathKind::Missing && facts.kind != PathKind::Regular) {
        output.handle = openExistingNode(path);
        if (!output.handle) stopWithFileError(path, errno);
        output.way = OutputWay::Direct;
        return output.handle;
    }
    if (!copyPath(output.target, path)) stopWithFileError(path, ENAMETOOLONG);
    resolveTarget(facts);
    output.handle = openReplacing(facts);
    return output.handle;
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
        if (fclose(handle) != 0) stopWithFileError(name, errno);
        return;
    }
    if (!syncAndClose(handle)) stopWithFileError(name, errno);
    holdStopSignals(true);
    bool replaced = replaceFile(output.temp, output.target);
    int error = errno;
    if (replaced) output.tempExists = 0;
    holdStopSignals(false);
    if (!replaced) stopWithFileError(name, error);
}

void discardOutput() {
    if (!output.tempExists) return;
    output.tempExists = 0;
    removeFileQuietly(output.temp);
}

void discardOutputOnSignals() { handleStopSignals(discardOutput); }

}  // namespace vrk
