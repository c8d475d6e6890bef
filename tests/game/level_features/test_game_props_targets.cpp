// The target trial, the dead worm and its bottle in a running level: made as
// their creators make them, broken as the breakables are, stepped at both
// frame times and through a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/guns/BulletSupport.h"

namespace props_targets {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kTarget = game::object::o_target;
constexpr int32_t kTargetBroken = game::object::o_target_broken;
constexpr int32_t kTargetPart = game::object::o_target_part;
constexpr int32_t kPistolBullet = game::object::o_bullet_pistol;
constexpr int32_t kDeadWorm = game::object::o_dead_worm;
constexpr int32_t kBottle = game::object::o_dead_worm_bottle;
constexpr int32_t kBottlePart = game::object::o_dead_worm_bottle_part;
constexpr int32_t kBottleShadow = game::object::o_dead_worm_bottle_shadow;
constexpr int32_t kWormShadow = game::object::o_dead_worm_shadow;
constexpr int32_t kAcidDrop = game::object::o_acid_part2;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr int32_t kAcidSplash = game::object::o_acid_part;
// The third state stands for a state that is neither the running level nor the loading, so a test
// can tell "not running" apart from "loading".
constexpr double kGameState = game::row::GameState, kLoadingState = game::row::LoadingState,
                 kOtherState = game::row::MainMenuState;

using gametest::Find;
using gametest::Make;
using gametest::DestroyAll;
// Both bounds count as inside. The slack of 1e-9 keeps a value on a bound from failing through
// rounding, such as a smoke speed of 0.3 or a difference of two positions.
inline bool In(double v, double lo, double hi) { return v >= lo - 1e-9 && v <= hi + 1e-9; }
// True when the instance was destroyed during the run so far.
inline bool Destroyed(const gameharness::GameHarness& h, double id) {
    // Ids travel as doubles through the script variables, while the harness records them as
    // integers, hence the cast. The list covers the whole run, so an instance destroyed before the
    // current step is found too.
    for (const gameharness::InstanceRecord& r : h.destroyed)
        if (r.id == int32_t(id)) return true;
    return false;
}
using gametest::Whole;

// A variable as text: a string as it stands, a number as the report prints it.
inline std::string Text(CInstance* i, const VariableRefEntry& v) {
    // A missing instance gives text instead of a failed read, so a wrong run shows up as a
    // readable mismatch in the report.
    if (!i) return "gone";
    script::Value value;
    script::Read(i, v.slot, *value);
    // The quotes keep a string apart from a number of the same digits. A target's digit reads 0
    // before the controller hands the digits out and "3" in quotes afterwards, and a test can
    // expect either exactly.
    if (value->Kind() == kKindString) return "\"" + std::string(value->GetStringText()) + "\"";
    return Num(value.Real());
}

// Breaks an instance as a blow does: the direction first, then the destroy
// (self the broken instance), while the controller reads `state`.
inline void Break(CInstance* controller, double id, double dir, double state = kGameState) {
    // An id that no longer lives makes the call do nothing, and the controller's state is then
    // left alone.
    CInstance* i = Find(id);
    if (!i) return;
    // The state is put back after the destroy, so a case that breaks something as if during the
    // loading does not leave the level in that state for the step that follows.
    const double was = Get(controller, var::state);
    Set(controller, var::state, state);
    Set(i, var::destruct_dir, dir);
    // The destroy code runs within this call: callers read the sounds, debris and record directly
    // after Break. The direction and the state must therefore be set before it.
    script::BuiltinReal(i, i, builtin::instance_destroy);
    Set(controller, var::state, was);
}

// Where each new instance of an object stood when its Create began.
struct Births {
    // The place is copied at birth because an instance can move later: the bottle's pieces are all
    // born on the bottle's own place but stand up to 6 px away once the break is over.
    struct Birth {
        int32_t object, id, frame;
        double x, y;
    };
    std::vector<Birth> all;
    void Watch(gameharness::GameHarness& h, int32_t row, int32_t object) {
        // The callback keeps the address of this object and of the harness, so a Births must stay
        // where it is and outlive the run. Call Watch before the run: births before that are not
        // recorded.
        h.WatchEvent(row, [this, object, &h](CInstance* self, CInstance*) {
            // FramesStarted counts the frame in progress, so one less gives its zero-based number.
            // That is the numbering of the harness's own creation records, and the trial test
            // compares the two.
            all.push_back({object, self->id, h.FramesStarted() - 1, Get(self, var::x), Get(self, var::y)});
        });
    }
    // `mark` is the size of `all` taken before the action under test, so the result holds what was
    // born after it. The records are copies and stay valid while more births are added.
    std::vector<Birth> Since(size_t mark, int32_t object) const {
        std::vector<Birth> r;
        for (size_t k = mark; k < all.size(); ++k)
            if (all[k].object == object) r.push_back(all[k]);
        return r;
    }
};

// The sounds started since `mark` as "sound/priority" in order.
inline std::string SoundsSince(const gameharness::GameHarness& h, size_t mark, std::initializer_list<int32_t> only) {
    // `only` keeps unrelated sounds out of the text. Sound 61 started at priority 11 gives
    // "61/11", two matches are joined by a space, and no match gives "none".
    std::string s;
    for (size_t k = mark; k < h.sounds.size(); ++k)
        for (int32_t o : only)
            if (h.sounds[k].sound == o)
                s += (s.empty() ? "" : " ") + std::to_string(o) + "/" + Num(h.sounds[k].priority);
    return s.empty() ? "none" : s;
}

// ---------------------------------------------------------------------------
// Targets

// The debris of one broken target at (x, y), depth -y: the stump on its
// shadow's matching outline, 8 pieces up to 3 px aside and 4 to 12 px up,
// 5 to 7 smokes up to 18 px up at 0.3 to 0.6.
inline std::string TargetDebris(const gameharness::GameHarness& h, const Births& b, size_t created0, size_t births0,
                                double x, double y, double shadow) {
    // The two marks index different lists: `created0` the harness's creation records, `births0`
    // the watched births. Both must be taken just before the break, or debris of an earlier target
    // would be counted as well.
    std::string out;
    int32_t stumps = 0;
    for (size_t k = created0; k < h.created.size(); ++k) {
        if (h.created[k].object != kTargetBroken) continue;
        ++stumps;
        CInstance* s = Find(h.created[k].id);
        CInstance* sh = Find(shadow);
        // A missing stump or shadow gets sprite -1, which matches no pair below, so it is reported
        // as wrong without a branch of its own.
        const double look = s ? Get(s, var::sprite_index) : -1;
        const double under = sh ? Get(sh, var::sprite_index) : -1;
        const bool placed = s && Get(s, var::x) == x && Get(s, var::y) == y && Get(s, var::depth) == -y;
        // The stump's look is one of three, and the shadow must have switched to the outline that
        // goes with it: 692 needs 698 under it, while 690 and 691 share 697.
        const bool matches = (look == 692 && under == 698) || ((look == 690 || look == 691) && under == 697);
        // Each stump adds its own text, so a second one makes the string differ from the expected
        // single "stump ok".
        out += std::string("stump ") + (placed && matches ? "ok" : "wrong " + Num(look) + " on " + Num(under));
    }
    if (stumps == 0) out += "no stump";
    const auto parts = b.Since(births0, kTargetPart);
    // The count is exact for the pieces, while the smokes below may vary from 5 to 7.
    bool partsOk = parts.size() == 8;
    for (const auto& p : parts) {
        CInstance* i = Find(p.id);
        // The sign of the spin is free, so its size is checked. A piece that is already gone gets
        // spin 0 and sprite 0, both outside their ranges, and fails the check.
        const double spin = i ? std::fabs(Get(i, var::rot_speed)) : 0;
        const double look = i ? Get(i, var::sprite_index) : 0;
        // Y grows downwards, so y - p.y is the height above the target. A piece born at y 192 for
        // a target at 200 is 8 px up and passes.
        partsOk = partsOk && In(p.x - x, -3, 3) && Whole(p.x) && In(y - p.y, 4, 12) && In(spin, 4, 10) &&
                  Whole(spin) && In(look, 693, 695);
    }
    out += ", pieces " + std::to_string(parts.size()) + (partsOk ? " ok" : " wrong");
    const auto puffs = b.Since(births0, game::object::o_smoke);
    bool puffsOk = In(double(puffs.size()), 5, 7);
    for (const auto& p : puffs) {
        CInstance* i = Find(p.id);
        puffsOk = puffsOk && i && In(p.x - x, -3, 3) && In(y - p.y, 4, 18) && In(Get(i, var::smoke_spd), 0.3, 0.6);
    }
    // A right number of smokes is written as the range, since it differs from run to run. The real
    // count appears when the check fails.
    out += ", smokes " + std::string(puffsOk ? "5-7 ok" : "wrong " + std::to_string(puffs.size()));
    return out;
}

// A lone target broken in each controller state and breaking-sound budget:
// the sound plays in the running level below 20 and raises the budget by
// 10; the loading state leaves nothing; another state leaves the debris
// silently. No controller: the digit goes nowhere. A real pistol bullet
// breaks one too, and the pieces hold still in a pause.
TEST(PropsTargets, ABrokenTargetLeavesItsStumpDebrisAndSoundByStateAndBudget) {
    // The state and the sound budget that one target is broken under. The name also starts the
    // case's report lines and must be unique among them.
    struct BreakCase {
        const char* name;
        double state, budget;
    };
    // The budgets sit on both sides of the limit: 10 is below 20, so it still sounds and rises to
    // 20, while 20 itself is already silent and stays 20.
    const BreakCase cases[] = {
        {"running, budget 0", kGameState, 0},  {"running, budget 10", kGameState, 10},
        {"running, budget 20", kGameState, 20}, {"running, budget 25", kGameState, 25},
        {"loading", kLoadingState, 0},          {"other state", kOtherState, 0},
    };
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_target_part_Step_0);
    Births births;
    // The smokes are watched as well as the pieces because the debris check needs the place each
    // was born at, not where it stands later.
    births.Watch(run.harness, game::event::o_target_part_Create_0, kTargetPart);
    births.Watch(run.harness, game::event::o_smoke_Create_0, game::object::o_smoke);
    std::string broken = "none";
    // The y of 100 picks out the target that is shot. The six targets broken by hand stand at y
    // 200 and would otherwise overwrite this text.
    run.harness.WatchScript(game::row::TargetDestroy, [&broken, &run](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && Get(self, var::y) == 100)
            broken = "dir " + Num(Get(self, var::destruct_dir)) + " by " +
                     (Get(self, var::destruct_player) == double(run.PlayerIn(0)->id) ? "shooter" : "other");
    });
    double shot = -1;
    std::vector<double> pieces, angles;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        gameharness::GameHarness& h = run.harness;
        // Everything is set up in one frame: the shot, which needs further frames to arrive, and
        // the six breaks by hand, whose results are read at once.
        if (frame == 4) {
            // The shot: a pistol bullet from the left into a target at (200, 100).
            shot = Make(c, kTarget, 200, 100);
            bullettest::Gun g;
            g.speed = 4;
            g.distance = 200;
            // The bullet starts 40 px to the left of the target with a range of 200, so it does
            // not run out on the way. The result is read at frame 16, twelve frames later.
            bullettest::Fire(run.PlayerIn(0), kPistolBullet, 160, 92, g);
            for (size_t k = 0; k < std::size(cases); ++k) {
                const BreakCase& bc = cases[k];
                // The six targets stand 50 px apart, from x 60 to 310. A piece or smoke lies at
                // most 3 px aside of its own target, so debris of a neighbour would fail the place
                // check.
                const double x = 60 + 50 * double(k), y = 200;
                const double t = Make(c, kTarget, x, y);
                CInstance* ti = Find(t);
                // The shadow's id is read while the target lives, since the target can no longer
                // be asked for it after the break.
                const double shadow = Get(ti, var::shadow);
                CInstance* si = Find(shadow);
                h.Report(std::string(bc.name) + ": made depth = " + Num(Get(ti, var::depth)) + ", shadow at " +
                         (si ? Num(Get(si, var::x) - x) + " " + Num(Get(si, var::y) - y) + " depth " +
                                   Num(Get(si, var::depth))
                             : std::string("none")) +
                         ", digit " + Text(ti, var::target_number) + ", player " + Num(Get(ti, var::destruct_player)));
                // The marks are taken after the target is made and before it is broken, so only
                // what the break itself adds is counted.
                const size_t sounds0 = h.sounds.size(), created0 = h.created.size(), births0 = births.all.size();
                // Budget and both shake values are set anew for each case. Without this the shake
                // of the case before would pass for a shake of this one, and the loading case
                // could not show that it leaves both at 0.
                SetGlobal(var::destruct_limit, bc.budget);
                SetGlobal(var::ss_amp, 0);
                SetGlobal(var::ss_f, 0);
                Break(c, t, 90, bc.state);
                h.Report(std::string(bc.name) + ": sound = " + SoundsSince(h, sounds0, {61, 62, 63}) + ", budget " +
                         Num(GetGlobal(var::destruct_limit)) + ", shake " + Num(GetGlobal(var::ss_amp)) + " " +
                         Num(GetGlobal(var::ss_f)) + ", shadow " + (Destroyed(h, shadow) ? "gone" : "stays"));
                h.Report(std::string(bc.name) + ": debris = " +
                         TargetDebris(h, births, created0, births0, x, y, shadow));
                // The pieces of the first case alone are followed through the next frames for the
                // turning checks.
                if (k == 0)
                    for (const auto& p : births.Since(births0, kTargetPart)) pieces.push_back(p.id);
            }
            // The shot target breaks in a later frame, so the cases by hand end with a known
            // budget.
            SetGlobal(var::destruct_limit, 0);
        }
        // The pieces of the first break: still in a pause, then turning by
        // their spin times the frame time.
        const auto snap = [&] {
            // A piece that is gone gets a placeholder angle, which keeps `angles` in step with
            // `pieces`: both are read by the same index below.
            angles.clear();
            for (double id : pieces) angles.push_back(Find(id) ? Get(Find(id), var::image_angle) : -1000);
        };
        // Compares each piece with the last snap, so exactly one step must lie between snap() and
        // this call. For a spin of 6 the angle must have grown by 0 in a pause, 6 at frame time 1
        // and 12 at frame time 2.
        const auto turned = [&](double dtr) {
            // An empty list counts as a failure. Otherwise the loop would find nothing wrong when
            // no piece had been recorded.
            bool ok = !pieces.empty();
            for (size_t k = 0; k < pieces.size(); ++k) {
                CInstance* p = Find(pieces[k]);
                // The frame time is 1 or 2 within the clock's rounding.
                ok = ok && p && std::fabs(Get(p, var::image_angle) - angles[k] - dtr * Get(p, var::rot_speed)) < 0.01;
            }
            // On a failure the report lists the real turn and the spin of each piece, so a wrong
            // frame time can be read from the ratio.
            std::string d;
            for (size_t k = 0; k < pieces.size(); ++k)
                if (CInstance* p = Find(pieces[k]))
                    d += " " + Num(Get(p, var::image_angle) - angles[k]) + "/" + Num(Get(p, var::rot_speed));
            return ok ? std::string("yes") : "no" + d;
        };
        // This code runs before the frame's step, so the pause already holds for frame 5, and
        // frame 6 sees its effect.
        if (frame == 5) {
            snap();
            SetGlobal(var::paused, 1);
        }
        // The paused turn is checked before the pause is lifted. The new snap is then the start
        // for the step of frame 6, which runs at frame time 1.
        if (frame == 6) {
            h.Report(std::string("pieces: paused turn = ") + turned(0));
            SetGlobal(var::paused, 0);
            snap();
        }
        if (frame == 7) {
            h.Report(std::string("pieces: dtr 1 turn = ") + turned(1));
            *run.dtr = 2;
            // The snap comes after the check of the step before and ahead of the step at frame
            // time 2, whose effect is read at frame 8.
            snap();
        }
        if (frame == 8) {
            h.Report(std::string("pieces: dtr 2 turn = ") + turned(2));
            *run.dtr = 1;
        }
        // Whether the target broke is part of the line's name, so a target still whole leaves
        // "shot: target broken" without a value and the expectation fails.
        if (frame == 16) {
            h.Report("shot: target " + std::string(Find(shot) ? "whole" : "broken") + " = " + broken);
        }
    };
    // The report comes back as a map: the text before " = " is the key and the rest is the value.
    // The 17 frames run from 0 to 16, so the last one is the frame that reports the shot.
    auto lines = Lines(run.Run(17));
    for (const BreakCase& bc : cases)
        EXPECT_EQ(lines[std::string(bc.name) + ": made depth"], "-200, shadow at 0 0 depth 0, digit 0, player -1")
            << bc.name;
    // The break picks one of three sounds, so any of them is accepted, but the priority, budget
    // and shake must be exact.
    const std::string sound0 = lines["running, budget 0: sound"];
    EXPECT_TRUE(sound0 == "61/11, budget 10, shake 2 0.2, shadow stays" ||
                sound0 == "62/11, budget 10, shake 2 0.2, shadow stays" ||
                sound0 == "63/11, budget 10, shake 2 0.2, shadow stays")
        << sound0;
    // The first two characters are the number of the sound, which may be any of the three. The
    // rest of the line is fixed.
    EXPECT_EQ(lines["running, budget 10: sound"].substr(2), "/11, budget 20, shake 2 0.2, shadow stays");
    EXPECT_EQ(lines["running, budget 20: sound"], "none, budget 20, shake 2 0.2, shadow stays");
    EXPECT_EQ(lines["running, budget 25: sound"], "none, budget 25, shake 2 0.2, shadow stays");
    // In the loading state not even the shake is touched, while the silent cases around it still
    // shake the screen.
    EXPECT_EQ(lines["loading: sound"], "none, budget 0, shake 0 0, shadow stays");
    EXPECT_EQ(lines["other state: sound"], "none, budget 0, shake 2 0.2, shadow stays");
    for (const char* name : {"running, budget 0", "running, budget 10", "running, budget 20", "other state"})
        EXPECT_EQ(lines[std::string(name) + ": debris"], "stump ok, pieces 8 ok, smokes 5-7 ok") << name;
    // The helper asks for 8 pieces and 5 to 7 smokes, so "wrong" with a count of 0 is the right
    // answer here: it shows that the loading state made nothing.
    EXPECT_EQ(lines["loading: debris"], "no stump, pieces 0 wrong, smokes wrong 0");
    EXPECT_EQ(lines["pieces: paused turn"], "yes");
    EXPECT_EQ(lines["pieces: dtr 1 turn"], "yes");
    EXPECT_EQ(lines["pieces: dtr 2 turn"], "yes");
    // The bullet flew from left to right, so the blow's direction is 0, and the target remembers
    // the player who fired.
    EXPECT_EQ(lines["shot: target broken"], "dir 0 by shooter");
}

