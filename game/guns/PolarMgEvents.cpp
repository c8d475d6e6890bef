// The events of the polar MG's shot: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_polar_mg_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPolarMGCreate);
}

void tsl_Object_o_bullet_polar_mg_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPolarMG);
}
