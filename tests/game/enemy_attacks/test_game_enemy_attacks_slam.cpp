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

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_slam {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr double kSlamKind = 24;
constexpr int32_t kWall = game::object::o_swamp_wall_00;  // a plain o_LevelObject, 16 by 16 from its top-left corner
// These state numbers are kept as double because the tests compare them directly with what Get
// reads from an instance.
constexpr double kRunaway = game::row::EnemyRunawayState, kRoam = game::row::EnemyRoamState;
constexpr double kAttack = game::row::EnemyAttackState;

// Puts an enemy into its attack as the movement states do.
inline void Attack(CInstance* e, double target) {
    // The caller must have checked e before this. attack_wait is raised together with the state,
    // and attack_now is left alone, so a finished or dropped attack is expected to read "wait 1
    // now 0" in the reports below.
    Set(e, var::state, kAttack);
    Set(e, var::enemy_dest, target);
    Set(e, var::attack_wait, 1);
}

// Makes the enemy and returns it found by its id. The result can be null, so callers test it
// before they write positions or call Attack.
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
    // A value of 0 or more switches the move on, so the default of -1 means that the target stays
    // where it was put.
    double leaveX = -1;      // the target moves there after the first step
    double id = -1;
    // Both stay -1 until the event is first seen and are then never written again, so later
    // attacks in the same run cannot overwrite the first one's numbers.
    int32_t stopStep = -1, slamStep = -1;
    double stopDist = 0, slamDist = 0, dir = 0;
    // Filled in the frame in which the enemy is first seen running: the ring's text followed by
    // the enemy's flags at that moment.
    std::string ring;
};

// Positions are kept in single precision: two decimals say enough.
inline std::string F(double v) {
    // Values closer to zero than 0.005 are replaced by 0.0 before printing. Otherwise a tiny
    // negative such as -0.001 would print as "-0.00" and fail to match an expected "0.00" in the
    // text comparisons.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    return text;
}

// Sets just the inputs of a dash and leaves the measured fields at their "not seen yet" defaults.
// Without leaveX the target stands still for the whole run.
inline Dash Case(const char* name, double ex, double ey, double px, double py, double leaveX = -1) {
    Dash d;
    d.name = name;
    d.ex = ex, d.ey = ey, d.px = px, d.py = py, d.leaveX = leaveX;
    return d;
}

// This is the straight-line distance from the start, which equals the way along the dash because
// the dash does not bend. It carries no sign, so a move in the opposite direction would read the
// same.
inline double Along(const Dash& d, CInstance* e) {
    return std::hypot(Get(e, var::x) - d.ex, Get(e, var::y) - d.ey);
}

// The o_stack_hit an enemy made, as the report shows it.
inline std::string RingOf(const Dash& d, double owner) {
    // Takes the first live ring whose owner matches, so rings made by other enemies in the same
    // room are passed over. Callers that pass an empty Dash get a distance measured from the
    // room's origin, which means nothing to them; they keep the first seven characters, which are
    // exactly "ring at" or "no ring".
    for (int32_t id : gameharness::LiveInstances(game::object::o_stack_hit)) {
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
inline int32_t Moves(double a, double speed) {
    // Counts whole moves that keep the enemy short of the stopping distance. With a = 100 and
    // speed = 1.6 there are 50 pixels to cover: move 31 reaches 49.6 and is allowed, move 32 would
    // reach 51.2 and is not, so the result is 31. With speed 3.2 it is 15. A distance of 50 or
    // less gives 0. The 1e-5 makes a place that lands on the limit count as reached in spite of
    // rounding.
    int32_t moves = 0;
    while (a - 50 - speed * (moves + 1) > 1e-5) ++moves;
    return moves;
}

// The slide count is an input taken from the run itself, so this text checks where the ring lies
// relative to that count, not how long the wind-up lasts. For the straight dash at dtr 1 and, say,
// 20 slides: stop at step 32, dist 49.60, ring at 1.6 * (31 + 20 - 1) = 80.00.
inline std::string Expected(const Dash& d, double dtr, int32_t slides) {
    // The dash covers 1.6 pixels at a delta of 1 and scales with the delta, so twice the delta
    // makes steps twice as long and about half as many of them.
    const double speed = 1.6 * dtr;
    const int32_t moves = Moves(std::hypot(d.px - d.ex, d.py - d.ey), speed);
    // The stop is seen one step after the last move, because the step that decides to stop does
    // not move: hence moves + 1 for the step but speed * moves for the distance.
    return std::string(d.name) + ": stop at step " + std::to_string(moves + 1) + " dist " + F(speed * moves) + " | ring at " +
           F(speed * (moves + slides - 1)) + " damage 3 knockoff 3 fade 0.1 | runaway 1 alarm5 180 wait 1 now 0";
}

// Each case runs at two frame deltas. The third one starts 30 pixels from its target, so it must
// stop in its first step without moving; the fourth loses its target to another place after the
// first step and must still stop by the place where the target first stood.
TEST(DashSlam, DashesToFiftyShortOfWhereTheTargetStoodThenSlidesUntilTheSlam) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        // One player for each of the four cases: case k uses player k as its target.
        run.level.players = 4;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        // The table is held by a shared pointer because the set-up and the per-frame callback both
        // write to it and are stored in run as copies.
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
                // A case whose player or enemy is missing keeps id -1 and never gets a ring text,
                // so its reported result cannot match its expectation and the test fails instead
                // of passing quietly.
                if (!p || !e) continue;
                Set(p, var::x, d.px);
                Set(p, var::y, d.py);
                d.id = e->id;
                Attack(e, p->id);
            }
        };
        // Seen before each frame's step: what the previous steps left.
        const int32_t frames = 120 / int32_t(dtr);
        // The frame count above keeps the game time equal at both deltas: 120 frames at 1 and 60
        // at 2. The callback measures in the earlier frames and reports in the last one.
        run.beforeStep = [&run, dashes, frames, dtr](int32_t frame, CInstance*) {
            // The number of steps the enemies have already taken since the level was entered: at
            // step 1 the effect of the first step is visible and the second has not run yet.
            const int32_t step = frame - run.enterFrame;
            if (frame == frames - 1) {
                // Its expectation beside each line: the wind-up's length is the animation's.
                for (const Dash& d : *dashes) {
                    // Results leave the run as report text. The prefix tells the reader below
                    // which stream a line belongs to: "G" for what was seen, "W" for what is
                    // wanted and "S" for the number of slides.
                    run.harness.Report(std::string("G ") + d.name + ": stop at step " + std::to_string(d.stopStep) +
                                       " dist " + F(d.stopDist) + " | " + d.ring);
                    // slamStep - stopStep is the measured wind-up. It has to be worked out here,
                    // since it is known only once the run has shown it.
                    run.harness.Report("W " + Expected(d, dtr, d.slamStep - d.stopStep));
                    run.harness.Report("S " + std::to_string(d.slamStep - d.stopStep));
                }
                return;
            }
            for (size_t k = 0; k < dashes->size(); ++k) {
                Dash& d = (*dashes)[k];
                CInstance* e = enemytest::Find(d.id);
                if (!e) continue;
                // Step 1 means the first step is over, so the enemy has already taken its target's
                // place. Moving the player before that step would instead test a dash towards the
                // new place.
                if (step == 1 && d.leaveX >= 0)
                    if (CInstance* p = run.PlayerIn(int32_t(k))) Set(p, var::x, d.leaveX);
                // The first frame with stage 1 while still attacking marks the end of the dash.
                // The state is tested as well, so a stage value read in some other state does not
                // count.
                if (d.stopStep < 0 && Get(e, var::stage) == 1 && Get(e, var::state) == kAttack) {
                    d.stopStep = step;
                    d.stopDist = Along(d, e);
                }
                // The ring has to be read in this same frame, because the hit object fades out and
                // might be gone by the time the run reports.
                if (d.slamStep < 0 && Get(e, var::state) == kRunaway) {
                    d.slamStep = step;
                    d.slamDist = Along(d, e);
                    // One delta is added back to the alarm because a step has already counted it
                    // down when it is seen. At dtr 2 the reading is 178 and the sum is the 180
                    // that was set, so one expected text serves both deltas.
                    d.ring = RingOf(d, d.id) + " | runaway " + Num(Get(e, var::runaway)) + " alarm5 " +
                             Num(Get(e, var::delta_alarm, 5) + script::Dtr()) + " wait " +
                             Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now));
                }
            }
        };
        const std::string report = run.Run(frames);
        std::string got, want, slides;
        std::istringstream lines(report);
        // rfind with position 0 is a "starts with" test. Lines with none of the three prefixes are
        // dropped here but remain in the full report that a failure prints.
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("G ", 0) == 0) got += line.substr(2) + "\n";
            if (line.rfind("W ", 0) == 0) want += line.substr(2) + "\n";
            if (line.rfind("S ", 0) == 0) slides += line.substr(2) + " ";
        }
        // Seen and wanted lines were reported in pairs for each dash, so both strings are in the
        // same order and can be compared whole.
        EXPECT_EQ(got, want) << "dtr " << dtr << "\n" << report;
        // The slam animation takes as long for every dash, and more than a step.
        const std::string one = slides.substr(0, slides.find(' ') + 1);
        // The first count with its trailing space must repeat four times, for example "20 20 20 20
        // ". This also holds if nothing slammed ("0 0 0 0 ") or if no count was reported at all,
        // so the next check is needed as well.
        EXPECT_EQ(slides, one + one + one + one) << report;
        // atoi stops at the trailing space and gives 0 for an empty text, so this rejects a run in
        // which no slam was seen.
        EXPECT_GT(std::atoi(one.c_str()), 1) << report;
    }
}

