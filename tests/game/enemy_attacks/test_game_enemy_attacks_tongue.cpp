// Enemy attacks: the steered tongue and the volley.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_tongue {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kMossProjectile = game::object::o_moss_projectile;
constexpr double kGoneId = 9999999;       // names no instance

// What one volley did, seen frame by frame from the enemy's attack start.
struct VolleySeen {
    double startX = 0, startY = 0;
    int32_t shots = 0, badAim = 0, spreadSeen = 0, moved = 0, endFrame = -1, firstShot = -1;
    double lastOffset = 1000;
    std::string end;
};

// The enemy of kind 26 made by its own creation beside the first player and
// put into its attack as the movement states do; `gone` names a target that
// has vanished by the frame given (-1: never).
inline std::string VolleyRun(double difficulty, double dtr, int32_t goneAt, int32_t pauseFrom = -1, int32_t pauseTo = -1) {
    enemytest::EnemyRun run(dtr);
    auto id = std::make_shared<double>(-1);
    auto seen = std::make_shared<VolleySeen>();
    run.beforeStep = [&run, id, seen, difficulty, goneAt, pauseFrom, pauseTo](int32_t frame, CInstance* c) {
        if (pauseFrom >= 0) script::SetGlobal(var::paused, frame - 5 >= pauseFrom && frame - 5 < pauseTo ? 1 : 0);
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            if (!p) return run.harness.Report("no player");
            script::SetGlobal(var::difficulty, difficulty);
            *id = enemytest::Make(c, 26, Get(p, var::x) + 40, Get(p, var::y) - 30);
            CInstance* e = enemytest::Find(*id);
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::enemy_dest, goneAt == 4 ? kGoneId : double(p->id));
            Set(e, var::attack_wait, 1);
            seen->startX = Get(e, var::x);
            seen->startY = Get(e, var::y);
            return;
        }
        CInstance* e = enemytest::Find(*id);
        if (!e || frame < 5) return;
        if (frame == goneAt) Set(e, var::enemy_dest, kGoneId);
        // The shots made in the frame just stepped, each against the aim
        // at the player from where the enemy stands.
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            if (r.frame != frame - 1 || r.object != kMossProjectile) continue;
            CInstance* b = enemytest::Find(r.id);
            if (!b || !p) continue;
            ++seen->shots;
            if (seen->firstShot < 0) seen->firstShot = frame - 5;
            const double aim = script::BuiltinReal(e, e, game::builtin::point_direction, Get(e, var::x),
                                                   Get(e, var::y), Get(p, var::x), Get(p, var::y));
            const double off = script::BuiltinReal(e, e, game::builtin::angle_difference, Get(b, var::dir), aim);
            if (std::fabs(off) > 15 + 1e-6) ++seen->badAim;
            if (seen->shots > 1 && std::fabs(off - seen->lastOffset) > 1e-6) ++seen->spreadSeen;
            seen->lastOffset = off;
            if (Get(b, var::owner) != *id || Get(b, var::bullet_damage) != Get(e, var::enemy_damage)) ++seen->badAim;
        }
        const bool attacking = Get(e, var::state) == game::row::EnemyAttackState;
        if (attacking && (Get(e, var::x) != seen->startX || Get(e, var::y) != seen->startY)) ++seen->moved;
        if (seen->endFrame < 0 && !attacking) {
            seen->endFrame = frame - 5;
            const auto row = [](double st) {
                return st == game::row::EnemyRunawayState ? std::string("runaway")
                       : st == game::row::EnemyRoamState  ? std::string("roam")
                                                          : Num(st);
            };
            seen->end = row(Get(e, var::state)) + " runaway=" + Num(Get(e, var::runaway)) +
                        " wait=" + Num(Get(e, var::attack_wait)) + " now=" + Num(Get(e, var::attack_now)) +
                        " walk=" + Num(Get(e, var::sprite_index) == Get(e, var::walk)) +
                        " speed=" + Num(Get(e, var::delta_image_speed)) +
                        " dest=" + Num(Get(e, var::enemy_dest)) + " alarm7=" + Num(Get(e, var::delta_alarm, 7));
        }
        if (frame == 399)
            run.harness.Report("shots " + std::to_string(seen->shots) + " bad " + std::to_string(seen->badAim) +
                               " spread " + std::to_string(seen->spreadSeen > 0) + " moved " +
                               std::to_string(seen->moved) + " first@" + std::to_string(seen->firstShot) +
                               " end@" + std::to_string(seen->endFrame) + " " + seen->end);
    };
    return run.Run(400);
}

