// Instance motion and paths: the two forms of the speed vector, friction and
// gravity, position changes, the node polyline of paths, and path following
// with each end action.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/InstanceMotion.h"
#include "engine/object/PathGeometry.h"
#include "engine/object/RoomInstances.h"
#include "engine/path/PathResource.h"
#include "engine/platform/MemoryManager.h"

namespace instance_motion {

struct CountingIndex final : SpatialIndex {
    int moved = 0;
    void MarkMoved(CInstance*) override { ++moved; }
    void RemoveInstance(CInstance*) override {}
    void AddInstance(CInstance*) override {}
    void Update(CInstance*, const InstanceBBox&) override {}
};

// Paths by index for the lookup.
std::map<int32_t, PathResource*> g_paths;
// Returns null for an index missing from the map, which is how index 77 in the refusal test
// becomes an unknown path.
const PathGeometry* FindPath(int32_t index) {
    auto it = g_paths.find(index);
    return it == g_paths.end() ? nullptr : it->second;
}

// The three straight paths from the origin are 100 pixels long, so at scale 1 and factor 100 a
// speed of 25 advances the position by 25 / 100 = 0.25 per step.
constexpr int32_t kRight = 0;         // (0, 0) -> (100, 0), open, straight
constexpr int32_t kUp = 1;            // (0, 0) -> (0, -100)
constexpr int32_t kSlowing = 2;       // (0, 0) -> (100, 0), speed factors 100 then 0
constexpr int32_t kEmpty = 3;         // no points
constexpr int32_t kDiagonalPath = 4;  // (10, 20) -> (40, 60): length 50

class InstanceMotionTest : public ::testing::Test {
protected:
    // The live count is read before a test makes its first instance, since TearDown compares
    // against it. The index and the path lookup are global, so both are installed here for each
    // test and undone in TearDown.
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        Object_SetInstanceVariableCount(0);
        m_liveAtStart = GC_LiveCount();
        SpatialIndex_Set(&index);
        m_oldLookup = Path_SetGeometryLookup(FindPath);
        AddPath(kRight, {{0, 0, 100}, {100, 0, 100}});
        AddPath(kUp, {{0, 0, 100}, {0, -100, 100}});
        AddPath(kSlowing, {{0, 0, 100}, {100, 0, 0}});
        AddPath(kEmpty, {});
        AddPath(kDiagonalPath, {{10, 20, 100}, {40, 60, 100}});
    }

