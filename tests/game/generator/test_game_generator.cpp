// The level generator through the real start-up: a level built by the real
// o_LevelGenerator is the same whenever the same seed, loop, area and level
// reach it, whatever was built before.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/generator/GeneratorSupport.h"

namespace generator {

using namespace gentest;

// One level of each kind in every area.
struct Kind {
    const char* name;
    double location, level, hidden, tOn, tournament, tutorial;
};
const Kind kKinds[] = {
    {"area level", 0, 2, 0, 0, 0, 0},   {"boss level", 1, 5, 0, 0, 0, 0}, {"locked level", 3, 3, 0, 0, 0, 0},
    {"secret level", 3, 4, 1, 0, 0, 0}, {"shop", 2, 3, 0, 0, 0, 0},       {"arena", 0, 1, 0, 1, 3, 0},
    {"tutorial", 0, 1, 0, 0, 0, 1},
};

LevelSpec KindSpec(double seed, double area, const Kind& k) {
    LevelSpec s = Spec(seed, 1, area, k.level, k.location);
    s.tOn = k.tOn;
    s.tournament = k.tournament;
    const double hidden = k.hidden, tutorial = k.tutorial;
    s.setUp = [hidden, tutorial] {
        script::SetGlobal(var::level_hidden, hidden);
        script::SetGlobal(var::tutorial_level, tutorial);
        script::SetGlobal(var::tutorial, tutorial);
    };
    return s;
}

// The values a seed must fix: the enemies' path grid and the level's chests
// (with their loot), enemies (with their kinds), traps, spores, doors, hatch,
// players and skull centre. The cosmetic cell variants and decor, the
// lunch-box thinning and the arena's start cells come from the engine's own
// generator instead.
uint64_t SeededValues(CInstance* gen) {
    static const int32_t kSeededObjects[] = {792, 652, 656, 45, 136, 397, 408, 432, 405};
    gentest::Hash h;
    const uint64_t grid = EnemyGridHash(gen);
    h.Bytes(&grid, sizeof grid);
    for (CInstance* i : LevelInstances()) {
        if (std::find(std::begin(kSeededObjects), std::end(kSeededObjects), i->objectIndex) ==
            std::end(kSeededObjects))
            continue;
        h.Int32(i->objectIndex);
        h.Real(i->x);
        h.Real(i->y);
        h.Real(i->depth);
        for (const VariableRefEntry* v : {&var::enemy_type, &var::loot_coins, &var::loot_keys, &var::loot_hearts,
                                          &var::loot_items, &var::loot_artefacts, &var::loot_abilities})
            h.Real(script::Get(i, *v));
    }
    return h.h;
}

struct Built {
    Snapshot snapshot;
    uint64_t seeded = 0;
};

// What a build depends on besides its level's settings is put back first: the locked
// levels' rotation lists and the engine's own generator, which some layouts
// draw from.
Built BuildAndTake(CInstance* c, const LevelSpec& s, bool* ok, double engineSeed = 12345) {
    script::Value r;
    script::Script(c, c, r, game::row::ResetCustomMaps, -1);
    Call(c, "random_set_seed", {engineSeed});
    // Built and swept in the loading state, as the loading does: decor the
    // build removes leaves no debris and keeps its grid cell.
    const double state = script::Get(c, var::state);
    script::Set(c, var::state, game::row::LoadingState);
    CInstance* gen = Build(c, s);
    *ok = gen != nullptr;
    Built built;
    if (gen) {
        built.snapshot = Take(gen, {&var::d_type, &var::enemy_type, &var::loot_coins, &var::loot_keys,
                                    &var::loot_hearts, &var::loot_items, &var::loot_artefacts, &var::loot_abilities});
        built.seeded = SeededValues(gen);
    }
    Sweep(c);
    script::Set(c, var::state, state);
    return built;
}

// Two builds of a level are equal, the second after all the others, with
// the engine's generator seeded alike; with it seeded otherwise only the
// cosmetic draws may change.
TEST(LevelGenerator, EveryKindOfLevelIsBuiltTheSameAgainAfterOthers) {
    const std::vector<double> seeds = {0, 42, 777777};
    GeneratorRun run;
    run.body = [&run, &seeds](CInstance* c) {
        struct Level {
            std::string name;
            LevelSpec spec;
            size_t kind;
            Built first;
        };
        std::vector<Level> built;
        bool ok = true;
        int32_t cosmetic = 0;
        for (double seed : seeds)
            for (double area = 0; area < 6; ++area)
                for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
                    const Kind& k = kKinds[kind];
                    Level b{"seed " + Num(seed) + " area " + Num(area) + " " + k.name, KindSpec(seed, area, k), kind, {}};
                    b.first = BuildAndTake(c, b.spec, &ok);
                    if (!ok) return run.Report(b.name + ": no generator");
                    // One seed's levels again under another engine seed.
                    if (seed == 42) {
                        const Built otherEngine = BuildAndTake(c, b.spec, &ok, 777);
                        if (otherEngine.seeded != b.first.seeded)
                            run.Report(b.name + ": the engine's seed reached a seeded value");
                        if (!(otherEngine.snapshot == b.first.snapshot)) ++cosmetic;
                    }
                    built.push_back(std::move(b));
                }
        // Then each once more, in the other order, after all the others.
        for (auto b = built.rbegin(); b != built.rend(); ++b) {
            const Built later = BuildAndTake(c, b->spec, &ok);
            if (!(later.snapshot == b->first.snapshot))
                run.Report(b->name + " later: " + Describe(later.snapshot) + ", first " + Describe(b->first.snapshot));
        }
        // The seed reaches the level: the same area level of another seed
        // differs.
        int distinct = 0;
        for (size_t i = 0; i + 1 < built.size(); ++i)
            for (size_t j = i + 1; j < built.size(); ++j)
                if (built[i].kind == 0 && built[j].kind == 0 && built[i].spec.area == built[j].spec.area &&
                    built[i].first.snapshot.grid != built[j].first.snapshot.grid)
                    ++distinct;
        run.Report(std::to_string(built.size()) + " levels, " + std::to_string(distinct) + " area-level pairs apart, " +
                   (cosmetic > 0 ? "the engine's seed shows in the cosmetic draws" : "the engine's seed shows nowhere"));
    };
    // Each two seeds make a pair of each area's area levels.
    const size_t pairs = seeds.size() * (seeds.size() - 1) / 2 * 6;
    EXPECT_EQ(run.Go(), std::to_string(seeds.size() * 6 * std::size(kKinds)) + " levels, " + std::to_string(pairs) +
                            " area-level pairs apart, the engine's seed shows in the cosmetic draws\n");
}

}  // namespace generator
