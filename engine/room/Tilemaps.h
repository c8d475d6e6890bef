// Tilemaps: the cell word helpers, the rules that turn room pixels into cells,
// resizing, tile animation, the look-up of the tile a cell would draw, and the
// tilemap built-ins.
#pragma once

#include <cstdint>

#include "engine/room/LayerElementTypes.h"
#include "engine/room/LayerResources.h"

// ---------------------------------------------------------------------------
// The cell word (TilemapCell, its bits and the global mask Tilemap_GlobalMask
// are in LayerElementTypes.h)

inline constexpr bool TileWord_IsEmpty(uint32_t word) { return (word & kTileIndexMask) == 0; }
// The index is not masked: one above 0x7FFFF reaches the flag bits.
inline constexpr uint32_t TileWord_SetIndex(uint32_t word, uint32_t index) { return (word & ~kTileIndexMask) | index; }
inline constexpr uint32_t TileWord_SetBit(uint32_t word, uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

// ---------------------------------------------------------------------------
// Sizes

// Width x height of any tilemap stays at or below this many cells (computed in
// 64 bits); larger sizes are refused.
inline constexpr int64_t kTilemapMaxCells = int64_t(1) << 26;

// True when a width x height map (each at least 1) is within the cap.
bool Tilemap_SizeAllowed(int64_t width, int64_t height);

// ---------------------------------------------------------------------------
// Pixel to cell (single precision, as the built-ins compute it)

// px, py: the point relative to the map's origin. False when it is outside the
// width x height map of tileWidth x tileHeight tiles (left and top edges
// inside, right and bottom edges outside). Column and row are unclamped (a
// point just inside the right edge may round to `width`).
bool Tilemap_PixelToCell(float px, float py, int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight,
                         int32_t& column, int32_t& row);

// ---------------------------------------------------------------------------
// Animation and drawing look-ups

// One frame's animation step of a tilemap frame position; the frame is
// returned unchanged when the tileset does not animate (Tileset_IsUsable) or
// the game speed is not positive.
float Tilemap_AdvanceFrame(float frame, const TilesetInfo& tileset, double framesPerSecond);

// The tile of the image (its position in the tileset image) that a cell word,
// already masked, draws at an animation frame (truncated); 0 when it draws
// nothing: an empty index, an index not below the tile count, a frame not
// below the frames per tile, a tileset that cannot draw, or a 0 table entry.
// A negative frame reads the previous index's frames (draw_tile's remainder).
int32_t Tileset_DrawnTile(const TilesetInfo& tileset, uint32_t maskedWord, float frame);

// The texel rectangle of a tile in the tileset image; false for a tileset
// without columns.
struct TileTexels {
    int64_t left = 0;
    int64_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};
bool Tileset_TileTexels(const TilesetInfo& tileset, int32_t tile, TileTexels& out);

// ---------------------------------------------------------------------------
// Tilemap elements

// Gives the element a new cleared width x height cell array (each at least 1)
// that it owns, freeing an owned old one. False, and no change, when the size
// is beyond the cap or memory ran out.
bool Tilemap_AllocateCells(TilemapElement* element, int32_t width, int32_t height);
// Nothing when both equal the current size; otherwise each becomes at least 1
// and the cells of the overlapping top-left rectangle are kept, the rest 0.
// Beyond the cap or out of memory the map stays as it was.
void Tilemap_Resize(TilemapElement* element, int32_t width, int32_t height);
// The per-frame step: the frame advances by the tileset's frame time.
void TilemapElement_Step(TilemapElement* element);
// The tile of the tileset image the cell would draw now (the element's and the
// global mask applied, the element's frame); 0 when it draws nothing, also for
// a cell outside the map or a missing tileset.
int32_t Tilemap_DrawnTileAt(const TilemapElement* element, int32_t column, int32_t row);

// The drawing of tilemaps and single tiles belongs to the graphics module,
// which installs this; until then draw_tilemap and draw_tile draw nothing.
class TilemapDrawer {
public:
    virtual ~TilemapDrawer() = default;
    // The whole map with its top-left corner at (x, y), at that depth.
    virtual void DrawTilemap(const TilemapElement* element, float x, float y, float depth) = 0;
    // One tile word of a tileset, as the script gave it (the drawer applies the
    // global mask), at a frame already reduced by the frames per tile.
    virtual void DrawTile(int32_t tileset, uint32_t word, float frame, float x, float y, float depth) = 0;
};
// Installs the drawer (the caller keeps it alive); null: none. Returns the previous one.
TilemapDrawer* Tilemaps_SetDrawer(TilemapDrawer* drawer);
TilemapDrawer* Tilemaps_Drawer();  // null when none

// Registers the 40 tilemap and tile-word built-ins.
void Tilemaps_RegisterBuiltins();
