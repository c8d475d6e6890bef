// Attack type 0: armoured charge. A short wind-up fixes the heading at the
// target's place; the dash then runs on that heading through breakables and
// into whatever it meets until a solid wall stuns the charger.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace armoured_charge {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
// Move expects a breakable to count as a level object too: it tests for this kind separately to
// tell one from a solid wall.
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kGhostStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kHitSplat = game::object::o_enemies_hit_splat;
// What instance_place returns when nothing is met; it must be ruled out before the result is used
// as an instance id.
constexpr double kNoone = -4;
constexpr double kGraveyard = 1;
constexpr double kSlowingSkin = 4;

using attack_target::Exists;

// Tests a place the charger may not have reached yet, so a step can be judged before x and y
// change.
inline bool Meets(CInstance* self, CInstance* other, double x, double y, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, object));
}

using effect_common::IrandomRange;

inline void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 12, .pitch = -1});
}

// The two globals are overwritten, not added to, so the last caller in a step decides: a player
// hit asks for 4, and an enemy hit after it in the same step leaves 2.
inline void Shake(double amp) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, 0.2);
}

// The heading a victim is pushed from: from it toward where the charger
// stood last step, turned aside by a random amount one way or the other.
inline double PushFrom(CInstance* self, CInstance* other, int32_t victim, double least, double most) {
    using namespace script;
    // The previous position is used because after the move the charger overlaps its victim, where
    // the angle between the two says little about the side it came from.
    const double toward = BuiltinReal(self, other, builtin::point_direction, GetOf(victim, var::x),
                                      GetOf(victim, var::y), Get(self, var::xprevious), Get(self, var::yprevious));
    const double side = BuiltinReal(self, other, builtin::choose, 1, -1);
    // With the charger to the left of its victim, toward is 180; a side of -1 and a roll of 25 out
    // of 10 to 40 give 155.
    return toward + side * IrandomRange(self, other, least, most);
}

// The target left before the heading could be taken from it: the attack is
// dropped as a hit drops it and the charger goes back to roaming.
inline void GiveUp(CInstance* self) {
    using namespace script;
    attack_target::DropAttack(self, [self] {
        Set(self, var::roam_set, 0);
        attack_target::Animate(self, Get(self, var::idle), Get(self, var::enemy_img_idle_spd));
    });
}

// Checks the target before the wind-up begins, so a failed start leaves no half-started attack
// behind.
inline void SetUp(CInstance* self, CInstance* other) {
    using namespace script;
    const double dest = Get(self, var::enemy_dest);
    if (!attack_target::Live(self, other, dest)) {
        GiveUp(self);
        return;
    }
    enemy_attacks::BeginWindUp(self);
    // The only place where the charge picks a heading. Move reads it on each step and does not
    // steer, so a target that steps aside is missed.
    Set(self, var::dir, attack_target::Heading(self, other, dest));
    Sound(self, other, BuiltinReal(self, other, builtin::choose, Get(self, var::sound_before_attack),
                                   Get(self, var::sound_before_attack2), Get(self, var::sound_before_attack3)));
}

// px and py are the blocked place, not the charger's own: x and y stay where they were, short of
// the wall, while the statue search and the smoke use the point of impact.
inline void Crash(CInstance* self, CInstance* other, double px, double py) {
    using namespace script;
    if (Eq(GetGlobal(var::world_number), kGraveyard)) {
        const double statue = script::BuiltinReal(self, other, builtin::instance_place, px, py, kGhostStatue);
        if (Ne(statue, kNoone)) {
            const auto s = static_cast<int32_t>(statue);
            // A statue lets its ghost out only while it has one that has not left, so later
            // crashes into it change nothing here.
            if (Eq(GetOf(s, var::with_ghost), 1) && Eq(GetOf(s, var::ghost_away), 0)) {
                SetOf(s, var::release_ghost, 1);
                SetOf(s, var::first_dir, BuiltinReal(self, other, builtin::point_direction, GetOf(s, var::x) + 8,
                                                     GetOf(s, var::y) + 8, Get(self, var::x), Get(self, var::y)));
            }
        }
    }
    // Leaving the attack state is what ends the dash; the knockoff set below sends the charger
    // back the way it came, so a heading of 90 becomes 270.
    Set(self, var::state, game::row::EnemyHitState);
    Set(self, var::knockoff, 3);
    Set(self, var::knockoff_fade, 0.2);
    Set(self, var::knockoff_dir, Get(self, var::dir) + 180);
    const double puffs = IrandomRange(self, other, 4, 6);
    for (double k = 0; Lt(k, puffs); ++k) {
        const auto s = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, px, py, -999, kSmoke));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    Shake(3);
    Sound(self, other, BuiltinReal(self, other, builtin::choose, Get(self, var::sound_hit_wall),
                                   Get(self, var::sound_hit_wall2), Get(self, var::sound_hit_wall3)));
}

