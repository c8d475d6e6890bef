// The state every object with states (the controller, the players, the
// enemies, the bosses) runs each step: `state` holds a script index as a
// real; a value a hair off a whole index still names it, and anything
// outside the script table runs nothing.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/common/GameScript.h"

namespace state_script {

inline void Run(CInstance* self, CInstance* other) {
    using namespace script;
    const double index = std::trunc(Get(self, game::var::state));
    if (!(index >= 0 && index < double(kGameScriptRows))) return;
    Value r;
    Script(self, other, r, static_cast<int32_t>(index));
}

}  // namespace state_script
