// The hopping debris, the one-shot effects that end with their animation,
// the smoke puffs and the picked-items overlay, on the generated game in a
// running level entered through the real start-up, stepped by their own
// events at the frame times and pauses the cases name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/function/DsTables.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace particles_test {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr int32_t kItemsEffect = game::object::o_items_effect;

using gametest::Live;
inline double Make(CInstance* c, double x, double y, const char* object) {
    return Call(c, "instance_create_depth", {x, y, -999, double(Object_FindIndex(object))});
}
// A run whose effects of `object` step at the test's frame time even when
// they step before the controller has set it.
struct EffectRun : runstatetest::LevelRun {
    explicit EffectRun(const char* object) {
        const int32_t row = gametest::Row(std::string("tsl_Object_") + object + "_Step_0");
        harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
    // Steps of the effects since the set-up that made them.
    int32_t Since(int32_t frame) const { return frame - enterFrame + 1; }
    // The game paused for the steps from..to (counted like Since), 0 0: never.
    void PauseSteps(int32_t from, int32_t to) {
        beforeStep = [this, from, to](int32_t frame, CInstance*) {
            const int32_t step = Since(frame);
            script::SetGlobal(var::paused, to > 0 && step >= from && step <= to ? 1 : 0);
        };
    }
};

inline double Script(CInstance* self, int32_t row, const std::vector<double>& a) {
    script::Value r;
    switch (a.size()) {
    case 0: script::Script(self, self, r, row); break;
    case 5: script::Script(self, self, r, row, a[0], a[1], a[2], a[3], a[4]); break;
    case 8: script::Script(self, self, r, row, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
    default: ADD_FAILURE() << "no call with " << a.size() << " arguments";
    }
    return r->Kind() == kKindReal ? r.Real() : -99999;
}

// ---------------------------------------------------------------------------
// Hopping debris

// A throw's first arc is as high as its height argument when it flies
// sideways, 70 % higher straight up and 70 % lower straight down, in
// between by how upright it is; the rest starts from the particle itself.
TEST(BounceParticles, TheFirstArcIsRaisedOrLoweredByHowUprightTheThrowIs) {
    struct Case {
        double dir, factor;
    };
    // v = |90 - |angle to the vertical|| x 0.0111: 0.999 upright, 0 sideways.
    const Case cases[] = {{0, 1},          {180, 1},         {90, 1 + 0.7 * 0.999}, {270, 1 - 0.7 * 0.999},
                          {45, 1 + 0.7 * 0.4995}, {315, 1 - 0.7 * 0.4995}, {135, 1 + 0.7 * 0.4995},
                          {360, 1}};
    EffectRun run("o_zit_egg_part");
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        for (const Case& k : cases) {
            CInstance* p = Live(Make(c, 200, 140, "o_zit_egg_part"));
            if (!p) {
                run.harness.Report("no particle");
                continue;
            }
            Script(p, game::row::BounceParticlesCreate, {k.dir, 0.7, 2, 20, 0.9, 1.1, 0, 0.03});
            std::string line = Num(k.dir) + ": x" + Num(std::round(script::Get(p, var::max_y) / 20 * 1e4) / 1e4);
            if (script::Get(p, var::part_y) != script::Get(p, var::max_y)) line += " part_y apart";
            if (script::Get(p, var::start_y) != script::Get(p, var::y) || script::Get(p, var::bounce) != 1)
                line += " bad start";
            for (const VariableRefEntry* v : {&var::go_down, &var::stop, &var::frac_y, &var::ground_y,
                                              &var::ground_sum_y, &var::current_y})
                if (script::Get(p, *v) != 0) line += std::string(" ") + v->name + " set";
            if (script::Get(p, var::spd) != 0.7 || script::Get(p, var::bounce_max) != 2 ||
                script::Get(p, var::spd_up) != 0.9 || script::Get(p, var::spd_down) != 1.1 ||
                script::Get(p, var::inst_destroy) != 0 || script::Get(p, var::scale_down_spd) != 0.03)
                line += " settings lost";
            run.harness.Report(line);
        }
        run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    for (const Case& k : cases) expected += Num(k.dir) + ": x" + Num(std::round(k.factor * 1e4) / 1e4) + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + 2), expected);
    EXPECT_NE(expected.find("90: x1.6993\n"), std::string::npos);
    EXPECT_NE(expected.find("270: x0.3007\n"), std::string::npos);
}

// What one hop does step by step, told as one letter a step: m moved along
// its direction, L landed (x held, on the ground line, the next arc 0.75 as
// high, rising slower by 0.07 and falling faster by 0.08), r resting in
// place, = untouched (paused), ? anything else; s after it when it shrank by
// its rate; "gone" when it was destroyed.
struct HopCase {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseTo;
    double dir, bounceMax, mode, shrink;
    double wallX = -1;  // a wall block standing on the ground line from this x, none when negative
};

