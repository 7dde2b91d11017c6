#include "compressor/base/memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "compressor/base/fatal.h"

namespace vrk {

namespace {

constexpr size_t LargeBlock = size_t(4) << 20;
constexpr size_t HugePage = size_t(2) << 20;
constexpr int TableBytesPerInputByteLog = 15;

uint64_t expectedInputBytes = UnknownInputBytes;

bool largeEnoughForHugePages(size_t size) {
    return expectedInputBytes >= (uint64_t(size) >> TableBytesPerInputByteLog);
}

// Fresh anonymous memory is zero and stays unmapped until touched.
void* allocLarge(size_t size) {
    size_t mapped = size + HugePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    uintptr_t start = (reinterpret_cast<uintptr_t>(area) + HugePage - 1) & ~(HugePage - 1);
#ifdef MADV_HUGEPAGE
    if (largeEnoughForHugePages(size)) madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

}  // namespace

void expectInputBytes(uint64_t bytes) { expectedInputBytes = bytes; }

uint64_t regularFileBytes(FILE* handle) {
    struct stat info;
    if (fstat(fileno(handle), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return uint64_t(info.st_size);
}

void* allocOrStop(size_t size) {
    void* block = size >= LargeBlock ? allocLarge(size) : malloc(size);
    if (!block) stopWithError("Can't allocate memory");
    return block;
}

void* allocFilledOrStop(size_t size, uint8_t value) {
    void* block = size >= LargeBlock ? allocLarge(size) : calloc(size, 1);
    if (!block) stopWithError("Can't allocate memory");
    if (value != 0) memset(block, value, size);
    return block;
}

void zeroByReleasing(void* area, size_t size) {
    static const uintptr_t pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t end = start + size;
    const uintptr_t firstPage = (start + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t lastPage = end & ~(pageSize - 1);
    if (firstPage >= lastPage) {
        memset(area, 0, size);
        return;
    }
    memset(area, 0, firstPage - start);
    memset(reinterpret_cast<void*>(lastPage), 0, end - lastPage);
    void* pages = reinterpret_cast<void*>(firstPage);
    if (madvise(pages, lastPage - firstPage, MADV_DONTNEED) != 0) {
        memset(pages, 0, lastPage - firstPage);
    }
}

}  // namespace vrk
