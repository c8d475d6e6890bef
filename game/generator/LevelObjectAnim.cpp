// o_LevelObject_Anim, the parent of walls and blocks that animate: made, it
// stands still with no alarm running; its End Step is the delta-time one,
// so their animation follows the frame time and stops in a pause.
#include "game/CommonCalls.h"
#include "game/GeneratorCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_LevelObject_Anim_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    generator::LevelObjectAnimCreate(self, other, r);
}

void tsl_Object_o_LevelObject_Anim_Step_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    common::DeltaEndStep(self, other, r);
}
