// The end of a death animation: most kinds stop on a corpse frame; kinds 5,
// 22 and 27 burst (and ask for their loot), kind 10 chains a second death
// animation, and kind 27 may vanish leaving a coin.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemies/EnemyEndParts.h"

namespace enemies_death_end {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace enemies_end_parts;

// Reacts to a death animation reaching its end: DeathEnd branches on enemy_type and then on the
// sprite that just ended, so the current sprite is what tells the stages of a death apart. The two
// bursts and Sparkle throw out their parts, swap in the dead sprite through PlayDead and raise
// now_drop_loot, which the die state answers in its loot section. For kinds 5 and 22 the dead
// sprite's own end then comes back here and reaches HoldFrame. Vanish instead destroys the
// instance and raises no request.
constexpr double kFatFlyBurst = game::sprite::s_enemy_contact_dying_ring,
                 kSnowballBurst = game::sprite::s_dungeon_walker_burst,
                 kSparkle = game::sprite::s_frozen_mirror_sparkle, kVanish = game::sprite::s_frozen_mirror_vanish;
// kOtherDeath has to stay the sprite that the die state's FirstStep gives kind 10 when die_type is
// 0; with a different one, the end of that animation would match no branch of DeathEnd and the
// corpse would not be held.
constexpr double kSecondDeath = game::sprite::s_enemy_death_end_second,
                 kOtherDeath = game::sprite::s_enemy_contact_burst;
constexpr double kSnowSmokeA = game::sprite::s_enemy_death_end_snow_smoke_a,
                 kSnowSmokeB = game::sprite::s_enemy_death_end_snow_smoke_b;
// Fires about a fat fly's burst beyond which it adds at most one more.
constexpr double kManyFires = 11;
constexpr double kSoundPriority = 12;

inline void Smoke(CInstance* self, CInstance* other, double lo, double hi) {
    using namespace script;
    // Lower depths draw in front, so -999 puts the smoke over the body.
    const int32_t s = Create(self, other, Get(self, var::x), Get(self, var::y), -999, kSmoke);
    SetOf(s, var::smoke_spd, RandomRange(self, other, lo, hi));
}

// The dead sprite plays once at 0.15; its own end then holds frame 1.
inline void PlayDead(CInstance* self, double speed) {
    using namespace script;
    Set(self, var::sprite_index, Get(self, var::dead));
    // Changing sprite_index leaves image_index where it was, so without this the dead sprite would
    // start at the old sprite's last frame.
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, speed);
}

inline void FatFlyBurst(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t k = 0; k < 4; ++k) Create(self, other, x, y, 0, kFatFlyPart);
    const int32_t puffs = Real_ToInt32(IrandomRange(self, other, 5, 7));
    for (int32_t k = 0; k < puffs; ++k) Smoke(self, other, 0.3, 0.6);
    // The depth falls as y grows, so an explosion lower on the screen draws over one higher up; at
    // y 200 it is -204.
    Create(self, other, x, y, -y - 4, kExplosionBig);
    double fires = IrandomRange(self, other, 2, 4);
    // The limit only thins new fires out: with 10 alive a burst still adds 2 to 4, reaching 14 at
    // most, while from 11 on it adds 0 or 1.
    if (Ge(BuiltinReal(self, other, builtin::instance_number, kExplosionFire), kManyFires))
        fires = IrandomRange(self, other, 0, 1);
    for (int32_t k = 0; k < Real_ToInt32(fires); ++k) Create(self, other, x, y, 0, kExplosionFire);
    const int32_t ring = Create(self, other, x, y, 0, kExplosionRing);
    SetOf(ring, var::circle_size_start, 50);
    // The ring carries this enemy's id as its attacker; the fields are set after creation, so they
    // replace whatever the ring's create event put there.
    SetOf(ring, var::attacker_id, double(self->id));
    SetOf(ring, var::no_attacker, 0);
    // Leaving the burst sprite is what makes the burst happen once: the next animation end finds
    // the dead sprite and holds it.
    PlayDead(self, 0.15);
    SetGlobal(var::ss_amp, 5);
    SetGlobal(var::ss_f, 0.2);
    const double sound =
        BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_death_end_fat_fly_burst_1,
                    game::sound::snd_enemy_death_end_fat_fly_burst_2, game::sound::snd_enemy_death_end_fat_fly_burst_3,
                    game::sound::snd_enemy_death_end_fat_fly_burst_4);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    // The die state's DeathLoot clears this flag again, so one request gives one drop.
    Set(self, var::now_drop_loot, 1);
}

