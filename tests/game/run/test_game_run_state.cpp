// The running level's state through the real start-up: the level a test
// enters runs under state 1210 with its players in their slots.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/common/RunStateSupport.h"

namespace run_state {

using runstatetest::LevelRun;
namespace var = game::var;

TEST(GameRunState, AnEnteredLevelRunsTheRunningStateWithItsPlayersInTheirSlots) {
    LevelRun run;
    run.level.players = 2;
    run.level.slots = {1, 3};
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::string line = "state " + runstatetest::Num(script::Get(c, var::state));
        for (const VariableRefEntry* v : {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id}) {
            const double id = script::Get(c, *v);
            CInstance* p = id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
            line += p ? " player " + runstatetest::Num(script::Get(p, var::player_number)) : " empty";
        }
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(6), "state 1210 empty player 1 empty player 3\n");
}

}  // namespace run_state