TEST(EnemyAttackVolley, FiresOneShotLessThanItsCountAimedAtTheTargetThenRunsAway) {
    struct Case {
        const char* name;
        double difficulty, dtr;
        int32_t goneAt;
        const char* want;
    };
    // The wind-up is qf_speed x 0.4 steps; a firing cycle is the sprite's
    // frames at 0.2 a step; dtr 2 halves both.
    const Case cases[] = {
        {"difficulty 1", 1, 1, -1, "shots 9 bad 0 spread 1 moved 0 first@44 end@224"},
        {"difficulty 2", 2, 1, -1, "shots 7 bad 0 spread 1 moved 0 first@44 end@184"},
        {"dtr 2", 1, 2, -1, "shots 9 bad 0 spread 1 moved 0 first@22 end@112"},
    };
    for (const Case& k : cases) {
        const std::string got = VolleyRun(k.difficulty, k.dtr, k.goneAt);
        EXPECT_NE(got.find(k.want), std::string::npos) << k.name << ": " << got;
        EXPECT_NE(got.find("runaway runaway=1 wait=1 now=0 walk=1 speed=0.18"), std::string::npos) << k.name << ": " << got;
    }
}

// A target gone in the wind-up or between shots is not read: the attack
// ends there, the wind-up's alarm stopped, and the enemy roams with none.
TEST(EnemyAttackVolley, ATargetGoneEndsTheAttackAndTheEnemyRoams) {
    struct Case {
        const char* name;
        int32_t goneAt;
        const char* want;
    };
    // Only the start and the aim read the target: one gone in the wind-up
    // is found when alarm 7 has started the firing. The roam state has run
    // once by the time the end is seen, and chosen its own pose.
    const Case cases[] = {
        {"at the start", 4, "shots 0 bad 0 spread 0 moved 0 first@-1 end@0 roam runaway=0 wait=1 now=0"},
        {"in the wind-up", 15, "shots 0 bad 0 spread 0 moved 0 first@-1 end@24 roam runaway=0 wait=1 now=0"},
        {"after two shots", 5 + 70, "shots 2 bad 0 spread "},
    };
    for (const Case& k : cases) {
        const std::string got = VolleyRun(1, 1, k.goneAt);
        EXPECT_NE(got.find(k.want), std::string::npos) << k.name << ": " << got;
        EXPECT_NE(got.find("dest=-1 alarm7=-1"), std::string::npos) << k.name << ": " << got;
        if (k.goneAt == 75) {
            EXPECT_NE(got.find("moved 0 first@44 end@71 roam runaway=0 wait=1 now=0"), std::string::npos) << got;
        }
    }
}

// ---------------------------------------------------------------------------
// The steered tongue

constexpr int32_t kTongue = game::object::o_hoax_tongue;
constexpr double kRoots = game::object::o_swamp_roots;           // a breakable
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr double kTipMask = game::sprite::s_swamp_door_rock_rubble_1;  // a 4 x 4 box about its origin

// What a tongue attack did, step by step from the attack's start.
struct TongueSeen {
    int32_t launch = -1, back = -1, home = -1, bends = 0, hits = 0, badTurn = 0, turned = 0;
    double lastDir = NAN, maxTurn = 0;
    std::string hit, end, log;
};

// The enemy of kind 23 made by its own creation at (dx, dy) from the first
// player and put into its attack as the movement states do; `skew` turns
// the tongue's heading away from the target right after the launch, so the
// steering has work to do.
struct TongueRun {
    double dtr = 1, dx = 60, dy = 0, skew = 0, difficulty = 1;
    int32_t goneAt = -1, frames = 300;
    std::function<void(int32_t frame, CInstance* enemy, CInstance* player, std::string& log)> each;
    const std::vector<gameharness::InstanceRecord>* created = nullptr;
    const std::vector<gameharness::SoundStart>* sounds = nullptr;
    // Each small puff as its Create found it: the y it was made at and the
    // depth its creator passed.
    struct PuffStart {
        double y, depth;
    };
    const std::map<int32_t, PuffStart>* puffStarts = nullptr;

