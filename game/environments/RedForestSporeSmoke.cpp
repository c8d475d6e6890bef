// The red forest's toxic smoke: a cloud puffs up, drifts and turns, stays a
// while, then fades away. While it is thick it poisons one player standing in
// it (after a few breaths) and hurts the enemies, static enemies and bosses it
// touches. Spores make long-lived clouds; anything else (the poison gun) makes
// short ones.
#include <cmath>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace red_forest_spore_smoke {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;
using namespace effect_common;

// Create leaves a cloud at a tenth of its size with no spore and no owner; a spore writes its id
// in afterwards. The step then runs in a fixed order: pause, one-time setup, growth, ageing and
// fading, harm, movement, removal. Harm works out the credit once per step and hands it to the
// player pass and the enemy pass. The cloud's own progress is kept on the cloud, but the breath
// count is kept on the player, so several clouds add to one count.
constexpr double kSporeIcon = game::sprite::s_killedby_spore_cloud, kOtherIcon = game::sprite::s_killedby_poison_cloud,
                 kToxicSubstanceIcon = game::sprite::s_toxic_substance_picture;
constexpr double kEggSkin = 7;
constexpr double kAbilityState = game::row::PlayerAbilityState;
constexpr double kEnemyHitState = game::row::EnemyHitState, kStaticHitState = game::row::EnemyStaticHitState;
// Harm ends well before the cloud goes. Fading from alpha 1 by 0.02 a step with d at 1, it stops
// hurting after about 35 steps and is destroyed after about 50.
constexpr double kHarmfulAlpha = 0.3, kGoneAlpha = 0.01;

// Who a hit is credited to: the cloud's owner while it lives, else nobody
// (-1) for enemies and bosses and the cloud itself for players.
struct Source {
    double owner = -1;
    double forPlayer = -1;
};
inline Source SourceOf(CInstance* self, CInstance* other) {
    Source s;
    const double owner = Get(self, var::owner);
    if (Live(self, other, owner)) s.owner = owner;
    // For an owner that is gone, owner stays -1, and a player's hit then names the cloud's own id.
    s.forPlayer = s.owner >= 0 ? s.owner : double(self->id);
    return s;
}

inline void HurtPlayer(CInstance* self, CInstance* other, const Source& source) {
    Value r;
    const double found =
        BuiltinReal(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), kPlayer);
    // instance_place gives back a single instance, so a cloud treats at most one player per step.
    // When it finds none, the result is below the first instance id and no lookup is made.
    CInstance* p = found >= kFirstInstanceId ? InstanceHash::Find(int32_t(found)) : nullptr;
    if (!p) return;
    const int32_t number = int32_t(Get(p, var::player_number));
    // These exits come before the breath count, so a protected player's timer is left as it
    // stands, neither raised nor cleared.
    if (Ne(GetGlobal(var::inv_gas_mask, number), 0) || Eq(Get(p, var::skin), kEggSkin) ||
        !Gt(Get(p, var::player_lives), 0) || Ne(Get(p, var::invincible), 0))
        return;
    if (Eq(Get(p, var::state), kAbilityState) && Eq(Get(p, var::ability), 0)) return;  // sliding through
    const double timer = Get(p, var::toxic_damage_timer);
    // The count must pass the maximum, not just reach it: from 0 with a maximum of 3, four steps
    // raise it to 4 and the fifth one hits. Two clouds over the same player get there in about
    // half the steps.
    if (!Gt(timer, Get(p, var::toxic_damage_timer_max))) {
        // One breath per cloud per step, whatever the frame time.
        Set(p, var::toxic_damage_timer, timer + 1);
        return;
    }
    double damage = 1;
    if (Eq(GetGlobal(var::artefact_toxic_substance, number), 1)) {
        damage = 3;
        effects::SendToItemsEffect(self, other, r,
                                   {.side = Get(p, var::story_id), .sprite = kToxicSubstanceIcon, .number = 0,
                                    .duration = 4 * QfSpeed(), .merge = 0});
    }
    Value name, sprite;
    Read(self, var::show_name.slot, *name);
    Read(self, var::show_sprite.slot, *sprite);
    const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                   Get(p, var::x), Get(p, var::y));
    combat::HitPlayer(self, other, r,
                      {.target = found, .damage = damage, .knock = -1, .fade = 0, .direction = dir,
                       .cause = source.forPlayer, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = -1});
}

