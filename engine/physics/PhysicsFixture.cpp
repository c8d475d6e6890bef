// Fixture definitions and their run-wide table.
#include "engine/physics/PhysicsFixture.h"

#include <cmath>
#include <cstdio>

#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/OpenHashMap.h"

namespace {

// Values at or above this pass the convexity test, so collinear points pass.
constexpr double kConvexTolerance = -0.00001;

// False for NaN as well as for infinities; a single bad coordinate is enough.
bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool AllFinite(const b2Vec2* points, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!Finite(points[i])) return false;
    return true;
}

// The library's own area sum (a triangle fan from the first vertex), so a
// shape that passes here passes its area assertions too.
float FanArea(const b2Vec2* vs, int32_t count) {
    // Reads vs[0] unconditionally, so count must be at least 1.
    const b2Vec2 s = vs[0];
    float area = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2 e1 = vs[i] - s;
        const b2Vec2 e2 = i + 1 < count ? vs[i + 1] - s : vs[0] - s;
        // Counter-clockwise order (y up) gives a positive area, clockwise a negative one. For
        // (0,0), (1,0), (1,1), (0,1) the terms are 0, 0.5, 0.5, 0, in total 1; the first and last
        // are zero because one of their sides is the fan's own origin.
        area += 0.5f * b2Cross(e1, e2);
    }
    return area;
}

// Owns the fixtures in the map: whatever is still there when the table goes is deleted with it.
// Ids count up from 1, and 0 is never handed out.
struct FixtureTable {
    OpenHashMap<PhysicsFixture> map{16};
    int32_t lastId = 0;

    ~FixtureTable() { FreeAll(); }
    void FreeAll() {
        // The fixtures are deleted while the map can still list them; freeing the slots first
        // would lose the only pointers to them.
        map.ForEach([](int32_t, PhysicsFixture* fixture) { delete fixture; });
        map.FreeSlots();
        // Numbering starts again at 1, so an id kept from before FreeAll can later name a
        // different fixture.
        lastId = 0;
    }
};

