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
#include "game/GameMediaRefs.h"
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
constexpr int32_t kCreditsTrack = game::sound::snd_music_credits;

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
    // The end step the given one of the credits' times (seconds after the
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

// ---------------------------------------------------------------------------
// The pages

constexpr double kLight = 220 * 65793.0, kDark = 136 * 65793.0;  // the greys of the texts
constexpr double kWhite = 16777215;

// A text as the records hold it, its line breaks written back as "#".
std::string Hashed(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "#");
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "#");
    return text;
}

// The credits' draws of a frame, one word each: "rect" for the backdrop,
// "clear", "surface" for the page shown; a text as its kind and place: D a
// dark heading (font 0), L a light name (font 2), T a light text alone (font
// 0), W a long light text broken at 460 (font 0); "@alpha" after a text or
// the surface drawn at another alpha than 1, "?" after anything drawn where
// the page does not go.
std::string PageDraws(const gameharness::GameHarness& h, int32_t frame, CInstance* e,
                      std::vector<std::string>* texts = nullptr) {
    const double page = script::Get(e, var::credits_surf);
    std::string out;
    for (const DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != e->id) continue;
        const bool onPage = script::Eq(d.target, page);
        std::string word;
        const auto at = [&d](size_t i) { return i < d.numbers.size() ? N(d.numbers[i]) : std::string("-"); };
        if (d.function == "draw_rectangle") {
            word = "rect " + at(0) + " " + at(1) + " " + at(2) + " " + at(3) + " " + at(4) + " c" + N(d.colour);
            if (onPage) word += "?";
        } else if (d.function == "draw_clear_alpha") {
            word = std::string("clear ") + (script::Eq(d.numbers.at(0), kWhite) ? "white " : "colour? ") + at(1) +
                   (onPage ? "" : "?");
        } else if (d.function == "draw_surface") {
            word = "surface " + std::string(script::Eq(d.numbers.at(0), page) ? "" : "other ") + at(1) + " " + at(2);
            if (!script::Eq(d.alpha, 1)) word += "@" + N(d.alpha);
            if (onPage) word += "?";
        } else if (d.function == "draw_text" || d.function == "draw_text_ext") {
            const bool ext = d.function == "draw_text_ext";
            const char* kind = "?";
            if (!ext && script::Eq(d.colour, kDark) && d.font == 0) kind = "D";
            if (!ext && script::Eq(d.colour, kLight) && d.font == 2) kind = "L";
            if (!ext && script::Eq(d.colour, kLight) && d.font == 0) kind = "T";
            if (ext && script::Eq(d.colour, kLight) && d.font == 0 && at(2) == "8" && at(3) == "460") kind = "W";
            word = std::string(kind) + at(0) + "," + at(1);
            // The device keeps the alpha in 255ths.
            if (!script::Eq(d.alpha, 1)) word += "@" + N(std::round(d.alpha * 100) / 100);
            if (!onPage || d.halign != 1 || d.valign != 0) word += "?";
            if (texts) texts->push_back(Hashed(d.text));
        } else {
            word = d.function + "?";
        }
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

struct PageCase {
    double stage, alpha;
    std::string texts;  // the text draws, in order
};

// The first frame shows the backdrop alone and only makes the page's
// surface, 544 x 344; from the next every frame clears it, draws the page of
// the stage at the credits' alpha and shows it at the origin over the
// backdrop. Each page's lines lie where its table puts them, in its order;
// a stage that names no page draws none, one within the game's epsilon of 3
// draws page 3; an alpha past 0 or 1 acts as 0 or 1. A lost surface is made
// again, with a frame of backdrop alone; the draw colour is white after it all.
TEST(EndCreditsDraw, EachPageDrawsItsLinesWhereItsTableSays) {
    const std::string page3 = "D272,113 D272,138 L272,122 L272,146 L272,158 L272,170 L272,182 L272,194 L272,206";
    const std::vector<PageCase> cases = {
        {0, 1, "T272,161"},
        {1, 1, "D272,155 L272,164"},
        {2, 1, "D272,155 L272,164"},
        {3, 1, page3},
        {4, 1, "D272,137 L272,146 L272,158 L272,170 L272,182"},
        {5, 1,
         "D272,97 D210,109 D210,135 D210,161 D210,187 D334,110 D334,136 D334,186 L210,118 L210,144 L210,170 "
         "L210,196 L210,208 L334,119 L334,145 L334,157 L334,169 L334,195 L334,207"},
        {6, 1, "D272,155 L272,164"},
        {7, 1,
         "D126,73 D126,80 D126,113 D126,120 D126,175 D126,182 D272,80 D272,87 D272,120 D272,127 D272,160 D272,167 "
         "D272,211 D272,218 D418,89 D418,96 D418,141 D418,148 D418,181 D418,188 D418,221 L126,90 L126,130 L126,141 "
         "L126,152 L126,192 L126,203 L126,214 L126,225 L126,236 L126,247 L272,97 L272,137 L272,177 L272,188 L272,228 "
         "L272,239 L418,106 L418,118 L418,158 L418,198 L418,231"},
        {8, 1, "D272,119 L272,128 L272,140 L272,152 L272,164 L272,176 L272,188 L272,200"},
        {9, 1, "W272,154"},
        {10, 1, "W272,154"},
        {11, 1, "T272,161"},
        {12, 1, "T272,161"},
        {13, 1, ""},
        {-1, 1, ""},
        {3.000001, 1, page3},
        {1, 0.5, "D272,155@0.5 L272,164@0.5"},
        {1, 0, "D272,155@0 L272,164@0"},
        {1, -0.5, "D272,155@0 L272,164@0"},
        {1, 1.5, "D272,155 L272,164"},
    };
    CreditsRun run;
    const int32_t shown = int32_t(cases.size()) + 2;  // the End Step of a frame with page 12 shown
    const int32_t lost = shown + 1;                     // the End Step whose frame finds the surface freed
    std::string texts;
    double freed = -1;
    run.beforeEndStep = [&](int32_t k, CInstance* e, CInstance* c) {
        // The pages stand still: no timer runs.
        script::Set(e, var::delta_alarm, 0, 0);
        if (k >= 2 && k < 2 + int32_t(cases.size())) {
            script::Set(e, var::stage, cases[size_t(k - 2)].stage);
            script::Set(e, var::alpha, cases[size_t(k - 2)].alpha);
        }
        if (k == shown) {
            script::Set(e, var::stage, 12);
            script::Set(e, var::alpha, 1);
        }
        if (k == lost) {
            freed = script::Get(e, var::credits_surf);
            script::Value r;
            script::Builtin(c, c, r, builtin::surface_free, script::Get(e, var::credits_surf));
        }
    };
    run.each = [&](int32_t k, CInstance* e) {
        const int32_t frame = run.made + k - 1;
        if (k == 1) {
            const double surf = script::Get(e, var::credits_surf);
            run.harness.Report("first = " + PageDraws(run.harness, frame, e) + " | " +
                               N(controllerstep::Call(e, "surface_get_width", {surf})) + "x" +
                               N(controllerstep::Call(e, "surface_get_height", {surf})));
        } else if (k < 2 + int32_t(cases.size())) {
            std::vector<std::string> drawn;
            run.harness.Report("page " + std::to_string(k - 2) + " = " + PageDraws(run.harness, frame, e, &drawn));
            const double stage = cases[size_t(k - 2)].stage;
            if (cases[size_t(k - 2)].alpha == 1 && stage >= 0 && stage <= 12 && stage == std::floor(stage))
                for (const std::string& t : drawn) texts += (texts.empty() ? "" : " | ") + t;
        } else if (k == shown) {
            run.harness.Report("before the loss = " + PageDraws(run.harness, frame, e));
        } else if (k == lost || k == lost + 1) {
            const double surf = script::Get(e, var::credits_surf);
            run.harness.Report((k == lost ? "loss = " : "again = ") + PageDraws(run.harness, frame, e) +
                               " | surface " + (script::Eq(surf, freed) ? "the lost one" : "new") + " " +
                               (script::Truth(controllerstep::Call(e, "surface_exists", {surf})) ? "there" : "gone"));
        } else if (k == lost + 2) {
            // The draw colour after the page's draw, whichever it was before.
            script::Value r;
            script::Builtin(e, e, r, builtin::draw_set_colour, 255);
            script::Script(e, e, r, game::row::EndCreditsDraw);
            run.harness.Report("colour after = " + N(controllerstep::Call(e, "draw_get_colour", {})));
            run.harness.Report("texts = " + texts);
            run.harness.FinishAfterThisFrame();
        }
    };
    std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(60));
    const std::string backdrop = "rect 0 0 544 334 0 c0";
    EXPECT_EQ(lines["first"], backdrop + " clear white 0 | 544x344");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("stage " + N(cases[i].stage) + " alpha " + N(cases[i].alpha));
        const std::string texts = cases[i].texts.empty() ? "" : cases[i].texts + " ";
        EXPECT_EQ(lines["page " + std::to_string(i)], backdrop + " clear white 0 " + texts + "surface 0 0");
    }
    EXPECT_EQ(lines["before the loss"], backdrop + " clear white 0 T272,161 surface 0 0");
    EXPECT_EQ(lines["loss"], backdrop + " clear white 0 | surface new there");
    EXPECT_EQ(lines["again"], backdrop + " clear white 0 T272,161 surface 0 0 | surface new there");
    EXPECT_EQ(lines["colour after"], N(kWhite));
    // The game's own words where the pages give them; the names are ours.
    const std::string given = "| " + lines["texts"] + " |";
    for (const char* text :
         {"Game design, art and programming", "Business management and marketing", "SFX and Music", "Voice acting",
          "Producer", "Project Manager", "Programmer", "Artists", "Localization", "Support", "Quality Assurance",
          "Additional promotional art", "russian language", "german language", "turkish language",
          "brazilian-portuguese language", "polish language", "french language", "korean language",
          "spanish language", "japanese language", "Localization coordination", "Special Thanks to",
          "Thank you to everyone who suggested ideas, gave feedback, made videos,#gave all the support and spread the "
          "word about the game.",
          "Thank you to our family members for all the support#throughout game development process.",
          "Thanks for playing!"})
        EXPECT_NE(given.find(std::string("| ") + text + " |"), std::string::npos) << text;
    size_t translations = 0;
    for (size_t at = 0; (at = given.find("| Translation into |", at)) != std::string::npos; ++at) ++translations;
    EXPECT_EQ(translations, 9u);
}

