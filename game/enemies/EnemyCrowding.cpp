// The enemy step's crowding and knockback: an enemy that stands on another
// living enemy, a static enemy or a boss runs away for a while so that they
// spread out (away from the players' hatch before the level lets its enemies
// go); a knocked-back enemy slides against the blow, breaks what is in its
// way and turns at walls.
#include "game/enemies/EnemyStepParts.h"

namespace enemies_crowding {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr double kRift = 5;
constexpr double kHatchReach = 100;

// Crowding tests only an enemy that is not already running away, attacking
// or reeling.
inline bool MayCrowd(CInstance* self) {
    using namespace script;
    const double state = Get(self, var::state);
    return !Eq(state, game::row::EnemyRunawayState) && !Eq(state, game::row::EnemyAttackState) &&
           !Eq(state, game::row::EnemyHitState);
}

// The instance of the object that the enemy's mask meets where it stands,
// or -4.
inline double Overlapping(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, object))) return -4;
    return BuiltinReal(self, other, builtin::instance_place, x, y, object);
}

inline void RunAway(CInstance* self, double frames) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_alarm, frames, 5);
    Set(self, var::runaway, 1);
}

// Away from another enemy: straight away from the hatch while the level
// still holds its enemies near it, briefly in the rift (where a chaser keeps
// chasing), for a second elsewhere. With no hatch in the level the hatch
// rule has nothing to measure from and is skipped.
inline void AwayFromEnemy(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Eq(GetGlobal(var::free_enemies), 0) && Truth(BuiltinReal(self, other, builtin::instance_exists, kHatch))) {
        const double hx = GetOf(kHatch, var::x), hy = GetOf(kHatch, var::y);
        if (Lt(BuiltinReal(self, other, builtin::point_distance, x, y, hx, hy), kHatchReach)) {
            RunAway(self, BuiltinReal(self, other, builtin::round,
                                      QfSpeed() * BuiltinReal(self, other, builtin::random_range, 1, 2)));
            Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, hx, hy, x, y));
            Set(self, var::dir_set, 1);
            return;
        }
    }
    if (Eq(GetGlobal(var::world_number), kRift)) {
        if (Eq(Get(self, var::state), game::row::EnemyGoToPlayerState))
            Set(self, var::dir_set, 0);
        else
            RunAway(self, QfSpeed() * 0.5);
        return;
    }
    RunAway(self, QfSpeed());
}

}  // namespace enemies_crowding

namespace enemies {

void Crowding(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_crowding;
    if (MayCrowd(self)) {
        const double e = Overlapping(self, other, kEnemy);
        if (!Eq(e, -4) && Gt(GetOf(int32_t(e), var::enemy_lives), 0) && Eq(GetOf(int32_t(e), var::invincible), 0))
            AwayFromEnemy(self, other);
    }
    if (MayCrowd(self)) {
        const double e = Overlapping(self, other, kEnemyStatic);
        if (!Eq(e, -4) && Gt(GetOf(int32_t(e), var::enemy_lives), 0) && Eq(GetOf(int32_t(e), var::invincible), 0))
            RunAway(self, QfSpeed());
    }
    if (MayCrowd(self)) {
        const double b = Overlapping(self, other, kBoss);
        if (!Eq(b, -4) && Gt(GetOf(int32_t(b), var::boss_lives), 0)) {
            Set(self, var::state, game::row::EnemyRunawayState);
            Set(self, var::dir,
                BuiltinReal(self, other, builtin::point_direction, GetOf(int32_t(b), var::x), GetOf(int32_t(b), var::y),
                            Get(self, var::x), Get(self, var::y)));
            Set(self, var::dir_set, 1);
            Set(self, var::delta_alarm, QfSpeed(), 5);
            Set(self, var::runaway, 1);
        }
    }
}

void Knockback(CInstance* self, CInstance* other, StepLocals& s) {
    using namespace script;
    using namespace enemies_crowding;
    if (Gt(Get(self, var::knockoff), 0)) {
        const double kind = Get(self, var::enemy_type);
        if ((Eq(kind, 23) || Eq(kind, 25)) && Eq(Get(self, var::state), game::row::EnemyAttackState))
            Set(self, var::knockoff, 0);
        const double speed = Get(self, var::knockoff) * s.dtr, blow = Get(self, var::knockoff_dir);
        const double kx = BuiltinReal(self, other, builtin::lengthdir_x, speed, blow);
        const double ky = BuiltinReal(self, other, builtin::lengthdir_y, speed, blow);
        const double tx = Get(self, var::x) - kx, ty = Get(self, var::y) - ky;
        if (Truth(BuiltinReal(self, other, builtin::place_meeting, tx, ty, kDestruct))) {
            const double hit = BuiltinReal(self, other, builtin::instance_place, tx, ty, kDestruct);
            CInstance* in = self;
            CInstance* out = other;
            With(in, out, int32_t(hit), [&] {
                Set(in, var::destruct_dir, Get(out, var::knockoff_dir));
                Value r;
                Builtin(in, out, r, builtin::instance_destroy);
            });
        }
        if (Truth(BuiltinReal(self, other, builtin::place_meeting, tx, ty, kLevelObject))) {
            Set(self, var::knockoff_dir, BuiltinReal(self, other, builtin::irandom, 360));
        } else {
            Set(self, var::x, tx);
            Set(self, var::y, ty);
        }
        Set(self, var::knockoff, Get(self, var::knockoff) - Get(self, var::knockoff_fade) * s.dtr);
    }
    if (Lt(Get(self, var::knockoff), 0)) Set(self, var::knockoff, 0);
}

}  // namespace enemies
