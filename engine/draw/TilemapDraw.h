// Drawing tilemaps and single tiles. The fast path writes six vertices per
// tile straight into the batch, visiting only the cells inside the view and
// taking vertex memory in chunks; tilesets on trimmed texture-page entries go
// through the general page-entry writer once per cell instead.
//
// The tileset's image (its own texture or its page entry) belongs to the
// background resources of the runner, which installs the look-up below.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewBounds.h"

struct RoomLayer;
struct TilemapElement;

// Where a tileset's pixels are: a whole texture slot, or a texture-page entry.
struct TilesetImage {
    int32_t slot = -1;  // own texture; used when onPage is false
    bool onPage = false;
    TexturePageEntry entry{};  // the page entry when onPage
};

// The image of a background index; false when it has none (nothing is drawn).
using TilesetImageFn = bool (*)(int32_t background, TilesetImage& out);
// Installs the look-up (null: none); returns the previous one.
TilesetImageFn TilemapDraw_SetImageSource(TilesetImageFn source);

// Quads per batch chunk of the fast path: 16384 vertices / 6.
inline constexpr int32_t kTilemapChunkQuads = 2730;

// True when the image can take the fast path: a whole texture, or a page
// entry that is not trimmed (no offset, drawn size equal to the full size).
bool TilesetImage_IsWhole(const TilesetImage& image);

// Draws every visible non-empty cell. With a layer the origin is the
// element's position plus the layer's offset and the depth the current draw
// depth; without one (draw_tilemap) the origin is (x, y) at that depth.
void Tilemap_Draw(const ViewBounds& view, const RoomLayer* layer, const TilemapElement* element, float x, float y,
                  float depth);
// One tile word of a tileset (the global mask applied) at an animation frame
// already reduced by the frames per tile, top-left corner at (x, y), no culling.
void Tile_Draw(const ViewBounds& view, int32_t tileset, uint32_t word, float frame, float x, float y, float depth);

// Installs (on) or removes the drawer behind draw_tilemap and draw_tile; the
// view they cull against is the current view bounds.
void TilemapDraw_InstallDrawer(bool on);
