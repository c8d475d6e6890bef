// String built-ins: positions in code points from 1, the value rendering of
// `string`, searching, counting with overlap, cutting, joining, replacement
// without re-scan, formatting widths and the output area, case mapping in the
// user's locale, byte access with its report, and numbers that stay in the
// "C" form under a decimal-comma process locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cwctype>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/Locale.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/Utf8.h"
#include "engine/code/ValueOperators.h"
#include "engine/function/StringBuiltins.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace string_builtins {

using builtincall::Arg;
using namespace stringbuiltins;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class StringBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        savedExitCode_ = g_ExitCode;
    }
    void TearDown() override {
        ScratchArena_Reset();
        g_ExitCode = savedExitCode_;
        QuietErrorsTest::TearDown();
    }

    static std::string Text(BuiltinRoutine routine, const std::vector<Arg>& args) {
        ScriptValue r = builtincall::CallRoutine(routine, args);
        return builtincall::TakeText(r, "routine");
    }
    static double Real(BuiltinRoutine routine, const std::vector<Arg>& args) {
        ScriptValue r = builtincall::CallRoutine(routine, args);
        return builtincall::TakeReal(r, "routine");
    }
    // Runs a routine on one prepared value (the caller frees it).
    static std::string TextOfValue(BuiltinRoutine routine, ScriptValue& value) {
        ScriptValue r{};
        r.SetUndefined();
        routine(r, nullptr, nullptr, 1, &value);
        return builtincall::TakeText(r, "routine");
    }
    static std::string LastReport() {
        const char* text = error_last.GetStringText();
        return text ? text : "";
    }

private:
    int32_t savedExitCode_ = 0;
};

ScriptValue Fresh() {
    ScriptValue v{};
    v.kind = kKindUndefined;
    return v;
}

// Positions on long texts, where plain ASCII runs are passed in blocks: the
// built-ins give what a walk over the code points gives, on ASCII and on text
// with multi-byte characters before, inside and after the blocks, at the
// edges (0, the last character, past the end) and for a number argument.
TEST_F(StringBuiltinsTest, PositionsOnLongTextsCountCodePoints) {
    const std::string run(150, 'a');  // long enough for the widest blocks
    const std::string texts[] = {
        "", run + run, run + "\xC3\xA9" + run + "z", "h\xC3\xA9llo " + run + "\xE2\x82\xAC" + run,
        run + "\xF0\x9F\x98\x80",
    };
    for (const std::string& text : texts) {
        std::vector<std::string> cps;  // the code points, by their lead bytes
        for (size_t i = 0; i < text.size();) {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            cps.push_back(text.substr(i, n));
            i += n;
        }
        auto join = [&](int64_t from, int64_t count) {  // from 0
            std::string out;
            for (int64_t i = from < 0 ? 0 : from; i < from + count && i < static_cast<int64_t>(cps.size()); ++i)
                out += cps[static_cast<size_t>(i)];
            return out;
        };
        const int64_t length = static_cast<int64_t>(cps.size());
        for (const int64_t position : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{64}, int64_t{71}, int64_t{200},
                                       length - 1, length, length + 1, length + 100}) {
            const int64_t at = position < 1 ? 0 : position - 1;
            const std::string where = std::to_string(text.size()) + " bytes, position " + std::to_string(position);
            EXPECT_EQ(Text(F_StringCopy, {text, double(position), 65}), join(at, 65)) << "copy " << where;
            EXPECT_EQ(Text(F_StringCharAt, {text, double(position)}), join(at, 1)) << "char_at " << where;
            const std::string deleted =
                position >= 1 && position <= length ? join(0, position - 1) + join(position + 2, length) : text;
            EXPECT_EQ(Text(F_StringDelete, {text, double(position), 3}), deleted) << "delete " << where;
            EXPECT_EQ(Text(F_StringInsert, {"<>", text, double(position)}), join(0, at) + "<>" + join(at, length))
                << "insert " << where;
        }
    }
    // A number argument is rendered first, then counted the same way.
    EXPECT_EQ(Text(F_StringCopy, {12345678.0, 3, 4}), "3456");
}

// The code points of a valid UTF-8 text: their bytes and their values.
struct CodePoints {
    std::vector<std::string> bytes;
    std::vector<double> values;
    explicit CodePoints(const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            uint32_t cp = n == 1 ? lead : lead & (0xFFu >> (n + 1));
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
            bytes.push_back(text.substr(i, n));
            values.push_back(cp);
            i += n;
        }
    }
};

// How many leading bytes are plain ASCII characters (1 to 127): what a
// record's kept count must be once counted.
size_t TruePlainStart(const std::string& bytes) {
    size_t n = 0;
    while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) - 1u < 127u) ++n;
    return n;
}

// string_char_at and string_ord_at asked again and again about one text
// value, as a loop over a text asks: the first calls count the text's plain
// ASCII start and keep the count on its record, the later ones use it. Every
// answer is the code-point walk's, on plain texts, on texts with multi-byte
// characters at, before and after the plain start's end, at every edge of
// the position (below 1, fractions, the last character, past the end, NaN,
// huge) and for a position that is not a real.
TEST_F(StringBuiltinsTest, CharAtAndOrdAtAskedAgainAboutOneTextFollowTheWalk) {
    const std::string run(150, 'a');
    const std::string texts[] = {
        "", "abc", run + run, run + "\xC3\xA9xyz", "h\xC3\xA9llo " + run, "\xE2\x82\xAC\xE2\x82\xAC",
        run + "\xF0\x9F\x98\x80z", "abc" + run + "\xC3\xA9",
    };
    for (const std::string& text : texts) {
        const CodePoints cps(text);
        const double length = static_cast<double>(cps.bytes.size());
        ScriptValue value[2] = {};
        value[0].SetString(text.c_str());
        value[1].SetReal(0);
        for (int pass = 0; pass < 2; ++pass) {
            for (const double position : {-5.0, 0.0, 0.5, 1.0, 2.0, 2.7, 64.0, 150.0, 151.0, 152.0, 153.0, length - 1,
                                          length, length + 0.5, length + 1, 1e30, kNaN}) {
                // NaN counts as 0; below 1 counts as 1.
                const double whole = std::isnan(position) ? 0 : std::trunc(position);
                const size_t at = whole < 1 ? 0 : static_cast<size_t>(std::min(whole, 1e9)) - 1;
                const std::string expected = at < cps.bytes.size() ? cps.bytes[at] : "";
                const double expectedOrd = at < cps.values.size() ? cps.values[at] : -1;
                const std::string where = std::to_string(text.size()) + " bytes, pass " + std::to_string(pass) +
                                          ", position " + std::to_string(position);
                value[1].SetReal(position);
                ScriptValue r{};
                r.SetUndefined();
                F_StringCharAt(r, nullptr, nullptr, 2, value);
                EXPECT_EQ(builtincall::TakeText(r, "char_at"), expected) << where;
                r.SetUndefined();
                F_StringOrdAt(r, nullptr, nullptr, 2, value);
                EXPECT_EQ(builtincall::TakeReal(r, "ord_at"), expectedOrd) << where;
                // The same position as an integer value takes the general way.
                value[1].SetInt32(static_cast<int32_t>(std::max(-5.0, std::min(whole, 1e6))));
                r.SetUndefined();
                F_StringCharAt(r, nullptr, nullptr, 2, value);
                EXPECT_EQ(builtincall::TakeText(r, "char_at"), expected) << where << " (int32)";
            }
        }
        // A result already holding a text is released, not leaked or kept.
        if (!text.empty()) {
            ScriptValue r{};
            r.SetString("old");
            value[1].SetReal(1);
            F_StringCharAt(r, nullptr, nullptr, 2, value);
            EXPECT_EQ(builtincall::TakeText(r, "char_at"), cps.bytes[0]);
        }
        value[0].Free();
    }
}

