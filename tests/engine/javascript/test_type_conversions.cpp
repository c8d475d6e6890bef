// Value conversions to text, truth, primitives and objects; the type test of
// strict equality and the UTF-8 cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/code/BuiltinArgs.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/Utf8Cursor.h"
#include "tests/engine/javascript/TypeConversionTestSupport.h"

namespace type_conversions_test {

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
using jstest::Value;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the text of a string value, and a marker for other values, so a failed comparison prints
// what arrived: a kKindPtr value reads "<kind 3>". The "<null>" branch is needed because building
// a std::string from a null pointer is undefined.
std::string TextOf(const ScriptValue& v) {
    if (v.Kind() != kKindString) return "<kind " + std::to_string(v.Kind()) + ">";
    return v.GetStringText() ? v.GetStringText() : "<null>";
}

using TypeConversionsTest = ConversionTest;

TEST_F(TypeConversionsTest, ToStringOfPrimitivesAndEngineKinds) {
    struct Case {
        ScriptValue in;
        const char* expected;
    };
    // Both zeros print as "0", and 1e21 is already written with an exponent. The 64-bit case
    // passes through a double: 2^53 + 1 is 9007199254740993, which a double cannot hold, so it
    // rounds to the even neighbour ending in 2. Kinds with no text of their own still finish with
    // Done and give "[[unknown]]".
    const Case cases[] = {
        {Num(kNaN), "NaN"},
        {Num(kInf), "Infinity"},
        {Num(-kInf), "-Infinity"},
        {Num(0.0), "0"},
        {Num(-0.0), "0"},
        {Num(1.5), "1.5"},
        {Num(-42.0), "-42"},
        {Num(1e21), "1e+21"},
        {Num(0.1), "0.1"},
        {I32(5), "5"},
        {I32(-7), "-7"},
        {I64((int64_t{1} << 53) + 1), "9007199254740992"},  // nearest double
        {Undef(), "undefined"},
        {Null(), "null"},
        {Bool(true), "true"},
        {Bool(false), "false"},
        {Kind(kKindPtr), "[[unknown]]"},
        {Kind(kKindVec3), "[[unknown]]"},
        {Kind(kKindAccessor), "[[unknown]]"},
        {Kind(kKindIterator), "[[unknown]]"},
        {Kind(kKindUnset), "[[unknown]]"},
    };
    for (const Case& c : cases) {
        Value out;
        ASSERT_EQ(JS_ToString(out.Raw(), c.in), ConversionStatus_Done) << c.expected;
        EXPECT_EQ(TextOf(out.v), c.expected);
    }
    // The unknown kinds above must convert quietly, unlike in JS_ToBoolean and F_JS_ToPrimitive,
    // which report a kind they do not handle.
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(TypeConversionsTest, ToStringSharesAStringRecord) {
    Value in;
    in.v = Str("shared text");
    // The count is read before converting, so the check below sees just the one reference the
    // result adds. Without that reference, releasing either value could free the record while the
    // other still points at it.
    const int32_t before = in.v.str->refCount;
    Value out;
    ASSERT_EQ(JS_ToString(out.Raw(), in.v), ConversionStatus_Done);
    EXPECT_EQ(out.v.str, in.v.str);
    EXPECT_EQ(in.v.str->refCount, before + 1);
}

TEST_F(TypeConversionsTest, ToStringOfAnObjectGoesThroughItsDefaultValueAskingForText) {
    ZNObjectBase* object = NewBareObject();
    const ScriptValue v = Obj(object);

    // Sets what the object's default value step will answer. The number 42 is itself not text, so
    // the result "42" shows that the answer is converted a second time.
    DefaultValueGives(ConversionStatus_Done, Num(42.0));
    Value out;
    ASSERT_EQ(JS_ToString(out.Raw(), v), ConversionStatus_Done);
    EXPECT_EQ(TextOf(out.v), "42");
    // One recorded hint means the object was asked once, and the hint has to be the string kind.
    ASSERT_EQ(g_default.hints.size(), 1u);
    EXPECT_EQ(g_default.hints[0], static_cast<int>(kKindString));

    Value text;
    text.v = Str("from valueOf");
    DefaultValueGives(ConversionStatus_Done, text.v);
    ASSERT_EQ(JS_ToString(out.Raw(), v), ConversionStatus_Done);
    EXPECT_EQ(TextOf(out.v), "from valueOf");

    // Failed and Thrown must come back as they are, since a caller tells a script exception from a
    // plain failure by them. The 1.0 supplied beside the status must be ignored, leaving the
    // output unset.
    for (int status : {ConversionStatus_Failed, ConversionStatus_Thrown}) {
        DefaultValueGives(status, Num(1.0));
        ASSERT_EQ(JS_ToString(out.Raw(), v), status);
        EXPECT_EQ(out.v.Kind(), static_cast<uint32_t>(kKindUnset));
    }

    // A default value that is again an object yields nothing rather than asking forever.
    DefaultValueGives(ConversionStatus_Done, v);
    EXPECT_EQ(JS_ToString(out.Raw(), v), ConversionStatus_Failed);
}

TEST_F(TypeConversionsTest, ToBooleanByKind) {
    ZNObjectBase* object = NewBareObject();
    // A string's truth depends on its length and not on what it spells: "0" and " " are true
    // although both would convert to the number zero.
    Value empty, zero, blank;
    empty.v = Str("");
    zero.v = Str("0");
    blank.v = Str(" ");
    ScriptValue nullText;
    nullText.InitUnset();
    nullText.kind = kKindString;  // a string value without a record reads as the empty text
    struct Case {
        ScriptValue in;
        bool expected;
    };
    // Some numbers are picked to catch narrowing. 0.5 would turn false if cut to an integer, and
    // 2^40 has 32 zero low bits, so it would turn false if only an int32 were tested.
    const Case cases[] = {
        {Num(0.0), false},  {Num(-0.0), false},  {Num(kNaN), false},     {Num(0.5), true},
        {Num(-kInf), true}, {I32(0), false},     {I32(-1), true},        {I64(0), false},
        {I64(int64_t{1} << 40), true},           {Bool(false), false},   {Bool(true), true},
        {empty.v, false},   {zero.v, true},      {blank.v, true},        {nullText, false},
        {Obj(object), true}, {Undef(), false},   {Null(), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(JS_ToBoolean(cases[i].in), cases[i].expected) << i;
    // This has to come before the kKindPtr call below, which does leave a report.
    EXPECT_TRUE(jstest::g_fatal.empty());

    // An unhandled kind still gives an answer, false, along with the report, whose number is the
    // kind.
    EXPECT_FALSE(JS_ToBoolean(Kind(kKindPtr)));
    EXPECT_TRUE(Reported("unhandled type (3) for JS_ToBoolean"));
}

TEST_F(TypeConversionsTest, SameTypeFoldsTheNumberKinds) {
    // Bool belongs to the number group, so this test alone does not keep true and 1 apart; strict
    // equality cannot rely on it for that.
    const uint32_t numeric[] = {kKindReal, kKindInt32, kKindInt64, kKindBool};
    for (uint32_t a : numeric)
        for (uint32_t b : numeric) EXPECT_TRUE(JS_IsSameType(a, b)) << a << " " << b;
    const uint32_t others[] = {kKindString, kKindArray, kKindPtr,  kKindUndefined, kKindObject,
                               kKindNull,   kKindVec3,  kKindVec4, kKindIterator,  kKindUnset};
    for (uint32_t a : others) {
        EXPECT_TRUE(JS_IsSameType(a, a)) << a;
        // Both argument orders are tried, because folding just one side would make the answer
        // depend on which operand came first.
        for (uint32_t b : numeric) EXPECT_FALSE(JS_IsSameType(a, b) || JS_IsSameType(b, a)) << a << " " << b;
        for (uint32_t b : others) {
            EXPECT_EQ(JS_IsSameType(a, b), a == b) << a << " " << b;
        }
    }
    // A kind number just past the iterator kind is not one of the listed kinds and must not be
    // mistaken for unset.
    EXPECT_FALSE(JS_IsSameType(kKindUnset, kKindIterator + 1));
    EXPECT_TRUE(JS_IsSameType(kKindString | 0x01000000u, kKindString));  // upper bits belong to other layers
}

TEST_F(TypeConversionsTest, ToPrimitiveCopiesPrimitivesAndPassesTheHintOn) {
    Value text;
    text.v = Str("abc");
    const ScriptValue primitives[] = {Num(2.5), text.v, Undef(), I32(3), I64(-4), Null(), Bool(true)};
    for (const ScriptValue& p : primitives) {
        Value out;
        ASSERT_EQ(F_JS_ToPrimitive(out.Raw(), p, kKindString), ConversionStatus_Done);
        EXPECT_EQ(out.v.Kind(), p.Kind());
        // Comparing the raw payload covers every kind in the list at once. For the string it also
        // shows that the result refers to the same record and not to a copy of the text.
        EXPECT_EQ(out.v.bits, p.bits);
    }
    // Primitives must be copied without asking for a default value, even though a string hint was
    // given.
    EXPECT_TRUE(g_default.hints.empty());

    ZNObjectBase* object = NewBareObject();
    DefaultValueGives(ConversionStatus_Done, Num(7.0));
    // The hints are deliberately mixed: the conversion must hand each one on unchanged and not
    // check it or map it to another.
    for (int hint : {0, 1, 7, 10, 5}) {
        Value out;
        ASSERT_EQ(F_JS_ToPrimitive(out.Raw(), Obj(object), hint), ConversionStatus_Done);
        EXPECT_EQ(out.v.real, 7.0);
        EXPECT_EQ(g_default.hints.back(), hint);
        EXPECT_EQ(g_default.objects.back(), object);
    }
    for (int status : {ConversionStatus_Failed, ConversionStatus_Thrown}) {
        DefaultValueGives(status, Num(0.0));
        Value out;
        EXPECT_EQ(F_JS_ToPrimitive(out.Raw(), Obj(object), 0), status);
    }
    EXPECT_TRUE(jstest::g_fatal.empty());

    Value out;
    // A kind that is neither primitive nor object fails and is reported with its number in
    // brackets, 8 for kKindVec4. It comes after the empty g_fatal check for that reason.
    EXPECT_EQ(F_JS_ToPrimitive(out.Raw(), Kind(kKindVec4), 0), ConversionStatus_Failed);
    EXPECT_TRUE(Reported("unhandled type for F_JS_ToPrimitive (8)"));
}

TEST_F(TypeConversionsTest, ToObjectWrapsPrimitives) {
    ZNObjectBase* wrapper = NewBareObject();
    // Every wrapper now yields this one object, so the result pointer cannot tell which wrapper
    // was chosen. That is read from g_wrapped, which records the wrapper and the primitive it
    // received.
    InstallWrappers(wrapper);
    Value text;
    text.v = Str("s");
    struct Case {
        ScriptValue in;
        int wrapper;
        double primitive;  // numbers and truth
    };
    // Just reals become Number objects. The integer kinds go to the Boolean wrapper and are
    // reduced to truth first, so I32(5) arrives as 1.0 and its 5 is lost.
    const Case cases[] = {
        {Num(0.0), JS_WrapNumber, 0.0},   {Num(-3.5), JS_WrapNumber, -3.5}, {I32(5), JS_WrapBoolean, 1.0},
        {I32(0), JS_WrapBoolean, 0.0},    {I64(9), JS_WrapBoolean, 1.0},    {Bool(false), JS_WrapBoolean, 0.0},
        {Bool(true), JS_WrapBoolean, 1.0}, {text.v, JS_WrapString, 0.0},
    };
    for (const Case& c : cases) {
        g_wrapped.clear();
        Value out;
        ASSERT_EQ(F_JS_ToObject(out.Raw(), c.in), ConversionStatus_Done);
        EXPECT_EQ(out.v.Kind(), static_cast<uint32_t>(kKindObject));
        EXPECT_EQ(out.v.obj, wrapper);
        ASSERT_EQ(g_wrapped.size(), 1u);
        EXPECT_EQ(g_wrapped[0].wrapper, c.wrapper);
        if (c.wrapper == JS_WrapString) {
            EXPECT_EQ(g_wrapped[0].text, "s");
        } else {
            // The primitive handed over must already have the wrapper's own kind: an int32 reaches
            // the Boolean wrapper as kKindBool, not as an integer.
            const uint32_t kind = c.wrapper == JS_WrapBoolean ? kKindBool : kKindReal;
            EXPECT_EQ(g_wrapped[0].primitive.Kind(), kind);
            EXPECT_EQ(g_wrapped[0].primitive.real, c.primitive);
        }
    }

    ZNObjectBase* object = NewBareObject();
    // Cleared here so that the empty check further down covers the object, undefined and null
    // together: an object is returned as itself, and the other two fail without a wrapper being
    // tried.
    g_wrapped.clear();
    Value same;
    ASSERT_EQ(F_JS_ToObject(same.Raw(), Obj(object)), ConversionStatus_Done);
    EXPECT_EQ(same.v.obj, object);
    for (const ScriptValue& v : {Undef(), Null()}) {
        Value out;
        EXPECT_EQ(F_JS_ToObject(out.Raw(), v), ConversionStatus_Failed);
    }
    EXPECT_TRUE(g_wrapped.empty());
    EXPECT_TRUE(jstest::g_fatal.empty());

    Value out;
    // The extra bit shows which number is reported: 0x01000000 is 16777216, and adding 3 for
    // kKindPtr gives 16777219.
    EXPECT_EQ(F_JS_ToObject(out.Raw(), Kind(kKindPtr | 0x01000000u)), ConversionStatus_Failed);
    EXPECT_TRUE(Reported("unhandled type (16777219) for F_JS_ToObject"));  // the whole kind word
}

// InstallWrappers is not called here, so this depends on the fixture starting each test without
// wrappers. Primitives must then fail and not produce a half-made object.
TEST_F(TypeConversionsTest, ToObjectFailsUntilTheWrappersAreInstalled) {
    Value text;
    text.v = Str("s");
    for (const ScriptValue& v : {Num(1.0), text.v, I32(5), Bool(true)}) {
        Value out;
        EXPECT_EQ(F_JS_ToObject(out.Raw(), v), ConversionStatus_Failed);
    }
}

TEST_F(TypeConversionsTest, LegacyToObjectTakesObjectsOnly) {
    RecordingConsole console;
    // The previous console is kept and put back after the loop, because the recording one lives on
    // this stack frame and its pointer would dangle once the test returned.
    tagIConsole* old = Console_SetDebug(&console);
    ZNObjectBase* object = NewBareObject();
    InstallWrappers(object);  // never used by the older form
    Value text;
    text.v = Str("s");
    struct Case {
        ScriptValue in;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {Obj(object), ConversionStatus_Done, ""},
        {Num(1.0), ConversionStatus_Failed, "should be converting this to a Boolean or Number but they don't exist yet"},
        {I32(1), ConversionStatus_Failed, "should be converting this to a Boolean or Number but they don't exist yet"},
        {I64(1), ConversionStatus_Failed, "should be converting this to a Boolean or Number but they don't exist yet"},
        {text.v, ConversionStatus_Failed, "should be converting this to a String but they don't exist yet"},
        {Undef(), ConversionStatus_Failed, ""},
        {Null(), ConversionStatus_Failed, ""},
    };
    for (const Case& c : cases) {
        console.text.clear();
        Value out;
        // EXPECT is used throughout the loop, not ASSERT: an early return would skip restoring the
        // console.
        EXPECT_EQ(JS_ToObjectLegacy(out.Raw(), c.in), c.status) << c.message;
        if (c.status == ConversionStatus_Done) {
            EXPECT_EQ(out.v.obj, object);
        }
        // This check carries the cases with no message, since searching for an empty string in the
        // next line succeeds whatever was printed.
        EXPECT_EQ(console.text.empty(), c.message[0] == '\0') << console.text;
        EXPECT_NE(console.text.find(c.message), std::string::npos);
    }
    Console_SetDebug(old);
    EXPECT_TRUE(g_wrapped.empty());
    EXPECT_TRUE(jstest::g_fatal.empty());

    Value out;
    // A bool takes a different path from the other numbers: it is reported as an unhandled type
    // instead of printing to the console. The report uses the name F_JS_ToObject although the
    // older form was called.
    EXPECT_EQ(JS_ToObjectLegacy(out.Raw(), Bool(true)), ConversionStatus_Failed);
    EXPECT_TRUE(Reported("unhandled type for F_JS_ToObject"));
}

TEST_F(TypeConversionsTest, BuiltinArgumentsHoldingObjectsConvertAsNumbers) {
    ZNObjectBase* object = NewBareObject();
    const ScriptValue args[] = {Obj(object)};
    Value text;
    text.v = Str(" 12 ");
    // The object's default value is text, so two conversions follow each other: object to " 12 ",
    // then text to number with the surrounding blanks ignored.
    DefaultValueGives(ConversionStatus_Done, text.v);
    EXPECT_EQ(Arg_GetReal(args, 0), 12.0);
    EXPECT_EQ(g_default.hints.back(), 0);
    DefaultValueGives(ConversionStatus_Failed, Num(0));
    // A failed default value turns into NaN, as Arg_GetReal returns a plain double and has no
    // status to pass back.
    EXPECT_TRUE(std::isnan(Arg_GetReal(args, 0)));
}

TEST(Utf8CursorTest, StepsOneCodePointAtATime) {
    struct Case {
        const char* text;
        std::vector<uint32_t> points;
    };
    // Each lead byte gives its low bits and each following byte six more. For C3 A9 that is 3 << 6
    // = 0xC0, combined with 0x29 to make 0xE9.
    const Case cases[] = {
        {"", {}},
        {"az", {'a', 'z'}},
        {"\xC3\xA9x", {0xE9, 'x'}},                  // two bytes
        {"\xE2\x82\xAC", {0x20AC}},                  // three bytes
        {"\xF0\x9F\x98\x80!", {0x1F600, '!'}},       // four bytes
        {"a\xED\xA0\x80", {'a', 0xD800}},            // a lone surrogate decodes as it stands
    };
    for (const Case& c : cases) {
        UTF8Cursor cursor(c.text);
        // This compares pointers, not characters: the cursor walks the caller's text in place, so
        // the text must outlive it.
        EXPECT_EQ(cursor.start, c.text);
        EXPECT_EQ(cursor.length, static_cast<int32_t>(std::strlen(c.text)));
        for (uint32_t expected : c.points) EXPECT_EQ(cursor.Next(), expected) << c.text;
        const char* end = c.text + std::strlen(c.text);
        EXPECT_EQ(cursor.cursor, end);
        // Zero is the end signal, and asking again must repeat it without moving, so a loop that
        // calls Next once too often stays inside the text.
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(cursor.Next(), 0u);
            EXPECT_EQ(cursor.cursor, end);  // never past the terminator
        }
    }
}

TEST(Utf8CursorTest, ASequenceCutShortByTheTerminatorEndsTheText) {
    for (const char* text : {"\xE2\x82", "\xF0\x9F", "\xC3"}) {
        UTF8Cursor cursor(text);
        EXPECT_EQ(cursor.Next(), 0u);
        EXPECT_LE(cursor.cursor, text + std::strlen(text));
        // Together with the bound above, this pins the cursor to the terminator itself, because
        // none of these texts holds an earlier zero.
        EXPECT_EQ(*cursor.cursor, '\0');
    }
    // A null text behaves as an empty one.
    UTF8Cursor none(nullptr);
    EXPECT_EQ(none.Next(), 0u);
    EXPECT_EQ(none.length, 0);
}

}  // namespace type_conversions_test
