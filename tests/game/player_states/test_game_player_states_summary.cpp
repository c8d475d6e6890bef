// The die state's tournament scoring, skull drop, closing steps, run summary, unlocks, achievement and display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/player_states/DieStateParts.h"
#include "tests/game/common/RunStateSupport.h"

namespace player_states_summary {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;
using script::SetOf;

constexpr int32_t kSkull = game::object::o_skull;
constexpr int32_t kGunView = game::object::o_gun_view;         // a plain stand-by instance
constexpr int32_t kDieFire = game::object::o_player_hit;
constexpr double kDieState = game::row::PlayerDieState;

inline double Make(CInstance* by, int32_t object, double x = 0, double y = 0, double depth = 0) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}
inline int32_t Id(double v) { return static_cast<int32_t>(v); }
inline double Count(CInstance* by, int32_t object) {
    return script::BuiltinReal(by, by, builtin::instance_number, object);
}

// A value as a line shows it: a text in quotes, a number as its digits.
inline std::string Shown(const ScriptValue& v) {
    if (v.Kind() == kKindString) return "'" + std::string(v.GetStringText() ? v.GetStringText() : "") + "'";
    if (script::IsNumber(v)) return Num(ScriptValue_ToReal(v));
    return "?";
}
inline std::string GlobalShown(const VariableRefEntry& field, int32_t element) {
    script::Value v;
    script::ReadGlobal(field.slot, *v, element);
    return Shown(v.Get());
}
inline std::string FieldShown(CInstance* c, const VariableRefEntry& field, int32_t element) {
    script::Value v;
    script::Read(c, field.slot, *v, element);
    return Shown(v.Get());
}
inline void SetText(CInstance* c, const VariableRefEntry& field, const char* text, int32_t element = NoArrayIndex) {
    script::Value v(text);
    script::Write(c, field.slot, v.Get(), element);
}
inline void SetGlobalText(const VariableRefEntry& field, const char* text, int32_t element) {
    script::Value v(text);
    script::WriteGlobal(field.slot, v.Get(), element);
}
inline void MapSet(CInstance* c, const VariableRefEntry& map, const char* key, const char* text) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_map_set, GetGlobal(map), key, text);
}
// The keys waiting for the unlock ceremony, in order.
inline std::string UnlockList(CInstance* c) {
    std::string keys;
    const double list = GetGlobal(var::unlock_now);
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (double k = 0; k < n; k += 1) {
        script::Value v;
        script::Builtin(c, c, v, builtin::ds_list_find_value, list, k);
        keys += (keys.empty() ? "" : " ") + std::string(v->GetStringText() ? v->GetStringText() : "?");
    }
    return keys.empty() ? "-" : keys;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// --- The kill credit ---------------------------------------------------------

enum class Hitter { kSlot1, kSlot2, kSelf, kNoOne, kStranger };

struct CreditCase {
    double tOn, mode;
    Hitter by;
    int32_t credited;  // the slot whose points grow by the hit points, -1 none
    bool cleared;      // hit_by_player becomes -4
};

// In "deathmatch", "one_gun" and "hunting" the killer's slot (found through
// the controller's player ids) gains the killing hit's points and the dead
// player's attacker is cleared; "drop_hearts", "skull_keeper", an ordinary
// run, a self-inflicted death, no attacker and an attacker that is no
// player give nobody points, and only the last leaves the attacker cleared.
TEST(GamePlayerStatesSummary, TheKillCreditGoesToTheKillersSlotInTheScoringModes) {
    const CreditCase cases[] = {
        {1, 0, Hitter::kSlot1, 1, true},     {1, 1, Hitter::kSlot2, 2, true},
        {1, 4, Hitter::kSlot1, 1, true},     {1, 2, Hitter::kSlot1, -1, false},
        {1, 3, Hitter::kSlot2, -1, false},   {0, 0, Hitter::kSlot1, -1, false},
        {1, 0, Hitter::kSelf, -1, false},    {1, 0, Hitter::kNoOne, -1, false},
        {1, 4, Hitter::kStranger, -1, true},
    };
    runstatetest::LevelRun run;
    run.level.players = 3;
    std::vector<std::string> expected;
    for (const CreditCase& k : cases) {
        std::string points;
        for (int32_t s = 0; s < 4; ++s) points += (s ? " " : "") + std::string(s == k.credited ? "3" : "0");
        expected.push_back("credit: points " + points + (k.cleared ? " cleared" : " kept"));
    }
    run.setUp = [&](int32_t, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (const CreditCase& k : cases) {
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tournament, k.mode);
            for (int32_t s = 0; s < 4; ++s) SetGlobal(var::points_p, 0, s);
            const double by = k.by == Hitter::kSlot1   ? run.playerIds[1]
                              : k.by == Hitter::kSlot2 ? run.playerIds[2]
                              : k.by == Hitter::kSelf  ? double(p->id)
                              : k.by == Hitter::kNoOne ? -4
                                                       : 999999;
            Set(p, var::hit_by_player, by);
            Set(p, var::hitpoints, 3);
            player_states::DieKillCredit(p, p);
            std::string points;
            for (int32_t s = 0; s < 4; ++s) points += (s ? " " : "") + Num(GetGlobal(var::points_p, s));
            const double after = Get(p, var::hit_by_player);
            run.harness.Report("credit: points " + points +
                               (after == -4 && by != -4 ? " cleared" : after == by ? " kept" : " changed"));
        }
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), Lines(expected));
}

