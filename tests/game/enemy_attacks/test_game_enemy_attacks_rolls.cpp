// Enemy attacks: the roll and the straight dash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_rolls {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::Set;

constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;          // an o_LevelObject
constexpr double kWallSprite = game::sprite::s_swamp_solid_rock_00;  // its 16 x 16 block, from its top-left corner
constexpr int32_t kSpurBullet = game::object::o_spur_bullet;
constexpr double kRoller = 13, kDasher = 19;
constexpr double kCurlUp = game::sprite::s_roll_and_shoot_curl_up, kUncurl = game::sprite::s_roll_and_shoot_uncurl;

inline std::string Num(double d) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", std::fabs(d) < 1e-9 ? 0.0 : d);
    return b;
}
using gametest::YesNo;

inline void Wall(CInstance* c, double left, double top) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, left, top, 0, kWall);
    if (CInstance* w = enemytest::Find(id)) Set(w, var::sprite_index, kWallSprite);
}

inline bool Ne0(double dontRoll) { return dontRoll == 0; }

inline bool Meets(CInstance* e, double x, double y) {
    return script::Truth(script::BuiltinReal(e, e, builtin::place_meeting, x, y, game::object::o_LevelObject));
}

// Into the attack as the movement states send an enemy there.
inline void Attack(CInstance* e, double target) {
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, target);
    Set(e, var::attack_wait, 1);
}

// An id that names no live instance any more.
inline double GoneId(CInstance* c) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, game::object::o_smoke_small);
    script::Value r;
    script::Builtin(c, c, r, builtin::instance_destroy, id);
    return id;
}

// ---------------------------------------------------------------------------
// The straight dash

struct DashCase {
    const char* name;
    double lives = 1, invincible = 0, insta = 0, artefact = 0;
    double dir = 0;          // the heading; 180 runs from the right to a wall on the left
    int32_t laneOf = -1;     // the player stands in this lane instead of its own
    const char* hit;  // what the dash does to the player in its lane
};

