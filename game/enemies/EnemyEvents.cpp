// o_Enemy and its companions: each event runs its one script.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_Enemy_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyCreate);
}

void tsl_Object_o_Enemy_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Enemy);
}

void tsl_Object_o_Enemy_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm0);
}

void tsl_Object_o_Enemy_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm1);
}

void tsl_Object_o_Enemy_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm2);
}

void tsl_Object_o_Enemy_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm3);
}

void tsl_Object_o_Enemy_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm4);
}

void tsl_Object_o_Enemy_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm5);
}

void tsl_Object_o_Enemy_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm6);
}

void tsl_Object_o_Enemy_Alarm_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm7);
}

void tsl_Object_o_Enemy_Alarm_8(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm8);
}

void tsl_Object_o_Enemy_Alarm_9(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyAlarm9);
}

void tsl_Object_o_Enemy_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyEnd);
}

void tsl_Object_o_Enemy_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyDraw);
}

void tsl_Object_o_Enemy_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_Enemy_gun_flash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyGunFlashEnd);
}
