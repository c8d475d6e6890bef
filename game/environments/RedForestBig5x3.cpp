// The red forest's 5 by 3 trees: each drops a falling leaf from its crown in
// its first unpaused step and then once every 0.7 seconds, on its delta alarm.
#include "game/common/EventRows.h"
#include "game/environments/AmbientDecor.h"

namespace red_forest_big_5x3 {

// The two trees differ only in where on their crown a leaf may start.
void Start(CInstance* self, CInstance* other, const char* name, double posX, double posY, double randomX,
           double randomY) {
    using namespace script;
    namespace var = game::var;
    Frame frame(name);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    Set(self, var::pause_started, 0);
    frame.Line(4);
    Set(self, var::create_leaf, 1);
    frame.Line(5);
    Set(self, var::leaf_pos_x, posX);
    frame.Line(6);
    Set(self, var::leaf_pos_y, posY);
    frame.Line(7);
    Set(self, var::leaf_random_x, randomX);
    frame.Line(8);
    Set(self, var::leaf_random_y, randomY);
}

}  // namespace red_forest_big_5x3

ScriptValue* tsl_Script_RedForestBig5x3_00Ceate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    result->SetReal(0.0);
    red_forest_big_5x3::Start(self, other, "tsl_Script_RedForestBig5x3_00Ceate", 12, 12, 55, 32);
    return result;
}

ScriptValue* tsl_Script_RedForestBig5x3_01Ceate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    result->SetReal(0.0);
    red_forest_big_5x3::Start(self, other, "tsl_Script_RedForestBig5x3_01Ceate", 15, 16, 56, 33);
    return result;
}

ScriptValue* tsl_Script_RedForestBig5x3(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Eq(Get(self, var::create_leaf), 1)) return result;
    frame.Line(4);
    const double rx = ambient_decor::Irandom(self, other, Get(self, var::leaf_random_x));
    const double ry = ambient_decor::Irandom(self, other, Get(self, var::leaf_random_y));
    frame.Line(5);
    const double leaf = ambient_decor::Create(self, other, Get(self, var::x) + Get(self, var::leaf_pos_x) + rx,
                                              Get(self, var::y) - Get(self, var::leaf_pos_y) - ry,
                                              Get(self, var::depth) - 1, ambient_decor::kTreeLeaf);
    Set(self, var::leaf, leaf);
    frame.Line(6);
    // The leaf fades in only near the tree that dropped it.
    SetOf(int32_t(leaf), var::parent_x, Get(self, var::x));
    SetOf(int32_t(leaf), var::parent_y, Get(self, var::y));
    frame.Line(7);
    Set(self, var::create_leaf, 0);
    frame.Line(8);
    Set(self, var::delta_alarm, ambient_decor::Round(self, other, QfSpeed() * 0.7), 0);
    return result;
}

ScriptValue* tsl_Script_RedForestBig5x3Alarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The next step drops the leaf and arms the alarm again.
    script::Set(self, game::var::create_leaf, 1);
    return result;
}
