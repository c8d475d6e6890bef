// The frame's instance passes called one at a time on a running game: the
// animation step with Animation End, alarms, the room boundary events, motion
// along paths with End of Path, and the game restart with its persistent
// instances.
#include "engine/runner/StepPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/PathGeometry.h"
#include "engine/path/PathResource.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/Transitions.h"
#include "tests/engine/runner/FrameGameSupport.h"

namespace step_passes {

using frametest::g_log;
using frametest::Log;

// These handlers do nothing but log their word with the instance, giving entries such as "alarm0
// 0". The tests read from the log which events ran, in what order and for whom.
void OnAlarm0(CInstance* self, CInstance*) { Log("alarm0", self); }
void OnAlarm11(CInstance* self, CInstance*) { Log("alarm11", self); }
void OnOutside(CInstance* self, CInstance*) { Log("outside", self); }
void OnBoundary(CInstance* self, CInstance*) { Log("boundary", self); }
void OnEndOfPath(CInstance* self, CInstance*) { Log("path end", self); }
void OnCreate(CInstance* self, CInstance*) { Log("create", self); }
void OnGameStart(CInstance* self, CInstance*) { Log("game start", self); }
void OnGameEnd(CInstance* self, CInstance*) { Log("game end", self); }
void OnRoomStart(CInstance* self, CInstance*) { Log("room start", self); }
void OnRoomEnd(CInstance* self, CInstance*) { Log("room end", self); }
void OnAnimationEnd(CInstance* self, CInstance*) { Log("animation end", self); }

// The values are positions in kRows, so both lists must keep the same order: kEndOfPath is 4 and
// kRows[4] is "path_end". A row added to one alone would tie events to the wrong handler.
enum Row {
    kAlarm0, kAlarm11, kOutside, kBoundary, kEndOfPath, kCreate, kGameStart, kGameEnd, kRoomStart, kRoomEnd,
    kAnimationEnd
};
const ScriptTableEntry kRows[] = {
    {"alarm0", nullptr, OnAlarm0},        {"alarm11", nullptr, OnAlarm11},   {"outside", nullptr, OnOutside},
    {"boundary", nullptr, OnBoundary},    {"path_end", nullptr, OnEndOfPath}, {"create", nullptr, OnCreate},
    {"game_start", nullptr, OnGameStart}, {"game_end", nullptr, OnGameEnd},  {"room_start", nullptr, OnRoomStart},
    {"room_end", nullptr, OnRoomEnd},     {"animation_end", nullptr, OnAnimationEnd},
};

// Hands the table above to the game fixture, which the tests then use to build objects and rooms.
class StepPassesTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    // Taken from the array itself, so the count follows when a row is added.
    int32_t RowCount() const override { return static_cast<int32_t>(std::size(kRows)); }
};

// ---------------------------------------------------------------------------
// Animation (the walk over previous positions)

// Sprite 0 has three frames; no other index names a sprite.
struct ThreeFrameSprite final : InstanceSprites {
    SpriteShape shape;
    ThreeFrameSprite() { shape.frameCount = 3; }
    // Null tells the caller that there is no such sprite, which is the answer for every index but
    // 0.
    const SpriteShape* Find(int32_t index) override { return index == 0 ? &shape : nullptr; }
};

class AnimationTest : public StepPassesTest {
protected:
    void SetUp() override {
        StepPassesTest::SetUp();
        // Replaces the global sprite lookup; the old one is kept so that TearDown can put it back.
        previous_ = Instance_SetSprites(&sprites_);
    }
    void TearDown() override {
        StepPassesTest::TearDown();
        // Restored after the base TearDown, so the fake sprites are still there while the game is
        // taken down, and before sprites_ itself is destroyed.
        Instance_SetSprites(previous_);
    }
    // Every instance of the room at the same animation state.
    static void SetAll(float speed, float index) {
        // Follows the current room's active list, so a room must already be running: the tests
        // call Start() first.
        for (CInstance* i = CurrentRoom->activeInstances.first; i; i = i->next) {
            i->sprite_index = 0;
            i->image_speed = speed;
            i->image_index = index;
        }
    }
    ThreeFrameSprite sprites_;
    InstanceSprites* previous_ = nullptr;
};

struct AnimationCase {
    float speed;
    float start;
    float index;  // after one walk
    bool ends;    // went round: Animation End ran
};

