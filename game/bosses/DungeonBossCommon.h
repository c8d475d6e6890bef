// What the dungeon boss's own scripts share: the objects it makes or commands,
// its sprites, states and sounds, and the rest times that shrink with its lives.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace dungeon_boss {

namespace var = game::var;
namespace builtin = game::builtin;

// Gives the boss's scripts one set of names for game ids and a few helpers that write the
// variables of the boss, its holes and the game. Object ids are int32_t because they go to calls
// such as Create and With; states, sprites and sounds are double, the kind of number script
// variables hold. The helpers keep nothing of their own: what they change lives in the instances
// or in the globals.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kHole = game::object::o_dungeon_boss_hole;
constexpr int32_t kProjectile = game::object::o_dungeon_boss_projectile;
constexpr int32_t kStone = game::object::o_dungeon_boss_small_stone;
constexpr int32_t kTail = game::object::o_dungeon_boss_tail;
constexpr int32_t kDead = game::object::o_dungeon_boss_dead;
constexpr int32_t kSplash = game::object::o_dungeon_boss_splash;
constexpr int32_t kExplosionPart = game::object::o_dungeon_boss_explosion_part;
constexpr int32_t kDrop = game::object::o_dungeon_boss_drop;
constexpr int32_t kPart = game::object::o_dungeon_boss_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;

constexpr double kFirstState = game::row::DungeonBossFirstState;
constexpr double kIdleState = game::row::DungeonBossIdleState;
constexpr double kAttackState = game::row::DungeonBossAttackState;

// Above ground, the underground mask, coming out, going down, spitting,
// sucking (loop, start, end) and dying.
constexpr double kIdleSprite = game::sprite::s_dungeon_boss_2, kMaskSprite = game::sprite::s_dungeon_boss_common_mask,
                 kOutSprite = game::sprite::s_dungeon_boss_common_out,
                 kDownSprite = game::sprite::s_dungeon_boss_common_down,
                 kSpitSprite = game::sprite::s_dungeon_boss_common_spit,
                 kSuckSprite = game::sprite::s_dungeon_boss_common_suck,
                 kSuckStartSprite = game::sprite::s_dungeon_boss_common_suck_start,
                 kSuckEndSprite = game::sprite::s_dungeon_boss_common_suck_end,
                 kDeathSprite = game::sprite::s_dungeon_boss_common_death,
                 kKillerSprite = game::sprite::s_killedby_dungeon_boss;

constexpr double kDeathCry = game::sound::snd_dungeon_boss_common_death_cry,
                 kBurst = game::sound::snd_dungeon_boss_common_burst,
                 kOutSound = game::sound::snd_dungeon_boss_common_out,
                 kDownSound = game::sound::snd_dungeon_boss_common_down,
                 kSpitSound = game::sound::snd_dungeon_boss_common_spit,
                 kSuckLoop = game::sound::snd_dungeon_boss_common_suck_loop,
                 kTailSound = game::sound::snd_dungeon_boss_common_tail,
                 kRumble = game::sound::snd_dungeon_boss_common_rumble;

constexpr double kFlashShader = 1;

// Starting from frame 0 matters beyond looks: the attack state compares image_index with fixed
// frames, and an index left from the former animation could pass such a test at once.
inline void Anim(CInstance* self, double sprite, double speed) {
    using script::Set;
    Set(self, var::sprite_index, sprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, speed);
}

inline void NewSound(CInstance* self, CInstance* other, double sound, double priority) {
    // Takes the value the sound call hands back, which is dropped here.
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}

// Both values are global, so a later shake overwrites one still running, and a call on each step,
// as the tails make it, sets the strength anew every time.
inline void Shake(double amp, double fade) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, fade);
}

// Sets a variable on every burrow hole there is.
inline void OnHoles(const VariableRefEntry& v, double value) { script::SetOf(kHole, v, value); }

// A wait of `full` seconds while more than 60 % of the lives are left,
// `half` above 30 %, else `low`.
inline double RestSeconds(CInstance* self, double full, double half, double low) {
    using namespace script;
    // Both limits are rounded down and must be exceeded. With 7 lives in full they are 4 and 2: 5
    // or more rest for full, 3 and 4 for half, 2 or fewer for low.
    const double lives = Get(self, var::boss_lives), all = Get(self, var::boss_lives_full);
    if (Gt(lives, std::floor(all * 0.6))) return full;
    if (Gt(lives, std::floor(all * 0.3))) return half;
    return low;
}

}  // namespace dungeon_boss
