// The running duck of the menu scene: it runs a closed loop of 26 points with
// its shadow one step behind, kicks up dust while it runs, now and then stops
// at a point to catch its breath, and is heard only while the camera shows
// its part of the scene.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace duck_mm {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kController = game::object::o_MainController;
constexpr double kShadow = game::object::o_shadow_mainmenu;
constexpr double kRunDust = game::object::o_run_dust;
constexpr double kRunSprite = game::sprite::s_duck_mm_running, kBreatheSprite = game::sprite::s_duck_mm_running_breathe,
                 kDustSprite = game::sprite::s_duck_mm_running_dust;
constexpr double kRunSpeed = 0.17, kBreatheSpeed = 0.07, kDustSpeed = 0.1;
constexpr double kRunSound = game::sound::snd_duck_mm_running_run,
                 kBreatheSound = game::sound::snd_duck_mm_running_breathe, kSoundPriority = 10;
constexpr double kViewTop = 235, kViewBottom = 635;
constexpr double kArrival = 3;
constexpr double kDustSeconds = 0.4;
constexpr double kRestLow = 1, kRestHigh = 4;

struct Point {
    double x, y, facing;
};
constexpr int32_t kPoints = 26;
// Legs to the left face 1, legs to the right -1; the two nearly vertical legs
// keep the facing of the legs around them. The way back along the bottom
// track lies on the way out.
constexpr Point kLoop[kPoints] = {
    {128, 450, 1},  {115, 409, 1},  {96, 369, 1},   {80, 433, 1},   {92, 476, -1},  {162, 496, -1}, {160, 534, -1},
    {201, 550, -1}, {265, 560, -1}, {346, 549, -1}, {368, 526, -1}, {387, 485, -1}, {428, 454, -1}, {417, 397, 1},
    {391, 357, 1},  {426, 332, -1}, {419, 377, 1},  {446, 437, -1}, {466, 490, -1}, {408, 500, 1},  {368, 526, 1},
    {346, 549, 1},  {265, 560, 1},  {201, 550, 1},  {160, 534, 1},  {162, 496, 1}};

double Loop(CInstance* self, double point, int32_t column) {
    return script::Get(self, var::duck_run, script::Element(static_cast<int32_t>(point), column));
}

double Following(CInstance* self, double point) {
    using namespace script;
    return Lt(point, Get(self, var::coo)) ? point + 1 : 0;
}

double DistanceTo(CInstance* self, CInstance* other, double point) {
    return script::BuiltinReal(self, other, builtin::point_distance, script::Get(self, var::x),
                               script::Get(self, var::y), Loop(self, point, 0), Loop(self, point, 1));
}

double DirectionTo(CInstance* self, CInstance* other, double point) {
    return script::BuiltinReal(self, other, builtin::point_direction, script::Get(self, var::x),
                               script::Get(self, var::y), Loop(self, point, 0), Loop(self, point, 1));
}

// A sound the step was asked for is played only while the camera shows the
// duck's part of the scene; out of view it is dropped, not put off.
void AskedSound(CInstance* self, CInstance* other, const VariableRefEntry& flag, double sound) {
    using namespace script;
    if (Ne(Get(self, flag), 1)) return;
    Set(self, flag, 0);
    const double view = GetOf(kController, var::game_room_yview);
    if (!(Gt(view, kViewTop) && Lt(view, kViewBottom))) return;
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

}  // namespace
}  // namespace duck_mm

ScriptValue* tsl_Script_DuckMMRunningCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace duck_mm;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 2);
    frame.Line(3);
    for (int32_t i = 0; i < kPoints; ++i) {
        Set(self, var::duck_run, kLoop[i].x, Element(i, 0));
        Set(self, var::duck_run, kLoop[i].y, Element(i, 1));
        Set(self, var::duck_run, kLoop[i].facing, Element(i, 2));
    }
    frame.Line(4);
    Set(self, var::coo, kPoints - 1);
    Set(self, var::delta_image_speed, kRunSpeed);
    Set(self, var::depth, -Get(self, var::y));
    Set(self, var::spd, 0.7);
    Set(self, var::dist_min, kArrival);
    Set(self, var::create_dust, 1);
    Set(self, var::duck_stops, 0);
    Set(self, var::duck_can_run, 1);
    Set(self, var::sound_run, 1);
    Set(self, var::sound_breathe, 0);
    // The shadow starts where the duck was made, before it jumps to its start point.
    frame.Line(5);
    Set(self, var::char_shadow,
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x) + Get(self, var::image_xscale),
                    Get(self, var::y) + 7, 1, kShadow));
    frame.Line(6);
    const double start = BuiltinReal(self, other, builtin::irandom, Get(self, var::coo));
    // The start point's own facing, not that of the leg it runs first.
    frame.Line(7);
    Set(self, var::x, Loop(self, start, 0));
    Set(self, var::y, Loop(self, start, 1));
    Set(self, var::image_xscale, Loop(self, start, 2));
    frame.Line(8);
    Set(self, var::next_coo, Following(self, start));
    frame.Line(9);
    Set(self, var::coo_dist, DistanceTo(self, other, Get(self, var::next_coo)));
    Set(self, var::coo_dir, DirectionTo(self, other, Get(self, var::next_coo)));
    return result;
}

