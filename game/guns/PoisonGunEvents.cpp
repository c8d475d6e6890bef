// The events of the poison gun's bullet and of its poison drops: each runs
// its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_poison_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGunCreate);
}

void tsl_Object_o_bullet_poison_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGun);
}

void tsl_Object_o_bullet_poison_gun_particles_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGunParticlesCreate);
}

void tsl_Object_o_bullet_poison_gun_particles_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGunParticles);
}
