// The phy_* built-in variables: an instance's physics body read and steered in
// script units (pixels, degrees, pixels per step), converted from and to the
// physics engine's units (metres, radians, metres per second) with the room
// world's scale and the step rate. All arithmetic is single precision.
#include <cmath>

#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/variable/BuiltinVariableDefs.h"
#include "engine/variable/VariableNarrowing.h"
#include "engine/variable/VariableServices.h"

namespace {

// A float constant on purpose: a double here would promote the expression in ToDegrees and change
// the rounding of its results.
constexpr float kPi = 3.1415927f;

inline float ToDegrees(float radians) { return radians * 180.0f / kPi; }

// Null both when there is no current room and when the room has no physics world; callers treat
// the two alike.
inline PhysicsWorld* RoomWorld() { return CurrentRoom ? CurrentRoom->physicsWorld : nullptr; }

// Steps per second: the game speed in the layer format, else the room speed.
inline float StepRate() {
    if (Version2Mode) return static_cast<float>(VariableServices_Runner().GetFPS());
    const RoomSettings* r = VariableServices_Rooms().Settings();
    return static_cast<float>(r ? r->speed : 0);
}

// The instance's body state; false when it has no body.
inline bool Body(CInstance* self, PhysicsBodyState& out) {
    // The null test comes first, so the physics service is asked only about an instance that has a
    // body handle.
    return self->physicsObject && VariableServices_Physics().GetBody(self->physicsObject, out);
}

// The body and the world's scale; false when either is missing.
inline bool BodyInWorld(CInstance* self, PhysicsBodyState& out, float& scale) {
    PhysicsWorld* world = RoomWorld();
    // On failure the scale is left untouched, which is why callers initialise it before the call.
    if (!world || !Body(self, out)) return false;
    scale = VariableServices_Physics().WorldScale(world);
    return true;
}

// A getter that needs only the body.
#define BODY_GETTER(name, expression)                                   \
    bool Get_##name(CInstance* self, int32_t, ScriptValue& result) {    \
        if (!self) return false;                                        \
        PhysicsBodyState b;                                             \
        if (!Body(self, b)) {                                           \
            result.SetUndefined();                                      \
            return true;                                                \
        }                                                               \
        result.SetReal(expression);                                     \
        return true;                                                    \
    }

// A getter that needs the body and the room's world (scale s).
#define WORLD_GETTER(name, expression)                                  \
    bool Get_##name(CInstance* self, int32_t, ScriptValue& result) {    \
        if (!self) return false;                                        \
        PhysicsBodyState b;                                             \
        float s = 1.0f;                                                 \
        if (!BodyInWorld(self, b, s)) {                                 \
            result.SetUndefined();                                      \
            return true;                                                \
        }                                                               \
        result.SetReal(expression);                                     \
        return true;                                                    \
    }

