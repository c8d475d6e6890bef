// What the pop-up enemies' idle and attack states share: the step's frame
// factor, the chance per step, the sight and distance tests and the sounds
// and sprites the states pick by role. Each type's work lives in the file
// named after it.
#pragma once

#include <cstdint>
#include <utility>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace static_enemy_states {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;     // the walls
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kWormGroundPart = game::object::o_worm_ground_part;
constexpr int32_t kWormProjectile = game::object::o_worm_projectile;
constexpr int32_t kWormProjectilePart = game::object::o_worm_projectile_part;
constexpr int32_t kPinSpike = game::object::o_pin_spike;
constexpr int32_t kLumpSplash = game::object::o_lump_splash;
constexpr double kNoOne = -4;

// The ground emerger's ground piece while it comes up and while it goes down.
constexpr double kGroundEmergingSprite = game::sprite::s_static_enemy_states_ground_emerging;
constexpr double kGroundSinkingSprite = game::sprite::s_static_enemy_states_ground_sinking;

// Sounds, by type and moment.
constexpr double kEmergerAppearSounds[2] = {game::sound::snd_ground_emerger_appear_1,
                                            game::sound::snd_ground_emerger_appear_2};
constexpr double kEmergerSinkSounds[2] = {game::sound::snd_ground_emerger_sink_1, game::sound::snd_ground_emerger_sink_2};
constexpr double kCasterStartSounds[3] = {game::sound::snd_lightning_caster_start_1,
                                          game::sound::snd_lightning_caster_start_2,
                                          game::sound::snd_lightning_caster_start_3};
constexpr double kLightningHitSound = game::sound::snd_lightning_caster_hit;
constexpr double kSpikerAppearSound = game::sound::snd_static_enemy_states_spiker_appear;
constexpr double kSpikerSinkSound = game::sound::snd_static_enemy_end_spiker_sink;
constexpr double kSpawnerSounds[2] = {game::sound::snd_spawner_spawn_1, game::sound::snd_spawner_spawn_2};

// One step of a state: the instance, the other of its step, and the frame
// factor read once at the state's start.
struct Step {
    CInstance* self;
    CInstance* other;
    double dtr;
};

// A built-in's number, called as the state's instance.
template <typename... A>
inline double Call(const Step& s, const BuiltinRefEntry& f, A&&... args) {
    return script::BuiltinReal(s.self, s.other, f, std::forward<A>(args)...);
}

// A chance of 1 - base^dtr this step: the same rate per second at any frame rate.
inline bool Chance(const Step& s, double base) {
    namespace builtin = game::builtin;
    return script::Gt(Call(s, builtin::random, 1), Call(s, builtin::power, base, s.dtr));
}

// An id that names a live instance (noone and the other keywords never do).
inline bool Exists(const Step& s, double id) {
    return script::Ge(id, 0) && script::Truth(Call(s, game::builtin::instance_exists, id));
}

// Where a live instance stands.
inline double XOf(double id) { return script::GetOf(static_cast<int32_t>(id), game::var::x); }
inline double YOf(double id) { return script::GetOf(static_cast<int32_t>(id), game::var::y); }

// From the enemy to a live instance.
inline double DistanceTo(const Step& s, double id) {
    using script::Get;
    namespace var = game::var;
    return Call(s, game::builtin::point_distance, Get(s.self, var::x), Get(s.self, var::y), XOf(id), YOf(id));
}

// No wall between the enemy and a live instance (bounding boxes, the enemy left out).
inline bool InSight(const Step& s, double id) {
    using script::Get;
    namespace var = game::var;
    return !script::Truth(Call(s, game::builtin::collision_line, Get(s.self, var::x), Get(s.self, var::y), XOf(id),
                               YOf(id), kLevelObject, 0, 1));
}

// Shows an animation from its first frame.
inline void Animate(CInstance* self, double sprite, double speed) {
    using script::Set;
    namespace var = game::var;
    Set(self, var::sprite_index, sprite);
    Set(self, var::delta_image_speed, speed);
    Set(self, var::image_index, 0);
}

// A new sound instance, at the sound's own pitch unless one is given.
inline void PlayNew(const Step& s, double sound, double priority, double pitch = -1) {
    script::Value r;
    settings::PlayNewSound(s.self, s.other, r, {.sound = sound, .priority = priority, .pitch = pitch});
}

// Idle, by type (StaticEnemyBurster.cpp, StaticEnemyEmerger.cpp,
// StaticEnemyCasterIdle.cpp, StaticEnemySpikerIdle.cpp, StaticEnemySpawner.cpp).
void IdleBurster(const Step& s);
void IdleEmerger(const Step& s);
void IdleCaster(const Step& s);
void IdleSpiker(const Step& s);
void IdleSpawner(const Step& s);

// Attack, by type (StaticEnemyThrow.cpp, StaticEnemyLightningStrike.cpp,
// StaticEnemySpikeLine.cpp).
void AttackThrow(const Step& s);
void AttackStrike(const Step& s);
void AttackSpikeLine(const Step& s);

}  // namespace static_enemy_states
