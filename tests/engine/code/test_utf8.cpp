// The UTF-8 toolkit: one code point decoded and encoded, lengths, bounded and
// case-blind comparison, search, substring, replacement, the growable buffer,
// and malformed or truncated input that must never be read past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Locale.h"
#include "engine/code/Utf8.h"
#include "engine/platform/MemoryManager.h"

namespace utf8 {

// A heap copy of exactly the bytes and their terminator, so a read past the
// terminator is a read past the block (caught by the address sanitizer).
class ExactText {
public:
    explicit ExactText(const std::string& bytes) : size_(bytes.size() + 1), data_(new char[bytes.size() + 1]) {
        std::memcpy(data_.get(), bytes.c_str(), size_);
    }
    const char* get() const { return data_.get(); }
    const char* end() const { return data_.get() + size_ - 1; }

private:
    size_t size_;
    std::unique_ptr<char[]> data_;
};

// Takes a memory-manager text: its bytes, the block freed.
std::string Take(char* text) {
    std::string s = text ? text : "<null>";
    MM_FREE(text);
    return s;
}

std::string Encode(uint32_t cp) {
    char bytes[8] = {};
    char* cursor = bytes;
    UTF8_EncodeChar(cursor, cp);
    return std::string(bytes, static_cast<size_t>(cursor - bytes));
}

TEST(Utf8, EncodesAndDecodesEachSequenceLength) {
    struct Case {
        uint32_t cp;
        const char* bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.cp), c.bytes) << std::hex << c.cp;
        EXPECT_EQ(UTF8_EncodedSize(c.cp), static_cast<int>(std::strlen(c.bytes))) << std::hex << c.cp;
        ExactText text(c.bytes);
        const char* cursor = text.get();
        EXPECT_EQ(UTF8_DecodeChar(cursor), c.cp) << std::hex << c.cp;
        EXPECT_EQ(cursor, text.end()) << std::hex << c.cp;
        EXPECT_EQ(UTF8_SequenceLength(text.get()), static_cast<int>(std::strlen(c.bytes)));
    }
    // Not range-checked: the four-byte form keeps bits 18 to 20 only.
    EXPECT_EQ(Encode(0x200000u | 0x41u), std::string("\xF0\x80\x81\x81"));
}

// Malformed and truncated input: decoded by the lead byte without validation,
// and a sequence the terminator cuts short ends the text.
TEST(Utf8, MalformedInputNeverReadsPastTheTerminator) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> codePoints;  // what decoding yields, in order
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"cut two-byte", "\xC3", {}},
        {"cut three-byte after text", "a\xE2\x82", {'a'}},
        {"cut four-byte", "\xF0\x9F\x98", {}},
        {"lone continuation at the end", "\x80", {}},
        // 0x80 has bit 0x20 clear: a two-byte lead; 'a' gives its low 6 bits.
        {"lone continuation before text", "\x80" "a", {0x21}},
        // 0xFF: top five bits 11111, bit 0x20 set: three bytes.
        {"0xFF lead", "\xFF\x80\x80", {0xF000}},
        {"0xF8 lead takes ASCII", "\xF8" "abc", {0x8862, 'c'}},
        {"ASCII inside a sequence", "\xC3" "A", {0xC1}},
        {"overlong zero", "\xC0\x80" "b", {0, 'b'}},
        {"valid then cut", "\xC3\xA9\xE2\x82", {0xE9}},
    };
    for (const Case& c : cases) {
        ExactText text(c.bytes);
        const int32_t n = static_cast<int32_t>(c.codePoints.size());
        EXPECT_EQ(UTF8_Length(text.get()), n) << c.name;
        const char* cursor = text.get();
        for (uint32_t expected : c.codePoints) EXPECT_EQ(UTF8_DecodeChar(cursor), expected) << c.name;
        EXPECT_LE(cursor, text.end()) << c.name;
        EXPECT_EQ(UTF8_DecodeChar(cursor), 0u) << c.name;
        EXPECT_EQ(cursor, text.end()) << c.name;
        EXPECT_EQ(UTF8_DecodeChar(cursor), 0u) << c.name;  // stays at the end
        // The text ends at the last whole code point.
        const char* logicalEnd = UTF8_Skip(text.get(), n + 5);
        EXPECT_EQ(UTF8_SequenceLength(logicalEnd), 0) << c.name;
        EXPECT_EQ(logicalEnd, UTF8_Skip(text.get(), n)) << c.name;
        EXPECT_EQ(Take(UTF8_Substring(text.get(), 0, n + 5)), std::string(text.get(), logicalEnd)) << c.name;
        EXPECT_EQ(Take(UTF8_Substring(text.get(), n, 3)), "") << c.name;
        EXPECT_EQ(UTF8_IndexOf("zz", text.get()), -1) << c.name;
        EXPECT_EQ(UTF8_FindString(text.get(), "zz"), nullptr) << c.name;
        EXPECT_EQ(UTF8_FindLastOf(text.get(), 'z', 'y'), nullptr) << c.name;
        EXPECT_EQ(UTF8_CompareN(text.get(), text.get(), n + 3), 0) << c.name;
        EXPECT_EQ(UTF8_CompareNoCase(text.get(), text.get()), 0) << c.name;
        ExactText sub(c.bytes.substr(0, 1));
        EXPECT_LE(Take(UTF8_Replace(text.get(), sub.get(), "xy", true)).size(), 2 * c.bytes.size() + 2) << c.name;
    }
}

