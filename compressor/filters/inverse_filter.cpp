#include <cstring>

#include "compressor/filters/block_filters.h"
#include "compressor/filters/filter_state.h"
#include "compressor/filters/stride_transforms.h"
#include "compressor/filters/x86_transform.h"

namespace vrk {

bool unfilterBlock(uint8_t* buffer, int length, FilterCode code) {
    const int kind = filterKindOf(code);
    const int phase = filterPhaseOf(code);
    const uint32_t parameter = filterParameterOf(code);
    // A wider row would reach before the history area.
    if (kind == static_cast<int>(FilterKind::Pixels24) && parameter > MaxRowWidth) return false;
    // Below 2^24 for any code, so it fits an int; strides past the block
    // length, and 0, are harmless to the transforms.
    const int stride = static_cast<int>(parameter);
    const int rowWidth = static_cast<int>(parameter);

    FilterState& st = filterState;
    advanceX86Base(st);

    switch (static_cast<FilterKind>(kind)) {
        case FilterKind::X86Calls:
            x86Inverse(buffer, length, st.x86Base);
            break;
        case FilterKind::Words16:
            transposeInverse(st.scratch, buffer, length, stride);
            delta16Inverse(st.scratch + phase, (length - phase) / 2, stride / 2);
            std::memcpy(buffer, st.scratch, length);
            break;
        case FilterKind::Pixels24:
            if (rowWidth == 0) {
                transposeDeltaInverse(st.pixelWork, buffer, length, 3);
            } else {
                std::memcpy(st.history, st.savedTail, TailBytes);
                pixelDecorrelate(st.history + phase, TailBytes - phase);
                transposeInverse(st.pixelWork, buffer, length, 3);
                paethInverse(st.pixelWork, length, rowWidth);
            }
            pixelRecorrelate(st.pixelWork + phase, length - phase);
            std::memcpy(buffer, st.pixelWork, length);
            break;
        case FilterKind::ByteStride:  // the phase only describes the data
            transposeDeltaInverse(st.scratch, buffer, length, stride);
            std::memcpy(buffer, st.scratch, length);
            break;
        default:  // None, and kinds the analysis never produces
            break;
    }

    std::memcpy(st.savedTail, buffer + TailStart, TailBytes);
    return true;
}

}  // namespace vrk
