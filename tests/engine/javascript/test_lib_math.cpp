// The Math object as scripts reach it: its constants and functions read off
// the global object and called as function objects, with the conversions,
// NaN rules, half-even rounding, the pow table and the engine's generator.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/NumberGrammar.h"
#include "engine/function/RandomSeed.h"
#include "engine/javascript/Math.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace lib_math_test {

using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The numbers valueOf handed out, in the order asked.
std::vector<double> g_converted;

// valueOf of the test objects: records and returns the object's "n".
void RecordingValueOf(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    // The number comes from the receiver's own "n", so one routine serves all the test objects.
    const double n = jstest::GetNumber(JS_This(self), "n");
    // Recorded at the moment of conversion, which makes g_converted a log of the order in which a
    // function asks its arguments.
    g_converted.push_back(n);
    out.SetReal(n);
}
// Uses a RangeError because a failed conversion inside the engine gives a TypeError, so the tests
// can tell which of the two they caught.
void ThrowingValueOf(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowRangeError("from valueOf"); }

class LibMathTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        jstest::ObjectRuntimeTest::SetUp();
        // g_converted is a global that outlives the fixture, so entries from an earlier test must
        // be dropped here.
        g_converted.clear();
        m_math = GlobalObject("Math");
        ASSERT_NE(m_math, nullptr);
    }

    // Gives null both for a missing property and for one that is not an object. The pointer is
    // borrowed: the local Value ends on return, so the object has to stay held by the global
    // object.
    ZNObjectBase* GlobalObject(const char* name) {
        Value v;
        JS_Get(m_global, v.Raw(), name);
        return v.v.Kind() == kKindObject ? v.v.obj : nullptr;
    }

    // Calls Math[name] with `this` Math; the arguments are consumed.
    void Call(const char* name, std::vector<ScriptValue> args, Value& out) {
        Value function;
        JS_Get(m_math, function.Raw(), name);
        ScriptValue& result = out.Raw();
        result.SetUndefined();
        // A return of 1 from JS_Call is taken to mean that the property cannot be called. Other
        // results pass, so a function that throws does not fail at this point.
        EXPECT_EQ(JS_Call(m_math, result, function.v, static_cast<int>(args.size()), args.data()) != 1, true)
            << name << " is no function";
        // Ownership ends here: the arguments are freed once the call is done, so a caller must not
        // touch them again.
        for (ScriptValue& v : args) v.Free();
    }
    // The number a call gives; NaN (after a failed expectation) for anything else.
    double CallNumber(const char* name, std::vector<ScriptValue> args) {
        Value out;
        Call(name, std::move(args), out);
        EXPECT_EQ(out.v.Kind(), kKindReal) << name;
        // NaN is also what many rows expect, so the fallback alone could pass for a right answer.
        // The failed EXPECT before it still marks the test as failed.
        return out.v.Kind() == kKindReal ? out.v.real : kNaN;
    }

    // An object converting to n through a recording valueOf, kept by the global object.
    ScriptValue Convertible(double n) {
        ZNObjectBase* o = jstest::NewObject();
        // Tied to the global object before the valueOf function is created, so the object is
        // already reachable during that allocation.
        Keep(o);
        jstest::PutCell(o, "n", Num(n), kAttrAll);
        jstest::PutCell(o, "valueOf", Obj(Function(RecordingValueOf)), kAttrAll);
        return Obj(o);
    }
    // An object with no primitive: valueOf and toString are not callable.
    ScriptValue WithoutPrimitive() {
        ZNObjectBase* o = jstest::NewObject();
        Keep(o);
        jstest::PutCell(o, "valueOf", Num(1), kAttrAll);
        jstest::PutCell(o, "toString", Num(2), kAttrAll);
        return Obj(o);
    }
    ScriptValue Throwing() {
        ZNObjectBase* o = jstest::NewObject();
        Keep(o);
        // Only valueOf is replaced, which is enough because a conversion to a number asks it
        // before toString.
        jstest::PutCell(o, "valueOf", Obj(Function(ThrowingValueOf)), kAttrAll);
        return Obj(o);
    }
    CScriptRef* Function(BuiltinRoutine routine) {
        CScriptRef* f = jstest::NativeFunction(routine);
        EXPECT_NE(f, nullptr);
        // The function is held in its own right, not only through the object that will later carry
        // it as valueOf.
        Keep(f);
        return f;
    }
    void Keep(ZNObjectBase* object) {
        // Each call needs a new name, since writing to a used one would drop the object or
        // function it was holding.
        const std::string name = "kept" + std::to_string(m_kept++);
        jstest::PutCell(m_global, name.c_str(), Obj(object), kAttrAll);
    }

    // Runs the routine on object arguments inside a script's try block (`this`
    // Math): the name and message its catch block received, or "<nothing>".
    std::string CaughtFrom(BuiltinRoutine routine, std::vector<ScriptValue> args) {
        standin::Interpreter vm;
        std::string caught = "<nothing>";
        // The first operand is the index of the catch step. With n arguments, step 0 is the hook,
        // 1 to n push them, n + 1 calls, n + 2 unhooks, n + 3 returns and n + 4 catches. Three
        // arguments put the catch block at step 7. A step added before it changes the 4.
        std::vector<standin::Step> steps = {standin::TryHook(static_cast<int32_t>(args.size()) + 4, -1)};
        // Only the object pointer of each argument is pushed, so callers must pass objects, not
        // plain numbers or strings.
        for (const ScriptValue& a : args) steps.push_back(standin::PushObject(a.obj));
        steps.push_back(standin::Builtin(routine, static_cast<int>(args.size())));
        steps.push_back(standin::TryUnhook());
        steps.push_back(standin::Return());
        steps.push_back(standin::Do([&caught](standin::Run& r) {  // the catch block
            ScriptValue thrown = r.Pop();
            caught = thrown.Kind() == kKindObject
                         ? jstest::GetText(thrown.obj, "name") + ": " + jstest::GetText(thrown.obj, "message")
                         : "<no object>";
            // The popped value is freed by this block, after its name and message have been copied
            // out.
            thrown.Free();
        }));
        steps.push_back(standin::FinishCatch());
        steps.push_back(standin::Return());
        CCode* code = vm.MakeCode(std::move(steps));
        Value out;
        out.Raw().SetUndefined();
        vm.Run(code, out.v, m_math);
        return caught;
    }

    static std::string PendingName() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "<none>";
        return jstest::GetText(JS_PendingException.obj, "name");
    }
    static std::string PendingMessage() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "<none>";
        return jstest::GetText(JS_PendingException.obj, "message");
    }

    ZNObjectBase* m_math = nullptr;
    int m_kept = 0;
};

