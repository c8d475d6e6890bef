// The text and font built-ins: what each drawing form passes to the text
// core (seen as glyph quads of a hand-made font on the recording device), the
// text form of non-string values, measuring, the font and alignment state, the
// argument errors of the measuring forms, and ScriptValue_ToNewText.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/builtins/TextBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/Fatal.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/font/TextTestSupport.h"

namespace test_text_builtins {

using builtincall::Arg;
using texttest::Quad;

// A global, since the fatal handler is a plain function with no context argument to carry a
// fixture pointer.
std::vector<std::string> g_errors;
// Copies the message into a string, so the record does not depend on the caller's buffer.
void RecordFatal(const char* text) { g_errors.emplace_back(text); }

// Adds a fresh built-in table, a recording fatal handler and a quiet console to TextTest, so that
// a test can call a built-in by name, read the quads it drew and see which errors it raised. What
// is replaced here is process-wide, so TearDown has to put it back.
class TextBuiltinsTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        g_errors.clear();
        oldFatal_ = Fatal_SetHandler(RecordFatal);
        oldOutput_ = Console_SetOutput(&quiet_);
        Error_ResetState();
        // Emptying the table first means the names looked up by the tests come from the
        // registration that follows.
        Function_FreeTable();
        Function_Graphics_Init();
    }
    void TearDown() override {
        Function_FreeTable();
        // quiet_ is a member, so the console must be switched back before the fixture is
        // destroyed, or the engine would keep a dangling pointer.
        Console_SetOutput(oldOutput_);
        Fatal_SetHandler(oldFatal_);
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        ScratchArena_Reset();
        // The base goes last because this fixture was set up on top of it.
        TextTest::TearDown();
    }

    // Calls a built-in with values of any kind (freed after the call).
    static ScriptValue CallValues(const char* name, std::vector<ScriptValue> values) {
        BuiltinRoutine routine = builtincall::RoutineOf(name);
        ScriptValue result{};
        // Starts as undefined, so a routine that writes no result reads back as undefined.
        result.SetUndefined();
        EXPECT_NE(routine, nullptr) << name;
        // EXPECT_NE does not stop the function, so an unknown name must not be called; the values
        // below are still freed.
        if (routine) routine(result, nullptr, nullptr, int(values.size()), values.data());
        // The arguments are released here, so the tests do not free what they pass. The result is
        // left for the caller to free.
        for (ScriptValue& v : values) v.Free();
        return result;
    }

private:
    FatalHandler oldFatal_ = nullptr;
    tagIConsole* oldOutput_ = nullptr;
    DummyConsole quiet_;
};

ScriptValue Number(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}
// The value holds a new string, which is released by CallValues or by an explicit Free.
ScriptValue Text(const char* text) {
    ScriptValue v{};
    v.SetNewString(text);
    return v;
}
ScriptValue Undefined() {
    ScriptValue v{};
    v.SetUndefined();
    return v;
}