struct HopState {
    double x, y, bounce, maxY, spdUp, spdDown, scale, currentY;
};
inline HopState Look(CInstance* p) {
    using script::Get;
    return {Get(p, var::x),      Get(p, var::y),        Get(p, var::bounce),       Get(p, var::max_y),
            Get(p, var::spd_up), Get(p, var::spd_down), Get(p, var::image_xscale), Get(p, var::current_y)};
}
using gametest::Near;

std::string HopLog(const HopCase& k, int32_t steps) {
    EffectRun run("o_zit_egg_part");
    *run.dtr = k.dtr;
    run.PauseSteps(k.pauseFrom, k.pauseTo);
    auto id = std::make_shared<double>(-1);
    auto last = std::make_shared<HopState>();
    auto log = std::make_shared<std::string>();
    run.setUp = [id, last, &k](int32_t, CInstance* c) {
        if (k.wallX >= 0) Make(c, k.wallX + 8, 150, "o_swamp_solid_rock_00");
        *id = Make(c, 240, 150, "o_zit_egg_part");
        if (CInstance* p = Live(*id)) {
            // A creator may hand its own hop over the one its Create drew.
            script::Set(p, var::image_xscale, 1);
            script::Set(p, var::image_yscale, 1);
            Script(p, game::row::BounceParticlesCreate, {k.dir, 1, k.bounceMax, 28, 0.9, 1.1, k.mode, k.shrink});
            *last = Look(p);
        }
    };
    run.afterStep = [&run, id, last, log, &k, steps](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame);
        if (step < 1) return;
        CInstance* p = Live(*id);
        if (!p) {
            *log += " gone from scale " + Num(std::round(last->scale * 1e6) / 1e6);
            run.harness.Report(*log);
            run.harness.FinishAfterThisFrame();
            return;
        }
        const HopState now = Look(p), was = *last;
        const bool paused = k.pauseTo > 0 && step >= k.pauseFrom && step <= k.pauseTo;
        const double d = paused ? 0 : k.dtr;
        const double dx = std::cos(k.dir * M_PI / 180) * d;
        char c = '?';
        if (Near(now.x, was.x) && Near(now.y, was.y) && now.bounce == was.bounce && now.currentY == was.currentY &&
            (!paused || now.scale == was.scale))
            c = paused ? '=' : 'r';
        else if (now.bounce == was.bounce + 1 && Near(now.x, was.x) && Near(now.y, now.currentY) &&
                 Near(now.maxY, was.maxY * 0.75) && Near(now.spdUp, was.spdUp - 0.07) &&
                 Near(now.spdDown, was.spdDown + 0.08))
            c = 'L';
        else if (now.bounce == was.bounce && Near(now.x - was.x, dx))
            c = 'm';
        if (c == 'r' && !paused && now.bounce <= k.bounceMax) c = '?';
        *log += c;
        // Scales are kept in single precision.
        if (now.scale < was.scale) *log += std::fabs(was.scale - now.scale - k.shrink * d) < 1e-5 ? "s" : "S";
        *last = now;
        if (step >= steps) {
            run.harness.Report(*log + " still there");
            run.harness.FinishAfterThisFrame();
        }
    };
    std::string report = run.Run(run.enterFrame + steps + 2);
    if (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

// The letters, runs of one letter counted: "m12 L1 ms20".
inline std::string Runs(const std::string& log) {
    std::string out, unit;
    int32_t count = 0;
    const auto flush = [&] {
        if (count) out += (out.empty() ? "" : " ") + unit + Num(count);
        count = 0;
    };
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == ' ') break;
        std::string u(1, log[i]);
        if (i + 1 < log.size() && (log[i + 1] == 's' || log[i + 1] == 'S')) u += log[++i];
        if (u != unit) flush();
        unit = u;
        ++count;
    }
    flush();
    const size_t tail = log.find(' ');
    return out + (tail == std::string::npos ? "" : log.substr(tail));
}

// The runs without their counts: "m L ms".
inline std::string Shape(const std::string& log) {
    std::string out;
    bool digits = false;
    for (char c : Runs(log)) {
        if (c >= '0' && c <= '9') {
            digits = true;
            continue;
        }
        if (digits && c != ' ') out += ' ';
        digits = false;
        out += c;
    }
    const size_t from = out.find(" from scale");
    return from == std::string::npos ? out : out.substr(0, from);
}
inline double EndScale(const std::string& log) {
    const size_t at = log.find("from scale ");
    return at == std::string::npos ? -1 : std::stod(log.substr(at + 11));
}

