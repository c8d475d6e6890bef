// Fonts: the glyph table (sorting, lookup and the U+25AF stand-in),
// measuring, UTF-8 decoding, sprite fonts made from frames (frame-count
// limit, proportional extents, the added space), and the quads page and
// sprite fonts write on the recording device: positions, texture
// coordinates, pad, ascender, corner ids, gradients and turned strings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/draw/LayerDraw.h"
#include "engine/font/Font.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_font {

// One row of a test's glyph table. MakeGlyphs passes the members on by position, so their order
// here decides which FontGlyph field each number reaches: a row {'A', 0, 0, 5, 9, 6, 1} is a 5 x 9
// box at (0, 0) with shift 6 and offset 1.
struct GlyphSpec {
    uint16_t code;
    int16_t x, y, width, height, shift, offset;
};

// A glyph table in a memory-manager block, as fonts take them over.
FontGlyph* MakeGlyphs(const std::vector<GlyphSpec>& specs) {
    // The extra record keeps the block's size above zero when the list is empty. It is not filled
    // in, and Adopt passes specs.size() as the count, so it is not part of the table.
    auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * (specs.size() + 1), true));
    for (size_t i = 0; i < specs.size(); ++i) {
        const GlyphSpec& s = specs[i];
        glyphs[i] = FontGlyph{s.code, s.x, s.y, s.width, s.height, s.shift, s.offset, 0, nullptr};
    }
    return glyphs;
}

// Hands the font a freshly allocated block, which belongs to the font from then on, so a test must
// neither free it nor pass it to a second font. Rows may come in any code order, because adopting
// sorts them.
void Adopt(CFontTK& font, const std::vector<GlyphSpec>& specs) {
    font.AdoptGlyphs(MakeGlyphs(specs), int32_t(specs.size()), nullptr);
}

