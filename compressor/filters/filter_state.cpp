#include "compressor/filters/filter_state.h"

#include <cstring>

namespace vrk {

FilterState filterState;

void resetFilterState() {
    FilterState& st = filterState;
    // Starts at minus one block: every block adds one before it is used.
    st.x86Base = -static_cast<int32_t>(X86BaseStep);
    st.lastRowWidth = 0;
    std::memset(st.savedTail, 0, sizeof st.savedTail);
    // The work areas matter only to estimates of a short last block, which
    // read a little past the data; clearing them makes a run depend on its
    // own input alone, as in a freshly started process.
    std::memset(st.pixelArea, 0, sizeof st.pixelArea);
    std::memset(st.scratch, 0, sizeof st.scratch);
    std::memset(st.scratch2, 0, sizeof st.scratch2);
}

}  // namespace vrk