// The code points of any bytes by the decoding rule (the lead byte alone
// decides the length; nothing is validated), up to a NUL or a sequence the
// end cuts short: each one's bytes, value and byte offset (one more offset
// for where the walk stops), and whether it is well-formed.
struct RuleWalk {
    std::vector<std::string> bytes;
    std::vector<double> values;
    std::vector<size_t> offsets;
    std::vector<bool> wellFormed;
    explicit RuleWalk(const std::string& text) {
        size_t i = 0;
        for (;;) {
            offsets.push_back(i);
            const unsigned lead = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
            const size_t n = lead < 0x80 ? 1 : (lead & 0xF8) == 0xF0 ? 4 : (lead & 0x20) ? 3 : 2;
            if (lead == 0 || i + n > text.size()) return;
            uint32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
            bool formed = n == 1 || (lead >= 0xC0 && lead <= 0xF7);
            for (size_t k = 1; k < n; ++k) {
                const unsigned b = static_cast<unsigned char>(text[i + k]);
                if (b == 0) return;
                cp = cp << 6 | (b & 0x3F);
                formed &= (b & 0xC0) == 0x80;
            }
            bytes.push_back(text.substr(i, n));
            values.push_back(cp);
            wellFormed.push_back(formed);
            i += n;
        }
    }
    int64_t Length() const { return static_cast<int64_t>(bytes.size()); }
    // The byte offset of code point `skip` (from 0), clipped at the stop.
    size_t At(int64_t skip) const { return offsets[static_cast<size_t>(std::clamp<int64_t>(skip, 0, Length()))]; }
};

// A walk over a text by position, as a loop over its characters asks:
// forward, backward, by strides and by jumps to the edges (below 1, 0, past
// the end, NaN, huge), on ASCII, multi-byte text, invalid bytes (lone
// continuation bytes, lead bytes above 0xF7, leads that take plain bytes into
// their sequence, so that a step back from a later character would land in
// the wrong place) and a sequence the end cuts short, and two texts asked in
// turn. char_at, ord_at, copy, delete, insert and length answer what a walk
// from the start answers; and the place a record keeps of its last walk is
// always true of its bytes: that code point's offset, marked well-formed only
// when every sequence before it is, and its kept length the true one.
TEST_F(StringBuiltinsTest, WalksByPositionAnswerWhatAWalkFromTheStartAnswers) {
    const std::string mixed = "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC \xF0\x9F\x98\x80!";
    std::string longMixed;
    for (int i = 0; i < 8; ++i) longMixed += mixed;
    const std::string swallowing = "\xE0" "A" "\xE3\x80\x80" "xy" "\xC3" "z" "\xF0" "abc" "d\xC3\xA9";
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"empty", ""},
        {"ASCII", "hello, world"},
        {"multi-byte", longMixed},
        {"plain start, then multi-byte", std::string(100, 'a') + mixed},
        {"lone continuation bytes", "\x80\x80" "a" "\xBF\xBF\xBF" "bc\x80"},
        {"leads that take plain bytes", swallowing + swallowing},
        {"leads above 0xF7", "\xF8" "ab\xFF" "cd\xFE\x80\x80" "e\xC3\xA9"},
        {"cut short by the end", "abc\xC3\xA9\xE2\x82"},
        {"long, invalid in the middle", std::string(70, 'x') + longMixed + swallowing + std::string(70, 'y') + mixed},
    };
    auto check = [&](ScriptValue* value, const std::string& text, const RuleWalk& walk, double position,
                     const std::string& where) {
        const double whole = std::isnan(position) ? 0 : std::trunc(position);
        const int64_t skip = whole < 1 ? 0 : static_cast<int64_t>(std::min(whole, 1e15)) - 1;
        const int64_t length = walk.Length();
        value[1].SetReal(position);
        value[2].SetReal(3);
        ScriptValue r = Fresh();
        F_StringCharAt(r, nullptr, nullptr, 2, value);
        ASSERT_EQ(builtincall::TakeText(r, "char_at"), skip < length ? walk.bytes[size_t(skip)] : "") << where;
        r = Fresh();
        F_StringOrdAt(r, nullptr, nullptr, 2, value);
        ASSERT_EQ(builtincall::TakeReal(r, "ord_at"), skip < length ? walk.values[size_t(skip)] : -1) << where;
        r = Fresh();
        F_StringCopy(r, nullptr, nullptr, 3, value);
        ASSERT_EQ(builtincall::TakeText(r, "copy"), text.substr(walk.At(skip), walk.At(skip + 3) - walk.At(skip)))
            << where;
        value[2].SetReal(2);
        r = Fresh();
        F_StringDelete(r, nullptr, nullptr, 3, value);
        const bool cuts = whole >= 1 && skip < length;
        ASSERT_EQ(builtincall::TakeText(r, "delete"),
                  cuts ? text.substr(0, walk.At(skip)) + text.substr(walk.At(skip + 2)) : text)
            << where;
        ScriptValue into[3] = {Fresh(), Fresh(), Fresh()};
        into[0].SetString("<>");
        into[1].Assign(value[0]);
        into[2].SetReal(position);
        r = Fresh();
        F_StringInsert(r, nullptr, nullptr, 3, into);
        ASSERT_EQ(builtincall::TakeText(r, "insert"), text.substr(0, walk.At(skip)) + "<>" + text.substr(walk.At(skip)))
            << where;
        for (ScriptValue& v : into) v.Free();
        // What the record keeps is true of its bytes.
        const SharedString* s = value[0].str;
        if (SharedString_IsPermanent(s)) return;
        const SharedStringPlace kept = SharedString_Walk(s);
        ASSERT_LE(kept.codePoints, length) << where;
        ASSERT_EQ(static_cast<size_t>(kept.bytes), walk.offsets[size_t(kept.codePoints)]) << where;
        if (kept.wellFormed) {
            const auto before = walk.wellFormed.begin() + kept.codePoints;
            ASSERT_TRUE(std::all_of(walk.wellFormed.begin(), before, [](bool b) { return b; })) << where;
        }
        if (s->codePoints != 0) {
            ASSERT_EQ(s->codePoints, uint32_t(length + 1)) << where;
        }
    };
    for (const auto& [name, text] : texts) {
        const RuleWalk walk(text);
        const double length = static_cast<double>(walk.Length());
        std::vector<double> order;
        for (double p = 1; p <= length + 2; ++p) order.push_back(p);   // forward
        for (double p = length + 2; p >= -1; --p) order.push_back(p);  // backward
        for (double p = 1; p <= length + 3; p += 3) order.push_back(p);
        for (double p = length; p >= 1; p -= 4) order.push_back(p);
        for (const double p : {std::floor(length / 2), 1.0, length, std::floor(length / 2) + 1, 0.0, -3.0,
                               std::floor(length / 2) - 1, length + 5, 2.0, length - 1, 1e30, kNaN, length - 2})
            order.push_back(p);
        ScriptValue value[3] = {Fresh(), Fresh(), Fresh()};
        value[0].SetString(text.c_str());
        for (size_t k = 0; k < order.size(); ++k) {
            check(value, text, walk, order[k], std::string(name) + ", call " + std::to_string(k) + ", position " +
                                                   std::to_string(order[k]));
            if (k == order.size() / 2) {
                ScriptValue r = Fresh();
                F_StringLength(r, nullptr, nullptr, 1, value);
                EXPECT_EQ(builtincall::TakeReal(r, "length"), length) << name;
                r = Fresh();
                F_StringLength(r, nullptr, nullptr, 1, value);
                EXPECT_EQ(builtincall::TakeReal(r, "length"), length) << name << ", again";
            }
        }
        value[0].Free();
    }
    // Two texts asked in turn, each walked forward and back: what one keeps
    // never answers for the other.
    for (size_t a = 0; a < texts.size(); ++a) {
        const size_t b = (a + 3) % texts.size();
        const RuleWalk walks[2] = {RuleWalk(texts[a].second), RuleWalk(texts[b].second)};
        ScriptValue values[2][3] = {{Fresh(), Fresh(), Fresh()}, {Fresh(), Fresh(), Fresh()}};
        values[0][0].SetString(texts[a].second.c_str());
        values[1][0].SetString(texts[b].second.c_str());
        const int64_t most = std::max(walks[0].Length(), walks[1].Length()) + 1;
        for (int64_t step = 0; step < 2 * most; ++step) {
            const double p = static_cast<double>(step < most ? step + 1 : 2 * most - step);
            for (int t = 0; t < 2; ++t)
                check(values[t], texts[t ? b : a].second, walks[t], t ? p : p + 1,
                      std::string(texts[t ? b : a].first) + " in turn with " + texts[t ? a : b].first + ", position " +
                          std::to_string(p));
        }
        for (auto& v : values) v[0].Free();
    }
}

