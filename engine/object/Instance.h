// Game instances: the CInstance record (one live copy of an object in the
// room), its construction and destruction, change of object, the small state
// setters the built-in variables call, the id hash, and the narrow interfaces
// through which an instance reaches sprites, skeletons and physics (each
// installed by its own subsystem; tests install fakes). Object definitions and
// their instance lists are this module's own (ObjectDef.h, ObjectInstances.h).
//
// The record's operations are spread over several files: Instance.cpp (this
// header's core), the bounding-box and collision tests, motion and paths, and
// InstanceSave.cpp (copy, save and load).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Hash.h"

class CInstance;
class ObjectDef;
class PhysicsObject;
class PhysicsWorld;
class PhysicsFixture;
class CSkeletonAnimation;
class InstanceSaveBuffer;
struct Room;

// ---------------------------------------------------------------------------
// Flag bits of CInstance::instanceFlags

enum InstanceFlag : uint32_t {
    kInstanceMarkedForDestruction = 0x1,  // collision tests ignore the instance
    kInstanceDeactivated = 0x2,
    kInstanceBBoxDirty = 0x8,             // bounding box out of date
    kInstanceVisible = 0x10,
    kInstanceSolid = 0x20,
    kInstancePersistent = 0x40,
    kInstancePrecise = 0x200,             // precise collision available
    kInstanceOnLayer = 0x400,             // the layer id is valid
    kInstanceTimelineRunning = 0x800,
    kInstanceTimelineLoops = 0x1000,
    kInstanceIdentityTransform = 0x4000,  // scales 1, angle 0, blend 0xFFFFFF, alpha 1
    kInstanceInSpatialIndex = 0x8000,     // set and cleared by the spatial index only
};

// Object-definition flag bits an instance reads.
inline constexpr uint32_t kObjectDefSolid = 0x1;
inline constexpr uint32_t kObjectDefVisible = 0x2;
inline constexpr uint32_t kObjectDefPersistent = 0x4;
inline constexpr uint32_t kObjectDefKeepIndexed = 0x28;  // stays in the spatial index when not solid

inline constexpr int32_t kInstanceAlarmCount = 12;
inline constexpr size_t kInstanceLineBytes = 64;  // the cache line the record's order is laid out for
inline constexpr int32_t kFirstInstanceId = 100000;

// Inclusive integer box.
struct InstanceBBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A link of an intrusive circular list. Unlinked, next and prev point at the
// link itself and owner is null. The back pointer lets a list walker reach
// the instance without address arithmetic on the record.
struct InstanceLink {
    InstanceLink* next;
    InstanceLink* prev;
    void* owner;          // the list the link is on, null when unlinked
    CInstance* instance;  // the instance that holds this link

    void Reset() {
        next = this;
        prev = this;
        owner = nullptr;
    }
    bool IsLinked() const { return owner != nullptr; }
};

// Path and time-line state, made on the first use of any path or time-line
// setter. Field order is that of the save record.
struct InstancePathTimeline {
    int32_t path_index = -1;
    float path_position = 0.0f;          // 0 to 1
    float path_positionprevious = 0.0f;  // 0 to 1
    float path_speed = 0.0f;             // pixels per step
    float path_scale = 0.0f;
    float path_orientation = 0.0f;       // degrees
    int32_t path_endaction = 0;          // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathOriginX = 0.0f;            // where the path's first point is placed
    float pathOriginY = 0.0f;
    int32_t timeline_index = -1;
    float timelinePositionPrevious = 0.0f;
    float timeline_position = 0.0f;
    float timeline_speed = 1.0f;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// Where a sprite test places a frame.
struct SpritePlacement {
    float frame;  // image_index
    float x;
    float y;
    float xscale;
    float yscale;
    float angle;  // degrees
};

// ---------------------------------------------------------------------------
// The record

class CInstance : public ZNObjectBase {
public:
    // Constructed at (x, y) with the given id and object; joins the object's
    // instance list when addToObjectList is set. Enters the collector's table;
    // object kind 1. A failed allocation gives null (operator new of the base).
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
    ~CInstance() override;
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    // --- object -----------------------------------------------------------
    // Leaves the current definition's list, stores the index (-1 as 0), looks
    // the definition up and, when there is one, takes its mask, depth, flags
    // and sprite (joining its list when asked).
    void SetObjectIndexInit(int32_t objectIndex, bool addToObjectList);
    // instance_change: deferred until ApplyObjectChange at the end of the step.
    void ChangeObject(int32_t objectIndex);
    // Completes a change of object: the definitions' lists, then the room's
    // active list by depth (unless deactivated).
    void ApplyObjectChange();
    void RecreatePhysicsBody(Room* room);
    void CreatePhysicsFixture(Room* room);