// The arrival test uses the distance from before the move; the new leg's
// direction is taken from after it. A step moves at most 2.1 pixels, so no
// point is passed unseen.
ScriptValue* tsl_Script_DuckMMRunning(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace duck_mm;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(2);
    {
        const auto shadow = static_cast<int32_t>(Get(self, var::char_shadow));
        SetOf(shadow, var::x, Get(self, var::x) + Get(self, var::image_xscale));
        SetOf(shadow, var::y, Get(self, var::y) + 7);
    }
    frame.Line(3);
    Set(self, var::coo_dist, DistanceTo(self, other, Get(self, var::next_coo)));
    frame.Line(4);
    if (Eq(Get(self, var::duck_stops), 0)) {
        const double step = Get(self, var::spd) * Dtr(), dir = Get(self, var::coo_dir);
        Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, step, dir));
        Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, step, dir));
    }
    frame.Line(5);
    AskedSound(self, other, var::sound_run, kRunSound);
    frame.Line(6);
    AskedSound(self, other, var::sound_breathe, kBreatheSound);
    frame.Line(7);
    if (Lt(Get(self, var::coo_dist), kArrival)) {
        const double next = Following(self, Get(self, var::next_coo));
        Set(self, var::next_coo, next);
        Set(self, var::coo_dir, DirectionTo(self, other, next));
        Set(self, var::image_xscale, Loop(self, next, 2));
        if (Eq(Get(self, var::duck_can_run), 1) && Eq(BuiltinReal(self, other, builtin::irandom, 3), 0)) {
            Set(self, var::sprite_index, kBreatheSprite);
            Set(self, var::image_index, 0);
            Set(self, var::delta_image_speed, kBreatheSpeed);
            const double rest = BuiltinReal(self, other, builtin::random_range, kRestLow, kRestHigh);
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * rest), 1);
            Set(self, var::duck_can_run, 0);
            Set(self, var::duck_stops, 1);
            Set(self, var::sound_breathe, 1);
        }
    }
    frame.Line(8);
    if (Eq(Get(self, var::create_dust), 1) && Eq(Get(self, var::duck_stops), 0)) {
        const double y = Get(self, var::y);
        const auto dust = static_cast<int32_t>(
            BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), y + 7, -y + 4, kRunDust));
        SetOf(dust, var::sprite_index, kDustSprite);
        SetOf(dust, var::delta_image_speed, kDustSpeed);
        SetOf(dust, var::image_xscale, Get(self, var::image_xscale));
        Set(self, var::create_dust, 0);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * kDustSeconds), 0);
    }
    return result;
}

ScriptValue* tsl_Script_DuckMMRunningAlarm(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::create_dust, 1);
    return result;
}

ScriptValue* tsl_Script_DuckMMRunningAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::duck_can_run, 1);
    return result;
}

// A rest ends only with a breathing cycle, and each finished cycle asks the
// next step for its sound once.
ScriptValue* tsl_Script_DuckMMRunningEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace duck_mm;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::duck_stops), 1) && Eq(Get(self, var::duck_can_run), 1)) {
        Set(self, var::duck_stops, 0);
        Set(self, var::sprite_index, kRunSprite);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, kRunSpeed);
    }
    frame.Line(2);
    if (Eq(Get(self, var::sprite_index), kRunSprite)) Set(self, var::sound_run, 1);
    frame.Line(3);
    if (Eq(Get(self, var::sprite_index), kBreatheSprite)) Set(self, var::sound_breathe, 1);
    return result;
}