// A text freed and another of the same size made in its place (a built-in's
// result, whose block the memory manager hands out again): the new text's
// walk and length start afresh, never from what the old one kept.
TEST_F(StringBuiltinsTest, ANewTextInAFreedOnesPlaceWalksAfresh) {
    // Twelve bytes either way: six two-byte characters, or eleven characters
    // of which the first takes two bytes.
    const std::string texts[2] = {"\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xAE\xC3\xAF", "\x80" "bcdefghijkl"};
    // The text as a new record of its own: a part copied out of a longer one.
    auto made = [](const std::string& text) {
        ScriptValue args[3] = {Fresh(), Fresh(), Fresh()};
        args[0].SetString(("#" + text).c_str());
        args[1].SetReal(2);
        args[2].SetReal(100);
        ScriptValue r = Fresh();
        F_StringCopy(r, nullptr, nullptr, 3, args);
        args[0].Free();
        return r;
    };
    for (int round = 0; round < 20; ++round) {
        const std::string& old = texts[round % 2];
        const std::string& next = texts[1 - round % 2];
        ScriptValue value[2] = {made(old), Fresh()};
        ASSERT_EQ(std::string(value[0].GetStringText()), old);
        value[1].SetReal(6);
        ScriptValue r = Fresh();
        F_StringCharAt(r, nullptr, nullptr, 2, value);
        EXPECT_EQ(builtincall::TakeText(r, "char_at"), RuleWalk(old).bytes[5]);
        r = Fresh();
        F_StringLength(r, nullptr, nullptr, 1, value);
        EXPECT_EQ(builtincall::TakeReal(r, "length"), static_cast<double>(RuleWalk(old).Length()));
        value[0].Free();
        value[0] = made(next);
        const RuleWalk walk(next);
        for (const double p : {6.0, 7.0, 5.0, 12.0, 1.0}) {
            value[1].SetReal(p);
            r = Fresh();
            F_StringCharAt(r, nullptr, nullptr, 2, value);
            const size_t at = static_cast<size_t>(p) - 1;
            EXPECT_EQ(builtincall::TakeText(r, "char_at"), at < walk.bytes.size() ? walk.bytes[at] : "")
                << "round " << round << ", position " << p;
        }
        r = Fresh();
        F_StringLength(r, nullptr, nullptr, 1, value);
        EXPECT_EQ(builtincall::TakeReal(r, "length"), static_cast<double>(walk.Length())) << "round " << round;
        value[0].Free();
    }
}

// string_delete and string_insert asked again and again about one text value:
// the first call counts the text's plain ASCII start, the later ones cut and
// join at byte offsets inside it. Every result is the code-point walk's, on
// plain texts and on texts with multi-byte characters at, before and after
// the plain start's end, for positions and counts at the edges. A result's
// kept count is the true plain start of its bytes or not yet counted (0);
// once the text is counted whole (by the first pass), what is left of a
// plain text, or a plain text with a plain part put in, is counted already.
TEST_F(StringBuiltinsTest, DeleteAndInsertAskedAgainAboutOneTextFollowTheWalk) {
    const std::string run(150, 'a');
    const std::string texts[] = {
        "", "abc", run + run, run + "\xC3\xA9xyz", "h\xC3\xA9llo " + run, run + "\xF0\x9F\x98\x80z",
        "abc" + run + "\xC3\xA9",
    };
    auto checkCount = [&](const ScriptValue& r, const std::string& where) {
        if (r.Kind() != kKindString || !r.str) return;
        const std::string bytes = r.GetStringText();
        const uint32_t kept = r.str->plainCount;
        EXPECT_TRUE(kept == 0 || kept == TruePlainStart(bytes)) << where << ": kept " << kept;
    };
    for (const std::string& text : texts) {
        const CodePoints cps(text);
        const int64_t length = static_cast<int64_t>(cps.bytes.size());
        auto join = [&](int64_t from, int64_t count) {  // from 0
            std::string out;
            for (int64_t i = std::max<int64_t>(from, 0); i < from + count && i < length; ++i)
                out += cps.bytes[static_cast<size_t>(i)];
            return out;
        };
        const bool plain = TruePlainStart(text) == text.size();
        ScriptValue value[3] = {};
        value[0].SetString(text.c_str());
        ScriptValue into[3] = {};
        into[0].SetString("<>");
        into[1].SetString(text.c_str());
        for (int pass = 0; pass < 2; ++pass) {
            for (const int64_t position : {int64_t{-3}, int64_t{0}, int64_t{1}, int64_t{2}, int64_t{64}, int64_t{150},
                                           int64_t{151}, int64_t{152}, length - 1, length, length + 1}) {
                const std::string where = std::to_string(text.size()) + " bytes, pass " + std::to_string(pass) +
                                          ", position " + std::to_string(position);
                for (const int64_t count : {int64_t{0}, int64_t{1}, int64_t{3}, int64_t{150}, length + 5}) {
                    value[1].SetReal(static_cast<double>(position));
                    value[2].SetReal(static_cast<double>(count));
                    ScriptValue r{};
                    r.SetUndefined();
                    F_StringDelete(r, nullptr, nullptr, 3, value);
                    const std::string expected = position >= 1 && position <= length && count > 0
                                                     ? join(0, position - 1) + join(position - 1 + count, length)
                                                     : text;
                    checkCount(r, "delete " + where);
                    if (plain && pass == 1 && r.str && !expected.empty() && position >= 1 && position <= length &&
                        count > 0) {
                        EXPECT_EQ(r.str->plainCount, expected.size()) << "delete " << where;
                    }
                    EXPECT_EQ(builtincall::TakeText(r, "delete"), expected) << "delete " << where << ", count " << count;
                }
                into[2].SetReal(static_cast<double>(position));
                ScriptValue r{};
                r.SetUndefined();
                F_StringInsert(r, nullptr, nullptr, 3, into);
                const int64_t at = position < 1 ? 0 : position - 1;
                const std::string expected = join(0, at) + "<>" + join(at, length);
                checkCount(r, "insert " + where);
                if (plain && pass == 1) { EXPECT_EQ(r.str->plainCount, expected.size()) << "insert " << where; }
                EXPECT_EQ(builtincall::TakeText(r, "insert"), expected) << "insert " << where;
            }
        }
        // A part that is not plain leaves the joined text uncounted.
        into[0].Free();
        into[0].SetString("\xC3\xA9");
        into[2].SetReal(2);
        ScriptValue r{};
        r.SetUndefined();
        F_StringInsert(r, nullptr, nullptr, 3, into);
        checkCount(r, "insert of a multi-byte part into " + std::to_string(text.size()) + " bytes");
        EXPECT_EQ(builtincall::TakeText(r, "insert"), join(0, std::min<int64_t>(1, length)) + "\xC3\xA9" + join(1, length));
        for (ScriptValue* v : {&value[0], &into[0], &into[1]}) v->Free();
    }
}

