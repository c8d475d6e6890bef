// Joints between the bodies of two instances: the run-wide registry that
// hands scripts their integer ids, the creation arguments of each kind, and
// the property table behind physics_joint_get_value / set_value.
//
// Ids start at 1 and are never reused. A record belongs to the world that
// made it and always acts on that world. The b2Joint's user data holds its
// record's id, so a joint is found from Box2D in one step, and a joint whose
// record has gone finds nothing instead of a freed record.
//
// Box2D has no rope joint: a rope is a b2DistanceJoint with minLength 0 and
// maxLength L; the record keeps the script's kind. Springs take stiffness and
// damping in Box2D: the record keeps frequency (Hz) and damping ratio and
// converts with b2LinearStiffness / b2AngularStiffness whenever they or the
// bodies' masses are set.
//
// A gear joint holds raw pointers to the two joints it links; Box2D does not
// track that, so every joint keeps the ids of the gears over it and those
// gears are destroyed before it (and before either body goes).
#pragma once

#include <cstddef>
#include <cstdint>

class b2Body;
class b2Joint;
struct b2JointDef;
class PhysicsWorld;

enum class PhysicsJointKind : int32_t {
    Revolute,
    Prismatic,
    Distance,
    Pulley,
    Gear,
    Wheel,
    Weld,
    Friction,
    Rope,
};

// Property numbers of physics_joint_get_value / set_value (the script
// constants' values; 19 to 24 have no constant).
inline constexpr int32_t kPhyJointAnchor1X = 0;
inline constexpr int32_t kPhyJointAnchor1Y = 1;
inline constexpr int32_t kPhyJointAnchor2X = 2;
inline constexpr int32_t kPhyJointAnchor2Y = 3;
inline constexpr int32_t kPhyJointReactionForceX = 4;
inline constexpr int32_t kPhyJointReactionForceY = 5;
inline constexpr int32_t kPhyJointReactionTorque = 6;
inline constexpr int32_t kPhyJointMotorSpeed = 7;
inline constexpr int32_t kPhyJointAngle = 8;
inline constexpr int32_t kPhyJointMotorTorque = 9;
inline constexpr int32_t kPhyJointMaxMotorTorque = 10;
inline constexpr int32_t kPhyJointTranslation = 11;
inline constexpr int32_t kPhyJointSpeed = 12;
inline constexpr int32_t kPhyJointMotorForce = 13;
inline constexpr int32_t kPhyJointMaxMotorForce = 14;
inline constexpr int32_t kPhyJointLength1 = 15;
inline constexpr int32_t kPhyJointLength2 = 16;
inline constexpr int32_t kPhyJointDampingRatio = 17;
inline constexpr int32_t kPhyJointFrequency = 18;
inline constexpr int32_t kPhyJointLowerAngleLimit = 19;  // degrees
inline constexpr int32_t kPhyJointUpperAngleLimit = 20;  // degrees
inline constexpr int32_t kPhyJointAngleLimits = 21;      // 1 / 0; set: on above 0.5
inline constexpr int32_t kPhyJointMaxLength = 22;        // rope
inline constexpr int32_t kPhyJointMaxTorque = 23;        // friction
inline constexpr int32_t kPhyJointMaxForce = 24;         // friction

// Non-fatal errors of joint creation (our own texts; the checks stop inputs
// that Box2D would assert on).
inline constexpr const char* kPhysicsJointSameBody = "physics joint: both instances have the same body";
inline constexpr const char* kPhysicsJointPulleyRatio = "physics joint: the pulley ratio must not be 0";
inline constexpr const char* kPhysicsJointGearBodies = "physics joint: a gear joint needs dynamic bodies";

