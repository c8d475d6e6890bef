// The ice stick's stab (o_bullet_ice_stick): a melee swing that creeps along
// its way for one run of its animation, through walls, hurting each target it
// meets once and freezing the enemies among them before their hit rule runs.
#include "game/common/BulletFreeze.h"
#include "game/common/GameScript.h"
#include "game/common/PierceAttack.h"

namespace ice_stick {

struct Stab : pierce::Swing {
    static void Mark(CInstance* target, CInstance* shot, bullet_frame::Kind kind) {
        bullet_freeze::Freeze(target, shot, kind);
    }
};

}  // namespace ice_stick

ScriptValue* tsl_Script_BulletIceStickCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::SwingDefaults(self, other, frame);
    frame.Line(9);
    bullet_freeze::Carry(self);
    return result;
}

ScriptValue* tsl_Script_BulletIceStick(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    ice_stick::Stab stab;
    pierce::Step(self, other, frame, stab);
    return result;
}
