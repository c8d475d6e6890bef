// The ability sparks and the aim ring, the end-of-level teleport, the player
// marker and the plain effect objects, in a running level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/items/ItemSupport.h"

namespace world_effects_teleport {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kSpark = game::object::o_ability_spark, kAimRing = game::object::o_aim_ring,
                  kTeleport = game::object::o_end_teleport, kSmoke = game::object::o_smoke,
                  kMarker = game::object::o_player_marker;
constexpr int32_t kVignette = game::object::o_vinette, kDot = game::object::o_dot,
                  kValuables = game::object::o_valuable_items;
constexpr double kComing = game::sprite::s_end_teleport, kBeaming = game::sprite::s_end_teleport_beaming;
constexpr double kWhite = 16777215;

// The instance while it stands (not yet swept after its destruction).
CInstance* Find(double id) { return gametest::FindLive(id); }
using gametest::Make;
using gametest::Seed;

// A running level whose effects step at the run's frame-time factor, and
// that counts the unpaused steps each instance of the watched objects made.
struct EffectRun : runstatetest::LevelRun {
    std::map<int32_t, int32_t> steps;  // by id: unpaused steps so far
    // Runs in the controller's Step of the entering frame: what it makes
    // there is made as the players' step makes things, before any End Step.
    std::function<void(CInstance* controller)> inStep;
    explicit EffectRun(double stepDtr = 1) {
        *dtr = stepDtr;
        harness.WatchEvent(game::event::o_MainController_Step_0, [this](CInstance* self, CInstance*) {
            if (inStep && harness.FramesStarted() - 1 == enterFrame) inStep(self);
        });
        for (int32_t row : {game::event::o_ability_spark_Step_0, game::event::o_end_teleport_Step_0})
            harness.WatchEvent(row, [this](CInstance* self, CInstance*) {
                script::SetGlobal(var::dtr, *dtr);
                if (self && !Truth(GetGlobal(var::paused))) ++steps[self->id];
            });
    }
    static bool Truth(double v) { return script::Truth(v); }
    // Runs `frames` frames; in the last but one, after the controller's step,
    // what `finish` says is the report (the run is a child process: what it
    // saw comes back only through the report).
    std::string RunThen(int32_t frames, std::function<std::string()> finish) {
        auto each = afterStep;
        afterStep = [this, each, frames, finish](int32_t frame, CInstance* c) {
            if (each) each(frame, c);
            if (frame == frames - 2) harness.Report(finish());
        };
        return Run(frames);
    }
};

// ---------------------------------------------------------------------------
// Ability sparks

// What a spark is right after its creation.
struct SparkLook {
    double angle, spd, rot, dir, turn, frame;
    bool operator==(const SparkLook&) const = default;
};
inline SparkLook Look(CInstance* s) {
    return {Get(s, var::image_angle), Get(s, var::spd), Get(s, var::rot_spd),
            Get(s, var::dir),         Get(s, var::dir_change), Get(s, var::image_index)};
}

// Many sparks of one seed: every value in its range, no downward start, the
// turn towards straight up, half frame 0, a third frame 1, a twelfth each
// frames 2 and 3; the same seed makes the same sparks again.
TEST(AbilitySpark, CreationIsInRangeAndRepeatsForItsSeed) {
    EffectRun run;
    constexpr int32_t kMany = 1200;
    run.setUp = [&run](int32_t, CInstance* c) {
        std::vector<SparkLook> first, second;
        std::string odd;
        std::map<double, int32_t> frames;
        std::set<double> turnsSeen;
        for (int32_t pass = 0; pass < 2; ++pass) {
            Seed(c, 4242);
            for (int32_t k = 0; k < kMany; ++k) {
                CInstance* s = Find(Make(c, kSpark, 100, 100, -5));
                if (!s) return run.harness.Report("no spark");
                const SparkLook l = Look(s);
                (pass == 0 ? first : second).push_back(l);
                script::Value r;
                script::Builtin(s, s, r, builtin::instance_destroy);
                if (pass) continue;
                ++frames[l.frame];
                turnsSeen.insert(std::copysign(1.0, l.rot));
                const double rot = std::fabs(l.rot);
                if (l.angle != std::floor(l.angle) || l.angle < 0 || l.angle > 359) odd += " angle " + Num(l.angle);
                if (l.spd < 0.5 || l.spd >= 0.6) odd += " spd " + Num(l.spd);
                if (rot < 4 || rot >= 8) odd += " rot " + Num(l.rot);
                if (l.dir != std::floor(l.dir) || l.dir < 0 || l.dir > 359 || (l.dir >= 240 && l.dir <= 300))
                    odd += " dir " + Num(l.dir);
                if (l.turn != (l.dir >= 90 && l.dir < 270 ? -1 : 1)) odd += " turn " + Num(l.turn) + " at " + Num(l.dir);
                if (Get(s, var::delta_image_speed) != 0 || Get(s, var::pause_started) != 0 ||
                    Get(s, var::image_xscale) != 1 || Get(s, var::image_yscale) != 1)
                    odd += " set-up";
            }
        }
        const auto near = [](int32_t n, double share, int32_t slack) {
            return std::abs(n - int32_t(std::lround(kMany * share))) <= slack ? "about right" : "off";
        };
        run.harness.Report("odd:" + odd + "; frame 0 " + near(frames[0], 0.5, 70) + ", frame 1 " +
                           near(frames[1], 1.0 / 3, 65) + ", frame 2 " + near(frames[2], 1.0 / 12, 40) +
                           ", frame 3 " + near(frames[3], 1.0 / 12, 40) + ", other frames " +
                           Num(double(frames.size()) - 4) + "; spins both ways " +
                           Num(double(turnsSeen.size() == 2)) + "; repeats " + Num(double(first == second)));
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1),
              "odd:; frame 0 about right, frame 1 about right, frame 2 about right, frame 3 about right, other frames "
              "0; spins both ways 1; repeats 1\n");
}