// A row of the second table: followed step by step, reported in words.
struct Watched {
    const char* name;
    double id = -1;
    // Index n holds the x left by step n + 1. The two "hit" rows clear this list when their second
    // attack is set up, so the index rule holds for the whole run just in the other rows.
    std::vector<double> xs;  // x after each step
    // Filled together with xs but never cleared, so the two lists can be indexed alike only in
    // rows that do not start a second attack.
    std::vector<double> states;
    std::string line;
    // Where the enemy stood when its second attack was set up; the distance of that dash is
    // measured from here and not from the first start.
    double againX = 0, againY = 0;
    // Counted from againStep, not from the start of the run, and -1 until the second attack has
    // come to its stop.
    int32_t againStop = -1;
    double againDist = -1;
};

using gametest::Whole;

// A wall met in the dash sends the enemy off at once with no slam; a wall
// met in the wind-up only stops the slide; a target that is gone ends the
// attack before it starts; a hit in either phase drops it, and the next
// attack starts afresh from where the enemy stands.
TEST(DashSlam, WallsVanishedTargetsAndHitsEndOrHoldTheDashAsTheirPhaseSays) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        // Four players are enough for six rows: the two rows without a living target need none.
        run.level.players = 4;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        // The hits are looked for at the end: they are kept from fading out.
        run.harness.WatchEvent(game::event::o_stack_hit_Step_0, [](CInstance* h, CInstance*) { Set(h, var::alpha, 2); });
        // These values index names, place and targets as well as rows, so a new row must be put at
        // the same position in every one of them.
        enum { kWallDash, kWallWindUp, kGone, kNoone, kHitDash, kHitWindUp };
        auto rows = std::make_shared<std::vector<Watched>>(std::vector<Watched>(6));
        const char* names[] = {"wall in the dash", "wall in the wind-up", "target gone", "target noone",
                               "hit while dashing", "hit in the wind-up"};
        for (size_t k = 0; k < rows->size(); ++k) (*rows)[k].name = names[k];
        constexpr int32_t frames = 200;
        // Gives step 10 at dtr 1 and step 5 at dtr 2, the same game time. A dash of 100 pixels
        // stops at step 32 or 16, so the first hit row is still dashing then, while the other, 30
        // pixels from its target, has been in its wind-up since its first step.
        const int32_t hitStep = 5 * int32_t(3 - dtr);
        // Leaves time for the hit state to pass before the second attack, and 90 of the 200
        // frames, less the ones before the level is entered, for that attack to reach its slam.
        constexpr int32_t againStep = 110;
        run.setUp = [&run, rows](int32_t, CInstance* c) {
            script::SetGlobal(var::free_enemies, 1);
            // The distances choose the phase. Rows that must dash start 100 pixels from their
            // player; "wall in the wind-up" starts about 32 away and "hit in the wind-up" 30 away,
            // both inside 50, so they wind up at once.
            const double place[6][2] = {{200, 40}, {340, 100}, {100, 160}, {100, 220}, {200, 160}, {330, 220}};
            const double players[4][2] = {{300, 40}, {310, 110}, {300, 160}, {300, 220}};
            for (int32_t k = 0; k < 4; ++k)
                if (CInstance* p = run.PlayerIn(k)) Set(p, var::x, players[k][0]), Set(p, var::y, players[k][1]);
            // Stands in the path of the first row's dash from x 200 to the right, well before the
            // place where it would stop by itself.
            Call(c, "instance_create_depth", {230, 40, 0, kWall});
            // Lies to the left of the second enemy, which starts at x 340 and slides towards its
            // player at x 310.
            Call(c, "instance_create_depth", {310, 100, 0, kWall});
            // A wall is made and destroyed to obtain an id that was once real but now belongs to
            // nothing. That is a different case from -4, GameMaker's noone, which never names an
            // instance.
            const double gone = Call(c, "instance_create_depth", {400, 250, 0, kWall});
            Call(c, "instance_destroy", {gone});
            const double targets[6] = {run.playerIds[0], run.playerIds[1], gone, -4, run.playerIds[2],
                                       run.playerIds[3]};
            for (size_t k = 0; k < rows->size(); ++k) {
                CInstance* e = SlamEnemy(c, place[k][0], place[k][1]);
                if (!e) continue;
                (*rows)[k].id = e->id;
                Attack(e, targets[k]);
            }
        };
        run.beforeStep = [&run, rows, hitStep, dtr](int32_t frame, CInstance* c) {
            const int32_t step = frame - run.enterFrame;
            if (step < 1) return;
            for (size_t k = 0; k < rows->size(); ++k) {
                Watched& w = (*rows)[k];
                CInstance* e = enemytest::Find(w.id);
                if (!e) continue;
                // Recorded before any of the row's checks, which rely on the current step's x and
                // state already being in the lists.
                w.xs.push_back(Get(e, var::x));
                w.states.push_back(Get(e, var::state));
                const double state = Get(e, var::state);
                // One step is enough for these rows: the attack must already be given up, with the
                // destination cleared and the enemy still at its start, x 100.
                if ((k == kGone || k == kNoone) && step == 1)
                    w.line = "state " + std::string(state == kRoam ? "roam" : Num(state)) + " dest " +
                             Num(Get(e, var::enemy_dest)) + " wait " + Num(Get(e, var::attack_wait)) + " now " +
                             Num(Get(e, var::attack_now)) + " moved " + F(w.xs[0] - 100);
                // The empty line serves as a latch, so just the first frame of running is
                // described.
                if (k == kWallDash && w.line.empty() && state == kRunaway) {
                    // The step that has already run is added back, so the range check sees the
                    // alarm as it was set.
                    const double alarm = Get(e, var::delta_alarm, 5) + script::Dtr();
                    const double x = Get(e, var::x), y = Get(e, var::y);
                    // Two probes pin down the stopping place: one dash step to the right would
                    // touch, the present place does not. Stopping a step too early fails the first
                    // probe, and stopping inside the wall fails the second.
                    const bool meets = Call(e, "place_meeting", {x + 1.6 * dtr, y, 403}) != 0 &&
                                       Call(e, "place_meeting", {x, y, 403}) == 0;
                    // The direction and the alarm are drawn, so no exact value can be expected.
                    // The report says whether they fall within 0 to 359 and 18 to 36, which keeps
                    // the expected text fixed.
                    w.line = std::string("the next dash step meets the wall ") + (meets ? "yes" : "no") +
                             " moved " + (x > 200 ? "yes" : "no") + " dir drawn " +
                             (Whole(Get(e, var::dir), 0, 359) ? "yes" : "no") + " alarm5 drawn " +
                             (Whole(alarm, 18, 36) ? "yes" : "no") + " runaway " + Num(Get(e, var::runaway)) +
                             " dir_set " + Num(Get(e, var::dir_set)) + " wait " + Num(Get(e, var::attack_wait)) +
                             " now " + Num(Get(e, var::attack_now)) + " walk speed " +
                             Num(Get(e, var::delta_image_speed));
                }
                // The hit is given before this frame's step, so its effect is looked for one step
                // later, in the next condition.
                if ((k == kHitDash || k == kHitWindUp) && step == hitStep) {
                    script::Value r;
                    script::Script(c, c, r, game::row::HitEnemy, w.id, 1, 0, 0, 0, 10, -1);
                }
                if ((k == kHitDash || k == kHitWindUp) && step == hitStep + 1)
                    w.line = std::string("hit state ") + (state == game::row::EnemyHitState ? "yes" : "no") + " ";
                // This test stands before the block that sets up the second attack and asks for a
                // later step, so at least one step of the new attack has run before its stage is
                // trusted.
                if ((k == kHitDash || k == kHitWindUp) && step > againStep && w.againStop < 0 &&
                    Get(e, var::stage) == 1 && state == kAttack) {
                    w.againStop = step - againStep;
                    w.againDist = std::hypot(Get(e, var::x) - w.againX, Get(e, var::y) - w.againY);
                }
                // Rings are kept from fading in this test, so "no ring" here shows that the attack
                // that was hit never slammed at any time before this step.
                if ((k == kHitDash || k == kHitWindUp) && step == againStep) {
                    // The movement states send it in again with its flags as the hit left them.
                    w.line += "after it wait " + Num(Get(e, var::attack_wait)) + " now " +
                             Num(Get(e, var::attack_now)) + " ring " + RingOf(Dash{}, w.id).substr(0, 7);
                    // The same players as in the first attack, moved to new places: 100 pixels
                    // away repeats a full dash, 30 pixels away leads to a wind-up in the first
                    // step.
                    CInstance* p = run.PlayerIn(k == kHitDash ? 2 : 3);
                    if (p) {
                        Set(p, var::x, Get(e, var::x) + (k == kHitDash ? 100 : 30));
                        // Placed level with the enemy, so that the distance is exactly the 100 or
                        // 30 given above.
                        Set(p, var::y, Get(e, var::y));
                        Set(e, var::state, kAttack);
                        Set(e, var::enemy_dest, p->id);
                        w.againX = Get(e, var::x);
                        w.againY = Get(e, var::y);
                    }
                    w.xs.clear();
                }
            }
            if (frame != frames - 1) return;
            for (size_t k = 0; k < rows->size(); ++k) {
                Watched& w = (*rows)[k];
                std::string line = w.line;
                if (k == kWallDash) line += " | " + RingOf(Dash{}, w.id).substr(0, 7);
                if (k == kWallWindUp) {
                    // Slid, then held by the wall, and the slam still came.
                    size_t slam = 0;
                    while (slam < w.states.size() && w.states[slam] != kRunaway) ++slam;
                    // slam is the index of the first running state. Asking for more than 6 keeps
                    // the indexes slam - 2 and slam - 5 valid and rejects a slam that came almost
                    // at once. With slam = 20, xs[18] must lie left of xs[0], since this slide
                    // goes left.
                    const bool slid = slam > 6 && w.xs[slam - 2] < w.xs[0];
                    // Equal places three steps apart, shortly before the slam, show that the enemy
                    // was standing against the wall while its wind-up ran on.
                    const bool held = slam > 6 && w.xs[slam - 2] == w.xs[slam - 5];
                    line = std::string("slid ") + (slid ? "yes" : "no") + " held " + (held ? "yes" : "no") + " " +
                           RingOf(Dash{}, w.id).substr(0, 7);
                }
                if (k == kHitDash || k == kHitWindUp) {
                    line += " | again stop at step " + std::to_string(w.againStop) + " dist " + F(w.againDist);
                    // No ring existed when the second attack was set up, so one found now was made
                    // by that attack.
                    line += std::string(" slam ") + (RingOf(Dash{}, w.id) != "no ring" ? "yes" : "no");
                }
                run.harness.Report(std::string(w.name) + ": " + line);
            }
        };
        const std::string report = run.Run(frames);
        const double speed = 1.6 * dtr;
        // The second dash must follow the same rule as a fresh one of 100 pixels: "32 dist 49.60"
        // at dtr 1 and "16 dist 48.00" at dtr 2. A start left over from the first attack would
        // give other numbers.
        const std::string again = std::to_string(Moves(100, speed) + 1) + " dist " + F(speed * Moves(100, speed));
        EXPECT_EQ(report,
                  "wall in the dash: the next dash step meets the wall yes moved yes dir drawn yes alarm5 drawn yes "
                  "runaway 1 dir_set 1 wait 1 now 0 walk speed 0.2 | no ring\n"
                  "wall in the wind-up: slid yes held yes ring at\n"
                  "target gone: state roam dest -1 wait 1 now 0 moved 0.00\n"
                  "target noone: state roam dest -1 wait 1 now 0 moved 0.00\n"
                  "hit while dashing: hit state yes after it wait 1 now 0 ring no ring | again stop at step " +
                      again + " slam yes\n"
                      "hit in the wind-up: hit state yes after it wait 1 now 0 ring no ring | again stop at step 1 "
                      "dist 0.00 slam yes\n")
            << "dtr " << dtr;
    }
}

