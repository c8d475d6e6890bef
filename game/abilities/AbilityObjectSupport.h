// What the enemy markers, the bought hearts, the bubble shield, the icicle
// mark and the teleport leftover share: the objects they make or look for,
// the live owner an id names, and the engine's random numbers and instance
// built-ins in one line each.
#pragma once

#include <cstdint>

#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace ability_objects {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kAdditionalHp = game::object::o_additional_hp;
constexpr int32_t kAdditionalHpPart = game::object::o_additional_hp_part;
constexpr double kNoSprite = -4;

// The live instance an id names, or null: an owner of -1 or -4, or one that
// has gone, is never read (-1 would otherwise name self).
inline CInstance* Live(double id) {
    if (!(id >= 100000 && id < 2147483648.0)) return nullptr;
    CInstance* p = InstanceHash::Find(int32_t(id));
    return p && !p->IsMarked() ? p : nullptr;
}
inline CInstance* Owner(CInstance* self) { return Live(script::Get(self, game::var::owner)); }

using effect_common::IrandomRange;
using effect_common::RandomRange;
using effect_common::LengthX;
using effect_common::LengthY;

}  // namespace ability_objects
