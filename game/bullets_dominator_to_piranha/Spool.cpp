// The spool's shot (o_bullet_spool): flies straight, leaving its wall or
// ground mark where it stops; its alarm and animation end change nothing.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletSpoolCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletSpool(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame,
                  {.wall = game::object::o_bullet_spool_hit_wall, .ground = game::object::o_bullet_spool_hit_ground});
    return result;
}

ScriptValue* tsl_Script_BulletSpoolAlarm0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_BulletSpoolAnimEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