// Mode 0 with two arcs: it flies, lands, flies its second arc shrinking, lands
// again and lies shrinking until it is below 0.1, then it is gone; at twice
// the frame time the same in about half the steps; paused, it holds.
TEST(BounceParticles, TwoArcsThenItShrinksAwayAtEveryFrameTimeAndHoldsWhilePaused) {
    const HopCase one{"dtr 1", 1, 0, 0, 0, 2, 0, 0.03};
    const std::string whole = HopLog(one, 200);
    // Each arc: moving steps, one landing; shrinking from the first landing
    // on (the last arc), then resting while it shrinks, then gone once below
    // 0.1.
    EXPECT_EQ(Shape(whole), "m L ms Ls rs gone") << Runs(whole);
    EXPECT_LT(EndScale(whole) - 0.03, 0.1) << Runs(whole);
    EXPECT_GE(EndScale(whole), 0.1) << Runs(whole);

    // Paused from step 5 to 14: the same hop with ten steps of '=' in it.
    const HopCase held{"paused", 1, 5, 14, 0, 2, 0, 0.03};
    const std::string paused = HopLog(held, 200);
    std::string withoutPause = paused;
    const size_t first = withoutPause.find('=');
    ASSERT_NE(first, std::string::npos) << paused;
    EXPECT_EQ(withoutPause.substr(first, 10), "==========");
    withoutPause.erase(first, 10);
    EXPECT_EQ(withoutPause, whole);

    // Twice the frame time: the same arcs and landings, in about half the
    // steps; x moves 2 a step; the shrink is 0.06 a step.
    const HopCase fast{"dtr 2", 2, 0, 0, 0, 2, 0, 0.03};
    const std::string twice = HopLog(fast, 200);
    // Its last landing may already leave it below 0.1: then it goes at once.
    const std::string shape2 = Shape(twice);
    EXPECT_TRUE(shape2 == "m L ms Ls rs gone" || shape2 == "m L ms Ls gone") << Runs(twice);
    EXPECT_LT(EndScale(twice) - 0.06, 0.1) << Runs(twice);
    const size_t steps1 = whole.find(' '), steps2 = twice.find(' ');
    const auto count = [](const std::string& s, size_t end) {
        int32_t n = 0;
        for (size_t i = 0; i < end; ++i) n += s[i] != 's' && s[i] != 'S';
        return n;
    };
    const int32_t n1 = count(whole, steps1), n2 = count(twice, steps2);
    EXPECT_LE(std::abs(2 * n2 - n1), 6) << n1 << " steps at dtr 1, " << n2 << " at dtr 2";
}

// The end modes: mode 1 shrinks from the start and is gone the step after
// its first landing, whatever its arcs; with no shrink it keeps its size;
// mode 0 with one arc shrinks from its first step; any other mode lands,
// rests and stays, at its size.
TEST(BounceParticles, EachEndModeEndsOrRestsAsItSays) {
    struct ModeCase {
        HopCase hop;
        const char* shape;
    };
    const ModeCase cases[] = {
        {{"mode 1, two arcs", 1, 0, 0, 0, 2, 1, 0.01}, "ms Ls gone"},
        {{"mode 1, no shrink", 1, 0, 0, 0, 2, 1, 0}, "m L gone"},
        {{"mode 0, one arc", 1, 0, 0, 0, 1, 0, 0.01}, "ms Ls rs gone"},
        {{"mode 2", 1, 0, 0, 0, 1, 2, 0.03}, "m L r still there"},
    };
    for (const ModeCase& k : cases) {
        const std::string log = HopLog(k.hop, 150);
        EXPECT_EQ(Shape(log), k.shape) << k.hop.name << ": " << Runs(log);
    }
}

// A wall block standing on the ground line where the particle comes down:
// flying over it high does nothing, but falling within 12 pixels of the line
// onto it ends the particle before it lands; without the block it lands.
TEST(BounceParticles, FallingOntoAWallEndsItBeforeItLands) {
    const HopCase open{"no wall", 1, 0, 0, 0, 2, 2, 0};
    const std::string free = HopLog(open, 150);
    EXPECT_EQ(Shape(free).rfind("m L", 0), 0u) << Runs(free);
    HopCase walled = open;
    walled.wallX = 280;
    const std::string stopped = HopLog(walled, 150);
    EXPECT_EQ(Shape(stopped), "m gone") << Runs(stopped);
    // It passed over the block's left edge well before it was stopped.
    const size_t flown = stopped.find(' ');
    EXPECT_GT(flown, size_t(280 - 240 + 2)) << Runs(stopped);
    EXPECT_LT(flown, free.find('L')) << Runs(stopped);
}

// Thrown straight down, the ground line moves down with it: it lands below
// where it started, having kept its x; thrown straight up, above it.
TEST(BounceParticles, AThrowAlongTheScreensYAxisLandsWhereTheMovingGroundLineIs) {
    for (const double dir : {270.0, 90.0}) {
        EffectRun run("o_zit_egg_part");
        auto id = std::make_shared<double>(-1);
        auto start = std::make_shared<std::pair<double, double>>();
        run.setUp = [id, dir, start](int32_t, CInstance* c) {
            *id = Make(c, 240, 150, "o_zit_egg_part");
            CInstance* p = Live(*id);
            if (!p) return;
            Script(p, game::row::BounceParticlesCreate, {dir, 1, 1, 28, 0.9, 1.1, 2, 0});
            *start = {script::Get(p, var::x), script::Get(p, var::y)};
        };
        run.afterStep = [&run, id, start](int32_t, CInstance*) {
            CInstance* p = Live(*id);
            if (!p || script::Get(p, var::bounce) < 2) return;
            const double y = script::Get(p, var::y);
            run.harness.Report(std::string("landed") + (Near(script::Get(p, var::x), start->first) ? " at its x" : " moved") +
                               (y > start->second ? " below" : y < start->second ? " above" : " level") +
                               (Near(script::Get(p, var::y), script::Get(p, var::current_y)) ? " on the line" : ""));
            run.harness.FinishAfterThisFrame();
        };
        EXPECT_EQ(run.Run(run.enterFrame + 150), std::string("landed at its x ") +
                                                     (dir == 270 ? "below" : "above") + " on the line\n")
            << dir;
    }
}

