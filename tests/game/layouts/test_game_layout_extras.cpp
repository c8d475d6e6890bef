// What the layouts add beyond their cells: each map's extra objects in
// their places and order, the enemy grid's hand-made edits, the secret
// level's gun and the gift chests' loot, called as the generator and the
// layout pass call them and through the real build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/game/common/TranscriptFields.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace layout_extras {

using namespace gentest;
using gameharness::GameHarness;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kBush = game::object::o_graveyard_bush_00;               // an o_Destruct
constexpr int32_t kRiftPile = game::object::o_rift_pile;
constexpr int32_t kLarva = game::object::o_dungeon_boss_small_larva;

// The seeded draws, and calls of the rows the extras call, while counting.
struct Counts {
    bool on = false;
    int32_t irand = 0, irandRange = 0, gunChoices = 0;
    std::vector<double> irandBounds;
    std::vector<std::vector<double>> stages;  // the pile-stage calls' arguments
    void Reset() {
        irand = irandRange = gunChoices = 0;
        irandBounds.clear();
        stages.clear();
    }
};
void Watch(GeneratorRun& run, const std::shared_ptr<Counts>& n) {
    run.harness.WatchScript(game::row::irand, [n](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!n->on) return;
        ++n->irand;
        n->irandBounds.push_back(argc > 0 ? ScriptValue_ToReal(*args[0]) : -1);
    });
    run.harness.WatchScript(game::row::irand_range, [n](CInstance*, CInstance*, int, ScriptValue**) {
        if (n->on) ++n->irandRange;
    });
    run.harness.WatchScript(game::row::ChooseSecretLevelGun, [n](CInstance*, CInstance*, int, ScriptValue**) {
        if (n->on) ++n->gunChoices;
    });
    run.harness.WatchScript(game::row::PilesStartingStage, [n](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!n->on) return;
        std::vector<double> a;
        for (int i = 0; i < argc; ++i) a.push_back(ScriptValue_ToReal(*args[i]));
        n->stages.push_back(a);
    });
}

// The instances made since record `from` and still there, in order.
std::vector<CInstance*> MadeSince(const GameHarness& h, size_t from) {
    std::vector<CInstance*> out;
    for (size_t k = from; k < h.created.size(); ++k) {
        CInstance* i = InstanceHash::Find(h.created[k].id);
        if (i && (i->instanceFlags & kInstanceMarkedForDestruction) == 0) out.push_back(i);
    }
    return out;
}
// "object x y depth", with the animation speed when one was set.
std::string Describe(CInstance* i) {
    std::string s = Num(i->objectIndex) + " " + Num(i->x) + " " + Num(i->y) + " " + Num(i->depth);
    const double speed = script::Get(i, var::delta_image_speed);
    if (speed != 0) s += " speed " + Num(speed);
    return s;
}
std::string List(const std::vector<CInstance*>& made, int32_t skip = -1) {
    std::string out;
    for (CInstance* i : made)
        if (i->objectIndex != skip) out += (out.empty() ? "" : ", ") + Describe(i);
    return out.empty() ? "nothing" : out;
}
void DestroyAll(const std::vector<CInstance*>& made) {
    for (CInstance* i : made) Call(i, "instance_destroy", {});
}

// The boss encounter counts of the collection log, row 0 of col_boss.
void SetCounts(CInstance* c) {
    for (int32_t k = 0; k < 6; ++k) script::Set(c, var::col_boss, 10 + k, script::Element(0, k));
}
std::string CountChanges(CInstance* c) {
    std::string out;
    for (int32_t k = 0; k < 6; ++k) {
        const double d = script::Get(c, var::col_boss, script::Element(0, k)) - (10 + k);
        if (d != 0) out += " " + Num(d) + " at " + std::to_string(k);
    }
    return out.empty() ? "" : "; counts" + out;
}

// Runs the extras' row for the map on the generator and tells what it made.
std::vector<CInstance*> Extras(GeneratorRun& run, CInstance* gen, double map) {
    const size_t from = run.harness.created.size();
    script::Value r;
    script::Script(gen, gen, r, game::row::AdditionalObjectsForMaps, map);
    return MadeSince(run.harness, from);
}

struct MapCase {
    double map;
    std::string expected;
};

// The red forest boss makes its shadow a pixel below it, its forty crystals
// (each sorting itself and making its shadow), its spinning sound and its
// indicator.
std::string RedForestBossLine() {
    std::string line = "718 272 182 -197, 735 272 183 0, ";
    for (int32_t k = 0; k < 40; ++k) line += "722 272 182 -192, 724 272 187 0, ";
    return line + "864 0 0 0, 729 272 182 1, ";
}

