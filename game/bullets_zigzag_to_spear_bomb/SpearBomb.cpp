// The spear bomb (o_bullet_spear_bomb): it flies the family's pass to its
// first target, wall or range end, and goes at its animation's end.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

ScriptValue* tsl_Script_BulletSpearBombCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletSpearBomb(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Step(self, other, frame, {});
    return result;
}

ScriptValue* tsl_Script_BulletSpearBombEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Gone(self, other);
    return result;
}
