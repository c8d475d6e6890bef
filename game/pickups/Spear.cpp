// The spear weapon's throw: flies straight in parts of at most 2 pixels,
// hurts the players it passes who are in their move state (never its
// thrower), sticks in the first wall with a wobble and lies there until a
// player without a spear walks over it and takes it back.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_spear {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_spear_shadow;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr double kNoOne = -4;
constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kAbilityState = game::row::PlayerAbilityState;
constexpr double kShadowSprite = game::sprite::s_spear_shadow_2, kPickedSprite = game::sprite::s_spear_outline;
constexpr double kHitSound = game::sound::snd_spear_bomb_hit, kTakeSound = game::sound::snd_spear_take;
constexpr int32_t kPushOut = 8;

// True when the calling instance's mask would meet `what` at (x, y); `what` may be an object, for
// any instance of it, or one instance's id.
inline bool Touches(CInstance* self, CInstance* other, double x, double y, double what) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, what));
}

// Ends the flight at the current spot. It runs once per throw, because it clears bullet_speed and
// the step calls it only while that is not 0.
inline void Stick(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::bullet_dir);
    if (Touches(self, other, x, y, kDestruct)) {
        const double hit = BuiltinReal(self, other, builtin::instance_place, x, y, kDestruct);
        if (!Eq(hit, kNoOne)) Builtin(self, other, r, builtin::instance_destroy, hit);
    }
    if (Eq(GetGlobal(var::world_number), 1) && Touches(self, other, x, y, kStatue)) {
        const double statue = BuiltinReal(self, other, builtin::instance_place, x, y, kStatue);
        const int32_t st = Real_ToInt32(statue);
        // A statue gives up its ghost only while it has one that is not already away; the ghost's
        // first_dir is set against the flight, so a spear flying at 0 gives 180.
        if (!Eq(statue, kNoOne) && Eq(GetOf(st, var::with_ghost), 1) && Eq(GetOf(st, var::ghost_away), 0)) {
            SetOf(st, var::release_ghost, 1);
            SetOf(st, var::first_dir, dir + 180);
        }
    }
    // Zero speed is the mark of a stuck spear: from here on the step tests for a taker where it
    // tested for players to hurt.
    Set(self, var::bullet_speed, 0);
    SetOf(Real_ToInt32(Get(self, var::shadow)), var::visible, 1);
    Set(self, var::delta_image_speed, 0.4);
    const double puffs = BuiltinReal(self, other, builtin::choose, 2, 3);
    for (int32_t i = 0; Lt(i, puffs); ++i)
        Builtin(self, other, r, builtin::instance_create_depth,
                x + BuiltinReal(self, other, builtin::lengthdir_x, 5, dir),
                y - 3 + BuiltinReal(self, other, builtin::lengthdir_y, 5, dir), -999, kSmokeSmall);
    SetGlobal(var::ss_amp, 1.2);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(self, other, r, {.sound = Get(self, var::bullet_sound), .priority = 11, .pitch = -1});
}

// Runs for each part of the flight and neither stops the spear nor records whom it hit, so a
// player still touched at the next part is spared only by their state or invincible.
inline void HurtInFlight(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Touching its thrower at the same time spares everyone.
    if (!Touches(self, other, x, y, kPlayer) || Touches(self, other, x, y, Get(self, var::bullet_id))) return;
    const double p = BuiltinReal(self, other, builtin::instance_place, x, y, kPlayer);
    if (Eq(p, kNoOne)) return;
    const int32_t pi = Real_ToInt32(p);
    if (!Eq(GetOf(pi, var::state), kMoveState) || !Eq(GetOf(pi, var::invincible), 0)) return;
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kHitSound, .priority = 10, .pitch = -1});
    const double from = BuiltinReal(self, other, builtin::point_direction, Get(self, var::dist_start_x),
                                    Get(self, var::dist_start_y), GetOf(pi, var::x), GetOf(pi, var::y));
    // The angle from the throw's start to the player, turned half round, so it points from the
    // player back to that start: thrown at (0, 0) and hitting at (100, 0), 0 becomes 180. The sum
    // is made in single precision, and it is not wrapped at 360.
    const double dir = double(float(from) + 180.0f);
    combat::HitPlayer(self, other, r,
                      {.target = p, .damage = Get(self, var::bullet_hitpoints),
                       .knock = Get(self, var::player_hit_knockoff), .fade = Get(self, var::player_hit_knockoff_fade),
                       .direction = dir, .cause = Get(self, var::bullet_id), .killed_by_name = -1,
                       .killed_by_sprite = -1, .attacker = -1});
}

// True when a player took the spear (the spear is gone then).
inline bool TakenBack(CInstance* self, CInstance* other) {
    using namespace script;
    const double spear = self->id;
    double taker = kNoOne;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        // The return ends only this player's visit, so the first fitting player in the loop's
        // order keeps the spear and later ones are passed over.
        if (!Eq(taker, kNoOne)) return;
        const double state = Get(s, var::state);
        if (!Eq(state, kMoveState) && !Eq(state, kAbilityState)) return;
        if (!Eq(Get(s, var::got_spear), 0)) return;
        if (Touches(s, o, Get(s, var::x), Get(s, var::y), spear)) taker = s->id;
    });
    if (Eq(taker, kNoOne)) return false;
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kTakeSound, .priority = 11, .pitch = -1});
    const int32_t view = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                  Get(self, var::y) - 15, Get(self, var::depth) - 5, kGunView));
    SetOf(view, var::sprite_index, kPickedSprite);
    SetOf(Real_ToInt32(taker), var::got_spear, 1);
    // The shadow goes first, as its id is read from the spear's own variable; after the second
    // destroy the caller must leave the step without touching either.
    Builtin(self, other, r, builtin::instance_destroy, Get(self, var::shadow));
    Builtin(self, other, r, builtin::instance_destroy);
    return true;
}

}  // namespace pickups_spear

