// The few operations on the file system and on signals that the output
// file's life needs. Every system call behind them sits in one file per
// system (posix/file_system.cpp, windows/file_system.cpp). Paths are UTF-8
// on every system. Failures return false or nullptr with errno set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vrk {

// An input opened for binary reading.
FILE* openInputFile(const char* path);

// Standard input and output carry the data untouched (no newline or end of
// file translation). Called before anything is read or written.
void prepareStandardStreams();

enum class PathKind { Missing, Regular, Link, Directory, Other };

struct PathFacts {
    PathKind kind;
    unsigned permissions;  // of an existing file
    unsigned owner;
    unsigned group;
};

// What is at path; with followLinks false, a final symbolic link is
// described itself. A path that does not exist is Missing, not a failure.
bool inspectPath(const char* path, PathFacts& facts, bool followLinks);
// The text a symbolic link holds, as a terminated string.
bool readLinkText(const char* path, char* text, size_t capacity);
bool mayWrite(const char* path);
// Whether a link owned by `linkOwner` in the folder at `folderPath` may be
// followed: in a sticky folder that anyone may write, only a link of the
// caller's own or of the folder's owner (the rule the system applies to
// its own lookups). False with errno EACCES when it may not.
bool mayFollowLink(const char* folderPath, unsigned linkOwner);

// A folder held open while a file is created in it and moved into place:
// the names below are taken inside that folder, whatever becomes of its
// path meanwhile. `path` names it for systems that work by path.
struct HeldFolder {
    intptr_t handle;  // -1 when none is held
    const char* path;
};
// Which file a name stood for when it was created.
struct FileStamp {
    uint64_t device;
    uint64_t inode;
};

bool holdFolder(HeldFolder& folder);
void releaseFolder(HeldFolder& folder);
// inspectPath for a name inside the folder; a final link is not followed.
bool inspectIn(const HeldFolder& folder, const char* name, PathFacts& facts);
// Creates a new file in the folder exclusively from a name template ending
// in XXXXXX, which is filled in. Permissions come from `like` when given (an
// existing file being replaced), else from the umask.
FILE* createExclusiveIn(const HeldFolder& folder, char* nameTemplate, const PathFacts* like, FileStamp& stamp);
// Moves `from` over `to` in one step: `to` is either the old or new file.
bool replaceIn(const HeldFolder& folder, const char* from, const char* to);
// Removes `name` only while it is still the file created as `stamp`. Safe
// inside a signal handler.
void removeCreatedQuietly(const HeldFolder& folder, const char* name, const FileStamp& stamp);

// Opens an existing node that is not a regular file (a device, a FIFO, a
// terminal) for writing; refuses a regular file that appeared meanwhile.
FILE* openExistingNode(const char* path);
// Writes the file's data to the disk and closes it.
bool syncAndClose(FILE* handle);

// Whether the output (a path, or standard output when null) is the very
// file, FIFO, device or socket of the input (a path, or standard input when
// null). A terminal may be both. Looks without opening: opening a FIFO
// waits for its other end.
bool isSameFile(const char* inputPath, const char* outputPath);

// Calls `onStop` and then dies of the signal, for every signal that would
// end the process and that the caller neither ignored nor handled; the
// file-size limit and a closed pipe become failing writes.
void handleStopSignals(void (*onStop)());
// Holds the stopping signals back while the output changes hands.
void holdStopSignals(bool hold);
// Standard output's reader went away: ends the process as the signal would
// have, with no message; returns only when the caller had asked to ignore
// the signal, and the write is then reported as failing.
void endOnClosedPipe();

#ifdef _WIN32
// The Windows layer works by path underneath.
FILE* createExclusive(char* nameTemplate, const PathFacts* like);
void removeFileQuietly(const char* path);
#endif

const char* describeError(int errorNumber);
// Writes a message to standard error; on a Windows console in wide
// characters, so that a name shows whatever the console's code page.
void writeErrorText(const char* text);

// Whether the stream is a terminal (a console on Windows) rather than a
// file, a pipe or a device.
bool isTerminal(FILE* stream);

bool isFolderSeparator(char c);

}  // namespace vrk
