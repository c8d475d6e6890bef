// The move state after the shot: a spent magazine's reload, the kick, shake,
// tip, flash and book cue of every firing step, the final scene's one shot,
// and a special gun's bar paying for a magazine or a jam, through the real
// start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/player_states/PlayerStatesSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace player_states_after {

namespace var = game::var;
using playerstatestest::Exact;
using playerstatestest::N;
using playerstatestest::Of;
using playerstatestest::ReadyToFire;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBookCue = game::object::o_training_book_cue;
constexpr std::initializer_list<int32_t> kBullets = {452, 444, 420, 564, 570};  // pistol, bolt, crowbar, bit, wane
// Weapon ids.
constexpr double kPistol = 0, kShotgun = 2, kKnifeArbalest = 20, kCrowbar = 31, kBit = 48, kWane = 50;
constexpr double kQf = 60;

inline std::string Field(CInstance* b, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(b, v.slot, *value, element);
    if (value->Kind() == kKindUnset) return "unset";
    return N(value.Real());
}

inline void Clear(CInstance* c) {
    for (int32_t o : kBullets) controllerstep::Call(c, "instance_destroy", {double(o)});
    controllerstep::Call(c, "instance_destroy", {double(kBookCue)});
}

// The player ready to fire weapon `weapon`: its stats on the gun, every
// factor 1, no book, the gun's flash not yet shown.
inline CInstance* Arm(CInstance* p, double weapon) {
    ReadyToFire(p);
    const int32_t n = int32_t(Get(p, var::player_number));
    Set(p, var::gun, weapon);
    script::ScriptReal(p, p, game::row::GunStats);
    CInstance* gun = Of(p, var::player_gun);
    for (const VariableRefEntry* v :
         {&var::mp_give_damage, &var::mp_weapon_range, &var::mp_reload_time, &var::artefact_mp_give_damage,
          &var::artefact_mp_weapon_range, &var::artefact_mp_bullet_speed, &var::artefact_mp_reload_time})
        SetGlobal(*v, 1, n);
    for (const VariableRefEntry* v : {&var::artefact_mp_weapon_accuracy, &var::inv_golden_bullet, &var::inv_coins,
                                      &var::inv_second_wind, &var::inv_training_book})
        SetGlobal(*v, 0, n);
    SetGlobal(var::final_hit_scene, 0);
    Set(p, var::ability_shoot_fast, 1);
    Set(p, var::player_lives, 2);
    Set(p, var::xprevious, Get(p, var::x));
    Set(p, var::yprevious, Get(p, var::y));
    Set(gun, var::gun_flash_cooldown, 0);
    return gun;
}

using AfterRun = playerstatestest::CaseRun;

// ---------------------------------------------------------------------------
// Every firing step's written values

struct FeedbackCase {
    const char* name;
    double weapon;
    int32_t steps;  // firing steps of one magazine
};

