// The built-in default fonts on the recording device: which one the game's
// mode makes and when, their fields, their glyph tables against their
// images (every box inside the image and clear of the others, each glyph's
// ink inside its own box, every printable character drawn and told apart),
// the texture made from the image, and how they measure and draw.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/font/DefaultFontData.h"
#include "engine/font/Font.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_default_font {

// Makes each built-in font under its game mode and checks its fields, glyph boxes, texture and
// drawn quads against the kFonts table and against the image data. Font_CreateDefault keeps one
// font at a time and returns it until Font_DestroyDefault is called. Loops over kFonts therefore
// destroy the font at the end of each round, or the next mode would get the previous font again.
// The texture checks read the pixels back from the device and compare alpha only, after making
// sure that the colour is white.
struct Expected {
    uint8_t mode;
    const char* name;
    float size;
    bool bold;
    int32_t first, last, glyphCount, antialias, charset;
    float pad;
};
// The glyph count follows from the range, as 136 - 32 + 1 = 105 and 127 - 32 + 1 = 96, so the
// three numbers must change together.
const Expected kFonts[] = {
    {0, "debug", 10, false, 32, 136, 105, 3, 0, 0.5f},
    {1, "DejaVu Sans Mono", 11, true, 32, 127, 96, 2, 1, 0.0f},
};

// Fixture that restores the global game mode and destroys the default font after each test, also
// when an ASSERT ended the test before its own destroy call.
class DefaultFontTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        savedMode_ = Version2Mode;
        Draw_ResetState();
    }
    void TearDown() override {
        // Quads still pending use the font's texture, so they are flushed before the font and its
        // texture go.
        Batch_Flush();
        Font_DestroyDefault();
        Batch_ReleaseResources();
        Draw_ResetState();
        Version2Mode = savedMode_;
        DeviceTest::TearDown();
    }

    // The mode is read only when a font is really made; while one exists this returns that font,
    // and just the global mode changes.
    CFontTK* Create(uint8_t mode) {
        Version2Mode = mode;
        return Font_CreateDefault();
    }

    // The font's texture as alpha, one byte a texel; every texel must be white.
    std::vector<uint8_t> TextureAlpha(const CFontTK& font) {
        // Uses EXPECT with an early return because ASSERT works only in functions that return
        // void. The empty result then fails the size check of the caller.
        GPUTexture* t = Texture_GetHandle(font.TextureSlot());
        EXPECT_NE(t, nullptr);
        if (!t) return {};
        uint8_t* back = Texture_ReadPixels(t, 0, 0, font.textureWidth, font.textureHeight);
        EXPECT_NE(back, nullptr);
        if (!back) return {};
        std::vector<uint8_t> alpha(static_cast<size_t>(font.textureWidth) * font.textureHeight);
        // Counted and checked once, so a wrong texture gives one failure instead of one per texel.
        int32_t notWhite = 0;
        for (size_t i = 0; i < alpha.size(); ++i) {
            if (back[i * 4] != 255 || back[i * 4 + 1] != 255 || back[i * 4 + 2] != 255) ++notWhite;
            // Four bytes a texel with alpha last: texel 2 has its alpha at byte 2 * 4 + 3 = 11.
            alpha[i] = back[i * 4 + 3];
        }
        EXPECT_EQ(notWhite, 0) << "texels that are not white";
        // The buffer from Texture_ReadPixels belongs to the caller.
        MM_FREE(back);
        return alpha;
    }

    // Every vertex drawn since the last call.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*dev); }

private:
    uint8_t savedMode_ = 0;
};

// The box's texels, row by row.
std::vector<uint8_t> BoxTexels(const std::vector<uint8_t>& alpha, int32_t width, const FontGlyph& g) {
    // The result is flat and does not hold the box's size, so two glyphs compare equal when their
    // texels match in number and value.
    std::vector<uint8_t> texels;
    for (int32_t y = g.y; y < g.y + g.height; ++y)
        for (int32_t x = g.x; x < g.x + g.width; ++x) texels.push_back(alpha[static_cast<size_t>(y) * width + x]);
    return texels;
}

// Even the faintest alpha counts as ink, so a blank glyph must be zero throughout.
bool HasInk(const std::vector<uint8_t>& texels) {
    for (uint8_t a : texels)
        if (a != 0) return true;
    return false;
}

