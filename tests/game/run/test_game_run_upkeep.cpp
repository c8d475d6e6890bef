// The running level's upkeep through the real start-up: the effect-limit
// window per dtr, the ambient loop, the daily texts, the tournament's box
// drops and the spear mode's cap on spears.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"

namespace run_upkeep {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;
namespace builtin = game::builtin;

// Drives four tables of cases through a real level start and compares what the steps did with each
// case's expected result. Each case gets a fresh LevelRun: its settings come first, then setUp
// puts globals and instances into a known state, beforeStep prepares a step, afterStep reads what
// the step left and reports it, and Run returns the reported lines as one text. Steps count from 1
// at enterFrame, so a step is frame - first + 1. The hooks hold references to locals of the loop
// body, so Run has to be called in the same pass that sets them.
constexpr int32_t kTitleChime = game::sound::snd_first_load_state_title_chime;
constexpr int32_t kAmbientSound = game::sound::snd_shop_ambience;
constexpr int32_t kSpear = game::object::o_spear;
constexpr int32_t kSpearShadow = game::object::o_spear_shadow;

// The six limits that have to be cleared together. The window test compares its tallies with a
// literal 6, so a limit added here needs that number changed as well.
const VariableRefEntry* const kLimits[] = {&var::destruct_limit,  &var::inv_frog_proj_limit, &var::acid_zit_die_limit,
                                           &var::unfreeze_limit,  &var::boulder_hit_limit,   &var::piranha_en_hit_limit};

// Creates the instance at depth 0 with c as both self and other, and hands back its id as a
// double, as the builtin returns it. Callers cast the id to int32_t before they look the instance
// up.
double Make(CInstance* c, int32_t object, double x = 0, double y = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, 0, object);
}

// ---------------------------------------------------------------------------
// Effect-limit window

struct LimitCase {
    const char* name;
    double dtr;
    std::set<int32_t> pausedSteps;  // steps (from 1) run with paused 1
    // Per step: the counter after it, or R when the six limits were cleared.
    const char* expected;
};

// The limits are raised to 7 again after every step, so each clearing shows
// in the step that made it; a paused step leaves window and limits alone.
TEST(GameRunUpkeep, TheEffectLimitsClearOnceTheWindowHasReachedFiveUnitsOfTheStepsFactor) {
    // The counter grows by dtr in each unpaused step, and the step that finds it at 5 or more
    // clears instead of adding. With dtr 2 it goes 2, 4, 6: 4 is still short of 5, so a third step
    // adds, and the fourth clears and shows R. With dtr 1 it stops exactly on 5, which already
    // counts as reached. Every row holds 13 tokens, one per step.
    const LimitCase cases[] = {
        {"dtr 1", 1, {}, "1 2 3 4 5 R 1 2 3 4 5 R 1"},
        {"dtr 2", 2, {}, "2 4 6 R 2 4 6 R 2 4 6 R 2"},
        {"dtr 0.5", 0.5, {}, "0.5 1 1.5 2 2.5 3 3.5 4 4.5 5 R 0.5 1"},
        {"dtr 1.5", 1.5, {}, "1.5 3 4.5 6 R 1.5 3 4.5 6 R 1.5 3 4.5"},
        {"dtr 3", 3, {}, "3 6 R 3 6 R 3 6 R 3 6 R 3"},
        {"paused steps stand still", 1, {3, 4, 5}, "1 2 2 2 2 3 4 5 R 1 2 3 4"},
    };
    for (const LimitCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        *run.dtr = tc.dtr;
        const int32_t first = run.enterFrame;
        auto raise = [] {
            for (const VariableRefEntry* v : kLimits) script::SetGlobal(*v, 7);
        };
        // Starts the window at 0 with all limits raised, so the first token depends on the first
        // step alone and not on what the start-up left in the counter.
        run.setUp = [raise](int32_t, CInstance* c) {
            script::Set(c, var::limits_frame_counter, 0);
            raise();
        };
        // Written before every step in both directions, so a pause ends by itself: with steps 3 to
        // 5 paused the counter stays at 2 and step 6 takes it to 3.
        run.beforeStep = [&tc, first](int32_t frame, CInstance*) {
            script::SetGlobal(var::paused, tc.pausedSteps.count(frame - first + 1) ? 1 : 0);
        };
        std::string line;
        run.afterStep = [&run, &line, raise, first](int32_t frame, CInstance* c) {
            // Frames before the entry would add tokens and shift the row against the expected one.
            if (frame < first) return;
            int32_t cleared = 0, raised = 0;
            for (const VariableRefEntry* v : kLimits) {
                cleared += script::Eq(script::GetGlobal(*v), 0);
                raised += script::Eq(script::GetGlobal(*v), 7);
            }
            const double counter = script::Get(c, var::limits_frame_counter);
            // R needs all six limits at 0 and the counter back at 0; a plain number needs all six
            // still at 7. A step that clears only some of them, or clears them without restarting
            // the counter, gives "mixed", which no row expects.
            std::string token = cleared == 6 && counter == 0 ? "R" : raised == 6 ? Num(counter) : "mixed";
            line += (line.empty() ? "" : " ") + token;
            // Has to come after the tallies above, or the clearing would be overwritten before it
            // is seen.
            raise();
            // Step 13 reports the whole row as a single line, so a failure shows the full
            // sequence.
            if (frame == first + 12) run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(first + 14), std::string(tc.expected) + "\n");
    }
}

