// The maths names through the real start-up, headless: a game's step calls
// them by its reference table (numbers, snaps, directions, aggregates with
// their kept kinds, seeded draws, the epsilon, kind tests), a range error is
// reported and the game goes on, and short calls that get the registered
// count's slots filled with undefined end the game with the kind error.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/ValueCompare.h"
#include "engine/function/RandomSeed.h"

namespace wiring_math {

// The values index g_refs, so a name added here needs its row at the same position there.
// kRefCount must remain the last entry.
enum Ref {
    kRound,
    kFrac,
    kSign,
    kSin,
    kDcos,
    kPointDirection,
    kPointDistance,
    kAngleDifference,
    kLengthdirX,
    kLengthdirY,
    kClamp,
    kMedian,
    kMean,
    kMax,
    kMin,
    kChoose,
    kRandom,
    kIrandom,
    kIrandomRange,
    kRandomSetSeed,
    kRandomGetSeed,
    kMathSetEpsilon,
    kMathGetEpsilon,
    kTypeof,
    kIsString,
    kArccos,
    kSqrt,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"round", -7},        {"frac", -7},           {"sign", -7},           {"sin", -7},
    {"dcos", -7},         {"point_direction", -7}, {"point_distance", -7}, {"angle_difference", -7},
    {"lengthdir_x", -7},  {"lengthdir_y", -7},    {"clamp", -7},          {"median", -7},
    {"mean", -7},         {"max", -7},            {"min", -7},            {"choose", -7},
    {"random", -7},       {"irandom", -7},        {"irandom_range", -7},  {"random_set_seed", -7},
    {"random_get_seed", -7}, {"math_set_epsilon", -7}, {"math_get_epsilon", -7}, {"typeof", -7},
    {"is_string", -7},    {"arccos", -7},         {"sqrt", -7},
};

// Makes a number argument. The fresh value is put into its unset state before it is written;
// CallValues frees it after the call.
ScriptValue Num(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}

// Makes an int64 argument, which the plain number arguments of Call are not used for; the max and
// min checks need both kinds side by side.
ScriptValue Int64(int64_t i) {
    ScriptValue v;
    v.InitUnset();
    v.SetInt64(i);
    return v;
}

// Calls a bound built-in as compiled code does, with these values as the
// arguments (freed after the call). The result is the caller's.
ScriptValue CallValues(Ref ref, CInstance* self, std::vector<ScriptValue> args) {
    return rungame::CallBoundValues(g_refs[ref], self, std::move(args));
}

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// A row of a number built-in called from the step with its expected result.
struct NumberRow {
    Ref ref;
    std::vector<double> args;
    double expected;
};
// The table is built once and shared: the step calls the rows in order and the test compares
// result i with row i. Expected values are compared exactly, so sin of the float nearest pi must
// come out as 0 and not merely close to it.
const std::vector<NumberRow>& Rows() {
    // Some rows pin choices that are easy to get wrong. Halves round to the even number: 2.5 gives
    // 2 and 3.5 gives 4. The y axis points down, so from (0,0) to (0,5) is 270 degrees. Angle
    // differences lie from -180 up to but not including 180: 350 - 10 = 340 becomes -20. Clamp
    // applies the lower bound first: 5 rises to 10, then falls to 0. The median of four values is
    // the upper middle one. Lengthdir snaps 3.00004 to 3 but leaves 2.99996 as a float.
    static const std::vector<NumberRow> rows = {
        {kRound, {2.5}, 2},
        {kRound, {3.5}, 4},
        {kRound, {-2.5}, -2},
        {kRound, {NAN}, 0},
        {kSign, {NAN}, -1},
        {kFrac, {-1.25}, -0.25},
        {kSin, {static_cast<double>(3.1415927f)}, 0},
        {kDcos, {90}, 0},
        {kPointDirection, {0, 0, 0, 5}, 270},
        {kPointDirection, {0, 0, 5, 0}, 0},
        {kPointDirection, {0, 0, 0, -5}, 90},
        {kPointDirection, {4, 4, 4, 4}, 0},
        {kPointDistance, {1, 1, 4, 5}, 5},
        {kAngleDifference, {10, 350}, 20},
        {kAngleDifference, {350, 10}, -20},
        {kAngleDifference, {0, 180}, -180},
        {kLengthdirX, {3.00004, 0}, 3},
        {kLengthdirX, {2.99996, 0}, 2.99996f},
        {kLengthdirY, {10, 90}, -10},
        {kClamp, {5, 10, 0}, 0},
        {kMedian, {1, 2, 3, 4}, 3},
        {kMean, {}, 0},
        {kIrandom, {0}, 0},
        {kIrandomRange, {5, 5}, 5},
    };
    return rows;
}

