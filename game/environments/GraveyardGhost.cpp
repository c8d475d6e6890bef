// The graveyard ghost a fire statue frees: it rises, looks every half second
// for the nearest creature it can see (enemies before static enemies before
// players on a tie), drifts to it through everything, strikes once, sinks and
// tells its statue it is gone. With nobody in sight it fades out where it
// hovers; when the players leave the level it fades away for good.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EnvironmentsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace graveyard_ghost {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

// Runs the ghost as a small state machine whose phase is its sprite: Create starts it rising, and
// GraveyardGhostEnd moves it on as animations end, from rising to hovering and from striking to
// sinking and removal. Until End sets appeared, the step tends only depth and shadow; after that
// it searches or chases. Search, Chase and Strike share target_id, target_type and target_dist,
// which are set and cleared together. start_search paces the search, and Alarm 0 raises it again.
constexpr int32_t kShadow = game::object::o_graveyard_ghost_shadow;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;  // the walls and blocks
constexpr double kRising = game::sprite::s_graveyard_ghost_rising, kStriking = game::sprite::s_graveyard_ghost_striking,
                 kSinking = game::sprite::s_graveyard_ghost_sinking,
                 kHovering = game::sprite::s_graveyard_ghost_hovering;
constexpr double kShowSprite = game::sprite::s_killedby_graveyard_ghost;
constexpr double kStrikeSound = game::sound::snd_graveyard_ghost_strike,
                 kAppearSounds[2] = {game::sound::snd_graveyard_ghost, game::sound::snd_graveyard_ghost_2},
                 kSoundPriority = 15;
constexpr double kSight = 100;       // pixels a target may be away
constexpr double kStrikeReach = 8;   // pixels at which the strike starts
constexpr double kPlayerReach = 30;  // a player further off at the strike's end is missed
constexpr double kKnock = 2.5, kKnockFade = 0.1;
constexpr double kNoTarget = -1, kFarAway = 999;

// Target and statue are kept as ids across steps and may be removed meanwhile, so Chase, Strike
// and the End script ask here before they read or write through one.
inline bool Alive(CInstance* self, CInstance* other, double id) { return effect_common::Live(self, other, id); }

inline void ShadowTakesAlpha(CInstance* self) {
    SetOf(int32_t(Get(self, var::shadow)), var::image_alpha, Get(self, var::image_alpha));
}

inline void ShadowScale(CInstance* self, double scale) {
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::image_xscale, scale);
    SetOf(shadow, var::image_yscale, scale);
}

// With points me and by at the shadow for the block, so instance_destroy, which gets no id here,
// removes the shadow and leaves the ghost.
inline void DestroyShadow(CInstance* self, CInstance* other) {
    CInstance* me = self;
    CInstance* by = other;
    With(me, by, int32_t(Get(self, var::shadow)), [&] {
        Value r;
        Builtin(me, by, r, builtin::instance_destroy);
    });
}

// The id must be cleared with the distance: Candidates takes kNoTarget as having no best yet, and
// an old id would keep its old distance in the contest. Searching is not resumed here; Chase
// raises start_search itself.
inline void DropTarget(CInstance* self) {
    Set(self, var::target_selected, 0);
    Set(self, var::target_id, kNoTarget);
    Set(self, var::target_type, 0);
    Set(self, var::target_dist, kFarAway);
    Set(self, var::delta_image_speed, 0.1);
}

// Nothing of the walls and blocks between (x1, y1) and (x2, y2), the caller excluded.
inline bool ClearLine(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
    // collision_line gives an id or noone, which is -4; as a truth value the negative number is
    // false, so no hit reads as clear.
    return !Truth(BuiltinReal(self, other, builtin::collision_line, x1, y1, x2, y2, kLevelObject, 0, 1));
}

// With Dtr() at 1 and hide_spd at 0.02 a full ghost is gone in about 50 steps. The floor at 0 lets
// the next fade-in begin exactly there.
inline void FadeOut(CInstance* self) {
    const double alpha = Get(self, var::image_alpha) - Get(self, var::hide_spd) * Dtr();
    Set(self, var::image_alpha, Lt(alpha, 0) ? 0 : alpha);
    ShadowTakesAlpha(self);
}

