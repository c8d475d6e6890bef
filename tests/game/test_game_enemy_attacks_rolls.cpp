// Enemy attacks: the roll and the straight dash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_rolls {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::Set;

constexpr int32_t kWall = 0;          // o_swamp_solid_rock_00, an o_LevelObject
// The block is centred on its instance, so one placed at (148, 60) spans x 140 to 156 and y 52 to
// 68.
constexpr double kWallSprite = 5076;  // its 16 x 16 block, centred
constexpr int32_t kLevelObject = 403;
constexpr int32_t kSpurBullet = 778;
constexpr int32_t kSmokeSmall = 831;
constexpr double kRoller = 13, kDasher = 19;
constexpr double kCurlUp = 1801, kUncurl = 1802;

// Six significant digits hide rounding residue, so 1.7000000000000002 prints as 1.7 and whole
// values print without a point. Anything smaller than 1e-9 becomes plain 0, which also keeps "-0"
// out of the compared text.
inline std::string Num(double d) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", std::fabs(d) < 1e-9 ? 0.0 : d);
    return b;
}
inline std::string YesNo(bool b) { return b ? "yes" : "no"; }

// Takes the block's top left corner and adds half its size to get the centre the instance needs.
inline void Wall(CInstance* c, double left, double top) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, left + 8, top + 8, 0, kWall);
    if (CInstance* w = enemytest::Find(id)) Set(w, var::sprite_index, kWallSprite);
}

// Asks with the enemy as the calling instance, so its own collision shape is tried at (x, y) while
// the enemy itself stays put.
inline bool Meets(CInstance* e, double x, double y) {
    return script::Truth(script::BuiltinReal(e, e, builtin::place_meeting, x, y, kLevelObject));
}

// Into the attack as the movement states send an enemy there.
inline void Attack(CInstance* e, double target) {
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, target);
    Set(e, var::attack_wait, 1);
}

// An id that names no live instance any more.
inline double GoneId(CInstance* c) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kSmokeSmall);
    script::Value r;
    script::Builtin(c, c, r, builtin::instance_destroy, id);
    return id;
}

// ---------------------------------------------------------------------------
// The straight dash

struct DashCase {
    // Printed at the start of the lane's report line and searched for again by the test, so names
    // within one table must differ.
    const char* name;
    double lives = 1, invincible = 0, insta = 0, artefact = 0;
    // Pasted unchanged into the expected line, so its wording has to follow the report built in
    // DashRun, from "hits" to the count of hit sounds.
    const char* hit;  // what the dash does to the player in its lane
};

