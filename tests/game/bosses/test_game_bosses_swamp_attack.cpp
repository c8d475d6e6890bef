// The swamp boss's attacks in a running level: the choice of the pattern, the
// zit spray, the tongue shot across the arena the real generator builds (to a
// log it hooks, to a wall it strikes), the tongue's hurting and its count of
// enemy hits, and the arena's logs.
//
// The boss's own step, alarms and animation end belong to its object; here a
// bare boss instance runs the attack state once a step, and the test writes
// between steps what those would write: alarm 1 lets the mouth open, alarm 2
// pulls the tongue in, the end of the mouth-opening look sets `attack`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace swamp_attack_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoss = game::object::o_Boss;        // the bare boss that runs the attack state
constexpr int32_t kSwampBoss = game::object::o_swamp_boss;   // as the arena places it
constexpr int32_t kLog = game::object::o_swamp_log;
constexpr int32_t kTongue = game::object::o_swamp_boss_tongue;
constexpr int32_t kTip = game::object::o_swamp_boss_tongue_tip;
constexpr int32_t kZitBall = game::object::o_swamp_boss_zit_ball;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kNoOne = -4;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

using gametest::Find;
using gametest::Make;
using gametest::Arg;
using gametest::Text;
using gametest::Number;
inline std::string Pos(CInstance* i) { return i ? Num(Get(i, var::x)) + " " + Num(Get(i, var::y)) : "gone"; }
inline void Attack(CInstance* boss) {
    script::Value r;
    script::Script(boss, boss, r, game::row::SwampBossAttackState);
}

// What the animation end leaves after every attack, and the start of the
// next one.
inline void ResetAttack(CInstance* b) {
    for (const VariableRefEntry* v :
         {&var::attack_cycle, &var::attack, &var::close_mouth, &var::can_open_mouth, &var::tongue_lenght_max,
          &var::tongue_lenght, &var::tongue_hit_log, &var::tongue_hook, &var::hurt, &var::tongue_simple_back,
          &var::tongue_go_back, &var::tongue_go_back_start, &var::tongue_visible})
        Set(b, *v, 0);
    Set(b, var::attack_type_0_first_time, 1);
    Set(b, var::tongue_release, 1);
    Set(b, var::targeting_log, kNoOne);
}

// A boss at (x, y) with the start values its Create gives, its mouth
// positions as alarm 0 computes them, and its tongue and tip.
inline CInstance* MakeBoss(CInstance* c, double x, double y) {
    CInstance* b = Find(Make(c, kBoss, x, y, -y));
    if (!b) return nullptr;
    ResetAttack(b);
    for (const VariableRefEntry* v : {&var::attack_type, &var::attack_tongue_count, &var::attack_zit_count,
                                      &var::attack_dir, &var::dir, &var::boss_died, &var::boss_died_hurt_lock,
                                      &var::t_sprite, &var::tongue_bend, &var::show_tongue_bend, &var::can_take_damage})
        Set(b, *v, 0);
    Set(b, var::attack_first_time, 1);
    Set(b, var::boss_level, 3);
    Set(b, var::boss_lives, 30);
    Set(b, var::boss_lives_full, 30);
    Set(b, var::tongue_spd, 8);
    Set(b, var::delta_alarms, 7);  // alarms 0 to 6 count down
    Set(b, var::tongue_start_x_left, x - 8);
    Set(b, var::tongue_start_x_right, x + 8);
    Set(b, var::tongue_start_y_normal, y - 8);
    Set(b, var::tongue_start_x_bend_left, x - 24);
    Set(b, var::tongue_start_x_bend_right, x + 24);
    Set(b, var::tongue_start_y_bend, y - 12);
    Set(b, var::tongue_start_x, x - 8);
    Set(b, var::tongue_start_y, y - 8);
    const double tongue = Make(c, kTongue, x, y, -1000), tip = Make(c, kTip, x, y, -1000);
    Set(b, var::tongue, tongue);
    Set(b, var::tongue_tip, tip);
    if (CInstance* t = Find(tongue)) Set(t, var::visible, 0);
    if (CInstance* t = Find(tip)) Set(t, var::visible, 0);
    return b;
}

// ---------------------------------------------------------------------------
// The choice of the pattern and the zit spray, one case after another within
// one step (the state reads nothing of the frame but dtr).

struct Choice {
    const char* name;
    double first, level, lives, tongueCount, zitCount, alive;
};
// The full hit points are 40: floor(45 %) is 18.
constexpr Choice kChoices[] = {
    {"first at level 3", 1, 3, 40, 0, 2, 0},          // tongue, no draw; zit count kept
    {"no zit yet", 0, 1, 40, 1, 0, 0},                // rule 1: zit spray
    {"crowded", 0, 1, 40, 1, 0, 6},                   // six alive: tongue, count from 0
    {"crowded and weak", 0, 1, 18, 1, 0, 6},          // tongue, the second of a pair
    {"weak, one tongue", 0, 1, 18, 1, 0, 0},          // a second tongue is due
    {"weak, two tongues", 0, 1, 18, 2, 0, 0},         // pair done: rule 1 again
    {"longest run at level 1", 0, 1, 40, 1, 2, 0},    // two zit sprays: tongue
    {"longest run at level 2", 0, 2, 40, 1, 3, 0},    // three: tongue
    {"five alive", 0, 1, 40, 1, 0, 5},                // five are not too many
};

