// What the player's two pickup phases share (AbilityAndPickups.cpp and
// TouchPickups.cpp): the pickups they name, the body's two touch shapes, the
// per-player entries, the heart test and the flash a taken pickup leaves.
#pragma once

#include <cstdint>
#include <utility>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace player_pickups {

inline constexpr int32_t kCoin = game::object::o_coin;
inline constexpr int32_t kHearth = game::object::o_hearth;
inline constexpr int32_t kKey = game::object::o_key;
inline constexpr int32_t kGunView = game::object::o_gun_view;  // the floating pickup flash
inline constexpr double kNoHeartsSkin = 7;
inline constexpr double kNoOne = -4;

inline int32_t Id(double v) { return Real_ToInt32(v); }

// The instance of an id while it stands (not yet swept after its destruction).
inline CInstance* Live(double id) {
    if (!(id >= 100000)) return nullptr;
    CInstance* i = InstanceHash::Find(Id(id));
    return i && !i->IsMarked() ? i : nullptr;
}

inline bool Exists(CInstance* self, CInstance* other, double selector) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::instance_exists, selector));
}

inline int32_t Number(CInstance* self) { return Id(script::Get(self, game::var::player_number)); }
// The player's entry of a per-player global array.
inline double Entry(CInstance* self, const VariableRefEntry& v) { return script::GetGlobal(v, Number(self)); }

// Touching: the player's mask at its own place meets the object.
inline bool Touches(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return Truth(BuiltinReal(self, other, game::builtin::place_meeting, Get(self, game::var::x),
                             Get(self, game::var::y), object));
}
inline double TouchedId(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return BuiltinReal(self, other, game::builtin::instance_place, Get(self, game::var::x), Get(self, game::var::y),
                       object);
}

// The bounding box without its top `cut` pixels, not precise, the player
// left out: the first instance of the object in it, or noone.
inline double InBox(CInstance* self, CInstance* other, int32_t object, double cut) {
    using namespace script;
    namespace var = game::var;
    return BuiltinReal(self, other, game::builtin::collision_rectangle, Get(self, var::bbox_left),
                       Get(self, var::bbox_top) + cut, Get(self, var::bbox_right), Get(self, var::bbox_bottom), object,
                       0, 1);
}
inline bool InFootBox(CInstance* self, CInstance* other, int32_t object) {
    return !script::Eq(InBox(self, other, object, 8), kNoOne);
}
inline double InKickBox(CInstance* self, CInstance* other, int32_t object) { return InBox(self, other, object, 4); }

inline bool MovingOrAbility(CInstance* self) {
    const double state = script::Get(self, game::var::state);
    return script::Eq(state, game::row::PlayerMoveState) || script::Eq(state, game::row::PlayerAbilityState);
}

// The heart test: the body may take a heart now.
inline bool TakesHearts(CInstance* self) {
    using namespace script;
    namespace var = game::var;
    return MovingOrAbility(self) && Eq(Entry(self, var::artefact_nettle), 0) &&
           !Eq(Get(self, var::skin), kNoHeartsSkin) &&
           Ge(Get(self, var::player_lives_max), Get(self, var::player_lives) + 1);
}

// A taken pickup: a flash of `sprite` rises where it lay, and the pickup and
// its shadow go.
inline void TakeWithFlash(CInstance* self, CInstance* other, CInstance* pickup, double sprite) {
    using namespace script;
    namespace var = game::var;
    Value r;
    const int32_t flash =
        Id(BuiltinReal(self, other, game::builtin::instance_create_depth, Get(pickup, var::x),
                       Get(pickup, var::y) - 15, Get(pickup, var::depth) - 10, kGunView));
    const double shadow = Get(pickup, var::shadow);
    if (Live(shadow)) Builtin(self, other, r, game::builtin::instance_destroy, shadow);
    Builtin(self, other, r, game::builtin::instance_destroy, double(pickup->id));
    SetOf(flash, var::sprite_index, sprite);
}

// A kick sends the pickup off at 1.5 away from just below the player's middle.
inline void Kick(CInstance* self, CInstance* other, CInstance* pickup) {
    using namespace script;
    namespace var = game::var;
    Set(pickup, var::spd, 1.5);
    Set(pickup, var::dir, BuiltinReal(self, other, game::builtin::point_direction, Get(self, var::x),
                                      Get(self, var::y) + 4, Get(pickup, var::x), Get(pickup, var::y)));
}

}  // namespace player_pickups
