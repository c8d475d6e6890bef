// Built-in argument getters (kinds accepted, conversions, error texts and
// fallbacks) and the scratch arena that holds rendered argument texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"

namespace builtin_args {

// Checks how the argument getters turn a script value into a number, pointer or text, and how the
// scratch arena hands out memory for rendered texts. Small builders make the values, a test passes
// them to a getter with a zero-based index, and a refused value yields a fallback plus an error
// text. Those texts reach this vector through the fatal handler that the fixture installs. The
// vector, the arena and the engine's handler and console settings are shared between tests, so the
// fixture clears or restores them around each one.
std::vector<std::string> g_errors;
void RecordFatal(const char* text) { g_errors.emplace_back(text); }

// The value holds no reference, so callers can keep it in const locals and case tables without a
// Free.
ScriptValue Real(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}
// Sets the fields directly so that the payload stays a double: a bool of 0.25 keeps its fraction,
// which BoolThresholds relies on.
ScriptValue Bool(double d) {
    ScriptValue v{};
    v.real = d;
    v.kind = kKindBool;
    return v;
}
ScriptValue Int32(int32_t i) {
    ScriptValue v{};
    v.SetInt32(i);
    return v;
}
ScriptValue Int64(int64_t i) {
    ScriptValue v{};
    v.SetInt64(i);
    return v;
}
ScriptValue Undefined() {
    ScriptValue v{};
    v.SetUndefined();
    return v;
}
// Error texts name this kind "unknown", whereas an undefined value is named "undefined".
ScriptValue Unset() {
    ScriptValue v{};
    v.InitUnset();
    return v;
}

// Owns a string value for the length of a test.
struct Str {
    // Freed exactly once, by the destructor; a copied Str would share the record and release it a
    // second time, hence the deleted copies.
    ScriptValue v{};
    explicit Str(const char* text) { v.SetNewString(text); }
    ~Str() { v.Free(); }
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;
};

class BuiltinArgsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldOutput = Console_SetOutput(&m_quiet);
        m_oldName = g_CurrentBuiltinName;
        // Becomes the prefix of every expected error text in these tests.
        g_CurrentBuiltinName = "test_fn";
        Error_ResetState();
    }
    // Puts back what SetUp replaced. The console has to be restored here because m_quiet is a
    // member and dies with the fixture.
    void TearDown() override {
        g_CurrentBuiltinName = m_oldName;
        Console_SetOutput(m_oldOutput);
        Fatal_SetHandler(m_oldFatal);
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        // Texts rendered by Arg_GetString live in the arena, so pointers to them must not be used
        // past this point.
        ScratchArena_Reset();
    }

    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldOutput = nullptr;
    const char* m_oldName = nullptr;
    DummyConsole m_quiet;
};

