// The event rows of the smoke puffs, the run dust, the hit flash and the picked-items overlay: each event runs its one
// script for self and other. The dust's and the flash's Create
// and Step are the shared pausable ones, kept with the others.
#include "game/common/GameScript.h"

void tsl_Object_o_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SmokeCreate);
}

void tsl_Object_o_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Smoke);
}

void tsl_Object_o_smoke_small_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::SmokeSmallCreate);
}

void tsl_Object_o_smoke_small_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::Smoke);
}

void tsl_Object_o_run_dust_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_player_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_items_effect_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemsEffectCreate);
}

void tsl_Object_o_items_effect_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemsEffect);
}

void tsl_Object_o_items_effect_Draw_64(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemsEffectDrawGUI);
}

void tsl_Object_o_items_effect_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ItemsEffectDestroy);
}