// The engine's irandom, with the next results of the draws of 359 and of 3
// forced from queues the test fills.
inline std::deque<double> g_forced359, g_forced3;
inline BuiltinRoutine g_irandom = nullptr;
inline void ForcedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const double n = argc == 1 ? ScriptValue_ToReal(args[0]) : -1;
    std::deque<double>* queue = n == 359 ? &g_forced359 : n == 3 ? &g_forced3 : nullptr;
    if (queue && !queue->empty()) {
        result.SetReal(queue->front());
        queue->pop_front();
        return;
    }
    g_irandom(result, self, other, argc, args);
}

// A start from 240 to 300 inclusive is drawn again, 239 and 301 stay; the
// turn follows the kept direction. The first draw is the picture's angle.
TEST(AbilitySpark, DownwardStartsAreDrawnAgain) {
    const struct {
        std::vector<double> draws;  // angle, then the directions drawn
        double dir, turn;
    } cases[] = {
        {{7, 240, 239}, 239, -1}, {{7, 300, 301}, 301, 1},  {{7, 270, 245, 299, 90}, 90, -1},
        {{7, 89}, 89, 1},         {{7, 200}, 200, -1},      {{7, 0}, 0, 1},
    };
    EffectRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_irandom);
        for (const auto& k : cases) {
            g_forced359.assign(k.draws.begin(), k.draws.end());
            CInstance* s = Find(Make(c, kSpark, 100, 100));
            if (!s) return run.harness.Report("no spark");
            run.harness.Report("dir " + Num(Get(s, var::dir)) + " turn " + Num(Get(s, var::dir_change)) + " angle " +
                               Num(Get(s, var::image_angle)) + " draws left " + Num(double(g_forced359.size())));
        }
    };
    std::string expected;
    for (const auto& k : cases) expected += "dir " + Num(k.dir) + " turn " + Num(k.turn) + " angle 7 draws left 0\n";
    EXPECT_EQ(run.Run(run.enterFrame + 1), expected);
}

// The picture by the draw of irandom(3): 0 gives frame 1, 1 a frame from 1
// to 3, 2 and 3 frame 0.
TEST(AbilitySpark, PictureByItsDraw) {
    EffectRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        controllerstep::Replace("irandom", ForcedIrandom, &g_irandom);
        std::string line;
        for (double pick : {0, 2, 3}) {
            g_forced3.assign({pick});
            CInstance* s = Find(Make(c, kSpark, 100, 100));
            line += " " + Num(pick) + ":" + (s ? Num(Get(s, var::image_index)) : "gone");
        }
        std::set<double> ranged;
        for (int32_t k = 0; k < 60; ++k) {
            g_forced3.assign({1});
            if (CInstance* s = Find(Make(c, kSpark, 100, 100))) ranged.insert(Get(s, var::image_index));
        }
        line += " 1:";
        for (double f : ranged) line += " " + Num(f);
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), " 0:1 2:0 3:0 1: 1 2 3\n");
}

