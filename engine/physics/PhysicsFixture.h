// Fixture definitions: reusable descriptions of one fixture (a shape with its
// points, material values, collision group and filter, sensor and body
// settings). Every bind copies one into a new library fixture; the
// definitions live in one table for the whole run, keyed by id.
//
// Sizes are in metres. The library asserts on shapes it cannot build, so a
// definition says whether its shape can be bound (ShapeUsable, ApplyPoints)
// and the bind gives -1 instead of handing the library a bad shape.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CInstance;

class PhysicsFixture {
public:
    // A polygon holds at most the library's vertex limit; a chain grows.
    static constexpr int32_t kPolygonMaxPoints = b2_maxPolygonVertices;
    static constexpr int32_t kInitialPointCapacity = 8;

    // The library's defaults: no shape, friction 0.2, restitution 0,
    // density 0, not a sensor, category 1, mask 0xFFFF, group 0.
    explicit PhysicsFixture(int32_t id);
    ~PhysicsFixture();
    PhysicsFixture(const PhysicsFixture&) = delete;
    PhysicsFixture& operator=(const PhysicsFixture&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Shape setters; each first drops the current shape and its point list.
    // A negative radius or half size means the same circle or box as its
    // absolute value (the library would otherwise build an inside-out shape).
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetPolygonShape();  // empty, room for 8 points
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetChainShape(bool loop);  // empty, room for 8 points

    // Adds a polygon or chain point. Raises the runtime errors for a missing
    // shape and for a concave or anti-clockwise polygon (the point stays);
    // false for those, for a full polygon, for circles and edges, and for a
    // non-finite point (not added).
    bool AddPoint(float x, float y);
    // Turns the point list into the shape just before a bind. Reports the
    // fatal "Too few vertices" error for a polygon of 2 points or fewer.
    // False when the shape cannot be bound (see ShapeUsable); the library
    // shape is then left as it was.
    bool ApplyPoints(CInstance* instance);
    // Whether binding the shape as it stands (after ApplyPoints) is safe:
    // a shape is set; a polygon's welded points make a hull of 3 or more
    // points with an area; a box has an area; a chain has 2 points (a loop
    // 3) and no two consecutive points closer than the library's slop; every
    // coordinate is finite.
    bool ShapeUsable() const;

    // Value setters. Non-finite values are ignored; negative damping is
    // clamped to 0 (the library refuses it when the body is made).
    void SetDensity(float density);
    void SetRestitution(float restitution);
    void SetFriction(float friction);
    void SetCollisionGroup(int32_t group);  // stored as a signed 16-bit number
    void SetSensor(bool sensor);
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    void SetAwake(bool awake);
    void SetKinematic();  // there is no way to clear it
    // The 32-bit collision category and mask the bind takes from the world's
    // category table. The library's filter is 16-bit: these travel in the
    // fixture's user data and are tested by the world's contact filter.
    void SetFilterBits(uint32_t categoryBits, uint32_t maskBits);

    int32_t Id() const { return m_id; }
    bool HasShape() const { return m_def.shape != nullptr; }
    // Only meaningful with a shape.
    b2Shape::Type ShapeType() const { return m_def.shape ? m_def.shape->GetType() : b2Shape::e_typeCount; }
    // The library definition a bind passes to b2Body::CreateFixture.
    const b2FixtureDef& Definition() const { return m_def; }
    const b2Shape* Shape() const { return m_def.shape; }

    float Density() const { return m_def.density; }
    float Restitution() const { return m_def.restitution; }
    float Friction() const { return m_def.friction; }
    int16_t CollisionGroup() const { return m_def.filter.groupIndex; }
    bool Sensor() const { return m_def.isSensor; }
    float LinearDamping() const { return m_linearDamping; }
    float AngularDamping() const { return m_angularDamping; }
    bool Awake() const { return m_awake; }
    bool Kinematic() const { return m_kinematic; }
    bool ChainLoop() const { return m_chainLoop; }
    uint32_t CategoryBits() const { return m_categoryBits; }
    uint32_t MaskBits() const { return m_maskBits; }

    int32_t PointCount() const { return m_pointCount; }
    int32_t PointCapacity() const { return m_pointCapacity; }
    const b2Vec2* Points() const { return m_points; }

private:
    void ClearShape();
    bool ReservePoints(int32_t capacity);
    bool PolygonConvex() const;

    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    bool m_awake = true;
    int32_t m_pointCount = 0;
    int32_t m_pointCapacity = 0;
    b2Vec2* m_points = nullptr;
    bool m_kinematic = false;
    bool m_chainLoop = false;
    int32_t m_id;
    uint32_t m_categoryBits = 0x0001;
    uint32_t m_maskBits = 0xFFFF;
    b2FixtureDef m_def;
    // The shapes themselves; m_def.shape points at the one in use.
    b2CircleShape m_circle;
    b2EdgeShape m_edge;
    b2PolygonShape m_polygon;
    b2ChainShape m_chain;
};

// The run-wide table. Ids start at 1 and are never reused within a run.
PhysicsFixture* PhysicsFixture_Create();
PhysicsFixture* PhysicsFixture_Find(int32_t id);  // null when absent
bool PhysicsFixture_Delete(int32_t id);           // false when absent
int32_t PhysicsFixture_Count();
// Frees every definition left and starts the ids again from 1 (program exit;
// also done by the table's own destructor).
void PhysicsFixture_FreeAll();

// The library's polygon rule, checked before it is asked: welding points
// closer than half its linear slop, the hull of what is left must have 3 or
// more points and an area above its epsilon.
bool PhysicsFixture_PolygonPointsUsable(const b2Vec2* points, int32_t count);
// The library's chain rule: 2 points (a loop 3), consecutive points (and for
// a loop the last and first) further apart than its linear slop.
bool PhysicsFixture_ChainPointsUsable(const b2Vec2* points, int32_t count, bool loop);

// What the library's mass recomputation of a dynamic body would give, counting
// the body's fixtures with their densities, `changed` (may be null) taking
// `changedDensity` instead, plus an added shape of `addedDensity` (may be
// null), in the order the library sums them:
// - kNotFinite: a mass, centre or inertia overflows (a shape of some 1e9 m
//   or more, or a huge density); the library would turn the body's position
//   into NaN;
// - kNoInertia: the inertia about the centre of mass is not above 0 (a small
//   shape far from the body's origin loses it to rounding) and the library
//   aborts; a fixed-rotation body never gives this.
enum class PhysicsMassCheck { kSafe, kNotFinite, kNoInertia };
PhysicsMassCheck PhysicsFixture_CheckMass(const b2Body* body, const b2Fixture* changed, float changedDensity,
                                          const b2Shape* added, float addedDensity);
// CheckMass gives kSafe.
bool PhysicsFixture_MassSafe(const b2Body* body, const b2Fixture* changed, float changedDensity,
                             const b2Shape* added, float addedDensity);
