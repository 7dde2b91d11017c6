/*
 * Numbers each reachable (zeros, ones) count pair by a depth-first walk from (0, 0), storing each
 * state's counts, probabilities and both successors; the scratch map gives a pair met again the
 * number it already has, which ends the recursion.
 */
#include "compressor/model/state_table.h"

#include <cstring>

namespace vrk {

StateEntry StateTable[256];
uint8_t NextStateTable[2][256];

namespace {

struct StateBuilder {
    uint8_t* map;
    int counter;

    uint8_t make(int zeros, int ones) {
        // Counts saturate at 56: (56, 3) after a 0 gives (57, 1), which is kept as (56, 1).
        if (zeros == 57 || ones == 57) {
            if (zeros > ones) {
                --zeros;
            } else {
                --ones;
            }
        }
        uint8_t& cell = map[ones * 64 + zeros];
        if (cell != 255) return cell;
        int k = counter++;
        cell = uint8_t(k);
        StateEntry& entry = StateTable[k];
        int total = 4 * (zeros + ones) + 2;
        entry.counts = zeros * 512 + ones * 513;
        // For (0, 0) this is 32 / 2 = 16 in 1/32, exactly one half.
        entry.prob5 = uint8_t((128 * ones + 32) / total);
        entry.prob6 = uint8_t((256 * ones + 64) / total);
        // Separate statements: the first successor is numbered first.
        uint8_t after0 = make(zeros + 1, (ones + 3) / 4);
        NextStateTable[0][k] = after0;
        uint8_t after1 = make((zeros + 3) / 4, ones + 1);
        NextStateTable[1][k] = after1;
        return uint8_t(k);
    }
};

}  // namespace

void buildStateTable(uint8_t* scratchMap) {
    memset(StateTable, 0, sizeof StateTable);
    memset(NextStateTable, 0, sizeof NextStateTable);
    StateBuilder builder{scratchMap, 0};
    builder.make(0, 0);
}

}  // namespace vrk
