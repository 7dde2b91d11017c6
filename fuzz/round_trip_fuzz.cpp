// The whole pipeline on arbitrary input: the first byte picks a level, the
// rest is compressed (block analysis, filters, model, coder), decompressed
// and compared. Any difference, crash or sanitizer report is a fault.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>

#include "compressor/base/fatal.h"
#include "compressor/base/large_memory.h"
#include "compressor/base/memory.h"
#include "compressor/coding/range_coder.h"
#include "compressor/coding/stream_layout.h"
#include "compressor/io/block_stream.h"
#include "compressor/model/context_model.h"
#include "compressor/model/lazy_lines.h"

namespace {

jmp_buf fatalJump;
const char* fatalMessage = nullptr;
[[noreturn]] void returnToFuzzer(const char* message) {
    fatalMessage = message;
    longjmp(fatalJump, 1);
}

// Memory files: each run's streams live in buffers the C library grows.
struct MemoryFile {
    char* data = nullptr;
    size_t size = 0;
};

void release(MemoryFile& file) {
    free(file.data);
    file = MemoryFile{};
}

// The model keeps its level-sized history and short-stream tables for the
// next run at the same level and abandons them at another (a program runs
// once); its full tables it frees itself. Runs here switch level all the
// time, so an abandoned block is given back here, or the fuzzer runs out of
// memory within a minute: a history or a directory whole, a pool's used
// lines page by page (the pool stays reserved, never used again).
struct Block {
    void* start;
    size_t bytes;  // as allocated, or for a pool the lines handed out
};

enum BlockKind { History, CellDirectory, CellPool, MatchDirectory, MatchPool, BlockKinds };

void modelBlocks(int level, Block (&blocks)[BlockKinds]) {
    const vrk::ContextModel& m = vrk::model;
    const size_t cells = size_t(vrk::hashTableBytes(level)) + vrk::HashSlackBytes;
    const size_t entries = vrk::matchTableEntries(level);
    const size_t line = vrk::LazyLineBytes;
    blocks[History] = {m.historyBlock, entries * 4 + vrk::HistoryExtraBytes};
    blocks[CellDirectory] = {m.lazyCells.lineOf, (cells + line - 1) / line * 4};
    blocks[CellPool] = {m.lazyCells.pool, size_t(m.lazyCells.used + 1) * line};
    blocks[MatchDirectory] = {m.lazyMatch.lineOf, (entries * 4 + line - 1) / line * 4};
    blocks[MatchPool] = {m.lazyMatch.pool, size_t(m.lazyMatch.used + 1) * line};
}

Block known[BlockKinds];

void giveBack(const Block& block, bool pool) {
    if (!pool) {
        vrk::freeBlock(block.start, block.bytes);
        return;
    }
    const uintptr_t page = vrk::systemPageSize();
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block.start) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block.start) + block.bytes) & ~(page - 1);
    if (start < end) vrk::releaseZeroedPages(reinterpret_cast<void*>(start), end - start);
}

void giveBackAbandonedBlocks(int level) {
    Block now[BlockKinds];
    modelBlocks(level, now);
    for (int i = 0; i < BlockKinds; ++i) {
        const bool pool = i == CellPool || i == MatchPool;
        if (now[i].start == known[i].start) {
            // A block's size is that of the level it was made for; a pool's
            // use only grows until the pool is emptied for reuse.
            if (pool && now[i].bytes > known[i].bytes) known[i].bytes = now[i].bytes;
            continue;
        }
        // Replaced by a new block: the old one is abandoned. Gone (a pool
        // that became the full tables, its directory freed): nothing to do.
        if (known[i].start && now[i].start) giveBack(known[i], pool);
        known[i] = now[i];
    }
}

}  // namespace

// A touched byte of a large block takes a whole 2 MiB page where the system
// gives them, and giving back the used part of a block would then keep the
// rest of that page.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Long inputs cost seconds at the higher levels; the block boundary
    // (65536) stays within reach.
    if (size < 1 || size > 200000) return 0;
    const uint8_t level = data[0] & 7;
    const uint8_t* plain = data + 1;
    const size_t plainSize = size - 1;
    MemoryFile packed;
    MemoryFile restored;
    vrk::setFatalHook(returnToFuzzer);
    fatalMessage = nullptr;
    if (setjmp(fatalJump) == 0) {
        // fmemopen refuses an empty buffer: an empty input reads from one
        // byte with nothing available.
        static uint8_t none[1];
        FILE* in = fmemopen(plainSize ? const_cast<uint8_t*>(plain) : none, plainSize ? plainSize : 1, "rb");
        if (plainSize == 0 && in) fseek(in, 0, SEEK_END);
        FILE* out = open_memstream(&packed.data, &packed.size);
        if (!in || !out) abort();
        vrk::openHandle(vrk::plainStream, vrk::StreamRead | vrk::StreamFilter, in);
        vrk::openHandle(vrk::packedStream, vrk::StreamWrite, out);
        vrk::startEncoder(vrk::packedStream);
        vrk::encodeStream(level);
        vrk::close(vrk::plainStream);
        vrk::finish(vrk::packedStream);

        FILE* packedIn = fmemopen(packed.data, packed.size, "rb");
        FILE* restoredOut = open_memstream(&restored.data, &restored.size);
        if (!packedIn || !restoredOut) abort();
        vrk::openHandle(vrk::packedStream, vrk::StreamRead, packedIn);
        vrk::startDecoder(vrk::packedStream);
        vrk::openHandle(vrk::plainStream, vrk::StreamWrite | vrk::StreamFilter, restoredOut);
        vrk::decodeStream();
        vrk::close(vrk::packedStream);
        vrk::close(vrk::plainStream);
    } else {
        // A whole stream made a moment ago must decode: no fatal error is
        // acceptable here.
        fprintf(stdout, "fatal error in a round trip at level %d: %s\n", level, fatalMessage);
        abort();
    }
    if (restored.size != plainSize || (plainSize && memcmp(restored.data, plain, plainSize) != 0)) {
        fprintf(stdout, "round trip at level %d gave %zu bytes for %zu, or other bytes\n", level, restored.size,
                plainSize);
        abort();
    }
    release(packed);
    release(restored);
    giveBackAbandonedBlocks(level);
    return 0;
}