// --- After the damage block ----------------------------------------------------

struct AfterCase {
    double tOn, pad;
};

// In a tournament every other living player gains 5 survival points on each
// death, a player out of lives none; a player with a pad rumbles for half a
// second in any run; outside a tournament the take prompt is hidden, in one
// it stays as it was.
TEST(GamePlayerStatesSummary, SurvivorsScoreThePadRumblesAndThePromptHidesOutsideVersus) {
    const AfterCase cases[] = {{1, -1}, {1, 2}, {0, 3}, {0, -1}};
    runstatetest::LevelRun run;
    run.level.players = 3;
    run.harness.WatchScript(game::row::GamepadVibrate, [&run](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string line = "rumble:";
        for (int i = 0; i < argc; ++i) line += " " + Shown(*args[i]);
        run.harness.Report(line);
    });
    run.setUp = [&](int32_t, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        CInstance* alive = run.PlayerIn(1);
        CInstance* out = run.PlayerIn(2);
        if (!p || !alive || !out) return;
        Set(p, var::player_lives, 0);
        Set(alive, var::player_lives, 2);
        Set(out, var::player_lives, 0);
        SetGlobal(var::tournament, 0);
        for (const AfterCase& k : cases) {
            SetGlobal(var::t_on, k.tOn);
            Set(p, var::player_pad, k.pad);
            for (CInstance* q : {p, alive, out}) Set(q, var::survival_points, 10);
            SetOf(Id(Get(p, var::take_button)), var::visible, 1);
            SetOf(Id(Get(p, var::take_button_text)), var::visible, 1);
            player_states::DieAfterDamage(p, p);
            run.harness.Report("after: points " + Num(Get(p, var::survival_points)) + " " +
                               Num(Get(alive, var::survival_points)) + " " + Num(Get(out, var::survival_points)) +
                               " prompt " + Num(GetOf(Id(Get(p, var::take_button)), var::visible)) + " " +
                               Num(GetOf(Id(Get(p, var::take_button_text)), var::visible)));
        }
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), Lines({
                                                   "after: points 10 15 10 prompt 1 1",
                                                   "rumble: 2 0.5",
                                                   "after: points 10 15 10 prompt 1 1",
                                                   "rumble: 3 0.5",
                                                   "after: points 10 10 10 prompt 0 0",
                                                   "after: points 10 10 10 prompt 0 0",
                                               }));
}

struct SkullCase {
    double tOn, mode;
    bool carrier;  // the golden skull follows the dying player (else the other one)
    bool dropped;
};

