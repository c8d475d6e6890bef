// The spike caster's attack: once its attack animation leaves frame 0 it
// lays a whole line of spikes toward its aim point in one step, every 10 px
// from 15 px out, up to and including the first spike past a wall, at most
// 500 px; the line's first spike holds the caster's next attack back.
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_spike_line {

constexpr double kFirstSpike = 15;
constexpr double kSpacing = 10;
constexpr double kFarthest = 500;
constexpr double kSideways = 2;  // spikes stray this far across the line
constexpr double kSoundPriority = 15;

}  // namespace static_enemy_spike_line

namespace static_enemy_states {

void AttackSpikeLine(const Step& s) {
    using namespace script;
    using namespace static_enemy_spike_line;
    namespace var = game::var;
    namespace builtin = game::builtin;
    CInstance* self = s.self;
    if (Gt(Get(self, var::image_index), 0) && Eq(Get(self, var::attack_now), 0) && Eq(Get(self, var::attack_end), 0))
        Set(self, var::attack_now, 1);
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double dir = Call(s, builtin::point_direction, x, y, Get(self, var::a_dest_x), Get(self, var::a_dest_y));
    Set(self, var::a_dir, dir);
    Set(self, var::attack_dist, kFirstSpike);
    bool first = true;
    for (;;) {
        const double dist = Get(self, var::attack_dist);
        const double ex = x + Call(s, builtin::lengthdir_x, dist, dir);
        const double ey = y + Call(s, builtin::lengthdir_y, dist, dir);
        Set(self, var::spikes_end_x, ex);
        Set(self, var::spikes_end_y, ey);
        const double across = dir + 90;
        const double sx =
            ex + Call(s, builtin::lengthdir_x, Call(s, builtin::irandom_range, -kSideways, kSideways), across);
        const double sy =
            ey + Call(s, builtin::lengthdir_y, Call(s, builtin::irandom_range, -kSideways, kSideways), across);
        // Lower spikes are drawn in front.
        const auto spike = static_cast<int32_t>(Call(s, builtin::instance_create_depth, sx, sy, -ey, kPinSpike));
        SetOf(spike, var::owner, self->id);
        if (first) SetOf(spike, var::first, 1);
        first = false;
        Set(self, var::attack_dist, dist + kSpacing);
        // The test follows the spike, so the last spike stands past the wall.
        const bool wall = Truth(Call(s, builtin::collision_line, x, y, ex, ey, kLevelObject, 1, 1));
        if (wall || Gt(Get(self, var::attack_dist), kFarthest)) break;
    }
    Set(self, var::attack_now, 0);
    Set(self, var::attack_end, 1);
    PlayNew(s, Call(s, builtin::choose, Get(self, var::sound_attack, 0), Get(self, var::sound_attack, 1)),
            kSoundPriority, 0);
}

}  // namespace static_enemy_states
