// The debug views: Box2D's b2Draw callbacks and a body's own outline, drawn
// with the engine's 2D primitives in pixels.
#include "engine/physics/PhysicsDebugRender.h"

#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr float kTransformAxisLength = 0.4f;  // metres
constexpr uint32_t kTransformXColour = 0x0000FFu;
constexpr uint32_t kTransformYColour = 0xFF0000u;
// Half the cross's extent: the arms run from anchor - 2 to anchor + 2, so the mark spans 4 pixels
// at whatever scale the body is drawn.
constexpr float kRevoluteMarkSize = 2.0f;  // pixels

}  // namespace

// Translated bit by bit because the two numberings differ: script value 4 asks for centres of
// mass, but 4 is the AABB bit in Box2D. Script flags 5 (shapes + centres) give e_shapeBit |
// e_centerOfMassBit, and 16 or 32 alone give 0.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags) {
    uint32_t flags = 0;
    if (scriptFlags & kPhyDebugRenderShapes) flags |= b2Draw::e_shapeBit;
    if (scriptFlags & kPhyDebugRenderJoints) flags |= b2Draw::e_jointBit;
    if (scriptFlags & kPhyDebugRenderComs) flags |= b2Draw::e_centerOfMassBit;
    if (scriptFlags & kPhyDebugRenderAabb) flags |= b2Draw::e_aabbBit;
    if (scriptFlags & kPhyDebugRenderCollisionPairs) flags |= b2Draw::e_pairBit;
    return flags;
}

