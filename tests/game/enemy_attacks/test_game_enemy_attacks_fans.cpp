// Enemy attacks: surfacing, the ring spray and the laser. Real enemies of the
// kinds, made by the creation protocol in a running level with a player, are
// sent into their attack as the movement states send them (target, attack
// state, attack_wait 1) and followed frame by frame through the real alarms,
// animation end and hit state; what the attack makes is read off the
// instances it created.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_fans {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kFrogProjectile = game::object::o_inv_frog_projectile;
constexpr int32_t kPuffusBullet = game::object::o_puffus_bullet;
constexpr int32_t kPeepLaser = game::object::o_peep_laser;
constexpr int32_t kMumbleBubble = game::object::o_enemy_mumble_bubble;
constexpr double kSurfacing = game::sprite::s_surface_and_fan_surfacing,
                 kBurrowing = game::sprite::s_surface_and_fan_burrowing;

// The engine's heading from one point to another, in [0, 360).
inline double Toward(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / M_PI;
    if (d < 0) d += 360;
    return d;
}

// A heading relative to another, in [0, 360), rounded to 0.01.
inline std::string Rel(double a, double from) {
    double d = std::fmod(a - from, 360);
    if (d < 0) d += 360;
    d = std::round(d * 100) / 100;
    if (d >= 360) d -= 360;
    return Num(d);
}

// One attacking enemy of the run, with what the test wants it to start with.
struct Attacker {
    std::string name;
    double kind, x, y;
    std::function<void(CInstance*)> prepare;  // after it was sent in
    double id = -1;
    double startAim = 0;  // the heading from 9 px above it to its target when it went in
};

// A level with one player in which each attacker goes into its attack in
// the first frame the level runs (frame 3).
struct AttackRun : enemytest::EnemyRun {
    std::vector<Attacker> attackers;
    double difficulty = 0;
    // Called at the start of every later frame with the attacker's index,
    // what it left after the last frame, and the frame number.
    std::function<void(size_t, CInstance*, int32_t)> watch;

    explicit AttackRun(double frameFactor) {
        *dtr = frameFactor;
        EnemiesAtRunDtr();
        setUp = [this](int32_t, CInstance* c) {
            script::SetGlobal(var::difficulty, difficulty);
            CInstance* p = PlayerIn(0);
            if (!p) return harness.Report("no player");
            for (Attacker& a : attackers) {
                a.id = enemytest::Make(c, a.kind, a.x, a.y);
                CInstance* e = enemytest::Find(a.id);
                if (!e) return harness.Report("no enemy " + a.name);
                enemytest::HoldStill(e);
                Set(e, var::enemy_dest, p->id);
                Set(e, var::state, game::row::EnemyAttackState);
                Set(e, var::attack_wait, 1);
                a.startAim = Toward(Get(e, var::x), Get(e, var::y) - 9, Get(p, var::x), Get(p, var::y));
                if (a.prepare) a.prepare(e);
            }
        };
        beforeStep = [this](int32_t frame, CInstance*) {
            if (frame <= enterFrame || !watch) return;
            for (size_t i = 0; i < attackers.size(); ++i) watch(i, enemytest::Find(attackers[i].id), frame);
        };
    }
    std::string Name(size_t i) const { return attackers[i].name; }
    // Instances of `object` the attacker made in the last frame.
    std::vector<CInstance*> MadeBy(size_t i, int32_t object, int32_t frame) {
        std::vector<CInstance*> out;
        for (const gameharness::InstanceRecord& r : harness.created) {
            if (r.object != object || r.frame != frame - 1) continue;
            CInstance* b = InstanceHash::Find(r.id);
            if (b && script::Eq(Get(b, var::owner), attackers[i].id)) out.push_back(b);
        }
        return out;
    }
};

// A target that is gone: an instance made and destroyed at once.
inline double GoneInstance(CInstance* e) {
    const double id = script::BuiltinReal(e, e, game::builtin::instance_create_depth, 0, 0, 0, kMumbleBubble);
    if (CInstance* i = enemytest::Find(id)) {
        script::Value r;
        script::Builtin(i, i, r, game::builtin::instance_destroy);
    }
    return id;
}

// --- Laser ------------------------------------------------------------------

