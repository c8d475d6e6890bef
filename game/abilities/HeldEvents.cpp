// The event rows of the objects a hero carries while an ability lasts, the
// abilities' one-shot effects and the enigma's black fire: each event runs
// its one script for self and other.
// The carried objects' Step is the shared pausable one, kept with the others.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_ability_iron_wings_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityIronWingsCreate);
}

void tsl_Object_o_ability_iron_wings_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityIronWingsEnd);
}

void tsl_Object_o_ability_teddy_glow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityTeddyGlowCreate);
}

void tsl_Object_o_ability_teddy_glow_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityTeddyGlowEnd);
}

void tsl_Object_o_ability_fuser_x_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityFuserXCreate);
}

void tsl_Object_o_ability_fuser_x_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityFuserXEnd);
}

void tsl_Object_o_ability_fuser_add_hp_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityFuserAddHpCreate);
}

void tsl_Object_o_ability_fuser_add_hp_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityFuserAddHpEnd);
}

void tsl_Object_o_propeller_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PropellerCreate);
}

void tsl_Object_o_propeller_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Propeller);
}

void tsl_Object_o_propeller_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::PropellerDraw);
}

void tsl_Object_o_ability_nails_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityNailsCreate);
}

void tsl_Object_o_ability_nails_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityNails);
}

void tsl_Object_o_ability_nails_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityNailsEnd);
}

void tsl_Object_o_ability_nails_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_ability_assist_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityAssistCreate);
}

void tsl_Object_o_ability_assist_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityAssist);
}

void tsl_Object_o_ability_assist_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityAssistDraw);
}

void tsl_Object_o_ability_teddy_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityTeddyCreate);
}

void tsl_Object_o_ability_teddy_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityTeddy);
}

void tsl_Object_o_ability_teddy_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AbilityTeddyDraw);
}

void tsl_Object_o_enigma_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnigmaFireCreate);
}

void tsl_Object_o_enigma_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnigmaFire);
}
