// The event rows of the pickup and its shadow: each event runs its one
// script.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_item_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemCreate);
}

void tsl_Object_o_item_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Item);
}

void tsl_Object_o_item_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemAlarm0);
}

void tsl_Object_o_item_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemAlarm1);
}

void tsl_Object_o_item_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemAlarm2);
}

void tsl_Object_o_item_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
