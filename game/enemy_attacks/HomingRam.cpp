// Attack type 3: homing ram. The enemy rolls at the nearer of the first two
// players, turning every step, until it touches a wall, a living player or
// another enemy; then it moves once more and dies. A hit only makes it
// flinch.
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace homing_ram {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kNoone = -4;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr double kHitSplat = game::object::o_enemies_hit_splat;
constexpr double kSlowingSkin = 4;
constexpr double kSoundPriority = 12;
// The top of a player's box is above its feet: it does not stop the ram.
constexpr double kPlayerHead = 8;

inline bool Alive(CInstance* self, CInstance* other, double id) {
    // The sign is tested first, so the -1 that Flinch leaves in hit_by never reaches
    // instance_exists.
    return id >= 0 && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

// Reads the instance directly, so the caller must rule out kNoone first.
inline bool Dying(double player) {
    return script::Eq(script::GetOf(int32_t(player), var::state), game::row::PlayerDieState);
}

// The target: the nearest player when there are fewer than two, else the
// nearer of the first two that is not dying.
inline double Target(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double n = BuiltinReal(self, other, builtin::instance_number, kPlayer);
    // With no player this gives kNoone. A single player is returned even when dying, which is why
    // HomingRam tests the target again.
    if (Lt(n, 2)) return BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    for (int32_t i = 0; i < int32_t(n); ++i) {
        const double p = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        // Each row of player_near holds a player at column 0 and its distance at column 1. Every
        // player gets a row, but only rows 0 and 1 are compared below.
        Set(self, var::player_near, p, Element(i, 0));
        Set(self, var::player_near, BuiltinReal(self, other, builtin::point_distance, x, y, GetOf(int32_t(p), var::x),
                                                GetOf(int32_t(p), var::y)),
            Element(i, 1));
    }
    // A tie goes to the first player. With distances 120 and 80 this is false, so row 1 is
    // preferred and row 0 is the fallback.
    const bool firstNearer = Le(Get(self, var::player_near, Element(0, 1)), Get(self, var::player_near, Element(1, 1)));
    const double preferred = Get(self, var::player_near, Element(firstNearer ? 0 : 1, 0));
    const double second = Get(self, var::player_near, Element(firstNearer ? 1 : 0, 0));
    if (!Dying(preferred)) return preferred;
    if (!Dying(second)) return second;
    return kNoone;
}

// True when the instance of `object` that the enemy overlaps stops the ram.
inline bool Blocks(CInstance* self, CInstance* other, int32_t object, int32_t dieState) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, object))) return false;
    // Only the one instance returned here is judged, at the enemy's present place.
    const double e = BuiltinReal(self, other, builtin::instance_place, x, y, object);
    if (Eq(e, kNoone)) return false;
    // Something dying or invincible does not stop the ram; the caller passes the die state that
    // belongs to the object.
    return !Eq(GetOf(int32_t(e), var::state), dieState) && Eq(GetOf(int32_t(e), var::invincible), 0);
}

// Answers one hit: throws splats, shows the hit sprite for a moment and may slow the enemy. It
// leaves the ram itself running.
inline void Flinch(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Both ends are included, so there are 2, 3 or 4 splats.
    const double splats = BuiltinReal(self, other, builtin::irandom_range, 2, 4);
    for (int32_t k = 0; k < int32_t(splats); ++k) {
        const double sx = x + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
        const double sy = y + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
        const double splat =
            BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, Get(self, var::depth), kHitSplat);
        // Splats fly against the knock-back, within 10 degrees: a knockoff_dir of 90 gives 260 to
        // 280.
        const double dir = Get(self, var::knockoff_dir) + 180 + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const double spd = Get(self, var::knockoff) + BuiltinReal(self, other, builtin::random_range, 2, 4);
        if (splat < 0) continue;
        SetOf(int32_t(splat), var::dir, dir);
        SetOf(int32_t(splat), var::spd, spd);
    }
    const double qf = GetGlobal(var::qf_speed);
    // A tenth of a second, rounded up to whole steps: a qf_speed of 60 gives 6. HomingRam restores
    // the sprite once the timer is down to 0.
    Set(self, var::hit_on_attack_timer, BuiltinReal(self, other, builtin::ceil, qf * 0.1));
    Set(self, var::sprite_index, Get(self, var::attack_hit));
    // Cleared so that one hit makes the enemy flinch once, not on every following step.
    Set(self, var::hit_on_attack, 0);
    Set(self, var::hit_on_attack_anim, 1);
    // An attacker gone since the hit counts as none.
    const double by = Get(self, var::hit_by);
    // The order matters: existence is settled before any field is read, and skin is read only from
    // a player.
    if (Alive(self, other, by) && Eq(GetOf(int32_t(by), var::object_index), kPlayer) &&
        Eq(GetOf(int32_t(by), var::skin), kSlowingSkin)) {
        // Two seconds at half speed, as HomingRam multiplies its speed by slow_down_mp.
        Set(self, var::slow_down_time, 2 * qf);
        Set(self, var::slow_down_mp, 0.5);
    }
    Set(self, var::hit_by, -1);
}

}  // namespace homing_ram

