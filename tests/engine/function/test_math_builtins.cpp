// Maths built-ins: the number, trigonometry and geometry rows with their
// float precision and snaps, the aggregates and their tie and NaN rules, the
// draws of random, irandom and choose against an independent generator, the
// clock seed, the epsilon with its hook, kind tests and conversions, the
// non-fatal reports, the entry points compiled code calls directly, and the
// same numbers from every row where the C library takes its routines for a
// processor without FMA.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/MathBuiltins.h"
#include "engine/function/RandomSeed.h"
#include "engine/platform/Timing.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace math_builtins {

using builtincall::Arg;

// Both values break plain comparison in their own way: NaN is not equal even to itself, so tests
// expecting it use std::isnan, while the infinities compare normally and can stand in the tables
// of expected results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An independent WELL512a: the seed fill and the step written out from the
// generator's definition, so the draws of the built-ins can be predicted.
class ReferenceWell {
public:
    // Each state word comes from the word before it, not from the full product: multiply and add
    // modulo 2^32, shift down by 16 as a signed number, then drop the sign bit. Seed 0 gives
    // 2531011 >> 16 = 38, then 38 * 214013 + 2531011 = 10663505, which shifts down to 162. The
    // index stays at 0, so the first step starts at word 0.
    explicit ReferenceWell(uint32_t seed) {
        uint32_t x = seed;
        for (uint32_t& word : state_) {
            const int32_t product = static_cast<int32_t>(x * 214013u + 2531011u);
            x = static_cast<uint32_t>(product >> 16) & 0x7FFFFFFFu;
            word = x;
        }
    }
    // One step reads four words at offsets 0, 9, 13 and 15 from the index, writes two of them back
    // and returns the second. The reads must all come before the writes, because z0 is read from
    // the very slot that newV0 overwrites.
    uint32_t Next() {
        const uint32_t z0 = state_[(index_ + 15) & 15];
        const uint32_t v0 = state_[index_];
        const uint32_t vm1 = state_[(index_ + 13) & 15];
        const uint32_t vm2 = state_[(index_ + 9) & 15];
        const uint32_t z1 = v0 ^ (v0 << 16) ^ vm1 ^ (vm1 << 15);
        const uint32_t z2 = vm2 ^ (vm2 >> 11);
        const uint32_t newV1 = z1 ^ z2;
        // The mask enters only here, on the shifted newV1. It therefore changes the sequence from
        // the next step on and leaves the seed fill as it was.
        const uint32_t newV0 = z0 ^ (z0 << 2) ^ z1 ^ (z1 << 18) ^ (z2 << 28) ^ (newV1 ^ ((newV1 << 5) & mask_));
        state_[index_] = newV1;
        // Adding 15 modulo 16 moves the index back by one without an unsigned underflow: 0 becomes
        // 15, and 15 becomes 14.
        index_ = (index_ + 15) & 15;
        state_[index_] = newV0;
        return newV0;
    }
    // Two words as the 63-bit value of the 64-bit draws.
    uint64_t Next63() {
        // The first word is the low half and the second the high half. Two separate statements fix
        // that order, which operands within one expression would not. Dropping the top bit of the
        // high word keeps the result non-negative when it is read as an int64_t.
        const uint64_t low = Next();
        const uint64_t high = Next() & 0x7FFFFFFFu;
        return (high << 32) | low;
    }
    void SetMask(uint32_t mask) { mask_ = mask; }

private:
    uint32_t state_[16] = {};
    uint32_t index_ = 0;
    uint32_t mask_ = 0xDA442D24u;
};

// A value of a given kind with a raw payload (for kinds no setter makes).
ScriptValue RawValue(uint32_t kind, uint64_t bits = 0) {
    // Nothing is allocated or referenced here. With the default bits the payload is zero, so a
    // value of a string or array kind made this way holds no text and no elements.
    ScriptValue v{};
    v.bits = bits;
    v.kind = kind;
    return v;
}

// The bit copy keeps the exact pattern of the double, so NaN and negative zero arrive in the
// built-in unchanged.
ScriptValue Number(double d) { return RawValue(kKindReal, std::bit_cast<uint64_t>(d)); }

ScriptValue Int64(int64_t i) {
    ScriptValue v{};
    v.SetInt64(i);
    return v;
}

ScriptValue Int32(int32_t i) {
    ScriptValue v{};
    v.SetInt32(i);
    return v;
}

ScriptValue Text(const char* text) {
    // The value starts as undefined, so SetString finds no earlier payload in it. The caller holds
    // the reference and either frees it or hands it to CallValues, which does so.
    ScriptValue v = RawValue(kKindUndefined);
    v.SetString(text);
    return v;
}

// Runs a built-in on a block of prepared values (freed after the call).
ScriptValue CallValues(const char* name, std::vector<ScriptValue> values) {
    // The routine is looked up by name and called directly with no self and no other instance. An
    // unknown name fails the test but still returns an undefined value, so the caller runs on
    // instead of calling through null.
    BuiltinRoutine routine = builtincall::RoutineOf(name);
    ScriptValue result = RawValue(kKindUndefined);
    if (routine == nullptr) {
        ADD_FAILURE() << "no built-in " << name;
        return result;
    }
    routine(result, nullptr, nullptr, static_cast<int>(values.size()), values.empty() ? nullptr : values.data());
    // Copying a ScriptValue as a struct takes no new reference, so this releases the one the
    // caller passed in, and the caller must not free that value again. A result copied from an
    // argument stays valid through its own reference.
    for (ScriptValue& v : values) v.Free();
    return result;
}

// A float result is stored exactly as the float it was computed in.
bool IsFloat(double d) { return std::isnan(d) || static_cast<double>(static_cast<float>(d)) == d; }

// The hook is a plain function pointer and cannot capture anything, so its calls are recorded in
// globals. They live on from test to test: a test that counts calls sets g_notifyCalls to 0 first.
int g_notifyCalls = 0;
int g_notifyCode = 0;
void* g_notifyData = nullptr;
void RecordNotify(int code, void* data) {
    ++g_notifyCalls;
    g_notifyCode = code;
    g_notifyData = data;
}

// The fixture brackets each test with a save and restore of process-wide state: the epsilon, its
// hook, the exit code, the tempering mask, the seed and the built-in table. A test may change
// these freely; a test that touches other global state has to put it back itself.
class MathBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        // The table is emptied before the maths rows are registered, so rows left by an earlier
        // test cannot be in it when names are looked up.
        Function_FreeTable();
        Function_Math_Init();
        savedEpsilon_ = ValueCompare_GetEpsilon();
        // Setting a hook returns the one it replaces. This one call both saves the old hook and
        // makes the test start without one.
        savedHook_ = ValueCompare_SetNotifyHook(nullptr);
        savedExitCode_ = g_ExitCode;
        Random_SetTemperMask(kRandomTemperMask);
    }
    void TearDown() override {
        ValueCompare_SetEpsilon(savedEpsilon_);
        ValueCompare_SetNotifyHook(savedHook_);
        Random_SetTemperMask(kRandomTemperMask);
        // Tests that depend on draws set their own seed. This puts the generator into one known
        // state afterwards, instead of wherever the last test stopped.
        Random_SetSeed(0);
        g_ExitCode = savedExitCode_;
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // The stored error has no text while nothing has been reported; that case reads as an empty
    // string, so tests can simply ask for empty().
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

private:
    double savedEpsilon_ = 0;
    RuntimeNotifyHook savedHook_ = nullptr;
    int32_t savedExitCode_ = 0;
};