inline std::string ChoiceOf(CInstance* b, const Choice& k) {
    ResetAttack(b);
    Set(b, var::attack_first_time, k.first);
    Set(b, var::boss_level, k.level);
    Set(b, var::boss_lives_full, 40);
    Set(b, var::boss_lives, k.lives);
    Set(b, var::attack_tongue_count, k.tongueCount);
    Set(b, var::attack_zit_count, k.zitCount);
    SetGlobal(var::enemies_count, 10 + k.alive);
    SetGlobal(var::enemies_dead, 10);
    Attack(b);
    return Num(Get(b, var::attack_type)) + " " + Num(Get(b, var::attack_tongue_count)) + " " +
           Num(Get(b, var::attack_zit_count)) + " " + Num(Get(b, var::attack_first_time)) + " sprite " +
           Num(Get(b, var::sprite_index)) + " hold " + Num(Get(b, var::delta_alarm, 1)) + " cycle " +
           Num(Get(b, var::attack_cycle));
}

// Share of tongue attacks over many choices of one kind.
inline double TongueShare(CInstance* b, const Choice& k, int32_t trials) {
    int32_t tongues = 0;
    for (int32_t t = 0; t < trials; ++t) {
        ChoiceOf(b, k);
        if (Get(b, var::attack_type) == 0) ++tongues;
    }
    return double(tongues) / trials;
}

struct SprayBand {
    double lives, players;
};
// Full 40: floor(60 %) 24, floor(30 %) 12.
constexpr SprayBand kBands[] = {{25, 1}, {25, 4}, {24, 1}, {24, 4}, {13, 4}, {12, 1}, {12, 4}};

