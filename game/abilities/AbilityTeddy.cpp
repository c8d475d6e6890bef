// The teddy's ring: a pale ellipse on the ground that widens and fades; once
// it has faded it lets its owner go and is gone.
#include "game/abilities/HeldObject.h"

namespace ability_teddy {
constexpr double kNoOwner = -1;
constexpr double kFade = 0.04;
constexpr double kWhite = 16777215;
constexpr double kFlatten = 0.5;  // seen from above, the ring lies on the ground
}  // namespace ability_teddy

ScriptValue* tsl_Script_AbilityTeddyCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace here = ability_teddy;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::alpha, 0.6);
    frame.Line(4);
    Set(self, var::size, 1);
    frame.Line(5);
    Set(self, var::scale_spd, 3);
    frame.Line(6);
    Set(self, var::scale_up, 1);
    frame.Line(7);
    // No one until a creator names the owner; the fade reads it.
    Set(self, var::owner, here::kNoOwner);
    return result;
}

ScriptValue* tsl_Script_AbilityTeddy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = ability_teddy;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::scale_up), 1)) Set(self, var::size, Get(self, var::size) + Get(self, var::scale_spd) * d);
    frame.Line(4);
    const double alpha = Get(self, var::alpha);
    if (Gt(alpha - here::kFade * d, 0)) {
        Set(self, var::alpha, alpha - here::kFade * d);
        return result;
    }
    frame.Line(5);
    // Only the owner's hold on this ring is let go: a newer ability object stays its owner's.
    if (CInstance* owner = held_object::Live(Get(self, var::owner))) {
        if (Eq(Get(owner, var::ability_object), self->id)) Set(owner, var::ability_object, -1);
    }
    frame.Line(6);
    Value r;
    Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}

ScriptValue* tsl_Script_AbilityTeddyDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace here = ability_teddy;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y), size = Get(self, var::size);
    frame.Line(1);
    Builtin(self, other, r, game::builtin::draw_set_alpha, Get(self, var::alpha));
    frame.Line(2);
    Builtin(self, other, r, game::builtin::draw_ellipse_color, x - size, y - size * here::kFlatten, x + size,
            y + size * here::kFlatten, here::kWhite, here::kWhite, 1);
    frame.Line(3);
    Builtin(self, other, r, game::builtin::draw_set_alpha, 1);
    return result;
}
