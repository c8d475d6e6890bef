// The swamp boss's spit and remains and the graveyard boss's pieces in a
// running level, made as the bosses make them: zit balls that fly their arc
// and hatch a walker, goo drops that leave spots and body parts, the splashes,
// and the graveyard boss's sliding parts and bouncing shards, at one and two
// reference steps a frame and under the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace boss_pieces {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kZitBall = game::object::o_swamp_boss_zit_ball;
constexpr int32_t kDrop = game::object::o_swamp_boss_drop;
constexpr int32_t kLightSpot = game::object::o_swamp_boss_light_spot;
constexpr int32_t kDarkSpot = game::object::o_swamp_boss_dark_spot;
constexpr int32_t kDieSplash = game::object::o_swamp_boss_die_splash;
constexpr int32_t kBodyPart = game::object::o_swamp_boss_body_part;
constexpr int32_t kBodyPartShadow = game::object::o_swamp_boss_body_part_shadow;
constexpr int32_t kGravePart = game::object::o_graveyard_boss_part;
constexpr int32_t kShard = game::object::o_graveyard_boss_explosion_part;
constexpr int32_t kSpash = game::object::o_graveyard_boss_spash;
constexpr double kLoadingState = game::row::LoadingState;
// Integer division gives 33333, a shade under an exact thirtieth, so a step at this speed is not
// precisely two reference steps. That is one reason the flight and slide checks compare with a
// slack instead of exactly.
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

using gametest::Find;
using gametest::Make;
using gametest::Arg;
// Looks a sprite up by its asset name, with the instance standing in as both self and other for
// the call. DropRun reads a negative answer as a name that has no sprite.
inline double SpriteNamed(CInstance* by, const std::string& name) {
    return script::BuiltinReal(by, by, builtin::asset_get_index, name.c_str());
}
using gametest::Text;
// A NaN on either side makes the comparison false, so a broken value fails a check instead of
// slipping through.
inline bool Near(double a, double b, double eps = 1e-6) { return std::fabs(a - b) <= eps; }
// Positions are kept in single precision and the frame time of a step is
// within a few millionths of its nominal one.
constexpr double kSlack = 1e-3;
inline double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
// Directions are in degrees and y grows downwards, so 90 points up the screen: length 20 along 90
// gives y -20 in LengthdirY. A negative length goes the opposite way, which the backward zit ball
// flights rely on.
inline double LengthdirX(double len, double dir) { return len * std::cos(dir * M_PI / 180); }
inline double LengthdirY(double len, double dir) { return -len * std::sin(dir * M_PI / 180); }

// How a run is timed: the frame time, and frames under the pause.
struct Timing {
    bool halfSpeed = false;
    // The defaults make an empty range, since no number is both at least -1 and below -1, so a
    // default Timing never pauses.
    int32_t pauseFrom = -1, pauseTo = -1;  // frames after entry, global paused 1 in [from, to)
    double Dtr() const { return halfSpeed ? 2 : 1; }
};
// Sets the harness's frame time and the run's dtr together, because the expected moves are
// computed from Dtr() and have to match what the level steps by. Call it before the run starts; at
// normal speed it leaves the run as it was built.
inline void Time(runstatetest::LevelRun& run, const Timing& t) {
    if (!t.halfSpeed) return;
    run.harness.SetStepTime(kHalfSpeedStep);
    *run.dtr = 2;
}
// The range is half open: from 1 to 21 covers the 20 frames 1 to 20. The per-frame checks ask
// about sinceEntry - 1, because what they read was left by the frame before.
inline bool PausedAt(const Timing& t, int32_t sinceEntry) {
    return sinceEntry >= t.pauseFrom && sinceEntry < t.pauseTo;
}

// A failed check of a run, kept for its report line.
struct Checks {
    // Keyed by the name of the check; a key is present once that check has failed.
    std::map<std::string, std::string> wrong;
    // Keeps the first failure of a key and drops later ones, since one wrong step usually upsets
    // those after it and the earliest detail is the useful one.
    void Expect(bool ok, const std::string& key, const std::string& detail) {
        if (!ok && !wrong.count(key)) wrong[key] = detail;
    }
    // Writes one line per requested key. "ok" means that no failure was recorded, so a key that
    // was never checked reads the same; the tests also look at lines such as the landing frames,
    // which need the steps to have really run.
    void Report(gameharness::GameHarness& h, const std::vector<std::string>& keys) const {
        for (const std::string& k : keys) h.Report(k + " = " + (wrong.count(k) ? "wrong " + wrong.at(k) : "ok"));
    }
};

// ---------------------------------------------------------------------------
// Zit balls

// A ball as the attack state spits it: its place, depth 0, its direction and
// a drawn angle.
struct Spit {
    // Begins this ball's report lines, as in "near dist", so it must be unique and agree with the
    // names the tests look up.
    const char* name;
    double x, y, dir;
};
// Near: the landing point lies under 60 px from (272, 192), the flight is n.
// Away: 70 px from it aimed away, n - 65 (backwards). Far towards: 128 px
// from it aimed at it, a landing point 68-78 px off: n + 5 - 128.
constexpr Spit kSpits[] = {{"near", 252, 192, 0}, {"near down", 272, 100, 270}, {"away", 342, 192, 0},
                           {"far towards", 400, 192, 180}};

// What is remembered of one ball between frames. The last values are those read on the previous
// frame, and the difference from the present ones is the effect of one step.
struct BallSeen {
    double id = -1, shadow = -1;
    double dist = 0, spd = 0, startX = 0, startY = 0, n = -1;
    int32_t made = -1, landed = -1;
    double lastX = 0, lastY = 0, lastRealY = 0, lastUpY = 0, lastUpSpd = 0, lastAngle = 0;
    // Set at the first falling step and never cleared, so a ball that starts to rise again
    // afterwards fails the height check.
    bool fell = false;
    int32_t flights = 0;  // steps of flight seen so far
    // Stored as finished text because the ball no longer exists when the report is written.
    std::string create, plan;
};

// The landing rule, called straight on balls in mid-fall: (up_y, up_spd, dtr)
// -> landed?, the height after.
struct FallCase {
    double upY, upSpd, dtr;
};
// The pairs sit on both sides of the ground: 3 - 3 × 1 = 0 lands while 3.1 - 3 leaves 0.1 and
// falls on, and 3 - 1.5 × 2 = 0 lands while 3 - 1.4 × 2 leaves 0.2. The last, 0.5 - 0.4 = 0.1,
// shows that being under 1 px is not enough to land.
constexpr FallCase kFalls[] = {{3, 3, 1}, {3.1, 3, 1}, {3, 1.5, 2}, {3, 1.4, 2}, {0.5, 0.4, 1}};

