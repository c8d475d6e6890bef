// Fixture definitions: the table's ids, the shape setters, point collection
// with its convexity check and errors, the value setters, and the shapes the
// library could not build, which are refused before it sees them.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/object/Instance.h"
#include "engine/physics/PhysicsFixture.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/object/TableObjects.h"

namespace test_physics_fixture {

// A plain pair, so that the tables below can list points in braces.
struct Point {
    float x;
    float y;
};

// Definitions live in one table shared by the whole program. It is emptied before and after each
// test, so ids start at 1 in each and nothing is left for the next one.
class FixtureTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        PhysicsFixture_FreeAll();
    }
    void TearDown() override {
        PhysicsFixture_FreeAll();
        QuietErrorsTest::TearDown();
    }
    // The text pointer may be null when no error has been reported, and a std::string must not be
    // built from null, so that case becomes an empty string.
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }
    static bool LastErrorHas(const std::string& text) { return LastError().find(text) != std::string::npos; }
    // Used between the cases of a table: both the last error and the list of fatal ones are reset,
    // so a message found afterwards belongs to the current case.
    void ClearErrors() {
        Error_ResetState();
        fatalErrors.clear();
    }
};

// Builds the shape in a real body of a real world, so a shape judged usable
// that the library would assert on ends the test program.
bool BindsInWorld(const PhysicsFixture& fixture) {
    b2World world(b2Vec2(0.0f, 10.0f));
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bodyDef);
    // A copy, so the density set next does not reach the definition under test. A new definition
    // has density 0 and would add no mass, which would make the mass check fail for sound shapes.
    b2FixtureDef def = fixture.Definition();
    def.density = 1.0f;
    return body->CreateFixture(&def) != nullptr && body->GetMass() > 0.0f;
}

// Deleting id 1 does not free the number: the next definition gets 2, while the count covers live
// entries and is 1. A second delete, 0 and -1 are answered with false rather than an error.
TEST_F(FixtureTest, IdsStartAtOneAndAreNeverReused) {
    PhysicsFixture* first = PhysicsFixture_Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Id(), 1);
    EXPECT_TRUE(PhysicsFixture_Delete(1));
    EXPECT_EQ(PhysicsFixture_Find(1), nullptr);
    EXPECT_FALSE(PhysicsFixture_Delete(1));
    PhysicsFixture* second = PhysicsFixture_Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Id(), 2);
    EXPECT_EQ(PhysicsFixture_Find(2), second);
    EXPECT_EQ(PhysicsFixture_Count(), 1);
    EXPECT_FALSE(PhysicsFixture_Delete(0));
    EXPECT_FALSE(PhysicsFixture_Delete(-1));
}

// Freeing the whole table, unlike deleting single entries, also restarts the numbering at 1. A
// script id kept from before may therefore name a different definition afterwards.
TEST_F(FixtureTest, FreeAllEmptiesTheTableAndStartsAgain) {
    for (int i = 0; i < 40; ++i) PhysicsFixture_Create()->SetChainShape(false);
    EXPECT_EQ(PhysicsFixture_Count(), 40);
    PhysicsFixture_FreeAll();
    EXPECT_EQ(PhysicsFixture_Count(), 0);
    EXPECT_EQ(PhysicsFixture_Find(3), nullptr);
    EXPECT_EQ(PhysicsFixture_Create()->Id(), 1);
}

// Awake, kinematic and the two dampings describe a body rather than a fixture, but the definition
// carries them along and needs defaults for them too. A definition without a shape must report
// itself as unusable.
TEST_F(FixtureTest, NewDefinitionHasTheLibraryDefaults) {
    const PhysicsFixture* f = PhysicsFixture_Create();
    EXPECT_FALSE(f->HasShape());
    EXPECT_FALSE(f->ShapeUsable());
    EXPECT_FLOAT_EQ(f->Friction(), 0.2f);
    EXPECT_FLOAT_EQ(f->Restitution(), 0.0f);
    EXPECT_FLOAT_EQ(f->Density(), 0.0f);
    EXPECT_FALSE(f->Sensor());
    EXPECT_EQ(f->CategoryBits(), 1u);
    EXPECT_EQ(f->MaskBits(), 0xFFFFu);
    EXPECT_EQ(f->CollisionGroup(), 0);
    EXPECT_TRUE(f->Awake());
    EXPECT_FALSE(f->Kinematic());
    EXPECT_FLOAT_EQ(f->LinearDamping(), 0.0f);
    EXPECT_FLOAT_EQ(f->AngularDamping(), 0.0f);
    EXPECT_EQ(f->PointCount(), 0);
    EXPECT_EQ(f->Definition().userData.pointer, 0u);
}