// The plain-ASCII prefix against a byte-by-byte count: for texts of every
// length up to past the widest blocks, with a byte that is not plain ASCII
// (a high bit, a lead, 0xFF, a NUL inside the text) at every place, and
// limits below, at and past it; nothing is read at or past the end.
TEST(Utf8, AsciiPrefixCountsThePlainBytesBeforeTheFirstOther) {
    for (const char stop : {'\x80', '\xC3', '\xFF', '\0'})
        for (size_t length = 0; length <= 140; ++length)
            for (size_t at = 0; at <= length; ++at) {
                std::string bytes(length, 'q');
                bytes[length / 2 % (length ? length : 1)] = '\x7F';  // still plain
                if (at < length) bytes[at] = stop;
                ExactText text(bytes);
                const char* end = text.get() + length;
                for (const int64_t limit : {int64_t{-1}, int64_t{0}, int64_t(at) - 1, int64_t(at), int64_t(at) + 1,
                                            int64_t(length), int64_t(length) + 7}) {
                    int64_t expected = 0;
                    while (expected < limit && expected < int64_t(length) &&
                           static_cast<signed char>(bytes[size_t(expected)]) > 0)
                        ++expected;
                    ASSERT_EQ(UTF8_AsciiPrefix(text.get(), end, limit), expected)
                        << "length " << length << " stop " << int(stop) << " at " << at << " limit " << limit;
                }
            }
    EXPECT_EQ(UTF8_AsciiPrefix(nullptr, nullptr, 5), 0);
    // Past the widest blocks: a stop in a whole block, in the blocks after
    // it and in the last, overlapping one.
    for (const size_t length : {255, 256, 257, 300})
        for (size_t at = 0; at <= length; ++at) {
            std::string bytes(length, 'r');
            if (at < length) bytes[at] = '\xE2';
            ExactText text(bytes);
            for (const int64_t limit : {int64_t(at), int64_t(at) + 1, int64_t(length)})
                ASSERT_EQ(UTF8_AsciiPrefix(text.get(), text.end(), limit), std::min<int64_t>(limit, int64_t(at)))
                    << "length " << length << " at " << at << " limit " << limit;
        }
}

