// Font files and their glyph cache: cache sizing and cell layout, the
// recently-used list, coverage copies per pixel layout clipped to the cell
// and the texture; DejaVu Sans Mono read through the game's file lookup
// (missing and broken files, the character range, the glyph table, the U+25AF
// stand-in, antialiased and monochrome glyphs, the texture the font makes of
// its own size and pixels, not for an empty name) and a two-cell cache on the
// recording device: reuse of the least recently used cell and the batch flush
// before a cell drawn this frame is overwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/font/FontTable.h"
#include "engine/font/GlyphCache.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_font_file {

constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontName = "DejaVuSansMono.ttf";
constexpr uint32_t kClear = 0x00FFFFFFu;

// ---------------------------------------------------------------------------
// Sizing and layout

TEST(GlyphCacheSide, HalvesWhileMoreThanFourTimesTheWantedCellsFit) {
    // A 10 x 19 cell takes (19 + 4) x (10 + 4) = 322 texels with its gaps.
    struct Case {
        int32_t side, glyphCount, first, last;
        int32_t expectSide, expectWanted;
    };
    const Case cases[] = {
        {1024, 3260, 0, 255, 512, 256},  // 1024: 3256 cells > 4 x 256; 512: 814
        {1024, 10, 32, 128, 64, 10},     // 40 wanted: 3256, 814, 203, 50 are above, 12 is not
        {1024, 300, 40, 40, 512, 300},   // no range: every glyph is wanted
        {1024, 300, 50, 40, 512, 300},
        {32, 3260, 0, 255, 32, 256},     // 3 cells: already small enough
        {0, 100, 0, 255, 0, 100},
        {1024, 0, 0, 255, 16, 0},        // nothing wanted: halved until not one cell fits
    };
    for (const Case& c : cases) {
        int32_t wanted = -1;
        EXPECT_EQ(GlyphCache_Side(c.side, 10, 19, c.glyphCount, c.first, c.last, &wanted), c.expectSide)
            << c.side << " " << c.glyphCount << " " << c.first << ".." << c.last;
        EXPECT_EQ(wanted, c.expectWanted) << c.side << " " << c.glyphCount << " " << c.first << ".." << c.last;
    }
}

TEST(GlyphCacheCapacity, RowsTimesColumnsWithTwoTexelGaps) {
    struct Case {
        int32_t side, cellWidth, cellHeight, expect;
    };
    const Case cases[] = {
        {32, 10, 19, 2},      // 28 / 21 = 1 row, 28 / 12 = 2 columns
        {512, 10, 19, 1008},  // 24 rows x 42 columns
        {64, 10, 8, 30},      // 6 rows x 5 columns
        {16, 10, 19, 0},      // the cell is taller than the texture
        {4, 0, 0, 0},         // nothing inside the edge gaps
        {0, 10, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphCache_Capacity(c.side, c.cellWidth, c.cellHeight), c.expect)
            << c.side << " " << c.cellWidth << "x" << c.cellHeight;
}

class GlyphCacheTest : public texturetest::DeviceTest {
protected:
    void TearDown() override {
        if (cache) Texture_Free(cache->TextureSlot());
        delete cache;
        cache = nullptr;
        DeviceTest::TearDown();
    }
    // A cache over a clear texture of its side, as a font hands it one.
    static GlyphCache* MakeCache(int32_t side, int32_t cellWidth, int32_t cellHeight, int32_t wanted) {
        GlyphCache* made = GlyphCache::Create(side, cellWidth, cellHeight, wanted);
        if (made) {
            const std::vector<uint8_t> alpha(size_t(side) * size_t(side), 0);
            made->SetTextureSlot(Texture_CreateFromAlpha(side, side, alpha.data()));
        }
        return made;
    }
    GPUTexture* Texture() const { return Texture_GetHandle(cache->TextureSlot()); }
    uint32_t Texel(int32_t x, int32_t y) const {
        const GPUTexture* t = Texture();
        return t->pixels[size_t(y) * t->width + x];
    }
    // Texels of the side x side area that differ from the clear texel.
    int32_t Written() const {
        int32_t n = 0;
        for (int32_t y = 0; y < cache->Side(); ++y)
            for (int32_t x = 0; x < cache->Side(); ++x) n += Texel(x, y) != kClear;
        return n;
    }
    GlyphCache* cache = nullptr;
};

TEST_F(GlyphCacheTest, CellsFillRowsFromTheCornerOfATextureStillToBeGiven) {
    cache = GlyphCache::Create(64, 10, 8, 100);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->CellCount(), 30);
    EXPECT_EQ(cache->TextureSlot(), -1);
    // Five to a row (the next x, 62, leaves no room for a 10-wide cell), rows 10 apart.
    for (int32_t i = 0; i < 30; ++i) {
        const GlyphCacheCell* c = cache->Cell(i);
        EXPECT_EQ(c->x, 2 + (i % 5) * 12) << i;
        EXPECT_EQ(c->y, 2 + (i / 5) * 10) << i;
        EXPECT_LE(c->x + 10, 64);
        EXPECT_LE(c->y + 8, 64);
        EXPECT_EQ(c->glyph, -1);
        EXPECT_EQ(c->lastFrame, 0u);
    }
}