// A spark heading straight up at speed 0.5 or 0.6: it rises by its speed,
// spins, slows by 0.007 a unit, shrinks by 0.05 a unit from the step its
// speed falls below 0.2 (43rd and 58th at dtr 1) and is gone 20 steps of
// shrinking later; at dtr 2 the same in half the steps.
struct LifeCase {
    double spd, dtr;
    int32_t firstShrink, gone;
};
inline void SparkLives(double stepDtr, const std::vector<LifeCase>& cases) {
    EffectRun run(stepDtr);
    struct Tracked {
        double id = -1, y = 0, angle = 0, spd = 0, rot = 0;
        int32_t firstShrink = 0;
        std::string odd;
        bool reported = false;
    };
    std::vector<Tracked> sparks(cases.size());
    run.setUp = [&](int32_t, CInstance* c) {
        for (size_t k = 0; k < cases.size(); ++k) {
            CInstance* s = Find(Make(c, kSpark, 100 + 60 * double(k), 200));
            if (!s) return run.harness.Report("no spark");
            Set(s, var::spd, cases[k].spd);
            Set(s, var::dir, 90);
            sparks[k].id = s->id;
            sparks[k].y = 200;
            sparks[k].angle = Get(s, var::image_angle);
            sparks[k].spd = cases[k].spd;
            sparks[k].rot = Get(s, var::rot_spd);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame < run.enterFrame) return;
        for (size_t k = 0; k < sparks.size(); ++k) {
            Tracked& t = sparks[k];
            const int32_t step = run.steps[int32_t(t.id)];
            CInstance* s = Find(t.id);
            if (!s) {
                if (t.reported) continue;
                t.reported = true;
                run.harness.Report("spd " + Num(cases[k].spd) + " at dtr " + Num(stepDtr) + ": shrinks from " +
                                   std::to_string(t.firstShrink) + ", gone at " + std::to_string(step) + t.odd);
                continue;
            }
            if (step == 0) continue;
            // Position first (with the speed the step began with), then the slowing.
            if (std::fabs(s->y - (t.y - t.spd * stepDtr)) > 1e-5 || s->x != 100 + 60 * double(k))
                t.odd += " moved " + Num(s->y - t.y) + " at " + std::to_string(step);
            t.y = s->y;
            t.spd -= 0.007 * stepDtr;
            if (std::fabs(Get(s, var::spd) - t.spd) > 1e-9) t.odd += " spd " + Num(Get(s, var::spd));
            t.angle += t.rot * stepDtr;
            // The engine keeps the angle within a turn.
            // It is kept in single precision.
            const double off = std::fmod(std::fabs(Get(s, var::image_angle) - t.angle) + 1e-3, 360.0);
            if (off > 2e-3) t.odd += " angle " + Num(Get(s, var::image_angle)) + " for " + Num(t.angle);
            if (Get(s, var::dir) != 90) t.odd += " turned";
            if (!t.firstShrink && Get(s, var::image_xscale) < 1) t.firstShrink = step;
            if (Get(s, var::image_yscale) != Get(s, var::image_xscale)) t.odd += " scales apart";
        }
    };
    std::string expected;
    for (const LifeCase& k : cases)
        expected += "spd " + Num(k.spd) + " at dtr " + Num(k.dtr) + ": shrinks from " +
                    std::to_string(k.firstShrink) + ", gone at " + std::to_string(k.gone) + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + 85), expected);
}

TEST(AbilitySpark, LivesAtDtr1) {
    SparkLives(1, {{0.5, 1, 43, 62}, {0.6, 1, 58, 77}});
}
TEST(AbilitySpark, LivesAtDtr2) {
    SparkLives(2, {{0.5, 2, 22, 31}, {0.6, 2, 29, 38}});
}

// The flight curves towards straight up by 2 degrees a unit until it is
// within 5 degrees of it, the number never wrapped; a start within 5
// degrees never turns.
TEST(AbilitySpark, CurvesTowardsStraightUp) {
    const struct {
        double dtr, dir, turn, after;
    } cases[] = {
        {1, 88, 1, 88},  {1, 95, -1, 95},  {1, 85, 1, 85},    {1, 0, 1, 86},   {1, 180, -1, 94},
        {1, 96, -1, 94}, {1, 330, 1, 446}, {2, 0, 1, 88},     {2, 330, 1, 446}, {2, 200, -1, 92},
    };
    std::string expected;
    for (const auto& k : cases) expected += "dtr " + Num(k.dtr) + " from " + Num(k.dir) + ": " + Num(k.after) + "\n";
    std::string got;
    for (double d : {1.0, 2.0}) {
        EffectRun run(d);
        std::vector<std::pair<double, double>> made;  // id, start
        run.setUp = [&](int32_t, CInstance* c) {
            for (const auto& k : cases) {
                if (k.dtr != d) continue;
                CInstance* s = Find(Make(c, kSpark, 240, 200));
                if (!s) return run.harness.Report("no spark");
                Set(s, var::spd, 0.6);
                Set(s, var::dir, k.dir);
                Set(s, var::dir_change, k.turn);
                made.emplace_back(s->id, k.dir);
            }
        };
        // Long enough for the widest turn, short of the end of the flight.
        const int32_t at = d == 1 ? 70 : 35;
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame != run.enterFrame + at - 1) return;
            for (const auto& [id, start] : made) {
                CInstance* s = Find(id);
                run.harness.Report("dtr " + Num(d) + " from " + Num(start) + ": " +
                                   (s ? Num(Get(s, var::dir)) : "gone"));
            }
        };
        got += run.Run(run.enterFrame + at);
    }
    EXPECT_EQ(got, expected);
}

// The slowing stops once a further step would leave 0.05 or less: the spark
// keeps that speed and flies on while it shrinks away.
TEST(AbilitySpark, NeverComesToAStop) {
    const struct {
        double dtr, spd, slowest;
        int32_t gone;
    } cases[] = {{1, 0.06, 0.053, 20}, {3, 0.09, 0.069, 7}, {1, 0.057, 0.057, 20}};
    std::string expected, got;
    for (const auto& k : cases) {
        expected += "dtr " + Num(k.dtr) + " from " + Num(k.spd) + ": speeds " + Num(k.slowest) + ", flew on, gone at " +
                    std::to_string(k.gone) + "\n";
        EffectRun run(k.dtr);
        double id = -1, lastY = 0;
        std::set<double> speeds;
        bool still = false;
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* s = Find(Make(c, kSpark, 240, 200));
            if (!s) return;
            Set(s, var::spd, k.spd);
            Set(s, var::dir, 90);
            id = s->id;
            lastY = 200;
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame < run.enterFrame || id < 0) return;
            CInstance* s = Find(id);
            if (!s) {
                std::string seen;
                for (double v : speeds) seen += (seen.empty() ? "" : " ") + Num(std::round(v * 1e6) / 1e6);
                run.harness.Report("dtr " + Num(k.dtr) + " from " + Num(k.spd) + ": speeds " + seen +
                                   (still ? ", stood" : ", flew on") + ", gone at " +
                                   std::to_string(run.steps[int32_t(id)]));
                id = -1;
                return;
            }
            if (s->y >= lastY) still = true;
            lastY = s->y;
            speeds.insert(Get(s, var::spd));
        };
        got += run.Run(run.enterFrame + 30);
    }
    EXPECT_EQ(got, expected);
}

