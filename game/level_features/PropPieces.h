// What the props' flying pieces share: a spin of 4 to 10 degrees a step one
// way or the other, two hops from 28 pixels on the shared bounce motion, and
// a step that holds in a pause and turns the piece by the frame time.
#pragma once

#include "game/EffectsCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace prop_pieces {

// The sign is drawn before the size.
inline double Spin(CInstance* self, CInstance* other) {
    const double sign = script::BuiltinReal(self, other, game::builtin::choose, -1.0, 1.0);
    return sign * effect_common::IrandomRange(self, other, 4, 10);
}

inline void Hop(CInstance* self, CInstance* other) {
    using effect_common::RandomRange;
    effect_common::StartRandomBounce(self, other, {0.4, 0.8, 0.87, 0.9, 1.08, 1.12}, 2.0, 28.0, 0.0, 0.03);
}

// The frame time is taken before the pause test, as the step begins.
inline void Step(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return;
    frame.Line(3);
    effect_common::Hop(self, other);
    effect_common::Spin(self, dtr);
}

using effect_common::ControllerState;

constexpr double kGameState = game::row::GameState;
constexpr double kLoadingState = game::row::LoadingState;
constexpr int32_t kSmoke = game::object::o_smoke;

// A puff of smoke whose speed is drawn after its Create has run.
inline void Smoke(CInstance* self, CInstance* other, double x, double y, double slow, double fast) {
    const int32_t puff = effect_common::Create(self, other, x, y, -999, kSmoke);
    const double spd = effect_common::RandomRange(self, other, slow, fast);
    if (puff >= 100000) script::SetOf(puff, game::var::smoke_spd, spd);
}

// The breaking sound within the shared budget: only in the running level,
// only below 20, and it raises the budget by 10. Of three sounds one is
// chosen, and only when it plays.
inline void BreakSound(CInstance* self, CInstance* other, double state, const double (&sounds)[3]) {
    using namespace script;
    if (!Eq(state, kGameState) || !Lt(GetGlobal(game::var::destruct_limit), 20)) return;
    const double sound = Eq(sounds[0], sounds[1]) && Eq(sounds[1], sounds[2])
                             ? sounds[0]
                             : BuiltinReal(self, other, game::builtin::choose, sounds[0], sounds[1], sounds[2]);
    Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 11.0, .loop = 0.0, .pitch = -1.0});
    SetGlobal(game::var::destruct_limit, GetGlobal(game::var::destruct_limit) + 10);
}

}  // namespace prop_pieces
