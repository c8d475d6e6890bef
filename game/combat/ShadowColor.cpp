// The Draw event of every shadow object: its own sprite, tinted by the area
// and drawn at half alpha.
#include "game/common/GameScript.h"

namespace shadow_color {

struct Rgb {
    double r, g, b;
};
constexpr Rgb kLocationTwo = {77, 26, 18};
// By world_number 0 to 5 (5 the rift).
constexpr Rgb kWorlds[6] = {{6, 41, 48}, {0, 22, 49}, {51, 0, 49}, {32, 19, 23}, {21, 25, 59}, {52, 42, 42}};
constexpr Rgb kOther = {0, 0, 0};
constexpr double kAlpha = 0.5;

Rgb Tint() {
    using namespace script;
    if (Eq(GetGlobal(game::var::level_location), 2)) return kLocationTwo;
    const double world = GetGlobal(game::var::world_number);
    for (int32_t w = 0; w < 6; ++w)
        if (Eq(world, w)) return kWorlds[w];
    return kOther;
}

}  // namespace shadow_color

ScriptValue* tsl_Script_ShadowColor(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const shadow_color::Rgb c = shadow_color::Tint();
    const double colour = BuiltinReal(self, other, game::builtin::make_colour_rgb, c.r, c.g, c.b);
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
