// The room's instance lists and the room-wide state instances touch: the
// depth-ordered active and inactive lists, the current room, the deferred
// object- and depth-change lists, the activation switches, the instance id
// counter and the gate to the collision spatial index.
//
// Room is a deliberately small stand-in that holds only what instances need;
// the full room record (layers, views, backgrounds) replaces it later, and the
// spatial index is reached only through SpatialIndex_* below.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"

// A room's instance list: doubly linked through CInstance::next/prev, sort
// depth ascending from first to last; equal depths keep insertion order.
struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    // Places the instance after the last one whose sort depth is at most its
    // depth; its sort depth becomes its depth.
    void InsertByDepth(CInstance* instance);
    // Unlinks the instance (it must be on this list) and clears its links.
    void Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
};

struct Room {
    InstanceList activeInstances;
    InstanceList inactiveInstances;   // deactivated instances
    PhysicsWorld* physicsWorld = nullptr;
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
