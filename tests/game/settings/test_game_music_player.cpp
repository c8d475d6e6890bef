// The music player through the real start-up of the generated game: its
// track table, changes, fades, mute, the menu keep-alive, and that it runs
// while the game is paused, read from the harness's plays and sound changes.
#include <set>
#include <sstream>

#include "engine/sound/AudioMain.h"

#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace music_player {

using settingsgame::ChangeLine;
using settingsgame::Num;
using settingsgame::PlayLine;
using settingsgame::SettingsRun;
namespace var = game::var;

constexpr int32_t kMusicObject = game::object::o_music;

int32_t Create(CInstance* self, CInstance* other, int32_t object) {
    return int32_t(script::BuiltinReal(self, other, game::builtin::instance_create_depth, 32, 32, 0, object));
}

void Change(double track) {
    script::SetGlobal(var::music_track, track);
    script::SetGlobal(var::change_music, 1);
}

// Every play and sound change from frame `from` on, voices numbered from the run's first voice.
std::string Records(gameharness::GameHarness& h, int32_t from, double firstVoice) {
    std::string text;
    for (const gameharness::SoundStart& s : h.sounds)
        if (s.frame >= from) text += PlayLine(s) + "\n";
    for (const gameharness::BuiltinCall& c : h.soundChanges)
        if (c.frame >= from) text += ChangeLine(c, firstVoice) + "\n";
    return text;
}

// A run on the o_music the controller's creation makes, which hands each End
// Step from frame 1 on to `script`; the records are reported before frame `reportAt`.
struct MusicRun : SettingsRun {
    int32_t music = -1;
    double firstVoice = 0;
    std::function<void(int32_t, CInstance*, CInstance*)> script;
    explicit MusicRun(int32_t reportAt, std::function<std::string()> extra = nullptr) {
        musicVolume = 0.6;
        each = [this](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 1) {
                // Outside the main menu's scene unless a test sets it up: the
                // scene object the creation made would keep the menu's track alive.
                script::Value r;
                script::Builtin(self, other, r, game::builtin::instance_destroy, game::object::o_MainMenuGenerator);
                const std::vector<int32_t> made = gameharness::LiveInstances(kMusicObject);
                music = made.size() == 1 ? made[0] : -1;
                if (music < 0) harness.Report(std::to_string(made.size()) + " music players");
            }
            if (script) script(frame, self, other);
        };
        harness.beforeFrame = [this, reportAt, extra](int32_t frame) {
            if (firstVoice == 0) {
                const double v = script::GetGlobal(var::game_music);
                if (v >= 400000) firstVoice = v;
            }
            if (frame != reportAt) return;
            std::string text = Records(harness, 0, firstVoice) + (extra ? extra() : "");
            if (!text.empty() && text.back() == '\n') text.pop_back();  // Report ends the line
            harness.Report(text);
        };
    }
};

TEST(GameMusicPlayer, TheCreateFillsTheTrackTableAndTheRequestGlobalsAndPlaysNothing) {
    MusicRun run(3, [] {
        const int32_t m = kMusicObject;
        std::string text = "table";
        text += " " + Num(script::GetOf(m, var::music_menu, 0));
        for (int32_t i = 0; i < 6; ++i) text += " " + Num(script::GetOf(m, var::music_level, i));
        text += " " + Num(script::GetOf(m, var::music_boss, 0)) + " " + Num(script::GetOf(m, var::music_end_boss)) +
                " " + Num(script::GetOf(m, var::music_shop, 0)) + " " + Num(script::GetOf(m, var::music_end_credits)) +
                " fade " + Num(script::GetOf(m, var::fade_volume)) + "\nglobals";
        for (const VariableRefEntry* v :
             {&var::game_music, &var::music_track, &var::music_track_old, &var::menu_music_time, &var::change_music,
              &var::music_fade_out, &var::music_fade_in, &var::music_volume_changed})
            text += " " + Num(script::GetGlobal(*v));
        return text + "\n";
    });
    // Frame 2's step applied the volume (no voice to give it to) and cleared the flag.
    EXPECT_EQ(run.Run(4),
              "table 883 886 887 888 889 890 891 884 892 885 893 fade 1\n"
              "globals 0 883 883 0 0 0 0 0\n");
}

