// The event rows of the explosions: the blast ring and its glow, the visible
// blasts, their debris and sparks, the scorch mark and its flames. Each event
// runs its one script for self and other.
// The flame's and the spark's pause steps are with the other pausable effects.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"

// Connects the engine's events for the explosion objects to their scripts, handing self and other
// through and keeping nothing between calls. The order comes from the engine: Create first, then
// Step and Draw while the instance lives, with Alarm_0 when a timer runs out and Other_7 when an
// animation reaches its end. Objects that merely vanish after playing share effects::AnimationEnd,
// while the flame has an end script of its own because its animation changes on the way.
void tsl_Object_o_explosion_ring_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionRingCreate(self, other);
}

void tsl_Object_o_explosion_ring_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionRing(self, other);
}

void tsl_Object_o_explosion_ring_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionRingDraw(self, other);
}

void tsl_Object_o_explosion_ring_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionRingDestroy(self, other);
}

void tsl_Object_o_explosion_glow_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionGlowCreate(self, other);
}

void tsl_Object_o_explosion_glow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionGlowDraw(self, other);
}

void tsl_Object_o_explosion_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

// The script is called ExplosionCreate but serves the big blast. It also throws the debris,
// creating fewer pieces when more than 30 are already alive.
void tsl_Object_o_explosion_big_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionCreate(self, other);
}

// Adds sparks during the first two frames; after that the script returns without doing anything.
void tsl_Object_o_explosion_big_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionBig(self, other);
}

void tsl_Object_o_explosion_big_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

// The box particle is the blast's debris, so its events run the ExplosionParticle scripts.
void tsl_Object_o_box_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionParticleCreate(self, other);
}

void tsl_Object_o_box_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionParticle(self, other);
}

void tsl_Object_o_box_particle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionParticleAlarm(self, other);
}

// Debris goes when its picture has played through, even if it is still bouncing.
void tsl_Object_o_box_particle_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_spark_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_explosion_mark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionMarkCreate(self, other);
}

// The script may destroy the flame at once, when its random spot falls on a level object.
void tsl_Object_o_explosion_fire_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionFireCreate(self, other);
}

// Fires when the burning time set by ExplosionFireEnd is over, and switches the flame to dying
// out.
void tsl_Object_o_explosion_fire_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionFireAlarm(self, other);
}

// Runs at the end of every pass of the animation, so the script has to tell the phases apart; a
// pass of the burning picture changes nothing.
void tsl_Object_o_explosion_fire_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    effects::ExplosionFireEnd(self, other);
}
