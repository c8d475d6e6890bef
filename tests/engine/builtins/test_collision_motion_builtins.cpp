// The collision, geometry, motion and path built-ins: pure geometry tables,
// shape queries and the order of their list results, placement and point
// tests, distances, random placement, wrapping, paths and the calls into the
// motion-planning table.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/builtins/CollisionMotionBuiltins.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/RandomSeed.h"
#include "engine/object/PathGeometry.h"
#include "engine/path/PathTable.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/MotionPlanningRoutines.h"
#include "engine/room/ShapeGeometry.h"
#include "tests/engine/room/CollisionTestSupport.h"

namespace test_collision_motion_builtins {

// No case in these tests expects 77 as a real answer, so a result still equal to it shows that the
// built-in wrote nothing. It separates "answered 0" from "left the result alone", as in the
// wrong-argument-count test.
constexpr double kUntouched = 77.0;

// Runs a built-in on numbers; the result starts as kUntouched.
double Call(BuiltinRoutine routine, std::initializer_list<double> numbers, CInstance* self = nullptr,
            CInstance* other = nullptr) {
    // Room for twelve arguments, with no bounds check below; the longest call made through here
    // passes nine (a rectangle list query). Raise the size before adding a longer one. The count n
    // goes to the built-in, which checks it against what it accepts.
    ScriptValue args[12] = {};
    int n = 0;
    for (double d : numbers) args[n++].SetReal(d);
    ScriptValue result{};
    result.SetReal(kUntouched);
    routine(result, self, other, n, args);
    // Just the number is handed back, so a bool result and a real result look alike here. The one
    // test that cares about the kind calls the built-in directly.
    return result.real;
}

std::string LastError() {
    // The text may be null; it becomes an empty string so that "no error" can be checked by
    // comparing with "".
    const char* text = error_last.GetStringText();
    return text ? text : "";
}

// ===========================================================================
// Pure geometry

struct GeometryCase {
    const char* what;
    // The arguments in script order: the point or source shape first, then the shape it is tested
    // against.
    std::vector<double> args;
    double expected;
};

// Runs every case with null for self and other, so the geometry built-ins must answer from their
// arguments alone. Results are compared exactly because the answers are small whole codes (0, 1 or
// 2), not measurements. The label is printed on failure to tell the rows apart.
void RunGeometry(BuiltinRoutine routine, const std::vector<GeometryCase>& cases) {
    for (const GeometryCase& c : cases) {
        ScriptValue args[12] = {};
        for (size_t i = 0; i < c.args.size(); ++i) args[i].SetReal(c.args[i]);
        ScriptValue result{};
        routine(result, nullptr, nullptr, static_cast<int>(c.args.size()), args);
        EXPECT_EQ(result.real, c.expected) << c.what;
    }
}

// Arguments are px, py, x1, y1, x2, y2. The corners are not sorted: with x1 = 10 and x2 = 0 a
// point would need x >= 10 and x <= 0 at once, so even the centre and an edge give 0. The
// rectangle-in-rectangle test differs, as it accepts backwards corners.
TEST(CollisionMotionGeometry, PointInRectangleIsInclusiveAndKeepsItsCornersAsGiven) {
    RunGeometry(F_PointInRectangle, {
                                        {"inside", {5, 5, 0, 0, 10, 10}, 1},
                                        {"left edge", {0, 5, 0, 0, 10, 10}, 1},
                                        {"right edge", {10, 5, 0, 0, 10, 10}, 1},
                                        {"top edge", {5, 0, 0, 0, 10, 10}, 1},
                                        {"bottom-right corner", {10, 10, 0, 0, 10, 10}, 1},
                                        {"just right", {10.001, 5, 0, 0, 10, 10}, 0},
                                        {"above", {5, -0.5, 0, 0, 10, 10}, 0},
                                        {"x corners reversed, centre", {5, 5, 10, 0, 0, 10}, 0},
                                        {"x corners reversed, on an edge", {10, 5, 10, 0, 0, 10}, 0},
                                    });
}

TEST(CollisionMotionGeometry, PointInTriangleCountsTheEdgesThroughVertexOneOnly) {
    // Triangle (0, 0), (4, 0), (0, 4): vertex 1 at the origin.
    RunGeometry(F_PointInTriangle, {
                                       {"vertex 1", {0, 0, 0, 0, 4, 0, 0, 4}, 1},
                                       {"inside", {1, 1, 0, 0, 4, 0, 0, 4}, 1},
                                       {"edge 1-2", {2, 0, 0, 0, 4, 0, 0, 4}, 1},
                                       {"edge 1-3", {0, 2, 0, 0, 4, 0, 0, 4}, 1},
                                       {"edge 2-3 midpoint", {2, 2, 0, 0, 4, 0, 0, 4}, 0},
                                       {"vertex 2", {4, 0, 0, 0, 4, 0, 0, 4}, 0},
                                       {"vertex 3", {0, 4, 0, 0, 4, 0, 0, 4}, 0},
                                       {"outside", {3, 3, 0, 0, 4, 0, 0, 4}, 0},
                                       {"behind vertex 1", {-0.5, 1, 0, 0, 4, 0, 0, 4}, 0},
                                       {"same triangle, other winding", {1, 1, 0, 0, 0, 4, 4, 0}, 1},
                                       {"degenerate (a line), on it", {1, 1, 0, 0, 2, 2, 4, 4}, 0},
                                       {"degenerate (a point)", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
                                   });
    // The routine the sprite code shares gives the same answers.
    EXPECT_TRUE(PointInTriangle(0, 0, 0, 0, 4, 0, 0, 4));
    EXPECT_FALSE(PointInTriangle(2, 2, 0, 0, 4, 0, 0, 4));
}

// From (5, 5) to (8, 9) the gaps are 3 and 4, so 9 + 16 = 25 equals the squared radius and the rim
// counts. At 8, 9.01 the sum is 25.0801, just too much. The negative radius must give 0: comparing
// squares alone would take -1 as 1 and let the centre in.
TEST(CollisionMotionGeometry, PointInCircleIncludesTheRim) {
    RunGeometry(F_PointInCircle, {
                                     {"centre", {5, 5, 5, 5, 1}, 1},
                                     {"on the rim (3-4-5)", {8, 9, 5, 5, 5}, 1},
                                     {"just outside", {8, 9.01, 5, 5, 5}, 0},
                                     {"zero radius at the centre", {5, 5, 5, 5, 0}, 1},
                                     {"negative radius", {5, 5, 5, 5, -1}, 0},
                                 });
}

// The first rectangle is the source, the second the destination. 1 means the source lies wholly in
// the destination, 2 that they overlap or merely touch, 0 that they are apart. The relation is not
// symmetric: a destination inside the source gives 2. In the plus-shaped crossings no corner of
// either rectangle lies in the other, so a test of corners alone would miss them.
TEST(CollisionMotionGeometry, RectangleInRectangleCodes) {
    RunGeometry(F_RectangleInRectangle,
                {
                    {"itself", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
                    {"wholly inside", {2, 2, 4, 4, 0, 0, 10, 10}, 1},
                    {"inside, corners given backwards", {4, 4, 2, 2, 10, 10, 0, 0}, 1},
                    {"sharing only an edge", {10, 0, 20, 10, 0, 0, 10, 10}, 2},
                    {"sharing only a corner point", {10, 10, 20, 20, 0, 0, 10, 10}, 2},
                    {"one corner inside", {5, 5, 15, 15, 0, 0, 10, 10}, 2},
                    {"plus-shaped crossing", {0, 4, 10, 6, 4, 0, 6, 10}, 2},
                    {"plus-shaped crossing, roles exchanged", {4, 0, 6, 10, 0, 4, 10, 6}, 2},
                    {"destination inside the source", {0, 0, 10, 10, 2, 2, 4, 4}, 2},
                    {"apart", {0, 0, 10, 10, 11, 0, 20, 10}, 0},
                    {"apart diagonally", {0, 0, 10, 10, 11, 11, 20, 20}, 0},
                    {"same x range, apart in y", {0, 0, 10, 10, 0, 10.5, 10, 20}, 0},
                });
}

// The same codes, with the rectangle as source: holding the whole circle is 2, not 1. Corners at
// (-3, -4) lie exactly 5 from the centre and still count as inside. In the last case the nearest
// corner (1.5, 1.5) has a squared distance of 4.5 against 4, so the answer is 0 although the
// square around the circle does overlap the rectangle.
TEST(CollisionMotionGeometry, RectangleInCircleCodes) {
    RunGeometry(F_RectangleInCircle, {
                                         {"rectangle holding the whole circle", {-10, -10, 10, 10, 0, 0, 2}, 2},
                                         {"zero-size rectangle at the centre", {3, 3, 3, 3, 3, 3, 1}, 1},
                                         {"inside", {-1, -1, 1, 1, 0, 0, 2}, 1},
                                         {"corners on the rim", {-3, -4, 3, 4, 0, 0, 5}, 1},
                                         {"overlapping one side", {1, -1, 5, 1, 0, 0, 2}, 2},
                                         {"touching the rim at one point", {2, -1, 5, 1, 0, 0, 2}, 2},
                                         {"apart", {2.5, -1, 5, 1, 0, 0, 2}, 0},
                                         {"apart past a corner", {1.5, 1.5, 5, 5, 0, 0, 2}, 0},
                                     });
}

// Touching counts as apart here, unlike in the rectangle and circle tests. A rectangle starting at
// x = 10 shares just that value with the triangle's 0..10, and its answer is 0; the corner (5, 5)
// lies on the long edge, where x + y = 10, and gives 0 too. The band from y = 2 to 3 has no corner
// in the triangle and must still give 2, so the edges have to be tested as well.
TEST(CollisionMotionGeometry, RectangleInTriangleCodesAndTouchingProjections) {
    // Triangle (0, 0), (10, 0), (0, 10).
    RunGeometry(F_RectangleInTriangle,
                {
                    {"inside", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
                    {"some corners inside", {1, 1, 8, 8, 0, 0, 10, 0, 0, 10}, 2},
                    {"left edge at the largest x (touching)", {10, 0, 20, 5, 0, 0, 10, 0, 0, 10}, 0},
                    {"top edge at the largest y (touching)", {0, 10, 5, 20, 0, 0, 10, 0, 0, 10}, 0},
                    {"apart beyond the long edge", {6, 6, 9, 9, 0, 0, 10, 0, 0, 10}, 0},
                    {"touching the long edge at a corner", {5, 5, 9, 9, 0, 0, 10, 0, 0, 10}, 0},
                    {"holding the whole triangle", {-1, -1, 11, 11, 0, 0, 10, 0, 0, 10}, 2},
                    {"crossing an edge, no corner inside", {-1, 2, 20, 3, 0, 0, 10, 0, 0, 10}, 2},
                    {"apart to the left", {-5, 0, -1, 5, 0, 0, 10, 0, 0, 10}, 0},
                });
}

// Each built-in keeps its own default when the count is wrong: 0 for the tests, -4 (no one) for a
// query, nothing written for an action. The error state is reset before each call so that the text
// of the previous call cannot satisfy the next check.
TEST(CollisionMotionGeometry, AWrongArgumentCountIsShownAndLeavesTheDefault) {
    Error_ResetState();
    EXPECT_EQ(Call(F_PointInRectangle, {1, 2, 3}), 0.0);
    EXPECT_EQ(LastError(), "point_in_rectangle() - wrong number of arguments");
    Error_ResetState();
    EXPECT_EQ(Call(F_CollisionLine, {1, 2, 3}), -4.0);
    EXPECT_EQ(LastError(), "collision_line() - wrong number of arguments");
    Error_ResetState();
    EXPECT_EQ(Call(F_PlaceEmpty, {1}), 0.0);
    EXPECT_EQ(LastError(), "place_empty() - wrong number of arguments");
    Error_ResetState();
    EXPECT_EQ(Call(F_MoveWrap, {1, 1}), kUntouched);  // no result of its own
    EXPECT_EQ(LastError(), "move_wrap() - wrong number of arguments");
    Error_ResetState();
}

// ===========================================================================
// Instances in a room

using colltest::kSprite16;
using colltest::kSprite8;
using colltest::kSpriteWide;

constexpr int32_t kSpriteRoomCover = 20;  // 700 x 500: covers the whole room
constexpr int32_t kSpriteTall = 21;       // 8 x 32

// Adds two sprites to the base fixture and keeps the global state that these built-ins alter: the
// random seed, the count of pending destructions and the activation flags. What SetUp saves,
// TearDown puts back, so the tests do not depend on the order they run in. A new test that changes
// another global needs the same pair of lines.
class BuiltinRoomTest : public colltest::CollisionFixture {
protected:
    void SetUp() override {
        // The base comes first because the sprites below go into the tables it prepares; TearDown
        // runs the other way round and calls the base last.
        CollisionFixture::SetUp();
        Error_ResetState();
        sprites.Add(kSpriteRoomCover, 700, 500);
        sprites.Add(kSpriteTall, 8, 32);
        m_savedSeed = Random_GetSeed();
        m_savedPending = PendingDestroyedCount;
        m_savedChanged[0] = Room_ActivationChanged[0];
        m_savedChanged[1] = Room_ActivationChanged[1];
    }
    void TearDown() override {
        // Destroys every list NewList handed out, also when a test stopped early at a failed
        // ASSERT.
        for (int32_t list : m_lists) DsList_Destroy(list);
        Random_SetSeed(m_savedSeed);
        PendingDestroyedCount = m_savedPending;
        Room_ActivationChanged[0] = m_savedChanged[0];
        Room_ActivationChanged[1] = m_savedChanged[1];
        Error_ResetState();
        CollisionFixture::TearDown();
    }

    // Tests take their lists from here and never destroy them; the index is remembered for
    // TearDown.
    int32_t NewList() {
        const int32_t list = DsList_Create();
        m_lists.push_back(list);
        return list;
    }
    // Reads the entries in list order, so comparing with an expected vector checks the order too.
    // A list that does not exist gives an empty vector, because the loop tests the pointer first.
    static std::vector<double> Ids(int32_t list) {
        std::vector<double> out;
        const CDS_List* l = DsList_Get(list);
        for (int32_t i = 0; l && i < l->Size(); ++i) out.push_back(l->GetItem(i)->real);
        return out;
    }
    static double IdOf(const CInstance* i) { return i->id; }

    std::vector<int32_t> m_lists;
    uint32_t m_savedSeed = 0;
    int32_t m_savedPending = 0;
    bool m_savedChanged[2] = {false, false};
};

// ---------------------------------------------------------------------------
// Shape queries

TEST_F(BuiltinRoomTest, ShapeQueriesGiveTheIdFoundOrMinusFour) {
    // The second argument of Add is the parent object, -1 for none. The two objects are unrelated,
    // so a query for one must not return an instance of the other. With this sprite the boxes span
    // 100..115 and 300..315 on both axes.
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    CInstance* a = Make(0, 100, 100);
    CInstance* b = Make(1, 300, 300);

    // After the shape come the object, the precise flag and the not-me flag. This rectangle covers
    // part of a and nothing of b, so asking for object 1 on the next line finds no one.
    EXPECT_EQ(Call(F_CollisionRectangle, {90, 90, 110, 110, 0, 0, 0}), IdOf(a));
    EXPECT_EQ(Call(F_CollisionRectangle, {90, 90, 110, 110, 1, 0, 0}), -4.0);
    EXPECT_EQ(Call(F_CollisionPoint, {305, 305, -3, 0, 0}), IdOf(b));
    EXPECT_EQ(Call(F_CollisionPoint, {50, 50, -3, 0, 0}), -4.0);
    // The nearest corner of a's box is (100, 100), 5 across and 5 down from the centre, a distance
    // of about 7.07. Radius 8 reaches it and radius 7 on the next line does not, although the
    // circle's bounding square would overlap the box in both cases.
    EXPECT_EQ(Call(F_CollisionCircle, {95, 95, 8, 0, 1, 0}), IdOf(a));
    EXPECT_EQ(Call(F_CollisionCircle, {95, 95, 7, 0, 1, 0}), -4.0);
    // The ellipse fits the given rectangle: centre (296, 296) and radii of 6. The corner (300,
    // 300) of b's box is about 5.66 away, just inside.
    EXPECT_EQ(Call(F_CollisionEllipse, {290, 290, 302, 302, -3, 0, 0}), IdOf(b));
    // The diagonal crosses both boxes; the object argument is what leaves a out.
    EXPECT_EQ(Call(F_CollisionLine, {0, 0, 400, 400, 1, 0, 0}), IdOf(b));
    EXPECT_EQ(Call(F_CollisionLine, {0, 50, 400, 50, -3, 0, 0}), -4.0);
    // By id, and self through -1 (left out with not me).
    EXPECT_EQ(Call(F_CollisionPoint, {305, 305, IdOf(b), 0, 0}), IdOf(b));
    // -1 stands for the caller and -2 for the other instance, so both depend on the instances
    // passed along with the call.
    EXPECT_EQ(Call(F_CollisionPoint, {105, 105, -1, 0, 0}, a), IdOf(a));
    EXPECT_EQ(Call(F_CollisionPoint, {105, 105, -1, 0, 1}, a), -4.0);
    EXPECT_EQ(Call(F_CollisionPoint, {305, 305, -2, 0, 0}, a, b), IdOf(b));
    // Self without a caller names no one.
    EXPECT_EQ(Call(F_CollisionPoint, {105, 105, -1, 0, 0}), -4.0);
    // Destroyed instances are not found.
    b->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_EQ(Call(F_CollisionPoint, {305, 305, -3, 0, 0}), -4.0);
}

// Three instances along a diagonal, nearest to the origin first: c, a, b.
struct ListCase {
    const char* what;
    BuiltinRoutine routine;
    std::vector<double> shape;  // the arguments before the object
    // Unused places hold -1: the point case {1, -1, -1} expects b alone.
    int order[3];               // expected order as indices into {a, b, c}
};

TEST_F(BuiltinRoomTest, OrderedListsRunFromEachShapesOrderingPoint) {
    // The creation order a, b, c appears in none of the cases, nor does its reverse. A list left
    // in either order would fail.
    objects.Add(0, -1, kSprite8);
    CInstance* a = Make(0, 100, 100);
    CInstance* b = Make(0, 200, 200);
    CInstance* c = Make(0, 10, 10);
    CInstance* all[3] = {a, b, c};

    // For the line it is the first end given that orders the list, which is why swapping its ends
    // reverses the result. The other shapes order from their centre, or from the point itself. The
    // circle of radius 400 and the ellipse with radii of 305 are large enough to reach all three
    // instances.
    const ListCase cases[] = {
        {"point at the far end", F_CollisionPointList, {203, 203}, {1, -1, -1}},
        {"rectangle: its centre (205, 205)", F_CollisionRectangleList, {0, 0, 410, 410}, {1, 0, 2}},
        {"rectangle given backwards: same centre", F_CollisionRectangleList, {410, 410, 0, 0}, {1, 0, 2}},
        {"circle: its centre", F_CollisionCircleList, {0, 0, 400}, {2, 0, 1}},
        {"ellipse: its centre (5, 5)", F_CollisionEllipseList, {-300, -300, 310, 310}, {2, 0, 1}},
        {"line from the origin", F_CollisionLineList, {0, 0, 210, 210}, {2, 0, 1}},
        {"line from the far end", F_CollisionLineList, {210, 210, 0, 0}, {1, 0, 2}},
    };
    for (const ListCase& lc : cases) {
        const int32_t list = NewList();
        std::vector<double> args = lc.shape;
        // Completes the argument list: object, precise flag, not-me flag, list index, and 1 to ask
        // for an ordered result.
        for (double v : {0.0, 0.0, 0.0, static_cast<double>(list), 1.0}) args.push_back(v);  // object 0, ordered
        // The arguments are in a vector, which cannot be passed as the initializer_list that Call
        // takes, so the call is spelled out.
        ScriptValue values[12] = {};
        for (size_t i = 0; i < args.size(); ++i) values[i].SetReal(args[i]);
        ScriptValue result{};
        lc.routine(result, nullptr, nullptr, static_cast<int>(args.size()), values);

        std::vector<double> expected;
        for (int k : lc.order)
            if (k >= 0) expected.push_back(IdOf(all[k]));
        // The result is the number of instances this call added. It equals the list's size here
        // because each case starts with a fresh list.
        EXPECT_EQ(result.real, static_cast<double>(expected.size())) << lc.what;
        EXPECT_EQ(Ids(list), expected) << lc.what;
    }
}

TEST_F(BuiltinRoomTest, ListFormsAppendWithoutClearingAndStopOnAMissingList) {
    objects.Add(0, -1, kSprite8);
    CInstance* a = Make(0, 100, 100);
    CInstance* b = Make(0, 10, 10);
    const int32_t list = NewList();
    // An entry that is already there before the query. Finding it still first afterwards shows
    // that the list was neither cleared nor sorted as a whole.
    ScriptValue marker{};
    marker.SetReal(-123);
    DsList_Get(list)->Add(marker);

    // Unordered: the order the query found them in; the earlier entry stays.
    EXPECT_EQ(Call(F_CollisionRectangleList, {0, 0, 200, 200, 0, 0, 0, static_cast<double>(list), 0}), 2.0);
    const std::vector<double> ids = Ids(list);
    // An ASSERT, since the lines below index the vector and must not run on a shorter one.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], -123.0);
    // Without ordering there is no promise about the sequence, so both are accepted.
    EXPECT_TRUE((ids[1] == IdOf(a) && ids[2] == IdOf(b)) || (ids[1] == IdOf(b) && ids[2] == IdOf(a)));

    // Nothing found: 0 and the list as it was.
    EXPECT_EQ(Call(F_CollisionPointList, {500, 500, -3, 0, 0, static_cast<double>(list), 1}), 0.0);
    EXPECT_EQ(Ids(list).size(), 3u);

    // A list that does not exist: reported by the lookup, no query result.
    EXPECT_EQ(Call(F_CollisionPointList, {100, 100, -3, 0, 0, 9999, 1}), 0.0);
    EXPECT_NE(LastError().find("Data structure with index does not exist."), std::string::npos) << LastError();
}

TEST_F(BuiltinRoomTest, OrderedListsAtEqualDistancesKeepBoth) {
    objects.Add(0, -1, kSprite8);
    // Both positions lie 10 from the circle's centre at (100, 100), one on each side, which makes
    // a tie. The order of the two is left open, but neither may be lost, as would happen in a
    // container that keeps one entry for each distance.
    CInstance* a = Make(0, 90, 100);
    CInstance* b = Make(0, 110, 100);
    const int32_t list = NewList();
    EXPECT_EQ(Call(F_CollisionCircleList, {100, 100, 50, 0, 0, 0, static_cast<double>(list), 1}), 2.0);
    const std::vector<double> ids = Ids(list);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE((ids[0] == IdOf(a) && ids[1] == IdOf(b)) || (ids[0] == IdOf(b) && ids[1] == IdOf(a)));
}

// ---------------------------------------------------------------------------
// Placement and point tests

TEST_F(BuiltinRoomTest, PlacementTests) {
    // The caller is of object 0; object 1 is solid and object 2 is not. That difference separates
    // the built-ins: place_free looks at solid instances, while place_empty and place_meeting
    // count the others too.
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16).flags |= kObjectFlagSolid;
    objects.Add(2, -1, kSprite16);
    CInstance* self = Make(0, 0, 0);
    CInstance* wall = Make(1, 100, 100);
    CInstance* thing = Make(2, 200, 200);

    // Moved to (95, 95) the caller's box would cover 95..110 and overlap the wall at 100..115. The
    // spot (195, 195) overlaps the non-solid thing in the same way.
    EXPECT_EQ(Call(F_PlaceFree, {95, 95}, self), 0.0);
    EXPECT_EQ(Call(F_PlaceFree, {195, 195}, self), 1.0);  // the thing is not solid
    EXPECT_EQ(Call(F_PlaceMeeting, {195, 195, 2}, self), 1.0);
    EXPECT_EQ(Call(F_PlaceMeeting, {195, 195, 1}, self), 0.0);
    EXPECT_EQ(Call(F_PlaceMeeting, {95, 95, IdOf(wall)}, self), 1.0);
    EXPECT_EQ(Call(F_PlaceMeeting, {195, 195, -2}, self, thing), 1.0);
    EXPECT_EQ(Call(F_PlaceMeeting, {195, 195, -4}, self), 0.0);
    // Two arguments: every instance; three: the object given.
    EXPECT_EQ(Call(F_PlaceEmpty, {195, 195}, self), 0.0);
    EXPECT_EQ(Call(F_PlaceEmpty, {95, 95}, self), 0.0);
    EXPECT_EQ(Call(F_PlaceEmpty, {300, 300}, self), 1.0);
    // The same spot as two lines of tests above, now asked for the wall's object alone, so the
    // thing standing there does not count.
    EXPECT_EQ(Call(F_PlaceEmpty, {195, 195, 1}, self), 1.0);
    EXPECT_EQ(Call(F_PlaceEmpty, {195, 195, 2}, self), 0.0);
    // The caller is back where it was.
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->y, 0.0f);
}

TEST_F(BuiltinRoomTest, PlaceMeetingWithNoOneAsksNoQuery) {
    objects.Add(0, -1, kSprite16);
    CInstance* self = Make(0, 0, 0);
    // Used as a probe: the flag is cleared by hand, and a query on everything sets it again. It
    // shows whether the tree was touched at all, which the result of 0 cannot tell.
    SpatialIndex_AllIndexed = false;
    EXPECT_EQ(Call(F_PlaceMeeting, {0, 0, -4}, self), 0.0);
    // A query on everything would have indexed every instance.
    EXPECT_FALSE(SpatialIndex_AllIndexed);
    // The answer is 0 again because the caller is the one instance in the room and does not meet
    // itself, but this time the query did run.
    EXPECT_EQ(Call(F_PlaceMeeting, {0, 0, -3}, self), 0.0);
    EXPECT_TRUE(SpatialIndex_AllIndexed);
}

TEST_F(BuiltinRoomTest, PlaceSnapped) {
    objects.Add(0, -1, kSprite16);
    CInstance* self = Make(0, 0, 0);
    // A coordinate passes when it is close to the nearest multiple, from either side: 31.9995
    // leaves a remainder of 15.9995 with a snap of 16, yet is just 0.0005 short of 32. An offset
    // of 0.0005 passes and one of 0.002 does not. Both axes must pass, unless a snap of 0 or less
    // takes one out.
    struct Case {
        float x, y;
        double hsnap, vsnap, expected;
    } cases[] = {
        {17.3f, 5.1f, 0, 0, 1},       // no snap at all
        {32.0005f, 0, 16, 0, 1},      // within the tolerance
        {32.002f, 0, 16, 0, 0},
        {31.9995f, 0, 16, 0, 1},      // just below a multiple
        {48, 24, 16, 16, 0},          // y off the grid
        {48, 32, 16, 16, 1},
        {24, 7, 16, -5, 0},           // 24 is a half step: off the grid
        {7, 24, -1, 8, 1},            // a snap of 0 or less skips that axis
        {7, 24, 0, 16, 0},
    };
    for (const Case& c : cases) {
        self->x = c.x;
        self->y = c.y;
        EXPECT_EQ(Call(F_PlaceSnapped, {c.hsnap, c.vsnap}, self), c.expected) << c.x << ", " << c.y;
    }
}

TEST_F(BuiltinRoomTest, PositionTestsThroughTheTreeAndByWalking) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, 0, kSprite16);  // a child of 0
    objects.Add(2, -1, kSprite16);
    CInstance* parentOne = Make(0, 100, 100);
    CInstance* child = Make(1, 300, 300);
    Make(2, 500, 100);

