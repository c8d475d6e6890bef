// The hidden door's sparks and the training book's cue in a running level:
// runners from a hit player to the hidden doors, their trail motes, the
// glitter that holds a door's reveal window open, and the cue on its flash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/player/PlayerSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace props_sparks {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kGlitter = game::object::o_hidden_door_spark;
constexpr int32_t kRunner = game::object::o_hidden_door_spark_run;
constexpr int32_t kMote = game::object::o_hidden_door_spark_run2;
constexpr int32_t kCue = game::object::o_training_book_cue;
constexpr int32_t kFlash = game::object::o_gun_flash;
constexpr double kHidden = 6, kPlain = 0;  // door kinds the generator names
constexpr double kQf = 60;
constexpr double kFlight = 80;      // a runner's flight in dtr units
constexpr double kGlitterFrames = 8;
constexpr double kEps = 1e-6;
constexpr double kPi = 3.14159265358979323846;

using gametest::Find;
using gametest::Make;
// Alive as the game sees it: a destroyed instance may linger until the frame lets it go.
inline bool Alive(double id) {
    CInstance* i = Find(id);
    return i && script::Truth(script::BuiltinReal(i, i, builtin::instance_exists, id));
}
inline bool Near(double a, double b, double eps = 1e-4) { return std::fabs(a - b) <= eps; }

// A door as the level generator makes one: the generator names its kind
// while it creates it, and the door's own Create does the rest.
inline double MakeDoor(CInstance* by, double kind, double x, double y) {
    playertest::SpawnAsGenerator spawn;
    if (!spawn.generator) return -4;
    Set(spawn.generator, var::d_type, kind);
    SetGlobal(var::inv_crystal_ball, 0);
    return Make(by, game::object::o_door, x, y, -y - 16);
}

// A runner as the hit state sends one: made where the player stands, then
// pointed at its door.
inline double MakeRunner(CInstance* by, double x, double y, double door) {
    const double id = Make(by, kRunner, x, y, -999);
    if (CInstance* r = Find(id); r && door != -4) Set(r, var::door, door);
    return id;
}

// The bowed path the game's runners fly: a quadratic curve from S to E
// pulled by Q, the point halfway along (by a whole number of pixels) less
// the side offset.
inline std::pair<double, double> PathAt(double sx, double sy, double ex, double ey, double ox, double oy, double t) {
    const double d = std::hypot(ex - sx, ey - sy);
    const double half = std::nearbyint(d / 2);
    const double mx = d > 0 ? sx + half * (ex - sx) / d : sx, my = d > 0 ? sy + half * (ey - sy) / d : sy;
    const double qx = mx - ox, qy = my - oy, u = 1 - t;
    return {u * u * sx + 2 * u * t * qx + t * t * ex, u * u * sy + 2 * u * t * qy + t * t * ey};
}

// The direction from a to b in the game's degrees (y grows downwards).
inline double Direction(double ax, double ay, double bx, double by) {
    double a = std::atan2(-(by - ay), bx - ax) * 180 / kPi;
    if (a < 0) a += 360;
    return a;
}

// Whether the bow fits the side rule for that start and end: below the door
// (within 45 degrees) a random side of k × d / 240 and no lift; otherwise
// both offsets from one k of 50 to 100, scaled by the angle.
inline bool SideFits(double sx, double sy, double ex, double ey, double ox, double oy) {
    const double d = std::hypot(ex - sx, ey - sy);
    double ad = Direction(ex, ey, sx, sy) - 270;
    while (ad > 180) ad -= 360;
    while (ad < -180) ad += 360;
    ad = std::fabs(ad);
    const auto whole = [](double k) { return Near(k, std::nearbyint(k), 1e-4) && k >= 50 - kEps && k <= 100 + kEps; };
    if (ad < 45) return Near(oy, 0) && whole(std::fabs(ox) / (d / 240));
    const double k = ox / ((d / 240) * (110 - ad) / 100);
    return whole(k) && Near(oy, -std::nearbyint(k) * (d / 120) * (ad + 10) / 100);
}

struct Snap {
    double x, y, loc, first, timer, door, sx, sy, dx, dy, ox, oy, spd;
    double dt;          // dtr of the step that follows this snapshot
    bool paused;        // that step ran paused
    bool changed;       // the test changed the runner before that step
};
inline Snap Take(CInstance* s) {
    return {Get(s, var::x),         Get(s, var::y),         Get(s, var::loc),       Get(s, var::first_time),
            Get(s, var::sec_spawn_timer), Get(s, var::door), Get(s, var::start_x),  Get(s, var::start_y),
            Get(s, var::dest_x),    Get(s, var::dest_y),    Get(s, var::to_side_x), Get(s, var::to_side_y),
            Get(s, var::spd),       GetGlobal(var::dtr),    script::Paused(), false};
}