// The beam is aimed from 9 px above the enemy at where the target stood when
// the wind-up began, comes on when the wind-up's time minus the factor would
// reach 0, holds for 1.1 s and goes off with the enemy running away. A target
// that moved keeps nothing of the beam; a vanished one ends the attack; a
// hit while the beam is on tells it to go (the beam ends itself in its
// step after disappear is set, and nothing else ends it, so it is gone a
// step later).
TEST(EnemyAttackLaser, WindUpBeamAndRunAwayByTheFactor) {
    struct Case {
        double dtr;
        const char* expected;
    };
    static const Case cases[] = {
        {1,
         "steady: wind-up sprite attack_nr stage 0 now 1\n"
         "gone: roams, target -1, attack_wait 1 now 0, beams 0\n"
         "steady: beam on after step 12: 1 beam, dir off the first aim 0, at (0,-9) depth -500, sound 1\n"
         "hit: beam on after step 12: 1 beam, dir off the first aim 0, at (0,-9) depth -500, sound 1\n"
         "hit: hit at step 14: beam disappear gone, attack_wait 1 now 0 state 620\n"
         "steady: beam off after step 78: state 618 runaway 1 alarm5 72 sprite walk beam disappear gone laser -4\n"},
        {2,
         "steady: wind-up sprite attack_nr stage 0 now 1\n"
         "gone: roams, target -1, attack_wait 1 now 0, beams 0\n"
         "steady: beam on after step 6: 1 beam, dir off the first aim 0, at (0,-9) depth -500, sound 1\n"
         "hit: beam on after step 6: 1 beam, dir off the first aim 0, at (0,-9) depth -500, sound 1\n"
         "hit: hit at step 8: beam disappear gone, attack_wait 1 now 0 state 620\n"
         "steady: beam off after step 39: state 618 runaway 1 alarm5 72 sprite walk beam disappear gone laser -4\n"},
    };
    for (const Case& k : cases) {
        AttackRun run(k.dtr);
        run.attackers = {{"steady", 25, 120, 60, nullptr}, {"hit", 25, 120, 200, nullptr},
                         {"gone", 25, 360, 60, [](CInstance* e) { Set(e, var::enemy_dest, GoneInstance(e)); }}};
        struct Seen {
            double stage = 0, state = 0, beam = -4, aim = 0;
            int32_t onFrame = 0;
            bool reported = false;
        };
        auto seen = std::make_shared<std::vector<Seen>>(3);
        run.watch = [&run, seen](size_t i, CInstance* e, int32_t frame) {
            Seen& s = (*seen)[i];
            if (!e) return;
            CInstance* p = run.PlayerIn(0);
            const int32_t steps = frame - run.enterFrame;
            if (steps == 1) {
                s.aim = run.attackers[i].startAim;
                if (i == 0)
                    run.harness.Report(run.Name(i) + ": wind-up sprite " +
                                       (script::Eq(Get(e, var::sprite_index), Get(e, var::attack_nr)) ? "attack_nr" : "?") +
                                       " stage " + Num(Get(e, var::stage)) + " now " + Num(Get(e, var::attack_now)));
                // The target steps aside: the beam must not follow.
                if (p && i == 0) Set(p, var::y, Get(p, var::y) + 30);
            }
            if (i == 2 && !s.reported && !script::Eq(Get(e, var::state), game::row::EnemyAttackState)) {
                s.reported = true;
                int32_t beams = 0;
                for (const gameharness::InstanceRecord& r : run.harness.created) beams += r.object == kPeepLaser;
                run.harness.Report(run.Name(i) + ": " +
                                   (script::Eq(Get(e, var::state), game::row::EnemyRoamState) ? "roams" : "state ?") +
                                   ", target " + Num(Get(e, var::enemy_dest)) + ", attack_wait " +
                                   Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)) +
                                   ", beams " + std::to_string(beams));
                return;
            }
            if (i == 2) return;
            const double stage = Get(e, var::stage);
            if (script::Eq(stage, 1) && !script::Eq(s.stage, 1)) {
                const std::vector<CInstance*> beams = run.MadeBy(i, kPeepLaser, frame);
                std::string text = run.Name(i) + ": beam on after step " + std::to_string(steps) + ": " +
                                   std::to_string(beams.size()) + " beam";
                if (!beams.empty()) {
                    CInstance* b = beams[0];
                    s.beam = b->id;
                    text += ", dir off the first aim " + Rel(Get(b, var::dir), s.aim) + ", at (" +
                            Num(Get(b, var::x) - Get(e, var::x)) + "," + Num(Get(b, var::y) - Get(e, var::y)) +
                            ") depth " + Num(Get(b, var::depth)) + ", sound " +
                            Num(script::GetOf(static_cast<int32_t>(Get(e, var::laser_sound)), var::loop_volume));
                }
                run.harness.Report(text);
                s.onFrame = frame;
            }
            // The second enemy is hit two steps into its beam, as the combat
            // rules hit an unarmoured enemy.
            if (i == 1 && s.onFrame && frame == s.onFrame + 2) {
                Set(e, var::state, game::row::EnemyHitState);
                Set(e, var::hit_frame_first, 1);
            }
            if (i == 1 && s.onFrame && frame == s.onFrame + 3) {
                CInstance* b = enemytest::Find(s.beam);
                run.harness.Report(run.Name(i) + ": hit at step " + std::to_string(steps - 1) + ": beam disappear " +
                                   (b ? Num(Get(b, var::disappear)) : std::string("gone")) + ", attack_wait " +
                                   Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)) +
                                   " state " + Num(Get(e, var::state)));
            }
            if (i == 0 && script::Eq(s.stage, 1) && script::Eq(Get(e, var::state), game::row::EnemyRunawayState) &&
                !s.reported) {
                s.reported = true;
                CInstance* b = enemytest::Find(s.beam);
                run.harness.Report(run.Name(i) + ": beam off after step " + std::to_string(steps) + ": state " +
                                   Num(Get(e, var::state)) + " runaway " + Num(Get(e, var::runaway)) + " alarm5 " +
                                   Num(Get(e, var::delta_alarm, 5) + *run.dtr) + " sprite " +
                                   (script::Eq(Get(e, var::sprite_index), Get(e, var::walk)) ? "walk" : "?") +
                                   " beam disappear " + (b ? Num(Get(b, var::disappear)) : std::string("gone")) +
                                   " laser " + Num(Get(e, var::peep_laser)));
            }
            s.stage = stage;
        };
        EXPECT_EQ(run.Run(90), k.expected) << "dtr " << k.dtr;
    }
}

