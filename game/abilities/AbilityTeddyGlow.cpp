// The teddy's glow on the hero while it cannot be hurt: it lights up once
// and stays lit until the ability ends.
#include "game/abilities/HeldObject.h"

namespace ability_teddy_glow {
constexpr double kLit = 2;  // the last of the three frames
}  // namespace ability_teddy_glow

ScriptValue* tsl_Script_AbilityTeddyGlowCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_AbilityTeddyGlowEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Hold(self, frame, 1, ability_teddy_glow::kLit);
    return result;
}
