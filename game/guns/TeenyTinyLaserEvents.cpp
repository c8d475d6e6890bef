// The events of the teeny-tiny laser's bullet and of its two marks: each runs
// its one script; the marks go when their animation
// has played once (their pausing Create and Step are the shared ones).
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_teeny_tiny_laser_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletTeenyTinyLaserCreate);
}

void tsl_Object_o_bullet_teeny_tiny_laser_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletTeenyTinyLaser);
}

void tsl_Object_o_bullet_teeny_tiny_laser_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_teeny_tiny_laser_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
