// What the rift boss's later moves share: the engine's geometry built-ins in
// one line each, its sounds, its poses, and the rift piles it eats from and
// crushes.
#pragma once

#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace evil_teal_moves {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kPile = game::object::o_rift_pile;
constexpr int32_t kSmoke = game::object::o_smoke;

using effect_common::Direction;
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;

// A sound that starts anew (PlayNewSound), and one played once (PlaySound),
// both at the pitch they have.
inline void NewSound(CInstance* self, CInstance* other, double sound, double priority) {
    settings::PlayNewSound(self, other, {.sound = sound, .priority = priority, .pitch = -1});
}
inline void Sound(CInstance* self, CInstance* other, double sound) {
    settings::PlaySound(self, other, {.sound = sound, .priority = 15, .loop = 0, .pitch = -1});
}
inline void Pose(CInstance* self, double sprite, double frame, double speed) {
    script::Set(self, var::sprite_index, sprite);
    script::Set(self, var::image_index, frame);
    script::Set(self, var::delta_image_speed, speed);
}
// The instance an id names while it is there, else null.
inline CInstance* LiveInstance(CInstance* self, CInstance* other, double id) {
    return effect_common::Live(self, other, id) ? InstanceHash::Find(int32_t(id)) : nullptr;
}

}  // namespace evil_teal_moves
