// What layer elements read of resources that belong to the runner: tilesets
// (background resources with tile geometry and animation frames), sprite frame
// counts and the game speed. The runner installs its tileset source at
// start-up; until then no background is a tileset.
#pragma once

#include <cstdint>

// A tileset as tilemaps see it. tileIds points at tileCount x framesPerTile
// little-endian int32 entries (entry [index x framesPerTile + frame] is the
// tile of the image drawn for tile index `index` at frame `frame`); null when
// the tileset has none.
struct TilesetInfo {
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int64_t frameTime = 0;  // microseconds per animation frame
    const uint8_t* tileIds = nullptr;
};

class TilesetSource {
public:
    virtual ~TilesetSource() = default;
    // The tileset of a background index; false when the index names none.
    virtual bool Find(int32_t background, TilesetInfo& out) = 0;
};
// Installs the source (the caller keeps it alive); null: no tilesets. Returns
// the previous one.
TilesetSource* Tilesets_SetSource(TilesetSource* source);
// False when the index names no tileset (or no source is installed).
bool Tileset_Find(int32_t background, TilesetInfo& out);

// A tileset animates and draws only with at least one frame per tile, a
// positive frame time and at least one column: the frame step and the texel
// rectangle divide by them.
inline bool Tileset_IsUsable(const TilesetInfo& tileset) {
    return tileset.framesPerTile >= 1 && tileset.frameTime > 0 && tileset.columns >= 1;
}

// Entry `entry` of the tile id table; 0 when it lies outside the table.
int32_t Tileset_TileIdAt(const TilesetInfo& tileset, int64_t entry);

// The frame count the image animation of background and sprite elements wraps
// by: 0 when the index names no sprite, 1 for a skeleton sprite, else the
// sprite's frame count.
int32_t LayerSprite_FrameCount(int32_t sprite);

// The game speed in frames per second.
double Layer_GameSpeed();
