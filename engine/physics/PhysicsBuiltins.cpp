// The physics_* built-ins: argument reading, the existence checks in their
// fixed order, pixel and degree conversion, then the world, object, fixture,
// joint and particle operations.
#include "engine/physics/PhysicsBuiltins.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/CrMath.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsList.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsParticles.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Connects the script functions named physics_* to the world, fixture, body, joint and particle
// code. A handler finds what it needs through small helpers that report a message and return null
// when something is missing, converts pixels and degrees where the callee wants metres and
// radians, and passes the call on. The world is read from CurrentRoom on every call, so no pointer
// to it is kept here. Many handlers store a failure value in the result first, which an early
// return then leaves in place. The row table near the end ties names to handlers and argument
// counts, and Function_Physics_Init registers it.
constexpr float kDegToRad = kPhysicsPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPhysicsPi;
// Joint instance arguments below this are object indices.
constexpr int32_t kFirstInstanceId = 100000;

void Report(const char* message) { Error_Report(message, false); }

// "<name>() The current room ..." under the built-in's message name.
void ReportNoWorldNamed(const char* name) {
    // The name shown can differ from the one the script called: physics_particle_get_radius
    // appears as physics_particle_radius. Text beyond 255 characters is cut off.
    char text[256];
    std::snprintf(text, sizeof text, "%s%s", PhysicsBuiltin_MessageName(name), kPhysicsNoWorldNamedSuffix);
    Report(text);
}

// Null means either no current room or a room without a world. Handlers that must tell the two
// apart go through RoomAndWorld instead.
PhysicsWorld* RoomWorld() { return CurrentRoom != nullptr ? CurrentRoom->physicsWorld : nullptr; }

// The room's world, or null after the plain message.
PhysicsWorld* WorldOrReport() {
    PhysicsWorld* world = RoomWorld();
    if (world == nullptr) Report(kPhysicsNoWorld);
    return world;
}

// Same lookup as WorldOrReport, but the message carries the name of the built-in that was called.
PhysicsWorld* WorldOrReportNamed(const char* name) {
    PhysicsWorld* world = RoomWorld();
    if (world == nullptr) ReportNoWorldNamed(name);
    return world;
}

// The field is read only after Instance_IsGame has accepted self, so a caller that is not a game
// instance is treated the same as one without a body.
PhysicsObject* BodyOf(CInstance* self) { return Instance_IsGame(self) ? self->physicsObject : nullptr; }

// The variant for built-ins that cannot work without a body. F_DrawDebug uses BodyOf directly
// because there a missing body is no error.
PhysicsObject* BodyOrReport(CInstance* self) {
    PhysicsObject* object = BodyOf(self);
    if (object == nullptr) Report(kPhysicsNoBody);
    return object;
}

PhysicsFixture* FixtureOrReport(int32_t id) {
    PhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (fixture == nullptr) Report(kPhysicsNoFixture);
    return fixture;
}

PhysicsJoint* JointOrReport(int32_t id) {
    PhysicsJoint* joint = PhysicsJoint_Find(id);
    if (joint == nullptr) Report(kPhysicsNoJoint);
    return joint;
}

// Colours and counts arrive as reals; x86 conversion keeps the low 32 bits.
uint32_t FloatToColour(float value) { return static_cast<uint32_t>(Real_ToInt64Low32(static_cast<double>(value))); }
int32_t FloatToInt(float value) { return Real_ToInt32(static_cast<double>(value)); }

// Filters the instances that ForEachTarget visits, so marked and deactivated ones are passed over
// without ending the loop.
bool Usable(const CInstance* instance) { return !instance->IsMarked() && !instance->IsDeactivated(); }

// Runs `visit` for every usable instance the selector names, in list order
// (so the last one visited answers for the built-ins that keep the last
// result); `visit` returns false to stop early.
template <typename Visit>
void ForEachTarget(CInstance* self, CInstance* other, int32_t selector, Visit visit) {
    // The two callbacks have opposite meanings: visit returns false to stop, while the iterator
    // stops on true, hence the negation. An unusable instance yields false here and the walk goes
    // on.
    InstanceTarget_ForEach(self, other, selector,
                           [&](CInstance* instance) { return Usable(instance) && !visit(instance); });
}

// -1 self, -2 other, an object index its first instance, else the id.
CInstance* JointInstance(CInstance* self, CInstance* other, int32_t value) {
    // This test must come first, because -1 and -2 are also below kFirstInstanceId and would
    // otherwise be taken as object indices. After it, 5 means the first instance of object 5 and
    // 100003 means the instance with that id.
    if (value == -1 || value == -2) return InstanceTarget_SelfOrOther(self, other, value);
    if (value < kFirstInstanceId) return ObjectInstances_At(value, 0);
    return Instance_FindById(value);
}

// The two bodies of a joint creation in their check order; null after the
// message. The result has already been set to -1.
PhysicsWorld* JointBodies(const char* name, CInstance* self, CInstance* other, ScriptValue* args,
                          PhysicsObject*& a, PhysicsObject*& b) {
    // The checks run in the order instances, bodies, world, and only the first failure is
    // reported. The outputs a and b may already be set when null is returned, so callers must go
    // by the returned world.
    const int32_t first = Arg_GetInt32(args, 0);
    const int32_t second = Arg_GetInt32(args, 1);
    CInstance* instanceA = JointInstance(self, other, first);
    CInstance* instanceB = JointInstance(self, other, second);
    if (instanceA == nullptr || instanceB == nullptr) {
        char text[128];
        // The message constant is itself the format string and has to keep exactly one integer
        // conversion. When both instances are missing, the first argument is the one named.
        std::snprintf(text, sizeof text, kPhysicsNoInstance, instanceA == nullptr ? first : second);
        Report(text);
        return nullptr;
    }
    a = instanceA->physicsObject;
    b = instanceB->physicsObject;
    PhysicsWorld* world = RoomWorld();
    // If a body is missing and the room has no world either, the missing world is reported, as it
    // is the more basic cause. Only with a world present does the message name the built-in.
    if (a == nullptr || b == nullptr) {
        if (world == nullptr) {
            Report(kPhysicsNoWorld);
        } else {
            char text[256];
            std::snprintf(text, sizeof text, "%s%s", PhysicsBuiltin_MessageName(name), kPhysicsJointInstanceSuffix);
            Report(text);
        }
        return nullptr;
    }
    // Reached with both bodies present. A room without a world still gives the message and a null
    // result.
    if (world == nullptr) Report(kPhysicsNoWorld);
    return world;
}

