// The glyph cache of a font-file font: a square texture cut into equal cells,
// each holding one rasterised glyph, kept on a doubly linked list with the
// most recently used cell first. A glyph that is not cached takes the least
// recently used cell; when that cell's old glyph was drawn in the current
// frame, quads that sample it may still be waiting in the vertex batch, so the
// batch is flushed before the cell is overwritten (the font does that: it
// knows which glyph is evicted).
//
// The cache neither makes nor owns its texture slot: the font makes it as
// its own texture, hands it over and frees it. Every texel write and upload
// goes through the GPUTexture the caller passes, clipped to the cell and to
// the texture.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct GPUTexture;

struct GlyphCacheCell {
    GlyphCacheCell* prev;  // towards the most recently used
    GlyphCacheCell* next;  // towards the least recently used
    int32_t x, y;          // top-left texel of the cell
    int32_t glyph;         // index in the font's glyph table, -1 when empty
    uint64_t lastFrame;    // frame of its last use, 0 never used
};

// Pixel layouts of a rasterised glyph (the values FreeType gives them).
enum GlyphPixelMode : int32_t {
    kGlyphPixels_Mono = 1,   // 1 bit per pixel, most significant bit first
    kGlyphPixels_Gray = 2,   // 8 bits
    kGlyphPixels_Gray2 = 3,  // 2 bits, most significant pair first
    kGlyphPixels_Gray4 = 4,  // 4 bits, high nibble first
    kGlyphPixels_LCD = 5,    // 8 bits per sub-pixel, rows three times as wide
    kGlyphPixels_LCDV = 6,   // 8 bits, three rows per pixel row
    kGlyphPixels_BGRA = 7,
};

// A rasterised glyph's coverage. pitch: bytes from one row to the next,
// negative for rows stored bottom-up (buffer then points at the bottom row).
struct GlyphBitmap {
    const uint8_t* buffer;
    int32_t rows;
    int32_t width;  // in bytes for LCD rows, in pixels otherwise
    int32_t pitch;
    int32_t pixelMode;
};

// Side of a new cache texture: starting at `side`, halved while it would hold
// more than four times the wanted cells, where a cell with its gaps takes
// (cellHeight + 4) x (cellWidth + 4) texels. wanted = min(glyphCount,
// (last - first when positive, else glyphCount) + 1).
int32_t GlyphCache_Side(int32_t side, int32_t cellWidth, int32_t cellHeight, int32_t glyphCount, int32_t first,
                        int32_t last, int32_t* wanted);

// Cells of cellWidth x cellHeight with a 2-texel gap between them and at the
// edge fit into a side x side texture; at least 0.
int32_t GlyphCache_Capacity(int32_t side, int32_t cellWidth, int32_t cellHeight);

// The frame number cells are stamped with.
uint64_t GlyphCache_CurrentFrame();

class GlyphCache {
public:
    // min(wanted, capacity) cells, at least 1, laid out in rows from (2, 2)
    // of a side x side texture; no texture slot yet. Null when memory ran out.
    static GlyphCache* Create(int32_t side, int32_t cellWidth, int32_t cellHeight, int32_t wanted);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // The texture the glyphs go to (-1: none, nothing is written).
    int32_t TextureSlot() const { return m_texture; }
    void SetTextureSlot(int32_t slot) { m_texture = slot; }
    int32_t Side() const { return m_side; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t CellCount() const { return m_cellCount; }
    GlyphCacheCell* Cell(int32_t i) const { return i >= 0 && i < m_cellCount ? &m_cells[i] : nullptr; }
    GlyphCacheCell* MostRecent() const { return m_head; }
    GlyphCacheCell* LeastRecent() const { return m_tail; }

    // The cell was drawn from: stamped with the frame and moved to the front.
    void Use(GlyphCacheCell* cell, uint64_t frame);
    // The least recently used cell, moved to the front for a new glyph; its
    // glyph and frame stay for the caller to look at.
    GlyphCacheCell* TakeLeastRecent();

    // Texel work on the cell's rectangle, clipped to the cell and the texture.
    // White with alpha 0 over the whole cell.
    void ClearCell(GPUTexture* texture, const GlyphCacheCell* cell) const;
    // The coverage as alpha over white, its top row `top` rows below the cell
    // top: 1-bit pixels give 0 or 255, 2- and 4-bit pixels are scaled to
    // 0..255, 8-bit and LCD rows are copied byte for byte; other layouts
    // write nothing.
    void CopyCoverage(GPUTexture* texture, const GlyphCacheCell* cell, int32_t top, const GlyphBitmap& bitmap) const;
    // Sends the cell's rectangle of the texture's pixels to the device.
    void UploadCell(GPUTexture* texture, const GlyphCacheCell* cell) const;

private:
    GlyphCache() = default;
    void Unlink(GlyphCacheCell* cell);
    void PushFront(GlyphCacheCell* cell);
    // The texels of the cell that lie on the texture: origin and size; false when none.
    bool CellArea(const GPUTexture* texture, const GlyphCacheCell* cell, int32_t* x0, int32_t* y0, int32_t* w,
                  int32_t* h) const;

    int32_t m_texture = -1;
    int32_t m_side = 0;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    int32_t m_cellCount = 0;
    GlyphCacheCell* m_cells = nullptr;  // layout order
    GlyphCacheCell* m_head = nullptr;
    GlyphCacheCell* m_tail = nullptr;
};