// ---------------------------------------------------------------------------
// Ambient loop

struct AmbientCase {
    const char* name;
    // -1 stands for a level without an ambient sound.
    double levelAmbient;
    bool testPlaysFirst;     // the test starts a loop of it and names it in ambient
    int32_t stopAtStep = 0;  // the test stops the loop before this step (from 1)
    int32_t pausedUntil = 0; // steps 1 .. this run with paused 1
    // Each line starts with the frame, and the level is entered in frame 3, so step 3 shows as
    // frame 5. A play line holds sound, priority and loop; a gain line holds voice, gain and the
    // last argument of the call.
    const char* expected;
};

// Plays and gain changes after the entry (the title chime left out), the
// game's voice numbered from the first play of the level; ambient after the
// last step, as that number.
TEST(GameRunUpkeep, TheAmbientLoopStartsWhenNoneOfItPlaysAndIsLeftAloneWhileItDoes) {
    const AmbientCase cases[] = {
        {"no ambient sound", -1, false, 0, 0, "ambient 777\n"},
        {"starts at once at the sound volume", kAmbientSound, false, 0, 0,
         "3 play 39 20 1\n3 audio_sound_gain v0 0.4 0\nambient v0\n"},
        {"a playing loop keeps its voice and gain after a volume change", kAmbientSound, true, 0, 0,
         "3 play 39 20 1\nambient v0\n"},
        {"a stopped loop starts again in the next step", kAmbientSound, false, 3, 0,
         "3 play 39 20 1\n3 audio_sound_gain v0 0.4 0\n5 audio_stop_sound v0\n5 play 39 20 1\n"
         "5 audio_sound_gain v1 0.4 0\nambient v1\n"},
        {"nothing starts while paused", kAmbientSound, false, 0, 2,
         "5 play 39 20 1\n5 audio_sound_gain v0 0.4 0\nambient v0\n"},
    };
    for (const AmbientCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        const int32_t first = run.enterFrame;
        run.setUp = [&tc](int32_t, CInstance* c) {
            script::SetGlobal(var::snd_volume, 0.4);
            script::SetGlobal(var::level_ambient, tc.levelAmbient);
            // A marker that shows whether the step wrote ambient at all: without an ambient sound
            // it has to come out as 777 again.
            script::Set(c, var::ambient, 777);
            // This play falls in the entry frame, so it is the "3 play 39 20 1" line the case
            // expects. A second play line would mean the step started its own loop over the
            // running one.
            if (tc.testPlaysFirst)
                script::Set(c, var::ambient,
                            script::BuiltinReal(c, c, builtin::audio_play_sound, tc.levelAmbient, 20, 1));
        };
        run.beforeStep = [&tc, first](int32_t frame, CInstance* c) {
            const int32_t step = frame - first + 1;
            script::SetGlobal(var::paused, step <= tc.pausedUntil ? 1 : 0);
            // From step 2 the volume differs from the one the loop began with. The expected text
            // has no gain line for it, which is how the case shows that a loop already playing is
            // not adjusted.
            if (step == 2) script::SetGlobal(var::snd_volume, tc.testPlaysFirst ? 0.9 : 0.4);
            // Stops whichever voice ambient names at that moment, before the step runs. With
            // stopAtStep 3 the stop and the new play therefore both fall in frame 5.
            if (step == tc.stopAtStep) {
                script::Value r;
                script::Builtin(c, c, r, builtin::audio_stop_sound, script::Get(c, var::ambient));
            }
        };
        run.afterStep = [&run, first](int32_t frame, CInstance* c) {
            if (frame != first + 4) return;
            std::vector<std::string> lines;
            double firstVoice = -1;
            // Voice numbers depend on what played earlier, so they are reported relative to the
            // first voice named by a sound change since the entry. In the stop case the first loop
            // becomes v0 and its successor v1.
            for (const gameharness::BuiltinCall& ch : run.harness.soundChanges)
                if (ch.frame >= first && !ch.numbers.empty() && firstVoice < 0) firstVoice = ch.numbers[0];
            const double ambient = script::Get(c, var::ambient);
            // A loop that only the test started causes no sound change, so its voice has to be
            // taken from ambient itself. The bound keeps the marker 777 from being taken for a
            // voice.
            if (firstVoice < 0 && ambient >= 400000) firstVoice = ambient;
            auto voice = [&firstVoice](double v) {
                return v >= 400000 && firstVoice >= 0 ? "v" + Num(v - firstVoice) : Num(v);
            };
            // Plays and changes in frame order (a frame's play before its changes).
            for (int32_t f = first; f <= frame; ++f) {
                // Plays and changes are kept in two separate lists, so the order inside a frame is
                // set by these loops and not measured: stops first, then plays, then the other
                // changes. A restart thus reads as stop v0, play, gain v1. The expected texts rely
                // on this order.
                for (const gameharness::BuiltinCall& ch : run.harness.soundChanges)
                    if (ch.frame == f && ch.function == "audio_stop_sound")
                        run.harness.Report(std::to_string(f) + " " + ch.function + " " + voice(ch.numbers[0]));
                // The title chime belongs to the start-up and would otherwise appear among the
                // level's own plays.
                for (const gameharness::SoundStart& s : run.harness.sounds)
                    if (s.frame == f && s.sound != kTitleChime)
                        run.harness.Report(std::to_string(f) + " play " + std::to_string(s.sound) + " " +
                                           Num(s.priority) + " " + (s.loop ? "1" : "0"));
                for (const gameharness::BuiltinCall& ch : run.harness.soundChanges)
                    if (ch.frame == f && ch.function != "audio_stop_sound") {
                        std::string line = std::to_string(f) + " " + ch.function + " " + voice(ch.numbers[0]);
                        // Starts at 1 because the first number is the voice, already written in
                        // its relative form.
                        for (size_t k = 1; k < ch.numbers.size(); ++k) line += " " + Num(ch.numbers[k]);
                        run.harness.Report(line);
                    }
            }
            run.harness.Report("ambient " + voice(ambient));
        };
        EXPECT_EQ(run.Run(first + 6), tc.expected);
    }
}