// Each change stops every voice of the old track by its asset, starts the
// new one at priority 20, looping but for the credits, and the menu's track
// at menu_music_time; the same while the game is paused.
TEST(GameMusicPlayer, AChangeStopsTheOldTrackAndStartsTheNewOneLoopedButTheCredits) {
    for (const double paused : {0.0, 1.0}) {
        MusicRun run(8);
        run.paused = paused;
        run.script = [](int32_t frame, CInstance*, CInstance*) {
            if (frame == 1) Change(886);
            if (frame == 3) Change(893);
            if (frame == 5) {
                script::SetGlobal(var::menu_music_time, 2.5);
                Change(883);
            }
        };
        EXPECT_EQ(run.Run(9),
                  "2 play 886 20 1\n"
                  "4 play 893 20 0\n"
                  "6 play 883 20 1\n"
                  "2 audio_sound_gain v0 0.6 0\n"
                  "4 audio_stop_sound 886\n"
                  "4 audio_sound_gain v1 0.6 0\n"
                  "6 audio_stop_sound 893\n"
                  "6 audio_sound_set_track_position v2 2.5\n"
                  "6 audio_sound_gain v2 0.6 0\n")
            << "paused " << paused;
    }
}

// A fade-out lowers fade_volume by 0.05 (0.02 at level_location 1) per unit
// of dtr with a gain each step, and in the step that reaches 0 pauses the
// track's voices and sets no gain.
TEST(GameMusicPlayer, AFadeOutLastsItsStepsAtAnyFrameRateAndPausesTheTrack) {
    struct Case {
        double levelLocation, dtr;
        int32_t steps;
    };
    for (const Case& c : {Case{0, 1, 20}, Case{1, 1, 50}, Case{0, 2, 10}, Case{0, 0.5, 40}, Case{1, 3, 17}}) {
        MusicRun run(60, [] {
            return "after " + Num(script::GetOf(kMusicObject, var::fade_volume)) + " " +
                   Num(script::GetGlobal(var::music_fade_out)) + "\n";
        });
        run.script = [&c](int32_t frame, CInstance*, CInstance*) {
            script::SetGlobal(var::dtr, c.dtr);
            script::SetGlobal(var::level_location, c.levelLocation);
            if (frame == 1) Change(886);
            if (frame == 3) script::SetGlobal(var::music_fade_out, 1);
        };
        const std::string report = run.Run(61);
        std::istringstream in(report);
        int32_t gains = 0, pauseFrame = -1, lastGainFrame = -1;
        double lastGain = -1;
        std::string after;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string frame, what, voice;
            words >> frame >> what >> voice;
            if (what == "audio_sound_gain" && std::stoi(frame) >= 4) {
                ++gains;
                lastGainFrame = std::stoi(frame);
                words >> lastGain;
            }
            if (what == "audio_pause_sound") pauseFrame = voice == "886" ? std::stoi(frame) : -2;
            if (frame == "after") after = line;
        }
        const std::string label = "level_location " + Num(c.levelLocation) + " dtr " + Num(c.dtr);
        EXPECT_EQ(pauseFrame, 3 + c.steps) << label << "\n" << report;
        EXPECT_EQ(gains, c.steps - 1) << label;
        EXPECT_EQ(lastGainFrame, 2 + c.steps) << label;
        const double speed = c.levelLocation == 1 ? 0.02 : 0.05;
        EXPECT_NEAR(lastGain, 0.6 * (1 - (c.steps - 1) * speed * c.dtr), 1e-9) << label;
        EXPECT_EQ(after, "after 0 0") << label;
    }
}

// A change posted during a fade-out waits for its end and then stops the old
// track: without a fade-in it starts at full fade; with one, the fade-in
// starts in the step the fade-out ends and the new track rises from there.
TEST(GameMusicPlayer, AChangeDuringAFadeOutWaitsAndStartsFullOrFadesIn) {
    for (const bool fadeIn : {false, true}) {
        MusicRun run(80, [] { return "end " + Num(script::GetOf(kMusicObject, var::fade_volume)) + "\n"; });
        run.script = [fadeIn](int32_t frame, CInstance*, CInstance*) {
            if (frame == 1) Change(886);
            if (frame == 3) script::SetGlobal(var::music_fade_out, 1);
            if (frame == 5) {
                Change(887);
                if (fadeIn) script::SetGlobal(var::music_fade_in, 1);
            }
        };
        const std::string report = run.Run(81);
        std::vector<std::string> lines;
        std::istringstream in(report);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
        EXPECT_TRUE(has("24 play 887 20 1")) << report;
        // The fade's end pauses music_track, which names the waiting track by then: nothing is paused.
        EXPECT_EQ(report.find("audio_pause_sound"), std::string::npos) << report;
        EXPECT_TRUE(has("24 audio_stop_sound 886")) << report;
        if (!fadeIn) {
            EXPECT_TRUE(has("24 audio_sound_gain v1 0.6 0")) << report;
            EXPECT_FALSE(has("25 audio_sound_gain v1 0.6 0")) << report;  // nothing pending after
        } else {
            EXPECT_TRUE(has("23 audio_sound_gain v0 0.012 0")) << report;
            EXPECT_TRUE(has("24 audio_sound_gain v1 0.024 0")) << report;
            EXPECT_TRUE(has("71 audio_sound_gain v1 0.588 0")) << report;
            EXPECT_FALSE(has("72 audio_sound_gain v1 0.6 0")) << report;  // the last step clears the flag first
        }
        EXPECT_EQ(lines.back(), "end 1") << report;
    }
}

