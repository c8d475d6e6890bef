// What the black explosion's pieces share: the engine's direction and
// distance built-ins (32-bit, snapped as the scripts see them), its random
// numbers, and the objects of the finale that write into each other.
#pragma once

#include <cstdint>

#include "game/common/EffectCommon.h"

namespace black_explosion {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = game::object;

constexpr int32_t kExplosion = object::o_black_explosion;
constexpr int32_t kSmoke = object::o_black_explosion_smoke;
constexpr int32_t kSpike = object::o_black_explosion_spike;
constexpr int32_t kPart = object::o_black_explosion_part;
constexpr int32_t kShadow = object::o_black_explosion_shadow;
constexpr int32_t kLightning = object::o_black_explsion_lightning;
constexpr int32_t kVortex = object::o_black_explosion_vortex;
constexpr int32_t kVortexPart = object::o_black_explosion_vortex_part;
constexpr int32_t kBlackSmoke = object::o_black_smoke;
constexpr int32_t kEscape = object::o_nix_escape;
constexpr int32_t kEscapePart = object::o_nix_escape_part;
constexpr int32_t kEscapeSmoke = object::o_nix_escape_smoke_part;
constexpr int32_t kPortalPart = object::o_portal_part;
constexpr int32_t kPortal = object::o_rift_portal;
constexpr int32_t kPile = object::o_rift_pile;
constexpr int32_t kAimRing = object::o_aim_ring;
constexpr int32_t kSmallTeal = object::o_small_teal;
constexpr int32_t kSmallTealShadow = object::o_small_teal_shadow;
constexpr int32_t kCrow = object::o_rift_crow;
constexpr int32_t kMainController = object::o_MainController;

using effect_common::Create;
using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::RandomRange;
using effect_common::Direction;
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;

// -1 or 1, even odds.
inline double Sign(CInstance* self, CInstance* other) {
    return script::BuiltinReal(self, other, builtin::choose, -1.0, 1.0);
}
// Both scales at one size.
inline void Scale(CInstance* self, double size) {
    script::Set(self, var::image_xscale, size);
    script::Set(self, var::image_yscale, size);
}
inline void ScaleOf(int32_t selector, double size) {
    script::SetOf(selector, var::image_xscale, size);
    script::SetOf(selector, var::image_yscale, size);
}
// Moves the instance by len along dir.
inline void Move(CInstance* self, CInstance* other, double len, double dir) {
    script::Set(self, var::x, script::Get(self, var::x) + LengthX(self, other, len, dir));
    script::Set(self, var::y, script::Get(self, var::y) + LengthY(self, other, len, dir));
}
// The first unpaused step of an effect that starts hidden: shown, no more.
inline bool Reveal(CInstance* self) {
    if (!script::Eq(script::Get(self, var::first_time), 1)) return false;
    script::Set(self, var::first_time, 0);
    script::Set(self, var::visible, 1);
    return true;
}

}  // namespace black_explosion