    std::string Go() {
        enemytest::EnemyRun run;
        created = &run.harness.created;
        sounds = &run.harness.sounds;
        auto starts = std::make_shared<std::map<int32_t, PuffStart>>();
        puffStarts = starts.get();
        run.harness.WatchEvent(game::event::o_smoke_small_Create_0, [starts](CInstance* self, CInstance*) {
            (*starts)[self->id] = {Get(self, var::y), Get(self, var::depth)};
        });
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        auto id = std::make_shared<double>(-1);
        auto seen = std::make_shared<TongueSeen>();
        // The hit as handed on: the player, damage, knock-back, its fade, and
        // whether the direction is the enemy's aim reduced below 360.
        run.harness.WatchScript(game::row::HitPlayer, [seen, &run](CInstance*, CInstance* enemy, int argc, ScriptValue** argv) {
            ++seen->hits;
            if (argc < 9 || !enemy) return;
            CInstance* p = run.PlayerIn(0);
            const double aim = std::fmod(Get(enemy, var::dir), 360.0);
            seen->hit = std::string(p && ScriptValue_ToReal(*argv[0]) == p->id ? "player" : "other") + " " +
                        Num(ScriptValue_ToReal(*argv[1])) + " " + Num(ScriptValue_ToReal(*argv[2])) + " " +
                        Num(ScriptValue_ToReal(*argv[3])) +
                        (std::fabs(ScriptValue_ToReal(*argv[4]) - aim) < 1e-9 ? " aim" : " not aim") +
                        (ScriptValue_ToReal(*argv[5]) == enemy->id && ScriptValue_ToReal(*argv[8]) == enemy->id ? " by it" : " by other");
        });
        run.beforeStep = [this, &run, id, seen](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (frame == 4) {
                if (!p) return run.harness.Report("no player");
                script::SetGlobal(var::difficulty, difficulty);
                *id = enemytest::Make(c, 23, Get(p, var::x) + dx, Get(p, var::y) + dy);
                CInstance* e = enemytest::Find(*id);
                if (!e) return run.harness.Report("no enemy");
                enemytest::HoldStill(e);
                Set(e, var::state, game::row::EnemyAttackState);
                Set(e, var::enemy_dest, goneAt == 4 ? kGoneId : double(p->id));
                Set(e, var::attack_wait, 1);
                return;
            }
            CInstance* e = enemytest::Find(*id);
            if (!e || frame < 5) return;
            const int32_t f = frame - 5;
            if (frame == goneAt) Set(e, var::enemy_dest, kGoneId);
            if (each) each(f, e, p, seen->log);
            const double tid = Get(e, var::tongue_id);
            if (seen->launch < 0 && tid >= 0) {
                seen->launch = f;
                if (CInstance* t = enemytest::Find(tid)) {
                    const double d = Get(e, var::tongue_dir) + skew;
                    Set(e, var::tongue_dir, d);
                    Set(t, var::image_angle, d);
                }
                seen->lastDir = Get(e, var::tongue_dir);
                return;
            }
            if (seen->launch >= 0 && seen->back < 0 && tid >= 0) {
                if (Get(e, var::tongue_back) == 1) {
                    seen->back = f;
                } else {
                    const double turn = std::fabs(Get(e, var::tongue_dir) - seen->lastDir);
                    if (turn > dtr + 1e-9) ++seen->badTurn;
                    if (turn > 1e-9) ++seen->turned;
                    seen->bends = int32_t(Get(e, var::tongue_parts));
                }
                seen->lastDir = Get(e, var::tongue_dir);
            }
            if (seen->home < 0 && seen->launch >= 0 && Get(e, var::state) != game::row::EnemyAttackState) {
                seen->home = f;
                int32_t live = 0;
                for (const gameharness::InstanceRecord& r : run.harness.created)
                    if (r.object == kTongue && enemytest::Find(r.id)) ++live;
                const double st = Get(e, var::state);
                seen->end = std::string(st == game::row::EnemyRunawayState ? "runaway" : st == game::row::EnemyRoamState ? "roam" : Num(st)) +
                            " runaway=" + Num(Get(e, var::runaway)) + " wait=" + Num(Get(e, var::attack_wait)) +
                            " now=" + Num(Get(e, var::attack_now)) + " tongue=" + Num(Get(e, var::tongue_id)) +
                            " tongues=" + std::to_string(live) + " dest=" + Num(Get(e, var::enemy_dest));
            }
            if (frame == frames - 1)
                run.harness.Report("launch@" + std::to_string(seen->launch) + " back@" + std::to_string(seen->back) +
                                   " home@" + std::to_string(seen->home) + " bent " + std::to_string(seen->bends > 0) +
                                   " turned " + std::to_string(seen->turned > 0) + " badturn " +
                                   std::to_string(seen->badTurn) + " hits " + std::to_string(seen->hits) + " [" +
                                   seen->hit + "] " + seen->end + seen->log);
        };
        return run.Run(frames);
    }
};

// The player as the case wants them: in the move state or another, hurtable
// or not (a new player starts invincible and in its entry state).
struct PlayerAs {
    bool moveState;
    double invincible;
};

