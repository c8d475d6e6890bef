// The instance built-ins, the cached instance lists of the activation
// built-ins, the region tests and the direct entry points of compiled code.
#include "engine/room/InstanceBuiltins.h"

#include <algorithm>
#include <cmath>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsList.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/InstanceCaches.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/ElementBuiltinSupport.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/RoomEvents.h"

using element_builtins::CountIs;

namespace {

// Answers script calls that find, create, copy, destroy, activate and deactivate instances. A
// built-in first stores its "nothing" result, then checks the argument count, resolves the target
// and hands the work to the room commands or to a walk over instances. Activation changes set a
// flag and queue the instance on ActivatedList, so until that queue is applied an instance can
// still be linked in the room list of its former state. The two caches allow for this by walking
// both lists while the queue holds entries. Region calls store their rectangle in g_region before
// the walk whose visitors read it.
constexpr int32_t kCacheFirstCapacity = 32;

// Live means neither flag is set. An instance both destroyed and deactivated fails this test and
// IsDeactivatedOnly as well, so neither activation nor deactivation picks it up.
inline bool IsLive(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}
inline bool IsDestroyed(const CInstance* instance) { return (instance->instanceFlags & kInstanceMarkedForDestruction) != 0; }
inline bool IsDeactivatedOnly(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == kInstanceDeactivated;
}

// The result of the creation look-ups: the instance as an object value while
// the collector runs (null when none), else its id or `nothing`.
void SetInstanceResult(ScriptValue& result, CInstance* instance, double nothing, bool asObject) {
    // With the collector on, a missing instance becomes a null object and `nothing` is not used;
    // with it off, scripts get a number in both cases.
    if (asObject && GC_IsEnabled()) {
        result.SetObject(instance);
        return;
    }
    result.SetReal(instance ? static_cast<double>(instance->id) : nothing);
}

// The result is a number even while the collector runs, unlike that of SetInstanceResult.
void SetIdOrNothing(ScriptValue& result, const CInstance* instance) {
    result.SetReal(instance ? static_cast<double>(instance->id) : kNoInstance);
}

// ---------------------------------------------------------------------------
// Caches

// Hands each instance of the list to take; take may unlink the instance it is given.
template <class Take>
void WalkList(const InstanceList& list, Take& take) {
    for (CInstance* instance = list.first; instance;) {
        // The next link is read before take runs, because take may unlink this instance. It must
        // not unlink the following one, which the walk already holds.
        CInstance* next = instance->next;
        take(instance);
        instance = next;
    }
}

// Empties the cache for a new walk but keeps its block, so memory is requested here only while the
// capacity is 0. The stale mark is cleared before the walk rather than after it, so that a mark
// set by a visit during the walk is not lost.
void PrepareCache(InstanceCache& cache) {
    cache.list.count = 0;
    cache.stale = false;
    if (cache.list.capacity == 0) {
        void* block = MM_ALLOC(sizeof(CInstance*) * kCacheFirstCapacity, false);
        if (block) {
            cache.list.items = static_cast<CInstance**>(block);
            cache.list.capacity = kCacheFirstCapacity;
        }
    }
}

// ---------------------------------------------------------------------------
// Regions

struct Region {
    // True makes a call act on the instances that meet the rectangle, false on those outside it.
    bool inside = false;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
Region g_region;

// Takes x, y, width and height from arguments 0 to 3 and stores edges: 10, 20, 100, 50 gives left
// 10, top 20, right 110, bottom 70. It must run before the walk, since the visitors get the
// rectangle only through g_region.
void SetRegion(const ScriptValue* args) {
    g_region.left = Arg_GetFloat(args, 0);
    g_region.top = Arg_GetFloat(args, 1);
    g_region.right = g_region.left + Arg_GetFloat(args, 2);
    g_region.bottom = g_region.top + Arg_GetFloat(args, 3);
    g_region.inside = Arg_GetBool(args, 4);
}

bool OutsideByBox(CInstance* instance) {
    instance->RefreshBoundingBox();
    const InstanceBBox& box = instance->bbox;
    // The comparisons are strict, so a box that just touches an edge is not outside. With the
    // region's right edge at 110, a box whose left is 110 still meets it and one whose left is 111
    // does not.
    return g_region.bottom < static_cast<float>(box.top) || g_region.top > static_cast<float>(box.bottom) ||
           g_region.right < static_cast<float>(box.left) || g_region.left > static_cast<float>(box.right);
}

bool OutsideByPosition(const CInstance* instance) {
    return instance->y > g_region.bottom || g_region.top > instance->y || instance->x > g_region.right ||
           instance->x < g_region.left;
}

void DeactivateByRegion(CInstance* instance) {
    // Both cases in one comparison: with inside true, an instance that meets the region (outside
    // false) differs and is deactivated; with inside false, one that lies outside (true) differs
    // and is deactivated.
    if (OutsideByBox(instance) != g_region.inside) Instance_Deactivate(instance);
}

void DeactivateRegionVisit(CInstance* instance, void*) {
    if (IsLive(instance)) DeactivateByRegion(instance);
}

void ActivateRegionVisit(CInstance* instance, void*) {
    // An instance with neither a sprite nor a mask has no shape to take a box from, so its
    // position decides instead. Deactivation makes no such distinction and tests the box.
    const bool shaped = Instance_FindSprite(instance->sprite_index) || Instance_FindSprite(instance->mask_index);
    const bool outside = shaped ? OutsideByBox(instance) : OutsideByPosition(instance);
    if (IsDeactivatedOnly(instance) && outside != g_region.inside) Instance_Activate(instance);
}

// The keep and force lists of instance_deactivate_region_special.
struct MatchLists {
    ScriptValue keep;
    ScriptValue force;
};

// Tells whether the first row of the array names the instance by its id, its object or an ancestor
// of its object. A value that is not an array, or has no rows, matches nothing, so such a keep
// list spares no instance and such a force list picks none.
bool Matches(const ScriptValue& list, const CInstance* instance) {
    if (list.Kind() != kKindArray || !list.arr || list.arr->rowCount < 1 || !list.arr->rows) return false;
    const ScriptArrayRow& row = list.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        const int32_t value = Real_ToInt32(ScriptValue_ToReal(row.values[i]));
        if (value == instance->objectIndex || value == instance->id) return true;
        // Negative values are kept away from the ancestor test. A value of 5 matches instances of
        // object 5 and of its descendants, while 100005 can match an instance by its id.
        if (instance->objectDef && value >= 0 && instance->objectDef->InheritsFrom(value))
            return true;
    }
    return false;
}

void DeactivateSpecialVisit(CInstance* instance, void* context) {
    if (!IsLive(instance)) return;
    const MatchLists* lists = static_cast<const MatchLists*>(context);
    // The order sets the priority: force is tested before keep, so an instance in both lists is
    // deactivated wherever it stands, and keep is tested before the region.
    if (Matches(lists->force, instance)) {
        Instance_Deactivate(instance);
        return;
    }
    if (Matches(lists->keep, instance)) return;
    DeactivateByRegion(instance);
}

// The caller of a region deactivation stays active when asked.
void KeepCaller(CInstance* self, bool notMe) {
    // Runs after the walk, which treats the caller like the others. The caller is then switched
    // back on, unless it has been destroyed.
    if (Instance_IsGame(self) && notMe && !IsDestroyed(self) && self->IsDeactivated()) Instance_Activate(self);
}

// ---------------------------------------------------------------------------
// Lists

void ListQuery(ScriptValue& result, CInstance* self, CInstance* other, ScriptValue* args, bool place) {
    // Set first, so that a list id that finds no list answers 0 hits.
    result.SetReal(0.0);
    CDS_List* list = DsList_Get(Arg_GetInt32(args, 3));
    if (!list) return;
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // Self and other become a plain id here, because the queries take only all, an object or an
    // instance id.
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    const bool ordered = Arg_GetBool(args, 4);
    // The query fills this local array, and it is released by hand below; a return added in
    // between would have to free it too.
    CInstanceArray hits;
    if (place)
        Command_InstancePlace(self, x, y, target, &hits);
    else
        Command_InstancePosition(x, y, target, &hits);
    InstanceList_Append(result, list, hits, ordered, x, y);
    hits.Free();
}

}  // namespace

