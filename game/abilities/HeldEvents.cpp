// The event rows of the objects a hero carries while an ability lasts, the
// abilities' one-shot effects and the enigma's black fire: each event runs
// its one script for self and other.
// The carried objects' Step is the shared pausable one, kept with the others.
#include "game/AbilitiesCalls.h"
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

// Connects engine events of the carried objects, the propeller and the black fire to their
// scripts. Each handler opens a frame under its own name and passes self and other on unchanged,
// with no state of its own. An instance's Create runs before its other events, and the scripts
// rely on that for the variables they read. Other_7 is GameMaker's animation end event.
void tsl_Object_o_ability_iron_wings_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityIronWingsCreate(self, other);
}

void tsl_Object_o_ability_iron_wings_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityIronWingsEnd(self, other);
}

void tsl_Object_o_ability_teddy_glow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityTeddyGlowCreate(self, other);
}

void tsl_Object_o_ability_teddy_glow_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityTeddyGlowEnd(self, other);
}

void tsl_Object_o_ability_fuser_x_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityFuserXCreate(self, other);
}

void tsl_Object_o_ability_fuser_x_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityFuserXEnd(self, other);
}

void tsl_Object_o_ability_fuser_add_hp_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityFuserAddHpCreate(self, other);
}

void tsl_Object_o_ability_fuser_add_hp_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityFuserAddHpEnd(self, other);
}

// Fills in the radius and alpha of five rings and the appear flag, which the Step and the Draw
// below read.
void tsl_Object_o_propeller_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::PropellerCreate(self, other);
}

// No animation end is needed here: the script destroys the instance itself once the first ring's
// alpha runs out.
void tsl_Object_o_propeller_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::Propeller(self, other);
}

// A Draw event replaces GameMaker's default drawing, so only the script's circles appear, not the
// object's sprite.
void tsl_Object_o_propeller_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::PropellerDraw(self, other);
}

void tsl_Object_o_ability_nails_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityNailsCreate(self, other);
}

void tsl_Object_o_ability_nails_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityNails(self, other);
}

void tsl_Object_o_ability_nails_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityNailsEnd(self, other);
}

// The one row here that goes to a combat script instead of an abilities one.
void tsl_Object_o_ability_nails_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    combat::ShadowColor(self, other);
}

void tsl_Object_o_ability_assist_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityAssistCreate(self, other);
}

void tsl_Object_o_ability_assist_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityAssist(self, other);
}

void tsl_Object_o_ability_assist_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityAssistDraw(self, other);
}

// Not the same object as o_ability_teddy_glow above, which has an animation end here where this
// one has a Step and a Draw.
void tsl_Object_o_ability_teddy_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityTeddyCreate(self, other);
}

void tsl_Object_o_ability_teddy_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityTeddy(self, other);
}

void tsl_Object_o_ability_teddy_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::AbilityTeddyDraw(self, other);
}

// Size and shrink rate are drawn at random here, so flakes made together do not all go out
// together.
void tsl_Object_o_enigma_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::EnigmaFireCreate(self, other);
}

// Two limits end a flake. With d at 1, one that starts at scale 1 and loses 0.01 a step is still
// near 0.4 when age 70 removes it, while one that starts at 0.4 and loses 0.03 is gone at about
// age 19.
void tsl_Object_o_enigma_fire_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    abilities::EnigmaFire(self, other);
}