    // Instances are deleted first, while the counting index and the paths are still in place. The
    // live count is compared last; an instance made outside Make and not deleted would show up
    // there.
    void TearDown() override {
        for (CInstance* i : m_made) delete i;
        m_made.clear();
        for (auto& [index, path] : g_paths) delete path;
        g_paths.clear();
        Path_SetGeometryLookup(m_oldLookup);
        SpatialIndex_Set(nullptr);
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    // The map owns the path until TearDown deletes it. Add each index once per test, because a
    // second add replaces the stored pointer.
    static void AddPath(int32_t index, std::vector<PathPoint> points, bool closed = false) {
        auto* path = new PathResource();
        path->SetClosed(closed);
        for (const PathPoint& p : points) path->AddPoint(p.x, p.y, p.speed);
        g_paths[index] = path;
    }

    // The fixture owns the returned instance, so tests must not delete it. Ids count up from
    // 100000 by the number made so far, which keeps them distinct within a test.
    CInstance* Make(float x, float y) {
        CInstance* i = new CInstance(x, y, 100000 + static_cast<int32_t>(m_made.size()), -1, false);
        m_made.push_back(i);
        return i;
    }

    // GoogleTest builds a new fixture object for each test, so the counter starts at 0 every time.
    // The global index points at this member, hence the reset to null in TearDown before the
    // member is destroyed.
    CountingIndex index;
    std::vector<CInstance*> m_made;
    int32_t m_liveAtStart = 0;
    PathGeometryLookup m_oldLookup = nullptr;
};

// ---------------------------------------------------------------------------
// Speed vector

TEST_F(InstanceMotionTest, CartesianSpeedsGiveDirectionAndSpeed) {
    struct Case {
        float h, v;
        float direction, speed;
    };
    // y grows downwards while angles grow anticlockwise, so a negative vspeed points up. For (3,
    // -4) the angle is atan2(4, 3) = 53.13 degrees and the speed sqrt(9 + 16) = 5; (-3, 4) is the
    // opposite vector, 180 degrees further on.
    const Case cases[] = {
        {3, -4, static_cast<float>(53.13010235415598), 5},
        {0, 2, 270, 2},
        {0, -2, 90, 2},
        {0, 0, 0, 0},
        {-1, 0, 180, 1},
        {1, 1, 315, static_cast<float>(M_SQRT2)},
        {-3, 4, static_cast<float>(233.13010235415598), 5},
        // Within 0.0001 of a whole number the direction snaps to it (and 360 wraps to 0).
        {1, 1e-6f, 0, 1},
        {1, -1e-6f, 0, 1},
    };
    // The fields are written directly, which updates nothing else, so the result comes from
    // ComputeSpeedDirection alone.
    for (const Case& c : cases) {
        CInstance* i = Make(0, 0);
        i->hspeed = c.h;
        i->vspeed = c.v;
        i->ComputeSpeedDirection();
        EXPECT_FLOAT_EQ(i->direction, c.direction) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(i->speed, c.speed) << c.h << "," << c.v;
        EXPECT_TRUE(i->instanceFlags & kInstanceBBoxDirty);
    }
    // The setters recompute speed themselves: 3 after the first call, 5 after the second.
    // EXPECT_EQ is used because EXPECT_FLOAT_EQ would accept a result a few units in the last
    // place away.
    CInstance* exact = Make(0, 0);
    exact->SetHspeed(3);
    exact->SetVspeed(-4);
    EXPECT_EQ(exact->speed, 5.0f);  // exactly, not nearly
}

TEST_F(InstanceMotionTest, DirectionAndSpeedGiveCartesianSpeeds) {
    struct Case {
        float direction, speed;
        float h, v;
    };
    // The expected values follow h = speed * cos(direction) and v = -speed * sin(direction). For
    // 30 degrees and speed 2 that is 2 * 0.866 = 1.732 and -2 * 0.5 = -1.
    const Case cases[] = {
        {90, 2, 0, -2},
        {0, 3, 3, 0},
        {180, 1, -1, 0},
        {270, 5, 0, 5},
        {45, static_cast<float>(M_SQRT2), 1, -1},
        {30, 2, static_cast<float>(std::sqrt(3.0)), -1},
        {-90, 2, 0, 2},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(0, 0);
        i->direction = c.direction;
        i->speed = c.speed;
        i->ComputeHspeedVspeed();
        // Where 0 is expected, EXPECT_FLOAT_EQ has practically no tolerance, so the tiny remainder
        // that cos 90 leaves in floating point would fail here without snapping.
        EXPECT_FLOAT_EQ(i->hspeed, c.h) << c.direction;
        EXPECT_FLOAT_EQ(i->vspeed, c.v) << c.direction;
    }
    // The snap makes these exact.
    CInstance* up = Make(0, 0);
    // The direction is set while the speed is still 0 and has to survive that. Were it derived
    // again from a zero vector it would fall back to 0, and SetSpeed would then move the instance
    // right instead of up.
    up->SetDirection(90);
    up->SetSpeed(2);
    EXPECT_EQ(up->hspeed, 0.0f);
    EXPECT_EQ(up->vspeed, -2.0f);
}

TEST_F(InstanceMotionTest, SetDirectionKeepsTheSignOfItsRemainder) {
    CInstance* i = Make(0, 0);
    // Writing the field leaves hspeed and vspeed stale; SetDirection brings them in line. It
    // stores the remainder of a division by 360, so 450 becomes 90 but -90 stays -90 and is not
    // turned into 270.
    i->speed = 2;
    i->SetDirection(-90);
    EXPECT_EQ(i->direction, -90.0f);
    EXPECT_EQ(i->vspeed, 2.0f);
    i->SetDirection(450);
    EXPECT_EQ(i->direction, 90.0f);
    EXPECT_EQ(i->vspeed, -2.0f);
    i->SetDirection(-720);
    EXPECT_EQ(i->direction, 0.0f);  // fmod gives -0, equal to 0
    EXPECT_EQ(i->hspeed, 2.0f);
}

TEST_F(InstanceMotionTest, SettersDoNothingForAnEqualValue) {
    CInstance* i = Make(0, 0);
    i->SetSpeed(3);
    const int moved = index.moved;
    // The first SetSpeed may have set the flag, so it is cleared by hand. Otherwise the check
    // below could not tell an old mark from a new one.
    i->instanceFlags &= ~kInstanceBBoxDirty;
    i->SetSpeed(3);
    i->SetHspeed(i->hspeed);
    i->SetVspeed(i->vspeed);
    EXPECT_EQ(index.moved, moved);
    EXPECT_FALSE(i->instanceFlags & kInstanceBBoxDirty);

    // The counterpart to the checks above: going from 3 to 0 is a real change and must be
    // announced. EXPECT_GT leaves open how many times one setter reports it.
    i->SetHspeed(0);
    EXPECT_GT(index.moved, moved);
    EXPECT_EQ(i->speed, 0.0f);
}

TEST_F(InstanceMotionTest, AddMotionAddsVectors) {
    CInstance* i = Make(0, 0);
    i->AddMotion(0, 3);
    EXPECT_FLOAT_EQ(i->hspeed, 3);
    EXPECT_FLOAT_EQ(i->vspeed, 0);
    // Adding 4 upwards to 3 rightwards gives the vector (3, -4), hence speed 5 at 53.13 degrees.
    // Adding the lengths would give 7.
    i->AddMotion(90, 4);
    EXPECT_FLOAT_EQ(i->vspeed, -4);
    EXPECT_FLOAT_EQ(i->speed, 5);
    EXPECT_FLOAT_EQ(i->direction, static_cast<float>(53.13010235415598));
    // The added vector is about (-3, 4). The angle is rounded to a float, so the sum may miss zero
    // slightly and the check allows 1e-5.
    i->AddMotion(233.13010235415598f, 5);  // cancels it
    EXPECT_NEAR(i->speed, 0.0f, 1e-5);
}

TEST_F(InstanceMotionTest, SetPositionMarksTheBoxOnlyForAChange) {
    CInstance* i = Make(5, 6);
    i->instanceFlags &= ~kInstanceBBoxDirty;
    const int moved = index.moved;
    i->SetPosition(5, 6);
    EXPECT_FALSE(i->instanceFlags & kInstanceBBoxDirty);
    EXPECT_EQ(index.moved, moved);
    // Only y differs, which is enough to mark the box and notify the index, once for the call.
    i->SetPosition(5, 7);
    EXPECT_TRUE(i->instanceFlags & kInstanceBBoxDirty);
    EXPECT_EQ(index.moved, moved + 1);
    EXPECT_EQ(i->x, 5.0f);
    EXPECT_EQ(i->y, 7.0f);
}

// ---------------------------------------------------------------------------
// Friction and gravity

TEST_F(InstanceMotionTest, FrictionSlowsToAStopAndNeverReverses) {
    struct Case {
        float speed, friction;
        float after;
    };
    // Friction moves the speed towards 0 from either side and stops there: 0.5 - 1 gives 0 rather
    // than -0.5, and -5 becomes -4. A negative friction speeds the instance up, 3 to 4.
    const Case cases[] = {
        {0.5f, 1, 0}, {5, 1, 4}, {1, 1, 0}, {-0.5f, 1, 0}, {-5, 1, -4}, {0, 1, 0}, {3, 0, 3}, {3, -1, 4},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(0, 0);
        i->direction = 90;
        i->speed = c.speed;
        i->ComputeHspeedVspeed();
        i->friction = c.friction;
        i->ApplyFrictionGravity();
        EXPECT_FLOAT_EQ(i->speed, c.after) << c.speed << " - " << c.friction;
        EXPECT_FLOAT_EQ(i->vspeed, -c.after) << c.speed << " - " << c.friction;
        // The direction must outlast a stop. Deriving it from a zero vector would give 0 instead
        // of 90.
        EXPECT_EQ(i->direction, 90.0f);
    }

    CInstance* i = Make(0, 0);
    i->SetSpeed(5);
    i->friction = 2;
    std::vector<float> speeds;
    for (int step = 0; step < 4; ++step) {
        i->ApplyFrictionGravity();
        speeds.push_back(i->speed);
    }
    // 5 - 2 = 3 and 3 - 2 = 1; the third step would reach -1 and is held at 0, where the fourth
    // leaves it.
    EXPECT_EQ(speeds, (std::vector<float>{3, 1, 0, 0}));
}

TEST_F(InstanceMotionTest, GravityAccumulatesAlongItsDirection) {
    CInstance* i = Make(0, 0);
    i->gravity = 0.5f;  // downwards by default (270)
    i->ApplyFrictionGravity();
    EXPECT_NEAR(i->hspeed, 0.0f, 1e-6);  // cos 270 is not snapped here
    EXPECT_FLOAT_EQ(i->vspeed, 0.5f);
    // This is exact although hspeed may hold a tiny remainder, because the direction snaps to a
    // whole number when it is that close.
    EXPECT_EQ(i->direction, 270.0f);
    i->ApplyFrictionGravity();
    EXPECT_FLOAT_EQ(i->speed, 1.0f);

    CInstance* j = Make(0, 0);
    j->SetHspeed(2);
    j->gravity = 1;
    j->gravity_direction = 90;
    j->friction = 0.5f;
    // The order shows in the numbers. With gravity first the vector would be (2, -1) with speed
    // 2.236, and friction would then shorten it to about (1.55, -0.78).
    j->ApplyFrictionGravity();  // friction first: speed 1.5 rightwards, then 1 up
    EXPECT_FLOAT_EQ(j->hspeed, 1.5f);
    EXPECT_FLOAT_EQ(j->vspeed, -1.0f);
}

// ---------------------------------------------------------------------------
// Path following

TEST_F(InstanceMotionTest, StartPathPlacesTheInstance) {
    CInstance* absolute = Make(5, 5);
    // Without the relative flag the instance jumps from (5, 5) to the first point of the path,
    // which also becomes the origin.
    absolute->StartPath(kDiagonalPath, 10, 1, 0, false, kPathEndStop);
    ASSERT_NE(absolute->pathTimeline, nullptr);
    const InstancePathTimeline& a = *absolute->pathTimeline;
    EXPECT_EQ(a.path_index, kDiagonalPath);
    EXPECT_EQ(a.path_position, 0.0f);
    EXPECT_EQ(a.path_positionprevious, 0.0f);
    EXPECT_EQ(a.path_speed, 10.0f);
    EXPECT_EQ(a.path_scale, 1.0f);
    EXPECT_EQ(absolute->x, 10.0f);
    EXPECT_EQ(absolute->y, 20.0f);
    EXPECT_EQ(a.pathOriginX, 10.0f);
    EXPECT_EQ(a.pathOriginY, 20.0f);

    // Backwards from the end.
    CInstance* back = Make(5, 5);
    // A negative speed begins at position 1, so the instance is placed on the last point. The
    // previous position starts equal to the current one in both directions.
    back->StartPath(kDiagonalPath, -10, 1, 0, false, kPathEndStop);
    EXPECT_EQ(back->pathTimeline->path_position, 1.0f);
    EXPECT_EQ(back->pathTimeline->path_positionprevious, 1.0f);
    EXPECT_EQ(back->x, 40.0f);
    EXPECT_EQ(back->y, 60.0f);

    // Relative: the path starts where the instance is.
    CInstance* relative = Make(5, 5);
    relative->StartPath(kDiagonalPath, 10, 2, 30, true, kPathEndReverse);
    EXPECT_EQ(relative->x, 5.0f);
    EXPECT_EQ(relative->pathTimeline->pathOriginX, 5.0f);
    EXPECT_EQ(relative->pathTimeline->pathOriginY, 5.0f);
    EXPECT_EQ(relative->pathTimeline->path_orientation, 30.0f);
    EXPECT_EQ(relative->pathTimeline->path_endaction, kPathEndReverse);
}

TEST_F(InstanceMotionTest, StartPathRefusesWhatCannotBeFollowed) {
    struct Case {
        const char* name;
        int32_t path;
        float scale;
        int32_t expectedIndex;
        bool stepEnds;
    };
    // A refused start still creates the record but leaves path_index at -1, so the StepPath that
    // follows returns false. Scale 0 is accepted and its first step already reports the end.
    const Case cases[] = {
        {"no path", -1, 1, -1, false},
        {"unknown index", 77, 1, -1, false},
        {"path without length", kEmpty, 1, -1, false},
        {"negative scale", kRight, -1, -1, false},
        {"zero scale is allowed", kRight, 0, kRight, true},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(5, 5);
        i->StartPath(c.path, 10, c.scale, 0, false, kPathEndStop);
        ASSERT_NE(i->pathTimeline, nullptr) << c.name;
        EXPECT_EQ(i->pathTimeline->path_index, c.expectedIndex) << c.name;
        EXPECT_EQ(i->StepPath(), c.stepEnds) << c.name;
    }
}

TEST_F(InstanceMotionTest, StepPathWithoutAPathDoesNothing) {
    CInstance* i = Make(5, 5);
    EXPECT_FALSE(i->StepPath());
    // Stepping must not create the record as a side effect; the setters and StartPath do that.
    EXPECT_EQ(i->pathTimeline, nullptr);
    // SetPathIndex takes the empty path that StartPath refuses, so StepPath has to cope with a
    // path of no length by itself.
    i->SetPathIndex(kEmpty);
    i->SetPathSpeed(10);
    EXPECT_FALSE(i->StepPath());
    EXPECT_EQ(i->x, 5.0f);
}

// Follows kRight at 25 pixels per step (a quarter of the path) and records
// (returned flag, position, x) after each step.
struct Step {
    bool ended;
    float position;
    float x;
};
// Reads the record after each step, so the instance needs one before the call, normally through
// StartPath. Position and x are therefore the values after any end action has been applied.
std::vector<Step> Follow(CInstance* i, int steps) {
    std::vector<Step> out;
    for (int n = 0; n < steps; ++n) {
        const bool ended = i->StepPath();
        out.push_back({ended, i->pathTimeline->path_position, i->x});
    }
    return out;
}

void ExpectSteps(const std::vector<Step>& got, const std::vector<Step>& want, const char* name) {
    // A size mismatch leaves this helper before the loop can index past the shorter list. It
    // returns only from here, so the calling test carries on.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t n = 0; n < want.size(); ++n) {
        EXPECT_EQ(got[n].ended, want[n].ended) << name << " step " << n + 1;
        EXPECT_FLOAT_EQ(got[n].position, want[n].position) << name << " step " << n + 1;
        EXPECT_FLOAT_EQ(got[n].x, want[n].x) << name << " step " << n + 1;
    }
}