TEST_F(DefaultFontTest, TheGameModeChoosesTheFontAndItsFields) {
    for (const Expected& e : kFonts) {
        SCOPED_TRACE(e.name);
        CFontTK* font = Create(e.mode);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->name, nullptr);
        EXPECT_STREQ(font->name, e.name);
        EXPECT_EQ(font->size, e.size);
        EXPECT_EQ(font->bold, e.bold);
        EXPECT_FALSE(font->italic);
        EXPECT_EQ(font->first, e.first);
        EXPECT_EQ(font->last, e.last);
        EXPECT_EQ(font->glyphCount, e.glyphCount);
        EXPECT_EQ(font->antialias, e.antialias);
        EXPECT_EQ(font->charset, e.charset);
        EXPECT_EQ(font->pad, e.pad);
        EXPECT_EQ(font->scaleX, 1.0f);
        EXPECT_EQ(font->scaleY, 1.0f);
        EXPECT_EQ(font->sprite, -1);
        EXPECT_EQ(font->ascenderOffset, 0);
        EXPECT_EQ(font->cache, nullptr);
        // Its own texture, and a page over the whole of it.
        ASSERT_GE(font->ownTexture, 0);
        // The page pointer refers to storage inside the font object itself, so it lives exactly as
        // long as the font.
        ASSERT_EQ(font->page, &font->pageStore);
        EXPECT_EQ(font->page->texture, font->ownTexture);
        EXPECT_EQ(font->TextureSlot(), font->ownTexture);
        EXPECT_EQ(font->page->x, 0);
        EXPECT_EQ(font->page->y, 0);
        EXPECT_EQ(font->page->width, font->textureWidth);
        EXPECT_EQ(font->page->height, font->textureHeight);
        const TextureSlot* slot = Texture_GetSlot(font->ownTexture);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->inUse);
        EXPECT_EQ(slot->width, font->textureWidth);
        EXPECT_EQ(slot->height, font->textureHeight);
        // The image size is pinned for the legacy font only; the other one just has to agree with
        // its page and its texture slot.
        if (e.mode == 0) {
            EXPECT_EQ(font->textureWidth, 256);
            EXPECT_EQ(font->textureHeight, 128);
        }
        Font_DestroyDefault();
    }
}

TEST_F(DefaultFontTest, MadeOnceUntilDestroyedWhichFreesItsTexture) {
    EXPECT_EQ(Font_GetDefault(), nullptr);
    CFontTK* legacy = Create(0);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(Font_GetDefault(), legacy);
    // Later calls give the same font, whatever the mode is by then.
    EXPECT_EQ(Create(1), legacy);
    EXPECT_STREQ(Font_GetDefault()->name, "debug");
    // Copied out first, because the font object must not be read once it has been destroyed.
    const int32_t slot = legacy->ownTexture;
    Font_DestroyDefault();
    EXPECT_EQ(Font_GetDefault(), nullptr);
    // Either outcome passes: no slot under that number, or a slot no longer in use.
    EXPECT_FALSE(Texture_GetSlot(slot) && Texture_GetSlot(slot)->inUse) << "the font's texture outlived it";
    Font_DestroyDefault();  // nothing left to destroy
    // After the destroy the mode counts again, so the same call now makes the other font.
    CFontTK* v2 = Create(1);
    ASSERT_NE(v2, nullptr);
    EXPECT_STREQ(v2->name, "DejaVu Sans Mono");
}

// Checks that glyph i stands for code first + i without gaps, and that all glyphs share the
// advance of glyph 0 and the height of the line.
TEST_F(DefaultFontTest, GlyphTablesCoverTheRangeOneMonospacedAdvanceALineHigh) {
    for (const Expected& e : kFonts) {
        SCOPED_TRACE(e.name);
        CFontTK* font = Create(e.mode);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->glyphCount, e.last - e.first + 1);
        const int32_t advance = font->glyphs[0].shift;
        EXPECT_GT(advance, 4);
        EXPECT_GT(font->maxHeight, advance);
        for (int32_t i = 0; i < font->glyphCount; ++i) {
            const FontGlyph& g = font->glyphs[i];
            SCOPED_TRACE(g.character);
            EXPECT_EQ(g.character, e.first + i);
            EXPECT_EQ(g.shift, advance);
            EXPECT_EQ(g.height, font->maxHeight);
            EXPECT_EQ(g.kerningCount, 0) << "a monospaced face has no kerning";
            // The legacy boxes fill the pen cell exactly. The others are cut to the ink, so their
            // offset and width vary and may pass the cell by one texel on either side.
            if (e.mode == 0) {
                EXPECT_EQ(g.width, g.shift);
                EXPECT_EQ(g.offset, 0);
            } else {
                // Tight across: the box stays within a step of the pen cell.
                EXPECT_GE(g.offset, -1);
                EXPECT_LE(g.offset + g.width, advance + 1);
            }
        }
        Font_DestroyDefault();
    }
}

