// The room's depth-ordered instance lists, the deferred lists and the gate to
// the collision spatial index.
#include "engine/object/RoomInstances.h"

#include <utility>

#include "engine/object/InstanceCaches.h"

namespace {
SpatialIndex* s_spatialIndex = nullptr;
}

// ---------------------------------------------------------------------------
// InstanceList

void InstanceList::Append(CInstance* instance) {
    instance->next = nullptr;
    instance->prev = last;
    if (last)
        last->next = instance;
    else
        first = instance;
    last = instance;
    ++count;
}

void InstanceList::InsertByDepth(CInstance* instance) {
    ++count;
    const float depth = instance->depth;
    instance->sortDepth = depth;
    if (!first) {
        instance->next = nullptr;
        instance->prev = nullptr;
        first = instance;
        last = instance;
        return;
    }
    // Walk back from the end past every deeper instance; equal depths stop the
    // walk, so the newer one goes after the older.
    CInstance* after = last;
    while (after && depth < after->sortDepth) after = after->prev;
    if (!after) {
        instance->prev = nullptr;
        instance->next = first;
        first->prev = instance;
        first = instance;
        return;
    }
    instance->prev = after;
    instance->next = after->next;
    if (after->next)
        after->next->prev = instance;
    else
        last = instance;
    after->next = instance;
}

void InstanceList::Remove(CInstance* instance) {
    // An instance whose links do not place it on this list is left alone: a
    // stray removal must not cut the list or skew its count.
    const bool atFront = instance->prev == nullptr;
    const bool atBack = instance->next == nullptr;
    if (atFront ? first != instance : instance->prev->next != instance) return;
    if (atBack ? last != instance : instance->next->prev != instance) return;
    if (atFront)
        first = instance->next;
    else
        instance->prev->next = instance->next;
    if (atBack)
        last = instance->prev;
    else
        instance->next->prev = instance->prev;
    instance->next = nullptr;
    instance->prev = nullptr;
    --count;
}

bool InstanceList::Contains(const CInstance* instance) const {
    for (const CInstance* i = first; i; i = i->next)
        if (i == instance) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Deferred lists

void DeferredLists_ForgetInstance(const CInstance* instance) {
    // Called as the instance is freed: no cached walk may meet it again.
    InstanceCaches_Invalidate();
    ChangedObjectList.RemoveAll(instance);
    ActivatedList.RemoveAll(instance);
    DepthChangeList.RemoveAll(instance);
}

void DeferredLists_Free() {
    ChangedObjectList.Free();
    ActivatedList.Free();
    DepthChangeList.Free();
    InstanceCaches_Free();
}

// ---------------------------------------------------------------------------
// Spatial index gate

SpatialIndex* SpatialIndex_Set(SpatialIndex* index) {
    return std::exchange(s_spatialIndex, index);
}
SpatialIndex* SpatialIndex_Get() { return s_spatialIndex; }

void SpatialIndex_MarkMoved(CInstance* instance) {
    if (s_spatialIndex) s_spatialIndex->MarkMoved(instance);
}
void SpatialIndex_RemoveInstance(CInstance* instance) {
    if (s_spatialIndex) s_spatialIndex->RemoveInstance(instance);
}
void SpatialIndex_AddInstance(CInstance* instance) {
    if (s_spatialIndex) s_spatialIndex->AddInstance(instance);
}
void SpatialIndex_Update(CInstance* instance, const InstanceBBox& previous) {
    if (s_spatialIndex) s_spatialIndex->Update(instance, previous);
}