// Plays one level with the four spat balls and returns its report lines by key. Set-up tries the
// landing rule and makes the balls, the hook before each step compares them with the predicted
// flight, and the last frame but one writes the summary. The timing changes the predictions but
// not the names of the lines.
inline std::map<std::string, std::string> ZitRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    // Scales every predicted move, climb and turn: reference steps per frame.
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 100;
    struct Seen {
        // Runs parallel to kSpits: index k is used for both the remembered ball and the spit it
        // came from, so the order must stay the same.
        std::vector<BallSeen> balls;
        // Held by pointer because it can be built only once the level exists, and kept here so
        // that it stays in place while the balls fly and hatch.
        std::unique_ptr<playertest::SpawnAsGenerator> generator;
        // Stays -1 until set-up has run, which tells the hook before each step that there is
        // nothing to look at yet.
        int32_t entry = -1;
        std::vector<int32_t> soundFrames;
        std::set<double> sounds;
        bool soundArgs = true;
        Checks checks;
        std::string falls;
        double countBefore = 0;
    };
    // The hooks below hold references to this, so it must live until the run has finished; Run is
    // called before this function returns.
    Seen seen;
    // FramesStarted() - 1 is the frame now running. Whatever a landing-rule ball plays during
    // set-up falls on the entry frame and is left out, so the count belongs to the spat balls.
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                ScriptValue** args) {
        if (!self || self->objectIndex != kZitBall || run.harness.FramesStarted() - 1 <= seen.entry) return;
        seen.soundFrames.push_back(run.harness.FramesStarted() - 1);
        seen.sounds.insert(Arg(argc, args, 0));
        // Drops to false at the first call with other arguments and stays there, so one odd call
        // among several still shows in the report.
        if (Arg(argc, args, 1) != 13 || Arg(argc, args, 2) != 0 || Arg(argc, args, 3) != -1) seen.soundArgs = false;
    });
    run.setUp = [&seen](int32_t frame, CInstance* c) {
        seen.entry = frame;
        // The level's generator names some other kind: the ball names its own.
        seen.generator = std::make_unique<playertest::SpawnAsGenerator>();
        if (seen.generator->generator) Set(seen.generator->generator, var::enemy_type, 5);
        // The landing rule, on balls already falling over their landing point.
        const double dtrBefore = GetGlobal(var::dtr);
        // Every case gets a fresh ball, since a landing destroys it. The cases run within the
        // set-up call and change the global dtr, which is why the old value is saved above and put
        // back after the loop.
        for (const FallCase& f : kFalls) {
            CInstance* b = Find(Make(c, kZitBall, 100, 100, 0));
            if (!b) continue;
            // Marks the flight as already planned. Left at 0, the call would plan a new flight, as
            // a spat ball's first step does, and never reach the landing rule.
            Set(b, var::first_time, 1);
            // With no distance to cover the ball is past the halfway point from the start, so it
            // is falling, and with no speed it stays where it is on the ground.
            for (const VariableRefEntry* v : {&var::dist, &var::dist_spd, &var::spd}) Set(b, *v, 0);
            Set(b, var::dist_x, 100);
            // The ground line of a new ball lies 15 px below its y, so 100 + 15 puts the landing
            // point exactly under it.
            Set(b, var::dist_y, 115);
            Set(b, var::up_y, f.upY);
            Set(b, var::up_spd, f.upSpd);
            SetGlobal(var::dtr, f.dtr);
            // Count and shadow id are read before the call, because a landing changes the count
            // and removes the shadow.
            const double enemies = GetGlobal(var::enemies_count);
            const double shadow = Get(b, var::shadow);
            script::ScriptReal(b, b, game::row::SwampBossZitBall);
            const bool gone = !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, b->id));
            const bool shadowGone = !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, shadow));
            // Builds one entry per case, such as "3/3/1:landed up 0 +1 shadow gone; ", holding the
            // inputs, the outcome, the height left and the change in the enemy count.
            seen.falls += Num(f.upY) + "/" + Num(f.upSpd) + "/" + Num(f.dtr) + ":" + (gone ? "landed" : "falls") +
                          " up " + Num(Get(b, var::up_y)) + " +" + Num(GetGlobal(var::enemies_count) - enemies) +
                          (shadowGone ? " shadow gone" : "") + "; ";
            // A ball that did not land would otherwise fly on into the main run and hatch a walker
            // there, which would spoil the counts of walkers and splats. Its shadow is removed
            // with it.
            if (!gone) {
                script::BuiltinReal(c, c, builtin::instance_destroy, shadow);
                script::BuiltinReal(b, b, builtin::instance_destroy);
            }
        }
        SetGlobal(var::dtr, dtrBefore);
        // Taken after the landing-rule cases, two of which have already raised the count, so the
        // difference at the end belongs to the four spat balls.
        seen.countBefore = GetGlobal(var::enemies_count);
        for (const Spit& s : kSpits) {
            BallSeen ball;
            ball.made = frame;
            ball.id = Make(c, kZitBall, s.x, s.y, 0);
            CInstance* b = Find(ball.id);
            if (!b) continue;
            Set(b, var::dir, s.dir);
            // An angle other than zero shows in the plan line that the first step leaves the drawn
            // angle alone.
            Set(b, var::image_angle, 40);
            ball.shadow = Get(b, var::shadow);
            CInstance* sh = Find(ball.shadow);
            const double rot = Get(b, var::rot_spd);
            // The spin may go either way but its size must lie from 1 to 10, so a ball that hardly
            // turns is caught. The value can differ from ball to ball, so the line says "ok" in
            // place of a number.
            const bool spin = (rot >= 1 && rot <= 10) || (rot >= -10 && rot <= -1);
            // Positions are given relative to where the ball was made, so one expected line fits
            // all four. For "near down" at y 100 the ground line is 115 and the depth -115, and
            // depth + y is -15 as for the others.
            ball.create = gametest::Fields(
                {{"real_y-y", Num(Get(b, var::real_y) - s.y)},
                 {"up_y", Num(Get(b, var::up_y))},
                 {"up_spd", Num(Get(b, var::up_spd))},
                 {"image_xscale", Num(Get(b, var::image_xscale))},
                 {"depth+y", Num(Get(b, var::depth) + s.y)},
                 {"shadow", sh ? Num(Get(sh, var::x) - s.x) + "," + Num(Get(sh, var::y) - s.y) : "none"},
                 {"rot_spd", spin ? "ok" : Num(rot)},
                 {"first_time", Num(Get(b, var::first_time))}});
            ball.startX = s.x;
            // The distance flown is measured along the ground, so it starts on the ground line and
            // not at the drawn y.
            ball.startY = s.y + 15;
            seen.balls.push_back(ball);
        }
    };
    // Called before a frame's step, so the values read here were left by the previous frame while
    // the pause set here governs the step about to come.
    run.beforeStep = [&run, &seen, timing, d](int32_t frame, CInstance*) {
        if (seen.entry < 0) return;
        const int32_t since = frame - seen.entry;
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        for (size_t k = 0; k < seen.balls.size(); ++k) {
            BallSeen& ball = seen.balls[k];
            const std::string name = kSpits[k].name;
            CInstance* b = Find(ball.id);
            // A ball that has landed can no longer be found and drops out of the checks; its
            // landing is taken from the harness's record of destroyed instances.
            if (!b || ball.landed >= 0) continue;
            const bool pausedLast = PausedAt(timing, since - 1);
            const double x = Get(b, var::x), realY = Get(b, var::real_y), upY = Get(b, var::up_y);
            const double upSpd = Get(b, var::up_spd), angle = Get(b, var::image_angle);
            if (since == 1) {
                // The first step planned the flight and did nothing else.
                ball.dist = Get(b, var::dist);
                ball.spd = Get(b, var::spd);
                // Speed over distance is positive for backward flights too, as both are negative
                // there. From 0.015 to 0.018 of the way per step means 56 to 67 steps to cover the
                // whole distance. The guard keeps a zero distance from dividing.
                const double ratio = ball.dist != 0 ? ball.spd / ball.dist : 0;
                // "moved" adds the shift along the ground to the change in height, so it is 0 only
                // if neither has changed.
                ball.plan = Num(Get(b, var::first_time)) + " scale " + Num(Get(b, var::image_xscale)) + " moved " +
                            Num(Distance(x, realY, kSpits[k].x, kSpits[k].y + 15) + std::fabs(upY - 15)) +
                            " angle " + Num(angle) + " speed " + (ratio >= 0.015 && ratio <= 0.018 ? "ok" : Num(ratio));
                const double dir = kSpits[k].dir;
                run.harness.Report(name + " dist = " + Num(ball.dist));
                // The signed distance is laid off along dir from the ground line. For "away", made
                // at x 342 with dir 0, a distance of -10 puts the landing point at 332, behind the
                // ball.
                seen.checks.Expect(Near(Get(b, var::dist_x), kSpits[k].x + LengthdirX(ball.dist, dir), kSlack) &&
                                       Near(Get(b, var::dist_y), kSpits[k].y + 15 + LengthdirY(ball.dist, dir), kSlack),
                                   "landing point", name);
                // The speed carries the sign of the flight, dist_spd just its size.
                seen.checks.Expect(Near(Get(b, var::dist_spd), std::fabs(ball.spd), kSlack), "landing point",
                                   name + " dist_spd");
            } else if (since > 1 && pausedLast) {
                // Compared exactly, without slack: a paused step must not write these values at
                // all, not even with a rounding difference.
                seen.checks.Expect(x == ball.lastX && realY == ball.lastRealY && upY == ball.lastUpY &&
                                       upSpd == ball.lastUpSpd && angle == ball.lastAngle,
                                   "pause", name + " at " + Num(since));
            } else if (since > 1) {
                ++ball.flights;
                // One step of flight: along dir by spd × dtr, or snapped onto
                // the landing point; rising then falling by height alone.
                const double dx = LengthdirX(ball.spd * d, kSpits[k].dir), dy = LengthdirY(ball.spd * d, kSpits[k].dir);
                const double distX = Get(b, var::dist_x), distY = Get(b, var::dist_y);
                // The step that reaches the landing point may cover less than a full step, so
                // being exactly on that point is accepted in place of the normal move.
                const bool snapped = Near(x, distX, kSlack) && Near(realY, distY, kSlack);
                const bool moved = Near(x, ball.lastX + dx, kSlack) && Near(realY, ball.lastRealY + dy, kSlack);
                seen.checks.Expect(snapped || moved, "ground",
                                   name + " at " + Num(since) + " " + Num(x - ball.lastX) + " " + Num(dx) + " " +
                                       Num(realY - ball.lastRealY) + " " + Num(dy));
                // A ball falls once it has covered half its distance, for example 27.5 px of 55.
                // Half of a negative distance is below any distance flown, so backward flights
                // fall from their first step. The 1e-5 absorbs rounding right at the halfway
                // point.
                const bool falling = ball.dist * 0.5 <= Distance(ball.startX, ball.startY, x, realY) + 1e-5;
                if (falling) {
                    ball.fell = true;
                    // The height drops by the speed held before the step, and then the speed grows
                    // by a tenth per reference step: 15 - 8 = 7 with the speed now 8.8. At two
                    // steps a frame the growth is 1.1 squared, 1.21.
                    seen.checks.Expect(Near(upY, ball.lastUpY - ball.lastUpSpd * d, kSlack) &&
                                           Near(upSpd, ball.lastUpSpd * std::pow(1.1, d), kSlack),
                                       "height", name + " fall at " + Num(since));
                } else {
                    // Rising uses the previous speed too, and is accepted only while the ball has
                    // not yet begun to fall.
                    seen.checks.Expect(!ball.fell && Near(upY, ball.lastUpY + ball.lastUpSpd * d, kSlack),
                                       "height",
                                       name + " rise at " + Num(since) + " " + Num(upY) + " " + Num(ball.lastUpY) +
                                           " " + Num(ball.lastUpSpd));
                }
                seen.checks.Expect(Near(angle, ball.lastAngle + Get(b, var::rot_spd) * d, kSlack), "spin",
                                   name + " at " + Num(since));
            }
            if (since >= 1) {
                // The ball is drawn its height above the ground line. The depth trails by one
                // step: it matches the ground line from before the move, hence lastRealY, and it
                // is compared from the second step on.
                seen.checks.Expect(Near(Get(b, var::y), realY - upY, kSlack) &&
                                       (since < 2 || Near(Get(b, var::depth), -ball.lastRealY, kSlack)),
                                   "drawn", name + " at " + Num(since));
                // The shadow is compared once the ball has flown at least one step, because the
                // planning step moves nothing for it to follow.
                if (ball.flights > 0)
                    if (CInstance* sh = Find(ball.shadow)) {
                        // The shadow grows as the ball comes down: at height 15 the scale is 0.5 +
                        // (0.5 - 0.105) = 0.895, and from height 1 downwards it is exactly 1.
                        const double scale = upY <= 1 ? 1 : 0.5 + (0.5 - 0.007 * upY);
                        seen.checks.Expect(Near(Get(sh, var::x), x, kSlack) && Near(Get(sh, var::y), realY, kSlack) &&
                                               Near(Get(sh, var::image_xscale), scale, kSlack) &&
                                               Near(Get(sh, var::image_yscale), scale, kSlack),
                                           "shadow", name + " at " + Num(since) + " " + Num(Get(sh, var::x) - x) + " " +
                                               Num(Get(sh, var::y) - realY) + " " + Num(Get(sh, var::image_xscale)) +
                                               " " + Num(scale));
                    }
            }
            // Stored after the checks, so that the next frame compares with this one. This also
            // runs under the pause and on the entry frame, which gives the first comparisons their
            // base.
            ball.lastX = x;
            ball.lastY = Get(b, var::y);
            ball.lastRealY = realY;
            ball.lastUpY = upY;
            ball.lastUpSpd = upSpd;
            ball.lastAngle = angle;
        }
        // The summary is written once, near the end of the run. A ball still in the air by then is
        // reported as "never" landed.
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
            // The count test comes before the lookups, because indexing the map with a missing id
            // would insert it with frame 0 and could make two missing instances look equal.
            const bool withIt = goneAt.count(ball.shadow) && gone && goneAt[ball.shadow] == goneAt[ball.id];
            run.harness.Report(name + " shadow = " + (withIt ? "gone with it" : "wrong"));
            if (!gone) continue;
            ++landedCount;
            const int32_t at = goneAt[ball.id];
            int32_t walkers = 0, puffs = 0;
            std::string where;
            // Walkers and puffs are matched to a ball by frame alone, so balls that land together
            // see the same totals. That is why the puffs are judged against 3 to 6 per walker and
            // not as a fixed number.
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != at) continue;
                if (r.object == game::object::o_smoke) ++puffs;
                if (r.object != game::object::o_Enemy) continue;
                ++walkers;
                if (CInstance* e = Find(r.id)) where = Num(Get(e, var::enemy_type));
            }
            // Balls landing together share the frame's walkers and puffs.
            run.harness.Report(name + " hatched = kind " + where + " puffs " +
                               (puffs >= 3 * walkers && puffs <= 6 * walkers ? "ok"
                                                                              : Num(puffs) + " for " + Num(walkers)));
        }
        // Balls landing in one frame share its walkers and puffs; all counted.
        int32_t walkers = 0;
        // Skips the entry frame, where the landing-rule balls hatched their own walkers.
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == game::object::o_Enemy && r.frame > seen.entry) ++walkers;
        run.harness.Report("walkers = " + Num(walkers) + " of " + Num(landedCount) + " count +" +
                           Num(GetGlobal(var::enemies_count) - seen.countBefore));
        std::string splats;
        for (double s : seen.sounds) splats += Num(s) + " ";
        // The range test also passes when no sound was heard, so the number in front carries that
        // case: it would read "0 from 220-222".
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