// Each form gets numbers that leave their own mark on the quads, so a swapped or dropped argument
// moves a corner, a line or a colour.
TEST_F(TextBuiltinsTest, EachDrawingFormPassesItsArgumentsToTheCore) {
    // Colours 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF as corners of a one-glyph line.
    const double c1 = 0x0000FF, c2 = 0x00FF00, c3 = 0xFF0000, c4 = 0xFFFFFF;
    // The glyph of "a" is 6 x 10. At (10, 20) with scales 2 and 3 it ends at 10 + 6 * 2 = 22 and
    // 20 + 10 * 3 = 50. A separation of 16 puts the second line at 36, or at 20 + 16 * 2 = 52 with
    // a vertical scale of 2. "aaa bbb" wrapped at 30 gives six quads, as the space at the break is
    // not drawn; doubling the horizontal scale leaves the break where it was. An alpha of 0.5 is
    // 127.5 of 255, cut to 0x7F.
    const struct {
        const char* name;
        std::vector<Arg> args;
        size_t quads;
        Quad first;     // the first glyph's box
        float secondY;  // top of the last glyph (the second line's when there are two)
        uint32_t alphaByte;
        bool gradient;
    } cases[] = {
        {"draw_text", {10, 20, "ab"}, 2, {10, 20, 16, 30, {}}, 20, 0xFF, false},
        {"draw_text_ext", {10, 20, "aaa bbb", 16, 30}, 6, {10, 20, 16, 30, {}}, 36, 0xFF, false},
        {"draw_text_transformed", {10, 20, "ab", 2, 3, 0}, 2, {10, 20, 22, 50, {}}, 20, 0xFF, false},
        {"draw_text_ext_transformed", {10, 20, "aaa bbb", 16, 30, 2, 1, 0}, 6, {10, 20, 22, 30, {}}, 36, 0xFF, false},
        {"draw_text_color", {10, 20, "a", c1, c2, c3, c4, 0.5}, 1, {10, 20, 16, 30, {}}, 20, 0x7F, true},
        {"draw_text_ext_color", {10, 20, "a\na", 16, -1, c1, c2, c3, c4, 1}, 2, {10, 20, 16, 30, {}}, 36, 0xFF,
         true},
        {"draw_text_transformed_color", {10, 20, "a", 2, 1, 0, c1, c2, c3, c4, 1}, 1, {10, 20, 22, 30, {}}, 20,
         0xFF, true},
        {"draw_text_ext_transformed_color",
         {10, 20, "a\na", 16, -1, 1, 2, 0, c1, c2, c3, c4, 1},
         2,
         {10, 20, 16, 40, {}},
         52,
         0xFF,
         true},
    };
    // The forms without colour arguments must use this current colour, and the gradient forms must
    // ignore it.
    Draw_SetColour(0x404040u);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        builtincall::ExpectUndefined(k.name, k.args);
        // The exact counts rely on Quads() giving only what was drawn since the previous case.
        const std::vector<Quad> quads = Quads();
        ASSERT_EQ(quads.size(), k.quads);
        EXPECT_FLOAT_EQ(quads[0].left, k.first.left);
        EXPECT_FLOAT_EQ(quads[0].top, k.first.top);
        EXPECT_FLOAT_EQ(quads[0].right, k.first.right);
        EXPECT_FLOAT_EQ(quads[0].bottom, k.first.bottom);
        EXPECT_FLOAT_EQ(quads.back().top, k.secondY);
        // A vertex colour word has alpha in its top byte and the colour in the low 24 bits.
        const uint32_t a = k.alphaByte << 24;
        if (k.gradient) {
            EXPECT_EQ(quads[0].colours[0], a | 0x0000FFu);
            EXPECT_EQ(quads[0].colours[1], a | 0x00FF00u);
            EXPECT_EQ(quads[0].colours[2], a | 0xFF0000u);
            EXPECT_EQ(quads[0].colours[3], a | 0xFFFFFFu);
        } else {
            for (uint32_t word : quads[0].colours) EXPECT_EQ(word, a | 0x404040u);
        }
    }
}

