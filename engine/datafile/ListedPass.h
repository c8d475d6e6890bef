// The walk every listed event pass shares: the objects that define an event
// (type, subtype), parents merged, each over its own live instances. A pass
// takes the instance-pass counter's value as its stamp and moves the counter
// on, so instances made while it runs (which carry a later stamp) sit it out.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/ObjectInstances.h"
#include "engine/room/EventObjectLists.h"

inline constexpr uint32_t kListedPassSkipFlags = kInstanceMarkedForDestruction | kInstanceDeactivated;

// Every live instance of every object listed for (type, subtype), whatever
// its stamp; `visit` decides. An event may take instances off an object's
// list: the walk goes on from where the visited instance now is.
template <typename Visit>
void ListedInstances_Walk(int32_t type, int32_t subtype, Visit&& visit) {
    const int32_t objectCount = ObjectLists_Count(type, subtype);
    const int32_t* objects = ObjectLists_Objects(type, subtype);
    // The records a few places on are asked for ahead: a pass's time goes
    // mostly into waiting for each instance's flags and stamp (which share
    // the record's first line).
    constexpr int32_t kAhead = 6;
    for (int32_t o = 0; o < objectCount; ++o) {
        const int32_t objectIndex = objects[o];
        for (int32_t i = 0; i < ObjectInstances_Count(objectIndex);) {
            CInstance* instance = ObjectInstances_At(objectIndex, i);
            if (CInstance* ahead = ObjectInstances_At(objectIndex, i + kAhead)) {
                __builtin_prefetch(&ahead->instanceFlags);
            }
            if ((instance->instanceFlags & kListedPassSkipFlags) == 0) visit(instance);
            if (ObjectInstances_At(objectIndex, i) == instance) {
                ++i;
            } else {
                int32_t j = i < ObjectInstances_Count(objectIndex) ? i : ObjectInstances_Count(objectIndex) - 1;
                while (j >= 0 && ObjectInstances_At(objectIndex, j) != instance) --j;
                i = j >= 0 ? j + 1 : i;
            }
        }
    }
}

// One pass: the live instances listed for (type, subtype) whose stamp is at
// most this pass's.
template <typename Visit>
void ForEachWithEvent(int32_t type, int32_t subtype, Visit&& visit) {
    const int64_t pass = InstancePassCounter++;
    ListedInstances_Walk(type, subtype, [&](CInstance* instance) {
        if (instance->creationStamp <= pass) visit(instance);
    });
}
