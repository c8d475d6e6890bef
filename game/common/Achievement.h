// A Steam achievement as the game sets it: never on the two consoles, only in
// a build with Steam (drm_free 0) and only while Steam is running.
#pragma once

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"

namespace achievement {

inline constexpr double kOsPs4 = 14, kOsXboxOne = 15;

inline void SetGuarded(CInstance* self, CInstance* other, const char* name) {
    using namespace script;
    const double os = Get(self, game::var::os_type);
    if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
    if (!Eq(GetGlobal(game::var::drm_free), 0)) return;
    if (!Gt(BuiltinReal(self, other, game::builtin::steam_initialised), 0.5)) return;
    Value r;
    Builtin(self, other, r, game::builtin::steam_set_achievement, name);
}

}  // namespace achievement
