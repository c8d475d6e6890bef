// Level objects sort by how low they stand: lower in the room is drawn over.
#include "game/common/GameScript.h"

namespace {

// One cell's height further forward than the position alone gives.
constexpr double kDepthOffset = 16;

}  // namespace

ScriptValue* tsl_Script_SetDepth(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    Set(self, game::var::depth, -Get(self, game::var::y) - kDepthOffset);
    return result;
}
