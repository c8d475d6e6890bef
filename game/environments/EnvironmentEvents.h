// What the area objects' event rows share: a pre-create runs its parent's.
#pragma once

#include "game/common/EffectCommon.h"

namespace environment_events {

using effect_common::Inherited;

}  // namespace environment_events