// In "skull_keeper" the carrier's death frees the golden skull: ring hidden,
// shadow shown, nobody followed, its frames restarted, sliding at force 4
// toward the knockback within 15 degrees either side (whole degrees). A
// death of a player who does not carry it, another mode, or an ordinary run
// leave it as it was; a level without the skull raises nothing.
TEST(GamePlayerStatesSummary, TheSkullKeepersDeathLetsTheGoldenSkullSlideOff) {
    const SkullCase cases[] = {
        {1, 3, true, true}, {1, 3, false, false}, {1, 0, true, false}, {0, 3, true, false}};
    runstatetest::LevelRun run;
    run.level.players = 2;
    std::vector<std::string> expected = {"no skull: fine"};
    for (const SkullCase& k : cases)
        expected.push_back(k.dropped ? "skull: free 1 ring 0 shadow 1 follows none frames 0 kick 1 force 4"
                                     : "skull: free 0 ring 1 shadow 0 follows " +
                                           std::string(k.carrier ? "dying" : "other") + " frames 9 kick 0 force 0");
    expected.push_back("spread: whole 1 within 1 several 1");
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Set(p, var::knockoff_dir, 40);
        Set(p, var::player_pad, -1);
        SetGlobal(var::t_on, 1);
        SetGlobal(var::tournament, 3);
        player_states::DieAfterDamage(p, p);
        run.harness.Report("no skull: fine");
        const double skull = Make(c, game::object::o_goldenskull, 50, 50);
        const double ring = Make(c, kGunView), shadow = Make(c, kGunView);
        const auto reset = [&](double follows) {
            SetOf(Id(skull), var::circle, ring);
            SetOf(Id(skull), var::shadow, shadow);
            SetOf(Id(ring), var::visible, 1);
            SetOf(Id(shadow), var::visible, 0);
            SetOf(Id(skull), var::follow_id, follows);
            for (const VariableRefEntry* v : {&var::free, &var::kick_off, &var::force, &var::kick_off_dir})
                SetOf(Id(skull), *v, 0);
            SetOf(Id(skull), var::frames, 9);
        };
        for (const SkullCase& k : cases) {
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tournament, k.mode);
            reset(k.carrier ? p->id : run.playerIds[1]);
            player_states::DieAfterDamage(p, p);
            const double follows = GetOf(Id(skull), var::follow_id);
            run.harness.Report(
                "skull: free " + Num(GetOf(Id(skull), var::free)) + " ring " + Num(GetOf(Id(ring), var::visible)) +
                " shadow " + Num(GetOf(Id(shadow), var::visible)) + " follows " +
                (follows == -4 ? "none" : follows == p->id ? "dying" : "other") + " frames " +
                Num(GetOf(Id(skull), var::frames)) + " kick " + Num(GetOf(Id(skull), var::kick_off)) + " force " +
                Num(GetOf(Id(skull), var::force)));
        }
        // Many carrier deaths: the slide's offset from knockoff_dir + 180.
        bool whole = true, within = true;
        std::vector<double> seen;
        SetGlobal(var::t_on, 1);
        SetGlobal(var::tournament, 3);
        for (int32_t n = 0; n < 60; ++n) {
            reset(p->id);
            player_states::DieAfterDamage(p, p);
            const double r = GetOf(Id(skull), var::kick_off_dir) - 40 - 180;
            whole = whole && r == double(int32_t(r));
            within = within && r >= -15 && r <= 15;
            bool fresh = true;
            for (double s : seen) fresh = fresh && s != r;
            if (fresh) seen.push_back(r);
        }
        run.harness.Report("spread: whole " + Num(whole) + " within " + Num(within) + " several " +
                           Num(seen.size() > 10));
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), Lines(expected));
}

// --- The killed-by record and the run summary --------------------------------------

struct SummaryCase {
    int32_t slot;
    double tOn, world, level, location, loop, tutorial, skin, killer, seconds;
    const char* line;  // place, area picture, time, hero, killer, kind, seconds, loop, area, level; entry
};

constexpr double kUntouched = -9;

