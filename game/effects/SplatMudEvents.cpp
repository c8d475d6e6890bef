// The event rows of the enemy hit splats, the mud puddles with their bubbles and parts, the duplication burst and
// the infection parts: each event runs its one script for self and other.
// The bubble's Step and the burst animation's Create and Step are the shared pausable ones, kept with the others.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"

void tsl_Object_o_enemies_hit_splat_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EnemiesHitSplatCreate(self, other);
}

void tsl_Object_o_enemies_hit_splat_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::EnemiesHitSplat(self, other);
}

void tsl_Object_o_mud_puddle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::MudPuddleCreate(self, other);
}

void tsl_Object_o_mud_puddle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::MudPuddle(self, other);
}

void tsl_Object_o_mud_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::MudBubbleCreate(self, other);
}

void tsl_Object_o_mud_bubble_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::MudBubbleEnd(self, other);
}

void tsl_Object_o_mud_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::MudPartCreate(self, other);
}

void tsl_Object_o_mud_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::MudPart(self, other);
}

void tsl_Object_o_duplicate_enemy_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_duplicate_enemy_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::DuplicateEnemyPartCreate(self, other);
}

void tsl_Object_o_duplicate_enemy_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::DuplicateEnemyPart(self, other);
}

void tsl_Object_o_duplicate_enemy_glow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::DuplicateEnemyGlowCreate(self, other);
}

void tsl_Object_o_duplicate_enemy_glow_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::DuplicateEnemyGlow(self, other);
}

void tsl_Object_o_duplicate_enemy_glow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::DuplicateEnemyGlowDraw(self, other);
}

void tsl_Object_o_infection_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::InfectionPartCreate(self, other);
}

void tsl_Object_o_infection_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::InfectionPart(self, other);
}
