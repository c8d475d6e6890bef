// The dungeon boss's pieces in a running level, made as the boss and the
// room make them: the burrow hole in its three states, the larvae crawling
// into it, the bouncing lumps (hits, walls, re-aim, bursts), and the tails
// from the opening floor to the closing one, at one and two reference steps
// a frame and under the pause, watching the real hit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace dungeon_parts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Make;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kHole = game::object::o_dungeon_boss_hole;
constexpr int32_t kLarva = game::object::o_dungeon_boss_small_larva;
constexpr int32_t kLump = game::object::o_dungeon_boss_projectile;
constexpr int32_t kLumpPart = game::object::o_dungeon_boss_projectile_part;
constexpr int32_t kStone = game::object::o_dungeon_boss_small_stone;
constexpr int32_t kTail = game::object::o_dungeon_boss_tail;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kWall = game::object::o_dungeon_wall_00;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
// Integer division makes this 33333, the step length of a run at 30 frames a second. It belongs
// with a dtr of 2, and Time sets the two together.
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
// Positions are kept in single precision.
constexpr double kSlack = 1e-3;

// The bound is inclusive, and a NaN on either side makes the comparison false, so an argument
// recorded as NaN fails a check built on this.
inline bool Near(double a, double b, double eps = kSlack) { return std::fabs(a - b) <= eps; }
// In the room y grows downwards, so the sine below and the y difference in Direction are negated:
// LengthdirY(22, 90) is -22, which is above. The cosine of 90 degrees comes out as a tiny number
// instead of 0, so predicted places are compared through Near.
inline double LengthdirX(double len, double dir) { return len * std::cos(dir * M_PI / 180); }
inline double LengthdirY(double len, double dir) { return -len * std::sin(dir * M_PI / 180); }
// atan2 gives -180 to 180 and negative results are lifted by 360: from (240, 150) to (240, 154) it
// is -90, then 270. From a point to itself it is 0. Results near 0 can land on either side of the
// wrap, so directions are compared through Turn, where 359.9 against 0.1 is a turn of -0.2 and not
// 359.8.
inline double Direction(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}
// The signed turn from b to a, -180..180.
inline double Turn(double a, double b) { return std::remainder(a - b, 360.0); }
inline bool Exists(double id) { return gametest::FindLive(id) != nullptr; }
// The check lets a caller pass an id that was not filled in yet, such as -1, or one whose instance
// has already gone. The first slot of BounceRun depends on it: its lump and shadow are still -1
// when it clears away the slot before.
inline void Destroy(CInstance* by, double id) {
    if (Exists(id)) script::BuiltinReal(by, by, builtin::instance_destroy, id);
}
// Takes away the level's own objects and enemies, so that what a run counts or collides with is
// what it placed itself. Each id is looked up again at its turn in Destroy, so one that went along
// with an earlier instance is passed over.
inline void ClearFloor(CInstance* c) {
    for (int32_t object : {kLevelObject, kEnemy})
        for (int32_t id : gameharness::LiveInstances(object)) Destroy(c, id);
}

// How a run is timed: the frame time, and frames under the pause.
struct Timing {
    // First in the struct because the tests fill it by position: {true} is two reference steps a
    // frame, {false, 5, 25} is full speed with a pause.
    bool halfSpeed = false;
    // With both ends at -1 the range is empty and PausedAt is false for every frame. {false, 5,
    // 25} holds frames 5 to 24, twenty of them, so whatever is timed across the pause comes twenty
    // frames later.
    int32_t pauseFrom = -1, pauseTo = -1;  // frames after entry, global paused 1 in [from, to)
    double Dtr() const { return halfSpeed ? 2 : 1; }
    bool PausedAt(int32_t since) const { return since >= pauseFrom && since < pauseTo; }
};
// Call this before the run starts. It sets the harness clock and the dtr the scripts read to the
// same rate; with one of them changed alone, alarms and movement would no longer agree with the
// numbers the checks predict. At full speed it leaves the run as it is.
inline void Time(runstatetest::LevelRun& run, const Timing& t) {
    if (!t.halfSpeed) return;
    run.harness.SetStepTime(kHalfSpeedStep);
    *run.dtr = 2;
}

// A failed check of a run, kept for its report line.
struct Checks {
    // Holds the first failure for each key, so the report line shows where a rule first broke and
    // not the frames that went wrong after it.
    std::map<std::string, std::string> wrong;
    void Expect(bool ok, const std::string& key, const std::string& detail) {
        if (!ok && !wrong.count(key)) wrong[key] = detail;
    }
    // Prints the keys it is given, and a failure under a key that is missing from the list shows
    // nowhere: a new Expect key has to be added to the Report call at the end of its run. A key
    // with no failure reads "ok", also when the run had no occasion to test it, as "pause" does in
    // a run without one.
    void Report(gameharness::GameHarness& h, const std::vector<std::string>& keys) const {
        for (const std::string& k : keys) h.Report(k + " = " + (wrong.count(k) ? "wrong " + wrong.at(k) : "ok"));
    }
};

// A call of a watched rule: the frame, who called it and its numbers.
// The caller's place and that of the instance its first argument names,
// as they were at the call.
struct Call {
    // Zero-based, on the same count as the frames in the harness's records of made and destroyed
    // instances, so a call can be matched with what was made or went in the same step.
    int32_t frame;
    double self;
    std::vector<double> args;
    // Places stay 0 when there is no caller or when the first argument names no instance, so
    // Toward has a meaning just for rules whose first argument is the one being hit.
    double sx = 0, sy = 0, tx = 0, ty = 0;
    // Whether argument i is the direction from the named instance to the caller.
    bool Toward(size_t i) const { return i < args.size() && Near(Turn(args[i], Direction(tx, ty, sx, sy)), 0); }
};
// Has to be called before the run, once for each rule. The watcher keeps references to both the
// run and the list, which is why the lists sit in a shared Seen that the run's callbacks hold too.
inline void Record(runstatetest::LevelRun& run, int32_t row, std::vector<Call>& calls) {
    run.harness.WatchScript(row, [&run, &calls](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        // FramesStarted already counts the frame being played, so one is taken off to get its
        // zero-based number. A call without a caller is kept with self -1, which matches no
        // instance a run looks for.
        Call call{run.harness.FramesStarted() - 1, self ? double(self->id) : -1, {}};
        // Texts (the killer's name) are not numbers: kept as NaN.
        for (int i = 0; i < argc; ++i)
            call.args.push_back(args[i] && script::IsNumber(*args[i]) ? Arg(argc, args, i) : std::nan(""));
        if (self) {
            call.sx = Get(self, var::x);
            call.sy = Get(self, var::y);
        }
        // Both places are read at the moment of the call, because either instance may have moved
        // or gone by the time the run makes its report.
        if (CInstance* t = call.args.empty() ? nullptr : Find(call.args[0])) {
            call.tx = Get(t, var::x);
            call.ty = Get(t, var::y);
        }
        calls.push_back(call);
    });
}
// Joins the chosen arguments with spaces, so {1, 2, 3} of a sound call can read "13 0 -1". A call
// with too few arguments shows "-" in that place instead of reading past the end.
inline std::string Numbers(const std::vector<double>& v, const std::vector<size_t>& which) {
    std::string text;
    for (size_t i : which) text += (text.empty() ? "" : " ") + (i < v.size() ? Num(v[i]) : std::string("-"));
    return text;
}
// Counts by object and frame and does not know the maker, so a run must keep two makers of the
// same object from acting in one frame. BounceRun does it by giving each lump a stretch of frames
// to itself.
inline int32_t MadeIn(const gameharness::GameHarness& h, int32_t object, int32_t frame) {
    return int32_t(std::count_if(h.created.begin(), h.created.end(), [&](const gameharness::InstanceRecord& r) {
        return r.object == object && r.frame == frame;
    }));
}
// Looks in the log of destroyed instances, so it still answers once the instance can no longer be
// asked. -1 means it has not gone, and callers test for that before they subtract the entry frame.
inline int32_t GoneAt(const gameharness::GameHarness& h, double id) {
    for (const gameharness::InstanceRecord& r : h.destroyed)
        if (r.id == id) return r.frame;
    return -1;
}

// ---------------------------------------------------------------------------
// The hole

constexpr double kHx = 240, kHy = 150;

// (push, boss_died) as the boss leaves them: down before the first coming
// up, up, and after the death.
struct HoleCase {
    const char* name;
    double push, died;
};
// The push value decides what the test expects for the player and the corpse, and died what it
// expects for the moving coin. "dead" has push 1 as well, so the player is thrown there just as in
// "down".
constexpr HoleCase kHoleCases[] = {{"down", 1, 0}, {"up", 0, 0}, {"dead", 1, 1}};

