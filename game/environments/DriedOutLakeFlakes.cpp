// The lake's dust emitter: it keeps eight still flakes on the floor, one new
// flake a step while any are owed, never near the middle of the level and
// squeezed toward the nearer side wall the nearer they lie to the top or bottom.
#include "game/environments/AmbientDecor.h"

namespace lake_flakes {

constexpr double kMiddleX = 272, kMiddleY = 167;

}  // namespace lake_flakes

ScriptValue* tsl_Script_DriedOutLakeFlakesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::flakes_create, 8);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeFlakes(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using lake_flakes::kMiddleX;
    using lake_flakes::kMiddleY;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Gt(Get(self, var::flakes_create), 0)) return result;
    frame.Line(4);
    Set(self, var::flakes_create, Get(self, var::flakes_create) - 1);
    frame.Line(5);
    double xx = 0, yy = 0;
    do {
        xx = ambient_decor::IrandomRange(self, other, 32, 512);
        yy = ambient_decor::IrandomRange(self, other, 32, 302);
    } while (!Gt(BuiltinReal(self, other, game::builtin::point_distance, kMiddleX, kMiddleY, xx, yy), 100));
    frame.Line(6);
    const double f = Lt(yy, kMiddleY) ? 1 - 0.004 * yy : 1 - 0.004 * std::fabs(302 - yy);
    frame.Line(7);
    xx = Lt(xx, kMiddleX) ? xx * f : 512 - (512 - xx) * f;
    frame.Line(8);
    ambient_decor::Create(self, other, xx, yy, Get(self, var::depth), ambient_decor::kFlake);
    return result;
}
