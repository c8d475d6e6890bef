// Joints: the run-wide registry, the creation of each kind with the checks
// that keep Box2D's assertions from firing, the property table and the gear
// bookkeeping that keeps a gear from outliving the joints it links.
#include "engine/physics/PhysicsJoint.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/OpenHashMap.h"

namespace {

// Owns every joint record, keyed by id. An id is the last one plus 1, and FreeAll leaves lastId
// alone, so a script holding an old id cannot reach a newer joint with it. FreeAll deletes the
// records only and never asks Box2D to destroy a joint. The records go before the slots, since the
// map holds the only list of them.
struct JointRegistry {
    OpenHashMap<PhysicsJoint> map{16};
    int32_t lastId = 0;

    ~JointRegistry() { FreeAll(); }
    void FreeAll() {
        map.ForEach([](int32_t, PhysicsJoint* record) { delete record; });
        map.FreeSlots();
    }
};

// Built on first use, so no other static's construction order matters. Its destructor frees the
// remaining records at program exit.
JointRegistry& Registry() {
    static JointRegistry registry;
    return registry;
}

constexpr float kDegToRad = kPhysicsPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPhysicsPi;

bool AllFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Negative forces, torques and spring values reach Box2D as 0.
float NotNegative(float value, const wchar_t* what) {
    // A NaN fails this comparison too and would come out as 0, but the callers refuse non-finite
    // values before they get here.
    if (value >= 0.0f) return value;
    Physics_Message(what);
    return 0.0f;
}

// Appends a gear's id to the list of a joint it links. The capacity goes 0, 2, 4, 8, so a joint
// that no gear uses allocates nothing.
void AddGear(PhysicsJoint* record, int32_t gearId) {
    if (record->gearCount == record->gearCapacity) {
        const int32_t capacity = record->gearCapacity ? record->gearCapacity * 2 : 2;
        record->gears = static_cast<int32_t*>(MM_REALLOC(record->gears, sizeof(int32_t) * capacity));
        record->gearCapacity = capacity;
    }
    record->gears[record->gearCount++] = gearId;
}

void RemoveGear(PhysicsJoint* record, int32_t gearId) {
    for (int32_t i = 0; i < record->gearCount; ++i) {
        if (record->gears[i] != gearId) continue;
        // The last entry fills the hole, so the order of the list is not kept: removing 5 from 5,
        // 7, 9 leaves 9, 7. Stopping at the first match is enough, because a gear must link two
        // different joints and so enters each list once.
        record->gears[i] = record->gears[--record->gearCount];
        return;
    }
}

// The record leaves the registry and every gear link naming it; Box2D is not
// touched.
void Unregister(PhysicsJoint* record) {
    Registry().map.Remove(record->id);
    if (record->kind == PhysicsJointKind::Gear) {
        // A link already cleared is 0, which PhysicsJoint_Find answers with null, so a gear that
        // lost one of its joints still leaves the list of the other.
        for (int32_t linked : {record->linked1, record->linked2})
            if (PhysicsJoint* other = PhysicsJoint_Find(linked)) RemoveGear(other, record->id);
    }
    // The opposite direction: gears that link this record stay registered, but their link to it
    // becomes 0 so that they never look up an id that is gone.
    for (int32_t i = 0; i < record->gearCount; ++i) {
        if (PhysicsJoint* gear = PhysicsJoint_Find(record->gears[i])) {
            if (gear->linked1 == record->id) gear->linked1 = 0;
            if (gear->linked2 == record->id) gear->linked2 = 0;
        }
    }
}

// The kinds whose frequency and damping ratio mean something. Rope is left out although it is a
// b2DistanceJoint underneath: ApplySpring would overwrite the length limits that make it a rope.
bool HasSpring(PhysicsJointKind kind) {
    return kind == PhysicsJointKind::Distance || kind == PhysicsJointKind::Wheel || kind == PhysicsJointKind::Weld;
}

// Frequency and damping ratio as Box2D's stiffness and damping for the
// bodies' current masses.
void ApplySpring(PhysicsJoint* record) {
    b2Joint* joint = record->joint;
    float stiffness = 0.0f, damping = 0.0f;
    switch (record->kind) {
    case PhysicsJointKind::Distance: {
        auto* distance = static_cast<b2DistanceJoint*>(joint);
        b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
        distance->SetStiffness(stiffness);
        distance->SetDamping(damping);
        // Box2D only lets the spring act between distinct length limits;
        // without a spring the joint is rigid at its length.
        const float length = distance->GetLength();
        if (record->frequency > 0.0f) {
            // The minimum is brought down to Box2D's small positive floor and the maximum opened
            // fully, so only the spring pulls the bodies back to the length.
            distance->SetMinLength(0.0f);
            distance->SetMaxLength(b2_maxFloat);
        } else {
            // The three calls depend on their order, as Box2D clamps each limit against the other.
            // Going from a rigid 5 to 2, setting the maximum first would leave it at the old
            // minimum of 5. Going from 2 to 5, setting the minimum first would hold it at the old
            // maximum of 2. Lowering the minimum, then setting the maximum, then the minimum works
            // both ways.
            distance->SetMinLength(0.0f);
            distance->SetMaxLength(length);
            distance->SetMinLength(length);
        }
        break;
    }
    case PhysicsJointKind::Wheel:
        b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case PhysicsJointKind::Weld:
        // A weld's spring resists turning, so its stiffness comes from the bodies' rotational
        // inertias instead of their masses.
        b2AngularStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                           joint->GetBodyB());
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default:
        break;
    }
}