TEST_F(InstanceMotionTest, StopAtTheEnd) {
    CInstance* i = Make(0, 0);
    i->StartPath(kRight, 25, 1, 0, false, kPathEndStop);
    // The step that reaches position 1 returns true and clears the path index, while position and
    // x stay at the end. The next StepPath thus finds no path and returns false.
    ExpectSteps(Follow(i, 4), {{false, 0.25f, 25}, {false, 0.5f, 50}, {false, 0.75f, 75}, {true, 1, 100}}, "stop");
    EXPECT_EQ(i->pathTimeline->path_index, -1);
    EXPECT_EQ(i->pathTimeline->path_position, 1.0f);
    EXPECT_FALSE(i->StepPath());  // no path any more
    EXPECT_EQ(i->x, 100.0f);

    // Backwards it stops at the start.
    CInstance* back = Make(0, 0);
    back->StartPath(kRight, -50, 1, 0, false, kPathEndStop);
    ExpectSteps(Follow(back, 2), {{false, 0.5f, 50}, {true, 0, 0}}, "stop backwards");
    EXPECT_EQ(back->pathTimeline->path_index, -1);
}

TEST_F(InstanceMotionTest, RestartWrapsToTheStart) {
    CInstance* i = Make(0, 0);
    i->StartPath(kRight, 25, 1, 0, false, kPathEndRestart);
    // The wrap belongs to the step that reaches the end: the fourth step returns true with x
    // already back at 0, so 100 does not appear in the list.
    ExpectSteps(Follow(i, 6),
                {{false, 0.25f, 25}, {false, 0.5f, 50}, {false, 0.75f, 75}, {true, 0, 0}, {false, 0.25f, 25},
                 {false, 0.5f, 50}},
                "restart");
    EXPECT_EQ(i->pathTimeline->path_index, kRight);
}

