// The end credits and the main menu's credits page on the generated game
// through the real start-up: the credits made in a finished run's level as
// the closing scene makes them, their pages' times at two frame rates and
// under a pause, the action key in each of their states through the run
// state, and what each page draws; the menu's sections, their advances and
// their layout in the real credits window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace credits_test {

namespace var = game::var;
namespace builtin = game::builtin;
using gameharness::DrawCall;

constexpr int32_t kCredits = game::object::o_end_credits;
constexpr int32_t kMusic = game::object::o_music;
constexpr int32_t kMenu = game::object::o_MainMenuGenerator;
constexpr double kCreditsDepth = -14995;
constexpr int32_t kCreditsTrack = 893;

std::string N(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", d + 0.0);
    return text;
}

CInstance* Credits() { return gametest::First(kCredits); }

// The credits as the closing scene makes them: at the room's origin, in front.
double MakeCredits(CInstance* c) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, kCreditsDepth, kCredits);
}

// What the timeline is made of, read between frames.
struct Snapshot {
    double stage = 0, show = 0, fadeIn = 0, fadeOut = 0, alpha = 0, alarm0 = 0, alarm1 = 0, levelend = 0,
           musicFadeOut = 0;
    static Snapshot Of(CInstance* e) {
        using script::Get;
        Snapshot s;
        s.stage = Get(e, var::stage);
        s.show = Get(e, var::show);
        s.fadeIn = Get(e, var::fade_in);
        s.fadeOut = Get(e, var::fade_out);
        s.alpha = Get(e, var::alpha);
        s.alarm0 = Get(e, var::delta_alarm, 0);
        s.alarm1 = Get(e, var::delta_alarm, 1);
        s.levelend = script::GetGlobal(var::levelend);
        s.musicFadeOut = script::GetGlobal(var::music_fade_out);
        return s;
    }
    // The instance's own part.
    std::string Own() const {
        return "stage " + N(stage) + " show " + N(show) + " in " + N(fadeIn) + " out " + N(fadeOut) + " alpha " +
               N(alpha) + " alarms " + N(alarm0) + " " + N(alarm1);
    }
    std::string Line() const { return Own() + " levelend " + N(levelend) + " fade " + N(musicFadeOut); }
};

// A finished run's level (the_end 1) in which the credits are made before
// frame `enterFrame`; `each` sees the credits after every End Step, counted
// from 1 for the frame they were made in.
struct CreditsRun : runstatetest::LevelRun {
    std::function<void(int32_t endStep, CInstance* credits)> each;
    std::function<void(int32_t endStep, CInstance* credits, CInstance* controller)> beforeEndStep;
    bool withMusic = true;
    int32_t made = -1;

