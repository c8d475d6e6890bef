// What the pause popup's menu moves share: which player slots push a
// direction, the move gate with its repeat delay, the click, the rebuild of
// the popup's entries, and the player shown on a page of the pause screen.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/PlayerSelectCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/run/PlayerSlots.h"

namespace runstate::pausemenu {

// A stick counts only beyond this, either way.
inline constexpr double kStickThreshold = 0.4;
inline constexpr int32_t kMoveSound = game::sound::snd_menu_back;

enum class Push { kDown, kUp, kRight, kLeft };

// A game value used as an array index or a grid cell: its whole part.
inline int32_t Index(double v) { return static_cast<int32_t>(std::trunc(v)); }

// Whether the player of a slot that holds one pushes the direction: its
// stick beyond the threshold, or, for the keyboard player, its popup keys.
inline bool PlayerPushes(double id, Push push) {
    using namespace script;
    namespace var = game::var;
    const int32_t player = Index(id);
    const bool vertical = push == Push::kDown || push == Push::kUp;
    const bool positive = push == Push::kDown || push == Push::kRight;
    const double stick = GetOf(player, vertical ? var::yaxis : var::xaxis);
    if (positive ? Gt(stick, kStickThreshold) : Lt(stick, -kStickThreshold)) return true;
    if (!Eq(GetOf(player, var::player_number), GetGlobal(var::with_keyboard))) return false;
    const double keys = GetOf(player, vertical ? var::popup_yaxis : var::popup_xaxis);
    return positive ? Gt(keys, 0) : Lt(keys, 0);
}

// Any present slot, in the order 0 to 3, is enough.
inline bool AnySlotPushes(CInstance* controller, Push push) {
    using namespace script;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const double id = Get(controller, SlotVariable(slot));
        if (Ne(id, -1) && PlayerPushes(id, push)) return true;
    }
    return false;
}

inline bool GateOpen(CInstance* controller) {
    return script::Eq(script::Get(controller, game::var::switch_menu_item), 1);
}

// A move shuts the gate until the controller's alarm 2 (or the rest check)
// opens it again.
inline void CloseGate(CInstance* self, CInstance* other, double seconds) {
    using namespace script;
    Set(self, game::var::switch_menu_item, 0);
    Set(self, game::var::delta_alarm, BuiltinReal(self, other, game::builtin::round, Seconds(seconds)), 2);
}

inline void PlayMoveSound(CInstance* self, CInstance* other) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = kMoveSound, .priority = 10, .loop = 0, .pitch = -1});
}

inline void RebuildPopup(CInstance* self, CInstance* other) {
    script::Value r;
    player_select::PopupContent(self, other, r);
}

inline bool OnePlayer() { return script::Lt(script::GetGlobal(game::var::players), 2); }

// The player number of the player whose page is row `row` of pause_player.
inline double PagePlayerNumber(CInstance* controller, double row) {
    using namespace script;
    const double id = Get(controller, game::var::pause_player, Element(Index(row), 0));
    return GetOf(Index(id), game::var::player_number);
}

inline double ItemsFound(double playerNumber) {
    return script::GetGlobal(game::var::list_items_found, Index(playerNumber));
}
inline double ArtefactsFound(double playerNumber) {
    return script::GetGlobal(game::var::artefacts_found, Index(playerNumber));
}

}  // namespace runstate::pausemenu
