// What the dungeon's glowing plants share, on the walls and as big blocks:
// each keeps a swarm of six glowing bugs about it, sending out a new bug, one
// a step, for each that has faded away.
#pragma once

#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace glowing_plant {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kBug = game::object::o_glowing_plant_bugs;
constexpr int32_t kGlow = game::object::o_dungeon_glowing_plant_light;
constexpr int32_t kSwarm = 6;
constexpr double kJitter = 4;
constexpr double kWarmBug = game::sprite::s_dungeon_glowing_plant_warm_bug,
                 kColdBug = game::sprite::s_dungeon_glowing_plant_cold_bug;  // plant_color 0, and any other

using effect_common::Create;
using effect_common::Irandom;
using effect_common::IrandomRange;

// One bug at (cx, cy) give or take the jitter, just above the plant.
inline int32_t SendBug(CInstance* self, CInstance* other, double cx, double cy) {
    using namespace script;
    // The x jitter is drawn first.
    const double x = cx + IrandomRange(self, other, kJitter, -kJitter);
    const double y = cy + IrandomRange(self, other, kJitter, -kJitter);
    const int32_t bug = Create(self, other, x, y, Get(self, var::depth) - 2, kBug);
    SetOf(bug, var::sprite_index, Ne(Get(self, var::plant_color), 0) ? kColdBug : kWarmBug);
    SetOf(bug, var::owner, self->id);
    return bug;
}

// The first swarm, its bugs at different points of their lives.
inline void SendSwarm(CInstance* self, CInstance* other, double cx, double cy) {
    for (int32_t n = 0; n < kSwarm; ++n) {
        const int32_t bug = SendBug(self, other, cx, cy);
        script::SetOf(bug, var::stage, Irandom(self, other, 2));
    }
}

// A plant's step: while unpaused, one owed bug goes out.
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, double cx, double cy) {
    using namespace script;
    if (HeldByPause(self, other, frame)) return;
    frame.Line(3);
    const double owed = Get(self, var::bugs);
    if (!Gt(owed, 0)) return;
    SendBug(self, other, cx, cy);
    Set(self, var::bugs, owed - 1);
}

}  // namespace glowing_plant
