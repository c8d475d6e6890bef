// The object table as instances and the collision code see it, over the
// object definitions and their instance lists in object: installed because
// their tests still put stand-in objects behind those views.
#include "engine/datafile/ObjectViews.h"

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/room/SpatialIndex.h"

namespace {

const ObjectInstanceArray* ListOf(const ObjectDef* d, bool withDescendants) {
    return ObjectInstances_List(withDescendants ? ObjectInstances_All : ObjectInstances_Own, d->Index());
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
    void AddInstance(ObjectDef* d, CInstance* instance) override { ObjectInstances_Join(d, instance); }
    void RemoveInstance(ObjectDef* d, CInstance* instance) override { ObjectInstances_Leave(d, instance); }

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
        const ObjectInstanceArray* list = ListOf(d, withDescendants);
        return list ? list->count : 0;
    }
    CInstance* InstanceAt(const ObjectDef* d, bool withDescendants, int32_t index) override {
        const ObjectInstanceArray* list = ListOf(d, withDescendants);
        return list && index >= 0 && index < list->count ? list->items[index] : nullptr;
    }
};

RunnerObjectTable g_table;
InstanceObjects* g_prevObjects = nullptr;
CollisionObjects* g_prevCollision = nullptr;
bool g_installed = false;

}  // namespace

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
