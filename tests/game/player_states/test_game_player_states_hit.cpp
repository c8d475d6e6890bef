// The player's hit state: its first step, late reactions, versus effects and the hit pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace player_states_hit {

namespace var = game::var;
using playerstatestest::N;
using playerstatestest::Of;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kHitState = game::row::PlayerHitState, kMoveState = game::row::PlayerMoveState;
constexpr int32_t kHitFlash = game::object::o_player_hit, kHitNumber = game::object::o_hitpoints,
                  kHeart = game::object::o_hearth, kCoin = game::object::o_coin,
                  kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic, kBoss = game::object::o_Boss,
                  kHatch = game::object::o_hatch, kLeftover = game::object::o_teleport_leftover,
                  kWormhole = game::object::o_teleporter_wormhole;
constexpr int32_t kDoor = game::object::o_door, kSpark = game::object::o_hidden_door_spark,
                  kSparkRun = game::object::o_hidden_door_spark_run, kEnemy = game::object::o_Enemy;
constexpr double kHitSprite =
    game::sprite::s_barbed_wire_shop;  // the hit pose's sprite as the hero tables would set it
constexpr double kSounds[3] = {game::sound::snd_player_states_hit_1, game::sound::snd_player_states_hit_2,
                               game::sound::snd_player_states_hit_3};

// The engine's irandom, replaced while a case runs the state: each draw is
// logged with its bound and answers the next of the case's values (0 once
// they run out). The draws a heart or coin makes in its own creation are
// not the state's: they answer 0 and are left out.
inline std::vector<double> g_draws;
inline size_t g_drawAt = 0;
inline std::string* g_log = nullptr;
inline void Draw(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (self && (self->objectIndex == kHeart || self->objectIndex == kCoin)) {
        result.SetReal(0);
        return;
    }
    const double bound = argc > 0 ? ScriptValue_ToReal(args[0]) : -1;
    if (g_log) *g_log += " irandom(" + N(bound) + ")";
    result.SetReal(g_drawAt < g_draws.size() ? g_draws[g_drawAt++] : 0);
}

inline std::string Args(int argc, ScriptValue** args) {
    std::string text;
    for (int i = 0; i < argc; ++i) text += (i ? "," : "") + N(ScriptValue_ToReal(*args[i]));
    return text;
}

// A level with players whose hit-state calls are logged: the services the
// state calls, by name and arguments, in the order made.
struct HitRun : playerstatestest::CaseRun {
    std::string log;
    HitRun() {
        const struct {
            int32_t row;
            const char* name;
        } watched[] = {{game::row::PlaySound, "PlaySound"},         {game::row::PlayNewSound, "PlayNewSound"},
                       {game::row::SendToItemsEffect, "Icon"},      {game::row::HitPlayer, "HitPlayer"},
                       {game::row::HitEnemy, "HitEnemy"},           {game::row::HitStaticEnemy, "HitStaticEnemy"},
                       {game::row::HitBoss, "HitBoss"},             {game::row::GamepadVibrate, "Vibrate"}};
        for (const auto& w : watched) {
            const std::string name = w.name;
            harness.WatchScript(w.row, [this, name](CInstance*, CInstance*, int argc, ScriptValue** args) {
                if (g_log) log += " " + name + "(" + Args(argc, args) + ")";
            });
        }
    }
    // The report's "A " lines against its "E " lines.
    void Compare(const std::string& report) {
        std::string actual, expected;
        for (size_t at = 0; at < report.size();) {
            const size_t end = report.find('\n', at);
            const std::string text = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (text.rfind("A ", 0) == 0) actual += text.substr(2) + "\n";
            if (text.rfind("E ", 0) == 0) expected += text.substr(2) + "\n";
            at = end == std::string::npos ? report.size() : end + 1;
        }
        EXPECT_FALSE(actual.empty());
        EXPECT_EQ(actual, expected);
    }
};

inline void DestroyAll(CInstance* c, int32_t object) { controllerstep::Call(c, "instance_destroy", {double(object)}); }
inline size_t Count(int32_t object) { return gameharness::LiveInstances(object).size(); }
inline CInstance* Nth(int32_t object, size_t k) {
    const std::vector<int32_t> live = gameharness::LiveInstances(object);
    return k < live.size() ? InstanceHash::Find(live[k]) : nullptr;
}
inline double Make(CInstance* c, int32_t object, double x, double y) {
    return controllerstep::Call(c, "instance_create_depth", {x, y, 0, double(object)});
}

// The player as HitPlayer leaves it after a hit: in the state, the hit
// points lost, its knockback, invincible, the first frame to come; no item
// or artefact held, outside versus play, no pad, the hero's hit sounds.
inline void Struck(CInstance* p, double hitpoints, double knockoff = 4, double dir = 30) {
    const int32_t n = int32_t(Get(p, var::player_number));
    Set(p, var::state, kHitState);
    Set(p, var::hitpoints, hitpoints);
    Set(p, var::hit_first_frame, 1);
    Set(p, var::invincible, 1);
    Set(p, var::knockoff, knockoff);
    Set(p, var::knockoff_fade, 0.5);
    Set(p, var::knockoff_dir, dir);
    Set(p, var::hit_by_player, -4);
    Set(p, var::player_pad, -1);
    Set(p, var::hit, kHitSprite);
    Set(p, var::sound_hit1, kSounds[0]);
    Set(p, var::sound_hit2, kSounds[1]);
    Set(p, var::sound_hit3, kSounds[2]);
    SetGlobal(var::t_on, 0);
    SetGlobal(var::tournament, 0);
    for (const VariableRefEntry* v :
         {&var::artefact_red_balloon, &var::artefact_handcuffs, &var::artefact_token, &var::inv_medal_of_honor,
          &var::inv_frozen_mirror, &var::inv_frozen_mirror_count, &var::inv_boomerang, &var::artefact_goblet_of_mire,
          &var::artefact_rusted_bolt, &var::artefact_splitter, &var::add_invincibility_time})
        SetGlobal(*v, 0, n);
}

