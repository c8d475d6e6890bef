// The speech bubbles' events: each runs its one script; the tutorial's
// bubble runs the second menu bubble's alarm scripts.
#include "game/common/EventRows.h"

// Every handler takes the same path: it opens a script::Frame under its own function name, then
// passes the instance pair, that frame and one row constant to event_rows::Run. The row alone
// decides what happens, and no state is kept here. Create, Step and Draw have a row for each of
// the three objects, while the alarms of the second and third share theirs.
void tsl_Object_o_text_bubble_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubbleCreate);
}
// The Step rows carry the bare object name, without an event suffix; TextBubble means this one
// event, not the object's whole set.
void tsl_Object_o_text_bubble_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble);
}
// In GameMaker a Draw event replaces the default drawing of the sprite, so what the bubble shows
// depends on this row.
void tsl_Object_o_text_bubble_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubbleDraw);
}
void tsl_Object_o_text_bubble_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubbleAlarm0);
}
void tsl_Object_o_text_bubble_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubbleAlarm1);
}
void tsl_Object_o_text_bubble2_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2Create);
}
void tsl_Object_o_text_bubble2_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2);
}
void tsl_Object_o_text_bubble2_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2Draw);
}
void tsl_Object_o_text_bubble2_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2Alarm0);
}
void tsl_Object_o_text_bubble2_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2Alarm1);
}
void tsl_Object_o_text_bubble3_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble3Create);
}
void tsl_Object_o_text_bubble3_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble3);
}
void tsl_Object_o_text_bubble3_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble3Draw);
}
// The row is shared with o_text_bubble2, so a change to it reaches both objects; self is still the
// o_text_bubble3 instance.
void tsl_Object_o_text_bubble3_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2Alarm0);
}
// Shared in the same way as alarm 0: giving this object its own behaviour takes a new row, not an
// edit of TextBubble2Alarm1.
void tsl_Object_o_text_bubble3_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::TextBubble2Alarm1);
}
