// The swarm gun's shot (o_bullet_swarm_gun): one of the gun's string,
// leaving its hit where it stops.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletSwarmGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletSwarmGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame,
                  {.wall = game::object::o_bullet_swarm_gun_hit, .ground = game::object::o_bullet_swarm_gun_hit});
    return result;
}