// Adds the ids of the hits to the script's list, nearest first when ordered, and answers the
// number of hits. Entries the list already had are neither sorted nor counted: 2 hits added to a
// list of 3 give 2. The hits array itself is reordered, and freeing it stays with the caller.
void InstanceList_Append(ScriptValue& result, CDS_List* list, CInstanceArray& hits, bool ordered, float x, float y) {
    if (ordered && hits.count > 1) {
        const auto distance = [x, y](const CInstance* instance) {
            // Squared distance is enough for ordering and needs no root: an offset of (3, 4) gives
            // 25 and sorts before (0, 6) with 36.
            const float dx = instance->x - x, dy = instance->y - y;
            const float d = dy * dy + dx * dx;
            // NaN compares false with everything, which would break the strict ordering that the
            // sort requires. As infinity, such an instance goes to the end.
            return std::isnan(d) ? INFINITY : d;
        };
        // Stable, so equal distances come in the query's order on every
        // library (an unstable sort's order of ties is its own).
        std::stable_sort(hits.items, hits.items + hits.count,
                         [&distance](const CInstance* a, const CInstance* b) { return distance(a) < distance(b); });
    }
    ScriptValue id{};
    for (int32_t i = 0; i < hits.count; ++i) {
        id.SetReal(static_cast<double>(hits.items[i]->id));
        list->Add(id);
    }
    result.SetReal(static_cast<double>(hits.count));
}

