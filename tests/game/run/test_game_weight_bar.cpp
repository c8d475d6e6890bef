// The artefact weight bar through the real start-up: a slot's gain poured in
// portions with the fill sound, level-ups with their sound and wait, losses,
// and the slots and steps in which nothing moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace weight_bar {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;

constexpr int32_t kFillSound = game::sound::snd_weight_bar_fill;
constexpr int32_t kTitleChime = game::sound::snd_first_load_state_title_chime;
constexpr int32_t kBystanderSound = game::sound::snd_shop_ambience;

// A slot's bar as the loading or a pickup leaves it: change 1, nothing planned.
struct Bar {
    // In these tables old and left add up to 1 within the current level: old 0.6 leaves 0.4. When
    // old lands on a whole number, left is a full 1 again, as in the "old1 left1" of the
    // second-level cases. The level is set on its own and need not match the weight.
    double weight, old, left, level;
};

// The weight is a global indexed by player number, while everything else sits on the controller
// `c` and is indexed by slot. The two indices are passed separately, so a caller must give both
// even where they are equal.
void SetBar(CInstance* c, int32_t slot, const Bar& b, double playerNumber) {
    script::SetGlobal(var::artefacts_weight, b.weight, int32_t(playerNumber));
    script::Set(c, var::artefact_weight_old, b.old, slot);
    script::Set(c, var::artefact_w_left, b.left, slot);
    script::Set(c, var::artefact_w_level, b.level, slot);
    // A portion still planned from earlier would be resumed instead of a new one being worked out,
    // so the wait, both differences, the times and the filler all start at 0.
    for (const VariableRefEntry* v : {&var::artefact_w_wait, &var::aw_diff, &var::aw_left_diff, &var::aw_lerp_time,
                                      &var::aw_fill_timer, &var::aw_filler})
        script::Set(c, *v, 0, slot);
    // -1 stands for no voice. Timeline::Step relies on this when it takes only values from 0 up as
    // a running fill sound.
    script::Set(c, var::artefact_fillup_sound, -1, slot);
    // The 1 requests the animation, and the game puts it back to 0 when the bar has settled.
    // Timeline reports that change as "done".
    script::Set(c, var::artefacts_weight_change, 1, slot);
}

std::string Rounded(double d) { return Num(std::round(d * 1e6) / 1e6); }

// What a slot's bar did in each step: the fill sound's plays, gain and stops,
// the level-up sound's requests and the sound object's play of it (a step
// later, with its gain), level changes, the end of a wait and the end
// of the animation; steps in which none of that happened are left out.
struct Timeline {
    LevelRun& run;
    int32_t slot = 0;
    // fillVoice keeps the last real voice of the fill sound. lastChange starts at 1 to match what
    // SetBar writes, so a bar that settles in the very first step, as a loss does, still gives its
    // "done".
    double lastLevel = 0, lastWait = 0, lastChange = 1, fillVoice = -1;
    size_t sounds = 0, changes = 0;
    int32_t newSounds = 0;
    std::string newSoundArgs;
    std::string text;
    std::vector<double> fillers;  // aw_filler after each step

