// The golden skull of the skull-keeper mode: hovers at the centre until a
// player carries it, counts down above its carrier and hurts the others at
// each end of the countdown, slides off when knocked loose and finds its way
// back, straight when it can see the centre and along the level's grid when
// it cannot. A trail of flames rises from it.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_golden_skull {

namespace var = game::var;
namespace builtin = game::builtin;

// Drives the skull from flags on its own instance: free, waiting, kick_off and follow_id decide
// which movement applies, and the helpers read and change them. A step runs slide, return or
// follow, hover, shadow, flame and countdown in that order, so each part works from the position
// the earlier ones left. The countdown adds up frames while free is 0 and shows itself through a
// separate circle instance. Flames are instances of their own: the skull creates one, gives it
// speed and heading, then waits for its alarm 0 before the next.
constexpr int32_t kSkull = game::object::o_goldenskull;
constexpr int32_t kShadow = game::object::o_goldenskull_shadow;
constexpr int32_t kCircle = game::object::o_goldenskull_circle;
constexpr int32_t kFire = game::object::o_goldenskull_fire;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
// GameMaker's noone: the collision calls return it when nothing is hit, and follow_id holds it
// while nobody carries the skull.
constexpr double kNoOne = -4;
constexpr double kDieState = game::row::PlayerDieState;
// kEase is the share of the remaining gap closed per step at dt 1: a gap of 10 becomes 9.3, then
// about 8.65. Such steps shrink without ever landing, which is why the return needs kSnap to
// finish.
constexpr double kEase = 0.07, kSnap = 0.5, kEaseRange = 10, kFriction = 0.15, kSlideRadius = 3;
constexpr double kCarryAbove = 12;
constexpr double kCountdownSound = game::sound::snd_golden_skull_countdown;

inline bool Exists(CInstance* self, CInstance* other, double id) {
    // GameMaker numbers instances from 100000. Smaller values are object indices or keywords such
    // as noone, and instance_exists would answer for any instance of an object, so they are turned
    // away first.
    return id >= 100000 && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

// Faces the way it goes: right for headings in (90, 270], else left.
inline double FacingFor(double dir) { return script::Gt(dir, 90) && script::Le(dir, 270) ? 1 : -1; }

inline void StepToward(CInstance* self, CInstance* other, double cx, double cy, double dt) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double dir = BuiltinReal(self, other, builtin::point_direction, x, y, cx, cy);
    // The heading outlives the step: Flame sends the flames of a returning skull along it.
    Set(self, var::dir, dir);
    // The step is not cut short at the target. ComeBack calls this only beyond kEaseRange, so a
    // step of spd 1 at dt 1 cannot jump past a centre more than 10 away.
    const double d = Get(self, var::spd) * dt;
    Set(self, var::x, x + BuiltinReal(self, other, builtin::lengthdir_x, d, dir));
    Set(self, var::y, y + BuiltinReal(self, other, builtin::lengthdir_y, d, dir));
}

// Knocked loose by the carrier's hit or death (the player's states), or let
// go where it is when the carrier has vanished without them.
inline void DropWhereItIs(CInstance* self) {
    using namespace script;
    // With free 1 and kick_off left alone, a skull that is not sliding starts its return on the
    // next step.
    Set(self, var::free, 1);
    SetOf(Real_ToInt32(Get(self, var::circle)), var::visible, 0);
    SetOf(Real_ToInt32(Get(self, var::shadow)), var::visible, 1);
    Set(self, var::follow_id, kNoOne);
    // A zero makes the next carry start a full countdown and count the living players again.
    Set(self, var::frames, 0);
}