// The place is the area's short name, a space and the level (or the boss or
// shop text, or "???"; the tutorial text alone in the tutorial); the time
// H:MM:SS of the whole seconds played; the statistics entry is 0 for the
// run's first player and 1 for any other, with the hero's key, the killer
// picture's name less 11 characters and the level kind. An area outside
// 0-5 leaves the area picture untouched; a tournament writes nothing.
TEST(GamePlayerStatesSummary, TheRunSummaryRecordsPlaceTimeHeroKillerAndLevel) {
    const SummaryCase cases[] = {
        {0, 0, 0, 2, 0, 0, 0, 0, 3357, 3725, "'SW 1-3' 0 '1:02:05' | 'duck' 'graveyard_ghost' '' '3725' '0' '1' '3' @0"},
        {0, 0, 1, 1, 0, 0, 0, 3, 3400, 125, "'GY 2-2' 1 '0:02:05' | 'chicken' 'pocket_ghost' '' '125' '0' '2' '2' @0"},
        {1, 0, 3, 2, 0, 1, 0, 9, 3721, 59, "'DL 4-3' 3 '0:00:59' | 'slacker' 'on' '' '59' '1' '4' '3' @1"},
        {0, 0, 1, 4, 3, 0, 0, 1, 0, 3600, "'GY ?\?\?' 1 '1:00:00' | 'platypus' '' 'locked_secret' '3600' '0' '2' '5' @0"},
        {0, 0, 2, 0, 1, 2, 0, 2, -1, 600, "'RF BOSS' 2 '0:10:00' | 'bluebird' '' 'boss' '600' '2' '3' '1' @0"},
        {1, 0, 4, 1, 2, 0, 0, 4, 3721, 9, "'DG SHOP' 4 '0:00:09' | 'parrot' 'on' 'shop' '9' '0' '5' '2' @1"},
        {0, 0, 5, 0, 0, 0, 1, 5, 3721, 36000, "'TUT' 5 '10:00:00' | 'penguin' 'on' '' '36000' '0' '6' '1' @0"},
        {0, 0, 7, 0, 0, 0, 0, 10, 3721, 61, "' 8-1' -9 '0:01:01' | 'custom Robin' 'on' '' '61' '0' '8' '1' @0"},
        {0, 0, 0, 0, 0, 0, 0, 11, 3721, 0, "'SW 1-1' 0 '0:00:00' | 'custom ' 'on' '' '0' '0' '1' '1' @0"},
        {0, 1, 0, 0, 0, 0, 0, 0, 3721, 5, "'unset' -9 'unset' | - @-"},
    };
    runstatetest::LevelRun run;
    run.level.players = 2;
    std::vector<std::string> expected;
    for (const SummaryCase& k : cases) {
        expected.push_back(std::string("summary: ") + k.line);
        expected.push_back(k.tOn == 0 ? "killed by: 'Frog' " + Num(k.killer) : "killed by: 'none' -9");
    }
    const char* heroes[] = {"duck", "platypus", "bluebird", "chicken", "parrot", "penguin", "seagull", "egg", "enigma", "slacker"};
    std::string heroLine = "heroes:";
    for (const char* h : heroes) heroLine += std::string(" ") + h;
    heroLine += " custom Robin";  // skin 10: custom character 0
    expected.push_back(heroLine);
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* players[2] = {run.PlayerIn(0), run.PlayerIn(1)};
        if (!players[0] || !players[1]) return;
        // The language's texts and a custom character's name, as marks of the test's own.
        const std::pair<const char*, const char*> texts[] = {
            {"swamp_short", "SW"}, {"graveyard_short", "GY"}, {"red_forest_short", "RF"}, {"dry_lakes_short", "DL"},
            {"dungeon_short", "DG"}, {"rift_short", "RI"}, {"boss", "BOSS"}, {"shop", "SHOP"}, {"tutorial", "TUT"}};
        for (const auto& [key, text] : texts) MapSet(c, var::lan_map, key, text);
        MapSet(c, var::custom_characters, "0_des_name_en", "Robin");
        Set(c, var::collectibles_count, 10, 4);
        Set(c, var::story_ui_text, players[0]->id, 0);
        Set(c, var::story_ui_text, players[1]->id, 1);
        for (const SummaryCase& k : cases) {
            CInstance* p = players[k.slot];
            const int32_t pn = int32_t(Get(p, var::player_number));
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::level_number, k.level);
            SetGlobal(var::level_location, k.location);
            SetGlobal(var::loop_number, k.loop);
            SetGlobal(var::tutorial, k.tutorial);
            Set(p, var::skin, k.skin);
            Set(p, var::killed_by_sprite, k.killer);
            SetText(p, var::killed_by_name, "Frog");
            // Played time split between the ongoing part and this stretch, with
            // 0.4 s more than the whole seconds.
            const double now = script::BuiltinReal(c, c, builtin::get_timer);
            SetGlobal(var::game_time_ongoing, 2000000);
            SetGlobal(var::game_time_start, now - (k.seconds * 1000000 - 2000000) - 400000);
            SetGlobalText(var::killed_in_area, "unset", pn);
            SetGlobal(var::killed_in_area_sprite, kUntouched, pn);
            SetGlobalText(var::new_run_time, "unset", pn);
            SetGlobalText(var::killed_by_name, "none", pn);
            SetGlobal(var::killed_by_sprite, kUntouched, pn);
            const VariableRefEntry* fields[] = {&var::an_char_name, &var::an_killed_by, &var::an_lvl_location,
                                                &var::an_time, &var::an_loop, &var::an_area, &var::an_level};
            for (const VariableRefEntry* f : fields)
                for (int32_t e = 0; e < 2; ++e) SetText(c, *f, "-", e);
            player_states::DieKilledByRecord(p, p);
            player_states::DieRunSummary(p, p);
            std::string line = GlobalShown(var::killed_in_area, pn) + " " +
                               GlobalShown(var::killed_in_area_sprite, pn) + " " + GlobalShown(var::new_run_time, pn) +
                               " |";
            int32_t written = -1;
            for (int32_t e = 0; e < 2; ++e)
                if (FieldShown(c, var::an_char_name, e) != "'-'") written = e;
            if (written < 0) {
                line += " - @-";
            } else {
                for (const VariableRefEntry* f : fields) line += " " + FieldShown(c, *f, written);
                line += " @" + Num(written);
            }
            run.harness.Report("summary: " + line);
            run.harness.Report("killed by: " + GlobalShown(var::killed_by_name, pn) + " " +
                               GlobalShown(var::killed_by_sprite, pn));
        }
        SetGlobal(var::t_on, 0);
        std::string heroes = "heroes:";
        for (double skin = 0; skin <= 10; skin += 1) {
            Set(players[0], var::skin, skin);
            player_states::DieRunSummary(players[0], players[0]);
            script::Value v;
            script::Read(c, var::an_char_name.slot, *v, 0);
            heroes += " " + std::string(v->GetStringText() ? v->GetStringText() : "?");
        }
        run.harness.Report(heroes);
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), Lines(expected));
}

