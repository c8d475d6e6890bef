// The nest's chickens: living decor that mostly stands, now and then walks
// off in a slow curve, takes a new heading when something is in the way and
// faces the way it walks, its shadow under it.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace nest_chicken {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_nest_chicken_shadow;
constexpr double kStanding = game::sprite::s_nest_chicken, kWalking = game::sprite::s_nest_chicken_walking;
constexpr double kStandAnimation = 0.1, kWalkAnimation = 0.25;
constexpr double kSpeed = 0.1, kBend = 0.2;
// Upper end of the random start frame, so the animation begins on frame 0, 1, 2 or 3.
constexpr double kLastStartFrame = 3;
constexpr double kWalkOffChance = 20, kWalkOnChance = 80;

using effect_common::Irandom;

// Headings that point left of straight up or down show the chicken unflipped.
inline void Face(CInstance* self, double dir) {
    using namespace script;
    // The left half includes 90 and leaves out 270: 90 and 269 give 1, while 89 and 270 give -1.
    const double scale = Ge(dir, 90) && Lt(dir, 270) ? 1 : -1;
    Set(self, var::image_xscale, scale);
    SetOf(int32_t(Get(self, var::shadow)), var::image_xscale, scale);
}

// Sprite, idle and animation speed change together, here and in Walk: the step moves by idle, but
// the end script decides by sprite, so setting one alone would make them disagree.
inline void Stand(CInstance* self) {
    using namespace script;
    Set(self, var::sprite_index, kStanding);
    Set(self, var::idle, 1);
    Set(self, var::delta_image_speed, kStandAnimation);
}

// Leaves dir alone, so a chicken that walks on keeps its curve; the caller draws a heading when a
// new walk starts.
inline void Walk(CInstance* self) {
    using namespace script;
    Set(self, var::sprite_index, kWalking);
    Set(self, var::idle, 0);
    Set(self, var::delta_image_speed, kWalkAnimation);
}

}  // namespace nest_chicken

ScriptValue* tsl_Script_NestChickenCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace nest_chicken;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    Set(self, var::delta_image_speed, kStandAnimation);
    frame.Line(3);
    Set(self, var::image_index, Irandom(self, other, kLastStartFrame));
    frame.Line(4);
    // Must be stored before Face runs below, which writes the scale through this id.
    Set(self, var::shadow, effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, kShadow));
    frame.Line(5);
    Set(self, var::idle, 1);
    frame.Line(6);
    const double dir = Irandom(self, other, 360);
    Set(self, var::dir, dir);
    frame.Line(7);
    Set(self, var::spd, kSpeed);
    Set(self, var::dir_plus, kBend);
    frame.Line(8);
    Face(self, dir);
    return result;
}

ScriptValue* tsl_Script_NestChicken(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace nest_chicken;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    double x = Get(self, var::x), y = Get(self, var::y);
    // A chicken lower on the screen has a larger y, hence a smaller depth, and is drawn in front.
    Set(self, var::depth, -y);
    frame.Line(4);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::x, x);
    SetOf(shadow, var::y, y);
    frame.Line(5);
    // A standing chicken stops here, with its depth and shadow already refreshed.
    if (!Eq(Get(self, var::idle), 0)) return result;
    frame.Line(6);
    double dir = Get(self, var::dir);
    const double step = Get(self, var::spd) * d;
    const double dx = BuiltinReal(self, other, builtin::lengthdir_x, step, dir);
    const double dy = BuiltinReal(self, other, builtin::lengthdir_y, step, dir);
    frame.Line(7);
    // Faces the heading this frame's move uses; one drawn or bent below shows from the next moving
    // step.
    Face(self, dir);
    frame.Line(8);
    // Tests the spot the move would reach. When it is taken the chicken stays put and only draws a
    // heading, which is tried on the next step and may be blocked again.
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x + dx, y + dy, effect_common::kLevelObject))) {
        dir = Irandom(self, other, 360);
    } else {
        x += dx;
        y += dy;
        Set(self, var::x, x);
        Set(self, var::y, y);
    }
    frame.Line(9);
    // The bend grows with frame time: 100 steps at a d of 1 turn the walk by 20 degrees.
    Set(self, var::dir, dir + Get(self, var::dir_plus) * d);
    return result;
}

// Runs from the animation end event, so a choice between standing and walking falls once per
// animation cycle, not once per frame.
ScriptValue* tsl_Script_NestChickenEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace nest_chicken;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    if (Eq(Get(self, var::sprite_index), kStanding)) {
        frame.Line(2);
        // Draws of 0 to 19 out of 0 to 99 walk off, one in five, so a stand lasts five cycles on
        // average.
        if (Lt(Irandom(self, other, 99), kWalkOffChance)) {
            Walk(self);
            Set(self, var::dir, Irandom(self, other, 360));
        } else {
            Stand(self);
        }
    } else {
        // Any sprite but the standing one counts as walking.
        frame.Line(3);
        // Draws of 80 to 99 stop the walk, which therefore also averages five cycles.
        if (Lt(Irandom(self, other, 99), kWalkOnChance)) {
            Walk(self);
        } else {
            Stand(self);
        }
    }
    return result;
}