TEST_F(AnimationTest, TheIndexGoesRoundTheFramesAndAnimationEndRunsForEachInstanceThatWentRound) {
    const int32_t object = MakeObject({{kEventOther, kOtherAnimationEnd, kAnimationEnd}});
    // Two instances show that the event runs once for each of them and in room order.
    MakeRooms(object, {{10.0f, 10.0f}, {20.0f, 10.0f}});
    Start();
    const AnimationCase cases[] = {
        {1.0f, 0.0f, 1.0f, false},
        {1.0f, 2.0f, 0.0f, true},     // 3 is past the last frame
        {0.5f, 2.75f, 0.25f, true},
        {-1.0f, 0.0f, 2.0f, true},    // backwards past the first
        {-0.5f, 0.5f, 0.0f, false},
        {0.0f, 1.0f, 1.0f, false},
    };
    // Worked through with three frames: 2.75 + 0.5 = 3.25 wraps to 0.25, and 0 - 1 = -1 wraps to
    // 2. Both raise the event. 0.5 - 0.5 = 0 is still a valid index, so going backwards onto 0
    // raises nothing.
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " from " + std::to_string(c.start));
        // Speed and index are set afresh for each case, so no case depends on where the previous
        // one stopped.
        SetAll(c.speed, c.start);
        g_log.clear();
        Runner_StepPrevious();
        for (int32_t n = 0; n < 2; ++n) EXPECT_FLOAT_EQ(Nth(n)->image_index, c.index) << n;
        const std::vector<std::string> ended = {"animation end 0", "animation end 1"};
        // A case without a wrap expects an empty log, so a stray event fails as surely as a
        // missing one.
        EXPECT_EQ(g_log, c.ends ? ended : std::vector<std::string>());
    }
}

TEST_F(AnimationTest, WithoutAnObjectThatHasAnimationEndTheIndexStillGoesRound) {
    // The object has an event, but not Animation End. The index must wrap all the same: 2 + 1 = 3
    // becomes 0.
    const int32_t object = MakeObject({{kEventOther, kOtherOutsideRoom, kOutside}});
    MakeRooms(object, {{10.0f, 10.0f}, {20.0f, 10.0f}});
    Start();
    SetAll(1.0f, 2.0f);
    g_log.clear();
    Runner_StepPrevious();
    for (int32_t n = 0; n < 2; ++n) EXPECT_FLOAT_EQ(Nth(n)->image_index, 0.0f) << n;
    EXPECT_TRUE(g_log.empty());
}

// ---------------------------------------------------------------------------
// Alarms

struct AlarmCase {
    // Value given to the alarm before the first pass; -1 means off.
    int32_t start;
    int32_t passes;
    // How often the event must have run over all the passes together.
    int32_t fired;
    int32_t end;
};

TEST_F(StepPassesTest, AlarmsCountDownAndFireWhenTheyReachZero) {
    const int32_t object = MakeObject({{kEventAlarm, 0, kAlarm0}, {kEventAlarm, 11, kAlarm11}});
    MakeRooms(object, {{10.0f, 10.0f}});
    Start();
    // From 3 the passes give 2, 1 and 0, and the event runs on reaching 0. The fourth pass finds 0
    // and turns the alarm off to -1 without a second event.
    const AlarmCase cases[] = {
        {-1, 1, 0, -1},  // off stays off
        {0, 1, 0, -1},   // set to 0 by game code: turns off without firing
        {1, 1, 1, 0},    // fires in the next pass
        {3, 2, 0, 1},    // counts down
        {3, 3, 1, 0},    // fires on the third pass (1 -> 0)
        {3, 4, 1, -1},   // and then turns off
    };
    for (int32_t n : {0, 11}) {
        const std::string fired = "alarm" + std::to_string(n) + " 0";
        for (const AlarmCase& c : cases) {
            SCOPED_TRACE("alarm " + std::to_string(n) + " from " + std::to_string(c.start) + " over " +
                         std::to_string(c.passes) + " passes");
            CInstance* instance = Nth(0);
            ASSERT_NE(instance, nullptr);
            // Turns every alarm off first, so that only the one under test can write to the log.
            for (int32_t& alarm : instance->alarms) alarm = -1;
            instance->alarms[n] = c.start;
            g_log.clear();
            for (int32_t p = 0; p < c.passes; ++p) Runner_AlarmEvents();
            // This constructor makes c.fired copies of the text; with 0 it is an empty list, so no
            // event at all may have run.
            EXPECT_EQ(g_log, std::vector<std::string>(static_cast<size_t>(c.fired), fired));
            EXPECT_EQ(instance->alarms[n], c.end);
        }
    }
}

// ---------------------------------------------------------------------------
// Room boundaries (instances without a sprite: their position counts)