// One run of the state with irandom answering `draws`; the calls and
// draws it made.
inline std::string RunState(HitRun& run, CInstance* p, std::vector<double> draws = {}, bool withSound = false) {
    g_draws = std::move(draws);
    g_drawAt = 0;
    run.log.clear();
    g_log = &run.log;
    BuiltinRoutine original = nullptr;
    controllerstep::Replace("irandom", Draw, &original);
    script::Value r;
    script::Script(p, p, r, int32_t(kHitState));
    controllerstep::Replace("irandom", original);
    g_log = nullptr;
    if (!withSound)
        for (double sound : kSounds) {
            const std::string call = " PlaySound(" + N(sound) + ",19,0,-1)";
            if (run.log.rfind(call, 0) == 0) return run.log.substr(call.size());
        }
    return run.log;
}

// The calls with their order set aside, for loops whose visiting order is
// the engine's.
inline std::string Sorted(const std::string& calls) {
    std::vector<std::string> parts;
    for (size_t at = 0; at < calls.size();) {
        const size_t next = calls.find(' ', at + 1);
        parts.push_back(calls.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? calls.size() : next;
    }
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
}

// Six significant digits: the engine's trigonometry against the test's.
inline std::string Near(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", d == 0 ? 0 : d);
    return text;
}

// The pose every step of the state keeps.
inline std::string Pose(CInstance* p) {
    return "sprite " + N(Get(p, var::sprite_index)) + " gun " + N(Get(Of(p, var::player_gun), var::visible)) +
           " tip " + N(Get(Of(p, var::gun_tip), var::visible)) + " speed " + N(Get(p, var::player_speed_x)) + " " +
           N(Get(p, var::player_speed_y)) + " blink " + N(Get(p, var::player_blink));
}
inline const std::string kPose = "sprite " + N(kHitSprite) + " gun 0 tip 0 speed 0 0 blink 1";

inline void ShowPoseParts(CInstance* p) {
    Set(p, var::sprite_index, game::sprite::s_swamp_door_next_area);
    Set(Of(p, var::player_gun), var::visible, 1);
    Set(Of(p, var::gun_tip), var::visible, 1);
    Set(p, var::player_speed_x, 2);
    Set(p, var::player_speed_y, -1);
    Set(p, var::player_blink, 0);
}

// ---------------------------------------------------------------------------
// The first step

struct FirstCase {
    const char* name;
    double hitpoints, invincibility, added, xscale, knockoff, dir;
};

// Every first step sets the invincibility time (halves to even), clears
// the toxic timer, makes the flash on the facing side behind the player and
// plays one of the hero's hit sounds at priority 19; only a damaging hit
// shows the number, drifting a third of the knockback along it. A later
// step of the same hit only keeps the pose.
TEST(PlayerHitState, TheFirstStepFlashesSoundsAndTimesTheInvincibilityAndDamageShowsTheNumber) {
    const FirstCase cases[] = {
        {"no damage", 0, 1, 0.375, 1, 3, 0},
        {"two points facing left", 2, 1, 0.125, -1, 6, 135},
        {"one point, no knockback", 1, 0.5, 0, 1, 0, 270},
        {"half a point", 0.5, 1.5, 0.2, 1, 9, 180},
    };
    HitRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 120);
        Set(p, var::y, 80);
        Set(p, var::depth, -80);
        for (const FirstCase& k : cases) {
            DestroyAll(c, kHitFlash);
            DestroyAll(c, kHitNumber);
            Struck(p, k.hitpoints, k.knockoff, k.dir);
            SetGlobal(var::add_invincibility_time, k.added, 0);
            Set(p, var::player_invincibility_time, k.invincibility);
            Set(p, var::image_xscale, k.xscale);
            Set(p, var::toxic_damage_timer, 7);
            Set(p, var::delta_alarm, 0, 5);
            ShowPoseParts(p);
            const std::string calls = RunState(run, p, {}, true);
            // The sound is one of the three; which one is the engine's choice.
            std::string sound = "none";
            for (double s : kSounds)
                if (calls == " PlaySound(" + N(s) + ",19,0,-1)") sound = "one of the hero's";
            CInstance* flash = Nth(kHitFlash, 0);
            const std::string flashText =
                flash ? std::to_string(Count(kHitFlash)) + " at " + N(Get(flash, var::x)) + " " + N(Get(flash, var::y)) +
                            " depth " + N(Get(flash, var::depth)) + " speed " + N(Get(flash, var::delta_image_speed)) +
                            (Get(p, var::player_hit_fire) == flash->id ? " kept" : " not kept")
                      : "none";
            CInstance* number = Nth(kHitNumber, 0);
            const std::string numberText =
                number ? std::to_string(Count(kHitNumber)) + " at " + N(Get(number, var::x)) + " " +
                             N(Get(number, var::y)) + " depth " + N(Get(number, var::depth)) + " shows " +
                             N(Get(number, var::hitpoints)) + " drift " + Near(Get(number, var::hitpoint_x))
                       : "none";
            run.Line("A " + std::string(k.name) + ": invincible for " + N(Get(p, var::delta_alarm, 5)) + ", toxic " +
                     N(Get(p, var::toxic_damage_timer)) + ", flash " + flashText + ", sound " + sound + ", number " +
                     numberText + ", first frame " + N(Get(p, var::hit_first_frame)) + ", " + Pose(p));
            const double drift = k.knockoff / 3 * std::cos(k.dir * M_PI / 180);
            run.Line("E " + std::string(k.name) + ": invincible for " +
                     N(std::nearbyint(k.invincibility * 60 + k.added * 60)) + ", toxic 0, flash 1 at " +
                     N(120 + 2 * k.xscale) + " 80 depth -78 speed 0.3 kept, sound one of the hero's, number " +
                     (k.hitpoints > 0 ? "1 at 120 60 depth -1000 shows " + N(k.hitpoints) + " drift " + Near(drift)
                                      : std::string("none")) +
                     ", first frame 0, " + kPose);
            // The next step of the same hit: nothing new, the pose again.
            ShowPoseParts(p);
            const std::string later = RunState(run, p);
            run.Line("A   later: calls [" + later + "] flashes " + std::to_string(Count(kHitFlash)) + ", " + Pose(p));
            run.Line("E   later: calls [] flashes 1, " + kPose);
        }
    };
    run.Compare(run.Run(4));
}

// ---------------------------------------------------------------------------
// Damage numbers and hearts by mode and item

