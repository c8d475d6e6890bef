// The railgun's beam: on its first unpaused step it marches pixel by pixel
// from where it was made until its tip meets a target or a wall, hits that
// one target, sounds once and leaves an explosion at the tip; afterwards it
// only fades (the tail runs to the tip, the core narrows, the wavy trail
// straightens) and ends when the tail reaches the tip. Also the explosion's
// own animation end.
#include <cstdint>
#include <cstring>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GunsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace railgun {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kExplosion = game::object::o_railgun_explosion;
constexpr double kMoveState = game::row::PlayerMoveState;
// No room is this wide: a march this long found a gap in the walls and ends
// there as at a wall.
constexpr double kLongestMarch = 1000;

using effect_common::LengthX;
using effect_common::LengthY;
// The selector may be an object index or one instance's id, as collision_point takes either. The
// closing 1.0 leaves the calling beam itself out of the search.
inline bool Finds(CInstance* self, CInstance* other, double x, double y, double selector, bool precise) {
    return Truth(BuiltinReal(self, other, builtin::collision_point, x, y, selector, precise ? 1.0 : 0.0, 1.0));
}
inline bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return Truth(BuiltinReal(self, other, builtin::instance_exists, object));
}

// An enemy (or static enemy) nearest to the tip that is alive, hurtable and
// has the tip inside its hit box; its id, or -1.
double LiveEnemyAt(CInstance* self, CInstance* other, double x, double y, int32_t object) {
    // instance_nearest gives noone when there is no instance, and the fields read below need a
    // real one, so existence is settled first.
    if (!Exists(self, other, object)) return -1;
    const double e = script::BuiltinReal(self, other, builtin::instance_nearest, x, y, object);
    const auto s = int32_t(e);
    // Just the nearest one is judged: if it is dead or invincible the answer is -1, even when
    // another enemy further off also covers the tip.
    if (!(Gt(GetOf(s, var::enemy_lives), 0) && Eq(GetOf(s, var::invincible), 0))) return -1;
    const double ex = GetOf(s, var::x), ey = GetOf(s, var::y);
    // x1, y1, x2 and y2 are offsets from the enemy's position: at x 100 with x1 -6 and x2 6, the
    // box spans 94 to 106.
    const bool inside = Truth(BuiltinReal(self, other, builtin::point_in_rectangle, x, y, ex + GetOf(s, var::x1),
                                          ey + GetOf(s, var::y1), ex + GetOf(s, var::x2), ey + GetOf(s, var::y2)));
    return inside ? e : -1;
}

// The trail: point j lies j pixels from (fromX, fromY), turned off the beam
// by a wave that dies away along it and flattens as `flatten` grows.
void Trail(CInstance* self, CInstance* other, double fromX, double fromY, double flatten) {
    const double distance = Get(self, var::distance);
    const double dir = Get(self, var::bullet_dir);
    // On the first call flatten equals distance, so the two cancel and the widest turn is 250 / (j
    // + 1) degrees whatever the beam's length: 25 degrees at j = 9. At j = 0 the sine is 0. The
    // march adds at least 1 to distance before any call, so flatten is not zero.
    for (int32_t j = 0; Lt(j, distance); ++j) {
        // The wave's sine is the built-in's, in float precision.
        const double w =
            BuiltinReal(self, other, builtin::sin, j * 0.25) * (distance / (j + 1)) * (300 / flatten) / 1.2;
        // Row j holds the point's x in column 0 and its y in column 1. Each call overwrites the
        // same rows, and the draw script reads them by the same index.
        Set(self, var::magic_spark, fromX + LengthX(self, other, j, dir + w), Element(j, 0));
        Set(self, var::magic_spark, fromY + LengthY(self, other, j, dir + w), Element(j, 1));
    }
}

