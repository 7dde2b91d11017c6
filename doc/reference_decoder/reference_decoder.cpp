// Reference decoder: a plain, slow reading of doc/format.md. Section numbers
// in the comments are that document's. Nothing here is shared with the
// compressor's sources, so a gap in the document shows up as a disagreement
// between this program and `vrk d`.
//
// Usage: reference_decoder IN OUT [--list]. Status 0 on success; 1 with a
// message when the stream is damaged or a file cannot be used; 2 for wrong
// arguments. --list prints the level and each block's length and filter
// code on standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every damaged-stream or file error ends here with status 1; only wrong arguments give 2.
[[noreturn]] void fail(const char* message) {
    fprintf(stderr, "reference_decoder: %s\n", message);
    exit(1);
}

// ---- 3. The range decoder --------------------------------------------------

std::vector<uint8_t> stream;  // the whole compressed file
size_t readPos = 0;           // bytes taken, past-end zeros included

// Past the end of the file it hands out zeros: reads at size, size + 1 and size + 2 give 0, and
// the read at size + 3 stops the program.
uint8_t nextByte() {
    const size_t at = readPos++;
    if (at < stream.size()) return stream[at];
    // A whole stream is never read more than 3 bytes past its end.
    if (at >= stream.size() + 3) fail("unexpected end of compressed data");
    return 0;
}

// range starts at 2^31 and decodeBit keeps it at 2^23 or more between bits; code is kept on twice
// range's scale, being compared as code >> 1 and reduced by 2 * r.
uint32_t range = 0x80000000u;
uint32_t code = 0;

// Five bytes shift through a 32-bit code, so the first byte read leaves no bits in it.
void primeDecoder() {
    for (int i = 0; i < 5; ++i) code = (code << 8) | nextByte();
}

// p is the chance of a 1 in 1/4096; a code half below r means 1 and the range shrinks to r, else
// both drop by the lower part. Example: range 2^31 and p 2048 give r = 2^19 * 2048 = 2^30, an
// exact half.
int decodeBit(uint32_t p) {
    const uint32_t r = (range >> 12) * p;
    int bit;
    if ((code >> 1) < r) {
        bit = 1;
        range = r;
    } else {
        bit = 0;
        code -= 2 * r;
        range -= r;
    }
    // Bytes are shifted in until range is back at 2^23 or above.
    while (range < 0x800000u) {
        code = (code << 8) | nextByte();
        range <<= 8;
    }
    return bit;
}

// Fixed-width fields come most significant bit first, each bit at even odds.
uint32_t decodeField(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) value = value * 2 + uint32_t(decodeBit(2048));
    return value;
}

// 3.4: after the last bit, whether the file holds the whole stream. The
// encoder's final shifts (1 or 2) follow from the range both sides share.
bool wholeStreamRead() {
    // Example: range 2^24 gives step 32704, below 0x8000, so two final shifts; range 2^25 gives
    // 65408 and one.
    const uint32_t step = range / 513;
    const int finalShifts = step >= 0x8000 ? 1 : 2;
    // Reads may run 4 - finalShifts bytes past the file's end (3 with one final shift, 2 with
    // two); any more means bytes are missing.
    if (readPos > stream.size() + 4 - finalShifts) return false;
    // The final bytes put `code` within the unwritten low bits of the point
    // the encoder chose, whatever follows them.
    const uint32_t point = 256 * step;
    // 2^23 with one final shift, 2^15 with two.
    const uint32_t unwritten = uint32_t(1) << (31 - 8 * finalShifts);
    const uint32_t distance = code >> 1;
    return distance + unwritten > point && distance < point + unwritten;
}

// ---- 5. Bit-history states -------------------------------------------------

struct State {
    uint8_t next[2];
    uint8_t prob5;
    uint8_t prob6;
    int32_t counts;
};
// Room for 256, but the walk fills 252, as initModel checks; stateMap holds 255 for pairs not yet
// numbered.
State states[256];
uint8_t stateMap[64 * 64];
int stateCount = 0;