    // --- state setters ----------------------------------------------------
    void SetActivationFlag(bool deactivated);
    void SetSprite(int32_t spriteIndex);
    void SetMaskIndex(int32_t maskIndex);
    void SetImageXscale(float value);
    void SetImageYscale(float value);
    void SetImageAngle(float value);
    // The identity-transform bit from the five transform fields.
    void UpdateIdentityTransform();
    CSkeletonAnimation* GetSkeleton();
    float GetImageNumber();
    float GetImageIndex();
    int32_t GetAlarm(int32_t index) const {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(kInstanceAlarmCount) ? alarms[index] : -1;
    }
    void SetAlarm(int32_t index, int32_t value) {
        if (static_cast<uint32_t>(index) < static_cast<uint32_t>(kInstanceAlarmCount)) alarms[index] = value;
    }
    // The path and time-line record, made when missing (null only when memory ran out).
    InstancePathTimeline* EnsurePathTimeline();

    bool IsMarked() const { return (instanceFlags & kInstanceMarkedForDestruction) != 0; }
    bool IsDeactivated() const { return (instanceFlags & kInstanceDeactivated) != 0; }
    bool IsSolid() const { return (instanceFlags & kInstanceSolid) != 0; }
    bool IsVisible() const { return (instanceFlags & kInstanceVisible) != 0; }
    bool IsPersistent() const { return (instanceFlags & kInstancePersistent) != 0; }
    // mask_index when set, else sprite_index.
    int32_t CollisionSpriteIndex() const { return mask_index >= 0 ? mask_index : sprite_index; }

    // --- bounding box and collision tests ----------------------------------
    void ComputeBoundingBox(bool refreshIndex);
    // The skeleton box when a skeleton supplies one, then the sprite box when out of date.
    void RefreshBoundingBox();
    bool CollideInstance(CInstance* other, bool precise);
    bool CollideSkeleton(CInstance* other, bool precise);
    bool CollidePoint(float px, float py, bool precise);
    bool CollideRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollideLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollideEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool BoxOverlapsInstance(CInstance* other);
    bool BoxOverlapsRect(float x1, float y1, float x2, float y2);
    bool BoxMeetsEllipse(float cx, float cy, float rx, float ry);
    bool BoxCrossesLine(float x1, float y1, float x2, float y2);
    bool BoxContainsPoint(float px, float py);

    // --- motion and paths --------------------------------------------------
    void ComputeSpeedDirection();
    void ComputeHspeedVspeed();
    void SetHspeed(float value);
    void SetVspeed(float value);
    void SetSpeed(float value);
    void SetDirection(float value);
    void AddMotion(float dir, float spd);
    void SetPosition(float nx, float ny);
    void ApplyFrictionGravity();
    bool StepPath();
    void StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative, int32_t endAction);
    void SetPathIndex(int32_t value);
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    void SetPathSpeed(float value);
    void SetPathScale(float value);
    void SetPathOrientation(float value);
    void SetPathEndAction(int32_t value);
    void SetPathOriginX(float value);
    void SetPathOriginY(float value);
    void SetTimelineIndex(int32_t value);