// Each firing step of a pistol, a shotgun volley, the three bolts of a burst
// and a crowbar swing, with the guns' shake on or off and a muzzle flash or
// none: the reload only at the magazine's end, the kick (a swing pulls back),
// the shake only with the option, the tip hidden, the flash shown once per
// reload and turned away from the crosshair.
TEST(PlayerStatesAfter, EveryFiringStepKicksShakesHidesTheTipAndFlashesOncePerReload) {
    const FeedbackCase guns[] = {
        {"pistol", kPistol, 1}, {"shotgun", kShotgun, 1}, {"knife arbalest", kKnifeArbalest, 3}, {"crowbar", kCrowbar, 1}};
    AfterRun run;
    std::string expected;
    // What the step should leave, from the values the case read before it.
    struct Before {
        double cooldown, shakeAmp, shakeFade, melee, count;
    };
    const auto line = [](int32_t step, const std::string& bullets, const std::string& end, const std::string& reload,
                         const std::string& ini, double off, double shakeA, double shakeF, bool shown,
                         double cooldownFlag) {
        return "   step " + std::to_string(step) + ": bullets " + bullets + ", ready " + end + ", reload " + reload +
               ", ini " + ini + ", kick " + N(off) + " 5, shake " + N(shakeA) + " " + N(shakeF) + ", tip 0, flash " +
               (shown ? "1 frame 0 angle 225" : "0 frame 3 angle 10") + ", flash cooldown " + N(cooldownFlag);
    };
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* flash = Of(p, var::gun_flash);
        CInstance* cross = Of(p, var::crosshair);
        for (const FeedbackCase& k : guns)
            for (double shake : {0.0, 1.0})
                for (double muzzle : {0.0, 1.0}) {
                    CInstance* gun = Arm(p, k.weapon);
                    const Before b{Get(gun, var::cooldown), Get(gun, var::shake_amp), Get(gun, var::shake_fade),
                                   Get(gun, var::melee), Get(gun, var::bullet_count)};
                    Set(gun, var::muzzle_flash, muzzle);
                    SetGlobal(var::screen_shake_guns, shake);
                    SetGlobal(var::ss_amp, -1);
                    SetGlobal(var::ss_f, -1);
                    Set(p, var::x, 100);
                    Set(p, var::y, 50);
                    Set(cross, var::x, 110);
                    Set(cross, var::y, 40);
                    Set(p, var::gun_reload_ini, -1);
                    run.Line("A " + std::string(k.name) + ", shake " + N(shake) + ", muzzle flash " + N(muzzle) + ":");
                    run.Line("E " + std::string(k.name) + ", shake " + N(shake) + ", muzzle flash " + N(muzzle) + ":");
                    for (int32_t step = 1; step <= k.steps; ++step) {
                        Set(gun, var::shot_multi, 1);  // the burst's pause has passed
                        Set(p, var::gun_off, -1);
                        Set(p, var::gun_off_dist, -1);
                        Set(Of(p, var::gun_tip), var::visible, 1);
                        Set(flash, var::visible, 0);
                        Set(flash, var::image_index, 3);
                        Set(flash, var::image_angle, 10);
                        playerstatestest::FireSections(p);
                        run.Line("A   step " + std::to_string(step) + ": bullets " + Field(gun, var::bullets) +
                                 ", ready " + Field(gun, var::cooldown_end) + ", reload " +
                                 Field(gun, var::delta_alarm, 0) + ", ini " + Field(p, var::gun_reload_ini) + ", kick " +
                                 Field(p, var::gun_off) + " " + Field(p, var::gun_off_dist) + ", shake " +
                                 N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)) + ", tip " +
                                 Field(Of(p, var::gun_tip), var::visible) + ", flash " + Field(flash, var::visible) +
                                 " frame " + Field(flash, var::image_index) + " angle " +
                                 Field(flash, var::image_angle) + ", flash cooldown " +
                                 Field(gun, var::gun_flash_cooldown));
                        const bool last = step == k.steps;
                        const std::string reload = N(b.cooldown * kQf);
                        run.Line("E" + line(step, last ? "0" : std::to_string(step), last ? "0" : "1",
                                         last ? reload : "0", last ? reload : "-1", b.melee == 1 ? -120 : 60,
                                         shake == 1 ? b.shakeAmp : -1, shake == 1 ? b.shakeFade : -1,
                                         muzzle != 0 && step == 1, muzzle != 0 ? 1 : 0));
                    }
                    Clear(c);
                }
    };
    const std::string report = run.Run(4);
    std::string actual;
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find('\n', at);
        const std::string text = report.substr(at, end - at);
        (text.rfind("A ", 0) == 0 ? actual : expected) += text.substr(2) + "\n";
        at = end == std::string::npos ? report.size() : end + 1;
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::count(actual.begin(), actual.end(), '\n'), 16 + 4 * (1 + 1 + 3 + 1));  // a heading and a line per step
    // The crowbar swings back; the flash shows at the crosshair's back.
    EXPECT_NE(actual.find("kick -120"), std::string::npos);
    EXPECT_NE(actual.find("flash 1 frame 0 angle 225"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The magazine's end

struct MagazineCase {
    const char* name;
    double bullets, count;     // the gun's, as the shot left them
    double tOn, passive;       // the mode flag and the pending fast reload
    double tournament, special;
    double hero, artefact, fast, specialCooldown;  // the reload's factors
};

// At or past the magazine's count (a count carried over from a bigger
// magazine still ends it; a count of 0 always does) the gun reloads for its
// cooldown times every factor, the fast passive's third spent only outside
// the mode, the base length recorded without factors, a special gun marked
// and the spear taken in the spear mode; below the count nothing changes.
TEST(PlayerStatesAfter, AMagazineAtOrPastItsCountReloadsWithEveryFactorAndBelowItNothingChanges) {
    const MagazineCase cases[] = {
        {"last of one", 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},
        {"past the count", 2, 1, 0, 0, 0, 0, 1, 1, 1, 1},
        {"just below within the tolerance", 2.999995, 3, 0, 0, 0, 0, 1, 1, 1, 1},
        {"count 0", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
        {"mid-burst", 1, 3, 0, 1, 4, 1, 2, 1, 1, 1},
        {"factors", 3, 3, 0, 0, 0, 0, 2, 1.5, 0.5, 0.8},
        {"fast passive", 1, 1, 0, 1, 0, 0, 2, 1, 1, 1},
        {"fast passive in the mode", 1, 1, 1, 1, 0, 0, 1, 1, 1, 1},
        {"special gun", 1, 1, 0, 0, 0, 2, 1, 1, 1, 1},
        {"spear mode", 1, 1, 1, 0, 4, 0, 1, 1, 1, 1},
        {"spear mode out of the mode", 1, 1, 0, 0, 4, 0, 1, 1, 1, 1},
        {"another tournament", 1, 1, 1, 0, 3, 0, 1, 1, 1, 1},
    };
    AfterRun run;
    std::string expected;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (const MagazineCase& k : cases) {
            CInstance* gun = Arm(p, kPistol);
            Set(gun, var::cooldown, 0.7);
            Set(gun, var::bullets, k.bullets);
            Set(gun, var::bullet_count, k.count);
            Set(gun, var::delta_alarm, -1, 0);
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::tournament, k.tournament);
            SetGlobal(var::mp_reload_time, k.hero, 0);
            SetGlobal(var::artefact_mp_reload_time, k.artefact, 0);
            Set(p, var::ability_shoot_fast, k.fast);
            Set(p, var::special_cooldown, k.specialCooldown);
            Set(p, var::passive_super_fire_rate, k.passive);
            Set(p, var::gun_special, k.special);
            Set(p, var::got_spear, 1);
            Set(p, var::gun_reload_ini, -1);
            player_states::MoveLocals m;
            player_states::ShotVolleyEnd(p, p, m);
            run.Line(std::string(k.name) + ": bullets " + Field(gun, var::bullets) + ", ready " +
                     Field(gun, var::cooldown_end) + ", reload " + Exact(Get(gun, var::delta_alarm, 0)) + ", ini " +
                     Field(p, var::gun_reload_ini) + ", passive " + Field(p, var::passive_super_fire_rate) +
                     ", special " + N(m.special_shot) + ", spear " + Field(p, var::got_spear));
        }
        // A pistol whose count was carried over above its own fires once and reloads.
        CInstance* gun = Arm(p, kPistol);
        Set(gun, var::bullets, 2);
        playerstatestest::FireSections(p);
        run.Line("pistol at 2: " + std::to_string(gameharness::LiveInstances(452).size()) + " made, bullets " +
                 Field(gun, var::bullets) + ", ready " + Field(gun, var::cooldown_end));
    };
    for (const MagazineCase& k : cases) {
        {
            const bool ends = k.bullets >= k.count - 0.00001;
            const bool quick = ends && k.tOn == 0 && k.passive == 1;
            const double reload = 0.7 * k.hero * k.artefact * k.fast * (quick ? 0.33 : 1) * k.specialCooldown * kQf;
            expected += std::string(k.name) + ": bullets " + (ends ? "0" : N(k.bullets)) + ", ready " +
                        (ends ? "0" : "1") + ", reload " + (ends ? Exact(reload) : "-1") + ", ini " +
                        (ends ? N(0.7 * kQf) : "-1") + ", passive " + N(quick ? 0 : k.passive) + ", special " +
                        (ends && k.special != 0 ? "1" : "0") + ", spear " +
                        (ends && k.tournament == 4 && k.tOn == 1 ? "0" : "1") + "\n";
        }
    }
    expected += "pistol at 2: 1 made, bullets 0, ready 0\n";
    EXPECT_EQ(run.Run(4), expected);
}

// Through the players' own steps at a dtr of 1 and of 2.5: half a second's
// reload (30) runs until the summed dtr reaches it, counted from the step
// that fired, and of a burst only the third bolt starts it.
TEST(PlayerStatesAfter, TheReloadEndsWhenTheSummedFrameTimeReachesItAndOnlyTheBurstsLastBoltStartsIt) {
    struct Phase {
        const char* name;
        double dt, weapon;
        int32_t shots;
    };
    const Phase phases[] = {{"pistol", 1, kPistol, 1}, {"pistol", 2.5, kPistol, 1}, {"knife arbalest", 1, kKnifeArbalest, 3}};
    AfterRun run;
    auto held = run.dtr;
    run.harness.WatchEvent(game::event::o_Player_Step_0, [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    size_t phase = 0;
    int32_t shotFrame = -1, shots = 0;
    bool armed = false;
    std::vector<int32_t> pending;
    const auto made = [&](CInstance* self, CInstance*) { pending.push_back(self->id); };
    run.harness.WatchEvent(game::event::o_bullet_pistol_Create_0, made);
    run.harness.WatchEvent(game::event::o_bullet_knife_arbalest_Create_0, made);
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame < 5 || phase >= std::size(phases)) return;
        const Phase& k = phases[phase];
        CInstance* gun = Of(p, var::player_gun);
        SetGlobal(var::level_start, 1);
        Set(p, var::key_fire, 0);
        // What the bullets made in the last step left on the gun.
        for (int32_t id : pending)
            if (CInstance* b = InstanceHash::Find(id))
                run.Line("  bullet " + Field(b, var::bullet_number) + ": ready " + Field(gun, var::cooldown_end) +
                         ", reload " + N(Get(gun, var::delta_alarm, 0)));
        if (!pending.empty()) shotFrame = frame - 1;
        shots += int32_t(pending.size());
        pending.clear();
        if (!armed) {
            *held = k.dt;
            gun = Arm(p, k.weapon);
            Set(gun, var::cooldown, 0.5);
            Set(p, var::key_fire, 1);
            armed = true;
            run.Line(std::string(k.name) + " at dtr " + N(k.dt) + ":");
            return;
        }
        if (shots == k.shots && Get(gun, var::cooldown_end) == 1) {
            run.Line("  ready again after " + std::to_string(frame - shotFrame) + " steps");
            armed = false;
            shots = 0;
            ++phase;
        }
    };
    std::string expected;
    for (const Phase& k : phases) {
        expected += std::string(k.name) + " at dtr " + N(k.dt) + ":\n";
        for (int32_t b = 1; b < k.shots; ++b) expected += "  bullet " + std::to_string(b) + ": ready 1, reload 0\n";
        expected += "  bullet " + std::to_string(k.shots) + ": ready 0, reload " + N(30 - k.dt) + "\n";
        expected += "  ready again after " + std::to_string(int32_t(std::ceil(30 / k.dt))) + " steps\n";
    }
    EXPECT_EQ(run.Run(140), expected);
}

// ---------------------------------------------------------------------------
// The book's cue and the final scene

// The irandom of the engine, its answers forced for the book's rolls.
struct Rolls {
    std::vector<double> forced;
    BuiltinRoutine original = nullptr;
};
inline Rolls g_rolls;
inline void ForcedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!g_rolls.forced.empty()) {
        result.SetReal(g_rolls.forced.front());
        g_rolls.forced.erase(g_rolls.forced.begin());
        return;
    }
    g_rolls.original(result, self, other, argc, args);
}

