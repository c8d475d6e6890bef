// Tilemap cell words, pixel-to-cell rules, animation and tile look-ups.
#include "engine/room/Tilemaps.h"

#include <cmath>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/platform/MemoryManager.h"

// Ties room pixels, cell words and tileset images together, and manages the cell array of a
// tilemap element. Tilemap_DrawnTileAt masks a cell word and hands it to Tileset_DrawnTile with
// the frame that TilemapElement_Step advances. Tilemap_Resize goes through Tilemap_AllocateCells,
// which checks the size cap before it touches the element. The installed drawer is one shared
// pointer that this code does not own.
bool Tilemap_SizeAllowed(int64_t width, int64_t height) {
    // Each side is capped first, so the product below is at most 2^52 and fits 64 bits. 8192 x
    // 8192 is exactly the cap and passes; 8193 x 8192 does not.
    if (width < 1 || height < 1 || width > kTilemapMaxCells || height > kTilemapMaxCells) return false;
    return width * height <= kTilemapMaxCells;
}

bool Tilemap_PixelToCell(float px, float py, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight,
                         int32_t& column, int32_t& row) {
    // The extents are integer products (64 bits here, so no overflow), compared as floats.
    const float right = static_cast<float>(int64_t(width) * int64_t(tileWidth));
    const float bottom = static_cast<float>(int64_t(height) * int64_t(tileHeight));
    if (px < 0.0f || px >= right || py < 0.0f || py >= bottom) return false;
    // A tile size of 0 gives an extent of 0, so a point at 0 or beyond was turned away before this
    // division. With 16-pixel tiles, px 40 gives 2.5 and so column 2.
    const float inverseWidth = 1.0f / static_cast<float>(tileWidth);
    const float inverseHeight = 1.0f / static_cast<float>(tileHeight);
    column = Real_ToInt32(std::floor(px * inverseWidth));
    row = Real_ToInt32(std::floor(py * inverseHeight));
    return true;
}

float Tilemap_AdvanceFrame(float frame, const TilesetInfo& tileset, double framesPerSecond) {
    if (!Tileset_IsUsable(tileset) || !(framesPerSecond > 0.0)) return frame;
    // frameTime is in microseconds: 100000 at 60 frames per second gives 10 / 60, about 0.167
    // animation frames per step.
    const double step = (1000000.0 / static_cast<double>(tileset.frameTime)) / framesPerSecond;
    const float advanced = static_cast<float>(static_cast<double>(frame) + step);
    // The wrap keeps the fraction: with 4 frames per tile, 3.9 + 0.167 becomes about 0.067.
    return std::fmod(advanced, static_cast<float>(tileset.framesPerTile));
}

int32_t Tileset_DrawnTile(const TilesetInfo& tileset, uint32_t maskedWord, float frame) {
    if (!Tileset_IsUsable(tileset)) return 0;
    const uint32_t index = TilemapCell_Index(maskedWord);
    if (index == 0 || int64_t(index) >= int64_t(tileset.tileCount)) return 0;
    const int32_t f = Real_ToInt32(frame);
    // A frame past the end would read the entries of the next index. Index 3 with 4 frames per
    // tile at frame 2.7 reads entry 3 * 4 + 2 = 14.
    if (f >= tileset.framesPerTile) return 0;
    // Tileset_TileIdAt answers 0 outside the table (a very negative frame).
    return Tileset_TileIdAt(tileset, int64_t(index) * tileset.framesPerTile + f);
}

bool Tileset_TileTexels(const TilesetInfo& tileset, int32_t tile, TileTexels& out) {
    out = TileTexels{};
    if (tileset.columns < 1) return false;
    // As unsigned, a negative tile becomes a large number, so the column stays within 0 to columns
    // - 1.
    const uint32_t t = static_cast<uint32_t>(tile);
    const uint32_t columns = static_cast<uint32_t>(tileset.columns);
    const int64_t c = t % columns;
    const int64_t r = t / columns;
    // Each tile has a border on both sides: 16 wide with border 2 makes a stride of 20, so column
    // 3 starts at 3 * 20 + 2 = 62.
    out.left = c * (int64_t(tileset.tileWidth) + 2 * int64_t(tileset.borderX)) + tileset.borderX;
    out.top = r * (int64_t(tileset.tileHeight) + 2 * int64_t(tileset.borderY)) + tileset.borderY;
    out.width = tileset.tileWidth;
    out.height = tileset.tileHeight;
    return true;
}

bool Tilemap_AllocateCells(TilemapElement* element, int32_t width, int32_t height) {
    if (!element) return false;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (!Tilemap_SizeAllowed(width, height)) return false;
    auto* cells = static_cast<TilemapCell*>(MM_ALLOC(size_t(width) * size_t(height) * sizeof(TilemapCell), true));
    if (!cells) return false;
    // The old array goes only once the new one exists, so a failure leaves the element intact;
    // cells it does not own are left alone.
    if (element->cells && element->cellsOwned) MM_FREE(element->cells);
    element->cells = cells;
    element->cellsOwned = true;
    element->width = width;
    element->height = height;
    return true;
}

void Tilemap_Resize(TilemapElement* element, int32_t width, int32_t height) {
    if (!element || (width == element->width && height == element->height)) return;
    const TilemapCell* old = element->cells;
    const bool oldOwned = element->cellsOwned;
    const int32_t oldWidth = element->width;
    const int32_t oldHeight = element->height;
    // Keep the old array alive across the allocation: its cells are copied next.
    element->cellsOwned = false;
    if (!Tilemap_AllocateCells(element, width, height)) {
        element->cellsOwned = oldOwned;
        return;
    }
    if (old && oldWidth > 0 && oldHeight > 0) {
        const int32_t w = oldWidth < element->width ? oldWidth : element->width;
        const int32_t h = oldHeight < element->height ? oldHeight : element->height;
        // Rows are copied one by one because the two widths differ: from 10 x 5 to 6 x 8, five
        // rows of 6 cells are kept.
        for (int32_t row = 0; row < h; ++row)
            std::memcpy(element->cells + int64_t(row) * element->width, old + int64_t(row) * oldWidth,
                        size_t(w) * sizeof(TilemapCell));
    }
    if (old && oldOwned) MM_FREE(const_cast<TilemapCell*>(old));
}

void TilemapElement_Step(TilemapElement* element) {
    if (!element) return;
    TilesetInfo tileset;
    if (!Tileset_Find(element->tileset, tileset)) return;
    element->frame = Tilemap_AdvanceFrame(element->frame, tileset, Layer_GameSpeed());
}

int32_t Tilemap_DrawnTileAt(const TilemapElement* element, int32_t column, int32_t row) {
    if (!element || !element->cells || column < 0 || row < 0 || column >= element->width || row >= element->height)
        return 0;
    TilesetInfo tileset;
    if (!Tileset_Find(element->tileset, tileset)) return 0;
    const TilemapCell word = element->cells[column + int64_t(row) * element->width];
    return Tileset_DrawnTile(tileset, word & element->mask & Tilemap_GlobalMask, element->frame);
}

namespace {

TilemapDrawer* g_drawer = nullptr;

}  // namespace

TilemapDrawer* Tilemaps_SetDrawer(TilemapDrawer* drawer) {
    TilemapDrawer* previous = g_drawer;
    g_drawer = drawer;
    return previous;
}

TilemapDrawer* Tilemaps_Drawer() { return g_drawer; }
