// The melee swings (o_bullet_crowbar, _pickaxe, _chain, _mace, which share
// these scripts; the ice stick's Destroy is this one too): an arc turned back
// along its way, mirrored on one side, that drifts through walls and targets,
// hurting each once, with at most one hit sound at a time, for one run of its
// animation.
#include "game/common/GameScript.h"
#include "game/common/PierceAttack.h"

ScriptValue* tsl_Script_BulletMeleeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::SwingDefaults(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletMelee(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Swing swing;
    pierce::Step(self, other, frame, swing);
    return result;
}

// Whatever object runs it: its own list goes, if it still has one.
ScriptValue* tsl_Script_BulletMeleeDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Destroy(self, other, frame);
    return result;
}