// One run at the given frame factor: in each lane a dasher heading right at
// a wall, its lane's player standing in the way.
inline std::string DashRun(double dtr, double difficulty, const std::vector<DashCase>& cases) {
    struct Lane {
        double enemy = -1, player = -1, lastX = 0, speed = 0, kindSpeed = 0, heading = 0;
        int32_t steps = 0, cries = 0, hitSounds = 0;
        bool even = true, ended = false, firstMoved = false;
        std::string cry, hits, end;
    };
    auto lanes = std::make_shared<std::vector<Lane>>(cases.size());
    enemytest::EnemyRun run;
    run.level.players = int32_t(cases.size());
    *run.dtr = dtr;
    run.EnemiesAtRunDtr();
    run.harness.WatchScript(game::row::PlaySound, [lanes](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        for (Lane& l : *lanes)
            if (self && self->id == l.enemy && argc >= 4) {
                ++l.cries;
                l.cry = Num(ScriptValue_ToReal(*args[0])) + " priority " + Num(ScriptValue_ToReal(*args[1])) +
                        " loop " + Num(ScriptValue_ToReal(*args[2])) + " pitch " + Num(ScriptValue_ToReal(*args[3])) +
                        (l.steps == 0 ? " in the first step" : "");
            }
    });
    run.harness.WatchScript(game::row::HitPlayer, [lanes](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc < 9) return;
        for (Lane& l : *lanes)
            if (ScriptValue_ToReal(*args[5]) == l.enemy)
                l.hits += std::string(l.player == ScriptValue_ToReal(*args[0]) ? " own player" : " another player") +
                          " damage " + Num(ScriptValue_ToReal(*args[1])) + " knock " +
                          Num(ScriptValue_ToReal(*args[2])) + " fade " + Num(ScriptValue_ToReal(*args[3])) + " dir " +
                          Num(ScriptValue_ToReal(*args[4])) + (ScriptValue_ToReal(*args[8]) == l.enemy ? "" : " bad source");
    });
    run.harness.WatchScript(game::row::PlayNewSound, [lanes](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || argc < 3) return;
        for (Lane& l : *lanes)
            if (self->id == l.player && ScriptValue_ToReal(*args[0]) == 146 && ScriptValue_ToReal(*args[1]) == 12 &&
                ScriptValue_ToReal(*args[2]) == -1)
                ++l.hitSounds;
    });
    run.setUp = [&run, lanes, cases, dtr, difficulty](int32_t, CInstance* c) {
        script::SetGlobal(var::difficulty, difficulty);
        for (size_t i = 0; i < cases.size(); ++i) {
            Lane& l = (*lanes)[i];
            const DashCase& k = cases[i];
            const double y = 60 + 60 * double(i);
            const bool left = k.dir == 180;
            CInstance* p = run.PlayerIn(int32_t(i));
            CInstance* e = enemytest::Find(enemytest::Make(c, kDasher, left ? 200 : 40, y));
            if (!p || !e) return run.harness.Report("no player or enemy");
            enemytest::HoldStill(e);
            // The dash's own hits only: the touch and the instant-death
            // contact of the enemy's step (its hitbox put far above) stay out.
            Set(e, var::touch_attack, 0);
            for (const VariableRefEntry* v : {&var::y1, &var::y2}) Set(e, *v, -1000);
            Set(e, var::dir, k.dir);
            Attack(e, p->id);
            Wall(c, left ? 84 : 140, y - 8);
            Set(p, var::x, left ? 150 : 90);
            Set(p, var::y, k.laneOf >= 0 ? 60 + 60 * double(k.laneOf) : y);
            Set(p, var::player_lives, k.lives);
            Set(p, var::invincible, k.invincible);
            Set(p, var::insta_death, k.insta);
            script::SetGlobal(var::artefact_death, k.artefact, int32_t(Get(p, var::player_number)));
            l.enemy = e->id;
            l.player = p->id;
            l.lastX = Get(e, var::x);
            l.speed = Get(e, var::enemy_attack_spd) * dtr;
            l.kindSpeed = Get(e, var::enemy_attack_spd);
            l.heading = k.dir;
        }
    };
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
            if (!e || l.ended) continue;
            const double x = Get(e, var::x);
            if (!script::Eq(Get(e, var::state), game::row::EnemyAttackState)) {
                l.ended = true;
                const double dir = Get(e, var::dir);
                const double ahead = l.heading == 0 ? 1 : -1;
                l.end = "against the wall " + YesNo(Meets(e, x + ahead, Get(e, var::y)) && !Meets(e, x, Get(e, var::y))) +
                        ", state " + Num(Get(e, var::state)) + " now " +
                        Num(Get(e, var::attack_now)) + " wait " + Num(Get(e, var::attack_wait)) + " dir whole " +
                        YesNo(dir == std::floor(dir) && dir >= 0 && dir <= 360) + " creep " +
                        YesNo(std::fabs(x - l.lastX) <= std::floor(l.speed) + 1e-9);
                continue;
            }
            if (l.steps == 0)
                l.firstMoved = script::Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) &&
                               script::Eq(Get(e, var::delta_image_speed), Get(e, var::enemy_img_attack_spd));
            if (!script::Eq(std::fabs(x - l.lastX), l.speed)) l.even = false;
            ++l.steps;
            l.lastX = x;
        }
    };
    return run.Run(last + 1);
}

