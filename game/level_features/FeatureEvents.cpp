// The pre-create rows of the doors, the golden-skull room, the hatch and the
// enemies' release: each runs the parent's (their other rows live with their scripts).
#include "game/common/EventRows.h"

void tsl_Object_o_door_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_door_shadow_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_doors_glow_top_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_doors_glow_top_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}
void tsl_Object_o_doors_glow_top_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
void tsl_Object_o_doors_glow_bottom_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_doors_glow_bottom_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}
void tsl_Object_o_doors_glow_bottom_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
void tsl_Object_o_doors_hidden_rock_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_hidden_door_hint_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_goldenskull_center_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_goldenskull_wall_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_goldenskull_ground_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_hatch_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_hatch_light_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_free_enemies_PreCreate_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Inherited(self, other, frame);
}
void tsl_Object_o_free_enemies_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
