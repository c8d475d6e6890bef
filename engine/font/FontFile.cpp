// Fonts made from font files: FreeType faces rasterised on demand into a glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/code/Console.h"
#include "engine/font/Font.h"
#include "engine/font/GlyphCache.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"

namespace {

// FreeType's own allocations go through the memory manager too.
void* FreeTypeAlloc(FT_Memory, long size) { return MM_ALLOC(static_cast<size_t>(size), false); }
void FreeTypeFree(FT_Memory, void* block) { MM_FREE(block); }
void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block) {
    return MM_REALLOC(block, static_cast<size_t>(newSize));
}
// The first field is FreeType's user pointer; it stays null because none of the three hooks reads
// it.
FT_MemoryRec_ g_freeTypeMemory = {nullptr, FreeTypeAlloc, FreeTypeFree, FreeTypeRealloc};

int32_t MakeFreeTypeLibrary(void** library) {
    FT_Library made = nullptr;
    const FT_Error error = FT_New_Library(&g_freeTypeMemory, &made);
    if (error) return error;
    // A library from FT_New_Library starts with no modules, so without this call it would have no
    // font driver and no face could open.
    FT_Add_Default_Modules(made);
    FT_Set_Default_Properties(made);
    *library = made;
    return 0;
}

// One library for every face of the run.
FT_Library g_library = nullptr;
FreeTypeLibraryMaker g_makeLibrary = MakeFreeTypeLibrary;

// 26.6 fixed point up to the next whole pixel.
inline int64_t CeilPixels(FT_Pos value) { return (static_cast<int64_t>(value) + 63) >> 6; }

// Saturates instead of wrapping: a metric of 40000 is stored as 32767, where a plain cast would
// turn it negative.
inline int16_t ToInt16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Glyph records keep 16-bit codes: codes above them are left out rather than
// folded onto other characters.
inline bool FitsGlyphRecord(FT_ULong code) { return code <= 0xFFFF; }

}  // namespace

// g_library is set only when the maker reports success, so a failed call leaves it null and the
// next call tries again. A maker that returns 0 but hands back null is reported as an invalid
// handle.
int32_t FreeType_Init() {
    if (g_library) return 0;
    void* made = nullptr;
    const int32_t error = g_makeLibrary(&made);
    if (error) return error;
    g_library = static_cast<FT_Library>(made);
    return g_library ? 0 : FT_Err_Invalid_Library_Handle;
}

void FreeType_Shutdown() {
    if (g_library) FT_Done_Library(g_library);
    g_library = nullptr;
}

// Swapping the maker does not touch a library that already exists: FreeType_Init returns early
// while g_library is set, so a new maker takes effect only after FreeType_Shutdown.
FreeTypeLibraryMaker FreeType_SetLibraryMaker(FreeTypeLibraryMaker maker) {
    return std::exchange(g_makeLibrary, maker ? maker : MakeFreeTypeLibrary);
}

bool CFontTK::CreateFromFile(const char* fileName, float pointSize, bool isBold, bool isItalic, int32_t firstCode,
                             int32_t lastCode) {
    Reset();
    const char* text = fileName ? fileName : "";
    const size_t length = std::strlen(text);
    name = static_cast<char*>(MM_ALLOC(length + 1, false));
    if (name) std::memcpy(name, text, length + 1);
    size = pointSize;
    bold = isBold;
    italic = isItalic;
    first = std::max(firstCode, 0);
    // A request for -5 to 300 becomes 0 to 255. The range only feeds the cache size calculation in
    // LoadFontFile; the glyph table still takes its codes from the font's whole character map.
    last = std::min(lastCode, 255);
    antialias = Font_GetAddAntialias() ? 3 : 0;
    // The result can be ignored: on failure no pixel buffer is left, and MakeOwnTexture returns
    // without one.
    LoadFontFile();
    if (TextureSlot() < 0) MakeOwnTexture();
    return true;
}

