// The events of the magnetic gun's bolt and its pieces: each runs its one
// script.
#include "game/common/EventRows.h"

// Routes the create, destroy and step events of two objects into event_rows::Run, where the row
// constant is what tells one handler from another. The script::Frame is built first because Run
// takes it, and it stays alive until Run has returned.
void tsl_Object_o_bullet_magnetic_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunCreate);
}

void tsl_Object_o_bullet_magnetic_gun_Destroy_0(CInstance* self, CInstance* other) {
    // __func__ expands to the enclosing handler's own name, so renaming a handler renames its
    // frame too.
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunDestroy);
}

void tsl_Object_o_bullet_magnetic_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGun);
}

void tsl_Object_o_bullet_magnetic_gun_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunPartCreate);
}

void tsl_Object_o_bullet_magnetic_gun_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletMagneticGunPart);
}
