// The main-menu scene's frame, chickens and running duck, and the pause
// screen's inventory item, on the generated game through the real start-up:
// the controller's Create makes the menu generator, which builds the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace menu_scene_animals {

using controllerstep::Controller;
using controllerstep::Num;
using controllerstep::StepRun;
using script::Eq;
namespace var = game::var;
namespace builtin = game::builtin;

// The expected texts below spell some of these objects out as numbers (background 859, stone
// bottom 846, fisher 858, chickens 851 and 852), so a change of object numbering has to be
// followed there as well.
constexpr int32_t kStoneBottom = game::object::o_main_menu_stone_bottom, kShadow = game::object::o_shadow_mainmenu,
                  kDuck = game::object::o_duck_mm_running, kChickenOne = game::object::o_chicken1_mm,
                  kChickenTwo = game::object::o_chicken2_mm;
constexpr int32_t kFisher = game::object::o_fisher_mm, kBackground = game::object::o_main_menu_background,
                  kInventoryItem = game::object::o_menu_inventory_item, kRunDust = game::object::o_run_dust;

using gametest::First;

using gametest::Seed;

// A seed after which the engine's irandom(range) gives `draw` first.
double SeedGiving(CInstance* c, double range, double draw) {
    // Tries seeds 1, 2, 3 ... in turn and compares the first draw after each. The search leaves
    // the generator one draw past the seed it found, so a caller has to call Seed again before
    // running the code under test. `range` must be the one that code uses, or the draw will not
    // repeat.
    for (double s = 1; s < 200000; ++s) {
        Seed(c, s);
        if (script::BuiltinReal(c, c, builtin::irandom, range) == draw) return s;
    }
    // No seed in the range gave the draw; -1 lies below the seeds tried.
    return -1;
}

// The chickens and the duck are heard or not depending on this vertical camera position, so the
// sound tests set it before running a step.
void SetView(double view) { script::SetOf(game::object::o_MainController, var::game_room_yview, view); }

// Positions and speeds are kept in single precision: compared to 6 decimals.
std::string Near(double d) { return Num(std::round(d * 1e6) / 1e6); }

