// The main menu's scene: its generator, which holds the menu's entries and
// its players, and the menu players it keeps. Code that runs while the scene
// is up reads them through here, so a player slot the generator has not
// filled yet reads as nobody.
#pragma once

#include "engine/object/Instance.h"
#include "engine/room/InstanceBuiltins.h"
#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

namespace menuscene {

inline constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
inline constexpr int32_t kMenuPlayers = 4;

inline bool Live(const CInstance* instance) {
    return instance && !instance->IsMarked() && !instance->IsDeactivated();
}

// The first live generator, or none.
inline CInstance* Generator() {
    CInstance* found = nullptr;
    InstanceTarget_ForEach(nullptr, nullptr, kMainMenuGenerator, [&found](CInstance* instance) {
        if (!Live(instance)) return false;
        found = instance;
        return true;
    });
    return found;
}

// Menu player i as the generator keeps it; none while the generator has not
// made its players yet.
inline CInstance* MenuPlayer(CInstance* generator, double i) {
    if (!generator || !(i >= 0 && i < kMenuPlayers)) return nullptr;
    const double id = script::Get(generator, game::var::menu_player, static_cast<int32_t>(i));
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* player = InstanceHash::Find(static_cast<int32_t>(id));
    return Live(player) ? player : nullptr;
}

// Whether menu figure `player` has been set up by its creation: it holds its
// `active` flag. One that has not cannot be read (the missing variables would
// end the game): it has not joined and shows nothing.
inline bool FigureSetUp(CInstance* player) {
    if (!player) return false;
    script::Value active;
    return script::Read(player, game::var::active.slot, *active) && script::IsNumber(*active);
}

// Whether menu figure `player` has joined: set up, and its `active` is 1.
inline bool FigureActive(CInstance* player) {
    return FigureSetUp(player) && script::Eq(script::Get(player, game::var::active), 1);
}

// Menu figure `player`'s input `input` as a number (a flag, or an axis below
// 0 for up or left); a figure that is gone, or that its creation has not set
// up, gives 0.
inline double FigureInput(CInstance* player, const VariableRefEntry& input) {
    if (!player) return 0;
    script::Value v;
    if (!script::Read(player, input.slot, *v) || !script::IsNumber(*v)) return 0;
    return v.Real();
}

// Whether any of the scene's four figures gives `input` as 1 (a pressed
// button), tested from figure 0 on.
inline bool AnyFigurePressed(const VariableRefEntry& input) {
    CInstance* generator = Generator();
    for (int32_t i = 0; i < kMenuPlayers; ++i)
        if (script::Eq(FigureInput(MenuPlayer(generator, i), input), 1)) return true;
    return false;
}

}  // namespace menuscene