// ---------------------------------------------------------------------------
// Daily texts

struct DailyCase {
    const char* name;
    double tOn, levelend, dailyWin;
    bool paused;
    double score;
    // True for the rows where nothing holds the texts back; each other row changes one condition
    // of the first row, so a failure names the condition that was ignored.
    bool follows;  // the texts take the clock and the score
};

TEST(GameRunUpkeep, TheDailyTextsTakeTheClockAndTheScoreOnlyWhileARunLevelGoesOn) {
    const DailyCase cases[] = {
        {"a running level", 0, 0, 0, false, 1250, true},
        {"a fractional score", 0, 0, 0, false, 12.5, true},
        {"a tournament round", 1, 0, 0, false, 1250, false},
        {"an ended level", 0, 1, 0, false, 1250, false},
        {"a won daily run", 0, 0, 1, false, 1250, false},
        {"paused", 0, 0, 0, true, 1250, false},
    };
    for (const DailyCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        run.level.players = 2;  // a round goes on with two players alive
        run.level.tOn = tc.tOn;
        run.level.run = 2;
        const int32_t first = run.enterFrame;
        run.setUp = [&tc](int32_t, CInstance* c) {
            // Two different marker texts, so that an untouched text can be told from one the step
            // wrote, and a swap of the two would show.
            script::Value keep("kept time"), keep2("kept score");
            script::Write(c, var::daily_time_text.slot, keep.Get());
            script::Write(c, var::daily_score_text.slot, keep2.Get());
            script::Set(c, var::daily_score, tc.score);
            script::Set(c, var::daily_win, tc.dailyWin);
            script::SetGlobal(var::levelend, tc.levelend);
            script::Value clock("00:01:02");
            script::WriteGlobal(var::game_time.slot, clock.Get());
        };
        run.beforeStep = [&tc](int32_t, CInstance*) {
            // Both flags are written again before each step, so the step under test starts with
            // the case's values even if an earlier step changed them.
            script::SetGlobal(var::paused, tc.paused ? 1 : 0);
            script::SetGlobal(var::levelend, tc.levelend);
        };
        run.afterStep = [&run, first](int32_t frame, CInstance* c) {
            if (frame != first + 1) return;
            script::Value time, score, clock, number, raw;
            script::Read(c, var::daily_time_text.slot, *time);
            script::Read(c, var::daily_score_text.slot, *score);
            // The clock is read back after the step instead of being compared with the text given
            // in setUp, so the check still holds if the clock moves on in between.
            script::ReadGlobal(var::game_time.slot, *clock);
            script::Read(c, var::daily_score.slot, *raw);
            // The score goes through the game's own string conversion, so the fractional case does
            // not depend on how many decimals that conversion writes.
            script::Builtin(c, c, number, builtin::string, raw);
            auto text = [](const script::Value& v) {
                const char* t = v.Get().GetStringText();
                return t ? std::string(t) : "not a text";
            };
            const std::string t = text(time), s = text(score);
            // "kept" needs both markers intact and "follows" needs both texts renewed. If only one
            // of them changed, the last branch prints the two texts, and the comparison fails with
            // them in view.
            run.harness.Report(t == "kept time" && s == "kept score" ? "kept"
                               : t == text(clock) && s == " / " + text(number)
                                   ? "follows"
                                   : "time '" + t + "' score '" + s + "'");
            run.harness.Report("score text '" + s + "'");
        };
        const std::string report = run.Run(first + 3);
        // Only the first line carries the verdict; the second holds the score text for the literal
        // check below.
        const std::string lead = report.substr(0, report.find('\n'));
        EXPECT_EQ(lead, tc.follows ? "follows" : "kept") << report;
        // The comparison in afterStep builds its text with the same conversion, so one whole score
        // is also pinned to a literal.
        if (tc.follows && tc.score == 1250) {
            EXPECT_NE(report.find("score text ' / 1250'"), std::string::npos) << report;
        }
    }
}

