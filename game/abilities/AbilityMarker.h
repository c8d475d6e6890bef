// An enemy's ability marker: it only waits out its lifetime, then ends its
// owner's ability. The extra-item and the critical marker differ only in how
// long they wait.
#pragma once

#include "game/abilities/AbilityObjectSupport.h"
#include "game/common/EventRows.h"

namespace ability_marker {

inline void Create(CInstance* self, CInstance* other, script::Frame& frame, double seconds) {
    using namespace script;
    namespace var = game::var;
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    Set(self, var::pause_started, 0);
    frame.Line(4);
    Set(self, var::owner, -1);
    frame.Line(5);
    Set(self, var::delta_alarm, QfSpeed() * seconds, 0);
}

// Time is up: the owner, if it is still there, carries nothing and is no
// longer critical; the marker goes.
inline void Alarm0(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    frame.Line(1);
    if (CInstance* owner = ability_objects::Owner(self)) {
        Set(owner, var::pl_ability_item, -1);
        Set(owner, var::critical, 0);
    }
    frame.Line(2);
    script::BuiltinReal(self, other, game::builtin::instance_destroy);
}

}  // namespace ability_marker