// The players are leaving: a player target is let go, a strike plays on, and
// otherwise the ghost fades and at nothing removes itself; its statue is not told.
inline void Leave(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(7);
    // If a strike at a player is already playing, it runs to its end with no target, and Strike
    // then returns without a hit.
    if (Eq(Get(self, var::target_type), 2)) DropTarget(self);
    frame.Line(8);
    // Only the striking sprite is spared: once the End script has turned it to sinking, the fade
    // goes on while the ghost sinks.
    if (Eq(Get(self, var::sprite_index), kStriking)) return;
    if (Gt(Get(self, var::image_alpha), 0)) {
        FadeOut(self);
        return;
    }
    frame.Line(9);
    DestroyShadow(self, other);
    Value r;
    Builtin(self, other, r, builtin::instance_destroy);
}

inline void Chase(CInstance* self, CInstance* other, Frame& frame) {
    Value r;
    frame.Line(11);
    const double target = Get(self, var::target_id);
    // A target gone meanwhile counts as one out of sight.
    const bool there = Alive(self, other, target);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // A missing target is given the ghost's own place so that nothing is read through its id. The
    // distance of 0 starts no strike, since the branch below tests there first.
    const double tx = there ? GetOf(int32_t(target), var::x) : x;
    const double ty = there ? GetOf(int32_t(target), var::y) : y;
    const double distance = there ? BuiltinReal(self, other, builtin::point_distance, x, y, tx, ty) : 0;
    if (there && ClearLine(self, other, x, y, tx, ty) && Lt(distance, kSight)) {
        frame.Line(12);
        // An unhide_spd of 0.1 brings the ghost back in about ten steps with Dtr() at 1. The sound
        // belongs to the fade-in and plays once, until the step's fade-out arms it again.
        if (Eq(Get(self, var::hide), 0) && Lt(Get(self, var::image_alpha), 1)) {
            const double alpha = Get(self, var::image_alpha) + Get(self, var::unhide_spd) * Dtr();
            Set(self, var::image_alpha, Gt(alpha, 1) ? 1 : alpha);
            ShadowTakesAlpha(self);
            if (Eq(Get(self, var::unhide_sound), 1)) {
                const double sound = BuiltinReal(self, other, builtin::choose, kAppearSounds[0], kAppearSounds[1]);
                settings::PlaySound(self, other, r,
                                    {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
                Set(self, var::unhide_sound, 0);
            }
        }
        frame.Line(13);
        if (Gt(distance, kStrikeReach)) {
            const double dir = BuiltinReal(self, other, builtin::point_direction, x, y, tx, ty);
            const double mx = BuiltinReal(self, other, builtin::lengthdir_x, 1 * Dtr(), dir);
            const double my = BuiltinReal(self, other, builtin::lengthdir_y, 1 * Dtr(), dir);
            Set(self, var::move_check_x, mx);
            Set(self, var::move_check_y, my);
            Set(self, var::x, x + mx);
            Set(self, var::y, y + my);
            Set(self, var::image_xscale, Ge(mx, 0) ? -1 : 1);
            Set(self, var::delta_image_speed, 0.2);
        } else if (Eq(Get(self, var::attack_start), 0)) {
            // attack_start is not cleared after this, so one ghost strikes once. The hit itself
            // waits for the animation's end; until then Chase keeps following a target that moves
            // out of reach.
            frame.Line(14);
            Set(self, var::sprite_index, kStriking);
            Set(self, var::image_index, 0);
            Set(self, var::delta_image_speed, 0.3);
            Set(self, var::attack_start, 1);
            settings::PlayNewSound(self, other, r, {.sound = kStrikeSound, .priority = kSoundPriority, .pitch = -1});
        }
        return;
    }
    frame.Line(15);
    // Once the strike has started the ghost keeps its target.
    if (Eq(Get(self, var::attack_start), 0)) {
        DropTarget(self);
        // Raised at once, so the next step that searches need not wait for the alarm.
        Set(self, var::start_search, 1);
    }
}

// One kind of candidate: each instance that sees the ghost, is near enough,
// is not dying (nor, for enemies, invincible) and is nearer than the best so far.
inline void Candidates(CInstance* ghost, CInstance* other, int32_t object, double kind, double dieState,
                       bool guarded) {
    if (!Truth(BuiltinReal(ghost, other, builtin::instance_exists, object))) return;
    const double gx = Get(ghost, var::x), gy = Get(ghost, var::y);
    CInstance* c = ghost;
    CInstance* by = other;
    // c and by become each candidate in turn while ghost keeps pointing at the searcher, so the
    // best so far carries over from one kind to the next.
    With(c, by, object, [&] {
        const double cx = Get(c, var::x), cy = Get(c, var::y);
        if (!ClearLine(c, by, cx, cy, gx, gy)) return;
        const double distance = BuiltinReal(c, by, builtin::point_distance, cx, cy, gx, gy);
        if (!Lt(distance, kSight)) return;
        if (Eq(Get(c, var::state), dieState)) return;
        if (guarded && Ne(Get(c, var::invincible), 0)) return;
        // Strictly nearer wins, so the earlier one stays on a tie: after an enemy at 40, a player
        // at 40 changes nothing and one at 39 takes over.
        if (!(Eq(Get(ghost, var::target_id), kNoTarget) || Gt(Get(ghost, var::target_dist), distance))) return;
        Set(ghost, var::target_id, double(c->id));
        Set(ghost, var::target_dist, distance);
        Set(ghost, var::target_type, kind);
    });
}

// The strike's hit, from the target towards the ghost.
inline void Strike(CInstance* self, CInstance* other) {
    const double target = Get(self, var::target_id);
    if (Eq(target, kNoTarget) || !Alive(self, other, target)) return;
    const int32_t t = int32_t(target);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double tx = GetOf(t, var::x), ty = GetOf(t, var::y);
    const double k = BuiltinReal(self, other, builtin::point_direction, tx, ty, x, y);
    const double damage = Get(self, var::damage);
    const double kind = Get(self, var::target_type);
    // For a player this is the ghost's own check on invincibility, as the search lets such players
    // through; an enemy may have become invincible since it was chosen.
    if (Ne(GetOf(t, var::invincible), 0)) return;
    Value r;
    if (Eq(kind, 0)) {
        combat::HitEnemy(self, other, r,
                         {.enemy = target, .damage = damage, .knock = kKnock, .fade = kKnockFade, .direction = k,
                          .alarm_on = 1, .attacker = -1});
    } else if (Eq(kind, 1)) {
        combat::HitStaticEnemy(
            self, other, r,
            {.enemy = target, .damage = damage, .splat = 1, .direction = k, .alarm_on = 0, .attacker = -1});
    } else if (Eq(kind, 2) && Lt(BuiltinReal(self, other, builtin::point_distance, x, y, tx, ty), kPlayerReach)) {
        // Read as Values rather than through Get, which yields a number, because the name is text.
        // The reach tested above holds for players alone: at 30 pixels or more the strike misses
        // them.
        Value name, sprite;
        Read(self, var::show_name.slot, *name);
        Read(self, var::show_sprite.slot, *sprite);
        combat::HitPlayer(self, other, r,
                          {.target = target, .damage = damage, .knock = kKnock, .fade = kKnockFade, .direction = k,
                           .cause = double(self->id), .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = -1});
    }
}

}  // namespace graveyard_ghost

ScriptValue* tsl_Script_GraveyardGhostCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace graveyard_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 2);
    frame.Line(4);
    Set(self, var::shadow, BuiltinReal(self, other, builtin::instance_create_depth, x, y + 2, 0, kShadow));
    ShadowScale(self, 0);
    frame.Line(5);
    Set(self, var::sprite_index, kRising);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.3);
    Set(self, var::image_xscale, BuiltinReal(self, other, builtin::choose, 1, -1));
    frame.Line(6);
    // statue_id starts at 0, so a statue that wants to hear of the ghost's end must write its own
    // id after Create has run.
    for (const VariableRefEntry* v : {&var::appeared, &var::target_selected, &var::target_type, &var::attack_start,
                                      &var::statue_id, &var::hide})
        Set(self, *v, 0);
    Set(self, var::start_search, 1);
    Set(self, var::target_id, kNoTarget);
    Set(self, var::target_dist, kFarAway);
    Set(self, var::damage, 2);
    Set(self, var::hide_spd, 0.02);
    Set(self, var::unhide_spd, 0.1);
    Set(self, var::unhide_sound, 1);
    Set(self, var::show_sprite, kShowSprite);
    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    Builtin(self, other, name, builtin::ds_map_find_value, map, "ghost");
    Write(self, var::show_name.slot, *name);
    return result;
}