// ---------------------------------------------------------------------------
// One-shot effects

// The hit flash and the run dust play their animation once at the speed
// their creator gives and are gone when it has run out; at twice the frame
// time in half the steps; a pause holds them, even one made while paused.
TEST(AnimationEnd, TheFlashAndTheDustGoWhenTheirAnimationHasPlayedOnce) {
    struct Case {
        const char* object;
        double speed, dtr;
        int32_t pauseFrom, pauseTo;
    };
    const Case cases[] = {
        {"o_player_hit", 0.3, 1, 0, 0}, {"o_player_hit", 0.3, 2, 0, 0}, {"o_player_hit", 0.3, 1, 1, 8},
        {"o_run_dust", 0.2, 1, 0, 0},   {"o_run_dust", 0.2, 2, 0, 0},   {"o_run_dust", 0.2, 1, 4, 9},
    };
    for (const Case& k : cases) {
        EffectRun run(k.object);
        *run.dtr = k.dtr;
        run.PauseSteps(k.pauseFrom, k.pauseTo);
        auto id = std::make_shared<double>(-1);
        auto frames = std::make_shared<double>(0);
        auto first = std::make_shared<double>(0);
        run.setUp = [id, frames, first, &k](int32_t, CInstance* c) {
            if (k.pauseFrom == 1) script::SetGlobal(var::paused, 1);
            *id = Make(c, 200, 120, k.object);
            if (CInstance* e = Live(*id)) {
                script::Set(e, var::delta_image_speed, k.speed);
                // The frame it is made in it still plays at the speed it was made with.
                *first = script::Get(e, var::image_speed);
                *frames = Call(c, "sprite_get_number", {script::Get(e, var::sprite_index)});
            }
        };
        // The frames shown, step by step: each step on by its speed times the
        // frame time, none while paused; gone at the step that would take it
        // past the sprite's last frame.
        auto log = std::make_shared<std::string>();
        auto shown = std::make_shared<double>(0);
        run.afterStep = [&run, &k, id, log, shown, frames, first](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            // A step plays at the speed the End Step before it set: 0 after a
            // paused step, the made-with speed in the first.
            const bool pausedBefore = k.pauseTo > 0 && step - 1 >= k.pauseFrom && step - 1 <= k.pauseTo;
            const double d = step == 1 ? *first : pausedBefore ? 0 : k.speed * k.dtr;
            CInstance* e = Live(*id);
            if (!e) {
                run.harness.Report(*log + (*shown + d >= *frames - 1e-5 ? "gone at its end" : "gone early") +
                                   " of " + Num(*frames));
                run.harness.FinishAfterThisFrame();
                return;
            }
            const double now = script::Get(e, var::image_index);
            if (std::fabs(now - *shown - d) > 1e-5 && log->empty()) *log = "off at step " + Num(step) + ": " + Num(now) + "; ";
            *shown = now;
        };
        const std::string got = run.Run(run.enterFrame + 80);
        const double pictures = std::string(k.object) == "o_player_hit" ? 5 : 6;
        EXPECT_EQ(got, "gone at its end of " + Num(pictures) + "\n") << k.object << " at dtr " << k.dtr << " paused "
                                                                    << k.pauseFrom << "-" << k.pauseTo;
    }
}

// ---------------------------------------------------------------------------
// Smoke

// The smoke's own rules, step by step, for the steps it lives: drifting 20
// units of frame time, then shrinking by a rate that decays 1 % a unit.
inline int32_t SmokeSteps(double d, double shrink, int32_t pausedSteps) {
    double frame = 0, scale = 1;
    for (int32_t n = 1; n < 1000; ++n) {
        frame += d;
        if (frame > 20 + 1e-5) scale -= shrink * d, shrink *= std::pow(0.99, d);
        if (scale <= 0.01 + 1e-5) return n + pausedSteps;
    }
    return -1;
}

