#include "compressor/base/memory.h"

#include <cstdlib>
#include <cstring>

#include "compressor/base/fatal.h"
#include "compressor/base/large_memory.h"

namespace vrk {

namespace {

constexpr size_t LargeBlock = size_t(4) << 20;
constexpr int TableBytesPerInputByteLog = 15;

uint64_t expectedInputBytes = UnknownInputBytes;

bool largeEnoughForHugePages(size_t size) {
    return expectedInputBytes >= (uint64_t(size) >> TableBytesPerInputByteLog);
}

}  // namespace

void expectInputBytes(uint64_t bytes) { expectedInputBytes = bytes; }

void* allocOrStop(size_t size) {
    void* block = size >= LargeBlock ? allocZeroedLarge(size, largeEnoughForHugePages(size)) : malloc(size);
    if (!block) stopWithError("Can't allocate memory");
    return block;
}

void* allocFilledOrStop(size_t size, uint8_t value) {
    void* block = size >= LargeBlock ? allocZeroedLarge(size, largeEnoughForHugePages(size)) : calloc(size, 1);
    if (!block) stopWithError("Can't allocate memory");
    if (value != 0) memset(block, value, size);
    return block;
}

}  // namespace vrk
