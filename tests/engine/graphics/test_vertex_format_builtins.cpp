// The vertex_format_* built-ins: their rows, a whole format built by script
// (layout and ids), every message of the adders, begin and end, the custom
// element's checks and usages, the silent custom refusals, deletion, and the
// results the calls leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/ShaderBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/VertexFormats.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_vertex_format_builtins {

using builtincall::Arg;
using builtincall::ExpectUndefined;
using builtincall::Real;

// Calls the vertex_format_* built-ins by name through the built-in table, as a script would, and
// checks the formats they leave in the format store and the errors they report. A format is built
// in one global slot: begin opens it, the adders append elements, and end closes it and returns
// its id. The helpers Begin, End, ExpectQuiet and ExpectReport wrap these calls, so a test reads
// as a script, with VertexFormat_Find giving the finished layout. Table, store and last error are
// shared state, which the fixture and the helpers clear around each use.
std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

class VertexFormatBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        // The table is emptied before the rows go in, so that its count is that of these built-ins
        // alone. Freeing the formats makes the ids start again from the same first value, which
        // the id checks rely on.
        Function_FreeTable();
        ShaderRows_VertexFormats();
        VertexFormat_FreeAll();
    }
    void TearDown() override {
        VertexFormat_FreeAll();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // The call reports exactly one error, whose text holds the message.
    static void ExpectReport(const char* name, const std::vector<Arg>& args, const std::string& message) {
        // Cleared before the call so that the text found is this call's own, and again at the end
        // so that a later check doesn't see it.
        Error_ResetState();
        ScriptValue r = builtincall::Call(name, args);
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << name;
        r.Free();
        // A substring match, so text around the message in the full report doesn't matter.
        EXPECT_NE(LastError().find(message), std::string::npos) << name << " reported \"" << LastError() << "\"";
        Error_ResetState();
    }
    // The call reports nothing.
    static void ExpectQuiet(const char* name, const std::vector<Arg>& args) {
        Error_ResetState();
        ExpectUndefined(name, args);
        EXPECT_EQ(LastError(), "") << name;
    }
    // Begin answers -1 rather than an id; the id comes from end.
    static void Begin() { EXPECT_EQ(Real("vertex_format_begin", {}), -1.0); }
    static int32_t End() { return static_cast<int32_t>(Real("vertex_format_end", {})); }
};

TEST_F(VertexFormatBuiltinsTest, TheElevenNamesAreRegisteredInOrderWithTheirCounts) {
    const builtincall::Row rows[] = {
        {"vertex_format_begin", 0},         {"vertex_format_delete", 1},
        {"vertex_format_end", 0},           {"vertex_format_add_position", 0},
        {"vertex_format_add_position_3d", 0}, {"vertex_format_add_colour", 0},
        {"vertex_format_add_color", 0},     {"vertex_format_add_normal", 0},
        {"vertex_format_add_textcoord", 0}, {"vertex_format_add_texcoord", 0},
        {"vertex_format_add_custom", 2},
    };
    builtincall::ExpectRegisteredRows(rows);
    EXPECT_EQ(g_BuiltinTable.count, 11);
    // Both spellings share one routine, which is why an error raised through the "color" or
    // "texcoord" name carries the other spelling.
    EXPECT_EQ(builtincall::RoutineOf("vertex_format_add_color"), builtincall::RoutineOf("vertex_format_add_colour"));
    EXPECT_EQ(builtincall::RoutineOf("vertex_format_add_texcoord"),
              builtincall::RoutineOf("vertex_format_add_textcoord"));
    EXPECT_NE(builtincall::RoutineOf("vertex_format_add_normal"), builtincall::RoutineOf("vertex_format_add_colour"));
}