// The dash: the start and the first move in one step, even steps at the
// kind's speed times the frame factor, one cry; each player run into who can
// be hurt takes the kind's hit (999 under instant death), knocked back the
// opposite way of the dash, with the hit sound; at the wall the enemy creeps
// up to it and roams on a whole-number heading.
TEST(EnemyStraightDash, DashesHitsAndStopsAtTheWall) {
    const char* cry = "cries 1 (721 priority 15 loop 0 pitch -1 in the first step)";
    const char* cry2 = "cries 1 (815 priority 15 loop 0 pitch -1 in the first step)";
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
          {.name = "instant death", .lives = 5, .insta = 1, .hit = "hits own player damage 999 knock 3 fade 0.15 dir 180, hit sounds 1"},
          // The knock-back heading is the dash's plus 180, not brought back
          // under 360.
          {.name = "heading left", .lives = 5, .dir = 180, .hit = "hits own player damage 3 knock 3 fade 0.15 dir 360, hit sounds 1"}}},
        // Two players in one dasher's way are both hit, in the players'
        // order, each with the hit sound (counted on the player it was
        // played for).
        {1, 0, 1.6,
         {{.name = "two players in the way", .lives = 5,
           .hit = "hits another player damage 3 knock 3 fade 0.15 dir 180 own player damage 3 knock 3 fade 0.15 dir 180, hit sounds 1"},
          {.name = "its player in the other lane", .lives = 5, .laneOf = 0, .hit = "hits none, hit sounds 1"}}},
    };
    for (const Table& t : tables) {
        const std::string got = DashRun(t.dtr, t.difficulty, t.cases);
        for (const DashCase& k : t.cases) {
            const std::string head = std::string(k.name) + ": speed " + Num(t.speed) + ", dash sprite yes, even steps yes, ";
            const std::string tail = std::string(", ") + k.hit + ", " + end;
            const bool either = got.find(head + cry + tail) != std::string::npos || got.find(head + cry2 + tail) != std::string::npos;
            EXPECT_TRUE(either) << "dtr " << t.dtr << " " << k.name << "\n" << got;
        }
    }
}

// ---------------------------------------------------------------------------
// The roll and the burst

struct RollCase {
    const char* name;
    double playerX = 260;  // -1: the target is gone
    double dontRoll = 0;
    bool wall = false;     // a wall halfway between enemy and player
    double wallX = 0;      // where that wall stands when not halfway
    bool atStop = false;   // the player exactly at the stop distance
    bool wallLater = false;  // that wall put up right after the first shot
    const char* expected;
};