// A puff drifts off along its direction, turning by its spin, and is gone
// at step 88 at the nominal frame time with the default shrink; at twice the
// frame time and through a pause as its rules make it; one without speed
// only turns and shrinks in place.
TEST(Smoke, APuffDriftsTurnsShrinksAndIsGoneAtStep88) {
    struct Case {
        const char* object;
        double dtr;
        int32_t pauseFrom, pauseTo;
        bool still;
    };
    const Case cases[] = {{"o_smoke", 1, 0, 0, false},       {"o_smoke_small", 1, 0, 0, false},
                          {"o_smoke", 2, 0, 0, false},       {"o_smoke", 1, 30, 41, false},
                          {"o_smoke", 1, 0, 0, true}};
    for (const Case& k : cases) {
        EffectRun run(k.object);
        *run.dtr = k.dtr;
        run.PauseSteps(k.pauseFrom, k.pauseTo);
        auto id = std::make_shared<double>(-1);
        auto faults = std::make_shared<std::string>();
        auto last = std::make_shared<std::vector<double>>();
        run.setUp = [id, &k, last](int32_t, CInstance* c) {
            *id = Make(c, 200, 120, k.object);
            CInstance* s = Live(*id);
            if (!s) return;
            if (k.still) script::Set(s, var::smoke_spd, 0);
            *last = {script::Get(s, var::x), script::Get(s, var::y), script::Get(s, var::image_angle)};
        };
        run.afterStep = [&run, id, faults, last, &k](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame);
            if (step < 1) return;
            CInstance* s = Live(*id);
            if (!s) {
                run.harness.Report("gone at step " + Num(step) + *faults);
                run.harness.FinishAfterThisFrame();
                return;
            }
            const bool paused = k.pauseTo > 0 && step >= k.pauseFrom && step <= k.pauseTo;
            const double d = paused ? 0 : k.dtr;
            const double x = script::Get(s, var::x), y = script::Get(s, var::y);
            const double angle = script::Get(s, var::image_angle);
            const double spd = script::Get(s, var::smoke_spd), dir = script::Get(s, var::smoke_dir) * M_PI / 180;
            // The drift of this step goes at its speed once slowed.
            const double moved = std::hypot(x - (*last)[0], y - (*last)[1]);
            if (std::fabs(moved - spd * d) > 1e-4 && *faults == "") *faults = " drift off at " + Num(step);
            if ((std::fabs(x - (*last)[0] - std::cos(dir) * moved) > 1e-4 ||
                 std::fabs((*last)[1] - y - std::sin(dir) * moved) > 1e-4) &&
                *faults == "")
                *faults = " wrong way at " + Num(step);
            if (std::fabs(angle - (*last)[2] - script::Get(s, var::smoke_rotation) * d) > 1e-4 && *faults == "")
                *faults = " turn off at " + Num(step);
            if (std::fabs(script::Get(s, var::image_xscale) - script::Get(s, var::image_yscale)) > 1e-5 && *faults == "")
                *faults = " scales apart";
            *last = {x, y, angle};
        };
        const std::string got = run.Run(run.enterFrame + 200);
        const int32_t paused = k.pauseTo > 0 ? k.pauseTo - k.pauseFrom + 1 : 0;
        EXPECT_EQ(got, "gone at step " + Num(SmokeSteps(k.dtr, 0.02, paused)) + "\n")
            << k.object << " dtr " << k.dtr << " pause " << paused << (k.still ? " still" : "");
    }
    EXPECT_EQ(SmokeSteps(1, 0.02, 0), 88);
}

// The two sizes' set-up: a picture, drift, direction and spin from their own
// choices, shrink 0.02, age 0, and the depth of where they start whatever the
// creator passed.
TEST(Smoke, EachSizeTakesItsOwnPicturesDriftAndSpin) {
    struct Case {
        const char* object;
        std::vector<double> sprites, spins;
        double spdLow, spdHigh;
    };
    const Case cases[] = {{"o_smoke", {3035, 3036, 3037, 3038, 3039, 3040}, {-5, -4, -3, 3, 4, 5}, 0.4, 0.9},
                          {"o_smoke_small", {3038, 3039, 3040}, {-3, -2, -1, 1, 2, 3}, 0.1, 0.3}};
    for (const Case& k : cases) {
        EffectRun run(k.object);
        run.harness.SetSeed(5);
        run.setUp = [&run, &k](int32_t, CInstance* c) {
            std::string faults;
            std::vector<bool> pictures(k.sprites.size()), spins(k.spins.size());
            for (int32_t n = 0; n < 120; ++n) {
                CInstance* s = Live(Make(c, 100 + n, 60 + n, k.object));
                if (!s) return run.harness.Report("no puff");
                const auto index = [](const std::vector<double>& v, double x) {
                    for (size_t i = 0; i < v.size(); ++i)
                        if (v[i] == x) return int32_t(i);
                    return -1;
                };
                const int32_t pic = index(k.sprites, script::Get(s, var::sprite_index));
                const int32_t spin = index(k.spins, script::Get(s, var::smoke_rotation));
                const double spd = script::Get(s, var::smoke_spd), dir = script::Get(s, var::smoke_dir);
                if (pic < 0 || spin < 0 || spd < k.spdLow || spd > k.spdHigh || dir < 0 || dir > 360 ||
                    dir != std::floor(dir) || script::Get(s, var::smoke_s_spd) != 0.02 ||
                    script::Get(s, var::frame) != 0 || script::Get(s, var::depth) != -(60 + n) - 8 ||
                    script::Get(s, var::pause_started) != 0 || script::Get(s, var::delta_image_speed) != 0)
                    faults += " odd puff " + Num(n);
                if (pic >= 0) pictures[size_t(pic)] = true;
                if (spin >= 0) spins[size_t(spin)] = true;
                if (pic >= 0 && Call(c, "sprite_get_number", {k.sprites[size_t(pic)]}) != 1) faults += " not one frame";
            }
            for (bool b : pictures) faults += b ? "" : " a picture never chosen";
            for (bool b : spins) faults += b ? "" : " a spin never chosen";
            run.harness.Report(faults.empty() ? "ok" : faults);
            run.harness.FinishAfterThisFrame();
        };
        EXPECT_EQ(run.Run(run.enterFrame + 2), "ok\n") << k.object;
    }
}