// ---------------------------------------------------------------------------
// The main menu's credits page

constexpr double kAdvances[24] = {100, 120, 120, 110, 200, 150, 315, 120, 120, 158, 190, 120,
                                  120, 134, 134, 134, 120, 120, 110, 250, 150, 150, 110, 140};

// Measuring stores each section's advance and draws nothing, whatever the
// flag that is not 0; a number that names no section leaves the advance as
// it was.
TEST(MenuCreditsText, MeasuringStoresEachSectionsAdvanceAndDrawsNothing) {
    controllerstep::StepRun run;
    run.before = [&run](int32_t frame) {
        CInstance* c = controllerstep::Controller();
        if (frame != 4 || !c) return;
        const size_t draws = run.harness.draws.size();
        std::string advances, none;
        for (int32_t n = 0; n < 24; ++n) {
            script::SetGlobal(var::credits_move_y, -1);
            script::ScriptReal(c, c, game::row::CreditsText, n, n % 2 ? 7.0 : 1.0);
            advances += " " + N(script::GetGlobal(var::credits_move_y));
        }
        for (double n : {24.0, -1.0, 2.5, 23.5}) {
            script::SetGlobal(var::credits_move_y, -1);
            script::ScriptReal(c, c, game::row::CreditsText, n, 1.0);
            none += " " + N(script::GetGlobal(var::credits_move_y));
        }
        // Within the game's epsilon of a section.
        script::ScriptReal(c, c, game::row::CreditsText, 6.000001, 1.0);
        run.harness.Report("advances =" + advances);
        run.harness.Report("none =" + none);
        run.harness.Report("near 6 = " + N(script::GetGlobal(var::credits_move_y)));
        run.harness.Report("draws = " + std::to_string(run.harness.draws.size() - draws));
        run.harness.FinishAfterThisFrame();
    };
    std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(10));
    std::string expected;
    for (double a : kAdvances) expected += (expected.empty() ? "" : " ") + N(a);
    EXPECT_EQ(lines["advances"], expected);
    EXPECT_EQ(lines["none"], "-1 -1 -1 -1");
    EXPECT_EQ(lines["near 6"], "315");
    EXPECT_EQ(lines["draws"], "0");
}

