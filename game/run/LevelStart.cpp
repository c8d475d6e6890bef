// The level's start: a tournament round's countdown on the real clock, with
// the shown number's size and a beep and shake for 3, 2, 1 and 0; any other
// level starts at once and lets its countdown time run out unseen.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {
namespace {

namespace var = game::var;
namespace row = game::row;

// Seconds since the previous frame, by the engine's clock: neither the frame
// factor nor the game speed touch the countdown.
double RealSeconds(CInstance* self) { return script::Get(self, var::delta_time) / 1000 / 1000; }

// The beeps for the shown numbers 3, 2, 1 and 0.
constexpr double kBeeps[4] = {game::sound::snd_level_start_beeps_1, game::sound::snd_level_start_beeps_2,
                              game::sound::snd_level_start_beeps_3, game::sound::snd_level_start_beeps_4};

}  // namespace

void LevelStartAndCountdown(CInstance* self, CInstance*, GameStateLocals&) {
    using namespace script;
    if (Gt(GetGlobal(var::countdown_time), 0) && Eq(GetGlobal(var::t_on), 1)) {
        SetGlobal(var::countdown_time, GetGlobal(var::countdown_time) - RealSeconds(self));
        // The number grows in at the start of each second and shrinks away in
        // its last tenth. fmod keeps the sign of the time, so a last step that
        // overshoots 0 leaves a small negative size.
        double f = std::fmod(GetGlobal(var::countdown_time), 1.0);
        if (Ge(f, 0.9)) SetGlobal(var::countdown_scale, f * 1.2);
        f = std::fmod(GetGlobal(var::countdown_time), 1.0);
        if (Lt(f, 0.1)) SetGlobal(var::countdown_scale, f * 10);
        f = std::fmod(GetGlobal(var::countdown_time), 1.0);
        if (Lt(f, 0.9) && Ge(f, 0.1)) SetGlobal(var::countdown_scale, 1);
        const double shown = std::ceil(GetGlobal(var::countdown_time));
        if (!Eq(Get(self, var::countdown_current), shown)) {
            Set(self, var::countdown_current, shown);
            if (Le(GetGlobal(var::countdown_time), 3)) Set(self, var::countdown_change, 1);
        }
        return;
    }
    if (Eq(GetGlobal(var::level_start), 0)) {
        SetGlobal(var::level_start, 1);
        SetGlobal(var::can_pause, 1);
    }
    if (Gt(GetGlobal(var::countdown_time), 0))
        SetGlobal(var::countdown_time, GetGlobal(var::countdown_time) - RealSeconds(self));
    else if (!Eq(GetGlobal(var::countdown_time), 0))
        SetGlobal(var::countdown_time, 0);
}

void CountdownBeep(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    if (!Eq(Get(self, var::countdown_change), 1) || !Eq(GetGlobal(var::t_on), 1)) return;
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    Set(self, var::countdown_change, 0);
    const double shown = Get(self, var::countdown_current);
    for (int32_t n = 0; n < 4; ++n) {
        if (!Eq(shown, n)) continue;
        Value r;
        settings::PlaySound(self, other, r, {.sound = kBeeps[n], .priority = 10, .loop = 0, .pitch = -1});
        return;
    }
}

}  // namespace runstate