// One trial: the code the placement writes over the controller's, the order
// the targets break in (0 left, 1 middle, 2 right), the frame time, and
// whether the game is paused while the reward's timer runs.
struct TrialCase {
    const char* name;
    const char* combi;
    int32_t order[3];
    double dtr;
    bool pausedWait;
};

// Each trial in turn, made in the running level as the placement makes it:
// the targets get their digits on the controller's first step, the record
// grows with every break, all gone counts the trial once (log and run),
// and 0.5 s of reference steps later (also through a pause) the right order
// pays a chest, any other a coin, with 8 smokes and the reward sound.
TEST(PropsTargets, TheTrialPaysAChestForTheOrderOfTheDigitsElseACoin) {
    // With code 312 the left target holds 3, the middle 1 and the right 2. Breaking middle, right,
    // left records "123" and wins; breaking left, middle, right records "312" and pays the coin.
    // What counts is the record reading 123, not the code itself.
    const TrialCase cases[] = {
        {"312 middle, right, left", "312", {1, 2, 0}, 1, false},
        {"312 left, middle, right", "312", {0, 1, 2}, 2, false},
        {"123 in order, paused", "123", {0, 1, 2}, 2, true},
        {"231 right, left, middle", "231", {2, 0, 1}, 1, false},
    };
    runstatetest::LevelRun run;
    Births births;
    births.Watch(run.harness, game::event::o_smoke_Create_0, game::object::o_smoke);
    // These variables carry the trial from frame to frame, as the callback is entered anew for
    // each one. They must outlive the run because the callback holds them by reference.
    size_t index = 0;
    int32_t start = 5, lastBreak = -1;
    double controller = -1, trials0 = 0, log0 = 0;
    size_t created0 = 0, sounds0 = 0, births0 = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        gameharness::GameHarness& h = run.harness;
        if (index >= std::size(cases)) return;
        const TrialCase& k = cases[index];
        const std::string name = k.name;
        // Frames since this trial began: 0 makes it, 1 to 3 break a target each, 4 reads the
        // count, and from then on the reward is awaited.
        const int32_t at = frame - start;
        CInstance* tc = Find(controller);
        if (at == 0) {
            *run.dtr = k.dtr;
            // Starting from 7 instead of 0 shows that the run's counter is raised by one and not
            // merely set to 1.
            SetGlobal(var::target_trails_completed, 7);
            log0 = Get(c, var::other_stat, 2);
            trials0 = 7;
            controller = Make(c, game::object::o_target_controller, 272, 209);
            tc = Find(controller);
            // The code is written after the controller is made and before its first step. That
            // step hands the digits to the targets, so a later write would come too late for them.
            const script::Value code(k.combi);
            script::Write(tc, var::combi.slot, code.Get());
            std::string placed;
            for (int32_t i = 0; i < 3; ++i) {
                // The controller keeps its three targets from left to right. They stand 35 px
                // apart and 40 px above it, so their y is 169 and their depth -169.
                CInstance* t = Find(Get(tc, var::target, i));
                placed += (i ? " " : "") + (t ? Num(Get(t, var::x) - 272) + "," + Num(Get(t, var::y) - 209) + "@" +
                                                    Num(Get(t, var::depth)) + " " + Text(t, var::target_number)
                                              : std::string("none"));
            }
            h.Report(name + ": made = " + placed + ", record " + Text(tc, var::combi_check) + ", first " +
                     Text(tc, var::first_time) + ", chest " + Text(tc, var::chest_created) + ", alarms " +
                     Text(tc, var::delta_alarms));
            return;
        }
        // One step has run since the controller was made, so the digits are now on the targets as
        // strings and the first-time flag has dropped to 0.
        if (at == 1) {
            std::string digits;
            for (int32_t i = 0; i < 3; ++i)
                digits += (i ? " " : "") + Text(Find(Get(tc, var::target, i)), var::target_number);
            h.Report(name + ": digits = " + digits + ", first " + Text(tc, var::first_time));
        }
        if (at >= 1 && at <= 3) {
            // The record is read directly after the break, with no step in between, so the broken
            // target itself must have added its digit.
            Break(c, Get(tc, var::target, k.order[at - 1]), 45);
            h.Report(name + ": record " + std::to_string(at) + " = " + Text(tc, var::combi_check) + ", chest " +
                     Text(tc, var::chest_created));
            // The marks are taken after the third break on purpose: its own 5 to 7 smokes are then
            // left out, and the reward's smokes can be counted as exactly 8.
            if (at == 3) {
                lastBreak = frame;
                created0 = h.created.size();
                sounds0 = h.sounds.size();
                births0 = births.all.size();
            }
            return;
        }
        // The controller's step after the last break sees that no target is left. It counts the
        // trial and starts the timer at 30, which the same step already lowers by the frame time,
        // so 29 or 28 is left here.
        if (at == 4) {
            h.Report(name + ": counted = chest " + Text(tc, var::chest_created) + ", log +" +
                     Num(Get(c, var::other_stat, 2) - log0) + ", run +" +
                     Num(GetGlobal(var::target_trails_completed) - trials0) + ", timer " +
                     Num(Get(tc, var::delta_alarm, 0)));
            // The pause begins once the timer is running. The paused case must then take the same
            // 15 steps as an unpaused one at frame time 2.
            if (k.pausedWait) SetGlobal(var::paused, 1);
        }
        // The reward: what was made since the last break, and when.
        int32_t rewardFrame = -1;
        std::string reward;
        // The scan starts anew in each frame from the mark of the last break, so chests and coins
        // paid by earlier trials stay out of it.
        for (size_t r = created0; r < h.created.size(); ++r) {
            const gameharness::InstanceRecord& rec = h.created[r];
            if (rec.object != game::object::o_gift_chest && rec.object != game::object::o_coin) continue;
            // A second chest or coin does not replace the first; it adds text that makes the
            // comparison fail.
            if (rewardFrame >= 0) {
                reward += " and more";
                continue;
            }
            rewardFrame = rec.frame;
            CInstance* ri = Find(rec.id);
            if (!ri) {
                reward = "gone";
                continue;
            }
            const double depth = Get(ri, var::depth);
            if (rec.object == game::object::o_coin) {
                reward = "coin depth " + Num(depth);
            } else {
                const double coins = Get(ri, var::loot_coins), items = Get(ri, var::loot_items),
                             artefacts = Get(ri, var::loot_artefacts);
                // The two chances are complementary: the chest is set to give either an item for
                // certain or an artefact for certain. Either is accepted, since the draw differs
                // between runs.
                const bool split = (items == 100 && artefacts == 0) || (items == 0 && artefacts == 100);
                reward = "chest depth " + Num(depth) + " coins " +
                         (In(coins, 300, 500) && Whole(coins) ? "300-500" : Num(coins)) + " keys " +
                         Num(Get(ri, var::loot_keys)) + " hearts " + Num(Get(ri, var::loot_hearts)) +
                         (split ? " item or artefact" : " loot " + Num(items) + "/" + Num(artefacts));
            }
        }
        if (rewardFrame < 0) {
            // The timer needs at most 30 steps, so after 40 the trial is given up with a line of
            // its own, and the next one can still run.
            if (at > 40) {
                h.Report(name + ": reward = none");
                rewardFrame = frame;
            } else {
                return;
            }
        } else {
            // The reward's smokes must appear in the very frame of the reward and on the
            // controller's own place, not merely at some time after the last break.
            const auto puffs = births.Since(births0, game::object::o_smoke);
            bool puffsOk = puffs.size() == 8;
            for (const auto& p : puffs) {
                CInstance* i = Find(p.id);
                puffsOk = puffsOk && p.frame == rewardFrame && p.x == 272 && p.y == 209 && i &&
                          In(Get(i, var::smoke_spd), 0.4, 0.8);
            }
            // The break happens before its frame's step, so that frame counts as the first step,
            // hence the + 1. At frame time 2 the 30 reference steps end 14 frames after the
            // break's frame, which gives 15.
            h.Report(name + ": reward = " + reward + " after " + std::to_string(rewardFrame - lastBreak + 1) +
                     " steps, smokes " + (puffsOk ? "8 ok" : "wrong") + ", sound " +
                     SoundsSince(h, sounds0, {64}) + ", chest " + Text(tc, var::chest_created));
        }
        // The next trial on a clean floor.
        SetGlobal(var::paused, 0);
        *run.dtr = 1;
        // The old controller goes before the next one is made, so there is one trial at a time.
        DestroyAll(c, game::object::o_target_controller);
        ++index;
        // The next trial starts with the next frame, where `at` is 0 again.
        start = frame + 1;
    };
    // A trial at frame time 1 takes 34 frames and one at 2 takes 19, so the four starting at frame
    // 5 end by frame 111. Keep the run long enough when adding cases.
    auto lines = Lines(run.Run(150));
    const char* const digits[] = {"\"3\" \"1\" \"2\"", "\"3\" \"1\" \"2\"", "\"1\" \"2\" \"3\"", "\"2\" \"3\" \"1\""};
    // Each row is the record after the first, second and third break. It follows from the code and
    // the order: 231 broken right, left, middle gives 1, then 12, then 123.
    const char* const records[][3] = {{"\"1\"", "\"12\"", "\"123\""},
                                      {"\"3\"", "\"31\"", "\"312\""},
                                      {"\"1\"", "\"12\"", "\"123\""},
                                      {"\"1\"", "\"12\"", "\"123\""}};
    // The steps follow from 30 divided by the frame time. The reward stands at y 209, and its
    // depth tells the kinds apart: -210 for a chest and -212 for a coin.
    const char* const rewards[] = {"chest depth -210 coins 300-500 keys 0 hearts 0 item or artefact after 30 steps",
                                   "coin depth -212 after 15 steps",
                                   "chest depth -210 coins 300-500 keys 0 hearts 0 item or artefact after 15 steps",
                                   "chest depth -210 coins 300-500 keys 0 hearts 0 item or artefact after 30 steps"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = cases[k].name;
        EXPECT_EQ(lines[n + ": made"],
                  "-35,-40@-169 0 0,-40@-169 0 35,-40@-169 0, record \"\", first 1, chest 0, alarms 1")
            << n;
        EXPECT_EQ(lines[n + ": digits"], std::string(digits[k]) + ", first 0") << n;
        EXPECT_EQ(lines[n + ": record 1"], std::string(records[k][0]) + ", chest 0") << n;
        EXPECT_EQ(lines[n + ": record 2"], std::string(records[k][1]) + ", chest 0") << n;
        EXPECT_EQ(lines[n + ": record 3"], std::string(records[k][2]) + ", chest 0") << n;
        EXPECT_EQ(lines[n + ": counted"], "chest 1, log +1, run +1, timer " + Num(30 - cases[k].dtr)) << n;
        EXPECT_EQ(lines[n + ": reward"], std::string(rewards[k]) + ", smokes 8 ok, sound 64/14, chest 1") << n;
    }
}

