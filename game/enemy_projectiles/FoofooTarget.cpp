// The jumping enemy's landing marker: asked to, it walks 50 one-pixel steps
// toward where its enemy wants to go, around the level's walls, and the
// enemy then jumps to wherever it stands.
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace foofoo_target {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kSteps = 50;
constexpr double kStepSize = 1;
constexpr double kNone = -1;

// The instance an id names while it lives; null for anything else (no id,
// one that is gone, or an object index).
inline CInstance* LiveInstance(CInstance* self, CInstance* other, double id) {
    using namespace script;
    if (!Ge(id, kFirstInstanceId) || !Truth(BuiltinReal(self, other, builtin::instance_exists, id))) return nullptr;
    return InstanceHash::Find(int32_t(id));
}

inline void StepToward(CInstance* self, CInstance* other, double x, double y) {
    script::Value r;
    script::Builtin(self, other, r, builtin::mp_potential_step_object, x, y, kStepSize, kLevelObject);
}

}  // namespace foofoo_target

ScriptValue* tsl_Script_FoofooTargetCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace foofoo_target;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    for (const VariableRefEntry* v : {&var::pause_started, &var::move, &var::owner, &var::new_x, &var::new_y})
        Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_FoofooTarget(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace foofoo_target;
    Frame frame(__func__);
    result->SetReal(0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Eq(Get(self, var::move), 1)) return result;
    // The goal is the enemy's target while it lives. A target that is gone
    // (or an owner that is) cannot be read: the walk then goes to the
    // marker's own goal, as when the enemy heads for nobody.
    CInstance* owner = LiveInstance(self, other, Get(self, var::owner));
    const double dest = owner ? Get(owner, var::enemy_dest) : kNone;
    CInstance* goal = Eq(dest, kNone) ? nullptr : LiveInstance(self, other, dest);
    if (goal) {
        frame.Line(4);
        // Read afresh for every step: the target may move meanwhile.
        for (int32_t k = 0; k < kSteps; ++k) StepToward(self, other, Get(goal, var::x), Get(goal, var::y));
    } else {
        frame.Line(5);
        for (int32_t k = 0; k < kSteps; ++k) StepToward(self, other, Get(self, var::new_x), Get(self, var::new_y));
    }
    frame.Line(6);
    Set(self, var::move, 0);
    return result;
}
