// Attack type 9: roll and shoot. A far target is rolled at, curled up and
// speeding up, until it is close or a wall is ahead; then the gun comes out
// and a burst is fired while the target stays in sight; then the enemy runs.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace roll_and_shoot {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;   // every wall and block
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr double kCurlUp = game::sprite::s_roll_and_shoot_curl_up, kUncurl = game::sprite::s_roll_and_shoot_uncurl;
// Share of full rolling speed that a roll starts from. Roll multiplies it up to 1, and every way
// out of the attack that may follow a roll puts it back.
constexpr double kRollStart = 0.05;
constexpr double kSmokeDepth = -999;

using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::RandomRange;

// A small puff at (x, y); once it is made (its Create has picked a speed
// and a way of its own), its speed from spdLow to spdHigh, then its way:
// `dir` give or take `spread` degrees.
inline void Smoke(CInstance* self, CInstance* other, double x, double y, double spdLow, double spdHigh, double dir,
                  double spread) {
    const auto s = static_cast<int32_t>(
        script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, kSmokeDepth, kSmokeSmall));
    script::SetOf(s, var::smoke_spd, RandomRange(self, other, spdLow, spdHigh));
    script::SetOf(s, var::smoke_dir, dir + IrandomRange(self, other, -spread, spread));
}

// A target gone mid-attack: the attack is dropped as a hit would drop it and
// the enemy roams with no target.
inline bool DropIfGone(CInstance* self, CInstance* other) {
    using namespace script;
    return attack_target::DropIfGone(self, other, [self] {
        // The target can vanish in the middle of a roll or a burst, so the shots, the roll speed
        // and the walking sprite are all put back here.
        Set(self, var::shot_multi, Get(self, var::shot_multi_count));
        Set(self, var::a_roll_multi, kRollStart);
        Set(self, var::sprite_index, Get(self, var::walk));
        Set(self, var::image_index, 0);
    });
}

// Looks the target up at each call, so distance, sight and aim follow a moving target. Call it
// only after DropIfGone has found the target still there.
inline double TargetX(CInstance* self) { return attack_target::X(self, script::Get(self, var::enemy_dest)); }
inline double TargetY(CInstance* self) { return attack_target::Y(self, script::Get(self, var::enemy_dest)); }

inline double ToTarget(CInstance* self, CInstance* other) {
    return script::BuiltinReal(self, other, builtin::point_direction, script::Get(self, var::x),
                               script::Get(self, var::y), TargetX(self), TargetY(self));
}

// Off to the run-away state in a random direction for one to two seconds.
inline void RunAway(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::dir_set, 1);
    Set(self, var::dir, Irandom(self, other, 360));
    Set(self, var::state, game::row::EnemyRunawayState);
    // The time is drawn anew for each run; if QfSpeed() is 60, the alarm gets a whole number from
    // 60 to 120.
    Set(self, var::delta_alarm,
        BuiltinReal(self, other, builtin::round, QfSpeed() * RandomRange(self, other, 1, 2)), 5);
    Set(self, var::runaway, 1);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    // Refills the burst even when shots were left over. Fire can call this after its own write to
    // shot_multi because it tests a local copy.
    Set(self, var::shot_multi, Get(self, var::shot_multi_count));
}

// Runs once per attack. With dont_roll at 0 it curls the enemy up and hides the gun; otherwise it
// just aims, and the shooting can begin in the same step.
inline void Start(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_wait, 0);
    if (Eq(Get(self, var::dont_roll), 0)) {
        Set(self, var::sprite_index, kCurlUp);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_nr_spd));
        Set(self, var::image_index, 0);
        SetOf(static_cast<int32_t>(Get(self, var::enemy_gun)), var::visible, 0);
        const auto n = static_cast<int32_t>(IrandomRange(self, other, 2, 4));
        for (int32_t i = 0; i < n; ++i) {
            // Each distance before its side: the operands of * are drawn in no set order.
            const double offX = Irandom(self, other, 4);
            const double x = Get(self, var::x) + offX * BuiltinReal(self, other, builtin::choose, 1, -1);
            const double offY = Irandom(self, other, 4);
            const double y = Get(self, var::y) + offY * BuiltinReal(self, other, builtin::choose, 1, -1);
            // The puffs spread around the heading the enemy had before this attack, since dir is
            // not aimed at the target until after the loop.
            Smoke(self, other, x, y, 0.2, 0.4, Get(self, var::dir), 40);
        }
    }
    // The roll keeps this heading to its end. Roll does not steer, so a target that steps aside is
    // not followed.
    Set(self, var::dir, ToTarget(self, other));
    Set(self, var::attack_now, 1);
}

