// Attack type 5: lay egg. One egg in the attack's first step; the animation
// end sends the enemy away (the enemy's own animation-end event).
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace lay_egg {

constexpr double kEgg = game::object::o_spawner_egg;
constexpr double kEggSound = game::sound::snd_lay_egg;  // the laying sound
constexpr double kEggPriority = 14;

}  // namespace lay_egg

namespace enemy_attacks {

void LayEgg(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace lay_egg;
    namespace var = game::var;
    namespace builtin = game::builtin;
    (void)s;
    // Later steps of the attack only wait for the animation to end.
    if (!Eq(Get(self, var::attack_wait), 1)) return;
    Set(self, var::attack_wait, 0);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    const double egg = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y), 0,
                                   kEgg);
    // The egg's Create has run and set its owner to none: name the layer.
    if (egg >= 0) SetOf(static_cast<int32_t>(egg), var::owner, self->id);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kEggSound, .priority = kEggPriority, .pitch = -1});
}

}  // namespace enemy_attacks
