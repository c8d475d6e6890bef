// A room's rigid-body world over Box2D: pixel/metre conversion, the 32
// collision categories behind our own 32-bit contact filter, the per-frame
// sub-steps with the sync back into the instances, and the contact stack that
// turns recorded contacts into collision events after the sub-steps.
//
// Units: script-facing values are pixels and degrees; the world holds metres
// and radians (pixels x scale = metres). A body's angle is the instance's
// image angle negated, in radians. Forces, torques, masses, impulses and
// densities pass through unconverted.
//
// Ownership: the room owns its world (Room::physicsWorld, made and freed
// through the room services in PhysicsServices.h). The world owns its
// b2World, listeners, debug renderer, particle system, contact stack and every
// PhysicsObject made in it (kept on an intrusive list). Bodies and joints act
// on their own world, never on whichever room happens to be current, so a
// persistent room that is parked keeps a consistent world; destroying a world
// frees every physics object in it and clears the instances' links, whichever
// room is current.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsParticles.h"

class CInstance;
class CSprite;
class IBuffer;
class PhysicsFixture;
class PhysicsObject;
class PhysicsWorld;
class CPhysicsDebugRender;
struct Room;

inline constexpr int32_t kPhysicsCategoryCount = 32;
inline constexpr int32_t kPhysicsDefaultIterations = 10;
inline constexpr float kPhysicsDefaultGravityX = 0.0f;
inline constexpr float kPhysicsDefaultGravityY = 10.0f;  // metres per second squared
inline constexpr float kPhysicsPi = 3.1415927f;          // the float the conversions use

// Collision events are kEventCollision (room/SpatialIndex.h) with the other
// instance's object index as subtype; End of Path is kEventOther, subtype 8.
inline constexpr int32_t kPhysicsOtherEndOfPath = 8;

// Profiler marker of the step (group 6, id 6).
inline constexpr int32_t kPhysicsProfilerGroup = 6;
inline constexpr int32_t kPhysicsProfilerId = 6;

inline constexpr const char* kPhysicsCategoryFullMessage =
    "Unable to assign a collision category for object %s.\n"
    "Consider using parenting to reduce collision overheads where possible.";

// One collision category: key is an object index (-1 a free slot), the bits
// are 1 << slot, the mask grows as partners get categories.
struct PhysicsCategory {
    int32_t key = -1;
    uint32_t categoryBits = 0;
    uint32_t maskBits = 0;
};

// ---------------------------------------------------------------------------
// The 32-bit filter. Box2D's b2Filter holds 16-bit bits; the fixture's user
// data (b2FixtureUserData::pointer, 64 bits here) carries our 32-bit
// {category, mask} packed, so no allocation is tied to a fixture. The
// b2Filter keeps only the collision group.

static_assert(sizeof(uintptr_t) >= 8, "the packed 32-bit filter needs a 64-bit user-data word");
inline uintptr_t PhysicsFilter_Pack(uint32_t categoryBits, uint32_t maskBits) {
    return (static_cast<uintptr_t>(categoryBits) << 32) | maskBits;
}
inline uint32_t PhysicsFilter_Category(uintptr_t packed) { return static_cast<uint32_t>(packed >> 32); }
inline uint32_t PhysicsFilter_Mask(uintptr_t packed) { return static_cast<uint32_t>(packed); }

// Box2D's group rule first (same non-zero group: positive always collides,
// negative never), then our 32-bit category/mask test, both ways.
class CRunnerContactFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// ---------------------------------------------------------------------------
// Contacts recorded during the sub-steps.

inline constexpr int32_t kPhysicsMaxManifolds = 8;
inline constexpr int32_t kPhysicsContactGrowth = 10;  // capacity starts at 10, grows by 10
inline constexpr const char* kPhysicsTooManyManifolds = "WARNING: Too many manifolds in collision\n";

// One touching fixture pair of the frame. A fixture removed meanwhile is
// nulled (ForgetFixture) and the entry is dropped at dispatch. The instances
// are taken from the bodies when the entry is popped, so the contact getters
// never go through a fixture that an event has removed since.
struct PhysicsContactEntry {
    int32_t manifoldCount = 0;  // 1 to 8
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    CInstance* instanceA = nullptr;  // set at dispatch
    CInstance* instanceB = nullptr;
    b2Manifold manifolds[kPhysicsMaxManifolds];
    b2WorldManifold worldManifolds[kPhysicsMaxManifolds];  // normal A->B and points, metres
};

// The frame's entries in first-recorded order, popped last-in first-out. A
// pair is found again through an open-addressed index keyed by the unordered
// fixture pair (the 300-body pile must not scan the stack per contact); the
// index and the entries are grow-only and reused every frame, so recording
// allocates nothing once warmed up. Owned by the world.
class PhysicsContactStack {
public:
    PhysicsContactStack();
    ~PhysicsContactStack();
    PhysicsContactStack(const PhysicsContactStack&) = delete;
    PhysicsContactStack& operator=(const PhysicsContactStack&) = delete;

