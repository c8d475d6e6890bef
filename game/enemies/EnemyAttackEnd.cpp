// The end of an attack animation: for some kinds a step of the attack (the
// next attack sprite, a ground slam, another moss shot), for others the end
// of it, sending the enemy off running away or roaming with fresh timers.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EnemyMumble.h"
#include "game/enemies/EnemyEndParts.h"

namespace enemies_attack_end {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace enemies_end_parts;

constexpr double kMumbleKind = 9;
constexpr double kKind8Start = game::sprite::s_surface_and_fan_surfacing,
                 kKind8Leave = game::sprite::s_surface_and_fan_burrowing;
constexpr double kKind11End = game::sprite::s_arc_jump_landing;
constexpr double kKind13First = game::sprite::s_roll_and_shoot_curl_up,
                 kKind13Second = game::sprite::s_roll_and_shoot_uncurl;
constexpr double kKind14First = game::sprite::s_burrowing_snapper_attack,
                 kKind14Second = game::sprite::s_burrowing_snapper_attack_wind_up;
constexpr double kKind26Shot = game::sprite::s_rift_volley_shooter_attack;
constexpr double kHardDifficulty = 2;
// One mumble in this many out of a hundred attack ends.
constexpr double kMumbleChance = 8;

// Kinds 4, 6 and 9: the attack is over; off in a random direction.
inline void RunOffAfterAttack(CInstance* self, CInstance* other, double kind) {
    using namespace script;
    Set(self, var::attack_wait, 1);
    SetState(self, game::row::EnemyRunawayState);
    if (!Eq(kind, kMumbleKind)) {
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.5), 5);
    } else {
        Set(self, var::delta_alarm, QfSpeed() * 2, 5);
        enemy_mumble::MaybeMumble(self, other, kMumbleChance);
    }
    Set(self, var::runaway, 1);
    Set(self, var::dir, Irandom(self, other, 360));
    Set(self, var::dir_set, 1);
    WalkLook(self, Irandom(self, other, 3));
}

inline void Kind8(CInstance* self, double sprite) {
    using namespace script;
    if (Eq(sprite, kKind8Start)) {
        Set(self, var::sprite_index, Get(self, var::attack_nr));
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_nr_spd));
        Set(self, var::delta_alarm, Get(self, var::attack_wait_time), 7);
    } else if (Eq(sprite, Get(self, var::attack_go))) {
        Set(self, var::sprite_index, Get(self, var::idle));
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
        Set(self, var::delta_alarm, QfSpeed(), 7);
    } else if (Eq(sprite, kKind8Leave)) {
        // Gone from sight, shadow and all, while it runs away.
        Set(self, var::attack_wait, 1);
        SetState(self, game::row::EnemyRunawayState);
        RunAwayFor(self, QfSpeed() * 2);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
        Set(self, var::sprite_index, Get(self, var::idle));
        Set(self, var::visible, 0);
        SetOf(Real_ToInt32(Get(self, var::enemy_shadow)), var::visible, 0);
        Set(self, var::stage, 0);
    }
}

inline void Kind11(CInstance* self, double sprite) {
    using namespace script;
    if (!Eq(sprite, kKind11End)) return;
    LandedToRoam(self);
}

inline void Kind13(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    if (Eq(sprite, kKind13First)) {
        Set(self, var::sprite_index, Get(self, var::attack_nr));
        Set(self, var::image_index, 0);
    } else if (Eq(sprite, kKind13Second)) {
        Set(self, var::sprite_index, Get(self, var::idle));
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
        Set(self, var::image_index, Irandom(self, other, 3));
    }
}

inline void Kind14(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    if (Eq(sprite, kKind14First)) {
        Set(self, var::sprite_index, Get(self, var::attack_nr));
        Set(self, var::image_index, 0);
    } else if (Eq(sprite, kKind14Second)) {
        SetState(self, game::row::EnemyRunawayState);
        const bool hard = Eq(GetGlobal(var::difficulty), kHardDifficulty);
        Set(self, var::delta_alarm, QfSpeed() * (hard ? 0.7 : 1.2), 5);
        Set(self, var::runaway, 1);
        WalkLook(self, Irandom(self, other, 3));
        Set(self, var::attack_wait, 1);
        Set(self, var::attack_stage, 0);
    }
}