// Built on first use, so it does not depend on the order in which other files' globals are
// constructed.
FixtureTable& Table() {
    static FixtureTable table;
    return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shape rules the library asserts on

bool PhysicsFixture_PolygonPointsUsable(const b2Vec2* points, int32_t count) {
    // The count test comes before AllFinite and before the copy into ps, so an oversized list is
    // turned away before it is walked.
    if (!points || count < 3 || count > PhysicsFixture::kPolygonMaxPoints || !AllFinite(points, count)) return false;

    // Weld as the library does: a point within half its slop of one kept
    // before is dropped.
    const float weld = 0.5f * b2_linearSlop;
    b2Vec2 ps[b2_maxPolygonVertices];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool unique = true;
        for (int32_t j = 0; j < n; ++j) {
            if (b2DistanceSquared(points[i], ps[j]) < weld * weld) {
                unique = false;
                break;
            }
        }
        if (unique) ps[n++] = points[i];
    }
    // Welding can shrink an acceptable count: three points of which two nearly coincide leave only
    // 2, which cannot form a polygon.
    if (n < 3) return false;

    // Gift wrapping from the right-most (then lowest) point, as the library
    // walks it, so the hull and its order are the ones it will build.
    int32_t i0 = 0;
    float x0 = ps[0].x;
    for (int32_t i = 1; i < n; ++i) {
        const float x = ps[i].x;
        // Ties on x go to the lower y. An extreme point is certain to be a corner of the hull, so
        // the walk can start there and end on coming back to it.
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    b2Vec2 hull[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t ih = i0;
    for (;;) {
        // Ends a walk that has not returned to its start before hull is full, so the write below
        // stays inside the array.
        if (m >= b2_maxPolygonVertices) return false;
        hull[m] = ps[ih];
        int32_t ie = 0;
        for (int32_t j = 1; j < n; ++j) {
            // The candidate must differ from the current corner, or r would be a zero vector and
            // each cross product would be 0.
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - hull[m];
            const b2Vec2 v = ps[j] - hull[m];
            const float c = b2Cross(r, v);
            // A negative cross product means ps[j] lies clockwise of the candidate, so it replaces
            // it. What remains has no point to its right, and the hull comes out
            // counter-clockwise.
            if (c < 0.0f) ie = j;
            // Of points in line, the farthest wins, which drops those between. For (0,0), (1,0),
            // (2,0), (2,2) the hull is (2,0), (2,2), (0,0), without (1,0).
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    // Points that all lie on one line wrap to just their two ends and are refused here.
    if (m < 3) return false;
    for (int32_t i = 0; i < m; ++i) {
        const b2Vec2 edge = hull[i + 1 < m ? i + 1 : 0] - hull[i];
        // The library normalises a normal for each edge, so an edge of practically no length is
        // refused.
        if (edge.LengthSquared() <= b2_epsilon * b2_epsilon) return false;
    }
    return FanArea(hull, m) > b2_epsilon;
}

bool PhysicsFixture_ChainPointsUsable(const b2Vec2* points, int32_t count, bool loop) {
    // An open chain needs one segment, a loop three corners. These tests come first because the
    // closing line reads points[count - 1].
    if (!points || count < (loop ? 3 : 2) || !AllFinite(points, count)) return false;
    const float slop2 = b2_linearSlop * b2_linearSlop;
    for (int32_t i = 1; i < count; ++i)
        if (b2DistanceSquared(points[i - 1], points[i]) <= slop2) return false;
    // The closing edge of a loop must not vanish either.
    return !loop || b2DistanceSquared(points[count - 1], points[0]) > slop2;
}

// Works out the mass data the body would have with one fixture's density changed, a shape added,
// or both, without touching the body. A null changed matches no fixture and a null added is
// skipped, so either can be left out.
PhysicsMassCheck PhysicsFixture_CheckMass(const b2Body* body, const b2Fixture* changed, float changedDensity,
                                          const b2Shape* added, float addedDensity) {
    if (!body) return PhysicsMassCheck::kSafe;
    // The same sums, in the same order and precision, as the library's own
    // recomputation; a new fixture goes to the front of the body's list.
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 centre = b2Vec2_zero;
    // A huge shape overflows its own moments long before its mass does.
    bool finite = true;
    bool finiteInertia = true;
    const auto add = [&](const b2Shape* shape, float density) {
        // Shapes of zero density add no mass, so their extent is not tested here. If nothing has
        // density, mass and inertia stay 0 and the answer is kSafe.
        if (density == 0.0f) return;
        b2MassData data;
        shape->ComputeMass(&data, density);
        finite = finite && std::isfinite(data.mass) && Finite(data.center);
        finiteInertia = finiteInertia && std::isfinite(data.I);
        mass += data.mass;
        // Weighted by mass here and divided by the total after the loop, giving the common centre
        // of mass.
        centre += data.mass * data.center;
        inertia += data.I;
    };
    if (added) add(added, addedDensity);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        add(f->GetShape(), f == changed ? changedDensity : f->GetDensity());
    if (mass > 0.0f) centre *= 1.0f / mass;
    if (!finite || !std::isfinite(mass) || !Finite(centre)) return PhysicsMassCheck::kNotFinite;
    // A body that cannot turn never uses its inertia.
    if (body->IsFixedRotation()) return PhysicsMassCheck::kSafe;
    if (!finiteInertia || !std::isfinite(inertia)) return PhysicsMassCheck::kNotFinite;
    // Moves the inertia from the body's origin to its centre of mass; the library asserts that the
    // result is positive. Far from the origin, rounding can swallow it: a 0.1 m circle of density
    // 1 at 1000 m has about 31416 about the origin and 0.00016 of its own, while floats of that
    // size step by about 0.002. The negated comparison also catches NaN.
    if (inertia > 0.0f && !(inertia - mass * b2Dot(centre, centre) > 0.0f)) return PhysicsMassCheck::kNoInertia;
    return PhysicsMassCheck::kSafe;
}

bool PhysicsFixture_MassSafe(const b2Body* body, const b2Fixture* changed, float changedDensity,
                             const b2Shape* added, float addedDensity) {
    return PhysicsFixture_CheckMass(body, changed, changedDensity, added, addedDensity) == PhysicsMassCheck::kSafe;
}

// ---------------------------------------------------------------------------
// PhysicsFixture

void* PhysicsFixture::operator new(size_t size) { return MM_ALLOC(size, true); }
// Pairs with the class's operator new, so a plain delete in the table returns the block to the
// memory manager it came from.
void PhysicsFixture::operator delete(void* block) { MM_FREE(block); }

PhysicsFixture::PhysicsFixture(int32_t id) : m_id(id) {}

PhysicsFixture::~PhysicsFixture() { ClearShape(); }

// Brings the fixture back to having no shape. Each shape setter calls it first, so points of an
// earlier shape never carry over into the next.
void PhysicsFixture::ClearShape() {
    m_def.shape = nullptr;
    if (m_points) MM_FREE(m_points);
    m_points = nullptr;
    m_pointCount = 0;
    m_pointCapacity = 0;
    m_chain.Clear();
    // A count of 0 marks the polygon as not built, which ShapeUsable relies on when there is no
    // point list.
    m_polygon.m_count = 0;
}

// The capacity is in points, not bytes. On failure m_points and m_pointCapacity keep their old
// values, so the points already stored stay usable.
bool PhysicsFixture::ReservePoints(int32_t capacity) {
    void* block = m_points ? MM_REALLOC(m_points, sizeof(b2Vec2) * static_cast<size_t>(capacity))
                           : MM_ALLOC(sizeof(b2Vec2) * static_cast<size_t>(capacity), true);
    if (!block) return false;
    m_points = static_cast<b2Vec2*>(block);
    m_pointCapacity = capacity;
    return true;
}

void PhysicsFixture::SetCircleShape(float radius) {
    ClearShape();
    m_circle.m_p.SetZero();
    m_circle.m_radius = std::fabs(radius);
    // The definition points into this same object, so a fixture must stay at its address; the
    // table therefore holds pointers rather than fixtures.
    m_def.shape = &m_circle;
}

void PhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    ClearShape();
    // The sign of a half size is dropped, so -2 by 1 gives the same box as 2 by 1. No point list
    // is made, and a null m_points is how later code tells a box from a point polygon.
    m_polygon.SetAsBox(std::fabs(halfWidth), std::fabs(halfHeight));
    m_def.shape = &m_polygon;
}

void PhysicsFixture::SetPolygonShape() {
    ClearShape();
    // If this allocation fails, m_points stays null and the polygon count 0: AddPoint then takes
    // nothing and ShapeUsable returns false.
    ReservePoints(kInitialPointCapacity);
    m_def.shape = &m_polygon;
}

void PhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    ClearShape();
    // The edge is complete without this copy, since SetTwoSided below is given the coordinates
    // directly.
    if (ReservePoints(2)) {
        m_points[0].Set(x1, y1);
        m_points[1].Set(x2, y2);
        m_pointCount = 2;
    }
    m_edge.SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    m_def.shape = &m_edge;
}

void PhysicsFixture::SetChainShape(bool loop) {
    ClearShape();
    ReservePoints(kInitialPointCapacity);
    // Only remembered here; ApplyPoints uses it to choose between a loop and an open chain once
    // the points are in.
    m_chainLoop = loop;
    m_def.shape = &m_chain;
}

// Tests each edge against every other point, which must lie on its left side (y up) or on its
// line, within the tolerance. Two points or fewer pass, so a polygon can be entered point by
// point.
bool PhysicsFixture::PolygonConvex() const {
    if (m_pointCount <= 2) return true;
    for (int32_t i = 0; i < m_pointCount; ++i) {
        const b2Vec2 a = m_points[i];
        const b2Vec2 b = m_points[i + 1 < m_pointCount ? i + 1 : 0];
        for (int32_t j = 0; j < m_pointCount; ++j) {
            if (j == i || j == (i + 1) % m_pointCount) continue;
            const b2Vec2 p = m_points[j];
            // For (0,0), (1,0), (1,1) the first edge and the third point give 1, which passes. In
            // the reverse order (0,0), (1,1), (1,0) they give -1, which fails.
            if ((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y) <= kConvexTolerance) return false;
        }
    }
    return true;
}

bool PhysicsFixture::AddPoint(float x, float y) {
    if (!m_def.shape) {
        Error_Runtime("physics_fixture_add_point called without shape having been set");
        return false;
    }
    // One non-finite point would make the whole list unusable, so it is dropped before it is
    // stored.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    switch (m_def.shape->GetType()) {
    case b2Shape::e_polygon:
        // A box has no point list and takes no points.
        if (!m_points || m_pointCount >= kPolygonMaxPoints) return false;
        // Grows straight to the maximum, so a polygon's list is enlarged at most once.
        if (m_pointCount >= m_pointCapacity && !ReservePoints(kPolygonMaxPoints)) return false;
        // Stored before the test because PolygonConvex reads the stored list, including the new
        // closing edge.
        m_points[m_pointCount++].Set(x, y);
        if (!PolygonConvex()) {
            Error_Runtime("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_id);
            return false;
        }
        return true;
    case b2Shape::e_chain:
        if (m_pointCount >= m_pointCapacity) {
            // Grows by half: 10 points make room for 15. At 0 or 1 the integer division gives no
            // growth, so the next line adds one.
            int32_t capacity = m_pointCount * 3 / 2;
            if (capacity <= m_pointCount) capacity = m_pointCount + 1;
            if (!ReservePoints(capacity)) return false;
        }
        m_points[m_pointCount++].Set(x, y);
        return true;
    default:
        return false;
    }
}

// Turns the collected points into the Box2D shape and must run after the last AddPoint. Circles
// and boxes have no points and go straight to the final check. The instance serves only to name
// the culprit in the error text.
bool PhysicsFixture::ApplyPoints(CInstance* instance) {
    if (!m_def.shape) return false;
    if (m_points) {
        switch (m_def.shape->GetType()) {
        case b2Shape::e_polygon:
            if (m_pointCount <= 2) {
                char text[1024];
                std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s",
                              instance ? Object_GetName(instance->objectIndex) : "<undefined>");
                Error_Report(text, true);
                return false;
            }
            // Checked before Set, because the library asserts on bad input instead of returning an
            // error.
            if (!PhysicsFixture_PolygonPointsUsable(m_points, m_pointCount)) return false;
            m_polygon.Set(m_points, m_pointCount);
            break;
        case b2Shape::e_chain: {
            if (!PhysicsFixture_ChainPointsUsable(m_points, m_pointCount, m_chainLoop)) return false;
            // The library asserts that a chain is empty when it is created, so the old one is
            // cleared and ApplyPoints can be called again.
            m_chain.Clear();
            if (m_chainLoop) {
                m_chain.CreateLoop(m_points, m_pointCount);
            } else {
                // The ghosts carry each end straight on, so a body sliding
                // off an open end meets no phantom corner.
                const b2Vec2 first = m_points[0];
                const b2Vec2 last = m_points[m_pointCount - 1];
                // For (0,0), (1,0), (3,0) the ghosts are (-1,0) and (5,0): each end segment
                // repeated once outwards. m_points[1] exists because the check above demands two
                // points.
                const b2Vec2 prev = first + (first - m_points[1]);
                const b2Vec2 next = last + (last - m_points[m_pointCount - 2]);
                m_chain.CreateChain(m_points, m_pointCount, prev, next);
            }
            break;
        }
        default:
            break;
        }
    }
    return ShapeUsable();
}

// Judges the current shape without building anything. Point polygons and chains are judged by
// their stored points, so the answer does not depend on ApplyPoints having run.
bool PhysicsFixture::ShapeUsable() const {
    if (!m_def.shape) return false;
    switch (m_def.shape->GetType()) {
    case b2Shape::e_circle:
        return std::isfinite(m_circle.m_radius);
    case b2Shape::e_edge:
        return Finite(m_edge.m_vertex1) && Finite(m_edge.m_vertex2);
    case b2Shape::e_polygon:
        if (m_points) return PhysicsFixture_PolygonPointsUsable(m_points, m_pointCount);
        // A box: its four corners must enclose an area.
        return m_polygon.m_count >= 3 && AllFinite(m_polygon.m_vertices, m_polygon.m_count) &&
               FanArea(m_polygon.m_vertices, m_polygon.m_count) > b2_epsilon;
    case b2Shape::e_chain:
        return PhysicsFixture_ChainPointsUsable(m_points, m_pointCount, m_chainLoop);
    default:
        return false;
    }
}

// A non-finite value is ignored and the previous one stays; friction, restitution and both
// dampings do the same.
void PhysicsFixture::SetDensity(float density) {
    if (std::isfinite(density)) m_def.density = density;
}

void PhysicsFixture::SetRestitution(float restitution) {
    if (std::isfinite(restitution)) m_def.restitution = restitution;
}

void PhysicsFixture::SetFriction(float friction) {
    if (std::isfinite(friction)) m_def.friction = friction;
}

// Box2D keeps the group in 16 bits, so only values from -32768 to 32767 survive the cast
// unchanged. Fixtures sharing a positive group always collide, those sharing a negative one never
// do.
void PhysicsFixture::SetCollisionGroup(int32_t group) { m_def.filter.groupIndex = static_cast<int16_t>(group); }

void PhysicsFixture::SetSensor(bool sensor) { m_def.isSensor = sensor; }

void PhysicsFixture::SetLinearDamping(float damping) {
    // Negative damping is raised to 0, since it would feed speed into the body.
    if (std::isfinite(damping)) m_linearDamping = damping < 0.0f ? 0.0f : damping;
}

void PhysicsFixture::SetAngularDamping(float damping) {
    if (std::isfinite(damping)) m_angularDamping = damping < 0.0f ? 0.0f : damping;
}

void PhysicsFixture::SetAwake(bool awake) { m_awake = awake; }

void PhysicsFixture::SetKinematic() { m_kinematic = true; }

// Box2D's own filter masks are 16 bits wide by default; the full 32-bit values are kept in
// separate fields and m_def.filter is left alone.
void PhysicsFixture::SetFilterBits(uint32_t categoryBits, uint32_t maskBits) {
    m_categoryBits = categoryBits;
    m_maskBits = maskBits;
}

// ---------------------------------------------------------------------------
// The table

PhysicsFixture* PhysicsFixture_Create() {
    FixtureTable& table = Table();
    auto* fixture = new PhysicsFixture(table.lastId + 1);
    if (!table.map.Insert(fixture->Id(), fixture)) {
        delete fixture;
        return nullptr;
    }
    // The id is used up only after the insert succeeds, so a failed create leaves no gap and the
    // next call tries the same number.
    ++table.lastId;
    return fixture;
}

PhysicsFixture* PhysicsFixture_Find(int32_t id) { return Table().map.Find(id); }

bool PhysicsFixture_Delete(int32_t id) {
    FixtureTable& table = Table();
    PhysicsFixture* fixture = table.map.Find(id);
    if (!fixture) return false;
    // Taken out of the map before it is deleted, so the table never holds a pointer to a freed
    // fixture.
    table.map.Remove(id);
    delete fixture;
    return true;
}

int32_t PhysicsFixture_Count() { return Table().map.Count(); }

void PhysicsFixture_FreeAll() { Table().FreeAll(); }
