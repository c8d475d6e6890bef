// The enemy's Draw event: its own sprite, through the freeze shader while it
// is frozen, and for the aiming kind its aim line from the muzzle to the
// aimed point. Its shadow, gun, flash and ice block draw themselves.
#include "game/common/EnemyBody.h"
#include "game/common/GameScript.h"

namespace enemies_draw {

constexpr double kAimingKind = 15;
// From this opacity on the aim line warns in red.
constexpr double kRedFrom = 0.7;

}  // namespace enemies_draw

ScriptValue* tsl_Script_EnemyDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies_draw;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Frozen shows icy, but not while dying and not on the first frame of a
    // hit, which flashes the plain body.
    const double state = Get(self, var::state);
    const bool icy = Gt(Get(self, var::freeze_time), 0) && Ne(state, game::row::EnemyDieState) &&
                     (Ne(state, game::row::EnemyHitState) || Ge(Get(self, var::image_index), 1));
    enemy_body::Draw(self, other, icy);
    frame.Line(2);
    if (!Eq(Get(self, var::enemy_type), kAimingKind) || !Eq(Get(self, var::show_guide), 1)) return result;
    const double alpha = Get(self, var::guide_a);
    Builtin(self, other, r, builtin::draw_set_alpha, alpha);
    const double colour = Lt(alpha, kRedFrom) ? BuiltinReal(self, other, builtin::make_colour_rgb, 243, 227, 148)
                                              : BuiltinReal(self, other, builtin::make_colour_rgb, 232, 29, 77);
    const auto flash = static_cast<int32_t>(Get(self, var::enemy_gun_flash));
    const double fromX = GetOf(flash, var::x), fromY = GetOf(flash, var::y);
    Builtin(self, other, r, builtin::draw_line_width_color, fromX, fromY, Get(self, var::a_end_x),
            Get(self, var::a_end_y), Get(self, var::guide_w), colour, colour);
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}
