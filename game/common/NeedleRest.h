// A needle's hit on an enemy or a boss asks for 1.4 seconds of rest, in
// which no needle stings it again: the rest's timer starts at the step after
// the hit, and the rest ends at the step after the timer has run out.
#pragma once

#include "game/common/GameScript.h"

namespace needle_rest {

constexpr double kRestSeconds = 1.4;

inline void Step(CInstance* self, double dtr) {
    namespace var = game::var;
    using namespace script;
    if (Eq(Get(self, var::damage_alarm_on), 1) && Eq(Get(self, var::damage_alarm_start), 0)) {
        Set(self, var::damage_alarm_start, 1);
        // The built-in round; it reads no instance.
        Set(self, var::damage_alarm_timer, Round(self, self, Seconds(kRestSeconds)));
    }
    const double left = Get(self, var::damage_alarm_timer);
    if (Gt(left, 0)) {
        Set(self, var::damage_alarm_timer, left - dtr);
    } else if (Eq(Get(self, var::damage_alarm_start), 1)) {
        Set(self, var::damage_alarm_start, 0);
        Set(self, var::damage_alarm_on, 0);
    }
}

}  // namespace needle_rest
