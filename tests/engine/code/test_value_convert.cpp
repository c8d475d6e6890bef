// Value conversions, number parsing, value-to-text rendering and the value
// stream round trip; also the x86 conversion helpers behind them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ValueTestSupport.h"

namespace value_convert {

using namespace valtest;

// The value's text, as a std::string (releasing the buffer).
std::string Text(const ScriptValue& v) {
    // With no buffer and a capacity of 0, the first append has to allocate. The start stays null
    // if nothing is ever appended, so the code below tests it before reading.
    char* start = nullptr;
    char* cursor = nullptr;
    size_t capacity = 0;
    ScriptValue_ToText(cursor, start, capacity, v);
    // The length comes from the cursor and not from a search for the terminator, so the check that
    // follows can show that the two agree.
    std::string s = start ? std::string(start, static_cast<size_t>(cursor - start)) : std::string();
    if (start) {
        EXPECT_EQ(std::strlen(start), s.size());  // NUL-terminated
    }
    MM_FREE(start);
    return s;
}

// RecordFatal stands in for the fatal handler during a test, which lets a failed conversion return
// its fallback value and leave its message in g_errors for checking.
class ValueConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
    }
    void TearDown() override { Fatal_SetHandler(m_oldFatal); }
    FatalHandler m_oldFatal = nullptr;
};

// ---------------------------------------------------------------------------
// x86 conversion helpers

TEST_F(ValueConvertTest, DoubleToIntegerTruncatesAndGivesMinimumOutOfRange) {
    // A real outside the target range, or NaN, converts to the smallest integer of that width,
    // where a plain C++ cast would be undefined. The range check applies after truncation, so
    // 2147483647.9 still fits an int32 and -2147483648.9 does too.
    struct Case {
        double d;
        int32_t i32;
        int64_t i64;
        // These are the low 32 bits of the int64 result. 4294967297 is 2^32 + 1 and leaves 1,
        // while -2147483649 leaves 0x7FFFFFFF, which is INT32_MAX. The int64 minimum has zeros
        // there, so NaN gives 0.
        int32_t low32;
    } cases[] = {
        {3.9, 3, 3, 3},
        {-3.9, -3, -3, -3},
        {2147483647.9, INT32_MAX, 2147483647, INT32_MAX},
        {2147483648.0, INT32_MIN, 2147483648LL, INT32_MIN},
        {-2147483648.9, INT32_MIN, -2147483648LL, INT32_MIN},
        {-2147483649.0, INT32_MIN, -2147483649LL, INT32_MAX},
        {4294967297.0, INT32_MIN, 4294967297LL, 1},
        {kNaN, INT32_MIN, INT64_MIN, 0},
        {kInf, INT32_MIN, INT64_MIN, 0},
        {-kInf, INT32_MIN, INT64_MIN, 0},
        {9223372036854775808.0, INT32_MIN, INT64_MIN, 0},
        {-9223372036854775808.0, INT32_MIN, INT64_MIN, 0},
        {1e300, INT32_MIN, INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real_ToInt32(c.d), c.i32) << c.d;
        EXPECT_EQ(Real_ToInt64(c.d), c.i64) << c.d;
        EXPECT_EQ(Real_ToInt64Low32(c.d), c.low32) << c.d;
    }
}

