// Attack type 13: steered tongue. The wind-up is armed here and the tongue
// launched by the enemy's alarm 7; each step then steers the tip after the
// target, recording a bend whenever the heading drifts, until it catches a
// player or meets the level, and pulls it back along the bends. Hits taken
// meanwhile only make the enemy flinch.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks_steered_tongue {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kHitSplat = game::object::o_enemies_hit_splat;
constexpr double kNoone = -4;
constexpr double kHitSound = game::sound::snd_steered_tongue_hit;
constexpr double kWallSounds[2] = {game::sound::snd_steered_tongue_wall_1, game::sound::snd_steered_tongue_wall_2};
// The player skin whose hits slow the enemy down; Flinch compares against it.
constexpr double kSlowingSkin = 4;

// The first argument is the instance the builtin runs as. That matters for place_meeting and
// instance_place, which test the caller's own mask, so the level tests pass the tongue here and
// not the enemy.
inline double Fn(CInstance* self, CInstance* other, const BuiltinRefEntry& fn, auto... args) {
    return script::BuiltinReal(self, other, fn, args...);
}

// A destination of -1 stands for the enemy itself. For any other id the lookup can come back null,
// so callers must have ruled out a vanished target with attack_target::Gone first.
inline CInstance* Target(CInstance* self) {
    const double dest = script::Get(self, var::enemy_dest);
    return script::Eq(dest, -1) ? self : InstanceHash::Find(Real_ToInt32(dest));
}

// Ends the attack as a hit would, with no hit: a tongue out is taken in at
// once (nothing would pull it back any more), then the enemy roams with no
// target.
inline void GiveUp(CInstance* self, CInstance* other) {
    using namespace script;
    attack_target::DropAttack(self, [&] {
        // Stops a launch that is still pending; otherwise alarm 7 could bring out a tongue for an
        // attack that has ended.
        Set(self, var::delta_alarm, -1, 7);
        const double tongue = Get(self, var::tongue_id);
        if (attack_target::Exists(self, other, tongue)) {
            Value r;
            Builtin(self, other, r, builtin::instance_destroy, tongue);
        }
        Set(self, var::tongue_id, kNoone);
        Set(self, var::tongue_part, -1);
        attack_target::Animate(self, Get(self, var::walk), Get(self, var::enemy_img_walk_spd));
    });
}

// tongue_part holds one row per point, x in column 0 and y in column 1. tongue_parts is the index
// of the last point, not the number of points, so with tongue_parts at 0 row 0 is still read and
// must exist.
inline double PX(CInstance* self, double i) { return script::Get(self, var::tongue_part, script::Element(Real_ToInt32(i), 0)); }
inline double PY(CInstance* self, double i) { return script::Get(self, var::tongue_part, script::Element(Real_ToInt32(i), 1)); }

// Runs once per attack, as it clears attack_wait. It leaves attack_now alone, so the steering
// waits until that flag is set and a tongue exists.
inline void WindUp(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_wait, 0);
    Set(self, var::tongue_back, 0);
    Set(self, var::sprite_index, Get(self, var::attack_nr));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_nr_spd));
    Set(self, var::image_index, 0);
    Set(self, var::delta_alarm, Get(self, var::attack_wait_time), 7);
    CInstance* t = Target(self);
    // Aimed from 6 px above the enemy's own position. dir is not steered afterwards; the tip's
    // heading lives in tongue_dir.
    Set(self, var::dir, Fn(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y) - 6,
                           Get(t, var::x), Get(t, var::y)));
}

// The tip heads back from where it stopped toward the last recorded point.
inline void TurnBack(CInstance* self, CInstance* other, CInstance* t) {
    using namespace script;
    // Keeps the tip's present place and the length of the stretch back to the last point. PullBack
    // compares the distance travelled with that length to know when the point is reached.
    const double n = Get(self, var::tongue_parts);
    Set(self, var::tongue_back, 1);
    Set(self, var::tongue_dir, Get(self, var::tongue_dir) + 180);
    const double tx = Get(t, var::x), ty = Get(t, var::y);
    Set(self, var::tongue_start_x, tx);
    Set(self, var::tongue_start_y, ty);
    Set(self, var::tongue_dist, Fn(self, other, builtin::point_distance, tx, ty, PX(self, n), PY(self, n)));
}