// Same number, telling -0 from +0 and matching NaN with NaN.
::testing::AssertionResult SameNumber(double expected, double actual) {
    // NaN is unequal to itself, so it needs its own test. Sign and payload are not looked at here,
    // which is why the parser's NaN is checked by its bits elsewhere.
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    // The == operator calls -0 and 0 equal, so the sign bits are compared as well.
    if (expected == actual && std::signbit(expected) == std::signbit(actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// ---------------------------------------------------------------------------
// The object

TEST_F(LibMathTest, MathHoldsTheConstantsAndTheFunctionsAllReadOnly) {
    EXPECT_TRUE(JS_HasClass(m_math, "Math"));
    EXPECT_EQ(m_math->prototype, JS_ObjectPrototype);
    Value cell;
    JS_OrdinaryGetOwnProperty(m_global, cell.Raw(), "Math");
    EXPECT_EQ(cell.v.flags & kAttrMask, 0u);

    // The whole list has to match: eight constants and eighteen functions. A member added to Math
    // or taken away must be changed here too.
    const std::vector<std::string> expected = {
        "E",     "LN10",  "LN2",  "LOG2E", "LOG10E", "PI",  "SQRT1_2", "SQRT2", "abs",   "acos",
        "asin",  "atan",  "atan2", "ceil", "cos",    "exp", "floor",   "log",   "max",   "min",
        "pow",   "random", "round", "sin", "sqrt",   "tan"};
    std::vector<std::string> names;
    JS_PropertyIterator it;
    // False asks for properties that are not enumerable as well. Every member of Math has all its
    // attribute bits clear, so an enumerable listing would not show them.
    it.Start(m_math, false);
    Value name;
    while (it.Next(name.Raw())) names.emplace_back(name.v.GetStringText());
    // Listing follows the slot map, not the order of addition.
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, sorted);

    for (const std::string& n : expected) {
        JS_OrdinaryGetOwnProperty(m_math, cell.Raw(), n.c_str());
        EXPECT_EQ(cell.v.flags & kAttrMask, 0u) << n;
        // An object here must be a function, and whatever is not an object must be a number
        // constant.
        if (cell.v.Kind() == kKindObject) {
            EXPECT_TRUE(JS_IsCallable(cell.v)) << n;
            EXPECT_EQ(jstest::GetNumber(cell.v.obj, "length"), 0) << n;
        } else {
            EXPECT_EQ(cell.v.Kind(), kKindReal) << n;
        }
    }
}

TEST_F(LibMathTest, ConstantsHaveTheirValues) {
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"E", M_E},         {"LN10", M_LN10}, {"LN2", M_LN2},         {"LOG2E", M_LOG2E},
        {"LOG10E", M_LOG10E}, {"PI", M_PI},   {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2},
    };
    // Compared exactly, without tolerance: the constants must be the very doubles of the C
    // library.
    for (const auto& c : cases) EXPECT_EQ(jstest::GetNumber(m_math, c.name), c.value) << c.name;
}