inline std::map<std::string, std::string> ChoiceRun() {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* b = MakeBoss(c, 200, 150);
        if (!b) return;
        Set(b, var::image_xscale, 1);
        const double logA = Make(c, kLog, 600, 600);
        for (const Choice& k : kChoices) {
            if (CInstance* l = Find(logA)) Set(l, var::delta_image_speed, 0);
            run.harness.sounds.clear();
            std::string line = ChoiceOf(b, k);
            const CInstance* la = Find(logA);
            line += " logs " + Num(la ? Get(const_cast<CInstance*>(la), var::delta_image_speed) : -1);
            run.harness.Report(std::string(k.name) + " = " + line);
        }
        // The drawn rules, by their shares.
        run.harness.Report("first at level 1 share = " + Num(TongueShare(b, {"", 1, 1, 40, 0, 0, 0}, 2000)));
        run.harness.Report("first at level 2 share = " + Num(TongueShare(b, {"", 1, 2, 40, 0, 0, 0}, 2000)));
        run.harness.Report("one zit share = " + Num(TongueShare(b, {"", 0, 1, 40, 1, 1, 0}, 2000)));
        run.harness.Report("two zits at level 2 share = " + Num(TongueShare(b, {"", 0, 2, 40, 1, 2, 0}, 2000)));
        // The zit spray, from the open mouth: counts by band and players,
        // every ball within 2 px of the mouth and 30 degrees of the aim.
        CInstance* p = run.PlayerIn(0);
        if (p) {
            Set(p, var::x, 100);
            Set(p, var::y, 142);  // left of the mouth: the aim is 180
        }
        for (const SprayBand& band : kBands) {
            double low = 99, high = -1;
            bool placed = true;
            for (int32_t t = 0; t < 300; ++t) {
                ResetAttack(b);
                Set(b, var::attack_type, 1);
                Set(b, var::attack_cycle, 1);
                Set(b, var::can_open_mouth, 1);
                Set(b, var::attack_first_time, 0);
                Set(b, var::boss_lives_full, 40);
                Set(b, var::boss_lives, band.lives);
                SetGlobal(var::players, band.players);
                Attack(b);  // the mouth opens and aims
                Set(b, var::attack, 1);
                Attack(b);  // the spray, then the closing
                double n = 0;
                for (int32_t id : gameharness::LiveInstances(kZitBall)) {
                    CInstance* z = InstanceHash::Find(id);
                    if (!z) continue;
                    ++n;
                    const double dx = Get(z, var::x) - 192, dy = Get(z, var::y) - 142, turn = Get(z, var::dir) - 180;
                    if (std::fabs(dx) > 2 || std::fabs(dy) > 2 || std::fabs(turn) > 30 || turn != std::round(turn))
                        placed = false;
                    script::Value r;
                    script::Builtin(z, z, r, builtin::instance_destroy);
                }
                low = std::min(low, n);
                high = std::max(high, n);
                if (Get(b, var::attack_cycle) != 3 ||
                    Get(b, var::sprite_index) != game::sprite::s_swamp_boss_tongue_attack_mouth_close)
                    placed = false;
            }
            run.harness.Report("spray " + Num(band.lives) + " x" + Num(band.players) + " = " + Num(low) + " " +
                               Num(high) + (placed ? " ok" : " misplaced"));
        }
        SetGlobal(var::players, 1);
        // No level object along the line: the reach ends at 1000 px, as at a wall.
        CInstance* far = MakeBoss(c, -20000, -20000);
        if (far && p) {
            Set(p, var::x, -18000);
            Set(p, var::y, -20008);
            Set(far, var::image_xscale, -1);
            Set(far, var::attack_cycle, 2);
            Set(far, var::attack, 1);
            Set(far, var::attack_first_time, 0);
            int32_t steps = 0;
            while (Get(far, var::tongue_simple_back) == 0 && steps < 200) {
                Attack(far);
                ++steps;
            }
            run.harness.Report("open reach = " + Num(Get(far, var::tongue_lenght_max)) + " log " +
                               Num(Get(far, var::tongue_hit_log)) + " steps " + Num(steps) + " length " +
                               Num(Get(far, var::tongue_lenght)));
            Set(p, var::x, 100);
        }
        // A hook straight down-screen: the log 108 px below the mouth, its box
        // 8 px above its origin; the tongue stops 7 short of it.
        CInstance* low = MakeBoss(c, -10000, -10000);
        CInstance* log = Find(Make(c, kLog, -9992, -9900));
        if (low && log) {
            Set(low, var::image_xscale, -1);
            Set(low, var::attack_cycle, 2);
            Set(low, var::attack, 1);
            Set(low, var::attack_first_time, 0);
            Set(low, var::targeting_log, double(log->id));
            Set(low, var::dir, script::BuiltinReal(low, low, builtin::point_direction, -10000, -10008, -9992, -9902));
            for (int32_t steps = 0; Get(low, var::tongue_hook) == 0 && steps < 100; ++steps) Attack(low);
            CInstance* tongue = Find(Get(low, var::tongue));
            CInstance* tip = Find(Get(low, var::tongue_tip));
            run.harness.Report("down hook = reach " + Num(Get(low, var::tongue_lenght_max)) + " length " +
                               Num(Get(low, var::tongue_lenght)) + " dir " + Num(Get(low, var::attack_dir)) +
                               " class " + Num(Get(low, var::t_sprite)) + " body " +
                               Num(tongue ? Get(tongue, var::sprite_index) : -1) + " tip " +
                               Num(tip ? Get(tip, var::sprite_index) : -1) + " at " + Pos(tip));
        }
        // A hook a hair past 10 degrees (up-screen to the right, the side
        // whose tip shows from above 10): within 1e-5 of 10 it counts as at
        // 10, the straight tip; past it by more it takes the side's tip.
        // Directions are single floats, a step of about 1e-6 near 10 (near
        // 170, 190 and 350 steps of 1.5e-5 and 3e-5 leave no value within
        // 1e-5 past those bounds). The mouth is sought so that the log, about
        // 100 px off, lies at such a direction from it.
        // Left of the room, the tongue rising across y 0, where a float's
        // places are finest.
        double lx = -1;
        for (const double above : {0.0, 1e-5}) {
            lx -= 300;
            const double ly = -8;
            double mx = 0, my = 0, found = 0;
            for (double t = above; t < above + 2e-4 && !(found - 10 > above && found - 10 < above + 1e-5);
                 t += 1e-7) {
                const double rad = (10 + t) * M_PI / 180;
                mx = lx - 100 * std::cos(rad), my = ly + 100 * std::sin(rad);
                found = script::BuiltinReal(c, c, builtin::point_direction, mx, my, lx, ly);
            }
            CInstance* boss = MakeBoss(c, lx, ly - 1000);
            CInstance* log = Find(Make(c, kLog, lx, ly));
            if (!boss || !log) continue;
            Set(boss, var::image_xscale, -1);
            Set(boss, var::tongue_start_x_right, mx);
            Set(boss, var::tongue_start_y_normal, my);
            Set(boss, var::attack_cycle, 2);
            Set(boss, var::attack, 1);
            Set(boss, var::attack_first_time, 0);
            Set(boss, var::targeting_log, double(log->id));
            Set(boss, var::dir, found);
            for (int32_t steps = 0; Get(boss, var::tongue_hook) == 0 && steps < 100; ++steps) Attack(boss);
            CInstance* tip = Find(Get(boss, var::tongue_tip));
            const double past = Get(boss, var::attack_dir) - 10;
            run.harness.Report(std::string("hook past 10 by ") + (above > 0 ? "more" : "a hair") + " = " +
                               (past > above && past < above + 1e-5 ? "as sought" : "off by " + Num(past)) +
                               " tip " + Num(tip ? Get(tip, var::sprite_index) : -1));
        }
        // Killed during an attack: alarm 2 pulls the tongue in 0.1 s later, once.
        if (low) {
            Set(low, var::boss_died, 1);
            Attack(low);
            const double first = Get(low, var::delta_alarm, 2);
            Set(low, var::delta_alarm, 0, 2);
            Attack(low);
            run.harness.Report("death reaction = " + Num(first) + " then " + Num(Get(low, var::delta_alarm, 2)) +
                               " lock " + Num(Get(low, var::boss_died_hurt_lock)));
        }
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 2));
}
// One run serves both tests of a shard.
inline const std::map<std::string, std::string>& ChoiceLines() {
    static const std::map<std::string, std::string> lines = ChoiceRun();
    return lines;
}

TEST(SwampBossAttack, ThePatternFollowsTheLevelTheHitPointsAndTheCrowd) {
    const auto& lines = ChoiceLines();
    // type tongue-count zit-count first sprite hold cycle logs
    EXPECT_EQ(Text(lines, "first at level 3"), "0 1 2 0 sprite 2051 hold 90 cycle 1 logs 0.2");
    EXPECT_EQ(Text(lines, "no zit yet"), "1 1 1 0 sprite 2050 hold 60 cycle 1 logs 0");
    EXPECT_EQ(Text(lines, "crowded"), "0 1 0 0 sprite 2051 hold 90 cycle 1 logs 0.2");
    EXPECT_EQ(Text(lines, "crowded and weak"), "0 2 0 0 sprite 2051 hold 90 cycle 1 logs 0.2");
    EXPECT_EQ(Text(lines, "weak, one tongue"), "0 2 0 0 sprite 2051 hold 90 cycle 1 logs 0.2");
    EXPECT_EQ(Text(lines, "weak, two tongues"), "1 2 1 0 sprite 2050 hold 60 cycle 1 logs 0");
    EXPECT_EQ(Text(lines, "longest run at level 1"), "0 1 0 0 sprite 2051 hold 90 cycle 1 logs 0.2");
    EXPECT_EQ(Text(lines, "longest run at level 2"), "0 1 0 0 sprite 2051 hold 90 cycle 1 logs 0.2");
    EXPECT_EQ(Text(lines, "five alive"), "1 1 1 0 sprite 2050 hold 60 cycle 1 logs 0");
    EXPECT_NEAR(Number(lines, "first at level 1 share"), 0.75, 0.05);
    EXPECT_NEAR(Number(lines, "first at level 2 share"), 0.5, 0.05);
    EXPECT_NEAR(Number(lines, "one zit share"), 0.6, 0.05);  // a further zit spray at 40 %
    EXPECT_NEAR(Number(lines, "two zits at level 2 share"), 0.6, 0.05);
}

