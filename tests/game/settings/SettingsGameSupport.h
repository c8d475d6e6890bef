// Runs the generated game in the harness for the settings tests: the
// game's table with its written rows, the frame-time and volume globals set
// before the first room and again before the first frame, a hook in the
// controller's End Step each frame (where the tests call the game's scripts
// as its own code would), the records without the title chime of the start
// and the menu's ambience, and the report lines the child run hands back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/ScriptSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/FrameFactorSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace settingsgame {

inline constexpr int32_t kMainController = game::object::o_MainController;

inline std::string Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", d);
    return text;
}

// A sound change as one line: the frame, the function, then its numbers,
// with a voice id written as "v" and its offset from `firstVoice`.
inline std::string ChangeLine(const gameharness::BuiltinCall& c, double firstVoice) {
    std::string line = std::to_string(c.frame) + " " + c.function;
    for (size_t i = 0; i < c.numbers.size(); ++i) {
        const double n = c.numbers[i];
        if (i == 0 && n >= 400000)
            line += " v" + std::to_string(int64_t(n - firstVoice));
        else
            line += " " + Num(n);
    }
    return line;
}

inline std::string PlayLine(const gameharness::SoundStart& s) {
    return std::to_string(s.frame) + " play " + std::to_string(s.sound) + " " + Num(s.priority) + " " +
           (s.loop ? "1" : "0");
}

struct SettingsRun {
    gameharness::GameHarness harness;
    // Globals set before the first room's instances are made.
    double dtr = 1, sndVolume = 1, musicVolume = 1, paused = 0;
    // Runs in the controller's End Step of each frame: (frame, controller, other).
    std::function<void(int32_t, CInstance*, CInstance*)> each;

    SettingsRun() {
        gametest::UseGameTable(harness);
        // Set before the room's instances are made, and again before the
        // first frame, over the first values the controller's creation gives.
        const auto set = [this] {
            script::SetGlobal(game::var::qf_speed, 60);
            script::SetGlobal(game::var::dtr, dtr);
            script::SetGlobal(game::var::snd_volume, sndVolume);
            script::SetGlobal(game::var::music_volume, musicVolume);
            script::SetGlobal(game::var::paused, paused);
        };
        harness.beforeFirstRoom = set;
        harness.At(0, set);
        // The controller's first state plays the title chime in its second
        // step: its play and its gain are left out of the records.
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (chimeSeen_ || !self || self->objectIndex != kMainController || argc < 1 ||
                ScriptValue_ToReal(*args[0]) != kTitleChime)
                return;
            chimeSeen_ = true;
            chimePlay_ = harness.sounds.size();
            chimeGain_ = harness.soundChanges.size();
        });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance* other) {
            if (self->objectIndex != kMainController) return;
            DropTheChime();
            DropTheMenuAmbience();
            if (each) each(harness.FramesStarted() - 1, self, other);
        });
        // After the watch above, so a dtr that `each` sets holds from the next frame on.
        gametest::KeepTestFrameFactor(harness);
    }
    SettingsRun(const SettingsRun&) = delete;
    SettingsRun& operator=(const SettingsRun&) = delete;

    static constexpr double kTitleChime = game::sound::snd_first_load_state_title_chime;
    bool chimeSeen_ = false, chimeDropped_ = false;
    size_t chimePlay_ = 0, chimeGain_ = 0;
    void DropTheChime() {
        if (!chimeSeen_ || chimeDropped_) return;
        chimeDropped_ = true;
        std::vector<gameharness::SoundStart>& plays = harness.sounds;
        if (chimePlay_ < plays.size() && plays[chimePlay_].sound == kTitleChime)
            plays.erase(plays.begin() + std::ptrdiff_t(chimePlay_));
        std::vector<gameharness::BuiltinCall>& changes = harness.soundChanges;
        if (chimeGain_ < changes.size() && changes[chimeGain_].function == "audio_sound_gain")
            changes.erase(changes.begin() + std::ptrdiff_t(chimeGain_));
    }

    // The menu object plays its ambience loop at every start-up and the
    // controller keeps its voice's gain: its plays and every change on a
    // voice it kept are left out.
    static constexpr double kMenuAmbience = game::sound::snd_menu_ambience;
    std::vector<double> ambienceVoices_;
    void DropTheMenuAmbience() {
        const double voice = script::GetGlobal(game::var::menu_ambient);
        if (voice > 0 && std::find(ambienceVoices_.begin(), ambienceVoices_.end(), voice) == ambienceVoices_.end())
            ambienceVoices_.push_back(voice);
        std::erase_if(harness.sounds, [](const gameharness::SoundStart& s) { return s.sound == kMenuAmbience; });
        std::erase_if(harness.soundChanges, [this](const gameharness::BuiltinCall& c) {
            return !c.numbers.empty() &&
                   std::find(ambienceVoices_.begin(), ambienceVoices_.end(), c.numbers[0]) != ambienceVoices_.end();
        });
    }

    // Runs `frames` frames in a child process; the report it wrote.
    std::string Run(int32_t frames) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        if (code != 0) ADD_FAILURE() << "exit code " << code << "\n" << harness.output;
        return harness.report;
    }
};

}  // namespace settingsgame