struct CueCase {
    const char* name;
    double weapon, muzzle;
    std::vector<double> rolls;  // the book's roll per bullet: 6 or less doubles
};

// However many bullets of the step hit double, one cue appears, at the
// flash, in front of it, following it, with the flash's angle and speed as
// they were before the flash turned; a gun without a flash still places it
// there; no double, no cue.
TEST(PlayerStatesAfter, OneBookCueAtTheFlashForAStepWithDoubledHitsHoweverMany) {
    const CueCase cases[] = {
        {"shotgun, two of three doubled", kShotgun, 1, {0, 50, 6}},
        {"shotgun, none doubled", kShotgun, 1, {7, 50, 99}},
        {"pistol without a flash, doubled", kPistol, 0, {3}},
        {"knife arbalest's first bolt doubled", kKnifeArbalest, 1, {1}},
    };
    AfterRun run;
    run.cases = [&](CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_rolls.original);
        CInstance* p = run.PlayerIn(0);
        CInstance* flash = Of(p, var::gun_flash);
        for (const CueCase& k : cases) {
            CInstance* gun = Arm(p, k.weapon);
            Set(gun, var::muzzle_flash, k.muzzle);
            SetGlobal(var::inv_training_book, 1, 0);
            Set(flash, var::x, 70);
            Set(flash, var::y, 20);
            Set(flash, var::depth, -5);
            Set(flash, var::image_angle, 45);
            Set(flash, var::delta_image_speed, 0.7);
            g_rolls.forced = k.rolls;
            playerstatestest::FireSections(p);
            const std::vector<int32_t> cues = gameharness::LiveInstances(kBookCue);
            std::string line = std::string(k.name) + ": " + std::to_string(cues.size()) + " cue";
            for (int32_t id : cues) {
                CInstance* cue = InstanceHash::Find(id);
                line += " at " + Field(cue, var::x) + " " + Field(cue, var::y) + " depth " + Field(cue, var::depth) +
                        ", owner " + (Get(cue, var::owner) == Get(p, var::gun_flash) ? "the flash" : "another") +
                        ", angle " + Field(cue, var::image_angle) + ", speed " + Field(cue, var::delta_image_speed);
            }
            run.Line(line + ", flash angle " + Field(flash, var::image_angle));
            Clear(c);
        }
    };
    std::string expected;
    for (const CueCase& k : cases) {
        const bool doubled = std::any_of(k.rolls.begin(), k.rolls.end(), [](double r) { return r <= 6; });
        // A shown flash turns toward the back of the crosshair, wherever the level put the player.
        expected += std::string(k.name) + ": " + (doubled ? "1 cue at 70 20 depth -6, owner the flash, angle 45, speed 0.7"
                                                          : "0 cue");
        expected += ", flash angle ";
        expected += k.muzzle != 0 ? "TURNED" : "45";
        expected += "\n";
    }
    std::string report = run.Run(4);
    // The turned angle depends on where the level put the player: only that it turned.
    for (size_t at; (at = report.find("flash angle ")) != std::string::npos;) {
        const size_t from = at + 12, to = report.find('\n', from);
        const std::string angle = report.substr(from, to - from);
        report.replace(at, to - at, "flash_angle " + (angle == "45" ? angle : std::string("TURNED")));
    }
    for (size_t at; (at = expected.find("flash angle ")) != std::string::npos;) expected.replace(at, 11, "flash_angle");
    EXPECT_EQ(report, expected);
}

