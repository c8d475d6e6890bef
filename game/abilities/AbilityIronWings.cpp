// The iron wings on the hero: they unfold once and stay open until the
// ability ends.
#include "game/abilities/HeldObject.h"

namespace ability_iron_wings {
constexpr double kOpen = 3;  // the last of the four frames
}  // namespace ability_iron_wings

ScriptValue* tsl_Script_AbilityIronWingsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_AbilityIronWingsEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Hold(self, frame, 1, ability_iron_wings::kOpen);
    return result;
}