TEST_F(LibMathTest, ConstantsAndFunctionsCanNeitherBeChangedNorDeleted) {
    // The result 0 reports a refused write. The next line checks that the old value is really
    // still there.
    EXPECT_EQ(JS_PutProperty(m_math, Num(3), "PI", false), 0);
    EXPECT_EQ(jstest::GetNumber(m_math, "PI"), M_PI);

    Value sinBefore;
    JS_Get(m_math, sinBefore.Raw(), "sin");
    JS_PutProperty(m_math, Num(1), "sin", false);
    Value deleted;
    JS_OrdinaryDelete(m_math, deleted.Raw(), "sin", false);
    EXPECT_EQ(deleted.v.Kind(), kKindBool);
    // The answer to a refused deletion is the boolean false, whose value is read from the real
    // field as 0.
    EXPECT_EQ(deleted.v.real, 0.0);
    Value sinAfter;
    JS_Get(m_math, sinAfter.Raw(), "sin");
    ASSERT_EQ(sinAfter.v.Kind(), kKindObject);
    // The same pointer as before shows that neither the write of 1 nor the deletion replaced the
    // function.
    EXPECT_EQ(sinAfter.v.obj, sinBefore.v.obj);
}

TEST_F(LibMathTest, MathSurvivesAFullCollection) {
    Collect();
    EXPECT_EQ(GlobalObject("Math"), m_math);
    // Calling a function after the collection shows that Math's members survived along with the
    // object itself.
    EXPECT_TRUE(SameNumber(4, CallNumber("sqrt", {Num(16)})));
}

// ---------------------------------------------------------------------------
// Functions of one argument