// The cue's statements, each at its own line of the move state: the cue is
// made at line 341; a flash that is gone stops the state at that line, with
// the runtime's error for the read of its x through an id no instance has;
// one that goes while the cue is made stops it at line 343, where its angle
// is read.
inline std::vector<std::string> g_cueLines;
inline BuiltinRoutine g_createOriginal = nullptr;
inline bool g_flashGoesWithTheCue = false;
inline void NotedCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const bool cue = argc >= 4 && ScriptValue_ToReal(args[3]) == kBookCue;
    const StackTraceRecord* head = StackTrace_Head();
    if (cue && head && head->name && std::string(head->name) == "tsl_Script_PlayerMoveState")
        g_cueLines.push_back("cue made@" + std::to_string(head->line));
    g_createOriginal(result, self, other, argc, args);
    if (cue && g_flashGoesWithTheCue && self) {
        script::Value gone;
        script::Builtin(self, self, gone, game::builtin::instance_destroy, Get(self, var::gun_flash));
    }
}

// One doubled pistol shot of the whole move state, after `before` readied it.
std::string BookShot(const std::function<void(CInstance* c, CInstance* p)>& before, bool asChild) {
    AfterRun run;
    run.cases = [&](CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_rolls.original);
        controllerstep::Replace("instance_create_depth", NotedCreate, &g_createOriginal);
        CInstance* p = run.PlayerIn(0);
        Arm(p, kPistol);
        SetGlobal(var::inv_training_book, 1, 0);
        g_rolls.forced = {3};
        g_cueLines.clear();
        if (before) before(c, p);
        playerstatestest::MoveStateOnce(p);
        std::string line;
        for (const std::string& l : g_cueLines) line += (line.empty() ? "" : " ") + l;
        run.Line(line.empty() ? "no cue" : line);
        Clear(c);
    };
    if (!asChild) return run.Run(4);
    EXPECT_NE(run.harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << run.harness.output;
    EXPECT_EQ(run.harness.report, "") << run.harness.output;
    return run.harness.output;
}