TEST_F(GlyphCacheTest, CellCountIsTheWantedCountWithinCapacityAndAtLeastOne) {
    struct Case {
        int32_t side, wanted, expect;
    };
    const Case cases[] = {{64, 7, 7}, {64, 100, 30}, {64, 0, 1}, {8, 5, 1}};
    for (const Case& c : cases) {
        cache = GlyphCache::Create(c.side, 10, 8, c.wanted);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->CellCount(), c.expect) << c.side << " " << c.wanted;
        EXPECT_EQ(cache->Cell(0)->x, 2);
        EXPECT_EQ(cache->Cell(0)->y, 2);
        delete cache;
        cache = nullptr;
    }
}

// Cells from most to least recently used, as layout indices.
std::vector<int32_t> Order(const GlyphCache& cache) {
    std::vector<int32_t> out;
    for (const GlyphCacheCell* c = cache.MostRecent(); c; c = c->next) out.push_back(int32_t(c - cache.Cell(0)));
    std::vector<int32_t> back;
    for (const GlyphCacheCell* c = cache.LeastRecent(); c; c = c->prev) back.insert(back.begin(), int32_t(c - cache.Cell(0)));
    EXPECT_EQ(out, back) << "the list reads the same both ways";
    return out;
}

TEST_F(GlyphCacheTest, UseMovesACellToTheFrontAndTakingRecyclesTheLeastRecent) {
    cache = GlyphCache::Create(64, 10, 8, 4);
    ASSERT_EQ(cache->CellCount(), 4);
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{0, 1, 2, 3}));

    GlyphCacheCell* taken = cache->TakeLeastRecent();
    EXPECT_EQ(taken, cache->Cell(3));
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{3, 0, 1, 2}));

    cache->Use(cache->Cell(1), 7);
    EXPECT_EQ(cache->Cell(1)->lastFrame, 7u);
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{1, 3, 0, 2}));
    cache->Use(cache->Cell(2), 8);  // the last one
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{2, 1, 3, 0}));
    cache->Use(cache->Cell(2), 9);  // already first: only the stamp
    EXPECT_EQ(cache->Cell(2)->lastFrame, 9u);
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{2, 1, 3, 0}));

    EXPECT_EQ(cache->TakeLeastRecent(), cache->Cell(0));
    EXPECT_EQ(cache->TakeLeastRecent(), cache->Cell(3));
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{3, 0, 2, 1}));
}

TEST_F(GlyphCacheTest, OneCellTakesItselfAgain) {
    cache = GlyphCache::Create(64, 10, 8, 1);
    ASSERT_EQ(cache->CellCount(), 1);
    EXPECT_EQ(cache->TakeLeastRecent(), cache->Cell(0));
    cache->Use(cache->Cell(0), 3);
    EXPECT_EQ(Order(*cache), (std::vector<int32_t>{0}));
}

// Alphas of one texel row of the cell.
std::vector<uint32_t> RowAlphas(const GPUTexture* t, const GlyphCacheCell* cell, int32_t row, int32_t count) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(t->pixels[size_t(cell->y + row) * t->width + cell->x + i] >> 24);
    return out;
}