ScriptValue* tsl_Script_GraveyardGhost(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace graveyard_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // A larger y gives a smaller depth, so a ghost lower on the screen is drawn in front: y 200
    // gives -198.
    Set(self, var::depth, -Get(self, var::y) + 2);
    frame.Line(4);
    const double sprite = Get(self, var::sprite_index);
    const double frameIndex = BuiltinReal(self, other, builtin::floor, Get(self, var::image_index));
    // Whole frames make the shadow grow and shrink in steps: rising frame 2 gives 0.5 and frame 4
    // gives 1, while sinking frame 3 gives 1 - 0.6 = 0.4.
    if (Eq(sprite, kRising))
        ShadowScale(self, frameIndex * 0.25);
    else if (Eq(sprite, kSinking))
        ShadowScale(self, 1 - frameIndex * 0.2);
    frame.Line(5);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::x, Get(self, var::x));
    SetOf(shadow, var::y, Get(self, var::y) + 2);
    frame.Line(6);
    if (Ne(Get(self, var::appeared), 1)) return result;
    if (Eq(GetGlobal(var::player_enter_next_level), 1)) {
        Leave(self, other, frame);
        return result;
    }
    frame.Line(10);
    if (Eq(Get(self, var::target_selected), 0)) {
        if (Eq(Get(self, var::start_search), 1)) {
            Value r;
            environments::GhostSearchForTarget(self, other, r);
            // The search runs once and then waits for Alarm 0, whether it found somebody or not.
            // With QfSpeed() at 60 the alarm is set to 30.
            Set(self, var::start_search, 0);
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.5), 0);
        }
    } else {
        Chase(self, other, frame);
    }
    frame.Line(16);
    // Comes after the search, so one that finds nobody starts the fade in the same step. At alpha
    // 0 the ghost stays and goes on searching.
    if (Eq(Get(self, var::hide), 1) && Gt(Get(self, var::image_alpha), 0)) {
        FadeOut(self);
        // The appear sound is due again at the next fade-in.
        if (Eq(Get(self, var::unhide_sound), 0)) Set(self, var::unhide_sound, 1);
    }
    return result;
}

