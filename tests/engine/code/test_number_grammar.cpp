// The text-to-number grammar: white space, hexadecimal, the Infinity words,
// decimal prefixes, and the NaN it gives for anything else.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/NumberGrammar.h"

namespace number_grammar_test {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    const char* text;
    double expected;
};

void ExpectSame(const char* text, double got, double expected) {
    // Bit for bit, so the sign of a zero counts.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected))
        << "\"" << text << "\" gave " << got << ", expected " << expected;
}

TEST(NumberGrammarTest, NumbersAndTheirSurroundings) {
    const Case cases[] = {
        {"", 0.0},
        {"   ", 0.0},
        {" \t\r\n\v\f", 0.0},
        {"12", 12.0},
        {"  12  ", 12.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-1", 0.25},
        {"-12", -12.0},
        {"+12", 12.0},
        {"-0", -0.0},
        {"-.5", -0.5},
        {"007", 7.0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},  // ties to even
        {"0x1A", 26.0},
        {"0X1a", 26.0},
        {"0x10 ", 16.0},
        {" 0xff\t", 255.0},
        {"0xFFFFFFFF", -1.0},
        {"0x7FFFFFFF", 2147483647.0},
        {"0x80000000", -2147483648.0},
        {"0x100000000", 0.0},
        {"0x123456789", 591751049.0},  // only the last eight digits count
        {"Infinity", kInf},
        {"Infinity  ", kInf},
        {"-Infinity", -kInf},
        {"+Infinity", kInf},
        {" -Infinity ", -kInf},
    };
    for (const Case& c : cases) ExpectSame(c.text, JS_StringToNumber(c.text), c.expected);
    ExpectSame("(null)", JS_StringToNumber(nullptr), 0.0);
}

TEST(NumberGrammarTest, TextsThatAreNoNumberGiveTheParserNaN) {
    const char* texts[] = {
        "12abc", ".", "-", "+", "e5", "1e", "1e+", "1.2.3", "1 2", "0x", "0xG", "0x1G", "0x 1", "-0x10",
        "+0x10", "Infinityx", "infinity", "Inf", "-infinity", "-inf", "+nan", "nan", "NaN", "inf", "abc",
        "--1", "+-1", "0b101", "1,5", "12\x01",
    };
    for (const char* text : texts) {
        const double d = JS_StringToNumber(text);
        EXPECT_EQ(std::bit_cast<uint64_t>(d), kParserNaNBits) << "\"" << text << "\"";
    }
    EXPECT_TRUE(std::isnan(JS_ParserNaN()));
}

TEST(NumberGrammarTest, UnicodeWhiteSpaceCountsAroundTheNumber) {
    const Case cases[] = {
        {"12\u00A0", 12.0},                 // no-break space after
        {"\u00A012", 12.0},                 // and before
        {"\u2028 7 \u2029", 7.0},           // line and paragraph separators
        {"\u3000\u3000", 0.0},              // ideographic spaces only
        {"\u2003Infinity\u2003", kInf},     // em space around a word
        {"\u00A00x10\u00A0", 16.0},
    };
    for (const Case& c : cases) ExpectSame(c.text, JS_StringToNumber(c.text), c.expected);
    // A letter after the number is no white space, whatever its script.
    for (const char* text : {"12\u00E9", "12\u0416", "\u00E912"}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(JS_StringToNumber(text)), kParserNaNBits) << text;
    }
}

TEST(NumberGrammarTest, ATextCutShortInsideACodePointEndsThere) {
    // A lead byte whose continuation bytes are missing: the text ends at it.
    EXPECT_EQ(JS_StringToNumber("12 \xE2"), 12.0);
    EXPECT_EQ(JS_StringToNumber("\xC2"), 0.0);
}

TEST(NumberGrammarTest, ArgumentStringsUseTheSameGrammar) {
    // The getters' conversion follows the grammar too: hexadecimal wraps and
    // Unicode white space is skipped.
    EXPECT_EQ(Args_StringToNumber("0xFFFFFFFF"), -1.0);
    EXPECT_EQ(Args_StringToNumber("12\u00A0"), 12.0);
    EXPECT_TRUE(std::isnan(Args_StringToNumber("1e3x")));
    EXPECT_EQ(Args_StringToNumber(" 1e3 "), 1000.0);
}

}  // namespace number_grammar_test