TEST_F(GlyphCacheTest, CoverageBecomesAlphaOverWhitePerPixelLayout) {
    cache = MakeCache(64, 10, 8, 4);
    GPUTexture* t = Texture();
    const GlyphCacheCell* cell = cache->Cell(1);
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<uint8_t> bytes;
        int32_t width;
        std::vector<uint32_t> expect;
    };
    const Case cases[] = {
        {"1 bit", kGlyphPixels_Mono, {0xA3}, 8, {255, 0, 255, 0, 0, 0, 255, 255}},
        {"2 bits", kGlyphPixels_Gray2, {0xE4}, 4, {255, 170, 85, 0}},
        {"4 bits", kGlyphPixels_Gray4, {0xF7, 0x10}, 3, {255, 119, 17}},
        {"8 bits", kGlyphPixels_Gray, {0, 1, 128, 255}, 4, {0, 1, 128, 255}},
        {"LCD", kGlyphPixels_LCD, {9, 8, 7, 6, 5, 4}, 6, {9, 8, 7, 6, 5, 4}},
        {"colour: skipped", kGlyphPixels_BGRA, {1, 2, 3, 4}, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        cache->ClearCell(t, cell);
        const GlyphBitmap bitmap{c.bytes.data(), 1, c.width, int32_t(c.bytes.size()), c.mode};
        cache->CopyCoverage(t, cell, 2, bitmap);
        EXPECT_EQ(RowAlphas(t, cell, 2, int32_t(c.expect.size())), c.expect) << c.what;
        EXPECT_EQ(RowAlphas(t, cell, 1, 10), std::vector<uint32_t>(10, 0)) << c.what << ": the rows above stay clear";
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_EQ(t->pixels[size_t(cell->y + 2) * t->width + cell->x + i] & 0xFFFFFFu, 0xFFFFFFu) << c.what;
    }
}