struct NumberCase {
    const char* name;
    double tOn, mode;
    bool skull;
    int32_t by;  // 0 the golden skull, 1 the other player, 2 no one
    bool shown;
};

// Outside the skull-keeper mode every damaging hit shows its number; in it
// only the golden skull's hit does, and without a skull none.
TEST(PlayerHitState, InTheSkullKeeperModeOnlyTheGoldenSkullsHitShowsANumber) {
    const NumberCase cases[] = {
        {"normal run", 0, 3, true, 1, true},          {"deathmatch", 1, 0, false, 1, true},
        {"hunting, no one", 1, 4, false, 2, true},     {"skull keeper, by the skull", 1, 3, true, 0, true},
        {"skull keeper, by a player", 1, 3, true, 1, false}, {"skull keeper, no skull", 1, 3, false, 1, false},
        {"skull keeper, no skull, no one", 1, 3, false, 2, false},
    };
    HitRun run;
    run.level.players = 2;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const NumberCase& k : cases) {
            DestroyAll(c, kHitNumber);
            DestroyAll(c, kGoldenSkull);
            const double skull = k.skull ? Make(c, kGoldenSkull, 10, 10) : -4;
            Struck(p, 1);
            if (CInstance* s = InstanceHash::Find(int32_t(skull))) Set(s, var::follow_id, -4);  // carried by no one
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tournament, k.mode);
            Set(p, var::hit_by_player, k.by == 0 ? skull : k.by == 1 ? Get(run.PlayerIn(1), var::id) : -4);
            RunState(run, p);
            run.Line("A " + std::string(k.name) + ": numbers " + std::to_string(Count(kHitNumber)));
            run.Line("E " + std::string(k.name) + ": numbers " + (k.shown ? "1" : "0"));
        }
        DestroyAll(c, kGoldenSkull);
    };
    run.Compare(run.Run(4));
}

struct HeartCase {
    const char* name;
    double tOn, mode, balloon, medal, lives, hitpoints;
    std::vector<double> draws;
    // Expected.
    int32_t hearts;
    bool marked;
    double livesAfter;
    const char* calls;
};

// The drop-hearts mode drops the points lost unmarked; outside versus play
// the red balloon takes every life but one and the medal of honor adds one
// heart in 25 of 100, every heart of such a hit marked; each heart belongs
// to the player and flies along the knockback.
TEST(PlayerHitState, HeartsFallByModeBalloonAndMedalAndAllOfAHitAreMarkedAlike) {
    const HeartCase cases[] = {
        {"balloon, one life left", 0, 0, 1, 0, 1, 1, {}, 0, false, 1, ""},
        {"balloon, four lives left", 0, 0, 1, 0, 4, 1, {}, 3, true, 1, " Icon(0,3015,0,240,0)"},
        {"balloon and medal", 0, 0, 1, 1, 4, 1, {24}, 4, true, 1,
         " Icon(0,3015,0,240,0) irandom(99) Icon(0,2510,0,240,0)"},
        {"medal draws 25", 0, 0, 0, 1, 3, 1, {25}, 0, false, 3, " irandom(99)"},
        {"medal draws 0", 0, 0, 0, 1, 3, 1, {0}, 1, true, 3, " irandom(99) Icon(0,2510,0,240,0)"},
        {"drop hearts, two points", 1, 2, 0, 0, 3, 2, {}, 2, false, 3, ""},
        {"drop hearts, two and a half", 1, 2, 0, 0, 3, 2.5, {}, 2, false, 3, ""},
        {"drop hearts with balloon and medal", 1, 2, 1, 1, 3, 1, {0}, 1, false, 3, ""},
        {"deathmatch with balloon and medal", 1, 0, 1, 1, 3, 1, {0}, 0, false, 3, ""},
    };
    HitRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::story_id, 0);
        for (const HeartCase& k : cases) {
            DestroyAll(c, kHeart);
            Struck(p, k.hitpoints, 4, 400);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tournament, k.mode);
            SetGlobal(var::artefact_red_balloon, k.balloon, 0);
            SetGlobal(var::inv_medal_of_honor, k.medal, 0);
            Set(p, var::player_lives, k.lives);
            const std::string calls = RunState(run, p, k.draws);
            std::string hearts;
            for (int32_t id : gameharness::LiveInstances(kHeart)) {
                CInstance* h = InstanceHash::Find(id);
                script::Value mark;
                script::Read(h, var::medal_of_honor.slot, *mark);
                hearts += std::string(" (") + (Get(h, var::player_id) == p->id ? "own" : "other") + " dir " +
                          N(Get(h, var::dir2)) + (Get(h, var::medal_of_honor) == 1 ? " marked)" : ")");
            }
            run.Line("A " + std::string(k.name) + ": hearts" + hearts + ", lives " + N(Get(p, var::player_lives)) +
                     ", calls [" + calls + "]");
            std::string want;
            const double dir = script::ScriptReal(p, p, game::row::ConvertDir360, 400);
            for (int32_t h = 0; h < k.hearts; ++h) want += " (own dir " + N(dir) + (k.marked ? " marked)" : ")");
            run.Line("E " + std::string(k.name) + ": hearts" + want + ", lives " + N(k.livesAfter) + ", calls [" +
                     k.calls + "]");
        }
    };
    run.Compare(run.Run(4));
}

// ---------------------------------------------------------------------------
// Handcuffs and token

struct CuffCase {
    const char* name;
    double tOn, cuffs, partnerLives, token, coins, hitpoints;
    bool partner;
    // Expected: coins lost.
    double lost;
    bool hitsPartner;
};