TEST_F(LibMathTest, OneArgumentFunctions) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        double expected;
    };
    std::vector<Case> cases;
    // A missing argument counts as NaN, not as 0, even for functions such as floor.
    cases.push_back({"abs", {}, kNaN});
    cases.push_back({"floor", {}, kNaN});
    cases.push_back({"abs", {Str("-3")}, 3});
    // The sign is compared too, so abs must turn -0 into +0.
    cases.push_back({"abs", {Num(-0.0)}, 0});
    cases.push_back({"abs", {Undef()}, kNaN});
    // Rounding goes down and not towards zero, so -0.5 gives -1. ceil in the next row goes up to
    // zero and must keep the minus sign, giving -0.
    cases.push_back({"floor", {Num(-0.5)}, -1});
    cases.push_back({"ceil", {Num(-0.5)}, -0.0});
    cases.push_back({"ceil", {Num(1.2)}, 2});
    cases.push_back({"sqrt", {Num(-1)}, kNaN});
    cases.push_back({"sqrt", {Num(2)}, std::sqrt(2.0)});
    cases.push_back({"log", {Num(0)}, -kInf});
    cases.push_back({"exp", {Num(1)}, std::exp(1.0)});
    cases.push_back({"acos", {Num(2)}, kNaN});
    cases.push_back({"asin", {Num(1)}, std::asin(1.0)});
    cases.push_back({"atan", {Num(kInf)}, std::atan(kInf)});
    cases.push_back({"cos", {Num(0)}, 1});
    cases.push_back({"sin", {Num(-0.0)}, -0.0});
    cases.push_back({"tan", {Num(1)}, std::tan(1.0)});
    cases.push_back({"abs", {Convertible(-7)}, 7});
    cases.push_back({"abs", {jstest::Bool(true)}, 1});
    for (Case& c : cases) {
        // Built before the arguments are moved into the call, because the count taken from c.args
        // would no longer be right afterwards.
        const std::string label = std::string(c.name) + "/" + std::to_string(c.args.size());
        EXPECT_TRUE(SameNumber(c.expected, CallNumber(c.name, std::move(c.args)))) << label;
        EXPECT_FALSE(JS_ExceptionPending) << label;
    }
}

TEST_F(LibMathTest, NoArgumentGivesTheParsersNaN) {
    // The bits are compared because NaN equals nothing, itself included, and because this has to
    // be one particular NaN.
    for (const char* name : {"abs", "acos", "ceil", "round", "tan"})
        EXPECT_EQ(std::bit_cast<uint64_t>(CallNumber(name, {})), kParserNaNBits) << name;
    // One argument is too few for pow and atan2. The missing second one leads to the same NaN.
    EXPECT_EQ(std::bit_cast<uint64_t>(CallNumber("pow", {Num(2)})), kParserNaNBits);
    EXPECT_EQ(std::bit_cast<uint64_t>(CallNumber("atan2", {Num(1)})), kParserNaNBits);
}

TEST_F(LibMathTest, RoundGoesHalfToEvenWithinThe32BitRange) {
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A result outside 32 bits
    // becomes 0: 2147483647.4 rounds to the largest int and stays, while 2147483647.6 would be
    // 2147483648 and gives 0. At the other end -2147483648.5 is a tie that goes to the even
    // -2147483648 and fits, but -2147483648.6 does not. NaN and the infinities give 0, and -0.4
    // gives +0.
    const struct {
        double in;
        double out;
    } cases[] = {
        {2.5, 2},           {3.5, 4},          {-2.5, -2},       {0.49, 0},          {0.5, 0},
        {1.5, 2},           {-1.5, -2},        {2.51, 3},        {-0.4, 0},          {kNaN, 0},
        {kInf, 0},          {-kInf, 0},        {3e9, 0},         {2147483647, 2147483647},
        {2147483647.4, 2147483647},            {2147483647.6, 0}, {-2147483648, -2147483648},
        {-2147483648.6, 0}, {-2147483648.5, -2147483648},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameNumber(c.out, CallNumber("round", {Num(c.in)}))) << c.in;
        // The plain C++ function must agree with the one that scripts call, row by row.
        EXPECT_TRUE(SameNumber(c.out, JS_MathRound(c.in))) << c.in;
    }
}

TEST_F(LibMathTest, AConversionThatFindsNoPrimitiveIsATypeError) {
    Value out;
    // A marker value. The routine is called directly because Call would first set the result to
    // undefined and hide whether the routine wrote to it.
    out.v.SetReal(123);
    ScriptValue args[1] = {WithoutPrimitive()};
    JS_Math_floor(out.v, JS_AsSelf(m_math), JS_AsSelf(m_math), 1, args);
    EXPECT_EQ(PendingName(), "TypeError");
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_EQ(out.v.real, 123);  // no result written
}