TEST(LayoutExtras, EachMapsObjectsStandInTheirPlacesInOrder) {
    const MapCase cases[] = {
        // Each log sorts by its lower edge and makes its shadow as it is made; the swamp boss makes its
        // shadow, tongue and tongue tip.
        {6, "663 377 184 -186, 664 377 184 0, 663 167 184 -186, 664 167 184 0, 661 272 192 -199 speed 0.08, "
            "662 272 192 0, 665 272 192 -1000, 666 272 192 0, 51 257 106 3, "
            "47 252 99 -99 speed 0.2, 48 292 99 -99 speed 0.2, 50 252 83 -100, "
            "50 292 83 -100, 49 252 99 8, 49 292 99 8; counts 1 at 0"},
        // The graveyard boss makes its shadow, its mound (where the engine draws from the test's seed put
        // it, x in 180..370, y in 115..125) with the mound's shadow, and its rolling sound.
        {7, "675 272 192 -196, 625 272 189 0, 622 331 124 -124 speed 0.2, 623 331 125 0, 864 0 0 0, 102 199 109 3, 103 325 107 3, 98 188 99 -99 speed 0.2, 98 228 99 -99 speed 0.2, 100 188 83 -100, 100 228 83 -100, "
            "97 188 99 8, 97 228 99 8, 99 316 99 -99 speed 0.2, 99 356 99 -99 speed 0.2, 101 316 83 -100, 101 356 83 -100, 97 316 99 8, "
            "97 356 99 8; counts 1 at 1"},
        {16, RedForestBossLine() + "728 272 182 3, 157 263 108 3, 154 252 99 -99 speed 0.2, 154 292 99 -99 speed 0.2, 155 252 83 -100, "
             "155 292 83 -100, 156 252 99 8, 156 292 99 8; counts 1 at 2"},
        // The lake boss makes its shadow and its silent charge loop.
        {80, "515 272 185 9, 514 272 186 1 speed 0.2, 512 272 188 -188 speed 0.2, 517 272 188 0, 864 0 0 0, 208 258 111 3, 205 250 99 -99 speed 0.2, 205 294 99 -99 speed 0.2, "
             "206 250 83 -100, 206 294 83 -100, 207 250 99 8, 207 294 99 8; counts 1 at 3"},
        {8, "626 247 105 0 speed 0.2, 627 241 117 3, 628 264 105 0, 629 262 120 3"},
        {9, "699 264 175 0, 700 264 184 0"},
        {14, "794 312 182 0 speed 0.15, 797 328 175 0 speed 0.15, 793 324 184 0, 798 321 181 0"},
        // The worm makes its shadow and its bottle (sorted as a level object), the bottle its shadow.
        {58, "502 288 176 -176 speed 0.2, 506 288 176 0, 503 331 189 -205, 505 331 189 0"},
        // The critters make their shadows where they stand.
        {59, "679 352 176 -176, 687 352 186 0, 683 240 160 0 speed 0.1, 686 240 160 0, 683 257 192 0 speed 0.1, "
             "686 257 192 0, 683 280 138 0 speed 0.1, 686 280 138 0, 683 290 145 0 speed 0.1, 686 290 145 0, "
             "683 387 162 0 speed 0.1, 686 387 162 0, 683 392 175 0 speed 0.1, 686 392 175 0"},
        {60, "809 280 168 0 speed 0.08, 810 280 168 0, 835 200 227 -227, 836 200 226 0, 736 200 152 1, "
             "737 232 200 1, 738 376 200 1"},
        // The board makes its one player's key pictures at its depth; the eagle its shadow, its wall (sorted
        // as a level object), its speech bubble and its speak overlay.
        {61, "813 64 64 9, 817 162 92 9, 817 88 101 9, 817 99 101 9, 817 110 101 9, 817 121 101 9, 817 176 83 9, "
             "817 148 83 9, 817 104 85 9, 814 296 198 0 speed 0.1, 815 296 198 0, 818 312 160 -176, "
             "857 321 173 -999, 816 292 199 -199"},
        {49, "591 376 168 -168 speed 0.12, 590 376 168 0"},
        {50, "591 227 152 -152 speed 0.12, 590 227 152 0"},
        {51, "591 408 216 -216 speed 0.12, 590 408 216 0"},
        {92, "591 416 192 -192 speed 0.12, 590 416 192 0"},
        // Numbers without a branch, and one within the comparison's tolerance of a branch.
        {5, "nothing"},
        {200, "nothing"},
        {0, "nothing"},
        {-6, "nothing"},
        {6.5, "nothing"},
        {9.000001, "699 264 175 0, 700 264 184 0"},
    };
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    run.body = [&](CInstance* c) {
        // The engine generator from a seed of the test's own, so the draws the start-up's scenes make
        // before this point do not move the mound.
        script::Value seeded;
        script::Builtin(c, c, seeded, game::builtin::random_set_seed, 5.0);
        CInstance* gen = Build(c, Spec(4, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        for (const MapCase& tc : cases) {
            SetCounts(c);
            n->Reset();
            n->on = true;
            const std::vector<CInstance*> made = Extras(run, gen, tc.map);
            n->on = false;
            std::string line = List(made) + CountChanges(c);
            if (n->irand + n->irandRange) line += "; seeded draws " + std::to_string(n->irand + n->irandRange);
            run.Report(Num(tc.map) + ": " + line);
            DestroyAll(made);
        }
        Sweep(c);
    };
    std::string expected;
    for (const MapCase& tc : cases) expected += Num(tc.map) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The 45 item machines: kind handed over in temp_var, made at depth -y.
TEST(LayoutExtras, EachMachineMapGetsItsMachineKind) {
    struct Machine {
        double map, kind, x, y;
    };
    const Machine machines[] = {
        {33, 0, 192, 100},  {34, 1, 192, 116},  {35, 2, 356, 132},  {41, 0, 208, 180},  {42, 1, 304, 116},
        {43, 2, 224, 116},  {62, 0, 176, 100},  {63, 0, 368, 84},   {64, 1, 192, 116},  {65, 1, 384, 68},
        {66, 2, 352, 100},  {67, 2, 400, 196},  {68, 0, 400, 84},   {69, 0, 256, 132},  {70, 1, 128, 84},
        {71, 1, 224, 100},  {72, 2, 256, 116},  {73, 2, 400, 180},  {93, 0, 144, 100},  {94, 0, 352, 212},
        {95, 0, 144, 116},  {96, 1, 240, 116},  {97, 1, 288, 164},  {98, 1, 224, 148},  {99, 2, 160, 148},
        {100, 2, 256, 180}, {101, 2, 208, 196}, {121, 0, 192, 196}, {122, 0, 304, 196}, {123, 0, 384, 148},
        {124, 2, 112, 132}, {125, 2, 336, 196}, {126, 2, 192, 212}, {127, 1, 368, 228}, {128, 1, 208, 148},
        {129, 1, 272, 132}, {147, 0, 144, 196}, {148, 0, 272, 180}, {149, 0, 272, 148}, {150, 1, 208, 212},
        {151, 1, 384, 84},  {152, 1, 352, 212}, {153, 2, 128, 180}, {154, 2, 176, 116}, {155, 2, 176, 212},
    };
    GeneratorRun run;
    // The machine's creation (it inherits the delta object's Create) sees its kind.
    std::string seen;
    run.harness.WatchEvent(game::event::o_Delta_Create_0, [&seen](CInstance* self, CInstance*) {
        if (self->objectIndex == game::object::o_machine) seen += " " + Num(script::GetGlobal(var::temp_var));
    });
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        for (const Machine& m : machines) {
            script::SetGlobal(var::temp_var, -7);
            seen.clear();
            const std::vector<CInstance*> made = Extras(run, gen, m.map);
            run.Report(Num(m.map) + ": " + List(made) + " kind" + seen + " left " + Num(script::GetGlobal(var::temp_var)));
            DestroyAll(made);
        }
        Sweep(c);
    };
    std::string expected;
    for (const Machine& m : machines)
        // The machine puts itself at -y - 16 and makes its shadow, its outline
        // and its collider (which takes its depth as the level objects do).
        expected += Num(m.map) + ": 805 " + Num(m.x) + " " + Num(m.y) + " " + Num(-m.y - 16) + " speed 0.2, 657 " +
                    Num(m.x) + " " + Num(m.y + 6) + " 0, 655 " + Num(m.x) + " " + Num(m.y) + " " + Num(-m.y - 17) +
                    ", 654 " + Num(m.x) + " " + Num(m.y) + " " + Num(-m.y - 16) + " kind " + Num(m.kind) + " left " +
                    Num(m.kind) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The gun pickups: one gun choice each, item_is left 2 and item_is_gun -1,
// and the choice's draws are the generator's, in whole attempts.
TEST(LayoutExtras, GunPickupsTakeOneChosenGunAndLeaveTheHandOverReset) {
    const MapCase cases[] = {
        {52, "785 262 172 0"}, {53, "785 152 208 0"},  {54, "785 136 104 0"},  {55, "785 296 168 0"},
        {56, "785 392 216 0"}, {57, "785 344 168 0"},  {81, "785 144 144 0"},  {82, "785 272 160 0"},
        {117, "785 88 184 0"}, {118, "785 160 184 0"}, {156, "785 256 172 0"}, {157, "785 256 116 0"},
    };
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    // The item's creation sees the hand-over, and where the layout made it
    // (its own creation then places it and makes its shadow).
    std::string seen;
    run.harness.WatchEvent(game::event::o_item_Create_0, [&seen](CInstance* self, CInstance*) {
        if (self->objectIndex == game::object::o_item)
            seen += " item_is " + Num(script::GetGlobal(var::item_is)) + " gun " +
                    Num(script::GetGlobal(var::item_is_gun)) + " at " + Describe(self);
    });
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 1, 1));
        if (!gen) return run.Report("no generator");
        // The players' guns as a new run leaves them: the pistol.
        for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::story_player_gun, 0, i);
        double stream = 0;
        for (const MapCase& tc : cases) {
            // The gun this seed chooses, then the same seed for the pickup.
            script::Value r;
            script::Script(gen, gen, r, game::row::InitiateGenerator, ++stream);
            const double gun = script::ScriptReal(gen, gen, game::row::ChooseSecretLevelGun);
            script::Script(gen, gen, r, game::row::InitiateGenerator, stream);
            script::SetGlobal(var::item_is, 0);
            script::SetGlobal(var::item_is_gun, 77);
            seen.clear();
            n->Reset();
            n->on = true;
            const std::vector<CInstance*> made = Extras(run, gen, tc.map);
            n->on = false;
            const std::string chosen = " item_is 2 gun " + Num(gun) + " at " + tc.expected;
            run.Report("at creation" + (seen == chosen ? std::string(" the chosen gun") : seen));
            // Area 1's table has 23 rows: each attempt is 24 draws.
            const bool whole = n->irand > 0 && n->irand % 24 == 0 && n->irandRange == 0;
            std::string kinds;
            for (CInstance* i : made) kinds += (kinds.empty() ? "" : " ") + Num(i->objectIndex);
            run.Report(Num(tc.map) + ": made " + kinds + "; item_is " + Num(script::GetGlobal(var::item_is)) +
                       " item_is_gun " + Num(script::GetGlobal(var::item_is_gun)) + "; choices " +
                       std::to_string(n->gunChoices) + (whole ? ", whole attempts" : ", draws " + std::to_string(n->irand)));
            DestroyAll(made);
        }
        Sweep(c);
    };
    std::string expected;
    for (const MapCase& tc : cases)
        expected += "at creation the chosen gun\n" + Num(tc.map) +
                    ": made 785 786; item_is 2 item_is_gun -1; choices 1, whole attempts\n";
    EXPECT_EQ(run.Go(), expected);
}