void CFontTK::MakeOwnTexture() {
    if (TextureSlot() >= 0 || !name || name[0] == '\0' || !pixels || textureWidth <= 0 || textureHeight <= 0) return;
    ownTexture = Texture_CreateFromAlpha(textureWidth, textureHeight, pixels);
    // On failure the pixel buffer is kept, so a later call can try again. On success the cache
    // must learn the slot, because CacheGlyph writes to the texture only while the cache's slot
    // equals ownTexture.
    if (ownTexture < 0) return;
    MM_FREE(pixels);
    pixels = nullptr;
    if (cache) cache->SetTextureSlot(ownTexture);
}

bool CFontTK::LoadFontFile() {
    ReleaseFileFont();
    MM_FREE(pixels);
    pixels = nullptr;
    textureWidth = textureHeight = 0;
    const char* fileName = name ? name : "";
    tagIConsole* console = Console_Debug();

    ByteStream stream;
    if (!stream.LoadFile(fileName, 0)) {
        console->Output("FreeType :: unable to find font file %s\n", fileName);
        return false;
    }
    // The face reads the bytes for its whole life: the font takes them over.
    fileData = stream.GetBuffer();
    fileSize = static_cast<size_t>(stream.GetSize());
    // From here ReleaseFileFont frees the bytes, so the stream must not free them when it goes out
    // of scope.
    stream.SetBorrowed(true);

    // Without the library (its creation failed) no face opens.
    FT_Face ftFace = nullptr;
    FT_Error error = g_library ? FT_New_Memory_Face(g_library, fileData, static_cast<FT_Long>(fileSize), 0, &ftFace)
                               : FT_Err_Invalid_Library_Handle;
    if (error) {
        console->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", static_cast<unsigned>(error),
                        error, fileName);
        ReleaseFileFont();
        return false;
    }
    face = ftFace;

    // Sizes beyond what 26.6 can hold are cut to its range.
    const double scaled = std::isfinite(size) ? std::clamp(static_cast<double>(size) * 64.0, 0.0, 2147483647.0) : 0.0;
    // Size is in points at 96 dpi: 12 becomes 768 in 26.6 units and gives 16 pixels per em. The
    // zero width tells FreeType to use the height for both.
    error = FT_Set_Char_Size(ftFace, 0, static_cast<FT_F26Dot6>(scaled), 96, 96);
    if (error) {
        console->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", static_cast<unsigned>(error),
                        error);
        ReleaseFileFont();
        return false;
    }
    error = FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);
    if (error) {
        console->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                        static_cast<unsigned>(error), error);
        ReleaseFileFont();
        return false;
    }

    // The table: the space, then every code of the character map, in map order.
    int32_t codes = 0;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(ftFace, &index); index != 0; code = FT_Get_Next_Char(ftFace, code, &index))
        if (FitsGlyphRecord(code)) ++codes;
    // One entry more than the map's usable codes, for the space in entry 0: 95 codes give 96
    // entries.
    const int32_t count = codes + 1;
    auto* table = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * static_cast<size_t>(count), true));
    auto* glyphIndices = static_cast<FT_UInt*>(MM_ALLOC(sizeof(FT_UInt) * static_cast<size_t>(count), true));
    if (!table || !glyphIndices) {
        MM_FREE(table);
        MM_FREE(glyphIndices);
        ReleaseFileFont();
        return false;
    }
    const FT_Size_Metrics& metrics = ftFace->size->metrics;
    // Entry 0 gets only a code and an advance. Its x and y stay 0, not -1, which is how CacheGlyph
    // knows never to give it a cell.
    table[0].character = 32;
    if (!FT_Load_Char(ftFace, 32, FT_LOAD_DEFAULT)) table[0].shift = ToInt16(CeilPixels(ftFace->glyph->advance.x));

    // Kerning pairs of every glyph against the codes before it, gathered in
    // one block; each glyph's pointer is set once the block stops moving.
    const bool hasKerning = FT_HAS_KERNING(ftFace);
    int16_t* pairs = nullptr;
    size_t pairCount = 0, pairCapacity = 0;
    auto* pairStart = static_cast<size_t*>(MM_ALLOC(sizeof(size_t) * static_cast<size_t>(count), true));
    if (!pairStart) {
        MM_FREE(table);
        MM_FREE(glyphIndices);
        ReleaseFileFont();
        return false;
    }

    int32_t filled = 1;
    for (FT_ULong code = FT_Get_First_Char(ftFace, &index); index != 0 && filled < count;
         code = FT_Get_Next_Char(ftFace, code, &index)) {
        if (!FitsGlyphRecord(code)) continue;
        FontGlyph& g = table[filled];
        g.character = static_cast<uint16_t>(code);
        g.x = g.y = -1;
        glyphIndices[filled] = index;
        pairStart[filled] = pairCount;
        // A glyph that fails to load stays in the table with zero metrics, so filled still counts
        // it and the parallel arrays keep the same indices.
        if (!FT_Load_Glyph(ftFace, index, FT_LOAD_DEFAULT)) {
            const FT_Glyph_Metrics& m = ftFace->glyph->metrics;
            g.width = ToInt16(CeilPixels(m.width));
            // Height runs from the top of the line to the bottom of the glyph, not just over its
            // box. With an ascender of 960, a box height of 640 and a bearing of 512 (26.6 units),
            // the sum is 1088, or 17 pixels: 7 empty rows above 10 rows of glyph. CacheGlyph
            // computes the same 7 as its top row.
            g.height = ToInt16(CeilPixels(metrics.ascender + m.height - m.horiBearingY));
            g.shift = ToInt16(CeilPixels(m.horiAdvance));
            g.offset = ToInt16(CeilPixels(m.horiBearingX));
        }
        if (hasKerning) {
            // Starts at 1 to skip the added space. The earlier code is the left character and this
            // glyph the right one, so a pair is stored with its right-hand glyph. The work grows
            // with the square of the glyph count.
            for (int32_t before = 1; before < filled; ++before) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(ftFace, glyphIndices[before], index, FT_KERNING_DEFAULT, &delta) || !delta.x)
                    continue;
                if (pairCount + 2 > pairCapacity) {
                    const size_t grown = std::max<size_t>(pairCapacity * 2, 64);
                    auto* block = static_cast<int16_t*>(MM_REALLOC(pairs, grown * sizeof(int16_t)));
                    // When the block cannot grow, the old one is still valid: this glyph keeps the
                    // pairs gathered so far and loading goes on.
                    if (!block) break;
                    pairs = block;
                    pairCapacity = grown;
                }
                pairs[pairCount++] = static_cast<int16_t>(table[before].character);
                pairs[pairCount++] = ToInt16(CeilPixels(delta.x));
                ++g.kerningCount;
            }
        }
        ++filled;
    }
    // Must come before AdoptGlyphs, which sorts the records: pairStart is indexed by the unsorted
    // order, while the pointers set here move with their records.
    for (int32_t i = 0; i < filled; ++i) table[i].kerning = table[i].kerningCount ? pairs + pairStart[i] : nullptr;
    MM_FREE(pairStart);
    MM_FREE(glyphIndices);

    AdoptGlyphs(table, filled, pairs);
    // Set after AdoptGlyphs, which writes its own maxHeight; a font file uses the face's line
    // height instead.
    maxHeight = static_cast<int32_t>(CeilPixels(metrics.height));

    // Every cell has one size, the widest advance by the line height, so any cell can be reused
    // for any glyph.
    const int32_t cellWidth = static_cast<int32_t>(std::min<int64_t>(CeilPixels(metrics.max_advance), INT16_MAX));
    const int32_t cellHeight = static_cast<int32_t>(std::min<int64_t>(CeilPixels(metrics.height), INT16_MAX));
    int32_t wanted = 0;
    const int32_t side =
        GlyphCache_Side(Font_GetDynamicTextureSize(), cellWidth, cellHeight, glyphCount, first, last, &wanted);
    cacheCells = static_cast<GlyphCacheCell**>(
        MM_ALLOC(sizeof(GlyphCacheCell*) * static_cast<size_t>(std::max(glyphCount, 1)), true));
    cache = GlyphCache::Create(side, cellWidth, cellHeight, wanted);
    if (!cache || !cacheCells) {
        ReleaseFileFont();
        return false;
    }
    // The cache's texels start white with alpha 0.
    FreeTexture();
    if (side > 0) {
        pixels = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(side) * static_cast<size_t>(side), true));
        // The size is set only together with a buffer, since MakeOwnTexture needs both.
        if (pixels) textureWidth = textureHeight = side;
    }
    pad = 0.0f;
    return true;
}

