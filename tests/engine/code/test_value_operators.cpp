// Value operators over every pair of kinds, the typed additions, the
// two-operand entry points, and the wrapping integer helpers under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueOperators.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/LongTextSupport.h"
#include "tests/engine/code/ValueTestSupport.h"

namespace value_operators {

using namespace valtest;

// A result value that is released at the end of its scope.
struct Result {
    ScriptValue v;
    // Takes over the reference that the entry point returned. EntryPoints shows the balance: an
    // array's count is 2 while a Result holds it and 1 again after the destructor's Free.
    explicit Result(const ScriptValue& r) : v(r) {}
    ~Result() { v.Free(); }
    // A copied Result would call Free a second time on the same reference.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

// Compares the whole kind word, upper bits included, before it reads a payload. The ASSERT lines
// return from this helper and not from the test, so a caller's loop carries on with its next check
// after a mismatch.
void ExpectValue(const ScriptValue& got, const ValueRow& want, const std::string& label) {
    ASSERT_EQ(got.kind, want.kind) << label;
    switch (want.kind) {
        case kKindReal:
        case kKindBool:
            // NaN compares unequal to itself, so a wanted NaN needs its own test.
            if (std::isnan(want.num)) {
                EXPECT_TRUE(std::isnan(got.real)) << label << " got " << got.real;
            } else {
                // Exact comparison works because the expected numbers in the tables, such as 0.25,
                // 3.5 or 4.5, have exact binary forms. A new row with a result like 0.1 + 0.2
                // would need care.
                EXPECT_EQ(got.real, want.num) << label;
            }
            break;
        case kKindInt32:
            EXPECT_EQ(got.i32, static_cast<int32_t>(want.i)) << label;
            // Both views of the payload are checked. INT32_MAX + 1 must read as -2147483648
            // through i64 too; a result stored with a cleared upper half would read 2147483648
            // there.
            EXPECT_EQ(got.i64, want.i) << label << ": the payload stays sign-extended";
            break;
        case kKindInt64:
        case kKindPtr:
            EXPECT_EQ(got.i64, want.i) << label;
            break;
        case kKindString:
            // A string value with a null text pointer is a different result from an empty string,
            // so NullText() and S("") are not interchangeable in the tables.
            if (want.text) {
                ASSERT_NE(got.GetStringText(), nullptr) << label;
                EXPECT_STREQ(got.GetStringText(), want.text) << label;
            } else {
                EXPECT_EQ(got.GetStringText(), nullptr) << label;
            }
            break;
        // Arrays, undefined and unset values are compared by kind alone; their payload is not
        // looked at here.
        default:
            break;
    }
}

// Collects raised errors in g_errors instead of passing them to the normal handler, so a test can
// provoke an error, go on, and then compare the message text.
class ValueOperatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before a test body builds its first value, since string and array values need
        // memory.
        MemoryManager::Init();
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
    }
    // The handler is global to the process, so the former one goes back before another test runs.
    void TearDown() override { Fatal_SetHandler(m_oldFatal); }
    FatalHandler m_oldFatal = nullptr;
};

// ---------------------------------------------------------------------------
// Integer helpers

