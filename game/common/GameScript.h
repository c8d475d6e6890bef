// What every game script includes: the script helpers and the game's own
// reference entries and script rows, with the frame-time values most
// statements scale by.
#pragma once

#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

namespace script {

// The frame-time factor of this step (reference steps elapsed).
inline double Dtr() { return GetGlobal(game::var::dtr); }
// Reference steps in one second (60).
inline double QfSpeed() { return GetGlobal(game::var::qf_speed); }
// A wait of s seconds in reference steps, as delta-time alarms store it.
inline double Seconds(double s) { return s * QfSpeed(); }
// True while the game is paused (global paused is not 0).
inline bool Paused() { return Ne(GetGlobal(game::var::paused), 0.0); }

// The head of a pausable step: while the game is paused the pause script
// holds the instance and the step ends there (statement 1); otherwise the
// unpause script lets it go on (statement 2). True when the step must end.
inline bool HeldByPause(CInstance* self, CInstance* other, Frame& frame) {
    Value r;
    frame.Line(1);
    if (Paused()) {
        Script(self, other, r, game::row::PauseGame);
        return true;
    }
    frame.Line(2);
    Script(self, other, r, game::row::UnpauseGame);
    return false;
}

// The same head where the pause test and both scripts share one statement.
inline bool HeldByPauseAt(CInstance* self, CInstance* other, Frame& frame, int32_t line) {
    Value r;
    frame.Line(line);
    if (Paused()) {
        Script(self, other, r, game::row::PauseGame);
        return true;
    }
    Script(self, other, r, game::row::UnpauseGame);
    return false;
}

}  // namespace script
