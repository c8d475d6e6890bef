// The pond animals, the water shimmer, the title logo and the world dust.
// Everything runs through the real start-up: the controller's first state
// makes the logo, the main-menu generator makes the rest of the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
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

namespace menu_scene_logo {

using gameharness::GameHarness;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPond = game::object::o_pond_animals;
constexpr int32_t kShimmer = game::object::o_water_shimmer;
constexpr int32_t kDust = game::object::o_menu_world_dust;

std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

using gametest::First;

std::string Short(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", d);
    return text;
}

double Call(const BuiltinRefEntry& f, double a) { return script::BuiltinReal(nullptr, nullptr, f, a); }

// A harness on the generated game with the test's dtr kept through each frame.
struct SceneRun {
    GameHarness harness;
    double dt = 1;
    SceneRun() {
        gametest::UseGameTable(harness);
        gametest::KeepTestFrameFactor(harness);
    }
    int Run(int32_t frames, std::function<void(int32_t)> each) {
        harness.beforeFrame = [this, each](int32_t frame) {
            script::SetGlobal(var::dtr, dt);
            each(frame);
        };
        return harness.RunInChild(gametest::GeneratedDataFile(), frames);
    }
};

// ---------------------------------------------------------------------------
// The logo

// What the opening shows between frames, as one line that changes only when
// something the logo drives changes.
std::string LogoState(CInstance* c) {
    CInstance* logo = First(game::object::o_logo);
    std::string s = logo ? "logo " + Num(script::Get(logo, var::sprite_index)) : "no logo";
    if (logo) {
        const double speed = script::Get(logo, var::delta_image_speed);
        s += " visible " + Num(script::Get(logo, var::visible)) + " speed " + Num(speed);
        if (speed == 0) s += " frame " + Num(script::Get(logo, var::image_index));
    }
    s += " | cam " + Num(script::Get(c, var::cam_stops)) + " " + Num(script::Get(c, var::cam_pos)) + " stone " +
         Num(script::Get(c, var::stone_go)) + " " + Num(script::Get(c, var::stone_speed)) + " removed " +
         Num(script::GetGlobal(var::mm_destroy_obj));
    return s;
}

// The opening as it happens: each logo event and rumble, the shake its end
// sets, and every change of what the logo drives, by frames since the logo
// was made (the controller's first state makes it in its second step).
struct LogoTimeline {
    SceneRun run;
    std::string last;
    int32_t made = -1;
    bool ended = false;
    std::vector<double> pads = {-1, -1, -1, -1};
    double language = -1;  // lan_number before the logo is made; below 0 as the settings leave it
    double paused = 0;

    int32_t Since() const { return made < 0 ? -1 : run.harness.FramesStarted() - made; }
    void Note(const std::string& what) { run.harness.Report(std::to_string(Since()) + " " + what); }

    std::string Run(int32_t frames) {
        GameHarness& h = run.harness;
        const std::pair<int32_t, const char*> events[] = {{game::event::o_logo_Alarm_0, "alarm 0"},
                                                          {game::event::o_logo_Alarm_1, "alarm 1"},
                                                          {game::event::o_logo_Alarm_2, "alarm 2"},
                                                          {game::event::o_logo_Other_7, "end"}};
        for (const auto& [row, name] : events)
            h.WatchEvent(row, [this, name = std::string(name)](CInstance*, CInstance*) {
                Note(name);
                if (name == "end") ended = true;
            });
        h.WatchScript(game::row::GamepadVibrate, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc == 2) Note("rumble " + Num(ScriptValue_ToReal(*args[0])) + " " + Num(ScriptValue_ToReal(*args[1])));
        });
        const int code = run.Run(frames, [this](int32_t frame) {
            CInstance* c = First(game::object::o_MainController);
            if (!c) return;
            if (frame == 1) {
                for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::player_gamepad, pads[size_t(i)], i);
                if (language >= 0) script::SetGlobal(var::lan_number, language);
            }
            script::SetGlobal(var::paused, paused);
            if (made < 0 && First(game::object::o_logo)) made = run.harness.FramesStarted();
            if (made < 0) return;
            if (ended) {
                ended = false;
                Note("shake " + Short(script::GetGlobal(var::ss_amp)) + " " + Short(script::GetGlobal(var::ss_f)));
            }
            const std::string now = LogoState(c);
            if (now != last) Note(now);
            last = now;
        });
        EXPECT_EQ(code, 0) << h.output;
        return h.report;
    }
};

