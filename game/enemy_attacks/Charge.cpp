// Attack type 18: charge. The enemy rushes in a straight line at where its
// target stood, smashing breakables and hurting every player it touches,
// until a solid level object stops it. Only while it charges can it be hurt.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace charge {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kRavelPart = game::object::o_ravel_part;
constexpr int32_t kHitSplat = game::object::o_enemies_hit_splat;
constexpr double kChargingShadow = game::sprite::s_charge_shadow;   // the long shadow of the charge
constexpr double kNormalShadow = game::sprite::s_loop_charger_shadow;  // the kind's own shadow
constexpr double kDust = game::sprite::s_dust_puff;             // a puff of dust
constexpr double kChargeSound1 = game::sound::snd_charge_1, kChargeSound2 = game::sound::snd_charge_2,
                 kChargeSound3 = game::sound::snd_charge_3;
constexpr double kContactSound = game::sound::snd_charge_contact;
constexpr double kGraveyard = 1;
constexpr double kSlowingSkin = 4;

// Tests the enemy's own collision mask as if it stood at x, y, without moving it, so Move can try
// a position before taking it.
inline bool Meets(CInstance* self, CInstance* other, double x, double y, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, object));
}

using attack_target::Exists;

// The shadow is a separate instance whose id the enemy holds. Start puts the long shadow on it and
// Stop puts the kind's own one back, so a new way out of the charge needs this call too.
inline void Shadow(CInstance* self, double sprite) {
    script::SetOf(static_cast<int32_t>(script::Get(self, var::enemy_shadow)), var::sprite_index, sprite);
}

inline void Dust(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    for (int32_t k = 0; k < 3; ++k) {
        // x's draw comes before y's.
        const double px = x + BuiltinReal(self, other, builtin::irandom_range, -7, 7);
        const double py = y + BuiltinReal(self, other, builtin::irandom_range, -7, 7);
        const auto smoke =
            static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth, px, py, depth, kSmoke));
        // Written after creation, so it replaces whatever sprite the smoke object starts with.
        SetOf(smoke, var::sprite_index, kDust);
        SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.1, 0.3));
    }
}

// Four parts thrown from the enemy; aimed about the charge when `aimed`.
inline void Parts(CInstance* self, CInstance* other, bool aimed) {
    using namespace script;
    // One less than the enemy's depth: lower depths draw in front, so the parts appear over the
    // enemy.
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth) - 1;
    for (int32_t k = 0; k < 4; ++k) {
        const auto part =
            static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, kRavelPart));
        // Each part draws its own angle within 30 degrees of dir. When not aimed, no angle is
        // drawn and the part keeps the dir it was created with.
        if (aimed)
            SetOf(part, var::dir, Get(self, var::dir) + BuiltinReal(self, other, builtin::irandom_range, -30, 30));
    }
}

// Runs once per attack: it clears attack_wait, which Stop sets again. The target is read here and
// not in Move, so a target that walks off afterwards does not bend the charge.
inline void Start(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    Set(self, var::attack_wait, 0);
    Set(self, var::attack_now, 1);
    Set(self, var::invincible, 0);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    // A random first frame from 0 to 3 keeps enemies that charge together from animating in step.
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 3));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    Shadow(self, kChargingShadow);
    // Has to come before Parts, which reads dir to aim what it throws.
    Set(self, var::dir, attack_target::Heading(self, other, Get(self, var::enemy_dest)));
    Dust(self, other);
    Parts(self, other, true);
    const double sound = BuiltinReal(self, other, builtin::choose, kChargeSound1, kChargeSound2, kChargeSound3);
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 12, .pitch = -1});
}

