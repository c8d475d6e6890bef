// The dominator's beam (o_bullet_dominator): laid once on its first step from
// the muzzle to the first level object or its reach, with a flare at each end
// and sparks thrown back from the far one; then it stays where it was laid,
// hurting each target that overlaps it once, and thins away with its flares.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PierceScan.h"
#include "game/guns/PlayerBullet.h"

namespace dominator {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;
using script::SetOf;

constexpr int32_t kBeginning = game::object::o_bullet_daminator_beginning;
constexpr int32_t kEnd = game::object::o_bullet_daminator_end;
constexpr int32_t kSpark = game::object::o_bullet_dominator_part;

constexpr double kDepth = -1001;
constexpr double kFlareDepth = -1002;
constexpr double kSparkDepth = -1000;
constexpr double kSearchStep = 4;    // the beam grows toward a wall in steps this long
constexpr double kLongest = 1000;    // however far the gun reaches
constexpr double kShortFlare = 0.8;  // a flare wider than this share of the beam is squeezed
constexpr double kFullFrames = 10;   // the beam keeps its full thickness this long
constexpr double kThinning = 0.1;    // then loses this much of it a step

// The Step's statements, as the error texts name them.
enum Line : int32_t {
    kLinePause = 1,
    kLineFirst = 2,
    kLineSpread = 3,
    kLineFromMuzzle = 4,
    kLineSearch = 5,
    kLineAngle = 6,
    kLineLength = 7,
    kLineBeginning = 8,
    kLineEnd = 9,
    kLineShort = 10,
    kLineSparks = 11,
    kLineShown = 12,
    kLineHit = 13,
    kLineSound = 19,
    kLineLevel = 20,
    kLineThickness = 21,
    kLineAge = 22,
};

// The far end of the beam as it lies now.
struct Point {
    double x, y;
};
inline Point FarEnd(CInstance* self, CInstance* other) {
    const double length = Get(self, var::distance), dir = Get(self, var::bullet_dir);
    return {Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, length, dir),
            Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, length, dir)};
}

// The beam grows 4 pixels at a time until the line to its end crosses a
// level object or it reaches its range (at most 1000): its length is the
// first such multiple of 4.
inline void Search(CInstance* self, CInstance* other) {
    const double reach = Get(self, var::bullet_distance);
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (;;) {
        Set(self, var::distance, Get(self, var::distance) + kSearchStep);
        const Point end = FarEnd(self, other);
        const double met = BuiltinReal(self, other, builtin::collision_line, x, y, end.x, end.y,
                                       bullet_frame::object::kLevelObject, 1, 0);
        const double length = Get(self, var::distance);
        if (!script::Eq(met, player_bullet::kNoone) || script::Ge(length, kLongest) || script::Ge(length, reach))
            return;
    }
}

// The first step: the turn within the spread, the length, the beam and its
// flares placed and shown, the sparks thrown back from the far end.
inline void Lay(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineSpread);
    const double turn = BuiltinReal(self, other, builtin::irandom, Get(self, var::bullet_spread));
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + turn * BuiltinReal(self, other, builtin::choose, -1, 1));
    frame.Line(kLineFromMuzzle);
    Set(self, var::distance, 0);
    frame.Line(kLineSearch);
    Search(self, other);
    frame.Line(kLineAngle);
    bullet_frame::Aim(self);
    frame.Line(kLineLength);
    const double length = Get(self, var::distance);
    Set(self, var::image_xscale, length / Get(self, var::sprite_width));
    const double angle = Get(self, var::image_angle);
    const int32_t b = int32_t(Get(self, var::laser_b)), e = int32_t(Get(self, var::laser_e));
    frame.Line(kLineBeginning);
    SetOf(b, var::x, Get(self, var::x));
    SetOf(b, var::y, Get(self, var::y));
    SetOf(b, var::image_angle, angle);
    SetOf(b, var::visible, 1);
    frame.Line(kLineEnd);
    const Point end = FarEnd(self, other);
    SetOf(e, var::x, end.x);
    SetOf(e, var::y, end.y);
    SetOf(e, var::image_angle, angle);
    SetOf(e, var::visible, 1);
    // A beam too short for its flares squeezes both by the beginning's width.
    frame.Line(kLineShort);
    const double flare = script::GetOf(b, var::sprite_width);
    if (script::Gt(flare, length * kShortFlare)) {
        const double s = length / flare * kShortFlare;
        SetOf(b, var::image_xscale, s);
        SetOf(e, var::image_xscale, s);
    }
    frame.Line(kLineSparks);
    const int32_t sparks = int32_t(BuiltinReal(self, other, builtin::irandom_range, 5, 7));
    for (int32_t k = 0; k < sparks; ++k) {
        const Point at = FarEnd(self, other);
        const int32_t p = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, at.x, at.y, kSparkDepth,
                                              kSpark));
        SetOf(p, var::dir, Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, 150, 210));
    }
    frame.Line(kLineShown);
    Set(self, var::visible, 1);
    Set(self, var::first_time, 0);
}

