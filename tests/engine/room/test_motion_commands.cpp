// Motion commands: bouncing, moving to contact and out of collisions,
// heading for a point, snapping and wrapping, against solids and against all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/room/CollisionTestSupport.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/MotionCommands.h"

namespace motion_commands {

using colltest::CollisionFixture;
using colltest::kSprite16;

constexpr int32_t kWall = 0;    // solid 16 x 16
constexpr int32_t kBall = 1;    // 16 x 16
constexpr int32_t kGhost = 2;   // 16 x 16, not solid

// Each test body runs twice, once with FastCollision on and once with it off, against the same
// expected numbers, so the two collision paths have to agree to the pixel.
class MotionTest : public CollisionFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The order of the Add calls has to match kWall, kBall and kGhost. Only the wall gets the
    // solid flag, and that is what separates commands called with a last argument of false, which
    // stop at solids, from those called with true, which stop at every instance.
    void SetUp() override {
        CollisionFixture::SetUp();
        FastCollision = GetParam();
        objects.Add(kWall, -1, kSprite16).flags |= kObjectFlagSolid;
        objects.Add(kBall, -1, kSprite16);
        objects.Add(kGhost, -1, kSprite16);
    }
    // A row of walls from (x, y) downward, covering y..y+16*count.
    void WallColumn(float x, float y, int count) {
        // The step equals the sprite height, so the walls touch without a gap: WallColumn(20, 40,
        // 8) covers y 40 to 167.
        for (int k = 0; k < count; ++k) Make(kWall, x, y + 16.0f * float(k));
    }
};

INSTANTIATE_TEST_SUITE_P(IndexOnAndOff, MotionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // These words become part of the test names, so a failure shows at
                             // once which of the two collision paths broke.
                             return std::string(info.param ? "Index" : "Walk");
                         });

TEST_P(MotionTest, ContactWithoutALimitMovesAtMostAThousandSteps) {
    CInstance* ball = Make(kBall, 0.0f, 0.0f);
    // A negative limit means no limit was given, and the move then ends after 1000 steps of one
    // pixel even though nothing is in the way.
    Command_MoveContact(ball, 0.0f, -1.0f, false);
    EXPECT_FLOAT_EQ(ball->x, 1000.0f);
    EXPECT_FLOAT_EQ(ball->y, 0.0f);
    // The ball starts from x 1000 here, where the first move left it. y grows downward, so 270
    // degrees adds to y; the tolerance allows for the sine and cosine not being exact in float.
    Command_MoveContact(ball, 270.0f, 0.0f, false);  // 270 points down
    EXPECT_NEAR(ball->y, 1000.0f, 0.01f);
}

TEST_P(MotionTest, ContactStopsJustBeforeTheObstacle) {
    CInstance* ball = Make(kBall, 0.0f, 0.0f);
    Make(kWall, 40.0f, 0.0f);  // pixels 40..55
    Command_MoveContact(ball, 0.0f, 100.0f, false);
    // The sprite is 16 wide, so at x 24 its last pixel is 39 and at x 25 it would touch pixel 40.
    // The limit of 100 is never reached.
    EXPECT_FLOAT_EQ(ball->x, 24.0f);  // pixels 24..39
    // A limit shorter than the gap stops early; distances round half to even.
    CInstance* other = Make(kBall, 0.0f, 100.0f);
    // 2.5 lies halfway between 2 and 3 and goes to the even 2. The row at y 100 has no wall, so
    // only the limit can end this move.
    Command_MoveContact(other, 0.0f, 2.5f, false);
    EXPECT_FLOAT_EQ(other->x, 2.0f);
    // Against all, a non-solid instance blocks too.
    CInstance* ghost = Make(kGhost, 0.0f, 200.0f);
    Make(kGhost, 30.0f, 200.0f);
    // With solids only, the other ghost at x 30 is passed through and the full 100 steps are
    // taken.
    Command_MoveContact(ghost, 0.0f, 100.0f, false);
    EXPECT_FLOAT_EQ(ghost->x, 100.0f);
    // The first move ended at x 100, beyond the other ghost, so the start has to be restored
    // before the second try. That one stops at 30 - 16 = 14.
    ghost->SetPosition(0.0f, 200.0f);
    Command_MoveContact(ghost, 0.0f, 100.0f, true);
    EXPECT_FLOAT_EQ(ghost->x, 14.0f);
}