// A trial on a level the real generator built, placed by the layout's
// extras as the loading lays them (map 17, the code shuffled): broken in the
// order of the digits the targets got, it pays the chest.
TEST(PropsTargets, ATrialPlacedOnARealLevelPaysForItsShuffledCode) {
    runstatetest::LevelRun run;
    double controller = -1;
    int32_t lastBreak = -1;
    std::string code;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        gameharness::GameHarness& h = run.harness;
        if (frame == 4) {
            CInstance* gen = gentest::Build(c, gentest::Spec(4, 1, 0, 1));
            if (!gen) return h.Report("level = none");
            // The placement runs in the loading state, as it does in a real loading, and the
            // running state is back before the frame's step.
            Set(c, var::state, kLoadingState);
            script::Value r;
            script::Script(gen, gen, r, game::row::AdditionalObjectsForMaps, 17);
            Set(c, var::state, kGameState);
            const std::vector<int32_t> ids = gameharness::LiveInstances(game::object::o_target_controller);
            // Exactly one controller is expected. With none or several the test reports the
            // number, and `controller` stays -1, so the later frames do nothing.
            if (ids.size() != 1) return h.Report("level = " + std::to_string(ids.size()) + " controllers");
            controller = ids[0];
            script::Value combi;
            script::Read(Find(controller), var::combi.slot, *combi);
            code = combi->Kind() == kKindString ? combi->GetStringText() : "";
            // The shuffle may give any order, so the sorted code is reported: 231 becomes 123. A
            // repeated or missing digit would show.
            std::string sorted = code;
            std::sort(sorted.begin(), sorted.end());
            h.Report("level = controller at " + Num(Get(Find(controller), var::x)) + " " +
                     Num(Get(Find(controller), var::y)) + ", code of " + sorted);
            return;
        }
        CInstance* tc = Find(controller);
        // This covers both a level without a trial and the time after the reward, when
        // `controller` is set back to -1.
        if (!tc) return;
        // The targets' digits, read from left to right, must spell the code. A digit that is not a
        // string yet shows as a question mark.
        if (frame == 5) {
            std::string digits;
            for (int32_t i = 0; i < 3; ++i) {
                script::Value d;
                script::Read(Find(Get(tc, var::target, i)), var::target_number.slot, *d);
                digits += d->Kind() == kKindString ? d->GetStringText() : "?";
            }
            h.Report(std::string("digits = ") + (digits == code ? "the code's" : digits + " for " + code));
        }
        if (frame >= 5 && frame <= 7) {
            // The target that holds the next digit.
            const char next = char('1' + (frame - 5));
            // Finds the target by its place in the code. For 231, frame 5 looks for 1 and breaks
            // target 2, frame 6 breaks target 0, and frame 7 breaks target 1, so the record
            // becomes 123 whatever the shuffle was.
            for (int32_t i = 0; i < 3; ++i)
                if (code.size() == 3 && code[size_t(i)] == next) Break(c, Get(tc, var::target, i), 270);
            lastBreak = frame;
        }
        if (frame == 8)
            h.Report("counted = chest " + Text(tc, var::chest_created) + ", record " + Text(tc, var::combi_check));
        // The level may hold chests of its own from when it was built, so only one made in or
        // after the frame of the last break counts as the reward.
        if (frame > 8)
            for (const gameharness::InstanceRecord& rec : h.created)
                if (rec.object == game::object::o_gift_chest && rec.frame >= lastBreak) {
                    h.Report("reward = chest after " + std::to_string(rec.frame - lastBreak + 1) + " steps at " +
                             (Find(rec.id) ? Num(Get(Find(rec.id), var::x)) + " " + Num(Get(Find(rec.id), var::y))
                                           : std::string("gone")));
                    // Dropping the controller makes the following frames return early, so the
                    // reward is reported once.
                    controller = -1;
                    break;
                }
    };
    // The last break is in frame 7 and the chest comes 29 frames later, in frame 36. The next
    // frame reports it, within the 40 frames of the run.
    auto lines = Lines(run.Run(40));
    EXPECT_EQ(lines["level"], "controller at 272 209, code of 123");
    EXPECT_EQ(lines["digits"], "the code's");
    EXPECT_EQ(lines["counted"], "chest 1, record \"123\"");
    EXPECT_EQ(lines["reward"], "chest after 30 steps at 272 209");
}

