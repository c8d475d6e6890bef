// Text layout and drawing: line splitting with and without a width limit
// (line-break pairs, wrapping at spaces, long words, dropped lines, texts that
// end in spaces), the text state, aligned, gradient and transformed drawing of
// the lines through a hand-made page font on the recording device, the "Text"
// marker, and measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/font/Text.h"
#include "tests/engine/font/TextTestSupport.h"

namespace test_text {

using texttest::Quad;

// The lines of a text as byte strings (the test texts are ASCII).
std::vector<std::string> Split(const char* text, int32_t widthLimit) {
    // Runs the splitter and hands back plain strings. The list's own count and its cleared state
    // after Destroy are checked here, so each table row tests those as well as the text of its
    // lines.
    TStringList list;
    Text_SplitLines(text, widthLimit, &list);
    std::vector<std::string> lines;
    int32_t count = 0;
    for (const TStringNode* node = list.head; node; node = node->next) {
        std::string line;
        // Node text is a run of int32 characters closed by a zero. The cast keeps one byte of
        // each, which is enough for ASCII; the multi-byte test below reads the nodes directly
        // instead.
        for (const int32_t* c = node->text; *c; ++c) line.push_back(char(*c));
        lines.push_back(line);
        ++count;
    }
    // The nodes reached through next must agree with the stored count, or a list with a broken
    // link would pass unnoticed.
    EXPECT_EQ(count, list.count);
    // The strings in lines are copies made before this call, so they outlive the nodes.
    TStringList_Destroy(&list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.buffer, nullptr);
    return lines;
}

using TextSplit = texttest::TextTest;

// Widths decide the wrapped rows. "aa bb cc" at 40: "aa bb" takes 12 + 4 + 12 = 28 and fits, a
// further space and "cc" would make 44, so "cc" moves down. "aaaaaaaa bb" at 20: the first word is
// 48 wide and has no space to break at, so it runs on to its end.
TEST_F(TextSplit, LinesOfTheTable) {
    // Advances: letters 6, space 4, 'i' 3, 'W' 10; CR and LF measure 0.
    const struct {
        const char* what;
        const char* text;
        // -1 stands for no limit, while zero is a real limit that no character fits. In "ab W ab"
        // at 8, 'a' is 6 wide and starts a line, and the word stays whole although it measures 12;
        // 'W' is 10, so its line and the rest are dropped.
        int32_t limit;
        // An empty string in here is a line that exists and has no characters; an empty vector
        // means no line at all.
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF is one break", "a\r\nb", -1, {"a", "b"}},
        {"LF CR is one break", "a\n\rb", -1, {"a", "b"}},
        {"two LFs make an empty line", "a\n\nb", -1, {"a", "", "b"}},
        {"two CR LF pairs make an empty line", "a\r\n\r\nb", -1, {"a", "", "b"}},
        {"an LF after CR LF still follows a cut at CR", "a\r\n\nb", -1, {"a", "b"}},
        {"a lone CR breaks", "a\rb", -1, {"a", "b"}},
        {"a leading LF makes an empty first line", "\nab", -1, {"", "ab"}},
        {"a trailing LF adds no line", "ab\n", -1, {"ab"}},
        {"spaces stay without a limit", " a  b ", -1, {" a  b "}},
        {"empty text", "", -1, {}},
        {"empty text with a limit", "", 50, {}},
        {"two words wider than the limit break at the space", "aaa bbb", 30, {"aaa", "bbb"}},
        {"the spaces after the cut begin the next line", "aaa  bbb", 30, {"aaa", " bbb"}},
        {"words that fit share a line", "aa bb cc", 40, {"aa bb", "cc"}},
        {"the limit reached exactly keeps the character", "aaa", 18, {"aaa"}},
        {"a word wider than the limit stays whole", "aaaaaaaa bb", 20, {"aaaaaaaa", "bb"}},
        {"a limit below the first character drops every line", "ab cd", 5, {}},
        {"a too narrow first character drops that line and those after", "ab W ab", 8, {"ab"}},
        {"a zero limit draws nothing", "ab", 0, {}},
        {"LF breaks with a limit", "ab\ncd", 100, {"ab", "cd"}},
        {"two LFs with a limit make an empty line", "a\n\nb", 100, {"a", "", "b"}},
        {"CR is an ordinary character with a limit", "ab\r\ncd", 100, {"ab\r", "cd"}},
        {"leading spaces are not measured", "   aaa", 18, {"   aaa"}},
        {"a long word before an LF ends at the LF", "aaaaaa\nbb", 20, {"aaaaaa", "bb"}},
        // These two never ended before: text ending in two spaces, and a
        // wrapped line starting with two spaces and a word wider than the limit.
        {"text ending in two spaces", "ab  ", 100, {"ab"}},
        {"a wrapped line of two spaces and a long word", "ab   cccccccc", 20, {"ab", "  cccccccc"}},
        {"only spaces", "    ", 10, {}},
        {"the break is sought after the leading spaces", "  aa bbbbbbbb", 30, {"  aa", "bbbbbbbb"}},
    };
    for (const auto& k : cases) {
        // Names the row in a failure message, since the rows share one expectation.
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Split(k.text, k.limit), k.lines);
    }
}

