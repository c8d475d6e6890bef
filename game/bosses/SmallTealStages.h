// The small teal's closing stages and its return's animation end, which its
// step and animation-end scripts run (SmallTealEnding.cpp holds them).
#pragma once

#include "game/common/GameScript.h"

namespace small_teal {

// Stage 6: once told, the run to the crow.
void RunToCrow(CInstance* self, CInstance* other, script::Frame& frame, double d);
// Stage 7: the shadow left behind drifts after it and fades.
void ShadowLeftBehind(CInstance* self, CInstance* other, script::Frame& frame, double d);
// Stage 8: the dark patches fade, then the picture and the ambience, then the credits.
void TheEnd(CInstance* self, CInstance* other, script::Frame& frame, double d);
// The end of its return's animation (sprite 2326).
void Returned(CInstance* self);

}  // namespace small_teal
