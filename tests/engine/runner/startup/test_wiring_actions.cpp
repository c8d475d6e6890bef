// The drag-and-drop action built-ins through the real start-up on a small
// game: the relative flag, creation, score and lives with their events, the
// question actions as tables, motion, the particle slots, and the messages of
// bad arguments. Each test's actor runs its actions in its Create event.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/builtins/ActionBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/system/OSQueries.h"
#include "engine/variable/GameStateVariables.h"

namespace wiring_actions {

// Calls the registered action by name with the instance as self and other.
ScriptValue Action(const char* name, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    // The expectation on the lookup records a failure but does not stop the helper. Because
    // routine starts as null, an entry that fills in nothing is skipped and the caller gets the
    // -99 result.
    int index = -1;
    EXPECT_TRUE(Function_FindIndex(name, &index)) << name;
    std::vector<ScriptValue> values;
    for (const builtincall::Arg& a : args) values.push_back(a.ToValue());
    ScriptValue result;
    result.InitUnset();
    // -99 marks an action that wrote no result. No expected value in these tests equals it, so a
    // routine that does nothing cannot pass for one that answered 0 or 1.
    result.SetReal(-99.0);
    const char* found = nullptr;
    BuiltinRoutine routine = nullptr;
    int argCount = 0;
    Function_GetEntry(index, &found, &routine, &argCount);
    if (routine) routine(result, self, self, static_cast<int>(values.size()), values.data());
    // The argument values belong to this helper and are freed once the routine has returned; the
    // result passes to the caller.
    for (ScriptValue& v : values) v.Free();
    return result;
}

// Reduces the result to a double. A result that is not a real also becomes -99, and the number is
// read out before the value is freed.
double ActionReal(const char* name, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    ScriptValue r = Action(name, self, args);
    const double d = r.Kind() == kKindReal ? r.real : -99.0;
    r.Free();
    return d;
}

// The event table takes plain functions, which cannot carry captures, so a test's body reaches the
// Create event through this global. A test must assign it before Run().
std::function<void(CInstance*)> g_onCreate;
void RunOnCreate(CInstance* self, CInstance*) {
    if (g_onCreate) g_onCreate(self);
}
// Ends the game with code 0 in the actor's first Step event, after its Create event has done the
// work. That code is what the tests expect back from Run().
void EndAfterOneStep(CInstance*, CInstance*) { rungame::EndGame(0); }

// A snapshot taken inside the new instance's Create event, so it shows the values the creating
// action had already set by then and not those of a later step.
struct Created {
    float x, y, speed, direction;
};
std::vector<Created> g_created;
void RecordCreated(CInstance* self, CInstance*) { g_created.push_back({self->x, self->y, self->speed, self->direction}); }

// Counts of the two events heard by the watcher object. They are globals because the handlers are
// plain functions, and SetUp puts them back to 0 for each test.
int g_noLives = 0;
int g_noHealth = 0;
void CountNoLives(CInstance*, CInstance*) { ++g_noLives; }
void CountNoHealth(CInstance*, CInstance*) { ++g_noHealth; }

class ActionWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_onCreate = nullptr;
        g_created.clear();
        g_noLives = g_noHealth = 0;
    }
    void TearDown() override {
        // The stored lambda captures locals of the test body by reference, and those are gone by
        // now. Dropping it before the base teardown means a late Create event could not call into
        // them.
        g_onCreate = nullptr;
        RunnerGameTest::TearDown();
    }
    // A 320 x 240 room with a solid 16 x 16 wall at (200, 100), a watcher of
    // the no-lives and no-health events, and the actor (16 x 16) at (100, 50).
    void BuildRoom() {
        // The order of the Add calls fixes the resource indices that the tests write as bare
        // numbers: sprite 0 is the box, object 0 the wall, object 1 the target. Inserting an
        // object earlier shifts them.
        AddSprite("s_box", 16, 16);
        ObjectDesc& wall = AddObject("o_wall");
        wall.sprite = ResourceRef("s_box");
        wall.solid = true;
        // The target is never placed in the room, so an entry in g_created can only come from a
        // creation action.
        AddObject("o_target", {{kEventCreate, 0, RecordCreated}});
        AddObject("o_watcher", {{kEventOther, 6, CountNoLives}, {kEventOther, 9, CountNoHealth}});
        AddObject("o_actor", {{kEventCreate, 0, RunOnCreate}, {kEventStep, 0, EndAfterOneStep}})
            .sprite = ResourceRef("s_box");
        RoomDesc& room = AddRoom("r_actions", 320, 240);
        Place(room, "o_wall", 200, 100);
        Place(room, "o_watcher", 0, 0);
        // The actor's Create event already asks about the wall and sets off the watcher's events,
        // so both are placed ahead of it.
        Place(room, "o_actor", 100, 50);
    }
    int32_t Object(const char* name) { return IndexOf(resources.objects, name); }
};