// The level stops the tip: at most one breakable smashed and one hidden door
// shown, dust thrown back the way it came, and a sound.
inline void MeetLevel(CInstance* self, CInstance* other, CInstance* t) {
    using namespace script;
    Value r;
    const double tx = Get(t, var::x), ty = Get(t, var::y);
    const double broken = Fn(t, self, builtin::instance_place, tx, ty, kDestruct);
    if (!Eq(broken, kNoone)) {
        // Written before the destroy, while the instance is still there to take it.
        SetOf(Real_ToInt32(broken), var::destruct_dir, Get(self, var::dir));
        Builtin(t, self, r, builtin::instance_destroy, broken);
    }
    const double door = Fn(t, self, builtin::instance_place, tx, ty, kDoor);
    if (!Eq(door, kNoone)) {
        const int32_t d = Real_ToInt32(door);
        // The door is revealed only if it is both hidden and allowed to be shown; other doors stay
        // as they are.
        if (Eq(GetOf(d, var::can_unhide), 1) && Eq(GetOf(d, var::hidden), 1)) SetOf(d, var::hidden, 0);
    }
    // Must come before the dust, whose heading is worked out from the turned tongue_dir.
    TurnBack(self, other, t);
    // Gives the outward heading again: 30 became 210 in TurnBack and is 390 here, the same as 30.
    // The puffs therefore start 3 px beyond the tip.
    const double a = Get(self, var::tongue_dir) + 180;
    for (int32_t k = 0; k < 3; ++k) {
        const double px = Get(t, var::x) + Fn(t, self, builtin::lengthdir_x, 3, a);
        const double py = Get(t, var::y) + Fn(t, self, builtin::lengthdir_y, 3, a);
        const int32_t puff = Real_ToInt32(Fn(t, self, builtin::instance_create_depth, px, py, -999, kSmokeSmall));
        SetOf(puff, var::smoke_spd, Fn(t, self, builtin::random_range, 0.2, 0.5));
        SetOf(puff, var::smoke_dir, a + Fn(t, self, builtin::irandom_range, -45, 45));
    }
    const double sound = Fn(t, self, builtin::choose, kWallSounds[0], kWallSounds[1]);
    settings::PlaySound(t, self, r, {.sound = sound, .priority = 11, .loop = 0, .pitch = -1});
}

// One step outward: steer, record a bend if needed, move, then test for a player and after that
// for the level. The order counts, since a bend has to be stored at the tip's place before it
// moves on.
inline void Extend(CInstance* self, CInstance* other, CInstance* t, double dtr) {
    using namespace script;
    CInstance* target = Target(self);
    double n = Get(self, var::tongue_parts);
    // Steer from the base point: the root, or the second-to-last point.
    const double bx = Eq(n, 0) ? Get(t, var::start_x) : PX(self, n - 1);
    const double by = Eq(n, 0) ? Get(t, var::start_y) : PY(self, n - 1);
    // The wanted heading is measured from the base point and not from the tip, so the tongue turns
    // as if swung from there.
    const double g = Fn(self, other, builtin::point_direction, bx, by, Get(target, var::x), Get(target, var::y));
    const double d = Fn(self, other, builtin::angle_difference, Get(self, var::tongue_dir), g);
    // Within 1 degree the heading is left alone, which keeps it from jittering around the target.
    // Beyond that it turns by dtr degrees the short way round: from 350 toward 10 the difference
    // is -20, so at dtr 1 it becomes 351.
    if (Gt(std::fabs(d), 1)) {
        const double dir = std::fmod(Get(self, var::tongue_dir) - Fn(self, other, builtin::sign, d) * dtr, 360.0);
        Set(self, var::tongue_dir, dir);
        SetOf(t->id, var::image_angle, dir);
        // Mirrors the tip while it points left, so that its picture is not upside down.
        SetOf(t->id, var::image_yscale, Ge(dir, 90) && Lt(dir, 270) ? -1 : 1);
    }
    const double heading = Get(self, var::tongue_dir);
    // A bend is recorded where the heading left the previous straight stretch.
    const double qx = Eq(n, 0) ? Get(t, var::start_x) : PX(self, n - 1);
    const double qy = Eq(n, 0) ? Get(t, var::start_y) : PY(self, n - 1);
    const double q = Fn(self, other, builtin::point_direction, qx, qy, PX(self, n), PY(self, n));
    // Compares the last recorded stretch with the present heading. After a stretch at 0, a heading
    // of 4 records nothing and one of 5 adds a point at the tip. A gentle curve thus becomes a
    // chain of short straight pieces that PullBack can follow.
    if (Gt(std::fabs(Fn(self, other, builtin::angle_difference, q, heading)), 4)) {
        n += 1;
        const int32_t i = Real_ToInt32(n);
        Set(self, var::tongue_parts, n);
        Set(self, var::tongue_part, Get(t, var::x), Element(i, 0));
        Set(self, var::tongue_part, Get(t, var::y), Element(i, 1));
        // The tongue instance carries its own copy of the points, index for index. The two must
        // stay in step, so PullBack lowers parts on both sides as well.
        SetOf(t->id, var::parts, n);
        SetOf(t->id, var::part, PX(self, n), Element(i, 0));
        SetOf(t->id, var::part, PY(self, n), Element(i, 1));
    }
    const double step = Get(self, var::tongue_spd) * dtr;
    SetOf(t->id, var::x, Get(t, var::x) + Fn(self, other, builtin::lengthdir_x, step, heading));
    SetOf(t->id, var::y, Get(t, var::y) + Fn(self, other, builtin::lengthdir_y, step, heading));
    // Read again after the move, so the tests below look at the tip's new place.
    const double tx = Get(t, var::x), ty = Get(t, var::y);
    const double p = Fn(t, self, builtin::collision_circle, tx, ty, 3, kPlayer, 1, 1);
    if (!Eq(p, kNoone)) {
        CInstance* player = InstanceHash::Find(Real_ToInt32(p));
        // A player who is not in the move state is neither hurt nor caught, and the tongue stays
        // on its way out.
        if (!player || !Eq(Get(player, var::state), game::row::PlayerMoveState)) return;
        // Invincibility spares the player the damage, but the tongue still turns back on contact.
        if (Eq(Get(player, var::invincible), 0)) {
            Value name, sprite, r;
            Read(self, var::show_name.slot, *name);
            Read(self, var::show_sprite.slot, *sprite);
            // The enemy's id goes in as both cause and attacker, so the hit counts as the enemy's
            // although the call runs as the tongue. Its direction is the heading aimed at wind-up,
            // not the tip's steered one.
            const double id = double(self->id);
            combat::HitPlayer(t, self, r,
                              {.target = p, .damage = Get(self, var::enemy_damage),
                               .knock = Get(self, var::enemy_knockoff), .fade = Get(self, var::enemy_knockoff_fade),
                               .direction = std::fmod(Get(self, var::dir), 360.0), .cause = id, .killed_by_name = name,
                               .killed_by_sprite = sprite, .attacker = id});
            SetGlobal(var::ss_amp, 3);
            SetGlobal(var::ss_f, 0.2);
            settings::PlaySound(t, self, r, {.sound = kHitSound, .priority = 11, .loop = 0, .pitch = -1});
        }
        TurnBack(self, other, t);
        return;
    }
    // Reached only when no player was touched in this step, so a player standing against a wall is
    // caught before the wall counts.
    if (Truth(Fn(t, self, builtin::place_meeting, tx, ty, kLevelObject))) MeetLevel(self, other, t);
}