// The scene's animals step before the controller: they get the test's dtr at their own steps.
void HoldDtrInSteps(StepRun& run) {
    // Copies the pointer and not the number: the handlers read *run.dtr again at each watched
    // step, so it may be set before or after this call, as long as the handlers are registered
    // before Run.
    auto held = run.dtr;
    for (int32_t row : {game::event::o_duck_mm_running_Step_0, game::event::o_chicken1_mm_Step_0,
                        game::event::o_chicken2_mm_Step_0})
        run.harness.WatchEvent(row, [held](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
}

// Only the test's own duck runs: the scene's is taken away first.
void RemoveSceneDuck(CInstance* c) {
    // With points self and other at the matched duck while the lambda runs, and the lambda
    // captures them by reference, so instance_destroy hits the duck and not the controller passed
    // in as c.
    CInstance* self = c;
    CInstance* other = c;
    script::Value r;
    script::With(self, other, kDuck, [&] { script::Builtin(self, other, r, builtin::instance_destroy); });
}

// ---------------------------------------------------------------------------
// The scene's frame

TEST(MenuSceneObjects, TheStartUpBuildsTheSceneInOrderAtItsPlacesAndDepths) {
    StepRun run;
    // Frames count from 0, so the Run(4) below covers frames 0 to 3 and this report comes ahead of
    // the last one, when the start-up has built the scene.
    run.before = [&run](int32_t frame) {
        if (frame != 3) return;
        std::string order = "order";
        // `created` lists instances in the order they were made, repeats included, so the joined
        // numbers check both the order and how many there are of an object.
        for (const gameharness::InstanceRecord& r : run.harness.created)
            // The logo comes from the first-load state, not from the generator.
            if (r.object >= 846 && r.object <= 860 && r.object != 853) order += " " + std::to_string(r.object);
        run.harness.Report(order);
        for (int32_t object : {kBackground, kStoneBottom, kFisher, kChickenOne, kChickenTwo}) {
            // An absent object leaves its line out, which then shows as a difference in the
            // compared text instead of a null access.
            CInstance* i = First(object);
            if (!i) continue;
            run.harness.Report(std::to_string(object) + " count " +
                               std::to_string(gameharness::LiveInstances(object).size()) + " at " + Num(i->x) + "," +
                               Num(i->y) + " depth " + Num(i->depth));
        }
        // The run has a dtr of 1 here, so the image speed equals the fisher's own
        // delta_image_speed; it is rounded because the engine holds it in single precision.
        if (CInstance* fisher = First(kFisher))
            run.harness.Report("fisher speed " + Num(script::Get(fisher, var::delta_image_speed)) + " image speed " +
                               Near(script::Get(fisher, var::image_speed)));
        // The duck's start point is drawn and it moves on its own, so fixed coordinates cannot be
        // expected. The report gives relations instead: depth plus y close to 0, and the shadow
        // about 7 pixels below the duck and close to it in x.
        CInstance* duck = First(kDuck);
        CInstance* shadow = First(kShadow);
        if (duck && shadow)
            run.harness.Report(
                "duck count " + std::to_string(gameharness::LiveInstances(kDuck).size()) + " depth is -y " +
                (std::fabs(duck->depth + duck->y) < 2.2 ? "yes" : "no") + " shadow " +
                (script::Get(duck, var::char_shadow) == shadow->id ? "its own" : "another") + " shadow depth " +
                Num(shadow->depth) + " shadow near " +
                (std::fabs(shadow->x - duck->x) < 4 && std::fabs(shadow->y - duck->y - 7) < 2.2 ? "yes" : "no"));
        // No item may exist yet: it is the pause that makes it, as the last test in this file
        // shows.
        run.harness.Report(std::string("inventory item ") + (First(kInventoryItem) ? "made" : "none"));
    };
    std::string shimmers;
    // Object 848 is expected seventeen times in a row, between 847 and 858.
    for (int32_t i = 0; i < 17; ++i) shimmers += " 848";
    EXPECT_EQ(run.Run(4), "order 859 846 847" + shimmers +
                              " 858 850 849 851 855 852 856 854\n"
                              "859 count 1 at 0,0 depth 10\n846 count 1 at 209,452 depth -201\n"
                              "858 count 1 at 270,79 depth -1\n851 count 1 at 160,456 depth -1\n"
                              "852 count 1 at 242,780 depth -1\nfisher speed 0.07 image speed 0.07\n"
                              "duck count 1 depth is -y yes shadow its own shadow depth 1 shadow near yes\n"
                              "inventory item none\n");
}

// The scene's objects do not look at the pause: with the game paused the
// fisher and the chickens animate at their speeds times dtr and the duck
// keeps running, each step 0.7 x dtr or, while it rests, not at all.
TEST(MenuSceneObjects, TheSceneKeepsRunningWhilePausedAtEveryFrameFactor) {
    // A new StepRun for each factor, so that no position, pause flag or handler carries over from
    // one to the other.
    for (double dtr : {1.0, 3.0}) {
        StepRun run;
        *run.dtr = dtr;
        HoldDtrInSteps(run);
        // Kept behind shared pointers because the lambda copies its captures and could not change
        // plain copies between frames. The (-1, -1) start is never measured against: positions are
        // stored from the first frame with a duck, and compared only after frame 3.
        auto last = std::make_shared<std::pair<double, double>>(-1, -1);
        auto moves = std::make_shared<std::map<std::string, int32_t>>();
        run.before = [&run, last, moves, dtr](int32_t frame) {
            // Sets the flag alone, without running the pause script, so what is tested is whether
            // the scene's own steps look at it.
            if (frame == 3) script::SetGlobal(var::paused, 1);
            CInstance* duck = First(kDuck);
            // The difference seen ahead of frame 4 is the move made during frame 3, the first one
            // under the pause.
            if (frame > 3 && duck) {
                const double d = std::hypot(duck->x - last->first, duck->y - last->second);
                // Sorts each move by length: below 1e-9 is a rest, within 0.001 of 0.7 x dtr (2.1
                // pixels at dtr 3) is a run, and anything else is "other", which must stay at 0.
                ++(*moves)[d < 1e-9 ? "still" : std::fabs(d - 0.7 * dtr) < 1e-3 ? "run" : "other"];
            }
            // Stored after the comparison; storing it first would make every move zero.
            if (duck) *last = {duck->x, duck->y};
            if (frame != 300) return;
            // Dividing by dtr removes the factor, so one expected text serves both runs: at dtr 3
            // the fisher's 0.21 gives 0.07 and the chicken's 0.51 gives 0.17. Frames 4 to 300 give
            // 297 moves, of which more than 100 must be runs.
            CInstance* fisher = First(kFisher);
            CInstance* chicken = First(kChickenTwo);
            run.harness.Report("paused " + Num(script::GetGlobal(var::paused)) + " fisher " +
                               Near(script::Get(fisher, var::image_speed) / dtr) + " chicken " +
                               Near(script::Get(chicken, var::image_speed) / dtr) + " other moves " +
                               std::to_string((*moves)["other"]) + " ran " +
                               ((*moves)["run"] > 100 ? "yes" : "no"));
        };
        EXPECT_EQ(run.Run(301), "paused 1 fisher 0.07 chicken 0.17 other moves 0 ran yes\n") << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// Chickens

struct ChoiceCase {
    // The value irandom(199) is made to give.
    double draw;
    int32_t look;   // offset from the chicken's first sprite: blink 0 ... idle 7
    int32_t sound;  // -1: none
};
// Both ends of each band are listed, so a limit shifted by one fails. For example 24 and 20 both
// give offset 1, while 25 already belongs to the blink and 19 to offset 2. The idle band, 40 to
// 199, takes 160 of the 200 possible draws.
constexpr ChoiceCase kChoices[] = {{199, 7, -1},
                                   {40, 7, -1},
                                   {39, 0, -1},
                                   {25, 0, -1},
                                   {24, 1, game::sound::snd_player_states_hit_1},
                                   {20, 1, game::sound::snd_player_states_hit_1},
                                   {19, 2, game::sound::snd_player_states_hit_2},
                                   {15, 2, game::sound::snd_player_states_hit_2},
                                   {14, 3, game::sound::snd_player_states_hit_3},
                                   {10, 3, game::sound::snd_player_states_hit_3},
                                   {9, 4, game::sound::snd_menu_chicken_yawn},
                                   {6, 4, game::sound::snd_menu_chicken_yawn},
                                   {5, 5, -1},
                                   {3, 5, -1},
                                   {2, 6, -1},
                                   {0, 6, -1}};

// `from` is the size of the sound list taken before the action, so only later sounds are named.
// The text starts with a space in both cases (" 201", " none"), and the expected strings are built
// to match.
std::string SoundsSince(const gameharness::GameHarness& h, size_t from) {
    std::string text;
    for (size_t k = from; k < h.sounds.size(); ++k) text += " " + std::to_string(h.sounds[k].sound);
    return text.empty() ? " none" : text;
}

// Each band of irandom(199) picks its animation and sound, for both chickens:
// from the idle (in the camera band) the animation goes on from the idle's
// frame and only the idle starts a wait; at an animation's end (camera far
// away) the sound plays all the same and the frame goes back to 0.
TEST(MenuSceneChickens, EachDrawBandPicksItsAnimationAndSoundFromTheIdleAndAtAnEnd) {
    StepRun run;
    run.before = [&run](int32_t frame) {
        if (frame != 3) return;
        CInstance* c = Controller();
        for (int32_t object : {kChickenOne, kChickenTwo}) {
            CInstance* ch = First(object);
            // 300 lies in the first chicken's camera band and 700 in the second's, so a sound
            // missing here cannot be put down to the camera.
            const double inBand = object == kChickenOne ? 300 : 700;
            for (const ChoiceCase& k : kChoices) {
                // Searched before the set-up, since the search itself reseeds and draws many
                // times.
                const double seed = SeedGiving(c, 199, k.draw);
                script::Value r;
                SetView(inBand);
                // The idle sprite with idle_end at 1 is the state in which ChickenMM chooses
                // again. Frame 2 is a value the script has to keep, so a reset to 0 would show in
                // the report.
                script::Set(ch, var::sprite_index, script::Get(ch, var::a_idle));
                script::Set(ch, var::idle_end, 1);
                script::Set(ch, var::image_index, 2);
                // Cleared because an earlier case may have started a wait; a value above 0
                // afterwards then belongs to this call.
                script::Set(ch, var::delta_alarm, 0, 0);
                size_t from = run.harness.sounds.size();
                // Must come right before the script, so that its first draw is the one searched
                // for.
                Seed(c, seed);
                script::Script(ch, ch, r, game::row::ChickenMM);
                run.harness.Report(Num(object) + " step " + Num(k.draw) + ": " + Num(script::Get(ch, var::sprite_index)) +
                                   " frame " + Num(script::Get(ch, var::image_index)) + " waits " +
                                   (script::Get(ch, var::idle_end) == 0 && script::Get(ch, var::delta_alarm, 0) > 0
                                        ? "yes"
                                        : "no") +
                                   " sound" + SoundsSince(run.harness, from));
                // 100 is outside both chickens' bands, yet the sound is still expected: the choice
                // at an animation's end does not depend on the camera.
                SetView(100);
                script::Set(ch, var::sprite_index, script::Get(ch, var::a_yawn));
                // A frame other than 0, so that the reset is visible.
                script::Set(ch, var::image_index, 3);
                // A new mark, or the sound of the step above would be counted here again.
                from = run.harness.sounds.size();
                Seed(c, seed);
                script::Script(ch, ch, r, game::row::ChickenMMEnd);
                run.harness.Report(Num(object) + " end " + Num(k.draw) + ": " + Num(script::Get(ch, var::sprite_index)) +
                                   " frame " + Num(script::Get(ch, var::image_index)) + " sound" +
                                   SoundsSince(run.harness, from));
            }
        }
    };
    std::string expected;
    for (int32_t object : {kChickenOne, kChickenTwo}) {
        // Each chicken has eight sprites in a row, the idle last: 3510 for the first and 3518 for
        // the second. A draw of 9 on the second chicken gives 3511 + 4 = 3515.
        const int32_t first = object == kChickenOne ? 3503 : 3511;
        for (const ChoiceCase& k : kChoices) {
            const std::string sound = k.sound < 0 ? " none" : " " + std::to_string(k.sound);
            const std::string sprite = std::to_string(first + k.look);
            // The loops must nest as in the callback, because the reports are compared as one
            // text. Only offset 7, the idle, is expected to start a wait.
            expected += std::to_string(object) + " step " + Num(k.draw) + ": " + sprite + " frame 2 waits " +
                        (k.look == 7 ? "yes" : "no") + " sound" + sound + "\n";
            expected += std::to_string(object) + " end " + Num(k.draw) + ": " + sprite + " frame 0 sound" + sound + "\n";
        }
    }
    EXPECT_EQ(run.Run(4), expected);
}

// The idle's sounds need the camera inside the chicken's band, both bounds
// excluded; at 585 neither chicken is heard.
TEST(MenuSceneChickens, TheIdleSoundsOnlyInsideTheChickensCameraBand) {
    struct BandCase {
        int32_t object;
        double view;
        bool heard;
    };
    // The first chicken's limits, 235 and 585, are tried on the bound and one step inside it. For
    // the second, 585 is the lower bound, and 1200 is the highest view tried.
    const BandCase cases[] = {{kChickenOne, 235, false}, {kChickenOne, 236, true}, {kChickenOne, 584, true},
                              {kChickenOne, 585, false}, {kChickenOne, 800, false}, {kChickenTwo, 585, false},
                              {kChickenTwo, 586, true},  {kChickenTwo, 1200, true}, {kChickenTwo, 300, false}};
    StepRun run;
    run.before = [&run, &cases](int32_t frame) {
        if (frame != 3) return;
        CInstance* c = Controller();
        // A draw of 22 falls in the 20 to 24 band, whose sound appears as 201 in the expected
        // text. One seed serves every case, as both chickens use the same bands.
        const double seed = SeedGiving(c, 199, 22);
        for (const BandCase& k : cases) {
            CInstance* ch = First(k.object);
            script::Value r;
            SetView(k.view);
            // Restored for each case: the previous call has moved this chicken on to another
            // animation.
            script::Set(ch, var::sprite_index, script::Get(ch, var::a_idle));
            script::Set(ch, var::idle_end, 1);
            const size_t from = run.harness.sounds.size();
            // The previous call used up draws, so the generator is put back to the same start.
            Seed(c, seed);
            script::Script(ch, ch, r, game::row::ChickenMM);
            run.harness.Report(Num(k.object) + " at " + Num(k.view) + SoundsSince(run.harness, from));
        }
    };
    std::string expected;
    for (const BandCase& k : cases)
        expected += std::to_string(k.object) + " at " + Num(k.view) + (k.heard ? " 201" : " none") + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// The idle's wait is round(60 x random_range(0.3, 1.2)) dtr units, counted by
// the real End Step at 1 and 3 units a frame; the next step chooses again.
TEST(MenuSceneChickens, TheIdleWaitRunsItsDrawnLengthAtEachFrameFactor) {
    for (double dtr : {1.0, 3.0}) {
        StepRun run;
        *run.dtr = dtr;
        HoldDtrInSteps(run);
        auto fired = std::make_shared<int32_t>(-1);
        // Keeps the first firing only; a later wait of the same chicken must not overwrite it.
        // FramesStarted() - 1 is the number of the frame now running.
        run.harness.WatchEvent(game::event::o_chicken1_mm_Alarm_0, [&run, fired](CInstance*, CInstance*) {
            if (*fired < 0) *fired = run.harness.FramesStarted() - 1;
        });
        auto wait = std::make_shared<double>(0);
        run.before = [&run, fired, wait, dtr](int32_t frame) {
            CInstance* c = Controller();
            CInstance* ch = First(kChickenOne);
            if (frame == 3) {
                // 100 lies in the idle band, so the chicken stays idle and starts a wait.
                const double seed = SeedGiving(c, 199, 100);
                Seed(c, seed);
                // Plays the script's draws ahead of it: the first picks the animation and is
                // thrown away, the second is the wait's length. This holds only while ChickenMM
                // draws in that order, with nothing in between.
                script::BuiltinReal(c, c, builtin::irandom, 199);
                *wait = std::round(60 * script::BuiltinReal(c, c, builtin::random_range, 0.3, 1.2));
                // Puts the chicken back where it chooses anew. The recorded firing is cleared as
                // well, since a wait from the start-up may have ended before frame 3.
                script::Set(ch, var::sprite_index, script::Get(ch, var::a_idle));
                script::Set(ch, var::idle_end, 1);
                *fired = -1;
                // Seeded again because the rehearsal above used up the two draws the script is
                // about to make.
                Seed(c, seed);
                script::Value r;
                script::Script(ch, ch, r, game::row::ChickenMM);
                // Read straight after the script, before an End Step has counted anything off, so
                // the alarm still holds its whole length. The limits are 60 x 0.3 = 18 and 60 x
                // 1.2 = 72.
                run.harness.Report("alarm " + Num(script::Get(ch, var::delta_alarm, 0)) + " of " + Num(*wait) +
                                   " in range " + (*wait >= 18 && *wait <= 72 ? "yes" : "no"));
            }
            // Late enough for the longest wait: 72 units at dtr 1, started in frame 3, run out in
            // frame 74. Frame 3 itself counts, hence the + 1: a wait of 40 at dtr 3 fires in frame
            // 16, which is 16 - 3 + 1 = 14 frames, the same as 40 / 3 rounded up.
            if (frame == 120)
                run.harness.Report("fired after " + std::to_string(*fired - 3 + 1) + " frames, expected " +
                                   Num(std::ceil(*wait / dtr)));
        };
        // The wait's length is known only from the run, so it is read back out of the report and
        // the expected text is built around it.
        const std::string report = run.Run(121);
        const size_t of = report.find(" of ");
        // Stops here when the marker is missing, since the positions computed below would
        // otherwise start from npos.
        ASSERT_NE(of, std::string::npos) << report;
        // Takes the digits between " of " and the next space: in "alarm 40 of 40 in range" the
        // marker is at 8, the number starts at 12 and the space is at 14, which leaves two
        // characters.
        const std::string drawn = report.substr(of + 4, report.find(' ', of + 4) - of - 4);
        const std::string frames = Num(std::ceil(std::stod(drawn) / dtr));
        EXPECT_EQ(report, "alarm " + drawn + " of " + drawn + " in range yes\nfired after " + frames +
                              " frames, expected " + frames + "\n")
            << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// The running duck

struct Point {
    // `facing` is the image_xscale, 1 or -1, that the duck must have while it runs to this point.
    double x, y, facing;
};
// Indexed by the duck's next_coo, 0 to 25, with 25 followed by 0. Points 20 to 25 retrace 10 down
// to 5 with the opposite facing, so a point is told by its index and not by its coordinates alone.
constexpr Point kLoop[26] = {
    {128, 450, 1},  {115, 409, 1},  {96, 369, 1},   {80, 433, 1},   {92, 476, -1},  {162, 496, -1}, {160, 534, -1},
    {201, 550, -1}, {265, 560, -1}, {346, 549, -1}, {368, 526, -1}, {387, 485, -1}, {428, 454, -1}, {417, 397, 1},
    {391, 357, 1},  {426, 332, -1}, {419, 377, 1},  {446, 437, -1}, {466, 490, -1}, {408, 500, 1},  {368, 526, 1},
    {346, 549, 1},  {265, 560, 1},  {201, 550, 1},  {160, 534, 1},  {162, 496, 1}};

// A duck made at (128, 450) between frames, its start drawn from a seed that
// gives `start`.
CInstance* MakeDuck(CInstance* c, double start) {
    // The search runs first and the found seed is set last, so the duck's own start draw is the
    // first one made after it. The builtin returns an instance id, which is then looked up.
    Seed(c, SeedGiving(c, 25, start));
    return InstanceHash::Find(
        static_cast<int32_t>(script::BuiltinReal(c, c, builtin::instance_create_depth, 128, 450, 0, kDuck)));
}

// The start point is drawn with irandom(25) and keeps its own facing; the
// shadow is made where the duck was created, at depth 1.
TEST(MenuSceneDuck, ASeededStartPlacesTheDuckOnItsPointWithThatPointsFacing) {
    // Includes both ends of the range, with 25 also showing the wrap to point 0, and points of
    // either facing.
    const double starts[] = {0, 3, 12, 15, 24, 25};
    StepRun run;
    run.before = [&run, &starts](int32_t frame) {
        if (frame != 3) return;
        // Each duck is read right after it is made, before it has stepped, so it still stands
        // exactly on its start point.
        for (double start : starts) {
            CInstance* d = MakeDuck(Controller(), start);
            CInstance* s = InstanceHash::Find(static_cast<int32_t>(script::Get(d, var::char_shadow)));
            run.harness.Report(Num(start) + ": at " + Num(d->x) + "," + Num(d->y) + " facing " +
                               Num(script::Get(d, var::image_xscale)) + " to " + Num(script::Get(d, var::next_coo)) +
                               " depth " + Num(d->depth) + " sprite " + Num(d->sprite_index) + " speed " +
                               Num(script::Get(d, var::delta_image_speed)) + " alarms " +
                               Num(script::Get(d, var::delta_alarms)) + " shadow " +
                               (s ? Num(s->x) + "," + Num(s->y) + " depth " + Num(s->depth) : "none"));
        }
    };
    std::string expected;
    for (double start : starts) {
        const Point& p = kLoop[int32_t(start)];
        // Depth and shadow follow the place of creation, (128, 450), and not the drawn point: a
        // duck starting on point 3, at y 433, still has depth -450, and its shadow is at (128 + 1,
        // 450 + 7).
        expected += Num(start) + ": at " + Num(p.x) + "," + Num(p.y) + " facing " + Num(p.facing) + " to " +
                    Num(start < 25 ? start + 1 : 0) + " depth -450 sprite 3501 speed 0.17 alarms 2 shadow 129,457 depth 1\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

// A whole lap from point 0 at dtr 1 and 3: the points come in order, each
// reached within 3 pixels measured before the step's move, every move is
// 0.7 x dtr or none while resting, the facing is that of the point run to,
// dust comes every 0.4 s while running and never while resting, a rest ends
// only at the end of a breathing cycle, and the duck's sounds are 199 and
// 200 at priority 10 with the pitch left alone.
TEST(MenuSceneDuck, ALapVisitsEveryPointInOrderWithItsStopsDustAndSounds) {
    for (double dtr : {1.0, 3.0}) {
        StepRun run;
        *run.dtr = dtr;
        HoldDtrInSteps(run);
        // State shared by the watchers and the per-frame callback. x, y, next and stops hold the
        // duck as it entered its latest step; the rest gathers what was observed over the lap.
        struct Seen {
            CInstance* duck = nullptr;
            // Matches no instance until frame 3 sets it, so the watchers ignore whatever happens
            // before the test's duck exists.
            int32_t id = -1;
            double x = 0, y = 0, next = 0, stops = 0;
            std::string arrivals;
            // endFrame starts well before frame 0, so that no rest can seem to end on a cycle that
            // was never seen.
            int32_t laps = 0, faults = 0, rests = 0, restEndsOffCycle = 0, endFrame = -10;
            int32_t lastDust = -1, dustStillFrames = 0;
            // Set when a rest begins and cleared by the next dust, so that the gap across a rest
            // is left out of dustGaps.
            bool restSinceDust = false;
            // A set, so equal gaps collapse into one: a single number in the report means that
            // every measured gap was the same.
            std::set<int32_t> dustGaps;
            std::set<std::string> sounds;
            std::string faultText;
        };
        auto seen = std::make_shared<Seen>();
        auto frameNow = [&run] { return run.harness.FramesStarted() - 1; };
        auto fault = [seen](const std::string& what) {
            // All faults are counted, but only the first three are described, which keeps a
            // failing report readable.
            if (seen->faults++ < 3) seen->faultText += " " + what;
        };
        // Takes the snapshot before the step moves the duck; the Delta watcher below compares the
        // result with it.
        run.harness.WatchEvent(game::event::o_duck_mm_running_Step_0, [seen](CInstance* self, CInstance*) {
            if (self->id != seen->id) return;
            seen->x = self->x;
            seen->y = self->y;
            seen->next = script::Get(self, var::next_coo);
            seen->stops = script::Get(self, var::duck_stops);
        });
        // Other_7 is the engine's Animation End event; the frame is noted to check that a rest
        // ends with a cycle.
        run.harness.WatchEvent(game::event::o_duck_mm_running_Other_7, [seen, frameNow](CInstance* self, CInstance*) {
            if (self->id == seen->id) seen->endFrame = frameNow();
        });
        // Notes the arguments of the duck's own calls. Repeated calls add nothing to the set, so
        // the report lists the distinct combinations.
        run.harness.WatchScript(game::row::PlayNewSound, [seen](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || self->id != seen->id || argc < 3) return;
            seen->sounds.insert(Num(ScriptValue_ToReal(*args[0])) + " priority " + Num(ScriptValue_ToReal(*args[1])) +
                                " pitch " + Num(ScriptValue_ToReal(*args[2])));
        });
        // After the duck's step, before the End Step counts its timers. (The
        // engine keeps depth whole: the dust's -y + 4 is checked to within 1.)
        run.harness.WatchEvent(game::event::o_Delta_Step_2, [seen, fault, frameNow, dtr](CInstance* self, CInstance*) {
            if (self->id != seen->id) return;
            const int32_t f = frameNow();
            const double moved = std::hypot(self->x - seen->x, self->y - seen->y);
            // The state at the start of the step decides: the step in which a rest begins still
            // moves the duck by 0.7 x dtr, and the step in which the rest ends does not move it
            // yet.
            if (!(Eq(seen->stops, 1) ? moved < 1e-9 : std::fabs(moved - 0.7 * dtr) < 1e-3))
                fault("move " + Num(moved) + " in " + std::to_string(f));
            const double next = script::Get(self, var::next_coo);
            // The point the duck was running to when the step began, even if the step has already
            // turned it to the following one.
            const Point& target = kLoop[int32_t(seen->next)];
            const double before = std::hypot(seen->x - target.x, seen->y - target.y);
            // Arrival is checked both ways: next_coo may change only when the duck was within 3
            // pixels of its target, and when it was that near, it must change. After 25 the
            // following point is 0.
            if (next != seen->next) {
                if (!(before < 3) || next != (seen->next < 25 ? seen->next + 1 : 0)) fault("arrival in " + std::to_string(f));
                // Written before the lap counter goes up, so point 25 still belongs to the first
                // lap and later laps add nothing.
                if (seen->laps < 1) seen->arrivals += " " + Num(seen->next);
                if (seen->next == 25) ++seen->laps;
            } else if (before < 3) {
                fault("missed point in " + std::to_string(f));
            }
            // Compared with the new target, since the duck turns as it arrives. Before the first
            // arrival it is skipped, because the duck then still has the facing of its start
            // point.
            if (script::Get(self, var::image_xscale) != kLoop[int32_t(next)].facing && seen->arrivals.size() > 0)
                fault("facing in " + std::to_string(f));
            const double stops = script::Get(self, var::duck_stops);
            if (Eq(seen->stops, 0) && Eq(stops, 1)) {
                ++seen->rests;
                seen->restSinceDust = true;
                // Read in the very step that began the rest, so alarm 1 still has its whole
                // length, which must be 60 to 240 dtr units.
                if (self->sprite_index != 3502 || script::Get(self, var::delta_image_speed) != 0.07 ||
                    script::Get(self, var::delta_alarm, 1) < 60 || script::Get(self, var::delta_alarm, 1) > 240)
                    fault("rest set-up in " + std::to_string(f));
            }
            // The breathing animation must have ended in this frame or the one before; anything
            // older counts as a rest cut off within a cycle.
            if (Eq(seen->stops, 1) && Eq(stops, 0) && seen->endFrame < f - 1) ++seen->restEndsOffCycle;
            if (Eq(stops, 0) && self->sprite_index != 3501) fault("running sprite in " + std::to_string(f));
        });
        run.before = [&run, seen, fault](int32_t frame) {
            if (frame == 3) {
                // 400 is inside the duck's camera band, so both of its sounds can play.
                SetView(400);
                // Done before the new duck is made, as it removes every duck there is. With one
                // duck left, the dust found later can only be its own.
                RemoveSceneDuck(Controller());
                seen->duck = MakeDuck(Controller(), 0);
                seen->id = seen->duck->id;
                seen->x = seen->duck->x;
                seen->y = seen->duck->y;
            }
            if (frame <= 3) return;
            // The dust made in the last frame.
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                // The list keeps every instance made since the start; the frame test picks those
                // of the frame just finished, so each dust is looked at once.
                if (r.object != kRunDust || r.frame != frame - 1) continue;
                CInstance* dust = InstanceHash::Find(r.id);
                if (Eq(seen->stops, 1)) ++seen->dustStillFrames;
                // A gap counts only between two dusts with no rest in between. It is worked out
                // before lastDust is overwritten.
                if (seen->lastDust >= 0 && !seen->restSinceDust) seen->dustGaps.insert(frame - 1 - seen->lastDust);
                seen->lastDust = frame - 1;
                seen->restSinceDust = false;
                // The duck has not moved since the dust was made, so both can be compared
                // directly: with the duck at y 450, the dust is at y 457 with depth -446. A dust
                // that is already gone skips these checks.
                if (dust && (dust->sprite_index != 3288 || script::Get(dust, var::delta_image_speed) != 0.1 ||
                             script::Get(dust, var::image_xscale) != script::Get(seen->duck, var::image_xscale) ||
                             std::fabs(dust->y - seen->duck->y - 7) > 1e-3 || std::fabs(dust->depth + seen->duck->y - 4) >= 1))
                    fault("dust in " + std::to_string(frame - 1));
            }
            // Ends the run once a full lap and at least one rest have been seen; without a rest
            // the duck goes on into another lap.
            if (seen->laps >= 1 && seen->rests > 0) {
                std::string sounds;
                for (const std::string& s : seen->sounds) sounds += " [" + s + "]";
                std::string gaps;
                for (int32_t g : seen->dustGaps) gaps += " " + std::to_string(g);
                run.harness.Report("arrivals" + seen->arrivals + "\nfaults " + std::to_string(seen->faults) +
                                   seen->faultText + "\nrests ended off a cycle " +
                                   std::to_string(seen->restEndsOffCycle) + " dust while resting " +
                                   std::to_string(seen->dustStillFrames) + " dust gaps" + gaps + "\nsounds" + sounds);
                run.harness.FinishAfterThisFrame();
            }
        };
        std::string arrivals;
        // The duck starts on point 0 and runs to 1 first, so the first lap's arrivals are 1 to 25.
        for (int32_t i = 1; i <= 25; ++i) arrivals += " " + std::to_string(i);
        // 0.4 s is 24 units at 60 a second: 24 frames at dtr 1 and 8 at dtr 3.
        const int32_t gap = static_cast<int32_t>(24 / dtr);
        // The frame counts are upper limits. A run that reaches its limit without a lap and a rest
        // reports nothing and so fails.
        EXPECT_EQ(run.Run(dtr == 1 ? 6000 : 2500),
                  "arrivals" + arrivals + "\nfaults 0\nrests ended off a cycle 0 dust while resting 0 dust gaps " +
                      std::to_string(gap) + "\nsounds [199 priority 10 pitch -1] [200 priority 10 pitch -1]\n")
            << "dtr " << dtr;
    }
}

// The duck's sounds play only at 235 < view < 635; a sound asked for out of
// view is dropped all the same. Its first step asks for the running sound,
// a rest's first step for the breathing sound.
TEST(MenuSceneDuck, ItsSoundsPlayOnlyInsideTheCameraBandAndAreDroppedOutside) {
    struct ViewCase {
        double view;
        bool heard;
    };
    // Both limits are tried on the bound and one step inside, along with a view well beyond each.
    const ViewCase cases[] = {{100, false}, {235, false}, {236, true}, {634, true}, {635, false}, {900, false}};
    for (const ViewCase& k : cases) {
        StepRun run;
        auto id = std::make_shared<int32_t>(-1);
        // The scene's own duck is still there in this test, so calls are filtered by id. The frame
        // number in the report shows in which step the sound was asked for.
        run.harness.WatchScript(game::row::PlayNewSound, [&run, id](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self && self->id == *id && argc > 0)
                run.harness.Report(std::to_string(run.harness.FramesStarted() - 1) + ": " +
                                   Num(ScriptValue_ToReal(*args[0])));
        });
        run.before = [&run, id, k](int32_t frame) {
            if (frame == 3) {
                SetView(k.view);
                *id = MakeDuck(Controller(), 0)->id;
            }
            CInstance* d = InstanceHash::Find(*id);
            // The first step has run by now. The flag must be 0 in and out of view, which shows
            // that a request out of view is not kept for later.
            if (frame == 4 && d)
                run.harness.Report("flag " + Num(script::Get(d, var::sound_run)));
            if (frame == 6 && d) {
                // A rest as a stop leaves it.
                script::Set(d, var::sprite_index, game::sprite::s_duck_mm_running_breathe);
                // These values stand in for a stop on the route, which could not be timed. Alarm 1
                // at 200 outlasts the 8 frames of the run, so the rest cannot end during the test.
                script::Set(d, var::duck_stops, 1);
                script::Set(d, var::duck_can_run, 0);
                script::Set(d, var::sound_breathe, 1);
                script::Set(d, var::delta_alarm, 200, 1);
            }
            if (frame == 7 && d) run.harness.Report("breathe flag " + Num(script::Get(d, var::sound_breathe)));
        };
        // In view, the running sound comes in frame 3 and the breathing sound in frame 6, each in
        // the first step after its request. Out of view only the two flag lines remain.
        EXPECT_EQ(run.Run(8), k.heard ? "3: 199\nflag 0\n6: 200\nbreathe flag 0\n" : "flag 0\nbreathe flag 0\n")
            << "view " << k.view;
    }
}

// ---------------------------------------------------------------------------
// The pause screen's inventory item

// The pause makes one item at (0, 0) with depth 1000 holding its empty texts;
// a second pause makes none; the item scripts fill its texts for the entry.
TEST(MenuInventoryItem, OnePauseItemHoldsTheTextsTheItemScriptsFill) {
    runstatetest::LevelRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4 && frame != 7) return;
        // Cleared before each pause, so that the second one starts from the same flag as the first
        // and the item's count tests the item alone.
        script::SetGlobal(var::paused, 0);
        script::Value r;
        script::Script(c, c, r, game::row::GamePauseInitiate);
        const std::vector<int32_t> items = gameharness::LiveInstances(kInventoryItem);
        std::string text = "items " + std::to_string(items.size());
        for (int32_t i : items) {
            CInstance* item = InstanceHash::Find(i);
            script::Value name, des;
            // The texts are strings, so they are read as whole values through their slots and not
            // through Get, whose results are used as numbers here.
            script::Read(item, var::item_name.slot, *name);
            script::Read(item, var::item_des_text.slot, *des);
            text += " at " + Num(item->x) + "," + Num(item->y) + " depth " + Num(item->depth) + " number " +
                    Num(script::Get(item, var::item_number)) + " texts \"" + name->GetStringText() + "\" \"" +
                    des->GetStringText() + "\" visible " + Num(script::Get(item, var::visible));
        }
        run.harness.Report(text);
        // The first pause only reports. The item is filled after the second, once both reports
        // have shown it untouched.
        if (frame != 7 || items.empty()) return;
        CInstance* item = InstanceHash::Find(items[0]);
        // The number is set first, since the two scripts work on the item's current entry. The
        // name is then read afresh, as the copies above date from before the fill.
        script::Set(item, var::item_number, 1);
        script::Script(item, item, r, game::row::SwitchItem);
        script::Script(item, item, r, game::row::GetItemText);
        script::Value name;
        script::Read(item, var::item_name.slot, *name);
        // An unfilled text is a single space, not an empty string, so that is what the name must
        // differ from. The kind is tested first, so the text is fetched only from a string.
        run.harness.Report(std::string("filled ") +
                           (name->Kind() == kKindString && std::string(name->GetStringText()) != " " ? "yes" : "no"));
    };
    EXPECT_EQ(run.Run(9),
              "items 1 at 0,0 depth 1000 number 0 texts \" \" \" \" visible 0\n"
              "items 1 at 0,0 depth 1000 number 0 texts \" \" \" \" visible 0\nfilled yes\n");
}

}  // namespace menu_scene_animals