    // The same questions go through both ways of searching, the tree and the walk over the
    // instances, and must get the same answers. The trace names the way in use when a check fails.
    for (bool tree : {true, false}) {
        FastCollision = tree;
        SCOPED_TRACE(tree ? "tree" : "walk");
        EXPECT_EQ(Call(F_PositionMeeting, {105, 105, 0}), 1.0);
        EXPECT_EQ(Call(F_PositionMeeting, {305, 305, 0}), 1.0);  // through the parent
        EXPECT_EQ(Call(F_PositionMeeting, {505, 105, 0}), 0.0);
        EXPECT_EQ(Call(F_PositionMeeting, {505, 105, 2}), 1.0);
        EXPECT_EQ(Call(F_PositionMeeting, {305, 305, IdOf(child)}), 1.0);
        EXPECT_EQ(Call(F_PositionMeeting, {105, 105, IdOf(child)}), 0.0);
        EXPECT_EQ(Call(F_PositionMeeting, {105, 105, -1}, parentOne), 1.0);
        EXPECT_EQ(Call(F_PositionMeeting, {305, 305, -1}, parentOne), 0.0);
        EXPECT_EQ(Call(F_PositionMeeting, {305, 305, -2}, parentOne, child), 1.0);
        EXPECT_EQ(Call(F_PositionMeeting, {105, 105, -4}), 0.0);
        EXPECT_EQ(Call(F_PositionMeeting, {105, 105, 7}), 0.0);  // no such object
        EXPECT_EQ(Call(F_PositionEmpty, {105, 105}), 0.0);
        EXPECT_EQ(Call(F_PositionEmpty, {50, 50}), 1.0);
        // A deactivated instance is skipped, even though it is still in the room. The flag is
        // cleared below so that the second pass starts from the same state as the first.
        child->instanceFlags |= kInstanceDeactivated;
        EXPECT_EQ(Call(F_PositionMeeting, {305, 305, 0}), 0.0);
        child->instanceFlags &= ~kInstanceDeactivated;
    }
    // The loop ends with the setting off, so it is switched back on here.
    FastCollision = true;
}