// Moves the tip back along one stretch at a time, at 8 px per unit of dtr whatever tongue_spd is.
inline void PullBack(CInstance* self, CInstance* other, CInstance* t, double dtr) {
    using namespace script;
    Value r;
    const double dir = Get(self, var::tongue_dir);
    const double vx = Fn(self, other, builtin::lengthdir_x, 8 * dtr, dir);
    const double vy = Fn(self, other, builtin::lengthdir_y, 8 * dtr, dir);
    const double tx = Get(t, var::x), ty = Get(t, var::y);
    // Compares how far from the stretch's start the next move would end with the stretch's length.
    // For a stretch of 20 px at dtr 1 the tip moves to 8 and 16; 24 would overshoot, so the code
    // below takes over.
    if (Lt(Fn(self, other, builtin::point_distance, tx + vx, ty + vy, Get(self, var::tongue_start_x),
              Get(self, var::tongue_start_y)),
           Get(self, var::tongue_dist))) {
        SetOf(t->id, var::x, tx + vx);
        SetOf(t->id, var::y, ty + vy);
        return;
    }
    double n = Get(self, var::tongue_parts);
    // With tongue_parts at 0 the stretch just finished led to point 0, so the tongue is home and
    // the attack ends.
    if (!Gt(n, 0)) {
        Set(self, var::state, game::row::EnemyRunawayState);
        Set(self, var::delta_alarm, GetGlobal(var::qf_speed) * 1, 5);
        Set(self, var::runaway, 1);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
        Set(self, var::sprite_index, Get(self, var::walk));
        Set(self, var::image_index, Fn(self, other, builtin::irandom, 3));
        Set(self, var::attack_wait, 1);
        Set(self, var::attack_now, 0);
        // Once the tongue is destroyed, its id and points are dropped so that later steps find no
        // tongue to move.
        Builtin(self, other, r, builtin::instance_destroy, double(t->id));
        Set(self, var::tongue_id, kNoone);
        Set(self, var::tongue_part, -1);
        return;
    }
    // Puts the tip exactly on the point, which removes any drift left by TurnBack's plain half
    // turn. With tongue_parts at 2, the tip lands on point 2, the index drops to 1 and the next
    // stretch leads to point 1.
    SetOf(t->id, var::x, PX(self, n));
    SetOf(t->id, var::y, PY(self, n));
    n -= 1;
    Set(self, var::tongue_parts, n);
    const double nx = Get(t, var::x), ny = Get(t, var::y);
    Set(self, var::tongue_start_x, nx);
    Set(self, var::tongue_start_y, ny);
    Set(self, var::tongue_dist, Fn(self, other, builtin::point_distance, nx, ny, PX(self, n), PY(self, n)));
    const double back = Fn(self, other, builtin::point_direction, nx, ny, PX(self, n), PY(self, n));
    Set(self, var::tongue_dir, back);
    SetOf(t->id, var::parts, n);
    // The tip travels backward but keeps facing outward, hence the half turn.
    SetOf(t->id, var::image_angle, back + 180);
}

