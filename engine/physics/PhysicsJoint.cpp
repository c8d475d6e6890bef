// Joints: skeleton with neutral results (no joint is ever made).
#include "engine/physics/PhysicsJoint.h"

#include "engine/physics/PhysicsWorld.h"

void PhysicsJoint::EnableMotor(bool on) {}
double PhysicsJoint::GetValue(int32_t property) const { return 0.0; }
void PhysicsJoint::SetValue(int32_t property, double value) {}

PhysicsJoint* PhysicsJoint_Create(PhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind) {
    return nullptr;
}
PhysicsJoint* PhysicsJoint_Find(int32_t id) { return nullptr; }
PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) { return nullptr; }
bool PhysicsJoint_Destroy(PhysicsWorld* world, int32_t id) { return false; }
void PhysicsJoint_Forget(b2Joint* joint) {}
void PhysicsJoint_DestroyGearsOf(b2Joint* joint) {}
void PhysicsJoint_ForgetWorld(PhysicsWorld* world, bool destroyJoints) {}
void PhysicsJoint_FreeAll() {}
int32_t PhysicsJoint_LastId() { return 0; }

// The world's creation operations, one per kind.
int32_t PhysicsWorld::CreateDistanceJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsDistanceJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreateRopeJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsRopeJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreateRevoluteJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsRevoluteJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreatePrismaticJoint(PhysicsObject* a, PhysicsObject* b,
                                           const PhysicsPrismaticJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreatePulleyJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsPulleyJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreateGearJoint(PhysicsObject* a, PhysicsObject* b, int32_t joint1, int32_t joint2,
                                      float ratio) {
    return -1;
}
int32_t PhysicsWorld::CreateWheelJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsWheelJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreateWeldJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsWeldJointArgs& args) {
    return -1;
}
int32_t PhysicsWorld::CreateFrictionJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsFrictionJointArgs& args) {
    return -1;
}
