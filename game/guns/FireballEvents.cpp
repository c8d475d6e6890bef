// The events of the fireball blaster's shot: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_fireball_blaster_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFireballBlasterCreate);
}

void tsl_Object_o_bullet_fireball_blaster_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFireballBlaster);
}