// The handcuffs pass the hit to a living partner; the token scatters two
// coins per point lost, at most all carried, each coin in a direction of
// its own; neither answers in versus play.
TEST(PlayerHitState, TheHandcuffsPassTheHitOnAndTheTokenScattersCoins) {
    const CuffCase cases[] = {
        {"cuffs, partner alive", 0, 1, 2, 0, 0, 2, true, 0, true},
        {"cuffs, partner dead", 0, 1, 0, 0, 0, 2, true, 0, false},
        {"cuffs, no partner", 0, 1, 2, 0, 0, 2, false, 0, false},
        {"cuffs in versus play", 1, 1, 2, 0, 0, 2, true, 0, false},
        {"token, 3 coins, 2 points", 0, 0, 2, 1, 3, 2, true, 3, false},
        {"token, 10 coins, 2 points", 0, 0, 2, 1, 10, 2, true, 4, false},
        {"token, 10 coins, 1.5 points", 0, 0, 2, 1, 10, 1.5, true, 3, false},
        {"token, no coins", 0, 0, 2, 1, 0, 2, true, 0, false},
        {"token in versus play", 1, 0, 2, 1, 10, 2, true, 0, false},
        {"both", 0, 1, 3, 1, 5, 1, true, 2, true},
    };
    HitRun run;
    run.level.players = 2;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* mate = run.PlayerIn(1);
        Set(p, var::story_id, 0);
        for (const CuffCase& k : cases) {
            DestroyAll(c, kCoin);
            Struck(p, k.hitpoints, 5, 60);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::artefact_handcuffs, k.cuffs, 0);
            SetGlobal(var::artefact_token, k.token, 0);
            SetGlobal(var::inv_coins, k.coins, 0);
            SetGlobal(var::coins_collected, 20, 0);
            Set(mate, var::player_lives, k.partnerLives);
            Set(p, var::player_coop, k.partner ? Get(mate, var::id) : -1);
            std::vector<double> draws;
            for (int32_t d = 0; d < 20; ++d) draws.push_back(10 + d);
            const std::string calls = RunState(run, p, draws);
            std::string coins;
            for (int32_t id : gameharness::LiveInstances(kCoin)) {
                CInstance* o = InstanceHash::Find(id);
                coins += " (" + N(Get(o, var::dir)) + " " + N(Get(o, var::dir2)) + " " + N(Get(o, var::kick_off)) +
                         " " + N(Get(o, var::spd)) + ")";
            }
            run.Line("A " + std::string(k.name) + ": calls [" + calls + "] coins " + N(GetGlobal(var::inv_coins, 0)) +
                     " collected " + N(GetGlobal(var::coins_collected, 0)) + " scattered" + coins);
            std::string want, wantCoins;
            if (k.hitsPartner)
                want += " HitPlayer(" + N(Get(mate, var::id)) + "," + N(k.hitpoints) + ",5,0.5,60,-1,-1,-1,-1)" +
                        " Icon(0,2822,0,240,0)";
            for (int32_t n = 0; n < int32_t(k.lost); ++n) {
                want += " irandom(359) irandom(359)";
                wantCoins += " (" + N(10 + 2 * n) + " " + N(11 + 2 * n) + " 1 4)";
            }
            if (k.lost > 0) want += " Icon(0,2834,0,240,0)";
            run.Line("E " + std::string(k.name) + ": calls [" + want + "] coins " + N(k.coins - k.lost) +
                     " collected " + N(20 - k.lost) + " scattered" + wantCoins);
        }
    };
    run.Compare(run.Run(4));
}

// ---------------------------------------------------------------------------
// Frozen mirror

// By the number of mirrors: one draw of 100 per damaging hit against ten
// per mirror, and after round(10 / mirrors) hits in a row without a
// trigger the next one triggers for sure; no mirror, no draw and the
// counter kept; a hit without damage leaves the counter.
TEST(PlayerHitState, TheFrozenMirrorTriggersByChanceOrSurelyAfterItsRunOfMisses) {
    const double needed[] = {10, 10, 5, 3, 2, 2, 2, 1, 1, 1, 1};  // by mirrors held, halves to even
    HitRun run;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (int32_t mirrors = 0; mirrors <= 10; ++mirrors) {
            Struck(p, 1);
            SetGlobal(var::inv_frozen_mirror_count, mirrors == 0 ? 5 : 0, 0);
            std::string seen;
            int32_t trigger = 0;
            for (int32_t hit = 1; hit <= 12 && trigger == 0; ++hit) {
                const double counter = GetGlobal(var::inv_frozen_mirror_count, 0);
                Struck(p, 1);
                SetGlobal(var::inv_frozen_mirror_count, counter, 0);
                SetGlobal(var::inv_frozen_mirror, mirrors, 0);
                const std::string calls = RunState(run, p, {99});
                if (calls.find("PlayNewSound(155,-14,-1) Icon(0,2714,0,240,0)") != std::string::npos) trigger = hit;
                seen += " " + N(GetGlobal(var::inv_frozen_mirror_count, 0));
                if (calls.find("irandom(99)") == std::string::npos) seen += "(no draw)";
            }
            run.Line("A " + std::to_string(mirrors) + " mirrors: counter" + seen + ", trigger on hit " +
                     std::to_string(trigger));
            std::string want;
            const int32_t sure = mirrors * 10 > 99 ? 1 : int32_t(needed[mirrors]) + 1;
            if (mirrors == 0)
                for (int32_t hit = 1; hit <= 12; ++hit) want += " 5(no draw)";
            else
                for (int32_t hit = 1; hit <= sure; ++hit) want += " " + N(hit == sure ? 0 : hit);
            run.Line("E " + std::to_string(mirrors) + " mirrors: counter" + want + ", trigger on hit " +
                     std::to_string(mirrors == 0 ? 0 : sure));
        }
        // The chance: 2 mirrors draw below 20 to trigger; a hit without
        // damage neither draws nor counts.
        for (double draw : {19.0, 20.0}) {
            Struck(p, 1);
            SetGlobal(var::inv_frozen_mirror, 2, 0);
            SetGlobal(var::inv_frozen_mirror_count, 1, 0);
            const bool fired = RunState(run, p, {draw}).find("PlayNewSound(155") != std::string::npos;
            run.Line("A draw " + N(draw) + ": fired " + N(fired) + " counter " +
                     N(GetGlobal(var::inv_frozen_mirror_count, 0)));
            run.Line("E draw " + N(draw) + ": fired " + N(draw < 20) + " counter " + N(draw < 20 ? 0 : 2));
        }
        Struck(p, 0);
        SetGlobal(var::inv_frozen_mirror, 3, 0);
        SetGlobal(var::inv_frozen_mirror_count, 3, 0);
        const std::string quiet = RunState(run, p, {0});
        run.Line("A no damage: calls [" + quiet + "] counter " +
                 N(GetGlobal(var::inv_frozen_mirror_count, 0)));
        run.Line("E no damage: calls [] counter 3");
    };
    run.Compare(run.Run(4));
}

