// The event rows of the drop box, the gun chest, their shadows, the damage
// number and the heal heart: each event runs its one script. The chest's Step is the shared pause step, kept with the
// other pausable ones.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"

// Thin entry points between the engine's events and the scripts that hold the behaviour: no state
// is kept here, and self and other are passed on unchanged. Each handler opens its script::Frame
// first, under the handler's own name, so the frame stays open until the script has returned.
void tsl_Object_o_box_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::BoxCreate(self, other);
}

void tsl_Object_o_box_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::Box(self, other);
}

// The box's shadow and the chest's shadow draw through the same combat::ShadowColor, so a change
// to that script shows in both.
void tsl_Object_o_box_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_chest_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ChestCreate(self, other);
}

// Ends the rest that ChestEnd began: the idle animation gets its speed back.
void tsl_Object_o_chest_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ChestAlarm(self, other);
}

// Other_7 is the engine's Animation End event. Together with Alarm_0 it makes the chest's loop:
// play, rest on frame 0, play again.
void tsl_Object_o_chest_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ChestEnd(self, other);
}

void tsl_Object_o_chest_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ChestDestroy(self, other);
}

void tsl_Object_o_chest_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_hitpoints_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::HitpointsCreate(self, other);
}

// Moving and drawing are separate events, so the Step script settles the number's state before the
// Draw script shows it.
void tsl_Object_o_hitpoints_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::Hitpoints(self, other);
}

void tsl_Object_o_hitpoints_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::HitpointsDraw(self, other);
}

void tsl_Object_o_enemy_hp_heart_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EnemyHPHeartCreate(self, other);
}

void tsl_Object_o_enemy_hp_heart_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EnemyHPHeart(self, other);
}
