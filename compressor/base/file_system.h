// The few operations on the file system and on signals that the output
// file's life needs. Every system call behind them sits in one file per
// system (posix/file_system.cpp, windows/file_system.cpp). Paths are UTF-8
// on every system. Failures return false or nullptr with errno set.
#pragma once
#include <cstddef>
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

// Creates a new file exclusively from a name template ending in XXXXXX,
// which is filled in. Permissions come from `like` when given (an existing
// file being replaced), else from the umask.
FILE* createExclusive(char* nameTemplate, const PathFacts* like);
// Opens an existing node that is not a regular file (a device, a FIFO, a
// terminal) for writing; refuses a regular file that appeared meanwhile.
FILE* openExistingNode(const char* path);
// Writes the file's data to the disk and closes it.
bool syncAndClose(FILE* handle);
// Moves `from` over `to` in one step: `to` is either the old or new file.
bool replaceFile(const char* from, const char* to);
// Safe inside a signal handler.
void removeFileQuietly(const char* path);

// Whether the output (a path, or standard output when null) is the same
// regular file as the input (a path, or standard input when null).
bool isSameRegularFile(const char* inputPath, const char* outputPath);

// Calls `onStop` and then dies of the signal, for every stopping signal the
// caller did not ignore; the file-size limit and a closed pipe become
// failing writes.
void handleStopSignals(void (*onStop)());
// Holds the stopping signals back while the output changes hands.
void holdStopSignals(bool hold);

const char* describeError(int errorNumber);

// Whether the stream is a terminal (a console on Windows) rather than a
// file, a pipe or a device.
bool isTerminal(FILE* stream);

bool isFolderSeparator(char c);

}  // namespace vrk