// Filled by the step and read after the run. Starting values differ from the expected ones, for
// example arccos starts at -1 because its expected result is 0.
struct Seen {
    int32_t steps = 0;
    std::vector<double> numbers;
    uint32_t maxKind = 99, minKind = 99;
    double maxValue = -1, minValue = -1;
    std::vector<double> firstDraws, secondDraws;
    double seed = -1;
    double epsilonZero = -1, epsilonAfterOne = -1;
    std::string typeName;
    double isString = -1;
    double arccos = -1;
    bool wentOnAfterReport = false;
};
Seen g_seen;

// Seeds first, so each call starts the sequence afresh. It then makes four rounds of three draws,
// 12 values in the fixed order random, irandom, choose, which the test relies on when it walks
// them three at a time.
std::vector<double> Draws(CInstance* self) {
    Call(kRandomSetSeed, self, {2024});
    std::vector<double> draws;
    for (int i = 0; i < 4; ++i) {
        draws.push_back(Call(kRandom, self, {100}));
        draws.push_back(Call(kIrandom, self, {-50}));
        draws.push_back(Call(kChoose, self, {7, 8, 9}));
    }
    return draws;
}

void MathStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    for (const NumberRow& row : Rows())
        g_seen.numbers.push_back(Call(row.ref, self, std::vector<builtincall::Arg>(row.args.begin(), row.args.end())));

    // max of 2, 5, 5 keeps the second (an int64); min of an int64 3 and a number 3 keeps the int64.
    ScriptValue r = CallValues(kMax, self, {Num(2), Int64(5), Num(5)});
    g_seen.maxKind = r.Kind();
    // Reads the int64 member directly, which means something only if the kind is int64; the test
    // therefore checks the recorded kind as well.
    g_seen.maxValue = static_cast<double>(r.i64);
    r.Free();
    r = CallValues(kMin, self, {Int64(3), Num(3)});
    g_seen.minKind = r.Kind();
    g_seen.minValue = static_cast<double>(r.i64);
    r.Free();

    g_seen.firstDraws = Draws(self);
    // Read after 12 draws, so the expected 2024 shows that the seed reported is the one set, not a
    // state that moves with the draws.
    g_seen.seed = Call(kRandomGetSeed, self);
    g_seen.secondDraws = Draws(self);

    // Setting 0 reads back as 1e-11, the smallest value kept. The later attempt with 1 must leave
    // that in place. This comes after the number rows, so they run with the epsilon the game
    // started with.
    Call(kMathSetEpsilon, self, {0});
    g_seen.epsilonZero = Call(kMathGetEpsilon, self);
    Call(kMathSetEpsilon, self, {1});
    g_seen.epsilonAfterOne = Call(kMathGetEpsilon, self);

    r = rungame::CallBound(g_refs[kTypeof], self, {1.5});
    // The text is copied before r is freed, and a null pointer is replaced because a std::string
    // cannot be made from one.
    g_seen.typeName = r.GetStringText() ? r.GetStringText() : "<none>";
    r.Free();
    g_seen.isString = Call(kIsString, self, {"text"});

    // 1.5 lies outside the -1 to 1 range of arccos. The flag on the next line is set only if the
    // call returns, which tells a reported error from a fatal one.
    g_seen.arccos = Call(kArccos, self, {1.5});
    g_seen.wentOnAfterReport = true;
    rungame::EndGame(0);
}

void DrawStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.firstDraws = Draws(self);
    rungame::EndGame(0);
}

// Short calls: compiled code passes fewer arguments than registered.
void SqrtWithoutArgument(CInstance* self, CInstance*) {
    // The call is expected to end the game. If it returned instead, the next line would end the
    // run with 0 rather than let the game step on without end.
    rungame::CallBound(g_refs[kSqrt], self, {}).Free();
    rungame::EndGame(0);
}

// Passes two of the four coordinates, so the first missing one is argument 3, the number the
// expected message names.
void DistanceOfTwoArguments(CInstance* self, CInstance*) {
    rungame::CallBound(g_refs[kPointDistance], self, {1, 2}).Free();
    rungame::EndGame(0);
}

class MathWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        // The epsilon outlives a game, and MathStep changes it. It is saved before any run so that
        // TearDown can put it back for later tests.
        savedEpsilon_ = ValueCompare_GetEpsilon();
        rungame::BindBuiltinRefs(g_refs);
    }
    void TearDown() override {
        ValueCompare_SetEpsilon(savedEpsilon_);
        Random_SetTemperMask(kRandomTemperMask);
        RunnerGameTest::TearDown();
    }
    // Builds a game of one room with one instance whose step event is the given routine, so each
    // test chooses only what runs.
    void BuildGame(EventFunction step) {
        AddObject("o_math", {{kEventStep, 0, step}});
        Place(AddRoom("r_math"), "o_math", 0, 0);
        desc.header.lastInstanceId += 1;
    }

private:
    double savedEpsilon_ = 0;
};

TEST_F(MathWiring, AGameCallsTheMathsNamesThroughItsReferenceTable) {
    BuildGame(MathStep);
    EXPECT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1) << output;
    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;

    // Stops here if a row gave no result, since the loop below indexes both lists with the same i.
    ASSERT_EQ(g_seen.numbers.size(), Rows().size());
    for (size_t i = 0; i < Rows().size(); ++i)
        EXPECT_EQ(g_seen.numbers[i], Rows()[i].expected) << g_refs[Rows()[i].ref].name << " (row " << i << ")";

    EXPECT_EQ(g_seen.maxKind, static_cast<uint32_t>(kKindInt64));
    EXPECT_EQ(g_seen.maxValue, 5);
    EXPECT_EQ(g_seen.minKind, static_cast<uint32_t>(kKindInt64));
    EXPECT_EQ(g_seen.minValue, 3);

    ASSERT_EQ(g_seen.firstDraws.size(), 12u);
    EXPECT_EQ(g_seen.secondDraws, g_seen.firstDraws) << "the same seed repeats the sequence";
    EXPECT_EQ(g_seen.seed, 2024);
    // Each group of three holds one draw of each kind: random(100) from 0 to below 100,
    // irandom(-50) a whole number from -50 to 0, and choose between 7 and 9.
    for (size_t i = 0; i < g_seen.firstDraws.size(); i += 3) {
        EXPECT_GE(g_seen.firstDraws[i], 0);
        EXPECT_LT(g_seen.firstDraws[i], 100);
        EXPECT_LE(g_seen.firstDraws[i + 1], 0);
        EXPECT_GE(g_seen.firstDraws[i + 1], -50);
        EXPECT_EQ(g_seen.firstDraws[i + 1], std::floor(g_seen.firstDraws[i + 1]));
        EXPECT_GE(g_seen.firstDraws[i + 2], 7);
        EXPECT_LE(g_seen.firstDraws[i + 2], 9);
    }

    EXPECT_EQ(g_seen.epsilonZero, 1e-11);
    EXPECT_EQ(g_seen.epsilonAfterOne, 1e-11) << "1 is outside [0, 1) and ignored";
    EXPECT_EQ(g_seen.typeName, "number");
    EXPECT_EQ(g_seen.isString, 1);

    // The range error is reported, not fatal: the step went on to its end.
    EXPECT_EQ(g_seen.arccos, 0);
    EXPECT_TRUE(g_seen.wentOnAfterReport);
    EXPECT_NE(output.find("Error in function arccos()."), std::string::npos) << output;
    EXPECT_EQ(output.find("FATAL"), std::string::npos) << output;
}

TEST_F(MathWiring, TheSameSeedGivesTheSameDrawsInTheNextGame) {
    BuildGame(DrawStep);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    // A copy is needed, because g_seen is cleared before the second game.
    const std::vector<double> firstGame = g_seen.firstDraws;
    ASSERT_EQ(firstGame.size(), 12u);

    StartNewGame();
    // SetUp binds the references only once per test, so the second game binds them again.
    rungame::BindBuiltinRefs(g_refs);
    // Without this reset the step count would reach 2 and the first game's draws would still be
    // there to compare with themselves.
    g_seen = Seen{};
    BuildGame(DrawStep);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_EQ(g_seen.firstDraws, firstGame);
}

TEST_F(MathWiring, ShortCallsReadUndefinedForTheMissingArgumentsAndRaiseTheKindError) {
    const FatalStep cases[] = {
        {SqrtWithoutArgument, "sqrt argument 1 incorrect type (undefined) expecting a Number (ZNGR)"},
        {DistanceOfTwoArguments, "point_distance argument 3 incorrect type (undefined) expecting a Number (ZNGF)"},
    };
    // The game is built anew for each case through the lambda. Argument numbers in the messages
    // count from 1: sqrt with no argument fails at 1.
    ExpectEachStepEndsTheGame(cases, g_refs, [this](EventFunction step) { BuildGame(step); });
}

}  // namespace wiring_math