// Whether a walking or static enemy may take the cloud's hit this step.
inline bool EnemyTakes(CInstance* e, CInstance* other, CInstance* cloud, double hitState) {
    // x1 to y2 are offsets from the enemy's position: at x 100 with x1 -8 and x2 8, the box spans
    // 92 to 108. The test looks for this one cloud's id, so other clouds do not count.
    const double ex = Get(e, var::x), ey = Get(e, var::y);
    const double touched =
        BuiltinReal(e, other, builtin::collision_rectangle, ex + Get(e, var::x1), ey + Get(e, var::y1),
                    ex + Get(e, var::x2), ey + Get(e, var::y2), double(cloud->id), 1, 0);
    return touched >= kFirstInstanceId && Gt(Get(e, var::enemy_lives), 0) && Ne(Get(e, var::state), hitState) &&
           Eq(Get(e, var::damage_alarm_on), 0) && Eq(Get(e, var::invincible), 0);
}

inline void HurtOthers(CInstance* self, CInstance* other, const Source& source) {
    // With rebinds s and o to each target in turn, so the cloud is kept under a name of its own
    // and its position is read beforehand. A return inside a body skips that target only.
    CInstance* cloud = self;
    const double cx = Get(self, var::x), cy = Get(self, var::y);
    CInstance* s = self;
    CInstance* o = other;
    Value r;
    With(s, o, kEnemy, [&] {
        if (!EnemyTakes(s, o, cloud, kEnemyHitState)) return;
        // The direction runs from the enemy to the cloud, the reverse of the one HurtPlayer
        // passes.
        const double dir = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y), cx, cy);
        combat::HitEnemy(s, o, r,
                         {.enemy = double(s->id), .damage = 1, .knock = -1, .fade = 0, .direction = dir, .alarm_on = 1,
                          .attacker = source.owner});
    });
    With(s, o, kEnemyStatic, [&] {
        if (!EnemyTakes(s, o, cloud, kStaticHitState)) return;
        const double dir = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y), cx, cy);
        combat::HitStaticEnemy(s, o, r,
                               {.enemy = double(s->id), .damage = 1, .splat = 0, .direction = dir, .alarm_on = 1,
                                .attacker = source.owner});
    });
    // Bosses are tested by their collision mask instead of a box, and have their own conditions:
    // lives left, no running damage alarm and can_take_damage at 1.
    With(s, o, kBoss, [&] {
        const double touched = BuiltinReal(s, o, builtin::place_meeting, Get(s, var::x), Get(s, var::y),
                                           double(cloud->id));
        if (!Truth(touched) || !Gt(Get(s, var::boss_lives), 0) || Ne(Get(s, var::damage_alarm_on), 0) ||
            Ne(Get(s, var::can_take_damage), 1))
            return;
        combat::HitBoss(s, o, r, {.boss = double(s->id), .damage = 1, .attacker = source.owner});
        // The boss's own code clears it: one hit per cooldown.
        Set(s, var::damage_alarm_on, 1);
    });
}

}  // namespace red_forest_spore_smoke

