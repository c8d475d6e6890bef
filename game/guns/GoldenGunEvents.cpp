// The events of the golden gun's bullet, its gold spark, its wall piece and
// the wall piece's hit sparks: each runs its one script; a hit spark goes when its animation has played once (its pausing
// Create and Step, and the wall piece's Step, are the shared ones).
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_golden_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunCreate);
}

void tsl_Object_o_bullet_golden_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGun);
}

void tsl_Object_o_bullet_golden_gun_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunParticleCreate);
}

void tsl_Object_o_bullet_golden_gun_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunParticle);
}

void tsl_Object_o_bullet_golden_gun_particle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunParticleAlarm0);
}

void tsl_Object_o_bullet_golden_gun_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunWallCreate);
}

void tsl_Object_o_bullet_golden_gun_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