// Holds what must be true of the balls at every timing: how they are made, what the plan step
// does, how far they go and what they leave. The landing frames depend on the timing and are left
// to the tests.
inline void ExpectBalls(const std::map<std::string, std::string>& lines) {
    for (const Spit& s : kSpits) {
        const std::string name = s.name;
        // 15 px up over a ground line 15 px below, half size, spinning.
        EXPECT_EQ(Text(lines, name + " create"), "real_y-y=15 up_y=15 up_spd=8 image_xscale=0.5 depth+y=-15"
                                                 " shadow=0,15 rot_spd=ok first_time=0") << name;
        EXPECT_EQ(Text(lines, name + " plan"), "1 scale 1 moved 0 angle 40 speed ok") << name;
        EXPECT_EQ(Text(lines, name + " shadow"), "gone with it") << name;
    }
    // For these two the distance is the whole number n itself, from 50 to 60, which fixes the
    // range used for the other two.
    for (const char* near : {"near dist", "near down dist"}) {
        const double dist = std::stod(Text(lines, near));
        EXPECT_TRUE(dist >= 50 && dist <= 60 && dist == std::round(dist)) << near << " " << dist;
    }
    // n - 65 with n from 50 to 60 gives -15 to -5.
    const double away = std::stod(Text(lines, "away dist"));
    EXPECT_TRUE(away >= -15 && away <= -5 && away == std::round(away)) << away;
    // n + 5 - 128 with n from 50 to 60 gives -73 to -63.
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
    // The count runs from the frame the ball was made on: that frame plans, the next brings 15
    // down to 7, and the one after lands.
    EXPECT_EQ(Text(lines, "away landed after"), "2");
    EXPECT_EQ(Text(lines, "far towards landed after"), "2");
    for (const char* k : {"near hatched", "near down hatched", "away hatched", "far towards hatched"})
        EXPECT_EQ(Text(lines, k), "kind 0 puffs ok") << k;
    const double nearAfter = std::stod(Text(lines, "near landed after"));
    // The band is wide because length and speed vary from ball to ball. Had the ball not landed in
    // time the line would say "never", and the conversion to a number would throw.
    EXPECT_TRUE(nearAfter > 40 && nearAfter < 95) << nearAfter;
    // 3 - 3 reaches the ground and lands; anything above it falls on.
    EXPECT_EQ(Text(lines, "falls"),
              "3/3/1:landed up 0 +1 shadow gone; 3.1/3/1:falls up 0.1 +0; 3/1.5/2:landed up 0 +1 shadow gone; "
              "3/1.4/2:falls up 0.2 +0; 0.5/0.4/1:falls up 0.1 +0; ");
}