// Follows every runner and mote from one of its steps to the next (what a
// step left is what the next step finds) and checks each move against the
// rules; counts what went wrong by kind, with the first case of each.
struct SparkWatch {
    std::map<int32_t, Snap> runners;
    struct Mote {
        double x, y, dir, base, spd, dt;
        int32_t steps = 0;  // unpaused steps it has taken
        bool paused = false;
    };
    std::map<int32_t, Mote> motes;
    std::set<std::pair<double, double>> dests;  // every runner's destination
    std::map<std::string, int32_t> good, bad;
    std::map<std::string, std::string> firstBad;
    std::vector<std::pair<int32_t, double>> arrivals;  // runner, door, in the order they arrived
    int32_t spawns = 0, motesMade = 0, moteEnds = 0;
    std::vector<int32_t> ended;  // motes whose animation ended this frame

    // A frame on: every mote whose animation ended is gone.
    void Frame() {
        for (int32_t id : ended) Check("mote gone at its animation's end", !Alive(id), Num(id));
        ended.clear();
    }

    void Check(const std::string& what, bool ok, const std::string& detail) {
        (ok ? good : bad)[what]++;
        if (!ok && !firstBad.count(what)) firstBad[what] = detail;
    }
    void Forget(int32_t id) { runners.erase(id); }
    // A runner the test has changed between its steps: its next step starts
    // from what the test left, which no step made.
    void Retake(double id) {
        if (auto it = runners.find(int32_t(id)); it != runners.end()) it->second.changed = true;
    }

    void RunnerStep(CInstance* s) {
        Snap cur = Take(s);
        auto it = runners.find(s->id);
        if (it != runners.end() && !it->second.changed) Transition(it->second, cur);
        if (!cur.paused && !Near(cur.first, 1) && Ge(cur.loc, cur.spd) && Alive(cur.door))
            arrivals.emplace_back(s->id, cur.door);
        if (Near(cur.first, 0)) dests.insert({cur.dx, cur.dy});
        runners[s->id] = cur;
    }
    static bool Ge(double a, double b) { return !(b - a > 0.00001); }
    void Transition(const Snap& p, const Snap& c) {
        const std::string at = "loc " + Num(p.loc) + " -> " + Num(c.loc);
        const bool same = p.x == c.x && p.y == c.y && p.loc == c.loc && p.timer == c.timer && p.first == c.first;
        if (p.paused) return Check("paused runner stands", same, at);
        if (Near(p.door, -4)) return Check("runner without a door stands", same && Near(c.first, 1), at);
        if (Near(p.first, 1)) {
            Check("first step lays out only", Near(c.first, 0) && c.x == p.x && c.y == p.y && Near(c.loc, 0), at);
            const int32_t door = int32_t(c.door);
            Check("destination beside the door",
                  Alive(c.door) && Near(c.dx, script::GetOf(door, var::x) + 15) &&
                      Near(c.dy, script::GetOf(door, var::y) + 12),
                  Num(c.dx) + " " + Num(c.dy));
            Check("bow", SideFits(c.sx, c.sy, c.dx, c.dy, c.ox, c.oy),
                  Num(c.sx) + " " + Num(c.sy) + " " + Num(c.dx) + " " + Num(c.dy) + ": " + Num(c.ox) + " " + Num(c.oy));
            return;
        }
        Check("time flown", Near(c.loc, p.loc + p.dt), at);
        const auto [ex, ey] = PathAt(c.sx, c.sy, c.dx, c.dy, c.ox, c.oy, c.loc / c.spd);
        Check("on the curve", Near(c.x, ex) && Near(c.y, ey), at + ": " + Num(c.x) + " " + Num(c.y));
        if (p.timer > 0.00001) {
            Check("mote timer counts down", Near(c.timer, p.timer - p.dt), at);
        } else {
            ++spawns;
            Check("mote timer 2 to 4", c.timer == 2 || c.timer == 3 || c.timer == 4, Num(c.timer));
        }
    }