TEST(SwampBossAttack, TheZitSprayGrowsAsTheBossWeakensAndWithThePlayers) {
    const auto& lines = ChoiceLines();
    EXPECT_EQ(Text(lines, "spray 25 x1"), "2 2 ok");
    EXPECT_EQ(Text(lines, "spray 25 x4"), "5 5 ok");
    EXPECT_EQ(Text(lines, "spray 24 x1"), "2 4 ok");
    EXPECT_EQ(Text(lines, "spray 24 x4"), "5 7 ok");
    EXPECT_EQ(Text(lines, "spray 13 x4"), "5 7 ok");
    EXPECT_EQ(Text(lines, "spray 12 x1"), "3 5 ok");
    EXPECT_EQ(Text(lines, "spray 12 x4"), "5 5 ok");
    // 1000 px out, 1004 grown in 126 steps of 8, then struck and 8 back in the same step.
    EXPECT_EQ(Text(lines, "open reach"), "1000 log 0 steps 127 length 996");
}

TEST(SwampBossAttack, AHookWithin1e5Of10DegreesCountsAsAt10) {
    const auto& lines = ChoiceLines();
    EXPECT_EQ(Text(lines, "hook past 10 by a hair"), "as sought tip 2023");
    EXPECT_EQ(Text(lines, "hook past 10 by more"), "as sought tip 2024");
}

TEST(SwampBossAttack, ADownScreenHookStopsShortAndAKilledBossCallsItsTongueBack) {
    const auto& lines = ChoiceLines();
    // Reach 95 to the box at y -9908; 108 - 7 = 101; straight down is class 2.
    EXPECT_EQ(Text(lines, "down hook"), "reach 95 length 101 dir 270 class 2 body 2030 tip 2022 at -9992 -9899");
    EXPECT_EQ(Text(lines, "death reaction"), "6 then 0 lock 1");
}

// ---------------------------------------------------------------------------
// The tongue in the arena the generator builds for the swamp boss: the first
// attack aims at the right-hand log, hooks it and is pulled in when alarm 2
// runs out; the second goes up at the player and strikes the wall.

struct ArenaSeen {
    CInstance* boss = nullptr;
    double rightLog = -1, leftLog = -1;
    int32_t logs = 0, openFrames = 0, attacks = 0;
    double alarm1 = 0, alarm2 = 0;  // as the previous step left them
    std::string growth, pull, sounds;
    std::map<std::string, std::string> at;  // first sightings
};