TEST_F(InstanceMotionTest, ContinueMovesTheOriginOn) {
    CInstance* i = Make(0, 0);
    i->StartPath(kRight, 50, 1, 0, false, kPathEndContinue);
    // At the end the position returns to 0 and the origin moves by the path's extent, 0 to 100 to
    // 200. The instance therefore does not jump: x = origin 100 + 0 on the second step.
    ExpectSteps(Follow(i, 4), {{false, 0.5f, 50}, {true, 0, 100}, {false, 0.5f, 150}, {true, 0, 200}},
                "continue");
    EXPECT_EQ(i->pathTimeline->pathOriginX, 200.0f);

    // Backwards the origin moves back.
    CInstance* back = Make(0, 0);
    back->StartPath(kRight, -50, 1, 0, false, kPathEndContinue);
    // The position returns to 1 and the origin moves from 0 to -100, so x = -100 + 100 = 0.
    ExpectSteps(Follow(back, 2), {{false, 0.5f, 50}, {true, 1, 0}}, "continue backwards");
    EXPECT_EQ(back->pathTimeline->pathOriginX, -100.0f);
}

TEST_F(InstanceMotionTest, ReverseFlipsTheSpeedAtEachEnd) {
    CInstance* i = Make(0, 0);
    i->StartPath(kRight, 50, 1, 0, false, kPathEndReverse);
    // The position stays at the end that was reached and the speed changes sign, to -50 in step 2
    // and back to 50 in step 4, which is why it reads 50 after five steps.
    ExpectSteps(Follow(i, 5),
                {{false, 0.5f, 50}, {true, 1, 100}, {false, 0.5f, 50}, {true, 0, 0}, {false, 0.5f, 50}},
                "reverse");
    EXPECT_EQ(i->pathTimeline->path_speed, 50.0f);
    EXPECT_EQ(i->pathTimeline->path_index, kRight);
}

