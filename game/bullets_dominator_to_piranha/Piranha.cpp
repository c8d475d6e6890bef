// The piranha's shot (o_bullet_piranha): flies straight until it hits, meets
// a wall or runs out of range; its alarm, animation end and Destroy change
// nothing.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletPiranhaCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletPiranha(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame, {});
    return result;
}

ScriptValue* tsl_Script_BulletPiranhaEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_BulletPiranhaAlarm0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_BulletPiranhaDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