constexpr double kChargeKind = 28;
constexpr int32_t kRoots = game::object::o_swamp_roots;  // a breakable o_Destruct
constexpr int32_t kSmoke = game::object::o_smoke, kRavelPart = game::object::o_ravel_part;

// One charge of the table, followed step by step in the child.
struct Rush {
    // The row's y serves the enemy, its player and its wall alike, which keeps the charge level
    // and its distance a plain difference in x.
    Rush(const char* n, double row) : name(n), y(row) {}
    const char* name;
    double y;
    double id = -1, x0 = 0;
    int32_t stopStep = -1, firstMoved = -1;
    double stopX = 0, speed = 0;
    std::string start, stop;
};

// The charge: it moves from its first step at its kind's speed, one charge
// step a frame, through a breakable and over players, until the next step
// would meet a wall; then it runs for a second and is armoured again. Each
// player it touches in the move state is hit once with the enemy's values.
TEST(Charge, RushesFromItsFirstStepUntilAWallAndIsOnlyHurtableMeanwhile) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        run.level.players = 4;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        auto rows = std::make_shared<std::vector<Rush>>();
        rows->push_back({"over a player", 30});
        rows->push_back({"hard, over an armoured player", 90});
        rows->push_back({"through a breakable, over a doomed player", 150});
        auto breakable = std::make_shared<double>(-1);
        // Each different sound call is kept once, in order; every hit is kept.
        auto calls = std::make_shared<std::vector<std::string>>();
        // Used for sounds that may repeat: the touch of two players makes the contact sound more
        // than once, but the expected text holds it once, at its first place in the order.
        const auto keep = [calls](const std::string& line) {
            for (const std::string& seen : *calls)
                if (seen == line) return;
            calls->push_back(line);
        };
        // Turns each argument into a word or number that is the same in every run. Instance ids
        // differ from run to run, so they are replaced by the index of the player or enemy they
        // belong to.
        run.harness.WatchScript(game::row::HitPlayer, [&run, rows, calls](CInstance*, CInstance*, int argc, ScriptValue** a) {
            std::string line = "HitPlayer";
            for (int i = 0; i < argc; ++i) {
                // These two are handled before the conversion to a number, because one of them can
                // be a string.
                if (i == 6 || i == 7) {
                    // The enemy's name and picture, as the kind table gives them.
                    line += a[i]->Kind() == kKindString ? " name" : " picture";
                    continue;
                }
                const double v = ScriptValue_ToReal(*a[i]);
                std::string text = Num(v);
                for (size_t k = 0; k < rows->size(); ++k)
                    if (v == (*rows)[k].id) text = "enemy" + std::to_string(k);
                // Player ids are looked for in the first argument alone, so an ordinary number in
                // a later place is never mistaken for a player.
                for (size_t k = 0; k < run.playerIds.size(); ++k)
                    if (i == 0 && v == run.playerIds[k]) text = "P" + std::to_string(k);
                // Overrides whatever was found above: the direction is passed on but its value is
                // not part of the check.
                if (i == 4) text = "dir";
                line += " " + text;
            }
            calls->push_back(line);
        });
        // Sounds played by anything other than an enemy are ignored, so players and the level
        // cannot disturb the expected list.
        run.harness.WatchScript(game::row::PlayNewSound, [keep, calls](CInstance* self, CInstance*, int argc, ScriptValue** a) {
            if (!self || self->objectIndex != enemytest::kEnemy || argc < 3) return;
            const double sound = ScriptValue_ToReal(*a[0]);
            // The three charge sounds are reported by one word, so the expected text holds
            // whichever of them a charge plays.
            const bool charge = sound == game::sound::snd_charge_1 || sound == game::sound::snd_charge_2 ||
                                sound == game::sound::snd_charge_3;
            const std::string line = "PlayNewSound " +
                                     (charge                                     ? std::string("charge")
                                      : sound == game::sound::snd_charge_contact ? "contact"
                                                                                 : Num(sound)) +
                                     " " + Num(ScriptValue_ToReal(*a[1])) + " " + Num(ScriptValue_ToReal(*a[2]));
            // Each start sounds once: those are all kept.
            if (charge)
                calls->push_back(line);
            else
                keep(line);
        });
        run.setUp = [&run, rows, breakable](int32_t, CInstance* c) {
            script::SetGlobal(var::free_enemies, 1);
            for (size_t k = 0; k < rows->size(); ++k) {
                Rush& r = (*rows)[k];
                CInstance* p = run.PlayerIn(int32_t(k));
                if (p) {
                    // Between the enemy at x 60 and the wall at x 300, so the charge has to pass
                    // over the player before it ends.
                    Set(p, var::x, 160);
                    Set(p, var::y, r.y);
                    Set(p, var::state, game::row::PlayerMoveState);
                    Set(p, var::invincible, 0);
                    Set(p, var::player_lives, 5);
                    // In the fight, so a player whose lives are gone is dying from its next step.
                    Set(p, var::player_ready_to_fight, 1);
                }
                // The difficulty is raised just while the second enemy is made and put back
                // straight after. Its speed is still expected to be 2.8 against 2.4 for the
                // others, so the order around Make matters.
                if (k == 1) script::SetGlobal(var::difficulty, 2);
                CInstance* e = enemytest::Find(enemytest::Make(c, kChargeKind, 60, r.y));
                script::SetGlobal(var::difficulty, 0);
                enemytest::HoldStill(e);
                Call(c, "instance_create_depth", {300, r.y, 0, kWall});
                if (!e || !p) continue;
                r.id = e->id;
                r.x0 = 60;
                // Read from the finished enemy, so the distances checked later follow the speed
                // this enemy really has.
                r.speed = Get(e, var::enemy_attack_spd);
                Attack(e, p->id);
            }
            // This is the "doomed" player of the third row, the one whose hit is expected with 999
            // in place of the 2 that the first player takes.
            if (CInstance* p = run.PlayerIn(2)) Set(p, var::insta_death, 1);
            *breakable = Call(c, "instance_create_depth", {110, 150, 0, kRoots});
            // Forgets the objects made by the set-up, so that the counts of smoke and parts cover
            // what the charges themselves produce.
            run.harness.created.clear();
        };
        // Long enough for each charge to end, too short for the next to start.
        const int32_t frames = int32_t(140 / dtr);
        run.beforeStep = [&run, rows, breakable, calls, frames, dtr](int32_t frame, CInstance*) {
            const int32_t step = frame - run.enterFrame;
            // Written again before every step, so this player's armour cannot run out before the
            // enemy reaches it.
            if (CInstance* p = run.PlayerIn(1)) Set(p, var::invincible, 1);
            if (step < 1) return;
            for (size_t k = 0; k < rows->size(); ++k) {
                Rush& r = (*rows)[k];
                CInstance* e = enemytest::Find(r.id);
                if (!e) continue;
                const double x = Get(e, var::x), y = Get(e, var::y);
                CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
                // After a single step the enemy must already be one charge step away, hurtable,
                // and showing its charge sprite and shadow: the charge has no wind-up.
                if (step == 1)
                    r.start = "moved " + F(x - r.x0) + " invincible " + Num(Get(e, var::invincible)) + " shadow " +
                              (shadow ? Num(Get(shadow, var::sprite_index)) : "none") + " sprite is attack_go " +
                              (Get(e, var::sprite_index) == Get(e, var::attack_go) ? "yes" : "no");
                if (r.stopStep < 0 && Get(e, var::state) == kRunaway) {
                    r.stopStep = step;
                    // The probe reaches one charge step of this enemy's own speed, as the hard one
                    // takes longer steps than the others.
                    const bool meets = Call(e, "place_meeting", {x + r.speed * dtr, y, 403}) != 0 &&
                                       Call(e, "place_meeting", {x, y, 403}) == 0;
                    const double alarm = Get(e, var::delta_alarm, 5) + script::Dtr();
                    // The place must equal the start plus speed * dtr * (step - 1), because the
                    // step that ends the charge does not move. If running is first seen at step 90
                    // at dtr 1, that is 89 moves of 2.4, or 213.6 pixels. The 0.01 allows for
                    // single precision.
                    r.stop = std::string("stopped, next step meets the wall ") + (meets ? "yes" : "no") +
                             " one step a frame " +
                             (std::fabs(x - r.x0 - r.speed * dtr * (step - 1)) < 0.01 ? "yes" : "no") +
                             " invincible " + Num(Get(e, var::invincible)) + " runaway " +
                             Num(Get(e, var::runaway)) + " alarm5 " + Num(alarm) + " wait " +
                             Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)) + " shadow " +
                             (shadow ? Num(Get(shadow, var::sprite_index)) : "none") + " sprite is walk " +
                             (Get(e, var::sprite_index) == Get(e, var::walk) ? "yes" : "no");
                }
            }
            if (frame != frames - 1) return;
            // The order of reporting is part of the expected text: first the calls as they
            // happened, then the rows, then the counts.
            for (const std::string& line : *calls) run.harness.Report(line);
            int32_t smokes = 0, parts = 0;
            for (const auto& made : run.harness.created) {
                // A comparison adds 1 when it holds and 0 otherwise.
                smokes += made.object == kSmoke;
                parts += made.object == kRavelPart;
            }
            for (size_t k = 0; k < rows->size(); ++k) {
                const Rush& r = (*rows)[k];
                run.harness.Report(std::string(r.name) + ": speed " + Num(r.speed) + " | " + r.start + " | " + r.stop);
            }
            run.harness.Report("breakable gone " + std::string(enemytest::Find(*breakable) ? "no" : "yes") +
                               " smokes " + std::to_string(smokes) + " parts " + std::to_string(parts));
        };
        const std::string report = run.Run(frames);
        // Builds the expected line of one row. At dtr 2 just the first move changes, for example
        // 4.80 in place of 2.40; the flags, sprites and the alarm stay the same.
        const auto row = [dtr](const char* name, double speed) {
            return std::string(name) + ": speed " + Num(speed) + " | moved " + F(speed * dtr) +
                   " invincible 0 shadow 2991 sprite is attack_go yes | stopped, next step meets the wall yes one "
                   "step a frame yes invincible 1 runaway 1 alarm5 60 wait 1 now 0 shadow 1983 sprite is walk yes\n";
        };
        // Three charges start (a charge sound each), two players are touched
        // while hurtable; the armoured one is passed over without a sound.
        const std::string want = "PlayNewSound charge 12 -1\nPlayNewSound charge 12 -1\nPlayNewSound charge 12 -1\n"
                                 "HitPlayer P0 2 4 0.15 dir enemy0 name picture enemy0\n"
                                 "PlayNewSound contact 12 -1\n"
                                 "HitPlayer P2 999 4 0.15 dir enemy2 name picture enemy2\n" +
                                 row("over a player", 2.4) + row("hard, over an armoured player", 2.8) +
                                 row("through a breakable, over a doomed player", 2.4) +
                                 "breakable gone yes smokes 18 parts 24\n";
        // The breakable's own break adds five to seven puffs to the rushes' 18.
        std::string shown = report;
        // The text " smokes " is eight characters long, so at + 8 is the first digit of the count,
        // and atoi reads up to the next space. If the text is missing, the count becomes -1 and
        // the range check fails.
        const size_t at = shown.find(" smokes ");
        const int32_t smokes = at == std::string::npos ? -1 : std::atoi(shown.c_str() + at + 8);
        EXPECT_TRUE(smokes >= 18 + 5 && smokes <= 18 + 7) << report;
        // Once its range has been checked, the varying count is overwritten with 18, so that the
        // rest of the report can still be compared exactly.
        if (at != std::string::npos) shown.replace(at + 8, std::to_string(smokes).size(), "18");
        EXPECT_EQ(shown, want) << "dtr " << dtr;
    }
}