// The first unpaused step: the march, the one hit, the sound, the trail and
// the explosion.
void Trace(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(3);
    double target = -1;
    bool wall = false;
    const double dir = Get(self, var::bullet_dir);
    const double startX = Get(self, var::dist_start_x), startY = Get(self, var::dist_start_y);
    const double shooter = Get(self, var::bullet_id);
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    double endX = 0, endY = 0;
    do {
        // The step comes before the tests, so the first pixel looked at is one ahead of the start,
        // not the start itself. The count lives in the instance because the trail, the fade and
        // the drawing all need the final length.
        const double distance = Get(self, var::distance) + 1;
        Set(self, var::distance, distance);
        endX = startX + LengthX(self, other, distance, dir);
        endY = startY + LengthY(self, other, distance, dir);
        Set(self, var::end_x, endX);
        Set(self, var::end_y, endY);
        // Targets first: a target and a wall at one pixel both take effect.
        if (tournament) {
            const double p = script::BuiltinReal(self, other, builtin::instance_nearest, endX, endY, kPlayer);
            const auto s = int32_t(p);
            // Only the player nearest to the tip counts, and never the shooter.
            if (Ne(GetOf(s, var::id), shooter) && Eq(GetOf(s, var::state), kMoveState) &&
                Eq(GetOf(s, var::invincible), 0) && Finds(self, other, endX, endY, p, false)) {
                Set(self, var::target_found, 1);
                target = p;
            }
        } else {
            // The order decides who is hit when several overlap at one pixel: boss, then enemy,
            // then static enemy. target_found makes the first match stick. A boss is tested by its
            // precise mask, the other two by their own hit boxes.
            if (Eq(Get(self, var::target_found), 0) && Exists(self, other, kBoss)) {
                const double b = script::BuiltinReal(self, other, builtin::instance_nearest, endX, endY, kBoss);
                if (Gt(GetOf(int32_t(b), var::boss_lives), 0) && Finds(self, other, endX, endY, b, true)) {
                    Set(self, var::target_found, 1);
                    target = b;
                }
            }
            for (int32_t object : {kEnemy, kEnemyStatic}) {
                if (Ne(Get(self, var::target_found), 0)) break;
                const double e = LiveEnemyAt(self, other, endX, endY, object);
                if (e >= 0) {
                    Set(self, var::target_found, 1);
                    target = e;
                }
            }
        }
        // Breakables, statues and doors are looked for just where the tip also meets a level
        // object. This whole block runs for a pixel that has already found a target too, so the
        // wall's effects are not lost.
        if (Finds(self, other, endX, endY, kLevelObject, false)) {
            if (Finds(self, other, endX, endY, kDestruct, false)) {
                // instance_nearest measures to origins, so the tip is moved 8 up and left before
                // the search. With the tip at (108, 58) the search starts from (100, 50), and a
                // breakable with its origin there wins at distance 0.
                const double d =
                    script::BuiltinReal(self, other, builtin::instance_nearest, endX - 8, endY - 8, kDestruct);
                player_bullet::Break(self, other, int32_t(d), Get(self, var::bullet_dir));
            }
            if (Eq(GetGlobal(var::world_number), 1) && Finds(self, other, endX, endY, kStatue, false)) {
                const double s =
                    script::BuiltinReal(self, other, builtin::instance_nearest, endX - 8, endY - 8, kStatue);
                // The ghost is sent the opposite way to the beam, while a breakable above gets the
                // beam's own direction.
                player_bullet::FreeGhost(self, other, int32_t(s), Get(self, var::bullet_dir) + 180);
            }
            if (Finds(self, other, endX, endY, kDoor, false)) {
                // collision_point returns the id of the door under the tip, so unlike the
                // breakable and the statue no nearest search is needed.
                const double r =
                    BuiltinReal(self, other, builtin::collision_point, endX, endY, kDoor, 0.0, 1.0);
                player_bullet::RevealDoor(int32_t(r));
            }
            wall = true;
        }
        // Without this the loop would have no way out on a line that meets nothing. target_found
        // stays 0, so such a beam takes the environment sound and hits nobody.
        if (!wall && Eq(Get(self, var::target_found), 0) && Ge(Get(self, var::distance), kLongestMarch)) wall = true;
    } while (!wall && Ne(Get(self, var::target_found), 1));

    // When a target and a wall share the last pixel, the target wins the choice of sound.
    const bool found = Eq(Get(self, var::target_found), 1);
    player_bullet::Sound(self, other, found ? Get(self, var::bullet_sound) : Get(self, var::bullet_environment_sound));
    if (found) {
        const double hitpoints = Get(self, var::bullet_hitpoints);
        // The hit direction points from the target back along the beam: a beam flying at 30 passes
        // 210. The sum is not wrapped, so 270 passes 450.
        const double back = dir + 180;
        Value name;
        // The hit call is picked by the exact name of the target's own object. A target with any
        // other name, bosses included, goes to the can_take_damage test at the end of the chain.
        Builtin(self, other, name, builtin::object_get_name, GetOf(int32_t(target), var::object_index));
        const char* text = name->Kind() == kKindString ? name->GetStringText() : "";
        Value r;
        if (std::strcmp(text, "o_Player") == 0) {
            combat::HitPlayer(self, other, r,
                              {.target = target, .damage = hitpoints, .knock = Get(self, var::player_hit_knockoff),
                               .fade = Get(self, var::player_hit_knockoff_fade), .direction = back, .cause = shooter,
                               .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        } else if (std::strcmp(text, "o_Enemy") == 0) {
            combat::HitEnemy(self, other, r,
                             {.enemy = target, .damage = hitpoints, .knock = Get(self, var::player_hit_knockoff),
                              .fade = Get(self, var::player_hit_knockoff_fade), .direction = back, .alarm_on = 0,
                              .attacker = shooter});
        } else if (std::strcmp(text, "o_EnemyStatic") == 0) {
            combat::HitStaticEnemy(self, other, r,
                                   {.enemy = target, .damage = hitpoints, .splat = 1, .direction = back, .alarm_on = 0,
                                    .attacker = shooter});
        } else if (Eq(GetOf(int32_t(target), var::can_take_damage), 1)) {
            // The march accepts a boss on boss_lives alone. One whose can_take_damage is not 1
            // therefore still stops the beam and gets the hit sound, but takes no damage here.
            combat::HitBoss(self, other, r, {.boss = target, .damage = hitpoints, .attacker = shooter});
        }
    }
    // Passing the length itself as flatten gives the wave its full width; the fade later passes
    // larger values.
    Trail(self, other, startX, startY, Get(self, var::distance));
    player_bullet::Effect(self, other, endX, endY, -998, kExplosion, 0.5);
    // A twentieth of the length per step makes fades last about equally long: 400 pixels give a
    // speed of 20 and about 20 steps at dtr 1. Very short beams round to 0, and the floor of 1
    // below keeps their tail moving; with 0 it would not advance toward the tip.
    const double spd = BuiltinReal(self, other, builtin::round, Get(self, var::distance) * 0.05);
    Set(self, var::spd, Lt(spd, 1) ? 1 : spd);
    // This hands later steps to Fade and lets the draw script start, so it has to come after the
    // trail and end point are stored.
    Set(self, var::first_time, 0);
}

// Every later unpaused step: the tail runs toward the tip and the core narrows.
void Fade(CInstance* self, CInstance* other, double d, Frame& frame) {
    frame.Line(4);
    const double distance = Get(self, var::distance);
    const double off = Get(self, var::dist_off) + Get(self, var::spd) * d;
    Set(self, var::dist_off, off);
    // instance_destroy does not leave the running function, so the lines after this branch still
    // run on the step that ends the beam.
    if (Ge(off, distance)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    } else {
        // The trail is rebuilt from the place of creation, since dist_start_x and dist_start_y
        // move with the tail. Point j thus keeps its distance from the muzzle. Near the end off is
        // close to distance, so flatten is about three times the length and the wave a third of
        // its first width.
        Trail(self, other, Get(self, var::xstart), Get(self, var::ystart), distance + off * 2);
        const double dir = Get(self, var::bullet_dir);
        // The march has finished with these fields, so from here on they hold the tail's position
        // for the drawing. From x 100 at direction 0, an off of 40 gives 140.
        Set(self, var::dist_start_x, Get(self, var::x) + LengthX(self, other, off, dir));
        Set(self, var::dist_start_y, Get(self, var::y) + LengthY(self, other, off, dir));
    }
    const double width = Get(self, var::line_w);
    // At dtr 1 the width goes from 4 to 0 in eight steps of 0.5 and then stays there, as the test
    // stops further cuts once it is under 0.5.
    if (Ge(width, 0.5)) Set(self, var::line_w, width - 0.5 * d);
    // A beam shorter than 10 pixels goes on its first fade step, however little its tail has
    // moved.
    if (Lt(distance, 10)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
}

}  // namespace railgun

ScriptValue* tsl_Script_RailgunCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace railgun;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The parent's create event runs first, so the values set below win over those it gives.
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    Set(self, var::depth, -997);
    player_bullet::ClearShot(self);
    player_bullet::Silence(self);
    Set(self, var::first_time, 1);
    Set(self, var::target_found, 0);
    Set(self, var::distance, 0);
    player_bullet::StartHere(self);
    Set(self, var::end_x, 0);
    Set(self, var::end_y, 0);
    Set(self, var::dist_off, 0);
    Set(self, var::line_w, 4);
    // -1 marks that there is no surface yet. surface_exists answers false for it, so the first
    // drawing makes one, and the destroy script has nothing to free if none was made.
    Set(self, var::rail_surf, -1);
    return result;
}

ScriptValue* tsl_Script_Railgun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace railgun;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double d = GetGlobal(var::dtr);
    // The pause is checked before first_time, so a beam made during a pause keeps its march for
    // the first step after it.
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    if (Eq(Get(self, var::first_time), 1))
        Trace(self, other, frame);
    else
        Fade(self, other, d, frame);
    return result;
}