// While the game is paused a spark stands still in every respect; it takes
// its flight up where it left off, so it lives the paused steps longer.
TEST(AbilitySpark, StandsStillWhilePaused) {
    EffectRun run;
    double id = -1;
    const int32_t pauseFrom = 20, pauseTo = 29;  // steps, paused in these
    std::string before, odd;
    int32_t frames = 0;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* s = Find(Make(c, kSpark, 240, 200));
        if (!s) return;
        Set(s, var::spd, 0.5);
        Set(s, var::dir, 45);
        Set(s, var::dir_change, 1);
        id = s->id;
    };
    const auto snapshot = [](CInstance* s) {
        return Num(s->x) + " " + Num(s->y) + " " + Num(Get(s, var::spd)) + " " + Num(Get(s, var::dir)) + " " +
               Num(Get(s, var::image_angle)) + " " + Num(Get(s, var::image_xscale));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;
        SetGlobal(var::paused, step >= pauseFrom && step <= pauseTo ? 1 : 0);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;
        CInstance* s = Find(id);
        if (!s) return;
        ++frames;
        if (step == pauseFrom - 1) before = snapshot(s);
        if (step >= pauseFrom && step <= pauseTo && snapshot(s) != before) odd += " moved at " + std::to_string(step);
        if (step == pauseTo + 1 && snapshot(s) == before) odd += " still after the pause";
    };
    const std::string got = run.RunThen(run.enterFrame + 100, [&] {
        return "odd:" + odd + "; steps " + std::to_string(run.steps[int32_t(id)]) + ", frames alive " +
               std::to_string(frames);
    });
    // Alive after 61 steps of flight and in the 10 paused frames.
    EXPECT_EQ(got, "odd:; steps 62, frames alive 71\n");
}

// Through the real start-up: an ability lying in the level gives off a spark
// every 0.3 s; each lives by its own speed's count of steps (the step its
// speed falls below 0.2, then 19 more) and is gone by its own scale.
TEST(AbilitySpark, AnAbilityOnTheFloorGivesOffSparksThatLiveTheirCourse) {
    EffectRun run;
    struct Spark {
        double spd = 0;
        int32_t madeAt = 0, goneAt = 0;
        double lastScale = 1;
    };
    std::map<int32_t, Spark> seen;
    double item = -1;
    run.harness.WatchEvent(game::event::o_ability_spark_Create_0, [&run, &seen](CInstance* self, CInstance*) {
        if (self) seen[self->id].madeAt = run.harness.FramesStarted() - 1;
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator);
        if (!g) return run.harness.Report("no generator");
        Set(g, var::enemy_grid, script::BuiltinReal(c, c, builtin::mp_grid_create, 32, 32, 28, 14, 16, 16));
        SetGlobal(var::tutorial, 1);
        item = itemtest::MakePickup(c, 3, 240, 160, 805);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        for (auto& [id, s] : seen) {
            if (s.goneAt) continue;
            CInstance* i = Find(id);
            if (!i) {
                s.goneAt = run.steps[id];
                continue;
            }
            if (run.steps[id] == 0) s.spd = Get(i, var::spd);
            s.lastScale = Get(i, var::image_xscale);
        }
        (void)frame;
    };
    const std::string got = run.RunThen(run.enterFrame + 240, [&] {
        int32_t ended = 0;
        std::string odd;
        std::vector<int32_t> made;
        for (const auto& [id, s] : seen) {
            made.push_back(s.madeAt);
            if (!s.goneAt) continue;
            ++ended;
            const int32_t slow = int32_t(std::floor((s.spd - 0.2) / 0.007 + 1e-9)) + 1;
            if (s.goneAt != slow + 19) odd += " " + Num(s.spd) + " lived " + std::to_string(s.goneAt);
            if (std::fabs(s.lastScale - 0.05) > 1e-6) odd += " last scale " + Num(s.lastScale);
        }
        std::sort(made.begin(), made.end());
        std::set<int32_t> gaps;
        for (size_t k = 1; k < made.size(); ++k) gaps.insert(made[k] - made[k - 1]);
        std::string gapText;
        for (int32_t g : gaps) gapText += " " + std::to_string(g);
        return "made " + std::string(made.size() >= 12 ? "12 or more" : std::to_string(made.size())) + ", gaps" +
               gapText + ", ended " + (ended >= 8 ? "8 or more" : std::to_string(ended)) + ", odd:" + odd;
    });
    EXPECT_EQ(got, "made 12 or more, gaps 18, ended 8 or more, odd:\n");
}

// ---------------------------------------------------------------------------
// Aim ring