// --- Ring spray -------------------------------------------------------------

// After its aim the enemy fires twelve shots, one each time Alarm 9 lets it,
// the first a quarter turn to the chosen side of the target and each next 30
// degrees further against that side, every one along the gun 9 px out from
// its pivot; then it reloads and runs away. An attack begun while the gun
// reloads fires nothing and leaves in its first step; a vanished target ends
// the attack before it aims.
TEST(EnemyAttackRingSpray, TwelveShotsAroundTheCircleThenReload) {
    struct Case {
        double dtr;
        const char* expected;
    };
    static const Case cases[] = {
        {1,
         "reloading: left in step 1: state 618 runaway 1 alarm5 60 attack_wait 1 shots 0\n"
         "gone: roams, target -1, attack_wait 1, shots 0, gun visible 1\n"
         "full: first shot in step 13, turned 90 60 30 0 330 300 270 240 210 180 150 120, gaps 6 6 6 6 6 6 6 6 6 6 6, "
         "from the gun 9 9 9 9 9 9 9 9 9 9 9 9, damage 1 knock 2.3 fade 0.15\n"
         "full: burst over: state 618 runaway 1 alarm5 60 shot_delay 1 alarm8 120 alarm9 -1 shot_multi 12 set_deg 1 "
         "attack_wait 1 now 0\n"},
        {2,
         "reloading: left in step 1: state 618 runaway 1 alarm5 60 attack_wait 1 shots 0\n"
         "gone: roams, target -1, attack_wait 1, shots 0, gun visible 1\n"
         "full: first shot in step 7, turned 90 60 30 0 330 300 270 240 210 180 150 120, gaps 3 3 3 3 3 3 3 3 3 3 3, "
         "from the gun 9 9 9 9 9 9 9 9 9 9 9 9, damage 1 knock 2.3 fade 0.15\n"
         "full: burst over: state 618 runaway 1 alarm5 60 shot_delay 1 alarm8 120 alarm9 -1 shot_multi 12 set_deg 1 "
         "attack_wait 1 now 0\n"},
    };
    for (const Case& k : cases) {
        AttackRun run(k.dtr);
        run.attackers = {{"full", 10, 120, 60, nullptr},
                         {"reloading", 10, 120, 200,
                          [](CInstance* e) {
                              Set(e, var::shot_delay, 1);
                              Set(e, var::delta_alarm, 1000, 8);
                          }},
                         {"gone", 10, 360, 60, [](CInstance* e) { Set(e, var::enemy_dest, GoneInstance(e)); }}};
        struct Seen {
            std::string turned, gaps, out, values;
            int32_t first = 0, last = 0, shots = 0;
            bool done = false;
        };
        auto seen = std::make_shared<std::vector<Seen>>(3);
        run.watch = [&run, seen](size_t i, CInstance* e, int32_t frame) {
            Seen& s = (*seen)[i];
            if (!e || s.done) return;
            const int32_t steps = frame - run.enterFrame;
            const std::vector<CInstance*> shots = run.MadeBy(i, kPuffusBullet, frame);
            s.shots += int32_t(shots.size());
            const bool attacking = script::Eq(Get(e, var::state), game::row::EnemyAttackState);
            if (i == 1 && !attacking) {
                s.done = true;
                run.harness.Report(run.Name(i) + ": left in step " + std::to_string(steps) + ": state " +
                                   Num(Get(e, var::state)) + " runaway " + Num(Get(e, var::runaway)) + " alarm5 " +
                                   Num(Get(e, var::delta_alarm, 5) + *run.dtr) + " attack_wait " +
                                   Num(Get(e, var::attack_wait)) + " shots " + std::to_string(s.shots));
                return;
            }
            if (i == 2 && !attacking) {
                s.done = true;
                run.harness.Report(run.Name(i) + ": " +
                                   (script::Eq(Get(e, var::state), game::row::EnemyRoamState) ? "roams" : "state ?") +
                                   ", target " + Num(Get(e, var::enemy_dest)) + ", attack_wait " +
                                   Num(Get(e, var::attack_wait)) + ", shots " + std::to_string(s.shots) +
                                   ", gun visible " + Num(script::GetOf(int32_t(Get(e, var::enemy_gun)), var::visible)));
                return;
            }
            if (i != 0) return;
            CInstance* p = run.PlayerIn(0);
            const double aim = p ? Toward(Get(e, var::x), Get(e, var::y), Get(p, var::x), Get(p, var::y)) : 0;
            const double side = Get(e, var::deg_dir);
            for (CInstance* b : shots) {
                const double h = Get(b, var::dir);
                s.turned += (s.turned.empty() ? "" : " ") + Rel(aim + (h - aim) * side, aim);
                if (s.first) s.gaps += (s.gaps.empty() ? "" : " ") + std::to_string(steps - s.last);
                else s.first = steps;
                s.last = steps;
                const double gx = Get(e, var::x) + Get(e, var::gun_x), gy = Get(e, var::y) + Get(e, var::gun_y);
                s.out += (s.out.empty() ? "" : " ") +
                         Num(std::round(std::hypot(Get(b, var::x) - gx, Get(b, var::y) - gy) * 100) / 100);
                if (s.values.empty())
                    s.values = "damage " + Num(Get(b, var::bullet_damage)) + " knock " +
                               Num(Get(b, var::bullet_hit_knockoff)) + " fade " +
                               Num(Get(b, var::bullet_hit_knockoff_fade));
            }
            if (!attacking) {
                s.done = true;
                run.harness.Report(run.Name(i) + ": first shot in step " + std::to_string(s.first) + ", turned " +
                                   s.turned + ", gaps " + s.gaps + ", from the gun " + s.out + ", " + s.values);
                run.harness.Report(
                    run.Name(i) + ": burst over: state " + Num(Get(e, var::state)) + " runaway " +
                    Num(Get(e, var::runaway)) + " alarm5 " + Num(Get(e, var::delta_alarm, 5) + *run.dtr) +
                    " shot_delay " + Num(Get(e, var::shot_delay)) + " alarm8 " +
                    Num(Get(e, var::delta_alarm, 8) + *run.dtr) + " alarm9 " + Num(Get(e, var::delta_alarm, 9)) +
                    " shot_multi " + Num(Get(e, var::shot_multi)) + " set_deg " + Num(Get(e, var::set_deg)) +
                    " attack_wait " + Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)));
            }
        };
        EXPECT_EQ(run.Run(100), k.expected) << "dtr " << k.dtr;
    }
}

