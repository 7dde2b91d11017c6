#include "compressor/coding/range_coder.h"

namespace vrk {

void finish(PackedStream& coder) {
    uint32_t step = coder.range / 513;
    coder.low += step * 256;
    coder.range = step;
    while (coder.range < CoderTop) {
        shiftLow(coder);
        coder.range <<= 8;
    }
    writeSettledBytes(coder);
    close(coder);
}

}  // namespace vrk