    // --- copy, save and load ------------------------------------------------
    // The whole state of source; joins the object's list when asked.
    void CopyFrom(const CInstance* source, bool joinObjectList);
    void SaveToBuffer(InstanceSaveBuffer& buffer);
    // False when the record is truncated or corrupt; the instance then holds
    // what was read before the fault (a consistent, usable instance).
    bool LoadFromBuffer(InstanceSaveBuffer& buffer, bool joinObjectList);

    // --- the record --------------------------------------------------------
    // Copy, save and load go field by field, so the order here serves the
    // frame's walks alone. Instances start on a cache line and the base's
    // record ends 16 bytes short of one, so everything the step-event, motion
    // and draw walks read shares one line (instanceFlags to vspeed), and what
    // the previous-position and animation walk adds lies on the line after.
    // The collision pass's line follows: the box, the index's leaf, the
    // search stamp and the moved-list link (the box refresh and the pair
    // callback read these), then the check-list link a search walks.
    int32_t id;
    int32_t mask_index = -1;
    ObjectDef* objectDef = nullptr;
    // The walks' line.
    uint32_t instanceFlags = 0;            // InstanceFlag bits
    int32_t objectIndex = 0;
    int64_t creationStamp;                 // the instance-pass counter at construction
    CInstance* next = nullptr;             // room's depth-ordered list
    CInstance* prev = nullptr;
    InstancePathTimeline* pathTimeline = nullptr;
    float x, y;
    float friction = 0.0f;
    float gravity = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    // The previous-position and animation walk's line.
    float xprevious, yprevious;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    int32_t sprite_index = -1;
    float depth = 0.0f;
    float xstart, ystart;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    float image_alpha = 1.0f;
    uint32_t image_blend = 0xFFFFFF;
    float direction = 0.0f;
    float speed = 0.0f;
    float gravity_direction = 270.0f;
    // The collision pass's line.
    InstanceBBox bbox;
    void* spatialLeaf = nullptr;             // the index's leaf holding it (the tree owns it)
    int32_t collisionStamp = INT32_MIN;      // the collision pass that last searched for it
    InstanceLink spatialLinks[2];            // the collision spatial index's lists: moved, then check
    // The rest.
    CSkeletonAnimation* skeleton = nullptr;
    PhysicsObject* physicsObject = nullptr;
    int32_t alarms[kInstanceAlarmCount];
    void* carried[2] = {nullptr, nullptr};  // room and layer code's; carried over by CopyFrom
    ObjectDef* previousObjectDef = nullptr;  // before a pending change of object
    int32_t layerId = -1;
    int16_t hoverWord = 2;                   // mouse enter/leave: bits 0-1 this frame (1 in, 2 out), 2-3 changed
    InstanceLink withLink;                   // the temporary instance list of `with`
    float sortDepth = 0.0f;                  // depth under which it sits in the room list
    float frameCountSeen = -1.0f;
    int32_t roomInt = -1;                    // room and layer code's

    // Instances are allocated on a cache-line boundary (see the record's order).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Frees the skeleton state (a new one is made on next use): also before
    // the sprite whose skeleton data it uses is freed or replaced.
    void ReleaseSkeleton();

private:
    // Mask, depth (unless layers), flags and sprite of the definition.
    void ApplyDefinition(bool takeDepth);
};

static_assert(sizeof(ScriptValue) == 16, "values stay 16 bytes");

// Code also runs with a self or other that is no game instance (the global
// instance, a script object): only its base record is there. What works on
// an instance asks this first and sees no instance at all in such an object.
inline bool Instance_IsGame(const CInstance* instance) {
    return instance && instance->objectKind == kObjectKindInstance;
}
inline CInstance* Instance_GameOrNull(CInstance* instance) { return Instance_IsGame(instance) ? instance : nullptr; }

// The process-wide counter of instance passes (see creationStamp).
inline int64_t InstancePassCounter = 0;

// ---------------------------------------------------------------------------
// Instance id hash: id -> instance, process-wide.

