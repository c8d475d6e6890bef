// The swamp boss's appear, idle, move and die states, each run by its step
// through `state`.
#include "game/GameMediaRefs.h"
#include "game/bosses/SwampBossCommon.h"

namespace swamp_boss_states {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace swamp_boss_common;

}  // namespace swamp_boss_states

// The entrance waits on two flags. appear_sprite_on turns from 0 to 1 on the first step that finds
// can_appear at 1, and as the test needs it to be 0, later steps skip the write.
ScriptValue* tsl_Script_SwampBossAppearState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_states;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (Eq(Get(self, var::appear_sprite_on), 0) && Eq(Get(self, var::can_appear), 1))
        Set(self, var::appear_sprite_on, 1);
    frame.Line(2);
    // The shadow plays the entrance in step with the body.
    const double sprite = Get(self, var::sprite_index);
    // Either entrance sprite qualifies. With another sprite on the body the shadow's frame is left
    // as it was, since copying the frame index would then mix two unrelated animations.
    if (Eq(sprite, game::sprite::s_swamp_boss_entrance) || Eq(sprite, game::sprite::s_swamp_boss_entrance_finale))
        SetOn(self, other, Get(self, var::shadow), var::image_index, Get(self, var::image_index));
    return result;
}

// `idle` marks that the pose is already set up. Without the early return, image_index would go
// back to 0 on each step and the animation would stand still on its first frame.
ScriptValue* tsl_Script_SwampBossIdleState(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_states;
    // The result is set before the early return below, so both ways out hand back a real 0.
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (!Eq(Get(self, var::idle), 0)) return result;
    Set(self, var::idle, 1);
    Set(self, var::sprite_index, game::sprite::s_swamp_boss_idle);
    Set(self, var::delta_image_speed, 0.08);
    Set(self, var::image_index, 0);
    return result;
}

// Moves the boss and its shadow one stride along `dir`, or gives the step up and switches to idle
// when that stride would not bring it closer to the leash point while it is at or beyond max_dist.
ScriptValue* tsl_Script_SwampBossMoveState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_states;
    result->SetReal(0);
    Frame frame(__func__);
    const double d = Dtr();
    frame.Line(1);
    // `walk` does for this state what `idle` does for the idle one: the sprite and frame are set
    // on entry and then left to play.
    if (Eq(Get(self, var::walk), 0)) {
        Set(self, var::walk, 1);
        Set(self, var::sprite_index, game::sprite::s_swamp_boss_walk);
        Set(self, var::delta_image_speed, 0.1);
        Set(self, var::image_index, 0);
    }
    frame.Line(2);
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double stride = Get(self, var::walk_spd) * d;
    const double dx = BuiltinReal(self, other, builtin::lengthdir_x, stride, dir);
    const double dy = BuiltinReal(self, other, builtin::lengthdir_y, stride, dir);
    const double r = BuiltinReal(self, other, builtin::point_distance, kLeashX, kLeashY, x, y);
    // With max_dist 100 and the boss 102 away, a step that would end at 104 is refused, while one
    // ending at 99 goes ahead. The test is on distance before and after, so a boss that has
    // overshot the leash can still walk back in.
    if (Ge(r, Get(self, var::max_dist))) {
        const double next = BuiltinReal(self, other, builtin::point_distance, kLeashX, kLeashY, x + dx, y + dy);
        // On the leash only a step back towards the arena point is taken.
        if (Le(r, next)) {
            // The return comes before the position is written, so the boss stays where it stood.
            // Clearing `walk` makes the next move set its sprite up afresh.
            Set(self, var::state, game::row::SwampBossIdleState);
            Set(self, var::walk, 0);
            return result;
        }
    }
    frame.Line(3);
    Set(self, var::x, x + dx);
    Set(self, var::y, y + dy);
    // The shadow is given the boss's new position itself, not the same offset, so a shadow that
    // had drifted is back in line after one step.
    const double shadow = Get(self, var::shadow);
    SetOn(self, other, shadow, var::x, x + dx);
    SetOn(self, other, shadow, var::y, y + dy);
    return result;
}

// Works on the two shake globals alone and touches no instance. Writing them again on each run is
// what holds the amplitude at 1.
ScriptValue* tsl_Script_SwampBossDieState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_states;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // The screen keeps shaking until the defeat.
    SetGlobal(var::ss_amp, 1);
    SetGlobal(var::ss_f, 0.2);
    return result;
}
