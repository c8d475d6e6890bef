// The void's shot (o_bullet_void) and its trail part (o_bullet_void_part):
// the shot leaves its bounce at a wall and its ground mark at the range end;
// a part only pauses and goes.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletVoidCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletVoid(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame,
                  {.wall = game::object::o_bullet_void_bounce, .ground = game::object::o_bullet_void_hit_ground});
    return result;
}

ScriptValue* tsl_Script_BulletVoidPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletVoidPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceStep(self, other, frame);
    return result;
}
