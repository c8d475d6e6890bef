// Enemy attacks: the dash slam and the charge, on enemies made by the
// creation protocol in a running level with players, stepped by their own
// step, end step and animation end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_slam {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr double kSlamKind = 24;
constexpr int32_t kStackHit = 788;
constexpr int32_t kWall = 5;  // a plain o_LevelObject, 16 by 16 about its centre
constexpr double kRunaway = game::row::EnemyRunawayState, kRoam = game::row::EnemyRoamState;
constexpr double kAttack = game::row::EnemyAttackState;

// Puts an enemy into its attack as the movement states do.
inline void Attack(CInstance* e, double target) {
    Set(e, var::state, kAttack);
    Set(e, var::enemy_dest, target);
    Set(e, var::attack_wait, 1);
}

inline CInstance* SlamEnemy(CInstance* c, double x, double y) {
    CInstance* e = enemytest::Find(enemytest::Make(c, kSlamKind, x, y));
    enemytest::HoldStill(e);
    return e;
}

// One dash followed from its first step: when it stops, when it slams, and
// where, as distances along the dash from its start.
struct Dash {
    const char* name = "";
    double ex = 0, ey = 0, px = 0, py = 0;  // the enemy and its target
    double leaveX = -1;      // the target moves there after the first step
    double id = -1;
    int32_t stopStep = -1, slamStep = -1;
    double stopDist = 0, slamDist = 0, dir = 0;
    std::string ring;
};

// Positions are kept in single precision: two decimals say enough.
inline std::string F(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return text;
}

inline Dash Case(const char* name, double ex, double ey, double px, double py, double leaveX = -1) {
    Dash d;
    d.name = name;
    d.ex = ex, d.ey = ey, d.px = px, d.py = py, d.leaveX = leaveX;
    return d;
}

inline double Along(const Dash& d, CInstance* e) {
    return std::hypot(Get(e, var::x) - d.ex, Get(e, var::y) - d.ey);
}

// The o_stack_hit an enemy made, as the report shows it.
inline std::string RingOf(const Dash& d, double owner) {
    for (int32_t id : gameharness::LiveInstances(kStackHit)) {
        CInstance* h = InstanceHash::Find(id);
        if (!h || Get(h, var::owner) != owner) continue;
        return "ring at " + F(std::hypot(Get(h, var::x) - d.ex, Get(h, var::y) - d.ey)) + " damage " + Num(Get(h, var::damage)) + " knockoff " + Num(Get(h, var::knockoff)) + " fade " +
               Num(Get(h, var::knockoff_fade));
    }
    return "no ring";
}

// What the rule gives: the dash moves while its next place stays nearer
// than 50 pixels short of the target's first place, then stops without
// that step's move; the wind-up then slides one dash step a frame. The
// animation ends before the step in which the enemy is first seen running,
// so the ring lies one slide short of that count.
inline std::string Expected(const Dash& d, double dtr, int32_t slides) {
    const double speed = 1.6 * dtr, a = std::hypot(d.px - d.ex, d.py - d.ey);
    int32_t moves = 0;
    while (a - 50 - speed * (moves + 1) > 1e-5) ++moves;
    return std::string(d.name) + ": stop at step " + std::to_string(moves + 1) + " dist " + F(speed * moves) + " | ring at " +
           F(speed * (moves + slides - 1)) + " damage 3 knockoff 3 fade 0.1 | runaway 1 alarm5 180 wait 1 now 0";
}

TEST(DashSlam, DashesToFiftyShortOfWhereTheTargetStoodThenSlidesUntilTheSlam) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        run.level.players = 4;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        auto dashes = std::make_shared<std::vector<Dash>>(std::vector<Dash>{
            Case("straight", 200, 40, 300, 40),
            Case("slanted", 240, 70, 300, 110),
            Case("target within 50", 330, 160, 300, 160),
            Case("target leaves", 200, 220, 300, 220, 460),
        });
        run.setUp = [&run, dashes](int32_t, CInstance* c) {
            script::SetGlobal(var::free_enemies, 1);
            for (size_t k = 0; k < dashes->size(); ++k) {
                Dash& d = (*dashes)[k];
                CInstance* p = run.PlayerIn(int32_t(k));
                CInstance* e = SlamEnemy(c, d.ex, d.ey);
                if (!p || !e) continue;
                Set(p, var::x, d.px);
                Set(p, var::y, d.py);
                d.id = e->id;
                Attack(e, p->id);
            }
        };
        // Seen before each frame's step: what the previous steps left.
        const int32_t frames = 120 / int32_t(dtr);
        run.beforeStep = [&run, dashes, frames, dtr](int32_t frame, CInstance*) {
            const int32_t step = frame - run.enterFrame;
            if (frame == frames - 1) {
                // Its expectation beside each line: the wind-up's length is the animation's.
                for (const Dash& d : *dashes) {
                    run.harness.Report(std::string("G ") + d.name + ": stop at step " + std::to_string(d.stopStep) +
                                       " dist " + F(d.stopDist) + " | " + d.ring);
                    run.harness.Report("W " + Expected(d, dtr, d.slamStep - d.stopStep));
                    run.harness.Report("S " + std::to_string(d.slamStep - d.stopStep));
                }
                return;
            }
            for (size_t k = 0; k < dashes->size(); ++k) {
                Dash& d = (*dashes)[k];
                CInstance* e = enemytest::Find(d.id);
                if (!e) continue;
                if (step == 1 && d.leaveX >= 0)
                    if (CInstance* p = run.PlayerIn(int32_t(k))) Set(p, var::x, d.leaveX);
                if (d.stopStep < 0 && Get(e, var::stage) == 1 && Get(e, var::state) == kAttack) {
                    d.stopStep = step;
                    d.stopDist = Along(d, e);
                }
                if (d.slamStep < 0 && Get(e, var::state) == kRunaway) {
                    d.slamStep = step;
                    d.slamDist = Along(d, e);
                    d.ring = RingOf(d, d.id) + " | runaway " + Num(Get(e, var::runaway)) + " alarm5 " +
                             Num(Get(e, var::delta_alarm, 5) + script::Dtr()) + " wait " +
                             Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now));
                }
            }
        };
        const std::string report = run.Run(frames);
        std::string got, want, slides;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("G ", 0) == 0) got += line.substr(2) + "\n";
            if (line.rfind("W ", 0) == 0) want += line.substr(2) + "\n";
            if (line.rfind("S ", 0) == 0) slides += line.substr(2) + " ";
        }
        EXPECT_EQ(got, want) << "dtr " << dtr << "\n" << report;
        // The slam animation takes as long for every dash, and more than a step.
        const std::string one = slides.substr(0, slides.find(' ') + 1);
        EXPECT_EQ(slides, one + one + one + one) << report;
        EXPECT_GT(std::atoi(one.c_str()), 1) << report;
    }
}

}  // namespace enemy_attacks_slam
