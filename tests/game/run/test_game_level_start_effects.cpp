// The items' and artefacts' effects at the start of a story level, through
// the real start-up and the loading state: each run builds a level with the
// players, doors and held items of its case in the level generator's place,
// then reads, in the step the loading pass ran in, the notices queued, the
// lives, coins, keys, weights and speeds, and the red wire.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace level_start_effects {

namespace var = game::var;
using runstatetest::Num;

constexpr int32_t kRedWire = game::object::o_artefact_red_wire;

// A player of the coming level; the level shows them in HUD slots in this
// order, which is the order of their numbers as the level's creation makes it.
struct Player {
    int32_t number;
    double lives = 3, most = 5;
    double speed = 4, acc = 2, deacc = 1;
};
struct Door {
    double lockedOld, locked;
};
// A held item or artefact: a per-player entry, or a plain global (number -1).
struct Held {
    const VariableRefEntry* v;
    int32_t number;
    double value;
};
struct Scene {
    std::vector<Player> players;  // in HUD order
    std::vector<Door> doors;
    std::vector<Held> held;
    double location = 0, world = 1, run = 0, challenge = 0, leftOnLevel = 0, iceCube = 0, tOn = 0;
    bool wireExists = false;
    // A new run requested: its pass seeds the controller's stream 0 from
    // `seed` and draws its ten level counts before the effects. A run under
    // way (`seeded`) had its stream seeded from `seed` at its start.
    bool newRun = false;
    bool seeded = false;
    double seed = 0;
    // The engine generator's rolls of 0..99 that the pass gets, in order;
    // with `realRolls` the generator's own, seeded by the harness, are
    // passed through and noted.
    std::vector<double> rolls;
    bool realRolls = false;
};

// The run's state in the child process.
struct Seen {
    const Scene* scene = nullptr;
    std::vector<std::string> notices;
    bool badForm = false;
    size_t rollsUsed = 0;
    int32_t rollsBeyond = 0;
    std::vector<double> realRolls;
    int32_t seededDraws = 0;
    std::string levelCounts;
    bool streamReady = false;
    bool passOver = false;
    BuiltinRoutine irandom = nullptr;
};
Seen g_seen;

// The pass runs in the step in which the tiles have closed; the level's
// build reports the reset complete within it, so the step's end closes it.
bool InPass(CInstance* c) {
    using namespace script;
    return c && !g_seen.passOver && Eq(Get(c, var::start_loading), 0) &&
           Eq(Get(c, var::loading_screen_complete), 1);
}

// irandom(99) during the pass answers the case's rolls; the level's build
// within the same step (its layout's enemies) draws for itself.
void ScriptedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const bool ofBuild = self && self->objectIndex == loadingtest::kLevelGenerator;
    if (argc == 1 && ScriptValue_ToReal(args[0]) == 99 && !ofBuild && InPass(loadingtest::Controller()) &&
        g_seen.scene) {
        if (g_seen.scene->realRolls) {
            g_seen.irandom(result, self, other, argc, args);
            g_seen.realRolls.push_back(ScriptValue_ToReal(result));
            return;
        }
        if (g_seen.rollsUsed < g_seen.scene->rolls.size()) {
            result.SetInt64(int64_t(g_seen.scene->rolls[g_seen.rollsUsed++]));
            return;
        }
        ++g_seen.rollsBeyond;
    }
    g_seen.irandom(result, self, other, argc, args);
}

