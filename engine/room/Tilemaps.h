// Tilemaps: the cell word, the global tile mask, the rules that turn room
// pixels into cells, resizing, tile animation and the look-up of the tile a
// cell would draw.
#pragma once

#include <cstdint>

#include "engine/room/LayerResources.h"

// ---------------------------------------------------------------------------
// The cell word (TilemapCell)

using TilemapCell = uint32_t;

inline constexpr uint32_t kTileIndexMask = 0x0007FFFFu;  // bits 0-18: tile index, 0 empty
inline constexpr uint32_t kTileMirrorBit = 0x10000000u;  // reflected left to right
inline constexpr uint32_t kTileFlipBit = 0x20000000u;    // reflected top to bottom
inline constexpr uint32_t kTileRotateBit = 0x40000000u;  // a quarter turn clockwise, after mirror and flip
inline constexpr uint32_t kTileDefaultMask = 0x7FFFFFFFu;

inline constexpr uint32_t TileWord_Index(uint32_t word) { return word & kTileIndexMask; }
inline constexpr bool TileWord_IsEmpty(uint32_t word) { return (word & kTileIndexMask) == 0; }
// The index is not masked: one above 0x7FFFF reaches the flag bits.
inline constexpr uint32_t TileWord_SetIndex(uint32_t word, uint32_t index) { return (word & ~kTileIndexMask) | index; }
inline constexpr uint32_t TileWord_SetBit(uint32_t word, uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }
inline constexpr bool TileWord_HasBit(uint32_t word, uint32_t bit) { return (word & bit) != 0; }

// The mask every tilemap's own mask is ANDed with; 0x7FFFFFFF after
// Layers_Init, kept across room changes.
uint32_t Tilemap_GlobalMask();
void Tilemap_SetGlobalMask(uint32_t mask);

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