// The common checks of every creation: both objects have live bodies in this
// world and they are not the same body.
bool BodiesUsable(PhysicsWorld* world, PhysicsObject* a, PhysicsObject* b) {
    // Tested from left to right, so the bodies and worlds are read only after both objects are
    // known to exist. These failures are silent; the caller only sees -1.
    if (!a || !b || !a->Body() || !b->Body() || a->World() != world || b->World() != world) return false;
    // Box2D refuses to create joints during a step, for example from a contact callback.
    if (world->World()->IsLocked()) return false;
    // The bodies are compared, not the objects, because Box2D asserts when a joint's two bodies
    // are the same one.
    if (a->Body() == b->Body()) {
        Error_Report(kPhysicsJointSameBody, false);
        return false;
    }
    return true;
}

// The last step of each creation: it puts the bodies into the definition, creates the joint and
// its record, and returns the id or -1. Definitions filled by hand, such as the rope's and the
// pulley's, therefore need not set their bodies. The spring can only be applied afterwards, since
// ApplySpring works on a finished joint through its record.
int32_t Register(PhysicsWorld* world, b2JointDef& definition, PhysicsJointKind kind, PhysicsObject* a,
                 PhysicsObject* b, float frequency = 0.0f, float dampingRatio = 0.0f) {
    // Box2D does not wake bodies when a joint is created, so two sleeping bodies would ignore the
    // new joint until something else disturbed them.
    a->Body()->SetAwake(true);
    b->Body()->SetAwake(true);
    definition.bodyA = a->Body();
    definition.bodyB = b->Body();
    PhysicsJoint* record = PhysicsJoint_Create(world, definition, kind);
    if (!record) return -1;
    if (HasSpring(kind)) {
        record->frequency = frequency;
        record->dampingRatio = dampingRatio;
        ApplySpring(record);
    }
    return record->id;
}

void RefuseNonFinite() { Physics_Message(L"physics joint: a non-finite value was refused"); }

}  // namespace

// Records come from the memory manager, so they must be deleted as PhysicsJoint for the block to
// go back to the same place.
void* PhysicsJoint::operator new(size_t size) { return MM_ALLOC(size, true); }
void PhysicsJoint::operator delete(void* block) { MM_FREE(block); }

// ---------------------------------------------------------------------------
// Registry

PhysicsJoint* PhysicsJoint_Create(PhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind) {
    if (!world || !world->World() || world->World()->IsLocked()) return nullptr;
    JointRegistry& registry = Registry();
    const int32_t id = registry.lastId + 1;
    // The id has to be in the definition before CreateJoint reads it, and the caller's value is
    // put back right after, so the definition looks untouched. Because it is written for a moment,
    // the object passed in must not itself be declared const.
    b2JointDef& writable = const_cast<b2JointDef&>(definition);
    const uintptr_t oldUserData = writable.userData.pointer;
    writable.userData.pointer = static_cast<uintptr_t>(id);
    b2Joint* joint = world->World()->CreateJoint(&definition);
    writable.userData.pointer = oldUserData;
    if (!joint) return nullptr;
    registry.lastId = id;
    auto* record = new PhysicsJoint;
    record->world = world;
    record->joint = joint;
    record->id = id;
    record->kind = kind;
    registry.map.Insert(id, record);
    return record;
}