    void MoteStep(CInstance* m) {
        const double x = Get(m, var::x), y = Get(m, var::y), dir = Get(m, var::dir);
        const double dt = GetGlobal(var::dtr);
        const bool paused = script::Paused();
        auto it = motes.find(m->id);
        if (it == motes.end()) {
            ++motesMade;
            const double spd = Get(m, var::spd);
            bool heading = false;
            for (const auto& [dx, dy] : dests) heading = heading || Near(dir, Direction(x, y, dx, dy), 1e-3);
            Check("mote heads for its runner's door", Near(Get(m, var::first_time), 1) && heading, Num(dir));
            Check("mote drift 0.1 to 0.3", spd >= 0.1 - kEps && spd <= 0.3 + kEps, Num(spd));
            Check("mote animates at 0.2", Near(Get(m, var::delta_image_speed), 0.2), "");
            motes[m->id] = Mote{x, y, dir, dir, spd, dt, 0, paused};
            return;
        }
        Mote& o = it->second;
        if (o.paused) {
            Check("paused mote stands", x == o.x && y == o.y && dir == o.dir, "");
        } else if (o.steps == 0) {
            const double j = dir - o.base;
            Check("mote heading jittered on its first step only",
                  x == o.x && y == o.y && Near(j, std::nearbyint(j), 1e-6) && j >= -5 - kEps && j <= 5 + kEps, Num(j));
        } else {
            const double rad = dir * kPi / 180;
            Check("mote drifts", Near(dir, o.dir) && Near(x, o.x + std::cos(rad) * o.spd * o.dt) &&
                                     Near(y, o.y - std::sin(rad) * o.spd * o.dt),
                  Num(x - o.x) + " " + Num(y - o.y));
        }
        if (!o.paused) ++o.steps;
        o.x = x, o.y = y, o.dir = dir, o.dt = dt, o.paused = paused;
    }

    void Lines(controllerstep::StepRun& run) const {
        for (const auto& [what, n] : good)
            run.harness.Report("ok " + what + " = " + (bad.count(what) ? "some" : "all"));
        for (const auto& [what, n] : bad)
            if (!good.count(what)) run.harness.Report("ok " + what + " = none");
        for (const auto& [what, detail] : firstBad) run.harness.Report("first bad " + what + " = " + detail);
    }
};

inline void Watch(controllerstep::StepRun& run, SparkWatch& w) {
    run.harness.WatchEvent(game::event::o_hidden_door_spark_run_Step_0,
                           [&w](CInstance* s, CInstance*) { w.RunnerStep(s); });
    run.harness.WatchEvent(game::event::o_hidden_door_spark_run2_Step_0,
                           [&w](CInstance* s, CInstance*) { w.MoteStep(s); });
    run.harness.WatchScript(game::row::HiddenDoorSparkRun2End, [&w](CInstance* s, CInstance*, int, ScriptValue**) {
        ++w.moteEnds;
        w.motes.erase(s->id);
        w.ended.push_back(s->id);
    });
}

// ---------------------------------------------------------------------------
// Through a hit in a running level