// One-character results are shared records: asking twice gives the same
// record, whatever text it came from, and it is a value like any other. A
// copy joined with more text, a case change, a changed byte or an insertion
// make new texts and leave it as it was; releasing it any number of times
// never frees it.
TEST_F(StringBuiltinsTest, OneCharacterResultsAreSharedAndStayUnchanged) {
    ScriptValue first = builtincall::CallRoutine(F_StringCharAt, {"abc", 2});
    ScriptValue second = builtincall::CallRoutine(F_StringCharAt, {"\xC3\xA9" "b", 2});
    ASSERT_EQ(first.Kind(), static_cast<uint32_t>(kKindString));
    ASSERT_EQ(second.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_EQ(first.str, second.str);
    EXPECT_STREQ(first.GetStringText(), "b");
    EXPECT_EQ(first.str->length, 1);
    ScriptValue empty = builtincall::CallRoutine(F_StringCharAt, {"", 1});
    ScriptValue past = builtincall::CallRoutine(F_StringCharAt, {"abc", 9});
    EXPECT_EQ(empty.str, past.str);
    EXPECT_STREQ(empty.GetStringText(), "");

    ScriptValue joined{};
    joined.SetUndefined();
    joined.Assign(first);
    ScriptValue tail{};
    tail.SetString("x");
    ScriptValue_AddAssign(joined, tail);
    EXPECT_STREQ(joined.GetStringText(), "bx");
    EXPECT_NE(joined.str, first.str);
    ScriptValue args[3] = {};
    args[0].Assign(first);
    args[1].SetReal(1);
    args[2].SetReal('q');
    ScriptValue r{};
    r.SetUndefined();
    F_StringSetByteAt(r, nullptr, nullptr, 3, args);
    EXPECT_EQ(builtincall::TakeText(r, "set_byte_at"), "q");
    r.SetUndefined();
    F_StringUpper(r, nullptr, nullptr, 1, args);
    EXPECT_EQ(builtincall::TakeText(r, "upper"), "B");
    for (int i = 0; i < 1000; ++i) {
        ScriptValue again = builtincall::CallRoutine(F_StringCharAt, {"abc", 2});
        ScriptValue copy{};
        copy.SetUndefined();
        copy.Assign(again);
        again.Free();
        copy.Free();
    }
    EXPECT_STREQ(first.GetStringText(), "b");
    EXPECT_STREQ(second.GetStringText(), "b");
    EXPECT_EQ(Text(F_StringCharAt, {"abc", 2}), "b");
    for (ScriptValue* v : {&first, &second, &empty, &past, &joined, &tail, &args[0], &args[1], &args[2]}) v->Free();
}

// A call far into a fresh text counts its plain start only as far as it
// needs (so one call does not scan what lies past its position), keeps that
// on the record as a lower bound, and later calls count on from there; every
// answer is still the walk's, before, at and past a multi-byte character
// that ends the plain start, and a text found plain through a cut is kept
// counted whole.
TEST_F(StringBuiltinsTest, AFreshTextIsCountedOnlyAsFarAsACallNeeds) {
    const std::string head(4000, 'a');
    const std::string text = head + "\xC3\xA9" + "bcd";
    ScriptValue value[3] = {};
    value[0].SetString(text.c_str());
    auto call = [&](BuiltinRoutine routine, int argc, double a, double b) {
        value[1].SetReal(a);
        value[2].SetReal(b);
        ScriptValue r = Fresh();
        routine(r, nullptr, nullptr, argc, value);
        return r;
    };
    auto kept = [&] { return value[0].str->plainCount; };
    {
        ScriptValue r = call(F_StringCharAt, 2, 100, 0);
        EXPECT_EQ(builtincall::TakeText(r, "char_at"), "a");
    }
    EXPECT_GE(kept(), 100u);
    EXPECT_LT(kept(), 1000u);  // not the whole text
    // A loop over the text counts on from what was kept: its count grows.
    for (const double position : {500.0, 1500.0, 3000.0, 4000.0}) {
        const uint32_t before = kept();
        ScriptValue r = call(F_StringCharAt, 2, position, 0);
        EXPECT_EQ(builtincall::TakeText(r, "char_at"), "a") << position;
        EXPECT_GE(kept(), static_cast<uint32_t>(position)) << position;
        EXPECT_GE(kept(), before);
    }
    EXPECT_LE(kept(), head.size());
    for (const auto& [position, expected] :
         std::vector<std::pair<double, std::string>>{{4001, "\xC3\xA9"}, {4002, "b"}, {4004, "d"}, {4005, ""}}) {
        ScriptValue r = call(F_StringCharAt, 2, position, 0);
        EXPECT_EQ(builtincall::TakeText(r, "char_at"), expected) << position;
    }
    {
        ScriptValue r = call(F_StringLength, 1, 0, 0);
        EXPECT_EQ(builtincall::TakeReal(r, "length"), 4004.0);
        EXPECT_EQ(kept(), head.size());  // the whole plain start, up to the two-byte character
    }
    {
        ScriptValue r = call(F_StringCopy, 3, 3999, 4);
        EXPECT_EQ(builtincall::TakeText(r, "copy"), "aa\xC3\xA9" "b");
    }
    value[0].Free();

    // A plain text cut inside its counted start: the rest is checked on the
    // way, the result counted, and the text then known plain throughout.
    const std::string plain(3000, 'p');
    value[0].SetString(plain.c_str());
    {
        ScriptValue r = call(F_StringDelete, 3, 200, 100);
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindString));
        EXPECT_EQ(r.str->plainCount, 2900u);
        EXPECT_EQ(builtincall::TakeText(r, "delete"), std::string(2900, 'p'));
        EXPECT_EQ(kept(), 3000u);
    }
    value[0].Free();
    value[0].SetString((plain + "\xE2\x82\xAC").c_str());
    {
        ScriptValue r = call(F_StringDelete, 3, 200, 100);
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindString));
        EXPECT_EQ(r.str->plainCount, 0u);
        EXPECT_EQ(builtincall::TakeText(r, "delete"), std::string(2900, 'p') + "\xE2\x82\xAC");
        EXPECT_LT(kept(), 3000u);
    }
    value[0].Free();
}