// The list is filled with two lines first, so that the null call has something to clear. On a
// fresh list the checks could pass even if the call returned without touching it.
TEST_F(TextSplit, AMissingTextGivesNoLinesAndEmptiesTheList) {
    TStringList list;
    Text_SplitLines("a\nb", -1, &list);
    ASSERT_EQ(list.count, 2);
    Text_SplitLines(nullptr, -1, &list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.buffer, nullptr);
}

// "aaa bbb" and "iii iii" have the same number of characters but measure 40 and 22, so a splitter
// that counted characters could not satisfy both lines at a limit of 30.
TEST_F(TextSplit, WrappingMeasuresWithTheCurrentFont) {
    // The same letter count fits when the letters are narrow: 3 + 3 + 3 + 4 + 3 + 3 + 3 = 22.
    EXPECT_EQ(Split("aaa bbb", 30), (std::vector<std::string>{"aaa", "bbb"}));
    EXPECT_EQ(Split("iii iii", 30), (std::vector<std::string>{"iii iii"}));
}

// The input is UTF-8 and the nodes hold decoded code points: C3 A9 becomes 0xE9 and E2 96 AF
// becomes 0x25AF. The zero at index 1 shows that each sequence became one character and not two or
// three.
TEST_F(TextSplit, LinesKeepMultiByteCharacters) {
    TStringList list;
    Text_SplitLines("\xC3\xA9\n\xE2\x96\xAF", -1, &list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.head->text[0], 0xE9);
    EXPECT_EQ(list.head->text[1], 0);
    EXPECT_EQ(list.tail->text[0], 0x25AF);
    EXPECT_EQ(list.tail->text[1], 0);
    TStringList_Destroy(&list);
}

using TextState = texttest::TextTest;