// Enemies as the mirror and the boomerang meet them: alive and open to
// damage, alive but closed to it, invincible, dead; a live static enemy
// and a dead one; bosses open, attacking, closed and dead.
struct Targets {
    std::vector<CInstance*> enemies, statics, bosses;
};
inline Targets PlaceTargets(CInstance* c) {
    Targets t;
    const double lives[] = {2, 2, 2, 0}, open[] = {1, 0, 1, 1}, guard[] = {0, 0, 1, 0};
    for (int32_t k = 0; k < 4; ++k) {
        CInstance* e = enemytest::Find(enemytest::Make(c, 0, 40 + 30 * k, 40));
        enemytest::HoldStill(e);
        Set(e, var::enemy_lives, lives[k]);
        Set(e, var::can_take_damage, open[k]);
        Set(e, var::invincible, guard[k]);
        Set(e, var::freeze_time, -1);
        t.enemies.push_back(e);
    }
    for (int32_t k = 0; k < 2; ++k) {
        CInstance* s = InstanceHash::Find(int32_t(Make(c, kEnemyStatic, 200, 40 + 60 * k)));
        Set(s, var::enemy_lives, k == 0 ? 3 : 0);
        Set(s, var::invincible, 0);
        Set(s, var::freeze_time, -1);
        t.statics.push_back(s);
    }
    const double bossLives[] = {5, 5, 5, 0}, attacking[] = {0, 1, 0, 0}, bossOpen[] = {1, 1, 0, 1};
    for (int32_t k = 0; k < 4; ++k) {
        CInstance* b = InstanceHash::Find(int32_t(Make(c, kBoss, 300, 40 + 40 * k)));
        Set(b, var::boss_lives, bossLives[k]);
        Set(b, var::hit_on_attack, attacking[k]);
        Set(b, var::can_take_damage, bossOpen[k]);
        t.bosses.push_back(b);
    }
    return t;
}
inline double Direction(CInstance* from, CInstance* to) {
    return controllerstep::Call(from, "point_direction", {Get(from, var::x), Get(from, var::y), Get(to, var::x), Get(to, var::y)});
}

// A trigger freezes for three seconds every live, non-invincible enemy open
// to damage and every live static enemy, and turns each live enemy toward
// the player by a hit of no damage; bosses are left alone.
TEST(PlayerHitState, AMirrorTriggerFreezesTheLiveEnemiesAndTurnsThemTowardThePlayer) {
    HitRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 100);
        Set(p, var::y, 150);
        const Targets t = PlaceTargets(c);
        Struck(p, 1);
        Set(p, var::story_id, 1);
        SetGlobal(var::inv_frozen_mirror, 1, 0);
        const std::string calls = RunState(run, p, {0});
        std::string frozen;
        for (CInstance* e : t.enemies) frozen += " " + N(Get(e, var::freeze_time));
        for (CInstance* s : t.statics) frozen += " " + N(Get(s, var::freeze_time));
        run.Line("A calls [" + Sorted(calls) + "] frozen" + frozen);
        const std::string e0 = N(t.enemies[0]->id), e1 = N(t.enemies[1]->id), s0 = N(t.statics[0]->id);
        run.Line("E calls [" + Sorted(" irandom(99) HitEnemy(" + e0 + ",0,0,0.1," + N(Direction(t.enemies[0], p)) +
                 ",0,-1) HitEnemy(" + e1 + ",0,0,0.1," + N(Direction(t.enemies[1], p)) + ",0,-1) HitStaticEnemy(" +
                 s0 + ",0,1," + N(Direction(t.statics[0], p)) +
                 ",0,-1) PlayNewSound(155,-14,-1) Icon(1,2714,0,240,0)") + "] frozen 180 -1 -1 -1 180 -1");
    };
    run.Compare(run.Run(4));
}

// ---------------------------------------------------------------------------
// Boomerang, goblet of mire, rusted bolt, splitter

// The boomerang's first damaging hit on a player instance hits every live,
// non-invincible enemy and static enemy and every open boss that is not
// attacking for 1, away from the player; later hits bring nothing. With no
// enemies at all it still shows and is spent.
TEST(PlayerHitState, TheBoomerangAnswersTheFirstDamagingHitOnlyWithOnePointToEveryTarget) {
    HitRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 100);
        Set(p, var::y, 150);
        Set(p, var::story_id, 0);
        // No enemies yet: the icon and the flag only.
        Struck(p, 1);
        SetGlobal(var::inv_boomerang, 1, 0);
        Set(p, var::boomerang_used, 0);
        const std::string alone = RunState(run, p);
        run.Line("A no targets: [" + alone + "] used " + N(Get(p, var::boomerang_used)));
        run.Line("E no targets: [ Icon(0,2582,0,240,0)] used 1");
        const Targets t = PlaceTargets(c);
        const std::string pid = N(p->id);
        for (double hitpoints : {0.0, 1.0, 2.0}) {
            Struck(p, hitpoints);
            SetGlobal(var::inv_boomerang, 1, 0);
            if (hitpoints < 2) Set(p, var::boomerang_used, 0);
            const std::string calls = RunState(run, p);
            run.Line("A hit of " + N(hitpoints) + ": [" + Sorted(calls) + "] used " + N(Get(p, var::boomerang_used)));
            std::string want;
            if (hitpoints == 1) {
                want = " Icon(0,2582,0,240,0)";
                for (int32_t k : {0, 1})
                    want += " HitEnemy(" + N(t.enemies[size_t(k)]->id) + ",1,0,0.1," +
                            N(Direction(p, t.enemies[size_t(k)])) + ",0," + pid + ")";
                want += " HitStaticEnemy(" + N(t.statics[0]->id) + ",1,1," + N(Direction(p, t.statics[0])) + ",0," +
                        pid + ")";
                want += " HitBoss(" + N(t.bosses[0]->id) + ",1," + pid + ")";
            }
            run.Line("E hit of " + N(hitpoints) + ": [" + Sorted(want) + "] used " + N(hitpoints == 0 ? 0 : 1));
        }
    };
    run.Compare(run.Run(4));
}

