// The icy shot (o_bullet_icy): flies straight until it hits, meets a wall,
// where it leaves its bounce, or runs out of range.
#include "game/bullets_dominator_to_piranha/PlainShot.h"

ScriptValue* tsl_Script_BulletIcyCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletIcy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family4::Step(self, other, frame, {.wall = game::object::o_bullet_icy_bounce, .ground = family4::kNoMark});
    return result;
}