// --- Surface and fan --------------------------------------------------------

inline std::string PoseOf(CInstance* e) {
    const double sprite = Get(e, var::sprite_index);
    if (script::Eq(sprite, kSurfacing)) return "surfacing";
    if (script::Eq(sprite, kBurrowing)) return "burrowing";
    if (script::Eq(sprite, Get(e, var::attack_nr))) return "aiming";
    if (script::Eq(sprite, Get(e, var::attack_go))) return "firing";
    if (script::Eq(sprite, Get(e, var::idle))) return "idle";
    return Num(sprite);
}

// The enemy surfaces while its shadow grows by a fifth a frame, holds its aim
// for its wind-up (a fifth of it at difficulty 2), fires one uncentred fan of
// three at where the target stands then, idles a second, burrows while the
// shadow shrinks, and runs away hidden. A vanished target ends the attack
// before it shows itself.
TEST(EnemyAttackSurfaceAndFan, SurfacesFiresOneFanAndBurrows) {
    struct Case {
        double dtr, difficulty;
        const char* expected;
    };
    static const Case cases[] = {
        {1, 0,
         "diving: step 1: surfacing visible 1 shadow 1 scale 1\n"
         "gone: roams, target -1, visible 0, shots 0\n"
         "diving: step 21: aiming\n"
         "diving: step 80: firing\n"
         "diving: fan in step 81: 340 353.33 6.67 off the aim then, 3 px out, damage 2 knock 2 fade 0.15\n"
         "diving: step 120: idle\n"
         "diving: step 180: burrowing\n"
         "diving: step 200: runaway visible 0 shadow 0 alarm5 120 stage 0 attack_wait 1, fans 1\n"
         "diving: shadow surfacing 1 0.06 0.12 0.18 0.24 0.3 0.36 0.42 0.48 0.54 0.6 0.66 0.72 0.78 0.84 0.9 0.96, "
         "burrowing 0.94 0.88 0.82 0.76 0.7 0.64 0.58 0.52 0.46 0.4 0.34 0.28 0.22 0.16 0.1 0.04\n"},
        {2, 0,
         "diving: step 1: surfacing visible 1 shadow 1 scale 1\n"
         "gone: roams, target -1, visible 0, shots 0\n"
         "diving: step 12: aiming\n"
         "diving: step 41: firing\n"
         "diving: fan in step 42: 340 353.33 6.67 off the aim then, 3 px out, damage 2 knock 2 fade 0.15\n"
         "diving: step 61: idle\n"
         "diving: step 91: burrowing\n"
         "diving: step 102: runaway visible 0 shadow 0 alarm5 120 stage 0 attack_wait 1, fans 1\n"
         "diving: shadow surfacing 1 0.12 0.24 0.36 0.48 0.6 0.72 0.84 0.96, "
         "burrowing 0.88 0.76 0.64 0.52 0.4 0.28 0.16 0.04\n"},
        // At difficulty 2 only the aim is shorter: a fifth of a second.
        {1, 2,
         "diving: step 1: surfacing visible 1 shadow 1 scale 1\n"
         "gone: roams, target -1, visible 0, shots 0\n"
         "diving: step 21: aiming\n"
         "diving: step 32: firing\n"
         "diving: fan in step 33: 340 353.33 6.67 off the aim then, 3 px out, damage 2 knock 2 fade 0.15\n"
         "diving: step 72: idle\n"
         "diving: step 132: burrowing\n"
         "diving: step 152: runaway visible 0 shadow 0 alarm5 120 stage 0 attack_wait 1, fans 1\n"
         "diving: shadow surfacing 1 0.06 0.12 0.18 0.24 0.3 0.36 0.42 0.48 0.54 0.6 0.66 0.72 0.78 0.84 0.9 0.96, "
         "burrowing 0.94 0.88 0.82 0.76 0.7 0.64 0.58 0.52 0.46 0.4 0.34 0.28 0.22 0.16 0.1 0.04\n"},
    };
    for (const Case& k : cases) {
        AttackRun run(k.dtr);
        run.difficulty = k.difficulty;
        run.attackers = {{"diving", 8, 120, 60, nullptr},
                         {"gone", 8, 360, 60, [](CInstance* e) { Set(e, var::enemy_dest, GoneInstance(e)); }}};
        struct Seen {
            std::string pose, growing, shrinking;
            int32_t fans = 0, shots = 0;
            double lastScale = -1;
            bool done = false;
        };
        auto seen = std::make_shared<std::vector<Seen>>(2);
        run.watch = [&run, seen](size_t i, CInstance* e, int32_t frame) {
            Seen& s = (*seen)[i];
            if (!e || s.done) return;
            const int32_t steps = frame - run.enterFrame;
            const std::vector<CInstance*> shots = run.MadeBy(i, kFrogProjectile, frame);
            s.shots += int32_t(shots.size());
            CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
            const bool attacking = script::Eq(Get(e, var::state), game::row::EnemyAttackState);
            if (i == 1) {
                if (attacking) return;
                s.done = true;
                run.harness.Report(run.Name(i) + ": " +
                                   (script::Eq(Get(e, var::state), game::row::EnemyRoamState) ? "roams" : "state ?") +
                                   ", target " + Num(Get(e, var::enemy_dest)) + ", visible " +
                                   Num(Get(e, var::visible)) + ", shots " + std::to_string(s.shots));
                return;
            }
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            if (!shots.empty()) {
                ++s.fans;
                const double aim = Toward(Get(e, var::x), Get(e, var::y), Get(p, var::x), Get(p, var::y));
                std::string text = run.Name(i) + ": fan in step " + std::to_string(steps) + ":";
                for (CInstance* b : shots) text += " " + Rel(Get(b, var::dir), aim);
                CInstance* b = shots[0];
                text += " off the aim then, " +
                        Num(std::round(std::hypot(Get(b, var::x) - Get(e, var::x), Get(b, var::y) - Get(e, var::y)) * 100) /
                            100) +
                        " px out, damage " + Num(Get(b, var::bullet_damage)) + " knock " +
                        Num(Get(b, var::bullet_hit_knockoff)) + " fade " + Num(Get(b, var::bullet_hit_knockoff_fade));
                run.harness.Report(text);
            }
            if (!attacking) {
                s.done = true;
                run.harness.Report(run.Name(i) + ": step " + std::to_string(steps) + ": " +
                                   (script::Eq(Get(e, var::state), game::row::EnemyRunawayState) ? "runaway" : "state ?") +
                                   " visible " + Num(Get(e, var::visible)) + " shadow " +
                                   (shadow ? Num(Get(shadow, var::visible)) : std::string("none")) + " alarm5 " +
                                   Num(Get(e, var::delta_alarm, 5) + *run.dtr) + " stage " + Num(Get(e, var::stage)) +
                                   " attack_wait " + Num(Get(e, var::attack_wait)) + ", fans " + std::to_string(s.fans));
                run.harness.Report(run.Name(i) + ": shadow surfacing" + s.growing + ", burrowing" + s.shrinking);
                return;
            }
            const std::string pose = PoseOf(e);
            if (pose != s.pose) {
                std::string text = run.Name(i) + ": step " + std::to_string(steps) + ": " + pose;
                if (s.pose.empty())
                    text += " visible " + Num(Get(e, var::visible)) + " shadow " +
                            (shadow ? Num(Get(shadow, var::visible)) + " scale " + Num(Get(shadow, var::image_xscale))
                                    : std::string("none"));
                run.harness.Report(text);
                s.pose = pose;
                // The target steps aside while the enemy aims: the fan follows it.
                if (pose == "aiming") Set(p, var::x, Get(p, var::x) + 40);
            }
            // The shadow's scale each time it changes, x and y alike.
            if (shadow && (pose == "surfacing" || pose == "burrowing")) {
                const double scale = Get(shadow, var::image_xscale);
                if (scale != s.lastScale || pose == "burrowing") {
                    const std::string v = script::Eq(scale, Get(shadow, var::image_yscale)) ? Num(std::round(scale * 100) / 100)
                                                                                             : std::string("x!=y");
                    if (pose == "surfacing" && scale != s.lastScale) s.growing += " " + v;
                    if (pose == "burrowing" && scale != s.lastScale) s.shrinking += " " + v;
                }
                s.lastScale = scale;
            }
        };
        EXPECT_EQ(run.Run(240), k.expected) << "dtr " << k.dtr << " difficulty " << k.difficulty;
    }
}