TEST_F(GlyphCacheTest, BottomUpRowsAreReadFromTheirLastStoredRow) {
    cache = MakeCache(64, 10, 8, 4);
    GPUTexture* t = Texture();
    const GlyphCacheCell* cell = cache->Cell(0);
    // Stored bottom-up: the top row (10, 20) is the second in memory.
    const uint8_t rows[] = {30, 40, 10, 20};
    const GlyphBitmap bitmap{rows, 2, 2, -2, kGlyphPixels_Gray};
    cache->CopyCoverage(t, cell, 0, bitmap);
    EXPECT_EQ(RowAlphas(t, cell, 0, 2), (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(RowAlphas(t, cell, 1, 2), (std::vector<uint32_t>{30, 40}));
}

TEST_F(GlyphCacheTest, CoverageIsClippedToTheCellAndClearingCoversItWhole) {
    cache = MakeCache(64, 10, 8, 4);
    GPUTexture* t = Texture();
    const GlyphCacheCell* cell = cache->Cell(1);  // (14, 2)
    // 16 x 12 full coverage starting 3 rows down: 10 x 5 texels land in the cell.
    std::vector<uint8_t> full(16 * 12, 255);
    cache->CopyCoverage(t, cell, 3, GlyphBitmap{full.data(), 12, 16, 16, kGlyphPixels_Gray});
    EXPECT_EQ(Written(), 50);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool inside = x >= 14 && x < 24 && y >= 5 && y < 10;
            EXPECT_EQ(Texel(x, y), inside ? 0xFFFFFFFFu : kClear) << x << "," << y;
        }
    cache->ClearCell(t, cell);
    EXPECT_EQ(Written(), 0);

    // A top at or below the cell's bottom writes nothing, however far down.
    for (const int32_t top : {8, 9, INT32_MAX}) {
        cache->CopyCoverage(t, cell, top, GlyphBitmap{full.data(), 12, 16, 16, kGlyphPixels_Gray});
        EXPECT_EQ(Written(), 0) << top;
    }
    // A negative top counts as 0.
    cache->CopyCoverage(t, cell, -5, GlyphBitmap{full.data(), 1, 1, 1, kGlyphPixels_Gray});
    EXPECT_EQ(Texel(14, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Written(), 1);
}

TEST_F(GlyphCacheTest, ACellLargerThanTheTextureIsClippedToTheTexture) {
    // No 40 x 40 cell fits a 16-texel texture: the one cell hangs over its edges.
    cache = MakeCache(16, 40, 40, 3);
    ASSERT_EQ(cache->CellCount(), 1);
    GPUTexture* t = Texture();
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> full(40 * 40, 200);
    cache->CopyCoverage(t, cache->Cell(0), 0, GlyphBitmap{full.data(), 40, 40, 40, kGlyphPixels_Gray});
    EXPECT_EQ(Written(), 14 * 14);
    EXPECT_EQ(Texel(15, 15), 0xC8FFFFFFu);
    EXPECT_EQ(Texel(1, 1), kClear);
    // The texture's padding beyond the side (none here: 16 is a power of two) stays untouched.
    EXPECT_EQ(t->width, 16);
    cache->UploadCell(t, cache->Cell(0));
}

// ---------------------------------------------------------------------------
// Font files

std::map<std::string, std::vector<uint8_t>> g_saveFiles;
std::map<std::string, std::vector<uint8_t>> g_bundleFiles;

uint8_t* Copy(const std::vector<uint8_t>& bytes, int64_t* length) {
    auto* out = static_cast<uint8_t*>(MM_ALLOC(bytes.size() + 1, false));
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    *length = int64_t(bytes.size());
    return out;
}
bool SaveExists(const char* name) { return g_saveFiles.count(name) != 0; }
uint8_t* ReadSave(const char* name, int64_t, int64_t* length) { return Copy(g_saveFiles.at(name), length); }
bool BundleExists(const char* name) { return g_bundleFiles.count(name) != 0; }
uint8_t* ReadBundle(const char* name, int64_t, int64_t* length) { return Copy(g_bundleFiles.at(name), length); }
const ByteStreamFileSource kSource = {SaveExists, ReadSave, BundleExists, ReadBundle};

std::vector<uint8_t> ReadWholeFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    return bytes;
}

class FontFileTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        oldAntialias_ = Font_GetAddAntialias();
        oldSide_ = Font_GetDynamicTextureSize();
        g_saveFiles.clear();
        g_bundleFiles.clear();
        g_bundleFiles[kFontName] = ReadWholeFile(kDejaVuPath);
        ASSERT_FALSE(g_bundleFiles[kFontName].empty()) << kDejaVuPath << " (package fonts-dejavu-core) is needed";
        ByteStream_SetFileSource(&kSource);
        Draw_ResetState();
        // The load makes FreeType's library (Font_Init); font files open through it.
        ASSERT_EQ(FreeType_Init(), 0);
        font = new CFontTK();
    }
    void TearDown() override {
        Batch_Flush();
        delete font;
        font = nullptr;
        FreeType_Shutdown();
        ByteStream_SetFileSource(nullptr);
        g_saveFiles.clear();
        g_bundleFiles.clear();
        Font_SetAddAntialias(oldAntialias_);
        Font_SetDynamicTextureSize(oldSide_);
        Draw_ResetState();
        DeviceTest::TearDown();
    }

    // What the debug console showed, for failure messages.
    std::string Printed() const { return debug.Text(); }
    const FontGlyph* Glyph(int32_t code) { return font->FindGlyph(code); }
    GPUTexture* CacheTexture() const { return Texture_GetHandle(font->ownTexture); }
    // Alphas of the glyph's cell area (cell width x cell height from its x, y).
    std::vector<uint32_t> CellAlphas(const FontGlyph* g) const {
        std::vector<uint32_t> out;
        const GPUTexture* t = CacheTexture();
        for (int32_t y = 0; y < font->cache->CellHeight(); ++y)
            for (int32_t x = 0; x < font->cache->CellWidth(); ++x)
                out.push_back(t->pixels[size_t(g->y + y) * t->width + g->x + x] >> 24);
        return out;
    }
    // The vertices of one draw since the records were cleared.
    std::vector<BatchVertex> Drawn(int32_t draw) const { return dev->DrawVertices<BatchVertex>(draw); }

    CFontTK* font = nullptr;

private:
    bool oldAntialias_ = true;
    int32_t oldSide_ = 1024;
};

TEST_F(FontFileTest, AMissingFileLeavesANamedFontWithoutGlyphs) {
    EXPECT_TRUE(font->CreateFromFile("nofont.ttf", 12, false, false, 32, 127));
    EXPECT_TRUE(debug.Has("FreeType :: unable to find font file nofont.ttf\n"));
    EXPECT_STREQ(font->name, "nofont.ttf");
    EXPECT_EQ(font->glyphCount, 0);
    EXPECT_EQ(font->TextureSlot(), -1);
    EXPECT_EQ(font->cache, nullptr);
    EXPECT_EQ(font->face, nullptr);
    EXPECT_EQ(font->fileData, nullptr);
    EXPECT_EQ(Glyph('A'), nullptr);
}

