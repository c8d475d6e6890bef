// The Draw event of every shadow object: its own sprite, tinted by the area
// and drawn at half alpha.
#include "game/common/GameScript.h"
#include "game/common/ShadowTint.h"

namespace shadow_color {

constexpr double kAlpha = 0.5;

}  // namespace shadow_color

ScriptValue* tsl_Script_ShadowColor(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const double colour = shadow_tint::Colour(self, other);
    frame.Line(2);
    // A shadow without a picture (a pickup whose id has none) draws nothing.
    const double sprite = Get(self, var::sprite_index);
    if (Lt(sprite, 0)) return result;
    Value r;
    Builtin(self, other, r, game::builtin::draw_sprite_ext, sprite, -1, Get(self, var::x),
            Get(self, var::y), Get(self, var::image_xscale), Get(self, var::image_yscale), Get(self, var::image_angle),
            colour, shadow_color::kAlpha);
    return result;
}
