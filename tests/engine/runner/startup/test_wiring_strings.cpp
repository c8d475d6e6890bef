// The string names through the real start-up, headless: a writer-made game's
// step calls them by its reference table (so the maths registrar bound them
// in place), on multi-byte texts, and the non-fatal byte report reaches the
// run's error output without ending the run.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdio>
#include <string>
#include <vector>

namespace wiring_strings {

// Runs one game whose single step calls a list of string built-ins through the reference table and
// keeps each result as text; after the run the test compares them with the expected texts. Calls()
// serves both the step and the test, so result i belongs to call i. The results pass through the
// global g_seen, which SetUp clears.
enum Ref {
    kString,
    kStringLength,
    kStringByteLength,
    kStringPos,
    kStringCount,
    kStringCopy,
    kStringDelete,
    kStringInsert,
    kStringReplaceAll,
    kStringUpper,
    kStringFormat,
    kStringHashToNewline,
    kStringSetByteAt,
    kChr,
    kOrd,
    kStringOrdAt,
    kRefCount
};
// Indexed by Ref, so the order must follow the enum. The negative start index lets the test notice
// an entry that was never bound.
BuiltinRefEntry g_refs[kRefCount] = {
    {"string", -7},          {"string_length", -7},  {"string_byte_length", -7}, {"string_pos", -7},
    {"string_count", -7},    {"string_copy", -7},    {"string_delete", -7},      {"string_insert", -7},
    {"string_replace_all", -7}, {"string_upper", -7}, {"string_format", -7},    {"string_hash_to_newline", -7},
    {"string_set_byte_at", -7}, {"chr", -7},         {"ord", -7},                {"string_ord_at", -7},
};

struct Call {
    Ref ref;
    std::vector<builtincall::Arg> args;
    std::string expected;  // a text result, or a number's "%g" form
};

// "héllo €" with its accented letter and euro sign.
const char* const kText = "h\xC3\xA9llo \xE2\x82\xAC";

const std::vector<Call>& Calls() {
    // Positions count characters from 1, not bytes: kText has 7 characters but 1 + 2 + 1 + 1 + 1 +
    // 1 + 3 = 10 bytes, and its euro sign is at 7. Overlapping matches count, so "aa" is found in
    // "aaaa" 3 times. Replaced text is not searched again: three a's become six.
    static const std::vector<Call> calls = {
        {kString, {1.5}, "1.50"},
        {kString, {-3}, "-3"},
        {kStringLength, {kText}, "7"},
        {kStringByteLength, {kText}, "10"},
        {kStringPos, {"\xE2\x82\xAC", kText}, "7"},
        {kStringCount, {"aa", "aaaa"}, "3"},
        {kStringCopy, {kText, 2, 4}, "\xC3\xA9llo"},
        {kStringDelete, {kText, 2, 1}, "hllo \xE2\x82\xAC"},
        {kStringInsert, {"\xC3\xA9", "ab", 2}, "a\xC3\xA9" "b"},
        {kStringReplaceAll, {"aaa", "a", "aa"}, "aaaaaa"},
        {kStringUpper, {"abc"}, "ABC"},
        {kStringFormat, {3.14159, 5, 2}, "    3.14"},
        {kStringHashToNewline, {"a#b\\#c"}, "a\r\nb\\#c"},
        {kChr, {8364}, "\xE2\x82\xAC"},
        {kOrd, {"\xE2\x82\xAC"}, "8364"},
        {kStringOrdAt, {"abc", 4}, "-1"},
        {kStringSetByteAt, {"abc", 4, 65}, "abc"},  // reported, not fatal
    };
    return calls;
}

struct Seen {
    int32_t steps = 0;
    std::vector<std::string> results;
};
Seen g_seen;

// Copies the text out, then frees the caller's value. A kind that is neither string nor real
// yields a marker with its number, so a mismatch shows what came back.
std::string ResultText(ScriptValue& r) {
    std::string s;
    if (r.Kind() == kKindString) {
        s = r.GetStringText() ? r.GetStringText() : "";
    } else if (r.Kind() == kKindReal) {
        char buf[64];
        // %g adds no trailing zeros, so 8364.0 compares as "8364".
        std::snprintf(buf, sizeof buf, "%g", r.real);
        s = buf;
    } else {
        s = "<kind " + std::to_string(r.Kind()) + ">";
    }
    r.Free();
    return s;
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    for (const Call& c : Calls()) {
        ScriptValue r = rungame::CallBound(g_refs[c.ref], self, c.args);
        g_seen.results.push_back(ResultText(r));
    }
    // Reached only if the last call, which reports its index error, returned to the game.
    rungame::EndGame(0);
}

class StringsWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(StringsWiring, AGameCallsTheStringNamesThroughItsReferenceTable) {
    AddObject("o_strings", {{kEventStep, 0, Step}});
    Place(AddRoom("r_strings"), "o_strings", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    const std::vector<Call>& calls = Calls();
    // Fatal, since the loop below indexes the results by call.
    ASSERT_EQ(g_seen.results.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(g_seen.results[i], calls[i].expected) << g_refs[calls[i].ref].name << " (call " << i << ")";
    EXPECT_NE(output.find("string_set_byte_at : index beyond end of string"), std::string::npos) << output;
}

}  // namespace wiring_strings