// --- world ---------------------------------------------------------------------

void F_WorldCreate(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CurrentRoom == nullptr) {
        Report(kPhysicsNoRoom);
        return;
    }
    const float scale = Arg_GetFloat(args, 0);
    // The speed comes from the runner for the current room, not from the script, and is needed on
    // both paths below.
    const int32_t speed = PhysicsServices_Runner().WorldUpdateSpeed(CurrentRoom);
    // A second call for the same room does not build a new world. The existing one stays, with its
    // bodies, and only takes the new scale and update speed.
    if (CurrentRoom->physicsWorld != nullptr) {
        CurrentRoom->physicsWorld->SetScale(scale);
        CurrentRoom->physicsWorld->SetUpdateSpeed(speed);
        return;
    }
    CurrentRoom->physicsWorld = PhysicsRoom_CreateWorld(scale, speed);
}

// No room, then no world: the world or null.
PhysicsWorld* RoomAndWorld() {
    // The room is tested separately so that its absence gets its own message; RoomWorld alone
    // would report it as a missing world.
    if (CurrentRoom == nullptr) {
        Report(kPhysicsNoRoom);
        return nullptr;
    }
    return WorldOrReport();
}

void F_WorldGravity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The two gravity components are passed on as given; the pixel scale is not applied here.
    if (PhysicsWorld* world = RoomAndWorld()) world->SetGravity(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

void F_WorldUpdateSpeed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The argument is read as a float and then converted, so a script value first takes float
    // precision. The iteration count below is read the same way.
    if (PhysicsWorld* world = RoomAndWorld()) world->SetUpdateSpeed(FloatToInt(Arg_GetFloat(args, 0)));
}

void F_WorldUpdateIterations(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PhysicsWorld* world = RoomAndWorld()) world->SetIterations(FloatToInt(Arg_GetFloat(args, 0)));
}

void F_WorldDrawDebug(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PhysicsWorld* world = WorldOrReport()) world->DrawDebug(Arg_GetUInt32(args, 0));
}

void F_PauseEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PhysicsWorld* world = WorldOrReportNamed("physics_pause_enable")) world->SetPaused(Arg_GetBool(args, 0));
}

// --- fixture definitions -----------------------------------------------------------

void F_FixtureCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    PhysicsFixture* fixture = PhysicsFixture_Create();
    // The script works with the numeric id from here on; -1 stands for a definition that could not
    // be created.
    result.SetReal(fixture != nullptr ? fixture->Id() : -1);
}

void F_FixtureDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The id goes straight to the delete routine. Unlike the setters, this handler makes no lookup
    // and no message of its own.
    PhysicsFixture_Delete(Arg_GetInt32(args, 0));
}

// The definition, then the room's world (for the scale); null after a message.
PhysicsFixture* FixtureAndWorld(ScriptValue* args, PhysicsWorld*& world) {
    // The definition is checked before the world, so a bad id is what gets reported when both are
    // missing. A non-null return guarantees that world is set too, which lets callers use it
    // without another test.
    PhysicsFixture* fixture = FixtureOrReport(Arg_GetInt32(args, 0));
    if (fixture == nullptr) return nullptr;
    world = WorldOrReport();
    return world != nullptr ? fixture : nullptr;
}

void F_FixtureSetCircleShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    // The radius is turned into metres with the scale in force at the time of the call: 16 pixels
    // at scale 0.1 are stored as 1.6. A world must therefore exist before the shape is set.
    if (PhysicsFixture* f = FixtureAndWorld(args, world)) f->SetCircleShape(Arg_GetFloat(args, 1) * world->Scale());
}

void F_FixtureSetBoxShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    if (PhysicsFixture* f = FixtureAndWorld(args, world)) {
        const float scale = world->Scale();
        f->SetBoxShape(Arg_GetFloat(args, 1) * scale, Arg_GetFloat(args, 2) * scale);
    }
}

void F_FixtureSetEdgeShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    if (PhysicsFixture* f = FixtureAndWorld(args, world)) {
        // Both end points are scaled by the same factor, read once; arguments 1 and 2 are the
        // first pair, 3 and 4 the second.
        const float scale = world->Scale();
        f->SetEdgeShape(Arg_GetFloat(args, 1) * scale, Arg_GetFloat(args, 2) * scale, Arg_GetFloat(args, 3) * scale,
                        Arg_GetFloat(args, 4) * scale);
    }
}

void F_FixtureSetPolygonShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // No world is needed, since no length is involved. The points arrive through
    // physics_fixture_add_point, which does the scaling.
    if (PhysicsFixture* f = FixtureOrReport(Arg_GetInt32(args, 0))) f->SetPolygonShape();
}

void F_FixtureSetChainShape(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PhysicsFixture* f = FixtureOrReport(Arg_GetInt32(args, 0))) f->SetChainShape(Arg_GetBool(args, 1));
}

void F_FixtureAddPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    if (PhysicsFixture* f = FixtureAndWorld(args, world)) {
        const float scale = world->Scale();
        // The point is scaled before it is offered to the definition. When AddPoint refuses it,
        // the script gets a message but no result value.
        if (!f->AddPoint(Arg_GetFloat(args, 1) * scale, Arg_GetFloat(args, 2) * scale)) Report(kPhysicsBadPoint);
    }
}

// The setters that need only the definition.
template <void (*Apply)(PhysicsFixture&, ScriptValue*)>
void F_FixtureSetter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The setter is a template argument, so each row of the table gets its own function with the
    // common handler signature. Argument 0 is the definition's id, which is why the setters below
    // read their value from argument 1.
    if (PhysicsFixture* f = FixtureOrReport(Arg_GetInt32(args, 0))) Apply(*f, args);
}