inline void Slide(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    // kick_off_dir is turned by half a circle: a value of 30 slides the skull towards 210.
    const double force = Get(self, var::force), away = Get(self, var::kick_off_dir) + 180;
    const double kx = BuiltinReal(self, other, builtin::lengthdir_x, force * dt, away);
    const double ky = BuiltinReal(self, other, builtin::lengthdir_y, force * dt, away);
    // Each axis is blocked on its own, so the skull slides along walls.
    double x = Get(self, var::x);
    const double y = Get(self, var::y);
    // The last two arguments ask for bounding boxes rather than precise shapes and leave the skull
    // itself out. Noone means the x move is free.
    if (Eq(BuiltinReal(self, other, builtin::collision_circle, x + kx, y, kSlideRadius, kLevelObject, 0, 1), kNoOne)) {
        x += kx;
        Set(self, var::x, x);
    }
    // Tested from the x just taken, so a diagonal slide cannot enter a corner that is free on each
    // axis alone.
    if (Eq(BuiltinReal(self, other, builtin::collision_circle, x, y + ky, kSlideRadius, kLevelObject, 0, 1), kNoOne))
        Set(self, var::y, y + ky);
    // The force falls even when both axes are blocked, so a skull wedged in a corner still ends
    // its slide.
    Set(self, var::force, force - kFriction * dt);
    // The slide ends once it is no faster than the normal walk back. A force of 4 with spd 1 loses
    // 0.15 a step at dt 1 and gets there after about 20 steps.
    if (Le(Get(self, var::force) * dt, Get(self, var::spd) * dt)) {
        Set(self, var::force, 0);
        Set(self, var::kick_off, 0);
    }
}

inline void ComeBack(CInstance* self, CInstance* other, double cx, double cy, double dt) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // While it hovers, y leaves cy but x still equals cx, so later steps end here too and the
    // return does not fight the hover.
    if (!Ne(x, cx) || !Ne(y, cy)) {
        // On the centre's line counts as arrived; the hover does the rest.
        Set(self, var::waiting, 1);
        return;
    }
    const double distance = BuiltinReal(self, other, builtin::point_distance, x, y, cx, cy);
    const double path = Get(self, var::path);
    if (Le(distance, kEaseRange)) {
        // At dt 1 a gap of 10 falls below 0.5 after 42 eased steps. Setting the exact centre then
        // lets the equality test above succeed on the next step.
        if (Lt(distance, kSnap)) {
            Set(self, var::x, cx);
            Set(self, var::y, cy);
        } else {
            Set(self, var::x, BuiltinReal(self, other, builtin::lerp, x, cx, kEase * dt));
            Set(self, var::y, BuiltinReal(self, other, builtin::lerp, y, cy, kEase * dt));
        }
    } else if (Eq(BuiltinReal(self, other, builtin::collision_line, x, y, cx, cy, kLevelObject, 0, 1), kNoOne) &&
               Eq(BuiltinReal(self, other, builtin::collision_line, x, y, cx, cy, kDestruct, 0, 1), kNoOne)) {
        if (Truth(BuiltinReal(self, other, builtin::path_exists, path))) {
            // Once the centre is in sight the grid path is emptied and the straight step takes
            // over. Clearing on_the_path lets a wall met later ask for a new path.
            Builtin(self, other, r, builtin::path_clear_points, path);
            Set(self, var::on_the_path, 0);
        }
        StepToward(self, other, cx, cy, dt);
    } else if (Eq(Get(self, var::on_the_path), 0)) {
        // No level grid answers as no path: one straight step, and ask again.
        bool found = false;
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, kLevelGenerator))) {
            const double grid = GetOf(kLevelGenerator, var::enemy_grid);
            // Fills the skull's own path with a route to the centre, diagonals allowed, and
            // answers false when there is none.
            found = Truth(BuiltinReal(self, other, builtin::mp_grid_path, grid, path, x, y, cx, cy, 1));
        }
        if (found) {
            // From here GameMaker moves the skull along the path by itself, so while on_the_path
            // is 1 and the centre stays out of sight this function adds no movement.
            Builtin(self, other, r, builtin::path_start, path, Get(self, var::spd) * dt, 0, 0);
            Set(self, var::on_the_path, 1);
        } else {
            StepToward(self, other, cx, cy, dt);
        }
    }
    const double face =
        BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), cx, cy);
    Set(self, var::face_dir, face);
    Set(self, var::image_xscale, FacingFor(face));
    // A smaller depth draws in front, so a skull lower on the screen covers what stands above it.
    Set(self, var::depth, -Get(self, var::y));
}

