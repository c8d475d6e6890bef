// The events of the drizzler's shot:
// each runs its one script.
#include "game/common/EventRows.h"

// The shot is made still; its first step sets it animating.
void tsl_Object_o_bullet_drizzler_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDrizzlerCreate);
}

// Runs however the shot ends, by its animation or otherwise.
void tsl_Object_o_bullet_drizzler_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDrizzlerDestroy);
}

void tsl_Object_o_bullet_drizzler_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDrizzler);
}

// Animation End bounds the shot's life, so changing the image speed of 0.4 also changes how long
// it can hurt.
void tsl_Object_o_bullet_drizzler_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