TEST_F(FontFileTest, FileErrorsPrintTheirLineAndLeaveNoGlyphs) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const Case cases[] = {
        {"not a font", std::vector<uint8_t>(256, 'x'),
         "FreeType :: error = 00000002(2) :: Unable to open font file bad.ttf\n"},  // unknown file format
        {"empty", {}, "FreeType :: error = 00000006(6) :: Unable to open font file bad.ttf\n"},  // no bytes
    };
    for (const Case& c : cases) {
        debug.lines.clear();
        g_bundleFiles["bad.ttf"] = c.bytes;
        EXPECT_TRUE(font->CreateFromFile("bad.ttf", 12, false, false, 32, 127)) << c.what;
        EXPECT_TRUE(debug.Has(c.line)) << c.what << ": " << Printed();
        EXPECT_EQ(font->glyphCount, 0) << c.what;
        EXPECT_EQ(font->face, nullptr) << c.what;
        EXPECT_EQ(font->fileData, nullptr) << c.what;
        EXPECT_EQ(font->TextureSlot(), -1) << c.what;
    }
}

TEST_F(FontFileTest, TheSaveAreaIsReadBeforeTheGameFolder) {
    g_saveFiles[kFontName] = std::vector<uint8_t>(256, 'x');
    font->CreateFromFile(kFontName, 12, false, false, 32, 127);
    EXPECT_TRUE(debug.Has("FreeType :: error = 00000002(2) :: Unable to open font file DejaVuSansMono.ttf\n"))
        << Printed();
    EXPECT_EQ(font->glyphCount, 0);

    g_saveFiles[kFontName] = g_bundleFiles[kFontName];
    g_bundleFiles.erase(kFontName);
    font->CreateFromFile(kFontName, 12, false, false, 32, 127);
    EXPECT_GT(font->glyphCount, 96);
}

TEST_F(FontFileTest, RangeIsCutToOneByteAndTheSettingsAreTaken) {
    struct Case {
        int32_t first, last;
        bool antialiasSwitch;
        int32_t expectFirst, expectLast, expectAntialias;
    };
    const Case cases[] = {
        {-5, 300, true, 0, 255, 3},
        {32, 127, false, 32, 127, 0},
        {200, 100, true, 200, 100, 3},
    };
    for (const Case& c : cases) {
        Font_SetAddAntialias(c.antialiasSwitch);
        EXPECT_TRUE(font->CreateFromFile(kFontName, 14.5f, true, true, c.first, c.last));
        EXPECT_EQ(font->first, c.expectFirst);
        EXPECT_EQ(font->last, c.expectLast);
        EXPECT_EQ(font->antialias, c.expectAntialias);
        EXPECT_FLOAT_EQ(font->size, 14.5f);
        EXPECT_TRUE(font->bold);
        EXPECT_TRUE(font->italic);
        EXPECT_STREQ(font->name, kFontName);
        EXPECT_FLOAT_EQ(font->pad, 0.0f);
        EXPECT_EQ(font->sprite, -1);
    }
}

TEST_F(FontFileTest, TheTableHoldsTheSpaceThenEveryMappedCodeMeasuredAt96Dpi) {
    ASSERT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
    ASSERT_GT(font->glyphCount, 3000);  // the face maps thousands of codes, not just the range
    int32_t spaces = 0;
    for (int32_t i = 0; i < font->glyphCount; ++i) {
        if (i > 0) {
            EXPECT_LE(font->glyphs[i - 1].character, font->glyphs[i].character) << i;
        }
        if (font->glyphs[i].character == 32) ++spaces;
    }
    EXPECT_EQ(spaces, 2) << "the added space and the face's own";

    // 12 points at 96 dpi are 16 pixels: line height 1216/64 = 19, ascender 15;
    // 'A' is 640/64 = 10 wide with bearing 0 and stands 12 tall on the baseline.
    EXPECT_EQ(font->maxHeight, 19);
    EXPECT_EQ(font->TextHeight(nullptr), 19);
    const int32_t g = int32_t(std::lower_bound(font->glyphs, font->glyphs + font->glyphCount, 'A',
                                               [](const FontGlyph& a, int32_t code) { return a.character < code; }) -
                              font->glyphs);
    const FontGlyph& a = font->glyphs[g];
    ASSERT_EQ(a.character, 'A');
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, -1);
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(a.height, 15);  // from the line top to the glyph's bottom
    EXPECT_EQ(a.shift, 10);
    EXPECT_EQ(a.offset, 0);
    EXPECT_EQ(a.kerningCount, 0);
    EXPECT_EQ(font->GetCharWidth(' '), 10);
    const int32_t text[] = {'A', 'B', 'C', 0};
    EXPECT_EQ(font->TextWidth(text), 30);
    // Measuring rasterises nothing.
    EXPECT_EQ(font->cacheCells[g], nullptr);
}

