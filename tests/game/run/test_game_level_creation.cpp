// The level's creation in the loading pass, through the real start-up and
// the real loading state: the level generator at (16, 16) depth 0, the
// enemies it built counted, the HUD's player order with absent numbers
// skipped, the notice object by the option, the weight display of slots 0
// and 1, a challenge's rules, and a tournament round's area and mode title.
// The level generator is the real one; the test's watch on its Create adds
// enemies of a known count, and players and their ids, beside the spawner's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "game/run/LoadingPass.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace level_creation {

using loadingtest::LoadingRun;
using runstatetest::Controller;
using runstatetest::Num;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kItemsEffect = game::object::o_items_effect;
constexpr double kUntouched = -7;  // a value the creation never writes

std::string Text(const ScriptValue& v) {
    if (v.Kind() == kKindString) return v.GetStringText() ? v.GetStringText() : "";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "<undefined>";
    return Num(ScriptValue_ToReal(v));
}

// The language's text under a key, looked up by the test itself.
std::string LanText(CInstance* c, const char* key) {
    script::Value texts, found;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(c, c, found, builtin::ds_map_find_value, texts, key);
    return Text(found.Get());
}

std::string MapsList(CInstance* c) {
    script::Value list;
    script::ReadGlobal(var::maps_list.slot, *list);
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    std::string text = "maps";
    for (int32_t i = 0; i < int32_t(n); ++i) {
        script::Value e;
        script::Builtin(c, c, e, builtin::ds_list_find_value, list, i);
        text += " " + Text(e.Get());
    }
    return text;
}

void FillMapsList(CInstance* c, const std::vector<std::string>& maps) {
    script::Value list, r;
    script::ReadGlobal(var::maps_list.slot, *list);
    script::Builtin(c, c, r, builtin::ds_list_clear, list);
    for (const std::string& m : maps) script::Builtin(c, c, r, builtin::ds_list_add, list, m.c_str());
}

struct CreationCase {
    const char* name;
    double tOn;
    double run;
    double challenge;
    std::vector<int32_t> numbers;  // the player numbers the level builds
    double itemsEffect;
    double settingsArea;
    std::vector<std::string> maps;
    double roundCurrent;
    double tournament;
    int32_t enemies;
    int32_t statics;
    double world;  // the area requested
    // What the pass left: the generator made, enemies, HUD order, story ids,
    // notice objects, weight display calls, damage and challenge rules, area
    // and mode title (a key, looked up in the language; "-" for untouched).
    std::vector<std::string> expected;
    const char* titleKey;
};

