// The status lines on standard error: the memory figure and the progress
// line. On a terminal the progress line is redrawn in place; in a log it is
// written once, at the end, so that every message keeps a line of its own.
#pragma once
#include <cstdint>

namespace vrk {

enum class StatusOutput {
    Terminal,  // progress redrawn with carriage returns
    Log,       // the last progress line only, written by endStatusLine
    Quiet,     // no status lines at all (a filter inside a pipeline)
};

// Chosen once, before anything is printed; Terminal until then.
void setStatusOutput(StatusOutput output);
StatusOutput statusOutput();

// Processor time in microseconds when the coding of blocks began.
extern int64_t startTicks;

// Processor time of this process in microseconds (system-specific).
int64_t processorTicks();
// The smallest step that clock takes, in microseconds: a run shorter than
// that reads as one step, not as no time at all.
int64_t processorTickStep();

// "Allocated N MiB of memory." on a line of its own.
void reportMemory(int mebibytes);

// readSize: bytes of the side being read; writtenSize: of the side written;
// plainSize: bytes of the uncompressed side, which the speed figure counts.
void reportProgress(uint64_t readSize, uint64_t writtenSize, uint64_t plainSize);

// Before an error or a note: ends a progress line left open on the terminal.
void startMessageLine();

// The run's last newline; in a log it first writes the last progress line.
void endStatusLine();

}  // namespace vrk
