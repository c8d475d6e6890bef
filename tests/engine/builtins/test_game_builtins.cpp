// The game module's registrar (every name in its order with its argument
// count) and the game and room built-ins: game_end, room_next and
// room_previous over the room order, sleep on a fake clock, the transition stubs.
#include "engine/builtins/GameBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_game_builtins {

using namespace game_builtins;
using builtincall::RoutineOf;
using builtincall::Row;

// The module's names in their order, as a game without layers has them.
const Row kRegistered[] = {
    {"move_random", 2}, {"place_free", 2}, {"place_empty", 2}, {"place_meeting", 3}, {"place_snapped", 2},
    {"move_snap", 2}, {"move_towards_point", 3}, {"move_contact", 1}, {"move_contact_solid", 2},
    {"move_contact_all", 2}, {"move_outside_solid", 2}, {"move_outside_all", 2}, {"move_bounce", 1},
    {"move_bounce_solid", 1}, {"move_bounce_all", 1}, {"move_wrap", 3}, {"motion_set", 2}, {"motion_add", 2},
    {"distance_to_point", 2}, {"distance_to_object", 1}, {"path_start", 4}, {"path_end", 0},
    {"mp_linear_step", 4}, {"mp_linear_path", 5}, {"mp_linear_step_object", 4}, {"mp_linear_path_object", 5},
    {"mp_potential_settings", 4}, {"mp_potential_step", 4}, {"mp_potential_path", 6},
    {"mp_potential_step_object", 4}, {"mp_potential_path_object", 6}, {"mp_grid_create", 6},
    {"mp_grid_destroy", 1}, {"mp_grid_clear_all", 1}, {"mp_grid_clear_cell", 3}, {"mp_grid_clear_rectangle", 5},
    {"mp_grid_add_cell", 3}, {"mp_grid_get_cell", 3}, {"mp_grid_add_rectangle", 5}, {"mp_grid_add_instances", 3},
    {"mp_grid_path", 7}, {"mp_grid_draw", 1}, {"mp_grid_to_ds_grid", 2}, {"collision_point", 5},
    {"collision_point_list", 7}, {"collision_rectangle", 7}, {"collision_rectangle_list", 9},
    {"collision_circle", 6}, {"collision_circle_list", 8}, {"collision_ellipse", 7}, {"collision_ellipse_list", 9},
    {"collision_line", 7}, {"collision_line_list", 9}, {"instance_find", 2}, {"instance_exists", 1},
    {"instance_number", 1}, {"instance_position", 3}, {"instance_position_list", 5}, {"instance_nearest", 3},
    {"instance_furthest", 3}, {"instance_place", 3}, {"instance_place_list", 5}, {"instance_create", 3},
    {"instance_create_depth", 4}, {"instance_create_layer", 4}, {"instance_copy", 1}, {"instance_change", 2},
    {"instance_destroy", -1}, {"position_empty", 2}, {"position_meeting", 3}, {"position_destroy", 2},
    {"position_change", 4}, {"instance_id_get", 1}, {"instance_deactivate_all", 1},
    {"instance_deactivate_object", 1}, {"instance_deactivate_region", 6}, {"instance_activate_all", 0},
    {"instance_activate_object", 1}, {"instance_activate_region", 5}, {"instance_deactivate_region_special", 8},
    {"room_goto", 1}, {"room_goto_previous", 0}, {"room_goto_next", 0}, {"room_previous", 1}, {"room_next", 1},
    {"room_restart", 0}, {"game_end", -1}, {"game_restart", 0}, {"game_load", 1}, {"game_save", 1},
    {"game_save_buffer", 1}, {"game_load_buffer", 1}, {"transition_define", 2}, {"transition_exists", 1},
    {"sleep", 1}, {"point_in_rectangle", 6}, {"point_in_triangle", 8}, {"point_in_circle", 5},
    {"rectangle_in_rectangle", 8}, {"rectangle_in_triangle", 10}, {"rectangle_in_circle", 7},
};

// The tests share process-wide state: the built-in table, the room list and order, g_ExitCode,
// PendingRoom and the game's end state. Both SetUp and TearDown reset these, so no test depends on
// what ran before it and nothing set here stays behind for a later suite.
class GameBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        // The table has to be empty before a test registers into it, because the registration test
        // compares the total count, not the number of rows added.
        Function_FreeTable();
        GameHeader_Reset();
        Room_ClearAll();
        g_ExitCode = 0;
        PendingRoom = kPendingRoomNone;
        Game_ResetEnd();
        Runner_InstallCalls(true);
    }
    void TearDown() override {
        // Undoes the install made at the end of SetUp; a test that needs these calls has them only
        // between the two.
        Runner_InstallCalls(false);
        Function_FreeTable();
        Room_ClearAll();
        g_ExitCode = 0;
        PendingRoom = kPendingRoomNone;
        Game_ResetEnd();
    }

    // The routine's result as a number (NaN when it sets none).
    static double Call(BuiltinRoutine fn, const std::vector<builtincall::Arg>& args) {
        ScriptValue result = builtincall::CallRoutine(fn, args);
        // NaN compares unequal to every number, so an EXPECT_EQ on a routine that set no real
        // result fails instead of matching a leftover value. The number is copied out here because
        // the result is freed before returning.
        const double d = result.Kind() == kKindReal ? result.real : std::nan("");
        result.Free();
        return d;
    }
};

