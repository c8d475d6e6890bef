// The enemy hit splats, the mud puddles with their bubbles and parts, the
// enemy duplication effect and the infection parts, in a running level
// entered through the real start-up, stepped by their own events at the frame
// times and pauses the cases name; the splats and the duplication burst also
// as the real hit and the real splitter make them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"

namespace world_effects_splats {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr int32_t kRock = game::object::o_swamp_solid_rock_00;           // object index 0
constexpr int32_t kDuplicate = game::object::o_duplicate_enemy;
constexpr int32_t kGlow = game::object::o_duplicate_enemy_glow;
constexpr int32_t kPart = game::object::o_duplicate_enemy_part;
constexpr int32_t kSplat = game::object::o_enemies_hit_splat;
constexpr int32_t kInfection = game::object::o_infection_part;
constexpr int32_t kMudBubble = game::object::o_mud_bubble;
constexpr int32_t kMudPart = game::object::o_mud_part;
constexpr double kPi = 3.14159265358979323846;

using gametest::Live;
inline std::vector<CInstance*> AllOf(int32_t object) {
    std::vector<CInstance*> out;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = Live(id)) out.push_back(i);
    return out;
}
inline double Make(CInstance* c, double x, double y, int32_t object, double depth = -999) {
    return Call(c, "instance_create_depth", {x, y, depth, double(object)});
}
inline double G(CInstance* i, const VariableRefEntry& v) { return script::Get(i, v); }
// Scales are kept in single precision.
inline double F(double v) { return double(float(v)); }
inline bool Near(double a, double b, double eps = 1e-6) { return std::fabs(a - b) <= eps; }
inline std::string R(double v, double places = 1e4) { return Num(std::round(v * places) / places); }

// A run whose effects step at the test's frame time even when they step
// before the controller has set it.
struct EffectRun : runstatetest::LevelRun {
    explicit EffectRun(double frameTime = 1) {
        *dtr = frameTime;
        for (const char* o : {"o_enemies_hit_splat", "o_mud_puddle", "o_mud_bubble", "o_mud_part", "o_duplicate_enemy",
                              "o_duplicate_enemy_part", "o_duplicate_enemy_glow", "o_infection_part"}) {
            const int32_t row = gametest::Row(std::string("tsl_Object_") + o + "_Step_0");
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        }
    }
    // Steps of the effects since the set-up that made them.
    int32_t Since(int32_t frame) const { return frame - enterFrame + 1; }
    bool PausedAt(int32_t step) const { return pauseTo > 0 && step >= pauseFrom && step <= pauseTo; }
    // The game paused for the steps from..to (counted like Since).
    void PauseSteps(int32_t from, int32_t to) {
        pauseFrom = from;
        pauseTo = to;
        beforeStep = [this](int32_t frame, CInstance*) {
            script::SetGlobal(var::paused, PausedAt(Since(frame)) ? 1 : 0);
        };
    }
    int32_t pauseFrom = 0, pauseTo = 0;
};

// How a case runs: its frame time and the steps it spends paused.
struct Timing {
    const char* name;
    double dtr;
    int32_t pauseFrom = 0, pauseTo = 0;
};

// ---------------------------------------------------------------------------
// Enemy hit splats

// What a splat should be after one step from what it was, in the step's
// order: end test, move, brake, spin, shrink.
struct SplatState {
    double x, y, spd, angle, scale;
    bool gone = false;
};
inline SplatState LookSplat(CInstance* s) {
    return {s->x, s->y, G(s, var::spd), G(s, var::image_angle), G(s, var::image_xscale)};
}
inline SplatState NextSplat(SplatState s, double dir, double rot, double dis, double d) {
    if (s.scale <= 0.1 + 1e-5) {
        s.gone = true;
        return s;
    }
    s.x += std::cos(dir * kPi / 180) * s.spd * d;
    s.y -= std::sin(dir * kPi / 180) * s.spd * d;
    if (s.spd > 0.1 + 1e-5) s.spd *= std::pow(0.9, d);
    s.angle += rot * d;
    if (s.spd < 1 - 1e-5) s.scale = F(s.scale - dis * d);
    return s;
}

struct SplatCase {
    Timing t;
    double spd;
    const char* expected;  // what its flight must show
};

// A splat's whole flight step by step against its rule (each step's
// position, speed, angle and scale), with what its flight must show: the
// step its shrinking starts on (a speed of 5 falls below 1 in 16 steps at
// frame time 1, at once when it starts below 1), that its shrinking from a
// scale of 1 lasts 18 to 30 steps (9 to 15 at frame time 2), that braking
// stops at 0.1 and that a slower splat creeps on unbraked.
TEST(EnemiesHitSplat, FliesBrakesSpinsAndShrinksAway) {
    const SplatCase cases[] = {
        {{"speed 5", 1}, 5, "shrinks from step 16 for 18-30 steps, ends at 0.1 or less"},
        {{"speed 5 at frame time 2", 2}, 5, "shrinks from step 8 for 9-15 steps, ends at 0.1 or less"},
        {{"speed 5 paused 3-7", 1, 3, 7}, 5, "shrinks from step 21 for 18-30 steps, ends at 0.1 or less"},
        {{"speed 0.5", 1}, 0.5, "shrinks from step 1 for 18-30 steps, ends at 0.1 or less"},
        {{"speed 0.05", 1}, 0.05, "shrinks from step 1 for 18-30 steps, ends at 0.05"},
    };
    for (const SplatCase& k : cases) {
        EffectRun run(k.t.dtr);
        run.leaveMenuScene = true;
        run.entrySeed = 1;  // the splat's flight is drawn: the level starts from a seed of its own
        run.PauseSteps(k.t.pauseFrom, k.t.pauseTo);
        auto id = std::make_shared<double>(-1);
        auto was = std::make_shared<SplatState>();
        auto consts = std::make_shared<std::vector<double>>();  // rot_spd, dis_scale
        auto shrink = std::make_shared<std::pair<int32_t, int32_t>>(0, 0);  // first step, steps
        constexpr double kDir = 30;
        run.setUp = [id, was, consts, &k](int32_t, CInstance* c) {
            *id = Make(c, 240, 140, kSplat);
            CInstance* s = Live(*id);
            if (!s) return;
            script::Set(s, var::dir, kDir);
            script::Set(s, var::spd, k.spd);
            *was = LookSplat(s);
            *consts = {G(s, var::rot_spd), G(s, var::dis_scale)};
        };
        run.afterStep = [&run, id, was, consts, shrink, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            const bool paused = run.PausedAt(step);
            const SplatState want = paused ? *was : NextSplat(*was, kDir, (*consts)[0], (*consts)[1], k.t.dtr);
            CInstance* s = Live(*id);
            std::string line;
            if (!s || want.gone) {
                if (s) line = "still there at step " + std::to_string(step);
                else if (!want.gone) line = "gone early at step " + std::to_string(step);
                else {
                    const int32_t lo = k.t.dtr == 1 ? 18 : 9, hi = k.t.dtr == 1 ? 30 : 15;
                    const bool inRange = shrink->second >= lo && shrink->second <= hi;
                    line = "shrinks from step " + std::to_string(shrink->first) + " for " +
                           (inRange ? std::to_string(lo) + "-" + std::to_string(hi) : std::to_string(shrink->second)) +
                           " steps, ends at " + (was->spd <= 0.1 && was->spd > 0.08 ? "0.1 or less" : R(was->spd));
                }
            } else {
                const SplatState now = LookSplat(s);
                if (!Near(now.x, want.x, 1e-4) || !Near(now.y, want.y, 1e-4) || !Near(now.spd, want.spd) ||
                    !Near(now.angle, want.angle, 1e-4) || !Near(now.scale, want.scale) ||
                    !Near(G(s, var::image_yscale), now.scale))
                    line = "step " + std::to_string(step) + ": x " + R(now.x) + " y " + R(now.y) + " spd " +
                           R(now.spd) + " scale " + R(now.scale) + " wanted x " + R(want.x) + " y " + R(want.y) +
                           " spd " + R(want.spd) + " scale " + R(want.scale);
                if (now.scale < was->scale) {
                    if (shrink->first == 0) shrink->first = step;
                    ++shrink->second;
                }
                *was = now;
            }
            if (!line.empty()) {
                run.harness.Report(line);
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(run.enterFrame + 120), std::string(k.expected) + "\n") << k.t.name;
    }
}

// What a splat's Create draws, over many splats of one seed: one of the four
// splat pictures (each seen), no flight until its creator gives one, its
// shrink rate and spin within their ranges, its full scale.
TEST(EnemiesHitSplat, CreateDrawsItsPictureSpinAndShrinkRate) {
    EffectRun run;
    run.harness.SetSeed(85109);
    run.setUp = [&run](int32_t, CInstance* c) {
        std::set<double> sprites;
        std::string bad;
        for (int32_t n = 0; n < 40; ++n) {
            CInstance* s = Live(Make(c, 100 + n, 120, kSplat));
            if (!s) return run.harness.Report("no splat");
            const double sprite = G(s, var::sprite_index), dis = G(s, var::dis_scale), rot = G(s, var::rot_spd);
            sprites.insert(sprite);
            if (sprite < game::sprite::s_enemies_hit_splat_bullet_red_1 ||
                sprite > game::sprite::s_enemies_hit_splat_bullet_purple_4) bad += " sprite " + Num(sprite);
            if (dis < 0.03 || dis > 0.05) bad += " dis_scale " + Num(dis);
            if (rot < -15 || rot > 15) bad += " rot_spd " + Num(rot);
            if (G(s, var::dir) != 0 || G(s, var::spd) != 0) bad += " flight set";
            if (G(s, var::image_xscale) != 1 || G(s, var::image_yscale) != 1) bad += " scale";
            if (G(s, var::pause_started) != 0) bad += " pause_started";
        }
        std::string seen;
        for (double k : sprites) seen += " " + Num(k);
        run.harness.Report("sprites" + seen + (bad.empty() ? "" : ";" + bad));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 2), "sprites 3067 3068 3069 3070\n");
}