// Counts glyphs to tell which text was drawn: undefined gives the nine letters of its name, and
// the three-element array gives 15 characters, spaces included.
TEST_F(TextBuiltinsTest, DrawingDrawsTheTextFormOfAnyValue) {
    ScriptValue array{};
    // Fills row 0 only; the second number given to ArrayIndex_Pack is the column.
    for (int j = 0; j < 3; ++j) array.ArrayElementForWrite(ArrayIndex_Pack(0, j))->SetReal(j + 1);
    const std::string arrayText = "{ { 1,2,3 },  }";
    const struct {
        const char* what;
        ScriptValue value;
        size_t glyphs;  // every character of these text forms has a glyph, spaces too
    } cases[] = {
        {"a whole number", Number(42), 2},
        {"a fraction with two decimals", Number(-1.5), 5},  // "-1.50"
        {"undefined", Undefined(), 9},
        {"a string", Text("abc"), 3},
        {"an empty string", Text(""), 0},
        {"an array", array, arrayText.size()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ScriptValue r = CallValues("draw_text", {Number(0), Number(0), k.value});
        EXPECT_EQ(r.Kind(), uint32_t(kKindUndefined));
        EXPECT_EQ(Quads().size(), k.glyphs);
    }
    // Unlike the measuring forms, drawing accepts undefined and arrays without raising an error.
    EXPECT_TRUE(g_errors.empty());
}

// Checks that neither a long string nor a long converted value is cut at a fixed buffer size.
TEST_F(TextBuiltinsTest, ALongTextIsDrawnWhole) {
    const std::string text(1500, 'a');
    builtincall::ExpectUndefined("draw_text", {0, 0, text});
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1500u);
    // Each "a" advances by 6, so the last of 1500 starts at 1499 * 6 = 8994.
    EXPECT_FLOAT_EQ(quads.back().left, 1499 * 6);

    // A value whose text form is longer than the first buffer.
    ScriptValue array{};
    // 700 digits and 699 commas plus the 10 characters of braces and spacing make 1409 characters,
    // which is beyond 1024.
    for (int j = 0; j < 700; ++j) array.ArrayElementForWrite(ArrayIndex_Pack(0, j))->SetReal(7);
    char* start = nullptr;
    char* cursor = nullptr;
    size_t capacity = 0;
    // Starting from a null buffer of capacity 0, the conversion allocates and grows it. The cursor
    // ends up behind the last character, so its distance from the start is the length; the buffer
    // is then the caller's to free.
    ScriptValue_ToText(cursor, start, capacity, array);
    const size_t length = size_t(cursor - start);
    MM_FREE(start);
    // Keeps the test meaningful: a shorter text would not go past the first buffer.
    ASSERT_GT(length, 1024u);
    ScriptValue r = CallValues("draw_text", {Number(0), Number(0), array});
    r.Free();
    EXPECT_EQ(Quads().size(), length);
}

// The width is that of the widest line, and the height counts lines at 12 each, although the glyph
// box of "a" is only 10 high.
TEST_F(TextBuiltinsTest, MeasuringFormsMeasureWithTheCurrentFont) {
    // The _ext forms take the separation, then the wrap width. With 20 and 30, "aaa bbb" breaks
    // into two lines, so its height is 20 + 12 = 32: the separation applies between lines and the
    // last line adds its own 12. With a wrap width of -1 it stays one line of 12.
    const struct {
        const char* name;
        std::vector<Arg> args;
        double value;
    } cases[] = {
        {"string_width", {"aaa\nab"}, 18},
        {"string_width", {42}, 12},
        {"string_height", {"a"}, 12},
        {"string_height", {"aaa\nab"}, 24},
        {"string_width_ext", {"aaa bbb", -1, 30}, 18},
        {"string_width_ext", {"aaa bbb", 100, -1}, 40},  // w -1: the widest line unwrapped
        {"string_height_ext", {"aaa bbb", -1, 30}, 24},  // sep -1: the height of "M" per line
        {"string_height_ext", {"aaa bbb", 20, 30}, 32},
        {"string_height_ext", {"aaa bbb", 20, -1}, 12},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(builtincall::Real(k.name, k.args), k.value);
    }
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(TextBuiltinsTest, MeasuringAValueThatIsNoTextNorNumberRaisesTheGettersError) {
    for (const char* name : {"string_width", "string_height"}) {
        SCOPED_TRACE(name);
        g_errors.clear();
        // The expected message contains the built-in's name. The routine is called directly here,
        // so the test sets the current name itself and blanks it afterwards.
        g_CurrentBuiltinName = name;
        ScriptValue r = CallValues(name, {Undefined()});
        g_CurrentBuiltinName = "";
        // Even after the error the result is the number 0, not undefined.
        EXPECT_EQ(r.Kind(), uint32_t(kKindReal));
        EXPECT_EQ(r.real, 0.0);
        r.Free();
        ASSERT_EQ(g_errors.size(), 1u);
        EXPECT_NE(g_errors[0].find(std::string(name) + " argument 1 incorrect type (undefined) expecting a String (ZNGS)"),
                  std::string::npos)
            << g_errors[0];
        // Clears the error state so that the second name starts as the first one did.
        Error_ResetState();
    }
}

TEST_F(TextBuiltinsTest, FontAndAlignmentState) {
    builtincall::ExpectUndefined("draw_set_font", {0});
    EXPECT_EQ(builtincall::Real("draw_get_font", {}), 0);
    // A font that does not exist selects none: text then uses the default font.
    for (double font : {1.0, -1.0, 99.0}) {
        SCOPED_TRACE(font);
        // Font 0 is selected again before each bad id, so the -1 read back must come from that
        // call and not from the pass before.
        builtincall::ExpectUndefined("draw_set_font", {0});
        builtincall::ExpectUndefined("draw_set_font", {font});
        EXPECT_EQ(builtincall::Real("draw_get_font", {}), -1);
        EXPECT_EQ(Text_CurrentFont(), Font_GetDefault());
    }
    const struct {
        double value, kept;
    } aligns[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}, {1.9, 1}};
    // Both alignments share one rule: 0, 1 and 2 are kept, 3 and -1 read back as 0, and 1.9 loses
    // its fraction and reads back as 1.
    for (const auto& k : aligns) {
        SCOPED_TRACE(k.value);
        builtincall::ExpectUndefined("draw_set_halign", {k.value});
        builtincall::ExpectUndefined("draw_set_valign", {k.value});
        EXPECT_EQ(builtincall::Real("draw_get_halign", {}), k.kept);
        EXPECT_EQ(builtincall::Real("draw_get_valign", {}), k.kept);
    }
}

