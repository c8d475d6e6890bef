// The rift's objects: each event runs its one script for self and other,
// the bush's and its pieces' under line 1, the others' under line 2.
#include "game/EnvironmentsCalls.h"
#include "game/common/EventRows.h"

// Connects the engine's events for the rift objects to the scripts that do the work, and keeps no
// state of its own. Each handler opens a Frame under its own name before the call, so the line
// number is set on that frame. The bush and its pieces call their function directly and pass a
// local Value for a result that is then dropped, while the others give the frame and a row to
// event_rows::Run. Create must run before an instance's other events, because the rain, cloud and
// portal scripts read variables that it sets.
void tsl_Object_o_rift_bush_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    environments::RiftBushCreate(self, other, r);
}
void tsl_Object_o_rift_bush_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    environments::RiftBushDestroy(self, other, r);
}
void tsl_Object_o_rift_bush_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    environments::RiftBushPartCreate(self, other, r);
}
void tsl_Object_o_rift_bush_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    environments::RiftBushPart(self, other, r);
}
void tsl_Object_o_rift_rain_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftRainCreate);
}
void tsl_Object_o_rift_rain_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftRain);
}
void tsl_Object_o_rift_rain_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftRainDraw);
}
void tsl_Object_o_rift_rain_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftRainDestroy);
}
// A splash's animation speed and first frame don't come from this event: RiftRainCreate writes
// them to the instance once it has been created.
void tsl_Object_o_rift_rain_drop_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}
void tsl_Object_o_rift_rain_drop_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}
// Other_7 is the engine's animation end event, so a splash moves on between two loops and not in
// the middle of one.
void tsl_Object_o_rift_rain_drop_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftRainDropHitEnd);
}
void tsl_Object_o_rift_clouds_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCloudsCreate);
}
// Ages and moves the clouds; the fade and drift speeds are read from the instance, where Create
// stored them.
void tsl_Object_o_rift_clouds_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftClouds);
}
void tsl_Object_o_rift_clouds_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCloudsDraw);
}
void tsl_Object_o_rift_clouds_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftCloudsDestroy);
}
void tsl_Object_o_rift_dark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftDarkCreate);
}
void tsl_Object_o_rift_portal_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPortalCreate);
}
// The stage picks the branch. Stage 1 starts the appearing animation and sets no new alarm, so the
// chain goes on only through the animation end event below.
void tsl_Object_o_rift_portal_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPortalAlarm0);
}
// Checks for the pause and nothing else; the portal's stages advance in Alarm_0 and Other_7.
void tsl_Object_o_rift_portal_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPortal);
}
// Branches on the sprite that has just finished, not on the stage, and sets the alarm for the next
// turn.
void tsl_Object_o_rift_portal_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::RiftPortalEnd);
}