// ---------------------------------------------------------------------------
// Caches

const CInstanceArray& InstanceCaches_Active(InstanceCacheVisit visit, void* context) {
    InstanceCache& cache = ActiveInstanceCache;
    // Only a call without a callback may use the stored list. A callback has to see the instances
    // as they are now, so it forces a new walk.
    if (!cache.stale && !visit) return cache.list;
    Room* room = CurrentRoom;
    if (!room) {
        cache.list.count = 0;  // and still stale: no room was walked
        return cache.list;
    }
    // The room is known to exist by now, so clearing the stale mark here is backed by a real walk.
    PrepareCache(cache);
    auto take = [&](CInstance* instance) {
        if (!IsLive(instance)) return;
        if (visit)
            visit(instance, context);
        else
            cache.list.Add(instance);
    };
    WalkList(room->activeInstances, take);
    // An instance activated earlier but still queued is live while linked in the inactive list.
    // With an empty queue that list holds nothing to find, and the walk is saved.
    if (ActivatedList.count != 0) WalkList(room->inactiveInstances, take);
    // A walk with a callback leaves the list empty: it must not pass for a
    // fresh list of no instances (a region call that changed nothing would
    // otherwise make the next instance_deactivate_all do nothing).
    if (visit) cache.stale = true;
    return cache.list;
}

// The counterpart of InstanceCaches_Active for instances that are deactivated and not destroyed.
// Here a callback does not replace the list: each visited instance is also stored, even when the
// visit has just activated it, so users of the list must test the flags again.
const CInstanceArray& InstanceCaches_Deactivated(InstanceCacheVisit visit, void* context) {
    InstanceCache& cache = DeactivatedInstanceCache;
    if (!cache.stale && !visit) return cache.list;
    Room* room = CurrentRoom;
    if (!room) {
        cache.list.count = 0;  // and still stale: no room was walked
        return cache.list;
    }
    PrepareCache(cache);
    auto take = [&](CInstance* instance) {
        if (!IsDeactivatedOnly(instance)) return;
        if (visit) visit(instance, context);
        cache.list.Add(instance);
    };
    // The mirror case: an instance deactivated earlier but still queued is linked in the active
    // list until the queue is applied.
    if (ActivatedList.count != 0) WalkList(room->activeInstances, take);
    WalkList(room->inactiveInstances, take);
    return cache.list;
}

// Changes the flag at once, so later tests in the same step see it, while the room's lists stay as
// they are. The instance may be queued more than once, for example when a caller is deactivated
// and then switched back on; the last flag set is the one that stands.
void Instance_Activate(CInstance* instance) {
    ActivatedList.Add(instance);
    instance->SetActivationFlag(false);
}

void Instance_Deactivate(CInstance* instance) {
    ActivatedList.Add(instance);
    instance->SetActivationFlag(true);
}

// ---------------------------------------------------------------------------
// Direct entry points