// Without a shape there is no telling how many points are allowed or whether they must be convex,
// so the call reports an error and stores nothing.
TEST_F(FixtureTest, AddPointWithoutShapeIsARuntimeError) {
    PhysicsFixture* f = PhysicsFixture_Create();
    EXPECT_FALSE(f->AddPoint(1.0f, 2.0f));
    EXPECT_EQ(fatalErrors.size(), 1u);
    EXPECT_TRUE(LastErrorHas("physics_fixture_add_point called without shape having been set")) << LastError();
    EXPECT_EQ(f->PointCount(), 0);
}

TEST_F(FixtureTest, PolygonConvexityCheck) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        int failsAt;  // index of the first point refused, -1 for none
    };
    // Each new point is checked against the turns of the outline so far. For (0,0), (10,10),
    // (10,0) the cross product is 10 * -10 - 10 * 0 = -100, a wrong turn, so index 2 fails; a
    // collinear 0 passes. In the dent the turn at (4,4) is still +8, but at (2,1), back towards
    // the start, it is 2 - 6 = -4, so the closing edge must be checked as well.
    const Case cases[] = {
        {"clockwise on a y-down screen", {{0, 0}, {10, 0}, {10, 10}}, -1},
        {"anti-clockwise", {{0, 0}, {10, 10}, {10, 0}}, 2},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, -1},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1},
        {"concave dent", {{0, 0}, {4, 0}, {4, 4}, {2, 1}}, 3},
        {"two points", {{0, 0}, {-3, 7}}, -1},
    };
    for (const Case& c : cases) {
        ClearErrors();
        PhysicsFixture* f = PhysicsFixture_Create();
        f->SetPolygonShape();
        for (int i = 0; i < static_cast<int>(c.points.size()); ++i) {
            const bool ok = f->AddPoint(c.points[i].x, c.points[i].y);
            if (i == c.failsAt) {
                EXPECT_FALSE(ok) << c.name;
                EXPECT_TRUE(LastErrorHas("ERROR: The polygon shape for fixture " + std::to_string(f->Id()) +
                                         " is concave or ordered anti-clockwise"))
                    << c.name << ": " << LastError();
                // AddPoint returning false does not mean that nothing was stored: after a
                // convexity error the count includes the offending point, unlike after a full
                // polygon or a non-finite value.
                EXPECT_EQ(f->PointCount(), i + 1) << c.name << ": the failed point stays";
                break;
            }
            EXPECT_TRUE(ok) << c.name << " point " << i;
        }
        if (c.failsAt < 0) {
            EXPECT_TRUE(fatalErrors.empty()) << c.name << ": " << LastError();
        }
    }
}

TEST_F(FixtureTest, PolygonTakesAtMostEightPoints) {
    PhysicsFixture* f = PhysicsFixture_Create();
    f->SetPolygonShape();
    EXPECT_EQ(f->PointCapacity(), 8);
    // A regular octagon, clockwise on a y-down screen.
    for (int i = 0; i < 8; ++i) {
        // Growing angles in steps of 45 degrees run clockwise when y points down, which is the
        // order the convexity check accepts.
        const float a = static_cast<float>(i) * b2_pi / 4.0f;
        EXPECT_TRUE(f->AddPoint(std::cos(a), std::sin(a))) << i;
    }
    // The ninth point is turned away by the limit alone: false is returned, the count stays at 8
    // and no error is raised.
    EXPECT_FALSE(f->AddPoint(0.0f, 0.0f));
    EXPECT_EQ(f->PointCount(), 8);
    EXPECT_TRUE(fatalErrors.empty()) << LastError();
    EXPECT_TRUE(f->ApplyPoints(nullptr));
    // The collected points reach the library's polygon in ApplyPoints, so its vertex count is
    // looked at after that call.
    EXPECT_EQ(static_cast<const b2PolygonShape*>(f->Shape())->m_count, 8);
    EXPECT_TRUE(BindsInWorld(*f));
}

