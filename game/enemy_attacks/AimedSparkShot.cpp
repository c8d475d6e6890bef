// Attack type 12: aimed spark shot. The wind-up charges with a sound; when its
// animation has played once (the animation end raises attack_now) one spark
// slug leaves toward a player picked at that moment, and the release
// animation's end sends the enemy back to roaming.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks_aimed_spark_shot {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSparkSlugBullet = game::object::o_spark_slug_bullet;
constexpr double kChargeSound = game::sound::snd_aimed_spark_shot_charge;
constexpr double kShotSound = game::sound::snd_aimed_spark_shot;
constexpr double kNoone = -4;

inline bool Live(CInstance* self, CInstance* other, double id) {
    return script::Ne(id, kNoone) && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

inline void Look(CInstance* self, const VariableRefEntry& sprite, const VariableRefEntry& speed) {
    using namespace script;
    Set(self, var::sprite_index, Get(self, sprite));
    Set(self, var::delta_image_speed, Get(self, speed));
    Set(self, var::image_index, 0);
}

}  // namespace enemy_attacks_aimed_spark_shot

namespace enemy_attacks {

void AimedSparkShot(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace enemy_attacks_aimed_spark_shot;
    (void)s;  // nothing here moves; the animations run by dtr on their own
    if (Eq(Get(self, var::attack_wait), 1)) {
        Set(self, var::attack_wait, 0);
        Set(self, var::attack_now, 0);
        Look(self, var::attack_nr, var::enemy_img_attack_nr_spd);
        Set(self, var::fire_ready_sound,
            settings::PlayNewSound(self, other, {.sound = kChargeSound, .priority = 12, .pitch = 0}));
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    Set(self, var::attack_now, 0);
    Look(self, var::attack_go, var::enemy_img_attack_spd);
    // Nobody to aim at: the release plays out without a shot.
    const double t = combat::PickRandomPlayer(self, other);
    if (!Live(self, other, t)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double a = BuiltinReal(self, other, builtin::point_direction, x, y, GetOf(Real_ToInt32(t), var::x),
                                 GetOf(Real_ToInt32(t), var::y));
    const double bx = x + BuiltinReal(self, other, builtin::lengthdir_x, 5, a);
    const double by = y - 4 + BuiltinReal(self, other, builtin::lengthdir_y, 5, a);
    const int32_t b = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, kSparkSlugBullet));
    SetOf(b, var::dir, a);
    SetOf(b, var::bullet_damage, Get(self, var::enemy_damage));
    SetOf(b, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
    SetOf(b, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
    SetOf(b, var::owner, Get(self, var::id));
    settings::PlayNewSound(self, other, {.sound = kShotSound, .priority = 13, .pitch = -1});
}

}  // namespace enemy_attacks