// A hit in the charge flashes and splatters but neither stops nor turns it;
// a hit by the slowing hero halves its speed, one by an attacker gone since
// does not; a charge that starts against a wall ends in its first step with
// both sets of effects; a gone target starts no charge.
TEST(Charge, HitsFlashWithoutStoppingAndWallsOrGoneTargetsEndItEarly) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        run.level.players = 4;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        // The values index the names, ids, lines, flash and xs alike.
        enum { kSlowed, kGoneAttacker, kAgainstWall, kGoneTarget };
        // Static, so that the per-frame callback can use the names without capturing them.
        static constexpr const char* names[] = {"hit by the slowing hero", "hit by an attacker gone since", "starts against a wall",
                               "target gone"};
        auto ids = std::make_shared<std::vector<double>>(4, -1);
        auto lines = std::make_shared<std::vector<std::string>>(4);
        auto flash = std::make_shared<std::vector<int32_t>>(4, 0);
        auto xs = std::make_shared<std::vector<std::vector<double>>>(4);
        auto gone = std::make_shared<double>(-1);
        // Splats made inside the HitEnemy call are counted apart and subtracted at the end, which
        // leaves those that the charging enemy's own reaction adds.
        auto ruleSplats = std::make_shared<int32_t>(0);  // what the combat rules' hit itself throws
        constexpr int32_t hitStep = 4;
        run.setUp = [&run, ids, gone](int32_t, CInstance* c) {
            script::SetGlobal(var::free_enemies, 1);
            *gone = Call(c, "instance_create_depth", {400, 260, 0, kWall});
            Call(c, "instance_destroy", {*gone});
            const double rows[4] = {30, 90, 150, 210};
            for (int32_t k = 0; k < 4; ++k) {
                CInstance* p = run.PlayerIn(k);
                CInstance* e = enemytest::Find(enemytest::Make(c, kChargeKind, 60, rows[k]));
                enemytest::HoldStill(e);
                if (!p || !e) continue;
                Set(p, var::x, 400);
                Set(p, var::y, rows[k]);
                (*ids)[size_t(k)] = e->id;
                // The last row gets the id of the destroyed wall as its target and must therefore
                // give up its attack.
                Attack(e, k == kGoneTarget ? *gone : p->id);
            }
            Call(c, "instance_create_depth", {432, 22, 0, kWall});
            Call(c, "instance_create_depth", {432, 82, 0, kWall});
            // Starts 4 pixels right of the third enemy's x and spans its row, from 142 to 158, so
            // its first charge step would already meet it.
            Call(c, "instance_create_depth", {64, 142, 0, kWall});
            // This player is the causer of the hit in the "slowing hero" row; the other hit names
            // an instance that no longer exists.
            if (CInstance* p = run.PlayerIn(1)) Set(p, var::skin, 4);
            run.harness.created.clear();
        };
        constexpr int32_t frames = 40;
        run.beforeStep = [&run, ids, lines, flash, xs, gone, ruleSplats, dtr](int32_t frame, CInstance* c) {
            const int32_t step = frame - run.enterFrame;
            if (step < 1) return;
            // The targets step aside: the charge keeps the way it took.
            if (step == 1)
                for (int32_t k = 0; k < 4; ++k)
                    if (CInstance* p = run.PlayerIn(k)) Set(p, var::y, 250), Set(p, var::x, 300 + 30 * k);
            for (size_t k = 0; k < 4; ++k) {
                CInstance* e = enemytest::Find((*ids)[k]);
                if (!e) continue;
                (*xs)[k].push_back(Get(e, var::x));
                // Counts the steps after the hit in which the hit sprite shows. It starts after
                // hitStep because the hit is given during that frame's callback.
                if (step > hitStep && Get(e, var::sprite_index) == Get(e, var::attack_hit)) ++(*flash)[k];
                if (k == kAgainstWall && step == 1)
                    (*lines)[k] = "state " + std::string(Get(e, var::state) == kRunaway ? "runaway" : "other") +
                                  " moved " + F(Get(e, var::x) - 60) + " invincible " + Num(Get(e, var::invincible));
                if (k == kGoneTarget && step == 1)
                    (*lines)[k] = "state " + std::string(Get(e, var::state) == kRoam ? "roam" : "other") + " dest " +
                                  Num(Get(e, var::enemy_dest)) + " invincible " + Num(Get(e, var::invincible)) +
                                  " wait " + Num(Get(e, var::attack_wait)) + " moved " + F(Get(e, var::x) - 60);
                if ((k == kSlowed || k == kGoneAttacker) && step == hitStep) {
                    const double causer = k == kSlowed ? run.playerIds[1] : *gone;
                    script::Value r;
                    // The number of created objects before the call marks where the new ones
                    // begin, so just those that the call itself adds are looked through.
                    const size_t before = run.harness.created.size();
                    script::Script(c, c, r, game::row::HitEnemy, (*ids)[k], 1, 1, 0.1, 180, 10, causer);
                    for (size_t m = before; m < run.harness.created.size(); ++m)
                        *ruleSplats += run.harness.created[m].object == 594;
                }
                // One delta is added back to the remaining slow time. An enemy that was not slowed
                // has a time of 0 and so reads as the delta itself: "slow 1 for 1" at dtr 1 and
                // "slow 1 for 2" at dtr 2.
                if ((k == kSlowed || k == kGoneAttacker) && step == hitStep + 1)
                    (*lines)[k] = "state " + std::string(Get(e, var::state) == kAttack ? "attack" : "other") +
                                  " dir " + Num(Get(e, var::dir)) + " slow " + Num(Get(e, var::slow_down_mp)) +
                                  " for " + Num(Get(e, var::slow_down_time) + dtr) + " hit_by " +
                                  Num(Get(e, var::hit_by)) + " hit_on_attack " + Num(Get(e, var::hit_on_attack));
            }
            if (frame != frames - 1) return;
            int32_t smokes = 0, parts = 0, splats = 0;
            for (const auto& made : run.harness.created) {
                smokes += made.object == kSmoke;
                parts += made.object == kRavelPart;
                splats += made.object == 594;
            }
            splats -= *ruleSplats;
            for (size_t k = 0; k < 4; ++k) {
                std::string line = std::string(names[k]) + ": " + (*lines)[k];
                if (k == kSlowed || k == kGoneAttacker) {
                    // The step after the hit's step on: at the speed the hit left.
                    const std::vector<double>& x = (*xs)[k];
                    // Gives 6, so the difference is x[6] - x[5], the move made by the seventh
                    // step. The hit came before the fifth, so the changed speed is settled by
                    // then: 1.2 * dtr for the slowed enemy, the full 2.4 * dtr for the other.
                    const size_t at = size_t(hitStep) + 2;
                    line += " then moves " + F(x.size() > at ? x[at] - x[at - 1] : -1) + " flash " +
                            std::to_string((*flash)[k]);
                }
                run.harness.Report(line);
            }
            // Two enemies are hit and each throws 2 to 4 splats, so totals from 4 to 8 give a
            // fixed text and any other total is shown as a number. The expected 12 smokes and 16
            // parts come from three charges that start and one that ends, at 3 puffs and 4 parts
            // each time.
            run.harness.Report("smokes " + std::to_string(smokes) + " parts " + std::to_string(parts) + " splats " +
                               (splats >= 4 && splats <= 8 ? "2 to 4 each" : std::to_string(splats)));
        };
        const std::string report = run.Run(frames);
        // The flash lasts 6 units of game time, counted in steps: 6 at dtr 1 and 3 at dtr 2.
        // Rounding up counts a step that is only partly used.
        const std::string flashSteps = std::to_string(int32_t(std::ceil(6 / dtr)));
        EXPECT_EQ(report,
                  "hit by the slowing hero: state attack dir 0 slow 0.5 for 120 hit_by -1 hit_on_attack 0 then moves " +
                      F(1.2 * dtr) + " flash " + flashSteps +
                      "\nhit by an attacker gone since: state attack dir 0 slow 1 for " + Num(dtr) +
                      " hit_by -1 hit_on_attack 0 then moves " + F(2.4 * dtr) + " flash " + flashSteps +
                      "\nstarts against a wall: state runaway moved 0.00 invincible 1\n"
                      "target gone: state roam dest -1 invincible 1 wait 1 moved 0.00\n"
                      "smokes 12 parts 16 splats 2 to 4 each\n")
            << "dtr " << dtr;
    }
}

