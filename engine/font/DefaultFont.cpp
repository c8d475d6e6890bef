// The built-in default fonts, built from the generated records of
// DefaultFontData.h: the version-2 font when the game uses cameras, else the
// legacy "debug" font. Either owns its texture and has a page covering it.
#include <cstring>

#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/font/DefaultFontData.h"
#include "engine/font/Font.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Texture.h"

namespace {

// Builds one shared default font on first request and keeps it until it is destroyed. The run mode
// picks the source: a packed glyph record with a PNG, or a table of boxes with an alpha image.
// Both routes allocate a glyph array, hand it over to the font, and then give the font a texture
// of its own with a page covering it.
CFontTK* g_defaultFont = nullptr;

// The font's own texture, and a page rectangle over the whole of it.
void SetOwnTexture(CFontTK* font, int32_t slot, int32_t width, int32_t height) {
    font->ownTexture = slot;
    font->textureWidth = width;
    font->textureHeight = height;
    const auto w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    // The page lives inside the font and names the same slot as ownTexture, which is how
    // FreeTexture knows to drop it along with the texture. Sizes must fit 16 signed bits.
    font->pageStore = TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(slot)};
    font->page = &font->pageStore;
}

// The record's glyphs (8 values each, then their kerning pairs) into one glyph
// array and one kerning block. False when the words run out early.
bool AdoptRecordGlyphs(CFontTK* font, const DefaultFontRecord& record) {
    const int16_t* words = record.glyphWords;
    const int32_t wordCount = record.glyphWordCount;
    int32_t pairs = 0;
    // A first pass checks the lengths and counts the pairs, so a short record fails before
    // anything is allocated. A glyph with 3 pairs takes 8 + 2 * 3 = 14 words.
    for (int32_t g = 0, at = 0; g < record.glyphCount; ++g) {
        if (at + 8 > wordCount) return false;
        const int32_t k = static_cast<uint16_t>(words[at + 7]);
        at += 8 + 2 * k;
        if (at > wordCount) return false;
        pairs += k;
    }
    auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * static_cast<size_t>(record.glyphCount), true));
    auto* kerning = pairs > 0 ? static_cast<int16_t*>(MM_ALLOC(sizeof(int16_t) * 2 * static_cast<size_t>(pairs), false))
                              : nullptr;
    // The glyphs share one kerning block, each pointing at its own stretch. AdoptGlyphs may
    // therefore sort the glyphs without breaking the pointers.
    int16_t* nextPair = kerning;
    for (int32_t g = 0, at = 0; g < record.glyphCount; ++g) {
        FontGlyph& glyph = glyphs[g];
        glyph.character = static_cast<uint16_t>(words[at]);
        glyph.x = words[at + 1];
        glyph.y = words[at + 2];
        glyph.width = words[at + 3];
        glyph.height = words[at + 4];
        glyph.shift = words[at + 5];
        glyph.offset = words[at + 6];
        glyph.kerningCount = static_cast<uint16_t>(words[at + 7]);
        glyph.kerning = glyph.kerningCount > 0 ? nextPair : nullptr;
        if (glyph.kerningCount > 0) {
            std::memcpy(nextPair, words + at + 8, sizeof(int16_t) * 2 * glyph.kerningCount);
            nextPair += 2 * glyph.kerningCount;
        }
        at += 8 + 2 * glyph.kerningCount;
    }
    // The font owns both blocks from here and releases them with MM_FREE, so they have to come
    // from MM_ALLOC.
    font->AdoptGlyphs(glyphs, record.glyphCount, kerning);
    return true;
}

CFontTK* CreateVersion2Font() {
    const DefaultFontRecord& record = DefaultFont_Version2Record();
    auto* font = new CFontTK();
    font->name = String_Duplicate(record.name);
    font->size = static_cast<float>(record.size);
    font->bold = record.bold;
    font->first = static_cast<int32_t>(record.rangeWord & 0xFFFFu);
    // A zero charset or antialias byte leaves the font's initial value alone. Antialias is stored
    // one higher to make that possible: a word of 0x04010020 gives first 32, charset 1 and
    // antialias 3.
    if (const uint32_t charset = (record.rangeWord >> 16) & 0xFFu; charset != 0) font->charset = static_cast<int32_t>(charset);
    if (const uint32_t aa = record.rangeWord >> 24; aa != 0) font->antialias = static_cast<int32_t>(aa) - 1;
    font->last = record.last;
    AdoptRecordGlyphs(font, record);
    int32_t width = 0, height = 0;
    // The size is needed for the page rectangle. If it cannot be read, the font gets no texture
    // here, though its glyphs can still be measured.
    if (ReadPNG_GetSize(record.png, record.pngSize, &width, &height)) {
        SetOwnTexture(font, Texture_CreateFontImage(record.png, static_cast<uint64_t>(record.pngSize)), width, height);
    }
    return font;
}

CFontTK* CreateLegacyFont() {
    const DefaultLegacyFontData& data = DefaultFont_LegacyData();
    auto* font = new CFontTK();
    font->name = String_Duplicate(data.name);
    font->size = static_cast<float>(data.size);
    font->first = data.first;
    font->last = data.last;
    font->antialias = 3;
    // Drawing widens each glyph's quad by this much on every side, and the texture rectangle with
    // it because the font has a page.
    font->pad = 0.5f;
    // Both ends are included: 32 to 127 would make 96 glyphs.
    const int32_t count = data.last - data.first + 1;
    auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * static_cast<size_t>(count), true));
    for (int32_t i = 0; i < count; ++i) {
        FontGlyph& glyph = glyphs[i];
        const int16_t* box = data.boxes + 4 * i;
        glyph.character = static_cast<uint16_t>(data.first + i);
        glyph.x = box[0];
        glyph.y = box[1];
        glyph.width = box[2];
        glyph.height = box[3];
        // The box width doubles as the advance, so neighbouring characters touch without extra
        // spacing.
        glyph.shift = box[2];
        glyph.offset = 0;
    }
    font->AdoptGlyphs(glyphs, count, nullptr);
    SetOwnTexture(font, Texture_CreateFromAlpha(data.imageWidth, data.imageHeight, data.alpha), data.imageWidth,
                  data.imageHeight);
    return font;
}

}  // namespace

CFontTK* Font_CreateDefault() {
    // The mode is read only when no font exists; a later change of mode takes effect after
    // Font_DestroyDefault.
    if (!g_defaultFont) g_defaultFont = Version2Mode ? CreateVersion2Font() : CreateLegacyFont();
    return g_defaultFont;
}

// Null until Font_CreateDefault has run, and again after Font_DestroyDefault; it never creates the
// font.
CFontTK* Font_GetDefault() { return g_defaultFont; }

void Font_DestroyDefault() {
    // The destructor frees the texture and glyphs too, so pointers handed out earlier become
    // invalid. Clearing the global lets the next request build a new font.
    delete g_defaultFont;
    g_defaultFont = nullptr;
}

const uint8_t* DefaultFont_LegacyImage(int32_t* width, int32_t* height) {
    const DefaultLegacyFontData& data = DefaultFont_LegacyData();
    if (width) *width = data.imageWidth;
    if (height) *height = data.imageHeight;
    // Points at the built-in data itself, which the caller must not free. Either size pointer may
    // be null.
    return data.alpha;
}