// Ids start at 1, so both the -1 of a failed creation and the 0 of a cleared gear link find
// nothing.
PhysicsJoint* PhysicsJoint_Find(int32_t id) { return id > 0 ? Registry().map.Find(id) : nullptr; }

PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
    if (!joint) return nullptr;
    const uintptr_t id = const_cast<b2Joint*>(joint)->GetUserData().pointer;
    // The range is checked before the value is narrowed: on a 64-bit build 4294967297 would
    // otherwise turn into 1 and name an unrelated joint.
    if (id == 0 || id > static_cast<uintptr_t>(INT32_MAX)) return nullptr;
    PhysicsJoint* record = PhysicsJoint_Find(static_cast<int32_t>(id));
    // The record must point back at this very joint, so user data that merely happens to match a
    // live id is not accepted.
    return record && record->joint == joint ? record : nullptr;
}

// Destroys a joint together with the gears that link it. False when the id is unknown, when it
// belongs to another world, or when the world is in the middle of a step; in those cases nothing
// has changed.
bool PhysicsJoint_Destroy(PhysicsWorld* world, int32_t id) {
    PhysicsJoint* record = PhysicsJoint_Find(id);
    if (!record || record->world != world) return false;
    b2World* b2world = world ? world->World() : nullptr;
    if (record->joint && b2world && b2world->IsLocked()) return false;
    // Box2D's gear joint keeps pointers to the joints it links, so the gears must go while this
    // joint still exists. It also has to come before Unregister, because
    // PhysicsJoint_DestroyGearsOf finds the record through the registry. The nesting stops after
    // one level: only revolute and prismatic joints can be geared, so a gear has no gears of its
    // own.
    if (record->joint) PhysicsJoint_DestroyGearsOf(record->joint);
    Unregister(record);
    if (record->joint && b2world) b2world->DestroyJoint(record->joint);
    delete record;
    return true;
}

// Drops the record alone and leaves freeing the joint to Box2D. The joint must still be readable,
// as its user data leads to the record. Gears linking it lose their link here but keep their Box2D
// pointers, so they have to be destroyed first with PhysicsJoint_DestroyGearsOf.
void PhysicsJoint_Forget(b2Joint* joint) {
    PhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
    if (!record) return;
    Unregister(record);
    delete record;
}

void PhysicsJoint_DestroyGearsOf(b2Joint* joint) {
    PhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
    if (!record) return;
    // Each destroy removes its id from this record's list.
    while (record->gearCount > 0) {
        const int32_t gearId = record->gears[record->gearCount - 1];
        PhysicsJoint* gear = PhysicsJoint_Find(gearId);
        // If the gear is gone or cannot be destroyed now, its id is taken off the list directly.
        // Either way the list gets shorter on each turn, so the loop ends.
        if (!gear || !PhysicsJoint_Destroy(gear->world, gearId)) RemoveGear(record, gearId);
    }
}

void PhysicsJoint_ForgetWorld(PhysicsWorld* world, bool destroyJoints) {
    // The ids are gathered first because removing records while ForEach walks the map would change
    // it underfoot.
    std::vector<int32_t> ids;
    Registry().map.ForEach([&](int32_t id, PhysicsJoint* record) {
        if (record->world == world) ids.push_back(id);
    });
    // Gears first: they point at the joints they link.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t id : ids) {
            PhysicsJoint* record = PhysicsJoint_Find(id);
            // Pass 0 skips everything but gears and pass 1 skips the gears. Each record is looked
            // up afresh, since an earlier turn may already have deleted it, and a missing one is
            // passed over.
            if (!record || (pass == 0) != (record->kind == PhysicsJointKind::Gear)) continue;
            b2World* b2world = world ? world->World() : nullptr;
            if (destroyJoints && record->joint && b2world && !b2world->IsLocked()) {
                PhysicsJoint_Destroy(world, id);
            } else {
                // Only the bookkeeping goes: the caller asked for that, or the Box2D world is
                // absent or locked and cannot destroy joints now.
                Unregister(record);
                delete record;
            }
        }
    }
}

// To be called after a body's mass changes. Stiffness was worked out for the old masses, so
// without this a joint set to 2 Hz would swing slower on a heavier body. The walk is safe from
// changes to the list because ApplySpring only sets values and adds or removes no joint.
void PhysicsJoint_RefreshSprings(b2Body* body) {
    if (!body) return;
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
        PhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint);
        if (record && HasSpring(record->kind)) ApplySpring(record);
    }
}

void PhysicsJoint_FreeAll() { Registry().FreeAll(); }

