// The physics particles of one world: our own soft-particle simulation run
// beside Box2D (liquids, powders, elastic and rigid clumps), with particle
// groups addressed by slot. The world owns one system and forwards the
// script-facing operations (PhysicsWorld.h) to it in metres.
//
// Storage: per-particle arrays (flags, position, velocity, RGBA, category,
// group), structure of arrays so the neighbour pass streams. A group is a
// contiguous index range; joining B into A moves B's particles right behind
// A's. Deleting a particle marks it zombie; zombies are compacted away after
// the next sub-step, so indices stay stable until then and shift afterwards.
//
// After each b2World::Step the world calls Step(dt): gravity x gravity scale,
// damping, then the pressure and flag terms over a uniform neighbour grid
// (cell = particle diameter), springs inside solid groups, rigid groups moved
// as one body, walls kept still; fixtures push particles out (QueryAABB then
// b2Distance against each shape) and particles push dynamic bodies back with
// the opposite impulse. Arrays, grid and pair lists are grow-only: a step
// allocates nothing once the particle count has settled.
#pragma once

#include <cstdint>

class b2World;
class IBuffer;

// Particle flags (uint32, scripts see these values).
inline constexpr uint32_t kParticleWater = 0;
inline constexpr uint32_t kParticleZombie = 2;
inline constexpr uint32_t kParticleWall = 4;
inline constexpr uint32_t kParticleSpring = 8;
inline constexpr uint32_t kParticleElastic = 16;
inline constexpr uint32_t kParticleViscous = 32;
inline constexpr uint32_t kParticlePowder = 64;
inline constexpr uint32_t kParticleTensile = 128;

// Group flags.
inline constexpr uint32_t kParticleGroupSolid = 1;
inline constexpr uint32_t kParticleGroupRigid = 2;

// Selection bits of WriteParticleData, written in this order per particle.
inline constexpr uint32_t kParticleDataFlags = 1;     // buffer_u32
inline constexpr uint32_t kParticleDataPosition = 2;  // x, y / scale as buffer_f32
inline constexpr uint32_t kParticleDataVelocity = 4;  // vx, vy / scale as buffer_f32
inline constexpr uint32_t kParticleDataColour = 8;    // alpha << 24 | red << 16 | green << 8 | blue, buffer_u32
inline constexpr uint32_t kParticleDataCategory = 16; // buffer_s32

// Draw runs of whole quads of at most Batch_MaxVertices vertices.
inline constexpr int32_t kParticleVerticesPerQuad = 6;

struct PhysicsParticleColour {
    uint8_t r, g, b, a;
};

// Shape kinds of the group being built.
enum class PhysicsParticleShape : int32_t { None, Circle, Box, Polygon };

// The group definition between physics_particle_group_begin and _end, in
// metres and radians. Its shape stays after End and is reused by the next
// group until a new shape is set.
struct PhysicsParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    float x = 0.0f, y = 0.0f;
    float angle = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float angularVelocity = 0.0f;
    PhysicsParticleColour colour{0, 0, 0, 0};
    float strength = 1.0f;
    int32_t category = 0;
    PhysicsParticleShape shape = PhysicsParticleShape::None;
    float radius = 0.0f;                 // circle, |radius x scale|
    float halfWidth = 0.0f, halfHeight = 0.0f;  // box; a half extent of 0 px became 1 px
    float pointX[8] = {}, pointY[8] = {};  // polygon, metres
    int32_t pointCount = 0;               // ninth point ignored
};

// One group: a contiguous range of the arrays. Rigid groups keep their
// transform and velocities; the others compute them from their particles.
struct PhysicsParticleGroup {
    int32_t first = 0;
    int32_t count = 0;  // live and zombie particles in the range
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    int32_t category = 0;
    float x = 0.0f, y = 0.0f, angle = 0.0f;  // transform, metres / radians
    float vx = 0.0f, vy = 0.0f, angularVelocity = 0.0f;
    float mass = 0.0f, inertia = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
};

class PhysicsParticleSystem {
public:
    PhysicsParticleSystem();
    ~PhysicsParticleSystem();
    PhysicsParticleSystem(const PhysicsParticleSystem&) = delete;
    PhysicsParticleSystem& operator=(const PhysicsParticleSystem&) = delete;

