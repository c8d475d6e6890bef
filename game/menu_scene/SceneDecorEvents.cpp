// The event rows of the pond creature, the water glints, the title logo and
// the world dust: each event runs its one script.
#include "game/common/EventRows.h"

namespace {

namespace row = game::row;

}  // namespace

// Has to run before the animation-end handler below: its script fills pond_animals_coo with the
// eight x/y pairs, and every later move only reads that table.
void tsl_Object_o_pond_animals_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::PondAnimalsCreate);
}
// Other_7 is GameMaker's Animation End event, raised when image_index passes the last frame; the
// script sets it back to 0, so the next cycle starts from the first frame.
void tsl_Object_o_pond_animals_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::PondAnimalsEnd);
}

void tsl_Object_o_water_shimmer_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::WaterShimmerCreate);
}
// Also Animation End, so it depends on the sprite's playback and not on an alarm.
void tsl_Object_o_water_shimmer_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::WaterShimmerEnd);
}
void tsl_Object_o_logo_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::LogoCreate);
}
// The row for alarm 0 carries no number, while those for alarms 1 and 2 do.
void tsl_Object_o_logo_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::LogoAlarm);
}
void tsl_Object_o_logo_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::LogoAlarm1);
}
void tsl_Object_o_logo_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::LogoAlarm2);
}
void tsl_Object_o_logo_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::LogoEnd);
}

void tsl_Object_o_menu_world_dust_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::MenuWorldDustCreate);
}
// The Step row is the one without a suffix; Step events run before the frame's drawing.
void tsl_Object_o_menu_world_dust_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::MenuWorldDust);
}
// A Draw event replaces GameMaker's default drawing, so the sprite is not drawn unless this script
// does it.
void tsl_Object_o_menu_world_dust_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::MenuWorldDustDraw);
}
// Destroy is raised by instance_destroy, not by leaving the room.
void tsl_Object_o_menu_world_dust_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::MenuWorldDustDestroy);
}
