// The events of the ice stick's swing: each runs its one script; an effect goes when its animation has
// played once.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_ice_stick_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceStickCreate);
}

void tsl_Object_o_bullet_ice_stick_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceStick);
}

void tsl_Object_o_bullet_ice_stick_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMeleeDestroy);
}

void tsl_Object_o_bullet_ice_stick_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
