// The enemy's step: the pause, the depth, the state script and the phases
// around it, on enemies made by the creation protocol in a running level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/EnemySupport.h"

namespace enemies_step {

namespace var = game::var;
using controllerstep::Num;

// One enemy of kind 0 stands in the level; its step runs its state script
// once a frame and sorts it by its depth while it lives.
TEST(EnemyStep, RunsItsStateOnceAFrameAndSortsByDepth) {
    enemytest::EnemyRun run;
    auto enemy = std::make_shared<double>(-1);
    auto roams = std::make_shared<int>(0);
    run.harness.WatchScript(game::row::EnemyRoamState, [enemy, roams](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->id == int32_t(*enemy)) ++*roams;
    });
    run.setUp = [enemy](int32_t, CInstance* c) {
        *enemy = enemytest::Make(c, 0, 120, 90);
        // It stands: no walk-or-stand choice, no look for players.
        if (CInstance* e = enemytest::Find(*enemy))
            for (const VariableRefEntry* v : {&var::walking, &var::roam_set, &var::check_player}) script::Set(e, *v, 0);
    };
    run.beforeStep = [&run, enemy, roams](int32_t frame, CInstance*) {
        if (frame != 9) return;
        CInstance* e = enemytest::Find(*enemy);
        if (!e) return run.harness.Report("no enemy");
        run.harness.Report("roam runs " + std::to_string(*roams) + " state " + Num(script::Get(e, var::state)) +
                           " depth " + Num(script::Get(e, var::depth) - (script::Get(e, var::enemy_depth) - 90)));
    };
    // Made before frame 3 runs, it steps in frames 3 to 8.
    EXPECT_EQ(run.Run(10), "roam runs 6 state 616 depth 0\n");
}

}  // namespace enemies_step