TEST_F(LibMathTest, AThrowingConversionEndsTheCallWithItsOwnException) {
    // Arguments: a number converts through a recording valueOf, NaN stands for one that throws.
    const struct {
        BuiltinRoutine routine;
        std::vector<double> args;
        std::vector<double> converted;  // what valueOf handed out before the throw
    } cases[] = {
        {JS_Math_sqrt, {kNaN}, {}},
        {JS_Math_max, {4, kNaN, 6}, {4}},
        {JS_Math_min, {4, kNaN, 6}, {4}},
        {JS_Math_atan2, {4, kNaN}, {4}},
        {JS_Math_atan2, {kNaN, 4}, {}},
        {JS_Math_pow, {4, kNaN}, {}},  // the exponent converts first
        {JS_Math_pow, {kNaN, 5}, {5}},
    };
    for (const auto& c : cases) {
        // Exception state, fatal messages and the conversion log all carry over between rows, so
        // each row starts by clearing them.
        JS_ResetExceptionState();
        jstest::g_fatal.clear();
        g_converted.clear();
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(std::isnan(a) ? Throwing() : Convertible(a));
        EXPECT_EQ(CaughtFrom(c.routine, std::move(args)), "RangeError: from valueOf");
        EXPECT_EQ(g_converted, c.converted);
        EXPECT_TRUE(jstest::g_fatal.empty());
    }
}

// ---------------------------------------------------------------------------
// Several arguments

TEST_F(LibMathTest, MaxAndMinKeepNaNAndTheEarlierOfEqualValues) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        double expected;
    };
    std::vector<Case> cases;
    // With no arguments the starting value comes back: -infinity for max and +infinity for min, so
    // that any number given would replace it.
    cases.push_back({"max", {}, -kInf});
    cases.push_back({"min", {}, kInf});
    // Once NaN has turned up it stays, although a larger number follows.
    cases.push_back({"max", {Num(1), Num(kNaN), Num(3)}, kNaN});
    cases.push_back({"min", {Num(kNaN), Num(-5)}, kNaN});
    cases.push_back({"max", {Num(3), Num(1), Num(2)}, 3});
    cases.push_back({"min", {Num(3), Num(1), Num(2)}, 1});
    // The two zeros compare equal, so the later one does not replace the earlier. max therefore
    // gives -0 here, and min in the next row gives +0.
    cases.push_back({"max", {Num(-0.0), Num(0)}, -0.0});
    cases.push_back({"min", {Num(0), Num(-0.0)}, 0});
    // The string is compared as the number 10. As text, "10" would sort before "9".
    cases.push_back({"max", {Str("10"), Num(9)}, 10});
    cases.push_back({"min", {Undef(), Num(1)}, kNaN});
    for (Case& c : cases) {
        const std::string label = std::string(c.name) + "/" + std::to_string(c.args.size());
        EXPECT_TRUE(SameNumber(c.expected, CallNumber(c.name, std::move(c.args)))) << label;
    }
}

TEST_F(LibMathTest, MaxConvertsInOrderAndStopsAtAFailure) {
    EXPECT_TRUE(SameNumber(5, CallNumber("max", {Convertible(2), Convertible(5), Convertible(1)})));
    // The 1 is converted as well, although 5 is already the largest: each argument is asked once,
    // from left to right.
    EXPECT_EQ(g_converted, (std::vector<double>{2, 5, 1}));

    g_converted.clear();
    Value out;
    out.v.SetReal(-1);
    // The middle argument fails to convert. The 9 after it must then stay out of the log, and the
    // marker in out must stay as it is.
    ScriptValue args[3] = {Convertible(2), WithoutPrimitive(), Convertible(9)};
    JS_Math_min(out.v, JS_AsSelf(m_math), JS_AsSelf(m_math), 3, args);
    EXPECT_EQ(PendingName(), "TypeError");
    EXPECT_EQ(g_converted, (std::vector<double>{2}));
    EXPECT_EQ(out.v.real, -1);
}

