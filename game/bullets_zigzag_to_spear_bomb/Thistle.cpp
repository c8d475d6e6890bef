// The thistle's shot (o_bullet_thistle): it flies the family's pass to its
// first target, wall or range end.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

ScriptValue* tsl_Script_BulletThistleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletThistle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                      ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Step(self, other, frame, {});
    return result;
}