    explicit CreditsRun(double dtr = 1) {
        *this->dtr = dtr;
        // The credits step before the controller: they too step at the test's frame rate.
        harness.WatchEvent(game::event::o_end_credits_Step_0,
                           [held = this->dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t frame, CInstance* c) {
            script::SetGlobal(var::the_end, 1);
            if (!withMusic) gametest::DestroyAll(c, kMusic);
            MakeCredits(c);
            made = frame;
        };
        beforeStep = [this](int32_t frame, CInstance* c) {
            CInstance* e = Credits();
            if (made < 0 || !e) return;
            if (frame > made && each) each(frame - made, e);
            if (beforeEndStep) beforeEndStep(frame - made + 1, e, c);
        };
    }
    // The end step the given one of the Part's times (seconds after the
    // credits were made) falls in, at this run's frame rate: the first page's
    // wait counts from the End Step the credits were made in; every later
    // time comes one End Step sooner, since the first page's hold is counted
    // once in the End Step that set it.
    int32_t EndStepAt(double seconds) const {
        const double steps = seconds * 60 / *dtr;
        return int32_t(std::lround(seconds == 4 ? steps : steps - 1));
    }
};

// ---------------------------------------------------------------------------
// The timeline

// Each page's times, from the start of its showing to the start of its fade-out.
constexpr double kPageTimes[13][2] = {{4, 10},      {10.5, 16.5}, {17, 23},   {23.5, 29.5}, {30, 36},
                                      {36.5, 45.5}, {46, 52},     {52.5, 61.5}, {62, 71},  {71.5, 80.5},
                                      {81, 90},     {90.5, 96.5}, {97, 103}};
constexpr double kEnd = 104;

// At full speed and at half the frame rate: four seconds of black, page 0 at
// once at full alpha, every later page fading in and out in ten steps (five
// at dtr 2) at the times of the sequence, and 104 seconds after the start
// the level's end and the music's fade; the credits track is asked for once,
// to play once, and after the end nothing changes.
TEST(EndCreditsTimeline, ThePagesComeAndGoAtTheirTimesAtEachFrameRate) {
    for (double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + N(dtr));
        CreditsRun run(dtr);
        std::string changes, fades, after;
        Snapshot last;
        int32_t endStep = -1;
        const int32_t quiet = int32_t(120 / dtr);  // End Steps watched after the end
        run.each = [&](int32_t k, CInstance* e) {
            const Snapshot s = Snapshot::Of(e);
            if (k == 1) {
                run.harness.Report("made = " + s.Line() + " track " + N(script::GetGlobal(var::music_track)) +
                                   " change " + N(script::GetGlobal(var::change_music)));
            } else {
                if (s.show != last.show || s.stage != last.stage)
                    changes += " " + std::to_string(k) + ":" + N(s.stage) + (s.show > 0.5 ? "+" : "-");
                if (s.levelend != last.levelend) {
                    changes += " " + std::to_string(k) + ":end" + N(s.musicFadeOut);
                    run.harness.Report("end = levelend " + N(s.levelend) + " fade " + N(s.musicFadeOut));
                    endStep = k;
                }
            }
            // The fades around page 0's end and page 1's start.
            const int32_t out = run.EndStepAt(kPageTimes[0][1]), in = run.EndStepAt(kPageTimes[1][0]);
            if (k > out && k <= out + int32_t(11 / dtr)) fades += " " + N(s.alpha) + (s.fadeOut > 0.5 ? "v" : "");
            if (k == in) fades += " |";
            if (k > in && k <= in + int32_t(11 / dtr)) fades += " " + N(s.alpha) + (s.fadeIn > 0.5 ? "^" : "");
            // After the end the credits stay as they are (the music player
            // lets go of its fade once the track is silent).
            if (endStep > 0 && k > endStep) {
                if (k == endStep + 1) after = s.Own();
                else if (s.Own() != last.Own() && after.rfind("changed", 0) != 0)
                    after = "changed at " + std::to_string(k) + ": " + s.Own();
                if (k == endStep + quiet) {
                    int32_t plays = 0, loops = 0;
                    for (const gameharness::SoundStart& p : run.harness.sounds)
                        if (p.sound == kCreditsTrack) ++plays, loops += p.loop ? 1 : 0;
                    run.harness.Report("changes =" + changes);
                    run.harness.Report("fades =" + fades);
                    run.harness.Report("after = " + after);
                    run.harness.Report("track plays = " + std::to_string(plays) + " looped " + std::to_string(loops));
                    run.harness.FinishAfterThisFrame();
                }
            }
            last = s;
        };
        std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(int32_t(6400 / dtr)));

        std::string expected;
        for (int32_t page = 0; page < 13; ++page) {
            expected += " " + std::to_string(run.EndStepAt(kPageTimes[page][0])) + ":" + std::to_string(page) + "+";
            expected += " " + std::to_string(run.EndStepAt(kPageTimes[page][1])) + ":" + std::to_string(page) + "-";
        }
        expected += " " + std::to_string(run.EndStepAt(kEnd)) + ":end1";
        EXPECT_EQ(" " + lines["changes"], expected);
        EXPECT_EQ(lines["made"], "stage 0 show 0 in 0 out 0 alpha 0 alarms " + N(240 - dtr) +
                                     " 0 levelend 0 fade 0 track 893 change 0");
        EXPECT_EQ(" " + lines["fades"], dtr == 1 ? " 0.9v 0.8v 0.7v 0.6v 0.5v 0.4v 0.3v 0.2v 0.1v 0 0 | 0.1^ 0.2^ 0.3^ 0.4^ 0.5^ "
                                    "0.6^ 0.7^ 0.8^ 0.9^ 1 1"
                                  : " 0.8v 0.6v 0.4v 0.2v 0 | 0.2^ 0.4^ 0.6^ 0.8^ 1");
        EXPECT_EQ(lines["after"], "stage 12 show 0 in 0 out 0 alpha 0 alarms 0 0");
        EXPECT_EQ(lines["end"], "levelend 1 fade 1");
        EXPECT_EQ(lines["track plays"], "1 looped 0");
    }
}