// The opening from a first start to the logo's removal: its first timer at
// 1.3 s, the intro at 0.6, frame 5 and the shake at its end (the controller's
// shake has faded it once by the next frame unless paused), the glide 4 s and
// the stone 4.4 s after the end, each pad slot's rumble, the language's
// picture, and the main menu taking the logo away once the view is down.
TEST(GameMenuSceneLogo, TheOpeningRunsOnItsTimersFromTheFirstStart) {
    struct Case {
        const char* name;
        double dt;
        std::vector<double> pads;
        double language, paused;
        std::string timeline;
    };
    const Case cases[] = {
        {"dtr 1, pads in three slots, one shared", 1, {2, -1, 2, 0}, -1, 0,
         "0 logo 5141 visible 0 speed 0 frame 0 | cam 1 437 stone 0 3 removed 0\n"
         "77 alarm 0\n77 rumble 2 0.3\n77 rumble 2 0.3\n77 rumble 0 0.3\n"
         "77 logo 5141 visible 1 speed 0.6 | cam 1 437 stone 0 3 removed 0\n"
         "92 end\n92 shake 3.7 0.3\n"
         "92 logo 5141 visible 1 speed 0 frame 5 | cam 1 437 stone 0 3 removed 0\n"
         "331 alarm 1\n331 logo 5141 visible 1 speed 0 frame 5 | cam 0 437 stone 0 3 removed 0\n"
         "355 alarm 2\n355 rumble 2 1.8\n355 rumble 2 1.8\n355 rumble 0 1.8\n"
         "355 logo 5141 visible 1 speed 0 frame 5 | cam 0 437 stone 1 1 removed 0\n"
         "391 no logo | cam 1 437 stone 1 1 removed 1\n"},
        {"dtr 3, no pads, zh-hans", 3, {-1, -1, -1, -1}, 6, 0,
         "0 logo 3703 visible 0 speed 0 frame 0 | cam 1 437 stone 0 3 removed 0\n"
         "25 alarm 0\n25 logo 3703 visible 1 speed 0.6 | cam 1 437 stone 0 3 removed 0\n"
         "31 end\n31 shake 3.7 0.3\n31 logo 3703 visible 1 speed 0 frame 5 | cam 1 437 stone 0 3 removed 0\n"
         "110 alarm 1\n110 logo 3703 visible 1 speed 0 frame 5 | cam 0 437 stone 0 3 removed 0\n"
         "118 alarm 2\n118 logo 3703 visible 1 speed 0 frame 5 | cam 0 437 stone 1 1 removed 0\n"
         "170 no logo | cam 1 437 stone 1 1 removed 1\n223 no logo | cam 1 437 stone 0 3 removed 1\n"},
        {"paused throughout, jp, one pad", 1, {-1, -1, -1, 1}, 10, 1,
         "0 logo 3702 visible 0 speed 0 frame 0 | cam 1 437 stone 0 3 removed 0\n"
         "77 alarm 0\n77 rumble 1 0.3\n77 logo 3702 visible 1 speed 0.6 | cam 1 437 stone 0 3 removed 0\n"
         "92 end\n92 shake 4 0.3\n92 logo 3702 visible 1 speed 0 frame 5 | cam 1 437 stone 0 3 removed 0\n"
         "331 alarm 1\n331 logo 3702 visible 1 speed 0 frame 5 | cam 0 437 stone 0 3 removed 0\n"
         "355 alarm 2\n355 rumble 1 1.8\n355 logo 3702 visible 1 speed 0 frame 5 | cam 0 437 stone 1 1 removed 0\n"
         "391 no logo | cam 1 437 stone 1 1 removed 1\n"},
        {"dtr 2, ko keeps the own picture", 2, {-1, -1, -1, -1}, 9, 0,
         "0 logo 5141 visible 0 speed 0 frame 0 | cam 1 437 stone 0 3 removed 0\n"
         "38 alarm 0\n38 logo 5141 visible 1 speed 0.6 | cam 1 437 stone 0 3 removed 0\n"
         "46 end\n46 shake 3.7 0.3\n46 logo 5141 visible 1 speed 0 frame 5 | cam 1 437 stone 0 3 removed 0\n"
         "165 alarm 1\n165 logo 5141 visible 1 speed 0 frame 5 | cam 0 437 stone 0 3 removed 0\n"
         "177 alarm 2\n177 logo 5141 visible 1 speed 0 frame 5 | cam 0 437 stone 1 1 removed 0\n"
         "225 no logo | cam 1 437 stone 1 1 removed 1\n282 no logo | cam 1 437 stone 0 3 removed 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogoTimeline t;
        t.run.dt = c.dt;
        t.pads = c.pads;
        t.language = c.language;
        t.paused = c.paused;
        EXPECT_EQ(t.Run(420), c.timeline);
    }
}

// ---------------------------------------------------------------------------
// The pond animals

constexpr double kPondSpot[8][2] = {{152, 421}, {159, 395}, {340, 370}, {364, 387},
                                    {386, 419}, {194, 370}, {237, 394}, {274, 370}};

int32_t PondRow(CInstance* pond) {
    for (int32_t r = 0; r < 8; ++r)
        if (pond->x == kPondSpot[r][0] && pond->y == kPondSpot[r][1]) return r;
    return -1;
}

// Many ends drawn at once on the scene's creature: every spot is a row of the
// table, with the chances a bound of 4 to 7 gives (row 7 one in 32), both
// looks and both visibilities about half of the time, frame 0 and speed 0.09.
TEST(GameMenuScenePond, EachEndDrawsASpotLookAndVisibilityWithTheirChances) {
    constexpr int32_t kDraws = 33600;
    SceneRun run;
    run.harness.SetSeed(104);
    std::map<int32_t, int32_t> rows;
    int32_t look = 0, shown = 0, other = 0;
    const int code = run.Run(3, [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* pond = First(kPond);
        if (!pond) return run.harness.Report("no pond");
        for (int32_t i = 0; i < kDraws; ++i) {
            script::ScriptReal(pond, pond, game::row::PondAnimalsEnd);
            rows[PondRow(pond)] += 1;
            const double sprite = script::Get(pond, var::sprite_index);
            look += sprite == game::sprite::s_pond_frog;
            shown += script::Get(pond, var::visible) > 0.5;
            other += !(sprite == game::sprite::s_pond_frog || sprite == game::sprite::s_pond_fish) ||
                     script::Get(pond, var::image_index) != 0 ||
                     std::fabs(script::Get(pond, var::delta_image_speed) - 0.09) > 1e-9;
        }
        std::string line;
        for (const auto& [r, n] : rows) line += std::to_string(r) + ":" + std::to_string(n) + " ";
        run.harness.Report(line + "| " + std::to_string(look) + " " + std::to_string(shown) + " " + std::to_string(other));
    });
    ASSERT_EQ(code, 0) << run.harness.output;
    int32_t counts[9] = {};
    int32_t looks = 0, shownCount = 0, wrong = -1;
    const char* text = run.harness.report.c_str();
    for (int32_t r, n, used; std::sscanf(text, "%d:%d %n", &r, &n, &used) == 2; text += used)
        counts[r < 0 || r > 7 ? 8 : r] = n;
    ASSERT_EQ(std::sscanf(text, "| %d %d %d", &looks, &shownCount, &wrong), 3) << run.harness.report;
    EXPECT_EQ(counts[8], 0) << "spots off the table";
    const double chance[8] = {533.0 / 3360, 533.0 / 3360, 533.0 / 3360, 533.0 / 3360, 533.0 / 3360,
                              73.0 / 672,   15.0 / 224,   1.0 / 32};
    for (int32_t r = 0; r < 8; ++r) {
        const double mean = kDraws * chance[r], spread = 5 * std::sqrt(mean * (1 - chance[r]));
        EXPECT_NEAR(counts[r], mean, spread) << "row " << r;
    }
    const double half = kDraws / 2.0, halfSpread = 5 * std::sqrt(kDraws * 0.25);
    EXPECT_NEAR(looks, half, halfSpread);
    EXPECT_NEAR(shownCount, half, halfSpread);
    EXPECT_EQ(wrong, 0);
}

// Through the frame loop: the creature cycles on its own animation ends, a
// hidden cycle ends like a shown one, the cycle takes the look's frames at
// 0.09 per dtr unit, and a seed gives the same cycles again.
TEST(GameMenuScenePond, CyclesRunOnTheirOwnEndsShownOrHiddenAndRepeatForASeed) {
    auto cycles = [](double dt, uint32_t seed) {
        SceneRun run;
        run.dt = dt;
        run.harness.SetSeed(seed);
        int32_t last = -1;
        std::string before;
        run.harness.WatchEvent(game::event::o_pond_animals_Other_7, [&](CInstance* self, CInstance*) {
            const int32_t now = run.harness.FramesStarted();
            // The cycle that ends: its look, its visibility, how long it ran.
            const double frames = Call(builtin::sprite_get_number, script::Get(self, var::sprite_index));
            if (last >= 0)
                run.harness.Report(Num(script::Get(self, var::sprite_index)) + " " + Num(frames) + " visible " +
                                   Num(script::Get(self, var::visible)) + " ran " + std::to_string(now - last) +
                                   " at row " + std::to_string(PondRow(self)));
            last = now;
        });
        const int code = run.Run(int32_t(1400 / dt), [&](int32_t) {});
        EXPECT_EQ(code, 0) << run.harness.output;
        return run.harness.report;
    };
    for (const double dt : {1.0, 3.0}) {
        SCOPED_TRACE("dtr " + Num(dt));
        const std::string report = cycles(dt, 7);
        int32_t hidden = 0, lines = 0;
        for (size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = report.substr(at, end - at);
            double sprite = 0, frames = 0, visible = 0;
            int32_t ran = 0, row = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf visible %lf ran %d at row %d", &sprite, &frames, &visible, &ran,
                                  &row),
                      5)
                << line;
            ++lines;
            hidden += visible < 0.5;
            EXPECT_TRUE(sprite == game::sprite::s_pond_frog || sprite == game::sprite::s_pond_fish) << line;
            EXPECT_GE(row, 0) << line;
            // One frame per 1 / (0.09 dtr) steps, the end falling in the step that passes the last frame.
            EXPECT_NEAR(ran, frames / (0.09 * dt), 1.01) << line;
        }
        EXPECT_GE(lines, 8) << report;
        EXPECT_GT(hidden, 0) << report;
        EXPECT_LT(hidden, lines) << report;
        EXPECT_EQ(cycles(dt, 7), report);
        EXPECT_NE(cycles(dt, 8), report);
    }
}

