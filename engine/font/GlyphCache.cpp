// Glyph cache cells: layout, the recently-used list and the texel work.
#include "engine/font/GlyphCache.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Texture.h"

namespace {

// Divides a square texture into equal glyph cells, keeps them in order of use and writes glyph
// coverage into them. GlyphCache_Side picks the texture size, and Create lays out the cells and
// links them into the list. For a new glyph the caller takes the tail cell, clears it, copies the
// coverage and uploads it, then calls Use whenever it draws from the cell. The texel methods share
// CellArea for clipping, so clearing, copying and uploading agree on the same rectangle.
constexpr int32_t kGap = 2;
constexpr uint32_t kClearTexel = 0x00FFFFFFu;  // white, alpha 0

inline uint32_t WhiteWithAlpha(uint32_t alpha) { return (alpha << 24) | 0x00FFFFFFu; }

}  // namespace

int32_t GlyphCache_Side(int32_t side, int32_t cellWidth, int32_t cellHeight, int32_t glyphCount, int32_t first,
                        int32_t last, int32_t* wanted) {
    // The range is inclusive, hence the + 1 below: 32 to 127 gives 95 here and 96 wanted cells.
    // Without a positive range the glyph count stands in, and the min removes the extra one.
    const int64_t range = last - first > 0 ? static_cast<int64_t>(last) - first : glyphCount;
    const int64_t want = std::min<int64_t>(glyphCount, range + 1);
    if (wanted) *wanted = static_cast<int32_t>(want);
    const int64_t cellArea = (static_cast<int64_t>(std::max(cellHeight, 0)) + 4) *
                             (static_cast<int64_t>(std::max(cellWidth, 0)) + 4);
    // With 28 x 28 cells (1024 texels with gaps) and 96 wanted, the limit is 384: side 1024 would
    // hold 1024 cells and is halved, 512 holds 256 and stays. The test for 0 ends the loop even if
    // want is negative.
    int64_t s = side;
    while (s != 0 && s * s / cellArea > 4 * want) s /= 2;
    return static_cast<int32_t>(s);
}

int32_t GlyphCache_Capacity(int32_t side, int32_t cellWidth, int32_t cellHeight) {
    if (side <= 2 * kGap || cellWidth < 0 || cellHeight < 0) return 0;
    // One gap is taken off at each edge and one goes with each cell: side 256 and height 28 give
    // 252 / 30 = 8 rows.
    const int64_t rows = (side - 2 * kGap) / (static_cast<int64_t>(cellHeight) + kGap);
    const int64_t columns = (side - 2 * kGap) / (static_cast<int64_t>(cellWidth) + kGap);
    return static_cast<int32_t>(std::min<int64_t>(rows * columns, INT32_MAX));
}

uint64_t GlyphCache_CurrentFrame() { return Batch_Stats().frame; }

GlyphCache* GlyphCache::Create(int32_t side, int32_t cellWidth, int32_t cellHeight, int32_t wanted) {
    auto* cache = new GlyphCache();
    if (!cache) return nullptr;
    cache->m_side = side;
    cache->m_cellWidth = std::max(cellWidth, 0);
    cache->m_cellHeight = std::max(cellHeight, 0);
    // At least one cell, even when none fits, so that head and tail always exist; CellArea then
    // clips what lies outside the texture.
    const int32_t count = std::max(std::min(wanted, GlyphCache_Capacity(side, cellWidth, cellHeight)), 1);
    // The array is never resized, so the list links and the cell pointers handed out stay valid as
    // long as the cache lives.
    cache->m_cells = static_cast<GlyphCacheCell*>(MM_ALLOC(sizeof(GlyphCacheCell) * static_cast<size_t>(count), true));
    if (!cache->m_cells) {
        delete cache;
        return nullptr;
    }
    cache->m_cellCount = count;
    int32_t x = kGap, y = kGap;
    for (int32_t i = 0; i < count; ++i) {
        GlyphCacheCell& c = cache->m_cells[i];
        c.x = x;
        c.y = y;
        c.glyph = -1;
        c.lastFrame = 0;
        c.prev = i > 0 ? &cache->m_cells[i - 1] : nullptr;
        c.next = i + 1 < count ? &cache->m_cells[i + 1] : nullptr;
        x += cache->m_cellWidth + kGap;
        // Starts a new row when the next cell would cross the right edge. With side 256 and width
        // 28 the last allowed x is 228, so the eighth cell at 212 fits and 242 wraps.
        if (side - cache->m_cellWidth < x) {
            x = kGap;
            y += cache->m_cellHeight + kGap;
        }
    }
    cache->m_head = &cache->m_cells[0];
    cache->m_tail = &cache->m_cells[count - 1];
    return cache;
}

GlyphCache::~GlyphCache() { MM_FREE(m_cells); }

// A missing neighbour means the cell was at that end of the list, so head or tail moves instead.
void GlyphCache::Unlink(GlyphCacheCell* cell) {
    if (cell->prev) cell->prev->next = cell->next;
    else m_head = cell->next;
    if (cell->next) cell->next->prev = cell->prev;
    else m_tail = cell->prev;
    cell->prev = cell->next = nullptr;
}

