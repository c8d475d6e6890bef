// What the coin and the heart share when they end: the burst that an
// explosive artefact or a shop's arming makes of them, and the one test of
// the four players' entries of an artefact.
#pragma once

#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/Pickup.h"

namespace pickups_blast {

using items_pickup::kNoone;

constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr double kExplosionSprite = game::sprite::s_killedby_explosion;
constexpr double kBlastSounds[3] = {game::sound::snd_enemy_copy_and_bomb_1, game::sound::snd_enemy_copy_and_bomb_2,
                                    game::sound::snd_enemy_copy_and_bomb_3};
constexpr double kBlastPriority = 12;

inline int32_t Create(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object) {
    return Real_ToInt32(script::BuiltinReal(self, other, game::builtin::instance_create_depth, x, y, depth, object));
}

// A player's number as an index of the four-entry arrays, or -1.
inline int32_t PlayerSlot(double number) {
    const int32_t n = Real_ToInt32(number);
    return n >= 0 && n < 4 && script::Eq(number, n) ? n : -1;
}

// True when any player's entry of the artefact is 1.
inline bool AnyHolds(const VariableRefEntry& artefact) {
    for (int32_t i = 0; i < 4; ++i)
        if (script::Eq(script::GetGlobal(artefact, i), 1)) return true;
    return false;
}

// The product of the four players' entries of a lifetime factor.
inline double Product(const VariableRefEntry& factor) {
    double p = 1;
    for (int32_t i = 0; i < 4; ++i) p *= script::GetGlobal(factor, i);
    return p;
}

// Smoke, the big blast, the ring that hurts (credited to the owner while
// there is one, else to nobody under the "explosion" text), the scorch, a
// shake and the bang, at (x, y). `self` is the pickup that made it.
inline void Blast(CInstance* self, CInstance* other, double x, double y, double radius, double owner) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Value r;
    const int32_t puffs = Real_ToInt32(BuiltinReal(self, other, builtin::irandom_range, 5, 7));
    for (int32_t k = 0; k < puffs; ++k) {
        const int32_t s = Create(self, other, x, y, -999, kSmoke);
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    Create(self, other, x, y, -y - 4, kExplosionBig);
    const int32_t ring = Create(self, other, x, y, 0, kExplosionRing);
    SetOf(ring, var::circle_size_start, radius);
    if (!Eq(owner, kNoone)) {
        SetOf(ring, var::attacker_id, owner);
        SetOf(ring, var::no_attacker, 0);
        SetOf(ring, var::bomb_damage, 2);
        SetOf(ring, var::bomb_damage_p, 2);
        SetOf(ring, var::bomb_knockoff, 3);
        SetOf(ring, var::bomb_knockoff_fade, 0.1);
    } else {
        SetOf(ring, var::attacker_id, double(self->id));
        SetOf(ring, var::simple_damage, 2);
        SetOf(ring, var::simple_knockoff, 3);
        SetOf(ring, var::simple_knockoff_fade, 0.1);
        SetOf(ring, var::no_attacker, 1);
        Value texts, name;
        ReadGlobal(var::lan_map.slot, *texts);
        Builtin(self, other, name, builtin::ds_map_find_value, texts, "explosion");
        if (CInstance* made = ring >= 100000 ? InstanceHash::Find(ring) : nullptr)
            Write(made, var::info_name.slot, *name);
        SetOf(ring, var::info_sprite, kExplosionSprite);
    }
    Create(self, other, x, y, 3, kExplosionMark);
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.1);
    const double sound = BuiltinReal(self, other, builtin::choose, kBlastSounds[0], kBlastSounds[1], kBlastSounds[2]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kBlastPriority, .loop = 0, .pitch = -1});
}

// Destroys the instance named by the pickup's shadow, while there is one.
inline void DestroyShadow(CInstance* self, CInstance* other) {
    using namespace script;
    const double shadow = Get(self, game::var::shadow);
    if (!(shadow >= 100000) ||
        !Truth(BuiltinReal(self, other, game::builtin::instance_exists, shadow)))
        return;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, Real_ToInt32(shadow), [&] {
        Value r;
        Builtin(s, o, r, game::builtin::instance_destroy);
    });
}

}  // namespace pickups_blast