// A faint white outline of radius 80 about its place, the alpha back at 1
// after it and the colour left white; it stays put and is drawn while the
// game is paused too.
TEST(AimRing, DrawsAFaintWhiteCircleAlsoWhilePaused) {
    EffectRun run;
    double id = -1;
    double after = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        id = Make(c, kAimRing, 130, 110, -50);
        after = Make(c, kDot, 20, 20, -60);  // drawn next
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame >= run.enterFrame + 3 && frame < run.enterFrame + 6 ? 1 : 0);
    };
    const int32_t frames = 8;
    const std::string got = run.RunThen(run.enterFrame + frames + 2, [&] {
    std::map<int32_t, std::string> byFrame;
    for (const gameharness::DrawCall& d : run.harness.draws) {
        if (d.instance != int32_t(id) && d.instance != int32_t(after)) continue;
        std::string& line = byFrame[d.frame];
        line += d.function;
        if (d.instance == int32_t(id))
            for (double n : d.numbers) line += " " + Num(n);
        // The alpha as drawing keeps it, to a 255th.
        line += " [" + Num(d.colour) + " " + Num(std::fabs(d.alpha - 0.1) <= 1.0 / 255 ? 0.1 : d.alpha) + "]; ";
    }
    const std::string one = "draw_circle 130 110 80 1 [" + Num(kWhite) + " 0.1]; draw_self [" + Num(kWhite) + " 1]; ";
    int32_t same = 0;
    std::string other;
    for (const auto& [frame, line] : byFrame) {
        if (frame < run.enterFrame || frame >= run.enterFrame + frames) continue;
        if (line == one) ++same;
        else other += " frame " + std::to_string(frame) + ": " + line;
    }
    CInstance* ring = Find(id);
    return "same in " + std::to_string(same) + " frames;" + other + (ring && ring->x == 130 && ring->y == 110 ? " in place" : " moved");
    });
    EXPECT_EQ(got, "same in " + std::to_string(frames) + " frames; in place\n");
}

// ---------------------------------------------------------------------------
// End-of-level teleport

// A teleport as the player makes it: at the player's feet, depth -999, then
// the player's depth and the animation speed.
inline CInstance* Teleport(CInstance* c, double x, double y) {
    CInstance* t = Find(Make(c, kTeleport, x, y, -999));
    if (!t) return nullptr;
    Set(t, var::depth, -y - 8);
    Set(t, var::delta_image_speed, 0.25);
    return t;
}

// What became of one teleport, step by step.
struct TeleportSeen {
    double id = -1;
    int32_t beamAt = 0, goneAt = 0;
    std::string odd, smoke, shake;
    std::map<int32_t, std::pair<double, double>> smokesMadeAt;
};

inline void FollowTeleport(EffectRun& run, TeleportSeen& t) {
    run.harness.WatchEvent(game::event::o_smoke_Create_0, [&t](CInstance* self, CInstance*) {
        if (self) t.smokesMadeAt[self->id] = {self->x, self->y};
    });
    run.afterStep = [&run, &t](int32_t frame, CInstance*) {
        if (frame < run.enterFrame || t.goneAt) return;
        // Units of animation so far: one in each frame from the one it was
        // made in (its first Step comes in the next).
        const int32_t step = frame - run.enterFrame;
        CInstance* i = Find(t.id);
        if (!i) {
            t.goneAt = step;
            return;
        }
        if (step > 0 && i->depth != -i->y - 8) t.odd += " depth " + Num(i->depth);
        if (t.beamAt == 0 && Get(i, var::sprite_index) == kBeaming) {
            t.beamAt = step;
            int32_t n = 0;
            std::string odd;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.object != kSmoke || r.frame != frame) continue;
                CInstance* s = Find(r.id);
                if (!s) continue;
                ++n;
                // Round the teleport where it was made (it has drifted since);
                // a puff takes its own depth from where it starts.
                const auto [sx, sy] = t.smokesMadeAt[r.id];
                if (std::fabs(sx - i->x) > 2 || std::fabs(sy - i->y) > 2) odd += " placed";
                const double spd = Get(s, var::smoke_spd);
                if (spd < 0.3 || spd >= 0.6) odd += " spd " + Num(spd);
            }
            t.smoke = std::to_string(n) + " smokes" + odd;
            t.shake = Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
        } else if (Get(i, var::sprite_index) != (t.beamAt ? kBeaming : kComing)) {
            t.odd += " sprite " + Num(Get(i, var::sprite_index));
        }
    };
}

// It comes down through its 8 frames at 0.25 a unit (32 units), then beams
// with five puffs of smoke and a shake of 3 fading by 0.35 for another 32
// units, and goes; it plays 410 or 411 once as it is made
// and keeps just in front of its player. The screen shake is set, not added
// to a stronger one (the option is off, so the shake is not played out).
// Units are counted from the frame it is made in.
TEST(EndTeleport, ComesDownBeamsAndGoesAtDtr1And2) {
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(d));
        EffectRun run(d);
        TeleportSeen t;
        constexpr double x = 200, y = 150;
        run.inStep = [&](CInstance* c) {
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::screen_shake, 0);
            if (CInstance* i = Teleport(c, x, y)) t.id = i->id;
        };
        FollowTeleport(run, t);
        auto follow = run.afterStep;
        run.afterStep = [&](int32_t frame, CInstance* c) {
            // A stronger shake under way; the player moves down meanwhile.
            if (frame == run.enterFrame + 5) {
                SetGlobal(var::ss_amp, 10);
                SetGlobal(var::ss_f, 0);
            }
            follow(frame, c);
        };
        const int32_t first = d == 1 ? 32 : 16, second = first;
        const std::string got = run.RunThen(run.enterFrame + 80, [&] {
            std::string sounds;
            for (const gameharness::SoundStart& s : run.harness.sounds)
                if (s.sound == game::sound::snd_end_teleport_1 || s.sound == game::sound::snd_end_teleport_2)
                    sounds += " warp " + Num(s.priority) + (s.loop ? " looped" : "") + " in frame " +
                              std::to_string(s.frame - run.enterFrame) + ";";
            return "beams at " + std::to_string(t.beamAt) + ", gone at " + std::to_string(t.goneAt) + ", " + t.smoke +
                   ", shake " + t.shake + ", odd:" + t.odd + ";" + sounds;
        });
        EXPECT_EQ(got, "beams at " + std::to_string(first) + ", gone at " + std::to_string(first + second) +
                           ", 5 smokes, shake 3 0.35, odd:; warp 11 in frame 0;\n");
    }
}

