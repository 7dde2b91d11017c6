#include "compressor/driver/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vrk {

namespace {
const char* outputToRemove = nullptr;
}

void setOutputToRemove(const char* path) { outputToRemove = path; }

void stopWithError(const char* message) {
    fprintf(stderr, "Error: %s!\n", message);
    // Never leave a half-written file behind that looks like a result.
    if (outputToRemove) remove(outputToRemove);
    exit(1);
}

void* allocOrStop(size_t size) {
    void* block = malloc(size);
    if (!block) stopWithError("Can't allocate memory");
    return block;
}

void* allocFilledOrStop(size_t size, uint8_t value) {
    // Zeroed memory comes from calloc, which leaves untouched pages unmapped.
    void* block = value == 0 ? calloc(size, 1) : malloc(size);
    if (!block) stopWithError("Can't allocate memory");
    if (value != 0) memset(block, value, size);
    return block;
}

}  // namespace vrk