// One run at the given frame factor: in each lane a dasher heading right at
// a wall, its lane's player standing in the way.
inline std::string DashRun(double dtr, double difficulty, const std::vector<DashCase>& cases) {
    // What the hooks gather about one lane. Lane i belongs to case i and player i; the ids stay -1
    // until setUp fills them in.
    struct Lane {
        double enemy = -1, player = -1, lastX = 0, speed = 0, kindSpeed = 0;
        int32_t steps = 0, cries = 0, hitSounds = 0;
        bool even = true, ended = false, firstMoved = false;
        std::string cry, hits, end;
    };
    // Shared ownership: the script watchers, setUp and afterStep each hold a copy of the pointer
    // and write to the same lanes.
    auto lanes = std::make_shared<std::vector<Lane>>(cases.size());
    enemytest::EnemyRun run;
    run.level.players = int32_t(cases.size());
    *run.dtr = dtr;
    run.EnemiesAtRunDtr();
    // Counts sounds by the enemy that plays them and keeps the last one's arguments. afterStep
    // raises steps only once a step is over, so a cry made during the first step still sees 0
    // here.
    run.harness.WatchScript(game::row::PlaySound, [lanes](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        for (Lane& l : *lanes)
            if (self && self->id == l.enemy && argc >= 4) {
                ++l.cries;
                l.cry = Num(ScriptValue_ToReal(*args[0])) + " priority " + Num(ScriptValue_ToReal(*args[1])) +
                        " loop " + Num(ScriptValue_ToReal(*args[2])) + " pitch " + Num(ScriptValue_ToReal(*args[3])) +
                        (l.steps == 0 ? " in the first step" : "");
            }
    });
    // The lane is chosen by the attacking enemy, not by the player hit, so a dash that strikes a
    // neighbour's player shows up as "another player". Text is appended, so a second hit would
    // lengthen the line and fail the match.
    run.harness.WatchScript(game::row::HitPlayer, [lanes](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc < 9) return;
        for (Lane& l : *lanes)
            if (ScriptValue_ToReal(*args[5]) == l.enemy)
                l.hits += std::string(l.player == ScriptValue_ToReal(*args[0]) ? " own player" : " another player") +
                          " damage " + Num(ScriptValue_ToReal(*args[1])) + " knock " +
                          Num(ScriptValue_ToReal(*args[2])) + " fade " + Num(ScriptValue_ToReal(*args[3])) + " dir " +
                          Num(ScriptValue_ToReal(*args[4])) + (ScriptValue_ToReal(*args[8]) == l.enemy ? "" : " bad source");
    });
    // Counts a sound only when the lane's own player plays it with exactly these three arguments.
    run.harness.WatchScript(game::row::PlayNewSound, [lanes](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || argc < 3) return;
        for (Lane& l : *lanes)
            if (self->id == l.player && ScriptValue_ToReal(*args[0]) == 723 && ScriptValue_ToReal(*args[1]) == 12 &&
                ScriptValue_ToReal(*args[2]) == -1)
                ++l.hitSounds;
    });
    run.setUp = [&run, lanes, cases, dtr, difficulty](int32_t, CInstance* c) {
        // Set before the enemies are made; the tables expect a kind speed of 1.6 at difficulty 0
        // and 1.7 at difficulty 2.
        script::SetGlobal(var::difficulty, difficulty);
        for (size_t i = 0; i < cases.size(); ++i) {
            Lane& l = (*lanes)[i];
            const DashCase& k = cases[i];
            // Lanes lie 60 pixels apart, at y 60, 120, 180 and so on, each with its enemy at x 40,
            // its player at 90 and its wall's left edge at 140.
            const double y = 60 + 60 * double(i);
            CInstance* p = run.PlayerIn(int32_t(i));
            CInstance* e = enemytest::Find(enemytest::Make(c, kDasher, 40, y));
            if (!p || !e) return run.harness.Report("no player or enemy");
            enemytest::HoldStill(e);
            // The dash's own hits only: the touch and the instant-death
            // contact of the enemy's step (its hitbox put far above) stay out.
            Set(e, var::touch_attack, 0);
            for (const VariableRefEntry* v : {&var::y1, &var::y2}) Set(e, *v, -1000);
            Set(e, var::dir, 0);
            Attack(e, p->id);
            Wall(c, 140, y - 8);
            Set(p, var::x, 90);
            Set(p, var::y, y);
            Set(p, var::player_lives, k.lives);
            Set(p, var::invincible, k.invincible);
            Set(p, var::insta_death, k.insta);
            // Stored per player, indexed by player number, so one lane's setting does not spill
            // into the others.
            script::SetGlobal(var::artefact_death, k.artefact, int32_t(Get(p, var::player_number)));
            l.enemy = e->id;
            l.player = p->id;
            l.lastX = Get(e, var::x);
            // Distance expected per step: 1.7 at frame factor 2 gives 3.4 pixels. The report
            // prints the unscaled kindSpeed instead.
            l.speed = Get(e, var::enemy_attack_spd) * dtr;
            l.kindSpeed = Get(e, var::enemy_attack_spd);
        }
    };
    // Frame 93 at factor 1 and 48 at factor 2. The 100 pixels to the wall's edge take at most 63
    // steps of 1.6 or 30 steps of 3.4, which leaves frames to spare.
    const int32_t last = 3 + int32_t(90 / dtr);
    run.afterStep = [&run, lanes, cases, last](int32_t frame, CInstance*) {
        if (frame == last)
            for (size_t i = 0; i < cases.size(); ++i) {
                const Lane& l = (*lanes)[i];
                run.harness.Report(std::string(cases[i].name) + ": speed " + Num(l.kindSpeed) + ", dash sprite " +
                                   YesNo(l.firstMoved) + ", even steps " + YesNo(l.even && l.steps > 0) + ", cries " +
                                   std::to_string(l.cries) + " (" + l.cry + "), hits" +
                                   (l.hits.empty() ? " none" : l.hits) + ", hit sounds " +
                                   std::to_string(l.hitSounds) + ", " + (l.ended ? l.end : "still dashing"));
            }
        for (Lane& l : *lanes) {
            CInstance* e = enemytest::Find(l.enemy);
            // Once ended, a lane is frozen, so the roaming that follows cannot disturb its step
            // count or its end text.
            if (!e || l.ended) continue;
            const double x = Get(e, var::x);
            if (!script::Eq(Get(e, var::state), game::row::EnemyAttackState)) {
                l.ended = true;
                const double dir = Get(e, var::dir);
                // Flush means free at the present place but blocked one pixel further right.
                l.end = "against the wall " + YesNo(Meets(e, x + 1, Get(e, var::y)) && !Meets(e, x, Get(e, var::y))) +
                        ", state " + Num(Get(e, var::state)) + " now " +
                        Num(Get(e, var::attack_now)) + " wait " + Num(Get(e, var::attack_wait)) + " dir whole " +
                        YesNo(dir == std::floor(dir) && dir >= 0 && dir <= 360) + " creep " +
                        YesNo(x - l.lastX >= 0 && x - l.lastX <= std::floor(l.speed) + 1e-9);
                // Skips the even-step check below, which the shorter creep to the wall would fail.
                continue;
            }
            if (l.steps == 0)
                l.firstMoved = script::Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) &&
                               script::Eq(Get(e, var::delta_image_speed), Get(e, var::enemy_img_attack_spd));
            // lastX begins as the set-up position, so the very first step must already move the
            // full distance.
            if (!script::Eq(x - l.lastX, l.speed)) l.even = false;
            ++l.steps;
            l.lastX = x;
        }
    };
    // Frames count from 0, so one more than last is needed for the report frame to run.
    return run.Run(last + 1);
}