TEST_F(BuiltinRoomTest, PositionMeetingReadsWholeCoordinatesOnlyThroughTheTree) {
    objects.Add(0, -1, kSprite16);
    Make(0, -16, 100);  // box -16..-1
    // The tree path takes the point as integers (-0.5 becomes 0, right of the box) ...
    FastCollision = true;
    EXPECT_EQ(Call(F_PositionMeeting, {-0.5, 105, 0}), 0.0);
    // Whichever way -1.5 is made whole, -1 or -2, it falls in the box -16..-1.
    EXPECT_EQ(Call(F_PositionMeeting, {-1.5, 105, 0}), 1.0);
    // ... the walk keeps the fraction.
    FastCollision = false;
    // The box's right edge is stored as -1, but that last pixel reaches up to 0, so -0.5 still
    // lies on it. The same point was a miss through the tree.
    EXPECT_EQ(Call(F_PositionMeeting, {-0.5, 105, 0}), 1.0);
    FastCollision = true;
}

TEST_F(BuiltinRoomTest, PositionMeetingIsABoolAndMovedInstancesAreFoundWhereTheyAre) {
    objects.Add(0, -1, kSprite16);
    CInstance* mover = Make(0, 100, 100);
    // Called directly, since Call drops the kind of the result and the kind is what this test
    // checks.
    ScriptValue args[3] = {};
    args[0].SetReal(105);
    args[1].SetReal(105);
    args[2].SetReal(0);
    ScriptValue result{};
    F_PositionMeeting(result, nullptr, nullptr, 3, args);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(result.real, 1.0);
    // Moved since the tree last saw it: the moved list is refreshed first.
    Move(mover, 400, 400);
    EXPECT_EQ(Call(F_PositionMeeting, {105, 105, 0}), 0.0);
    EXPECT_EQ(Call(F_PositionMeeting, {405, 405, 0}), 1.0);
}

