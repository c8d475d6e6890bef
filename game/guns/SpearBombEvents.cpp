// The events of the spear bomb and its shadow: each runs its one script.
#include "game/common/EventRows.h"

// Routes the bomb's create, step and animation-end events and its shadow's draw to one row each.
void tsl_Object_o_bullet_spear_bomb_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpearBombCreate);
}

void tsl_Object_o_bullet_spear_bomb_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpearBomb);
}

// Ends both the sticking and the fuse animation; the script tells them apart by the current
// sprite.
void tsl_Object_o_bullet_spear_bomb_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpearBombEnd);
}

// A Draw event replaces GameMaker's default drawing, so this row decides how the shadow looks.
void tsl_Object_o_bullet_spear_bomb_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