ScriptValue* tsl_Script_SpearCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_spear;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    for (const VariableRefEntry* v : {&var::bullet_id, &var::bullet_speed, &var::bullet_dir, &var::bullet_hitpoints,
                                      &var::player_hit_knockoff, &var::player_hit_knockoff_fade, &var::bullet_count,
                                      &var::bullet_number})
        Set(self, *v, 0);
    // Not 0 like the rest, since 0 can be a real sound's index.
    Set(self, var::bullet_sound, -1);
    frame.Line(3);
    Set(self, var::first_time, 1);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Kept for HurtInFlight, which takes the direction of a hit from the throw's start, not from
    // where the spear is.
    Set(self, var::dist_start_x, x);
    Set(self, var::dist_start_y, y);
    frame.Line(4);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, x, y + 2, 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(Real_ToInt32(shadow), var::sprite_index, kShadowSprite);
    SetOf(Real_ToInt32(shadow), var::visible, 0);
    frame.Line(5);
    Set(self, var::stop, 0);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    // Hidden because its direction is still 0 here; the first step turns it and shows it.
    Set(self, var::visible, 0);
    return result;
}

ScriptValue* tsl_Script_Spear(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_spear;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Smaller depths are drawn in front, so a spear lower on the screen covers one higher up: y
    // 100 gives -104, y 200 gives -204. It uses the y from before this step's move.
    Set(self, var::depth, -Get(self, var::y) - 4);
    frame.Line(4);
    const int32_t shadow = Real_ToInt32(Get(self, var::shadow));
    if (Eq(Get(self, var::first_time), 1)) {
        // Shown and turned along its flight; it moves from the next step on.
        Set(self, var::visible, 1);
        Set(self, var::image_angle, Get(self, var::bullet_dir) + 180);
        SetOf(shadow, var::image_angle, Get(self, var::bullet_dir) + 180);
        Set(self, var::first_time, 0);
        return result;
    }
    frame.Line(5);
    // CheckBulletSpeed splits this step's distance into bullet_spd_part and returns the number of
    // parts. A lying spear is taken back only inside the loop below, so one part is needed even
    // when the distance is 0.
    const int32_t parts =
        Real_ToInt32(weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * Dtr()}));
    const double dir = Get(self, var::bullet_dir);
    for (int32_t i = 0; i < parts && i < kArrayRowStride; ++i) {
        frame.Line(6);
        const double part = Get(self, var::bullet_spd_part, i);
        Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, part, dir));
        Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, part, dir));
        frame.Line(7);
        // The wall is tested before the players, so a part that ends in a wall hurts nobody; the
        // speed test keeps a stuck spear, which may still touch the wall, from sticking again.
        if (!Eq(Get(self, var::bullet_speed), 0) &&
            Touches(self, other, Get(self, var::x), Get(self, var::y), kLevelObject)) {
            Stick(self, other);
            break;
        }
        frame.Line(8);
        // Once levelend is set the spear still flies and sticks, but it hurts nobody and cannot be
        // taken.
        if (!Eq(GetGlobal(var::levelend), 0)) continue;
        if (!Eq(Get(self, var::bullet_speed), 0))
            HurtInFlight(self, other);
        else if (TakenBack(self, other))
            return result;
    }
    frame.Line(9);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, Get(self, var::shadow)))) {
        SetOf(shadow, var::x, Get(self, var::x));
        SetOf(shadow, var::y, Get(self, var::y) + 2);
        SetOf(shadow, var::image_angle, Get(self, var::image_angle));
    }
    frame.Line(10);
    // Backs out of the wall against the flight, a pixel at a time, in the same step in which it
    // stuck. Buried 3 pixels deep, it moves on the first three tests and the other five change
    // nothing; deeper than 8, it stays partly inside. The shadow catches up in the next step.
    if (Eq(Get(self, var::bullet_speed), 0) && Eq(Get(self, var::stop), 0)) {
        for (int32_t k = 0; k < kPushOut; ++k)
            if (Touches(self, other, Get(self, var::x), Get(self, var::y), kLevelObject)) {
                Set(self, var::x, Get(self, var::x) - BuiltinReal(self, other, builtin::lengthdir_x, 1, dir));
                Set(self, var::y, Get(self, var::y) - BuiltinReal(self, other, builtin::lengthdir_y, 1, dir));
            }
        Set(self, var::stop, 1);
    }
    return result;
}

// Leaves bullet_speed and stop alone, so the spear can still be taken back.
ScriptValue* tsl_Script_SpearEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The wobble plays once; the spear rests on its first frame.
    script::Set(self, game::var::delta_image_speed, 0);
    script::Set(self, game::var::image_index, 0);
    return result;
}
