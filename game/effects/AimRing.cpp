// The aim ring: a faint white circle around its own place.
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_AimRingDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    constexpr double kWhite = 16777215, kRadius = 80, kAlpha = 0.1;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    frame.Line(2);
    Builtin(self, other, r, builtin::draw_set_alpha, kAlpha);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_circle, Get(self, var::x), Get(self, var::y), kRadius, 1);
    frame.Line(4);
    // The colour is left white for whoever draws next.
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}
