// The blitz's shot (o_bullet_blitz) and its spark (o_bullet_blitz_part): the
// shot leaves its wall or ground mark where it stops; a spark only pauses
// and goes.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletBlitzCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletBlitz(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame,
                  {.wall = game::object::o_bullet_blitz_hit_wall, .ground = game::object::o_bullet_blitz_hit_ground});
    return result;
}

ScriptValue* tsl_Script_BulletBlitzPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletBlitzPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::PieceStep(self, other, frame);
    return result;
}