// The capacity grows to one and a half times itself, cut to a whole number, when a point no longer
// fits: point 9 takes it to 12, point 13 to 18 and point 19 to 27.
TEST_F(FixtureTest, ChainGrowsByHalf) {
    PhysicsFixture* f = PhysicsFixture_Create();
    f->SetChainShape(false);
    EXPECT_EQ(f->PointCapacity(), 8);
    std::vector<int> capacities;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(f->AddPoint(static_cast<float>(i), static_cast<float>(i % 2))) << i;
        // Records a capacity when it differs from the last one seen, so the list holds the steps
        // of growth rather than twenty values.
        if (capacities.empty() || capacities.back() != f->PointCapacity()) capacities.push_back(f->PointCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{8, 12, 18, 27}));
    EXPECT_EQ(f->PointCount(), 20);
    // The last point is read back to show that indexing still holds after three enlargements of
    // the storage.
    EXPECT_FLOAT_EQ(f->Points()[19].x, 19.0f);
    EXPECT_FLOAT_EQ(f->Points()[19].y, 1.0f);
    EXPECT_TRUE(f->ApplyPoints(nullptr));
    EXPECT_EQ(static_cast<const b2ChainShape*>(f->Shape())->m_count, 20);
}

TEST_F(FixtureTest, CircleAndEdgeTakeNoPoints) {
    PhysicsFixture* f = PhysicsFixture_Create();
    // An edge is complete once set: it reports two points with room for two, so a further point is
    // refused without an error.
    f->SetEdgeShape(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(f->ShapeType(), b2Shape::e_edge);
    EXPECT_EQ(f->PointCount(), 2);
    EXPECT_EQ(f->PointCapacity(), 2);
    EXPECT_FALSE(f->AddPoint(5.0f, 6.0f));
    EXPECT_EQ(f->PointCount(), 2);
    const auto* edge = static_cast<const b2EdgeShape*>(f->Shape());
    EXPECT_FLOAT_EQ(edge->m_vertex1.x, 1.0f);
    EXPECT_FLOAT_EQ(edge->m_vertex2.y, 4.0f);
    // A single edge collides from both sides, in contrast to the open chain tested further down.
    EXPECT_FALSE(edge->m_oneSided);
    EXPECT_TRUE(f->ApplyPoints(nullptr));

    // Changing the same definition to a circle drops the edge's points, and Points() becomes null,
    // so callers must not read it without a look at the count.
    f->SetCircleShape(0.5f);
    EXPECT_EQ(f->ShapeType(), b2Shape::e_circle);
    EXPECT_EQ(f->PointCount(), 0);
    EXPECT_EQ(f->Points(), nullptr);
    EXPECT_FALSE(f->AddPoint(5.0f, 6.0f));
    EXPECT_FLOAT_EQ(f->Shape()->m_radius, 0.5f);
    EXPECT_TRUE(f->ApplyPoints(nullptr));
    EXPECT_TRUE(BindsInWorld(*f));
    EXPECT_TRUE(fatalErrors.empty()) << LastError();
}

// Each shape setter starts afresh. A polygon made after a chain has no points, and a box, though
// the library also calls it a polygon, has no point list to add to.
TEST_F(FixtureTest, NewShapeDiscardsThePoints) {
    PhysicsFixture* f = PhysicsFixture_Create();
    f->SetChainShape(true);
    EXPECT_TRUE(f->ChainLoop());
    f->AddPoint(0.0f, 0.0f);
    f->AddPoint(1.0f, 0.0f);
    f->SetPolygonShape();
    EXPECT_EQ(f->PointCount(), 0);
    EXPECT_EQ(f->ShapeType(), b2Shape::e_polygon);
    f->SetBoxShape(2.0f, 1.0f);
    EXPECT_EQ(f->Points(), nullptr);
    EXPECT_FALSE(f->AddPoint(0.0f, 0.0f)) << "a box takes no points";
    const auto* box = static_cast<const b2PolygonShape*>(f->Shape());
    EXPECT_EQ(box->m_count, 4);
    // The box arguments are half sizes: 2 and 1 give corners at x = ±2 and y = ±1. The absolute
    // value makes the check independent of which corner comes first.
    EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[0].x), 2.0f);
    EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[0].y), 1.0f);
    EXPECT_TRUE(f->ApplyPoints(nullptr));
    EXPECT_TRUE(BindsInWorld(*f));
}