// A pair is numbered before its successors, and the whole after-0 subtree before the after-1 one,
// so the numbers follow from this order alone. A bit raises its own count and cuts the other to a
// quarter, rounded up: (0, 5) after a 0 becomes (1, 2).
int makeState(int zeros, int ones) {
    if (zeros == 57 || ones == 57) {
        if (zeros > ones)
            zeros--;
        else
            ones--;
    }
    if (stateMap[ones * 64 + zeros] != 255) return stateMap[ones * 64 + zeros];
    const int k = stateCount++;
    stateMap[ones * 64 + zeros] = uint8_t(k);
    // Total in 512s plus the ones: (2, 3) gives 1024 + 1539 = 2563 = 5 * 512 + 3, so sums of these
    // keep total and ones apart while the ones stay below 512.
    states[k].counts = zeros * 512 + ones * 513;
    // (ones + 1/4) / (total + 1/2) in 1/32; prob6 is the same in 1/64.
    states[k].prob5 = uint8_t((128 * ones + 32) / (4 * (zeros + ones) + 2));
    states[k].prob6 = uint8_t((256 * ones + 64) / (4 * (zeros + ones) + 2));
    const int after0 = makeState(zeros + 1, (ones + 3) / 4);
    states[k].next[0] = uint8_t(after0);
    const int after1 = makeState((zeros + 3) / 4, ones + 1);
    states[k].next[1] = uint8_t(after1);
    return k;
}

// ---- 6. The model's tables and state ---------------------------------------

struct Counter {
    // Both in quarters: learn adds 4 to total and 4 * bit to sum, and every counter starts at
    // total 9.
    uint32_t sum;
    uint32_t total;
};

int level;
uint32_t hashShift;     // 10 - level
uint32_t matchBits;     // log2 of the match table's entries
uint32_t ringBytes;     // H
uint8_t* hashCells;     // 2 bytes a cell: state, check byte
uint32_t* matchTable;
uint8_t* historyArea;   // 4 fixed bytes 0, 1, 2, 3, then the ring

// One state byte per node of the bit tree; order2 rows are chosen by the last two bytes, the
// sparse rows by the byte two, three or four back.
uint8_t order1[256][255], order2[65536][255], sparse2[256][255], sparse3[256][255], sparse4[256][255];
uint8_t nodeNext[255][2];
// stage1For3 takes three estimates of 5 bits each, stage1For2 two of 6 bits, stage1For1 one;
// stage2 is 5 class blocks of 9216 = 288 contexts * 32, contexts 0..31 being count estimates and
// 32..287 match states with len below 64.
Counter stage1For3[32768], stage1For2[4096], stage1For1[64], stage2[46080];
// About 2^23 / j, rounded: j = 9 gives (2^31 / 9 + 128) >> 8 = 932068.
uint32_t reciprocal[4096];

uint32_t position, last4, hash4, hash6, matchHash;
int32_t matchPtr, matchLen, matchFar;
uint32_t matchByte;
int32_t textScore, classOffset;

// Example: knownBits 5, value 0b10110 gives high 11, low 0 and node 15 * 12 + 1 + 0 = 181.
int nodeOf(int knownBits, int value) {
    if (knownBits < 4) return (1 << knownBits) - 1 + value;
    const int high = value >> (knownBits - 4);
    const int low = value & ((1 << (knownBits - 4)) - 1);
    return 15 * (high + 1) + (1 << (knownBits - 4)) - 1 + low;
}