// The goblet leaves an after-image and puts the player beside the first
// hatch with a wormhole below, on every damaging hit; without a hatch
// nothing happens. Each rusted bolt bans firing for five seconds, set anew
// on every hit. The splitter arms once per player instance, damage or not,
// and never in versus play.
TEST(PlayerHitState, GobletBoltAndSplitterAnswerAsHeldAndTheGobletNeedsAHatch) {
    HitRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::story_id, 0);
        DestroyAll(c, kHatch);
        DestroyAll(c, kLeftover);
        DestroyAll(c, kWormhole);
        const auto place = [&] {
            Set(p, var::x, 60);
            Set(p, var::y, 70);
            Set(p, var::depth, -70);
            Set(p, var::image_index, 2);
            Set(p, var::image_xscale, -1);
        };
        // Goblet.
        for (bool hatch : {false, true}) {
            if (hatch) {
                Make(c, kHatch, 200, 120);
                Make(c, kHatch, 20, 20);
            }
            for (double hitpoints : {1.0, 0.0}) {
                DestroyAll(c, kLeftover);
                DestroyAll(c, kWormhole);
                place();
                Struck(p, hitpoints);
                SetGlobal(var::artefact_goblet_of_mire, 1, 0);
                const double sprite = Get(p, var::sprite_index);
                const std::string calls = RunState(run, p);
                CInstance* left = Nth(kLeftover, 0);
                CInstance* hole = Nth(kWormhole, 0);
                const std::string name = std::string(hatch ? "hatch" : "no hatch") + ", hit of " + N(hitpoints);
                run.Line("A " + name + ": at " + N(Get(p, var::x)) + " " + N(Get(p, var::y)) + " [" + calls +
                         "] after-image " +
                         (left ? N(Get(left, var::x)) + " " + N(Get(left, var::y)) + " " + N(Get(left, var::depth)) +
                                     " look " + N(Get(left, var::sprite_index) == sprite) + " " +
                                     N(Get(left, var::image_index)) + " " + N(Get(left, var::image_xscale))
                               : "none") +
                         " wormhole " +
                         (hole ? N(Get(hole, var::x)) + " " + N(Get(hole, var::y)) + " " + N(Get(hole, var::depth)) +
                                     " " + N(Get(hole, var::delta_image_speed))
                               : "none"));
                const bool moves = hatch && hitpoints > 0;
                run.Line("E " + name + ": at " + (moves ? "208 125" : "60 70") + " [" +
                         (moves ? " PlayNewSound(158,-14,-1) Icon(0,2942,0,240,0)" : "") + "] after-image " +
                         (moves ? "60 70 -70 look 1 2 -1" : "none") + " wormhole " + (moves ? "208 129 -1 0.3" : "none"));
            }
        }
        DestroyAll(c, kHatch);
        // Rusted bolt: set, not added.
        for (double bolts : {2.0, 1.0, 0.0}) {
            Struck(p, 1);
            SetGlobal(var::artefact_rusted_bolt, bolts, 0);
            Set(p, var::can_not_fire_timer, 100);
            const std::string calls = RunState(run, p);
            run.Line("A " + N(bolts) + " bolts: [" + calls + "] ban " + N(Get(p, var::can_not_fire_timer)));
            const double ban = bolts * 5 * 60;
            run.Line("E " + N(bolts) + " bolts: [" +
                     (bolts > 0 ? " Icon(0,2926,1," + N(ban) + ",1)" : std::string()) + "] ban " +
                     N(bolts > 0 ? ban : 100));
        }
        // Splitter.
        struct {
            const char* name;
            double tOn, used, hitpoints;
            bool arms;
        } splits[] = {{"versus play", 1, 0, 1, false}, {"no damage", 0, 0, 0, true}, {"spent", 0, 1, 1, false},
                      {"first", 0, 0, 2, true}};
        for (const auto& k : splits) {
            Struck(p, k.hitpoints);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::artefact_splitter, 1, 0);
            Set(p, var::splitter_used, k.used);
            Set(p, var::splitter_enm_num, -1);
            Set(p, var::delta_alarm, 0, 8);
            const std::string calls = RunState(run, p);
            run.Line("A splitter, " + std::string(k.name) + ": [" + calls + "] alarm " +
                     N(Get(p, var::delta_alarm, 8)) + " count " + N(Get(p, var::splitter_enm_num)) + " used " +
                     N(Get(p, var::splitter_used)));
            run.Line("E splitter, " + std::string(k.name) + ": [" + (k.arms ? " Icon(0,2994,0,240,0)" : "") +
                     "] alarm " + (k.arms ? "6" : "0") + " count " +
                     (k.arms ? std::to_string(Count(kEnemy)) : std::string("-1")) + " used " +
                     N(k.arms ? 1 : k.used));
        }
    };
    run.Compare(run.Run(4));
}

// ---------------------------------------------------------------------------
// Versus effects, rumble, prompt and hint sparks

struct PointsCase {
    const char* name;
    double mode;
    int32_t by;  // attacker's slot, -1 no one, -2 the player itself, -3 not a player
    double hitpoints;
    bool scores;
};