// The copy that checks as it goes: every byte copied when all are plain,
// false for a stop anywhere (a high bit, a lead, 0xFF, a NUL), and nothing
// written past the count.
TEST(Utf8, CopyPlainCopiesAndFindsAStopAnywhere) {
    for (const char stop : {'\x80', '\xC3', '\xFF', '\0'})
        for (size_t length = 0; length <= 300; length += length < 40 ? 1 : 7)
            for (size_t at = 0; at <= length; at += at < 40 || at + 40 > length ? 1 : 5) {
                std::string bytes(length, 's');
                for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(1 + (i * 37) % 127);
                if (at < length) bytes[at] = stop;
                const std::unique_ptr<char[]> source(new char[length ? length : 1]);
                std::memcpy(source.get(), bytes.data(), length);
                std::string out(length + 8, '\x55');
                const bool plain = UTF8_CopyPlain(out.data(), source.get(), static_cast<int64_t>(length));
                ASSERT_EQ(plain, at == length) << "length " << length << " stop " << int(stop) << " at " << at;
                if (plain) { ASSERT_EQ(out.substr(0, length), bytes) << "length " << length; }
                ASSERT_EQ(out.substr(length), std::string(8, '\x55')) << "length " << length << " at " << at;
            }
}

TEST(Utf8, LengthAndSkipCountCodePoints) {
    EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5);
    EXPECT_EQ(UTF8_Length(nullptr), 0);
    EXPECT_EQ(UTF8_Length("\xE2\x82\xAC\xF0\x9F\x98\x80"), 2);
    const char* text = "a\xC3\xA9" "b";
    EXPECT_EQ(UTF8_Skip(text, 2), text + 3);
    EXPECT_EQ(UTF8_Skip(text, 0), text);
    EXPECT_EQ(UTF8_Skip(text, -3), text);
    EXPECT_EQ(UTF8_Skip(text, 99), text + 4);
    EXPECT_STREQ(UTF8_Skip(nullptr, 2), "");
}

// The bounded skip passes plain ASCII runs in blocks: it lands where the
// code-point walk lands for every count, on ASCII, mixed and malformed texts,
// a text cut short by its terminator and a bound past an inner NUL.
TEST(Utf8, BoundedSkipLandsWhereTheWalkLands) {
    const std::string ascii(200, 'a');
    const std::string cases[] = {
        "",
        ascii,
        ascii.substr(0, 63) + "\xC3\xA9" + ascii.substr(0, 70),     // one accent after a block
        ascii.substr(0, 31) + "\xE2\x82\xAC" + ascii.substr(0, 40),  // inside the first block
        std::string(20, 'x') + "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC \xF0\x9F\x98\x80" + ascii.substr(0, 90),
        ascii.substr(0, 70) + "\x80\xBF\xFF" + ascii.substr(0, 70),  // stray and invalid bytes
        ascii.substr(0, 66) + "\xE2\x82",                            // cut short by the terminator
        ascii.substr(0, 40) + std::string(1, '\0') + ascii.substr(0, 90),  // an inner NUL ends the text
        // Long runs, passed in the widest blocks, broken by an accent and by a NUL.
        std::string(300, 'b') + "\xC3\xA9" + std::string(300, 'c'),
        std::string(290, 'd') + std::string(1, '\0') + std::string(300, 'e'),
    };
    for (const std::string& bytes : cases) {
        const ExactText text(bytes);
        const char* bound = text.get() + bytes.size();  // up to the record's end, past an inner NUL
        for (int64_t n = -2; n <= static_cast<int64_t>(bytes.size()) + 3; ++n)
            ASSERT_EQ(UTF8_Skip(text.get(), bound, n) - text.get(), UTF8_Skip(text.get(), n) - text.get())
                << "count " << n << " of a text of " << bytes.size() << " bytes";
        // From inside the text too.
        const char* middle = UTF8_Skip(text.get(), 5);
        EXPECT_EQ(UTF8_Skip(middle, text.end(), 100), UTF8_Skip(middle, 100));
    }
    EXPECT_STREQ(UTF8_Skip(nullptr, nullptr, 2), "");
}

