// The events of the piranha's shot and its shadow: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_piranha_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaCreate);
}

// A ds_map is not freed with its instance, so the hit_map made at Create has to be destroyed here.
void tsl_Object_o_bullet_piranha_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaDestroy);
}

void tsl_Object_o_bullet_piranha_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranha);
}

// Runs out four seconds of game time after the wiggle starts; it only swaps in the vanish sprite,
// and the fish lives on until that animation ends.
void tsl_Object_o_bullet_piranha_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaAlarm0);
}

// Animation end also comes round while the fish swims, so the script does nothing until the vanish
// sprite is set.
void tsl_Object_o_bullet_piranha_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaEnd);
}

void tsl_Object_o_bullet_piranha_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