// What the level's build leaves as far as the effects read it, made where
// its entities are spawned: the level's players (the running level's go
// first), its doors (in place of the ones the build placed), the held items
// and the level's kind. The reset is completed after the pass's step has been
// looked at, so that the pass's draws are told from later ones.
void BuildLevel(CInstance* self, CInstance*) {
    using namespace script;
    const Scene& s = *g_seen.scene;
    CInstance* c = loadingtest::Controller();
    if (!c) return;
    BuiltinReal(c, c, game::builtin::instance_destroy, game::object::o_Player);
    BuiltinReal(c, c, game::builtin::instance_destroy, game::object::o_door);
    const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    for (const VariableRefEntry* v : ids) Set(c, *v, -1);
    SetGlobal(var::players, double(s.players.size()));
    playertest::SpawnAsGenerator spawn;
    for (size_t k = 0; k < s.players.size(); ++k) {
        const Player& pl = s.players[k];
        const double id = spawn.Make(c, pl.number, 40 + 30 * double(k), 100 + double(k), 0);
        CInstance* p = InstanceHash::Find(int32_t(id));
        if (!p) continue;
        runstatetest::ReadyPlayer(p, pl.number);
        Set(p, var::player_lives, pl.lives);
        Set(p, var::player_lives_max, pl.most);
        Set(p, var::player_speed, pl.speed);
        Set(p, var::player_acc, pl.acc);
        Set(p, var::player_deacc, pl.deacc);
        Set(c, *ids[pl.number], id);
        Set(c, var::story_ui_text, id, int32_t(k));
    }
    for (const Door& d : s.doors) {
        const double id = BuiltinReal(c, c, game::builtin::instance_create_depth, 200, 50, 0, game::object::o_door);
        SetOf(int32_t(id), var::locked_old, d.lockedOld);
        SetOf(int32_t(id), var::locked, d.locked);
    }
    if (s.wireExists) BuiltinReal(c, c, game::builtin::instance_create_depth, 0, 0, -1999, kRedWire);
    Set(self, var::ice_cube_working, s.iceCube);
    // The run's per-player arrays as its inventory reset leaves them: nothing held.
    for (const VariableRefEntry* v :
         {&var::inv_lock_pick_set, &var::artefact_empty_box, &var::inv_piggy_bank, &var::inv_hourglass,
          &var::artefact_infected_bandages, &var::artefact_torn_bag, &var::artefact_leech, &var::artefact_guts,
          &var::inv_coins, &var::inv_keys, &var::coins_collected, &var::inv_duct_tape, &var::artefacts_found,
          &var::artefacts_weight, &var::artefact_slime, &var::artefact_scrap})
        for (int32_t n = 0; n < 4; ++n) SetGlobal(*v, 0, n);
    for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefact_mp_player_speed, 1, n);
    for (int32_t n = 0; n < 4; ++n) Set(c, var::daily_mp, 0, n);
    for (const VariableRefEntry* v : {&var::inv_lunch_box, &var::artefact_red_wire, &var::artefact_splinter_found})
        SetGlobal(*v, 0);
    for (const Held& h : s.held) {
        if (h.number < 0)
            SetGlobal(*h.v, h.value);
        else
            SetGlobal(*h.v, h.value, h.number);
    }
    SetGlobal(var::level_location, s.location);
    SetGlobal(var::world_number, s.world);
    SetGlobal(var::run, s.run);
    SetGlobal(var::challenge, s.challenge);
    SetGlobal(var::artefacts_left_on_level, s.leftOnLevel);
    for (int32_t k = 0; k < 2; ++k) Set(c, var::artefacts_weight_change, 0, k);
}

void SeedStream(CInstance* c, double runSeed) {
    script::Value seed;
    seed->SetInt64(int64_t(runSeed));
    script::WriteGlobal(var::seed.slot, *seed);
    script::ScriptReal(c, c, game::row::InitiateGenerator, 0);
}

// Before the pass's first draw from the controller's stream in a new run:
// where the pass has not drawn the run's level counts itself, the stream is
// seeded and the ten counts drawn here, in the reset's place; the counts
// are noted either way.
void BeforeFirstSeededDraw(CInstance* c) {
    using namespace script;
    if (!g_seen.scene || !g_seen.scene->newRun || g_seen.streamReady) return;
    g_seen.streamReady = true;
    static const double kCounts[10][2] = {{5, 8}, {5, 10}, {5, 10}, {5, 10}, {8, 12},
                                          {5, 6}, {5, 10}, {5, 10}, {5, 10}, {5, 10}};
    if (Eq(Get(c, var::world_levels, 0), 0)) {
        SeedStream(c, g_seen.scene->seed);
        for (int32_t k = 0; k < 10; ++k)
            Set(c, var::world_levels, ScriptReal(c, c, game::row::irand_range, kCounts[k][0], kCounts[k][1]), k);
    }
    for (int32_t k = 0; k < 10; ++k)
        g_seen.levelCounts += (k ? "," : "") + Num(Get(c, var::world_levels, k));
}

// A loading run to a story level built from the scene; `look` adds the
// case's own values to the report of the pass's step.
struct EffectsRun : loadingtest::LoadingRun {
    Scene scene;
    std::function<std::string(CInstance* c)> look;
    bool reported = false;