TEST_F(StepPassesTest, OutsideRoomFiresOncePerExitAndIntersectBoundaryEveryPass) {
    // Both events sit on one object, so the log also shows their order within a pass: Outside Room
    // comes before Intersect Boundary.
    const int32_t object = MakeObject({{kEventOther, kOtherOutsideRoom, kOutside},
                                       {kEventOther, kOtherIntersectBoundary, kBoundary}});
    MakeRooms(object, {{50.0f, 50.0f}});
    Start();
    struct Pass {
        float x, y;
        std::vector<std::string> log;
    };
    // The rows build on each other: whether Outside Room runs depends on where the previous pass
    // left the instance, so they cannot be reordered freely.
    const Pass passes[] = {
        {50.0f, 50.0f, {}},
        {150.0f, 50.0f, {"outside 0", "boundary 0"}},  // leaves the 100 x 100 room
        {160.0f, 50.0f, {"boundary 0"}},               // still out: no second Outside Room
        {100.0f, 100.0f, {}},                          // on the edge counts as inside
        {50.0f, -0.5f, {"outside 0", "boundary 0"}},   // out again over the top
        {50.0f, -0.5f, {"boundary 0"}},
        {0.0f, 0.0f, {}},
    };
    CInstance* instance = Nth(0);
    ASSERT_NE(instance, nullptr);
    for (size_t i = 0; i < std::size(passes); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        instance->SetPosition(passes[i].x, passes[i].y);
        g_log.clear();
        Runner_BoundaryEvents();
        EXPECT_EQ(g_log, passes[i].log);
        // The flag is the memory between passes that holds back a second Outside Room. Since
        // Intersect Boundary runs on every pass outside, a log with any entry means that the
        // instance is out.
        EXPECT_EQ((instance->instanceFlags & kInstanceWasOutsideRoom) != 0, !g_log.empty());
    }
}

// ---------------------------------------------------------------------------
// Motion

PathResource* g_line = nullptr;
// The path lookup is a plain function without a context argument, so it reaches the test's path
// through the global g_line. Any index but 0 gives null.
const PathGeometry* FindLine(int32_t index) { return index == 0 ? g_line : nullptr; }

struct PathCase {
    const char* name;
    // What happens at the end of the path; it is passed on as the last argument of StartPath.
    int32_t endAction;
    std::vector<float> xs;  // x after each motion step
    int32_t endOfPathEvents;
    // Path index the instance should be left with: -1 once it has stopped, 0 while it is still
    // following.
    int32_t pathAfter;
};

TEST_F(StepPassesTest, MotionFollowsPathsAndRaisesEndOfPath) {
    const int32_t object = MakeObject({{kEventOther, kOtherEndOfPath, kEndOfPath}});
    // One instance starts on the path's first point; the other, 40 lower, moves by plain speed for
    // comparison. The room is made larger than usual, 400 by 400.
    MakeRooms(object, {{0.0f, 0.0f}, {0.0f, 40.0f}}, 1, 400, 400);
    Start();
    PathResource line;
    line.SetClosed(false);
    line.AddPoint(0.0f, 0.0f, 100.0f);
    line.AddPoint(100.0f, 0.0f, 100.0f);
    g_line = &line;
    // line is a local object, so this lookup is valid just for the length of this test and is
    // undone at the end.
    const PathGeometryLookup old = Path_SetGeometryLookup(FindLine);

    // Length 100 at speed 50: half the path per step.
    const PathCase cases[] = {
        {"stop", 0, {50.0f, 100.0f, 100.0f, 100.0f}, 1, -1},
        {"restart", 1, {50.0f, 0.0f, 50.0f, 0.0f}, 2, 0},
        {"reverse", 3, {50.0f, 100.0f, 50.0f, 0.0f}, 2, 0},
    };
    // All three reach 50 first. "stop" arrives at 100, raises one event and stays. "restart" is
    // put back to 0 on reaching the end, so steps 2 and 4 each raise one. "reverse" turns at 100
    // and arrives back at 0, again two events.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* follower = Nth(0);
        CInstance* mover = Nth(1);
        ASSERT_NE(mover, nullptr);
        follower->StartPath(0, 50.0f, 1.0f, 0.0f, false, c.endAction);
        // The previous case moved it four steps of 3, to x = 12, so it has to go back to 0 before
        // the next one.
        mover->SetPosition(0.0f, 40.0f);
        mover->hspeed = 3.0f;
        mover->vspeed = 0.0f;
        g_log.clear();
        for (size_t step = 0; step < c.xs.size(); ++step) {
            EXPECT_FALSE(Runner_StepMotion(true));
            // Exact comparison works here because every expected position is a whole number that a
            // float holds exactly.
            EXPECT_EQ(follower->x, c.xs[step]) << "step " << step;
            EXPECT_EQ(follower->y, 0.0f);
            // Expected at 3, 6, 9 and 12: one move per step, undisturbed by the other instance's
            // path.
            EXPECT_EQ(mover->x, 3.0f * static_cast<float>(step + 1));
        }
        EXPECT_EQ(g_log, std::vector<std::string>(static_cast<size_t>(c.endOfPathEvents), "path end 0"));
        // The timeline is dereferenced on the next line, so a missing one must end the test here.
        ASSERT_NE(follower->pathTimeline, nullptr);
        EXPECT_EQ(follower->pathTimeline->path_index, c.pathAfter);
        // Following a path leaves no speed behind that would move it twice.
        EXPECT_EQ(follower->hspeed, 0.0f);
        // Path index -1 takes the instance off its path before the next case starts.
        follower->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
    }
    // The old lookup returns before g_line is cleared and line goes out of scope, so nothing can
    // reach the path once it is gone.
    Path_SetGeometryLookup(old);
    g_line = nullptr;
}

