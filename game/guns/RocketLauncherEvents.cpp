// The events of the rocket launcher's bullet: its Create and Step run its two
// scripts.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_rocket_launcher_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletRocketLauncherCreate);
}

void tsl_Object_o_bullet_rocket_launcher_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletRocketLauncher);
}