    explicit EffectsRun(const Scene& s) : scene(s) {
        level.players = int32_t(s.players.size());
        level.tOn = s.tOn;
        // The scene's players, doors and holdings come where the level's
        // entities are spawned, the generator's last build step.
        harness.WatchScript(game::row::SpawnEntities,
                            [](CInstance* self, CInstance* other, int, ScriptValue**) { BuildLevel(self, other); });
        harness.WatchScript(game::row::SendToItemsEffect, [](CInstance*, CInstance*, int argc, ScriptValue** args) {
            double a[5] = {-99, -99, -99, -99, -99};
            for (int k = 0; k < argc && k < 5; ++k) a[k] = ScriptValue_ToReal(*args[k]);
            g_seen.notices.push_back("s" + Num(a[0]) + ":" + Num(a[1]));
            if (argc != 5 || a[2] != 0 || a[3] != 240 || a[4] != 0) g_seen.badForm = true;
        });
        harness.WatchScript(game::row::irand, [](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!controllerstep::IsController(self) || !InPass(self)) return;
            BeforeFirstSeededDraw(self);
            ++g_seen.seededDraws;
        });
        beforeLoad = [this](int32_t, CInstance* c) {
            using namespace script;
            g_seen = Seen{};
            g_seen.scene = &scene;
            controllerstep::Replace("irandom", ScriptedIrandom, &g_seen.irandom);
            // The request: a new run, or the next level of a run under way.
            SetGlobal(var::world_number_new, scene.newRun ? -1 : scene.world);
            SetGlobal(var::level_number_new, 1);
            SetGlobal(var::level_location_new, scene.location);
            SetGlobal(var::loop_number, 1);
            for (int32_t k = 0; k < 10; ++k) Set(c, var::world_levels, 5, k);
            // A new run's pass seeds the stream from the run's seed and draws
            // its level counts; a run under way was seeded at its start.
            if (scene.newRun) {
                Set(c, var::world_levels, 0, 0);
                Value seed;
                seed->SetInt64(int64_t(scene.seed));
                WriteGlobal(var::seed.slot, *seed);
            }
            if (scene.seeded) SeedStream(c, scene.seed);
        };
        afterStep = [this](int32_t, CInstance* c) {
            using namespace script;
            if (reported || !Eq(Get(c, var::start_loading), 0) || !Eq(Get(c, var::loading_screen_complete), 1))
                return;
            reported = true;
            g_seen.passOver = true;
            std::string notices;
            for (const std::string& n : g_seen.notices) notices += (notices.empty() ? "" : " ") + n;
            harness.Report("notices " + (notices.empty() ? std::string("none") : notices));
            if (g_seen.badForm) harness.Report("a notice not in the form (side, sprite, 0, 240, 0)");
            harness.Report("rolls " + std::to_string(g_seen.rollsUsed) +
                           (g_seen.rollsBeyond ? " and " + std::to_string(g_seen.rollsBeyond) + " beyond" : ""));
            harness.Report("seeded draws " + std::to_string(g_seen.seededDraws));
            if (scene.realRolls) {
                std::string rolls;
                for (double r : g_seen.realRolls) rolls += (rolls.empty() ? "" : ",") + Num(r);
                harness.Report("real rolls " + rolls);
            }
            if (scene.newRun) harness.Report("level counts " + g_seen.levelCounts);
            if (look) harness.Report(look(c));
            loadingtest::CompleteReset(c);
        };
    }
};

// Player number n's instance.
CInstance* PlayerNumbered(CInstance* c, int32_t n) {
    const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    const double id = script::Get(c, *ids[n]);
    return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
}
std::string Lives(CInstance* c, int32_t n) {
    CInstance* p = PlayerNumbered(c, n);
    if (!p) return "-";
    return Num(script::Get(p, var::player_lives)) + "/" + Num(script::Get(p, var::player_lives_max));
}
std::string PerPlayer(const VariableRefEntry& v) {
    std::string text;
    for (int32_t n = 0; n < 4; ++n) text += (n ? "," : "") + Num(script::GetGlobal(v, n));
    return text;
}

struct Case {
    const char* name;
    Scene scene;
    std::function<std::string(CInstance*)> look;
    const char* expected;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EffectsRun run(tc.scene);
        run.look = tc.look;
        EXPECT_EQ(run.Run(52), tc.expected);
    }
}

std::string LivesOfAll(CInstance* c) {
    std::string text = "lives";
    for (int32_t n = 0; n < 4; ++n) text += " " + Lives(c, n);
    return text;
}

