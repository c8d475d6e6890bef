// Instance creation, the two-phase destruction, change of object and the purge.
#include "engine/room/InstanceLifecycle.h"

#include <utility>

#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/object/InstanceCaches.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/Fatal.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/SpatialIndex.h"

namespace {

bool ObjectExists(int32_t objectIndex) {
    return objectIndex >= 0 && Object_Get(objectIndex) != nullptr;
}

// True when the instance is linked in the list: its chain of previous links
// ends at the list's first instance.
bool IsOnList(const InstanceList& list, const CInstance* instance) {
    // The walk follows the previous links to the front of whatever chain holds the instance, so
    // its cost grows with the instance's position there.
    const CInstance* head = instance;
    while (head->prev) head = head->prev;
    // The second test settles an instance with no links at all: it is on the list only if it is
    // also the last one, meaning the list's sole member. With A, B, C linked and C asked for, the
    // walk ends at A, which must be the list's first.
    return head == list.first && (instance->prev || instance->next || list.last == instance);
}

// Off its layer and out of the id hash (the instance's entry only).
void Forget(Room* room, CInstance* instance) {
    Room_Services().RemoveInstance(room, instance);
    // The entry is compared before it is removed, so another instance registered under the same id
    // keeps its entry.
    if (InstanceHash::Find(instance->id) == instance) InstanceHash::Remove(instance->id);
}

// An object whose ancestor takes part in collision events (or is indexed)
// has its own instances indexed too.
void MarkObjectIndexed(ObjectDef* definition) {
    if (!definition) return;
    constexpr uint32_t kMarks = kObjectCollisionEvents | kObjectIndexed;
    const uint32_t flags = definition->flags;
    // A mark set by an earlier instance of the same object ends the work here, so the parent walk
    // isn't repeated once it has succeeded.
    if (flags & kMarks) return;
    // The walk is bounded by the object count so that a parent loop ends it.
    int32_t steps = Object_Count();
    // Only the object itself is marked, not the parents passed on the way. If C descends from B
    // and B from A, and only A has collision events, an instance of C walks past B to A and marks
    // C; B stays unmarked until it gets an instance of its own.
    for (const ObjectDef* parent = definition->parent; parent && steps-- > 0; parent = parent->parent) {
        if (parent->flags & kMarks) {
            definition->flags = flags | kObjectIndexed;
            return;
        }
    }
}

// Active list by depth, id hash, layer, object mark, spatial index. The
// activation caches go stale: a new instance is one of those "all" names.
void LinkInstance(Room* room, CInstance* instance, int32_t layerId) {
    // The depth must be final before this call, because it decides the place in the list. The
    // callers that choose a depth write it first.
    room->activeInstances.InsertByDepth(instance);
    InstanceCaches_MarkStale();
    InstanceHash::Insert(instance->id, instance);
    // A negative layer id means that the caller named no layer, and the room services are then
    // called without one.
    if (layerId >= 0)
        Room_Services().AddInstanceToLayer(room, instance, layerId);
    else
        Room_Services().AddInstance(room, instance);
    MarkObjectIndexed(instance->objectDef);
    SpatialIndex_AddInstance(instance);
    Instance_NoteChange(instance, InstanceChange::kCreated);
}

// Builds an instance with a fresh id and its physics fixture, but puts it on no list. The caller
// must pass it to LinkInstance before code can find it.
CInstance* MakeInstance(Room* room, float x, float y, int32_t objectIndex) {
    const int32_t id = Instance_NextId();
    CInstance* instance = new CInstance(x, y, id, objectIndex, true);
    if (instance) instance->CreatePhysicsFixture(room);
    return instance;
}

// Expects an instance that is already linked, so event code can look it up by id. Null passes
// straight through, which lets the creation commands wrap the Room_ calls without a test. An
// instance destroyed in its own Create event is still returned, since destruction only marks it.
CInstance* RunCreationEvents(CInstance* instance) {
    if (!instance) return nullptr;
    RoomEvents_Perform(instance, instance, kEventPreCreate, 0);
    RoomEvents_Perform(instance, instance, kEventCreate, 0);
    instance->instanceFlags |= kInstanceCreated;
    return instance;
}

// Runs before an instance is made, so a bad index uses up no id.
bool CheckObject(int32_t objectIndex) {
    if (ObjectExists(objectIndex)) return true;
    Error_Report(Command_FormatError("Creating instance for non-existing object: ", objectIndex), false);
    return false;
}

// The flags are tested first, so marked and deactivated instances never reach the collision test.
bool ContainsPoint(CInstance* instance, float x, float y) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 &&
           instance->CollidePoint(x, y, true);
}

}  // namespace

