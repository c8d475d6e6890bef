// o_bullet_compressor: a piercing shot that flies through every target,
// wall and prop, hurts each target once and lives one pass of its animation.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GunsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace compressor {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
// The value GameMaker's collision functions return when nothing is met, so EnemyTouched compares
// against it rather than testing for truth.
constexpr double kNoone = -4;
constexpr double kAnimationSpeed = 0.4;

// The bullet's targets list does not hold the current instance yet.
inline bool NotHurtYet(CInstance* self, CInstance* other) {
    // Called inside a with, where self is the target and other the bullet. ds_list_find_index
    // gives -1 for an id that is not in the list, so -1 means this bullet has not hurt the target
    // yet.
    return Eq(BuiltinReal(self, other, builtin::ds_list_find_index, Get(other, var::targets), Get(self, var::id)), -1);
}

// Inside a with over a target just hurt: the bullet's sound, and the target
// entered into the bullet's list.
inline void Hurt(CInstance* self, CInstance* other) {
    // The list entry is what keeps a piercing shot from hurting the same target again on its next
    // sub-step, so every successful hit below must end here. The sound plays once per target: a
    // sub-step that hurts two enemies plays it twice.
    Value r;
    player_bullet::Sound(self, other, Get(other, var::bullet_sound));
    Builtin(self, other, r, builtin::ds_list_add, Get(other, var::targets), Get(self, var::id));
}

// Inside a with over an enemy or static enemy: its hit box, tested precisely
// against the bullet's mask, meets the bullet and the enemy can be hurt.
inline bool EnemyTouched(CInstance* self, CInstance* other) {
    const double x = Get(self, var::x), y = Get(self, var::y);
    // x1, y1, x2 and y2 are offsets from the enemy's own position. An enemy at (100, 50) with
    // offsets -8, -10, 8, 0 is tested over the box from (92, 40) to (108, 50). Only the bullet's
    // id is looked for, so other shots in the box do not count.
    const double met = BuiltinReal(self, other, builtin::collision_rectangle, x + Get(self, var::x1),
                                   y + Get(self, var::y1), x + Get(self, var::x2), y + Get(self, var::y2),
                                   Get(other, var::id), 1, 0);
    // The list is searched last, only for an enemy that is touched and can be hurt. One refused
    // for being invincible is not entered in the list, so a later sub-step can still hurt it.
    return Ne(met, kNoone) && Gt(Get(self, var::enemy_lives), 0) && Eq(Get(self, var::invincible), 0) &&
           NotHurtYet(self, other);
}

// The tests after one sub-step at the bullet's new position.
inline void TestTargets(CInstance* self, CInstance* other, Frame& frame) {
    Value r;
    frame.Line(5);
    // A tournament tests players only; outside one, enemies, static enemies and bosses are tested
    // and players are left alone.
    if (Eq(GetGlobal(var::t_on), 1)) {
        // With rebinds self and other for the block: self becomes each player in turn and other
        // the bullet. A return inside the block skips to the next player and does not leave
        // TestTargets.
        With(self, other, kPlayer, [&] {
            const bool met = Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x),
                                               Get(self, var::y), Get(other, var::id)));
            // bullet_id holds the shooter's id, so the shot passes through the player who fired
            // it.
            if (!met || Eq(Get(self, var::id), Get(other, var::bullet_id))) return;
            if (!Gt(Get(self, var::player_lives), 0) || Ne(Get(self, var::invincible), 0) || !NotHurtYet(self, other))
                return;
            // The direction points back against the flight: a bullet flying at 30 gives 210. It
            // comes from bullet_dir, not from a start point, so it is the same for every target
            // hurt in this sub-step.
            combat::HitPlayer(self, other, r,
                              {.target = Get(self, var::id), .damage = Get(other, var::bullet_hitpoints),
                               .knock = Get(other, var::player_hit_knockoff),
                               .fade = Get(other, var::player_hit_knockoff_fade),
                               .direction = Get(other, var::bullet_dir) + 180, .cause = Get(other, var::bullet_id),
                               .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
            Hurt(self, other);
        });
    } else {
        frame.Line(6);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemy))) {
            With(self, other, kEnemy, [&] {
                if (!EnemyTouched(self, other)) return;
                // alarm_on is 1 here and for static enemies, while HitEnemyTarget in bullet_frame
                // passes 0.
                combat::HitEnemy(self, other, r,
                                 {.enemy = Get(self, var::id), .damage = Get(other, var::bullet_hitpoints),
                                  .knock = Get(other, var::player_hit_knockoff),
                                  .fade = Get(other, var::player_hit_knockoff_fade),
                                  .direction = Get(other, var::bullet_dir) + 180, .alarm_on = 1,
                                  .attacker = Get(other, var::bullet_id)});
                Hurt(self, other);
            });
        }
        frame.Line(7);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemyStatic))) {
            With(self, other, kEnemyStatic, [&] {
                if (!EnemyTouched(self, other)) return;
                // Static enemies get no knock or fade values, only the damage, splat and
                // direction.
                combat::HitStaticEnemy(self, other, r,
                                       {.enemy = Get(self, var::id), .damage = Get(other, var::bullet_hitpoints),
                                        .splat = 1, .direction = Get(other, var::bullet_dir) + 180, .alarm_on = 1,
                                        .attacker = Get(other, var::bullet_id)});
                Hurt(self, other);
            });
        }
        frame.Line(8);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, kBoss))) {
            With(self, other, kBoss, [&] {
                // Bosses are met by place_meeting at their own position, not by the x1 to y2 box
                // used for enemies, and are gated by boss_lives and can_take_damage. A boss that
                // cannot take damage yet stays off the list and can be hurt by a later sub-step.
                const bool met = Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x),
                                                   Get(self, var::y), Get(other, var::id)));
                if (!met || !Gt(Get(self, var::boss_lives), 0) || Ne(Get(self, var::can_take_damage), 1) ||
                    !NotHurtYet(self, other))
                    return;
                combat::HitBoss(self, other, r,
                                {.boss = Get(self, var::id), .damage = Get(other, var::bullet_hitpoints),
                                 .attacker = Get(other, var::bullet_id)});
                Hurt(self, other);
            });
        }
    }
}