TEST_F(InstanceMotionTest, UnknownEndActionsStopAtTheEnd) {
    CInstance* i = Make(0, 0);
    i->StartPath(kRight, -50, 1, 0, false, 7);
    // Travelling backwards, the second step reaches the start, yet the instance is put at position
    // 1 with x = 100. kPathEndStop in the same situation rests at 0.
    ExpectSteps(Follow(i, 2), {{false, 0.5f, 50}, {true, 1, 100}}, "end action 7");
    EXPECT_EQ(i->pathTimeline->path_index, -1);
}

TEST_F(InstanceMotionTest, PathStepLeavesSpeedZeroAndDirectionAlongThePath) {
    CInstance* i = Make(0, 0);
    // A speed left over from before the path shows that the step clears all three speed values,
    // while the direction is taken from the movement along the path.
    i->SetSpeed(3);
    i->StartPath(kUp, 10, 1, 0, true, kPathEndStop);
    EXPECT_FALSE(i->StepPath());
    EXPECT_EQ(i->x, 0.0f);
    EXPECT_FLOAT_EQ(i->y, -10);
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, 0.0f);
    EXPECT_EQ(i->direction, 90.0f);
}

TEST_F(InstanceMotionTest, ScaleAndOrientationShapeThePath) {
    // Twice the size: a quarter of the speed's worth of path per step still
    // moves the instance 25 pixels.
    CInstance* big = Make(0, 0);
    big->StartPath(kRight, 25, 2, 0, true, kPathEndStop);
    big->StepPath();
    // The scaled path is 200 pixels long, so 25 / 200 = 0.125 of it is covered and x = 0.125 * 200
    // = 25.
    EXPECT_FLOAT_EQ(big->pathTimeline->path_position, 0.125f);
    EXPECT_FLOAT_EQ(big->x, 25);

    // Turned by 90 degrees a rightward path leads up.
    CInstance* turned = Make(50, 50);
    turned->StartPath(kRight, 25, 1, 90, true, kPathEndStop);
    turned->StepPath();
    // The rotated offset is (0, -25), which takes y from 50 to 25. The cosine of 90 degrees may
    // leave a small remainder in x, hence the tolerance.
    EXPECT_NEAR(turned->x, 50, 1e-4);
    EXPECT_FLOAT_EQ(turned->y, 25);
    EXPECT_EQ(turned->direction, 90.0f);
}

