// The pop-up enemy's Draw event: its own sprite, through the freeze shader
// while it is frozen. Its shadow, ground piece and ice block draw themselves.
#include "game/common/GameScript.h"

namespace static_enemy_draw {

constexpr double kFreezeShader = 0;  // the same shader that shows walking enemies frozen

}  // namespace static_enemy_draw

ScriptValue* tsl_Script_EnemyStaticDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_draw;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Frozen shows icy, but not while dying and not on the first frame of a
    // hit, which flashes the plain body. A sprite that does not exist (a
    // type's missing animation) draws nothing instead of stopping the game.
    const double state = Get(self, var::state);
    const bool icy = Gt(Get(self, var::freeze_time), 0) && !Eq(state, game::row::EnemyStaticDieState) &&
                     !(Eq(state, game::row::EnemyStaticHitState) && Lt(Get(self, var::image_index), 1));
    if (!Truth(BuiltinReal(self, other, builtin::sprite_exists, Get(self, var::sprite_index)))) return result;
    if (icy) {
        Builtin(self, other, r, builtin::shader_set, kFreezeShader);
        Builtin(self, other, r, builtin::draw_self);
        Builtin(self, other, r, builtin::shader_reset);
    } else {
        Builtin(self, other, r, builtin::draw_self);
    }
    return result;
}
