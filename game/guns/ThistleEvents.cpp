// The events of the thistle's shot and its shadow: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_thistle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletThistleCreate);
}

void tsl_Object_o_bullet_thistle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletThistle);
}

void tsl_Object_o_bullet_thistle_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
