// o_EnemyStatic and its shadow: each event runs its one script.
#include "game/CombatCalls.h"
#include "game/EnemyKindsCalls.h"
#include "game/common/GameScript.h"

// The script calls event_inherited itself, so calling it here too would run the parent's Create
// twice.
void tsl_Object_o_EnemyStatic_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStaticCreate(self, other);
}

void tsl_Object_o_EnemyStatic_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStatic(self, other);
}

// Alarms 0 to 2 match the count of 3 that the Create script stores in delta_alarms.
void tsl_Object_o_EnemyStatic_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStaticAlarm0(self, other);
}

void tsl_Object_o_EnemyStatic_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStaticAlarm1(self, other);
}

// The script sets this alarm again before it looks at critical, so it keeps firing while the enemy
// has lives.
void tsl_Object_o_EnemyStatic_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStaticAlarm2(self, other);
}

// Other_7 is GameMaker's Animation End event.
void tsl_Object_o_EnemyStatic_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStaticEnd(self, other);
}

void tsl_Object_o_EnemyStatic_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_kinds::EnemyStaticDraw(self, other);
}

// Here self is the shadow instance, not the enemy.
void tsl_Object_o_EnemyStatic_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}
