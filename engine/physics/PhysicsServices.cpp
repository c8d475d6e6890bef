// The seams between physics and the engine: the room services' worlds, the
// runner's step hook, instances' bodies and the phy_* variables.
#include "engine/physics/PhysicsServices.h"

#include <cmath>

#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/variable/VariableServices.h"

namespace {

// Static storage outlives every installed runner, so the module always has something to fall back
// on.
PhysicsRunnerServices g_defaultRunner;
// Holds a valid pointer at all times: PhysicsServices_SetRunner swaps a null for the defaults,
// which is why PhysicsServices_Runner can return a reference untested.
PhysicsRunnerServices* g_runner = &g_defaultRunner;
PhysicsMessageHook g_messageHook = nullptr;

bool Finite(float v) { return std::isfinite(v); }

// Instances' physics: fixture definitions for an object's physics settings,
// the bind, and the object records. A record always goes with its own world.
class EngineInstancePhysics final : public InstancePhysics {
public:
    // Answers 0 without a world, while the variable services below answer 1 in the same case.
    float WorldScale(PhysicsWorld* world) override { return world ? world->Scale() : 0.0f; }
    PhysicsFixture* CreateFixture() override { return PhysicsFixture_Create(); }
    void SetCircleShape(PhysicsFixture* fixture, float radius) override {
        if (fixture) fixture->SetCircleShape(radius);
    }
    void SetPolygonShape(PhysicsFixture* fixture) override {
        if (fixture) fixture->SetPolygonShape();
    }
    void AddPolygonPoint(PhysicsFixture* fixture, float px, float py) override {
        if (fixture) fixture->AddPoint(px, py);
    }
    void ApplySettings(PhysicsFixture* fixture, const PhysicsFixtureSettings& settings) override {
        if (!fixture) return;
        fixture->SetLinearDamping(settings.linearDamping);
        fixture->SetAngularDamping(settings.angularDamping);
        fixture->SetAwake(settings.awake);
        // The fixture call takes no argument, so a false setting changes nothing and leaves the
        // fixture as it was.
        if (settings.kinematic) fixture->SetKinematic();
        fixture->SetFriction(settings.friction);
        fixture->SetRestitution(settings.restitution);
        fixture->SetDensity(settings.density);
        fixture->SetSensor(settings.sensor);
        fixture->SetCollisionGroup(settings.collisionGroup);
    }
    void CreateBody(PhysicsWorld* world, PhysicsFixture* fixture, CInstance* instance, float offsetX,
                    float offsetY) override {
        // With any of the three missing no body is made and nothing is reported. The fixture
        // definition is not released here; that is left to FreeFixture.
        if (world && fixture && instance) world->CreateBody(fixture, instance, offsetX, offsetY);
    }
    void FreeFixture(PhysicsFixture* fixture) override {
        if (fixture) PhysicsFixture_Delete(fixture->Id());
    }
    // The instance drops its link after this call, so the record goes too:
    // its body leaves the world that made it, not the `world` passed.
    void DestroyBody(PhysicsWorld* world, PhysicsObject* object) override { delete object; }
    // Deletes the record without touching the instance's physicsObject, so the caller has to drop
    // that pointer itself. A null record is harmless.
    void DeleteObject(PhysicsObject* object) override { delete object; }
};

class EngineVariablePhysics final : public VariablePhysicsServices {
public:
    float WorldScale(PhysicsWorld* world) override { return world ? world->Scale() : 1.0f; }

