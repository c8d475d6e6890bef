// The fuser and the absorber, through the move state's ability key in a
// running level.
//
// Every run starts the generated game through the real start-up and enters a
// running level with real players. The tables use the ability inside the
// running level's first frame, by the move state itself; the timings press the
// key and let the player's own steps, alarms and objects run frame by frame.
// The scripts the cases call are the game's own; the calls the move state
// makes itself are kept with the line it made them on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilities_trades {

using abilitytest::DestroyAll;
using abilitytest::F;
using abilitytest::Joined;
using abilitytest::LineOf;
using abilitytest::Make;

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kFuserX = game::object::o_ability_fuser_x;
constexpr int32_t kFuserAddHp = game::object::o_ability_fuser_add_hp;
constexpr int32_t kIronWings = game::object::o_ability_iron_wings;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kCoinShadow = game::object::o_coin_shadow;
constexpr int32_t kHearthShadow = game::object::o_hearth_shadow;
constexpr double kFuser = 10, kAbsorber = 11;
constexpr double kX = 200, kY = 120, kDepth = -7;
constexpr int32_t kEnter = 3;  // the frame the level is entered and the key pressed

using abilitytest::Live;
using abilitytest::StaleId;
// Whole numbers bare, others to four decimals.
inline std::string N(double d) {
    if (d == std::floor(d) && std::fabs(d) < 1e9) return std::to_string(int64_t(d));
    return F(d);
}
// Up to ten significant digits, as the gauge's fractions stand.
inline std::string G(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d + 0.0);
    return text;
}
using gametest::NewList;
inline std::string ListText(CInstance* c, double list) {
    std::string out = "[";
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (double i = 0; i < n; ++i)
        out += (i > 0 ? " " : "") + N(script::BuiltinReal(c, c, builtin::ds_list_find_value, list, i));
    return out + "]";
}

// A player at (kX, kY) and depth kDepth in the move state, at rest, with the
// ability key down and `ability` ready: cooldown 15 s with every factor 1, no
// oblivion stone, nothing held, 2 of 3 lives, no partner, no artefact or item
// that changes the absorber, a purse of 0 coins.
inline void Ready(CInstance* p, double ability) {
    const int32_t n = int32_t(Get(p, var::player_number));
    abilitytest::ReadyHolder(p, ability, kX, kY, kDepth);
    Set(p, var::player_lives, 2);
    Set(p, var::player_lives_max, 3);
    Set(p, var::skin, 0);
    Set(p, var::delta_alarm, 0, 7);
    for (const VariableRefEntry* v : {&var::artefact_small_wallet, &var::artefact_nettle, &var::inv_idol,
                                      &var::artefact_monster_heart, &var::artefact_grappling_hook, &var::inv_coins,
                                      &var::coins_collected})
        SetGlobal(*v, 0, n);
}

using abilitytest::MoveStateOnce;

inline void ClearScene(CInstance* c) {
    for (const int32_t object : {kFuserX, kFuserAddHp, kIronWings, kGunView, kCoin, kCoinShadow, game::object::o_hearth,
                                 kHearthShadow})
        DestroyAll(c, object);
}

// A running level with real players (one unless said); the calls the move
// state itself makes of the scripts the two cases use are kept as lines,
// with the line it was at, and the instances the test names by their names.
struct TradeRun : runstatetest::LevelRun {
    std::vector<std::string> calls;
    std::map<int32_t, std::string> names;
    std::function<void(CInstance* controller, CInstance* p)> cases;

    explicit TradeRun(int32_t players = 1, double frameTime = 1) {
        *dtr = frameTime;
        level.players = players;
        const std::pair<int32_t, const char*> rows[] = {{game::row::ResetArtefacts, "reset"},
                                                        {game::row::SendToItemsEffect, "notice"},
                                                        {game::row::AchievementSetBerserk, "berserk"},
                                                        {game::row::HitPlayer, "hit"},
                                                        {game::row::PlayNewSound, "sound"}};
        for (const auto& [row, label] : rows) {
            const std::string what = label;
            harness.WatchScript(row, [this, what](CInstance*, CInstance*, int argc, ScriptValue** args) {
                const int32_t line = LineOf("tsl_Script_PlayerMoveState");
                if (line < 0) return;  // made by a script the case called
                std::string call = what;
                for (int i = 0; i < argc; ++i) call += " " + Name(args[i] ? ScriptValue_ToReal(*args[i]) : -999);
                calls.push_back(call + " @" + std::to_string(line));
            });
        }
        auto held = dtr;
        for (const int32_t event : {game::event::o_Player_Step_0, game::event::o_ability_fuser_add_hp_Step_0,
                                    game::event::o_ability_fuser_x_Step_0})
            harness.WatchEvent(event, [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p) {
                harness.Report("no player");
                return;
            }
            names[p->id] = "player";
            if (CInstance* q = PlayerIn(1)) names[q->id] = "partner";
            if (cases) cases(c, p);
        };
    }
    std::string Name(double v) const {
        auto it = names.find(int32_t(v));
        return v >= 100000 && it != names.end() ? it->second : N(v);
    }
    void Line(const std::string& text) { harness.Report(text); }
    std::string TakeCalls() {
        std::string all;
        for (const std::string& s : calls) all += (all.empty() ? "" : ", ") + s;
        calls.clear();
        return all.empty() ? "no calls" : all;
    }
};