// ---------------------------------------------------------------------------
// The picked-items overlay

// The overlay of the running level, made as the loading makes it when the
// level has none.
inline CInstance* Overlay(CInstance* c) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kItemsEffect);
    if (!ids.empty()) return InstanceHash::Find(ids[0]);
    return Live(Call(c, "instance_create_depth", {0, 0, 0, double(kItemsEffect)}));
}
inline double Send(CInstance* c, double side, double icon, double seconds, double lifetime, double replace) {
    return Script(c, game::row::SendToItemsEffect, {side, icon, seconds, lifetime, replace});
}

// The overlay's drawing in one frame: sprites and texts with their place,
// the alpha and font in force.
inline std::string OverlayDraws(const gameharness::GameHarness& h, int32_t frame, double overlay) {
    std::string out;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != overlay) continue;
        if (d.function == "draw_sprite" && d.numbers.size() >= 4)
            out += "icon " + Num(d.numbers[0]) + "/" + Num(d.numbers[1]) + " at " + Num(d.numbers[2]) + "," +
                   Num(d.numbers[3]) + " a" + Num(std::round(d.alpha * 100) / 100) + "\n";
        else if (d.function == "draw_text" && d.numbers.size() >= 2)
            out += "text '" + (d.texts.empty() ? (d.numbers.size() > 2 ? Num(d.numbers[2]) : "") : d.text) +
                   "' at " + Num(d.numbers[0]) + "," + Num(d.numbers[1]) + " a" + Num(std::round(d.alpha * 100) / 100) + " f" +
                   Num(d.font) + " h" + Num(d.halign) + " v" + Num(d.valign) + "\n";
        else
            out += d.function + "\n";
    }
    return out;
}

// A side's rows as the overlay's rules place them: n icons 100 + i sent in
// order on a side, drawn newest first, five places, the fifth "+n" when
// there are more; the second side ends at 445.
inline std::string ExpectedSide(int32_t side, const std::vector<double>& icons) {
    const int32_t n = int32_t(icons.size()), m = n < 5 ? n : 5;
    std::string out;
    for (int32_t k = 0; k < m; ++k) {
        const double x = side == 0 ? 35 + 20 * k : 465 - 20 * m + 20 * k;
        if (n > 5 && k == 4)
            out += "text '+" + Num(n - 4) + "' at " + Num(x) + ",8 a0.7 f3 h1 v0\n";
        else
            out += "icon " + Num(icons[size_t(n - 1 - k)]) + "/0 at " + Num(x) + ",13 a0.5\n";
    }
    return out;
}

// 5, 6 and 9 entries and the replace rule, on the first side, the second and
// a side number past it; the other side at the same time holds two of its
// own, so both sides draw in one frame.
TEST(ItemsEffect, FiveSixAndNineEntriesAndReplaceDrawNewestFirstOnBothSides) {
    struct Case {
        const char* name;
        double side;
        std::vector<std::vector<double>> sends;  // icon, replace
        std::vector<double> shown;               // the icons left, oldest first
    };
    const auto plain = [](int32_t n) {
        std::vector<std::vector<double>> s;
        for (int32_t i = 0; i < n; ++i) s.push_back({100.0 + i, 0});
        return s;
    };
    const auto icons = [](int32_t n) {
        std::vector<double> s;
        for (int32_t i = 0; i < n; ++i) s.push_back(100.0 + i);
        return s;
    };
    std::vector<Case> cases;
    for (double side : {0.0, 1.0, 3.0}) {
        cases.push_back({"five", side, plain(5), icons(5)});
        cases.push_back({"six", side, plain(6), icons(6)});
        cases.push_back({"nine", side, plain(9), icons(9)});
        // The oldest earlier entry of the icon ends; the newer one stays.
        cases.push_back({"replace", side, {{7, 0}, {8, 0}, {7, 0}, {7, 1}}, {8, 7, 7}});
        cases.push_back({"replace with none before", side, {{8, 0}, {7, 1}}, {8, 7}});
        cases.push_back({"same icon twice", side, {{7, 0}, {7, 0}}, {7, 7}});
    }
    for (const Case& k : cases) {
        EffectRun run("o_items_effect");
        run.level.players = 2;
        auto overlay = std::make_shared<double>(-1);
        run.setUp = [overlay, &k](int32_t, CInstance* c) {
            script::SetGlobal(var::players, 2);
            CInstance* o = Overlay(c);
            *overlay = o ? o->id : -1;
            const double other = script::Eq(k.side, 0) ? 1 : 0;
            Send(c, other, 50, 0, 240, 0);
            Send(c, other, 51, 0, 240, 0);
            for (const std::vector<double>& s : k.sends) Send(c, k.side, s[0], 0, 240, s[1]);
        };
        // The frame of the first update: rows built, then drawn.
        run.afterStep = [&run, overlay](int32_t frame, CInstance*) {
            if (run.Since(frame) != 2) return;
            run.harness.Report(OverlayDraws(run.harness, frame - 1, *overlay));
            run.harness.FinishAfterThisFrame();
        };
        const std::string got = run.Run(run.enterFrame + 4);
        const std::string mine = ExpectedSide(k.side == 0 ? 0 : 1, k.shown);
        const std::string others = ExpectedSide(k.side == 0 ? 1 : 0, {50, 51});
        EXPECT_EQ(got, (k.side == 0 ? mine + others : others + mine) + "\n") << k.name << " on side " << k.side;
    }
}

