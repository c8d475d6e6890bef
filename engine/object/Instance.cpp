// Game instances: construction, destruction, change of object, the state
// setters, physics bodies, the id hash and the neighbour interfaces.
#include "engine/object/Instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/InstanceCaches.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Borrowed, not owned: nothing here deletes it. While it is null no instance gets a body, and each
// use below tests it first.
InstancePhysics* s_physics = nullptr;
// A copy of the struct that was handed in, though its entries pointer still refers to the caller's
// table, which must therefore outlive the construction of instances.
InstanceAccessorSource s_accessors;

// The walk over the table in bucket order puts loaded instances on their
// layers (their element order and ids), so the bucket count is part of what
// a game sees, not only of how fast ids are found.
constexpr int kInstanceHashBuckets = 512;

// Builds a two-slot object with the getter's function in slot 0 and the setter's in slot 1. A
// routine that is null leaves its slot unset, so a property without a setter still has both slots.
// Null comes back when the object itself cannot be allocated.
ZNObjectBase* MakeDefaultAccessor(BuiltinRoutine getter, BuiltinRoutine setter) {
    ZNObjectBase* accessor = ZNObjectBase_Alloc(2, kKindUnset, true);
    if (!accessor) return nullptr;
    accessor->objectKind = kObjectKindAccessor;
    BuiltinRoutine routines[2] = {getter, setter};
    for (int i = 0; i < 2; ++i) {
        ScriptValue& slot = accessor->slots[i];
        // Done before the routine is looked at, so that skipping the rest of the loop body leaves
        // a valid unset value in the slot.
        slot.InitUnset();
        if (!routines[i]) continue;
        CScriptRef* function = new CScriptRef(0, kKindUnset);
        if (!function) continue;
        function->routine = routines[i];
        slot.obj = function;
        slot.flags = 0;
        slot.kind = kKindAccessor;
        GC_WriteBarrierStore(accessor, function);
    }
    return accessor;
}