// The floating icons that stand, each as "sprite at x y depth d", in text order.
inline std::string Icons() {
    std::vector<std::string> icons;
    for (const int32_t id : gameharness::LiveInstances(kGunView)) {
        CInstance* v = Live(id);
        icons.push_back(N(Get(v, var::sprite_index)) + " at " + N(Get(v, var::x)) + " " + N(Get(v, var::y)) +
                        " depth " + N(Get(v, var::depth)));
    }
    std::sort(icons.begin(), icons.end());
    std::string text;
    for (const std::string& i : icons) text += (text.empty() ? "" : ", ") + i;
    return text.empty() ? "no icon" : text;
}
// The calls but the absorber's closing sound, which every use makes last.
inline std::string BeforeTheSound(std::string calls) {
    const std::string sound = "sound 167 -14 -1 @806";
    if (calls == sound) return "no calls";
    if (calls.size() > sound.size() + 2 && calls.compare(calls.size() - sound.size() - 2, std::string::npos,
                                                         ", " + sound) == 0)
        return calls.substr(0, calls.size() - sound.size() - 2);
    return "not closed by the sound: " + calls;
}

// ---------------------------------------------------------------------------
// The fuser

// What the slot holds, where the player's step keeps it and whose it is.
inline std::string Slot(CInstance* p) {
    CInstance* o = Live(Get(p, var::ability_object));
    std::string held = !o                              ? "nothing"
                       : o->objectIndex == kFuserAddHp ? "the glow"
                       : o->objectIndex == kFuserX     ? "the X"
                                                       : "object " + std::to_string(o->objectIndex);
    if (o) {
        held += " made at depth " + N(Get(o, var::depth) - Get(p, var::depth));
        if (o->objectIndex == kFuserAddHp)
            held += Get(o, var::owner) == double(p->id) ? " of the player" : " of " + N(Get(o, var::owner));
    }
    const int32_t others = int32_t(gameharness::LiveInstances(kFuserAddHp).size() +
                                   gameharness::LiveInstances(kFuserX).size() +
                                   gameharness::LiveInstances(kIronWings).size()) -
                           (o ? 1 : 0);
    return held + ", kept at " + N(Get(p, var::ability_object_depth)) + " " + N(Get(p, var::ability_object_offset)) +
           (others ? ", " + std::to_string(others) + " more" : "");
}

struct FuseCase {
    const char* name;
    double found, lives, run;
    std::vector<double> mine, pool;  // the player's singles and the run's pool
    int32_t held;                    // the slot before: -1 nothing, 0 a stale id, else an object
};