TEST(GameLevelStartEffects, EachHeldItemActsInRowOrderWithItsNoticeOnThePlayersHudSlot) {
    using V = const VariableRefEntry*;
    const V lock = &var::inv_lock_pick_set, box = &var::artefact_empty_box, bank = &var::inv_piggy_bank,
            glass = &var::inv_hourglass, band = &var::artefact_infected_bandages, bag = &var::artefact_torn_bag,
            leech = &var::artefact_leech, guts = &var::artefact_guts, coins = &var::inv_coins,
            keys = &var::inv_keys, collected = &var::coins_collected;
    const auto wallet = [](CInstance* c) {
        return LivesOfAll(c) + "\ncoins " + PerPlayer(var::inv_coins) + " collected " + PerPlayer(var::coins_collected) +
               " keys " + PerPlayer(var::inv_keys);
    };
    std::vector<Case> cases;
    {
        Case c{"four players, several rows each", {}, wallet, ""};
        Scene& s = c.scene;
        s.players = {{0, 3, 5}, {1, 3, 5}, {2, 5, 5}, {3, 1, 5}};
        s.doors = {{1, 0}, {1, 1}, {1, 0}, {0, 0}, {1, 0}};
        s.leftOnLevel = 1;
        s.held = {{lock, 0, 1},  {bank, 0, 5},  {coins, 0, 2},  {collected, 0, 4}, {glass, 1, 2}, {band, 1, 1},
                  {leech, 1, 1}, {guts, 1, 1},  {bag, 2, 1},    {keys, 2, 3},      {coins, 2, 4}, {box, 2, 1},
                  {glass, 2, 1}, {bank, 3, 3},  {bag, 3, 1},    {leech, 3, 1},     {band, 3, 1}};
        // Player 1's hourglass heals on 11; player 2's hourglass finds full
        // lives; its torn bag loses a key on 7 and keeps the coin on 10;
        // player 3's bag, with no key, draws once for a banked coin.
        s.rolls = {11, 0, 7, 10, 9};
        c.expected =
            "notices s0:2450 s0:2450 s0:2450 s0:2426 s1:2438 s1:2726 s1:2930 s1:2862 s2:2742 s3:2426 s3:2742 "
            "s3:2930\nrolls 5\nseeded draws 0\nlives 3/5 1/4 5/5 1/5\n"
            "coins 7,0,4,2 collected 9,0,0,3 keys 0,0,2,0\n";
        cases.push_back(c);
    }
    {
        Case c{"hourglass caps and misses, guts floors, the empty box in the shop", {}, LivesOfAll, ""};
        Scene& s = c.scene;
        s.players = {{0, 4, 5}, {1, 4, 6}, {2, 3, 4}, {3, 0, 3}};
        s.location = 2;
        s.leftOnLevel = 1;
        s.held = {{glass, 0, 2}, {glass, 1, 1}, {guts, 1, 2}, {guts, 2, 3}, {box, 2, 1}, {glass, 3, 1}, {guts, 3, 1}};
        s.rolls = {0, 12, 5};
        c.expected = "notices s0:2438 s1:2862 s2:2838 s2:2862\nrolls 3\nseeded draws 0\nlives 5/5 2/4 1/1 0/3\n";
        cases.push_back(c);
    }
    {
        Case c{"guts without an artefact left behind, a second bandage life", {}, LivesOfAll, ""};
        Scene& s = c.scene;
        s.players = {{0, 4, 6}, {1, 2, 5}};
        s.held = {{guts, 0, 2}, {band, 1, 1}};
        c.expected = "notices s1:2726\nrolls 0\nseeded draws 0\nlives 4/6 1/5 - -\n";
        cases.push_back(c);
    }
    {
        // Numbers 0 and 2 play: 2 is in slot 1; 1 and 3 have no slot and no
        // instance, so only their rows that touch no player act (slot 0).
        Case c{"players 0 and 2, items held by absent numbers", {}, wallet, ""};
        Scene& s = c.scene;
        s.players = {{0, 3, 5}, {2, 2, 5}};
        s.leftOnLevel = 1;
        s.held = {{bank, 1, 4}, {band, 1, 1}, {leech, 1, 1}, {glass, 1, 3}, {guts, 1, 1},
                  {leech, 3, 1}, {leech, 2, 1}, {bank, 2, 1}};
        c.expected =
            "notices s0:2426 s1:2426 s1:2930\nrolls 0\nseeded draws 0\nlives 3/5 - 1/5 -\n"
            "coins 0,4,1,0 collected 0,4,1,0 keys 0,0,0,0\n";
        cases.push_back(c);
    }
    {
        Case c{"a tournament round", {}, wallet, ""};
        Scene& s = c.scene;
        s.tOn = 1;
        s.players = {{0, 2, 5}, {1, 4, 5}};
        s.leftOnLevel = 1;
        s.location = 2;
        s.held = {{bank, 0, 5}, {leech, 0, 1}, {guts, 1, 1}, {band, 1, 1}, {glass, 1, 1}, {box, 0, 1},
                  {&var::inv_duct_tape, 0, 5}, {&var::artefacts_found, 0, 2}, {&var::artefact_scrap, 0, 1}};
        s.rolls = {0};
        c.expected =
            "notices none\nrolls 0\nseeded draws 0\nlives 2/5 4/5 - -\ncoins 0,0,0,0 collected 0,0,0,0 keys 0,0,0,0\n";
        cases.push_back(c);
    }
    RunCases(cases);
}