TEST_F(DefaultFontTest, BoxesLieInsideTheImageClearOfEachOtherBeyondThePad) {
    for (const Expected& e : kFonts) {
        SCOPED_TRACE(e.name);
        CFontTK* font = Create(e.mode);
        ASSERT_NE(font, nullptr);
        // A texel ring around every box: what the pad and filtering may reach.
        std::vector<int32_t> owner(static_cast<size_t>(font->textureWidth) * font->textureHeight, -1);
        for (int32_t i = 0; i < font->glyphCount; ++i) {
            const FontGlyph& g = font->glyphs[i];
            SCOPED_TRACE(g.character);
            // These four checks must stop the test before the loops below, which index owner with
            // the ring's coordinates and would otherwise leave the array.
            ASSERT_GE(g.x - 1, 0);
            ASSERT_GE(g.y - 1, 0);
            ASSERT_LE(g.x + g.width + 1, font->textureWidth);
            ASSERT_LE(g.y + g.height + 1, font->textureHeight);
            for (int32_t y = g.y - 1; y < g.y + g.height + 1; ++y) {
                for (int32_t x = g.x - 1; x < g.x + g.width + 1; ++x) {
                    const bool inside = x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height;
                    int32_t& o = owner[static_cast<size_t>(y) * font->textureWidth + x];
                    // Rings may touch rings, never a box.
                    if (inside) {
                        // Requires a free texel, so a box may not cover an earlier ring either.
                        // Two boxes thus keep at least one texel between them: if one ends before
                        // column 10, its neighbour can start at 11 and they share the ring in
                        // column 10.
                        ASSERT_EQ(o, -1) << "box overlaps glyph " << o << " at " << x << "," << y;
                        o = g.character;
                    } else {
                        ASSERT_TRUE(o == -1 || o == -2) << "ring over glyph " << o << " at " << x << "," << y;
                        o = -2;
                    }
                }
            }
        }
        Font_DestroyDefault();
    }
}

TEST_F(DefaultFontTest, TheTextureHoldsEachGlyphInsideItsBoxAndEveryPrintableCharacterDiffers) {
    for (const Expected& e : kFonts) {
        SCOPED_TRACE(e.name);
        CFontTK* font = Create(e.mode);
        ASSERT_NE(font, nullptr);
        const std::vector<uint8_t> alpha = TextureAlpha(*font);
        ASSERT_EQ(alpha.size(), static_cast<size_t>(font->textureWidth) * font->textureHeight);

        // No ink outside the boxes.
        std::vector<bool> boxed(alpha.size(), false);
        for (int32_t i = 0; i < font->glyphCount; ++i) {
            const FontGlyph& g = font->glyphs[i];
            for (int32_t y = g.y; y < g.y + g.height; ++y)
                for (int32_t x = g.x; x < g.x + g.width; ++x) boxed[static_cast<size_t>(y) * font->textureWidth + x] = true;
        }
        int32_t stray = 0;
        for (size_t i = 0; i < alpha.size(); ++i)
            if (!boxed[i] && alpha[i] != 0) ++stray;
        EXPECT_EQ(stray, 0) << "texels with ink outside every box";

        // Space and the codes without a printable glyph are blank; the
        // printable ASCII characters all have ink, each its own.
        std::set<std::vector<uint8_t>> seen;
        for (int32_t i = 0; i < font->glyphCount; ++i) {
            const FontGlyph& g = font->glyphs[i];
            SCOPED_TRACE(g.character);
            const std::vector<uint8_t> texels = BoxTexels(alpha, font->textureWidth, g);
            // Codes 33 to 126, which are 94 characters. Space, 127 and the codes up to 136 in the
            // legacy font must be blank.
            const bool printable = g.character > 32 && g.character < 127;
            EXPECT_EQ(HasInk(texels), printable);
            if (printable) {
                // The set refuses a texel list it already holds, which is how two characters with
                // the same picture show up.
                EXPECT_TRUE(seen.insert(texels).second) << "drawn like another character";
            }
        }
        // Fails as well when a printable character is absent from the table, which the loop alone
        // would not notice.
        EXPECT_EQ(seen.size(), 94u);
        Font_DestroyDefault();
    }
}

TEST_F(DefaultFontTest, TheLegacyImageIsTheLegacyFontsTexture) {
    int32_t w = 0, h = 0;
    const uint8_t* image = DefaultFont_LegacyImage(&w, &h);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 128);
    // Both size outputs may be null, and each call returns the same image.
    EXPECT_EQ(DefaultFont_LegacyImage(nullptr, nullptr), image);
    CFontTK* font = Create(0);
    ASSERT_NE(font, nullptr);
    const std::vector<uint8_t> alpha = TextureAlpha(*font);
    ASSERT_EQ(alpha.size(), static_cast<size_t>(w) * h);
    // The image holds one byte a texel, equal to the alpha read back, so the two compare byte for
    // byte.
    EXPECT_EQ(std::memcmp(alpha.data(), image, alpha.size()), 0);
}

