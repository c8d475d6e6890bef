// Per-event object lists and the collision pair table.
#include "engine/room/EventObjectLists.h"

#include <algorithm>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/SpatialIndex.h"

namespace {

CollisionPair* s_pairs = nullptr;
int32_t s_pairCount = 0;
int32_t s_pairCapacity = 0;

bool InTable(int32_t type, int32_t subtype) {
    return static_cast<uint32_t>(type) < static_cast<uint32_t>(kObjectEventTypes) &&
           static_cast<uint32_t>(subtype) < static_cast<uint32_t>(kObjectEventSubtypes);
}

// Lists grow five entries at a time: most events have few objects.
void Append(int32_t slot, int32_t objectIndex) {
    ObjectEventList& list = ObjectEventLists[slot];
    int32_t& count = ObjectEventCounts[slot];
    if (count >= list.capacity) {
        const int32_t capacity = count + 5;
        auto* grown = static_cast<int32_t*>(MM_REALLOC(list.objects, sizeof(int32_t) * static_cast<size_t>(capacity)));
        if (!grown) return;
        list.objects = grown;
        list.capacity = capacity;
    }
    list.objects[count++] = objectIndex;
}

bool AppendPair(const CollisionPair& pair) {
    if (s_pairCount >= s_pairCapacity) {
        const int32_t capacity = s_pairCount + 5;
        auto* grown = static_cast<CollisionPair*>(MM_REALLOC(s_pairs, sizeof(CollisionPair) * static_cast<size_t>(capacity)));
        if (!grown) return false;
        s_pairs = grown;
        s_pairCapacity = capacity;
    }
    s_pairs[s_pairCount++] = pair;
    return true;
}

// The object's event at or after the cursor (inherited ones included, entries
// without a record skipped); false at the end.
bool NextEvent(const ObjectDef* definition, int& cursor, int32_t* type, int32_t* subtype) {
    ObjectEvent* event = nullptr;
    while (definition->Events().Next(cursor, type, subtype, &event))
        if (event) return true;
    return false;
}

void Mark(ObjectDef* definition) {
    if (!definition) return;
    const uint32_t flags = definition->flags;
    if (flags & kObjectCollisionEvents) return;
    definition->flags = flags | kObjectCollisionEvents;
    // A rebuild while a room runs (an object's events or parent changed):
    // the object's instances must be in the tree and checked, or those that
    // stand still would never meet anything.
    if (!FastCollision || !(flags & kObjectCollisionsEnabled)) return;
    const int32_t object = definition->Index();
    const int32_t count = ObjectInstances_Count(object);
    for (int32_t i = 0; i < count; ++i) {
        CInstance* instance = ObjectInstances_At(object, i);
        if (!instance || (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated))) continue;
        SpatialIndex_InsertDirect(instance);
        SpatialIndex_QueueCollisionCheck(instance);
    }
}

// The objects' collision targets b (0 <= b < objectCount) of object a, in
// ascending order, from its events.
template <class Body>
void ForEachCollisionTarget(const ObjectDef* definitionA, int32_t objectCount, std::vector<int32_t>& targets,
                            Body&& body) {
    targets.clear();
    int cursor = 0;
    int32_t type = 0, subtype = 0;
    while (NextEvent(definitionA, cursor, &type, &subtype))
        if (type == kEventCollision && subtype >= 0 && subtype < objectCount) targets.push_back(subtype);
    std::sort(targets.begin(), targets.end());
    for (int32_t b : targets) body(b);
}

// The lists of the types asked for, from each object's own events in object
// order: the same lists the subtype-by-subtype walk gives, without asking
// every object about every subtype.
template <size_t N, class Range>
void BuildFromEvents(const Range (&types)[N]) {
    int32_t highest[kObjectEventTypes];
    for (int32_t& h : highest) h = -2;  // not rebuilt
    for (const Range& range : types) {
        if (static_cast<uint32_t>(range.type) >= static_cast<uint32_t>(kObjectEventTypes)) continue;
        int32_t* counts = &ObjectEventCounts[range.type * kObjectEventSubtypes];
        for (int32_t i = 0; i < kObjectEventSubtypes; ++i) counts[i] = 0;
        highest[range.type] = std::min(range.highestSubtype, kObjectEventSubtypes - 1);
    }
    const int32_t objectCount = Object_Count();
    for (int32_t index = 0; index < objectCount; ++index) {
        const ObjectDef* definition = Object_Get(index);
        if (!definition) continue;
        int cursor = 0;
        int32_t type = 0, subtype = 0;
        while (NextEvent(definition, cursor, &type, &subtype)) {
            if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(kObjectEventTypes)) continue;
            if (subtype < 0 || subtype > highest[type]) continue;
            Append(type * kObjectEventSubtypes + subtype, index);
        }
    }
}

}  // namespace