// --- Unlocks and the achievement ----------------------------------------------------

// What the test's Steam answers, and the achievements reported to it.
inline double g_steamOn = 1;
inline std::vector<std::string> g_achievements;
inline void SteamInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(g_steamOn);
}
inline void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_achievements.push_back(argc > 0 && args[0].GetStringText() ? args[0].GetStringText() : "?");
    result.SetReal(1);
}

struct UnlockCase {
    double tOn, tutorial, killer, location, loop, world, level, puffus;
    int32_t hitter;  // 0 none, 1 a live kind-10 enemy, 2 a live kind-9 one, 3 a gone one
    double drmFree, steam;
    bool fresh;  // the list starts empty
    const char* line;  // keys, then the achievements reported
};

// Outside the tutorial every death queues "penguin", the kind-32 and pocket
// ghost killers "frozen_mirror" and "reaper", the shop "grease" and the first
// swamp level of loop 1 "scrap"; in the tutorial too, the burst of a dying
// kind-10 enemy queues "chain". Each key is queued once. The graveyard
// ghost's kill reports its achievement when Steam runs and the build is not
// DRM-free. A tournament queues and reports nothing.
TEST(GamePlayerStatesSummary, ADeathQueuesItsUnlockKeysOnceAndReportsTheGhostsAchievement) {
    const UnlockCase cases[] = {
        {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, true, "penguin |"},
        {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, false, "penguin |"},
        {0, 0, 3399, 0, 0, 1, 0, 0, 0, 0, 1, true, "penguin frozen_mirror |"},
        {0, 0, 3400, 2, 0, 1, 0, 0, 0, 0, 1, true, "penguin grease reaper |"},
        {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, true, "penguin scrap |"},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, true, "penguin |"},
        {0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, true, "penguin |"},
        {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, true, "penguin |"},
        {0, 1, 3399, 2, 1, 0, 0, 1, 1, 0, 1, true, "chain |"},
        {0, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, true, "penguin |"},
        {0, 0, 1, 0, 0, 1, 0, 1, 3, 0, 1, true, "penguin |"},
        {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, true, "penguin |"},
        {0, 0, 3357, 0, 0, 1, 0, 0, 0, 0, 1, true, "penguin | ach_death_from_beyond"},
        {0, 1, 3357, 0, 0, 1, 0, 0, 0, 0, 1, true, "- | ach_death_from_beyond"},
        {0, 0, 3357, 0, 0, 1, 0, 0, 0, 1, 1, true, "penguin |"},
        {0, 0, 3357, 0, 0, 1, 0, 0, 0, 0, 0, true, "penguin |"},
        {1, 0, 3357, 2, 1, 0, 0, 1, 1, 0, 1, true, "- |"},
    };
    runstatetest::LevelRun run;
    std::vector<std::string> expected;
    for (const UnlockCase& k : cases) expected.push_back(std::string("unlocks: ") + k.line);
    expected.push_back("ability: gone 1 left -1 | stays 1 left 1 | stale 1 left -1");
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        controllerstep::Replace("steam_initialised", SteamInitialised);
        controllerstep::Replace("steam_set_achievement", SetAchievement);
        const double burst = Make(c, kGunView), other = Make(c, kGunView), gone = Make(c, kGunView);
        Set(InstanceHash::Find(Id(burst)), var::enemy_type, 10);
        Set(InstanceHash::Find(Id(other)), var::enemy_type, 9);
        Set(InstanceHash::Find(Id(gone)), var::enemy_type, 10);
        script::BuiltinReal(c, c, builtin::instance_destroy, gone);
        Set(p, var::ability_object, -1);
        for (const UnlockCase& k : cases) {
            if (k.fresh) script::BuiltinReal(c, c, builtin::ds_list_clear, GetGlobal(var::unlock_now));
            g_achievements.clear();
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tutorial, k.tutorial);
            SetGlobal(var::level_location, k.location);
            SetGlobal(var::loop_number, k.loop);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::level_number, k.level);
            SetGlobal(var::drm_free, k.drmFree);
            g_steamOn = k.steam;
            Set(p, var::killed_by_sprite, k.killer);
            Set(p, var::puffus_dead, k.puffus);
            Set(p, var::hit_by, k.hitter == 1 ? burst : k.hitter == 2 ? other : k.hitter == 3 ? gone : -4);
            player_states::DieUnlocks(p, p);
            std::string line = UnlockList(c) + " |";
            for (const std::string& a : g_achievements) line += " " + a;
            run.harness.Report("unlocks: " + line);
        }
        // The ability object goes outside a tournament and stays in one.
        SetGlobal(var::t_on, 0);
        const double ability = Make(c, kGunView);
        Set(p, var::ability_object, ability);
        player_states::DieUnlocks(p, p);
        std::string line = "ability: gone " + Num(Count(c, kGunView) == 2) + " left " + Num(Get(p, var::ability_object));
        SetGlobal(var::t_on, 1);
        const double kept = Make(c, kGunView);
        Set(p, var::ability_object, kept);
        player_states::DieUnlocks(p, p);
        line += " | stays " + Num(Count(c, kGunView) == 3) + " left " + Num(Get(p, var::ability_object) == kept);
        // One that has already gone destroys nothing and is forgotten.
        SetGlobal(var::t_on, 0);
        Set(p, var::ability_object, gone);
        player_states::DieUnlocks(p, p);
        line += " | stale " + Num(Count(c, kGunView) == 3) + " left " + Num(Get(p, var::ability_object));
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), Lines(expected));
}

