// What the rows of objects whose events hold no logic of their own share: a
// pre-create runs the parent's handler under line 1; any other event runs its
// one script under line 2 and lets go of whatever the script returned.
#pragma once

#include "game/common/GameScript.h"

namespace event_rows {

inline void Inherited(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(1);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}

inline void Run(CInstance* self, CInstance* other, script::Frame& frame, int32_t row) {
    frame.Line(2);
    script::Value r;
    script::Script(self, other, r, row);
}

}  // namespace event_rows
