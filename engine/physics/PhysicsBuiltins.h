// The physics_* built-ins: thin routines that read their arguments, check
// that the room, its world, the instance's body, the fixture definition or
// the joint exists, convert pixels to metres and degrees to radians, and call
// the world, object, fixture, joint and particle operations. Failures are
// non-fatal errors (Error_Report) with the texts below; errors raised inside
// the operations keep their own severity.
#pragma once

#include <cstdint>

// Adds the 98 physics_* names with their argument counts, in their fixed
// order (the order is the call numbering).
void Function_Physics_Init();
inline constexpr int32_t kPhysicsBuiltinCount = 98;

// Messages.
inline constexpr const char* kPhysicsNoRoom = "No room is available to create a physics world for";
inline constexpr const char* kPhysicsNoWorld = "The current room does not have a physics world representation";
// "<name>() The current room ..." for the particle built-ins and pause.
inline constexpr const char* kPhysicsNoWorldNamedSuffix =
    "() The current room does not have a physics world representation";
inline constexpr const char* kPhysicsNoBody = "The instance does not have an associated physics representation";
inline constexpr const char* kPhysicsNoFixture = "The physics fixture does not exist";
inline constexpr const char* kPhysicsNoWorldToBind =
    "Cannot bind a fixture if no physics world exists for the current room";
inline constexpr const char* kPhysicsNoJoint = "A joint does not exist";
inline constexpr const char* kPhysicsNoInstance = "Unable to find instance: %d";
// "<name>: An instance ..." for the joint creation built-ins.
inline constexpr const char* kPhysicsJointInstanceSuffix =
    ": An instance does not have an associated physics representation";
inline constexpr const char* kPhysicsBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";
inline constexpr const char* kPhysicsNoBuffer = "Illegal Buffer Index";
inline constexpr const char* kPhysicsNoList = "Data structure with index does not exist.";

// The name a built-in uses in its named messages: its own, except the
// particle getters that report under their older names
// (physics_particle_get_damping -> physics_particle_damping, ...;
// physics_particle_draw and _draw_ext -> physics_particles_draw;
// physics_joint_rope_create -> physics_rope_distance_create).
const char* PhysicsBuiltin_MessageName(const char* builtinName);
