// A step row for the wiring tests that check a game frame by frame: it runs
// the test's script once a frame with the frame number (from 1); the script's
// true ends the game with exit code 0, and a game that runs past the frame
// limit ends with code 9.
#pragma once

#include <functional>

#include "tests/game/RunnerGame.h"

namespace scriptedframes {

inline std::function<bool(CInstance*, int)> g_script;
inline int g_frame = 0;
inline int g_maxFrames = 5000;

inline void Step(CInstance* self, CInstance*) {
    ++g_frame;
    if (g_script(self, g_frame)) rungame::EndGame(0);
    else if (g_frame >= g_maxFrames) rungame::EndGame(9);
}

// A script that ends the game at once, frame 0 and the limit.
inline void Reset(int maxFrames = 5000) {
    g_frame = 0;
    g_maxFrames = maxFrames;
    g_script = [](CInstance*, int) { return true; };
}

}  // namespace scriptedframes