namespace enemy_attacks {

// Each step picks a heading, makes the move stored by the step before, handles a hit, looks for
// contact and then stores the next move. Any contact only sets check_around; the end of the
// function acts on it, so the checks can come in any order and several may fire at once.
void HomingRam(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace homing_ram;
    Value r;
    if (Eq(Get(self, var::attack_wait), 1)) {
        Set(self, var::attack_wait, 0);
        // Set together with the start, so the enemy already steers in this same step.
        Set(self, var::attack_now, 1);
        Set(self, var::sprite_index, Get(self, var::attack_go));
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
        Builtin(self, other, r, builtin::choose, Get(self, var::sound_attack), Get(self, var::sound_attack2),
                Get(self, var::sound_attack3));
        const double sound = IsNumber(*r) ? r.Real() : 0;
        settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    // Heading: at a living target, else the last such heading, else along
    // the last knock-back.
    const double target = Target(self, other);
    if (!Eq(target, kNoone) && !Dying(target)) {
        const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                       GetOf(int32_t(target), var::x), GetOf(int32_t(target), var::y));
        Set(self, var::dir, dir);
        // Kept so that the enemy holds its course when no living target is left.
        Set(self, var::old_dir, dir);
    } else if (!Eq(Get(self, var::old_dir), 0)) {
        Set(self, var::dir, Get(self, var::old_dir));
    } else {
        Set(self, var::dir, Get(self, var::knockoff_dir));
    }
    // The move worked out in the last step, unless a wall is in the way.
    const double mx = Get(self, var::move_check_x), my = Get(self, var::move_check_y);
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x) + mx, Get(self, var::y) + my,
                          kLevelObject))) {
        // A wall cancels the stored move and marks the ram as finished; the death follows at the
        // end of this same step.
        Set(self, var::check_around, 1);
    } else {
        Set(self, var::x, Get(self, var::x) + mx);
        Set(self, var::y, Get(self, var::y) + my);
    }
    // Must come before the timer check below: Flinch arms the timer afresh, so a new hit is not
    // ended by an old timer that has run out.
    if (Eq(Get(self, var::hit_on_attack), 1)) Flinch(self, other);
    if (Eq(Get(self, var::hit_on_attack_anim), 1) && Le(Get(self, var::hit_on_attack_timer), 0)) {
        Set(self, var::hit_on_attack_anim, 0);
        // Leaves the sprite alone if something else has replaced the hit sprite meanwhile.
        if (Eq(Get(self, var::sprite_index), Get(self, var::attack_hit)))
            Set(self, var::sprite_index, Get(self, var::attack_go));
    }
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The enemy's contact box is its position plus four stored offsets, taken after the move so
    // that it matches the new place.
    const double x1 = x + Get(self, var::x1), y1 = y + Get(self, var::y1);
    const double x2 = x + Get(self, var::x2), y2 = y + Get(self, var::y2);
    CInstance* in = self;
    CInstance* by = other;
    // Inside the block `in` is the player being visited, while self is still the enemy whose flag
    // is set. The copies keep self and other unchanged for the code after it.
    With(in, by, kPlayer, [&] {
        if (!Gt(Get(in, var::player_lives), 0)) return;
        // A result of 0 means the boxes are apart; partial and full overlap both count. A player
        // box with its top at 100 is tested from 108 down.
        const double overlap = BuiltinReal(in, by, builtin::rectangle_in_rectangle, Get(in, var::bbox_left),
                                           Get(in, var::bbox_top) + kPlayerHead, Get(in, var::bbox_right),
                                           Get(in, var::bbox_bottom), x1, y1, x2, y2);
        if (Gt(overlap, 0)) Set(self, var::check_around, 1);
    });
    if (Blocks(self, other, kEnemy, game::row::EnemyDieState)) Set(self, var::check_around, 1);
    if (Blocks(self, other, kEnemyStatic, game::row::EnemyStaticDieState)) Set(self, var::check_around, 1);
    // An attack speed of 4 with slow_down_mp at 0.5, mud_mp at 1 and dtr at 1 gives 2 pixels for
    // the step.
    const double speed = Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * s.dtr;
    const double dir = Get(self, var::dir);
    // Stored on the instance for the next step, which tests it against walls before using it.
    Set(self, var::move_check_x, BuiltinReal(self, other, builtin::lengthdir_x, speed, dir));
    Set(self, var::move_check_y, BuiltinReal(self, other, builtin::lengthdir_y, speed, dir));
    // The final move uses the fresh values and skips the wall test, carrying the enemy into what
    // it touched before it dies. Lives and state are set together, so it counts as dead at once.
    if (Eq(Get(self, var::check_around), 1)) {
        Set(self, var::x, Get(self, var::x) + Get(self, var::move_check_x));
        Set(self, var::y, Get(self, var::y) + Get(self, var::move_check_y));
        Set(self, var::enemy_lives, 0);
        Set(self, var::state, game::row::EnemyDieState);
    }
}

}  // namespace enemy_attacks