// Through the real hit of a running level: the two to four splats the hit
// throws fly each along its own direction, away from the blow (knocked off
// towards 30 degrees, they fly towards 200 to 220), slow down, and are all
// gone within a second.
TEST(EnemiesHitSplat, ARealHitsSplatsFlyAwayFromTheBlowAndAreGoneWithinASecond) {
    enemytest::EnemyRun run;
    constexpr int32_t kHitAt = 5;
    auto enemy = std::make_shared<double>(-1);
    auto splats = std::make_shared<std::map<int32_t, std::pair<double, double>>>();  // id -> last x, y
    auto bad = std::make_shared<std::string>();
    run.setUp = [enemy](int32_t, CInstance* c) {
        *enemy = enemytest::Make(c, 0, 240, 150);
        CInstance* e = Live(*enemy);
        enemytest::HoldStill(e);
        if (!e) return;
        for (const auto& [v, value] : {std::pair{&var::enemy_lives, 50.0}, {&var::can_take_damage, 1.0},
                                       {&var::kickoff_factor, 1.0}, {&var::hit_on_attack, 0.0}})
            script::Set(e, *v, value);
    };
    run.beforeStep = [&run, enemy, splats, bad](int32_t frame, CInstance* c) {
        if (frame != kHitAt) return;
        CInstance* e = Live(*enemy);
        if (!e) return run.harness.Report("no enemy");
        script::Value r;
        script::Script(c, c, r, game::row::HitEnemy, *enemy, 1, 3, 0.1, 30, 1, -1);
        for (CInstance* s : AllOf(kSplat)) {
            (*splats)[s->id] = {s->x, s->y};
            const double dir = G(s, var::dir);
            if (dir < 200 || dir > 220) *bad += " dir " + Num(dir);
        }
    };
    run.afterStep = [&run, splats, bad](int32_t frame, CInstance*) {
        if (frame < kHitAt || splats->empty()) return;
        size_t live = 0;
        for (auto& [id, at] : *splats) {
            CInstance* s = Live(id);
            if (!s) continue;
            ++live;
            const double dx = s->x - at.first, dy = at.second - s->y;
            // Positions are kept in single precision: a short step's heading
            // is good to a few hundredths of a degree.
            if (std::hypot(dx, dy) > 0.01) {
                const double flown = std::fmod(std::atan2(dy, dx) * 180 / kPi + 360, 360);
                if (std::fabs(flown - G(s, var::dir)) > 0.05) *bad += " flew " + R(flown);
            }
            at = {s->x, s->y};
        }
        if (live == 0 || frame - kHitAt >= 60) {
            const size_t n = splats->size();
            run.harness.Report((n >= 2 && n <= 4 ? std::string("2-4") : std::to_string(n)) + " splats" +
                               (live == 0 ? ", all gone within a second" : ", still there") + *bad);
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(kHitAt + 70), "2-4 splats, all gone within a second\n");
}

// ---------------------------------------------------------------------------
// Mud puddles, bubbles and parts

// A puddle's growth step by step (its scale, the y scale always the same),
// and the step from which it is full grown: 0.1 grows by 0.15 a step to 1 at
// frame time 1; the test adds the undamped 0.15, so at frame time 2 a puddle
// at 0.7 reaches 1 still growing and one at 0.8 overshoots to 1.1 once; a
// pause holds it.
TEST(MudPuddle, GrowsInToFullSize) {
    struct GrowCase {
        Timing t;
        double from;
        const char* expected;
    };
    const GrowCase cases[] = {
        {{"frame time 1", 1}, 0.1, "0.25 0.4 0.55 0.7 0.85 1 1 1, full from step 6"},
        {{"frame time 2", 2}, 0.1, "0.4 0.7 1 1 1 1 1 1, full from step 4"},
        {{"from 0.8 at frame time 2", 2}, 0.8, "1.1 1 1 1 1 1 1 1, full from step 2"},
        {{"paused 2-3", 1, 2, 3}, 0.1, "0.25 0.25 0.25 0.4 0.55 0.7 0.85 1, full from step 8"},
    };
    for (const GrowCase& k : cases) {
        EffectRun run(k.t.dtr);
        run.PauseSteps(k.t.pauseFrom, k.t.pauseTo);
        auto id = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        auto full = std::make_shared<int32_t>(0);
        run.setUp = [id, &k](int32_t, CInstance* c) {
            *id = Make(c, 240, 140, game::object::o_mud_puddle, 2);
            if (CInstance* m = Live(*id)) {
                script::Set(m, var::bubbles, 0);
                script::Set(m, var::image_xscale, k.from);
                script::Set(m, var::image_yscale, k.from);
            }
        };
        run.afterStep = [&run, id, log, full](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            CInstance* m = Live(*id);
            if (!m) return run.harness.Report("gone");
            const double scale = G(m, var::image_xscale);
            *log += (log->empty() ? "" : " ") + R(scale) + (G(m, var::image_yscale) == scale ? "" : "(y apart)");
            if (*full == 0 && G(m, var::scale_up) == 0) *full = step;
            if (step == 8) {
                run.harness.Report(*log + ", full from step " + std::to_string(*full));
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(run.enterFrame + 10), std::string(k.expected) + "\n") << k.t.name;
    }
}

// What a puddle's Create sets, over many puddles of one seed: one of the
// three puddle pictures, a tenth of its size, growing by 0.15, and as many
// bubbles as its picture allows: 2-3 for the largest, 1-2, 0-1 for the
// smallest (each count seen).
TEST(MudPuddle, CreateTakesAPictureAndItsBubbles) {
    EffectRun run;
    run.harness.SetSeed(85110);
    run.setUp = [&run](int32_t, CInstance* c) {
        std::map<double, std::set<double>> bubbles;
        std::string bad;
        for (int32_t n = 0; n < 90; ++n) {
            CInstance* m = Live(Make(c, 40 + 4 * n, 140, game::object::o_mud_puddle, 2));
            if (!m) return run.harness.Report("no puddle");
            bubbles[G(m, var::sprite_index)].insert(G(m, var::bubbles));
            if (!Near(G(m, var::image_xscale), 0.1) || !Near(G(m, var::image_yscale), 0.1)) bad += " scale";
            if (G(m, var::scale_up) != 1 || G(m, var::scale_up_spd) != 0.15) bad += " growth";
            if (G(m, var::pause_started) != 0) bad += " pause_started";
        }
        std::string line;
        for (const auto& [sprite, counts] : bubbles) {
            line += (line.empty() ? "" : "; ") + Num(sprite) + ":";
            for (double n : counts) line += " " + Num(n);
        }
        run.harness.Report(line + bad);
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 2), "3293: 2 3; 3294: 1 2; 3295: 0 1\n");
}

// Through the real start-up and the real death of a mud enemy (kind 17):
// its two puddles lie at depth 2 and grow in from a tenth to full size by
// 0.15 a step, and its four to six mud parts fly off and are gone.
TEST(MudPuddle, AMudEnemysDeathLeavesPuddlesThatGrowInAndPartsThatFly) {
    enemytest::EnemyRun run;
    constexpr int32_t kKillAt = 5;
    struct Seen {
        double enemy = -1;
        std::vector<int32_t> puddles, parts;
        std::vector<std::string> growth;
        std::string bad;
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [seen](int32_t, CInstance* c) {
        // Nothing dropped, no surprise: only the body's own leavings.
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry) script::Set(c, var::col_enm, 0, script::Element(row, entry));
        for (int32_t n = 0; n < 4; ++n) script::SetGlobal(var::artefact_surprise, 0, n);
        seen->enemy = enemytest::Make(c, 17, 240, 150);
        CInstance* e = Live(seen->enemy);
        enemytest::HoldStill(e);
        if (!e) return;
        script::Set(e, var::enemy_lives, 5);
        script::Set(e, var::can_take_damage, 1);
    };
    run.beforeStep = [seen](int32_t frame, CInstance* c) {
        if (frame != kKillAt || !Live(seen->enemy)) return;
        script::Value r;
        script::Script(c, c, r, game::row::HitEnemy, seen->enemy, 999, 3, 0.1, 0, 0, -1);
    };
    run.afterStep = [&run, seen](int32_t frame, CInstance*) {
        if (frame < kKillAt) return;
        if (seen->puddles.empty()) {
            for (CInstance* m : AllOf(game::object::o_mud_puddle)) {
                seen->puddles.push_back(m->id);
                seen->growth.emplace_back();
                if (m->depth != 2) seen->bad += " depth " + Num(m->depth);
            }
            for (CInstance* p : AllOf(kMudPart)) seen->parts.push_back(p->id);
            if (seen->puddles.empty() && frame - kKillAt > 30) {
                run.harness.Report("no puddles");
                run.harness.FinishAfterThisFrame();
            }
        }
        for (size_t i = 0; i < seen->puddles.size(); ++i) {
            CInstance* m = Live(seen->puddles[i]);
            if (!m) continue;
            const double scale = G(m, var::image_xscale);
            // From its first step on (it may be made after the puddles have stepped).
            if (scale > 0.1 + 1e-5 && (seen->growth[i].empty() || seen->growth[i].back() != '1'))
                seen->growth[i] += (seen->growth[i].empty() ? "" : " ") + R(scale);
        }
        size_t parts = 0;
        for (int32_t id : seen->parts) parts += Live(id) != nullptr;
        if (!seen->puddles.empty() && parts == 0) {
            const size_t n = seen->parts.size();
            std::string line = std::to_string(seen->puddles.size()) + " puddles growing";
            for (const std::string& g : seen->growth) line += " [" + g + "]";
            run.harness.Report(line + ", " + (n >= 4 && n <= 6 ? std::string("4-6") : std::to_string(n)) +
                               " parts gone" + seen->bad);
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(kKillAt + 200),
              "2 puddles growing [0.25 0.4 0.55 0.7 0.85 1] [0.25 0.4 0.55 0.7 0.85 1], 4-6 parts gone\n");
}

// The engine's random(1) as the puddles see it: the test's number for a
// puddle it names, the engine's own for everyone else.
inline std::map<int32_t, double> g_puddleRandom;
inline BuiltinRoutine g_randomOriginal = nullptr;
inline void PuddleRandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    auto it = self ? g_puddleRandom.find(self->id) : g_puddleRandom.end();
    if (it != g_puddleRandom.end()) {
        result.SetReal(it->second);
        return;
    }
    g_randomOriginal(result, self, other, argc, args);
}

// A puddle starts a bubble when its draw of random(1) beats 0.99 to the
// power of the frame time by more than the comparison's 0.00001, and only
// while it may still have one more. The bubble starts within the reach of the
// puddle's picture (the reach reached), in front by its own y, names its
// puddle, animates at 0.05 to 0.1 a step, and the puddle has one fewer to go.
// A paused puddle starts none.
TEST(MudPuddle, StartsABubbleWhenItsDrawBeatsTheFrameFactor) {
    struct BubbleCase {
        double sprite, dtr, draw, bubbles;
        const char* expected;
    };
    const BubbleCase cases[] = {
        {game::sprite::s_mud_puddle_large, 1, 0.9901, 2, "bubble"},
        {game::sprite::s_mud_puddle_large, 1, 0.99, 2, "none"},
        {game::sprite::s_mud_puddle_large, 1, 0.990005, 2, "none"},
        {game::sprite::s_mud_puddle_middle, 1, 1, 0, "none"},
        {game::sprite::s_mud_puddle_small, 1, 1, 1, "bubble"},
        {game::sprite::s_mud_puddle_middle, 2, 0.9802, 1, "bubble"},
        {game::sprite::s_mud_puddle_middle, 2, 0.9801, 1, "none"},
        {game::sprite::s_mud_puddle_large, 2, 0.99, 3, "bubble"},
        {game::sprite::s_mud_puddle_large, 0, 1, 3, "none"},
    };
    // Frame time 0 stands for a paused game (at frame time 1).
    const auto at = [](double dtr) { return dtr == 0 ? std::string("paused") : "at " + Num(dtr); };
    // The reach of each picture, seen over many bubbles it starts.
    const std::pair<double, std::pair<double, double>> reach[] = {{3293, {7, 6}}, {3294, {5, 4}}, {3295, {3, 2}}};
    for (double dtr : {1.0, 2.0, 0.0}) {
        EffectRun run(dtr == 0 ? 1 : dtr);
        if (dtr == 0) run.PauseSteps(1, 3);
        run.harness.SetSeed(85111);
        auto puddles = std::make_shared<std::vector<std::pair<double, const BubbleCase*>>>();
        auto spread = std::make_shared<std::map<int32_t, double>>();  // puddle -> sprite, for the reach
        run.setUp = [puddles, spread, dtr, &cases, &reach](int32_t, CInstance* c) {
            controllerstep::Replace("random", PuddleRandom, &g_randomOriginal);
            int32_t n = 0;
            const auto make = [c, &n](double sprite, double bubbles, double draw) {
                CInstance* m = Live(Make(c, 30 + 14 * (n % 30), 40 + 20 * (n / 30), game::object::o_mud_puddle, 2));
                ++n;
                if (!m) return -1.0;
                script::Set(m, var::sprite_index, sprite);
                script::Set(m, var::bubbles, bubbles);
                g_puddleRandom[m->id] = draw;
                return double(m->id);
            };
            for (const BubbleCase& k : cases)
                if (k.dtr == dtr) puddles->push_back({make(k.sprite, k.bubbles, k.draw), &k});
            if (dtr == 1)
                for (const auto& [sprite, r] : reach)
                    for (int32_t i = 0; i < 60; ++i) (*spread)[int32_t(make(sprite, 1, 1))] = sprite;
        };
        run.afterStep = [&run, puddles, spread, &reach, &at](int32_t frame, CInstance*) {
            if (run.Since(frame) != 1) return;
            std::map<int32_t, std::vector<CInstance*>> bubblesOf;
            for (CInstance* b : AllOf(kMudBubble)) bubblesOf[int32_t(G(b, var::puddle_id))].push_back(b);
            std::map<double, std::pair<double, double>> widest;
            for (const auto& [id, sprite] : *spread) {
                CInstance* m = Live(id);
                if (!m || bubblesOf[id].size() != 1) return run.harness.Report("a spread puddle without its bubble");
                CInstance* b = bubblesOf[id][0];
                auto& w = widest[sprite];
                const double dx = std::fabs(double(b->x - m->x)), dy = std::fabs(double(b->y - m->y));
                w = {std::max(w.first, dx), std::max(w.second, dy)};
            }
            for (const auto& [id, k] : *puddles) {
                CInstance* m = Live(id);
                if (!m) return run.harness.Report("no puddle");
                const std::vector<CInstance*>& made = bubblesOf[int32_t(id)];
                std::string line = Num(k->sprite) + " " + at(k->dtr) + " drawing " + Num(k->draw) + " with " +
                                   Num(k->bubbles) + ": " + (made.empty() ? "none" : "bubble");
                if (made.size() > 1) line += " and more";
                if (!made.empty()) {
                    CInstance* b = made[0];
                    const double dx = b->x - m->x, dy = b->y - m->y, speed = G(b, var::delta_image_speed);
                    double rx = 0, ry = 0;
                    for (const auto& [sprite, r] : reach)
                        if (sprite == k->sprite) rx = r.first, ry = r.second;
                    if (std::fabs(dx) > rx || std::fabs(dy) > ry || dx != std::round(dx) || dy != std::round(dy))
                        line += " out of reach " + Num(dx) + "," + Num(dy);
                    if (G(b, var::depth) != -b->y) line += " depth " + Num(G(b, var::depth));
                    if (speed < 0.05 || speed > 0.1) line += " speed " + Num(speed);
                    if (G(m, var::bubbles) != k->bubbles - 1) line += " left " + Num(G(m, var::bubbles));
                } else if (G(m, var::bubbles) != k->bubbles) {
                    line += " left " + Num(G(m, var::bubbles));
                }
                run.harness.Report(line);
            }
            for (const auto& [sprite, w] : widest)
                run.harness.Report(Num(sprite) + " reaches " + Num(w.first) + "," + Num(w.second));
            run.harness.FinishAfterThisFrame();
        };
        std::string expected;
        for (const BubbleCase& k : cases)
            if (k.dtr == dtr)
                expected += Num(k.sprite) + " " + at(k.dtr) + " drawing " + Num(k.draw) + " with " +
                            Num(k.bubbles) + ": " + k.expected + "\n";
        if (dtr == 1)
            for (const auto& [sprite, r] : reach)
                expected += Num(sprite) + " reaches " + Num(r.first) + "," + Num(r.second) + "\n";
        EXPECT_EQ(run.Run(run.enterFrame + 3), expected) << dtr;
    }
}

// Bubbles over a long run: three puddles that start a bubble whenever they
// may, one destroyed while its bubbles play, and a bubble no puddle started
// beside a block of object 0. Each bubble lives as long as its four frames
// take at its speed and the frame time (longer by a pause, which holds its
// animation), each puddle's bubbles left plus its playing ones stay what it
// began with, the orphaned bubbles end as the others do, and the lone
// bubble's end gives nothing to the block.
TEST(MudBubble, PlaysOnceAndGivesItsPlaceBack) {
    struct LifeCase {
        Timing t;
        int32_t steps;
    };
    const LifeCase cases[] = {
        {{"frame time 1", 1}, 240}, {{"frame time 2", 2}, 120}, {{"paused 10-30", 1, 10, 30}, 260}};
    for (const LifeCase& k : cases) {
        EffectRun run(k.t.dtr);
        run.harness.SetSeed(85112);
        struct Bubble {
            int32_t born;
            double speed, puddle;
        };
        struct World {
            std::map<int32_t, double> begun;  // puddle -> bubbles it began with
            std::map<int32_t, Bubble> bubbles;
            double doomed = -1, rock = -1, lone = -1;
            int32_t ends = 0, orphanEnds = 0, badLives = 0;
            std::string bad;
        };
        auto w = std::make_shared<World>();
        run.setUp = [w](int32_t, CInstance* c) {
            controllerstep::Replace("random", PuddleRandom, &g_randomOriginal);
            const std::pair<double, double> kinds[] = {{3293, 3}, {3294, 2}, {3295, 1}, {3293, 2}};
            int32_t n = 0;
            for (const auto& [sprite, count] : kinds) {
                CInstance* m = Live(Make(c, 80 + 60 * n++, 140, game::object::o_mud_puddle, 2));
                if (!m) continue;
                script::Set(m, var::sprite_index, sprite);
                script::Set(m, var::bubbles, count);
                g_puddleRandom[m->id] = 1;
                w->begun[m->id] = count;
                w->doomed = m->id;  // the last
            }
            w->rock = Make(c, 400, 60, kRock);
            if (CInstance* rock = Live(w->rock)) script::Set(rock, var::bubbles, 5);
            w->lone = Make(c, 400, 100, kMudBubble);
        };
        run.afterStep = [&run, w, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            if (step == 5) {
                if (CInstance* m = Live(w->doomed)) Call(m, "instance_destroy", {});
                w->begun.erase(int32_t(w->doomed));
            }
            std::map<int32_t, int32_t> playing;
            for (CInstance* b : AllOf(kMudBubble)) {
                if (b->id == int32_t(w->lone)) continue;
                auto it = w->bubbles.find(b->id);
                if (it == w->bubbles.end())
                    it = w->bubbles.emplace(b->id, Bubble{step, G(b, var::delta_image_speed), G(b, var::puddle_id)})
                             .first;
                ++playing[int32_t(it->second.puddle)];
            }
            for (const auto& [id, count] : w->begun) {
                CInstance* m = Live(id);
                if (m && G(m, var::bubbles) + playing[id] != count)
                    w->bad += " count at step " + std::to_string(step);
            }
            for (auto it = w->bubbles.begin(); it != w->bubbles.end();) {
                if (Live(it->first)) {
                    ++it;
                    continue;
                }
                // Steps of animation its four frames need, then the paused ones.
                const Bubble& b = it->second;
                int32_t want = 0;
                double index = 0;
                for (int32_t s = b.born; index < 4 - 1e-5 && s < step + 10; ++s, ++want)
                    if (!run.PausedAt(s)) index += float(b.speed * k.t.dtr);
                const int32_t lived = step - b.born;
                if (std::abs(lived - want) > 1) {
                    ++w->badLives;
                    w->bad += " lived " + std::to_string(lived) + " not " + std::to_string(want);
                }
                ++w->ends;
                if (b.puddle == w->doomed && b.born < 5) ++w->orphanEnds;
                it = w->bubbles.erase(it);
            }
            if (step == k.steps) {
                CInstance* rock = Live(w->rock);
                run.harness.Report(std::string(w->ends >= 6 ? "many ends" : "ends " + std::to_string(w->ends)) +
                                   ", orphans ended " + std::to_string(w->orphanEnds) + ", lone bubble " +
                                   (Live(w->lone) ? "playing" : "ended") + ", block's bubbles " +
                                   (rock ? Num(G(rock, var::bubbles)) : "gone") + w->bad);
                run.harness.FinishAfterThisFrame();
            }
        };
        // The doomed puddle starts its two bubbles on its first two steps.
        EXPECT_EQ(run.Run(run.enterFrame + k.steps + 2),
                  "many ends, orphans ended 2, lone bubble ended, block's bubbles 5\n")
            << k.t.name;
    }
}

// Mud parts of one seed: what the Create hands the hopping set-up, then one
// arc each: every unpaused step a part shrinks by 0.02 times the frame time
// (never to nothing: it keeps its last bit), a paused one stands, and each lands once and is gone the step after.
TEST(MudPart, FliesOneShrinkingArcAndIsGoneWhereItLands) {
    const Timing cases[] = {{"frame time 1", 1}, {"frame time 2", 2}, {"paused 5-10", 1, 5, 10}};
    for (const Timing& k : cases) {
        EffectRun run(k.dtr);
        run.harness.SetSeed(85113);
        run.PauseSteps(k.pauseFrom, k.pauseTo);
        struct Part {
            double x, y, scale, bounce;
        };
        auto parts = std::make_shared<std::map<int32_t, Part>>();
        auto bad = std::make_shared<std::string>();
        auto landed = std::make_shared<int32_t>(0);
        run.setUp = [&run, parts, bad](int32_t, CInstance* c) {
            std::set<double> sprites;
            for (int32_t n = 0; n < 20; ++n) {
                CInstance* p = Live(Make(c, 60 + 18 * n, 150, kMudPart, 0));
                if (!p) return run.harness.Report("no part");
                sprites.insert(G(p, var::sprite_index));
                const double dir = G(p, var::dir), spd = G(p, var::spd), up = G(p, var::spd_up),
                             down = G(p, var::spd_down);
                if (dir < 0 || dir > 360 || dir != std::round(dir)) *bad += " dir " + Num(dir);
                if (spd < 0.2 || spd > 0.4) *bad += " spd " + Num(spd);
                if (up < 0.9 || up > 0.92 || down < 1.08 || down > 1.12) *bad += " arc";
                if (G(p, var::bounce_max) != 1 || G(p, var::inst_destroy) != 1 || G(p, var::scale_down_spd) != 0.02)
                    *bad += " hop";
                (*parts)[p->id] = {p->x, p->y, G(p, var::image_xscale), G(p, var::bounce)};
            }
            if (sprites != std::set<double>{3297, 3298}) *bad += " pictures";
        };
        run.afterStep = [&run, parts, bad, landed, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            const bool paused = run.PausedAt(step);
            for (auto it = parts->begin(); it != parts->end();) {
                Part& was = it->second;
                CInstance* p = Live(it->first);
                if (!p) {
                    if (was.bounce != 2) *bad += " gone unlanded";
                    it = parts->erase(it);
                    continue;
                }
                const Part now{p->x, p->y, G(p, var::image_xscale), G(p, var::bounce)};
                if (paused && (now.x != was.x || now.y != was.y || now.scale != was.scale))
                    *bad += " moved while paused";
                const double shrunk = F(was.scale - 0.02 * k.dtr);
                if (!paused && !Near(now.scale, shrunk > 1e-5 ? shrunk : was.scale, 1e-5))
                    *bad += " scale " + R(now.scale) + " after " + R(was.scale);
                if (now.bounce == 2 && was.bounce == 1) ++*landed;
                was = now;
                ++it;
            }
            if (parts->empty() || step == 150) {
                run.harness.Report((parts->empty() ? "all gone" : "still there") + std::string(", landed ") +
                                   std::to_string(*landed) + *bad);
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(run.enterFrame + 152), "all gone, landed 20\n") << k.name;
    }
}

// ---------------------------------------------------------------------------
// The duplication burst and the infection parts

// The step on which a one-shot animation of `frames` frames is gone: each
// step plays at the speed the End Step before it set, the first at the speed
// it was made with (`first`), none after a paused step.
inline int32_t AnimationEndStep(double frames, double first, double speed, const EffectRun& run) {
    float index = 0;
    for (int32_t s = 1; s < 1000; ++s) {
        index += float(s == 1 ? first : run.PausedAt(s - 1) ? 0 : speed);
        if (index >= frames - 1e-5) return s;
    }
    return -1;
}

// The glow's scale step by step: it swells by 1.2 a step from a half (0.6,
// 0.72, 0.864, then 1 rather than past it), then fades by 0.9 a step (each to
// the power of the frame time) and is gone on the step its next scale would
// be 0.1 or less, having never shown one. A pause holds it. Each step it
// draws itself between additive blending and normal blending back.
TEST(DuplicateEnemyGlow, SwellsToFullThenFadesAndIsDrawnAdditively) {
    struct GlowCase {
        Timing t;
        std::string swell;  // the scale of each step while it swells
        double fade;
        const char* end;
    };
    const GlowCase cases[] = {
        {{"frame time 1", 1}, "0.6 0.72 0.864 1", 0.9, "gone at step 26, last 0.109"},
        {{"frame time 2", 2}, "0.72 1", 0.81, "gone at step 13, last 0.122"},
        {{"frame time 3", 3}, "0.864 1", 0.729, "gone at step 10, last 0.109"},
        {{"paused 2-4", 1, 2, 4}, "0.6 0.6 0.6 0.6 0.72 0.864 1", 0.9, "gone at step 29, last 0.109"},
    };
    for (const GlowCase& k : cases) {
        EffectRun run(k.t.dtr);
        run.PauseSteps(k.t.pauseFrom, k.t.pauseTo);
        auto id = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        auto last = std::make_shared<double>(0);
        run.setUp = [id](int32_t, CInstance* c) { *id = Make(c, 240, 140, kGlow, -14000); };
        run.afterStep = [&run, id, log, last](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            CInstance* g = Live(*id);
            if (!g) {
                run.harness.Report(*log + "; gone at step " + std::to_string(step) + ", last " + R(*last, 1e3));
                run.harness.FinishAfterThisFrame();
                return;
            }
            *last = G(g, var::image_xscale);
            *log += (log->empty() ? "" : " ") + R(*last, 1e3) + (G(g, var::image_yscale) == *last ? "" : "(y apart)");
            if (step != 2) return;
            // What the glow's Draw did in the frame before.
            std::string drawn;
            for (const gameharness::BuiltinCall& b : run.harness.gpuCalls)
                if (b.frame == frame - 1 && b.instance == g->id) {
                    drawn += " " + b.function;
                    for (double n : b.numbers) drawn += " " + Num(n);
                }
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == frame - 1 && d.instance == g->id) drawn += " " + d.function + " in " + Num(d.blendMode);
            run.harness.Report("drawn" + drawn);
        };
        std::string fade;
        for (double v = k.fade; v > 0.1 + 1e-5; v *= k.fade) fade += " " + R(v, 1e3);
        EXPECT_EQ(run.Run(run.enterFrame + 40),
                  "drawn gpu_set_blendmode_ext 5 2 gpu_set_blendmode 0 draw_self in 1\n" + k.swell + fade + "; " +
                      k.end + "\n")
            << k.t.name;
    }
}

// What a debris piece's Create draws, over many of one seed: one of its
// three pictures (each seen), a whole-degree angle and direction, one scale
// for both axes, its speed, spin (both ways seen) and braking in range.
TEST(DuplicateEnemyPart, CreateDrawsItsPictureFlightAndSpin) {
    EffectRun run;
    run.harness.SetSeed(85114);
    run.setUp = [&run](int32_t, CInstance* c) {
        std::set<double> sprites, turns;
        std::string bad;
        for (int32_t n = 0; n < 40; ++n) {
            CInstance* p = Live(Make(c, 100 + n, 120, kPart));
            if (!p) return run.harness.Report("no part");
            sprites.insert(G(p, var::sprite_index));
            const double angle = G(p, var::image_angle), dir = G(p, var::dir), scale = G(p, var::image_xscale);
            const double spd = G(p, var::spd), rot = G(p, var::rot_spd), slow = G(p, var::slow_down_spd);
            if (angle < 0 || angle > 359 || angle != std::round(angle)) bad += " angle " + Num(angle);
            if (dir < 0 || dir > 359 || dir != std::round(dir)) bad += " dir " + Num(dir);
            if (scale < 0.7 - 1e-6 || scale > 1 || G(p, var::image_yscale) != scale) bad += " scale " + Num(scale);
            if (spd < 1 || spd > 3) bad += " spd " + Num(spd);
            if (std::fabs(rot) < 0.3 || std::fabs(rot) > 0.9) bad += " rot " + Num(rot);
            if (slow < 0.95 || slow > 0.97) bad += " slow " + Num(slow);
            turns.insert(rot > 0 ? 1 : -1);
        }
        std::string seen;
        for (double k : sprites) seen += " " + Num(k);
        run.harness.Report("sprites" + seen + ", turns " + std::to_string(turns.size()) + " ways" + bad);
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 2), "sprites 3304 3305 3306, turns 2 ways\n");
}

