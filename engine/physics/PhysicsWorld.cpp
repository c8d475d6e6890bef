// The physics world: skeleton with neutral results; the world owns its
// b2World from the start so rooms can already make and free worlds.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsDebugRender.h"

// ---------------------------------------------------------------------------
// Contact filter

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) { return false; }

// ---------------------------------------------------------------------------
// World

PhysicsWorld::PhysicsWorld(float scale, int32_t updateSpeed) {
    Init(scale, updateSpeed, kPhysicsDefaultIterations, b2Vec2(kPhysicsDefaultGravityX, kPhysicsDefaultGravityY));
}

PhysicsWorld::PhysicsWorld(const PhysicsWorld& other) {
    Init(other.m_scale, other.m_updateSpeed, other.m_iterations, other.Gravity());
}

PhysicsWorld::~PhysicsWorld() { delete m_world; }

void PhysicsWorld::Init(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity) {
    m_scale = scale;
    m_updateSpeed = updateSpeed;
    m_iterations = iterations;
    m_world = new b2World(gravity);
}

void PhysicsWorld::SetGravity(float gx, float gy) {}
b2Vec2 PhysicsWorld::Gravity() const { return m_world ? m_world->GetGravity() : b2Vec2(0.0f, 0.0f); }

int32_t PhysicsWorld::AssignCategory(int32_t objectIndex) { return -1; }
void PhysicsWorld::RefreshFilters() {}

void PhysicsWorld::DestroyBody(PhysicsObject* object) {}
void PhysicsWorld::LinkObject(PhysicsObject* object) {}
void PhysicsWorld::UnlinkObject(PhysicsObject* object) {}

void PhysicsWorld::Step(Room* room, float framesPerSecond, bool followPaths) {}
int32_t PhysicsWorld::SubSteps(int32_t updateSpeed, float framesPerSecond, float* durations, int32_t max) { return 0; }
void PhysicsWorld::FollowPaths(Room* room) {}
void PhysicsWorld::PreStep() {}
void PhysicsWorld::Sync() {}

void PhysicsWorld::DrawDebug(uint32_t scriptFlags) {}