TEST(EnemyAttackTongue, TheTongueSteersAfterThePlayerCatchesThemAndPullsBackHome) {
    struct Case {
        const char* name;
        double dtr, dx, skew, difficulty;
        PlayerAs player;
        const char* want;
    };
    // Launch after the wind-up of qf_speed x 0.6 steps (x 0.45 on
    // difficulty 2); a straight flight bends nowhere, a skewed one turns at
    // most dtr degrees a step and bends as it turns.
    const Case cases[] = {
        {"straight", 1, 60, 0, 1, {true, 0}, "launch@35 back@48 home@53 bent 0 turned 0 badturn 0 hits 1 [player 3 2.5 0.1 aim by it] runaway runaway=1 wait=1 now=0 tongue=-4 tongues=0"},
        {"straight dtr 2", 2, 60, 0, 1, {true, 0}, "launch@17 back@"},
        {"straight difficulty 2", 1, 60, 0, 2, {true, 0}, "launch@26 back@"},
        {"steered", 1, 150, 20, 1, {true, 0}, "launch@35 back@"},
        {"steered dtr 2", 2, 150, 20, 1, {true, 0}, "launch@17 back@"},
        {"invincible", 1, 60, 0, 1, {true, 1}, "hits 0 [] runaway runaway=1 wait=1 now=0 tongue=-4 tongues=0"},
        {"not in the move state", 1, 60, 0, 1, {false, 0}, "back@-1 home@-1 bent 0 turned 0 badturn 0 hits 0 [] "},
    };
    for (const Case& k : cases) {
        TongueRun r;
        r.dtr = k.dtr;
        r.dx = k.dx;
        r.skew = k.skew;
        r.difficulty = k.difficulty;
        const PlayerAs as = k.player;
        r.each = [as](int32_t f, CInstance*, CInstance* p, std::string&) {
            if (f != 0 || !p) return;
            if (as.moveState) Set(p, var::state, game::row::PlayerMoveState);
            Set(p, var::invincible, as.invincible);
        };
        const std::string got = r.Go();
        EXPECT_NE(got.find(k.want), std::string::npos) << k.name << ": " << got;
        if (k.player.moveState && k.player.invincible == 0) {
            EXPECT_NE(got.find("badturn 0 hits 1 [player 3 2.5 0.1 aim by it] runaway runaway=1 wait=1 now=0 tongue=-4 tongues=0"),
                      std::string::npos) << k.name << ": " << got;
            const bool bent = got.find("bent 1 turned 1") != std::string::npos;
            EXPECT_EQ(bent, k.skew != 0) << k.name << ": " << got;
        }
    }
}

// A tongue that meets the level: the breakable it touches is smashed along
// the enemy's aim, the hidden door there shown, three puffs thrown back the
// way the tip came, and a wall sound; then it pulls back home. A player
// outside the move state is flown through. The tongue's tip is given a
// small mask, as its own sprite would give it.
TEST(EnemyAttackTongue, ATongueMeetingTheLevelBreaksAndShowsWhatItTouchesAndTurnsBack) {
    for (double dtr : {1.0, 2.0}) {
        TongueRun r;
        r.dtr = dtr;
        auto ids = std::make_shared<std::vector<double>>();
        r.each = [ids, &r](int32_t f, CInstance* e, CInstance* p, std::string& log) {
            const auto* created = r.created;
            const auto* sounds = r.sounds;
            const auto* starts = r.puffStarts;
            if (f == 0) {
                // A 16 x 16 breakable and a door of its size over it, across
                // the tip's way.
                ids->push_back(script::BuiltinReal(e, e, game::builtin::instance_create_depth, Get(p, var::x) + 22,
                                                   Get(p, var::y) - 8, 0, kRoots));
                ids->push_back(playertest::MakeDoor(e, Get(p, var::x) + 22, Get(p, var::y) - 8));
                if (CInstance* d = enemytest::Find((*ids)[1])) {
                    Set(d, var::can_unhide, 1);
                    Set(d, var::hidden, 1);
                }
                return;
            }
            if (CInstance* t = enemytest::Find(Get(e, var::tongue_id))) {
                Set(t, var::mask_index, kTipMask);
                if (ids->size() == 2) ids->push_back(double(t->id));
            }
            if (Get(e, var::tongue_back) != 1 || ids->size() != 3) return;
            // The step of the contact: what it broke, showed and threw.
            CInstance* roots = enemytest::Find((*ids)[0]);
            const bool broken = !roots || (roots->instanceFlags & kInstanceMarkedForDestruction) != 0;
            CInstance* door = enemytest::Find((*ids)[1]);
            const double from = Get(e, var::tongue_dir) + 180;
            // The puffs are made in the frame of the wall sound, beside what
            // the smashed breakable throws of its own.
            int32_t puffs = 0, right = 0, wallSounds = 0, contact = -1;
            for (const gameharness::SoundStart& w : *sounds)
                if (w.sound == game::sound::snd_steered_tongue_wall_1 ||
                    w.sound == game::sound::snd_steered_tongue_wall_2) {
                    ++wallSounds;
                    contact = w.frame;
                }
            for (const gameharness::InstanceRecord& m : *created) {
                CInstance* puff = m.object == kSmokeSmall && m.frame == contact ? enemytest::Find(m.id) : nullptr;
                if (!puff) continue;
                ++puffs;
                const double spd = Get(puff, var::smoke_spd);
                const double off = script::BuiltinReal(e, e, game::builtin::angle_difference, Get(puff, var::smoke_dir), from);
                // Passed at -999, the puff's Create puts it at -y - 8 of where
                // it was made, held whole (toward zero) as the layers hold it.
                const auto start = starts->find(puff->id);
                if (start == starts->end() || start->second.depth != -999 ||
                    Get(puff, var::depth) != std::trunc(-start->second.y - 8))
                    continue;
                if (spd < 0.2 || spd > 0.5 || std::fabs(off) > 45 + 1e-9) continue;
                ++right;
            }
            log += std::string(" broken ") + (broken ? "1" : "0") + " door hidden " +
                   (door ? Num(Get(door, var::hidden)) : "gone") + " smokes " + std::to_string(puffs) + " thrown back " +
                   std::to_string(right) + " wall sounds " + std::to_string(wallSounds);
            ids->push_back(-1);
        };
        const std::string got = r.Go();
        EXPECT_NE(got.find("broken 1 door hidden 0 smokes "), std::string::npos) << dtr << ": " << got;
        EXPECT_NE(got.find(" thrown back 3 wall sounds 1"), std::string::npos) << dtr << ": " << got;
        EXPECT_NE(got.find("hits 0 [] runaway runaway=1 wait=1 now=0 tongue=-4 tongues=0"), std::string::npos) << dtr << ": " << got;
    }
}

