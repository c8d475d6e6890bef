// A small flake shed by a lake block: it fades in, then climbs slowly while it
// sways from side to side, turns, shrinks and fades out.
#include "game/environments/AmbientDecor.h"

ScriptValue* tsl_Script_DriedOutLakeSmallFlakeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    frame.Line(4);
    Set(self, var::spd, 0.1);
    frame.Line(5);
    Set(self, var::dir, ambient_decor::Irandom(self, other, 359));
    frame.Line(6);
    Set(self, var::appear, 1);
    frame.Line(7);
    Set(self, var::image_alpha, 0);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeSmallFlake(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    const double dt = Dtr();
    frame.Line(3);
    const double dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::start_x) + BuiltinReal(self, other, game::builtin::lengthdir_x, 10, dir));
    frame.Line(4);
    const double y = Get(self, var::y) - Get(self, var::spd) * dt;
    Set(self, var::y, y);
    frame.Line(5);
    Set(self, var::dir, std::fmod(dir + dt, 360));
    frame.Line(6);
    Set(self, var::image_angle, Get(self, var::image_angle) + 0.1 * dt);
    frame.Line(7);
    if (Eq(Get(self, var::appear), 1)) {
        const double alpha = Get(self, var::image_alpha) + 0.1 * dt;
        if (Lt(alpha, 0.8)) {
            Set(self, var::image_alpha, alpha);
        } else {
            frame.Line(8);
            Set(self, var::image_alpha, 0.8);
            Set(self, var::appear, 0);
            // The rise is counted from where the flake is fully shown.
            Set(self, var::start_y, y);
        }
        return result;
    }
    frame.Line(9);
    const double risen = Get(self, var::start_y) - y;
    // The end test scales by the frame time and the fade does not, as the flake always has.
    if (!Lt(risen * 0.01 * dt, 0.8)) {
        frame.Line(12);
        ambient_decor::Destroy(self, other);
        return result;
    }
    frame.Line(10);
    Set(self, var::image_alpha, 0.8 - std::min(0.8, risen * 0.01));
    frame.Line(11);
    const double scale = Get(self, var::image_xscale) - 0.001 * dt;
    if (Gt(scale, 0)) {
        Set(self, var::image_xscale, scale);
        Set(self, var::image_yscale, scale);
    }
    return result;
}