const CreationCase kCreationCases[] = {
    {"one player, normal run",
     0, 0, 0, {0}, 1, 0, {"A"}, 0, 0, 3, 2, 1,
     {"generator 16 16 0", "weight 0 0.25", "enemies 5 5 platypus 0", "order 0 - - -", "story_id 0 - - -",
      "items_effect 1", "damage 1.5 steal 0 splinter -1", "world 1", "maps A"},
     nullptr},
    {"players 1 and 3, notices off",
     0, 1, 0, {1, 3}, 0, 0, {"A"}, 0, 0, 0, 4, 2,
     {"generator 16 16 0", "weight 0 1.25", "weight 1 3.25", "enemies 4 4 platypus 0", "order 1 3 - -",
      "story_id - 0 - 1", "items_effect 0", "damage 1.5 steal 0 splinter -1", "world 2", "maps A"},
     nullptr},
    {"four players, daily run",
     0, 2, 0, {0, 1, 2, 3}, 1, 0, {"A"}, 0, 0, 7, 0, 0,
     {"generator 16 16 0", "weight 0 0.25", "weight 1 1.25", "enemies 7 7 platypus 0", "order 0 1 2 3",
      "story_id 0 1 2 3", "items_effect 1", "damage 1.5 steal 0 splinter -1", "world 0", "maps A"},
     nullptr},
    {"players 2 and 3 of three, with player 1",
     0, 0, 0, {1, 2, 3}, 1, 0, {"A"}, 0, 0, 1, 1, 3,
     {"generator 16 16 0", "weight 0 1.25", "weight 1 2.25", "enemies 2 2 platypus 0", "order 1 2 3 -",
      "story_id - 0 1 2", "items_effect 1", "damage 1.5 steal 0 splinter -1", "world 3", "maps A"},
     nullptr},
    {"challenge 0 steals the gun",
     0, 3, 0, {0}, 0, 0, {"A"}, 0, 0, 0, 0, 4,
     {"generator 16 16 0", "weight 0 0.25", "enemies 0 0 platypus 0", "order 0 - - -", "story_id 0 - - -",
      "items_effect 0", "damage 1.5 steal 1 splinter -1", "world 4", "maps A"},
     nullptr},
    {"challenge 2 marks the area's splinter",
     0, 3, 2, {0}, 0, 0, {"A"}, 0, 0, 0, 0, 4,
     {"generator 16 16 0", "weight 0 0.25", "enemies 0 0 platypus 0", "order 0 - - -", "story_id 0 - - -",
      "items_effect 0", "damage 1.5 steal 0 splinter 4", "world 4", "maps A"},
     nullptr},
    {"challenge 1 has no rule here",
     0, 3, 1, {0}, 0, 0, {"A"}, 0, 0, 0, 0, 4,
     {"generator 16 16 0", "weight 0 0.25", "enemies 0 0 platypus 0", "order 0 - - -", "story_id 0 - - -",
      "items_effect 0", "damage 1.5 steal 0 splinter -1", "world 4", "maps A"},
     nullptr},
    // A tournament leaves the HUD order, the story ids (0, as the players'
    // creation made them), the weight display, the damage and the notice
    // object alone.
    {"tournament in a set area, hunting",
     1, 0, 0, {0, 1}, 1, 3, {"A", "B"}, 2, 4, 2, 1, 0,
     {"generator 16 16 0", "enemies 3 3 platypus 0", "order - - - -", "story_id 0 0 - -", "items_effect 0",
      "damage -1 steal 0 splinter -1", "world 3", "maps A B"},
     "hunting"},
    {"tournament in a random area of one map, deathmatch",
     1, 0, 0, {0, 2}, 0, 6, {"C"}, 1, 0, 0, 0, 0,
     {"generator 16 16 0", "enemies 0 0 platypus 0", "order - - - -", "story_id 0 - 0 -", "items_effect 0",
      "damage -1 steal 0 splinter -1", "world 2", "maps C"},
     "deathmatch"},
    {"tournament whose map is no area, one gun",
     1, 0, 0, {0, 1}, 0, 6, {"Z"}, 1, 1, 0, 0, 1,
     {"generator 16 16 0", "enemies 0 0 platypus 0", "order - - - -", "story_id 0 0 - -", "items_effect 0",
      "damage -1 steal 0 splinter -1", "world 1", "maps Z"},
     "one_gun"},
    {"tournament with no maps, skull keeper",
     1, 0, 0, {0, 1}, 0, 6, {}, 1, 3, 0, 0, 5,
     {"generator 16 16 0", "enemies 0 0 platypus 0", "order - - - -", "story_id 0 0 - -", "items_effect 0",
      "damage -1 steal 0 splinter -1", "world 5", "maps"},
     "skull_keeper"},
    {"tournament mode out of range keeps the title",
     1, 0, 0, {0, 1}, 0, 5, {"A"}, 1, 7, 0, 0, 0,
     {"generator 16 16 0", "enemies 0 0 platypus 0", "order - - - -", "story_id 0 0 - -", "items_effect 0",
      "damage -1 steal 0 splinter -1", "world 5", "maps A"},
     nullptr},
};

class CreationTest : public ::testing::TestWithParam<CreationCase> {};

// Sets the level the loading goes to, as its request and as the current
// level (either is what the creation sees).
void RequestLevel(double world) {
    using namespace script;
    for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, world);
    for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, 1);
    for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, 0);
}