// Texts are never changed in place: a changed byte or a copied part is a new
// record, counted on its own, so a count kept on the old text is never
// applied to the new one and the other way round.
TEST_F(StringBuiltinsTest, NewTextsFromOldOnesAreCountedOnTheirOwn) {
    const std::string plain = std::string(100, 'a') + "bcd";
    ScriptValue value[3] = {};
    value[0].SetString(plain.c_str());
    value[1].SetReal(102);
    ScriptValue r{};
    r.SetUndefined();
    F_StringCharAt(r, nullptr, nullptr, 2, value);  // counts the old text
    EXPECT_EQ(builtincall::TakeText(r, "char_at"), "c");
    // A lead byte at 50 makes a sequence of two with the byte after it.
    value[1].SetReal(50);
    value[2].SetReal(0xC3);
    ScriptValue changed{};
    changed.SetUndefined();
    F_StringSetByteAt(changed, nullptr, nullptr, 3, value);
    ASSERT_EQ(changed.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_NE(changed.str, value[0].str);
    ScriptValue onChanged[2] = {};
    onChanged[0].Assign(changed);
    for (const auto& [position, expected] : std::vector<std::pair<double, std::string>>{
             {49, "a"}, {50, "\xC3" "a"}, {51, "a"}, {100, "b"}, {101, "c"}, {102, "d"}, {103, ""}}) {
        for (int pass = 0; pass < 2; ++pass) {
            onChanged[1].SetReal(position);
            r.SetUndefined();
            F_StringCharAt(r, nullptr, nullptr, 2, onChanged);
            EXPECT_EQ(builtincall::TakeText(r, "char_at"), expected) << "changed text, position " << position;
            value[1].SetReal(position + 1);
            r.SetUndefined();
            F_StringCharAt(r, nullptr, nullptr, 2, value);
            EXPECT_EQ(builtincall::TakeText(r, "char_at"), plain.substr(static_cast<size_t>(position), 1))
                << "old text, position " << position + 1;
        }
    }
    // A plain part copied out is counted on the way: its characters are its bytes.
    value[1].SetReal(98);
    value[2].SetReal(5);
    ScriptValue part{};
    part.SetUndefined();
    F_StringCopy(part, nullptr, nullptr, 3, value);
    ASSERT_EQ(part.Kind(), static_cast<uint32_t>(kKindString));
    const std::string partText = "aaabc";
    EXPECT_EQ(std::string(part.GetStringText()), partText);
    EXPECT_EQ(part.str->plainCount, partText.size());
    ScriptValue onPart[2] = {};
    onPart[0].Assign(part);
    for (int position = 0; position <= 6; ++position) {
        onPart[1].SetReal(position);
        r.SetUndefined();
        F_StringCharAt(r, nullptr, nullptr, 2, onPart);
        const std::string expected = position <= 5 ? partText.substr(position < 1 ? 0 : position - 1, 1) : "";
        EXPECT_EQ(builtincall::TakeText(r, "char_at"), expected) << "part, position " << position;
    }
    for (ScriptValue* v : {&value[0], &value[1], &value[2], &changed, &onChanged[0], &onChanged[1], &part, &onPart[0],
                           &onPart[1]})
        v->Free();
}

// string_copy takes positions as byte offsets where the text is plain ASCII
// up to the part's end; everywhere else it walks code points. Against the
// code-point walk on the same text: plain texts, multi-byte characters
// before, inside and after the part, invalid bytes and a sequence the end
// cuts short, for positions and counts at and past every edge (below 1,
// NaN, huge). A copy of the whole text gives the whole text.
TEST_F(StringBuiltinsTest, CopyMatchesTheCodePointWalkOnPlainAndOtherTexts) {
    const std::string run(100, 'a');
    const std::string texts[] = {
        "", "x", run, run + run + run,
        "\xC3\xA9" + run, run + "\xE2\x82\xAC" + run, run + run + "\xF0\x9F\x98\x80",
        run + "\xFF" + run, "\x80" + run, run + "\xC3", run.substr(0, 17) + "\xC3\xA9" + run.substr(0, 3),
        // Parts copied in wide blocks: whole, and with a multi-byte character
        // in a whole block, in the blocks after it and in the last one.
        std::string(31, 'b'), std::string(32, 'b'), std::string(33, 'b'), std::string(257, 'b'),
        run + run.substr(0, 60) + "\xC3\xA9" + run, run + run + run.substr(0, 88) + "\xE2\x82\xAC" + "zz",
    };
    const double positions[] = {-5, 0, 1, 2, 16, 17, 18, 64, 65, 100, 101, 102, 200, 301, 302, 1e300, -1e300, kNaN};
    const double counts[] = {-1, 0, 1, 15, 16, 17, 63, 64, 65, 99, 100, 101, 300, 1e300, kNaN};
    for (const std::string& text : texts) {
        // Asked of fresh values, and again and again of one value, counted
        // by its first calls: the same parts, and a new part's kept count is
        // its true plain start or not yet counted (the whole text, shared,
        // keeps what calls counted of it: never past its plain start).
        ScriptValue held[3] = {Fresh(), Fresh(), Fresh()};
        held[0].SetString(text.c_str());
        for (const double position : positions)
            for (const double count : counts) {
                const char* begin = text.c_str();
                const char* end = begin + text.size();
                const auto whole = [](double d) {
                    if (std::isnan(d)) return int64_t{0};
                    if (d >= 4611686018427387904.0) return INT64_C(4611686018427387904);
                    if (d <= -4611686018427387904.0) return -INT64_C(4611686018427387904);
                    return static_cast<int64_t>(d);
                };
                const int64_t p = whole(position);
                const char* from = UTF8_Skip(begin, end, p < 1 ? 0 : p - 1);
                const char* to = UTF8_Skip(from, end, whole(count));
                ASSERT_EQ(Text(F_StringCopy, {text, position, count}), std::string(from, to))
                    << text.size() << " bytes, position " << position << ", count " << count;
                held[1].SetReal(position);
                held[2].SetReal(count);
                ScriptValue r = Fresh();
                F_StringCopy(r, nullptr, nullptr, 3, held);
                ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindString));
                const std::string part(r.GetStringText());
                const size_t plain = TruePlainStart(part);
                EXPECT_TRUE(r.str->plainCount == 0 || r.str->plainCount == plain ||
                            (r.str == held[0].str && r.str->plainCount < plain))
                    << "held, " << text.size() << " bytes, position " << position << ", count " << count;
                EXPECT_EQ(builtincall::TakeText(r, "copy"), std::string(from, to))
                    << "held, " << text.size() << " bytes, position " << position << ", count " << count;
            }
        held[0].Free();
    }
    EXPECT_EQ(Text(F_StringCopy, {run, 1, 100}), run);
    EXPECT_EQ(Text(F_StringCopy, {"h\xC3\xA9llo", 1, 5}), "h\xC3\xA9llo");

    // The whole text shares the argument's record; a part is a record of its
    // own with its text in the same block, plain or not.
    for (const std::string& text : {run, "h\xC3\xA9llo" + run}) {
        ScriptValue args[3] = {Fresh(), Fresh(), Fresh()};
        args[0].SetString(text.c_str());
        args[1].SetReal(1);
        args[2].SetReal(1000);
        ScriptValue r = Fresh();
        F_StringCopy(r, nullptr, nullptr, 3, args);
        EXPECT_EQ(r.str, args[0].str);
        EXPECT_EQ(args[0].str->refCount, 2);
        args[1].SetReal(2);
        F_StringCopy(r, nullptr, nullptr, 3, args);
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindString));
        EXPECT_NE(r.str, args[0].str);
        EXPECT_EQ(args[0].str->refCount, 1);
        EXPECT_TRUE(r.str->TextInline());
        EXPECT_EQ(std::string(r.str->text, static_cast<size_t>(r.str->length)), text.substr(1));
        r.Free();
        for (ScriptValue& a : args) a.Free();
    }
}

