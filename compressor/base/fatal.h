// Fatal errors: one message, the unfinished output discarded, status 1.
#pragma once

namespace vrk {

// Writes "Error: <message>!" to standard error, removes the unfinished
// temporary output (never anything else) and ends the process with status 1.
[[noreturn]] void stopWithError(const char* message);

// For a file that cannot be opened, read or written: first a line naming it
// and the system's reason ("vrk: notes.txt: No such file or directory"),
// then "Error: Cannot read/write file!".
[[noreturn]] void stopWithFileError(const char* name, int errorNumber);

// A compressed input that ends before its stream does: a line naming it,
// then "Error: Unexpected end of compressed data!".
[[noreturn]] void stopWithCutStream(const char* name);

// Fuzzers run many decodes in one process: a hook replaces the exit. It gets
// the message and must not return (it jumps back to the fuzz loop).
using FatalHook = void (*)(const char* message);
void setFatalHook(FatalHook hook);

}  // namespace vrk
