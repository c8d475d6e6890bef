// The events of the swarm gun's shot and its hit: each runs its one script;
// the hit goes when its animation has played once.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_swarm_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSwarmGunCreate);
}

void tsl_Object_o_bullet_swarm_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSwarmGun);
}

void tsl_Object_o_bullet_swarm_gun_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_swarm_gun_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_swarm_gun_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