// One run at the given frame factor, a roller in each lane aiming at its
// lane's player; what each did, told at the end.
inline std::string RollRun(double dtr, const std::vector<RollCase>& cases) {
    struct Lane {
        double enemy = -1, player = -1, lastX = 0, spd = 0;
        int32_t steps = 0, rollSteps = 0, fullAt = 0, smokes = 0, sounds = 0, lastShot = -1;
        size_t seen = 0;
        bool ended = false;
        std::string first, rollEnd, shots, gaps, end;
    };
    auto lanes = std::make_shared<std::vector<Lane>>(cases.size());
    enemytest::EnemyRun run;
    int32_t players = 0;
    for (const RollCase& k : cases)
        if (k.playerX >= 0) ++players;
    run.level.players = players;
    *run.dtr = dtr;
    run.EnemiesAtRunDtr();
    run.harness.WatchScript(game::row::PlayNewSound, [lanes](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || argc < 3) return;
        for (Lane& l : *lanes)
            if (self->id == l.enemy && ScriptValue_ToReal(*args[1]) == 15 && ScriptValue_ToReal(*args[2]) == -1 &&
                script::Eq(ScriptValue_ToReal(*args[0]) == Get(self, var::sound_fire) ||
                                   ScriptValue_ToReal(*args[0]) == Get(self, var::sound_fire2), 1))
                ++l.sounds;
    });
    run.setUp = [&run, lanes, cases](int32_t, CInstance* c) {
        int32_t slot = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            Lane& l = (*lanes)[i];
            const RollCase& k = cases[i];
            const double y = 60 + 60 * double(i);
            CInstance* e = enemytest::Find(enemytest::Make(c, kRoller, 40, y));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            Set(e, var::dir, 90);
            Set(e, var::dont_roll, k.dontRoll);
            double target = GoneId(c);
            if (k.playerX >= 0) {
                CInstance* p = run.PlayerIn(slot++);
                if (!p) return run.harness.Report("no player");
                Set(p, var::x, k.atStop ? 40 + Get(e, var::enemy_stop_dist) : k.playerX);
                Set(p, var::y, y);
                target = p->id;
            }
            if (k.wall) Wall(c, k.wallX > 0 ? k.wallX : (40 + k.playerX) / 2 - 8, y - 8);
            Attack(e, target);
            l.enemy = e->id;
            l.player = target;
            l.lastX = Get(e, var::x);
            l.spd = Get(e, var::enemy_attack_spd);
            l.seen = run.harness.created.size();
        }
    };
    const int32_t last = 3 + int32_t(160 / dtr);
    run.afterStep = [&run, lanes, cases, last, dtr](int32_t frame, CInstance* c) {
        for (size_t i = 0; i < lanes->size(); ++i) {
            Lane& l = (*lanes)[i];
            CInstance* e = enemytest::Find(l.enemy);
            if (!e || l.ended) continue;
            const double x = Get(e, var::x), y = Get(e, var::y);
            ++l.steps;
            // What this step made.
            int32_t smokes = 0;
            for (; l.seen < run.harness.created.size(); ++l.seen) {
                const auto& r = run.harness.created[l.seen];
                CInstance* b = enemytest::Find(r.id);
                if (r.object == game::object::o_smoke_small && b && l.steps == 1 &&
                    std::fabs(Get(b, var::x) - x) <= 4 && std::fabs(Get(b, var::y) - y) <= 4)
                    ++smokes;
                if (r.object != kSpurBullet || !b || !script::Eq(Get(b, var::owner), l.enemy)) continue;
                l.shots += " dir " + Num(std::round(Get(b, var::dir))) + " out " +
                           Num(std::round(Get(b, var::x) - x - Get(e, var::gun_x))) +
                           (script::Eq(Get(b, var::bullet_damage), Get(e, var::enemy_damage)) &&
                                    script::Eq(Get(b, var::bullet_hit_knockoff), Get(e, var::enemy_knockoff)) &&
                                    script::Eq(Get(b, var::bullet_hit_knockoff_fade), Get(e, var::enemy_knockoff_fade))
                                ? ""
                                : " bad hit values");
                if (l.lastShot < 0 && cases[i].wallLater)
                    Wall(c, (40 + cases[i].playerX) / 2 - 8, y - 8);
                if (l.lastShot >= 0)
                    l.gaps += " " + YesNo(frame - l.lastShot == int32_t(std::ceil(Get(e, var::shot_multi_delay_time) / dtr - 1e-9)));
                l.lastShot = frame;
            }
            if (l.steps == 1) l.smokes = smokes;
            const double state = Get(e, var::state);
            if (!script::Eq(state, game::row::EnemyAttackState)) {
                l.ended = true;
                const double qf = script::QfSpeed();
                const double run5 = Get(e, var::delta_alarm, 5) + dtr;
                l.end = "state " + Num(state) + " wait " + Num(Get(e, var::attack_wait)) + " now " +
                        Num(Get(e, var::attack_now)) + " runaway " + Num(Get(e, var::runaway)) + " dir_set " +
                        Num(Get(e, var::dir_set)) + " refilled " +
                        YesNo(script::Eq(Get(e, var::shot_multi), Get(e, var::shot_multi_count))) + " roll " +
                        Num(Get(e, var::a_roll_multi)) + " shot_delay " + Num(Get(e, var::shot_delay)) +
                        (script::Eq(state, game::row::EnemyRunawayState)
                             ? " run time " + YesNo(run5 >= qf - 1e-9 && run5 <= 2 * qf + 1e-9)
                             : " dest " + Num(Get(e, var::enemy_dest)));
                continue;
            }
            const double dx = x - l.lastX;
            l.lastX = x;
            if (script::Eq(Get(e, var::sprite_index), kUncurl) && l.rollEnd.empty() && (l.rollSteps > 0 || l.steps == 1) &&
                Ne0(cases[i].dontRoll)) {
                CInstance* p = enemytest::Find(l.player);
                const double dist = p ? std::hypot(Get(p, var::x) - x, Get(p, var::y) - y) : -1;
                l.rollEnd = "uncurled within " +
                            YesNo(dist >= 0 && dist <= Get(e, var::enemy_stop_dist) + 1e-9) + " gun " +
                            Num(script::GetOf(int32_t(Get(e, var::enemy_gun)), var::visible)) + " roll " +
                            Num(Get(e, var::a_roll_multi)) + " still " + YesNo(dx == 0) + " shots " +
                            (l.shots.empty() ? "none" : "some");
            } else if (script::Eq(Get(e, var::dont_roll), 0)) {
                ++l.rollSteps;
                const double multi = Get(e, var::a_roll_multi);
                if (l.rollSteps == 1)
                    l.first = "first " + Num(multi) + " moved " + Num(std::round(dx / (l.spd * dtr) * 1e6) / 1e6) + " curled " +
                              YesNo(script::Eq(Get(e, var::sprite_index), kCurlUp)) + ",";
                if (l.fullAt == 0 && script::Eq(multi, 1)) l.fullAt = l.rollSteps;
            }
        }
        if (frame == last)
            for (size_t i = 0; i < cases.size(); ++i) {
                const Lane& l = (*lanes)[i];
                run.harness.Report(std::string(cases[i].name) + ": smokes " + std::to_string(l.smokes) + ", " +
                                   l.first + (l.first.empty() ? ""
                                    : l.fullAt ? " full at " + std::to_string(l.fullAt) + ", " : " never full, ") +
                                   (l.rollEnd.empty() ? "" : l.rollEnd + ", ") + "shots" +
                                   (l.shots.empty() ? " none" : l.shots) + ", gaps" + l.gaps + ", fire sounds " +
                                   std::to_string(l.sounds) + ", " + (l.ended ? l.end : "still attacking"));
            }
    };
    return run.Run(last + 1);
}

