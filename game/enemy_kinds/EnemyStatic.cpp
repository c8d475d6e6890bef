// o_EnemyStatic and its shadow: each event runs its one script.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_EnemyStatic_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStaticCreate);
}

void tsl_Object_o_EnemyStatic_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStatic);
}

void tsl_Object_o_EnemyStatic_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStaticAlarm0);
}

void tsl_Object_o_EnemyStatic_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStaticAlarm1);
}

void tsl_Object_o_EnemyStatic_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStaticAlarm2);
}

void tsl_Object_o_EnemyStatic_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStaticEnd);
}

void tsl_Object_o_EnemyStatic_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemyStaticDraw);
}

void tsl_Object_o_EnemyStatic_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
