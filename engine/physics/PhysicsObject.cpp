// Physics objects: an instance's body, its fixture ids and the per-body
// operations. Every value is checked before the library sees it, since the
// library's own checks abort the program.
#include "engine/physics/PhysicsObject.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/object/Instance.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Rejects NaN and both infinities in one test; the wider overloads fail as soon as one argument
// does.
bool Finite(float a) { return std::isfinite(a); }
bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }
bool Finite(float a, float b, float c, float d) { return Finite(a, b) && Finite(c, d); }

// Returns void so that setters can write "return Refuse(...)" and leave with their state
// untouched.
void Refuse(const wchar_t* what) { Physics_Message(what); }

// The library wakes with the sleep timer reset; static bodies stay asleep.
void Wake(b2Body* body) { body->SetAwake(true); }

}  // namespace

// Paired with the delete below: the block comes from the memory manager and has to go back to it,
// not to the C++ heap.
void* PhysicsObject::operator new(size_t size) { return MM_ALLOC(size, true); }
void PhysicsObject::operator delete(void* block) { MM_FREE(block); }

PhysicsObject::PhysicsObject(PhysicsWorld* world, CInstance* instance, b2Body* body, float offsetX, float offsetY,
                             int32_t category)
    : m_world(world), m_instance(instance), m_body(body), m_offsetX(offsetX), m_offsetY(offsetY),
      m_category(category) {
    // Starting from the body's own position means a new object shows no movement between previous
    // and current. Without a body both stay 0.
    if (body) {
        m_previousX = body->GetPosition().x;
        m_previousY = body->GetPosition().y;
    }
}

// Tears down in a fixed order: registered joints, the body, the world's list entry, the instance's
// pointer, then the fixture table. The table outlasts the body because ForgetFixture, used while
// Box2D destroys a body's fixtures, still edits it.
PhysicsObject::~PhysicsObject() {
    if (m_body && m_world) {
        // Each destroy can take gears on this body with it, so the list is
        // walked again from the start after every registered joint.
        for (;;) {
            PhysicsJoint* record = nullptr;
            for (b2JointEdge* edge = m_body->GetJointList(); edge; edge = edge->next) {
                record = PhysicsJoint_FindByJoint(edge->joint);
                if (record) break;
            }
            // Also stops when the registry refuses the joint; without that exit the same joint
            // would be found again and the loop would not end.
            if (!record || !PhysicsJoint_Destroy(m_world, record->id)) break;
        }
        m_world->DestroyBody(this);
        m_body = nullptr;
    }
    if (m_world) m_world->UnlinkObject(this);
    // Cleared only while it still points here, so an instance that already holds another object
    // keeps it.
    if (m_instance && m_instance->physicsObject == this) m_instance->physicsObject = nullptr;
    if (m_fixtures) MM_FREE(m_fixtures);
    m_fixtures = nullptr;
    m_fixtureCount = 0;
    m_fixtureCapacity = 0;
}

// ---------------------------------------------------------------------------
// Fixtures

int32_t PhysicsObject::AddFixture(b2Fixture* fixture) {
    // A detached object, a null fixture and a fixture of another body all give -1 and use up no
    // id.
    if (!m_body || !fixture || fixture->GetBody() != m_body) return -1;
    if (m_fixtureCount == m_fixtureCapacity) {
        // Capacity runs 4, 8, 16 and so on. The new block is held in a local first, so a failed
        // allocation leaves the old table and its count valid.
        const int32_t capacity = m_fixtureCapacity ? m_fixtureCapacity * 2 : 4;
        const size_t bytes = sizeof(FixtureSlot) * static_cast<size_t>(capacity);
        void* block = m_fixtures ? MM_REALLOC(m_fixtures, bytes) : MM_ALLOC(bytes, true);
        if (!block) return -1;
        m_fixtures = static_cast<FixtureSlot*>(block);
        m_fixtureCapacity = capacity;
    }
    // Ids come from their own counter, not from the count: after ids 0, 1, 2 and the removal of 1,
    // the next fixture gets 3.
    const int32_t id = m_nextFixtureId++;
    m_fixtures[m_fixtureCount++] = FixtureSlot{id, fixture};
    return id;
}

// Scans the whole table, because removal moves entries about and the ids are not kept in order.
b2Fixture* PhysicsObject::FindFixture(int32_t id) const {
    for (int32_t i = 0; i < m_fixtureCount; ++i)
        if (m_fixtures[i].id == id) return m_fixtures[i].fixture;
    return nullptr;
}