// The steps until the roll's factor reaches 1 from 0.05 at the frame factor.
inline int32_t FullAt(double dtr) {
    double m = 0.05;
    int32_t n = 0;
    while (m < 1 - 1e-5) {
        m = std::min(1.0, m * std::pow(1.15, dtr));
        ++n;
    }
    return n;
}

// A far target is rolled at, speeding up by 1.15 per step from 0.05, until it
// is within the stop distance; the enemy uncurls without shooting, then fires
// its burst at the target's direction from 7 px out, a shot per gap, with a
// sound each, and runs off with the gun cooling. A close target is shot at
// at once (the first shot along the gun's angle as it was); one behind a
// wall makes the enemy give up; a target gone drops the
// attack and the enemy roams with none.
TEST(EnemyRollAndShoot, RollsShootsAndRunsOff) {
    for (const double dtr : {1.0, 2.0}) {
        const double first = 0.05 * std::pow(1.15, dtr);
        const std::string roll = "first " + Num(first) + " moved " + Num(first) + " curled yes, full at " +
                                 std::to_string(FullAt(dtr)) + ", uncurled within yes gun 1 roll 0.05 still yes shots none, ";
        const std::string burst = "shots dir 0 out 7 dir 0 out 7, gaps yes, fire sounds 2, ";
        // Shots follow the gun as the previous step left it: an enemy that
        // shoots at once fires its first along the gun's resting angle.
        const std::string atOnce = "shots dir 180 out -7 dir 0 out 7, gaps yes, fire sounds 2, ";
        const std::string ran = "state 618 wait 1 now 0 runaway 1 dir_set 1 refilled yes roll 0.05 ";
        const std::vector<RollCase> cases = {
            {.name = "far target", .expected = ""},
            {.name = "close target", .playerX = 80, .dontRoll = 1, .expected = ""},
            {.name = "behind a wall", .playerX = 200, .dontRoll = 1, .wall = true, .expected = ""},
            {.name = "gone target", .playerX = -1, .expected = ""},
        };
        const std::string expected = "far target: smokes in range, " + roll + burst + ran + "shot_delay 1 run time yes\n" +
                                     "close target: smokes 0, " + atOnce + ran + "shot_delay 1 run time yes\n" +
                                     "behind a wall: smokes 0, shots none, gaps, fire sounds 0, " + ran +
                                     "shot_delay 0 run time yes\n" +
                                     "gone target: smokes 0, shots none, gaps, fire sounds 0, state 616 wait 1 now 0 "
                                     "runaway 0 dir_set 0 refilled yes roll 0.05 shot_delay 0 dest -1\n";
        std::string got = RollRun(dtr, cases);
        // The start's puffs are an engine draw of 2 to 4.
        for (const char* n : {"2", "3", "4"}) {
            const std::string from = std::string("far target: smokes ") + n + ",";
            if (const size_t at = got.find(from); at != std::string::npos)
                got.replace(at, from.size(), "far target: smokes in range,");
        }
        EXPECT_EQ(got, expected) << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// Pauses, hits and the next attack

// A paused frame holds both attacks where they are; a hit hands either enemy
// to the hit state with its attack dropped, and once the hit is over the next
// attack starts afresh: the roller curls up and speeds up from 0.05 again,
// the dasher cries and dashes again. (The roller's hit ends in the run-away
// state with no run-away time, which hands it on to roaming at once.)
TEST(EnemyRollAndDash, PausedHitAndAttackingAgain) {
    struct Lane {
        double kind, enemy = -1, lastX = 0, lastMulti = 0;
        int32_t phase = 0, hitFrame = 0, cries = 0;
        std::string log{};
    };
    auto lanes = std::make_shared<std::vector<Lane>>(std::vector<Lane>{{.kind = kRoller}, {.kind = kDasher}});
    constexpr int32_t kPauseFrom = 6, kPauseTo = 8, kHitAt = 12, kLast = 120;
    enemytest::EnemyRun run;
    run.level.players = 2;
    run.EnemiesAtRunDtr();
    run.harness.WatchScript(game::row::PlaySound, [lanes](CInstance* self, CInstance*, int, ScriptValue**) {
        for (Lane& l : *lanes)
            if (self && self->id == l.enemy) ++l.cries;
    });
    run.setUp = [&run, lanes](int32_t, CInstance* c) {
        for (size_t i = 0; i < lanes->size(); ++i) {
            Lane& l = (*lanes)[i];
            CInstance* p = run.PlayerIn(int32_t(i));
            const double y = 80 + 80 * double(i);
            CInstance* e = enemytest::Find(enemytest::Make(c, l.kind, 40, y));
            if (!p || !e) return run.harness.Report("no player or enemy");
            enemytest::HoldStill(e);
            Set(e, var::touch_attack, 0);
            Set(e, var::dir, 0);
            Set(p, var::x, 300);
            Set(p, var::y, y);
            Attack(e, p->id);
            l.enemy = e->id;
            l.lastX = Get(e, var::x);
        }
    };
    run.beforeStep = [](int32_t frame, CInstance*) {
        script::SetGlobal(var::paused, frame >= kPauseFrom && frame <= kPauseTo ? 1 : 0);
    };
    run.afterStep = [&run, lanes](int32_t frame, CInstance* c) {
        for (Lane& l : *lanes) {
            CInstance* e = enemytest::Find(l.enemy);
            if (!e) continue;
            const std::string name = l.kind == kRoller ? "roller" : "dasher";
            const double x = Get(e, var::x), multi = Get(e, var::a_roll_multi);
            const double state = Get(e, var::state);
            if (frame >= kPauseFrom && frame <= kPauseTo && (x != l.lastX || multi != l.lastMulti))
                l.log += " moved while paused";
            if (frame == kPauseTo + 1)
                l.log += std::string(" after the pause ") + (x != l.lastX ? "moving" : "still");
            if (frame == kHitAt && l.phase == 0) {
                script::Value r;
                script::Script(c, c, r, game::row::HitEnemy, double(e->id), 1, 0, 0, 0, 1, -4);
                l.log += " hit: state " + Num(Get(e, var::state));
                l.phase = 1;
            } else if (l.phase == 1 && frame == kHitAt + 1) {
                l.log += " then wait " + Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now));
                if (l.kind == kRoller)
                    l.log += " gun " + Num(script::GetOf(int32_t(Get(e, var::enemy_gun)), var::visible));
            } else if (l.phase == 1 && !script::Eq(state, game::row::EnemyHitState)) {
                l.log += ", hit over: state " + Num(state);
                if (l.kind == kRoller)
                    l.log += " roll " + Num(multi) + " refilled " +
                             YesNo(script::Eq(Get(e, var::shot_multi), Get(e, var::shot_multi_count)));
                // Back to the attack as the go-to-player state sends it: a far
                // target makes the roller roll.
                Set(e, var::dont_roll, 0);
                Attack(e, Get(e, var::enemy_dest));
                l.phase = 2;
                l.cries = 0;
            } else if (l.phase == 2) {
                const bool inAttack = script::Eq(state, game::row::EnemyAttackState);
                if (l.kind == kRoller)
                    l.log += ", again: " + std::string(inAttack ? "attacking" : "not attacking") + " curled " +
                             YesNo(script::Eq(Get(e, var::sprite_index), kCurlUp)) + " roll " + Num(multi);
                else
                    l.log += ", again: " + std::string(inAttack ? "attacking" : "not attacking") + " dash " +
                             YesNo(script::Eq(Get(e, var::sprite_index), Get(e, var::attack_go))) + " moved " +
                             YesNo(x > l.lastX) + " cries " + std::to_string(l.cries);
                l.phase = 3;
            }
            l.lastX = x;
            l.lastMulti = multi;
        }
        if (frame == kLast)
            for (const Lane& l : *lanes) run.harness.Report((l.kind == kRoller ? "roller:" : "dasher:") + l.log);
    };
    const std::string roll = Num(0.05 * 1.15);
    EXPECT_EQ(run.Run(kLast + 1),
              "roller: after the pause moving hit: state 620 then wait 1 now 0 gun 0, hit over: state 616 roll 0.05 "
              "refilled yes, again: attacking curled yes roll " + roll + "\n"
              "dasher: after the pause moving hit: state 620 then wait 1 now 0, hit over: state 616, again: "
              "attacking dash yes moved yes cries 1\n");
}

