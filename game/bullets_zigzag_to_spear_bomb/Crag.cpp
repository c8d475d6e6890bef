// The crag's shot (o_bullet_crag) and its shards (o_crag_part): the shot flies
// the family's pass to its first target, wall or range end; a shard only
// pauses and goes.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

ScriptValue* tsl_Script_BulletCragCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletCrag(CInstance* self, CInstance* other, ScriptValue* result, int,
                                   ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Step(self, other, frame, {});
    return result;
}

ScriptValue* tsl_Script_BulletCragDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_CragPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                       ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_CragPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                 ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::PieceStep(self, other, frame);
    return result;
}
