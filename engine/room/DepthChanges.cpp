// Deferred depth changes.
#include "engine/room/DepthChanges.h"

#include "engine/code/RunState.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/Room.h"

namespace {

// True when the instance is linked where the list expects it: its neighbours
// point back at it, or it is the list's end. The room end empties the queue,
// so a queued instance that is linked at all is linked in the current room.
bool IsLinked(const InstanceList& list, const CInstance* instance) {
    if (instance->prev ? instance->prev->next != instance : list.first != instance) return false;
    return instance->next ? instance->next->prev == instance : list.last == instance;
}

}  // namespace

void Runner_ApplyDepthChanges() {
    CInstanceArray& queue = DepthChangeList;
    Room* room = CurrentRoom;
    if (!room) {
        queue.count = 0;
        return;
    }
    if (Version2Mode) {
        RoomServices& services = Room_Services();
        // The count is read again for every entry: a move may queue more.
        for (int32_t i = 0; i < queue.count; ++i) services.MoveInstanceToDepth(room, queue.items[i]);
        queue.count = 0;
        return;
    }

    InstanceList& list = room->activeInstances;
    // Every queued instance leaves the list before any returns, so that those
    // ending at one depth come back in queue order. An entry that is
    // deactivated, or not in the list at all, is dropped untouched.
    for (int32_t i = 0; i < queue.count; ++i) {
        CInstance* instance = queue.items[i];
        if (!instance || instance->IsDeactivated() || !IsLinked(list, instance)) {
            queue.items[i] = nullptr;
            continue;
        }
        list.Remove(instance);
    }
    for (int32_t i = 0; i < queue.count; ++i)
        if (CInstance* instance = queue.items[i]) list.InsertByDepth(instance);
    queue.count = 0;
}