void initModel() {
    hashShift = uint32_t(10 - level);
    matchBits = uint32_t(level + 20 < 25 ? level + 20 : 25);
    ringBytes = uint32_t(4) << matchBits;
    // calloc: the big tables start as zero pages the system hands out
    // untouched, so a short stream at level 7 does not clear a gigabyte.
    hashCells = static_cast<uint8_t*>(calloc((size_t(2) << (level + 22)) + 1024, 1));
    matchTable = static_cast<uint32_t*>(malloc(size_t(4) << matchBits));
    historyArea = static_cast<uint8_t*>(calloc(size_t(ringBytes) + 256, 1));
    if (!hashCells || !matchTable || !historyArea) fail("out of memory");
    // Entries hold raw positions; early on, d = n - 0xC0C0C0C0 comes to about 2^30, beyond any
    // ring, so an entry not yet written starts no match.
    for (size_t i = 0; i < (size_t(1) << matchBits); ++i) matchTable[i] = 0xC0C0C0C0u;
    for (int i = 0; i < 4; ++i) historyArea[i] = uint8_t(i);

    memset(stateMap, 255, sizeof stateMap);
    makeState(0, 0);
    // Any other count would mean this walk numbers states differently from the format.
    if (stateCount != 252) fail("state table has the wrong size");

    for (int bits = 0; bits < 8; ++bits)
        for (int value = 0; value < (1 << bits); ++value)
            for (int bit = 0; bit < 2; ++bit)
                nodeNext[nodeOf(bits, value)][bit] = uint8_t(bits == 7 ? 0 : nodeOf(bits + 1, value * 2 + bit));

    // Each counter starts at total 9 with a sum near its index's estimate, e.g. stage1For1 entry
    // 40 at sum 6.
    for (int i = 0; i < 32768; ++i)
        stage1For3[i] = {uint32_t((3 * (i >> 10) + 2 * ((i >> 5) & 31) + (i & 31)) / 24 + 1), 9};
    for (int i = 0; i < 4096; ++i) stage1For2[i] = {uint32_t((2 * (i >> 6) + (i & 63)) / 24 + 1), 9};
    for (int i = 0; i < 64; ++i) stage1For1[i] = {uint32_t((i >> 3) + 1), 9};
    for (int i = 0; i < 46080; ++i) stage2[i] = {uint32_t(((i & 31) >> 2) + 1), 9};
    for (uint32_t j = 1; j < 4096; ++j) reciprocal[j] = (0x80000000u / j + 128) >> 8;

    position = last4 = hash4 = hash6 = matchHash = 0;
    matchPtr = -1;
    matchLen = matchFar = 0;
    matchByte = 0;
    textScore = classOffset = 0;
}

// sum * 2^23 / total >> 11 is sum / total in 1/4096: sum 5, total 9 give 5 * 932068 >> 11 = 2275;
// counterP5 gives 17 in 1/32.
uint32_t counterP12(const Counter& c) { return (c.sum * reciprocal[c.total]) >> 11; }
uint32_t counterP5(const Counter& c) { return (c.sum * reciprocal[c.total]) >> 18; }

void learn(Counter& c, int bit) {
    // Adding 4 to 4093 would leave the reciprocal table; the counter instead halves, with the sum
    // rounded up and total restarting at 2049.
    if (c.total == 4093) {
        const uint32_t x = c.sum + 4 * uint32_t(bit);
        c.sum = x - (x >> 1);
        c.total = 2049;
    } else {
        c.sum += 4 * uint32_t(bit);
        c.total += 4;
    }
}

// 6.4: the pooled count estimate, ((i + 1) * 32) / (j + 2).
uint32_t countEstimate(int32_t pooled) {
    // Example: pooled 10 * 512 + 6 gives (7 * 32) / 12 = 18.
    const int32_t ones = pooled % 512;
    const int32_t total = pooled / 512;
    return uint32_t(((ones + 1) * 32) / (total + 2));
}

int textClass(int x) {
    if (x == ' ') return 1;
    if (x >= 'a' && x <= 'z') return 2;
    if (x >= 'A' && x <= 'Z') return 3;
    if (x >= '0' && x <= '9') return 4;
    return 0;
}