TEST_F(FontFileTest, CodesBeyondSixteenBitsAreLeftOutNotFoldedOntoOthers) {
    // The face maps U+1D670 (a monospace capital) but nothing at U+D670: that
    // code finds the U+25AF stand-in, as any code the face lacks.
    ASSERT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
    for (const int32_t code : {0xD670, 0x4E00, 0xAC00}) {
        const FontGlyph* g = Glyph(code);
        ASSERT_NE(g, nullptr) << code;
        EXPECT_EQ(g->character, kFontMissingGlyph) << code;
        EXPECT_GE(g->x, 0) << "the stand-in is rasterised when found";
    }
}

TEST_F(FontFileTest, CacheTextureIsSizedForTheRangeAndGlyphsGoIntoCellsOnFirstUse) {
    ASSERT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 0, 255));
    ASSERT_NE(font->cache, nullptr);
    // 10 x 19 cells; 256 wanted: 1024 halves once.
    EXPECT_EQ(font->cache->Side(), 512);
    EXPECT_EQ(font->cache->CellWidth(), 10);
    EXPECT_EQ(font->cache->CellHeight(), 19);
    EXPECT_EQ(font->cache->CellCount(), 256);
    EXPECT_EQ(font->ownTexture, font->cache->TextureSlot());
    EXPECT_EQ(font->TextureSlot(), font->ownTexture);
    const TextureSlot* slot = Texture_GetSlot(font->ownTexture);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->width, 512);

    const FontGlyph* a = Glyph('A');
    ASSERT_NE(a, nullptr);
    const GlyphCacheCell* cell = font->cache->MostRecent();
    EXPECT_EQ(a->x, cell->x);
    EXPECT_EQ(a->y, cell->y);
    EXPECT_EQ(cell->lastFrame, Batch_Stats().frame);
    EXPECT_EQ(font->glyphs[cell->glyph].character, 'A');
    // 'A' stands from row 15 - 12 = 3 of the cell down to the baseline (row 15).
    const std::vector<uint32_t> alphas = CellAlphas(a);
    int32_t top = -1, bottom = -1;
    for (int32_t i = 0; i < int32_t(alphas.size()); ++i)
        if (alphas[i]) {
            if (top < 0) top = i / 10;
            bottom = i / 10;
        }
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom, 14);
    // A second look finds the same cell.
    EXPECT_EQ(Glyph('A'), a);
    EXPECT_EQ(font->cache->MostRecent(), cell);
}

TEST_F(FontFileTest, AFontFileReadWithoutATextureGetsOneOfItsOwnSizeUnlessItsNameIsEmpty) {
    // Read alone, the file leaves the cache's clear texels in the pixel buffer.
    font->name = static_cast<char*>(MM_ALLOC(std::strlen(kFontName) + 1, false));
    std::strcpy(font->name, kFontName);
    ASSERT_TRUE(font->LoadFontFile());
    ASSERT_NE(font->cache, nullptr);
    EXPECT_EQ(font->TextureSlot(), -1);
    ASSERT_NE(font->pixels, nullptr);
    const int32_t side = font->cache->Side();
    EXPECT_EQ(font->textureWidth, side);
    EXPECT_EQ(font->textureHeight, side);

    char* named = font->name;
    font->name = static_cast<char*>(MM_ALLOC(1, true));
    font->MakeOwnTexture();
    EXPECT_EQ(font->TextureSlot(), -1) << "an empty name gets none";
    EXPECT_NE(font->pixels, nullptr);
    MM_FREE(font->name);
    font->name = named;

    font->MakeOwnTexture();
    ASSERT_GE(font->TextureSlot(), 0);
    EXPECT_EQ(font->pixels, nullptr) << "the texels are the texture's now";
    EXPECT_EQ(font->cache->TextureSlot(), font->ownTexture);
    const TextureSlot* slot = Texture_GetSlot(font->ownTexture);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->width, side);
    EXPECT_EQ(slot->height, side);
    const GPUTexture* t = CacheTexture();
    int32_t clear = 0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) clear += t->pixels[size_t(y) * t->width + x] == kClear;
    EXPECT_EQ(clear, side * side);
    // Glyphs go into it.
    const FontGlyph* a = Glyph('A');
    ASSERT_NE(a, nullptr);
    const std::vector<uint32_t> alphas = CellAlphas(a);
    EXPECT_GT(std::count_if(alphas.begin(), alphas.end(), [](uint32_t alpha) { return alpha != 0; }), 10);
}