// Density does more than set the mass: when the definition makes a new body, a value above 0 makes
// that body dynamic.
void SetDensity(PhysicsFixture& f, ScriptValue* args) { f.SetDensity(Arg_GetFloat(args, 1)); }
void SetRestitution(PhysicsFixture& f, ScriptValue* args) { f.SetRestitution(Arg_GetFloat(args, 1)); }
// A negative friction becomes 0, so -0.5 is stored as 0 and 0.4 stays 0.4. Because fmax returns
// its other operand for a NaN, a NaN also becomes 0.
void SetFriction(PhysicsFixture& f, ScriptValue* args) { f.SetFriction(std::fmax(Arg_GetFloat(args, 1), 0.0f)); }
void SetGroup(PhysicsFixture& f, ScriptValue* args) { f.SetCollisionGroup(Arg_GetInt32(args, 1)); }
void SetSensor(PhysicsFixture& f, ScriptValue* args) { f.SetSensor(Arg_GetBool(args, 1)); }
void SetLinearDamping(PhysicsFixture& f, ScriptValue* args) { f.SetLinearDamping(Arg_GetFloat(args, 1)); }
void SetAngularDamping(PhysicsFixture& f, ScriptValue* args) { f.SetAngularDamping(Arg_GetFloat(args, 1)); }
void SetAwake(PhysicsFixture& f, ScriptValue* args) { f.SetAwake(Arg_GetBool(args, 1)); }
// Takes no value, so a script can only turn this on. The flag matters when the density is not
// above 0; a definition with density 0.5 still makes a dynamic body.
void SetKinematic(PhysicsFixture& f, ScriptValue*) { f.SetKinematic(); }

void BindFixture(ScriptValue& result, CInstance* self, int32_t id, int32_t target, float offsetX, float offsetY) {
    // Stays -1 when the definition or the world is missing and when the selector names no usable
    // instance.
    result.SetReal(-1);
    PhysicsFixture* fixture = FixtureOrReport(id);
    if (fixture == nullptr) return;
    PhysicsWorld* world = RoomWorld();
    if (world == nullptr) {
        Report(kPhysicsNoWorldToBind);
        return;
    }
    // Self is also the iterator's other, so -2 names self as well.
    ForEachTarget(self, self, target, [&](CInstance* instance) {
        // Each target overwrites the result. If three instances give 4, 5 and -1, the script
        // receives -1 although two bindings were made.
        result.SetReal(world->CreateBody(fixture, instance, offsetX, offsetY));
        return true;
    });
}

void F_FixtureBind(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // With both offsets zero, CreateBody leaves out the offset rotation and puts the body at the
    // instance's position.
    BindFixture(result, self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), 0.0f, 0.0f);
}

void F_FixtureBindExt(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // The offsets stay in pixels here; CreateBody rotates them and applies the scale together with
    // the instance's position.
    BindFixture(result, self, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetFloat(args, 2),
                Arg_GetFloat(args, 3));
}

// --- instance bodies -------------------------------------------------------------

// Self's body, then the room's world; null after a message.
PhysicsObject* BodyAndWorld(CInstance* self, PhysicsWorld*& world) {
    // The body is checked before the world, so an instance without a body gets the body message
    // even in a room that has no world.
    PhysicsObject* object = BodyOrReport(self);
    if (object == nullptr) return nullptr;
    world = WorldOrReport();
    return world != nullptr ? object : nullptr;
}

template <void (PhysicsObject::*Apply)(float, float, float, float)>
void F_ApplyAtPoint(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    if (PhysicsObject* object = BodyAndWorld(self, world)) {
        // Only the point of application is a position and gets scaled; the two vector components
        // pass unchanged. At scale 0.1, point (100, 50) becomes (10, 5). The member function is a
        // template argument, so four built-ins share this code.
        const float scale = world->Scale();
        (object->*Apply)(Arg_GetFloat(args, 0) * scale, Arg_GetFloat(args, 1) * scale, Arg_GetFloat(args, 2),
                         Arg_GetFloat(args, 3));
    }
}

void F_ApplyAngularImpulse(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    // The world only has to exist; its scale plays no part, as the impulse is passed as given.
    // F_ApplyTorque does without this check and needs just the body.
    if (PhysicsObject* object = BodyAndWorld(self, world)) object->ApplyTorqueImpulse(Arg_GetFloat(args, 0));
}

void F_ApplyTorque(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    if (PhysicsObject* object = BodyOrReport(self)) object->ApplyTorque(Arg_GetFloat(args, 0));
}

void F_MassProperties(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
    PhysicsWorld* world = nullptr;
    if (PhysicsObject* object = BodyAndWorld(self, world)) {
        const float scale = world->Scale();
        // The middle two arguments form a position and are scaled to metres. The first and last go
        // through unchanged.
        object->SetMassData(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1) * scale, Arg_GetFloat(args, 2) * scale,
                            Arg_GetFloat(args, 3));
    }
}

void F_DrawDebug(ScriptValue&, CInstance* self, CInstance*, int, ScriptValue*) {
    PhysicsWorld* world = WorldOrReport();
    if (world == nullptr) return;
    // An instance without a body draws nothing and gives no message; only the missing world is
    // reported.
    PhysicsObject* object = BodyOf(self);
    // The reciprocal scale takes metres back to pixels, so 0.1 gives a factor of 10. A zero scale
    // is skipped to avoid dividing by it.
    if (object != nullptr && world->Scale() != 0.0f) object->DebugDraw(1.0f / world->Scale());
}

void F_TestOverlap(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // Answers 0 until an overlap is found, so a missing body or world reads as no overlap after
    // its message.
    result.SetReal(0);
    PhysicsWorld* world = nullptr;
    if (BodyAndWorld(self, world) == nullptr) return;
    const float scale = world->Scale();
    const float x = Arg_GetFloat(args, 0) * scale;
    const float y = Arg_GetFloat(args, 1) * scale;
    // The test position is in metres and the angle in radians with its sign kept: 90 becomes about
    // 1.5708.
    const float angle = Arg_GetFloat(args, 2) * kDegToRad;
    int32_t target = Arg_GetInt32(args, 3);
    // Self is replaced by its own id, so the placed copy is tested against self's body where it
    // stands now. Reading self is valid here because BodyAndWorld has already found a body on it.
    if (target == -1) target = self->id;
    ForEachTarget(self, other, target, [&](CInstance* instance) {
        // Returning true goes on to the next instance. The first overlap sets the result to 1 and
        // ends the walk, since further hits cannot change the answer.
        if (!world->TestOverlap(self, instance, x, y, angle)) return true;
        result.SetReal(1);
        return false;
    });
}

void F_RemoveFixture(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    // Remains -1 when there is no world or when none of the visited instances has a body.
    result.SetReal(-1);
    if (RoomWorld() == nullptr) {
        Report(kPhysicsNoWorldToBind);
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    ForEachTarget(self, other, Arg_GetInt32(args, 0), [&](CInstance* instance) {
        // Instances without a body leave the result alone; among the others the last one decides.
        // It gives 1 if it had the fixture removed and 0 if not.
        if (instance->physicsObject != nullptr) result.SetReal(instance->physicsObject->RemoveFixture(id) ? 1 : 0);
        return true;
    });
}

template <double (PhysicsObject::*Get)(int32_t) const>
void F_BodyGetter(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1);
    // The getter is a const member function chosen by the row table, called with the fixture id
    // from argument 0. Without a body the result stays -1.
    if (PhysicsObject* object = BodyOrReport(self)) result.SetReal((object->*Get)(Arg_GetInt32(args, 0)));
}

