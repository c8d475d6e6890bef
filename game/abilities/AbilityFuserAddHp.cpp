// The heart the fuser shows as it gives a life back: once it has beaten
// through, it ends its owner's ability a step later, which takes the heart away.
#include "game/abilities/HeldObject.h"

namespace ability_fuser_add_hp {
constexpr double kNoOne = -4;
constexpr double kWhole = 11;      // the last of the twelve frames
constexpr int32_t kAbilityEnd = 7;  // the owner's delta alarm that ends its ability
constexpr double kOneStep = 1;
}  // namespace ability_fuser_add_hp

ScriptValue* tsl_Script_AbilityFuserAddHpCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace here = ability_fuser_add_hp;
    Frame frame(__func__);
    result->SetReal(0.0);
    held_object::Create(self, other, frame);
    frame.Line(4);
    // The creator names the owner right after this.
    Set(self, game::var::owner, here::kNoOne);
    return result;
}

ScriptValue* tsl_Script_AbilityFuserAddHpEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = ability_fuser_add_hp;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double owner = Get(self, game::var::owner);
    // An owner that has gone (or was never an instance) has no ability to end.
    if (!Eq(owner, here::kNoOne)) {
        if (CInstance* o = held_object::Live(owner)) Set(o, game::var::delta_alarm, here::kOneStep, here::kAbilityEnd);
    }
    held_object::Hold(self, frame, 2, here::kWhole);
    return result;
}
