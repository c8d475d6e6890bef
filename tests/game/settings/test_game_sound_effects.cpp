// The game's sound effects through the real start-up of the generated game:
// PlaySound's gain, pitch and result, and o_sound's one-shot, pause and loop
// behaviour, read from the harness's records of plays and sound changes.
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace sound_effects {

using settingsgame::ChangeLine;
using settingsgame::Num;
using settingsgame::PlayLine;
using settingsgame::SettingsRun;
namespace var = game::var;
namespace row = game::row;


std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The plays and sound changes of the run up to now, one line each, voices
// numbered from the first play's voice.
std::string Records(gameharness::GameHarness& h, double firstVoice) {
    std::string text;
    for (const gameharness::SoundStart& s : h.sounds) text += PlayLine(s) + "\n";
    for (const gameharness::BuiltinCall& c : h.soundChanges) text += ChangeLine(c, firstVoice) + "\n";
    return text;
}

std::string Destroyed(gameharness::GameHarness& h, int32_t id) {
    for (const gameharness::InstanceRecord& r : h.destroyed)
        if (r.id == id) return std::to_string(r.frame);
    return "alive";
}

double Voice(int32_t id) { return script::GetOf(id, var::play); }

// Pitch -1 keeps the pitch, 0 draws one in [0.95, 1.05) each call, another
// value is the pitch; the gain is snd_volume at once; the result is always 0,
// and a sound that gives no voice has nothing called on it.
TEST(GameSoundEffects, PlaySoundSetsTheVolumeAndThePitchCodeAndReturnsZero) {
    SettingsRun run;
    run.sndVolume = 0.35;
    run.harness.SetSeed(64);
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        if (frame != 1) return;
        std::string results = "results";
        for (double pitch : {-1.0, 0.0, 0.0, 1.2}) {
            script::Value r;
            script::Script(self, other, r, row::PlaySound, game::sound::snd_graveyard_ghost_strike, 12, 0, pitch);
            results += " " + Num(r.Real());
        }
        script::Value r;
        script::Script(self, other, r, row::PlaySound, 4000, 12, 0, -1);  // no such sound
        results += " " + Num(r.Real());
        run.harness.Report(results);
    };
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 2 || run.harness.sounds.empty()) return;
        run.harness.Report("first " + Num(run.harness.sounds.size()));
        for (const gameharness::BuiltinCall& c : run.harness.soundChanges)
            run.harness.Report(c.function + " " + (c.numbers.empty() ? "" : Num(c.numbers[0] >= 400000)) + " " +
                               (c.numbers.size() > 1 ? Num(c.numbers[1]) : "") +
                               (c.numbers.size() > 2 ? " " + Num(c.numbers[2]) : ""));
    };
    const std::vector<std::string> lines = Lines(run.Run(3));
    ASSERT_EQ(lines.size(), 9u) << run.harness.report;
    EXPECT_EQ(lines[0], "results 0 0 0 0 0");
    // Four voices of sound 3 (and the missing sound's attempt, if the play is recorded at all).
    EXPECT_TRUE(lines[1] == "first 4" || lines[1] == "first 5") << lines[1];
    EXPECT_EQ(lines[2], "audio_sound_gain 1 0.35 0");  // pitch -1: no pitch call
    EXPECT_EQ(lines[3], "audio_sound_gain 1 0.35 0");
    const double p1 = std::stod(lines[4].substr(lines[4].rfind(' ') + 1));
    EXPECT_EQ(lines[4].substr(0, 20), "audio_sound_pitch 1 ");
    EXPECT_EQ(lines[5], "audio_sound_gain 1 0.35 0");
    const double p2 = std::stod(lines[6].substr(lines[6].rfind(' ') + 1));
    EXPECT_EQ(lines[6].substr(0, 20), "audio_sound_pitch 1 ");
    for (double p : {p1, p2}) {
        EXPECT_GE(p, 0.95);
        EXPECT_LT(p, 1.05);
    }
    EXPECT_NE(p1, p2);  // a fresh draw each call
    EXPECT_EQ(lines[7], "audio_sound_gain 1 0.35 0");
    EXPECT_EQ(lines[8], "audio_sound_pitch 1 1.2");
}