TEST_P(CreationTest, TheLevelIsBuiltAndItsModeSetUp) {
    const CreationCase& k = GetParam();
    LoadingRun run;
    // The golden-skull mode's room makes the skull, whose follower the moving players read.
    run.level.tOn = k.tOn;
    run.level.run = k.run;
    run.level.players = int32_t(k.numbers.size());
    run.level.slots = k.numbers;
    run.beforeLoad = [&k](int32_t, CInstance* c) {
        using namespace script;
        RequestLevel(k.world);
        // A story level of a run under way: the run drew its level counts
        // when it began.
        for (int32_t e = 0; e < 10; ++e) Set(c, var::world_levels, 6, e);
        SetGlobal(var::challenge, k.challenge);
        SetGlobal(var::items_effect, k.itemsEffect);
        SetGlobal(var::settings_area, k.settingsArea);
        SetGlobal(var::round_current, k.roundCurrent);
        SetGlobal(var::rounds, 0);
        SetGlobal(var::tournament, k.tournament);
        Set(c, var::tournament_random, 0);
        FillMapsList(c, k.maps);
        SetGlobal(var::mp_enemies_damage_main, 1.5);
        SetGlobal(var::mp_enemies_damage, -1);
        for (int32_t n = 0; n < 4; ++n) {
            SetGlobal(var::artefact_barbed_wire, 1, n);
            SetGlobal(var::artefacts_weight, 0.25 + n, n);
        }
        SetGlobal(var::steal_gun, 0);
        SetGlobal(var::artefact_splinter_found, -1);
        SetGlobal(var::level_with_platytpus_spawn, 1);
        SetGlobal(var::level_text_mode, kUntouched);
        for (int32_t slot = 0; slot < 4; ++slot) Set(c, var::story_ui_text, kUntouched, slot);
    };
    // Enemies beside the level's own, made as the generator's Create begins;
    // the players are the real spawning's.
    run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [&k, &run](CInstance* self, CInstance*) {
        using namespace script;
        run.harness.Report("generator " + Num(Get(self, var::x)) + " " + Num(Get(self, var::y)) + " " +
                           Num(Get(self, var::depth)));
        CInstance* c = Controller();
        // Made as every creator makes one: the generator names the kind first.
        Set(self, var::enemy_type, 0);
        for (int32_t i = 0; i < k.enemies; ++i) BuiltinReal(c, c, builtin::instance_create_depth, 40, 40, 0, kEnemy);
        for (int32_t i = 0; i < k.statics; ++i)
            BuiltinReal(c, c, builtin::instance_create_depth, 80, 40, 0, game::object::o_EnemyStatic);
    });
    run.BuildLevelInGenerator();
    // The real spawning adds the level's own enemies to those made above;
    // the count must hold both, so the report leaves out the spawner's.
    bool inSpawn = false;
    int32_t spawned = 0;
    run.harness.WatchScript(game::row::SpawnEntities,
                            [&inSpawn](CInstance*, CInstance*, int, ScriptValue**) { inSpawn = true; });
    const auto made = [&inSpawn, &spawned](CInstance*, CInstance*) { spawned += inSpawn ? 1 : 0; };
    run.harness.WatchEvent(game::event::o_Enemy_Create_0, made);
    run.harness.WatchEvent(game::event::o_EnemyStatic_Create_0, made);
    run.harness.WatchScript(game::row::ArtefactWeightCalc, [&run](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string line = "weight";
        for (int i = 0; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
        run.harness.Report(line);
    });
    bool reported = false;
    run.afterStep = [&k, &run, &reported, &spawned](int32_t, CInstance* c) {
        using namespace script;
        if (reported || !Eq(Get(c, var::reset_complete), 1)) return;
        reported = true;
        run.harness.Report("enemies " + Num(GetGlobal(var::enemies_count) - spawned) + " " +
                           Num(GetGlobal(var::enemies_count_level_start) - spawned) + " platypus " +
                           Num(GetGlobal(var::level_with_platytpus_spawn)));
        std::string order = "order";
        for (int32_t slot = 0; slot < 4; ++slot) {
            const double id = Get(c, var::story_ui_text, slot);
            order += Eq(id, kUntouched) ? std::string(" -") : " " + Num(GetOf(int32_t(id), var::player_number));
        }
        run.harness.Report(order);
        const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
        std::string story = "story_id";
        for (const VariableRefEntry* v : ids) {
            const double id = Get(c, *v);
            story += Eq(id, -1) ? std::string(" -") : " " + Num(GetOf(int32_t(id), var::story_id));
        }
        run.harness.Report(story);
        run.harness.Report("items_effect " + Num(BuiltinReal(c, c, builtin::instance_number, kItemsEffect)));
        run.harness.Report("damage " + Num(GetGlobal(var::mp_enemies_damage)) + " steal " +
                           Num(GetGlobal(var::steal_gun)) + " splinter " +
                           Num(GetGlobal(var::artefact_splinter_found)));
        run.harness.Report("world " + Num(GetGlobal(var::world_number)));
        run.harness.Report(MapsList(c));
        Value title;
        ReadGlobal(var::level_text_mode.slot, *title);
        const std::string want = k.titleKey ? LanText(c, k.titleKey) : Num(kUntouched);
        run.harness.Report(Text(title.Get()) == want ? "title as expected" : "title " + Text(title.Get()));
        if (k.titleKey && want == "<undefined>") run.harness.Report(std::string("no text for ") + k.titleKey);
    };
    std::string expected;
    for (const std::string& line : k.expected) expected += line + "\n";
    expected += "title as expected\n";
    EXPECT_EQ(run.Run(60), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreationTest, ::testing::ValuesIn(kCreationCases),
                         [](const ::testing::TestParamInfo<CreationCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The overlay the loading makes for a level is the one the level's notices
// reach: a notice sent on each side once the level is built shows in that
// overlay's GUI drawing the next frame, at its side's place and the
// setting's opacity. A tournament round gets no overlay, and its notices
// show nowhere.
TEST(CreationOverlay, TheLoadingsOverlayShowsTheNoticesSentInTheLevel) {
    struct Case {
        const char* name;
        double tOn;
        std::string expected;
    };
    const Case cases[] = {
        {"a run", 0, "overlays 1\nicon 120 at 35,13 a0.5\nicon 121 at 445,13 a0.5\n"},
        {"a tournament round", 1, "overlays 0\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadingRun run;
        run.level.tOn = k.tOn;
        run.level.players = 2;
        run.level.slots = {0, 1};
        run.beforeLoad = [](int32_t, CInstance* c) {
            using namespace script;
            RequestLevel(1);
            for (int32_t e = 0; e < 10; ++e) Set(c, var::world_levels, 6, e);
            SetGlobal(var::items_effect, 2);
            SetGlobal(var::tournament, 0);
            SetGlobal(var::round_current, 0);
            SetGlobal(var::rounds, 0);
            Set(c, var::tournament_random, 0);
            FillMapsList(c, {"A"});
        };
        run.BuildLevelInGenerator();
        auto sentAt = std::make_shared<int32_t>(-1);
        auto overlay = std::make_shared<double>(-4);
        run.afterStep = [&run, sentAt, overlay](int32_t frame, CInstance* c) {
            using namespace script;
            if (*sentAt < 0) {
                if (!Eq(Get(c, var::reset_complete), 1)) return;
                *sentAt = frame;
                const double n = BuiltinReal(c, c, builtin::instance_number, kItemsEffect);
                *overlay = BuiltinReal(c, c, builtin::instance_find, kItemsEffect, 0);
                Value r;
                Script(c, c, r, game::row::SendToItemsEffect, 0.0, 120.0, 0.0, 240.0, 0.0);
                Script(c, c, r, game::row::SendToItemsEffect, 1.0, 121.0, 0.0, 240.0, 0.0);
                run.harness.Report("overlays " + Num(n));
                return;
            }
            // A frame's drawing comes after its steps: the notices' first
            // drawing is seen the frame after.
            if (frame != *sentAt + 2) return;
            // Any icon drawn that frame, by whatever drew it.
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == frame - 1 && (d.numbers.size() >= 4 && (d.numbers[0] == 120 || d.numbers[0] == 121)) &&
                    d.function == "draw_sprite" && (d.instance == int32_t(*overlay) || *overlay < 0))
                    run.harness.Report("icon " + Num(d.numbers[0]) + " at " + Num(d.numbers[2]) + "," +
                                       Num(d.numbers[3]) + " a" + Num(std::round(d.alpha * 100) / 100));
            run.harness.FinishAfterThisFrame();
        };
        EXPECT_EQ(run.Run(80), k.expected);
    }
}

// A random area is the first map of maps_list after the engine's generator
// shuffled it; the shuffled order is kept. Seeded, so it repeats.
TEST(CreationRandomArea, TheShuffledListsFirstMapIsTheArea) {
    for (uint32_t seed : {0u, 42u}) {
        LoadingRun run;
        run.harness.SetSeed(seed);
        run.level.tOn = 1;
        run.level.players = 2;
        run.beforeLoad = [](int32_t, CInstance* c) {
            using namespace script;
            RequestLevel(0);
            SetGlobal(var::settings_area, 6);
            SetGlobal(var::round_current, 1);
            SetGlobal(var::rounds, 0);
            Set(c, var::tournament_random, 0);
            FillMapsList(c, {"B", "C", "D", "E", "F"});
        };
        bool reported = false;
        run.afterStep = [&run, &reported](int32_t, CInstance* c) {
            if (reported || !script::Eq(script::Get(c, var::reset_complete), 1)) return;
            reported = true;
            run.harness.Report(MapsList(c));
            run.harness.Report("world " + Num(script::GetGlobal(var::world_number)));
        };
        const std::string report = run.Run(60);
        // "maps X X X X X\nworld N\n"
        ASSERT_EQ(report.size(), std::string("maps B C D E F\nworld 1\n").size()) << report;
        std::string letters = report.substr(5, 9);
        letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
        std::string sorted = letters;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, "BCDEF") << report;
        EXPECT_EQ(report.substr(15), "world " + std::to_string(letters[0] - 'A') + "\n") << report;
    }
}

// The enemies' damage follows the barbed wire's factor only when it is
// above 1. The pass's factor is set here as the new run leaves it.
TEST(CreationDamage, BarbedWireOnlyRaisesTheDamage) {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        SetGlobal(var::mp_enemies_damage_main, 2);
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefacts_weight, 0, n);
        for (double factor : {1.0, 1.2, 0.5, 0.0, 6.0, 1.000001}) {
            SetGlobal(var::mp_enemies_damage, -1);
            runstate::LoadingLocals locals;
            locals.barbedWireFactor = factor;
            runstate::CreateLevel(c, c, locals);
            run.harness.Report(Num(factor) + " " + Num(GetGlobal(var::mp_enemies_damage)));
        }
    };
    EXPECT_EQ(run.Run(4), "1 2\n1.2 2.4\n0.5 2\n0 2\n6 12\n1.000001 2\n");
}

}  // namespace level_creation
