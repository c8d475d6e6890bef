// The pop-up enemy's Draw event: its own sprite, through the freeze shader
// while it is frozen. Its shadow, ground piece and ice block draw themselves.
#include "game/common/EnemyBody.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_EnemyStaticDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Frozen shows icy, but not while dying and not on the first frame of a
    // hit, which flashes the plain body.
    const double state = Get(self, var::state);
    const bool icy = Gt(Get(self, var::freeze_time), 0) && !Eq(state, game::row::EnemyStaticDieState) &&
                     !(Eq(state, game::row::EnemyStaticHitState) && Lt(Get(self, var::image_index), 1));
    enemy_body::Draw(self, other, icy);
    return result;
}
