// o_MainController, the game's one persistent controller: its events call
// the controller's scripts.
#include "game/common/GameScript.h"

void tsl_Object_o_MainController_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerCreate);
}

void tsl_Object_o_MainController_Step_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerBeginStep);
}

void tsl_Object_o_MainController_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainController);
}

void tsl_Object_o_MainController_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm0);
}

void tsl_Object_o_MainController_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm1);
}

void tsl_Object_o_MainController_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm2);
}

void tsl_Object_o_MainController_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm3);
}

void tsl_Object_o_MainController_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm4);
}

void tsl_Object_o_MainController_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm5);
}

void tsl_Object_o_MainController_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerAlarm6);
}

void tsl_Object_o_MainController_Other_75(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerSystem);
}

void tsl_Object_o_MainController_Other_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerGameEnd);
}

void tsl_Object_o_MainController_Draw_77(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerPostDraw);
}

void tsl_Object_o_MainController_Draw_64(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::UIDraw);
}
