// The player's hit state in two files: HitState.cpp holds the spine and the
// first-frame answers up to the frozen mirror's freeze, HitReactions.cpp the
// later answers, the versus effects and the pose of every step.
#pragma once

#include "game/common/GameScript.h"

namespace player_states {

// What the first frame of a hit shares between the two files.
struct HitLocals {
    double mirror_chance = 0;        // frozen mirror trigger chance in percent
    double mirror_hits_needed = 10;  // a counter at this value triggers for sure
    double mirror_fired = 0;         // the mirror triggered on this hit
};

// HitReactions.cpp. Inside the damage block, outside versus play: the
// mirror's counter (only where the mirror runs), boomerang, goblet, bolt.
void HitMirrorCounter(CInstance* self, const HitLocals& h);
void HitPeacefulItems(CInstance* self, CInstance* other);
// Inside the damage block: the attacker's versus points.
void HitVersusPoints(CInstance* self);
// Every first frame, damage or not: skull, rumble, prompt, the flag, the
// hidden-door hint and the splitter.
void HitFirstFrameClose(CInstance* self, CInstance* other, script::Frame& frame);
// Every step of the state.
void HitPose(CInstance* self);

}  // namespace player_states