// --- The alpha reset and the every-step display ---------------------------------------

// The first frame puts the blink off and the player, its gun and its tip at
// full alpha; the enigma's black fire trail stops, another hero's is left.
TEST(GamePlayerStatesSummary, TheFirstFrameMakesThePlayerOpaqueAndStopsTheEnigmasTrail) {
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (double skin : {8.0, 2.0}) {
            Set(p, var::skin, skin);
            Set(p, var::player_blink, 1);
            Set(p, var::player_alpha, 0.3);
            Set(p, var::spawn_black_fire, 1);
            for (const VariableRefEntry* v : {&var::player_gun, &var::gun_tip}) SetOf(Id(Get(p, *v)), var::image_alpha, 0.3);
            Set(p, var::image_alpha, 0.3);
            player_states::DieAlphaReset(p, p);
            run.harness.Report("skin " + Num(skin) + ": blink " + Num(Get(p, var::player_blink)) + " alpha " +
                               Num(Get(p, var::player_alpha)) + " " + Num(Get(p, var::image_alpha)) + " " +
                               Num(GetOf(Id(Get(p, var::player_gun)), var::image_alpha)) + " " +
                               Num(GetOf(Id(Get(p, var::gun_tip)), var::image_alpha)) + " trail " +
                               Num(Get(p, var::spawn_black_fire)));
        }
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), Lines({"skin 8: blink 0 alpha 1 1 1 1 trail 0",
                                                  "skin 2: blink 0 alpha 1 1 1 1 trail 1"}));
}

