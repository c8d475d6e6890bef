// Abstract and strict equality and the relational comparison over the
// engine's value kinds, with objects answering through their default value.
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>

#include "engine/javascript/Equality.h"
#include "tests/engine/javascript/TypeConversionTestSupport.h"

namespace equality_test {

// Declared one by one: the test files are compiled together, and names
// brought in by a directive would clash with other files' helpers.
using convtest::ConversionTest;
using convtest::g_default;
using convtest::g_wrapped;
using convtest::I32;
using convtest::I64;
using convtest::Kind;
using convtest::Null;
using convtest::RecordingConsole;
using jstest::Bool;
using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;

// Tables of operand pairs go through the three comparison routines, and objects take part through
// a default value that DefaultValueGives sets. Loose and Less fold the status code and the result
// into one int, so a table row needs a single expected number. g_default records which objects
// were asked for their default value and with which hint, which shows the order of conversion or
// that none took place. A failed comparison may leave a pending exception, which ExpectTypeError
// checks and then clears for the steps after it.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Owns the strings that the tests make and holds the helpers that turn each comparison into one
// comparable number.
class EqualityTest : public ConversionTest {
protected:
    void TearDown() override {
        // The strings are released first, while the base fixture is still set up.
        for (ScriptValue& s : m_strings) s.Free();
        ConversionTest::TearDown();
    }
    // A string value released at the end of the test.
    const ScriptValue& S(const char* text) {
        m_strings.push_back(Str(text));
        return m_strings.back();
    }

    // -1 when the routine returned a non-zero code, else 1 or 0.
    static int Loose(const ScriptValue& x, const ScriptValue& y) {
        // The preset -5 is neither answer, so a routine that returns 0 without writing a result
        // shows up as 99. It also supplies the real kind, which the routine leaves alone.
        ScriptValue out = Num(-5.0);
        const int status = JS_AbstractEquals(out, x, y);
        // Code 1 becomes -1 and code 2 becomes -2, so a failure cannot be mistaken for the answers
        // 0 and 1.
        if (status != 0) return -status;
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindReal));  // the kind is the caller's
        return out.real == 1.0 ? 1 : (out.real == 0.0 ? 0 : 99);
    }
    // 1 for true, 0 for false, 2 for undefined, minus the code on failure.
    static int Less(const ScriptValue& x, const ScriptValue& y, bool leftFirst = true) {
        ScriptValue out;
        // Unlike in Loose, the result starts unset, so the relational routine has to set the kind
        // itself, to real or to undefined.
        out.InitUnset();
        const int status = JS_RelationalCompare(out, x, y, leftFirst);
        if (status != 0) return -status;
        if (out.Kind() == kKindUndefined) return 2;
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindReal));
        return out.real == 1.0 ? 1 : (out.real == 0.0 ? 0 : 99);
    }

    // The pending exception is a TypeError with that message.
    static void ExpectTypeError(const char* message) {
        // An ASSERT that fails here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(JS_ExceptionPending);
        ASSERT_EQ(JS_PendingException.Kind(), static_cast<uint32_t>(kKindObject));
        EXPECT_EQ(JS_PendingException.obj->prototype, TypeErrorPrototype);
        EXPECT_EQ(jstest::GetText(JS_PendingException.obj, "message"), message);
        // Clearing the state lets a later check in the same test that nothing is pending speak for
        // its own step alone.
        JS_ResetExceptionState();
    }

    // A deque keeps references to its elements valid when more are added at the end. Calls such as
    // greaterEqual(S("b"), S("a")) hold two of them at once, and a vector could move the first
    // while adding the second.
    std::deque<ScriptValue> m_strings;
};