// Where each section's lines lie under its heading, from the page's tables:
// role labels, names and the rules between them, in pixels under the
// heading's last line.
struct SectionLayout {
    int32_t section;
    std::vector<int32_t> labels, names, rules;
};
const std::vector<SectionLayout>& Layouts() {
    static const std::vector<SectionLayout> kLayouts = {
        {0, {}, {}, {}},
        {1, {}, {0}, {}},
        {2, {}, {0}, {}},
        {3, {}, {0}, {}},
        {4, {}, {0, 14, 28, 42, 64, 78}, {11, 25, 39, 61, 75}},
        {5, {}, {0, 14, 28, 42}, {11, 25, 39}},
        {6,
         {0, 23, 46, 69, 106, 129, 180},
         {9, 32, 55, 78, 92, 115, 138, 152, 166, 189, 203},
         {20, 43, 66, 89, 103, 126, 149, 163, 177, 200}},
        {7, {}, {0}, {}},
        {8, {}, {0}, {}},
        {9, {}, {0, 14, 28}, {11, 25}},
        {10, {}, {0, 14, 28, 42, 64, 78}, {11, 25, 39, 61, 75}},
        {11, {}, {0}, {}},
        {12, {}, {0}, {}},
        {13, {}, {0, 22}, {19}},
        {14, {}, {0, 14}, {11}},
        {15, {}, {0, 14}, {11}},
        {16, {}, {0}, {}},
        {17, {}, {0}, {}},
        {18, {}, {}, {}},
        {19, {}, {0, 22, 44, 66, 96, 110, 124}, {19, 41, 63, 93, 107, 121}},
        {20, {}, {}, {}},
        {21, {}, {}, {}},
        {22, {}, {}, {}},
        {23, {}, {}, {}},
    };
    return kLayouts;
}