// --- Through the whole game -------------------------------------------------

// While the game is paused no attack moves on: the laser's wind-up, the ring
// spray's aim and the surfacing animation all resume where they stood, so
// every phase comes as many frames later as the pause lasted.
TEST(EnemyAttackFans, APauseHoldsEveryPhase) {
    AttackRun run(1);
    run.attackers = {{"laser", 25, 120, 60, nullptr}, {"ring", 10, 120, 200, nullptr}, {"diving", 8, 360, 60, nullptr}};
    constexpr int32_t kPauseFrom = 8, kPauseFrames = 20;
    struct Seen {
        bool laser = false, shot = false, aiming = false;
    };
    auto seen = std::make_shared<Seen>();
    auto watch = run.beforeStep;
    run.beforeStep = [watch](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseFrom + kPauseFrames ? 1 : 0);
        if (watch) watch(frame, c);
    };
    run.watch = [&run, seen](size_t i, CInstance* e, int32_t frame) {
        if (!e) return;
        const int32_t steps = frame - run.enterFrame - kPauseFrames;
        if (i == 0 && !seen->laser && !run.MadeBy(i, kPeepLaser, frame).empty()) {
            seen->laser = true;
            run.harness.Report("laser: beam on after step " + std::to_string(steps));
        }
        if (i == 1 && !seen->shot && !run.MadeBy(i, kPuffusBullet, frame).empty()) {
            seen->shot = true;
            run.harness.Report("ring: first shot in step " + std::to_string(steps));
        }
        if (i == 2 && !seen->aiming && PoseOf(e) == "aiming") {
            seen->aiming = true;
            run.harness.Report("diving: aiming from step " + std::to_string(steps));
        }
    };
    // Unpaused these are steps 12, 13 and 21 (see the tests above).
    EXPECT_EQ(run.Run(60), "laser: beam on after step 12\nring: first shot in step 13\ndiving: aiming from step 21\n");
}