// A debris piece step by step against its rule (move, spin, brake by
// its own factor, shrink by 0.97, each to the power of the frame time), gone
// on the step its scale falls to 0.1 or less, so it never shows one; at frame
// time 1 it lasts 64 to 76 steps by its starting scale. A pause holds it.
TEST(DuplicateEnemyPart, FliesBrakesAndShrinksAway) {
    const Timing cases[] = {{"frame time 1", 1}, {"frame time 2", 2}, {"paused 5-9", 1, 5, 9}};
    for (const Timing& k : cases) {
        EffectRun run(k.dtr);
        run.harness.SetSeed(85115);
        run.PauseSteps(k.pauseFrom, k.pauseTo);
        struct Piece {
            double x, y, angle, spd, scale;
        };
        struct Track {
            Piece was;
            double dir, rot, slow, start;
            int32_t want;  // the step it should go on
        };
        auto pieces = std::make_shared<std::map<int32_t, Track>>();
        auto bad = std::make_shared<std::string>();
        auto lives = std::make_shared<std::set<int32_t>>();
        const auto look = [](CInstance* p) {
            return Piece{p->x, p->y, G(p, var::image_angle), G(p, var::spd), G(p, var::image_xscale)};
        };
        run.setUp = [&run, pieces, look, &k](int32_t, CInstance* c) {
            for (int32_t n = 0; n < 12; ++n) {
                CInstance* p = Live(Make(c, 100 + 25 * n, 140, kPart));
                if (!p) continue;
                Track t{look(p), G(p, var::dir), G(p, var::rot_spd), G(p, var::slow_down_spd), 0, 0};
                t.start = t.was.scale;
                float scale = float(t.start);
                for (int32_t s = 1; s < 400; ++s) {
                    if (run.PausedAt(s)) continue;
                    scale = float(scale * std::pow(0.97, k.dtr));
                    if (scale <= 0.1 + 1e-5) {
                        t.want = s;
                        break;
                    }
                }
                (*pieces)[p->id] = t;
            }
        };
        run.afterStep = [&run, pieces, bad, lives, look, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            const bool paused = run.PausedAt(step);
            for (auto it = pieces->begin(); it != pieces->end();) {
                Track& t = it->second;
                CInstance* p = Live(it->first);
                if (!p) {
                    if (step != t.want) *bad += " gone at " + std::to_string(step) + " not " + std::to_string(t.want);
                    if (k.dtr == 1 && k.pauseTo == 0) lives->insert(step);
                    it = pieces->erase(it);
                    continue;
                }
                Piece want = t.was;
                if (!paused) {
                    want.x += std::cos(t.dir * kPi / 180) * t.was.spd * k.dtr;
                    want.y -= std::sin(t.dir * kPi / 180) * t.was.spd * k.dtr;
                    want.angle += t.rot * k.dtr;
                    want.spd *= std::pow(t.slow, k.dtr);
                    want.scale = F(t.was.scale * std::pow(0.97, k.dtr));
                }
                const Piece now = look(p);
                if (!Near(now.x, want.x, 1e-3) || !Near(now.y, want.y, 1e-3) || !Near(now.angle, want.angle, 1e-3) ||
                    !Near(now.spd, want.spd) || !Near(now.scale, want.scale, 1e-6) || now.scale <= 0.1 ||
                    G(p, var::image_yscale) != now.scale)
                    *bad += " step " + std::to_string(step) + " off";
                t.was = now;
                ++it;
            }
            if (pieces->empty() || step == 300) {
                std::string span;
                if (!lives->empty())
                    span = *lives->begin() >= 64 && *lives->rbegin() <= 76 ? ", within 64-76" : ", outside 64-76";
                run.harness.Report(std::string(pieces->empty() ? "all gone" : "still there") + span + *bad);
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(run.enterFrame + 302), std::string("all gone") + (k.dtr == 1 && k.pauseTo == 0
                                                                               ? ", within 64-76\n"
                                                                               : "\n"))
            << k.name;
    }
}

// The burst's animation plays its six frames once at the 0.3 a step its
// creator gives it (scaled by the frame time; its first step still at the
// speed it was made with), held by a pause, and is gone at its end.
TEST(DuplicateEnemy, PlaysItsAnimationOnceAndIsGone) {
    const Timing cases[] = {{"frame time 1", 1}, {"frame time 2", 2}, {"paused 5-9", 1, 5, 9}};
    for (const Timing& k : cases) {
        EffectRun run(k.dtr);
        run.PauseSteps(k.pauseFrom, k.pauseTo);
        auto id = std::make_shared<double>(-1);
        auto first = std::make_shared<double>(0);
        run.setUp = [id, first](int32_t, CInstance* c) {
            *id = Make(c, 240, 140, kDuplicate);
            if (CInstance* d = Live(*id)) {
                *first = G(d, var::image_speed);
                script::Set(d, var::delta_image_speed, 0.3);
            }
        };
        run.afterStep = [&run, id, first, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1 || Live(*id)) return;
            const int32_t want = AnimationEndStep(6, *first, 0.3 * k.dtr, run);
            run.harness.Report(step == want ? "gone at its end" : "gone at step " + std::to_string(step) + " not " +
                                                                      std::to_string(want));
            run.harness.FinishAfterThisFrame();
        };
        EXPECT_EQ(run.Run(run.enterFrame + 60), "gone at its end\n") << k.name;
    }
}