// The roll's edges: a target exactly at the stop distance ends the roll in
// its first step without a move; a wall ahead ends it short of the target,
// and the hidden target then makes the enemy give up; a target hidden after
// the first shot ends the burst early, without the gun's cool-down.
TEST(EnemyRollAndShoot, StopsAtTheDistanceOrTheWallAndGivesUpUnseen) {
    const std::vector<RollCase> cases = {
        {.name = "at the stop distance", .atStop = true, .expected = ""},
        {.name = "wall ahead", .playerX = 300, .wall = true, .wallX = 70, .expected = ""},
        {.name = "hidden after a shot", .playerX = 80, .dontRoll = 1, .wallLater = true, .expected = ""},
    };
    std::string got = RollRun(1, cases);
    for (const char* n : {"2", "3", "4"})
        for (const char* name : {"at the stop distance", "wall ahead"}) {
            const std::string from = std::string(name) + ": smokes " + n + ",";
            if (const size_t at = got.find(from); at != std::string::npos)
                got.replace(at, from.size(), std::string(name) + ": smokes in range,");
        }
    const std::string ran = "state 618 wait 1 now 0 runaway 1 dir_set 1 refilled yes roll 0.05 shot_delay 0 run time yes\n";
    EXPECT_EQ(got, "at the stop distance: smokes in range, uncurled within yes gun 1 roll 0.05 still yes shots none, "
                   "shots dir 0 out 7 dir 0 out 7, gaps yes, fire sounds 2, state 618 wait 1 now 0 runaway 1 dir_set 1 "
                   "refilled yes roll 0.05 shot_delay 1 run time yes\n"
                   "wall ahead: smokes in range, first 0.0575 moved 0.0575 curled yes, never full, uncurled within no "
                   "gun 1 roll 0.05 still yes shots none, shots none, gaps, fire sounds 0, " + ran +
                   "hidden after a shot: smokes 0, shots dir 180 out -7, gaps, fire sounds 1, " + ran);
}

