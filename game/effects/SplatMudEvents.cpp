// The event rows of the enemy hit splats, the mud puddles with their bubbles and parts, the duplication burst and
// the infection parts: each event runs its one script for self and other.
// The bubble's Step and the burst animation's Create and Step are the shared pausable ones, kept with the others.
#include "game/common/EffectCommon.h"

void tsl_Object_o_enemies_hit_splat_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemiesHitSplatCreate);
}

void tsl_Object_o_enemies_hit_splat_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::EnemiesHitSplat);
}

void tsl_Object_o_mud_puddle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MudPuddleCreate);
}

void tsl_Object_o_mud_puddle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MudPuddle);
}

void tsl_Object_o_mud_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MudBubbleCreate);
}

void tsl_Object_o_mud_bubble_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MudBubbleEnd);
}

void tsl_Object_o_mud_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MudPartCreate);
}

void tsl_Object_o_mud_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::MudPart);
}

void tsl_Object_o_duplicate_enemy_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_duplicate_enemy_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DuplicateEnemyPartCreate);
}

void tsl_Object_o_duplicate_enemy_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DuplicateEnemyPart);
}

void tsl_Object_o_duplicate_enemy_glow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DuplicateEnemyGlowCreate);
}

void tsl_Object_o_duplicate_enemy_glow_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DuplicateEnemyGlow);
}

void tsl_Object_o_duplicate_enemy_glow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::DuplicateEnemyGlowDraw);
}

void tsl_Object_o_infection_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InfectionPartCreate);
}

void tsl_Object_o_infection_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::InfectionPart);
}
