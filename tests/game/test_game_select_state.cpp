// The player select's state through the real start-up.
#include <gtest/gtest.h>

#include "tests/game/PlayerSelectSupport.h"

namespace selectstate {

// The start-up reaches the player select with its four figures made.
TEST(GameSelectState, TheStartUpHandsOverToThePlayerSelect) {
    playerselect::SelectRun run;
    run.after = [&run](int32_t k, CInstance* c) {
        if (k != 0) return;
        int32_t figures = 0;
        for (int32_t i = 0; i < 4; ++i) figures += playerselect::Figure(i) ? 1 : 0;
        run.run.harness.Report("at = state " + playerselect::Num(script::Get(c, game::var::state)) + " figures " +
                               playerselect::Num(figures));
    };
    const auto lines = run.Lines(2);
    EXPECT_EQ(lines.count("at") ? lines.at("at") : "none", "state 1224 figures 4");
}

}  // namespace selectstate
