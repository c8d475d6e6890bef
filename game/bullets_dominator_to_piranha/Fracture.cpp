// The fracture gun's shot (o_bullet_fracture_gun): one of the gun's fan,
// leaving its wall or ground mark where it stops.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletFractureGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletFractureGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame,
                  {.wall = game::object::o_bullet_fracture_gun_hit_wall,
                   .ground = game::object::o_bullet_fracture_gun_hit_ground});
    return result;
}