// A player of a running level is hit with two hidden doors, a third hidden
// one that a shot uncovers while the sparks fly, and an open door: the hit
// state sends a runner to each hidden door from where the player stands;
// each waits a step, then flies the bow in 80 units with a mote every 2 to 4;
// all arrive together: the first lights the glitter at its door with
// (10 + moss) s, the second winds it to (12 + moss) s and opens its own
// door's window too, the uncovered one's runner just goes. When the
// countdown is out the glitter goes at its loop's end and closes its own
// door only.
TEST(HiddenDoorSparks, AHitSendsRunnersAlongTheirBowsAndTheirArrivalOpensTheHiddenDoorsWindows) {
    for (double dtr : {1.0, 2.0}) {
        runstatetest::LevelRun run;
        *run.dtr = dtr;
        if (dtr == 2) run.harness.SetStepTime(1000000 / 30);
        SparkWatch w;
        Watch(run, w);
        constexpr double kMoss = 3;
        constexpr int32_t kHit = 5;
        double doorA = -4, doorB = -4, doorC = -4, doorD = -4, glitter = -4;
        int32_t arrivedAt = -1, alarmAt = -1, litFrames = 0;
        bool reported = false, shortened = false;
        const auto name = [&](double d) {
            return d == doorA ? "A" : d == doorB ? "B" : d == doorC ? "C" : d == doorD ? "D" : "?";
        };
        const auto ready = [&run] {
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            Set(p, var::player_ready_to_fight, 1);
            Set(p, var::jump_in_door, 0);
            Set(p, var::player_freeze, 0);
        };
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            runstatetest::AtRestInMoveState(p, 200, 200);
            Set(p, var::player_lives, 3);
            Set(p, var::player_lives_max, 3);
            SetGlobal(var::inv_sparkly_moss, kMoss);
            doorA = MakeDoor(c, kHidden, 185, 40);   // straight above the player
            doorB = MakeDoor(c, kHidden, 400, 170);  // off to the side
            doorC = MakeDoor(c, kHidden, 40, 40);
            doorD = MakeDoor(c, kPlain, 300, 40);
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            w.Frame();
            ready();
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            if (frame == kHit) {
                script::ScriptReal(c, c, game::row::HitPlayer, p->id, 1, 5, 0.5, 60, -1, -1, -1, -1);
                return;
            }
            if (frame == kHit + 2) {
                std::string runners;
                for (int32_t id : gameharness::LiveInstances(kRunner)) {
                    CInstance* r = Find(id);
                    runners += std::string(" ") + name(Get(r, var::door)) +
                               (Near(Get(r, var::depth), -999) ? "" : " depth?");
                }
                run.harness.Report("runners =" + runners);
            }
            // A shot uncovers door C while its runner flies.
            if (frame == kHit + 20) Set(Find(doorC), var::hidden, 0);
            const std::vector<int32_t> glitters = gameharness::LiveInstances(kGlitter);
            if (arrivedAt < 0 && !glitters.empty()) {
                arrivedAt = frame;
                CInstance* g = Find(glitters[0]);
                glitter = g->id;
                const double d = Get(g, var::door);
                CInstance* gd = Find(d);
                run.harness.Report("glitters = " + Num(double(glitters.size())));
                run.harness.Report("runners left = " + Num(double(gameharness::LiveInstances(kRunner).size())));
                std::string order;
                for (const auto& a : w.arrivals) order += std::string(" ") + name(a.second);
                run.harness.Report("arrived =" + order);
                run.harness.Report(std::string("glitter door = ") + name(d));
                run.harness.Report("glitter place = " + Num(Get(g, var::x) - Get(gd, var::x)) + " " +
                                   Num(Get(g, var::y) - Get(gd, var::y)) + " depth " +
                                   Num(Get(g, var::depth) - Get(gd, var::depth)));
                // Its own End Step has counted one step down.
                run.harness.Report("countdown = " + Num(Get(g, var::delta_alarm, 0) + dtr));
                run.harness.Report("can_unhide = " + Num(script::GetOf(int32_t(doorA), var::can_unhide)) + " " +
                                   Num(script::GetOf(int32_t(doorB), var::can_unhide)) + " " +
                                   Num(script::GetOf(int32_t(doorC), var::can_unhide)) + " " +
                                   Num(script::GetOf(int32_t(doorD), var::can_unhide)));
            }
            CInstance* g = Find(glitter);
            if (g) ++litFrames;
            // The wait is (12 + moss) s; the test cuts it short a few steps on.
            if (g && !shortened && frame == arrivedAt + 3) {
                shortened = true;
                Set(g, var::delta_alarm, 2 * dtr, 0);
            }
            if (g && alarmAt < 0 && Near(Get(g, var::can_disappear), 1)) alarmAt = frame;
            if (!g && arrivedAt >= 0 && !reported) {
                reported = true;
                run.harness.Report("countdown out after = " + Num(alarmAt - (arrivedAt + 3)));
                run.harness.Report("windows after = " + Num(script::GetOf(int32_t(doorA), var::can_unhide)) + " " +
                                   Num(script::GetOf(int32_t(doorB), var::can_unhide)));
                run.harness.Report("doors still hidden = " + Num(script::GetOf(int32_t(doorA), var::hidden)) + " " +
                                   Num(script::GetOf(int32_t(doorB), var::hidden)));
                w.Lines(run);
                run.harness.Report("motes made = " + Num(w.motesMade) + " of " + Num(w.spawns));
            }
        };
        run.harness.WatchScript(game::row::HiddenDoorSparkEnd, [&](CInstance* s, CInstance*, int, ScriptValue**) {
            if (s->id != glitter) return;
            run.harness.Report(std::string("loop end, can_disappear = ") + Num(Get(s, var::can_disappear)) +
                               ", frame " + Num(Get(s, var::image_index)));
        });
        // Hit, lay-out step, the flight, the arrival, the countdown cut short
        // and up to one whole loop of the glitter.
        const int32_t frames = kHit + 4 + int32_t(std::ceil(kFlight / dtr)) + 6 +
                               int32_t(std::ceil(kGlitterFrames / 0.2 / dtr)) + 2;
        const auto lines = controllerstep::Lines(run.Run(frames));
        const auto at = [&lines](const std::string& k) { return lines.count(k) ? lines.at(k) : "missing"; };
        EXPECT_EQ(at("runners"), "A B C") << dtr;
        EXPECT_EQ(at("glitters"), "1") << dtr;
        EXPECT_EQ(at("runners left"), "0") << dtr;
        EXPECT_EQ(at("arrived"), "A B C") << dtr;
        EXPECT_EQ(at("glitter door"), "A") << dtr;
        EXPECT_EQ(at("glitter place"), "15 12 depth -1") << dtr;
        EXPECT_EQ(at("countdown"), Num((12 + kMoss) * kQf)) << dtr;
        EXPECT_EQ(at("can_unhide"), "1 1 0 0") << dtr;
        // The alarm of 2 × dtr fires on the second End Step after the cut.
        EXPECT_EQ(at("countdown out after"), "2") << dtr;
        EXPECT_EQ(at("windows after"), "0 1") << dtr;
        EXPECT_EQ(at("doors still hidden"), "1 1") << dtr;
        for (const char* k : {"first step lays out only", "destination beside the door", "bow", "time flown",
                              "on the curve", "mote timer counts down", "mote timer 2 to 4",
                              "mote heads for its runner's door", "mote drift 0.1 to 0.3", "mote animates at 0.2",
                              "mote heading jittered on its first step only", "mote drifts",
                              "mote gone at its animation's end"})
            EXPECT_EQ(at(std::string("ok ") + k), "all")
                << k << " dtr " << dtr << " " << at(std::string("first bad ") + k);
        // Every mote that came was due by its runner's timer, and none other.
        const std::string made = at("motes made");
        const int32_t n = std::atoi(made.c_str());
        EXPECT_EQ(made, Num(n) + " of " + Num(n)) << dtr;
        EXPECT_GT(n, 0) << dtr;
        // The glitter went out at the end of a loop, the first after its countdown.
        EXPECT_NE(run.harness.report.find("loop end, can_disappear = 1"), std::string::npos) << run.harness.report;
        EXPECT_EQ(run.harness.report.find("loop end, can_disappear = 0"), std::string::npos) << run.harness.report;
        EXPECT_LE(litFrames, 3 + 2 + int32_t(std::ceil(kGlitterFrames / 0.2 / dtr)) + 1) << dtr;
    }
}

