// What the rift boss room's creatures share: the piles, the small teal and
// the crow drive each other through these objects, and measure and move with
// the engine's direction and distance built-ins, one line each.
#pragma once

#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace rift_creatures {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kDarkPatch = game::object::o_rift_dark_patch;
constexpr int32_t kEndCredits = game::object::o_end_credits;
constexpr int32_t kBoss = game::object::o_evil_teal;
constexpr int32_t kPile = game::object::o_rift_pile;
constexpr int32_t kPileShadow = game::object::o_rift_pile_shadow;
constexpr int32_t kPilePart = game::object::o_rift_pile_part;
constexpr int32_t kPileFinalPart = game::object::o_rift_pile_final_part;
constexpr int32_t kSmallTeal = game::object::o_small_teal;
constexpr int32_t kSmallTealShadow = game::object::o_small_teal_shadow;
constexpr int32_t kCrow = game::object::o_rift_crow;
constexpr int32_t kCrowShadow = game::object::o_rift_crow_shadow;
constexpr int32_t kArtefact = game::object::o_rift_crow_artefact;
constexpr int32_t kArtefactShadow = game::object::o_rift_crow_artefact_shadow;

using effect_common::Create;
using effect_common::Exists;
using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::RandomRange;
using effect_common::Direction;
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;

// A sound object that plays the sound once and pauses with the game.
inline void NewSound(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}
// A sound played straight away, not looped, its pitch left alone.
inline void Sound(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = priority, .loop = 0, .pitch = -1});
}
inline bool Meets(CInstance* self, CInstance* other, double x, double y, double what) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::place_meeting, x, y, what));
}
inline void SetLook(int32_t who, double sprite, double frame, double speed) {
    script::SetOf(who, game::var::sprite_index, sprite);
    script::SetOf(who, game::var::image_index, frame);
    script::SetOf(who, game::var::delta_image_speed, speed);
}
inline void SetLook(CInstance* who, double sprite, double frame, double speed) {
    script::Set(who, game::var::sprite_index, sprite);
    script::Set(who, game::var::image_index, frame);
    script::Set(who, game::var::delta_image_speed, speed);
}

// The shadow an instance keeps, or noone (which writes nothing) while it
// keeps none: a value below the first instance id would name an object.
inline int32_t ShadowOf(CInstance* who) {
    const double shadow = script::Get(who, game::var::shadow);
    return shadow >= 100000 ? int32_t(shadow) : -4;
}

// Where the crow stands, read as the scenes read it; with no crow left the
// reader's own position stands in (the read would stop the game).
struct Point {
    double x, y;
};
inline Point CrowOr(CInstance* self, CInstance* other) {
    if (Exists(self, other, kCrow)) return {script::GetOf(kCrow, game::var::x), script::GetOf(kCrow, game::var::y)};
    return {script::Get(self, game::var::x), script::Get(self, game::var::y)};
}

}  // namespace rift_creatures
