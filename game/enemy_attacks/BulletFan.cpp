// Attack type 2: bullet fan. Every bullet leaves in the first step, spread
// around the heading the enemy came in with; the animation end of the
// enemy's attack sprite sends it running afterwards.
#include <cmath>

#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace bullet_fan {

namespace var = game::var;
namespace builtin = game::builtin;

}  // namespace bullet_fan

namespace enemy_attacks {

void BulletFan(CInstance* self, CInstance* other, AttackStep&) {
    using namespace script;
    using namespace bullet_fan;
    if (!Eq(Get(self, var::attack_wait), 1)) return;
    Set(self, var::attack_wait, 0);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    const double count = Get(self, var::shot_multi_count), angle = Get(self, var::shot_angle);
    // Divided by the count, not the count less one: a full ring doubles no
    // bullet, and a narrower fan is left off centre.
    const double w = angle / count;
    const double dir = Get(self, var::dir), x = Get(self, var::x), y = Get(self, var::y);
    const double bullet = Get(self, var::enemy_bullet);
    for (double k = 0; Lt(k, count); ++k) {
        const double a = dir - std::fmod(angle / 2, 360.0) + k * w;
        const double bx = x + BuiltinReal(self, other, builtin::lengthdir_x, 3, a);
        const double by = y + BuiltinReal(self, other, builtin::lengthdir_y, 3, a);
        const int32_t b = Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, bullet));
        SetOf(b, var::dir, a);
        SetOf(b, var::bullet_damage, Get(self, var::enemy_damage));
        SetOf(b, var::bullet_hit_knockoff, Get(self, var::enemy_knockoff));
        SetOf(b, var::bullet_hit_knockoff_fade, Get(self, var::enemy_knockoff_fade));
        SetOf(b, var::owner, double(self->id));
    }
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    const double sound = BuiltinReal(self, other, builtin::choose, Get(self, var::sound_fire), Get(self, var::sound_fire2),
                                     Get(self, var::sound_fire3), Get(self, var::sound_fire4));
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 12, .pitch = -1});
}

}  // namespace enemy_attacks