// Values beyond 32 bits are clamped even where the platform's long is wider. The end pointer still
// passes every digit of a clamped number, and it stays at the start of the text when there is no
// number, as with "abc".
TEST_F(ValueConvertTest, StrtolWithThirtyTwoBitLongSaturates) {
    struct Case {
        const char* text;
        int32_t value;
        int consumed;
    } cases[] = {
        {"123abc", 123, 3},         {"  -42", -42, 5},          {"2147483647", INT32_MAX, 10},
        {"2147483648", INT32_MAX, 10}, {"-2147483649", INT32_MIN, 11}, {"99999999999999999999", INT32_MAX, 20},
        {"abc", 0, 0},              {"", 0, 0},
    };
    for (const Case& c : cases) {
        char* end = nullptr;
        EXPECT_EQ(String_ToLong32(c.text, &end, 10), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
    char* end = nullptr;
    EXPECT_EQ(String_ToLong32("ff", &end, 16), 255);
}

// ---------------------------------------------------------------------------
// Parsing

TEST_F(ValueConvertTest, ParseRealIntAndBool) {
    double d = -1;
    // Leading blanks are skipped and parsing stops at the first character that does not belong to
    // the number, so trailing text is no failure.
    EXPECT_TRUE(String_ParseReal("  2.5xyz", d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(String_ParseReal("-Infinity", d));
    // Too large an exponent still counts as a number and gives infinity, although the word for
    // infinity is refused just above.
    EXPECT_TRUE(String_ParseReal("1e999", d));
    EXPECT_EQ(d, kInf);
    EXPECT_FALSE(String_ParseReal("abc", d));
    EXPECT_FALSE(String_ParseReal("", d));
    EXPECT_FALSE(String_ParseReal(nullptr, d));

    int64_t l = 0;
    // The largest int64 must come back exactly, which rules out parsing through a double, where it
    // would round up to 2^63.
    EXPECT_TRUE(String_ParseInt64("9223372036854775807", l));
    EXPECT_EQ(l, INT64_MAX);
    // Digits are read up to the decimal point, so " -12.9" gives -12 and counts as a success.
    EXPECT_TRUE(String_ParseInt64(" -12.9", l));
    EXPECT_EQ(l, -12);
    EXPECT_FALSE(String_ParseInt64("x1", l));

    int32_t i = 0;
    // Text too large for an int32 is clamped to INT32_MAX. This differs from a real out of range,
    // which gives INT32_MIN.
    EXPECT_TRUE(String_ParseInt32("3000000000", i));
    EXPECT_EQ(i, INT32_MAX);

    // The words true and false match in any of the letter cases listed, but only as the whole
    // text, so "truex" fails. Numeric text is true only above 0.5: "0.51" is true, while "0.5" and
    // "-3" are false.
    struct BoolCase {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"TRUE", true, true},  {"true", true, true},   {"False", true, false}, {"0.51", true, true},
        {"0.5", true, false},  {"1", true, true},      {"-3", true, false},    {"yes", false, false},
        {"truex", false, false}, {"", false, false},
    };
    for (const BoolCase& c : cases) {
        // The output starts as the opposite of the expected value, so a parse that reports success
        // without writing it is caught.
        bool b = !c.value;
        EXPECT_EQ(String_ParseBool(c.text, b), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(b, c.value) << c.text;
        }
    }
    bool b = false;
    EXPECT_FALSE(String_ParseBool(nullptr, b));
}

// A failed parse sets the flag and returns zero whether or not raising is asked for. The argument
// in the middle decides only if a message is recorded.
TEST_F(ValueConvertTest, CheckedParsesRaiseOnlyWhenAsked) {
    bool failed = false;
    EXPECT_EQ(String_ToRealChecked("7.25", true, failed), 7.25);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(g_errors.empty());

    EXPECT_EQ(String_ToRealChecked("abc", false, failed), 0.0);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(g_errors.empty());

    String_ToRealChecked("abc", true, failed);
    String_ToInt64Checked("q", true, failed);
    String_ToBoolChecked("maybe", true, failed);
    String_ToBoolChecked(nullptr, true, failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(g_errors.size(), 4u);
    EXPECT_EQ(g_errors[0], "unable to convert string \"abc\" to float");
    EXPECT_EQ(g_errors[1], "unable to convert string \"q\" to int64");
    EXPECT_EQ(g_errors[2], "unable to convert string \"maybe\" to bool");
    // A null text is reported as an empty one in the message.
    EXPECT_EQ(g_errors[3], "unable to convert string \"\" to bool");
}

TEST_F(ValueConvertTest, ParsingAndPrintingIgnoreTheProcessLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* chosen = nullptr;
    for (const char* n : names) {
        // The call returns null when the locale is not installed, so several spellings are tried
        // until one is accepted.
        if (std::setlocale(LC_NUMERIC, n)) {
            chosen = n;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/install-deps.sh makes one)";
    // Back to "C" however the test ends, so later tests are not run under it.
    struct RestoreLocale {
        // The destructor also runs when an ASSERT below leaves the function early, which a plain
        // call at the end of the test would miss.
        ~RestoreLocale() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    // The test proves nothing unless the decimal point really is a comma now. A parser that
    // followed the locale would stop at the dot in "1.5" and return 1.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << chosen;
    double d = 0;
    EXPECT_TRUE(String_ParseReal("1.5", d));
    EXPECT_EQ(d, 1.5);
    Val v(R(2.5));
    EXPECT_EQ(Text(v.v), "2.50");
}

// ---------------------------------------------------------------------------
// Conversions

struct ConvertCase {
    // One row holds a value with its results from the four conversions and the message each must
    // raise. On an error the expected result is zero or false.
    ValueRow value;
    double real;
    int32_t i32;
    int64_t i64;
    bool boolean;
    const char* realError;  // null: no error
    const char* i32Error;
    const char* i64Error;
    const char* boolError;
};

// A value is true only above 0.5, so -7 and 0.5 are both false. Narrowing to int32 depends on the
// source: the real 3e10 gives INT32_MIN, the text "5000000000" is clamped to INT32_MAX, and the
// int64 0x100000005 keeps its low 32 bits, 5. Undefined converts to false without an error, though
// the numeric conversions raise one.
TEST_F(ValueConvertTest, ConversionsByKind) {
    const ConvertCase cases[] = {
        {R(3.9), 3.9, 3, 3, true, nullptr, nullptr, nullptr, nullptr},
        {R(-3.9), -3.9, -3, -3, false, nullptr, nullptr, nullptr, nullptr},
        {R(0.5), 0.5, 0, 0, false, nullptr, nullptr, nullptr, nullptr},
        {R(0.51), 0.51, 0, 0, true, nullptr, nullptr, nullptr, nullptr},
        {R(3e10), 3e10, INT32_MIN, 30000000000LL, true, nullptr, nullptr, nullptr, nullptr},
        {R(kNaN), kNaN, INT32_MIN, INT64_MIN, false, nullptr, nullptr, nullptr, nullptr},
        {B(1.0), 1.0, 1, 1, true, nullptr, nullptr, nullptr, nullptr},
        {B(0.25), 0.25, 0, 0, false, nullptr, nullptr, nullptr, nullptr},
        {S("12.75"), 12.75, 12, 12, true, nullptr, nullptr, nullptr, nullptr},
        {S(" 42abc"), 42, 42, 42, true, nullptr, nullptr, nullptr, nullptr},
        {S("TRUE"), 0, 0, 0, true, "unable to convert string \"TRUE\" to number",
         "unable to convert string \"TRUE\" to integer", "unable to convert string \"TRUE\" to int64", nullptr},
        {S("abc"), 0, 0, 0, false, "unable to convert string \"abc\" to number",
         "unable to convert string \"abc\" to integer", "unable to convert string \"abc\" to int64",
         "unable to convert string \"abc\" to bool"},
        {S("5000000000"), 5e9, INT32_MAX, 5000000000LL, true, nullptr, nullptr, nullptr, nullptr},
        {NullText(), 0, 0, 0, false, nullptr, nullptr, nullptr, nullptr},
        {NullRecord(), 0, 0, 0, false, nullptr, nullptr, nullptr, nullptr},
        {I(-7), -7, -7, -7, false, nullptr, nullptr, nullptr, nullptr},
        {I(7), 7, 7, 7, true, nullptr, nullptr, nullptr, nullptr},
        {L(0x100000005LL), 4294967301.0, 5, 0x100000005LL, true, nullptr, nullptr, nullptr, nullptr},
        {L(-1), -1, -1, -1, false, nullptr, nullptr, nullptr, nullptr},
        {U(), 0, 0, 0, false, "REAL argument is undefined", "I32 argument is undefined", "I64 argument is undefined",
         nullptr},
        {Unset(), 0, 0, 0, false, "REAL argument is unset", "I32 argument is unset", "I64 argument is unset",
         "bool argument is unset"},
        {A(), 0, 0, 0, false, "REAL argument is array", "I32 argument is array", "INT64 argument is array",
         "bool argument is array"},
        {P(0x1234), 4660, 0x1234, 0x1234, false, nullptr, nullptr, nullptr, "bool argument is ptr"},
        {O(0x40), 0, 0, 0, false, "REAL argument incorrect type 6", "I32 argument incorrect type 6",
         "I64 argument incorrect type 6", "bool argument incorrect type 6"},
        {Other(kKindNull), 0, 0, 0, false, "REAL argument incorrect type 12", "I32 argument incorrect type 12",
         "I64 argument incorrect type 12", "bool argument incorrect type 12"},
    };
    for (const ConvertCase& c : cases) {
        Val v(c.value);
        const std::string label = Text(v.v) + " kind " + std::to_string(v.v.Kind());
        // Building the label renders the value, and rendering an unset value raises an error of
        // its own. Clearing after the label keeps that message out of the first check.
        g_errors.clear();

        const double real = ScriptValue_ToReal(v.v);
        // NaN is not equal to itself, so an ordinary equality check would fail even on the right
        // result.
        if (std::isnan(c.real)) {
            EXPECT_TRUE(std::isnan(real)) << label;
        } else {
            EXPECT_EQ(real, c.real) << label;
        }
        EXPECT_EQ(Errors(), c.realError ? c.realError : "") << label;
        // The record is emptied between conversions so that each one answers only for its own
        // message.
        g_errors.clear();

        EXPECT_EQ(ScriptValue_ToInt32(v.v), c.i32) << label;
        EXPECT_EQ(Errors(), c.i32Error ? c.i32Error : "") << label;
        g_errors.clear();

        EXPECT_EQ(ScriptValue_ToInt64(v.v), c.i64) << label;
        EXPECT_EQ(Errors(), c.i64Error ? c.i64Error : "") << label;
        g_errors.clear();

        EXPECT_EQ(ScriptValue_ToBool(v.v), c.boolean) << label;
        EXPECT_EQ(Errors(), c.boolError ? c.boolError : "") << label;
        g_errors.clear();
    }
}

TEST_F(ValueConvertTest, ConversionsMaskTheUpperKindBits) {
    ScriptValue v{};
    v.real = 2.75;
    // The extra bits lie above the kind number. A conversion that switched on the whole word would
    // find no matching kind and raise an error.
    v.kind = kKindReal | 0x5A000000u;
    EXPECT_EQ(ScriptValue_ToReal(v), 2.75);
    EXPECT_EQ(ScriptValue_ToInt32(v), 2);
    v.i64 = 9;
    v.kind = kKindInt32 | 0x01000000u;
    EXPECT_EQ(ScriptValue_ToInt64(v), 9);
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

// Text is read as hexadecimal with or without the 0x prefix, and text that is no number gives 0
// without an error, unlike the integer conversions. Reals are truncated, so 4096.9 becomes 4096,
// and an object gives its own address.
TEST_F(ValueConvertTest, ToPtrByKind) {
    struct Case {
        ValueRow value;
        intptr_t expected;
        const char* error;
    } cases[] = {
        {R(4096.9), 4096, nullptr},
        {R(-1.0), -1, nullptr},
        {B(1.0), 1, nullptr},
        {S("7fff0000abcd"), static_cast<intptr_t>(0x7fff0000abcdLL), nullptr},
        {S("0x1F"), 0x1f, nullptr},
        {S("zz"), 0, nullptr},
        {NullText(), 0, nullptr},
        {P(0x7f00deadbeefLL), static_cast<intptr_t>(0x7f00deadbeefLL), nullptr},
        {O(0x5550), 0x5550, nullptr},
        {I(-2), -2, nullptr},
        {L(0x123456789LL), static_cast<intptr_t>(0x123456789LL), nullptr},
        {A(), 0, "PTR argument is array"},
        {U(), 0, "PTR argument is undefined"},
        {Unset(), 0, "PTR argument is unset"},
        {Other(kKindIterator), 0, "PTR argument incorrect type 14"},
    };
    for (const Case& c : cases) {
        Val v(c.value);
        g_errors.clear();
        EXPECT_EQ(ScriptValue_ToPtr(v.v), c.expected) << v.v.Kind();
        EXPECT_EQ(Errors(), c.error ? c.error : "") << v.v.Kind();
    }
}

// ---------------------------------------------------------------------------
// Text

TEST_F(ValueConvertTest, ScalarText) {
    // A whole real that fits an int64 prints without decimals, and other finite reals print with
    // two. That is why 1e20, whole but too large, ends in ".00", while -2^63 still fits and does
    // not. Negative zero loses its sign. A bool prints "1" for 0.25, although converting the same
    // value to bool gives false. Pointers are padded to 16 uppercase hexadecimal digits.
    struct Case {
        ValueRow value;
        const char* text;
    } cases[] = {
        {R(3.0), "3"},
        {R(-3.0), "-3"},
        {R(-0.0), "0"},
        {R(2.5), "2.50"},
        {R(1.5), "1.50"},
        {R(0.333), "0.33"},
        {R(-0.005), "-0.01"},
        {R(1e15 + 0.5), "1000000000000000.50"},
        {R(1e20), "100000000000000000000.00"},
        {R(-9223372036854775808.0), "-9223372036854775808"},
        {R(kNaN), "NaN"},
        {R(kInf), "inf"},
        {R(-kInf), "-inf"},
        {B(1.0), "1"},
        {B(0.25), "1"},
        {B(0.0), "0"},
        {S("hello"), "hello"},
        {S(""), ""},
        {NullText(), ""},
        {NullRecord(), ""},
        {I(-2147483647 - 1), "-2147483648"},
        {L(INT64_MAX), "9223372036854775807"},
        {U(), "undefined"},
        {P(0xABCDEF12LL), "00000000ABCDEF12"},
        {P(0x7fffdeadbeefLL), "00007FFFDEADBEEF"},
        {O(0), "null"},
        {O(0x10), ""},  // no object runtime: nothing to call
        {Other(kKindVec3), ""},
        {Other(kKindNull), ""},
        {Other(kKindIterator), ""},
        {Other(200), ""},
    };
    for (const Case& c : cases) {
        Val v(c.value);
        EXPECT_EQ(Text(v.v), c.text) << "kind " << v.v.Kind();
    }
    // Kinds that have no text give an empty string silently; they must not raise as an unset value
    // does.
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

TEST_F(ValueConvertTest, UnsetTextRaisesAndAppendsNothing) {
    Val v(Unset());
    EXPECT_EQ(Text(v.v), "");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "STRING argument is unset");
}

TEST_F(ValueConvertTest, TextBufferGrowsAndAppendsAtTheCursor) {
    // The buffer comes from the memory manager because appending may replace it with a larger one
    // and the result is released with MM_FREE.
    char* start = static_cast<char*>(MM_ALLOC(4, true));
    char* cursor = start;
    size_t capacity = 4;
    TextBuffer_Append(cursor, start, capacity, "ab");
    EXPECT_EQ(capacity, 4u);  // "ab" and its terminator fit
    TextBuffer_Append(cursor, start, capacity, "cdefghij");
    // The ten characters and their terminator need 11 bytes. Growing may move the buffer, so the
    // start and the cursor are both passed by reference and must be used as they come back.
    EXPECT_GE(capacity, 11u);
    EXPECT_STREQ(start, "abcdefghij");
    EXPECT_EQ(cursor - start, 10);
    Val v(R(12));
    // Rendering continues at the cursor and keeps what is already in the buffer, which is how
    // array text can be built up piece by piece.
    ScriptValue_ToText(cursor, start, capacity, v.v);
    EXPECT_STREQ(start, "abcdefghij12");
    MM_FREE(start);
}

// Builds an array value from rows of numbers.
void FillRows(ScriptValue& v, std::initializer_list<std::initializer_list<double>> rows) {
    int32_t i = 0;
    for (const auto& row : rows) {
        int32_t j = 0;
        // Writing to a cell that does not exist creates it, and the first write turns the value
        // into an array. Rows may differ in length.
        for (double d : row) v.ArrayElementForWrite(ArrayIndex_Pack(i, j++))->SetReal(d);
        ++i;
    }
}

TEST_F(ValueConvertTest, ArrayText) {
    Val one;
    FillRows(one.v, {{1, 2, 3}});
    // Every row closes with " }, ", the last one included, and the array then adds " }". Hence the
    // comma and the two spaces before the final brace.
    EXPECT_EQ(Text(one.v), "{ { 1,2,3 },  }");

    Val two;
    FillRows(two.v, {{1.5}, {-2, 0}});
    EXPECT_EQ(Text(two.v), "{ { 1.50 }, { -2,0 },  }");

    // Row 0 and 1 exist but are empty.
    Val gaps;
    // Writing row 2, column 1 also brings the cells before it into being: rows 0 and 1 stay empty,
    // and column 0 of row 2 reads as the number 0.
    gaps.v.ArrayElementForWrite(ArrayIndex_Pack(2, 1))->SetString("x");
    EXPECT_EQ(Text(gaps.v), "{ {  }, {  }, { 0,x },  }");

    Val empty;
    empty.v.SetUndefined();
    empty.v.ArrayElementForWrite(-1);  // becomes an array, nothing written
    EXPECT_EQ(Text(empty.v), "{  }");

    ScriptValue nullArray{};
    // The kind says array but there is no record behind it, so the renderer has to test for null
    // before it looks at the rows.
    nullArray.kind = kKindArray;
    EXPECT_EQ(Text(nullArray), "{  }");

    Val nested;
    FillRows(nested.v, {{7}});
    Val outer;
    // A plain index of 0 or 1 addresses a column of row 0, so the nested array and the 4 end up
    // side by side in one row.
    outer.v.ArrayElementForWrite(0)->Assign(nested.v);
    outer.v.ArrayElementForWrite(1)->SetInt32(4);
    EXPECT_EQ(Text(outer.v), "{ { { { 7 },  },4 },  }");
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

TEST_F(ValueConvertTest, SelfContainingArraysTerminate) {
    // a = [a]: the inner occurrence renders as "{ " " }".
    Val a;
    // This write makes the value an array first, so that the assignment on the next line stores a
    // reference to that array inside itself.
    a.v.ArrayElementForWrite(0)->SetReal(0);
    a.v.ArrayElementForWrite(0)->Assign(a.v);
    EXPECT_EQ(Text(a.v), "{ { {  } },  }");

    // b = [1, b]: the cycle is found after the first element too.
    Val b;
    b.v.ArrayElementForWrite(0)->SetReal(1);
    b.v.ArrayElementForWrite(1)->Assign(b.v);
    EXPECT_EQ(Text(b.v), "{ { 1,{  } },  }");

    // c = [d], d = [2, c]: a cycle through two arrays.
    Val c, d;
    // Array c needs its record before d can refer to it. The ring closes only when c's element is
    // later replaced by d.
    c.v.ArrayElementForWrite(0)->SetReal(0);
    d.v.ArrayElementForWrite(0)->SetReal(2);
    d.v.ArrayElementForWrite(1)->Assign(c.v);
    c.v.ArrayElementForWrite(0)->Assign(d.v);
    EXPECT_EQ(Text(c.v), "{ { { { 2,{  } },  } },  }");
    // Rendering again gives the same text: the walk leaves no marks behind.
    EXPECT_EQ(Text(c.v), "{ { { { 2,{  } },  } },  }");

    // Break the cycles so the arrays can be released.
    a.v.ArrayElementForWrite(0)->SetReal(0);
    b.v.ArrayElementForWrite(1)->SetReal(0);
    d.v.ArrayElementForWrite(1)->SetReal(0);
}

// Meeting an array again is a cycle only while that array is still being rendered. A walk that
// remembered every array it had visited would wrongly print the second sibling as empty.
TEST_F(ValueConvertTest, SharedSiblingsRenderEachTime) {
    Val inner;
    FillRows(inner.v, {{5}});
    Val outer;
    outer.v.ArrayElementForWrite(0)->Assign(inner.v);
    outer.v.ArrayElementForWrite(1)->Assign(inner.v);
    EXPECT_EQ(Text(outer.v), "{ { { { 5 },  },{ { 5 },  } },  }");
}

TEST_F(ValueConvertTest, DeeplyNestedArrayRendersWithoutRecursion) {
    const int kDepth = 200000;
    Val root;
    ScriptValue* cursor = &root.v;
    // Each pass turns the current cell into an array with one cell and steps into it, giving
    // 200000 levels. A renderer that used a stack frame per level could exhaust the stack here.
    for (int k = 0; k < kDepth; ++k) cursor = cursor->ArrayElementForWrite(0);
    cursor->SetReal(9);
    const std::string text = Text(root.v);
    // A level costs 2 + 2 + 4 + 2 = 10 characters, and the innermost 9 adds one, so the text is
    // 2000001 characters long.
    EXPECT_EQ(text.size(), static_cast<size_t>(kDepth) * 10 + 1);  // "{ ", "{ ", " }, ", " }" a level
    EXPECT_EQ(text.substr(0, 8), "{ { { { ");
    EXPECT_NE(text.find(" 9 }"), std::string::npos);
}

// The object runtime's "toString", as a stand-in: object 0x100 answers "obj",
// object 0x200 renders itself again from inside its "toString", object 0x300
// has none.
int g_toStringCalls = 0;
// The object addresses are only labels for the switch and are never followed, so no real object is
// needed. Returning false means that the object has no text.
bool FakeToString(ZNObjectBase* object, ScriptValue& result) {
    ++g_toStringCalls;
    switch (reinterpret_cast<uintptr_t>(object)) {
        case 0x100:
            result.SetString("obj");
            return true;
        case 0x200: {
            // Rendering the same object from within its own callback must not call the callback
            // again, or the two would recurse without end. The inner text is empty, so the result
            // is "<>".
            ScriptValue self{};
            self.kind = kKindObject;
            self.obj = object;
            result.SetString(("<" + Text(self) + ">").c_str());
            return true;
        }
        default:
            return false;
    }
}

TEST_F(ValueConvertTest, ObjectsRenderThroughTheirToString) {
    const ValueTextToStringHook old = ValueText_SetToStringHook(FakeToString);
    g_toStringCalls = 0;
    EXPECT_EQ(Text(Val(O(0x100)).v), "obj");
    EXPECT_EQ(Text(Val(O(0x200)).v), "<>");  // the nested rendering of itself gives nothing
    EXPECT_EQ(Text(Val(O(0x300)).v), "");
    // One call is expected for each of the three objects. The nested rendering of 0x200 adds none,
    // which shows that it was stopped before reaching the hook.
    EXPECT_EQ(g_toStringCalls, 3);

    Val arr;
    // The same object appears twice in one row and is rendered both times, because the guard
    // applies only while its callback is running.
    arr.v.ArrayElementForWrite(0)->SetObject(reinterpret_cast<ZNObjectBase*>(0x100));
    arr.v.ArrayElementForWrite(1)->SetObject(reinterpret_cast<ZNObjectBase*>(0x100));
    EXPECT_EQ(Text(arr.v), "{ { obj,obj },  }");

    // The hook is shared by the whole process. It is cleared here to check that objects then give
    // no text, and afterwards set back to what it was before the test.
    ValueText_SetToStringHook(nullptr);
    EXPECT_EQ(Text(Val(O(0x100)).v), "");
    ValueText_SetToStringHook(old);
}

// A "toString" that empties the array being rendered: the walk must neither
// read freed rows nor lose its own reference.
ScriptValue* g_victim = nullptr;
bool ClearingToString(ZNObjectBase*, ScriptValue& result) {
    // Overwriting the value with a number drops its reference to the array while the renderer is
    // still in the middle of that array's first row.
    g_victim->SetReal(0);
    result.SetString("gone");
    return true;
}

TEST_F(ValueConvertTest, ToStringThatReleasesTheRenderedArrayIsSafe) {
    const ValueTextToStringHook old = ValueText_SetToStringHook(ClearingToString);
    auto* holder = new Val();
    holder->v.ArrayElementForWrite(0)->SetObject(reinterpret_cast<ZNObjectBase*>(0x100));
    holder->v.ArrayElementForWrite(1)->SetReal(3);
    // The callback reaches the array through this pointer, so it has to be set before the
    // rendering starts.
    g_victim = &holder->v;
    // The 3 is read after the callback has let go of the array, so the renderer must hold a
    // reference of its own until it has finished.
    EXPECT_EQ(Text(holder->v), "{ { gone,3 },  }");
    EXPECT_EQ(holder->v.Kind(), static_cast<uint32_t>(kKindReal));
    delete holder;
    ValueText_SetToStringHook(old);
}

// ---------------------------------------------------------------------------
// Value stream

// A little-endian byte stream laid out as the engine's buffers lay out the
// buffer types; a null text is written as the one-byte text "\x04".
class ByteStream final : public ValueStream {
public:
    std::vector<uint8_t> bytes;
    // The read position moves only when a read succeeds, so a failed read leaves it where it was.
    size_t position = 0;

    void WriteS32(int32_t v) override { Put(&v, 4); }
    void WriteF64(double v) override { Put(&v, 8); }
    void WriteU64(uint64_t v) override { Put(&v, 8); }
    void WriteString(const char* text) override {
        const char* t = text ? text : "\x04";
        Put(t, std::strlen(t) + 1);
    }
    bool ReadS32(int32_t& v) override { return Get(&v, 4); }
    bool ReadF64(double& v) override { return Get(&v, 8); }
    bool ReadU64(uint64_t& v) override { return Get(&v, 8); }
    bool ReadString(char*& text) override {
        size_t end = position;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        // Text without a terminator is refused before it is copied, because the copy looks for the
        // terminator and would run past the end of the data.
        if (end >= bytes.size()) return false;
        // The caller gets a copy of its own, so the text stays valid after the stream is gone.
        text = String_Duplicate(reinterpret_cast<const char*>(bytes.data() + position));
        position = end + 1;
        return true;
    }
    int64_t Remaining() const override { return static_cast<int64_t>(bytes.size() - position); }

private:
    void Put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);  // the host is little-endian, as the format is
    }
    bool Get(void* p, size_t n) {
        // The bytes left are compared with the bytes wanted before anything is copied. The
        // position never passes the end, so the unsigned subtraction cannot wrap.
        if (bytes.size() - position < n) return false;
        std::memcpy(p, bytes.data() + position, n);
        position += n;
        return true;
    }
};

TEST_F(ValueConvertTest, StreamLayoutOfEachKind) {
    // Each value starts with its kind in four bytes, followed by its content. A bool is stored as
    // an eight-byte real, and an undefined or object value has no content, so an object's address
    // is not kept. An array writes its row count, then each row's length and elements: one row
    // holding 1.0 takes 4 + 4 + 4 + 12 = 24 bytes.
    struct Case {
        ValueRow value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {R(1.5), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {B(1.0), {13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {S("hi"), {1, 0, 0, 0, 'h', 'i', 0}},
        {I(-2), {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {L(0x0102030405060708LL), {10, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {P(0x7f0011223344LL), {3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x00, 0x7f, 0, 0}},
        {U(), {5, 0, 0, 0}},
        {O(0x1234), {6, 0, 0, 0}},
        {A(), {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const Case& c : cases) {
        Val v(c.value);
        ByteStream s;
        ScriptValue_Serialise(v.v, s);
        EXPECT_EQ(s.bytes, c.bytes) << "kind " << v.v.Kind();
    }
    // The kind word's upper bits are not written.
    ScriptValue tagged{};
    // A reader expects the bare kind number, so these bits are masked off and only 5 is written.
    tagged.kind = kKindUndefined | 0x7F000000u;
    ByteStream s;
    ScriptValue_Serialise(tagged, s);
    EXPECT_EQ(s.bytes, (std::vector<uint8_t>{5, 0, 0, 0}));
}

TEST_F(ValueConvertTest, StreamRoundTrip) {
    Val source;
    source.v.ArrayElementForWrite(ArrayIndex_Pack(0, 0))->SetReal(2.5);
    source.v.ArrayElementForWrite(ArrayIndex_Pack(0, 1))->SetString("text");
    source.v.ArrayElementForWrite(ArrayIndex_Pack(0, 2))->SetInt32(-9);
    // Nothing is written to row 1, so the stream must also carry a row of length 0.
    source.v.ArrayElementForWrite(ArrayIndex_Pack(2, 0))->SetInt64(INT64_MIN);
    source.v.ArrayElementForWrite(ArrayIndex_Pack(2, 1))->SetBool(true);
    source.v.ArrayElementForWrite(ArrayIndex_Pack(2, 2))->SetUndefined();
    Val inner;
    FillRows(inner.v, {{1, 2}, {3}});
    source.v.ArrayElementForWrite(ArrayIndex_Pack(2, 3))->Assign(inner.v);

    ByteStream s;
    ScriptValue_Serialise(source.v, s);
    // The target already holds a string, so reading has to replace earlier content as well as fill
    // an empty value.
    Val copy(S("old content"));
    ASSERT_TRUE(ScriptValue_Deserialise(copy.v, s));
    // Nothing may be left over, since values can follow each other in one stream and the next read
    // starts where this one stopped.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(Text(copy.v), Text(source.v));
    EXPECT_EQ(Text(copy.v), "{ { 2.50,text,-9 }, {  }, { -9223372036854775808,1,undefined,{ { 1,2 }, { 3 },  } },  }");
    ASSERT_EQ(copy.v.Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_NE(copy.v.arr, source.v.arr);
    // An array record points back to the value that owns it. After reading, that must be the new
    // value, and for a nested array it must be the cell that holds it, not some temporary used
    // while reading.
    EXPECT_EQ(copy.v.arr->owner, &copy.v);
    const ScriptValue* b = copy.v.ArrayElement(ArrayIndex_Pack(2, 1));
    ASSERT_NE(b, nullptr);
    // The text alone cannot show this, because a true bool and the number 1 both print as "1".
    EXPECT_EQ(b->Kind(), static_cast<uint32_t>(kKindBool));
    const ScriptValue* nested = copy.v.ArrayElement(ArrayIndex_Pack(2, 3));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->arr->owner, nested);

    struct Scalar {
        ValueRow value;
    } scalars[] = {{R(-0.125)}, {S("")}, {I(INT32_MAX)}, {P(0x7f0011223344LL)}, {U()}};
    for (const Scalar& c : scalars) {
        Val v(c.value);
        ByteStream one;
        ScriptValue_Serialise(v.v, one);
        Val back;
        ASSERT_TRUE(ScriptValue_Deserialise(back.v, one));
        // The raw kind words are compared here without masking, so stray upper bits in the value
        // read back would show up.
        EXPECT_EQ(back.v.kind, v.v.kind);
        EXPECT_EQ(Text(back.v), Text(v.v));
        EXPECT_EQ(back.v.flags, 0u);
    }
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

TEST_F(ValueConvertTest, ArrayWithoutRecordAndSelfContainingArrayStayReadable) {
    // An array value without a record goes as an empty array, so that the
    // reader, which always expects a row count, stays in step.
    ScriptValue nullArray{};
    nullArray.kind = kKindArray;
    ByteStream s;
    ScriptValue_Serialise(nullArray, s);
    // This second value is a marker. If the array without a record wrote too little or too much,
    // the reader would lose its place and not find 77.
    Val after(I(77));
    ScriptValue_Serialise(after.v, s);
    Val first, second;
    ASSERT_TRUE(ScriptValue_Deserialise(first.v, s));
    ASSERT_TRUE(ScriptValue_Deserialise(second.v, s));
    EXPECT_EQ(first.v.Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(Text(first.v), "{  }");
    EXPECT_EQ(second.v.i32, 77);

    // a = [1, a]: the inner occurrence goes as an empty array.
    Val a;
    // Element 0 is written first so that the value is already an array when it is stored inside
    // itself.
    a.v.ArrayElementForWrite(0)->SetReal(1);
    a.v.ArrayElementForWrite(1)->Assign(a.v);
    ByteStream cyclic;
    ScriptValue_Serialise(a.v, cyclic);
    Val back;
    ASSERT_TRUE(ScriptValue_Deserialise(back.v, cyclic));
    EXPECT_EQ(Text(back.v), "{ { 1,{  } },  }");
    // The array holds a reference to itself, so it would never be released unless the cycle is
    // broken by hand.
    a.v.ArrayElementForWrite(1)->SetReal(0);
}

TEST_F(ValueConvertTest, CorruptStreamsFailWithoutHarm) {
    Val source;
    FillRows(source.v, {{1, 2, 3}, {4}});
    ByteStream whole;
    ScriptValue_Serialise(source.v, whole);

    // Every truncation fails, and leaves a value that can be used and released.
    for (size_t cut = 0; cut < whole.bytes.size(); ++cut) {
        ByteStream part;
        // The full stream takes 64 bytes: 8 for the kind and row count, 40 for the row of three
        // and 16 for the row of one. The cuts run from 0 to 63 bytes, so they fall inside every
        // field.
        part.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        Val v(S("previous"));
        EXPECT_FALSE(ScriptValue_Deserialise(v.v, part)) << cut;
        // The text itself does not matter. Rendering walks whatever was read before the data ran
        // out, which would expose half-built rows.
        Text(v.v);
    }

    // Counts have to be checked against the data before memory is reserved. The first row count is
    // 2147483647 with no bytes behind it, the second is -1, and the row length is 1073741824.
    struct Case {
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},                // row count far beyond the data
        {{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},                // negative row count
        {{2, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0x00, 0x40}},    // row length far beyond the data
        {{1, 0, 0, 0, 'a', 'b'}},                              // unterminated text
    };
    for (const Case& c : cases) {
        ByteStream s;
        s.bytes = c.bytes;
        Val v;
        EXPECT_FALSE(ScriptValue_Deserialise(v.v, s));
    }
    // Bad data is reported by the return value alone and must not reach the fatal handler. An
    // empty record also shows that no failed read left the value unset, since rendering it would
    // have raised an error.
    EXPECT_TRUE(g_errors.empty()) << Errors();
}

TEST_F(ValueConvertTest, DeeplyNestedStreamRoundTripsWithoutRecursion) {
    const int kDepth = 200000;
    Val root;
    ScriptValue* cursor = &root.v;
    for (int k = 0; k < kDepth; ++k) cursor = cursor->ArrayElementForWrite(0);
    cursor->SetInt32(5);
    ByteStream s;
    ScriptValue_Serialise(root.v, s);
    // Each level writes a kind, a row count and a row length, 12 bytes together, and the innermost
    // int32 adds 8, giving 2400008 bytes.
    EXPECT_EQ(s.bytes.size(), static_cast<size_t>(kDepth) * 12 + 8);
    Val back;
    ASSERT_TRUE(ScriptValue_Deserialise(back.v, s));
    const ScriptValue* v = &back.v;
    // The loop steps down through the first cell of each array without recursion, and it tests the
    // kind before following the record, so it stops at the first value that is not an array.
    for (int k = 0; k < kDepth && v->Kind() == kKindArray; ++k) v = &v->arr->rows[0].values[0];
    EXPECT_EQ(v->Kind(), static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(v->i32, 5);
}

}  // namespace value_convert
