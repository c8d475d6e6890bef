// The rules by which setters narrow the double they are given.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/variable/VariableNarrowing.h"

namespace narrowing {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The range applies to the rounded result, not to the input: 2147483647.4 rounds down and fits,
// while 2147483647.5 is a tie that goes up to the even 2147483648 and so gives 0. NaN and the
// infinities give 0 as well.
TEST(Narrowing, NearestRoundsTiesToEvenAndGivesZeroOutsideTheRange) {
    struct Case {
        double in;
        int32_t out;
    };
    const Case cases[] = {
        {2.5, 2},         {3.5, 4},          {-2.5, -2},          {-3.5, -4},           {0.5, 0},
        {1.5, 2},         {0.4999, 0},       {0.6, 1},            {-0.6, -1},           {7.0, 7},
        {2147483647.0, 2147483647},          {2147483647.4, 2147483647},               {-2147483648.0, INT32_MIN},
        {2147483647.5, 0},                   {2147483648.0, 0},   {-2147483649.0, 0},   {4294967295.0, 0},
        {kNaN, 0},        {kInf, 0},         {-kInf, 0},          {1e300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Narrow_Nearest(c.in), c.out) << c.in;
}

TEST(Narrowing, NearestFloatRoundsTheFloatNotTheDouble) {
    // 0.50000001 is above one half as a double but exactly 0.5 as a float.
    EXPECT_EQ(Narrow_Nearest(0.50000001), 1);
    EXPECT_EQ(Narrow_NearestFloat(0.50000001), 0);
    EXPECT_EQ(Narrow_NearestFloat(2.5), 2);
    EXPECT_EQ(Narrow_NearestFloat(-1.0), -1);
    EXPECT_EQ(Narrow_NearestFloat(1e39), 0);  // infinite as a float
    // 2147483520 is the largest float below 2^31; 2147483600 rounds up to 2^31 as a float.
    EXPECT_EQ(Narrow_NearestFloat(2147483520.0), 2147483520);
    // Floats just below 2^31 are 128 apart, so anything above the midpoint 2147483584 rounds up
    // and falls out of range.
    EXPECT_EQ(Narrow_NearestFloat(2147483600.0), 0);
}

// NaN and values out of range give INT32_MIN here, where the nearest rules give 0.
TEST(Narrowing, TruncateDropsTheFraction) {
    EXPECT_EQ(Narrow_Truncate(0.6), 0);
    EXPECT_EQ(Narrow_Truncate(-0.6), 0);
    EXPECT_EQ(Narrow_Truncate(41.99), 41);
    EXPECT_EQ(Narrow_Truncate(-41.99), -41);
    EXPECT_EQ(Narrow_Truncate(kNaN), INT32_MIN);
    EXPECT_EQ(Narrow_Truncate(3e9), INT32_MIN);
}

TEST(Narrowing, FloatKeepsSinglePrecision) {
    EXPECT_EQ(static_cast<double>(Narrow_Float(0.1)), static_cast<double>(0.1f));
    EXPECT_NE(static_cast<double>(Narrow_Float(0.1)), 0.1);
    // A double too large for a float becomes infinite; it is not clamped to the largest float.
    EXPECT_TRUE(std::isinf(Narrow_Float(1e300)));
}

// The three rules differ for negative and very large input. Nearest wants a rounded value above
// zero, so -1 is off; NonZero accepts any rounded value except zero, so -1 and -0.6 are on. Half
// only asks whether the input is above 0.5, so 3e9 is on, while the rounding rules turn it into 0
// and give off. One half is off under all three.
TEST(Narrowing, FlagRules) {
    struct Case {
        double in;
        bool nearest;
        bool nonzero;
        bool half;
    };
    const Case cases[] = {
        {1.0, true, true, true},        {0.5, false, false, false},  {0.6, true, true, true},
        {0.51, true, true, true},       {1.5, true, true, true},     {-1.0, false, true, false},
        {-0.5, false, false, false},    {0.0, false, false, false},  {2.0, true, true, true},
        {-0.6, false, true, false},     {kNaN, false, false, false}, {3e9, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Flag_Nearest(c.in), c.nearest) << c.in;
        EXPECT_EQ(Flag_NonZero(c.in), c.nonzero) << c.in;
        EXPECT_EQ(Flag_Half(c.in), c.half) << c.in;
    }
}

}  // namespace narrowing