TEST_F(FontFileTest, AntialiasedGlyphsHavePartialCoverageMonochromeOnesNone) {
    for (const bool antialias : {true, false}) {
        Font_SetAddAntialias(antialias);
        ASSERT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
        const FontGlyph* g = Glyph('@');
        ASSERT_NE(g, nullptr);
        int32_t full = 0, partial = 0;
        for (uint32_t alpha : CellAlphas(g)) {
            full += alpha == 255;
            partial += alpha != 0 && alpha != 255;
        }
        EXPECT_GT(full + partial, 10) << antialias;
        if (antialias) {
            EXPECT_GT(partial, 0);
        } else {
            EXPECT_EQ(partial, 0);
        }
    }
}

TEST_F(FontFileTest, AGlyphLargerThanItsTextureWritesOnlyInsideIt) {
    // 200 points: cells of 161 x 310 texels; a 64-texel texture holds none, so
    // the one cell hangs over the edge and its glyph is clipped to the texture.
    Font_SetDynamicTextureSize(64);
    ASSERT_TRUE(font->CreateFromFile(kFontName, 200, false, false, 32, 127));
    ASSERT_NE(font->cache, nullptr);
    EXPECT_EQ(font->cache->Side(), 64);
    EXPECT_EQ(font->cache->CellCount(), 1);
    const FontGlyph* g = Glyph('M');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 2);
    EXPECT_EQ(g->y, 2);
    const GPUTexture* t = CacheTexture();
    int32_t written = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t texel = t->pixels[size_t(y) * t->width + x];
            if (x < 2 || y < 2) {
                EXPECT_EQ(texel, kClear) << x << "," << y;
            }
            written += texel != kClear;
        }
    // The top of 'M' lies about 54 rows down the cell: its stems' tops show.
    EXPECT_GT(written, 0);
    // The next glyph takes the same cell over.
    const FontGlyph* w = Glyph('W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 2);
    EXPECT_EQ(font->glyphs[font->cache->Cell(0)->glyph].character, 'W');
}

// Both cells' glyph codes, most recent first.
std::vector<int32_t> CachedCodes(const CFontTK& font) {
    std::vector<int32_t> out;
    for (const GlyphCacheCell* c = font.cache->MostRecent(); c; c = c->next)
        out.push_back(c->glyph < 0 ? -1 : font.glyphs[c->glyph].character);
    return out;
}

// Index of the last record of that kind, -1 when none.
int32_t LastIndexOf(const RecordingGPUDevice& dev, GPURecordKind kind) {
    const auto& records = dev.Records();
    for (int32_t i = int32_t(records.size()) - 1; i >= 0; --i)
        if (records[size_t(i)].kind == kind) return i;
    return -1;
}