// Every hit is knocked 70 to 120 whole degrees to either side of the beam,
// drawn afresh for each.
inline double Knock(CInstance* shot) {
    const double side = BuiltinReal(shot, shot, builtin::choose, -1, 1);
    return Get(shot, var::bullet_dir) + side * BuiltinReal(shot, shot, builtin::irandom_range, 70, 120);
}

// A later step: every target under the beam not hurt yet is hurt, the sound
// played once for all of them (unless it still sounds), what lies under it
// reacts, and the beam shows last step's thickness and ages, thinning once
// its full time is over and going with its flares when nothing is left.
inline void Burn(CInstance* self, CInstance* other, script::Frame& frame, double dt) {
    frame.Line(kLineHit);
    bool hit = false;
    pierce_scan::HurtEveryTarget(
        self, other, frame, [](CInstance*, CInstance* shot) { return Knock(shot); },
        [&](CInstance*, CInstance*) { hit = true; });
    frame.Line(kLineSound);
    const double sound = Get(self, var::bullet_sound);
    if (hit && !script::Truth(BuiltinReal(self, other, builtin::audio_is_playing, sound)))
        player_bullet::Sound(self, other, sound);
    // A level object under the beam: what breaks breaks (one a step), a
    // statue lets its ghost go, a hidden door shows; the beam stays.
    frame.Line(kLineLevel);
    if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject))
        player_bullet::TouchLevel(self, other, Get(self, var::bullet_dir));
    frame.Line(kLineThickness);
    const double size = Get(self, var::size);
    Set(self, var::image_yscale, size);
    const int32_t b = int32_t(Get(self, var::laser_b)), e = int32_t(Get(self, var::laser_e));
    SetOf(b, var::image_yscale, size);
    SetOf(e, var::image_yscale, size);
    frame.Line(kLineAge);
    Set(self, var::frame, Get(self, var::frame) + dt);
    if (!script::Gt(Get(self, var::frame), kFullFrames)) return;
    if (script::Gt(size - kThinning * dt, 0)) {
        Set(self, var::size, size - kThinning * dt);
        return;
    }
    script::BuiltinReal(self, other, builtin::instance_destroy);
    for (int32_t flare : {b, e}) {
        CInstance* s = self;
        CInstance* o = other;
        script::With(s, o, flare, [&] { script::BuiltinReal(s, o, builtin::instance_destroy); });
    }
}

}  // namespace dominator

ScriptValue* tsl_Script_BulletDominatorCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace dominator;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    player_bullet::ClearShot(self);
    player_bullet::Silence(self);
    Set(self, var::distance, 0);
    Set(self, var::first_time, 1);
    frame.Line(3);
    Set(self, var::depth, kDepth);
    frame.Line(4);
    Set(self, var::targets, BuiltinReal(self, other, builtin::ds_list_create));
    frame.Line(5);
    Set(self, var::frame, 0);
    Set(self, var::size, 1);
    frame.Line(6);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::laser_b, BuiltinReal(self, other, builtin::instance_create_depth, x, y, kFlareDepth, kBeginning));
    Set(self, var::laser_e, BuiltinReal(self, other, builtin::instance_create_depth, x, y, kFlareDepth, kEnd));
    return result;
}

ScriptValue* tsl_Script_BulletDominator(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace dominator;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(kLinePause);
    const double dt = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, kLinePause)) return result;
    frame.Line(kLineFirst);
    if (script::Eq(Get(self, game::var::first_time), 1))
        Lay(self, other, frame);
    else
        Burn(self, other, frame, dt);
    return result;
}

