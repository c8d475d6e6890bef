// Random generator: seeding fills the documented state; the WELL512a step and
// the draws built on it.
#include "engine/function/RandomSeed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace random_seed {

// Copies the 16 words out, so a state held for a later comparison stays as it was while further
// draws change the generator.
std::vector<uint32_t> State() { return std::vector<uint32_t>(Random_State(), Random_State() + 16); }

// The mask and the state are shared by the whole process. The mask is therefore restored both
// before and after each test, and the seed is put back to 0 at the end.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { Random_SetTemperMask(kRandomTemperMask); }
    void TearDown() override {
        Random_SetTemperMask(kRandomTemperMask);
        Random_SetSeed(0);
    }
};

// `firstWords` may list fewer than 16 words; only the listed ones are compared exactly.
struct SeedCase {
    const char* name;
    uint32_t seed;
    std::vector<uint32_t> firstWords;
};
void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.name; }

class RandomSeedFill : public RandomTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(RandomSeedFill, FillsTheStateFromTheSeed) {
    const SeedCase& c = GetParam();
    Random_Next();  // move the index away from 0 first
    EXPECT_EQ(Random_SetSeed(c.seed), c.seed);
    EXPECT_EQ(Random_GetSeed(), c.seed);
    // A step from index 0 leaves the index at 15, so finding 0 here shows that seeding resets it.
    EXPECT_EQ(Random_StateIndex(), 0);
    const std::vector<uint32_t> state = State();
    for (size_t i = 0; i < c.firstWords.size(); ++i) EXPECT_EQ(state[i], c.firstWords[i]) << "word " << i;
    for (uint32_t word : state) EXPECT_EQ(word & 0x80000000u, 0u);
}

// Worked first word for seed 0: 0 * 214013 + 2531011 = 2531011, and shifting right by 16 gives 38.
// The case names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomSeedFill,
    ::testing::Values(SeedCase{"Zero", 0, {38, 162, 567, 1890}},
                      // The third product is negative: the arithmetic shift sets bits 16 to 30.
                      SeedCase{"Thousand", 1000, {3304, 10828, 2147453510u, 2147483572u}},
                      SeedCase{"AllOnes", 0xFFFFFFFFu, {35, 152, 534, 1782}}),
    [](const ::testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

TEST_F(RandomTest, EachWordFollowsFromTheMaskedPrevious) {
    Random_SetSeed(1000);
    const std::vector<uint32_t> state = State();
    uint32_t x = 1000;
    for (int i = 0; i < 16; ++i) {
        // The product wraps modulo 2^32 in unsigned arithmetic, then is read as signed so that the
        // shift copies the sign bit. From 10828 it is -1975103521, which shifts to -30138 and
        // masks to 2147453510.
        const auto product = static_cast<int32_t>(x * 214013u + 2531011u);
        x = static_cast<uint32_t>(product >> 16) & 0x7FFFFFFFu;
        EXPECT_EQ(state[i], x) << "word " << i;
    }
}

TEST_F(RandomTest, SameSeedTwiceGivesTheSameStateAndSequence) {
    Random_SetSeed(77);
    const std::vector<uint32_t> first = State();
    std::vector<uint32_t> draws;
    // Forty draws go round the 16 words more than twice, so the later ones depend on words the
    // step itself has rewritten.
    for (int i = 0; i < 40; ++i) draws.push_back(Random_Next());
    Random_SetSeed(77);
    EXPECT_EQ(State(), first);
    EXPECT_EQ(Random_StateIndex(), 0);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Random_Next(), draws[i]) << "draw " << i;
    Random_SetSeed(78);
    EXPECT_NE(State(), first);
}

