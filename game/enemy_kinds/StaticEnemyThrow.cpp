// The ground emerger's attack: once its attack animation passes frame 1 it
// lobs one worm at the nearest player (a living one when others play) with a
// spray of bits, and marks the attack done.
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_throw {

constexpr double kThrowFrame = 1;
constexpr double kMouthHeight = 20;
constexpr double kSoundPriority = 15;

}  // namespace static_enemy_throw

namespace static_enemy_states {

void AttackThrow(const Step& s) {
    using namespace script;
    using namespace static_enemy_throw;
    namespace var = game::var;
    namespace builtin = game::builtin;
    CInstance* self = s.self;
    if (Gt(Get(self, var::image_index), kThrowFrame) && Eq(Get(self, var::attack_now), 0) &&
        Eq(Get(self, var::attack_end), 0))
        Set(self, var::attack_now, 1);
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::enemy_depth);
    const auto shot =
        static_cast<int32_t>(Call(s, builtin::instance_create_depth, x, y - kMouthHeight, depth - 1, kWormProjectile));
    SetOf(shot, var::owner, self->id);
    SetOf(shot, var::bullet_damage, Get(self, var::enemy_damage));
    SetOf(shot, var::bullet_knockoff, Get(self, var::enemy_knockoff));
    SetOf(shot, var::bullet_knockoff_fade, Get(self, var::enemy_knockoff_fade));
    SetGlobal(var::ss_amp, 1);
    SetGlobal(var::ss_f, 0.2);
    double target = Call(s, builtin::instance_nearest, x, y, kPlayer);
    // Of several players a dead nearest one gives way to the farthest, whose
    // lives are not looked at.
    if (Gt(GetGlobal(var::players), 1) && Exists(s, target) && Le(GetOf(int32_t(target), var::player_lives), 0))
        target = Call(s, builtin::instance_furthest, x, y, kPlayer);
    // With nobody to aim at, the worm lands where it was thrown from.
    const bool aimed = Exists(s, target);
    SetOf(shot, var::dest_x, aimed ? XOf(target) : x);
    SetOf(shot, var::dest_y, aimed ? YOf(target) : y);
    const double bits = Call(s, builtin::irandom_range, 2, 4);
    for (double i = 0; Lt(i, bits); ++i)
        Call(s, builtin::instance_create_depth, x, y - kMouthHeight, Call(s, builtin::choose, depth - 1, depth - 2),
             kWormProjectilePart);
    const auto pick = static_cast<int32_t>(Call(s, builtin::irandom, 1));
    PlayNew(s, Get(self, var::sound_attack, pick), kSoundPriority);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_end, 1);
}

}  // namespace static_enemy_states
