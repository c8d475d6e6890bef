// Each object's instance lists and the object table as instances and the
// collision code see it.
#include "engine/datafile/ObjectInstances.h"

#include <cstring>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/SpatialIndex.h"

namespace {

using InstanceArray = ObjectInstanceArray;
using InstanceLists = ObjectInstanceLists;
InstanceLists& g_own = ObjectInstances_Own;
InstanceLists& g_all = ObjectInstances_All;

InstanceArray* ListFor(InstanceLists& table, int32_t objectIndex, bool grow) {
    if (objectIndex < 0) return nullptr;
    if (objectIndex >= table.count) {
        if (!grow) return nullptr;
        int32_t n = table.count ? table.count : 16;
        while (n <= objectIndex) n *= 2;
        void* block = MM_REALLOC(table.lists, sizeof(InstanceArray) * static_cast<size_t>(n));
        if (!block) return nullptr;
        table.lists = static_cast<InstanceArray*>(block);
        // ReAlloc zero-fills what it adds: new lists start empty.
        table.count = n;
    }
    return &table.lists[objectIndex];
}

void ListAdd(InstanceLists& table, int32_t objectIndex, CInstance* instance) {
    InstanceArray* list = ListFor(table, objectIndex, true);
    if (!list) return;
    for (int32_t i = list->count - 1; i >= 0 && i >= list->count - 4; --i)
        if (list->items[i] == instance) return;  // the usual re-add right after a join
    if (list->count == list->capacity) {
        const int32_t n = list->capacity ? list->capacity * 2 : 16;
        void* block = MM_REALLOC(list->items, sizeof(CInstance*) * static_cast<size_t>(n));
        if (!block) return;
        list->items = static_cast<CInstance**>(block);
        list->capacity = n;
    }
    list->items[list->count++] = instance;
}

void ListRemove(InstanceLists& table, int32_t objectIndex, CInstance* instance) {
    InstanceArray* list = ListFor(table, objectIndex, false);
    if (!list) return;
    for (int32_t i = list->count - 1; i >= 0; --i) {
        if (list->items[i] != instance) continue;
        std::memmove(&list->items[i], &list->items[i + 1], sizeof(CInstance*) * static_cast<size_t>(list->count - i - 1));
        --list->count;
        return;
    }
}

void ListsFree(InstanceLists& table) {
    for (int32_t i = 0; i < table.count; ++i)
        if (table.lists[i].items) MM_FREE(table.lists[i].items);
    if (table.lists) MM_FREE(table.lists);
    table = InstanceLists{};
}

// An instance joins its object's own list and the all-instances list of the
// object and of every ancestor (the parent links are free of loops once linked).
void JoinObject(const ObjectDef* d, CInstance* instance) {
    ListAdd(g_own, d->Index(), instance);
    for (const ObjectDef* a = d; a; a = a->parent) ListAdd(g_all, a->Index(), instance);
}

void LeaveObject(const ObjectDef* d, CInstance* instance) {
    ListRemove(g_own, d->Index(), instance);
    for (const ObjectDef* a = d; a; a = a->parent) ListRemove(g_all, a->Index(), instance);
}

class RunnerObjectTable final : public InstanceObjects, public CollisionObjects {
public:
    // InstanceObjects
    ObjectDef* Find(int32_t objectIndex) override { return Object_Get(objectIndex); }
    void Describe(const ObjectDef* d, InstanceObjectInfo& out) override {
        out = InstanceObjectInfo{};
        out.name = d->Name();
        out.spriteIndex = d->spriteIndex;
        out.maskIndex = d->maskIndex;
        out.depth = d->depth;
        out.flags = d->flags & (kObjectDefSolid | kObjectDefVisible | kObjectDefPersistent | kObjectDefKeepIndexed);
        out.usesPhysics = d->usesPhysics;
        out.shapeKind = d->shapeKind;
        static_assert(sizeof(ObjectPhysicsShapePoint) == sizeof(ObjectPhysicsPoint), "same point layout");
        out.shapePoints = reinterpret_cast<const ObjectPhysicsShapePoint*>(d->shapePoints);
        out.shapePointCount = d->shapePointCount;
        out.density = d->density;
        out.restitution = d->restitution;
        out.friction = d->friction;
        out.linearDamping = d->linearDamping;
        out.angularDamping = d->angularDamping;
        out.collisionGroup = d->collisionGroup;
        out.isSensor = d->isSensor;
        out.awake = d->awake;
        out.kinematic = d->kinematic;
    }
    void AddInstance(ObjectDef* d, CInstance* instance) override { JoinObject(d, instance); }
    void RemoveInstance(ObjectDef* d, CInstance* instance) override { LeaveObject(d, instance); }

    // CollisionObjects
    int32_t Count() override { return Object_Count(); }
    uint32_t Flags(const ObjectDef* d) override { return d->flags; }
    void SetFlags(ObjectDef* d, uint32_t flags) override { d->flags = flags; }
    bool HasEvent(const ObjectDef* d, int32_t type, int32_t subtype) override { return d->HasEvent(type, subtype); }
    bool WalksEvents() override { return true; }
    bool NextEvent(const ObjectDef* d, int& cursor, int32_t* type, int32_t* subtype) override {
        ObjectEvent* event = nullptr;
        while (d->Events().Next(cursor, type, subtype, &event))
            if (event) return true;
        return false;
    }
    bool InheritsFrom(const ObjectDef* d, int32_t objectIndex) override {
        return d->Index() == objectIndex || d->InheritsFrom(objectIndex);
    }
    bool UsesPhysics(const ObjectDef* d) override { return d->usesPhysics; }
    int32_t InstanceCount(const ObjectDef* d, bool withDescendants) override {
        const InstanceArray* list = ListFor(withDescendants ? g_all : g_own, d->Index(), false);
        return list ? list->count : 0;
    }
    CInstance* InstanceAt(const ObjectDef* d, bool withDescendants, int32_t index) override {
        const InstanceArray* list = ListFor(withDescendants ? g_all : g_own, d->Index(), false);
        return list && index >= 0 && index < list->count ? list->items[index] : nullptr;
    }
};

RunnerObjectTable g_table;
InstanceObjects* g_prevObjects = nullptr;
CollisionObjects* g_prevCollision = nullptr;
bool g_installed = false;

}  // namespace

void ObjectInstances_Free() {
    ListsFree(g_own);
    ListsFree(g_all);
}

void ObjectInstances_Install() {
    if (g_installed) return;
    g_installed = true;
    g_prevObjects = Instance_SetObjects(&g_table);
    g_prevCollision = Collision_SetObjects(&g_table);
}

void ObjectInstances_Uninstall() {
    if (!g_installed) return;
    g_installed = false;
    Instance_SetObjects(g_prevObjects);
    Collision_SetObjects(g_prevCollision);
}
