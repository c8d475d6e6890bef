// The nails' burst where the ability was used: one run of its animation with
// a shadow of its own that shows the same frame, then both are gone.
#include <cstdint>

#include "game/abilities/HeldObject.h"

namespace ability_nails {
constexpr int32_t kShadow = game::object::o_ability_nails_shadow;
constexpr double kSpeed = 0.3;
constexpr double kShadowDepth = 0;  // a layer behind the nails
}  // namespace ability_nails

ScriptValue* tsl_Script_AbilityNailsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace here = ability_nails;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, here::kSpeed);
    frame.Line(4);
    const double shadow = BuiltinReal(self, other, game::builtin::instance_create_depth, Get(self, var::x),
                                      Get(self, var::y), here::kShadowDepth, here::kShadow);
    Set(self, var::shadow, shadow);
    frame.Line(5);
    // The shadow only ever shows the frame the nails give it.
    if (CInstance* s = held_object::Live(shadow)) Set(s, var::image_speed, 0);
    return result;
}

ScriptValue* tsl_Script_AbilityNails(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (CInstance* s = held_object::Live(Get(self, game::var::shadow)))
        Set(s, game::var::image_index, Get(self, game::var::image_index));
    return result;
}

ScriptValue* tsl_Script_AbilityNailsEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    if (held_object::Live(Get(self, game::var::shadow)))
        Builtin(self, other, r, game::builtin::instance_destroy, Get(self, game::var::shadow));
    frame.Line(2);
    Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}