// At two reference steps a frame the backward balls land on the step after
// the plan (15 - 16), and the long flights take about half the frames.
TEST(BossPieces, ZitBallsFlyByTheFrameTime) {
    // The single value sets halfSpeed, the first member of Timing, and leaves the pause range
    // empty.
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
    // Frame 0 is left unpaused so that the plan step still runs; the pause then holds frames 1 to
    // 20, which delays a backward landing from 2 to 22.
    t.pauseFrom = 1;
    t.pauseTo = 21;
    const auto lines = ZitRun(t);
    ExpectBalls(lines);
    EXPECT_EQ(Text(lines, "away landed after"), "22");
    EXPECT_EQ(Text(lines, "far towards landed after"), "22");
}

// ---------------------------------------------------------------------------
// Swamp drops, spots and the die splash

// What a drop's end leaves, by its part number: a light spot always, a body
// part and its shadow named by the number in two digits from 4 on.
constexpr double kPartNumbers[] = {0, 3, 4, 9, 12, 13, 20};

// One drop of the run. Its end position and the count of made instances are taken as it is
// destroyed, as they cannot be read from it afterwards.
struct DropSeen {
    double id = -1, number = 0;
    double x = 0, y = 0;
    int32_t gone = -1;
    size_t createdFrom = 0;  // the made instances' count when its end began
    double lastX = 0, lastY = 0;
};