// A hit while the tongue is out only makes the enemy flinch: splats thrown
// back along the knock, the flinching sprite for a tenth of a second of the
// timer, the tongue flying on. The slowing skin's test reads only an
// attacker still held after the flinch.
TEST(EnemyAttackTongue, AHitWhileTheTongueIsOutIsAFlinch) {
    constexpr int32_t kSplat = game::object::o_enemies_hit_splat;
    TongueRun r;
    r.dx = 150;
    r.frames = 60;
    r.each = [&r](int32_t f, CInstance* e, CInstance* p, std::string& log) {
        if (f == 0) Set(p, var::skin, 4);
        if (f == 37) {
            // As the combat rules leave a hit on this kind while it attacks.
            Set(e, var::hit_on_attack, 1);
            Set(e, var::hit_by, double(p->id));
            Set(e, var::knockoff_dir, 30);
            Set(e, var::knockoff, 1);
        }
        const bool flinching = Get(e, var::sprite_index) == Get(e, var::attack_hit);
        if (f == 38) {
            int32_t splats = 0, right = 0;
            for (const gameharness::InstanceRecord& m : *r.created) {
                CInstance* s = m.object == kSplat ? enemytest::Find(m.id) : nullptr;
                if (!s) continue;
                ++splats;
                const double off = Get(s, var::dir) - (30 + 180), spd = Get(s, var::spd);
                if (std::fabs(off) <= 10 && std::fabs(off - std::round(off)) < 1e-9 && spd >= 3 && spd <= 5 &&
                    std::fabs(Get(s, var::x) - Get(e, var::x)) <= 2 && std::fabs(Get(s, var::y) - Get(e, var::y)) <= 2)
                    ++right;
            }
            log += " splats " + std::string(splats >= 2 && splats <= 4 && right == splats ? "2-4 right" : std::to_string(splats) + "/" + std::to_string(right)) +
                   " flinching " + Num(flinching) + " hit_on_attack " + Num(Get(e, var::hit_on_attack)) + " anim " +
                   Num(Get(e, var::hit_on_attack_anim)) + " timer " + Num(Get(e, var::hit_on_attack_timer)) +
                   " hit_by " + Num(Get(e, var::hit_by)) + " slowed " + Num(Get(e, var::slow_down_time)) +
                   " tongue out " + Num(enemytest::Find(Get(e, var::tongue_id)) != nullptr) + " back " +
                   Num(Get(e, var::tongue_back));
        }
        if (f == 39) Set(e, var::hit_by, double(p->id));
        if (f == 40) log += " held attacker slowed " + Num(Get(e, var::slow_down_time)) + " " + Num(Get(e, var::slow_down_mp));
        // An attacker gone since is no attacker: nothing of it is read.
        if (f == 41) {
            Set(e, var::hit_by, kGoneId);
            Set(e, var::slow_down_time, 0);
        }
        if (f == 42) log += " gone attacker slowed " + Num(Get(e, var::slow_down_time) > 0);
        if (f > 38 && f < 50 && !flinching && log.find("unflinched") == std::string::npos)
            log += " unflinched@" + std::to_string(f) + " go " + Num(Get(e, var::sprite_index) == Get(e, var::attack_go));
    };
    const std::string got = r.Go();
    // The timer starts at ceil(60 x 0.1) and the enemy's step counts it down.
    EXPECT_NE(got.find(" splats 2-4 right flinching 1 hit_on_attack 0 anim 1 timer "), std::string::npos) << got;
    // The slowing lasts 2 x 60 steps; the enemy's step has counted one off
    // by the time it is seen.
    EXPECT_NE(got.find(" hit_by -1 slowed 0 tongue out 1 back 0 held attacker slowed 119 0.5 gone attacker slowed 0 unflinched@"), std::string::npos) << got;
    EXPECT_NE(got.find(" go 1"), std::string::npos) << got;
}