TEST_F(BuiltinArgsTest, Int32TruncatesToSixtyFourBitsAndKeepsTheLowWord) {
    struct Case {
        ScriptValue value;
        int32_t expected;
    };
    // Reals go through a 64-bit integer first: 4294967297 is 2^32 + 1, whose low word is 1. The
    // Int64 0x100000005 likewise loses its upper word and leaves 5.
    const Case cases[] = {
        {Real(3.99), 3},
        {Real(-3.99), -3},
        {Real(4294967297.0), 1},
        {Real(1e30), 0},  // out of range: the low word of the most negative 64-bit integer
        {Bool(1.0), 1},
        {Int32(-7), -7},
        {Int64(0x100000005LL), 5},
        {Int64(-1), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Arg_GetInt32(&c.value, 0), c.expected) << ScriptValue_KindName(c.value);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(BuiltinArgsTest, UInt32AndInt64Conversions) {
    // -1.0 becomes 64-bit -1, whose low word is 0xFFFFFFFF. 3e9 is above INT32_MAX but fits an
    // unsigned word, so it comes through unchanged.
    const ScriptValue minusOne = Real(-1.0), big = Real(3e9), minusTwo = Int32(-2);
    EXPECT_EQ(Arg_GetUInt32(&minusOne, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Arg_GetUInt32(&big, 0), 3000000000u);
    EXPECT_EQ(Arg_GetUInt32(&minusTwo, 0), 0xFFFFFFFEu);

    // INT64_MIN + 3 shows that an Int64 is not routed through a double, which would round it to
    // INT64_MIN.
    const ScriptValue huge = Real(1e15 + 0.5), negative = Int32(-5), wide = Int64(INT64_MIN + 3);
    EXPECT_EQ(Arg_GetInt64(&huge, 0), 1000000000000000LL);
    EXPECT_EQ(Arg_GetInt64(&negative, 0), -5);
    EXPECT_EQ(Arg_GetInt64(&wide, 0), INT64_MIN + 3);
    Str text("123");
    EXPECT_EQ(Arg_GetInt64(&text.v, 0), 123);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(BuiltinArgsTest, BoolThresholds) {
    struct Case {
        ScriptValue value;
        bool expected;
    };
    // A real must exceed 0.5, so 0.5 itself is false, while a bool of 0.25 is already true.
    // Integers must be positive, which makes -1 false. Undefined gives false without an error.
    const Case cases[] = {
        {Real(0.5), false}, {Real(0.51), true}, {Bool(0.25), true}, {Bool(0.0), false}, {Int32(0), false},
        {Int32(1), true},   {Int64(-1), false}, {Int64(2), true},   {Undefined(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Arg_GetBool(&c.value, 0), c.expected) << ScriptValue_KindName(c.value);
    EXPECT_TRUE(g_errors.empty());

    Str text("1");
    EXPECT_FALSE(Arg_GetBool(&text.v, 0));
    // Stops the test if nothing was recorded, since the next line would then index an empty
    // vector. The text counts arguments from 1, so index 0 is "argument 1".
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "test_fn argument 1 incorrect type (string) expecting a Number (ZNGB)");
}

TEST_F(BuiltinArgsTest, RealAcceptsStringsThatBeginWithADigit) {
    Str twelve("12"), exponent("1e3"), trailingSpace("5 "), hex("0x10"), junk("12abc");
    EXPECT_EQ(Arg_GetReal(&twelve.v, 0), 12.0);
    EXPECT_EQ(Arg_GetReal(&exponent.v, 0), 1000.0);
    EXPECT_EQ(Arg_GetReal(&trailingSpace.v, 0), 5.0);
    EXPECT_EQ(Arg_GetReal(&hex.v, 0), 16.0);
    EXPECT_EQ(Arg_GetFloat(&twelve.v, 0), 12.0f);
    EXPECT_TRUE(std::isnan(Arg_GetReal(&junk.v, 0)));  // converts, to NaN, without an error
    EXPECT_TRUE(g_errors.empty());

    // Anything else before the first digit is a type error, whatever follows.
    for (const char* text : {"abc", "-5", " 5", ".5", ""}) {
        g_errors.clear();
        ScriptValue args[3] = {Real(1), Real(2), {}};
        args[2].SetNewString(text);
        EXPECT_EQ(Arg_GetReal(args, 2), 0.0) << text;
        // Freed before the ASSERT, which returns from the test on failure and would skip a later
        // Free.
        args[2].Free();
        ASSERT_EQ(g_errors.size(), 1u) << text;
        EXPECT_EQ(g_errors[0], "test_fn argument 3 incorrect type (string) expecting a Number (ZNGR)");
    }
}

TEST_F(BuiltinArgsTest, EachGetterNamesItsExpectationAndGivesItsFallback) {
    const ScriptValue unset = Unset();
    EXPECT_EQ(Arg_GetReal(&unset, 0), 0.0);
    EXPECT_EQ(Arg_GetFloat(&unset, 0), 0.0f);
    EXPECT_EQ(Arg_GetInt32(&unset, 0), 0);
    EXPECT_EQ(Arg_GetUInt32(&unset, 0), 0u);
    EXPECT_EQ(Arg_GetInt64(&unset, 0), 0);
    EXPECT_FALSE(Arg_GetBool(&unset, 0));
    EXPECT_EQ(Arg_GetPtr(&unset, 0), -1);
    EXPECT_STREQ(Arg_GetString(&unset, 0), "");
    const std::vector<std::string> expected = {
        "test_fn argument 1 incorrect type (unknown) expecting a Number (ZNGR)",
        "test_fn argument 1 incorrect type (unknown) expecting a Number (ZNGF)",
        "test_fn argument 1 incorrect type (unknown) expecting a Number (ZNGI32)",
        "test_fn argument 1 incorrect type (unknown) expecting a Number (ZNGU32)",
        "test_fn argument 1 incorrect type (unknown) expecting a Number",
        "test_fn argument 1 incorrect type (unknown) expecting a Number (ZNGB)",
        "test_fn argument 1 incorrect type (unknown) expecting a Number or Pointer",
        "test_fn argument 1 incorrect type (unknown) expecting a String (ZNGS)",
    };
    // Comparing the whole vector also proves that each call raised exactly one error, in call
    // order.
    EXPECT_EQ(g_errors, expected);
}

TEST_F(BuiltinArgsTest, Int32OfAStringThatIsNotANumberSaysSo) {
    ScriptValue args[2] = {Real(1), {}};
    // The leading digit gets "7up" past the type check, and the conversion then gives NaN.
    // Arg_GetReal would return that silently; the integer getter has no NaN to return, so it
    // reports the text and gives 0.
    args[1].SetNewString("7up");
    EXPECT_EQ(Arg_GetInt32(args, 1), 0);
    args[1].Free();
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "test_fn argument 2 unable to convert to integer from provided string (7up), result is nan");
}

int g_hookCalls = 0;
// Returning 0 tells the getter that `out` holds the number; ObjectRefuses returns 1 and leaves
// `out` alone.
int ObjectAsFortyTwo(ScriptValue& out, const ScriptValue&) {
    ++g_hookCalls;
    out.SetReal(42.9);
    return 0;
}
int ObjectRefuses(ScriptValue&, const ScriptValue&) { return 1; }

TEST_F(BuiltinArgsTest, ObjectsConvertThroughTheObjectRuntime) {
    // Only lends the object value a non-null address. Neither hook reads through it, and the value
    // is never freed because no real object stands behind it.
    int anchor = 0;
    ScriptValue object{};
    object.kind = kKindObject;
    object.obj = reinterpret_cast<ZNObjectBase*>(&anchor);

    g_hookCalls = 0;
    ArgObjectToNumberHook old = Args_SetObjectToNumberHook(ObjectAsFortyTwo);
    EXPECT_EQ(Arg_GetReal(&object, 0), 42.9);
    EXPECT_EQ(Arg_GetInt32(&object, 0), 42);
    EXPECT_EQ(g_hookCalls, 2);

    Args_SetObjectToNumberHook(ObjectRefuses);
    EXPECT_TRUE(std::isnan(Arg_GetReal(&object, 0)));
    EXPECT_EQ(Arg_GetInt32(&object, 0), 0);
    // One error from two calls: the real getter passes the refusal on as NaN, and only the integer
    // getter reports it.
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "test_fn argument 1 unable to convert to integer, result is nan");
    Args_SetObjectToNumberHook(old);
}

TEST_F(BuiltinArgsTest, PtrKeepsWholePointersAndTruncatesReals) {
    int anchor = 0;
    ScriptValue pointer{};
    pointer.SetPtr(&anchor);
    const ScriptValue real = Real(3.7), outOfRange = Real(1e10), minusOne = Int32(-1);
    EXPECT_EQ(Arg_GetPtr(&pointer, 0), reinterpret_cast<intptr_t>(&anchor));
    EXPECT_EQ(Arg_GetPtr(&real, 0), 3);
    // Reals narrow straight to 32 bits here, so 1e10 gives INT32_MIN; keeping the low word of a
    // 64-bit integer would have given 1410065408.
    EXPECT_EQ(Arg_GetPtr(&outOfRange, 0), INT32_MIN);
    // -1 is also this getter's fallback, so only the empty error list below shows that the value
    // was accepted.
    EXPECT_EQ(Arg_GetPtr(&minusOne, 0), -1);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(BuiltinArgsTest, StringRendersNonStringValues) {
    const ScriptValue two = Real(2), twoHalf = Real(2.5), flag = Bool(1), i = Int32(-4);
    EXPECT_STREQ(Arg_GetString(&two, 0), "2");
    EXPECT_STREQ(Arg_GetString(&twoHalf, 0), "2.50");
    EXPECT_STREQ(Arg_GetString(&flag, 0), "1");
    EXPECT_STREQ(Arg_GetString(&i, 0), "-4");

    ScriptValue array{};
    for (int j = 0; j < 3; ++j) array.ArrayElementForWrite(ArrayIndex_Pack(0, j))->SetReal(j + 1);
    EXPECT_STREQ(Arg_GetString(&array, 0), "{ { 1,2,3 },  }");
    array.Free();

    Str text("hello");
    // EXPECT_EQ on two char pointers compares addresses; EXPECT_STREQ would accept a copy as well.
    EXPECT_EQ(Arg_GetString(&text.v, 0), text.v.GetStringText());  // the string's own text, not a copy
    ScriptValue nullText{};
    nullText.SetNewString(nullptr);
    EXPECT_STREQ(Arg_GetString(&nullText, 0), "");
    nullText.Free();

    const ScriptValue undefined = Undefined();
    EXPECT_STREQ(Arg_GetString(&undefined, 0), "");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "test_fn argument 1 incorrect type (undefined) expecting a String (ZNGS)");
}

TEST_F(BuiltinArgsTest, TwoStringResultsStayValidWhenTheSecondGrowsTheArena) {
    // Drops any block left by an earlier test, so the capacity read below comes from this test's
    // own first allocation.
    ScratchArena_Free();
    const ScriptValue args[2] = {Real(2.5), Real(123456789)};
    const char* a = Arg_GetString(args, 0);
    const size_t capacityBefore = ScratchArena_Capacity();
    // Takes exactly the bytes that remain, forcing the next rendered text into a new block while
    // `a` still points into the old one.
    ScratchArena_Alloc(capacityBefore - ScratchArena_Used());  // the block is now full
    const char* b = Arg_GetString(args, 1);
    EXPECT_GT(ScratchArena_Capacity(), capacityBefore);
    EXPECT_STREQ(a, "2.50");
    EXPECT_STREQ(b, "123456789");
}

TEST_F(BuiltinArgsTest, ArenaResetReturnsToTheStartAndKeepsItsBlock) {
    ScratchArena_Free();
    char* first = static_cast<char*>(ScratchArena_Alloc(10));
    std::memset(first, 'a', 10);
    char* second = static_cast<char*>(ScratchArena_Alloc(20));
    EXPECT_EQ(second, first + 10);  // consecutive pieces
    EXPECT_EQ(ScratchArena_Used(), 30u);

    // A piece larger than the block starts a bigger one; the old pieces stay put.
    const size_t capacity = ScratchArena_Capacity();
    char* big = static_cast<char*>(ScratchArena_Alloc(capacity * 2));
    std::memset(big, 'b', capacity * 2);
    EXPECT_EQ(first[9], 'a');
    // The new capacity is one and a half times the bytes in use plus the request. With a block of
    // 1000, the request is 2000 and the result 2030 + 1015 = 3045.
    EXPECT_EQ(ScratchArena_Capacity(), (30 + capacity * 2) + (30 + capacity * 2) / 2);

    const size_t grown = ScratchArena_Capacity();
    ScratchArena_Reset();
    EXPECT_EQ(ScratchArena_Used(), 0u);
    EXPECT_EQ(ScratchArena_Capacity(), grown);
    EXPECT_EQ(ScratchArena_Alloc(4), big);  // the start of the current block again
}

}  // namespace builtin_args