// Turns a literal into the 0-terminated code array the font calls read. Empty text becomes a
// pointer to a lone 0, which is a different case from a null pointer. Calling data() on the
// temporary result works inside one full expression; text used by several statements has to be
// kept in a variable, as the drawing tests do.
std::vector<int32_t> Codes(const std::u32string& text) {
    std::vector<int32_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// ---------------------------------------------------------------------------
// The glyph table and measuring (no device needed)

TEST(FontGlyphs, AdoptSortsByCodeAndTakesTheTallestGlyph) {
    CFontTK font;
    Adopt(font, {{'C', 0, 0, 4, 7, 5, 0}, {'A', 0, 0, 4, 11, 5, 0}, {'B', 0, 0, 4, 3, 5, 0}});
    ASSERT_EQ(font.glyphCount, 3);
    EXPECT_EQ(font.glyphs[0].character, 'A');
    EXPECT_EQ(font.glyphs[1].character, 'B');
    EXPECT_EQ(font.glyphs[2].character, 'C');
    EXPECT_EQ(font.maxHeight, 11);

    // Taking over another table frees the first.
    Adopt(font, {{'x', 0, 0, 1, 2, 3, 0}});
    EXPECT_EQ(font.glyphCount, 1);
    EXPECT_EQ(font.maxHeight, 2);
}

TEST(FontGlyphs, LookupFallsBackToTheStandInGlyphWhenTheFontHasIt) {
    CFontTK font;
    Adopt(font, {{'a', 0, 0, 4, 7, 5, 0}, {'b', 0, 0, 4, 7, 6, 0}, {'z', 0, 0, 4, 7, 7, 0}});
    const struct {
        int32_t code;
        int32_t expect;  // the code of the glyph found, 0 for none
    } without[] = {{'a', 'a'}, {'b', 'b'}, {'z', 'z'}, {'c', 0}, {0, 0}, {-1, 0}, {kFontMissingGlyph, 0}};
    for (const auto& c : without) {
        const FontGlyph* g = font.FindGlyph(c.code);
        EXPECT_EQ(g ? g->character : 0, c.expect) << c.code;
    }
    EXPECT_EQ(font.GetCharWidth('c'), 0);

    Adopt(font, {{'a', 0, 0, 4, 7, 5, 0}, {uint16_t(kFontMissingGlyph), 0, 0, 4, 7, 9, 0}});
    const struct {
        int32_t code;
        int32_t expect;
    } with[] = {{'a', 'a'}, {'c', kFontMissingGlyph}, {0x10061, kFontMissingGlyph}, {-5, kFontMissingGlyph}};
    for (const auto& c : with) {
        const FontGlyph* g = font.FindGlyph(c.code);
        EXPECT_EQ(g ? g->character : 0, c.expect) << c.code;
    }
    EXPECT_EQ(font.GetCharWidth('c'), 9) << "a missing code measures as the glyph drawn for it";
}

TEST(FontGlyphs, CodesBeyondSixteenBitsMatchNoRecord) {
    // 0x10041's low bits name 'A': it must not be drawn as 'A'.
    CFontTK font;
    Adopt(font, {{'A', 0, 0, 4, 7, 5, 0}});
    EXPECT_EQ(font.FindGlyph(0x10041), nullptr);
    EXPECT_EQ(font.GetCharWidth(0x10041), 0);
}

// The running total goes back to an integer after each advance, so the result can differ from the
// scaled sum. "bbbb" at 0.25 adds 0.75 four times and stays 0, although the plain sum is 3; "aaa"
// at 1.5 gives 21 and not 22.5. Gradients divide by this width, so a change of rounding here also
// moves their colours.
TEST(FontMeasuring, WidthIsTruncatedAfterEveryGlyph) {
    CFontTK font;
    Adopt(font, {{'a', 0, 0, 4, 7, 5, 0},
                 {'b', 0, 0, 4, 12, 3, 0},
                 {' ', 0, 0, 0, 0, 2, 0},
                 {'n', 0, 0, 4, 7, -5, 0},
                 {'o', 0, 0, 4, 7, 1, 0}});
    const struct {
        const char* what;
        float scaleX;
        std::u32string text;
        int32_t expect;
    } cases[] = {
        {"three of shift 5 at 1.5: 7, 14, 21", 1.5f, U"aaa", 21},
        {"plain sum", 1.0f, U"ab a", 15},
        {"missing codes add nothing", 1.0f, U"a?b", 8},
        {"empty", 1.5f, U"", 0},
        {"half scale: 2, 3, 5", 0.5f, U"aba", 5},
        {"every glyph below one", 0.25f, U"bbbb", 0},
        {"the running total is truncated: -2.5 -> -2, -1.5 -> -1", 0.5f, U"no", -1},
    };
    for (const auto& c : cases) {
        font.scaleX = c.scaleX;
        EXPECT_EQ(font.TextWidth(Codes(c.text).data()), c.expect) << c.what;
    }
    // Null text measures 0, the same as an empty string.
    EXPECT_EQ(font.TextWidth(nullptr), 0);
}

// 'b' sets the height of 12 although neither text contains it, and the empty string measures the
// same. The scaled height comes out whole: 12 x 0.7 = 8.4 gives 8.
TEST(FontMeasuring, HeightIsTheTallestGlyphAtTheYScaleWhateverTheText) {
    CFontTK font;
    Adopt(font, {{'a', 0, 0, 4, 7, 5, 0}, {'b', 0, 0, 4, 12, 3, 0}});
    for (const auto& [scale, expect] : {std::pair{1.0f, 12}, std::pair{1.5f, 18}, std::pair{0.7f, 8}}) {
        font.scaleY = scale;
        EXPECT_EQ(font.TextHeight(Codes(U"a").data()), expect) << scale;
        EXPECT_EQ(font.TextHeight(Codes(U"").data()), expect) << scale;
    }
}

// Each field is first moved away from its starting value, so that a Reset which missed one would
// show. The page pointer is aimed at the font's own pageStore and must come back null; with
// neither a page nor a texture of its own, TextureSlot() reports -1.
TEST(FontLifetime, ResetGoesBackToTheStartingValues) {
    CFontTK font;
    Adopt(font, {{'a', 0, 0, 4, 7, 5, 0}});
    font.size = 30;
    font.first = 0;
    font.last = 5;
    font.sprite = 3;
    font.scaleX = font.scaleY = 2;
    font.pad = 0.5f;
    font.ascenderOffset = 4;
    font.page = &font.pageStore;
    font.Reset();
    EXPECT_EQ(font.size, 12.0f);
    EXPECT_EQ(font.first, 32);
    EXPECT_EQ(font.last, 128);
    EXPECT_EQ(font.sprite, -1);
    EXPECT_EQ(font.scaleX, 1.0f);
    EXPECT_EQ(font.scaleY, 1.0f);
    EXPECT_EQ(font.pad, 0.0f);
    EXPECT_EQ(font.maxHeight, 0);
    EXPECT_EQ(font.ascenderOffset, 0);
    EXPECT_EQ(font.glyphCount, 0);
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.page, nullptr);
    EXPECT_EQ(font.TextureSlot(), -1);
}

// ---------------------------------------------------------------------------
// UTF-8

TEST(FontUtf8, BytesThatStartNoWellFormedSequenceStandForThemselves) {
    // A well-formed sequence gives one code: C3 A9 is (0x03 << 6) | 0x29 = 0xE9. In a malformed
    // one the first byte is passed through as its own value and decoding goes on at the next byte,
    // so E2 82 gives two codes. Some literals are split, as in "\xC3" "A", because a hex escape
    // takes in all hex digits that follow and would swallow the letter.
    const struct {
        const char* what;
        std::string text;
        std::vector<int32_t> expect;
    } cases[] = {
        {"ASCII", "Ab 1", {'A', 'b', ' ', '1'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"mixed", "a\xC3\xA9z", {'a', 0xE9, 'z'}},
        {"lead byte without its continuation", "\xC3" "A", {0xC3, 'A'}},
        {"lone continuation byte", "\x80" "a", {0x80, 'a'}},
        {"cut short by the end", "\xE2\x82", {0xE2, 0x82}},
        {"five-byte lead", "\xF8\x80", {0xF8, 0x80}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Font_CountCodePoints(c.text.c_str()), int32_t(c.expect.size())) << c.what;
        // Each code uses up at least one byte, so the byte length plus one for the terminator is
        // always enough room. Filling with -1 makes a missing terminating 0 visible, since an
        // untouched element would still read -1.
        std::vector<int32_t> out(c.text.size() + 1, -1);
        const int32_t n = Font_DecodeUTF8(c.text.c_str(), out.data());
        ASSERT_EQ(n, int32_t(c.expect.size())) << c.what;
        EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + n), c.expect) << c.what;
        EXPECT_EQ(out[size_t(n)], 0) << c.what << ": the terminating 0";
    }
    EXPECT_EQ(Font_CountCodePoints(nullptr), 0);
    // Null text still writes the terminator, so the output needs room for one element even then.
    int32_t one = -1;
    EXPECT_EQ(Font_DecodeUTF8(nullptr, &one), 0);
    EXPECT_EQ(one, 0);
}

