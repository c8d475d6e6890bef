// The room's instance lists and the room-wide state instances touch: the
// depth-ordered active and inactive lists, the current room, the deferred
// object- and depth-change lists, the activation switches, the instance id
// counter and the gate to the collision spatial index.
//
// Room is the one room record of the engine. The instance side (the two
// lists and the physics world) is what this module uses; the rest of the
// record (settings, template, tiles, created ids) is built, copied and freed
// by the room module (engine/room/Room.h). The record's settings part is the
// RoomSettings block that the room built-in variables change in place. The
// spatial index is reached only through SpatialIndex_* below.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/RoomSettings.h"
#include "engine/platform/OpenHashMap.h"

class CCode;
struct RoomTemplate;
struct RoomTile;
struct RoomLayer;
struct LayerElement;
struct InstanceElement;

// A room's layers (engine/room/Layers.h), sorted by ascending depth.
struct LayerList {
    RoomLayer* first = nullptr;
    RoomLayer* last = nullptr;
    int32_t count = 0;
};

// A room's instance list: doubly linked through CInstance::next/prev, sort
// depth ascending from first to last; equal depths keep insertion order.
struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    // Places the instance after the last one whose sort depth is at most its
    // depth; its sort depth becomes its depth.
    void InsertByDepth(CInstance* instance);
    // Links the instance at the end, whatever its depth (deactivated lists
    // keep their own order).
    void Append(CInstance* instance);
    // Unlinks the instance (it must be on this list) and clears its links.
    void Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
};

struct Room : RoomSettings {
    InstanceList activeInstances;
    InstanceList inactiveInstances;   // deactivated instances
    PhysicsWorld* physicsWorld = nullptr;

    // --- the rest of the record (engine/room/Room.h) ---------------------------
    char* name = nullptr;                  // owned
    int32_t tileCache = -1;                // index of the last tile found by id
    bool clearDisplayBuffer = false;       // with views: clear the window first
    bool clearViewBackground = false;
    char* creationCodeName = nullptr;      // owned; "" when set from the data file
    int32_t creationCode = -1;             // the data file's code index, -1 none
    CCode* creationCodeEntry = nullptr;    // its code record (owned by the code table)
    bool physics = false;                  // the room has a physics world
    int32_t gravityX = 0;                  // physics gravity, truncated from the file's floats
    int32_t gravityY = 0;
    float pixelsToMetres = 0.1f;
    bool inactiveOwnsInstances = true;     // clearing the deactivated list deletes them
    int32_t* createdIds = nullptr;         // ids made from the template at room start
    int32_t createdCount = 0;
    int32_t createdCapacity = 0;
    RoomTemplate* roomTemplate = nullptr;  // placed instances and tiles
    bool ownsTemplate = false;             // the template is freed with the room
    RoomTile* tiles = nullptr;             // run-time legacy tiles
    int32_t tileCount = 0;
    int32_t tileCapacity = 0;
    int16_t roomFormat = 0;                // above 1: the data file entry has layers
    uint32_t layerListOffset = 0;          // file offset of that layer list, 0 none

    // Layers (engine/room/Layers.h): the list and its three id maps, whose slot
    // blocks are made on the first insert.
    LayerList layers;
    OpenHashMap<RoomLayer> layerMap;                    // layer id -> layer
    OpenHashMap<LayerElement> elementMap;               // element id -> element
    OpenHashMap<InstanceElement> instanceElementMap;    // instance id -> its element
    LayerElement* lastFoundElement = nullptr;           // of Room_FindElementById
};

inline Room* CurrentRoom = nullptr;
inline int32_t CurrentRoomIndex = -1;

// The last instance id handed out (the data file's header sets it at load).
inline int32_t InstanceIdCounter = kFirstInstanceId - 1;
// The next run-time instance id: the counter plus one, and the counter takes it.
inline int32_t Instance_NextId() { return ++InstanceIdCounter; }

// Instances whose object was changed this step (each once, completed by
// ApplyObjectChange), those reactivated this step, and those whose depth
// must be re-sorted. The frame empties them.
inline CInstanceArray ChangedObjectList;
inline CInstanceArray ActivatedList;
inline CInstanceArray DepthChangeList;
// Takes a dying instance off every deferred list.
void DeferredLists_ForgetInstance(const CInstance* instance);
// Frees the three lists.
void DeferredLists_Free();

// Raised when an instance's deactivated bit changes; the room code clears them.
inline bool Room_ActivationChanged[2] = {false, false};

// Collision switches from the options chunk (both forced on in layer-format files).
inline bool FastCollision = false;
inline bool FastCollisionCompatibility = false;

// Set by collision queries against all instances, cleared at room start:
// while set, instances that stop being solid stay in the spatial index.
inline bool SpatialIndex_AllIndexed = false;

// ---------------------------------------------------------------------------
// The collision spatial index. The index alone sets and clears the
// kInstanceInSpatialIndex bit. Without an index installed every call does nothing.

class SpatialIndex {
public:
    virtual ~SpatialIndex() = default;
    // The instance's box must be refreshed in the index.
    virtual void MarkMoved(CInstance* instance) = 0;
    virtual void RemoveInstance(CInstance* instance) = 0;
    virtual void AddInstance(CInstance* instance) = 0;
    // The box changed from `previous` to the instance's current box.
    virtual void Update(CInstance* instance, const InstanceBBox& previous) = 0;
};
SpatialIndex* SpatialIndex_Set(SpatialIndex* index);  // returns the previous one
SpatialIndex* SpatialIndex_Get();

void SpatialIndex_MarkMoved(CInstance* instance);
void SpatialIndex_RemoveInstance(CInstance* instance);
void SpatialIndex_AddInstance(CInstance* instance);
void SpatialIndex_Update(CInstance* instance, const InstanceBBox& previous);