class InstanceHash {
public:
    // Appends at the end of the id's bucket; false only when memory ran out.
    static bool Insert(int32_t id, CInstance* instance);
    // Unlinks the first node with the id; false when there is none.
    static bool Remove(int32_t id);
    static CInstance* Find(int32_t id) { return id < 0 ? nullptr : Table().Find(id); }
    static int Count() { return Table().Count(); }
    static Hash<CInstance>& Table();
};

// Shut-down: deletes every instance of the hash and empties it.
void Instances_DeleteAll();

// ---------------------------------------------------------------------------
// What an instance reads of a sprite.

inline constexpr int32_t kSpriteShapeSkeleton = 2;
// Playback speed types: frames per second, or frames per game frame.
inline constexpr int32_t kSpritePlaybackPerSecond = 0;
inline constexpr int32_t kSpritePlaybackPerGameFrame = 1;

struct SpriteShape {
    int32_t frameCount = 0;
    int32_t width = 1;
    int32_t height = 1;
    InstanceBBox bbox;  // the sprite's box (left, top, right, bottom)
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool precise = false;      // asks for per-pixel tests
    bool rotatedRect = false;  // asks for oriented-box tests
    int32_t kind = 0;          // kSpriteShapeSkeleton for a skeleton sprite
    // The animation step advances image_index by image_speed times this speed
    // (per game frame, or per second divided by the game speed). The default,
    // one frame per game frame, advances by image_speed alone.
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = kSpritePlaybackPerGameFrame;
};

// Sprites, skeleton states and the per-pixel tests. Only Find is required;
// the rest default to "no skeleton" and "no pixels".
class InstanceSprites {
public:
    virtual ~InstanceSprites() = default;
    // The sprite's shape, or null when the index names no sprite.
    virtual const SpriteShape* Find(int32_t spriteIndex) = 0;

    // Skeleton states.
    virtual CSkeletonAnimation* CreateSkeleton(int32_t spriteIndex) { return nullptr; }
    virtual CSkeletonAnimation* CopySkeleton(const CSkeletonAnimation* source) { return nullptr; }
    virtual void DestroySkeleton(CSkeletonAnimation* state) {}
    virtual int32_t SkeletonFrameCount(CSkeletonAnimation* state, int32_t spriteIndex) { return 0; }
    virtual float SkeletonCurrentFrame(const CSkeletonAnimation* state) { return 0.0f; }
    virtual void SetSkeletonCurrentFrame(CSkeletonAnimation* state, float frame) {}
    // The skeleton's box with `current` recorded as the callbacks' current instance.
    virtual bool SkeletonBoundingBox(CSkeletonAnimation* state, CInstance* current, const SpritePlacement& at,
                                     InstanceBBox& out) { return false; }

    // Per-pixel tests of a sprite frame.
    virtual bool CollideSprite(int32_t sprite1, const InstanceBBox& box1, const SpritePlacement& at1,
                               int32_t sprite2, const InstanceBBox& box2, const SpritePlacement& at2) { return false; }
    virtual bool CollidePoint(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at, float px, float py) {
        return false;
    }
    virtual bool CollideRectangle(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at,
                                  const InstanceBBox& rect) { return false; }
    virtual bool CollideLine(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at, float x1, float y1,
                             float x2, float y2) { return false; }
    virtual bool CollideEllipse(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at,
                                const InstanceBBox& rect) { return false; }

