// The held gun, its tip, muzzle flash and gun view, the chest's weapon choice
// and the reload indicator, in the generated game through the real start-up:
// instances of the game's own objects made between frames and stepped at the
// test's frame time, and the real players of a running level with the gun,
// tip and flash their own creation made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/FrameFactorSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace weapons_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kGunFlash = game::object::o_gun_flash;
constexpr int32_t kGunReload = game::object::o_gun_reload;

// Two decimals, without a negative zero.
inline std::string F(double d) {
    // A tiny negative value rounds to negative zero, which the line below replaces: -0.004 becomes
    // -0.4, rounds to -0, and without the assignment would print as "-0.00" and miss an expected
    // "0.00".
    double r = std::round(d * 100) / 100;
    if (r == 0) r = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", r);
    return text;
}

// A whole number or a short decimal, as the lines compare it.
inline std::string N(double d) {
    // Negative zero compares equal to zero, so this turns it into plain 0. The %g below then drops
    // trailing zeros, so 18.0 reads "18" and 0.1 reads "0.1", and keeps six significant digits at
    // most.
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}

inline int32_t Make(int32_t object, double x = 0, double y = 0) {
    // The built-in takes x, y, depth and object in that order; the depth is fixed at 0. It runs
    // without a calling instance, so a test can call it between frames. Callers pass the returned
    // id through Find before they touch the instance.
    return int32_t(script::BuiltinReal(nullptr, nullptr, builtin::instance_create_depth, x, y, 0.0, double(object)));
}

using gametest::Find;

inline std::string At(int32_t f) { return "@" + std::to_string(f); }

// The generated game from its real start-up, at the test's frame time.
struct GameRun {
    gameharness::GameHarness harness;
    GameRun() {
        // Each GameRun owns its harness, so tests that build one inside their case loop start
        // every case from a fresh game, with no global, alarm or instance carried over from the
        // case before.
        gametest::UseGameTable(harness);
        gametest::KeepTestFrameFactor(harness);
    }
    std::string Go(int32_t frames) {
        // The exit status is only expected, not asserted, so the report is returned even after a
        // failed run and the caller's comparison still shows how far it got. The frame count must
        // be one more than the last step a test wants to read, because the state that step n left
        // is seen by the callback before frame n + 1.
        EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), frames), 0) << harness.output;
        return harness.report;
    }
    // The frame being stepped (1 = the first after the test's first set-up).
    int32_t Now() const { return harness.FramesStarted() - 1; }
};

// ---------------------------------------------------------------------------
// Held gun

TEST(WeaponsGun, AFreshGunIsReadyAndSilentWithTheDefaultsOfItsCreate) {
    GameRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        // The gun is made and read before frame 1 is stepped, so the values are those its creation
        // left and no step event has changed them yet.
        if (frame != 1) return;
        CInstance* g = Find(Make(game::object::o_gun));
        if (!g) return run.harness.Report("no gun");
        // Each field is written as name=value in the order of this list, so the expected text
        // below has to keep the same order. Reordering or adding a variable here means changing
        // both places.
        run.harness.Report(gametest::VariableFields(
            {&var::delta_alarms, &var::pause_started, &var::outline, &var::bullet, &var::bullet_count,
             &var::bullet_spread, &var::bullet_speed, &var::bullet_distance, &var::cooldown, &var::cooldown_end,
             &var::knockoff_power, &var::knockoff_fade, &var::player_hit_knockoff, &var::player_hit_knockoff_fade,
             &var::shake_amp, &var::shake_fade, &var::bullet_hitpoints, &var::bullet_hitpoints_static,
             &var::tip_object, &var::muzzle_flash, &var::muzzle_flash_x, &var::muzzle_flash_y, &var::bullet_multi,
             &var::fire_point_dist, &var::bullets, &var::shot_multi, &var::gun_flash_cooldown, &var::fire,
             &var::fire_alternative, &var::fire_multi, &var::sound, &var::delta_image_speed},
            [g](const VariableRefEntry& v) { return N(Get(g, v)); }));
        // o_Delta's Create ran first: the alarms are there, idle.
        run.harness.Report("alarms " + N(Get(g, var::delta_alarm, 0)) + " " + N(Get(g, var::delta_alarm, 11)));
    };
    EXPECT_EQ(run.Go(2),
              "delta_alarms=2 pause_started=0 outline=-4 bullet=-4 bullet_count=1 bullet_spread=0 bullet_speed=0"
              " bullet_distance=0 cooldown=0 cooldown_end=1 knockoff_power=0 knockoff_fade=0 player_hit_knockoff=2"
              " player_hit_knockoff_fade=0.1 shake_amp=0 shake_fade=0 bullet_hitpoints=0 bullet_hitpoints_static=0"
              " tip_object=0 muzzle_flash=0 muzzle_flash_x=0 muzzle_flash_y=0 bullet_multi=0 fire_point_dist=6"
              " bullets=0 shot_multi=1 gun_flash_cooldown=0 fire=0 fire_alternative=0 fire_multi=0 sound=-1"
              " delta_image_speed=0\n"
              "alarms 0 0\n");
}

// The marks a case puts on its gun before a frame; -1 leaves a mark as it is.
struct Marks {
    int32_t frame;
    double fire, alternative, multi;
};

