// Sprite fonts: the frames of a sprite stand for characters.
#include <algorithm>
#include <climits>

#include "engine/draw/LayerDraw.h"
#include "engine/font/Font.h"
#include "engine/graphics/Bitmap.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

constexpr int32_t kSpaceCode = 32;

int16_t ClampShort(int64_t v) { return int16_t(std::clamp<int64_t>(v, SHRT_MIN, SHRT_MAX)); }

// The horizontal extent [left, right) of a frame's opaque pixels. The data
// file's page rectangles are trimmed to them; the sprite's own rectangles
// (frames made at run time) cover the whole frame, so its bitmap tells.
void OpaqueExtent(const CSprite& s, int32_t frame, int32_t* left, int32_t* right) {
    *left = 0;
    *right = s.width;
    const bool bitmap = frame < s.bitmapCount && s.bitmaps && s.bitmaps[frame];
    if (s.frameEntries && s.kind != kSpriteKindVector && (!s.ownsEntries || !bitmap)) {
        const TexturePageEntry* e = s.GetFrameEntry(frame);
        if (e) {
            *left = e->xOffset;
            *right = e->xOffset + e->targetWidth;
        }
        return;
    }
    if (!bitmap) return;
    int32_t l = 0, r = 0;
    s.bitmaps[frame]->GetOpaqueBounds(&l, nullptr, &r, nullptr);
    // The bounds are inclusive; a frame with no opaque pixel has none.
    if (r < l) {
        *left = *right = 0;
    } else {
        *left = l;
        *right = r + 1;
    }
}

}  // namespace

bool CFontTK::CreateFromSprite(int32_t spriteIndex, const char* characters, bool proportional, int32_t separation) {
    const int32_t n = Font_CountCodePoints(characters);
    auto* codes = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * (size_t(n) + 1), false));
    if (!codes) {
        Reset();
        return false;
    }
    Font_DecodeUTF8(characters, codes);
    const bool made = CreateFromSpriteCodes(spriteIndex, codes, n, proportional, separation);
    MM_FREE(codes);
    return made;
}

bool CFontTK::CreateFromSpriteCodes(int32_t spriteIndex, const int32_t* codes, int32_t count, bool proportional,
                                    int32_t separation) {
    Reset();
    CSprite* s = Sprite_Get(spriteIndex);
    if (!s || s->frameCount <= 0) return false;
    if (!codes || count < 0) count = 0;
    bool hasSpace = false;
    for (int32_t i = 0; i < count; ++i) hasSpace = hasSpace || codes[i] == kSpaceCode;
    // The frame index lives in a 16-bit slot.
    const int32_t real = std::min({s->frameCount, count, int32_t(SHRT_MAX)});
    const int32_t total = real + (hasSpace ? 0 : 1);
    auto* table = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * size_t(total), true));
    if (!table) return false;
    int32_t widest = INT_MIN, made = 0;
    for (int32_t j = 0; j < total; ++j) {
        const int32_t code = j < real ? codes[j] : kSpaceCode;
        // Glyph records hold 16-bit codes: a character beyond them gets no
        // glyph (its frame stays unused) rather than another code's.
        if (code < 0 || code > 0xFFFF) continue;
        int32_t left = 0, right = s->width;
        if (proportional && j < real) OpaqueExtent(*s, j, &left, &right);
        FontGlyph& g = table[made++];
        g.character = uint16_t(code);
        g.x = g.y = 0;
        g.width = int16_t(j);
        g.height = ClampShort(s->height);
        g.shift = ClampShort(int64_t(separation) + right - left);
        g.offset = ClampShort(-int64_t(left));
        g.kerningCount = 0;
        g.kerning = nullptr;
        if (j < real && code != kSpaceCode) widest = std::max<int32_t>(widest, g.shift);
    }
    // The added space advances as far as the widest character.
    if (!hasSpace && widest != INT_MIN) table[made - 1].shift = int16_t(widest);
    AdoptGlyphs(table, made, nullptr);
    sprite = spriteIndex;
    if (glyphCount > 0) first = glyphs[0].character;
    last = first + glyphCount;
    maxHeight = s->height;
    return true;
}
