// o_Player's events: each runs one script of the player. Every event it does not define, the End Step's delta-alarm
// countdown among them, comes from its parent o_Delta.
#include "game/PlayerCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_Player_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerCreate(self, other);
}

void tsl_Object_o_Player_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::Player(self, other);
}

void tsl_Object_o_Player_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerDestroy(self, other);
}

// Alarm 0 goes to the script without a number; from Alarm 1 on, event and script share theirs.
void tsl_Object_o_Player_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm(self, other);
}

void tsl_Object_o_Player_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm1(self, other);
}

void tsl_Object_o_Player_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm2(self, other);
}

void tsl_Object_o_Player_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm3(self, other);
}

// PlayerAlarm4 can write entry 4 of delta_alarm again, so one entry jump may come through here
// more than once.
void tsl_Object_o_Player_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm4(self, other);
}

void tsl_Object_o_Player_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm5(self, other);
}

void tsl_Object_o_Player_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm6(self, other);
}

void tsl_Object_o_Player_Alarm_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm7(self, other);
}

void tsl_Object_o_Player_Alarm_8(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    player::PlayerAlarm8(self, other);
}
