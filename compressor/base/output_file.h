// The life of the run's one output. A named regular file, or a name that
// does not exist yet, is written to a new temporary file in the same folder
// (".NAME.vrk-partial-XXXXXX") and moved over its target only when the
// stream is complete, so the target is replaced whole or not at all. A
// symbolic link keeps pointing where it did: the file it leads to is what
// gets replaced, where the system would follow the link. Anything else
// (standard output, a device, a FIFO, a terminal) is written directly and
// never removed.
#pragma once
#include <cstdio>

namespace vrk {

// A path starting with ':' selects standard output. Stops the run, naming
// the path and the reason, when the output cannot be opened.
FILE* openOutput(const char* path);

// Flushes and closes a writing handle; `name` is what messages call it. The
// output's temporary file then takes the place of its target. Stops the run
// on any failure.
void closeOutput(FILE* handle, const char* name);

// A write to `handle` failed with `error`: stops the run naming the
// output, or, when standard output's reader went away, ends it quietly.
[[noreturn]] void stopWritingFailed(FILE* handle, const char* name, int error);

// Removes the unfinished temporary file, if any; nothing else. Safe inside
// a signal handler.
void discardOutput();

// The stopping signals the caller did not ignore discard the temporary file
// before the process dies of them.
void discardOutputOnSignals();

}  // namespace vrk