// A one-shot starts in its first step at the volume of that moment, keeps
// that gain when the volume changes, and ends itself when its voice is over;
// one with no sound ends in its first step without playing.
TEST(GameSoundEffects, AOneShotPlaysOnceAtItsStartVolumeAndEndsWithItsVoice) {
    SettingsRun run;
    run.sndVolume = 0.5;
    int32_t shot = -1, silent = -1;
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        if (frame == 1) {
            shot = int32_t(script::ScriptReal(self, other, row::PlayNewSound, game::sound::snd_short_tone, 11,
                                              -1));  // a 0.2 s tone
            silent = int32_t(script::ScriptReal(self, other, row::PlayNewSound, -1, 10, -1));
            run.harness.Report("created " + Num(script::GetOf(shot, var::sound)) + " " +
                               Num(script::GetOf(shot, var::priority)) + " " + Num(script::GetOf(shot, var::pitch)) +
                               " " + Num(script::GetOf(shot, var::loop)) + " " +
                               Num(script::GetOf(shot, var::loop_volume)) + " " +
                               Num(script::GetOf(shot, var::first_frame)) + " " + Num(Voice(shot)));
        }
        if (frame == 3) script::SetGlobal(var::snd_volume, 0.9);
    };
    double firstVoice = 0;
    std::vector<std::chrono::steady_clock::time_point> started;  // when each frame began
    run.harness.beforeFrame = [&](int32_t frame) {
        started.push_back(std::chrono::steady_clock::now());
        if (frame == 3 && shot >= 0) firstVoice = Voice(shot);
        // The mixer plays in real time: frames 3 to 40 last at least 25 ms each, a second in all.
        if (frame >= 3) ::usleep(25000);
        if (frame != 40) return;
        std::string shotEnd = Destroyed(run.harness, shot);
        if (shotEnd != "alive") {
            // The time from the start of the voice's frame to the start of the frame that ended it.
            const auto played = started[size_t(std::stoi(shotEnd))] - started[2];
            shotEnd += " after " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(played).count());
        }
        run.harness.Report(Records(run.harness, firstVoice) + "shot " + shotEnd + "\nsilent " +
                           Destroyed(run.harness, silent));
    };
    const std::vector<std::string> lines = Lines(run.Run(41));
    ASSERT_GE(lines.size(), 5u) << run.harness.report;
    EXPECT_EQ(lines[0], "created 0 11 -1 0 0 1 -1");
    EXPECT_EQ(lines[1], "2 play 0 11 0");
    EXPECT_EQ(lines[2], "2 audio_sound_gain v0 0.5 0");  // and never again
    ASSERT_EQ(lines.size(), 5u) << run.harness.report;
    ASSERT_NE(lines[3], "shot alive");
    const size_t after = lines[3].find(" after ");
    ASSERT_NE(after, std::string::npos) << lines[3];
    // Not at once: the tone lasts 0.2 s (the device takes its sound somewhat ahead).
    EXPECT_GE(std::stoi(lines[3].substr(after + 7)), 100) << lines[3];
    EXPECT_EQ(lines[4], "silent 2");
}

// An o_sound made while the game is paused waits, frozen, for the first
// unpaused step to start its sound.
TEST(GameSoundEffects, AOneShotMadeWhilePausedStartsInTheFirstUnpausedStep) {
    SettingsRun run;
    run.paused = 1;
    int32_t shot = -1;
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        if (frame == 1)
            shot = int32_t(
                script::ScriptReal(self, other, row::PlayNewSound, game::sound::snd_graveyard_ghost_strike, 12, 0));
        if (frame == 2)
            run.harness.Report("frozen " + Num(script::GetOf(shot, var::pause_started)) + " " +
                               Num(script::GetOf(shot, var::first_frame)));
        if (frame == 4) script::SetGlobal(var::paused, 0);
    };
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 7) return;
        std::string plays;
        for (const gameharness::SoundStart& s : run.harness.sounds) plays += PlayLine(s) + ";";
        run.harness.Report("plays " + plays + " pitch calls " +
                           std::to_string(std::count_if(run.harness.soundChanges.begin(),
                                                        run.harness.soundChanges.end(), [](auto& c) {
                                                            return c.function == "audio_sound_pitch";
                                                        })) +
                           " alive " + Destroyed(run.harness, shot));
    };
    const std::vector<std::string> lines = Lines(run.Run(8));
    ASSERT_GE(lines.size(), 2u) << run.harness.report;
    EXPECT_EQ(lines[0], "frozen 1 1");
    EXPECT_EQ(lines[1], "plays 5 play 3 12 0; pitch calls 1 alive alive");
}