TEST_F(VertexFormatBuiltinsTest, AScriptBuiltFormatHasItsLayoutAndTheRunsIdsInOrder) {
    Begin();
    ExpectQuiet("vertex_format_add_position_3d", {});
    ExpectQuiet("vertex_format_add_colour", {});
    ExpectQuiet("vertex_format_add_textcoord", {});
    const int32_t first = End();
    // The first id after the store was emptied; the next finished format gets the number after it.
    EXPECT_EQ(first, 16777216);
    const VertexFormat* f = VertexFormat_Find(first);
    ASSERT_NE(f, nullptr);
    // Three floats, a packed colour and two floats: 12 + 4 + 8 = 24 bytes, with each offset the
    // sum of the sizes before it.
    EXPECT_EQ(f->byteSize, 24);
    ASSERT_EQ(f->count, 3);
    EXPECT_EQ(f->elements[0].offset, 0);
    EXPECT_EQ(f->elements[1].offset, 12);
    EXPECT_EQ(f->elements[2].offset, 16);
    ASSERT_NE(f->inputElements, nullptr);
    EXPECT_STREQ(f->inputElements[1].semanticName, "COLOR");

    // Every fixed adder with its element, twins alike.
    struct Case {
        const char* name;
        int32_t type, usage;
    };
    const Case cases[] = {
        {"vertex_format_add_position", kVertexType_Float2, kVertexUsage_Position},
        {"vertex_format_add_position_3d", kVertexType_Float3, kVertexUsage_Position},
        {"vertex_format_add_colour", kVertexType_Colour, kVertexUsage_Colour},
        {"vertex_format_add_color", kVertexType_Colour, kVertexUsage_Colour},
        {"vertex_format_add_normal", kVertexType_Float3, kVertexUsage_Normal},
        {"vertex_format_add_textcoord", kVertexType_Float2, kVertexUsage_TexCoord},
        {"vertex_format_add_texcoord", kVertexType_Float2, kVertexUsage_TexCoord},
    };
    Begin();
    // All seven adders go into one format in table order, so element i must match cases[i].
    for (const Case& c : cases) ExpectQuiet(c.name, {});
    const int32_t second = End();
    EXPECT_EQ(second, 16777217);
    const VertexFormat* g = VertexFormat_Find(second);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->count, 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(g->elements[i].type, cases[i].type) << cases[i].name;
        EXPECT_EQ(g->elements[i].usage, cases[i].usage) << cases[i].name;
    }
    // The sum follows the table row by row and comes to 56 bytes.
    EXPECT_EQ(g->byteSize, 8 + 12 + 4 + 4 + 12 + 8 + 8);
}

TEST_F(VertexFormatBuiltinsTest, EachAdderNamesItselfWhenNoFormatIsBegunOrItIsFull) {
    struct Case {
        const char* name;
        const char* notStarted;
        const char* tooMany;
    };
    const Case cases[] = {
        {"vertex_format_add_position", "vertex_format_add_position(): haven't started a new format.",
         "vertex_format_add_position(): Too many elements"},
        {"vertex_format_add_position_3d", "vertex_format_add_position_3d(): haven't started a new format.",
         "vertex_format_add_position_3d(): Too many elements"},
        {"vertex_format_add_colour", "vertex_format_add_colour(): haven't started a new format.",
         "vertex_format_add_colour(): Too many elements"},
        {"vertex_format_add_color", "vertex_format_add_colour(): haven't started a new format.",
         "vertex_format_add_colour(): Too many elements"},
        {"vertex_format_add_normal", "vertex_format_add_normal(): haven't started a new format.",
         "vertex_format_add_normal(): Too many elements"},
        {"vertex_format_add_textcoord", "vertex_format_add_textcoord(): haven't started a new format.",
         "vertex_format_add_textcoord(): Too many elements"},
        {"vertex_format_add_texcoord", "vertex_format_add_textcoord(): haven't started a new format.",
         "vertex_format_add_textcoord(): Too many elements"},
    };
    for (const Case& c : cases) {
        // A refused add must not open a format as a side effect.
        ExpectReport(c.name, {}, c.notStarted);
        EXPECT_FALSE(VertexFormat_Building()) << c.name;

        Begin();
        // 32 elements is the limit. Type 1 takes 4 bytes, so a full format has 32 * 4 = 128 bytes,
        // and the refused 33rd add must not change that.
        for (int32_t i = 0; i < 32; ++i) ExpectQuiet("vertex_format_add_custom", {1, 1});
        ExpectReport(c.name, {}, c.tooMany);
        // Ending the full format also frees the slot for the next round's Begin.
        const VertexFormat* f = VertexFormat_Find(End());
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->count, 32) << c.name;
        EXPECT_EQ(f->byteSize, 128) << c.name;
    }
    // One format was finished for each of the seven cases; the refused calls added none.
    EXPECT_EQ(VertexFormat_Count(), 7);
}

TEST_F(VertexFormatBuiltinsTest, BeginAndEndRefuseOutOfTurnAndKeepTheFormatUnderConstruction) {
    ExpectReport("vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet.");
    Begin();
    // A format is already open here, so both complaints would apply; the message shows that the
    // argument count is checked first.
    ExpectReport("vertex_format_begin", {1}, "vertex_format_begin(): Illegal argument count");
    ExpectQuiet("vertex_format_add_normal", {});
    // Refusing a second begin must leave the open format and its normal in place, so the colour
    // added next becomes element 1.
    ExpectReport("vertex_format_begin", {},
                 "vertex_format_begin(): Can't start a new format, still creating another one.");
    ExpectQuiet("vertex_format_add_colour", {});
    const int32_t id = End();
    ExpectReport("vertex_format_end", {}, "vertex_format_end(): Can't end format, you haven't started one yet.");
    const VertexFormat* f = VertexFormat_Find(id);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->count, 2);  // both adds went to the one format
    EXPECT_EQ(f->elements[0].usage, kVertexUsage_Normal);
    EXPECT_EQ(f->elements[1].usage, kVertexUsage_Colour);
    EXPECT_EQ(VertexFormat_Count(), 1);
}