TEST_F(TextBuiltinsTest, AlignmentSetByTheBuiltInsPlacesDrawnText) {
    builtincall::ExpectUndefined("draw_set_halign", {2});
    builtincall::ExpectUndefined("draw_set_valign", {2});
    builtincall::ExpectUndefined("draw_text", {100, 50, "aaa"});
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    // Setting 2 places the text so that it ends at the given point: 100 - 3 * 6 = 82 across, and
    // 50 - 12 = 38 down, using the line height of 12 rather than the glyph's 10.
    EXPECT_FLOAT_EQ(quads[0].left, 82);
    EXPECT_FLOAT_EQ(quads[0].top, 38);
}

TEST_F(TextBuiltinsTest, ToNewTextGivesTheTextFormInABlockOfItsLength) {
    ScriptValue array{};
    for (int j = 0; j < 3; ++j) array.ArrayElementForWrite(ArrayIndex_Pack(0, j))->SetReal(j + 1);
    // Not const, because the values are freed through this table at the end.
    struct {
        const char* what;
        ScriptValue value;
        size_t capacity;
        std::string text;
    } cases[] = {
        {"whole number", Number(42), 1024, "42"},
        {"fraction", Number(0.25), 1024, "0.25"},
        {"string", Text("hello"), 1024, "hello"},
        {"undefined", Undefined(), 1024, "undefined"},
        {"array, growing from 4 bytes", array, 4, "{ { 1,2,3 },  }"},
        {"no initial capacity", Text("ab"), 0, "ab"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The second argument is only a starting size: the array text needs 15 characters and a
        // terminator, so it must grow from 4 bytes, and 0 must work as well. The caller owns the
        // block.
        char* text = ScriptValue_ToNewText(k.value, k.capacity);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), k.text);
        // Checked as a range, since the block may be somewhat larger than asked for; the lower
        // bound leaves room for the terminator.
        EXPECT_LT(MemoryManager::Capacity(text), 1024u) << "cut to the text's length";
        EXPECT_GE(MemoryManager::Capacity(text), k.text.size() + 1);
        MM_FREE(text);
    }
    for (auto& k : cases) k.value.Free();
}

}  // namespace test_text_builtins
