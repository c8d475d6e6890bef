// What the dungeon boss's pieces share: the objects they make or look for,
// the boss's name as the killer it hands to the hit rule, and the small
// motions and sounds that the lump, its shards, the stones and the remains
// each do the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace dungeon_boss_pieces {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kBoss = game::object::o_dungeon_boss;
constexpr int32_t kHole = game::object::o_dungeon_boss_hole;
constexpr int32_t kLump = game::object::o_dungeon_boss_projectile;
constexpr int32_t kLumpShadow = game::object::o_dungeon_boss_projectile_shadow;
constexpr int32_t kLumpPart = game::object::o_dungeon_boss_projectile_part;
constexpr int32_t kStone = game::object::o_dungeon_boss_small_stone;
constexpr int32_t kSplat = game::object::o_dungeon_boss_splat;
constexpr int32_t kTailGround = game::object::o_dungeon_boss_tail_ground;
constexpr int32_t kPartShadow = game::object::o_graveyard_boss_part_shadow;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kSmoke = game::object::o_smoke;

constexpr double kKillerSprite = game::sprite::s_killedby_dungeon_boss;
constexpr double kBossDeathSprite = game::sprite::s_dungeon_boss_common_death;
constexpr double kInstantDeathDamage = 999;
constexpr double kSoundPriority = 13;

// The tail's rise, sink, idle loop, throw and sinking mask; its ground's
// opening, open hole (rising, sinking, up) and closing.
inline constexpr double kRise = game::sprite::s_dungeon_boss_tail_2, kSink = game::sprite::s_dungeon_boss_pieces_sink,
                        kUp = game::sprite::s_dungeon_boss_pieces_up,
                        kSpawn = game::sprite::s_dungeon_boss_pieces_spawn,
                        kSinkMask = game::sprite::s_dungeon_boss_pieces_sink_mask;
inline constexpr double kOpening = game::sprite::s_dungeon_boss_tail_ground_2,
                        kOpenRising = game::sprite::s_dungeon_boss_pieces_open_rising,
                        kOpenSinking = game::sprite::s_dungeon_boss_pieces_open_sinking,
                        kClosing = game::sprite::s_dungeon_boss_pieces_closing,
                        kOpenUp = game::sprite::s_dungeon_boss_pieces_open_up;

inline void Anim(CInstance* self, double sprite, double speed) {
    using script::Set;
    Set(self, var::sprite_index, sprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, speed);
}

// The built-ins' offsets (in float precision with their whole-number snap)
// and direction.
using effect_common::Direction;
using effect_common::LengthX;
using effect_common::LengthY;

// Whether `self`'s mask at (x, y) meets `what` (an object or an instance).
inline bool Meets(CInstance* self, CInstance* other, double x, double y, double what) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, what));
}
// The same at `self`'s own position.
inline bool MeetsHere(CInstance* self, CInstance* other, double what) {
    return Meets(self, other, script::Get(self, var::x), script::Get(self, var::y), what);
}
// A spin of 3 to 5 degrees a step either way.
inline double Spin(CInstance* self, CInstance* other) {
    const double way = script::BuiltinReal(self, other, game::builtin::choose, 1, -1);
    return way * effect_common::RandomRange(self, other, 3, 5);
}

inline void Sound(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = priority, .loop = 0, .pitch = -1});
}

// The boss's name: with the suffix of the language that needs one for the
// killer's line, and plain for the bar.
inline void TakeBossName(CInstance* self, CInstance* other) {
    using namespace script;
    Value map, name, plain;
    ReadGlobal(var::lan_map.slot, *map);
    const std::string key = std::string("boss_name_4") + (Eq(GetGlobal(var::lan_number), 1) ? "b" : "");
    Builtin(self, other, name, builtin::ds_map_find_value, map, key.c_str());
    Write(self, var::show_name.slot, *name);
    Builtin(self, other, plain, builtin::ds_map_find_value, map, "boss_name_4");
    Write(self, var::show_name2.slot, *plain);
    Set(self, var::show_sprite, kKillerSprite);
}

// One smoke puff; once it is made (its Create has picked a speed of its
// own), it drifts at a speed from lo to hi.
inline int32_t Puff(CInstance* self, CInstance* other, double x, double y, double lo, double hi) {
    const int32_t puff = effect_common::Create(self, other, x, y, -999, kSmoke);
    script::SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, lo, hi));
    return puff;
}

// The start of a piece that hops on the floor spinning: scattered about
// the burst, spinning 4 to 10 degrees either way.
inline void StartSpinningHop(CInstance* self, CInstance* other, double dx, double dyLo, double dyHi) {
    using namespace script;
    using effect_common::IrandomRange;
    Set(self, var::x, Get(self, var::x) + IrandomRange(self, other, -dx, dx));
    Set(self, var::y, Get(self, var::y) + IrandomRange(self, other, dyLo, dyHi));
    const double spin = IrandomRange(self, other, 4, 10);
    Set(self, var::rot_speed, spin * script::BuiltinReal(self, other, game::builtin::choose, -1, 1));
}

}  // namespace dungeon_boss_pieces