// The newest id handed out, 0 before the first joint. The joint it names may have been destroyed
// since.
int32_t PhysicsJoint_LastId() { return Registry().lastId; }

// ---------------------------------------------------------------------------
// Motor and properties

void PhysicsJoint::EnableMotor(bool on) {
    if (!joint) return;
    switch (kind) {
    case PhysicsJointKind::Revolute:
        static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on);
        break;
    case PhysicsJointKind::Prismatic:
        static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on);
        break;
    case PhysicsJointKind::Wheel:
        static_cast<b2WheelJoint*>(joint)->EnableMotor(on);
        break;
    default:
        break;
    }
}

// Reads one property as a number. A property that the joint's kind lacks, or one that is not
// known, reads as 0, which a caller cannot tell from a true 0. Positions and lengths are divided
// by the world's scale to undo the multiplication at creation: with a scale of 0.1, an anchor at
// 3.2 metres reads as 32.
double PhysicsJoint::GetValue(int32_t property) const {
    if (!joint || !world) return 0.0;
    const double s = world->Scale();
    const int32_t speed = world->UpdateSpeed();
    // An update speed of 0 gives a rate of 0 and not a division by zero, so the reaction
    // properties then read 0.
    const float rate = speed != 0 ? 1.0f / static_cast<float>(speed) : 0.0f;
    // Cast only once the kind is known.
    auto revolute = [this] { return static_cast<b2RevoluteJoint*>(joint); };
    auto prismatic = [this] { return static_cast<b2PrismaticJoint*>(joint); };
    auto wheel = [this] { return static_cast<b2WheelJoint*>(joint); };
    switch (property) {
    case kPhyJointAnchor1X: return joint->GetAnchorA().x / s;
    case kPhyJointAnchor1Y: return joint->GetAnchorA().y / s;
    case kPhyJointAnchor2X: return joint->GetAnchorB().x / s;
    case kPhyJointAnchor2Y: return joint->GetAnchorB().y / s;
    case kPhyJointReactionForceX: return joint->GetReactionForce(rate).x;
    case kPhyJointReactionForceY: return joint->GetReactionForce(rate).y;
    case kPhyJointReactionTorque: return joint->GetReactionTorque(rate);
    case kPhyJointMotorSpeed:
        if (kind == PhysicsJointKind::Revolute) return revolute()->GetMotorSpeed();
        if (kind == PhysicsJointKind::Prismatic) return prismatic()->GetMotorSpeed();
        if (kind == PhysicsJointKind::Wheel) return wheel()->GetMotorSpeed();
        return 0.0;
    case kPhyJointAngle:
        if (kind == PhysicsJointKind::Revolute) return revolute()->GetJointAngle();
        if (kind == PhysicsJointKind::Weld) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0;
    case kPhyJointMotorTorque:
        if (kind == PhysicsJointKind::Revolute) return revolute()->GetMotorTorque(rate);
        if (kind == PhysicsJointKind::Wheel) return wheel()->GetMotorTorque(rate);
        return 0.0;
    case kPhyJointMaxMotorTorque:
        if (kind == PhysicsJointKind::Revolute) return revolute()->GetMaxMotorTorque();
        if (kind == PhysicsJointKind::Wheel) return wheel()->GetMaxMotorTorque();
        return 0.0;
    case kPhyJointTranslation:
        if (kind == PhysicsJointKind::Prismatic) return prismatic()->GetJointTranslation() / s;
        if (kind == PhysicsJointKind::Wheel) return wheel()->GetJointTranslation() / s;
        return 0.0;
    case kPhyJointSpeed:
        if (kind == PhysicsJointKind::Prismatic) return prismatic()->GetJointSpeed();
        if (kind == PhysicsJointKind::Wheel) return wheel()->GetJointLinearSpeed();
        return 0.0;
    case kPhyJointMotorForce:
        return kind == PhysicsJointKind::Prismatic ? prismatic()->GetMotorForce(rate) : 0.0;
    case kPhyJointMaxMotorForce:
        return kind == PhysicsJointKind::Prismatic ? prismatic()->GetMaxMotorForce() : 0.0;
    case kPhyJointLength1:
        if (kind == PhysicsJointKind::Distance) return static_cast<b2DistanceJoint*>(joint)->GetLength() / s;
        if (kind == PhysicsJointKind::Pulley) return static_cast<b2PulleyJoint*>(joint)->GetLengthA() / s;
        return 0.0;
    case kPhyJointLength2:
        return kind == PhysicsJointKind::Pulley ? static_cast<b2PulleyJoint*>(joint)->GetLengthB() / s : 0.0;
    // These two come from the record because Box2D holds only the stiffness and damping derived
    // from them.
    case kPhyJointDampingRatio: return HasSpring(kind) ? dampingRatio : 0.0;
    case kPhyJointFrequency: return HasSpring(kind) ? frequency : 0.0;
    case kPhyJointLowerAngleLimit:
        // Limits are held in radians and reported in degrees, the unit they are given in.
        return kind == PhysicsJointKind::Revolute ? revolute()->GetLowerLimit() * kRadToDeg : 0.0;
    case kPhyJointUpperAngleLimit:
        return kind == PhysicsJointKind::Revolute ? revolute()->GetUpperLimit() * kRadToDeg : 0.0;
    case kPhyJointAngleLimits:
        return kind == PhysicsJointKind::Revolute && revolute()->IsLimitEnabled() ? 1.0 : 0.0;
    case kPhyJointMaxLength:
        // A plain distance joint reads 0 here even though it is the same Box2D class; the record's
        // kind decides, not the type of the joint.
        return kind == PhysicsJointKind::Rope ? static_cast<b2DistanceJoint*>(joint)->GetMaxLength() / s : 0.0;
    case kPhyJointMaxTorque:
        return kind == PhysicsJointKind::Friction ? static_cast<b2FrictionJoint*>(joint)->GetMaxTorque() : 0.0;
    case kPhyJointMaxForce:
        return kind == PhysicsJointKind::Friction ? static_cast<b2FrictionJoint*>(joint)->GetMaxForce() : 0.0;
    default:
        return 0.0;
    }
}

