// o_MainController, the game's one persistent controller: its events call
// the controller's scripts.
#include "game/ControllerCalls.h"
#include "game/HudCalls.h"
#include "game/common/GameScript.h"

void tsl_Object_o_MainController_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerCreate(self, other, r);
}

// Step_1 is the engine's Begin Step event, which runs ahead of Step_0 in the same step, so values
// set here are ready for the main step.
void tsl_Object_o_MainController_Step_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerBeginStep(self, other, r);
}

void tsl_Object_o_MainController_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainController(self, other, r);
}

void tsl_Object_o_MainController_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm0(self, other, r);
}

void tsl_Object_o_MainController_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm1(self, other, r);
}

void tsl_Object_o_MainController_Alarm_2(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm2(self, other, r);
}

void tsl_Object_o_MainController_Alarm_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm3(self, other, r);
}

// The script returns at once unless the state is the running level. Otherwise it can set
// delta_alarm itself: element 5 after a tournament round, element 6 when a story run has unlocks
// to show. With QfSpeed at 60 those become 24 and 6.
void tsl_Object_o_MainController_Alarm_4(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm4(self, other, r);
}

void tsl_Object_o_MainController_Alarm_5(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm5(self, other, r);
}

void tsl_Object_o_MainController_Alarm_6(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerAlarm6(self, other, r);
}

// Other_75 is the engine's asynchronous System event, raised when the system reports something,
// such as a gamepad being connected or lost, and not once per step.
void tsl_Object_o_MainController_Other_75(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerSystem(self, other, r);
}

void tsl_Object_o_MainController_Other_3(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerGameEnd(self, other, r);
}

// Draw_77 is Post Draw, which comes after the normal draw events and before the Draw GUI event
// below.
void tsl_Object_o_MainController_Draw_77(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    controller::MainControllerPostDraw(self, other, r);
}

// Draw_64 is Draw GUI, whose coordinates follow the GUI layer and not the room's camera.
void tsl_Object_o_MainController_Draw_64(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    hud::UIDraw(self, other, r);
}
