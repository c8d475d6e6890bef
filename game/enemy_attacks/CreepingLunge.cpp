// Attack type 8: creeping lunge. The enemy lunges from where it sits toward
// its target along a straight line, re-aims up to three more times, hits the
// players it touches, pauses a few steps and roams again. It can be hurt and
// its creep loop is heard only while the attack runs.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace creeping_lunge {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr double kRestingSprite = game::sprite::s_creeping_lunger_idle;
constexpr double kHitSound = game::sound::snd_creeping_lunge_hit;
constexpr double kNoTarget = -1;
constexpr double kReAims = 3;

using attack_target::Exists;

inline void CreepLoop(CInstance* self, CInstance* other, double volume) {
    using namespace script;
    const double sound = Get(self, var::creep_attack_sound);
    if (Exists(self, other, sound)) SetOf(static_cast<int32_t>(sound), var::loop_volume, volume);
}

// A target that is gone by the time the lunge is aimed ends the attack as a
// hit would (attack dropped, creep loop silenced) and the enemy roams as
// after its hit animation, with nobody to go for.
inline bool TargetGone(CInstance* self, CInstance* other) {
    using namespace script;
    return attack_target::DropIfGone(self, other, [&] {
        CreepLoop(self, other, 0);
        attack_target::Animate(self, kRestingSprite, 0);
        Set(self, var::can_take_damage, 0);
        // A stop left over would end the next lunge before it moved.
        Set(self, var::stop_moving, 0);
    });
}

// Aims the lunge from where the enemy stands at the target's position.
inline void AimAtTarget(CInstance* self, CInstance* other) {
    using namespace script;
    const auto dest = static_cast<int32_t>(Get(self, var::enemy_dest));
    const double sx = Get(self, var::a_start_x), sy = Get(self, var::a_start_y);
    const double ex = GetOf(dest, var::x), ey = GetOf(dest, var::y);
    Set(self, var::a_end_x, ex);
    Set(self, var::a_end_y, ey);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, sx, sy, ex, ey));
    Set(self, var::a_dist, BuiltinReal(self, other, builtin::point_distance, sx, sy, ex, ey));
}

inline bool WallAt(CInstance* self, CInstance* other, double x, double y) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, kLevelObject));
}

// Start block: the lunge sprite, the first aim, the dust, the loop and the
// vulnerability. False when the target is gone and the attack has ended.
inline bool Start(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_wait, 0);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    Set(self, var::image_index, 0);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::a_start_x, x);
    Set(self, var::a_start_y, y);
    if (Ne(Get(self, var::enemy_dest), kNoTarget)) {
        if (TargetGone(self, other)) return false;
        AimAtTarget(self, other);
    } else {
        Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 360));
        Set(self, var::a_dist, BuiltinReal(self, other, builtin::irandom_range, 100, 200));
    }
    Set(self, var::attack_now, 1);
    const double dir = Get(self, var::dir);
    const double count = BuiltinReal(self, other, builtin::irandom_range, 2, 4);
    for (double i = 0; Lt(i, count); ++i) {
        const auto smoke =
            static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmokeSmall));
        SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.5, 1.5));
        SetOf(smoke, var::smoke_dir, dir + BuiltinReal(self, other, builtin::irandom_range, -15, 15));
    }
    CreepLoop(self, other, 1);
    Set(self, var::can_take_damage, 1);
    return true;
}

// Move: a wall in the first quarter turns the lunge, a later one ends it
// with the enemy crept up to the wall pixel by pixel.
inline void Move(CInstance* self, CInstance* other, double s, double dx, double dy) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!WallAt(self, other, x + dx, y + dy)) {
        Set(self, var::x, x + dx);
        Set(self, var::y, y + dy);
        return;
    }
    const double gone = BuiltinReal(self, other, builtin::point_distance, Get(self, var::a_start_x),
                                    Get(self, var::a_start_y), x, y);
    if (Lt(gone, BuiltinReal(self, other, builtin::round, Get(self, var::a_dist) / 4))) {
        Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 360));
        return;
    }
    const double dir = Get(self, var::dir);
    const double ux = BuiltinReal(self, other, builtin::lengthdir_x, 1, dir);
    const double uy = BuiltinReal(self, other, builtin::lengthdir_y, 1, dir);
    for (double i = BuiltinReal(self, other, builtin::floor, s); Ge(i, 0); --i) {
        const double cx = Get(self, var::x), cy = Get(self, var::y);
        if (WallAt(self, other, cx + ux, cy + uy)) continue;
        Set(self, var::x, cx + ux);
        Set(self, var::y, cy + uy);
    }
    Set(self, var::stop_moving, 1);
}

