// Instances entering and leaving the current room: the room-level insertion
// (no events), the creation commands that run Pre-Create and Create at once,
// the two-phase destruction (Destroy and Clean Up run by the command, the
// instance deleted by the purge at the start of the next frame), the change of
// object and the purge itself.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"

class CCode;

// Flag bits of CInstance::instanceFlags kept by this module.
inline constexpr uint32_t kInstanceCreated = 0x4;      // the Create event has run
inline constexpr uint32_t kInstanceDestroying = 0x80;  // Destroy and Clean Up have started

// Indices of Room_ActivationChanged that the destruction raises.
inline constexpr int kActiveSetChanged = 0;
inline constexpr int kDeactivatedSetChanged = 1;

// Above this many pending destructions the purge rebuilds the spatial index
// instead of removing every instance from it one by one.
inline constexpr int32_t kBigPurgeThreshold = 250;

// Instances marked destroyed since the last purge.
inline int32_t PendingDestroyedCount = 0;

// Told of every instance the room makes under a new id (created by a command,
// copied, or placed by the room's template, these all as the room starts)
// before any of its events run, and of every destruction before its Destroy
// event; for test records. Null (the default): none. Leaving the room at its
// end is no destruction.
enum class InstanceChange : uint8_t { kCreated, kDestroyed };
using InstanceLifecycleObserver = void (*)(const CInstance* instance, InstanceChange change);
inline InstanceLifecycleObserver InstanceLifecycle_Observer = nullptr;
// Returns the old one.
InstanceLifecycleObserver Instance_SetLifecycleObserver(InstanceLifecycleObserver observer);
// For the room's makers of instances: one check when no one observes.
inline void Instance_NoteChange(const CInstance* instance, InstanceChange change) {
    if (InstanceLifecycle_Observer) InstanceLifecycle_Observer(instance, change);
}

// The creation and pre-create code of an instance placed by a room template
// (kept in the instance's two carried-over pointers); null when none.
inline CCode* Instance_CreationCode(const CInstance* instance) { return static_cast<CCode*>(instance->carried[0]); }
inline CCode* Instance_PreCreateCode(const CInstance* instance) { return static_cast<CCode*>(instance->carried[1]); }
inline void Instance_SetCreationCode(CInstance* instance, CCode* code) { instance->carried[0] = code; }
inline void Instance_SetPreCreateCode(CInstance* instance, CCode* code) { instance->carried[1] = code; }

// ---------------------------------------------------------------------------
// Room-level insertion. Each takes the next instance id, makes the instance
// with its physics fixture and links it (Room_InsertInstance). No event runs.

CInstance* Room_AddInstance(Room* room, float x, float y, int32_t objectIndex);
CInstance* Room_AddInstanceAtDepth(Room* room, float x, float y, int32_t depth, int32_t objectIndex);
// Null when the room has no layer with that id.
CInstance* Room_AddInstanceOnLayer(Room* room, float x, float y, int32_t layerId, int32_t objectIndex);
// Links an instance made elsewhere: the active list by depth, the id hash, the
// object's index mark and the spatial index. The layer is the caller's. The
// lifecycle observer is told of it as made.
void Room_InsertInstance(Room* room, CInstance* instance);

// ---------------------------------------------------------------------------
// Creation commands in the current room: the object is checked ("Creating
// instance for non-existing object: N", not fatal), the instance inserted,
// then its Pre-Create and Create events run and it is flagged created.
// Null when no instance was made.

CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y);
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float x, float y, int32_t depth);
// A missing layer prints "Specified layer does not exist" on the debug console.
CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, int32_t layerId);
// A missing layer is the runtime error
// "instance_create_layer :: specified layer \"NAME\" does not exist".
CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, const char* layerName);

// ---------------------------------------------------------------------------
// Destruction and change

// Destroy, then Clean Up (once per instance), then the destroyed flag; the
// instance stays linked until the purge.
// The caller may leave the Destroy event out (instance_destroy with false).
void Command_DestroyInstance(CInstance* instance, bool performDestroyEvent = true);
// Destroys every active instance whose shape contains the point.
void Command_PositionDestroy(float x, float y);
// A missing object reports "Asking to change into non-existing object: N".
// Nothing when the instance has the object already.
void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents);
void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents);
// A missing sprite reports "Setting instance to non-existing sprite: N".
void Command_SetSprite(CInstance* instance, int32_t spriteIndex);

// ---------------------------------------------------------------------------
// Removal

// Deletes every destroyed instance of the room's active list. Above 250
// pending destructions the spatial index is dropped first and rebuilt after.
void Room_PurgeDestroyed(Room* room);
// Off its layer, out of the id hash, unlinked from the list that holds it, deleted.
void Room_RemoveInstance(Room* room, CInstance* instance);
// Unlinked from whichever of the room's two lists holds it; not deleted.
void Room_UnlinkInstance(Room* room, CInstance* instance);
