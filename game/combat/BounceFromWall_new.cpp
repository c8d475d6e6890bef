// The direction a moving thing leaves a wall cell in, mirrored about the
// face it touched, unless the cell beside that face is solid too (a corner
// it ran into): then it goes straight back.
#include "game/combat/WallFace.h"

namespace bounce_from_wall_new {

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block

}  // namespace bounce_from_wall_new

ScriptValue* tsl_Script_BounceFromWall_new(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    using namespace script;
    using wall_face::Corner;
    using wall_face::Face;
    Frame frame(__func__);
    result->SetReal(0);
    const double a = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : 0;
    frame.Line(1);
    double dir = 0;
    frame.Line(2);
    double x = 0, y = 0;
    if (!wall_face::WallCorner(argc > 1 ? args[1] : nullptr, &x, &y)) return result;
    const wall_face::Touch touch = wall_face::Find(self, other, x, y, Get(self, game::var::x), Get(self, game::var::y));
    frame.Line(3);
    double n = 0;
    switch (touch.face) {
        case Face::kTop: n = 90; break;
        case Face::kLeft: n = 180; break;
        case Face::kBottom: n = 270; break;
        case Face::kRight: n = 0; break;
    }
    dir = n - ((a + 180) - n);
    frame.Line(4);
    // The square beside the face, by the corner and face that were hit.
    double x1 = x, y1 = y, x2 = x - 16, y2 = y - 16;
    if (touch.face == Face::kLeft) {
        y2 = y + 16;
    } else if (touch.face == Face::kBottom) {
        y1 = y + 16, x2 = x + 16, y2 = y + 32;
    } else if (touch.face == Face::kRight) {
        x1 = x + 16, x2 = x + 32, y2 = touch.corner == Corner::kTopRight ? y - 16 : y + 16;
    }
    const double found = BuiltinReal(self, other, game::builtin::collision_rectangle, x1, y1, x2, y2,
                                     bounce_from_wall_new::kLevelObject, 0, 1);
    frame.Line(5);
    if (Ne(found, -4)) dir = a + 180;
    frame.Line(6);
    result->SetReal(dir);
    return result;
}
