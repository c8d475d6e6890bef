// The red forest boss's pieces in a running level, made as the boss makes
// them: crystals that keep their place about the boss and turn round it,
// shards, the rocks that rise, creep after a player and fall, the stumps and
// their sparks, the target indicator, the ashes and the end parts, at one and
// two reference steps a frame and under the pause, with the real hit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace redforest_parts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Find;
using gametest::Make;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// These ids serve twice: they are passed to Make when a piece is created, and they are compared
// with the object field of the harness's created and destroyed records when a run counts what a
// landing, a break or a defeat left.
constexpr int32_t kBossObject = game::object::o_Boss;
constexpr int32_t kCrystal = game::object::o_redforest_boss_crystal;
constexpr int32_t kCrystalShadow = game::object::o_redforest_boss_crystal_shadow;
constexpr int32_t kCrystalPart = game::object::o_redforest_boss_crystal_part;
constexpr int32_t kRock = game::object::o_redforest_boss_projectile;
constexpr int32_t kStuck = game::object::o_redforest_boss_projectile_stuck;
constexpr int32_t kSpark = game::object::o_redforest_boss_projectile_spark;
constexpr int32_t kRockPart = game::object::o_redforest_boss_projectile_part;
constexpr int32_t kIndicator = game::object::o_redforest_boss_idicator;
constexpr int32_t kAshes = game::object::o_redforest_boss_ashes;
constexpr int32_t kAshesSmoke = game::object::o_redforest_boss_ashes_smoke;
constexpr int32_t kEndPart = game::object::o_redforest_boss_end_part;
constexpr int32_t kSmoke = game::object::o_smoke;
// The expected texts further down are worked from this place and hold its numbers literally. A
// rock is thrown at 182 - 20 = 162 with depth -182 - 16 = -198, and a stump's depth is -182 - 3 =
// -185, so moving the boss means working those strings out again.
constexpr double kBossX = 272, kBossY = 182;
// Both the boss that MakeBoss sets up and the arena's own boss in FightRun are held to this
// picture, through InBossName and InBossNameOf.
constexpr double kBossSprite = game::sprite::s_killedby_red_forest_boss;
// dtr 2: a hair over, so that what runs out after a whole number of double
// steps does so on time.
constexpr uint64_t kHalfSpeedStep = 1000000 / 30 + 1;
// Positions are kept in single precision.
constexpr double kSlack = 1e-3;

// The bound itself counts as near. A NaN on either side makes the comparison false, so it shows up
// as a failed check and does not slip through.
inline bool Near(double a, double b, double eps = kSlack) { return std::fabs(a - b) <= eps; }
inline double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
// Asks the runtime for the angle, so the expected angles come from the same function the game's
// scripts have. They are degrees with up as 90: from the boss to a point 20 px above it gives 90.
// As y grows downward on the screen, callers that turn an angle back into a step add the cosine to
// x but subtract the sine from y.
inline double Direction(CInstance* by, double x1, double y1, double x2, double y2) {
    return script::BuiltinReal(by, by, builtin::point_direction, x1, y1, x2, y2);
}
// The runtime's rounding is used because std::round takes halves away from zero, while the
// expected depths have to round as the game does.
inline double Round(CInstance* by, double v) { return script::BuiltinReal(by, by, builtin::round, v); }
// Looks a sprite up by its name at run time, which lets a check build the name from a drawn
// number, such as crystal7 with crystal_shadow7. The runtime answers -1 for a name it does not
// know.
inline double SpriteNamed(CInstance* by, const std::string& name) {
    return script::BuiltinReal(by, by, builtin::asset_get_index, name.c_str());
}
// An argument that was not passed, is null or is not a number becomes -99999. A call with too few
// arguments then shows as an odd number in the report or fails the comparison, and nothing is read
// past the end of the array.
inline double Arg(int argc, ScriptValue** args, int i) {
    return argc > i && args[i] && script::IsNumber(*args[i]) ? ScriptValue_ToReal(*args[i]) : -99999;
}
// Gives "none" for an argument that is absent, not a string or without text. InBossNameOf relies
// on that word to tell that a hit carried no name.
inline std::string TextArg(int argc, ScriptValue** args, int i) {
    if (argc <= i || !args[i] || args[i]->Kind() != kKindString || !args[i]->GetStringText()) return "none";
    return args[i]->GetStringText();
}
inline bool Alive(double id) { return gametest::FindLive(id) != nullptr; }
inline void Destroy(CInstance* by, double id) { script::BuiltinReal(by, by, builtin::instance_destroy, id); }

// How a run is timed: the frame time, and frames under the pause.
struct Timing {
    // The tests write {true} to set this member alone, so it has to stay first in the struct.
    bool halfSpeed = false;
    // With both left at -1 no frame lies in the range, which is the run without a pause. A range
    // of 5 to 25 holds frames 5 to 24, twenty in all.
    int32_t pauseFrom = -1, pauseTo = -1;  // frames after entry, global paused 1 in [from, to)
    double Dtr() const { return halfSpeed ? 2 : 1; }
};
// The harness's step time and the run's dtr are changed together, since the checks scale by
// Timing::Dtr and the two have to tell the same story. At one step a frame both stay as LevelRun
// sets them. The runs call this before anything else, ahead of the first frame.
inline void Time(runstatetest::LevelRun& run, const Timing& t) {
    if (!t.halfSpeed) return;
    run.harness.SetStepTime(kHalfSpeedStep);
    *run.dtr = 2;
}
// `since` counts frames from entry. Before a frame, beforeStep asks with `since` to set the pause
// for the frame to come, and with `since - 1` to learn whether the frame whose results it now sees
// was paused. With a pause from 5 to 25, frames 5 to 24 are held and their results are looked at
// on 6 to 25.
inline bool PausedAt(const Timing& t, int32_t since) { return since >= t.pauseFrom && since < t.pauseTo; }

// A failed check of a run, kept for its report line.
struct Checks {
    // Keyed by the name of the check. The text is where it went wrong, mostly the frame counted
    // from entry.
    std::map<std::string, std::string> wrong;
    void Expect(bool ok, const std::string& key, const std::string& detail) {
        // The first failure of a key stays and later ones are dropped, so the report names the
        // frame where the run first left its course and not the last of the errors that followed
        // from it.
        if (!ok && !wrong.count(key)) wrong[key] = detail;
    }
    void Report(gameharness::GameHarness& h, const std::vector<std::string>& keys) const {
        // Prints just the keys it is given, "ok" for those with no failure noted. A new key used
        // in Expect therefore has to be added both to the run's Report list and to the matching
        // ExpectOk list, or its failures never reach the test.
        for (const std::string& k : keys) h.Report(k + " = " + (wrong.count(k) ? "wrong " + wrong.at(k) : "ok"));
    }
};
inline void ExpectOk(const std::map<std::string, std::string>& lines, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) EXPECT_EQ(Text(lines, k), "ok") << k;
}

// The boss the pieces read, as the boss's Create leaves what they read: its
// name and picture for the hits and its id in boss_id.
inline CInstance* MakeBoss(CInstance* c) {
    // A plain o_Boss stands in for the fight's own boss, made at depth -182 - 15 = -197. The runs
    // call this before they make any piece, because pieces look to the boss while they are being
    // created: an end part, for one, takes its direction from it.
    CInstance* b = Find(Make(c, kBossObject, kBossX, kBossY, -kBossY - 15));
    if (!b) return nullptr;
    gametest::SetText(b, var::show_name, "Scrag");
    Set(b, var::show_sprite, kBossSprite);
    Set(b, var::crystal_angle_spd, 0.1);
    // The pieces find the boss through this global, and the hits hand it on as their last
    // argument, which InBossName compares with the boss's id.
    SetGlobal(var::boss_id, b->id);
    return b;
}

// A player standing still, hurtable, with lives to spare.
inline void Stand(CInstance* p, double x, double y) {
    // Takes a null player without complaint, so callers can pass PlayerIn straight in.
    if (!p) return;
    runstatetest::AtRestInMoveState(p, x, y);
    Set(p, var::player_lives, 50);
    Set(p, var::player_lives_max, 50);
    // Cleared so that a piece touching the player does ask for a hit. A caller that wants the
    // player left alone sets it back to 1 after Stand, not before, as `place` in TableRun does.
    Set(p, var::invincible, 0);
}

// A hit asked of the combat rules: the frame and the nine arguments.
struct Hit {
    int32_t frame;
    // In the order of the script's arguments, except that argument 6, the name, is a text and
    // stands last in the struct. `sprite` is argument 7 and `boss` argument 8.
    double player, damage, knock, fade, dir, by, sprite, boss;
    std::string name;
};
inline void WatchHits(runstatetest::LevelRun& run, std::vector<Hit>& hits) {
    // Both references are kept by the watcher for the whole run, so the run and the list have to
    // outlive Run. The callers keep them as locals of the function that calls it.
    run.harness.WatchScript(game::row::HitPlayer, [&run, &hits](CInstance*, CInstance*, int argc, ScriptValue** a) {
        // FramesStarted already counts the frame in progress, so one less is its number. That puts
        // a hit on the same count as the frame of the harness's created and destroyed records, and
        // RockRun matches hits to a landing by it.
        hits.push_back({run.harness.FramesStarted() - 1, Arg(argc, a, 0), Arg(argc, a, 1), Arg(argc, a, 2),
                        Arg(argc, a, 3), Arg(argc, a, 4), Arg(argc, a, 5), Arg(argc, a, 7), Arg(argc, a, 8),
                        TextArg(argc, a, 6)});
    });
}
// A hit in the boss's name: by the boss, with its name, picture and boss_id.
inline bool InBossName(const Hit& h, double boss) {
    return h.by == boss && h.boss == boss && h.sprite == kBossSprite && h.name == "Scrag";
}
// The same for the arena's boss, whose name comes from the language's texts.
inline bool InBossNameOf(const Hit& h, double boss) {
    return h.by == boss && h.boss == boss && h.sprite == kBossSprite && h.name != "none";
}

// ---------------------------------------------------------------------------
// Crystals and their shards

