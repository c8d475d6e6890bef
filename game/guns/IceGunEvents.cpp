// The events of the ice gun's shot and its motes:
// each runs its one script.
#include "game/common/EventRows.h"

// Stores the freeze time, mote gap and start point that the step script later reads.
void tsl_Object_o_bullet_ice_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGunCreate);
}

void tsl_Object_o_bullet_ice_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGun);
}

// Runs inside the shot's instance_create_depth call, so the shot's own dir replaces the 0 set
// here.
void tsl_Object_o_bullet_ice_gun_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGunParticleCreate);
}

// With dtr 1, speed falls from 2 to under 0.5 on the 28th step, when shrinking starts.
void tsl_Object_o_bullet_ice_gun_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGunParticle);
}
