// The "#" convention, UTF-8 deletion, the number and process helpers, and the
// text builder's release.
#include "engine/io/TextAndNumberHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/code/StringBuilder.h"
#include "engine/platform/MemoryManager.h"

namespace text_and_number_helpers_test {

// Returns a block the caller owns and must release with MM_FREE. The extra byte holds the
// terminator, so even an empty text gets a block of one byte.
char* NewBlock(const std::string& text) {
    char* block = static_cast<char*>(MM_ALLOC(text.size() + 1, false));
    std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// ---------------------------------------------------------------------------
// "#" convention

struct HashCase {
    // Doubles as the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique within its suite.
    const char* name;
    std::string input;
    std::string output;
    // The expected return value: characters left after the rewrite, not bytes. The
    // MultiByteNeighbours text has six bytes but counts 3.
    int characters;
};
// GoogleTest finds this overload through the argument's namespace; without it a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name; }

class HashToNewlineTest : public ::testing::TestWithParam<HashCase> {
protected:
    // The switch is state shared by the whole process and turns the rewrite off, so it is cleared
    // before each case to keep the result independent of test order.
    void SetUp() override { Support_SetMajorVersionSwitch(false); }
};

TEST_P(HashToNewlineTest, RewritesInPlace) {
    const HashCase& c = GetParam();
    char* text = NewBlock(c.input);
    EXPECT_EQ(String_HashToNewline(text), c.characters);
    EXPECT_EQ(std::string(text), c.output);
    MM_FREE(text);
}

// A backslash matters only directly before a hash: the pair becomes a literal hash, while a bare
// hash becomes a newline. For the text \## the first two characters give # and the last gives a
// newline, so 2 is returned. With two backslashes before the hash, the first stays and the second
// is used up, leaving a\#b with 4 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, HashToNewlineTest,
    ::testing::Values(HashCase{"HashBetweenWords", "hello#world", "hello\nworld", 11},
                      HashCase{"BackslashHash", "50\\#", "50#", 3},
                      HashCase{"EscapedThenPlain", "\\##", "#\n", 2},
                      HashCase{"DoubleBackslash", "a\\\\#b", "a\\#b", 4},
                      HashCase{"BackslashNotBeforeHash", "a\\b", "a\\b", 3},
                      HashCase{"MultiByteNeighbours", "\xC3\xA9#\xE2\x82\xAC", "\xC3\xA9\n\xE2\x82\xAC", 3},
                      HashCase{"OnlyHashes", "###", "\n\n\n", 3},
                      HashCase{"Empty", "", "", 0},
                      HashCase{"TrailingBackslash", "x\\", "x\\", 2}),
    [](const ::testing::TestParamInfo<HashCase>& info) { return std::string(info.param.name); });

TEST(HashToNewlineSwitchTest, MajorVersionSwitchLeavesTextAlone) {
    Support_SetMajorVersionSwitch(true);
    char* text = NewBlock("a#b\\#\xC3\xA9");
    EXPECT_EQ(String_HashToNewline(text), 6);  // characters counted, not bytes
    EXPECT_STREQ(text, "a#b\\#\xC3\xA9");
    Support_SetMajorVersionSwitch(false);
    // The block still holds its first text, so this call does the real rewrite: the backslash goes
    // and six characters become five. The switch must be off again by here, both for this call and
    // for later tests.
    EXPECT_EQ(String_HashToNewline(text), 5);
    EXPECT_STREQ(text, "a\nb#\xC3\xA9");
    MM_FREE(text);
    EXPECT_EQ(String_HashToNewline(nullptr), 0);
}

// ---------------------------------------------------------------------------
// UTF-8 deletion

struct DeleteCase {
    const char* name;
    std::string input;
    // Counts characters from 1, not bytes from 0; zero, negative values and positions past the
    // last character leave the text as it is.
    int64_t position;
    // A count of zero or less deletes nothing, and one that runs past the end is cut there:
    // "hello" with position 2 and count 10 leaves "h".
    int64_t count;
    std::string output;
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteUTF8Test : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteUTF8Test, DeletesWholeCharacters) {
    const DeleteCase& c = GetParam();
    char* text = NewBlock(c.input);
    // The function receives the address of the pointer and so could replace it; this copy lets the
    // test see that it did not.
    char* const block = text;
    String_DeleteUTF8(&text, c.position, c.count);
    EXPECT_EQ(text, block);  // deleting never needs a new block
    EXPECT_EQ(std::string(text), c.output);
    MM_FREE(text);
}

// "a", a two-byte e-acute, then "bcd": five characters in six bytes.
const std::string kFiveChars = "a\xC3\xA9" "bcd";

// MiddleRun starts at character 2 and removes the e-acute, b and c, four bytes in all, leaving
// "ad". Malformed bytes still count: a lone FF is one character, and so is E2 82 without its third
// byte. The INT64_MAX case needs an end computed without overflow. Literals are split after a hex
// escape because a following "b" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteUTF8Test,
    ::testing::Values(DeleteCase{"TwoByteCharacterWhole", kFiveChars, 2, 1, "abcd"},
                      DeleteCase{"PositionZero", kFiveChars, 0, 1, kFiveChars},
                      DeleteCase{"PositionPastEnd", kFiveChars, 6, 1, kFiveChars},
                      DeleteCase{"NegativePosition", kFiveChars, -3, 2, kFiveChars},
                      DeleteCase{"CountZero", kFiveChars, 2, 0, kFiveChars},
                      DeleteCase{"CountNegative", kFiveChars, 2, -4, kFiveChars},
                      DeleteCase{"LastCharacter", kFiveChars, 5, 1, "a\xC3\xA9" "bc"},
                      DeleteCase{"CountCutAtEnd", "hello", 2, 10, "h"},
                      DeleteCase{"EverythingHugeCount", kFiveChars, 1, INT64_MAX, ""},
                      DeleteCase{"MiddleRun", kFiveChars, 2, 3, "ad"},
                      DeleteCase{"FourByteCharacter", "a\xF0\x9F\x98\x80z", 2, 1, "az"},
                      DeleteCase{"StrayByteIsOneCharacter", "a\xFF" "b", 2, 1, "ab"},
                      DeleteCase{"CutSequenceIsOneCharacter", "a\xE2\x82" "b", 2, 1, "ab"},
                      DeleteCase{"Empty", "", 1, 1, ""}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST(DeleteUTF8NullTest, NullHolderOrTextIsIgnored) {
    String_DeleteUTF8(nullptr, 1, 1);
    char* text = nullptr;
    String_DeleteUTF8(&text, 1, 1);
    EXPECT_EQ(text, nullptr);
}

// ---------------------------------------------------------------------------
// Numbers, environment, builder

TEST(NextPowerOfTwoTest, SmallestPowerAtLeastN) {
    // Zero stays zero, and an exact power is returned unchanged. Above 0x80000000 the next power
    // would be 2 to the 32nd, which does not fit in 32 bits, so the result is 0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {17, 32}, {32, 32}, {33, 64}, {1000, 1024},
        {0x80000000u, 0x80000000u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

TEST(MedianCompareTest, SignOfDifferenceAndNaNGivesOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b;
        int expected;
    };
    // The sign comes from the difference, so two equal infinities give 1 rather than 0: inf minus
    // inf is NaN. Minus infinity less 5 is still minus infinity, hence -1.
    const Case cases[] = {{1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {0.0, -0.0, 0}, {nan, 1, 1},
                          {1, nan, 1}, {nan, nan, 1}, {inf, inf, 1}, {-inf, 5, -1}};
    for (const Case& c : cases) EXPECT_EQ(Median_Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;

    // No NaN belongs in this array: it compares as 1 on either side, which is no consistent order
    // for qsort. The repeated 2 covers equal elements.
    double values[] = {3.5, -1, 2, 2, 10};
    std::qsort(values, 5, sizeof(double), Median_CompareQsort);
    EXPECT_EQ(std::vector<double>(values, values + 5), (std::vector<double>{-1, 2, 2, 3.5, 10}));
}

TEST(EnvGetVariableTest, CopiesTheValueOrGivesNull) {
    ASSERT_EQ(setenv("ENGINE_SUPPORT_TEST_VAR", "caf\xC3\xA9 value", 1), 0);
    char* value = Env_GetVariableUTF8("ENGINE_SUPPORT_TEST_VAR");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "caf\xC3\xA9 value");
    ASSERT_EQ(setenv("ENGINE_SUPPORT_TEST_VAR", "changed", 1), 0);
    EXPECT_STREQ(value, "caf\xC3\xA9 value");  // a copy, not the environment's storage
    MM_FREE(value);

    ASSERT_EQ(setenv("ENGINE_SUPPORT_TEST_VAR", "", 1), 0);
    value = Env_GetVariableUTF8("ENGINE_SUPPORT_TEST_VAR");
    ASSERT_NE(value, nullptr);  // set but empty is not unset
    EXPECT_STREQ(value, "");
    MM_FREE(value);

    // Null now means unset, as opposed to the empty string above. A null or empty name gives null
    // too.
    unsetenv("ENGINE_SUPPORT_TEST_VAR");
    EXPECT_EQ(Env_GetVariableUTF8("ENGINE_SUPPORT_TEST_VAR"), nullptr);
    EXPECT_EQ(Env_GetVariableUTF8(nullptr), nullptr);
    EXPECT_EQ(Env_GetVariableUTF8(""), nullptr);
}

TEST(StringBuilderTest, FreeReleasesTextAndZeroesFields) {
    StringBuilder builder;
    // Free releases this text, so it has to come from the memory manager. The capacity of 10 is
    // the nine characters plus the terminator.
    builder.text = NewBlock("some text");
    builder.capacity = 10;
    builder.length = 9;
    builder.Free();
    EXPECT_EQ(builder.text, nullptr);
    EXPECT_EQ(builder.capacity, 0);
    EXPECT_EQ(builder.length, 0);
    builder.Free();  // a second free is harmless

    // Free acts only when there is a text, so the other fields keep their values here. The second
    // Free above is harmless for the same reason, as the first one set the text to null.
    StringBuilder empty;
    empty.capacity = 7;  // no text: left alone
    empty.length = 3;
    empty.Free();
    EXPECT_EQ(empty.capacity, 7);
    EXPECT_EQ(empty.length, 3);
}

}  // namespace text_and_number_helpers_test