// Left to themselves, the slam and the charging enemy find a player, go into
// their attack from their own movement states and finish it: the slam with
// its shock ring, the charge at a wall, armoured again.
TEST(EnemyAttacksOwnEntry, TheSlamAndTheChargeStartFromTheMovementStatesAndFinish) {
    // Neither Attack nor HoldStill is used in this test: the enemies are left as Make gives them,
    // 80 pixels from a player in the same row.
    enemytest::EnemyRun run;
    run.level.players = 2;
    auto ids = std::make_shared<std::vector<double>>(2, -1);
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        script::SetGlobal(var::free_enemies, 1);
        const double kinds[2] = {kSlamKind, kChargeKind};
        for (int32_t k = 0; k < 2; ++k) {
            CInstance* p = run.PlayerIn(k);
            if (!p) continue;
            Set(p, var::x, 300);
            Set(p, var::y, 60 + 120 * k);
            Set(p, var::state, game::row::PlayerMoveState);
            // Enough lives to outlast the run, so a target does not die before the attack on it is
            // over.
            Set(p, var::player_lives, 50);
            (*ids)[size_t(k)] = enemytest::Make(c, kinds[k], 220, 60 + 120 * k);
        }
        // In the charging enemy's row and beyond its player, to give that charge something to end
        // at.
        Call(c, "instance_create_depth", {420, 180, 0, kWall});
    };
    auto seen = std::make_shared<std::vector<std::string>>(2);
    constexpr int32_t frames = 400;
    run.beforeStep = [&run, ids, seen](int32_t frame, CInstance*) {
        for (size_t k = 0; k < 2; ++k) {
            CInstance* e = enemytest::Find((*ids)[k]);
            if (!e) continue;
            std::string& s = (*seen)[k];
            const double state = Get(e, var::state);
            const bool attacking = state == kAttack && Get(e, var::attack_now) == 1;
            // The text doubles as the progress of a small sequence: empty, "attacks", then
            // "hurtable" for the charge, then "then runs". Every addition asks for the exact text
            // before it, so an enemy that attacks again later in the 400 frames adds nothing.
            if (s.empty() && attacking) s = "attacks";
            if (s == "attacks" && k == 1 && Get(e, var::invincible) == 0) s += " hurtable";
            // The slam may run straight from "attacks". A charge that never became hurtable would
            // get here as well, but its text would lack that word and fail the comparison.
            if ((s == "attacks" || s == "attacks hurtable") && state == kRunaway) {
                s += " then runs";
                if (k == 0) s += " " + RingOf(Dash{}, (*ids)[k]).substr(0, 7);
                if (k == 1) s += " invincible " + Num(Get(e, var::invincible));
            }
        }
        if (frame != frames - 1) return;
        run.harness.Report("slam: " + (*seen)[0]);
        run.harness.Report("charge: " + (*seen)[1]);
    };
    EXPECT_EQ(run.Run(frames), "slam: attacks then runs ring at\ncharge: attacks hurtable then runs invincible 1\n");
}