// An entry with its seconds shown: 4 right after the first update, then 3,
// 2, 1, and gone when its time has run out, at every frame time; a pause
// holds it; below a tenth of a step's time nothing is updated until enough
// has gathered.
TEST(ItemsEffect, ASecondsEntryCountsDownAndGoesAtEveryFrameTimeAndHoldsWhilePaused) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo, steps;
        std::string expected;  // the first step of each text drawn, then of none
        double longer = 0;     // steps the entry lasts beyond 4 seconds
    };
    const Case cases[] = {
        {1, 0, 0, 250, "4 from 1, 3 from 60, 2 from 120, 1 from 180, none from 240"},
        // A hair longer: each second shows a step later (the seconds are
        // rounded up); time left within 1e-5 of none is none, 2e-5 a step more.
        {1, 0, 0, 250, "4 from 1, 3 from 61, 2 from 121, 1 from 181, none from 240", 0.000005},
        {1, 0, 0, 250, "4 from 1, 3 from 61, 2 from 121, 1 from 181, none from 241", 0.00002},
        {2, 0, 0, 130, "4 from 1, 3 from 30, 2 from 60, 1 from 90, none from 120"},
        {1, 10, 29, 270, "4 from 1, 3 from 80, 2 from 140, 1 from 200, none from 260"},
        // 0.05 + 0.05 is no more than a tenth: the first update is at step 3.
        {0.05, 0, 0, 6, "none from 1, 4 from 3"},
    };
    for (const Case& k : cases) {
        EffectRun run("o_items_effect");
        *run.dtr = k.dtr;
        run.PauseSteps(k.pauseFrom, k.pauseTo);
        auto overlay = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        auto shown = std::make_shared<std::string>("?");
        run.setUp = [overlay, &k](int32_t, CInstance* c) {
            script::SetGlobal(var::players, 1);
            CInstance* o = Overlay(c);
            *overlay = o ? o->id : -1;
            Send(c, 0, 120, 1, 4 * script::QfSpeed() + k.longer, 0);
        };
        run.afterStep = [&run, &k, log](int32_t frame, CInstance*) {
            if (run.Since(frame) == k.steps) {
                run.harness.Report(*log);
                run.harness.FinishAfterThisFrame();
            }
        };
        // The draws of a frame come after its step: read them a frame late.
        run.harness.beforeFrame = [&run, &k, overlay, log, shown, before = run.harness.beforeFrame](int32_t frame) {
            before(frame);
            const int32_t step = run.Since(frame - 1);
            if (step < 1 || step > k.steps) return;
            std::string now = "none";
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == frame - 1 && d.instance == *overlay && d.function == "draw_text")
                    now = d.numbers.size() > 2 ? Num(d.numbers[2]) : d.text;
            if (now != *shown) *log += (log->empty() ? "" : ", ") + now + " from " + Num(step);
            *shown = now;
        };
        EXPECT_EQ(run.Run(run.enterFrame + k.steps + 3), k.expected + "\n") << "dtr " << k.dtr;
    }
}

