// Linear and potential-field planning through the installed table, on a room
// of box-sprite instances: point directions, obstacle tests, single steps,
// the probe order at a wall, the settings, and whole paths with their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/path/MotionPlanners.h"
#include "engine/path/PathResource.h"
#include "engine/room/MotionPlanningRoutines.h"
#include "tests/engine/room/CollisionTestSupport.h"

namespace test_motion_plan {

using colltest::CollisionFixture;

// Objects
constexpr int32_t kWall = 0;   // solid
constexpr int32_t kGhost = 1;  // not solid
constexpr int32_t kMover = 2;  // the planned instance: one pixel
constexpr int32_t kCrate = 3;  // not solid

// Sprites beyond the fixture's own
constexpr int32_t kSpriteDot = 10;     // 1 x 1
constexpr int32_t kSpriteTall = 11;    // 16 x 64
constexpr int32_t kSpriteBlock = 12;   // 64 x 64

// Ordered comparisons with NaN are false, so a plain "value < 1" check would let it through. The
// settings, step and factor cases feed it in for that reason.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Puts the planners on top of the collision fixture's room, sprites and objects. Tests call them
// through mp, as the engine's table offers them, and make their own instances.
class MotionPlanTest : public CollisionFixture {
protected:
    // The base goes first because sprites and objects belong to it. The settings live outside the
    // fixture, so they are put back to their defaults before a test relies on them.
    void SetUp() override {
        CollisionFixture::SetUp();
        MotionPlan_Install();
        MotionPlan_ResetSettings();
        sprites.Add(kSpriteDot, 1, 1);
        sprites.Add(kSpriteTall, 16, 64);
        sprites.Add(kSpriteBlock, 64, 64);
        // The wall is the one object here with the solid flag, so it alone can block when all
        // objects are asked for with checkAll false.
        objects.Add(kWall, -1, colltest::kSprite16).flags |= kObjectFlagSolid;
        objects.Add(kGhost, -1, colltest::kSprite16);
        objects.Add(kMover, -1, kSpriteDot);
        objects.Add(kCrate, -1, colltest::kSprite16);
    }
    // Undoes SetUp in reverse: settings and table outlive the fixture object, so they are cleared
    // before the base takes its room down.
    void TearDown() override {
        MotionPlan_ResetSettings();
        MotionPlanning_Install(nullptr);
        CollisionFixture::TearDown();
    }
    // Bound when the fixture is constructed, which is before SetUp installs the planners. It
    // therefore works only while installing fills this same table in place; swapping in another
    // table would leave mp on the old one.
    const MotionPlanningRoutines& mp = MotionPlanning();
};

// ---------------------------------------------------------------------------
// Directions and settings

TEST(MotionPlanDirection, ZeroIsRightAndNinetyIsUp) {
    // Offsets from (10, 20) with y growing downwards, so (0, -5) is up and gives 90. Two equal
    // points give 0. The last case rises by a hair and must come out just above 0.
    struct Case {
        float x2, y2, direction;
    } const cases[] = {
        {0, 0, 0},    {0, 5, 270},  {0, -5, 90},  {5, 0, 0},      {-5, 0, 180},
        {5, -5, 45},  {-5, -5, 135}, {-5, 5, 225}, {5, 5, 315},   {3, -1e-6f, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MotionPlan_PointDirection(10, 20, 10 + c.x2, 20 + c.y2), c.direction, 1e-3)
            << c.x2 << "," << c.y2;
}

TEST_F(MotionPlanTest, SettingsAreRaisedToOne) {
    // A live reference, not a snapshot: the checks in the loop below read each new setting through
    // it.
    const PotentialSettings& s = MotionPlan_Settings();
    EXPECT_EQ(s.maxRotation, 30.0f);
    EXPECT_EQ(s.rotationStep, 10.0f);
    EXPECT_EQ(s.ahead, 3.0f);
    EXPECT_TRUE(s.onTheSpot);
    // The three numbers have a floor of 1, and NaN lands on it too. A negative value is raised,
    // not made positive: -50 becomes 1, not 50. Exactly 1 and anything above pass unchanged.
    struct Case {
        float maxRotation, rotationStep, ahead;
        bool onTheSpot;
        float wantMax, wantStep, wantAhead;
    } const cases[] = {
        {0, 0, 0, false, 1, 1, 1},
        {-50, 0.5f, -1, true, 1, 1, 1},
        {kNaN, kNaN, kNaN, false, 1, 1, 1},
        {45, 15, 2, true, 45, 15, 2},
        {1, 1, 1, false, 1, 1, 1},
    };
    for (const Case& c : cases) {
        mp.MotionPlan_PotentialSettings(c.maxRotation, c.rotationStep, c.ahead, c.onTheSpot);
        EXPECT_EQ(s.maxRotation, c.wantMax);
        EXPECT_EQ(s.rotationStep, c.wantStep);
        EXPECT_EQ(s.ahead, c.wantAhead);
        EXPECT_EQ(s.onTheSpot, c.onTheSpot);
    }
}

TEST_F(MotionPlanTest, ObstaclesAreSolidsAllInstancesOrOneObject) {
    CInstance* mover = Make(kMover, 0, 0);
    Make(kWall, 100, 0);
    Make(kGhost, 200, 0);
    Make(kCrate, 300, 0);
    // Each box is 16 pixels wide, so x = 105 falls in the wall at 100..115. checkAll matters only
    // with kMotionPlanAllObjects: the crate at 305 blocks with the flag false or true. At 50 the
    // place is free though every instance counts, so the mover is not its own obstacle.
    struct Case {
        float x;
        int32_t object;
        bool checkAll;
        bool free;
    } const cases[] = {
        {105, kMotionPlanAllObjects, false, false},  // the solid wall
        {205, kMotionPlanAllObjects, false, true},   // a ghost is no solid
        {205, kMotionPlanAllObjects, true, false},   // but an instance
        {50, kMotionPlanAllObjects, true, true},
        {305, kCrate, false, false},                 // an object: only its instances count
        {305, kCrate, true, false},
        {105, kCrate, true, true},
        {205, kWall, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MotionPlan_PlaceFree(mover, c.x, 5, c.object, c.checkAll), c.free)
            << c.x << " object " << c.object << " all " << c.checkAll;
    // Testing a place must not leave the instance at the last position tried.
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
}

// ---------------------------------------------------------------------------
// Linear

TEST_F(MotionPlanTest, ALinearStepMovesTowardsTheGoal) {
    // The diagonal goal is 50 away, so a step of 5 covers a tenth of (30, -40), which is (3, -4).
    // A goal exactly one step away counts as reached. Already on the goal there is no direction to
    // take, so the old 123 stays.
    struct Case {
        const char* name;
        float xg, yg, step;
        bool answer;
        float x, y, direction;
    } const cases[] = {
        {"one step right", 10, 0, 4, false, 4, 0, 0},
        {"one step down", 0, 10, 4, false, 0, 4, 270},
        {"a diagonal step", 30, -40, 5, false, 3, -4, 53.130102f},
        {"onto the goal", 3, 0, 4, true, 3, 0, 0},
        {"exactly one step", 4, 0, 4, true, 4, 0, 0},
        {"already there", 0, 0, 4, true, 0, 0, 123},
    };
    for (const Case& c : cases) {
        CInstance* mover = Make(kMover, 0, 0);
        // A direction no other case expects, so a step that leaves it alone can be told from one
        // that sets it.
        mover->SetDirection(123.0f);
        EXPECT_EQ(mp.MotionPlan_LinearStep(mover, c.xg, c.yg, c.step, kMotionPlanAllObjects, false), c.answer)
            << c.name;
        EXPECT_NEAR(mover->x, c.x, 1e-4) << c.name;
        EXPECT_NEAR(mover->y, c.y, 1e-4) << c.name;
        EXPECT_NEAR(mover->direction, c.direction, 1e-3) << c.name;
        Delete(mover);
    }
}

TEST_F(MotionPlanTest, ALinearStepOntoABlockedGoalAnswersOneAndStays) {
    CInstance* mover = Make(kMover, 0, 0);
    mover->SetDirection(90.0f);
    Make(kWall, 3, -8);  // covers the goal (3, 0)
    // True means the goal lay within one step, not that the instance got there. A caller that
    // needs to know must look at the position.
    EXPECT_TRUE(mp.MotionPlan_LinearStep(mover, 3, 0, 4, kMotionPlanAllObjects, false));
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
    EXPECT_FLOAT_EQ(mover->y, 0.0f);
    EXPECT_FLOAT_EQ(mover->direction, 90.0f);
    // Further away the blocked step answers 0 and the instance stays too.
    EXPECT_FALSE(mp.MotionPlan_LinearStep(mover, 30, 0, 4, kMotionPlanAllObjects, false));
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
}

TEST_F(MotionPlanTest, ALinearPathStepsToTheGoalAndPutsTheInstanceBack) {
    CInstance* mover = Make(kMover, 0, 0);
    mover->SetDirection(200.0f);
    PathResource path;
    // This old point must be gone afterwards: the planner replaces the contents of the path and
    // does not append.
    path.AddPoint(-50, -50, 20);
    ASSERT_TRUE(mp.MotionPlan_LinearPath(mover, &path, 10, 0, 4, kMotionPlanAllObjects, false));
    // Ten is no multiple of four, so the last step is cut to 2 and ends on the goal instead of
    // passing it at 12.
    const float want[][2] = {{0, 0}, {4, 0}, {8, 0}, {10, 0}};
    ASSERT_EQ(path.GetNumber(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(path.GetPoint(i).x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(path.GetPoint(i).y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(path.GetPoint(i).speed, 100.0f) << i;
    }
    // A new path starts out closed, so the planner has to open it; otherwise the route would lead
    // back to the start.
    EXPECT_FALSE(path.GetClosed());
    EXPECT_EQ(path.GetKind(), PathResource::kKindStraight);
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
    EXPECT_FLOAT_EQ(mover->y, 0.0f);
    EXPECT_FLOAT_EQ(mover->direction, 200.0f);
}

TEST_F(MotionPlanTest, ALinearPathStopsWhereAnObstacleHoldsItUp) {
    CInstance* mover = Make(kMover, 0, 0);
    Make(kWall, 10, -8);  // pixels 10..25
    PathResource path;
    EXPECT_FALSE(mp.MotionPlan_LinearPath(mover, &path, 40, 0, 4, kMotionPlanAllObjects, false));
    // 0, 4 and 8: the step to 12 is blocked, so the walk ends at 8.
    ASSERT_EQ(path.GetNumber(), 3);
    EXPECT_FLOAT_EQ(path.GetPoint(1).x, 4.0f);
    EXPECT_FLOAT_EQ(path.GetPoint(2).x, 8.0f);
    // The instance is put back after a failed plan as well.
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
    // Refused at once: no path, or a step of 0 or less (the path is untouched).
    path.Clear();
    path.AddPoint(1, 2, 3);
    for (float step : {0.0f, -4.0f, kNaN}) {
        EXPECT_FALSE(mp.MotionPlan_LinearPath(mover, &path, 40, 0, step, kMotionPlanAllObjects, false)) << step;
        EXPECT_EQ(path.GetNumber(), 1);
    }
    EXPECT_FALSE(mp.MotionPlan_LinearPath(mover, nullptr, 40, 0, 4, kMotionPlanAllObjects, false));
}

// ---------------------------------------------------------------------------
// Potential

TEST_F(MotionPlanTest, APotentialStepWithAClearWayGoesStraight) {
    CInstance* mover = Make(kMover, 100, 100);
    mover->SetDirection(80.0f);  // the goal's direction is within the max rotation
    EXPECT_FALSE(mp.MotionPlan_PotentialStep(mover, 100, 50, 10, kMotionPlanAllObjects, false));
    EXPECT_FLOAT_EQ(mover->x, 100.0f);
    EXPECT_NEAR(mover->y, 90.0f, 1e-4);
    EXPECT_NEAR(mover->direction, 90.0f, 1e-3);
    // Within one step: onto the goal.
    EXPECT_TRUE(mp.MotionPlan_PotentialStep(mover, 103, 88, 10, kMotionPlanAllObjects, false));
    EXPECT_FLOAT_EQ(mover->x, 103.0f);
    EXPECT_FLOAT_EQ(mover->y, 88.0f);
    EXPECT_TRUE(mp.MotionPlan_PotentialStep(mover, 103, 88, 10, kMotionPlanAllObjects, false));
    // A blocked goal within one step still answers 1; the instance stays.
    Make(kWall, 100, 70);
    // The wall covers x 100..115 and y 70..85, goal included. The goal is about 8.2 away, so it is
    // within the step.
    EXPECT_TRUE(mp.MotionPlan_PotentialStep(mover, 105, 80, 10, kMotionPlanAllObjects, false));
    EXPECT_FLOAT_EQ(mover->x, 103.0f);
    EXPECT_FLOAT_EQ(mover->y, 88.0f);
}

// Directions tried in order g, g, g - 10, g + 10, g - 20, ...: with a wall
// whose look-ahead points block g and g +- 10, the step turns to g - 20.
// A taller wall blocks every direction within the max rotation.
TEST_F(MotionPlanTest, TheProbesAlternateRightThenLeftWithinTheMaxRotation) {
    // The goal is straight right, so g is 0. The look-ahead point is 30 out, step 10 times ahead
    // 3. With the small wall (y 92..107), 350 puts it at y 105.2, blocked, and 340 at y 110.3,
    // free. 20 would be free too, but the right side is tried first. With the tall wall, 330 still
    // reaches x 126, inside 125..140, while 320 stops at x 123, short of it.
    struct Case {
        const char* name;
        int32_t wallSprite;
        float wallY;
        float maxRotation;
        bool onTheSpot;
        bool moves;
        float direction;  // afterwards
        float dy;         // sign of the vertical move (+1 down, -1 up)
    } const cases[] = {
        {"first free probe is g - 20", colltest::kSprite16, 92, 30, true, true, 340, 1},
        {"nothing within 30 degrees: turn on the spot", kSpriteTall, 68, 30, true, false, 30, 0},
        {"nothing within 30 degrees: stay", kSpriteTall, 68, 30, false, false, 0, 0},
        {"a max rotation of 45 reaches g - 40", kSpriteTall, 68, 45, true, true, 320, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mp.MotionPlan_PotentialSettings(c.maxRotation, 10, 3, c.onTheSpot);
        CInstance* mover = Make(kMover, 100, 100);
        CInstance* wall = Make(kWall, 125, c.wallY, c.wallSprite);
        EXPECT_FALSE(mp.MotionPlan_PotentialStep(mover, 300, 100, 10, kMotionPlanAllObjects, false));
        // Brings the direction into 0..360, so -20 and 340 pass alike.
        EXPECT_NEAR(std::fmod(mover->direction + 360.0f, 360.0f), c.direction, 1e-3);
        if (c.moves) {
            EXPECT_GT(mover->x, 100.0f);
            EXPECT_GT((mover->y - 100.0f) * c.dy, 1.0f);
            // Degrees turned to the right, as a positive angle because y grows downwards. For 340
            // it is 20 degrees, so the instance ends near (109.4, 103.4).
            const float turned = (360.0f - c.direction) * 3.1415927f / 180.0f;
            EXPECT_NEAR(mover->x, 100.0f + 10.0f * std::cos(turned), 1e-3);
            EXPECT_NEAR(mover->y, 100.0f + 10.0f * std::sin(turned), 1e-3);
        } else {
            EXPECT_FLOAT_EQ(mover->x, 100.0f);
            EXPECT_FLOAT_EQ(mover->y, 100.0f);
        }
        // Left in place, this wall would also block the next case.
        Delete(wall);
        Delete(mover);
    }
}

TEST_F(MotionPlanTest, APotentialPathWalksToTheGoalAndPutsTheInstanceBack) {
    CInstance* mover = Make(kMover, 100, 100);
    mover->SetDirection(10.0f);
    PathResource path;
    ASSERT_TRUE(mp.MotionPlan_PotentialPath(mover, &path, 140, 100, 10, 2, kMotionPlanAllObjects, false));
    const float xs[] = {100, 110, 120, 130, 140};
    ASSERT_EQ(path.GetNumber(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(path.GetPoint(i).x, xs[i], 1e-4) << i;
        EXPECT_NEAR(path.GetPoint(i).y, 100.0f, 1e-4) << i;
    }
    EXPECT_FALSE(path.GetClosed());
    EXPECT_FLOAT_EQ(mover->x, 100.0f);
    EXPECT_FLOAT_EQ(mover->y, 100.0f);
    EXPECT_FLOAT_EQ(mover->direction, 10.0f);

    // Round a wall: the detour is longer than the straight line.
    Make(kWall, 120, 92);
    // Factor 3 allows three times the straight 60, which leaves room for the detour round the wall
    // at x 120..135.
    ASSERT_TRUE(mp.MotionPlan_PotentialPath(mover, &path, 160, 100, 4, 3, kMotionPlanAllObjects, false));
    EXPECT_GT(path.GetLength(), 60.0f);
    EXPECT_FLOAT_EQ(path.GetPoint(path.GetNumber() - 1).x, 160.0f);
    EXPECT_FLOAT_EQ(mover->x, 100.0f);
    // With a factor of 1 the same detour is too long.
    EXPECT_FALSE(mp.MotionPlan_PotentialPath(mover, &path, 160, 100, 4, 1, kMotionPlanAllObjects, false));
    // The limit is now 60. One step of 4 is allowed on top, as the step that crosses the limit may
    // already be in the path.
    EXPECT_LE(path.GetLength(), 60.0f + 4.0f);
    EXPECT_FLOAT_EQ(mover->x, 100.0f);
    EXPECT_FLOAT_EQ(mover->direction, 10.0f);
}

TEST_F(MotionPlanTest, APotentialPathRefusesASmallFactorOrStepWithoutTouchingThePath) {
    CInstance* mover = Make(kMover, 0, 0);
    // A factor below 1 asks for a route shorter than the straight line, which cannot exist, so
    // even 0.999 is refused.
    struct Case {
        float step, factor;
    } const cases[] = {{4, 0.5f}, {4, 0.999f}, {4, kNaN}, {0, 2}, {-1, 2}, {kNaN, 2}};
    for (const Case& c : cases) {
        PathResource path;
        path.AddPoint(7, 8, 9);
        EXPECT_FALSE(mp.MotionPlan_PotentialPath(mover, &path, 100, 0, c.step, c.factor, kMotionPlanAllObjects, false))
            << c.step << " " << c.factor;
        ASSERT_EQ(path.GetNumber(), 1);
        EXPECT_EQ(path.GetPoint(0).x, 7.0f);
        // Still closed, as a new path is. A plan that had started would have opened it.
        EXPECT_TRUE(path.GetClosed());
    }
    EXPECT_FALSE(mp.MotionPlan_PotentialPath(mover, nullptr, 100, 0, 4, 2, kMotionPlanAllObjects, false));
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
}

TEST_F(MotionPlanTest, AStuckPotentialPathGivesUpAfter101StalledSteps) {
    // Inside a block no probe is ever free: every step leaves the length as it was.
    for (bool onTheSpot : {true, false}) {
        mp.MotionPlan_PotentialSettings(30, 10, 3, onTheSpot);
        CInstance* mover = Make(kMover, 100, 100);
        mover->SetDirection(10.0f);
        // The block covers 68..131 both ways. Step 4 times ahead 3 looks 12 pixels out, to 112 at
        // most, so every direction ends inside it.
        CInstance* block = Make(kWall, 68, 68, kSpriteBlock);
        PathResource path;
        // The length limit cannot end this walk: it is 10 times 200, and the length stays 0. Only
        // the count of stalled steps stops it.
        EXPECT_FALSE(mp.MotionPlan_PotentialPath(mover, &path, 300, 100, 4, 10, kMotionPlanAllObjects, false));
        // The start, then one point for each of the 101 stalled steps.
        EXPECT_EQ(path.GetNumber(), 102) << onTheSpot;
        EXPECT_EQ(path.GetLength(), 0.0f);
        EXPECT_FLOAT_EQ(mover->x, 100.0f);
        // Holds for both modes: turning on the spot changes the direction during the walk, and it
        // must be restored.
        EXPECT_FLOAT_EQ(mover->direction, 10.0f);
        Delete(block);
        Delete(mover);
    }
}

TEST_F(MotionPlanTest, ObjectPlannersTestOnlyThatObject) {
    CInstance* mover = Make(kMover, 0, 0);
    Make(kGhost, 10, -8);
    // The ghost is in the way of every instance but of no crate.
    EXPECT_FALSE(mp.MotionPlan_LinearStep(mover, 40, 0, 12, kGhost, true));
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
    // The same step to x = 12, inside the ghost's 10..25, now succeeds. checkAll is true in both
    // calls, so it is the named object that decides.
    EXPECT_FALSE(mp.MotionPlan_LinearStep(mover, 40, 0, 12, kCrate, true));
    EXPECT_FLOAT_EQ(mover->x, 12.0f);
}

}  // namespace test_motion_plan
