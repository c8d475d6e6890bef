// Physics particles: skeleton with neutral results (no particle is ever made).
#include "engine/physics/PhysicsParticles.h"

#include "engine/physics/PhysicsWorld.h"

PhysicsParticleSystem::PhysicsParticleSystem() = default;
PhysicsParticleSystem::~PhysicsParticleSystem() = default;

void PhysicsParticleSystem::SetRadius(float metres) {}
void PhysicsParticleSystem::SetDensity(float density) {}
void PhysicsParticleSystem::SetDamping(float damping) {}
void PhysicsParticleSystem::SetGravityScale(float scale) {}
void PhysicsParticleSystem::SetMaxCount(int32_t count) {}

int32_t PhysicsParticleSystem::Create(uint32_t flags, float x, float y, float vx, float vy,
                                      PhysicsParticleColour colour, int32_t category) {
    return -1;
}
void PhysicsParticleSystem::Destroy(int32_t index) {}
void PhysicsParticleSystem::DestroyInBox(float x, float y, float halfWidth, float halfHeight) {}
void PhysicsParticleSystem::DestroyInCircle(float x, float y, float radius) {}
void PhysicsParticleSystem::DestroyInPolygon(const float* xy, int32_t count) {}
void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags) {}
void PhysicsParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {}

int32_t PhysicsParticleSystem::EndGroup() { return -1; }
void PhysicsParticleSystem::JoinGroups(int32_t slotA, int32_t slotB) {}
void PhysicsParticleSystem::DestroyGroup(int32_t slot) {}
const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) const { return nullptr; }
void PhysicsParticleSystem::SetGroupFlags(int32_t slot, uint32_t flags) {}

void PhysicsParticleSystem::Step(b2World* world, float dt, float gravityX, float gravityY) {}
void PhysicsParticleSystem::Compact() {}
void PhysicsParticleSystem::Clear() {}
void PhysicsParticleSystem::WriteData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end,
                                      float scale) const {}
void PhysicsParticleSystem::Reserve(int32_t capacity) {}

// The world's script-facing particle operations (pixels and degrees in).
int32_t PhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                     float alpha, int32_t category) {
    return -1;
}
void PhysicsWorld::DestroyParticle(int32_t index) {}
void PhysicsWorld::DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight) {}
void PhysicsWorld::DestroyParticlesInCircle(float x, float y, float radius) {}
void PhysicsWorld::DestroyParticlesInPolygon(const float* xy, int32_t count) {}
void PhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) {}
void PhysicsWorld::SetCategoryFlags(int32_t category, uint32_t flags) {}
int32_t PhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                         float vy, float angularVelocity, uint32_t colour, float alpha,
                                         float strength, int32_t category) {
    return category;
}
void PhysicsWorld::SetGroupCircle(float radius) {}
void PhysicsWorld::SetGroupBox(float halfWidth, float halfHeight) {}
void PhysicsWorld::SetGroupPolygon() {}
void PhysicsWorld::AddGroupPoint(float x, float y) {}
int32_t PhysicsWorld::EndParticleGroup() { return -1; }
void PhysicsWorld::JoinParticleGroups(int32_t slotA, int32_t slotB) {}
void PhysicsWorld::DestroyParticleGroup(int32_t slot) {}
void PhysicsWorld::SetGroupFlags(int32_t slot, uint32_t flags) {}
void PhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end) {}
void PhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame) {}
void PhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame,
                                    float xscale, float yscale, float angle, uint32_t colour, float alpha) {}
