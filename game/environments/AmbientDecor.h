// What the red forest's and the lake's living decor share: their objects, and
// the engine's random numbers and instance built-ins in one line each, for
// scripts that step every frame in numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace ambient_decor {

constexpr int32_t kTreeLeaf = game::object::o_redforest_tree_leaf;
constexpr int32_t kFlakes = game::object::o_driedoutlake_flakes;
constexpr int32_t kFlake = game::object::o_driedoutlake_flake;
constexpr int32_t kSmallFlake = game::object::o_driedoutlake_small_flake;

// The random numbers, making and destroying: the effects' own one-line
// calls; and the built-in round.
using effect_common::Create;
using effect_common::Destroy;
using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::RandomRange;
using script::Round;

}  // namespace ambient_decor
