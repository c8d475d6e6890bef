// The boss bar's slide every boss's step makes: up into view by the frame's
// factor until it stands (not while a level loads), and down out of view to
// 20 once the boss has died (the rift boss: once it has fallen).
#pragma once

#include "game/common/EffectCommon.h"

namespace boss_bar {

constexpr double kHidden = 20;  // how far below its place the bar is out of view

inline void SlideIn(CInstance* self, CInstance* other, double d) {
    using namespace script;
    namespace var = game::var;
    constexpr int32_t kMainController = game::object::o_MainController;
    const bool loading =
        effect_common::Exists(self, other, kMainController) && Ne(GetOf(kMainController, var::loading), 0);
    if (Eq(Get(self, var::life_bar_appeared), 0) && Gt(Get(self, var::life_bar_y), 0) && !loading) {
        const double y = Get(self, var::life_bar_y) - d;
        Set(self, var::life_bar_y, y);
        if (Le(y, 0)) {
            Set(self, var::life_bar_appeared, 1);
            Set(self, var::life_bar_y, 0);
        }
    }
}

inline void SlideOut(CInstance* self, double d, const VariableRefEntry& down = game::var::boss_died) {
    using namespace script;
    namespace var = game::var;
    if (Eq(Get(self, var::life_bar_invisible), 0) && Eq(Get(self, down), 1)) {
        const double y = Get(self, var::life_bar_y);
        if (Lt(y, kHidden))
            Set(self, var::life_bar_y, y + d);
        else
            Set(self, var::life_bar_invisible, 1);
    }
}

}  // namespace boss_bar