TEST_F(TextState, AlignmentKeepsOneAndTwoAndMakesEverythingElseZero) {
    const struct {
        int32_t value, kept;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {100, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        // Start from 2 and 1, neither of which is the expected result for a rejected value. A
        // setter that ignored 3, -1 or 100 and kept the old alignment would then be caught, since
        // these must give 0.
        Text_SetHAlign(2);
        Text_SetVAlign(1);
        Text_SetHAlign(k.value);
        Text_SetVAlign(k.value);
        EXPECT_EQ(Text_GetHAlign(), k.kept);
        EXPECT_EQ(Text_GetVAlign(), k.kept);
    }
}

// Font index 0 is the fixture's hand-made font. The stored index becomes -1 for any index tried
// that has no font, and the current font then is the one Font_GetDefault returns.
TEST_F(TextState, AValidFontIsKeptAndAnyOtherSelectsTheDefault) {
    Text_SetFont(0);
    EXPECT_EQ(Text_GetFont(), 0);
    EXPECT_EQ(Text_CurrentFont(), font);
    for (int32_t index : {1, -1, -5, 1000}) {
        SCOPED_TRACE(index);
        // Go back to the valid font before every index, so that the -1 read afterwards comes from
        // this index and not from the one before it.
        Text_SetFont(0);
        Text_SetFont(index);
        EXPECT_EQ(Text_GetFont(), -1);
        EXPECT_EQ(Text_CurrentFont(), Font_GetDefault());
    }
}

TEST_F(TextState, ResetStateGivesDefaultFontAlignmentAndOpaqueBlack) {
    // Move the alignment, colour and alpha away from their defaults, so that the checks below can
    // tell a reset from values that were already there.
    Text_SetHAlign(2);
    Text_SetVAlign(2);
    Draw_SetColour(0x00FF00u);
    Draw_SetAlpha(0.25f);
    Text_ResetState();
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    // The colour is read back with its alpha in the top byte: FF for opaque, then black.
    EXPECT_EQ(Draw_GetColour(), 0xFF000000u);
    EXPECT_FLOAT_EQ(Draw_GetAlpha(), 1.0f);
}

using TextDraw = texttest::TextTest;

// The top-left corner of the first glyph of each line, given the number of
// glyphs on every line (empty lines draw none).
std::vector<std::pair<float, float>> LineStarts(const std::vector<Quad>& quads, const std::vector<int>& glyphsPerLine) {
    std::vector<std::pair<float, float>> starts;
    // Index of the first quad of the current line. With 3 and 2 glyphs the starts are quads 0 and
    // 3, and q ends at 5.
    size_t q = 0;
    for (int n : glyphsPerLine) {
        // An empty line has no quad to read, so it gets no entry in the result; its effect shows
        // in the position of the line after it.
        if (n == 0) continue;
        // Stops before reading past the end when too few glyphs were drawn. The result is then
        // shorter than expected and the caller's comparison fails, even where q happens to equal
        // the quad count.
        if (q >= quads.size()) break;
        starts.emplace_back(quads[q].left, quads[q].top);
        q += size_t(n);
    }
    // Catches surplus glyphs, and a last line that came out too short.
    EXPECT_EQ(q, quads.size()) << "glyphs drawn";
    return starts;
}

// Horizontal offsets are worked out per line, vertical ones for the whole text. Centred, "aaai"
// moves left by 21 / 2 = 10 to x 90, and "ab" by 6 to x 94. Vertically, three lines at 15 take 45,
// half of which is 22, so the first line starts at y 28.
TEST_F(TextDraw, LinesArePlacedByTheAlignment) {
    using Starts = std::vector<std::pair<float, float>>;
    // "aaa" is 18 wide, "aaai" 21, "ab" 12.
    const struct {
        const char* what;
        int32_t halign, valign;
        const char* text;
        // The distance from one line to the next. -1 selects the line height of the font, which is
        // 12 here: the second line lands at 50 + 12 = 62.
        int32_t separation;
        // Glyphs per line, with 0 for an empty line, as LineStarts needs them to find where each
        // line begins in the flat list of quads.
        std::vector<int> glyphs;
        Starts starts;
    } cases[] = {
        {"left top, the line height by default", 0, 0, "aaa\nab", -1, {3, 2}, {{100, 50}, {100, 62}}},
        {"centre: half the width, toward zero", 1, 0, "aaai\nab", 20, {4, 2}, {{90, 50}, {94, 70}}},
        {"right: the whole width", 2, 0, "aaa\nab", 20, {3, 2}, {{82, 50}, {88, 70}}},
        {"middle of 3 lines at 15 moves up by 22", 0, 1, "a\na\na", 15, {1, 1, 1}, {{100, 28}, {100, 43}, {100, 58}}},
        {"bottom moves up by every line", 0, 2, "a\na", 15, {1, 1}, {{100, 20}, {100, 35}}},
        {"an empty line draws nothing but takes its place", 0, 0, "a\n\nb", 10, {1, 0, 1}, {{100, 50}, {100, 70}}},
        {"middle of 1 line at 15 moves up by 7", 0, 1, "a", 15, {1}, {{100, 43}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Text_SetHAlign(k.halign);
        Text_SetVAlign(k.valign);
        Graphics_DrawText(100, 50, k.text, k.separation, -1);
        // The quads of one draw are compared exactly, in drawing order and without a tolerance,
        // because the offsets are whole numbers.
        EXPECT_EQ(LineStarts(Quads(), k.glyphs), k.starts);
    }
}

// 'a' is 6 wide and 'i' is 3, so from x 10 the glyphs start at 10, 16 and 19.
TEST_F(TextDraw, GlyphsAdvanceAlongTheLineInTheDrawColourAndAlpha) {
    Draw_SetColour(0x0000FFu);
    Draw_SetAlpha(0.5f);
    Graphics_DrawText(10, 20, "aiW", -1, -1);
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    const float lefts[3] = {10, 16, 19};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[i].left, lefts[i]);
        EXPECT_FLOAT_EQ(quads[i].top, 20);
        // All corners carry the same word: alpha in the top byte, then the colour. An alpha of 0.5
        // gives 127.5, cut down to 0x7F.
        for (uint32_t word : quads[i].colours) EXPECT_EQ(word, 0x7F0000FFu);
    }
}

// The space at which the text was cut belongs to neither line, so there are 3 + 3 glyphs, and the
// second line starts again at x 0.
TEST_F(TextDraw, WrappedTextDrawsEachLine) {
    Graphics_DrawText(0, 0, "aaa bbb", 16, 30);
    EXPECT_EQ(LineStarts(Quads(), {3, 3}), (std::vector<std::pair<float, float>>{{0, 0}, {0, 16}}));
}

TEST_F(TextDraw, TheGradientFormGivesTheCornersInArgumentOrder) {
    // One glyph spans the whole line: its corners are the four colours.
    Draw_SetColour(0x123456u);
    // The draw colour set above matches none of the four arguments, so it would show up if it were
    // used in their place. The alpha argument of 1 supplies the FF in the top byte of every
    // corner.
    Graphics_DrawTextColour(0, 0, "a\na", 20, -1, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu, 1.0f);
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    // Both quads must show the full set of colours: the gradient starts afresh on every line and
    // is not spread over the height of the text.
    for (const Quad& q : quads) {
        EXPECT_EQ(q.colours[0], 0xFF0000FFu);
        EXPECT_EQ(q.colours[1], 0xFF00FF00u);
        EXPECT_EQ(q.colours[2], 0xFFFF0000u);
        EXPECT_EQ(q.colours[3], 0xFFFFFFFFu);
    }
    EXPECT_FLOAT_EQ(quads[1].top, 20);
}

// Offsets and line steps are scaled first and then turned. Right aligned at x scale 2, "aaa" moves
// by 2 * 18 = 36 to x 64. Bottom aligned at y scale 2, two lines of 10 move up by 40 to y 10. At
// 90 degrees the step of 10 * 2 = 20 runs along x, which puts the second line at 120.
TEST_F(TextDraw, TransformedLinesStepAlongTheTurnedDownAxis) {
    // Top-left corner of a glyph quad: unturned, its least x and y; a quarter
    // turn (right axis up the screen, down axis along +x), its least x and
    // greatest y.
    struct Corner {
        float x, y;
    };
    const struct {
        const char* what;
        int32_t halign, valign;
        float xScale, yScale, angle;
        Corner first, second;  // first glyph of each of the two lines "aaa" / "ab", separation 10
    } cases[] = {
        {"scaled, left top", 0, 0, 2, 3, 0, {100, 50}, {100, 80}},
        {"scaled, right: minus x scale times width", 2, 0, 2, 3, 0, {64, 50}, {76, 80}},
        {"scaled, centre", 1, 0, 2, 1, 0, {82, 50}, {88, 60}},
        {"bottom: up by both lines", 0, 2, 1, 2, 0, {100, 10}, {100, 30}},
        {"middle: up by one line", 0, 1, 1, 2, 0, {100, 30}, {100, 50}},
        {"quarter turn: lines step along x", 0, 0, 1, 2, 90, {100, 50}, {120, 50}},
        {"quarter turn, centre: the offset goes down the screen", 1, 0, 1, 1, 90, {100, 59}, {110, 56}},
        {"quarter turn, middle", 0, 1, 1, 1, 90, {90, 50}, {100, 50}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Text_SetHAlign(k.halign);
        Text_SetVAlign(k.valign);
        Graphics_DrawTextTransformed(100, 50, "aaa\nab", 10, -1, k.xScale, k.yScale, k.angle);
        const std::vector<Quad> quads = Quads();
        // "aaa" gives quads 0 to 2 and "ab" gives 3 and 4, so quads[3] is the first glyph of the
        // second line. The assert stops the test before that index is used on a shorter list.
        ASSERT_EQ(quads.size(), 5u);
        // Selects which edge holds the glyph's own top-left corner: the upper one when unturned,
        // the lower one after the quarter turn.
        const bool turned = k.angle != 0;
        const Quad& a = quads[0];
        const Quad& b = quads[3];
        EXPECT_NEAR(a.left, k.first.x, 1e-3);
        EXPECT_NEAR(turned ? a.bottom : a.top, k.first.y, 1e-3);
        EXPECT_NEAR(b.left, k.second.x, 1e-3);
        EXPECT_NEAR(turned ? b.bottom : b.top, k.second.y, 1e-3);
        // Sizes are checked for unturned text alone, because a quarter turn swaps which screen
        // axis the width and the height lie on.
        if (!turned) {
            EXPECT_NEAR(a.right - a.left, 6 * k.xScale, 1e-3) << "glyph width at the x scale";
            // The quad is 10 high although a line is 12, so the glyph's own height is scaled here
            // and not the line height.
            EXPECT_NEAR(a.bottom - a.top, 10 * k.yScale, 1e-3) << "glyph height at the y scale";
        }
    }
}

// The two scales multiply: 6 * 2 * 1.5 = 18 wide.
TEST_F(TextDraw, TransformedTextUsesTheFontsOwnScaleToo) {
    font->scaleX = 2.0f;
    Graphics_DrawTextTransformed(0, 0, "a", -1, -1, 1.5f, 1.0f, 0.0f);
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].right - quads[0].left, 6 * 2.0f * 1.5f, 1e-3);
}

