// What every game script includes: the script helpers and the game's own
// reference entries and script rows, with the frame-time values most
// statements scale by and the pause protocol's Create and Step heads.
#pragma once

#include "game/CommonCalls.h"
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

// The built-in round, which the game's delays, lives and points take: the
// nearest whole number with halves to even (2.5 gives 2, 3.5 gives 4), and
// 0 for what no 64-bit integer holds. std::round takes halves away from 0.
inline double Round(CInstance* self, CInstance* other, double x) {
    return BuiltinReal(self, other, game::builtin::round, x);
}

// The pause protocol every pausable object follows: its Create starts with
// StartPausable, its Step with HeldByPause (or HeldByPauseAt), and its End
// Step is o_Delta's DeltaEndStep, which it inherits. The pause and unpause
// scripts and o_Delta's events are beside this file (PauseGame.cpp,
// UnpauseGame.cpp, Delta*.cpp).

// The head of a pausable object's Create: the parent's Create (statement 1,
// reaching o_Delta's set-up), then (statement 2) the number of delta alarms
// it counts down, when it uses any, and no pause under way yet.
inline void StartPausable(CInstance* self, CInstance* other, Frame& frame, int32_t alarms = 0) {
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    if (alarms > 0) Set(self, game::var::delta_alarms, alarms);
    Set(self, game::var::pause_started, 0);
}

// The head of a pausable step: while the game is paused the pause script
// holds the instance and the step ends there (the test is statement
// `testLine`); otherwise the unpause script lets it go on (statement
// `goOnLine`). True when the step must end.
inline bool HeldByPause(CInstance* self, CInstance* other, Frame& frame, int32_t testLine = 1,
                        int32_t goOnLine = 2) {
    Value r;
    frame.Line(testLine);
    if (Paused()) {
        common::PauseGame(self, other, r);
        return true;
    }
    frame.Line(goOnLine);
    common::UnpauseGame(self, other, r);
    return false;
}

// The same head where the pause test and both scripts share one statement.
inline bool HeldByPauseAt(CInstance* self, CInstance* other, Frame& frame, int32_t line) {
    return HeldByPause(self, other, frame, line, line);
}

}  // namespace script