// Applies the same lower limit of 0 as the definition's friction setter, here for a fixture
// already on a body.
void ClampFriction(PhysicsObject& object, int32_t id, float value) { object.SetFriction(id, std::fmax(value, 0.0f)); }
void SetBodyDensity(PhysicsObject& object, int32_t id, float value) { object.SetDensity(id, value); }
void SetBodyRestitution(PhysicsObject& object, int32_t id, float value) { object.SetRestitution(id, value); }

template <void (*Set)(PhysicsObject&, int32_t, float)>
void F_BodySetter(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue* args) {
    // The result is written only after the setter has run. Without a body the function returns
    // with the result as the caller left it, unlike the getters, which store -1 first.
    PhysicsObject* object = BodyOrReport(self);
    if (object == nullptr) return;
    Set(*object, Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
    result.SetReal(0);
}

// --- joints ------------------------------------------------------------------------

// Reads the arguments after the two instances and makes the joint.
using JointMaker = int32_t (*)(PhysicsWorld&, PhysicsObject*, PhysicsObject*, ScriptValue*);

template <JointMaker Make>
void JointCreate(const char* name, ScriptValue& result, CInstance* self, CInstance* other, ScriptValue* args) {
    // Must come before JointBodies, which reports a failure but does not touch the result.
    result.SetReal(-1);
    PhysicsObject* a = nullptr;
    PhysicsObject* b = nullptr;
    PhysicsWorld* world = JointBodies(name, self, other, args, a, b);
    // A non-null world means that both bodies were found, so the maker can use a and b without
    // testing them.
    if (world != nullptr) result.SetReal(Make(*world, a, b, args));
}

// Short readers for the argument lists below. The index counts from 0, and in the joint built-ins
// 0 and 1 are the two instances, so a joint's own values begin at 2.
float F(ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
bool B(ScriptValue* args, int n) { return Arg_GetBool(args, n); }

// The braces fill the struct by position, so its field order must match the script's argument
// order. Arguments 2 to 6 give five fields, which together with the two instances make the seven
// arguments in the row table.
int32_t MakeDistance(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsDistanceJointArgs j{F(args, 2), F(args, 3), F(args, 4), F(args, 5), B(args, 6)};
    return w.CreateDistanceJoint(a, b, j);
}
// One float more than the distance joint, which moves the closing flag to argument 7. Values go to
// the world in script units, as in the other makers.
int32_t MakeRope(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsRopeJointArgs j{F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), B(args, 7)};
    return w.CreateRopeJoint(a, b, j);
}
// The flags lie between the numbers: arguments 6, 9 and 10 are read as booleans and the rest as
// floats.
int32_t MakeRevolute(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsRevoluteJointArgs j{F(args, 2), F(args, 3), F(args, 4), F(args, 5),  B(args, 6),
                                     F(args, 7), F(args, 8), B(args, 9), B(args, 10)};
    return w.CreateRevoluteJoint(a, b, j);
}
// The longest list, with arguments 2 to 12. Here 8, 11 and 12 are booleans; shifting one index
// would still compile but feed the wrong field.
int32_t MakePrismatic(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsPrismaticJointArgs j{F(args, 2), F(args, 3),  F(args, 4),  F(args, 5),  F(args, 6),
                                      F(args, 7), B(args, 8),  F(args, 9),  F(args, 10), B(args, 11),
                                      B(args, 12)};
    return w.CreatePrismaticJoint(a, b, j);
}
// Nine floats from argument 2 to 10 and then a single flag at 11.
int32_t MakePulley(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsPulleyJointArgs j{F(args, 2), F(args, 3), F(args, 4),  F(args, 5),  F(args, 6),
                                   F(args, 7), F(args, 8), F(args, 9),  F(args, 10), B(args, 11)};
    return w.CreatePulleyJoint(a, b, j);
}
// Takes as many arguments as the pulley joint, but argument 6 is a flag as well as argument 11, so
// the two lists are not interchangeable.
int32_t MakeWheel(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsWheelJointArgs j{F(args, 2), F(args, 3), F(args, 4), F(args, 5),  B(args, 6),
                                  F(args, 7), F(args, 8), F(args, 9), F(args, 10), B(args, 11)};
    return w.CreateWheelJoint(a, b, j);
}
// Reads the same types at the same positions as the rope joint, yet fills a different struct,
// whose field order decides what the values mean.
int32_t MakeWeld(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsWeldJointArgs j{F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), B(args, 7)};
    return w.CreateWeldJoint(a, b, j);
}
int32_t MakeFriction(PhysicsWorld& w, PhysicsObject* a, PhysicsObject* b, ScriptValue* args) {
    const PhysicsFrictionJointArgs j{F(args, 2), F(args, 3), F(args, 4), F(args, 5), B(args, 6)};
    return w.CreateFrictionJoint(a, b, j);
}

// The row table needs functions with the plain handler signature, while JointCreate also wants a
// name. The macro generates one such function per joint kind and is undefined again after use.
#define PHYSICS_JOINT_BUILTIN(routine, name, maker)                                                  \
    void routine(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) { \
        JointCreate<maker>(name, result, self, other, args);                                         \
    }
// The name given here serves only the error message; the name scripts call is the one in the row
// table. For the rope joint the message name is then replaced through the alias table.
PHYSICS_JOINT_BUILTIN(F_JointDistance, "physics_joint_distance_create", MakeDistance)
PHYSICS_JOINT_BUILTIN(F_JointRope, "physics_joint_rope_create", MakeRope)
PHYSICS_JOINT_BUILTIN(F_JointRevolute, "physics_joint_revolute_create", MakeRevolute)
PHYSICS_JOINT_BUILTIN(F_JointPrismatic, "physics_joint_prismatic_create", MakePrismatic)
PHYSICS_JOINT_BUILTIN(F_JointPulley, "physics_joint_pulley_create", MakePulley)
PHYSICS_JOINT_BUILTIN(F_JointWheel, "physics_joint_wheel_create", MakeWheel)
PHYSICS_JOINT_BUILTIN(F_JointWeld, "physics_joint_weld_create", MakeWeld)
PHYSICS_JOINT_BUILTIN(F_JointFriction, "physics_joint_friction_create", MakeFriction)
#undef PHYSICS_JOINT_BUILTIN