TEST_F(GameBuiltinsTest, RegistersEveryNameInItsOrderWithItsArgumentCount) {
    // Checks the expected list itself, so a row lost from it by mistake is not taken for a change
    // in the registrar. A new built-in needs its row above and both counts raised.
    ASSERT_EQ(sizeof kRegistered / sizeof kRegistered[0], 101u);
    Game_RegisterBuiltins();
    // An ASSERT, so the row by row comparison is not reached with a table of another length.
    ASSERT_EQ(g_BuiltinTable.count, 101);
    builtincall::ExpectRegisteredRows(kRegistered);
    // One routine for both bounces; every other name has its own.
    EXPECT_EQ(RoutineOf("move_bounce"), RoutineOf("move_bounce_solid"));
    EXPECT_NE(RoutineOf("move_bounce"), RoutineOf("move_bounce_all"));
    EXPECT_NE(RoutineOf("room_next"), RoutineOf("room_previous"));
}

TEST_F(GameBuiltinsTest, RoomNextAndPreviousFollowTheRoomOrder) {
    for (int i = 0; i < 5; ++i) Room_New();
    // The order holds room indices, and a room's neighbours come from its position here, not from
    // its number: room 0 stands second, so its next is 1 and its previous is 2.
    const int32_t order[] = {2, 0, 1};  // rooms 3 and 4 are in no order
    Room_SetOrder(order, 3);
    struct Case {
        int32_t room;
        double next;
        double previous;
    };
    // Room 2 is first and has no previous, room 1 is last and has no next. Room 3 exists but is
    // outside the order, while -1 and 9 name no room; these three give -1 both ways.
    const Case cases[] = {{2, 0, -1}, {0, 1, 2}, {1, -1, 0}, {3, -1, -1}, {-1, -1, -1}, {9, -1, -1}};
    for (const Case& k : cases) {
        EXPECT_EQ(Call(F_RoomNext, {double(k.room)}), k.next) << k.room;
        EXPECT_EQ(Call(F_RoomPrevious, {double(k.room)}), k.previous) << k.room;
    }
    // A room both first and last of the order has no next nor previous.
    const int32_t repeated[] = {4, 3, 4};
    // With 4, 3, 4 a search stopping at the first 4 would give 3 as its next, and one stopping at
    // the last 4 would give 3 as its previous. Both must be -1, so each end of the order is tested
    // before any neighbour is taken.
    Room_SetOrder(repeated, 3);
    EXPECT_EQ(Call(F_RoomNext, {4}), -1);
    EXPECT_EQ(Call(F_RoomPrevious, {4}), -1);
    EXPECT_EQ(Call(F_RoomNext, {3}), 4);
    EXPECT_EQ(Call(F_RoomPrevious, {3}), 4);
}

TEST_F(GameBuiltinsTest, TransitionsAreStubs) {
    // The -1 has to be set by the routine: a result left unset would arrive as NaN and fail.
    EXPECT_EQ(Call(F_TransitionExists, {0}), -1);
    EXPECT_EQ(Call(F_TransitionExists, {3}), -1);
    EXPECT_EQ(Call(F_TransitionDefine, {1, 4}), -1);
}

TEST_F(GameBuiltinsTest, GameEndTakesTheExitCodeOnlyWhenGiven) {
    // A start value other than 0 tells an exit code left alone from one reset to 0.
    g_ExitCode = 2;
    Call(F_GameEnd, {});
    EXPECT_EQ(g_ExitCode, 2);
    EXPECT_EQ(PendingRoom, kPendingRoomEndGame);
    // Cleared so that the second check sees the request of the second call, not the one left by
    // the first.
    PendingRoom = kPendingRoomNone;
    // The first argument is the exit code and the extra 4 has no effect on it.
    Call(F_GameEnd, {9, 4});
    EXPECT_EQ(g_ExitCode, 9);
    EXPECT_EQ(PendingRoom, kPendingRoomEndGame);
    // game_end only leaves its request in PendingRoom; the game does not count as ending yet when
    // the call returns.
    EXPECT_FALSE(Game_Ending());
}

TEST_F(GameBuiltinsTest, SleepWaitsAtMostThreeSeconds) {
    // On the fake clock the three-second cases need not take three real seconds.
    runnertest::UseFakeClock(10);
    struct Case {
        double milliseconds;
        uint64_t least;  // microseconds
        uint64_t most;
    };
    // Arguments are milliseconds and bounds microseconds, with 1000 to spare: 20 must take 20000
    // to 21000. Zero and negative times return at once. 5000 is cut to 3000000, and so is 2500000,
    // which as 2500000000 microseconds would no longer fit a signed 32-bit integer.
    const Case cases[] = {{0, 0, 1000},         {-5, 0, 1000},             {20, 20000, 21000},
                          {5000, 3000000, 3001000}, {2500000, 3000000, 3001000}};
    for (const Case& k : cases) {
        const uint64_t before = Timing_Time();
        Call(F_Sleep, {k.milliseconds});
        // Only the difference counts, since the clock runs on from one case to the next.
        const uint64_t slept = Timing_Time() - before;
        EXPECT_GE(slept, k.least) << k.milliseconds;
        EXPECT_LE(slept, k.most) << k.milliseconds;
    }
    // TearDown does not restore the clock, so it is done here; the checks above are EXPECTs, so a
    // failed range still reaches this line.
    runnertest::UseSystemClock();
}

}  // namespace test_game_builtins