// ---------------------------------------------------------------------------
// Numbers in doubles

struct NumberCase {
    const char* name;
    std::vector<double> args;
    // Compared exactly, with no tolerance. NaN cannot be written here, as it would not equal
    // itself.
    double expected;
};
// GoogleTest finds this overload by argument-dependent lookup when PrintToString is called, so a
// failing row shows its built-in's name instead of a dump of bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name << " of " << c.args.size() << " arguments"; }

TEST_F(MathBuiltinsTest, NumberRowsGiveTheirExactResults) {
    // The less obvious rows: round sends ties to the even neighbour (2.5 to 2, 3.5 to 4) and gives
    // 0 for NaN, the infinities and magnitudes from 2^63 up, including -2^63 itself. clamp applies
    // the lower bound first and the upper last, so {5, 10, 0} goes 5, 10, 0. The median of an even
    // count is the upper middle, 3 out of 1 to 4. sign counts NaN as negative. logn with base 1
    // divides by a zero logarithm and gives infinity.
    const NumberCase cases[] = {
        {"abs", {-3.5}, 3.5},
        {"abs", {2}, 2},
        {"round", {2.5}, 2},
        {"round", {3.5}, 4},
        {"round", {-2.5}, -2},
        {"round", {-3.5}, -4},
        {"round", {2.4999}, 2},
        {"round", {-0.6}, -1},
        {"round", {kNaN}, 0},
        {"round", {kInf}, 0},
        {"round", {-kInf}, 0},
        {"round", {9223372036854775808.0}, 0},
        {"round", {-9223372036854775808.0}, 0},
        {"round", {4503599627370497.0}, 4503599627370497.0},
        {"floor", {-1.5}, -2},
        {"floor", {1.5}, 1},
        {"ceil", {-1.5}, -1},
        {"ceil", {1.2}, 2},
        {"frac", {-1.25}, -0.25},
        {"frac", {3.75}, 0.75},
        {"frac", {7}, 0},
        {"sign", {kNaN}, -1},
        {"sign", {-0.001}, -1},
        {"sign", {0}, 0},
        {"sign", {12}, 1},
        {"sqrt", {16}, 4},
        {"sqrt", {0}, 0},
        {"sqr", {-3}, 9},
        {"exp", {0}, 1},
        {"ln", {1}, 0},
        {"ln", {0}, -kInf},
        {"log10", {1000}, 3},
        {"log2", {8}, std::log(8.0) / std::log(2.0)},
        {"logn", {3, 81}, std::log(81.0) / std::log(3.0)},
        {"logn", {1, 5}, kInf},
        {"power", {2, 10}, 1024},
        {"power", {9, 0.5}, 3},
        {"degtorad", {180}, 180 * static_cast<double>(3.1415927f) / 180},
        {"radtodeg", {static_cast<double>(3.1415927f)}, 180},
        {"clamp", {5, 0, 10}, 5},
        {"clamp", {-5, 0, 10}, 0},
        {"clamp", {15, 0, 10}, 10},
        {"clamp", {5, 10, 0}, 0},
        {"lerp", {10, 20, 0.25}, 12.5},
        {"lerp", {10, 20, 2}, 30},
        {"mean", {}, 0},
        {"mean", {1, 2, 3, 6}, 3},
        {"median", {}, 0},
        {"median", {1, 2, 3, 4}, 3},
        {"median", {9, 1, 5}, 5},
        {"median", {-2}, -2},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {3, 4, 6, 8}, 1},
        {"dot_product_normalized", {1, 0, 0, 1}, 0},
        {"dot_product_3d_normalised", {2, 0, 0, -5, 0, 0}, -1},
        {"dot_product_3d_normalized", {0, 3, 0, 0, 0, 7}, 0},
    };
    for (const NumberCase& c : cases) {
        // Parentheses select the iterator constructor, which converts each double into an Arg.
        const std::vector<Arg> args(c.args.begin(), c.args.end());
        const double r = builtincall::Real(c.name, args);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c);
    }
    // Checked once after the whole table: results such as round of NaN or ln of 0 must come
    // without a report.
    EXPECT_TRUE(LastError().empty()) << LastError();
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(MathBuiltinsTest, ZeroVectorsAndNanGiveFloatingResultsWithoutAMessage) {
    // A vector of length zero gives 0 / 0, which is NaN. The routine passes it on and does not
    // turn it into 0.
    EXPECT_TRUE(std::isnan(builtincall::Real("dot_product_normalised", {1, 0, 0, 0})));
    EXPECT_TRUE(std::isnan(builtincall::Real("dot_product_3d_normalised", {0, 0, 0, 0, 0, 0})));
    EXPECT_TRUE(std::isnan(builtincall::Real("median", {kNaN})));
    EXPECT_TRUE(std::isnan(builtincall::Real("mean", {1, kNaN})));
    EXPECT_TRUE(LastError().empty());
}

TEST_F(MathBuiltinsTest, KindTestsOfNumbersReadTheArgumentAsADouble) {
    EXPECT_EQ(builtincall::Real("is_nan", {kNaN}), 1);
    EXPECT_EQ(builtincall::Real("is_nan", {kInf}), 0);
    // A text holding a number is converted before the test, so it counts as an ordinary number
    // rather than as "not a number".
    EXPECT_EQ(builtincall::Real("is_nan", {"12"}), 0);
    EXPECT_EQ(builtincall::Real("is_infinity", {-kInf}), 1);
    EXPECT_EQ(builtincall::Real("is_infinity", {kInf}), 1);
    EXPECT_EQ(builtincall::Real("is_infinity", {kNaN}), 0);
    // 1e308 is finite as a double but would overflow to infinity as a float, so this row fails if
    // the argument is narrowed before the test.
    EXPECT_EQ(builtincall::Real("is_infinity", {1e308}), 0);
}

// ---------------------------------------------------------------------------
// Trigonometry and geometry in float precision

