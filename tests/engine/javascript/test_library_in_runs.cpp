// The library called as a script calls it, inside interpreter runs: string
// positions of any size, the texts of toPrecision, toFixed and
// toExponential, a descriptor whose getter throws, frozen and sealed Arrays,
// elements that stay writable, an arguments object's elements in one place,
// defines that name no value or set an Array's length, length writes that
// keep sealed elements, and a sort by an engine built-in taking the running
// code's instance.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/FixedExponentialTexts.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/PrecisionTexts.h"
#include "tests/engine/javascript/ScriptSteps.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace libraryinrunstest {

namespace si = standin;
using jstest::Value;
using scriptsteps::CallMethod;
using scriptsteps::GetMember;
using scriptsteps::PushGlobal;
using scriptsteps::SetKeyed;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// ---------------------------------------------------------------------------
// Steps a script's code takes

// Stack: object, key. Replaces both by delete object[key]'s answer.
si::Step DeleteKeyed() {
    // The key was pushed last and therefore comes off first. The answer starts as false and stays
    // so when the value is no object or the key has no text. The popped key and object are freed
    // at the end, after their last use.
    return [](si::Run& r) {
        ScriptValue key = r.Pop();
        ScriptValue object = r.Pop();
        Value name;
        Value answer;
        answer.Raw().SetBool(false);
        if (object.Kind() == kKindObject && object.obj && JS_ToString(name.Raw(), key) == ConversionStatus_Done) {
            // An object with a delete hook of its own must be asked through it, since the ordinary
            // delete would pass by what the hook looks after. With false as the last argument a
            // refused delete answers false instead of raising an error, which the frozen and
            // sealed cases rely on.
            JS_DeleteHook hook = JS_DeleteHookOf(object.obj);
            (hook ? hook : JS_OrdinaryDelete)(object.obj, answer.Raw(), name.v.GetStringText(), false);
        }
        r.Push(answer.v);
        key.Free();
        object.Free();
    };
}

// Pushes the array literal of the numbers.
std::vector<si::Step> ArrayLiteral(const std::vector<double>& numbers) {
    // Pushes the numbers from left to right and lets the built-in collect that many values from
    // the stack. A hole cannot be written this way; tests that need one delete an element
    // afterwards.
    std::vector<si::Step> steps;
    for (double d : numbers) steps.push_back(si::PushNumber(d));
    steps.push_back(si::Builtin(JS_Intrinsic_NewArray, static_cast<int>(numbers.size())));
    return steps;
}

// Takes the parts by value and moves their steps out, keeping the order, so the parts run one
// after another on the same stack.
std::vector<si::Step> Join(std::vector<std::vector<si::Step>> parts) {
    std::vector<si::Step> all;
    for (auto& part : parts)
        for (auto& step : part) all.push_back(std::move(step));
    return all;
}

// A script, its steps and what it must give.
struct Row {
    // The script text is a label for failure messages; what runs is the list of steps. The two
    // must be kept in agreement by hand, as nothing compares them.
    const char* script;
    std::vector<si::Step> steps;
    const char* expected;
};

class LibraryInRunsTest : public jstest::ObjectRuntimeTest {
protected:
    void RunRows(std::vector<Row>& rows) {
        // The steps are moved out of the row, so a list of rows can be run once and has to be
        // built again for a second run.
        for (Row& row : rows) EXPECT_EQ(Outcome(std::move(row.steps)), row.expected) << row.script;
    }

    // Runs the steps inside a try statement: the value they leave on top as
    // text, or "throws " and what the catch block received.
    std::string Outcome(std::vector<si::Step> body, ZNObjectBase* self = nullptr) {
        // A null self stands for the global object. The sort tests below pass another instance
        // here to see which one a built-in receives.
        return scriptsteps::Outcome(vm, std::move(body), self ? self : m_global);
    }

    // One interpreter serves all the runs of a test, so functions it made and objects pinned in it
    // can be used by several Outcome calls in a row.
    si::Interpreter vm;
};


// "text".method(numbers...)
std::vector<si::Step> OnText(const char* text, const char* method, std::vector<ScriptValue> args) {
    // Rebuilds each argument as a push step according to its kind; a kind other than string or
    // undefined is read as a number. The texts are taken from the arguments while the steps are
    // built, so the arguments are freed only at the end.
    std::vector<si::Step> steps{si::PushString(text)};
    for (const ScriptValue& a : args) {
        if (a.Kind() == kKindString) {
            steps.push_back(si::PushString(a.GetStringText()));
        } else if (a.Kind() == kKindUndefined) {
            steps.push_back(si::PushUndefined());
        } else {
            steps.push_back(si::PushNumber(a.real));
        }
    }
    steps.push_back(CallMethod(method, static_cast<int>(args.size())));
    for (ScriptValue& a : args) a.Free();
    return steps;
}

ScriptValue N(double d) { return jstest::Num(d); }
ScriptValue S(const char* text) { return jstest::Str(text); }

// ---------------------------------------------------------------------------
// String positions are taken whole before they are clamped to the string