// A pause in the middle of page 1's fade-in holds its alpha and parks both
// timers for as long as it lasts; once it is over the page fades in on from
// where it stood and every later time comes that much later.
TEST(EndCreditsTimeline, APauseHoldsTheAlphaAndEveryTimerForItsLength) {
    constexpr int32_t kFrom = 634, kLength = 100;  // the End Steps paused
    CreditsRun run;
    std::string changes, held, resumed;
    Snapshot last;
    run.beforeEndStep = [&](int32_t k, CInstance*, CInstance*) {
        script::SetGlobal(var::paused, k >= kFrom && k < kFrom + kLength ? 1 : 0);
    };
    run.each = [&](int32_t k, CInstance* e) {
        const Snapshot s = Snapshot::Of(e);
        if (k > 1 && (s.show != last.show || s.stage != last.stage))
            changes += " " + std::to_string(k) + ":" + N(s.stage) + (s.show > 0.5 ? "+" : "-");
        if (k == kFrom - 1 || k == kFrom || k == kFrom + kLength / 2 || k == kFrom + kLength - 1)
            held += " " + std::to_string(k) + ": alpha " + N(s.alpha) + " alarms " + N(s.alarm0) + " " + N(s.alarm1);
        if (k >= kFrom + kLength && k < kFrom + kLength + 7) resumed += " " + N(s.alpha);
        if (k == 1200) {
            run.harness.Report("changes =" + changes);
            run.harness.Report("held =" + held);
            run.harness.Report("resumed =" + resumed);
            run.harness.FinishAfterThisFrame();
        }
        last = s;
    };
    std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(1300));
    // Page 1 shows from End Step 629 and fades in 0.1 a step: 0.4 when the pause comes.
    EXPECT_EQ(lines["held"], "633: alpha 0.4 alarms 0 356 634: alpha 0.4 alarms -1 -1 684: alpha 0.4 alarms -1 -1 "
                             "733: alpha 0.4 alarms -1 -1");
    EXPECT_EQ(lines["resumed"], "0.5 0.6 0.7 0.8 0.9 1 1");
    EXPECT_EQ(lines["changes"], "240:0+ 599:0- 629:1+ " + std::to_string(989 + kLength) + ":1- " +
                                    std::to_string(1019 + kLength) + ":2+");
}

// With no music player when they are made the credits ask for track 0, and
// still for a change of track; their pages come all the same.
TEST(EndCreditsTimeline, WithoutAMusicPlayerTheTrackAskedForIsNone) {
    CreditsRun run;
    run.withMusic = false;
    run.each = [&](int32_t k, CInstance* e) {
        if (k == 1)
            run.harness.Report("made = track " + N(script::GetGlobal(var::music_track)) + " change " +
                               N(script::GetGlobal(var::change_music)) + " players " +
                               N(double(gameharness::LiveInstances(kMusic).size())));
        if (k == 241) {
            run.harness.Report("page = " + Snapshot::Of(e).Own());
            run.harness.FinishAfterThisFrame();
        }
    };
    std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(400));
    EXPECT_EQ(lines["made"], "track 0 change 1 players 0");
    EXPECT_EQ(lines["page"], "stage 0 show 1 in 0 out 0 alpha 1 alarms 0 358");
}

// ---------------------------------------------------------------------------
// The action key, passed on by the run state while the run is finished for
// good: the running timer runs out in the next End Step.