TEST_P(MotionTest, ContactFromACollidingPlaceAndOutsideFromAFreePlaceDoNothing) {
    CInstance* ball = Make(kBall, 0.0f, 0.0f);
    Make(kWall, 8.0f, 0.0f);
    // The ball covers pixels 0 to 15 and the wall starts at 8, so they overlap before the first
    // step and the move is refused, not carried out until free.
    Command_MoveContact(ball, 0.0f, 50.0f, false);
    EXPECT_FLOAT_EQ(ball->x, 0.0f);
    CInstance* free = Make(kBall, 200.0f, 200.0f);
    Command_MoveOutside(free, 0.0f, 50.0f, false);
    EXPECT_FLOAT_EQ(free->x, 200.0f);
}

TEST_P(MotionTest, OutsideStepsUntilFree) {
    CInstance* ball = Make(kBall, 0.0f, 0.0f);
    Make(kWall, 8.0f, 0.0f);  // overlaps pixels 8..15
    // Going left, the ball is free once its last pixel is 7, which is x -8. That takes 8 of the
    // 100 steps, and the rest are not used.
    Command_MoveOutside(ball, 180.0f, 100.0f, false);
    EXPECT_FLOAT_EQ(ball->x, -8.0f);
    // A limit too short leaves it inside after that many steps.
    CInstance* stuck = Make(kBall, 8.0f, 100.0f);
    Make(kWall, 8.0f, 100.0f);
    // Ball and wall lie exactly on each other, so getting out upward would take 16 steps. With 3
    // allowed the ball ends at y 97, still overlapping; it is not put back where it began.
    Command_MoveOutside(stuck, 90.0f, 3.0f, false);
    EXPECT_NEAR(stuck->y, 97.0f, 0.001f);
}

TEST_P(MotionTest, AxisBounceReversesWhatIsBlocked) {
    // Each axis is tried alone, then both together. With the corner post at 18, 18 a step of 4 on
    // one axis is free, but the diagonal step covers 4 to 19 on both and hits, so both speeds
    // turn. With the wall at 18, -8 the horizontal step alone is blocked, so vspeed stays 4.
    struct Case {
        const char* name;
        float hspeed, vspeed;
        float wallX, wallY;
        float expectH, expectV;
    } cases[] = {
        {"right into a wall", 4.0f, 0.0f, 18.0f, 0.0f, -4.0f, 0.0f},
        {"down onto a floor", 0.0f, 4.0f, 0.0f, 18.0f, 0.0f, -4.0f},
        {"diagonal into a corner post", 4.0f, 4.0f, 18.0f, 18.0f, -4.0f, -4.0f},
        {"diagonal along a wall", 4.0f, 4.0f, 18.0f, -8.0f, -4.0f, 4.0f},
        {"open space", 4.0f, 4.0f, 300.0f, 300.0f, 4.0f, 4.0f},
    };
    // Walls from earlier cases stay in the room, so each case gets its own stretch 1000 pixels
    // further down, out of reach of the others.
    float row = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* ball = Make(kBall, 0.0f, row);
        Make(kWall, c.wallX, row + c.wallY);
        ball->SetHspeed(c.hspeed);
        ball->SetVspeed(c.vspeed);
        Command_MoveBounce(ball, false, false);
        EXPECT_FLOAT_EQ(ball->hspeed, c.expectH);
        EXPECT_FLOAT_EQ(ball->vspeed, c.expectV);
        row += 1000.0f;
    }
}

TEST_P(MotionTest, BounceFromInsideAnObstacleGoesBackFirst) {
    CInstance* ball = Make(kBall, 0.0f, 0.0f);
    ball->SetHspeed(4.0f);
    // Going back puts the ball on pixels -10 to 5. A step of 4 from there reaches pixel 9, just
    // short of the wall at 10, so nothing is blocked and the speed is kept.
    ball->xprevious = -10.0f;
    Make(kWall, 10.0f, 0.0f);  // overlapping where the ball stands
    Command_MoveBounce(ball, false, false);
    EXPECT_FLOAT_EQ(ball->x, -10.0f);
    EXPECT_FLOAT_EQ(ball->hspeed, 4.0f) << "from its previous place the way right is free";
}

