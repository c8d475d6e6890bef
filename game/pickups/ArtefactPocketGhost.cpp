// The pocket ghost: it fades in at the room's edge, drifts straight at its
// player and strikes any living, non-invincible player it touches; once it
// has struck its own player, or that player is dead or leaving, it fades out.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_pocket_ghost {

namespace var = game::var;
namespace builtin = game::builtin;

// Serves twice: as the object the collision tests look for, and as the exact object index
// LivePlayer demands of an id.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kNoone = -4;
constexpr double kGhostSprite = game::sprite::s_artefacts_pocket_ghost_bullet_white;
constexpr double kCauseSprite = game::sprite::s_killedby_pocket_ghost;
constexpr double kNoticeSprite = game::sprite::s_pocket_ghost_picture;
constexpr double kNoticeSeconds = 4;
constexpr double kDamage = 999, kKnockback = 3, kKnockbackFade = 0.1;
// Alpha change per unit of delta time. At a delta of 1 the ghost needs six steps to reach 0.6 and
// about thirty to lose it again.
constexpr double kShownAlpha = 0.6, kFadeIn = 0.1, kFadeOut = 0.02;
// The state only moves forward, 0 to 1 to 2. Create sets the first, the step moves on to haunting
// once the alpha is full, and losing the player, striking it or leaving the level leads to the
// last, which ends in the ghost's destruction.
constexpr double kFadingIn = 0, kHaunting = 1, kFadingOut = 2;

// The live player an id names, or null.
inline CInstance* LivePlayer(double id) {
    // Written as a negated range so that NaN fails too. Values below 100000, such as noone (-4),
    // are refused, and the upper bound keeps the cast to int32_t defined.
    if (!(id >= 100000 && id < 2147483648.0)) return nullptr;
    CInstance* p = InstanceHash::Find(int32_t(id));
    // A marked instance counts as gone. The object index must match exactly, so an instance of a
    // child object is refused as well. Lives are not looked at here; callers test them.
    return p && !p->IsMarked() && p->objectIndex == kPlayer ? p : nullptr;
}

// One haunting step: toward the player, then the strike on whoever it touches.
inline void Haunt(CInstance* self, CInstance* other, double d, CInstance* target, script::Frame& frame) {
    using namespace script;
    Value r;
    frame.Line(6);
    double x = Get(self, var::x), y = Get(self, var::y);
    const double dir =
        BuiltinReal(self, other, builtin::point_direction, x, y, Get(target, var::x), Get(target, var::y));
    Set(self, var::dir, dir);
    // Directions run counter-clockwise from 0 at the right, so 90 up to just under 270 is the left
    // half. A player at 180 gives scale 1, one at 0 gives -1; straight up (90) counts as left,
    // straight down (270) as right.
    Set(self, var::image_xscale, Ge(dir, 90) && Lt(dir, 270) ? 1 : -1);
    frame.Line(7);
    const double spd = Get(self, var::spd);
    // The step is scaled by delta time: with spd 0.4, a delta of 1 moves 0.4 pixels and a delta of
    // 2 moves 0.8.
    x += BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir);
    y += BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::x, x);
    Set(self, var::y, y);
    // Read back so that the collision tests below use the position as the instance now holds it,
    // not the local sum.
    x = Get(self, var::x);
    y = Get(self, var::y);
    frame.Line(8);
    // The id is kept because the hit below may remove the player, after which the target pointer
    // must not be used. The check at the end looks the id up afresh.
    const double followId = double(target->id);
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kPlayer))) {
        // This yields a single instance, so when two players overlap the ghost at most one is
        // struck in this step.
        const double pid = BuiltinReal(self, other, builtin::instance_place, x, y, kPlayer);
        CInstance* p = LivePlayer(pid);
        // A dead or invincible player is passed through with no change of state, so the ghost
        // keeps haunting and can strike on a later step once the invincibility is over.
        if (p && Gt(Get(p, var::player_lives), 0) && Eq(Get(p, var::invincible), 0)) {
            frame.Line(9);
            Value name, sprite;
            Read(self, var::show_name.slot, *name);
            Read(self, var::show_sprite.slot, *sprite);
            // Measured from the struck player to the ghost, the reverse of the direction of
            // travel: a ghost to the player's right gives 0.
            const double toGhost =
                BuiltinReal(self, other, builtin::point_direction, Get(p, var::x), Get(p, var::y), x, y);
            // Taken before the hit, since p may no longer be valid after it.
            const double story = Get(p, var::story_id);
            combat::HitPlayer(self, other, r,
                              {.target = pid, .damage = kDamage, .knock = kKnockback, .fade = kKnockbackFade,
                               .direction = toGhost, .cause = double(self->id), .killed_by_name = name,
                               .killed_by_sprite = sprite, .attacker = -1});
            frame.Line(10);
            effects::SendToItemsEffect(
                self, other, r,
                {.side = story, .sprite = kNoticeSprite, .number = 0, .duration = Seconds(kNoticeSeconds), .merge = 0});
            frame.Line(11);
            // Only striking the followed player ends the haunt. After hitting anyone else the
            // ghost carries on toward its own player.
            if (Eq(pid, followId)) Set(self, var::state, kFadingOut);
        }
    }
    frame.Line(12);
    // Its player may have gone in the hit: a player no longer there ends the
    // haunt like a dead one.
    CInstance* still = LivePlayer(followId);
    // Tested on every haunting step, touch or not. The null test has to stand before the read of
    // the lives.
    if (Eq(GetGlobal(var::player_enter_next_level), 1) || !still || Le(Get(still, var::player_lives), 0))
        Set(self, var::state, kFadingOut);
}

}  // namespace pickups_pocket_ghost