// The larva ring: 20 to 25 larvae at whole distances of 35 to 48 from the
// hole, drawn by the engine's generator (the same after an equal reseed,
// no seeded draw), then the boss and its arena.
TEST(LayoutExtras, TheDungeonArenaRingsItsHoleWithLarvae) {
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 4, 1));
        if (!gen) return run.Report("no generator");
        std::set<std::string> fixed;
        std::set<int32_t> counts;
        std::string faults;
        std::map<double, std::string> rings;
        for (double seed = 0; seed < 48; ++seed) {
            for (int pass = 0; pass < 2; ++pass) {
                Call(gen, "random_set_seed", {seed});
                SetCounts(c);
                n->Reset();
                n->on = true;
                const std::vector<CInstance*> made = Extras(run, gen, 104);
                n->on = false;
                int32_t larvae = 0;
                std::string ring;
                for (CInstance* i : made) {
                    if (i->objectIndex != kLarva) continue;
                    ++larvae;
                    const double d = std::hypot(i->x - 272, i->y - 192);
                    if (std::fabs(d - std::round(d)) > 1e-3 || d < 35 - 1e-3 || d > 48 + 1e-3 || i->depth != 0)
                        faults += " larva at " + Num(d);
                    ring += Num(i->x) + "," + Num(i->y) + " ";
                }
                // The hole comes before the ring, the boss after it.
                if (made.empty() || made.front()->objectIndex != game::object::o_dungeon_boss_hole)
                    faults += " hole not first";
                for (size_t k = 1; k <= size_t(larvae) && k < made.size(); ++k)
                    if (made[k]->objectIndex != kLarva) faults += " ring not next";
                counts.insert(larvae);
                fixed.insert(List(made, kLarva) + CountChanges(c) + "; seeded draws " +
                             std::to_string(n->irand + n->irandRange));
                if (pass == 0) rings[seed] = ring;
                else if (rings[seed] != ring) faults += " ring changed on reseed " + Num(seed);
                DestroyAll(made);
            }
        }
        std::string seen;
        for (int32_t k : counts) seen += " " + std::to_string(k);
        run.Report("larvae" + seen + (faults.empty() ? "" : ";" + faults));
        for (const std::string& f : fixed) run.Report(f);
        Sweep(c);
    };
    // The boss takes its own depth in its creation and makes its silent suck loop (an o_sound) there.
    EXPECT_EQ(run.Go(),
              "larvae 20 21 22 23 24 25\n"
              "713 272 192 -1, 711 273 192 -207, 864 0 0 0, 267 271 111 3, 263 250 99 -99 speed 0.2, 264 294 99 -99 speed 0.2, "
              "266 250 83 -100, 266 294 83 -100, 265 250 99 8, 265 294 99 8; counts 1 at 4; seeded draws 0\n");
}