// Through the real start-up and the players' own step: when a tournament
// level is over each player, after its own delay of 1 to 1.8 s, gets its
// teleport at its feet, which follows it, hides it once it beams, and goes.
TEST(EndTeleport, EachPlayerOfAFinishedTournamentLevelIsBeamedAway) {
    runstatetest::Level level;
    level.players = 2;
    level.tOn = 1;
    EffectRun run;
    run.level = level;
    run.harness.SetSeed(85);
    constexpr int32_t kEnd = 3;  // the step the level ends in
    struct Seen {
        double teleport = -4;
        int32_t madeAt = 0, beamAt = 0, hiddenAt = 0, goneAt = 0;
        bool followed = true;
    };
    std::vector<Seen> seen(2);
    run.setUp = [&](int32_t, CInstance*) {
        SetGlobal(var::with_keyboard, -1);
        SetGlobal(var::tournament, 0);
        for (int32_t slot = 0; slot < 2; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) {
                runstatetest::AtRestInMoveState(p, 120 + 100 * slot, 150);
                Set(p, var::player_pad, slot);
                Set(p, var::teleport, -4);
            }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;
        if (step == kEnd) SetGlobal(var::levelend, 1);
        // The players walk on a little while they wait.
        for (int32_t slot = 0; slot < 2; ++slot)
            if (CInstance* p = run.PlayerIn(slot); p && step > kEnd && step % 10 == 0) p->x += 1;
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;
        for (int32_t slot = 0; slot < 2; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            Seen& s = seen[size_t(slot)];
            if (!p) continue;
            CInstance* t = Find(Get(p, var::teleport));
            if (t && !s.madeAt) {
                s.madeAt = step;
                s.teleport = t->id;
            }
            if (t && (t->x != p->x || t->y != p->y) && s.madeAt != step) s.followed = false;
            if (t && !s.beamAt && Get(t, var::sprite_index) == kBeaming) s.beamAt = step;
            if (!s.hiddenAt && Get(p, var::visible) == 0) s.hiddenAt = step;
            if (s.madeAt && !t && !s.goneAt) s.goneAt = step;
        }
    };
    const std::string got = run.RunThen(run.enterFrame + 230, [&] {
        std::string line;
        for (int32_t slot = 0; slot < 2; ++slot) {
            const Seen& s = seen[size_t(slot)];
            const int32_t wait = s.madeAt - kEnd;
            line += "player " + std::to_string(slot) + ": made " +
                    (wait >= 60 && wait <= 110 ? "after its delay" : "after " + std::to_string(wait)) +
                    (s.followed ? ", followed" : ", left behind") + ", beams " + std::to_string(s.beamAt - s.madeAt) +
                    " later, hidden " + std::to_string(s.hiddenAt - s.beamAt) + " later, gone " +
                    std::to_string(s.goneAt - s.beamAt) + " later; ";
        }
        int32_t warps = 0;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            warps += s.sound == game::sound::snd_end_teleport_1 || s.sound == game::sound::snd_end_teleport_2;
        const bool apart = seen[0].madeAt != seen[1].madeAt;
        return line + std::to_string(warps) + " warps" + (apart ? ", each at its own time" : ", together");
    });
    EXPECT_EQ(got, "player 0: made after its delay, followed, beams 32 later, hidden 0 later, gone 32 later; "
                   "player 1: made after its delay, followed, beams 32 later, hidden 0 later, gone 32 later; "
                   "2 warps, each at its own time\n");
}

// Each teleport picks one of the two warp sounds.
TEST(EndTeleport, PicksEitherWarpSound) {
    EffectRun run;
    run.inStep = [&](CInstance* c) {
        Seed(c, 9);
        for (int32_t k = 0; k < 16; ++k) Teleport(c, 40 + 20 * k, 150);
    };
    const std::string got = run.RunThen(run.enterFrame + 3, [&] {
        std::map<int32_t, int32_t> count;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.frame == run.enterFrame) ++count[s.sound];
        return "kinds " + std::to_string(count.size()) + ", 410 " + (count[410] > 0 ? "some" : "none") + ", 411 " +
               (count[411] > 0 ? "some" : "none") + ", together " + std::to_string(count[410] + count[411]);
    });
    EXPECT_EQ(got, "kinds 2, 410 some, 411 some, together 16\n");
}

