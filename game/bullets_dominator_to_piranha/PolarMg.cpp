// The polar MG's shot (o_bullet_polar_mg): flies straight until it hits,
// meets a wall or runs out of range.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletPolarMGCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletPolarMG(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame, {});
    return result;
}