TEST_P(MotionTest, AdvancedBounceInOpenSpaceChangesNothing) {
    CInstance* ball = Make(kBall, 100.0f, 100.0f);
    ball->SetDirection(37.0f);
    ball->SetSpeed(5.0f);
    // The components are read back after the setters and not worked out by hand, so the comparison
    // is with exactly what the ball had before the bounce.
    const float h = ball->hspeed, v = ball->vspeed;
    Command_MoveBounce(ball, true, false);
    EXPECT_FLOAT_EQ(ball->direction, 37.0f);
    EXPECT_FLOAT_EQ(ball->hspeed, h);
    EXPECT_FLOAT_EQ(ball->vspeed, v);
    EXPECT_FLOAT_EQ(ball->x, 100.0f);
}

TEST_P(MotionTest, AdvancedBounceOffAWallTurnsRoundTheNormal) {
    // A wall right of the ball: heading right (0) comes back heading left (180).
    CInstance* ball = Make(kBall, 0.0f, 100.0f);
    // The column reaches well above and below the ball's y 100 to 115, so the ball meets a flat
    // face and not a corner. A step of 6 takes its last pixel from 15 to 21, past the wall's edge
    // at 20.
    WallColumn(20.0f, 40.0f, 8);
    ball->SetDirection(0.0f);
    ball->SetSpeed(6.0f);
    Command_MoveBounce(ball, true, false);
    EXPECT_NEAR(ball->direction, 180.0f, 0.001f);
    EXPECT_NEAR(ball->hspeed, -6.0f, 0.001f);
    // Against all, a non-solid wall turns it as well.
    CInstance* other = Make(kBall, 0.0f, 500.0f);
    for (int k = 0; k < 8; ++k) Make(kGhost, 20.0f, 440.0f + 16.0f * float(k));
    other->SetDirection(0.0f);
    other->SetSpeed(6.0f);
    // With solids only the ghosts don't count and the direction stays 0, so the same ball can be
    // used again for the call against all.
    Command_MoveBounce(other, true, false);
    EXPECT_NEAR(other->direction, 0.0f, 0.001f);
    Command_MoveBounce(other, true, true);
    EXPECT_NEAR(other->direction, 180.0f, 0.001f);
}

TEST_P(MotionTest, TowardsPointSetsSpeedAndDirection) {
    CInstance* ball = Make(kBall, 10.0f, 10.0f);
    Command_MoveTowardsPoint(ball, 10.0f, 110.0f, 3.0f);
    EXPECT_FLOAT_EQ(ball->direction, 270.0f);
    EXPECT_FLOAT_EQ(ball->speed, 3.0f);
    EXPECT_NEAR(ball->vspeed, 3.0f, 1e-5f);
    EXPECT_NEAR(ball->hspeed, 0.0f, 1e-5f);
    // The command sets speed and direction but doesn't move the ball, so it still stands at 10,
    // 10. The offset is 3, -4 with length 5, and a speed of 10 doubles it to 6, -8.
    Command_MoveTowardsPoint(ball, 13.0f, 6.0f, 10.0f);
    EXPECT_NEAR(ball->hspeed, 6.0f, 1e-4f);
    EXPECT_NEAR(ball->vspeed, -8.0f, 1e-4f);
}