// Judges the whole step at its destination, then crashes, breaks something, or moves. Nothing is
// written to x and y until the destination is free.
inline void Move(CInstance* self, CInstance* other, double d) {
    using namespace script;
    // The slowing factors multiply: an attack speed of 4, slowed by 0.5 and in mud for another
    // 0.5, covers 1 pixel at a frame-time factor of 1.
    const double speed = Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * d;
    const double dir = Get(self, var::dir);
    const double mx = BuiltinReal(self, other, builtin::lengthdir_x, speed, dir);
    const double my = BuiltinReal(self, other, builtin::lengthdir_y, speed, dir);
    Set(self, var::move_check_x, mx);
    Set(self, var::move_check_y, my);
    const double px = Get(self, var::x) + mx, py = Get(self, var::y) + my;
    const bool wall = Meets(self, other, px, py, kLevelObject);
    // A wall touched together with a breakable does not stun yet: this step destroys the breakable
    // and stays put, and the next one meets the wall alone and crashes.
    if (wall && !Meets(self, other, px, py, kDestruct)) {
        Crash(self, other, px, py);
        return;
    }
    // One breakable a step; the dash goes on once nothing solid is left.
    const double prop = script::BuiltinReal(self, other, builtin::instance_place, px, py, kDestruct);
    if (Ne(prop, kNoone)) {
        // Has to be written before the destroy call, while the prop is still there to receive it.
        SetOf(static_cast<int32_t>(prop), var::destruct_dir, dir);
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, prop);
    }
    // Asked again because the first answer may have been about the prop just destroyed; a second
    // obstacle at the same place holds the charger for this step.
    if (Meets(self, other, px, py, kLevelObject)) return;
    Set(self, var::x, px);
    Set(self, var::y, py);
    Set(self, var::attack_smoke, Get(self, var::attack_smoke) - d);
    // The rest of the function is for the smoke alone, so work needed on each step belongs above
    // this line.
    if (!Le(Get(self, var::attack_smoke), 0)) return;
    // A tenth of a second between puffs: 6 units if QfSpeed is 60. The count falls only on steps
    // that really move, so a blocked charger leaves no trail.
    Set(self, var::attack_smoke, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.1));
    // The shadow marks the ground under the charger, so the dust rises from there and not from the
    // middle of the body.
    const auto shadow = static_cast<int32_t>(Get(self, var::enemy_shadow));
    const double sx = GetOf(shadow, var::x) + IrandomRange(self, other, -3, 3);
    const double sy = GetOf(shadow, var::y) + IrandomRange(self, other, -2, 2);
    const auto s = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, -999, kSmokeSmall));
    SetOf(s, var::smoke_dir, dir + IrandomRange(self, other, -30, 30));
    SetOf(s, var::smoke_spd, 0.5);
}

// Shows a hit taken during the dash without stopping it: the first half answers a new hit once,
// the second puts the attack sprite back when the timer has run out.
inline void Flinch(CInstance* self, CInstance* other) {
    using namespace script;
    if (Eq(Get(self, var::hit_on_attack), 1)) {
        const double splats = IrandomRange(self, other, 2, 4);
        for (double k = 0; Lt(k, splats); ++k) {
            const double sx = Get(self, var::x) + IrandomRange(self, other, -2, 2);
            const double sy = Get(self, var::y) + IrandomRange(self, other, -2, 2);
            const auto s = Real_ToInt32(
                BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, Get(self, var::depth), kHitSplat));
            SetOf(s, var::dir, Get(self, var::knockoff_dir) + 180 + IrandomRange(self, other, -10, 10));
            // Harder hits throw the splats faster: a knockoff of 3 gives speeds from 5 to 7.
            SetOf(s, var::spd, Get(self, var::knockoff) + BuiltinReal(self, other, builtin::random_range, 2, 4));
        }
        // Set here but counted down by HitOnAttackAndDamageAlarm in the enemy's step. Another hit
        // before it ends starts the time again.
        Set(self, var::hit_on_attack_timer, BuiltinReal(self, other, builtin::ceil, QfSpeed() * 0.1));
        Set(self, var::sprite_index, Get(self, var::attack_hit));
        Set(self, var::hit_on_attack, 0);
        Set(self, var::hit_on_attack_anim, 1);
        // An attacker gone by now counts as none.
        const double by = Get(self, var::hit_by);
        // The order matters: the instance must exist before its fields are read, and skin is asked
        // for only once the object is known to be a player.
        if (Exists(self, other, by) && Eq(GetOf(static_cast<int32_t>(by), var::object_index), kPlayer) &&
            Eq(GetOf(static_cast<int32_t>(by), var::skin), kSlowingSkin)) {
            // Two seconds at half speed. Move picks up the factor on its next step, and SlowDown
            // sets it back to 1 when the time is over.
            Set(self, var::slow_down_time, 2 * QfSpeed());
            Set(self, var::slow_down_mp, 0.5);
        }
        Set(self, var::hit_by, -1);
    }
    if (Eq(Get(self, var::hit_on_attack_anim), 1) && Le(Get(self, var::hit_on_attack_timer), 0)) {
        Set(self, var::hit_on_attack_anim, 0);
        // Only the flinch sprite is replaced; if something else has changed the sprite meanwhile,
        // that one stays.
        if (Eq(Get(self, var::sprite_index), Get(self, var::attack_hit)))
            Set(self, var::sprite_index, Get(self, var::attack_go));
    }
}

