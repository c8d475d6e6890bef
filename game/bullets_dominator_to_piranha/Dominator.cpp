// The dominator's beam (o_bullet_dominator): made with the shot's defaults,
// it goes on its first unpaused step; its Destroy leaves nothing behind.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletDominatorCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletDominator(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceStep(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletDominatorDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
