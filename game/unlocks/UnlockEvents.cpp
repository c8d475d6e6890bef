// The unlock ceremony's event rows: each event runs its one
// script.
#include "game/common/EventRows.h"

// As in the handlers below, the row must match both the object and the event: all of them share
// one signature, so the compiler would accept a Step row in a Create handler.
void tsl_Object_o_unlock_lock_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockSparkCreate);
}
void tsl_Object_o_unlock_lock_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockSpark);
}
void tsl_Object_o_unlock_lock_key_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockKeyCreate);
}
void tsl_Object_o_unlock_lock_key_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockKey);
}
void tsl_Object_o_unlock_lock_circle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockCircleCreate);
}
void tsl_Object_o_unlock_lock_circle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockCircle);
}
// This replaces GameMaker's default drawing of the circle; the sprite shows only if the row draws
// it.
void tsl_Object_o_unlock_lock_circle_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockCircleDraw);
}
// Create has to run before the first Step, since the lock's step script picks its work by the
// stage and size that are set here.
void tsl_Object_o_unlock_lock_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockCreate);
}
// Armed when the lock has settled. The alarm only lets the opening start; the movement itself is
// done in Step.
void tsl_Object_o_unlock_lock_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockAlarm0);
}
// Armed when the lock has come to rest after opening; it lets the lock's last swell start and
// tells the text to leave.
void tsl_Object_o_unlock_lock_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockAlarm1);
}
void tsl_Object_o_unlock_lock_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLock);
}
// Runs while the lock is still inside its call that creates the text, so before the lock hands
// over the message. Anything this row puts in show_text is overwritten right after.
void tsl_Object_o_unlock_lock_text_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockTextCreate);
}
void tsl_Object_o_unlock_lock_text_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockTextDestroy);
}
void tsl_Object_o_unlock_lock_text_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockText);
}
// The text, too, is seen only as far as this row draws it, because a Draw event turns default
// drawing off.
void tsl_Object_o_unlock_lock_text_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::UnlockLockTextDraw);
}