// Many rewards of a right order: coins 300 to 500, and an item (not an
// artefact) in about 15 of 100 chests.
TEST(PropsTargets, AWinningChestHoldsAnItemInAboutOneOfSevenChests) {
    runstatetest::LevelRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        CInstance* tc = Find(Make(c, game::object::o_target_controller, 272, 209));
        const script::Value won("123");
        // The record is written as if the targets had been broken in the right order, so no trial
        // has to be played.
        script::Write(tc, var::combi_check.slot, won.Get());
        const size_t created0 = run.harness.created.size();
        constexpr int32_t kRewards = 200;
        // The reward's script is called directly instead of waiting for its timer, which gives 200
        // draws in a single frame.
        for (int32_t k = 0; k < kRewards; ++k) script::ScriptReal(tc, tc, game::row::TargetControllerAlarm0);
        int32_t chests = 0, items = 0, coinsOk = 0;
        // Both start outside the range on the far side, so the first chest sets them.
        double lowest = 1000, highest = 0;
        for (size_t r = created0; r < run.harness.created.size(); ++r) {
            if (run.harness.created[r].object != game::object::o_gift_chest) continue;
            CInstance* ch = Find(run.harness.created[r].id);
            if (!ch) continue;
            ++chests;
            const double coins = Get(ch, var::loot_coins);
            lowest = std::min(lowest, coins);
            highest = std::max(highest, coins);
            coinsOk += In(coins, 300, 500) && Whole(coins);
            items += Get(ch, var::loot_items) == 100 && Get(ch, var::loot_artefacts) == 0;
        }
        run.harness.Report("chests = " + std::to_string(chests));
        run.harness.Report("coins in range = " + std::to_string(coinsOk));
        // Coins in range alone would also hold if every chest gave 400. Asking for values below
        // 320 and above 480 shows that the draw covers the range.
        run.harness.Report(std::string("coins spread = ") + (lowest < 320 && highest > 480 ? "wide" : "narrow"));
        // At 15 in 100, 200 chests give 30 items on average with a spread of about 5. The bounds
        // of 12 and 50 are more than three spreads away, so chance should hardly ever fail the
        // test, while a swapped chance of 85 in 100 would.
        run.harness.Report(std::string("items = ") +
                           (items >= 12 && items <= 50 ? "about 15 %" : std::to_string(items)));
        // Everything made here is removed before the frame's step, so the step does not have to
        // run 200 chests and their smokes.
        DestroyAll(c, game::object::o_gift_chest);
        DestroyAll(c, game::object::o_smoke);
        DestroyAll(c, game::object::o_target_controller);
    };
    auto lines = Lines(run.Run(5));
    EXPECT_EQ(lines["chests"], "200");
    EXPECT_EQ(lines["coins in range"], "200");
    EXPECT_EQ(lines["coins spread"], "wide");
    EXPECT_EQ(lines["items"], "about 15 %");
}

