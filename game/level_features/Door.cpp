// o_door, the level's exit door: each event runs its one script.
#include "game/common/GameScript.h"

void tsl_Object_o_door_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::ScriptReal(self, other, game::row::DoorCreate);
}

void tsl_Object_o_door_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::ScriptReal(self, other, game::row::Door);
}

void tsl_Object_o_door_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::ScriptReal(self, other, game::row::DoorAlarm0);
}

void tsl_Object_o_door_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    script::ScriptReal(self, other, game::row::DoorEnd);
}
