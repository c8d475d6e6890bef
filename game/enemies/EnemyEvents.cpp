// o_Enemy and its companions: each event runs its one script.
#include "game/CombatCalls.h"
#include "game/EnemiesCalls.h"
#include "game/common/GameScript.h"

// Binds engine events of the enemy, its shadow and its gun flash to their scripts, one call each,
// with no state or decisions held here. Each handler opens a script frame under its own name
// before the call, and passes self and other through unchanged.
void tsl_Object_o_Enemy_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyCreate(self, other);
}

void tsl_Object_o_Enemy_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::Enemy(self, other);
}

void tsl_Object_o_Enemy_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm0(self, other);
}

void tsl_Object_o_Enemy_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm1(self, other);
}

void tsl_Object_o_Enemy_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm2(self, other);
}

// Slot 3 of delta_alarm is loaded by the chase when walls block both axes, together with
// dont_use_los.
void tsl_Object_o_Enemy_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm3(self, other);
}

void tsl_Object_o_Enemy_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm4(self, other);
}

void tsl_Object_o_Enemy_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm5(self, other);
}

// Slot 6 is loaded when a chase is given up, together with dont_go_to_player.
void tsl_Object_o_Enemy_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm6(self, other);
}

void tsl_Object_o_Enemy_Alarm_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm7(self, other);
}

void tsl_Object_o_Enemy_Alarm_8(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm8(self, other);
}

void tsl_Object_o_Enemy_Alarm_9(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyAlarm9(self, other);
}

// Other_7 is the engine's animation-end event. An animation held at speed 0 does not reach its
// end, so an enemy parked by HoldFrame gets no further call here.
void tsl_Object_o_Enemy_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyEnd(self, other);
}

void tsl_Object_o_Enemy_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyDraw(self, other);
}

// The shadow's script comes from combat, unlike the others here.
void tsl_Object_o_Enemy_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_Enemy_gun_flash_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemies::EnemyGunFlashEnd(self, other);
}