// With 0, 1 or 2 points ApplyPoints reports a fatal error, besides returning false. This differs
// from polygons with enough points but a bad form, which are refused silently.
TEST_F(FixtureTest, PolygonWithTooFewPointsIsAFatalError) {
    for (int count = 0; count <= 2; ++count) {
        ClearErrors();
        PhysicsFixture* f = PhysicsFixture_Create();
        f->SetPolygonShape();
        for (int i = 0; i < count; ++i) f->AddPoint(static_cast<float>(i), 0.0f);
        EXPECT_FALSE(f->ApplyPoints(nullptr)) << count;
        EXPECT_FALSE(f->ShapeUsable()) << count;
        EXPECT_TRUE(LastErrorHas("Too few vertices in polygon shape fixture for ")) << count << ": " << LastError();
        EXPECT_TRUE(LastErrorHas("FATAL")) << LastError();
    }
}

// The too-few-vertices error names the bound instance's object, from the
// object table.
TEST_F(FixtureTest, TooFewVerticesNamesTheObject) {
    // The object must be in the table before the instance of index 7 is made, so that its name can
    // be found when the error text is built.
    TableObjects::Begin();
    TableObjects::Add(7, -1, "o_Crate");
    CInstance* crate = new CInstance(0.0f, 0.0f, 100001, 7, false);
    PhysicsFixture* f = PhysicsFixture_Create();
    f->SetPolygonShape();
    f->AddPoint(0.0f, 0.0f);
    f->AddPoint(1.0f, 0.0f);
    EXPECT_FALSE(f->ApplyPoints(crate));
    EXPECT_TRUE(LastErrorHas("Too few vertices in polygon shape fixture for o_Crate")) << LastError();
    // The instance goes first, then the table entry that it refers to.
    delete crate;
    TableObjects::Free();
}

