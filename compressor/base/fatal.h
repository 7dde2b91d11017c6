// Fatal errors and allocations that cannot fail quietly.
#pragma once

namespace vrk {

// Writes "Error: <message>!" to standard error, removes a half-written output
// file and ends the process with status 1.
[[noreturn]] void stopWithError(const char* message);

// On SIGINT, SIGTERM or SIGHUP (Ctrl-C, Ctrl-Break or a closed console on
// Windows), removes the started output file before the process ends, as a
// fatal error would. Each system has its own implementation.
void removeOutputOnInterrupt();

// Removes the output file the run has started, if any; safe to call from a
// signal or console handler.
void removeStartedOutput();

// Fuzzers run many decodes in one process: a hook replaces the exit. It gets
// the message and must not return (it jumps back to the fuzz loop).
using FatalHook = void (*)(const char* message);
void setFatalHook(FatalHook hook);

// The named output file this run has created; a fatal error removes it.
// nullptr when the output is standard output or not yet created.
void setOutputToRemove(const char* path);

}  // namespace vrk