TEST_F(TextDraw, TheTransformedGradientFormPassesItsColours) {
    Graphics_DrawTextTransformedColour(0, 0, "a", -1, -1, 1, 1, 0, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu, 1.0f);
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // Corners 0 and 2 come from the first and third colour arguments, which differ, so a form that
    // passed on one colour for all corners would fail.
    EXPECT_EQ(quads[0].colours[0], 0xFF0000FFu);
    EXPECT_EQ(quads[0].colours[2], 0xFFFF0000u);
}

// The three draws are made one after another and the recording is read once, so a single quad from
// any of them fails the test.
TEST_F(TextDraw, AMissingTextDrawsNothing) {
    Graphics_DrawText(0, 0, nullptr, -1, -1);
    Graphics_DrawTextColour(0, 0, nullptr, -1, -1, 0, 0, 0, 0, 1);
    Graphics_DrawTextTransformed(0, 0, nullptr, -1, -1, 1, 1, 0);
    EXPECT_TRUE(Quads().empty());
}

// Counters at namespace scope, because the profiler takes plain function pointers, which cannot
// carry any state of their own.
int g_pushes = 0;
int g_pops = 0;
void CountPush() { ++g_pushes; }
void CountPop() { ++g_pops; }

TEST_F(TextDraw, TheTextMarkerBracketsThePlainAndTransformedDrawsWhileRecording) {
    // The profiler keeps the address of this flag, so changing it in the loop switches the
    // recording on and off without registering the profiler again.
    bool recording = true;
    const TextDrawProfiler profiler{&recording, CountPush, CountPop};
    Text_SetDrawProfiler(&profiler);
    const struct {
        const char* what;
        // A plain function pointer; the lambdas in the table convert to it because they capture
        // nothing.
        void (*draw)();
        bool recording;
        int markers;
    } cases[] = {
        {"draw_text", [] { Graphics_DrawText(0, 0, "a", -1, -1); }, true, 1},
        {"transformed", [] { Graphics_DrawTextTransformed(0, 0, "a", -1, -1, 1, 1, 0); }, true, 1},
        {"colour form", [] { Graphics_DrawTextColour(0, 0, "a", -1, -1, 0, 0, 0, 0, 1); }, true, 0},
        {"transformed colour form",
         [] { Graphics_DrawTextTransformedColour(0, 0, "a", -1, -1, 1, 1, 0, 0, 0, 0, 0, 1); },
         true,
         0},
        {"not recording", [] { Graphics_DrawText(0, 0, "a", -1, -1); }, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        recording = k.recording;
        // Cleared before each draw, so that the counts belong to this case alone.
        g_pushes = g_pops = 0;
        k.draw();
        EXPECT_EQ(g_pushes, k.markers);
        EXPECT_EQ(g_pops, k.markers);
        // The marker has no influence on the drawing: one glyph comes out whether or not it was
        // bracketed.
        EXPECT_EQ(Quads().size(), 1u);
    }
}

using TextMeasure = texttest::TextTest;

// The first line counts with its tallest glyph, 12, and every further line adds the separation.
// "aaa\nab" is 12 + 12 = 24 high by default, 12 + 20 = 32 at a separation of 20, and 17 would
// result from a separation of 5.
TEST_F(TextMeasure, WidthIsTheWidestLineAndHeightStacksTheLines) {
    const struct {
        const char* text;
        int32_t separation, limit;
        int32_t width, height;
    } cases[] = {
        {"aaa\nab", -1, -1, 18, 24},
        {"aaa\nab", 20, -1, 18, 32},
        {"ab\naaai", 5, -1, 21, 17},
        {"aaa bbb", -1, 30, 18, 24},
        {"aaa bbb", -1, -1, 40, 12},
        {"M", -1, -1, 8, 12},
        {"a", -1, -1, 6, 12},  // one line: the tallest glyph, whatever the text
        {"", -1, -1, 0, 0},
        {"ab W", -1, 5, 0, 0},  // every line dropped
        {"a\na\na", 2147483647, -1, 6, 10},  // 12 + 2 x the separation, wrapping as int32 does
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(Text_GetWidth(k.text, k.limit), k.width);
        EXPECT_EQ(Text_GetHeight(k.text, k.separation, k.limit), k.height);
    }
    // A null text measures like an empty one.
    EXPECT_EQ(Text_GetWidth(nullptr, -1), 0);
    EXPECT_EQ(Text_GetHeight(nullptr, -1, -1), 0);
}

// Advances are added as fractions and the total is cut once: 9 + 4.5 = 13.5 gives 13.
TEST_F(TextMeasure, TheFontScalesMeasure) {
    font->scaleX = 1.5f;
    font->scaleY = 1.5f;
    EXPECT_EQ(Text_GetWidth("ai", -1), 13);  // 9, then 9 + 4.5 truncated
    EXPECT_EQ(Text_GetHeight("ai", -1, -1), 18);
    // The default separation is scaled along with the glyph height: 18 for the first line and 18
    // for the second.
    EXPECT_EQ(Text_GetHeight("a\na", -1, -1), 36);
}

}  // namespace test_text