// Creation arguments as the built-ins read them, in their order after the two
// instances. (px) values are pixels, scaled by the world; (deg) degrees.
struct PhysicsDistanceJointArgs {
    float anchor1X, anchor1Y, anchor2X, anchor2Y;  // px, world
    bool collide;
};
struct PhysicsRopeJointArgs {
    float anchor1X, anchor1Y, anchor2X, anchor2Y;  // px, world
    float maxLength;                               // px
    bool collide;
};
struct PhysicsRevoluteJointArgs {
    float anchorX, anchorY;          // px, world
    float lowerAngle, upperAngle;    // deg; lower > upper: upper raised to lower
    bool limit;
    float maxMotorTorque;            // negative clamped to 0
    float motorSpeed;                // unconverted
    bool motor;
    bool collide;
};
struct PhysicsPrismaticJointArgs {
    float anchorX, anchorY;          // px, world
    float axisX, axisY;              // unconverted; a zero axis gives -1
    float lowerTranslation, upperTranslation;  // px; lower > upper: upper raised to lower
    bool limit;
    float maxMotorForce;             // negative clamped to 0
    float motorSpeed;
    bool motor;
    bool collide;
};
struct PhysicsPulleyJointArgs {
    float groundAnchor1X, groundAnchor1Y, groundAnchor2X, groundAnchor2Y;  // px, world
    float localAnchor1X, localAnchor1Y, localAnchor2X, localAnchor2Y;      // metres, body frames, unscaled
    float ratio;                                                           // 0 gives -1
    bool collide;
};
struct PhysicsWheelJointArgs {
    float anchorX, anchorY;  // px, world
    float axisX, axisY;      // unconverted; a zero axis gives -1
    bool motor;
    float maxMotorTorque;    // negative clamped to 0
    float motorSpeed;
    float frequency;         // Hz, negative clamped to 0
    float dampingRatio;      // negative clamped to 0
    bool collide;
};
struct PhysicsWeldJointArgs {
    float anchorX, anchorY;  // px, world
    float referenceAngle;    // deg; Box2D gets -value x pi / 180
    float frequency;         // Hz, negative clamped to 0
    float dampingRatio;      // negative clamped to 0
    bool collide;
};
struct PhysicsFrictionJointArgs {
    float anchorX, anchorY;  // px, world
    float maxForce;          // negative clamped to 0
    float maxTorque;         // negative clamped to 0
    bool collide;
};

// One registered joint.
class PhysicsJoint {
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);

    PhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;  // null once Box2D has destroyed it
    int32_t id = 0;
    PhysicsJointKind kind = PhysicsJointKind::Distance;
    // Springs as the script sees them (distance, wheel, weld).
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
    // Ids of gear joints linking this joint (revolute and prismatic only);
    // grow-only array, freed with the record.
    int32_t* gears = nullptr;
    int32_t gearCount = 0;
    int32_t gearCapacity = 0;
    // A gear's two linked joints by id (0 once that joint has gone).
    int32_t linked1 = 0;
    int32_t linked2 = 0;

    // Revolute, prismatic and wheel: Box2D's motor switch (wakes both bodies);
    // other kinds ignore it.
    void EnableMotor(bool on);
    // The property table; 0 / nothing for kinds a property does not list.
    // Rate-dependent getters use 1 / the world's update speed (0 when the
    // update speed is 0). Values are clamped as the arguments are.
    double GetValue(int32_t property) const;
    void SetValue(int32_t property, double value);
};

// Makes the Box2D joint in `world` and registers it. Null when Box2D made none.
PhysicsJoint* PhysicsJoint_Create(PhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind);
PhysicsJoint* PhysicsJoint_Find(int32_t id);
PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);  // through the joint's user data
// When registered: gears over the joint go first, the record leaves the
// registry, the Box2D joint is destroyed in the record's own world (the
// `world` argument is the caller's; a joint of another world is refused and
// false is returned), the record is freed; true. Otherwise false.
bool PhysicsJoint_Destroy(PhysicsWorld* world, int32_t id);
// Box2D is destroying the joint with a body: the record leaves the registry
// and is freed without touching Box2D (destruction listener).
void PhysicsJoint_Forget(b2Joint* joint);
// Destroys the registered gear joints linked to `joint` (before it or one of
// its bodies goes).
void PhysicsJoint_DestroyGearsOf(b2Joint* joint);
// Every record of `world` leaves the registry; with `destroyJoints` their
// Box2D joints are destroyed too (world destructor: false, the b2World goes).
void PhysicsJoint_ForgetWorld(PhysicsWorld* world, bool destroyJoints);
// A body's mass changed: the springs of the registered joints on it are
// converted again for the new masses.
void PhysicsJoint_RefreshSprings(b2Body* body);
// Program exit: frees the remaining records without touching Box2D; ids go on.
void PhysicsJoint_FreeAll();
// The last id handed out (tests).
int32_t PhysicsJoint_LastId();
