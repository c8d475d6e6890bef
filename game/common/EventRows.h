// What event functions share: the parent's handler of the running event
// (event_inherited), and an event that runs its one script under line 2 and
// lets go of whatever the script returned.
#pragma once

#include "game/common/GameScript.h"

namespace event_rows {

inline void Inherited(CInstance* self, CInstance* other) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}

inline void Run(CInstance* self, CInstance* other, script::Frame& frame, int32_t row) {
    frame.Line(2);
    script::Value r;
    script::Script(self, other, r, row);
}

}  // namespace event_rows