// Deathmatch, one gun and hunting credit the attacking slot with the points
// taken and forget the attacker; the other modes, self-hits, no one and a
// stranger score nothing.
TEST(PlayerHitState, VersusHitsCreditTheAttackingSlotWithThePointsTaken) {
    const PointsCase cases[] = {
        {"deathmatch by slot 2", 0, 2, 3, true},  {"one gun by slot 1", 1, 1, 1, true},
        {"hunting by slot 2", 4, 2, 2, true},     {"drop hearts by slot 2", 2, 2, 3, false},
        {"skull keeper by slot 1", 3, 1, 1, false}, {"deathmatch, self-hit", 0, -2, 2, false},
        {"deathmatch, no one", 0, -1, 2, false},   {"deathmatch, a stranger", 0, -3, 2, true},
        {"deathmatch, no damage", 0, 2, 0, false},
    };
    HitRun run;
    run.level.players = 3;
    run.level.tOn = 1;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const PointsCase& k : cases) {
            Struck(p, k.hitpoints);
            SetGlobal(var::t_on, 1);
            SetGlobal(var::tournament, k.mode);
            for (int32_t s = 0; s < 4; ++s) SetGlobal(var::points_p, 10 * s, s);
            const double by = k.by >= 0 ? Get(run.PlayerIn(k.by), var::id) : k.by == -2 ? Get(p, var::id)
                                                                          : k.by == -1 ? -4
                                                                                       : Make(c, kCoin, 0, 0);
            Set(p, var::hit_by_player, by);
            RunState(run, p);
            std::string points;
            for (int32_t s = 0; s < 4; ++s) points += " " + N(GetGlobal(var::points_p, s));
            run.Line("A " + std::string(k.name) + ": points" + points + " attacker " +
                     (Get(p, var::hit_by_player) == by ? "kept" : N(Get(p, var::hit_by_player))));
            std::string want;
            for (int32_t s = 0; s < 4; ++s) want += " " + N(10 * s + (k.scores && s == k.by ? k.hitpoints : 0));
            // A stranger matches no slot: no points, but the attacker is forgotten.
            const bool forgets = k.scores;
            run.Line("E " + std::string(k.name) + ": points" + want + " attacker " + (forgets ? "-4" : "kept"));
        }
        DestroyAll(c, kCoin);
    };
    run.Compare(run.Run(4));
}

// The skull keeper's carrier drops the skull on any hit, damage or not: it
// flies against the knockback within 15 degrees, its circle hidden and its
// shadow shown; a player who does not carry it, or another mode, leaves it.
// A pad rumbles for a quarter second; the take prompt is hidden.
TEST(PlayerHitState, TheCarrierDropsTheGoldenSkullThePadRumblesAndThePromptHides) {
    HitRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        struct {
            const char* name;
            double mode, hitpoints, draw;
            bool carries, drops;
        } cases[] = {{"carrier, damage", 3, 1, -15, true, true},   {"carrier, no damage", 3, 0, 15, true, true},
                     {"carrier, draw 0", 3, 2, 0, true, true},      {"not the carrier", 3, 1, 0, false, false},
                     {"carrier in deathmatch", 0, 1, 0, true, false}};
        for (const auto& k : cases) {
            DestroyAll(c, kGoldenSkull);
            CInstance* skull = InstanceHash::Find(int32_t(Make(c, kGoldenSkull, 50, 50)));
            CInstance* circle = InstanceHash::Find(int32_t(Make(c, kCoin, 0, 0)));
            CInstance* shadow = InstanceHash::Find(int32_t(Make(c, kCoin, 0, 0)));
            Set(circle, var::visible, 1);
            Set(shadow, var::visible, 0);
            Set(skull, var::circle, circle->id);
            Set(skull, var::shadow, shadow->id);
            Set(skull, var::free, 0);
            Set(skull, var::frames, 9);
            Set(skull, var::kick_off, 0);
            Set(skull, var::force, 0);
            Set(skull, var::kick_off_dir, -1);
            Struck(p, k.hitpoints, 4, 90);
            SetGlobal(var::t_on, 1);
            SetGlobal(var::tournament, k.mode);
            const double carrier = k.carries ? Get(p, var::id) : Get(run.PlayerIn(1), var::id);
            Set(skull, var::follow_id, carrier);
            // irandom_range is the engine's: its draw is read back from the direction.
            RunState(run, p);
            const double spread = Get(skull, var::kick_off_dir) - 270;
            run.Line("A " + std::string(k.name) + ": free " + N(Get(skull, var::free)) + " circle " +
                     N(Get(circle, var::visible)) + " shadow " + N(Get(shadow, var::visible)) + " follows " +
                     (Get(skull, var::follow_id) == carrier ? "carrier" : N(Get(skull, var::follow_id))) + " frames " +
                     N(Get(skull, var::frames)) + " kick " + N(Get(skull, var::kick_off)) + " force " +
                     N(Get(skull, var::force)) + " within 15 " +
                     N(k.drops ? (spread >= -15 && spread <= 15 && spread == std::trunc(spread))
                               : Get(skull, var::kick_off_dir) == -1));
            run.Line("E " + std::string(k.name) + ": " +
                     (k.drops ? "free 1 circle 0 shadow 1 follows -4 frames 0 kick 1 force 3 within 15 1"
                              : "free 0 circle 1 shadow 0 follows carrier frames 9 kick 0 force 0 within 15 1"));
            DestroyAll(c, kCoin);
        }
        DestroyAll(c, kGoldenSkull);
        // Rumble and prompt.
        for (double pad : {-1.0, 2.0}) {
            Struck(p, 0);
            Set(p, var::player_pad, pad);
            Set(Of(p, var::take_button), var::visible, 1);
            const std::string calls = RunState(run, p);
            run.Line("A pad " + N(pad) + ": [" + calls + "] prompt " + N(Get(Of(p, var::take_button), var::visible)));
            run.Line("E pad " + N(pad) + ": [" + (pad >= 0 ? " Vibrate(2,0.25)" : "") + "] prompt 0");
        }
    };
    run.Compare(run.Run(4));
}

// Every hidden door gets a spark from the player when no spark runs yet;
// while one runs, or with no door, none starts.
TEST(PlayerHitState, AHitSendsASparkToEveryHiddenDoorUnlessOneStillRuns) {
    HitRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 90);
        Set(p, var::y, 110);
        DestroyAll(c, kDoor);
        DestroyAll(c, kSparkRun);
        Struck(p, 0);
        RunState(run, p);
        run.Line("A no doors: sparks " + std::to_string(Count(kSparkRun)));
        run.Line("E no doors: sparks 0");
        std::vector<double> doors;
        for (double hidden : {1.0, 0.0, 1.0}) {
            // Placed without their creation, which wants the generator's level.
            CInstance* d = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16 + 32 * double(doors.size()), 16, 0, kDoor);
            doors.push_back(d ? d->id : -1);
            Set(InstanceHash::Find(int32_t(doors.back())), var::hidden, hidden);
        }
        for (const char* name : {"first hit", "spark still running"}) {
            Struck(p, 1);
            RunState(run, p);
            std::string sparks;
            for (int32_t id : gameharness::LiveInstances(kSparkRun)) {
                CInstance* s = InstanceHash::Find(id);
                sparks += " (" + N(Get(s, var::x)) + " " + N(Get(s, var::y)) + " " + N(Get(s, var::depth)) + " door " +
                          N(Get(s, var::door)) + ")";
            }
            run.Line("A " + std::string(name) + ": sparks" + sparks);
            run.Line("E " + std::string(name) + ": sparks (90 110 -999 door " + N(doors[0]) + ") (90 110 -999 door " +
                     N(doors[2]) + ")");
        }
        // A standing spark holds the hint back as well.
        DestroyAll(c, kSparkRun);
        Make(c, kSpark, 0, 0);
        Struck(p, 1);
        RunState(run, p);
        run.Line("A standing spark: sparks " + std::to_string(Count(kSparkRun)));
        run.Line("E standing spark: sparks 0");
        DestroyAll(c, kSpark);
        DestroyAll(c, kDoor);
    };
    run.Compare(run.Run(4));
}

