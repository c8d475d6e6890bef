// What the bosses' remains do alike: a piece shows the picture named by its
// stem and number, a body part slides out through everything and comes to
// rest with its shadow under it, a chunk hops on the floor spinning, and a
// drop hops once and leaves its splat where it comes to rest.
#pragma once

#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameText.h"

namespace boss_remains {

// The sprite named by the stem and the one digit of a piece.
inline double NamedPieceSprite(CInstance* self, CInstance* other, const char* stem, double digit) {
    using namespace script;
    Value name(stem);
    Value text;
    NumberText(self, other, digit, text);
    Join(name, *text);
    return BuiltinReal(self, other, game::builtin::asset_get_index, name);
}

// One step of a sliding body part that has not stopped: along `dir` at
// `spd`, its shadow kept under it, slowing by `spd_down` until the next
// slowing would stop it (the test takes the slowing as it stands, the
// slowing itself in time), drawn by its height. The slide's offsets are the
// lengthdir built-ins', in float precision.
inline void SlideToRest(CInstance* self, CInstance* other, double f) {
    using namespace script;
    namespace var = game::var;
    if (!Eq(Get(self, var::stop), 0)) return;
    const double dir = Get(self, var::dir);
    double spd = Get(self, var::spd);
    const double x = Get(self, var::x) + effect_common::LengthX(self, other, spd * f, dir);
    const double y = Get(self, var::y) + effect_common::LengthY(self, other, spd * f, dir);
    Set(self, var::x, x);
    Set(self, var::y, y);
    const double shadowId = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadowId)) {
        SetOf(int32_t(shadowId), var::x, x);
        SetOf(int32_t(shadowId), var::y, y);
    }
    const double spdDown = Get(self, var::spd_down);
    if (Le(spd - spdDown, 0)) {
        spd = 0;
        Set(self, var::stop, 1);
    } else {
        spd -= spdDown * f;
    }
    Set(self, var::spd, spd);
    Set(self, var::depth, -y);
}

// A drop's hop: one, gone where it lands, never shrinking.
inline void StartDropHop(CInstance* self, CInstance* other) {
    effect_common::StartRandomBounce(self, other, {0.8, 1.8, 0.87, 0.9, 1.08, 1.12}, 1.0, 38.5, 1.0, 0.0);
}

// A drop's splat where it went, at depth 2; a drop swept away with the
// level (left or reloaded) leaves nothing.
inline void SplatWhereItWent(CInstance* self, CInstance* other, int32_t splat) {
    using namespace script;
    if (!Eq(effect_common::ControllerState(self, other), game::row::GameState)) return;
    effect_common::Create(self, other, Get(self, game::var::x), Get(self, game::var::y), 2, splat);
}

}  // namespace boss_remains
