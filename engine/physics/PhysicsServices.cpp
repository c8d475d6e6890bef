// The seams between physics and the engine: skeleton implementations that
// give no bodies and no worlds.
#include "engine/physics/PhysicsServices.h"

#include "engine/object/Instance.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/variable/VariableServices.h"

namespace {

PhysicsRunnerServices g_defaultRunner;
PhysicsRunnerServices* g_runner = &g_defaultRunner;
PhysicsMessageHook g_messageHook = nullptr;

class NoInstancePhysics final : public InstancePhysics {
public:
    float WorldScale(PhysicsWorld* world) override { return world ? world->Scale() : 0.0f; }
    PhysicsFixture* CreateFixture() override { return nullptr; }
    void SetCircleShape(PhysicsFixture* fixture, float radius) override {}
    void SetPolygonShape(PhysicsFixture* fixture) override {}
    void AddPolygonPoint(PhysicsFixture* fixture, float px, float py) override {}
    void ApplySettings(PhysicsFixture* fixture, const PhysicsFixtureSettings& settings) override {}
    void CreateBody(PhysicsWorld* world, PhysicsFixture* fixture, CInstance* instance, float offsetX,
                    float offsetY) override {}
    void FreeFixture(PhysicsFixture* fixture) override {}
    void DestroyBody(PhysicsWorld* world, PhysicsObject* object) override {}
    void DeleteObject(PhysicsObject* object) override {}
};

class NoVariablePhysics final : public VariablePhysicsServices {};

NoInstancePhysics g_instancePhysics;
NoVariablePhysics g_variablePhysics;

}  // namespace

PhysicsRunnerServices* PhysicsServices_SetRunner(PhysicsRunnerServices* services) {
    PhysicsRunnerServices* old = g_runner == &g_defaultRunner ? nullptr : g_runner;
    g_runner = services ? services : &g_defaultRunner;
    return old;
}
PhysicsRunnerServices& PhysicsServices_Runner() { return *g_runner; }

InstancePhysics& Physics_InstancePhysics() { return g_instancePhysics; }
VariablePhysicsServices& Physics_VariableServices() { return g_variablePhysics; }

void Physics_InstallServices(bool on) {}

PhysicsWorld* PhysicsRoom_CreateWorld(float pixelsToMetres, int32_t framesPerSecond) {
    return new PhysicsWorld(pixelsToMetres, framesPerSecond);
}
void PhysicsRoom_SetGravity(PhysicsWorld* world, float gravityX, float gravityY) {
    if (world) world->SetGravity(gravityX, gravityY);
}
PhysicsWorld* PhysicsRoom_CopyWorld(const PhysicsWorld* source) { return source ? new PhysicsWorld(*source) : nullptr; }
void PhysicsRoom_DestroyWorld(PhysicsWorld* world) { delete world; }

void Physics_StepHook(PhysicsWorld* world, float rate, bool anyPath) {}

void Physics_Init(PhysicsMessageHook hook) { g_messageHook = hook; }
void Physics_Message(const wchar_t* message) {
    if (g_messageHook) g_messageHook(false, message);
}

void Physics_Shutdown() {}