// A hit ends each attack through the hit state wherever it lands: the ring
// spray after its third shot, the surfacing enemy while it aims, the laser
// during its wind-up. Sent in again once the hit is over, the ring spray
// keeps its side and fires the shots its burst had left; the others start
// their attack from the beginning.
TEST(EnemyAttackFans, AHitInAPhaseThenTheNextAttack) {
    AttackRun run(1);
    run.attackers = {{"ring", 10, 120, 60, nullptr}, {"diving", 8, 120, 200, nullptr}, {"laser", 25, 360, 60, nullptr}};
    static constexpr int32_t kObjects[] = {kPuffusBullet, kFrogProjectile, kPeepLaser};
    struct Seen {
        int32_t phase = 0;  // 0 first attack, 1 hit, 2 second attack, 3 done
        int32_t made = 0, start = 0;
        double side = 0;
        std::string pose;
    };
    auto seen = std::make_shared<std::vector<Seen>>(3);
    run.watch = [&run, seen](size_t i, CInstance* e, int32_t frame) {
        Seen& s = (*seen)[i];
        if (!e || s.phase == 3) return;
        const int32_t steps = frame - run.enterFrame;
        s.made += int32_t(run.MadeBy(i, kObjects[i], frame).size());
        const double state = Get(e, var::state);
        const bool attacking = script::Eq(state, game::row::EnemyAttackState);
        if (s.phase == 0) {
            const bool hitNow = (i == 0 && s.made == 3) || (i == 1 && PoseOf(e) == "aiming") || (i == 2 && steps == 5);
            if (!hitNow) return;
            s.side = Get(e, var::deg_dir);
            // As the combat rules hit an unarmoured enemy.
            Set(e, var::state, game::row::EnemyHitState);
            Set(e, var::hit_frame_first, 1);
            s.phase = 1;
            return;
        }
        if (s.phase == 1) {
            if (script::Eq(state, game::row::EnemyHitState)) {
                if (s.pose.empty()) {
                    s.pose = "hit";
                    run.harness.Report(run.Name(i) + ": hit after " + std::to_string(s.made) + " made: attack_wait " +
                                       Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)) +
                                       " alarm7 " + Num(Get(e, var::delta_alarm, 7)) + " set_deg " +
                                       Num(Get(e, var::set_deg)) + " shot_multi " + Num(Get(e, var::shot_multi)) +
                                       " shot_delay " + Num(Get(e, var::shot_delay)));
                }
                return;
            }
            // The hit is over: sent in again as the movement states send it.
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            enemytest::HoldStill(e);
            Set(e, var::enemy_dest, p->id);
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::attack_wait, 1);
            s.phase = 2;
            s.made = 0;
            s.start = steps;
            s.pose.clear();
            return;
        }
        if (s.pose.empty()) s.pose = PoseOf(e);
        if (attacking) return;
        s.phase = 3;
        run.harness.Report(run.Name(i) + ": next attack began " + s.pose + ", made " + std::to_string(s.made) +
                           (i == 0 ? std::string(", side kept ") + (script::Eq(Get(e, var::deg_dir), s.side) ? "yes" : "no")
                                   : std::string()) +
                           ", then " +
                           (script::Eq(Get(e, var::state), game::row::EnemyRunawayState) ? "runs away" : Num(Get(e, var::state))));
    };
    EXPECT_EQ(run.Run(400),
              "laser: hit after 0 made: attack_wait 1 now 0 alarm7 -1 set_deg 0 shot_multi 0 shot_delay 0\n"
              // The aim's Alarm 7 is left running: a leftover of the cut attack.
              "diving: hit after 0 made: attack_wait 1 now 0 alarm7 58 set_deg 0 shot_multi 0 shot_delay 0\n"
              "ring: hit after 3 made: attack_wait 1 now 0 alarm7 0 set_deg 0 shot_multi 9 shot_delay 0\n"
              "laser: next attack began aiming, made 1, then runs away\n"
              "ring: next attack began aiming, made 9, side kept yes, then runs away\n"
              "diving: next attack began surfacing, made 3, then runs away\n");
}