// ---------------------------------------------------------------------------
// Drawing on the recording device

constexpr float kDepth = 3.0f;

// A screen position with y growing downwards, as the expected corners are written.
struct Point {
    float x, y;
};

// Gives each drawing test a recording device, a page font with two glyphs and a known depth. Tests
// draw, then call Drawn() to collect the vertices since the previous call, so one test can check
// several draws in turn. Unless a test changes them, both scales are 1 and pad and ascender are 0.
class FontDrawTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone, so the failure
        // has to be checked here before the device is used.
        if (HasFatalFailure()) return;
        // 64 x 32 texels: u = texel / 64, v = texel / 32.
        slot = graphicstest::MakeFilledTexture(64, 32, 0xFFFFFFFFu);
        ASSERT_GE(slot, 0);
        font = new CFontTK();
        // 'A' and 'B' on a page rectangle at (8, 4).
        Adopt(*font, {{'A', 0, 0, 5, 9, 6, 1}, {'B', 6, 0, 4, 7, 5, 0}});
        // The first two values are the rectangle's corner on the texture, and glyph positions are
        // added to it: 'B' at x 6 is sampled from texel 8 + 6 = 14.
        font->pageStore = TexturePageEntry{8, 4, 40, 20, 0, 0, 40, 20, 40, 20, int16_t(slot)};
        font->page = &font->pageStore;
        Draw_ResetState();
        savedVersion2_ = Version2Mode;
        Version2Mode = 1;  // layered games draw at the current depth
        GR_3D_SetDepth(kDepth);
        // Flushes first and clears second, so that anything the setup left in the batch is
        // recorded and then discarded and does not turn up in the test's first Drawn().
        Batch_Flush();
        dev->ClearRecords();
    }
    void TearDown() override {
        // The flush comes before the texture is freed, so that no batched vertices are left
        // waiting on it. The font merely names the slot in pageStore and does not hold it as
        // ownTexture, which is why the fixture frees it itself.
        Batch_Flush();
        delete font;
        Texture_Free(slot);
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        Version2Mode = savedVersion2_;
        DeviceTest::TearDown();
    }

    // Every vertex drawn since the last look, in order.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*dev); }

    // -1 stands for no texture until SetUp has made one.
    int32_t slot = -1;
    CFontTK* font = nullptr;

private:
    int32_t savedVersion2_ = 0;
};

// Quad q of the vertices: two triangles over the corners (top-left,
// top-right, bottom-right, bottom-left).
void ExpectQuad(const std::vector<BatchVertex>& v, size_t q, const Point corners[4], const float uv[4],
                const uint32_t colours[4]) {
    // A failure here leaves this helper but not the calling test. It keeps the loop below from
    // reading past the end when fewer quads were drawn than expected.
    ASSERT_GE(v.size(), 6 * (q + 1));
    const int order[6] = {0, 1, 2, 2, 3, 0};
    // uv holds left, top, right, bottom; these two arrays spread it over the four corners. The
    // index order 0, 1, 2, 2, 3, 0 also explains the indices used elsewhere: in a quad, vertex 1
    // is the top-right corner, 2 the bottom-right and 4 the bottom-left, while 3 and 5 repeat
    // corners.
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int i = 0; i < 6; ++i) {
        const BatchVertex& x = v[6 * q + size_t(i)];
        const int c = order[i];
        EXPECT_NEAR(x.x, corners[c].x, 1e-3) << "quad " << q << " vertex " << i;
        EXPECT_NEAR(x.y, corners[c].y, 1e-3) << "quad " << q << " vertex " << i;
        EXPECT_FLOAT_EQ(x.z, kDepth) << "quad " << q << " vertex " << i;
        EXPECT_NEAR(x.u, us[c], 1e-6) << "quad " << q << " vertex " << i;
        EXPECT_NEAR(x.v, vs[c], 1e-6) << "quad " << q << " vertex " << i;
        EXPECT_EQ(x.colour, colours[c]) << std::hex << "quad " << q << " vertex " << i;
    }
}

void Same4(uint32_t word, uint32_t out[4]) { out[0] = out[1] = out[2] = out[3] = word; }