// A ghost statue of the graveyard struck by the charge lets its ghost go.
inline void FreeGhost(CInstance* self, CInstance* other, double px, double py) {
    using namespace script;
    // The world is compared first, so the collision test is skipped outside the graveyard.
    if (!Eq(GetGlobal(var::world_number), kGraveyard) || !Meets(self, other, px, py, kStatue)) return;
    const double statue = BuiltinReal(self, other, builtin::instance_place, px, py, kStatue);
    if (!Exists(self, other, statue)) return;
    const auto s = static_cast<int32_t>(statue);
    // Only a statue that still holds its ghost reacts; one whose ghost is already away is left
    // alone.
    if (!Eq(GetOf(s, var::with_ghost), 1) || !Eq(GetOf(s, var::ghost_away), 0)) return;
    SetOf(s, var::release_ghost, 1);
    // Measured from a point 8 right of and 8 below the statue's position toward the enemy, so the
    // ghost's first direction is back at the charger.
    SetOf(s, var::first_dir, BuiltinReal(self, other, builtin::point_direction, GetOf(s, var::x) + 8,
                                         GetOf(s, var::y) + 8, Get(self, var::x), Get(self, var::y)));
}

// Undoes what Start set up: invincible, shadow and sprite go back, and attack_wait returns to 1 so
// that the next attack begins with Start. The enemy stays where it was, since Move calls this
// instead of taking the blocked step.
inline void Stop(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_alarm, QfSpeed() * 1, 5);
    Set(self, var::runaway, 1);
    Shadow(self, kNormalShadow);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 12));
    Set(self, var::invincible, 1);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    Dust(self, other);
    Parts(self, other, false);
}

inline void Move(CInstance* self, CInstance* other, double dtr) {
    using namespace script;
    // The two multipliers slow the charge and dtr scales it to the step: an attack speed of 6 with
    // slow_down_mp 0.5, mud_mp 1 and dtr 1 moves 3 pixels.
    const double speed =
        Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * dtr;
    const double dir = Get(self, var::dir);
    Set(self, var::move_check_x, BuiltinReal(self, other, builtin::lengthdir_x, speed, dir));
    Set(self, var::move_check_y, BuiltinReal(self, other, builtin::lengthdir_y, speed, dir));
    const double px = Get(self, var::x) + Get(self, var::move_check_x);
    const double py = Get(self, var::y) + Get(self, var::move_check_y);
    const bool solid = Meets(self, other, px, py, kLevelObject);
    const bool breakable = Meets(self, other, px, py, kDestruct);
    // A breakable in the way wins over a solid object: the charge goes on even when the next
    // position meets both.
    if (!solid || breakable) {
        if (breakable) {
            const double d = BuiltinReal(self, other, builtin::instance_place, px, py, kDestruct);
            if (Exists(self, other, d)) {
                // Has to be written before the destroy, while the instance can still take it.
                SetOf(static_cast<int32_t>(d), var::destruct_dir, dir);
                Value r;
                Builtin(self, other, r, builtin::instance_destroy, d);
            }
        }
        // Tested again because one step breaks only one object. If something solid is still there,
        // the enemy holds its place with the charge running, and the next step either breaks
        // another object or stops.
        if (!Meets(self, other, px, py, kLevelObject)) {
            Set(self, var::x, px);
            Set(self, var::y, py);
        }
    } else {
        // Takes the blocked position, because the enemy has not moved there and may not touch the
        // statue from where it stands.
        FreeGhost(self, other, px, py);
        Stop(self, other);
    }
}