// 6.7: the match model at the start of a byte.
void matchAtByteStart() {
    const uint32_t n = position;
    const uint32_t mask = ringBytes - 1;
    // The entry is read and replaced at every byte; the earlier position only matters when no
    // match is active.
    uint32_t& entry = matchTable[matchHash >> (32 - matchBits)];
    const uint32_t f = entry;
    entry = n;
    if (matchPtr < 0) {
        const int32_t d = int32_t(n - f);
        if (d >= int32_t(ringBytes)) return;
        // The four bytes before each place (area offsets, 4 ahead of ring
        // indices, so the fixed bytes stand in before ring index 4).
        if (memcmp(historyArea + (f & mask), historyArea + (n & mask), 4) != 0) return;
        matchFar = d > 1024 ? 1 : 0;
        matchPtr = int32_t((f & mask) + 1);
        // Area offset 4 + ring index f is the byte that followed that earlier four-byte context,
        // the expected next byte.
        matchByte = historyArea[4 + (f & mask)];
        matchLen = 0;
    } else {
        matchByte = historyArea[4 + (uint32_t(matchPtr) & mask)];
        matchPtr = int32_t(uint32_t(matchPtr) + 1);
    }
}

// 6.8: one byte, bit by bit.
uint8_t decodeByte() {
    // hash4 >> (10 - level) spans the table's 2^(level + 22) cells; hash6 is scaled by 4 before
    // the same shift.
    const uint32_t base4 = hash4 >> hashShift;
    const uint32_t base6 = (hash6 * 4) >> hashShift;
    const uint8_t c1 = uint8_t(last4), c2 = uint8_t(last4 >> 8), c3 = uint8_t(last4 >> 16), c4 = uint8_t(last4 >> 24);
    uint8_t* row2 = order2[last4 & 0xFFFF];
    uint8_t* row1 = order1[c1];
    uint8_t* rowS2 = sparse2[c2];
    uint8_t* rowS3 = sparse3[c3];
    uint8_t* rowS4 = sparse4[c4];
    matchAtByteStart();

    int node = 0;
    int x = 0;
    for (int i = 0; i < 8; ++i) {
        uint8_t* cell4 = hashCells + 2 * (size_t(base4) + node);
        uint8_t* cell6 = hashCells + 2 * (size_t(base6) + node);
        bool advance6 = true;
        Counter* first;
        const uint8_t s2 = row2[node];
        // A check byte other than the last byte means another context owns the cell, and it
        // restarts at state 0. When the order-4 cell misses, the order-6 cell is neither checked
        // nor advanced and only order 2 feeds stage 1.
        if (cell4[1] != c1) {
            cell4[0] = 0;
            cell4[1] = c1;
            advance6 = false;
            first = &stage1For1[states[s2].prob6];
        } else if (cell6[1] != c1) {
            cell6[0] = 0;
            cell6[1] = c1;
            first = &stage1For2[states[cell4[0]].prob6 * 64 + states[s2].prob6];
        } else {
            // Order 6 and order 4 in 1/32, order 2's 1/64 halved: 5 + 5 + 5 bits.
            first = &stage1For3[states[cell6[0]].prob5 * 1024 + states[cell4[0]].prob5 * 32 + states[s2].prob6 / 2];
        }
        const bool matching = matchPtr >= 0;
        uint32_t context;
        // While a match holds, the order-1 and sparse states neither choose the context nor learn;
        // the match's length, distance flag and expected bit do.
        if (matching) {
            context = 32 + 4 * uint32_t(matchLen) + 2 * uint32_t(matchFar) + (matchByte >> 7);
        } else {
            // Order 1 counts twice, so the pooled ones reach at most 5 * 56 = 280, still below
            // 512, and countEstimate stays below 32.
            context = countEstimate(2 * states[row1[node]].counts + states[rowS2[node]].counts +
                                    states[rowS3[node]].counts + states[rowS4[node]].counts);
        }
        // Row by context, then the stage-1 estimate in 1/32, then the text class block.
        Counter& second = stage2[context * 32 + counterP5(*first) + uint32_t(classOffset)];
        const int bit = decodeBit(counterP12(second));

        if (!matching) {
            row1[node] = states[row1[node]].next[bit];
            rowS2[node] = states[rowS2[node]].next[bit];
            rowS3[node] = states[rowS3[node]].next[bit];
            rowS4[node] = states[rowS4[node]].next[bit];
        } else if (int(matchByte >> 7) == bit) {
            matchLen++;
            matchByte = (matchByte * 2) & 255;
        } else {
            matchPtr = -1;
        }
        const int next = nodeNext[node][bit];
        // Order 2 and the hashed cells learn every bit, matching or not.
        row2[node] = states[row2[node]].next[bit];
        cell4[0] = states[cell4[0]].next[bit];
        if (advance6) cell6[0] = states[cell6[0]].next[bit];
        learn(*first, bit);
        learn(second, bit);
        node = next;
        x = x * 2 + bit;
    }

    // The byte enters the ring only after all eight bits, so the next byte start can compare it.
    historyArea[4 + (position & (ringBytes - 1))] = uint8_t(x);
    position++;
    // Eight correct bytes bring len to 64; 56 keeps the match context within 287 and continues
    // from seven bytes.
    if (matchLen == 64) matchLen = 56;
    // 6.9: the text detector.
    const bool control = x < 32 && x != 9 && x != 10 && x != 13;
    if (control) {
        textScore = 0;
        classOffset = 0;
    } else {
        if (x == ' ' && textScore <= 1023) textScore += 12;
        if (textScore == 0) {
            classOffset = 0;
        } else {
            textScore--;
            // Class k selects the k-th block of 9216 in stage2.
            classOffset = textScore > 511 ? textClass(x) * 9216 : 0;
        }
    }
    // hash6 shifts 5 bits a byte, hash4 8 and matchHash 4, each then times an odd constant; their
    // top bits pick the cells and entries.
    hash6 = (hash6 * 32 + uint32_t(x)) * 0xCB79E46Du;
    hash4 = (hash4 * 256 + uint32_t(x)) * 0xCB79E46Du;
    matchHash = (matchHash * 16 + uint32_t(x)) * 0xCB79E46Du;
    // c1 is the newest byte, c4 the oldest.
    last4 = (last4 << 8) | uint32_t(x);
    return uint8_t(x);
}

