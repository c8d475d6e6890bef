// Attack type 14: volley. This step starts the wind-up and keeps the aim on
// the target; the wind-up's end (alarm 7) and each shot and the volley's end
// (the animation end) belong to the enemy's own handlers.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks_volley {

namespace var = game::var;
namespace builtin = game::builtin;

// Ends the attack as a hit would, with no hit: the wind-up's alarm stopped
// so it cannot strike later, then back to roaming with no target.
inline void GiveUp(CInstance* self) {
    using namespace script;
    attack_target::DropAttack(self, [self] {
        Set(self, var::delta_alarm, -1, 7);
        attack_target::Animate(self, Get(self, var::walk), Get(self, var::enemy_img_walk_spd));
    });
}

inline double DirToTarget(CInstance* self, CInstance* other) {
    return attack_target::Heading(self, other, script::Get(self, var::enemy_dest));
}

}  // namespace enemy_attacks_volley

namespace enemy_attacks {

void Volley(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace enemy_attacks_volley;
    (void)s;
    if (Eq(Get(self, var::attack_wait), 1)) {
        if (attack_target::Gone(self, other)) return GiveUp(self);
        Set(self, var::attack_wait, 0);
        Set(self, var::sprite_index, Get(self, var::attack_nr));
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_nr_spd));
        Set(self, var::image_index, 0);
        Set(self, var::moss_bullets_num, 0);
        Set(self, var::delta_alarm, Get(self, var::attack_wait_time), 7);
        Set(self, var::dir, DirToTarget(self, other));
    }
    if (Eq(Get(self, var::attack_now), 1)) {
        if (attack_target::Gone(self, other)) return GiveUp(self);
        Set(self, var::dir, DirToTarget(self, other));
    }
}

}  // namespace enemy_attacks