inline std::map<std::string, std::string> ArenaRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    ArenaSeen seen;
    run.harness.WatchScript(game::row::PlayNewSound, [&seen](CInstance* self, CInstance*, int argc,
                                                             ScriptValue** args) {
        if (self != seen.boss) return;
        const double s = Arg(argc, args, 0);
        seen.sounds += (s >= 227 && s <= 229 ? std::string("hurt") : Num(s)) + "/" + Num(Arg(argc, args, 1)) + " ";
    });
    run.setUp = [&seen](int32_t, CInstance* c) {
        CInstance* gen = gentest::Build(c, gentest::Spec(7, 2, 0, 3, 1));
        if (!gen) return;
        for (CInstance* l : gentest::Live(kLog)) {
            ++seen.logs;
            (Get(l, var::x) > 272 ? seen.rightLog : seen.leftLog) = double(l->id);
        }
        // The arena's own boss, tongue and tip give way to the bare one.
        for (int32_t object : {kSwampBoss, kTongue, kTip}) gentest::DestroyAll(object);
        seen.boss = MakeBoss(c, 272, 192);
        if (!seen.boss) return;
        Set(seen.boss, var::image_xscale, -1);  // facing right
        Set(seen.boss, var::dir, 0);            // toward the right-hand log
    };
    run.beforeStep = [&run, &seen](int32_t frame, CInstance*) {
        CInstance* b = seen.boss;
        if (!b || frame <= run.enterFrame) return;
        CInstance* p = run.PlayerIn(0);
        if (p) {
            Set(p, var::x, 272);
            Set(p, var::y, 40);
            Set(p, var::player_lives, 5);
        }
        // What the boss's alarms and animation end would have done.
        if (seen.alarm1 > 0 && Get(b, var::delta_alarm, 1) <= 0) Set(b, var::can_open_mouth, 1);
        if (seen.alarm2 > 0 && Get(b, var::delta_alarm, 2) <= 0) Set(b, var::tongue_go_back, 1);
        if (Get(b, var::attack_cycle) == 2 && Get(b, var::attack) == 0 && ++seen.openFrames == 3) {
            Set(b, var::attack, 1);
            Set(b, var::image_index, 3);
            Set(b, var::delta_image_speed, 0);
        }
        // Six enemies alive: the second attack is a tongue attack too.
        if (seen.attacks > 0) SetGlobal(var::enemies_count, GetGlobal(var::enemies_dead) + 6);
        const double before = Get(b, var::tongue_lenght);
        const double cycleBefore = Get(b, var::attack_cycle);
        const size_t smokes = gameharness::LiveInstances(kSmoke).size();
        Attack(b);
        const double after = Get(b, var::tongue_lenght);
        CInstance* tongue = Find(Get(b, var::tongue));
        CInstance* tip = Find(Get(b, var::tongue_tip));
        auto first = [&seen](const std::string& key, const std::string& value) {
            if (!seen.at.count(key)) seen.at[key] = value;
        };
        const std::string attackKey = "attack " + Num(seen.attacks) + " ";
        if (cycleBefore == 0) {
            first(attackKey + "windup", Num(Get(b, var::sprite_index)) + " hold " + Num(Get(b, var::delta_alarm, 1)));
            if (seen.attacks == 0 && Find(seen.rightLog))
                first("logs wobble", Num(Get(Find(seen.rightLog), var::delta_image_speed)));
            // The wait is the game's to count; a test need not sit it out.
            Set(b, var::delta_alarm, 2, 1);
        }
        if (Get(b, var::targeting_log) != kNoOne)
            first(attackKey + "target", Get(b, var::targeting_log) == seen.rightLog ? "right log" : "other");
        if (after > before && Get(b, var::tongue_release) == 1) seen.growth += Num(after - before) + " ";
        if (Get(b, var::tongue_lenght_max) > 0)
            first(attackKey + "reach", Num(Get(b, var::tongue_lenght_max)) + " log " +
                                           Num(Get(b, var::tongue_hit_log)) +
                                           " class " + Num(Get(b, var::t_sprite)) + " bend " +
                                           Num(Get(b, var::tongue_bend)) + " dir " + Num(Get(b, var::attack_dir)));
        if (tongue && tip && Get(tongue, var::visible) == 1)
            first(attackKey + "shown", Num(Get(tongue, var::sprite_index)) + " " + Num(Get(tip, var::sprite_index)) +
                                           " at " + Pos(tongue) + " depth " +
                                           Num(Get(tongue, var::depth) - Get(b, var::depth)));
        if (Get(b, var::tongue_hook) == 1 && tip)
            first(attackKey + "hook", Num(after) + " tip " + Pos(tip) + " " + Num(Get(tip, var::sprite_index)) +
                                          " scale " + Num(Get(b, var::tongue_scale) * 80));
        if (Get(b, var::hurt) == 1) {
            first(attackKey + "hooked", Num(Get(b, var::sprite_index)) + " alarm " + Num(Get(b, var::delta_alarm, 2)) +
                                            " damage " + Num(Get(b, var::can_take_damage)));
            if (Get(b, var::delta_alarm, 2) > 2) Set(b, var::delta_alarm, 2, 2);
        }
        if (Get(b, var::tongue_simple_back) == 1)
            first(attackKey + "strike", Num(double(gameharness::LiveInstances(kSmoke).size() - smokes)) + " shake " +
                                            Num(GetGlobal(var::ss_amp)) + " length " + Num(after));
        if (Get(b, var::tongue_go_back_start) == 1 && cycleBefore == 2) {
            if (after < before) seen.pull += Num(before - after) + " ";
            first(attackKey + "pull", Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::image_index)) +
                                          " damage " + Num(Get(b, var::can_take_damage)));
        }
        if (cycleBefore == 2 && Get(b, var::attack_cycle) == 3) {
            seen.at[attackKey + "end"] = Num(Get(b, var::sprite_index)) + " hidden " +
                                         Num(tongue ? Get(tongue, var::visible) : -1) +
                                         Num(tip ? Get(tip, var::visible) : -1) + " length " + Num(after);
            seen.at[attackKey + "growth"] = seen.growth;
            seen.at[attackKey + "pulled"] = seen.pull;
            seen.at[attackKey + "sounds"] = seen.sounds;
            seen.growth.clear();
            seen.pull.clear();
            seen.sounds.clear();
            // The animation end's reset; the next attack goes up at the player.
            ResetAttack(b);
            Set(b, var::dir, 90);
            seen.openFrames = 0;
            if (++seen.attacks == 2) {
                for (const auto& [k, v] : seen.at) run.harness.Report(k + " = " + v);
                run.harness.Report("logs = " + Num(seen.logs));
                run.harness.FinishAfterThisFrame();
            }
        }
        seen.alarm1 = Get(b, var::delta_alarm, 1);
        seen.alarm2 = Get(b, var::delta_alarm, 2);
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 160));
}