    // False means no record or no body, and then `out` is left as it came. Values stay in Box2D's
    // units, metres and radians; nothing is scaled here.
    bool GetBody(PhysicsObject* object, PhysicsBodyState& out) override {
        const b2Body* body = object ? object->Body() : nullptr;
        if (!body) return false;
        // The flags below are only ever OR-ed in, so a state reused by the caller must be emptied
        // first or old bits would survive.
        out = PhysicsBodyState{};
        out.positionX = body->GetPosition().x;
        out.positionY = body->GetPosition().y;
        // The previous position comes from the record, not the body: PhysicsWorld::PreStep stores
        // it before the sub-steps, so the difference to the current position covers the whole
        // frame.
        out.previousX = object->PreviousX();
        out.previousY = object->PreviousY();
        out.angle = body->GetAngle();
        out.worldCentreX = body->GetWorldCenter().x;
        out.worldCentreY = body->GetWorldCenter().y;
        out.localCentreX = body->GetLocalCenter().x;
        out.localCentreY = body->GetLocalCenter().y;
        out.velocityX = body->GetLinearVelocity().x;
        out.velocityY = body->GetLinearVelocity().y;
        out.angularVelocity = body->GetAngularVelocity();
        // Read before the inertia, which needs it: by the parallel axis theorem mass times squared
        // distance comes off. Mass 2, local centre (3, 0) and 20 about the origin give 20 - 2 x 9
        // = 2 about the centre.
        out.mass = body->GetMass();
        // Box2D gives the inertia about the body origin.
        out.inertia = body->GetInertia() - out.mass * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
        out.linearDamping = body->GetLinearDamping();
        out.angularDamping = body->GetAngularDamping();
        switch (body->GetType()) {
            case b2_staticBody: out.type = kPhysicsBodyStatic; break;
            case b2_kinematicBody: out.type = kPhysicsBodyKinematic; break;
            default: out.type = kPhysicsBodyDynamic; break;
        }
        if (body->IsAwake()) out.flags |= kPhysicsBodyAwake;
        if (body->IsBullet()) out.flags |= kPhysicsBodyBullet;
        if (body->IsFixedRotation()) out.flags |= kPhysicsBodyFixedRotation;
        if (body->IsEnabled()) out.flags |= kPhysicsBodyActive;
        return true;
    }

    // Box2D refuses these while its world steps; scripts never run then.
    void SetActive(PhysicsObject* object, bool active) override {
        // Disabling also destroys the body's contacts and takes its fixtures out of the
        // broad-phase; the body itself and its settings stay.
        if (b2Body* body = Body(object)) body->SetEnabled(active);
    }
    void SetFixedRotation(PhysicsObject* object, bool fixed) override {
        // A change makes Box2D zero the angular velocity and recompute the mass data, so spin set
        // earlier is lost.
        if (b2Body* body = Body(object)) body->SetFixedRotation(fixed);
    }
    void SetBullet(PhysicsObject* object, bool bullet) override {
        if (b2Body* body = Body(object)) body->SetBullet(bullet);
    }
    void SetRotation(PhysicsObject* object, float degrees) override {
        // Goes through the record because the argument is in degrees, while b2Body works in
        // radians. The body test keeps a record without a body out of the call.
        if (Body(object)) object->SetRotation(degrees);
    }
    void SetAngularVelocity(PhysicsObject* object, float degreesPerSecond) override {
        if (Body(object)) object->SetAngularVelocity(degreesPerSecond);
    }
    void SetLinearDamping(PhysicsObject* object, float damping) override {
        // The body is tested first, so a missing one raises no message about the value. A damping
        // of -0.5 becomes 0; NaN leaves the old damping in place.
        if (b2Body* body = Body(object); body && Damping(damping)) body->SetLinearDamping(damping < 0.0f ? 0.0f : damping);
    }
    void SetAngularDamping(PhysicsObject* object, float damping) override {
        if (b2Body* body = Body(object); body && Damping(damping)) body->SetAngularDamping(damping < 0.0f ? 0.0f : damping);
    }
    void SetLinearVelocity(PhysicsObject* object, float vx, float vy) override {
        if (Body(object)) object->SetLinearVelocity(vx, vy);
    }
    void SetPosition(PhysicsObject* object, float x, float y) override {
        if (Body(object)) object->SetPosition(x, y);
    }

