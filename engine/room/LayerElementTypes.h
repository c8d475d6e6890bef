// The records of a room's layer elements: the head every element starts with
// and the seven kinds behind it. Each record's default state is the state it
// has while it lies in its pool (Layers.h); taking a record from a pool and
// returning it both leave it in that state.
#pragma once

#include <cstdint>

#include "engine/room/Room.h"

class CInstance;
struct RoomLayer;

enum LayerElementKind : int32_t {
    kLayerElementUndefined = 0,
    kLayerElementBackground = 1,
    kLayerElementInstance = 2,
    kLayerElementOldTileLayer = 3,
    kLayerElementSprite = 4,
    kLayerElementTilemap = 5,
    kLayerElementParticleSystem = 6,
    kLayerElementTile = 7,
};

// The head of every element. While pooled the links chain the pool's free list.
struct LayerElement {
    int32_t kind = kLayerElementUndefined;  // a LayerElementKind
    int32_t id = -1;                        // -1 while pooled
    uint8_t built = 0;                      // its run-time data exists
    const char* name = nullptr;             // never owned by the element
    RoomLayer* layer = nullptr;             // null while unlinked
    LayerElement* next = nullptr;
    LayerElement* prev = nullptr;
};

// ---------------------------------------------------------------------------
// Backgrounds

// One per background element; memory-manager block owned by the element.
struct BackgroundElementData {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    uint32_t blend = 0xFFFFFFFFu;  // 0xBBGGRR
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 0 frames per second, 1 frames per game frame
};

struct BackgroundElement : LayerElement {
    BackgroundElement() { kind = kLayerElementBackground; }
    BackgroundElementData* data = nullptr;  // owned; null while pooled
};

// ---------------------------------------------------------------------------
// Instances

struct InstanceElement : LayerElement {
    InstanceElement() { kind = kLayerElementInstance; }
    int32_t instanceId = -1;        // -1 while pooled
    CInstance* instance = nullptr;  // null until bound
};

// ---------------------------------------------------------------------------
// Old-style tile layers: a table of legacy tiles, run as blocks of 32 slots.

inline constexpr int32_t kTileBlockSlots = 32;

struct TileSlot {
    float x = 0.0f;
    float y = 0.0f;
    int32_t background = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    int32_t id = 0;  // the tile id
    float xscale = 0.0f;
    float yscale = 0.0f;
    int32_t blend = 0;  // low 24 bits
    float alpha = 0.0f;
    int32_t visible = 0;
};

struct TileBlock {
    TileSlot slots[kTileBlockSlots];
    int32_t used = 0;
    TileBlock* next = nullptr;
    TileBlock* prev = nullptr;
};

struct TileBlockList {
    TileBlock* first = nullptr;
    TileBlock* last = nullptr;
    int32_t count = 0;
};

struct OldTileLayerElement : LayerElement {
    OldTileLayerElement() { kind = kLayerElementOldTileLayer; }
    RoomTemplateTile* tiles = nullptr;  // the tile table (memory-manager block, owned)
    int32_t tableCount = 0;             // records in the table
    int32_t tileCount = 0;              // tiles in the blocks once built
    TileBlockList blocks;
};

// ---------------------------------------------------------------------------
// Sprites

struct SpriteElement : LayerElement {
    SpriteElement() { kind = kLayerElementSprite; }
    int32_t sprite = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 0 frames per second, 1 frames per game frame
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFFu;  // 0xBBGGRR
    float alpha = 1.0f;
    float x = 0.0f;  // relative to the layer's offset
    float y = 0.0f;
};

// ---------------------------------------------------------------------------
// Tilemaps

// A tilemap cell word.
using TilemapCell = uint32_t;
inline constexpr uint32_t kTileIndexMask = 0x0007FFFFu;  // 0: the empty tile
inline constexpr uint32_t kTileMirrorBit = 0x10000000u;  // reflected left to right
inline constexpr uint32_t kTileFlipBit = 0x20000000u;    // reflected top to bottom
inline constexpr uint32_t kTileRotateBit = 0x40000000u;  // a quarter turn clockwise, after mirror and flip
inline constexpr uint32_t kTileDefaultMask = 0x7FFFFFFFu;

inline uint32_t TilemapCell_Index(TilemapCell cell) { return cell & kTileIndexMask; }
inline bool TilemapCell_Mirror(TilemapCell cell) { return (cell & kTileMirrorBit) != 0; }
inline bool TilemapCell_Flip(TilemapCell cell) { return (cell & kTileFlipBit) != 0; }
inline bool TilemapCell_Rotate(TilemapCell cell) { return (cell & kTileRotateBit) != 0; }

// The mask every tilemap's own mask is ANDed with; Layers_Init resets it.
inline uint32_t Tilemap_GlobalMask = kTileDefaultMask;

struct TilemapElement : LayerElement {
    TilemapElement() { kind = kLayerElementTilemap; }
    int32_t tileset = -1;  // background index
    float x = 0.0f;        // relative to the layer's offset
    float y = 0.0f;
    int32_t width = 0;   // cells per row
    int32_t height = 0;  // rows
    float frame = 0.0f;  // animation position
    TilemapCell* cells = nullptr;  // width x height, row-major
    uint32_t mask = kTileDefaultMask;
    bool cellsOwned = false;  // false: the cells lie in the loaded game data
};

// ---------------------------------------------------------------------------
// Particle systems (the system itself belongs to the particle code)

struct ParticleElement : LayerElement {
    ParticleElement() { kind = kLayerElementParticleSystem; }
    int32_t systemId = -1;  // -1 while pooled
};

// ---------------------------------------------------------------------------
// Single tiles

struct TileElement : LayerElement {
    TileElement() { kind = kLayerElementTile; }
    bool visible = false;  // every creator sets it
    int32_t sprite = -1;
    float x = 0.0f;  // relative to the layer's offset
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float reserved = 0.0f;
    uint32_t blend = 0xFFFFFFFFu;  // 0xBBGGRR
    float alpha = 1.0f;
    int32_t left = 0;  // region within the sprite's frame 0
    int32_t top = 0;
};
