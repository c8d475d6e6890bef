// The physics world: construction and teardown, gravity, the collision
// categories behind the 32-bit contact filter, the per-frame step and the
// sync back into the instances. Bodies are in PhysicsBodies.cpp, contacts in
// PhysicsContacts.cpp, particles in PhysicsParticles.cpp.
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "engine/code/CrMath.h"
#include "engine/code/ErrorReport.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/physics/PhysicsDebugRender.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/RoomEvents.h"

namespace {

// Null for a body made without an instance, so callers test the result. They also check that the
// instance's record still names this body before acting on it.
CInstance* BodyInstance(b2Body* body) {
    return reinterpret_cast<CInstance*>(body->GetUserData().pointer);
}

bool Finite(float v) { return std::isfinite(v); }

// A usable metres-per-pixel factor: anything else would feed Box2D
// non-finite positions.
bool ScaleUsable(float scale) { return scale > 0.0f && std::isfinite(scale); }

// The object on the other side of a pair that names `object`, else -1.
int32_t PartnerIn(const CollisionPair& pair, int32_t object) {
    // A pair naming the object on both sides returns the object itself, so it counts as its own
    // partner.
    if (pair.objectA == object) return pair.objectB;
    if (pair.objectB == object) return pair.objectA;
    return -1;
}

// A pair with the object on both sides counts once, as it does through PartnerIn. AssignCategory
// compares the two counts, so they must agree on this.
int32_t PairsNaming(const CollisionPair* pairs, int32_t count, int32_t object) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (pairs[i].objectA == object || pairs[i].objectB == object) ++n;
    return n;
}

// Closes the step's profiler marker on every way out.
struct ProfilerScope {
    ProfilerScope() { PhysicsServices_Runner().ProfilerPush(kPhysicsProfilerGroup, kPhysicsProfilerId); }
    ~ProfilerScope() { PhysicsServices_Runner().ProfilerPop(); }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Contact filter

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // A shared non-zero group decides alone: 3 and 3 always collide, -3 and -3 never do. Different
    // groups, such as 3 and 4, or two zeros fall through to the masks.
    const int16_t groupA = fixtureA->GetFilterData().groupIndex;
    const int16_t groupB = fixtureB->GetFilterData().groupIndex;
    if (groupA == groupB && groupA != 0) return groupA > 0;
    // A fixture's user data is not a pointer here but category and mask packed into one integer,
    // as written by RefreshFilters. Storing anything else there would break the filter.
    const uintptr_t a = fixtureA->GetUserData().pointer;
    const uintptr_t b = fixtureB->GetUserData().pointer;
    // Both sides must accept each other. Category 1 with mask 2 meets category 2 with mask 1; if
    // either mask were 0 the pair would pass through.
    return (PhysicsFilter_Mask(a) & PhysicsFilter_Category(b)) != 0 &&
           (PhysicsFilter_Category(a) & PhysicsFilter_Mask(b)) != 0;
}

// ---------------------------------------------------------------------------
// Life cycle

PhysicsWorld::PhysicsWorld(float scale, int32_t updateSpeed) {
    Init(scale, updateSpeed, kPhysicsDefaultIterations, b2Vec2(kPhysicsDefaultGravityX, kPhysicsDefaultGravityY));
}

PhysicsWorld::PhysicsWorld(const PhysicsWorld& other) {
    // Only the settings carry over. Categories, bodies and particles start empty, and the copy is
    // not paused even if the source was.
    Init(other.m_scale, other.m_updateSpeed, other.m_iterations, other.Gravity());
}