int32_t ObjectLists_Count(int32_t type, int32_t subtype) {
    return InTable(type, subtype) ? ObjectEventCounts[type * kObjectEventSubtypes + subtype] : 0;
}

const int32_t* ObjectLists_Objects(int32_t type, int32_t subtype) {
    return InTable(type, subtype) ? ObjectEventLists[type * kObjectEventSubtypes + subtype].objects : nullptr;
}

int32_t CollisionPairs_Count() { return s_pairCount; }
const CollisionPair* CollisionPairs_Get() { return s_pairs; }

void ObjectLists_BuildForType(int32_t type, int32_t highestSubtype) {
    if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(kObjectEventTypes)) return;
    int32_t* counts = &ObjectEventCounts[type * kObjectEventSubtypes];
    for (int32_t i = 0; i < kObjectEventSubtypes; ++i) counts[i] = 0;
    if (highestSubtype >= kObjectEventSubtypes) highestSubtype = kObjectEventSubtypes - 1;
    const int32_t objectCount = Object_Count();
    for (int32_t subtype = 0; subtype <= highestSubtype; ++subtype) {
        for (int32_t index = 0; index < objectCount; ++index) {
            ObjectDef* definition = Object_Get(index);
            if (definition && definition->HasEvent(type, subtype))
                Append(type * kObjectEventSubtypes + subtype, index);
        }
    }
}

void ObjectLists_BuildCollisionPairs() {
    s_pairCount = 0;
    const int32_t objectCount = Object_Count();

    bool anyPhysics = false;
    for (int32_t index = 0; index < objectCount && !anyPhysics; ++index)
        if (ObjectDef* definition = Object_Get(index)) anyPhysics = definition->usesPhysics;
    const bool pairTable = (ObjectLists_FeatureFlags >> kFeatureBitCollisionPairTable) & 1;
    std::vector<int32_t> targets;

    if (!pairTable && !anyPhysics && FastCollision) {
        // The index finds the pairs itself; only the marks are needed.
        for (int32_t a = 0; a < objectCount; ++a) {
            ObjectDef* definitionA = Object_Get(a);
            if (!definitionA) continue;
            ForEachCollisionTarget(definitionA, objectCount, targets, [&](int32_t b) {
                Mark(definitionA);
                Mark(Object_Get(b));
            });
        }
        return;
    }

    for (int32_t a = 0; a < objectCount; ++a) {
        ObjectDef* definitionA = Object_Get(a);
        if (!definitionA) continue;
        bool full = false;
        ForEachCollisionTarget(definitionA, objectCount, targets, [&](int32_t b) {
            if (full) return;
            // One entry per unordered pair: the first meeting stores it.
            const int32_t low = a < b ? a : b;
            const int32_t high = a < b ? b : a;
            bool known = false;
            for (int32_t i = 0; i < s_pairCount && !known; ++i) {
                const int32_t storedLow = s_pairs[i].objectA < s_pairs[i].objectB ? s_pairs[i].objectA : s_pairs[i].objectB;
                const int32_t storedHigh = s_pairs[i].objectA < s_pairs[i].objectB ? s_pairs[i].objectB : s_pairs[i].objectA;
                known = storedLow == low && storedHigh == high;
            }
            if (known) return;
            ObjectDef* definitionB = Object_Get(b);
            if (!AppendPair({a, b, definitionA, definitionB, 1})) {
                full = true;
                return;
            }
            Mark(definitionA);
            Mark(definitionB);
        });
        if (full) return;
    }
}

void ObjectLists_Rebuild() {
    struct TypeRange {
        int32_t type;
        int32_t highestSubtype;  // -1: the type's counts are only cleared
    };
    // The key events (5, 9, 10) cover every key code up to 255, so keys such
    // as the shift sides and the punctuation keys raise their events too.
    static constexpr TypeRange kTypes[] = {
        {0, 0},    {1, 0},   {2, 12},   {3, 16},   {4, -1},   {5, 255}, {6, 128},
        {7, 128},  {8, 77},  {9, 255},  {10, 255}, {13, 128}, {14, 0},
    };
    BuildFromEvents(kTypes);
    ObjectLists_BuildCollisionPairs();
}

void ObjectLists_Free() {
    for (int32_t slot = 0; slot < kObjectEventTypes * kObjectEventSubtypes; ++slot) {
        MM_FREE(ObjectEventLists[slot].objects);
        ObjectEventLists[slot].objects = nullptr;
        ObjectEventLists[slot].capacity = 0;
        ObjectEventCounts[slot] = 0;
    }
    MM_FREE(s_pairs);
    s_pairs = nullptr;
    s_pairCount = 0;
    s_pairCapacity = 0;
}
