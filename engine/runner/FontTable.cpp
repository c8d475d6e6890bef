// The font table and the loader's FONT entry reader.
#include "engine/runner/FontTable.h"

#include <cstdio>
#include <cstring>

#include "engine/runner/GameHeader.h"
#include "engine/runner/ResourceTables.h"
#include "engine/runner/SpriteTable.h"

namespace {

constexpr int32_t kFontGrowStep = 5;
// Loaded fonts and fonts made at run time share this one table, so both kinds live in the same
// index space.
ResourceTable<CFontTK> g_fonts("font", kFontGrowStep);

constexpr uint64_t kPageEntryBytes = 22;
// The fixed part of a glyph record: eight 16-bit fields. The kerning pairs follow it.
constexpr uint64_t kGlyphBytes = 16;

}  // namespace

CFontTK::~CFontTK() { Reset(); }

// Frees the three owned blocks and puts the defaults back. Each pointer is nulled after its free,
// so a second run, such as the destructor's after ReadEntry, frees nothing twice.
void CFontTK::Reset() {
    if (ownedFaceName) MM_FREE(ownedFaceName);
    ownedFaceName = nullptr;
    if (characters) MM_FREE(characters);
    characters = nullptr;
    characterCount = 0;
    spriteIndex = -1;
    proportional = false;
    separation = 0;
    if (glyphs) MM_FREE(glyphs);
    glyphs = nullptr;
    glyphCount = 0;
    // Not freed: it points into the image, at a literal or at ownedFaceName, whose block is
    // already gone by now.
    faceName = nullptr;
    size = 12.0f;
    bold = italic = false;
    first = 32;
    last = 128;
    charset = antialias = 0;
    pageEntry = 0;
    scaleX = scaleY = 1.0f;
    ascenderOffset = 0;
}

// The entry's first word is the font's name, which Font_Load reads; this starts at the second. On
// false the fields may be partly filled, and what was allocated stays with the object for Reset to
// free.
bool CFontTK::ReadEntry(DataReader& file, uint64_t entry) {
    // Needed before the reads, because charset, antialias and ascenderOffset are set only under
    // conditions below and otherwise keep these defaults.
    Reset();
    // From format 17 on an ascender word sits at +40 and moves the glyph list to +44; the same
    // test allows the float form of the size.
    const bool withAscender = GameData_FormatVersion() >= 17;
    faceName = file.StringRef(entry + 4, "font face name");
    const uint32_t sizeWord = file.U32(entry + 8, "font entry");
    bold = file.U32(entry + 12) != 0;
    italic = file.U32(entry + 16) != 0;
    const uint32_t range = file.U32(entry + 20);
    last = file.I32(entry + 24);
    pageEntry = file.U32(entry + 28);
    scaleX = file.F32(entry + 32);
    scaleY = file.F32(entry + 36);
    uint64_t glyphList = entry + 40;
    if (withAscender) {
        ascenderOffset = file.I32(entry + 40);
        glyphList = entry + 44;
    }
    if (file.Failed()) return false;

    // A negative size word carries a float size under its sign bit.
    if (withAscender && int32_t(sizeWord) < 0) {
        // Example: 0xC1400000 becomes 0x41400000, which is 12.0f. The bits are copied, not
        // converted as a number.
        const uint32_t bits = sizeWord & 0x7fffffffu;
        std::memcpy(&size, &bits, sizeof size);
    } else {
        size = static_cast<float>(int32_t(sizeWord));
    }
    // The range word packs three values. 0x02010020 gives first 32 from the low half, charset 1
    // from the next byte and antialias 1 from the top byte.
    first = int32_t(range & 0xffffu);
    if ((range >> 16) & 0xffu) charset = int32_t((range >> 16) & 0xffu);
    // The level is stored plus one; a top byte of 0 keeps the default, so 0 and 1 both give level
    // 0.
    if (range >> 24) antialias = int32_t(range >> 24) - 1;
    // Only the offset is kept, so its 22 bytes are checked here, while a corrupt entry can still
    // be refused. An offset of 0 means no page entry and skips the check.
    if (pageEntry != 0 && !file.Check(pageEntry, kPageEntryBytes, "font page entry")) return false;

    uint32_t count = 0;
    if (!file.List(glyphList, &count, "font glyph list")) return false;
    if (count > 0) {
        glyphs = static_cast<FontGlyphInfo*>(MM_ALLOC(sizeof(FontGlyphInfo) * size_t(count), true));
        for (uint32_t g = 0; g < count; ++g) {
            const uint32_t at = file.ListEntry(glyphList, g);
            if (at == 0) return file.Fail("font glyph %u: no record", g);
            if (!file.Check(at, kGlyphBytes, "font glyph")) return false;
            // glyphCount rises only after the record's last check, so on an early return it counts
            // just the complete records.
            FontGlyphInfo& info = glyphs[glyphCount];
            info.character = file.U16(at);
            info.x = file.I16(at + 2);
            info.y = file.I16(at + 4);
            info.width = file.I16(at + 6);
            info.height = file.I16(at + 8);
            info.shift = file.I16(at + 10);
            info.offset = file.I16(at + 12);
            info.kerningCount = file.U16(at + 14);
            // Only the number of pairs is kept. The check covers their bytes: 3 pairs need 12
            // bytes from at + 16.
            if (!file.CheckArray(uint64_t(at) + kGlyphBytes, info.kerningCount, 4, "font glyph kerning")) return false;
            ++glyphCount;
        }
    }
    return true;
}

