// An instance's part in a physics world: one Box2D body, the pixel offset
// between the instance's origin and the body, and the fixtures bound to the
// body under small per-instance ids (0, 1, 2 ... never reused on the body).
//
// Made by PhysicsWorld::CreateBody; the instance holds the pointer
// (CInstance::physicsObject) and the world lists it. The object always acts
// on its own world (the one that made it). Deleting the object destroys its
// joints through the registry (gears first), then its body in its world, and
// unlinks it from the world. The body's user data is the instance.
//
// Units: positions metres, angles degrees where the name says so (converted
// without the image-angle sign flip), forces and impulses newtons.
#pragma once

#include <cstddef>
#include <cstdint>

class b2Body;
class b2Fixture;
class CInstance;
class PhysicsWorld;

class PhysicsObject {
public:
    PhysicsObject(PhysicsWorld* world, CInstance* instance, b2Body* body, float offsetX, float offsetY,
                  int32_t category);
    ~PhysicsObject();
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    PhysicsWorld* World() const { return m_world; }
    CInstance* Instance() const { return m_instance; }
    b2Body* Body() const { return m_body; }
    float OffsetX() const { return m_offsetX; }  // pixels, before rotation
    float OffsetY() const { return m_offsetY; }
    int32_t CategorySlot() const { return m_category; }  // -1 none
    float PreviousX() const { return m_previousX; }      // metres
    float PreviousY() const { return m_previousY; }
    void SetPrevious(float x, float y) {
        m_previousX = x;
        m_previousY = y;
    }
    // The body went with its world or the pre-step pass: no Box2D call is
    // made through this object any more.
    void DetachBody() { m_body = nullptr; }

    // --- fixtures ---------------------------------------------------------------
    // Registers a fixture of this body under the next id; -1 when it is not
    // one of the body's fixtures.
    int32_t AddFixture(b2Fixture* fixture);
    b2Fixture* FindFixture(int32_t id) const;
    // Forgets the fixture on the contact stack, destroys it on the body and
    // drops the id; false for an unknown id.
    bool RemoveFixture(int32_t id);
    // Box2D is destroying the fixture with the body: only the table entry goes.
    void ForgetFixture(const b2Fixture* fixture);
    int32_t FixtureCount() const { return m_fixtureCount; }

    // 0 for unknown ids.
    double GetDensity(int32_t id) const;
    double GetFriction(int32_t id) const;
    double GetRestitution(int32_t id) const;
    // Unknown ids ignored; SetDensity recomputes the body's mass. Negative
    // density and non-finite values refused; negative friction becomes 0.
    void SetDensity(int32_t id, float density);
    void SetFriction(int32_t id, float friction);
    void SetRestitution(int32_t id, float restitution);

    // --- forces (dynamic bodies only; the body is woken first) --------------------
    void ApplyForce(float pointX, float pointY, float forceX, float forceY);        // world point, metres
    void ApplyImpulse(float pointX, float pointY, float impulseX, float impulseY);
    void ApplyLocalForce(float pointX, float pointY, float forceX, float forceY);   // body frame
    void ApplyLocalImpulse(float pointX, float pointY, float impulseX, float impulseY);
    void ApplyTorque(float torque);
    void ApplyTorqueImpulse(float impulse);

    // --- state -----------------------------------------------------------------
    // A non-zero velocity on a static body makes it kinematic first.
    void SetLinearVelocity(float vx, float vy);          // metres per second
    void SetAngularVelocity(float degreesPerSecond);
    void SetPosition(float x, float y);                  // metres, angle kept, woken
    void SetRotation(float degrees);                     // position kept, woken
    // Mass <= 0 leaves Box2D's 1; an inertia that would leave nothing about
    // the centre (inertia - mass x |centre|^2 <= 0) is dropped (0 passed);
    // non-finite values refuse the call.
    void SetMassData(float mass, float centreX, float centreY, float inertia);

    // Fixtures and joints of this body in the current draw state, every
    // coordinate times `factor` (1 / scale from the built-in). PhysicsDebugRender.cpp.
    void DebugDraw(float factor) const;

    // The world's list of its objects.
    PhysicsObject* nextInWorld = nullptr;
    PhysicsObject* prevInWorld = nullptr;

private:
    struct FixtureSlot {
        int32_t id;
        b2Fixture* fixture;
    };

    PhysicsWorld* m_world;
    CInstance* m_instance;
    b2Body* m_body;
    float m_offsetX, m_offsetY;
    float m_previousX = 0.0f, m_previousY = 0.0f;
    int32_t m_category;
    int32_t m_nextFixtureId = 0;
    // Bodies hold a handful of fixtures: a small grow-only array searched by id.
    FixtureSlot* m_fixtures = nullptr;
    int32_t m_fixtureCount = 0;
    int32_t m_fixtureCapacity = 0;
};