TEST_F(FontFileTest, ATwoCellCacheReusesTheLeastRecentCellFlushingOnlyForThisFramesGlyphs) {
    // A 32-texel texture holds two 10 x 19 cells.
    Font_SetDynamicTextureSize(32);
    ASSERT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
    ASSERT_EQ(font->cache->Side(), 32);
    ASSERT_EQ(font->cache->CellCount(), 2);
    // The batch's staging memory grows (flushing) on its first large
    // requests: grow it beforehand so only the cache decides when it flushes.
    if (void* warm = Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Batch, 60))
        std::memset(warm, 0, 60 * sizeof(BatchVertex));
    Batch_Flush();
    dev->ClearRecords();

    const int32_t ab[] = {'A', 'B', 0};
    font->DrawString(0, 0, ab, 0xFFFFFF, 1.0f);
    EXPECT_EQ(dev->DrawCount(), 0) << "the quads wait in the batch";
    EXPECT_EQ(CachedCodes(*font), (std::vector<int32_t>{'B', 'A'}));
    const int32_t ax = font->cache->LeastRecent()->x, bx = font->cache->MostRecent()->x;
    EXPECT_NE(ax, bx);

    // 'C' takes 'A''s cell: 'A' was drawn this frame, so the batch goes first.
    const FontGlyph* c = Glyph('C');
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(Drawn(0).size(), 12u) << "both quads of \"AB\"";
    EXPECT_EQ(c->x, ax);
    EXPECT_LT(LastIndexOf(*dev, GPURecordKind::Draw), LastIndexOf(*dev, GPURecordKind::UpdateSubresource))
        << "the draw samples the old texels, the upload comes after it";
    EXPECT_EQ(CachedCodes(*font), (std::vector<int32_t>{'C', 'B'}));
    for (int32_t i = 0; i < font->glyphCount; ++i)
        if (font->glyphs[i].character == 'A') {
            EXPECT_EQ(font->glyphs[i].x, -1) << "'A' lost its cell";
        }

    // Next frame: 'B' is drawn again, so 'D' takes 'C''s cell, last used the
    // frame before: no flush, the pending quad of 'B' stays pending.
    Batch_Flush();
    Batch_EndFrame();
    dev->ClearRecords();
    const int32_t bOnly[] = {'B', 0};
    font->DrawString(0, 20, bOnly, 0xFFFFFF, 1.0f);
    EXPECT_EQ(CachedCodes(*font), (std::vector<int32_t>{'B', 'C'}));
    const FontGlyph* d = Glyph('D');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->x, ax);
    EXPECT_EQ(dev->DrawCount(), 0);
    EXPECT_EQ(CachedCodes(*font), (std::vector<int32_t>{'D', 'B'}));
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    const std::vector<BatchVertex> v = Drawn(0);
    ASSERT_EQ(v.size(), 6u);
    const GPUTexture* t = CacheTexture();
    EXPECT_NEAR(v[0].u, float(bx) / float(t->width), 1e-6) << "the quad samples 'B''s cell";
}

// FreeType's library is made by the first load's Font_Init and kept for
// every later one; a creation that fails is reported on the output console,
// the table is emptied all the same, and font files then do not open.
int32_t g_libraryMakes = 0;
FreeTypeLibraryMaker g_realMaker = nullptr;
int32_t CountingMaker(void** library) {
    ++g_libraryMakes;
    return g_realMaker(library);
}
int32_t FailingMaker(void**) { return 64; }  // FreeType's out of memory

TEST_F(FontFileTest, FontInitMakesTheLibraryOnceAndReportsAFailedCreation) {
    delete font;
    font = nullptr;
    FreeType_Shutdown();
    g_libraryMakes = 0;
    g_realMaker = FreeType_SetLibraryMaker(CountingMaker);
    for (int pass = 0; pass < 3; ++pass) Font_Init();
    EXPECT_EQ(g_libraryMakes, 1);
    EXPECT_TRUE(output.lines.empty());

    FreeType_Shutdown();
    FreeType_SetLibraryMaker(FailingMaker);
    Font_New();
    Font_Init();
    EXPECT_TRUE(output.Has("Error while initialising FreeType 64\n")) << output.lines.size();
    EXPECT_EQ(Font_Count(), 0) << "the table is emptied all the same";
    font = new CFontTK();
    EXPECT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
    EXPECT_EQ(font->face, nullptr);
    EXPECT_EQ(font->glyphCount, 0);
    EXPECT_TRUE(debug.Has("FreeType :: error = 00000021(33) :: Unable to open font file DejaVuSansMono.ttf\n"))
        << Printed();

    // A later load that can make it opens files again.
    FreeType_SetLibraryMaker(nullptr);
    Font_Init();
    EXPECT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
    EXPECT_NE(font->face, nullptr);
    Font_Init();
}

TEST_F(FontFileTest, DeletingTheFontFreesItsTextureAndFace) {
    ASSERT_TRUE(font->CreateFromFile(kFontName, 12, false, false, 32, 127));
    const int32_t slot = font->ownTexture;
    ASSERT_GE(slot, 0);
    ASSERT_NE(Glyph('x'), nullptr);
    delete font;
    font = nullptr;
    EXPECT_FALSE(Texture_Exists(slot));
    // A new font opens FreeType again from nothing.
    font = new CFontTK();
    ASSERT_TRUE(font->CreateFromFile(kFontName, 10, false, false, 32, 127));
    EXPECT_NE(font->face, nullptr);
}

}  // namespace test_font_file