// A sounding one-shot paused with the game keeps its voice paused, is not
// taken for ended, and resumes after the pause; started with pitch 0 it
// draws one pitch only.
TEST(GameSoundEffects, APausedOneShotKeepsItsVoiceAndResumesIt) {
    SettingsRun run;
    run.sndVolume = 0.5;
    int32_t shot = -1;
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        if (frame == 1)
            shot = int32_t(script::ScriptReal(self, other, row::PlayNewSound, game::sound::snd_music_menu, 12,
                                              0));  // 12 s
        if (frame == 3) script::SetGlobal(var::paused, 1);
        if (frame == 6) script::SetGlobal(var::paused, 0);
    };
    double firstVoice = 0;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame == 3) firstVoice = Voice(shot);
        if (frame == 9) {
            std::string text = Records(run.harness, firstVoice);
            // The drawn pitch varies: only its call is compared.
            const size_t at = text.find("audio_sound_pitch v0 ");
            if (at != std::string::npos) text.erase(at + 20, text.find('\n', at) - at - 20);
            run.harness.Report(text + "shot " + Destroyed(run.harness, shot));
        }
    };
    EXPECT_EQ(run.Run(10),
              "2 play 883 12 0\n"
              "2 audio_sound_gain v0 0.5 0\n"
              "2 audio_sound_pitch v0\n"
              // Every paused step pauses it again: a paused voice counts as playing.
              "4 audio_pause_sound v0\n"
              "5 audio_pause_sound v0\n"
              "6 audio_pause_sound v0\n"
              "7 audio_resume_sound v0\n"
              "shot alive\n");
}

// The owner's protocol of a loop: silent and alive while loop_volume is 0,
// sounding at snd_volume x loop_volume from the next step and following both,
// only its own voice paused and resumed with the game, stopped at 0 and
// started afresh when raised, stopped when the instance is destroyed.
TEST(GameSoundEffects, ALoopFollowsItsOwnersVolumeThePauseAndItsDestruction) {
    SettingsRun run;
    run.sndVolume = 0.5;
    int32_t loop = -1;
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        switch (frame) {
        case 1:
            loop = int32_t(
                script::ScriptReal(self, other, row::PlayNewSound, game::sound::snd_graveyard_ghost_strike, 14, -1));
            script::SetOf(loop, var::loop, 1);
            break;
        case 4: script::SetOf(loop, var::loop_volume, 0.5); break;
        case 6: script::SetGlobal(var::snd_volume, 0.8); break;
        case 7: script::SetGlobal(var::paused, 1); break;
        case 8: script::SetGlobal(var::paused, 0); break;
        case 9: script::SetOf(loop, var::loop_volume, 0); break;
        case 10: run.harness.Report("silenced " + Num(script::GetOf(loop, var::first_frame))); break;
        case 11: script::SetOf(loop, var::loop_volume, 1); break;
        case 12: {
            CInstance* s = self;
            CInstance* o = other;
            script::With(s, o, loop, [&] {
                script::Value r;
                script::Builtin(s, o, r, game::builtin::instance_destroy);
            });
            break;
        }
        default: break;
        }
    };
    double firstVoice = 0;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame == 6) firstVoice = Voice(loop);
        if (frame == 14) run.harness.Report(Records(run.harness, firstVoice) + "destroyed " + Destroyed(run.harness, loop));
    };
    const std::string report = run.Run(15);
    EXPECT_EQ(report,
              "silenced 1\n"
              "5 play 3 14 1\n"
              "12 play 3 14 1\n"
              "5 audio_sound_gain v0 0.25 0\n"
              "6 audio_sound_gain v0 0.25 0\n"
              "7 audio_sound_gain v0 0.4 0\n"
              "8 audio_pause_sound v0\n"
              "9 audio_resume_sound v0\n"
              "9 audio_sound_gain v0 0.4 0\n"
              "10 audio_stop_sound v0\n"
              "12 audio_sound_gain v1 0.8 0\n"
              "12 audio_stop_sound v1\n"
              "destroyed 12\n")
        << run.harness.output;
}

}  // namespace sound_effects