TEST_F(ActionWiring, EveryActionNameIsRegisteredAtStartUp) {
    std::vector<std::string> missing;
    // Starts at -1 and is set to 0 inside the Create event, so a handler that never ran shows up
    // as -1 and not as an empty table.
    int count = -1;
    g_onCreate = [&](CInstance*) {
        count = 0;
        for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
            if (std::strncmp(g_BuiltinTable.entries[i].name, "action_", 7) == 0) {
                ++count;
                if (!g_BuiltinTable.entries[i].routine) missing.emplace_back(g_BuiltinTable.entries[i].name);
            }
        }
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    // The count is exact: registering or removing a built-in whose name starts with action_ means
    // changing this number too.
    EXPECT_EQ(count, 136);
    // The message after the arrows is evaluated only when the expectation fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST_F(ActionWiring, RelativeCreationAndScoreAddToTheCallersValues) {
    const int32_t target = 1;  // o_target, the second object
    double relativeSeen = -1;
    g_onCreate = [&](CInstance* self) {
        // From here on, places are offsets from the actor at (100, 50): (10, 0) gives (110, 50)
        // and (-20, 5) gives (80, 55).
        Action("action_set_relative", self, {1});
        relativeSeen = rungame::ReadBuiltIn(self, "argument_relative");
        Action("action_create_object", self, {target, 10, 0});
        Action("action_create_object_motion", self, {target, -20, 5, 3, 90});
        // No object has index 999. The call must log its message and create nothing, which is why
        // three instances are expected from four creation calls.
        Action("action_create_object", self, {999, 0, 0});
        Action("action_set_score", self, {5});
        Action("action_set_score", self, {5});
        Action("action_set_relative", self, {0});
        // The same arguments as the first creation, now with the flag off: x is 10 itself and no
        // longer 100 + 10.
        Action("action_create_object", self, {target, 10, 0});
    };
    BuildRoom();
    // The lambda uses the literal index 1, so this confirms it against the name before the game
    // runs.
    ASSERT_EQ(Object("o_target"), target);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(relativeSeen, 1.0);
    // An assertion and not an expectation, because the lines below index the vector and must not
    // run if it is shorter.
    ASSERT_EQ(g_created.size(), 3u);
    EXPECT_EQ(g_created[0].x, 110.0f);
    EXPECT_EQ(g_created[0].y, 50.0f);
    // The moving form's motion is set before its Create event runs.
    EXPECT_EQ(g_created[1].x, 80.0f);
    EXPECT_EQ(g_created[1].y, 55.0f);
    EXPECT_FLOAT_EQ(g_created[1].speed, 3.0f);
    EXPECT_FLOAT_EQ(g_created[1].direction, 90.0f);
    EXPECT_EQ(g_created[2].x, 10.0f);
    EXPECT_NE(output.find("Creating instance for non-existing object: 999"), std::string::npos) << output;
}

