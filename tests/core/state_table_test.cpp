/*
 * Tests the bit-state table that `buildStateTable` builds, along with the scratch map it fills. It
 * checks sample rows, the successor states after a 0 and a 1, two probability fields and a counts
 * field. Sums over all 256 entries catch a change anywhere, and further checks cover zero runs
 * that saturate and the first four bytes of the map.
 */
#include "compressor/model/state_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vrk::StateTable;

// One expected row: a state, its successors after a 0 and a 1, and its `prob5`, `prob6` and
// `counts` fields.
struct StateRow {
    int state, next0, next1, prob5, prob6, counts;
};

class StateTableTest : public ::testing::Test {
  protected:
    uint8_t map[4096];
    void SetUp() override {
        // The map is filled with 255 first, so the 0 to 3 checked later cannot be leftovers.
        memset(map, 255, sizeof map);
        vrk::buildStateTable(map);
    }
};

TEST_F(StateTableTest, KnownRows) {
    // State 56 stays at 56 on a 0, and state 251 stays at 251 on a 1.
    const StateRow rows[] = {
        {0, 1, 196, 16, 32, 0},        {1, 2, 195, 5, 10, 512},        {2, 3, 195, 3, 6, 1024},
        {3, 4, 195, 2, 4, 1536},       {5, 6, 113, 1, 2, 2560},        {56, 56, 57, 0, 0, 28672},
        {57, 58, 111, 2, 5, 7681},     {113, 114, 116, 11, 22, 1537},  {116, 113, 112, 20, 41, 1538},
        {130, 129, 131, 29, 58, 7694}, {185, 182, 185, 31, 62, 29240}, {195, 113, 116, 16, 32, 1025},
        {196, 195, 197, 26, 53, 513},  {197, 195, 198, 28, 57, 1026},  {251, 130, 251, 31, 63, 28728},
    };
    for (const StateRow& r : rows) {
        const vrk::StateEntry& e = StateTable[r.state];
        EXPECT_EQ(vrk::nextState(uint8_t(r.state), 0), r.next0) << "state " << r.state;
        EXPECT_EQ(vrk::nextState(uint8_t(r.state), 1), r.next1) << "state " << r.state;
        EXPECT_EQ(e.prob5, r.prob5) << "state " << r.state;
        EXPECT_EQ(e.prob6, r.prob6) << "state " << r.state;
        EXPECT_EQ(e.counts, r.counts) << "state " << r.state;
    }
}

TEST_F(StateTableTest, FieldSumsAndStateCount) {
    // The sums act as a fingerprint of the whole table, so changing any one entry moves at least
    // one of them.
    long next0 = 0, next1 = 0, prob5 = 0, prob6 = 0, counts = 0;
    int highest = 0;
    for (int k = 0; k < 256; ++k) {
        const vrk::StateEntry& e = StateTable[k];
        const int after0 = vrk::NextStateTable[0][k], after1 = vrk::NextStateTable[1][k];
        next0 += after0;
        next1 += after1;
        prob5 += e.prob5;
        prob6 += e.prob6;
        counts += e.counts;
        highest = std::max({highest, after0, after1});
        // `prob5` is half of `prob6`, rounded down: state 57 has 5, so 2.
        EXPECT_EQ(e.prob5, e.prob6 / 2);
    }
    EXPECT_EQ(next0, 25044);
    EXPECT_EQ(next1, 39917);
    EXPECT_EQ(prob5, 3908);
    EXPECT_EQ(prob6, 7940);
    EXPECT_EQ(counts, 3469625);
    // The highest successor is `StateCount - 1`, so no state from `StateCount` up is ever reached.
    // Those states must have counts of 0.
    EXPECT_EQ(highest, vrk::StateCount - 1);
    for (int s = vrk::StateCount; s < 256; ++s) EXPECT_EQ(StateTable[s].counts, 0);
}

TEST_F(StateTableTest, RunsSaturate) {
    uint8_t s = 0;
    // After k zeros from state 0, the state is k and its counts field is k × 512; for example, k =
    // 3 gives 1536.
    for (int k = 1; k <= 56; ++k) {
        s = vrk::nextState(s, 0);
        EXPECT_EQ(s, k);
        EXPECT_EQ(StateTable[s].counts, k * 512);
    }
    EXPECT_EQ(vrk::nextState(56, 0), 56);
    EXPECT_EQ(vrk::nextState(56, 1), 57);
    EXPECT_EQ(vrk::nextState(251, 1), 251);
    EXPECT_EQ(vrk::nextState(251, 0), 130);
}

TEST_F(StateTableTest, ScratchMapKeepsTheFirstStates) {
    // The model relies on these four bytes staying 0, 1, 2, 3.
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[2], 2);
    EXPECT_EQ(map[3], 3);
}

}  // namespace