// Everything happens inside the set-up: the same instances are put back for each case, the hole's
// script is called once by hand, and the results go out as "name = value" lines. The frames of the
// run serve to get into a level, and the returned map holds those lines by name.
inline std::map<std::string, std::string> HoleRun() {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        ClearFloor(c);
        playertest::SpawnAsGenerator generator;
        if (generator.generator) Set(generator.generator, var::enemy_type, 0);
        CInstance* p = run.PlayerIn(0);
        // One instance for each rule, spread around the hole so that each has a direction of its
        // own: the enemy right of it, the corpse above, one coin below, others aslant or exactly
        // on it, and one 100 away, where the hole should not reach.
        CInstance* e = Find(Make(c, kEnemy, kHx + 4, kHy));
        CInstance* corpse = Find(Make(c, kEnemy, kHx, kHy - 4));
        CInstance* rest = Find(Make(c, kCoin, kHx, kHy + 4));
        CInstance* moving = Find(Make(c, kCoin, kHx + 3, kHy + 3));
        CInstance* away = Find(Make(c, kCoin, kHx + 100, kHy));
        CInstance* origin = Find(Make(c, kCoin, kHx, kHy));
        CInstance* aslant = Find(Make(c, kCoin, kHx + 3, kHy - 2));
        CInstance* hole = Find(Make(c, kHole, kHx, kHy, -1));
        if (!p || !e || !corpse || !rest || !moving || !away || !origin || !aslant || !hole) {
            run.harness.Report("made = not all");
            return;
        }
        // Read before the cases write to push and boss_died, so this line shows what the hole's
        // own creation sets.
        run.harness.Report("create = push " + Num(Get(hole, var::push)) + " died " + Num(Get(hole, var::boss_died)) +
                           " pause " + Num(Get(hole, var::pause_started)));
        const auto knock = [](CInstance* i) {
            return Num(Get(i, var::knockoff)) + " " + Num(Get(i, var::knockoff_dir)) + " " +
                   Num(Get(i, var::knockoff_fade));
        };
        const auto kick = [](CInstance* i) { return Num(Get(i, var::spd)) + " " + Num(Get(i, var::dir)); };
        for (const HoleCase& k : kHoleCases) {
            runstatetest::AtRestInMoveState(p, kHx - 4, kHy);
            const std::pair<CInstance*, std::pair<double, double>> placed[] = {
                {e, {kHx + 4, kHy}},     {corpse, {kHx, kHy - 4}}, {rest, {kHx, kHy + 4}}, {moving, {kHx + 3, kHy + 3}},
                {away, {kHx + 100, kHy}}, {origin, {kHx, kHy}},     {aslant, {kHx + 3, kHy - 2}}};
            // The script changes the bodies it touches, so places, knocks and speeds are all put
            // back before each case; otherwise a push from "down" would still show in "up".
            // Directions start at -1, which no real direction is, so an untouched one is told from
            // one set to 0.
            for (const auto& [i, at] : placed) {
                Set(i, var::x, at.first);
                Set(i, var::y, at.second);
            }
            for (CInstance* i : {p, e, corpse}) {
                Set(i, var::knockoff, 0);
                Set(i, var::knockoff_dir, -1);
                Set(i, var::knockoff_fade, -1);
            }
            // Lives are what set the two enemies apart: with 5 it counts as living and is pushed
            // in each state, with 0 it is the corpse and is pushed just while the boss is down.
            Set(e, var::enemy_lives, 5);
            Set(corpse, var::enemy_lives, 0);
            for (CInstance* i : {rest, away, origin, aslant}) {
                Set(i, var::spd, 0);
                Set(i, var::dir, -1);
            }
            // Already on its way at speed 2 along 45. Seen from the hole it lies 3 right and 3
            // down, direction 315, so a kick turns it to "3 315", while a launch that is kept
            // still reads "2 45".
            Set(moving, var::spd, 2);
            Set(moving, var::dir, 45);
            Set(hole, var::push, k.push);
            Set(hole, var::boss_died, k.died);
            // Called directly with the hole as both self and other, once for each case, so the
            // reports show the effect of a single step with no other script between.
            script::ScriptReal(hole, hole, game::row::DungeonBossHole);
            const std::string name = k.name;
            run.harness.Report(name + " player = " + knock(p));
            run.harness.Report(name + " enemy = " + knock(e));
            run.harness.Report(name + " corpse = " + knock(corpse));
            run.harness.Report(name + " resting = " + kick(rest));
            run.harness.Report(name + " moving = " + kick(moving));
            run.harness.Report(name + " away = " + kick(away));
            run.harness.Report(name + " on the origin = " + kick(origin));
            // Every digit of the kick's way against the built-in's, from
            // the hole's position to the coin.
            const double from = script::BuiltinReal(c, c, builtin::point_direction, kHx, kHy, kHx + 3, kHy - 2);
            // Both directions go into one line with all their digits and are compared as text,
            // which is stricter than Near: a direction worked out by another formula could differ
            // in the last digits and would show here.
            run.harness.Report(name + " aslant = " + Num(Get(aslant, var::spd)) + " " +
                               gametest::Digits(Get(aslant, var::dir)) + " of " + gametest::Digits(from));
        }
    };
    return controllerstep::Lines(run.Run(6));
}

// The player is thrown from the hole (3, fading 1) only while the boss is
// down; a living enemy always (1, fading 0.1), a corpse only while the boss
// is down; pickups are kicked out at 3 along the direction from the hole's
// position to them (0 on the position itself), a moving one after the death
// keeps its launch; what lies off the hole is left alone.
TEST(DungeonBossParts, TheHolePushesAndKicksByTheBossState) {
    const auto lines = HoleRun();
    EXPECT_EQ(Text(lines, "create"), "push 1 died 0 pause 0");
    for (const HoleCase& k : kHoleCases) {
        const std::string name = k.name;
        const bool down = k.push == 1;
        // The knock direction runs from the body to the hole: 0 for the player on its left, 180
        // for the enemy on its right, 270 for the corpse above. Pickups get the opposite sense,
        // away from the hole, so the coin below is kicked along 270.
        EXPECT_EQ(Text(lines, name + " player"), down ? "3 0 1" : "0 -1 -1") << name;
        EXPECT_EQ(Text(lines, name + " enemy"), "1 180 0.1") << name;
        EXPECT_EQ(Text(lines, name + " corpse"), down ? "1 270 0.1" : "0 -1 -1") << name;
        EXPECT_EQ(Text(lines, name + " resting"), "3 270") << name;
        EXPECT_EQ(Text(lines, name + " moving"), k.died == 1 ? "2 45" : "3 315") << name;
        EXPECT_EQ(Text(lines, name + " away"), "0 -1") << name;
        // Exactly on the hole's position the kick's way is 0, as the
        // direction from a point to itself is.
        EXPECT_EQ(Text(lines, name + " on the origin"), "3 0") << name;
        const std::string aslant = Text(lines, name + " aslant");
        const size_t of = aslant.find(" of ");
        // Without the separator, find gives npos, and npos + 4 wraps round to 3, so the comparison
        // below would cut the text at a senseless place. The assertion ends the test before that.
        ASSERT_NE(of, std::string::npos) << aslant;
        EXPECT_EQ(aslant.substr(0, of), "3 " + aslant.substr(of + 4)) << name;
    }
}

// ---------------------------------------------------------------------------
// The larvae

// Where each larva is put, by its direction from the hole; one on the hole.
struct LarvaCase {
    const char* name;
    double from, dist;
};
// Order counts here. The run pairs this table with its larvae by index, and it reports the
// starting step of the last one as "on at", so "on" has to stay at the end.
constexpr LarvaCase kLarvae[] = {{"right", 0, 30}, {"above", 90, 22}, {"left", 180, 30}, {"below", 270, 22},
                                 {"on", 0, 0}};