void F_JointGear(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue* args) {
    result.SetReal(-1);
    PhysicsObject* a = nullptr;
    PhysicsObject* b = nullptr;
    // This first lookup is silent. It only finds out whether both bodies exist, and JointBodies
    // below repeats it with messages.
    const int32_t first = Arg_GetInt32(args, 0);
    const int32_t second = Arg_GetInt32(args, 1);
    CInstance* instanceA = JointInstance(self, other, first);
    CInstance* instanceB = JointInstance(self, other, second);
    // If an instance or a body is missing, the joint ids are not looked at, and JointBodies
    // reports that failure instead.
    if (instanceA != nullptr && instanceB != nullptr && instanceA->physicsObject != nullptr &&
        instanceB->physicsObject != nullptr) {
        // Both bodies exist: the joints come before the world.
        const int32_t joint1 = Arg_GetInt32(args, 2);
        const int32_t joint2 = Arg_GetInt32(args, 3);
        // A single missing joint is enough to refuse. Since this runs before JointBodies, a bad
        // joint id is reported even when the room has no world.
        if (PhysicsJoint_Find(joint1) == nullptr || PhysicsJoint_Find(joint2) == nullptr) {
            Report(kPhysicsNoJoint);
            return;
        }
    }
    // Fills a and b and checks the world. It cannot be dropped because of the lookup above, since
    // a and b are still null here.
    PhysicsWorld* world = JointBodies("physics_joint_gear_create", self, other, args, a, b);
    if (world != nullptr)
        result.SetReal(world->CreateGearJoint(a, b, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), F(args, 4)));
}

void F_JointEnableMotor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The joint is found by its id alone, so no world is asked for. The same holds for reading and
    // setting a joint's values.
    if (PhysicsJoint* joint = JointOrReport(Arg_GetInt32(args, 0))) joint->EnableMotor(Arg_GetBool(args, 1));
}

void F_JointGetValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // An unknown joint gives the message and leaves the result untouched, as no failure value is
    // stored first.
    if (PhysicsJoint* joint = JointOrReport(Arg_GetInt32(args, 0)))
        result.SetReal(joint->GetValue(Arg_GetInt32(args, 1)));
}

void F_JointSetValue(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PhysicsJoint* joint = JointOrReport(Arg_GetInt32(args, 0)))
        joint->SetValue(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2));
}

void F_JointDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The world is checked first and the id is passed on unexamined, so a missing joint gets no
    // message from this handler.
    if (PhysicsWorld* world = WorldOrReport()) PhysicsJoint_Destroy(world, Arg_GetInt32(args, 0));
}

// --- particles -----------------------------------------------------------------------

// Every particle built-in names itself in its missing-world message.
#define PARTICLE_WORLD(name)                                  \
    PhysicsWorld* world = WorldOrReportNamed(name);           \
    if (world == nullptr) return

void F_ParticleCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Has to be stored before PARTICLE_WORLD, because that macro returns from the function when
    // the room has no world. It also declares the variable world that the lines after it use.
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_create");
    // Positions and other floats go on without scaling. The colour passes through a float, which
    // holds whole numbers exactly up to 16777216, so a 24-bit colour such as 16777215 arrives
    // intact.
    result.SetReal(world->CreateParticle(Arg_GetUInt32(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4),
                                         FloatToColour(F(args, 5)), F(args, 6), Arg_GetInt32(args, 7)));
}

void F_ParticleDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_delete");
    world->DestroyParticle(Arg_GetInt32(args, 0));
}

void F_ParticleDeleteCircle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_delete_region_circle");
    // The circle is given in script units; no scale is applied before the call. The box and
    // polygon variants below do the same.
    world->DestroyParticlesInCircle(F(args, 0), F(args, 1), F(args, 2));
}

void F_ParticleDeleteBox(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_delete_region_box");
    world->DestroyParticlesInBox(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}

void F_ParticleDeletePoly(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_delete_region_poly");
    CDS_List* list = DsList_Get(Arg_GetInt32(args, 0));  // reports the missing list itself
    if (list == nullptr) return;
    // The list holds x and y in turn. An odd value at the end is dropped, so 7 items make 3
    // points, and a list with fewer than 2 items deletes nothing.
    const int32_t points = list->Size() / 2;
    if (points <= 0) return;
    // The polygon keeps at most 8 points; the rest are never read.
    constexpr int32_t kMaxPoints = 8;
    float xy[kMaxPoints * 2];
    // This limit keeps the loop inside xy, which has room for 16 floats. A list of 20 items has 10
    // points, of which the first 8 are used.
    const int32_t used = points < kMaxPoints ? points : kMaxPoints;
    for (int32_t i = 0; i < used * 2; ++i) {
        const ScriptValue* item = list->GetItem(i);
        // A null item counts as 0, so the coordinates after it keep their places in the pairs.
        xy[i] = item != nullptr ? static_cast<float>(ScriptValue_ToReal(*item)) : 0.0f;
    }
    world->DestroyParticlesInPolygon(xy, used);
}

void F_ParticleSetFlags(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_flags");
    world->SetParticleFlags(Arg_GetInt32(args, 0), Arg_GetUInt32(args, 1));
}

void F_ParticleSetCategoryFlags(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_category_flags");
    world->SetCategoryFlags(Arg_GetInt32(args, 0), Arg_GetUInt32(args, 1));
}

void F_ParticleDraw(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_draw");
    // Argument 2 is the sprite and argument 3 goes along with it. When the sprite is not found,
    // nothing is drawn and this handler gives no message.
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 2));
    if (sprite != nullptr) world->DrawParticles(Arg_GetUInt32(args, 0), Arg_GetInt32(args, 1), sprite, Arg_GetInt32(args, 3));
}

void F_ParticleDrawExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_draw_ext");
    // Same order for the first four arguments as the plain draw. Of the extra ones, argument 6 is
    // an angle turned from degrees into radians and argument 7 a colour; the others pass as they
    // are.
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 2));
    if (sprite != nullptr)
        world->DrawParticlesExt(Arg_GetUInt32(args, 0), Arg_GetInt32(args, 1), sprite, Arg_GetInt32(args, 3),
                                F(args, 4), F(args, 5), F(args, 6) * kDegToRad, FloatToColour(F(args, 7)), F(args, 8));
}

