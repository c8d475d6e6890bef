// The events of the second thistle's shot: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_2_thistle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Bullet2ThistleCreate);
}

void tsl_Object_o_bullet_2_thistle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::Bullet2Thistle);
}