// Meant to run once on a fresh object, since it allocates without freeing. The scale is stored
// unchecked; FollowPaths and Sync test it before they use it.
void PhysicsWorld::Init(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity) {
    m_scale = scale;
    m_updateSpeed = updateSpeed;
    m_iterations = iterations;
    m_paused = false;
    m_currentCollision = nullptr;
    // Infinite or NaN gravity would spread into every dynamic body's velocity at the first
    // sub-step, so the default takes its place.
    if (!Finite(gravity.x) || !Finite(gravity.y)) gravity = b2Vec2(kPhysicsDefaultGravityX, kPhysicsDefaultGravityY);
    m_world = new b2World(gravity);
    // Forces are cleared once per frame, after all the sub-steps.
    m_world->SetAutoClearForces(false);
    // Box2D keeps these listeners as bare pointers and never frees them; the destructor does. The
    // contact filter is a member and needs no delete.
    m_contactListener = new CRunnerContactListener(this);
    m_world->SetContactListener(m_contactListener);
    m_world->SetContactFilter(&m_contactFilter);
    m_destructionListener = new CRunnerDestructionListener(this);
    m_world->SetDestructionListener(m_destructionListener);
    m_debugRender = new CPhysicsDebugRender(this);
    m_world->SetDebugDraw(m_debugRender);
    // AssignCategory recognises a free slot by key -1, so a reset entry has to carry that key.
    for (PhysicsCategory& category : m_categories) category = PhysicsCategory{};
}

PhysicsWorld::~PhysicsWorld() {
    m_particles.Clear();
    // No collision is recorded while the bodies go.
    m_world->SetContactListener(nullptr);
    // Must follow the detach: destroying a body with touching contacts calls EndContact on
    // whichever listener is set.
    delete m_contactListener;
    m_contactListener = nullptr;
    m_currentCollision = nullptr;
    // Every physics object made here goes, whichever room is current; each
    // takes its joints (gears first) and its body with it.
    while (PhysicsObject* object = m_firstObject) {
        // Taking the record off first moves m_firstObject on, which is what ends this loop.
        UnlinkObject(object);
        CInstance* instance = object->Instance();
        // The instance may have been bound to another record since, so its link is cleared only
        // when it still names this one.
        if (instance && instance->physicsObject == object) instance->physicsObject = nullptr;
        delete object;
    }
    // Comes after the records and before the library world is deleted, because that delete frees
    // any joints still inside it.
    PhysicsJoint_ForgetWorld(this, false);
    m_world->SetDestructionListener(nullptr);
    m_world->SetDebugDraw(nullptr);
    delete m_world;
    m_world = nullptr;
    delete m_destructionListener;
    delete m_debugRender;
}

// ---------------------------------------------------------------------------
// Settings

void PhysicsWorld::SetGravity(float gx, float gy) {
    // A refused vector leaves the old gravity in force.
    if (!Finite(gx) || !Finite(gy)) {
        Physics_Message(L"physics world gravity must be finite");
        return;
    }
    m_world->SetGravity(b2Vec2(gx, gy));
    // Zero gravity gives a sleeping body no reason to move, so nothing is woken.
    if (gx == 0.0f && gy == 0.0f) return;
    // The solver skips sleeping bodies. Without this, a body asleep under (0, 0) would hang in
    // place after a change to (0, 10) until something touched it.
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) body->SetAwake(true);
}

b2Vec2 PhysicsWorld::Gravity() const { return m_world ? m_world->GetGravity() : b2Vec2(0.0f, 0.0f); }

// ---------------------------------------------------------------------------
// Categories

