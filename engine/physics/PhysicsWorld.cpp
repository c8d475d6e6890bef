// The physics world: skeleton with neutral results; the world owns its
// b2World from the start so rooms can already make and free worlds.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsDebugRender.h"

// ---------------------------------------------------------------------------
// Filter and listeners

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) { return false; }

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->RecordContact(contact);
}
void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    m_world->RecordContact(contact);
}

void CRunnerDestructionListener::SayGoodbye(b2Joint* joint) { PhysicsJoint_Forget(joint); }
void CRunnerDestructionListener::SayGoodbye(b2Fixture* fixture) { m_world->ForgetFixture(fixture); }

// ---------------------------------------------------------------------------
// Contact stack

PhysicsContactStack::PhysicsContactStack() = default;
PhysicsContactStack::~PhysicsContactStack() {
    delete[] m_entries;
    delete[] m_index;
}
PhysicsContactEntry* PhysicsContactStack::Find(const b2Fixture* a, const b2Fixture* b) { return nullptr; }
PhysicsContactEntry* PhysicsContactStack::Push(b2Fixture* a, b2Fixture* b) { return nullptr; }
PhysicsContactEntry* PhysicsContactStack::Pop() { return nullptr; }
void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {}
void PhysicsContactStack::Clear() {
    m_count = 0;
    for (int32_t i = 0; i < m_indexSize; ++i) m_index[i] = 0;
}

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

int32_t PhysicsWorld::CreateBody(PhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY) {
    return -1;
}
void PhysicsWorld::DestroyBody(PhysicsObject* object) {}
bool PhysicsWorld::TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle) { return false; }
void PhysicsWorld::LinkObject(PhysicsObject* object) {}
void PhysicsWorld::UnlinkObject(PhysicsObject* object) {}

void PhysicsWorld::Step(Room* room, float framesPerSecond, bool followPaths) {}
int32_t PhysicsWorld::SubSteps(int32_t updateSpeed, float framesPerSecond, float* durations, int32_t max) { return 0; }
void PhysicsWorld::FollowPaths(Room* room) {}
void PhysicsWorld::PreStep() {}
void PhysicsWorld::Sync() {}

void PhysicsWorld::RecordContact(b2Contact* contact) {}
void PhysicsWorld::ForgetFixture(const b2Fixture* fixture) { m_contacts.ForgetFixture(fixture); }
void PhysicsWorld::DispatchCollisions() {}
int32_t PhysicsWorld::GetContactCount(const CInstance* instance) const { return 0; }
bool PhysicsWorld::GetContactPoint(const CInstance* instance, int32_t index, float& x, float& y) const { return false; }
bool PhysicsWorld::GetContactNormal(const CInstance* instance, int32_t index, float& x, float& y) const { return false; }

void PhysicsWorld::DrawDebug(uint32_t scriptFlags) {}