// Lengths divide by the scale (metres per pixel): at 0.1, 5 m reads as 50 pixels.
// phy_linear_velocity stays per second, while phy_speed also divides by the step rate: 6 m/s at 30
// steps is 2 pixels per step. phy_inertia adds mass times the squared distance of the centre of
// mass from the body's origin, so mass 2 with centre (3, 4) adds 50. phy_sleeping is the inverse
// of the awake bit. A missing body or world reads as undefined, with success returned.
BODY_GETTER(phy_rotation, ToDegrees(b.angle))
BODY_GETTER(phy_angular_velocity, ToDegrees(b.angularVelocity))
WORLD_GETTER(phy_position_x, b.positionX / s)
WORLD_GETTER(phy_position_y, b.positionY / s)
WORLD_GETTER(phy_position_xprevious, b.previousX / s)
WORLD_GETTER(phy_position_yprevious, b.previousY / s)
WORLD_GETTER(phy_linear_velocity_x, b.velocityX / s)
WORLD_GETTER(phy_linear_velocity_y, b.velocityY / s)
WORLD_GETTER(phy_speed_x, b.velocityX / s / StepRate())
WORLD_GETTER(phy_speed_y, b.velocityY / s / StepRate())
WORLD_GETTER(phy_com_x, b.worldCentreX / s)
WORLD_GETTER(phy_com_y, b.worldCentreY / s)
BODY_GETTER(phy_mass, b.mass)
BODY_GETTER(phy_inertia, b.inertia + b.mass * (b.localCentreX * b.localCentreX + b.localCentreY * b.localCentreY))
BODY_GETTER(phy_linear_damping, b.linearDamping)
BODY_GETTER(phy_angular_damping, b.angularDamping)
BODY_GETTER(phy_dynamic, b.type == kPhysicsBodyDynamic ? 1.0 : 0.0)
BODY_GETTER(phy_kinematic, b.type == kPhysicsBodyKinematic ? 1.0 : 0.0)
BODY_GETTER(phy_bullet, (b.flags & kPhysicsBodyBullet) ? 1.0 : 0.0)
BODY_GETTER(phy_fixed_rotation, (b.flags & kPhysicsBodyFixedRotation) ? 1.0 : 0.0)
BODY_GETTER(phy_active, (b.flags & kPhysicsBodyActive) ? 1.0 : 0.0)
BODY_GETTER(phy_sleeping, (b.flags & kPhysicsBodyAwake) ? 0.0 : 1.0)

bool Get_phy_speed(CInstance* self, int32_t, ScriptValue& result) {
    if (!self) return false;
    PhysicsBodyState b;
    float s = 1.0f;
    // A missing body or world is not an error for a read, unlike in the setters, so scripts can
    // test for undefined.
    if (!BodyInWorld(self, b, s)) {
        result.SetUndefined();
        return true;
    }
    // Both components are brought to pixels per step before they are combined, so the result
    // agrees with phy_speed_x and phy_speed_y.
    const float vx = b.velocityX / s / StepRate();
    const float vy = b.velocityY / s / StepRate();
    // The squares are summed in float, the root is taken in double and the result is rounded back
    // to float: 3 and 4 give 5. Changing any of these widths can change the last digits.
    result.SetReal(static_cast<float>(std::sqrt(static_cast<double>(vx * vx + vy * vy))));
    return true;
}

// The contact variables need only the room's world. A contact point that does
// not exist reads as undefined, like the other physics values that are missing.
bool Get_phy_collision_points(CInstance* self, int32_t, ScriptValue& result) {
    if (!self) return false;
    PhysicsWorld* world = RoomWorld();
    if (!world) {
        result.SetUndefined();
        return true;
    }
    // The count is the bound for the index of the four contact variables, which read undefined for
    // a contact that does not exist.
    result.SetReal(VariableServices_Physics().ContactCount(world, self));
    return true;
}

// Selects both the query (point or normal) and the coordinate for Get_contact. It is a template
// argument because a table entry holds a plain function pointer with no room for extra data.
enum class ContactPart { PointX, PointY, NormalX, NormalY };
template <ContactPart P>
bool Get_contact(CInstance* self, int32_t index, ScriptValue& result) {
    if (!self) return false;
    PhysicsWorld* world = RoomWorld();
    float x = 0.0f, y = 0.0f;
    const bool point = P == ContactPart::PointX || P == ContactPart::PointY;
    // The world test short-circuits, so no query runs without one. For phy_collision_y[1] this
    // asks for contact point 1 and the return below picks y.
    const bool found = world && (point ? VariableServices_Physics().ContactPoint(world, self, index, x, y)
                                       : VariableServices_Physics().ContactNormal(world, self, index, x, y));
    if (!found) {
        result.SetUndefined();
        return true;
    }
    result.SetReal((P == ContactPart::PointX || P == ContactPart::NormalX) ? x : y);
    return true;
}

// ---------------------------------------------------------------------------
// Setters: a missing world or body is a runtime error (which returns only
// while the debugger evaluates; the write is then refused).

const char* ObjectName(const CInstance* self) {
    const char* name = self->objectDef ? self->objectDef->Name() : nullptr;
    // Keeps a null pointer out of the %s of the error message when the definition or its name is
    // missing.
    return name ? name : "<undefined>";
}