int32_t PhysicsWorld::AssignCategory(int32_t objectIndex) {
    const CollisionPair* pairs = CollisionPairs_Get();
    // A missing list counts as empty, so the loops below never touch the null pointer.
    const int32_t pairCount = pairs ? CollisionPairs_Count() : 0;

    int32_t partnerCount = 0;
    for (int32_t i = 0; i < pairCount; ++i)
        if (PartnerIn(pairs[i], objectIndex) != -1) ++partnerCount;
    if (partnerCount == 0) return -1;

    // Parents with as many pairings as the object stand for it, so a family
    // shares one category.
    int32_t key = objectIndex;
    // The bound ends the climb if parents form a loop; the test for a parent equal to the key
    // catches only an object that is its own parent.
    for (int32_t guard = 0; guard < 1 << 16; ++guard) {
        const ObjectDef* object = Object_Get(key);
        const int32_t parent = object ? object->parentIndex : -1;
        if (parent < 0 || !Object_IsValid(parent) || parent == key) break;
        // Compared with the starting object's count at every level. With 3 pairs, a parent with 3
        // becomes the key and the climb goes on; a parent with 2 ends it, and the key stays below.
        if (PairsNaming(pairs, pairCount, parent) != partnerCount) break;
        key = parent;
    }

    int32_t slot = -1;
    // An existing slot keeps its bits and its mask, so later calls for the same key only add
    // partners.
    for (int32_t i = 0; i < kPhysicsCategoryCount && slot < 0; ++i)
        if (m_categories[i].key == key) slot = i;
    if (slot < 0) {
        for (int32_t i = 0; i < kPhysicsCategoryCount && slot < 0; ++i)
            if (m_categories[i].key == -1) slot = i;
        if (slot < 0) {
            char text[512];
            std::snprintf(text, sizeof text, kPhysicsCategoryFullMessage, Object_GetName(key));
            Error_Report(text, false);
            return -1;
        }
        m_categories[slot].key = key;
        // One distinct bit per slot, so slot 5 gets 32. The slot number has to stay below 32 for
        // the shift to be valid.
        m_categories[slot].categoryBits = 1u << slot;
        m_categories[slot].maskBits = 0;
    }

    // Masks are joined in both directions because ShouldCollide asks both sides. Slots 0 and 3
    // have bits 1 and 8, so mask 0 gains 8 and mask 3 gains 1. A partner without a slot yet is
    // passed over, and its own later call makes the link if it finds this slot's key.
    PhysicsCategory& own = m_categories[slot];
    for (int32_t i = 0; i < pairCount; ++i) {
        const int32_t partner = PartnerIn(pairs[i], objectIndex);
        if (partner == -1) continue;
        for (PhysicsCategory& other : m_categories) {
            if (other.key != partner) continue;
            own.maskBits |= other.categoryBits;
            // Fixtures hold a packed copy of the bits, so those already built see a grown mask
            // only after RefreshFilters.
            other.maskBits |= own.categoryBits;
        }
    }
    return slot;
}

void PhysicsWorld::RefreshFilters() {
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = BodyInstance(body);
        if (!instance || !instance->physicsObject) continue;
        const int32_t slot = instance->physicsObject->CategorySlot();
        // An object without a category keeps whatever its fixtures already carry.
        if (slot < 0 || slot >= kPhysicsCategoryCount) continue;
        const uintptr_t packed = PhysicsFilter_Pack(m_categories[slot].categoryBits, m_categories[slot].maskBits);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            fixture->GetUserData().pointer = packed;
            // Makes Box2D ask ShouldCollide again. Without it, existing contacts would keep the
            // answer given for the old bits.
            fixture->Refilter();
        }
    }
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsWorld::DestroyBody(PhysicsObject* object) {
    if (!object) return;
    b2Body* body = object->Body();
    if (!body) return;
    // Gears go before the joints they link; destroying one may unlink an
    // edge of this body, so the walk starts again whenever a joint went.
    for (b2JointEdge* edge = body->GetJointList(); edge;) {
        // A changed joint count is the only sign that a gear went. The current edge may then be
        // freed or relinked, so its next pointer cannot be used. Each restart has fewer joints
        // left, so the walk ends.
        const int32_t before = m_world->GetJointCount();
        PhysicsJoint_DestroyGearsOf(edge->joint);
        edge = m_world->GetJointCount() != before ? body->GetJointList() : edge->next;
    }
    // Box2D destroys the remaining joints and the fixtures along with the body, which is why gears
    // leaning on those joints had to go first.
    m_world->DestroyBody(body);
    // Comes last because the record would otherwise keep a pointer to the freed body.
    object->DetachBody();
}