struct KeyCase {
    const char* name;
    double theEnd;
    Snapshot state;  // set on the credits before the press (timers included)
    bool keepWait;   // the credits' own wait before page 0 is left running
    std::string pressed;  // the credits after the press's frame
    std::string next;     // the next changes, End Steps counted from the press's
};

TEST(EndCreditsKey, TheActionKeyActsOnEachStateAsItsTableSays) {
    const std::vector<KeyCase> cases = {
        {"waiting: page 0 at once, with its full hold", 1, {}, true,
         "stage 0 show 1 in 0 out 0 alpha 1 alarms 0 359 levelend 0 fade 0", " 359:0- 389:1+"},
        {"showing, in the middle of its fade-in: the fade-out starts at once", 1,
         {3, 1, 1, 0, 0.5, 0, 200, 0, 0}, false,
         "stage 3 show 0 in 0 out 1 alpha 0.6 alarms 0 30 levelend 0 fade 0", " 30:4+ 390:4-"},
        {"gap: it starts over, so the next page comes later", 1, {3, 0, 0, 0, 0, 0, 10, 0, 0}, false,
         "stage 3 show 0 in 0 out 1 alpha 0 alarms 0 30 levelend 0 fade 0", " 30:4+ 390:4-"},
        {"the gap after the last page starts over at its second", 1, {12, 0, 0, 0, 0, 0, 20, 0, 0}, false,
         "stage 12 show 0 in 0 out 1 alpha 0 alarms 0 60 levelend 0 fade 0", " 60:end"},
        {"ended: a second later the end once more", 1, {12, 0, 0, 0, 0, 0, 0, 0, 0}, false,
         "stage 12 show 0 in 0 out 1 alpha 0 alarms 0 60 levelend 0 fade 0", " 60:end"},
        {"a run not finished: nothing", 0, {3, 1, 0, 0, 1, 0, 200, 0, 0}, false,
         "stage 3 show 1 in 0 out 0 alpha 1 alarms 0 199 levelend 0 fade 0", " 199:3- 229:4+"},
    };
    for (const KeyCase& kc : cases) {
        SCOPED_TRACE(kc.name);
        CreditsRun run;
        constexpr int32_t kPress = 61;  // the End Step of the press's frame
        std::string next;
        Snapshot last;
        // The state is set just before the press's frame.
        run.beforeEndStep = [&](int32_t k, CInstance* e, CInstance*) {
            if (k != kPress) return;
            script::SetGlobal(var::the_end, kc.theEnd);
            if (kc.keepWait) return;
            using script::Set;
            const Snapshot& s = kc.state;
            Set(e, var::stage, s.stage);
            Set(e, var::show, s.show);
            Set(e, var::fade_in, s.fadeIn);
            Set(e, var::fade_out, s.fadeOut);
            Set(e, var::alpha, s.alpha);
            Set(e, var::delta_alarm, s.alarm0, 0);
            Set(e, var::delta_alarm, s.alarm1, 1);
            script::SetGlobal(var::levelend, s.levelend);
            script::SetGlobal(var::music_fade_out, s.musicFadeOut);
        };
        run.Press(run.enterFrame + kPress - 1, 0, var::key_action);
        run.each = [&](int32_t k, CInstance* e) {
            const Snapshot s = Snapshot::Of(e);
            const int32_t since = k - kPress;  // End Steps after the press's
            if (since == 0) run.harness.Report("pressed = " + s.Line());
            if (since > 0 && (s.show != last.show || s.stage != last.stage))
                next += " " + std::to_string(since) + ":" + N(s.stage) + (s.show > 0.5 ? "+" : "-");
            if (since > 0 && s.levelend > 0.5 && last.levelend < 0.5) next += " " + std::to_string(since) + ":end";
            if (since == 400) {
                run.harness.Report("next =" + next);
                run.harness.FinishAfterThisFrame();
            }
            last = s;
        };
        std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(800));
        EXPECT_EQ(lines["pressed"], kc.pressed);
        EXPECT_EQ(" " + lines["next"], kc.next);
    }
}

}  // namespace credits_test