// The format must hold exactly one %s, which takes the object's name. Text beyond 1023 characters
// is cut off by snprintf.
void ShowPhysicsMessage(const char* format, const char* objectName) {
    char text[1024];
    std::snprintf(text, sizeof text, format, objectName ? objectName : "<undefined>");
    Error_ShowMessage(text, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Neighbour interfaces

InstanceSprites* Instance_SetSprites(InstanceSprites* sprites) {
    return std::exchange(instance_detail::sprites, sprites);
}

// Returns the interface that was installed before, so a caller can put it back later. Bodies that
// exist already are not moved to the new one.
InstancePhysics* Instance_SetPhysics(InstancePhysics* physics) {
    return std::exchange(s_physics, physics);
}
InstancePhysics* Instance_Physics() { return s_physics; }

// Affects instances constructed from now on, because the constructor is where the entries are
// read; existing instances keep the accessors they have.
void Instance_SetAccessorSource(const InstanceAccessorSource& source) { s_accessors = source; }

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which is how EnsurePathTimeline can return null.
void* InstancePathTimeline::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void InstancePathTimeline::operator delete(void* block) noexcept { MM_FREE(block); }

// ---------------------------------------------------------------------------
// Construction and destruction

// The frame's walks read one or two cache lines of each record; that holds
// only while the lines fall where the record's order expects them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CInstance, instanceFlags) % kInstanceLineBytes == 0, "the walks' line starts a cache line");
// With 8-byte pointers the fields take 4 + 4 + 8 for flags, index and stamp, 24 for three
// pointers, 8 for x and y and 16 for the last four floats: exactly 64. The line is full, so a
// field added between instanceFlags and vspeed fails the build.
static_assert(offsetof(CInstance, vspeed) + sizeof(float) - offsetof(CInstance, instanceFlags) <= kInstanceLineBytes,
              "the walks' fields share one cache line");
// xprevious to depth takes 24 bytes. The ten 4-byte fields from xstart to gravity_direction fill
// the other 40, which is what puts bbox at the start of the next line.
static_assert(offsetof(CInstance, xprevious) == offsetof(CInstance, instanceFlags) + kInstanceLineBytes &&
                  offsetof(CInstance, depth) + sizeof(float) - offsetof(CInstance, xprevious) <= kInstanceLineBytes,
              "the previous-position walk's fields share the next line");
// The collision pass reads one line of each instance beyond the walks' two
// (a search one more, for its check-list link).
static_assert(offsetof(CInstance, bbox) == offsetof(CInstance, xprevious) + kInstanceLineBytes &&
                  offsetof(CInstance, spatialLinks) + sizeof(InstanceLink) - offsetof(CInstance, bbox) <=
                      kInstanceLineBytes &&
                  offsetof(CInstance, spatialLeaf) > offsetof(CInstance, bbox) &&
                  offsetof(CInstance, collisionStamp) > offsetof(CInstance, bbox) &&
                  offsetof(CInstance, spatialLeaf) < offsetof(CInstance, spatialLinks) &&
                  offsetof(CInstance, collisionStamp) < offsetof(CInstance, spatialLinks),
              "the box, leaf, stamp and moved-list link share the line after the walks'");
// Box 16, leaf pointer 8, stamp 4, padding 4 and the first link 32 make 64 with 8-byte pointers,
// so the second link begins on a new line.
static_assert((offsetof(CInstance, spatialLinks) + sizeof(InstanceLink)) % kInstanceLineBytes == 0 &&
                  sizeof(InstanceLink) <= kInstanceLineBytes,
              "the check-list link starts the line after");
#pragma GCC diagnostic pop

void* CInstance::operator new(size_t size) noexcept {
    // Should no aligned block be had, an ordinary one still serves (and a
    // failure is reported as for any block).
    if (void* block = MemoryManager::AllocAligned(size, kInstanceLineBytes, __FILE__, __LINE__, false)) return block;
    // If this fails as well, null is returned and the constructor does not run, so code that
    // creates instances has to test the result.
    return MM_ALLOC(size, false);
}

// Serves both kinds of block that operator new may return, so no record is needed of which one an
// instance got.
void CInstance::operator delete(void* block) noexcept { MM_FREE(block); }

// Sets up the links and alarms, takes the object's definition, then registers with the collector
// and adds the accessors. Nothing in this body enters the id in InstanceHash or puts the instance
// on the room's list; that is left to the creator.
CInstance::CInstance(float px, float py, int32_t instanceId, int32_t objIndex, bool addToObjectList)
    : ZNObjectBase(Object_InstanceVariableCount(), kKindUnset),
      id(instanceId),
      creationStamp(InstancePassCounter),
      x(px),
      y(py),
      xprevious(px),
      yprevious(py),
      xstart(px),
      ystart(py) {
    // The array has no initializer in the class. The value -1 is also what GetAlarm answers for an
    // index out of range.
    for (int32_t& alarm : alarms) alarm = -1;
    // Must come before SetObjectIndexInit, which can mark the instance as moved and so needs
    // usable links. Reset leaves the back pointer alone, hence the separate assignment.
    for (InstanceLink& link : spatialLinks) {
        link.Reset();
        link.instance = this;
    }
    withLink.Reset();
    withLink.instance = this;

    SetObjectIndexInit(objIndex, addToObjectList);

    GC_TrackObject(this);
    if (GC_IsEnabled() && s_accessors.entries) {
        ZNObjectBase* (*make)(BuiltinRoutine, BuiltinRoutine) =
            s_accessors.makeAccessor ? s_accessors.makeAccessor : MakeDefaultAccessor;
        for (int32_t i = 0; i < s_accessors.count; ++i) {
            const InstanceAccessorEntry& entry = s_accessors.entries[i];
            if (!entry.name) continue;
            // A reserved name is skipped before its accessor is made, so no object is built just
            // to be dropped.
            if (s_accessors.isReservedName && s_accessors.isReservedName(entry.name)) continue;
            ZNObjectBase* accessor = make(entry.getter, entry.setter);
            if (accessor) AddObject(entry.name, accessor, 1);
        }
    }
    // Instance_IsGame tests this field, and it is set last, so code called earlier in the
    // constructor cannot count on that test passing.
    objectKind = kObjectKindInstance;
}

// Takes the instance off the lists that point at it and releases what it owns: physics object,
// path record and skeleton. The body makes no call to InstanceHash::Remove, so whoever deletes an
// instance has to deal with its hash entry; Instances_DeleteAll clears the table first.
CInstance::~CInstance() {
    DeferredLists_ForgetInstance(this);
    if (physicsObject) {
        if (s_physics) s_physics->DeleteObject(physicsObject);
        physicsObject = nullptr;
    }
    delete pathTimeline;
    pathTimeline = nullptr;
    SpatialIndex_RemoveInstance(this);
    if (objectDef) ObjectInstances_Leave(objectDef, this);
    // With a change of object still pending the instance sits on the
    // previous definition's list, which must not keep a dead pointer.
    if (previousObjectDef && previousObjectDef != objectDef) ObjectInstances_Leave(previousObjectDef, this);
    objectDef = nullptr;
    previousObjectDef = nullptr;
    ReleaseSkeleton();
    GC_UntrackObject(this);
    SpatialIndex_RemoveInstance(this);
}

// ---------------------------------------------------------------------------
// Object

void CInstance::ApplyDefinition(bool takeDepth) {
    const ObjectDef* definition = objectDef;
    if (!definition) return;
    const uint32_t flags = definition->flags;
    mask_index = definition->maskIndex;
    if (takeDepth) depth = static_cast<float>(definition->depth);
    if (flags & kObjectDefSolid) {
        instanceFlags |= kInstanceSolid | kInstanceBBoxDirty;
        SpatialIndex_MarkMoved(this);
    } else {
        instanceFlags &= ~kInstanceSolid;
        // The mask 0x28 holds two bits, and either one is enough to stay: flags of 0x08 or 0x20
        // keep a non-solid instance in the index, flags of 0x02 do not.
        if (!SpatialIndex_AllIndexed && (flags & kObjectDefKeepIndexed) == 0) SpatialIndex_RemoveInstance(this);
    }
    if (flags & kObjectDefVisible)
        instanceFlags |= kInstanceVisible;
    else
        instanceFlags &= ~kInstanceVisible;
    if (flags & kObjectDefPersistent)
        instanceFlags |= kInstancePersistent;
    else
        instanceFlags &= ~kInstancePersistent;
    SetSprite(definition->spriteIndex);
}

void CInstance::SetObjectIndexInit(int32_t index, bool addToObjectList) {
    if (objectDef) ObjectInstances_Leave(objectDef, this);
    // The lookup on the next line still uses the index as given: for -1 the stored index is 0, but
    // the definition is whatever Object_Get(-1) finds.
    objectIndex = index == -1 ? 0 : index;
    objectDef = Object_Get(index);
    // Without a definition the instance is on no object list and keeps the mask, depth, flags and
    // sprite it had.
    if (!objectDef) return;
    if (addToObjectList) ObjectInstances_Join(objectDef, this);
    ApplyDefinition(true);
    // SetSprite may have done nothing: a definition with sprite -1 matches a new instance's
    // initial -1. The first box computation must not depend on it.
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

// The new definition's properties apply at once, but the instance stays on the old definition's
// list until ApplyObjectChange. In between, objectDef and list membership disagree.
void CInstance::ChangeObject(int32_t index) {
    if (!ChangedObjectList.Contains(this)) ChangedObjectList.Add(this);
    objectIndex = index;
    // Keeps the first definition when several changes come before the lists are updated. Going
    // from A to B to C leaves A here and C in objectDef, so ApplyObjectChange leaves A's list and
    // joins C's; B's list never held the instance.
    if (!previousObjectDef) previousObjectDef = objectDef;
    objectDef = Object_Get(index);
    if (!objectDef) return;
    // In Version2Mode the instance keeps its own depth; otherwise it takes the definition's and is
    // queued on DepthChangeList.
    ApplyDefinition(!Version2Mode);
    if (!Version2Mode && !DepthChangeList.Contains(this)) DepthChangeList.Add(this);
    // The old body has to go before CreatePhysicsFixture, which stores a new one in the same
    // field. By now ApplyDefinition has set the sprite that the fixture code looks up.
    if (physicsObject) {
        if (s_physics) s_physics->DestroyBody(CurrentRoom ? CurrentRoom->physicsWorld : nullptr, physicsObject);
        physicsObject = nullptr;
    }
    if (objectDef->usesPhysics) CreatePhysicsFixture(CurrentRoom);
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

// Expects a pending ChangeObject: with previousObjectDef null the leaving is skipped, but the
// joining still happens.
void CInstance::ApplyObjectChange() {
    if (previousObjectDef) ObjectInstances_Leave(previousObjectDef, this);
    if (objectDef) ObjectInstances_Join(objectDef, this);
    previousObjectDef = nullptr;
    if (!IsDeactivated() && CurrentRoom && CurrentRoom->activeInstances.Contains(this)) {
        // Taking it out and inserting it again moves it to the place its depth now calls for. An
        // instance that is not on the active list is not added to it.
        CurrentRoom->activeInstances.Remove(this);
        CurrentRoom->activeInstances.InsertByDepth(this);
    }
}

// ---------------------------------------------------------------------------
// Physics

void CInstance::RecreatePhysicsBody(Room* room) {
    if (physicsObject) {
        if (s_physics) s_physics->DestroyBody(room ? room->physicsWorld : nullptr, physicsObject);
        physicsObject = nullptr;
    }
    if (objectDef && objectDef->usesPhysics) CreatePhysicsFixture(room);
}

// The fixture is a temporary description: shape and settings are filled in, a body is made from
// it, and it is freed on every path after its creation. Callers destroy an existing body first,
// since this does not look at physicsObject.
void CInstance::CreatePhysicsFixture(Room* room) {
    const ObjectDef* definition = objectDef;
    if (!s_physics || !definition || !definition->usesPhysics) return;
    if (!Instance_FindSprite(sprite_index) || !room || !room->physicsWorld) return;
    PhysicsWorld* world = room->physicsWorld;
    PhysicsFixture* fixture = s_physics->CreateFixture();
    if (!fixture) return;
    const float s = s_physics->WorldScale(world);
    const ObjectPhysicsPoint* points = definition->shapePoints;
    // A null point array counts as empty, so neither the circle case nor the polygon loops read
    // through it.
    const int32_t count = points ? definition->shapePointCount : 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    switch (definition->shapeKind) {
    case 0: {
        // A circle needs its centre (point 0) and a point on its rim (point 1);
        // a point the definition lacks counts as (0, 0).
        if (count < 2) ShowPhysicsMessage("Corrupt shape data for %s\n", definition->Name());
        const ObjectPhysicsPoint centre = count > 0 ? points[0] : ObjectPhysicsPoint{0.0f, 0.0f};
        const ObjectPhysicsPoint rim = count > 1 ? points[1] : ObjectPhysicsPoint{0.0f, 0.0f};
        float scale = image_xscale;
        // Scales of 2 and 2 pass; 2 and 1 differ by 1, so the message is shown and the circle is
        // built at scale 1.
        if (std::fabs(image_xscale - image_yscale) >= 0.0001) {
            ShowPhysicsMessage("Image scale for physics object using circle collision should not vary across axes: %s\n",
                               definition->Name());
            scale = 1.0f;
        }
        // The offset stays in pixels while the radius is multiplied by the world scale. With
        // centre (16, 16), rim x 8, image scale 2 and world scale 0.1, the offset is (-32, -32)
        // and the radius 1.6. The rim point's x is used directly as the radius; its y is not read.
        offsetX = -scale * centre.x;
        offsetY = -scale * centre.y;
        s_physics->SetCircleShape(fixture, rim.x * s * scale);
        break;
    }
    case 1:
    case 2:
        s_physics->SetPolygonShape(fixture);
        // A mirrored instance reverses the winding, which the polygon undoes.
        if (image_xscale * image_yscale >= 0.0f) {
            // Two negative scales amount to a half turn, not a mirroring, so their positive
            // product rightly keeps the order. With scales -1 and 1 the product is -1 and the
            // points are added from last to first.
            for (int32_t i = 0; i < count; ++i)
                s_physics->AddPolygonPoint(fixture, points[i].x * s * image_xscale, points[i].y * s * image_yscale);
        } else {
            for (int32_t i = count - 1; i >= 0; --i)
                s_physics->AddPolygonPoint(fixture, points[i].x * s * image_xscale, points[i].y * s * image_yscale);
        }
        break;
    default:
        // An unknown shape gives no body rather than a body without a shape.
        s_physics->FreeFixture(fixture);
        return;
    }

    PhysicsFixtureSettings settings;
    settings.linearDamping = definition->linearDamping;
    settings.angularDamping = definition->angularDamping;
    settings.sensor = definition->isSensor;
    // The setting is 16 bits wide, so a group outside -32768 to 32767 does not keep its value.
    settings.collisionGroup = static_cast<int16_t>(definition->collisionGroup);
    settings.density = definition->density;
    settings.restitution = definition->restitution;
    settings.friction = definition->friction;
    settings.awake = definition->awake;
    settings.kinematic = definition->kinematic;
    s_physics->ApplySettings(fixture, settings);
    // The fixture is freed right after this call, so an implementation of CreateBody must not hold
    // on to it.
    s_physics->CreateBody(world, fixture, this, offsetX, offsetY);
    s_physics->FreeFixture(fixture);
}

// ---------------------------------------------------------------------------
// State setters

void CInstance::SetActivationFlag(bool deactivated) {
    // Read before the bit changes, because both the index update and the notifications below
    // depend on the old state.
    const bool was = IsDeactivated();
    if (FastCollision && !deactivated && was) SpatialIndex_MarkMoved(this);
    if (deactivated)
        instanceFlags |= kInstanceDeactivated;
    else
        instanceFlags &= ~kInstanceDeactivated;
    // Setting the state an instance already has raises no room flags and leaves the caches valid.
    if (was != deactivated) {
        Room_ActivationChanged[0] = true;
        Room_ActivationChanged[1] = true;
        InstanceCaches_MarkStale();
    }
}

void CInstance::ReleaseSkeleton() {
    if (!skeleton) return;
    if (instance_detail::sprites) instance_detail::sprites->DestroySkeleton(skeleton);
    // Clearing the pointer makes a second call do nothing and lets GetSkeleton create a new state.
    skeleton = nullptr;
}

void CInstance::SetSprite(int32_t spriteIndex) {
    if (spriteIndex == sprite_index) return;
    // A negative count tells GetImageIndex there is nothing to compare with, so the frame is not
    // rescaled by the ratio between two different sprites.
    frameCountSeen = -1.0f;
    sprite_index = spriteIndex;
    const SpriteShape* shape = Instance_FindSprite(spriteIndex);
    if (shape) {
        // The old state belongs to the previous sprite. GetSkeleton reads sprite_index, so that
        // field has to be stored before this point.
        ReleaseSkeleton();
        GetSkeleton();
    }
    const int32_t frames = shape ? shape->frameCount : 0;
    // With 4 frames, an image_index of 5 goes back to 0 and 3 is kept. An index that names no
    // sprite counts as 0 frames, so 0 and above become 0.
    if (Real_ToInt32(image_index) >= frames) image_index = 0.0f;
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

// A negative mask is allowed and makes CollisionSpriteIndex fall back to the sprite, so the box
// can change either way.
void CInstance::SetMaskIndex(int32_t maskIndex) {
    if (maskIndex == mask_index) return;
    mask_index = maskIndex;
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

// Blend and alpha are public fields without a setter in this class, so code that writes them must
// call this itself or the bit goes stale.
void CInstance::UpdateIdentityTransform() {
    if (image_xscale == 1.0f && image_yscale == 1.0f && image_angle == 0.0f && image_blend == 0xFFFFFFu &&
        image_alpha == 1.0f)
        instanceFlags |= kInstanceIdentityTransform;
    else
        instanceFlags &= ~kInstanceIdentityTransform;
}

void CInstance::SetImageXscale(float value) {
    if (value == image_xscale) return;
    image_xscale = value;
    UpdateIdentityTransform();
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

void CInstance::SetImageYscale(float value) {
    if (value == image_yscale) return;
    image_yscale = value;
    UpdateIdentityTransform();
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

void CInstance::SetImageAngle(float value) {
    // Angles are compared as given, not wrapped: going from 0 to 360 counts as a change and clears
    // the identity bit.
    if (value == image_angle) return;
    image_angle = value;
    UpdateIdentityTransform();
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

CSkeletonAnimation* CInstance::GetSkeleton() {
    const SpriteShape* shape = Instance_FindSprite(sprite_index);
    if (!shape || shape->kind != kSpriteShapeSkeleton) return nullptr;
    // The interface cannot be null here, because Instance_FindSprite gives a shape only through an
    // installed one. CreateSkeleton may still return null, and the next call then tries again.
    if (!skeleton) skeleton = instance_detail::sprites->CreateSkeleton(sprite_index);
    return skeleton;
}

// For a skeleton sprite this can create the skeleton state as a side effect, since the count is
// asked of that state.
float CInstance::GetImageNumber() {
    const SpriteShape* shape = Instance_FindSprite(sprite_index);
    if (!shape) return 0.0f;
    if (shape->kind == kSpriteShapeSkeleton)
        return static_cast<float>(instance_detail::sprites->SkeletonFrameCount(GetSkeleton(), sprite_index));
    return static_cast<float>(shape->frameCount);
}

float CInstance::GetImageIndex() {
    if (skeleton && Instance_FindSprite(sprite_index)) {
        // A skeleton's animation may change length under the instance: keep
        // the same relative place in it.
        const float n = GetImageNumber();
        // The first reading after a sprite change just records the count. Later, if 10 frames
        // become 20, the ratio is 2 and an image_index of 5 becomes 10, with the skeleton's own
        // frame scaled alike.
        if (n > 0.0f && frameCountSeen > 0.0f && frameCountSeen != n) {
            const float ratio = n / frameCountSeen;
            image_index *= ratio;
            if (skeleton) instance_detail::sprites->SetSkeletonCurrentFrame(skeleton, instance_detail::sprites->SkeletonCurrentFrame(skeleton) * ratio);
        }
        frameCountSeen = n;
    }
    return image_index;
}

// The instance owns the record, and the destructor deletes it.
InstancePathTimeline* CInstance::EnsurePathTimeline() {
    if (!pathTimeline) pathTimeline = new InstancePathTimeline();
    return pathTimeline;
}

// ---------------------------------------------------------------------------
// Instance id hash

Hash<CInstance>& InstanceHash::Table() {
    // Built on first use, so the table is ready even for callers that run during static
    // initialization.
    static Hash<CInstance> table(kInstanceHashBuckets);
    return table;
}

bool InstanceHash::Insert(int32_t instanceId, CInstance* instance) { return Table().Insert(instanceId, instance); }

// Drops the table entry; the instance itself is not deleted.
bool InstanceHash::Remove(int32_t instanceId) { return Table().Delete(instanceId); }

void Instances_DeleteAll() {
    Hash<CInstance>& table = InstanceHash::Table();
    const int count = table.Count();
    if (count == 0) {
        table.Clear(kHashClearKeep);
        return;
    }
    // Gather first: deleting while walking the chains would leave the walk on
    // freed nodes, and an instance entered twice must be deleted once.
    CInstance** all = static_cast<CInstance**>(MM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(count), false));
    int n = 0;
    if (all) {
        HashIterator it;
        for (CInstance* instance = table.IteratorFirst(&it); instance && n < count;
             instance = Hash<CInstance>::IteratorStep(&it))
            all[n++] = instance;
    }
    // Empties the table without deleting the instances, which are still needed below. Lookups made
    // while destructors run then find no half-destroyed instance.
    table.Clear(kHashClearKeep);
    if (!all) return;
    // Sorting by address puts repeated pointers side by side, as std::unique requires: B, A, B
    // becomes A, B. Instances are thus deleted in address order, not by id.
    std::sort(all, all + n);
    CInstance** end = std::unique(all, all + n);
    for (CInstance** p = all; p != end; ++p) delete *p;
    MM_FREE(all);
}

// ---------------------------------------------------------------------------
// CInstanceArray

bool CInstanceArray::Add(CInstance* instance) {
    if (count >= capacity) {
        // Capacity goes 0, 8, 16, 32 and so on.
        const int32_t grown = capacity > 0 ? capacity * 2 : 8;
        void* block = MM_REALLOC(items, sizeof(CInstance*) * static_cast<size_t>(grown));
        // Fields change after the reallocation has succeeded, so a failure leaves the array and
        // its entries as they were.
        if (!block) return false;
        items = static_cast<CInstance**>(block);
        capacity = grown;
    }
    items[count++] = instance;
    return true;
}

// Frees the array, not the instances in it. The zeroed fields let Add start again from empty.
void CInstanceArray::Free() {
    MM_FREE(items);
    items = nullptr;
    count = 0;
    capacity = 0;
}

bool CInstanceArray::Contains(const CInstance* instance) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == instance) return true;
    return false;
}

// Kept entries slide down over removed ones in a single pass: removing A from A, B, A, C leaves B,
// C with count 2. Capacity stays, but positions shift, so a loop indexing the array must not call
// this midway.
void CInstanceArray::RemoveAll(const CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != instance) items[kept++] = items[i];
    count = kept;
}

// ---------------------------------------------------------------------------

void ScriptValue_CopyIfArray(ScriptValue& destination, const ScriptValue& source) {
    // Whatever the destination held is released before the source is read, so the two must be
    // different values.
    destination.Free();
    if (source.Kind() != kKindArray) {
        destination.InitUnset();
        return;
    }
    destination.arr = source.arr;
    destination.flags = source.flags;
    destination.kind = source.kind;
    if (ScriptArray* array = source.arr) {
        // The destination now holds a reference of its own, which balances a later Free of it.
        ++array->refCount;
        if (!array->owner) array->owner = &source;
    }
}