// Walls and props do not stop the bullet: it breaks what breaks, frees a
// statue's ghost and shows a hidden door on its way through.
inline void TestLevelObjects(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(9);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kLevelObject))) return;
    player_bullet::TouchLevel(self, other, Get(self, var::bullet_dir));
}

}  // namespace compressor

ScriptValue* tsl_Script_BulletCompressorCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace compressor;
    Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    // The animation stands still until the first step starts it; otherwise the bullet would use up
    // part of its life before it is aimed and moving.
    Set(self, var::delta_image_speed, 0);
    frame.Line(7);
    // Set once: the bullet keeps the depth of where it was fired.
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(8);
    // The list must exist before the first target test. It is a ds_list, which GameMaker does not
    // free with the instance, so the Destroy script has to release it.
    Set(self, var::targets, BuiltinReal(self, other, builtin::ds_list_create));
    return result;
}

ScriptValue* tsl_Script_BulletCompressor(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace compressor;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The first step that is not paused only aims, shows and starts the bullet. It returns before
    // any movement or hit test, so flight begins one step later.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        Set(self, var::visible, 1);
        // The animation, and with it the bullet's life, starts here.
        Set(self, var::delta_image_speed, kAnimationSpeed);
        // The sprite is turned half round from the flight: a bullet_dir of 90 gives an image_angle
        // of 270.
        Set(self, var::image_angle, Get(self, var::bullet_dir) + 180);
        return result;
    }
    frame.Line(4);
    // Splits this step's distance into parts of at most 2 pixels, left in bullet_spd_part, so a
    // fast bullet cannot jump over a thin target. At speed 10 and dtr 1 that takes at least five
    // parts.
    const double parts = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * dtr});
    // The count is compared uncut, so 4.5 would run five parts, where bullet_frame's Parts would
    // cut it to four. Zero or less means no move and no tests. No hit, wall or range ends the loop
    // early.
    for (int32_t i = 0; Lt(i, parts); ++i) {
        // The tests move the frame's line on as far as 9, so it is set back before each move.
        frame.Line(4);
        const double part = Get(self, var::bullet_spd_part, i);
        const double dir = Get(self, var::bullet_dir);
        player_bullet::Move(self, other, part, dir);
        // Targets are tested before level objects, both at the position just reached, so a shot
        // hurts an enemy standing against a wall before it touches the wall.
        TestTargets(self, other, frame);
        TestLevelObjects(self, other, frame);
    }
    return result;
}

ScriptValue* tsl_Script_BulletCompressorDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace compressor;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Releases the targets list made in Create.
    player_bullet::FreeTargets(self, other);
    return result;
}

void tsl_Object_o_bullet_compressor_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletCompressorCreate(self, other);
}

void tsl_Object_o_bullet_compressor_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletCompressor(self, other);
}

// Other_7 is GameMaker's Animation End event. The step has no range test and never destroys the
// bullet, so its life is timed from here, by the animation that the first step started.
void tsl_Object_o_bullet_compressor_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_bullet_compressor_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletCompressorDestroy(self, other);
}
