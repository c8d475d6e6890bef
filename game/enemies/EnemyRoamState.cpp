// The roam state, the enemies' default: in one run it checks for a player
// when its timer asked for it, makes a roaming choice when one was asked for,
// and then walks or stands. A state change made by the check does not end
// the run; the new state runs from the next step.
#include "game/enemies/EnemyRoamStateParts.h"

ScriptValue* tsl_Script_EnemyRoamState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    RoamLocals s(frame);
    s.dtr = Dtr();
    frame.Line(1);
    if (Eq(Get(self, var::check_player), 1)) RoamPlayerCheck(self, other, s);
    frame.Line(2);
    if (Eq(Get(self, var::roam_set), 1)) RoamChoice(self, other, s);
    frame.Line(3);
    RoamWalkOrStand(self, other, s);
    return result;
}