// ---------------------------------------------------------------------------
// The dead worm and its bottle

// The worm as the layout's extras place it, with its shadow and its bottle;
// the bottle seeded by the run's place alone. Its frame follows the worm's
// on every unpaused step; each end of the worm's animation sounds, and once
// the bottle is broken drips 3 or 4 drops of acid by the bottle's place.
// The bottle's break: sound within the budget, one item through the real
// loot call the way the blow went, 3 puddles, 3-4 splashes, 6 pieces, 5-7
// smokes; loading leaves nothing but takes the shadow; another state and
// the tournament drop no item.
TEST(PropsTargets, TheDeadWormsBottleFollowsItsFramesAndBreaksIntoAcidAndOneItem) {
    runstatetest::LevelRun run;
    Births births;
    births.Watch(run.harness, game::event::o_acid_part2_Create_0, kAcidDrop);
    births.Watch(run.harness, game::event::o_smoke_Create_0, game::object::o_smoke);
    births.Watch(run.harness, game::event::o_dead_worm_bottle_part_Create_0, kBottlePart);
    std::vector<std::string> loot;
    // Each loot call is kept as text with its arguments in order. The prefix names the caller, so
    // a call made by something other than the bottle is visible.
    run.harness.WatchScript(game::row::DropLoot, [&loot](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        std::string s = self && self->objectIndex == kBottle ? "bottle:" : "other:";
        for (int i = 0; i < argc; ++i) s += " " + Num(ScriptValue_ToReal(*a[i]));
        loot.push_back(s);
    });
    double worm = -1, bottle = -1, wormShadow = -1;
    std::string follows;
    size_t sounds0 = 0, births0 = 0, created0 = 0;
    // The bottle stands at a fixed offset from the worm: 288 + 43 = 331 and 176 + 13 = 189. All
    // places in the break are measured from there.
    constexpr double kX = 288, kY = 176, kBx = kX + 43, kBy = kY + 13;
    // The comparison runs after the step, when both worm and bottle have had their turn. Frames 5
    // to 9 give one word each, in order.
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* w = Find(worm);
        CInstance* b = Find(bottle);
        if (frame >= 5 && frame <= 9 && w && b)
            follows += (follows.empty() ? "" : " ") +
                       std::string(Get(b, var::image_index) == Get(w, var::image_index) ? "same" : "apart") +
                       (script::Paused() ? "(paused " + Num(Get(w, var::delta_image_speed)) + ")" : "");
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        gameharness::GameHarness& h = run.harness;
        CInstance* w = Find(worm);
        if (frame == 4) {
            // Loop 1, world 2 and level 3 make up the seed 10203 used for the twin below: 1 *
            // 10000 + 2 * 100 + 3. The numbers must be set before the worm is made, since the
            // bottle is seeded as it is created.
            SetGlobal(var::loop_number, 1);
            SetGlobal(var::world_number, 2);
            SetGlobal(var::level_number, 3);
            created0 = h.created.size();
            worm = Make(c, kDeadWorm, kX, kY, -kY);
            w = Find(worm);
            // The worm makes its shadow and bottle itself, so their ids are picked from what was
            // created since the mark.
            for (size_t r = created0; r < h.created.size(); ++r) {
                if (h.created[r].object == kBottle) bottle = h.created[r].id;
                if (h.created[r].object == kWormShadow) wormShadow = h.created[r].id;
            }
            CInstance* b = Find(bottle);
            CInstance* ws = Find(wormShadow);
            h.Report("worm = speed " + Num(Get(w, var::delta_image_speed)) + " pause " +
                     Num(Get(w, var::pause_started)) + ", shadow " +
                     (ws ? Num(Get(ws, var::x) - kX) + " " + Num(Get(ws, var::y) - kY) : std::string("none")) +
                     ", bottle " +
                     (b ? Num(Get(b, var::x) - kX) + " " + Num(Get(b, var::y) - kY) : std::string("none")));
            // A twin stream seeded by the run's place: the bottle's must match.
            CInstance* twin = Find(Make(c, kWormShadow, 0, 0));
            script::ScriptReal(twin, twin, game::row::InitiateGenerator, 10203);
            // A missing bottle makes this false at once, and the && below then skips reading from
            // it.
            bool same = b != nullptr;
            // Equal multiplier, increment and state variables mean that both streams will give the
            // same numbers from here on.
            for (const VariableRefEntry* v : {&var::seed_mp, &var::inc, &var::rnd_set})
                same = same && Get(b, *v) == Get(twin, *v);
            script::BuiltinReal(twin, twin, builtin::instance_destroy);
            CInstance* bs = Find(Get(b, var::shadow));
            h.Report("bottle = speed " + Num(Get(b, var::image_speed)) + ", dir " + Num(Get(b, var::destruct_dir)) +
                     ", player " + Num(Get(b, var::destruct_player)) + ", shadow " +
                     (bs && bs->objectIndex == kBottleShadow ? "under" : "missing") + ", stream " +
                     (same ? "of the place" : "other"));
        }
        if (frame == 7) SetGlobal(var::paused, 1);
        // The bottle is pushed off the worm's frame while paused. Without that, two animations
        // standing still would look the same whether the bottle follows or not. It must stay apart
        // in frame 7 and match again in frame 8.
        if (frame == 7 && Find(bottle)) Set(Find(bottle), var::image_index, 3);
        if (frame == 8) SetGlobal(var::paused, 0);
        // The end of the worm's animation, with the bottle whole.
        if (frame == 9) {
            sounds0 = h.sounds.size();
            births0 = births.all.size();
            // At 0.2 a step, 3.9 passes the end at 4 within this frame, so its sound is there to
            // be read in frame 10.
            Set(w, var::image_index, 3.9);
        }
        if (frame == 10) {
            h.Report("follows = " + follows);
            h.Report("whole end = sound " + SoundsSince(h, sounds0, {68}) + ", drops " +
                     std::to_string(births.Since(births0, kAcidDrop).size()));
            // The break in the running level.
            sounds0 = h.sounds.size();
            births0 = births.all.size();
            created0 = h.created.size();
            loot.clear();
            SetGlobal(var::destruct_limit, 10);
            // The bottle's shadow has to be looked up first, as the bottle is gone after the
            // break.
            const double shadow = Get(Find(bottle), var::shadow);
            Break(c, bottle, 200);
            std::string out = "sound " + SoundsSince(h, sounds0, {67}) + ", budget " +
                              Num(GetGlobal(var::destruct_limit)) + ", shadow " +
                              (Destroyed(h, shadow) ? "gone" : "stays");
            for (const std::string& l : loot) {
                // dir, speed; the place as offsets from (x, y + 10).
                double v[11] = {};
                // The text is split back into its eleven numbers. A call by another caller does
                // not match the prefix, so the numbers stay 0, and the place then reads as "far".
                std::sscanf(l.c_str(), "bottle: %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2],
                            &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
                // The loot is dropped 10 px below the bottle's origin, so the expected place is
                // (331, 199), with 1 px of play either way.
                const bool near = In(v[8] - kBx, -1, 1) && In(v[9] - kBy - 10, -1, 1);
                out += ", loot " + l.substr(0, l.find(' ')) + " " + Num(v[0]) + " " + Num(v[1]) + " " + Num(v[2]) +
                       " " + Num(v[3]) + " " + Num(v[4]) + " " + Num(v[5]) + " dir " + Num(v[6]) + " speed " +
                       Num(v[7]) + (near ? " near" : " far") + " by " + Num(v[10]);
            }
            // Items, puddles and splashes are counted from the harness's records and checked where
            // they stand now. No step has run since the break, so they have not moved on their
            // own.
            int32_t items = 0, puddles = 0, splashes = 0;
            bool puddlesOk = true, splashesOk = true;
            for (size_t r = created0; r < h.created.size(); ++r) {
                CInstance* i = Find(h.created[r].id);
                if (h.created[r].object == game::object::o_item) ++items;
                if (h.created[r].object == kAcidPuddle) {
                    ++puddles;
                    puddlesOk = puddlesOk && i && In(Get(i, var::x) - kBx, -10, 10) &&
                                In(Get(i, var::y) - kBy, -10, 10);
                }
                if (h.created[r].object == kAcidSplash) {
                    ++splashes;
                    splashesOk = splashesOk && i && In(Get(i, var::x) - kBx, -1, 1) && In(Get(i, var::y) - kBy, -1, 1);
                }
            }
            const auto parts = births.Since(births0, kBottlePart);
            bool partsOk = parts.size() == 6;
            for (const auto& p : parts) {
                CInstance* i = Find(p.id);
                // Two places are checked for each piece: where it was born, exactly on the bottle,
                // and where the break then put it, up to 6 px away on each axis.
                partsOk = partsOk && i && p.x == kBx && p.y == kBy && In(Get(i, var::x) - kBx, -6, 6) &&
                          In(Get(i, var::y) - kBy, -6, 6) && In(Get(i, var::sprite_index), 711, 714) &&
                          In(std::fabs(Get(i, var::rot_speed)), 4, 10);
            }
            const auto puffs = births.Since(births0, game::object::o_smoke);
            bool puffsOk = In(double(puffs.size()), 5, 7);
            for (const auto& p : puffs)
                puffsOk = puffsOk && Find(p.id) && p.x == kBx && p.y == kBy &&
                          In(Get(Find(p.id), var::smoke_spd), 0.3, 0.6);
            h.Report("break = " + out);
            h.Report("spill = items " + std::to_string(items) + ", puddles " + std::to_string(puddles) +
                     (puddlesOk ? " ok" : " wrong") + ", splashes " +
                     (In(splashes, 3, 4) && splashesOk ? "3-4 ok" : "wrong") +
                     ", pieces " + (partsOk ? "6 ok" : "wrong") + ", smokes " + (puffsOk ? "5-7 ok" : "wrong"));
            // The worm's next end, now without its bottle, at dtr 2: this
            // frame still runs at the speed the last End Step set (3.7),
            // the next at 0.4 a step (4.1, the end; at 0.2 it would not be).
            sounds0 = h.sounds.size();
            births0 = births.all.size();
            *run.dtr = 2;
            Set(w, var::image_index, 3.5);
        }
        // Two steps have run since frame 10, enough to reach the end of the animation once.
        if (frame == 12) {
            const auto drops = births.Since(births0, kAcidDrop);
            bool near = In(double(drops.size()), 3, 4);
            // The drops are born at (324, 189), 7 px to the left of where the bottle stood. Their
            // birth place is used, as they may have moved in the steps since.
            for (const auto& d : drops) near = near && In(d.x - kX - 36, -1, 1) && In(d.y - kY - 13, -1, 1);
            h.Report("bare end = sound " + SoundsSince(h, sounds0, {68}) + ", drops " + (near ? "3-4 near" : "wrong"));
            *run.dtr = 1;
            // More bottles, broken in other states: each takes its shadow.
            struct Variant {
                // One way to break a bottle: the controller's state, the tournament flag and the
                // sound budget before the break.
                const char* name;
                double state, tOn, budget;
            };
            // Each variant departs from a plain break in one thing, so a difference in its line
            // can be put down to that.
            const Variant variants[] = {{"loading", kLoadingState, 0, 0},
                                        {"other state", kOtherState, 0, 0},
                                        {"tournament", kGameState, 1, 0},
                                        {"budget spent", kGameState, 0, 20}};
            for (const Variant& v : variants) {
                // These bottles are made without a worm, which shows that the break does not
                // depend on one.
                const double b = Make(c, kBottle, 100, 230);
                const double shadow = Get(Find(b), var::shadow);
                SetGlobal(var::t_on, v.tOn);
                SetGlobal(var::destruct_limit, v.budget);
                sounds0 = h.sounds.size();
                created0 = h.created.size();
                loot.clear();
                Break(c, b, 0, v.state);
                // A full break makes 3 puddles, 3 or 4 splashes, 6 pieces and 5 to 7 smokes, which
                // is 17 to 20 in all. Any other number is printed as it is.
                int32_t debris = 0;
                for (size_t r = created0; r < h.created.size(); ++r)
                    debris += h.created[r].object == kAcidPuddle || h.created[r].object == kBottlePart ||
                              h.created[r].object == kAcidSplash || h.created[r].object == game::object::o_smoke;
                h.Report(std::string(v.name) + " = sound " + SoundsSince(h, sounds0, {67}) + ", budget " +
                         Num(GetGlobal(var::destruct_limit)) + ", loot " + std::to_string(loot.size()) + ", debris " +
                         (debris == 0 ? "none" : In(debris, 17, 20) ? "all" : std::to_string(debris)) + ", shadow " +
                         (Destroyed(h, shadow) ? "gone" : "stays"));
            }
            // The tournament flag and the budget are global, so they are cleared before the
            // frame's step runs.
            SetGlobal(var::t_on, 0);
            SetGlobal(var::destruct_limit, 0);
        }
    };
    auto lines = Lines(run.Run(13));
    EXPECT_EQ(lines["worm"], "speed 0.2 pause 0, shadow 0 0, bottle 43 13");
    EXPECT_EQ(lines["bottle"], "speed 0, dir 0, player -1, shadow under, stream of the place");
    // The third word is the paused frame: the bottle keeps the frame it was pushed to, and the
    // worm's own animation speed is 0. The word after it shows the bottle catching up in one step.
    EXPECT_EQ(lines["follows"], "same same apart(paused 0) same same");
    EXPECT_EQ(lines["whole end"], "sound 68/12, drops 0");
    EXPECT_EQ(lines["break"],
              "sound 67/11, budget 20, shadow gone, loot bottle: 0 0 0 100 0 0 dir 200 speed 3.5 near by -1");
    EXPECT_EQ(lines["spill"], "items 1, puddles 3 ok, splashes 3-4 ok, pieces 6 ok, smokes 5-7 ok");
    EXPECT_EQ(lines["bare end"], "sound 68/12, drops 3-4 near");
    // Unlike the target, whose shadow stays in all the cases above, the bottle takes its shadow
    // along even in the loading state.
    EXPECT_EQ(lines["loading"], "sound none, budget 0, loot 0, debris none, shadow gone");
    EXPECT_EQ(lines["other state"], "sound none, budget 0, loot 0, debris all, shadow gone");
    // The tournament holds back the item alone: the sound still plays and the budget rises from 0
    // to 10.
    EXPECT_EQ(lines["tournament"], "sound 67/11, budget 10, loot 0, debris all, shadow gone");
    // A spent budget silences the break but does not cost the player the item: there is still one
    // loot call.
    EXPECT_EQ(lines["budget spent"], "sound none, budget 20, loot 1, debris all, shadow gone");
}

}  // namespace props_targets