// The wall's blocks as the row shows them: '#' a block, '.' a hole.
std::string Wall(double from, int32_t cells) {
    std::string out;
    for (int32_t j = 0; j < cells; ++j) {
        bool there = false;
        for (int32_t id : gameharness::LiveInstances(kBush)) {
            CInstance* b = InstanceHash::Find(id);
            if (b && b->x == from + 16 * j && b->y == 136) there = true;
        }
        out += there ? '#' : '.';
    }
    return out;
}
std::string Groups(const std::string& combi) {
    std::string out;
    for (size_t k = 0; k < combi.size(); ++k) {
        out += std::string(size_t(combi[k] - '0'), '#');
        if (k + 1 < combi.size()) out += '.';
    }
    return out;
}

// The controller with the three targets it makes 40 px above itself, each
// on its shadow.
constexpr const char* kTrial = "804 272 209 0, 799 237 169 -169, 807 237 169 0, 799 272 169 -169, 807 272 169 0, "
                               "799 307 169 -169, 807 307 169 0";

// Two holes split the wall into the groups the combination names, from the
// row's own start; the target controller holds it. Map 131's row starts a
// block further left and is a block longer: its wall reads the combination
// too, the block past the third group gone.
TEST(LayoutExtras, TheCombinationWallShowsTheControllersCombination) {
    const double maps[] = {17, 36, 37, 38, 39, 40, 90, 91, 130, 131, 145, 146};
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    run.body = [&](CInstance* c) {
        // The extras are laid while the level loads: the blocks the holes
        // take go without debris.
        const double state = script::Get(c, var::state);
        script::Set(c, var::state, game::row::LoadingState);
        CInstance* gen = Build(c, Spec(4, 1, 1, 1));
        if (!gen) return run.Report("no generator");
        // The level's own breakables go: only the test's blocks stand.
        for (int32_t id : gameharness::LiveInstances(404)) Call(InstanceHash::Find(id), "instance_destroy", {});
        // A decor block away from the wall, which no hole may take.
        Call(gen, "instance_create_depth", {120, 200, 0, kBush});
        std::map<std::string, std::string> seen;  // combination: wall
        std::string faults;
        for (double map : maps) {
            const bool long131 = map == 131;
            const double from = long131 ? 200 : 216;
            const int32_t cells = long131 ? 9 : 8;
            const int32_t calls = 60;  // enough seeds for all six combinations
            std::set<std::string> combinations;
            for (int32_t k = 0; k < calls; ++k) {
                Call(gen, "random_set_seed", {double(k)});
                std::vector<CInstance*> blocks;
                for (int32_t j = 0; j < cells; ++j)
                    blocks.push_back(InstanceHash::Find(int32_t(Call(gen, "instance_create_depth", {from + 16 * j, 136, 0, kBush}))));
                n->Reset();
                n->on = true;
                const std::vector<CInstance*> made = Extras(run, gen, map);
                n->on = false;
                const std::vector<int32_t> controllers = gameharness::LiveInstances(game::object::o_target_controller);
                script::Value combi;
                if (controllers.size() == 1) script::Read(InstanceHash::Find(controllers[0]), var::combi.slot, *combi);
                const std::string text =
                    combi->Kind() == kKindString && combi->GetStringText() ? combi->GetStringText() : "no text";
                const std::string wall = Wall(from, cells);
                std::string sorted = text;
                std::sort(sorted.begin(), sorted.end());
                const int32_t gone = cells - 6;  // the two holes and any block past the groups
                if (sorted != "123" || wall != Groups(text) + std::string(size_t(gone - 2), '.') ||
                    List(made) != kTrial || n->irand + n->irandRange != 0 ||
                    gameharness::LiveInstances(kBush).size() != size_t(cells - gone + 1))
                    faults += " map " + Num(map) + ": " + text + " " + wall + " " + List(made);
                if (map == 17 || map == 131) seen[Num(map) + " " + text] = wall;
                combinations.insert(text);
                DestroyAll(made);
                for (CInstance* b : blocks)
                    if (b && (b->instanceFlags & kInstanceMarkedForDestruction) == 0) Call(b, "instance_destroy", {});
            }
            if (combinations.size() != 6) faults += " map " + Num(map) + ": " + Num(double(combinations.size())) + " combinations";
        }
        for (const auto& [text, wall] : seen) run.Report(text + " " + wall);
        run.Report(faults.empty() ? "every map's wall matches" : faults);
        // Without blocks at the holes nothing goes, and the controller still comes.
        const std::vector<CInstance*> made = Extras(run, gen, 36);
        const std::vector<int32_t> controllers = gameharness::LiveInstances(game::object::o_target_controller);
        script::Value combi;
        if (controllers.size() == 1) script::Read(InstanceHash::Find(controllers[0]), var::combi.slot, *combi);
        std::string sorted = combi->Kind() == kKindString ? combi->GetStringText() : "";
        std::sort(sorted.begin(), sorted.end());
        run.Report("no wall: " + List(made) + ", a combination " + (sorted == "123" ? "of 1, 2, 3" : sorted) +
                   ", blocks left " + std::to_string(gameharness::LiveInstances(kBush).size()));
        Sweep(c);
        script::Set(c, var::state, state);
    };
    EXPECT_EQ(run.Go(),
              "131 123 #.##.###.\n"
              "131 132 #.###.##.\n"
              "131 213 ##.#.###.\n"
              "131 231 ##.###.#.\n"
              "131 312 ###.#.##.\n"
              "131 321 ###.##.#.\n"
              "17 123 #.##.###\n"
              "17 132 #.###.##\n"
              "17 213 ##.#.###\n"
              "17 231 ##.###.#\n"
              "17 312 ###.#.##\n"
              "17 321 ###.##.#\n"
              "every map's wall matches\n"
              "no wall: " + std::string(kTrial) + ", a combination of 1, 2, 3, blocks left 1\n");
}

struct RiftCase {
    double artefacts;
    const char* expected;  // each pile count seen, with the pile-stage calls it makes
};