bool Font_Load(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "font list",
        [](int32_t count) {
            // Destroys the fonts of an earlier load before the table is sized for this one.
            g_fonts.FreeAll();
            return g_fonts.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            CFontTK* f = new CFontTK();
            // The table takes the font before it is read, so a failed entry leaves nothing to
            // delete here. The name follows once the entry has proved good.
            g_fonts.Set(i, f, nullptr);
            if (!f->ReadEntry(chunk.file, entry)) return false;
            g_fonts.SetName(i, chunk.file.StringRef(entry, "font name"));
            return !chunk.file.Failed();
        });
}

void Font_Init() { g_fonts.FreeAll(); }
CFontTK* Font_Get(int32_t index) { return g_fonts.Get(index); }
bool Font_IsValid(int32_t index) { return g_fonts.IsValid(index); }
const char* Font_GetName(int32_t index) { return g_fonts.GetName(index); }
int32_t Font_FindIndex(const char* name) { return g_fonts.FindFirst(name); }
int32_t Font_Count() { return g_fonts.Count(); }
int32_t Font_CountUsed() { return g_fonts.CountUsed(); }
int32_t Font_Capacity() { return g_fonts.Capacity(); }
int32_t Font_New() { return g_fonts.Append(new CFontTK()); }
bool Font_Delete(int32_t index) { return g_fonts.Delete(index); }
void Font_Shutdown() { g_fonts.FreeAll(); }

// ---- run-time fonts ----

namespace {

// The next code point of UTF-8 text; a byte that starts no well-formed
// sequence stands for itself.
int32_t NextCodePoint(const uint8_t*& p) {
    // The lead byte tells how many continuation bytes follow and which of its own bits belong to
    // the code point.
    const uint8_t b = *p;
    int32_t extra = 0;
    int32_t cp = b;
    if (b >= 0xF0 && b < 0xF8) {
        extra = 3;
        cp = b & 0x07;
    } else if (b >= 0xE0) {
        // Bytes from 0xF8 up also land here; they get no continuation bytes and are returned as
        // themselves below.
        extra = b < 0xF0 ? 2 : 0;
        cp = b & 0x0F;
    } else if (b >= 0xC0) {
        extra = 1;
        cp = b & 0x1F;
    }
    // Takes ASCII, stray continuation bytes (0x80 to 0xBF) and 0xF8 and above, one byte at a time.
    if (extra == 0 || b >= 0xF8) {
        ++p;
        return b;
    }
    // All continuation bytes are checked before any is used. The terminating zero fails the test,
    // so a sequence cut short at the end of the text is not read past it. After a failure only the
    // lead byte is consumed.
    for (int32_t i = 1; i <= extra; ++i)
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return b;
        }
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (int32_t i = 1; i <= extra; ++i) cp = cp << 6 | (p[i] & 0x3F);
    p += extra + 1;
    return cp;
}

// A sprite font over the code points (taken over); null when memory ran out.
CFontTK* NewSpriteFont(int32_t sprite, int32_t* codes, int32_t count, bool proportional, int32_t separation) {
    CFontTK* f = new CFontTK();
    if (!f) {
        if (codes) MM_FREE(codes);
        return nullptr;
    }
    // A literal, not an owned copy: ownedFaceName stays null, so Reset does not free it.
    f->faceName = "";
    f->spriteIndex = sprite;
    f->proportional = proportional;
    f->separation = separation;
    // From here the font owns the array, and Reset frees it.
    f->characters = codes;
    f->characterCount = count;
    for (int32_t i = 0; i < count; ++i) {
        // The first code replaces the defaults, so 32 and 128 do not widen the range: 65, 48, 90
        // give first 48 and last 90. Without codes the defaults stay.
        if (i == 0 || codes[i] < f->first) f->first = codes[i];
        if (i == 0 || codes[i] > f->last) f->last = codes[i];
    }
    return f;
}