TEST(PlayerStatesAfter, TheBookCuesStatementsRunAtTheirOwnLines) {
    EXPECT_EQ(BookShot(nullptr, false), "cue made@341\n");
    const std::string gone = BookShot(
        [](CInstance* c, CInstance* p) { controllerstep::Call(c, "instance_destroy", {Get(p, var::gun_flash)}); }, true);
    EXPECT_NE(gone.find("Variable Get 1"), std::string::npos) << gone;
    EXPECT_NE(gone.find("called from - tsl_Script_PlayerMoveState (line 341)"), std::string::npos) << gone;
    const std::string going = BookShot([](CInstance*, CInstance*) { g_flashGoesWithTheCue = true; }, true);
    EXPECT_NE(going.find("Variable Get 1"), std::string::npos) << going;
    EXPECT_NE(going.find("called from - tsl_Script_PlayerMoveState (line 343)"), std::string::npos) << going;
}

// In the final scene, two players fire in the same step: the first one's
// shot is the final one and closes firing, so the second makes no bullet.
TEST(PlayerStatesAfter, TheFinalScenesOneShotIsTheFirstPlayersAndClosesFiringForTheSecond) {
    AfterRun run;
    run.level.slots = {0, 1};
    run.cases = [&](CInstance* c) {
        CInstance* first = run.PlayerIn(0);
        CInstance* second = run.PlayerIn(1);
        Arm(first, kPistol);
        Arm(second, kPistol);
        SetGlobal(var::final_hit_scene, 1);
        SetGlobal(var::final_weapon_fired, 0);
        playerstatestest::FireSections(first);
        const size_t afterFirst = gameharness::LiveInstances(452).size();
        run.Line("first: " + std::to_string(afterFirst) + " made, fired " + N(GetGlobal(var::final_weapon_fired)) +
                 ", can fire " + N(GetGlobal(var::can_use_weapon)));
        playerstatestest::FireSections(second);
        run.Line("second: " + std::to_string(gameharness::LiveInstances(452).size() - afterFirst) + " made, fired " +
                 N(GetGlobal(var::final_weapon_fired)) + ", can fire " + N(GetGlobal(var::can_use_weapon)));
        // Outside the scene a shot leaves both alone.
        Clear(c);
        Arm(first, kPistol);
        SetGlobal(var::final_weapon_fired, 0);
        playerstatestest::FireSections(first);
        run.Line("outside: fired " + N(GetGlobal(var::final_weapon_fired)) + ", can fire " +
                 N(GetGlobal(var::can_use_weapon)));
        Clear(c);
    };
    EXPECT_EQ(run.Run(4), "first: 1 made, fired 1, can fire 0\nsecond: 0 made, fired 1, can fire 0\n"
                          "outside: fired 0, can fire 1\n");
}