ScriptValue* tsl_Script_RedForestSporeSmokeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace red_forest_spore_smoke;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::smoke_spd, RandomRange(self, other, 0.06, 0.15));
    Set(self, var::smoke_dir, Irandom(self, other, 360));
    // Both turns are drawn before one is chosen, so each cloud uses up the same number of random
    // draws.
    const double turnA = RandomRange(self, other, 0.05, 0.15), turnB = RandomRange(self, other, -0.05, -0.15);
    Set(self, var::smoke_rotation, BuiltinReal(self, other, builtin::choose, turnA, turnB));
    Set(self, var::smoke_a_spd, 0.02);
    Set(self, var::disappear_frame, IrandomRange(self, other, 300, 400));
    Set(self, var::frame, 0);
    Set(self, var::add_depth, 0);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_redforest_spore_smoke_2,
                    game::sprite::s_redforest_spore_smoke_dust_swamp_2,
                    game::sprite::s_redforest_spore_smoke_dust_swamp_3));
    Set(self, var::appeared, 0);
    Set(self, var::image_xscale, 0.1);
    Set(self, var::image_yscale, 0.1);
    // -1 marks a cloud with no spore; the first step tests for exactly this value.
    Set(self, var::spore_id, -1);
    frame.Line(3);
    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    Builtin(self, other, name, builtin::ds_map_find_value, map, "toxic_fumes");
    Write(self, var::show_name.slot, *name);
    Set(self, var::show_sprite, kSporeIcon);
    Set(self, var::first_time, 1);
    Set(self, var::owner, -1);
    return result;
}

ScriptValue* tsl_Script_RedForestSporeSmoke(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace red_forest_spore_smoke;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    const double d = Dtr();
    frame.Line(3);
    // Done once: a repeat would shorten the life again at every step.
    if (Eq(Get(self, var::first_time), 1)) {
        if (Ne(Get(self, var::spore_id), -1)) {
            Set(self, var::show_sprite, kSporeIcon);
        } else {
            // Not a spore's: a short-lived cloud with its own picture.
            Set(self, var::show_sprite, kOtherIcon);
            // A drawn life of 300 becomes 90, and 400 becomes 120.
            Set(self, var::disappear_frame, Get(self, var::disappear_frame) * 0.3);
        }
        Set(self, var::first_time, 0);
    }
    frame.Line(4);
    if (Eq(Get(self, var::appeared), 0)) {
        // With d at 1 the scale goes 0.3, 0.5, 0.7 and snaps to 1 on reaching 0.9. Until then the
        // return below keeps the cloud from ageing, moving or hurting.
        const double scale = Get(self, var::image_xscale) + 0.2 * d;
        if (Lt(scale, 0.9)) {
            Set(self, var::image_xscale, scale);
            Set(self, var::image_yscale, scale);
        } else {
            Set(self, var::image_xscale, 1);
            Set(self, var::image_yscale, 1);
            Set(self, var::appeared, 1);
        }
        return result;
    }
    frame.Line(5);
    const double age = Get(self, var::frame) + d;
    Set(self, var::frame, age);
    double alpha = Get(self, var::image_alpha);
    double spd = Get(self, var::smoke_spd);
    if (Gt(age, Get(self, var::disappear_frame))) {
        alpha -= Get(self, var::smoke_a_spd) * d;
        Set(self, var::image_alpha, alpha);
        // Raising to the power d keeps the slowing even across frame times: two steps at d 1 and
        // one step at d 2 both leave about 0.935 of the speed.
        spd *= CrMath_Pow(0.967, d);
        Set(self, var::smoke_spd, spd);
    }
    frame.Line(6);
    if (Gt(alpha, kHarmfulAlpha)) {
        const Source source = SourceOf(self, other);
        HurtPlayer(self, other, source);
        // Any value but 0 here spares enemies and bosses; players have already been dealt with.
        if (Eq(GetGlobal(var::artefact_small_spore), 0)) HurtOthers(self, other, source);
    }
    frame.Line(7);
    const double dir = Get(self, var::smoke_dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir));
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::smoke_rotation) * d);
    frame.Line(8);
    // Removal comes last, after the final reads and writes on the cloud.
    if (Le(Get(self, var::image_alpha), kGoneAlpha)) Destroy(self, other);
    return result;
}