ScriptValue* tsl_Script_PocketGhostCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace pickups_pocket_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::delta_image_speed, 0.15);
    // Picks a whole frame from 0 to 7, both included, so that several ghosts do not animate in
    // step.
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 7));
    // The ghost starts without a player. One has to be assigned before the first haunting step, or
    // that step sends it straight to the fade-out.
    Set(self, var::follow, kNoone);
    // Kept as it is set, though the haunt never waits for it.
    Set(self, var::can_follow, 0);
    Set(self, var::state, kFadingIn);
    Set(self, var::spd, 0.4);
    Set(self, var::dir, 0);
    Set(self, var::ghost_alpha, 0);
    // Slot 0 runs out after 0.8 seconds and leads to PocketGhostAlarm0, which sets can_follow.
    Set(self, var::delta_alarm, Seconds(0.8), 0);
    frame.Line(3);
    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    // The name is looked up once, here, and kept for the hit. A key absent from the map gives
    // undefined, which is stored as it comes.
    Builtin(self, other, name, builtin::ds_map_find_value, map, "pocket_ghost");
    Write(self, var::show_name.slot, *name);
    Set(self, var::show_sprite, kCauseSprite);
    return result;
}

ScriptValue* tsl_Script_PocketGhost(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_pocket_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    Value r;
    // One state a step: the step that ends the fade-in does not move yet, and
    // the step that ends the haunt does not fade yet.
    const double state = Get(self, var::state);
    if (Eq(state, kFadingIn)) {
        frame.Line(3);
        const double a = Get(self, var::ghost_alpha);
        // The test looks at the next value, so the alpha stops at exactly 0.6 whatever the delta:
        // from 0.5 with a delta of 2 the sum would be 0.7, and 0.6 is stored instead.
        if (Lt(a + kFadeIn * d, kShownAlpha)) {
            Set(self, var::ghost_alpha, a + kFadeIn * d);
        } else {
            Set(self, var::ghost_alpha, kShownAlpha);
            Set(self, var::state, kHaunting);
        }
    } else if (Eq(state, kHaunting)) {
        frame.Line(4);
        // A follow naming no live player counts as noone.
        CInstance* target = LivePlayer(Get(self, var::follow));
        if (!target) {
            frame.Line(5);
            Set(self, var::state, kFadingOut);
            return result;
        }
        Haunt(self, other, d, target, frame);
    } else if (Eq(state, kFadingOut)) {
        frame.Line(13);
        const double a = Get(self, var::ghost_alpha);
        // Tested before storing, so the alpha never goes below 0. From 0.01 with a delta of 1 the
        // result would be -0.01: it becomes 0 and the ghost is destroyed.
        if (Le(a - kFadeOut * d, 0)) {
            Set(self, var::ghost_alpha, 0);
            Builtin(self, other, r, builtin::instance_destroy);
        } else {
            Set(self, var::ghost_alpha, a - kFadeOut * d);
        }
    }
    return result;
}

ScriptValue* tsl_Script_PocketGhostAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_pocket_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::can_follow, 1);
    return result;
}

ScriptValue* tsl_Script_PocketGhostDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_pocket_ghost;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Subimage -1 means the instance's current image_index, so the animation set up in Create
    // shows through. The opacity comes from ghost_alpha, not image_alpha, and the white blend
    // leaves the sprite's colours alone.
    Builtin(self, other, r, builtin::draw_sprite_ext, kGhostSprite, -1, Get(self, var::x), Get(self, var::y),
            Get(self, var::image_xscale), Get(self, var::image_yscale), 0, 16777215, Get(self, var::ghost_alpha));
    return result;
}