inline std::map<std::string, std::string> CrystalRun(const Timing& timing) {
    // setUp makes the crystals and shards; from then on beforeStep looks at what the last frame
    // did, compares it with the values saved the time before, and saves the new ones. The totals
    // are reported on frame kFrames - 2, here 168. The 165 steps the tests count on are the frames
    // from entry to that one.
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    // kSwitch is the frame after entry on which the follower stops being carried by hand and is
    // told to turn. The pause used by the test ends before it, so the follower has taken in its
    // last place by then.
    constexpr int32_t kFrames = 170, kSwitch = 30, kShards = 8;
    constexpr double kTurn = 0.7;
    // The last values are those seen before the previous frame. Each check is a difference between
    // two looks, so they must be refreshed on every look, a paused one included.
    struct Crystal {
        double id = -1, shadow = -1;
        double lastDir = 0, lastX = 0, lastY = 0, lastDepth = 0, lastShadowX = 0, lastShadowY = 0;
    };
    // Shared by the callbacks through references, which is why it is a local of this function and
    // lives until Run has returned.
    struct Seen {
        int32_t entry = -1;
        CInstance* boss = nullptr;
        Crystal hidden, follower, turner, back;
        std::vector<double> shards;
        std::map<double, std::vector<double>> shardLast;  // x, y, angle
        double turned = 0, turnedBack = 0;
        std::string made, numbers, shardsMade;
        Checks checks;
    };
    Seen seen;
    run.setUp = [&seen](int32_t frame, CInstance* c) {
        seen.entry = frame;
        seen.boss = MakeBoss(c);
        if (!seen.boss) return;
        // Replaces MakeBoss's 0.1 by a faster turn: at 0.7 a step, 165 steps give 115.5 degrees.
        Set(seen.boss, var::crystal_angle_spd, kTurn);
        // Their creation, many times over: every look, matching shadows.
        std::set<double> numbers;
        int32_t wrong = 0, notWhole = 0, hidden = 0;
        // Enough crystals to meet each of the 13 looks. If the looks are equally likely, the
        // chance that 200 draws leave one out is well under one in a hundred thousand.
        for (int32_t k = 0; k < 200; ++k) {
            CInstance* i = Find(Make(c, kCrystal, 100, 100, -999));
            if (!i) continue;
            script::Value n;
            // Read as a raw value because Get hands back a plain number and would hide the kind.
            // The number must be an int64, not a real that happens to be whole.
            script::Read(i, var::crystal_number.slot, *n);
            notWhole += n->Kind() != kKindInt64;
            const double number = n.Real();
            numbers.insert(number);
            const std::string digits = std::to_string(int32_t(number));
            CInstance* sh = Find(Get(i, var::shadow));
            // The test for a missing shadow comes first so that nothing after it reads through a
            // null pointer. The crystal is made with depth -999 and expected at -110, which shows
            // that its creation sets a depth of its own. Its shadow lies 5 px lower, at 105, on
            // depth 0.
            wrong += !sh || Get(i, var::depth) != -110 ||
                     Get(i, var::sprite_index) != SpriteNamed(c, "s_redforest_boss_crystal" + digits) ||
                     Get(sh, var::sprite_index) != SpriteNamed(c, "s_redforest_boss_crystal_shadow" + digits) ||
                     Get(sh, var::x) != 100 || Get(sh, var::y) != 105 || Get(sh, var::depth) != 0 ||
                     Get(i, var::set_pos) != 0 || Get(i, var::dir) != 0 || Get(i, var::dist) != 0 ||
                     Get(i, var::spd) != 1 || Get(i, var::angle_dir) != 1 || Get(i, var::pause_started) != 0;
            hidden += Get(i, var::visible) == 0 && sh && Get(sh, var::visible) == 0;
            // The shadow is removed by hand because it does not go with its crystal: the fight
            // ends with no crystals and 40 shadows.
            if (sh) Destroy(c, sh->id);
            Destroy(c, i->id);
        }
        seen.made = "wrong " + Num(wrong) + " not whole " + Num(notWhole) + " hidden " + Num(hidden);
        // The set is ordered, so its two ends are the smallest and largest number drawn. Thirteen
        // different whole numbers from 0 to 12 mean that each look came up.
        seen.numbers = Num(double(numbers.size())) + " from " + Num(*numbers.begin()) + " to " + Num(*numbers.rbegin()) +
                       " twelve " + (SpriteNamed(c, "s_redforest_boss_crystal12") >= 0 ? "named" : "missing");
        // The four kinds of crystal the fight has at one time or another.
        const auto make = [c](Crystal& k, double x, double y, bool visible, double setPos, double dir, double way) {
            // Makes one crystal in a chosen state. `setPos` 0 lets it work out its own place about
            // the boss, 1 makes it turn from `dir`, and `way` is the sense of the turn. The shadow
            // is shown or hidden along with it, since the two have separate visible flags.
            CInstance* i = Find(Make(c, kCrystal, x, y, -999));
            if (!i) return;
            k.id = i->id;
            k.shadow = Get(i, var::shadow);
            Set(i, var::visible, visible ? 1 : 0);
            if (CInstance* sh = Find(k.shadow)) Set(sh, var::visible, visible ? 1 : 0);
            Set(i, var::set_pos, setPos);
            Set(i, var::dir, dir);
            // The same for all four. The follower has to overwrite it with its true distance,
            // while the hidden one must still hold 40 at the end.
            Set(i, var::dist, 40);
            Set(i, var::angle_dir, way);
        };
        make(seen.hidden, 300, 150, false, 0, 0, 1);
        make(seen.follower, kBossX + 30, kBossY, true, 0, 0, 1);
        make(seen.turner, kBossX - 20, kBossY + 40, true, 1, 10, 1);
        make(seen.back, kBossX + 20, kBossY - 40, true, 1, 10, -1);
        // The starting values for the first comparison. Without them the first look would measure
        // a turn from 0 and not from the 10 degrees just set.
        for (Crystal* k : {&seen.hidden, &seen.follower, &seen.turner, &seen.back}) {
            CInstance* i = Find(k->id);
            CInstance* sh = Find(k->shadow);
            if (!i || !sh) continue;
            k->lastDir = Get(i, var::dir);
            k->lastDepth = Get(i, var::depth);
            k->lastShadowX = Get(sh, var::x);
            k->lastShadowY = Get(sh, var::y);
        }
        bool scatter = true;
        for (int32_t k = 0; k < kShards; ++k) {
            CInstance* i = Find(Make(c, kCrystalPart, 150, 200, -200));
            if (!i) continue;
            // The scattered point is start_y, not y: a shard lies within 18 px of the asked place
            // in both directions and begins 20 px above its start_y. The sign of the spin is free,
            // hence the absolute value.
            const double ox = Get(i, var::x) - 150, oy = Get(i, var::start_y) - 200, rot = std::fabs(Get(i, var::rot_speed));
            const double sprite = Get(i, var::sprite_index), spd = Get(i, var::spd);
            const double up = Get(i, var::spd_up), down = Get(i, var::spd_down);
            scatter = scatter && gametest::Whole(ox, -18, 18) && gametest::Whole(oy, -18, 18) &&
                      Get(i, var::y) == Get(i, var::start_y) - 20 && gametest::Whole(rot, 4, 10) &&
                      gametest::Whole(sprite, 2138, 2142) && Get(i, var::bounce_max) == 2 &&
                      Get(i, var::inst_destroy) == 0 && Near(Get(i, var::scale_down_spd), 0.03, 1e-9) && spd >= 0.3 &&
                      spd < 1 && up >= 0.91 && up < 0.94 && down >= 1.08 && down < 1.12 &&
                      gametest::Whole(Get(i, var::dir), 0, 360) && Get(i, var::pause_started) == 0;
            seen.shards.push_back(i->id);
        }
        seen.shardsMade = scatter ? "ok" : "wrong";
    };
    run.beforeStep = [&run, &seen, timing, d](int32_t frame, CInstance* c) {
        if (seen.entry < 0 || !seen.boss) return;
        const int32_t since = frame - seen.entry;
        // Set before the frame steps, so it governs the frame to come, whereas the checks below
        // judge the one already done.
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        // Nothing has stepped yet on the entry frame, so there is nothing to compare.
        if (since == 0) return;
        const bool held = PausedAt(timing, since - 1);
        const std::string at = Num(since);
        // The hidden one: moved by hand, it keeps its old depth, place about
        // the boss and shadow.
        if (CInstance* i = Find(seen.hidden.id)) {
            CInstance* sh = Find(seen.hidden.shadow);
            seen.checks.Expect(sh && Get(i, var::depth) == seen.hidden.lastDepth && Get(i, var::dir) == 0 &&
                                   Get(i, var::dist) == 40 && Get(sh, var::x) == seen.hidden.lastShadowX &&
                                   Get(sh, var::y) == seen.hidden.lastShadowY,
                               "hidden", at);
            // Moved a pixel on every frame, paused or not, and after the check. If a hidden
            // crystal did keep itself up to date, its shadow, its depth or its dist and dir would
            // give it away on the next look.
            Set(i, var::x, Get(i, var::x) + 1);
        }
        for (Crystal* k : {&seen.follower, &seen.turner, &seen.back}) {
            CInstance* i = Find(k->id);
            CInstance* sh = Find(k->shadow);
            if (!i || !sh) continue;
            const double x = Get(i, var::x), y = Get(i, var::y), dir = Get(i, var::dir);
            // Under the pause the angle and depth have to be the very same numbers, so they are
            // compared without slack. The place is left out, since the follower is still carried
            // by hand then.
            if (held) {
                seen.checks.Expect(dir == k->lastDir && Get(i, var::depth) == k->lastDepth, "pause", at);
            } else {
                const double from = Distance(kBossX, kBossY, x, y);
                // The farther from the boss, the more a crystal is brought forward, by half its
                // distance. The follower starts 30 px to the right at y 182, which gives -182 - 15
                // = -197.
                seen.checks.Expect(Near(Get(i, var::depth), -y - Round(c, from * 0.5)), "depth", at);
                seen.checks.Expect(Get(sh, var::x) == x && Get(sh, var::y) == y + 5, "shadow", at);
                // The follower is told to turn after the checks of frame kSwitch, so its first
                // turned step is seen one frame later.
                const bool turning = k != &seen.follower || since > kSwitch;
                if (turning) {
                    const double way = Get(i, var::angle_dir);
                    // A plain difference will do, as the angle is not wrapped: the crystal that
                    // goes back runs from 10 down to -105.5 over the 165 steps. The slack is wider
                    // than a rounding error because the frame time is not exactly its nominal
                    // value.
                    seen.checks.Expect(Near(dir - k->lastDir, kTurn * way * d, 1e-4), "turn",
                                       at + " " + Num(dir - k->lastDir));
                    if (k == &seen.turner) seen.turned += dir - k->lastDir;
                    if (k == &seen.back) seen.turnedBack += dir - k->lastDir;
                }
            }
            k->lastDir = dir;
            k->lastDepth = Get(i, var::depth);
        }
        // The follower knows where it stands about the boss; once turning, it
        // turns on from there.
        if (CInstance* i = Find(seen.follower.id)) {
            const double x = Get(i, var::x), y = Get(i, var::y);
            const double from = Distance(kBossX, kBossY, x, y), dir = Direction(c, kBossX, kBossY, x, y);
            // Checked before the crystal is moved again below, while its place is still the one
            // its step worked from.
            if (since <= kSwitch && !held)
                seen.checks.Expect(Near(Get(i, var::dist), from) && Near(Get(i, var::dir), dir), "follow", at);
            if (since == kSwitch) {
                Set(i, var::set_pos, 1);
            } else if (since < kSwitch) {
                // Where the attack state would carry it next.
                Set(i, var::x, x + 1);
                Set(i, var::y, y - 0.5);
            }
        }
        for (double id : seen.shards) {
            CInstance* i = Find(id);
            if (!i) continue;
            const std::vector<double> now = {Get(i, var::x), Get(i, var::y), Get(i, var::image_angle)};
            auto it = seen.shardLast.find(id);
            // A shard's first look just saves its values; there is no earlier one to compare with.
            if (it != seen.shardLast.end()) {
                if (held) {
                    seen.checks.Expect(now == it->second, "shard pause", at);
                } else {
                    // What is left of the turn after taking off this step's share. The remainder
                    // by 360 makes 359.9999 and -0.0001 count alike, so it does not matter whether
                    // the angle has gone once round in between.
                    const double turned = now[2] - it->second[2] - Get(i, var::rot_speed) * d;
                    seen.checks.Expect(std::fabs(std::remainder(turned, 360)) < kSlack, "shard spin", at);
                }
            }
            seen.shardLast[id] = now;
        }
        // The summary is made once, on this frame, while the instances can still be read.
        if (frame != kFrames - 2) return;
        run.harness.Report("made = " + seen.made);
        run.harness.Report("numbers = " + seen.numbers);
        run.harness.Report("shards made = " + seen.shardsMade);
        // Each step's frame time is within a few millionths of its nominal one.
        run.harness.Report("turned = " + Num(std::round(seen.turned * 10) / 10) + " back " +
                           Num(std::round(seen.turnedBack * 10) / 10));
        // Frames of destruction by instance id, taken from the harness's records, because an
        // instance that is gone cannot be asked any more.
        std::map<double, int32_t> goneAt;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed) goneAt[r.id] = r.frame;
        int32_t gone = 0, last = -1;
        for (double id : seen.shards)
            if (goneAt.count(id)) {
                ++gone;
                last = std::max(last, goneAt[id] - seen.entry);
            }
        run.harness.Report("shards gone = " + Num(gone) + " last after " + Num(last));
        seen.checks.Report(run.harness, {"hidden", "follow", "depth", "shadow", "turn", "pause", "shard pause",
                                         "shard spin"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

inline void ExpectCrystals(const std::map<std::string, std::string>& lines) {
    EXPECT_EQ(Text(lines, "made"), "wrong 0 not whole 0 hidden 200");
    EXPECT_EQ(Text(lines, "numbers"), "13 from 0 to 12 twelve named");
    EXPECT_EQ(Text(lines, "shards made"), "ok");
    // The trailing space pins the count to eight. The time that follows differs with the frame
    // time and is left to the callers, who read it with After.
    EXPECT_EQ(Text(lines, "shards gone").substr(0, 2), "8 ");
    ExpectOk(lines, {"hidden", "follow", "depth", "shadow", "turn", "pause", "shard pause", "shard spin"});
}
// Takes the number behind the last space: "8 last after 60" gives 60, and a text without spaces is
// read whole. It throws if no number stands there, which fails the test.
inline int32_t After(const std::map<std::string, std::string>& lines, const std::string& key) {
    const std::string text = Text(lines, key);
    const size_t at = text.rfind(' ');
    return std::stoi(at == std::string::npos ? text : text.substr(at + 1));
}

TEST(RedForestParts, CrystalsKeepTheirPlaceAboutTheBossAndTurnAtOneStepAFrame) {
    const auto lines = CrystalRun({});
    ExpectCrystals(lines);
    // 0.7 degrees on each of the 165 steps seen, one way and the other.
    EXPECT_EQ(Text(lines, "turned"), "115.5 back -115.5");
}

TEST(RedForestParts, CrystalsTurnAndShardsBounceByTheFrameTime) {
    const auto one = CrystalRun({});
    const auto two = CrystalRun({true});
    ExpectCrystals(two);
    EXPECT_EQ(Text(two, "turned"), "231 back -231");
    // Frames at double steps are doubled to set them against single steps. A shard goes on a whole
    // frame and its bounces fall on whole frames too, so the two need not agree exactly, and 8
    // steps are allowed.
    EXPECT_NEAR(After(two, "shards gone") * 2.0, After(one, "shards gone"), 8);
}

TEST(RedForestParts, CrystalsAndShardsStandStillWhileTheGameIsPaused) {
    Timing t;
    t.pauseFrom = 5;
    t.pauseTo = 25;
    const auto lines = CrystalRun(t);
    ExpectCrystals(lines);
    // Twenty of the 165 steps are held: 145 times 0.7 is 101.5.
    EXPECT_EQ(Text(lines, "turned"), "101.5 back -101.5");
    // For this to hold to the frame, both runs have to draw the same shards.
    EXPECT_EQ(After(lines, "shards gone"), After(CrystalRun({}), "shards gone") + 20);
}

// ---------------------------------------------------------------------------
// Rocks

// One rock's flight as seen before each frame.
struct RockSeen {
    // -1 means not made yet, and the looks pass over the rock until then.
    double id = -1, shadow = -1;
    // Counted in frames from entry, with -1 for not yet. `falls` is the number of steps spent
    // falling, the landing step included.
    int32_t made = -1, risen = -1, firstFall = -1, landed = -1, falls = 0;
    // The starting height of 190 and the creeping speed of 1.6 are the values a new rock has, so
    // the first look already has something to compare with. `wait` is the delay the rock drew.
    double wait = -1, lastY = 0, lastHeight = 190, lastShadowX = 0, lastShadowY = 0, lastFollow = 1.6, lastFalling = 0;
    // Holds the rock's state just after it was made, not its landing; it is reported under "made".
    std::string landing;
};

// The rock's landing, read the moment it makes its sound (its shake is set
// just before).
struct Landing {
    int32_t frame = -1;
    double sound = -1, priority = -1, pitch = -1, shake = -1, fade = -1;
    int32_t parts = 0, smokes = 0, stumps = 0;
    // Stays true until one puff is gone already or lies outside the speeds its kind of landing
    // allows.
    bool smokeSpeeds = true;
    std::string stump = "none";
};

inline std::map<std::string, std::string> RockRun(const Timing& timing) {
    // Two rocks go one after the other: one that follows the player and shatters on it, and one
    // with nobody to follow that sticks in the ground. Each look sorts the rock into a phase,
    // held, rising, waiting or falling, and checks the step against the last look. What the
    // landing makes is caught in the sound watcher instead, since the rock no longer exists at the
    // next look.
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    // A flight takes at most 36 steps up, 90 waiting and 24 down, 150 in all. Two of them and a
    // pause of 20 come to 320 frames, which leaves room before the report on frame 378.
    constexpr int32_t kFrames = 380;
    // About 34.2 px from the point under the boss, which is just beyond the 30 px where the shadow
    // slows. The creep is thus seen at both of its speeds.
    constexpr double kPlayerX = 240, kPlayerY = 170;
    struct Seen {
        int32_t entry = -1;
        CInstance* boss = nullptr;
        RockSeen onPlayer, astray;
        std::vector<Hit> hits;
        std::map<double, Landing> landings;
        Checks checks;
    };
    Seen seen;
    WatchHits(run, seen.hits);
    // What the landing made, read as it ends with its sound, before any of
    // it has stepped.
    run.harness.WatchScript(game::row::PlayNewSound, [&run, &seen](CInstance* self, CInstance*, int argc,
                                                                   ScriptValue** a) {
        // The script is shared by the whole game; calls made by other objects say nothing about a
        // rock.
        if (!self || self->objectIndex != kRock) return;
        const int32_t now = run.harness.FramesStarted() - 1;
        // The two shake globals are read here, in the middle of the frame, while they still hold
        // what the landing has just set.
        Landing l{now, Arg(argc, a, 0), Arg(argc, a, 1), Arg(argc, a, 2), GetGlobal(var::ss_amp), GetGlobal(var::ss_f)};
        // Tells which landing this is, because the puffs of a shattering rock are slower, 0.3 to
        // 0.6, than those of one that sticks, 0.5 to 1. The ids are kept as doubles and need the
        // cast to compare with the instance's own.
        const bool shatters = self->id == int32_t(seen.onPlayer.id);
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            // The records go back to the start of the run, so those of other frames are skipped.
            // The second rock is thrown after the first has landed, which keeps the two landings
            // on different frames.
            if (r.frame != now) continue;
            CInstance* i = Find(r.id);
            l.parts += r.object == kRockPart;
            if (r.object == kSmoke) {
                ++l.smokes;
                const double spd = i ? Get(i, var::smoke_spd) : -1;
                l.smokeSpeeds = l.smokeSpeeds && i &&
                                (shatters ? spd >= 0.3 && spd < 0.6 : spd >= 0.5 && spd < 1);
            }
            if (r.object != kStuck || !i) continue;
            ++l.stumps;
            CInstance* ssh = Find(Get(i, var::shadow));
            CInstance* sp = Find(Get(i, var::spark));
            l.stump = gametest::Fields(
                {{"at", Num(Get(i, var::x)) + "," + Num(Get(i, var::y))},
                 {"depth", Num(Get(i, var::depth))},
                 {"frame", gametest::Whole(Get(i, var::image_index), 0, 2) ? "ok" : Num(Get(i, var::image_index))},
                 {"shadow", ssh ? Num(Get(ssh, var::x)) + "," + Num(Get(ssh, var::y)) + "," + Num(Get(ssh, var::depth))
                                : "none"},
                 {"spark", sp ? Num(Get(sp, var::x)) + "," + Num(Get(sp, var::y)) + "," + Num(Get(sp, var::depth)) +
                                    "," + Num(Get(sp, var::delta_image_speed))
                              : "none"}});
        }
        // Kept under the rock's id, by which the report looks it up once the rock is gone.
        seen.landings[self->id] = l;
    });
    // Thrown as the attack state throws: above the boss, just in front of it.
    const auto throwRock = [&run](CInstance* c, RockSeen& rock) {
        rock.made = run.harness.FramesStarted() - 1;
        CInstance* r = Find(Make(c, kRock, kBossX, kBossY - 20, -kBossY - 16));
        if (!r) return;
        rock.id = r->id;
        rock.shadow = Get(r, var::shadow);
        // The first step is measured from here: the rock begins 20 px above the boss while its
        // shadow begins at the boss's own point.
        rock.lastY = kBossY - 20;
        rock.lastShadowX = kBossX;
        rock.lastShadowY = kBossY;
    };
    run.setUp = [&run, &seen, throwRock](int32_t frame, CInstance* c) {
        seen.entry = frame;
        seen.boss = MakeBoss(c);
        // The player has to stand in its place before the rock is thrown, because the rock chooses
        // whom to follow when it is made.
        Stand(run.PlayerIn(0), kPlayerX, kPlayerY);
        // A factor other than 1 lets the hit show that it is multiplied in: 2 times 1.5 gives the
        // expected 3.
        SetGlobal(var::mp_enemies_damage, 1.5);
        throwRock(c, seen.onPlayer);
        if (CInstance* r = Find(seen.onPlayer.id))
            seen.onPlayer.landing =
                gametest::Fields({{"seek", Num(Get(r, var::seek_player) - run.PlayerIn(0)->id)},
                                  {"delta_alarms", Num(Get(r, var::delta_alarms))},
                                  {"depth", Num(Get(r, var::depth))},
                                  {"spd", Num(Get(r, var::spd_up)) + "/" + Num(Get(r, var::spd_down)) + "/" +
                                              Num(Get(r, var::spd_follow))},
                                  {"real", Num(Get(r, var::real_x)) + "," + Num(Get(r, var::real_y))},
                                  {"height", Num(Get(r, var::current_hight))},
                                  {"flags", Num(Get(r, var::going_up)) + Num(Get(r, var::stop)) +
                                                Num(Get(r, var::can_move_down))}});
    };
    // Checks one step of one rock and then saves its values for the next. `follows` says whether
    // the shadow is expected to creep. A rock that has gone is left alone here, since the caller
    // notes the landing.
    const auto watch = [&seen, d](RockSeen& rock, int32_t since, bool held, bool follows, CInstance* c) {
        CInstance* r = Find(rock.id);
        CInstance* sh = Find(rock.shadow);
        if (!r || rock.landed >= 0) return;
        const std::string at = Num(since);
        const double y = Get(r, var::y), height = Get(r, var::current_hight), alarm = Get(r, var::delta_alarm, 0);
        const double sx = sh ? Get(sh, var::x) : -1, sy = sh ? Get(sh, var::y) : -1;
        if (held) {
            // Compared without slack: a paused rock must not move at all.
            seen.checks.Expect(y == rock.lastY && height == rock.lastHeight && sx == rock.lastShadowX &&
                                   sy == rock.lastShadowY,
                               "pause", at);
        } else if (rock.risen < 0) {
            seen.checks.Expect(Near(y, rock.lastY - 6 * d) && Get(r, var::x) == kBossX, "rise", at);
            seen.checks.Expect(sx == kBossX && sy == kBossY, "shadow under the boss", at);
            if (Get(r, var::going_up) == 0) {
                rock.risen = since;
                // The end step has counted its first frame off already.
                rock.wait = alarm + d;
                // The rise ends on the first step that passes -50 and not before. From 162 by 6 a
                // step, 35 steps reach -48 and the 36th reaches -54.
                seen.checks.Expect(y < -50 && rock.lastY >= -50, "rise", at + " end " + Num(y));
                seen.checks.Expect(Get(r, var::sprite_index) == game::sprite::s_redforest_boss_projectile_falling,
                                   "falling sprite", at);
            } else {
                seen.checks.Expect(Get(r, var::sprite_index) != game::sprite::s_redforest_boss_projectile_falling,
                                   "falling sprite", at);
            }
        } else {
            // The shadow creeps after the player, snaps onto it, and is slower
            // near it from the next step on.
            CInstance* p = Find(Get(r, var::seek_player));
            if (follows && p) {
                const double px = Get(p, var::x), py = Get(p, var::y);
                // Measured from the shadow's last place, since that is what the step itself
                // started from.
                const double gap = Distance(rock.lastShadowX, rock.lastShadowY, px, py);
                const double dir = Direction(c, rock.lastShadowX, rock.lastShadowY, px, py) * M_PI / 180;
                // Within one follow speed of the player the shadow is put right on it. That bound
                // is the bare speed, not multiplied by the frame time.
                const bool snapped = sx == px && sy == py && gap <= rock.lastFollow + 1e-5;
                // The step uses the speed saved at the last look, because a change of speed takes
                // effect one step later. Starting 34.18 px away, three steps of 1.6 leave 29.38.
                // The fourth step still moves by 1.6 but sets the speed to 1.07, and the fifth is
                // the first to move by that.
                const bool crept = Near(sx, rock.lastShadowX + std::cos(dir) * rock.lastFollow * d) &&
                                   Near(sy, rock.lastShadowY - std::sin(dir) * rock.lastFollow * d);
                seen.checks.Expect(snapped || crept, "creep", at);
                seen.checks.Expect(Get(r, var::spd_follow) == (gap < 30 - 1e-5 ? 1.07 : 1.6), "creep speed", at);
            } else {
                seen.checks.Expect(sx == rock.lastShadowX && sy == rock.lastShadowY, "stays", at);
            }
            seen.checks.Expect(Near(Get(r, var::real_x), sx) && Near(Get(r, var::real_y), sy), "ground point", at);
            // Judged by the flag as it was before the step. A rock that has just been given leave
            // to fall has not moved yet.
            if (rock.lastFalling == 1) {
                if (rock.firstFall < 0) rock.firstFall = since;
                ++rock.falls;
                // The height is cut off at 0. From 190 by 8 a step, 23 steps leave 6 and the 24th
                // would go below the ground.
                seen.checks.Expect(Near(height, std::max(0.0, rock.lastHeight - 8 * d)), "fall", at);
                // While falling, the rock is drawn its height above its shadow and sorted 3 in
                // front of the shadow's y: over y 182 the depth is -185.
                seen.checks.Expect(Get(r, var::x) == sx && Near(y, sy - height) && Near(Get(r, var::depth), -sy - 3),
                                   "drawn", at);
            } else {
                // Until it may fall, the rock hangs where its rise ended, out of sight, while its
                // shadow creeps on.
                seen.checks.Expect(height == 190 && Near(y, rock.lastY), "waits", at);
            }
        }
        rock.lastY = y;
        rock.lastHeight = height;
        rock.lastShadowX = sx;
        rock.lastShadowY = sy;
        rock.lastFollow = Get(r, var::spd_follow);
        rock.lastFalling = Get(r, var::can_move_down);
    };
    run.beforeStep = [&run, &seen, timing, watch, throwRock](int32_t frame, CInstance* c) {
        if (seen.entry < 0 || !seen.boss) return;
        const int32_t since = frame - seen.entry;
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        if (since == 0) return;
        const bool held = PausedAt(timing, since - 1);
        for (RockSeen* rock : {&seen.onPlayer, &seen.astray}) {
            if (rock->id < 0 || rock->landed >= 0) continue;
            watch(*rock, since, held, rock == &seen.onPlayer, c);
            // The landing is the fall's last step.
            if (!Alive(rock->id)) {
                rock->landed = since;
                // The step that lands destroys the rock, so `watch` never sees its result. It is
                // added here: 23 steps seen and this one make 24.
                ++rock->falls;
            }
        }
        // Once the first has come down the second goes up, with no one to
        // follow: it falls where its shadow is.
        if (seen.onPlayer.landed >= 0 && seen.astray.id < 0) {
            throwRock(c, seen.astray);
            // -4 is the engine's `noone`. Set right after the throw, it replaces the player the
            // rock chose when it was made.
            if (CInstance* r = Find(seen.astray.id)) Set(r, var::seek_player, -4);
            // throwRock noted the running frame's own number. The report subtracts this from
            // `risen`, which counts from entry, so it is put on the same count.
            seen.astray.made = since;
        }
        if (frame != kFrames - 2) return;
        std::map<double, int32_t> goneAt;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed) goneAt[r.id] = r.frame;
        for (RockSeen* rock : {&seen.onPlayer, &seen.astray}) {
            const std::string name = rock == &seen.onPlayer ? "on player" : "astray";
            run.harness.Report(name + " = rose " + Num(rock->risen - (rock == &seen.astray ? rock->made : 0)) +
                               " waited " + Num(rock->firstFall - rock->risen) + " for " + Num(rock->wait) + " fell " +
                               Num(rock->falls) + " landed " + Num(rock->landed >= 0 ? 1 : 0));
            const bool together = goneAt.count(rock->id) && goneAt.count(rock->shadow) &&
                                  goneAt[rock->id] == goneAt[rock->shadow];
            // Had the rock made no landing sound, this gives a fresh record whose -1 values show
            // in the report.
            Landing& l = seen.landings[rock->id];
            // How many puffs each landing may make: 5 to 7 when it shatters, 4 or 5 when it
            // sticks.
            const double lo = rock == &seen.onPlayer ? 5 : 4, hi = rock == &seen.onPlayer ? 7 : 5;
            const int32_t parts = l.parts;
            run.harness.Report(name + " landing = " + (together ? "gone with its shadow" : "apart") + " parts " +
                               (rock == &seen.onPlayer ? (parts >= 4 && parts <= 6 ? "4-6" : Num(parts)) : Num(parts)) +
                               " smokes " + (l.smokes >= lo && l.smokes <= hi && l.smokeSpeeds ? "ok" : Num(l.smokes)) +
                               " stumps " + Num(l.stumps) + " shake " + Num(l.shake) + "/" + Num(l.fade) + " sound " +
                               (l.sound >= game::sound::snd_redforest_boss_projectile_stick &&
                                   l.sound <= game::sound::snd_redforest_boss_projectile_stick_3 ? "273-275" :
                                       Num(l.sound)) + " " + Num(l.priority) +
                               " " + Num(l.pitch) + " at landing " + Num(l.frame == goneAt[rock->id] ? 1 : 0));
            run.harness.Report(name + " stump = " + l.stump);
            std::string hits;
            for (const Hit& h : seen.hits)
                if (goneAt.count(rock->id) && h.frame == goneAt[rock->id])
                    hits += Num(h.player == run.PlayerIn(0)->id ? 0 : h.player) + " " + Num(h.damage) + " " +
                            Num(h.knock) + " " + Num(h.fade) + " " +
                            (gametest::Whole(h.dir, 0, 360) ? "whole" : Num(h.dir)) + " " +
                            (InBossName(h, seen.boss->id) ? "boss" : "?") + ";";
            run.harness.Report(name + " hits = " + hits);
        }
        run.harness.Report("made = " + seen.onPlayer.landing);
        seen.checks.Report(run.harness, {"pause", "rise", "shadow under the boss", "falling sprite", "creep",
                                         "creep speed", "stays", "ground point", "fall", "drawn", "waits"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

inline void ExpectRocks(const std::map<std::string, std::string>& lines, int32_t rise, int32_t fall,
                        int32_t firstRise = -1) {
    EXPECT_EQ(Text(lines, "made"), "seek=0 delta_alarms=1 depth=-198 spd=6/8/1.6 real=272,182 height=190 flags=100");
    for (const char* name : {"on player", "astray"}) {
        const std::string seen = Text(lines, name);
        // `firstRise` is given when a pause falls into the first rock's rise. The second rock is
        // thrown long after and keeps the plain count.
        const int32_t rose = firstRise >= 0 && std::string(name) == "on player" ? firstRise : rise;
        EXPECT_EQ(seen.substr(0, seen.find(" waited")), "rose " + Num(rose)) << name;
        EXPECT_NE(seen.find(" fell " + Num(fall) + " landed 1"), std::string::npos) << name << ": " << seen;
    }
    EXPECT_EQ(Text(lines, "on player landing"),
              "gone with its shadow parts 4-6 smokes ok stumps 0 shake 3/0.2 sound 276 14 -1 at landing 1");
    EXPECT_EQ(Text(lines, "on player stump"), "none");
    // Twice the run's damage factor of 1.5.
    EXPECT_EQ(Text(lines, "on player hits"), "0 3 2 0.1 whole boss;");
    // A rock that strikes nobody leaves a stump 4 px above its ground point, at 178 over 182, with
    // the shadow on the ground and the spark one depth in front of the stump.
    EXPECT_EQ(Text(lines, "astray landing"),
              "gone with its shadow parts 0 smokes ok stumps 1 shake 2/0.2 sound 273-275 14 -1 at landing 1");
    EXPECT_EQ(Text(lines, "astray stump"),
              "at=272,178 depth=-185 frame=ok shadow=272,182,0 spark=272,176,-186,0.3");
    EXPECT_EQ(Text(lines, "astray hits"), "");
    ExpectOk(lines, {"pause", "rise", "shadow under the boss", "falling sprite", "creep", "creep speed", "stays",
                     "ground point", "fall", "drawn", "waits"});
}
// The wait before the fall, in frames, against the delay it drew.
inline void ExpectWait(const std::map<std::string, std::string>& lines, double perFrame) {
    for (const char* name : {"on player", "astray"}) {
        const std::string seen = Text(lines, name);
        const size_t at = seen.find(" waited ");
        // Stops this check at once if the text has another form, since the numbers below are cut
        // out by position.
        ASSERT_NE(at, std::string::npos) << seen;
        const double waited = std::stod(seen.substr(at + 8)), wait = std::stod(seen.substr(seen.find(" for ") + 5));
        EXPECT_GE(wait, 60) << name;
        EXPECT_LE(wait, 90) << name;
        // The alarm runs out on the first whole frame at or past the delay. A delay of 72.4 takes
        // 73 frames at one step a frame and 37 at two, as 36.2 is rounded up.
        EXPECT_EQ(waited, std::ceil(wait / perFrame)) << name << ": " << seen;
    }
}

TEST(RedForestParts, RocksRiseCreepFallAndShatterOrStickAtOneStepAFrame) {
    const auto lines = RockRun({});
    // Up from 162 by 6 a step until above -50; down from 190 by 8 a step.
    ExpectRocks(lines, 36, 24);
    ExpectWait(lines, 1);
}

TEST(RedForestParts, RocksGoByTheFrameTime) {
    const auto lines = RockRun({true});
    ExpectRocks(lines, 18, 12);
    ExpectWait(lines, 2);
}

// Paused for 20 frames while the first rock rises: it rises 20 frames later.
TEST(RedForestParts, RocksHoldWhileTheGameIsPaused) {
    Timing t;
    t.pauseFrom = 10;
    t.pauseTo = 30;
    const auto lines = RockRun(t);
    // 56 is the 36 steps of the rise and the 20 held frames; the second rock still takes 36.
    ExpectRocks(lines, 36, 24, 56);
    ExpectWait(lines, 1);
}

// ---------------------------------------------------------------------------
// Tables: whom a rock follows, how it lands, what a spark and a stump do

// A player's box edge relative to its origin.
struct Box {
    double top, bottom;
};
inline Box BoxOf(CInstance* p) {
    // Taking off the origin gives the box's edges as offsets, which stay the same wherever the
    // player is put.
    return {Get(p, var::bbox_top) - Get(p, var::y), Get(p, var::bbox_bottom) - Get(p, var::y)};
}
// Puts a player so that its box, below its top 8 px, is centred on (x, y).
inline void Over(CInstance* p, double x, double y) {
    Set(p, var::x, x);
    Set(p, var::y, 0);
    const Box b = BoxOf(p);
    // Centres the part of the box that can be hurt. With a box from -20 to 4 and y 200, that part
    // runs from -12 to 4 with its middle at -4, so the origin goes to 204. The result is rounded
    // to keep the player on a whole pixel.
    Set(p, var::y, std::round(y - (b.top + 8 + b.bottom) / 2));
}
// Puts a player so that its box reaches `y` with its top 3 px only.
inline void TopOnlyAt(CInstance* p, double x, double bottom) {
    Set(p, var::x, x);
    Set(p, var::y, 0);
    // Puts the box's top edge 3 px above `bottom`. With a bottom of 205 and a box top of -20 the
    // origin goes to 222 and the box begins at 202, well inside the top 8 px that do not count for
    // a hit.
    Set(p, var::y, bottom - 3 - BoxOf(p).top);
}

// Who stands where, and how, for one case: slot -> (mode), the rest far off
// and invincible.
enum class Stands { Off, Over, Invincible, Down, TopOnly };
struct LandingCase {
    const char* name;
    // How the first two players stand. The third one is kept far off in each case.
    Stands p0, p1;
    const char* want;  // "shatters/sticks hits ..."
};
// Whether a rock shatters and whom it hurts are separate questions. A player who is invincible,
// down or touched with just the top of the box still breaks the rock but takes no hit; the rock
// sticks only where nobody is under it.
constexpr LandingCase kLandings[] = {
    {"one under", Stands::Over, Stands::Off, "shatters 4-6 parts hits 0:3"},
    {"two under", Stands::Over, Stands::Over, "shatters 4-6 parts hits 0:3 1:3"},
    {"invincible", Stands::Invincible, Stands::Off, "shatters 4-6 parts hits"},
    {"down", Stands::Down, Stands::Off, "shatters 4-6 parts hits"},
    {"top of the box", Stands::TopOnly, Stands::Off, "shatters 4-6 parts hits"},
    {"nobody", Stands::Off, Stands::Off, "sticks at 200,196 hits"},
};
// The spark's damage is 1 for each player although the run's factor is 1.5, so the factor does not
// enter into it.
constexpr LandingCase kSparks[] = {
    {"one on it", Stands::Over, Stands::Off, "hits 0:1"},
    {"two on it", Stands::Over, Stands::Over, "hits 0:1 1:1"},
    {"invincible", Stands::Invincible, Stands::Off, "hits"},
    {"down", Stands::Down, Stands::Off, "hits"},
    {"top of the box", Stands::TopOnly, Stands::Off, "hits"},
};

inline std::map<std::string, std::string> TableRun() {
    // The whole table is played inside setUp, in one frame: each case sets the instances up by
    // hand and runs the piece's script directly. Nothing steps between the cases, so each one has
    // to put back or destroy what it changed.
    runstatetest::LevelRun run;
    run.level.players = 3;
    struct Seen {
        std::vector<Hit> hits;
        std::vector<std::vector<double>> plays;  // stump sounds: sound, priority, loop, pitch, shake, fade
    };
    Seen seen;
    WatchHits(run, seen.hits);
    run.harness.WatchScript(game::row::PlaySound, [&seen](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        // The shake globals are noted along with the sound, at the moment the stump asks for it.
        if (self && self->objectIndex == kStuck)
            seen.plays.push_back({Arg(argc, a, 0), Arg(argc, a, 1), Arg(argc, a, 2), Arg(argc, a, 3),
                                  GetGlobal(var::ss_amp), GetGlobal(var::ss_f)});
    });
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        CInstance* boss = MakeBoss(c);
        CInstance* p[3] = {run.PlayerIn(0), run.PlayerIn(1), run.PlayerIn(2)};
        if (!boss || !p[0] || !p[1] || !p[2]) return run.harness.Report("no players");
        SetGlobal(var::mp_enemies_damage, 1.5);
        // Turns an instance id into the player's slot. An id that belongs to none of the three is
        // printed as it is, so a wrong target can be recognised.
        const auto slot = [&p](double id) {
            for (int32_t k = 0; k < 3; ++k)
                if (p[k]->id == id) return Num(k);
            return Num(id);
        };
        // Whom a rock follows.
        struct TargetCase {
            const char* name;
            double players, lives[3];
        };
        // The first number is the `players` global, not how many stand in the level: three
        // instances exist in each case. In "alone and down" the global says 1 and the middle
        // player, the nearest to the boss, has no lives.
        const TargetCase targets[] = {{"alone and down", 1, {1, 0, 1}},  {"all standing", 3, {1, 1, 1}},
                                      {"first down", 3, {0, 1, 1}},      {"second down", 3, {1, 0, 0}},
                                      {"all down", 3, {0, 0, 0}}};
        for (const TargetCase& t : targets) {
            SetGlobal(var::players, t.players);
            // The middle player stands 10 px from the boss and the others far away, so "the
            // nearest" always means slot 1.
            const double at[3][2] = {{100, 100}, {262, 182}, {400, 300}};
            for (int32_t k = 0; k < 3; ++k) {
                Stand(p[k], at[k][0], at[k][1]);
                Set(p[k], var::player_lives, t.lives[k]);
            }
            std::set<std::string> whom;
            // A target may be drawn at random, so many rocks are made and the set of targets is
            // compared. With three equally likely players, 60 draws leave one out with a chance of
            // less than one in a billion.
            for (int32_t n = 0; n < 60; ++n) {
                CInstance* r = Find(Make(c, kRock, kBossX, kBossY - 20, -kBossY - 16));
                if (!r) continue;
                whom.insert(slot(Get(r, var::seek_player)));
                // The shadow goes first, because its id can only be read from the rock while the
                // rock exists.
                Destroy(c, Get(r, var::shadow));
                Destroy(c, r->id);
            }
            std::string list;
            for (const std::string& w : whom) list += w + " ";
            run.harness.Report(std::string("target ") + t.name + " = " + list);
        }
        SetGlobal(var::players, 3);
        // Clears the board, then places the two players of the case. `bottom`, the lower edge of
        // the piece's box, matters for TopOnly alone.
        const auto place = [&p](const LandingCase& lc, double x, double y, double bottom) {
            for (int32_t k = 0; k < 3; ++k) {
                Stand(p[k], 40 + 150 * k, 40);
                Set(p[k], var::invincible, 1);
            }
            const Stands modes[2] = {lc.p0, lc.p1};
            for (int32_t k = 0; k < 2; ++k) {
                if (modes[k] == Stands::Off) continue;
                // Hurtable in each mode but Invincible. For Down and TopOnly the lives or the
                // place must then be what keeps the hit away.
                Set(p[k], var::invincible, modes[k] == Stands::Invincible ? 1 : 0);
                if (modes[k] == Stands::Down) Set(p[k], var::player_lives, 0);
                if (modes[k] == Stands::TopOnly)
                    TopOnlyAt(p[k], x, bottom);
                else
                    Over(p[k], x, y);
            }
        };
        // The hits since then, by slot (a `with` visits the players in its
        // own order).
        const auto hitsSince = [&seen, &slot, boss](size_t from) {
            std::vector<std::string> each;
            for (size_t k = from; k < seen.hits.size(); ++k) {
                const Hit& h = seen.hits[k];
                // A question mark is added when the push is not 2, the fade is not 0.1 or the hit
                // is not in the boss's name, so one short text covers the arguments the case does
                // not list.
                each.push_back(" " + slot(h.player) + ":" + Num(h.damage) +
                               (h.knock != 2 || h.fade != 0.1 || !InBossName(h, boss->id) ? "?" : ""));
            }
            std::sort(each.begin(), each.end());
            std::string text;
            for (const std::string& e : each) text += e;
            return text;
        };
        // How a rock lands: on its last step of the fall over (200, 200).
        for (const LandingCase& lc : kLandings) {
            CInstance* r = Find(Make(c, kRock, kBossX, kBossY - 20, -kBossY - 16));
            if (!r) continue;
            CInstance* sh = Find(Get(r, var::shadow));
            // Puts the rock at the end of its flight by hand: no longer rising, free to fall, and
            // with height 5 left. The next step of 8 brings it to the ground. With nobody to
            // follow, its ground point stays at (200, 200).
            Set(r, var::going_up, 0);
            Set(r, var::can_move_down, 1);
            Set(r, var::sprite_index, game::sprite::s_redforest_boss_projectile_falling);
            Set(r, var::current_hight, 5);
            Set(r, var::seek_player, -4);
            Set(r, var::real_x, 200);
            Set(r, var::real_y, 200);
            Set(r, var::x, 200);
            Set(r, var::y, 200);
            if (sh) {
                Set(sh, var::x, 200);
                Set(sh, var::y, 200);
            }
            // Read after the falling sprite and the place have been set, since the box depends on
            // both.
            place(lc, 200, 200, Get(r, var::bbox_bottom));
            const size_t hits = seen.hits.size(), made = run.harness.created.size();
            // The ids are kept aside, as both instances should be gone once the script has run and
            // can no longer be read.
            const double rockId = r->id, shadowId = sh ? sh->id : -1;
            script::ScriptReal(r, r, game::row::RedForestBossProjectile);
            int32_t parts = 0;
            std::string stuck;
            for (size_t k = made; k < run.harness.created.size(); ++k) {
                const gameharness::InstanceRecord& m = run.harness.created[k];
                parts += m.object == kRockPart;
                if (m.object != kStuck) continue;
                if (CInstance* st = Find(m.id)) stuck = Num(Get(st, var::x)) + "," + Num(Get(st, var::y));
                // The stump is taken away again so that it is not there for the next case.
                Destroy(c, m.id);
            }
            const std::string how = stuck.empty() ? std::string("shatters ") + (parts >= 4 && parts <= 6 ? "4-6" : Num(parts)) + " parts"
                                                  : "sticks at " + stuck;
            run.harness.Report(std::string("landing ") + lc.name + " = " + how + " hits" + hitsSince(hits) +
                               (Alive(rockId) || Alive(shadowId) ? " left" : ""));
        }
        // A spark on a stump at (300, 200): 1 whatever the damage factor,
        // pushing off it from 4 px below the player's origin.
        CInstance* stump = Find(Make(c, kStuck, 300, 200, -203));
        CInstance* spark = stump ? Find(Get(stump, var::spark)) : nullptr;
        if (!spark) return run.harness.Report("no spark");
        const double sx = Get(spark, var::x), sy = Get(spark, var::y);
        for (const LandingCase& lc : kSparks) {
            place(lc, sx, sy, Get(spark, var::bbox_bottom));
            const size_t hits = seen.hits.size();
            script::ScriptReal(spark, spark, game::row::RedForestBossProjectileSpark);
            bool dirs = true;
            for (size_t k = hits; k < seen.hits.size(); ++k) {
                CInstance* who = Find(seen.hits[k].player);
                // A hit's direction runs from 4 px below the player's origin to the spark, and is
                // worked out with the same runtime function.
                dirs = dirs && who &&
                       Near(seen.hits[k].dir, Direction(c, Get(who, var::x), Get(who, var::y) + 4, sx, sy), 1e-9);
            }
            run.harness.Report(std::string("spark ") + lc.name + " = hits" + hitsSince(hits) + (dirs ? "" : " dir?"));
        }
        // Under the pause it hurts nobody.
        place(kSparks[0], sx, sy, 0);
        SetGlobal(var::paused, 1);
        const size_t before = seen.hits.size();
        script::ScriptReal(spark, spark, game::row::RedForestBossProjectileSpark);
        SetGlobal(var::paused, 0);
        // Asked for a hit by nobody, the spark has still noted that a pause began.
        run.harness.Report("spark paused = hits" + hitsSince(before) + " held " + Num(Get(spark, var::pause_started)));
        // The player still stands on the spark, so this step may ask for a hit again. The paused
        // line is already written, and no later line counts hits.
        script::ScriptReal(spark, spark, game::row::RedForestBossProjectileSpark);
        // Its flicker, and the stumps' frames.
        bool flicker = true;
        std::set<double> frames;
        for (int32_t n = 0; n < 60; ++n) {
            script::ScriptReal(spark, spark, game::row::RedForestBossProjectileSparkEnd);
            const double f = Get(spark, var::image_index), pace = Get(spark, var::delta_image_speed);
            flicker = flicker && gametest::Whole(f, 0, 15) && pace >= 0.2 && pace < 0.4;
            frames.insert(f);
            CInstance* more = Find(Make(c, kStuck, 100 + n, 250, -253));
            if (!more) continue;
            flicker = flicker && Get(more, var::image_speed) == 0 && gametest::Whole(Get(more, var::image_index), 0, 2);
            // The stumps' frames are shifted by 100 so that they do not fall together with the
            // spark's in one set: 16 and 3 give the 19 expected.
            frames.insert(100 + Get(more, var::image_index));
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, double(more->id));
        }
        run.harness.Report("flicker = " + std::string(flicker ? "ok" : "wrong") + " " + Num(double(frames.size())));
        // A stump that goes while a level is built makes nothing; one that
        // goes in the fight breaks.
        for (bool loading : {true, false}) {
            CInstance* st = Find(Make(c, kStuck, 300, 220, -223));
            if (!st) continue;
            // Read before the stump is destroyed; afterwards there is no one left to tell which
            // shadow and spark were its own.
            const double own[2] = {Get(st, var::shadow), Get(st, var::spark)};
            const double stateBefore = Get(c, var::state);
            // The stump tells a level being built from a fight by the controller's state. The old
            // state goes back right after the destroy, before anything else in this frame can act
            // on it.
            if (loading) Set(c, var::state, game::row::LoadingState);
            // Cleared first, so a shake in the report can only come from this break.
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
            const size_t made = run.harness.created.size(), plays = seen.plays.size();
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, double(st->id));
            Set(c, var::state, stateBefore);
            int32_t parts = 0, smokes = 0;
            bool speeds = true;
            for (size_t k = made; k < run.harness.created.size(); ++k) {
                const gameharness::InstanceRecord& m = run.harness.created[k];
                parts += m.object == kRockPart;
                if (m.object != kSmoke) continue;
                ++smokes;
                CInstance* i = Find(m.id);
                speeds = speeds && i && Get(i, var::smoke_spd) >= 0.3 && Get(i, var::smoke_spd) < 0.6;
            }
            std::string sound = "none";
            // A sound counts only if the list has grown since the destroy; otherwise its last
            // entry belongs to an earlier stump.
            if (seen.plays.size() > plays) {
                const std::vector<double>& s = seen.plays.back();
                sound = (s[0] >= 277 && s[0] <= 279 ? "277-279" : Num(s[0])) + " " + Num(s[1]) + " " + Num(s[2]) + " " +
                        Num(s[3]) + " shake " + Num(s[4]) + "/" + Num(s[5]);
            }
            run.harness.Report(std::string("stump ") + (loading ? "loading" : "fight") + " = " +
                               (Alive(own[0]) || Alive(own[1]) ? "companions stay" : "companions gone") + " parts " +
                               (parts >= 4 && parts <= 6 ? "4-6" : Num(parts)) + " smokes " +
                               (smokes >= 5 && smokes <= 7 && speeds ? "5-7" : Num(smokes)) + " sound " + sound);
        }
        // With no player left at all the rock follows nobody and falls where
        // its shadow is. The level cannot go on without players: the run
        // ends here.
        run.harness.FinishAfterThisFrame();
        for (CInstance* k : p) Destroy(c, k->id);
        CInstance* r = Find(Make(c, kRock, kBossX, kBossY - 20, -kBossY - 16));
        if (!r) return;
        const double target = Get(r, var::seek_player);
        Set(r, var::going_up, 0);
        // Five steps past the rise, in the phase where the shadow would creep. It must still lie
        // at (272, 182), under the boss.
        for (int32_t n = 0; n < 5; ++n) script::ScriptReal(r, r, game::row::RedForestBossProjectile);
        CInstance* sh = Find(Get(r, var::shadow));
        run.harness.Report("nobody = target " + Num(target) + " shadow " +
                           (sh ? Num(Get(sh, var::x)) + "," + Num(Get(sh, var::y)) : "none"));
    };
    // A few frames are enough, since the work is done in the entry frame and the run is told to
    // end there.
    return controllerstep::Lines(run.Run(6));
}

TEST(RedForestParts, WhomARockFollowsHowItLandsAndWhatASparkAndAStumpDo) {
    const auto lines = TableRun();
    // One player: the nearest, down or not; several: any at random while
    // all stand, else the first standing, else the nearest.
    EXPECT_EQ(Text(lines, "target alone and down"), "1 ");
    // The set is sorted, so the slots come out in order whatever order they were drawn in.
    EXPECT_EQ(Text(lines, "target all standing"), "0 1 2 ");
    EXPECT_EQ(Text(lines, "target first down"), "1 ");
    EXPECT_EQ(Text(lines, "target second down"), "0 ");
    EXPECT_EQ(Text(lines, "target all down"), "1 ");
    for (const LandingCase& lc : kLandings)
        EXPECT_EQ(Text(lines, std::string("landing ") + lc.name), lc.want) << lc.name;
    for (const LandingCase& lc : kSparks)
        EXPECT_EQ(Text(lines, std::string("spark ") + lc.name), lc.want) << lc.name;
    EXPECT_EQ(Text(lines, "spark paused"), "hits held 1");
    // Every frame of the spark's 16 and of the stump's 3 turns up.
    EXPECT_EQ(Text(lines, "flicker"), "ok 19");
    EXPECT_EQ(Text(lines, "stump loading"), "companions gone parts 0 smokes 0 sound none");
    EXPECT_EQ(Text(lines, "stump fight"), "companions gone parts 4-6 smokes 5-7 sound 277-279 11 0 -1 shake 1.5/0.2");
    EXPECT_EQ(Text(lines, "nobody"), "target -4 shadow 272,182");
}

// ---------------------------------------------------------------------------
// The indicator and the remains

// End parts about the boss: the offset of each from it.
struct PartCase {
    double dx, dy;
};
// The offsets fix the way each part must slide, straight out from the boss: (20, 0) goes at 0
// degrees, (0, -20) at 90 and (-14, 14) at 225. (0, 0) has no direction of its own and is expected
// at 0.
constexpr PartCase kEndParts[] = {{20, 0}, {0, -20}, {-14, 14}, {7, 19}, {0, 0}, {-20, -3}};

inline std::map<std::string, std::string> RemainsRun(const Timing& timing) {
    // One run covers the target indicator, six end parts and the ashes with their smoke. They are
    // made on the entry frame; beforeStep then arms the indicator, follows each part to rest and
    // waits for the smoke to loop. What the indicator drew is gathered from the harness's draw
    // calls at the end.
    runstatetest::LevelRun run;
    Time(run, timing);
    const double d = timing.Dtr();
    // kArm is the frame after entry on which the indicator is switched on. It is left off for a
    // few frames before that, which shows that it draws nothing until then.
    constexpr int32_t kFrames = 130, kArm = 4;
    struct PartSeen {
        // `lastSpd` and `lastStop` are as they were before the step being checked, because a part
        // slides by its old speed and slows afterwards.
        double id = -1, shadow = -1, lastX = 0, lastY = 0, lastSpd = 0, lastStop = 0, startX = 0, startY = 0;
        int32_t stopped = -1;
        std::string made;
    };
    struct Seen {
        int32_t entry = -1;
        double indicator = -1, ashes = -1, smoke = -1;
        double lastSize = -1;
        int32_t off = -1, firstLoop = -1;
        std::vector<PartSeen> parts;
        std::string indicatorMade, ashesMade, loose, lines = "none", drawnOff = "nothing";
        Checks checks;
    };
    Seen seen;
    run.setUp = [&seen](int32_t frame, CInstance* c) {
        seen.entry = frame;
        CInstance* boss = MakeBoss(c);
        if (!boss) return;
        CInstance* ind = Find(Make(c, kIndicator, kBossX, kBossY, 1));
        if (ind) {
            seen.indicator = ind->id;
            seen.indicatorMade =
                gametest::Fields({{"size", Num(Get(ind, var::size))}, {"size_max", Num(Get(ind, var::size_max))},
                                  {"size_spd", Num(Get(ind, var::size_spd))}, {"dir", Num(Get(ind, var::dir))},
                                  {"on", Num(Get(ind, var::on))}, {"visible", Num(Get(ind, var::visible))}});
        }
        for (const PartCase& pc : kEndParts) {
            PartSeen part;
            CInstance* i = Find(Make(c, kEndPart, kBossX + pc.dx, kBossY + pc.dy, -kBossY - 15));
            if (!i) continue;
            part.id = i->id;
            part.shadow = Get(i, var::shadow);
            CInstance* sh = Find(part.shadow);
            std::string digits = "none";
            // Finds which of the ten looks the part drew by trying the names, then asks that the
            // shadow has the same number. "none" remains if no name fits.
            for (int32_t n = 0; n < 10; ++n)
                if (Get(i, var::sprite_index) == SpriteNamed(c, "s_redforest_boss_end_part" + std::to_string(n)))
                    digits = sh && Get(sh, var::sprite_index) ==
                                       SpriteNamed(c, "s_redforest_boss_end_part_shadow" + std::to_string(n))
                                 ? "matching"
                                 : "shadow " + Num(sh ? Get(sh, var::sprite_index) : -1);
            const double spd = Get(i, var::spd), down = Get(i, var::spd_down);
            // Rounded to a thousandth of a degree, so that a direction a hair off 90 still reads
            // as 90 in the expected text.
            part.made = "dir " + Num(std::round(Get(i, var::dir) * 1000) / 1000) + " sprites " + digits + " speeds " +
                        (spd >= 0.1 && spd < 2 && down >= 0.04 && down < 0.06 ? "ok" : Num(spd) + " " + Num(down)) +
                        " stop " + Num(Get(i, var::stop)) + " shadow " +
                        (sh && Get(sh, var::x) == Get(i, var::x) && Get(sh, var::y) == Get(i, var::y) &&
                                 Get(sh, var::depth) == 0
                             ? "under it"
                             : "?");
            part.startX = part.lastX = Get(i, var::x);
            part.startY = part.lastY = Get(i, var::y);
            part.lastSpd = spd;
            seen.parts.push_back(part);
        }
        // The remains as the defeat leaves them.
        CInstance* ashes = Find(Make(c, kAshes, kBossX, kBossY, -kBossY - 15 + 12));
        if (ashes) {
            seen.ashes = ashes->id;
            const std::vector<int32_t> smokes = gameharness::LiveInstances(kAshesSmoke);
            // Exactly one smoke has to exist. With none or several the text stays empty and the
            // comparison fails.
            CInstance* sm = smokes.size() == 1 ? Find(smokes[0]) : nullptr;
            if (sm) {
                seen.smoke = sm->id;
                const double scale = Get(sm, var::image_xscale);
                seen.ashesMade = gametest::Fields({{"at", Num(Get(sm, var::x)) + "," + Num(Get(sm, var::y))},
                                                   {"depth", Num(Get(sm, var::depth))},
                                                   {"pace", Num(Get(sm, var::delta_image_speed))},
                                                   {"scale", scale == 1 || scale == -1 ? "1 or -1" : Num(scale)},
                                                   {"sprite", Num(Get(sm, var::sprite_index))}});
            }
        }
        // With no boss left an end part slides any whole-degree way.
        Destroy(c, boss->id);
        // Forty parts are enough to tell free directions from a fixed one: more than ten different
        // values are asked for, all whole degrees.
        std::set<double> dirs;
        for (int32_t k = 0; k < 40; ++k) {
            CInstance* i = Find(Make(c, kEndPart, kBossX, kBossY));
            if (!i) continue;
            dirs.insert(Get(i, var::dir));
            Destroy(c, Get(i, var::shadow));
            Destroy(c, i->id);
        }
        bool whole = true;
        for (double dir : dirs) whole = whole && gametest::Whole(dir, 0, 360);
        seen.loose = std::string(dirs.size() > 10 ? "many" : "few") + " " + (whole ? "whole" : "not whole");
    };
    run.beforeStep = [&run, &seen, timing, d](int32_t frame, CInstance* c) {
        if (seen.entry < 0) return;
        const int32_t since = frame - seen.entry;
        SetGlobal(var::paused, PausedAt(timing, since) ? 1 : 0);
        // Unlike in the other runs there is no early return on the entry frame, so the case with
        // no frame before it is ruled out here.
        const bool held = since > 0 && PausedAt(timing, since - 1);
        const std::string at = Num(since);
        // The indicator: armed as the attack state arms it, then thinner by
        // half a pixel a step until nothing would be left.
        if (CInstance* ind = Find(seen.indicator)) {
            if (since == kArm) {
                // More than a full turn on purpose of the check: the lines drawn must start at 40
                // degrees.
                Set(ind, var::dir, 400);
                Set(ind, var::on, 1);
                // Armed before this frame's step, so that step already takes its first half pixel
                // off. That is why the first line drawn is 14.5 wide and not 15.
                Set(ind, var::size, Get(ind, var::size_max));
                Set(ind, var::visible, 1);
                seen.lastSize = 15;
            } else if (since > kArm && seen.off < 0) {
                const double size = Get(ind, var::size);
                if (held)
                    seen.checks.Expect(size == seen.lastSize && Get(ind, var::on) == 1, "indicator", at);
                else if (Get(ind, var::on) == 0)
                    seen.off = since - kArm;
                else
                    seen.checks.Expect(Near(size, seen.lastSize - 0.5 * d, 1e-4), "indicator", at);
                // It may go off only on the step that would leave no width, and then its size is 0
                // and it is hidden. With 0.5 left and a step of 0.5 that is now; with 1 left it is
                // one step later.
                if (seen.off >= 0)
                    seen.checks.Expect(size == 0 && Get(ind, var::visible) == 0 && seen.lastSize - 0.5 * d <= 1e-5,
                                       "indicator", at + " off");
                seen.lastSize = size;
            }
        }
        for (size_t k = 0; k < seen.parts.size(); ++k) {
            PartSeen& part = seen.parts[k];
            CInstance* i = Find(part.id);
            if (!i || since == 0) continue;
            const double x = Get(i, var::x), y = Get(i, var::y), spd = Get(i, var::spd), stop = Get(i, var::stop);
            const std::string pat = Num(double(k)) + " at " + at;
            if (held || part.lastStop == 1) {
                seen.checks.Expect(x == part.lastX && y == part.lastY && spd == part.lastSpd, "rest", pat);
            } else {
                const double dir = Get(i, var::dir) * M_PI / 180, down = Get(i, var::spd_down);
                // The part first slides by the speed it had and then slows. A speed of 0.1 with
                // 0.05 taken off a step moves it 0.1, then 0.05, and it rests after the second.
                seen.checks.Expect(Near(x, part.lastX + std::cos(dir) * part.lastSpd * d) &&
                                       Near(y, part.lastY - std::sin(dir) * part.lastSpd * d),
                                   "slide", pat);
                // The small margin takes a speed that is zero but for rounding as zero.
                const bool stops = part.lastSpd - down * d <= 1e-5;
                seen.checks.Expect(stops ? spd == 0 && stop == 1 : Near(spd, part.lastSpd - down * d, 1e-4) && stop == 0,
                                   "slowing", pat + " " + Num(spd) + " " + Num(part.lastSpd) + " " + Num(down));
                if (stops) part.stopped = since;
                // Depth is kept whole.
                seen.checks.Expect(std::fabs(Get(i, var::depth) + y) < 1, "depth", pat);
            }
            CInstance* sh = Find(part.shadow);
            seen.checks.Expect(sh && Get(sh, var::x) == x && Get(sh, var::y) == y, "part shadow", pat);
            // A bound on the whole slide. At one step a frame the speed starts below 2 and loses
            // at least 0.04 a step, so the way is less than 2 + 1.96 + ... + 0.04 = 51.
            seen.checks.Expect(Distance(part.startX, part.startY, x, y) < 51, "travel", pat);
            part.lastX = x;
            part.lastY = y;
            part.lastSpd = spd;
            part.lastStop = stop;
        }
        if (CInstance* sm = Find(seen.smoke))
            if (seen.firstLoop < 0 && Get(sm, var::sprite_index) == game::sprite::s_redforest_boss_ashes_smoke_loop) {
                seen.firstLoop = since;
                seen.checks.Expect(Get(sm, var::image_index) < 0.5, "smoke", at);
            }
        if (frame != kFrames - 2) return;
        // What the indicator drew while on, and that it drew nothing while off.
        std::map<int32_t, std::vector<const gameharness::DrawCall*>> byFrame;
        // Pointers into the harness's list are kept, which holds because they are used up within
        // this callback, while no drawing is going on.
        for (const gameharness::DrawCall& call : run.harness.draws)
            if (call.instance == int32_t(seen.indicator)) byFrame[call.frame].push_back(&call);
        const int32_t armed = seen.entry + kArm;
        if (byFrame.count(armed)) {
            std::string text;
            // Each call made in the frame of arming goes into the text in order, so a sixth line
            // or any other drawing would make it differ from the expected one.
            for (const gameharness::DrawCall* call : byFrame[armed]) {
                text += call->function;
                if (call->function == "draw_line_width") {
                    // The line's length and angle are worked out from the end points actually
                    // drawn, which checks the picture and not the variables behind it.
                    const double dir = Direction(c, call->numbers[0], call->numbers[1], call->numbers[2],
                                                 call->numbers[3]);
                    text += "(" + Num(call->numbers[0]) + "," + Num(call->numbers[1]) + " " +
                            Num(std::round(Distance(call->numbers[0], call->numbers[1], call->numbers[2],
                                                    call->numbers[3]))) +
                            "@" + Num(std::round(dir)) + " w" + Num(std::round(call->numbers[4] * 100) / 100) +
                            " c" + Num(call->colour) +
                            " a" + Num(call->alpha) + ")";
                }
                text += " ";
            }
            seen.lines = text;
        }
        // Drawn from the frame it was armed in to the one before it went off,
        // at one width across a pause.
        int32_t drawnFrames = 0;
        // A set, so a width that stayed the same through the pause counts once. It is empty in a
        // run without a pause.
        std::set<double> pausedWidths;
        for (const auto& [f, calls] : byFrame) {
            // If the indicator never went off, `off` is still -1 and this range is empty, so each
            // drawing is then reported as drawn while off.
            if (f < armed || f >= armed + seen.off) {
                for (const gameharness::DrawCall* call : calls) seen.drawnOff = call->function;
                continue;
            }
            ++drawnFrames;
            if (PausedAt(timing, f - seen.entry))
                for (const gameharness::DrawCall* call : calls)
                    if (call->function == "draw_line_width") pausedWidths.insert(call->numbers[4]);
        }
        run.harness.Report("indicator drawn frames = " + Num(drawnFrames) + " widths under the pause " +
                           Num(double(pausedWidths.size())));
        run.harness.Report("indicator made = " + seen.indicatorMade);
        run.harness.Report("indicator off after = " + Num(seen.off));
        run.harness.Report("indicator lines = " + seen.lines);
        run.harness.Report("indicator drawn while off = " + seen.drawnOff);
        for (size_t k = 0; k < seen.parts.size(); ++k)
            run.harness.Report("part " + Num(double(k)) + " = " + seen.parts[k].made + " stopped " +
                               (seen.parts[k].stopped > 0 ? "yes" : "no"));
        run.harness.Report("parts with no boss = " + seen.loose);
        run.harness.Report("ashes smoke = " + seen.ashesMade);
        CInstance* sm = Find(seen.smoke);
        run.harness.Report("smoke loops from = " + Num(seen.firstLoop));
        run.harness.Report("smoke now = " + (sm ? Num(Get(sm, var::sprite_index)) : "gone") + " ashes " +
                           (Alive(seen.ashes) ? "stay" : "gone"));
        seen.checks.Report(run.harness, {"indicator", "rest", "slide", "slowing", "depth", "part shadow", "travel",
                                         "smoke"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

inline void ExpectRemains(const std::map<std::string, std::string>& lines, double d = 1) {
    EXPECT_EQ(Text(lines, "indicator made"), "size=15 size_max=15 size_spd=0.5 dir=0 on=0 visible=0");
    // Five lines of 200 px from the indicator, 72 degrees apart from the
    // first, in translucent red, narrower than the armed width by the step of
    // the frame it was armed in.
    constexpr const char* kLine = "draw_line_width(272,182 200@";
    const std::string drawn = Text(lines, "indicator lines");
    std::string want;
    // 72 degrees apart from the 40 that 400 comes to. The width is 14.5 at one step a frame and 14
    // at two.
    for (double dir : {40.0, 112.0, 184.0, 256.0, 328.0})
        want += std::string(kLine) + Num(dir) + " w" + Num(15 - 0.5 * d) + " c7364818 a0.4) ";
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(Text(lines, "indicator drawn while off"), "nothing");
    for (size_t k = 0; k < std::size(kEndParts); ++k)
        EXPECT_NE(Text(lines, "part " + Num(double(k))).find("sprites matching speeds ok stop 0 shadow under it stopped yes"),
                  std::string::npos)
            << Text(lines, "part " + Num(double(k)));
    // The space after the number is part of the comparison, so that 0.5 does not pass for 0.
    EXPECT_EQ(Text(lines, "part 0").substr(0, 6), "dir 0 ");
    EXPECT_EQ(Text(lines, "part 1").substr(0, 7), "dir 90 ");
    EXPECT_EQ(Text(lines, "part 2").substr(0, 8), "dir 225 ");
    // Made at the boss's own place: straight to the right.
    EXPECT_EQ(Text(lines, "part 4").substr(0, 6), "dir 0 ");
    EXPECT_EQ(Text(lines, "parts with no boss"), "many whole");
    EXPECT_EQ(Text(lines, "ashes smoke"), "at=272,174 depth=-186 pace=0.12 scale=1 or -1 sprite=2152");
    EXPECT_EQ(Text(lines, "smoke now"), "2151 ashes stay");
    ExpectOk(lines, {"indicator", "rest", "slide", "slowing", "depth", "part shadow", "travel", "smoke"});
}

TEST(RedForestParts, TheIndicatorShrinksAwayAndTheRemainsSettleAtOneStepAFrame) {
    const auto lines = RemainsRun({});
    ExpectRemains(lines);
    // 15, 14.5, ... 0.5: off on the 30th step after it was armed.
    EXPECT_EQ(Text(lines, "indicator off after"), "30");
    // One frame fewer than the steps: on the 30th the indicator goes off before it could draw.
    EXPECT_EQ(Text(lines, "indicator drawn frames"), "29 widths under the pause 0");
}

TEST(RedForestParts, TheIndicatorAndTheRemainsGoByTheFrameTime) {
    const auto one = RemainsRun({});
    const auto two = RemainsRun({true});
    ExpectRemains(two, 2);
    EXPECT_EQ(Text(two, "indicator off after"), "15");
    EXPECT_EQ(Text(two, "indicator drawn frames"), "14 widths under the pause 0");
    EXPECT_LT(After(two, "smoke loops from"), After(one, "smoke loops from"));
}

// Paused for 20 frames while the indicator shows: its lines stay drawn at one
// width, and it goes off 20 frames later.
TEST(RedForestParts, TheIndicatorAndTheRemainsHoldWhileTheGameIsPaused) {
    Timing t;
    t.pauseFrom = 10;
    t.pauseTo = 30;
    const auto lines = RemainsRun(t);
    ExpectRemains(lines);
    // Six steps before the pause, 20 frames held and 24 steps after it: 6 + 20 + 24 = 50.
    EXPECT_EQ(Text(lines, "indicator off after"), "50");
    // The six steps have brought the width from 15 to 12, and the paused frames all draw at that
    // width.
    EXPECT_EQ(Text(lines, "indicator drawn frames"), "49 widths under the pause 1");
    EXPECT_EQ(After(lines, "smoke loops from"), After(RemainsRun({}), "smoke loops from") + 20);
}

// ---------------------------------------------------------------------------
// The pieces in the real fight

constexpr int32_t kRealBoss = game::object::o_redforest_boss;

// The arena's boss from its wait to its defeat at level 0 (crystals, then
// rocks, then crystals again), a player in the fight: the indicator over the
// crystals' lines, the shadows under the crystals, the crystals' and the
// rocks' hits, a stump's spark, the stumps breaking as the boss dies, and
// what the defeat leaves.
inline std::map<std::string, std::string> FightRun() {
    // Here the game's own boss drives the pieces, and the test only helps it along: it shortens
    // the first wait and the spins, moves the player, and deals the killing hit. Each look both
    // gathers facts for the report and steers the next frame, so the order of the blocks in
    // beforeStep matters.
    runstatetest::LevelRun run;
    // The rocks' waits and the stumps' breaking are drawn: one seed, one fight.
    run.entrySeed = 7;
    constexpr int32_t kFrames = 1400;
    constexpr double kStandX = 200, kStandY = 150;
    struct Seen {
        CInstance* boss = nullptr;
        // The boss dies within the run, so it is looked up by this id on each frame. The pointer
        // in `boss` merely tells that the set-up found one.
        double bossId = -1, indicator = -1;
        // `armed`, `defeat` and `killed` are frame numbers of the run; `off` is a number of steps
        // after the arming.
        int32_t armed = -1, off = -1, attacks = 0, rocks = 0, defeat = -1, killed = -1;
        double lastType = -1;
        std::string lines = "none";
        std::vector<Hit> hits;
        std::vector<double> stumps;
        std::map<double, int32_t> broken;  // stump -> frame it broke
        double sparkHitAt = -1;
        int32_t dieFrom = -1;
        // Crystals that were already visible at the last look. The shadow's place is checked for
        // these alone.
        std::map<double, std::pair<double, double>> shown;  // crystals shown before this step: where
        Checks checks;
    };
    Seen seen;
    WatchHits(run, seen.hits);
    // The boss steps before the controller has put the frame's time in place.
    run.harness.WatchEvent(game::event::o_redforest_boss_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    run.setUp = [&run, &seen](int32_t, CInstance* c) {
        SetGlobal(var::free_enemies, 1);
        SetGlobal(var::current_boss_level, 0);
        SetGlobal(var::world_number, 2);
        SetGlobal(var::mp_enemies_damage, 1);
        Stand(run.PlayerIn(0), kStandX, kStandY);
        script::Value r;
        // Runs the game's own script for the arena, which is what makes the boss; it is then
        // picked up by its object.
        script::Script(c, c, r, game::row::AdditionalObjectsForMaps, 16);
        seen.boss = gametest::First(kRealBoss);
        if (!seen.boss) return run.harness.Report("no boss");
        seen.bossId = seen.boss->id;
        seen.indicator = Get(seen.boss, var::indicator);
        // Past its rise: waiting, its first attack two steps off.
        Set(seen.boss, var::state, game::row::RedForestBossIdleState);
        Set(seen.boss, var::sprite_index, game::sprite::s_redforest_boss_common_idle);
        Set(seen.boss, var::delta_image_speed, 0.1);
        // Alarm 0 is cleared so that alarm 1 is the one to end the wait.
        Set(seen.boss, var::delta_alarm, 0, 0);
        Set(seen.boss, var::delta_alarm, 2, 1);
    };
    run.beforeStep = [&run, &seen](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!seen.boss || !p) return;
        CInstance* boss = gametest::FindLive(seen.bossId);
        const std::string at = Num(frame);
        if (boss) {
            // Each crystal's shadow shows with it and, from its first step
            // shown on, lies 5 px under it (laid out hidden, it left its
            // shadow where it was).
            for (int32_t i = 0; i < 5; ++i)
                for (int32_t j = 0; j < 8; ++j) {
                    // Five lines of eight, 40 crystals in all, the same number as the shadows left
                    // at the end.
                    CInstance* k = Find(Get(boss, var::crystal, script::Element(i, j)));
                    CInstance* sh = k ? Find(Get(k, var::shadow)) : nullptr;
                    if (!k || !sh) continue;
                    seen.checks.Expect(Get(sh, var::visible) == Get(k, var::visible), "shadow shows", at);
                    const bool shows = Get(k, var::visible) == 1;
                    if (shows && seen.shown.count(k->id))
                        seen.checks.Expect(Get(sh, var::x) == Get(k, var::x) && Near(Get(sh, var::y), Get(k, var::y) + 5),
                                           "shadow under", at);
                    if (shows)
                        seen.shown[k->id] = {Get(k, var::x), Get(k, var::y)};
                    else
                        seen.shown.erase(k->id);
                }
            // The indicator: armed on the lines, off 30 steps later.
            CInstance* ind = Find(seen.indicator);
            if (ind && Get(ind, var::on) == 1 && seen.armed < 0) {
                seen.armed = frame;
                // One digit for each line: 1 when the indicator's direction, 72 degrees further
                // each time and brought under 360, matches the boss's own angle to a thousandth of
                // a degree.
                std::string lines;
                for (int32_t i = 0; i < 5; ++i)
                    lines += Num(std::round(std::fmod(Get(ind, var::dir) + 72 * i, 360.0) * 1000) ==
                                         std::round(Get(boss, var::line_angle, i) * 1000)
                                     ? 1
                                     : 0);
                // The indicator has already shrunk once by the time it is first seen armed, so the
                // half pixel is added back to give the armed width.
                seen.lines = lines + " width " + Num(Get(ind, var::size) + 0.5);
            }
            // Armed in the boss's step, it shrank in its own step of that
            // frame already.
            if (ind && seen.armed >= 0 && seen.off < 0 && Get(ind, var::on) == 0) seen.off = frame - seen.armed + 1;
            // Cut each spin to 40 steps.
            if (Get(boss, var::attack_cycle) == 2 && Get(boss, var::delta_alarm, 2) > 40)
                Set(boss, var::delta_alarm, 40, 2);
            // -1 while no attack is chosen. Since the gap between attacks is saved in lastType
            // too, the same kind chosen twice in a row counts as two attacks.
            const double type = Get(boss, var::attack_type_selected) == 1 ? Get(boss, var::attack_type) : -1;
            if (type >= 0 && type != seen.lastType) ++seen.attacks;
            seen.lastType = type;
            // The second crystal attack: killed as soon as it can be hurt.
            if (seen.attacks >= 3 && type == 0 && seen.killed < 0 && Get(boss, var::can_take_damage) == 1 &&
                Get(boss, var::attack_cycle) >= 1) {
                seen.killed = frame;
                script::Value r;
                // The damage is whatever the boss has left, so one hit ends the fight at any
                // number of lives.
                script::Script(boss, boss, r, game::row::HitBoss, double(boss->id), Get(boss, var::boss_lives), -1);
            }
            if (Get(boss, var::state) == game::row::RedForestBossDieState && seen.dieFrom < 0) seen.dieFrom = frame;
        } else if (seen.defeat < 0) {
            // The first frame that begins without the boss. It went during the frame before, which
            // the count of stumps below allows for.
            seen.defeat = frame;
        }
        // The rocks: the first comes down on the player where it stands; the
        // player steps aside from the others just before they land.
        const bool oneDown = std::any_of(run.harness.destroyed.begin(), run.harness.destroyed.end(),
                                         [](const gameharness::InstanceRecord& r) { return r.object == kRock; });
        for (int32_t id : gameharness::LiveInstances(kRock)) {
            CInstance* r = Find(id);
            // The first rock is let through to hit. For later ones the player waits until the
            // height is 40 or less, five steps from the ground. The shadow cannot cover 60 px in
            // that time at 1.6 a step, so the rock comes down beside the player and sticks.
            if (!oneDown || !r || Get(r, var::can_move_down) != 1 || Get(r, var::current_hight) > 40) continue;
            Set(p, var::x, Get(r, var::real_x) + 60);
        }
        for (int32_t id : gameharness::LiveInstances(kStuck))
            if (std::find(seen.stumps.begin(), seen.stumps.end(), double(id)) == seen.stumps.end())
                seen.stumps.push_back(id);
        // Once both stumps stand, the player walks onto the first one's spark.
        if (seen.stumps.size() >= 2 && seen.sparkHitAt < 0 && boss &&
            Get(boss, var::state) != game::row::RedForestBossAttackState) {
            if (CInstance* st = Find(seen.stumps[0]))
                if (CInstance* sp = Find(Get(st, var::spark))) {
                    Set(p, var::invincible, 0);
                    // Puts the part of the player that can be hurt over the spark, in the place
                    // `Over` works out.
                    Over(p, Get(sp, var::x), Get(sp, var::y));
                    seen.sparkHitAt = frame;
                }
        } else if (seen.sparkHitAt >= 0 && frame == seen.sparkHitAt + 2) {
            // Leaves after two frames on the spark, the same two that the report below counts as
            // the spark's.
            Stand(p, 40, 40);
            Set(p, var::invincible, 1);
        }
        if (frame != kFrames - 2) return;
        std::map<double, int32_t> goneAt;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed) goneAt[r.id] = r.frame;
        // Hits by kind: crystals push with 3, rocks and sparks with 2.
        std::string crystal, rock, spark;
        for (const Hit& h : seen.hits) {
            if (!InBossNameOf(h, seen.bossId)) continue;
            const std::string one = Num(h.damage) + "/" + Num(h.knock) + " ";
            // The crystals may hit more than once, so just the last of their hits is kept. Rock
            // and spark hits are strung together, and a second one would show in the text.
            if (h.knock == 3) crystal = one;
            else if (seen.sparkHitAt >= 0 && h.frame >= seen.sparkHitAt && h.frame <= seen.sparkHitAt + 1) spark += one;
            else rock += one;
        }
        run.harness.Report("indicator = " + seen.lines + " off after " + Num(seen.off));
        run.harness.Report("hits = crystal " + crystal + "rock " + rock + "spark " + spark);
        int32_t broken = 0, atDefeat = 0;
        for (double st : seen.stumps) {
            if (!goneAt.count(st)) continue;
            // The boss went on frame defeat - 1. A stump gone earlier broke by itself; one gone on
            // that frame or later went with the defeat.
            if (goneAt[st] < seen.defeat - 1) ++broken;
            else ++atDefeat;
        }
        run.harness.Report("stumps broken while dying = " + Num(broken));
        run.harness.Report("stumps = " + Num(double(seen.stumps.size())) + " gone " + Num(broken + atDefeat) +
                           (seen.dieFrom >= 0 ? " dying" : " alive"));
        run.harness.Report("after the defeat = boss " + std::string(Alive(seen.bossId) ? "stays" : "gone") +
                           " crystals " + Num(gametest::Count(kCrystal)) + " shadows " +
                           Num(gametest::Count(kCrystalShadow)) + " rocks " + Num(gametest::Count(kRock)) +
                           " stumps " + Num(gametest::Count(kStuck)) + " sparks " + Num(gametest::Count(kSpark)) +
                           " ashes " + Num(gametest::Count(kAshes)) + " smoke " + Num(gametest::Count(kAshesSmoke)) +
                           " indicator " + (Alive(seen.indicator) ? "stays" : "gone"));
        int32_t parts = 0;
        bool away = true, still = true;
        for (int32_t id : gameharness::LiveInstances(kEndPart)) {
            CInstance* e = Find(id);
            ++parts;
            // Slid straight out from where the boss stood, and at rest.
            const double from = Direction(c, kBossX, kBossY, Get(e, var::x), Get(e, var::y));
            // A part that has hardly moved from the boss's point has no reliable direction and is
            // let through. For the others the remainder by 360 makes 359 and 1 two degrees apart.
            away = away && (Distance(kBossX, kBossY, Get(e, var::x), Get(e, var::y)) < 1 ||
                            std::fabs(std::remainder(from - Get(e, var::dir), 360)) < 2);
            still = still && Get(e, var::stop) == 1;
        }
        run.harness.Report("end parts = " + std::string(parts >= 15 && parts <= 20 ? "15-20" : Num(parts)) +
                           (away ? " away from the boss" : " astray") + (still ? " at rest" : " moving"));
        seen.checks.Report(run.harness, {"shadow shows", "shadow under"});
    };
    return controllerstep::Lines(run.Run(kFrames));
}

TEST(RedForestParts, InTheRealFightThePiecesShowHitBreakAndRemain) {
    const auto lines = FightRun();
    // Armed at full width on the five lines, off on its 30th step.
    EXPECT_EQ(Text(lines, "indicator"), "11111 width 15 off after 30");
    // Crystals hurt twice the damage factor pushing with 3; the first rock
    // shatters on the player for twice it; the spark hurts 1.
    EXPECT_EQ(Text(lines, "hits"), "crystal 2/3 rock 2/2 spark 1/2 ");
    EXPECT_EQ(Text(lines, "stumps"), "2 gone 2 dying");
    // At 10 in 100 a step, both break while the boss dies, none at its defeat.
    EXPECT_EQ(Text(lines, "stumps broken while dying"), "2");
    // The crystals' shadows outlive the boss.
    EXPECT_EQ(Text(lines, "after the defeat"),
              "boss gone crystals 0 shadows 40 rocks 0 stumps 0 sparks 0 ashes 1 smoke 1 indicator stays");
    EXPECT_EQ(Text(lines, "end parts"), "15-20 away from the boss at rest");
    ExpectOk(lines, {"shadow shows", "shadow under"});
}

}  // namespace redforest_parts
