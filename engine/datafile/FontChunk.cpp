// The FONT chunk's reader: each entry into a font of the font module's table.
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/font/FontTable.h"

namespace {

constexpr uint64_t kPageEntryBytes = 22;
constexpr uint64_t kPageWidth = 4;  // the rectangle's width and height on its page
constexpr uint64_t kPageHeight = 6;
constexpr uint64_t kGlyphBytes = 16;

// Fills the font from the FONT entry at file offset `entry` (the name, size,
// flags, range, the page rectangle inside the loaded file, scales, ascender
// and a copy of every glyph with its kerning pairs). False for a corrupt entry.
bool Font_ReadEntry(CFontTK& font, DataReader& file, uint64_t entry) {
    font.Reset();
    const bool withAscender = GameData_FormatVersion() >= 17;
    const char* faceName = file.StringRef(entry + 4, "font face name");
    const uint32_t sizeWord = file.U32(entry + 8, "font entry");
    font.bold = file.U32(entry + 12) != 0;
    font.italic = file.U32(entry + 16) != 0;
    const uint32_t range = file.U32(entry + 20);
    font.last = file.I32(entry + 24);
    const uint32_t pageEntry = file.U32(entry + 28);
    font.scaleX = file.F32(entry + 32);
    font.scaleY = file.F32(entry + 36);
    uint64_t glyphList = entry + 40;
    if (withAscender) {
        font.ascenderOffset = file.I32(entry + 40);
        glyphList = entry + 44;
    }
    if (file.Failed()) return false;
    font.name = String_Duplicate(faceName ? faceName : "");

    // A negative size word carries a float size under its sign bit.
    if (withAscender && int32_t(sizeWord) < 0) {
        const uint32_t bits = sizeWord & 0x7fffffffu;
        std::memcpy(&font.size, &bits, sizeof font.size);
    } else {
        font.size = static_cast<float>(int32_t(sizeWord));
    }
    font.first = int32_t(range & 0xffffu);
    if ((range >> 16) & 0xffu) font.charset = int32_t((range >> 16) & 0xffu);
    if (range >> 24) font.antialias = int32_t(range >> 24) - 1;
    if (pageEntry != 0) {
        if (!file.Check(pageEntry, kPageEntryBytes, "font page entry")) return false;
        // The rectangle stays in the loaded file for the run, as sprites' and
        // backgrounds' do: the texture chunk, read after this one, writes its
        // texture id there.
        font.page = reinterpret_cast<TexturePageEntry*>(file.Image() + pageEntry);
        font.textureWidth = file.I16(pageEntry + kPageWidth);
        font.textureHeight = file.I16(pageEntry + kPageHeight);
    }

    uint32_t count = 0;
    if (!file.List(glyphList, &count, "font glyph list")) return false;
    if (count == 0) return true;
    // Two passes: the records and their kerning pairs are checked and
    // counted, then copied into one glyph array and one kerning block.
    uint64_t pairs = 0;
    for (uint32_t g = 0; g < count; ++g) {
        const uint32_t at = file.ListEntry(glyphList, g);
        if (at == 0) return file.Fail("font glyph %u: no record", g);
        if (!file.Check(at, kGlyphBytes, "font glyph")) return false;
        const uint16_t k = file.U16(at + 14);
        if (!file.CheckArray(uint64_t(at) + kGlyphBytes, k, 4, "font glyph kerning")) return false;
        pairs += k;
    }
    auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * size_t(count), true));
    auto* kerning = pairs > 0 ? static_cast<int16_t*>(MM_ALLOC(sizeof(int16_t) * 2 * size_t(pairs), false)) : nullptr;
    if (!glyphs || (pairs > 0 && !kerning)) {
        MM_FREE(glyphs);
        MM_FREE(kerning);
        return file.Fail("font glyphs: out of memory");
    }
    int16_t* pair = kerning;
    for (uint32_t g = 0; g < count; ++g) {
        const uint32_t at = file.ListEntry(glyphList, g);
        FontGlyph& info = glyphs[g];
        info.character = file.U16(at);
        info.x = file.I16(at + 2);
        info.y = file.I16(at + 4);
        info.width = file.I16(at + 6);
        info.height = file.I16(at + 8);
        info.shift = file.I16(at + 10);
        info.offset = file.I16(at + 12);
        info.kerningCount = file.U16(at + 14);
        info.kerning = info.kerningCount > 0 ? pair : nullptr;
        for (uint32_t k = 0; k < 2u * info.kerningCount; ++k) *pair++ = file.I16(uint64_t(at) + kGlyphBytes + 2u * k);
    }
    font.AdoptGlyphs(glyphs, int32_t(count), kerning);
    return true;
}

}  // namespace

bool Font_Load(DataChunk& chunk) {
    return Resource_ReadList(chunk, "font list", Font_Reset, [&chunk](int32_t i, uint64_t entry) {
        CFontTK* f = new CFontTK();
        Font_Put(i, f, nullptr);
        if (!Font_ReadEntry(*f, chunk.file, entry)) return false;
        Font_Put(i, f, chunk.file.StringRef(entry, "font name"));
        return !chunk.file.Failed();
    });
}
