#include "compressor/model/node_tree.h"

namespace vrk {

void buildNodeNext(uint8_t (&nodeNext)[255][2]) {
    // High nibble: k known bits with value v.
    for (int k = 0; k < 4; ++k) {
        for (int v = 0; v < (1 << k); ++v) {
            int node = (1 << k) + v - 1;
            for (int bit = 0; bit < 2; ++bit) {
                int value = 2 * v + bit;
                nodeNext[node][bit] = uint8_t(k < 3 ? (1 << (k + 1)) + value - 1 : 15 * (value + 1));
            }
        }
    }
    // Low nibble of each high nibble h: j known bits with value w.
    for (int h = 0; h < 16; ++h) {
        for (int j = 0; j < 4; ++j) {
            for (int w = 0; w < (1 << j); ++w) {
                int node = 15 * (h + 1) + (1 << j) + w - 1;
                for (int bit = 0; bit < 2; ++bit) {
                    int value = 2 * w + bit;
                    nodeNext[node][bit] = uint8_t(j < 3 ? 15 * (h + 1) + (1 << (j + 1)) + value - 1 : 0);
                }
            }
        }
    }
}

}  // namespace vrk