// The surfacing enemy sounds its surfacing, its fan and its burrowing, each
// once; the ring spray sounds every shot with one of its four firing sounds;
// all at priority 12 with the sound's own pitch.
TEST(EnemyAttackFans, SoundsOfSurfacingAndTheRingSpray) {
    AttackRun run(1);
    run.attackers = {{"diving", 8, 120, 60, nullptr}, {"ring", 10, 120, 200, nullptr}};
    auto heard = std::make_shared<std::vector<std::string>>(2);
    auto stepOf = std::make_shared<int32_t>(1);
    run.harness.WatchScript(game::row::PlayNewSound, [&run, heard, stepOf](CInstance* self, CInstance*, int argc,
                                                                           ScriptValue** args) {
        if (!self || argc < 3) return;
        for (size_t i = 0; i < run.attackers.size(); ++i) {
            if (self->id != int32_t(run.attackers[i].id)) continue;
            const double sound = ScriptValue_ToReal(*args[0]);
            std::string name = Num(sound);
            if (script::Eq(sound, Get(self, var::sound_fire)) || script::Eq(sound, Get(self, var::sound_fire2)) ||
                (i == 1 && (script::Eq(sound, Get(self, var::sound_fire3)) || script::Eq(sound, Get(self, var::sound_fire4)))))
                name = "fire";
            // A mumble comes by chance; it is not what this test follows.
            else if (!script::Eq(sound, game::sound::snd_surface_and_fan_surface) &&
                     !script::Eq(sound, game::sound::snd_surface_and_fan_burrow))
                continue;
            std::string& h = (*heard)[i];
            h += (h.empty() ? "" : " ") + name + "/" + Num(ScriptValue_ToReal(*args[1])) + "/" +
                 Num(ScriptValue_ToReal(*args[2])) + "@" + std::to_string(*stepOf);
        }
    });
    run.watch = [&run, heard, stepOf](size_t i, CInstance*, int32_t frame) {
        *stepOf = frame - run.enterFrame + 1;
        if (i == 0 && frame == run.enterFrame + 230)
            run.harness.Report("diving: " + (*heard)[0] + "\nring: " + (*heard)[1]);
    };
    EXPECT_EQ(run.Run(240),
              "diving: 769/12/-1@1 fire/12/-1@81 776/12/-1@180\n"
              "ring: fire/12/-1@13 fire/12/-1@19 fire/12/-1@25 fire/12/-1@31 fire/12/-1@37 fire/12/-1@43 "
              "fire/12/-1@49 fire/12/-1@55 fire/12/-1@61 fire/12/-1@67 fire/12/-1@73 fire/12/-1@79\n");
}

}  // namespace enemy_attacks_fans