// ---------------------------------------------------------------------------
// Transitions with persistent instances

class TransitionsTest : public StepPassesTest {
protected:
    // Starts a game of two rooms with one persistent instance in the first, checks the order of
    // its opening events and clears the log, so that each test sees just what it causes itself.
    void MakeGame() {
        const int32_t keeper = MakeObject({{0, 0, kCreate},
                                           {kEventOther, 2, kGameStart},
                                           {kEventOther, 3, kGameEnd},
                                           {kEventOther, 4, kRoomStart},
                                           {kEventOther, 5, kRoomEnd}},
                                          true);
        MakeRooms(keeper, {{10.0f, 20.0f}}, 2);
        Run_Start();
        EXPECT_EQ(g_log, (std::vector<std::string>{"create 0", "game start 0", "room start 0"}));
        g_log.clear();
        // A failed ASSERT in a helper leaves the helper alone: the calling test would carry on
        // with id_ still 0.
        ASSERT_NE(Nth(0), nullptr);
        id_ = Nth(0)->id;
    }
    int32_t CountInstances() {
        int32_t n = 0;
        // Without a current room the walk starts at null and the count is 0.
        for (CInstance* i = CurrentRoom ? CurrentRoom->activeInstances.first : nullptr; i; i = i->next) ++n;
        return n;
    }
    int32_t id_ = 0;
};

TEST_F(TransitionsTest, ASwitchCarriesThePersistentInstanceWithItsState) {
    MakeGame();
    // The room places the instance at x = 10, so 77 afterwards shows that its state travelled with
    // it.
    Nth(0)->x = 77.0f;
    // Setting PendingRoom only asks for the switch; the TimingWait call after it carries it out.
    PendingRoom = 1;
    TimingWait();
    EXPECT_EQ(Runner_CurrentRoomIndex(), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"room end 0", "room start 0"}));  // no Create in the new room
    ASSERT_EQ(CountInstances(), 1);
    EXPECT_EQ(Nth(0)->id, id_);
    EXPECT_EQ(Nth(0)->x, 77.0f);
    // Nothing is left waiting to be carried: the instance has been handed over to the new room.
    EXPECT_EQ(RoomSwitch_CarriedCount(), 0);
}

TEST_F(TransitionsTest, ARestartEndsTheGameAndStartsTheFirstRoomAfresh) {
    MakeGame();
    // Moving to the second room first gives the restart something to undo: the room index has to
    // return from 1 to 0.
    PendingRoom = 1;
    TimingWait();
    TimingWait();
    TimingWait();
    ASSERT_EQ(Runner_CurrentRoomIndex(), 1);
    // Three calls were made but 2 is expected: the call that changes the room does not show in the
    // count.
    ASSERT_EQ(Runner_Common().frameCounter, 2);
    // Two marks a new game must wipe: x has to be 10 again and alarm 3 back at -1.
    Nth(0)->x = 77.0f;
    Nth(0)->alarms[3] = 9;
    g_log.clear();
    PendingRoom = kPendingRoomRestartGame;
    TimingWait();
    // The game end sees every instance; the persistent one is taken along as
    // a copy like at any room end, but a new game drops what was carried: it
    // is made again from the first room, with its Create and Game Start.
    EXPECT_EQ(g_log, (std::vector<std::string>{"room end 0", "game end 0", "create 0", "game start 0",
                                               "room start 0"}));
    // The request has to be used up, or the next TimingWait would restart the game again.
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    EXPECT_EQ(Runner_CurrentRoomIndex(), 0);
    EXPECT_EQ(RoomSwitch_CarriedCount(), 0);
    ASSERT_EQ(CountInstances(), 1);
    // The remade instance has the same id as the old one, so the id cannot tell them apart; the
    // position and the alarm checked next do.
    EXPECT_EQ(Nth(0)->id, id_);
    EXPECT_EQ(Nth(0)->x, 10.0f);
    EXPECT_EQ(Nth(0)->alarms[3], -1);
    EXPECT_EQ(Runner_Common().frameCounter, 0);
    g_log.clear();
    TimingWait();  // and the new game runs its frames
    // The count runs on from the reset value of 0, and the room is still the first.
    EXPECT_EQ(Runner_Common().frameCounter, 1);
    EXPECT_EQ(Runner_CurrentRoomIndex(), 0);
}

}  // namespace step_passes