// Through the real start-up and the real splitter: the player's alarm
// duplicates the enemy and makes the burst, one animation at 0.3 a step,
// eight to twelve pieces and a glow above everything, with its sound; the
// glow is gone on its 26th step, the animation once its frames have run out
// and every piece after 64 to 76.
TEST(DuplicateEnemy, TheSplittersBurstPlaysOutInARunningLevel) {
    enemytest::EnemyRun run;
    constexpr int32_t kSplitAt = 5;
    struct Seen {
        double enemy = -1, glow = -1, animation = -1;
        std::vector<int32_t> pieces;
        int32_t made = -1, glowGone = 0, animationGone = 0, piecesFirst = 0, piecesLast = 0;
        std::string line;
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [seen](int32_t, CInstance* c) {
        seen->enemy = enemytest::Make(c, 0, 200, 150);
        CInstance* e = Live(seen->enemy);
        enemytest::HoldStill(e);
        if (!e) return;
        script::Set(e, var::enemy_lives, 5);
        script::Set(e, var::first_gen, 1);
    };
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame != kSplitAt || !p) return;
        // The copy is made as the level's generator makes enemies.
        playertest::SpawnAsGenerator generator;
        script::Set(p, var::splitter_enm_num, 1);
        script::Value r;
        script::Script(p, p, r, game::row::PlayerAlarm8);
    };
    run.afterStep = [&run, seen](int32_t frame, CInstance*) {
        if (frame < kSplitAt) return;
        if (seen->made < 0) {
            const std::vector<CInstance*> glows = AllOf(kGlow), animations = AllOf(kDuplicate), pieces = AllOf(kPart);
            if (glows.empty()) return;
            seen->made = frame - 1;  // its first step was this one
            seen->glow = glows[0]->id;
            seen->animation = animations.empty() ? -1 : animations[0]->id;
            for (CInstance* p : pieces) seen->pieces.push_back(p->id);
            const size_t n = pieces.size();
            seen->line = std::to_string(glows.size()) + " glow at " + Num(glows[0]->depth) + ", " +
                         std::to_string(animations.size()) + " animation at " +
                         (animations.empty() ? "-" : Num(G(animations[0], var::delta_image_speed))) + ", " +
                         (n >= 8 && n <= 12 ? std::string("8-12") : std::to_string(n)) + " pieces";
        }
        const int32_t step = frame - seen->made;
        if (!seen->glowGone && !Live(seen->glow)) seen->glowGone = step;
        if (!seen->animationGone && !Live(seen->animation)) seen->animationGone = step;
        size_t live = 0;
        for (int32_t id : seen->pieces) live += Live(id) != nullptr;
        if (live < seen->pieces.size() && !seen->piecesFirst) seen->piecesFirst = step;
        if (live == 0 || step >= 100) {
            seen->piecesLast = step;
            bool sound = false;
            for (const gameharness::SoundStart& s : run.harness.sounds)
                sound = sound || s.sound == game::sound::snd_enemy_copy_and_bomb_make;
            run.harness.Report(seen->line + (sound ? ", sound 420" : ", no sound") + "; glow gone at step " +
                               std::to_string(seen->glowGone) + ", animation at step " +
                               std::to_string(seen->animationGone) + ", pieces " +
                               (seen->piecesFirst >= 64 && seen->piecesLast <= 76
                                    ? std::string("within 64-76")
                                    : std::to_string(seen->piecesFirst) + "-" + std::to_string(seen->piecesLast)));
            run.harness.FinishAfterThisFrame();
        }
    };
    // The animation's first step plays at the speed it was made with (1),
    // the rest at 0.3: gone on the 18th.
    EXPECT_EQ(run.Run(kSplitAt + 110),
              "1 glow at -14000, 1 animation at 0.3, 8-12 pieces, sound 420; glow gone at step 26, animation at step "
              "18, pieces within 64-76\n");
}