// The shapes the library would assert on are refused quietly: the bind
// gives no fixture rather than an abort.
TEST_F(FixtureTest, UnusableShapesAreRefusedBeforeTheLibrary) {
    // The near-equal points are given as fractions of the library's tolerance, so the cases stay
    // on the intended side of its limits if that constant is changed.
    const float slop = b2_linearSlop;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int kind;  // 0 polygon, 1 open chain, 2 loop
        std::vector<Point> points;
        bool usable;
    };
    // Points closer than the weld distance count as one for a polygon, so three points of which
    // two merge leave two and fail, while a fourth distinct one saves the shape. Chains compare
    // neighbours: equal points with another between them are fine. A loop also joins its last
    // point to its first, so that pair must be apart too.
    const Case cases[] = {
        {"polygon collinear", 0, {{0, 0}, {1, 0}, {2, 0}}, false},
        {"polygon welded to two", 0, {{0, 0}, {1, 0}, {1, 0.2f * slop}}, false},
        {"polygon all one point", 0, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, false},
        {"polygon welded but three left", 0, {{0, 0}, {1, 0}, {1, 0.2f * slop}, {1, 1}}, true},
        {"polygon tiny but sound", 0, {{0, 0}, {0.05f, 0}, {0.05f, 0.05f}}, true},
        {"chain one point", 1, {{0, 0}}, false},
        {"chain two points", 1, {{0, 0}, {1, 0}}, true},
        {"chain near-equal neighbours", 1, {{0, 0}, {1, 0}, {1, 0.5f * slop}}, false},
        {"chain equal but apart", 1, {{0, 0}, {1, 0}, {0, 0}}, true},
        {"loop two points", 2, {{0, 0}, {1, 0}}, false},
        {"loop three points", 2, {{0, 0}, {1, 0}, {1, 1}}, true},
        {"loop closing on its start", 2, {{0, 0}, {1, 0}, {1, 1}, {0, 0.5f * slop}}, false},
    };
    for (const Case& c : cases) {
        ClearErrors();
        PhysicsFixture* f = PhysicsFixture_Create();
        if (c.kind == 0) {
            f->SetPolygonShape();
        } else {
            f->SetChainShape(c.kind == 2);
        }
        for (const Point& p : c.points) f->AddPoint(p.x, p.y);
        // The query and the action must give the same answer; a shape judged usable that
        // ApplyPoints then refused, or the reverse, would mislead a caller who asks first.
        EXPECT_EQ(f->ShapeUsable(), c.usable) << c.name;
        EXPECT_EQ(f->ApplyPoints(nullptr), c.usable) << c.name;
        EXPECT_TRUE(fatalErrors.empty()) << c.name << ": " << LastError();
        // Chains are left out because they have no mass, and BindsInWorld requires a mass above 0.
        if (c.usable && c.kind == 0) {
            EXPECT_TRUE(BindsInWorld(*f)) << c.name;
        }
    }

    // Non-finite points are not taken at all.
    PhysicsFixture* f = PhysicsFixture_Create();
    // A chain has neither a convexity check nor the eight point limit, so a refusal here is due to
    // the value alone.
    f->SetChainShape(false);
    EXPECT_FALSE(f->AddPoint(nan, 0.0f));
    EXPECT_FALSE(f->AddPoint(0.0f, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(f->PointCount(), 0);
}

TEST_F(FixtureTest, BoxAndCircleSizes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        bool box;
        float a;
        float b;
        bool usable;
    };
    // Zero and non-finite sizes are refused, but negative ones are accepted and must still give a
    // body with mass. The value b is not used for circles.
    const Case cases[] = {
        {"box", true, 1.0f, 2.0f, true},
        {"zero-width box", true, 0.0f, 2.0f, false},
        {"zero-height box", true, 2.0f, 0.0f, false},
        {"negative box", true, -1.0f, -2.0f, true},
        {"non-finite box", true, nan, 1.0f, false},
        {"circle", false, 0.5f, 0.0f, true},
        {"negative circle", false, -0.5f, 0.0f, true},
        {"non-finite circle", false, nan, 0.0f, false},
    };
    for (const Case& c : cases) {
        PhysicsFixture* f = PhysicsFixture_Create();
        if (c.box) {
            f->SetBoxShape(c.a, c.b);
        } else {
            f->SetCircleShape(c.a);
        }
        EXPECT_EQ(f->ApplyPoints(nullptr), c.usable) << c.name;
        if (c.usable) {
            EXPECT_TRUE(BindsInWorld(*f)) << c.name;
        }
    }
}

