// Text on the GL device, read back from the screen texture: a page font whose
// glyphs are solid boxes as wide as their advance, so every line shows as one
// solid bar. Wrapped lines go under each other at the separation, centred and
// right-aligned lines end where the alignment puts them, and a gradient runs
// from its left colours to its right ones along a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/font/FontTable.h"
#include "engine/font/Text.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"

namespace test_gl_text {

constexpr int32_t kW = 96;
constexpr int32_t kH = 64;
constexpr int32_t kAdvance = 6;  // every glyph: a 6 x 8 white box, advance 6
constexpr int32_t kGlyphH = 8;
constexpr int32_t kSpaceAdvance = 4;

class GLTextTest : public gltest::GLGraphicsTest {
protected:
    GLTextTest() : GLGraphicsTest("gl text test", kW, kH) {}

    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;

        // A white 16 x 16 texture: every glyph samples the white box at its
        // corner (an advance-wide box for letters, a 4-wide one for the space).
        const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
        m_slot = Texture_CreateFromPixels(16, 16, white.data(), white.size() * 4);
        ASSERT_GE(m_slot, 0);
        const int32_t codes[] = {' ', 'a', 'b', 'c'};
        auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * 4, true));
        for (int32_t i = 0; i < 4; ++i) {
            glyphs[i].character = uint16_t(codes[i]);
            glyphs[i].x = 2;
            glyphs[i].y = 2;
            glyphs[i].width = int16_t(codes[i] == ' ' ? kSpaceAdvance : kAdvance);
            glyphs[i].height = kGlyphH;
            glyphs[i].shift = glyphs[i].width;
        }
        font = new CFontTK();
        font->pageStore = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(m_slot)};
        font->page = &font->pageStore;
        font->textureWidth = font->textureHeight = 16;
        font->AdoptGlyphs(glyphs, 4, nullptr);
        // The font table owns it from here.
        ASSERT_TRUE(Font_Reset(1));
        Font_Put(0, font, "gl text font");
        Text_ResetState();
        Text_SetFont(0);
        Draw_SetColour(0xFFFFFFu);
    }

    void TearDown() override {
        if (Started()) {
            Text_Shutdown();
            Font_Init();
            font = nullptr;
            if (m_slot >= 0) Texture_Free(m_slot);
        }
        GLGraphicsTest::TearDown();
    }

    // The lit pixels of a row between x0 and x1 (excluded).
    int32_t LitInRow(const std::vector<uint32_t>& px, int32_t y, int32_t x0, int32_t x1) const {
        int32_t n = 0;
        for (int32_t x = x0; x < x1; ++x) n += Lit(px, x, y);
        return n;
    }

    CFontTK* font = nullptr;

private:
    int32_t m_slot = -1;
};

TEST_F(GLTextTest, WrappedAndAlignedLinesLandWhereTheLayoutPutsThem) {
    // "aaa bb" is 18 + 4 + 12 = 34 wide: a 30 limit puts "bb" under "aaa".
    const struct {
        const char* what;
        int32_t halign;
        float x;
        int32_t line1Left, line2Left;  // first lit column of each line
    } cases[] = {
        {"left", 0, 10, 10, 10},
        {"centre: half of 18 and of 12", 1, 48, 39, 42},
        {"right: the whole widths", 2, 80, 62, 68},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Begin();
        Text_SetHAlign(k.halign);
        Graphics_DrawText(k.x, 10, "aaa bb", 20, 30);
        const std::vector<uint32_t> px = Finish();
        const int32_t row1 = 14, row2 = 34;  // inside each line's 8-high bar
        EXPECT_EQ(LitInRow(px, row1, 0, kW), 18) << Picture(px);
        EXPECT_EQ(LitInRow(px, row2, 0, kW), 12) << Picture(px);
        EXPECT_EQ(LitInRow(px, row1, k.line1Left, k.line1Left + 18), 18) << Picture(px);
        EXPECT_EQ(LitInRow(px, row2, k.line2Left, k.line2Left + 12), 12) << Picture(px);
        // Nothing between the lines: the bars are 8 high, 20 apart.
        EXPECT_EQ(LitInRow(px, 24, 0, kW), 0) << Picture(px);
        EXPECT_FALSE(Lit(px, k.line1Left, 9)) << "above the first line";
        EXPECT_TRUE(Lit(px, k.line1Left, 10));
        EXPECT_TRUE(Lit(px, k.line1Left, 17));
        EXPECT_FALSE(Lit(px, k.line1Left, 18)) << "below the first line's bar";
    }
}

TEST_F(GLTextTest, MiddleAndBottomAlignmentMoveTheBlockUp) {
    const struct {
        int32_t valign;
        int32_t firstTop;
    } cases[] = {{0, 40}, {1, 25}, {2, 10}};  // two lines 15 apart: up by 15, by 30
    for (const auto& k : cases) {
        SCOPED_TRACE(k.valign);
        Begin();
        Text_SetVAlign(k.valign);
        Graphics_DrawText(20, 40, "ab\nc", 15, -1);
        const std::vector<uint32_t> px = Finish();
        EXPECT_FALSE(Lit(px, 22, k.firstTop - 1)) << Picture(px);
        EXPECT_TRUE(Lit(px, 22, k.firstTop)) << Picture(px);
        EXPECT_TRUE(Lit(px, 22, k.firstTop + 15)) << "the second line" << Picture(px);
        EXPECT_FALSE(Lit(px, 22, k.firstTop + 15 + kGlyphH)) << Picture(px);
    }
}

TEST_F(GLTextTest, AGradientRunsAlongEachLine) {
    // Red at the left corners, blue at the right: the leftmost column is
    // nearly red, the rightmost nearly blue, the middle a mix; both lines alike.
    Begin();
    Graphics_DrawTextColour(10, 10, "aaaaaaaaaa\naaaaaaaaaa", 20, -1, 0x0000FFu, 0xFF0000u, 0xFF0000u, 0x0000FFu, 1.0f);
    const std::vector<uint32_t> px = Finish();
    for (int32_t y : {14, 34}) {
        SCOPED_TRACE(y);
        const uint32_t left = At(px, 10, y), right = At(px, 69, y), middle = At(px, 40, y);
        const auto red = [](uint32_t p) { return int32_t(p & 0xFF); };
        const auto blue = [](uint32_t p) { return int32_t((p >> 16) & 0xFF); };
        EXPECT_GT(red(left), 230) << std::hex << left;
        EXPECT_LT(blue(left), 25) << std::hex << left;
        EXPECT_GT(blue(right), 230) << std::hex << right;
        EXPECT_LT(red(right), 25) << std::hex << right;
        EXPECT_GT(red(middle), 90) << std::hex << middle;
        EXPECT_GT(blue(middle), 90) << std::hex << middle;
        EXPECT_FALSE(Lit(px, 70, y)) << "past the line's end";
    }
}

}  // namespace test_gl_text