    // The watcher captures `this`, so the Timeline must stay where it is and live as long as the
    // run can call the script.
    explicit Timeline(LevelRun& r) : run(r) {
        run.harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            // The calls are counted, but only the last call's arguments are kept: two calls in one
            // step would show as a single "newsound".
            ++newSounds;
            newSoundArgs.clear();
            for (int k = 0; k < argc; ++k) newSoundArgs += (k ? "/" : "") + Num(ScriptValue_ToReal(*args[k]));
        });
    }
    // Call this after SetBar and after any sound the test itself starts. The cursors skip what is
    // already in the logs, which keeps the bystander's own play out of the timeline.
    void Start(CInstance* c) {
        lastLevel = script::Get(c, var::artefact_w_level, slot);
        sounds = run.harness.sounds.size();
        changes = run.harness.soundChanges.size();
    }
    // Tokens come out grouped by kind, not in the order things happened: plays, gains and stops,
    // the level-up request, the level, the wait's end, then "done". The expected texts depend on
    // this order.
    void Step(int32_t step, CInstance* c) {
        std::string tokens;
        auto add = [&tokens](const std::string& t) { tokens += (tokens.empty() ? "" : " ") + t; };
        for (; sounds < run.harness.sounds.size(); ++sounds) {
            const gameharness::SoundStart& s = run.harness.sounds[sounds];
            // The chime belongs to the start-up and not to the bar, so its play must not turn up
            // in a step.
            if (s.sound == kTitleChime) continue;
            add((s.sound == kFillSound ? "fill" : "play") + std::to_string(s.sound) + "/" + Num(s.priority) + "/" +
                (s.loop ? "1" : "0"));
        }
        const double voice = script::Get(c, var::artefact_fillup_sound, slot);
        // The variable is read after the step, when a stop may already have reset it to -1.
        // Keeping the previous voice lets the stop be named "fill", and updating it before the
        // loop below lets the gain of a voice started in this same step be named so too.
        if (voice >= 0) fillVoice = voice;
        for (; changes < run.harness.soundChanges.size(); ++changes) {
            const gameharness::BuiltinCall& ch = run.harness.soundChanges[changes];
            // -99 marks an argument that was not passed, so a short call shows in the text instead
            // of reading past the end.
            const double v = ch.numbers.empty() ? -99 : ch.numbers[0];
            // -1 is tested first because fillVoice is itself -1 until the first fill. Otherwise
            // the stop of no voice in the "a loss" case would read as "stopfill".
            const std::string who = script::Eq(v, -1) ? "-1" : script::Eq(v, fillVoice) ? "fill" : "other";
            if (ch.function == "audio_sound_gain")
                add("gain" + who + "/" + Num(ch.numbers.size() > 1 ? ch.numbers[1] : -99) + "/" +
                    Num(ch.numbers.size() > 2 ? ch.numbers[2] : -99));
            else if (ch.function == "audio_stop_sound")
                add("stop" + who);
        }
        if (newSounds) add("newsound" + newSoundArgs), newSounds = 0;
        const double level = script::Get(c, var::artefact_w_level, slot);
        if (level != lastLevel) add("level" + Num(level));
        const double wait = script::Get(c, var::artefact_w_wait, slot);
        if (lastWait > 0 && wait == 0) add("waited");
        const double change = script::Get(c, var::artefacts_weight_change, slot);
        if (lastChange == 1 && change == 0)
            add("done old" + Rounded(script::Get(c, var::artefact_weight_old, slot)) + " left" +
                Rounded(script::Get(c, var::artefact_w_left, slot)));
        lastLevel = level, lastWait = wait, lastChange = change;
        // Recorded for steps without tokens as well, so index k is always step k + 1.
        fillers.push_back(script::Get(c, var::aw_filler, slot));
        if (!tokens.empty()) text += (text.empty() ? "" : "|") + std::to_string(step) + ": " + tokens;
    }
};

struct TimelineCase {
    const char* name;
    double dtr;
    Bar bar;
    // Both the length of the run and the step that reports. It goes past the last expected event,
    // so anything the bar did shortly afterwards would show up as well.
    int32_t steps;
    const char* expected;
};

