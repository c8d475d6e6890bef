// The ice stick's stab (o_bullet_ice_stick): a melee swing that creeps along
// its way for one run of its animation, through walls, hurting each target it
// meets once and freezing the enemies among them before their hit rule runs.
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFreeze.h"
#include "game/guns/PierceAttack.h"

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

// The events of the ice stick's swing: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_ice_stick_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceStickCreate);
}

void tsl_Object_o_bullet_ice_stick_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceStick);
}

void tsl_Object_o_bullet_ice_stick_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_ice_stick_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
