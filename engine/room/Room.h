// The room record's life cycle: construction with the defaults, reset, the
// copy that turns a room of the room table into the playing working copy (its
// placed instances and tiles made from the template), destruction, the room
// templates that room_instance_add and room_tile_add extend, and the per-frame
// upkeep (background scrolling, layer update, activation moves).
//
// The record itself is `Room` of engine/object/RoomInstances.h: its settings
// part (RoomSettings) is what the room variables change in place, its instance
// lists are what instances, `with` and variable access walk. What a room needs
// of subsystems that are not built yet or sit above this module (layers,
// cameras, physics worlds, background sizes) goes through RoomServices below.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/variable/VariableServices.h"

class CCode;

// A legacy background slot of a room.
using RoomBackground = RoomBackgroundSlot;

// Room defaults.
inline constexpr int32_t kRoomDefaultWidth = 640;
inline constexpr int32_t kRoomDefaultHeight = 480;
inline constexpr int32_t kRoomDefaultSpeed = 30;
inline constexpr uint32_t kRoomDefaultColour = 0xC0C0C0;

// Flag bits of the data file's room entry.
inline constexpr uint16_t kRoomFlagViewsEnabled = 0x1;
inline constexpr uint16_t kRoomFlagClearDisplayBuffer = 0x2;
inline constexpr uint16_t kRoomFlagKeepViewBackground = 0x4;  // set: the view background is not cleared

// ---------------------------------------------------------------------------
// Templates

// A placed instance of a room template. The data file stores the first twelve
// fields as 48 little-endian bytes; the two code entries are this engine's own
// (the code table positions registered for the two code indices).
struct RoomTemplateInstance {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = -1;   // negative: skipped when the room starts
    int32_t id = 0;
    int32_t creationCode = -1;  // the data file's code index, -1 none
    float xscale = 1.0f;
    float yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFFu;  // blend in the low 24 bits, alpha in the top byte
    float angle = 0.0f;
    int32_t preCreateCode = -1;     // the data file's code index, -1 none
    int32_t creationCodeEntry = -1;   // code table position (Code_GetByIndex), -1 none
    int32_t preCreateCodeEntry = -1;
};
inline constexpr uint32_t kRoomTemplateInstanceBytes = 48;  // on disk

// A legacy tile of a room template (48 bytes on disk).
struct RoomTemplateTile {
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;  // blend in the low 24 bits, alpha in the top byte
};
inline constexpr uint32_t kRoomTemplateTileBytes = 48;  // on disk

// What a room is made from: the placed instances and tiles of a room of the
// data file (read and checked at load) or of a room made at run time.
// Memory-manager blocks, owned by the template.
struct RoomTemplate {
    int32_t speed = kRoomDefaultSpeed;
    RoomTemplateInstance* instances = nullptr;
    int32_t instanceCount = 0;
    RoomTemplateTile* tiles = nullptr;
    int32_t tileCount = 0;
};

// A new empty template (speed 30), or null when memory ran out.
RoomTemplate* RoomTemplate_Create();
// A deep copy, or null when memory ran out.
RoomTemplate* RoomTemplate_Copy(const RoomTemplate* source);
void RoomTemplate_Free(RoomTemplate* roomTemplate);
// Replaces the template's tables with copies of these records (count 0: none).
// False when memory ran out (the tables are then unchanged).
bool RoomTemplate_SetInstances(RoomTemplate* roomTemplate, const RoomTemplateInstance* records, int32_t count);
bool RoomTemplate_SetTiles(RoomTemplate* roomTemplate, const RoomTemplateTile* records, int32_t count);

// ---------------------------------------------------------------------------
// Run-time legacy tiles (operations in RoomTiles.h)

struct RoomTile {
    float x = 0.0f;
    float y = 0.0f;
    int32_t background = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    uint8_t visible = 1;
};