void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool runDestroyEvent) {
    // The callback answers false to keep the walk going through all matches. Liveness is tested at
    // each instance's turn, since the Destroy event of an earlier one may have destroyed or
    // deactivated it; deactivated instances are not destroyed.
    InstanceTarget_ForEach(self, other, target, [runDestroyEvent](CInstance* instance) {
        // Without the Destroy event only Clean Up runs; the instance is
        // destroyed all the same.
        if (IsLive(instance)) Command_DestroyInstance(instance, runDestroyEvent);
        return false;
    });
}

// Compiled code passes an array of pointers to values, so each argument is read as element 0 of
// its own pointer. A missing or null entry keeps its default: target -1, the calling instance,
// with the Destroy event.
void Instance_DestroyFromCode(CInstance* self, CInstance* other, int argc, ScriptValue** args) {
    int32_t target = -1;
    bool runDestroyEvent = true;
    if (argc >= 1 && args && args[0]) target = Arg_GetInt32(args[0], 0);
    if (argc >= 2 && args && args[1]) runDestroyEvent = Arg_GetBool(args[1], 0);
    Instance_DestroyTarget(self, other, target, runDestroyEvent);
}

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target) {
    bool found = false;
    InstanceTarget_ForEach(self, other, target, [&found](CInstance* instance) {
        // Each instance overwrites the answer and the first live one stops the walk, so true at
        // the end means one was found. A target without instances leaves it false.
        found = IsLive(instance);
        return found;
    });
    return found;
}

bool Instance_IsLive(CInstance* self, CInstance* other, int32_t id) {
    // These two must be resolved here, because Command_InstanceNumber does not know self and
    // other.
    if (id == -1 || id == -2) {
        const CInstance* instance = InstanceTarget_SelfOrOther(self, other, id);
        return instance && IsLive(instance);
    }
    return Command_InstanceNumber(id) != 0;
}

// ---------------------------------------------------------------------------
// Built-ins

namespace instance_builtins {

void F_InstanceFind(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    SetInstanceResult(result, nullptr, kNoInstance, true);
    if (!CountIs(argc, 2, "instance_find")) return;
    const int32_t target = Arg_GetInt32(args, 0);
    const int32_t n = Arg_GetInt32(args, 1);
    // Counts live instances only and starts at -1, so the first one gets number 0. With live,
    // destroyed, live, n = 1 finds the third instance. A negative n, or one past the last, finds
    // none.
    int32_t counter = -1;
    CInstance* found = nullptr;
    InstanceTarget_ForEach(self, other, target, [&](CInstance* instance) {
        if (!IsLive(instance)) return false;
        if (++counter == n) found = instance;
        return found != nullptr;
    });
    SetInstanceResult(result, found, kNoInstance, true);
}

void F_InstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 1, "instance_exists")) return;
    result.SetReal(Instance_Exists(self, other, Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_InstanceNumber(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 1, "instance_number")) return;
    const int32_t target = Arg_GetInt32(args, 0);
    // Self and other stand for one instance, so the number can only be 1 or 0.
    if (target == -1 || target == -2) {
        const CInstance* instance = InstanceTarget_SelfOrOther(self, other, target);
        result.SetReal(instance && IsLive(instance) ? 1.0 : 0.0);
        return;
    }
    result.SetReal(static_cast<double>(Command_InstanceNumber(target)));
}

void F_InstancePosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(kNoInstance);
    if (!CountIs(argc, 3, "instance_position")) return;
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    // The null list makes the query stop at its first hit, which is the one returned.
    SetIdOrNothing(result, Command_InstancePosition(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target, nullptr));
}

void F_InstancePositionList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 5, "instance_position_list")) return;
    ListQuery(result, self, other, args, false);
}

void F_InstanceNearest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(kNoInstance);
    if (!CountIs(argc, 3, "instance_nearest")) return;
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    SetIdOrNothing(result, Command_InstanceNearest(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target));
}

void F_InstanceFurthest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(kNoInstance);
    if (!CountIs(argc, 3, "instance_furthest")) return;
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    SetIdOrNothing(result, Command_InstanceFurthest(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target));
}

void F_InstancePlace(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(kNoInstance);
    if (!CountIs(argc, 3, "instance_place")) return;
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    SetIdOrNothing(result, Command_InstancePlace(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target, nullptr));
}

void F_InstancePlaceList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 5, "instance_place_list")) return;
    ListQuery(result, self, other, args, true);
}