    int32_t ContactCount(PhysicsWorld* world, CInstance* instance) override {
        return world ? world->GetContactCount(instance) : 0;
    }
    bool ContactPoint(PhysicsWorld* world, CInstance* instance, int32_t n, float& x, float& y) override {
        // Without a world x and y are left unwritten, so callers must look at the result first.
        return world && world->GetContactPoint(instance, n, x, y);
    }
    bool ContactNormal(PhysicsWorld* world, CInstance* instance, int32_t n, float& x, float& y) override {
        return world && world->GetContactNormal(instance, n, x, y);
    }

private:
    static b2Body* Body(PhysicsObject* object) { return object ? object->Body() : nullptr; }
    // Negative damping is clamped to 0; a non-finite one is refused.
    static bool Damping(float damping) {
        // Only the finite test happens here; the two callers clamp for themselves. Minus infinity
        // is therefore refused with a message, not turned into 0.
        if (Finite(damping)) return true;
        Physics_Message(L"physics damping must be finite");
        return false;
    }
};

EngineInstancePhysics g_instancePhysics;
EngineVariablePhysics g_variablePhysics;
InstancePhysics* g_oldInstancePhysics = nullptr;
VariablePhysicsServices* g_oldVariablePhysics = nullptr;
bool g_installed = false;

}  // namespace

PhysicsRunnerServices* PhysicsServices_SetRunner(PhysicsRunnerServices* services) {
    // The defaults are reported as null, so handing the result back to this function later
    // restores exactly the earlier state.
    PhysicsRunnerServices* old = g_runner == &g_defaultRunner ? nullptr : g_runner;
    g_runner = services ? services : &g_defaultRunner;
    return old;
}
PhysicsRunnerServices& PhysicsServices_Runner() { return *g_runner; }

InstancePhysics& Physics_InstancePhysics() { return g_instancePhysics; }
VariablePhysicsServices& Physics_VariableServices() { return g_variablePhysics; }

void Physics_InstallServices(bool on) {
    // A second install would save our own services as the old ones, and the removal would then put
    // them back instead of the originals.
    if (on == g_installed) return;
    g_installed = on;
    if (on) {
        g_oldInstancePhysics = Instance_SetPhysics(&g_instancePhysics);
        g_oldVariablePhysics = VariableServices_SetPhysics(&g_variablePhysics);
    } else {
        // Puts back whatever was present at install time. Replacements therefore nest: one
        // installed after ours has to come off first, or it is overwritten here.
        Instance_SetPhysics(g_oldInstancePhysics);
        VariableServices_SetPhysics(g_oldVariablePhysics);
        g_oldInstancePhysics = nullptr;
        g_oldVariablePhysics = nullptr;
    }
}

PhysicsWorld* PhysicsRoom_CreateWorld(float pixelsToMetres, int32_t framesPerSecond) {
    return new PhysicsWorld(pixelsToMetres, framesPerSecond);
}
void PhysicsRoom_SetGravity(PhysicsWorld* world, float gravityX, float gravityY) {
    if (world) world->SetGravity(gravityX, gravityY);
}
// The copy takes scale, update speed, iterations and gravity only; it starts with no bodies,
// joints or particles. The caller owns the result.
PhysicsWorld* PhysicsRoom_CopyWorld(const PhysicsWorld* source) { return source ? new PhysicsWorld(*source) : nullptr; }
void PhysicsRoom_DestroyWorld(PhysicsWorld* world) { delete world; }

void Physics_StepHook(PhysicsWorld* world, float rate, bool anyPath) {
    // The room is used only to walk instances with paths; the world stepped is the one passed in.
    if (world) world->Step(CurrentRoom, rate, anyPath);
}

void Physics_Init(PhysicsMessageHook hook) {
    g_messageHook = hook;
    // The text goes to the runner services installed at this moment, so those have to be set
    // before this call.
    PhysicsServices_Runner().SetMessageContext("");
}
void Physics_Message(const wchar_t* message) {
    if (g_messageHook) g_messageHook(false, message);
}

void Physics_Shutdown() {
    PhysicsFixture_FreeAll();
    PhysicsJoint_FreeAll();
    // Cleared last, so a message raised while the definitions and joints are freed can still be
    // delivered.
    g_messageHook = nullptr;
}