// ---------------------------------------------------------------------------
// The special bar

struct BarCase {
    const char* name;
    double kind, base, weight, bar, down, mark;  // mark: the step's special shot
    double cooldown, power, knockoff;            // expected after
    double left;
};

// The bar loses its drain or empties (never below, a rest within the
// tolerance counts as empty), the refill restarts from what is left, and the
// kind turns it into the reload's factor (1) or the bullets' power, knock-back
// and speed (2); another kind or an unmarked step changes no value.
TEST(PlayerStatesAfter, TheBarPaysItsDrainOrEmptiesAndItsKindTurnsTheRestIntoTheNextShotsValues) {
    const BarCase cases[] = {
        {"10 less 3", 1, 0.5, 0.1, 10, 3, 1, 0.5 - 0.1 * 7, 9, 9, 7},
        {"3 less 3", 1, 0.5, 0.1, 3, 3, 1, 0.5, 9, 9, 0},
        {"2 less 3", 1, 0.5, 0.1, 2, 3, 1, 0.5, 9, 9, 0},
        {"a rest within the tolerance", 1, 0.5, 0.1, 3.000005, 3, 1, 0.5, 9, 9, 0},
        {"kind 1 at 3", 1, 0.5, 0.1, 3.5, 0.5, 1, 0.5 - 0.1 * 3, 9, 9, 3},
        {"kind 2 at 4", 2, 1, 7, 5, 1, 1, 9, 5, 0.2 + 5.0 / 2, 4},
        {"kind 2 empty", 2, 3, 7, 1, 1, 1, 9, 1, 0.2 + 1.0 / 4, 0},
        {"kind 3", 3, 1, 1, 5, 1, 1, 9, 9, 9, 4},
        {"no special shot", 1, 0.5, 0.1, 5, 1, 0, 9, 9, 9, 5},
    };
    AfterRun run;
    run.cases = [&](CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (const BarCase& k : cases) {
            Set(p, var::gun_special, k.kind);
            Set(p, var::gun_special_weight_base, k.base);
            Set(p, var::gun_special_weight, k.weight);
            Set(p, var::gun_active_bar, k.bar);
            Set(p, var::gun_special_down, k.down);
            Set(p, var::gun_active_bar_refill, -1);
            for (const VariableRefEntry* v :
                 {&var::special_cooldown, &var::special_power, &var::special_knockoff, &var::special_bullet_speed})
                Set(p, *v, 9);
            player_states::MoveLocals m;
            m.special_shot = k.mark;
            player_states::SpecialShotSettlement(p, p, m);
            run.Line(std::string(k.name) + ": bar " + Field(p, var::gun_active_bar) + ", refill " +
                     Field(p, var::gun_active_bar_refill) + ", cooldown " + Field(p, var::special_cooldown) +
                     ", power " + Field(p, var::special_power) + ", knock-back " + Field(p, var::special_knockoff) +
                     ", speed " + Field(p, var::special_bullet_speed));
        }
    };
    std::string expected;
    for (const BarCase& k : cases)
        expected += std::string(k.name) + ": bar " + N(k.left) + ", refill " + (k.mark == 1 ? N(k.left) : "-1") +
                    ", cooldown " + N(k.cooldown) + ", power " + N(k.power) + ", knock-back " + N(k.knockoff) +
                    ", speed " + N(k.knockoff) + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

struct SpecialGunCase {
    const char* name;
    double weapon;
    double bar;    // before the shot; the gun's stats fill it to 1
    double stuck;  // the jam's chance in 100
    int32_t steps;
};

// Through the firing section with the two charge-bar guns and their own
// stats: the bit's bar of 1 pays 0.25 and its reload's factor becomes 2, an
// empty bar 5; the wane's bar of 1 empties and its bullets' factors become 1
// and 0.2 + 1/6; a jam pays once; a gun without a bar, or a special burst
// before its last bolt, leaves the bar alone.
TEST(PlayerStatesAfter, TheChargeBarGunsPayOncePerMagazineOrJamThroughTheFiringSection) {
    const SpecialGunCase cases[] = {
        {"bit", kBit, 1, 0, 1},
        {"bit nearly empty", kBit, 0.2, 0, 1},
        {"wane", kWane, 1, 0, 1},
        {"bit jammed", kBit, 1, 100, 1},
        {"pistol", kPistol, 1, 0, 1},
        {"special burst, first bolt", kKnifeArbalest, 1, 0, 1},
        {"special burst, third bolt", kKnifeArbalest, 1, 0, 3},
    };
    AfterRun run;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (const SpecialGunCase& k : cases) {
            CInstance* gun = Arm(p, k.weapon);
            if (k.weapon == kKnifeArbalest) {
                // A burst gun given the bit's bar.
                Set(p, var::gun_special, 1);
                Set(p, var::gun_special_weight_base, 5);
                Set(p, var::gun_special_weight, 4);
                Set(p, var::gun_special_down, 0.25);
            }
            Set(p, var::gun_active_bar, k.bar);
            SetGlobal(var::artefact_mp_weapon_stuck, k.stuck, 0);
            for (int32_t step = 0; step < k.steps; ++step) {
                Set(gun, var::shot_multi, 1);
                playerstatestest::FireSections(p);
            }
            run.Line(std::string(k.name) + ": kind " + Field(p, var::gun_special) + ", bar " +
                     Field(p, var::gun_active_bar) + ", cooldown " + Field(p, var::special_cooldown) + ", power " +
                     Field(p, var::special_power) + ", knock-back " + Field(p, var::special_knockoff) + ", speed " +
                     Field(p, var::special_bullet_speed) + ", ready " + Field(gun, var::cooldown_end));
            SetGlobal(var::artefact_mp_weapon_stuck, 0, 0);
            Clear(c);
            controllerstep::Call(c, "instance_destroy", {831.0});  // the jam's smoke
        }
    };
    const std::string knock = N(0.2 + 1.0 / 6);
    EXPECT_EQ(run.Run(4), "bit: kind 1, bar 0.75, cooldown 2, power 1, knock-back 1, speed 1, ready 0\n"
                          "bit nearly empty: kind 1, bar 0, cooldown 5, power 1, knock-back 1, speed 1, ready 0\n"
                          "wane: kind 2, bar 0, cooldown 1, power 1, knock-back " + knock + ", speed " + knock +
                              ", ready 0\n"
                          "bit jammed: kind 1, bar 0.75, cooldown 2, power 1, knock-back 1, speed 1, ready 0\n"
                          "pistol: kind 0, bar 1, cooldown 1, power 1, knock-back 1, speed 1, ready 0\n"
                          "special burst, first bolt: kind 1, bar 1, cooldown 1, power 1, knock-back 1, speed 1, "
                          "ready 1\n"
                          "special burst, third bolt: kind 1, bar 0.75, cooldown 2, power 1, knock-back 1, speed 1, "
                          "ready 0\n");
}

}  // namespace player_states_after