// Contact: every live, vulnerable player overlapping the enemy is hit once
// per attack; any overlap at all ends the lunge.
inline void Contact(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kPlayer))) return;
    Set(self, var::stop_moving, 1);
    Set(self, var::player_attacked, 1);
    Set(self, var::dont_attack_player, 1);
    Set(self, var::attack_count, 0);
    CInstance* enemy = self;
    const double enemyId = double(enemy->id);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Truth(BuiltinReal(in, enemy, builtin::place_meeting, Get(in, var::x), Get(in, var::y), enemyId))) return;
        if (!Gt(Get(in, var::player_lives), 0) || !Eq(Get(in, var::invincible), 0)) return;
        enemy_attacks::StrikePlayer(in, enemy, in, enemy, Get(enemy, var::dir) + 180);
        Value r;
        settings::PlayNewSound(in, enemy, r, {.sound = kHitSound, .priority = 15, .pitch = -1});
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
    });
}

inline void End(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    Set(self, var::state, game::row::EnemyRoamState);
    Set(self, var::sprite_index, kRestingSprite);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    Set(self, var::stop_moving, 0);
    Set(self, var::attack_count, kReAims);
    Set(self, var::a_wait, 0);
    Set(self, var::dont_attack_player, 0);
    Set(self, var::dont_go_to_player, 1);
    const double qf = GetGlobal(var::qf_speed);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, qf * BuiltinReal(self, other, builtin::random_range, 1, 2)),
        6);
    CreepLoop(self, other, 0);
    Set(self, var::can_take_damage, 0);
}

// What follows a stop: a re-aim, the pause after a hit, or the end.
inline void AfterStop(CInstance* self, CInstance* other) {
    using namespace script;
    if (Gt(Get(self, var::attack_count), 0) && Eq(Get(self, var::player_attacked), 0) &&
        Ne(Get(self, var::enemy_dest), kNoTarget)) {
        if (TargetGone(self, other)) return;
        Set(self, var::attack_count, Get(self, var::attack_count) - 1);
        Set(self, var::stop_moving, 0);
        Set(self, var::a_start_x, Get(self, var::x));
        Set(self, var::a_start_y, Get(self, var::y));
        AimAtTarget(self, other);
    } else if (Eq(Get(self, var::player_attacked), 1)) {
        const double wait = Get(self, var::a_wait);
        if (Lt(wait, Get(self, var::a_wait_max)))
            Set(self, var::a_wait, wait + 1);
        else
            Set(self, var::player_attacked, 0);
    } else {
        End(self, other);
    }
}

}  // namespace creeping_lunge

namespace enemy_attacks {

void CreepingLunge(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace creeping_lunge;
    if (Eq(Get(self, var::attack_wait), 1) && !Start(self, other)) return;
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double step = Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * s.dtr;
    const double dir = Get(self, var::dir);
    const double dx = BuiltinReal(self, other, builtin::lengthdir_x, step, dir);
    const double dy = BuiltinReal(self, other, builtin::lengthdir_y, step, dir);
    const double gone = BuiltinReal(self, other, builtin::point_distance, Get(self, var::a_start_x),
                                    Get(self, var::a_start_y), Get(self, var::x), Get(self, var::y));
    if (Ge(gone, Get(self, var::a_dist))) Set(self, var::stop_moving, 1);
    if (Eq(Get(self, var::stop_moving), 0)) Move(self, other, step, dx, dy);
    if (Eq(Get(self, var::dont_attack_player), 0)) Contact(self, other);
    if (Eq(Get(self, var::stop_moving), 1)) AfterStop(self, other);
}

}  // namespace enemy_attacks