// Returns the observer that was set before, so a caller can put it back afterwards.
InstanceLifecycleObserver Instance_SetLifecycleObserver(InstanceLifecycleObserver observer) {
    return std::exchange(InstanceLifecycle_Observer, observer);
}

// ---------------------------------------------------------------------------
// Room-level insertion

CInstance* Room_AddInstance(Room* room, float x, float y, int32_t objectIndex) {
    if (!room) return nullptr;
    CInstance* instance = MakeInstance(room, x, y, objectIndex);
    if (instance) LinkInstance(room, instance, -1);
    return instance;
}

CInstance* Room_AddInstanceAtDepth(Room* room, float x, float y, int32_t depth, int32_t objectIndex) {
    if (!room) return nullptr;
    CInstance* instance = MakeInstance(room, x, y, objectIndex);
    if (!instance) return nullptr;
    // Set before linking, because the active list is ordered by depth. A float holds whole numbers
    // exactly up to 16777216; a depth of 16777217 becomes 16777216.
    instance->depth = static_cast<float>(depth);
    LinkInstance(room, instance, -1);
    return instance;
}

CInstance* Room_AddInstanceOnLayer(Room* room, float x, float y, int32_t layerId, int32_t objectIndex) {
    RoomLayerInfo layer;
    // The layer is looked up before the instance is made, so an unknown layer leaves nothing to
    // undo.
    if (!room || !Room_Services().FindLayerById(room, layerId, layer)) return nullptr;
    CInstance* instance = MakeInstance(room, x, y, objectIndex);
    if (!instance) return nullptr;
    instance->depth = static_cast<float>(layer.depth);
    LinkInstance(room, instance, layer.id);
    return instance;
}

// Links an instance made elsewhere with the id and depth it already has, and runs no events. It
// must not be on a room list yet.
void Room_InsertInstance(Room* room, CInstance* instance) {
    if (room && instance) LinkInstance(room, instance, -1);
}

// ---------------------------------------------------------------------------
// Creation commands

CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y) {
    if (!CheckObject(objectIndex)) return nullptr;
    return RunCreationEvents(Room_AddInstance(CurrentRoom, x, y, objectIndex));
}

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float x, float y, int32_t depth) {
    if (!CheckObject(objectIndex)) return nullptr;
    return RunCreationEvents(Room_AddInstanceAtDepth(CurrentRoom, x, y, depth, objectIndex));
}

CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, int32_t layerId) {
    if (!CheckObject(objectIndex)) return nullptr;
    RoomLayerInfo layer;
    if (!CurrentRoom || !Room_Services().FindLayerById(CurrentRoom, layerId, layer)) {
        // An unknown layer id only writes to the debug console, while the overload taking a name
        // raises a runtime error.
        DebugConsole_Output("Specified layer does not exist\n");
        return nullptr;
    }
    return RunCreationEvents(Room_AddInstanceOnLayer(CurrentRoom, x, y, layer.id, objectIndex));
}

CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, const char* layerName) {
    if (!CheckObject(objectIndex)) return nullptr;
    RoomLayerInfo layer;
    if (!CurrentRoom || !layerName || !Room_Services().FindLayerByName(CurrentRoom, layerName, layer)) {
        Error_Runtime("instance_create_layer :: specified layer \"%s\" does not exist", layerName ? layerName : "");
        return nullptr;
    }
    return RunCreationEvents(Room_AddInstanceOnLayer(CurrentRoom, x, y, layer.id, objectIndex));
}

// ---------------------------------------------------------------------------
// Destruction and change

void Command_DestroyInstance(CInstance* instance, bool performDestroyEvent) {
    // The flag is set before any event runs, so a destroy call from the instance's own Destroy or
    // Clean Up event returns here and the instance is counted once.
    if (!Instance_IsGame(instance) || (instance->instanceFlags & kInstanceDestroying)) return;
    instance->instanceFlags |= kInstanceDestroying;
    Instance_NoteChange(instance, InstanceChange::kDestroyed);
    if (performDestroyEvent) RoomEvents_Perform(instance, instance, kEventDestroy, 0);
    RoomEvents_Perform(instance, instance, kEventCleanUp, 0);
    // Set only after both events, so the instance isn't yet marked while they run. Its memory
    // stays valid until Room_PurgeDestroyed deletes it.
    instance->instanceFlags |= kInstanceMarkedForDestruction;
    ++PendingDestroyedCount;
    // The deactivated flag is read after the events, so a change they made to it is taken into
    // account.
    Room_ActivationChanged[instance->IsDeactivated() ? kDeactivatedSetChanged : kActiveSetChanged] = true;
    InstanceCaches_MarkStale();
}