struct SequenceCase {
    const char* name;
    uint32_t seed;
    std::vector<uint32_t> firstDraws;
    uint32_t twentiethDraw;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class RandomSequence : public RandomTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(RandomSequence, StepProducesTheWell512aSequence) {
    const SequenceCase& c = GetParam();
    Random_SetSeed(c.seed);
    // Each case must list exactly five draws, because the index expected afterwards is fixed: 0,
    // 15, 14, 13, 12, 11.
    for (size_t i = 0; i < c.firstDraws.size(); ++i) EXPECT_EQ(Random_Next(), c.firstDraws[i]) << "draw " << i;
    // The index walks down by one each step, wrapping from 0 to 15.
    EXPECT_EQ(Random_StateIndex(), 11);
    // Discards draws 6 to 19, so the next one is the twentieth. Twenty steps down from 0, modulo
    // 16, end at 12.
    for (size_t i = c.firstDraws.size(); i < 19; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), c.twentiethDraw);
    EXPECT_EQ(Random_StateIndex(), 12);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomSequence,
    ::testing::Values(
        SequenceCase{"Zero", 0, {0xcdc05dcfu, 0xf6780aefu, 0x41457df1u, 0xa5bc7f31u, 0xe07406e7u}, 0x18d3c34fu},
        SequenceCase{"Thousand", 1000, {0xe33cd275u, 0x93017393u, 0x6958759cu, 0x00219b81u, 0x24e9f8a9u}, 0x5cd3f5a5u},
        SequenceCase{"AllOnes", 0xFFFFFFFFu, {0x9720e69du, 0x97b8085du, 0xeda9cde8u, 0xcb5884dbu, 0x08a972efu},
                     0xbd48ea72u}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST_F(RandomTest, TemperMaskTakesPartInTheStep) {
    EXPECT_EQ(Random_GetTemperMask(), kRandomTemperMask);
    Random_SetSeed(5);
    const uint32_t normal = Random_Next();
    Random_SetTemperMask(0);
    EXPECT_EQ(Random_GetTemperMask(), 0u);
    // Seeding again makes both draws start from the same state, leaving the mask as the only
    // difference.
    Random_SetSeed(5);
    EXPECT_NE(Random_Next(), normal);
    // The old mask differs only in a bit that the shifted word never reaches.
    Random_SetTemperMask(kRandomOldTemperMask);
    Random_SetSeed(5);
    EXPECT_EQ(Random_Next(), normal);
}

TEST_F(RandomTest, BelowIsTheDrawModuloTheMagnitude) {
    for (int32_t n : {1, 6, 999, 1 << 30}) {
        Random_SetSeed(123);
        const uint32_t draw = Random_Next();
        // Rewinds to the state that gave `draw`, so `Random_Below` consumes that same number and
        // its result can be predicted.
        Random_SetSeed(123);
        EXPECT_EQ(Random_Below(n), static_cast<int32_t>(draw % static_cast<uint32_t>(n))) << n;
        Random_SetSeed(123);
        EXPECT_EQ(Random_Below(-n), static_cast<int32_t>(draw % static_cast<uint32_t>(n))) << -n;
    }
    // The most negative bound is 2^31 in magnitude.
    Random_SetSeed(9);
    const uint32_t draw = Random_Next();
    Random_SetSeed(9);
    // The magnitude 2^31 does not fit in an int32_t, hence the unsigned constant. The remainder is
    // at most 2^31 - 1, so the cast keeps its value.
    EXPECT_EQ(Random_Below(INT32_MIN), static_cast<int32_t>(draw % 0x80000000u));
}

TEST_F(RandomTest, BelowStaysInRangeAndZeroDrawsNothing) {
    Random_SetSeed(2024);
    for (int i = 0; i < 1000; ++i) {
        const int32_t r = Random_Below(-6);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 6);
    }
    // Both the words and the index are saved, since a hidden draw would move the index.
    const std::vector<uint32_t> before = State();
    const int32_t index = Random_StateIndex();
    EXPECT_EQ(Random_Below(0), 0);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Random_StateIndex(), index);
}

TEST_F(RandomTest, RealScalesTheDrawByTwoToTheMinus32) {
    Random_SetSeed(31);
    const uint32_t draw = Random_Next();
    Random_SetSeed(31);
    // Exact equality holds because a 32-bit draw fits a double and dividing by 2^32 changes only
    // the exponent. Scaling by 10 can round, so that check allows a few units in the last place.
    EXPECT_EQ(Random_Real(1.0), static_cast<double>(draw) / 4294967296.0);
    Random_SetSeed(31);
    EXPECT_DOUBLE_EQ(Random_Real(10.0), static_cast<double>(draw) / 4294967296.0 * 10.0);
    for (int i = 0; i < 1000; ++i) {
        const double r = Random_Real(3.0);
        EXPECT_GE(r, 0.0);
        // The bound is strict: even the largest draw, 2^32 - 1, scales to just under 3.
        EXPECT_LT(r, 3.0);
    }
}

}  // namespace random_seed