// Changes one property. A property that does not fit the joint's kind is ignored without a
// message, while negative limits of force or torque and negative spring values are reported and
// become 0.
void PhysicsJoint::SetValue(int32_t property, double value) {
    if (!joint || !world) return;
    const float v = static_cast<float>(value);
    // Checked after the conversion to float, so a double that is finite but too large, such as
    // 1e39, is refused as well.
    if (!std::isfinite(v)) {
        RefuseNonFinite();
        return;
    }
    auto revolute = [this] { return static_cast<b2RevoluteJoint*>(joint); };
    switch (property) {
    case kPhyJointMotorSpeed:
        if (kind == PhysicsJointKind::Revolute) revolute()->SetMotorSpeed(v);
        if (kind == PhysicsJointKind::Prismatic) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(v);
        if (kind == PhysicsJointKind::Wheel) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(v);
        break;
    case kPhyJointMaxMotorTorque:
        if (kind == PhysicsJointKind::Revolute)
            revolute()->SetMaxMotorTorque(NotNegative(v, L"physics joint: negative motor torque set to 0"));
        if (kind == PhysicsJointKind::Wheel)
            static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(
                NotNegative(v, L"physics joint: negative motor torque set to 0"));
        break;
    case kPhyJointMaxMotorForce:
        if (kind == PhysicsJointKind::Prismatic)
            static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(
                NotNegative(v, L"physics joint: negative motor force set to 0"));
        break;
    case kPhyJointLength1:
        if (kind == PhysicsJointKind::Distance) {
            static_cast<b2DistanceJoint*>(joint)->SetLength(v);
            ApplySpring(this);  // the rigid limits follow the new length
        }
        break;
    case kPhyJointDampingRatio:
        if (HasSpring(kind)) {
            // The record is updated first, since ApplySpring reads both spring values from it and
            // recomputes stiffness and damping together.
            dampingRatio = NotNegative(v, L"physics joint: negative damping ratio set to 0");
            ApplySpring(this);
        }
        break;
    case kPhyJointFrequency:
        if (HasSpring(kind)) {
            frequency = NotNegative(v, L"physics joint: negative frequency set to 0");
            ApplySpring(this);
        }
        break;
    case kPhyJointLowerAngleLimit:
        if (kind == PhysicsJointKind::Revolute) {
            const float lower = v * kDegToRad;
            float upper = revolute()->GetUpperLimit();
            // Box2D asserts that the lower limit is not above the upper one. With limits of -30
            // and 30 degrees, a new lower limit of 45 moves the upper one to 45 too, which leaves
            // the joint a single allowed angle.
            if (lower > upper) {
                Physics_Message(L"physics joint: lower limit above the upper one; upper raised");
                upper = lower;
            }
            revolute()->SetLimits(lower, upper);
        }
        break;
    case kPhyJointUpperAngleLimit:
        if (kind == PhysicsJointKind::Revolute) {
            const float lower = revolute()->GetLowerLimit();
            float upper = v * kDegToRad;
            // Here the new value gives way, not the stored one: with limits of -30 and 30 degrees,
            // an upper limit of -45 is raised to -30. In both cases the lower limit wins.
            if (lower > upper) {
                Physics_Message(L"physics joint: upper limit below the lower one; raised to it");
                upper = lower;
            }
            revolute()->SetLimits(lower, upper);
        }
        break;
    case kPhyJointAngleLimits:
        if (kind == PhysicsJointKind::Revolute) revolute()->EnableLimit(value > 0.5);
        break;
    case kPhyJointMaxLength:
        if (kind == PhysicsJointKind::Rope) {
            auto* rope = static_cast<b2DistanceJoint*>(joint);
            rope->SetMaxLength(v);  // Box2D keeps it at or above the minimum
            // The maximum is read back so that the length takes the value Box2D settled on after
            // clamping, and the two stay equal as they are at creation.
            rope->SetLength(rope->GetMaxLength());
        }
        break;
    case kPhyJointMaxTorque:
        if (kind == PhysicsJointKind::Friction)
            static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(
                NotNegative(v, L"physics joint: negative friction torque set to 0"));
        break;
    case kPhyJointMaxForce:
        if (kind == PhysicsJointKind::Friction)
            static_cast<b2FrictionJoint*>(joint)->SetMaxForce(
                NotNegative(v, L"physics joint: negative friction force set to 0"));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The world's creation operations, one per kind

int32_t PhysicsWorld::CreateDistanceJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsDistanceJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchor1X, args.anchor1Y, args.anchor2X, args.anchor2Y})) {
        RefuseNonFinite();
        return -1;
    }
    const float s = m_scale;
    b2DistanceJointDef def;
    // Initialize takes world anchors and makes their present distance the joint's length. At a
    // scale of 0.1, anchors at (100, 0) and (140, 0) give 4 metres. Register is passed no
    // frequency, so the joint starts out rigid at that length.
    def.Initialize(a->Body(), b->Body(), b2Vec2(args.anchor1X * s, args.anchor1Y * s),
                   b2Vec2(args.anchor2X * s, args.anchor2Y * s));
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Distance, a, b);
}

