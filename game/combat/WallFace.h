// The face of a 16 x 16 wall cell that a moving thing touched, from the
// point it touched it at: its nearest corner of the cell, then the nearer of
// that corner's two neighbours. Shared by the two wall bounces.
#pragma once

#include "game/common/GameScript.h"

namespace wall_face {

enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
enum class Face { kTop, kLeft, kBottom, kRight };

struct Touch {
    Corner corner;
    Face face;
};

inline Touch Find(CInstance* self, CInstance* other, double wx, double wy, double px, double py) {
    using namespace script;
    const auto dist = [&](double cx, double cy) {
        return BuiltinReal(self, other, game::builtin::point_distance, px, py, cx, cy);
    };
    const double tl = dist(wx, wy), tr = dist(wx + 16, wy), bl = dist(wx, wy + 16), br = dist(wx + 16, wy + 16);
    double m = tl;
    for (double d : {tr, bl, br})
        if (d < m) m = d;
    // The first corner in reading order whose distance is the least; a tie
    // of its two neighbours goes to the first face of the corner.
    if (Eq(tl, m)) return {Corner::kTopLeft, Le(tr, bl) ? Face::kTop : Face::kLeft};
    if (Eq(tr, m)) return {Corner::kTopRight, Le(tl, br) ? Face::kTop : Face::kRight};
    if (Eq(bl, m)) return {Corner::kBottomLeft, Le(tl, br) ? Face::kLeft : Face::kBottom};
    return {Corner::kBottomRight, Le(bl, tr) ? Face::kBottom : Face::kRight};
}

// The wall's corner (x, y), or false when the argument names no instance:
// the runtime has then reported the read of a missing instance's variable.
inline bool WallCorner(const ScriptValue* wall, double* x, double* y) {
    const double id = wall ? ScriptValue_ToReal(*wall) : -4;
    script::Value vx, vy;
    if (!script::ReadOf(static_cast<int32_t>(id), game::var::x.slot, *vx)) return false;
    if (!script::ReadOf(static_cast<int32_t>(id), game::var::y.slot, *vy)) return false;
    *x = vx.Real();
    *y = vy.Real();
    return true;
}

}  // namespace wall_face