void CFontTK::CacheGlyph(int32_t g) {
    if (!cache || !cacheCells || !face || g < 0 || g >= glyphCount) return;
    const uint64_t frame = GlyphCache_CurrentFrame();
    if (GlyphCacheCell* held = cacheCells[g]) {
        cache->Use(held, frame);
        return;
    }
    // Only glyphs waiting for a cell are rasterised (the added space has none).
    if (glyphs[g].x != -1 || glyphs[g].y != -1) return;
    GlyphCacheCell* cell = cache->TakeLeastRecent();
    if (!cell) return;
    if (cell->glyph >= 0 && cell->glyph < glyphCount) {
        // Quads of the old glyph may still wait in the batch: they must be
        // drawn before its texels change.
        if (cell->lastFrame == frame) Batch_Flush();
        // Back to -1, so the next lookup of the evicted glyph rasterises it again. Its old
        // position must not be used after this point.
        glyphs[cell->glyph].x = glyphs[cell->glyph].y = -1;
        cacheCells[cell->glyph] = nullptr;
    }
    cell->glyph = g;
    cacheCells[g] = cell;
    FontGlyph& glyph = glyphs[g];
    glyph.x = static_cast<int16_t>(cell->x);
    glyph.y = static_cast<int16_t>(cell->y);
    // The cell is claimed and stamped before rasterising. If FreeType then fails, the glyph keeps
    // a cleared cell and is not tried again on each lookup.
    cache->Use(cell, frame);

    // Only the font's own texture is written: after FreeTexture the slot may
    // belong to someone else.
    GPUTexture* texture =
        ownTexture >= 0 && ownTexture == cache->TextureSlot() ? Texture_GetHandle(ownTexture) : nullptr;
    // The new glyph may cover less of the cell than the old one, so leftover texels are cleared
    // first.
    cache->ClearCell(texture, cell);
    auto* ftFace = static_cast<FT_Face>(face);
    if (!FT_Load_Char(ftFace, glyph.character, FT_LOAD_DEFAULT) &&
        !FT_Render_Glyph(ftFace->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) {
        const FT_GlyphSlot slot = ftFace->glyph;
        const int64_t top = CeilPixels(ftFace->size->metrics.ascender - slot->metrics.horiBearingY);
        // Borrows the bitmap of the face's single glyph slot, which lasts only until the next load
        // on this face. Rows hold one bit per pixel in mono mode and one byte in normal mode,
        // hence the pixel mode.
        GlyphBitmap bitmap;
        bitmap.buffer = slot->bitmap.buffer;
        bitmap.rows = static_cast<int32_t>(slot->bitmap.rows);
        bitmap.width = static_cast<int32_t>(slot->bitmap.width);
        bitmap.pitch = slot->bitmap.pitch;
        bitmap.pixelMode = slot->bitmap.pixel_mode;
        // A glyph rising above the ascender gives a negative top and is placed from row 0.
        cache->CopyCoverage(texture, cell, static_cast<int32_t>(std::clamp<int64_t>(top, 0, INT32_MAX)), bitmap);
    }
    // Runs even when rendering failed, so that the cleared texels replace the evicted glyph's.
    cache->UploadCell(texture, cell);
}

// The face goes first because it reads fileData until it is closed. Each pointer is nulled, so
// repeated calls, as from the failure paths of LoadFontFile, do no harm. The glyph table is left
// alone.
void CFontTK::ReleaseFileFont() {
    if (face) {
        FT_Done_Face(static_cast<FT_Face>(face));
        face = nullptr;
    }
    delete cache;
    cache = nullptr;
    MM_FREE(cacheCells);
    cacheCells = nullptr;
    MM_FREE(fileData);
    fileData = nullptr;
    fileSize = 0;
}