// At music volume 0 one more step applies gain 0, then every request waits
// until the volume is raised.
TEST(GameMusicPlayer, AtVolumeZeroOneStepMutesAndThenRequestsWaitForTheVolume) {
    MusicRun run(12);
    run.script = [](int32_t frame, CInstance*, CInstance*) {
        if (frame == 1) Change(886);
        if (frame == 3) {
            script::SetGlobal(var::music_volume, 0);
            script::SetGlobal(var::music_volume_changed, 1);
        }
        if (frame == 5) Change(888);
        if (frame == 9) {
            script::SetGlobal(var::music_volume, 0.6);
            script::SetGlobal(var::music_volume_changed, 1);
        }
    };
    EXPECT_EQ(run.Run(13),
              "2 play 886 20 1\n"
              "10 play 888 20 1\n"
              "2 audio_sound_gain v0 0.6 0\n"
              "4 audio_sound_gain v0 0 0\n"
              "10 audio_stop_sound 886\n"
              "10 audio_sound_gain v1 0.6 0\n");
}

// In the menu scene (a main-menu generator and mm_destroy_obj 1) a track that
// is not playing starts again from its beginning.
TEST(GameMusicPlayer, TheMenuKeepAliveRestartsTheTrackFromItsBeginning) {
    MusicRun run(8);
    run.script = [&run](int32_t frame, CInstance* self, CInstance* other) {
        if (frame == 1) {
            script::SetGlobal(var::menu_music_time, 3);
            script::SetGlobal(var::mm_destroy_obj, 1);
            Create(self, other, game::object::o_MainMenuGenerator);
        }
        if (frame == 4) {
            script::Value r;
            script::Builtin(self, other, r, game::builtin::audio_stop_sound, script::GetGlobal(var::game_music));
        }
        (void)run;
    };
    EXPECT_EQ(run.Run(9),
              "2 play 883 20 1\n"
              "5 play 883 20 1\n"
              "2 audio_sound_gain v0 0.6 0\n"
              "4 audio_stop_sound v0\n"
              "5 audio_sound_gain v1 0.6 0\n");
}

// The tracks as the generated game loads them: the ten loops last 8 to 16
// seconds, each its own length (so its own tempo), kept in the data file;
// the credits track lasts the credits' 104 seconds, streamed from its own
// Ogg Vorbis file beside the data file (the engine reads its length there).
TEST(GameMusicPlayer, TheTracksAreLoopsOfTheirOwnLengthAndTheCreditsOneLongPass) {
    SettingsRun run;
    run.each = [&run](int32_t frame, CInstance*, CInstance*) {
        if (frame != 1) return;
        std::string text = "lengths";
        for (int32_t sound = game::sound::snd_music_menu; sound <= game::sound::snd_music_credits; ++sound)
            text += " " + Num(Audio_SoundLength(sound));
        run.harness.Report(text);
        std::string kinds = "streamed";
        for (int32_t sound = game::sound::snd_music_menu; sound <= game::sound::snd_music_credits; ++sound)
            kinds += " " + Num(Audio_GetType(sound));
        run.harness.Report(kinds);
    };
    std::istringstream in(run.Run(3));
    std::string word;
    in >> word;
    ASSERT_EQ(word, "lengths");
    std::set<double> loops;
    for (int32_t sound = game::sound::snd_music_menu; sound <= game::sound::snd_music_last_boss; ++sound) {
        double seconds = 0;
        ASSERT_TRUE(in >> seconds) << sound;
        EXPECT_GE(seconds, 8.0) << sound;
        EXPECT_LE(seconds, 16.0) << sound;
        loops.insert(seconds);
    }
    EXPECT_EQ(loops.size(), 10u);
    double credits = 0;
    ASSERT_TRUE(in >> credits);
    EXPECT_NEAR(credits, 104.0, 0.01);
    std::string streamed;
    std::getline(in, streamed);
    ASSERT_TRUE(std::getline(in, streamed));
    EXPECT_EQ(streamed, "streamed 0 0 0 0 0 0 0 0 0 0 1");
}

}  // namespace music_player
