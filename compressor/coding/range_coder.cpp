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

bool decoderReachedStreamEnd(const PackedStream& coder) {
    const int shifts = finishShifts(coder.range);
    const int madeUp = madeUpBytes(coder);
    if (madeUp > 4 - shifts) return false;
    // finish() moved low up by 256 * (range / 513) and wrote the window's
    // top 8 * shifts bits of it; `code` holds twice the distance from low,
    // then whatever follows those bits. When all that follows is made-up
    // zeros (nothing was appended), the distance falls short of the point
    // by exactly the bits finish() left out; otherwise it lies within them
    // of it, on either side.
    const uint32_t point = 256 * (coder.range / 513);
    const uint32_t unwritten = uint32_t(1) << (31 - 8 * shifts);
    const uint32_t distance = coder.code >> 1;
    if (madeUp == 4 - shifts) return distance <= point && point - distance < unwritten;
    return distance + unwritten > point && distance < point + unwritten;
}

}  // namespace vrk