// Shared guard of the setters that need no unit scale. A null instance is refused silently; an
// instance without a body raises the runtime error, and the false return matters because that call
// can come back.
bool NeedBody(CInstance* self) {
    if (!self) return false;
    if (self->physicsObject) return true;
    Error_Runtime("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                  ObjectName(self));
    return false;
}

// The world is checked first, then the body; its state is read for the half
// of the vector that stays.
bool NeedWorld(CInstance* self, PhysicsBodyState& body, float& scale) {
    if (!self) return false;
    PhysicsWorld* world = RoomWorld();
    // Checking the world first decides which message appears when both are missing: the room's
    // problem is reported, not the object's.
    if (!world) {
        Error_Runtime("Can not set any physics properties as physics has not been in this room.");
        return false;
    }
    if (!NeedBody(self)) return false;
    // A handle whose state cannot be read refuses the write without a message.
    if (!VariableServices_Physics().GetBody(self->physicsObject, body)) return false;
    // Set last, so a caller sees a scale only together with a filled body state.
    scale = VariableServices_Physics().WorldScale(world);
    return true;
}

bool Set_phy_active(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    // The on/off setters share Flag_Half, which differs from the conversions behind the instance
    // flags; keep them in step with each other when changing one.
    VariableServices_Physics().SetActive(self->physicsObject, Flag_Half(Variable_ToReal(value)));
    return true;
}
bool Set_phy_fixed_rotation(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    VariableServices_Physics().SetFixedRotation(self->physicsObject, Flag_Half(Variable_ToReal(value)));
    return true;
}
bool Set_phy_bullet(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    VariableServices_Physics().SetBullet(self->physicsObject, Flag_Half(Variable_ToReal(value)));
    return true;
}
bool Set_phy_rotation(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    // The number is passed on as the script gave it, with no conversion to radians here, although
    // the getter converts from radians. The same holds for the angular velocity, so adding a
    // conversion in this file would alter what SetRotation receives.
    VariableServices_Physics().SetRotation(self->physicsObject, Narrow_Float(Variable_ToReal(value)));
    return true;
}
bool Set_phy_angular_velocity(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    VariableServices_Physics().SetAngularVelocity(self->physicsObject, Narrow_Float(Variable_ToReal(value)));
    return true;
}
bool Set_phy_linear_damping(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    // Damping has no length or angle in it, so neither it nor the angular one is scaled, matching
    // their getters.
    VariableServices_Physics().SetLinearDamping(self->physicsObject, Narrow_Float(Variable_ToReal(value)));
    return true;
}
bool Set_phy_angular_damping(CInstance* self, int32_t, const ScriptValue& value) {
    if (!NeedBody(self)) return false;
    VariableServices_Physics().SetAngularDamping(self->physicsObject, Narrow_Float(Variable_ToReal(value)));
    return true;
}

bool Set_phy_linear_velocity_x(CInstance* self, int32_t, const ScriptValue& value) {
    PhysicsBodyState b;
    float s = 1.0f;
    if (!NeedWorld(self, b, s)) return false;
    const float v = Narrow_Float(Variable_ToReal(value));
    // The physics service takes both components at once, so the other one is sent back as read. It
    // is already in metres per second and must not be scaled again. At scale 0.1, 50 pixels per
    // second becomes 5.
    VariableServices_Physics().SetLinearVelocity(self->physicsObject, v * s, b.velocityY);
    return true;
}
bool Set_phy_linear_velocity_y(CInstance* self, int32_t, const ScriptValue& value) {
    PhysicsBodyState b;
    float s = 1.0f;
    if (!NeedWorld(self, b, s)) return false;
    const float v = Narrow_Float(Variable_ToReal(value));
    VariableServices_Physics().SetLinearVelocity(self->physicsObject, b.velocityX, v * s);
    return true;
}

// Pixels per step to metres per second. The order of the products decides the
// float rounding, and the two formats multiply in different orders.
inline float StepSpeedToVelocity(float v, float s) {
    // The reverse of the division in the phy_speed getters: 2 pixels per step at scale 0.1 and 30
    // steps per second gives 6 metres per second.
    const float r = StepRate();
    return Version2Mode ? r * (v * s) : v * s * r;
}
bool Set_phy_speed_x(CInstance* self, int32_t, const ScriptValue& value) {
    PhysicsBodyState b;
    float s = 1.0f;
    if (!NeedWorld(self, b, s)) return false;
    const float v = Narrow_Float(Variable_ToReal(value));
    // Only x is replaced. Setting phy_speed_x and then phy_speed_y works because each setter reads
    // the body's state afresh before writing.
    VariableServices_Physics().SetLinearVelocity(self->physicsObject, StepSpeedToVelocity(v, s), b.velocityY);
    return true;
}
bool Set_phy_speed_y(CInstance* self, int32_t, const ScriptValue& value) {
    PhysicsBodyState b;
    float s = 1.0f;
    if (!NeedWorld(self, b, s)) return false;
    const float v = Narrow_Float(Variable_ToReal(value));
    VariableServices_Physics().SetLinearVelocity(self->physicsObject, b.velocityX, StepSpeedToVelocity(v, s));
    return true;
}
bool Set_phy_position_x(CInstance* self, int32_t, const ScriptValue& value) {
    PhysicsBodyState b;
    float s = 1.0f;
    if (!NeedWorld(self, b, s)) return false;
    const float v = Narrow_Float(Variable_ToReal(value));
    // Moves the body, not the instance's own x field: this setter writes nothing to the instance.
    // The y position goes back unchanged in metres.
    VariableServices_Physics().SetPosition(self->physicsObject, v * s, b.positionY);
    return true;
}
bool Set_phy_position_y(CInstance* self, int32_t, const ScriptValue& value) {
    PhysicsBodyState b;
    float s = 1.0f;
    if (!NeedWorld(self, b, s)) return false;
    const float v = Narrow_Float(Variable_ToReal(value));
    VariableServices_Physics().SetPosition(self->physicsObject, b.positionX, v * s);
    return true;
}

#define RW(name) {#name, Get_##name, Set_##name}
#define RO(name) {#name, Get_##name, nullptr}

// Variables that are derived or simulated, such as mass, centre of mass and contacts, have no
// setter. The four contact entries are written out because their getters are template instances,
// which the name-pasting macros cannot form.
const BuiltinVariableDef kDefs[] = {
    RW(phy_rotation),
    RW(phy_position_x),
    RW(phy_position_y),
    RW(phy_angular_velocity),
    RW(phy_linear_velocity_x),
    RW(phy_linear_velocity_y),
    RW(phy_speed_x),
    RW(phy_speed_y),
    RW(phy_angular_damping),
    RW(phy_linear_damping),
    RW(phy_bullet),
    RW(phy_fixed_rotation),
    RW(phy_active),
    RO(phy_mass),
    RO(phy_inertia),
    RO(phy_com_x),
    RO(phy_com_y),
    RO(phy_speed),
    RO(phy_dynamic),
    RO(phy_kinematic),
    RO(phy_sleeping),
    RO(phy_position_xprevious),
    RO(phy_position_yprevious),
    RO(phy_collision_points),
    {"phy_collision_x", Get_contact<ContactPart::PointX>, nullptr},
    {"phy_collision_y", Get_contact<ContactPart::PointY>, nullptr},
    {"phy_col_normal_x", Get_contact<ContactPart::NormalX>, nullptr},
    {"phy_col_normal_y", Get_contact<ContactPart::NormalY>, nullptr},
};

}  // namespace

// The array has internal linkage and shares its name with the one in the instance variables, so
// this function is the only way to reach it from other files.
BuiltinVariableDefTable PhysicsVariables_Defs() {
    return {kDefs, static_cast<int32_t>(sizeof kDefs / sizeof kDefs[0])};
}
