// The tileset source hook and the sprite and game-speed reads of layer elements.
#include "engine/room/LayerResources.h"

#include "engine/object/Instance.h"
#include "engine/variable/VariableServices.h"

namespace {

// Gives layer code its view of resources the runner owns: tileset lookups go through one installed
// source, while sprite frame counts and game speed are fetched from the instance and variable
// services at each call.
TilesetSource* g_tilesets = nullptr;

}  // namespace

TilesetSource* Tilesets_SetSource(TilesetSource* source) {
    TilesetSource* previous = g_tilesets;
    g_tilesets = source;
    return previous;
}

bool Tileset_Find(int32_t background, TilesetInfo& out) {
    out = TilesetInfo{};
    return g_tilesets && g_tilesets->Find(background, out);
}

int32_t Tileset_TileIdAt(const TilesetInfo& tileset, int64_t entry) {
    if (!tileset.tileIds || entry < 0 || tileset.tileCount <= 0 || tileset.framesPerTile <= 0) return 0;
    // The product is taken in 64 bits, so large counts cannot overflow. With 10 tiles of 3 frames
    // the valid entries are 0 to 29; 30 gives 0.
    if (entry >= int64_t(tileset.tileCount) * int64_t(tileset.framesPerTile)) return 0;
    const uint8_t* p = tileset.tileIds + entry * 4;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int32_t LayerSprite_FrameCount(int32_t sprite) {
    InstanceSprites* sprites = Instance_Sprites();
    const SpriteShape* shape = sprites ? sprites->Find(sprite) : nullptr;
    if (!shape) return 0;
    if (shape->kind == kSpriteShapeSkeleton) return 1;
    return shape->frameCount;
}

double Layer_GameSpeed() { return VariableServices_Runner().GetFPS(); }