constexpr double kHeadingColour = 162 + 161 * 256.0 + 149 * 65536.0;
constexpr double kNameColour = 209 + 208 * 256.0 + 199 * 65536.0;
constexpr double kRuleColour = 107 + 105 * 256.0 + 96 * 65536.0;

// One drawn section as the layout above reads it: the heading's place and
// the offsets of the rest under the heading's last line (its height taken
// in its font as the window wraps it), each in its style; "?" marks a line
// drawn in another style or place than the page's.
std::string SectionDrawn(const gameharness::GameHarness& h, int32_t frame, CInstance* m, std::string* heading) {
    const double page = script::Get(m, var::menu_credits_surf);
    std::string labels, names, rules, top = "none";
    double under = 0;
    bool first = true;
    for (const DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != m->id || !script::Eq(d.target, page)) continue;
        if (d.function == "draw_text_ext") {
            const bool style = d.numbers.size() >= 4 && d.numbers[0] == 63 && d.numbers[2] == 8 && d.numbers[3] == 110;
            if (first) {
                first = false;
                top = N(d.numbers.at(1)) + (style && d.font == 0 && script::Eq(d.colour, kHeadingColour) ? "" : "?");
                *heading = Hashed(d.text);
                script::Value r, text(d.text.c_str());
                script::Builtin(m, m, r, builtin::draw_set_font, 0);
                under = d.numbers.at(1) + script::BuiltinReal(m, m, builtin::string_height_ext, text, 8, 110);
                continue;
            }
            const bool name = d.font == 3 && script::Eq(d.colour, kNameColour);
            const bool label = d.font == 0 && script::Eq(d.colour, kHeadingColour);
            if (label) *heading += " | " + Hashed(d.text);
            std::string& list = name ? names : labels;
            list += " " + N(d.numbers.at(1) - under) + (style && (name || label) ? "" : "?");
        } else if (d.function == "draw_line_color") {
            const bool style = d.numbers.size() >= 6 && d.numbers[0] == 56 && d.numbers[2] == 70 &&
                               d.numbers[1] == d.numbers[3] && script::Eq(d.numbers[4], kRuleColour) &&
                               script::Eq(d.numbers[5], kRuleColour);
            rules += " " + N(d.numbers.at(1) - under) + (style ? "" : "?");
        } else if (d.function != "draw_clear_alpha" && d.function != "draw_sprite") {
            rules += " " + d.function + "?";
        }
    }
    return "top " + top + " labels" + labels + " names" + names + " rules" + rules;
}