void F_ParticleCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_count");
    // The -1 marks a missing world, which a script can tell apart from a world that holds 0
    // particles.
    result.SetReal(world->Particles().Count());
}

// The buffer or null after its message.
IBuffer* BufferOrReport(int32_t id) {
    // The shared buffer lookup for the three data built-ins. It comes after their world check, so
    // a missing world is what gets reported when both are absent.
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) Report(kPhysicsNoBuffer);
    return buffer;
}

void F_ParticleGetData(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The data goes into the buffer, not into the result, which stays -1 even when the writing
    // takes place.
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_data");
    if (IBuffer* buffer = BufferOrReport(Arg_GetInt32(args, 0)))
        world->WriteParticleData(buffer, Arg_GetUInt32(args, 1), 0, world->Particles().Count());
}

void F_ParticleGetDataParticle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_data_particle");
    const int32_t index = Arg_GetInt32(args, 0);
    // The buffer is checked before the index, so a bad buffer is reported even for an index that
    // names no particle. The bad index itself ends the call without a message.
    if (IBuffer* buffer = BufferOrReport(Arg_GetInt32(args, 1))) {
        // index + 1 must not wrap: the last int32 can name no particle anyway.
        if (index < 0 || index >= world->Particles().Count()) return;
        // The end of the range is exclusive: index 7 writes the range 7 to 8, which is particle 7
        // alone.
        world->WriteParticleData(buffer, Arg_GetUInt32(args, 2), index, index + 1);
    }
}

void F_ParticleGroupBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_group_begin");
    // Starts a group that the world keeps until physics_particle_group_end. The shape and its
    // points are supplied by separate script calls in between, so the order of those calls
    // matters.
    world->BeginParticleGroup(Arg_GetUInt32(args, 0), Arg_GetUInt32(args, 1), F(args, 2), F(args, 3), F(args, 4),
                              F(args, 5), F(args, 6), F(args, 7), FloatToColour(F(args, 8)), F(args, 9), F(args, 10),
                              Arg_GetInt32(args, 11));
}

void F_ParticleGroupCircle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_group_circle");
    world->SetGroupCircle(F(args, 0));
}

void F_ParticleGroupBox(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_group_box");
    world->SetGroupBox(F(args, 0), F(args, 1));
}

void F_ParticleGroupPolygon(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    PARTICLE_WORLD("physics_particle_group_polygon");
    // Takes no arguments: it only selects the polygon shape, whose corners follow one at a time
    // through physics_particle_group_add_point.
    world->SetGroupPolygon();
}

void F_ParticleGroupAddPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_group_add_point");
    // The point is passed in script units, unlike a fixture's point, which its handler scales
    // first.
    world->AddGroupPoint(F(args, 0), F(args, 1));
}

void F_ParticleGroupEnd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_group_end");
    // Closes the sequence begun by physics_particle_group_begin and hands the script the value the
    // world returns for the group.
    result.SetReal(world->EndParticleGroup());
}

void F_ParticleGroupJoin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_group_join");
    world->JoinParticleGroups(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_ParticleGroupDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_group_delete");
    world->DestroyParticleGroup(Arg_GetInt32(args, 0));
}

void F_ParticleGroupGetData(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_group_get_data");
    // The group is looked up first but tested last. A missing buffer is therefore reported whether
    // or not the group exists, while a missing group gives no message.
    const PhysicsParticleGroup* group = world->Particles().Group(Arg_GetInt32(args, 0));
    if (IBuffer* buffer = BufferOrReport(Arg_GetInt32(args, 1))) {
        // The particles of a group lie next to each other, so a start and an end describe it. With
        // first 40 and count 10 the range is 40 to 50, end excluded.
        if (group != nullptr)
            world->WriteParticleData(buffer, Arg_GetUInt32(args, 2), group->first, group->first + group->count);
    }
}

// Group getters: -1 first (no world); a slot out of range or empty reads 0.
// `Read` gives the value in script units.
template <double (*Read)(const PhysicsParticleGroup&, float scale)>
void GroupGetter(const char* name, ScriptValue& result, ScriptValue* args) {
    // Two failure values are told apart: -1 means that the room has no world, 0 that the group
    // does not exist. A real group can also read 0, for instance for its angle.
    result.SetReal(-1);
    PARTICLE_WORLD(name);
    const PhysicsParticleGroup* group = world->Particles().Group(Arg_GetInt32(args, 0));
    // The scale is handed to every reader so that they share one signature; the readers that deal
    // in no lengths ignore it.
    result.SetReal(group != nullptr ? Read(*group, world->Scale()) : 0.0);
}

// Metres to pixels; a zero scale leaves the metres (no division by zero).
double ToPixels(float metres, float scale) { return scale != 0.0f ? metres / scale : metres; }

double GroupCount(const PhysicsParticleGroup& g, float) { return g.count; }
// Mass and inertia are returned as stored, without conversion to pixels.
double GroupMass(const PhysicsParticleGroup& g, float) { return g.mass; }
double GroupInertia(const PhysicsParticleGroup& g, float) { return g.inertia; }
// A centre at 3.2 metres reads as 32 pixels with scale 0.1.
double GroupCentreX(const PhysicsParticleGroup& g, float s) { return ToPixels(g.centreX, s); }
double GroupCentreY(const PhysicsParticleGroup& g, float s) { return ToPixels(g.centreY, s); }
// Velocities contain a length too, so they are divided by the scale just like positions.
double GroupVelX(const PhysicsParticleGroup& g, float s) { return ToPixels(g.vx, s); }
double GroupVelY(const PhysicsParticleGroup& g, float s) { return ToPixels(g.vy, s); }
double GroupX(const PhysicsParticleGroup& g, float s) { return ToPixels(g.x, s); }
double GroupY(const PhysicsParticleGroup& g, float s) { return ToPixels(g.y, s); }
// Through the rotation's sine and cosine, so the angle reads within +-180.
double GroupAngle(const PhysicsParticleGroup& g, float) {
    // A stored angle of 270 degrees has sine -1 and cosine 0, so atan2 gives -90. Any number of
    // full turns drops out in the same way.
    return CrMath_Atan2F(CrMath_SinF(g.angle), CrMath_CosF(g.angle)) * kRadToDeg;
}
// A speed of rotation is not an angle and must not be wrapped: two turns per second read as 720,
// not 0.
double GroupAngVel(const PhysicsParticleGroup& g, float) { return g.angularVelocity * kRadToDeg; }
double GroupFlags(const PhysicsParticleGroup& g, float) { return g.groupFlags; }