TEST_F(EqualityTest, AbstractEqualityOfPrimitives) {
    struct Case {
        ScriptValue x, y;
        int equal;
        const char* what;
    };
    // Texts become numbers when they meet a number: ' 0x10 ' loses its spaces and reads as 16, and
    // '' reads as 0. Null and undefined equal each other but not 0 or false. The rows with an
    // int32 or int64 operand all expect 0, even for the same kind and value, which differs from
    // strict equality below.
    const Case cases[] = {
        {Null(), Undef(), 1, "null == undefined"},
        {Undef(), Null(), 1, "undefined == null"},
        {Null(), Null(), 1, "null == null"},
        {Undef(), Undef(), 1, "undefined == undefined"},
        {Null(), Num(0), 0, "null == 0"},
        {Undef(), Num(0), 0, "undefined == 0"},
        {S("1"), Num(1), 1, "'1' == 1"},
        {Num(1), S("1"), 1, "1 == '1'"},
        {Num(16), S(" 0x10 "), 1, "16 == ' 0x10 '"},
        {Num(0), S(""), 1, "0 == ''"},
        {S("abc"), Num(kNaN), 0, "'abc' == NaN"},
        {Num(kNaN), Num(kNaN), 0, "NaN == NaN"},
        {Num(0.0), Num(-0.0), 1, "0 == -0"},
        {Bool(true), Num(1), 1, "true == 1"},
        {Num(1), Bool(true), 1, "1 == true"},
        {Bool(true), S("1"), 1, "true == '1'"},
        {Bool(false), S(""), 1, "false == ''"},
        {Bool(true), Bool(true), 1, "true == true"},
        {Bool(true), Bool(false), 0, "true == false"},
        {Bool(false), Undef(), 0, "false == undefined"},
        {Null(), Bool(false), 0, "null == false"},
        {S("ab"), S("ab"), 1, "'ab' == 'ab'"},
        {S("ab"), S("ab "), 0, "'ab' == 'ab '"},
        {S(""), S(""), 1, "'' == ''"},
        {I32(5), Num(5), 0, "int32 5 == 5"},
        {Num(5), I32(5), 0, "5 == int32 5"},
        {I32(5), I32(5), 0, "int32 5 == int32 5"},
        {I64(5), I64(5), 0, "int64 5 == int64 5"},
        {I32(1), Bool(true), 0, "int32 1 == true"},  // true becomes the number 1, a different kind
        {Kind(kKindPtr), Kind(kKindPtr), 0, "engine pointer == itself"},
    };
    for (const Case& c : cases) EXPECT_EQ(Loose(c.x, c.y), c.equal) << c.what;
    // Kinds that the comparison does not handle, such as the engine pointer, count as unequal
    // without a report or an exception.
    EXPECT_TRUE(jstest::g_fatal.empty());
    EXPECT_FALSE(JS_ExceptionPending);
}

TEST_F(EqualityTest, AbstractEqualityConvertsObjectsAgainstNumbersAndTexts) {
    ZNObjectBase* a = NewBareObject();
    ZNObjectBase* b = NewBareObject();
    // From here each object converts to 5, whichever object is asked.
    DefaultValueGives(ConversionStatus_Done, Num(5.0));
    EXPECT_EQ(Loose(Obj(a), Num(5)), 1);
    EXPECT_EQ(Loose(Num(5), Obj(a)), 1);
    EXPECT_EQ(Loose(Obj(a), S("5")), 1);
    EXPECT_EQ(Loose(S("5"), Obj(a)), 1);
    EXPECT_EQ(Loose(Obj(a), Num(6)), 0);
    EXPECT_EQ(Loose(Bool(false), Obj(a)), 0);  // false becomes 0, then the object 5
    // The hint is 0 whether the object stood on the left or on the right.
    for (int hint : g_default.hints) EXPECT_EQ(hint, 0);

    // Emptied so that the check below covers just the next four comparisons, which must be settled
    // by identity or by kind without asking an object for its value.
    g_default.hints.clear();
    EXPECT_EQ(Loose(Obj(a), Obj(a)), 1);
    EXPECT_EQ(Loose(Obj(a), Obj(b)), 0);  // same contents, different objects
    EXPECT_EQ(Loose(Obj(a), Null()), 0);
    EXPECT_EQ(Loose(Undef(), Obj(a)), 0);
    EXPECT_TRUE(g_default.hints.empty());

    DefaultValueGives(ConversionStatus_Done, S("x"));
    EXPECT_EQ(Loose(Obj(a), S("x")), 1);
    // The object gives 'x', which has no number value and becomes NaN, so the answer is unequal
    // and not a failure.
    EXPECT_EQ(Loose(Num(1), Obj(a)), 0);
    EXPECT_FALSE(JS_ExceptionPending);
}

TEST_F(EqualityTest, AbstractEqualityFailuresThrowOrPassTheThrowOn) {
    ZNObjectBase* a = NewBareObject();
    // Status Failed means that no primitive came back and nothing was thrown, so the comparison
    // throws its own TypeError and returns 1. The message names the side on which the object
    // stood.
    DefaultValueGives(ConversionStatus_Failed, Num(0));
    EXPECT_EQ(Loose(Obj(a), Num(1)), -1);
    ExpectTypeError("Failed to convert left-hand-side of == to a primitive.");
    EXPECT_EQ(Loose(S("1"), Obj(a)), -1);
    ExpectTypeError("Failed to convert right-hand-side of == to a primitive.");

    // A default value that is itself an object cannot settle the comparison.
    DefaultValueGives(ConversionStatus_Done, Obj(a));
    EXPECT_EQ(Loose(Num(1), Obj(a)), -1);
    ExpectTypeError("Failed to convert right-hand-side of == to a primitive.");

    DefaultValueGives(ConversionStatus_Thrown, Num(0));
    // Code 2 passes on a throw that has already happened, and a second exception here would
    // replace the first.
    EXPECT_EQ(Loose(Num(1), Obj(a)), -2);
    EXPECT_FALSE(JS_ExceptionPending);  // nothing thrown here: the routine that threw owns it
}

