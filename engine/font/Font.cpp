// CFontTK: lifetime, glyph lookup, measuring and drawing.
#include "engine/font/Font.h"

#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/draw/LayerDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTurnThreshold = 0.001f;  // degrees
constexpr int32_t kSpaceCode = 32;

// Index of the glyph with this code in the sorted table, -1 when none.
int32_t SearchGlyph(const FontGlyph* glyphs, int32_t count, int32_t code) {
    // Records hold 16-bit codes: a code beyond them is in no font, rather
    // than matching the record its low bits would name.
    if (code < 0 || code > 0xFFFF) return -1;
    int32_t low = 0, high = count - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int32_t c = glyphs[mid].character;
        if (c == code) return mid;
        if (c < code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

// The glyph index a code is drawn with: its own, else U+25AF's, else -1.
int32_t GlyphIndexFor(const FontGlyph* glyphs, int32_t count, int32_t code) {
    const int32_t g = SearchGlyph(glyphs, count, code);
    if (g >= 0 || code == kFontMissingGlyph) return g;
    return SearchGlyph(glyphs, count, kFontMissingGlyph);
}

// How a run of glyphs is coloured: one colour for every corner, or a
// gradient across the run's measured width.
struct RunColours {
    bool gradient;
    uint32_t colour;      // the one colour
    uint32_t single[4];   // its corner words
    uint32_t corner[4];   // gradient: top-left, top-right, bottom-right, bottom-left
    float alpha;
    float width;          // the run's measured width, in the font's own scale
};

// Gradient amounts past the ends would spill into the next colour byte.
float Amount(float at, float width) {
    if (!(width > 0.0f)) return 0.0f;
    const float a = at / width;
    return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
}

// The gradient's colours at the corners of a glyph whose pen lies at p with
// advance a (both in the font's own scale) along the run.
void GradientCorners(const RunColours& rc, float p, float a, uint32_t out[4]) {
    const float from = Amount(p, rc.width), to = Amount(p + a, rc.width);
    out[0] = Colour_Merge(rc.corner[0], rc.corner[1], from);
    out[1] = Colour_Merge(rc.corner[0], rc.corner[1], to);
    out[2] = Colour_Merge(rc.corner[3], rc.corner[2], to);
    out[3] = Colour_Merge(rc.corner[3], rc.corner[2], from);
}

// The four vertex words of a glyph quad: colour, alpha byte and corner ids.
void QuadWords(const RunColours& rc, float p, float a, uint32_t out[4]) {
    if (!rc.gradient) {
        for (int32_t i = 0; i < 4; ++i) out[i] = rc.single[i];
        return;
    }
    GradientCorners(rc, p, a, out);
    for (int32_t i = 0; i < 4; ++i) out[i] = Colour_CornerWord(Colour_WithAlpha(out[i], rc.alpha), i);
}

// One run of glyphs: pen at (x, y) before the ascender shift, glyph scales,
// angle in degrees. Page and cache fonts write quads; sprite fonts draw frames.
void DrawRun(CFontTK& font, float x, float y, const int32_t* codes, float xs, float ys, float angle,
             const RunColours& rc) {
    if (!codes || font.glyphCount <= 0) return;
    const bool turned = std::fabs(angle) >= kTurnThreshold;
    float s = 0.0f, c = 1.0f;
    if (turned) {
        const float a = angle * kDegreesToRadians;
        CrMath_SinCosF(a, &s, &c);
        x -= s * ys * float(font.ascenderOffset);
        y -= c * ys * float(font.ascenderOffset);
    } else {
        y -= float(font.ascenderOffset) * ys;
    }
    // Unit steps along the line and down the glyph, scaled.
    const float rightX = c * xs, rightY = -s * xs;
    const float downX = s * ys, downY = c * ys;

    float pen = 0.0f;  // the run's advance so far in the font's own scale (gradient)
    if (font.sprite >= 0) {
        CSprite* sprite = Sprite_Get(font.sprite);
        if (!sprite) return;
        for (const int32_t* p = codes; *p; ++p) {
            const FontGlyph* g = font.FindGlyph(*p);
            if (!g) continue;
            if (g->character != kSpaceCode) {
                const float along = float(g->offset);
                const float gx = x + rightX * along, gy = y + rightY * along;
                if (rc.gradient) {
                    uint32_t cs[4];
                    GradientCorners(rc, pen, float(g->shift) * font.scaleX, cs);
                    sprite->DrawGeneral(g->width, 0.0f, 0.0f, float(sprite->width), float(sprite->height), gx, gy, xs,
                                        ys, turned ? angle : 0.0f, cs[0], cs[1], cs[2], cs[3], rc.alpha);
                } else {
                    sprite->DrawExt(float(g->width), gx, gy, xs, ys, turned ? angle : 0.0f, rc.colour, rc.alpha);
                }
            }
            pen += float(g->shift) * font.scaleX;
            x += rightX * float(g->shift);
            y += rightY * float(g->shift);
        }
        return;
    }

    TextureSlot* slot = Texture_GetSlot(font.TextureSlot());
    if (!slot || !slot->inUse || !slot->texture) return;
    const bool paged = font.page != nullptr;
    const float pageX = paged ? float(font.page->x) : 0.0f, pageY = paged ? float(font.page->y) : 0.0f;
    const float pad = font.pad, uvPad = paged ? font.pad : 0.0f;
    for (const int32_t* p = codes; *p; ++p) {
        const FontGlyph* g = font.FindGlyph(*p);
        if (!g) continue;
        const float w = float(g->width), h = float(g->height);
        // Pen moved to the glyph box along the line.
        const float ox = x + rightX * float(g->offset), oy = y + rightY * float(g->offset);
        float corners[8];
        if (turned) {
            corners[0] = ox - pad;
            corners[1] = oy - pad;
            corners[2] = ox + rightX * w - pad;
            corners[3] = oy + rightY * w - pad;
            corners[4] = ox + rightX * w + downX * h + pad;
            corners[5] = oy + rightY * w + downY * h + pad;
            corners[6] = ox + downX * h + pad;
            corners[7] = oy + downY * h + pad;
        } else {
            const float left = ox - pad, top = oy - pad, right = ox + w * xs + pad, bottom = oy + h * ys + pad;
            corners[0] = left, corners[1] = top;
            corners[2] = right, corners[3] = top;
            corners[4] = right, corners[5] = bottom;
            corners[6] = left, corners[7] = bottom;
        }
        const float u0 = pageX + float(g->x), v0 = pageY + float(g->y);
        const float uv[4] = {(u0 - uvPad) * slot->texelWidth, (v0 - uvPad) * slot->texelHeight,
                             (u0 + w + uvPad) * slot->texelWidth, (v0 + h + uvPad) * slot->texelHeight};
        uint32_t words[4];
        QuadWords(rc, pen, float(g->shift) * font.scaleX, words);
        if (!Graphics_WriteQuad4(slot->texture, corners, uv, words)) return;
        pen += float(g->shift) * font.scaleX;
        x += rightX * float(g->shift);
        y += rightY * float(g->shift);
    }
}

RunColours OneColour(uint32_t colour, float alpha) {
    RunColours rc{};
    rc.gradient = false;
    rc.colour = colour & 0xFFFFFFu;
    rc.alpha = alpha;
    Colour_QuadCorners(colour, alpha, rc.single);
    return rc;
}

RunColours Gradient(CFontTK& font, const int32_t* codes, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                    float alpha) {
    RunColours rc{};
    rc.gradient = true;
    rc.alpha = alpha;
    rc.corner[0] = c1;
    rc.corner[1] = c2;
    rc.corner[2] = c3;
    rc.corner[3] = c4;
    rc.width = float(font.TextWidth(codes));
    return rc;
}

}  // namespace

CFontTK::CFontTK() = default;

CFontTK::~CFontTK() { Reset(); }

void CFontTK::Reset() {
    ReleaseFileFont();
    FreeTexture();
    if (name) MM_FREE(name);
    if (glyphs) MM_FREE(glyphs);
    if (kerning) MM_FREE(kerning);
    if (cacheCells) MM_FREE(cacheCells);
    if (fileData) MM_FREE(fileData);
    MM_FREE(pixels);
    pixels = nullptr;
    name = nullptr;
    glyphs = nullptr;
    kerning = nullptr;
    cacheCells = nullptr;
    fileData = nullptr;
    fileSize = 0;
    cache = nullptr;
    face = nullptr;
    glyphCount = 0;
    size = 12.0f;
    ascenderOffset = 0;
    bold = italic = false;
    charset = 0;
    antialias = 0;
    first = 32;
    last = 128;
    sprite = -1;
    textureWidth = textureHeight = 0;
    maxHeight = 0;
    page = nullptr;
    // Texture values handed out for the page rectangle stop naming it.
    TextureValue_Forget(&pageStore, 1);
    pageStore = {};
    scaleX = scaleY = 1.0f;
    pad = 0.0f;
}

void CFontTK::AdoptGlyphs(FontGlyph* glyphArray, int32_t count, int16_t* kerningBlock) {
    if (glyphs && glyphs != glyphArray) MM_FREE(glyphs);
    if (kerning && kerning != kerningBlock) MM_FREE(kerning);
    glyphs = glyphArray;
    kerning = kerningBlock;
    glyphCount = glyphArray && count > 0 ? count : 0;
    std::sort(glyphs, glyphs + glyphCount,
              [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    maxHeight = 0;
    for (int32_t i = 0; i < glyphCount; ++i) maxHeight = std::max<int32_t>(maxHeight, glyphs[i].height);
}

const FontGlyph* CFontTK::FindGlyph(int32_t code) {
    const int32_t g = GlyphIndexFor(glyphs, glyphCount, code);
    if (g < 0) return nullptr;
    // Every use of a cache font's glyph goes through the cache: it is
    // rasterised when it has no cell, and its cell is stamped with the frame.
    if (cache) CacheGlyph(g);
    return &glyphs[g];
}

int32_t CFontTK::GetCharWidth(int32_t code) {
    // Measuring needs only the advance: no rasterising.
    const int32_t g = GlyphIndexFor(glyphs, glyphCount, code);
    return g < 0 ? 0 : glyphs[g].shift;
}

int32_t CFontTK::TextWidth(const int32_t* codes) {
    if (!codes) return 0;
    int32_t width = 0;
    for (const int32_t* p = codes; *p; ++p) {
        const int32_t g = GlyphIndexFor(glyphs, glyphCount, *p);
        if (g < 0) continue;
        width = int32_t(float(width) + float(glyphs[g].shift) * scaleX);
    }
    return width;
}

int32_t CFontTK::TextHeight(const int32_t*) const { return int32_t(float(maxHeight) * scaleY); }

int32_t CFontTK::TextureSlot() const { return page ? page->texture : ownTexture; }

void CFontTK::FreeTexture() {
    if (ownTexture < 0) return;
    Texture_Free(ownTexture);
    // A page over the font's own image goes with it.
    if (page && page->texture == ownTexture) page = nullptr;
    ownTexture = -1;
}

void CFontTK::DrawString(float x, float y, const int32_t* codes, uint32_t colour, float alpha) {
    DrawRun(*this, x, y, codes, scaleX, scaleY, 0.0f, OneColour(colour, alpha));
}

void CFontTK::DrawStringColour(float x, float y, const int32_t* codes, uint32_t c1, uint32_t c2, uint32_t c3,
                               uint32_t c4, float alpha) {
    DrawRun(*this, x, y, codes, scaleX, scaleY, 0.0f, Gradient(*this, codes, c1, c2, c3, c4, alpha));
}

void CFontTK::DrawStringTransformed(float x, float y, const int32_t* codes, float xScale, float yScale, float angle,
                                    uint32_t colour, float alpha) {
    DrawRun(*this, x, y, codes, xScale, yScale, angle, OneColour(colour, alpha));
}

void CFontTK::DrawStringTransformedColour(float x, float y, const int32_t* codes, float xScale, float yScale,
                                          float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                          float alpha) {
    DrawRun(*this, x, y, codes, xScale, yScale, angle, Gradient(*this, codes, c1, c2, c3, c4, alpha));
}