TEST_F(LibMathTest, PowConvertsTheExponentFirstAndAtan2TheFirstArgumentFirst) {
    EXPECT_TRUE(SameNumber(8, CallNumber("pow", {Convertible(2), Convertible(3)})));
    // The log reads 3, then 2: the exponent is asked before the base, though it stands second in
    // the call.
    EXPECT_EQ(g_converted, (std::vector<double>{3, 2}));
    // Emptied so that the atan2 check below sees only its own two conversions.
    g_converted.clear();
    EXPECT_TRUE(SameNumber(std::atan2(1.0, 2.0), CallNumber("atan2", {Convertible(1), Convertible(2)})));
    EXPECT_EQ(g_converted, (std::vector<double>{1, 2}));
}

TEST_F(LibMathTest, PowFollowsItsRuleTable) {
    // Several rows differ from the C library's pow: 1 to an infinite power is NaN, not 1, and so
    // is -2 to the power 2147483648, a whole exponent too large for 32 bits. An odd whole exponent
    // keeps the sign of a negative base, so -0 to the 3 is -0 and -0 to the -3 is -infinity. Even
    // or fractional exponents give the positive result for -0 and -infinity.
    const struct {
        double x, y, out;
    } cases[] = {
        {2, kNaN, kNaN},           {kNaN, 0, 1},            {kNaN, -0.0, 1},          {kNaN, 1, kNaN},
        {2, kInf, kInf},           {-2, -kInf, 0},          {1, kInf, kNaN},          {-1, -kInf, kNaN},
        {0.5, kInf, 0},            {-0.5, -kInf, kInf},     {kInf, 2, kInf},          {kInf, -2, 0},
        {-kInf, 3, -kInf},         {-kInf, 2, kInf},        {-kInf, 0.5, kInf},       {-kInf, -3, -0.0},
        {-kInf, -2, 0},            {-8, 1.0 / 3, kNaN},     {-2, 3, -8},              {-2, 4294967296.0, kNaN},
        {-2, 2147483648.0, kNaN},  {2, 0.5, std::sqrt(2.0)}, {0, 2, 0},               {0, -2, kInf},
        {-0.0, 3, -0.0},           {-0.0, 2, 0},            {-0.0, 0.5, 0},           {-0.0, -3, -kInf},
        {-0.0, -2, kInf},          {-0.0, -0.5, kInf},      {10, -1, 0.1},            {-3, -1, -1.0 / 3},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameNumber(c.out, CallNumber("pow", {Num(c.x), Num(c.y)}))) << c.x << " ** " << c.y;
        EXPECT_TRUE(SameNumber(c.out, JS_MathPow(c.x, c.y))) << c.x << " ** " << c.y;
    }
}

TEST_F(LibMathTest, Atan2TakesYThenX) {
    // The arguments are chosen so that a swap would show: y = 1 and x = -1 give three quarters of
    // pi, while the reverse gives minus one quarter.
    EXPECT_TRUE(SameNumber(std::atan2(1.0, -1.0), CallNumber("atan2", {Num(1), Num(-1)})));
    EXPECT_TRUE(SameNumber(-0.0, CallNumber("atan2", {Num(-0.0), Num(1)})));
}

// ---------------------------------------------------------------------------
// random

TEST_F(LibMathTest, RandomDrawsFromTheEnginesGeneratorOverItsOwnRange) {
    Random_SetSeed(12345);
    std::vector<double> drawn;
    for (int i = 0; i < 200; ++i) drawn.push_back(CallNumber("random", {}));
    // The same seed starts the sequence again, so the loop below can replay what the scripts drew.
    // All 200 numbers had to be collected first, since the calls share one generator.
    Random_SetSeed(12345);
    for (int i = 0; i < 200; ++i) {
        // Exact equality at every index also shows that each call to random takes a single draw.
        // An extra one would shift all the later values.
        EXPECT_EQ(drawn[i], Random_Real(32767.0)) << i;
        EXPECT_GE(drawn[i], 0.0);
        EXPECT_LT(drawn[i], 32767.0);
    }
    // Far beyond [0, 1): some draws must be large.
    double largest = 0;
    for (double d : drawn) largest = std::max(largest, d);
    EXPECT_GT(largest, 1000.0);
}

}  // namespace lib_math_test
