// Attack type 15: dash slam. The enemy dashes at where its target stood,
// stops 50 pixels short, and plays its slam; the slam itself (shock ring,
// dust, shake) comes from the animation end. A wall during the dash sends
// it running at once.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace dash_slam {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;
// The dash stops this far short of the target's place, along the dash.
constexpr double kShortOf = 50;

inline bool Wall(CInstance* self, CInstance* other, double x, double y) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, kLevelObject));
}

inline void Start(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_wait, 0);
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_nr_spd));
    const double dest = Get(self, var::enemy_dest);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double tx = attack_target::X(self, dest), ty = attack_target::Y(self, dest);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, tx, ty));
    Set(self, var::a_dist, BuiltinReal(self, other, builtin::point_distance, x, y, tx, ty));
    Set(self, var::a_start_x, x);
    Set(self, var::a_start_y, y);
    Set(self, var::attack_now, 1);
    Set(self, var::stage, 0);
}

// The dash met a wall: off in a random direction for a short while.
inline void Abandon(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, 0);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    const double wait = BuiltinReal(self, other, builtin::random_range, 0.3, 0.6);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * wait), 5);
    Set(self, var::runaway, 1);
    Set(self, var::dir_set, 1);
    Set(self, var::attack_wait, 1);
    Set(self, var::attack_now, 0);
}

}  // namespace dash_slam

namespace enemy_attacks {

void DashSlam(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace dash_slam;
    if (Eq(Get(self, var::attack_wait), 1)) {
        if (attack_target::DropIfGone(self, other)) return;
        Start(self, other);
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double speed =
        Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * s.dtr;
    const double dir = Get(self, var::dir);
    const double mx = BuiltinReal(self, other, builtin::lengthdir_x, speed, dir);
    const double my = BuiltinReal(self, other, builtin::lengthdir_y, speed, dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const bool wall = Wall(self, other, x + mx, y + my);
    if (Eq(Get(self, var::stage), 0)) {
        if (wall) {
            Abandon(self, other);
        } else if (Lt(BuiltinReal(self, other, builtin::point_distance, Get(self, var::a_start_x),
                                  Get(self, var::a_start_y), x + mx, y + my),
                      Get(self, var::a_dist) - kShortOf)) {
            Set(self, var::x, x + mx);
            Set(self, var::y, y + my);
        } else {
            Set(self, var::stage, 1);
            Set(self, var::sprite_index, Get(self, var::attack_go));
            Set(self, var::image_index, 0);
            Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
        }
    } else if (!wall) {
        // The wind-up slides on; a wall only stops the sliding.
        Set(self, var::x, x + mx);
        Set(self, var::y, y + my);
    }
}

}  // namespace enemy_attacks