bool PhysicsObject::RemoveFixture(int32_t id) {
    if (m_body && m_body->GetWorld()->IsLocked()) return false;  // never inside a step: the library refuses
    for (int32_t i = 0; i < m_fixtureCount; ++i) {
        if (m_fixtures[i].id != id) continue;
        b2Fixture* fixture = m_fixtures[i].fixture;
        // Fills the hole with the last entry: slots 0, 1, 2 become 2, 1 when id 0 goes. Table
        // order therefore means nothing to callers.
        m_fixtures[i] = m_fixtures[--m_fixtureCount];
        if (m_body && fixture) {
            // The world has to drop its references while the pointer is still valid;
            // DestroyFixture frees the fixture.
            if (m_world) m_world->ForgetFixture(fixture);
            m_body->DestroyFixture(fixture);
        }
        return true;
    }
    return false;
}

// Makes no Box2D call, so it can run while the library is in the middle of destroying the body. An
// unlisted fixture changes nothing.
void PhysicsObject::ForgetFixture(const b2Fixture* fixture) {
    for (int32_t i = 0; i < m_fixtureCount; ++i) {
        if (m_fixtures[i].fixture == fixture) {
            m_fixtures[i] = m_fixtures[--m_fixtureCount];
            return;
        }
    }
}

// The library's float is widened, so a density set as 0.1 reads back as about 0.100000001.
double PhysicsObject::GetDensity(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetDensity() : 0.0;
}
double PhysicsObject::GetFriction(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetFriction() : 0.0;
}
double PhysicsObject::GetRestitution(int32_t id) const {
    const b2Fixture* f = FindFixture(id);
    return f ? f->GetRestitution() : 0.0;
}

void PhysicsObject::SetDensity(int32_t id, float density) {
    b2Fixture* f = FindFixture(id);
    if (!f || !m_body) return;
    if (!Finite(density) || density < 0.0f) return Refuse(L"physics: a density must be a finite value of 0 or more");
    // The recomputed mass must leave inertia about the centre, or the library aborts.
    if (m_body->GetType() == b2_dynamicBody) {
        // Tried with the new density before anything is stored, so a refusal leaves both fixture
        // and body as they were. Static and kinematic bodies skip it, having no mass in Box2D.
        const PhysicsMassCheck check = PhysicsFixture_CheckMass(m_body, f, density, nullptr, 0.0f);
        if (check == PhysicsMassCheck::kNotFinite)
            return Refuse(L"physics: that density makes the body's mass not finite");
        if (check == PhysicsMassCheck::kNoInertia)
            return Refuse(L"physics: that density leaves the body without rotational inertia");
    }
    // Box2D only stores the density here. ResetMassData turns it into mass, and the joint springs
    // must follow since their stiffness is derived from the masses.
    f->SetDensity(density);
    m_body->ResetMassData();
    PhysicsJoint_RefreshSprings(m_body);
}

void PhysicsObject::SetFriction(int32_t id, float friction) {
    b2Fixture* f = FindFixture(id);
    if (!f) return;
    if (!Finite(friction)) return Refuse(L"physics: a friction must be finite");
    // Box2D mixes two frictions as the square root of their product, so one negative value would
    // give NaN at a contact.
    f->SetFriction(friction < 0.0f ? 0.0f : friction);
}

void PhysicsObject::SetRestitution(int32_t id, float restitution) {
    b2Fixture* f = FindFixture(id);
    if (!f) return;
    if (!Finite(restitution)) return Refuse(L"physics: a restitution must be finite");
    f->SetRestitution(restitution);
}

// ---------------------------------------------------------------------------
// Forces

void PhysicsObject::ApplyForce(float pointX, float pointY, float forceX, float forceY) {
    // Tested before the values, so a bad force on a static or kinematic body is dropped without a
    // message.
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (!Finite(pointX, pointY, forceX, forceY)) return Refuse(L"physics: a force must be finite");
    Wake(m_body);
    // Acts until the next step and also turns the body when the point is off centre: a force of
    // (0, 10) one metre along +x from the centre adds a torque of 10.
    m_body->ApplyForce(b2Vec2(forceX, forceY), b2Vec2(pointX, pointY), true);
}

void PhysicsObject::ApplyImpulse(float pointX, float pointY, float impulseX, float impulseY) {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (!Finite(pointX, pointY, impulseX, impulseY)) return Refuse(L"physics: an impulse must be finite");
    Wake(m_body);
    // Changes velocity at once, without waiting for a step: an impulse of 6 on a mass of 2 adds 3
    // metres per second.
    m_body->ApplyLinearImpulse(b2Vec2(impulseX, impulseY), b2Vec2(pointX, pointY), true);
}

