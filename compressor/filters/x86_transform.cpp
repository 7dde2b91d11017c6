#include "compressor/filters/x86_transform.h"

namespace vrk {

namespace {

constexpr uint32_t MaxHeaderField = 2048;
// The last 64 bytes are never an opcode or header position, so a header's
// field at +60 is always inside the block.
constexpr int TailReserve = 64;
constexpr int HeaderSkip = 64;

bool isCallOrJump(uint8_t b) { return b == 0xE8 || b == 0xE9; }
// A top displacement byte of 00 or FF: a target within +-16 MiB.
bool isNearDisplacement(uint8_t b4) { return b4 == 0x00 || b4 == 0xFF; }

void rewriteForward(uint8_t* b, uint32_t position) {
    const uint32_t v = b[1] | (b[2] << 8) | (b[3] << 16);
    const uint32_t a = (v + position) & 0xFFFFFF;
    // Most significant byte first.
    b[1] = static_cast<uint8_t>(a >> 16);
    b[2] = static_cast<uint8_t>(a >> 8);
    b[3] = static_cast<uint8_t>(a);
}

void rewriteInverse(uint8_t* b, uint32_t position) {
    const uint32_t a = (b[1] << 16) | (b[2] << 8) | b[3];
    const uint32_t v = (a - position) & 0xFFFFFF;
    b[1] = static_cast<uint8_t>(v);
    b[2] = static_cast<uint8_t>(v >> 8);
    b[3] = static_cast<uint8_t>(v >> 16);
}

// A rewrite touches only b1..b3 and the walk resumes at b4, so every
// decision reads bytes that neither direction has changed.
template <bool Forward>
void walkX86(uint8_t* buffer, int length, int32_t& base) {
    int i = 0;
    while (i < length - TailReserve) {
        uint8_t* b = buffer + i;
        if (isCallOrJump(b[0])) {
            if (isNearDisplacement(b[4])) {
                const uint32_t position = static_cast<uint32_t>(i) + static_cast<uint32_t>(base);
                if (Forward) {
                    rewriteForward(b, position);
                } else {
                    rewriteInverse(b, position);
                }
            }
            i += 4;
        } else if (b[0] == 0x4D && b[1] == 0x5A) {
            if (x86HeaderQualifies(b)) base = -i;
            i += HeaderSkip;
        } else {
            ++i;
        }
    }
}

}  // namespace

bool x86HeaderQualifies(const uint8_t* at) {
    const uint32_t field = at[60] | (at[61] << 8) | (at[62] << 16) | (static_cast<uint32_t>(at[63]) << 24);
    return field <= MaxHeaderField;
}

void x86Forward(uint8_t* buffer, int length, int32_t& base) { walkX86<true>(buffer, length, base); }

void x86Inverse(uint8_t* buffer, int length, int32_t& base) { walkX86<false>(buffer, length, base); }

}  // namespace vrk