// ---------------------------------------------------------------------------
// Through the player's own steps

// A hit as HitPlayer leaves it, stepped by the player's step at the run's
// frame time: the pose holds on every step, Alarm 0 brings the move state
// back after player_hit_time seconds with the gun shown and the next first
// frame armed, and Alarm 5 ends the invincibility afterwards.
TEST(PlayerHitState, ThroughThePlayersStepsTheHitEndsByAlarm0AndTheInvincibilityByAlarm5) {
    for (double dtr : {1.0, 2.0}) {
        HitRun run;
        *run.dtr = dtr;
        // Counted in the child, at the start of each of the player's steps
        // from the hit on: steps begun in the hit state, and invincible.
        bool armed = false, posed = true, flashSeen = false, left = false, over = false;
        int32_t hitSteps = 0, guardedSteps = 0;
        run.harness.WatchEvent(game::event::o_Player_Step_0, [&](CInstance* self, CInstance*) {
            script::SetGlobal(var::dtr, dtr);
            if (!armed || self != run.PlayerIn(0)) return;
            if (Get(self, var::state) == kHitState) ++hitSteps;
            if (Get(self, var::invincible) == 1) ++guardedSteps;
        });
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            // In the level and ready: the player's step runs its state.
            Set(p, var::player_ready_to_fight, 1);
            Set(p, var::jump_in_door, 0);
            Set(p, var::player_freeze, 0);
            if (frame != run.enterFrame + 1) return;
            Set(p, var::key_fire, 0);
            Set(p, var::player_lives, 3);
            Set(p, var::player_hit_time, 0.2);
            Set(p, var::player_invincibility_time, 0.5);
            Struck(p, 1);
            Set(p, var::delta_alarm, std::nearbyint(0.2 * 60), 0);
            armed = true;
            DestroyAll(c, kHitFlash);
        };
        run.afterStep = [&](int32_t, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p || !armed || over) return;
            if (!flashSeen) {
                flashSeen = true;
                run.Line("flash on the first step " + N(Count(kHitFlash) == 1));
            }
            const double state = Get(p, var::state);
            if (state == kHitState && Pose(p) != kPose && posed) {
                posed = false;
                run.Line("pose lost in hit step " + std::to_string(hitSteps) + ": " + Pose(p));
            }
            if (state != kHitState && hitSteps > 0 && !left) {
                left = true;
                run.Line("left for " + N(state) + " after " + std::to_string(hitSteps) + " steps, gun " +
                         N(Get(Of(p, var::player_gun), var::visible)) + " first frame " +
                         N(Get(p, var::hit_first_frame)) + " invincible " + N(Get(p, var::invincible)));
            }
            if (Get(p, var::invincible) == 0) {
                over = true;
                run.Line("invincible for " + std::to_string(guardedSteps) + " steps, blink " +
                         N(Get(p, var::player_blink)));
            }
        };
        const std::string report = run.Run(4 + 40);
        // player_hit_time and player_invincibility_time in steps at 60 a
        // second, the counters run down by dtr per step.
        const int32_t hitExpected = int32_t(std::ceil(12 / dtr)), guardExpected = int32_t(std::ceil(30 / dtr));
        EXPECT_EQ(report, "flash on the first step 1\nleft for " + N(kMoveState) + " after " +
                              std::to_string(hitExpected) + " steps, gun 1 first frame 1 invincible 1\ninvincible for " +
                              std::to_string(guardExpected) + " steps, blink 0\n")
            << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// Pictures

// The flash plays five frames and the wormhole four; each effect icon of the
// hit state is a 16 by 16 picture of one frame; the mirror and teleport
// sounds are long ones.
TEST(PlayerHitState, TheFlashPlaysFiveFramesTheWormholeFourEachIconIsOneSquareFrameAndTheSoundsAreLong) {
    HitRun run;
    run.cases = [&](CInstance* c) {
        for (int32_t object : {kHitFlash, kWormhole}) {
            const double sprite = controllerstep::Call(c, "object_get_sprite", {double(object)});
            run.Line("A object " + std::to_string(object) + ": frames " +
                     N(controllerstep::Call(c, "sprite_get_number", {sprite})));
            run.Line("E object " + std::to_string(object) + ": frames " + std::string(object == kHitFlash ? "5" : "4"));
        }
        const double icons[] = {3015, 2510, 2822, 2834, 2714, 2582, 2942, 2926, 2994};
        for (double icon : icons) {
            run.Line("A icon " + N(icon) + ": " + N(controllerstep::Call(c, "sprite_get_width", {icon})) + " x " +
                     N(controllerstep::Call(c, "sprite_get_height", {icon})) + ", frames " +
                     N(controllerstep::Call(c, "sprite_get_number", {icon})));
            run.Line("E icon " + N(icon) + ": 16 x 16, frames 1");
        }
        // The mirror's and the teleport's sounds last long enough to be told
        // from the short hit tones.
        for (double sound : {155.0, 158.0}) {
            const double length = controllerstep::Call(c, "audio_sound_length", {sound});
            run.Line("A sound " + N(sound) + ": at least 0.35 s " + N(length >= 0.35));
            run.Line("E sound " + N(sound) + ": at least 0.35 s 1");
        }
    };
    run.Compare(run.Run(4));
}

}  // namespace player_states_hit
