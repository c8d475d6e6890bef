// The go-to-player state: each step one decision about the target the roam
// state chose. Walkers close in (straight while they see it, around walls
// otherwise) and act on arrival; every other kind attacks from where it
// stands when it sees the target and is ready, or goes back to roaming.
#include <cstdint>

#include "game/enemies/EnemyChaseWalk.h"

namespace enemies_go_to_player_state {

namespace var = game::var;
namespace builtin = game::builtin;
using enemies_chase_walk::kLevelObject;

// Takes one snapshot of the target per call, then either moves the enemy or writes the state that
// will run next. Approach stores the step vector before it chooses DirectStep or PathStep, since
// DirectStep reads it back from the instance. Timers go into delta_alarm slots 3 to 6, each beside
// the flag it belongs to. A target of -1 has to be ruled out before its position or state is used.
constexpr double kPlayerDieState = game::row::PlayerDieState;
// The draw gives 0 to 99 and the test is "less than", so 0 to 10 lose: 11 in 100.
constexpr double kLosePathChance = 11;  // of 100 draws, those that end a path chase
// Takes the path step even with the target in plain sight.
constexpr double kNoDirectStepKind = 20;
constexpr double kRollKind = 13;
constexpr double kBoomKind = 18;  // attacks once and is gone

// One call's view of the target. With dest -1, tx and ty stay 0 and mean nothing.
struct Chase {
    CInstance* self;
    CInstance* other;
    double dest, tx, ty;
};

// Reads the enemy's position afresh, so a call made after a move measures from the new place.
inline double Distance(const Chase& c) {
    using namespace script;
    return BuiltinReal(c.self, c.other, builtin::point_distance, Get(c.self, var::x), Get(c.self, var::y), c.tx, c.ty);
}

// The line test gives noone (-4) when nothing is hit, which has to count as false here. The last
// two arguments ask for bounding boxes rather than precise masks, and leave out the enemy itself.
inline bool InSight(const Chase& c) {
    using namespace script;
    return !Truth(BuiltinReal(c.self, c.other, builtin::collision_line, Get(c.self, var::x), Get(c.self, var::y), c.tx,
                              c.ty, kLevelObject, 0, 1));
}

// Needs a real target: callers test dest against -1 first.
inline bool TargetDying(const Chase& c) {
    return script::Eq(script::GetOf(int32_t(c.dest), var::state), kPlayerDieState);
}

// Back to roaming, not to pick a player again for a while.
inline void GiveUp(CInstance* self, double wait) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRoamState);
    Set(self, var::dont_go_to_player, 1);
    Set(self, var::delta_alarm, wait, 6);
}

// Tries the enemy's own mask at the given place without moving it there.
inline bool Blocked(const Chase& c, double x, double y) {
    return script::Truth(script::BuiltinReal(c.self, c.other, builtin::place_meeting, x, y, kLevelObject));
}

// Steps 4.1 to 4.4: one axis at a time, so a wall on one lets it slide along the other.
inline void DirectStep(const Chase& c) {
    using namespace script;
    CInstance* self = c.self;
    const double mx = Get(self, var::move_check_x), my = Get(self, var::move_check_y);
    const bool blockedX = Blocked(c, Get(self, var::x) + mx, Get(self, var::y));
    if (!blockedX) Set(self, var::x, Get(self, var::x) + mx);
    // Tested from the x just written, so a diagonal step cannot cut a corner. From (100, 100) with
    // step (3, 4), a free x makes this test (103, 104); a blocked x makes it (100, 104).
    const bool blockedY = Blocked(c, Get(self, var::x), Get(self, var::y) + my);
    if (!blockedY) Set(self, var::y, Get(self, var::y) + my);
    // Stuck on both axes: straight walking is switched off for about a third of a second, and
    // Approach takes the path step instead. At 60 steps a second that is round(19.8) = 20 steps.
    if (blockedX && blockedY) {
        Set(self, var::dont_use_los, 1);
        Set(self, var::delta_alarm, BuiltinReal(self, c.other, builtin::round, QfSpeed() * 0.33), 3);
    }
    // An armed attacker fires from where the step left it, without waiting to arrive. Kind 13 may
    // roll only if it is still beyond its stop distance after the move.
    if (Eq(Get(self, var::attack), 1) && Eq(Get(self, var::have_gun), 1)) {
        Set(self, var::state, game::row::EnemyAttackState);
        if (Eq(Get(self, var::enemy_type), kRollKind))
            Set(self, var::dont_roll, Gt(Distance(c), Get(self, var::enemy_stop_dist)) ? 0 : 1);
    }
}