ScriptValue* tsl_Script_RailgunDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace railgun;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Until the march has run there is no end point and no trail to read.
    if (Ne(Get(self, var::first_time), 0)) return result;
    Value r;
    const double surf = Get(self, var::rail_surf);
    frame.Line(1);
    // Surfaces live in video memory and can be lost, for instance when the display device resets,
    // so each drawing asks again. When it is gone, this call just makes a new one and the beam
    // shows from the next drawing.
    if (Truth(BuiltinReal(self, other, builtin::surface_exists, surf))) {
        Builtin(self, other, r, builtin::surface_set_target, surf);
        // Alpha 0 wipes the previous frame's points. Without it the moving trail would pile up on
        // the surface.
        Builtin(self, other, r, builtin::draw_clear_alpha, 16777215, 0);
        const double distance = Get(self, var::distance);
        const double spark = script::BuiltinReal(self, other, builtin::make_colour_rgb, 252, 26, 74);
        // Starting at dist_off skips the points the tail has passed. It can be fractional and is
        // cut to an index: 12.6 reads row 12. Staying below distance keeps the index inside the
        // rows the trail filled.
        for (double i = Get(self, var::dist_off); Lt(i, distance); i += 1) {
            const auto k = int32_t(i);
            Builtin(self, other, r, builtin::draw_set_alpha, 0.75);
            Builtin(self, other, r, builtin::draw_point_colour, Get(self, var::magic_spark, Element(k, 0)),
                    Get(self, var::magic_spark, Element(k, 1)), spark);
            Builtin(self, other, r, builtin::draw_set_alpha, 1);
        }
        // Drawing must go back to the normal target before the surface is drawn, as a surface
        // cannot be drawn onto itself.
        Builtin(self, other, r, builtin::surface_reset_target);
        Builtin(self, other, r, builtin::draw_surface, surf, 0, 0);
        // The core comes after the surface so that it lies over the trail. It runs from the moving
        // tail to the fixed tip.
        Builtin(self, other, r, builtin::draw_line_width_colour, Get(self, var::dist_start_x),
                Get(self, var::dist_start_y), Get(self, var::end_x), Get(self, var::end_y), Get(self, var::line_w),
                spark, script::BuiltinReal(self, other, builtin::make_colour_rgb, 255, 232, 190));
        return result;
    }
    frame.Line(2);
    const double camera = Get(self, var::view_camera, 0);
    const double w = BuiltinReal(self, other, builtin::camera_get_view_width, camera) + 64;
    const double h = BuiltinReal(self, other, builtin::camera_get_view_height, camera) + 64;
    // The floor of 2 keeps both sizes valid for surface_create should the camera report none.
    const double made = BuiltinReal(self, other, builtin::surface_create, w > 2 ? w : 2, h > 2 ? h : 2);
    Set(self, var::rail_surf, made);
    Builtin(self, other, r, builtin::surface_set_target, made);
    // A new surface's contents are undefined, so it is cleared before its first use.
    Builtin(self, other, r, builtin::draw_clear_alpha, 16777215, 0);
    Builtin(self, other, r, builtin::surface_reset_target);
    return result;
}

ScriptValue* tsl_Script_RailgunDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace railgun;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double surf = Get(self, var::rail_surf);
    // GameMaker does not free a surface along with the instance that made it, so leaving this out
    // would leak video memory for each beam. The check covers a surface that was lost or not made.
    if (Truth(BuiltinReal(self, other, builtin::surface_exists, surf))) {
        Value r;
        Builtin(self, other, r, builtin::surface_free, surf);
    }
    return result;
}

void tsl_Object_o_railgun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RailgunCreate(self, other);
}
void tsl_Object_o_railgun_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RailgunDestroy(self, other);
}
void tsl_Object_o_railgun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::Railgun(self, other);
}
void tsl_Object_o_railgun_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RailgunDraw(self, other);
}
// Number 7 of GameMaker's Other events is Animation End, raised when the explosion's sprite has
// played through.
void tsl_Object_o_railgun_explosion_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}
