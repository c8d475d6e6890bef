// The tutorial's event rows: each event runs its one script.
#include "game/common/EventRows.h"

namespace {
namespace row = game::row;
}
// The handler adds nothing of its own: the row constant alone picks the work, while self, other
// and the frame go through unchanged. The frame takes its name from __func__, so renaming a
// handler also renames its frame. It is built first because Run works inside it.
void tsl_Object_o_tutorial_controls_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialControlsCreate);
}
void tsl_Object_o_tutorial_controls_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialControls);
}
void tsl_Object_o_tutorial_controls_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialControlsAlarm0);
}
void tsl_Object_o_tutorial_eagle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagleCreate);
}
void tsl_Object_o_tutorial_eagle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagle);
}
void tsl_Object_o_tutorial_eagle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagleAlarm0);
}
void tsl_Object_o_tutorial_eagle_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagleAlarm1);
}
// Other_7 is GameMaker's Animation End event, raised when the sprite has played past its last
// frame, so this row's timing follows the animation and not an alarm.
void tsl_Object_o_tutorial_eagle_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagleEnd);
}

void tsl_Object_o_tutorial_eagle_speak_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagleSpeakCreate);
}
// Without this event the overlay's animation would loop: the script run at its end zeroes both
// delta_image_speed and image_index.
void tsl_Object_o_tutorial_eagle_speak_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::TutorialEagleSpeakEnd);
}
// An object with a Draw event no longer gets GameMaker's default drawing, so what this row draws
// is all that is seen of the shadow.
void tsl_Object_o_tutorial_eagle_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::ShadowColor);
}