int32_t PhysicsWorld::CreateRopeJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsRopeJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchor1X, args.anchor1Y, args.anchor2X, args.anchor2Y, args.maxLength})) {
        RefuseNonFinite();
        return -1;
    }
    const float s = m_scale;
    b2DistanceJointDef def;
    // Filled by hand because Initialize would fix the length at the anchors' present distance,
    // while a rope's length comes from its arguments. The anchors are turned into each body's own
    // coordinates at its current position and angle.
    def.localAnchorA = a->Body()->GetLocalPoint(b2Vec2(args.anchor1X * s, args.anchor1Y * s));
    def.localAnchorB = b->Body()->GetLocalPoint(b2Vec2(args.anchor2X * s, args.anchor2Y * s));
    def.minLength = 0.0f;
    def.maxLength = args.maxLength * s;  // Box2D keeps it at or above the minimum
    def.length = def.maxLength;
    // With no stiffness and a minimum near 0, only the upper limit acts: the bodies move freely
    // until the rope is taut.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Rope, a, b);
}

int32_t PhysicsWorld::CreateRevoluteJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsRevoluteJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchorX, args.anchorY, args.lowerAngle, args.upperAngle, args.maxMotorTorque,
                    args.motorSpeed})) {
        RefuseNonFinite();
        return -1;
    }
    const float s = m_scale;
    b2RevoluteJointDef def;
    // Initialize also records the bodies' present relative angle as the reference, so the limits
    // below count from how the bodies stand at creation.
    def.Initialize(a->Body(), b->Body(), b2Vec2(args.anchorX * s, args.anchorY * s));
    def.lowerAngle = args.lowerAngle * kDegToRad;
    def.upperAngle = args.upperAngle * kDegToRad;
    // The order is put right even when the limit is off, because kPhyJointAngleLimits can switch
    // it on later with these same values.
    if (def.lowerAngle > def.upperAngle) {
        Physics_Message(L"physics joint: lower limit above the upper one; upper raised");
        def.upperAngle = def.lowerAngle;
    }
    def.enableLimit = args.limit;
    def.maxMotorTorque = NotNegative(args.maxMotorTorque, L"physics joint: negative motor torque set to 0");
    def.motorSpeed = args.motorSpeed;
    def.enableMotor = args.motor;
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Revolute, a, b);
}