TEST(GameWeightBar, AGainIsPouredInPortionsOfAtMostOneLevelWithTheFillAndLevelUpSounds) {
    const TimelineCase cases[] = {
        {"0.3 into an empty bar", 1, {0.3, 0, 1, 0}, 14,
         "1: fill386/12/0 gainfill/0.5/0|11: stopfill done old0.3 left0.7"},
        {"0.3 at dtr 2", 2, {0.3, 0, 1, 0}, 8, "1: fill386/12/0 gainfill/0.5/0|6: stopfill done old0.3 left0.7"},
        {"exactly the room left", 1, {1.0, 0.6, 0.4, 2}, 50,
         "1: fill386/12/0 gainfill/0.5/0|15: stopfill newsound387/13/-1 level3|16: play387/13/0 gainother/0.5/0|"
         "45: waited|"
         "46: stop-1 done old1 left1"},
        {"2.5 from empty", 1, {2.5, 0, 1, 0}, 155,
         "1: fill386/12/0 gainfill/0.5/0|36: stopfill newsound387/13/-1 level1|37: play387/13/0 gainother/0.5/0|"
         "66: waited|67: fill386/12/0 gainfill/0.5/0|102: stopfill newsound387/13/-1 level2|"
         "103: play387/13/0 gainother/0.5/0|132: waited|"
         "133: fill386/12/0 gainfill/0.5/0|150: stopfill done old2.5 left0.5"},
        {"a loss", 1, {0.3, 0.5, 0.5, 1}, 4, "1: stop-1 done old0.3 left0.7"},
    };
    for (const TimelineCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        *run.dtr = tc.dtr;
        // Steps in the expected texts count from 1 at this frame.
        const int32_t first = run.enterFrame;
        Timeline timeline(run);
        // A loop of another sound that must outlive every stop the bar gives,
        // the stop of no voice (-1) included.
        double bystander = -1;
        run.setUp = [&tc, &run, &timeline, &bystander](int32_t, CInstance* c) {
            // Started before timeline.Start, so it is not reported as a "play". The volume of 0.5
            // set next is what the gain tokens show.
            bystander = script::BuiltinReal(c, c, game::builtin::audio_play_sound, kBystanderSound, 5, 1);
            script::SetGlobal(var::snd_volume, 0.5);
            script::Set(c, var::story_ui_text, run.playerIds[0], 0);
            SetBar(c, 0, tc.bar, 0);
            timeline.Start(c);
        };
        run.afterStep = [&run, &tc, &timeline, &bystander, first](int32_t frame, CInstance* c) {
            if (frame < first) return;
            timeline.Step(frame - first + 1, c);
            if (frame != first + tc.steps - 1) return;
            run.harness.Report(timeline.text);
            // The handle is checked first, so a bystander that never started is reported as
            // stopped and the test fails.
            const bool playing = bystander >= 400000 &&
                                 script::Truth(script::BuiltinReal(c, c, game::builtin::audio_is_playing, bystander));
            run.harness.Report(playing ? "bystander playing" : "bystander stopped");
            std::string fillers;
            for (size_t k = 0; k < timeline.fillers.size() && k < 12; ++k) fillers += " " + Rounded(timeline.fillers[k]);
            run.harness.Report("fillers" + fillers);
        };
        const std::string report = run.Run(first + tc.steps);
        // The timeline is reported first, so it is the report's first line; the bystander and
        // filler lines follow it.
        EXPECT_EQ(report.substr(0, report.find('\n')), tc.expected) << report;
        EXPECT_NE(report.find("\nbystander playing\n"), std::string::npos) << report;
        EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
        if (std::string(tc.name) == "0.3 into an empty bar") {
            // The filled part of each step is the one before its time: 0.3
            // times 0 to 9 of the 10.8 sixtieths the portion lasts; 0 when it ends.
            std::string fillers;
            // For k = 1 this is 0.3 * (1/60) / 0.18 = 0.027778, and for k = 9 it is 0.25. The case
            // runs 14 steps, so all twelve values are there.
            for (int32_t k = 0; k < 12; ++k) fillers += " " + Rounded(k < 10 ? 0.3 * (k / 60.0) / 0.18 : 0);
            EXPECT_NE(report.find("fillers" + fillers + "\n"), std::string::npos) << report;
        }
    }
}

// The slots of players 2 and 3 that show no player (an entry of 0, another
// object's instance) stay as they are, while the shown players' bars fill. A
// display list shorter than the players (which the controller never makes:
// it has four entries) is read past its end: the runtime's error.
TEST(GameWeightBar, SlotsWithoutAShownPlayerStayIdleWhileTheOthersFill) {
    for (bool shortList : {false, true}) {
        SCOPED_TRACE(shortList ? "display list of two" : "entries that name no player");
        LevelRun run;
        run.level.players = 4;
        const int32_t first = run.enterFrame;
        run.setUp = [&run, shortList](int32_t, CInstance* c) {
            script::SetGlobal(var::snd_volume, 1);
            if (shortList) {
                script::Value none(0.0);
                // Replaces the whole array with a plain 0, so the two writes below build a list of
                // just two entries. It has to come before them, or it would wipe them out.
                script::Write(c, var::story_ui_text.slot, none.Get());
            }
            script::Set(c, var::story_ui_text, run.playerIds[0], 0);
            script::Set(c, var::story_ui_text, run.playerIds[1], 1);
            if (!shortList) {
                script::Set(c, var::story_ui_text, 0, 2);
                script::Set(c, var::story_ui_text, double(c->id), 3);  // the controller: not a player
            }
            SetBar(c, 0, {0.3, 0, 1, 0}, 0);
            SetBar(c, 1, {0.2, 0, 1, 0}, 1);
            // Slots 2 and 3 get a gain too, so their bars would start if the game served them. At
            // step 14 they would still be filling, with a running timer and a voice, which the
            // zeros and the -1 in the expected lines rule out.
            SetBar(c, 2, {0.5, 0, 1, 0}, 2);
            SetBar(c, 3, {0.6, 0, 1, 0}, 3);
        };
        if (shortList) {
            const std::string said = run.RunToItsError(first + 14);
            EXPECT_NE(said.find("second index out of bounds request 0,2 maximum size is 1"), std::string::npos)
                << said;
            EXPECT_NE(said.find("called from - tsl_Script_GameState"), std::string::npos) << said;
            // The run ends in the error, so there is no report to compare.
            continue;
        }
        run.afterStep = [&run, first](int32_t frame, CInstance* c) {
            // Step 14 is late enough for both shown bars: 0.3 settles in step 11, and 0.2, needing
            // 7.2 sixtieths, in step 8.
            if (frame != first + 13) return;
            for (int32_t slot = 0; slot < 4; ++slot) {
                std::string line;
                for (const VariableRefEntry* v : {&var::artefacts_weight_change, &var::artefact_weight_old,
                                                  &var::artefact_w_left, &var::aw_lerp_time, &var::aw_fill_timer,
                                                  &var::artefact_fillup_sound})
                    gametest::AddField(line, v->name, Rounded(script::Get(c, *v, slot)));
                run.harness.Report("slot " + std::to_string(slot) + " " + line);
            }
            int32_t fills = 0;
            for (const gameharness::SoundStart& s : run.harness.sounds) fills += s.sound == kFillSound;
            run.harness.Report("fill plays " + std::to_string(fills));
        };
        EXPECT_EQ(run.Run(first + 14),
                  "slot 0 artefacts_weight_change=0 artefact_weight_old=0.3 artefact_w_left=0.7"
                  " aw_lerp_time=0 aw_fill_timer=0 artefact_fillup_sound=-1\n"
                  "slot 1 artefacts_weight_change=0 artefact_weight_old=0.2 artefact_w_left=0.8"
                  " aw_lerp_time=0 aw_fill_timer=0 artefact_fillup_sound=-1\n"
                  "slot 2 artefacts_weight_change=1 artefact_weight_old=0 artefact_w_left=1"
                  " aw_lerp_time=0 aw_fill_timer=0 artefact_fillup_sound=-1\n"
                  "slot 3 artefacts_weight_change=1 artefact_weight_old=0 artefact_w_left=1"
                  " aw_lerp_time=0 aw_fill_timer=0 artefact_fillup_sound=-1\n"
                  "fill plays 2\n");
        EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
    }
}