// What the charge meets on its way: a ghost statue lets its ghost go only in
// the graveyard; a breakable lying against a wall is smashed without a move
// and the wall ends the charge in the next step; a pause holds the charge;
// a player who is being hit is passed over, one with the death artefact is
// hit for 999.
TEST(Charge, StatuesBreakablesAgainstWallsPausesAndPlayersOutOfReach) {
    // The two worlds differ in one expected result, the release of the ghost; everything else must
    // come out the same.
    for (double world : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        run.level.players = 4;
        run.EnemiesAtRunDtr();
        auto ids = std::make_shared<std::vector<double>>(4, -1);
        auto statue = std::make_shared<double>(-1);
        auto breakable = std::make_shared<double>(-1);
        auto lines = std::make_shared<std::vector<std::string>>();
        run.harness.WatchScript(game::row::HitPlayer, [&run, lines](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc < 2) return;
            std::string who = "?";
            for (size_t k = 0; k < run.playerIds.size(); ++k)
                if (ScriptValue_ToReal(*a[0]) == run.playerIds[k]) who = "P" + std::to_string(k);
            const std::string line = "HitPlayer " + who + " " + Num(ScriptValue_ToReal(*a[1]));
            // The same player and damage are noted once, so this list tells who can be hit and how
            // hard, not how often.
            for (const std::string& seen : *lines)
                if (seen == line) return;
            lines->push_back(line);
        });
        const double rows[4] = {30, 90, 150, 210};
        run.setUp = [&run, ids, statue, breakable, rows, world](int32_t, CInstance* c) {
            script::SetGlobal(var::free_enemies, 1);
            script::SetGlobal(var::world_number, world);
            for (int32_t k = 0; k < 4; ++k) {
                CInstance* p = run.PlayerIn(k);
                CInstance* e = enemytest::Find(enemytest::Make(c, kChargeKind, 60, rows[k]));
                enemytest::HoldStill(e);
                if (!p || !e) continue;
                Set(p, var::x, 200);
                Set(p, var::y, rows[k]);
                Set(p, var::state, game::row::PlayerMoveState);
                Set(p, var::invincible, 0);
                Set(p, var::player_lives, 50);
                (*ids)[size_t(k)] = e->id;
                Attack(e, p->id);
            }
            *statue = Call(c, "instance_create_depth", {292, 22, 0, 53});
            // The statue stands in the first row at the height a wall would have there, and with a
            // wall's mask it is what ends that charge.
            if (CInstance* st = enemytest::Find(*statue)) {
                Set(st, var::sprite_index, game::sprite::s_swamp_wall_00);  // a wall's 16 by 16 mask
                Set(st, var::with_ghost, 1);
                Set(st, var::alarm_ended, 0);  // cooling: the request waits to be read
                Set(st, var::ghost_away, 0);
                Set(st, var::release_ghost, 0);
            }
            *breakable = Call(c, "instance_create_depth", {150, 90, 0, kRoots});
            // Overlaps the breakable made just before it, so smashing the breakable does not clear
            // the way.
            Call(c, "instance_create_depth", {150, 82, 0, kWall});
            Call(c, "instance_create_depth", {292, 142, 0, kWall});
            Call(c, "instance_create_depth", {292, 202, 0, kWall});
            // The artefact is stored by player number, which is read from the player and not
            // assumed to equal its index here.
            if (CInstance* p = run.PlayerIn(3))
                script::SetGlobal(var::artefact_death, 1, int32_t(Get(p, var::player_number)));
        };
        auto xs = std::make_shared<std::vector<std::vector<double>>>(4);
        auto broke = std::make_shared<int32_t>(-1);
        auto stopAt = std::make_shared<std::vector<double>>();
        constexpr int32_t frames = 130, pauseFrom = 10, pauseTo = 20;
        run.beforeStep = [&run, ids, statue, breakable, lines, xs, broke, stopAt](int32_t frame, CInstance*) {
            const int32_t step = frame - run.enterFrame;
            if (step < 1) return;
            // Written in every frame, so the pause also ends by itself: it is on for steps 10 to
            // 19 and off again from 20.
            script::SetGlobal(var::paused, step >= pauseFrom && step < pauseTo ? 1 : 0);
            // The first player is kept in its hit state: out of reach.
            if (CInstance* p = run.PlayerIn(0)) Set(p, var::state, game::row::PlayerHitState);
            // Keeps the first step count at which the breakable is missing; -1 means it still
            // stands.
            if (*broke < 0 && !enemytest::Find(*breakable)) *broke = step;
            for (size_t k = 0; k < 4; ++k)
                if (CInstance* e = enemytest::Find((*ids)[k])) {
                    // A running enemy is stored as -1, which marks the end of the charge in the
                    // list, since real places in this room are not negative.
                    const bool ran = Get(e, var::state) == kRunaway;
                    if (k == 0 && ran && stopAt->empty()) *stopAt = {Get(e, var::x), Get(e, var::y)};
                    (*xs)[k].push_back(ran ? -1 : Get(e, var::x));
                }
            if (frame != frames - 1) return;
            for (const std::string& line : *lines) run.harness.Report(line);
            CInstance* st = enemytest::Find(*statue);
            const std::vector<double>& a = (*xs)[0];
            size_t stop = 0;
            while (stop < a.size() && a[stop] >= 0) ++stop;
            // The expected direction runs from the middle of the statue, 8 pixels in from each
            // edge of its 16 by 16 mask, to where the enemy was first seen running. It is compared
            // just when the ghost was released; otherwise the text says "unset".
            run.harness.Report("statue: charge ended " + std::string(stop < a.size() ? "yes" : "no") + " release " +
                               (st ? Num(Get(st, var::release_ghost)) : "gone") + " first_dir " +
                               (st && Get(st, var::release_ghost) == 1
                                    ? (!stopAt->empty() && Get(st, var::first_dir) ==
                                                              Call(st, "point_direction",
                                                                   {Get(st, var::x) + 8, Get(st, var::y) + 8,
                                                                    (*stopAt)[0], (*stopAt)[1]})
                                           ? "towards the enemy"
                                           : "other")
                                    : "unset"));
            const std::vector<double>& b = (*xs)[1];
            size_t end = 0;
            while (end < b.size() && b[end] >= 0) ++end;
            // Turns the step count into an index of xs. If the breakable is first missing at step
            // 30, step index 29 broke it: b[29] must equal b[28], as nothing moved, and b[30] must
            // be the first -1. Asking for at least 1 keeps brokeIn - 1 inside the list and covers
            // a breakable that never broke.
            const int32_t brokeIn = *broke - 1;
            // xs[n] is what the n-th step (from 0) left.
            run.harness.Report(std::string("against a wall: broken ") + (brokeIn >= 1 ? "yes" : "no") + " still " +
                               (brokeIn >= 1 && b[size_t(brokeIn)] == b[size_t(brokeIn) - 1] ? "yes" : "no") +
                               " ended the step after " + (int32_t(end) == brokeIn + 1 ? "yes" : "no"));
            const std::vector<double>& c3 = (*xs)[2];
            // Index 9 is the last place before the pause, and the steps with indexes 10 to 19 run
            // paused. So c3[18] must equal c3[9], c3[9] must be beyond c3[8], and c3[20], the
            // first step after the pause, must be beyond c3[19].
            run.harness.Report("pause: held " + std::string(c3[pauseTo - 2] == c3[pauseFrom - 1] ? "yes" : "no") +
                               " moved before " + (c3[pauseFrom - 1] > c3[pauseFrom - 2] ? "yes" : "no") +
                               " moves after " + (c3[pauseTo] > c3[pauseTo - 1] ? "yes" : "no"));
        };
        const std::string report = run.Run(frames);
        EXPECT_EQ(report, "HitPlayer P2 2\nHitPlayer P3 999\nstatue: charge ended yes release " +
                              std::string(world == 1 ? "1 first_dir towards the enemy" : "0 first_dir unset") +
                              "\nagainst a wall: broken yes still yes ended the step after yes\npause: held yes moved "
                              "before yes moves after yes\n")
            << "world " << world;
    }
}

