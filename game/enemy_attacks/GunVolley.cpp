// Attack type 1: gun volley. The enemy fires its kind's bullet from the
// muzzle of its gun at the target, at once or after a wind-up, one shot or
// a burst, then runs away (kind 15 roams on). Kind 15 shows an aiming line
// while it winds up; kind 20 fires a fan of three.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace gun_volley {

namespace var = game::var;
namespace builtin = game::builtin;

// Stands for "no instance" here: it is compared with the result of collision_line and stored in
// fire_ready_sound when there is no aiming sound to stop.
constexpr double kNoone = -4;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr double kAimSound = game::sound::snd_gun_volley_aim;  // kind 15's aiming sound
constexpr double kSoundPriority = 12;
constexpr double kMumbleChance = 10;
constexpr double kMuzzle = 7;           // bullets start this far out along the gun
constexpr double kAimer = 15, kFan = 20;

inline double Qf() { return script::GetGlobal(var::qf_speed); }

using attack_target::Exists;

// True when a solid level object lies on the line (not precise, self excluded).
inline bool Blocked(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
    // collision_line gives back the instance it met or kNoone, so anything other than kNoone
    // counts as a hit.
    return script::Ne(script::BuiltinReal(self, other, builtin::collision_line, x1, y1, x2, y2, kLevelObject, 0, 1),
                      kNoone);
}

inline void Mumble(CInstance* self, CInstance* other) {
    if (!script::Eq(script::GetGlobal(var::dont_mumble), 0)) return;
    enemy_mumble::MaybeMumble(self, other, kMumbleChance);
}

inline void RefillBurst(CInstance* self) {
    using namespace script;
    // A shot_multi_count of 0 marks a kind without bursts, whose shot_multi is left alone. For the
    // others, the next attack must start with the full count, or GunVolley would find no shots
    // left.
    if (Gt(Get(self, var::shot_multi_count), 0)) Set(self, var::shot_multi, Get(self, var::shot_multi_count));
}

inline void RunAway(CInstance* self) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRunawayState);
    // Alarm 5 gets one second's worth of steps, half of what Flee gives it. The direction is left
    // to the caller: only the fan kind sets one, in Fire.
    Set(self, var::delta_alarm, Qf(), 5);
    Set(self, var::runaway, 1);
}

// Kind 15's aiming sound stops with its instance.
inline void StopAimSound(CInstance* self, CInstance* other) {
    using namespace script;
    const double sound = Get(self, var::fire_ready_sound);
    if (!Exists(self, other, sound)) return;
    Value r;
    Builtin(self, other, r, builtin::instance_destroy, sound);
    // Forgetting the handle keeps a later drop of the attack from destroying the same instance
    // again.
    Set(self, var::fire_ready_sound, kNoone);
}

// The target is gone: the attack is dropped as a hit drops it, and the
// enemy roams with no target.
inline bool TargetGone(CInstance* self, CInstance* other) {
    using namespace script;
    // Callers must return at once on true, because the attack has then been dropped and enemy_dest
    // no longer names a usable target. The lambda adds what this attack type needs on top of the
    // common drop.
    return attack_target::DropIfGone(self, other, [&] {
        if (Eq(Get(self, var::enemy_type), kAimer)) {
            Set(self, var::show_guide, 0);
            Set(self, var::shot_delay, 1);
            const double half = BuiltinReal(self, other, builtin::round, Get(self, var::shot_delay_time) * 0.5);
            // A dropped aim costs half the usual reload, but at least 1: a shot_delay_time of 60
            // arms alarm 8 with 30, and 0 still arms it with 1.
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::max, 1, half), 8);
            StopAimSound(self, other);
        }
        attack_target::Animate(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
        Set(self, var::roam_set, 0);
    });
}