TEST_F(ValueOperatorsTest, IntegerHelpersWrapAndNeverTrap) {
    // Signed overflow is undefined in C++, so a plain + could not be relied on for these results.
    // The sums are expected modulo 2^32, or 2^64 for the Int64 helpers.
    EXPECT_EQ(Int32_Add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(Int32_Sub(INT32_MIN, 1), INT32_MAX);
    // 65536 * 65536 is 2^32, whose low 32 bits are 0.
    EXPECT_EQ(Int32_Mul(65536, 65536), 0);
    EXPECT_EQ(Int32_Mul(-3, 7), -21);
    // INT32_MIN has no positive counterpart in 32 bits, so negation wraps back to itself.
    EXPECT_EQ(Int32_Neg(INT32_MIN), INT32_MIN);
    EXPECT_EQ(Int64_Add(INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(Int64_Sub(INT64_MIN, 1), INT64_MAX);
    // The product is 2^64 - 2, which reads as -2 in 64 signed bits.
    EXPECT_EQ(Int64_Mul(INT64_MAX, 2), -2);

    // Quotients round toward zero and remainders take the sign of the dividend: -7 / 2 gives -3
    // with remainder -1, and -3 * 2 - 1 is -7 again. A zero divisor yields 0 for both.
    struct DivCase {
        int64_t a, b, quotient, remainder;
    } cases[] = {
        {7, 2, 3, 1},   {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {7, 0, 0, 0},
        {0, 5, 0, 0},   {INT32_MIN, 1, INT32_MIN, 0},
    };
    for (const DivCase& c : cases) {
        // The same rows drive the 32-bit and 64-bit helpers, so their values have to fit in
        // int32_t.
        const auto a = static_cast<int32_t>(c.a), b = static_cast<int32_t>(c.b);
        EXPECT_EQ(Int32_Div(a, b), c.quotient) << c.a << "/" << c.b;
        EXPECT_EQ(Int32_Mod(a, b), c.remainder) << c.a << "%" << c.b;
        EXPECT_EQ(Int64_Div(c.a, c.b), c.quotient) << c.a << "/" << c.b;
        EXPECT_EQ(Int64_Mod(c.a, c.b), c.remainder) << c.a << "%" << c.b;
    }
    // The quotient that does not fit wraps; its remainder is 0.
    EXPECT_EQ(Int32_Div(INT32_MIN, -1), INT32_MIN);
    // C++ leaves % undefined when the matching quotient does not fit, even though the mathematical
    // remainder is simply 0.
    EXPECT_EQ(Int32_Mod(INT32_MIN, -1), 0);
    EXPECT_EQ(Int32_Div(5, -1), -5);
    EXPECT_EQ(Int64_Div(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(Int64_Mod(INT64_MIN, -1), 0);

    // Shift counts: modulo the width as the shift instructions take them.
    EXPECT_EQ(Int32_Shl(1, 33), 2);
    // 33 mod 32 is 1 in the check above; here the bit lands in the sign position, which makes the
    // result negative.
    EXPECT_EQ(Int32_Shl(1, 31), INT32_MIN);
    EXPECT_EQ(Int32_Sar(-8, 1), -4);
    // 65 mod 32 is 1, so this equals the shift by 1 above. The sign is carried in from the left,
    // which keeps -8 negative.
    EXPECT_EQ(Int32_Sar(-8, 65), -4);
    EXPECT_EQ(UInt32_Shr(0x80000000u, 31), 1u);
    EXPECT_EQ(Int64_Shl(1, 64), 1);
    EXPECT_EQ(Int64_Sar(INT64_MIN, 63), -1);
    // 127 mod 64 is 63, which leaves just the top bit, moved down to position 0 with zeros behind
    // it.
    EXPECT_EQ(UInt64_Shr(~uint64_t{0}, 127), 1u);
    // By a byte count: 64 and more shift everything out.
    EXPECT_EQ(Int64_ShlByte(1, 63), INT64_MIN);
    EXPECT_EQ(Int64_ShlByte(1, 64), 0);
    // The count is reduced to its low byte first: 258 becomes 2, and 1 << 2 is 4. Without that
    // step 258 would count as 64 or more and give 0.
    EXPECT_EQ(Int64_ShlByte(1, 256 + 2), 4);
    // Past the width a right shift leaves copies of the sign bit: -1 for a negative value, 0 for
    // the positive one below.
    EXPECT_EQ(Int64_SarByte(-5, 200), -1);
    EXPECT_EQ(Int64_SarByte(5, 200), 0);
    EXPECT_EQ(Int64_SarByte(-8, 1), -4);
}

// ---------------------------------------------------------------------------
// In-place operators

enum class Op { Add, Sub, Mul, Div, Mod };

// One table row. The operators work in place, so expected describes the left operand afterwards,
// including a change of its kind.
struct OpCase {
    ValueRow left;
    Op op;
    ValueRow right;
    ValueRow expected;
    // Null stands for no error at all, which is checked as strictly as a message is.
    const char* errors = nullptr;  // all raised errors, joined with " | "
};

const char* OpName(Op op) {
    switch (op) {
        case Op::Add: return "+=";
        case Op::Sub: return "-=";
        case Op::Mul: return "*=";
        case Op::Div: return "/=";
        case Op::Mod: return "%=";
    }
    return "?";
}

// Changes l in place; the operators return nothing that the tests look at.
void Apply(Op op, ScriptValue& l, const ScriptValue& r) {
    switch (op) {
        case Op::Add: ScriptValue_AddAssign(l, r); break;
        case Op::Sub: ScriptValue_SubAssign(l, r); break;
        case Op::Mul: ScriptValue_MulAssign(l, r); break;
        case Op::Div: ScriptValue_DivAssign(l, r); break;
        case Op::Mod: ScriptValue_ModAssign(l, r); break;
    }
}

// Builds new operands for each row, so a row cannot be affected by what an earlier one left
// behind. The label carries the row's zero-based index in its table.
void RunOpCases(const std::vector<OpCase>& cases) {
    for (size_t n = 0; n < cases.size(); ++n) {
        const OpCase& c = cases[n];
        Val l(c.left), r(c.right);
        // Cleared after the operands are built, so that the comparison below sees just what the
        // operator raised.
        g_errors.clear();
        Apply(c.op, l.v, r.v);
        const std::string label = "case " + std::to_string(n) + " (" + OpName(c.op) + ")";
        ExpectValue(l.v, c.expected, label);
        // Compares the complete joined text, so an extra, missing or reordered error fails the
        // row.
        EXPECT_EQ(Errors(), c.errors ? c.errors : "") << label;
    }
}

// The left kind leads. An int32 left plus an int64 stays int32 and uses the low half: 0x100000002
// counts as 2, so 1 + 2 is 3. A real right side turns an integer left into a real, while a bool
// left stays bool even at value 2. A string left accepts strings only. Undefined and unset lefts
// report two errors, in the order listed, and stay as they were.
TEST_F(ValueOperatorsTest, Addition) {
    RunOpCases({
        {R(1), Op::Add, R(2.5), R(3.5)},
        {R(1), Op::Add, S("2"), R(3)},
        {R(1), Op::Add, I(2), R(3)},
        {R(1), Op::Add, L(2), R(3)},
        {R(1), Op::Add, B(1), R(2)},
        {B(1), Op::Add, R(1), B(2)},
        {R(1), Op::Add, U(), R(1), "REAL argument is undefined"},
        {R(1), Op::Add, A(), R(1), "REAL argument is array"},
        {S("ab"), Op::Add, S("cd"), S("abcd")},
        {NullText(), Op::Add, S("x"), S("x")},
        {S("x"), Op::Add, NullText(), S("x")},
        {NullText(), Op::Add, NullText(), NullText()},
        {S("2"), Op::Add, R(1), S("2"), "unable to add a number to string"},
        {S("2"), Op::Add, I(1), S("2"), "unable to add a number to string"},
        {I(INT32_MAX), Op::Add, I(1), I(INT32_MIN)},
        {I(1), Op::Add, L(0x100000002LL), I(3)},
        {I(1), Op::Add, R(2.5), R(3.5)},
        {I(1), Op::Add, B(1), I(2)},
        {I(1), Op::Add, S("41"), I(42)},
        {I(1), Op::Add, U(), I(1), "I32 argument is undefined"},
        {L(INT64_MAX), Op::Add, I(1), L(INT64_MIN)},
        {L(1), Op::Add, R(0.5), R(1.5)},
        {L(1), Op::Add, S("2"), L(3)},
        {L(1), Op::Add, A(), L(1), "INT64 argument is array"},
        {U(), Op::Add, R(1), U(),
         "unable to add undefined to a string | invalid type for += lhs= (type=5), rhs=1 (type=0)"},
        {A(), Op::Add, R(1), A(), "invalid type for += lhs={ { 1 },  } (type=2), rhs=1 (type=0)"},
        {P(0x10), Op::Add, R(1), P(0x10), "invalid type for += lhs=0000000000000010 (type=3), rhs=1 (type=0)"},
        {Unset(), Op::Add, S("t"), Unset(),
         "STRING argument is unset | invalid type for += lhs= (type=16777215), rhs=t (type=1)"},
    });
}

// Unlike addition, a string left is converted and the result is a real. Text that is not a number
// raises an error but still counts as 0, so "abc" - 1 ends as -1. An int32 left keeps its kind
// against an int64, as in addition.
TEST_F(ValueOperatorsTest, Subtraction) {
    RunOpCases({
        {R(5), Op::Sub, R(2), R(3)},
        {R(5), Op::Sub, S("2"), R(3)},
        {B(1), Op::Sub, R(3), B(-2)},
        {S("2"), Op::Sub, R(1), R(1)},
        {S("2"), Op::Sub, S("0.5"), R(1.5)},
        {S("abc"), Op::Sub, R(1), R(-1), "unable to convert string \"abc\" to number"},
        {I(INT32_MIN), Op::Sub, I(1), I(INT32_MAX)},
        {I(5), Op::Sub, R(0.5), R(4.5)},
        {I(5), Op::Sub, L(7), I(-2)},
        {L(5), Op::Sub, I(7), L(-2)},
        {L(INT64_MIN), Op::Sub, L(1), L(INT64_MAX)},
        {L(5), Op::Sub, R(0.5), R(4.5)},
        {A(), Op::Sub, R(1), A(), "invalid type for -= lhs={ { 1 },  } (type=2), rhs=1 (type=0)"},
        {P(0x20), Op::Sub, I(1), P(0x20), "invalid type for -= lhs=0000000000000020 (type=3), rhs=1 (type=7)"},
    });
}

// A string on the right is repeated by the number on the left, with the count cut to a whole
// number: 2.9 gives two copies. Zero, negative and NaN counts give an empty text, not a null one.
// For numbers, int32 times int64 widens to int64, where addition would narrow, and -3 * INT64_MAX
// wraps to INT64_MIN + 3.
TEST_F(ValueOperatorsTest, MultiplicationAndTextRepetition) {
    RunOpCases({
        {R(3), Op::Mul, S("ab"), S("ababab")},
        {I(2), Op::Mul, S("xy"), S("xyxy")},
        {L(2), Op::Mul, S("z"), S("zz")},
        {B(1), Op::Mul, S("q"), S("q")},
        {R(2.9), Op::Mul, S("ab"), S("abab")},
        {R(0), Op::Mul, S("ab"), S("")},
        {R(-2), Op::Mul, S("ab"), S("")},
        {R(kNaN), Op::Mul, S("ab"), S("")},
        {R(4), Op::Mul, NullText(), S("")},
        {S("ab"), Op::Mul, R(3), S("ab"), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        {R(2), Op::Mul, R(3.5), R(7)},
        {B(1), Op::Mul, R(3), B(3)},
        {I(65536), Op::Mul, I(65536), I(0)},
        {I(-3), Op::Mul, I(5), I(-15)},
        {I(3), Op::Mul, L(4), L(12)},
        {I(-3), Op::Mul, L(INT64_MAX), L(INT64_MIN + 3)},  // wraps
        {I(3), Op::Mul, R(0.5), R(1.5)},
        {I(3), Op::Mul, B(1), R(3)},
        {L(INT64_MAX), Op::Mul, L(2), L(-2)},
        {L(3), Op::Mul, I(-2), L(-6)},
        {L(3), Op::Mul, R(0.5), R(1.5)},
        {U(), Op::Mul, R(2), U(),
         "unable to add undefined to a string | invalid type for *= lhs= (type=5), rhs=2 (type=0)"},
    });
}

// A zero divisor is an error just between integers, where the result is 0 in the wider kind. Once
// a real is involved the IEEE result stands without a message: 1 / 0 is infinity, 0 / 0 is NaN. A
// pointer divisor is accepted for an int32 left, giving the real 3.5 for 7 / 2, but rejected for
// real and int64 lefts.
TEST_F(ValueOperatorsTest, Division) {
    RunOpCases({
        {R(1), Op::Div, R(0), R(kInf)},
        {R(-1), Op::Div, I(0), R(-kInf)},
        {R(0), Op::Div, R(0), R(kNaN)},
        {R(7), Op::Div, S("2"), R(3.5)},
        {B(1), Op::Div, R(4), B(0.25)},
        {R(1), Op::Div, P(0x10), R(1), "invalid type for /= lhs=1 (type=0), rhs=0000000000000010 (type=3)"},
        {S("9"), Op::Div, R(2), R(4.5)},
        {I(7), Op::Div, I(2), I(3)},
        {I(-7), Op::Div, I(2), I(-3)},
        {I(INT32_MIN), Op::Div, I(-1), I(INT32_MIN)},
        {I(7), Op::Div, I(0), I(0), "Divide by zero"},
        {I(7), Op::Div, L(2), L(3)},
        {I(7), Op::Div, L(0), L(0), "Divide by zero"},
        {I(7), Op::Div, R(2), R(3.5)},
        {I(7), Op::Div, R(0), R(kInf)},
        {I(7), Op::Div, P(2), R(3.5)},
        {L(7), Op::Div, P(2), L(7), "invalid type for /= lhs=7 (type=10), rhs=0000000000000002 (type=3)"},
        {L(INT64_MIN), Op::Div, L(-1), L(INT64_MIN)},
        {L(-7), Op::Div, I(2), L(-3)},
        {L(7), Op::Div, I(0), L(0), "Divide by zero"},
        {L(7), Op::Div, R(2), R(3.5)},
        {A(), Op::Div, R(1), A(), "invalid type for /= lhs={ { 1 },  } (type=2), rhs=1 (type=0)"},
    });
}

// Here a zero divisor is an error for reals too; they become NaN and integers become 0. The sign
// follows the dividend, so 7 % -3 is 1 and -7 % 3 is -1. An int32 left with an int64 right widens
// even in the zero case.
TEST_F(ValueOperatorsTest, Remainder) {
    RunOpCases({
        {R(7), Op::Mod, R(-3), R(1)},
        {R(-7), Op::Mod, R(3), R(-1)},
        {R(7.5), Op::Mod, R(2), R(1.5)},
        {B(1), Op::Mod, R(0.75), B(0.25)},
        {R(1), Op::Mod, R(0), R(kNaN), "unable to mod by 0"},
        {R(1), Op::Mod, I(0), R(kNaN), "unable to mod by 0"},
        {R(1), Op::Mod, P(2), R(1), "invalid type for %= lhs=1 (type=0), rhs=0000000000000002 (type=3)"},
        {S("7"), Op::Mod, R(4), R(3)},
        {S("7"), Op::Mod, R(0), R(kNaN), "unable to mod by 0"},
        {I(-7), Op::Mod, I(2), I(-1)},
        {I(7), Op::Mod, I(-3), I(1)},
        {I(INT32_MIN), Op::Mod, I(-1), I(0)},
        {I(7), Op::Mod, I(0), I(0), "unable to mod by 0"},
        {I(7), Op::Mod, L(4), L(3)},
        {I(7), Op::Mod, L(0), L(0), "unable to mod by 0"},
        {I(7), Op::Mod, R(2.5), R(2)},
        {I(7), Op::Mod, R(0), R(kNaN), "unable to mod by 0"},
        {I(7), Op::Mod, P(1), I(7), "invalid type for %= lhs=7 (type=7), rhs=0000000000000001 (type=3)"},
        {L(-7), Op::Mod, I(3), L(-1)},
        {L(INT64_MIN), Op::Mod, L(-1), L(0)},
        {L(7), Op::Mod, L(0), L(0), "unable to mod by 0"},
        {L(7), Op::Mod, R(2.5), R(2)},
        {L(7), Op::Mod, R(0), R(kNaN), "unable to mod by 0"},
        {U(), Op::Mod, R(1), U(),
         "unable to add undefined to a string | invalid type for %= lhs= (type=5), rhs=1 (type=0)"},
    });
}

TEST_F(ValueOperatorsTest, TypedAdditionsLookAtTheWholeKindWord) {
    struct Case {
        ValueRow left;
        // Also decides which operand field counts: n for the two integer additions, x for the
        // double one. The other field is 0 and ignored.
        int which;  // 0 int32, 1 int64, 2 double
        int64_t n;
        double x;
        ValueRow expected;
        const char* errors;
    } cases[] = {
        {R(1), 0, 2, 0, R(3), nullptr},
        {B(1), 0, 2, 0, B(3), nullptr},
        {I(INT32_MAX), 0, 1, 0, I(INT32_MIN), nullptr},
        {L(1), 0, -2, 0, L(-1), nullptr},
        {S("a"), 0, 1, 0, S("a"), "unable to add a number to string"},
        {A(), 0, 2, 0, A(), "invalid type for += lhs={ { 1 },  } (type=2), rhs=2 (type=0)"},
        {R(1), 1, int64_t{1} << 40, 0, R(1 + 1099511627776.0), nullptr},
        {I(1), 1, 0x100000002LL, 0, I(3), nullptr},
        {L(1), 1, INT64_MAX, 0, L(INT64_MIN), nullptr},
        {S("a"), 1, 1, 0, S("a"), "unable to add a number to string"},
        {A(), 1, 5, 0, A(), "invalid type for += lhs={ { 1 },  } (type=2), rhs=5 (type=10)"},
        {R(1), 2, 0, 0.5, R(1.5), nullptr},
        {I(1), 2, 0, 2.5, R(3.5), nullptr},
        {L(2), 2, 0, 0.5, R(2.5), nullptr},
        {S("a"), 2, 0, 0.5, S("a"), "unable to add a number to string"},
        {U(), 2, 0, 0.5, U(),
         "unable to add undefined to a string | invalid type for += lhs= (type=5), rhs=0.50 (type=0)"},
    };
    // Has its own loop because the right operand is a plain C++ number, not a ValueRow. The
    // messages show how it is reported: an int32 appears as type 0, a real, while an int64 appears
    // as type 10.
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        const Case& c = cases[n];
        Val l(c.left);
        g_errors.clear();
        switch (c.which) {
            case 0: ScriptValue_AddAssignInt(l.v, static_cast<int32_t>(c.n)); break;
            case 1: ScriptValue_AddAssignInt64(l.v, c.n); break;
            default: ScriptValue_AddAssignReal(l.v, c.x); break;
        }
        ExpectValue(l.v, c.expected, "case " + std::to_string(n));
        EXPECT_EQ(Errors(), c.errors ? c.errors : "") << "case " << n;
    }

    // A number whose kind word carries upper bits is not a number to these.
    Val tagged(R(1));
    // This bit lies outside the kind number: the message below still prints type=0, yet the typed
    // addition refuses the value and leaves it at 1.
    tagged.v.kind |= 0x01000000u;
    g_errors.clear();
    ScriptValue_AddAssignInt(tagged.v, 2);
    EXPECT_EQ(tagged.v.real, 1.0);
    EXPECT_EQ(Errors(), "invalid type for += lhs=1 (type=0), rhs=2 (type=0)");
    // The general operator masks them off.
    g_errors.clear();
    Val two(R(2));
    ScriptValue_AddAssign(tagged.v, two.v);
    EXPECT_EQ(tagged.v.real, 3.0);
    // The sum is written without losing the upper bits of the left kind word.
    EXPECT_EQ(tagged.v.kind, kKindReal | 0x01000000u);
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

// With both operands the same object, the right side must be read in full before the left is
// released or overwritten. Otherwise "ab" += itself would read freed text, and "5" -= itself could
// see a half-converted operand.
TEST_F(ValueOperatorsTest, OperandsMayBeTheSameValue) {
    Val s(S("ab"));
    ScriptValue_AddAssign(s.v, s.v);
    EXPECT_STREQ(s.v.GetStringText(), "abab");
    Val n(S("5"));
    ScriptValue_SubAssign(n.v, n.v);
    EXPECT_EQ(n.v.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(n.v.real, 0.0);
    Val i(I(-6));
    ScriptValue_MulAssign(i.v, i.v);
    EXPECT_EQ(i.v.i32, 36);
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

TEST_F(ValueOperatorsTest, ConcatenationLeavesSharedTextAlone) {
    Val a(S("left"));
    Val b(R(0));
    // Replaces b's number with a second reference to a's text, which makes the append below a test
    // of shared data.
    b.v.Assign(a.v);  // shares the record
    Val tail(S("+"));
    ScriptValue_AddAssign(a.v, tail.v);
    EXPECT_STREQ(a.v.GetStringText(), "left+");
    EXPECT_STREQ(b.v.GetStringText(), "left");
    // The append gave a a record of its own and dropped its reference to the old one, so b is the
    // sole holder left.
    EXPECT_EQ(b.v.str->refCount, 1);
    EXPECT_EQ(a.v.str->length, 5);
}

TEST_F(ValueOperatorsTest, TextRepetitionTooLongIsAnError) {
    Val times(R(1e9));
    Val text(S("abc"));
    // Three bytes times 1e9 is 3,000,000,000, more than the INT32_MAX of 2,147,483,647 that a
    // length field can hold. The operator refuses and leaves the count as a real.
    ScriptValue_MulAssign(times.v, text.v);
    EXPECT_EQ(times.v.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(times.v.real, 1e9);
    EXPECT_EQ(Errors(), "unable to repeat a string of 3 bytes 1000000000 times: the result is too long");

    // A large but allowed repetition: 100,000 copies of 10 bytes make 1,000,000.
    Val big(I(100000));
    Val unit(S("0123456789"));
    ScriptValue_MulAssign(big.v, unit.v);
    ASSERT_EQ(big.v.Kind(), static_cast<uint32_t>(kKindString));
    ASSERT_EQ(big.v.str->length, 1000000);
    // Checks that no zero byte sits inside the text and that the terminator is right after the
    // last copy; the next line checks that the last copy is whole.
    EXPECT_EQ(std::strlen(big.v.GetStringText()), 1000000u);
    EXPECT_EQ(std::memcmp(big.v.GetStringText() + 999990, "0123456789", 10), 0);
}

// A joined text longer than a record's length field can count keeps
// INT32_MAX, as every other producer of such a text does, not a negative
// length.
TEST_F(ValueOperatorsTest, AJoinPastTheLengthFieldKeepsTheLargestCount) {
    longtext::LongerThanALengthCounts text;
    ASSERT_TRUE(text.Made());
    Val left;
    // The value the default Val holds is let go before it is overwritten by the long text.
    left.v.Free();
    left.v = text.Value();
    Val right(S("y"));
    ScriptValue_AddAssign(left.v, right.v);
    EXPECT_EQ(Errors(), "");
    ASSERT_EQ(left.v.Kind(), static_cast<uint32_t>(kKindString));
    ASSERT_NE(left.v.str, nullptr);
    ASSERT_NE(left.v.str->text, nullptr);
    // The stored length is a capped count here, so the checks below measure the text itself with
    // strlen.
    EXPECT_EQ(left.v.str->length, INT32_MAX);
    EXPECT_EQ(std::strlen(left.v.GetStringText()), text.Length() + 1);
    // The appended byte sits at the true end of the left text. A join that trusted the capped
    // length would have put it at index INT32_MAX or cut the text there.
    EXPECT_EQ(left.v.GetStringText()[text.Length()], 'y');
}

TEST_F(ValueOperatorsTest, StringConcat) {
    char* both = String_Concat("ab", "cd");
    EXPECT_STREQ(both, "abcd");
    // A null side counts as empty, but the result is still a buffer of its own, as the MM_FREE
    // below requires; the literal itself could not be freed.
    char* left = String_Concat("ab", nullptr);
    EXPECT_STREQ(left, "ab");
    char* right = String_Concat(nullptr, "cd");
    EXPECT_STREQ(right, "cd");
    // Two null sides give null rather than an empty buffer, so there is nothing to release.
    EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
    MM_FREE(both);
    MM_FREE(left);
    MM_FREE(right);
}

// ---------------------------------------------------------------------------
// Two-operand entry points

TEST_F(ValueOperatorsTest, EntryPoints) {
    // Shared by the rows below, several of which use the same value, so an entry point that
    // changed its operand would upset later rows as well.
    Val i1(I(1)), i2(I(2)), i5(I(5)), i7(I(7)), i0(I(0)), r1(R(1)), rm7(R(-7)), s2(S("2")), s4(S("4")), sab(S("ab")),
        sa(S("a")), sb(S("b"));
    struct Case {
        const char* name;
        // Delays the call until the loop, where a Result takes the returned value and frees it at
        // the end of that pass.
        std::function<ScriptValue()> run;
        ValueRow expected;
    };
    // The suffix letters give the operand types, and kinds can differ from the value-to-value
    // form. An int on the left acts as a real: Add_IV(1, 2) is the real 3, while Add_LV keeps
    // int64. An int on the right keeps int32 in Add_VI but gives a real in Sub_VI and Mul_VI.
    // Add_VL narrows 0x100000001 to 1, so 1 + 1 is 2.
    const Case cases[] = {
        {"Add_VV", [&] { return ScriptValue_Add_VV(sa.v, sb.v); }, S("ab")},
        {"Add_VV numbers", [&] { return ScriptValue_Add_VV(i1.v, i2.v); }, I(3)},
        {"Add_IV", [&] { return ScriptValue_Add_IV(1, i2.v); }, R(3)},
        {"Add_IV string", [&] { return ScriptValue_Add_IV(1, s2.v); }, R(3)},
        {"Add_FV", [&] { return ScriptValue_Add_FV(1.5f, r1.v); }, R(2.5)},
        {"Add_DV", [&] { return ScriptValue_Add_DV(0.25, i1.v); }, R(1.25)},
        {"Add_LV", [&] { return ScriptValue_Add_LV(5, i1.v); }, L(6)},
        {"Add_VI", [&] { return ScriptValue_Add_VI(i1.v, 2); }, I(3)},
        {"Add_VL", [&] { return ScriptValue_Add_VL(i1.v, 0x100000001LL); }, I(2)},
        {"Add_VF", [&] { return ScriptValue_Add_VF(i1.v, 0.5f); }, R(1.5)},
        {"Add_VD", [&] { return ScriptValue_Add_VD(i1.v, 2.5); }, R(3.5)},
        {"Sub_VV", [&] { return ScriptValue_Sub_VV(s4.v, i1.v); }, R(3)},
        {"Sub_IV", [&] { return ScriptValue_Sub_IV(10, i7.v); }, R(3)},
        {"Sub_DV", [&] { return ScriptValue_Sub_DV(10, s4.v); }, R(6)},
        {"Sub_VI", [&] { return ScriptValue_Sub_VI(i5.v, 2); }, R(3)},
        {"Sub_VL", [&] { return ScriptValue_Sub_VL(i5.v, 2); }, I(3)},
        {"Sub_VF", [&] { return ScriptValue_Sub_VF(r1.v, 0.5f); }, R(0.5)},
        {"Sub_VD", [&] { return ScriptValue_Sub_VD(i7.v, 0.5); }, R(6.5)},
        {"Mul_VV", [&] { return ScriptValue_Mul_VV(i5.v, i7.v); }, I(35)},
        {"Mul_IV", [&] { return ScriptValue_Mul_IV(3, sab.v); }, S("ababab")},
        {"Mul_DV", [&] { return ScriptValue_Mul_DV(0.5, i7.v); }, R(3.5)},
        {"Mul_LV", [&] { return ScriptValue_Mul_LV(2, i5.v); }, L(10)},
        {"Mul_VI", [&] { return ScriptValue_Mul_VI(i5.v, 2); }, R(10)},
        {"Mul_VL", [&] { return ScriptValue_Mul_VL(i5.v, 2); }, L(10)},
        {"Mul_VD", [&] { return ScriptValue_Mul_VD(i5.v, 0.5); }, R(2.5)},
        {"Div_VV", [&] { return ScriptValue_Div_VV(i7.v, i2.v); }, I(3)},
        {"Div_VD", [&] { return ScriptValue_Div_VD(i7.v, 2); }, R(3.5)},
        {"Div_DV", [&] { return ScriptValue_Div_DV(1, i0.v); }, R(kInf)},
        {"Mod_VI", [&] { return ScriptValue_Mod_VI(rm7.v, 3); }, R(-1)},
    };
    for (const Case& c : cases) {
        Result r(c.run());
        ExpectValue(r.v, c.expected, c.name);
    }
    // The left operands are untouched.
    EXPECT_STREQ(sa.v.GetStringText(), "a");
    // The joined result was built apart from this record, so no reference to it remains once the
    // results are freed.
    EXPECT_EQ(sa.v.str->refCount, 1);
    EXPECT_EQ(i1.v.i32, 1);
    // Errors are not cleared between rows, so this one check covers the whole table, including the
    // real division by zero.
    EXPECT_TRUE(g_errors.empty()) << Errors();

    // A type error leaves the result a copy of the left operand.
    Val arr(A());
    {
        Result r(ScriptValue_Add_VI(arr.v, 1));
        EXPECT_EQ(r.v.Kind(), static_cast<uint32_t>(kKindArray));
        // The copy shares the array record instead of duplicating it, hence the count of 2 while
        // the Result is alive.
        EXPECT_EQ(r.v.arr, arr.v.arr);
        EXPECT_EQ(arr.v.arr->refCount, 2);
    }
    // The inner scope has ended, and the Result's Free gave back its reference.
    EXPECT_EQ(arr.v.arr->refCount, 1);
    EXPECT_EQ(Errors(), "invalid type for += lhs={ { 1 },  } (type=2), rhs=1 (type=0)");
}

}  // namespace value_operators
