// The event-dispatch hook of the room code.
#include "engine/room/RoomEvents.h"

#include <utility>

#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"

namespace {
RoomEventDispatcher*& g_dispatcher = room_events_detail::dispatcher;
}

RoomEventDispatcher* RoomEvents_SetDispatcher(RoomEventDispatcher* dispatcher) {
    return std::exchange(g_dispatcher, dispatcher);
}

RoomEventDispatcher* RoomEvents_Dispatcher() { return g_dispatcher; }

bool RoomEvents_AnyHasEvent(int32_t type, int32_t subtype) {
    return g_dispatcher && g_dispatcher->AnyHasEvent(type, subtype);
}

void RoomEvents_PerformOnAll(int32_t type, int32_t subtype) {
    if (g_dispatcher) g_dispatcher->PerformOnAll(type, subtype);
}

void RoomEvents_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (g_dispatcher && self) g_dispatcher->PerformObject(self, other, objectIndex, type, subtype);
}

void RoomEvents_PerformInherited(CInstance* self, CInstance* other) {
    // Only a game instance has an object whose parent's event could run.
    if (g_dispatcher && Instance_IsGame(self)) g_dispatcher->PerformInherited(self, other);
}

void RoomEvents_Dispatch(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (g_dispatcher && self) g_dispatcher->Dispatch(self, other, objectIndex, type, subtype);
}

void RoomEventDispatcher::PerformOnAll(int32_t type, int32_t subtype) {
    Room* room = CurrentRoom;
    if (!room) return;
    // Instances made by the events themselves carry a later stamp and are
    // left out; destroyed instances stay linked until the purge, so the next
    // link taken before an event stays valid.
    const int64_t pass = InstancePassCounter++;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        if (instance->creationStamp <= pass &&
            (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0)
            Perform(instance, instance, type, subtype);
        instance = next;
    }
}