TEST_P(MotionTest, SnapRoundsHalvesToEvenMultiples) {
    // Each axis is divided by its snap, rounded and multiplied back: 24 / 16 = 1.5 goes to 2,
    // giving 32, while 8 / 16 = 0.5 goes to 0. 13 / 5 = 2.6 gives 15. A snap of 0 or below leaves
    // that axis as it is.
    struct Case {
        float x, y, hsnap, vsnap, expectX, expectY;
    } cases[] = {
        {8.0f, 8.0f, 0.0f, 16.0f, 8.0f, 0.0f},
        {24.0f, 24.0f, 16.0f, 16.0f, 32.0f, 32.0f},
        {7.9f, -7.9f, 16.0f, 16.0f, 0.0f, 0.0f},
        {-24.0f, 40.0f, 16.0f, -1.0f, -32.0f, 40.0f},
        {13.0f, 13.0f, 5.0f, 4.0f, 15.0f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        CInstance* ball = Make(kBall, c.x, c.y);
        Command_MoveSnap(ball, c.hsnap, c.vsnap);
        EXPECT_FLOAT_EQ(ball->x, c.expectX);
        EXPECT_FLOAT_EQ(ball->y, c.expectY);
    }
}

TEST_P(MotionTest, WrapFollowsTheDirectionOfMotion) {
    // An axis wraps only when the ball is past an edge and its speed points further out. The shift
    // is the room size plus the sprite size, 640 + 16 across: x -1 becomes 655 and x 640 becomes
    // -16. A ball at 700 moving left is on its way back and is left alone.
    struct Case {
        const char* name;
        float x, y, hspeed, vspeed;
        bool horizontal, vertical;
        float expectX, expectY;
    } cases[] = {
        {"left edge", -1.0f, 50.0f, -2.0f, 0.0f, true, true, -1.0f + 640.0f + 16.0f, 50.0f},
        {"right edge", 640.0f, 50.0f, 2.0f, 0.0f, true, true, 640.0f - 640.0f - 16.0f, 50.0f},
        {"no horizontal speed", -100.0f, 50.0f, 0.0f, 0.0f, true, true, -100.0f, 50.0f},
        {"moving back in", 700.0f, 50.0f, -2.0f, 0.0f, true, true, 700.0f, 50.0f},
        {"bottom", 50.0f, 480.0f, 0.0f, 3.0f, true, true, 50.0f, 480.0f - 480.0f - 16.0f},
        {"vertical only", -5.0f, -5.0f, -1.0f, -1.0f, false, true, -5.0f, -5.0f + 480.0f + 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* ball = Make(kBall, c.x, c.y);
        ball->SetHspeed(c.hspeed);
        ball->SetVspeed(c.vspeed);
        Command_MoveWrap(ball, c.horizontal, c.vertical);
        EXPECT_FLOAT_EQ(ball->x, c.expectX);
        EXPECT_FLOAT_EQ(ball->y, c.expectY);
    }
    // Without a sprite the instance has no size to wrap past.
    objects.Add(3, -1, -1);
    CInstance* dot = Make(3, 650.0f, 0.0f);
    dot->SetHspeed(1.0f);
    Command_MoveWrap(dot, true, false);
    // With a width of 0 the shift is the room width alone: 650 - 640 = 10.
    EXPECT_FLOAT_EQ(dot->x, 10.0f);
}

TEST_P(MotionTest, NullInstancesAndOddDistancesAreHarmless) {
    // These calls have nothing to compare; the test passes if they return.
    Command_MoveBounce(nullptr, true, true);
    Command_MoveContact(nullptr, 0.0f, 10.0f, true);
    Command_MoveOutside(nullptr, 0.0f, 10.0f, true);
    Command_MoveTowardsPoint(nullptr, 0.0f, 0.0f, 1.0f);
    Command_MoveSnap(nullptr, 16.0f, 16.0f);
    Command_MoveWrap(nullptr, true, true);
    CInstance* ball = Make(kBall, 0.0f, 0.0f);
    // A limit that is not a number counts as no steps at all, unlike a negative one, which stands
    // for 1000.
    Command_MoveContact(ball, 0.0f, std::nanf(""), false);
    EXPECT_FLOAT_EQ(ball->x, 0.0f);
    Make(kWall, 0.0f, 0.0f);
    // 1e30 doesn't fit an integer step count, so it has to be bounded before it is converted. The
    // wall lies exactly on the ball, which is free after 16 steps.
    Command_MoveOutside(ball, 0.0f, 1e30f, false);  // ends as soon as it is free
    EXPECT_FLOAT_EQ(ball->x, 16.0f);
}

}  // namespace motion_commands