// Expects target_id at kNoTarget, as Create and DropTarget leave it; otherwise the old target
// would compete with its old distance. The kinds 0, 1 and 2 are the ones Strike branches on, and
// the order of the calls decides ties.
ScriptValue* tsl_Script_GhostSearchForTarget(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace graveyard_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Candidates(self, other, kEnemy, 0, game::row::EnemyDieState, true);
    frame.Line(2);
    Candidates(self, other, kEnemyStatic, 1, game::row::EnemyStaticDieState, true);
    frame.Line(3);
    Candidates(self, other, kPlayer, 2, game::row::PlayerDieState, false);
    frame.Line(4);
    if (Ne(Get(self, var::target_id), kNoTarget)) {
        Set(self, var::target_selected, 1);
        Set(self, var::hide, 0);
    } else {
        Set(self, var::hide, 1);
    }
    return result;
}

// Hovering has no branch here, so that animation simply repeats until Chase starts a strike or
// Leave removes the ghost.
ScriptValue* tsl_Script_GraveyardGhostEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace graveyard_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kRising)) {
        Set(self, var::sprite_index, kHovering);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0.1);
        ShadowScale(self, 1);
        Set(self, var::appeared, 1);
    } else if (Eq(sprite, kStriking)) {
        frame.Line(2);
        Set(self, var::sprite_index, kSinking);
        Set(self, var::image_index, 0);
        Strike(self, other);
        frame.Line(3);
        // Every strike shakes the screen, a hit or not.
        SetGlobal(var::ss_amp, 3.5);
        SetGlobal(var::ss_f, 0.2);
    } else if (Eq(sprite, kSinking)) {
        frame.Line(4);
        // A statue that never named itself, or is gone, has nobody to tell.
        const double statue = Get(self, var::statue_id);
        if (Alive(self, other, statue)) SetOf(int32_t(statue), var::ghost_away, 0);
        DestroyShadow(self, other);
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}

ScriptValue* tsl_Script_GraveyardGhostAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // This can also fire during a chase; the flag then waits unused until the target is dropped.
    Set(self, var::start_search, 1);
    return result;
}