// An infection speck: hidden on the step it is made in, shown from its
// first step, which does nothing else and gives it an infection picture only
// when its creator named an owner; then it drifts straight up at 0.5 braked
// by 0.97 a step, spins, and shrinks by 0.02 a step (by the frame time) until
// its next scale would be 0.3 or less: 35 steps of flight from a scale of 1
// at frame time 1. A pause holds it, hidden if it has not yet had its first step.
TEST(InfectionPart, ShowsOnItsFirstStepThenDriftsUpAndShrinksAway) {
    struct SpeckCase {
        Timing t;
        bool owner;
        const char* expected;
    };
    const SpeckCase cases[] = {
        {{"frame time 1", 1}, false, "hidden, own picture; shown, own picture; 35 steps of flight"},
        {{"with an owner", 1}, true, "hidden, own picture; shown, infection picture; 35 steps of flight"},
        {{"frame time 2", 2}, false, "hidden, own picture; shown, own picture; 18 steps of flight"},
        {{"paused 1-3", 1, 1, 3}, false, "hidden, own picture; shown, own picture; 35 steps of flight"},
        {{"paused 6-9", 1, 6, 9}, false, "hidden, own picture; shown, own picture; 35 steps of flight"},
    };
    for (const SpeckCase& k : cases) {
        EffectRun run(k.t.dtr);
        run.PauseSteps(k.t.pauseFrom, k.t.pauseTo);
        struct Speck {
            double id = -1, own = -1, x = 0, y = 0, spd = 0, angle = 0, scale = 0, rot = 0;
            int32_t flight = 0;
            bool shown = false;
            std::string log, bad;
        };
        auto sp = std::make_shared<Speck>();
        run.setUp = [&run, sp, &k](int32_t, CInstance* c) {
            sp->id = Make(c, 240, 200, kInfection);
            CInstance* p = Live(sp->id);
            if (!p) return run.harness.Report("no speck");
            sp->own = G(p, var::sprite_index);
            if (k.owner) script::Set(p, var::owner, double(c->id));
            const double rot = G(p, var::rot_spd);
            if (std::fabs(rot) < 2 || std::fabs(rot) > 4) sp->bad += " rot " + Num(rot);
            if (G(p, var::spd) != 0.5 || G(p, var::dir) != 90 || G(p, var::s_spd) != 0.02 ||
                G(p, var::first_time) != 1)
                sp->bad += " create";
            if (!k.owner && G(p, var::owner) != -4) sp->bad += " owner";
            sp->log = std::string(G(p, var::visible) == 0 ? "hidden" : "shown") + ", own picture";
            *sp = Speck{sp->id, sp->own, p->x, p->y, 0.5, G(p, var::image_angle), 1, rot, 0, false, sp->log, sp->bad};
        };
        run.afterStep = [&run, sp, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            const bool paused = run.PausedAt(step);
            CInstance* p = Live(sp->id);
            if (!p) {
                // The step that ends it flies too.
                run.harness.Report(sp->log + "; " + std::to_string(sp->flight + 1) + " steps of flight" + sp->bad);
                run.harness.FinishAfterThisFrame();
                return;
            }
            const bool visible = G(p, var::visible) != 0;
            if (!sp->shown) {
                if (paused) {
                    if (visible) sp->bad += " shown while paused";
                    return;
                }
                const double sprite = G(p, var::sprite_index);
                const bool infection = sprite >= game::sprite::s_infection_part_bullet_yellow_1 &&
                    sprite <= game::sprite::s_infection_part_bullet_black_4;
                sp->log += std::string("; ") + (visible ? "shown" : "hidden") + ", " +
                           (infection ? "infection picture" : sprite == sp->own ? "own picture" : Num(sprite));
                if (p->x != sp->x || p->y != sp->y) sp->bad += " moved on its first step";
                sp->shown = true;
                return;
            }
            if (paused) {
                if (p->y != sp->y || G(p, var::image_xscale) != sp->scale) sp->bad += " moved while paused";
                return;
            }
            ++sp->flight;
            const double d = k.t.dtr;
            const double wantY = sp->y - sp->spd * d, wantScale = F(sp->scale - 0.02 * d);
            if (!Near(p->x, sp->x, 1e-4) || !Near(p->y, wantY, 1e-4) ||
                !Near(G(p, var::spd), sp->spd * std::pow(0.97, d)) ||
                !Near(G(p, var::image_angle), sp->angle + sp->rot * d, 1e-4) ||
                !Near(G(p, var::image_xscale), wantScale, 1e-6) || G(p, var::image_yscale) != G(p, var::image_xscale))
                sp->bad += " flight step " + std::to_string(sp->flight) + " off";
            sp->x = p->x;
            sp->y = p->y;
            sp->spd = G(p, var::spd);
            sp->angle = G(p, var::image_angle);
            sp->scale = G(p, var::image_xscale);
        };
        EXPECT_EQ(run.Run(run.enterFrame + 60), std::string(k.expected) + "\n") << k.t.name;
    }
}

