// What the rift boss's attack state shares with the attacks it runs: where
// an aimed-at player stands, and the start and per-step blocks of the vomit
// and the throw (the run and the jump live beside the state itself).
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace evil_teal_attack {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kNoOne = -4;

// Where the aimed-at instance stands; once it is gone (no player to aim at,
// or the one picked has left) the boss aims at its own place.
inline void TargetPoint(CInstance* self, CInstance* other, double target, double& x, double& y) {
    using namespace script;
    if (target >= 100000 && Truth(BuiltinReal(self, other, game::builtin::instance_exists, target))) {
        x = GetOf(int32_t(target), game::var::x);
        y = GetOf(int32_t(target), game::var::y);
        return;
    }
    x = Get(self, game::var::x);
    y = Get(self, game::var::y);
}

// The attacks by their attack_type. A start block runs once when its attack
// is chosen (these two always take it), the per-step block every step of the
// attack; `dt` is the frame-time factor the state read for this step and
// `frame` the state's own stack-trace record.
void StartVomit(CInstance* self, CInstance* other, script::Frame& frame, double dt);
void StepVomit(CInstance* self, CInstance* other, script::Frame& frame, double dt);
void StartThrow(CInstance* self, CInstance* other, script::Frame& frame, double dt);
void StepThrow(CInstance* self, CInstance* other, script::Frame& frame, double dt);

}  // namespace evil_teal_attack