// ---------------------------------------------------------------------------
// Arrivals one by one

// Runners made as the hit state makes them, each cut short after it laid out
// its path so that it arrives a few steps on: one whose door was never set
// stands; one whose door goes is gone on its next step; the first arrival at
// a hidden door lights a glitter for (10 + moss) s that loops while its
// countdown runs; a later one winds it to (12 + moss) s and opens its own
// door, even after the countdown is out, when the glitter still goes at its
// loop's end; a runner whose door was uncovered meanwhile changes nothing;
// a pause holds runners, motes and the glitter.
struct ArrivalCase {
    double dtr, moss;
};

TEST(HiddenDoorSparks, ArrivalsLightWindUpOrLeaveTheGlitterAndAPauseHoldsThemAll) {
    for (const ArrivalCase k : {ArrivalCase{1, 0}, ArrivalCase{2, 3}}) {
        const double dtr = k.dtr;
        runstatetest::LevelRun run;
        *run.dtr = dtr;
        if (dtr == 2) run.harness.SetStepTime(1000000 / 30);
        SparkWatch w;
        Watch(run, w);
        double h1 = -4, h2 = -4, h3 = -4, gone = -4, r0 = -4, r1 = -4, r2 = -4, r3 = -4, r4 = -4, r5 = -4;
        double glitter = -4;
        std::set<double> cut;  // runners already cut short
        int32_t loopEnds0 = 0, loopEnds1 = 0, pauseAt = -1, r3Gone = -1;
        double heldAlarm = 0, heldFrame = 0;
        std::map<std::string, bool> said;
        const auto once = [&said](const std::string& key) { return !said[key] && (said[key] = true); };
        const auto report = [&run](const std::string& key, const std::string& value) {
            run.harness.Report(key + " = " + value);
        };
        const auto unhide = [](double d) { return Num(script::GetOf(int32_t(d), var::can_unhide)); };
        // A runner that has laid out its path is cut short to arrive after `left` more units.
        const auto cutShort = [&](double id, double left) {
            CInstance* r = Find(id);
            if (!r || cut.count(id) || !Near(Get(r, var::first_time), 0)) return false;
            cut.insert(id);
            Set(r, var::loc, kFlight - left);
            w.Retake(id);
            return true;
        };
        run.setUp = [&](int32_t, CInstance* c) {
            SetGlobal(var::inv_sparkly_moss, k.moss);
            h1 = MakeDoor(c, kHidden, 100, 40);
            h2 = MakeDoor(c, kHidden, 300, 40);
            h3 = MakeDoor(c, kHidden, 420, 40);
            gone = MakeDoor(c, kHidden, 40, 150);
            r0 = MakeRunner(c, 50, 220, -4);
            r1 = MakeRunner(c, 60, 220, gone);
            r2 = MakeRunner(c, 100, 220, h1);
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            w.Frame();
            CInstance* g = Find(glitter);
            cutShort(r2, 3 * dtr);
            if (frame == run.enterFrame + 2) {
                script::BuiltinReal(c, c, builtin::instance_destroy, gone);
                w.Forget(int32_t(r1));
            }
            if (frame == run.enterFrame + 3) report("runner of a gone door", Alive(r1) ? "flying" : "gone");
            const std::vector<int32_t> glitters = gameharness::LiveInstances(kGlitter);
            if (glitter < 0 && !glitters.empty()) {
                g = Find(glitters[0]);
                glitter = g->id;
                report("lit at", std::string(Near(Get(g, var::door), h1) ? "h1" : "?") + " " +
                                     Num(Get(g, var::x) - script::GetOf(int32_t(h1), var::x)) + " " +
                                     Num(Get(g, var::y) - script::GetOf(int32_t(h1), var::y)));
                report("new countdown", Num(Get(g, var::delta_alarm, 0) + dtr));
                report("windows lit", unhide(h1) + " " + unhide(h2));
            }
            // Loops on while its countdown runs; then another runner, paused half-way.
            if (loopEnds0 >= 1 && r3 < 0) {
                report("loops while counting", Alive(glitter) ? "alive" : "gone");
                r3 = MakeRunner(c, 300, 220, h2);
            }
            if (cutShort(r3, kFlight / 2)) pauseAt = frame + 8;
            if (g && frame == pauseAt) {
                heldAlarm = Get(g, var::delta_alarm, 0);
                heldFrame = Get(g, var::image_index);
                report("motes while paused", Num(double(gameharness::LiveInstances(kMote).size() > 0)));
            }
            if (pauseAt >= 0 && frame >= pauseAt && frame < pauseAt + 3) SetGlobal(var::paused, 1);
            if (frame == pauseAt + 3) SetGlobal(var::paused, 0);
            // Three paused frames and one unpaused: the countdown ran one step;
            // the picture only took the step its speed was set for before the pause.
            if (g && frame == pauseAt + 4) {
                const double moved = std::fmod(Get(g, var::image_index) - heldFrame + kGlitterFrames, kGlitterFrames);
                report("glitter over the pause", Num(heldAlarm - Get(g, var::delta_alarm, 0)) + " " +
                                                     Num(std::nearbyint(moved * 1000) / 1000));
                CInstance* r = Find(r3);
                if (r) Set(r, var::loc, kFlight - 2 * dtr);
                w.Retake(r3);
            }
            if (r3 >= 0 && !Alive(r3) && r3Gone < 0 && g) {
                r3Gone = frame;
                report("wound up", Num(Get(g, var::delta_alarm, 0) + dtr) + ", glitters " +
                                       Num(double(glitters.size())) + ", windows " + unhide(h1) + " " + unhide(h2));
                // The countdown runs out on this step; a runner comes after it.
                Set(g, var::delta_alarm, dtr / 2, 0);
                Set(g, var::image_index, 0);
                r4 = MakeRunner(c, 300, 220, h2);
            }
            cutShort(r4, dtr);
            if (r4 >= 0 && !Alive(r4) && g && once("expired"))
                report("after the countdown", Num(Get(g, var::delta_alarm, 0) + dtr) + ", can_disappear " +
                                                  Num(Get(g, var::can_disappear)));
            if (glitter >= 0 && !g && once("out")) {
                report("out", "loop ends " + Num(loopEnds0) + " " + Num(loopEnds1) + ", windows " + unhide(h1) + " " +
                                  unhide(h2));
                r5 = MakeRunner(c, 420, 220, h3);
            }
            if (cutShort(r5, 3 * dtr)) Set(Find(h3), var::hidden, 0);
            if (r5 >= 0 && !Alive(r5) && once("uncovered")) {
                report("uncovered door", "glitters " + Num(double(glitters.size())) + ", window " + unhide(h3));
                CInstance* s = Find(r0);
                report("runner without a door", s ? Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " loc " +
                                                        Num(Get(s, var::loc)) + " first " + Num(Get(s, var::first_time))
                                                  : "gone");
                w.Lines(run);
            }
        };
        run.harness.WatchScript(game::row::HiddenDoorSparkEnd, [&](CInstance* s, CInstance*, int, ScriptValue**) {
            if (s->id != glitter) return;
            (Near(Get(s, var::can_disappear), 1) ? loopEnds1 : loopEnds0)++;
        });
        const int32_t loop = int32_t(std::ceil(kGlitterFrames / 0.2 / dtr));
        const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 12 + 2 * loop + 24));
        const auto at = [&lines](const std::string& key) { return lines.count(key) ? lines.at(key) : "missing"; };
        const std::string why = "dtr " + Num(dtr) + "\n" + run.harness.report;
        EXPECT_EQ(at("runner of a gone door"), "gone") << why;
        EXPECT_EQ(at("lit at"), "h1 15 12") << why;
        EXPECT_EQ(at("new countdown"), Num((10 + k.moss) * kQf)) << why;
        EXPECT_EQ(at("windows lit"), "1 0") << why;
        EXPECT_EQ(at("loops while counting"), "alive") << why;
        EXPECT_EQ(at("motes while paused"), "1") << why;
        EXPECT_EQ(at("glitter over the pause"), Num(dtr) + " " + Num(0.2 * dtr)) << why;
        EXPECT_EQ(at("wound up"), Num((12 + k.moss) * kQf) + ", glitters 1, windows 1 1") << why;
        EXPECT_EQ(at("after the countdown"), Num((12 + k.moss) * kQf) + ", can_disappear 1") << why;
        EXPECT_EQ(at("out"), "loop ends 1 1, windows 0 1") << why;
        EXPECT_EQ(at("uncovered door"), "glitters 0, window 0") << why;
        EXPECT_EQ(at("runner without a door"), "50 220 loc 0 first 1") << why;
        for (const char* key : {"first step lays out only", "destination beside the door", "bow", "time flown",
                                "on the curve", "paused runner stands", "runner without a door stands",
                                "mote heads for its runner's door", "mote drifts", "paused mote stands"})
            EXPECT_EQ(at(std::string("ok ") + key), "all") << key << " " << at(std::string("first bad ") + key) << why;
    }
}