// ---------------------------------------------------------------------------
// What is drawn

// Every effect shows itself as it stands after its step: the engine draws
// the splat, the puddle, the bubble, the mud part, the burst's animation and
// its pieces by their own picture, frame, place, scale and angle, the glow
// draws itself (its blending is followed with its growth); an infection speck made after the steps stays hidden in that
// frame and shows from the next.
TEST(SplatMudEffects, EachIsDrawnAsItStandsAndASpeckOnlyAfterItsFirstStep) {
    EffectRun run;
    run.harness.SetSeed(85116);
    struct Look {
        std::string name;
        double id;
        std::vector<double> numbers;  // sprite, frame, x, y, x scale, y scale, angle
    };
    auto looks = std::make_shared<std::vector<Look>>();
    auto speck = std::make_shared<double>(-1);
    const std::pair<const char*, int32_t> made[] = {{"splat", kSplat},     {"puddle", game::object::o_mud_puddle},
                                                    {"bubble", kMudBubble}, {"mud part", kMudPart},
                                                    {"animation", kDuplicate}, {"piece", kPart},
                                                    {"glow", kGlow}};
    run.setUp = [looks, &made](int32_t, CInstance* c) {
        int32_t n = 0;
        for (const auto& [name, object] : made) {
            const double id = Make(c, 60 + 50 * n++, 150, object);
            if (CInstance* i = Live(id)) {
                if (object == kSplat) script::Set(i, var::spd, 2), script::Set(i, var::dir, 45);
                if (object == kDuplicate) script::Set(i, var::delta_image_speed, 0.3);
            }
            looks->push_back({name, id, {}});
        }
    };
    run.afterStep = [&run, looks, speck](int32_t frame, CInstance* c) {
        const int32_t step = run.Since(frame);
        if (step == 1) {
            for (Look& l : *looks)
                if (CInstance* i = Live(l.id))
                    l.numbers = {G(i, var::sprite_index), G(i, var::image_index), i->x, i->y,
                                 G(i, var::image_xscale), G(i, var::image_yscale), G(i, var::image_angle)};
            *speck = Make(c, 400, 200, kInfection);
            return;
        }
        if (step != 3) return;
        for (const Look& l : *looks) {
            std::string line = l.name + ":";
            for (const gameharness::DrawCall& d : run.harness.draws) {
                if (d.frame != frame - 2 || d.instance != int32_t(l.id) || d.function != "draw_self") continue;
                // Its own draw_self takes no arguments to compare.
                if (!d.byEngine) {
                    line += " by itself";
                    continue;
                }
                bool same = d.numbers.size() >= 7 && !l.numbers.empty();
                for (size_t k = 0; same && k < 7; ++k) same = Near(d.numbers[k], l.numbers[k], 1e-4);
                line += same ? " by the engine as it stands" : " by the engine, changed";
            }
            run.harness.Report(line);
        }
        std::string shown = "speck:";
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.instance == int32_t(*speck)) shown += " frame " + std::to_string(d.frame - (frame - 2));
        run.harness.Report(shown);
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 4),
              "splat: by the engine as it stands\npuddle: by the engine as it stands\n"
              "bubble: by the engine as it stands\nmud part: by the engine as it stands\n"
              "animation: by the engine as it stands\npiece: by the engine as it stands\n"
              "glow: by itself\nspeck: frame 1\n");
}

}  // namespace world_effects_splats
