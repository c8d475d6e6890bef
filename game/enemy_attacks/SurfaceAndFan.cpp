// Attack type 4: surface and fan. The enemy shows itself, fires one fan at
// its target and burrows again; the animation end and Alarm 7 carry it from
// phase to phase, this block does the set-up, the shadow, the fan and the
// start of the burrowing.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace surface_and_fan {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kSurfacing = game::sprite::s_surface_and_fan_surfacing;  // the surfacing animation
constexpr double kBurrowing = game::sprite::s_surface_and_fan_burrowing;  // the burrowing animation
constexpr double kSurfaceSound = game::sound::snd_surface_and_fan_surface;
constexpr double kBurrowSound = game::sound::snd_surface_and_fan_burrow;
constexpr double kMumbleChance = 8;

// The y scale is copied from the stored x scale, so the shadow stays evenly scaled whatever value
// is passed.
inline void ShadowScale(double scale, int32_t shadow) {
    script::SetOf(shadow, var::image_xscale, scale);
    script::SetOf(shadow, var::image_yscale, script::GetOf(shadow, var::image_xscale));
}

inline void PlaySound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 12, .pitch = -1});
}

// Returns false when the attack was dropped for a vanished target.
inline bool SetUpOrShadow(CInstance* self, CInstance* other) {
    using namespace script;
    const auto shadow = static_cast<int32_t>(Get(self, var::enemy_shadow));
    // A value of 1 in attack_wait asks for one start. Clearing it below keeps later steps from
    // restarting the animation; they go on to the shadow instead.
    if (Eq(Get(self, var::attack_wait), 1)) {
        const double dest = Get(self, var::enemy_dest);
        // The target is checked before the enemy or its shadow is made visible, so an attack with
        // no live target ends without surfacing.
        if (!attack_target::Live(self, other, dest)) {
            attack_target::DropAttack(self);
            return false;
        }
        Set(self, var::attack_wait, 0);
        Set(self, var::sprite_index, kSurfacing);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0.3);
        Set(self, var::visible, 1);
        SetOf(shadow, var::visible, 1);
        // FireFan runs right after this in the same step, and the cleared flag keeps it from
        // shooting while the enemy is still coming up.
        Set(self, var::attack_now, 0);
        Set(self, var::dir, attack_target::Heading(self, other, dest));
        PlaySound(self, other, kSurfaceSound);
        return true;
    }
    const double sprite = Get(self, var::sprite_index), frame = Get(self, var::image_index);
    // The shadow grows with the animation: frame 2 gives 0.4. From frame 5 the product reaches 1
    // and this line leaves the scale alone.
    if (Eq(sprite, kSurfacing) && Lt(frame * 0.2, 1)) ShadowScale(frame * 0.2, shadow);
    // The reverse while burrowing: frame 2 gives 0.6. From frame 5 nothing is written, so the
    // scale cannot turn negative and flip the shadow.
    if (Eq(sprite, kBurrowing) && Gt(1 - frame * 0.2, 0)) ShadowScale(1 - frame * 0.2, shadow);
    return true;
}

inline bool FireFan(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::attack_now), 1)) return true;
    const double dest = Get(self, var::enemy_dest);
    // The target may have vanished since the set-up, so it is checked again before aiming. False
    // also makes the caller skip the burrowing.
    if (!attack_target::Live(self, other, dest)) {
        attack_target::DropAttack(self);
        return false;
    }
    // Cleared before the shots, so each time the flag is raised it yields one fan and not one per
    // step.
    Set(self, var::attack_now, 0);
    // Aims afresh, because the target can have moved since the heading taken at set-up.
    const double dir = attack_target::Heading(self, other, dest);
    Set(self, var::dir, dir);
    const double count = Get(self, var::shot_multi_count), angle = Get(self, var::shot_angle);
    const double step = angle / count;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const auto bullet = Real_ToInt32(Get(self, var::enemy_bullet));
    const double damage = Get(self, var::enemy_damage), knock = Get(self, var::enemy_knockoff),
                 fade = Get(self, var::enemy_knockoff_fade), id = Get(self, var::id);
    const int32_t shots = Real_ToInt32(count);
    for (int32_t k = 0; k < shots; ++k) {
        // The fan starts half the angle before the heading and advances by angle / count, so its
        // far edge gets no shot. With heading 90, angle 60 and count 4, the step is 15 and the
        // shots leave at 60, 75, 90 and 105.
        const double a = dir - std::fmod(angle / 2, 360) + k * step;
        const double bx = x + BuiltinReal(self, other, builtin::lengthdir_x, 3, a);
        const double by = y + BuiltinReal(self, other, builtin::lengthdir_y, 3, a);
        const auto b = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, bullet));
        // The bullet's Create event has already run when instance_create_depth returns, so these
        // values replace any it set.
        SetOf(b, var::dir, a);
        SetOf(b, var::bullet_damage, damage);
        SetOf(b, var::bullet_hit_knockoff, knock);
        SetOf(b, var::bullet_hit_knockoff_fade, fade);
        SetOf(b, var::owner, id);
    }
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    PlaySound(self, other, BuiltinReal(self, other, builtin::choose, Get(self, var::sound_fire), Get(self, var::sound_fire2)));
    return true;
}

inline void Burrow(CInstance* self, CInstance* other) {
    using namespace script;
    // Taken once and cleared; otherwise every step would set the animation back to frame 0 and
    // replay the sound.
    if (!Eq(Get(self, var::can_disappear), 1)) return;
    Set(self, var::can_disappear, 0);
    Set(self, var::sprite_index, kBurrowing);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.3);
    PlaySound(self, other, kBurrowSound);
    enemy_mumble::MaybeMumble(self, other, kMumbleChance);
}

}  // namespace surface_and_fan

namespace enemy_attacks {

// All three parts are tried each step and gate themselves by flags. The shadow is handled first,
// so it starts shrinking on the step after Burrow sets the sprite.
void SurfaceAndFan(CInstance* self, CInstance* other, AttackStep&) {
    using namespace surface_and_fan;
    if (!SetUpOrShadow(self, other)) return;
    if (!FireFan(self, other)) return;
    Burrow(self, other);
}

}  // namespace enemy_attacks