inline void ExpectArena(const std::map<std::string, std::string>& lines, double d) {
    ASSERT_EQ(Text(lines, "logs"), "2");
    EXPECT_EQ(Text(lines, "attack 0 windup"), "2051 hold 90");
    EXPECT_EQ(Text(lines, "logs wobble"), "0.2");
    EXPECT_EQ(Text(lines, "attack 0 target"), "right log");
    // From the mouth at (280, 184) straight right: the circle of 5 meets the
    // log's box (from x 361) 76 px out.
    EXPECT_EQ(Text(lines, "attack 0 reach"), "76 log 1 class 0 bend 0 dir 0");
    EXPECT_EQ(Text(lines, "attack 0 shown"), "2028 2017 at 280 184 depth " + Num(-1000 + 192));
    std::string growth;
    double l = 0;
    while (l + 8 * d < 80) {
        growth += Num(8 * d) + " ";
        l += 8 * d;
    }
    growth += Num(80 - l) + " ";
    EXPECT_EQ(Text(lines, "attack 0 growth"), growth);
    // The log's origin is 97 px out; a level hook stops 4 short, the tip on the log.
    EXPECT_EQ(Text(lines, "attack 0 hook"), "93 tip 377 185 2023 scale 93");
    EXPECT_EQ(Text(lines, "attack 0 hooked"), "2052 alarm 120 damage 1");
    EXPECT_EQ(Text(lines, "attack 0 pull"), "2048 3 damage 0");
    std::string pulled;
    for (double k = 93; k - 8 * d >= 0; k -= 8 * d) pulled += Num(8 * d) + " ";
    EXPECT_EQ(Text(lines, "attack 0 pulled"), pulled);
    EXPECT_EQ(Text(lines, "attack 0 end"), "2049 hidden 00 length " + Num(93 - 8 * d * std::floor(93 / (8 * d))));
    EXPECT_EQ(Text(lines, "attack 0 sounds"), "218/14 226/14 hurt/14 235/13 ");
    // Up at the player: the bent mouth behind the head, the wall struck,
    // smoke, and back at once.
    EXPECT_EQ(Text(lines, "attack 1 windup"), "2051 hold 90");
    EXPECT_EQ(Text(lines, "attack 1 target"), "missing");
    const std::string reach = Text(lines, "attack 1 reach");
    EXPECT_NE(reach.find(" log 0 class 4 bend 1 dir "), std::string::npos) << reach;
    EXPECT_EQ(Text(lines, "attack 1 shown"), "2028 2019 at 296 180 depth 2");
    const std::string strike = Text(lines, "attack 1 strike");
    EXPECT_TRUE(strike.rfind("4 shake 2.5", 0) == 0 || strike.rfind("5 shake 2.5", 0) == 0) << strike;
    const double max = std::stod(reach.substr(0, reach.find(' ')));
    EXPECT_EQ(strike.substr(strike.find("length")), "length " + Num(max + 4 - 8 * d));
    EXPECT_EQ(Text(lines, "attack 1 sounds"), "218/14 224/14 235/13 ");
    EXPECT_EQ(Text(lines, "attack 1 hooked"), "missing");
}

TEST(SwampBossAttack, TheTongueHooksTheLogItAimsAtAndStrikesTheWall) { ExpectArena(ArenaRun(false), 1); }

TEST(SwampBossAttack, TheTongueGrowsAndComesBackByTheFrameTime) { ExpectArena(ArenaRun(true), 2); }

// ---------------------------------------------------------------------------
// The tongue's hurting, one case a frame, and the arena's logs beside it.

// How often the unlock queue holds the barbed wire.
inline double WireCount() {
    const double list = GetGlobal(var::unlock_now);
    double found = 0;
    const double size = script::BuiltinReal(nullptr, nullptr, builtin::ds_list_size, list);
    for (int32_t i = 0; i < int32_t(size); ++i) {
        script::Value v;
        script::Builtin(nullptr, nullptr, v, builtin::ds_list_find_value, list, i);
        if (v->GetStringText() && std::string(v->GetStringText()) == "barbed_wire") ++found;
    }
    return found;
}

struct HitCall {
    int32_t frame;
    double target, damage, knock, fade, dir, by, sprite, boss;
    std::string name;
};

// The case of each frame after the level's entry.
enum class TongueCase { Free, Guarded, MouthClosing, Hooked, Hidden, Paused, Deadly };
constexpr TongueCase kTongueCases[] = {TongueCase::Free,         TongueCase::Free,   TongueCase::Guarded,
                                       TongueCase::MouthClosing, TongueCase::Hooked, TongueCase::Hidden,
                                       TongueCase::Paused,       TongueCase::Free,   TongueCase::Deadly};

