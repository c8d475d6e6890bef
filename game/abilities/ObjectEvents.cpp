// The event rows of the enemy markers, the bought hearts and their dispenser, the bubble shield, the icicle mark,
// the wormhole and the teleport leftover: each event runs its one script for self and other.
// The Steps that are only the pause protocol, and the wormhole's Create and Step, are kept with
// the other pausable effects.
#include "game/AbilitiesCalls.h"
#include "game/EffectsCalls.h"
#include "game/abilities/AbilityObjectSupport.h"

// Connects engine events of the markers, hearts, shield, icicle mark and teleport effects to their
// scripts. Each handler opens a frame under its own name and hands self and other on, so all
// lasting state sits in the instance. Create runs before an instance's other events, Alarm_0 when
// its countdown runs out, and Other_7 at the end of its animation.
void tsl_Object_o_ability_plus_item_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityPlusItemCreate(self, other);
}

// A GameMaker alarm fires once and then stays off until it is set again.
void tsl_Object_o_ability_plus_item_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityPlusItemAlarm0(self, other);
}

void tsl_Object_o_ability_critical_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityCriticalCreate(self, other);
}

void tsl_Object_o_ability_critical_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityCriticalAlarm0(self, other);
}

void tsl_Object_o_additional_hp_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHpCreate(self, other);
}

void tsl_Object_o_additional_hp_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHp(self, other);
}

// The script leaves dir at 0 and first_time at 1, so a creator can still set the heading before
// the first Step turns it.
void tsl_Object_o_additional_hp_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHpPartCreate(self, other);
}

void tsl_Object_o_additional_hp_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHpPart(self, other);
}

// Three objects share this name stem: o_additional_hp, its _part and this _obj. Of them only this
// one has an alarm row here.
void tsl_Object_o_additional_hp_obj_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHpObjCreate(self, other);
}

void tsl_Object_o_additional_hp_obj_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHpObj(self, other);
}

void tsl_Object_o_additional_hp_obj_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AdditionalHpObjAlarm0(self, other);
}

void tsl_Object_o_ability_shield_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityShieldCreate(self, other);
}

void tsl_Object_o_ability_shield_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityShield(self, other);
}

void tsl_Object_o_ability_shield_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityShieldAlarm0(self, other);
}

// This takes the place of the default drawing, so the sprite shows only if something in the script
// draws it.
void tsl_Object_o_ability_shield_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityShieldDraw(self, other);
}

void tsl_Object_o_icicle_mark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::IcicleMarkCreate(self, other);
}

void tsl_Object_o_icicle_mark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::IcicleMark(self, other);
}

// The Step does nothing until this has run, so without this row the mark would neither fade nor
// destroy itself.
void tsl_Object_o_icicle_mark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::IcicleMarkEnd(self, other);
}

// The one row here that calls an effects script instead of an abilities one.
void tsl_Object_o_teleporter_wormhole_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

// Leaves the instance without a sprite; the Step and the Draw return early until its creator
// assigns one.
void tsl_Object_o_teleport_leftover_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::TeleportLeftoverCreate(self, other);
}

// With d at 1, the first step takes a width of 1 to 0.85 and the height to 1.15, and alpha runs
// out after about ten steps.
void tsl_Object_o_teleport_leftover_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::TeleportLeftover(self, other);
}

// The shader is reset after the copy is drawn; otherwise later drawing would go through it too.
void tsl_Object_o_teleport_leftover_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::TeleportLeftoverDraw(self, other);
}
