// Restarts and the game end as a game sees them: a persistent instance
// carried out of a game that restarts the runner into another (-exit), with
// and without the collector; the game-end code list running once; a blocked
// game end doing nothing.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/datafile/GameHeader.h"
#include "engine/room/RoomSwitch.h"

namespace wiring_restart {

// ---------------------------------------------------------------------------
// A persistent instance across a restart into another game

int g_starts = 0;        // Game Start events seen (one per game)
int g_keeperSteps = 0;   // steps of the persistent instance, over both games
int g_carriedAtStart = -1;

void KeeperGameStart(CInstance*, CInstance*) {
    ++g_starts;
    g_carriedAtStart = RoomSwitch_CarriedCount();
}

void KeeperStep(CInstance*, CInstance*) {
    ++g_keeperSteps;
    // The first room hands over to the second, which ends the game.
    if (Runner_CurrentRoomIndex() == 0) {
        PendingRoom = 1;
    } else {
        rungame::EndGame(10 + g_starts);
    }
}

class RestartWiring : public rungame::RunnerGameTest, public ::testing::WithParamInterface<bool> {};

// The game ends holding carried copies of its persistent instance; the runner
// frees them before its object definitions, so the next game (the same file
// again through -exit) starts clean, and nothing is freed twice when the
// collector also frees its objects at shut-down.
TEST_P(RestartWiring, CarriedCopiesAreFreedAtShutDownBeforeTheNextGame) {
    g_starts = g_keeperSteps = 0;
    g_carriedAtStart = -1;
    rungame::g_linkVariableCount = 4;
    if (GetParam()) desc.header.infoFlags |= kInfoNewRuntime;
    ObjectDesc& keeper =
        AddObject("o_keeper", {{kEventOther, kOtherGameStart, KeeperGameStart}, {kEventStep, 0, KeeperStep}});
    keeper.persistent = true;
    RoomDesc& first = AddRoom("r_first");
    Place(first, "o_keeper", 10, 10);
    AddRoom("r_second");

    EXPECT_EQ(Run({"-exit", dir_ + "/game.win"}), 12) << output;
    EXPECT_EQ(g_starts, 2);
    EXPECT_EQ(g_keeperSteps, 4) << "two rooms in each game";
    EXPECT_EQ(g_carriedAtStart, 0);
    EXPECT_EQ(RoomSwitch_CarriedCount(), 0) << "the last game's carried copies were freed at its shut-down";
}

INSTANTIATE_TEST_SUITE_P(Collector, RestartWiring, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// ---------------------------------------------------------------------------
// The game-end code list

int g_endCodeRuns = 0;
int g_gameStarts = 0;
int g_frame = 0;

void EndCode(CInstance*, CInstance*) { ++g_endCodeRuns; }
void CountStart(CInstance*, CInstance*) { ++g_gameStarts; }

// First game: game_end, then game_restart in the same step (the restart wins).
// Second game: game_end again.
void EndThenRestart(CInstance*, CInstance*) {
    ++g_frame;
    if (g_gameStarts == 1 && g_frame == 2) {
        rungame::EndGame(1);
        Command_RestartGame();
    } else if (g_gameStarts == 2) {
        rungame::EndGame(2);
    }
}

class GameEndWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_endCodeRuns = g_gameStarts = g_frame = 0;
        GameEndBlocked = false;
        desc.gameEndCode = std::vector<std::string>{Event("tsl_Object_o_end_Other_0", EndCode)};
    }
    void TearDown() override {
        GameEndBlocked = false;
        RunnerGameTest::TearDown();
    }
};

// The game-end code runs once per process, also when the game restarts
// after it ran and ends again.
TEST_F(GameEndWiring, TheGameEndCodeRunsOnceAlsoAcrossARestart) {
    AddObject("o_ender", {{kEventOther, kOtherGameStart, CountStart}, {kEventStep, 0, EndThenRestart}});
    Place(AddRoom("r_one"), "o_ender", 10, 10);

    EXPECT_EQ(Run(), 2) << output;
    EXPECT_EQ(g_gameStarts, 2) << "the restart won over the end";
    EXPECT_EQ(g_endCodeRuns, 1);
}

int g_endsAsked = 0;

// game_end while the game end is blocked, then once it is not.
void BlockedEnd(CInstance*, CInstance*) {
    ++g_frame;
    if (g_frame == 1) GameEndBlocked = true;
    if (g_frame == 5) GameEndBlocked = false;
    if (g_frame <= 5) {
        ++g_endsAsked;
        rungame::EndGame(g_frame);
    }
}

// While blocked, the game end does nothing: no end code, no end of the game.
TEST_F(GameEndWiring, ABlockedGameEndDoesNothing) {
    g_endsAsked = 0;
    AddObject("o_ender", {{kEventStep, 0, BlockedEnd}});
    Place(AddRoom("r_one"), "o_ender", 10, 10);

    EXPECT_EQ(Run(), 5) << output;
    EXPECT_EQ(g_frame, 5) << "the game ended only after the block was lifted";
    EXPECT_EQ(g_endsAsked, 5);
    EXPECT_EQ(g_endCodeRuns, 1);
}

}  // namespace wiring_restart
