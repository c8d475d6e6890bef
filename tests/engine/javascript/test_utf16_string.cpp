/*
 * Checks how UTF-8 text becomes an array of UTF-16 code units, how malformed bytes are replaced,
 * and how searches count positions in those units. A last test hands a heap-allocated string to a
 * script value and frees it through that value.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "engine/javascript/Utf16String.h"
#include "engine/platform/MemoryManager.h"

#include <gtest/gtest.h>

namespace utf16_string_test {

// Copies the units out while the temporary string is still alive, as its text goes with it.
std::vector<uint16_t> Units(const char* utf8) {
    C_UTF16String s(utf8);
    return std::vector<uint16_t>(s.text, s.text + s.length);
}

TEST(Utf16String, DecodesEveryLengthOfSequence) {
    // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper ten bits 0x3D give 0xD83D and lower ten 0x200 give 0xDE00. In a broken sequence each
    // byte becomes one 0xFFFD, but a complete one beyond U+10FFFF becomes a single 0xFFFD.
    const struct {
        const char* label;
        const char* utf8;
        std::vector<uint16_t> units;
    } cases[] = {
        {"empty", "", {}},
        {"ascii", "Ab", {0x41, 0x62}},
        {"two bytes", "\xD0\x96", {0x0416}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"mixed", "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80", {0x61, 0x20AC, 0x62, 0xD83D, 0xDE00}},
        {"stray continuation", "a\x80" "b", {0x61, 0xFFFD, 0x62}},
        {"invalid lead", "\xFF" "c", {0xFFFD, 0x63}},
        {"cut by the end", "x\xE2\x82", {0x78, 0xFFFD, 0xFFFD}},
        {"cut by a plain byte", "\xF0\x9F" "A", {0xFFFD, 0xFFFD, 0x41}},
        {"past U+10FFFF", "\xF7\xBF\xBF\xBF", {0xFFFD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        C_UTF16String s(c.utf8);
        EXPECT_EQ(s.length, static_cast<int32_t>(c.units.size()));
        EXPECT_EQ(Units(c.utf8), c.units);
    }
}

TEST(Utf16String, StopsAtTheTerminatingZeroEvenInsideASequence) {
    // The buffer goes on after the zero; nothing past it may be read or counted.
    const char buffer[] = {'\xE2', '\x82', '\0', 'Z', 'Z', '\0'};
    C_UTF16String s(buffer);
    EXPECT_EQ(s.length, 2);
    EXPECT_EQ(Units(buffer), (std::vector<uint16_t>{0xFFFD, 0xFFFD}));
    C_UTF16String none(nullptr);
    EXPECT_EQ(none.length, 0);
}

TEST(Utf16String, IndexOfFindsCodeUnitPositions) {
    // Seven units: the euro sign at 0, "ab" at 1, a surrogate pair at 3 and 4, and "ab" at 5. A
    // negative start counts as 0, and an empty needle is found at the start, limited to the
    // length, so 99 gives 7.
    C_UTF16String hay("\xE2\x82\xAC" "ab\xF0\x9F\x98\x80" "ab");
    const struct {
        const char* needle;
        int32_t start;
        int32_t expected;
    } cases[] = {
        {"ab", 0, 1},    {"ab", 2, 5},   {"ab", 6, -1},  {"ab", -4, 1}, {"\xF0\x9F\x98\x80", 0, 3},
        {"", 0, 0},      {"", 4, 4},     {"", 99, 7},    {"abc", 0, -1}, {"\xE2\x82\xAC" "ab", 0, 0},
        {"b", 7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " from " + std::to_string(c.start));
        EXPECT_EQ(hay.IndexOf(C_UTF16String(c.needle), c.start), c.expected);
    }
}

TEST(Utf16String, OwningValueDeletesTheCopyAndItsText) {
    MemoryManager::Init();
    ScriptValue v;
    v.InitUnset();
    auto* s = new C_UTF16String("owned \xE2\x82\xAC");
    ASSERT_EQ(s->length, 7);
    // The value owns the string from here on, so the test must not delete it.
    v.SetOwnedNative(s);
    EXPECT_EQ(v.Kind(), kKindPtr);
    // Leak checking of the sanitizer build confirms both blocks go.
    v.Free();
    EXPECT_EQ(v.native, nullptr);
}

}  // namespace utf16_string_test