    // Per-pixel tests of a skeleton.
    virtual bool SkeletonCollidePoint(CSkeletonAnimation* state, const SpritePlacement& at, float px, float py) {
        return false;
    }
    virtual bool SkeletonCollideRectangle(CSkeletonAnimation* state, const SpritePlacement& at, float x1, float y1,
                                          float x2, float y2) { return false; }
    virtual bool SkeletonCollideLine(CSkeletonAnimation* state, const SpritePlacement& at, float x1, float y1,
                                     float x2, float y2) { return false; }
    virtual bool SkeletonCollideEllipse(CSkeletonAnimation* state, const SpritePlacement& at, float x1, float y1,
                                        float x2, float y2) { return false; }
    virtual bool SkeletonCollideSkeleton(CSkeletonAnimation* state, const SpritePlacement& at,
                                         CSkeletonAnimation* other, const SpritePlacement& otherAt) { return false; }
    virtual bool SkeletonCollideSprite(CSkeletonAnimation* state, const SpritePlacement& at, int32_t sprite,
                                       const InstanceBBox& box, const SpritePlacement& spriteAt) { return false; }
};
InstanceSprites* Instance_SetSprites(InstanceSprites* sprites);  // returns the previous one
namespace instance_detail {
inline InstanceSprites* sprites = nullptr;  // the frame's animation walk asks it of every instance
}
inline InstanceSprites* Instance_Sprites() { return instance_detail::sprites; }  // may be null
// The shape of a sprite index through the installed sprites; null when none.
inline const SpriteShape* Instance_FindSprite(int32_t spriteIndex) {
    InstanceSprites* sprites = instance_detail::sprites;
    return sprites ? sprites->Find(spriteIndex) : nullptr;
}

// ---------------------------------------------------------------------------
// Physics as instances use it. Without one installed nothing has a body.

struct PhysicsFixtureSettings {
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false;
    float friction = 0.0f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool sensor = false;
    int16_t collisionGroup = 0;
};

class InstancePhysics {
public:
    virtual ~InstancePhysics() = default;
    virtual float WorldScale(PhysicsWorld* world) = 0;  // metres per pixel
    virtual PhysicsFixture* CreateFixture() = 0;
    virtual void SetCircleShape(PhysicsFixture* fixture, float radius) = 0;
    virtual void SetPolygonShape(PhysicsFixture* fixture) = 0;
    virtual void AddPolygonPoint(PhysicsFixture* fixture, float px, float py) = 0;
    virtual void ApplySettings(PhysicsFixture* fixture, const PhysicsFixtureSettings& settings) = 0;
    // Creates the instance's PhysicsObject in the world (stored in instance->physicsObject).
    virtual void CreateBody(PhysicsWorld* world, PhysicsFixture* fixture, CInstance* instance, float offsetX,
                            float offsetY) = 0;
    virtual void FreeFixture(PhysicsFixture* fixture) = 0;
    virtual void DestroyBody(PhysicsWorld* world, PhysicsObject* object) = 0;
    // Deletes the object (its body leaves the current room's world).
    virtual void DeleteObject(PhysicsObject* object) = 0;
};
InstancePhysics* Instance_SetPhysics(InstancePhysics* physics);  // returns the previous one
InstancePhysics* Instance_Physics();                             // may be null

// ---------------------------------------------------------------------------
// Accessor properties the object runtime gives every instance while the
// collector is on: for each entry whose name is not reserved, an accessor
// object (getter and setter as kind-11 values) added under the name.

struct InstanceAccessorEntry {
    const char* name;
    BuiltinRoutine getter;
    BuiltinRoutine setter;
};
struct InstanceAccessorSource {
    const InstanceAccessorEntry* entries = nullptr;
    int32_t count = 0;
    bool (*isReservedName)(const char* name) = nullptr;  // null: no name is reserved
    // Makes the accessor object; null: a plain two-slot object of kind 2 whose
    // slots hold function objects of the routines.
    ZNObjectBase* (*makeAccessor)(BuiltinRoutine getter, BuiltinRoutine setter) = nullptr;
};
void Instance_SetAccessorSource(const InstanceAccessorSource& source);

// ---------------------------------------------------------------------------
// Growable array of instance pointers (capacity doubles).

struct CInstanceArray {
    int32_t count = 0;
    int32_t capacity = 0;
    CInstance** items = nullptr;

    // False only when memory ran out (nothing added).
    bool Add(CInstance* instance);
    void Free();
    bool Contains(const CInstance* instance) const;
    // Removes every entry of the instance, keeping the order of the others.
    void RemoveAll(const CInstance* instance);
};

// The destination becomes unset unless the source is an array, which it then
// shares (an array without owner records the source as its owner).
void ScriptValue_CopyIfArray(ScriptValue& destination, const ScriptValue& source);