// Six projectiles in a ring, 4 pixels out; the angles are passed on as
// drawn, past 359 included.
inline void SnowballBurst(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double a0 = Irandom(self, other, 359);
    for (int32_t i = 0; i < 6; ++i) {
        // With a0 at 350 the angles run 350, 410, 470 and so on to 650; lengthdir treats 410 as
        // 50, so the ring stays even.
        const double a = a0 + 60.0 * i;
        const double bx = x + BuiltinReal(self, other, builtin::lengthdir_x, 4, a);
        const double by = y + BuiltinReal(self, other, builtin::lengthdir_y, 4, a);
        const int32_t b = Create(self, other, bx, by, 0, kSnowballBullet);
        SetOf(b, var::dir, a);
        // Damage and knockoff are taken from the enemy as they stand at the burst, and each bullet
        // keeps its own set.
        SetOf(b, var::bullet_damage, Get(self, var::enemy_damage));
        SetOf(b, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
        SetOf(b, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
        SetOf(b, var::owner, double(self->id));
    }
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t s = Create(self, other, x, y, -999, kSmoke);
        SetOf(s, var::sprite_index, BuiltinReal(self, other, builtin::choose, kSnowSmokeA, kSnowSmokeB));
        SetOf(s, var::smoke_spd, RandomRange(self, other, 0.3, 0.7));
    }
    PlayDead(self, 0.15);
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    const double sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_death_end_snowball_burst_1,
                                     game::sound::snd_enemy_death_end_snowball_burst_2);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    Set(self, var::now_drop_loot, 1);
    // The die state's CorpseLook tests valuables, chests and doors only when this is 1, so from
    // here on only an acid puddle turns this corpse see-through.
    Set(self, var::depth_after_death, 0);
}

inline void Sparkle(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t k = 0; k < 5; ++k) {
        // x's draw comes before y's.
        const double px = x - IrandomRange(self, other, -10, 10);
        const double py = y - IrandomRange(self, other, -10, 10);
        const int32_t p = Create(self, other, px, py, Get(self, var::depth), kSpark);
        // A separate speed for each spark keeps the five from animating in step.
        SetOf(p, var::delta_image_speed, RandomRange(self, other, 0.1, 0.7));
    }
    const int32_t puffs = Real_ToInt32(IrandomRange(self, other, 5, 7));
    for (int32_t k = 0; k < puffs; ++k) Smoke(self, other, 0.3, 0.6);
    // DeathEnd has no hold branch for a kind 27 on its dead sprite, so the corpse is stopped on
    // frame 0 right here; speed 0 is also what lets CorpseLook start.
    PlayDead(self, 0);
    Set(self, var::depth_after_death, 0);
    Set(self, var::now_drop_loot, 1);
}

// The enemy leaves the game with its shadow; a coin lies where it stood.
inline void Vanish(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    for (int32_t k = 0; k < 3; ++k) Smoke(self, other, 0.3, 0.6);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The shadow is an instance of its own and would stay behind if only the enemy were destroyed.
    // The call without an id that follows removes the enemy itself.
    Builtin(self, other, r, builtin::instance_destroy, Get(self, var::enemy_shadow));
    Builtin(self, other, r, builtin::instance_destroy);
    Create(self, other, x, y, 0, kCoin);
}

}  // namespace enemies_death_end

namespace enemies {

void DeathEnd(CInstance* self, CInstance* other, script::Frame&) {
    using namespace script;
    using namespace enemies_death_end;
    const double kind = Get(self, var::enemy_type);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(kind, 5)) {
        if (Eq(sprite, kFatFlyBurst))
            FatFlyBurst(self, other);
        else
            HoldFrame(self, 1);
    } else if (Eq(kind, 7) || Eq(kind, 17)) {
        HoldFrame(self, 4);
    } else if (Eq(kind, 10)) {
        // Kind 10 arrives on one of two sprites, chosen at the first step of death: the dead
        // sprite leads on to a second animation, the other one is held at once.
        if (Eq(sprite, Get(self, var::dead))) {
            Set(self, var::sprite_index, kSecondDeath);
            Set(self, var::image_index, 0);
            Set(self, var::delta_image_speed, 0.1);
        } else if (Eq(sprite, kOtherDeath)) {
            HoldFrame(self, 1);
        }
    } else if (Eq(kind, 22)) {
        if (Eq(sprite, kSnowballBurst))
            SnowballBurst(self, other);
        else
            HoldFrame(self, 1);
    } else if (Eq(kind, 27)) {
        if (Eq(sprite, kSparkle))
            Sparkle(self, other);
        else if (Eq(sprite, kVanish))
            Vanish(self, other);
    } else {
        HoldFrame(self, 1);
    }
}

}  // namespace enemies
