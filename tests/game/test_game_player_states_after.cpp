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
#include "tests/game/PlayerStatesSupport.h"
#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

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

constexpr int32_t kBookCue = 801;  // o_training_book_cue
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

// A running level whose players the test sets up in the frame it enters;
// the players' own steps fire nothing more.
struct AfterRun : runstatetest::LevelRun {
    std::function<void(CInstance* controller)> cases;
    AfterRun() {
        setUp = [this](int32_t, CInstance* c) {
            if (cases) cases(c);
            for (size_t slot = 0; slot < playerIds.size(); ++slot)
                if (CInstance* p = PlayerIn(int32_t(slot))) Set(p, var::key_fire, 0);
        };
    }
    void Line(const std::string& text) { harness.Report(text); }
};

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

}  // namespace player_states_after