// A target gone at the start, in the wind-up (met by the launch in alarm 7,
// which then launches nothing) or while the tongue is out ends the attack:
// the tongue taken in at once, and the enemy roams with none.
TEST(EnemyAttackTongue, ATargetGoneEndsTheAttackAndTakesTheTongueIn) {
    for (int32_t goneAt : {4, 5 + 10, 5 + 38}) {
        TongueRun r;
        r.goneAt = goneAt;
        r.frames = 80;
        r.each = [&r](int32_t f, CInstance* e, CInstance*, std::string& log) {
            if (Get(e, var::state) == game::row::EnemyRoamState && log.empty()) {
                int32_t live = 0;
                for (const gameharness::InstanceRecord& m : *r.created)
                    if (m.object == kTongue && enemytest::Find(m.id)) ++live;
                log = " roams@" + std::to_string(f) + " tongues " + std::to_string(live) + " dest " +
                      Num(Get(e, var::enemy_dest)) + " wait " + Num(Get(e, var::attack_wait)) + " now " +
                      Num(Get(e, var::attack_now)) + " tongue " + Num(Get(e, var::tongue_id)) + " alarm7 " +
                      Num(Get(e, var::delta_alarm, 7));
            }
        };
        const std::string got = r.Go();
        EXPECT_NE(got.find(" tongues 0 dest -1 wait 1 now 0 tongue -4 "), std::string::npos) << goneAt << ": " << got;
    }
}

// ---------------------------------------------------------------------------
// Hits through the combat rules, then the next attack

using enemytest::StateName;

// An enemy of `kind` attacking the first player is hit by them at frame
// `hitAt` of its attack; the first time it roams afterwards it is sent into
// a new attack, as its movement state would. The player stands in the move
// state and cannot be hurt, so a tongue that catches them turns back. The
// states the enemy passed through and how many projectiles and tongues it
// made.
inline std::string HitDuringAttack(double kind, int32_t hitAt, int32_t frames) {
    enemytest::EnemyRun run;
    auto id = std::make_shared<double>(-1);
    auto states = std::make_shared<std::string>();
    auto made = std::make_shared<std::pair<int32_t, int32_t>>(0, 0);
    auto again = std::make_shared<bool>(false);
    run.beforeStep = [&run, id, states, made, again, kind, hitAt, frames](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            if (!p) return run.harness.Report("no player");
            *id = enemytest::Make(c, kind, Get(p, var::x) + 150, Get(p, var::y));
            CInstance* e = enemytest::Find(*id);
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            Set(e, var::enemy_lives, 100);
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::enemy_dest, double(p->id));
            Set(e, var::attack_wait, 1);
            *states = "attack";
            return;
        }
        CInstance* e = enemytest::Find(*id);
        if (!e || !p || frame < 5) return;
        const int32_t f = frame - 5;
        if (f == 0) Set(p, var::state, game::row::PlayerMoveState);
        Set(p, var::invincible, 1);
        for (const gameharness::InstanceRecord& m : run.harness.created) {
            if (m.frame != frame - 1) continue;
            if (m.object == kMossProjectile) ++made->first;
            if (m.object == kTongue) ++made->second;
        }
        const std::string now = StateName(Get(e, var::state));
        if (states->size() < now.size() || states->compare(states->size() - now.size(), now.size(), now) != 0)
            *states += " " + now;
        if (f == hitAt) {
            script::Value r;
            script::Script(c, c, r, game::row::HitEnemy, *id, 1, 1, 0.1, 0, 0, double(p->id));
        }
        if (now == "roam" && !*again) {
            *again = true;
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::enemy_dest, double(p->id));
            Set(e, var::attack_wait, 1);
        }
        if (frame == frames - 1)
            run.harness.Report(*states + " | shots " + std::to_string(made->first) + " tongues " +
                               std::to_string(made->second));
    };
    return run.Run(frames);
}

TEST(EnemyAttackHits, AHitInTheWindUpOrVolleyStopsItAndTheNextAttackRunsWhole) {
    struct Case {
        const char* name;
        double kind;
        int32_t hitAt, frames;
        const char* want;
    };
    // Kind 26 winds up 24 steps and shoots a cycle every 20; kind 23 winds
    // up 36 steps. A hit in the wind-up stops its alarm; a hit in the
    // volley ends the volley; a hit while the tongue is out is a flinch.
    const Case cases[] = {
        {"volley, wind-up", 26, 10, 500, "attack hit runaway roam attack runaway roam | shots 9 tongues 0"},
        {"volley, firing", 26, 24 + 20 * 3 + 5, 500, "attack hit runaway roam attack runaway roam | shots 12 tongues 0"},
        {"tongue, wind-up", 23, 10, 400, "attack hit runaway roam attack runaway roam | shots 0 tongues 1"},
        {"tongue, out", 23, 40, 400, "attack runaway roam attack runaway roam | shots 0 tongues 2"},
    };
    for (const Case& k : cases) {
        const std::string got = HitDuringAttack(k.kind, k.hitAt, k.frames);
        EXPECT_NE(got.find(k.want), std::string::npos) << k.name << ": " << got;
    }
}