    // --- parameters (metres; defaults: radius 1, density 1, damping 1,
    // gravity scale 1, maximum count 0 = no limit) -----------------------------
    float Radius() const { return m_radius; }
    void SetRadius(float metres);  // non-finite or <= 0 refused
    float Density() const { return m_density; }
    void SetDensity(float density);
    float Damping() const { return m_damping; }
    void SetDamping(float damping);  // negative clamped to 0
    float GravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale);
    int32_t MaxCount() const { return m_maxCount; }
    void SetMaxCount(int32_t count);  // negative clamped to 0; never drops live particles

    // --- particles (metres) -----------------------------------------------------
    // The new particle's index; -1 at the maximum count.
    int32_t Create(uint32_t flags, float x, float y, float vx, float vy, PhysicsParticleColour colour,
                   int32_t category);
    int32_t Count() const { return m_count; }
    void Destroy(int32_t index);  // marks zombie; out of range ignored
    void DestroyInBox(float x, float y, float halfWidth, float halfHeight);
    void DestroyInCircle(float x, float y, float radius);
    void DestroyInPolygon(const float* xy, int32_t count);  // convex hull of <= 8 points, < 3: nothing
    void SetFlags(int32_t index, uint32_t flags);            // out of range ignored
    void SetCategoryFlags(int32_t category, uint32_t flags);  // category 0: all
    uint32_t Flags(int32_t index) const { return m_flags[index]; }
    float X(int32_t index) const { return m_x[index]; }
    float Y(int32_t index) const { return m_y[index]; }
    float VelocityX(int32_t index) const { return m_vx[index]; }
    float VelocityY(int32_t index) const { return m_vy[index]; }
    PhysicsParticleColour Colour(int32_t index) const { return m_colour[index]; }
    int32_t Category(int32_t index) const { return m_category[index]; }

    // --- groups -------------------------------------------------------------------
    PhysicsParticleGroupDef& GroupDef() { return m_groupDef; }
    // Creates the group from the definition (particles on a grid of one
    // diameter inside the shape); the first free slot, growing n -> (3n + 3) / 2.
    // -1 for a polygon of fewer than 3 points.
    int32_t EndGroup();
    void JoinGroups(int32_t slotA, int32_t slotB);  // a == b or an empty slot: nothing
    void DestroyGroup(int32_t slot);                // its particles become zombies; the slot is freed
    const PhysicsParticleGroup* Group(int32_t slot) const;  // null for out of range or empty
    void SetGroupFlags(int32_t slot, uint32_t flags);
    int32_t SlotCount() const { return m_slotCount; }

    // --- simulation ---------------------------------------------------------------
    // One sub-step after b2World::Step: dt seconds, gravity in m/s^2, the
    // world's fixtures for the push-out and the impulse back on bodies.
    void Step(b2World* world, float dt, float gravityX, float gravityY);
    // Removes zombies (after the sub-step that follows their deletion); an
    // emptied group frees its slot.
    void Compact();
    void Clear();  // every particle and group (world destructor)

    // Writes the selected values (kParticleData*) of particles first..end-1
    // through the buffer's write at its position, then seeks back to where it
    // began. Nothing when first < 0, first >= count, end < first, end > count.
    void WriteData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end, float scale) const;

private:
    void Reserve(int32_t capacity);
    void EnsurePairs(int32_t capacity);
    void BuildPairs(float diameter);
    void ApplyPairTerms(float diameter, float dt);
    void PushOutOfFixtures(b2World* world);
    void MatchGroup(PhysicsParticleGroup& group, bool rigid, float stiffness, float dt);
    void UpdateGroupStats(PhysicsParticleGroup& group);
    void SetRestFromPositions(const PhysicsParticleGroup& group);
    // Reorders every per-particle array so slot i holds old particle order[i]
    // for i < n, then recomputes the group ranges.
    void Permute(const int32_t* order, int32_t n);
    void RebuildGroupRanges();
    int32_t FreeSlot();

    uint32_t* m_flags = nullptr;
    float* m_x = nullptr;
    float* m_y = nullptr;
    float* m_vx = nullptr;
    float* m_vy = nullptr;
    PhysicsParticleColour* m_colour = nullptr;
    int32_t* m_category = nullptr;
    int32_t* m_group = nullptr;  // slot, -1 none
    float* m_restX = nullptr;    // offset in the group's own frame (solid and rigid groups)
    float* m_restY = nullptr;
    // Step scratch, grow-only: weights, grid cells and order, the permutation.
    float* m_weight = nullptr;
    int32_t* m_cellX = nullptr;
    int32_t* m_cellY = nullptr;
    int32_t* m_order = nullptr;
    uint32_t* m_scratch = nullptr;
    int32_t* m_bucketStart = nullptr;
    int32_t m_bucketCapacity = 0;
    // Neighbour pairs of the current step, grow-only.
    int32_t* m_pairA = nullptr;
    int32_t* m_pairB = nullptr;
    float* m_pairW = nullptr;
    float* m_pairNx = nullptr;
    float* m_pairNy = nullptr;
    int32_t m_pairCount = 0;
    int32_t m_pairCapacity = 0;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    bool m_hasZombies = false;

    PhysicsParticleGroup** m_slots = nullptr;
    int32_t m_slotCount = 0;
    PhysicsParticleGroupDef m_groupDef;

    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 1.0f;
    float m_gravityScale = 1.0f;
    int32_t m_maxCount = 0;
};
