// The instance built-ins (create, copy, change, destroy, find, count, list,
// activate and deactivate), the instance targets they take, and the entry
// points compiled game code calls directly instead of through the built-in
// table. Targets: -1 self, -2 other, -3 every instance of the current room,
// 0..99999 an object with its descendants, 100000 and above an instance id.
// Live means neither destroyed nor deactivated.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"

class CDS_List;

// The result of the look-ups that find nothing.
inline constexpr double kNoInstance = -4.0;

// ---------------------------------------------------------------------------
// Called directly by compiled game code

// instance_destroy with its arguments as pointers: argument 0 the target
// (default -1), argument 1 whether the Destroy event runs (default true).
void Instance_DestroyFromCode(CInstance* self, CInstance* other, int argc, ScriptValue** args);
// True as soon as the target names a live instance.
bool Instance_Exists(CInstance* self, CInstance* other, int32_t target);
// -1 and -2: self or other present and live; any other target: whether it
// has a live instance.
bool Instance_IsLive(CInstance* self, CInstance* other, int32_t id);

// ---------------------------------------------------------------------------
// The pieces the built-ins are made of, for engine code and tests

// Hands every instance the target names to visit (live or not), in the
// target's order, until visit returns true. An object's instances come from
// its instance lists, then from this step's reactivated and changed instances
// of exactly that object.
template <class Visit>
void InstanceTarget_ForEach(CInstance* self, CInstance* other, int32_t target, Visit visit);

// Targets -1 and -2 name self and other only when they are game instances
// (code also runs on the global instance and on script objects, which no
// target names): the instance, or null; null for every other target.
inline CInstance* InstanceTarget_SelfOrOther(CInstance* self, CInstance* other, int32_t target) {
    if (target == -1) return Instance_GameOrNull(self);
    if (target == -2) return Instance_GameOrNull(other);
    return nullptr;
}
// A target as the collision queries take it: -1 and -2 become the ids of
// self and other (and stay when that is no game instance), the rest as given.
inline int32_t InstanceTarget_Id(CInstance* self, CInstance* other, int32_t target) {
    const CInstance* instance = InstanceTarget_SelfOrOther(self, other, target);
    return instance ? instance->id : target;
}

// The _list forms' result: the hits' ids appended to the ds_list, nearest to
// (x, y) first by squared float distance when ordered (a position that is not
// a number sorts last, which keeps the order strict); the hit count goes to
// the result.
void InstanceList_Append(ScriptValue& result, CDS_List* list, CInstanceArray& hits, bool ordered, float x, float y);

// The destroy loop: every live instance of the target is destroyed, with its
// Destroy event or with only its Clean Up event.
void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool runDestroyEvent);

// The cached lists, rebuilt when stale. With a callback the list is always
// walked afresh: the active cache hands each live instance to it and stays
// empty; the deactivated cache hands each deactivated instance to it and
// keeps it.
using InstanceCacheVisit = void (*)(CInstance* instance, void* context);
const CInstanceArray& InstanceCaches_Active(InstanceCacheVisit visit = nullptr, void* context = nullptr);
const CInstanceArray& InstanceCaches_Deactivated(InstanceCacheVisit visit = nullptr, void* context = nullptr);

// Activation, through the activation change list (ActivatedList): the
// instance is appended, then its flag changed.
void Instance_Activate(CInstance* instance);
void Instance_Deactivate(CInstance* instance);

// ---------------------------------------------------------------------------
// The built-in routines, in registration order

namespace instance_builtins {

void F_InstanceFind(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceNumber(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePositionList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceNearest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceFurthest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstancePlaceList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceCreateDepth(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceCreateLayer(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceCopy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceChange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceIdGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceDeactivateAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceDeactivateObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceDeactivateRegion(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceActivateAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceActivateObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceActivateRegion(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_InstanceDeactivateRegionSpecial(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                       ScriptValue* args);

}  // namespace instance_builtins

// ---------------------------------------------------------------------------

#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/SpatialIndex.h"

template <class Visit>
void InstanceTarget_ForEach(CInstance* self, CInstance* other, int32_t target, Visit visit) {
    if (target == -1 || target == -2) {
        if (CInstance* instance = InstanceTarget_SelfOrOther(self, other, target)) visit(instance);
        return;
    }
    if (target >= kFirstInstanceId) {
        if (CInstance* instance = InstanceHash::Find(target)) visit(instance);
        return;
    }
    if (target == -3) {
        if (!CurrentRoom) return;
        for (CInstance* instance = CurrentRoom->activeInstances.first; instance;) {
            CInstance* next = instance->next;
            if (visit(instance)) return;
            instance = next;
        }
        return;
    }
    if (target < 0) return;
    if (Object_Get(target)) {
        // The count is read again each step: events run by the visit may
        // add instances to the list.
        for (int32_t i = 0; i < ObjectInstances_AllCount(target); ++i) {
            CInstance* instance = ObjectInstances_AllAt(target, i);
            if (instance && visit(instance)) return;
        }
    }
    // Reactivated and changed instances are on no object list yet.
    for (int32_t i = 0; i < ActivatedList.count; ++i) {
        CInstance* instance = ActivatedList.items[i];
        if (instance && instance->objectIndex == target && visit(instance)) return;
    }
    for (int32_t i = 0; i < ChangedObjectList.count; ++i) {
        CInstance* instance = ChangedObjectList.items[i];
        if (instance && instance->objectIndex == target && visit(instance)) return;
    }
}
