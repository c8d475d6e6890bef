// The events of the frostbite's shot: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_frostbite_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFrostbiteCreate);
}

void tsl_Object_o_bullet_frostbite_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFrostbite);
}