// Works like the joint macro: it gives each reader a function with the handler signature and
// supplies the name that GroupGetter needs for its message.
#define PARTICLE_GROUP_GETTER(routine, name, read)                                        \
    void routine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) { \
        GroupGetter<read>(name, result, args);                                            \
    }
PARTICLE_GROUP_GETTER(F_GroupCount, "physics_particle_group_count", GroupCount)
PARTICLE_GROUP_GETTER(F_GroupMass, "physics_particle_group_get_mass", GroupMass)
PARTICLE_GROUP_GETTER(F_GroupInertia, "physics_particle_group_get_inertia", GroupInertia)
PARTICLE_GROUP_GETTER(F_GroupCentreX, "physics_particle_group_get_centre_x", GroupCentreX)
PARTICLE_GROUP_GETTER(F_GroupCentreY, "physics_particle_group_get_centre_y", GroupCentreY)
PARTICLE_GROUP_GETTER(F_GroupVelX, "physics_particle_group_get_vel_x", GroupVelX)
PARTICLE_GROUP_GETTER(F_GroupVelY, "physics_particle_group_get_vel_y", GroupVelY)
PARTICLE_GROUP_GETTER(F_GroupX, "physics_particle_group_get_x", GroupX)
PARTICLE_GROUP_GETTER(F_GroupY, "physics_particle_group_get_y", GroupY)
PARTICLE_GROUP_GETTER(F_GroupAngle, "physics_particle_group_get_angle", GroupAngle)
PARTICLE_GROUP_GETTER(F_GroupAngVel, "physics_particle_group_get_ang_vel", GroupAngVel)
PARTICLE_GROUP_GETTER(F_GetGroupFlags, "physics_particle_get_group_flags", GroupFlags)
#undef PARTICLE_GROUP_GETTER

void F_SetGroupFlags(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_group_flags");
    // The group index is passed on without a check here, and the script receives no result.
    world->SetGroupFlags(Arg_GetInt32(args, 0), Arg_GetUInt32(args, 1));
}

// System parameters: getters -1 first, the radius in pixels.
void F_GetMaxCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_max_count");
    result.SetReal(world->Particles().MaxCount());
}
void F_GetRadius(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_radius");
    // The radius is stored in metres and shown in pixels. F_SetRadius does the reverse: at scale
    // 0.1, setting 8 stores 0.8, which reads back as 8.
    result.SetReal(ToPixels(world->Particles().Radius(), world->Scale()));
}
void F_GetDensity(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_density");
    // Density, damping and gravity scale are exchanged with the script unscaled, in the getters as
    // well as in the setters.
    result.SetReal(world->Particles().Density());
}
void F_GetDamping(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_damping");
    result.SetReal(world->Particles().Damping());
}
void F_GetGravityScale(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1);
    PARTICLE_WORLD("physics_particle_get_gravity_scale");
    result.SetReal(world->Particles().GravityScale());
}
void F_SetMaxCount(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_max_count");
    world->Particles().SetMaxCount(Arg_GetInt32(args, 0));
}
void F_SetRadius(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_radius");
    // The world's current scale is used, so the radius has to be set again if it should keep its
    // size in pixels after the scale changes.
    world->Particles().SetRadius(F(args, 0) * world->Scale());
}
void F_SetDensity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_density");
    world->Particles().SetDensity(F(args, 0));
}
void F_SetDamping(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_damping");
    world->Particles().SetDamping(F(args, 0));
}
void F_SetGravityScale(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PARTICLE_WORLD("physics_particle_set_gravity_scale");
    world->Particles().SetGravityScale(F(args, 0));
}
#undef PARTICLE_WORLD

