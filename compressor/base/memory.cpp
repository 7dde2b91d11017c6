#include "compressor/base/memory.h"

#include <cstdlib>
#include <cstring>

#include "compressor/base/fatal.h"
#include "compressor/base/large_memory.h"

namespace vrk {

namespace {
constexpr size_t LargeBlock = size_t(4) << 20;
}  // namespace

void* allocOrStop(size_t size) {
    void* block = size >= LargeBlock ? allocZeroedLarge(size) : malloc(size);
    if (!block) stopWithError("Can't allocate memory");
    return block;
}

void* allocFilledOrStop(size_t size, uint8_t value) {
    void* block = size >= LargeBlock ? allocZeroedLarge(size) : calloc(size, 1);
    if (!block) stopWithError("Can't allocate memory");
    if (value != 0) memset(block, value, size);
    return block;
}

}  // namespace vrk