inline void Kind21(CInstance* self, double sprite) {
    using namespace script;
    if (Eq(sprite, Get(self, var::attack_nr))) {
        Set(self, var::attack_now, 1);
    } else if (Eq(sprite, Get(self, var::attack_go))) {
        SetState(self, game::row::EnemyRoamState);
        Set(self, var::sprite_index, Get(self, var::walk));
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_roam_spd));
        Set(self, var::image_index, 0);
        Set(self, var::walking, 1);
    }
}

// The ground slam: the hit that deals the damage, its flash, the debris.
inline void Kind24(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    if (!Eq(sprite, Get(self, var::attack_go))) return;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const int32_t h = Create(self, other, x, y, 2, kStackHit);
    SetOf(h, var::owner, double(self->id));
    SetOf(h, var::damage, Get(self, var::enemy_damage));
    SetOf(h, var::knockoff, Get(self, var::enemy_knockoff));
    SetOf(h, var::knockoff_fade, Get(self, var::enemy_knockoff_fade));
    Set(self, var::attack_wait, 1);
    Set(self, var::attack_now, 0);
    SetState(self, game::row::EnemyRunawayState);
    RunAwayFor(self, QfSpeed() * 3);
    WalkLookSpeedLast(self, 0);
    const int32_t f = Create(self, other, x, y, -1, kStackHitFx);
    SetOf(f, var::delta_image_speed, 0.18);
    for (int32_t k = 0; k < 4; ++k) {
        // x's draw comes before y's.
        const double px = x + IrandomRange(self, other, -4, 4);
        const double py = y + IrandomRange(self, other, -4, 4);
        Create(self, other, px, py, 0, kStackGroundPart);
    }
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    const double sound =
        BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_attack_end_kind24_1,
                    game::sound::snd_enemy_attack_end_kind24_2, game::sound::snd_enemy_attack_end_kind24_3);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 11, .loop = 0, .pitch = -1});
}

// One moss shot per play of the sprite, until the last of the volley.
inline void Kind26(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    if (!Eq(sprite, kKind26Shot)) return;
    if (Lt(Get(self, var::moss_bullets_num), Get(self, var::moss_bullets_count) - 1)) {
        Value r;
        Set(self, var::moss_bullets_num, Get(self, var::moss_bullets_num) + 1);
        const double dir = Get(self, var::dir);
        const double bx = Get(self, var::x) - Get(self, var::image_xscale) * 3 +
                          BuiltinReal(self, other, builtin::lengthdir_x, 5, dir);
        const double by = Get(self, var::y) - 5 + BuiltinReal(self, other, builtin::lengthdir_y, 5, dir);
        const int32_t b = Create(self, other, bx, by, 0, kMossProjectile);
        SetOf(b, var::dir, Get(self, var::dir) + IrandomRange(self, other, -15, 15));
        SetOf(b, var::bullet_damage, Get(self, var::enemy_damage));
        SetOf(b, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
        SetOf(b, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
        SetOf(b, var::owner, double(self->id));
        const double sound =
            BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_attack_end_kind26_1,
                        game::sound::snd_enemy_attack_end_kind26_2, game::sound::snd_enemy_attack_end_kind26_3);
        settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 11, .pitch = 0});
        return;
    }
    Set(self, var::attack_wait, 1);
    Set(self, var::attack_now, 0);
    SetState(self, game::row::EnemyRunawayState);
    RunAwayFor(self, QfSpeed() * 0.6);
    WalkLookSpeedLast(self, 0);
}

}  // namespace enemies_attack_end

namespace enemies {

void AttackEnd(CInstance* self, CInstance* other, script::Frame&) {
    using namespace script;
    using namespace enemies_attack_end;
    const double kind = Get(self, var::enemy_type);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(kind, 4) || Eq(kind, 6) || Eq(kind, 9))
        RunOffAfterAttack(self, other, kind);
    else if (Eq(kind, 8))
        Kind8(self, sprite);
    else if (Eq(kind, 11))
        Kind11(self, sprite);
    else if (Eq(kind, 13))
        Kind13(self, other, sprite);
    else if (Eq(kind, 14))
        Kind14(self, other, sprite);
    else if (Eq(kind, 21))
        Kind21(self, sprite);
    else if (Eq(kind, 24))
        Kind24(self, other, sprite);
    else if (Eq(kind, 26))
        Kind26(self, other, sprite);
}

}  // namespace enemies
