// The magnetic gun's bolt (o_bullet_magnetic_gun) and its piece
// (o_bullet_magnetic_gun_part): the bolt flies straight until it hits, meets
// a wall or runs out of range, and leaves nothing behind; a piece only
// pauses and goes.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletMagneticGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame, {});
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGunDestroy(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGunPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletMagneticGunPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceStep(self, other, frame);
    return result;
}