inline void Flinch(CInstance* self, CInstance* other) {
    using namespace script;
    // Takes up a waiting hit once: the flag is cleared below, so one hit gives one burst of splats
    // and one flinch.
    if (Eq(Get(self, var::hit_on_attack), 1)) {
        const double count = Fn(self, other, builtin::irandom_range, 2, 4);
        for (int32_t k = 0; k < Real_ToInt32(count); ++k) {
            // x's draw comes before y's.
            const double sx = Get(self, var::x) + Fn(self, other, builtin::irandom_range, -2, 2);
            const double sy = Get(self, var::y) + Fn(self, other, builtin::irandom_range, -2, 2);
            const int32_t splat =
                Real_ToInt32(Fn(self, other, builtin::instance_create_depth, sx, sy, Get(self, var::depth), kHitSplat));
            SetOf(splat, var::dir, Get(self, var::knockoff_dir) + 180 + Fn(self, other, builtin::irandom_range, -10, 10));
            SetOf(splat, var::spd, Get(self, var::knockoff) + Fn(self, other, builtin::random_range, 2, 4));
        }
        // A tenth of qf_speed, rounded up: 144 gives 14.4, so 15.
        Set(self, var::hit_on_attack_timer, std::ceil(GetGlobal(var::qf_speed) * 0.1));
        Set(self, var::sprite_index, Get(self, var::attack_hit));
        Set(self, var::hit_on_attack, 0);
        Set(self, var::hit_on_attack_anim, 1);
        Set(self, var::hit_by, -1);
    }
    // Runs when the flinch is over. The attack sprite is put back only if the flinch sprite is
    // still showing, so a sprite set by something else in the meantime is kept.
    if (Eq(Get(self, var::hit_on_attack_anim), 1) && !Gt(Get(self, var::hit_on_attack_timer), 0)) {
        Set(self, var::hit_on_attack_anim, 0);
        if (Eq(Get(self, var::sprite_index), Get(self, var::attack_hit)))
            Set(self, var::sprite_index, Get(self, var::attack_go));
    }
    // An attacker gone by now counts as none.
    const double hitBy = Get(self, var::hit_by);
    if (Lt(hitBy, 0) || !Truth(Fn(self, other, builtin::instance_exists, hitBy))) return;
    const int32_t a = Real_ToInt32(hitBy);
    if (Eq(GetOf(a, var::object_index), kPlayer) && Eq(GetOf(a, var::skin), kSlowingSkin)) {
        // Halves the enemy's speed factor and sets the slow-down time to twice qf_speed.
        Set(self, var::slow_down_time, 2 * GetGlobal(var::qf_speed));
        Set(self, var::slow_down_mp, 0.5);
    }
}

}  // namespace enemy_attacks_steered_tongue

namespace enemy_attacks {

void SteeredTongue(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace enemy_attacks_steered_tongue;
    if (Eq(Get(self, var::attack_wait), 1)) {
        // Checked before WindUp, which reads the target's position without a null test.
        if (attack_target::Gone(self, other)) return GiveUp(self, other);
        WindUp(self, other);
    }
    // Looks the tongue up afresh at each use, because Extend and PullBack run in turn and an id
    // may no longer have an instance behind it. Without a tongue the step neither extends nor
    // pulls back.
    const auto tongue = [&]() -> CInstance* {
        const double id = Get(self, var::tongue_id);
        return Eq(id, kNoone) ? nullptr : InstanceHash::Find(Real_ToInt32(id));
    };
    if (Eq(Get(self, var::attack_now), 1) && Eq(Get(self, var::tongue_back), 0)) {
        if (CInstance* t = tongue()) {
            // The target matters only on the way out. Once the tongue is coming back, its loss no
            // longer ends the attack, as PullBack follows the stored points.
            if (attack_target::Gone(self, other)) return GiveUp(self, other);
            Extend(self, other, t, s.dtr);
        }
    }
    // The flags are read again, so a tongue that Extend has just turned back begins its return in
    // the same step.
    if (Eq(Get(self, var::attack_now), 1) && Eq(Get(self, var::tongue_back), 1))
        if (CInstance* t = tongue()) PullBack(self, other, t, s.dtr);
    // attack_now is read once more because PullBack may just have ended the attack; a flinch would
    // then replace the walking sprite.
    if (Eq(Get(self, var::attack_now), 1)) Flinch(self, other);
}

}  // namespace enemy_attacks
