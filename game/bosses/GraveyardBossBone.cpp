// The graveyard boss's bones: each flies straight out, sinks a little into
// the wall or shield it strikes, turns back once towards the boss and is
// eaten when it comes near; on the way it hurts every moving player who has
// no shield of their own. The last bone of a throw leaves a trail of sparks.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"
#include "game/common/ProjectileOwner.h"

namespace graveyard_boss_bone {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::IrandomRange;

constexpr int32_t kSpark = game::object::o_graveyard_boss_bone_spark;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kSink = 8;            // how far past the strike point it turns back
constexpr double kEaten = 7;           // how near the boss it is eaten

// The test is made with the shape of self placed at x and y. The argument what may be an object
// kind, as for walls and shields, or one instance, as when a player is tested against this bone.
inline bool Meets(CInstance* self, CInstance* other, double x, double y, double what) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, what));
}

inline void Puff(CInstance* self, CInstance* other) {
    using namespace script;
    const double puffs = IrandomRange(self, other, 2, 3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double px = x + IrandomRange(self, other, -3, 3), py = y + IrandomRange(self, other, -3, 3);
        const int32_t puff = effect_common::Create(self, other, px, py, -999, kSmoke);
        SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.8));
    }
}

inline void Sparks(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // EmitBone sets special on the last bone of a throw; the others stop here.
    if (!Eq(Get(self, var::special), 1)) return;
    const double gone = BuiltinReal(self, other, builtin::point_distance, Get(self, var::last_spark_x),
                                    Get(self, var::last_spark_y), x, y);
    // The gap must be exceeded, not just reached. At 2.4 a step and a gap of 12, five steps make
    // exactly 12, so the spark comes on the sixth, at 14.4.
    if (!Gt(gone, Get(self, var::spark_dist))) return;
    const double sx = x + IrandomRange(self, other, -8, 8), sy = y + IrandomRange(self, other, -8, 8);
    const int32_t spark = effect_common::Create(self, other, sx, sy, Get(self, var::depth), kSpark);
    SetOf(spark, var::dir, Get(self, var::dir) + IrandomRange(self, other, -15, 15));
    // The next gap is measured from the bone itself and not from the scattered spark, so the
    // scatter doesn't affect the spacing.
    Set(self, var::last_spark_x, x);
    Set(self, var::last_spark_y, y);
    Set(self, var::spark_dist, IrandomRange(self, other, 10, 15));
}

// The first wall or shield met on the way out: it is where the bone sinks
// from; a shield shakes. Only once, however long it stays inside.
inline void Strike(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const bool shield = Meets(self, other, x, y, kShield);
    if (!(shield || Meets(self, other, x, y, kLevelObject)) || !Eq(Get(self, var::delay_go_back), 0)) return;
    // This both blocks a second strike and tells Fly to start measuring how far the bone has sunk.
    Set(self, var::delay_go_back, 1);
    Set(self, var::wait_dist_x, x);
    Set(self, var::wait_dist_y, y);
    if (shield) {
        // The overlap test says only that some shield was met; the one to shake has to be looked
        // up.
        const double found = BuiltinReal(self, other, builtin::instance_place, x, y, kShield);
        if (effect_common::Live(self, other, found)) SetOf(int32_t(found), var::vibrate_on, 1);
    }
    Puff(self, other);
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(
        self, other,
        {.sound =
             BuiltinReal(self, other, builtin::choose, game::sound::snd_graveyard_boss_bone_strike_1,
                         game::sound::snd_graveyard_boss_bone_strike_2, game::sound::snd_graveyard_boss_bone_strike_3),
         .priority = 13,
         .pitch = -1});
}

// Whether some shield is this player's own.
inline bool OwnsShield(CInstance* self, CInstance* other, double player) {
    using namespace script;
    // All shields are walked through, because ownership is recorded on the shield and not on the
    // player. The search ends at the first match.
    const int32_t shields = int32_t(effect_common::Count(self, other, kShield));
    for (int32_t i = 0; i < shields; ++i) {
        const double s = BuiltinReal(self, other, builtin::instance_find, kShield, i);
        if (effect_common::Live(self, other, s) && Eq(GetOf(int32_t(s), var::owner), player)) return true;
    }
    return false;
}

// Every moving, hurtable player the bone touches who has no shield is hurt;
// the bone flies on. Without a boss the hit names nobody: a blank name and
// no picture, which the results screen can show.
inline void HitPlayers(CInstance*& self, CInstance*& other, CInstance* boss) {
    using namespace script;
    // With rebinds self to each player, so the bone needs a pointer of its own for its direction
    // and the overlap test.
    CInstance* const bone = self;
    Value name, sprite;
    const double attacker = boss ? double(boss->id) : effect_common::kNoOne;
    projectile_owner::Look(self, other, attacker, name, sprite);
    With(self, other, effect_common::kPlayer, [&] {
        const double player = Get(self, var::id);
        if (OwnsShield(self, other, player)) return;
        // Asked from the player's side against this one bone, so other bones in the air don't
        // count.
        if (!Meets(self, other, Get(self, var::x), Get(self, var::y), double(bone->id))) return;
        // Players in any state other than moving are passed over, even when they are not
        // invincible.
        if (!Eq(Get(self, var::state), game::row::PlayerMoveState) || !Eq(Get(self, var::invincible), 0)) return;
        // A bone flying right, at 0, gives an angle from 150 to 210, which points back to where it
        // came from.
        const double from = Get(bone, var::dir) + 180 + IrandomRange(self, other, -30, 30);
        Value r;
        // The damage is double the base, as for the boss's roll: a base of 1 passes 2.
        combat::HitPlayer(self, other, r,
                          {.target = player, .damage = 2 * GetGlobal(var::mp_enemies_damage), .knock = 3, .fade = 0.1,
                           .direction = from, .cause = attacker, .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = GetGlobal(var::boss_id)});
        settings::PlayNewSound(
            self, other, {.sound = game::sound::snd_graveyard_boss_bone_hit_players, .priority = 15, .pitch = -1});
    });
}