std::string Weights(CInstance* c) {
    using namespace script;
    return "weights " + PerPlayer(var::artefacts_weight) + " change " + Num(Get(c, var::artefacts_weight_change, 0)) +
           "," + Num(Get(c, var::artefacts_weight_change, 1)) + " daily " + Num(Get(c, var::daily_mp, 0)) + "," +
           Num(Get(c, var::daily_mp, 1)) + "," + Num(Get(c, var::daily_mp, 2)) + "," + Num(Get(c, var::daily_mp, 3));
}

TEST(GameLevelStartEffects, TheDuctTapeDrawsFromTheControllersSeededStreamAfterTheLevelCounts) {
    const VariableRefEntry *tape = &var::inv_duct_tape, *found = &var::artefacts_found,
                           *weight = &var::artefacts_weight;
    std::vector<Case> cases;
    {
        // The eleventh draw of seed 42 is 14: one tape (chance 20) holds.
        Case c{"seed 42, one tape", {}, Weights, ""};
        Scene& s = c.scene;
        s.newRun = true;
        s.seed = 42;
        s.players = {{0}};
        s.held = {{tape, 0, 1}, {found, 0, 3}, {weight, 0, 1}};
        c.expected =
            "notices s0:2702\nrolls 0\nseeded draws 1\nlevel counts 6,10,9,10,10,5,7,7,8,7\n"
            "weights 1.3,0,0,0 change 1,0 daily 0,0,0,0\n";
        cases.push_back(c);
    }
    {
        // Seed 0's eleventh draw is 37: one tape (20) fails ...
        Case c{"seed 0, one tape", {}, Weights, ""};
        Scene& s = c.scene;
        s.newRun = true;
        s.seed = 0;
        s.players = {{0}};
        s.held = {{tape, 0, 1}, {found, 0, 2}, {weight, 0, 0.5}};
        c.expected =
            "notices none\nrolls 0\nseeded draws 1\nlevel counts 5,6,5,6,10,5,5,9,9,10\n"
            "weights 0.5,0,0,0 change 0,0 daily 0,0,0,0\n";
        cases.push_back(c);
    }
    {
        // ... and two (40) hold.
        Case c{"seed 0, two tapes", {}, Weights, ""};
        Scene& s = c.scene;
        s.newRun = true;
        s.seed = 0;
        s.players = {{0}};
        s.held = {{tape, 0, 2}, {found, 0, 2}, {weight, 0, 0.5}};
        c.expected =
            "notices s0:2702\nrolls 0\nseeded draws 1\nlevel counts 5,6,5,6,10,5,5,9,9,10\n"
            "weights 0.7,0,0,0 change 1,0 daily 0,0,0,0\n";
        cases.push_back(c);
    }
    {
        // Five tapes or more always hold (chance 99). Numbers 0, 2 and 3 play
        // in slots 0, 1 and 2: slot 2 gets no notice and has no change flag;
        // number 1 is not playing and has found nothing, so takes no draw.
        Case c{"a daily run, numbers 0, 2 and 3", {}, Weights, ""};
        Scene& s = c.scene;
        s.run = 2;
        s.seeded = true;
        s.seed = 7;
        s.players = {{0}, {2}, {3}};
        s.held = {{tape, 0, 5},  {found, 0, 3}, {weight, 0, 1},   {tape, 2, 9}, {found, 2, 1}, {weight, 2, 2.5},
                  {tape, 1, 5},  {found, 1, 0}, {weight, 1, 0.4}, {tape, 3, 7}, {found, 3, 4}, {weight, 3, 0.2}};
        c.expected =
            "notices s0:2702 s1:2702\nrolls 0\nseeded draws 3\nweights 1.3,0.4,2.6,0.6 change 1,1 daily 2,0,3,1\n";
        cases.push_back(c);
    }
    RunCases(cases);
}