// Shows a hit taken during the charge without ending it: attack_now and dir are left alone.
inline void TakeHit(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    const double splats = BuiltinReal(self, other, builtin::irandom_range, 2, 4);
    for (int32_t k = 0; Lt(k, splats); ++k) {
        const double sx = x + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
        const double sy = y + BuiltinReal(self, other, builtin::irandom_range, -2, 2);
        const auto splat =
            static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, depth, kHitSplat));
        // Opposite the knockback, give or take 10 degrees: a knockoff_dir of 90 gives 260 to 280.
        SetOf(splat, var::dir,
              Get(self, var::knockoff_dir) + 180 + BuiltinReal(self, other, builtin::irandom_range, -10, 10));
        SetOf(splat, var::spd, Get(self, var::knockoff) + BuiltinReal(self, other, builtin::random_range, 2, 4));
    }
    // Rounded up, so a fraction still gives a whole count: a QfSpeed() of 45 gives 4.5, stored as
    // 5.
    Set(self, var::hit_on_attack_timer, BuiltinReal(self, other, builtin::ceil, QfSpeed() * 0.1));
    Set(self, var::sprite_index, Get(self, var::attack_hit));
    // The request is cleared and the running animation marked, so one hit is handled once while
    // Charge waits for the timer.
    Set(self, var::hit_on_attack, 0);
    Set(self, var::hit_on_attack_anim, 1);
    // An attacker gone by now counts as none: nothing reads a dead instance.
    const double by = Get(self, var::hit_by);
    if (Exists(self, other, by)) {
        const auto attacker = static_cast<int32_t>(by);
        // The object is compared first, so skin is read only from a player.
        if (Eq(GetOf(attacker, var::object_index), kPlayer) && Eq(GetOf(attacker, var::skin), kSlowingSkin)) {
            Set(self, var::slow_down_time, 2 * QfSpeed());
            // Felt from the next step on, as Move has already run in this one.
            Set(self, var::slow_down_mp, 0.5);
        }
    }
    Set(self, var::hit_by, -1);
}

// Strikes at most one player a step, the one instance_place returns, and only in the move or
// ability state and not invincible.
inline void Touch(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Meets(self, other, x, y, kPlayer)) return;
    const double found = BuiltinReal(self, other, builtin::instance_place, x, y, kPlayer);
    if (!Exists(self, other, found)) return;
    const auto p = static_cast<int32_t>(found);
    const double state = GetOf(p, var::state);
    if (!Eq(state, game::row::PlayerMoveState) && !Eq(state, game::row::PlayerAbilityState)) return;
    if (!Eq(GetOf(p, var::invincible), 0)) return;
    CInstance* player = InstanceHash::Find(p);
    if (!player) return;
    // Points from the player to where the enemy was before this step, the side the charge came
    // from; the current positions overlap and would give a less steady angle.
    const double toward = BuiltinReal(self, other, builtin::point_direction, GetOf(p, var::x), GetOf(p, var::y),
                                      Get(self, var::xprevious), Get(self, var::yprevious));
    const double side = BuiltinReal(self, other, builtin::choose, 1, -1);
    const double spread = BuiltinReal(self, other, builtin::irandom_range, 10, 40);
    // Turned 10 to 40 degrees to either side, so not straight along the line: toward 180, side -1
    // and spread 25 give 155.
    enemy_attacks::StrikePlayer(self, other, player, self, toward + side * spread);
    Value r;
    SetGlobal(var::ss_amp, 4);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(self, other, r, {.sound = kContactSound, .priority = 12, .pitch = -1});
}

}  // namespace charge

namespace enemy_attacks {

void Charge(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace charge;
    if (Eq(Get(self, var::attack_wait), 1)) {
        // Comes before Start, which reads the target's position for the heading.
        if (attack_target::DropIfGone(self, other)) return;
        Start(self, other);
    }
    // Start sets attack_now, so the enemy already moves in the step that starts the charge.
    if (!Eq(Get(self, var::attack_now), 1)) return;
    Move(self, other, s.dtr);
    if (Eq(Get(self, var::hit_on_attack), 1)) TakeHit(self, other);
    if (Eq(Get(self, var::hit_on_attack_anim), 1) && !Gt(Get(self, var::hit_on_attack_timer), 0)) {
        Set(self, var::hit_on_attack_anim, 0);
        // The sprite is put back only if it is still the hit one. When Move has just stopped the
        // charge, the walk sprite is showing and must stay.
        if (Eq(Get(self, var::sprite_index), Get(self, var::attack_hit))) Set(self, var::sprite_index, Get(self, var::attack_go));
    }
    // Runs after Move, at the new position, and also in the step that ended the charge, so a
    // player overlapped at the wall is still struck.
    Touch(self, other);
}

}  // namespace enemy_attacks
