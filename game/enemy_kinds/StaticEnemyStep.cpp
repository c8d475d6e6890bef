// The pop-up enemy's step: while paused only the pause hold and the label;
// otherwise the state script first, so that what it changes counts for the
// rest of the step, then the needle cooldown, the ice, the ground piece and
// the touches. The label of the state is written last, paused or not.
#include "game/common/EngineParts.h"
#include "game/common/NeedleRest.h"
#include "game/common/StateScript.h"
#include "game/enemy_kinds/StaticEnemyStepParts.h"

namespace static_enemy_step {

namespace var = game::var;
namespace builtin = game::builtin;

// The label follows the four states; any other value keeps the old label.
inline void Label(CInstance* self) {
    using namespace script;
    const double state = Get(self, var::state);
    const char* label = nullptr;
    if (Eq(state, game::row::EnemyStaticIdleState))
        label = "Idle";
    else if (Eq(state, game::row::EnemyStaticAttackState))
        label = "Attack";
    else if (Eq(state, game::row::EnemyStaticHitState))
        label = "Hit";
    else if (Eq(state, game::row::EnemyStaticDieState))
        label = "Die";
    if (label) Write(self, var::state_string.slot, *Value(label));
}

}  // namespace static_enemy_step

ScriptValue* tsl_Script_EnemyStatic(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_step;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    static_enemies::StepLocals s;
    s.dtr = Dtr();
    frame.Line(2);
    if (Lt(Get(self, var::enemy_lives), 0)) Set(self, var::enemy_lives, 0);
    if (!HeldByPause(self, other, frame, 3, 4)) {
        state_script::Run(self, other);
        frame.Line(5);
        needle_rest::Step(self, s.dtr);
        frame.Line(6);
        static_enemies::IceAndThaw(self, other, s);
        frame.Line(7);
        // The emerger's ground piece shows the enemy's own frame.
        if (Eq(Get(self, var::enemy_type), 1))
            SetOf(Real_ToInt32(Get(self, var::addition_ground)), var::image_index, Get(self, var::image_index));
        frame.Line(8);
        static_enemies::DeadlyTouch(self, other);
        frame.Line(9);
        if (Eq(GetGlobal(var::free_enemies), 1)) {
            static_enemies::TouchDamage(self, other);
            static_enemies::Needles(self, other);
        }
    }
    frame.Line(10);
    Label(self);
    return result;
}
