// The small teal's shadow: drawn in the area's shadow colour like every
// shadow, but with an alpha of its own that the small teal lowers to fade it.
#include "game/common/GameScript.h"
#include "game/common/ShadowTint.h"

ScriptValue* tsl_Script_SmallTealShadowCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    frame.Line(1);
    script::Set(self, game::var::shadow_alpha, 0.5);
    return result;
}

ScriptValue* tsl_Script_SmallTealShadowDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double colour = shadow_tint::Colour(self, other);
    frame.Line(2);
    const double alpha = BuiltinReal(self, other, game::builtin::min, 0.5, Get(self, var::shadow_alpha));
    Value r;
    Builtin(self, other, r, game::builtin::draw_sprite_ext, Get(self, var::sprite_index), -1, Get(self, var::x),
            Get(self, var::y), Get(self, var::image_xscale), Get(self, var::image_yscale), Get(self, var::image_angle),
            colour, alpha);
    return result;
}
