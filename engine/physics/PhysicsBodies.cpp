// Binding fixture definitions to instances (the body and its physics object)
// and the overlap test between two instances' bodies.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>

#include "engine/code/CrMath.h"
#include "engine/code/ErrorReport.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

// Gives an instance its Box2D body, or adds one more fixture to the body it has, and tests whether
// two instances' bodies would overlap. CreateBody refuses bad input before it touches the world,
// then takes the filter bits from the object's category, and only then chooses between the
// existing body and a new one. The density and kinematic flag of the definition decide the body
// type, and a dynamic body must also pass the mass check before the fixture is made. A refused
// call returns -1.
b2BodyType BodyTypeOf(const PhysicsFixture& definition) {
    if (definition.Density() > 0.0f) return b2_dynamicBody;
    return definition.Kinematic() ? b2_kinematicBody : b2_staticBody;
}

// Whether the dynamic body's mass stays usable with the fixture added; says
// why not (the library would abort, or turn the body's position into NaN).
bool MassUsable(const b2Body* body, const b2FixtureDef& fixtureDef) {
    switch (PhysicsFixture_CheckMass(body, nullptr, 0.0f, fixtureDef.shape, fixtureDef.density)) {
    case PhysicsMassCheck::kSafe:
        return true;
    case PhysicsMassCheck::kNotFinite:
        Physics_Message(L"physics: that fixture's mass is not finite (the shape or its density is too large)");
        return false;
    case PhysicsMassCheck::kNoInertia:
        break;
    }
    Physics_Message(L"physics: that fixture would leave the body without rotational inertia");
    return false;
}

}  // namespace

int32_t PhysicsWorld::CreateBody(PhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY) {
    // Box2D does not allow bodies or fixtures to be created while the world is locked, that is,
    // during a step and its callbacks.
    if (!definition || !instance || !m_world || m_world->IsLocked()) return -1;
    if (!definition->HasShape()) {
        char text[1024];
        std::snprintf(text, sizeof text, "No fixture shape data present for %s\n",
                      Object_GetName(instance->objectIndex));
        Error_ShowMessage(text, true);
        return -1;
    }
    // A shape the library cannot build is refused before it is asked.
    if (!definition->ApplyPoints(instance) || !definition->ShapeUsable()) return -1;

    // The category is assigned only once the shape has passed. A negative slot gives zero category
    // and mask bits; the same bits go into the definition's filter and, packed, into the fixture's
    // user data.
    const int32_t slot = AssignCategory(instance->objectIndex);
    const uint32_t categoryBits = slot >= 0 ? m_categories[slot].categoryBits : 0u;
    const uint32_t maskBits = slot >= 0 ? m_categories[slot].maskBits : 0u;
    definition->SetFilterBits(categoryBits, maskBits);
    b2FixtureDef fixtureDef = definition->Definition();
    fixtureDef.userData.pointer = PhysicsFilter_Pack(categoryBits, maskBits);
    const b2BodyType type = BodyTypeOf(*definition);

    if (PhysicsObject* object = instance->physicsObject) {
        b2Body* body = object->Body();
        if (!body || body->GetWorld() != m_world) return -1;
        // The type may change only while the body has no fixtures. A later fixture of density 0
        // therefore joins a dynamic body without making it static. On this branch the offsets,
        // damping and awake flag are not applied.
        if (!body->GetFixtureList()) body->SetType(type);
        if (body->GetType() == b2_dynamicBody && !MassUsable(body, fixtureDef)) return -1;
        return object->AddFixture(body->CreateFixture(&fixtureDef));
    }

    // Degrees become radians with the sign turned: an image_angle of 90 gives about -1.5708.
    const float angle = -instance->image_angle * kPhysicsPi / 180.0f;
    float ox = offsetX, oy = offsetY;
    if (ox != 0.0f || oy != 0.0f) {
        // The offset turns with the instance. With image_angle 90, c is 0 and s is -1, so offset
        // (10, 0) becomes (0, -10); an instance at (100, 200) with scale 0.1 gets its body at (10,
        // 21).
        const float c = CrMath_CosF(angle), s = CrMath_SinF(angle);
        ox = offsetX * c - offsetY * s;
        oy = offsetX * s + offsetY * c;
    }
    const b2Vec2 position((instance->x - ox) * m_scale, (instance->y - oy) * m_scale);
    if (!position.IsValid() || !std::isfinite(angle)) {
        Physics_Message(L"physics: the instance's position or angle is not finite; no body is made");
        return -1;
    }

    b2BodyDef bodyDef;
    bodyDef.type = type;
    bodyDef.position = position;
    bodyDef.angle = angle;
    bodyDef.linearDamping = definition->LinearDamping();
    bodyDef.angularDamping = definition->AngularDamping();
    bodyDef.awake = definition->Awake();
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    b2Body* body = m_world->CreateBody(&bodyDef);
    // The mass check needs a real body, so the body is made first and destroyed again on refusal.
    // Nothing else refers to it yet at this point.
    if (type == b2_dynamicBody && !MassUsable(body, fixtureDef)) {
        m_world->DestroyBody(body);
        return -1;
    }
    b2Fixture* fixture = body->CreateFixture(&fixtureDef);

    auto* object = new PhysicsObject(this, instance, body, offsetX, offsetY, slot);
    instance->physicsObject = object;
    LinkObject(object);
    const int32_t id = object->AddFixture(fixture);
    RefreshFilters();
    return id;
}

bool PhysicsWorld::TestOverlap(CInstance* instance, CInstance* other, float x, float y, float angle) {
    if (!instance || !other || !instance->physicsObject || !other->physicsObject) return false;
    // The overlap is tested as if the first body stood at x, y and angle, given in world units and
    // radians. Neither body is moved; the other one is taken where it is now.
    const b2Body* self = instance->physicsObject->Body();
    const b2Body* them = other->physicsObject->Body();
    if (!self || !them || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) return false;
    // The rotation from the engine's own sine and cosine: the library's
    // b2Rot(angle) takes the C library's.
    b2Rot rotation;
    rotation.s = CrMath_SinF(angle);
    rotation.c = CrMath_CosF(angle);
    const b2Transform placed(b2Vec2(x, y), rotation);
    const b2Transform& where = them->GetTransform();
    for (const b2Fixture* a = self->GetFixtureList(); a; a = a->GetNext())
        for (const b2Fixture* b = them->GetFixtureList(); b; b = b->GetNext())
            if (b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, placed, where)) return true;
    return false;
}
