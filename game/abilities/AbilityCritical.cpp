// The marker over a critical enemy: six seconds of play, then the enemy is
// no longer critical.
#include "game/abilities/AbilityMarker.h"

ScriptValue* tsl_Script_AbilityCriticalCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    ability_marker::Create(self, other, frame, 6);
    return result;
}

ScriptValue* tsl_Script_AbilityCriticalAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    ability_marker::Alarm0(self, other, frame);
    return result;
}