    // The entry of (a, b) or (b, a); null when the pair is not recorded yet.
    PhysicsContactEntry* Find(const b2Fixture* a, const b2Fixture* b);
    // Appends a new entry for (a, b), growing by kPhysicsContactGrowth when full.
    PhysicsContactEntry* Push(b2Fixture* a, b2Fixture* b);
    // Removes and returns the last entry; null when empty. The entry stays
    // valid until the next Push.
    PhysicsContactEntry* Pop();
    // Nulls fixture A or B in every entry in use that names the fixture
    // (the world also nulls them in the pair being dispatched).
    void ForgetFixture(const b2Fixture* fixture);
    void Clear();
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    const PhysicsContactEntry* At(int32_t index) const { return m_entries + index; }

private:
    PhysicsContactEntry* m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t* m_index = nullptr;  // entry index + 1 per slot, 0 empty; power-of-two size
    int32_t m_indexSize = 0;
};

// Fills the contact stack: begin contact records sensor pairs only,
// post-solve records every solved touching contact, once per sub-step.
class CRunnerContactListener final : public b2ContactListener {
public:
    explicit CRunnerContactListener(PhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override {}
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    PhysicsWorld* m_world;
};

// Box2D tells us of fixtures and joints that die with a body: the fixture
// leaves the contact stack and its physics object's table, the joint leaves
// the registry (and gears over it go first, see PhysicsJoint.h).
class CRunnerDestructionListener final : public b2DestructionListener {
public:
    explicit CRunnerDestructionListener(PhysicsWorld* world) : m_world(world) {}
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    PhysicsWorld* m_world;
};

// ---------------------------------------------------------------------------

class PhysicsWorld {
public:
    // Gravity (0, 10), iterations 10, not paused, all 32 categories free;
    // installs the contact listener, contact filter, destruction listener and
    // debug renderer; automatic force clearing off (cleared once per frame).
    PhysicsWorld(float scale, int32_t updateSpeed);
    // Room copy: update speed, iterations, scale and gravity from the other
    // world; no bodies, joints, particles or categories are copied.
    explicit PhysicsWorld(const PhysicsWorld& other);
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    // Destroys the particles and groups, frees every physics object of this
    // world (clearing its instance's link), removes every joint of this world
    // from the registry, then the b2World, the renderer and the contact entries.
    ~PhysicsWorld();

    // --- settings ---------------------------------------------------------
    float Scale() const { return m_scale; }  // metres per pixel
    void SetScale(float scale) { m_scale = scale; }
    int32_t UpdateSpeed() const { return m_updateSpeed; }
    void SetUpdateSpeed(int32_t stepsPerSecond) { m_updateSpeed = stepsPerSecond; }
    int32_t Iterations() const { return m_iterations; }
    void SetIterations(int32_t iterations) { m_iterations = iterations; }
    bool Paused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // Metres per second squared; any non-zero gravity wakes every sleeping
    // dynamic body. Non-finite components are refused.
    void SetGravity(float gx, float gy);
    b2Vec2 Gravity() const;

    b2World* World() { return m_world; }
    const b2World* World() const { return m_world; }

    // --- categories (AssignCategory is called when a body is created) -------
    // The category slot of an object index, -1 when it has no collision
    // partner or the table is full (the full-table message is reported).
    int32_t AssignCategory(int32_t objectIndex);
    const PhysicsCategory& Category(int32_t slot) const { return m_categories[slot]; }
    // Writes every body's category filter into its fixtures' user data and
    // Refilter()s them (new categories widen other categories' masks).
    void RefreshFilters();

    // --- bodies (PhysicsObject.h for the per-body operations) ----------------
    // Binds the definition to the instance: a new body and PhysicsObject, or
    // a further fixture on the instance's body. Returns the fixture id, or -1
    // when the definition's shape is not usable (no Box2D call is made then)
    // or no shape is set ("No fixture shape data present for %s\n").
    // Offsets are pixels, not scaled.
    int32_t CreateBody(PhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY);
    // Destroys the object's body in this world: gears over its joints first,
    // then the body (its fixtures and joints leave the stack and registry
    // through the destruction listener). The record itself is not freed.
    void DestroyBody(PhysicsObject* object);
    // Self placed at (x, y) metres with the angle in radians against the
    // other instance's fixtures where they are; false when either has no body.
    bool TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle);

    // Physics objects of this world, for its destructor and the sync pass.
    void LinkObject(PhysicsObject* object);
    void UnlinkObject(PhysicsObject* object);
    PhysicsObject* FirstObject() const { return m_firstObject; }