void GlyphCache::PushFront(GlyphCacheCell* cell) {
    cell->prev = nullptr;
    cell->next = m_head;
    if (m_head) m_head->prev = cell;
    m_head = cell;
    if (!m_tail) m_tail = cell;
}

void GlyphCache::Use(GlyphCacheCell* cell, uint64_t frame) {
    if (!cell) return;
    cell->lastFrame = frame;
    // The frame is stamped before this return, because the front cell needs a fresh stamp too.
    if (cell == m_head) return;
    Unlink(cell);
    PushFront(cell);
}

GlyphCacheCell* GlyphCache::TakeLeastRecent() {
    GlyphCacheCell* cell = m_tail;
    // With a single cell, tail and head are the same and there is nothing to move.
    if (cell && cell != m_head) {
        Unlink(cell);
        PushFront(cell);
    }
    return cell;
}

bool GlyphCache::CellArea(const GPUTexture* texture, const GlyphCacheCell* cell, int32_t* x0, int32_t* y0, int32_t* w,
                          int32_t* h) const {
    if (!texture || !texture->pixels || !cell) return false;
    // The texture may be wider than the cache (sizes go up to a power of two).
    const int32_t limitX = std::min(m_side, texture->width), limitY = std::min(m_side, texture->height);
    const int32_t left = std::max(cell->x, 0), top = std::max(cell->y, 0);
    // Summed in 64 bits so that a large cell position cannot overflow before the limit is applied.
    const int32_t right = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cell->x) + m_cellWidth, limitX));
    const int32_t bottom =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cell->y) + m_cellHeight, limitY));
    if (right <= left || bottom <= top) return false;
    *x0 = left;
    *y0 = top;
    *w = right - left;
    *h = bottom - top;
    return true;
}

void GlyphCache::ClearCell(GPUTexture* texture, const GlyphCacheCell* cell) const {
    int32_t x0, y0, w, h;
    if (!CellArea(texture, cell, &x0, &y0, &w, &h)) return;
    for (int32_t row = 0; row < h; ++row) {
        uint32_t* line = texture->pixels + static_cast<size_t>(y0 + row) * texture->width + x0;
        std::fill(line, line + w, kClearTexel);
    }
}

// Writes only the texels under the bitmap, so a reused cell must be cleared first or parts of its
// old glyph remain. The device sees nothing until UploadCell.
void GlyphCache::CopyCoverage(GPUTexture* texture, const GlyphCacheCell* cell, int32_t top,
                              const GlyphBitmap& bitmap) const {
    int32_t x0, y0, w, h;
    if (!CellArea(texture, cell, &x0, &y0, &w, &h) || !bitmap.buffer || bitmap.rows <= 0 || bitmap.width <= 0) return;
    const int32_t mode = bitmap.pixelMode;
    // Rejected up front, since the switch below would read an unknown layout as 8-bit coverage.
    if (mode != kGlyphPixels_Mono && mode != kGlyphPixels_Gray && mode != kGlyphPixels_Gray2 &&
        mode != kGlyphPixels_Gray4 && mode != kGlyphPixels_LCD && mode != kGlyphPixels_LCDV)
        return;
    // Rows and columns of the bitmap that land inside the cell (and the texture).
    const int32_t firstRow = cell->y + std::clamp(top, 0, m_cellHeight);
    const int32_t rowEnd = y0 + h, columnEnd = x0 + w;
    const int32_t stride = bitmap.pitch >= 0 ? bitmap.pitch : -bitmap.pitch;
    for (int32_t r = 0; r < bitmap.rows; ++r) {
        const int32_t ty = firstRow + r;
        if (ty < y0) continue;
        if (ty >= rowEnd) break;
        // For bottom-up rows the top row is last in memory: with 10 rows, r = 0 reads stored row
        // 9.
        const uint8_t* src = bitmap.buffer + static_cast<size_t>(bitmap.pitch >= 0 ? r : bitmap.rows - 1 - r) * stride;
        uint32_t* line = texture->pixels + static_cast<size_t>(ty) * texture->width;
        const int32_t columns = std::min(bitmap.width, columnEnd - cell->x);
        for (int32_t c = std::max(x0 - cell->x, 0); c < columns; ++c) {
            uint32_t a;
            switch (mode) {
                // Column 10 is in byte 1, shifted right by 5 to bring its bit to the bottom.
                case kGlyphPixels_Mono: a = (src[c >> 3] >> (7 - (c & 7)) & 1u) ? 255u : 0u; break;
                // The factor 85 spreads 0..3 over 0..255, as 17 does for 0..15 below.
                case kGlyphPixels_Gray2: a = (src[c >> 2] >> (6 - 2 * (c & 3)) & 3u) * 85u; break;
                case kGlyphPixels_Gray4: a = (src[c >> 1] >> (c & 1 ? 0 : 4) & 15u) * 17u; break;
                default: a = src[c]; break;
            }
            line[cell->x + c] = WhiteWithAlpha(a);
        }
    }
}

void GlyphCache::UploadCell(GPUTexture* texture, const GlyphCacheCell* cell) const {
    int32_t x0, y0, w, h;
    if (!CellArea(texture, cell, &x0, &y0, &w, &h)) return;
    Texture_UpdateRect(texture, x0, y0, w, h);
}