// Null for a count of zero or less, which the callers treat as an empty list.
int32_t* NewCodes(int32_t count) {
    return count > 0 ? static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * size_t(count), false)) : nullptr;
}

// The code points of a UTF-8 map.
int32_t* CodesOfMap(const char* map, int32_t* count) {
    *count = 0;
    if (!map) return nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(map);
    int32_t n = 0;
    // Counts with a copy of the pointer, so p is still at the start for the second pass. Both
    // passes use the same decoder, which keeps the writes within the n entries.
    for (const uint8_t* q = p; *q;) {
        NextCodePoint(q);
        ++n;
    }
    int32_t* codes = NewCodes(n);
    // An empty map ends here too, with the count still 0.
    if (!codes) return nullptr;
    for (int32_t i = 0; i < n; ++i) codes[i] = NextCodePoint(p);
    *count = n;
    return codes;
}

// One code point a frame: first, first + 1, ...
int32_t* CodesFrom(int32_t sprite, int32_t first, int32_t* count) {
    // An index without a sprite counts as no frames and gives an empty list.
    const CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s && s->frameCount > 0 ? s->frameCount : 0;
    int32_t* codes = NewCodes(frames);
    *count = codes ? frames : 0;
    // Added as unsigned, because signed overflow near the top of the range would be undefined.
    // First 65 with three frames gives 65, 66, 67.
    for (int32_t i = 0; i < *count; ++i) codes[i] = static_cast<int32_t>(uint32_t(first) + uint32_t(i));
    return codes;
}

// Takes over the new font whatever the outcome: it is deleted for an index outside the table and
// otherwise belongs to the slot.
bool ReplaceWith(int32_t font, CFontTK* made) {
    if (font < 0 || font >= g_fonts.Count()) {
        delete made;
        return false;
    }
    // With no new font the slot keeps its old one.
    if (!made) return false;
    if (g_fonts.Get(font)) {
        // The slot keeps its name, so the font is still found under it after the swap.
        g_fonts.Set(font, made, g_fonts.NameOf(font));
    } else {
        // An empty slot within the table gets a name made from its index, such as __newfont7. The
        // longest needs 20 bytes with its zero.
        char name[48];
        std::snprintf(name, sizeof name, "__newfont%d", font);
        g_fonts.Set(font, made, name);
    }
    return true;
}

}  // namespace

int32_t Font_Add(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last,
                 int32_t antialias) {
    CFontTK* f = new CFontTK();
    if (!f) return -1;
    // The font holds its own copy of the name, so it does not depend on how long the caller's text
    // lives.
    f->ownedFaceName = String_Duplicate(name ? name : "");
    f->faceName = f->ownedFaceName ? f->ownedFaceName : "";
    f->size = size;
    f->bold = bold;
    f->italic = italic;
    f->first = first;
    f->last = last;
    f->antialias = antialias;
    return g_fonts.Append(f);
}

// A sprite without frames still adds a font, one with no characters and the default range 32 to
// 128.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    int32_t count = 0;
    int32_t* codes = CodesFrom(sprite, first, &count);
    CFontTK* f = NewSpriteFont(sprite, codes, count, proportional, separation);
    return f ? g_fonts.Append(f) : -1;
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    int32_t count = 0;
    int32_t* codes = CodesOfMap(map, &count);
    CFontTK* f = NewSpriteFont(sprite, codes, count, proportional, separation);
    return f ? g_fonts.Append(f) : -1;
}

bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // Tested before anything is built, so a bad index costs no allocation; ReplaceWith tests it
    // again for its own use.
    if (font < 0 || font >= g_fonts.Count()) return false;
    int32_t count = 0;
    int32_t* codes = CodesFrom(sprite, first, &count);
    return ReplaceWith(font, NewSpriteFont(sprite, codes, count, proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* map, bool proportional, int32_t separation) {
    if (font < 0 || font >= g_fonts.Count()) return false;
    int32_t count = 0;
    int32_t* codes = CodesOfMap(map, &count);
    return ReplaceWith(font, NewSpriteFont(sprite, codes, count, proportional, separation));
}
