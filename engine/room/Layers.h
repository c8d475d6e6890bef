// The layer store of a room: layers sorted by depth, the elements inside each
// layer (records in LayerElementTypes.h), the global pools they come from, the
// ids they carry and the room's three id maps (members of Room), with the
// operations that create, find, move, build, release and delete them; and the
// instances on layers: every live instance of a layered room sits on exactly
// one layer through one InstanceElement.
//
// Only in layered rooms (Version2Mode) are instances ever put on layers.
#pragma once

#include <cstdint>

#include "engine/object/RoomInstances.h"
#include "engine/platform/OpenHashMap.h"
#include "engine/room/LayerElementTypes.h"

class CInstance;

// The element list of a layer: first, last and count, linked through the
// elements' own links.
struct LayerElementList {
    LayerElement* first = nullptr;
    LayerElement* last = nullptr;
    int32_t count = 0;
};

struct RoomLayer {
    int32_t id = -1;  // -1 while pooled
    int32_t depth = 0;
    float x = 0.0f;  // offset added to every element's position when drawn
    float y = 0.0f;
    float hspeed = 0.0f;  // added to x and y once per frame
    float vspeed = 0.0f;
    uint8_t visible = 1;
    uint8_t destroying = 0;  // Layer_Destroy runs on it
    uint8_t dynamic = 0;     // made for instances at a depth or a particle system
    const char* name = nullptr;
    bool nameOwned = false;  // false: the name lies in the loaded game data (or none)
    int32_t scriptBegin = -1;
    int32_t scriptEnd = -1;
    int32_t shader = -1;
    LayerElementList elements;
    RoomLayer* next = nullptr;
    RoomLayer* prev = nullptr;
};

// ---------------------------------------------------------------------------
// Pools: one per record kind, shared by all rooms. A record taken is in its
// default (pooled) state; a record returned is reset to it and goes to the
// front of the free list. An empty pool allocates its grow count of records
// and doubles the grow count. Records go back to the memory manager only at
// shut-down (Layers_Shutdown).

template <typename T>
struct ElementPool {
    T* freeFirst = nullptr;
    T* freeLast = nullptr;
    int32_t freeCount = 0;
    int32_t growCount = 0;
    int32_t initialCount = 0;
    // The memory-manager blocks the records were carved from.
    void** blocks = nullptr;
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;
};

inline constexpr int32_t kLayerPoolInitial = 32;
inline constexpr int32_t kBackgroundPoolInitial = 32;
inline constexpr int32_t kInstanceElementPoolInitial = 256;
inline constexpr int32_t kOldTileLayerPoolInitial = 32;
inline constexpr int32_t kSpritePoolInitial = 64;
inline constexpr int32_t kTilemapPoolInitial = 32;
inline constexpr int32_t kParticlePoolInitial = 32;
inline constexpr int32_t kTilePoolInitial = 1024;
inline constexpr int32_t kTileBlockPoolInitial = 32;

struct LayerPools {
    ElementPool<RoomLayer> layers;
    ElementPool<BackgroundElement> backgrounds;
    ElementPool<InstanceElement> instances;
    ElementPool<OldTileLayerElement> oldTileLayers;
    ElementPool<SpriteElement> sprites;
    ElementPool<TilemapElement> tilemaps;
    ElementPool<ParticleElement> particleSystems;
    ElementPool<TileElement> tiles;
    ElementPool<TileBlock> tileBlocks;
};
LayerPools& Layers_Pools();
bool Layers_PoolsExist();

// Creates the pools when they do not exist yet and destroys the layer-script
// instance; then resets the global tilemap mask.
void Layers_Init();
// Shut-down: the pools give their records back to the memory manager (every
// room's layers must be cleared first) and the layer-script instance goes.
void Layers_Shutdown();

// Takers create the pools on first use.
RoomLayer* RoomLayer_Alloc();
void RoomLayer_Free(RoomLayer* layer);
BackgroundElement* BackgroundElement_Alloc();
InstanceElement* InstanceElement_Alloc();
OldTileLayerElement* OldTileLayerElement_Alloc();
SpriteElement* SpriteElement_Alloc();
TilemapElement* TilemapElement_Alloc();
ParticleElement* ParticleElement_Alloc();
TileElement* TileElement_Alloc();
TileBlock* TileBlock_Alloc();
void TileBlock_Free(TileBlock* block);
// Returns an unlinked element to the pool of its kind, dropping what it owns
// (background data, its own tilemap cells, an old-style tile table and blocks).
void LayerElement_Free(LayerElement* element);

// ---------------------------------------------------------------------------
// Global layer state (one of each for the process)

inline int32_t Layers_FileHighestId = 0;   // highest layer id in the game data file
inline int32_t Layers_LastIssuedId = 0;    // last layer id handed out at run time
inline int32_t Layers_NextElementId = 0;   // the element counter, never reset
inline int32_t Layers_TargetRoomIndex = -1;  // room the layer built-ins act on, -1 current
inline bool Layers_ForceDrawDepth = false;   // every layer drawn at the forced depth
inline float Layers_ForcedDrawDepth = 0.0f;
// Self and other of layer begin and end scripts (object index -1); null until needed.
inline CInstance* Layers_ScriptInstance = nullptr;

