// The fireball blaster's shot (o_bullet_fireball_blaster): it flies the
// family's pass to its first target, wall or range end.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

ScriptValue* tsl_Script_BulletFireballBlasterCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletFireballBlaster(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Step(self, other, frame, {});
    return result;
}