inline void Follow(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double carrier = Get(self, var::follow_id);
    // A carrier gone without its hit or die state letting go: the skull
    // drops where it is and comes back from there.
    if (!Exists(self, other, carrier)) {
        DropWhereItIs(self);
        return;
    }
    const int32_t c = Real_ToInt32(carrier);
    const double fx = GetOf(c, var::x), fy = GetOf(c, var::y) - kCarryAbove;
    // The skull trails a moving carrier: at dt 1 and a carrier speed of 1 pixel a step, the lag
    // settles near 13 pixels, where 7% of the gap equals the carrier's speed.
    Set(self, var::x, BuiltinReal(self, other, builtin::lerp, Get(self, var::x), fx, kEase * dt));
    Set(self, var::y, BuiltinReal(self, other, builtin::lerp, Get(self, var::y), fy, kEase * dt));
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Within 5 pixels of its place the skull keeps its last facing, so small wobbles around the
    // target do not flip the sprite.
    if (Gt(BuiltinReal(self, other, builtin::point_distance, x, y, fx, fy), 5)) {
        const double dir = BuiltinReal(self, other, builtin::point_direction, x, y, fx, fy);
        Set(self, var::dir, dir);
        Set(self, var::image_xscale, FacingFor(dir));
    }
    // A fixed depth keeps a carried skull in front of things sorted by -y, as long as their y is
    // below 1001.
    Set(self, var::depth, -1001);
}

inline void Hover(CInstance* self, double dt) {
    using namespace script;
    if (!Eq(Get(self, var::waiting), 1)) return;
    const double step = Get(self, var::hover_speed) * dt;
    // hover_y_min is the lower turning point on screen, since y grows downwards. Created at y 100,
    // the skull bobs between about 101 and 99, and at 0.03 a step a full pass takes some 67 steps.
    if (Eq(Get(self, var::hover_down), 1)) {
        if (Ge(Get(self, var::y), Get(self, var::hover_y_min)))
            Set(self, var::hover_down, 0);
        else
            Set(self, var::y, Get(self, var::y) + step);
    }
    // Not an else: a skull that has just reached the bottom already starts up in the same step.
    if (!Eq(Get(self, var::hover_down), 1)) {
        if (Le(Get(self, var::y), Get(self, var::hover_y_max)))
            Set(self, var::hover_down, 1);
        else
            Set(self, var::y, Get(self, var::y) - step);
    }
}

inline void Flame(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::spawn_fire), 1)) return;
    // Alarm 0 sets spawn_fire again, which spaces the flames 0.15 seconds apart: 9 steps when
    // QfSpeed is 60.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.15), 0);
    Set(self, var::spawn_fire, 0);
    const double fx = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -4, 4);
    const double fy = Get(self, var::y) - 7 + BuiltinReal(self, other, builtin::irandom_range, -4, 4);
    // The flame's create event has run when this returns, so the speed and heading set below
    // replace its starting values.
    const int32_t f = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, fx, fy, 0, kFire));
    const bool free = Eq(Get(self, var::free), 1);
    SetOf(f, var::sprite_index,
          free ? BuiltinReal(self, other, builtin::choose, game::sprite::s_golden_skull_flame_1_2,
                             game::sprite::s_golden_skull_flame_2_2, game::sprite::s_golden_skull_flame_3_2,
                             game::sprite::s_golden_skull_flame_4_2)
               : BuiltinReal(self, other, builtin::choose, game::sprite::s_golden_skull_flame_1,
                             game::sprite::s_golden_skull_flame_2, game::sprite::s_golden_skull_flame_3,
                             game::sprite::s_golden_skull_flame_4));
    // Slower than the skull's own spd of 1, so flames sent along its heading fall behind it and
    // form the trail.
    SetOf(f, var::spd, BuiltinReal(self, other, builtin::random_range, 0.1, 0.35));
    // 90 points up, so 70 to 110 lets the flames of a hovering or carried skull rise with a slight
    // spread.
    const bool rising = Eq(Get(self, var::waiting), 1) || !free;
    SetOf(f, var::dir, rising ? BuiltinReal(self, other, builtin::irandom_range, 70, 110) : Get(self, var::dir));
}