// ---- 7. Filters, inverse direction -----------------------------------------

const int TailBytes = 21048;
// unfilterBlock adds 65536 before each non-empty block, so the first block runs with 0 and at = i
// + x86Base is the output offset until an MZ header moves the base.
int32_t x86Base = -65536;
// The last 21048 of the previous block's 65536 bytes, unfiltered; a short block's zero fill
// counts.
uint8_t savedTail[TailBytes];
// history lies just before pixelWork, so negative work indices read the previous tail.
uint8_t pixelArea[TailBytes + 65536];  // `history`, then the work area
uint8_t* const history = pixelArea;
uint8_t* const pixelWork = pixelArea + TailBytes;
uint8_t scratch[65536];

// Offsets of a block of `length` bytes in transposition order for `stride`.
std::vector<int> transposedOrder(int length, int stride) {
    std::vector<int> order;
    for (int column = 0; column < stride && column < length; ++column)
        for (int offset = column; offset < length; offset += stride) order.push_back(offset);
    return order;
}

void transposeInverse(uint8_t* dst, const uint8_t* src, int length, int stride) {
    const std::vector<int> order = transposedOrder(length, stride);
    for (size_t j = 0; j < order.size(); ++j) dst[order[j]] = src[j];
}

// A running sum over that order, starting from 0, undoes differences from the previous byte in it.
void transposeDeltaInverse(uint8_t* dst, const uint8_t* src, int length, int stride) {
    const std::vector<int> order = transposedOrder(length, stride);
    uint8_t sum = 0;
    for (size_t j = 0; j < order.size(); ++j) {
        sum = uint8_t(sum + src[j]);
        dst[order[j]] = sum;
    }
}