// A teleport whose picture is not the coming-down one at its first end goes
// at once, without smoke or shake.
TEST(EndTeleport, AnotherPictureAtTheFirstEndGoesAtOnce) {
    EffectRun run;
    TeleportSeen t;
    run.inStep = [&](CInstance* c) {
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
        if (CInstance* i = Teleport(c, 200, 150)) {
            Set(i, var::sprite_index, kBeaming);
            t.id = i->id;
        }
    };
    int32_t smokes = 0;
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame < run.enterFrame || t.goneAt) return;
        if (!Find(t.id)) t.goneAt = frame - run.enterFrame;
    };
    const std::string got = run.RunThen(run.enterFrame + 50, [&] {
        for (const gameharness::InstanceRecord& r : run.harness.created) smokes += r.object == kSmoke;
        return "gone at " + std::to_string(t.goneAt) + ", smokes " + std::to_string(smokes) + ", shake " +
               Num(GetGlobal(var::ss_amp));
    });
    EXPECT_EQ(got, "gone at 32, smokes 0, shake 0\n");
}

// While the game is paused the teleport's animation stands and its depth is
// not kept up; both phases last the paused steps longer.
TEST(EndTeleport, StandsWhilePaused) {
    EffectRun run;
    TeleportSeen t;
    const int32_t pauseFrom = 10, pauseTo = 19;  // frames since entering
    double indexAtPause = -1;
    std::string odd;
    run.inStep = [&](CInstance* c) {
        if (CInstance* i = Teleport(c, 200, 150)) t.id = i->id;
    };
    FollowTeleport(run, t);
    auto follow = run.afterStep;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t k = frame - run.enterFrame;
        SetGlobal(var::paused, k >= pauseFrom && k <= pauseTo ? 1 : 0);
        // The player moves while the game is paused: the depth waits.
        if (CInstance* i = Find(t.id); i && k == pauseFrom + 2) i->y += 10;
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - run.enterFrame;
        CInstance* i = Find(t.id);
        if (i && k == pauseFrom) indexAtPause = Get(i, var::image_index);
        if (i && k > pauseFrom && k <= pauseTo) {
            if (Get(i, var::image_index) != indexAtPause) odd += " animated at " + std::to_string(k);
            if (k > pauseFrom + 2 && i->depth != -150 - 8) odd += " depth at " + std::to_string(k);
            return;
        }
        follow(frame, c);
    };
    const std::string got = run.RunThen(run.enterFrame + 90, [&] {
        return "odd:" + odd + "; beams at " + std::to_string(t.beamAt) + ", gone at " + std::to_string(t.goneAt) +
               ", " + t.smoke + ", odd:" + t.odd;
    });
    // Ten frames later than without the pause.
    EXPECT_EQ(got, "odd:; beams at 42, gone at 74, 5 smokes, odd:\n");
}

// ---------------------------------------------------------------------------
// Player marker and the plain objects

// Through the real start-up: each player's marker shows its slot's picture
// above it; two seconds after its alarm 0 is armed (as a player landing from
// its hatch arms it) its show falls to 0 and the player takes it away. At
// dtr 2 the two seconds pass in 60 steps.
TEST(PlayerMarker, ShowFallsTwoSecondsAfterItsAlarmAtDtr1And2) {
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(d));
        runstatetest::Level level;
        level.players = 2;
        EffectRun run(d);
        run.level = level;
        std::vector<double> markers;
        std::string made;
        std::map<double, int32_t> shownUntil;
        run.harness.WatchEvent(game::event::o_player_marker_Alarm_0, [&](CInstance* self, CInstance*) {
            if (self) shownUntil[self->id] = run.harness.FramesStarted() - 1 - run.enterFrame + 1;
        });
        run.setUp = [&](int32_t, CInstance*) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (p) runstatetest::AtRestInMoveState(p, 100 + 80 * slot, 150);
                CInstance* m = p ? Find(Get(p, var::player_marker)) : nullptr;
                if (!m) {
                    made += " slot " + std::to_string(slot) + " no marker;";
                    continue;
                }
                made += " slot " + std::to_string(slot) + ": sprite " + Num(Get(m, var::sprite_index)) + " show " +
                        Num(Get(m, var::show)) + " alarms " + Num(Get(m, var::delta_alarms)) + ";";
                markers.push_back(m->id);
                // Only the first player has landed.
                if (slot == 0) Set(m, var::delta_alarm, 2 * GetGlobal(var::qf_speed), 0);
            }
        };
        const std::string got = run.RunThen(run.enterFrame + 152, [&] {
            std::string line = made;
            for (double id : markers)
                if (CInstance* m = Find(id))
                    line += " alarm in step " + std::to_string(shownUntil[id]) + ", kept at " + Num(m->x) + "," +
                            Num(m->y) + ";";
                else
                    line += " alarm in step " + std::to_string(shownUntil[id]) + ", taken away;";
            return line;
        });
        EXPECT_EQ(got, " slot 0: sprite 3031 show 1 alarms 1; slot 1: sprite 3032 show 1 alarms 1;"
                       " alarm in step " + std::to_string(d == 1 ? 120 : 60) + ", taken away; alarm in step 0, kept at 180,132;\n");
    }
}