// Each setter is read back through its getter, and some also through the library definition, which
// is what the bind uses. The categories and mask include bit 31, so the filter has to hold full
// 32-bit values.
TEST_F(FixtureTest, ValueSetters) {
    PhysicsFixture* f = PhysicsFixture_Create();
    f->SetDensity(2.5f);
    f->SetRestitution(0.75f);
    f->SetFriction(0.125f);
    f->SetSensor(true);
    f->SetLinearDamping(0.25f);
    f->SetAngularDamping(0.5f);
    f->SetAwake(false);
    f->SetKinematic();
    f->SetFilterBits(0x80000000u, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(f->Density(), 2.5f);
    EXPECT_FLOAT_EQ(f->Definition().density, 2.5f);
    EXPECT_FLOAT_EQ(f->Restitution(), 0.75f);
    EXPECT_FLOAT_EQ(f->Friction(), 0.125f);
    EXPECT_TRUE(f->Definition().isSensor);
    EXPECT_FLOAT_EQ(f->LinearDamping(), 0.25f);
    EXPECT_FLOAT_EQ(f->AngularDamping(), 0.5f);
    EXPECT_FALSE(f->Awake());
    EXPECT_TRUE(f->Kinematic());
    EXPECT_EQ(f->CategoryBits(), 0x80000000u);
    EXPECT_EQ(f->MaskBits(), 0xFFFFFFFFu);

    // Non-finite values leave the old ones; negative damping becomes 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    f->SetDensity(nan);
    f->SetRestitution(inf);
    f->SetFriction(-inf);
    f->SetLinearDamping(nan);
    f->SetAngularDamping(-3.0f);
    EXPECT_FLOAT_EQ(f->Density(), 2.5f);
    EXPECT_FLOAT_EQ(f->Restitution(), 0.75f);
    EXPECT_FLOAT_EQ(f->Friction(), 0.125f);
    EXPECT_FLOAT_EQ(f->LinearDamping(), 0.25f);
    EXPECT_FLOAT_EQ(f->AngularDamping(), 0.0f);
}

TEST_F(FixtureTest, CollisionGroupIsSigned16Bit) {
    struct Case {
        int32_t in;
        int16_t stored;
    };
    // The group is cut to its low 16 bits: 40000 - 65536 = -25536. At 65536 nothing remains, and
    // the result 0 means no group to the library.
    const Case cases[] = {{40000, -25536}, {-1, -1}, {32767, 32767}, {32768, -32768}, {65536, 0}, {5, 5}};
    PhysicsFixture* f = PhysicsFixture_Create();
    for (const Case& c : cases) {
        f->SetCollisionGroup(c.in);
        EXPECT_EQ(f->CollisionGroup(), c.stored) << c.in;
        EXPECT_EQ(f->Definition().filter.groupIndex, c.stored) << c.in;
    }
}

// An open chain collides one-sided, on the right of its direction in the
// library's frame; the ghosts carry its ends straight on.
TEST_F(FixtureTest, OpenChainCollidesOneSided) {
    // Three points along the x axis from -5 to 5. The ghost vertices repeat the end segments
    // outwards: -5 - 5 = -10 before the start and 5 + 5 = 10 after the end.
    PhysicsFixture* chain = PhysicsFixture_Create();
    chain->SetChainShape(false);
    chain->AddPoint(-5.0f, 0.0f);
    chain->AddPoint(0.0f, 0.0f);
    chain->AddPoint(5.0f, 0.0f);
    ASSERT_TRUE(chain->ApplyPoints(nullptr));
    const auto* shape = static_cast<const b2ChainShape*>(chain->Shape());
    EXPECT_FLOAT_EQ(shape->m_prevVertex.x, -10.0f);
    EXPECT_FLOAT_EQ(shape->m_nextVertex.x, 10.0f);

    // Gravity down the y axis (y grows downwards on screen).
    const auto dropFrom = [&](float startY, float gravityY) {
        // Each drop gets a world of its own, so the first ball cannot affect the second.
        b2World world(b2Vec2(0.0f, gravityY));
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        // The library clones the shape when it makes a fixture, so one definition can serve both
        // worlds and outlive them.
        ground->CreateFixture(&chain->Definition());
        b2BodyDef ballDef;
        ballDef.type = b2_dynamicBody;
        ballDef.position.Set(0.0f, startY);
        b2Body* ball = world.CreateBody(&ballDef);
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        ball->CreateFixture(&circle, 1.0f);
        // 120 steps of 1/60 s are two seconds. The first ball has only 0.75 m to fall before it
        // touches, leaving ample time for it to come to rest.
        for (int i = 0; i < 120; ++i) world.Step(1.0f / 60.0f, 8, 3);
        return ball->GetPosition().y;
    };
    // The solid side is the right of the chain's direction in the library's
    // y-up frame: here y < 0. A ball falling onto it from there rests on it;
    // one coming from y > 0 passes through.
    EXPECT_NEAR(dropFrom(-1.0f, 10.0f), -0.25f, 0.05f);
    // Gravity is reversed so that the ball meets the chain from its open side. Two seconds of free
    // fall cover about 20 m, so a ball that got through is far beyond -1, while a stopped one
    // would stay near 0.25.
    EXPECT_LT(dropFrom(1.0f, -10.0f), -1.0f);
}

TEST_F(FixtureTest, DeleteLeavesOthersAlone) {
    PhysicsFixture* a = PhysicsFixture_Create();
    PhysicsFixture* b = PhysicsFixture_Create();
    // The ten points make the chain outgrow its first capacity of 8, so deleting it also covers
    // enlarged storage. The neighbour must keep its address, id and shape.
    a->SetChainShape(true);
    for (int i = 0; i < 10; ++i) a->AddPoint(static_cast<float>(i), static_cast<float>(i * i));
    b->SetCircleShape(1.0f);
    EXPECT_TRUE(PhysicsFixture_Delete(a->Id()));
    EXPECT_EQ(PhysicsFixture_Find(b->Id()), b);
    EXPECT_EQ(b->ShapeType(), b2Shape::e_circle);
    EXPECT_EQ(PhysicsFixture_Count(), 1);
}

}  // namespace test_physics_fixture

