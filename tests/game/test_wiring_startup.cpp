// The runner's start-up as a game sees it: a writer-made game run through the
// real entry, its rows checking the engine from the inside.
#include "tests/game/RunnerGame.h"

#include "engine/code/RunState.h"
#include "engine/runstate/CommonServices.h"

namespace wiring_startup {

int g_frames = 0;

void CountAndEnd(CInstance*, CInstance*) {
    if (++g_frames == 5) rungame::EndGame(3);
}

class StartUpWiring : public rungame::RunnerGameTest {};

TEST_F(StartUpWiring, AGameRunsFramesUntilItEndsWithItsExitCode) {
    g_frames = 0;
    AddObject("o_ticker", {{kEventStep, 0, CountAndEnd}});
    Place(AddRoom("rm_one"), "o_ticker", 10, 10);
    EXPECT_EQ(Run(), 3) << output;
    EXPECT_EQ(g_frames, 5);
    EXPECT_TRUE(e2e::InOrder(debugLog, {"Run_Start", "Entering main loop."})) << debugLog;
}

}  // namespace wiring_startup