TEST_F(InstanceMotionTest, SpeedFactorsOfThePointsScaleTheStep) {
    CInstance* i = Make(0, 0);
    // Factors are percentages of the path speed, interpolated between points and taken where the
    // step begins. The second step covers 20 * 0.8 = 16 pixels, from 20 to 36.
    i->StartPath(kSlowing, 20, 1, 0, false, kPathEndStop);
    i->StepPath();  // factor 100 at the start
    EXPECT_FLOAT_EQ(i->x, 20);
    i->StepPath();  // factor 80 at x = 20
    EXPECT_FLOAT_EQ(i->x, 36);
}

TEST_F(InstanceMotionTest, ZeroScaleReachesTheEndWithoutDividingByZero) {
    CInstance* i = Make(7, 8);
    // With a scaled length of 0 there is no fraction to compute, so a step with any forward speed
    // goes straight to position 1 and runs the end action.
    i->StartPath(kRight, 10, 0, 0, true, kPathEndStop);
    EXPECT_TRUE(i->StepPath());
    EXPECT_EQ(i->pathTimeline->path_position, 1.0f);
    EXPECT_EQ(i->pathTimeline->path_index, -1);
    EXPECT_EQ(i->x, 7.0f);  // a path of no size sits on its origin
    EXPECT_EQ(i->y, 8.0f);

    // Standing still on a path of no size changes nothing.
    CInstance* still = Make(7, 8);
    // Speed 0 over length 0 would be 0 / 0, a NaN that spreads into position and direction. The
    // finite checks catch that.
    still->StartPath(kRight, 0, 0, 0, true, kPathEndStop);
    EXPECT_FALSE(still->StepPath());
    EXPECT_EQ(still->pathTimeline->path_position, 0.0f);
    EXPECT_TRUE(std::isfinite(still->x));
    EXPECT_TRUE(std::isfinite(still->direction));

    // Set through the variables: scale 0 with a path and a speed.
    CInstance* raw = Make(0, 0);
    // The setters bypass StartPath, so the record keeps its initial scale. At scale 1 this step
    // would only go from 0.5 to 0.45 and return false.
    raw->SetPathIndex(kRight);
    raw->SetPathSpeed(-5);
    raw->SetPathPosition(0.5f);
    raw->SetPathEndAction(kPathEndRestart);
    EXPECT_TRUE(raw->StepPath());
    EXPECT_EQ(raw->pathTimeline->path_position, 1.0f);  // reached the start, restarted from the end
    EXPECT_TRUE(std::isfinite(raw->x));
}