// ---------------------------------------------------------------------------
// The water shimmer

constexpr int32_t kShimmerRun[17][2] = {{0, 3},   {4, 7},   {8, 11},  {12, 15}, {16, 19}, {20, 24},
                                        {25, 29}, {30, 33}, {34, 37}, {38, 41}, {42, 45}, {46, 49},
                                        {50, 53}, {54, 57}, {58, 61}, {62, 65}, {66, 70}};

// Seventeen glints from the generator: after their first cycle each stays in
// its own run of spots, at a speed of 0.06 to 0.08 and one of the four looks,
// from frame 0; a number outside the runs keeps the last row.
TEST(GameMenuSceneShimmer, AfterTheFirstCycleEachGlintKeepsToItsOwnSpots) {
    SceneRun run;
    run.dt = 3;
    run.harness.SetSeed(48);
    std::map<int32_t, int32_t> ends;
    std::string wrong;
    run.harness.WatchEvent(game::event::o_water_shimmer_Other_7, [&](CInstance* self, CInstance*) {
        ends[self->id] += 1;
    });
    const int code = run.Run(150, [&](int32_t frame) {
        if (frame < 2) return;
        for (int32_t id : gameharness::LiveInstances(kShimmer)) {
            CInstance* g = InstanceHash::Find(id);
            const int32_t n = int32_t(script::Get(g, var::shimmer_number));
            const double speed = script::Get(g, var::delta_image_speed), sprite = script::Get(g, var::sprite_index);
            if (!(speed >= 0.06 && speed < 0.08) || sprite < game::sprite::s_water_shimmer_new_look_speed_1 ||
                sprite > game::sprite::s_water_shimmer_new_look_speed_4) wrong += "look ";
            // The glint the last frame numbers outside the runs is read on its own below.
            if (ends[id] == 0 || n < 0 || n >= int32_t(std::size(kShimmerRun))) continue;
            const int32_t r = int32_t(script::Get(g, var::shimmer_random));
            if (r < kShimmerRun[n][0] || r > kShimmerRun[n][1] ||
                g->x != script::Get(g, var::water_shimmer_coo, script::Element(r, 0)) ||
                g->y != script::Get(g, var::water_shimmer_coo, script::Element(r, 1)))
                wrong += "glint " + std::to_string(n) + " at row " + std::to_string(r) + " ";
        }
        if (frame == 149) {
            std::set<double> numbers;
            int32_t fewest = 1 << 30;
            for (int32_t id : gameharness::LiveInstances(kShimmer)) {
                numbers.insert(script::GetOf(id, var::shimmer_number));
                fewest = std::min(fewest, ends[id]);
            }
            run.harness.Report("glints " + std::to_string(numbers.size()) + " fewest ends " +
                               std::to_string(fewest >= 3 ? 3 : fewest) + " " + wrong);
            // Outside the runs: no draw, the last row again.
            CInstance* g = First(kShimmer);
            script::Set(g, var::shimmer_number, 17);
            script::Set(g, var::shimmer_random, 9);
            script::ScriptReal(g, g, game::row::WaterShimmerEnd);
            run.harness.Report("number 17: row " + Num(script::Get(g, var::shimmer_random)) + " at " + Num(g->x) + ", " +
                               Num(g->y) + " frame " + Num(script::Get(g, var::image_index)));
        }
    });
    ASSERT_EQ(code, 0) << run.harness.output;
    EXPECT_EQ(run.harness.report, "glints 17 fewest ends 3 \nnumber 17: row 9 at 223, 352 frame 0\n");
}

