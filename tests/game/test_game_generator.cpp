// The level generator through the real start-up: a level built by the real
// o_LevelGenerator is the same whenever the same seed, loop, area and level
// reach it, whatever was built before.
#include <gtest/gtest.h>

#include "tests/game/GeneratorSupport.h"

namespace {

using namespace gentest;

TEST(LevelGenerator, TheSameLevelIsBuiltAgainAfterOthers) {
    GeneratorRun run;
    run.body = [&run](CInstance* c) {
        const LevelSpec first = Spec(0, 1, 0, 0);
        CInstance* gen = Build(c, first);
        if (!gen) return run.Report("no generator");
        const Snapshot a = Take(gen);
        Sweep(c);
        if (!Build(c, Spec(42, 1, 4, 2))) return run.Report("no second generator");
        Sweep(c);
        gen = Build(c, first);
        if (!gen) return run.Report("no generator again");
        const Snapshot b = Take(gen);
        run.Report(a == b ? "same" : Describe(a) + " then " + Describe(b));
        Sweep(c);
    };
    EXPECT_EQ(run.Go(), "same\n");
}

}  // namespace