// In a tournament the marker stays over its player while the level has not
// started, whatever its show, and its player takes it away once it has.
TEST(PlayerMarker, InATournamentGoesWhenTheLevelStarts) {
    runstatetest::Level level;
    level.players = 2;
    level.tOn = 1;
    EffectRun run;
    run.level = level;
    constexpr int32_t kStart = 6;  // the step the level starts in
    std::vector<double> markers;
    std::string seen;
    run.setUp = [&](int32_t, CInstance*) {
        SetGlobal(var::tournament, 0);
        for (int32_t slot = 0; slot < 2; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) {
                runstatetest::AtRestInMoveState(p, 100 + 80 * slot, 150);
                markers.push_back(Get(p, var::player_marker));
                // Its show is no matter here.
                if (CInstance* m = Find(markers.back()); m && slot == 1) Set(m, var::show, 0);
            }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::level_start, frame - run.enterFrame + 1 >= kStart ? 1 : 0);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame + 1;
        if (step != kStart - 1 && step != kStart) return;
        seen += " step " + std::to_string(step) + ":";
        for (double id : markers) {
            CInstance* m = Find(id);
            seen += m ? " at " + Num(m->x) + "," + Num(m->y) : " gone";
        }
    };
    const std::string got = run.RunThen(run.enterFrame + kStart + 2, [&] { return seen; });
    EXPECT_EQ(got, " step 5: at 100,132 at 180,132 step 6: gone gone\n");
}

// The alarm's whole work: show falls to 0, nothing else changes.
TEST(PlayerMarker, AlarmOnlyClearsShow) {
    EffectRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* m = Find(Make(c, kMarker, 50, 60, -1000));
        if (!m) return run.harness.Report("no marker");
        const std::string before = Num(m->x) + " " + Num(m->y) + " " + Num(m->depth) + " " +
                                   Num(Get(m, var::sprite_index)) + " " + Num(Get(m, var::visible));
        script::Value r;
        script::Script(m, m, r, game::row::PlayerMarkerAlarm0);
        const std::string after = Num(m->x) + " " + Num(m->y) + " " + Num(m->depth) + " " +
                                  Num(Get(m, var::sprite_index)) + " " + Num(Get(m, var::visible));
        run.harness.Report("show " + Num(Get(m, var::show)) + (before == after ? ", rest kept" : ", " + after));
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "show 0, rest kept\n");
}

// The vignette, the dot and the valuable items do nothing of their own: they
// stand where they were made and the engine draws the ones with a picture.
TEST(PlainEffects, StandAndAreDrawnByTheEngine) {
    EffectRun run;
    std::map<int32_t, double> made;
    run.setUp = [&](int32_t, CInstance* c) {
        made[kVignette] = Make(c, kVignette, 16, 16, -14996);
        made[kDot] = Make(c, kDot, 100, 100);
        made[kValuables] = Make(c, kValuables, 140, 100);
        // Nothing runs it; run by hand it only runs the parent's Create.
        if (CInstance* v = Find(made[kValuables])) {
            script::Value r;
            script::Script(v, v, r, game::row::ValuableItemsCreate);
        }
    };
    const std::string got = run.RunThen(run.enterFrame + 7, [&] {
    std::map<int32_t, int32_t> drawn;
    for (const gameharness::DrawCall& d : run.harness.draws)
        for (const auto& [object, id] : made)
            if (d.instance == int32_t(id) && d.frame >= run.enterFrame && d.frame < run.enterFrame + 5)
                drawn[object] += d.byEngine && d.function == "draw_self" ? 1 : 100;
    std::string line;
    for (const auto& [object, id] : made) {
        CInstance* i = Find(id);
        line += Num(object) + (i ? " at " + Num(i->x) + "," + Num(i->y) : " gone") + " drawn " +
                std::to_string(drawn[object]) + "; ";
    }
    return line;
    });
    EXPECT_EQ(got, "511 at 100,100 drawn 5; 819 at 140,100 drawn 5; 826 at 16,16 drawn 5; \n");
}

// The real level generator lays one vignette over every level but the shop
// (location 2), at (16, 16) in front of nearly everything, with its own
// see-through picture centred on the view, reaching past it on every side.
TEST(PlainEffects, EveryLevelButTheShopHasItsVignette) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        for (double location : {0.0, 1.0, 2.0, 3.0}) {
            gentest::Build(c, gentest::Spec(7, 1, 0, location == 1 ? 5 : 3, location));
            std::string line = "location " + Num(location) + ":";
            for (CInstance* v : gentest::Live(kVignette)) {
                script::Value name;
                script::Builtin(v, v, name, builtin::sprite_get_name, Get(v, var::sprite_index));
                line += " at " + Num(v->x) + "," + Num(v->y) + " depth " + Num(v->depth) + " " +
                        (name->GetStringText() ? name->GetStringText() : "?") + " " +
                        Num(script::BuiltinReal(v, v, builtin::sprite_get_width, Get(v, var::sprite_index)));
            }
            run.Report(line);
            gentest::Sweep(c);
        }
    };
    EXPECT_EQ(run.Go(), "location 0: at 16,16 depth -14996 s_vinette 512\n"
                        "location 1: at 16,16 depth -14996 s_vinette 512\n"
                        "location 2:\n"
                        "location 3: at 16,16 depth -14996 s_vinette 512\n");
}

}  // namespace world_effects_teleport
