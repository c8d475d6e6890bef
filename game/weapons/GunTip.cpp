// o_gun_tip's events: the tip only pauses with the game; the player's step
// places and shows it, the tip selection gives it its look.
#include "game/CommonCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_gun_tip_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    common::PauseCreate(self, other, r);
}

void tsl_Object_o_gun_tip_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    common::PauseStep(self, other, r);
}
