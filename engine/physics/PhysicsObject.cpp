// Physics objects: skeleton with neutral results.
#include "engine/physics/PhysicsObject.h"

PhysicsObject::PhysicsObject(PhysicsWorld* world, CInstance* instance, b2Body* body, float offsetX, float offsetY,
                             int32_t category)
    : m_world(world), m_instance(instance), m_body(body), m_offsetX(offsetX), m_offsetY(offsetY),
      m_category(category) {}

PhysicsObject::~PhysicsObject() = default;

int32_t PhysicsObject::AddFixture(b2Fixture* fixture) { return -1; }
b2Fixture* PhysicsObject::FindFixture(int32_t id) const { return nullptr; }
bool PhysicsObject::RemoveFixture(int32_t id) { return false; }
void PhysicsObject::ForgetFixture(const b2Fixture* fixture) {}

double PhysicsObject::GetDensity(int32_t id) const { return 0.0; }
double PhysicsObject::GetFriction(int32_t id) const { return 0.0; }
double PhysicsObject::GetRestitution(int32_t id) const { return 0.0; }
void PhysicsObject::SetDensity(int32_t id, float density) {}
void PhysicsObject::SetFriction(int32_t id, float friction) {}
void PhysicsObject::SetRestitution(int32_t id, float restitution) {}

void PhysicsObject::ApplyForce(float pointX, float pointY, float forceX, float forceY) {}
void PhysicsObject::ApplyImpulse(float pointX, float pointY, float impulseX, float impulseY) {}
void PhysicsObject::ApplyLocalForce(float pointX, float pointY, float forceX, float forceY) {}
void PhysicsObject::ApplyLocalImpulse(float pointX, float pointY, float impulseX, float impulseY) {}
void PhysicsObject::ApplyTorque(float torque) {}
void PhysicsObject::ApplyTorqueImpulse(float impulse) {}

void PhysicsObject::SetLinearVelocity(float vx, float vy) {}
void PhysicsObject::SetAngularVelocity(float degreesPerSecond) {}
void PhysicsObject::SetPosition(float x, float y) {}
void PhysicsObject::SetRotation(float degrees) {}
void PhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {}
