// Contacts recorded during the sub-steps and their dispatch as collision
// events: skeleton with neutral results.
#include "engine/physics/PhysicsWorld.h"

// ---------------------------------------------------------------------------
// Listeners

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
// The world's contact members

void PhysicsWorld::RecordContact(b2Contact* contact) {}
void PhysicsWorld::ForgetFixture(const b2Fixture* fixture) { m_contacts.ForgetFixture(fixture); }
void PhysicsWorld::DispatchCollisions() {}
int32_t PhysicsWorld::GetContactCount(const CInstance* instance) const { return 0; }
bool PhysicsWorld::GetContactPoint(const CInstance* instance, int32_t index, float& x, float& y) const { return false; }
bool PhysicsWorld::GetContactNormal(const CInstance* instance, int32_t index, float& x, float& y) const { return false; }