// Many ends of glint 5 and glint 16 (five spots each) reach every spot of
// their run and none outside it, each about as often.
TEST(GameMenuSceneShimmer, EndsDrawEveryRowOfTheRunEvenly) {
    SceneRun run;
    run.harness.SetSeed(5);
    const int code = run.Run(3, [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* g = First(kShimmer);
        for (const int32_t n : {5, 16}) {
            std::map<int32_t, int32_t> rows;
            script::Set(g, var::shimmer_number, n);
            for (int32_t i = 0; i < 5000; ++i) {
                script::ScriptReal(g, g, game::row::WaterShimmerEnd);
                rows[int32_t(script::Get(g, var::shimmer_random))] += 1;
            }
            std::string line = std::to_string(n) + ":";
            for (const auto& [r, count] : rows) line += " " + std::to_string(r) + (std::abs(count - 1000) < 160 ? "" : "!");
            run.harness.Report(line);
        }
    });
    ASSERT_EQ(code, 0) << run.harness.output;
    EXPECT_EQ(run.harness.report, "5: 20 21 22 23 24\n16: 66 67 68 69 70\n");
}

// ---------------------------------------------------------------------------
// The world dust

enum DustColumn : int32_t { kDx, kDy, kDr, kDh, kDs, kDturn, kDsize };
constexpr const char* kDustColumns[] = {"x", "y", "radius", "heading", "speed", "turn", "size"};

