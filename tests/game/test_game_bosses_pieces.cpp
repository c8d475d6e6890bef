// The swamp boss's spit and remains and the graveyard boss's pieces in a
// running level, made as the bosses make them: zit balls that fly their arc
// and hatch a walker, goo drops that leave spots and body parts, the splashes,
// and the graveyard boss's sliding parts and bouncing shards, at one and two
// reference steps a frame and under the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"

namespace boss_pieces {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kZitBall = 667;          // o_swamp_boss_zit_ball
constexpr int32_t kZitShadow = 668;        // o_swamp_boss_zit_ball_shadow
constexpr int32_t kDrop = 669;             // o_swamp_boss_drop
constexpr int32_t kLightSpot = 670;        // o_swamp_boss_light_spot
constexpr int32_t kDarkSpot = 671;         // o_swamp_boss_dark_spot
constexpr int32_t kDieSplash = 672;        // o_swamp_boss_die_splash
constexpr int32_t kBodyPart = 673;         // o_swamp_boss_body_part
constexpr int32_t kBodyPartShadow = 674;   // o_swamp_boss_body_part_shadow
constexpr int32_t kGravePart = 682;        // o_graveyard_boss_part
constexpr int32_t kGravePartShadow = 624;  // o_graveyard_boss_part_shadow
constexpr int32_t kShard = 684;            // o_graveyard_boss_explosion_part
constexpr int32_t kSpash = 685;            // o_graveyard_boss_spash
constexpr int32_t kBoss = 770;             // o_Boss
constexpr int32_t kEnemy = 652;            // o_Enemy
constexpr int32_t kSmoke = 830;            // o_smoke
constexpr double kLoadingState = 1211;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

inline CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
inline double Make(CInstance* by, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}
inline double Arg(int argc, ScriptValue** args, int i) {
    return argc > i && args[i] ? ScriptValue_ToReal(*args[i]) : -99999;
}
inline double SpriteNamed(CInstance* by, const std::string& name) {
    return script::BuiltinReal(by, by, builtin::asset_get_index, name.c_str());
}
inline std::string Text(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? "missing" : it->second;
}
inline bool Near(double a, double b, double eps = 1e-6) { return std::fabs(a - b) <= eps; }
// Positions are kept in single precision and the frame time of a step is
// within a few millionths of its nominal one.
constexpr double kSlack = 1e-3;
inline double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
inline double LengthdirX(double len, double dir) { return len * std::cos(dir * M_PI / 180); }
inline double LengthdirY(double len, double dir) { return -len * std::sin(dir * M_PI / 180); }

// How a run is timed: the frame time, and frames under the pause.
struct Timing {
    bool halfSpeed = false;
    int32_t pauseFrom = -1, pauseTo = -1;  // frames after entry, global paused 1 in [from, to)
    double Dtr() const { return halfSpeed ? 2 : 1; }
};
inline void Time(runstatetest::LevelRun& run, const Timing& t) {
    if (!t.halfSpeed) return;
    run.harness.SetStepTime(kHalfSpeedStep);
    *run.dtr = 2;
}
inline bool PausedAt(const Timing& t, int32_t sinceEntry) { return sinceEntry >= t.pauseFrom && sinceEntry < t.pauseTo; }

// A failed check of a run, kept for its report line.
struct Checks {
    std::map<std::string, std::string> wrong;
    void Expect(bool ok, const std::string& key, const std::string& detail) {
        if (!ok && !wrong.count(key)) wrong[key] = detail;
    }
    void Report(gameharness::GameHarness& h, const std::vector<std::string>& keys) const {
        for (const std::string& k : keys) h.Report(k + " = " + (wrong.count(k) ? "wrong " + wrong.at(k) : "ok"));
    }
};

// ---------------------------------------------------------------------------
// Zit balls

// A ball as the attack state spits it: its place, depth 0, its direction and
// a drawn angle.
struct Spit {
    const char* name;
    double x, y, dir;
};
// Near: the landing point lies under 60 px from (272, 192), the flight is n.
// Away: 70 px from it aimed away, n - 65 (backwards). Far towards: 128 px
// from it aimed at it, a landing point 68-78 px off: n + 5 - 128.
constexpr Spit kSpits[] = {{"near", 252, 192, 0}, {"near down", 272, 100, 270}, {"away", 342, 192, 0},
                           {"far towards", 400, 192, 180}};

struct BallSeen {
    double id = -1, shadow = -1;
    double dist = 0, spd = 0, startX = 0, startY = 0, n = -1;
    int32_t made = -1, landed = -1;
    double lastX = 0, lastY = 0, lastRealY = 0, lastUpY = 0, lastUpSpd = 0, lastAngle = 0;
    bool fell = false;
    int32_t flights = 0;  // steps of flight seen so far
    std::string create, plan;
};

// The landing rule, called straight on balls in mid-fall: (up_y, up_spd, dtr)
// -> landed?, the height after.
struct FallCase {
    double upY, upSpd, dtr;
};
constexpr FallCase kFalls[] = {{3, 3, 1}, {3.1, 3, 1}, {3, 1.5, 2}, {3, 1.4, 2}, {0.5, 0.4, 1}};

inline std::map<std::string, std::string> ZitRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 100;
    struct Seen {
        std::vector<BallSeen> balls;
        std::unique_ptr<playertest::SpawnAsGenerator> generator;
        int32_t entry = -1;
        std::vector<int32_t> soundFrames;
        std::set<double> sounds;
        bool soundArgs = true;
        Checks checks;
        std::string falls;
        double countBefore = 0;
    };
    Seen seen;
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                ScriptValue** args) {
        if (!self || self->objectIndex != kZitBall || run.harness.FramesStarted() - 1 <= seen.entry) return;
        seen.soundFrames.push_back(run.harness.FramesStarted() - 1);
        seen.sounds.insert(Arg(argc, args, 0));
        if (Arg(argc, args, 1) != 13 || Arg(argc, args, 2) != 0 || Arg(argc, args, 3) != -1) seen.soundArgs = false;
    });
    run.setUp = [&seen](int32_t frame, CInstance* c) {
        seen.entry = frame;
        // The level's generator names some other kind: the ball names its own.
        seen.generator = std::make_unique<playertest::SpawnAsGenerator>();
        if (seen.generator->generator) Set(seen.generator->generator, var::enemy_type, 5);
        // The landing rule, on balls already falling over their landing point.
        const double dtrBefore = GetGlobal(var::dtr);
        for (const FallCase& f : kFalls) {
            CInstance* b = Find(Make(c, kZitBall, 100, 100, 0));
            if (!b) continue;
            Set(b, var::first_time, 1);
            for (const VariableRefEntry* v : {&var::dist, &var::dist_spd, &var::spd}) Set(b, *v, 0);
            Set(b, var::dist_x, 100);
            Set(b, var::dist_y, 115);
            Set(b, var::up_y, f.upY);
            Set(b, var::up_spd, f.upSpd);
            SetGlobal(var::dtr, f.dtr);
            const double enemies = GetGlobal(var::enemies_count);
            const double shadow = Get(b, var::shadow);
            script::ScriptReal(b, b, game::row::SwampBossZitBall);
            const bool gone = !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, b->id));
            const bool shadowGone = !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, shadow));
            seen.falls += Num(f.upY) + "/" + Num(f.upSpd) + "/" + Num(f.dtr) + ":" + (gone ? "landed" : "falls") +
                          " up " + Num(Get(b, var::up_y)) + " +" + Num(GetGlobal(var::enemies_count) - enemies) +
                          (shadowGone ? " shadow gone" : "") + "; ";
            if (!gone) {
                script::BuiltinReal(c, c, builtin::instance_destroy, shadow);
                script::BuiltinReal(b, b, builtin::instance_destroy);
            }
        }
        SetGlobal(var::dtr, dtrBefore);
        seen.countBefore = GetGlobal(var::enemies_count);
        for (const Spit& s : kSpits) {
            BallSeen ball;
            ball.made = frame;
            ball.id = Make(c, kZitBall, s.x, s.y, 0);
            CInstance* b = Find(ball.id);
            if (!b) continue;
            Set(b, var::dir, s.dir);
            Set(b, var::image_angle, 40);
            ball.shadow = Get(b, var::shadow);
            CInstance* sh = Find(ball.shadow);
            const double rot = Get(b, var::rot_spd);
            const bool spin = (rot >= 1 && rot <= 10) || (rot >= -10 && rot <= -1);
            ball.create = Num(Get(b, var::real_y) - s.y) + " " + Num(Get(b, var::up_y)) + " " +
                          Num(Get(b, var::up_spd)) + " " + Num(Get(b, var::image_xscale)) + " " +
                          Num(Get(b, var::depth) + s.y) + " shadow " +
                          (sh ? Num(Get(sh, var::x) - s.x) + " " + Num(Get(sh, var::y) - s.y) : "none") + " spin " +
                          (spin ? "ok" : Num(rot)) + " first " + Num(Get(b, var::first_time));
            ball.startX = s.x;
            ball.startY = s.y + 15;
            seen.balls.push_back(ball);
        }
    };
    run.beforeStep = [&run, &seen, timing, d](int32_t frame, CInstance*) {
        if (seen.entry < 0) return;
        const int32_t since = frame - seen.entry;
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        for (size_t k = 0; k < seen.balls.size(); ++k) {
            BallSeen& ball = seen.balls[k];
            const std::string name = kSpits[k].name;
            CInstance* b = Find(ball.id);
            if (!b || ball.landed >= 0) continue;
            const bool pausedLast = PausedAt(timing, since - 1);
            const double x = Get(b, var::x), realY = Get(b, var::real_y), upY = Get(b, var::up_y);
            const double upSpd = Get(b, var::up_spd), angle = Get(b, var::image_angle);
            if (since == 1) {
                // The first step planned the flight and did nothing else.
                ball.dist = Get(b, var::dist);
                ball.spd = Get(b, var::spd);
                const double ratio = ball.dist != 0 ? ball.spd / ball.dist : 0;
                ball.plan = Num(Get(b, var::first_time)) + " scale " + Num(Get(b, var::image_xscale)) + " moved " +
                            Num(Distance(x, realY, kSpits[k].x, kSpits[k].y + 15) + std::fabs(upY - 15)) +
                            " angle " + Num(angle) + " speed " + (ratio >= 0.015 && ratio <= 0.018 ? "ok" : Num(ratio));
                const double dir = kSpits[k].dir;
                run.harness.Report(name + " dist = " + Num(ball.dist));
                seen.checks.Expect(Near(Get(b, var::dist_x), kSpits[k].x + LengthdirX(ball.dist, dir), kSlack) &&
                                       Near(Get(b, var::dist_y), kSpits[k].y + 15 + LengthdirY(ball.dist, dir), kSlack),
                                   "landing point", name);
                seen.checks.Expect(Near(Get(b, var::dist_spd), std::fabs(ball.spd), kSlack), "landing point",
                                   name + " dist_spd");
            } else if (since > 1 && pausedLast) {
                seen.checks.Expect(x == ball.lastX && realY == ball.lastRealY && upY == ball.lastUpY &&
                                       upSpd == ball.lastUpSpd && angle == ball.lastAngle,
                                   "pause", name + " at " + Num(since));
            } else if (since > 1) {
                ++ball.flights;
                // One step of flight: along dir by spd × dtr, or snapped onto
                // the landing point; rising then falling by height alone.
                const double dx = LengthdirX(ball.spd * d, kSpits[k].dir), dy = LengthdirY(ball.spd * d, kSpits[k].dir);
                const double distX = Get(b, var::dist_x), distY = Get(b, var::dist_y);
                const bool snapped = Near(x, distX, kSlack) && Near(realY, distY, kSlack);
                seen.checks.Expect(snapped || (Near(x, ball.lastX + dx, kSlack) && Near(realY, ball.lastRealY + dy, kSlack)),
                                   "ground", name + " at " + Num(since) + " " + Num(x) + " " + Num(ball.lastX) + " " + Num(dx) + " " + Num(realY) + " " + Num(ball.lastRealY) + " " + Num(dy));
                const bool falling = ball.dist * 0.5 <= Distance(ball.startX, ball.startY, x, realY) + 1e-5;
                if (falling) {
                    ball.fell = true;
                    seen.checks.Expect(Near(upY, ball.lastUpY - ball.lastUpSpd * d, kSlack) &&
                                           Near(upSpd, ball.lastUpSpd * std::pow(1.1, d), kSlack),
                                       "height", name + " fall at " + Num(since));
                } else {
                    seen.checks.Expect(!ball.fell && Near(upY, ball.lastUpY + ball.lastUpSpd * d, kSlack),
                                       "height", name + " rise at " + Num(since) + " " + Num(upY) + " " + Num(ball.lastUpY) + " " + Num(ball.lastUpSpd));
                }
                seen.checks.Expect(Near(angle, ball.lastAngle + Get(b, var::rot_spd) * d, kSlack), "spin",
                                   name + " at " + Num(since));
            }
            if (since >= 1) {
                seen.checks.Expect(Near(Get(b, var::y), realY - upY, kSlack) &&
                                       (since < 2 || Near(Get(b, var::depth), -ball.lastRealY, kSlack)),
                                   "drawn", name + " at " + Num(since));
                if (ball.flights > 0)
                    if (CInstance* sh = Find(ball.shadow)) {
                        const double scale = upY <= 1 ? 1 : 0.5 + (0.5 - 0.007 * upY);
                        seen.checks.Expect(Near(Get(sh, var::x), x, kSlack) && Near(Get(sh, var::y), realY, kSlack) &&
                                               Near(Get(sh, var::image_xscale), scale, kSlack) &&
                                               Near(Get(sh, var::image_yscale), scale, kSlack),
                                           "shadow", name + " at " + Num(since) + " " + Num(Get(sh, var::x) - x) + " " +
                                               Num(Get(sh, var::y) - realY) + " " + Num(Get(sh, var::image_xscale)) +
                                               " " + Num(scale));
                    }
            }
            ball.lastX = x;
            ball.lastY = Get(b, var::y);
            ball.lastRealY = realY;
            ball.lastUpY = upY;
            ball.lastUpSpd = upSpd;
            ball.lastAngle = angle;
        }
        if (frame != kFrames - 2) return;
        // Each landing: the ball and its shadow go, one walker of the first
        // kind where the ball was last drawn, 3 to 6 puffs, one splat.
        std::map<double, int32_t> goneAt;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed) goneAt[r.id] = r.frame;
        std::string landings, enemies;
        int32_t landedCount = 0;
        for (size_t k = 0; k < seen.balls.size(); ++k) {
            BallSeen& ball = seen.balls[k];
            const std::string name = kSpits[k].name;
            run.harness.Report(name + " create = " + ball.create);
            run.harness.Report(name + " plan = " + ball.plan);
            const bool gone = goneAt.count(ball.id) > 0;
            run.harness.Report(name + " landed after = " + (gone ? Num(goneAt[ball.id] - ball.made) : "never"));
            run.harness.Report(name + " shadow = " +
                               (goneAt.count(ball.shadow) && gone && goneAt[ball.shadow] == goneAt[ball.id] ? "gone with it"
                                                                                                         : "wrong"));
            if (!gone) continue;
            ++landedCount;
            const int32_t at = goneAt[ball.id];
            int32_t walkers = 0, puffs = 0;
            std::string where;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != at) continue;
                if (r.object == kSmoke) ++puffs;
                if (r.object != kEnemy) continue;
                ++walkers;
                if (CInstance* e = Find(r.id)) where = Num(Get(e, var::enemy_type));
            }
            // Balls landing together share the frame's walkers and puffs.
            run.harness.Report(name + " hatched = kind " + where + " puffs " +
                               (puffs >= 3 * walkers && puffs <= 6 * walkers ? "ok" : Num(puffs) + " for " + Num(walkers)));
        }
        // Balls landing in one frame share its walkers and puffs; all counted.
        int32_t walkers = 0;
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == kEnemy && r.frame > seen.entry) ++walkers;
        run.harness.Report("walkers = " + Num(walkers) + " of " + Num(landedCount) + " count +" +
                           Num(GetGlobal(var::enemies_count) - seen.countBefore));
        std::string splats;
        for (double s : seen.sounds) splats += Num(s) + " ";
        run.harness.Report("splats = " + Num(double(seen.soundFrames.size())) + " from " +
                           (std::all_of(seen.sounds.begin(), seen.sounds.end(),
                                        [](double s) { return s >= 220 && s <= 222; })
                                ? "220-222"
                                : splats) +
                           (seen.soundArgs ? " at 13 0 -1" : " other arguments"));
        run.harness.Report("falls = " + seen.falls);
        seen.checks.Report(run.harness, {"landing point", "pause", "ground", "height", "spin", "drawn", "shadow"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

inline void ExpectBalls(const std::map<std::string, std::string>& lines) {
    for (const Spit& s : kSpits) {
        const std::string name = s.name;
        // 15 px up over a ground line 15 px below, half size, spinning.
        EXPECT_EQ(Text(lines, name + " create"), "15 15 8 0.5 -15 shadow 0 15 spin ok first 0") << name;
        EXPECT_EQ(Text(lines, name + " plan"), "1 scale 1 moved 0 angle 40 speed ok") << name;
        EXPECT_EQ(Text(lines, name + " shadow"), "gone with it") << name;
    }
    for (const char* near : {"near dist", "near down dist"}) {
        const double dist = std::stod(Text(lines, near));
        EXPECT_TRUE(dist >= 50 && dist <= 60 && dist == std::round(dist)) << near << " " << dist;
    }
    const double away = std::stod(Text(lines, "away dist"));
    EXPECT_TRUE(away >= -15 && away <= -5 && away == std::round(away)) << away;
    const double towards = std::stod(Text(lines, "far towards dist"));
    EXPECT_TRUE(towards >= -73 && towards <= -63 && towards == std::round(towards)) << towards;
    EXPECT_EQ(Text(lines, "walkers"), "4 of 4 count +4");
    EXPECT_EQ(Text(lines, "splats"), "4 from 220-222 at 13 0 -1");
    for (const char* k : {"landing point", "pause", "ground", "height", "spin", "drawn", "shadow"})
        EXPECT_EQ(Text(lines, k), "ok") << k;
}

// The first step plans; a backward flight starts falling at once: 15 - 8 = 7,
// then 7 - 8.8 lands, two steps after the plan.
TEST(BossPieces, ZitBallsFlyTheirArcAndEachHatchesOneWalkerOfTheFirstKind) {
    const auto lines = ZitRun({});
    ExpectBalls(lines);
    EXPECT_EQ(Text(lines, "away landed after"), "2");
    EXPECT_EQ(Text(lines, "far towards landed after"), "2");
    for (const char* k : {"near hatched", "near down hatched", "away hatched", "far towards hatched"})
        EXPECT_EQ(Text(lines, k), "kind 0 puffs ok") << k;
    const double nearAfter = std::stod(Text(lines, "near landed after"));
    EXPECT_TRUE(nearAfter > 40 && nearAfter < 95) << nearAfter;
    // 3 - 3 reaches the ground and lands; anything above it falls on.
    EXPECT_EQ(Text(lines, "falls"),
              "3/3/1:landed up 0 +1 shadow gone; 3.1/3/1:falls up 0.1 +0; 3/1.5/2:landed up 0 +1 shadow gone; "
              "3/1.4/2:falls up 0.2 +0; 0.5/0.4/1:falls up 0.1 +0; ");
}

// At two reference steps a frame the backward balls land on the step after
// the plan (15 - 16), and the long flights take about half the frames.
TEST(BossPieces, ZitBallsFlyByTheFrameTime) {
    const auto lines = ZitRun({true});
    ExpectBalls(lines);
    EXPECT_EQ(Text(lines, "away landed after"), "1");
    EXPECT_EQ(Text(lines, "far towards landed after"), "1");
    const double nearAfter = std::stod(Text(lines, "near landed after"));
    EXPECT_TRUE(nearAfter > 20 && nearAfter < 48) << nearAfter;
}

// Paused from the plan on for 20 frames: nothing of a ball moves, and every
// ball lands 20 frames later than unpaused.
TEST(BossPieces, ZitBallsStandStillWhileTheGameIsPaused) {
    Timing t;
    t.pauseFrom = 1;
    t.pauseTo = 21;
    const auto lines = ZitRun(t);
    ExpectBalls(lines);
    EXPECT_EQ(Text(lines, "away landed after"), "22");
    EXPECT_EQ(Text(lines, "far towards landed after"), "22");
}

}  // namespace boss_pieces