    // --- the frame ----------------------------------------------------------
    // Paths (non-dynamic bodies follow), pre-step, sub-steps of 1/update speed
    // (the last one a fraction), particle steps after each sub-step, forces
    // cleared, sync into the instances, collision events. `room` is the room
    // whose instances follow their paths (the current room: only it steps).
    // Nothing when framesPerSecond <= 0; paths only when paused.
    void Step(Room* room, float framesPerSecond, bool followPaths);
    // The n-th sub-step length for tests: how Step splits update speed / F.
    // Fills up to `max` durations and returns how many there are.
    static int32_t SubSteps(int32_t updateSpeed, float framesPerSecond, float* durations, int32_t max);

    // --- contacts (10.102) --------------------------------------------------
    void RecordContact(b2Contact* contact);
    PhysicsContactEntry* PopContact() { return m_contacts.Pop(); }
    // Before a fixture goes: out of the stack and out of the current pair.
    void ForgetFixture(const b2Fixture* fixture);
    void DispatchCollisions();
    const PhysicsContactStack& Contacts() const { return m_contacts; }
    const PhysicsContactEntry* CurrentCollision() const { return m_currentCollision; }
    // Read only during a collision event of the instance's pair; points in
    // pixels, normals unconverted. False outside, for other instances and for
    // indices outside the points.
    int32_t GetContactCount(const CInstance* instance) const;
    bool GetContactPoint(const CInstance* instance, int32_t index, float& x, float& y) const;
    bool GetContactNormal(const CInstance* instance, int32_t index, float& x, float& y) const;

    // --- joints (PhysicsJoint.h; arguments as the script gives them, px and
    // degrees converted here). Each wakes both bodies and returns the joint id
    // or -1 (bad kind for a gear, same body twice, pulley ratio 0, non-dynamic
    // gear bodies: -1 with a non-fatal error; invalid limits and negative
    // forces clamped). ----------------------------------------------------------
    int32_t CreateDistanceJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsDistanceJointArgs& args);
    int32_t CreateRopeJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsRopeJointArgs& args);
    int32_t CreateRevoluteJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsRevoluteJointArgs& args);
    int32_t CreatePrismaticJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsPrismaticJointArgs& args);
    int32_t CreatePulleyJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsPulleyJointArgs& args);
    int32_t CreateGearJoint(PhysicsObject* a, PhysicsObject* b, int32_t joint1, int32_t joint2, float ratio);
    int32_t CreateWheelJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsWheelJointArgs& args);
    int32_t CreateWeldJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsWeldJointArgs& args);
    int32_t CreateFrictionJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsFrictionJointArgs& args);

    // --- particles (10.106; pixels and degrees in, the system holds metres) --
    PhysicsParticleSystem& Particles() { return m_particles; }
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, float alpha,
                           int32_t category);
    void DestroyParticle(int32_t index);  // out of range: ignored
    void DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    void DestroyParticlesInCircle(float x, float y, float radius);
    void DestroyParticlesInPolygon(const float* xy, int32_t count);  // < 3 points: nothing; > 8 cut to 8
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetCategoryFlags(int32_t category, uint32_t flags);
    int32_t BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                               float angularVelocity, uint32_t colour, float alpha, float strength, int32_t category);
    void SetGroupCircle(float radius);
    void SetGroupBox(float halfWidth, float halfHeight);
    void SetGroupPolygon();
    void AddGroupPoint(float x, float y);
    int32_t EndParticleGroup();  // the slot, -1 for a polygon of < 3 points
    void JoinParticleGroups(int32_t slotA, int32_t slotB);
    void DestroyParticleGroup(int32_t slot);
    void SetGroupFlags(int32_t slot, uint32_t flags);
    void WriteParticleData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end);
    void DrawParticles(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha);

    // --- debug view (10.107) --------------------------------------------------
    // Script flags (PhysicsDebugRender.h) for one library draw, then 0 again.
    void DrawDebug(uint32_t scriptFlags);
    CPhysicsDebugRender* DebugRenderer() { return m_debugRender; }

private:
    void Init(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity);
    void FollowPaths(Room* room);
    void PreStep();
    void Sync();

    PhysicsContactStack m_contacts;
    PhysicsContactEntry* m_currentCollision = nullptr;
    b2World* m_world = nullptr;
    PhysicsParticleSystem m_particles;
    CPhysicsDebugRender* m_debugRender = nullptr;
    CRunnerContactListener* m_contactListener = nullptr;
    CRunnerContactFilter m_contactFilter;
    CRunnerDestructionListener* m_destructionListener = nullptr;
    PhysicsObject* m_firstObject = nullptr;
    int32_t m_updateSpeed = 0;
    int32_t m_iterations = kPhysicsDefaultIterations;
    float m_scale = 0.1f;
    bool m_paused = false;
    PhysicsCategory m_categories[kPhysicsCategoryCount];
};
