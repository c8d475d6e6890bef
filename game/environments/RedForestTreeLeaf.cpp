// A leaf fallen from a red forest tree: it fades in while it drifts down and
// to the right near its tree, fades out once it has drifted off, and goes.
#include "game/environments/AmbientDecor.h"

ScriptValue* tsl_Script_RedForestTreeLeafCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Both turns are drawn, whichever is chosen.
    const double clockwise = ambient_decor::RandomRange(self, other, 1.5, 3);
    const double anticlockwise = ambient_decor::RandomRange(self, other, -1.5, -3);
    Set(self, var::rot_speed, BuiltinReal(self, other, game::builtin::choose, clockwise, anticlockwise));
    frame.Line(4);
    Set(self, var::spd_x, ambient_decor::RandomRange(self, other, 0.05, 0.2));
    Set(self, var::spd_y, ambient_decor::RandomRange(self, other, 0.1, 0.4));
    frame.Line(5);
    Set(self, var::image_alpha, 0);
    Set(self, var::alpha_spd, 0.05);
    Set(self, var::max_x, 70);
    Set(self, var::max_y, 20);
    // Far away until the tree says where it stands.
    Set(self, var::parent_x, 999);
    Set(self, var::parent_y, 999);
    return result;
}

ScriptValue* tsl_Script_RedForestTreeLeaf(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double alpha = Get(self, var::image_alpha), step = Get(self, var::alpha_spd) * dt;
    if (Lt(x, Get(self, var::parent_x) + Get(self, var::max_x)) &&
        Lt(y, Get(self, var::parent_y) + Get(self, var::max_y))) {
        const double a = alpha + step;
        Set(self, var::image_alpha, Gt(a, 1) ? 1.0 : a);
    } else {
        frame.Line(4);
        if (Ge(alpha, step)) {
            Set(self, var::image_alpha, alpha - step);
        } else {
            // The rest of the step still moves the leaf on its way out.
            ambient_decor::Destroy(self, other);
        }
    }
    frame.Line(5);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_speed) * dt);
    Set(self, var::x, x + Get(self, var::spd_x) * dt);
    Set(self, var::y, y + Get(self, var::spd_y) * dt);
    return result;
}