TEST_F(LibraryInRunsTest, StringPositionsOfAnySize) {
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    add(R"("abc".slice(0, Infinity))", OnText("abc", "slice", {N(0), N(kInf)}), "abc");
    add(R"("abc".slice(-Infinity))", OnText("abc", "slice", {N(-kInf)}), "abc");
    add(R"("abc".slice(1e10))", OnText("abc", "slice", {N(1e10)}), "");
    add(R"("abc".slice(-1e10, 2))", OnText("abc", "slice", {N(-1e10), N(2)}), "ab");
    add(R"("abc".slice(0, -Infinity))", OnText("abc", "slice", {N(0), N(-kInf)}), "");
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1 and give "bc"; taken whole it lies past
    // the end, is clamped to 3 and gives the empty text.
    add(R"("abc".slice(4294967297))", OnText("abc", "slice", {N(4294967297.0)}), "");
    // The same check from below: the low 32 bits of -4294967295 are 1, which would give "bc".
    // Taken whole, the position lies far before the start and becomes 0.
    add(R"("abc".slice(-4294967295))", OnText("abc", "slice", {N(-4294967295.0)}), "abc");
    add(R"("abc".slice(NaN, 2))", OnText("abc", "slice", {N(kNaN), N(2)}), "ab");
    add(R"("abc".slice(1, 2))", OnText("abc", "slice", {N(1), N(2)}), "b");
    add(R"("abc".slice(-2))", OnText("abc", "slice", {N(-2)}), "bc");
    add(R"("abc".substring(0, 1e10))", OnText("abc", "substring", {N(0), N(1e10)}), "abc");
    add(R"("abc".substring(Infinity))", OnText("abc", "substring", {N(kInf)}), "");
    add(R"("abc".substring(-Infinity, 2))", OnText("abc", "substring", {N(-kInf), N(2)}), "ab");
    // substring clamps 4294967297 to 3 and then swaps the two ends, so the whole text comes back.
    // A position cut to 32 bits would be 1 and give "a".
    add(R"("abc".substring(4294967297, 0))", OnText("abc", "substring", {N(4294967297.0), N(0)}), "abc");
    add(R"("abc".substring(2, 0))", OnText("abc", "substring", {N(2), N(0)}), "ab");
    add(R"("abc".substring(1))", OnText("abc", "substring", {N(1)}), "bc");
    add(R"("abc".indexOf("a", Infinity))", OnText("abc", "indexOf", {S("a"), N(kInf)}), "-1");
    // The empty text is found at the clamped position itself, here the length 3, while a letter
    // searched from there is not found at all.
    add(R"("abc".indexOf("", Infinity))", OnText("abc", "indexOf", {S(""), N(kInf)}), "3");
    add(R"("abc".indexOf("c", -Infinity))", OnText("abc", "indexOf", {S("c"), N(-kInf)}), "2");
    add(R"("abc".indexOf("b", 4294967297))", OnText("abc", "indexOf", {S("b"), N(4294967297.0)}), "-1");
    add(R"("abcb".indexOf("b", 2))", OnText("abcb", "indexOf", {S("b"), N(2)}), "3");
    add(R"("abc".indexOf("b", NaN))", OnText("abc", "indexOf", {S("b"), N(kNaN)}), "1");
    add(R"("abc".lastIndexOf("c", Infinity))", OnText("abc", "lastIndexOf", {S("c"), N(kInf)}), "2");
    // The low 32 bits of 4294967296 are 0, and a search backwards from 0 would miss the "c" at 2.
    add(R"("abc".lastIndexOf("c", 4294967296))", OnText("abc", "lastIndexOf", {S("c"), N(4294967296.0)}), "2");
    add(R"("abc".lastIndexOf("", Infinity))", OnText("abc", "lastIndexOf", {S(""), N(kInf)}), "3");
    // For lastIndexOf NaN means "from the end", not 0: the answer is the "a" at 2 and not the one
    // at 0. An undefined position, in the next case, behaves the same.
    add(R"("aXa".lastIndexOf("a", NaN))", OnText("aXa", "lastIndexOf", {S("a"), N(kNaN)}), "2");
    add(R"("aXa".lastIndexOf("a", undefined))", OnText("aXa", "lastIndexOf", {S("a"), jstest::Undef()}), "2");
    add(R"("abcabc".lastIndexOf("b", 3))", OnText("abcabc", "lastIndexOf", {S("b"), N(3)}), "1");
    // A negative position finds nothing, as the library has always answered.
    add(R"("abc".lastIndexOf("a", -1))", OnText("abc", "lastIndexOf", {S("a"), N(-1)}), "-1");
    add(R"("abc".charAt(Infinity))", OnText("abc", "charAt", {N(kInf)}), "");
    add(R"("abc".charAt(4294967297))", OnText("abc", "charAt", {N(4294967297.0)}), "");
    add(R"("abc".charAt(2.9))", OnText("abc", "charAt", {N(2.9)}), "c");
    // Outside the text charCodeAt answers 0 in this library. A position cut to 32 bits would be 1
    // and give 98, the code of "b", as in the case below.
    add(R"("abc".charCodeAt(4294967297))", OnText("abc", "charCodeAt", {N(4294967297.0)}), "0");
    add(R"("abc".charCodeAt(1))", OnText("abc", "charCodeAt", {N(1)}), "98");
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// toPrecision gives exactly p significant digits, in the language's own forms

// (x).toPrecision(p) as a script writes it.
std::vector<si::Step> ToPrecision(double x, double p) {
    // The number itself is pushed first and serves as the object the method is called on; the
    // precision is its one argument.
    return {si::PushNumber(x), si::PushNumber(p), CallMethod("toPrecision", 1)};
}

TEST_F(LibraryInRunsTest, ToPrecisionTexts) {
    std::vector<Row> rows;
    auto add = [&rows](const char* script, double x, double p, const char* expected) {
        rows.push_back({script, ToPrecision(x, p), expected});
    };
    add("(1e-7).toPrecision(6)", 1e-7, 6, "1.00000e-7");
    add("(1e21).toPrecision(6)", 1e21, 6, "1.00000e+21");
    add("(1.5).toPrecision(4)", 1.5, 4, "1.500");
    // The form follows from the decimal exponent e: an exponent below -6 or not less than p gives
    // the exponential form. Here e is 2 and p is 2, so the text is 1.2e+2. The next two cases have
    // e = -5 and e = -6 and stay plain, and the third has e = -7 and does not.
    add("(123.456).toPrecision(2)", 123.456, 2, "1.2e+2");
    add("(0.00001).toPrecision(2)", 0.00001, 2, "0.000010");
    add("(0.000001).toPrecision(2)", 0.000001, 2, "0.0000010");
    add("(0.0000001234).toPrecision(3)", 0.0000001234, 3, "1.23e-7");
    add("(123456).toPrecision(2)", 123456, 2, "1.2e+5");
    // Rounding comes before the choice of form: 99.99 to three digits is 100, whose exponent 2 is
    // still below 3, so the text stays plain.
    add("(99.99).toPrecision(3)", 99.99, 3, "100");
    add("(9.995).toPrecision(3)", 9.995, 3, "9.99");  // just below the half
    add("(2.5).toPrecision(1)", 2.5, 1, "3");         // a tie goes up
    add("(1.25).toPrecision(2)", 1.25, 2, "1.3");
    add("(-1.25).toPrecision(2)", -1.25, 2, "-1.3");
    add("(-1.5e-7).toPrecision(3)", -1.5e-7, 3, "-1.50e-7");
    add("(0).toPrecision(3)", 0, 3, "0.00");
    // The sign of negative zero is dropped, while a negative number that is not zero keeps its
    // sign.
    add("(-0).toPrecision(2)", -0.0, 2, "0.0");
    // The digits are those of the exact binary value, not of the literal: the smallest double is
    // about 4.94e-324, so three digits do not read 5.00e-324.
    add("(5e-324).toPrecision(3)", 5e-324, 3, "4.94e-324");
    add("(1.7976931348623157e308).toPrecision(20)", 1.7976931348623157e308, 20, "1.7976931348623157081e+308");
    add("(123.456).toPrecision(20)", 123.456, 20, "123.45600000000000307");
    add("(Infinity).toPrecision(3)", kInf, 3, "Infinity");
    add("(-Infinity).toPrecision(3)", -kInf, 3, "-Infinity");
    // The tie 25 goes up to 30, and with e = 1 not less than p = 1 the text is exponential.
    add("(25).toPrecision(1)", 25, 1, "3e+1");
    // As before.
    add("(5).toPrecision(3)", 5, 3, "5.00");
    add("(-5).toPrecision(3)", -5, 3, "-5.00");
    add("(123.456).toPrecision(4)", 123.456, 4, "123.5");
    add("(123).toPrecision(3)", 123, 3, "123");
    add("(5).toPrecision(21)", 5, 21, "throws RangeError");
    add("(NaN).toPrecision(3)", kNaN, 3, "NaN");
    RunRows(rows);
}

// Many values at once against the reference table.
TEST_F(LibraryInRunsTest, ToPrecisionMatchesTheReferenceTexts) {
    int checked = 0;
    for (const precisiontexts::Row& row : precisiontexts::kRows) {
        // The table stores the bits of the double, so the value tested is exact and does not
        // depend on how a decimal literal was read.
        const double x = std::bit_cast<double>(row.bits);
        EXPECT_EQ(Outcome(ToPrecision(x, row.precision)), row.text) << std::hexfloat << x << " to " << row.precision;
        ++checked;
    }
    // Guards against a table that is empty or cut short, with which the loop above would pass
    // without testing much.
    EXPECT_GT(checked, 400);
}

// ---------------------------------------------------------------------------
// toFixed and toExponential: exact digits, a tie going up, the language's
// own exponent, infinity and zero texts

// (x).method(digits), or (x).method() when digits is unset.
std::vector<si::Step> WithDigits(const char* method, double x, const ScriptValue& digits) {
    // Separates "no argument" from "undefined": an unset value pushes nothing and calls with argc
    // 0, while undefined is pushed and counted. The digits are only read here; callers that pass a
    // string free it themselves.
    std::vector<si::Step> steps{si::PushNumber(x)};
    int argc = 1;
    if (digits.Kind() == kKindString)
        steps.push_back(si::PushString(digits.GetStringText()));
    else if (digits.Kind() == kKindUndefined)
        steps.push_back(si::PushUndefined());
    else if (digits.Kind() == kKindReal)
        steps.push_back(si::PushNumber(digits.real));
    else
        argc = 0;
    steps.push_back(CallMethod(method, argc));
    return steps;
}

ScriptValue NoArgument() {
    // An unset value is the marker that WithDigits reads as a call without arguments.
    ScriptValue none;
    none.InitUnset();
    return none;
}

TEST_F(LibraryInRunsTest, ToFixedTexts) {
    std::vector<Row> rows;
    auto add = [&rows](const char* script, double x, ScriptValue digits, const char* expected) {
        rows.push_back({script, WithDigits("toFixed", x, digits), expected});
        // The steps have been built by now, so a string argument such as the "2" below is no
        // longer needed.
        digits.Free();
    };
    add("(2.5).toFixed(0)", 2.5, N(0), "3");  // ties go up
    add("(1.5).toFixed(0)", 1.5, N(0), "2");
    add("(0.5).toFixed(0)", 0.5, N(0), "1");
    add("(-2.5).toFixed(0)", -2.5, N(0), "-3");
    add("(0.125).toFixed(2)", 0.125, N(2), "0.13");
    add("(0.0005).toFixed(3)", 0.0005, N(3), "0.001");  // just above the half
    add("(99.995).toFixed(2)", 99.995, N(2), "100.00");
    add("(-0).toFixed(2)", -0.0, N(2), "0.00");
    // A negative number that rounds to zero keeps its minus sign, unlike the negative zero in the
    // case before it.
    add("(-0.0000001).toFixed(2)", -1e-7, N(2), "-0.00");
    add("(123.456).toFixed(20)", 123.456, N(20), "123.45600000000000306954");
    add("(999999999999999900000).toFixed(1)", 999999999999999900000.0, N(1), "999999999999999868928.0");
    add("(1e20).toFixed(2)", 1e20, N(2), "100000000000000000000.00");
    add("(0.000001).toFixed(7)", 0.000001, N(7), "0.0000010");
    // The digit count is cut towards zero before the range is checked: -0.5 becomes 0 and is
    // accepted, and the tie 1.5 goes up to 2. A count of -1 raises the RangeError further down.
    add("(1.5).toFixed(-0.5)", 1.5, N(-0.5), "2");
    add("(1.5).toFixed(\"2\")", 1.5, S("2"), "1.50");
    // As before: digits below the half, big values as their own text, the range.
    add("(1.005).toFixed(2)", 1.005, N(2), "1.00");
    add("(2.675).toFixed(2)", 2.675, N(2), "2.67");
    add("(9.995).toFixed(2)", 9.995, N(2), "9.99");
    add("(123.456).toFixed(2)", 123.456, N(2), "123.46");
    add("(1.6).toFixed()", 1.6, NoArgument(), "2");
    add("(1.5).toFixed(undefined)", 1.5, jstest::Undef(), "2");
    add("(1.5).toFixed(2.9)", 1.5, N(2.9), "1.50");
    add("(1).toFixed(0)", 1, N(0), "1");
    add("(0).toFixed()", 0, NoArgument(), "0");
    add("(1).toFixed(20)", 1, N(20), "1.00000000000000000000");
    add("(1e21).toFixed(2)", 1e21, N(2), "1e+21");
    add("(-1e21).toFixed(2)", -1e21, N(2), "-1e+21");
    // At and above 1e21 the text is the number's own, laid out by the
    // runtime's rule: plain up to 20 appended zeros.
    add("(1.5e21).toFixed(2)", 1.5e21, N(2), "1500000000000000000000");
    // The digits 12345 followed by 20 zeros make the longest plain form. One zero more, as in the
    // next case, switches to the exponent; 1e21 above is "1" with 21 zeros and therefore has one
    // too.
    add("(1.2345e24).toFixed(1)", 1.2345e24, N(1), "1234500000000000000000000");
    add("(1.2345e25).toFixed(1)", 1.2345e25, N(1), "1.2345e+25");
    add("(Infinity).toFixed(2)", kInf, N(2), "Infinity");
    add("(-Infinity).toFixed(1)", -kInf, N(1), "-Infinity");
    add("(NaN).toFixed(2)", kNaN, N(2), "NaN");
    add("(1).toFixed(21)", 1, N(21), "throws RangeError");
    add("(1).toFixed(-1)", 1, N(-1), "throws RangeError");
    add("(1).toFixed(Infinity)", 1, N(kInf), "throws RangeError");
    // The range is checked before the number is looked at, so NaN with 21 digits raises the error
    // instead of giving "NaN".
    add("(NaN).toFixed(21)", kNaN, N(21), "throws RangeError");
    RunRows(rows);
}

TEST_F(LibraryInRunsTest, ToExponentialTexts) {
    std::vector<Row> rows;
    auto add = [&rows](const char* script, double x, ScriptValue digits, const char* expected) {
        rows.push_back({script, WithDigits("toExponential", x, digits), expected});
        digits.Free();
    };
    add("(123.456).toExponential(2)", 123.456, N(2), "1.23e+2");
    // Without a digit count the text has as many digits as the number needs. With a count it shows
    // exact digits, which is why 5e-324 gives "5e-324" in one case below and "4.94e-324" in the
    // other.
    add("(123.456).toExponential()", 123.456, NoArgument(), "1.23456e+2");
    add("(-123456).toExponential()", -123456, NoArgument(), "-1.23456e+5");
    add("(0.00001234).toExponential()", 0.00001234, NoArgument(), "1.234e-5");
    add("(1.5).toExponential(undefined)", 1.5, jstest::Undef(), "1.5e+0");
    add("(1e-7).toExponential()", 1e-7, NoArgument(), "1e-7");
    add("(1e21).toExponential()", 1e21, NoArgument(), "1e+21");
    add("(5e-324).toExponential()", 5e-324, NoArgument(), "5e-324");
    add("(5e-324).toExponential(2)", 5e-324, N(2), "4.94e-324");
    add("(1.7976931348623157e308).toExponential(20)", 1.7976931348623157e308, N(20),
        "1.79769313486231570815e+308");
    add("(0.1).toExponential(20)", 0.1, N(20), "1.00000000000000005551e-1");
    add("(1).toExponential(20)", 1, N(20), "1.00000000000000000000e+0");
    add("(0).toExponential(0)", 0, N(0), "0e+0");
    add("(0).toExponential()", 0, NoArgument(), "0e+0");
    add("(-0).toExponential(2)", -0.0, N(2), "0.00e+0");
    add("(2.5).toExponential(0)", 2.5, N(0), "3e+0");  // ties go up
    add("(12.5).toExponential(1)", 12.5, N(1), "1.3e+1");
    add("(0.125).toExponential(1)", 0.125, N(1), "1.3e-1");
    add("(-1.25).toExponential(1)", -1.25, N(1), "-1.3e+0");
    // The tie 9.5 goes up to 10, which has one digit too many, so the carry moves into the
    // exponent: 1e+1 and not 10e+0. The next case does the same with one decimal, 1.0e+2.
    add("(9.5).toExponential(0)", 9.5, N(0), "1e+1");
    add("(99.99).toExponential(1)", 99.99, N(1), "1.0e+2");
    add("(1.5).toExponential(3)", 1.5, N(3), "1.500e+0");
    add("(1.5).toExponential(\"1\")", 1.5, S("1"), "1.5e+0");
    add("(Infinity).toExponential(2)", kInf, N(2), "Infinity");
    add("(-Infinity).toExponential()", -kInf, NoArgument(), "-Infinity");
    // As before: NaN, and the range checked first (NaN and the infinities too).
    add("(NaN).toExponential()", kNaN, NoArgument(), "NaN");
    add("(NaN).toExponential(2)", kNaN, N(2), "NaN");
    add("(1).toExponential(21)", 1, N(21), "throws RangeError");
    add("(1).toExponential(-1)", 1, N(-1), "throws RangeError");
    add("(NaN).toExponential(21)", kNaN, N(21), "throws RangeError");
    add("(Infinity).toExponential(-1)", kInf, N(-1), "throws RangeError");
    RunRows(rows);
}

// Many values at once against the reference table.
TEST_F(LibraryInRunsTest, ToFixedAndToExponentialMatchTheReferenceTexts) {
    int checked[2] = {0, 0};
    for (const fixedexponentialtexts::Row& row : fixedexponentialtexts::kRows) {
        const double x = std::bit_cast<double>(row.bits);
        const bool fixed = row.method == 'f';
        // A negative count in the table marks a call without an argument; it is not passed on as a
        // number.
        const ScriptValue digits = row.digits < 0 ? NoArgument() : N(row.digits);
        EXPECT_EQ(Outcome(WithDigits(fixed ? "toFixed" : "toExponential", x, digits)), row.text)
            << std::hexfloat << x << (fixed ? " toFixed " : " toExponential ") << row.digits;
        // The two methods are counted apart, so a table that lacks one of them cannot pass on the
        // strength of the other.
        ++checked[fixed ? 0 : 1];
    }
    EXPECT_GT(checked[0], 400);
    EXPECT_GT(checked[1], 400);
}

// ---------------------------------------------------------------------------
// A descriptor's getter that throws: its own exception reaches the script

class DescriptorInRunsTest : public LibraryInRunsTest {
protected:
    // A function that throws the string "mine".
    CScriptRef* Thrower() { return vm.MakeFunction(vm.MakeCode({si::PushString("mine"), si::Throw()})); }
    // An object whose property of that name is an accessor with the getter.
    ZNObjectBase* WithGetter(const char* name, CScriptRef* getter) {
        // The object is pinned because the steps that use it run later and refer to it by its
        // plain pointer. The accessor has a getter and no setter.
        ZNObjectBase* o = jstest::NewObject();
        vm.Pin(o);
        jstest::PutCell(o, name, jstest::AccessorPair(getter, nullptr, kAttrAll), kAttrAll);
        return o;
    }
    // The counterpart of WithGetter: a plain property that holds an object. With "toString" or
    // "valueOf" as the name and a function that throws as the value, converting the holder throws.
    ZNObjectBase* Holding(const char* name, ZNObjectBase* value) {
        ZNObjectBase* o = jstest::NewObject();
        vm.Pin(o);
        jstest::PutCell(o, name, jstest::Obj(value), kAttrAll);
        return o;
    }
};

// Object.method(arguments pushed by the steps).
std::vector<si::Step> OnObject(const char* method, std::vector<si::Step> argumentSteps, int argc) {
    // Pushes Object first, so that it lies below the arguments when the method is called. argc
    // counts the values the argument steps leave, not the steps: a name, a number and a NewObject
    // step leave one value.
    std::vector<si::Step> steps{PushGlobal("Object")};
    for (si::Step& s : argumentSteps) steps.push_back(std::move(s));
    steps.push_back(CallMethod(method, argc));
    return steps;
}

// The number given to the built-in counts stack values, so 0 makes {} and a single property takes
// 2, its name and its value.
si::Step NewEmptyObject() { return si::Builtin(JS_Intrinsic_NewObject, 0); }

// {a: 1}
std::vector<si::Step> ObjectWithA() { return {si::PushString("a"), si::PushNumber(1), si::Builtin(JS_Intrinsic_NewObject, 2)}; }

TEST_F(DescriptorInRunsTest, AGetterThatThrowsLetsItsExceptionTravel) {
    ZNObjectBase* badValue = WithGetter("value", Thrower());
    ZNObjectBase* badEnumerable = WithGetter("enumerable", Thrower());
    // Used as a property name below: turning it into text runs its toString, which throws before
    // anything is defined.
    ZNObjectBase* badName = Holding("toString", Thrower());
    ZNObjectBase* propertiesWithBadValue = Holding("a", badValue);
    ZNObjectBase* propertiesThatThrow = WithGetter("a", Thrower());
    std::vector<Row> rows;
    rows.push_back({R"(Object.defineProperty({}, "a", {get value() { throw "mine"; }}))",
                    OnObject("defineProperty", {NewEmptyObject(), si::PushString("a"), si::PushObject(badValue)}, 3),
                    "throws mine"});
    rows.push_back({R"(Object.defineProperty({}, "a", {get enumerable() { throw "mine"; }}))",
                    OnObject("defineProperty", {NewEmptyObject(), si::PushString("a"), si::PushObject(badEnumerable)}, 3),
                    "throws mine"});
    rows.push_back({R"(Object.defineProperties({}, {a: {get value() { throw "mine"; }}}))",
                    OnObject("defineProperties", {NewEmptyObject(), si::PushObject(propertiesWithBadValue)}, 2),
                    "throws mine"});
    rows.push_back({R"(Object.create({}, {a: {get value() { throw "mine"; }}}))",
                    OnObject("create", {NewEmptyObject(), si::PushObject(propertiesWithBadValue)}, 2), "throws mine"});
    // As before: the properties object's own getter, and the name's conversion.
    rows.push_back({R"(Object.defineProperties({}, {get a() { throw "mine"; }}))",
                    OnObject("defineProperties", {NewEmptyObject(), si::PushObject(propertiesThatThrow)}, 2),
                    "throws mine"});
    rows.push_back({R"(Object.defineProperty({}, {toString() { throw "mine"; }}, {}))",
                    OnObject("defineProperty", {NewEmptyObject(), si::PushObject(badName), NewEmptyObject()}, 3),
                    "throws mine"});
    // A descriptor that is no object, or a getter that is no function: the TypeError.
    rows.push_back({R"(Object.defineProperty({}, "a", 5))",
                    OnObject("defineProperty", {NewEmptyObject(), si::PushString("a"), si::PushNumber(5)}, 3),
                    "throws TypeError"});
    std::vector<si::Step> getFive = {NewEmptyObject(), si::PushString("a"), si::PushString("get"), si::PushNumber(5),
                                     si::Builtin(JS_Intrinsic_NewObject, 2)};
    rows.push_back({R"(Object.defineProperty({}, "a", {get: 5}))", OnObject("defineProperty", std::move(getFive), 3),
                    "throws TypeError"});
    std::vector<si::Step> valueOne = {NewEmptyObject(), si::PushString("a"), si::PushString("value"),
                                      si::PushNumber(1), si::Builtin(JS_Intrinsic_NewObject, 2)};
    std::vector<si::Step> defined = OnObject("defineProperty", std::move(valueOne), 3);
    // defineProperty gives back the object it worked on, so the property can be read straight from
    // the call's result.
    defined.push_back(GetMember("a"));
    rows.push_back({R"(Object.defineProperty({}, "a", {value: 1}).a)", std::move(defined), "1"});
    RunRows(rows);
}

// Redefining a property: configurable, it takes the new value and attributes;
// sealed, a define that would clear its enumerable bit is refused.
TEST_F(DescriptorInRunsTest, RedefiningAPropertyThatIsOrIsNotConfigurable) {
    auto redefine = [](bool seal) {
        std::vector<si::Step> steps = ObjectWithA();
        if (seal) {
            steps.push_back(si::SetLocal("o"));
            steps.push_back(PushGlobal("Object"));
            steps.push_back(si::PushLocal("o"));
            steps.push_back(CallMethod("seal", 1));
        }
        // Both ways lead here with one value on the stack: the new object itself, or the same
        // object as Object.seal gave it back. It is stored under "o" in either case.
        steps.push_back(si::SetLocal("o"));
        steps.push_back(PushGlobal("Object"));
        steps.push_back(si::PushLocal("o"));
        steps.push_back(si::PushString("a"));
        // The descriptor {value: 2, writable: 1}, with the number 1 standing for true. It does not
        // name enumerable, which then counts as false; that is the change a sealed property
        // refuses.
        for (auto& s : std::vector<si::Step>{si::PushString("value"), si::PushNumber(2), si::PushString("writable"),
                                             si::PushNumber(1), si::Builtin(JS_Intrinsic_NewObject, 4)})
            steps.push_back(std::move(s));
        steps.push_back(CallMethod("defineProperty", 3));
        steps.push_back(si::Pop());
        steps.push_back(si::PushLocal("o"));
        steps.push_back(GetMember("a"));
        return steps;
    };
    std::vector<Row> rows;
    rows.push_back({R"(o = {a: 1}; Object.defineProperty(o, "a", {value: 2, writable: true}); o.a)", redefine(false),
                    "2"});
    rows.push_back({R"(o = Object.seal({a: 1}); Object.defineProperty(o, "a", {value: 2, writable: true}))",
                    redefine(true), "throws TypeError"});
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// Frozen and sealed Arrays: the elements themselves are fixed

// a = [numbers]; Object.how(a); then the steps (which read a as a local).
std::vector<si::Step> Restricted(const std::vector<double>& numbers, const char* how, std::vector<si::Step> then) {
    // The literal goes into the local "a" before anything else, because the steps that follow find
    // the Array by that name. A null how leaves it unrestricted, and the Array that the Object
    // function gives back is dropped.
    std::vector<si::Step> steps = ArrayLiteral(numbers);
    steps.push_back(si::SetLocal("a"));
    if (how) {
        steps.push_back(PushGlobal("Object"));
        steps.push_back(si::PushLocal("a"));
        steps.push_back(CallMethod(how, 1));
        steps.push_back(si::Pop());
    }
    for (si::Step& step : then) steps.push_back(std::move(step));
    return steps;
}

std::vector<si::Step> AskObject(const char* test) {
    // Works for any function of Object that takes one argument; a later test uses it for "seal" as
    // well as for the isFrozen and isSealed questions.
    return {PushGlobal("Object"), si::PushLocal("a"), CallMethod(test, 1)};
}
std::vector<si::Step> KeysOfA() {
    // Joined with spaces, unlike the plain join of JoinedA, which puts commas between the
    // elements.
    return {PushGlobal("Object"), si::PushLocal("a"), CallMethod("keys", 1), si::PushString(" "), CallMethod("join", 1)};
}
std::vector<si::Step> JoinedA() { return {si::PushLocal("a"), CallMethod("join", 0)}; }
std::vector<si::Step> LengthOfA() { return {si::PushLocal("a"), GetMember("length")}; }
// a[index] = value, a.length = value
std::vector<si::Step> Assign(double index, double value) {
    // SetKeyed takes the three values and leaves none, so what follows an assignment is attached
    // with ThenNoValue. Then would add a Pop with nothing there to take.
    return {si::PushLocal("a"), si::PushNumber(index), si::PushNumber(value), SetKeyed()};
}
std::vector<si::Step> AssignLength(double value) {
    return {si::PushLocal("a"), si::PushString("length"), si::PushNumber(value), SetKeyed()};
}
// a.method(numbers)
std::vector<si::Step> OnA(const char* method, const std::vector<double>& numbers) {
    std::vector<si::Step> steps{si::PushLocal("a")};
    for (double d : numbers) steps.push_back(si::PushNumber(d));
    steps.push_back(CallMethod(method, static_cast<int>(numbers.size())));
    return steps;
}
std::vector<si::Step> Then(std::vector<si::Step> first, std::vector<si::Step> second) {
    // For a first part that leaves one value nobody needs: the Pop removes it before the second
    // part starts. With an empty second part it simply turns a call into a statement.
    first.push_back(si::Pop());
    for (si::Step& step : second) first.push_back(std::move(step));
    return first;
}
std::vector<si::Step> ThenNoValue(std::vector<si::Step> first, std::vector<si::Step> second) {
    // Adds no Pop. It fits a first part that leaves nothing, and also one whose value the second
    // part goes on with, such as a mapped Array that is then joined.
    for (si::Step& step : second) first.push_back(std::move(step));
    return first;
}

TEST_F(LibraryInRunsTest, FrozenAndSealedArrays) {
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    add("Object.isFrozen(Object.freeze([1, 2]))", Restricted({1, 2}, "freeze", AskObject("isFrozen")), "true");
    add("Object.isSealed(Object.freeze([1, 2]))", Restricted({1, 2}, "freeze", AskObject("isSealed")), "true");
    add("Object.keys(Object.freeze([1, 2]))", Restricted({1, 2}, "freeze", KeysOfA()), "0 1");
    // A refused assignment is silent in these steps: the Array keeps its elements and nothing is
    // thrown. The methods further down raise a TypeError for the same kind of write.
    add("frozen: a[0] = 9", Restricted({1, 2}, "freeze", ThenNoValue(Assign(0, 9), JoinedA())), "1,2");
    add("frozen: a[2] = 3", Restricted({1, 2}, "freeze", ThenNoValue(Assign(2, 3), LengthOfA())), "2");
    add("frozen: a.length = 0", Restricted({1, 2}, "freeze", ThenNoValue(AssignLength(0), JoinedA())),
        "1,2");
    add("frozen: delete a[0]", Restricted({1, 2}, "freeze", {si::PushLocal("a"), si::PushNumber(0), DeleteKeyed()}),
        "false");
    add("frozen: Object.defineProperty(a, \"0\", {value: 9})",
        Restricted({1, 2}, "freeze",
                   {PushGlobal("Object"), si::PushLocal("a"), si::PushString("0"), si::PushString("value"),
                    si::PushNumber(9), si::Builtin(JS_Intrinsic_NewObject, 2), CallMethod("defineProperty", 3)}),
        "throws TypeError");
    add("frozen: a.push(3)", Restricted({1, 2}, "freeze", OnA("push", {3})), "throws TypeError");
    // Even without a value push writes the length, and on a frozen Array that write is refused.
    add("frozen: a.push()", Restricted({1, 2}, "freeze", OnA("push", {})), "throws TypeError");
    add("frozen: a.pop()", Restricted({1, 2}, "freeze", OnA("pop", {})), "throws TypeError");
    add("frozen: a.unshift(0)", Restricted({1, 2}, "freeze", OnA("unshift", {0})), "throws TypeError");
    add("frozen: [2, 1].sort()", Restricted({2, 1}, "freeze", OnA("sort", {})), "throws TypeError");
    // One element needs no reordering, so sort writes nothing and a frozen Array is accepted. With
    // two elements, as in the case above, it is refused.
    add("frozen: [1].sort()", Restricted({1}, "freeze", Then(OnA("sort", {}), JoinedA())), "1");
    add("Object.isFrozen(Object.freeze([]))", Restricted({}, "freeze", AskObject("isFrozen")), "true");
    add("Object.isSealed(Object.seal([1, 2]))", Restricted({1, 2}, "seal", AskObject("isSealed")), "true");
    add("Object.isFrozen(Object.seal([1, 2]))", Restricted({1, 2}, "seal", AskObject("isFrozen")), "false");
    add("Object.keys(Object.seal([1, 2]))", Restricted({1, 2}, "seal", KeysOfA()), "0 1");
    add("sealed: a[0] = 9", Restricted({1, 2}, "seal", ThenNoValue(Assign(0, 9), JoinedA())), "9,2");
    add("sealed: a[2] = 3", Restricted({1, 2}, "seal", ThenNoValue(Assign(2, 3), LengthOfA())), "2");
    add("sealed: delete a[0]", Restricted({1, 2}, "seal", {si::PushLocal("a"), si::PushNumber(0), DeleteKeyed()}),
        "false");
    add("sealed: delete a[0]; a.join()",
        Restricted({1, 2}, "seal", Then({si::PushLocal("a"), si::PushNumber(0), DeleteKeyed()}, JoinedA())), "1,2");
    // Shrinking would have to delete both elements. Neither can go, so the length stays 2.
    add("sealed: a.length = 0", Restricted({1, 2}, "seal", ThenNoValue(AssignLength(0), LengthOfA())),
        "2");
    // Sealing leaves the length writable, and growing it deletes nothing, so 5 is taken.
    add("sealed: a.length = 5", Restricted({1, 2}, "seal", ThenNoValue(AssignLength(5), LengthOfA())),
        "5");
    add("sealed: a.pop()", Restricted({1, 2}, "seal", OnA("pop", {})), "throws TypeError");
    add("sealed: a.push(3)", Restricted({1, 2}, "seal", OnA("push", {3})), "throws TypeError");
    // Sorting a sealed Array only puts new values into elements it already has, which sealing
    // allows.
    add("sealed: [2, 1].sort()", Restricted({2, 1}, "seal", Then(OnA("sort", {}), JoinedA())), "1,2");
    // As before: an Array that is neither, and one only kept from growing.
    add("Object.isFrozen([1])", Restricted({1}, nullptr, AskObject("isFrozen")), "false");
    add("a = [1]; Object.preventExtensions(a); Object.isSealed(a)",
        Restricted({1}, "preventExtensions", AskObject("isSealed")), "false");
    // An Array that may not grow can still lose its elements, so the length does reach 0 here.
    add("not extensible: a.length = 0",
        Restricted({1, 2}, "preventExtensions", ThenNoValue(AssignLength(0), LengthOfA())), "0");
    add("not extensible: a.push(3)", Restricted({1, 2}, "preventExtensions", OnA("push", {3})), "throws TypeError");
    add("[1, 2]: a[0] = 9", Restricted({1, 2}, nullptr, ThenNoValue(Assign(0, 9), JoinedA())), "9,2");
    add("[1, 2]: delete a[0]", Restricted({1, 2}, nullptr, {si::PushLocal("a"), si::PushNumber(0), DeleteKeyed()}),
        "true");
    RunRows(rows);
}

// A hole in a sealed Array: sorting would put a value where it has no element.
TEST_F(LibraryInRunsTest, SortingASealedArrayWithAHoleIsRefused) {
    // After the delete the Array is [3, , 1]. Sorting moves its two values to places 0 and 1, and
    // place 1 would be a new element, which a sealed Array does not take.
    std::vector<si::Step> steps = ArrayLiteral({3, 2, 1});
    steps.push_back(si::SetLocal("a"));
    for (auto& s : std::vector<si::Step>{si::PushLocal("a"), si::PushNumber(1), DeleteKeyed(), si::Pop(),
                                         PushGlobal("Object"), si::PushLocal("a"), CallMethod("seal", 1), si::Pop()})
        steps.push_back(std::move(s));
    for (auto& s : OnA("sort", {})) steps.push_back(std::move(s));
    EXPECT_EQ(Outcome(std::move(steps)), "throws TypeError");
}

// Freezing an arguments object fixes its elements too:
// function f() { Object.freeze(arguments); arguments[0] = 9;
//                return [Object.isFrozen(arguments), arguments[0]].join(" "); } f(1, 2)
TEST_F(LibraryInRunsTest, FrozenArgumentsObject) {
    // The first step stores the arguments object as a local, and the flag after the steps marks
    // the code as one that uses it. The assignment of 9 is ignored without an error, so element 0
    // still reads 1 and the joined answer is "true 1".
    CCode* body = vm.MakeCode(
        {si::Do([](si::Run& r) { r.SetLocal("a", jstest::Obj(r.Arguments())); }),
         PushGlobal("Object"), si::PushLocal("a"), CallMethod("freeze", 1), si::Pop(),
         si::PushLocal("a"), si::PushNumber(0), si::PushNumber(9), SetKeyed(),
         PushGlobal("Object"), si::PushLocal("a"), CallMethod("isFrozen", 1),
         si::PushLocal("a"), GetMember("0"), si::Builtin(JS_Intrinsic_NewArray, 2),
         si::PushString(" "), CallMethod("join", 1), si::Return()},
        0, kCodeFlagUsesArguments);
    CScriptRef* f = vm.MakeFunction(body);
    // A call takes the function, then the value for "this", then the arguments, and the count
    // covers the arguments alone.
    EXPECT_EQ(Outcome({si::PushObject(f), si::PushUndefined(), si::PushNumber(1), si::PushNumber(2), si::Call(2)}),
              "true 1");
}

// The methods that write elements or the length refuse a frozen or sealed
// Array as an assignment with the throw flag does: TypeError, and the Array
// as it was (where the refused write comes first).
struct WritingRow {
    const char* script;
    std::vector<double> numbers;
    int hole;         // an index deleted before, or -1
    const char* how;  // the Object function applied before, or null
    std::vector<si::Step> call;
    const char* expected;
    const char* after;  // Object.keys(a), the values there and a.length afterwards
};

TEST_F(LibraryInRunsTest, MethodsThatWriteRefuseFrozenAndSealedArrays) {
    std::vector<WritingRow> rows;
    auto add = [&rows](const char* script, std::vector<double> numbers, int hole, const char* how,
                       std::vector<si::Step> call, const char* expected, const char* after) {
        rows.push_back({script, std::move(numbers), hole, how, std::move(call), expected, after});
    };
    add("frozen [1, 2]: a.reverse()", {1, 2}, -1, "freeze", OnA("reverse", {}), "throws TypeError", "0,1;1,2;2");
    // Both elements hold 1, so the reversed Array would look the same. The write is still refused,
    // because the refusal does not depend on the value.
    add("frozen [1, 1]: a.reverse()", {1, 1}, -1, "freeze", OnA("reverse", {}), "throws TypeError", "0,1;1,1;2");
    // There is nothing to move, but shift writes the length even when the Array is empty, and the
    // frozen length refuses it. The same call on a sealed empty Array succeeds further down.
    add("frozen []: a.shift()", {}, -1, "freeze", OnA("shift", {}), "throws TypeError", ";;0");
    add("frozen [1, 2]: a.splice(0, 0, 9)", {1, 2}, -1, "freeze", OnA("splice", {0, 0, 9}), "throws TypeError",
        "0,1;1,2;2");
    add("frozen [1, 2, 3]: a.splice(1, 1, 9)", {1, 2, 3}, -1, "freeze", OnA("splice", {1, 1, 9}),
        "throws TypeError", "0,1,2;1,2,3;3");
    add("frozen [1, 2]: a.splice(0, 0)", {1, 2}, -1, "freeze", OnA("splice", {0, 0}), "throws TypeError", "0,1;1,2;2");
    add("frozen [1, 2]: a.splice()", {1, 2}, -1, "freeze", OnA("splice", {}), "throws TypeError", "0,1;1,2;2");
    add("sealed [1, 2]: a.splice(0, 0, 9)", {1, 2}, -1, "seal", OnA("splice", {0, 0, 9}), "throws TypeError",
        "0,1;1,2;2");
    add("not extensible [1, 2]: a.splice(0, 0, 9)", {1, 2}, -1, "preventExtensions", OnA("splice", {0, 0, 9}),
        "throws TypeError", "0,1;1,2;2");
    // The method writes the element under its new name before it deletes
    // the old one, so the refused write comes first and nothing changes
    // (the language's reverse, in its fifth edition and every later one,
    // deletes first and would leave two holes).
    add("not extensible [1, , ]: a.reverse()", {1, 2}, 1, "preventExtensions", OnA("reverse", {}),
        "throws TypeError", "0;1;2");
    // As before: refused by a deletion or the growth test, or not refused.
    add("sealed [1, , ]: a.reverse()", {1, 2}, 1, "seal", OnA("reverse", {}), "throws TypeError", "0;1;2");
    add("sealed [, 1]: a.reverse()", {2, 1}, 0, "seal", OnA("reverse", {}), "throws TypeError", "1;1;2");
    add("frozen [1, 2]: a.shift()", {1, 2}, -1, "freeze", OnA("shift", {}), "throws TypeError", "0,1;1,2;2");
    add("frozen [1, 2, 3]: a.splice(0, 1)", {1, 2, 3}, -1, "freeze", OnA("splice", {0, 1}), "throws TypeError",
        "0,1,2;1,2,3;3");
    add("frozen [1, 2]: a.pop()", {1, 2}, -1, "freeze", OnA("pop", {}), "throws TypeError", "0,1;1,2;2");
    add("frozen [1, 2]: a.unshift()", {1, 2}, -1, "freeze", OnA("unshift", {}), "throws TypeError", "0,1;1,2;2");
    // The single element stays where it is, so reverse writes nothing and gives the Array back,
    // which the run below shows as "a".
    add("frozen [1]: a.reverse()", {1}, -1, "freeze", OnA("reverse", {}), "a", "0;1;1");
    // pop writes no length to an empty Array, so nothing is refused.
    add("frozen []: a.pop()", {}, -1, "freeze", OnA("pop", {}), "undefined", ";;0");
    add("sealed [1, 2]: a.reverse()", {1, 2}, -1, "seal", OnA("reverse", {}), "a", "0,1;2,1;2");
    // Only the two ends change places and the hole in the middle is left alone. Afterwards the
    // keys are 0 and 2, the values 3 and 1, and the length is 3.
    add("sealed [1, , 3]: a.reverse()", {1, 2, 3}, 1, "seal", OnA("reverse", {}), "a", "0,2;3,1;3");
    add("sealed [1, 2]: a.splice(1, 1, 9)", {1, 2}, -1, "seal", OnA("splice", {1, 1, 9}), "2", "0,1;1,9;2");
    // The refusal comes too late to leave the Array as it was: the 2 is first copied down to place
    // 0, and then deleting place 1 is refused. That leaves 2,2 with length 2. The shift in the
    // next case goes the same way.
    add("sealed [1, 2]: a.splice(0, 1)", {1, 2}, -1, "seal", OnA("splice", {0, 1}), "throws TypeError", "0,1;2,2;2");
    add("sealed [1, 2]: a.shift()", {1, 2}, -1, "seal", OnA("shift", {}), "throws TypeError", "0,1;2,2;2");
    add("sealed []: a.shift()", {}, -1, "seal", OnA("shift", {}), "undefined", ";;0");
    add("sealed [1, 2]: a.unshift()", {1, 2}, -1, "seal", OnA("unshift", {}), "2", "0,1;1,2;2");
    add("sealed [1, 2]: a.push()", {1, 2}, -1, "seal", OnA("push", {}), "2", "0,1;1,2;2");
    add("not extensible [1, 2]: a.reverse()", {1, 2}, -1, "preventExtensions", OnA("reverse", {}), "a", "0,1;2,1;2");
    // Moving an element down and deleting the last one adds no element, so an Array that may not
    // grow allows it.
    add("not extensible [1, 2]: a.splice(0, 1)", {1, 2}, -1, "preventExtensions", OnA("splice", {0, 1}), "1",
        "0;2;1");
    add("not extensible [1, 2]: a.shift()", {1, 2}, -1, "preventExtensions", OnA("shift", {}), "1", "0;2;1");
    add("[1, 2, 3]: a.reverse()", {1, 2, 3}, -1, nullptr, OnA("reverse", {}), "a", "0,1,2;3,2,1;3");
    add("[1, , 3]: a.reverse()", {1, 2, 3}, 1, nullptr, OnA("reverse", {}), "a", "0,2;3,1;3");
    add("[1, 2, 3]: a.splice(1, 1, 9)", {1, 2, 3}, -1, nullptr, OnA("splice", {1, 1, 9}), "2", "0,1,2;1,9,3;3");
    // splice gives back the removed elements; none were removed, so the result is an empty Array
    // with an empty text.
    add("[1, 2]: a.splice(0, 0, 9)", {1, 2}, -1, nullptr, OnA("splice", {0, 0, 9}), "", "0,1,2;9,1,2;3");
    add("[1, 2]: a.splice()", {1, 2}, -1, nullptr, OnA("splice", {}), "", "0,1;1,2;2");
    add("[]: a.shift()", {}, -1, nullptr, OnA("shift", {}), "undefined", ";;0");
    add("[1, 2]: a.shift()", {1, 2}, -1, nullptr, OnA("shift", {}), "1", "0;2;1");
    // Used with filter to list the values: filter passes over holes, so a hole leaves no trace
    // among the values, whereas join would show it.
    CScriptRef* always = vm.MakeFunction(vm.MakeCode({si::PushNumber(1), si::Return()}));
    // Each case takes three runs: one makes the Array, one calls the method, one reads the Array
    // back. The call may throw, and an exception would end a single run before the reading.
    for (WritingRow& row : rows) {
        // a = [numbers]; delete a[hole]; Object.how(a), kept for the runs below.
        std::vector<si::Step> make = ArrayLiteral(row.numbers);
        make.push_back(si::SetLocal("a"));
        // Then with an empty second part is used for its Pop, which drops the answer of the
        // delete.
        if (row.hole >= 0)
            for (si::Step& step : Then({si::PushLocal("a"), si::PushNumber(row.hole), DeleteKeyed()}, {}))
                make.push_back(std::move(step));
        if (row.how)
            for (si::Step& step : std::vector<si::Step>{PushGlobal("Object"), si::PushLocal("a"),
                                                        CallMethod(row.how, 1), si::Pop()})
                make.push_back(std::move(step));
        ZNObjectBase* array = nullptr;
        make.push_back(si::PushLocal("a"));
        // Catches the Array's pointer on its way and pins it, because the later runs use that
        // pointer after this run has ended. The value goes back on the stack, so that the run
        // still has a result to leave.
        make.push_back(si::Do([this, &array](si::Run& r) {
            ScriptValue a = r.Pop();
            array = a.Kind() == kKindObject ? a.obj : nullptr;
            if (array) vm.Pin(array);
            r.Push(a);
            a.Free();
        }));
        Outcome(std::move(make));
        // The outcome of the first run is not compared, so this is what notices that the Array was
        // not made.
        ASSERT_NE(array, nullptr) << row.script;
        // The second run has to set its own local "a", since the steps in the row look the Array
        // up by that name.
        std::vector<si::Step> call{si::PushObject(array), si::SetLocal("a")};
        for (si::Step& step : row.call) call.push_back(std::move(step));
        // a itself (what reverse gives) as "a".
        call.push_back(si::Do([array](si::Run& r) {
            // reverse gives back the Array itself, whose text would look like that of a copy with
            // the same elements. Comparing the pointers and answering "a" shows that it is the
            // same object.
            ScriptValue v = r.Pop();
            if (v.Kind() == kKindObject && v.obj == array) {
                v.Free();
                v = jstest::Str("a");
            }
            r.Push(v);
            v.Free();
        }));
        EXPECT_EQ(Outcome(std::move(call)), row.expected) << row.script;
        // [Object.keys(a).join(), a.filter(function() { return true; }).join(), a.length].join(";")
        EXPECT_EQ(Outcome({PushGlobal("Object"), si::PushObject(array), CallMethod("keys", 1), CallMethod("join", 0),
                           si::PushObject(array), si::PushObject(always), CallMethod("filter", 1),
                           CallMethod("join", 0), si::PushObject(array), GetMember("length"),
                           si::Builtin(JS_Intrinsic_NewArray, 3), si::PushString(";"), CallMethod("join", 1)}),
                  row.after)
            << row.script << " afterwards";
    }
}

// The same on an arguments object: function f() { Object.how(arguments);
// return [].method.call(arguments, numbers); } f(1, 2)
TEST_F(LibraryInRunsTest, MethodsThatWriteRefuseAFrozenOrSealedArgumentsObject) {
    struct ArgumentsRow {
        const char* how;
        const char* method;
        std::vector<double> numbers;
        const char* expected;
    };
    // Writing the length is enough to be refused: on frozen arguments, unshift and push fail in
    // either form, and splice(0, 0) fails although it removes nothing. Sealed arguments accept
    // unshift without values, because their length may still be written.
    const std::vector<ArgumentsRow> rows = {
        {"freeze", "reverse", {}, "throws TypeError"},
        {"freeze", "unshift", {0}, "throws TypeError"},
        {"freeze", "unshift", {}, "throws TypeError"},
        {"freeze", "push", {3}, "throws TypeError"},
        {"freeze", "splice", {0, 0}, "throws TypeError"},
        {"seal", "unshift", {0}, "throws TypeError"},
        {"preventExtensions", "unshift", {0}, "throws TypeError"},
        // As before.
        {"freeze", "shift", {}, "throws TypeError"},
        {"freeze", "pop", {}, "throws TypeError"},
        {"freeze", "sort", {}, "throws TypeError"},
        {"seal", "unshift", {}, "2"},
        {"seal", "reverse", {}, "2,1"},
        {"preventExtensions", "reverse", {}, "2,1"},
    };
    for (const ArgumentsRow& row : rows) {
        std::vector<si::Step> body{si::Do([](si::Run& r) { r.SetLocal("a", jstest::Obj(r.Arguments())); }),
                                   PushGlobal("Object"), si::PushLocal("a"), CallMethod(row.how, 1), si::Pop(),
                                   si::Builtin(JS_Intrinsic_NewArray, 0), GetMember(row.method),
                                   si::PushLocal("a")};
        // The method was read from an empty Array and the arguments object pushed as its "this",
        // so the numbers come next and the call counts them alone.
        for (double d : row.numbers) body.push_back(si::PushNumber(d));
        body.push_back(si::Call(static_cast<int>(row.numbers.size())));
        // An arguments object comes back as its elements.
        body.push_back(si::Do([](si::Run& r) {
            ScriptValue v = r.Pop();
            // reverse gives back the arguments object, which is turned into its joined elements
            // here, such as "2,1". The object must be joined before v is freed, because v still
            // refers to it until then.
            if (v.Kind() == kKindObject && v.obj && JS_HasClass(v.obj, "Arguments")) {
                Value joined;
                joined.Raw().SetUndefined();
                JS_Array_join(joined.Raw(), JS_AsSelf(v.obj), nullptr, 0, nullptr);
                v.Free();
                v.CopyFrom(joined.v);
            }
            r.Push(v);
            v.Free();
        }));
        body.push_back(si::Return());
        CScriptRef* f = vm.MakeFunction(vm.MakeCode(std::move(body), 0, kCodeFlagUsesArguments));
        EXPECT_EQ(Outcome({si::PushObject(f), si::PushUndefined(), si::PushNumber(1), si::PushNumber(2), si::Call(2)}),
                  row.expected)
            << "Object." << row.how << "(arguments); []." << row.method << ".call(arguments, "
            << row.numbers.size() << " numbers)";
    }
}

// Elements every way a script makes them take assignments afterwards.
TEST_F(LibraryInRunsTest, ElementsStayWritableHoweverTheyWereMade) {
    // Hands each element back as it came, so map and filter below build new Arrays with the same
    // values.
    CScriptRef* identity = vm.MakeFunction(vm.MakeCode({si::PushArg(0), si::Return()}, 1));
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    add("a = []; a.push(1); a[0] = 2", Restricted({}, nullptr, Then(OnA("push", {1}), ThenNoValue(Assign(0, 2), JoinedA()))),
        "2");
    // The second assignment is the one under test: the first creates the element, and it must come
    // out writable for the second to take effect.
    add("a = []; a[0] = 1; a[0] = 2",
        Restricted({}, nullptr, ThenNoValue(Assign(0, 1), ThenNoValue(Assign(0, 2), JoinedA()))), "2");
    add("a = []; a[0] = 1; a[1] = 2; a.pop()",
        Restricted({}, nullptr, ThenNoValue(Assign(0, 1), ThenNoValue(Assign(1, 2), Then(OnA("pop", {}), JoinedA())))),
        "1");
    // Assigning to index 2 first leaves two gaps. Index 0 is then filled and written once more,
    // while index 1 stays empty: "6,,1".
    add("a = []; a[2] = 1; a[0] = 5; a[0] = 6",
        Restricted({}, nullptr,
                   ThenNoValue(Assign(2, 1),
                               ThenNoValue(Assign(0, 5), ThenNoValue(Assign(0, 6), JoinedA())))),
        "6,,1");
    add("a = []; a.unshift(1); a[0] = 2",
        Restricted({}, nullptr, Then(OnA("unshift", {1}), ThenNoValue(Assign(0, 2), JoinedA()))), "2");
    std::vector<si::Step> concat = ArrayLiteral({1});
    concat.push_back(si::PushString("x"));
    concat.push_back(CallMethod("concat", 1));
    concat.push_back(si::SetLocal("a"));
    add("a = [1].concat(\"x\"); a[1] = 2", ThenNoValue(std::move(concat), ThenNoValue(Assign(1, 2), JoinedA())),
        "1,2");
    // The copy of a frozen Array's elements must not take over their fixed state, so assigning to
    // the result has to work. The filter case below asks the same of another method.
    std::vector<si::Step> frozenConcat = Restricted({1}, "freeze", {si::PushLocal("a"), si::Builtin(JS_Intrinsic_NewArray, 0),
                                                                     CallMethod("concat", 1), si::SetLocal("a")});
    add("a = Object.freeze([1]).concat([]); a[0] = 2",
        ThenNoValue(std::move(frozenConcat), ThenNoValue(Assign(0, 2), JoinedA())), "2");
    std::vector<si::Step> mapped = ArrayLiteral({1});
    mapped.push_back(si::PushObject(identity));
    mapped.push_back(CallMethod("map", 1));
    mapped.push_back(si::SetLocal("a"));
    add("a = [1].map(function(x) { return x; }); a[0] = 2",
        ThenNoValue(std::move(mapped), ThenNoValue(Assign(0, 2), JoinedA())), "2");
    std::vector<si::Step> filtered =
        Restricted({1}, "freeze", {si::PushLocal("a"), si::PushObject(identity), CallMethod("filter", 1), si::SetLocal("a")});
    add("a = Object.freeze([1]).filter(function(x) { return x; }); a[0] = 2",
        ThenNoValue(std::move(filtered), ThenNoValue(Assign(0, 2), JoinedA())), "2");
    // Array called as a plain function. A text as the one argument becomes the first element and
    // is not read as a length.
    std::vector<si::Step> constructed{PushGlobal("Array"), si::PushUndefined(), si::PushString("a"), si::Call(1),
                                      si::SetLocal("a")};
    add("a = Array(\"a\"); a[0] = 7", ThenNoValue(std::move(constructed), ThenNoValue(Assign(0, 7), JoinedA())),
        "7");
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// An arguments object keeps each element in one place, whichever way it came

// [].method.call(a, arguments pushed by the steps)
std::vector<si::Step> OnArguments(const char* method, std::vector<si::Step> argumentSteps, int argc) {
    // A new empty Array serves as the place to read the method from; the object the method then
    // works on is the local "a", pushed where a call expects its "this".
    std::vector<si::Step> steps{si::Builtin(JS_Intrinsic_NewArray, 0), GetMember(method), si::PushLocal("a")};
    for (si::Step& s : argumentSteps) steps.push_back(std::move(s));
    steps.push_back(si::Call(argc));
    return steps;
}
std::vector<si::Step> JoinedArguments() { return OnArguments("join", {}, 0); }
// The empty second part makes Then drop the new length that push returns. The steps leave nothing
// behind and are therefore followed with ThenNoValue.
std::vector<si::Step> PushedNine() { return Then(OnArguments("push", {si::PushNumber(9)}, 1), {}); }
std::vector<si::Step> ElementOfA(const char* index) { return {si::PushLocal("a"), GetMember(index)}; }
// [the values the parts leave].join(";")
std::vector<si::Step> Readings(std::vector<std::vector<si::Step>> parts) {
    // Counted before the parts are moved away. Each part must leave exactly one value, because the
    // Array built afterwards takes as many values as there are parts.
    const int count = static_cast<int>(parts.size());
    std::vector<si::Step> steps = Join(std::move(parts));
    steps.push_back(si::Builtin(JS_Intrinsic_NewArray, count));
    steps.push_back(si::PushString(";"));
    steps.push_back(CallMethod("join", 1));
    return steps;
}

class ArgumentsInRunsTest : public LibraryInRunsTest {
protected:
    // function f() { a = arguments; return (the steps); } f(1, 2, 3)
    std::string InArguments(std::vector<si::Step> then) {
        // Storing the arguments object has to be the first step, since the steps that follow look
        // it up as the local "a".
        std::vector<si::Step> body{si::Do([](si::Run& r) { r.SetLocal("a", jstest::Obj(r.Arguments())); })};
        for (si::Step& s : then) body.push_back(std::move(s));
        body.push_back(si::Return());
        CScriptRef* f = vm.MakeFunction(vm.MakeCode(std::move(body), 0, kCodeFlagUsesArguments));
        return Outcome({si::PushObject(f), si::PushUndefined(), si::PushNumber(1), si::PushNumber(2),
                        si::PushNumber(3), si::Call(3)});
    }
    // function (x, y) { return x op y; }
    CScriptRef* Arithmetic(double (*op)(double, double)) {
        // The second parameter was pushed last and is popped first, which keeps op(x, y) in the
        // order of the script's parameters. op is a plain function pointer, so the lambdas handed
        // in must not capture anything.
        return vm.MakeFunction(vm.MakeCode({si::PushArg(0), si::PushArg(1), si::Do([op](si::Run& r) {
                                                ScriptValue y = r.Pop();
                                                ScriptValue x = r.Pop();
                                                r.PushNumber(op(x.real, y.real));
                                            }),
                                            si::Return()},
                                           2));
    }
};

TEST_F(ArgumentsInRunsTest, EachElementHasOnePlaceForScriptsAndMethods) {
    CScriptRef* identity = vm.MakeFunction(vm.MakeCode({si::PushArg(0), si::Return()}, 1));
    CScriptRef* always = vm.MakeFunction(vm.MakeCode({si::PushNumber(1), si::Return()}));
    CScriptRef* sum = Arithmetic([](double x, double y) { return x + y; });
    CScriptRef* descending = Arithmetic([](double x, double y) { return y - x; });
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    // An element pushed past the end through Array.prototype.
    add("[].push.call(arguments, 9); arguments[3] = 5; [arguments[3], arguments.length, [].join.call(arguments)]",
        ThenNoValue(PushedNine(), ThenNoValue(Assign(3, 5), Readings({ElementOfA("3"), LengthOfA(), JoinedArguments()}))),
        "5;4;1,2,3,5");
    add("[].push.call(arguments, 9); [].reverse.call(arguments); [].join.call(arguments)",
        ThenNoValue(PushedNine(), Then(OnArguments("reverse", {}, 0), JoinedArguments())), "9,3,2,1");
    // The pushed 9 sits behind the three passed values and is found at 3, so the search covers it
    // like the elements the call came with.
    add("[].push.call(arguments, 9); [].indexOf.call(arguments, 9)",
        ThenNoValue(PushedNine(), OnArguments("indexOf", {si::PushNumber(9)}, 1)), "3");
    add("[].push.call(arguments, 9); [].map.call(arguments, function(x) { return x; }).join()",
        ThenNoValue(PushedNine(),
                    ThenNoValue(OnArguments("map", {si::PushObject(identity)}, 1), {CallMethod("join", 0)})),
        "1,2,3,9");
    add("[].push.call(arguments, 9); [].filter.call(arguments, function() { return 1; }).join()",
        ThenNoValue(PushedNine(),
                    ThenNoValue(OnArguments("filter", {si::PushObject(always)}, 1), {CallMethod("join", 0)})),
        "1,2,3,9");
    // 1 + 2 + 3 + 9 = 15. A sum of 6 would mean that reduce had missed the pushed element.
    add("[].push.call(arguments, 9); [].reduce.call(arguments, function(x, y) { return x + y; })",
        ThenNoValue(PushedNine(), OnArguments("reduce", {si::PushObject(sum)}, 1)), "15");
    add("[].push.call(arguments, 9); [].sort.call(arguments, function(x, y) { return y - x; }); [].join.call(arguments)",
        ThenNoValue(PushedNine(), Then(OnArguments("sort", {si::PushObject(descending)}, 1), JoinedArguments())),
        "9,3,2,1");
    // unshift sets the length it returns.
    add("[[].unshift.call(arguments, 9), arguments.length, [].join.call(arguments)]",
        Readings({OnArguments("unshift", {si::PushNumber(9)}, 1), LengthOfA(), JoinedArguments()}), "4;4;9,1,2,3");
    // The same place after a pop, a delete, a define and two direct writes.
    add("[].pop.call(arguments); [].push.call(arguments, 7); [arguments[2], [].join.call(arguments)]",
        ThenNoValue(Then(OnArguments("pop", {}, 0), Then(OnArguments("push", {si::PushNumber(7)}, 1), {})),
                    Readings({ElementOfA("2"), JoinedArguments()})),
        "7;1,2,7");
    add("[].push.call(arguments, 9); Object.keys(arguments).join()",
        ThenNoValue(PushedNine(), {PushGlobal("Object"), si::PushLocal("a"), CallMethod("keys", 1), CallMethod("join", 0)}),
        "0,1,2,3");
    // The delete empties place 3 but leaves the length at 4, so the joined text ends with the
    // separator in front of the missing element.
    add("[].push.call(arguments, 9); [delete arguments[3], [].join.call(arguments)]",
        ThenNoValue(PushedNine(), Readings({{si::PushLocal("a"), si::PushNumber(3), DeleteKeyed()}, JoinedArguments()})),
        "true;1,2,3,");
    // writable has to be named, with 1 for true, or the assignment of 5 that follows could not be
    // expected to take effect.
    add("Object.defineProperty(arguments, \"3\", {value: 9, writable: true}); arguments[3] = 5; arguments[3]",
        ThenNoValue(Then({PushGlobal("Object"), si::PushLocal("a"), si::PushString("3"), si::PushString("value"),
                          si::PushNumber(9), si::PushString("writable"), si::PushNumber(1),
                          si::Builtin(JS_Intrinsic_NewObject, 4), CallMethod("defineProperty", 3)},
                         Assign(3, 5)),
                    ElementOfA("3")),
        "5");
    // Index 4 lies past the length. On an arguments object such an assignment stores the element
    // without raising the length, which stays 3.
    add("arguments[4] = 8; arguments[4] = 6; [arguments[4], arguments.length]",
        ThenNoValue(Assign(4, 8), ThenNoValue(Assign(4, 6), Readings({ElementOfA("4"), LengthOfA()}))), "6;3");
    // As before: the elements passed, written and read.
    add("arguments[0] = 7; [arguments[0], [].join.call(arguments)]",
        ThenNoValue(Assign(0, 7), Readings({ElementOfA("0"), JoinedArguments()})), "7;7,2,3");
    add("[].push.call(arguments, 9)", OnArguments("push", {si::PushNumber(9)}, 1), "4");
    // These rows go through InArguments and not RunRows, because their steps need the local "a"
    // that the surrounding function sets.
    for (Row& row : rows) EXPECT_EQ(InArguments(std::move(row.steps)), row.expected) << row.script;
}

// Many random writes at once, against a model of the elements as one map
// from index to value with the "length" beside it: assignments (past the
// length too), push and pop through Array.prototype, deletes and defines.
// After every step each index reads what the model holds, and the joined
// text, the length and the listed names agree with it.
TEST_F(ArgumentsInRunsTest, ManyWritesReadBackFromOnePlace) {
    // A constant seed gives the same writes in every test run, so a failure can be repeated. The
    // script text collected along the way tells which writes led to it.
    std::mt19937 random(239);
    auto name = [](uint32_t index) { return std::to_string(index); };
    int checked = 0;
    for (int run = 0; run < 200; ++run) {
        ScriptValue passed[3] = {N(1), N(2), N(3)};
        Value made;
        // The object is made directly with the three values and no running function. It stays
        // pinned until the round's checks are over, as only a plain pointer refers to it here.
        JS_CreateArguments(made.Raw(), nullptr, 3, passed);
        ASSERT_EQ(made.v.Kind(), kKindObject);
        ZNObjectBase* a = made.v.obj;
        vm.Pin(a);
        std::map<uint32_t, double> model{{0, 1}, {1, 2}, {2, 3}};
        uint32_t length = 3;
        std::string script = "f(1, 2, 3):";
        for (int step = 0; step < 12; ++step) {
            // Index and value are drawn on every step, even for a push or pop that ignores one of
            // them, so the random sequence advances alike whichever operation follows.
            const uint32_t index = random() % 8;
            const double value = static_cast<double>(random() % 100);
            Value result;
            switch (random() % 5) {
                case 0:
                    JS_PutProperty(a, N(value), name(index).c_str(), false);
                    // The model's length stays as it is, even for an index past it: an assignment
                    // stores the element without changing the length.
                    model[index] = value;
                    script += " a[" + name(index) + "] = " + std::to_string(static_cast<int>(value)) + ";";
                    break;
                case 1: {
                    ScriptValue pushed = N(value);
                    JS_Array_push(result.Raw(), JS_AsSelf(a), nullptr, 1, &pushed);
                    // push writes at the length, so it replaces an element that an earlier
                    // assignment had put there. With length 3 and a[3] already set, the old value
                    // at 3 goes and the length becomes 4.
                    model[length++] = value;
                    script += " push;";
                    break;
                }
                case 2:
                    JS_Array_pop(result.Raw(), JS_AsSelf(a), nullptr, 0, nullptr);
                    // pop takes the element just below the length, if one is there, and lowers the
                    // length by one. At length 0 the model changes nothing.
                    if (length > 0) model.erase(--length);
                    script += " pop;";
                    break;
                case 3: {
                    JS_DeleteHook hook = JS_DeleteHookOf(a);
                    (hook ? hook : JS_OrdinaryDelete)(a, result.Raw(), name(index).c_str(), false);
                    model.erase(index);
                    script += " delete a[" + name(index) + "];";
                    break;
                }
                default:
                    // All attributes are given, so the element stays writable, listed and
                    // deletable for the operations that may follow.
                    JS_DefineOwnProperty(a, name(index).c_str(), jstest::Cell(N(value), kAttrAll), true);
                    model[index] = value;
                    script += " define a[" + name(index) + "];";
                    break;
            }
            // None of these operations may raise an error. One left pending would disturb the
            // steps after it, so the test ends here with the script so far.
            ASSERT_EQ(JS_ExceptionPending, 0) << script;
            std::string expectedKeys;
            for (uint32_t i = 0; i < 10; ++i) {
                const auto held = model.find(i);
                Value read;
                JS_Get(a, read.Raw(), name(i).c_str());
                if (held == model.end()) {
                    // A missing element has to read as unset, which is a different kind from an
                    // element that holds undefined.
                    EXPECT_EQ(read.v.Kind(), static_cast<uint32_t>(kKindUnset)) << script << " a[" << i << "]";
                } else {
                    EXPECT_EQ(scriptsteps::TextOf(read.v), scriptsteps::TextOf(N(held->second)))
                        << script << " a[" << i << "]";
                    expectedKeys += (expectedKeys.empty() ? "" : ",") + name(i);
                }
            }
            // join: a missing element adds nothing, nor the separator after it.
            std::string expectedText;
            bool previousMissing = false;
            for (uint32_t k = 0; k < length; ++k) {
                // With length 4 and only elements 0 and 3 held, as 1 and 9, the text is built as
                // "1", then "," before the missing 1, then nothing for 2 and no separator before
                // 3: "1,9".
                if (k > 0 && !previousMissing) expectedText += ",";
                const auto held = model.find(k);
                previousMissing = held == model.end();
                if (!previousMissing) expectedText += scriptsteps::TextOf(N(held->second));
            }
            Value joined;
            JS_Array_join(joined.Raw(), JS_AsSelf(a), nullptr, 0, nullptr);
            EXPECT_EQ(scriptsteps::TextOf(joined.v), expectedText) << script;
            EXPECT_EQ(jstest::GetNumber(a, "length"), static_cast<double>(length)) << script;
            std::string keys;
            JS_PropertyIterator it;
            it.Start(a, true);
            // Lists the names as the object gives them. The expected list was built by rising
            // index, so the order is compared too, and a listed "length" would show as an extra
            // name.
            for (Value listed; it.Next(listed.Raw());)
                keys += (keys.empty() ? "" : ",") + scriptsteps::TextOf(listed.v);
            EXPECT_EQ(keys, expectedKeys) << script;
            ++checked;
        }
        vm.Unpin(a);
    }
    // 200 rounds of 12 steps.
    EXPECT_EQ(checked, 2400);
}

// ---------------------------------------------------------------------------
// A define that names no value keeps the property's value and kind

// {field: number, ...}
std::vector<si::Step> Fields(const std::vector<std::pair<const char*, double>>& fields) {
    // Makes a descriptor from names and numbers, with 0 and 1 standing for false and true. The
    // built-in counts names and values alike, hence twice the number of fields; an empty list
    // gives {}.
    std::vector<si::Step> steps;
    for (const auto& [field, value] : fields) {
        steps.push_back(si::PushString(field));
        steps.push_back(si::PushNumber(value));
    }
    steps.push_back(si::Builtin(JS_Intrinsic_NewObject, static_cast<int>(fields.size() * 2)));
    return steps;
}
// Object.defineProperty(the local, name, the descriptor the steps make), its result dropped.
std::vector<si::Step> DefineWith(const char* local, const char* name, std::vector<si::Step> descriptor) {
    // The closing Pop drops the object that defineProperty returns, so these steps leave nothing
    // and are followed with ThenNoValue.
    std::vector<si::Step> steps{PushGlobal("Object"), si::PushLocal(local), si::PushString(name)};
    for (si::Step& s : descriptor) steps.push_back(std::move(s));
    steps.push_back(CallMethod("defineProperty", 3));
    steps.push_back(si::Pop());
    return steps;
}
std::vector<si::Step> DefineOn(const char* local, const char* name, const std::vector<std::pair<const char*, double>>& fields) {
    return DefineWith(local, name, Fields(fields));
}
std::vector<si::Step> MemberOf(const char* local, const char* name) { return {si::PushLocal(local), GetMember(name)}; }
std::vector<si::Step> AssignMember(const char* local, const char* name, double value) {
    return {si::PushLocal(local), si::PushString(name), si::PushNumber(value), SetKeyed()};
}
std::vector<si::Step> KeysOf(const char* local) {
    // The join has to remain the last step, because a test below replaces that step to read the
    // number of keys instead.
    return {PushGlobal("Object"), si::PushLocal(local), CallMethod("keys", 1), CallMethod("join", 0)};
}
// o = what the first steps make; then the rest.
std::vector<si::Step> WithO(std::vector<si::Step> make, std::vector<si::Step> then) {
    // The first steps must leave exactly one value, which SetLocal takes from the stack.
    make.push_back(si::SetLocal("o"));
    return ThenNoValue(std::move(make), std::move(then));
}

TEST_F(DescriptorInRunsTest, ADefineThatNamesNoValueKeepsTheValue) {
    CScriptRef* four = vm.MakeFunction(vm.MakeCode({si::PushNumber(4), si::Return()}));
    ZNObjectBase* withGetter = WithGetter("a", four);
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    // The attributes it names follow the bit rule: enumerable and configurable, not named, are false.
    add("o = {a: 1}; Object.defineProperty(o, \"a\", {writable: false}); [o.a, (o.a = 2, o.a), Object.keys(o).join()]",
        WithO(ObjectWithA(),
              ThenNoValue(DefineOn("o", "a", {{"writable", 0}}),
                          Readings({MemberOf("o", "a"), ThenNoValue(AssignMember("o", "a", 2), MemberOf("o", "a")),
                                    KeysOf("o")}))),
        "1;1;");
    // The element keeps its 1 although the descriptor names no value, and it is fixed from then
    // on: the assignment of 9 changes nothing.
    add("a = [1, 2]; Object.defineProperty(a, \"0\", {writable: false}); a[0] = 9; [a.join(), a.length]",
        Restricted({1, 2}, nullptr,
                   ThenNoValue(DefineOn("a", "0", {{"writable", 0}}),
                               ThenNoValue(Assign(0, 9), Readings({JoinedA(), LengthOfA()})))),
        "1,2;2");
    add("a = [1, 2]; Object.defineProperty(a, \"length\", {writable: false}); [a.length, a.join()]",
        Restricted({1, 2}, nullptr,
                   ThenNoValue(DefineOn("a", "length", {{"writable", 0}}), Readings({LengthOfA(), JoinedA()}))),
        "2;1,2");
    // A fixed length holds: no assignment, push or new element changes it.
    add("a = [1, 2]; Object.defineProperty(a, \"length\", {writable: false}); a.length = 0; a[2] = 3; [a.length, a.join()]",
        Restricted({1, 2}, nullptr,
                   ThenNoValue(DefineOn("a", "length", {{"writable", 0}}),
                               ThenNoValue(AssignLength(0),
                                           ThenNoValue(Assign(2, 3), Readings({LengthOfA(), JoinedA()}))))),
        "2;1,2");
    // push reports the fixed length with a TypeError, whereas the assignments in the case above
    // were ignored without one.
    add("a = [1, 2]; Object.defineProperty(a, \"length\", {writable: false}); a.push(3)",
        Restricted({1, 2}, nullptr, ThenNoValue(DefineOn("a", "length", {{"writable", 0}}), OnA("push", {3}))),
        "throws TypeError");
    // An accessor stays one.
    add("o = {get a() { return 4; }}; Object.defineProperty(o, \"a\", {configurable: true}); o.a",
        WithO({si::PushObject(withGetter)}, ThenNoValue(DefineOn("o", "a", {{"configurable", 1}}), MemberOf("o", "a"))),
        "4");
    // Starts as the steps for the inner {writable: 0}. Putting the name "a" in front and one more
    // NewObject step behind wraps it into {a: {writable: 0}}.
    std::vector<si::Step> properties = Fields({{"writable", 0}});
    properties.insert(properties.begin(), si::PushString("a"));
    properties.push_back(si::Builtin(JS_Intrinsic_NewObject, 2));
    add("o = {a: 1}; Object.defineProperties(o, {a: {writable: false}}); o.a",
        WithO(ObjectWithA(), Then(OnObject("defineProperties", Join({{si::PushLocal("o")}, std::move(properties)}), 2),
                                  MemberOf("o", "a"))),
        "1");
    // As before: a value named, even undefined, replaces the old one; a new property starts undefined.
    add("o = {a: 1}; Object.defineProperty(o, \"a\", {value: undefined}); o.a",
        WithO(ObjectWithA(),
              ThenNoValue(DefineWith("o", "a", {si::PushString("value"), si::PushUndefined(),
                                                si::Builtin(JS_Intrinsic_NewObject, 2)}),
                          MemberOf("o", "a"))),
        "undefined");
    std::vector<si::Step> keyCount = KeysOf("o");
    // Replaces the closing join, so the steps read how many keys there are and not their names.
    keyCount.back() = GetMember("length");
    // The new property b holds undefined, which joins as an empty text, and it is listed because
    // enumerable was named. That makes two keys and the text ";2".
    add("o = {a: 1}; Object.defineProperty(o, \"b\", {enumerable: true}); [o.b, Object.keys(o).length]",
        WithO(ObjectWithA(),
              ThenNoValue(DefineOn("o", "b", {{"enumerable", 1}}), Readings({MemberOf("o", "b"), std::move(keyCount)}))),
        ";2");
    RunRows(rows);
}

// Defining an Array's length with a value sets the length, as an assignment
// would; the length stays the elements' own.
TEST_F(DescriptorInRunsTest, DefiningAnArraysLengthWithAValueSetsIt) {
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    // Lowering the length to 1 removes the elements 1 and 2 themselves, so the list of keys
    // shrinks to 0 along with it.
    add("a = [1, 2, 3]; Object.defineProperty(a, \"length\", {value: 1}); [a.length, a.join(), Object.keys(a).join()]",
        Restricted({1, 2, 3}, nullptr,
                   ThenNoValue(DefineOn("a", "length", {{"value", 1}}), Readings({LengthOfA(), JoinedA(), KeysOfA()}))),
        "1;1;0");
    // writable is named because the push has to write the length afterwards. With the length at 1
    // the 7 lands at index 1, where the old 2 has been removed.
    add("a = [1, 2, 3]; Object.defineProperty(a, \"length\", {value: 1, writable: true}); a.push(7); [a.length, a.join()]",
        Restricted({1, 2, 3}, nullptr,
                   ThenNoValue(DefineOn("a", "length", {{"value", 1}, {"writable", 1}}),
                               Then(OnA("push", {7}), Readings({LengthOfA(), JoinedA()})))),
        "2;1,7");
    add("Object.defineProperty([1, 2], \"length\", {value: 1.5})",
        Restricted({1, 2}, nullptr, DefineOn("a", "length", {{"value", 1.5}})), "throws RangeError");
    add("a = [1, 2]; Object.seal(a); Object.defineProperty(a, \"length\", {value: 5, writable: true}); a.length",
        Restricted({1, 2}, "seal", ThenNoValue(DefineOn("a", "length", {{"value", 5}, {"writable", 1}}), LengthOfA())),
        "5");
    // The sealed elements cannot be deleted. A define reports that as a TypeError, while the
    // assignment a.length = 0 on a sealed Array leaves the length alone and says nothing.
    add("a = [1, 2]; Object.seal(a); Object.defineProperty(a, \"length\", {value: 0, writable: true})",
        Restricted({1, 2}, "seal", DefineOn("a", "length", {{"value", 0}, {"writable", 1}})), "throws TypeError");
    // Defining the value the length already has changes nothing, so even a frozen Array accepts
    // it. The next case asks for another value and is refused.
    add("a = [1, 2]; Object.freeze(a); Object.defineProperty(a, \"length\", {value: 2}); a.length",
        Restricted({1, 2}, "freeze", ThenNoValue(DefineOn("a", "length", {{"value", 2}}), LengthOfA())), "2");
    add("a = [1, 2]; Object.freeze(a); Object.defineProperty(a, \"length\", {value: 0})",
        Restricted({1, 2}, "freeze", DefineOn("a", "length", {{"value", 0}})), "throws TypeError");
    // Attributes alone keep a fixed length fixed.
    add("a = [1, 2]; Object.freeze(a); Object.defineProperty(a, \"length\", {writable: true})",
        Restricted({1, 2}, "freeze", DefineOn("a", "length", {{"writable", 1}})), "throws TypeError");
    // An empty descriptor names nothing to change. It must neither fail nor loosen the Array,
    // which still counts as frozen.
    add("a = [1, 2]; Object.freeze(a); Object.defineProperty(a, \"length\", {}); Object.isFrozen(a)",
        Restricted({1, 2}, "freeze", ThenNoValue(DefineOn("a", "length", {}), AskObject("isFrozen"))), "true");
    // Turning this value into a number calls its valueOf, which throws. The script's own "mine"
    // must come through and not an error about the length.
    ZNObjectBase* badNumber = Holding("valueOf", Thrower());
    add("Object.defineProperty([1], \"length\", {value: {valueOf() { throw \"mine\"; }}})",
        Restricted({1}, nullptr,
                   {PushGlobal("Object"), si::PushLocal("a"), si::PushString("length"), si::PushString("value"),
                    si::PushObject(badNumber), si::Builtin(JS_Intrinsic_NewObject, 2), CallMethod("defineProperty", 3)}),
        "throws mine");
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// A length write keeps every element that cannot be deleted

TEST_F(LibraryInRunsTest, ALengthWriteKeepsASealedElementThatHoldsUndefined) {
    // a = [1, undefined]
    auto withUndefined = [](const char* how, std::vector<si::Step> then) {
        // Built by hand because ArrayLiteral takes numbers only, and this Array needs a real
        // element that holds undefined.
        std::vector<si::Step> steps{si::PushNumber(1), si::PushUndefined(), si::Builtin(JS_Intrinsic_NewArray, 2),
                                    si::SetLocal("a")};
        if (how)
            for (si::Step& s : std::vector<si::Step>{PushGlobal("Object"), si::PushLocal("a"), CallMethod(how, 1), si::Pop()})
                steps.push_back(std::move(s));
        for (si::Step& s : then) steps.push_back(std::move(s));
        return steps;
    };
    std::vector<Row> rows;
    auto add = [&rows](const char* script, std::vector<si::Step> steps, const char* expected) {
        rows.push_back({script, std::move(steps), expected});
    };
    // The element at 1 exists although it reads as undefined, and sealing keeps it from being
    // deleted, so the length stays 2.
    add("a = [1, undefined]; Object.seal(a); a.length = 0; a.length",
        withUndefined("seal", ThenNoValue(AssignLength(0), LengthOfA())), "2");
    add("a = [1, undefined]; Object.seal(a); [delete a[1], a.length]",
        withUndefined("seal", Readings({{si::PushLocal("a"), si::PushNumber(1), DeleteKeyed()}, LengthOfA()})),
        "false;2");
    add("a = [1, undefined]; Object.seal(a); a.pop()", withUndefined("seal", OnA("pop", {})), "throws TypeError");
    // As before: unsealed, or the undefined the store fills a gap with.
    add("a = [1, undefined]; a.length = 0; a.length", withUndefined(nullptr, ThenNoValue(AssignLength(0), LengthOfA())),
        "0");
    // Growing the length to 3 leaves places 1 and 2 without elements of their own. Sealing has
    // nothing to hold there, so the length can go back to 1, just behind the sealed element 0.
    add("a = [1]; a.length = 3; Object.seal(a); a.length = 1; a.length",
        Restricted({1}, nullptr,
                   ThenNoValue(AssignLength(3),
                               Then(AskObject("seal"), ThenNoValue(AssignLength(1), LengthOfA())))),
        "1");
    // Kept: an element holding undefined counts as missing for an assignment.
    add("a = [undefined]; Object.preventExtensions(a); a[0] = 5; a[0]",
        ThenNoValue({si::PushUndefined(), si::Builtin(JS_Intrinsic_NewArray, 1), si::SetLocal("a"),
                     PushGlobal("Object"), si::PushLocal("a"), CallMethod("preventExtensions", 1), si::Pop()},
                    ThenNoValue(Assign(0, 5), {si::PushLocal("a"), GetMember("0")})),
        "undefined");
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// A sort by an engine built-in: the same self on the short path and the call

// An engine built-in (reached through tk) whose answer depends on the
// instance it runs with: b - a run by the global object (a descending sort),
// a - b by the other instance (ascending), 0 by anything else, none included
// (the order stays). A distance such as distance_to_point's is never below
// 0, so no sort by one can show which instance it measured from.
ZNObjectBase* g_otherInstance = nullptr;
// Records self and other for each call, so a test can check the instance directly and not just
// through the order it produces. It is cleared between sorts.
std::vector<std::pair<CInstance*, CInstance*>> g_seen;
void SignedBySelf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_seen.emplace_back(self, other);
    // A missing argument counts as 0, so the routine reads no further than argc allows.
    const double a = argc > 0 ? args[0].real : 0.0;
    const double b = argc > 1 ? args[1].real : 0.0;
    double answer = 0.0;
    // With 3 and 1 the global object gives 1 - 3 = -2, which puts 3 first. The other instance
    // gives 3 - 1 = 2, which puts 1 first.
    if (self && JS_This(self) == JS_GlobalObject) answer = b - a;
    if (self && JS_This(self) == g_otherInstance) answer = a - b;
    result.SetReal(answer);
}

class SortByEngineBuiltinTest : public LibraryInRunsTest {
protected:
    void SetUp() override {
        LibraryInRunsTest::SetUp();
        // Asked before the built-in is added, because afterwards the table is no longer empty and
        // could not tell whether this test filled it.
        m_emptyBuiltins = g_BuiltinTable.count == 0;
        Function_Add("test_signed_by_self", SignedBySelf, 2);
        JS_InitGlobal();  // tk again, with the built-in
        // Made after the global object has been set up again and pinned, because the plain pointer
        // is compared later, while the sorts run.
        g_otherInstance = jstest::NewObject();
        vm.Pin(g_otherInstance);
        g_seen.clear();
    }
    void TearDown() override {
        LibraryInRunsTest::TearDown();
        // The table is emptied only if it was empty before this test, so built-ins that were
        // already there stay for others.
        if (m_emptyBuiltins) Function_FreeTable();
        g_otherInstance = nullptr;
    }

    // a = [3, 1, 2, 5, 4]; a.sort(comparison); a.join(" "), run by the instance.
    std::string Sorted(std::vector<si::Step> comparison, ZNObjectBase* runBy) {
        // The comparison steps must leave exactly one function, which lies above the Array and
        // becomes the argument of sort. sort gives the Array back, and join turns it into the
        // text.
        std::vector<si::Step> steps = ArrayLiteral({3, 1, 2, 5, 4});
        for (si::Step& step : comparison) steps.push_back(std::move(step));
        steps.push_back(CallMethod("sort", 1));
        steps.push_back(si::PushString(" "));
        steps.push_back(CallMethod("join", 1));
        return Outcome(std::move(steps), runBy);
    }
    static std::vector<si::Step> Straight() { return {PushGlobal("tk"), GetMember("test_signed_by_self")}; }
    // function(a, b) { return tk.test_signed_by_self(a, b); }
    std::vector<si::Step> Wrapped() {
        // The wrapper reads tk again on each call and calls the built-in from script code, so the
        // built-in is reached through an ordinary call and not handed to sort itself.
        CScriptRef* wrapper = vm.MakeFunction(vm.MakeCode(
            {PushGlobal("tk"), si::PushArg(0), si::PushArg(1), CallMethod("test_signed_by_self", 2), si::Return()}, 2));
        return {si::PushObject(wrapper)};
    }
    // tk.test_signed_by_self.bind(undefined): a bound function takes no short path.
    static std::vector<si::Step> Bound() {
        return {PushGlobal("tk"), GetMember("test_signed_by_self"), si::PushUndefined(), CallMethod("bind", 1)};
    }
    // Every call so far ran with the instance as self and other.
    static bool AllRanWith(ZNObjectBase* instance) {
        // Both the self and the other of a call must be the instance. An empty record counts as a
        // failure too, since then the sort has not reached the built-in.
        for (const auto& [self, other] : g_seen)
            if (JS_This(self) != instance || JS_This(other) != instance) return false;
        return !g_seen.empty();
    }

    bool m_emptyBuiltins = false;
};

TEST_F(SortByEngineBuiltinTest, PassedStraightOrThroughACallTheBuiltInRunsWithTheRunningInstance) {
    // Run by the global object: the wrapper, called with no this, runs with it too.
    EXPECT_EQ(Sorted(Straight(), m_global), "5 4 3 2 1");
    EXPECT_TRUE(AllRanWith(m_global));
    // Without this the calls of the first sort would still be in the record and be checked again
    // along with those of the second.
    g_seen.clear();
    EXPECT_EQ(Sorted(Wrapped(), m_global), "5 4 3 2 1");
    EXPECT_TRUE(AllRanWith(m_global));
    // Run by another instance: the short path and the bound call both take it.
    g_seen.clear();
    EXPECT_EQ(Sorted(Straight(), g_otherInstance), "1 2 3 4 5");
    EXPECT_TRUE(AllRanWith(g_otherInstance));
    g_seen.clear();
    EXPECT_EQ(Sorted(Bound(), g_otherInstance), "1 2 3 4 5");
    EXPECT_TRUE(AllRanWith(g_otherInstance));
    // As before: a script comparison.
    CScriptRef* descending = vm.MakeFunction(vm.MakeCode(
        {si::PushArg(1), si::PushArg(0), si::Do([](si::Run& r) {
             // The steps pushed argument 1 and then argument 0, so the first value popped is
             // argument 0. The answer is b - a, which sorts downwards.
             ScriptValue a = r.Pop();
             ScriptValue b = r.Pop();
             r.PushNumber(b.real - a.real);
         }),
         si::Return()},
        2));
    EXPECT_EQ(Sorted({si::PushObject(descending)}, m_global), "5 4 3 2 1");
}

}  // namespace libraryinrunstest