// A legacy tile record turned into its run-time form (a room's tile or a slot
// of an old-style tile layer): coordinates to float, the colour split into
// blend and alpha, visible.
template <class Tile>
inline void Tile_FromTemplate(const RoomTemplateTile& t, Tile& out) {
    out.x = static_cast<float>(t.x);
    out.y = static_cast<float>(t.y);
    out.background = t.background;
    out.left = t.left;
    out.top = t.top;
    out.width = t.width;
    out.height = t.height;
    out.depth = static_cast<float>(t.depth);
    out.id = t.id;
    out.xscale = t.xscale;
    out.yscale = t.yscale;
    out.blend = static_cast<int32_t>(t.colour & 0xFFFFFFu);
    out.alpha = static_cast<float>(t.colour >> 24) / 255.0f;
    out.visible = 1;
}

// ---------------------------------------------------------------------------
// What a room needs of other subsystems. The defaults stand in until those
// subsystems install theirs: no layers, no cameras, no physics, no background
// resources. The caller keeps an installed object alive.

class RoomServices {
public:
    virtual ~RoomServices() = default;

    // Size of a background resource; false when the index names none.
    virtual bool BackgroundSize(int32_t background, int32_t& width, int32_t& height) { return false; }

    // Physics worlds.
    virtual PhysicsWorld* CreatePhysicsWorld(float pixelsToMetres, int32_t framesPerSecond) { return nullptr; }
    virtual void SetPhysicsGravity(PhysicsWorld* world, float gravityX, float gravityY) {}
    virtual PhysicsWorld* CopyPhysicsWorld(const PhysicsWorld* source) { return nullptr; }
    virtual void DestroyPhysicsWorld(PhysicsWorld* world) {}

    // Cameras of views (layer model): a camera made from the view, -1 when none.
    virtual int32_t CreateViewCamera(const RoomView& view) { return -1; }
    virtual bool CameraExists(int32_t cameraId) { return false; }

    // Layers of a room.
    virtual void ClearLayers(Room* room) {}
    virtual void CopyLayers(Room* destination, const Room* source) {}
    virtual void UpdateLayers(Room* room) {}
    // The layer whose instance element records this instance id, -1 when none.
    virtual int32_t FindInstanceLayerId(Room* room, int32_t instanceId) { return -1; }
    // The layer with this id; false when the room has none.
    virtual bool FindLayerById(Room* room, int32_t layerId, RoomLayerInfo& out) { return false; }
    // The layer with this name (case-insensitive); false when the room has none.
    virtual bool FindLayerByName(Room* room, const char* name, RoomLayerInfo& out) { return false; }
    // The instance goes on that layer (its on-layer flag and layer id set).
    virtual void AddInstanceToLayer(Room* room, CInstance* instance, int32_t layerId) {}
    // The instance goes on its layer, or on a layer made for its depth.
    virtual void AddInstance(Room* room, CInstance* instance) {}
    // The instance leaves its layer (nothing when it is on none).
    virtual void RemoveInstance(Room* room, CInstance* instance) {}
    // The instance moves to the active or deactivated part of its layer.
    virtual void UpdateInstanceActivation(Room* room, CInstance* instance, bool active) {}
    // A deferred depth change in the layer model.
    virtual void MoveInstanceToDepth(Room* room, CInstance* instance) {}
    // The name of the instance's layer, kept while a persistent instance changes
    // rooms; null when it is on none or on a dynamic layer.
    virtual const char* InstanceLayerName(Room* room, CInstance* instance) { return nullptr; }
    // Puts a carried-over persistent instance back on the layer of that name
    // (made at its depth when missing), or on a dynamic layer for its depth
    // when the name is null.
    virtual void PlaceCarriedInstance(Room* room, CInstance* instance, const char* layerName) {}
    // Takes a persistent room's instances off their layers when it is left
    // (their layer ids kept) and releases the layers; builds them when it starts.
    virtual void ReleaseLayers(Room* room) {}
    virtual void BuildLayers(Room* room) {}