// Sets the larvae around a hole, then before each frame compares where each one is with where the
// frame before left it. A larva passes from crawling to falling once; from then on its crawl is no
// longer checked, and the length of its fall is taken from the log of destroyed instances.
inline std::map<std::string, std::string> LarvaRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 320;
    struct Larva {
        double id = -1, x = 0, y = 0;
        // The step, counted from entry, in which the fall was first seen; -1 while it still
        // crawls.
        int32_t dropAt = -1;
    };
    struct Seen {
        int32_t entry = -1;
        std::vector<Larva> larvae;
        Checks checks;
    };
    // Shared by the set-up and the per-frame callback, which each hold a copy of the pointer: the
    // first fills in the entry frame and the ids, the second reads them and does nothing until the
    // entry is set.
    auto seen = std::make_shared<Seen>();
    run.setUp = [&run, seen](int32_t frame, CInstance* c) {
        seen->entry = frame;
        ClearFloor(c);
        Make(c, kHole, kHx, kHy, -1);
        for (const LarvaCase& k : kLarvae) {
            Larva l;
            l.id = Make(c, kLarva, kHx + LengthdirX(k.dist, k.from), kHy + LengthdirY(k.dist, k.from));
            CInstance* i = Find(l.id);
            if (!i) continue;
            const double spd = Get(i, var::spd), frameNo = Get(i, var::image_index);
            // Speed and starting picture vary from larva to larva, so they are reported as "ok"
            // when in range, and by their number when not. The direction and the mirroring follow
            // from where the larva stands and are printed exactly.
            run.harness.Report(std::string(k.name) + " create = dir " + Num(Get(i, var::dir)) + " xscale " +
                               Num(Get(i, var::image_xscale)) + " speed " +
                               (spd >= 0.1 && spd <= 0.15 ? "ok" : Num(spd)) + " frame " +
                               (frameNo == std::round(frameNo) && frameNo >= 0 && frameNo <= 3 ? "ok" : Num(frameNo)) +
                               " anim " + Num(Get(i, var::delta_image_speed)));
            l.x = Get(i, var::x);
            l.y = Get(i, var::y);
            seen->larvae.push_back(l);
        }
    };
    // Runs ahead of a frame's step, so what it reads is the result of frame since - 1, while the
    // pause it sets counts for the step about to come. Mixing up the two would put each check at
    // the edge of a pause off by one.
    run.beforeStep = [&run, seen, timing, d](int32_t frame, CInstance*) {
        if (seen->entry < 0) return;
        const int32_t since = frame - seen->entry;
        SetGlobal(var::paused, timing.PausedAt(since) ? 1 : 0);
        for (size_t k = 0; k < seen->larvae.size(); ++k) {
            Larva& l = seen->larvae[k];
            const std::string name = kLarvae[k].name;
            CInstance* i = gametest::FindLive(l.id);
            if (!i) continue;
            const double x = Get(i, var::x), y = Get(i, var::y);
            // The larvae were made before the entry frame's step: each
            // frame from the next on shows one step more (or none, paused).
            const bool stepped = since >= 1 && !timing.PausedAt(since - 1);
            if (since >= 1 && l.dropAt < 0) {
                // The expected move: the larva's own speed times the frame time, or 0 after a
                // paused frame. That lets the same comparison prove the crawl and the standing
                // still, and the key tells which of the two broke.
                const double spd = Get(i, var::spd) * (stepped ? d : 0), dir = Get(i, var::dir);
                const bool dropped = Get(i, var::drop) == 1;
                if (dropped) {
                    l.dropAt = since - 1;
                    // The step that starts the fall does not move the larva, so its place has to
                    // equal the old one exactly, without slack. The picture must have changed to
                    // the falling one and begun again, which leaves its frame below 1.
                    seen->checks.Expect(stepped && x == l.x && y == l.y &&
                                            Get(i, var::sprite_index) == game::sprite::s_dungeon_boss_small_larva_2 &&
                                            Get(i, var::image_index) < 1,
                                        "drop", name);
                } else {
                    seen->checks.Expect(Near(x, l.x + LengthdirX(spd, dir)) && Near(y, l.y + LengthdirY(spd, dir)),
                                        stepped ? "crawl" : "pause", name + " at " + Num(since));
                }
            }
            // Its depth is its height before the step's crawl.
            if (stepped) seen->checks.Expect(Get(i, var::depth) == -l.y, "depth", name);
            // Kept after the checks, since they need the place from before the step; the depth
            // check above uses the old y as well.
            l.x = x;
            l.y = y;
        }
        if (frame != kFrames - 2) return;
        for (size_t k = 0; k < seen->larvae.size(); ++k) {
            const Larva& l = seen->larvae[k];
            const int32_t gone = GoneAt(run.harness, l.id);
            // The destroyed log counts from the start of the run and dropAt from entry, so the
            // entry frame is taken off first. A fall seen at 0 and an end 41 frames after entry
            // give 41.
            run.harness.Report(std::string(kLarvae[k].name) + " dropped = " +
                               (l.dropAt < 0 ? "never" : gone < 0 ? "not gone" : Num(gone - seen->entry - l.dropAt)));
            if (k + 1 == seen->larvae.size()) run.harness.Report("on at = " + Num(l.dropAt));
        }
        seen->checks.Report(run.harness, {"drop", "crawl", "pause", "depth"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// Four frames of the fall at 0.1 a step: forty tenths fall short of 4 by a
// hair, so it is gone in the 41st step after it started (the 20th at two
// steps a frame); the pause adds its frames to nothing but the wait.
inline void ExpectLarvae(const std::map<std::string, std::string>& lines, const std::string& fall) {
    // Each one heads back along the line it was placed on: put to the right, direction 0, it
    // crawls along 180. Those heading along 0 or 90 are mirrored, the other two are not.
    EXPECT_EQ(Text(lines, "right create"), "dir 180 xscale 1 speed ok frame ok anim 0.1");
    EXPECT_EQ(Text(lines, "above create"), "dir 270 xscale 1 speed ok frame ok anim 0.1");
    EXPECT_EQ(Text(lines, "left create"), "dir 0 xscale -1 speed ok frame ok anim 0.1");
    EXPECT_EQ(Text(lines, "below create"), "dir 90 xscale -1 speed ok frame ok anim 0.1");
    for (const LarvaCase& k : kLarvae) EXPECT_EQ(Text(lines, std::string(k.name) + " dropped"), fall) << k.name;
    for (const char* k : {"drop", "crawl", "pause", "depth"}) EXPECT_EQ(Text(lines, k), "ok") << k;
}

TEST(DungeonBossParts, LarvaeCrawlStraightAtTheHoleAndDropIn) {
    const auto lines = LarvaRun({});
    ExpectLarvae(lines, "41");
    // Already on the hole: it starts falling in its first step.
    EXPECT_EQ(Text(lines, "on at"), "0");
}

TEST(DungeonBossParts, LarvaeCrawlByTheFrameTime) { ExpectLarvae(LarvaRun({true}), "20"); }

TEST(DungeonBossParts, LarvaeStandStillWhileTheGameIsPaused) {
    const auto lines = LarvaRun({false, 0, 20});
    ExpectLarvae(lines, "41");
    // Frames 0 to 19 are held, so the larva on the hole takes its first step in frame 20 and falls
    // at once. The length of the fall stays 41, since the pause was over before it began.
    EXPECT_EQ(Text(lines, "on at"), "20");
}

// ---------------------------------------------------------------------------
// The lumps in flight: hits, bursts

inline std::map<std::string, std::string> LumpFlightRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 150;
    // Late enough for the first pass: at full speed the lump has made 60 steps of 1.4 by then, 84
    // in all, and is at x 224, beyond the player at 160 and the enemy at 200.
    constexpr int32_t kBossGoneAt = 60;  // frames after entry
    struct Seen {
        int32_t entry = -1;
        double lump = -1, shadow = -1, timed = -1, timedShadow = -1, enemy = -1, boss = -1;
        double x = 0, y = 0, angle = 0;
        int32_t flights = 0;
        std::vector<Call> playerHits, enemyHits, sounds, newSounds;
        Checks checks;
    };
    auto seen = std::make_shared<Seen>();
    // The hits and sounds are watched from outside, so the run sees the arguments the lump really
    // passes. Calls by other instances land in the same lists, which is why the reports pick them
    // out by self.
    Record(run, game::row::HitPlayer, seen->playerHits);
    Record(run, game::row::HitEnemy, seen->enemyHits);
    Record(run, game::row::PlaySound, seen->sounds);
    Record(run, game::row::PlayNewSound, seen->newSounds);
    run.setUp = [&run, seen](int32_t frame, CInstance* c) {
        seen->entry = frame;
        ClearFloor(c);
        playertest::SpawnAsGenerator generator;
        if (generator.generator) Set(generator.generator, var::enemy_type, 0);
        CInstance* p = run.PlayerIn(0);
        runstatetest::AtRestInMoveState(p, 160, 100);
        Set(p, var::player_lives, 9);
        Set(p, var::player_lives_max, 9);
        // A live instance stands for the boss while it lives.
        seen->boss = Make(c, kHole, 400, 250, -1);
        SetGlobal(var::boss_id, seen->boss);
        // The base of the player's damage: the lump deals twice this, and 1.5 times 2 is the 3 the
        // test expects.
        SetGlobal(var::mp_enemies_damage, 1.5);
        // Flying right along y 100, through the player and then an enemy.
        seen->lump = Make(c, kLump, 140, 100, -999);
        CInstance* l = Find(seen->lump);
        if (!l) return;
        Set(l, var::dir, 0);
        Set(l, var::owner, 12345);
        Set(l, var::image_angle, 10);
        seen->shadow = Get(l, var::shadow);
        // Starting values for the frame-to-frame comparison, written to match what was just set.
        // If one of them differed from the lump's own, the first flight or spin check would fail.
        seen->x = 140;
        seen->y = 100;
        seen->angle = 10;
        CInstance* sh = Find(seen->shadow);
        const double rot = Get(l, var::rot), sprite = Get(l, var::sprite_index);
        // The three flags are printed with no space between them, so "000" means that none is set.
        // Spin and picture vary and are reported by range; the shadow's place is given as an
        // offset from the lump, 0 across and 6 down.
        run.harness.Report(
            "create = spd " + Num(Get(l, var::spd)) + " flags " + Num(Get(l, var::hit_first_wall)) +
            Num(Get(l, var::can_explode)) + Num(Get(l, var::set_depth)) + " alarms " +
            Num(Get(l, var::delta_alarms)) + " killer " + Num(Get(l, var::show_sprite)) + " spin " +
            (std::fabs(rot) >= 3 && std::fabs(rot) <= 5 ? "ok" : Num(rot)) + " sprite " +
            (sprite >= game::sprite::s_dungeon_boss_projectile_2 &&
                sprite <= game::sprite::s_dungeon_boss_projectile_4 ? "ok" : Num(sprite)) + " shadow " +
            (sh ? Num(Get(sh, var::x) - 140) + "," + Num(Get(sh, var::y) - 100) + " depth " + Num(Get(sh, var::depth))
                : "none"));
        seen->enemy = Make(c, kEnemy, 200, 100);
        if (CInstance* e = Find(seen->enemy)) Set(e, var::damage_alarm_on, 0);
        // One more, standing still far away, timed to burst in half a second.
        seen->timed = Make(c, kLump, 60, 220, -999);
        if (CInstance* t = Find(seen->timed)) {
            Set(t, var::spd, 0);
            Set(t, var::delta_alarm, 30, 0);
            // Read now, because the lump's fields can no longer be asked for once it has burst,
            // and the report still has to find out whether the shadow went in the same frame.
            seen->timedShadow = Get(t, var::shadow);
        }
    };
    run.beforeStep = [&run, seen, timing, d](int32_t frame, CInstance*) {
        if (seen->entry < 0) return;
        const int32_t since = frame - seen->entry;
        SetGlobal(var::paused, timing.PausedAt(since) ? 1 : 0);
        // -4 is the engine's "noone". From the step after this the lump has no living boss behind
        // it, and the second pass through the player must leave no hit.
        if (since == kBossGoneAt) SetGlobal(var::boss_id, -4);
        // Made before the entry frame's step: each frame from the next on
        // shows one step more (or none, paused).
        CInstance* l = gametest::FindLive(seen->lump);
        // The closing report further down is reached just while the lump still flies. Should it go
        // before that frame, the report's lines are left out and the test finds their names
        // missing.
        if (!l || since < 1) return;
        const bool stepped = !timing.PausedAt(since - 1);
        const double x = Get(l, var::x), y = Get(l, var::y), angle = Get(l, var::image_angle);
        // 1.4 for each reference step: 2.8 a frame at half the frame rate, and 0 after a paused
        // frame.
        const double step = stepped ? 1.4 * d : 0;
        seen->checks.Expect(Near(x, seen->x + step) && Near(y, seen->y), stepped ? "flight" : "pause",
                            Num(since) + " " + Num(x - seen->x));
        seen->checks.Expect(Near(angle, seen->angle + (stepped ? Get(l, var::rot) * d : 0)), "spin", Num(since));
        if (stepped) {
            // Counts steps taken and not frames, so the exception for the first step holds under a
            // pause too. At y 100 the depth is still -999 after the first step and -110 from the
            // second on.
            ++seen->flights;
            // No boss of the dungeon here: the first step lets its depth go,
            // every later one sets it by its height.
            seen->checks.Expect(Get(l, var::set_depth) == 1 &&
                                    (seen->flights == 1 ? Get(l, var::depth) == -999
                                                        : Near(Get(l, var::depth), -y - 10)),
                                "depth", Num(since));
        }
        // Checked in paused frames as well: the shadow must lie 6 below the lump whether or not
        // the lump moved.
        if (CInstance* sh = Find(seen->shadow))
            seen->checks.Expect(Near(Get(sh, var::x), x) && Near(Get(sh, var::y), y + 6), "shadow", Num(since));
        seen->x = x;
        seen->y = y;
        seen->angle = angle;
        // Back through the player once the boss is gone.
        if (since == kBossGoneAt) {
            // The lump is put back by hand, so the remembered x has to move with it, or the next
            // flight check would see a jump of dozens of pixels. The player is set at rest in its
            // path again for the second pass.
            Set(l, var::x, 140);
            seen->x = 140;
            if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 160, 100);
        }
        if (frame != run.enterFrame + 140) return;
        // What it hit: the player while the boss lived, each enemy once.
        for (const Call& h : seen->playerHits)
            if (h.self == seen->lump)
                run.harness.Report("player hit " + std::string(h.frame - seen->entry < kBossGoneAt ? "alive" : "gone") +
                                   " = " + Numbers(h.args, {1, 2, 3}) + (h.Toward(4) ? " toward" : " away") +
                                   (h.args[5] == seen->lump ? " by it " : " by another ") + Numbers(h.args, {7}) +
                                   (h.args[8] == seen->boss ? " boss" : " no boss"));
        // Each hit adds its own piece ending in "; ", so a second hit on the same enemy would
        // lengthen the text and break the comparison. That is how the test proves there was just
        // one.
        std::string enemy;
        for (const Call& h : seen->enemyHits)
            if (h.self == seen->lump)
                enemy += Numbers(h.args, {1, 2, 3}) + (h.Toward(4) ? " toward " : " away ") +
                         Numbers(h.args, {5, 6}) + (h.args[0] == seen->enemy ? "" : " another") + "; ";
        run.harness.Report("enemy hits = " + enemy);
        // Two are expected: one for the hit on the player and one for the hit on the enemy.
        int32_t hitSounds = 0;
        for (const Call& s : seen->newSounds)
            if (s.self == seen->lump && !s.args.empty() && s.args[0] == 309) {
                ++hitSounds;
                seen->checks.Expect(Numbers(s.args, {1, 2}) == "13 -1", "hit sound", Numbers(s.args, {0, 1, 2}));
            }
        run.harness.Report("hit sounds = " + Num(hitSounds));
        // The timed one: its burst where it stood.
        const int32_t gone = GoneAt(run.harness, seen->timed);
        std::string burst = gone < 0 ? "never" : Num(gone - seen->entry);
        if (gone >= 0) {
            // Puffs and shards vary in number, so both are counted in the frame of the burst and
            // accepted within a range: 5 to 7 puffs, 7 to 9 shards.
            const int32_t smokes = MadeIn(run.harness, kSmoke, gone), parts = MadeIn(run.harness, kLumpPart, gone);
            burst += std::string(GoneAt(run.harness, seen->timedShadow) == gone ? " with shadow" : " shadow left") +
                     " smokes " + (smokes >= 5 && smokes <= 7 ? "ok" : Num(smokes)) + " shards " +
                     (parts >= 7 && parts <= 9 ? "ok" : Num(parts));
            for (const Call& s : seen->sounds)
                if (s.self == seen->timed)
                    burst += " sound " + std::string(s.args[0] >= 306 && s.args[0] <= 308 ? "ok" : Num(s.args[0])) +
                             " " + Numbers(s.args, {1, 2, 3});
        }
        run.harness.Report("timed burst = " + burst);
        seen->checks.Report(run.harness, {"flight", "pause", "spin", "depth", "shadow", "hit sound"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// A lump hurts the player twice the enemies' damage (3, 0.1, from the
// player towards it, itself the attacker, the killer picture, the boss)
// while the boss lives, never after; every enemy it meets is killed for
// at least 999, by nobody.
inline void ExpectLumpFlight(const std::map<std::string, std::string>& lines, const std::string& burstAt) {
    EXPECT_EQ(Text(lines, "create"), "spd 1.4 flags 000 alarms 1 killer 3391 spin ok sprite ok shadow 0,6 depth 0");
    EXPECT_EQ(Text(lines, "player hit alive"), "3 3 0.1 toward by it 3391 boss");
    // "missing" is what the lookup gives for a name without a line. No line means that no hit on
    // the player was recorded from the frame the boss was gone.
    EXPECT_EQ(Text(lines, "player hit gone"), "missing");
    EXPECT_EQ(Text(lines, "enemy hits"), "999 3 0.1 toward 0 -1; ");
    EXPECT_EQ(Text(lines, "hit sounds"), "2");
    EXPECT_EQ(Text(lines, "timed burst"), burstAt + " with shadow smokes ok shards ok sound ok 13 0 -1");
    for (const char* k : {"flight", "pause", "spin", "depth", "shadow", "hit sound"})
        EXPECT_EQ(Text(lines, k), "ok") << k;
}

TEST(DungeonBossParts, LumpsFlyStraightHurtWhileTheBossLivesAndBurstOnTheirAlarm) {
    // Half a second from its making: the 30th step's end, the frame after 29.
    ExpectLumpFlight(LumpFlightRun({}), "29");
}
// An alarm of 30 at two reference steps a frame runs out in the 15th frame, number 14 counted from
// 0. In the paused run below, the twenty held frames move the burst from 29 to 49.
TEST(DungeonBossParts, LumpsFlyByTheFrameTime) { ExpectLumpFlight(LumpFlightRun({true}), "14"); }
TEST(DungeonBossParts, LumpsHoldWhileTheGameIsPaused) { ExpectLumpFlight(LumpFlightRun({false, 5, 25}), "49"); }

// ---------------------------------------------------------------------------
// The lumps at walls: bounces, re-aim, bursts

// A lump flies right at a wall cell at (200, 100) from (186, 108), or at
// the boss standing at (300, 200) from (270, 204); the players stand where
// the case puts them.
enum class Target { kWall, kBoss };
// Rows are filled by position, and the fields with defaults come last, so a short row is a plain
// lump that has not met a wall yet. A new field belongs at the end, or the existing rows change
// their meaning.
struct BounceCase {
    const char* name;
    double p0x, p0y, p0lives, p1x, p1y;  // p1 only in two-player runs
    bool explosive = false;
    Target target = Target::kWall;
    double metWall = 0;                         // hit_first_wall at the start
    double bossHurt = 1, bossSprite = 2267;     // the boss's can_take_damage and picture
    bool noPlayer = false;                      // the players are taken away for the bounce
};
// Keeps: the player lies 127 degrees off the way back; aims: 10 degrees off.
// Fallen: with two players a fallen nearest one gives way to the furthest;
// with one it stays the target. The boss turns only a lump that has met a
// wall, and only while it can be hit or lies dying.
constexpr BounceCase kSoloBounces[] = {
    {"keeps", 300, 250, 9, 0, 0},
    {"aims", 120, 120, 9, 0, 0},
    {"explosive", 300, 250, 9, 0, 0, true},
    {"no player", 120, 120, 9, 0, 0, false, Target::kWall, 0, 1, game::sprite::s_dungeon_boss_2, true},
    {"fresh at the boss", 300, 40, 9, 0, 0, false, Target::kBoss, 0},
    {"boss", 300, 40, 9, 0, 0, false, Target::kBoss, 1},
    {"boss below", 300, 40, 9, 0, 0, false, Target::kBoss, 1, 0, game::sprite::s_dungeon_boss_common_out},
    {"boss dying", 300, 40, 9, 0, 0, false, Target::kBoss, 1, 0, game::sprite::s_dungeon_boss_common_death},
    {"fallen alone", 120, 120, 0, 0, 0}};
// The second player has 9 lives in both rows, since the run gives lives from the table to the
// first one alone. From near the wall, about (190, 108), the fallen player at (180, 60) is nearer
// than the one at (60, 130), who lies within 10 degrees of the way back.
constexpr BounceCase kPairBounces[] = {{"fallen nearest", 180, 60, 0, 60, 130},
                                       {"nearest alive", 120, 120, 9, 300, 250}};
// Enough for the flight to the target and beyond. A lump makes 39 steps before the last look at
// its slot, 54.6 in all: starting at 270 and meeting nothing it ends at about 325, past the boss
// at 300.
constexpr int32_t kBounceSlot = 40;  // frames each case has
constexpr double kBossX = 300, kBossY = 200;

// Plays the cases one after another in a single level, each in its own slot of frames. The first
// frame of a slot clears the last lump and sets the scene, the later ones wait for the lump to
// turn or burst, and the last reports one that did neither.
inline std::map<std::string, std::string> BounceRun(bool pair) {
    runstatetest::LevelRun run;
    run.level.players = pair ? 2 : 1;
    const BounceCase* cases = pair ? kPairBounces : kSoloBounces;
    const size_t count = pair ? std::size(kPairBounces) : std::size(kSoloBounces);
    struct Seen {
        int32_t entry = -1;
        double lump = -1, shadow = -1, boss = -1;
        double x = 0, y = 0;
        // bounced means that the case has had its result line, so later frames of the slot add no
        // second one. depthHeld starts true and is lost for good on the first frame near the boss
        // that breaks it.
        bool bounced = false, depthHeld = true;
        std::vector<Call> sounds;
    };
    auto seen = std::make_shared<Seen>();
    Record(run, game::row::PlaySound, seen->sounds);
    run.setUp = [seen](int32_t frame, CInstance* c) {
        seen->entry = frame;
        ClearFloor(c);
        Make(c, kWall, 200, 100);
        seen->boss = Make(c, game::object::o_dungeon_boss, kBossX, kBossY);
        // The boss only stands there: resting, its timers off.
        if (CInstance* boss = Find(seen->boss)) {
            // One boss serves all the slots, so its state, animation and seven timers are stopped
            // here. Were it to move or change its picture by itself, the cases would no longer
            // meet what their row describes.
            Set(boss, var::state, game::row::DungeonBossIdleState);
            Set(boss, var::delta_image_speed, 0);
            for (int32_t i = 0; i < 7; ++i) Set(boss, var::delta_alarm, -1, i);
        }
    };
    run.beforeStep = [&run, seen, cases, count](int32_t frame, CInstance* c) {
        if (seen->entry < 0) return;
        const int32_t since = frame - seen->entry;
        const size_t k = size_t(since / kBounceSlot);
        if (k >= count) return;
        const BounceCase& b = cases[k];
        const std::string name = b.name;
        const bool atBoss = b.target == Target::kBoss;
        CInstance* boss = Find(seen->boss);
        // Scene setting comes in a fixed order: the old lump goes first, then the players are
        // brought back, placed, and taken away again if the case asks for it, and the new lump is
        // made last, so that it finds everything in place.
        if (since % kBounceSlot == 0) {
            Destroy(c, seen->lump);
            Destroy(c, seen->shadow);
            // Undoes the deactivation of a "no player" slot. It has to come before the players are
            // looked up, since they are to be placed and given lives for the coming case.
            controllerstep::Call(c, "instance_activate_object", {double(game::object::o_Player)});
            for (size_t slot = 0; slot < run.playerIds.size(); ++slot) {
                CInstance* p = run.PlayerIn(int32_t(slot));
                if (!p) continue;
                runstatetest::AtRestInMoveState(p, slot == 0 ? b.p0x : b.p1x, slot == 0 ? b.p0y : b.p1y);
                Set(p, var::player_lives, slot == 0 ? b.p0lives : 9);
            }
            if (b.noPlayer)
                controllerstep::Call(c, "instance_deactivate_object", {double(game::object::o_Player)});
            if (boss) {
                Set(boss, var::x, kBossX);
                Set(boss, var::y, kBossY);
                Set(boss, var::can_take_damage, b.bossHurt);
                Set(boss, var::sprite_index, b.bossSprite);
                // The mask decides the shape that is hit, whatever the picture shows. Setting it
                // in each slot means that the cases differ by the boss's picture and flag and not
                // by its outline.
                Set(boss, var::mask_index, game::sprite::s_dungeon_boss_common_mask);
            }
            seen->x = atBoss ? 270 : 186;
            seen->y = atBoss ? 204 : 108;
            seen->lump = Make(c, kLump, seen->x, seen->y, -999);
            CInstance* l = Find(seen->lump);
            if (!l) return;
            // Flying along 0 is also how a turn is noticed later: as soon as dir is anything but 0
            // the lump has bounced.
            Set(l, var::dir, 0);
            Set(l, var::can_explode, b.explosive ? 1 : 0);
            Set(l, var::hit_first_wall, b.metWall);
            seen->shadow = Get(l, var::shadow);
            seen->bounced = false;
            seen->depthHeld = true;
            // No check in this frame, as the lump has not taken a step yet; the first comparison
            // comes one frame later.
            return;
        }
        CInstance* l = gametest::FindLive(seen->lump);
        if (!l) {
            // A lump that had already bounced may go later in its slot without a second line. One
            // that goes without having turned has burst, and is reported with what was made in
            // that same frame.
            if (seen->bounced) return;
            seen->bounced = true;
            const int32_t gone = GoneAt(run.harness, seen->lump);
            const int32_t smokes = MadeIn(run.harness, kSmoke, gone), parts = MadeIn(run.harness, kLumpPart, gone);
            run.harness.Report(name + " = burst at the wall" +
                               std::string(GoneAt(run.harness, seen->shadow) == gone ? " with shadow" : "") +
                               " stones " + Num(MadeIn(run.harness, kStone, gone)) + " smokes " +
                               (smokes >= 5 && smokes <= 7 ? "ok" : Num(smokes)) + " shards " +
                               (parts >= 7 && parts <= 9 ? "ok" : Num(parts)));
            return;
        }
        // Near the boss it keeps the depth it was spat at.
        if (boss && std::hypot(seen->x - kBossX, seen->y - kBossY) <= 50)
            seen->depthHeld = seen->depthHeld && Get(l, var::depth) == -999 && Get(l, var::set_depth) == 0;
        // Catches the first frame after the turn. The lump's remembered place is still the one
        // from before that step, which is where its new direction was worked out, so the
        // comparisons below start from there.
        if (!seen->bounced && Get(l, var::dir) != 0) {
            seen->bounced = true;
            const int32_t at = frame - 1;
            const double dir = Get(l, var::dir);
            // The plain way back runs from the middle of what was hit to the lump. For the wall
            // cell at (200, 100) that is (208, 108), level with the flight, so it is exactly 180.
            // The boss's centre is 4 higher than the lump, which tilts it: at x 280 it would be
            // 191.3.
            const double base = atBoss ? Direction(kBossX, kBossY, seen->x, seen->y) : Direction(208, 108, seen->x, seen->y);
            std::string way;
            double target = -1;
            for (size_t slot = 0; slot < run.playerIds.size(); ++slot)
                if (CInstance* p = run.PlayerIn(int32_t(slot)))
                    if (Near(Turn(dir, Direction(seen->x, seen->y, Get(p, var::x), Get(p, var::y))), 0))
                        target = double(slot);
            // How far the new way lies from the plain way back. A bounce scatters by a whole
            // number of degrees up to 20 on either side; a match with the direction to a player is
            // reported as aiming, even when it falls inside that range.
            const double jitter = Turn(dir, base);
            if (target >= 0)
                way = "aimed at player " + Num(target);
            else
                way = std::fabs(jitter) <= 20 + kSlack && Near(jitter, std::round(jitter)) ? "bounced back"
                                                                                            : "turned " + Num(jitter);
            // Three stones thrown back the way it came, two or three puffs.
            int32_t stones = 0;
            bool stonesOk = true;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.object != kStone || r.frame != at) continue;
                ++stones;
                CInstance* st = Find(r.id);
                const double sd = st ? Get(st, var::dir) : -1, sp = st ? Get(st, var::spd) : -1;
                // The lump came along 0, so the stones go back around 180, up to 60 degrees to
                // either side, in whole degrees. A stone that can no longer be found fails here
                // too, as its direction is taken as -1.
                stonesOk = stonesOk && st && sd >= 120 && sd <= 240 && sd == std::round(sd) && sp >= 0.5 && sp <= 1.5;
            }
            const int32_t smokes = MadeIn(run.harness, kSmoke, at);
            std::string sound = "none";
            for (const Call& s : seen->sounds)
                if (s.self == seen->lump && s.frame == at)
                    sound = (s.args[0] >= 303 && s.args[0] <= 305 ? "ok " : Num(s.args[0]) + " ") +
                            Numbers(s.args, {1, 2, 3});
            // The turn and the move belong to the same step: the lump must already be 1.4 along
            // its new way, measured from the old place, or it is reported as stuck.
            const bool moved = Near(Get(l, var::x), seen->x + LengthdirX(1.4, dir)) &&
                               Near(Get(l, var::y), seen->y + LengthdirY(1.4, dir));
            run.harness.Report(name + " = " + way + " stones " + Num(stones) + (stonesOk ? " back" : " wrong") +
                               " smokes " + (smokes >= 2 && smokes <= 3 ? "ok" : Num(smokes)) + " sound " + sound +
                               (moved ? " moved on" : " stuck"));
        }
        seen->x = Get(l, var::x);
        seen->y = Get(l, var::y);
        // The last frame of the slot closes the case. A lump that is still flying straight has
        // passed its target, and for the cases at the boss the depth gets a line of its own.
        if (since % kBounceSlot == kBounceSlot - 1) {
            if (!seen->bounced) run.harness.Report(name + " = passed through at " + Num(std::round(seen->x)));
            if (atBoss) run.harness.Report(name + " depth = " + (seen->depthHeld ? "held" : "let go"));
        }
    };
    // Covers each slot to its last frame, where the pass-through and depth lines are written. Nine
    // solo cases need 360 frames after entry, the two pair cases 80.
    return controllerstep::Lines(run.Run(run.enterFrame + kBounceSlot * int32_t(count) + 2));
}

TEST(DungeonBossParts, LumpsBounceOffWallsAndTurnAtAPlayerNearTheirNewWay) {
    const auto lines = BounceRun(false);
    const std::string back = "bounced back stones 3 back smokes ok sound ok 13 0 -1 moved on";
    const std::string aimed = "aimed at player 0 stones 3 back smokes ok sound ok 13 0 -1 moved on";
    EXPECT_EQ(Text(lines, "keeps"), back);
    EXPECT_EQ(Text(lines, "aims"), aimed);
    EXPECT_EQ(Text(lines, "explosive"), "burst at the wall with shadow stones 0 smokes ok shards ok");
    // With no player to aim at it keeps the way it bounced.
    EXPECT_EQ(Text(lines, "no player"), back);
    // With a single player there is nobody to give way to, so the lump aims at player 0 although
    // it has no lives left.
    EXPECT_EQ(Text(lines, "fallen alone"), aimed);
}

TEST(DungeonBossParts, LumpsBounceOffTheBossOnlyAfterAWallWhileItCanBeHitOrDies) {
    const auto lines = BounceRun(false);
    const std::string back = "bounced back stones 3 back smokes ok sound ok 13 0 -1 moved on";
    // "passed through at " is 18 characters long, so the comparison takes in just the first digit
    // after it: x has to be in the three hundreds, beyond the boss's middle, while the exact end
    // stays open.
    EXPECT_EQ(Text(lines, "fresh at the boss").substr(0, 19), "passed through at 3");
    EXPECT_EQ(Text(lines, "boss"), back);
    EXPECT_EQ(Text(lines, "boss below").substr(0, 19), "passed through at 3");
    EXPECT_EQ(Text(lines, "boss dying"), back);
    EXPECT_EQ(Text(lines, "fresh at the boss depth"), "held");
}

TEST(DungeonBossParts, LumpsAimPastAFallenNearestPlayerAtTheFurthest) {
    const auto lines = BounceRun(true);
    // Player 1 is the further of the two and is chosen because the nearest has no lives. In the
    // second row the nearest is alive, and the lump aims at it as in the solo case.
    EXPECT_EQ(Text(lines, "fallen nearest"), "aimed at player 1 stones 3 back smokes ok sound ok 13 0 -1 moved on");
    EXPECT_EQ(Text(lines, "nearest alive"), "aimed at player 0 stones 3 back smokes ok sound ok 13 0 -1 moved on");
}

// ---------------------------------------------------------------------------
// What is left: stones, drops and splats, chunks and body parts

inline std::map<std::string, std::string> LeavingsRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 200;
    struct Piece {
        // What was seen of a piece in the frame before. A new piece starts at scale 1 and turned
        // by 0 unless the set-up reads its own angle. For the stone, spd holds how much it shrinks
        // in a step and not how fast it moves.
        double id = -1, shadow = -1, x = 0, y = 0, scale = 1, angle = 0, spd = 0;
        int32_t last = -1;  // the last frame (after entry) it was seen
        bool stopped = false;
    };
    struct Seen {
        int32_t entry = -1;
        std::string loading;
        Piece stone;
        std::vector<Piece> drops, chunks, parts;
        Checks checks;
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [&run, seen](int32_t frame, CInstance* c) {
        seen->entry = frame;
        ClearFloor(c);
        // A drop swept away while the level is loading leaves nothing.
        {
            const double id = Make(c, game::object::o_dungeon_boss_drop, 300, 200, -999);
            // The controller is put into the loading state just for this one destruction and set
            // back before the rest is made. Comparing the length of the creation log before and
            // after shows whether the drop left a splat.
            Set(c, var::state, game::row::LoadingState);
            const size_t before = run.harness.created.size();
            Destroy(c, id);
            seen->loading = Num(double(run.harness.created.size() - before)) + " made";
            Set(c, var::state, runstatetest::kGameState);
        }
        // A stone as the spit leaves it: only its way set, its own speed.
        seen->stone.id = Make(c, kStone, 100, 100, -999);
        if (CInstance* st = Find(seen->stone.id)) {
            // Its direction is all that is set; speed, shrink and spin stay as the creation chose
            // them and are read back for the report and the later checks.
            Set(st, var::dir, 30);
            const double spd = Get(st, var::spd), down = Get(st, var::scale_down), rot = Get(st, var::rot);
            const double sprite = Get(st, var::sprite_index);
            run.harness.Report(
                std::string("stone create = ") + (spd >= 0.5 && spd <= 3 ? "speed ok" : "speed " + Num(spd)) +
                (down >= 0.03 && down <= 0.05 ? " shrink ok" : " shrink " + Num(down)) +
                (std::fabs(rot) >= 3 && std::fabs(rot) <= 5 ? " spin ok" : " spin " + Num(rot)) +
                (sprite >= game::sprite::s_dungeon_boss_projectile_part_6 &&
                    sprite <= game::sprite::s_dungeon_boss_small_stone_3 ? " sprite ok" : " sprite " + Num(sprite)));
            seen->stone.x = 100;
            seen->stone.y = 100;
            seen->stone.angle = Get(st, var::image_angle);
        }
        // Twelve chunks are made because the picture varies. The distinct ones are gathered here
        // and printed by number when one of them is outside the expected range.
        std::set<double> chunkSprites;
        for (int32_t i = 0; i < 12; ++i) {
            Piece p;
            p.id = Make(c, game::object::o_dungeon_boss_explosion_part, 240, 150, -999);
            if (CInstance* e = Find(p.id)) {
                chunkSprites.insert(Get(e, var::sprite_index));
                const double rot = Get(e, var::rot_speed);
                seen->checks.Expect(std::fabs(rot) >= 4 && std::fabs(rot) <= 10 && rot == std::round(rot), "chunk",
                                    "spin " + Num(rot));
                p.angle = Get(e, var::image_angle);
            }
            seen->chunks.push_back(p);
        }
        std::string sprites;
        for (double k : chunkSprites) sprites += Num(k) + " ";
        const bool chunkOk = std::all_of(chunkSprites.begin(), chunkSprites.end(),
                                         [](double k) { return k >= 2250 && k <= 2256 && k != 2254; });
        run.harness.Report("chunk sprites = " + std::string(chunkOk ? "ok" : sprites));
        for (int32_t i = 0; i < 10; ++i) {
            Piece p;
            p.id = Make(c, game::object::o_dungeon_boss_drop, 160 + 10 * i, 220, -999);
            seen->drops.push_back(p);
        }
        for (int32_t i = 0; i < 8; ++i) {
            Piece p;
            p.id = Make(c, game::object::o_dungeon_boss_part, 300 + 5 * i, 120, -150);
            CInstance* b = Find(p.id);
            if (!b) continue;
            p.shadow = Get(b, var::shadow);
            CInstance* sh = Find(p.shadow);
            const double dir = Get(b, var::dir), spd = Get(b, var::spd), down = Get(b, var::spd_down);
            // The part and its shadow show the same number's pictures.
            bool named = false;
            for (int32_t n = 0; n < 8; ++n) {
                const std::string part = "s_dungeon_boss_part" + std::to_string(n);
                const std::string shadow = "s_dungeon_boss_part_shadow" + std::to_string(n);
                // The loop looks for one number n whose part picture and shadow picture both
                // match, so a part with another part's shadow is caught. Looking them up by name
                // spares the test from relying on how the pictures are numbered.
                named = named || (sh && Get(b, var::sprite_index) ==
                                            script::BuiltinReal(c, c, builtin::asset_get_index, part.c_str()) &&
                                  Get(sh, var::sprite_index) ==
                                      script::BuiltinReal(c, c, builtin::asset_get_index, shadow.c_str()));
            }
            seen->checks.Expect(named && dir == std::round(dir) && dir >= 0 && dir <= 360 && spd >= 2 && spd <= 2.5 &&
                                    down >= 0.04 && down <= 0.06 && Get(b, var::stop) == 0 && sh &&
                                    Get(sh, var::depth) == 0,
                                "part", Num(dir) + " " + Num(spd) + " " + Num(down));
            p.x = Get(b, var::x);
            p.y = Get(b, var::y);
            // The speed before the first step, which is the one that step's move is predicted
            // with.
            p.spd = spd;
            seen->parts.push_back(p);
        }
    };
    run.beforeStep = [&run, seen, timing, d](int32_t frame, CInstance*) {
        if (seen->entry < 0) return;
        const int32_t since = frame - seen->entry;
        SetGlobal(var::paused, timing.PausedAt(since) ? 1 : 0);
        if (since < 1) return;
        const bool stepped = !timing.PausedAt(since - 1);
        // The reference steps the last frame covered: 1, 2, or 0 after a paused one. Multiplying
        // by it lets the same predictions serve all three timings.
        const double f = stepped ? d : 0;
        // The stone: straight on, smaller and turned by the frame time.
        Piece& st = seen->stone;
        if (CInstance* i = gametest::FindLive(st.id)) {
            const double spd = Get(i, var::spd), down = Get(i, var::scale_down);
            // Place, size and angle are each predicted from the frame before, so an error shows at
            // the step where it happens. The height must equal the width exactly, while the others
            // are allowed the slack of single precision.
            seen->checks.Expect(Near(Get(i, var::x), st.x + LengthdirX(spd * f, 30)) &&
                                    Near(Get(i, var::y), st.y + LengthdirY(spd * f, 30)) &&
                                    Near(Get(i, var::image_xscale), st.scale - down * f) &&
                                    Get(i, var::image_yscale) == Get(i, var::image_xscale) &&
                                    Near(Get(i, var::image_angle), st.angle + Get(i, var::rot) * f),
                                stepped ? "stone" : "pause", "stone " + Num(since));
            st.x = Get(i, var::x);
            st.y = Get(i, var::y);
            st.scale = Get(i, var::image_xscale);
            st.angle = Get(i, var::image_angle);
            // Kept for the step in which the stone disappears, when its own shrink can no longer
            // be read.
            st.spd = down;
            st.last = since;
        } else if (st.last >= 0 && !st.stopped) {
            // Gone in the step whose shrink would have taken it to 0.1.
            st.stopped = true;
            // With a shrink of 0.04 a stone is at 0.12 after 22 steps; one more would make 0.08,
            // so it goes in the 23rd. It must still have been above 0.1 the frame before, and it
            // may not go in a paused frame. The tiny allowance covers a sum that ends a hair over
            // 0.1.
            seen->checks.Expect(stepped && st.scale - st.spd * d <= 0.1 + 1e-6 && st.scale > 0.1, "stone",
                                "gone at " + Num(st.scale));
            run.harness.Report("stone gone = " + std::string(GoneAt(run.harness, st.id) == frame - 1 ? "where it was" : "late"));
        }
        for (Piece& p : seen->parts) {
            CInstance* b = gametest::FindLive(p.id);
            if (!b) continue;
            const double x = Get(b, var::x), y = Get(b, var::y), dir = Get(b, var::dir);
            if (!p.stopped) {
                // The move is predicted with the speed remembered from the frame before, so a part
                // is expected to move first and slow down after. Using the speed it has now would
                // make each step come out short.
                seen->checks.Expect(Near(x, p.x + LengthdirX(p.spd * f, dir)) && Near(y, p.y + LengthdirY(p.spd * f, dir)),
                                    stepped ? "part" : "pause", "part " + Num(since));
                // The room keeps depths whole.
                if (stepped) seen->checks.Expect(std::fabs(Get(b, var::depth) + y) < 1, "part", "depth " + Num(since));
            } else {
                seen->checks.Expect(x == p.x && y == p.y, "part", "rests " + Num(since));
            }
            if (CInstance* sh = Find(p.shadow))
                seen->checks.Expect(Near(Get(sh, var::x), x) && Near(Get(sh, var::y), y), "part", "shadow " + Num(since));
            // Read after the checks, so the step in which a part stops is still judged as a moving
            // one. From the next frame on its place must not change at all.
            p.stopped = Get(b, var::stop) == 1;
            p.x = x;
            p.y = y;
            p.spd = Get(b, var::spd);
            if (p.stopped) seen->checks.Expect(p.spd == 0, "part", "stopped at " + Num(p.spd));
        }
        for (Piece& c : seen->chunks)
            if (CInstance* e = gametest::FindLive(c.id)) {
                seen->checks.Expect(Near(Get(e, var::image_angle), c.angle + Get(e, var::rot_speed) * f), "chunk",
                                    "spin " + Num(since));
                c.angle = Get(e, var::image_angle);
            }
        if (frame != run.enterFrame + kFrames - 4) return;
        int32_t chunksGone = 0, dropsGone = 0, splats = 0, splatsOk = 0, resting = 0;
        for (const Piece& c : seen->chunks) chunksGone += gametest::FindLive(c.id) ? 0 : 1;
        // A part counts as resting when it has stopped and is still there; one that vanished after
        // stopping would lower the number.
        for (const Piece& p : seen->parts) resting += p.stopped && gametest::FindLive(p.id) ? 1 : 0;
        // Each drop's splat in the frame it went, where it rested, at depth 2.
        std::map<int32_t, int32_t> goneIn;
        for (const Piece& p : seen->drops) {
            const int32_t gone = GoneAt(run.harness, p.id);
            if (gone < 0) continue;
            ++dropsGone;
            ++goneIn[gone];
        }
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            // A splat counts if it was made in a frame in which some drop went, so ten drops must
            // give ten splats even when several go in the same frame.
            if (r.object != game::object::o_dungeon_boss_splat || !goneIn.count(r.frame)) continue;
            ++splats;
            CInstance* sp = Find(r.id);
            const double sprite = sp ? Get(sp, var::sprite_index) : -1;
            splatsOk += sp && sprite >= game::sprite::s_dungeon_boss_drop_splat &&
                sprite <= game::sprite::s_dungeon_boss_drop_splat_7 && Get(sp, var::depth) == 2 ? 1 : 0;
        }
        run.harness.Report("chunks gone = " + Num(chunksGone));
        run.harness.Report("drops = " + Num(dropsGone) + " gone, splats " + Num(splats) + " (" + Num(splatsOk) + " ok)");
        run.harness.Report("parts resting = " + Num(resting));
        run.harness.Report("loading drop = " + seen->loading);
        seen->checks.Report(run.harness, {"stone", "pause", "chunk", "part"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// A stone slides on at its own speed, shrinking and spinning, and is gone
// where it was once the next shrink would take it to 0.1; each drop leaves
// one splat where it rests; the chunks shrink away; the body parts slow to
// rest and stay with their shadows.
inline void ExpectLeavings(const std::map<std::string, std::string>& lines) {
    EXPECT_EQ(Text(lines, "stone create"), "speed ok shrink ok spin ok sprite ok");
    EXPECT_EQ(Text(lines, "stone gone"), "where it was");
    EXPECT_EQ(Text(lines, "chunk sprites"), "ok");
    EXPECT_EQ(Text(lines, "chunks gone"), "12");
    EXPECT_EQ(Text(lines, "drops"), "10 gone, splats 10 (10 ok)");
    EXPECT_EQ(Text(lines, "parts resting"), "8");
    EXPECT_EQ(Text(lines, "loading drop"), "0 made");
    for (const char* k : {"stone", "pause", "chunk", "part"}) EXPECT_EQ(Text(lines, k), "ok") << k;
}

TEST(DungeonBossParts, StonesDropsAndRemainsRunTheirCourse) { ExpectLeavings(LeavingsRun({})); }
TEST(DungeonBossParts, StonesDropsAndRemainsGoByTheFrameTime) { ExpectLeavings(LeavingsRun({true})); }
TEST(DungeonBossParts, StonesDropsAndRemainsHoldWhileTheGameIsPaused) {
    ExpectLeavings(LeavingsRun({false, 3, 23}));
}

// ---------------------------------------------------------------------------
// The tails

constexpr double kTx = 240, kTy = 150;

// Follows one tail from the opening floor to the closing one. Each stage is noted by the first
// step that shows it, and the report gives the lengths between stages, so a delay in one stage
// does not spoil the ones after it.
inline std::map<std::string, std::string> TailRun(const Timing& timing) {
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    constexpr int32_t kFrames = 700;
    struct Seen {
        int32_t entry = -1;
        double tail = -1, ground = -1, countBefore = 0;
        std::map<std::string, int32_t> at;  // the first frame (after entry) each stage was seen
        std::vector<Call> sounds, newSounds;
        // The steps that ended a throw, seen by the walkers made in them. Their number also tells
        // the first throw's picture from the second's.
        std::vector<int32_t> spawnEnds;
        Checks checks;
        // Held here so that it lasts for the whole run: the tail throws long after the set-up has
        // returned, and the point is that another enemy type is in force at that time.
        std::unique_ptr<playertest::SpawnAsGenerator> generator;
    };
    auto seen = std::make_shared<Seen>();
    Record(run, game::row::PlaySound, seen->sounds);
    Record(run, game::row::PlayNewSound, seen->newSounds);
    run.setUp = [&run, seen](int32_t frame, CInstance* c) {
        seen->entry = frame;
        ClearFloor(c);
        // The level's generator names another kind: the tail throws its own.
        seen->generator = std::make_unique<playertest::SpawnAsGenerator>();
        if (seen->generator->generator) Set(seen->generator->generator, var::enemy_type, 5);
        SetGlobal(var::current_boss_level, 2);
        SetGlobal(var::mp_enemies_lives, 1);
        SetGlobal(var::artefact_mp_enemies_lives, 1);
        if (CInstance* p = run.PlayerIn(0)) {
            runstatetest::AtRestInMoveState(p, 60, 60);
            Set(p, var::player_lives, 99);
            Set(p, var::player_lives_max, 99);
        }
        // Taken before the tail is made, so the reported count is the growth over the run and
        // includes whatever the tail itself adds.
        seen->countBefore = GetGlobal(var::enemies_count);
        seen->tail = Make(c, kTail, kTx, kTy, -kTy + 4);
        CInstance* t = Find(seen->tail);
        if (!t) return;
        seen->ground = Get(t, var::ground);
        CInstance* g = Find(seen->ground);
        run.harness.Report("create = lives " + Num(Get(t, var::boss_lives)) + " of " +
                           Num(Get(t, var::boss_lives_full)) + " sprite " + Num(Get(t, var::sprite_index)) +
                           " visible " + Num(Get(t, var::visible)) + " anim " + Num(Get(t, var::delta_image_speed)) +
                           " hurts " + Num(Get(t, var::can_take_damage)) + " crystal " +
                           Num(Get(t, var::can_crystal_hit)) + " killer " + Num(Get(t, var::show_sprite)) +
                           " alarms " + Num(Get(t, var::delta_alarms)) + " ground " +
                           (g ? Num(Get(g, var::sprite_index)) + " at " + Num(Get(g, var::delta_image_speed)) +
                                    " depth " + Num(Get(g, var::depth)) +
                                    (Get(g, var::owner) == seen->tail ? " owned" : " not owned")
                              : "none"));
    };
    run.beforeStep = [&run, seen, timing, d](int32_t frame, CInstance*) {
        if (seen->entry < 0) return;
        const int32_t since = frame - seen->entry;
        SetGlobal(var::paused, timing.PausedAt(since) ? 1 : 0);
        // Writes down a stage once, as the step just played, which is since - 1. Later frames that
        // still show the same stage leave the first number alone.
        const auto mark = [&](const std::string& stage) {
            if (!seen->at.count(stage)) seen->at[stage] = since - 1;
        };
        CInstance* t = gametest::FindLive(seen->tail);
        CInstance* g = gametest::FindLive(seen->ground);
        if (t && since >= 1) {
            const double sprite = Get(t, var::sprite_index);
            if (Get(t, var::visible) == 1) mark("open");
            if (Get(t, var::can_take_damage) == 1) mark("up");
            if (sprite == game::sprite::s_dungeon_boss_pieces_spawn && !seen->at.count("spawn 1")) mark("spawn 1");
            // Both throws use the same picture, so the second is known by one throw having ended.
            // That list grows further down in this callback, so the frame that first shows the end
            // of throw one cannot be taken for the start of throw two.
            if (sprite == game::sprite::s_dungeon_boss_pieces_spawn && seen->spawnEnds.size() == 1) mark("spawn 2");
            if (sprite == game::sprite::s_dungeon_boss_pieces_sink) {
                mark("sink");
                seen->checks.Expect(Get(t, var::mask_index) == game::sprite::s_dungeon_boss_pieces_sink_mask &&
                                        Get(t, var::can_take_damage) == 0 && Get(t, var::boss_died) == 1,
                                    "sink", Num(since));
            }
            if (g &&
                (sprite == game::sprite::s_dungeon_boss_tail_2 || sprite == game::sprite::s_dungeon_boss_pieces_sink) &&
                Get(t, var::delta_image_speed) > 0) {
                // The hole shows the tail's frame of the step before it moved on.
                const double behind = std::fabs(Get(t, var::image_index) - Get(g, var::image_index));
                // The hole under the tail may lag by one step of animation, 0.2 or 0.4 at two
                // steps a frame. A hole frame of 0 is let through, since a picture that has just
                // been changed starts there.
                seen->checks.Expect(behind <= 0.2 * d + kSlack || Get(g, var::image_index) == 0, "ground frame",
                                    Num(since) + " " + Num(behind));
                seen->checks.Expect(
                    Get(g, var::sprite_index) == (sprite == game::sprite::s_dungeon_boss_tail_2
                                                      ? game::sprite::s_dungeon_boss_pieces_open_rising
                                                      : game::sprite::s_dungeon_boss_pieces_open_sinking),
                    "ground sprite", Num(since));
            }
            if (sprite == game::sprite::s_dungeon_boss_pieces_up && g)
                seen->checks.Expect(Get(g, var::sprite_index) == game::sprite::s_dungeon_boss_pieces_open_up,
                                    "ground sprite", "up " + Num(since));
        }
        // Each throw's end: its walkers and puffs.
        const int32_t last = frame - 1;
        const int32_t walkers = MadeIn(run.harness, kEnemy, last);
        // The walkers all appear in the step that ends a throw, so finding some in the last frame
        // marks that end, and the puffs are counted in the same frame.
        if (walkers > 0 && since >= 2) {
            seen->spawnEnds.push_back(since - 1);
            std::string knock = "ok";
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.object != kEnemy || r.frame != last) continue;
                CInstance* e = Find(r.id);
                if (!e) continue;
                const double dir = Get(e, var::knockoff_dir);
                // The type must be 0 although the generator names 5, and the knock a whole
                // direction from 0 to 359. The limit for y comes to 155, so no walker may start
                // more than 5 below the tail.
                if (Get(e, var::enemy_type) != 0 || Get(e, var::knockoff_fade) != 0.1 || dir != std::round(dir) ||
                    dir < 0 || dir > 359 || Get(e, var::y) > kTy - 5 + 10)
                    knock = "wrong";
            }
            const int32_t smokes = MadeIn(run.harness, kSmoke, last);
            run.harness.Report("throw " + Num(double(seen->spawnEnds.size())) + " = " +
                               (walkers >= 3 && walkers <= 4 ? "3-4" : Num(walkers)) + " walkers " + knock +
                               " puffs " + (smokes >= 3 && smokes <= 4 ? "ok" : Num(smokes)));
        }
        // The frame comes from the destroyed log, which is on the run's own count, so the entry
        // frame is taken off to match the other stages.
        if (!t && !seen->at.count("tail gone") && since > 1) seen->at["tail gone"] = GoneAt(run.harness, seen->tail) - seen->entry;
        if (!g && !seen->at.count("ground gone") && since > 1)
            seen->at["ground gone"] = GoneAt(run.harness, seen->ground) - seen->entry;
        if (frame != run.enterFrame + kFrames - 4) return;
        const auto stage = [&](const std::string& k) { return seen->at.count(k) ? seen->at[k] : -1; };
        // Each stage with the one it is measured from; "open" is measured from entry. "sink"
        // counts from the start of the second throw, so its length is that of the throw. A stage
        // that was not seen is -1, which gives a length no expectation accepts.
        const std::vector<std::pair<std::string, std::string>> legs = {
            {"open", ""}, {"up", "open"}, {"spawn 1", "up"}, {"sink", "spawn 2"}, {"tail gone", "sink"},
            {"ground gone", "tail gone"}};
        for (const auto& [to, from] : legs)
            run.harness.Report(to + " after = " + Num(stage(to) - (from.empty() ? 0 : stage(from))));
        // The waits vary, so they are turned into reference steps and tested against a range: 60
        // to 121 for one to two seconds, 150 to 241 for two and a half to four, with one step to
        // spare at the upper end.
        const int32_t firstWait = stage("spawn 1") - stage("up");
        const int32_t secondWait = seen->spawnEnds.size() > 0 ? stage("spawn 2") - seen->spawnEnds[0] : -1;
        run.harness.Report("waits = " + std::string(firstWait * d >= 60 && firstWait * d <= 121 ? "ok" : Num(firstWait)) +
                           " " + (secondWait * d >= 150 && secondWait * d <= 241 ? "ok" : Num(secondWait)));
        run.harness.Report("throw takes = " +
                           (seen->spawnEnds.size() > 0 ? Num(seen->spawnEnds[0] - stage("spawn 1")) : "never"));
        run.harness.Report("throws = " + Num(double(seen->spawnEnds.size())) + " count +" +
                           Num(GetGlobal(var::enemies_count) - seen->countBefore));
        // Grouped by rule and not by time: the throws' sounds come first and the sinking one last,
        // whatever the order of the calls.
        std::string sounds;
        for (const Call& s : seen->sounds)
            if (s.self == seen->tail)
                sounds += std::string(s.args[0] >= 313 && s.args[0] <= 315 ? "throw " : Num(s.args[0]) + " ") +
                          Numbers(s.args, {1, 2, 3}) + "; ";
        for (const Call& s : seen->newSounds)
            if (s.self == seen->tail)
                sounds += std::string(s.args[0] >= 311 && s.args[0] <= 312 ? "sink " : Num(s.args[0]) + " ") +
                          Numbers(s.args, {1, 2}) + "; ";
        run.harness.Report("sounds = " + sounds);
        seen->checks.Report(run.harness, {"sink", "ground frame", "ground sprite"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

// How many steps an animation of `frames` frames lasts from frame `from`
// at `speed` a step: the sum of the steps may fall a hair short of the last
// frame, and then it ends one step later.
inline bool Lasts(const std::string& text, double frames, double from, double speed, double extra = 0) {
    // The opening has 3 frames left at 0.07, which is 42.9, so 43 or 44 steps pass; at two steps a
    // frame it is 22 or 23. The small amount taken off keeps a quotient that lands just above a
    // whole number from being rounded up by one.
    const double steps = std::ceil((frames - from) / speed - 1e-9) + extra;
    return text == Num(steps) || text == Num(steps + 1);
}

// The floor opens (4 frames at 0.07), the tail rises (6 at 0.2), throws
// twice (6 frames at 0.1 each) after 1-2 s and 2.5-4 s, and sinks after its
// second throw (6 at 0.2); the ground closes (4 at 0.2) and goes. The tail
// and its ground show their first frame at the objects' own speed of one
// frame a step, before their first End Step takes theirs: both start one
// frame on.
inline void ExpectTail(const std::map<std::string, std::string>& lines, double d, double paused = 0) {
    EXPECT_EQ(Text(lines, "create"), "lives 16 of 16 sprite 2257 visible 0 anim 0 hurts 0 crystal 1 killer 3391"
                                     " alarms 2 ground 2261 at 0.07 depth 2 owned");
    // Name, number of frames, starting frame, speed and added frames. The pause adds to the
    // opening alone: it holds frames 10 to 39, and the opening takes at least 43 steps, so the
    // tail has not yet begun to rise when it is over.
    const std::vector<std::tuple<const char*, double, double, double, double>> legs = {
        {"open after", 4, 1, 0.07, paused}, {"up after", 6, 1, 0.2, 0},        {"throw takes", 6, 0, 0.1, 0},
        {"sink after", 6, 0, 0.1, 0},       {"tail gone after", 6, 0, 0.2, 0}, {"ground gone after", 4, 0, 0.2, 0}};
    for (const auto& [leg, frames, from, speed, extra] : legs)
        EXPECT_TRUE(Lasts(Text(lines, leg), frames, from, speed * d, extra)) << leg << " " << Text(lines, leg);
    EXPECT_EQ(Text(lines, "waits"), "ok ok");
    EXPECT_EQ(Text(lines, "throw 1"), "3-4 walkers ok puffs ok");
    EXPECT_EQ(Text(lines, "throw 2"), "3-4 walkers ok puffs ok");
    EXPECT_EQ(Text(lines, "throw 3"), "missing");
    EXPECT_EQ(Text(lines, "sounds"), "throw 11 0 -1; throw 11 0 -1; sink 11 -1; ");
    for (const char* k : {"sink", "ground frame", "ground sprite"}) EXPECT_EQ(Text(lines, k), "ok") << k;
}

TEST(DungeonBossParts, TailsRiseThrowWalkersTwiceAndSink) {
    const auto lines = TailRun({});
    ExpectTail(lines, 1);
    // Two throws of three or four walkers each add six to eight to the level's count of enemies.
    const std::string throws = Text(lines, "throws");
    EXPECT_TRUE(throws == "2 count +6" || throws == "2 count +7" || throws == "2 count +8") << throws;
}
TEST(DungeonBossParts, TailsRiseByTheFrameTime) { ExpectTail(TailRun({true}), 2); }
TEST(DungeonBossParts, TailsHoldWhileTheGameIsPaused) { ExpectTail(TailRun({false, 10, 40}), 1, 30); }

// Lives by the boss level (times the players' and the artefact's factors),
// and what a touch does by the tail's state and the player's.
struct TouchCase {
    const char* name;
    double up, invincible, deathArtefact, instaDeath, needle;
};
// The rows run in this order on one and the same tail. "needle again" depends on the cool-down
// that "needle" has just started, and the last row has to leave the tail up for the killing that
// follows. The needle rows make the player invincible, so that no ordinary touch mixes in.
constexpr TouchCase kTouches[] = {{"hidden", 0, 0, 0, 0, 0},         {"up", 1, 0, 0, 0, 0},
                                  {"invincible", 1, 1, 0, 0, 0},     {"needle", 1, 1, 0, 0, 4},
                                  {"needle again", 1, 1, 0, 0, 4},   {"hidden needle", 0, 0, 0, 0, 4},
                                  {"death artefact", 1, 0, 1, 0, 0}, {"insta death", 1, 0, 0, 1, 0}};

// Works inside the set-up like HoleRun, calling the tail's script by hand. It goes through three
// parts: which boss is found first, the lives at each boss level, and then one tail that takes the
// touches in turn and is finally killed.
inline std::map<std::string, std::string> TailTableRun() {
    runstatetest::LevelRun run;
    struct Seen {
        std::vector<Call> playerHits, bossHits, newSounds;
    };
    auto seen = std::make_shared<Seen>();
    Record(run, game::row::HitPlayer, seen->playerHits);
    Record(run, game::row::HitBoss, seen->bossHits);
    Record(run, game::row::PlayNewSound, seen->newSounds);
    run.setUp = [&run, seen](int32_t, CInstance* c) {
        ClearFloor(c);
        // With the boss there, the bar's boss (the first of the bosses) stays
        // the boss while a tail is up.
        {
            const double boss = Make(c, game::object::o_dungeon_boss, 273, 192);
            const double tail = Make(c, kTail, kTx, kTy);
            const double first = script::BuiltinReal(c, c, builtin::instance_find, double(game::object::o_Boss), 0);
            run.harness.Report(std::string("bar's boss = ") + (first == boss ? "the boss" : first == tail ? "the tail" : "other"));
            // The ground is named by a field of the tail, so it is destroyed while the tail can
            // still be asked; the other way round it would stay behind in the level.
            if (CInstance* t = Find(tail)) Destroy(c, Get(t, var::ground));
            Destroy(c, tail);
            Destroy(c, boss);
        }
        SetGlobal(var::mp_enemies_lives, 1.5);
        SetGlobal(var::artefact_mp_enemies_lives, 1);
        for (double level : {0, 1, 2, 3}) {
            // Set before the tail is made, because the lives are fixed at its creation. With the
            // factor of 1.5 the base lives 8, 12, 16 and 8 become 12, 18, 24 and 12.
            SetGlobal(var::current_boss_level, level);
            const double id = Make(c, kTail, kTx, kTy);
            CInstance* t = Find(id);
            if (!t) continue;
            run.harness.Report("level " + Num(level) + " = " + Num(Get(t, var::boss_lives)) + " of " +
                               Num(Get(t, var::boss_lives_full)));
            Destroy(c, Get(t, var::ground));
            Destroy(c, id);
        }
        SetGlobal(var::current_boss_level, 0);
        SetGlobal(var::mp_enemies_damage, 1.5);
        // Made at level 0 with the factor still at 1.5, so it starts with 12 lives. The one needle
        // hit of 4 that counts leaves 8, and the killing line starts from there, which also proves
        // that the other needle rows took nothing.
        const double id = Make(c, kTail, kTx, kTy);
        CInstance* t = Find(id);
        CInstance* p = run.PlayerIn(0);
        if (!t || !p) return;
        const int32_t number = int32_t(Get(p, var::player_number));
        for (const TouchCase& k : kTouches) {
            // Ten above the tail, so the direction from the player to the tail is 270, the one the
            // hits report. Place, lives and flags are set again for each row, as a hit in the row
            // before may have changed them.
            runstatetest::AtRestInMoveState(p, kTx, kTy - 10);
            Set(p, var::player_lives, 9);
            Set(p, var::invincible, k.invincible);
            Set(p, var::insta_death, k.instaDeath);
            SetGlobal(var::artefact_death, k.deathArtefact, number);
            SetGlobal(var::inv_needle, k.needle, number);
            Set(t, var::can_take_damage, k.up);
            Set(t, var::sprite_index,
                k.up ? game::sprite::s_dungeon_boss_pieces_up : game::sprite::s_dungeon_boss_tail_2);
            // Cleared so that a shake seen afterwards comes from this touch and not from an
            // earlier row.
            SetGlobal(var::ss_amp, 0);
            // The lists keep growing through all the rows, so their present lengths mark where
            // this row's calls begin.
            const size_t hits = seen->playerHits.size(), needles = seen->bossHits.size();
            script::ScriptReal(t, t, game::row::DungeonBossTail);
            std::string seenHits;
            for (size_t i = hits; i < seen->playerHits.size(); ++i) {
                const Call& h = seen->playerHits[i];
                seenHits += Numbers(h.args, {1, 2, 3, 4}) +
                            (h.args[5] == id ? " by the tail " : " by another ") + Numbers(h.args, {7}) + " shake " +
                            Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)) + "; ";
            }
            for (size_t i = needles; i < seen->bossHits.size(); ++i) {
                const Call& h = seen->bossHits[i];
                seenHits += "needle " + Numbers(h.args, {1}) + (h.args[0] == id ? " on the tail" : " elsewhere") +
                            (h.args[2] == double(p->id) ? " by the player" : "") + "; ";
            }
            // A row without a hit also prints the shake, to show that nothing was shaken either; a
            // row with a hit on the player has its shake in the text already.
            run.harness.Report(std::string(k.name) + " = " + (seenHits.empty() ? "nothing" : seenHits) +
                               (seenHits.empty() ? " shake " + Num(GetGlobal(var::ss_amp)) : ""));
        }
        // The needle, the artefact and the instant death are taken back and the player moved away,
        // so the step after the killing shows what the killing did and no new touch.
        SetGlobal(var::inv_needle, 0, number);
        SetGlobal(var::artefact_death, 0, number);
        Set(p, var::insta_death, 0);
        runstatetest::AtRestInMoveState(p, 60, 60);
        Set(p, var::player_lives, 9);
        // Killed while up: it starts to sink in its next step.
        Set(t, var::start_hit, 0);
        const double lives = Get(t, var::boss_lives);
        // 999 is far more than the 8 lives left, and the expected result is 0 and not a negative
        // number: the lives stop at nothing.
        script::ScriptReal(c, c, game::row::HitBoss, id, 999, double(p->id));
        // Taken after the hit and before the step, so just a sound from the start of the sinking
        // is counted and one from the hit itself is not.
        const size_t sinkSounds = seen->newSounds.size();
        script::ScriptReal(t, t, game::row::DungeonBossTail);
        CInstance* g = Find(Get(t, var::ground));
        std::string sound;
        for (size_t i = sinkSounds; i < seen->newSounds.size(); ++i)
            sound += std::string(seen->newSounds[i].args[0] >= 311 && seen->newSounds[i].args[0] <= 312 ? "ok" : "other");
        run.harness.Report("killed = lives " + Num(lives) + " to " + Num(Get(t, var::boss_lives)) + " died " +
                           Num(Get(t, var::boss_died)) + " sinks " + Num(Get(t, var::boss_died_hit)) + " sprite " +
                           Num(Get(t, var::sprite_index)) + " mask " + Num(Get(t, var::mask_index)) + " hurts " +
                           Num(Get(t, var::can_take_damage)) + " flash " + Num(Get(t, var::start_hit)) +
                           " ground " + (g ? Num(Get(g, var::sprite_index)) : "none") + " sound " + sound);
    };
    return controllerstep::Lines(run.Run(6));
}

// K 8, 12, 16 and 8 again, times 1.5. A touch hurts only while the tail is
// up, the players' damage unit (999 with the death artefact or insta death),
// (from the player up at the tail) whatever the player does, with a shake; an invincible player is not hurt;
// a needle hurts the tail once in its cool-down, and only while it is up.
TEST(DungeonBossParts, TailLivesGoByTheBossLevelAndTouchesHurtOnlyWhileUp) {
    const auto lines = TailTableRun();
    EXPECT_EQ(Text(lines, "bar's boss"), "the boss");
    EXPECT_EQ(Text(lines, "level 0"), "12 of 12");
    EXPECT_EQ(Text(lines, "level 1"), "18 of 18");
    EXPECT_EQ(Text(lines, "level 2"), "24 of 24");
    EXPECT_EQ(Text(lines, "level 3"), "12 of 12");
    EXPECT_EQ(Text(lines, "hidden"), "nothing shake 0");
    EXPECT_EQ(Text(lines, "up"), "1.5 2 0.1 270 by the tail 3391 shake 2 0.2; ");
    // An invincible player is neither hurt nor is the screen shaken, although the tail is up and
    // touched just as in the row before.
    EXPECT_EQ(Text(lines, "invincible"), "nothing shake 0");
    EXPECT_EQ(Text(lines, "needle"), "needle 4 on the tail by the player; ");
    EXPECT_EQ(Text(lines, "needle again"), "nothing shake 0");
    EXPECT_EQ(Text(lines, "hidden needle"), "nothing shake 0");
    EXPECT_EQ(Text(lines, "death artefact"), "999 2 0.1 270 by the tail 3391 shake 2 0.2; ");
    EXPECT_EQ(Text(lines, "insta death"), "999 2 0.1 270 by the tail 3391 shake 2 0.2; ");
    // One step after the killing the tail already shows the sinking picture with its mask, can no
    // longer be hurt, and its ground has changed along with it. The flash is 1 although it was
    // cleared before the hit, so the killing hit set it.
    EXPECT_EQ(Text(lines, "killed"), "lives 8 to 0 died 1 sinks 1 sprite 2258 mask 2266 hurts 0 flash 1 ground 2263"
                                     " sound ok");
}

}  // namespace dungeon_parts
