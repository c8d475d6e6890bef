// The run clock's text: the playing time with the pauses left out, as
// hours:minutes:seconds. Rebuilt in every step the level runs, so it holds
// its last value while the game is paused.
#include <cmath>
#include <cstdio>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {

namespace {

// Two digits at least: "0" before a number below 10.
const char* Lead(double n) { return script::Lt(n, 10) ? "0" : ""; }

}  // namespace

void RunClock(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    namespace var = game::var;
    const double now = BuiltinReal(self, other, game::builtin::get_timer);
    const double t =
        std::floor((now - GetGlobal(var::game_time_start) + GetGlobal(var::game_time_ongoing)) / 1000000.0);
    const double seconds = std::fmod(t, 60.0);
    const auto minutes = static_cast<double>(Real_ToInt64(std::fmod(t, 3600.0)) / 60);
    const auto hours = static_cast<double>(Real_ToInt64(t) / 3600);
    char text[96];
    std::snprintf(text, sizeof text, "%s%.0f:%s%.0f:%s%.0f", Lead(hours), hours + 0.0, Lead(minutes), minutes + 0.0,
                  Lead(seconds), seconds + 0.0);
    Value clock(text);
    WriteGlobal(var::game_time.slot, *clock);
}

}  // namespace runstate
