// The file system as the compressor sees it. Each system has its own
// implementation beside this file (posix/, windows/); paths are UTF-8 text on
// every system.
#pragma once
#include <cstdint>
#include <cstdio>

namespace vrk {

// Binary streams on named files; nullptr when the file cannot be opened.
FILE* openInputFile(const char* path);
// Created or truncated. The file may be removed while it is still open, so
// that an interrupted run can take it away.
FILE* createOutputFile(const char* path);
bool removeFile(const char* path);

// Names one file across links and different spellings of its path.
struct FileIdentity {
    uint64_t volume;
    uint64_t index;
    bool volumeKnown;  // some handles tell the file but not its volume
    bool regular;      // a plain file, not a device, pipe or folder
};
bool identifyPath(const char* path, FileIdentity& identity);
bool identifyStandardInput(FileIdentity& identity);
// Without both volumes the index alone decides: refusing a run by mistake is
// better than letting it overwrite its input.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.index == b.index && (!a.volumeKnown || !b.volumeKnown || a.volume == b.volume);
}

// Size of the regular file behind a handle, 0 for a pipe or a terminal.
uint64_t regularFileBytes(FILE* handle);

// Standard input and output carry the data untouched (no newline or end of
// file translation), and a closed output pipe shows as a failed write.
void prepareStandardStreams();

}  // namespace vrk
