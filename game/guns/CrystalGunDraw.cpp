// The crystal beam as drawn: every leg a wide line in the beam's colour with a
// thin white core, both scaled by the width factor; nothing before the shot.
#include <cstdint>

#include "game/common/GameScript.h"

namespace bullet_crystal_draw {

namespace var = game::var;

// 16777215 is 0xFFFFFF, all three colour channels full.
constexpr double kWhite = 16777215;
constexpr double kRim = 2.5, kStraightRim = 2, kCore = 1;

// Draws the coloured line first and the white one second, so the core stays on top. With a width
// factor of 2 and a rim of 2.5, the line is 5 wide and its core 2.
inline void Leg(CInstance* self, CInstance* other, double ax, double ay, double bx, double by, double rim) {
    using namespace script;
    Value r;
    const double w = Get(self, var::line_w_multi), colour = Get(self, var::col_1);
    Builtin(self, other, r, game::builtin::draw_line_width_colour, ax, ay, bx, by, rim * w, colour, colour);
    Builtin(self, other, r, game::builtin::draw_line_width_colour, ax, ay, bx, by, kCore * w, kWhite, kWhite);
}

}  // namespace bullet_crystal_draw

ScriptValue* tsl_Script_BulletCrystalDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace bullet_crystal_draw;
    using script::Element;
    Frame frame(__func__);
    // Set before any early return, so each exit hands back 0.
    result->SetReal(0.0);
    frame.Line(1);
    if (Ne(Get(self, var::first_time), 0)) return result;
    frame.Line(2);
    const double sx = Get(self, var::line_start_x), sy = Get(self, var::line_start_y);
    const double ex = Get(self, var::line_end_x), ey = Get(self, var::line_end_y);
    const double points = Get(self, var::visual_points, 0);
    if (Gt(points, 0)) {
        const auto px = [&](int32_t k) { return Get(self, var::visual_line, Element(k, 0)); };
        const auto py = [&](int32_t k) { return Get(self, var::visual_line, Element(k, 1)); };
        Leg(self, other, sx, sy, px(0), py(0), kRim);
        // The count is the last index, not the number of entries: with points = 3 the loop joins
        // 0-1, 1-2 and 2-3, so entries 0 to 3 must be filled. i outlives the loop because the
        // closing leg starts at entry 3.
        int32_t i = 0;
        for (; Lt(i, points); ++i) Leg(self, other, px(i), py(i), px(i + 1), py(i + 1), kRim);
        Leg(self, other, px(i), py(i), ex, ey, kRim);
    } else {
        Leg(self, other, sx, sy, ex, ey, kStraightRim);
    }
    frame.Line(3);
    // The arcs below fan out from the main beam's end, and only once this flag is exactly 1.
    if (!Eq(Get(self, var::first_target_set), 1)) return result;
    for (int32_t n = 0; Lt(n, Get(self, var::bullet_spread)); ++n) {
        // A slot holding -1 is skipped, not treated as the end of the list; later slots still
        // draw.
        if (Eq(Get(self, var::line, n), -1)) continue;
        const double tx = Get(self, var::line_end, Element(n, 2)), ty = Get(self, var::line_end, Element(n, 3));
        // Slot 0 holds the main beam's count, so arc n reads slot n + 1.
        const double arcPoints = Get(self, var::visual_points, n + 1);
        if (Le(arcPoints, 0)) {
            Leg(self, other, ex, ey, tx, ty, kRim);
            continue;
        }
        // Arc points are indexed arc first, then point, with x and y in separate arrays; the main
        // beam uses point first, then axis.
        const auto px = [&](int32_t k) { return Get(self, var::visual_line_add_x, Element(n, k)); };
        const auto py = [&](int32_t k) { return Get(self, var::visual_line_add_y, Element(n, k)); };
        Leg(self, other, ex, ey, px(0), py(0), kRim);
        int32_t j = 0;
        for (; Lt(j, arcPoints); ++j) Leg(self, other, px(j), py(j), px(j + 1), py(j + 1), kRim);
        Leg(self, other, px(j), py(j), tx, ty, kRim);
    }
    return result;
}