TEST_F(VertexFormatBuiltinsTest, CustomElementsCheckTypeAndUsageAndStoreUsagesFiveAndSixAsTexcoords) {
    struct Case {
        int32_t type, usage;
        const char* message;  // null: added
        int32_t storedUsage;
    };
    // Types 1 to 6 and usages 1 to 14 are accepted, and the rows with 0, 7 and 15 sit just
    // outside. Usages 5 and 6 are stored as 4, so {4, 6} is kept as type 4 with usage 4. In {9,
    // 99} both are wrong and the type is the one reported.
    const Case cases[] = {
        {4, 6, nullptr, 4},  {1, 5, nullptr, 4},  {6, 14, nullptr, 14}, {5, 2, nullptr, 2}, {3, 1, nullptr, 1},
        {0, 1, "vertex_format_add_custom(): illegal types", 0},
        {7, 1, "vertex_format_add_custom(): illegal types", 0},
        {-1, 1, "vertex_format_add_custom(): illegal types", 0},
        {2, 0, "vertex_format_add_custom(): illegal usage", 0},
        {2, 15, "vertex_format_add_custom(): illegal usage", 0},
        {9, 99, "vertex_format_add_custom(): illegal types", 0},
    };
    Begin();
    // Points into cases, which outlives it. Refused elements take no place in the format, so the
    // accepted rows line up with the stored elements by index.
    std::vector<const Case*> added;
    for (const Case& c : cases) {
        if (c.message) {
            ExpectReport("vertex_format_add_custom", {c.type, c.usage}, c.message);
        } else {
            ExpectQuiet("vertex_format_add_custom", {c.type, c.usage});
            added.push_back(&c);
        }
    }
    const VertexFormat* f = VertexFormat_Find(End());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->count, static_cast<int32_t>(added.size()));
    for (size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(f->elements[i].type, added[i]->type) << i;
        EXPECT_EQ(f->elements[i].usage, added[i]->storedUsage) << i;
    }
    // Types 4, 1, 6, 5 and 3 in the order added, 40 bytes in all.
    EXPECT_EQ(f->byteSize, 16 + 4 + 4 + 4 + 12);
}

TEST_F(VertexFormatBuiltinsTest, ACustomElementWithNoFormatBegunOrAFullFormatIsDroppedSilently) {
    // Unlike the fixed adders, which report that no format was started, this one says nothing and
    // still must not open a format.
    ExpectQuiet("vertex_format_add_custom", {2, 1});
    EXPECT_FALSE(VertexFormat_Building());
    EXPECT_EQ(VertexFormat_Count(), 0);

    Begin();
    // One more than fits. Type 2 takes 8 bytes, so 32 kept elements give 256 bytes, and the last
    // add vanishes without a message.
    for (int32_t i = 0; i < 33; ++i) ExpectQuiet("vertex_format_add_custom", {2, 4});
    const VertexFormat* f = VertexFormat_Find(End());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, 32);
    EXPECT_EQ(f->byteSize, 256);
    // Its argument checks still come first.
    ExpectReport("vertex_format_add_custom", {8, 1}, "vertex_format_add_custom(): illegal types");
}

TEST_F(VertexFormatBuiltinsTest, DeleteRemovesTheFormatAndIgnoresUnknownIds) {
    Begin();
    ExpectQuiet("vertex_format_add_position", {});
    const int32_t a = End();
    Begin();
    ExpectQuiet("vertex_format_add_position", {});
    // Has the same layout as the first but is a format of its own, so deleting the first must
    // leave it alone.
    const int32_t b = End();
    // The lookup is done before the delete on purpose: a delete that left the cached entry behind
    // would let the next Find return a format that is gone.
    ASSERT_NE(VertexFormat_Find(a), nullptr);  // now in the lookup cache
    ExpectQuiet("vertex_format_delete", {a});
    EXPECT_EQ(VertexFormat_Find(a), nullptr);
    EXPECT_NE(VertexFormat_Find(b), nullptr);
    // The list starts with the id just deleted, so deleting twice is covered too. None of these
    // may report an error or touch the remaining format.
    for (const Arg& unknown : std::vector<Arg>{a, 0, -1, 4294967295.0, 16777216 + 128})
        ExpectQuiet("vertex_format_delete", {unknown});
    EXPECT_EQ(VertexFormat_Count(), 1);
    // Passed as a real, the form in which a script holds the id that end returned.
    ExpectQuiet("vertex_format_delete", {static_cast<double>(b)});
    EXPECT_EQ(VertexFormat_Count(), 0);
}

}  // namespace test_vertex_format_builtins