// The scanners' block forms (32-byte loads where the processor has them, 16-
// byte ones, none) give the same results on the same texts: runs of plain
// ASCII of every length around the block sizes, broken by a NUL, a byte
// with the high bit set or a cut sequence at every place, at every offset.
TEST(Utf8, EveryBlockFormGivesTheSameResults) {
    struct Result {
        const char* skipped;
        const char* counted;
        int64_t passed;
        bool formed;
        int64_t prefix;
        bool plain;
        std::string copy;
    };
    const auto scan = [](const ExactText& text, int64_t offset, int64_t n, int forms) {
        const int before = UTF8_SetBlockForms(forms);
        Result r{};
        const char* start = text.get() + offset;
        r.skipped = UTF8_Skip(start, text.end(), n);
        r.formed = true;
        r.counted = UTF8_SkipCounting(start, text.end(), n, r.passed, r.formed);
        r.prefix = UTF8_AsciiPrefix(start, text.end(), n);
        const int64_t bytes = std::min<int64_t>(n, text.end() - start);
        std::string copy(size_t(bytes), '\0');
        r.plain = UTF8_CopyPlain(copy.data(), start, bytes);
        if (r.plain) r.copy = copy;
        UTF8_SetBlockForms(before);
        return r;
    };
    const std::string breaks[] = {std::string(1, '\0'), "\xC3\xA9", "\xE2\x82", "\x80", "\xF0\x9F\x98\x80", "\x7F"};
    int differ = 0;
    for (const int64_t length : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 300, 520})
        for (const std::string& stop : breaks)
            for (int64_t at = 0; at <= length; at += at < 40 || length - at < 40 ? 1 : 13) {
                std::string bytes(size_t(length), 'a');
                for (int64_t i = 0; i < length; ++i) bytes[size_t(i)] = char('!' + (i * 7) % 90);
                bytes.insert(size_t(at), stop);
                const ExactText text(bytes);
                const int64_t size = text.end() - text.get();
                for (const int64_t offset : {int64_t(0), int64_t(1), int64_t(3)}) {
                    if (offset > size) continue;
                    for (const int64_t n : {size - offset, size - offset + 5, int64_t(40), int64_t(257)}) {
                        const Result scalar = scan(text, offset, n, 0);
                        for (const int forms : {1, 2}) {
                            const Result other = scan(text, offset, n, forms);
                            const bool same = other.skipped == scalar.skipped && other.counted == scalar.counted &&
                                              other.passed == scalar.passed && other.formed == scalar.formed &&
                                              other.prefix == scalar.prefix && other.plain == scalar.plain &&
                                              other.copy == scalar.copy;
                            if (!same && ++differ <= 10)
                                ADD_FAILURE() << "forms " << forms << " differ from the scalar walk: length " << length
                                              << ", break at " << at << ", offset " << offset << ", n " << n;
                        }
                    }
                }
            }
    EXPECT_EQ(differ, 0);
}