// ---------------------------------------------------------------------------
// Tournament box drops

struct BoxCase {
    const char* name;
    double maxBoxes;
    double levelStart = 1, levelend = 0;
    bool generator = true;
    double tOn = 1;
    // Per step from 1: the drops made, boxes, can_drop, each o_tournament_boxes'
    // delta_alarm[0] (the test sets them to 5 before every step and can_drop
    // to 1 before steps 4 and 7: the cooldown's end), read once the boxes'
    // own End Step has counted that step off.
    const char* expected;
};

TEST(GameRunUpkeep, TournamentBoxesDropOneAtATimeWithACooldownBeforeEachButTheLast) {
    // 5 counted off once reads 4, so 119 means the step itself set the alarm to 120. With three
    // boxes the drops in steps 1 and 4 do so, while the third, in step 7, leaves 4 because no drop
    // follows it. With one box the first is already the last: can_drop, set to 1 again before step
    // 4, then stays 1 because nothing uses it up.
    const BoxCase cases[] = {
        {"three boxes", 3, 1, 0, true, 1,
         "1: drops 1 boxes 1 can 0 alarms 119 119|2: drops 1 boxes 1 can 0 alarms 4 4|"
         "3: drops 1 boxes 1 can 0 alarms 4 4|4: drops 2 boxes 2 can 0 alarms 119 119|"
         "5: drops 2 boxes 2 can 0 alarms 4 4|6: drops 2 boxes 2 can 0 alarms 4 4|"
         "7: drops 3 boxes 3 can 0 alarms 4 4|8: drops 3 boxes 3 can 0 alarms 4 4|"},
        {"one box sets no cooldown", 1, 1, 0, true, 1,
         "1: drops 1 boxes 1 can 0 alarms 4 4|2: drops 1 boxes 1 can 0 alarms 4 4|"
         "3: drops 1 boxes 1 can 0 alarms 4 4|4: drops 1 boxes 1 can 1 alarms 4 4|"
         "5: drops 1 boxes 1 can 1 alarms 4 4|6: drops 1 boxes 1 can 1 alarms 4 4|"
         "7: drops 1 boxes 1 can 1 alarms 4 4|8: drops 1 boxes 1 can 1 alarms 4 4|"},
        {"no boxes", 0, 1, 0, true, 1, ""},
        {"before the countdown's end", 3, 0, 0, true, 1, ""},
        {"after the round's end", 3, 1, 1, true, 1, ""},
        {"without a level generator", 3, 1, 0, false, 1, ""},
        {"outside a tournament", 3, 1, 0, true, 0, ""},
    };
    for (const BoxCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        run.level.players = 3;  // the round goes on: more than one is alive
        run.level.tOn = tc.tOn;
        run.level.countdown = 6;
        const int32_t first = run.enterFrame;
        int32_t drops = 0;
        // Counts only calls made on the running level's controller without arguments, so a drop
        // run by another instance does not pass for one of its own.
        run.harness.WatchScript(game::row::BoxDrop, [&drops](CInstance* self, CInstance*, int argc, ScriptValue**) {
            if (runstatetest::Controller() == self && argc == 0) ++drops;
        });
        std::vector<double> boxObjects;
        run.setUp = [&tc, &boxObjects](int32_t, CInstance* c) {
            if (tc.generator) Make(c, game::object::o_LevelGenerator);
            // Two instances, so the expected pairs of alarms show that the cooldown reaches both
            // and not just the first one found.
            boxObjects = {Make(c, game::object::o_tournament_boxes), Make(c, game::object::o_tournament_boxes)};
            script::SetGlobal(var::max_boxes, tc.maxBoxes);
            script::SetGlobal(var::boxes, 0);
            script::SetGlobal(var::can_drop, 1);
            script::SetGlobal(var::box_cooldown, 2);
        };
        run.beforeStep = [&tc, &boxObjects, first](int32_t frame, CInstance*) {
            const int32_t step = frame - first + 1;
            // Written before every step, so each begins with the case's values whatever the
            // start-up or the previous step made of them.
            script::SetGlobal(var::level_start, tc.levelStart);
            script::SetGlobal(var::levelend, tc.levelend);
            for (double id : boxObjects) script::SetOf(int32_t(id), var::delta_alarm, 5, 0);
            if (step == 4 || step == 7) script::SetGlobal(var::can_drop, 1);
        };
        std::string line;
        run.afterStep = [&run, &line, &drops, &boxObjects, first](int32_t frame, CInstance*) {
            if (frame < first) return;
            const int32_t step = frame - first + 1;
            // Nothing is written until a drop was made or boxes has left 0. The cases that must
            // not drop therefore end in "none", which also stands for their empty expected text.
            if (drops > 0 || script::Ne(script::GetGlobal(var::boxes), 0)) {
                line += std::to_string(step) + ": drops " + std::to_string(drops) + " boxes " +
                        Num(script::GetGlobal(var::boxes)) + " can " + Num(script::GetGlobal(var::can_drop)) +
                        " alarms";
                for (double id : boxObjects) line += " " + Num(script::GetOf(int32_t(id), var::delta_alarm, 0));
                line += "|";
            }
            if (step == 8) run.harness.Report(line.empty() ? "none" : line);
        };
        const std::string expected = *tc.expected ? tc.expected : "none";
        EXPECT_EQ(run.Run(first + 9), expected + "\n");
    }
}