double Mote(CInstance* d, int32_t row, int32_t col) { return script::Get(d, var::d_cir, script::Element(row, col)); }
void SetMote(CInstance* d, int32_t row, const std::vector<double>& cols) {
    for (size_t c = 0; c < cols.size(); ++c) script::Set(d, var::d_cir, cols[c], script::Element(row, int32_t(c)));
}

// Fifty motes from the generator's dust, each column drawn in its range.
TEST(GameMenuSceneDust, CreateDrawsFiftyMotesInTheirRanges) {
    SceneRun run;
    run.harness.SetSeed(54);
    const int code = run.Run(2, [&](int32_t frame) {
        if (frame != 1) return;
        CInstance* d = First(kDust);
        if (!d) return run.harness.Report("no dust");
        int32_t bad = 0;
        std::set<double> turns, sizes;
        for (int32_t i = 0; i < 50; ++i) {
            const double x = Mote(d, i, kDx), y = Mote(d, i, kDy), r = Mote(d, i, kDr), h = Mote(d, i, kDh);
            const double v = Mote(d, i, kDs);
            bad += !(x >= 0 && x <= 544 && x == std::floor(x) && y >= 0 && y <= 876 && h >= 0 && h <= 359 &&
                     h == std::floor(h) && r >= 0.5 && r <= 1.5 && v >= 0.2 && v <= 0.6);
            turns.insert(Mote(d, i, kDturn));
            sizes.insert(Mote(d, i, kDsize));
        }
        run.harness.Report("motes " + Num(script::Get(d, var::world_dust_max)) + " bad " + std::to_string(bad) +
                           " turns " + std::to_string(turns.size()) + " sizes " + std::to_string(sizes.size()) +
                           " depth " + Num(d->depth));
    });
    ASSERT_EQ(code, 0) << run.harness.output;
    EXPECT_EQ(run.harness.report, "motes 50 bad 0 turns 2 sizes 2 depth -9998\n");
}