inline void AimLine(CInstance* self, CInstance* other, double tx, double ty) {
    using namespace script;
    // The line starts at the gun flash, so without that instance the old end point, width and
    // alpha stay as they were.
    const int32_t flash = Real_ToInt32(Get(self, var::enemy_gun_flash));
    if (!Exists(self, other, flash)) return;
    const double fx = GetOf(flash, var::x), fy = GetOf(flash, var::y);
    const double a = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), tx, ty);
    // The line ends about 5 pixels before the target and is at least 1 long, even when the target
    // stands on the flash.
    const double len =
        BuiltinReal(self, other, builtin::max, 1, BuiltinReal(self, other, builtin::point_distance, fx, fy, tx, ty) - 5);
    double i = 0;
    // Grows the line by 3 pixels at a time until it reaches len or a level object cuts it. With
    // the target 52 pixels away, len is 47 and a clear line ends at 48, the first multiple of 3
    // not below it.
    do {
        i += 3;
    } while (!Ge(i, len) && !Blocked(self, other, fx, fy, fx + BuiltinReal(self, other, builtin::lengthdir_x, i, a),
                                     fy + BuiltinReal(self, other, builtin::lengthdir_y, i, a)));
    Set(self, var::a_end_x, fx + BuiltinReal(self, other, builtin::lengthdir_x, i, a));
    Set(self, var::a_end_y, fy + BuiltinReal(self, other, builtin::lengthdir_y, i, a));
    const double left = Get(self, var::delta_alarm, 7), wait = Get(self, var::attack_wait_time);
    // The line narrows as alarm 7 runs down. With a wait of 60 it is 3 wide at 60 left, 1.5 at 30
    // left, and stays at 1 from 20 left onward.
    Set(self, var::guide_w,
        BuiltinReal(self, other, builtin::max, 1, BuiltinReal(self, other, builtin::max, 1, left * 3) / wait));
    // The line also grows more opaque: with a wait of 60, alpha is 0.2 at 60 left and 0.6 at 30
    // left.
    Set(self, var::guide_a, 1 - BuiltinReal(self, other, builtin::max, 1, left) / wait * 0.8);
}

// Fires one shot, or one fan, per call. A burst is spread over several steps, with GunVolley
// calling again once shot_multi_delay is back at 0. The last shot also ends the attack and starts
// the reload.
inline void Fire(CInstance* self, CInstance* other, double kind, double tx, double ty) {
    using namespace script;
    Value r;
    const int32_t gun = Real_ToInt32(Get(self, var::enemy_gun));
    const int32_t flash = Real_ToInt32(Get(self, var::enemy_gun_flash));
    const bool fan = Eq(kind, kFan);
    const int32_t count = fan ? 3 : 1;
    for (int32_t k = 0; k < count; ++k) {
        const double x = Get(self, var::x), y = Get(self, var::y);
        Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, tx, ty));
        const double angle = Exists(self, other, gun) ? GetOf(gun, var::image_angle) : 0;
        // Bullets leave opposite to the gun's image_angle: an angle of 270 gives 450, wrapped to
        // 90. With no gun instance the angle counts as 0 and the shot goes to 180.
        const double g = std::fmod(angle + 180, 360);
        const double b = BuiltinReal(self, other, builtin::instance_create_depth,
                                     x + Get(self, var::gun_x) + BuiltinReal(self, other, builtin::lengthdir_x, kMuzzle, g),
                                     y + Get(self, var::gun_y) + BuiltinReal(self, other, builtin::lengthdir_y, kMuzzle, g),
                                     0, Get(self, var::enemy_bullet));
        // A failed creation skips only the bullet's own fields; the shot still counts for the
        // burst and the reload.
        if (b >= 0) {
            const int32_t bullet = Real_ToInt32(b);
            // The fan spreads 30 degrees to either side of g: with an angle of 0 the three bullets
            // fly at 150, 180 and 210, all from the same muzzle point.
            SetOf(bullet, var::dir, fan ? std::fmod(angle + 150 + 30 * k, 360) : g);
            SetOf(bullet, var::bullet_damage, Get(self, var::enemy_damage));
            SetOf(bullet, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
            SetOf(bullet, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
            SetOf(bullet, var::owner, self->id);
        }
        if (Exists(self, other, flash)) {
            SetOf(flash, var::visible, 1);
            SetOf(flash, var::image_index, 0);
        }
    }
    const bool burst = Gt(Get(self, var::shot_multi_count), 0);
    if (burst) {
        // A shot_multi of 3 drops to 2, 1 and 0 over three calls, and the third goes on into the
        // ending below. Between shots shot_multi_delay holds GunVolley back.
        Set(self, var::shot_multi, Get(self, var::shot_multi) - 1);
        Set(self, var::shot_multi_delay, 1);
        Set(self, var::delta_alarm, Get(self, var::shot_multi_delay_time), 9);
    }
    if (!burst || Le(Get(self, var::shot_multi), 0)) {
        Set(self, var::shot_delay, 1);
        const double reload = Get(self, var::shot_delay_time);
        // The fan kind's reload varies: 60 becomes something from 60 to 90.
        Set(self, var::delta_alarm, fan ? reload * BuiltinReal(self, other, builtin::random_range, 1, 1.5) : reload, 8);
        if (Eq(kind, kAimer)) {
            Set(self, var::state, game::row::EnemyRoamState);
            Set(self, var::sprite_index, Get(self, var::idle));
            Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
            Set(self, var::image_index, 0);
            Set(self, var::roam_set, 0);
            // irandom(99) yields 0 to 99, so 40 of 100 values set the enemy walking.
            Set(self, var::walking, Le(BuiltinReal(self, other, builtin::irandom, 99), 39) ? 1 : 0);
            Set(self, var::show_guide, 0);
        } else {
            RunAway(self);
            if (fan) {
                // Measured from the target to the enemy, so it points away from the target. It
                // must follow the loop above, which left dir pointing at the target.
                Set(self, var::dir,
                    BuiltinReal(self, other, builtin::point_direction, tx, ty, Get(self, var::x), Get(self, var::y)));
                Set(self, var::dir_set, 1);
                Set(self, var::walking, 1);
            }
        }
        Set(self, var::attack_now, 0);
        // Puts the flags back to their starting values, so that the next entry into the attack
        // state begins a new attack.
        Set(self, var::attack_wait, 1);
        RefillBurst(self);
    }
    SetGlobal(var::ss_amp, 1);
    SetGlobal(var::ss_f, 0.2);
    if (Eq(kind, kAimer))
        Builtin(self, other, r, builtin::choose, Get(self, var::sound_fire), Get(self, var::sound_fire2));
    else if (fan)
        r.Reset(), r->SetReal(Get(self, var::sound_fire));
    else
        Builtin(self, other, r, builtin::choose, Get(self, var::sound_fire), Get(self, var::sound_fire2),
                Get(self, var::sound_fire3), Get(self, var::sound_fire4));
    const double sound = IsNumber(*r) ? r.Real() : 0;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

}  // namespace gun_volley