// With one player only the first side is aged and drawn: an entry sent to
// the second side stays in its list with its whole time; with no overlay a
// notice changes nothing and answers 0; the setting sets the opacities; a
// text where a number belongs counts as 0.
TEST(ItemsEffect, OnePlayerDrawsOneSideAndWithoutAnOverlayNoticesAreIgnored) {
    EffectRun run("o_items_effect");
    auto overlay = std::make_shared<double>(-1);
    run.setUp = [&run, overlay](int32_t, CInstance* c) {
        for (int32_t id : gameharness::LiveInstances(kItemsEffect)) Call(c, "instance_destroy", {double(id)});
        const size_t made = run.harness.created.size();
        run.harness.Report("alone: " + Num(Send(c, 0, 120, 0, 240, 0)) + ", made " +
                           Num(double(run.harness.created.size() - made)));
        const double settings[][3] = {{1, 0.3, 0.5}, {2, 0.5, 0.7}, {3, 0.7, 1}, {4, 1, 1}, {0, 0.5, 0.7}};
        std::string opacities;
        for (const auto& s : settings) {
            script::SetGlobal(var::items_effect, s[0]);
            CInstance* o = Live(Call(c, "instance_create_depth", {0, 0, 0, double(kItemsEffect)}));
            if (o && (script::Get(o, var::items_alpha) != s[1] || script::Get(o, var::text_alpha) != s[2]))
                opacities += " setting " + Num(s[0]) + " off";
            if (o) Call(c, "instance_destroy", {double(o->id)});
        }
        run.harness.Report("opacities" + (opacities.empty() ? std::string(" as set") : opacities));
        script::SetGlobal(var::items_effect, 2);
        script::SetGlobal(var::players, 1);
        CInstance* o = Live(Call(c, "instance_create_depth", {0, 0, 0, double(kItemsEffect)}));
        *overlay = o ? o->id : -1;
        Send(c, 0, 120, 0, 240, 0);
        Send(c, 1, 121, 0, 240, 0);
        // Texts where numbers belong read as 0: the first side, no seconds.
        script::Value r;
        script::Script(c, c, r, game::row::SendToItemsEffect, "side", 122.0, "seconds", 240.0, "no");
    };
    run.afterStep = [&run, overlay](int32_t frame, CInstance*) {
        if (run.Since(frame) != 30) return;
        CInstance* o = Live(*overlay);
        script::Value list, e;
        const double second = o ? script::Get(o, var::items_list1) : -1;
        script::Builtin(o, o, e, game::builtin::ds_list_find_value, second, 0);
        const ScriptValue* left = e->Kind() == kKindArray ? e->ArrayElementArg(2) : nullptr;
        run.harness.Report("second side keeps " + (left ? Num(ScriptValue_ToReal(*left)) : std::string("nothing")));
        run.harness.Report(OverlayDraws(run.harness, frame - 1, *overlay));
        run.harness.FinishAfterThisFrame();
    };
    const std::string got = run.Run(run.enterFrame + 34);
    EXPECT_EQ(got, "alone: 0, made 0\nopacities as set\nsecond side keeps 240\nicon 122/0 at 35,13 a0.5\nicon 120/0 at 55,13 a0.5\n\n");
}

// Every level start makes an overlay with two lists of its own, and the
// sweep of the level left takes the overlay: through the real start-up, a
// run restarted again and again from the pause menu (Escape, down to the
// restart entry, Enter) holds as many live lists at each level start as at
// the first, one overlay each time.
TEST(ItemsEffect, TheOverlayOfEachLevelFreesItsListsAsTheLevelGoes) {
    using namespace script;
    constexpr int32_t kStarts = 12, kEscape = 27;
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    h.recordDraws = false;
    played_run_test::MenuDriver menus(h);
    int32_t starts = 0, wait = 0;
    bool started = false;
    const auto press = [&h, &wait](int32_t frame, int32_t key) {
        h.KeyDown(frame + 1, key);
        h.KeyUp(frame + 2, key);
        wait = 8;
    };
    h.beforeFrame = [&](int32_t frame) {
        CInstance* c = controllerstep::Controller();
        if (!c) return;
        h.sounds.clear();
        h.created.clear();
        h.destroyed.clear();
        if (!Eq(Get(c, var::state), game::row::GameState)) {
            started = false;
            return menus.Tick(frame);
        }
        const bool paused = Truth(GetGlobal(var::paused));
        const bool now = !paused && Truth(GetGlobal(var::level_start));
        if (now && !started) {
            h.Report("start " + Num(++starts) + ": lists " + Num(DsList_CountLive()) + ", overlays " +
                     Num(double(gameharness::LiveInstances(kItemsEffect).size())));
            if (starts == kStarts) h.FinishAfterThisFrame();
        }
        if (!paused) started = now;
        if (wait > 0 && --wait > 0) return;
        if (!paused) {
            if (now && Eq(GetGlobal(var::can_pause), 1)) press(frame, kEscape);
            return;
        }
        // One player's menu: the two strips, continue, restart, quit; more
        // players': the players entry, continue, restart, quit.
        const double restart = Lt(GetGlobal(var::players), 2) ? 3 : 2;
        press(frame, Lt(GetGlobal(var::popup_index), restart)   ? played_run_test::kDown
                     : Gt(GetGlobal(var::popup_index), restart) ? played_run_test::kUp
                                                                : played_run_test::kEnter);
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 12000);
    ASSERT_EQ(code, 0) << h.output;
    EXPECT_EQ(h.output.find("ERROR"), std::string::npos) << h.output;
    const std::vector<std::string> seen = played_run_test::Reported(h.report, "start ");
    ASSERT_EQ(seen.size(), size_t(kStarts)) << h.report;
    // Each level's lists replace the last one's.
    const std::string settled = seen[0].substr(seen[0].find(':'));
    std::string expected, got;
    for (int32_t i = 0; i < kStarts; ++i) {
        expected += Num(i + 1) + settled + "\n";
        got += seen[size_t(i)] + "\n";
    }
    EXPECT_EQ(got, expected) << h.report;
    EXPECT_NE(settled.find("overlays 1"), std::string::npos) << h.report;
}

}  // namespace particles_test