// The dash: the start and the first move in one step, even steps at the
// kind's speed times the frame factor, one cry; each player run into who can
// be hurt takes the kind's hit (999 under instant death), knocked back the
// opposite way of the dash, with the hit sound; at the wall the enemy creeps
// up to it and roams on a whole-number heading.
TEST(EnemyStraightDash, DashesHitsAndStopsAtTheWall) {
    // Two cries are accepted, 721 or 722, differing in nothing but the sound.
    const char* cry = "cries 1 (721 priority 15 loop 0 pitch -1 in the first step)";
    const char* cry2 = "cries 1 (722 priority 15 loop 0 pitch -1 in the first step)";
    const char* end = "against the wall yes, state 616 now 0 wait 1 dir whole yes creep yes";
    struct Table {
        double dtr, difficulty, speed;
        std::vector<DashCase> cases;
    };
    const Table tables[] = {
        {1, 0, 1.6,
         {{.name = "a player in the way", .lives = 5, .hit = "hits own player damage 3 knock 3 fade 0.15 dir 180, hit sounds 1"},
          {.name = "instant death", .lives = 5, .insta = 1, .hit = "hits own player damage 999 knock 3 fade 0.15 dir 180, hit sounds 1"},
          {.name = "the artefact's death", .lives = 5, .artefact = 1, .hit = "hits own player damage 999 knock 3 fade 0.15 dir 180, hit sounds 1"},
          {.name = "no lives", .lives = 0, .hit = "hits none, hit sounds 0"}}},
        {2, 2, 1.7,
         {{.name = "a player in the way", .lives = 5, .hit = "hits own player damage 3 knock 3 fade 0.15 dir 180, hit sounds 1"},
          {.name = "invincible", .lives = 5, .invincible = 1, .hit = "hits none, hit sounds 0"},
          {.name = "instant death", .lives = 5, .insta = 1, .hit = "hits own player damage 999 knock 3 fade 0.15 dir 180, hit sounds 1"}}},
    };
    for (const Table& t : tables) {
        const std::string got = DashRun(t.dtr, t.difficulty, t.cases);
        for (const DashCase& k : t.cases) {
            const std::string head = std::string(k.name) + ": speed " + Num(t.speed) + ", dash sprite yes, even steps yes, ";
            const std::string tail = std::string(", ") + k.hit + ", " + end;
            // Searches for the lane's whole line inside the report of all lanes, once per cry,
            // because each lane may have used either one.
            const bool either = got.find(head + cry + tail) != std::string::npos || got.find(head + cry2 + tail) != std::string::npos;
            EXPECT_TRUE(either) << "dtr " << t.dtr << " " << k.name << "\n" << got;
        }
    }
}

}  // namespace enemy_attacks_rolls