struct MarkCase {
    const char* name;
    // A sound of -1 means the gun is silent, and a sound2 of -4 means it has no second sound. With
    // neither, a shot clears its own mark but leaves fire_alternative as it was, which is why
    // "silent shot" ends as 0 1 0.
    double sound, sound2;
    std::vector<Marks> marks;
    const char* expected;  // the sound calls with their frames, then fire, fire_alternative, fire_multi
};

TEST(WeaponsGun, AMarkedShotSoundsInTheGunsNextStepOnceWhetherSingleOrBurst) {
    // Frames 3 and 4 are paused for every gun.
    const std::vector<MarkCase> cases = {
        {"silent shot", -1, -4, {{1, 1, 1, 0}}, "| 0 1 0"},
        {"plain shot", game::sound::snd_pistol_shot, -4, {{1, 1, 0, 0}}, "PlaySound 422 13 0 -1 @1 | 0 0 0"},
        {"second sound once, then the first", game::sound::snd_golden_gun_shot, game::sound::snd_golden_gun_shot2, {{1, 1, 1, 0}, {2, 1, -1, 0}},
         "PlaySound 476 13 0 -1 @1, PlaySound 471 13 0 -1 @2 | 0 0 0"},
        {"burst shot", game::sound::snd_purple_s_blaster_shot, -4, {{1, 0, 1, 1}}, "PlayNewSound 428 13 -1 @1 | 0 1 0"},
        {"silent burst shot", -1, -4, {{1, 0, 0, 1}}, "| 0 0 0"},
        {"both marks in one step", game::sound::snd_pistol_shot, -4, {{1, 1, 0, 1}}, "PlaySound 422 13 0 -1 @1, PlayNewSound 422 13 -1 @1 | 0 0 0"},
        {"both marks with the second sound", game::sound::snd_golden_gun_shot, game::sound::snd_golden_gun_shot2, {{1, 1, 1, 1}},
         "PlaySound 476 13 0 -1 @1, PlayNewSound 471 13 -1 @1 | 0 0 0"},
        {"marked while paused", game::sound::snd_pistol_shot, -4, {{3, 1, 0, 1}},
         "PlaySound 422 13 0 -1 @5, PlayNewSound 422 13 -1 @5 | 0 0 0"},
        {"unmarked", game::sound::snd_pistol_shot, game::sound::snd_golden_gun_shot2, {}, "| 0 0 0"},
    };
    GameRun run;
    // The ids start at -1, so a gun that could not be made is not found later. Its line is then
    // missing from the report and the comparison fails, rather than the run stopping on a null
    // pointer.
    std::vector<double> guns(cases.size(), -1);
    std::map<double, std::string> calls;  // by gun
    // Calls are gathered under the id of the calling instance, because all the cases run side by
    // side in one game. Sounds played by other instances land under their own ids and never reach
    // a reported line. Calls by one gun are joined with commas in the order they happened.
    const auto record = [&](const char* name, CInstance* self, int argc, ScriptValue** args) {
        if (!self) return;
        std::string& c = calls[self->id];
        c += (c.empty() ? "" : ", ") + std::string(name);
        for (int i = 0; i < argc; ++i) c += " " + N(ScriptValue_ToReal(*args[i]));
        c += " " + At(run.Now());
    };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        record("PlaySound", self, argc, args);
    });
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        record("PlayNewSound", self, argc, args);
    });
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame == 1) {
            // All guns are made in frame 1 before the marks of that frame are applied further
            // down, so a mark for frame 1 already finds its gun and is heard in step 1.
            for (size_t i = 0; i < cases.size(); ++i) {
                guns[i] = Make(game::object::o_gun);
                if (CInstance* g = Find(guns[i])) {
                    Set(g, var::sound, cases[i].sound);
                    Set(g, var::sound2, cases[i].sound2);
                }
            }
        }
        // Written before every frame, so the pause ends by itself at frame 5. Marks set in frame 3
        // have to survive two paused steps and sound at @5.
        SetGlobal(var::paused, frame == 3 || frame == 4 ? 1 : 0);
        for (size_t i = 0; i < cases.size(); ++i) {
            CInstance* g = Find(guns[i]);
            if (!g) continue;
            for (const Marks& m : cases[i].marks) {
                // Marks are applied only in their own frame. Setting them again later would make a
                // gun sound again and hide whether the step had cleared them.
                if (m.frame != frame) continue;
                if (m.fire >= 0) Set(g, var::fire, m.fire);
                if (m.alternative >= 0) Set(g, var::fire_alternative, m.alternative);
                if (m.multi >= 0) Set(g, var::fire_multi, m.multi);
            }
            // By frame 7 the latest expected sound, at @5, is two frames old, so a mark that
            // failed to clear would already have added a second call in step 6.
            if (frame == 7) {
                std::string line = std::string(cases[i].name) + ": " + calls[guns[i]];
                // Looking up a gun that never called a sound adds an empty entry, which is
                // harmless here. The separator loses its leading space in that case, so a silent
                // gun reads "| 0 1 0" after its name.
                line += (calls[guns[i]].empty() ? "| " : " | ") + N(Get(g, var::fire)) + " " +
                        N(Get(g, var::fire_alternative)) + " " + N(Get(g, var::fire_multi));
                run.harness.Report(line);
            }
        }
    };
    std::string expected;
    for (const MarkCase& c : cases) expected += std::string(c.name) + ": " + c.expected + "\n";
    EXPECT_EQ(run.Go(8), expected);
}