inline void Countdown(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    Value r;
    const int32_t circle = Real_ToInt32(Get(self, var::circle));
    SetOf(circle, var::x, Get(self, var::x));
    SetOf(circle, var::y, Get(self, var::y) - 6);
    SetOf(circle, var::depth, Get(self, var::depth));
    // The order matters: the index here is also the player's slot in points_p.
    const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    const bool controller = Truth(BuiltinReal(self, other, builtin::instance_exists, kMainController));
    if (Eq(Get(self, var::free), 0)) {
        // frames is 0 only at the start of a countdown, after a drop or after the previous one ran
        // out.
        if (Eq(Get(self, var::frames), 0)) {
            // The length is fixed here: a death during it does not shorten it.
            int32_t living = 0;
            for (int32_t k = 0; controller && k < 4; ++k) {
                const double id = GetOf(kMainController, *ids[k]);
                if (!Eq(id, -1) && Exists(self, other, id) && Gt(GetOf(Real_ToInt32(id), var::player_lives), 0))
                    ++living;
            }
            // Four living players give 2 seconds, three give 3, and two or fewer give 4. With no
            // controller the count stays 0 and the length is 4.
            Set(self, var::life_time, QfSpeed() * (living >= 4 ? 2 : living == 3 ? 3 : 4));
        }
        Set(self, var::frames, Get(self, var::frames) + dt);
        if (Gt(Get(self, var::frames), Get(self, var::life_time))) {
            Set(self, var::frames, 0);
            settings::PlaySound(self, other, r, {.sound = kCountdownSound, .priority = 12, .loop = 0, .pitch = -1});
            const double carrier = Get(self, var::follow_id), skull = self->id;
            int32_t slot = -1;
            // The slot stays -1 when the carrier is in none of the controller's ids. The others
            // are still hit then, but no points are given.
            for (int32_t k = 0; controller && k < 4 && slot < 0; ++k)
                if (Eq(carrier, GetOf(kMainController, *ids[k]))) slot = k;
            CInstance* s = self;
            CInstance* o = other;
            // s and o become each player in turn, while self and other remain those of the skull.
            With(s, o, kPlayer, [&] {
                if (Eq(Get(s, var::id), carrier) || Eq(Get(s, var::state), kDieState)) return;
                Value hit;
                combat::HitPlayer(s, o, hit,
                                  {.target = double(s->id), .damage = 1, .knock = 0, .fade = 0.1, .direction = 0,
                                   .cause = skull, .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
                // One point for each player struck, so a carrier facing three living opponents
                // gains 3 per countdown.
                if (slot >= 0) SetGlobal(var::points_p, GetGlobal(var::points_p, slot) + 1, slot);
            });
        }
    }
    // A circle taken away by other code is not read.
    if (Exists(self, other, circle) && Eq(GetOf(circle, var::visible), 1)) {
        const double life = Get(self, var::life_time), frames = Get(self, var::circle_frames);
        // Maps elapsed time to an image. With life 240 and 30 images each lasts 8: at 120 elapsed,
        // 120 / 8 = 15 remain and image 15 shows; at 0 it is image 0.
        SetOf(circle, var::image_index,
              frames - BuiltinReal(self, other, builtin::round, (life - Get(self, var::frames)) / (life / frames)));
    }
}

}  // namespace pickups_golden_skull

ScriptValue* tsl_Script_GoldenSkullCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_golden_skull;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The parent's create event goes first, so the values below win where both set the same
    // variable.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    // One path is made per skull and reused: each grid search refills it and ComeBack empties it.
    Set(self, var::path, BuiltinReal(self, other, builtin::path_add));
    Set(self, var::free, 1);
    Set(self, var::waiting, 1);
    Set(self, var::follow_id, kNoOne);
    Set(self, var::on_the_path, 0);
    Set(self, var::spd, 1);
    Set(self, var::dir, 0);
    Set(self, var::face_dir, 0);
    frame.Line(3);
    Set(self, var::hover_speed, 0.03);
    Set(self, var::hover_max, 1);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The turning points are fixed from the place of creation, not from where the skull later
    // stands.
    Set(self, var::hover_y_min, y + 1);
    Set(self, var::hover_y_max, y - 1);
    Set(self, var::hover_down, 1);
    Set(self, var::spawn_fire, 1);
    frame.Line(4);
    Set(self, var::shadow, BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kShadow));
    const double circle = BuiltinReal(self, other, builtin::instance_create_depth, x, y - 6, 0, kCircle);
    Set(self, var::circle, circle);
    // The circle starts hidden, and its own animation is stopped because Countdown picks the image
    // by hand.
    for (const VariableRefEntry* v : {&var::delta_image_speed, &var::image_index, &var::visible})
        SetOf(Real_ToInt32(circle), *v, 0);
    frame.Line(5);
    // Countdown divides by this value, so it must not be 0. The first carry replaces it.
    Set(self, var::life_time, QfSpeed() * 4);
    Set(self, var::circle_frames, 30);
    Set(self, var::frames, 0);
    Set(self, var::kick_off, 0);
    Set(self, var::force, 0);
    Set(self, var::kick_off_dir, 0);
    Set(self, var::pause_started, 0);
    return result;
}