// ---------------------------------------------------------------------------
// The training book's cue

// The engine's irandom with the book's roll forced once: 3 doubles the bullet.
struct BookRoll {
    std::vector<double> forced;
    BuiltinRoutine original = nullptr;
};
inline BookRoll g_roll;
inline void RolledIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!g_roll.forced.empty()) {
        result.SetReal(g_roll.forced.front());
        g_roll.forced.erase(g_roll.forced.begin());
        return;
    }
    g_roll.original(result, self, other, argc, args);
}

// A pistol shot of a player holding the book, its bullet doubled, puts a
// cue on the player's muzzle flash; a second cue sits on a flash that goes
// early. On every unpaused step a cue stands where its flash stood when the
// cue stepped, keeps the angle it was given however the flash turns, and
// goes when its animation ends; with its flash gone it stays put; paused,
// it neither follows nor animates, and it catches up on the first step after.
TEST(TrainingBookCue, ACueRidesOnItsFlashUntilItsAnimationEndsAndStaysPutWhenTheFlashGoes) {
    for (double dtr : {1.0, 2.0}) {
        runstatetest::LevelRun run;
        *run.dtr = dtr;
        if (dtr == 2) run.harness.SetStepTime(1000000 / 30);
        struct Seen {
            double x, y, frame, flashX, flashY;
            bool ownerAlive, paused;
            bool afterPause;  // the step before this one was paused
        };
        std::map<int32_t, Seen> seen;
        std::map<std::string, int32_t> good, bad;
        std::map<std::string, std::string> firstBad;
        const auto check = [&](const std::string& what, bool ok, const std::string& detail) {
            (ok ? good : bad)[what]++;
            if (!ok && !firstBad.count(what)) firstBad[what] = detail;
        };
        double shotCue = -4, earlyCue = -4, earlyFlash = -4, flash = -4;
        double shotAngle = 0, endsSeen = 0, goneAfterEnd = 0;
        std::vector<int32_t> ended;
        constexpr int32_t kFirst = 4, kDropFlash = kFirst + 3, kPause = kFirst + 6;
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            CInstance* f = playerstatestest::Of(p, var::gun_flash);
            CInstance* gun = playerstatestest::Arm(p, 0);
            if (!f || !gun) return;
            flash = f->id;
            Set(gun, var::muzzle_flash, 1);
            SetGlobal(var::inv_training_book, 1, 0);
            Set(f, var::delta_image_speed, 0.25);
            controllerstep::Replace("irandom", RolledIrandom, &g_roll.original);
            g_roll.forced = {3};
            playerstatestest::FireSections(p);
            g_roll.forced.clear();
            Set(p, var::key_fire, 0);
            const std::vector<int32_t> cues = gameharness::LiveInstances(kCue);
            shotCue = cues.size() == 1 ? cues[0] : -4;
            if (CInstance* q = Find(shotCue)) shotAngle = Get(q, var::image_angle);
            run.harness.Report("shot cue = " + Num(double(cues.size())) + " owner " +
                               (Find(shotCue) && Get(Find(shotCue), var::owner) == flash ? "the flash" : "?"));
            // A flash of its own for the second cue, made as the shot makes its cue.
            earlyFlash = Make(c, kFlash, 300, 100, -20);
            if (CInstance* e = Find(earlyFlash)) {
                Set(e, var::image_angle, 45);
                Set(e, var::delta_image_speed, 0.2);
                earlyCue = Make(c, kCue, 300, 100, -21);
                if (CInstance* q = Find(earlyCue)) {
                    Set(q, var::owner, earlyFlash);
                    Set(q, var::image_angle, 45);
                    Set(q, var::delta_image_speed, 0.2);
                }
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            for (int32_t id : ended) goneAfterEnd += Alive(id) ? 0 : 1;
            ended.clear();
            if (frame < kFirst) return;
            // The flashes move and turn every frame; the early one goes.
            for (double id : {flash, earlyFlash})
                if (CInstance* f = Find(id)) {
                    Set(f, var::x, Get(f, var::x) + 3);
                    Set(f, var::y, Get(f, var::y) - 2);
                    Set(f, var::image_angle, Get(f, var::image_angle) + 10);
                }
            if (frame == kDropFlash) script::BuiltinReal(c, c, builtin::instance_destroy, earlyFlash);
            SetGlobal(var::paused, frame >= kPause && frame < kPause + 3 ? 1 : 0);
        };
        run.harness.WatchEvent(game::event::o_training_book_cue_Step_0, [&](CInstance* s, CInstance*) {
            const double owner = Get(s, var::owner);
            CInstance* f = Alive(owner) ? Find(owner) : nullptr;
            Seen now{Get(s, var::x), Get(s, var::y), Get(s, var::image_index), f ? Get(f, var::x) : 0,
                           f ? Get(f, var::y) : 0, f != nullptr, script::Paused(), false};
            auto it = seen.find(s->id);
            if (it != seen.end()) now.afterPause = it->second.paused && !now.paused;
            if (it != seen.end()) {
                const Seen& p = it->second;
                const std::string at = Num(now.x) + " " + Num(now.y);
                if (p.paused)
                    check("paused cue stands still", now.x == p.x && now.y == p.y && now.frame == p.frame, at);
                else if (p.ownerAlive)
                    check("cue on its flash", Near(now.x, p.flashX) && Near(now.y, p.flashY), at);
                else
                    check("cue without its flash stays", now.x == p.x && now.y == p.y, at);
                if (!p.paused) check("cue animates", !Near(now.frame, p.frame), Num(now.frame));
                // The first step after the pause jumps from where the pause left
                // the cue to where the flash has gone meanwhile.
                if (p.afterPause && p.ownerAlive)
                    check("caught up after the pause", Near(now.x, p.flashX) && !Near(p.x, p.flashX), at);
            }
            seen[s->id] = now;
            const double want = s->id == shotCue ? shotAngle : 45;
            check("cue keeps its angle", Near(Get(s, var::image_angle), want), Num(Get(s, var::image_angle)));
        });
        run.harness.WatchScript(game::row::AnimationEnd, [&](CInstance* s, CInstance*, int, ScriptValue**) {
            if (s->objectIndex != kCue) return;
            ++endsSeen;
            ended.push_back(s->id);
        });
        const auto report = [&run, &good, &bad, &firstBad] {
            for (const auto& [what, n] : good)
                run.harness.Report("ok " + what + " = " + (bad.count(what) ? "some" : "all"));
            for (const auto& [what, n] : bad)
                if (!good.count(what)) run.harness.Report("ok " + what + " = none");
            for (const auto& [what, detail] : firstBad) run.harness.Report("first bad " + what + " = " + detail);
        };
        // Both cues play 6 frames at 0.2 or 0.25 a unit, three of those frames paused.
        const int32_t frames = kFirst + 3 + int32_t(std::ceil(6 / 0.2 / dtr)) + 3;
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame != frames - 1) return;
            report();
            run.harness.Report("cues left = " + Num(double(gameharness::LiveInstances(kCue).size())) + ", ends " +
                               Num(endsSeen) + ", gone after their end " + Num(goneAfterEnd));
        };
        const auto lines = controllerstep::Lines(run.Run(frames));
        const auto at = [&lines](const std::string& key) { return lines.count(key) ? lines.at(key) : "missing"; };
        const std::string why = "dtr " + Num(dtr) + "\n" + run.harness.report;
        EXPECT_EQ(at("shot cue"), "1 owner the flash") << why;
        for (const char* key : {"cue on its flash", "cue without its flash stays", "paused cue stands still",
                                "caught up after the pause", "cue animates", "cue keeps its angle"})
            EXPECT_EQ(at(std::string("ok ") + key), "all") << key << " " << at(std::string("first bad ") + key) << why;
        EXPECT_EQ(at("cues left"), "0, ends 2, gone after their end 2") << why;
    }
}

}  // namespace props_sparks
