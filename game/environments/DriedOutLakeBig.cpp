// The lake's living big blocks: each sheds a small flake from its face every
// 2 to 6 seconds on its delta alarm, the first one soon after it appears.
#include "game/common/EventRows.h"
#include "game/environments/AmbientDecor.h"

ScriptValue* tsl_Script_DriedOutLakeBigCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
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
    Set(self, var::pause_started, 0);
    frame.Line(4);
    // Not rounded: only the later waits are whole steps.
    Set(self, var::delta_alarm, QfSpeed() * ambient_decor::RandomRange(self, other, 0.1, 0.5), 0);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBigAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using ambient_decor::Round;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_alarm, Round(self, other, QfSpeed() * ambient_decor::RandomRange(self, other, 2, 6)), 0);
    frame.Line(2);
    const double hw = Round(self, other, (Get(self, var::bbox_right) - Get(self, var::bbox_left)) * 0.5);
    frame.Line(3);
    // The block's bottom 20 pixels are its foot: no flake rises from there.
    const double hh = Round(self, other, (Get(self, var::bbox_bottom) - Get(self, var::bbox_top) - 20) * 0.5);
    frame.Line(4);
    const double spreadX = Round(self, other, hw * 0.6);
    const double dx = ambient_decor::IrandomRange(self, other, -spreadX, spreadX);
    const double spreadY = Round(self, other, hh * 0.7);
    const double dy = ambient_decor::IrandomRange(self, other, -spreadY, spreadY);
    frame.Line(5);
    ambient_decor::Create(self, other, Get(self, var::x) + hw + dx, Get(self, var::y) + hh + dy, -999,
                          ambient_decor::kSmallFlake);
    return result;
}