TEST_F(StringBuiltinsTest, StringRendersEveryKind) {
    struct Case {
        double d;
        const char* expected;
    };
    const Case numbers[] = {
        {1.5, "1.50"},  {2, "2"},       {-0.25, "-0.25"}, {1e20, "100000000000000000000.00"},
        {kNaN, "NaN"},  {0.5, "0.50"},  {-7, "-7"},       {0.125, "0.12"},
        {1.0 / 3.0, "0.33"}, {9007199254740993.0, "9007199254740992"},
    };
    for (const Case& c : numbers) EXPECT_EQ(Text(F_String, {c.d}), c.expected) << c.d;
    EXPECT_EQ(Text(F_String, {"h\xC3\xA9llo"}), "h\xC3\xA9llo");

    ScriptValue v = Fresh();
    v.SetBool(true);
    EXPECT_EQ(TextOfValue(F_String, v), "1");
    v.SetBool(false);
    EXPECT_EQ(TextOfValue(F_String, v), "0");
    v.SetUndefined();
    EXPECT_EQ(TextOfValue(F_String, v), "undefined");
    v.SetInt32(-12);
    EXPECT_EQ(TextOfValue(F_String, v), "-12");
    v.SetInt64(INT64_C(1) << 40);
    EXPECT_EQ(TextOfValue(F_String, v), "1099511627776");
    v.SetObject(nullptr);
    EXPECT_EQ(TextOfValue(F_String, v), "null");
    v.SetUndefined();
    for (int j = 0; j < 3; ++j) v.ArrayElementForWrite(ArrayIndex_Pack(0, j))->SetReal(j + 1);
    EXPECT_EQ(TextOfValue(F_String, v), "{ { 1,2,3 },  }");
    v.Free();
    EXPECT_TRUE(fatalErrors.empty());

    ScriptValue unset{};
    unset.kind = kKindUnset;
    EXPECT_EQ(TextOfValue(F_String, unset), "");
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(fatalErrors[0], "STRING argument is unset");
}