inline std::map<std::string, std::string> TongueRun(bool halfSpeed) {
    enemytest::EnemyRun run;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    struct Seen {
        CInstance* boss = nullptr;
        double tongue = -1, tongueB = -1, enemy = -1, logA = -1, logB = -1;
        std::vector<HitCall> players, enemies;
        std::string logIndex, logSpeed;
        int32_t wireAt = -1;  // the case after which the wire stood queued
    };
    Seen seen;
    const auto record = [&run](std::vector<HitCall>& into, int argc, ScriptValue** args, bool player) {
        HitCall h{run.harness.FramesStarted() - 2 - run.enterFrame, Arg(argc, args, 0), Arg(argc, args, 1),
                  Arg(argc, args, 2), Arg(argc, args, 3), Arg(argc, args, 4), Arg(argc, args, 5), -1, -1, ""};
        if (player) {
            if (argc > 6 && args[6] && args[6]->GetStringText()) h.name = args[6]->GetStringText();
            h.sprite = Arg(argc, args, 7);
            h.boss = Arg(argc, args, 8);
        } else {
            h.sprite = Arg(argc, args, 6);  // the attacking player
        }
        into.push_back(h);
    };
    run.harness.WatchScript(game::row::HitPlayer,
                            [&seen, record](CInstance*, CInstance*, int argc, ScriptValue** args) {
                                record(seen.players, argc, args, true);
                            });
    run.harness.WatchScript(game::row::HitEnemy,
                            [&seen, record](CInstance*, CInstance*, int argc, ScriptValue** args) {
                                record(seen.enemies, argc, args, false);
                            });
    run.setUp = [&seen](int32_t, CInstance* c) {
        SetGlobal(var::mp_enemies_damage, 1.5);
        SetGlobal(var::boss_id, 3);
        seen.boss = Find(Make(c, kBoss, 400, 400));
        if (seen.boss) {
            Set(seen.boss, var::attack_cycle, 2);
            Set(seen.boss, var::tongue_hook, 0);
        }
        // The killer's name by the language: the second language's own key.
        script::Value map, r;
        script::ReadGlobal(var::lan_map.slot, *map);
        script::Builtin(c, c, r, builtin::ds_map_replace, map, "boss_name_0", "Swampy");
        script::Builtin(c, c, r, builtin::ds_map_replace, map, "boss_name_0b", "Swampy b");
        const double language = GetGlobal(var::lan_number);
        SetGlobal(var::lan_number, 1);
        seen.tongueB = Make(c, kTongue, 100, 300, -1000);
        SetGlobal(var::lan_number, language == 1 ? 0 : language);
        seen.tongue = Make(c, kTongue, 100, 100, -1000);
        if (CInstance* t = Find(seen.tongue)) {
            Set(t, var::sprite_index, game::sprite::s_swamp_boss_tongue_attack_body_1);
            Set(t, var::image_xscale, 1);  // 80 px to the right
            Set(t, var::image_angle, 0);
            Set(t, var::visible, 1);
            Set(t, var::enm_killed_with_tongue, 7);
        }
        if (CInstance* t = Find(seen.tongueB)) Set(t, var::visible, 0);
        if (CInstance* t = Find(seen.tongue)) Set(t, var::visible, 0);  // out from the first case on
        seen.enemy = enemytest::Make(c, 0, 160, 100);
        enemytest::HoldStill(Find(seen.enemy));
        seen.logA = Make(c, kLog, 255, 300);
        seen.logB = Make(c, kLog, 256, 340);
    };
    run.beforeStep = [&run, &seen](int32_t frame, CInstance*) {
        const int32_t k = frame - run.enterFrame - 1;
        CInstance* t = Find(seen.tongue);
        CInstance* p = run.PlayerIn(0);
        CInstance* e = Find(seen.enemy);
        CInstance* b = seen.boss;
        if (!t || !p || !e || !b || k < 0) return;
        SetGlobal(var::paused, 0);
        if (seen.wireAt < 0 && WireCount() > 0) seen.wireAt = k - 1;
        if (k == 1) {
            // As the attack state starts a tongue attack.
            for (double l : {seen.logA, seen.logB})
                if (CInstance* log = Find(l)) Set(log, var::delta_image_speed, 0.2);
        }
        if (k >= 1 && k < 40) {
            CInstance* log = Find(seen.logA);
            seen.logIndex += log ? Num(Get(log, var::image_index)) + " " : "gone ";
            seen.logSpeed += log ? Num(Get(log, var::delta_image_speed)) + " " : "gone ";
        }
        // Player and enemy back on the tongue, ready to be hurt again.
        runstatetest::AtRestInMoveState(p, 120, 100);
        Set(p, var::player_lives, 5000);  // even the deadly touch leaves the player standing
        SetGlobal(var::artefact_death, 0, int32_t(Get(p, var::player_number)));
        Set(p, var::insta_death, 0);
        enemytest::HoldStill(e);
        Set(e, var::x, 160);
        Set(e, var::y, 100);
        Set(e, var::enemy_lives, 50);
        Set(e, var::damage_alarm_on, 0);
        Set(t, var::visible, 1);
        Set(b, var::attack_cycle, 2);
        Set(b, var::tongue_hook, 0);
        if (k >= int32_t(std::size(kTongueCases))) {
            // The cases are over: both step off the tongue.
            Set(p, var::x, 600);
            Set(e, var::x, 700);
        }
        if (k < 0 || k >= int32_t(std::size(kTongueCases))) return;
        switch (kTongueCases[k]) {
        case TongueCase::Deadly: SetGlobal(var::artefact_death, 1, int32_t(Get(p, var::player_number))); break;
        case TongueCase::Guarded:
            Set(p, var::invincible, 1);
            Set(e, var::state, game::row::EnemyHitState);
            break;
        case TongueCase::MouthClosing: Set(b, var::attack_cycle, 3); break;
        case TongueCase::Hooked: Set(b, var::tongue_hook, 1); break;
        case TongueCase::Hidden: Set(t, var::visible, 0); break;
        case TongueCase::Paused: SetGlobal(var::paused, 1); break;
        default: break;
        }
    };
    run.afterStep = [&run, &seen](int32_t frame, CInstance*) {
        if (frame != run.enterFrame + 41) return;
        for (const HitCall& h : seen.players)
            run.harness.Report("player hit " + Num(h.frame) + " = " + Num(h.damage) + " " + Num(h.knock) + " " +
                               Num(h.fade) + " " + Num(h.dir) + " by " + (h.by == seen.tongue ? "tongue" : Num(h.by)) +
                               " " + h.name + " " + Num(h.sprite) + " " + Num(h.boss));
        for (const HitCall& h : seen.enemies)
            run.harness.Report("enemy hit " + Num(h.frame) + " = " +
                               (h.target == seen.enemy ? "enemy" : Num(h.target)) +
                               " " + Num(h.damage) + " " + Num(h.knock) + " " + Num(h.fade) + " " + Num(h.dir) + " " +
                               Num(h.by) + " " + Num(h.sprite));
        run.harness.Report("player hits = " + Num(double(seen.players.size())));
        run.harness.Report("enemy hits = " + Num(double(seen.enemies.size())));
        if (CInstance* t = Find(seen.tongue)) {
            script::Value name;
            script::Read(t, var::show_name.slot, *name);
            run.harness.Report("counted = " + Num(Get(t, var::enm_killed_with_tongue)) + " active " +
                               Num(Get(t, var::enm_count_active)) + " name " +
                               (name->GetStringText() ? name->GetStringText() : "?") + " sprite " +
                               Num(Get(t, var::show_sprite)));
        }
        if (CInstance* t = Find(seen.tongueB)) {
            script::Value name, plain;
            script::Read(t, var::show_name.slot, *name);
            script::Read(t, var::show_name2.slot, *plain);
            run.harness.Report("second language = " + std::string(name->GetStringText() ? name->GetStringText() : "?") +
                               " / " + (plain->GetStringText() ? plain->GetStringText() : "?"));
        }
        run.harness.Report("barbed wire = " + Num(WireCount()) + " after case " + Num(seen.wireAt));
        for (double l : {seen.logA, seen.logB}) {
            CInstance* log = Find(l);
            CInstance* shadow = log ? Find(Get(log, var::shadow)) : nullptr;
            run.harness.Report("log " + Num(log ? Get(log, var::x) : -1) + " = " +
                               Num(log ? Get(log, var::sprite_index) : -1) + " " +
                               Num(shadow ? Get(shadow, var::sprite_index) : -1) + " depth " +
                               Num(log ? Get(log, var::depth) : -1));
        }
        run.harness.Report("log index = " + seen.logIndex);
        run.harness.Report("log speed = " + seen.logSpeed);
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 44));
}