// The boss the bone returns to: the first one, if any is left.
inline CInstance* Boss(CInstance* self, CInstance* other) {
    // A missing boss and one no longer live both give a null pointer, which the callers test
    // before using it.
    if (!effect_common::Exists(self, other, effect_common::kBoss)) return nullptr;
    const double id = script::BuiltinReal(self, other, builtin::instance_find, effect_common::kBoss, 0);
    return effect_common::Live(self, other, id) ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// One step of flight: move, then on the way out look for a strike and the turning point, then hurt
// players, then on the way back check for the boss. Both legs use the same movement; only dir and
// go_back tell them apart.
inline void Fly(CInstance*& self, CInstance*& other, double f) {
    using namespace script;
    // The step's time factor scales the distance: 2.4 at a factor of 1, and 1.2 at 0.5.
    const double spd = Get(self, var::spd) * f, dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd, dir));
    Set(self, var::depth, -Get(self, var::y) - 10);
    CInstance* boss = Boss(self, other);
    // Walls and shields are tested on the way out only, so nothing stops the bone on its way back.
    if (Eq(Get(self, var::go_back), 0)) {
        Sparks(self, other);
        Strike(self, other);
        // Strike sets the mark to the bone's own place, so this is 0 in the step of the strike. At
        // 2.4 a step it is 7.2 after three more and 9.6 after four, so the bone turns on the
        // fourth. Before any strike the mark is the starting place, which is why delay_go_back is
        // tested too.
        const double sunk = BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y),
                                        Get(self, var::wait_dist_x), Get(self, var::wait_dist_y));
        // A bone with no boss left to go back to sinks on.
        if (Eq(Get(self, var::delay_go_back), 1) && Ge(sunk, kSink) && boss) {
            Set(self, var::go_back, 1);
            // The aim is taken once, at the turn. The bone then keeps a straight line towards
            // where the boss stood and doesn't follow it.
            Set(self, var::dir,
                BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                            Get(boss, var::x), Get(boss, var::y)));
        }
    }
    // Players are hurt on both legs, and before the check for being eaten, so the bone can still
    // hit in its last step.
    HitPlayers(self, other, boss);
    if (!Eq(Get(self, var::go_back), 1) || !boss) return;
    const double near = BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y),
                                    Get(boss, var::x), Get(boss, var::y));
    // At 2.4 a step a bone heading for the boss can't jump across a circle of radius 7 between two
    // checks.
    if (!Lt(near, kEaten)) return;
    // The boss is told before the bone goes. BoneThrow reads the flag, and the end of the eat
    // strip then looks for bones still out.
    Set(boss, var::eat_bone, 1);
    effect_common::Destroy(self, other);
}

}  // namespace graveyard_boss_bone

ScriptValue* tsl_Script_GraveyardBossBoneCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_bone;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    // The inherited creation runs first, so the values set below have the last word.
    event_rows::Inherited(self, other);
    frame.Line(2);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, 0.5);
    // Makes the first step pass without movement, so the bone spends it at the place where it was
    // thrown.
    Set(self, var::first_time, 1);
    Set(self, var::dir, 0);
    Set(self, var::spd, 2.4);
    Set(self, var::wait_dist_x, x);
    Set(self, var::wait_dist_y, y);
    Set(self, var::delay_go_back, 0);
    Set(self, var::go_back, 0);
    Set(self, var::destroy_now, 0);
    Set(self, var::special, 0);
    // The first spark gap is counted from the starting place, so no spark appears right at the
    // boss.
    Set(self, var::last_spark_x, x);
    Set(self, var::last_spark_y, y);
    Set(self, var::spark_dist, IrandomRange(self, other, 10, 15));
    return result;
}

ScriptValue* tsl_Script_GraveyardBossBone(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_bone;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const double f = Dtr();
    if (HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
    } else {
        frame.Line(4);
        Fly(self, other, f);
    }
    frame.Line(8);
    // The dying boss sets this on its bones, and they vanish in smoke. An eaten bone is destroyed
    // in Fly and leaves none.
    if (Eq(Get(self, var::destroy_now), 1)) {
        effect_common::Destroy(self, other);
        Puff(self, other);
    }
    return result;
}

ScriptValue* tsl_Script_GraveyardBossBoneSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    Set(self, game::var::delta_image_speed, 0.15);
    // Sparks replaces this right after creation with the bone's direction, give or take 15.
    Set(self, game::var::dir, 0);
    Set(self, game::var::spd, 2);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossBoneSpark(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const double f = Dtr();
    if (HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    // The speed is read once, so this step moves at the old speed and the slowing below counts
    // from the next.
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * f, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * f, dir));
    frame.Line(4);
    // Raising 0.9 to the time factor keeps the slowing even at any step length: one step of 2
    // gives 0.81, the same as two steps of 1. From 2 it takes 22 steps of 1 to fall below 0.2, and
    // the spark then drifts on at that speed.
    if (Gt(spd, 0.2)) Set(self, var::spd, spd * BuiltinReal(self, other, builtin::power, 0.9, f));
    return result;
}
