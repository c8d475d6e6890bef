// The events of the grenade launcher's grenade and of its shadow: each runs
// its one script; the shadow, moved by the grenade,
// only draws itself in the area's shade.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_granade_launcher_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGranadeLauncherCreate);
}

void tsl_Object_o_bullet_granade_launcher_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGranadeLauncher);
}

void tsl_Object_o_bullet_granade_launcher_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGranadeLauncherEnd);
}

void tsl_Object_o_bullet_granade_launcher_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