    // Room end and start as the cameras and graphics see them.
    virtual void RoomEnding(Room* room, bool persistent) {}
    // After the Room End (and Game End) events, while the room's layers still
    // stand; and right after a starting room's layers are built (particle
    // systems leave and rejoin layers here).
    virtual void RoomEnded(Room* room) {}
    virtual void LayersBuilt(Room* room) {}
    virtual void RoomStarting(Room* room) {}
    virtual void ResizeForRoom(Room* room) {}
};
// Installs the services; null puts the stand-in back. Returns the previous one.
RoomServices* Room_SetServices(RoomServices* services);
RoomServices& Room_Services();

// ---------------------------------------------------------------------------
// Life cycle

// A new room with the defaults (Room_Construct), or null when memory ran out.
Room* Room_Create();
// Room_Clear, then the record is freed.
void Room_Destroy(Room* room);

// Empty lists (the deactivated list owning its instances), then Room_Reset.
void Room_Construct(Room* room);
// Back to the defaults: 640 x 480 at speed 30, colour 0xC0C0C0 shown, every
// background and view at its default, no caption, creation code or template;
// every instance deleted, created ids, tiles and layers freed, and the spatial
// index rebuilt from the current room. The template is let go without being
// freed (it belongs to the room table or to Room_Clear).
void Room_Reset(Room* room);
// Makes `room` the playing copy of `source`: the settings, backgrounds and
// views; the template (shared, or a private copy when `room` owns one); with
// createInstances, the template's placed instances (made, in the active list,
// the id hash and the spatial index; ids kept in the created ids) and tiles;
// finally a copy of every instance the source holds.
void Room_CopyFrom(Room* room, const Room* source, bool resetFirst, bool createInstances);
// The room's destruction, with the room current while it runs: in the layer
// model Clean Up on every live, non-persistent active instance; an owned
// template freed; Room_Reset; the physics world destroyed.
void Room_Clear(Room* room);

// An owned copy of the name (null clears it).
void Room_SetName(Room* room, const char* name);
// An owned copy of the caption (null clears it).
void Room_SetCaption(Room* room, const char* caption);
// The room's creation code: the data file's code index (-1 none), registered
// in the code table. The creation code name becomes "".
void Room_SetCreationCode(Room* room, int32_t codeIndex);
// The settings of the data file entry's flag word.
void Room_SetFlags(Room* room, uint16_t flags);
// A stretched background slot takes the scale that fills the room (each axis
// only when the background's size there is above 0).
void Room_StretchBackground(Room* room, int32_t slot);

// A room made at run time gets an owned blank template (speed 30, no
// instances, no tiles). False when memory ran out.
bool Room_CreateBlankTemplate(Room* room);
// room_instance_add: a new placed instance of the template at (x, y) (truncated)
// with the next instance id, scales and image speed 1, colour 0xFFFFFFFF and no
// creation code. Returns the id, or -1 when memory ran out.
int32_t Room_TemplateAddInstance(Room* room, float x, float y, int32_t objectIndex);
// room_tile_add(_ext): a new template tile with the next tile id. Returns the id,
// or -1 when memory ran out.
int32_t Room_AddLegacyTile(Room* room, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                           int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour);
// room_tile_clear: the template keeps no tiles.
void Room_TemplateClearTiles(Room* room);

// Deletes every active instance (off its layer, out of the id hash and of the
// deferred lists); the list ends empty.
void Room_DeleteActiveInstances(Room* room);
// The same for the deactivated list.
void Room_DeleteDeactivatedInstances(Room* room);
// Clean Up on every active instance flagged persistent (the game is ending).
void Room_RunPersistentCleanUp(Room* room);

// Per frame.
void Room_ScrollBackgrounds(Room* room);
void Room_UpdateLayers(Room* room);
// Moves instances whose deactivated flag changed between the two lists (and
// their objects' instance lists and their layers).
void Room_ApplyActivation(Room* room);

// The views' cameras in a copy: a source camera that no longer exists gives -1.
int32_t Room_CopyCameraId(int32_t sourceCameraId);

// Installs the room-settings service of the built-in variables over the
// current room (and the room commands for `room` writes).
void Room_InstallVariableServices();
void Room_RemoveVariableServices();