TEST_F(ActionWiring, LivesAndHealthRunTheirEventsOnceWhenTheyRunOut) {
    int32_t scoreAfter = -1;
    g_onCreate = [&](CInstance* self) {
        Action("action_set_relative", self, {1});
        Action("action_set_score", self, {5});
        // Read straight after the relative call: 5 added to a starting score of 0.
        scoreAfter = g_GameState.score;
        Action("action_set_relative", self, {0});
        // Lives go 3, 0, 0. The first 0 takes them from above zero to zero and runs the event; the
        // second finds them already used up and must not run it again.
        Action("action_set_life", self, {3});
        Action("action_set_life", self, {0});
        Action("action_set_life", self, {0});
        Action("action_set_health", self, {10.5});
        Action("action_set_relative", self, {1});
        // With the flag on, 10.5 - 10.5 is exactly 0 and runs the event. The next call takes
        // health to -1, but it was already at zero, so the count stays at 1.
        Action("action_set_health", self, {-10.5});
        Action("action_set_health", self, {-1});
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(scoreAfter, 5);
    EXPECT_EQ(g_noLives, 1);
    EXPECT_EQ(g_noHealth, 1);
}

struct QuestionCase {
    const char* action;
    std::vector<builtincall::Arg> args;
    // A double and not a bool, because action_if hands its argument back as it is: 3 in gives 3
    // out.
    double expected;
};

TEST_F(ActionWiring, QuestionsAnswerOneOrZero) {
    // Score 7, lives 2, health 50 when the table runs; the actor at (100, 50).
    const int32_t wall = 0;
    // For score, lives and health the game's value is the left side: score 7 with {8, 1} asks
    // whether 7 is less than 8. Code 0 tests for equality, 1 for less and 2 for greater; 3 also
    // accepts equal values, and the unlisted code 5 still answers 1 for equal lives. Numbers
    // 0.0000001 apart count as equal. The dice rows use 1 and 0.25, where the answer is certain,
    // so no row depends on chance. For alignment, 100 and 50 divide by 50 and 25, while 100 leaves
    // 4 over 32.
    const std::vector<QuestionCase> cases = {
        {"action_if", {3}, 3},
        {"action_if_variable", {1, 2, 1}, 1},
        {"action_if_variable", {2, 1, 1}, 0},
        {"action_if_variable", {2, 1, 2}, 1},
        {"action_if_variable", {2, 2, 3}, 1},
        {"action_if_variable", {1, 2, 4}, 0},
        {"action_if_variable", {"a", "a", 0}, 1},
        {"action_if_variable", {1, 1.0000001, 0}, 1},
        {"action_if_score", {8, 1}, 1},
        {"action_if_score", {7, 1}, 0},
        {"action_if_score", {6, 2}, 1},
        {"action_if_score", {7, 0}, 1},
        {"action_if_life", {2, 5}, 1},
        {"action_if_health", {50, 2}, 0},
        {"action_if_number", {wall, 1, 0}, 1},
        {"action_if_number", {wall, 0, 2}, 1},
        {"action_if_number", {wall, 1, 1}, 0},
        {"action_if_dice", {1}, 1},
        {"action_if_dice", {0.25}, 1},
        {"action_if_aligned", {50, 25}, 1},
        {"action_if_aligned", {0, 0}, 1},
        {"action_if_aligned", {32, 0}, 0},
        {"action_if_collision", {200, 100, 0}, 1},
        {"action_if_collision", {0, 200, 0}, 0},
        {"action_if_collision", {195, 95, 1}, 1},
        {"action_if_empty", {200, 100, 0}, 0},
        {"action_if_empty", {0, 200, 1}, 1},
        {"action_if_object", {wall, 195, 95}, 1},
        {"action_if_object", {wall, 150, 95}, 0},
        {"action_if_next_room", {}, 0},
        {"action_if_previous_room", {}, 0},
        {"action_if_sound", {42}, 0},
        {"action_cd_present", {}, 0},
        {"action_cd_playing", {}, 0},
    };
    std::vector<double> got;
    // The collision rows follow from the boxes: the actor moved to (195, 95) spans x 195 to 211
    // and overlaps the wall that begins at 200, while at x 150 it ends at 166 and misses. With a
    // single room there is neither a next nor a previous one.
    g_onCreate = [&](CInstance* self) {
        g_GameState.score = 7;
        g_GameState.lives = 2;
        g_GameState.health = 50;
        // Answers are appended in table order, so got[i] belongs to cases[i]; the size check after
        // the run guards that pairing.
        for (const QuestionCase& c : cases) got.push_back(ActionReal(c.action, self, c.args));
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].expected) << i << ": " << cases[i].action;
}

