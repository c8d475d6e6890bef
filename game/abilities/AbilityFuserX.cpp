// The X over the hero when an ability found nothing to act on: it is drawn
// once and stays until the ability's short end takes it away.
#include "game/abilities/HeldObject.h"

namespace ability_fuser_x {
constexpr double kDrawn = 3;  // the last of the four frames
}  // namespace ability_fuser_x

ScriptValue* tsl_Script_AbilityFuserXCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_AbilityFuserXEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Hold(self, frame, 1, ability_fuser_x::kDrawn);
    return result;
}