void PhysicsObject::ApplyLocalForce(float pointX, float pointY, float forceX, float forceY) {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (!Finite(pointX, pointY, forceX, forceY)) return Refuse(L"physics: a force must be finite");
    Wake(m_body);
    // The force is a direction and is only rotated, while the point is rotated and moved by the
    // body's position. With the body at 90 degrees, a local force (1, 0) becomes (0, 1).
    m_body->ApplyForce(m_body->GetWorldVector(b2Vec2(forceX, forceY)), m_body->GetWorldPoint(b2Vec2(pointX, pointY)),
                       true);
}

void PhysicsObject::ApplyLocalImpulse(float pointX, float pointY, float impulseX, float impulseY) {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (!Finite(pointX, pointY, impulseX, impulseY)) return Refuse(L"physics: an impulse must be finite");
    Wake(m_body);
    m_body->ApplyLinearImpulse(m_body->GetWorldVector(b2Vec2(impulseX, impulseY)),
                               m_body->GetWorldPoint(b2Vec2(pointX, pointY)), true);
}

void PhysicsObject::ApplyTorque(float torque) {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (!Finite(torque)) return Refuse(L"physics: a torque must be finite");
    Wake(m_body);
    m_body->ApplyTorque(torque, true);
}

void PhysicsObject::ApplyTorqueImpulse(float impulse) {
    if (!m_body || m_body->GetType() != b2_dynamicBody) return;
    if (!Finite(impulse)) return Refuse(L"physics: an angular impulse must be finite");
    Wake(m_body);
    m_body->ApplyAngularImpulse(impulse, true);
}

// ---------------------------------------------------------------------------
// State

void PhysicsObject::SetLinearVelocity(float vx, float vy) {
    if (!m_body) return;
    if (!Finite(vx, vy)) return Refuse(L"physics: a velocity must be finite");
    const bool moving = vx != 0.0f || vy != 0.0f;
    // The type must change first, because Box2D ignores a velocity given to a static body. A zero
    // velocity leaves the body static.
    if (moving && m_body->GetType() == b2_staticBody) m_body->SetType(b2_kinematicBody);
    if (m_body->GetType() != b2_staticBody) m_body->SetLinearVelocity(b2Vec2(vx, vy));
    Wake(m_body);
}

void PhysicsObject::SetAngularVelocity(float degreesPerSecond) {
    if (!m_body) return;
    if (!Finite(degreesPerSecond)) return Refuse(L"physics: an angular velocity must be finite");
    // Converted to radians, so 180 becomes pi. Unlike a linear velocity, a spin does not turn a
    // static body kinematic.
    if (m_body->GetType() != b2_staticBody) m_body->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
    Wake(m_body);
}

void PhysicsObject::SetPosition(float x, float y) {
    if (!m_body) return;
    if (!Finite(x, y)) return Refuse(L"physics: a position must be finite");
    // Box2D does not allow transforms to change during a step, so a call made from inside one is
    // dropped.
    if (m_body->GetWorld()->IsLocked()) return;
    m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
    Wake(m_body);
}

void PhysicsObject::SetRotation(float degrees) {
    if (!m_body) return;
    if (!Finite(degrees)) return Refuse(L"physics: an angle must be finite");
    if (m_body->GetWorld()->IsLocked()) return;
    m_body->SetTransform(m_body->GetPosition(), degrees * kPhysicsPi / 180.0f);
    Wake(m_body);
}

void PhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {
    if (!m_body) return;
    if (!Finite(mass, centreX, centreY, inertia)) return Refuse(L"physics: mass properties must be finite");
    if (m_body->GetWorld()->IsLocked()) return;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // The library takes a mass of 0 or less as 1 and then needs inertia left
    // about the centre; an inertia that would leave none is dropped.
    const float usedMass = mass > 0.0f ? mass : 1.0f;
    // The given inertia is about the body's origin. With mass 2 and centre (1, 0), an inertia of 3
    // leaves 1 and is kept, while 2 leaves 0 and is dropped. Fixed-rotation bodies skip the test,
    // as Box2D does not use their inertia.
    if (inertia > 0.0f && !m_body->IsFixedRotation() &&
        !(inertia - usedMass * b2Dot(data.center, data.center) > 0.0f)) {
        Refuse(L"physics: the rotational inertia is too small for that centre of mass; it is ignored");
        data.I = 0.0f;
    }
    m_body->SetMassData(&data);
    PhysicsJoint_RefreshSprings(m_body);
}