int32_t PhysicsWorld::CreatePrismaticJoint(PhysicsObject* a, PhysicsObject* b,
                                           const PhysicsPrismaticJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchorX, args.anchorY, args.axisX, args.axisY, args.lowerTranslation,
                    args.upperTranslation, args.maxMotorForce, args.motorSpeed})) {
        RefuseNonFinite();
        return -1;
    }
    const b2Vec2 axis(args.axisX, args.axisY);
    // An axis this short has no direction to normalise. Only the direction counts, so the axis is
    // not scaled: (3, 4) and (0.6, 0.8) make the same joint.
    if (axis.Length() < b2_epsilon) {
        Physics_Message(L"physics joint: a prismatic joint needs a non-zero axis");
        return -1;
    }
    const float s = m_scale;
    b2PrismaticJointDef def;
    def.Initialize(a->Body(), b->Body(), b2Vec2(args.anchorX * s, args.anchorY * s), axis);
    // Translations are lengths, so unlike the axis they are scaled: 50 at a scale of 0.1 is 5
    // metres. They count from the bodies' positions at creation.
    def.lowerTranslation = args.lowerTranslation * s;
    def.upperTranslation = args.upperTranslation * s;
    if (def.lowerTranslation > def.upperTranslation) {
        Physics_Message(L"physics joint: lower limit above the upper one; upper raised");
        def.upperTranslation = def.lowerTranslation;
    }
    def.enableLimit = args.limit;
    def.maxMotorForce = NotNegative(args.maxMotorForce, L"physics joint: negative motor force set to 0");
    def.motorSpeed = args.motorSpeed;
    def.enableMotor = args.motor;
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Prismatic, a, b);
}

int32_t PhysicsWorld::CreatePulleyJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsPulleyJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.groundAnchor1X, args.groundAnchor1Y, args.groundAnchor2X, args.groundAnchor2Y,
                    args.localAnchor1X, args.localAnchor1Y, args.localAnchor2X, args.localAnchor2Y, args.ratio})) {
        RefuseNonFinite();
        return -1;
    }
    // Box2D asserts on a ratio of 0. The absolute value is tested so that negative ratios get
    // through.
    if (std::fabs(args.ratio) < b2_epsilon) {
        Error_Report(kPhysicsJointPulleyRatio, false);
        return -1;
    }
    const float s = m_scale;
    // The fields filled as Box2D's initialiser would, without its check that
    // refuses negative ratios (the joint itself takes any non-zero ratio).
    b2PulleyJointDef def;
    def.groundAnchorA.Set(args.groundAnchor1X * s, args.groundAnchor1Y * s);
    def.groundAnchorB.Set(args.groundAnchor2X * s, args.groundAnchor2Y * s);
    def.localAnchorA.Set(args.localAnchor1X, args.localAnchor1Y);
    def.localAnchorB.Set(args.localAnchor2X, args.localAnchor2Y);
    const b2Vec2 anchorA = a->Body()->GetWorldPoint(def.localAnchorA);
    const b2Vec2 anchorB = b->Body()->GetWorldPoint(def.localAnchorB);
    // The joint holds lengthA + ratio * lengthB constant from these starting lengths. With 3 and 4
    // metres and a ratio of 2 the sum is 11, so when the second side shortens by 1 the first
    // lengthens by 2.
    def.lengthA = (anchorA - def.groundAnchorA).Length();
    def.lengthB = (anchorB - def.groundAnchorB).Length();
    def.ratio = args.ratio;
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Pulley, a, b);
}