TEST_F(EqualityTest, StrictEqualityGroupsTheNumberKinds) {
    ZNObjectBase* a = NewBareObject();
    ZNObjectBase* b = NewBareObject();
    struct Case {
        ScriptValue x, y;
        bool equal;
        const char* what;
    };
    // Booleans, int32, int64 and real values form one group and compare by number, so true === 1
    // and int32 5 === 5 hold. The value 2^40 is 1099511627776, whose low 32 bits are all zero, so
    // narrowing the int64 would be noticed. Engine pointers and unset values are not equal even to
    // their own kind.
    const Case cases[] = {
        {Bool(true), Num(1), true, "true === 1"},
        {Num(0), Bool(false), true, "0 === false"},
        {S("1"), Num(1), false, "'1' === 1"},
        {Null(), Undef(), false, "null === undefined"},
        {Null(), Null(), true, "null === null"},
        {Undef(), Undef(), true, "undefined === undefined"},
        {Num(kNaN), Num(kNaN), false, "NaN === NaN"},
        {Num(-0.0), Num(0.0), true, "-0 === 0"},
        {I32(5), Num(5), true, "int32 5 === 5"},
        {Num(5), I32(5), true, "5 === int32 5"},
        {I64(int64_t{1} << 40), Num(1099511627776.0), true, "int64 2^40 === 2^40"},
        {I32(5), I64(6), false, "int32 5 === int64 6"},
        {S("ab"), S("ab"), true, "'ab' === 'ab'"},
        {S("ab"), S("abc"), false, "'ab' === 'abc'"},
        {Obj(a), Obj(a), true, "a === a"},
        {Obj(a), Obj(b), false, "a === b"},
        {Kind(kKindPtr), Kind(kKindPtr), false, "engine pointer === itself"},
        {Kind(kKindUnset), Kind(kKindUnset), false, "unset === unset"},
    };
    for (const Case& c : cases) EXPECT_EQ(JS_StrictEquals(c.x, c.y), c.equal) << c.what;
    EXPECT_TRUE(g_default.hints.empty());  // strict equality converts nothing
}

TEST_F(EqualityTest, RelationalComparison) {
    struct Case {
        ScriptValue x, y;
        int less;  // 1 true, 0 false, 2 undefined
        const char* what;
    };
    // Two texts compare by content, anything else by number: '10' < '9' holds because '1' sorts
    // before '9', while 10 < '9' compares 10 with 9. The UTF-8 bytes EF and F0 put U+FF61 before
    // U+1F600, whereas the UTF-16 surrogate D83D would sort before FF61. In 'aé' against 'aèz' the
    // bytes A9 and A8 decide before the length does. 'x' and undefined become NaN, which gives 2.
    const Case cases[] = {
        {S("a"), S("b"), 1, "'a' < 'b'"},
        {S("ab"), S("abc"), 1, "'ab' < 'abc'"},
        {S(""), S("a"), 1, "'' < 'a'"},
        {S("abc"), S("ab"), 0, "'abc' < 'ab'"},
        {S("a"), S("a"), 0, "'a' < 'a'"},
        {S("Z"), S("a"), 1, "'Z' < 'a'"},
        {S("10"), S("9"), 1, "'10' < '9'"},
        {Num(10), S("9"), 0, "10 < '9'"},
        // U+FF61 against U+1F600: code point order, unlike UTF-16 units.
        {S("\xEF\xBD\xA1"), S("\xF0\x9F\x98\x80"), 1, "U+FF61 < U+1F600"},
        {S("\xF0\x9F\x98\x80"), S("\xEF\xBD\xA1"), 0, "U+1F600 < U+FF61"},
        {S("a\xC3\xA9"), S("a\xC3\xA8z"), 0, "'aé' < 'aèz'"},
        {Num(1), Num(kNaN), 2, "1 < NaN"},
        {Num(kNaN), Num(1), 2, "NaN < 1"},
        {S("x"), Num(1), 2, "'x' < 1"},
        {Undef(), Num(1), 2, "undefined < 1"},
        {Num(-kInf), Num(5), 1, "-Infinity < 5"},
        {Num(5), Num(kInf), 1, "5 < Infinity"},
        {Num(kInf), Num(kInf), 0, "Infinity < Infinity"},
        {Num(-kInf), Num(-kInf), 0, "-Infinity < -Infinity"},
        {Num(kInf), Num(5), 0, "Infinity < 5"},
        {Num(5), Num(-kInf), 0, "5 < -Infinity"},
        {Num(-0.0), Num(0.0), 0, "-0 < 0"},
        {Num(0.0), Num(-0.0), 0, "0 < -0"},
        {Num(1), Num(2), 1, "1 < 2"},
        {Num(2), Num(1), 0, "2 < 1"},
        {Null(), Num(1), 1, "null < 1"},
        {Bool(false), Bool(true), 1, "false < true"},
        {I32(-3), I64(2), 1, "int32 -3 < int64 2"},
        {S("2"), Num(10), 1, "'2' < 10"},
    };
    for (const Case& c : cases) EXPECT_EQ(Less(c.x, c.y), c.less) << c.what;
    EXPECT_TRUE(jstest::g_fatal.empty());
}