// A pause holds the dash and the wind-up where they are; the dash goes on
// by the same steps once the game runs again.
TEST(DashSlam, APauseHoldsTheDashAndTheWindUp) {
    enemytest::EnemyRun run;
    run.level.players = 2;
    auto ids = std::make_shared<std::vector<double>>(2, -1);
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        script::SetGlobal(var::free_enemies, 1);
        // The first dashes a long way, the second is in its wind-up at once.
        const double from[2] = {100, 330}, to[2] = {300, 300}, rows[2] = {60, 180};
        for (int32_t k = 0; k < 2; ++k) {
            CInstance* p = run.PlayerIn(k);
            CInstance* e = SlamEnemy(c, from[k], rows[k]);
            if (!p || !e) continue;
            Set(p, var::x, to[k]);
            // Set 40 pixels below the enemy's row, so both dashes are slanted. The second enemy is
            // then hypot(30, 40) = 50 pixels away, exactly the stopping distance, and has no dash
            // to make.
            Set(p, var::y, rows[k] + 40);
            (*ids)[size_t(k)] = e->id;
            Attack(e, p->id);
        }
    };
    constexpr int32_t frames = 20, pauseFrom = 5, pauseTo = 12;
    auto xs = std::make_shared<std::vector<std::vector<double>>>(2);  // distance from the start
    run.beforeStep = [&run, ids, xs](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        if (step < 1) return;
        script::SetGlobal(var::paused, step >= pauseFrom && step < pauseTo ? 1 : 0);
        // Measured from a_start_x and a_start_y, the enemy's own record, so one number covers both
        // parts of a slanted move.
        for (size_t k = 0; k < 2; ++k)
            if (CInstance* e = enemytest::Find((*ids)[k]))
                (*xs)[k].push_back(std::hypot(Get(e, var::x) - Get(e, var::a_start_x), Get(e, var::y) - Get(e, var::a_start_y)));
        if (frame != frames - 1) return;
        for (size_t k = 0; k < 2; ++k) {
            // xs[n] is what the n-th step (from 0) left; steps pauseFrom to pauseTo - 1 ran paused.
            const std::vector<double>& x = (*xs)[k];
            // With pauseFrom 5 this is x[4] - x[3], the last move before the pause.
            const double before = x[pauseFrom - 1] - x[pauseFrom - 2];
            // With pauseTo 12 this is x[12] - x[11], the first move after the pause. It must again
            // be one plain step of 1.60: the time spent paused is not made up for.
            const double after = x[pauseTo] - x[pauseTo - 1];
            run.harness.Report(std::string(k ? "wind-up" : "dash") + ": step " + F(before) + " held " +
                               (x[pauseTo - 1] == x[pauseFrom - 1] ? "yes" : "no") + " then " + F(after));
        }
    };
    EXPECT_EQ(run.Run(frames), "dash: step 1.60 held yes then 1.60\nwind-up: step 1.60 held yes then 1.60\n");
}

}  // namespace enemy_attacks_slam