TEST_F(InstanceMotionTest, RecordSettersCreateTheRecordAndClamp) {
    struct Case {
        float value, expected;
    };
    // Positions are held within 0 to 1. NaN needs its own row because it compares false with both
    // bounds; it must end up as 0.
    const Case cases[] = {{0.5f, 0.5f}, {1.5f, 1}, {-2, 0}, {NAN, 0}, {INFINITY, 1}};
    for (const Case& c : cases) {
        CInstance* i = Make(0, 0);
        i->SetPathPosition(c.value);
        ASSERT_NE(i->pathTimeline, nullptr);
        EXPECT_EQ(i->pathTimeline->path_position, c.expected) << c.value;
        i->SetPathPositionPrevious(c.value);
        EXPECT_EQ(i->pathTimeline->path_positionprevious, c.expected) << c.value;
    }

    CInstance* t = Make(0, 0);
    // Timelines share the record with paths. Its path_index must start at -1, because 0 is a valid
    // index and StepPath would otherwise try to follow that path.
    t->SetTimelineIndex(4);
    ASSERT_NE(t->pathTimeline, nullptr);
    EXPECT_EQ(t->pathTimeline->timeline_index, 4);
    EXPECT_EQ(t->pathTimeline->path_index, -1);
    EXPECT_EQ(t->pathTimeline->timeline_speed, 1.0f);

    t->SetPathScale(3);
    t->SetPathOrientation(45);
    t->SetPathOriginX(-1);
    t->SetPathOriginY(-2);
    t->SetPathSpeed(6);
    t->SetPathEndAction(2);
    EXPECT_EQ(t->pathTimeline->path_scale, 3.0f);
    EXPECT_EQ(t->pathTimeline->path_orientation, 45.0f);
    EXPECT_EQ(t->pathTimeline->pathOriginX, -1.0f);
    EXPECT_EQ(t->pathTimeline->pathOriginY, -2.0f);
    EXPECT_EQ(t->pathTimeline->path_speed, 6.0f);
    EXPECT_EQ(t->pathTimeline->path_endaction, 2);
    // The path setters above must reuse the existing record; a fresh one would have lost the
    // timeline index.
    EXPECT_EQ(t->pathTimeline->timeline_index, 4);
}

}  // namespace instance_motion