// Example: a channel of 0.5 becomes 128, and 0.9 becomes 230 (230.4 truncated).
uint32_t PhysicsDebug_Colour(const b2Color& colour) {
    return Colour_Pack3(static_cast<int32_t>(colour.r * 256.0f), static_cast<int32_t>(colour.g * 256.0f),
                        static_cast<int32_t>(colour.b * 256.0f));
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    if (!vertices || count <= 0) return;
    Draw_SetColour(PhysicsDebug_Colour(colour));
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& p = vertices[i];
        // The last vertex pairs with vertex 0: with count 4, i = 3 draws the edge 3 to 0.
        const b2Vec2& q = vertices[i + 1 < count ? i + 1 : 0];
        Draw_Line(Pixels(p.x), Pixels(p.y), Pixels(q.x), Pixels(q.y));
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    if (!vertices || count < 3) return;
    Draw_SetColour(PhysicsDebug_Colour(colour));
    const b2Vec2& first = vertices[0];
    // Gives count - 2 triangles; five vertices give (0,1,2), (0,2,3), (0,3,4). A fan covers the
    // outline exactly only when it is convex, which Box2D's polygons are.
    for (int32 i = 1; i + 1 < count; ++i) {
        Draw_Triangle(Pixels(first.x), Pixels(first.y), Pixels(vertices[i].x), Pixels(vertices[i].y),
                      Pixels(vertices[i + 1].x), Pixels(vertices[i + 1].y), false);
    }
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    Draw_SetColour(PhysicsDebug_Colour(colour));
    // The ellipse is given by the corners of its bounding box, so the radius is taken off and
    // added in metres before each corner is turned into pixels.
    Draw_Ellipse(Pixels(centre.x - radius), Pixels(centre.y - radius), Pixels(centre.x + radius),
                 Pixels(centre.y + radius), true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis,
                                          const b2Color& colour) {
    Draw_SetColour(PhysicsDebug_Colour(colour));
    Draw_Ellipse(Pixels(centre.x - radius), Pixels(centre.y - radius), Pixels(centre.x + radius),
                 Pixels(centre.y + radius), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    Draw_SetColour(PhysicsDebug_Colour(colour));
    Draw_Line(Pixels(p1.x), Pixels(p1.y), Pixels(p2.x), Pixels(p2.y));
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform) {
    const b2Vec2 p = transform.p;
    // The axes are unit vectors turned with the body, so both arms are 0.4 m long at any angle. An
    // unrotated transform at (2, 3) draws to (2.4, 3) and (2, 3.4).
    const b2Vec2 x = p + kTransformAxisLength * transform.q.GetXAxis();
    const b2Vec2 y = p + kTransformAxisLength * transform.q.GetYAxis();
    Draw_SetColour(kTransformXColour);
    Draw_Line(Pixels(p.x), Pixels(p.y), Pixels(x.x), Pixels(x.y));
    Draw_SetColour(kTransformYColour);
    Draw_Line(Pixels(p.x), Pixels(p.y), Pixels(y.x), Pixels(y.y));
}

// b2Draw declares this pure virtual, so the empty body has to exist for the class to be
// instantiated.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& point, float size, const b2Color& colour) {}

// The scale is metres per pixel: at 0.1, a length of 2 m gives 20 pixels. It is read from the
// world on each call and must not be zero.
float CPhysicsDebugRender::Pixels(float metres) const { return metres / m_world->Scale(); }

// Here factor multiplies, so it is pixels per metre, the inverse of the scale that Pixels()
// divides by. No colour is set, so everything comes out in the current draw colour. Only circle
// and polygon fixtures are drawn; edges and chains are passed over.
void PhysicsObject::DebugDraw(float factor) const {
    if (!m_body) return;
    const b2Transform& xf = m_body->GetTransform();
    for (const b2Fixture* fixture = m_body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            // Shape coordinates are local to the body; b2Mul rotates them and then adds the body's
            // position. A centre at (1, 0) on a body at (1, 0) turned 90 degrees lands at (1, 1).
            const b2Vec2 c = b2Mul(xf, circle->m_p);
            const float r = circle->m_radius;
            Draw_Ellipse((c.x - r) * factor, (c.y - r) * factor, (c.x + r) * factor, (c.y + r) * factor, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 count = polygon->m_count;
            for (int32 i = 0; i < count; ++i) {
                const b2Vec2 p = b2Mul(xf, polygon->m_vertices[i]);
                const b2Vec2 q = b2Mul(xf, polygon->m_vertices[i + 1 < count ? i + 1 : 0]);
                Draw_Line(p.x * factor, p.y * factor, q.x * factor, q.y * factor);
            }
        }
    }
    // Box2D links a joint into the edge lists of both its bodies, so a joint is drawn again when
    // the other body is drawn.
    for (const b2JointEdge* edge = m_body->GetJointList(); edge; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const PhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
        switch (joint->GetType()) {
        case e_revoluteJoint: {
            const b2Vec2 a = factor * joint->GetAnchorA();
            const float d = kRevoluteMarkSize;
            Draw_Line(a.x - d, a.y - d, a.x + d, a.y + d);
            Draw_Line(a.x - d, a.y + d, a.x + d, a.y - d);
            break;
        }
        case e_prismaticJoint: {
            const b2Vec2 a = factor * joint->GetAnchorA();
            // GetPosition is the body's origin, which can differ from its centre of mass.
            const b2Vec2 p = factor * m_body->GetPosition();
            Draw_Line(a.x, a.y, p.x, p.y);
            break;
        }
        // A joint with no record is still drawn; only a record of another kind suppresses it.
        case e_distanceJoint: {
            // Ropes are distance joints in Box2D; only true distance joints are drawn.
            if (record && record->kind != PhysicsJointKind::Distance) break;
            const b2Vec2 a = factor * joint->GetAnchorA();
            const b2Vec2 b = factor * joint->GetAnchorB();
            Draw_Line(a.x, a.y, b.x, b.y);
            break;
        }
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 groundA = factor * pulley->GetGroundAnchorA();
            const b2Vec2 groundB = factor * pulley->GetGroundAnchorB();
            // Each body draws its own side of the pulley, from its anchor up to its ground anchor,
            // plus the bar between the two ground anchors. Both bodies must be drawn for the whole
            // pulley to show.
            const bool isA = joint->GetBodyA() == m_body;
            const b2Vec2 anchor = factor * (isA ? joint->GetAnchorA() : joint->GetAnchorB());
            const b2Vec2 ground = isA ? groundA : groundB;
            Draw_Line(anchor.x, anchor.y, ground.x, ground.y);
            Draw_Line(groundA.x, groundA.y, groundB.x, groundB.y);
            break;
        }
        default:
            break;
        }
    }
}