TEST_F(BuiltinRoomTest, PositionDestroyAndChangeReachTheInstancesThere) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    CInstance* a = Make(0, 100, 100);
    CInstance* b = Make(0, 300, 300);
    // position_destroy has no result. It marks the instance instead of removing it, so a can still
    // be read here and in the checks below.
    EXPECT_EQ(Call(F_PositionDestroy, {105, 105}), kUntouched);
    EXPECT_TRUE(a->IsMarked());
    EXPECT_FALSE(b->IsMarked());
    Call(F_PositionChange, {305, 305, 1, 0});
    EXPECT_EQ(b->objectIndex, 1);
    EXPECT_EQ(a->objectIndex, 0);
}

// ---------------------------------------------------------------------------
// Distances

TEST_F(BuiltinRoomTest, DistanceToPointFromTheBox) {
    // The distance runs to the nearest point of the box and is 0 on it or inside it. For (118,
    // 119) the gaps are 118 - 115 = 3 and 119 - 115 = 4, giving 5. For (97, 104) there is a gap on
    // one axis alone, so the answer is that gap, 3.
    objects.Add(0, -1, kSprite16);
    CInstance* self = Make(0, 100, 100);  // box 100..115
    struct Case {
        double x, y, expected;
    } cases[] = {
        {105, 105, 0}, {100, 115, 0}, {118, 119, 5}, {97, 104, 3}, {106.5, 95, 5}, {60, 60, 40 * std::sqrt(2.0)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Call(F_DistanceToPoint, {c.x, c.y}, self), c.expected) << c.x << ", " << c.y;
    // The box follows a move before measuring.
    self->SetPosition(200, 100);
    // 200 - 197 = 3 from the new box. Measured from the old one, whose right edge was 115, it
    // would be 82.
    EXPECT_DOUBLE_EQ(Call(F_DistanceToPoint, {197, 105}, self), 3.0);
}

TEST_F(BuiltinRoomTest, DistanceToObject) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    objects.Add(2, -1, kSprite16);
    CInstance* self = Make(0, 100, 100);  // box 100..115
    // 1000000 stands for "nothing found". The caller never counts as its own target, whether it is
    // named through its object or through -1.
    EXPECT_EQ(Call(F_DistanceToObject, {0}, self), 1000000.0);   // only the caller
    EXPECT_EQ(Call(F_DistanceToObject, {-1}, self), 1000000.0);
    EXPECT_EQ(Call(F_DistanceToObject, {1}, self), 1000000.0);   // none at all
    CInstance* near = Make(1, 119, 120);                          // gaps 4 and 5 beyond the box
    Make(1, 300, 100);
    // The nearer instance leaves gaps of 119 - 115 = 4 and 120 - 115 = 5, so the distance is the
    // root of 16 + 25 = 41; the one at x = 300 is 185 away and loses. The comparison is made in
    // float, which absorbs the rounding of the root.
    EXPECT_FLOAT_EQ(static_cast<float>(Call(F_DistanceToObject, {1}, self)), std::sqrt(41.0f));
    // -3 looks at every object. This has to come before the overlapping instance of object 2 is
    // made below, which would bring the answer down to 0.
    EXPECT_FLOAT_EQ(static_cast<float>(Call(F_DistanceToObject, {-3}, self)), std::sqrt(41.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(Call(F_DistanceToObject, {IdOf(near)}, self)), std::sqrt(41.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(Call(F_DistanceToObject, {-2}, self, near)), std::sqrt(41.0f));
    Make(2, 110, 110);  // overlapping
    EXPECT_EQ(Call(F_DistanceToObject, {2}, self), 0.0);
    Make(1, 116, 100);  // the next pixel column: boxes side by side are 1 apart
    EXPECT_EQ(Call(F_DistanceToObject, {1}, self), 1.0);
    // Marks the instance made last, and then the one before it at (119, 120). Marked instances are
    // skipped, so the far one is left, 300 - 115 = 185 away.
    m_made.back()->instanceFlags |= kInstanceMarkedForDestruction;
    near->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_EQ(Call(F_DistanceToObject, {1}, self), 300.0 - 115.0);
}

TEST_F(BuiltinRoomTest, DistanceToObjectFarAwaySquaresWithoutOverflow) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    CInstance* self = Make(0, 0, 0);  // box 0..15
    // 32-bit squares of these gaps would wrap negative.
    struct Case {
        // With the box ending at 15, x = 60015 is a gap of 60000, whose square 3,600,000,000 is
        // beyond the 32-bit limit of 2,147,483,647. In the last case the squares 900,000,000 and
        // 1,600,000,000 each fit, but their sum does not, so the addition needs the wider type as
        // well.
        float x, y;
        double expected;
    } cases[] = {
        {60015, 0, 60000},
        {0, 50015, 50000},
        {30015, 40015, 50000},
    };
    for (const Case& c : cases) {
        CInstance* far = Make(1, c.x, c.y);
        EXPECT_EQ(Call(F_DistanceToObject, {1}, self), c.expected) << c.x << ", " << c.y;
        // Removed before the next round, or it would still be a candidate: the second and third
        // cases are both 50000 away, and the second's instance could answer for the third.
        Delete(far);
    }
}

// ---------------------------------------------------------------------------
// move_random

TEST_F(BuiltinRoomTest, MoveRandomWithoutASpriteDrawsWholePixelsOfTheRoom) {
    objects.Add(0);
    // Starts between pixels on purpose: if the built-in left either coordinate alone, the
    // whole-number checks would fail at once.
    CInstance* self = Make(0, 5.5f, 7.25f);
    Random_SetSeed(1234);
    for (int i = 0; i < 200; ++i) {
        // Two snaps of 0 mean no snapping. Without a sprite there is no box to keep inside, so the
        // whole room is the range: 0..639 across and 0..479 down.
        Call(F_MoveRandom, {0, 0}, self);
        ASSERT_EQ(self->x, std::floor(self->x));
        ASSERT_EQ(self->y, std::floor(self->y));
        ASSERT_GE(self->x, 0.0f);
        ASSERT_LE(self->x, 639.0f);
        ASSERT_GE(self->y, 0.0f);
        ASSERT_LE(self->y, 479.0f);
    }
}

TEST_F(BuiltinRoomTest, MoveRandomSnapsDownFromTheDrawAndKeepsTheBoxInside) {
    objects.Add(0, -1, kSprite16);
    CInstance* self = Make(0, 100, 100);
    for (uint32_t seed : {1u, 77u, 4242u}) {
        // The draw the built-in makes: x in [0, 625), y in [0, 465).
        Random_SetSeed(seed);
        // The range is room minus box plus one: 640 - 16 + 1 = 625 places across, 480 - 16 + 1 =
        // 465 down. At the last place, 624, the box ends at 639. The same seed is set again below,
        // so the built-in receives these very numbers; this works because it draws x before y and
        // nothing here makes it try twice.
        const float drawnX = static_cast<float>(Random_Below(625));
        const float drawnY = static_cast<float>(Random_Below(465));
        Random_SetSeed(seed);
        Call(F_MoveRandom, {32, 0}, self);
        // Snapping goes down to the multiple, never to the nearest: a draw of 100 gives 96, and
        // one of 127 gives 96 as well. Rounding up could push the box over the right edge of the
        // room.
        EXPECT_EQ(self->x, std::floor(drawnX / 32.0f) * 32.0f) << seed;
        EXPECT_EQ(self->y, drawnY) << seed;
        EXPECT_LE(self->x, drawnX);
    }
    // A sprite whose origin is inside it: the range follows the box.
    sprites.Add(30, 16, 16, 8, 8);
    // With the origin at (8, 8) the box runs from x - 8 to x + 7, so x has to stay within 8..632.
    // A range taken from the origin alone would let the box leave the room on the left.
    self->SetSprite(30);
    Random_SetSeed(9);
    for (int i = 0; i < 200; ++i) {
        Call(F_MoveRandom, {0, 0}, self);
        // Works the box out for the new place before its edges are read.
        self->ComputeBoundingBox(true);
        ASSERT_GE(self->bbox.left, 0);
        ASSERT_LE(self->bbox.right, 639);
        ASSERT_GE(self->bbox.top, 0);
        ASSERT_LE(self->bbox.bottom, 479);
    }
}

TEST_F(BuiltinRoomTest, MoveRandomGivesUpAfterExactlyAHundredTries) {
    objects.Add(0, -1, kSprite16);
    // The solid cover is larger than the 640 x 480 room, so every place drawn is blocked and the
    // built-in must run out of tries.
    objects.Add(1, -1, kSpriteRoomCover).flags |= kObjectFlagSolid;
    CInstance* self = Make(0, 100, 100);
    Make(1, 0, 0);
    Random_SetSeed(55);
    Call(F_MoveRandom, {0, 0}, self);
    EXPECT_EQ(self->x, 100.0f);
    EXPECT_EQ(self->y, 100.0f);
    // The number that follows the built-in's own draws. If it matches the 201st number after the
    // same seed, exactly 200 were used, which is 100 tries of two draws. One try more or less
    // would shift the sequence.
    const uint32_t after = Random_Next();
    Random_SetSeed(55);
    for (int i = 0; i < 200; ++i) Random_Next();  // two draws a try
    EXPECT_EQ(after, Random_Next());
}

TEST_F(BuiltinRoomTest, MoveRandomWithAnEmptyRangeLeavesTheInstanceInPlace) {
    objects.Add(0, -1, kSpriteWide);  // 32 x 8: box right = left + 31
    CInstance* self = Make(0, 3, 4);
    // Both cases leave no place on one axis: 31 - 32 + 1 = 0. That is enough to stop the move on
    // both axes, so the other coordinate stays as it was too.
    struct Case {
        const char* what;
        int32_t width, height;
        int32_t sprite;
    } cases[] = {
        {"no horizontal room", 31, 480, kSpriteWide},
        {"no vertical room", 640, 31, kSpriteTall},
    };
    for (const Case& c : cases) {
        room.width = c.width;
        room.height = c.height;
        self->SetSprite(c.sprite);
        self->SetPosition(3, 4);
        Random_SetSeed(8);
        // The first number after this seed. The seed is then set again, so reading the same number
        // after the call shows that the generator was not touched.
        const uint32_t first = Random_Next();
        Random_SetSeed(8);
        Call(F_MoveRandom, {0, 0}, self);
        EXPECT_EQ(self->x, 3.0f) << c.what;
        EXPECT_EQ(self->y, 4.0f) << c.what;
        EXPECT_EQ(Random_Next(), first) << c.what << ": nothing drawn";
    }
    // A box exactly as wide as the room has one place across: the left edge.
    room.width = 32;
    room.height = 480;
    self->SetSprite(kSpriteWide);
    Random_SetSeed(3);
    Call(F_MoveRandom, {0, 0}, self);
    // 32 - 32 + 1 = 1 place, so x can be nothing but 0, whatever is drawn. Going by the box's
    // width without the added one would make this range empty.
    EXPECT_EQ(self->x, 0.0f);
}

// ---------------------------------------------------------------------------
// move_wrap

TEST_F(BuiltinRoomTest, MoveWrap) {
    // A coordinate wraps when it is past the border by more than the margin, and then shifts by
    // the room's size plus twice the margin. An instance 2 beyond the limit of -8 comes back 2
    // short of the limit on the far side: 640 + 8 - 2 = 646. Sitting exactly on a limit does not
    // count as past it, which keeps an instance there from jumping to and fro.
    objects.Add(0);
    CInstance* self = Make(0, 0, 0);
    struct Case {
        float x, y;
        double horizontal, vertical, margin;
        float ex, ey;
    } cases[] = {
        {-0.5f, 10, 1, 0, 0, 639.5f, 10},
        {640.5f, 10, 1, 0, 0, 0.5f, 10},
        {0, 10, 1, 0, 0, 0, 10},          // exactly at -margin: stays
        {640, 10, 1, 0, 0, 640, 10},      // exactly at W + margin: stays
        {-10, 10, 1, 0, 8, 646, 10},      // -10 + 640 + 16
        {-8, 10, 1, 0, 8, -8, 10},
        {660, 10, 1, 0, 8, 4, 10},        // 660 - 640 - 16
        {-0.5f, 10, 0, 1, 0, -0.5f, 10},  // only vertical asked
        {10, -0.5f, 0, 1, 0, 10, 479.5f},
        {10, 480.5f, 0, 1, 0, 10, 0.5f},
        {-0.5f, 500, 1, 1, 0, 639.5f, 20},
        {-0.5f, -0.5f, 0, 0, 0, -0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        self->SetPosition(c.x, c.y);
        Call(F_MoveWrap, {c.horizontal, c.vertical, c.margin}, self);
        EXPECT_EQ(self->x, c.ex) << c.x << ", " << c.y << " margin " << c.margin;
        EXPECT_EQ(self->y, c.ey) << c.x << ", " << c.y << " margin " << c.margin;
    }
}

// ---------------------------------------------------------------------------
// Motion wrappers

TEST_F(BuiltinRoomTest, MotionWrappersMoveTheCaller) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16).flags |= kObjectFlagSolid;
    CInstance* self = Make(0, 100, 100);
    Call(F_MotionSet, {90, 4}, self);
    // y grows downwards, so direction 90, which is up, gives a negative vspeed. The components
    // come from a sine and cosine and are compared with a small tolerance.
    EXPECT_FLOAT_EQ(self->direction, 90.0f);
    EXPECT_FLOAT_EQ(self->speed, 4.0f);
    EXPECT_NEAR(self->vspeed, -4.0f, 1e-5f);
    // The motions add as vectors: 4 up and 3 to the right make a speed of 5, not 7.
    Call(F_MotionAdd, {0, 3}, self);
    EXPECT_NEAR(self->hspeed, 3.0f, 1e-5f);
    EXPECT_NEAR(self->vspeed, -4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(self->speed, 5.0f);

    // Contact with a wall to the right: the box stops just short of it.
    Make(1, 150, 100);
    // The caller's box reaches 15 past its x and the wall starts at 150, so x = 134 puts the right
    // edge at 149, one pixel short. The move is 34 long, well under the limit of 100, so it is the
    // wall that ends it.
    Call(F_MoveContactSolid, {0, 100}, self);
    EXPECT_EQ(self->x, 134.0f);
    // move_contact from a free place moves into contact, from inside a wall out of it.
    self->SetPosition(100, 100);
    Call(F_MoveContact, {0}, self);
    EXPECT_EQ(self->x, 134.0f);
    // At 145 the box covers 145..160 and is in the wall. Going left, the first free place is again
    // 134.
    self->SetPosition(145, 100);
    Call(F_MoveContact, {180}, self);
    EXPECT_EQ(self->x, 134.0f);
    self->SetPosition(145, 100);
    // Moves up this time, so x stays. At y = 84 the box ends at 99, just above the wall's top at
    // 100.
    Call(F_MoveOutsideSolid, {90, 100}, self);
    EXPECT_EQ(self->x, 145.0f);
    EXPECT_EQ(self->y, 84.0f);

    // Snaps to the nearest multiple, unlike move_random: 41 / 16 is about 2.56 and goes up to 48,
    // 55 / 16 is about 3.44 and goes down to 48. The new instance is passed straight into the
    // call, so it is fetched from the fixture's list afterwards.
    Call(F_MoveSnap, {16, 16}, Make(0, 41, 55));
    CInstance* snapped = m_made.back();
    EXPECT_EQ(snapped->x, 48.0f);
    EXPECT_EQ(snapped->y, 48.0f);
    // The target lies 10 below, and downwards is direction 270.
    Call(F_MoveTowardsPoint, {snapped->x, snapped->y + 10, 2}, snapped);
    EXPECT_FLOAT_EQ(snapped->direction, 270.0f);
    EXPECT_FLOAT_EQ(snapped->speed, 2.0f);
}

TEST(CollisionMotionWrappers, MoveBounceAndMoveBounceSolidAreOneRoutine) {
    // The two script names must resolve to the same routine; the second check makes sure the
    // variant for all instances is a different one.
    EXPECT_EQ(F_MoveBounceSolid, &F_MoveBounce);
    EXPECT_NE(&F_MoveBounceAll, &F_MoveBounce);
}

// ---------------------------------------------------------------------------
// Paths

const PathGeometry* TableGeometry(int32_t index) {
    // The return converts the resource to its geometry base, and a null pointer stays null through
    // that conversion.
    const PathResource* path = Path_Get(index);
    return path;
}

// Gives each test a path table holding one open path, a straight line from (20, 30) to (120, 30),
// and points the geometry lookup at that table. Tests that need a planner install their own.
class PathBuiltinTest : public BuiltinRoomTest {
protected:
    void SetUp() override {
        BuiltinRoomTest::SetUp();
        // Empties the table first, so the tests can rely on an index such as 99 not existing.
        Path_FreeAll();
        m_oldLookup = Path_SetGeometryLookup(TableGeometry);
        m_path = Path_New();
        PathResource* p = Path_Get(m_path);
        p->SetClosed(false);
        p->AddPoint(20.0f, 30.0f, 100.0f);
        p->AddPoint(120.0f, 30.0f, 100.0f);
    }
    void TearDown() override {
        // Takes out whatever table the test installed; the test that runs without a planner
        // depends on none being left over. The lookup is put back before the paths it reads are
        // freed.
        MotionPlanning_Install(nullptr);
        Path_SetGeometryLookup(m_oldLookup);
        Path_FreeAll();
        BuiltinRoomTest::TearDown();
    }
    PathGeometryLookup m_oldLookup = nullptr;
    int32_t m_path = -1;
};

TEST_F(PathBuiltinTest, PathStartAbsoluteAndRelativeAndPathEnd) {
    objects.Add(0);
    CInstance* self = Make(0, 50, 60);
    // The arguments are the path, the speed, the end action and the absolute flag. Scale 1 and
    // orientation 0 are not passed; path_start sets them itself.
    Call(F_PathStart, {static_cast<double>(m_path), 4, 1, 1}, self);
    // Stops here if there is no timeline, as every check after it reads through the pointer.
    ASSERT_NE(self->pathTimeline, nullptr);
    EXPECT_EQ(self->pathTimeline->path_index, m_path);
    EXPECT_EQ(self->pathTimeline->path_speed, 4.0f);
    EXPECT_EQ(self->pathTimeline->path_scale, 1.0f);
    EXPECT_EQ(self->pathTimeline->path_orientation, 0.0f);
    EXPECT_EQ(self->pathTimeline->path_endaction, 1);
    EXPECT_EQ(self->x, 20.0f);  // absolute: on the path's start
    EXPECT_EQ(self->y, 30.0f);

    self->SetPosition(50, 60);
    // With the absolute flag at 0 the caller stays put and its position is kept as the path's
    // origin.
    Call(F_PathStart, {static_cast<double>(m_path), 2, 0, 0}, self);
    EXPECT_EQ(self->x, 50.0f);  // relative: the path starts here
    EXPECT_EQ(self->pathTimeline->pathOriginX, 50.0f);
    EXPECT_EQ(self->pathTimeline->pathOriginY, 60.0f);

    // Speed and path position get values of their own, so the checks can show that path_end clears
    // the path index and leaves the rest alone.
    self->SetSpeed(3.0f);
    self->pathTimeline->path_position = 0.25f;
    Call(F_PathEnd, {}, self);
    EXPECT_EQ(self->pathTimeline->path_index, -1);
    EXPECT_EQ(self->x, 50.0f);
    EXPECT_EQ(self->y, 60.0f);
    EXPECT_EQ(self->speed, 3.0f);
    EXPECT_EQ(self->pathTimeline->path_position, 0.25f);

    // A path that does not exist: no path, and no report from path_start.
    Call(F_PathStart, {99, 4, 0, 1}, self);
    EXPECT_EQ(self->pathTimeline->path_index, -1);
    EXPECT_EQ(LastError(), "");
}

// ---------------------------------------------------------------------------
// Motion planning: the built-ins hand their arguments to the table

struct PlanCall {
    std::string what;
    // The calling instance, or for "add instance" the instance being added.
    CInstance* self = nullptr;
    PathResource* path = nullptr;
    // The plain numeric arguments in the order the table entry received them; path, object and
    // bool have fields of their own.
    std::vector<double> numbers;
    int32_t object = 0;
    bool flag = false;
};
// Global because the table's entries are lambdas without captures, which have no other place to
// write to. The order of the entries is the order of the calls. Tests clear it before use.
std::vector<PlanCall> g_calls;
// What the path and step entries answer, so a test can see both outcomes come back through the
// built-in.
bool g_answer = true;

MotionPlanningRoutines RecordingTable() {
    // Entries not assigned below stay empty, among them the potential step, which the test uses to
    // see what an empty entry does.
    MotionPlanningRoutines r{};
    r.MPGrid_Create = [](int32_t l, int32_t t, int32_t c, int32_t rows, int32_t w, int32_t h) {
        g_calls.push_back(
            {"create", nullptr, nullptr, {double(l), double(t), double(c), double(rows), double(w), double(h)}});
        return int32_t{5};
    };
    r.MPGrid_AddInstance = [](int32_t id, CInstance* i, bool precise) {
        g_calls.push_back({"add instance", i, nullptr, {double(id)}, 0, precise});
    };
    r.MPGrid_GetCell = [](int32_t id, int32_t x, int32_t y) {
        g_calls.push_back({"get cell", nullptr, nullptr, {double(id), double(x), double(y)}});
        return int32_t{-1};
    };
    r.MPGrid_FindPath = [](int32_t id, PathResource* p, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool d) {
        g_calls.push_back(
            {"grid path", nullptr, p, {double(id), double(xs), double(ys), double(xg), double(yg)}, 0, d});
        return g_answer;
    };
    r.MotionPlan_LinearStep = [](CInstance* s, float x, float y, float step, int32_t obj, bool all) {
        g_calls.push_back({"linear step", s, nullptr, {x, y, step}, obj, all});
        return g_answer;
    };
    r.MotionPlan_PotentialPath = [](CInstance* s, PathResource* p, float x, float y, float step, float f, int32_t obj,
                                    bool all) {
        g_calls.push_back({"potential path", s, p, {x, y, step, f}, obj, all});
        return g_answer;
    };
    return r;
}

TEST_F(PathBuiltinTest, PlanningBuiltinsCallTheTableWithTheirArguments) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, 0, kSprite16);
    CInstance* self = Make(0, 10, 10);
    CInstance* child = Make(1, 50, 50);
    CInstance* gone = Make(1, 90, 90);
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    const MotionPlanningRoutines table = RecordingTable();
    MotionPlanning_Install(&table);
    g_calls.clear();
    g_answer = true;

    EXPECT_EQ(Call(F_MpGridCreate, {1, 2, 3, 4, 5, 6}), 5.0);
    EXPECT_EQ(Call(F_MpLinearStep, {100, 200, 4, 0}, self), 1.0);
    EXPECT_EQ(Call(F_MpLinearStepObject, {100, 200, 4, 1}, self), 1.0);
    // Changes the answer for one call: a built-in that returned a fixed 1 would fail here.
    g_answer = false;
    EXPECT_EQ(Call(F_MpPotentialPathObject, {static_cast<double>(m_path), 7, 8, 2, 3, 1}, self), 0.0);
    g_answer = true;
    EXPECT_EQ(Call(F_MpGridPath, {5, static_cast<double>(m_path), 1, 2, 3, 4, 1}), 1.0);
    Call(F_MpGridAddInstances, {5, 0, 1}, self);  // object 0 with its child; not the destroyed one
    EXPECT_EQ(Call(F_MpGridGetCell, {5, 3, 4}), -1.0);
    // Entries left out of the table keep doing nothing.
    EXPECT_EQ(Call(F_MpPotentialStep, {1, 1, 1, 1}, self), 0.0);

    // Eight records from nine built-in calls: adding instances makes two, one for the caller and
    // one for its child, while the linear path count is not involved and the potential step
    // records nothing. The checks below index up to 7, hence the ASSERT.
    ASSERT_EQ(g_calls.size(), 8u);
    EXPECT_EQ(g_calls[0].numbers, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(g_calls[1].what, "linear step");
    EXPECT_EQ(g_calls[1].self, self);
    EXPECT_EQ(g_calls[1].numbers, (std::vector<double>{100, 200, 4}));
    // The plain step takes no object, so it passes -3, every object, and lets its last argument
    // decide the flag.
    EXPECT_EQ(g_calls[1].object, -3);
    EXPECT_FALSE(g_calls[1].flag);
    EXPECT_EQ(g_calls[2].object, 1);
    EXPECT_TRUE(g_calls[2].flag);  // the object forms test every instance
    EXPECT_EQ(g_calls[3].what, "potential path");
    EXPECT_EQ(g_calls[3].path, Path_Get(m_path));
    EXPECT_EQ(g_calls[3].numbers, (std::vector<double>{7, 8, 2, 3}));
    EXPECT_EQ(g_calls[3].object, 1);
    EXPECT_TRUE(g_calls[3].flag);
    EXPECT_EQ(g_calls[4].what, "grid path");
    EXPECT_EQ(g_calls[4].path, Path_Get(m_path));
    EXPECT_EQ(g_calls[4].numbers, (std::vector<double>{5, 1, 2, 3, 4}));
    EXPECT_TRUE(g_calls[4].flag);
    // The object is passed on one instance at a time, with those of the parent object before those
    // of the child.
    EXPECT_EQ(g_calls[5].self, self);
    EXPECT_EQ(g_calls[6].self, child);
    EXPECT_TRUE(g_calls[6].flag);
    EXPECT_EQ(g_calls[7].numbers, (std::vector<double>{5, 3, 4}));
    g_calls.clear();
}