void F_InstanceCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The failure number here is -1, whereas instance_create_layer uses kNoInstance; scripts see
    // the difference only while the collector is off.
    SetInstanceResult(result, nullptr, -1.0, true);
    if (!CountIs(argc, 3, "instance_create")) return;
    CInstance* instance = Command_CreateInstance(Arg_GetInt32(args, 2), Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
    SetInstanceResult(result, instance, -1.0, true);
}

void F_InstanceCreateDepth(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetInstanceResult(result, nullptr, -1.0, true);
    if (!CountIs(argc, 4, "instance_create_depth")) return;
    // Scripts pass x, y, depth, object, but the command takes the object first and the depth last.
    CInstance* instance = Command_CreateInstanceDepth(Arg_GetInt32(args, 3), Arg_GetFloat(args, 0),
                                                      Arg_GetFloat(args, 1), Arg_GetInt32(args, 2));
    SetInstanceResult(result, instance, -1.0, true);
}

void F_InstanceCreateLayer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetInstanceResult(result, nullptr, kNoInstance, true);
    if (!CountIs(argc, 4, "instance_create_layer")) return;
    const int32_t object = Arg_GetInt32(args, 3);
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // The kind of the argument decides, not its content: the string "12" looks for a layer of that
    // name, the number 12 for a layer with that id.
    CInstance* instance = args[2].Kind() == kKindString
                              ? Command_CreateInstanceLayer(object, x, y, Arg_GetString(args, 2))
                              : Command_CreateInstanceLayer(object, x, y, Arg_GetInt32(args, 2));
    SetInstanceResult(result, instance, kNoInstance, true);
}

void F_InstanceCopy(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "instance_copy") || !Instance_IsGame(self) || !CurrentRoom) return;
    const bool runEvents = Arg_GetBool(args, 0);
    const int32_t id = Instance_NextId();
    CInstance* copy = new CInstance(self->x, self->y, id, self->objectIndex, true);
    if (!copy) return;
    copy->CopyFrom(self, true);
    // The copy has not been put into the room yet, so an on-layer flag taken over from self would
    // be untrue for it.
    copy->instanceFlags &= ~kInstanceOnLayer;
    // Set again after CopyFrom, so that the copy has its own id before it enters the room,
    // whatever was copied from self.
    copy->id = id;
    Room_InsertInstance(CurrentRoom, copy);
    // The events run only after the insertion, so their code finds the copy in the room. Without
    // them the created flag is not set here either.
    if (runEvents) {
        RoomEvents_Perform(copy, copy, kEventPreCreate, 0);
        RoomEvents_Perform(copy, copy, kEventCreate, 0);
        copy->instanceFlags |= kInstanceCreated;
    }
    result.SetReal(static_cast<double>(id));
}

void F_InstanceChange(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!CountIs(argc, 2, "instance_change")) return;
    Command_ChangeInstance(self, Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

void F_InstanceDestroy(ScriptValue&, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // The argument count is not checked, as both arguments are optional: none destroys the caller,
    // one gives the target, and a second of false leaves out the Destroy event.
    const int32_t target = argc >= 1 ? Arg_GetInt32(args, 0) : -1;
    const bool runDestroyEvent = argc >= 2 ? Arg_GetBool(args, 1) : true;
    Instance_DestroyTarget(self, other, target, runDestroyEvent);
}

void F_InstanceIdGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(kNoInstance);
    if (!CountIs(argc, 1, "instance_id_get") || !CurrentRoom) return;
    const int32_t n = Arg_GetInt32(args, 0);
    if (n < 0 || n >= CurrentRoom->activeInstances.count) return;
    const CInstance* instance = CurrentRoom->activeInstances.first;
    // The list has no index, so each call walks n links from the start. Flags are not tested: the
    // number is the position in the active list, and an instance deactivated but not yet moved
    // still counts.
    for (int32_t i = 0; i < n && instance; ++i) instance = instance->next;
    SetIdOrNothing(result, instance);
}

void F_InstanceDeactivateAll(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!CountIs(argc, 1, "instance_deactivate_all")) return;
    const bool notMe = Arg_GetBool(args, 0);
    const CInstanceArray& cache = InstanceCaches_Active();
    // Deactivating marks the cache stale but keeps its entries for this walk.
    for (int32_t i = 0; i < cache.count; ++i)
        if (IsLive(cache.items[i])) Instance_Deactivate(cache.items[i]);
    // The loop has deactivated the caller along with the rest, so it is activated again
    // afterwards. A destroyed caller is left alone.
    if (Instance_IsGame(self) && notMe && !IsDestroyed(self)) Instance_Activate(self);
}

