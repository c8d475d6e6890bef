// What the pause popup's tests share: a running level whose players may
// pause (the level start that allows it is not what these tests look at),
// the stand-in pause opening, one line of the popup's values per step, the
// controller's calls of chosen rows in order, and the sounds of a frame.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"

namespace pausetest {

namespace var = game::var;
using runstatetest::LevelRun;

constexpr int32_t kTitleChime = game::sound::snd_first_load_state_title_chime;

inline std::string Fixed(double d, int decimals = 3) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, d + 0.0);
    return text;
}

// The popup's values after a step.
inline std::string PopupLine(CInstance* c) {
    using script::Get;
    using script::GetGlobal;
    return "y " + Fixed(Get(c, var::popup_stone_y_current)) + " time " + Fixed(Get(c, var::popup_time), 4) + " lock " +
           Fixed(GetGlobal(var::menu_lock), 0) + " end " + Fixed(Get(c, var::popup_end), 0) + " close " +
           Fixed(Get(c, var::popup_close), 0) + " paused " + Fixed(GetGlobal(var::paused), 0);
}

// A global text, "" when it holds none.
inline std::string Text(const VariableRefEntry& v) {
    script::Value value;
    script::ReadGlobal(v.slot, *value);
    const char* text = value->Kind() == kKindString ? value->GetStringText() : nullptr;
    return text ? text : "";
}
inline void SetText(const VariableRefEntry& v, const char* text) {
    script::Value value(text);
    script::WriteGlobal(v.slot, *value);
}

// The sounds started in a frame, the title chime left out: "179 404".
inline std::string SoundsIn(const gameharness::GameHarness& harness, int32_t frame) {
    std::string text;
    for (const gameharness::SoundStart& s : harness.sounds)
        if (s.frame == frame && s.sound != kTitleChime) text += (text.empty() ? "" : " ") + std::to_string(s.sound);
    return text;
}

// A level that can be paused (the level start would allow it only after its first step).
inline void PausableLevel(LevelRun& run) {
    auto previous = run.setUp;
    run.setUp = [previous](int32_t frame, CInstance* c) {
        script::SetGlobal(var::can_pause, 1);
        if (previous) previous(frame, c);
    };
}

// Records, in order, the calls of the named rows made with the controller as
// self: "frame row" per call, into `calls` (kept in the child).
struct RowLog {
    std::vector<std::string> calls;
    void Watch(LevelRun& run, const std::vector<std::pair<int32_t, std::string>>& rows) {
        for (const auto& watched : rows) {
            const std::string name = watched.second;
            run.harness.WatchScript(watched.first, [this, &run, name](CInstance* self, CInstance*, int, ScriptValue**) {
                if (controllerstep::IsController(self))
                    calls.push_back(std::to_string(run.harness.FramesStarted() - 1) + " " + name);
            });
        }
    }
    // The calls of one frame, joined: "PauseGame UnpauseGame".
    std::string In(int32_t frame) const {
        const std::string prefix = std::to_string(frame) + " ";
        std::string text;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) text += (text.empty() ? "" : " ") + c.substr(prefix.size());
        return text;
    }
};

// The panel's place in a slide of `length` seconds after `time` seconds: the
// ease-out curve with 3.1415 for pi, from `from` to `to`.
inline double Eased(double from, double to, double time, double length) {
    const double t = 1 - time / length;
    return from + std::sin((1 - t * t) * 3.1415 * 0.5) * (to - from);
}

}  // namespace pausetest