void PhysicsWorld::LinkObject(PhysicsObject* object) {
    // The head has no previous link, so it is compared by address; any other linked record shows
    // through prevInWorld. Linking one twice would turn the list into a loop.
    if (!object || object == m_firstObject || object->prevInWorld) return;
    object->prevInWorld = nullptr;
    object->nextInWorld = m_firstObject;
    if (m_firstObject) m_firstObject->prevInWorld = object;
    m_firstObject = object;
}

void PhysicsWorld::UnlinkObject(PhysicsObject* object) {
    if (!object) return;
    // A null previous link means either the head or a record that is not linked, and only the
    // comparison with m_firstObject tells them apart.
    if (object->prevInWorld)
        object->prevInWorld->nextInWorld = object->nextInWorld;
    else if (m_firstObject == object)
        m_firstObject = object->nextInWorld;
    else
        return;  // not on this list
    if (object->nextInWorld) object->nextInWorld->prevInWorld = object->prevInWorld;
    // Cleared links make a second UnlinkObject return early and let LinkObject accept the record
    // again.
    object->nextInWorld = nullptr;
    object->prevInWorld = nullptr;
}

// ---------------------------------------------------------------------------
// The frame

int32_t PhysicsWorld::SubSteps(int32_t updateSpeed, float framesPerSecond, float* durations, int32_t max) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(framesPerSecond > 0.0f) || updateSpeed <= 0) return 0;
    const float dt = 1.0f / static_cast<float>(updateSpeed);
    // Splits one frame into sub-steps that add up to it. Update speed 60 at 40 frames gives 1.5:
    // one step of 1/60 and one of half that, together 1/40 s. At 120 frames it gives a single half
    // step.
    float n = static_cast<float>(updateSpeed) / framesPerSecond;
    int32_t count = 0;
    while (n > 0.0f) {
        // Entries past `max` are counted but not stored, so the result can exceed `max`. A null
        // array just yields the count.
        if (count < max && durations) durations[count] = n > 1.0f ? dt : n * dt;
        ++count;
        n -= 1.0f;
    }
    return count;
}

void PhysicsWorld::Step(Room* room, float framesPerSecond, bool followPaths) {
    ProfilerScope profile;
    if (!(framesPerSecond > 0.0f)) return;
    // Runs before the pause test, so paths advance and End of Path fires even in a paused world.
    if (followPaths) FollowPaths(room);
    if (m_paused) return;

    // Once per frame, ahead of all sub-steps, so the stored previous positions are those at the
    // start of the frame.
    PreStep();

    // Box2D takes any count: 0 or fewer simply solves nothing.
    const int32_t iterations = m_iterations;
    if (m_updateSpeed > 0) {
        const float dt = 1.0f / static_cast<float>(m_updateSpeed);
        // The same split as SubSteps; the two must stay in step for its durations to match what is
        // run here.
        float n = static_cast<float>(m_updateSpeed) / framesPerSecond;
        while (n > 0.0f) {
            const float step = n > 1.0f ? dt : n * dt;
            m_world->Step(step, iterations, iterations);
            const b2Vec2 gravity = m_world->GetGravity();
            // Particles move after the bodies of the same sub-step, so they are pushed out of
            // fixtures at their new places.
            m_particles.Step(m_world, step, gravity.x, gravity.y);
            // Particle indices shift here, so none may be kept across a sub-step.
            m_particles.Compact();
            n -= 1.0f;
        }
    }
    // Automatic clearing was turned off in Init: a force applied by a script acts through every
    // sub-step of the frame and is then dropped.
    m_world->ClearForces();

    // Goes before the collision events so that their scripts see instances at the positions just
    // solved.
    Sync();
    DispatchCollisions();
}