// Drawn in the real credits window at credits_move 12.9 each section's
// heading stands at y 12 (plus the sign's stone_down), its names, role labels
// and rules where the page's tables put them under the heading's last line,
// in their fonts and colours; a number that names no section draws nothing,
// and drawing never changes the advance.
TEST(MenuCreditsText, EachSectionDrawsAtTheWholePixelOfTheScrollAsItsTableSays) {
    struct Shown {
        double section, stoneDown;
    };
    std::vector<Shown> shown;
    for (int32_t n = 0; n < 24; ++n) shown.push_back({double(n), 0});
    for (double n : {24.0, -1.0, 2.5}) shown.push_back({n, 0});
    shown.push_back({4, 7});
    constexpr int32_t kFirst = 4;  // the first frame with the menu drawn
    controllerstep::StepRun run;
    std::string headings;
    run.before = [&](int32_t frame) {
        const std::vector<int32_t> menus = gameharness::LiveInstances(kMenu);
        CInstance* m = menus.size() == 1 ? InstanceHash::Find(menus[0]) : nullptr;
        if (!m || frame < kFirst) return;
        using namespace script;
        const size_t at = size_t(frame - kFirst);
        if (at > 0 && at <= shown.size()) {
            std::string heading;
            run.harness.Report("section " + N(shown[at - 1].section) + " " + N(shown[at - 1].stoneDown) + " = " +
                               SectionDrawn(run.harness, frame - 1, m, &heading) + " | advance " +
                               N(GetGlobal(var::credits_move_y)));
            if (shown[at - 1].stoneDown == 0) headings += " | " + heading;
        }
        if (at == shown.size()) {
            run.harness.Report("headings = " + headings + " |");
            run.harness.FinishAfterThisFrame();
            return;
        }
        // The credits page open and at rest, the scroll held.
        SetGlobal(var::menu_content, 5);
        SetGlobal(var::menu_lock, 0);
        Set(m, var::menu_tournament, 0);
        Set(m, var::credits_can_move, 0);
        SetGlobal(var::stone_down, shown[at].stoneDown);
        SetGlobal(var::credits_move, 12.9);
        SetGlobal(var::credits_move_y, -3);
        SetGlobal(var::credits_move_number, shown[at].section);
    };
    std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(kFirst + int32_t(shown.size()) + 4));
    const auto expect = [](const std::string& top, const SectionLayout* l) {
        std::string text = "top " + top + " labels";
        if (l) {
            for (int32_t o : l->labels) text += " " + std::to_string(o);
            text += " names";
            for (int32_t o : l->names) text += " " + std::to_string(o);
            text += " rules";
            for (int32_t o : l->rules) text += " " + std::to_string(o);
        } else {
            text += " names rules";
        }
        return text + " | advance -3";
    };
    for (const SectionLayout& l : Layouts())
        EXPECT_EQ(lines["section " + std::to_string(l.section) + " 0"], expect("12", &l)) << "section " << l.section;
    for (const char* none : {"24", "-1", "2.5"}) EXPECT_EQ(lines[std::string("section ") + none + " 0"], expect("none", nullptr));
    EXPECT_EQ(lines["section 4 7"], expect("19", &Layouts()[4]));
    // The game's own headings and role labels where the page gives them.
    const std::string given = lines["headings"];
    for (const char* text :
         {"Game design, art#and programming", "Business management#and marketing", "SFX and Music", "Voice acting",
          "Additional#promotional art", "Translation into#russian language", "Translation into#german language",
          "Translation into#turkish language", "Translation into#brazilian-portuguese language",
          "Translation into#polish language", "Translation into#french language", "Translation into#korean language",
          "Translation into#spanish language", "Translation into#japanese language", "Special Thanks to",
          "Thank you to those who suggested ideas, gave feedback, made videos, gave all the support and spread the "
          "word about the game.",
          "Thank you to our family members for all the support throughout game development process.",
          "Thanks for playing!", "Producer", "Project Manager", "Programmer", "Artists", "Localization", "Support",
          "Quality Assurance"})
        EXPECT_NE(given.find(std::string("| ") + text + " |"), std::string::npos) << text;
}

}  // namespace credits_test