// The pad is added after scaling and widens the texel box as well as the screen box. For 'A' the
// left edge is 10 + 1 x 2 - 0.5 = 11.5, the top 20 - 2 x 1.5 - 0.5 = 16.5 and the bottom 17 + 9 x
// 1.5 + 0.5 = 31. Alpha 0.5 becomes 127.5, truncated to 0x7F.
TEST_F(FontDrawTest, PageFontQuadsFollowTheScalesPadAscenderAndPage) {
    font->scaleX = 2.0f;
    font->scaleY = 1.5f;
    font->pad = 0.5f;
    font->ascenderOffset = 2;  // y moves up by 2 x 1.5
    const auto ab = Codes(U"AB");
    font->DrawString(10, 20, ab.data(), 0x123456, 0.5f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    uint32_t colours[4];
    Same4(0x7F123456u, colours);
    // 'A': pen 10, box from 10 + 1 x 2, 5 x 9 glyph texels at (8 + 0, 4 + 0) on the page.
    const Point a[4] = {{11.5f, 16.5f}, {22.5f, 16.5f}, {22.5f, 31.0f}, {11.5f, 31.0f}};
    const float uvA[4] = {7.5f / 64, 3.5f / 32, 13.5f / 64, 13.5f / 32};
    ExpectQuad(v, 0, a, uvA, colours);
    // 'B': pen 10 + 6 x 2, offset 0, 4 x 7 texels at (8 + 6, 4).
    const Point b[4] = {{21.5f, 16.5f}, {30.5f, 16.5f}, {30.5f, 28.0f}, {21.5f, 28.0f}};
    const float uvB[4] = {13.5f / 64, 3.5f / 32, 18.5f / 64, 11.5f / 32};
    ExpectQuad(v, 1, b, uvB, colours);
}

TEST_F(FontDrawTest, MissingCodesAreSkippedWithoutAdvancingAndDrawTheStandInWhenThereIsOne) {
    const auto text = Codes(U"A?B");
    font->DrawString(0, 0, text.data(), 0xFFFFFF, 1.0f);
    auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[6].x, 6.0f) << "'B' follows 'A' directly";

    Adopt(*font, {{'A', 0, 0, 5, 9, 6, 1}, {'B', 6, 0, 4, 7, 5, 0}, {uint16_t(kFontMissingGlyph), 20, 2, 3, 8, 7, 0}});
    font->DrawString(0, 0, text.data(), 0xFFFFFF, 1.0f);
    v = Drawn();
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[6].x, 6.0f) << "the stand-in is drawn at the pen";
    EXPECT_NEAR(v[6].u, 28.0f / 64, 1e-6) << "from its own texels";
    EXPECT_FLOAT_EQ(v[12].x, 13.0f) << "and advances by its shift";
}

// Alpha is held to 0..1 and truncated: 0.3 x 255 = 76.5 gives 0x4C. With corner ids on, bits 0 and
// 16 of the colour are overwritten, not added to: bit 0 is set on the right at the top and on the
// left at the bottom, bit 16 on both bottom corners. White therefore loses bits (0xFFFEFFFE at the
// top-left) where 0x102030 gains them.
TEST_F(FontDrawTest, AlphaAndCornerIdsMakeTheVertexWords) {
    const auto a = Codes(U"A");
    const struct {
        const char* what;
        uint32_t colour;
        float alpha;
        bool cornerId;
        uint32_t expect[4];
    } cases[] = {
        {"opaque white", 0xFFFFFF, 1.0f, false, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"alpha truncated", 0x00FF00, 0.3f, false, {0x4C00FF00u, 0x4C00FF00u, 0x4C00FF00u, 0x4C00FF00u}},
        {"alpha above one", 0x0000FF, 2.0f, false, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}},
        {"alpha below zero", 0x0000FF, -1.0f, false, {0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
        {"a colour's own top byte is not kept", 0xAB123456u, 1.0f, false,
         {0xFF123456u, 0xFF123456u, 0xFF123456u, 0xFF123456u}},
        {"corner ids", 0xFFFFFF, 1.0f, true, {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}},
        {"corner ids over a colour", 0x102030, 1.0f, true, {0xFF102030u, 0xFF102031u, 0xFF112030u, 0xFF112031u}},
    };
    for (const auto& c : cases) {
        Draw_SetCornerId(c.cornerId);
        font->DrawString(0, 0, a.data(), c.colour, c.alpha);
        const auto v = Drawn();
        ASSERT_EQ(v.size(), 6u) << c.what;
        const int order[6] = {0, 1, 2, 2, 3, 0};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[size_t(i)].colour, c.expect[order[i]]) << std::hex << c.what << " " << i;
    }
}