// With an artefact found and a life missing (both beyond the epsilon) every
// artefact goes for one life: count and weight 0, the player's artefact
// effects undone through the reset (the bogy bone's slowing with them), the
// speeds from the player's own factor alone, the daily factor back to 1 in a
// daily run only, the singles back in the pool once each in the order taken
// and the player's list empty; the glow of the player in front of it, the
// heart above it, the fuse's sound; the cooldown kept. Otherwise nothing of
// that: the X behind the player, the ability back and the X gone in a second,
// the refusal's sound. Whatever the slot held goes either way.
TEST(Fuser, AnArtefactAndAMissingLifeTradeEveryArtefactForOneLifeElseTheXShows) {
    const std::vector<FuseCase> cases = {
        {"2 artefacts, 2 of 3 lives", 2, 2, 0, {}, {1003}, -1},
        {"the same in a daily run", 2, 2, 2, {}, {1003}, -1},
        {"singles 5 9 2, the pool holding 9", 2, 2, 0, {1005, 1009, 1002}, {1009}, -1},
        {"a single taken twice, every single pooled", 2, 2, 0, {1004, 1004, 1007}, {1007, 1004}, -1},
        {"a single taken twice, none pooled", 2, 2, 0, {1004, 1004}, {1001}, -1},
        {"wings held", 2, 2, 0, {}, {}, kIronWings},
        {"a stale id held", 2, 2, 0, {}, {}, 0},
        {"2 artefacts, 1 of 3 lives", 2, 1, 0, {1005}, {}, -1},
        {"2 artefacts, 3 of 3 lives", 2, 3, 2, {1005}, {}, -1},
        {"2 artefacts, 3 less 0.000005 of 3 lives", 2, 3 - 0.000005, 0, {1005}, {}, -1},
        {"0 artefacts, 2 of 3 lives", 0, 2, 2, {1005}, {}, -1},
        {"0.000005 artefacts, 2 of 3 lives", 0.000005, 2, 0, {1005}, {}, -1},
        {"0 artefacts, 3 of 3 lives", 0, 3, 0, {1005}, {}, kFuserX},
    };
    TradeRun run;
    run.cases = [&](CInstance* c, CInstance* p) {
        for (const FuseCase& k : cases) {
            ClearScene(c);
            Ready(p, kFuser);
            Set(p, var::player_lives, k.lives);
            SetGlobal(var::run, k.run);
            SetGlobal(var::artefacts_found, k.found, 0);
            SetGlobal(var::artefacts_weight, 1.4, 0);
            SetGlobal(var::mp_player_speed, 1.15, 0);
            SetGlobal(var::artefact_mp_player_speed, 0.7, 0);
            SetGlobal(var::artefact_mp_player_speed, 0.7, 1);
            Set(p, var::player_speed, 9);
            Set(p, var::player_acc, 9);
            Set(p, var::player_deacc, 9);
            Set(c, var::daily_mp, 3, 0);
            Set(c, var::daily_mp, 3, 1);
            const double mine = NewList(c, {});
            for (double v : k.mine) script::BuiltinReal(c, c, builtin::ds_list_add, mine, v);
            const double pool = NewList(c, {});
            for (double v : k.pool) script::BuiltinReal(c, c, builtin::ds_list_add, pool, v);
            SetGlobal(var::artefacts_singles_collected, mine, 0);
            SetGlobal(var::artefacts_available, pool);
            if (k.held > 0) Set(p, var::ability_object, Make(c, k.held, kX + 40, kY - 30));
            if (k.held == 0) Set(p, var::ability_object, StaleId(c));
            run.calls.clear();
            MoveStateOnce(p);
            run.Line(std::string(k.name) + ": found " + N(GetGlobal(var::artefacts_found, 0)) + " weight " +
                     N(GetGlobal(var::artefacts_weight, 0)) + " lives " + N(Get(p, var::player_lives)) + "/" +
                     N(Get(p, var::player_lives_max)) + ", speeds " + N(Get(p, var::player_speed)) + " " +
                     N(Get(p, var::player_acc)) + " " + N(Get(p, var::player_deacc)) + ", artefact speed " +
                     N(GetGlobal(var::artefact_mp_player_speed, 0)) + "/" +
                     N(GetGlobal(var::artefact_mp_player_speed, 1)) + ", daily " + N(Get(c, var::daily_mp, 0)) + "/" +
                     N(Get(c, var::daily_mp, 1)) + ", pool " + ListText(c, pool) + " mine " + ListText(c, mine) +
                     "; slot " + Slot(p) + "; " + Icons() + "; available " + N(Get(p, var::ability_available)) +
                     " alarms " + N(Get(p, var::delta_alarm, 2)) + " " + N(Get(p, var::delta_alarm, 7)) + "; " +
                     run.TakeCalls());
            script::BuiltinReal(c, c, builtin::ds_list_destroy, mine);
            script::BuiltinReal(c, c, builtin::ds_list_destroy, pool);
        }
        SetGlobal(var::run, 0);
    };
    const std::string heart = "3062 at 200 105 depth -17";
    const auto fused = [&](const char* name, const char* lives, const char* daily, const char* lists) {
        return std::string(name) + ": found 0 weight 0 lives " + lives +
               ", speeds 2.3000 0.4600 0.1725, artefact speed 1/0.7000, daily " + daily + ", " + lists +
               "; slot the glow made at depth -2 of the player, kept at -3 0; " + heart +
               "; available 0 alarms 900 0; reset 0 0 @661, sound 163 -14 -1 @702";
    };
    const auto refused = [&](const FuseCase& k, const char* lists) {
        return std::string(k.name) + ": found " + N(k.found) + " weight 1.4000 lives " + N(k.lives) +
               "/3, speeds 9 9 9, artefact speed 0.7000/0.7000, daily 3/3, " + lists +
               "; slot the X made at depth -2, kept at 3 0; no icon; available 0 alarms 60 60; sound 164 -14 -1 @718";
    };
    const std::vector<std::string> expected = {
        fused(cases[0].name, "3/3", "3/3", "pool [1003] mine []"),
        fused(cases[1].name, "3/3", "1/3", "pool [1003] mine []"),
        fused(cases[2].name, "3/3", "3/3", "pool [1009 1005 1002] mine []"),
        fused(cases[3].name, "3/3", "3/3", "pool [1007 1004] mine []"),
        fused(cases[4].name, "3/3", "3/3", "pool [1001 1004] mine []"),
        fused(cases[5].name, "3/3", "3/3", "pool [] mine []"),
        fused(cases[6].name, "3/3", "3/3", "pool [] mine []"),
        fused(cases[7].name, "2/3", "3/3", "pool [1005] mine []"),
        refused(cases[8], "pool [] mine [1005]"),
        refused(cases[9], "pool [] mine [1005]"),
        refused(cases[10], "pool [] mine [1005]"),
        refused(cases[11], "pool [] mine [1005]"),
        refused(cases[12], "pool [] mine [1005]"),
    };
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// The gauge of the player's story slot shows weight 0 again (old weight 0,
// level 0, 0.1 left); only while that slot's fill is under way do its wait,
// step time, filler and timer go to 0 and its fill-up sound stop (a -1 stops
// nothing), the mark of the change staying for the controller. The other
// slot keeps everything; the third and fourth players' slots, which the
// controller never made, get the three weight-0 entries and nothing else.
TEST(Fuser, TheGaugeOfThePlayersSlotEmptiesAndAFillUnderWayStopsWithItsSound) {
    struct GaugeCase {
        const char* name;
        double story, change, playing;  // the playing fill sound's id
        // Each slot's entries of the gauge's variables (in the order of `gauge`
        // below), then its artefacts_weight_change; the sound stopped.
        const char* expected;
    };
    const std::vector<GaugeCase> cases = {
        {"slot 0 filling", 0, 1, 4001,
         "slot 0: 0 0 0.1 0 0 0 0 -1 change 1 | slot 1: 0.9 2 0.5 7 8 0.3 5 4002 change 1 | stopped 4001"},
        {"slot 0 filling, no sound", 0, 1, -1,
         "slot 0: 0 0 0.1 0 0 0 0 -1 change 1 | slot 1: 0.9 2 0.5 7 8 0.3 5 4002 change 1 | stopped -1"},
        {"slot 0 at rest", 0, 0, 4001,
         "slot 0: 0 0 0.1 7 8 0.3 5 4001 change 0 | slot 1: 0.9 2 0.5 7 8 0.3 5 4002 change 1 | stopped none"},
        {"slot 0 within the epsilon of filling", 0, 1 - 0.000005, 4001,
         "slot 0: 0 0 0.1 0 0 0 0 -1 change 0.999995 | slot 1: 0.9 2 0.5 7 8 0.3 5 4002 change 1 | stopped 4001"},
        {"slot 1 filling", 1, 1, 4002,
         "slot 0: 0.9 2 0.5 7 8 0.3 5 4001 change 1 | slot 1: 0 0 0.1 0 0 0 0 -1 change 1 | stopped 4002"},
        {"slot 2", 2, 1, 4001,
         "slot 0: 0.9 2 0.5 7 8 0.3 5 4001 change 1 | slot 1: 0.9 2 0.5 7 8 0.3 5 4002 change 1 | slot 2: 0 0 0.1 | "
         "stopped none"},
    };
    const VariableRefEntry* const gauge[] = {&var::artefact_weight_old, &var::artefact_w_level, &var::artefact_w_left,
                                             &var::artefact_w_wait,     &var::aw_lerp_time,     &var::aw_filler,
                                             &var::aw_fill_timer,       &var::artefact_fillup_sound};
    TradeRun run;
    run.cases = [&](CInstance* c, CInstance* p) {
        for (const GaugeCase& k : cases) {
            ClearScene(c);
            // The controller's gauge arrays as its Create makes them: entries 0 and 1.
            for (const VariableRefEntry* v : gauge) script::WriteReal(c, v->slot, 0);
            script::WriteReal(c, var::artefacts_weight_change.slot, 0);
            for (int32_t s = 0; s < 2; ++s) {
                const double values[] = {0.9, 2, 0.5, 7, 8, 0.3, 5, 4001.0 + s};
                for (size_t i = 0; i < std::size(gauge); ++i) Set(c, *gauge[i], values[i], s);
                Set(c, var::artefacts_weight_change, 1, s);
            }
            if (k.story < 2) {
                Set(c, var::artefacts_weight_change, k.change, int32_t(k.story));
                Set(c, var::artefact_fillup_sound, k.playing, int32_t(k.story));
            }
            Ready(p, kFuser);
            Set(p, var::story_id, k.story);
            SetGlobal(var::artefacts_found, 1, 0);
            run.harness.soundChanges.clear();
            MoveStateOnce(p);
            std::string line = std::string(k.name) + ": ";
            for (int32_t s = 0; s < 3; ++s) {
                script::Value probe;
                if (!gametest::ReadQuietly(c, var::artefact_weight_old.slot, *probe, s)) continue;
                line += "slot " + std::to_string(s) + ":";
                for (const VariableRefEntry* v : gauge) {
                    script::Value entry;
                    if (gametest::ReadQuietly(c, v->slot, *entry, s)) line += " " + G(entry.Real());
                }
                script::Value change;
                if (gametest::ReadQuietly(c, var::artefacts_weight_change.slot, *change, s))
                    line += " change " + G(change.Real());
                line += " | ";
            }
            std::string stopped;
            for (const gameharness::BuiltinCall& call : run.harness.soundChanges)
                if (call.function == "audio_stop_sound")
                    for (const double n : call.numbers) stopped += (stopped.empty() ? "" : " ") + N(n);
            run.Line(line + "stopped " + (stopped.empty() ? "none" : stopped));
            run.TakeCalls();
        }
        Set(p, var::story_id, 0);
    };
    std::vector<std::string> expected;
    for (const GaugeCase& k : cases) expected.push_back(std::string(k.name) + ": " + k.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// Through the real start-up, the key pressed once in the frame the level is
// entered and the player's own step using it, at frame times 1 and 2: a
// refusal's X stays on the player, behind it, until the End Step in which the
// ability is ready again, one second on; it goes in that same End Step. A
// fuse's glow stays in front of the player while its 12 frames play at 0.4 a
// step times the frame time; at their end it ends its owner's effect, and the
// slot is empty at that frame's End Step, the full cooldown still running.
TEST(Fuser, ThePlayersOwnStepShowsTheXForASecondAndTheGlowForItsAnimation) {
    struct TimedCase {
        const char* name;
        double found;
    };
    for (const TimedCase& k : {TimedCase{"refused", 0}, TimedCase{"fused", 1}}) {
        for (const double dtr : {1.0, 2.0}) {
            TradeRun run(1, dtr);
            run.cases = [&k](CInstance* c, CInstance* p) {
                ClearScene(c);
                Ready(p, kFuser);
                SetGlobal(var::artefacts_found, k.found, 0);
                // On the keyboard: the player's step then keeps the held object on it.
                SetGlobal(var::with_keyboard, 0);
            };
            auto seen = std::make_shared<std::string>();
            run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
                CInstance* p = run.PlayerIn(0);
                if (!p || frame == kEnter) return;
                Set(p, var::key_ability, 0);
                std::string now = "available " + N(Get(p, var::ability_available)) + ", lives " +
                                  N(Get(p, var::player_lives)) + ", ";
                if (CInstance* o = Live(Get(p, var::ability_object)))
                    now += std::string(o->objectIndex == kFuserX ? "the X" : "the glow") + " at depth " +
                           N(Get(o, var::depth) - Get(p, var::depth));
                else
                    now += "nothing held";
                if (now == *seen) return;
                *seen = now;
                const std::string calls = run.TakeCalls();
                run.Line(std::to_string(frame - 1) + ": " + now + (calls == "no calls" ? "" : "; " + calls));
            };
            // A count of `steps` set in frame 3 runs out in the End Step of frame 3 + steps / dtr - 1.
            const auto at = [dtr](double steps) { return std::to_string(kEnter + int32_t(steps / dtr) - 1); };
            // The glow's frame advances from frame 4 on, in single precision, and the
            // last one's end empties the slot in that frame's End Step.
            int32_t played = 0;
            for (float index = 0; index < 12.0f; index += float(0.4 * dtr)) ++played;
            std::string expected;
            if (k.found == 0)
                expected = "3: available 0, lives 2, the X at depth 3; sound 164 -14 -1 @718\n" + at(60) +
                           ": available 1, lives 2, nothing held\n";
            else
                expected = "3: available 0, lives 3, the glow at depth -3; reset 0 0 @661, sound 163 -14 -1 @702\n" +
                           std::to_string(kEnter + played) + ": available 0, lives 3, nothing held\n";
            EXPECT_EQ(run.Run(kEnter + int32_t(60 / dtr) + 6), expected) << k.name << " at dtr " << dtr;
        }
    }
}

// ---------------------------------------------------------------------------
// The absorber

// The room's pickups, each named by the order it was made in: c0.., h0...
struct Room {
    std::vector<double> coins, hearts;
};
inline Room MakeRoom(TradeRun& run, CInstance* c, int32_t coins, int32_t hearts) {
    Room room;
    for (int32_t k = 0; k < coins; ++k) {
        // The last one far off in a corner.
        const double id = Make(c, kCoin, k + 1 == coins ? 460 : 100 + 20 * k, k + 1 == coins ? 20 : 200, -k);
        room.coins.push_back(id);
        run.names[int32_t(id)] = "c" + std::to_string(k);
    }
    for (int32_t k = 0; k < hearts; ++k) {
        const double id = Make(c, game::object::o_hearth, 300 + 20 * k, 60, -k);
        room.hearts.push_back(id);
        run.names[int32_t(id)] = "h" + std::to_string(k);
    }
    return room;
}
inline std::string Left(const TradeRun& run, const std::vector<double>& ids) {
    std::string text;
    for (const double id : ids) {
        CInstance* i = Live(id);
        if (!i) continue;
        text += (text.empty() ? "" : " ") + run.Name(id) + (Live(Get(i, var::shadow)) ? "" : " without its shadow");
    }
    return text.empty() ? "none" : text;
}
inline int32_t Shadows() {
    return int32_t(gameharness::LiveInstances(kCoinShadow).size() + gameharness::LiveInstances(kHearthShadow).size());
}
// What the room and the player hold after the absorber.
inline std::string Outcome(TradeRun& run, CInstance* p, const Room& room) {
    return "lives " + N(Get(p, var::player_lives)) + "/" + N(Get(p, var::player_lives_max)) + " coins " +
           N(GetGlobal(var::inv_coins, 0)) + " collected " + N(GetGlobal(var::coins_collected, 0)) +
           "; coins left " + Left(run, room.coins) + "; hearts left " + Left(run, room.hearts) + "; shadows " +
           std::to_string(Shadows()) + "; " + Icons() + "; available " + N(Get(p, var::ability_available)) +
           " cooldown " + N(Get(p, var::delta_alarm, 2)) + "; " + run.TakeCalls();
}

// Every coin of the room, however far, into the purse (and the count of
// coins collected), each with its shadow gone and a coin icon 15 above where
// it lay, 10 in front of it (a pickup stands at depth -(y + 3)); with the
// small wallet, none. Then the hearts, the first live one each
// time, while one lies in the room and a life is missing: a life and a heart
// icon each, its shadow gone with it; the rest stay. The nettle and the egg
// hero take no heart, a player without lives nothing. The sound every time,
// the cooldown spent as the key spent it.
TEST(Absorber, TakesEveryCoinAndTheFirstHeartsWhileALifeIsMissing) {
    struct AbsorbCase {
        const char* name;
        int32_t coins, hearts;
        double lives, max;
        std::function<void(CInstance* p)> set;
        const char* expected;
    };
    const std::string sound = "sound 167 -14 -1 @806";
    const std::vector<AbsorbCase> cases = {
        {"3 coins, no heart", 3, 0, 2, 3, {},
         "lives 2/3 coins 8 collected 13; coins left none; hearts left none; shadows 0; 3079 at 100 185 depth -213, "
         "3079 at 120 185 depth -213, 3079 at 460 5 depth -33"},
        {"3 coins with the small wallet", 3, 1, 2, 3,
         [](CInstance*) { SetGlobal(var::artefact_small_wallet, 1, 0); },
         "lives 3/3 coins 5 collected 10; coins left c0 c1 c2; hearts left none; shadows 3; 3062 at 300 45 depth -73"},
        {"1 heart, 1 missing", 0, 1, 2, 3, {},
         "lives 3/3 coins 5 collected 10; coins left none; hearts left none; shadows 0; 3062 at 300 45 depth -73"},
        {"3 hearts, 2 missing", 0, 3, 1, 3, {},
         "lives 3/3 coins 5 collected 10; coins left none; hearts left h2; shadows 1; 3062 at 300 45 depth -73, "
         "3062 at 320 45 depth -73"},
        {"4 hearts, 4 missing", 0, 4, 1, 5, {},
         "lives 5/5 coins 5 collected 10; coins left none; hearts left none; shadows 0; 3062 at 300 45 depth -73, "
         "3062 at 320 45 depth -73, 3062 at 340 45 depth -73, 3062 at 360 45 depth -73"},
        {"5 hearts, 5 missing", 0, 5, 1, 6, {},
         "lives 6/6 coins 5 collected 10; coins left none; hearts left none; shadows 0; 3062 at 300 45 depth -73, "
         "3062 at 320 45 depth -73, 3062 at 340 45 depth -73, 3062 at 360 45 depth -73, 3062 at 380 45 depth -73"},
        {"5 hearts, 9 missing", 0, 5, 1, 10, {},
         "lives 6/10 coins 5 collected 10; coins left none; hearts left none; shadows 0; 3062 at 300 45 depth -73, "
         "3062 at 320 45 depth -73, 3062 at 340 45 depth -73, 3062 at 360 45 depth -73, 3062 at 380 45 depth -73"},
        {"5 hearts, 1 missing", 0, 5, 2, 3, {},
         "lives 3/3 coins 5 collected 10; coins left none; hearts left h1 h2 h3 h4; shadows 4; "
         "3062 at 300 45 depth -73"},
        {"2 hearts, within the epsilon of full", 0, 2, 3 - 0.000005, 3, {},
         "lives 3.0000/3 coins 5 collected 10; coins left none; hearts left h0 h1; shadows 2; no icon"},
        {"a coin and 2 hearts at full lives", 1, 2, 3, 3, {},
         "lives 3/3 coins 6 collected 11; coins left none; hearts left h0 h1; shadows 2; 3079 at 460 5 depth -33"},
        {"a heart whose shadow has gone", 0, 2, 1, 3,
         [](CInstance*) {
             for (const int32_t id : gameharness::LiveInstances(game::object::o_hearth)) {
                 if (CInstance* h = Live(id)) {
                     script::Value r;
                     script::Builtin(h, h, r, builtin::instance_destroy, int32_t(Get(h, var::shadow)));
                     break;
                 }
             }
         },
         "lives 3/3 coins 5 collected 10; coins left none; hearts left none; shadows 0; 3062 at 300 45 depth -73, "
         "3062 at 320 45 depth -73"},
        {"the nettle", 1, 2, 1, 3, [](CInstance*) { SetGlobal(var::artefact_nettle, 1, 0); },
         "lives 1/3 coins 6 collected 11; coins left none; hearts left h0 h1; shadows 2; 3079 at 460 5 depth -33"},
        {"the egg hero", 1, 2, 1, 3, [](CInstance* p) { Set(p, var::skin, 7); },
         "lives 1/3 coins 6 collected 11; coins left none; hearts left h0 h1; shadows 2; 3079 at 460 5 depth -33"},
        {"no lives", 1, 2, 0, 3, {},
         "lives 0/3 coins 5 collected 10; coins left c0; hearts left h0 h1; shadows 3; no icon"},
        {"lives within the epsilon of 0", 1, 2, 0.000005, 3, {},
         "lives 0.0000/3 coins 5 collected 10; coins left c0; hearts left h0 h1; shadows 3; no icon"},
    };
    TradeRun run;
    run.cases = [&](CInstance* c, CInstance* p) {
        for (const AbsorbCase& k : cases) {
            ClearScene(c);
            Ready(p, kAbsorber);
            Set(p, var::player_lives, k.lives);
            Set(p, var::player_lives_max, k.max);
            SetGlobal(var::inv_coins, 5, 0);
            SetGlobal(var::coins_collected, 10, 0);
            const Room room = MakeRoom(run, c, k.coins, k.hearts);
            if (k.set) k.set(p);
            run.calls.clear();
            MoveStateOnce(p);
            run.Line(std::string(k.name) + ": " + Outcome(run, p, room));
        }
    };
    std::vector<std::string> expected;
    for (const AbsorbCase& k : cases)
        expected.push_back(std::string(k.name) + ": " + k.expected + "; available 0 cooldown 900; " + sound);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// The seed whose first draws of irandom(99) are `draws` (within [lo, hi]
// each), so the idol's draws are known; the generator is seeded with it.
struct Draws {
    double lo, hi;
};
inline double SeedFor(CInstance* c, const std::vector<Draws>& draws) {
    script::Value r;
    for (double seed = 1; seed < 100000; ++seed) {
        script::Builtin(c, c, r, builtin::random_set_seed, seed);
        bool fits = true;
        for (const Draws& d : draws) {
            const double v = script::BuiltinReal(c, c, builtin::irandom, 99);
            fits = fits && v >= d.lo && v <= d.hi;
        }
        if (fits) return seed;
    }
    return -1;
}
// How many draws of irandom(99) the generator, seeded with `seed`, has made
// when its next four are `next`.
inline int32_t DrawsTaken(CInstance* c, double seed, const std::vector<double>& next) {
    script::Value r;
    script::Builtin(c, c, r, builtin::random_set_seed, seed);
    std::vector<double> sequence;
    for (int32_t k = 0; k < 24; ++k) sequence.push_back(script::BuiltinReal(c, c, builtin::irandom, 99));
    for (size_t k = 0; k + next.size() <= sequence.size(); ++k)
        if (std::equal(next.begin(), next.end(), sequence.begin() + std::ptrdiff_t(k))) return int32_t(k);
    return -1;
}

// With the idol, each heart draws once (and only with the idol): 0 to 10
// makes it one more maximum life below 99, the lives as they were, the idol's
// notice in the player's lane for four seconds, and from a maximum of 15 on
// the achievement, each time; the next heart is then still taken. A draw of
// 11 or more, or a maximum of 99, gives the life. Without the idol nothing is
// drawn.
TEST(Absorber, TheIdolsLuckyDrawMakesAHeartAMaximumLifeBelow99) {
    struct IdolCase {
        const char* name;
        double idol, lives, max;
        std::vector<Draws> draws;
        int32_t hearts;
        const char* expected;
    };
    const Draws win{0, 10}, lose{11, 99}, ten{10, 10}, eleven{11, 11};
    const std::vector<IdolCase> cases = {
        {"a draw of 10 at 14", 1, 3, 14, {ten}, 1, "lives 3/15, 1 drawn; berserk @752, notice 0 2546 0 240 0 @753"},
        {"a draw of 11 at 14", 1, 3, 14, {eleven}, 1, "lives 4/14, 1 drawn; no calls"},
        {"a win at 13", 1, 3, 13, {win}, 1, "lives 3/14, 1 drawn; notice 0 2546 0 240 0 @753"},
        {"a win at 98", 1, 3, 98, {win}, 1, "lives 3/99, 1 drawn; berserk @752, notice 0 2546 0 240 0 @753"},
        {"a win at 99", 1, 98, 99, {win}, 1, "lives 99/99, 1 drawn; no calls"},
        {"two wins at 14", 1, 3, 14, {win, win}, 2,
         "lives 3/16, 2 drawn; berserk @752, notice 0 2546 0 240 0 @753, berserk @752, notice 0 2546 0 240 0 @753"},
        {"a win on the last missing life, then a loss on the next heart", 1, 2, 3, {win, lose}, 2,
         "lives 3/4, 2 drawn; notice 0 2546 0 240 0 @753"},
        {"no idol", 0, 2, 3, {win}, 1, "lives 3/3, 0 drawn; no calls"},
        {"the idol within the epsilon of 1", 1 - 0.000005, 2, 3, {win}, 1,
         "lives 2/4, 1 drawn; notice 0 2546 0 240 0 @753"},
    };
    TradeRun run;
    run.cases = [&](CInstance* c, CInstance* p) {
        for (const IdolCase& k : cases) {
            ClearScene(c);
            Ready(p, kAbsorber);
            Set(p, var::player_lives, k.lives);
            Set(p, var::player_lives_max, k.max);
            SetGlobal(var::inv_idol, k.idol, 0);
            MakeRoom(run, c, 0, k.hearts);
            const double seed = SeedFor(c, k.draws);
            if (seed < 0) {
                run.Line(std::string(k.name) + ": no seed");
                continue;
            }
            script::Value r;
            script::Builtin(c, c, r, builtin::random_set_seed, seed);
            run.calls.clear();
            MoveStateOnce(p);
            std::vector<double> next;
            for (int32_t d = 0; d < 4; ++d) next.push_back(script::BuiltinReal(c, c, builtin::irandom, 99));
            const std::string calls = BeforeTheSound(run.TakeCalls());
            run.Line(std::string(k.name) + ": lives " + N(Get(p, var::player_lives)) + "/" +
                     N(Get(p, var::player_lives_max)) + ", " + std::to_string(DrawsTaken(c, seed, next)) + " drawn; " +
                     calls);
        }
    };
    std::vector<std::string> expected;
    for (const IdolCase& k : cases) expected.push_back(std::string(k.name) + ": " + k.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// With the monster heart a heart costs 3 coins of the purse and of the count
// collected, or all the purse holds when that is fewer, with its notice; an
// empty purse (or one within the epsilon of empty) pays nothing and shows
// nothing. The count collected may go below 0.
TEST(Absorber, TheMonsterHeartTakesThreeCoinsAHeartOrWhatThePurseHolds) {
    struct TollCase {
        const char* name;
        double coins, collected;
        int32_t hearts;
        const char* expected;
    };
    const std::vector<TollCase> cases = {
        {"0 coins", 0, 10, 1, "coins 0 collected 10; no calls"},
        {"0.000005 coins", 0.000005, 10, 1, "coins 0.0000 collected 10; no calls"},
        {"2 coins", 2, 10, 1, "coins 0 collected 8; notice 0 2766 0 240 0 @774"},
        {"3 coins", 3, 10, 1, "coins 0 collected 7; notice 0 2766 0 240 0 @774"},
        {"5 coins", 5, 10, 1, "coins 2 collected 7; notice 0 2766 0 240 0 @774"},
        {"5 coins, 2 hearts", 5, 10, 2, "coins 0 collected 5; notice 0 2766 0 240 0 @774, notice 0 2766 0 240 0 @774"},
        {"2 coins, 2 hearts", 2, 10, 2, "coins 0 collected 8; notice 0 2766 0 240 0 @774"},
        {"2 coins, 1 collected", 2, 1, 1, "coins 0 collected -1; notice 0 2766 0 240 0 @774"},
    };
    TradeRun run;
    run.cases = [&](CInstance* c, CInstance* p) {
        for (const TollCase& k : cases) {
            ClearScene(c);
            Ready(p, kAbsorber);
            Set(p, var::player_lives, 1);
            Set(p, var::player_lives_max, 3);
            SetGlobal(var::artefact_monster_heart, 1, 0);
            SetGlobal(var::inv_coins, k.coins, 0);
            SetGlobal(var::coins_collected, k.collected, 0);
            MakeRoom(run, c, 0, k.hearts);
            run.calls.clear();
            MoveStateOnce(p);
            const std::string calls = BeforeTheSound(run.TakeCalls());
            run.Line(std::string(k.name) + ": lives " + N(Get(p, var::player_lives)) + " coins " +
                     N(GetGlobal(var::inv_coins, 0)) + " collected " + N(GetGlobal(var::coins_collected, 0)) + "; " +
                     calls);
        }
    };
    std::vector<std::string> expected;
    for (const TollCase& k : cases)
        expected.push_back(std::string(k.name) + ": lives " + std::to_string(1 + k.hearts) + " " + k.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

// With the grappling hook each heart taken while the partner lives counts
// one; after the loop the partner takes them all in one hit, no knock-back,
// a whole direction of 0 to 360, no hitter, name, sprite or attacker, and the
// hook's notice goes to the player's lane. A dead partner, no partner, a
// partner id of no live player, the hook not held, the nettle: no hit.
TEST(Absorber, TheGrapplingHookPassesTheHeartsTakenToALivingPartnerInOneHit) {
    struct HookCase {
        const char* name;
        double hook, partnerLives;
        int32_t partner;  // 1 the other player, -1 none, 0 a stale id
        bool nettle;
        const char* expected;
    };
    const std::vector<HookCase> cases = {
        {"partner alive", 1, 3, 1, false,
         "lives 3/3, hearts left h2; hit partner 2 0 0.1000 dir -1 -1 -1 -1 @799, notice 0 2786 0 240 0 @800; "
         "partner lives 1"},
        {"partner dead", 1, 0, 1, false, "lives 3/3, hearts left h2; no calls; partner lives 0"},
        {"partner within the epsilon of dead", 1, 0.000005, 1, false,
         "lives 3/3, hearts left h2; no calls; partner lives 0.0000"},
        {"no partner", 1, 3, -1, false, "lives 3/3, hearts left h2; no calls; partner lives 3"},
        {"a stale partner id", 1, 3, 0, false, "lives 3/3, hearts left h2; no calls; partner lives 3"},
        {"no hook", 0, 3, 1, false, "lives 3/3, hearts left h2; no calls; partner lives 3"},
        {"the nettle", 1, 3, 1, true, "lives 1/3, hearts left h0 h1 h2; no calls; partner lives 3"},
    };
    TradeRun run(2);
    run.cases = [&](CInstance* c, CInstance* p) {
        CInstance* q = run.PlayerIn(1);
        if (!q) return run.Line("no partner");
        for (const HookCase& k : cases) {
            ClearScene(c);
            Ready(p, kAbsorber);
            runstatetest::AtRestInMoveState(q, 40, 220);
            Set(q, var::player_lives, k.partnerLives);
            Set(q, var::player_lives_max, 3);
            Set(q, var::invincible, 0);
            Set(q, var::delta_alarm, 0, 5);
            Set(p, var::player_lives, 1);
            Set(p, var::player_lives_max, 3);
            Set(p, var::player_coop, k.partner == 1 ? double(q->id) : k.partner == 0 ? StaleId(c) : -1);
            Set(q, var::player_coop, double(p->id));
            SetGlobal(var::artefact_grappling_hook, k.hook, 0);
            SetGlobal(var::artefact_nettle, k.nettle ? 1 : 0, 0);
            const Room room = MakeRoom(run, c, 0, 3);
            run.calls.clear();
            MoveStateOnce(p);
            std::string calls = run.TakeCalls();
            // The hit's direction: a whole number of 0 to 360.
            if (const size_t at = calls.find(" 0.1000 "); at != std::string::npos) {
                const size_t from = at + 8, to = calls.find(' ', from);
                const std::string dir = calls.substr(from, to - from);
                const double d = std::atof(dir.c_str());
                if (dir.find('.') == std::string::npos && d >= 0 && d <= 360) calls.replace(from, to - from, "dir");
            }
            calls = BeforeTheSound(calls);
            run.Line(std::string(k.name) + ": lives " + N(Get(p, var::player_lives)) + "/" +
                     N(Get(p, var::player_lives_max)) + ", hearts left " + Left(run, room.hearts) + "; " + calls +
                     "; partner lives " + N(Get(q, var::player_lives)));
        }
    };
    std::vector<std::string> expected;
    for (const HookCase& k : cases) expected.push_back(std::string(k.name) + ": " + k.expected);
    EXPECT_EQ(run.Run(4), Joined(expected));
}

}  // namespace abilities_trades
