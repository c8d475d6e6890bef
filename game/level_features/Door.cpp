// o_door, the level's exit door: each event runs its one script.
#include "game/LevelFeaturesCalls.h"
#include "game/common/GameScript.h"

// Forwards the door's events to its scripts: Create shuts the door and sets alarm 0, the alarm
// repeats until the door may open, animation end (Other 7) holds it open, and Step handles entry,
// glow and uncovering.
void tsl_Object_o_door_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorCreate(self, other);
}

void tsl_Object_o_door_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::Door(self, other);
}

void tsl_Object_o_door_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorAlarm0(self, other);
}

void tsl_Object_o_door_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorEnd(self, other);
}