// In a tournament and while paused the bar does not move.
TEST(GameWeightBar, NothingMovesInATournamentOrWhilePaused) {
    // The running level is the control: it shows that the same bar does move, so the zeros of the
    // other two cases mean something. After four steps its timer is 4/60 = 0.066667, while the
    // filler still stands at the time before the step, 0.3 * (3/60) / 0.18 = 0.083333.
    struct Case {
        const char* name;
        double tOn, paused;
        const char* expected;
    };
    const Case cases[] = {
        {"a running level", 0, 0,
         "artefacts_weight_change=1 aw_fill_timer=0.066667 aw_filler=0.083333"
         " aw_left_diff=0.3 aw_lerp_time/1.8=0.1 fills=1"},
        {"a tournament round", 1, 0,
         "artefacts_weight_change=1 aw_fill_timer=0 aw_filler=0 aw_left_diff=0 aw_lerp_time/1.8=0 fills=0"},
        {"paused", 0, 1,
         "artefacts_weight_change=1 aw_fill_timer=0 aw_filler=0 aw_left_diff=0 aw_lerp_time/1.8=0 fills=0"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        run.level.players = 2;
        run.level.tOn = tc.tOn;
        const int32_t first = run.enterFrame;
        run.setUp = [&run](int32_t, CInstance* c) {
            script::Set(c, var::story_ui_text, run.playerIds[0], 0);
            script::Set(c, var::story_ui_text, run.playerIds[1], 1);
            SetBar(c, 0, {0.5, 0.2, 0.8, 0}, 0);
        };
        // Set before the step, so that the bar's code already meets the pause in that step.
        run.beforeStep = [&tc](int32_t, CInstance*) { script::SetGlobal(var::paused, tc.paused); };
        run.afterStep = [&run, first](int32_t frame, CInstance* c) {
            if (frame != first + 3) return;
            std::string line;
            for (const VariableRefEntry* v : {&var::artefacts_weight_change, &var::aw_fill_timer, &var::aw_filler,
                                              &var::aw_left_diff})
                gametest::AddField(line, v->name, Rounded(script::Get(c, *v, 0)));
            // The gain of 0.3 lasts 0.18 seconds, which gives the 0.1 in the expected line.
            gametest::AddField(line, "aw_lerp_time/1.8", Rounded(script::Get(c, var::aw_lerp_time, 0) / 1.8));
            int32_t fills = 0;
            for (const gameharness::SoundStart& s : run.harness.sounds) fills += s.sound == kFillSound;
            run.harness.Report(gametest::AddField(line, "fills", std::to_string(fills)));
        };
        EXPECT_EQ(run.Run(first + 4), std::string(tc.expected) + "\n");
    }
}

}  // namespace weight_bar
