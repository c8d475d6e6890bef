// The events of the iceberg's shot and its radius: each runs its one script.
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_iceberg_Create_0(CInstance* self, CInstance* other) {
    // Made first because Run takes it; `__func__` has to be read here, since in a shared helper it
    // would give the helper's name.
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergCreate);
}

void tsl_Object_o_bullet_iceberg_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    // The row without a suffix is the step's; Create, Draw and End rows carry one.
    event_rows::Run(self, other, frame, game::row::BulletIceberg);
}

void tsl_Object_o_bullet_iceberg_radius_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadiusCreate);
}

void tsl_Object_o_bullet_iceberg_radius_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadius);
}

// GameMaker stops drawing an object's sprite by itself once it has a Draw event, so this row must
// do it.
void tsl_Object_o_bullet_iceberg_radius_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadiusDraw);
}

// Other_7 is GameMaker's Animation End; the radius has its own row for it, not the shared
// AnimationEnd.
void tsl_Object_o_bullet_iceberg_radius_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadiusEnd);
}