// ---------------------------------------------------------------------------
// The grumble on giving up

// The engine's irandom in the child: the roll of 0 to 99 answers the test's
// number, the grumble's pick of 0 to 2 answers 1, any other bound 0.
inline double g_grumbleRoll = 0;
inline void FedIrandom(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const double bound = argc > 0 ? ScriptValue_ToReal(args[0]) : -1;
    result.Free();
    result.InitUnset();
    result.SetReal(bound == 99 ? g_grumbleRoll : bound == 2 ? 1 : 0);
}

// An enemy giving up grumbles on a roll below 10 of 100, and only while it
// shows no bubble: the picked grumble sound at priority 12, a bubble over it
// for the picked time.
TEST(EnemyRollAndShoot, GrumblesOnGivingUpOneTimeInTen) {
    struct Case {
        const char* name;
        double roll;
        bool bubbleShown;
        const char* expected;
    };
    const Case cases[] = {
        {"roll 9", 9, false, "sounds mumble 1 priority 12 pitch -1, bubble above yes depth yes time yes"},
        {"roll 10", 10, false, "sounds none, no bubble"},
        {"roll 0 with a bubble shown", 0, true, "sounds none, no bubble"},
    };
    enemytest::EnemyRun run;
    run.level.players = 1;
    auto sounds = std::make_shared<std::string>();
    run.harness.WatchScript(game::row::PlayNewSound, [sounds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || argc < 3 || self->objectIndex != enemytest::kEnemy) return;
        std::string which = Num(ScriptValue_ToReal(*args[0]));
        for (int32_t m = 0; m < 3; ++m)
            if (ScriptValue_ToReal(*args[0]) == Get(self, var::sound_mumble, m)) which = "mumble " + std::to_string(m);
        *sounds += " " + which + " priority " + Num(ScriptValue_ToReal(*args[1])) + " pitch " +
                   Num(ScriptValue_ToReal(*args[2]));
    });
    run.setUp = [&run, &cases, sounds](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        BuiltinRoutine original = nullptr;
        controllerstep::Replace("irandom", FedIrandom, &original);
        double y = 60;
        for (const Case& k : cases) {
            CInstance* e = enemytest::Find(enemytest::Make(c, kRoller, 40, y));
            if (!e) continue;
            enemytest::HoldStill(e);
            Set(p, var::x, 200);
            Set(p, var::y, y);
            Wall(c, 112, y - 8);
            Attack(e, p->id);
            Set(e, var::dont_roll, 1);
            const double shown = 12345;
            Set(e, var::mumble_bubble, k.bubbleShown ? shown : -1);
            sounds->clear();
            g_grumbleRoll = k.roll;
            script::SetGlobal(var::dtr, 1);
            script::Value r;
            script::Script(e, e, r, game::row::EnemyAttackState);
            std::string line = std::string(k.name) + ": sounds" + (sounds->empty() ? " none" : *sounds) + ", ";
            const double bubble = Get(e, var::mumble_bubble);
            CInstance* b = bubble != shown && bubble != -1 ? enemytest::Find(bubble) : nullptr;
            if (!b) {
                line += "no bubble";
            } else {
                const double time = std::round(script::QfSpeed() * Get(e, var::mumble_time, 1));
                line += "bubble above " +
                        YesNo(Get(b, var::x) == Get(e, var::x) &&
                              Get(b, var::y) == Get(e, var::y) - Get(e, var::mumble_dist)) +
                        " depth " + YesNo(Get(b, var::depth) == Get(e, var::depth) - 1) + " time " +
                        YesNo(Get(b, var::delta_alarm, 0) == time);
            }
            run.harness.Report(line);
            Set(e, var::mumble_bubble, -1);
            y += 60;
        }
        controllerstep::Replace("irandom", original);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

}  // namespace enemy_attacks_rolls
