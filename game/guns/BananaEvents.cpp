// The events of the banana's swing: each runs its one script; an effect goes when its animation has
// played once.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_banana_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBananaCreate);
}

void tsl_Object_o_bullet_banana_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBanana);
}

void tsl_Object_o_bullet_banana_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletBananaDestroy);
}

void tsl_Object_o_bullet_banana_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