// Plays one level with a drop for each part number and returns the report lines. The drops hop
// through a pause from frame 5 to 15, a die splash follows at 20, a late drop is made and
// destroyed at 110, and the last frame but one matches what was made to the drop it came from.
inline std::map<std::string, std::string> DropRun() {
    runstatetest::LevelRun run;
    Timing timing;
    timing.pauseFrom = 5;
    timing.pauseTo = 15;
    constexpr int32_t kFrames = 150;
    // The splash starts after the pause has ended, so its running time is not stretched. The late
    // drop comes long after the others, so that its sound stands apart from theirs.
    constexpr int32_t kLateDrop = 110, kSplashAt = 20;
    struct Seen {
        int32_t entry = -1;
        std::vector<DropSeen> drops;
        std::vector<std::pair<int32_t, double>> sounds;  // frame, sound
        bool soundArgs = true;
        std::string loading;
        std::set<double> light, dark;
        double splash = -1;
        int32_t splashMade = -1, splashEnd = -1, late = -1;
        Checks checks;
    };
    Seen seen;
    // Unlike the ball run this keeps sounds from set-up as well, because the drop destroyed while
    // loading has to be shown silent there.
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                ScriptValue** args) {
        if (!self || self->objectIndex != kDrop) return;
        seen.sounds.push_back({run.harness.FramesStarted() - 1, Arg(argc, args, 0)});
        if (Arg(argc, args, 1) != 13 || Arg(argc, args, 2) != 0 || Arg(argc, args, 3) != -1) seen.soundArgs = false;
    });
    // Runs as the drop's destroy event begins, so the count noted here marks where its own remains
    // will start in the harness's list of made instances.
    run.harness.WatchEvent(game::event::o_swamp_boss_drop_Destroy_0, [&run, &seen](CInstance* self, CInstance*) {
        for (DropSeen& d : seen.drops)
            if (d.id == self->id) {
                d.gone = run.harness.FramesStarted() - 1;
                d.x = Get(self, var::x);
                d.y = Get(self, var::y);
                d.createdFrom = run.harness.created.size();
            }
    });
    // Notes the first time the splash's animation end event fires, so the report can say whether
    // the splash went on that very frame.
    run.harness.WatchEvent(game::event::o_swamp_boss_die_splash_Other_7, [&run, &seen](CInstance* self, CInstance*) {
        if (self->id == seen.splash && seen.splashEnd < 0) seen.splashEnd = run.harness.FramesStarted() - 1;
    });
    run.setUp = [&run, &seen](int32_t frame, CInstance* c) {
        seen.entry = frame;
        // Starts from a cleared flag, so that the first sounding drop is one of this run's.
        SetGlobal(var::swamp_boss_splash_play, 0);
        // A drop swept away while the level is loading leaves nothing.
        {
            const double id = Make(c, kDrop, 300, 200);
            // Part number 6 would leave a spot, a body part and a shadow in normal play, so
            // nothing made here is down to the loading state and not to the number.
            if (CInstance* d = Find(id)) Set(d, var::part_number, 6);
            Set(c, var::state, kLoadingState);
            const size_t before = run.harness.created.size();
            script::BuiltinReal(c, c, builtin::instance_destroy, id);
            seen.loading = Num(double(run.harness.created.size() - before)) + " made, sounds " +
                           Num(double(seen.sounds.size())) + ", flag " + Num(GetGlobal(var::swamp_boss_splash_play));
            // Restored before the real drops are made; otherwise their ends would count as loading
            // too and leave nothing.
            Set(c, var::state, runstatetest::kGameState);
        }
        for (size_t k = 0; k < std::size(kPartNumbers); ++k) {
            DropSeen d;
            // Set 40 px apart so that every drop has its own place, and remains put down at
            // another drop's position would be reported as "elsewhere".
            d.id = Make(c, kDrop, 120 + 40 * double(k), 150);
            d.number = kPartNumbers[k];
            if (CInstance* i = Find(d.id)) {
                // Written after the drop is made and before it ends, since the number decides what
                // the end leaves.
                Set(i, var::part_number, d.number);
                d.lastX = Get(i, var::x);
                d.lastY = Get(i, var::y);
                const double sprite = Get(i, var::sprite_index);
                seen.checks.Expect(sprite >= game::sprite::s_swamp_boss_drop_mud_1 &&
                    sprite <= game::sprite::s_swamp_boss_drop_mud_3 && Get(i, var::bounce_max) == 1 &&
                                       Get(i, var::inst_destroy) == 1,
                                   "drop", Num(sprite));
            }
            seen.drops.push_back(d);
        }
        // The sprites vary from one spot to the next. With 300 of each kind every variant should
        // turn up, so the sets can be compared with complete lists. The spots are destroyed at
        // once and do not stay in the level.
        for (int32_t k = 0; k < 300; ++k) {
            for (int32_t object : {kLightSpot, kDarkSpot}) {
                const double id = Make(c, object, 0, 0, 2);
                if (CInstance* spot = Find(id))
                    (object == kLightSpot ? seen.light : seen.dark).insert(Get(spot, var::sprite_index));
                script::BuiltinReal(c, c, builtin::instance_destroy, id);
            }
        }
    };
    run.beforeStep = [&run, &seen, timing](int32_t frame, CInstance* c) {
        if (seen.entry < 0) return;
        const int32_t since = frame - seen.entry;
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        for (DropSeen& d : seen.drops) {
            CInstance* i = d.gone < 0 ? Find(d.id) : nullptr;
            if (!i) continue;
            if (PausedAt(timing, since - 1))
                seen.checks.Expect(Get(i, var::x) == d.lastX && Get(i, var::y) == d.lastY, "pause", Num(since));
            d.lastX = Get(i, var::x);
            d.lastY = Get(i, var::y);
        }
        if (since == kSplashAt) {
            seen.splash = Make(c, kDieSplash, 200, 100, -100);
            // The first step still counts as one whole frame, and the other three of the four take
            // 3 / 0.2 = 15 steps, which makes the 16 the test expects.
            if (CInstance* sp = Find(seen.splash)) Set(sp, var::delta_image_speed, 0.2);
            seen.splashMade = run.harness.FramesStarted() - 1;
        }
        if (since == kLateDrop) {
            // The next level's loading clears the flag: its first drop sounds again.
            SetGlobal(var::swamp_boss_splash_play, 0);
            seen.late = run.harness.FramesStarted() - 1;
            // Made and destroyed within the same call, so its sound falls on the frame noted as
            // late.
            script::BuiltinReal(c, c, builtin::instance_destroy, Make(c, kDrop, 400, 200));
        }
        if (frame != kFrames - 2) return;
        run.harness.Report("loading drop = " + seen.loading);
        for (size_t k = 0; k < seen.drops.size(); ++k) {
            const DropSeen& d = seen.drops[k];
            // What was made from its end to the next drop's end.
            size_t to = run.harness.created.size();
            // Drops can end in the same frame, so the frame alone does not tell whose remains are
            // whose. Each drop owns the records from its own count up to the next higher one: with
            // ends at counts 40 and 41, the first owns record 40 alone.
            for (const DropSeen& o : seen.drops)
                if (o.gone >= 0 && o.createdFrom > d.createdFrom) to = std::min(to, o.createdFrom);
            std::string left;
            for (size_t r = d.createdFrom; r < to && d.gone >= 0; ++r) {
                const gameharness::InstanceRecord& rec = run.harness.created[r];
                // The last drop's stretch runs to the end of the list, so records from later
                // frames, such as those of the late drop, are dropped here.
                if (rec.frame != d.gone) continue;
                CInstance* i = Find(rec.id);
                if (!i) continue;
                const bool at = Get(i, var::x) == d.x && Get(i, var::y) == d.y;
                // A depth within 1 of -y is written as "-y", so the expected text does not depend
                // on where the hop ended. The drops lie far enough down that 0 and 2 cannot be
                // taken for it.
                left += Num(rec.object) + (at ? "" : " elsewhere") + " depth " +
                        (std::fabs(Get(i, var::depth) + d.y) < 1 ? "-y" : Num(Get(i, var::depth)));
                if (rec.object == kBodyPart || rec.object == kBodyPartShadow) {
                    char name[64];
                    // Part 4 gives s_swamp_boss_body_part04 and, for the shadow,
                    // s_swamp_boss_body_part04_shadow.
                    std::snprintf(name, sizeof name, "s_swamp_boss_body_part%02d%s", int(d.number),
                                  rec.object == kBodyPart ? "" : "_shadow");
                    const double sprite = Get(i, var::sprite_index);
                    // For a name that does not exist the lookup is negative, and the instance must
                    // carry that same value to be reported as "no sprite" instead of "wrong
                    // sprite".
                    left += sprite == SpriteNamed(c, name) ? (sprite < 0 ? " no sprite" : " named") : " wrong sprite";
                }
                left += "; ";
            }
            run.harness.Report("drop " + Num(d.number) + " = " + (d.gone < 0 ? "never gone" : left));
        }
        std::string sounds;
        int32_t first = -1;
        for (const DropSeen& d : seen.drops)
            if (d.gone >= 0 && (first < 0 || d.gone < first)) first = d.gone;
        // Sounds are labelled by frame, so two of them on the first frame would give "first" twice
        // and fail the test. A sound outside the expected range adds its number.
        for (const auto& [f, sound] : seen.sounds)
            sounds += (f == first ? std::string("first") : f == seen.late ? "late" : Num(f)) +
                      (sound >= game::sound::snd_swamp_boss_drop_destroy_1 &&
                          sound <= game::sound::snd_swamp_boss_drop_destroy_3 ? "" : " " + Num(sound)) + "; ";
        run.harness.Report("drop sounds = " + sounds + (seen.soundArgs ? "at 13 0 -1" : "other arguments"));
        std::string light, dark;
        for (double sp : seen.light) light += Num(sp) + " ";
        for (double sp : seen.dark) dark += Num(sp) + " ";
        run.harness.Report("light spots = " + light);
        run.harness.Report("dark spots = " + dark);
        std::map<double, int32_t> goneAt;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed) goneAt[r.id] = r.frame;
        run.harness.Report("die splash = " +
                           (goneAt.count(seen.splash) ? Num(goneAt[seen.splash] - seen.splashMade) : "stays") +
                           (goneAt.count(seen.splash) && goneAt[seen.splash] == seen.splashEnd ? " at its end" : ""));
        seen.checks.Report(run.harness, {"drop", "pause"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// The drops hop once (frozen under the pause) and each leaves a light spot at
// depth 2 where it ends; from part 4 on a body part at depth -y and its
// shadow at 0, their sprites named by the number in two digits (none for a
// number the game has no sprite for). Only the level's first drop sounds.
TEST(BossPieces, SwampDropsLeaveSpotsAndNamedBodyPartsAndTheFirstOneSplashes) {
    const auto lines = DropRun();
    EXPECT_EQ(Text(lines, "loading drop"), "0 made, sounds 0, flag 0");
    // The numbers in these texts are object indices as the report prints them: 670 is the light
    // spot, 673 the body part and 674 its shadow.
    EXPECT_EQ(Text(lines, "drop 0"), "670 depth 2; ");
    EXPECT_EQ(Text(lines, "drop 3"), "670 depth 2; ");
    for (const char* k : {"drop 4", "drop 9", "drop 12", "drop 13"})
        EXPECT_EQ(Text(lines, k), "670 depth 2; 673 depth -y named; 674 depth 0 named; ") << k;
    EXPECT_EQ(Text(lines, "drop 20"), "670 depth 2; 673 depth -y no sprite; 674 depth 0 no sprite; ");
    EXPECT_EQ(Text(lines, "drop sounds"), "first; late; at 13 0 -1");
    EXPECT_EQ(Text(lines, "light spots"), "2037 2038 2039 2040 2041 2042 2043 ");
    // Sprite 2041 is in both lists: the dark spots share it with the light ones.
    EXPECT_EQ(Text(lines, "dark spots"), "2034 2035 2036 2041 ");
    // Four frames: its first step still at the speed it was made with (1),
    // then 0.2 a step until the end of the fourth frame is passed.
    EXPECT_EQ(Text(lines, "die splash"), "16 at its end");
    EXPECT_EQ(Text(lines, "drop"), "ok");
    EXPECT_EQ(Text(lines, "pause"), "ok");
}

// ---------------------------------------------------------------------------
// Graveyard parts, shards and splash

// Parts made about the boss at (240, 150) as its defeat makes them: each
// slides straight away from it; one made on the boss itself goes along 0.
struct PartCase {
    // The place relative to the boss and the direction expected from it. A negative direction
    // marks the odd part, whose direction is not compared and whose speed the set-up lowers.
    double dx, dy, dir;
};
// With y growing downwards, 20 px above the boss gives 90, and 20 px left and 20 px below gives
// 225.
constexpr PartCase kParts[] = {{0, 0, 0}, {20, 0, 0}, {0, -20, 90}, {-20, 20, 225}, {-20, 0, 180}, {10, 20, -1}};
constexpr double kBossX = 240, kBossY = 150;

// One part as the previous frame left it. The frame it stopped on stays -1 while it still slides.
struct PartSeen {
    double id = -1, shadow = -1;
    double lastX = 0, lastY = 0, lastSpd = 0, lastStop = 0;
    int32_t stopped = -1;
    std::string made;
};

// Plays one level with the graveyard boss's parts, ten shards and a splash, and returns the report
// lines. Set-up checks how they are made, the hook before each step predicts one step of sliding,
// slowing and turning, and the last frame but one reports what has gone and when.
inline std::map<std::string, std::string> GraveRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 160;
    constexpr int32_t kShards = 10;
    struct Seen {
        int32_t entry = -1, made = -1;
        std::vector<PartSeen> parts;
        std::vector<double> shards;
        std::map<double, std::vector<double>> shardLast;  // x, y, angle, scale
        double spash = -1;
        std::string loose, shardMade;
        // Taken at the end of set-up, so that anything recorded past this point was made while the
        // pieces moved.
        size_t createdAtEntry = 0;
        Checks checks;
    };
    Seen seen;
    run.setUp = [&run, &seen](int32_t frame, CInstance* c) {
        seen.entry = frame;
        seen.made = run.harness.FramesStarted() - 1;
        // The boss has to exist before the parts, because a part gets its direction from the boss
        // as it is made.
        const double boss = Make(c, game::object::o_Boss, kBossX, kBossY, -kBossY);
        for (const PartCase& pc : kParts) {
            PartSeen part;
            part.id = Make(c, kGravePart, kBossX + pc.dx, kBossY + pc.dy, -kBossY);
            CInstance* i = Find(part.id);
            if (!i) continue;
            part.shadow = Get(i, var::shadow);
            CInstance* sh = Find(part.shadow);
            // The shadow's digit is the part's.
            std::string digits = "none";
            // Finds the part's digit by trying the five sprite names, then asks for the shadow
            // sprite with the same digit. A part with none of the five sprites stays "none".
            for (int32_t n = 0; n < 5; ++n)
                if (Get(i, var::sprite_index) == SpriteNamed(c, "s_graveyard_boss_part" + std::to_string(n)))
                    digits = sh && Get(sh, var::sprite_index) ==
                                       SpriteNamed(c, "s_graveyard_boss_part_shadow" + std::to_string(n))
                                 ? "matching"
                                 : "shadow " + Num(sh ? Get(sh, var::sprite_index) : -1);
            const double spd = Get(i, var::spd), down = Get(i, var::spd_down);
            part.made = "dir " + Num(Get(i, var::dir)) + " sprites " + digits + " speeds " +
                        (spd >= 0.1 && spd <= 2 && down >= 0.04 && down <= 0.06 ? "ok" : Num(spd) + " " + Num(down)) +
                        " stop " + Num(Get(i, var::stop)) + " shadow at " +
                        (sh && Get(sh, var::x) == Get(i, var::x) && Get(sh, var::y) == Get(i, var::y) ? "it" : "?");
            if (pc.dir < 0) {
                // Slower than it slows: one move, then it rests.
                Set(i, var::spd, 0.03);
                Set(i, var::spd_down, 0.05);
            }
            // Read after the odd part's speed has been lowered, so the first predicted move uses
            // 0.03 for it.
            part.lastX = Get(i, var::x);
            part.lastY = Get(i, var::y);
            part.lastSpd = Get(i, var::spd);
            seen.parts.push_back(part);
        }
        // With no boss left a part slides any whole-degree way.
        script::BuiltinReal(c, c, builtin::instance_destroy, boss);
        // Collects the distinct directions of 40 parts. More than 10 different ones shows that the
        // direction varies, without asking for particular values.
        std::set<double> dirs;
        for (int32_t k = 0; k < 40; ++k) {
            const double id = Make(c, kGravePart, kBossX, kBossY);
            if (CInstance* i = Find(id)) {
                dirs.insert(Get(i, var::dir));
                // The shadow is removed by its own call, and its id has to be read while the part
                // still exists.
                script::BuiltinReal(c, c, builtin::instance_destroy, Get(i, var::shadow));
            }
            script::BuiltinReal(c, c, builtin::instance_destroy, id);
        }
        bool whole = true;
        for (double dir : dirs) whole = whole && dir == std::round(dir) && dir >= 0 && dir <= 360;
        seen.loose = Num(double(dirs.size() > 10)) + " " + (whole ? "whole" : "not whole");
        bool scatter = true;
        for (int32_t k = 0; k < kShards; ++k) {
            const double id = Make(c, kShard, 100, 200, -999);
            CInstance* i = Find(id);
            if (!i) continue;
            const double ox = Get(i, var::x) - 100, oy = Get(i, var::y) - 200, rot = std::fabs(Get(i, var::rot_speed));
            const double sprite = Get(i, var::sprite_index);
            // A shard starts at a whole-pixel offset from where it was asked for, up to 20 px to
            // either side and 5 to 40 px above. Its start_y is 10 px below its own y: offset -20
            // means y 180 and start_y 190, which is -20 + 210.
            scatter = scatter && ox >= -20 && ox <= 20 && ox == std::round(ox) && oy >= -40 && oy <= -5 &&
                      oy == std::round(oy) && rot >= 4 && rot <= 10 && rot == std::round(rot) &&
                          sprite >= game::sprite::s_graveyard_boss_part_explosion_1 &&
                      sprite <= game::sprite::s_graveyard_boss_part_explosion_5 && Get(i, var::bounce_max) == 2 &&
                          Get(i, var::inst_destroy) == 0 &&
                      Near(Get(i, var::scale_down_spd), 0.03) && Get(i, var::spd) >= 0.3 && Get(i, var::spd) <= 1 &&
                      Get(i, var::start_y) == oy + 210;
            seen.shards.push_back(id);
        }
        seen.shardMade = scatter ? "ok" : "wrong";
        seen.spash = Make(c, kSpash, 300, 150, -150);
        // As with the swamp splash the first step is worth a whole frame, and the other three take
        // 3 / 0.25 = 12 steps, 13 in all.
        if (CInstance* sp = Find(seen.spash)) Set(sp, var::delta_image_speed, 0.25);
        seen.createdAtEntry = run.harness.created.size();
    };
    run.beforeStep = [&run, &seen, timing, d](int32_t frame, CInstance*) {
        if (seen.entry < 0) return;
        const int32_t since = frame - seen.entry;
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        // No step has run since the pieces were made, and set-up has already stored their starting
        // values, so there is nothing to compare yet.
        if (since == 0) return;
        const bool heldLast = PausedAt(timing, since - 1);
        for (size_t k = 0; k < seen.parts.size(); ++k) {
            PartSeen& part = seen.parts[k];
            CInstance* i = Find(part.id);
            if (!i) continue;
            const double x = Get(i, var::x), y = Get(i, var::y), spd = Get(i, var::spd), stop = Get(i, var::stop);
            const std::string at = Num(double(k)) + " at " + Num(since);
            // A part held by the pause or already stopped must keep its place and speed exactly,
            // so no slack is allowed.
            if (heldLast || part.lastStop == 1) {
                seen.checks.Expect(x == part.lastX && y == part.lastY && spd == part.lastSpd, "rest", at);
            } else {
                const double dir = Get(i, var::dir), down = Get(i, var::spd_down);
                // The move uses the speed from before the step; slowing comes afterwards. This is
                // why a part that stops in a step still makes that step's move.
                seen.checks.Expect(Near(x, part.lastX + LengthdirX(part.lastSpd * d, dir), kSlack) &&
                                       Near(y, part.lastY + LengthdirY(part.lastSpd * d, dir), kSlack),
                                   "slide", at);
                // Stopping is decided by one plain reduction, while slowing is scaled by the frame
                // time. At two steps a frame, 0.07 with 0.05 does not stop, as 0.02 is left, but
                // is expected to become -0.03 and to stop on the step after.
                const bool stops = part.lastSpd - down <= 1e-5;
                const bool slowed = Near(spd, part.lastSpd - down * d, kSlack) && stop == 0;
                seen.checks.Expect(stops ? spd == 0 && stop == 1 : slowed, "slowing", at);
                if (stops) part.stopped = since;
                seen.checks.Expect(std::fabs(Get(i, var::depth) + y) < 1, "depth", at);
            }
            // The shadow must still exist and lie exactly on the part in every checked frame, at
            // rest and under the pause as well.
            CInstance* sh = Find(part.shadow);
            seen.checks.Expect(sh && Get(sh, var::x) == x && Get(sh, var::y) == y, "shadow", at);
            part.lastX = x;
            part.lastY = y;
            part.lastSpd = spd;
            part.lastStop = stop;
        }
        for (double id : seen.shards) {
            CInstance* i = Find(id);
            if (!i) continue;
            const std::vector<double> now = {Get(i, var::x), Get(i, var::y), Get(i, var::image_angle),
                                             Get(i, var::image_xscale)};
            auto it = seen.shardLast.find(id);
            // The first sight of a shard has nothing to compare with and just stores its values.
            if (it != seen.shardLast.end()) {
                if (heldLast) {
                    seen.checks.Expect(now == it->second, "shard pause", Num(since));
                } else {
                    // The drawn angle may wrap round, so the difference is reduced by whole turns:
                    // from 355 to 5 with a turn of 10 leaves -360, which counts as 0.
                    const double turned = now[2] - it->second[2] - Get(i, var::rot_speed) * d;
                    seen.checks.Expect(std::fabs(std::remainder(turned, 360)) < kSlack, "shard spin", Num(since));
                }
            }
            seen.checks.Expect(Get(i, var::image_yscale) == now[3], "shard scale", Num(since));
            seen.shardLast[id] = now;
        }
        if (frame != kFrames - 2) return;
        for (size_t k = 0; k < seen.parts.size(); ++k)
            run.harness.Report("part " + Num(double(k)) + " = " + seen.parts[k].made + " stopped " +
                               (seen.parts[k].stopped > 0 ? "yes" : "no"));
        // The odd part is the last entry of kParts, so it is the last one here too.
        run.harness.Report("odd part stopped at = " + Num(seen.parts.empty() ? -1 : seen.parts.back().stopped));
        run.harness.Report("parts with no boss = " + seen.loose);
        run.harness.Report("shards made = " + seen.shardMade);
        std::map<double, int32_t> goneAt;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed) goneAt[r.id] = r.frame;
        int32_t gone = 0, last = -1;
        // The running maximum gives the frame on which the last shard went, which the tests use to
        // compare timings.
        for (double id : seen.shards)
            if (goneAt.count(id)) {
                ++gone;
                last = std::max(last, goneAt[id] - seen.made);
            }
        run.harness.Report("shards gone = " + Num(gone) + " last after " + Num(last));
        run.harness.Report("spash = " + (goneAt.count(seen.spash) ? Num(goneAt[seen.spash] - seen.made) : "stays"));
        std::string later;
        for (size_t r = seen.createdAtEntry; r < run.harness.created.size(); ++r)
            later += Num(run.harness.created[r].object) + " ";
        run.harness.Report("made later = " + later);
        seen.checks.Report(run.harness, {"rest", "slide", "slowing", "depth", "shadow", "shard pause", "shard spin",
                                          "shard scale"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// Checks what holds at every timing. The frames on which things stop or go are compared in the
// tests themselves.
inline void ExpectGrave(const std::map<std::string, std::string>& lines) {
    for (size_t k = 0; k < std::size(kParts); ++k) {
        const std::string made = Text(lines, "part " + Num(double(k)));
        if (kParts[k].dir >= 0) {
            EXPECT_EQ(made, "dir " + Num(kParts[k].dir) + " sprites matching speeds ok stop 0 shadow at it stopped yes")
                << k;
        } else {
            // The odd part's direction is not a round number, so just the text after it is
            // compared.
            EXPECT_NE(made.find("sprites matching speeds ok stop 0 shadow at it stopped yes"), std::string::npos)
                << made;
        }
    }
    EXPECT_EQ(Text(lines, "parts with no boss"), "1 whole");
    EXPECT_EQ(Text(lines, "shards made"), "ok");
    // Compares the count at the start of the line; the rest says when the last shard went, which
    // changes with the timing.
    EXPECT_EQ(Text(lines, "shards gone").substr(0, 2), "10");
    // The shards leave nothing; nothing else is made meanwhile.
    EXPECT_EQ(Text(lines, "made later"), "");
    for (const char* k : {"rest", "slide", "slowing", "depth", "shadow", "shard pause", "shard spin", "shard scale"})
        EXPECT_EQ(Text(lines, k), "ok") << k;
}
// Reads the number after the last space, so "10 last after 87" gives 87 and a bare "13" gives 13.
// A line ending in a word, such as "stays", makes the conversion throw and fails the test.
inline int32_t After(const std::map<std::string, std::string>& lines, const std::string& key) {
    const std::string text = Text(lines, key);
    const size_t at = text.rfind(' ');
    return std::stoi(at == std::string::npos ? text : text.substr(at + 1));
}

TEST(BossPieces, GraveyardPartsSlideAwayFromTheBossAndStopAndShardsBounceAwayAtOneStepAFrame) {
    const auto lines = GraveRun({});
    ExpectGrave(lines);
    // 0.03 then nothing: one move, resting from the first step on.
    EXPECT_EQ(Text(lines, "odd part stopped at"), "1");
    // Four frames at 0.25 a step, the first at its own speed.
    EXPECT_EQ(Text(lines, "spash"), "13");
}

TEST(BossPieces, GraveyardPartsShardsAndSplashGoByTheFrameTime) {
    const auto one = GraveRun({});
    const auto two = GraveRun({true});
    ExpectGrave(two);
    // The odd part stops on its first step at either speed, as 0.03 is already below its reduction
    // of 0.05.
    EXPECT_EQ(Text(two, "odd part stopped at"), "1");
    EXPECT_LT(After(two, "spash"), After(one, "spash"));
    // Doubling the frames turns them into reference steps. The margin of 8 leaves room for coarser
    // steps and for shards that start with different values.
    EXPECT_NEAR(After(two, "shards gone") * 2.0, After(one, "shards gone"), 8);
}

// Paused for 20 frames from the second: parts, shards and the splash stand
// still and go on afterwards, the splash 20 frames later.
TEST(BossPieces, GraveyardPartsShardsAndSplashStandStillWhileTheGameIsPaused) {
    Timing t;
    t.pauseFrom = 1;
    t.pauseTo = 21;
    const auto lines = GraveRun(t);
    ExpectGrave(lines);
    // Its one move came on the frame it was made, before the pause.
    EXPECT_EQ(Text(lines, "odd part stopped at"), "1");
    // The unpaused time is measured by a fresh run instead of being written out, so this line
    // checks the delay of 20 frames alone.
    EXPECT_EQ(After(lines, "spash"), After(GraveRun({}), "spash") + 20);
}

}  // namespace boss_pieces