TEST_F(MathBuiltinsTest, FloatRowsRoundToFloatAndSnapNearZero) {
    // The constant is a float on purpose. Expected values below repeat the rows' own sequence of
    // roundings, and a double pi would shift the last bit of some of them.
    const float pi = 3.1415927f;
    // The degree rows convert in float, take the sine in double and narrow the result; the inverse
    // rows narrow first and then scale to degrees in float. Reordering either changes last bits.
    // Angle differences lie from -180 up to but not including 180: 10 - 350 = -340 wraps to 20,
    // and 180 - 0 wraps to -180, so both orders of 0 and 180 give -180.
    const NumberCase cases[] = {
        {"sin", {static_cast<double>(pi)}, 0},  // -8.74e-8 in float: snapped
        {"cos", {static_cast<double>(pi / 2)}, 0},
        {"sin", {0.5}, static_cast<float>(std::sin(0.5))},
        {"cos", {1e-7}, 1},
        {"tan", {0}, 0},
        {"tan", {1}, static_cast<float>(std::tan(1.0))},
        {"dsin", {30}, static_cast<float>(std::sin(static_cast<double>(30.0f * pi / 180.0f)))},
        {"dsin", {180}, 0},
        {"dcos", {90}, 0},
        {"dcos", {0}, 1},
        {"dcos", {60}, static_cast<float>(std::cos(static_cast<double>(60.0f * pi / 180.0f)))},
        {"dtan", {45}, static_cast<float>(std::tan(static_cast<double>(45.0f * pi / 180.0f)))},
        {"arcsin", {1}, static_cast<float>(std::asin(1.0))},
        {"arcsin", {0.000001}, 0},  // below the snap
        {"arccos", {1}, 0},
        {"arccos", {-1}, static_cast<float>(std::acos(-1.0))},
        {"arctan", {1}, static_cast<float>(std::atan(1.0))},
        {"arctan2", {1, -1}, static_cast<float>(std::atan2(1.0, -1.0))},
        {"darcsin", {0.5}, static_cast<float>(std::asin(0.5)) * 180.0f / pi},
        {"darccos", {0}, static_cast<float>(std::acos(0.0)) * 180.0f / pi},
        {"darccos", {1}, 0},
        {"darctan", {1}, static_cast<float>(std::atan(1.0)) * 180.0f / pi},
        {"darctan2", {-1, 0}, static_cast<float>(std::atan2(-1.0, 0.0)) * 180.0f / pi},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance", {1, 1, 2, 2}, static_cast<float>(std::sqrt(2.0))},
        {"point_distance", {0.1, 0, 0, 0}, static_cast<float>(std::sqrt(static_cast<double>(0.1f * 0.1f)))},
        {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
        {"point_distance_3d", {1, 2, 3, 1, 2, 3}, 0},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {0, 180}, -180},
        {"angle_difference", {180, 0}, -180},
        {"angle_difference", {720, 0}, 0},
        {"angle_difference", {-90, 90}, -180},
    };
    for (const NumberCase& c : cases) {
        const std::vector<Arg> args(c.args.begin(), c.args.end());
        const double r = builtincall::Real(c.name, args);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c);
        EXPECT_TRUE(IsFloat(r)) << testing::PrintToString(c);
    }
    // Small differences keep float precision rather than the exact decimal.
    const double small = builtincall::Real("angle_difference", {0.1, 0});
    // The tolerance leaves room for the rounding of the wrap, which happens in float; the next
    // check makes sure the result really is a float.
    EXPECT_NEAR(small, 0.1, 1e-4);
    EXPECT_TRUE(IsFloat(small));
    EXPECT_TRUE(LastError().empty()) << LastError();
}

// What the rows that call into exponentials, logarithms, powers and
// trigonometry give for a spread of arguments, hashed bit for bit.
uint64_t RowsDigest() {
    // The seed is fixed and the engine's output is laid down by the standard, so the parent and
    // the child process below work through the same arguments and their digests can be compared.
    std::mt19937_64 random(1940);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // The hash is 64-bit FNV-1a, fed with the eight bytes of each result, lowest first. It depends
    // on the order of the results as well as their bits, so rows added or moved below change the
    // digest in both processes alike.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&](double v) {
        uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i, bits >>= 8) hash = (hash ^ (bits & 0xFF)) * 1099511628211ull;
    };
    for (int i = 0; i < 6000; ++i) {
        // The ranges keep arguments inside the rows' domains: p stays positive for logarithms and
        // as the base of power, and q stays at 1.5 or more, so the base of logn never has a
        // logarithm near 0. The four draws happen in the order written.
        const double a = uniform(-10, 10), b = uniform(-10, 10), p = uniform(0.001, 50), q = uniform(1.5, 20);
        for (const char* name : {"exp", "sin", "cos", "tan", "arctan", "dsin", "dcos", "dtan", "darctan"})
            mix(builtincall::Real(name, {a}));
        for (const char* name : {"ln", "log2", "log10"}) mix(builtincall::Real(name, {p}));
        // Dividing by 10 brings a into -1 to 1, where the inverse sine and cosine are defined and
        // make no report.
        for (const char* name : {"arcsin", "arccos", "darcsin", "darccos"}) mix(builtincall::Real(name, {a / 10}));
        mix(builtincall::Real("logn", {q, p}));
        mix(builtincall::Real("power", {p, a}));
        mix(builtincall::Real("arctan2", {a, b}));
        mix(builtincall::Real("darctan2", {a, b}));
        mix(builtincall::Real("point_direction", {a, b, p, q}));
        // a * 36 spreads the direction over -360 to 360 degrees, so negative angles are covered
        // too.
        mix(builtincall::Real("lengthdir_x", {p, a * 36}));
        mix(builtincall::Real("lengthdir_y", {p, a * 36}));
    }
    return hash;
}

// glibc picks its routines by processor; GLIBC_TUNABLES makes it take those
// for a processor without FMA (which round some results otherwise). The
// test program runs this test again in a child so told, which writes its
// digest where MATH_ROWS_DIGEST_OUT says.
TEST_F(MathBuiltinsTest, RowsGiveTheSameNumbersWhereTheCLibraryIsToldThereIsNoFma) {
    // This is the child's branch. It writes its digest and returns before the code that spawns, so
    // the child does not start a child of its own.
    if (const char* out = std::getenv("MATH_ROWS_DIGEST_OUT")) {
        std::ofstream(out) << RowsDigest() << "\n";
        return;
    }
    // The parent's digest uses the routines chosen for this processor. On one without FMA both
    // runs may take the same routines, and the test then passes without telling much.
    const uint64_t here = RowsDigest();
    char path[] = "/tmp/math_rows_XXXXXX";
    // mkstemp replaces the six X characters in place, which is why path is a writable array, and
    // creates the file. Only the name is needed afterwards, so the descriptor is closed at once
    // and the child opens the file by its path.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The child's environment: this one's, but for the test framework's own
    // settings (a shard or a filter of this run would skip the test there).
    std::vector<std::string> settings;
    // The lengths match the prefixes: 6 characters for GTEST_ and 15 for GLIBC_TUNABLES with its
    // equals sign. An inherited tunables entry has to go, because with two entries of one name the
    // inherited one could be the one that counts.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_", 6) != 0 && std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0) settings.emplace_back(*e);
    // glibc reads its tunables while a process starts and picks its routines then. Setting the
    // variable in this process would come too late, hence the separate child.
    settings.emplace_back("GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2");
    settings.emplace_back(std::string("MATH_ROWS_DIGEST_OUT=") + path);
    std::vector<char*> env;
    // The pointers refer into the strings, so they are collected only once settings is complete; a
    // later emplace_back could move the strings and leave the pointers dangling. posix_spawn also
    // needs the closing null.
    for (std::string& s : settings) env.push_back(s.data());
    env.push_back(nullptr);
    // The filter names this very test and must change along with it. With a stale name the child
    // would run no test and leave the digest file empty.
    std::string filter = "--gtest_filter=MathBuiltinsTest.RowsGiveTheSameNumbersWhereTheCLibraryIsToldThereIsNoFma";
    // This link leads to the running program whatever directory or name it was started under.
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to /dev/null so the child's own test report does not mix with the
    // parent's. Standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data());
    // Released before the assertion, because a failed ASSERT returns from the test at once.
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
    // If the child wrote nothing, the read fails and this stays 0, which the comparison below then
    // shows as a mismatch.
    uint64_t there = 0;
    std::ifstream(path) >> there;
    std::remove(path);
    EXPECT_EQ(there, here) << "the rows gave other numbers with the C library's routines for a processor without FMA";
}