// The rift scene: the portal area hidden, scenery, 24 tiles, piles by the
// artefacts collected, the creatures, and the rift boss's count.
TEST(LayoutExtras, TheRiftSceneGrowsItsPilesWithTheArtefactsCollected) {
    const RiftCase cases[] = {
        {0, "piles 1: no stages"},
        {2, "piles 1: no stages"},
        {3, "piles 1: no stages; 2: (1,1,2)"},
        {5, "piles 2: no stages; 3: (1,2,3) (2,2,3)"},
        {7, "piles 2: no stages; 3: (1,2,3) (2,2,3)"},
        {10, "piles 3: no stages; 4: (1,3,4) (2,3,4) (3,3,4)"},
        {24, "piles 5: (1,5,5) (2,5,5) (3,5,5) (4,5,5); 6: (1,5,6) (2,5,6) (3,5,6) (4,5,6) (5,5,6)"},
        {25, "piles 6: no stages"},
        {27.5, "piles 6: (1,6,6) (2,6,6) (3,6,6) (4,6,6) (5,6,6)"},
        {40, "piles 6: no stages"},
        {43, "piles 6: (1,6,6) (2,6,6) (3,6,6) (4,6,6) (5,6,6)"},
    };
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 5, 1));
        if (!gen) return run.Report("no generator");
        const double tilemap = script::Get(gen, var::tile_layer_10);
        auto tiles = [&] {
            std::vector<double> t;
            for (int32_t y = 0; y < kGridHeight; ++y)
                for (int32_t x = 0; x < kGridWidth; ++x) t.push_back(Call(gen, "tilemap_get", {tilemap, double(x), double(y)}));
            return t;
        };
        // Level objects in and around the portal area.
        const double spots[][2] = {{208, 95}, {335, 0}, {336, 50}, {250, 96}, {207, 50}};
        std::vector<CInstance*> objects;
        for (const auto& s : spots)
            objects.push_back(InstanceHash::Find(int32_t(Call(gen, "instance_create_depth", {s[0], s[1], 0, kLevelObject}))));
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) Call(gen, "tilemap_set", {tilemap, 0, double(x), double(y)});
        const std::vector<double> before = tiles();
        SetCounts(c);
        script::SetGlobal(var::artefacts_collected, 0);
        n->on = true;
        const std::vector<CInstance*> first = Extras(run, gen, 132);
        n->on = false;
        const std::vector<double> after = tiles();
        std::string changed;
        for (size_t k = 0; k < after.size(); ++k)
            if (after[k] != before[k])
                changed += " " + std::to_string(k % kGridWidth) + "," + std::to_string(k / kGridWidth) + "=" + Num(after[k]);
        run.Report("tiles" + changed);
        std::string shown;
        for (CInstance* o : objects) shown += " " + Num(script::Get(o, var::visible));
        run.Report("visible" + shown);
        run.Report(List(first) + CountChanges(c) + "; seeded draws " + std::to_string(n->irand + n->irandRange));
        DestroyAll(first);

        const double table[6][3] = {{193, 148, 1}, {385, 218, 2}, {353, 160, 3},
                                    {171, 231, 3}, {424, 158, 1}, {133, 194, 2}};
        for (const RiftCase& tc : cases) {
            std::map<size_t, std::string> byCount;  // pile count: the stage calls of its first build
            std::string faults;
            for (double seed = 0; seed < 16; ++seed) {
                Call(gen, "random_set_seed", {seed});
                script::SetGlobal(var::artefacts_collected, tc.artefacts);
                n->Reset();
                n->on = true;
                const std::vector<CInstance*> made = Extras(run, gen, 132);
                n->on = false;
                std::vector<CInstance*> piles;
                for (CInstance* i : made)
                    if (i->objectIndex == kRiftPile) piles.push_back(i);
                for (size_t k = 0; k < piles.size() && k < 6; ++k)
                    // Made at depth 0, each pile sorts itself by its height.
                    if (piles[k]->x != table[k][0] || piles[k]->y != table[k][1] || piles[k]->depth != -table[k][1] - 4 ||
                        script::Get(piles[k], var::pile_num) != table[k][2])
                        faults += " pile " + std::to_string(k) + " " + Describe(piles[k]);
                std::string calls;
                for (const std::vector<double>& a : n->stages) {
                    calls += " (";
                    for (size_t j = 0; j < a.size(); ++j) calls += (j ? "," : "") + Num(a[j]);
                    calls += ")";
                }
                if (!byCount.count(piles.size())) byCount[piles.size()] = calls.empty() ? " no stages" : calls;
                else if (byCount[piles.size()] != (calls.empty() ? " no stages" : calls)) faults += " stages differ:" + calls;
                DestroyAll(made);
            }
            std::string line;
            for (const auto& [count, calls] : byCount) line += (line.empty() ? " " : "; ") + std::to_string(count) + ":" + calls;
            run.Report(Num(tc.artefacts) + ": piles" + line + faults);
        }
        Sweep(c);
    };
    std::string expected =
        "tiles 11,4=40 12,4=41 13,4=42 14,4=43 15,4=44 16,4=45 17,4=46 18,4=47 11,5=1 12,5=48 13,5=49 14,5=50 "
        "15,5=51 16,5=52 17,5=53 18,5=1 11,6=1 12,6=1 13,6=35 14,6=36 15,6=37 16,6=1 17,6=38 18,6=39\n"
        "visible 0 0 1 1 1\n"
        // The pile, the small teal, the crow and the boss make their shadows as they are made.
        "317 208 80 -96, 318 16 176 -192, 319 16 272 -288, 320 480 208 -224, 321 480 272 -288, 726 193 148 -152, "
        "758 193 148 0, 322 256 80 -97, 762 271 90 -98, 763 272 92 0, 746 212 134 -134, 749 212 134 0, "
        "599 272 143 -143, 600 272 143 0; counts 1 at 5; seeded draws 0\n";
    for (const RiftCase& tc : cases) expected += Num(tc.artefacts) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The enemy grid's edits

bool Blocked(CInstance* gen, int32_t x, int32_t y) {
    return Call(gen, "mp_grid_get_cell", {script::Get(gen, var::enemy_grid), double(x), double(y)}) != 0;
}
std::string BlockedList(CInstance* gen) {
    std::string out;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x)
            if (Blocked(gen, x, y)) out += (out.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    return out.empty() ? "none" : out;
}
std::string FreeList(CInstance* gen) {
    std::string out;
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x)
            if (!Blocked(gen, x, y)) out += (out.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    return out.empty() ? "none" : out;
}
// A fresh enemy grid as the generator makes it, all free or all blocked.
void FreshEnemyGrid(CInstance* gen, bool blocked) {
    Call(gen, "mp_grid_destroy", {script::Get(gen, var::enemy_grid)});
    const double grid = Call(gen, "mp_grid_create", {32, 32, double(kGridWidth), double(kGridHeight), 16, 16});
    script::Set(gen, var::enemy_grid, grid);
    if (blocked) Call(gen, "mp_grid_add_rectangle", {grid, 0, 0, 1000, 1000});
}
// The layout's rows 0 to 16, each 30 characters of floor but where a row
// of the case sets a character ("+") at a 1-based position.
struct Plus {
    int32_t row, position;
};
void SetLayout(CInstance* gen, const std::vector<Plus>& pluses) {
    for (int32_t v = 0; v <= 16; ++v) {
        std::string row(30, '.');
        for (const Plus& p : pluses)
            if (p.row == v) row[size_t(p.position - 1)] = '+';
        const script::Value text(row.c_str());
        script::Write(gen, var::level_array.slot, text.Get(), v);
    }
}

