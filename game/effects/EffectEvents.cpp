// The event rows of the smoke puffs, the run dust, the hit flash and the picked-items overlay: each event runs its one
// script for self and other. The dust's and the flash's Create
// and Step are the shared pausable ones, kept with the others.
#include "game/EffectsCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_smoke_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::SmokeCreate(self, other);
}

void tsl_Object_o_smoke_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::Smoke(self, other);
}

void tsl_Object_o_smoke_small_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::SmokeSmallCreate(self, other);
}

void tsl_Object_o_smoke_small_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::Smoke(self, other);
}

void tsl_Object_o_run_dust_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_player_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_items_effect_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ItemsEffectCreate(self, other);
}

void tsl_Object_o_items_effect_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ItemsEffect(self, other);
}

void tsl_Object_o_items_effect_Draw_64(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ItemsEffectDrawGUI(self, other);
}

void tsl_Object_o_items_effect_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ItemsEffectDestroy(self, other);
}
