// o_EnemyStatic and its shadow: each event runs its one script; a PreCreate
// only performs the parent's.
#include "game/common/GameScript.h"

namespace static_enemy_events {

inline void Inherited(CInstance* self, CInstance* other) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}

}  // namespace static_enemy_events

void tsl_Object_o_EnemyStatic_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    static_enemy_events::Inherited(self, other);
}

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

void tsl_Object_o_EnemyStatic_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    static_enemy_events::Inherited(self, other);
}

void tsl_Object_o_EnemyStatic_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ShadowColor);
}