// ---------------------------------------------------------------------------
// The spear cap

struct SpearCase {
    const char* name;
    double tournament;
    // lives, holds and flying are parallel lists: lives and holds need one entry per slot, and the
    // length of lives also sets the number of players. A 0 in flying is a resting spear.
    std::vector<double> lives;     // per slot
    std::vector<double> holds;     // got_spear per slot
    std::vector<double> flying;    // bullet_speed per spear
    uint32_t seed;
    // Removed spears by their index in `flying`, in removal order.
    std::vector<int32_t> removed;
};

TEST(GameRunUpkeep, TheSpearCapRemovesOneRestingSpearPerStepUntilNoMoreLieAboutThanLivingPlayers) {
    // Spears in flight and spears held both count against the number of living players, but only a
    // resting one is removed. In the second case two flying, one resting and one held make 4 for
    // three living, so the resting spear, index 1, has to go. In the fourth case five resting
    // spears for three living lose two. Where an index is given, it is the only resting spear, so
    // the result does not hang on the seed.
    const SpearCase cases[] = {
        {"three living, one holder, three resting spears", 4, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}, 11, {-1}},
        {"two spears in flight wait", 4, {1, 1, 1}, {0, 1, 0}, {5, 0, 6}, 12, {1}},
        {"two in flight, another seed", 4, {1, 1, 1}, {0, 1, 0}, {5, 6, 0}, 29, {2}},
        {"five resting spears for three living", 4, {1, 1, 1}, {0, 0, 0}, {0, 0, 0, 0, 0}, 13, {-1, -1}},
        {"two living, no holder", 4, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}, 14, {-1}},
        {"no spears", 4, {1, 1, 1}, {0, 1, 0}, {}, 15, {}},
        {"not the spear mode", 3, {1, 1, 1}, {0, 1, 0}, {0, 0, 0, 0}, 16, {}},
    };
    for (const SpearCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        LevelRun run;
        run.harness.SetSeed(tc.seed);
        run.level.players = int32_t(tc.lives.size());
        run.level.tOn = 1;
        run.level.countdown = 6;
        const int32_t first = run.enterFrame;
        struct Spear {
            double id, shadow, x, y;
        };
        std::vector<Spear> spears;
        // What the steps so far removed and made.
        size_t destroyedBefore = 0, createdBefore = 0;
        run.setUp = [&tc, &run, &spears](int32_t, CInstance* c) {
            script::SetGlobal(var::tournament, tc.tournament);
            for (size_t k = 0; k < tc.lives.size(); ++k) {
                CInstance* p = run.PlayerIn(int32_t(k));
                if (!p) continue;
                script::Set(p, var::player_lives, tc.lives[k]);
                script::Set(p, var::got_spear, tc.holds[k]);
                // A player without lives is dead already, as its creation
                // leaves it: its death's first step makes nothing here, and
                // its skull marker lies where it fell.
                if (tc.lives[k] == 0) {
                    script::Set(p, var::die_first_frame, 0);
                    script::Set(p, var::skull_spawned, 1);
                }
            }
            for (size_t k = 0; k < tc.flying.size(); ++k) {
                // Neighbours lie 40 apart across and 7 down, so a puff within 2 of a spear's place
                // can belong to that spear alone.
                const double x = 100 + 40 * double(k), y = 60 + 7 * double(k);
                // The start position is kept beside the ids because the spear can no longer be
                // asked for it once it has been removed.
                Spear s{Make(c, kSpear, x, y), Make(c, kSpearShadow, x, y + 4), x, y};
                script::SetOf(int32_t(s.id), var::bullet_speed, tc.flying[k]);
                // Links the spear to its shadow by id; the test expects both to go in the same
                // step.
                script::SetOf(int32_t(s.id), var::shadow, s.shadow);
                spears.push_back(s);
            }
        };
        run.beforeStep = [&run, &destroyedBefore, &createdBefore](int32_t, CInstance*) {
            // The harness lists keep growing over the run, so their sizes before the step mark
            // where this step's own entries begin.
            destroyedBefore = run.harness.destroyed.size();
            createdBefore = run.harness.created.size();
        };
        run.afterStep = [&run, &spears, &destroyedBefore, &createdBefore, first](int32_t frame, CInstance*) {
            if (frame < first) return;
            // What this step removed and made.
            std::vector<int32_t> gone;
            for (size_t k = destroyedBefore; k < run.harness.destroyed.size(); ++k)
                gone.push_back(run.harness.destroyed[k].id);
            // -2 means that something went but it was none of the spears. It is kept apart from
            // -1, which the table uses for any resting spear.
            int32_t removed = -2;
            for (size_t k = 0; k < spears.size(); ++k)
                for (int32_t id : gone)
                    if (id == int32_t(spears[k].id)) removed = int32_t(k);
            // Reports once, in step 10, and runs after a removal's line on both paths, so the
            // count of spears left comes last in the report.
            auto reportLeft = [&run, &spears, frame, first] {
                if (frame != first + 9) return;
                int32_t left = 0;
                for (const Spear& s : spears) left += InstanceHash::Find(int32_t(s.id)) != nullptr;
                run.harness.Report("left " + std::to_string(left));
            };
            if (gone.empty()) return reportLeft();
            std::string line = "step " + std::to_string(frame - first + 1) + " spear " + std::to_string(removed);
            if (removed >= 0) {
                const Spear& s = spears[size_t(removed)];
                // Exactly two instances may go, the spear and its own shadow, in either order. A
                // third one, such as a second spear in the same step, gives the other text and
                // fails the check below.
                const bool shadowGone = gone.size() == 2 && (gone[0] == int32_t(s.shadow) || gone[1] == int32_t(s.shadow));
                line += shadowGone ? " with its shadow" : " other instances gone " + std::to_string(gone.size());
                int32_t puffs = 0, near = 0, atDepth = 0, others = 0;
                for (size_t k = createdBefore; k < run.harness.created.size(); ++k) {
                    const gameharness::InstanceRecord& made = run.harness.created[k];
                    if (made.object != game::object::o_smoke) {
                        ++others;
                        continue;
                    }
                    ++puffs;
                    const double px = script::GetOf(made.id, var::x), py = script::GetOf(made.id, var::y);
                    // A puff has to lie within 2 of the spear on both axes and on whole
                    // coordinates; one that misses either condition is counted as far.
                    near += std::fabs(px - s.x) <= 2 && std::fabs(py - s.y) <= 2 && px == std::floor(px) &&
                            py == std::floor(py);
                    atDepth += script::Eq(script::GetOf(made.id, var::depth), -999);
                }
                // Either 3 or 5 puffs are accepted. Any other count is written out, and so are
                // stray puffs, a wrong depth and other objects made, so the line itself says what
                // was off.
                line += (puffs == 3 || puffs == 5 ? " puffs ok" : " puffs " + std::to_string(puffs)) +
                        (near == puffs ? std::string() : " far " + std::to_string(puffs - near)) +
                        (atDepth == puffs ? std::string() : " depth wrong") +
                        (others ? " made others " + std::to_string(others) : std::string());
            }
            run.harness.Report(line);
            reportLeft();
        };
        const std::string report = run.Run(first + 10);
        // One line per removal, then what is left; -1 in the table: any resting spear.
        std::vector<std::string> lines;
        for (size_t at = 0; at < report.size();) {
            const size_t end = report.find('\n', at);
            lines.push_back(report.substr(at, end - at));
            at = end + 1;
        }
        // An assertion that ends the test, because the checks below index lines by the table's
        // entries and read the last one.
        ASSERT_EQ(lines.size(), tc.removed.size() + 1) << report;
        std::set<std::string> removedSpears;
        for (size_t k = 0; k < tc.removed.size(); ++k) {
            const std::string& l = lines[k];
            EXPECT_NE(l.find(" with its shadow puffs ok"), std::string::npos) << l;
            EXPECT_EQ(l.find(" far"), std::string::npos) << l;
            EXPECT_EQ(l.find(" made others"), std::string::npos) << l;
            // Cuts out the index between " spear " and " with": "step 1 spear 2 with its shadow"
            // gives "2". The 7 is the length of " spear ".
            const std::string which = l.substr(l.find(" spear ") + 7, l.find(" with") - l.find(" spear ") - 7);
            if (tc.removed[k] >= 0) {
                EXPECT_EQ(which, std::to_string(tc.removed[k])) << l;
            } else {
                // With several resting spears any of them may be chosen, so only its having been
                // at rest is checked.
                EXPECT_EQ(tc.flying.at(size_t(std::stoi(which))), 0) << l;
            }
            removedSpears.insert(which);
        }
        // A set drops repeats, so an equal size proves that each removal took a different spear.
        EXPECT_EQ(removedSpears.size(), tc.removed.size()) << report;
        // Confirms by looking the spears up that nothing else vanished: five spears less two
        // removals must leave 3.
        EXPECT_EQ(lines.back(), "left " + std::to_string(tc.flying.size() - tc.removed.size())) << report;
        // With an excess of resting spears one goes in each step from the first.
        if (!tc.removed.empty() && tc.removed[0] < 0) {
            EXPECT_EQ(lines[0].substr(0, 7), "step 1 ") << report;
        }
        // The second removal has to come in the very next step, which shows one spear per step
        // instead of both at once or a pause between them.
        if (tc.removed.size() == 2) {
            EXPECT_EQ(lines[1].substr(0, 7), "step 2 ") << report;
        }
    }
}

}  // namespace run_upkeep