TEST_F(MathBuiltinsTest, DarctanNearZeroSnapsAfterTurningIntoDegrees) {
    // 1e-6 radians are 5.7e-5 degrees and stay; 1e-7 radians are 5.7e-6 degrees and snap.
    EXPECT_NE(builtincall::Real("darctan", {1e-6}), 0);
    EXPECT_EQ(builtincall::Real("darctan", {1e-7}), 0);
    // The same argument that darctan keeps is snapped here, since 1e-6 is compared in radians.
    // Snapping before the conversion to degrees would make the first check of this test fail.
    EXPECT_EQ(builtincall::Real("arctan", {1e-6}), 0);
}

// The coordinates are floats so the same values reach the built-in and the direct entry point
// without another rounding.
struct DirectionCase {
    float x1, y1, x2, y2;
    float expected;
};

TEST_F(MathBuiltinsTest, PointDirectionCountsCounterClockwiseWithYDownwards) {
    // With y growing downwards, a target at (0, 5) lies below the origin and gives 270, and one at
    // (0, -5) lies above it and gives 90. Two equal points have no direction and give 0.
    const DirectionCase cases[] = {
        {0, 0, 0, 5, 270},  {0, 0, 5, 0, 0},     {0, 0, 0, -5, 90},  {0, 0, -5, 0, 180}, {3, 3, 3, 3, 0},
        {0, 0, 5, -5, 45},  {0, 0, -5, -5, 135}, {0, 0, -5, 5, 225}, {0, 0, 5, 5, 315},  {10, 10, 10, 20, 270},
        // A direction a hair below the axis would round 360 - d to 360: it stays below 360.
        {0, 0, 1000000, 0.1f, 0},
    };
    for (const DirectionCase& c : cases) {
        const double built = builtincall::Real("point_direction", {c.x1, c.y1, c.x2, c.y2});
        const float direct = Math_PointDirection(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(built, c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(direct, c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
    // Any direction is in [0, 360) and exact in float.
    for (int i = 0; i < 720; ++i) {
        const float angle = static_cast<float>(i) * 0.5f;
        // The targets lie on an ellipse 100 wide and 0.001 high, so most directions hug the
        // horizontal axis, where rounding is hardest. At angle 0.5 the target is about 5e-6
        // degrees below the axis, while floats just under 360 are about 3e-5 apart: 360 minus that
        // rounds to 360 and has to be brought back to stay under the limit.
        const double dx = std::cos(angle * 3.14159265 / 180.0) * 100.0;
        const double dy = std::sin(angle * 3.14159265 / 180.0) * 0.001;
        const double d = builtincall::Real("point_direction", {0, 0, dx, dy});
        EXPECT_GE(d, 0) << angle;
        EXPECT_LT(d, 360) << angle;
        EXPECT_TRUE(IsFloat(d));
    }
}

// The length and direction are kept as doubles for the built-in; the test narrows them itself for
// the direct functions.
struct LengthDirCase {
    const char* name;
    double length, direction;
    double expected;
};

TEST_F(MathBuiltinsTest, LengthDirSnapsToWholeNumbersWithinAFractionOfOneTenThousandth) {
    // The y rows are negated sines because y grows downwards. Snapping looks at the part left
    // after cutting towards zero: 3.00004 leaves 0.00004 and becomes 3, -3.00004 likewise becomes
    // -3, 3.0002 leaves 0.0002 and is kept, and 2.99996 leaves 0.99996 and is kept although it is
    // just as close to 3.
    const LengthDirCase cases[] = {
        {"lengthdir_x", 10, 0, 10},
        {"lengthdir_x", 10, 90, 0},  // cos of the float angle is -4.4e-8
        {"lengthdir_x", 10, 180, -10},
        {"lengthdir_y", 10, 90, -10},
        {"lengthdir_y", 10, 270, 10},
        {"lengthdir_y", 10, 0, 0},
        {"lengthdir_y", 10, 180, 0},
        {"lengthdir_x", 3.00004, 0, 3},
        {"lengthdir_x", -3.00004, 0, -3},
        {"lengthdir_x", 2.99996, 0, 2.99996f},  // the fraction is near 1, not near 0: kept
        {"lengthdir_x", 3.0002, 0, 3.0002f},
        {"lengthdir_x", 10, 45,
         static_cast<float>(std::cos(static_cast<double>(45.0f * 3.1415927f / 180.0f))) * 10.0f},
        {"lengthdir_y", 8, 30,
         -(static_cast<float>(std::sin(static_cast<double>(30.0f * 3.1415927f / 180.0f))) * 8.0f)},
    };
    for (const LengthDirCase& c : cases) {
        const double r = builtincall::Real(c.name, {c.length, c.direction});
        EXPECT_EQ(r, c.expected) << c.name << "(" << c.length << ", " << c.direction << ")";
        const auto length = static_cast<float>(c.length);
        const auto direction = static_cast<float>(c.direction);
        // Index 10 is the last letter of the name, after the ten characters of "lengthdir_", and
        // selects the matching direct function.
        const float direct =
            c.name[10] == 'x' ? Math_LengthDirX(length, direction) : Math_LengthDirY(length, direction);
        EXPECT_EQ(static_cast<double>(direct), c.expected) << c.name << " direct";
    }
}

// ---------------------------------------------------------------------------
// Reports

struct ReportCase {
    const char* name;
    double argument;
    // Only a part of the report: the test searches for it within the full text.
    const char* message;  // null: no report
};

TEST_F(MathBuiltinsTest, OutOfRangeArgumentsReportTheirMessagesAndGiveZero) {
    // NaN has to count as out of range, so a range check that is simply false for NaN would let it
    // through. The degree forms report under the name of the radian forms: darcsin says arcsin().
    const ReportCase cases[] = {
        {"sqrt", -4, "Cannot apply sqrt to negative number."},
        {"sqrt", kNaN, "Cannot apply sqrt to negative number."},
        {"arcsin", 1.5, "Error in function arcsin()."},
        {"arcsin", kNaN, "Error in function arcsin()."},
        {"arccos", 1.5, "Error in function arccos()."},
        {"arccos", -1.0001, "Error in function arccos()."},
        {"darcsin", -2, "Error in function arcsin()."},
        {"darccos", 2, "Error in function arccos()."},
        // 1.00000001 is 1 as a float: inside the range.
        {"arcsin", 1.00000001, nullptr},
        {"darccos", -1, nullptr},
    };
    for (const ReportCase& c : cases) {
        // The last error outlasts a call, so without this reset a row that expects no report would
        // see the message of the row before it.
        Error_ResetState();
        const double r = builtincall::Real(c.name, {c.argument});
        const std::string error = LastError();
        if (c.message) {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.name << " " << c.argument << ": " << error;
            EXPECT_EQ(r, 0) << c.name;
            EXPECT_EQ(error_occurred, 1);
        } else {
            EXPECT_TRUE(error.empty()) << c.name << ": " << error;
        }
    }
    EXPECT_TRUE(fatalErrors.empty()) << "the reports are not fatal";
}

TEST_F(MathBuiltinsTest, SqrtOfANegativeLeavesThePreparedNumber) {
    // The routine is called directly so the test decides what the result holds beforehand and can
    // see whether a failing call writes to it.
    BuiltinRoutine sqrtRoutine = builtincall::RoutineOf("sqrt");
    ASSERT_NE(sqrtRoutine, nullptr);
    ScriptValue arg = Number(-1);
    ScriptValue result = Number(7.5);
    sqrtRoutine(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(result.real, 7.5);
    // A result prepared as a string is released and becomes the number 0.
    result.SetString("held");
    // The text's reference is given up by the call itself, so the test has nothing to free
    // afterwards.
    sqrtRoutine(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(result.real, 0);
}

TEST_F(MathBuiltinsTest, ArgumentsMissingFromAShortCallAreUndefinedAndRaiseTheKindError) {
    int sqrtIndex = -1, distanceIndex = -1;
    ASSERT_TRUE(Function_FindIndex("sqrt", &sqrtIndex));
    ASSERT_TRUE(Function_FindIndex("point_distance", &distanceIndex));
    ScriptValue result = RawValue(kKindUndefined);
    // No arguments and a null array go in. The call supplies undefined for the missing one, and
    // the routine then fails on its kind instead of reading through null.
    CallBuiltinByIndex(nullptr, nullptr, result, 0, sqrtIndex, nullptr);
    ASSERT_FALSE(fatalErrors.empty());
    EXPECT_EQ(fatalErrors[0], "sqrt argument 1 incorrect type (undefined) expecting a Number (ZNGR)");
    fatalErrors.clear();
    ScriptValue a = Number(1), b = Number(2);
    ScriptValue* two[] = {&a, &b};
    CallBuiltinByIndex(nullptr, nullptr, result, 2, distanceIndex, two);
    // Both missing arguments are reported, so the routine runs on after the first error here,
    // where fatal errors are collected instead of ending the run. Argument numbers in the messages
    // count from 1.
    ASSERT_EQ(fatalErrors.size(), 2u);
    EXPECT_EQ(fatalErrors[0], "point_distance argument 3 incorrect type (undefined) expecting a Number (ZNGF)");
    EXPECT_EQ(fatalErrors[1], "point_distance argument 4 incorrect type (undefined) expecting a Number (ZNGF)");
    result.Free();
}

// ---------------------------------------------------------------------------
// min, max, choose: copies of the winning value

TEST_F(MathBuiltinsTest, MaxAndMinCopyTheFirstWinnerKeepingItsKind) {
    // max of 2, 5, 5: the second argument (an int32), not the equal third (an int64).
    ScriptValue r = CallValues("max", {Number(2), Int32(5), Int64(5)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(r.i32, 5);
    // min of an int64 3 and a number 3: the int64.
    r = CallValues("min", {Int64(3), Number(3)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindInt64));
    EXPECT_EQ(r.i64, 3);
    // The earlier results are overwritten without a Free, which is fine for numbers because they
    // hold no reference. The text result further down needs one.
    r = CallValues("min3", {Number(4), Number(-1), Number(9)});
    EXPECT_EQ(r.real, -1);
    r = CallValues("max3", {Number(4), Number(-1), Number(9)});
    EXPECT_EQ(r.real, 9);
    r = CallValues("max", {});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(r.real, 0);
    // A NaN never replaces, and a NaN first argument is never replaced.
    r = CallValues("max", {Number(1), Number(kNaN), Number(3)});
    EXPECT_EQ(r.real, 3);
    r = CallValues("min", {Number(kNaN), Number(-100)});
    EXPECT_TRUE(std::isnan(r.real));
    // A number text is compared by its number and copied as the same text.
    ScriptValue text = Text("10");
    ScriptValue argument = RawValue(kKindUndefined);
    argument.CopyFrom(text);  // the argument's own reference, released after the call
    r = CallValues("max", {Number(2), argument, Number(9)});
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_EQ(r.str, text.str) << "the copy references the argument's text";
    // The two references are text and r. The one held by argument was released by CallValues after
    // the routine had made its copy.
    EXPECT_EQ(text.str->refCount, 2);
    r.Free();
    EXPECT_EQ(text.str->refCount, 1);
    text.Free();
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(MathBuiltinsTest, DirectMaxMinAndChooseSelectAsTheBuiltinsDo) {
    // More values than the stack block holds, to take the long path too.
    for (int count : {1, 3, 64, 65, 200}) {
        std::vector<ScriptValue> values;
        // 37 and 101 have no common factor, so the first 101 values are a mix of 0 to 100 without
        // repeats. The smallest, 0, stands at index 0, and the planted 500 is above the rest.
        for (int i = 0; i < count; ++i) values.push_back(Number((i * 37) % 101));
        values[count / 2] = Int64(500);
        values[count - 1] = Number(500);  // a tie later than the int64: the int64 wins
        // With one value, the middle and the last index are both 0 and the number has just
        // replaced the int64. This puts the int64 back so the checks below hold for that count
        // too.
        if (count == 1) values[0] = Int64(500);
        std::vector<ScriptValue*> pointers;
        // The addresses are taken after the vector is complete, since growing it could move the
        // values.
        for (ScriptValue& v : values) pointers.push_back(&v);
        ScriptValue result = RawValue(kKindUndefined);
        Math_Max(result, count, pointers.data());
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindInt64)) << count;
        EXPECT_EQ(result.i64, 500) << count;
        // The result still holds the previous winner and is reused without a Free, as an int64
        // owns nothing. With a single value, the minimum is the same 500 as the maximum.
        Math_Min(result, count, pointers.data());
        EXPECT_EQ(ScriptValue_ToReal(result), count == 1 ? 500 : 0) << count;

        // Both generators are seeded afresh for each count, so the choice is the first word modulo
        // the count and does not depend on the counts tried before.
        ReferenceWell well(99);
        Random_SetSeed(99);
        Math_Choose(result, count, pointers.data());
        const int expected = static_cast<int>(well.Next() % static_cast<uint32_t>(count));
        EXPECT_EQ(result.kind, values[expected].kind) << count;
        // Comparing the raw bits as well as the kind shows that the value was copied and not
        // converted on the way.
        EXPECT_EQ(result.bits, values[expected].bits) << count;
        result.Free();
    }
    ScriptValue result = RawValue(kKindUndefined);
    Math_Max(result, 0, nullptr);
    EXPECT_EQ(result.real, 0);
    Math_Choose(result, 0, nullptr);
    EXPECT_EQ(result.real, 0);
    EXPECT_TRUE(fatalErrors.empty());

    // The direct forms name themselves and the argument in a kind error.
    ScriptValue one = Number(1);
    ScriptValue word = Text("many");
    ScriptValue* mixed[] = {&one, &word};
    // A made-up name from outside, so the test can see both that the message uses "min" and that
    // the earlier name is put back afterwards.
    g_CurrentBuiltinName = "earlier_builtin";
    Math_Min(result, 2, mixed);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(fatalErrors[0], "min argument 2 incorrect type (string) expecting a Number (ZNGR)");
    EXPECT_STREQ(g_CurrentBuiltinName, "earlier_builtin") << "the caller's name is back";
    g_CurrentBuiltinName = "";
    word.Free();
    result.Free();
}

TEST_F(MathBuiltinsTest, BelowSixtyFourOfZeroDrawsNothing) {
    Random_SetSeed(5);
    // The 16 state words are copied before the call. Seeding leaves the index at 0, so unchanged
    // words together with index 0 show that no step was taken.
    const std::vector<uint32_t> before(Random_State(), Random_State() + 16);
    EXPECT_EQ(Random_Below64(0), 0);
    EXPECT_EQ(std::vector<uint32_t>(Random_State(), Random_State() + 16), before);
    EXPECT_EQ(Random_StateIndex(), 0);
}

TEST_F(MathBuiltinsTest, MedianOfManyNumbersAndOfNansStaysInsideTheArguments) {
    std::vector<Arg> many;
    for (int i = 0; i < 301; ++i) many.push_back((i * 7919) % 301);  // a permutation of 0..300
    EXPECT_EQ(builtincall::Real("median", many), 150);
    // This removes 300 * 7919 % 301 = 208. It lies above the median, so in the 300 numbers left
    // the one at sorted index 300 / 2 = 150 is still 150.
    many.pop_back();
    EXPECT_EQ(builtincall::Real("median", many), 150);  // the upper middle of 300
    // NaNs make the order inconsistent; the result is still one of the arguments.
    std::vector<Arg> withNans;
    for (int i = 0; i < 100; ++i) withNans.push_back(i % 3 == 0 ? kNaN : static_cast<double>(i));
    const double m = builtincall::Real("median", withNans);
    // With NaNs no exact answer is defined, so the test accepts NaN or a whole number from 0 to
    // 99. Anything else would mean a read outside the arguments.
    EXPECT_TRUE(std::isnan(m) || (m >= 0 && m < 100 && m == std::floor(m))) << m;
}

// ---------------------------------------------------------------------------
// Random draws

TEST_F(MathBuiltinsTest, AFixedSeedGivesTheDrawsOfTheWell512aState) {
    EXPECT_EQ(builtincall::Real("random_set_seed", {12345}), 0);
    EXPECT_EQ(builtincall::Real("random_get_seed", {}), 12345);
    ReferenceWell well(12345);

    // The reference generator runs in step with the engine's: each expectation below takes just
    // the words its built-in should take. A built-in that draws one too many or too few makes the
    // later expectations fail as well, so look at the first failure. One word divided by 2^32 is
    // at least 0 and below 1.
    EXPECT_EQ(builtincall::Real("random", {10}), static_cast<double>(well.Next()) / 4294967296.0 * 10.0);
    // The bounds may come in either order. Here the span is 7 - 3 = 4 and the lower bound 3 is
    // added.
    EXPECT_EQ(builtincall::Real("random_range", {7, 3}), static_cast<double>(well.Next()) / 4294967296.0 * 4.0 + 3.0);
    // Whole draws use a 63-bit value made of two words, and the bound is inclusive, hence modulo
    // 101 for 100. A negative bound draws the same way and negates: -3 gives -(n % 4), which is -3
    // to 0.
    EXPECT_EQ(builtincall::Real("irandom", {100}), static_cast<double>(well.Next63() % 101));
    EXPECT_EQ(builtincall::Real("irandom", {-3}), -static_cast<double>(well.Next63() % 4));
    EXPECT_EQ(builtincall::Real("irandom_range", {10, 5}), 5 + static_cast<double>(well.Next63() % 6));
    EXPECT_EQ(builtincall::Real("irandom_range", {-8, 8}), -8 + static_cast<double>(well.Next63() % 17));
    const char* names[] = {"a", "b", "c"};
    const std::string chosen = builtincall::Text("choose", {"a", "b", "c"});
    // choose takes a single word, unlike the whole-number draws, which take two.
    EXPECT_EQ(chosen, names[well.Next() % 3]);
    EXPECT_EQ(builtincall::Real("choose", {4, 5, 6, 7, 8}), 4 + static_cast<double>(well.Next() % 5));
    // irandom of 0 is 0 and still takes its two words.
    EXPECT_EQ(builtincall::Real("irandom", {0}), 0);
    well.Next63();
    EXPECT_EQ(builtincall::Real("irandom_range", {5, 5}), 5);
    well.Next63();
    EXPECT_EQ(builtincall::Real("random", {1}), static_cast<double>(well.Next()) / 4294967296.0);
    // The bound is exclusive here, so the modulus is 1000 itself and not 1001 as it would be for
    // irandom.
    EXPECT_EQ(Random_Below64(1000), static_cast<int64_t>(well.Next63() % 1000));
    EXPECT_EQ(Random_Below64(-1000), -static_cast<int64_t>(well.Next63() % 1000));
}

TEST_F(MathBuiltinsTest, TheSameSeedRepeatsTheSequenceAcrossAllDraws) {
    // The seed is set inside the function, so each run starts from the same state. One round mixes
    // draws of one word with draws of two, so a slip in either kind shifts what follows.
    const auto run = [] {
        std::vector<double> draws;
        builtincall::Real("random_set_seed", {-1});  // read as the unsigned 4294967295
        for (int i = 0; i < 20; ++i) {
            draws.push_back(builtincall::Real("random", {100}));
            draws.push_back(builtincall::Real("irandom", {50}));
            draws.push_back(builtincall::Real("choose", {1, 2, 3}));
            draws.push_back(builtincall::Real("irandom_range", {-5, 5}));
        }
        return draws;
    };
    const std::vector<double> first = run();
    EXPECT_EQ(builtincall::Real("random_get_seed", {}), 4294967295.0);
    EXPECT_EQ(run(), first);
}

TEST_F(MathBuiltinsTest, IrandomStaysWithinItsBoundsInclusive) {
    Random_SetSeed(7);
    std::set<double> negative, range;
    for (int i = 0; i < 400; ++i) {
        // Four outcomes and 400 draws from a fixed seed: the sets compared at the end show that
        // both ends are reached and nothing lies beyond them.
        negative.insert(builtincall::Real("irandom", {-3}));
        range.insert(builtincall::Real("irandom_range", {2, -1}));
        const double r = builtincall::Real("random_range", {-2, -4});
        EXPECT_GE(r, -4);
        // The upper end stays out. The largest fraction is 1 - 2^-32, and twice that minus 4 is
        // still below -2 in a double.
        EXPECT_LT(r, -2);
    }
    EXPECT_EQ(negative, (std::set<double>{-3, -2, -1, 0}));
    EXPECT_EQ(range, (std::set<double>{-1, 0, 1, 2}));
}

TEST_F(MathBuiltinsTest, SixtyFourBitBoundsAtTheEdgesDrawInRange) {
    Random_SetSeed(3);
    for (int i = 0; i < 200; ++i) {
        // The edge cases of 64-bit arithmetic: an inclusive draw needs the bound plus 1, which
        // INT64_MAX has no room for, and INT64_MIN has no positive counterpart to negate into.
        EXPECT_GE(Math_IRandom(INT64_MAX), 0);
        EXPECT_LE(Math_IRandom(INT64_MIN), 0);
        EXPECT_LE(Random_Below64(INT64_MIN), 0);
        const int64_t full = Math_IRandomRange(INT64_MAX, INT64_MIN);
        (void)full;  // every 64-bit value is inside the full span
        // Only the lower side is checked, because no int64_t can be above INT64_MAX. A wrapped sum
        // would show up as a negative number.
        const int64_t top = Math_IRandomRange(INT64_MAX - 1, INT64_MAX);
        EXPECT_GE(top, INT64_MAX - 1);
        const double r = builtincall::Real("irandom", {-9.3e18});  // the most negative 64-bit bound
        EXPECT_LE(r, 0);
    }
    // The direct irandom takes its bound through a double, then the same two words.
    ReferenceWell well(11);
    Random_SetSeed(11);
    EXPECT_EQ(Math_IRandom(6), static_cast<int64_t>(well.Next63() % 7));
    EXPECT_EQ(Math_IRandom(-6), -static_cast<int64_t>(well.Next63() % 7));
    // The bounds are reversed and the span counts both ends: 3 - (-3) + 1 = 7.
    EXPECT_EQ(Math_IRandomRange(3, -3), -3 + static_cast<int64_t>(well.Next63() % 7));
    EXPECT_EQ(Math_Random(2), static_cast<double>(well.Next()) / 4294967296.0 * 2);
    EXPECT_EQ(Math_RandomRange(5, 1), static_cast<double>(well.Next()) / 4294967296.0 * 4 + 1);
}

TEST_F(MathBuiltinsTest, OldVersionSelectsTheOldTemperingMask) {
    EXPECT_EQ(builtincall::Real("random_use_old_version", {1}), 0);
    EXPECT_EQ(Random_GetTemperMask(), kRandomOldTemperMask);
    builtincall::Real("random_use_old_version", {0});
    EXPECT_EQ(Random_GetTemperMask(), kRandomTemperMask);
    builtincall::Real("random_use_old_version", {5});
    EXPECT_EQ(Random_GetTemperMask(), kRandomOldTemperMask);
    // A negative argument selects the current mask although it is not zero, so the switch is not a
    // plain test for nonzero.
    builtincall::Real("random_use_old_version", {-1});
    EXPECT_EQ(Random_GetTemperMask(), kRandomTemperMask);
}

// A clock whose counter reads what the test sets.
uint64_t g_counter = 0;
bool FixedFrequency(uint64_t* frequency) {
    *frequency = 1000000;  // microseconds
    return true;
}
uint64_t ReadCounter() { return g_counter; }
// The tick reads a constant 0, so in this clock time moves only when a test changes g_counter.
uint64_t ReadTick() { return 0; }
// The clock source is handed over by address, so it lives at namespace scope and outlasts the test
// that installs it.
constexpr TimingClockSource kTestClock{FixedFrequency, ReadCounter, ReadTick};

// Folds the 64-bit time into 32 bits; the sum wraps modulo 2^32. For t = 0x12345678AA5 the low
// half is 0x45678AA5 and the high half 0x123: the sum 0x45678BC8, xored with 0x4567 and then with
// 0x8AA50000, gives 0xCFC2CEAF.
uint32_t ExpectedClockSeed(uint64_t t) {
    const auto lo = static_cast<uint32_t>(t);
    const auto hi = static_cast<uint32_t>(t >> 32);
    return (lo + hi) ^ (lo >> 16) ^ (lo << 16);
}

TEST_F(MathBuiltinsTest, RandomizeSeedsFromTheClockAndTheStartCount) {
    // The order matters: the source and the counter must be in place before Timing_Init, which
    // takes the start count from them. At a million counts a second one count is one microsecond,
    // so moving the counter by 250 moves the time by 250.
    Timing_SetClockSource(&kTestClock);
    g_counter = 0x123456789ABull;
    Timing_Init();
    g_counter += 250;  // 250 microseconds later
    const uint64_t t = 0x123456789ABull + 250;  // the start count plus the time since
    const double seed = builtincall::Real("randomize", {});
    const double seed2 = builtincall::Real("randomise", {});
    EXPECT_EQ(seed, ExpectedClockSeed(t));
    EXPECT_EQ(seed2, seed) << "the clock has not moved";
    EXPECT_EQ(Random_GetSeed(), ExpectedClockSeed(t));
    ReferenceWell well(ExpectedClockSeed(t));
    EXPECT_EQ(Random_Next(), well.Next());
    g_counter += 1;
    EXPECT_EQ(builtincall::Real("randomize", {}), ExpectedClockSeed(t + 1));
    // The test's clock is taken out and timing started again, so later tests do not run on a
    // counter that stands still.
    Timing_SetClockSource(nullptr);
    Timing_Init();
}

// ---------------------------------------------------------------------------
// The epsilon

TEST_F(MathBuiltinsTest, EpsilonAcceptsZeroToBelowOneAndTellsTheHook) {
    g_notifyCalls = 0;
    ValueCompare_SetNotifyHook(RecordNotify);
    EXPECT_EQ(builtincall::Real("math_get_epsilon", {}), ValueCompare_GetEpsilon());
    EXPECT_EQ(builtincall::Real("math_set_epsilon", {0.25}), 0);
    EXPECT_EQ(ValueCompare_GetEpsilon(), 0.25);
    EXPECT_EQ(g_notifyCalls, 1);
    EXPECT_EQ(g_notifyCode, 1);
    // The hook receives the address of the epsilon variable itself, so a listener can read the new
    // value through it.
    EXPECT_EQ(g_notifyData, static_cast<void*>(&g_ValueCompareEpsilon));
    // Values now compare equal within a quarter.
    EXPECT_EQ(Value_CompareWithEpsilon(Number(1.0), Number(1.2), false), 0);

    builtincall::Real("math_set_epsilon", {0});
    // Zero is accepted but not stored as zero: the smallest tolerance, 1e-11, takes its place, and
    // the hook is told as for other accepted values.
    EXPECT_EQ(ValueCompare_GetEpsilon(), 1e-11);
    EXPECT_EQ(builtincall::Real("math_get_epsilon", {}), 1e-11);
    EXPECT_EQ(g_notifyCalls, 2);
    // 1.0 marks the open upper end of the range. NaN fails both sides of a range comparison, so a
    // check written as "reject if below or above" would let it in.
    for (double ignored : {1.0, 1.5, -0.001, kNaN, kInf}) {
        builtincall::Real("math_set_epsilon", {ignored});
        EXPECT_EQ(ValueCompare_GetEpsilon(), 1e-11) << ignored;
    }
    EXPECT_EQ(g_notifyCalls, 2) << "ignored values tell nobody";
    EXPECT_TRUE(LastError().empty());

    // Without a hook the store alone happens.
    ValueCompare_SetNotifyHook(nullptr);
    builtincall::Real("math_set_epsilon", {0.5});
    EXPECT_EQ(ValueCompare_GetEpsilon(), 0.5);
    EXPECT_EQ(g_notifyCalls, 2);
}

// ---------------------------------------------------------------------------
// Kind tests, typeof and conversions

TEST_F(MathBuiltinsTest, KindTestsMatchExactlyOneKindAndTypeofNamesIt) {
    struct KindCase {
        uint32_t kind;
        const char* test;  // the is_ name true for this kind; null: none
        const char* typeName;
    };
    // The last four kinds have no test of their own, so they must answer 0 to each name in tests,
    // while typeof still names them.
    const KindCase kinds[] = {
        {kKindReal, "is_real", "number"},
        {kKindString, "is_string", "string"},
        {kKindArray, "is_array", "array"},
        {kKindPtr, "is_ptr", "ptr"},
        {kKindVec3, "is_vec3", "vec3"},
        {kKindUndefined, "is_undefined", "undefined"},
        {kKindInt32, "is_int32", "int32"},
        {kKindVec4, "is_vec4", "vec4"},
        {kKindVec44, "is_matrix", "vec44"},
        {kKindInt64, "is_int64", "int64"},
        {kKindBool, "is_bool", "bool"},
        {kKindNull, nullptr, "null"},
        {kKindIterator, nullptr, "iterator"},
        {kKindAccessor, nullptr, "accessor"},
        {kKindUnset, nullptr, "unknown"},
    };
    const char* tests[] = {"is_real", "is_string", "is_array", "is_ptr",   "is_vec3", "is_undefined",
                           "is_int32", "is_vec4",  "is_matrix", "is_int64", "is_bool"};
    for (const KindCase& k : kinds) {
        // A fresh value is built for each call because CallValues frees what it is given. Strings
        // and arrays are made through their setters, so that freeing them finds a real payload;
        // the other kinds carry zero bits.
        const auto make = [&] {
            ScriptValue v = RawValue(k.kind);
            if (k.kind == kKindString) {
                v = RawValue(kKindUndefined);
                v.SetString("s");
            } else if (k.kind == kKindArray) {
                v = RawValue(kKindUndefined);
                v.ArrayElementForWrite(0)->SetReal(1);
            }
            v.kind |= 0x40000000u;  // bits above the kind are not part of it
            return v;
        };
        for (const char* test : tests) {
            ScriptValue r = CallValues(test, {make()});
            const bool expected = k.test && std::string(k.test) == test;
            EXPECT_EQ(builtincall::TakeReal(r, test), expected ? 1 : 0) << test << " of " << k.typeName;
        }
        ScriptValue r = CallValues("typeof", {make()});
        EXPECT_EQ(builtincall::TakeText(r, "typeof"), k.typeName);
    }
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(MathBuiltinsTest, ConversionsGiveTheirKinds) {
    ScriptValue r = CallValues("real", {Text("12.5")});
    EXPECT_EQ(builtincall::TakeReal(r, "real"), 12.5);
    r = CallValues("real", {Int64(-4)});
    EXPECT_EQ(builtincall::TakeReal(r, "real"), -4);
    r = CallValues("real", {Number(kNaN)});
    EXPECT_TRUE(std::isnan(builtincall::TakeReal(r, "real")));

    struct BoolCase {
        ScriptValue value;
        double expected;
    };
    // The limit is strictly above 0.5: 0.7 is true and 0.5 is false. A text is read either as a
    // word or as a number, so "0.2" is false, and undefined is false without an error.
    for (BoolCase c : {BoolCase{Number(0.7), 1}, BoolCase{Number(0.5), 0}, BoolCase{Int32(1), 1},
                       BoolCase{Text("true"), 1}, BoolCase{Text("0.2"), 0}, BoolCase{RawValue(kKindUndefined), 0}}) {
        r = CallValues("bool", {c.value});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
        // A bool keeps its payload as the double 0 or 1, so it is read through real.
        EXPECT_EQ(r.real, c.expected);
    }

    r = CallValues("int64", {Number(-3.7)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindInt64));
    // The fraction is cut towards zero; rounding down would give -4.
    EXPECT_EQ(r.i64, -3);
    r = CallValues("int64", {Text("9007199254740993")});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindInt64));
    // 2^53 + 1 has no exact double. A text passed through a double on its way would arrive as
    // 9007199254740992, so this shows the digits are read as an integer.
    EXPECT_EQ(r.i64, 9007199254740993);

    r = CallValues("ptr", {Number(4096)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindPtr));
    EXPECT_EQ(reinterpret_cast<intptr_t>(r.ptr), 4096);
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// The other entry points

TEST_F(MathBuiltinsTest, DirectNumberEntriesWorkInDoubles) {
    EXPECT_EQ(Math_Abs(-2.25), 2.25);
    EXPECT_EQ(Math_Cos(0), 1);
    // The true cosine here is about 1.7e-15, not 0, since the argument is only close to half of
    // pi.
    EXPECT_EQ(Math_Cos(3.14159265358979 / 2), 0) << "snapped";
    EXPECT_EQ(Math_Cos(1.0), std::cos(1.0)) << "in double, not float";
    // The arithmetic is in double, but the factor is the float pi widened, so the result differs
    // from a double pi in the eighth digit.
    EXPECT_EQ(Math_DegToRad(180), static_cast<double>(3.1415927f));
    EXPECT_EQ(Math_Sign(kNaN), -1);
    // Negative zero compares equal to zero and so has no sign, while NaN above counts as negative,
    // as in the built-in.
    EXPECT_EQ(Math_Sign(-0.0), 0);
    EXPECT_EQ(Math_Sign(3), 1);
}

}  // namespace math_builtins