std::string Speeds(CInstance* c) {
    using namespace script;
    std::string text = "multipliers " + PerPlayer(var::artefact_mp_player_speed) + "\nspeeds";
    for (int32_t n = 0; n < 4; ++n) {
        CInstance* p = PlayerNumbered(c, n);
        text += p ? " " + Num(Get(p, var::player_speed)) + "/" + Num(Get(p, var::player_acc)) + "/" +
                        Num(Get(p, var::player_deacc))
                  : std::string(" -");
    }
    return text;
}

// The red wires there are: where each stands, at what depth, whom it joins
// (by player number).
std::string Wires(CInstance*) {
    using namespace script;
    std::string text = "wires";
    for (int32_t id : gameharness::LiveInstances(kRedWire)) {
        CInstance* w = InstanceHash::Find(id);
        if (!w) continue;
        text += " " + Num(w->x) + "," + Num(w->y) + "@" + Num(w->depth) + " joins";
        for (int32_t k = 0; k < 2; ++k) {
            const double pl = Get(w, var::pl, k);
            CInstance* p = pl >= 100000 ? InstanceHash::Find(int32_t(pl)) : nullptr;
            text += " " + (p ? Num(Get(p, var::player_number)) : "?" + Num(pl));
        }
    }
    return text;
}

TEST(GameLevelStartEffects, SlimeSlowsLivePlayersAndTheShopAndSpecialLevelsAnnounceTheirArtefacts) {
    const VariableRefEntry *slime = &var::artefact_slime, *mp = &var::artefact_mp_player_speed,
                           *scrap = &var::artefact_scrap;
    std::vector<Case> cases;
    {
        // Shop level of area 1: the splinter found here, the ice cube with a
        // dead player, scrap held by three, the red wire for four players.
        Case c{"four players in the shop", {}, [](CInstance* ctl) { return Speeds(ctl) + "\n" + Wires(ctl); }, ""};
        Scene& s = c.scene;
        s.players = {{0, 3, 5, 4, 2, 1}, {1, 3, 5, 2, 2, 2}, {2, 0, 5, 3, 3, 3}, {3, 2, 5, 5, 5, 5}};
        s.location = 2;
        s.world = 1;
        s.iceCube = 1;
        s.held = {{slime, 0, 2},  {mp, 0, 1},          {slime, 1, 3},  {mp, 1, 0.100001},
                  {slime, 2, 1},  {mp, 2, 1},          {slime, 3, 1.7}, {mp, 3, 0.2},
                  {scrap, 0, 1},  {scrap, 1, 1},       {scrap, 3, 1},  {&var::artefact_splinter_found, -1, 1},
                  {&var::inv_lunch_box, -1, 1},        {&var::artefact_red_wire, -1, 1}};
        c.expected =
            "notices s0:2990 s1:2990 s3:2990 s0:2830 s1:2830 s2:2830 s3:2830 s0:2826 s1:2826 s2:2826 s3:2826 "
            "s0:3019 s1:3019 s2:3019 s3:3019\nrolls 0\nseeded draws 0\n"
            "multipliers 0.81,0.100001,1,0.18\nspeeds 3.24/1.62/0.81 2/2/2 3/3/3 4.5/4.5/4.5\n"
            "wires 40,100@-1999 joins 0 1\n";
        cases.push_back(c);
    }
    {
        // The special level: the lunch box to the one slot; alone, no wire.
        Case c{"one player on a special level", {}, Wires, ""};
        Scene& s = c.scene;
        s.players = {{0}};
        s.location = 3;
        s.iceCube = 1;
        s.held = {{&var::inv_lunch_box, -1, 1}, {&var::artefact_red_wire, -1, 1}, {scrap, 2, 1},
                  {&var::artefact_splinter_found, -1, 1}};
        c.expected = "notices s0:2598\nrolls 0\nseeded draws 0\nwires\n";
        cases.push_back(c);
    }
    {
        // The splinter challenge hides the splinter; nobody dead, no ice cube
        // notice; a wire already there is kept and no second one made (the
        // test's own wire joins nobody: its creation leaves both ends noone).
        Case c{"the splinter challenge in the shop, a wire already laid", {}, Wires, ""};
        Scene& s = c.scene;
        s.players = {{0}, {1}};
        s.location = 2;
        s.run = 3;
        s.challenge = 2;
        s.iceCube = 1;
        s.wireExists = true;
        s.held = {{&var::artefact_splinter_found, -1, 1}, {&var::artefact_red_wire, -1, 1}, {scrap, 3, 1}};
        c.expected = "notices s0:3019 s1:3019\nrolls 0\nseeded draws 0\nwires 0,0@-1999 joins ?-4 ?-4\n";
        cases.push_back(c);
    }
    {
        // Another challenge shows the splinter; the wire joins the two shown,
        // numbers 1 and 3, starting at slot 0's player.
        Case c{"another challenge, numbers 1 and 3, the wire", {}, Wires, ""};
        Scene& s = c.scene;
        s.players = {{1}, {3}};
        s.location = 2;
        s.run = 3;
        s.challenge = 1;
        s.held = {{&var::artefact_splinter_found, -1, 1}, {&var::artefact_red_wire, -1, 1}};
        c.expected = "notices s0:2830 s1:2830\nrolls 0\nseeded draws 0\nwires 40,100@-1999 joins 1 3\n";
        cases.push_back(c);
    }
    RunCases(cases);
}