namespace enemy_attacks {

// Runs once per step of the attack state. An attack_wait of 1 means the attack has yet to begin,
// and nothing is fired until attack_now is 1. Kinds with a wind-up pass through BeginWindUp and
// return early on later steps until then; the others set attack_now here and can fire in the same
// step.
void GunVolley(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace gun_volley;
    (void)s;
    const double kind = Get(self, var::enemy_type);
    const bool windUp = !Eq(Get(self, var::attack_wait_time), 0);
    Value r;
    if (Eq(Get(self, var::attack_wait), 1)) {
        if (windUp) {
            if (TargetGone(self, other)) return;
            enemy_attacks::BeginWindUp(self);
            // Comes after TargetGone, since the heading is read from the target in enemy_dest.
            Set(self, var::dir, attack_target::Heading(self, other, Get(self, var::enemy_dest)));
            if (Eq(kind, kAimer)) {
                Set(self, var::show_guide, 1);
                settings::PlayNewSound(self, other, r, {.sound = kAimSound, .priority = kSoundPriority, .pitch = 0});
                Set(self, var::fire_ready_sound, IsNumber(*r) ? r.Real() : kNoone);
            }
        } else {
            // attack_wait stays at 1 here, so this branch is taken again on each step until the
            // attack ends.
            Set(self, var::attack_now, 1);
        }
    }
    if (Eq(kind, kAimer) && Eq(Get(self, var::attack_now), 0)) {
        if (TargetGone(self, other)) return;
        const double dest = Get(self, var::enemy_dest);
        AimLine(self, other, attack_target::X(self, dest), attack_target::Y(self, dest));
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    // Asked again right before the shot, as the target may have gone during the wind-up or between
    // two shots of a burst.
    if (TargetGone(self, other)) return;
    const double dest = Get(self, var::enemy_dest);
    const double tx = attack_target::X(self, dest), ty = attack_target::Y(self, dest);
    // Only kinds without a wind-up need a free line to the target; the others shoot even with a
    // level object between.
    const bool clear = windUp || !Blocked(self, other, Get(self, var::x), Get(self, var::y), tx, ty);
    const bool loaded = Eq(Get(self, var::shot_delay), 0);
    const bool shotsLeft = Eq(Get(self, var::shot_multi_count), 0) || Gt(Get(self, var::shot_multi), 0);
    if (!(clear && loaded && shotsLeft)) {
        // A kind with a wind-up keeps attack_now at 1 and tries again next step, for example while
        // it reloads. The others give up, even in mid-burst, and run.
        if (windUp) return;
        RunAway(self);
        Set(self, var::attack_now, 0);
        Set(self, var::attack_wait, 1);
        RefillBurst(self);
        Mumble(self, other);
        return;
    }
    // A pause within a burst just waits; unlike the failed conditions above, it does not end the
    // attack.
    if (!Eq(Get(self, var::shot_multi_delay), 0)) return;
    Fire(self, other, kind, tx, ty);
}

}  // namespace enemy_attacks
