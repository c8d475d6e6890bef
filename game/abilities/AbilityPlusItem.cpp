// The marker over an enemy that carries an extra item: fifteen seconds of
// play, then the enemy's extra loot is gone.
#include "game/abilities/AbilityMarker.h"

ScriptValue* tsl_Script_AbilityPlusItemCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    ability_marker::Create(self, other, frame, 15);
    return result;
}

ScriptValue* tsl_Script_AbilityPlusItemAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    ability_marker::Alarm0(self, other, frame);
    return result;
}
