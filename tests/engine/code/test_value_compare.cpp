// Value comparison over every pair of kinds, with the comparison tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/code/ValueCompare.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ValueTestSupport.h"

namespace value_compare {

using namespace valtest;

// Errors raised during a test reach RecordFatal, so they can be checked as text in g_errors. The
// handler and the tolerance outlive a single test, so TearDown puts both back.
class ValueCompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
    }
    void TearDown() override {
        Fatal_SetHandler(m_oldFatal);
        // RuntimeToleranceIsSettable leaves the tolerance at 1.0 and also expects to find 1e-05 at
        // its start, so without this reset the outcome would depend on which tests ran before.
        ValueCompare_SetEpsilon(1e-05);
    }
    FatalHandler m_oldFatal = nullptr;
};

// The expected result is -1, 0 or 1, where 1 means either greater or unordered. A null error means
// that the comparison must raise nothing.
struct Case {
    ValueRow a;
    ValueRow b;
    int expected;
    bool raise = false;
    const char* error = nullptr;
};

void RunCases(const std::vector<Case>& cases) {
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        Val a(c.a), b(c.b);
        g_errors.clear();
        EXPECT_EQ(Value_Compare(a.v, b.v, 1e-05, c.raise), c.expected)
            << "case " << n << ": " << c.a.label << " vs " << c.b.label;
        std::string errors;
        // The messages are joined into one string, so a comparison that raises twice fails the
        // check just as one that raises nothing does.
        for (const std::string& e : g_errors) errors += e;
        EXPECT_EQ(errors, c.error ? c.error : "") << "case " << n;
    }
}

// With a tolerance of 1e-05, 1 and 1.000009 differ by 9e-06 and are equal, while 1.00002 is 2e-05
// away and gives -1. NaN gives 1 from either side, so swapping the operands does not always flip
// the sign. Equal infinities need care because their difference is NaN. Single precision cannot
// hold 16777217, which rounds to 16777216 and so equals that int32.
TEST_F(ValueCompareTest, NumbersWithinTheTolerance) {
    RunCases({
        {R(0.1 + 0.2), R(0.3), 0},
        {R(1), R(1.000009), 0},
        {R(1), R(1.00002), -1},
        {R(2), R(1), 1},
        {R(kNaN), R(kNaN), 1},
        {R(kNaN), R(0), 1},
        {R(0), R(kNaN), 1},
        {R(kInf), R(kInf), 0},
        {R(-kInf), R(-kInf), 0},
        {R(-kInf), R(kInf), -1},
        {R(kInf), R(-kInf), 1},
        {B(1), R(1), 0},
        {R(0.5), B(1), -1},
        {B(1), B(0), 1},
        // Real against int32 in single precision.
        {R(16777217), I(16777216), 0},
        {I(16777216), R(16777217), 0},
        {R(3.5), I(3), 1},
        {I(3), R(3.5), -1},
        {R(3.000001), I(3), 0},
        {R(kNaN), I(0), 1},
        {I(0), R(kNaN), 1},
    });
}

// Reals meeting an int64 lose their fraction first, so 5.7 equals 5 but 4.9 becomes 4 and is less.
// The comparison must then be made on integers: 9007199254740993 has no exact double, and
// converting it to one would make it equal to 9007199254740992.
TEST_F(ValueCompareTest, IntegersAndTruncatedReals) {
    RunCases({
        {I(1), I(2), -1},
        {I(2), I(2), 0},
        {I(-1), L(-1), 0},
        {L(2), I(1), 1},
        {L(INT64_MAX), L(INT64_MIN), 1},
        {L(INT64_MIN), L(INT64_MAX), -1},
        {I(1), B(1.9), 0},
        {B(2.5), I(2), 0},
        {B(0), I(1), -1},
        // A real against an int64 is truncated and compared exactly.
        {R(5.7), L(5), 0},
        {R(-5.7), L(-5), 0},
        {R(4.9), L(5), -1},
        {L(5), R(5.9), 0},
        {L(5), R(6), -1},
        {L(5), B(1), 1},
        {B(1), L(1), 0},
        {L(9007199254740993LL), R(9007199254740992.0), 1},
        // NaN stays unordered; a real beyond the 64-bit range is beyond every int64.
        {R(kNaN), L(0), 1},
        {L(0), R(kNaN), 1},
        {R(1e30), L(5), 1},
        {R(-1e30), L(5), -1},
        {L(5), R(1e30), -1},
        {L(5), R(-1e30), 1},
        {R(kInf), L(INT64_MAX), 1},
    });
}

// The raise flag adds an error message but leaves the result at 1. Parsed text gets no tolerance,
// so "10.000001" is greater than 10 although the gap is only 1e-06. Against an int32 the text goes
// through int64 and is cut to 32 bits: 4294967308 is 2^32 + 12, which leaves 12.
TEST_F(ValueCompareTest, StringsAgainstNumbers) {
    RunCases({
        {S("10"), R(10), 0},
        {R(10), S("10"), 0},
        {S("10.000001"), R(10), 1},  // parsed strings compare exactly
        {R(10), S("10.000001"), -1},
        {S("inf"), R(kInf), 1},  // only decimal texts are numbers
        {S("1e999"), R(kInf), 0},
        {S("0x10"), R(0), 0},
        {S("abc"), R(0), 1},
        {R(0), S("abc"), 1},
        {S("abc"), R(0), 1, true, "unable to convert string \"abc\" to float"},
        {R(0), S("abc"), 1, true, "unable to convert string \"abc\" to float"},
        {NullText(), R(0), 1},
        {S("12"), I(12), 0},
        {S("12.9"), I(12), 0},
        {S("4294967308"), I(12), 0},  // the low 32 bits of the parsed int64
        {I(12), S("13"), -1},
        {S("x"), I(0), 1},
        {I(0), S("x"), 1, true, "unable to convert string \"x\" to int64"},
        {S("9000000000"), L(9000000000LL), 0},
        {L(1), S("2"), -1},
        {S("q"), L(0), 1, true, "unable to convert string \"q\" to int64"},
        {S("true"), B(1), 0},
        {S("false"), B(1), -1},
        {B(1), S("TRUE"), 0},
        {B(0), S("1"), -1},
        {B(2.7), S("1"), 1},
        {S("maybe"), B(1), 1},
        {S("maybe"), B(1), 1, true, "unable to convert string \"maybe\" to bool"},
    });
}