void Command_PositionDestroy(float x, float y) {
    Room* room = CurrentRoom;
    if (!room) return;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        // A destroyed instance stays linked, so destroying during the walk doesn't break the list.
        if (ContainsPoint(instance, x, y)) Command_DestroyInstance(instance);
        instance = next;
    }
}

void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents) {
    if (!ObjectExists(objectIndex)) {
        Error_Report(Command_FormatError("Asking to change into non-existing object: ", objectIndex), false);
        return;
    }
    // Changing to the object it already has does nothing, and no events run.
    if (!Instance_IsGame(instance) || instance->objectIndex == objectIndex) return;
    // An instance already being destroyed gets these two events from Command_DestroyInstance, so a
    // change made inside its Destroy event doesn't run them again.
    if (performEvents && !(instance->instanceFlags & kInstanceDestroying)) {
        RoomEvents_Perform(instance, instance, kEventDestroy, 0);
        RoomEvents_Perform(instance, instance, kEventCleanUp, 0);
    }
    // The swap sits between the event pairs: the old object's events run before it and the new
    // object's after it. The instance keeps its address throughout.
    instance->ChangeObject(objectIndex);
    if (performEvents) {
        RoomEvents_Perform(instance, instance, kEventPreCreate, 0);
        RoomEvents_Perform(instance, instance, kEventCreate, 0);
    }
}

void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents) {
    // Checked once up front, so a bad index gives one report however many instances lie at the
    // point.
    if (!ObjectExists(objectIndex)) {
        Error_Report(Command_FormatError("Asking to change into non-existing object: ", objectIndex), false);
        return;
    }
    Room* room = CurrentRoom;
    if (!room) return;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        if (ContainsPoint(instance, x, y)) Command_ChangeInstance(instance, objectIndex, performEvents);
        instance = next;
    }
}

void Command_SetSprite(CInstance* instance, int32_t spriteIndex) {
    if (!Instance_FindSprite(spriteIndex)) {
        Error_Report(Command_FormatError("Setting instance to non-existing sprite: ", spriteIndex), false);
        return;
    }
    if (instance) instance->SetSprite(spriteIndex);
}

// ---------------------------------------------------------------------------
// Removal

void Room_PurgeDestroyed(Room* room) {
    if (!room) return;
    // Decided before the count is reset below. A count equal to the threshold still takes the
    // small path.
    const bool big = PendingDestroyedCount > kBigPurgeThreshold;
    const bool indexOn = FastCollision;
    // A big purge drops the whole tree before deleting and rebuilds it once afterwards.
    if (big && indexOn) SpatialIndex_DeleteTree();
    if (PendingDestroyedCount > 0) {
        // Must come before the deletes, since the cached lists hold pointers to instances.
        InstanceCaches_Invalidate();
        for (CInstance* instance = room->activeInstances.first; instance;) {
            // Read before the delete, which frees the instance along with its links.
            CInstance* next = instance->next;
            if (instance->instanceFlags & kInstanceMarkedForDestruction) {
                // Every reference is dropped before the delete: queued depth changes, layer, id
                // hash, then the active list. Forget reads the instance's id, so it can't run
                // later.
                DepthChangeList.RemoveAll(instance);
                Forget(room, instance);
                room->activeInstances.Remove(instance);
                delete instance;
            }
            instance = next;
        }
    }
    if (big && indexOn) SpatialIndex_Rebuild(false);
    PendingDestroyedCount = 0;
}

// Removes and frees at once, without events or the pending count. The caller's pointer is dead
// afterwards.
void Room_RemoveInstance(Room* room, CInstance* instance) {
    if (!room || !instance) return;
    Forget(room, instance);
    Room_UnlinkInstance(room, instance);
    delete instance;
}

void Room_UnlinkInstance(Room* room, CInstance* instance) {
    if (!room || !instance) return;
    // The list is found by the links, not by the deactivated flag: the flag
    // changes a while before the instance moves between the lists. The flag
    // only says which list to try first.
    InstanceList& likely = instance->IsDeactivated() ? room->inactiveInstances : room->activeInstances;
    InstanceList& other = instance->IsDeactivated() ? room->activeInstances : room->inactiveInstances;
    // An instance just flagged deactivated but still among the active ones fails the first test
    // and is found by the second. One on neither list is left as it is.
    if (IsOnList(likely, instance))
        likely.Remove(instance);
    else if (IsOnList(other, instance))
        other.Remove(instance);
}