TEST_F(StringBuiltinsTest, TextResultsFollowTheEdgeCases) {
    struct Case {
        const char* name;
        BuiltinRoutine routine;
        std::vector<Arg> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"char_at 0 counts as 1", F_StringCharAt, {"abc", 0}, "a"},
        {"char_at multi-byte", F_StringCharAt, {"a\xE2\x82\xAC" "b", 2}, "\xE2\x82\xAC"},
        {"char_at beyond", F_StringCharAt, {"abc", 4}, ""},
        {"char_at huge", F_StringCharAt, {"abc", 1e30}, ""},
        {"char_at below 1", F_StringCharAt, {"abc", -3}, "a"},
        {"char_at NaN counts as 0", F_StringCharAt, {"abc", kNaN}, "a"},
        {"char_at empty text", F_StringCharAt, {"", 1}, ""},
        {"char_at empty text at 0", F_StringCharAt, {"", 0}, ""},
        {"char_at last", F_StringCharAt, {"abc", 3}, "c"},
        {"char_at fraction truncated", F_StringCharAt, {"abc", 2.9}, "b"},
        {"char_at number text", F_StringCharAt, {1234, 3}, "3"},
        {"copy from 0", F_StringCopy, {"hello", 0, 2}, "he"},
        {"copy beyond", F_StringCopy, {"hello", 9, 2}, ""},
        {"copy clipped", F_StringCopy, {"h\xC3\xA9llo", 2, 99}, "\xC3\xA9llo"},
        {"copy negative count", F_StringCopy, {"hello", 2, -3}, ""},
        {"copy huge position wraps nowhere", F_StringCopy, {"hello", 4294967297.0, 2}, ""},
        {"delete at 0", F_StringDelete, {"hello", 0, 2}, "hello"},
        {"delete clipped", F_StringDelete, {"hello", 2, 10}, "h"},
        {"delete middle", F_StringDelete, {"h\xC3\xA9llo", 2, 2}, "hlo"},
        {"delete none", F_StringDelete, {"hello", 2, 0}, "hello"},
        {"delete beyond", F_StringDelete, {"hello", 6, 1}, "hello"},
        {"insert", F_StringInsert, {"X", "abc", 2}, "aXbc"},
        {"insert beyond", F_StringInsert, {"X", "abc", 99}, "abcX"},
        {"insert before start", F_StringInsert, {"X", "abc", -5}, "Xabc"},
        {"insert after multi-byte", F_StringInsert, {"X", "\xC3\xA9\xC3\xA9", 2}, "\xC3\xA9X\xC3\xA9"},
        // Positions past a plain ASCII start longer than one scan block.
        {"char_at after a plain start", F_StringCharAt, {"the quick brown fox jumps over the dog \xC3\xA9z", 41}, "z"},
        {"char_at at the start's end", F_StringCharAt, {"the quick brown fox jumps over the dog \xC3\xA9z", 40}, "\xC3\xA9"},
        {"char_at past a four-byte lead", F_StringCharAt, {"the quick brown fox jumps over the dog \xF0" "abcd", 41}, "d"},
        {"insert past a plain start", F_StringInsert, {"X", "the quick brown fox jumps over the dog \xC3\xA9" "b", 41}, "the quick brown fox jumps over the dog \xC3\xA9Xb"},
        {"insert in a plain start", F_StringInsert, {"X", "the quick brown fox jumps over the dog \xC3\xA9" "b", 39}, "the quick brown fox jumps over the dogX \xC3\xA9" "b"},
        {"delete over the start's end", F_StringDelete, {"the quick brown fox jumps over the dog \xC3\xA9" "bcd", 39, 3}, "the quick brown fox jumps over the dogcd"},
        {"delete past a four-byte lead", F_StringDelete, {"the quick brown fox jumps over the dog \xF0" "abcde", 41, 1}, "the quick brown fox jumps over the dog \xF0" "abce"},
        {"delete all of a long plain text", F_StringDelete, {"the quick brown fox jumps over the dog the quick brown fox jumps over the dog ", 1, 78}, ""},
        {"replace first", F_StringReplace, {"aaa", "a", "b"}, "baa"},
        {"replace_all no re-scan", F_StringReplaceAll, {"aaa", "a", "aa"}, "aaaaaa"},
        {"replace_all empty sub", F_StringReplaceAll, {"abc", "", "x"}, "abc"},
        {"replace_all multi-byte", F_StringReplaceAll, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e"}, "ete"},
        {"repeat", F_StringRepeat, {"ab", 3}, "ababab"},
        {"repeat zero", F_StringRepeat, {"ab", 0}, ""},
        {"repeat negative", F_StringRepeat, {"ab", -2}, ""},
        {"repeat empty text", F_StringRepeat, {"", 1e12}, ""},
        {"letters", F_StringLetters, {"a1-\xC3\xA9 B2z"}, "aBz"},
        {"digits", F_StringDigits, {"a1-\xC3\xA9 B2z"}, "12"},
        {"lettersdigits", F_StringLettersDigits, {"a1-\xC3\xA9 B2z"}, "a1B2z"},
        {"format", F_StringFormat, {3.14159, 5, 2}, "    3.14"},
        {"format no width", F_StringFormat, {3.14159, 0, 0}, "3"},
        {"format negative widths", F_StringFormat, {3.14159, -4, -1}, "3"},
        {"format negative number", F_StringFormat, {-2.5, 3, 1}, " -2.5"},  // width 3 + 1 + 1
        {"format string unchanged", F_StringFormat, {"12.3456", 5, 2}, "12.3456"},
        {"format rounds", F_StringFormat, {2.675, 1, 2}, "2.67"},  // the double below 2.675
        {"hash to newline", F_StringHashToNewline, {"a#b\\#c"}, "a\r\nb\\#c"},
        {"hash after double backslash", F_StringHashToNewline, {"\\\\#"}, "\\\\#"},
        {"hash of a number", F_StringHashToNewline, {12}, "12"},
        {"hash keeps multi-byte", F_StringHashToNewline, {"\xC3\xA9#"}, "\xC3\xA9\r\n"},
        {"chr euro", F_Chr, {8364}, "\xE2\x82\xAC"},
        {"chr 0", F_Chr, {0}, ""},
        {"chr four bytes", F_Chr, {0x1F600}, "\xF0\x9F\x98\x80"},
        {"ansi_char", F_AnsiChar, {233}, "\xE9"},
        {"ansi_char low 8 bits", F_AnsiChar, {0x141}, "A"},
        {"ansi_char 0", F_AnsiChar, {0}, ""},
        {"ansi_char 256", F_AnsiChar, {256}, ""},
        {"number argument as text", F_StringCopy, {1.5, 1, 9}, "1.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.routine, c.args), c.expected) << c.name;
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(StringBuiltinsTest, NumberResultsFollowTheEdgeCases) {
    struct Case {
        const char* name;
        BuiltinRoutine routine;
        std::vector<Arg> args;
        double expected;
    };
    const std::vector<Case> cases = {
        {"length", F_StringLength, {"h\xC3\xA9llo"}, 5},
        {"length empty", F_StringLength, {""}, 0},
        {"byte_length", F_StringByteLength, {"h\xC3\xA9llo"}, 6},
        {"pos", F_StringPos, {"lo", "hello"}, 4},
        {"pos empty sub", F_StringPos, {"", "hello"}, 0},
        {"pos empty text", F_StringPos, {"lo", ""}, 0},
        {"pos absent", F_StringPos, {"xy", "hello"}, 0},
        {"pos after multi-byte", F_StringPos, {"b", "\xC3\xA9\xE2\x82\xAC" "b"}, 3},
        {"count overlapping", F_StringCount, {"aa", "aaaa"}, 3},
        {"count", F_StringCount, {"ab", "abcabcab"}, 3},
        {"count empty sub", F_StringCount, {"", "aaaa"}, 0},
        {"count longer sub", F_StringCount, {"aaaaa", "aaaa"}, 0},
        {"count multi-byte", F_StringCount, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"}, 2},
        // Past a plain ASCII start longer than one scan block: the rest is
        // walked as before, invalid bytes taking what the walk gives them.
        {"length past a plain start", F_StringLength, {"the quick brown fox jumps over the dog \xC3\xA9xyz"}, 43},
        {"length four-byte lead takes three", F_StringLength, {"the quick brown fox jumps over the dog \xF0" "abcde"}, 42},
        {"length high byte takes two", F_StringLength, {"the quick brown fox jumps over the dog \xFFzzq"}, 41},
        {"length all plain", F_StringLength, {"the quick brown fox jumps over the dog the quick brown fox jumps over the dog the quick brown fox jumps over the dog "}, 117},
        {"count past a plain start", F_StringCount, {"o", "the quick brown fox jumps over the dog \xC3\xB6o\xF0oooo"}, 6},
        {"count overlapping over the start's end", F_StringCount, {"ee", "the quick brown fox jumps over the dog eeee\xC3\xA9" "eee"}, 5},
        {"count stray continuation", F_StringCount, {"ab", "the quick brown fox jumps over the dog \x80" "abab"}, 1},
        {"count sub with a plain start", F_StringCount, {"e\xC3\xA9", "the quick brown fox jumps over the dog e\xC3\xA9" "ee\xC3\xA9"}, 2},
        {"ord_at beyond", F_StringOrdAt, {"abc", 4}, -1},
        {"ord_at 0 counts as 1", F_StringOrdAt, {"abc", 0}, 'a'},
        {"ord_at multi-byte", F_StringOrdAt, {"a\xE2\x82\xAC", 2}, 0x20AC},
        {"ord_at cut sequence", F_StringOrdAt, {"a\xE2\x82", 2}, -1},
        {"ord_at below 1", F_StringOrdAt, {"abc", -3}, 'a'},
        {"ord_at NaN counts as 0", F_StringOrdAt, {"abc", kNaN}, 'a'},
        {"ord_at empty text", F_StringOrdAt, {"", 1}, -1},
        {"ord_at last", F_StringOrdAt, {"abc", 3}, 'c'},
        {"ord_at after multi-byte", F_StringOrdAt, {"\xC3\xA9z", 2}, 'z'},
        {"ord_at number text", F_StringOrdAt, {1234, 3}, '3'},
        {"byte_at", F_StringByteAt, {"h\xC3\xA9", 2}, 0xC3},
        {"byte_at below 1", F_StringByteAt, {"abc", -3}, 'a'},
        {"byte_at beyond is the last", F_StringByteAt, {"abc", 9}, 'c'},
        {"byte_at empty", F_StringByteAt, {"", 1}, 0},
        {"ord", F_Ord, {"\xE2\x82\xAC" "x"}, 0x20AC},
        {"ord empty", F_Ord, {""}, 0},
        {"ord cut", F_Ord, {"\xE2\x82"}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.routine, c.args), c.expected) << c.name;
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(StringBuiltinsTest, SetByteAtReportsAnIndexOutsideTheText) {
    EXPECT_EQ(Text(F_StringSetByteAt, {"abc", 2, 0x158}), "aXc");  // the low 8 bits
    EXPECT_EQ(error_occurred, 0);
    EXPECT_EQ(Text(F_StringSetByteAt, {"h\xC3\xA9", 3, 0xA8}), "h\xC3\xA8");  // bytes, not code points
    struct Case {
        const char* text;
        double position;
    };
    const Case outside[] = {{"abc", 4}, {"abc", 0}, {"abc", -2}, {"", 1}, {"abc", 1e15}};
    for (const Case& c : outside) {
        Error_ResetState();
        EXPECT_EQ(Text(F_StringSetByteAt, {c.text, c.position, 'z'}), c.text) << c.position;
        EXPECT_NE(LastReport().find("string_set_byte_at : index beyond end of string"), std::string::npos)
            << c.position << ": " << LastReport();
    }
    EXPECT_TRUE(fatalErrors.empty());  // reported, not fatal
}

TEST_F(StringBuiltinsTest, ArgumentsOfOtherKindsRaiseTheGetterError) {
    const BuiltinRoutine routines[] = {F_StringLength, F_StringUpper, F_Ord, F_StringLetters};
    for (BuiltinRoutine routine : routines) {
        fatalErrors.clear();
        ScriptValue undefined = Fresh();
        ScriptValue r = Fresh();
        routine(r, nullptr, nullptr, 1, &undefined);
        r.Free();
        ASSERT_EQ(fatalErrors.size(), 1u);
        EXPECT_NE(fatalErrors[0].find("argument 1 incorrect type (undefined)"), std::string::npos) << fatalErrors[0];
    }
}

TEST_F(StringBuiltinsTest, HashToNewlineRendersOtherKindsFirst) {
    ScriptValue v = Fresh();
    EXPECT_EQ(TextOfValue(F_StringHashToNewline, v), "undefined");
    v.SetBool(true);
    EXPECT_EQ(TextOfValue(F_StringHashToNewline, v), "1");
    v.SetReal(0.5);
    EXPECT_EQ(TextOfValue(F_StringHashToNewline, v), "0.50");
    v.SetUndefined();
    v.ArrayElementForWrite(ArrayIndex_Pack(0, 0))->SetString("#");
    EXPECT_EQ(TextOfValue(F_StringHashToNewline, v), "{ { \r\n },  }");
    v.Free();
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(StringBuiltinsTest, FormatIsCutAtItsOutputArea) {
    // Widths are computed in 64 bits; what does not fit 255 characters is cut.
    const std::string padded = Text(F_StringFormat, {1, 300, 0});
    EXPECT_EQ(padded, std::string(255, ' '));
    const std::string huge = Text(F_StringFormat, {1, 4e18, 0});
    EXPECT_EQ(huge, std::string(255, ' '));
    const std::string decimals = Text(F_StringFormat, {1.5, 0, 300});
    EXPECT_EQ(decimals, "1.5" + std::string(252, '0'));
    const std::string manyDecimals = Text(F_StringFormat, {0.1, 0, 5000});
    ASSERT_EQ(manyDecimals.size(), 255u);
    EXPECT_EQ(manyDecimals.substr(0, 20), "0.100000000000000005");  // the exact digits of the double
    // Padding counts the decimals that lie past the printed ones.
    const std::string wide = Text(F_StringFormat, {2, 50, 1150});
    EXPECT_EQ(wide, std::string(49, ' ') + "2." + std::string(204, '0'));
    EXPECT_EQ(Text(F_StringFormat, {123456.0, 2, 1}), "123456.0");  // wider than asked: not cut
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(StringBuiltinsTest, RepeatRefusesAResultPastTheLengthLimit) {
    EXPECT_EQ(Text(F_StringRepeat, {"ab", 2147483648.0}), "");
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_NE(fatalErrors[0].find("too long"), std::string::npos) << fatalErrors[0];
    fatalErrors.clear();
    EXPECT_EQ(Text(F_StringRepeat, {"\xC3\xA9", 1e300}), "");
    EXPECT_EQ(fatalErrors.size(), 1u);
    const std::string many = Text(F_StringRepeat, {"xyz", 1000});
    EXPECT_EQ(many.size(), 3000u);
    EXPECT_EQ(many.substr(2997), "xyz");
}

TEST_F(StringBuiltinsTest, CaseMappingUsesTheUserLocale) {
    EXPECT_EQ(Text(F_StringLower, {"HeLLo 12!"}), "hello 12!");
    EXPECT_EQ(Text(F_StringUpper, {"HeLLo 12!"}), "HELLO 12!");
    EXPECT_EQ(Text(F_StringUpper, {""}), "");
    // Above U+FFFF: copied unchanged (U+10428 is a lower-case letter with an upper form).
    EXPECT_EQ(Text(F_StringUpper, {"\xF0\x90\x90\xA8"}), "\xF0\x90\x90\xA8");
    if (towupper_l(0xE9, Locale_User()) != 0xC9) GTEST_SKIP() << "the user's locale maps only ASCII letters";
    EXPECT_EQ(Text(F_StringUpper, {"h\xC3\xA9llo \xC3\xBF"}), "H\xC3\x89LLO \xC5\xB8");  // ÿ grows to Ÿ (3 bytes)
    EXPECT_EQ(Text(F_StringLower, {"\xC3\x89T\xC3\x89 \xC5\xB8"}), "\xC3\xA9t\xC3\xA9 \xC3\xBF");
    EXPECT_EQ(Text(F_StringLower, {"\xE1\xBA\x9E"}), "\xC3\x9F");  // capital sharp s: 3 bytes to 2
}

TEST_F(StringBuiltinsTest, NumbersStayInCFormUnderADecimalCommaLocale) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string saved = current ? current : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no decimal-comma locale (de_DE.UTF-8) is installed";
    const std::string point = std::localeconv()->decimal_point;
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    const std::string processForm = printed;
    EXPECT_EQ(Text(F_String, {1.5}), "1.50");
    EXPECT_EQ(Text(F_StringFormat, {3.14159, 5, 2}), "    3.14");
    EXPECT_EQ(Real(F_StringLength, {2.25}), 4);  // the number's text is "2.25"
    EXPECT_EQ(Text(F_StringCopy, {0.5, 1, 9}), "0.50");
    EXPECT_EQ(Text(F_StringUpper, {"abc"}), "ABC");
    std::setlocale(LC_ALL, saved.c_str());
    // The process really printed numbers with a comma meanwhile.
    EXPECT_EQ(point, ",");
    EXPECT_EQ(processForm, "1,50");
}

}  // namespace string_builtins
