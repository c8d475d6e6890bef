// The font table and the loader's FONT entry reader.
#include "engine/runner/FontTable.h"

#include <cstring>

#include "engine/runner/GameHeader.h"
#include "engine/runner/ResourceTables.h"

namespace {

constexpr int32_t kFontGrowStep = 5;
ResourceTable<CFontTK> g_fonts("font", kFontGrowStep);

constexpr uint64_t kPageEntryBytes = 22;
constexpr uint64_t kGlyphBytes = 16;

}  // namespace

CFontTK::~CFontTK() { Reset(); }

void CFontTK::Reset() {
    if (glyphs) MM_FREE(glyphs);
    glyphs = nullptr;
    glyphCount = 0;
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

bool CFontTK::ReadEntry(DataReader& file, uint64_t entry) {
    Reset();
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
        const uint32_t bits = sizeWord & 0x7fffffffu;
        std::memcpy(&size, &bits, sizeof size);
    } else {
        size = static_cast<float>(int32_t(sizeWord));
    }
    first = int32_t(range & 0xffffu);
    if ((range >> 16) & 0xffu) charset = int32_t((range >> 16) & 0xffu);
    if (range >> 24) antialias = int32_t(range >> 24) - 1;
    if (pageEntry != 0 && !file.Check(pageEntry, kPageEntryBytes, "font page entry")) return false;

    uint32_t count = 0;
    if (!file.List(glyphList, &count, "font glyph list")) return false;
    if (count > 0) {
        glyphs = static_cast<FontGlyphInfo*>(MM_ALLOC(sizeof(FontGlyphInfo) * size_t(count), true));
        for (uint32_t g = 0; g < count; ++g) {
            const uint32_t at = file.ListEntry(glyphList, g);
            if (at == 0) return file.Fail("font glyph %u: no record", g);
            if (!file.Check(at, kGlyphBytes, "font glyph")) return false;
            FontGlyphInfo& info = glyphs[glyphCount];
            info.character = file.U16(at);
            info.x = file.I16(at + 2);
            info.y = file.I16(at + 4);
            info.width = file.I16(at + 6);
            info.height = file.I16(at + 8);
            info.shift = file.I16(at + 10);
            info.offset = file.I16(at + 12);
            info.kerningCount = file.U16(at + 14);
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
            g_fonts.FreeAll();
            return g_fonts.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            CFontTK* f = new CFontTK();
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