namespace test_physics_fixture {

// A triangle of side `size` whose corner sits at (offset, offset).
b2PolygonShape FarTriangle(float offset, float size) {
    // The offset is baked into the vertices while the body stays at its origin, so the shape is
    // far from the body's own origin, which is what strains the mass calculation.
    const b2Vec2 p[3] = {{offset, offset}, {offset + size, offset}, {offset + size, offset + size}};
    b2PolygonShape shape;
    shape.Set(p, 3);
    return shape;
}

TEST(PhysicsFixtureMass, SmallShapeFarFromTheOriginIsRefused) {
    struct Case {
        const char* name;
        float offset;
        float size;
        bool fixedRotation;
        bool safe;
    };
    // For offset 100 and size 0.05 the mass is 0.00125 and the inertia about the body's origin
    // near 0.00125 * 20000 = 25. The triangle's own share is about 3.5e-7, below the float spacing
    // of 1.9e-6 at 25, so subtracting the offset part can leave zero or less. A body with fixed
    // rotation needs no inertia and escapes this.
    const Case cases[] = {
        {"near", 6.0f, 0.1f, false, true},
        {"far and small", 100.0f, 0.05f, false, false},
        {"very far", 10000.0f, 0.1f, false, false},
        {"far but fixed rotation", 100.0f, 0.05f, true, true},
    };
    for (const Case& c : cases) {
        b2World world(b2Vec2(0.0f, 10.0f));
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        bodyDef.fixedRotation = c.fixedRotation;
        b2Body* body = world.CreateBody(&bodyDef);
        const b2PolygonShape shape = FarTriangle(c.offset, c.size);
        // The null and 0 stand for an existing fixture and its new density, not used here; the
        // last two arguments are the shape to be added and its density.
        EXPECT_EQ(PhysicsFixture_MassSafe(body, nullptr, 0.0f, &shape, 1.0f), c.safe) << c.name;
        // A refused shape is never handed to the library, whose assertion would end the test
        // program.
        if (c.safe) {
            body->CreateFixture(&shape, 1.0f);
            EXPECT_GT(body->GetMass(), 0.0f) << c.name;
        }
    }
}

TEST(PhysicsFixtureMass, DensityChangeOfAnExistingFixture) {
    b2World world(b2Vec2(0.0f, 10.0f));
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bodyDef);
    const b2PolygonShape far = FarTriangle(100.0f, 0.05f);
    // At density 0 the distant triangle adds neither mass nor inertia, so it can be attached
    // without harm; the question is whether its density may be raised later.
    b2Fixture* massless = body->CreateFixture(&far, 0.0f);
    EXPECT_TRUE(PhysicsFixture_MassSafe(body, nullptr, 0.0f, nullptr, 0.0f));
    // With density 1 the small distant triangle would be the body's only mass, the same refused
    // situation as in the table above.
    EXPECT_FALSE(PhysicsFixture_MassSafe(body, massless, 1.0f, nullptr, 0.0f));
    // A sizeable shape at the origin carries the body's inertia.
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.0f);
    // A 2 by 2 m box of mass 4 has an inertia of 4 * 8 / 12, about 2.67, far above the rounding
    // loss, so the same density change is now accepted. The verdict depends on the whole body, not
    // on one fixture.
    body->CreateFixture(&box, 1.0f);
    EXPECT_TRUE(PhysicsFixture_MassSafe(body, massless, 1.0f, nullptr, 0.0f));
    // Setting a density does not update the body; the library applies it in ResetMassData, so the
    // prediction is put to the test there.
    massless->SetDensity(1.0f);
    body->ResetMassData();
    EXPECT_GT(body->GetInertia(), 0.0f);
}