// Null text, empty text and a font with no texture each have to end without a vertex. The texture
// case is tried through the plain, the gradient and the turned form.
TEST_F(FontDrawTest, NothingIsDrawnWithoutATextureOrText) {
    const auto ab = Codes(U"AB");
    font->DrawString(0, 0, nullptr, 0xFFFFFF, 1.0f);
    font->DrawString(0, 0, Codes(U"").data(), 0xFFFFFF, 1.0f);
    EXPECT_TRUE(Drawn().empty());

    font->page = nullptr;  // and no texture of its own
    font->DrawString(0, 0, ab.data(), 0xFFFFFF, 1.0f);
    font->DrawStringColour(0, 0, ab.data(), 1, 2, 3, 4, 1.0f);
    font->DrawStringTransformed(0, 0, ab.data(), 1, 1, 45, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(FontDrawTest, OwnTextureIsDrawnFromWithoutAPageAndFreedWithThePageOverIt) {
    font->ownTexture = graphicstest::MakeFilledTexture(16, 16, 0xFFFFFFFFu);
    ASSERT_GE(font->ownTexture, 0);
    font->page = nullptr;
    EXPECT_EQ(font->TextureSlot(), font->ownTexture);
    const auto a = Codes(U"A");
    font->DrawString(0, 0, a.data(), 0xFFFFFF, 1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Vertex 2 is the bottom-right corner of 'A', 5 texels wide from x 0, hence 5 / 16. Had the
    // page still been applied, the 8 texels of its corner would be added.
    EXPECT_NEAR(v[2].u, 5.0f / 16, 1e-6) << "no page offset: glyph texels on the own texture";

    // A page over the own texture goes with it.
    const int32_t own = font->ownTexture;
    font->pageStore.texture = int16_t(own);
    font->page = &font->pageStore;
    font->FreeTexture();
    EXPECT_EQ(font->ownTexture, -1);
    EXPECT_EQ(font->page, nullptr);
    EXPECT_FALSE(Texture_Exists(own));
}

TEST_F(FontDrawTest, GradientCornersMergeAlongTheMeasuredWidth) {
    // Width 6 + 5 = 11: 'A' spans 0..6/11, 'B' 6/11..1.
    const auto ab = Codes(U"AB");
    // The colours run clockwise from the top-left: red, green, blue, black. The amounts follow the
    // pen's advance and not the quad's edges: 'B' is drawn from 6 to 10 but coloured up to 11 /
    // 11. The right corners of 'A' and the left corners of 'B' take the same amount, so the
    // gradient has no step between glyphs.
    font->DrawStringColour(0, 0, ab.data(), 0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // merge(red, green, 6/11): red 115.9 -> 116, green 139.1 -> 139; merge(black, blue, 6/11): blue 139.
    const uint32_t a[4] = {0xFF0000FFu, 0xFF008B74u, 0xFF8B0000u, 0xFF000000u};
    const uint32_t b[4] = {0xFF008B74u, 0xFF00FF00u, 0xFFFF0000u, 0xFF8B0000u};
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[size_t(i)].colour, a[order[i]]) << std::hex << "'A' " << i;
        EXPECT_EQ(v[size_t(6 + i)].colour, b[order[i]]) << std::hex << "'B' " << i;
    }
}

TEST_F(FontDrawTest, GradientAmountsStayInsideTheColoursWhenTheWidthIsTruncated) {
    // Three glyphs of shift 5 at x scale 1.5 measure 21 but reach 22.5: the
    // last corner would be 107% of the way and spill out of the red byte.
    Adopt(*font, {{'A', 0, 0, 5, 9, 5, 0}});
    font->scaleX = 1.5f;
    const auto aaa = Codes(U"AAA");
    font->DrawStringColour(0, 0, aaa.data(), 0x000000, 0x0000FF, 0x0000FF, 0x000000, 1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 18u);
    // Without a limit the red value would be 255 x 22.5 / 21, about 273, which no longer fits its
    // byte. The amount stops at 1, which gives exactly 255. Vertices 12 + 1 and 12 + 2 are the
    // right-hand corners of the third quad.
    EXPECT_EQ(v[12 + 1].colour, 0xFF0000FFu) << std::hex << "top-right of the last glyph";
    EXPECT_EQ(v[12 + 2].colour, 0xFF0000FFu) << std::hex << "bottom-right of the last glyph";
}

TEST_F(FontDrawTest, GradientCarriesCornerIdsAndAlpha) {
    Draw_SetCornerId(true);
    const auto a = Codes(U"A");
    font->DrawStringColour(0, 0, a.data(), 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0.5f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // The ids are written after the colours are merged, with the same bit pattern as for a plain
    // string, and alpha 0.5 gives 0x7F. Vertex 4 is read for the bottom-left corner because vertex
    // 3 repeats vertex 2.
    EXPECT_EQ(v[0].colour, 0x7FFEFFFEu);
    EXPECT_EQ(v[1].colour, 0x7FFEFFFFu);
    EXPECT_EQ(v[2].colour, 0x7FFFFFFEu);
    EXPECT_EQ(v[4].colour, 0x7FFFFFFFu);
}

// Corner 0 is the glyph's own top-left, wherever the turn puts it on screen. At 90 degrees and x
// scale 2, 'A' starts at y 100 - 1 x 2 = 98 and ends 5 x 2 higher at 88, with its 9 rows running
// right to x 109; 'B' starts at 100 - 6 x 2 = 88. The pad is applied along the screen axes and
// does not turn with the string.
TEST_F(FontDrawTest, TurnedStringsBuildQuadsAlongTheTurnedAxes) {
    const auto ab = Codes(U"AB");
    uint32_t white[4];
    Same4(0xFFFFFFFFu, white);
    const float uvA[4] = {8.0f / 64, 4.0f / 32, 13.0f / 64, 13.0f / 32};
    const float uvB[4] = {14.0f / 64, 4.0f / 32, 18.0f / 64, 11.0f / 32};
    const struct {
        const char* what;
        float pad;
        int32_t ascender;
        Point a[4], b[4];
    } cases[] = {
        // A quarter turn: along the line is up the screen (0, -2), down the glyph is (1, 0).
        {"quarter turn", 0.0f, 0,
         {{100, 98}, {100, 88}, {109, 88}, {109, 98}},
         {{100, 88}, {100, 80}, {107, 80}, {107, 88}}},
        {"pad: top corners less, bottom corners more on both axes", 0.5f, 0,
         {{99.5f, 97.5f}, {99.5f, 87.5f}, {109.5f, 88.5f}, {109.5f, 98.5f}},
         {{99.5f, 87.5f}, {99.5f, 79.5f}, {107.5f, 80.5f}, {107.5f, 88.5f}}},
        {"ascender moves the origin against down", 0.0f, 3,
         {{97, 98}, {97, 88}, {106, 88}, {106, 98}},
         {{97, 88}, {97, 80}, {104, 80}, {104, 88}}},
    };
    for (const auto& c : cases) {
        font->pad = c.pad;
        font->ascenderOffset = c.ascender;
        font->DrawStringTransformed(100, 100, ab.data(), 2.0f, 1.0f, 90.0f, 0xFFFFFF, 1.0f);
        const auto v = Drawn();
        ASSERT_EQ(v.size(), 12u) << c.what;
        const float pa[4] = {uvA[0] - c.pad / 64, uvA[1] - c.pad / 32, uvA[2] + c.pad / 64, uvA[3] + c.pad / 32};
        const float pb[4] = {uvB[0] - c.pad / 64, uvB[1] - c.pad / 32, uvB[2] + c.pad / 64, uvB[3] + c.pad / 32};
        SCOPED_TRACE(c.what);
        ExpectQuad(v, 0, c.a, pa, white);
        ExpectQuad(v, 1, c.b, pb, white);
    }
}

// Angles nearer to zero than 0.001 degrees take the unturned path, with the scales of the call.
// The left edge of 'A' is 10 + 1 x 2 = 12 and the top 20 - 2 x 1.5 = 17; the font's scale of 5
// would give 15 and 10.
TEST_F(FontDrawTest, SmallAnglesDrawUnturnedWithTheGivenScalesInPlaceOfTheFonts) {
    const auto ab = Codes(U"AB");
    font->scaleX = 5.0f;  // not used by the transformed forms
    font->scaleY = 5.0f;
    font->ascenderOffset = 2;
    for (float angle : {0.0f, 0.0009f, -0.0009f}) {
        font->DrawStringTransformed(10, 20, ab.data(), 2.0f, 1.5f, angle, 0xFFFFFF, 1.0f);
        const auto v = Drawn();
        ASSERT_EQ(v.size(), 12u);
        uint32_t white[4];
        Same4(0xFFFFFFFFu, white);
        const Point a[4] = {{12, 17}, {22, 17}, {22, 30.5f}, {12, 30.5f}};
        const float uvA[4] = {8.0f / 64, 4.0f / 32, 13.0f / 64, 13.0f / 32};
        SCOPED_TRACE(angle);
        ExpectQuad(v, 0, a, uvA, white);
        EXPECT_FLOAT_EQ(v[6].x, 22.0f) << "'B' at pen 10 + 6 x 2";
    }
    // At 0.001 degrees the string turns.
    font->DrawStringTransformed(10, 20, ab.data(), 2.0f, 1.5f, 0.001f, 0xFFFFFF, 1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // The top edge is 10 long, so this turn lifts its end by about 10 x sin(0.001 degrees) =
    // 0.00017. That is below the 0.001 tolerance of ExpectQuad, hence the direct comparison of the
    // two y values.
    EXPECT_NE(v[1].y, v[0].y) << "the top edge is no longer level";
}

// The call's x scale is 3 while the font's stays 1. The width has to be measured at the same scale
// as the advance, otherwise the line would reach the second colour too early or too late.
TEST_F(FontDrawTest, TurnedGradientSpansTheLine) {
    const auto ab = Codes(U"AB");
    font->DrawStringTransformedColour(0, 0, ab.data(), 3.0f, 3.0f, 30.0f, 0x0000FF, 0x00FF00, 0xFF0000, 0x000000,
                                      1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu) << std::hex << "the line starts at the first colour";
    EXPECT_EQ(v[6 + 1].colour, 0xFF00FF00u) << std::hex << "and ends at the second, whatever the x scale";
    EXPECT_EQ(v[6 + 2].colour, 0xFFFF0000u) << std::hex;
}

// ---------------------------------------------------------------------------
// Sprite fonts

// A sprite font glyph: code, frame, shift and offset.
struct Shape {
    int32_t code, frame, shift, offset;
};
// Needed to compare whole vectors of Shape with EXPECT_EQ.
bool operator==(const Shape& a, const Shape& b) {
    return a.code == b.code && a.frame == b.frame && a.shift == b.shift && a.offset == b.offset;
}
// GoogleTest finds this overload through the argument's namespace and uses it for failure
// messages, which would otherwise show raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << "{" << s.code << " frame " << s.frame << " shift " << s.shift << " offset " << s.offset << "}";
}

// Three 8 x 6 frames: frame 0 opaque in columns 2..4, frame 1 everywhere,
// frame 2 nowhere.
class SpriteFontTest : public FontDrawTest {
protected:
    void SetUp() override {
        FontDrawTest::SetUp();
        if (HasFatalFailure()) return;
        // One strip, 24 pixels wide, holds the three frames side by side, so frame f covers
        // columns 8f to 8f + 7. Frame 2 is left fully transparent to give a frame without any
        // opaque extent.
        std::vector<uint32_t> pixels(24 * 6, 0x00000000u);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 2; x <= 4; ++x) pixels[size_t(y * 24 + x)] = 0xFF0000FFu;
            for (int32_t x = 8; x < 16; ++x) pixels[size_t(y * 24 + x)] = 0xFF00FF00u;
        }
        sprite = new CSprite();
        ASSERT_TRUE(sprite->LoadFromPixels(pixels.data(), 24, 6, 3, false, false, false, 0, 0, true));
        ASSERT_EQ(sprite->frameCount, 3);
        ASSERT_EQ(sprite->width, 8);
        // A sprite that is present in the table but has no frames, for the test of refused fonts.
        empty = new CSprite();
        // The sprite table owns them from here.
        ASSERT_TRUE(Sprite_Reset(kEmptySprite + 1));
        Sprite_Put(kSprite, sprite);
        Sprite_Put(kEmptySprite, empty);
        savedOrtho_ = Graphics_OrthoProjection;
        Graphics_OrthoProjection = true;  // no culling against a view
    }
    void TearDown() override {
        Graphics_OrthoProjection = savedOrtho_;
        // Drawn frames may still be in the batch, so it is flushed before the sprites go. The
        // table frees both sprites, so the pointers are cleared and not deleted.
        Batch_Flush();
        Sprite_FreeAll();
        sprite = empty = nullptr;
        FontDrawTest::TearDown();
    }

    // In a sprite font the glyph's width field holds the frame number, which is why it lands in
    // Shape's frame member. The result is in table order, sorted by code, so the space comes
    // first.
    std::vector<Shape> Shapes(const CFontTK& f) {
        std::vector<Shape> out;
        for (int32_t i = 0; i < f.glyphCount; ++i)
            out.push_back({f.glyphs[i].character, f.glyphs[i].width, f.glyphs[i].shift, f.glyphs[i].offset});
        return out;
    }

    static constexpr int32_t kSprite = 7, kEmptySprite = 8;
    CSprite* sprite = nullptr;
    CSprite* empty = nullptr;

private:
    bool savedOrtho_ = false;
};

TEST_F(SpriteFontTest, FramesStandForCharactersWithTheAddedSpace) {
    CFontTK f;
    using S = Shape;  // short rows
    // A proportional shift is the opaque width plus the separation, and the offset moves the first
    // opaque column to the pen: frame 0 covers columns 2 to 4, giving 3 + 1 = 4 and -2. The added
    // space takes the widest shift among the glyphs made, so "z" gives 3 + 2 = 5 and not the
    // sprite's 8. Its frame number is the count of those glyphs, which may match a real frame, as
    // the 1 for "z" does.
    const struct {
        const char* what;
        const char* characters;
        bool proportional;
        int32_t separation;
        std::vector<Shape> expect;
    } cases[] = {
        {"proportional: opaque extents, the space as wide as the widest", "ABC", true, 1,
         {S{' ', 3, 9, 0}, S{'A', 0, 4, -2}, S{'B', 1, 9, 0}, S{'C', 2, 1, 0}}},
        {"fixed: the sprite's width", "ABC", false, 1,
         {S{' ', 3, 9, 0}, S{'A', 0, 9, 0}, S{'B', 1, 9, 0}, S{'C', 2, 9, 0}}},
        {"more characters than frames: one glyph a frame", "ABCDE", false, 0,
         {S{' ', 3, 8, 0}, S{'A', 0, 8, 0}, S{'B', 1, 8, 0}, S{'C', 2, 8, 0}}},
        {"a space of the string keeps its frame", "A B", true, 0,
         {S{' ', 1, 8, 0}, S{'A', 0, 3, -2}, S{'B', 2, 0, 0}}},
        {"fewer characters than frames", "z", true, 2, {S{' ', 1, 5, 0}, S{'z', 0, 5, -2}}},
        {"UTF-8 characters", "\xC3\xA9", false, 0, {S{' ', 1, 8, 0}, S{0xE9, 0, 8, 0}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.CreateFromSprite(kSprite, c.characters, c.proportional, c.separation)) << c.what;
        EXPECT_EQ(Shapes(f), c.expect) << c.what;
        EXPECT_EQ(f.sprite, kSprite) << c.what;
        EXPECT_EQ(f.maxHeight, 6) << c.what;
        EXPECT_EQ(f.first, 32) << c.what << ": the lowest code";
        // last follows from the number of glyphs and not from the highest code: the font with 0xE9
        // has two glyphs and ends at 34.
        EXPECT_EQ(f.last, 32 + f.glyphCount) << c.what;
    }
    EXPECT_EQ(f.FindGlyph('D'), nullptr) << "no frame was left for D";
}

// Three codes and the added space make four glyphs, so last is 32 + 4 = 36. '1' is code 49, the
// second in the list, and therefore stands for frame 1, again read from the width field.
TEST_F(SpriteFontTest, CodesFromAFirstCharacter) {
    CFontTK f;
    const int32_t codes[] = {48, 49, 50};
    ASSERT_TRUE(f.CreateFromSpriteCodes(kSprite, codes, 3, false, 0));
    ASSERT_EQ(f.glyphCount, 4);
    EXPECT_EQ(f.first, 32);
    EXPECT_EQ(f.last, 36);
    EXPECT_EQ(f.FindGlyph('1')->width, 1);
}

TEST_F(SpriteFontTest, NoFontFromAMissingOrFramelessSprite) {
    CFontTK f;
    // A working font is made first, so the checks below show that a refused call also clears the
    // earlier glyphs and sprite index. The indices cover a sprite without frames, one past the
    // table's end and a negative one.
    ASSERT_TRUE(f.CreateFromSprite(kSprite, "AB", false, 0));
    for (int32_t index : {kEmptySprite, 99, -1}) {
        EXPECT_FALSE(f.CreateFromSprite(index, "AB", false, 0)) << index;
        EXPECT_EQ(f.glyphCount, 0) << index;
        EXPECT_EQ(f.sprite, -1) << index;
    }
}

// The space of this string owns frame 1 and is still not drawn, so it is the code that decides.
// 'B' stands for the fully transparent frame 2, which does produce a quad, but its shift of 0
// leaves the pen at 32 for the last 'A'.
TEST_F(SpriteFontTest, FramesAreDrawnAtThePenMovedByTheOffsetAndSpacesAreNot) {
    CFontTK f;
    ASSERT_TRUE(f.CreateFromSprite(kSprite, "A B", true, 0));
    f.scaleX = 2.0f;
    f.scaleY = 0.5f;
    const auto text = Codes(U"A BA");
    f.DrawString(10, 20, text.data(), 0x00FF00, 0.5f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 18u) << "three frames; the space only advances";
    // 'A' (shift 3, offset -2): its frame from 10 - 4, 16 wide and 3 high.
    EXPECT_FLOAT_EQ(v[0].x, 6.0f);
    EXPECT_FLOAT_EQ(v[0].y, 20.0f);
    EXPECT_FLOAT_EQ(v[1].x, 22.0f);
    EXPECT_FLOAT_EQ(v[2].y, 23.0f);
    EXPECT_EQ(v[0].colour, 0x7F00FF00u) << std::hex;
    // Pen 10 + 3 x 2, then the space's 8 x 2: 'B' (frame 2, shift 0) at 32, 'A' again at 32 - 4.
    EXPECT_FLOAT_EQ(v[6].x, 32.0f);
    EXPECT_FLOAT_EQ(v[12].x, 28.0f);
}

// The frame is 8 wide with offset 0, so a quarter turn takes its top edge from (50, 50) to (50,
// 42), and the shift of 8 moves the pen to the same point for the second frame.
TEST_F(SpriteFontTest, TurnedFramesTurnAboutTheirPenPoint) {
    CFontTK f;
    ASSERT_TRUE(f.CreateFromSprite(kSprite, "B", false, 0));
    const auto text = Codes(U"BB");
    f.DrawStringTransformed(50, 50, text.data(), 1.0f, 1.0f, 90.0f, 0xFFFFFF, 1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Frame top-left at the pen; a quarter turn takes its top edge up the screen.
    EXPECT_NEAR(v[0].x, 50.0f, 1e-3);
    EXPECT_NEAR(v[0].y, 50.0f, 1e-3);
    EXPECT_NEAR(v[1].x, 50.0f, 1e-3);
    EXPECT_NEAR(v[1].y, 42.0f, 1e-3);
    // The second frame starts one shift (8) up.
    EXPECT_NEAR(v[6].x, 50.0f, 1e-3);
    EXPECT_NEAR(v[6].y, 42.0f, 1e-3);
}

TEST_F(SpriteFontTest, GradientFramesTakeTheirCornerColours) {
    CFontTK f;
    ASSERT_TRUE(f.CreateFromSprite(kSprite, "B", false, 0));
    const auto text = Codes(U"BB");
    f.DrawStringColour(0, 0, text.data(), 0x0000FF, 0x00FF00, 0x00FF00, 0x0000FF, 1.0f);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu) << std::hex << "first frame's top-left: the first colour";
    EXPECT_EQ(v[6 + 1].colour, 0xFF00FF00u) << std::hex << "last frame's top-right: the second";
    // Two shifts of 8 make a width of 16, so the first frame's right edge lies at 8 / 16. Merged
    // colours are rounded, giving 0x80, whereas an alpha of 0.5 is truncated to 0x7F.
    EXPECT_EQ(v[1].colour, 0xFF008080u) << std::hex << "half way: 127.5 rounds to even 128 on both";
}

}  // namespace test_font