// Strikes at most one player a step, the one instance_place returns at the charger's new place. No
// record of the victim is kept, unlike for enemies, so the state and invincible tests alone decide
// whether the next step strikes again.
inline void HitPlayer(CInstance* self, CInstance* other) {
    using namespace script;
    const double found =
        script::BuiltinReal(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), kPlayer);
    if (Eq(found, kNoone)) return;
    const auto p = static_cast<int32_t>(found);
    const double state = GetOf(p, var::state);
    if (!Eq(state, game::row::PlayerMoveState) && !Eq(state, game::row::PlayerAbilityState)) return;
    if (!Eq(GetOf(p, var::invincible), 0)) return;
    // The strike takes the instance itself and not its id; an id that no longer resolves ends the
    // attempt.
    CInstance* player = InstanceHash::Find(p);
    if (!player) return;
    enemy_attacks::StrikePlayer(self, other, player, self, PushFrom(self, other, p, 10, 40));
    Shake(4);
    Sound(self, other, Get(self, var::sound_hit));
}

// A victim of the same object as the ones the charge tests: alive, not hit
// by this charger last, not invincible.
inline bool Victim(CInstance* self, int32_t v) {
    using namespace script;
    // hit_by_enemy keeps just the last charger's id. It stops this one from hurting a victim on
    // each step they overlap, but a hit from another charger replaces it and makes the victim open
    // to this one again.
    return Gt(GetOf(v, var::enemy_lives), 0) && !Eq(GetOf(v, var::hit_by_enemy), double(self->id)) &&
           Eq(GetOf(v, var::invincible), 0);
}

// Tests the two enemy kinds one after the other, so a single step can hit one of each.
// instance_place leaves out the calling instance, so the charger does not find itself.
inline void HitEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double id = double(self->id);
    const double enemy = script::BuiltinReal(self, other, builtin::instance_place, x, y, kEnemy);
    if (Ne(enemy, kNoone) && Victim(self, static_cast<int32_t>(enemy))) {
        // The turn may be 0 here, so an enemy can be pushed straight on, while a player is turned
        // aside by at least 10 degrees.
        const double h = PushFrom(self, other, static_cast<int32_t>(enemy), 0, 30);
        Value r;
        combat::HitEnemy(self, other, r,
                         {.enemy = enemy, .damage = Get(self, var::enemy_damage),
                          .knock = Get(self, var::enemy_knockoff), .fade = Get(self, var::enemy_knockoff_fade),
                          .direction = h, .alarm_on = 0, .attacker = -1});
        // Marks the victim for the test in Victim; without it the damage would be dealt again on
        // the next step of contact.
        SetOf(static_cast<int32_t>(enemy), var::hit_by_enemy, id);
        Shake(2);
        Sound(self, other, Get(self, var::sound_hit));
    }
    const double popUp = script::BuiltinReal(self, other, builtin::instance_place, x, y, kEnemyStatic);
    if (Ne(popUp, kNoone) && Victim(self, static_cast<int32_t>(popUp))) {
        const double h = PushFrom(self, other, static_cast<int32_t>(popUp), 0, 30);
        Value r;
        // A static enemy is given damage and a direction but no knock or fade.
        combat::HitStaticEnemy(self, other, r,
                               {.enemy = popUp, .damage = Get(self, var::enemy_damage), .splat = 1, .direction = h,
                                .alarm_on = 0, .attacker = -1});
        SetOf(static_cast<int32_t>(popUp), var::hit_by_enemy, id);
        Shake(3);
        Sound(self, other, Get(self, var::sound_hit));
    }
}

}  // namespace armoured_charge

namespace enemy_attacks {

// The set-up step returns early, and the dash waits until attack_now is raised. Move comes first
// so that the contact tests use the place reached in this step; they also run after a crash, since
// Move returns only from itself, and then test the place where the charger stopped.
void ArmouredCharge(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace armoured_charge;
    if (Eq(Get(self, var::attack_wait), 1)) {
        SetUp(self, other);
        return;
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    Move(self, other, s.dtr);
    Flinch(self, other);
    HitPlayer(self, other);
    HitEnemies(self, other);
}

}  // namespace enemy_attacks