// Little-endian words; from the end down, each adds the word lag places later, already restored.
// The last lag words stay as stored.
void delta16Inverse(uint8_t* words, int n, int lag) {
    for (int j = n - lag - 1; j >= 0; --j) {
        const int w = words[2 * j] | words[2 * j + 1] << 8;
        const int v = words[2 * (j + lag)] | words[2 * (j + lag) + 1] << 8;
        const int sum = (w + v) & 0xFFFF;
        words[2 * j] = uint8_t(sum);
        words[2 * j + 1] = uint8_t(sum >> 8);
    }
}

void pixelDecorrelate(uint8_t* b, int n) {
    for (int t = 0; t + 2 < n; t += 3) {
        b[t] = uint8_t(b[t] - ((b[t + 1] + b[t + 2] + 1) >> 1));
        b[t + 2] = uint8_t(b[t + 2] - b[t + 1]);
    }
}

// Undoes pixelDecorrelate in reverse order: b[t + 2] first, so b[t]'s average uses restored
// values.
void pixelRecorrelate(uint8_t* b, int n) {
    for (int t = 0; t + 2 < n; t += 3) {
        b[t + 2] = uint8_t(b[t + 2] + b[t + 1]);
        b[t] = uint8_t(b[t] + ((b[t + 1] + b[t + 2] + 1) >> 1));
    }
}

// The PNG Paeth choice of left (3 back), above and above-left; rows are 3 * width rounded up to 4,
// e.g. width 5 gives 16. Width 7000 gives 21000, so reads reach 21003 back, inside the tail; the
// first row reads history.
void rowPredictorInverse(uint8_t* work, int length, int width) {
    const int rowBytes = ((3 * width + 3) / 4) * 4;
    for (int i = 0; i < length; ++i) {
        const int a = work[i - 3], b = work[i - rowBytes], c = work[i - rowBytes - 3];
        const int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
        const int predicted = (pc < pa && pc < pb) ? c : (pb >= pa ? a : b);
        work[i] = uint8_t(work[i] + predicted);
    }
}

void x86Inverse(uint8_t* block, int length) {
    int i = 0;
    // Stopping 64 bytes early keeps an MZ header's bytes 60..63 inside the block.
    while (i < length - 64) {
        uint8_t* b = block + i;
        if (b[0] == 0xE8 || b[0] == 0xE9) {
            // The operand's low three bytes, stored big-endian and absolute, become relative
            // little-endian: at 0x1000, stored 0x001234 gives bytes 34 02 00.
            if (b[4] == 0x00 || b[4] == 0xFF) {
                const uint32_t at = uint32_t(i) + uint32_t(x86Base);
                const uint32_t stored = uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
                const uint32_t v = (stored - at) & 0xFFFFFF;
                b[1] = uint8_t(v);
                b[2] = uint8_t(v >> 8);
                b[3] = uint8_t(v >> 16);
            }
            i += 4;
        } else if (b[0] == 0x4D && b[1] == 0x5A) {
            const uint32_t field = b[60] | b[61] << 8 | b[62] << 16 | uint32_t(b[63]) << 24;
            // Later addresses then count from this header's first byte, in later blocks too.
            if (field <= 2048) x86Base = -i;
            i += 64;
        } else {
            i++;
        }
    }
}

