// o_Delta, the parent of every timed, animated and pausable object: its
// Create sets up the delta alarms and its End Step counts them down.
#include "game/CommonCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_Delta_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    common::DeltaCreate(self, other, r);
}

void tsl_Object_o_Delta_Step_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    common::DeltaEndStep(self, other, r);
}
