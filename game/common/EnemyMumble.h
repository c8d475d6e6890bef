// An enemy's mumble: one of the kind's three sounds with a speech bubble over
// the enemy for as long as that mumble lasts.
#pragma once

#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace enemy_mumble {

constexpr int32_t kMumbleBubble = game::object::o_enemy_mumble_bubble;

// Mumble `which` (0 to 2), at sound priority 12.
inline void Mumble(CInstance* self, CInstance* other, double which) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    const int32_t k = Real_ToInt32(which);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = Get(self, var::sound_mumble, k), .priority = 12, .pitch = -1});
    const double bubble = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                      Get(self, var::y) - Get(self, var::mumble_dist), Get(self, var::depth) - 1,
                                      kMumbleBubble);
    Set(self, var::mumble_bubble, bubble);
    if (bubble < 0) return;
    SetOf(Real_ToInt32(bubble), var::delta_alarm,
          BuiltinReal(self, other, builtin::round, QfSpeed() * Get(self, var::mumble_time, k)), 0);
}

// A mumble at `chance` in a hundred while no bubble is up; the chance is
// drawn first, then which mumble.
inline void MaybeMumble(CInstance* self, CInstance* other, double chance) {
    using namespace script;
    namespace builtin = game::builtin;
    if (!Lt(BuiltinReal(self, other, builtin::irandom, 99), chance)) return;
    if (!Eq(Get(self, game::var::mumble_bubble), -1)) return;
    Mumble(self, other, BuiltinReal(self, other, builtin::irandom, 2));
}

}  // namespace enemy_mumble
