// What the two halves of the level-start effects share: the notice form, the
// HUD slot a player number is shown in and the player instance a number
// addresses. The per-player steps of the second half run inside the first
// half's loop over the player numbers.
#pragma once

#include <cstdint>

#include "game/EffectsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace runstate::levelstart {

inline constexpr int32_t kPlayerNumbers = 4;

// The live instance an id names, or -1: an empty slot (-1), no instance
// (-4) or one already gone. -1 would otherwise address the controller itself.
inline int32_t LiveInstance(CInstance* self, CInstance* other, double id) {
    using namespace script;
    if (id < kFirstInstanceId) return -1;
    if (!Truth(BuiltinReal(self, other, game::builtin::instance_exists, id))) return -1;
    return static_cast<int32_t>(id);
}

// The player instance of player number i (player<i>_id), or -1.
inline int32_t PlayerOfNumber(CInstance* self, CInstance* other, int32_t i) {
    namespace var = game::var;
    static const VariableRefEntry* const kIds[kPlayerNumbers] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                                 &var::player3_id};
    return LiveInstance(self, other, script::Get(self, *kIds[i]));
}

// Whether HUD slot j shows player number i. An entry that names no live
// instance shows nobody.
inline bool SlotShows(CInstance* self, CInstance* other, int32_t j, int32_t i) {
    using namespace script;
    Value entry;
    if (!Read(self, game::var::story_ui_text.slot, *entry, j) || !IsNumber(*entry)) return false;
    const int32_t shown = LiveInstance(self, other, entry.Real());
    return shown != -1 && Eq(GetOf(shown, game::var::player_number), i);
}

// The HUD slot of player number i: the last slot below `players` that shows
// it, 0 when none does.
inline int32_t HudSlotOf(CInstance* self, CInstance* other, int32_t i) {
    using namespace script;
    const double players = GetGlobal(game::var::players);
    int32_t p = 0;
    for (int32_t j = 0; Lt(j, players); ++j)
        if (SlotShows(self, other, j, i)) p = j;
    return p;
}

// A notice of the item or artefact on the given HUD side, shown for four
// seconds and appended to its list.
inline void Notice(CInstance* self, CInstance* other, double side, double sprite) {
    using namespace script;
    Value r;
    effects::SendToItemsEffect(
        self, other, r,
        {.side = side, .sprite = sprite, .number = 0, .duration = 4 * GetGlobal(game::var::qf_speed), .merge = 0});
}

// The duct tape and the slime of player number i, shown in HUD slot p
// (FurtherLevelStartEffects.cpp).
void FurtherEffectsOfPlayer(CInstance* self, CInstance* other, int32_t i, int32_t p);

}  // namespace runstate::levelstart
