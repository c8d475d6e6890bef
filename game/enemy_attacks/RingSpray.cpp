// Attack type 6: ring spray. After a short aim the enemy sweeps one burst
// around the whole circle, starting a quarter turn beside its target; the
// enemy step turns the gun to the heading each shot writes for the next.
// A gun still reloading sends the enemy off at once.
#include <cmath>
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace ring_spray {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kMumbleChance = 10;

inline void PlaySound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 12, .pitch = -1});
}

// The last shot and GiveUp both end here. Setting attack_now to 0 and attack_wait to 1 puts the
// flags back so that the next ring spray begins again at SetUp.
inline void RunAway(CInstance* self) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_alarm, QfSpeed(), 5);
    Set(self, var::runaway, 1);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    // Refills the burst for the next attack. A count of 0 is left alone because Burst lets it
    // through without looking at shot_multi.
    if (Gt(Get(self, var::shot_multi_count), 0)) Set(self, var::shot_multi, Get(self, var::shot_multi_count));
}

// The gun still reloads: no attack this time.
inline void GiveUp(CInstance* self, CInstance* other) {
    using namespace script;
    RunAway(self);
    enemy_mumble::MaybeMumble(self, other, kMumbleChance);
}

// Returns false when the attack was dropped for a vanished target.
inline bool SetUp(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::attack_wait), 1)) return true;
    // With no wait time the attack is on in this same step: there is no wind-up, and dir keeps the
    // heading it already had.
    if (Eq(Get(self, var::attack_wait_time), 0)) {
        Set(self, var::attack_now, 1);
        return true;
    }
    const double dest = Get(self, var::enemy_dest);
    if (!attack_target::Live(self, other, dest)) {
        attack_target::DropAttack(self);
        return false;
    }
    enemy_attacks::BeginWindUp(self);
    // The heading is taken once, as the wind-up begins. Burst builds the ring around this value,
    // so a target that moves later does not shift it.
    Set(self, var::dir, attack_target::Heading(self, other, dest));
    return true;
}

// Fires one bullet along the gun's present angle and writes to dir the heading for the shot after
// it. The bullet never reads dir, so the gun has to have turned before the next call.
inline void Shot(CInstance* self, CInstance* other, int32_t gun) {
    using namespace script;
    const double count = Get(self, var::shot_multi_count);
    // Uses shot_multi before it is lowered below. With deg_current 90, deg_diff 30, deg_dir 1 and
    // 12 shots left, dir is 90 - (360 - 330) = 60; with 11 left it is 30; with 1 left it is -270,
    // the starting heading again. A deg_dir of -1 runs the other way round.
    Set(self, var::dir, Get(self, var::deg_current) -
                            (360 - (Get(self, var::shot_multi) - 1) * (Get(self, var::deg_diff) * Get(self, var::deg_dir))));
    // The gun's image_angle is kept half a turn away from its firing heading, so an angle of 270
    // gives 450, wrapped to 90.
    const double h = std::fmod(GetOf(gun, var::image_angle) + 180, 360);
    const double bx = Get(self, var::x) + Get(self, var::gun_x) + BuiltinReal(self, other, builtin::lengthdir_x, 9, h);
    const double by = Get(self, var::y) + Get(self, var::gun_y) + BuiltinReal(self, other, builtin::lengthdir_y, 9, h);
    const auto b = Real_ToInt32(
        BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, Real_ToInt32(Get(self, var::enemy_bullet))));
    SetOf(b, var::dir, h);
    SetOf(b, var::bullet_damage, Get(self, var::enemy_damage));
    SetOf(b, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
    SetOf(b, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
    SetOf(b, var::owner, Get(self, var::id));
    const auto flash = static_cast<int32_t>(Get(self, var::enemy_gun_flash));
    SetOf(flash, var::visible, 1);
    SetOf(flash, var::image_index, 0);
    // Burst holds the next shot back while shot_multi_delay is 1; alarm 9 is armed with the gap
    // between shots.
    if (Gt(count, 0)) {
        Set(self, var::shot_multi, Get(self, var::shot_multi) - 1);
        Set(self, var::shot_multi_delay, 1);
        Set(self, var::delta_alarm, Get(self, var::shot_multi_delay_time), 9);
    }
    // True after the last shot of a burst, or after the single shot that a count of 0 means. It
    // must come before RunAway, which refills shot_multi.
    if ((Gt(count, 0) && !Gt(Get(self, var::shot_multi), 0)) || Eq(count, 0)) {
        Set(self, var::shot_delay, 1);
        Set(self, var::delta_alarm, Get(self, var::shot_delay_time), 8);
        // Cancels the gap armed just above and clears its flag, so the next burst does not start
        // out waiting. Setting set_deg to 1 makes that burst pick a new side.
        Set(self, var::delta_alarm, -1, 9);
        Set(self, var::shot_multi_delay, 0);
        RunAway(self);
        Set(self, var::set_deg, 1);
    }
    SetGlobal(var::ss_amp, 1);
    SetGlobal(var::ss_f, 0.2);
    PlaySound(self, other,
              BuiltinReal(self, other, builtin::choose, Get(self, var::sound_fire), Get(self, var::sound_fire2),
                          Get(self, var::sound_fire3), Get(self, var::sound_fire4)));
}

inline void Burst(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double count = Get(self, var::shot_multi_count);
    // A count of 0 fires without checking the shots left; a positive count needs shot_multi above
    // 0.
    if (!((Gt(Get(self, var::shot_multi), 0) && Gt(count, 0)) || Eq(count, 0))) return;
    const auto gun = static_cast<int32_t>(Get(self, var::enemy_gun));
    // Runs once per burst. With dir 0 and side -1, the first heading is -90 and the gun is set to
    // 90, which Shot turns into 270, the same heading. Writing the gun's angle directly lets the
    // first shot leave in this very step.
    if (Eq(Get(self, var::set_deg), 1)) {
        const double side = BuiltinReal(self, other, builtin::choose, 1, -1);
        Set(self, var::deg_dir, side);
        const double first = Get(self, var::dir) + 90 * side;
        Set(self, var::deg_current, first);
        SetOf(gun, var::image_angle, std::fmod(first + 180, 360));
        Set(self, var::set_deg, 0);
    }
    if (Eq(Get(self, var::shot_multi_delay), 0)) Shot(self, other, gun);
}

}  // namespace ring_spray

namespace enemy_attacks {

void RingSpray(CInstance* self, CInstance* other, AttackStep&) {
    using namespace ring_spray;
    // Tested before the wind-up, so a reloading gun costs no aiming time. In this attack the final
    // shot is what sets shot_delay, after the burst is over, so the test does not cut the burst
    // short.
    if (!script::Eq(script::Get(self, game::var::shot_delay), 0)) {
        GiveUp(self, other);
        return;
    }
    if (!SetUp(self, other)) return;
    Burst(self, other);
}

}  // namespace enemy_attacks
