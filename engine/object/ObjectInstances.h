// Each object's instances, as the per-step passes, the selectors by object and
// the input and gesture events walk them: its own instances, and those of its
// whole family, in the order they joined. Kept beside the object definitions,
// whose instances join and leave them, so every user above reaches them by
// plain calls.
#pragma once

#include <cstdint>

class CInstance;
class ObjectDef;

// One object's instances; a memory-manager block.
struct ObjectInstanceArray {
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
// Indexed by object index, two tables: each object's own instances, and the
// instances of the object and all its descendants (what a selector by object
// chooses), both in the order they joined. Read inline by the event passes,
// which ask for every instance; changed only by joining and leaving.
struct ObjectInstanceLists {
    ObjectInstanceArray* lists = nullptr;
    int32_t count = 0;
};
inline ObjectInstanceLists ObjectInstances_Own;
inline ObjectInstanceLists ObjectInstances_All;

// The object's list in the table; null for an index without one.
inline const ObjectInstanceArray* ObjectInstances_List(const ObjectInstanceLists& table, int32_t objectIndex) {
    return uint32_t(objectIndex) < uint32_t(table.count) ? &table.lists[objectIndex] : nullptr;
}

// Each object's own instances in the order they joined it.
inline int32_t ObjectInstances_Count(int32_t objectIndex) {
    const ObjectInstanceArray* list = ObjectInstances_List(ObjectInstances_Own, objectIndex);
    return list ? list->count : 0;
}
inline CInstance* ObjectInstances_At(int32_t objectIndex, int32_t i) {
    const ObjectInstanceArray* list = ObjectInstances_List(ObjectInstances_Own, objectIndex);
    return list && i >= 0 && i < list->count ? list->items[i] : nullptr;
}
inline int32_t ObjectInstances_AllCount(int32_t objectIndex) {
    const ObjectInstanceArray* list = ObjectInstances_List(ObjectInstances_All, objectIndex);
    return list ? list->count : 0;
}
// Instance i of the object and all its descendants, in the order they joined;
// null past the end.
inline CInstance* ObjectInstances_AllAt(int32_t objectIndex, int32_t i) {
    const ObjectInstanceArray* list = ObjectInstances_List(ObjectInstances_All, objectIndex);
    return list && i >= 0 && i < list->count ? list->items[i] : nullptr;
}
// The instance joins its object's own list and the all-instances lists of the
// object and every ancestor (the parent links are free of loops once linked);
// Leave takes it off them and ignores an instance that is not there.
void ObjectInstances_Join(const ObjectDef* definition, CInstance* instance);
void ObjectInstances_Leave(const ObjectDef* definition, CInstance* instance);
// Frees every list (game end in tests, shut-down).
void ObjectInstances_Free();
