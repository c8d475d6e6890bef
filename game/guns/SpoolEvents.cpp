// The events of the spool's shot and its hit effects: each runs its one
// script; an effect goes when its animation has played once.
#include "game/common/EventRows.h"

// Routes the events of the shot and its two marks to one row each. For the shot, Create clears the
// spin-up flags, Step stores the full speed and later sets the alarm, and the alarm puts that
// speed back. The order matters, since Create leaves the stored speed at 0 until the first Step
// fills it.
void tsl_Object_o_bullet_spool_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpoolCreate);
}

void tsl_Object_o_bullet_spool_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpool);
}

// A shot with a full speed of 10 leaves at 3, spins up at 0.3 and is back at 10 after this event.
void tsl_Object_o_bullet_spool_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpoolAlarm0);
}

// Animation and alarm run on separate clocks, so this one only freezes the picture and leaves
// speed and flags to the alarm.
void tsl_Object_o_bullet_spool_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpoolAnimEnd);
}

void tsl_Object_o_bullet_spool_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_spool_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_spool_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

// Same three rows as the ground mark; the shot sets their differing animation speeds when it
// creates them.
void tsl_Object_o_bullet_spool_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_spool_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_spool_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