void unfilterBlock(uint8_t* block, int length, uint32_t filterCode) {
    // 24-bit code: kind in bits 0..3, phase in 4..7, parameter above.
    const int kind = filterCode & 15;
    const int phase = (filterCode >> 4) & 15;
    const int parameter = int(filterCode >> 8);
    if (kind == 3 && parameter > 7000) fail("invalid block filter");
    // Advanced for every non-empty block whatever its kind, so it tracks output offsets.
    x86Base = int32_t(uint32_t(x86Base) + 65536);
    if (kind == 1) {
        x86Inverse(block, length);
    } else if (kind == 2) {
        memset(scratch, 0, sizeof scratch);
        transposeInverse(scratch, block, length, parameter);
        // Deltas start phase bytes in, with a lag of parameter / 2 words.
        if (length > phase) delta16Inverse(scratch + phase, (length - phase) / 2, parameter / 2);
        memcpy(block, scratch, size_t(length));
    } else if (kind == 3) {
        if (parameter == 0) {
            // Without a width there are no rows: each colour plane of stride 3 is a plain running
            // sum.
            transposeDeltaInverse(pixelWork, block, length, 3);
        } else {
            memcpy(history, savedTail, TailBytes);
            // The previous tail is put into the same decorrelated form, with the same phase, that
            // the predictor reads from the current block.
            pixelDecorrelate(history + phase, TailBytes - phase);
            transposeInverse(pixelWork, block, length, 3);
            rowPredictorInverse(pixelWork, length, parameter);
        }
        if (length > phase) pixelRecorrelate(pixelWork + phase, length - phase);
        memcpy(block, pixelWork, size_t(length));
    } else if (kind == 4) {
        memset(scratch, 0, sizeof scratch);
        transposeDeltaInverse(scratch, block, length, parameter);
        memcpy(block, scratch, size_t(length));
    }
    // Kinds 0 and 5 to 15: the block stays as decoded.
    memcpy(savedTail, block + 65536 - TailBytes, TailBytes);
}

// ---- 4. The stream -----------------------------------------------------------

uint8_t flagState = 0;
bool listBlocks = false;

// counts + 1025 is (total + 2) * 512 + ones + 1, giving (ones + 1) * 4096 / (total + 2); state 0
// gives 2048.
uint32_t filterFlagProbability() {
    const uint32_t c = uint32_t(states[flagState].counts) + 1025;
    return (c % 256) * 4096 / (c >> 9);
}

std::vector<uint8_t> decodeStream() {
    primeDecoder();
    level = int(decodeField(3));
    if (listBlocks) printf("level %d\n", level);
    initModel();
    std::vector<uint8_t> out;
    static uint8_t block[65536];
    for (;;) {
        // A 1 (chance 4095/4096) means a full 65536-byte block; any shorter one, length 0
        // included, ends the stream.
        const bool full = decodeBit(4095) == 1;
        const int length = full ? 65536 : int(decodeField(16));
        const int filtered = decodeBit(filterFlagProbability());
        // One state carries over all blocks and learns each flag.
        flagState = states[flagState].next[filtered];
        const uint32_t filterCode = filtered ? decodeField(24) : 0;
        if (listBlocks) printf("block %d code %u\n", length, filterCode);
        // Bytes past a short block's length stay zero and reach savedTail.
        memset(block, 0, sizeof block);
        for (int i = 0; i < length; ++i) block[i] = decodeByte();
        // An empty block leaves x86Base and savedTail as they were.
        if (length > 0) unfilterBlock(block, length, filterCode);
        out.insert(out.end(), block, block + length);
        if (!full) break;
    }
    if (!wholeStreamRead()) fail("unexpected end of compressed data");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // --list counts only as the third argument.
    listBlocks = argc == 4 && strcmp(argv[3], "--list") == 0;
    if (argc != 3 && !listBlocks) {
        fprintf(stderr, "usage: reference_decoder IN OUT [--list]\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in) fail("cannot open the input");
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) stream.insert(stream.end(), buffer, buffer + got);
    if (ferror(in)) fail("cannot read the input");
    fclose(in);

    // The output file is opened only after the whole stream decodes, so a damaged stream leaves
    // none.
    const std::vector<uint8_t> out = decodeStream();
    FILE* file = fopen(argv[2], "wb");
    if (!file) fail("cannot open the output");
    if (fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0) fail("cannot write the output");
    return 0;
}