struct DisplayStep {
    double x, xscale, knockoff;
    bool showCrosshair;  // the crosshair is shown again before the step
    bool fireGone;       // the die fire is destroyed before the step
    const char* line;
};

// On every step of the die state the die fire stands 2 pixels to the facing
// side and 2 depth steps behind; one skull marker appears, in front of the
// player, on the first step without knockback and never again; the gun, tip
// and crosshair are hidden on the first step, and later steps, finding the
// gun hidden, touch nothing. A fire that has gone is left alone.
TEST(GamePlayerStatesSummary, EveryStepTheFireFollowsOneSkullAppearsAndTheGunStaysHidden) {
    const DisplayStep steps[] = {
        {100, 1, 3, false, false, "fire 2 0 2 | skulls 0 spawned 0 | gun 0 cross 0 tip 0"},
        {120, -1, 3, true, false, "fire -2 0 2 | skulls 0 spawned 0 | gun 0 cross 1 tip 0"},
        {130, 1, 0, false, false, "fire 2 0 2 | skulls 1 spawned 1 new 1 | gun 0 cross 1 tip 0"},
        {140, 1, 0, false, false, "fire 2 0 2 | skulls 1 spawned 1 new 0 | gun 0 cross 1 tip 0"},
        {150, 1, 5, false, true, "fire gone | skulls 1 spawned 1 new 0 | gun 0 cross 1 tip 0"},
    };
    runstatetest::LevelRun run;
    std::vector<std::string> expected;
    for (size_t n = 0; n < std::size(steps); ++n) expected.push_back("step " + Num(double(n)) + ": " + steps[n].line);
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Set(p, var::state, kDieState);
        Set(p, var::player_lives, 0);
        Set(p, var::player_pad, -1);
        Set(p, var::skull_spawned, 0);
        Set(p, var::knockoff_fade, 0);
        Set(p, var::player_die_fire, Make(c, kDieFire, 0, 0, 0));
        for (const VariableRefEntry* v : {&var::player_gun, &var::gun_tip, &var::crosshair})
            SetOf(Id(Get(p, *v)), var::visible, 1);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        const int32_t n = frame - run.enterFrame;
        if (!p || n < 0 || n >= int32_t(std::size(steps))) return;
        const DisplayStep& s = steps[n];
        SetGlobal(var::t_on, 0);
        Set(p, var::player_ready_to_fight, 1);
        Set(p, var::jump_in_door, 0);
        Set(p, var::player_freeze, 0);
        Set(p, var::x, s.x);
        Set(p, var::y, 90);
        Set(p, var::image_xscale, s.xscale);
        Set(p, var::knockoff, s.knockoff);
        if (s.showCrosshair) SetOf(Id(Get(p, var::crosshair)), var::visible, 1);
        if (s.fireGone) script::BuiltinReal(p, p, builtin::instance_destroy, Get(p, var::player_die_fire));
    };
    int32_t done = -1;
    run.harness.WatchScript(game::row::PlayerDieState, [&](CInstance* self, CInstance* other, int, ScriptValue**) {
        const int32_t n = run.harness.FramesStarted() - 1 - run.enterFrame;
        if (!self || self != run.PlayerIn(0) || n < 0 || n >= int32_t(std::size(steps)) || n == done) return;
        done = n;
        const double skullsBefore = Count(self, kSkull);
        player_states::DieEveryStep(self, other);
        std::string line = "step " + Num(n) + ": ";
        const double fire = Get(self, var::player_die_fire);
        if (CInstance* f = InstanceHash::Find(Id(fire)); f && Count(self, kDieFire) > 0)
            line += "fire " + Num(Get(f, var::x) - Get(self, var::x)) + " " + Num(Get(f, var::y) - Get(self, var::y)) +
                    " " + Num(Get(f, var::depth) - Get(self, var::depth));
        else
            line += "fire gone";
        line += " | skulls " + Num(Count(self, kSkull)) + " spawned " + Num(Get(self, var::skull_spawned));
        if (Count(self, kSkull) > 0) {
            const int32_t skull = Id(Get(self, var::skull));
            const bool placed = GetOf(skull, var::x) == Get(self, var::x) && GetOf(skull, var::y) == Get(self, var::y) &&
                                GetOf(skull, var::depth) == Get(self, var::depth) - 1;
            line += " new " + Num(placed && skullsBefore == 0);
        }
        line += " | gun " + Num(GetOf(Id(Get(self, var::player_gun)), var::visible)) + " cross " +
                Num(GetOf(Id(Get(self, var::crosshair)), var::visible)) + " tip " +
                Num(GetOf(Id(Get(self, var::gun_tip)), var::visible));
        run.harness.Report(line);
    });
    EXPECT_EQ(run.Run(run.enterFrame + int32_t(std::size(steps))), Lines(expected));
}