ScriptValue* tsl_Script_GoldenSkullAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::spawn_fire, 1);
    return result;
}

ScriptValue* tsl_Script_GoldenSkull(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_golden_skull;
    Frame frame(__func__);
    result->SetReal(0.0);
    // After the level ends the skull freezes entirely: no movement, flames or damage.
    if (Eq(GetGlobal(var::levelend), 1)) return result;
    if (HeldByPause(self, other, frame)) return result;
    const double dt = Dtr();
    frame.Line(3);
    // The slide runs whatever else holds, also once the skull is carried.
    if (Eq(Get(self, var::kick_off), 1)) Slide(self, other, dt);
    frame.Line(4);
    // Before the level starts the skull can already hover and burn, but it neither returns,
    // follows nor counts down.
    const bool started = Eq(GetGlobal(var::level_start), 1);
    if (started) {
        // Slide may have cleared kick_off just above, in which case the return begins in this same
        // step.
        if (Eq(Get(self, var::free), 1) && Eq(Get(self, var::kick_off), 0))
            ComeBack(self, other, GetGlobal(var::gs_center_x), GetGlobal(var::gs_center_y), dt);
        else if (!Eq(Get(self, var::follow_id), kNoOne))
            Follow(self, other, dt);
    }
    frame.Line(5);
    // Runs after ComeBack, so a skull that has just arrived begins to bob at once.
    Hover(self, dt);
    frame.Line(6);
    // A hovering skull leaves its shadow where it arrived.
    if (Eq(Get(self, var::waiting), 0)) {
        const int32_t shadow = Real_ToInt32(Get(self, var::shadow));
        SetOf(shadow, var::x, Get(self, var::x));
        SetOf(shadow, var::y, Get(self, var::y));
    }
    frame.Line(7);
    Flame(self, other);
    frame.Line(8);
    // Last, so that the circle is placed on the skull's final position of this step.
    if (started) Countdown(self, other, dt);
    return result;
}

ScriptValue* tsl_Script_GoldenSkullFireCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace pickups_golden_skull;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_image_speed, 0.15);
    frame.Line(3);
    // Just in front of the skull; with no skull left, of its own place.
    const bool skull = Truth(BuiltinReal(self, other, builtin::instance_exists, kSkull));
    // Set once and kept while the flame moves. For a skull at y 200, whose loose depth is -200,
    // the flame gets -195.
    Set(self, var::depth, -(skull ? GetOf(kSkull, var::y) : Get(self, var::y)) + 5);
    frame.Line(4);
    // The flame stands still until its creator sets spd and dir.
    Set(self, var::spd, 0);
    Set(self, var::pause_started, 0);
    return result;
}

ScriptValue* tsl_Script_GoldenSkullFire(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Speed and heading are read but not changed here, so a flame drifts in a straight line.
    const double d = Get(self, game::var::spd) * Dtr(), dir = Get(self, game::var::dir);
    Set(self, game::var::x, Get(self, game::var::x) + BuiltinReal(self, other, game::builtin::lengthdir_x, d, dir));
    Set(self, game::var::y, Get(self, game::var::y) + BuiltinReal(self, other, game::builtin::lengthdir_y, d, dir));
    return result;
}

ScriptValue* tsl_Script_GoldenSkullFireEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value r;
    frame.Line(1);
    // The flame's step keeps no age, so its life lasts until this event runs.
    script::Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}
