// The picked-items overlay's notices as the game sends them: each call of
// the overlay's entry script noted with its arguments (side, sprite, second
// field, time, replace), while the real overlay still gets them.
#pragma once

#include <vector>

#include "engine/code/ValueConvert.h"
#include "game/GameCodeRefs.h"
#include "tests/game/common/GameHarness.h"

namespace noticetest {

inline std::vector<std::vector<double>> g_notices;

inline void Watch(gameharness::GameHarness& harness) {
    g_notices.clear();
    harness.WatchScript(game::row::SendToItemsEffect, [](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::vector<double> call;
        for (int i = 0; i < argc; ++i) call.push_back(args[i] ? ScriptValue_ToReal(*args[i]) : -99999);
        g_notices.push_back(std::move(call));
    });
}

}  // namespace noticetest
