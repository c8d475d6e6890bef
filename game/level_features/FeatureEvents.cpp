// The event rows of the doors' glows and the enemies' release: each runs its
// one script (the doors' other rows live with their scripts).
#include "game/common/EventRows.h"

void tsl_Object_o_doors_glow_top_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}
void tsl_Object_o_doors_glow_top_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
void tsl_Object_o_doors_glow_bottom_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}
void tsl_Object_o_doors_glow_bottom_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
void tsl_Object_o_free_enemies_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