struct AlarmCase {
    const char* name;
    double dtr;
    int32_t pausedFrom, pausedTo;  // frames paused (none when 0)
    // The 18 units run down by dtr in each unpaused frame, so the frame is 18 / dtr plus the
    // number of paused frames. At dtr 2 with frames 2 to 4 paused that is 9 + 3 = 12.
    int32_t fires;                 // the End Step at which both alarms fire
};

TEST(WeaponsGun, AReloadEndsWhenItsTimeHasPassedAtTheFrameTimeAndNeverWhilePaused) {
    const AlarmCase cases[] = {
        {"dtr 1", 1, 0, 0, 18},
        {"dtr 2", 2, 0, 0, 9},
        {"paused for frames 5 to 9", 1, 5, 9, 23},
        {"paused for frames 2 to 4 at dtr 2", 2, 2, 4, 12},
    };
    for (const AlarmCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        double cooling = -1, pacing = -1;
        for (int32_t alarm : {0, 1}) {
            const int32_t row = alarm == 0 ? game::event::o_gun_Alarm_0 : game::event::o_gun_Alarm_1;
            // The alarm number is captured by value because the loop variable is gone by the time
            // the event fires; the run is captured by reference because it outlives the whole run.
            run.harness.WatchEvent(row, [&run, alarm](CInstance*, CInstance*) {
                run.harness.Report("alarm " + std::to_string(alarm) + " " + At(run.Now()));
            });
        }
        const auto state = [&](int32_t frame) {
            // The two guns are looked up anew at each call, since only their ids are kept between
            // frames. One gun shows what alarm 0 changes and the other what alarm 1 changes.
            CInstance* a = Find(cooling);
            CInstance* b = Find(pacing);
            if (!a || !b) return run.harness.Report("no gun");
            run.harness.Report("after " + At(frame) + ": cooldown_end " + N(Get(a, var::cooldown_end)) +
                               " gun_flash_cooldown " + N(Get(a, var::gun_flash_cooldown)) +
                               " do_not_fire_weapon " + N(GetGlobal(var::do_not_fire_weapon)) + " shot_multi " +
                               N(Get(b, var::shot_multi)));
        };
        run.harness.beforeFrame = [&](int32_t frame) {
            SetGlobal(var::dtr, c.dtr);
            // With no pause both bounds are 0, and the last condition keeps that range from
            // matching a frame numbered 0.
            SetGlobal(var::paused, frame >= c.pausedFrom && frame <= c.pausedTo && c.pausedFrom > 0 ? 1 : 0);
            if (frame == 1) {
                // As a shot leaves them: 18 units of cooldown on one gun, of burst pacing on the other.
                cooling = Make(game::object::o_gun);
                pacing = Make(game::object::o_gun);
                CInstance* a = Find(cooling);
                CInstance* b = Find(pacing);
                if (!a || !b) return;
                Set(a, var::cooldown_end, 0);
                Set(a, var::gun_flash_cooldown, 1);
                // Only alarm 0 is started on this gun and only alarm 1 on the other, so the event
                // that fires for each can be told apart. Both get the same 18 units and must
                // therefore fire in the same frame.
                Set(a, var::delta_alarm, 18, 0);
                Set(b, var::shot_multi, 0);
                Set(b, var::delta_alarm, 18, 1);
                // This is a global, not a variable of either gun. It is set to 1 here so that the
                // report after the alarms can show it was released.
                SetGlobal(var::do_not_fire_weapon, 1);
            }
            // The state is taken just before and just after the firing frame. For dtr 1 these are
            // the callbacks of frames 18 and 19, which report what steps 17 and 18 left, so firing
            // one frame early or late changes the text.
            if (frame == c.fires || frame == c.fires + 1) state(frame - 1);
        };
        EXPECT_EQ(run.Go(c.fires + 2),
                  "after " + At(c.fires - 1) + ": cooldown_end 0 gun_flash_cooldown 1 do_not_fire_weapon 1 shot_multi 0\n" +
                      "alarm 0 " + At(c.fires) + "\nalarm 1 " + At(c.fires) + "\nafter " + At(c.fires) +
                      ": cooldown_end 1 gun_flash_cooldown 0 do_not_fire_weapon 0 shot_multi 1\n");
    }
}

// ---------------------------------------------------------------------------
// Gun view

struct ViewCase {
    const char* name;
    double dtr;
    int32_t pausedFrom, pausedTo;
    std::map<int32_t, std::string> expected;  // after step n: angle, scales, y; or "gone"
};

