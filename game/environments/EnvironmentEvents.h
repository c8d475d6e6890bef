// What the area objects' event rows share: a pre-create runs its parent's.
#pragma once

#include "game/common/GameScript.h"

namespace environment_events {

inline void Inherited(CInstance* self, CInstance* other) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}

}  // namespace environment_events
