// What a teleport leaves behind: a still copy of the player's picture that
// squeezes sideways, stretches upwards and fades within a sixth of a second,
// drawn through the flash shader. It waits, unseen, until its creator gives
// it the player's picture.
#include <cmath>

#include "game/abilities/AbilityObjectSupport.h"

namespace teleport_leftover {
constexpr double kFade = 0.1, kSqueeze = 0.15, kThinnest = 0.1;
constexpr double kShader = 1;
}  // namespace teleport_leftover

ScriptValue* tsl_Script_TeleportLeftoverCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    frame.Line(4);
    Set(self, var::alpha, 1);
    frame.Line(5);
    Set(self, var::sprite_index, ability_objects::kNoSprite);
    return result;
}

ScriptValue* tsl_Script_TeleportLeftover(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace teleport_leftover;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::sprite_index), ability_objects::kNoSprite)) return result;
    frame.Line(4);
    const double alpha = Get(self, var::alpha) - kFade * d;
    if (Le(alpha, 0)) {
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return result;
    }
    frame.Line(5);
    Set(self, var::alpha, alpha);
    Set(self, var::image_alpha, alpha);
    frame.Line(6);
    // Towards zero, keeping the facing; the height gains what the width lost.
    const double xscale = Get(self, var::image_xscale);
    const double squeezed = xscale + kSqueeze * d * -xscale;
    frame.Line(7);
    if (Gt(std::fabs(squeezed), kThinnest)) {
        Set(self, var::image_xscale, squeezed);
        Set(self, var::image_yscale, 1 - std::fabs(Get(self, var::image_xscale)) + 1);
    }
    return result;
}

ScriptValue* tsl_Script_TeleportLeftoverDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::sprite_index), ability_objects::kNoSprite)) return result;
    Value r;
    frame.Line(2);
    Builtin(self, other, r, builtin::shader_set, teleport_leftover::kShader);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_self);
    frame.Line(4);
    Builtin(self, other, r, builtin::shader_reset);
    return result;
}