void F_InstanceDeactivateObject(ScriptValue&, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!CountIs(argc, 1, "instance_deactivate_object")) return;
    CInstanceArray met;
    InstanceTarget_ForEach(self, other, Arg_GetInt32(args, 0), [&met](CInstance* instance) {
        if (IsLive(instance)) {
            // The flag is set during the walk, so an instance met a second time is no longer live
            // and is not collected twice. The queue itself is filled only once the walk has ended.
            instance->SetActivationFlag(true);
            met.Add(instance);
        }
        return false;
    });
    for (int32_t i = 0; i < met.count; ++i) ActivatedList.Add(met.items[i]);
    met.Free();
}

void F_InstanceDeactivateRegion(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!CountIs(argc, 6, "instance_deactivate_region")) return;
    SetRegion(args);
    const bool notMe = Arg_GetBool(args, 5);
    // The walk is made for its visits alone; the returned list is empty and is not used.
    InstanceCaches_Active(DeactivateRegionVisit, nullptr);
    KeepCaller(self, notMe);
}

void F_InstanceActivateAll(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue*) {
    if (!CountIs(argc, 0, "instance_activate_all")) return;
    const CInstanceArray& cache = InstanceCaches_Deactivated();
    // The flag is tested again because the stored list can hold instances that a region call has
    // activated during its own walk.
    for (int32_t i = 0; i < cache.count; ++i)
        if (IsDeactivatedOnly(cache.items[i])) Instance_Activate(cache.items[i]);
}

void F_InstanceActivateObject(ScriptValue&, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!CountIs(argc, 1, "instance_activate_object")) return;
    const int32_t target = Arg_GetInt32(args, 0);
    if (target == -1 || target == -2) {
        CInstance* instance = InstanceTarget_SelfOrOther(self, other, target);
        // Only destruction is ruled out here, so an instance that is already active is queued
        // again as well.
        if (instance && !IsDestroyed(instance)) Instance_Activate(instance);
        return;
    }
    if (target >= kFirstInstanceId) {
        // An id leads straight to one instance, so neither the cache nor the room lists are
        // walked.
        CInstance* instance = InstanceHash::Find(target);
        if (instance && IsDeactivatedOnly(instance)) Instance_Activate(instance);
        return;
    }
    // Of the negative targets only -3, all instances, goes on; the others do nothing.
    if (target < 0 && target != -3) return;
    const CInstanceArray& cache = InstanceCaches_Deactivated();
    for (int32_t i = 0; i < cache.count; ++i) {
        CInstance* instance = cache.items[i];
        if (!IsDeactivatedOnly(instance)) continue;
        // An object target includes its descendants: with object 7 derived from object 4, target 4
        // activates instances of both.
        const bool chosen = target == -3 || instance->objectIndex == target ||
                            (instance->objectDef && instance->objectDef->InheritsFrom(target));
        if (chosen) Instance_Activate(instance);
    }
}

void F_InstanceActivateRegion(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CountIs(argc, 5, "instance_activate_region")) return;
    SetRegion(args);
    InstanceCaches_Deactivated(ActivateRegionVisit, nullptr);
}

void F_InstanceDeactivateRegionSpecial(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (!CountIs(argc, 8, "instance_deactivate_region_special")) return;
    SetRegion(args);
    const bool notMe = Arg_GetBool(args, 5);
    MatchLists lists;
    // Both start unset, so an argument that is not an array leaves its list unset, and Matches
    // then finds nothing in it.
    lists.keep.InitUnset();
    lists.force.InitUnset();
    ScriptValue_CopyIfArray(lists.keep, args[6]);
    ScriptValue_CopyIfArray(lists.force, args[7]);
    InstanceCaches_Active(DeactivateSpecialVisit, &lists);
    // The walk has finished and no visitor reads the lists any more, so the copied arrays can be
    // released.
    lists.keep.Free();
    lists.force.Free();
    KeepCaller(self, notMe);
}

}  // namespace instance_builtins
