// The sign above a player at a level's start: the player moves it and
// takes it away; its one alarm only says that it may go.
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

ScriptValue* tsl_Script_PlayerMarkerCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    Set(self, var::show, 1);
    return result;
}

ScriptValue* tsl_Script_PlayerMarkerAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::show, 0);
    return result;
}