// Huge shapes overflow their moments: the verdict says so, and a body built
// from every shape judged safe keeps a finite position through its steps. A
// body that cannot turn does not care about its inertia.
TEST(PhysicsFixtureMass, HugeShapesAreNotFinite) {
    struct Case {
        const char* name;
        float half;
        float density;
        bool fixedRotation;
        PhysicsMassCheck check;
    };
    // Floats end near 3.4e38. A half size of 1e10 gives a mass of 4e20, which fits, but an inertia
    // near 2.7e40, which does not, so fixed rotation rescues it. At 1e17 the mass 4e34 still fits,
    // but area times coordinate in the centroid sum is around 1e51, so fixed rotation does not
    // help. Density 1e38 on 4 square metres overflows the mass itself.
    const Case cases[] = {
        {"metre box", 1.0f, 1.0f, false, PhysicsMassCheck::kSafe},
        {"1e5 m box", 1e5f, 1.0f, false, PhysicsMassCheck::kSafe},
        {"1e10 m box", 1e10f, 1.0f, false, PhysicsMassCheck::kNotFinite},
        {"1e10 m box, fixed rotation", 1e10f, 1.0f, true, PhysicsMassCheck::kSafe},
        {"1e17 m box", 1e17f, 1.0f, false, PhysicsMassCheck::kNotFinite},
        {"1e17 m box, fixed rotation", 1e17f, 1.0f, true, PhysicsMassCheck::kNotFinite},
        {"metre box of density 1e38", 1.0f, 1e38f, false, PhysicsMassCheck::kNotFinite},
    };
    for (const Case& c : cases) {
        b2World world(b2Vec2(0.0f, 10.0f));
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        bodyDef.fixedRotation = c.fixedRotation;
        b2Body* body = world.CreateBody(&bodyDef);
        b2PolygonShape box;
        box.SetAsBox(c.half, c.half);
        EXPECT_EQ(PhysicsFixture_CheckMass(body, nullptr, 0.0f, &box, c.density), c.check) << c.name;
        if (c.check != PhysicsMassCheck::kSafe) continue;
        body->CreateFixture(&box, c.density);
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f, 8, 3);
        // An infinite or undefined mass would spread to the position during the steps, so a finite
        // position backs up the verdict.
        EXPECT_TRUE(body->GetPosition().IsValid()) << c.name;
    }
}

// Generated polygons at growing distances: every one judged safe is built by
// the library, whose assertions would end the program on a wrong call; both
// answers must occur so the table says something.
TEST(PhysicsFixtureMass, PredictionMatchesTheLibrary) {
    // A fixed seed makes the sequence the same on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    uint32_t seed = 12345u;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, which a float holds exactly, so the result is at least 0 and
        // stays below 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int safe = 0;
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        // The exponents are drawn evenly, so offsets run from 1 m to nearly 10000 m and sizes from
        // 1 m down to about 0.01 m, with each power of ten equally likely.
        const float offset = std::pow(10.0f, 4.0f * next());
        const float size = std::pow(10.0f, -2.0f * next());
        b2Vec2 points[4];
        for (b2Vec2& p : points) p.Set(offset + size * next(), offset + size * next());
        // Points that do not make a polygon are skipped before shape.Set, which would assert on
        // them, and count neither as safe nor as refused.
        if (!PhysicsFixture_PolygonPointsUsable(points, 4)) continue;
        b2PolygonShape shape;
        shape.Set(points, 4);
        b2World world(b2Vec2(0.0f, 10.0f));
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&bodyDef);
        if (PhysicsFixture_MassSafe(body, nullptr, 0.0f, &shape, 1.0f)) {
            body->CreateFixture(&shape, 1.0f);
            EXPECT_GT(body->GetMass(), 0.0f);
            ++safe;
        } else {
            ++refused;
        }
    }
    // If one of the two answers never came up, the loop would prove nothing about the other, so
    // both counters must be above 0.
    EXPECT_GT(safe, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace test_physics_fixture
