// o_MainController, the game's one persistent controller: its events call
// the controller's scripts.
#include "game/common/GameScript.h"

void tsl_Object_o_MainController_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame("tsl_Object_o_MainController_Create_0");
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerCreate);
}

void tsl_Object_o_MainController_Step_1(CInstance* self, CInstance* other) {
    script::Frame frame("tsl_Object_o_MainController_Step_1");
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, game::row::MainControllerBeginStep);
}
