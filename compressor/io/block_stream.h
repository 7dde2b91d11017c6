// Buffered 64 KiB block streams. All file data of the compressor passes
// through one of the two program-wide streams declared here; a stream opened
// with StreamFilter runs the block filters on every block it reads or writes.
#pragma once
#include <cstdint>
#include <cstdio>

#include "compressor/base/check.h"
#include "compressor/filters/block_filters.h"

namespace vrk {

// A well-formed compressed stream is read at most this many bytes past its
// end; needing more means it was cut short (the decoder's last bits tell
// exactly how many it may read).
constexpr int ReadPastEndAllowance = 3;

enum StreamFlags : int { StreamRead = 1, StreamWrite = 2, StreamFilter = 4 };

struct BlockStream {
    uint8_t buffer[BlockSize + BlockSpare];
    uint8_t* cursor;
    uint8_t* limit;
    FILE* handle;
    const char* name;  // what messages call the file
    uint64_t doneBytes;
    FilterCode filterCode;
    int modeFlags;
    int lastCount;
    bool inputEnded;  // a refill has met the end of the input
    bool endSeen;     // a read has met the end of the file: read no more
};

// Compressed side: the range coder's registers ride along with the stream.
struct PackedStream : BlockStream {
    int32_t pending;
    uint32_t low;
    int32_t cache;
    uint32_t code;
    uint32_t range;
};

extern BlockStream plainStream;
extern PackedStream packedStream;

// A path starting with ':' selects standard input or standard output; a
// named output is replaced only when the stream is closed complete.
void open(BlockStream& stream, int flags, const char* path);
// Same as open, on a handle the caller has already opened (fuzzing, tests).
void openHandle(BlockStream& stream, int flags, FILE* handle, const char* name = "stream");
void refill(BlockStream& stream);
void flush(BlockStream& stream);
void close(BlockStream& stream);

inline uint8_t getByte(BlockStream& stream) {
    VRK_CHECK(stream.cursor < stream.limit);
    uint8_t byte = *stream.cursor++;
    if (stream.cursor == stream.limit) refill(stream);
    return byte;
}

inline void putByte(BlockStream& stream, uint8_t byte) {
    VRK_CHECK(stream.cursor < stream.buffer + BlockSize);
    *stream.cursor++ = byte;
    if (stream.cursor == stream.buffer + BlockSize) flush(stream);
}

// Bytes consumed from a reading stream or handed to a writing one; 0 reads
// as 1 so that ratios and speeds never divide by zero.
inline uint64_t bytesSoFar(const BlockStream& stream) {
    uint64_t count = stream.doneBytes + uint64_t(stream.cursor - stream.buffer);
    return count == 0 ? 1 : count;
}

// Bytes a reading stream has handed out past the end of its input.
inline int madeUpBytes(const BlockStream& stream) { return stream.inputEnded ? int(stream.cursor - stream.buffer) : 0; }

inline bool isStandardStreamPath(const char* path) { return path[0] == ':'; }

}  // namespace vrk
