// o_Player's events: each runs one script of the player. Every event it does not define, the End Step's delta-alarm
// countdown among them, comes from its parent o_Delta.
#include "game/common/GameScript.h"

void tsl_Object_o_Player_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerCreate);
}

void tsl_Object_o_Player_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::Player);
}

void tsl_Object_o_Player_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerDestroy);
}

void tsl_Object_o_Player_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm);
}

void tsl_Object_o_Player_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm1);
}

void tsl_Object_o_Player_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm2);
}

void tsl_Object_o_Player_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm3);
}

void tsl_Object_o_Player_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm4);
}

void tsl_Object_o_Player_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm5);
}

void tsl_Object_o_Player_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm6);
}

void tsl_Object_o_Player_Alarm_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm7);
}

void tsl_Object_o_Player_Alarm_8(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::ScriptReal(self, other, game::row::PlayerAlarm8);
}
