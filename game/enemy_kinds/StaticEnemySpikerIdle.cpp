// The spike caster at rest: it rises when a player comes near and sinks when
// all are far; up and rested, it aims a spike line at a random living player
// in range and in sight, one line at a time.
#include "game/CombatCalls.h"
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_spiker_idle {

constexpr double kReach = 120;
constexpr double kRiseBase = 0.95;
constexpr double kRestSeconds = 0.5;  // up, before the first line
constexpr double kSoundPriority = 14;

}  // namespace static_enemy_spiker_idle

namespace static_enemy_states {

void IdleSpiker(const Step& s) {
    using namespace script;
    using namespace static_enemy_spiker_idle;
    namespace var = game::var;
    namespace builtin = game::builtin;
    CInstance* self = s.self;
    const double nearest = Call(s, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kPlayer);
    const double appear = Get(self, var::appear), disappear = Get(self, var::disappear);
    // With no player in the room nobody is found near, so it sinks.
    if (Exists(s, nearest) && Lt(DistanceTo(s, nearest), kReach)) {
        const bool hidden = Eq(Get(self, var::sprite_index), appear) && Eq(Get(self, var::delta_image_speed), 0);
        if (hidden && Chance(s, kRiseBase)) Set(self, var::make_appear, 1);
    } else {
        const double sprite = Get(self, var::sprite_index);
        if (!Eq(sprite, disappear) && !Eq(sprite, appear)) Set(self, var::make_disappear, 1);
    }
    if (Eq(Get(self, var::make_appear), 1)) {
        Set(self, var::make_appear, 0);
        // The rising plays on from the frame it lay hidden on.
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_appear_spd));
        Set(self, var::attack_wait, Call(s, builtin::round, QfSpeed() * kRestSeconds));
        Set(self, var::depth, Get(self, var::enemy_depth));
        PlayNew(s, kSpikerAppearSound, kSoundPriority);
    }
    if (Eq(Get(self, var::sprite_index), Get(self, var::idle)) && Eq(Get(self, var::attack_in_progress), 0)) {
        if (Le(Get(self, var::attack_wait), 0)) {
            const double target = combat::PickRandomPlayer(self, s.other);
            // No player drawn (none in the room): nobody found, no line.
            if (Exists(s, target) && Lt(DistanceTo(s, target), kReach) &&
                Gt(GetOf(int32_t(target), var::player_lives), 0) && InSight(s, target)) {
                Set(self, var::state, game::row::EnemyStaticAttackState);
                Animate(self, Get(self, var::attack), Get(self, var::enemy_img_attack_spd));
                Set(self, var::a_dest_x, XOf(target));
                Set(self, var::a_dest_y, YOf(target));
                Set(self, var::attack_end, 0);
                Set(self, var::attack_now, 0);
                Set(self, var::attack_in_progress, 1);
            }
        } else {
            Set(self, var::attack_wait, Get(self, var::attack_wait) - s.dtr);
        }
    }
    if (Eq(Get(self, var::make_disappear), 1)) {
        Set(self, var::make_disappear, 0);
        Animate(self, disappear, Get(self, var::enemy_img_disappear_spd));
        Set(self, var::invincible, 1);
        PlayNew(s, kSpikerSinkSound, kSoundPriority);
    }
}

}  // namespace static_enemy_states