// Walks the packed glyph words from entry to entry, since their lengths differ.
TEST_F(DefaultFontTest, TheVersion2RecordIsWholeAndInCodeOrder) {
    const DefaultFontRecord& r = DefaultFont_Version2Record();
    EXPECT_STREQ(r.name, "DejaVu Sans Mono");
    // The low 16 bits of the range word hold the first character code.
    EXPECT_EQ(r.rangeWord & 0xFFFFu, 32u);
    int32_t at = 0, previous = -1;
    for (int32_t g = 0; g < r.glyphCount; ++g) {
        // The eight fixed words must lie inside the table before word 7 of the entry is read.
        ASSERT_LE(at + 8, r.glyphWordCount);
        EXPECT_GT(r.glyphWords[at], previous);
        previous = r.glyphWords[at];
        // Word 7 counts the two-word items that follow the fixed part: with none the entry takes 8
        // words, with three it takes 8 + 2 * 3 = 14.
        at += 8 + 2 * r.glyphWords[at + 7];
    }
    // Ending exactly at the word count shows that no entry was cut short and no words are left
    // over.
    EXPECT_EQ(at, r.glyphWordCount);
    EXPECT_EQ(previous, r.last);
    // A PNG of white texels with coverage alpha.
    ASSERT_GE(r.pngSize, 8);
    // The eight bytes are the PNG signature, and the size check before it keeps the comparison
    // inside the data.
    EXPECT_EQ(std::memcmp(r.png, "\x89PNG\r\n\x1a\n", 8), 0);
}

TEST_F(DefaultFontTest, MeasuresByTheAdvanceAndTheLineHeight) {
    // Texts are arrays of character codes ended by 0.
    const int32_t hello[] = {'H', 'e', 'l', 'l', 'o', 0};
    const int32_t empty[] = {0};
    for (const Expected& e : kFonts) {
        SCOPED_TRACE(e.name);
        CFontTK* font = Create(e.mode);
        ASSERT_NE(font, nullptr);
        const int32_t advance = font->GetCharWidth('H');
        EXPECT_EQ(font->GetCharWidth('i'), advance);
        // Five equal advances and nothing more, since the fonts have no kerning.
        EXPECT_EQ(font->TextWidth(hello), 5 * advance);
        EXPECT_EQ(font->TextWidth(empty), 0);
        EXPECT_EQ(font->TextHeight(hello), font->maxHeight);
        Font_DestroyDefault();
    }
}

TEST_F(DefaultFontTest, DrawsGlyphQuadsFromItsPageWithTheLegacyPad) {
    const int32_t text[] = {'A', 'b', 0};
    for (const Expected& e : kFonts) {
        SCOPED_TRACE(e.name);
        CFontTK* font = Create(e.mode);
        ASSERT_NE(font, nullptr);
        const TextureSlot* slot = Texture_GetSlot(font->TextureSlot());
        ASSERT_NE(slot, nullptr);
        dev->ClearRecords();
        font->DrawString(10, 20, text, 0x0000FF, 1.0f);
        const std::vector<BatchVertex> v = Drawn();
        // Two glyphs at six vertices each; the terminating 0 draws nothing.
        ASSERT_EQ(v.size(), 12u);
        float pen = 10;
        for (int32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const FontGlyph* g = font->FindGlyph(text[k]);
            ASSERT_NE(g, nullptr);
            const BatchVertex& tl = v[6 * k];
            // In a glyph quad the third vertex is the bottom-right corner, and the first is the
            // top-left.
            const BatchVertex& br = v[6 * k + 2];
            const float p = font->pad;
            EXPECT_FLOAT_EQ(tl.x, pen + g->offset - p);
            EXPECT_FLOAT_EQ(tl.y, 20 - p);
            EXPECT_FLOAT_EQ(br.x, pen + g->offset + g->width + p);
            EXPECT_FLOAT_EQ(br.y, 20 + g->height + p);
            // The pad widens the quad and its texture box by the same amount, so a texel still
            // covers one pixel. At pad 0.5 a glyph 8 wide is drawn 9 wide from 9 texels, reaching
            // half a texel into the blank ring on each side.
            EXPECT_NEAR(tl.u, (g->x - p) * slot->texelWidth, 1e-6);
            EXPECT_NEAR(tl.v, (g->y - p) * slot->texelHeight, 1e-6);
            EXPECT_NEAR(br.u, (g->x + g->width + p) * slot->texelWidth, 1e-6);
            EXPECT_NEAR(br.v, (g->y + g->height + p) * slot->texelHeight, 1e-6);
            // The colour 0x0000FF at alpha 1.0 becomes 0xFF0000FF, with the alpha in the top byte.
            EXPECT_EQ(tl.colour, 0xFF0000FFu);
            // The pen moves by the advance, not by the box width or the pad, so padded quads of
            // neighbouring glyphs may overlap.
            pen += g->shift;
        }
        Font_DestroyDefault();
    }
}

}  // namespace test_default_font