TEST_F(ActionWiring, RelativePlacesAreOffsetsFromTheCaller) {
    double collision = -1, empty = -1, object = -1;
    g_onCreate = [&](CInstance* self) {
        Action("action_set_relative", self, {1});
        // The offset (100, 50) from the actor at (100, 50) is (200, 100), exactly the wall's
        // place. Taken as absolute it would be the actor's own place, away from the wall, and all
        // three answers would flip.
        collision = ActionReal("action_if_collision", self, {100, 50, 0});
        empty = ActionReal("action_if_empty", self, {100, 50, 0});
        object = ActionReal("action_if_object", self, {0, 100, 50});
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(collision, 1.0);
    EXPECT_EQ(empty, 0.0);
    EXPECT_EQ(object, 1.0);
}

TEST_F(ActionWiring, MotionActionsSetTheInstancesMotion) {
    // Both forms of the motion are kept, since setting speed and direction also changes hspeed and
    // vspeed, and the reverse.
    struct Motion {
        float speed, direction, hspeed, vspeed;
    };
    Motion stopped{}, reversed{}, relativeMotion{};
    double pathSpeed = -1, alarm = -1, gravity = -1, gravityDirection = -1, friction = -1;
    float movedX = 0, movedY = 0, startX = 0;
    g_onCreate = [&](CInstance* self) {
        // Gives the actor a real motion first, so that the zero speed and direction after the next
        // call can only be the work of action_move.
        Action("action_set_motion", self, {45, 5});
        Action("action_move", self, {"000010000", 4});
        stopped = {self->speed, self->direction, self->hspeed, self->vspeed};
        // One character short of the nine used above, so the call must log its wrong argument
        // message.
        Action("action_move", self, {"00001000", 4});
        Action("action_set_hspeed", self, {3});
        Action("action_set_vspeed", self, {-2});
        // Reversing flips the sign of one component at a time: (3, -2) becomes (-3, 2).
        Action("action_reverse_xdir", self);
        Action("action_reverse_ydir", self);
        reversed = {self->speed, self->direction, self->hspeed, self->vspeed};
        Action("action_set_relative", self, {1});
        // Relative values are added to the reversed motion: -3 + 1 gives -2, and adding 0 leaves
        // the vertical 2 alone.
        Action("action_set_hspeed", self, {1});
        Action("action_set_vspeed", self, {0});
        relativeMotion = {self->speed, self->direction, self->hspeed, self->vspeed};
        Action("action_path_speed", self, {2});
        pathSpeed = rungame::ReadBuiltIn(self, "path_speed");
        Action("action_set_alarm", self, {10, 3});  // the alarm is -1: not added
        // The second call finds the alarm at 10 and adds 5, giving 15. Had the idle -1 been
        // counted in the first call, the sum would be 14.
        Action("action_set_alarm", self, {5, 3});
        alarm = rungame::ReadBuiltIn(self, "alarm", 3);
        // The flag applies to both arguments: direction 270 + 10 gives 280, and strength 0 + 0.5
        // gives 0.5.
        Action("action_set_gravity", self, {10, 0.5});
        gravity = rungame::ReadBuiltIn(self, "gravity");
        gravityDirection = rungame::ReadBuiltIn(self, "gravity_direction");
        Action("action_set_friction", self, {0.25});
        // Called twice with the same value to show the adding: 0.25 + 0.25 is 0.5.
        Action("action_set_friction", self, {0.25});
        friction = rungame::ReadBuiltIn(self, "friction");
        Action("action_move_to", self, {5, -5});
        movedX = self->x;
        movedY = self->y;
        Action("action_set_relative", self, {0});
        Action("action_move_start", self);
        startX = self->x;
        // The flag must be off by now; with it on, setting 0 would add nothing and the actor would
        // keep its speed.
        Action("action_set_hspeed", self, {0});
        Action("action_set_vspeed", self, {0});
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(stopped.speed, 0.0f);
    EXPECT_EQ(stopped.direction, 0.0f);
    EXPECT_NE(output.find("Wrong argument to action_move()."), std::string::npos) << output;
    EXPECT_FLOAT_EQ(reversed.hspeed, -3.0f);
    EXPECT_FLOAT_EQ(reversed.vspeed, 2.0f);
    EXPECT_FLOAT_EQ(relativeMotion.hspeed, -2.0f);
    EXPECT_FLOAT_EQ(relativeMotion.vspeed, 2.0f);
    EXPECT_EQ(pathSpeed, 2.0);
    EXPECT_EQ(alarm, 15.0);
    EXPECT_FLOAT_EQ(static_cast<float>(gravity), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(gravityDirection), 280.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(friction), 0.5f);
    EXPECT_EQ(movedX, 105.0f);
    EXPECT_EQ(movedY, 45.0f);
    EXPECT_EQ(startX, 100.0f);
}

// A speed of 0.0001 (as a float, just below the decimal) is within 0.0001 of
// 0, so it snaps: written as a script writes speed, hspeed or vspeed, and
// through motion_set, whatever it drives comes out 0. 0.0002 stays.
TEST_F(ActionWiring, ASpeedOfOneTenThousandthSnapsToRest) {
    struct Seen {
        float hspeed, vspeed, speed;
    };
    std::vector<Seen> seen;
    g_onCreate = [&](CInstance* self) {
        // Takes one entry per case, so the indices checked after the run follow the order of these
        // calls.
        const auto note = [&] { seen.push_back({self->hspeed, self->vspeed, self->speed}); };
        rungame::WriteBuiltIn(self, "speed", 0.0001);
        note();
        // Back to rest between cases, so that a leftover from one write cannot show up in the next
        // snapshot.
        rungame::WriteBuiltIn(self, "speed", 0);
        rungame::WriteBuiltIn(self, "hspeed", 0.0001);
        note();
        rungame::WriteBuiltIn(self, "hspeed", 0);
        rungame::WriteBuiltIn(self, "vspeed", -0.0001);
        note();
        rungame::WriteBuiltIn(self, "vspeed", 0);
        // The helper looks a name up among all registered built-ins, so it can call motion_set
        // although that is not an action.
        ActionReal("motion_set", self, {90, 0.0001});
        note();
        rungame::WriteBuiltIn(self, "speed", 0);
        // The direction is still 90 from motion_set, so the speed goes wholly into vspeed,
        // negative because y grows downwards.
        rungame::WriteBuiltIn(self, "speed", 0.0002);
        note();
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(seen.size(), 5u);
    const float tiny = 0.0001f;
    EXPECT_EQ(seen[0].speed, tiny) << "speed itself is as written";
    EXPECT_EQ(seen[0].hspeed, 0.0f);
    EXPECT_EQ(seen[0].vspeed, 0.0f);
    // The value written is kept as it is and only the one derived from it snaps: a tiny hspeed
    // stays, while the speed computed from it is 0.
    EXPECT_EQ(seen[1].hspeed, tiny);
    EXPECT_EQ(seen[1].speed, 0.0f);
    EXPECT_EQ(seen[2].vspeed, -tiny);
    EXPECT_EQ(seen[2].speed, 0.0f);
    EXPECT_EQ(seen[3].hspeed, 0.0f);
    EXPECT_EQ(seen[3].vspeed, 0.0f);
    EXPECT_EQ(seen[4].vspeed, -0.0002f) << "motion_set left the direction at 90";
}

TEST_F(ActionWiring, SpriteAndTimeLineActionsSetTheInstancesFields) {
    struct Seen {
        float xscale = 0, yscale = 0, angle = 0, index = 0, speed = 0;
        // The starting values are the opposite of the expected ones, so a handler that never ran
        // fails the checks.
        bool identityAfterTransform = true, identityAfterReset = false;
        uint32_t flagsSet = 0, flagsHeld = 0, flagsStopped = 0;
        float position = -9, timelineSpeed = -9, relativePosition = -9;
        double noButton = -9, leftButton = -9;
    } seen;
    g_onCreate = [&](CInstance* self) {
        Action("action_sprite_set", self, {0, 2, 0.5});
        seen.index = self->image_index;
        seen.speed = self->image_speed;
        Action("action_sprite_transform", self, {2, 3, 30, 3});
        seen.xscale = self->image_xscale;
        seen.yscale = self->image_yscale;
        seen.angle = self->image_angle;
        // White at full alpha keeps the colour from clearing the identity flag, so only the scales
        // and the angle can have done it.
        Action("action_sprite_colour", self, {0xFFFFFF, 1});
        seen.identityAfterTransform = (self->instanceFlags & kInstanceIdentityTransform) != 0;
        Action("action_sprite_transform", self, {1, 1, 0, 0});
        Action("action_sprite_colour", self, {0xFFFFFF, 1});
        seen.identityAfterReset = (self->instanceFlags & kInstanceIdentityTransform) != 0;
        // BuildRoom adds no timeline, so this tests the instance's own fields. The third argument
        // 0 starts it running and 1 holds it; the fourth loops only when it is 1.
        Action("action_timeline_set", self, {0, 4, 0, 1});
        seen.flagsSet = self->instanceFlags & (kInstanceTimelineRunning | kInstanceTimelineLoops);
        Action("action_timeline_set", self, {0, 4, 1, 2});
        seen.flagsHeld = self->instanceFlags & (kInstanceTimelineRunning | kInstanceTimelineLoops);
        Action("action_set_relative", self, {1});
        // Adds to the position 4 set above: 4 + 3 is 7. The speed below goes the same way, 1 + 1
        // giving 2.
        Action("action_set_timeline_position", self, {3});
        seen.relativePosition = self->pathTimeline->timeline_position;
        Action("action_set_timeline_speed", self, {1});
        seen.timelineSpeed = self->pathTimeline->timeline_speed;
        Action("action_set_relative", self, {0});
        Action("action_timeline_start", self);
        // Stopping clears the running flag and also takes the position from 7 back to 0.
        Action("action_timeline_stop", self);
        seen.flagsStopped = self->instanceFlags & kInstanceTimelineRunning;
        seen.position = self->pathTimeline->timeline_position;
        seen.noButton = ActionReal("action_if_mouse", self, {0});
        seen.leftButton = ActionReal("action_if_mouse", self, {1});
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(seen.index, 2.0f);
    EXPECT_EQ(seen.speed, 0.5f);
    EXPECT_EQ(seen.xscale, -2.0f);  // mirror 3 negates both scales
    EXPECT_EQ(seen.yscale, -3.0f);
    EXPECT_EQ(seen.angle, 30.0f);
    EXPECT_FALSE(seen.identityAfterTransform);
    EXPECT_TRUE(seen.identityAfterReset);
    EXPECT_EQ(seen.flagsSet, kInstanceTimelineRunning | kInstanceTimelineLoops);
    EXPECT_EQ(seen.flagsHeld, 0u);  // held, and a loop value other than 1
    EXPECT_EQ(seen.relativePosition, 7.0f);
    EXPECT_EQ(seen.timelineSpeed, 2.0f);
    EXPECT_EQ(seen.flagsStopped, 0u);
    EXPECT_EQ(seen.position, 0.0f);
    EXPECT_EQ(seen.noButton, 1.0);  // no button is down in a headless run
    EXPECT_EQ(seen.leftButton, 0.0);
}

TEST_F(ActionWiring, MoveRandomInARoomNarrowerThanTheSpriteKeepsTheMinimum) {
    // The actor is placed at (50, 40) and these start at -1, so neither an action that did nothing
    // nor a handler that never ran can give the expected 0.
    float x = -1, y = -1;
    g_onCreate = [&](CInstance* self) {
        Action("action_move_random", self, {0, 0});
        x = self->x;
        y = self->y;
    };
    // The box is wider and higher than the room: the range is empty (negative).
    AddSprite("s_big", 330, 250);
    AddObject("o_actor", {{kEventCreate, 0, RunOnCreate}, {kEventStep, 0, EndAfterOneStep}}).sprite =
        ResourceRef("s_big");
    // The free range is 320 - 330 = -10 across and 240 - 250 = -10 down, so there is no place to
    // draw from and the minimum 0 is kept.
    RoomDesc& room = AddRoom("r_small", 320, 240);
    Place(room, "o_actor", 50, 40);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(ActionWiring, MoveRandomSnapsInsideTheRoom) {
    std::vector<std::pair<float, float>> places;
    g_onCreate = [&](CInstance* self) {
        // The place is random, so several draws are checked against the rule and not against fixed
        // values.
        for (int i = 0; i < 20; ++i) {
            Action("action_move_random", self, {32, 16});
            places.emplace_back(self->x, self->y);
        }
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    for (const auto& [x, y] : places) {
        // The comparison with 0 can be exact, because whole numbers of this size have exact
        // floats. A 16 wide box may start at 304 at most, so the largest snapped x is 288; down
        // the room 224 fits exactly.
        EXPECT_EQ(std::fmod(x, 32.0f), 0.0f) << x;
        EXPECT_EQ(std::fmod(y, 16.0f), 0.0f) << y;
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x + 16, 320.0f);
        EXPECT_LE(y + 16, 240.0f);
    }
}

TEST_F(ActionWiring, ParticleSlotsStartAtZeroAndAreEmptiedBySystemCreation) {
    struct Seen {
        // -9 differs from both slot states under test, 0 before any system exists and -1 for an
        // emptied slot, so an unset field is told apart from a real answer.
        int32_t slotBefore = -9, typesBefore = -9, typesAfterFirst = -9;
        int32_t system = -9, slotAfterCreate = -9, newType = -9, emitter = -9, particles = -9;
        int32_t typesBeforeOutside = -9, typesAfterOutside = -9, emitterOutside = -9;
    } seen;
    g_onCreate = [&](CInstance* self) {
        seen.typesBefore = ParticleType_CountLive();
        seen.slotBefore = Action_TypeSlot(0);
        // Before any system creation the slots hold 0: type 0 is used, none is made.
        Action("action_parttype_life", self, {0, 10, 20});
        seen.typesAfterFirst = ParticleType_CountLive();
        // Creating the system turns the slots from 0 to -1. From here a burst from an emitter slot
        // that was never filled is refused with a message.
        Action("action_partsyst_create", self, {5});
        seen.system = Action_ParticleSystem();
        seen.slotAfterCreate = Action_TypeSlot(0);
        Action("action_partemit_burst", self, {2, 0, 5});  // never created
        Action("action_parttype_create", self, {0, 0, -1, 1, 1, 0});
        seen.newType = Action_TypeSlot(0);
        Action("action_parttype_life", self, {0, 30, 30});
        Action("action_partemit_create", self, {2, 0, 10, 20, 10, 20});
        seen.emitter = Action_EmitterSlot(2);
        // Slot 2 now holds an emitter, so the burst adds its 5 particles. A total of exactly 5
        // also shows that the refused burst added none.
        Action("action_partemit_burst", self, {2, 0, 5});
        seen.particles = ParticleSystem_CountParticles(seen.system);
        // Slots outside 0..15 do nothing.
        seen.typesBeforeOutside = ParticleType_CountLive();
        // 16 and -1 are the first values past either end of the slot range. In the last burst the
        // emitter slot is good and the type slot 99 is not.
        Action("action_parttype_create", self, {16, 0, -1, 1, 1, 0});
        Action("action_parttype_life", self, {-1, 1, 1});
        Action("action_partemit_create", self, {16, 0, 0, 1, 0, 1});
        Action("action_partemit_burst", self, {-1, 0, 5});
        Action("action_partemit_burst", self, {2, 99, 5});
        seen.typesAfterOutside = ParticleType_CountLive();
        seen.emitterOutside = Action_EmitterSlot(16);
        Action("action_partsyst_clear", self);
        Action("action_partsyst_destroy", self);
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(seen.slotBefore, 0);
    EXPECT_EQ(seen.typesAfterFirst, seen.typesBefore);
    EXPECT_GE(seen.system, 0);
    EXPECT_EQ(seen.slotAfterCreate, -1);
    EXPECT_NE(output.find("The particle emitter must first be created."), std::string::npos) << output;
    EXPECT_GE(seen.newType, 0);
    EXPECT_GE(seen.emitter, 0);
    EXPECT_EQ(seen.particles, 5);
    EXPECT_EQ(seen.typesAfterOutside, seen.typesBeforeOutside);
    EXPECT_EQ(seen.emitterOutside, -1);
    EXPECT_EQ(Action_ParticleSystem(), -1);
}

std::vector<std::string> g_opened;
bool g_openerWorks = true;
bool FakeOpener(const char* address) {
    // The address is noted before the outcome is returned, so an attempt that then fails is still
    // counted as having reached the opener.
    g_opened.emplace_back(address);
    return g_openerWorks;
}

TEST_F(ActionWiring, WebpageOpensOnlyWhatUrlOpenOpensAndSleepNeverWaitsForANegativeTime) {
    g_opened.clear();
    g_openerWorks = true;
    // Puts the fake in place so that no browser is started, and keeps the earlier launcher to be
    // put back after the run.
    const OSUrlLauncher previous = OS_SetUrlLauncher(FakeOpener);
    double sleptSeconds = -1;
    g_onCreate = [&](CInstance* self) {
        Action("action_webpage", self, {"https://example.invalid/page"});
        Action("action_webpage", self, {""});
        // A number is not an address: it must fail without reaching the opener, so g_opened does
        // not grow.
        Action("action_webpage", self, {3});
        g_openerWorks = false;
        Action("action_webpage", self, {"https://example.invalid/other"});
        // The steady clock is not moved by changes to the system time. A real wait of 5000
        // milliseconds would far exceed the two seconds allowed below.
        const auto start = std::chrono::steady_clock::now();
        Action("action_sleep", self, {-5000, 0});
        sleptSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    OS_SetUrlLauncher(previous);
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0], "https://example.invalid/page");
    size_t failures = 0;
    // Each search starts one character after the last hit, so repeated messages are counted one by
    // one until none is left.
    for (size_t at = output.find("Failed to open the webpage."); at != std::string::npos;
         at = output.find("Failed to open the webpage.", at + 1))
        ++failures;
    EXPECT_EQ(failures, 3u) << output;  // the empty address, the number and the failed opener
    EXPECT_LT(sleptSeconds, 2.0);
}

TEST_F(ActionWiring, BadResourcesAndMissingSoundsAreReported) {
    g_onCreate = [&](CInstance* self) {
        Action("action_draw_sprite", self, {999, 0, 0, -1});
        Action("action_draw_background", self, {999, 0, 0, 0});
        Action("action_sound", self, {999, 0});
        Action("action_end_sound", self, {999});
        Action("action_replace_sprite", self, {999, "nothing.png", 1});
        // Sprite 0 exists, so the call gets past the resource check and fails on the file instead;
        // the call before it stops at the resource.
        Action("action_replace_sprite", self, {0, "no_such_file.png", 1});
        Action("action_draw_life_images", self, {0, 0, 999});
    };
    BuildRoom();
    ASSERT_EQ(Run(), 0) << output;
    for (const char* text : {"Trying to draw a non-existing sprite.", "Trying to draw a non-existing background.",
                             "Trying to replace non-existing resource.", "File does not exist."})
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
}

// Uses no fixture, because both colour functions are called directly and need no running game.
TEST(ActionColourTables, HealthBarColoursFollowTheirIndexTables) {
    struct Case {
        int32_t index;
        uint32_t low, middle, high;
    };
    // Bars 0 and 1 have three different colours, the others listed one colour for all three parts.
    // Index 17 is the last with a colour; 18 and -1 lie outside and give 0.
    const Case bars[] = {
        {0, 0x0000FF, 0x00FFFF, 0x00FF00}, {1, 0x000000, 0x808080, 0xFFFFFF}, {2, 0, 0, 0},
        {3, 0x808080, 0x808080, 0x808080}, {4, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0}, {6, 0x000080, 0x000080, 0x000080},
        {12, 0x0000FF, 0x0000FF, 0x0000FF}, {17, 0xFFFF00, 0xFFFF00, 0xFFFF00}, {18, 0, 0, 0},
        {-1, 0, 0, 0},
    };
    for (const Case& c : bars) {
        // Starts at 1, a value not in the table, so an expected 0 has to be written by the
        // function.
        uint32_t low = 1, middle = 1, high = 1;
        Action_HealthBarColours(c.index, low, middle, high);
        EXPECT_EQ(low, c.low) << c.index;
        EXPECT_EQ(middle, c.middle) << c.index;
        EXPECT_EQ(high, c.high) << c.index;
    }
    // The background table runs one index behind the bar table: 0x000080 is bar 6 but background
    // 5, and 0xFFFF00 is bar 17 but background 16. So 17 is already out of range here and gives 0.
    const std::pair<int32_t, uint32_t> backs[] = {{0, 0},         {1, 0},         {2, 0x808080}, {4, 0xFFFFFF},
                                                  {5, 0x000080},  {8, 0x800000},  {11, 0x0000FF}, {16, 0xFFFF00},
                                                  {17, 0},        {-3, 0}};
    for (const auto& [index, colour] : backs) EXPECT_EQ(Action_HealthBackColour(index), colour) << index;
}

}  // namespace wiring_actions