TEST_F(PathBuiltinTest, ANonExistingPathIsReportedAndLeavesTheResult) {
    objects.Add(0);
    CInstance* self = Make(0, 10, 10);
    const MotionPlanningRoutines table = RecordingTable();
    MotionPlanning_Install(&table);
    g_calls.clear();
    struct Case {
        const char* name;
        BuiltinRoutine routine;
        // The path index 99 is the second argument for the grid path and the first for the others.
        std::vector<double> args;
    } cases[] = {
        {"mp_grid_path", F_MpGridPath, {5, 99, 1, 2, 3, 4, 0}},
        {"mp_linear_path", F_MpLinearPath, {99, 1, 2, 3, 0}},
        {"mp_linear_path_object", F_MpLinearPathObject, {99, 1, 2, 3, 0}},
        {"mp_potential_path", F_MpPotentialPath, {99, 1, 2, 3, 4, 0}},
        {"mp_potential_path_object", F_MpPotentialPathObject, {99, 1, 2, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        Error_ResetState();
        ScriptValue args[8] = {};
        for (size_t i = 0; i < c.args.size(); ++i) args[i].SetReal(c.args[i]);
        ScriptValue result{};
        // Unlike a wrong argument count, a missing path leaves the result unwritten, so it has to
        // start from the marker value.
        result.SetReal(kUntouched);
        c.routine(result, self, nullptr, static_cast<int>(c.args.size()), args);
        EXPECT_EQ(result.real, kUntouched) << c.name;
        EXPECT_NE(LastError().find("Trying to assign to a non-existing path."), std::string::npos)
            << c.name << ": " << LastError();
    }
    // The path is checked before the planner is reached, so a planner is never handed a null path.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(PathBuiltinTest, WithoutAPlannerTheBuiltinsFindNothing) {
    objects.Add(0);
    CInstance* self = Make(0, 10, 10);
    // The defaults answer -1 where an id or cell value is expected and 0 for a path or step that
    // was not found. Having no planner is not an error, so no text is left behind.
    EXPECT_EQ(Call(F_MpGridCreate, {0, 0, 4, 4, 8, 8}), -1.0);
    EXPECT_EQ(Call(F_MpGridGetCell, {0, 1, 1}), -1.0);
    EXPECT_EQ(Call(F_MpGridPath, {0, static_cast<double>(m_path), 1, 1, 5, 5, 1}), 0.0);
    EXPECT_EQ(Call(F_MpLinearStep, {100, 100, 4, 1}, self), 0.0);
    EXPECT_EQ(Call(F_MpPotentialPath, {static_cast<double>(m_path), 1, 2, 3, 4, 0}, self), 0.0);
    EXPECT_EQ(Call(F_MpGridDraw, {0}), kUntouched);
    EXPECT_EQ(LastError(), "");
    // A partial table leaves the rest as it was.
    MotionPlanningRoutines partial{};
    // Answers 0 because the default gives -1, which makes it plain which of the two ran.
    partial.MPGrid_GetCell = [](int32_t, int32_t, int32_t) { return int32_t{0}; };
    MotionPlanning_Install(&partial);
    EXPECT_EQ(Call(F_MpGridGetCell, {0, 1, 1}), 0.0);
    EXPECT_EQ(Call(F_MpGridCreate, {0, 0, 4, 4, 8, 8}), -1.0);
    // Compares the function pointers themselves: the entry left empty was filled with the default
    // when the table was installed.
    EXPECT_EQ(MotionPlanning().MPGrid_Create, MotionPlanning_Defaults().MPGrid_Create);
}

}  // namespace test_collision_motion_builtins