// The engine's own generator, seeded: each player's hourglass roll, then
// the torn bag's key and coin rolls, in player order; what each roll did
// follows the chances 12, 8 and 10 in 100.
TEST(GameLevelStartEffects, TheHourglassAndTornBagRollTheEnginesGenerator) {
    for (uint32_t seed : {1u, 8u}) {
        SCOPED_TRACE(seed);
        Scene s;
        s.realRolls = true;
        s.players = {{0, 2, 5}, {1, 2, 5}, {2, 2, 5}, {3, 2, 5}};
        for (int32_t n = 0; n < 4; ++n)
            for (const Held& h : {Held{&var::inv_hourglass, n, 2}, Held{&var::artefact_torn_bag, n, 1},
                                  Held{&var::inv_keys, n, 5}, Held{&var::inv_coins, n, 5}})
                s.held.push_back(h);
        EffectsRun run(s);
        run.harness.SetSeed(seed);
        run.look = [](CInstance* c) {
            return LivesOfAll(c) + "\nkeys " + PerPlayer(var::inv_keys) + " coins " + PerPlayer(var::inv_coins);
        };
        const std::string report = run.Run(52);
        const size_t at = report.find("real rolls ");
        ASSERT_NE(at, std::string::npos) << report;
        std::vector<double> rolls;
        for (size_t k = at + 11; k < report.size() && report[k] != '\n';) {
            size_t end = k;
            while (end < report.size() && report[end] != ',' && report[end] != '\n') ++end;
            rolls.push_back(std::stod(report.substr(k, end - k)));
            k = report[end] == ',' ? end + 1 : end;
        }
        ASSERT_EQ(rolls.size(), 12u) << report;
        std::string notices, lives = "lives", keys, coins;
        for (int32_t n = 0; n < 4; ++n) {
            const double glass = rolls[size_t(3 * n)], key = rolls[size_t(3 * n + 1)], coin = rolls[size_t(3 * n + 2)];
            for (double r : {glass, key, coin}) EXPECT_TRUE(r >= 0 && r <= 99 && r == double(int32_t(r))) << r;
            if (glass <= 11) notices += " s" + std::to_string(n) + ":2438";
            if (key <= 7 || coin <= 9) notices += " s" + std::to_string(n) + ":2742";
            lives += glass <= 11 ? " 4/5" : " 2/5";
            keys += (n ? "," : "") + std::string(key <= 7 ? "4" : "5");
            coins += (n ? "," : "") + std::string(coin <= 9 ? "4" : "5");
        }
        const std::string head = "notices " + (notices.empty() ? std::string("none") : notices.substr(1)) +
                                 "\nrolls 0\nseeded draws 0\n";
        EXPECT_EQ(report.substr(0, head.size()), head) << report;
        EXPECT_NE(report.find(lives + "\nkeys " + keys + " coins " + coins + "\n"), std::string::npos) << report;
    }
}

}  // namespace level_start_effects