// One step of the steering, run on a tongue set up mid-flight far from the
// players: the heading turns by dtr toward the target seen from the base
// point, the shorter way, not within 1 degree; it may turn negative and the
// flip reads the stored heading; a bend is recorded past 4 degrees.
TEST(EnemyAttackTongue, OneStepOfSteeringTurnsByDtrFromTheBasePoint) {
    struct Case {
        const char* name;
        double dtr, heading, n;  // n: last recorded point
        double toTarget;         // direction from the base point to the target
        const char* want;        // tongue_dir image_angle yscale parts
        double far = 200;        // the target's distance from the base point
    };
    const Case cases[] = {
        {"turns anticlockwise", 1, 100, 0, 150, "101 101 -1 0"},
        {"turns by dtr", 2, 100, 0, 150, "102 102 -1 0"},
        {"the shorter way", 1, 10, 0, 300, "9 9 1 0"},
        {"within a degree", 1, 100, 0, 100.8, "100 100 1 0"},
        {"below zero", 1, 0.5, 0, 350, "-0.5 -0.5 1 0"},
        {"stays negative", 1, -100, 0, 250, "-101 -101 1 0"},
        {"from the second-to-last point", 1, 200, 1, 230, "201 201 -1 1"},
        // Close targets 0.5 degrees off the heading seen from the base point
        // are 1.5 degrees off it seen from the tip, 10 pixels on.
        {"seen from the root, not the tip", 1, 100, 0, 100.5, "100 100 1 0", 15},
        {"seen from P[0], not the tip", 1, 200, 1, 200.5, "200 200 1 1", 15},
        {"a bend past 4 degrees", 1, 185, 0, 230, "186 186 -1 1"},
    };
    enemytest::EnemyRun run;
    run.beforeStep = [&run, &cases](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        const double ox = 600, oy = 600;  // the root, far from the players
        for (const Case& k : cases) {
            const double id = enemytest::Make(c, 23, ox + 4, oy + 6);
            CInstance* e = enemytest::Find(id);
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            const auto make = [&](double x, double y) {
                return script::BuiltinReal(c, c, game::builtin::instance_create_depth, x, y, 0, kTongue);
            };
            // The stretches so far: the last one (root to P[0], or P[0] to P[1])
            // along the heading, the one before along 180; the tip where the
            // last stretch ends. Only "a bend" flies off its stretch, 5 degrees.
            const double tongueId = make(ox, oy);
            CInstance* t = enemytest::Find(tongueId);
            Set(t, var::start_x, ox);
            Set(t, var::start_y, oy);
            const double stretchDir = std::string(k.name) == "a bend past 4 degrees" ? 180 : k.heading;
            const auto along = [](double x, double y, double d, int32_t i) {
                return i == 0 ? x + 10 * std::cos(d * M_PI / 180) : y - 10 * std::sin(d * M_PI / 180);
            };
            double bx = ox, by = oy;
            if (k.n == 1) {
                bx = along(ox, oy, 180, 0);
                by = along(ox, oy, 180, 1);
                Set(e, var::tongue_part, bx, script::Element(0, 0));
                Set(e, var::tongue_part, by, script::Element(0, 1));
            }
            const int32_t last = int32_t(k.n);
            const double tx = along(bx, by, stretchDir, 0), ty = along(bx, by, stretchDir, 1);
            Set(e, var::tongue_part, tx, script::Element(last, 0));
            Set(e, var::tongue_part, ty, script::Element(last, 1));
            Set(t, var::x, tx);
            Set(t, var::y, ty);
            const double far = k.far;
            const double target = make(bx + far * std::cos(k.toTarget * M_PI / 180), by - far * std::sin(k.toTarget * M_PI / 180));
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::attack_wait, 0);
            Set(e, var::attack_now, 1);
            Set(e, var::tongue_back, 0);
            Set(e, var::tongue_id, tongueId);
            Set(e, var::tongue_dir, k.heading);
            Set(e, var::tongue_parts, k.n);
            Set(e, var::enemy_dest, target);
            Set(t, var::image_angle, k.heading);
            Set(t, var::image_yscale, 1);
            script::SetGlobal(var::dtr, k.dtr);
            script::Value r;
            script::Script(e, e, r, game::row::EnemyAttackState);
            run.harness.Report(std::string(k.name) + ": " + Num(Get(e, var::tongue_dir)) + " " +
                               Num(Get(t, var::image_angle)) + " " + Num(Get(t, var::image_yscale)) + " " +
                               Num(Get(e, var::tongue_parts)) + " | want " + k.want);
            for (double gone : {tongueId, target, id}) {
                script::Value d;
                script::Builtin(c, c, d, game::builtin::instance_destroy, gone);
            }
        }
        script::SetGlobal(var::dtr, 1);
    };
    const std::string got = run.Run(5);
    size_t lines = 0;
    for (size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string line = got.substr(at, nl - at);
        const size_t bar = line.find(" | want ");
        ASSERT_NE(bar, std::string::npos) << line;
        const size_t colon = line.find(": ");
        EXPECT_EQ(line.substr(colon + 2, bar - colon - 2), line.substr(bar + 8)) << line;
        ++lines;
    }
    EXPECT_EQ(lines, std::size(cases)) << got;
}

