// One coordinate of a point on an arc from a start to an end point that
// bulges upward by a height: the quadratic curve through the start, a
// control point raised above the middle of the line, and the end.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_CurveMovement(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args) {
    const combat::CurveMovementParams params(argc, args);
    using namespace script;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0);
    const double x0 = params.x1(), y0 = params.y1(), x1 = params.x2(), y1 = params.y2(), h = params.height();
    const double total = params.duration(), p = params.time();
    const bool xAxis = Eq(params.axis(), 0);
    // A total of 0 would divide by zero and give no finite point: the
    // thing is where it was going.
    if (Eq(total, 0)) {
        result->SetReal(xAxis ? x1 : y1);
        return result;
    }
    frame.Line(1);
    const double dist = BuiltinReal(self, other, builtin::point_distance, x0, y0, x1, y1);
    const double dir = BuiltinReal(self, other, builtin::point_direction, x0, y0, x1, y1);
    frame.Line(2);
    const double half = BuiltinReal(self, other, builtin::round, dist * 0.5);
    frame.Line(3);
    const double cx = x0 + BuiltinReal(self, other, builtin::lengthdir_x, half, dir);
    const double cy = y0 + BuiltinReal(self, other, builtin::lengthdir_y, half, dir) - h;
    frame.Line(4);
    const double t = (1 / total) * p;
    frame.Line(5);
    const double tt = BuiltinReal(self, other, builtin::sqr, t);
    const double x = (1 - t) * (1 - t) * x0 + 2 * (1 - t) * t * cx + tt * x1;
    const double y = (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * cy + tt * y1;
    frame.Line(6);
    result->SetReal(xAxis ? x : y);
    return result;
}