// 1 + the larger of the file's highest id and the last issued id, which it becomes.
int32_t Layer_NextId();
// The element counter's value, which then increments.
int32_t LayerElement_NextId();
// The layer-script instance, made on first use.
CInstance* Layers_GetScriptInstance();
void Layers_DestroyScriptInstance();

// ---------------------------------------------------------------------------
// Layers

RoomLayer* Layer_Create(Room* room, int32_t depth, const char* name);
RoomLayer* Layer_CreateDynamic(Room* room, int32_t depth);
// Before the first layer of greater depth (after equal ones), and into the layer map.
void Layer_Insert(Room* room, RoomLayer* layer);
// Re-sorts the layer; with merge, a dynamic layer moving deeper onto a
// dynamic layer of equal depth is merged into it and goes back to its pool.
void Layer_SetDepth(Room* room, RoomLayer* layer, int32_t depth, bool merge);
// Deletes every element (destroying its instances), then the layer.
void Layer_Destroy(Room* room, int32_t layerId);
// An owned copy of the name (null: none).
void Layer_SetName(RoomLayer* layer, const char* name);
RoomLayer* Room_FindLayerById(Room* room, int32_t id);
// First in list order; case-insensitive; layers without a name never match.
RoomLayer* Room_FindLayerByName(Room* room, const char* name);
RoomLayer* Layer_FindAtDepth(Room* room, int32_t depth, bool dynamicOnly);
// The room the layer built-ins act on.
Room* Layer_TargetRoom();

// ---------------------------------------------------------------------------
// Elements

// Links the element into the layer (order: active instances, the other
// elements newest first, deactivated instances) and into the room's maps.
void Layer_LinkElement(Room* room, RoomLayer* layer, LayerElement* element, bool atEnd);
// Unlinks the element from its layer's list only (the maps are the caller's).
void Layer_UnlinkElement(RoomLayer* layer, LayerElement* element);
// The next element id, linked, built when asked; -1 when an argument is absent.
int32_t Layer_AddElement(Room* room, RoomLayer* layer, LayerElement* element, bool build);
int32_t Layer_AddElementAtDepth(Room* room, int32_t depth, LayerElement* element, bool build, bool dynamic);
LayerElement* Room_FindElementById(Room* room, int32_t id, RoomLayer** outLayer = nullptr);
LayerElement* Layer_FindElementById(RoomLayer* layer, int32_t id);
LayerElement* Layer_FindElementByName(RoomLayer* layer, const char* name);
void Layer_MoveElement(Room* room, LayerElement* element, RoomLayer* layer);
void LayerElement_Delete(Room* room, RoomLayer* layer, LayerElement* element, bool destroyInstance);
void Room_DeleteElement(Room* room, int32_t elementId, bool dropEmptyDynamicLayer, bool destroyInstance);
void Layer_BuildElement(Room* room, RoomLayer* layer, LayerElement* element);
void LayerElement_Release(LayerElement* element);
void OldTileLayer_Build(Room* room, RoomLayer* layer, OldTileLayerElement* element);

// ---------------------------------------------------------------------------
// Rooms

// Room start: every element built, every instance on a layer, deactivated
// instances sorted to the end of their layers.
void Room_BuildLayers(Room* room);
// Room end: every element released; the layers stay.
void Room_ReleaseLayers(Room* room);
// Every element deleted (no instance destroyed) and every layer; the three
// maps' slot blocks freed (they are made again on the next insert).
void Room_ClearLayers(Room* room);
// Per frame: each layer moves by its speeds and its elements animate (up to
// the first deactivated instance).
void Room_MoveLayers(Room* room);

// ---------------------------------------------------------------------------
// Instances on layers

// On its recorded layer when the room has it, else on the dynamic layer of its
// truncated depth (made when missing).
void Layer_AddInstance(Room* room, CInstance* instance);
void Layer_AddInstanceToLayer(Room* room, RoomLayer* layer, CInstance* instance);
// The build step of an instance element.
void Layer_BindInstanceElement(Room* room, RoomLayer* layer, InstanceElement* element);
void Layer_RemoveInstance(Room* room, CInstance* instance);
void Layer_RemoveInstanceElement(Room* room, RoomLayer* layer, CInstance* instance);
// The same for an instance id, without an instance (rooms not running).
void Room_RemoveInstanceIdFromLayer(Room* room, RoomLayer* layer, int32_t instanceId);
// The layer id of the element recording the instance id; -1 when none.
int32_t Room_FindInstanceLayerId(Room* room, int32_t instanceId);
// A processed depth change: the lone instance of a dynamic layer moving by
// less than 20 takes its layer along; otherwise it changes layers.
void Layer_InstanceDepthChanged(Room* room, CInstance* instance);
// The instance's element moves to the front (active) or end (deactivated).
void Layer_UpdateInstanceActivation(Room* room, CInstance* instance);
void Layer_SortDeactivatedToEnd(RoomLayer* layer);
// instance_activate_layer / instance_deactivate_layer on a found layer.
void Layer_ActivateInstances(RoomLayer* layer);
void Layer_DeactivateInstances(RoomLayer* layer);