// A dying player whose held gun is gone (destroyed before the death, or
// never made) keeps stepping in the die state: there is no gun to hide, so
// its crosshair and tip are left as they stand and the run goes on.
TEST(GamePlayerStatesSummary, ADyingPlayerWhoseGunIsGoneStepsOnAndHidesNothing) {
    struct GunCase {
        const char* name;
        bool destroyed;  // else the variable names no instance (-1)
    };
    const GunCase cases[] = {{"destroyed", true}, {"none", false}};
    const int32_t steps = 3;
    runstatetest::LevelRun run;
    std::vector<std::string> expected;
    for (const GunCase& gc : cases)
        for (int32_t n = 0; n < steps; ++n) expected.push_back(std::string(gc.name) + " step " + Num(n) + ": state 292 cross 1 tip 1");
    const int32_t total = steps * int32_t(std::size(cases));
    run.setUp = [&](int32_t, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Set(p, var::state, kDieState);
        Set(p, var::player_lives, 0);
        Set(p, var::player_pad, -1);
        Set(p, var::knockoff_fade, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        const int32_t k = frame - run.enterFrame;
        if (!p || k < 0 || k >= total) return;
        Set(p, var::player_ready_to_fight, 1);
        Set(p, var::jump_in_door, 0);
        Set(p, var::player_freeze, 0);
        if (k % steps != 0) return;
        const GunCase& gc = cases[size_t(k / steps)];
        SetGlobal(var::t_on, 0);
        Set(p, var::state, kDieState);
        Set(p, var::knockoff, 3);
        const double gun = Get(p, var::player_gun);
        if (gc.destroyed) {
            SetOf(Id(gun), var::visible, 1);
            script::BuiltinReal(p, p, builtin::instance_destroy, gun);
        } else {
            Set(p, var::player_gun, -1);
        }
        SetOf(Id(Get(p, var::crosshair)), var::visible, 1);
        SetOf(Id(Get(p, var::gun_tip)), var::visible, 1);
    };
    int32_t dieSteps = 0;
    run.harness.WatchScript(game::row::PlayerDieState, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self == run.PlayerIn(0)) ++dieSteps;
    });
    // The players have stepped by the end step: report what the die state left.
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        const int32_t k = frame - run.enterFrame;
        if (!p || k < 0 || k >= total) return;
        run.harness.Report(std::string(cases[size_t(k / steps)].name) + " step " + Num(k % steps) + ": state " +
                           Num(Get(p, var::state)) + " cross " + Num(GetOf(Id(Get(p, var::crosshair)), var::visible)) +
                           " tip " + Num(GetOf(Id(Get(p, var::gun_tip)), var::visible)) +
                           (dieSteps == k + 1 ? "" : " (die state ran " + Num(dieSteps) + " times)"));
    };
    EXPECT_EQ(run.Run(run.enterFrame + total), Lines(expected)) << run.harness.output;
}

}  // namespace player_states_summary
