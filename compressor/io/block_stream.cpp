#include "compressor/io/block_stream.h"

#include <cstring>

#include <cerrno>

#include "compressor/base/fatal.h"
#include "compressor/base/file_system.h"
#include "compressor/base/output_file.h"

namespace vrk {

BlockStream plainStream;
PackedStream packedStream;

namespace {

// Fills the buffer until a whole block has arrived or the input has ended, so
// that pipes delivering small pieces still give whole blocks.
// The first end of file ends the input: a terminal would otherwise be read
// again after each Ctrl-D.
int readWholeBlock(BlockStream& stream) {
    size_t got = 0;
    while (got < size_t(BlockSize) && !stream.endSeen) {
        size_t n = fread(stream.buffer + got, 1, BlockSize - got, stream.handle);
        got += n;
        // A failing read must not pass for the end of the input: the
        // result would be a silently shortened archive.
        if (ferror(stream.handle)) stopWithFileError(stream.name, errno);
        if (feof(stream.handle)) stream.endSeen = true;
        if (n == 0) break;
    }
    return int(got);
}

}  // namespace

void openHandle(BlockStream& stream, int flags, FILE* handle, const char* name) {
    stream.lastCount = 0;
    stream.cursor = stream.buffer;
    stream.limit = stream.buffer;
    stream.doneBytes = 0;
    stream.modeFlags = flags;
    stream.inputEnded = false;
    stream.endSeen = false;
    stream.handle = handle;
    stream.name = name;
    if (flags & StreamFilter) resetFilterState();
    if (flags & StreamRead) refill(stream);
}

void open(BlockStream& stream, int flags, const char* path) {
    const bool standard = isStandardStreamPath(path);
    if (!(flags & StreamRead)) {
        openHandle(stream, flags, openOutput(path), standard ? "standard output" : path);
        return;
    }
    FILE* handle = standard ? stdin : openInputFile(path);
    if (!handle) stopWithFileError(path, errno);
    openHandle(stream, flags, handle, standard ? "standard input" : path);
}

void refill(BlockStream& stream) {
    stream.doneBytes += uint64_t(stream.lastCount);
    if (stream.inputEnded) {
        // Only the range decoder reads past the end, and on a well-formed
        // stream never by more than the allowance.
        stopWithCutStream(stream.name);
    }
    stream.lastCount = readWholeBlock(stream);
    if (stream.lastCount > 0) {
        stream.limit = stream.buffer + stream.lastCount;
        if (stream.modeFlags & StreamFilter) {
            memset(stream.buffer + stream.lastCount, 0, size_t(BlockSize - stream.lastCount));
            analyseAndFilterBlock(stream.buffer, stream.lastCount, stream.filterCode);
        }
    } else {
        // Past the end the decoder gets zero bytes, up to the allowance; one
        // more refill stops the run.
        stream.inputEnded = true;
        memset(stream.buffer, 0, ReadPastEndAllowance + 1);
        stream.limit = stream.buffer + ReadPastEndAllowance + 1;
    }
    stream.cursor = stream.buffer;
}

void flush(BlockStream& stream) {
    if (stream.cursor > stream.buffer) {
        int n = int(stream.cursor - stream.buffer);
        if ((stream.modeFlags & StreamFilter) && !unfilterBlock(stream.buffer, n, stream.filterCode)) {
            stopWithError("Corrupt compressed data (invalid block filter)");
        }
        if (fwrite(stream.buffer, 1, size_t(n), stream.handle) != size_t(n)) {
            stopWritingFailed(stream.handle, stream.name, errno);
        }
        stream.doneBytes += uint64_t(n);
    }
    stream.cursor = stream.buffer;
}

void close(BlockStream& stream) {
    FILE* handle = stream.handle;
    if (!handle) return;
    if (stream.modeFlags & StreamWrite) {
        flush(stream);
        stream.handle = nullptr;
        closeOutput(handle, stream.name);
    } else {
        stream.handle = nullptr;
        fclose(handle);
    }
}

}  // namespace vrk