// The list goes with the beam, unless it is gone already; the flares stay
// for whoever ends them.
ScriptValue* tsl_Script_BulletDominatorDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    player_bullet::FreeTargets(self, other);
    return result;
}

// The dominator beam's two end pieces (o_bullet_daminator_beginning,
// o_bullet_daminator_end), which play their flare once and then hold its
// last frame, and the beam's sparks (o_bullet_dominator_part), small golden
// discs that fly back from the far end, slowing, curving and shrinking until
// they are gone.
namespace dominator_ends {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kFlareSpeed = 0.2;
constexpr double kHeldFrame = 4;

constexpr double kSlowing = 0.96;   // of its speed a spark keeps each step
constexpr double kShrink = 0.03;    // of its radius it loses each step
constexpr double kSmallest = 0.1;   // a spark no larger than this is gone

}  // namespace dominator_ends

ScriptValue* tsl_Script_BulletDominatorEndsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    script::Set(self, game::var::delta_image_speed, dominator_ends::kFlareSpeed);
    return result;
}

// Unlike an effect, a flare stays: it stops on its last frame for as long as
// its beam lasts.
ScriptValue* tsl_Script_BulletDominatorEndsAnimEnd(CInstance* self, CInstance*, ScriptValue* result, int,
                                                   ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::delta_image_speed, 0);
    frame.Line(2);
    script::Set(self, game::var::image_index, dominator_ends::kHeldFrame);
    return result;
}

ScriptValue* tsl_Script_BulletDominatorPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace dominator_ends;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    const double gold = BuiltinReal(self, other, builtin::make_colour_rgb, 251, 223, 92);
    const double amber = BuiltinReal(self, other, builtin::make_colour_rgb, 230, 159, 36);
    Set(self, var::c_color, BuiltinReal(self, other, builtin::choose, gold, amber));
    frame.Line(4);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.3, 2.5));
    frame.Line(5);
    Set(self, var::dir, 0);
    frame.Line(6);
    Set(self, var::scale, BuiltinReal(self, other, builtin::random_range, 0.8, 1.6));
    frame.Line(7);
    Set(self, var::spin, BuiltinReal(self, other, builtin::choose, 1, -1));
    return result;
}

// A spark moves by the speed and heading it had as the step began, then
// slows by the same share per unit of time at any frame time, turns and
// shrinks.
ScriptValue* tsl_Script_BulletDominatorPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace dominator_ends;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    player_bullet::Move(self, other, Get(self, var::spd) * dt, Get(self, var::dir));
    frame.Line(3);
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, kSlowing, dt));
    frame.Line(4);
    Set(self, var::dir, Get(self, var::dir) + Get(self, var::spin) * dt);
    frame.Line(5);
    const double scale = Get(self, var::scale) - kShrink * dt;
    if (script::Gt(scale, kSmallest))
        Set(self, var::scale, scale);
    else
        script::BuiltinReal(self, other, builtin::instance_destroy);
    return result;
}

ScriptValue* tsl_Script_BulletDominatorPartDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace dominator_ends;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double colour = Get(self, var::c_color);
    script::Value r;
    script::Builtin(self, other, r, builtin::draw_circle_color, Get(self, var::x), Get(self, var::y),
                    Get(self, var::scale), colour, colour, 0);
    return result;
}

// The events of the dominator's beam, its two end pieces and its parts: each
// runs its one script; the end pieces pause as the effects do.
void tsl_Object_o_bullet_dominator_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorCreate);
}

void tsl_Object_o_bullet_dominator_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorDestroy);
}

void tsl_Object_o_bullet_dominator_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominator);
}

void tsl_Object_o_bullet_daminator_beginning_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsCreate);
}

void tsl_Object_o_bullet_daminator_beginning_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_daminator_beginning_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsAnimEnd);
}

void tsl_Object_o_bullet_daminator_end_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsCreate);
}

void tsl_Object_o_bullet_daminator_end_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_daminator_end_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorEndsAnimEnd);
}

void tsl_Object_o_bullet_dominator_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorPartCreate);
}

void tsl_Object_o_bullet_dominator_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorPart);
}

void tsl_Object_o_bullet_dominator_part_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDominatorPartDraw);
}