struct GridCase {
    const char* name;
    double map, area;
    bool blocked;  // the grid starts all blocked (the report lists free cells) or all free
    std::vector<Plus> pluses;
    const char* expected;
};

TEST(LayoutExtras, EnemyGridEditsBlockUnderTheMapsObjectsAndOpenTheSecondAreasPluses) {
    const std::vector<GridCase> cases = {
        {"map 6", 6, 0, false, {}, "blocked 8,9 21,9"},
        {"map 9", 9, 0, false, {}, "blocked 14,9"},
        {"map 14: its pixel rectangle lies before the grid", 14, 0, false, {}, "blocked none"},
        {"map 132: no pile yet", 132, 0, false, {}, "blocked none"},
        {"a map without edits", 30, 0, false, {}, "blocked none"},
        {"map 6 in the second area, a plus under a log", 6, 2, false, {{9, 21}}, "blocked 8,9"},
        {"pluses outside the second area", 30, 1, true, {{0, 1}, {3, 29}}, "free none"},
        // Position 1 is columns 0 and 1, position 28 column 28; position 29 and row 16 are not read.
        {"pluses in the second area", 30, 2, true, {{0, 1}, {3, 28}, {5, 29}, {16, 4}, {15, 7}},
         "free 0,0 1,0 28,3 7,15"},
        {"a plus mid-row", 30, 2, true, {{7, 12}}, "free 12,7"},
    };
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        for (const GridCase& tc : cases) {
            FreshEnemyGrid(gen, tc.blocked);
            SetLayout(gen, tc.pluses);
            script::SetGlobal(var::world_number, tc.area);
            script::Value r;
            script::Script(gen, gen, r, game::row::AdditionalEnemyGridChanges, tc.map);
            run.Report(std::string(tc.name) + ": " + (tc.blocked ? "free " + FreeList(gen) : "blocked " + BlockedList(gen)));
        }
        Sweep(c);
    };
    std::string expected;
    for (const GridCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The secret level's gun

// Guns by area table, as weapon ids.
const std::vector<double> kTableGuns[6] = {
    {2, 4, 10, 14, 6, 8, 13, 15, 16, 18, 19, 23, 24, 7, 30, 35, 45, 51, 52, 53},
    {5, 4, 8, 17, 21, 7, 39, 41, 42, 34, 32, 31, 47, 48, 49, 50, 56},
    {10, 11, 14, 8, 17, 19, 22, 7, 20, 39, 41, 42, 49, 52, 54, 56},
    {14, 31, 36, 11, 20, 39, 7, 8, 17, 41, 43, 45, 46, 47, 49, 50},
    {14, 31, 36, 11, 20, 39, 7, 8, 17, 41, 43, 45, 46, 49, 50},
    {1, 2, 3, 9, 15, 16, 18, 23, 7, 30, 35, 53, 54, 55},
};
constexpr int32_t kTableRows[6] = {23, 17, 16, 16, 15, 14};

struct GunCase {
    const char* name;
    double area, run;
    std::vector<double> starting;  // story_player_gun of players 0 to 3
    std::vector<double> locked;    // weapon ids locked in the collection log
    int32_t table;                 // the table the guns come from (0 to 5)
    std::vector<double> watched;   // guns whose coming out is told (none: every gun that came)
    const char* expected;          // those of them that came, or "none"
};

// Many seeds per case: every gun comes from the case's table, in whole
// attempts of its rows plus one pick; the report tells which of the
// watched guns came out.
TEST(LayoutExtras, TheSecretGunComesFromTheAreasTableWithoutLockedOrOwnGuns) {
    const std::vector<double> none = {0, 0, 0, 0};
    const std::vector<GunCase> cases = {
        {"area 1", 1, 2, none, {}, 0, {23, 30}, "23 30"},
        {"area 2", 2, 2, none, {}, 1, {4, 21}, "4 21"},
        {"area 3", 3, 2, none, {}, 2, {17, 52}, "17 52"},
        {"area 4", 4, 2, none, {}, 3, {17, 43}, "17 43"},
        {"area 5", 5, 2, none, {}, 4, {17, 43}, "17 43"},
        {"area 6", 6, 2, none, {}, 5, {1, 16}, "1 16"},
        {"area 0 takes the last table", 0, 2, none, {}, 5, {1, 16}, "1 16"},
        {"area 7 takes the last table", 7, 2, none, {}, 5, {1, 16}, "1 16"},
        // One row per gun: a player's own gun never lies there.
        {"the players' own guns", 6, 2, {1, 2, 3, 9}, {}, 5, {1, 2, 3, 9, 16}, "16"},
        // Three rows of the plasma gun: one player takes out one copy only.
        {"one player with a gun of three rows", 1, 2, {30, 0, 0, 0}, {}, 0, {30}, "30"},
        {"four players with it", 1, 2, {30, 30, 30, 30}, {}, 0, {30}, "none"},
        {"locked guns in a normal run", 6, 0, none, {53, 54}, 5, {53, 54}, "none"},
        {"locked guns in a challenge run", 6, 3, none, {53, 54}, 5, {53, 54}, "none"},
        {"locked guns in a daily run", 6, 2, none, {53, 54}, 5, {53, 54}, "53 54"},
        {"all locked but one", 6, 0, none, {1, 2, 3, 9, 15, 16, 18, 23, 7, 30, 35, 53, 54}, 5, {}, "55"},
        // No gun could ever pass: the lock test goes for the call.
        {"every gun locked", 6, 0, none, {1, 2, 3, 9, 15, 16, 18, 23, 7, 30, 35, 53, 54, 55}, 5, {1, 16}, "1 16"},
        {"every gun locked or the players' own", 6, 3, {1, 2, 3, 9}, {15, 16, 18, 23, 7, 30, 35, 53, 54, 55}, 5,
         {1, 2, 3, 9, 16}, "16"},
    };
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        const double locks = script::GetGlobal(var::log_locked);
        auto lockOnly = [&](const std::vector<double>& locked) {
            for (int32_t w = 0; w <= 56; ++w) Call(gen, "ds_grid_set", {locks, 3, double(w), 0});
            for (double w : locked) Call(gen, "ds_grid_set", {locks, 3, w, 1});
        };
        for (const GunCase& tc : cases) {
            script::SetGlobal(var::world_number, tc.area);
            script::SetGlobal(var::run, tc.run);
            for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::story_player_gun, tc.starting[size_t(i)], i);
            lockOnly(tc.locked);
            std::set<double> chosen;
            std::string faults;
            const int32_t per = kTableRows[tc.table] + 1;
            for (double seed = 0; seed < 150; ++seed) {
                script::Value r;
                script::Script(gen, gen, r, game::row::InitiateGenerator, seed);
                n->Reset();
                n->on = true;
                const double gun = script::ScriptReal(gen, gen, game::row::ChooseSecretLevelGun);
                n->on = false;
                const std::vector<double>& guns = kTableGuns[tc.table];
                if (std::find(guns.begin(), guns.end(), gun - 600) == guns.end()) faults += " " + Num(gun);
                // Every attempt: a draw of 0 to 99 per row, then the pick.
                bool whole = n->irand > 0 && n->irand % per == 0 && n->irandRange == 0;
                for (size_t k = 0; whole && k < n->irandBounds.size(); ++k)
                    if ((k % size_t(per) != size_t(per - 1)) != (n->irandBounds[k] == 99)) whole = false;
                if (!whole && faults.find(" draws") == std::string::npos) faults += " draws " + std::to_string(n->irand);
                chosen.insert(gun - 600);
            }
            std::string came;
            for (double g : chosen)
                if (tc.watched.empty() || std::find(tc.watched.begin(), tc.watched.end(), g) != tc.watched.end())
                    came += (came.empty() ? "" : " ") + Num(g);
            run.Report(std::string(tc.name) + ": " + (came.empty() ? "none" : came) + faults);
        }
        lockOnly({});
        // One seed always lays the same gun.
        script::SetGlobal(var::world_number, 3);
        std::set<double> again;
        for (int k = 0; k < 3; ++k) {
            script::Value r;
            script::Script(gen, gen, r, game::row::InitiateGenerator, 10203);
            again.insert(script::ScriptReal(gen, gen, game::row::ChooseSecretLevelGun));
        }
        run.Report("one seed: " + std::to_string(again.size()) + " gun");
        Sweep(c);
    };
    std::string expected;
    for (const GunCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    expected += "one seed: 1 gun\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The chests' loot

struct LootCase {
    const char* name;
    double map, r1, r2, run, challenge;
    const char* expected;  // the six chances, coins shown as "drawn" when they are the first draw; the draws
};

TEST(LayoutExtras, ChestLootFollowsTheDrawsTheMapAndTheFirstChallenge) {
    const std::vector<LootCase> cases = {
        {"an artefact chest", 30, 1, 0, 0, 0, "coins=0 keys=0 hearts=0 items=0 artefacts=100 abilities=0, 0 draws"},
        {"an artefact chest in the first challenge", 30, 1, 0, 3, 1,
         "coins=0 keys=0 hearts=100 items=0 artefacts=0 abilities=0, 0 draws"},
        {"an artefact chest in the second challenge", 30, 1, 0, 3, 2,
         "coins=0 keys=0 hearts=0 items=0 artefacts=100 abilities=0, 0 draws"},
        {"challenge 1 outside a challenge run", 30, 1, 0, 2, 1,
         "coins=0 keys=0 hearts=0 items=0 artefacts=100 abilities=0, 0 draws"},
        {"an item chest", 30, 1, 5, 0, 0, "coins=0 keys=0 hearts=0 items=100 artefacts=0 abilities=0, 0 draws"},
        {"an item chest in the first challenge", 30, 1, 9, 3, 1,
         "coins=0 keys=0 hearts=0 items=100 artefacts=0 abilities=0, 0 draws"},
        {"a coin chest", 30, 0, 0, 0, 0, "coins=drawn keys=0 hearts=100 items=0 artefacts=0 abilities=0, 6 draws"},
        {"a coin chest whatever r2", 159.5, 0, 7, 3, 1,
         "coins=drawn keys=0 hearts=100 items=0 artefacts=0 abilities=0, 6 draws"},
        {"an ability map", 74, 0, 3, 0, 0, "coins=0 keys=0 hearts=0 items=0 artefacts=0 abilities=100, 6 draws"},
        {"another ability map", 159, 1, 0, 3, 1, "coins=0 keys=0 hearts=0 items=0 artefacts=0 abilities=100, 0 draws"},
        {"map 0", 0, 1, 4, 0, 0, "coins=0 keys=0 hearts=0 items=0 artefacts=100 abilities=0, 0 draws"},
        {"map 0 in the first challenge", 0, 0, 4, 3, 1,
         "coins=0 keys=0 hearts=100 items=0 artefacts=100 abilities=0, 6 draws"},
        {"map 8", 8, 1, 0, 0, 0, "coins=500 keys=0 hearts=200 items=0 artefacts=0 abilities=0, 0 draws"},
        {"map 8 with r1 0", 8, 0, 9, 3, 1, "coins=500 keys=0 hearts=200 items=0 artefacts=0 abilities=0, 6 draws"},
        {"map 9 with r1 0", 9, 0, 0, 0, 0, "coins=0 keys=0 hearts=0 items=100 artefacts=0 abilities=0, 6 draws"},
        {"map 9 with r1 1", 9, 1, 5, 0, 0, "coins=0 keys=0 hearts=0 items=0 artefacts=100 abilities=0, 0 draws"},
        {"map 9 in the first challenge", 9, 1, 0, 3, 1,
         "coins=0 keys=0 hearts=100 items=0 artefacts=100 abilities=0, 0 draws"},
        {"map 11", 11, 1, 1, 0, 0, "coins=700 keys=0 hearts=0 items=0 artefacts=100 abilities=0, 0 draws"},
        {"map 11 in the first challenge", 11, 1, 1, 3, 1,
         "coins=700 keys=0 hearts=100 items=0 artefacts=100 abilities=0, 0 draws"},
    };
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    run.body = [&](CInstance* c) {
        CInstance* gen = Build(c, Spec(4, 1, 0, 1));
        if (!gen) return run.Report("no generator");
        for (const LootCase& tc : cases) {
            script::SetGlobal(var::run, tc.run);
            script::SetGlobal(var::challenge, tc.challenge);
            // The coin value a coin chest must hold: the seeded generator's next draw.
            script::Value r;
            script::Script(gen, gen, r, game::row::InitiateGenerator, 777);
            const double drawn = script::ScriptReal(gen, gen, game::row::irand_range, 400, 500);
            script::Script(gen, gen, r, game::row::InitiateGenerator, 777);
            n->Reset();
            n->on = true;
            std::string line;
            for (int32_t kind = 0; kind < 6; ++kind) {
                const double v = script::ScriptReal(gen, gen, game::row::SecretLevelChestLoot, tc.map, kind, tc.r1, tc.r2);
                gametest::AddField(line, gametest::kLootChances[kind],
                                   kind == 0 && v == drawn && v != 500 && v != 700 ? std::string("drawn") : Num(v));
            }
            n->on = false;
            run.Report(std::string(tc.name) + ": " + line + ", " + std::to_string(n->irand + n->irandRange) + " draws");
        }
        // Kinds outside 0 to 5 hold nothing, on any map.
        std::string outside;
        for (double kind : {-1.0, 6.0, 2.5})
            for (double map : {30.0, 8.0, 74.0})
                outside += " " + Num(script::ScriptReal(gen, gen, game::row::SecretLevelChestLoot, map, kind, 0, 0));
        run.Report("other kinds:" + outside);
        Sweep(c);
    };
    std::string expected;
    for (const LootCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    expected += "other kinds: 0 0 0 0 0 0 0 0 0\n";
    EXPECT_EQ(run.Go(), expected);
}

// The goldens: the locked level of seed 42 (and 0), loop 1, area 1,
// level 1, whose area list holds only layout 1. The chest is made by the
// layout pass; here its two draws and six loot calls are made where that
// pass makes them, when the generator lays the layout out.
TEST(LayoutExtras, TheLockedLevelsChestGetsTheGoldenLoot) {
    GeneratorRun run;
    auto n = std::make_shared<Counts>();
    Watch(run, n);
    std::string chest;
    run.harness.WatchScript(game::row::SwitchMaps, [&](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
        if (!n->on || argc < 2 || ScriptValue_ToReal(*args[1]) != 0) return;
        const double map = ScriptValue_ToReal(*args[0]);
        const double r1 = script::ScriptReal(self, other, game::row::irand, 1);
        const double r2 = script::ScriptReal(self, other, game::row::irand, 9);
        std::string loot;
        for (int32_t kind = 0; kind < 6; ++kind)
            gametest::AddField(loot, gametest::kLootChances[kind],
                               Num(script::ScriptReal(self, other, game::row::SecretLevelChestLoot, map, kind, r1, r2)));
        chest = "map " + Num(map) + ": " + loot + " after " + std::to_string(n->irand + n->irandRange) + " draws";
    });
    run.body = [&](CInstance* c) {
        for (double seed : {42.0, 0.0}) {
            LevelSpec s = Spec(seed, 1, 1, 1, 3);
            s.setUp = [c] {
                const double list = script::GetGlobal(var::custom_maps, 1);
                Call(c, "ds_list_clear", {list});
                Call(c, "ds_list_add", {list, 1});
            };
            chest = "no chest";
            n->Reset();
            n->on = true;
            CInstance* gen = Build(c, s);
            n->on = false;
            run.Report("seed " + Num(seed) + ": " + (gen ? chest : "no generator"));
            Sweep(c);
        }
    };
    EXPECT_EQ(run.Go(),
              "seed 42: map 1: coins=407 keys=0 hearts=100 items=0 artefacts=0 abilities=0 after 11 draws\n"
              "seed 0: map 1: coins=0 keys=0 hearts=0 items=100 artefacts=0 abilities=0 after 5 draws\n");
}

// ---------------------------------------------------------------------------
// Through the real build

// A boss level builds its arena before the entities and counts the boss;
// its grid edits come outside tournaments only; an area level gets neither.
TEST(LayoutExtras, TheRealBuildGivesBossLevelsTheirArenaAndGridEdits) {
    struct BuildCase {
        const char* name;
        double area, location, tOn;
        bool logs;  // tell whether the cells under the swamp's logs are blocked
        const char* expected;
    };
    const BuildCase cases[] = {
        {"the swamp's boss level", 0, 1, 0, true,
         "map 6: 663 377 184 -186, 663 167 184 -186, 661 272 192 -199 speed 0.08, 51 257 106 3, "
         "47 252 99 -99 speed 0.2, 48 292 99 -99 speed 0.2, "
         "50 252 83 -100, 50 292 83 -100, 49 252 99 8, 49 292 99 8; counts 1 at 0; log cells blocked"},
        {"the swamp's boss level in a tournament", 0, 1, 1, true,
         "map 6: 663 377 184 -186, 663 167 184 -186, 661 272 192 -199 speed 0.08, 51 257 106 3, "
         "47 252 99 -99 speed 0.2, 48 292 99 -99 speed 0.2, "
         "50 252 83 -100, 50 292 83 -100, 49 252 99 8, 49 292 99 8; counts 1 at 0; log cells free"},
        {"the lake's boss level", 3, 1, 0, false,
         "map 80: 515 272 185 9, 514 272 186 1 speed 0.2, 512 272 188 -188 speed 0.2, 208 258 111 3, 205 250 99 -99 speed 0.2, 205 294 99 -99 speed 0.2, "
         "206 250 83 -100, 206 294 83 -100, 207 250 99 8, 207 294 99 8; counts 1 at 3"},
        {"a swamp area level", 0, 0, 0, false, "nothing"},
    };
    const std::set<int32_t> extras = {663, 661, 51, 47, 48, 50, 49, 515, 514, 512, 208, 205, 206, 207};
    GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const BuildCase& tc : cases) {
            LevelSpec s = Spec(6, 1, tc.area, 1, tc.location);
            s.tOn = tc.tOn;
            s.setUp = [c] { SetCounts(c); };
            const size_t from = run.harness.created.size();
            CInstance* gen = Build(c, s);
            if (!gen) {
                run.Report(std::string(tc.name) + ": no generator");
                continue;
            }
            std::vector<CInstance*> made;
            for (CInstance* i : MadeSince(run.harness, from))
                if (extras.count(i->objectIndex)) made.push_back(i);
            const bool logs = Blocked(gen, 21, 9) && Blocked(gen, 8, 9);
            run.Report(std::string(tc.name) + ": " + (tc.location == 1 ? "map " + Num(script::Get(gen, var::map_number)) + ": " : "") +
                       List(made) + CountChanges(c) + (!tc.logs ? "" : logs ? "; log cells blocked" : "; log cells free"));
            script::SetGlobal(var::t_on, 0);
            Sweep(c);
        }
    };
    std::string expected;
    for (const BuildCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace layout_extras