TEST(Utf8, CompareNStopsAfterNCodePoints) {
    struct Case {
        const char* a;
        const char* b;
        int32_t n;
        int expected;
    };
    const Case cases[] = {
        {"abc", "abd", 2, 0},
        {"abc", "abd", 3, 'c' - 'd'},
        {"ab", "abc", 3, -'c'},  // the text that ends first differs
        {"abc", "ab", 3, 'c'},
        {"ab", "ab", 5, 0},      // both end together
        {"\xC3\xA9", "\xC3\xA8", 1, 1},  // é minus è, as code points
        {"\xE2\x82\xAC", "a", 1, 0x20AC - 'a'},
        {"x", "y", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UTF8_CompareN(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b << " " << c.n;
}

TEST(Utf8, CompareNoCaseReturnsTheUnmappedDifference) {
    EXPECT_EQ(UTF8_CompareNoCase("Hello", "hELLO"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("abc", "ABD"), 'c' - 'D');
    EXPECT_EQ(UTF8_CompareNoCase("ab", "ABC"), -'C');
    EXPECT_EQ(UTF8_CompareNoCase("", ""), 0);
    if (towlower_l(0xC9, Locale_User()) != 0xE9) GTEST_SKIP() << "the user's locale maps only ASCII letters";
    EXPECT_EQ(UTF8_CompareNoCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"), 0);  // Été / éTÉ
}

TEST(Utf8, SearchesByCodePoint) {
    struct Case {
        const char* needle;
        const char* text;
        int32_t index;
    };
    const Case cases[] = {
        {"lo", "hello", 3},
        {"h", "hello", 0},
        {"o", "hello", 4},
        {"x", "hello", -1},
        {"", "hello", -1},
        {"lo", "", -1},
        {"hello!", "hello", -1},
        {"\xE2\x82\xAC", "a\xC3\xA9\xE2\x82\xAC" "b", 2},
        {"b", "a\xC3\xA9\xE2\x82\xAC" "b", 3},
        {"aab", "aaab", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8_IndexOf(c.needle, c.text), c.index) << c.needle << " in " << c.text;
        const char* found = UTF8_FindString(c.text, c.needle);
        if (c.index < 0)
            EXPECT_EQ(found, nullptr) << c.needle;
        else
            EXPECT_EQ(found, UTF8_Skip(c.text, c.index)) << c.needle;
    }
    EXPECT_EQ(UTF8_IndexOf(nullptr, "a"), -1);
    EXPECT_EQ(UTF8_IndexOf("a", nullptr), -1);
}

// Long runs of plain ASCII are searched eight bytes at a time: matches at
// every offset around those blocks, after multi-byte text, and the ones the
// decoding rule makes equal without equal bytes are all still found.
TEST(Utf8, SearchFindsMatchesAtEveryOffsetOfLongTexts) {
    for (int length = 0; length <= 40; ++length) {
        for (int at = 0; at <= length; ++at) {
            for (const char* lead : {"", "\xC3\xA9", "\xE2\x82\xAC\xC3\xA9"}) {
                const int32_t leadPoints = UTF8_Length(lead);
                const std::string text = std::string(lead) + std::string(static_cast<size_t>(at), 'a') + "ab" +
                                         std::string(static_cast<size_t>(length - at), 'b');
                ExactText exact(text);
                EXPECT_EQ(UTF8_IndexOf("ab", exact.get()), leadPoints + at)
                    << length << " " << at << " " << lead;
                EXPECT_EQ(UTF8_IndexOf("abb", exact.get()), length > at ? leadPoints + at : -1) << length << " " << at;
                EXPECT_EQ(UTF8_IndexOf("\xC3\xA9", exact.get()), *lead ? leadPoints - 1 : -1) << length << " " << at;
            }
        }
    }
    // C1 81 decodes to 'A' by the lead-byte rule, so it matches "A".
    EXPECT_EQ(UTF8_IndexOf("A", "xxxxxxxxxxxx\xC1\x81"), 12);
    EXPECT_EQ(UTF8_IndexOf("bA", "xxxxxxxxxxxb\xC1\x81"), 11);
}

TEST(Utf8, FindLastOfScansBackFromTheTerminator) {
    const char* path = "dir/sub\\f\xC3\xA9/name";
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 11);
    const char* backslash = "dir\\x";
    EXPECT_EQ(UTF8_FindLastOf(backslash, '/', '\\'), backslash + 3);
    const char* noSeparator = "name";
    EXPECT_EQ(UTF8_FindLastOf(noSeparator, '/', '\\'), nullptr);
    const char* accented = "a\xC3\xA9" "b\xC3\xA9" "c";
    EXPECT_EQ(UTF8_FindLastOf(accented, 0xE9, 0xE9), accented + 4);  // steps back over continuation bytes
    EXPECT_EQ(UTF8_FindLastOf(accented, 'a', 'a'), accented);
    EXPECT_EQ(UTF8_FindLastOf(accented, 0, 0), accented + 7);  // the terminator's position counts
    EXPECT_EQ(UTF8_FindLastOf(nullptr, '/', '/'), nullptr);
}

TEST(Utf8, SubstringClipsAtTheEnd) {
    struct Case {
        const char* text;
        int32_t start;
        int32_t n;
        const char* expected;
    };
    const Case cases[] = {
        {"h\xC3\xA9llo", 0, 2, "h\xC3\xA9"},
        {"h\xC3\xA9llo", 1, 1, "\xC3\xA9"},
        {"h\xC3\xA9llo", 3, 10, "lo"},
        {"h\xC3\xA9llo", 5, 1, ""},
        {"h\xC3\xA9llo", 9, 1, ""},
        {"h\xC3\xA9llo", 0, 0, ""},
        {"h\xC3\xA9llo", 0, -2, ""},
        {"", 0, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(UTF8_Substring(c.text, c.start, c.n)), c.expected) << c.text << " " << c.start << " " << c.n;
    EXPECT_EQ(Take(UTF8_Substring(nullptr, 0, 3)), "");
}

TEST(Utf8, ReplaceFirstOrAllWithoutRescan) {
    struct Case {
        const char* text;
        const char* sub;
        const char* replacement;
        bool all;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"aaa", "a", "aa", false, "aaaa"},
        {"abcabc", "bc", "", true, "aa"},
        {"abcabc", "x", "y", true, "abcabc"},
        {"abc", "", "y", true, "abc"},
        {"", "a", "y", true, ""},
        {"aaaa", "aa", "b", true, "bb"},
        {"caf\xC3\xA9 caf\xC3\xA9", "\xC3\xA9", "e", true, "cafe cafe"},
        {"x\xE2\x82\xAC" "y", "\xE2\x82\xAC", "EUR", false, "xEURy"},
        // A plain needle in runs of plain text between longer sequences.
        {"ab\xC3\xA9" "ab\xC3\xA9" "ab", "ab", "-", true, "-\xC3\xA9-\xC3\xA9-"},
        {"\xE2\x82\xAC" "oo", "o", "0", true, "\xE2\x82\xAC" "00"},
        {"xyzzy", "zy", "Q", true, "xyzQ"},
        {"the quick brown fox jumps over the lazy dog and the \xC3\xB6 quick brown fox again, once more over", "o",
         "oe", true,
         "the quick broewn foex jumps oever the lazy doeg and the \xC3\xB6 quick broewn foex again, oence moere oever"},
        {"one two \xC3\xA9 one two one", "one", "1", false, "1 two \xC3\xA9 one two one"},
        // Invalid bytes are stepped over as the walk reads them: a four-byte
        // lead takes the next three bytes, a stray continuation byte the next
        // one, a byte past the four-byte leads the next two.
        {"\xF0" "abcab", "ab", "X", true, "\xF0" "abcX"},
        {"a\x80" "aa", "a", "b", true, "b\x80" "ab"},
        {"\xFF" "zzz", "z", "y", true, "\xFF" "zzy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(UTF8_Replace(c.text, c.sub, c.replacement, c.all)), c.expected) << c.text << " " << c.sub;
    EXPECT_EQ(Take(UTF8_Replace(nullptr, "a", "b", true)), "");
}

TEST(Utf8, CStringAppendReplacesTheBlock) {
    char* text = nullptr;
    CString_Append(text, "ab");
    CString_Append(text, nullptr);
    CString_Append(text, "\xC3\xA9");
    EXPECT_EQ(Take(text), "ab\xC3\xA9");
}

TEST(Utf8, GrowBufferKeepsRoomForTheTerminator) {
    // One byte into an empty buffer: 3/2 of 1 is 1, which would leave no room
    // for the terminator; the block must hold length + n + 1.
    GrowBuffer buffer;
    char* at = GrowBuffer_Reserve(buffer, 1);
    EXPECT_EQ(at, buffer.data);
    EXPECT_GE(buffer.capacity, 2u);
    GrowBuffer_Append(buffer, "x", 1);
    EXPECT_STREQ(buffer.data, "x");
    // Growth keeps what was written and always covers the request.
    std::string expected = "x";
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{100}, size_t{3}, size_t{1000}}) {
        const std::string piece(n, static_cast<char>('a' + n % 26));
        GrowBuffer_Append(buffer, piece.data(), n);
        expected += piece;
        ASSERT_GE(buffer.capacity, buffer.length + 1);
        EXPECT_EQ(buffer.length, expected.size());
        EXPECT_EQ(std::string(buffer.data), expected);
    }
    GrowBuffer_AppendChar(buffer, 0x20AC);
    expected += "\xE2\x82\xAC";
    const size_t before = buffer.capacity;
    EXPECT_EQ(GrowBuffer_Reserve(buffer, 0), buffer.data + buffer.length);
    EXPECT_EQ(buffer.capacity, before);  // room enough: no growth
    EXPECT_EQ(Take(GrowBuffer_Release(buffer)), expected);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_EQ(Take(GrowBuffer_Release(buffer)), "");  // nothing written: an empty text
    GrowBuffer other;
    GrowBuffer_Append(other, "abc", 3);
    GrowBuffer_Free(other);
    EXPECT_EQ(other.data, nullptr);
}

TEST(Utf8, GrowBufferGrowsByHalf) {
    GrowBuffer buffer;
    GrowBuffer_Reserve(buffer, 10);
    EXPECT_EQ(buffer.capacity, 15u);  // 3/2 of n when empty
    GrowBuffer_Append(buffer, "0123456789abcd", 14);
    GrowBuffer_Reserve(buffer, 1);  // 15 - 14 - 1 < 1
    EXPECT_EQ(buffer.capacity, 22u);  // 3/2 of the capacity
    GrowBuffer_Reserve(buffer, 100);
    EXPECT_EQ(buffer.capacity, 171u);  // 3/2 of (length + n)
    GrowBuffer_Free(buffer);
}

TEST(Utf8, StringOrEmptyCopiesNothing) {
    ScriptValue s{};
    s.kind = kKindUndefined;
    s.SetString("abc");
    EXPECT_EQ(ScriptValue_StringOrEmpty(s), s.GetStringText());
    s.SetReal(2.0);
    EXPECT_STREQ(ScriptValue_StringOrEmpty(s), "");
    s.SetUndefined();
    EXPECT_STREQ(ScriptValue_StringOrEmpty(s), "");
    ScriptValue tagged{};
    tagged.kind = kKindString | 0x01000000u;  // upper bits belong to other layers
    tagged.str = nullptr;
    EXPECT_STREQ(ScriptValue_StringOrEmpty(tagged), "");
    s.SetString("xyz");
    s.kind |= 0x02000000u;
    EXPECT_STREQ(ScriptValue_StringOrEmpty(s), "xyz");
    s.kind &= kKindMask;
    s.Free();
}

TEST(Utf8, NewTextRendersValues) {
    ScriptValue v{};
    v.kind = kKindUndefined;
    v.SetReal(0.5);
    EXPECT_EQ(Take(ScriptValue_ToNewText(v, 1)), "0.50");
    v.SetReal(-3);
    EXPECT_EQ(Take(ScriptValue_ToNewText(v, 0)), "-3");
    v.SetString("h\xC3\xA9");
    EXPECT_EQ(Take(ScriptValue_ToNewText(v, 64)), "h\xC3\xA9");
    v.Free();
}

TEST(Utf8, UserLocaleIsMadeOnce) {
    const locale_t first = Locale_User();
    EXPECT_NE(first, static_cast<locale_t>(nullptr));
    EXPECT_EQ(Locale_User(), first);
    EXPECT_EQ(towlower_l('Q', first), static_cast<wint_t>('q'));
}

}  // namespace utf8