// Step 5: around walls, with a fresh chance to lose interest at most once a second.
inline void PathStep(const Chase& c, double s) {
    using namespace script;
    CInstance* self = c.self;
    // The result stays in go_path between draws, so the steps until the next draw follow the same
    // choice.
    if (Eq(Get(self, var::choose_where_to_go), 1)) {
        Set(self, var::go_path, Lt(BuiltinReal(self, c.other, builtin::irandom, 99), kLosePathChance) ? 0 : 1);
        Set(self, var::delta_alarm, QfSpeed(), 4);
        Set(self, var::choose_where_to_go, 0);
    }
    // The engine call moves the enemy itself, by at most s, so x and y are not written here.
    if (Eq(Get(self, var::go_path), 1))
        BuiltinReal(self, c.other, builtin::mp_potential_step_object, c.tx, c.ty, s, kLevelObject);
    else
        GiveUp(self, QfSpeed());
    Set(self, var::walking, 1);
}

inline void Approach(const Chase& c) {
    using namespace script;
    CInstance* self = c.self;
    const double s = enemies_chase_walk::StepLength(self);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double dir = BuiltinReal(self, c.other, builtin::point_direction, x, y, c.tx, c.ty);
    // Stored before the branch for DirectStep. With s = 5, direction 0 gives (5, 0) and direction
    // 90 gives (0, -5), as y grows downwards.
    Set(self, var::dir, dir);
    Set(self, var::move_check_x, BuiltinReal(self, c.other, builtin::lengthdir_x, s, dir));
    Set(self, var::move_check_y, BuiltinReal(self, c.other, builtin::lengthdir_y, s, dir));
    if (InSight(c) && Eq(Get(self, var::dont_use_los), 0) && !Eq(Get(self, var::enemy_type), kNoDirectStepKind))
        DirectStep(c);
    else
        PathStep(c, s);
    enemies_chase_walk::LayDirt(self, c.other);
}

inline void Arrive(const Chase& c) {
    using namespace script;
    CInstance* self = c.self;
    // Reached at or inside the stop distance.
    if (Eq(Get(self, var::attack), 0)) {
        // An enemy that cannot attack runs on at the target for a second.
        Set(self, var::state, game::row::EnemyRunawayState);
        Set(self, var::delta_alarm, QfSpeed(), 5);
        Set(self, var::runaway, 1);
        Set(self, var::dir, BuiltinReal(self, c.other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                        c.tx, c.ty));
        return;
    }
    const double kind = Get(self, var::enemy_type);
    // These kinds need a clear line on arrival and give up without one; the kinds in the last
    // branch attack with no sight test.
    if (Eq(kind, 8) || Eq(kind, 16) || Eq(kind, 23) || Eq(kind, 24)) {
        if (InSight(c))
            Set(self, var::state, game::row::EnemyAttackState);
        else
            GiveUp(self, QfSpeed());
    } else if (Eq(kind, kRollKind)) {
        if (InSight(c)) {
            Set(self, var::state, game::row::EnemyAttackState);
            Set(self, var::dont_roll, 1);
        } else {
            // The wait varies from half a second to one and a half: 30 to 90 steps at 60 a second.
            GiveUp(self, BuiltinReal(self, c.other, builtin::round,
                                     QfSpeed() * BuiltinReal(self, c.other, builtin::random_range, 0.5, 1.5)));
        }
    } else {
        Set(self, var::state, game::row::EnemyAttackState);
    }
}

}  // namespace enemies_go_to_player_state

ScriptValue* tsl_Script_EnemyGoToPlayerState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace enemies_go_to_player_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Chase c{self, other, enemies_chase_walk::Target(self, other), 0, 0};
    if (!Eq(c.dest, -1)) {
        c.tx = GetOf(int32_t(c.dest), var::x);
        c.ty = GetOf(int32_t(c.dest), var::y);
    }
    // Kinds that do not walk decide here and return, so the distance limits below do not apply to
    // them.
    if (!Eq(Get(self, var::use_path), 1)) {
        frame.Line(9);
        // Without a gun it is ready at once; with one, shot_delay must be back to 0.
        const bool ready = Eq(Get(self, var::have_gun), 0) ||
                           (Eq(Get(self, var::have_gun), 1) && Eq(Get(self, var::shot_delay), 0));
        // The -1 test comes first because the sight and dying tests both use the target.
        if (!Eq(c.dest, -1) && InSight(c) && !TargetDying(c) && ready) {
            Set(self, var::state, game::row::EnemyAttackState);
            if (Eq(Get(self, var::enemy_type), kBoomKind)) {
                Value r;
                Builtin(self, other, r, builtin::instance_destroy);
            }
        } else {
            GiveUp(self, QfSpeed());
        }
        return result;
    }
    // Must precede the distance, which would otherwise be measured to (0, 0).
    if (Eq(c.dest, -1)) {
        GiveUp(self, QfSpeed());
        return result;
    }
    const double d = Distance(c);
    // A distance equal to the maximum still keeps the chase.
    if (Gt(d, Get(self, var::enemy_max_dist)) || TargetDying(c)) {
        GiveUp(self, QfSpeed());
        return result;
    }
    frame.Line(2);
    if (Gt(d, Get(self, var::enemy_stop_dist)))
        Approach(c);
    else
        Arrive(c);
    return result;
}
