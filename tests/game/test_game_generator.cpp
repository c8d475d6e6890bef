// The level generator through the real start-up: a level built by the real
// o_LevelGenerator is the same whenever the same seed, loop, area and level
// reach it, whatever was built before.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/game/GeneratorSupport.h"

namespace generator {

using namespace gentest;

// One level of each kind in every area.
struct Kind {
    const char* name;
    double location, level, hidden, tOn, tournament;
};
const Kind kKinds[] = {
    {"area level", 0, 2, 0, 0, 0}, {"boss level", 1, 5, 0, 0, 0},  {"locked level", 3, 3, 0, 0, 0},
    {"secret level", 3, 4, 1, 0, 0}, {"shop", 2, 3, 0, 0, 0},      {"arena", 0, 1, 0, 1, 3},
};

LevelSpec KindSpec(double seed, double area, const Kind& k) {
    LevelSpec s = Spec(seed, 1, area, k.level, k.location);
    s.tOn = k.tOn;
    s.tournament = k.tournament;
    const double hidden = k.hidden;
    s.setUp = [hidden] { script::SetGlobal(var::level_hidden, hidden); };
    return s;
}

// What a build depends on besides its spec is put back first: the locked
// levels' rotation lists and the engine's own generator, which some layouts
// draw from.
Snapshot BuildAndTake(CInstance* c, const LevelSpec& s, bool* ok) {
    script::Value r;
    script::Script(c, c, r, game::row::ResetCustomMaps, -1);
    Call(c, "random_set_seed", {12345});
    CInstance* gen = Build(c, s);
    *ok = gen != nullptr;
    Snapshot snap;
    if (gen) snap = Take(gen, {&var::d_type});
    Sweep(c);
    return snap;
}

TEST(LevelGenerator, EveryKindOfLevelIsBuiltTheSameAgainAfterOthers) {
    const std::vector<double> seeds = {0, 42, 777777};
    GeneratorRun run;
    run.body = [&run, &seeds](CInstance* c) {
        struct Built {
            std::string name;
            LevelSpec spec;
            size_t kind;
            Snapshot first;
        };
        std::vector<Built> built;
        bool ok = true;
        for (double seed : seeds)
            for (double area = 0; area < 6; ++area)
                for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
                    const Kind& k = kKinds[kind];
                    Built b{"seed " + Num(seed) + " area " + Num(area) + " " + k.name, KindSpec(seed, area, k), kind, {}};
                    b.first = BuildAndTake(c, b.spec, &ok);
                    if (!ok) return run.Report(b.name + ": no generator");
                    // At once again, with nothing built in between.
                    const Snapshot again = BuildAndTake(c, b.spec, &ok);
                    if (!(again == b.first)) run.Report(b.name + " again: " + Describe(again));
                    built.push_back(std::move(b));
                }
        // Then each once more, in the other order, after all the others.
        for (auto b = built.rbegin(); b != built.rend(); ++b) {
            const Snapshot later = BuildAndTake(c, b->spec, &ok);
            if (!(later == b->first)) run.Report(b->name + " later: " + Describe(later) + ", first " + Describe(b->first));
        }
        // The seed reaches the level: the same area level of another seed
        // differs.
        int distinct = 0;
        for (size_t i = 0; i + 1 < built.size(); ++i)
            for (size_t j = i + 1; j < built.size(); ++j)
                if (built[i].kind == 0 && built[j].kind == 0 && built[i].spec.area == built[j].spec.area &&
                    built[i].first.grid != built[j].first.grid)
                    ++distinct;
        run.Report(std::to_string(built.size()) + " levels, " + std::to_string(distinct) + " area-level pairs apart");
    };
    // Each two seeds make a pair of each area's area levels.
    const size_t pairs = seeds.size() * (seeds.size() - 1) / 2 * 6;
    EXPECT_EQ(run.Go(), std::to_string(seeds.size() * 6 * std::size(kKinds)) + " levels, " + std::to_string(pairs) +
                            " area-level pairs apart\n");
}

}  // namespace generator
