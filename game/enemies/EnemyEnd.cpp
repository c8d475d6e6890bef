// The enemy's animation end: by the state it is in when a sprite's animation
// passes its last frame, a hit, death or attack hands the enemy on; kind 12
// picks its next idle pose while it roams.
#include "game/GameMediaRefs.h"
#include "game/enemies/EnemyEndParts.h"

namespace enemies_end_code {

namespace var = game::var;
using enemies_end_parts::Irandom;

constexpr double kIdleKind = 12;
constexpr double kStill = game::sprite::s_creeping_lunger_still, kIdle = game::sprite::s_creeping_lunger_idle,
                 kWalk = game::sprite::s_creeping_lunger_walk, kIdleA = game::sprite::s_creeping_lunger_idle_a,
                 kIdleB = game::sprite::s_creeping_lunger_idle_b;

inline void Pose(CInstance* self, double sprite, double speed) {
    script::Set(self, var::sprite_index, sprite);
    script::Set(self, var::delta_image_speed, speed);
    script::Set(self, var::image_index, 0);
}

// Kind 12's idle cycle: the still poses are moved on by the roaming state;
// the three animated ones end here. One draw per end, none after the second idle pose.
inline void RoamEnd(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::enemy_type), kIdleKind)) return;
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kWalk)) {
        if (Ge(Irandom(self, other, 2), 1))
            Pose(self, kStill, 0);
        else
            Pose(self, kIdleA, 0.1);
    } else if (Eq(sprite, kIdleA)) {
        if (Ge(Irandom(self, other, 3), 1))
            Pose(self, kIdleB, 0.2);
        else
            Pose(self, kStill, 0);
    } else if (Eq(sprite, kIdleB)) {
        Pose(self, kIdle, 0);
    }
}

}  // namespace enemies_end_code

ScriptValue* tsl_Script_EnemyEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Read once: a branch that moves the enemy on does not lead into another.
    const double state = Get(self, game::var::state);
    if (Eq(state, game::row::EnemyHitState)) {
        frame.Line(1);
        enemies::HitEnd(self, other, frame);
    } else if (Eq(state, game::row::EnemyDieState)) {
        frame.Line(2);
        enemies::DeathEnd(self, other, frame);
    } else if (Eq(state, game::row::EnemyAttackState)) {
        frame.Line(3);
        enemies::AttackEnd(self, other, frame);
    } else if (Eq(state, game::row::EnemyRoamState)) {
        frame.Line(4);
        enemies_end_code::RoamEnd(self, other);
    }
    return result;
}
