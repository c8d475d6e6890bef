// The physics debug views on the recording device: the script flags turned
// into Box2D's, the renderer's callbacks in pixels and colours, the world view
// that draws only while asked, and a body's own outline with its joint marks.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/physics/PhysicsDebugRender.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_physics_debug_draw {

// At 0.1 metres per pixel a metre is 10 pixels, and the expected line and fill coordinates below
// carry a further offset of 1, so x = 3 m is awaited at 3 * 10 + 1 = 31.
constexpr float kScale = 0.1f;  // metres per pixel

// The common form that both vertex layouts are reduced to, so that the checks need not know which
// layout a draw used.
struct Vertex {
    float x, y;
    uint32_t colour;
};

// What the device was handed, by kind of primitive.
struct Drawn {
    std::vector<Vertex> lines;      // line lists: pairs
    std::vector<Vertex> strips;     // line strips (outlines)
    std::vector<Vertex> triangles;  // triangle lists
    bool Empty() const { return lines.empty() && strips.empty() && triangles.empty(); }
};

// A segment with its ends in a fixed order, rounded to 1/100 pixel.
using Segment = std::tuple<long, long, long, long>;
// Swaps both coordinates together, so an end keeps its own y: (61, 61)-(41, 61) and its reverse
// both become {4100, 6100, 6100, 6100}. Without this a comparison would depend on the direction in
// which a line was drawn.
Segment MakeSegment(float x1, float y1, float x2, float y2) {
    auto r = [](float v) { return std::lround(v * 100.0f); };
    if (std::make_pair(x1, y1) > std::make_pair(x2, y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return {r(x1), r(y1), r(x2), r(y2)};
}

class DebugDrawTest : public texturetest::DeviceTest {
protected:
    // Precision 4 keeps circles small enough to check by hand: an outline is four points plus the
    // closing one. The records are cleared last, so whatever the setup drew is not counted by the
    // first Take().
    void SetUp() override {
        DeviceTest::SetUp();
        Draw_ResetState();
        Draw_SetCirclePrecision(4);
        world = new PhysicsWorld(kScale, 60);
        world->World()->SetGravity(b2Vec2(0.0f, 0.0f));
        dev->ClearRecords();
    }
    // Pending vertices are flushed before anything is torn down. The objects go in reverse order
    // of creation and before the world, because each wraps a body living in it. The drawing state
    // is shared between tests, so it and the circle precision are put back.
    void TearDown() override {
        Batch_Flush();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
        objects.clear();
        delete world;
        world = nullptr;
        Draw_ResetState();
        Draw_SetCirclePrecision(24);
        DeviceTest::TearDown();
    }

    // A body at (x, y) metres with a box of half size h (or a circle of radius
    // h), wrapped in a physics object of no instance.
    PhysicsObject* Body(float x, float y, float h, bool circle = false, b2BodyType type = b2_dynamicBody) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = world->World()->CreateBody(&def);
        if (circle) {
            b2CircleShape shape;
            shape.m_radius = h;
            body->CreateFixture(&shape, 1.0f);
        } else {
            b2PolygonShape shape;
            shape.SetAsBox(h, h);
            body->CreateFixture(&shape, 1.0f);
        }
        // The wrapper is linked to the world and also remembered in `objects`, from which TearDown
        // deletes it; a test must not delete the returned pointer itself.
        auto* object = new PhysicsObject(world, nullptr, body, 0.0f, 0.0f, -1);
        world->LinkObject(object);
        objects.push_back(object);
        return object;
    }

    // Flushes first, since batched vertices have not reached the device yet, and clears the
    // records at the end. Each call therefore returns just what was drawn since the last clearing.
    Drawn Take() {
        Batch_Flush();
        Drawn out;
        for (int32_t i = 0; i < dev->DrawCount(); ++i) {
            const GPURecord& r = dev->DrawAt(i);
            // A draw of another topology has no list to go to and is skipped, so Empty() speaks
            // for these three kinds alone.
            std::vector<Vertex>* into = r.draw.topology == kTopology_LineList    ? &out.lines
                                        : r.draw.topology == kTopology_LineStrip ? &out.strips
                                        : r.draw.topology == kTopology_TriangleList ? &out.triangles
                                                                                    : nullptr;
            if (!into) continue;
            // The stride tells the two vertex layouts apart; reading the records with the wrong
            // one would give meaningless positions.
            if (r.draw.stride == sizeof(ColourVertex)) {
                for (const ColourVertex& v : dev->DrawVertices<ColourVertex>(i)) into->push_back({v.x, v.y, v.colour});
            } else {
                for (const BatchVertex& v : dev->DrawVertices<BatchVertex>(i)) into->push_back({v.x, v.y, v.colour});
            }
        }
        dev->ClearRecords();
        return out;
    }
    // Pairs up the vertices of a line list. A multiset ignores the order of drawing but still
    // counts repeats, so a segment drawn twice does not equal one drawn once.
    static std::multiset<Segment> Segments(const std::vector<Vertex>& lines) {
        std::multiset<Segment> out;
        for (size_t i = 0; i + 1 < lines.size(); i += 2)
            out.insert(MakeSegment(lines[i].x, lines[i].y, lines[i + 1].x, lines[i + 1].y));
        return out;
    }

    PhysicsWorld* world = nullptr;
    std::vector<PhysicsObject*> objects;
};

// ---- flags and colours ----

TEST(PhysicsDebugFlags, ScriptFlagsMapToTheLibrarysNumbering) {
    struct Case {
        uint32_t script;
        uint32_t library;
    };
    // The oriented box and core shape flags have no counterpart and map to 0. With all bits set
    // only the five known library bits may come out, so unknown script bits must not pass through.
    const Case cases[] = {
        {0, 0},
        {kPhyDebugRenderShapes, b2Draw::e_shapeBit},
        {kPhyDebugRenderJoints, b2Draw::e_jointBit},
        {kPhyDebugRenderComs, b2Draw::e_centerOfMassBit},
        {kPhyDebugRenderAabb, b2Draw::e_aabbBit},
        {kPhyDebugRenderObb, 0},
        {kPhyDebugRenderCoreShapes, 0},
        {kPhyDebugRenderCollisionPairs, b2Draw::e_pairBit},
        {kPhyDebugRenderShapes | kPhyDebugRenderJoints, b2Draw::e_shapeBit | b2Draw::e_jointBit},
        {0xFFFFFFFFu, b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit | b2Draw::e_aabbBit |
                          b2Draw::e_pairBit},
    };
    for (const Case& c : cases) EXPECT_EQ(PhysicsDebug_LibraryFlags(c.script), c.library) << c.script;
}

// Red sits in the lowest byte. For (0.5, 0.25, 0.125) the products are 128, 64 and 32, or 0x80,
// 0x40 and 0x20, which gives 0x204080. For 0.9 the product 230.4 is cut to 230 = 0xE6.
TEST(PhysicsDebugFlags, ColoursAreTimes256TruncatedKeepingTheLowByte) {
    struct Case {
        b2Color colour;
        uint32_t want;
    };
    const Case cases[] = {
        {b2Color(0, 0, 0), 0x000000u},
        {b2Color(0.5f, 0.25f, 0.125f), 0x204080u},
        {b2Color(0.9f, 0.7f, 0.7f), 0xB3B3E6u},
        {b2Color(1.0f, 0.5f, 0.0f), 0x008000u},  // 256 keeps only its low byte
    };
    for (const Case& c : cases) EXPECT_EQ(PhysicsDebug_Colour(c.colour), c.want) << c.want;
}

// ---- the renderer's callbacks ----

TEST_F(DebugDrawTest, RendererCallbacksDrawInPixelsWithTheLibrarysColours) {
    CPhysicsDebugRender* render = world->DebugRenderer();
    ASSERT_NE(render, nullptr);
    // Alpha 0.5 becomes the top byte 0x7F of the fill below. The colours passed to the callbacks
    // replace the colour but must leave this alpha alone.
    Draw_SetAlpha(0.5f);
    const b2Vec2 square[] = {{1, 1}, {3, 1}, {3, 2}, {1, 2}};

    render->DrawSolidPolygon(square, 4, b2Color(0.5f, 0.25f, 0.125f));
    Drawn d = Take();
    ASSERT_EQ(d.triangles.size(), 6u) << "a fan of two triangles";
    // The fan repeats the first corner: corners 0, 1, 2 and then 0, 2, 3. Metre corner (3, 2) is
    // pixel (30, 20), drawn at (31, 21).
    const float fan[6][2] = {{11, 11}, {31, 11}, {31, 21}, {11, 11}, {31, 21}, {11, 21}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(d.triangles[i].x, fan[i][0], 1e-3) << i;
        EXPECT_NEAR(d.triangles[i].y, fan[i][1], 1e-3) << i;
        EXPECT_EQ(d.triangles[i].colour, 0x7F204080u) << "alpha kept";
    }
    EXPECT_TRUE(d.lines.empty() && d.strips.empty()) << "not outlined";

    // Four vertices give four segments, so the outline must close itself from (11, 21) back to
    // (11, 11).
    render->DrawPolygon(square, 4, b2Color(0, 0, 0));
    d = Take();
    EXPECT_EQ(Segments(d.lines), (std::multiset<Segment>{MakeSegment(11, 11, 31, 11), MakeSegment(31, 11, 31, 21),
                                                         MakeSegment(31, 21, 11, 21), MakeSegment(11, 21, 11, 11)}));

    render->DrawSegment(b2Vec2(0, 0), b2Vec2(2, 1), b2Color(0, 0, 0));
    d = Take();
    EXPECT_EQ(Segments(d.lines), (std::multiset<Segment>{MakeSegment(1, 1, 21, 11)}));

    // The centre lands at (21, 11) with a radius of 10 pixels. The first point is at angle 0, x =
    // 31, and the next a quarter turn on at (21, 21), further down the screen.
    render->DrawCircle(b2Vec2(2, 1), 1.0f, b2Color(0, 0, 0));
    d = Take();
    ASSERT_EQ(d.strips.size(), 5u) << "an outline at precision 4";
    EXPECT_NEAR(d.strips[0].x, 31, 1e-3);
    EXPECT_NEAR(d.strips[0].y, 11, 1e-3);
    EXPECT_NEAR(d.strips[1].x, 21, 1e-3);
    EXPECT_NEAR(d.strips[1].y, 21, 1e-3);

    render->DrawSolidCircle(b2Vec2(2, 1), 1.0f, b2Vec2(1, 0), b2Color(0, 0, 0));
    d = Take();
    EXPECT_FALSE(d.triangles.empty());
    EXPECT_TRUE(d.lines.empty() && d.strips.empty()) << "the axis is not drawn";

    // Points are accepted by the callback but produce no vertices.
    render->DrawPoint(b2Vec2(1, 1), 5.0f, b2Color(1, 1, 1));
    EXPECT_TRUE(Take().Empty());

    // Full alpha again, so the axis colours below have 0xFF as their top byte.
    Draw_SetAlpha(1.0f);
    b2Transform xf(b2Vec2(5, 5), b2Rot(kPhysicsPi / 2));
    render->DrawTransform(xf);
    d = Take();
    ASSERT_EQ(d.lines.size(), 4u);
    // The x axis turned a quarter points down the y axis, in red (0x0000FF).
    EXPECT_EQ(MakeSegment(d.lines[0].x, d.lines[0].y, d.lines[1].x, d.lines[1].y), MakeSegment(51, 51, 51, 55));
    EXPECT_EQ(d.lines[0].colour, 0xFF0000FFu);
    // The y axis (0, 1) turned by a quarter becomes (-1, 0), so it runs left from (51, 51) to (47,
    // 51). Both axes are 4 pixels long, 0.4 m at this scale.
    EXPECT_EQ(MakeSegment(d.lines[2].x, d.lines[2].y, d.lines[3].x, d.lines[3].y), MakeSegment(51, 51, 47, 51));
    EXPECT_EQ(d.lines[2].colour, 0xFFFF0000u);
}

// ---- the world view ----

TEST_F(DebugDrawTest, WorldViewDrawsWhatTheFlagsAskOnlyDuringTheCall) {
    // A static box, a circle and a joint between them give the shape, joint, bounding box and mass
    // centre views something to draw. The two bodies lie apart in x, which the corner check at the
    // end relies on.
    PhysicsObject* ground = Body(5, 5, 1, false, b2_staticBody);
    PhysicsObject* wheel = Body(8, 5, 0.5f, true);
    b2RevoluteJointDef def;
    def.Initialize(ground->Body(), wheel->Body(), b2Vec2(8, 5));
    ASSERT_NE(PhysicsJoint_Create(world, def, PhysicsJointKind::Revolute), nullptr);

    struct Case {
        const char* name;
        uint32_t flags;
        bool shapes;  // filled triangles
        bool lines;   // joint segments and outlines
    };
    // Shapes are told from the rest by topology: they are filled triangles, whereas joints,
    // bounding boxes and mass centres come out as lines or strips.
    const Case cases[] = {
        {"shapes", kPhyDebugRenderShapes, true, false},
        {"joints", kPhyDebugRenderJoints, false, true},
        {"shapes and joints", kPhyDebugRenderShapes | kPhyDebugRenderJoints, true, true},
        {"obb and core shapes are ignored", kPhyDebugRenderObb | kPhyDebugRenderCoreShapes, false, false},
        {"nothing", 0, false, false},
        {"bounding boxes", kPhyDebugRenderAabb, false, true},
        {"centres of mass", kPhyDebugRenderComs, false, true},
    };
    for (const Case& c : cases) {
        world->DrawDebug(c.flags);
        const Drawn d = Take();
        EXPECT_EQ(!d.triangles.empty(), c.shapes) << c.name;
        EXPECT_EQ(!d.lines.empty() || !d.strips.empty(), c.lines) << c.name;
        // The flags must drop to 0 after each call, since the renderer stays attached to the
        // world; the direct library draw that follows would otherwise repeat the view.
        EXPECT_EQ(world->DebugRenderer()->GetFlags(), 0u) << c.name << ": flags back to 0";
        // A library draw at any other time draws nothing.
        world->World()->DebugDraw();
        EXPECT_TRUE(Take().Empty()) << c.name;
    }

    // The static box's two triangles, corners in pixels.
    world->DrawDebug(kPhyDebugRenderShapes);
    const Drawn d = Take();
    // Six triangle vertices collapse to four corners in the set. The limit of 65 keeps the box,
    // which ends at 61, and drops the circle, whose left edge is at (8 - 0.5) * 10 + 1 = 76.
    std::set<std::pair<long, long>> corners;
    for (const Vertex& v : d.triangles)
        if (v.x < 65) corners.insert({std::lround(v.x), std::lround(v.y)});
    EXPECT_EQ(corners, (std::set<std::pair<long, long>>{{41, 41}, {61, 41}, {61, 61}, {41, 61}}));
}

// ---- a body's own view ----

TEST_F(DebugDrawTest, BodyViewDrawsItsFixturesAndJointMarks) {
    PhysicsObject* body = Body(5, 5, 1);
    PhysicsObject* other = Body(8, 5, 0.5f);
    PhysicsObject* third = Body(5, 9, 0.5f);
    b2RevoluteJointDef revolute;
    revolute.Initialize(body->Body(), other->Body(), b2Vec2(6, 5));
    b2DistanceJointDef distance;
    distance.Initialize(body->Body(), other->Body(), b2Vec2(5, 5), b2Vec2(8, 5));
    b2PrismaticJointDef prismatic;
    prismatic.Initialize(body->Body(), third->Body(), b2Vec2(5, 7), b2Vec2(0, 1));
    // A rope is built from the same library definition as the distance joint. The kind given to
    // PhysicsJoint_Create is what tells them apart, and it decides whether a line is drawn.
    b2DistanceJointDef rope;
    rope.Initialize(body->Body(), third->Body(), b2Vec2(5, 5), b2Vec2(5, 9));
    // `third` is body A and `body` is body B here, the reverse of the other joints, so the view
    // has to work out which side of the joint it stands on.
    b2PulleyJointDef pulley;
    pulley.Initialize(third->Body(), body->Body(), b2Vec2(5, 0), b2Vec2(7, 0), b2Vec2(5, 9), b2Vec2(5, 5), 1);
    b2WeldJointDef weld;
    weld.Initialize(body->Body(), third->Body(), b2Vec2(5, 7));
    ASSERT_NE(PhysicsJoint_Create(world, revolute, PhysicsJointKind::Revolute), nullptr);
    ASSERT_NE(PhysicsJoint_Create(world, distance, PhysicsJointKind::Distance), nullptr);
    ASSERT_NE(PhysicsJoint_Create(world, prismatic, PhysicsJointKind::Prismatic), nullptr);
    ASSERT_NE(PhysicsJoint_Create(world, rope, PhysicsJointKind::Rope), nullptr);
    ASSERT_NE(PhysicsJoint_Create(world, pulley, PhysicsJointKind::Pulley), nullptr);
    ASSERT_NE(PhysicsJoint_Create(world, weld, PhysicsJointKind::Weld), nullptr);

    // Unlike the renderer's callbacks, which are handed a colour, this view uses the current draw
    // colour.
    Draw_SetColour(0x123456);
    // The argument is pixels per metre, the inverse of kScale: 10.
    body->DebugDraw(1.0f / kScale);
    const Drawn d = Take();
    const std::multiset<Segment> want = {
        // The box, each vertex moved by the body's position (+1: the line offset).
        MakeSegment(41, 41, 61, 41), MakeSegment(61, 41, 61, 61), MakeSegment(61, 61, 41, 61),
        MakeSegment(41, 61, 41, 41),
        // Revolute: an X of 2 px through anchor A (60, 50).
        MakeSegment(59, 49, 63, 53), MakeSegment(59, 53, 63, 49),
        // Distance: anchor A to anchor B.
        MakeSegment(51, 51, 81, 51),
        // Prismatic: anchor A to the body's position.
        MakeSegment(51, 71, 51, 51),
        // Pulley, this body is B: its anchor to its ground anchor, then ground A to ground B.
        MakeSegment(51, 51, 71, 1), MakeSegment(51, 1, 71, 1),
        // The rope and the weld draw nothing.
    };
    // The comparison is exact, so an extra mark from the rope or weld, or a joint drawn twice,
    // would fail it.
    EXPECT_EQ(Segments(d.lines), want);
    EXPECT_TRUE(d.triangles.empty() && d.strips.empty());
    for (const Vertex& v : d.lines) EXPECT_EQ(v.colour, 0xFF123456u) << "the current draw colour";

    // A circle is an outline of its radius around the body.
    PhysicsObject* ball = Body(2, 3, 1, true);
    // Centre (2, 3) m is drawn at (21, 31). With four steps, point 0 is on the right at x = 31 and
    // point 2, half a turn on, at x = 11.
    ball->DebugDraw(1.0f / kScale);
    const Drawn c = Take();
    ASSERT_EQ(c.strips.size(), 5u);
    EXPECT_NEAR(c.strips[0].x, 31, 1e-3);
    EXPECT_NEAR(c.strips[0].y, 31, 1e-3);
    EXPECT_NEAR(c.strips[2].x, 11, 1e-3);
    EXPECT_TRUE(c.lines.empty());

    // An object whose body has gone draws nothing.
    ball->DetachBody();
    // The object outlives its body's detachment and stays in `objects`, so drawing must cope with
    // a missing body until TearDown deletes the wrapper.
    ball->DebugDraw(1.0f / kScale);
    EXPECT_TRUE(Take().Empty());
}

}  // namespace test_physics_debug_draw
