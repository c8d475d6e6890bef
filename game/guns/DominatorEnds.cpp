// The dominator beam's two end pieces (o_bullet_daminator_beginning,
// o_bullet_daminator_end), which play their flare once and then hold its
// last frame, and the beam's sparks (o_bullet_dominator_part), small golden
// discs that fly back from the far end, slowing, curving and shrinking until
// they are gone.
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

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
        player_bullet::End(self, other);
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
