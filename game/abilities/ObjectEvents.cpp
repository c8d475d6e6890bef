// The event rows of the enemy markers, the bought hearts and their dispenser, the bubble shield, the icicle mark,
// the wormhole and the teleport leftover: each event runs its one script for self and other.
// The Steps that are only the pause protocol, and the wormhole's Create and Step, are kept with
// the other pausable effects.
#include "game/abilities/AbilityObjectSupport.h"

void tsl_Object_o_ability_plus_item_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityPlusItemCreate);
}

void tsl_Object_o_ability_plus_item_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityPlusItemAlarm0);
}

void tsl_Object_o_ability_critical_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityCriticalCreate);
}

void tsl_Object_o_ability_critical_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityCriticalAlarm0);
}

void tsl_Object_o_additional_hp_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHpCreate);
}

void tsl_Object_o_additional_hp_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHp);
}

void tsl_Object_o_additional_hp_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHpPartCreate);
}

void tsl_Object_o_additional_hp_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHpPart);
}

void tsl_Object_o_additional_hp_obj_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHpObjCreate);
}

void tsl_Object_o_additional_hp_obj_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHpObj);
}

void tsl_Object_o_additional_hp_obj_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AdditionalHpObjAlarm0);
}

void tsl_Object_o_ability_shield_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityShieldCreate);
}

void tsl_Object_o_ability_shield_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityShield);
}

void tsl_Object_o_ability_shield_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityShieldAlarm0);
}

void tsl_Object_o_ability_shield_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityShieldDraw);
}

void tsl_Object_o_icicle_mark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IcicleMarkCreate);
}

void tsl_Object_o_icicle_mark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IcicleMark);
}

void tsl_Object_o_icicle_mark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::IcicleMarkEnd);
}

void tsl_Object_o_teleporter_wormhole_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_teleport_leftover_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::TeleportLeftoverCreate);
}

void tsl_Object_o_teleport_leftover_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::TeleportLeftover);
}

void tsl_Object_o_teleport_leftover_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::TeleportLeftoverDraw);
}