inline void ExpectTongue(const std::map<std::string, std::string>& lines, double d) {
    // Free tongue: 2 x 1.5 with knockback 3; the death artefact: 999 and 2.
    // The player stands left of the tongue's root's right: toward it is 180.
    EXPECT_EQ(Text(lines, "player hit 0"), "3 3 0.1 180 by tongue Swampy 3361 3");
    EXPECT_EQ(Text(lines, "player hit 1"), "3 3 0.1 180 by tongue Swampy 3361 3");
    EXPECT_EQ(Text(lines, "player hit 7"), "3 3 0.1 180 by tongue Swampy 3361 3");
    EXPECT_EQ(Text(lines, "player hit 8"), "999 2 0.1 180 by tongue Swampy 3361 3");
    EXPECT_EQ(Text(lines, "player hits"), "4");
    EXPECT_EQ(Text(lines, "enemy hit 0"), "enemy 3 3 0.1 180 0 -1");
    EXPECT_EQ(Text(lines, "enemy hit 1"), "enemy 3 3 0.1 180 0 -1");
    EXPECT_EQ(Text(lines, "enemy hit 7"), "enemy 3 3 0.1 180 0 -1");
    EXPECT_EQ(Text(lines, "enemy hit 8"), "enemy 3 3 0.1 180 0 -1");
    EXPECT_EQ(Text(lines, "enemy hits"), "4");
    // Frames 2 to 6 hurt nobody: guarded, mouth closing, hooked, hidden, paused.
    for (int32_t k = 2; k <= 6; ++k) {
        EXPECT_EQ(Text(lines, "player hit " + Num(k)), "missing") << k;
        EXPECT_EQ(Text(lines, "enemy hit " + Num(k)), "missing") << k;
    }
    // Seven counted before: the 10th hit (frame 7) queues the wire, once;
    // the 11th (frame 8) counts no more.
    EXPECT_EQ(Text(lines, "counted"), "10 active 0 name Swampy sprite 3361");
    EXPECT_EQ(Text(lines, "barbed wire"), "1 after case 7");
    EXPECT_EQ(Text(lines, "second language"), "Swampy b / Swampy");
    EXPECT_EQ(Text(lines, "log 255"), "2064 2066 depth -302");
    EXPECT_EQ(Text(lines, "log 256"), "2065 2067 depth -342");
    // The wobble: 0.2 x dtr a step to the last of its four frames, frozen in
    // the paused frame, then at rest on frame 0. (The log's first frame
    // shows the engine's own advance of its creation step.)
    const std::string index = Text(lines, "log index");
    const std::string speed = Text(lines, "log speed");
    std::vector<double> seen;
    for (size_t at = 0; at < index.size();) {
        const size_t next = index.find(' ', at);
        seen.push_back(std::stod(index.substr(at, next - at)));
        at = next + 1;
    }
    ASSERT_GE(seen.size(), 30u) << index;
    int32_t still = 0, steps = 0, other = 0, ends = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        const double step = seen[i] - seen[i - 1];
        if (std::fabs(step) < 1e-9) ++still;
        else if (std::fabs(step - 0.2 * d) < 1e-5) ++steps;
        else if (seen[i] == 0) ++ends;
        else ++other;
    }
    EXPECT_EQ(ends, 1) << index;
    EXPECT_EQ(other, 0) << index;
    EXPECT_GE(steps, int32_t(2.8 / (0.2 * d))) << index;
    EXPECT_GE(*std::max_element(seen.begin(), seen.end()), 4 - 0.2 * d - 1e-5) << index;
    EXPECT_EQ(seen.back(), 0) << index;
    EXPECT_NE(speed.find("0.2"), std::string::npos) << speed;
    EXPECT_EQ(speed.substr(speed.size() - 2), "0 ") << speed;
    EXPECT_GE(still, 2) << index;  // the paused frame, and the rest at the end
}

TEST(SwampBossAttack, TheTongueHurtsOnlyWhileOutAndCountsItsEnemyHits) { ExpectTongue(TongueRun(false), 1); }

TEST(SwampBossAttack, TheLogsWobbleByTheFrameTime) { ExpectTongue(TongueRun(true), 2); }

}  // namespace swamp_attack_test