TEST(WeaponsGun, AGunViewRisesTurnsUprightSwellsRestsAndShrinksAway) {
    // The angle falls by 10 times dtr a step, from 100 to 0. The view rises by half of dtr only in
    // steps that leave the angle above 0, so it climbs nine times 0.5 to 95.5 at dtr 1, but four
    // times 1 to 96 at dtr 2. The scale climbs to 1.4 and falls back to 1. In the end x shrinks by
    // 0.3 and y by 0.2 times dtr a step. Three paused steps move everything after them by three,
    // so the view goes at 46 instead of 43.
    const std::vector<ViewCase> cases = {
        {"dtr 1", 1, 0, 0,
         {{1, "90.00 1.20 1.20 99.50"}, {2, "80.00 1.40 1.40 99.00"}, {3, "70.00 1.30 1.30 98.50"},
          {4, "60.00 1.20 1.20 98.00"}, {5, "50.00 1.10 1.10 97.50"}, {6, "40.00 1.00 1.00 97.00"},
          {7, "30.00 1.00 1.00 96.50"}, {8, "20.00 1.00 1.00 96.00"}, {9, "10.00 1.00 1.00 95.50"},
          {10, "0.00 1.00 1.00 95.50"}, {11, "0.00 1.00 1.00 95.50"}, {40, "0.00 1.00 1.00 95.50"},
          {41, "0.00 0.70 0.80 95.50"}, {42, "0.00 0.40 0.60 95.50"}, {43, "gone"}}},
        {"dtr 2", 2, 0, 0,
         {{1, "80.00 1.40 1.40 99.00"}, {2, "60.00 1.20 1.20 98.00"}, {3, "40.00 1.00 1.00 97.00"},
          {4, "20.00 1.00 1.00 96.00"}, {5, "0.00 1.00 1.00 96.00"}, {20, "0.00 1.00 1.00 96.00"},
          {21, "0.00 0.40 0.60 96.00"}, {22, "gone"}}},
        {"paused for steps 3 to 5", 1, 3, 5,
         {{2, "80.00 1.40 1.40 99.00"}, {3, "80.00 1.40 1.40 99.00"}, {5, "80.00 1.40 1.40 99.00"},
          {6, "70.00 1.30 1.30 98.50"}, {43, "0.00 1.00 1.00 95.50"}, {44, "0.00 0.70 0.80 95.50"},
          {45, "0.00 0.40 0.60 95.50"}, {46, "gone"}}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        double view = -1;
        int32_t last = 0;
        // The view steps before the frame's End Step gives back the test's dtr.
        run.harness.WatchEvent(game::event::o_gun_view_Step_0,
                               [&c](CInstance*, CInstance*) { SetGlobal(var::dtr, c.dtr); });
        std::string expected = "created: 100.00 0.00 0.00 1.00\n";
        // The map hands out its steps in ascending order, which is the order in which the running
        // game reports them, so the expected text needs no sorting.
        for (const auto& [step, line] : c.expected) {
            expected += std::to_string(step) + ": " + line + "\n";
            last = std::max(last, step);
        }
        run.harness.beforeFrame = [&](int32_t frame) {
            SetGlobal(var::dtr, c.dtr);
            SetGlobal(var::paused, c.pausedFrom > 0 && frame >= c.pausedFrom && frame <= c.pausedTo ? 1 : 0);
            if (frame == 1) {
                view = Make(game::object::o_gun_view, 40, 100);
                CInstance* v = Find(view);
                if (!v) return run.harness.Report("no view");
                run.harness.Report("created: " + F(Get(v, var::image_angle)) + " " + F(Get(v, var::gun_view_frame)) +
                                   " " + F(Get(v, var::pause_started)) + " " + F(Get(v, var::image_xscale)));
                // Nothing has been stepped yet, so frame 1 only reports what creation left.
                return;
            }
            const int32_t step = frame - 1;
            // Steps that a case does not list are passed over in silence. Only the corners of the
            // movement are listed, such as 40 and 41, where the rest ends and the shrinking
            // starts.
            if (!c.expected.count(step)) return;
            CInstance* v = Find(view);
            // An instance that is no longer found is reported as "gone", so the step in which the
            // view destroys itself is checked like any other state.
            run.harness.Report(std::to_string(step) + ": " +
                               (v ? F(Get(v, var::image_angle)) + " " + F(Get(v, var::image_xscale)) + " " +
                                        F(Get(v, var::image_yscale)) + " " + F(Get(v, var::y))
                                  : std::string("gone")));
        };
        // The last listed step is reported by the callback of the frame after it, so that frame
        // has to be started too.
        EXPECT_EQ(run.Go(last + 1), expected);
    }
}

// ---------------------------------------------------------------------------
// Flash and reload indicator animations

struct AnimationCase {
    const char* name;
    int32_t object;
    double sprite;
    double dtr;
    int32_t pausedFrom, pausedTo;
    // The run length also decides how many ends can be seen. The flash at dtr 2 would end a third
    // time in step 13, which lies beyond its 12 frames.
    int32_t frames;
    const char* expected;  // each animation end: its frame, then the sprite and visibility after that step
};

TEST(WeaponsGun, TheFlashHidesAtItsAnimationEndAndTheReloadIndicatorOpensOnceThenLoops) {
    const AnimationCase cases[] = {
        // 3 frames at 0.35 a step: the ninth step passes the last.
        {"flash", kGunFlash, game::sprite::s_pistol_flash, 1, 0, 0, 12, "end @9: 1018 0\n"},
        // At 0.7 a step it ends in the fifth and, hidden, again in the ninth.
        {"flash at dtr 2", kGunFlash, game::sprite::s_pistol_flash, 2, 0, 0, 12, "end @5: 1018 0\nend @9: 1018 0\n"},
        // 4 frames at 0.3 a step: 14 steps, then 13 more from what was left over.
        {"indicator", kGunReload, game::sprite::s_gun_reload_2, 1, 0, 0, 30, "end @14: 987 1\nend @27: 987 1\n"},
        {"indicator at dtr 2", kGunReload, game::sprite::s_gun_reload_2, 2, 0, 0, 20, "end @7: 987 1\nend @14: 987 1\n"},
        // Frozen from the fifth step (whose start still advanced it) until the
        // step after the pause has put its speed back; it does not start over.
        {"indicator paused for frames 5 to 9", kGunReload, game::sprite::s_gun_reload_2, 1, 5, 9, 30, "end @19: 987 1\n"},
        {"indicator already looping", kGunReload, game::sprite::s_gun_reload_loop, 1, 0, 0, 30, "end @14: 987 1\nend @27: 987 1\n"},
        {"indicator on another sprite", kGunReload, game::sprite::s_pistol_tip, 1, 0, 0, 30, "end @14: 1014 1\nend @27: 1014 1\n"},
    };
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        double id = -1;
        std::vector<int32_t> ends;
        // The two objects have separate animation end events, so the one to watch follows from the
        // object of the case.
        const int32_t row = c.object == kGunFlash ? game::event::o_gun_flash_Other_7 : game::event::o_gun_reload_Other_7;
        // Only the frame number is noted here. The sprite and visibility are read before the next
        // frame, when the event and the rest of that step have finished with them.
        run.harness.WatchEvent(row, [&](CInstance*, CInstance*) { ends.push_back(run.Now()); });
        run.harness.beforeFrame = [&](int32_t frame) {
            SetGlobal(var::dtr, c.dtr);
            SetGlobal(var::paused, c.pausedFrom > 0 && frame >= c.pausedFrom && frame <= c.pausedTo ? 1 : 0);
            if (frame == 1) {
                // The reload indicator keeps the animation speed and visibility its own creation
                // gave it; only the flash needs both set by hand.
                id = Make(c.object);
                CInstance* i = Find(id);
                if (!i) return run.harness.Report("none made");
                if (c.object == kGunFlash) {
                    // As the player's creation and the firing code leave it.
                    Set(i, var::delta_image_speed, 0.35);
                    Set(i, var::visible, 1);
                }
                // The sprite comes first and the frame index is then put back to 0, so that every
                // case counts its steps from the start of the animation. The step numbers in the
                // table depend on it.
                Set(i, var::sprite_index, c.sprite);
                Set(i, var::image_index, 0);
                // What its End Step would have given it before the first step.
                Set(i, var::image_speed, Get(i, var::delta_image_speed) * c.dtr);
                return;
            }
            CInstance* i = Find(id);
            if (!i) return;
            // An end noted in step n is reported once, by the callback of frame n + 1. The
            // indicator's opening sprite must read 987, the loop, by then, while a sprite that is
            // not the opening keeps its own number.
            for (int32_t at : ends)
                if (at == frame - 1)
                    run.harness.Report("end " + At(at) + ": " + N(Get(i, var::sprite_index)) + " " +
                                       N(Get(i, var::visible)));
        };
        EXPECT_EQ(run.Go(c.frames), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Tip and flash selection, on the real players of a running level

inline CInstance* Of(CInstance* p, const VariableRefEntry& v) { return p ? Find(Get(p, v)) : nullptr; }

inline double SpriteOrigin(double sprite, bool x) {
    // The origin is held by the sprite itself and not by an instance, so every flash that shows
    // the sprite shares it. A sprite that is not found gives -999, which no expected line
    // contains.
    const SpriteShape* s = Instance_FindSprite(int32_t(sprite));
    return s ? (x ? s->xOrigin : s->yOrigin) : -999;
}

struct TipCase {
    const char* name;
    // The tip is reset before each case, so the values are what the gun and player hold when the
    // script runs, plus the visibility the tip had before it.
    double tip, lives, visibleBefore;
    const char* expected;  // the tip's sprite, animation speed and visibility
};

struct FlashCase {
    const char* name;
    int32_t slot;
    double flash, x, y;
    const char* expected;  // both flashes' sprites | the origins of sprites 1018 and 1045
};

TEST(WeaponsGun, ThePlayersTipAndFlashTakeTheLookOfTheWeaponAndFlashesShareTheirSpritesOrigin) {
    // A weapon with a tip sets the sprite and a speed of 0.30, but shows the tip only if the
    // player has lives; without lives the visibility stays as it was. A tip_object of 0 hides the
    // tip and touches neither sprite nor speed, so both keep their reset values, 997 and 0.00.
    const TipCase tips[] = {
        {"a tip with lives left", 1014, 3, 0, "1014 0.30 1"},
        {"a tip without lives stays hidden", 1042, 0, 0, "1042 0.30 0"},
        {"a tip without lives stays shown", 1043, 0, 1, "1043 0.30 1"},
        {"no tip hides it", 0, 3, 1, "997 0.00 0"},
        {"no tip without lives", 0, 0, 1, "997 0.00 0"},
    };
    // In order, on the flashes as the case before left them.
    const FlashCase flashes[] = {
        {"a flash", 0, 1018, 13, 8, "1018 997 | 13 8 | 1 1"},
        {"no flash changes nothing", 0, 0, 5, 5, "1018 997 | 13 8 | 1 1"},
        {"the same flash on another player moves the origin of both", 1, 1018, 16, 7, "1018 1018 | 16 7 | 1 1"},
        {"another flash", 1, 1045, 12, 7, "1018 1045 | 16 7 | 12 7"},
    };
    runstatetest::LevelRun run;
    run.level.slots = {0, 1};
    script::Value r;
    const auto flashLine = [&]() {
        CInstance* f0 = Of(run.PlayerIn(0), var::gun_flash);
        CInstance* f1 = Of(run.PlayerIn(1), var::gun_flash);
        return (f0 ? N(Get(f0, var::sprite_index)) : "none") + " " + (f1 ? N(Get(f1, var::sprite_index)) : "none") +
               " | " + N(SpriteOrigin(game::sprite::s_pistol_flash, true)) + " " +
               N(SpriteOrigin(game::sprite::s_pistol_flash, false)) + " | " +
               N(SpriteOrigin(game::sprite::s_crystal_s_gun_flash, true)) + " " +
               N(SpriteOrigin(game::sprite::s_crystal_s_gun_flash, false));
    };
    const auto tipLine = [&](CInstance* tip) {
        return tip ? N(Get(tip, var::sprite_index)) + " " + F(Get(tip, var::delta_image_speed)) + " " +
                         N(Get(tip, var::visible))
                   : std::string("no tip");
    };
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* gun = Of(p, var::player_gun);
        CInstance* tip = Of(p, var::gun_tip);
        if (!gun || !tip) return run.harness.Report("the player has no gun or tip");
        for (const TipCase& t : tips) {
            // A sprite and speed that no case expects from a real tip make it visible whether the
            // script wrote them or left them alone.
            Set(tip, var::sprite_index, game::sprite::s_pistol);
            Set(tip, var::delta_image_speed, 0);
            Set(tip, var::visible, t.visibleBefore);
            Set(gun, var::tip_object, t.tip);
            Set(p, var::player_lives, t.lives);
            // The script runs with the player as the calling instance and finds the gun and tip
            // through the player's own variables, so the case is set up on those instances
            // beforehand.
            script::Script(p, p, r, game::row::GunTipSelect);
            run.harness.Report(std::string(t.name) + ": " + tipLine(tip));
        }
        // The last tip case left this player with 0 lives, and the level still has to run on to
        // frame 4.
        Set(p, var::player_lives, 1);
        for (int32_t slot : {0, 1})
            if (CInstance* f = Of(run.PlayerIn(slot), var::gun_flash))
                Set(f, var::sprite_index, game::sprite::s_pistol);
        // Both origins start at 1 1, a value no case asks for, so an origin that a case should not
        // touch can be told from one it has set.
        for (double sprite : {1018, 1045}) script::Builtin(c, c, r, builtin::sprite_set_offset, sprite, 1, 1);
        for (const FlashCase& f : flashes) {
            CInstance* q = run.PlayerIn(f.slot);
            // The gun is taken from the player of this case's slot, while the report always shows
            // both players' flashes. That is how the third case can show one player's weapon
            // moving the origin under the other's flash.
            CInstance* g = Of(q, var::player_gun);
            if (!g) return run.harness.Report("no gun");
            Set(g, var::muzzle_flash, f.flash);
            Set(g, var::muzzle_flash_x, f.x);
            Set(g, var::muzzle_flash_y, f.y);
            script::Script(q, q, r, game::row::GunFlashSelect);
            run.harness.Report(std::string(f.name) + ": " + flashLine());
        }
        // The second player's gun goes; its tip and flash are then left as they are.
        CInstance* q = run.PlayerIn(1);
        if (!q) return run.harness.Report("no second player");
        // The tip is given a known sprite and made visible first, so that hiding it or changing
        // its look without a gun would show up in the later comparison.
        if (CInstance* t = Of(q, var::gun_tip)) {
            Set(t, var::sprite_index, game::sprite::s_pistol);
            Set(t, var::visible, 1);
        }
        // Only the gun is destroyed. The player's variable is not cleared here, so the selection
        // scripts have to cope with whatever it holds once the gun no longer exists.
        script::BuiltinReal(c, c, builtin::instance_destroy, Get(q, var::player_gun));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        // Frames have passed since the gun was destroyed in the set-up, so this also shows that
        // the player was not given another one in between.
        if (frame != 4) return;
        CInstance* q = run.PlayerIn(1);
        if (!q) return run.harness.Report("no second player");
        run.harness.Report(std::string("gun gone: ") + (Of(q, var::player_gun) ? "no" : "yes"));
        // The state is taken directly around the two script calls, within the same callback, so
        // nothing else in the level can account for a difference.
        const std::string before = tipLine(Of(q, var::gun_tip)) + " | " + flashLine();
        script::Script(q, q, r, game::row::GunTipSelect);
        script::Script(q, q, r, game::row::GunFlashSelect);
        const std::string after = tipLine(Of(q, var::gun_tip)) + " | " + flashLine();
        run.harness.Report("without a gun: " + (before == after ? "unchanged" : before + " became " + after));
    };
    std::string expected;
    for (const TipCase& t : tips) expected += std::string(t.name) + ": " + t.expected + "\n";
    for (const FlashCase& f : flashes) expected += std::string(f.name) + ": " + f.expected + "\n";
    expected += "gun gone: yes\nwithout a gun: unchanged\n";
    EXPECT_EQ(run.Run(6), expected);
}

// ---------------------------------------------------------------------------
// Chest's weapon choice

// The collection log's row of a weapon, as the log numbers them.
inline int32_t LogRow(double weapon) {
    // Three weapons are numbered in another order in the log: 25 is on row 27, 26 on row 25 and 27
    // on row 26. A number outside 0 to 56 falls through to row 0, so weapon 100 is locked whenever
    // the pistol is.
    for (int32_t w = 0; w <= 56; ++w)
        if (script::Eq(weapon, w)) return w == 25 ? 27 : w == 26 ? 25 : w == 27 ? 26 : w;
    return 0;
}

struct ChooseCase {
    const char* name;
    std::vector<double> pool;
    double held;
    std::map<int32_t, double> locks;  // weapons' lock rows and their cells
    const char* expected;             // the weapons chosen over the seeds
};

TEST(WeaponsGun, AChestsWeaponIsTheFirstOfTheShuffledPoolThePlayerNeitherHoldsNorHasLocked) {
    // When every weapon is held or locked, the last one after the shuffle is taken, even if it is
    // locked, so such cases expect the whole pool. The log cases rely on this: if 26 looked at its
    // own row 26 it would read 0 there, count as free and be the only weapon ever chosen.
    const std::vector<ChooseCase> cases = {
        {"only the held weapon", {3}, 3, {}, "3"},
        {"two of the others locked", {0, 1, 2, 3, 4, 5}, 3, {{1, 1}, {2, 1}}, "0 4 5"},
        {"every other locked: the last after the shuffle", {3, 5, 6}, 3, {{5, 1}, {6, 1}}, "3 5 6"},
        {"a cell other than 1 does not lock", {3, 7, 8}, 3, {{7, 2}, {8, 0.5}}, "7 8"},
        {"the log's own numbers: 25 on row 27, 26 on row 25", {3, 25, 26}, 3, {{27, 1}, {25, 1}}, "3 25 26"},
        {"27 on row 26", {3, 27}, 3, {{26, 1}}, "3 27"},
        {"the spear shares the pistol's row", {3, 100}, 3, {{0, 1}}, "3 100"},
        {"the held weapon twice", {3, 3, 9}, 3, {{9, 1}}, "3 9"},
        {"an empty pool keeps the held weapon", {}, 12, {}, "12"},
    };
    // The expected text names each weapon that can be chosen, so there must be enough seeds for
    // every one of them to turn up at least once.
    constexpr int32_t kSeeds = 40;
    runstatetest::LevelRun run;
    run.level.slots = {0};
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        script::Value r;
        const double list = script::BuiltinReal(c, c, builtin::ds_list_create);
        // The script finds its pool through this variable of the player. The test keeps the list's
        // id as well, so it can refill the list and read the order the script left in it.
        Set(p, var::tournament_guns, list);
        const double grid = GetGlobal(var::log_locked);
        const auto fill = [&](const std::vector<double>& pool) {
            // Clearing first gives every call the same starting order. The script shuffles the
            // list in place, so without a refill a seed's result would also depend on the calls
            // before it.
            script::Builtin(c, c, r, builtin::ds_list_clear, list);
            for (double w : pool) script::Builtin(c, c, r, builtin::ds_list_add, list, w);
        };
        const auto order = [&]() {
            std::vector<double> now;
            const int32_t n = int32_t(script::BuiltinReal(c, c, builtin::ds_list_size, list));
            for (int32_t k = 0; k < n; ++k) now.push_back(script::BuiltinReal(c, c, builtin::ds_list_find_value, list, k));
            return now;
        };
        const auto choose = [&](double seed) {
            // A negative seed leaves the random generator where the last call left it, which the
            // final check uses for a second shuffle without a new seed.
            if (seed >= 0) script::Builtin(c, c, r, builtin::random_set_seed, seed);
            return script::ScriptReal(p, p, game::row::GunChoose);
        };
        for (const ChooseCase& k : cases) {
            // All rows of column 3 are put back to 0 before a case sets its own, so neither the
            // locks of the case before nor those the game started with can count.
            for (int32_t row = 0; row <= 56; ++row) script::Builtin(c, c, r, builtin::ds_grid_set, grid, 3, row, 0);
            for (const auto& [row, cell] : k.locks) script::Builtin(c, c, r, builtin::ds_grid_set, grid, 3, row, cell);
            std::set<double> chosen;
            int32_t wrong = 0;
            for (int32_t seed = 0; seed < kSeeds; ++seed) {
                fill(k.pool);
                Set(p, var::gun, k.held);
                const double got = choose(seed);
                chosen.insert(got);
                // What the shuffled order says it must be.
                const std::vector<double> now = order();
                double want = k.held;
                // The fallback is the last weapon of the shuffled order, and the held weapon only
                // if the pool is empty. With 3 held, 5 and 6 locked and the order 5 3 6, the loop
                // finds nothing and 6 is wanted.
                if (!now.empty()) want = now.back();
                for (double w : now) {
                    const auto lock = k.locks.find(LogRow(w));
                    // A lock counts only when its cell is exactly 1, so cells of 2 or 0.5 leave a
                    // weapon free. A row the case does not mention was set to 0 above and is free
                    // too.
                    if (w != k.held && !(lock != k.locks.end() && lock->second == 1)) {
                        want = w;
                        break;
                    }
                }
                std::vector<double> sortedNow = now, sortedPool = k.pool;
                std::sort(sortedNow.begin(), sortedNow.end());
                std::sort(sortedPool.begin(), sortedPool.end());
                // Besides the choice itself, the list must still hold the same weapons, duplicates
                // included, and the player's own gun must be unchanged, since the script returns
                // its choice and does not equip it.
                if (got != want || sortedNow != sortedPool || Get(p, var::gun) != k.held) ++wrong;
            }
            std::string line = std::string(k.name) + ":";
            // The set is sorted and holds each weapon once, so the expected weapons are listed in
            // ascending order whatever order the seeds gave them.
            for (double w : chosen) line += " " + N(w);
            run.harness.Report(line + " (" + std::to_string(wrong) + " against the order)");
        }
        // A seed repeats its choice; a second call shuffles again.
        for (int32_t row = 0; row <= 56; ++row) script::Builtin(c, c, r, builtin::ds_grid_set, grid, 3, row, 0);
        // Eight different weapons, none of them held or locked, give the shuffle enough room for
        // two orders to differ visibly.
        const std::vector<double> pool = {0, 1, 2, 4, 5, 6, 7, 8};
        Set(p, var::gun, 3);
        fill(pool);
        const double first = choose(11);
        const std::vector<double> once = order();
        fill(pool);
        const double again = choose(11);
        const std::vector<double> sameSeed = order();
        // The list is not refilled and no seed is set, so this call shuffles the order the last
        // one left and goes on with the same random sequence.
        choose(-1);
        const std::vector<double> twice = order();
        run.harness.Report(std::string("same seed: ") + (first == again && once == sameSeed ? "same" : "differs") +
                           ", next call: " + (twice == sameSeed ? "same order" : "new order"));
    };
    std::string expected;
    for (const ChooseCase& k : cases) expected += std::string(k.name) + ": " + k.expected + " (0 against the order)\n";
    expected += "same seed: same, next call: new order\n";
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// The look of the weapons' sprites in the game's data

TEST(WeaponsGun, TheWeaponsSpritesHaveTheSizesFramesAndOriginsTheirUseNeeds) {
    struct Shape {
        const char* name;
        double sprite;
        const char* expected;  // width, height, frames, origin
    };
    // The frame counts carry the animation test above: 3 for the pistol's flash, and 4 for both
    // indicator sprites and the pistol's tip. A sprite and its outline must agree in size and
    // origin, or the outline would sit beside the weapon when both are drawn at one position.
    const Shape shapes[] = {
        {"the pistol's gun, held at its grip", game::sprite::s_pistol, "14 7 1 10 3"},
        {"the pistol's outline", game::sprite::s_pistol_outline, "14 7 1 10 3"},
        {"the golden gun", game::sprite::s_golden_gun, "14 7 1 10 3"},
        {"the pistol's tip", game::sprite::s_pistol_tip, "3 3 4 1 1"},
        {"the pistols' flash, room for the shotgun's 18 by 8", game::sprite::s_pistol_flash, "19 16 3 18 8"},
        {"the compressor's flash", game::sprite::s_compressor_flash, "47 54 3 46 27"},
        {"the thistle's flash, shared with the grenade launcher's 25 by 14", game::sprite::s_granade_launcher_flash, "26 28 3 25 14"},
        {"nothing to see", game::sprite::s_crowbar_tip, "3 3 1 1 1"},
        {"the spear", game::sprite::s_spear_2, "20 5 1 14 2"},
        {"the spear's outline", game::sprite::s_spear_outline, "20 5 1 14 2"},
        {"a crosshair", game::sprite::s_crosshair_1_blue, "11 11 1 5 5"},
        {"the last crosshair", game::sprite::s_crosshair_8_white, "11 11 1 5 5"},
        {"the reload indicator's opening", game::sprite::s_gun_reload_2, "12 12 4 6 6"},
        {"the reload indicator's loop", game::sprite::s_gun_reload_loop, "12 12 4 6 6"},
    };
    GameRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        // The shapes are read before the first step, because an origin can be moved while the game
        // runs, as the flash selection does; later the numbers might no longer be those of the
        // game's data.
        if (frame != 1) return;
        for (const Shape& s : shapes) {
            const SpriteShape* shape = Instance_FindSprite(int32_t(s.sprite));
            // A sprite that does not exist is reported as "none", so the other shapes are still
            // compared in the same run.
            run.harness.Report(std::string(s.name) + ": " +
                               (shape ? N(shape->width) + " " + N(shape->height) + " " + N(shape->frameCount) + " " +
                                            N(shape->xOrigin) + " " + N(shape->yOrigin)
                                      : std::string("none")));
        }
    };
    std::string expected;
    for (const Shape& s : shapes) expected += std::string(s.name) + ": " + s.expected + "\n";
    EXPECT_EQ(run.Go(2), expected);
}

}  // namespace weapons_gun
