// The direction a moving thing leaves a wall cell in, from where it touched
// the cell: back the way it came, give or take a little, when it ran into
// the face, mirrored when it only grazed the cell moving away from it.
#include "game/CombatCalls.h"
#include "game/combat/WallFace.h"

ScriptValue* tsl_Script_BounceFromWall(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    using namespace script;
    using wall_face::Face;
    Frame frame(__func__);
    result->SetReal(0);
    const auto arg = [argc, args](int i) { return i < argc && args[i] ? ScriptValue_ToReal(*args[i]) : 0; };
    const double a = arg(0);
    frame.Line(1);
    double dir = 0;
    frame.Line(2);
    double wx = 0, wy = 0;
    if (!wall_face::WallCorner(argc > 1 ? args[1] : nullptr, &wx, &wy)) return result;
    const wall_face::Touch touch = wall_face::Find(self, other, wx, wy, arg(2), arg(3));
    frame.Line(5);
    const auto in = [a](double lo, double hi) { return Ge(a, lo) && Le(a, hi); };
    bool away = false;
    switch (touch.face) {
        case Face::kTop: away = in(0, 180); break;
        case Face::kBottom: away = in(180, 360); break;
        case Face::kLeft: away = in(90, 270); break;
        case Face::kRight: away = in(0, 90) || in(270, 360); break;
    }
    const bool vertical = touch.face == Face::kTop || touch.face == Face::kBottom;
    if (away)
        dir = vertical ? 270 - (a + 90) : 360 - a;
    else
        dir = a + 180 + BuiltinReal(self, other, game::builtin::irandom_range, -10, 10);
    frame.Line(6);
    Value wrapped;
    combat::ConvertDir360(self, other, wrapped, {.direction = dir});
    result->CopyFrom(*wrapped);
    return result;
}
