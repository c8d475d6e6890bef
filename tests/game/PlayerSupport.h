// What the player object's tests share: the objects they name and the
// players a level's real spawning made, by slot.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/ControllerStepSupport.h"

namespace playertest {

namespace var = game::var;

constexpr int32_t kPlayer = 432;          // o_Player
constexpr int32_t kLevelGenerator = 862;  // o_LevelGenerator

// The player of a slot as the controller holds it, or null.
inline CInstance* PlayerInSlot(int32_t slot) {
    static const VariableRefEntry* const kIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                    &var::player3_id};
    CInstance* c = controllerstep::Controller();
    if (!c || slot < 0 || slot > 3) return nullptr;
    const double id = script::Get(c, *kIds[slot]);
    return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
}

}  // namespace playertest