// A paused game holds either attack where it is: no shot, no tongue move,
// no timer; it goes on as before when the pause ends, later by its length.
TEST(EnemyAttackPause, APauseHoldsTheVolleyAndTheTongue) {
    const std::string volley = VolleyRun(1, 1, -1, 50, 60);
    EXPECT_NE(volley.find("shots 9 bad 0 spread 1 moved 0 first@44 end@234 runaway"), std::string::npos) << volley;
    const std::string windUp = VolleyRun(1, 1, -1, 10, 20);
    EXPECT_NE(windUp.find("shots 9 bad 0 spread 1 moved 0 first@54 end@234 runaway"), std::string::npos) << windUp;

    TongueRun r;
    r.each = [](int32_t f, CInstance* e, CInstance* p, std::string& log) {
        if (f == 0) {
            Set(p, var::state, game::row::PlayerMoveState);
            Set(p, var::invincible, 0);
        }
        script::SetGlobal(var::paused, f >= 38 && f < 48 ? 1 : 0);
        CInstance* t = enemytest::Find(Get(e, var::tongue_id));
        if (!t) return;
        if (f == 38) log = " at " + Num(Get(t, var::x)) + "," + Num(Get(t, var::y)) + " " + Num(Get(e, var::tongue_dir));
        if (f == 48) {
            const std::string held = " at " + Num(Get(t, var::x)) + "," + Num(Get(t, var::y)) + " " + Num(Get(e, var::tongue_dir));
            log = held == log ? " held" : " moved from" + log + " to" + held;
        }
    };
    const std::string tongue = r.Go();
    // Unpaused the tongue turns back at 48 and is home at 53.
    EXPECT_NE(tongue.find("launch@35 back@58 home@63 "), std::string::npos) << tongue;
    EXPECT_NE(tongue.find("hits 1 [player 3 2.5 0.1 aim by it] runaway runaway=1 wait=1 now=0 tongue=-4 tongues=0"),
              std::string::npos) << tongue;
    EXPECT_NE(tongue.find(" held"), std::string::npos) << tongue;
}

// A player outside the move state is flown through, and while the tip
// overlaps them the level is not looked at: a breakable under that player
// stays whole and the tongue flies on.
TEST(EnemyAttackTongue, APlayerOutsideTheMoveStateHidesTheLevelUnderThem) {
    for (double moveState : {0.0, 1.0}) {
        TongueRun r;
        r.frames = 120;
        auto roots = std::make_shared<double>(-1);
        r.each = [roots, moveState](int32_t f, CInstance* e, CInstance* p, std::string& log) {
            if (f == 0) {
                // A 16 x 16 breakable from its top-left corner, centred on the player.
                *roots = script::BuiltinReal(e, e, game::builtin::instance_create_depth, Get(p, var::x) - 8,
                                             Get(p, var::y) - 8, 0, kRoots);
                if (moveState == 1) Set(p, var::state, game::row::PlayerMoveState);
                Set(p, var::invincible, 1);
            }
            if (CInstance* t = enemytest::Find(Get(e, var::tongue_id))) Set(t, var::mask_index, kTipMask);
            if (f == 119 - 5) {
                CInstance* b = enemytest::Find(*roots);
                log = std::string(" roots ") + (b && (b->instanceFlags & kInstanceMarkedForDestruction) == 0 ? "whole" : "broken");
            }
        };
        const std::string got = r.Go();
        if (moveState == 0) {
            EXPECT_NE(got.find("back@-1 home@-1 "), std::string::npos) << got;
            EXPECT_NE(got.find(" roots whole"), std::string::npos) << got;
        } else {
            // Caught (unhurt) in the move state: it turns back at the player.
            EXPECT_NE(got.find("hits 0 [] runaway"), std::string::npos) << got;
            EXPECT_NE(got.find(" roots whole"), std::string::npos) << got;
        }
    }
}

}  // namespace enemy_attacks_tongue