// One step of a mote at dtr 1 and 3: the move along the heading, the turn,
// the growth, the turn at the largest size and the rebirth at the smallest.
TEST(GameMenuSceneDust, AStepMovesTurnsResizesAndRebornsAMote) {
    struct Case {
        const char* name;
        double dt;
        std::vector<double> mote;  // x, y, radius, heading, speed, turn, size
        std::string after;
    };
    const Case cases[] = {
        {"growing upward", 1, {100, 300, 1.0, 90, 0.5, 1, 1},
         "x=100 y=299.5 radius=1.01 heading=90.5 speed=0.5 turn=1 size=1"},
        {"growing at dtr 3", 3, {100, 300, 1.0, 90, 0.5, 1, 1},
         "x=100 y=298.5 radius=1.03 heading=91.5 speed=0.5 turn=1 size=1"},
        {"turning clockwise, shrinking, heading right", 1, {10, 20, 1.0, 0, 0.4, -1, -1},
         "x=10.4 y=20 radius=0.99 heading=-0.5 speed=0.4 turn=-1 size=-1"},
        {"reaching the largest size turns it", 1, {0, 0, 1.49, 180, 0.2, 1, 1},
         "x=-0.2 y=0 radius=1.5 heading=180.5 speed=0.2 turn=1 size=-1"},
        {"just below the largest at dtr 3", 3, {0, 0, 1.47, 180, 0.2, 1, 1},
         "x=-0.6 y=0 radius=1.5 heading=181.5 speed=0.2 turn=1 size=-1"},
        {"reaching the smallest size is a rebirth", 1, {0, 0, 0.51, 0, 0.2, 1, -1}, "reborn"},
        {"a rebirth at dtr 3", 3, {0, 0, 0.53, 0, 0.2, 1, -1}, "reborn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneRun run;
        // The dust's own Step reads dtr before any held value is put back: the frame's time makes it.
        run.harness.SetStepTime(uint64_t(c.dt * 1e6 / 60 + 0.5));
        run.harness.SetSeed(3);
        const int code = run.Run(3, [&](int32_t frame) {
            CInstance* d = First(kDust);
            if (!d) return;
            if (frame == 1) SetMote(d, 0, c.mote);
            if (frame != 2) return;
            double columns[std::size(kDustColumns)];
            for (int32_t col = 0; col < int32_t(std::size(columns)); ++col) columns[col] = Mote(d, 0, col);
            std::string line = gametest::Fields(kDustColumns, columns, Short);
            const double x = Mote(d, 0, kDx), y = Mote(d, 0, kDy), h = Mote(d, 0, kDh), v = Mote(d, 0, kDs);
            if (Mote(d, 0, kDr) == 0.5 && Mote(d, 0, kDsize) == 1 && x == std::floor(x) && x >= 0 && x <= 544 &&
                y == std::floor(y) && y >= 0 && y <= 876 && h == std::floor(h) && v >= 0.2 && v <= 0.6)
                line = "reborn";
            run.harness.Report(line);
        });
        ASSERT_EQ(code, 0) << run.harness.output;
        EXPECT_EQ(run.harness.report, c.after + "\n");
    }
}

// The draws: the first Draw only makes and clears the surface; then every
// frame the motes 0 < y - view < 469 go into it as filled circles at alpha
// 0.75 in (255, 232, 127), and the surface is laid at view - 167. A lost
// surface is made again (one frame without dust); Destroy frees it.
TEST(GameMenuSceneDust, DrawsTheMotesInsideTheBandIntoItsSurface) {
    SceneRun run;
    run.harness.SetSeed(11);
    int32_t dust = -1;
    double surface = -1, lost = -1;
    const int code = run.Run(7, [&](int32_t frame) {
        CInstance* d = First(kDust);
        CInstance* c = First(game::object::o_MainController);
        if (frame == 1 && d && c) {
            dust = d->id;
            const double v = script::Get(c, var::game_room_yview);
            for (int32_t i = 0; i < 50; ++i) SetMote(d, i, {10, -1000, 1, 0, 0, 1, 1});
            SetMote(d, 0, {20, v + 0, 1, 0, 0, 1, 1});
            SetMote(d, 1, {30, v + 469, 1, 0, 0, 1, 1});
            SetMote(d, 2, {40, v + 1, 1, 0, 0, 1, 1});
            SetMote(d, 3, {-5, v + 468, 1.2, 0, 0, 1, 1});
            run.harness.Report("view " + Num(v));
        }
        if (frame == 3 && d) {
            lost = script::Get(d, var::menu_world_dust_surf);
            Call(builtin::surface_free, lost);
        }
        if (frame == 5 && d) {
            surface = script::Get(d, var::menu_world_dust_surf);
            script::BuiltinReal(d, d, builtin::instance_destroy);
        }
        if (frame == 6)
            run.harness.Report("after destroy: surface exists " + Num(Call(builtin::surface_exists, surface)));
        if (frame != 7) return;
        std::string draws;
        for (const gameharness::DrawCall& call : run.harness.draws) {
            if (call.instance != dust) continue;
            draws += std::to_string(call.frame) + " " + call.function;
            // A frame of 1/60 s in whole microseconds is a dtr a little above 1.
            for (double n : call.numbers) draws += " " + Num(std::round(n * 1e4) / 1e4);
            const double t = call.target;
            draws += " | a" + Short(call.alpha) + " t" + (t == surface ? "new" : t == lost ? "first" : Num(t)) + "\n";
        }
        run.harness.Report(draws);
    });
    ASSERT_EQ(code, 0) << run.harness.output;
    EXPECT_EQ(run.harness.report,
              "view 167\nafter destroy: surface exists 0\n"
              "0 draw_clear_alpha 16777215 0 | a1 tfirst\n"
              "1 draw_clear_alpha 16777215 0 | a1 tfirst\n"
              "1 draw_circle_colour 40 1 1.01 8382719 8382719 0 | a0.749 tfirst\n"
              "1 draw_circle_colour -5 468 1.21 8382719 8382719 0 | a0.749 tfirst\n"
              "1 draw_surface 8 0 0 | a1 t0\n"
              "2 draw_clear_alpha 16777215 0 | a1 tfirst\n"
              "2 draw_circle_colour 40 1 1.02 8382719 8382719 0 | a0.749 tfirst\n"
              "2 draw_circle_colour -5 468 1.22 8382719 8382719 0 | a0.749 tfirst\n"
              "2 draw_surface 8 0 0 | a1 t0\n"
              "3 draw_clear_alpha 16777215 0 | a1 tnew\n"
              "4 draw_clear_alpha 16777215 0 | a1 tnew\n"
              "4 draw_circle_colour 40 1 1.04 8382719 8382719 0 | a0.749 tnew\n"
              "4 draw_circle_colour -5 468 1.24 8382719 8382719 0 | a0.749 tnew\n"
              "4 draw_surface 9 0 0 | a1 t0\n\n");
}

}  // namespace menu_scene_logo
