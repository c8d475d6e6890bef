// The event rows of the explosions: the blast ring and its glow, the visible
// blasts, their debris and sparks, the scorch mark and its flames. Each event
// runs its one script for self and other.
// The flame's and the spark's pause steps are with the other pausable effects.
#include "game/common/EffectCommon.h"

void tsl_Object_o_explosion_ring_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionRingCreate);
}

void tsl_Object_o_explosion_ring_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionRing);
}

void tsl_Object_o_explosion_ring_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionRingDraw);
}

void tsl_Object_o_explosion_ring_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionRingDestroy);
}

void tsl_Object_o_explosion_glow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionGlowCreate);
}

void tsl_Object_o_explosion_glow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionGlowDraw);
}

void tsl_Object_o_explosion_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_explosion_big_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionCreate);
}

void tsl_Object_o_explosion_big_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionBig);
}

void tsl_Object_o_explosion_big_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_box_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionParticleCreate);
}

void tsl_Object_o_box_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionParticle);
}

void tsl_Object_o_box_particle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionParticleAlarm);
}

void tsl_Object_o_box_particle_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_spark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::AnimationEnd);
}

void tsl_Object_o_explosion_mark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionMarkCreate);
}

void tsl_Object_o_explosion_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionFireCreate);
}

void tsl_Object_o_explosion_fire_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionFireAlarm);
}

void tsl_Object_o_explosion_fire_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::ExplosionFireEnd);
}