void PhysicsWorld::FollowPaths(Room* room) {
    if (!room) return;
    PhysicsRunnerServices& runner = PhysicsServices_Runner();
    for (CInstance* instance = room->activeInstances.first; instance;) {
        // Read before the event below, whose script may take this instance off the list.
        CInstance* next = instance->next;
        if (instance->pathTimeline && instance->pathTimeline->path_index >= 0) {
            if (instance->StepPath()) runner.PerformEvent(instance, instance, kEventOther, kPhysicsOtherEndOfPath);
            // Looked up after the event, because its script may have replaced or removed the
            // record.
            PhysicsObject* object = instance->physicsObject;
            b2Body* body = object ? object->Body() : nullptr;
            // A dynamic body is left to the solver; Sync then overwrites the position the path
            // gave its instance.
            if (body && body->GetType() != b2_dynamicBody && ScaleUsable(m_scale)) {
                // The body sits where the sync will put the instance back:
                // the instance less the body's rotated offset.
                const float angle = body->GetAngle();
                // The inverse of Sync. Instance (110, 50), offset (10, 0), angle 0 and scale 0.1
                // put the body at (10, 5); Sync returns 10 / 0.1 + 10 = 110.
                const float c = CrMath_CosF(angle), s = CrMath_SinF(angle);
                const float ox = object->OffsetX(), oy = object->OffsetY();
                const float x = (instance->x - (ox * c - oy * s)) * m_scale;
                const float y = (instance->y - (ox * s + oy * c)) * m_scale;
                if (Finite(x) && Finite(y)) {
                    body->SetTransform(b2Vec2(x, y), angle);
                    // SetTransform alone does not wake a sleeping body.
                    body->SetAwake(true);
                }
            }
        }
        instance = next;
    }
}

void PhysicsWorld::PreStep() {
    for (b2Body* body = m_world->GetBodyList(); body;) {
        // Deleting the record below destroys this body, so its successor has to be read first.
        b2Body* next = body->GetNext();
        CInstance* instance = BodyInstance(body);
        PhysicsObject* object = instance ? instance->physicsObject : nullptr;
        if (object && object->Body() == body) {
            if (instance->IsMarked()) {
                // Its record goes with the body: the instance will not step again.
                instance->physicsObject = nullptr;
                delete object;
            } else {
                const b2Vec2& p = body->GetPosition();
                object->SetPrevious(p.x, p.y);
            }
        }
        body = next;
    }
}

void PhysicsWorld::Sync() {
    // The positions below are divided by the scale, so 0 or NaN would ruin every instance's
    // coordinates.
    if (!ScaleUsable(m_scale)) return;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = BodyInstance(body);
        PhysicsObject* object = instance ? instance->physicsObject : nullptr;
        if (!object || object->Body() != body) continue;
        const float angle = body->GetAngle();
        float ox = object->OffsetX(), oy = object->OffsetY();
        if (ox != 0.0f || oy != 0.0f) {
            const float c = CrMath_CosF(angle), s = CrMath_SinF(angle);
            // Kept apart because the next line still needs the unrotated ox. Offset (10, 0) at a
            // quarter turn becomes (0, 10).
            const float rx = ox * c - oy * s;
            oy = ox * s + oy * c;
            ox = rx;
        }
        const b2Vec2& p = body->GetPosition();
        // The offset is in pixels, so it is added after the division, not before.
        instance->x = p.x / m_scale + ox;
        instance->y = p.y / m_scale + oy;
        // Radians become degrees with the sign turned, since image angles run the other way: a
        // body at pi / 2 gives -90.
        instance->SetImageAngle(-angle * 180.0f / kPhysicsPi);
        // x and y were written directly, so the bounding box and the spatial index have to be
        // told, or collision queries would use the old place.
        instance->instanceFlags |= kInstanceBBoxDirty;
        SpatialIndex_MarkMoved(instance);
    }
}

// ---------------------------------------------------------------------------
// Debug view

void PhysicsWorld::DrawDebug(uint32_t scriptFlags) {
    // The library asks the draw object for its flags during DebugDraw, so they are set first and
    // zeroed again afterwards.
    m_debugRender->SetFlags(PhysicsDebug_LibraryFlags(scriptFlags));
    m_world->DebugDraw();
    m_debugRender->SetFlags(0);
}