// A null text equals an empty one, yet against a text with characters it is unordered and gives 1
// from both sides.
TEST_F(ValueCompareTest, StringsAgainstStrings) {
    RunCases({
        {S("abc"), S("abd"), -1},
        {S("b"), S("a"), 1},
        {S("same"), S("same"), 0},
        {S("ab"), S("abc"), -1},
        {S("\xff"), S("a"), 1},  // bytes compare unsigned
        {S(""), NullText(), 0},
        {NullText(), NullText(), 0},
        {NullRecord(), S(""), 0},
        {NullText(), S("x"), 1},
        {S("x"), NullText(), 1},
    });
}

// A real on the left of an undefined, object, array or pointer value gives -1, and the swapped
// pair gives 1. Objects are unequal even at the same address, whereas pointers are ordered by
// address.
TEST_F(ValueCompareTest, OtherKindsNeverEqual) {
    RunCases({
        {P(0x10), P(0x10), 0},
        {P(0x10), P(0x20), -1},
        {P(0x7fff00000000LL), P(0x10), 1},
        {U(), U(), 0},
        {U(), R(0), 1},
        {R(0), U(), -1},
        {O(0x10), O(0x10), 1},
        {R(1), O(0x10), -1},
        {O(0x10), R(1), 1},
        {S("a"), A(), 1},
        {A(), R(1), 1},
        {R(1), A(), -1},
        {A(), A(), 1},  // two arrays with the same content
        {Unset(), Unset(), 1},
        {Other(kKindNull), Other(kKindNull), 1},
        {B(1), U(), 1},
        {I(1), U(), 1},
        {P(0), R(0), 1},
        {R(0), P(0), -1},
    });
}

TEST_F(ValueCompareTest, ArrayEqualsOnlyItself) {
    Val a(A());
    Val b(A());
    Val alias(R(0));
    // Assign makes alias refer to the record that a already holds, and that shared record is what
    // makes the two equal. Array b has the same content in a record of its own and gives 1.
    alias.v.Assign(a.v);
    EXPECT_EQ(Value_Compare(a.v, a.v, 1e-05, false), 0);
    EXPECT_EQ(Value_Compare(a.v, alias.v, 1e-05, false), 0);
    EXPECT_EQ(Value_Compare(a.v, b.v, 1e-05, false), 1);
    ScriptValue none1{}, none2{};
    none1.kind = none2.kind = kKindArray;  // no record
    // Both record pointers are null and therefore identical, but two arrays without a record must
    // still not count as equal.
    EXPECT_EQ(Value_Compare(none1, none2, 1e-05, false), 1);
}

TEST_F(ValueCompareTest, UpperKindBitsAreIgnored) {
    Val a(R(2)), b(R(2.000001));
    // The kind number sits in the lower bits of the word. Comparing the whole word would take this
    // value for an unknown kind and miss that 2 and 2.000001 are within the tolerance.
    a.v.kind |= 0x3C000000u;
    EXPECT_EQ(Value_Compare(a.v, b.v, 1e-05, false), 0);
    b.v.kind |= 0x01000000u;
    EXPECT_EQ(Value_Compare(b.v, a.v, 1e-05, false), 0);
    Val i(I(3));
    i.v.kind |= 0x80000000u;
    EXPECT_EQ(Value_Compare(i.v, a.v, 1e-05, false), 1);
}

TEST_F(ValueCompareTest, RuntimeToleranceIsSettable) {
    EXPECT_EQ(ValueCompare_GetEpsilon(), 1e-05);
    Val three(R(3)), more(R(3.4)), i3(I(3)), l3(L(3));
    EXPECT_EQ(Value_CompareWithEpsilon(three.v, more.v, false), -1);
    // The gap between 3 and 3.4 is 0.4, so the result changes from -1 to 0 once the tolerance is
    // 0.5.
    ValueCompare_SetEpsilon(0.5);
    EXPECT_EQ(ValueCompare_GetEpsilon(), 0.5);
    EXPECT_EQ(Value_CompareWithEpsilon(three.v, more.v, false), 0);
    EXPECT_EQ(Value_CompareWithEpsilon(i3.v, more.v, false), 0);  // single precision, within 0.5
    EXPECT_EQ(Value_CompareWithEpsilon(l3.v, more.v, false), 0);  // truncated: exact
    // The tolerance passed in wins over the runtime's.
    EXPECT_EQ(Value_Compare(three.v, more.v, 0.0, false), -1);
    g_ValueCompareEpsilon = 1.0;  // written through its address, as the notification hook allows
    // The getter has to read the variable itself, since a cached copy would still answer 0.5 here.
    EXPECT_EQ(ValueCompare_GetEpsilon(), 1.0);
}

}  // namespace value_compare