// The registration order is the call numbering.
const BuiltinRow kPhysicsRows[] = {
    {"physics_world_create", F_WorldCreate, 1},
    {"physics_world_gravity", F_WorldGravity, 2},
    {"physics_world_update_speed", F_WorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_WorldUpdateIterations, 1},
    {"physics_world_draw_debug", F_WorldDrawDebug, 1},
    {"physics_pause_enable", F_PauseEnable, 1},
    {"physics_fixture_create", F_FixtureCreate, 0},
    {"physics_fixture_delete", F_FixtureDelete, 1},
    {"physics_fixture_set_circle_shape", F_FixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_FixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_FixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_FixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_FixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_FixtureAddPoint, 3},
    {"physics_fixture_set_density", F_FixtureSetter<SetDensity>, 2},
    {"physics_fixture_set_restitution", F_FixtureSetter<SetRestitution>, 2},
    {"physics_fixture_set_friction", F_FixtureSetter<SetFriction>, 2},
    {"physics_fixture_set_collision_group", F_FixtureSetter<SetGroup>, 2},
    {"physics_fixture_set_sensor", F_FixtureSetter<SetSensor>, 2},
    {"physics_fixture_set_linear_damping", F_FixtureSetter<SetLinearDamping>, 2},
    {"physics_fixture_set_angular_damping", F_FixtureSetter<SetAngularDamping>, 2},
    {"physics_fixture_set_awake", F_FixtureSetter<SetAwake>, 2},
    {"physics_fixture_set_kinematic", F_FixtureSetter<SetKinematic>, 1},
    {"physics_fixture_bind", F_FixtureBind, 2},
    {"physics_fixture_bind_ext", F_FixtureBindExt, 4},
    {"physics_apply_force", F_ApplyAtPoint<&PhysicsObject::ApplyForce>, 4},
    {"physics_apply_impulse", F_ApplyAtPoint<&PhysicsObject::ApplyImpulse>, 4},
    {"physics_apply_local_force", F_ApplyAtPoint<&PhysicsObject::ApplyLocalForce>, 4},
    {"physics_apply_local_impulse", F_ApplyAtPoint<&PhysicsObject::ApplyLocalImpulse>, 4},
    {"physics_apply_angular_impulse", F_ApplyAngularImpulse, 1},
    {"physics_apply_torque", F_ApplyTorque, 1},
    {"physics_mass_properties", F_MassProperties, 4},
    {"physics_draw_debug", F_DrawDebug, 0},
    {"physics_test_overlap", F_TestOverlap, 4},
    {"physics_remove_fixture", F_RemoveFixture, 2},
    {"physics_get_density", F_BodyGetter<&PhysicsObject::GetDensity>, 1},
    {"physics_get_friction", F_BodyGetter<&PhysicsObject::GetFriction>, 1},
    {"physics_get_restitution", F_BodyGetter<&PhysicsObject::GetRestitution>, 1},
    {"physics_set_density", F_BodySetter<SetBodyDensity>, 2},
    {"physics_set_friction", F_BodySetter<ClampFriction>, 2},
    {"physics_set_restitution", F_BodySetter<SetBodyRestitution>, 2},
    {"physics_joint_distance_create", F_JointDistance, 7},
    {"physics_joint_rope_create", F_JointRope, 8},
    {"physics_joint_revolute_create", F_JointRevolute, 11},
    {"physics_joint_prismatic_create", F_JointPrismatic, 13},
    {"physics_joint_pulley_create", F_JointPulley, 12},
    {"physics_joint_wheel_create", F_JointWheel, 12},
    {"physics_joint_weld_create", F_JointWeld, 8},
    {"physics_joint_friction_create", F_JointFriction, 7},
    {"physics_joint_gear_create", F_JointGear, 5},
    {"physics_joint_enable_motor", F_JointEnableMotor, 2},
    {"physics_joint_get_value", F_JointGetValue, 2},
    {"physics_joint_set_value", F_JointSetValue, 3},
    {"physics_joint_delete", F_JointDelete, 1},
    {"physics_particle_create", F_ParticleCreate, 8},
    {"physics_particle_delete", F_ParticleDelete, 1},
    {"physics_particle_delete_region_circle", F_ParticleDeleteCircle, 3},
    {"physics_particle_delete_region_box", F_ParticleDeleteBox, 4},
    {"physics_particle_delete_region_poly", F_ParticleDeletePoly, 1},
    {"physics_particle_set_flags", F_ParticleSetFlags, 2},
    {"physics_particle_set_category_flags", F_ParticleSetCategoryFlags, 2},
    {"physics_particle_draw", F_ParticleDraw, 4},
    {"physics_particle_draw_ext", F_ParticleDrawExt, 9},
    {"physics_particle_count", F_ParticleCount, 0},
    {"physics_particle_get_data", F_ParticleGetData, 2},
    {"physics_particle_get_data_particle", F_ParticleGetDataParticle, 3},
    {"physics_particle_group_begin", F_ParticleGroupBegin, 12},
    {"physics_particle_group_circle", F_ParticleGroupCircle, 1},
    {"physics_particle_group_box", F_ParticleGroupBox, 2},
    {"physics_particle_group_polygon", F_ParticleGroupPolygon, 0},
    {"physics_particle_group_add_point", F_ParticleGroupAddPoint, 2},
    {"physics_particle_group_end", F_ParticleGroupEnd, 0},
    {"physics_particle_group_join", F_ParticleGroupJoin, 2},
    {"physics_particle_group_delete", F_ParticleGroupDelete, 1},
    {"physics_particle_group_count", F_GroupCount, 1},
    {"physics_particle_group_get_data", F_ParticleGroupGetData, 3},
    {"physics_particle_group_get_mass", F_GroupMass, 1},
    {"physics_particle_group_get_inertia", F_GroupInertia, 1},
    {"physics_particle_group_get_centre_x", F_GroupCentreX, 1},
    {"physics_particle_group_get_centre_y", F_GroupCentreY, 1},
    {"physics_particle_group_get_vel_x", F_GroupVelX, 1},
    {"physics_particle_group_get_vel_y", F_GroupVelY, 1},
    {"physics_particle_group_get_x", F_GroupX, 1},
    {"physics_particle_group_get_y", F_GroupY, 1},
    {"physics_particle_group_get_angle", F_GroupAngle, 1},
    {"physics_particle_group_get_ang_vel", F_GroupAngVel, 1},
    {"physics_particle_set_group_flags", F_SetGroupFlags, 2},
    {"physics_particle_get_group_flags", F_GetGroupFlags, 1},
    {"physics_particle_get_max_count", F_GetMaxCount, 0},
    {"physics_particle_get_radius", F_GetRadius, 0},
    {"physics_particle_get_density", F_GetDensity, 0},
    {"physics_particle_get_damping", F_GetDamping, 0},
    {"physics_particle_get_gravity_scale", F_GetGravityScale, 0},
    {"physics_particle_set_max_count", F_SetMaxCount, 1},
    {"physics_particle_set_radius", F_SetRadius, 1},
    {"physics_particle_set_density", F_SetDensity, 1},
    {"physics_particle_set_damping", F_SetDamping, 1},
    {"physics_particle_set_gravity_scale", F_SetGravityScale, 1},
};
// Stops the build when a row is added or removed without adjusting the count. It cannot notice a
// changed order, which would shift the call numbers, so rows must keep their places.
static_assert(sizeof kPhysicsRows / sizeof kPhysicsRows[0] == kPhysicsBuiltinCount);

// Built-ins whose messages carry an older name.
struct MessageAlias {
    // The name as registered in the row table; it is compared exactly, including case.
    const char* builtin;
    // The name put into the message instead. It need not belong to a registered built-in.
    const char* shown;
};
// Only names that differ are listed. Two built-ins may share a shown name, as both particle draw
// functions do, so a message does not always tell which one was called.
const MessageAlias kMessageAliases[] = {
    {"physics_particle_get_damping", "physics_particle_damping"},
    {"physics_particle_get_density", "physics_particle_density"},
    {"physics_particle_get_gravity_scale", "physics_particle_gravity_scale"},
    {"physics_particle_get_max_count", "physics_particle_max_count"},
    {"physics_particle_get_radius", "physics_particle_radius"},
    {"physics_particle_get_data", "physics_particle_data"},
    {"physics_particle_draw", "physics_particles_draw"},
    {"physics_particle_draw_ext", "physics_particles_draw"},
    {"physics_joint_rope_create", "physics_rope_distance_create"},
};

}  // namespace

// Adds the rows in table order, which fixes their numbering relative to each other. The table has
// static storage and stays valid after the call.
void Function_Physics_Init() { Function_AddRows(kPhysicsRows); }

// Returns either a string from the alias table or the caller's own pointer, with nothing copied,
// so the result lasts only as long as the argument does. Null gives an empty string, which keeps
// it usable in a format call.
const char* PhysicsBuiltin_MessageName(const char* builtinName) {
    if (builtinName == nullptr) return "";
    for (const MessageAlias& alias : kMessageAliases)
        if (std::strcmp(alias.builtin, builtinName) == 0) return alias.shown;
    return builtinName;
}
