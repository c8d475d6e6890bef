// A still speck of dust on the lake's floor: it waits a moment, fades slowly
// where it lies, and when it is gone the emitter owes a new one elsewhere.
#include "game/GameMediaRefs.h"
#include "game/environments/AmbientDecor.h"

// Gives a speck a random look, faintness and fading speed at birth, then ages and fades it by
// frame time. The step holds it still until frame passes 10, then runs image_alpha down, and at
// the end destroys it and adds one to the emitter's flakes_create. That repays the one the emitter
// took off for making a flake, so the number on the floor holds steady.
ScriptValue* tsl_Script_DriedOutLakeFlakeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_driedoutlake_flake_1,
                    game::sprite::s_driedoutlake_flake_2, game::sprite::s_driedoutlake_small_flake,
                    game::sprite::s_driedoutlake_flake_4, game::sprite::s_driedoutlake_flake_5,
                    game::sprite::s_driedoutlake_flake_6));
    frame.Line(4);
    Set(self, var::image_speed, 0);
    frame.Line(5);
    Set(self, var::image_alpha, ambient_decor::RandomRange(self, other, 0.1, 0.4));
    frame.Line(6);
    Set(self, var::frame, 0);
    frame.Line(7);
    // With the alpha drawn above, a fade lasts between 0.1 / 0.001 = 100 and 0.4 / 0.0005 = 800
    // units of frame time.
    Set(self, var::spd, ambient_decor::RandomRange(self, other, 0.0005, 0.001));
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeFlake(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double dt = Dtr();
    const double age = Get(self, var::frame) + dt;
    Set(self, var::frame, age);
    frame.Line(4);
    if (!Gt(age, 10)) return result;
    frame.Line(5);
    const double alpha = Get(self, var::image_alpha) - Get(self, var::spd) * dt;
    if (Gt(alpha, 0)) {
        Set(self, var::image_alpha, alpha);
        return result;
    }
    frame.Line(6);
    ambient_decor::Destroy(self, other);
    frame.Line(7);
    // The level can be without an emitter, so the debt is written only when there is one to hold
    // it.
    if (Truth(BuiltinReal(self, other, game::builtin::instance_exists, ambient_decor::kFlakes))) {
        frame.Line(8);
        SetOf(ambient_decor::kFlakes, var::flakes_create, GetOf(ambient_decor::kFlakes, var::flakes_create) + 1);
    }
    return result;
}
