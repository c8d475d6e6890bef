// What the shop's keepers behind their counters (the eagle at the guns, the
// penguin at the ice) share: their start with the table of their looks (0
// the idle loop, 1-3 the looks, then their own), the idle wait before the
// next look, and at the end of an animation either the look that is due or
// the way back to idling.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace shop_keeper {

constexpr double kWaitLeast = 3;  // seconds
constexpr double kSoundPriority = 14;
constexpr int32_t kLookWithSound = 3;

// A keeper's own: its longest idle wait in seconds, the sound of its third
// look, and the line its way back to idling stands under.
struct Keeper {
    double waitMost;
    double lookSound;
    int32_t idleLine;
};

// The first line of the Create: the delta-time base's Create, one delta
// alarm, not paused yet.
inline void Begin(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(1);
    event_rows::Inherited(self, other);
    script::Set(self, game::var::delta_alarms, 1);
    script::Set(self, game::var::pause_started, 0);
}

// The idle wait before the next look: 3 seconds to the keeper's longest.
inline void RestartWait(CInstance* self, CInstance* other, const Keeper& k) {
    using namespace script;
    const double wait = Seconds(effect_common::RandomRange(self, other, kWaitLeast, k.waitMost));
    Set(self, game::var::delta_alarm, BuiltinReal(self, other, game::builtin::round, wait), 0);
}

// The table of its looks and their speeds, then idling until its first look
// is due.
template <size_t N>
inline void StartLooks(CInstance* self, CInstance* other, script::Frame& frame, const Keeper& k,
                       const double (&anims)[N], const double (&speeds)[N]) {
    namespace var = game::var;
    using script::Set;
    frame.Line(2);
    for (size_t i = 0; i < N; ++i) {
        Set(self, var::anim, anims[i], int32_t(i));
        Set(self, var::anim_speed, speeds[i], int32_t(i));
    }
    frame.Line(3);
    Set(self, var::sprite_index, anims[0]);
    Set(self, var::delta_image_speed, speeds[0]);
    RestartWait(self, other, k);
    Set(self, var::change_anim, 0);
}

// The idle wait's alarm: the change waits for the end of what is playing.
inline void ChangeDue(CInstance* self, script::Frame& frame) {
    frame.Line(1);
    script::Set(self, game::var::change_anim, 1);
}

// At the end of an animation: a change that is due plays the look `pick`
// hands back (its index in the table), the third with its sound, and the
// next wait starts; otherwise a keeper that is not idling goes back to it.
template <class Pick>
inline void AnimationEnd(CInstance* self, CInstance* other, script::Frame& frame, const Keeper& k, Pick&& pick) {
    namespace var = game::var;
    using namespace script;
    frame.Line(1);
    if (Eq(Get(self, var::change_anim), 1)) {
        frame.Line(2);
        Set(self, var::change_anim, 0);
        const int32_t r = pick();
        Set(self, var::sprite_index, Get(self, var::anim, r));
        Set(self, var::delta_image_speed, Get(self, var::anim_speed, r));
        RestartWait(self, other, k);
        if (r == kLookWithSound) {
            Value played;
            settings::PlaySound(self, other, played,
                                {.sound = k.lookSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
        }
        return;
    }
    frame.Line(k.idleLine);
    if (Ne(Get(self, var::sprite_index), Get(self, var::anim, 0))) {
        Set(self, var::sprite_index, Get(self, var::anim, 0));
        Set(self, var::delta_image_speed, Get(self, var::anim_speed, 0));
    }
}

}  // namespace shop_keeper
