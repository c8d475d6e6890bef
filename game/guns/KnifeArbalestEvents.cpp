// The events of the knife arbalest's knife and of its two marks: each runs
// its one script; the marks go when their animation
// has played once (their pausing Create and Step are the shared ones).
#include "game/common/EventRows.h"

void tsl_Object_o_bullet_knife_arbalest_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletKnifeArbalestCreate);
}

void tsl_Object_o_bullet_knife_arbalest_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletKnifeArbalest);
}

void tsl_Object_o_bullet_knife_arbalest_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_knife_arbalest_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