// lessEqual swaps its operands and passes false for leftFirst, so the operand written on the left
// is still the first to be converted.
TEST_F(EqualityTest, OperatorsReadTheComparisonAsTheInterpreterDoes) {
    // <= is "not (y < x)" and >= is "not (x < y)", both false when a NaN takes part.
    auto lessEqual = [&](const ScriptValue& x, const ScriptValue& y) { return Less(y, x, false) == 0; };
    // The test is for 0 and not for "other than 1": with NaN, Less gives 2, and reading that as
    // "not less" would make the operator true.
    auto greaterEqual = [&](const ScriptValue& x, const ScriptValue& y) { return Less(x, y, true) == 0; };
    EXPECT_TRUE(lessEqual(Num(-0.0), Num(0.0)));
    EXPECT_TRUE(lessEqual(Num(1), Num(1)));
    EXPECT_FALSE(lessEqual(Num(kNaN), Num(1)));
    EXPECT_FALSE(greaterEqual(Num(1), Num(kNaN)));
    EXPECT_TRUE(greaterEqual(S("b"), S("a")));
    EXPECT_FALSE(greaterEqual(S("a"), S("b")));
}

TEST_F(EqualityTest, RelationalComparisonConvertsInTheOrderAsked) {
    ZNObjectBase* a = NewBareObject();
    ZNObjectBase* b = NewBareObject();
    DefaultValueGives(ConversionStatus_Done, Num(3));
    // Both objects give 3, and 3 < 3 is false. The answer matters less than the recorded list of
    // objects, which shows who was asked first.
    EXPECT_EQ(Less(Obj(a), Obj(b), true), 0);
    ASSERT_EQ(g_default.objects.size(), 2u);
    EXPECT_EQ(g_default.objects[0], a);
    EXPECT_EQ(g_default.objects[1], b);
    for (int hint : g_default.hints) EXPECT_EQ(hint, 0);

    g_default.objects.clear();
    // The same operands with leftFirst false: b is asked first, though it stays the right-hand
    // side of the comparison.
    EXPECT_EQ(Less(Obj(a), Obj(b), false), 0);
    ASSERT_EQ(g_default.objects.size(), 2u);
    EXPECT_EQ(g_default.objects[0], b);
    EXPECT_EQ(g_default.objects[1], a);

    // The object still gives 3 here, and 3 < 4.
    EXPECT_EQ(Less(Obj(a), Num(4)), 1);
    DefaultValueGives(ConversionStatus_Done, S("b"));
    EXPECT_EQ(Less(S("a"), Obj(a)), 1);  // two texts compare as texts
}

TEST_F(EqualityTest, RelationalComparisonFailures) {
    ZNObjectBase* a = NewBareObject();
    DefaultValueGives(ConversionStatus_Failed, Num(0));
    // The object is the sole operand that needs converting, so both orders must end with the same
    // code and message.
    for (bool leftFirst : {true, false}) {
        EXPECT_EQ(Less(Num(1), Obj(a), leftFirst), -1);
        ExpectTypeError("Comparison failed to convert left argument to primitive value.");
    }
    DefaultValueGives(ConversionStatus_Thrown, Num(0));
    // As with equality, code 2 means that the conversion has thrown, and no new exception is made.
    EXPECT_EQ(Less(Obj(a), Num(1)), -2);
    EXPECT_FALSE(JS_ExceptionPending);

    // The first conversion that fails ends the comparison before the other operand is asked.
    g_default.objects.clear();
    ZNObjectBase* b = NewBareObject();
    // With leftFirst false, b is asked first and its failure ends the comparison, so a is missing
    // from the record.
    EXPECT_EQ(Less(Obj(a), Obj(b), false), -2);
    ASSERT_EQ(g_default.objects.size(), 1u);
    EXPECT_EQ(g_default.objects[0], b);

    jstest::g_fatal.clear();  // the uncaught throws above are reported
    // A kind that cannot become a primitive is reported as an error and fails with code 1, the
    // code that a failed default value gives.
    EXPECT_EQ(Less(Kind(kKindVec3), Num(1)), -1);
    EXPECT_TRUE(Reported("unhandled type for F_JS_ToPrimitive (4)"));
}

}  // namespace equality_test