// Moves the enemy one step along dir, or ends the roll when the target is near enough or the way
// is blocked. The distance is measured from where the enemy stands before the move.
inline void Roll(CInstance* self, CInstance* other, double dtr) {
    using namespace script;
    double multi = Get(self, var::a_roll_multi);
    if (Lt(multi, 1)) {
        // Raising 1.15 to dtr makes the speed-up depend on elapsed time and not on the number of
        // steps. At dtr 1 the share climbs from 0.05 to about 0.94 in 21 steps and is capped at 1
        // on the 22nd.
        multi *= BuiltinReal(self, other, builtin::power, 1.15, dtr);
        if (Gt(multi, 1)) multi = 1;
        Set(self, var::a_roll_multi, multi);
    }
    const double dir = Get(self, var::dir);
    const double step = Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) *
                        multi * dtr;
    const double dx = BuiltinReal(self, other, builtin::lengthdir_x, step, dir);
    const double dy = BuiltinReal(self, other, builtin::lengthdir_y, step, dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double dist = BuiltinReal(self, other, builtin::point_distance, x, y, TargetX(self), TargetY(self));
    // The wall test looks at the place the move would lead to, so the enemy stops short of the
    // wall and does not enter it.
    if (Gt(dist, Get(self, var::enemy_stop_dist)) &&
        !Truth(BuiltinReal(self, other, builtin::place_meeting, x + dx, y + dy, kLevelObject))) {
        Set(self, var::x, x + dx);
        Set(self, var::y, y + dy);
        // The chance of a puff is 1 - 0.95^dtr: 5% at dtr 1 and 9.75% at dtr 2, so the trail is
        // about as dense at any frame rate.
        if (Gt(BuiltinReal(self, other, builtin::random, 1), BuiltinReal(self, other, builtin::power, 0.95, dtr)))
            Smoke(self, other, x + dx, y + dy, 0.8, 1.5, dir, 15);
        return;
    }
    // Hands the attack over to Shoot from the next step on, because RollAndShoot has already
    // chosen Roll for this one. The gun hidden in Start has to be shown again here.
    Set(self, var::dont_roll, 1);
    Set(self, var::sprite_index, kUncurl);
    Set(self, var::image_index, 0);
    SetOf(static_cast<int32_t>(Get(self, var::enemy_gun)), var::visible, 1);
    Set(self, var::a_roll_multi, kRollStart);
}

// Fires one bullet where the gun points now. The fresh heading in dir does not change this bullet,
// which takes its way from the gun's angle.
inline void Fire(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    Set(self, var::dir, ToTarget(self, other));
    const auto gun = static_cast<int32_t>(Get(self, var::enemy_gun));
    // As the gun's angle is half a turn away from its firing heading, 200 gives 380, wrapped to
    // 20. The bullet then starts 7 px out along that line from the gun's offset.
    const double a = std::fmod(GetOf(gun, var::image_angle) + 180, 360);
    const double bx = Get(self, var::x) + Get(self, var::gun_x) + BuiltinReal(self, other, builtin::lengthdir_x, 7, a);
    const double by = Get(self, var::y) + Get(self, var::gun_y) + BuiltinReal(self, other, builtin::lengthdir_y, 7, a);
    const auto bullet = static_cast<int32_t>(
        BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, Get(self, var::enemy_bullet)));
    SetOf(bullet, var::dir, a);
    SetOf(bullet, var::bullet_damage, Get(self, var::enemy_damage));
    SetOf(bullet, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
    SetOf(bullet, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
    SetOf(bullet, var::owner, double(self->id));
    const auto flash = static_cast<int32_t>(Get(self, var::enemy_gun_flash));
    SetOf(flash, var::visible, 1);
    SetOf(flash, var::image_index, 0);
    const double left = Get(self, var::shot_multi) - 1;
    Set(self, var::shot_multi, left);
    // Shoot fires nothing while this flag is 1; alarm 9 is armed with the pause between shots.
    Set(self, var::shot_multi_delay, 1);
    Set(self, var::delta_alarm, Get(self, var::shot_multi_delay_time), 9);
    // The last shot starts the reload and sends the enemy off. RunAway then replaces the aimed dir
    // with a random one, which is why the bullet has been set up before this point.
    if (Le(left, 0)) {
        Set(self, var::shot_delay, 1);
        Set(self, var::delta_alarm, Get(self, var::shot_delay_time), 8);
        RunAway(self, other);
    }
    SetGlobal(var::ss_amp, 1);
    SetGlobal(var::ss_f, 0.2);
    const double sound =
        BuiltinReal(self, other, builtin::choose, Get(self, var::sound_fire), Get(self, var::sound_fire2));
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 15, .pitch = -1});
}

// Ends the attack without starting a reload: unlike the last shot in Fire, it leaves shot_delay
// and alarm 8 as they are.
inline void GiveUp(CInstance* self, CInstance* other) {
    using namespace script;
    RunAway(self, other);
    Set(self, var::a_roll_multi, kRollStart);
    enemy_mumble::MaybeMumble(self, other, 10);
}

// Sight is tested on every step, also during the pause between shots, so a target that slips
// behind a wall ends the burst early. With a clear line and shots left, the enemy waits for the
// pause to end.
inline void Shoot(CInstance* self, CInstance* other) {
    using namespace script;
    const bool inSight = !Truth(BuiltinReal(self, other, builtin::collision_line, Get(self, var::x), Get(self, var::y),
                                            TargetX(self), TargetY(self), kLevelObject, 0, 1));
    if (inSight && Gt(Get(self, var::shot_multi), 0)) {
        if (Eq(Get(self, var::shot_multi_delay), 0)) Fire(self, other);
        return;
    }
    GiveUp(self, other);
}

}  // namespace roll_and_shoot

namespace enemy_attacks {

void RollAndShoot(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace roll_and_shoot;
    // True in the attack's first step. Start clears attack_wait and sets attack_now, so control
    // falls through and the roll or the shooting begins at once.
    if (Eq(Get(self, var::attack_wait), 1)) {
        if (DropIfGone(self, other)) return;
        Start(self, other);
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    // Later steps skip the block above, so the target is checked again here. Both Roll and Shoot
    // read its position.
    if (DropIfGone(self, other)) return;
    // dont_roll picks the phase: 0 rolls, and the 1 that Roll writes at its end leads to Shoot.
    if (Eq(Get(self, var::dont_roll), 0))
        Roll(self, other, s.dtr);
    else
        Shoot(self, other);
}

}  // namespace enemy_attacks