int32_t PhysicsWorld::CreateGearJoint(PhysicsObject* a, PhysicsObject* b, int32_t joint1, int32_t joint2,
                                      float ratio) {
    PhysicsJoint* first = PhysicsJoint_Find(joint1);
    PhysicsJoint* second = PhysicsJoint_Find(joint2);
    // Box2D can gear only revolute and prismatic joints and asserts on others. The world is
    // checked as well, because the gear will hold direct pointers to both joints.
    auto gearable = [this](const PhysicsJoint* record) {
        return record && record->joint && record->world == this &&
               (record->kind == PhysicsJointKind::Revolute || record->kind == PhysicsJointKind::Prismatic);
    };
    if (!gearable(first) || !gearable(second) || first == second) return -1;
    if (!BodiesUsable(this, a, b)) return -1;
    if (!std::isfinite(ratio)) {
        RefuseNonFinite();
        return -1;
    }
    // A gear passes motion on to both bodies, so a static or kinematic one is reported as an error
    // and no joint is made.
    if (a->Body()->GetType() != b2_dynamicBody || b->Body()->GetType() != b2_dynamicBody) {
        Error_Report(kPhysicsJointGearBodies, false);
        return -1;
    }
    b2GearJointDef def;
    def.joint1 = first->joint;
    def.joint2 = second->joint;
    def.ratio = ratio;
    def.collideConnected = false;
    const int32_t id = Register(this, def, PhysicsJointKind::Gear, a, b);
    if (id < 0) return -1;
    PhysicsJoint* gear = PhysicsJoint_Find(id);
    // The link is stored in both directions. The gear's own fields let Unregister take it off the
    // joints' lists, and those lists let PhysicsJoint_Destroy remove the gear before a joint it
    // depends on. Leaving out either one would let Box2D or the registry follow a joint that is
    // gone.
    gear->linked1 = first->id;
    gear->linked2 = second->id;
    AddGear(first, id);
    AddGear(second, id);
    return id;
}

int32_t PhysicsWorld::CreateWheelJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsWheelJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchorX, args.anchorY, args.axisX, args.axisY, args.maxMotorTorque, args.motorSpeed,
                    args.frequency, args.dampingRatio})) {
        RefuseNonFinite();
        return -1;
    }
    const b2Vec2 axis(args.axisX, args.axisY);
    if (axis.Length() < b2_epsilon) {
        Physics_Message(L"physics joint: a wheel joint needs a non-zero axis");
        return -1;
    }
    const float s = m_scale;
    b2WheelJointDef def;
    // The spring is not set in this definition: Register derives it from the frequency and damping
    // ratio once the joint exists. With a frequency of 0 there is no spring, and the wheel slides
    // freely along the axis.
    def.Initialize(a->Body(), b->Body(), b2Vec2(args.anchorX * s, args.anchorY * s), axis);
    def.enableMotor = args.motor;
    def.maxMotorTorque = NotNegative(args.maxMotorTorque, L"physics joint: negative motor torque set to 0");
    def.motorSpeed = args.motorSpeed;
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Wheel, a, b,
                    NotNegative(args.frequency, L"physics joint: negative frequency set to 0"),
                    NotNegative(args.dampingRatio, L"physics joint: negative damping ratio set to 0"));
}

int32_t PhysicsWorld::CreateWeldJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsWeldJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchorX, args.anchorY, args.referenceAngle, args.frequency, args.dampingRatio})) {
        RefuseNonFinite();
        return -1;
    }
    const float s = m_scale;
    b2WeldJointDef def;
    def.Initialize(a->Body(), b->Body(), b2Vec2(args.anchorX * s, args.anchorY * s));
    // Script angles turn the other way round from the body's.
    def.referenceAngle = -args.referenceAngle * kPhysicsPi / 180.0f;
    def.collideConnected = args.collide;
    // A frequency of 0 makes the weld rigid in rotation; a positive one lets it flex about the
    // reference angle.
    return Register(this, def, PhysicsJointKind::Weld, a, b,
                    NotNegative(args.frequency, L"physics joint: negative frequency set to 0"),
                    NotNegative(args.dampingRatio, L"physics joint: negative damping ratio set to 0"));
}

int32_t PhysicsWorld::CreateFrictionJoint(PhysicsObject* a, PhysicsObject* b, const PhysicsFrictionJointArgs& args) {
    if (!BodiesUsable(this, a, b)) return -1;
    if (!AllFinite({args.anchorX, args.anchorY, args.maxForce, args.maxTorque})) {
        RefuseNonFinite();
        return -1;
    }
    const float s = m_scale;
    b2FrictionJointDef def;
    def.Initialize(a->Body(), b->Body(), b2Vec2(args.anchorX * s, args.anchorY * s));
    // The two maxima are caps: the joint resists sliding and turning with up to this much force
    // and torque, and 0 switches that part off. A negative cap is replaced because Box2D expects
    // both to be 0 or more.
    def.maxForce = NotNegative(args.maxForce, L"physics joint: negative friction force set to 0");
    def.maxTorque = NotNegative(args.maxTorque, L"physics joint: negative friction torque set to 0");
    def.collideConnected = args.collide;
    return Register(this, def, PhysicsJointKind::Friction, a, b);
}
