// Bullets: crystal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_crystal {

namespace var = game::var;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCrystal = game::object::o_bullet_crystal;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kWall = game::object::o_swamp_wall_00;              // 16 x 16 from its corner
constexpr int32_t kRoots = game::object::o_swamp_roots;             // an o_Destruct: 16 x 16 from its corner
constexpr int32_t kDoor = game::object::o_door;            // 16 x 16 from its corner
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kBlueSpark = game::object::o_blue_spark;
constexpr int32_t kBlueExplosion = game::object::o_blue_explosion;
constexpr int32_t kEndSpark = game::object::o_crystal_end_spark;
constexpr double kWallMask = game::sprite::s_swamp_wall_00;        // for a statue without a picture
constexpr double kHitSound = game::sound::snd_crystal_m_gun_hit, kWallSound = game::sound::snd_crystal_s_gun_wall;
constexpr double kOriginX = 100, kOriginY = 150;

inline std::string N(double d) {
    if (std::fabs(d) < 0.005) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", d);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
inline double Call(CInstance* c, const char* name, const std::vector<double>& numbers) {
    return controllerstep::Call(c, name, numbers);
}
inline CInstance* Make(CInstance* c, int32_t object, double x, double y) {
    return bullettest::Find(Call(c, "instance_create_depth", {x, y, 0, double(object)}));
}
// An enemy that stands where it is put with `lives` and the guard given.
inline CInstance* Enemy(CInstance* c, double x, double y, double lives = 3, double invincible = 0) {
    CInstance* e = enemytest::Find(enemytest::Make(c, 0, x, y));
    enemytest::HoldStill(e);
    Set(e, var::enemy_lives, lives);
    Set(e, var::invincible, invincible);
    Set(e, var::freeze_time, -1);
    return e;
}
inline CInstance* Boss(CInstance* c, double x, double y, double crystal, double open) {
    CInstance* b = Make(c, kBoss, x, y);
    Set(b, var::boss_lives, 5);
    Set(b, var::can_crystal_hit, crystal);
    Set(b, var::can_take_damage, open);
    return b;
}

// What one shot did: the hits by rule, the effects made, the sounds played.
struct Record {
    std::vector<std::string> hits;
    std::map<int32_t, std::string> names;  // instance id -> the case's name for it
    std::string Name(double id) const {
        auto it = names.find(int32_t(id));
        return it == names.end() ? "#" + std::to_string(int32_t(id)) : it->second;
    }
};

inline double Arg(int argc, ScriptValue** args, int i) { return i < argc ? ScriptValue_ToReal(*args[i]) : -999; }

// Watches the four hit rules (the real rules still run) and notes each call.
inline void WatchHits(gameharness::GameHarness& h, Record& rec) {
    h.WatchScript(game::row::HitEnemy, [&rec](CInstance*, CInstance*, int argc, ScriptValue** a) {
        rec.hits.push_back("enemy " + rec.Name(Arg(argc, a, 0)) + " damage " + N(Arg(argc, a, 1)) + " push " +
                           N(Arg(argc, a, 2)) + " " + N(Arg(argc, a, 3)) + " dir " + N(Arg(argc, a, 4)) + " alarm " +
                           N(Arg(argc, a, 5)) + " by " + rec.Name(Arg(argc, a, 6)));
    });
    h.WatchScript(game::row::HitStaticEnemy, [&rec](CInstance*, CInstance*, int argc, ScriptValue** a) {
        rec.hits.push_back("static " + rec.Name(Arg(argc, a, 0)) + " damage " + N(Arg(argc, a, 1)) + " splat " +
                           N(Arg(argc, a, 2)) + " dir " + N(Arg(argc, a, 3)) + " alarm " + N(Arg(argc, a, 4)) +
                           " by " + rec.Name(Arg(argc, a, 5)));
    });
    h.WatchScript(game::row::HitBoss, [&rec](CInstance*, CInstance*, int argc, ScriptValue** a) {
        rec.hits.push_back("boss " + rec.Name(Arg(argc, a, 0)) + " damage " + N(Arg(argc, a, 1)) + " by " +
                           rec.Name(Arg(argc, a, 2)) + " args " + std::to_string(argc));
    });
    h.WatchScript(game::row::HitPlayer, [&rec](CInstance*, CInstance*, int argc, ScriptValue** a) {
        rec.hits.push_back("player " + rec.Name(Arg(argc, a, 0)) + " damage " + N(Arg(argc, a, 1)) + " push " +
                           N(Arg(argc, a, 2)) + " " + N(Arg(argc, a, 3)) + " dir " + N(Arg(argc, a, 4)) + " by " +
                           rec.Name(Arg(argc, a, 5)) + " rest " + N(Arg(argc, a, 6)) + " " + N(Arg(argc, a, 7)) +
                           " " + N(Arg(argc, a, 8)));
    });
}

inline bullettest::Gun Crystal(double range = 100, double spread = 0) {
    bullettest::Gun g;
    g.speed = 0;
    g.dir = 0;
    g.distance = range;
    g.spread = spread;
    g.hitpoints = 2;
    g.knockoff = 1.5;
    g.knockoffFade = 0.1;
    g.sound = kHitSound;
    g.environmentSound = kWallSound;
    return g;
}

// A table of shots, one a frame: each case places its scene and fires from
// the origin along +x; the next frame reports what the shot did and clears
// the scene.
struct ShotCase {
    std::string name;
    std::function<void(CInstance* c, Record& rec)> place;
    bullettest::Gun gun = Crystal();
    std::string expected;
    std::function<std::string(CInstance* c)> extra;  // more to report, after the shot
    ShotCase(std::string n, std::function<void(CInstance*, Record&)> p, bullettest::Gun g, std::string e,
             std::function<std::string(CInstance*)> x = nullptr)
        : name(std::move(n)), place(std::move(p)), gun(g), expected(std::move(e)), extra(std::move(x)) {}
};

struct ShotTable {
    bullettest::BulletRun run;
    Record rec;
    std::vector<ShotCase> cases;
    std::vector<CInstance*> placed;
    double bullet = -1;
    size_t sounds0 = 0, created0 = 0;

    void Clear(CInstance* c) {
        for (int32_t o : {kCrystal, kBlueSpark, kBlueExplosion, kEndSpark, enemytest::kEnemy, kEnemyStatic, kBoss,
                          kWall, kRoots, kDoor, kStatue})
            Call(c, "instance_destroy", {double(o)});
    }
    std::string Report(CInstance* c) {
        std::string out;
        for (const std::string& h : rec.hits) out += "hit " + h + "; ";
        if (rec.hits.empty()) out += "no hit; ";
        CInstance* b = bullettest::Find(bullet);
        if (b) {
            out += "end " + N(Get(b, var::line_end_x)) + " " + N(Get(b, var::line_end_y)) + " dir " +
                   N(Get(b, var::bullet_dir)) + "; ";
        } else {
            out += "bullet gone; ";
        }
        for (size_t i = created0; i < run.harness.created.size(); ++i) {
            const gameharness::InstanceRecord& r = run.harness.created[i];
            if (r.object != kBlueExplosion && r.object != kEndSpark) continue;
            CInstance* e = bullettest::Find(r.id);
            out += std::string(r.object == kBlueExplosion ? "explosion" : "end spark") +
                   (e ? " " + N(Get(e, var::x)) + " " + N(Get(e, var::y)) + " depth " + N(Get(e, var::depth))
                      : std::string(" gone")) +
                   "; ";
        }
        // The rules' own sounds of a hit are theirs; the beam's are these two.
        for (size_t i = sounds0; i < run.harness.sounds.size(); ++i)
            if (run.harness.sounds[i].sound == kHitSound || run.harness.sounds[i].sound == kWallSound)
                out += "sound " + std::to_string(run.harness.sounds[i].sound) + "; ";
        (void)c;
        return out;
    }
    std::string Run() {
        constexpr int32_t kFirst = 5;
        WatchHits(run.harness, rec);
        run.beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t k = frame - kFirst;
            if (k < 0) return;
            if (k > 0 && size_t(k) <= cases.size()) {
                const ShotCase& done = cases[size_t(k - 1)];
                std::string line = done.name + ": " + Report(c);
                if (done.extra) line += done.extra(c);
                run.harness.Report(line);
                Clear(c);
                SetGlobal(var::world_number, 0);
                SetGlobal(var::t_on, 0);
            }
            if (size_t(k) >= cases.size()) return;
            const ShotCase& next = cases[size_t(k)];
            rec.hits.clear();
            rec.names.clear();
            CInstance* shooter = run.PlayerIn(0);
            rec.names[shooter->id] = "shooter";
            next.place(c, rec);
            sounds0 = run.harness.sounds.size();
            created0 = run.harness.created.size();
            bullet = bullettest::Fire(shooter, kCrystal, kOriginX, kOriginY, next.gun);
        };
        return run.Run(kFirst + int32_t(cases.size()) + 2);
    }
    std::string Expected() const {
        std::string out;
        for (const ShotCase& k : cases) out += k.name + ": " + k.expected + "\n";
        return out;
    }
};

// The direction the runtime gives from the origin to (x, y), as a report shows it.
inline std::string DirTo(double x, double y, double add = 0) {
    double d = std::atan2(-(y - kOriginY), x - kOriginX) * 180 / M_PI;
    if (d < 0) d += 360;
    return N(d + add);
}

// The arcs as the bullet holds them: each arc's target and end point, and
// whether the hits came in the order of the picks.
inline std::string Arcs(CInstance* b, const Record& r) {
    std::string out = "arcs";
    const int32_t spread = int32_t(Get(b, var::bullet_spread));
    for (int32_t i = 0; i < spread; ++i) {
        const double t = Get(b, var::line, i);
        if (t == -1) {
            out += " none";
            continue;
        }
        CInstance* e = InstanceHash::Find(int32_t(t));
        const bool atTarget = e && std::fabs(Get(b, var::line_end, script::Element(i, 2)) - Get(e, var::x)) < 0.01 &&
                              std::fabs(Get(b, var::line_end, script::Element(i, 3)) - Get(e, var::y)) < 0.01;
        out += " " + r.Name(t) + (atTarget ? "" : "(end elsewhere)");
    }
    return out;
}

// ---------------------------------------------------------------------------
// The first target (each explosion makes its own end spark)

// Enemies are found within 20 pixels of a probe point, bosses within 40 and
// only when the crystal may hit them; a boss that takes no damage still stops
// the beam; the nearest enemy alone is looked at; a miss runs the whole range.
TEST(BulletsCrystal, TheBeamStopsAtTheFirstTargetWithinItsReachOfAProbePoint) {
    ShotTable t;
    const std::string range = "no hit; end 200 150 dir 0; end spark 200 150 depth -997; sound 437; ";
    const auto at = [](double x, double y) { return " " + N(x) + " " + N(y); };
    t.cases = {
        {"enemy 19 px off the line",
         [](CInstance* c, Record& r) { r.names[Enemy(c, 160, 169)->id] = "e"; },
         Crystal(),
         "hit enemy e damage 2 push 1.5 0.1 dir " + DirTo(160, 169, 180) + " alarm 0 by shooter; end" +
             at(160, 169) + " dir " + DirTo(160, 169) + "; explosion" + at(160, 169) + " depth -998; end spark" + at(160, 169) + " depth -997; sound 435; "},
        {"enemy 21 px off the line", [](CInstance* c, Record& r) { r.names[Enemy(c, 160, 171)->id] = "e"; }, Crystal(),
         range},
        {"static enemy 19 px off",
         [](CInstance* c, Record& r) {
             CInstance* s = Make(c, kEnemyStatic, 160, 131);
             Set(s, var::enemy_lives, 3);
             Set(s, var::invincible, 0);
             Set(s, var::freeze_time, -1);
             r.names[s->id] = "s";
         },
         Crystal(),
         "hit static s damage 2 splat 1 dir " + DirTo(160, 131, 180) + " alarm 0 by shooter; end" + at(160, 131) +
             " dir " + DirTo(160, 131) + "; explosion" + at(160, 131) + " depth -998; end spark" + at(160, 131) + " depth -997; sound 435; "},
        {"boss 39 px off", [](CInstance* c, Record& r) { r.names[Boss(c, 160, 189, 1, 1)->id] = "b"; }, Crystal(),
         "hit boss b damage 2 by shooter args 3; end" + at(160, 189) + " dir " + DirTo(160, 189) + "; explosion" +
             at(160, 189) + " depth -998; end spark" + at(160, 189) + " depth -997; sound 435; "},
        // Both come within reach at the probe point 42 pixels out.
        {"boss and enemy met at one probe point",
         [](CInstance* c, Record& r) {
             r.names[Enemy(c, 160, 150)->id] = "e";
             r.names[Boss(c, 160, 185, 1, 1)->id] = "b";
         },
         Crystal(),
         "hit boss b damage 2 by shooter args 3; end" + at(160, 185) + " dir " + DirTo(160, 185) + "; explosion" +
             at(160, 185) + " depth -998; end spark" + at(160, 185) + " depth -997; sound 435; "},
        {"boss 41 px off", [](CInstance* c, Record& r) { r.names[Boss(c, 160, 191, 1, 1)->id] = "b"; }, Crystal(),
         range},
        {"boss the crystal may not hit", [](CInstance* c, Record& r) { r.names[Boss(c, 160, 155, 0, 1)->id] = "b"; },
         Crystal(), range},
        {"boss that takes no damage", [](CInstance* c, Record& r) { r.names[Boss(c, 160, 155, 1, 0)->id] = "b"; },
         Crystal(),
         "no hit; end" + at(160, 155) + " dir " + DirTo(160, 155) + "; explosion" + at(160, 155) +
             " depth -998; end spark" + at(160, 155) + " depth -997; sound 435; "},
        {"dead enemy", [](CInstance* c, Record& r) { r.names[Enemy(c, 160, 150, 0)->id] = "e"; }, Crystal(), range},
        {"invincible nearest hides a vulnerable one",
         [](CInstance* c, Record& r) {
             r.names[Enemy(c, 150, 150, 3, 1)->id] = "guarded";
             r.names[Enemy(c, 150, 165)->id] = "open";
         },
         Crystal(), range},
        {"nothing in an odd range", [](CInstance*, Record&) {}, Crystal(101),
         "no hit; end 202 150 dir 0; end spark 202 150 depth -997; sound 437; "},
    };
    // Players are no targets outside the tournament.
    t.run.level.slots = {0, 1};
    t.cases.push_back({"player on the line",
                       [&t](CInstance*, Record& r) {
                           CInstance* p = t.run.PlayerIn(1);
                           Set(p, var::x, 160);
                           Set(p, var::y, 150);
                           Set(p, var::state, playerstatestest::kMoveState);
                           Set(p, var::invincible, 0);
                           r.names[p->id] = "partner";
                       },
                       Crystal(), range});
    EXPECT_EQ(t.Run(), t.Expected());
}

// In the tournament only other players in the move state and open to harm are
// found; the shooter, enemies and bosses are passed over.
TEST(BulletsCrystal, InTheTournamentOnlyAnotherPlayerInTheMoveStateIsFound) {
    ShotTable t;
    t.run.level.slots = {0, 1, 2};
    t.run.level.tOn = 1;
    const std::string range = "no hit; end 200 150 dir 0; end spark 200 150 depth -997; sound 437; ";
    const auto place = [&t](double x, double y, double state, double invincible) {
        return [&t, x, y, state, invincible](CInstance*, Record& r) {
            SetGlobal(var::t_on, 1);
            CInstance* s = t.run.PlayerIn(0);
            Set(s, var::x, 20);
            Set(s, var::y, 300);
            CInstance* p = t.run.PlayerIn(1);
            Set(p, var::x, x);
            Set(p, var::y, y);
            Set(p, var::state, state);
            Set(p, var::invincible, invincible);
            Set(p, var::player_lives, 10);
            r.names[p->id] = "rival";
        };
    };
    constexpr double move = playerstatestest::kMoveState;
    t.cases = {
        {"rival in the move state", place(160, 160, move, 0), Crystal(),
         "hit player rival damage 2 push 1.5 0.1 dir " + DirTo(160, 160, 180) +
             " by shooter rest -1 -1 -1; end 160 160 dir " + DirTo(160, 160) +
             "; explosion 160 160 depth -998; end spark 160 160 depth -997; sound 435; "},
        {"rival invincible", place(160, 160, move, 1), Crystal(), range},
        {"rival in another state", place(160, 160, game::row::PlayerHitState, 0), Crystal(), range},
        {"shooter on the line",
         [&t, place](CInstance* c, Record& r) {
             place(160, 400, move, 0)(c, r);
             CInstance* s = t.run.PlayerIn(0);
             Set(s, var::x, 150);
             Set(s, var::y, 150);
             Set(s, var::state, move);
             Set(s, var::invincible, 0);
         },
         Crystal(), range},
        {"enemy and boss on the line",
         [place](CInstance* c, Record& r) {
             place(160, 400, move, 0)(c, r);
             r.names[Enemy(c, 130, 150)->id] = "e";
             r.names[Boss(c, 170, 150, 1, 1)->id] = "b";
         },
         Crystal(), range},
        // The arcs go to the other players in the move state only: not to the
        // shooter standing in reach, nor to an enemy.
        {"arcs in the tournament",
         [&t, place](CInstance* c, Record& r) {
             place(160, 160, move, 0)(c, r);
             CInstance* s = t.run.PlayerIn(0);
             Set(s, var::x, 175);
             Set(s, var::y, 140);
             Set(s, var::state, move);
             Set(s, var::invincible, 0);
             CInstance* p = t.run.PlayerIn(2);
             Set(p, var::x, 170);
             Set(p, var::y, 185);
             Set(p, var::state, move);
             Set(p, var::invincible, 0);
             Set(p, var::player_lives, 10);
             r.names[p->id] = "third";
             r.names[Enemy(c, 150, 175)->id] = "e";
         },
         Crystal(100, 3),
         "hit player rival damage 2 push 1.5 0.1 dir " + DirTo(160, 160, 180) +
             " by shooter rest -1 -1 -1; hit player third damage 2 push 1.5 0.1 dir " +
             N(std::atan2(-25.0, 10.0) * 180 / M_PI + 360 + 180) + " by shooter rest -1 -1 -1; end 160 160 dir " +
             DirTo(160, 160) + "; explosion 160 160 depth -998; end spark 160 160 depth -997; explosion 170 185 depth -998; end spark 170 185 depth -997; sound 435; ",
         [&t](CInstance*) {
             CInstance* b = bullettest::Find(t.bullet);
             return b ? "count " + N(Get(b, var::count_pl)) + ", " + Arcs(b, t.rec) : std::string("gone");
         }},
    };
    t.cases.back().expected += "count 3, arcs third none none";
    EXPECT_EQ(t.Run(), t.Expected());
}

// ---------------------------------------------------------------------------
// Level objects

// The instance_destroy calls of breakables, with what they were told.
inline std::vector<std::string> g_broken;
inline BuiltinRoutine g_destroy = nullptr;
inline void NotedDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (argc == 0 && self && self->objectIndex == kRoots)
        g_broken.push_back("broken dir " + N(Get(self, var::destruct_dir)) + " by " +
                           (Get(self, var::destruct_player) == Get(other, var::bullet_id) ? "shooter" : "other"));
    g_destroy(result, self, other, argc, args);
}

// A wall before a target ends the beam at the first probe point inside it; a
// target before a wall ends it at the target; both in one pass hurt the target
// and throw the arcs but sound like a wall. Breakables break, hidden doors
// show, graveyard statues free their ghost in the graveyard only.
TEST(BulletsCrystal, LevelObjectsStopTheBeamAndReactToIt) {
    ShotTable t;
    g_broken.clear();
    t.run.setUp = [](int32_t, CInstance*) { controllerstep::Replace("instance_destroy", NotedDestroy, &g_destroy); };
    const auto statue = [](double world, double ghost, double away) {
        return [=](CInstance* c, Record&) {
            SetGlobal(var::world_number, world);
            CInstance* s = Make(c, kStatue, 122, 142);
            Set(s, var::mask_index, kWallMask);
            Set(s, var::with_ghost, ghost);
            Set(s, var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(s, var::ghost_away, away);
            Set(s, var::release_ghost, 0);
            Set(s, var::first_dir, -1);
        };
    };
    const auto statueState = [](CInstance*) {
        const std::vector<int32_t> live = gameharness::LiveInstances(kStatue);
        CInstance* s = live.empty() ? nullptr : InstanceHash::Find(live[0]);
        return s ? "release " + N(Get(s, var::release_ghost)) + " first_dir " + N(Get(s, var::first_dir)) : "none";
    };
    const auto door = [](double unhide) {
        return [=](CInstance* c, Record&) {
            // A door is made by a level generator, whose door kind it reads.
            playertest::SpawnAsGenerator spawn;
            Set(spawn.generator, var::d_type, 1);
            CInstance* d = Make(c, kDoor, 130, 150);
            Set(d, var::can_unhide, unhide);
            Set(d, var::hidden, 1);
        };
    };
    const auto doorState = [](CInstance*) {
        const std::vector<int32_t> live = gameharness::LiveInstances(kDoor);
        CInstance* d = live.empty() ? nullptr : InstanceHash::Find(live[0]);
        return d ? "hidden " + N(Get(d, var::hidden)) : "none";
    };
    const std::string wallAt122 = "no hit; end 122 150 dir 0; explosion 122 150 depth -998; end spark 122 150 depth -997; sound 437; ";
    const std::string wallAt130 = "no hit; end 130 150 dir 0; explosion 130 150 depth -998; end spark 130 150 depth -997; sound 437; ";
    t.cases = {
        {"wall before an enemy",
         [](CInstance* c, Record& r) {
             Make(c, kWall, 122, 142);
             r.names[Enemy(c, 160, 150)->id] = "e";
         },
         Crystal(), wallAt122},
        {"enemy before a wall",
         [](CInstance* c, Record& r) {
             Make(c, kWall, 162, 142);
             r.names[Enemy(c, 140, 150)->id] = "e";
         },
         Crystal(),
         "hit enemy e damage 2 push 1.5 0.1 dir 180 alarm 0 by shooter; end 140 150 dir 0; explosion 140 150 "
         "depth -998; end spark 140 150 depth -997; sound 435; "},
        // The enemy comes within reach at the probe point 44 pixels out, the
        // first one inside the wall; the arc to the second enemy is thrown.
        {"enemy and wall in one pass",
         [](CInstance* c, Record& r) {
             Make(c, kWall, 144, 142);
             r.names[Enemy(c, 160, 160)->id] = "e";
             r.names[Enemy(c, 170, 185)->id] = "arc";
         },
         Crystal(100, 1),
         "hit enemy e damage 2 push 1.5 0.1 dir " + DirTo(160, 160, 180) +
             " alarm 0 by shooter; hit enemy arc damage 2 push 1.5 0.1 dir " +
             N(std::atan2(-25.0, 10.0) * 180 / M_PI + 360 + 180) + " alarm 0 by shooter; end 160 160 dir " +
             DirTo(160, 160) + "; explosion 160 160 depth -998; end spark 160 160 depth -997; explosion 170 185 depth -998; end spark 170 185 depth -997; sound 437; "},
        {"breakable", [](CInstance* c, Record&) { Make(c, kRoots, 130, 142); }, Crystal(),
         "no hit; end 130 150 dir 0; explosion 130 150 depth -998; end spark 130 150 depth -997; sound 437; ",
         [](CInstance*) {
             std::string s;
             for (const std::string& b : g_broken) s += b + ", ";
             g_broken.clear();
             return s + "left " + std::to_string(gameharness::LiveInstances(kRoots).size());
         }},
        // A door's own look lays its picture from its corner.
        {"hidden door that may show", door(1), Crystal(), wallAt130, doorState},
        {"hidden door that may not", door(0), Crystal(), wallAt130, doorState},
        {"statue with its ghost in the graveyard", statue(1, 1, 0), Crystal(), wallAt122, statueState},
        {"statue whose ghost has left", statue(1, 1, 1), Crystal(), wallAt122, statueState},
        {"statue elsewhere", statue(0, 1, 0), Crystal(), wallAt122, statueState},
    };
    t.cases[3].expected += "broken dir 0 by shooter, left 0";
    t.cases[4].expected += "hidden 0";
    t.cases[5].expected += "hidden 1";
    t.cases[6].expected += "release 1 first_dir 180";
    t.cases[7].expected += "release 0 first_dir -1";
    t.cases[8].expected += "release 0 first_dir -1";
    EXPECT_EQ(t.Run(), t.Expected());
}

// ---------------------------------------------------------------------------
// Arcs

// The candidates around the first hit point at (150, 150), range 100 (arcs
// reach 50): five open enemies, and one each behind a wall, out of reach,
// invincible and dead.
struct Crowd {
    std::vector<CInstance*> open;
};
inline Crowd PlaceCrowd(CInstance* c, Record& r, int32_t openCount) {
    Crowd crowd;
    r.names[Enemy(c, 150, 150)->id] = "first";
    const double spots[5][2] = {{150, 120}, {150, 180}, {175, 135}, {175, 165}, {185, 150}};
    for (int32_t k = 0; k < openCount; ++k) {
        CInstance* e = Enemy(c, spots[k][0], spots[k][1]);
        r.names[e->id] = std::string(1, char('A' + k));
        crowd.open.push_back(e);
    }
    Make(c, kWall, 127, 162);
    r.names[Enemy(c, 125, 185)->id] = "walled";
    r.names[Enemy(c, 150, 205)->id] = "far";
    r.names[Enemy(c, 120, 130, 3, 1)->id] = "guarded";
    r.names[Enemy(c, 170, 170, 0)->id] = "dead";
    return crowd;
}

// Three arcs among five candidates: three distinct open ones, hit in the order
// picked, each arc ending where its target stands; the walled, far, guarded,
// dead and first enemies never get one. One candidate: one arc, the rest none.
TEST(BulletsCrystal, ArcsGoToDistinctRandomCandidatesInSightWithinHalfTheRange) {
    bullettest::BulletRun run;
    Record rec;
    WatchHits(run.harness, rec);
    constexpr int32_t kFirst = 5;
    const double seeds[] = {1, 2, 3, 4, 5, 6, 1};
    constexpr int32_t kCases = int32_t(std::size(seeds)) + 1;
    double bullet = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - kFirst;
        if (k < 0 || k > kCases) return;
        if (k > 0) {
            CInstance* b = bullettest::Find(bullet);
            std::string line = "shot " + std::to_string(k) + ": " + (b ? Arcs(b, rec) : "gone") + "; hits";
            for (const std::string& h : rec.hits) line += " " + h.substr(6, h.find(' ', 6) - 6);
            run.harness.Report(line);
            for (int32_t o : {kCrystal, kBlueSpark, kBlueExplosion, kEndSpark, enemytest::kEnemy, kWall})
                Call(c, "instance_destroy", {double(o)});
        }
        if (k == kCases) return;
        rec.hits.clear();
        rec.names.clear();
        PlaceCrowd(c, rec, k < kCases - 1 ? 5 : 1);
        if (k < kCases - 1) Call(c, "random_set_seed", {seeds[k]});
        // No knock-back: the targets stay where the arcs ended.
        bullettest::Gun g = Crystal(100, 3);
        g.knockoff = 0;
        g.knockoffFade = 0;
        bullet = bullettest::Fire(run.PlayerIn(0), kCrystal, kOriginX, kOriginY, g);
    };
    const std::string report = run.Run(kFirst + kCases + 2);
    std::vector<std::string> lines;
    for (size_t at = 0, next; at < report.size(); at = next + 1) {
        next = report.find('\n', at);
        if (next == std::string::npos) next = report.size();
        lines.push_back(report.substr(at, next - at));
    }
    ASSERT_EQ(lines.size(), size_t(kCases)) << report;
    std::set<std::string> different;
    for (int32_t k = 0; k < kCases - 1; ++k) {
        const std::string& line = lines[size_t(k)];
        // "shot n: arcs X Y Z; hits first X Y Z"
        char a = 0, b = 0, d = 0, ha = 0, hb = 0, hd = 0;
        char tail[8] = {};
        const int got = std::sscanf(line.c_str(), "shot %*d: arcs %c %c %c; hits first %c %c %c%7s", &a, &b, &d, &ha,
                                    &hb, &hd, tail);
        ASSERT_EQ(got, 6) << line;
        EXPECT_TRUE(a >= 'A' && a <= 'E' && b >= 'A' && b <= 'E' && d >= 'A' && d <= 'E') << line;
        EXPECT_TRUE(a != b && b != d && a != d) << line;
        EXPECT_EQ(std::string({a, b, d}), std::string({ha, hb, hd})) << line;
        different.insert(std::string({a, b, d}));
    }
    // The same seed picks the same; the seeds between pick differently.
    EXPECT_EQ(lines[0].substr(lines[0].find(':')), lines[size_t(kCases - 2)].substr(lines[size_t(kCases - 2)].find(':')));
    EXPECT_GE(different.size(), size_t(3)) << report;
    EXPECT_EQ(lines[size_t(kCases - 1)], "shot " + std::to_string(kCases) + ": arcs A none none; hits first A");
}

// ---------------------------------------------------------------------------
// Life

inline std::string W(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", d);
    return text;
}

// Alarm 1 (0.2 s) starts the thinning, Alarm 0 (0.3 s) ends the bullet and
// frees its list; at dtr 1 the width goes down by 0.1666 a step, at dtr 2.5 by
// 0.4165; a step that would take it below 0 is skipped. A pause holds the
// width and both timers, and the beam stays drawn.
TEST(BulletsCrystal, TheBeamThinsFromAlarmOneAndEndsWithAlarmZeroByTheFrameTime) {
    struct Case {
        double dtr;
        int32_t lowerAt;  // the step before which the width is set to 0.1 (-1: never)
        std::vector<std::string> widths;  // by step after the shot, then gone
        int32_t alarm1;
        int32_t pauseFrom = -1, pauseSteps = 0;  // the steps that run paused
    };
    const std::vector<std::string> ones(12, "1");
    const auto then = [&ones](std::vector<std::string> rest, size_t more = 0) {
        std::vector<std::string> w(ones.begin(), ones.end());
        w.insert(w.end(), more, "1");
        w.insert(w.end(), rest.begin(), rest.end());
        return w;
    };
    const Case cases[] = {
        {1, -1, then({"0.8334", "0.6668", "0.5002", "0.3336", "0.1670"}), 11},
        {2.5, -1, {"1", "1", "1", "1", "1", "0.5835", "0.1670"}, 4},
        {1, 13, then({"0.8334", "0.1000", "0.1000", "0.1000", "0.1000"}), 11},
        {1, -1, then({"0.8334", "0.6668", "0.5002", "0.3336", "0.1670"}, 4), 15, 5, 4},
    };
    for (const Case& k : cases) {
        bullettest::BulletRun run;
        *run.dtr = k.dtr;
        run.AtRunDtr(game::event::o_bullet_crystal_Step_0);
        constexpr int32_t kShot = 5;
        double bullet = -1, list = -1;
        int32_t alarm1 = -1;
        run.harness.WatchScript(game::row::BulletCrystalAlarm1, [&](CInstance*, CInstance*, int, ScriptValue**) {
            alarm1 = run.harness.FramesStarted();
        });
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == kShot) {
                bullet = bullettest::Fire(run.PlayerIn(0), kCrystal, kOriginX, kOriginY, Crystal());
                list = Get(bullettest::Find(bullet), var::enm_list);
                return;
            }
            if (frame <= kShot) return;
            CInstance* b = bullettest::Find(bullet);
            const int32_t step = frame - 1 - kShot;
            std::string line = "+" + std::to_string(step) + ": ";
            if (b) {
                size_t drawn = 0;
                for (const gameharness::DrawCall& d : run.harness.draws)
                    drawn += d.instance == int32_t(bullet) && d.frame == frame - 1;
                line += "width " + W(Get(b, var::line_w_multi)) + " thinning " + N(Get(b, var::change_line_w)) +
                        (drawn > 0 ? ", drawn" : ", not drawn");
                if (step + 1 == k.lowerAt) Set(b, var::line_w_multi, 0.1);
            } else {
                line += "gone, list " + std::string(Call(c, "ds_exists", {list, 2}) > 0.5 ? "kept" : "freed");
            }
            if (alarm1 >= 0) {
                line += ", alarm 1 in the frame before";
                alarm1 = -1;
            }
            const bool paused = step + 1 >= k.pauseFrom && step + 1 < k.pauseFrom + k.pauseSteps;
            SetGlobal(var::paused, paused ? 1 : 0);
            run.harness.Report(line);
        };
        const int32_t steps = int32_t(k.widths.size());
        const std::string report = run.Run(kShot + steps + 1);
        std::string expected;
        for (int32_t s = 0; s <= steps; ++s) {
            expected += "+" + std::to_string(s) + ": ";
            if (s == steps) {
                expected += "gone, list freed\n";
                continue;
            }
            expected += "width " + W(std::stod(k.widths[size_t(s)])) + " thinning " + (s >= k.alarm1 ? "1" : "0") +
                        ", drawn";
            if (s == k.alarm1) expected += ", alarm 1 in the frame before";
            expected += "\n";
        }
        EXPECT_EQ(report, expected) << "dtr " << k.dtr << ", paused from " << k.pauseFrom;
    }
}

// ---------------------------------------------------------------------------
// Flicker

// The engine's random and irandom_range, their answers forced while a case
// says (below 0 and -999: the engine's own).
inline double g_random = -1, g_irandomRange = -999;
inline BuiltinRoutine g_randomOriginal = nullptr, g_irandomRangeOriginal = nullptr;
inline void ForcedRandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_random >= 0) {
        result.SetReal(g_random);
        return;
    }
    g_randomOriginal(result, self, other, argc, args);
}
inline void ForcedIrandomRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_irandomRange != -999) {
        result.SetReal(g_irandomRange);
        return;
    }
    g_irandomRangeOriginal(result, self, other, argc, args);
}

// How far every point of the main beam and of the first arc lies from its
// rest place: one offset for all, or "mixed".
inline std::string Offsets(CInstance* b) {
    std::set<double> main, arc;
    for (int32_t k = 0; k <= int32_t(Get(b, var::visual_points, 0)); ++k)
        for (int32_t a = 0; a < 2; ++a)
            main.insert(Get(b, var::visual_line, script::Element(k, a)) -
                        Get(b, var::visual_line_old, script::Element(k, a)));
    for (int32_t j = 0; j <= int32_t(Get(b, var::visual_points, 1)); ++j) {
        arc.insert(Get(b, var::visual_line_add_x, script::Element(0, j)) -
                   Get(b, var::visual_line_add_x_old, script::Element(0, j)));
        arc.insert(Get(b, var::visual_line_add_y, script::Element(0, j)) -
                   Get(b, var::visual_line_add_y_old, script::Element(0, j)));
    }
    const auto one = [](const std::set<double>& v) { return v.size() == 1 ? N(*v.begin()) : std::string("mixed"); };
    return "main " + one(main) + ", arc " + one(arc);
}

// Each flicker moves a point chosen by random(5) < 1 by whole steps of
// -5 to 5 from its rest place, never from where it was; random(5) giving 1
// chooses none; at dtr 0.5 the flicker comes every other step.
TEST(BulletsCrystal, TheFlickerMovesChosenPointsOffTheirRestPlaceOncePerUnitOfFrameTime) {
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_bullet_crystal_Step_0);
    constexpr int32_t kShot = 5;
    double bullet = -1;
    struct Step {
        double random, offset, dtr;
    };
    // What the steps after the shot's draw, in order.
    const Step steps[] = {{0, 3, 1}, {0, 3, 1}, {1, -5, 1}, {0, -5, 0.5}, {0, -5, 0.5}, {0.999, 2, 1}};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == kShot) {
            Enemy(c, 150, 150);
            Enemy(c, 150, 110);
            bullettest::Gun g = Crystal(100, 1);
            g.knockoff = 0;
            bullet = bullettest::Fire(run.PlayerIn(0), kCrystal, kOriginX, kOriginY, g);
            return;
        }
        const int32_t k = frame - kShot - 1;
        if (k < 0) return;
        if (k == 0) {
            controllerstep::Replace("random", ForcedRandom, &g_randomOriginal);
            controllerstep::Replace("irandom_range", ForcedIrandomRange, &g_irandomRangeOriginal);
        }
        CInstance* b = bullettest::Find(bullet);
        if (!b) return;
        run.harness.Report(Offsets(b));
        if (size_t(k) >= std::size(steps)) {
            g_random = -1;
            g_irandomRange = -999;
            *run.dtr = 1;
            return;
        }
        g_random = steps[k].random;
        g_irandomRange = steps[k].offset;
        *run.dtr = steps[k].dtr;
    };
    EXPECT_EQ(run.Run(kShot + 1 + int32_t(std::size(steps))),
              "main 0, arc 0\nmain 3, arc 3\nmain 3, arc 3\nmain 3, arc 3\nmain 3, arc 3\nmain -5, arc -5\n"
              "main 2, arc 2\n");
}

// ---------------------------------------------------------------------------
// Drawing

// The draw calls made for one instance in the frames from `from` on.
inline std::vector<std::string> LinesOf(const gameharness::GameHarness& h, double id, int32_t from) {
    std::vector<std::string> out;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.instance != int32_t(id) || d.frame < from) continue;
        std::string s = d.function;
        for (double n : d.numbers) s += " " + N(n);
        out.push_back(s);
    }
    return out;
}

// Nothing is drawn before the shot, not even in a pause that holds it; after
// it every leg is a wide line in the beam's colour and a white core, the main
// beam through its points or straight and 2 wide, each arc through its points
// or straight, arcs without a target skipped.
TEST(BulletsCrystal, TheBeamIsDrawnLegByLegAfterTheShotOnly) {
    bullettest::BulletRun run;
    constexpr int32_t kShot = 5, kUnpause = 8, kJagged = 10, kStraight = 12;
    double bullet = -1;
    std::string counts;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* b = bullettest::Find(bullet);
        if (frame == kShot) {
            SetGlobal(var::paused, 1);
            bullet = bullettest::Fire(run.PlayerIn(0), kCrystal, kOriginX, kOriginY, Crystal());
            return;
        }
        if (!b) return;
        if (frame == kUnpause) {
            run.harness.Report("held: first_time " + N(Get(b, var::first_time)) + ", draws " +
                               std::to_string(LinesOf(run.harness, bullet, 0).size()));
            SetGlobal(var::paused, 0);
        }
        if (frame == kJagged || frame == kStraight) {
            // A beam laid by hand, with no flicker and a width of 0.5.
            Set(b, var::frame_max, 1e9);
            Set(b, var::line_w_multi, 0.5);
            Set(b, var::line_start_x, 10);
            Set(b, var::line_start_y, 20);
            Set(b, var::line_end_x, 40);
            Set(b, var::line_end_y, 20);
            Set(b, var::visual_points, frame == kJagged ? 2 : 0, 0);
            for (int32_t k = 0; k < 3; ++k) {
                Set(b, var::visual_line, 20 + 5 * k, script::Element(k, 0));
                Set(b, var::visual_line, 21 + k, script::Element(k, 1));
            }
            Set(b, var::first_target_set, 1);
            Set(b, var::bullet_spread, 3);
            const double targets[3] = {7, -1, 9};
            for (int32_t i = 0; i < 3; ++i) {
                Set(b, var::line, targets[i], i);
                Set(b, var::line_end, 60 + i, script::Element(i, 2));
                Set(b, var::line_end, 70 + i, script::Element(i, 3));
            }
            Set(b, var::visual_points, 0, 1);
            Set(b, var::visual_points, 5, 2);
            Set(b, var::visual_points, 1, 3);
            for (int32_t j = 0; j < 2; ++j) {
                Set(b, var::visual_line_add_x, 45 + j, script::Element(2, j));
                Set(b, var::visual_line_add_y, 50 + j, script::Element(2, j));
            }
        }
        if (frame == kJagged + 1 || frame == kStraight + 1) {
            run.harness.Report(frame == kJagged + 1 ? "jagged:" : "straight:");
            for (const std::string& s : LinesOf(run.harness, bullet, frame - 1)) run.harness.Report(s);
        }
    };
    const std::string report = run.Run(kStraight + 2);
    const std::string beam = std::to_string(63 + (226 << 8) + (255 << 16));
    const auto leg = [&](const std::string& points, const char* rim) {
        return "draw_line_width_colour " + points + " " + rim + " " + beam + " " + beam +
               "\ndraw_line_width_colour " + points + " 0.5 16777215 16777215\n";
    };
    const std::string arcs = leg("40 20 60 70", "1.25") + leg("40 20 45 50", "1.25") + leg("45 50 46 51", "1.25") +
                             leg("46 51 62 72", "1.25");
    EXPECT_EQ(report, "held: first_time 1, draws 0\njagged:\n" + leg("10 20 20 21", "1.25") +
                          leg("20 21 25 22", "1.25") + leg("25 22 30 23", "1.25") + leg("30 23 40 20", "1.25") + arcs +
                          "straight:\n" + leg("10 20 40 20", "1") + arcs);
}

// The beam as shot, drawn: with the shot's own points the legs join the
// origin, each point and the hit point without a gap.
TEST(BulletsCrystal, AShotBeamIsDrawnAsOneUnbrokenChainFromTheMuzzleToTheHitPoint) {
    bullettest::BulletRun run;
    constexpr int32_t kShot = 5;
    double bullet = -1;
    std::string result;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == kShot) {
            Enemy(c, 190, 150);
            bullet = bullettest::Fire(run.PlayerIn(0), kCrystal, kOriginX, kOriginY, Crystal());
        }
        CInstance* b = bullettest::Find(bullet);
        if (frame != kShot + 2 || !b) return;
        // The draws of the frame after the shot's: the first leg leaves the
        // origin, each leg starts where the one before ended, the last one
        // reaches the hit point; the coloured line 2.5 wide, the core 1.
        std::vector<std::vector<double>> lines;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.instance == int32_t(bullet) && d.frame == kShot + 1) lines.push_back(d.numbers);
        const double points = Get(b, var::visual_points, 0);
        std::string s = "points " + std::string(points >= 1 ? "several" : "one") + ", legs " +
                        (lines.size() == size_t(2 * (points + 2)) ? "points + 2" : std::to_string(lines.size() / 2));
        bool joined = !lines.empty() && lines[0][0] == kOriginX && lines[0][1] == kOriginY &&
                      std::fabs(lines.back()[2] - 190) < 0.01 && std::fabs(lines.back()[3] - 150) < 0.01;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const bool core = i % 2 == 1;
            joined = joined && lines[i][4] == (core ? 1 : 2.5) && lines[i].size() == 7;
            if (core && i + 2 < lines.size())
                joined = joined && lines[i][2] == lines[i + 1][0] && lines[i][3] == lines[i + 1][1];
        }
        s += joined ? ", joined" : ", broken";
        // The flicker only ever moves a point up to 5 pixels off its rest place.
        bool near = true;
        for (int32_t k = 0; k <= int32_t(points); ++k)
            for (int32_t a = 0; a < 2; ++a)
                near = near && std::fabs(Get(b, var::visual_line, script::Element(k, a)) -
                                         Get(b, var::visual_line_old, script::Element(k, a))) <= 5;
        s += near ? ", near rest" : ", drifted";
        run.harness.Report(s);
    };
    EXPECT_EQ(run.Run(kShot + 3), "points several, legs points + 2, joined, near rest\n");
}

// ---------------------------------------------------------------------------
// The shot's set-up

// The muzzle sparks: 5 to 9, 0 to 30 pixels out along the aim the firing code
// gave, flying within 40 degrees of it; the points of the beam 3 to 10 pixels
// apart along the line, the last 10 or less short of the hit point; the timers
// 18 and 12 steps.
TEST(BulletsCrystal, TheShotThrowsMuzzleSparksAndLaysTheBeamsPointsAlongTheLine) {
    bullettest::BulletRun run;
    constexpr int32_t kShot = 5, kShots = 12;
    double bullet = -1;
    size_t created0 = 0;
    std::set<int32_t> sparkCounts;  // in the run
    // Where each spark stood before its own first step could move it.
    std::map<int32_t, std::vector<double>> firstSeen;
    run.harness.WatchEvent(game::event::o_blue_spark_Step_0, [&](CInstance* self, CInstance*) {
        firstSeen.emplace(self->id, std::vector<double>{Get(self, var::x), Get(self, var::y), Get(self, var::dir)});
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - kShot;
        if (k < 0 || k > kShots) return;
        if (k > 0) {
            CInstance* b = bullettest::Find(bullet);
            int32_t sparks = 0;
            bool placed = true;
            for (size_t i = created0; i < run.harness.created.size(); ++i) {
                const gameharness::InstanceRecord& r = run.harness.created[i];
                if (r.object != kBlueSpark) continue;
                CInstance* s = InstanceHash::Find(r.id);
                ++sparks;
                if (!s) {
                    placed = false;
                    continue;
                }
                // Aim 30: the spark lies on the aim line, its heading within 40 of it.
                auto seen = firstSeen.find(r.id);
                const std::vector<double> at = seen != firstSeen.end()
                                                   ? seen->second
                                                   : std::vector<double>{Get(s, var::x), Get(s, var::y), Get(s, var::dir)};
                const double dx = at[0] - kOriginX, dy = at[1] - kOriginY;
                const double along = std::hypot(dx, dy);
                const double off = std::fabs(dx * std::sin(30 * M_PI / 180) + dy * std::cos(30 * M_PI / 180));
                const double turn = at[2] - 30;
                placed = placed && along <= 30.01 && off < 0.01 && (along < 0.01 || dx > 0) && turn >= -40 &&
                         turn <= 40 && turn == std::floor(turn) && Get(s, var::depth) == -998 &&
                         std::fabs(along - std::round(along)) < 0.01;
            }
            sparkCounts.insert(sparks);
            bool laid = b != nullptr;
            double last = 0, before = -1;
            const double points = b ? Get(b, var::visual_points, 0) : -1;
            for (int32_t p = 0; laid && p <= int32_t(points); ++p) {
                const double px = Get(b, var::visual_line_old, script::Element(p, 0)) - kOriginX;
                const double py = Get(b, var::visual_line_old, script::Element(p, 1)) - kOriginY;
                const double at = std::hypot(px, py), gap = at - last;
                laid = laid && gap >= 2.99 && gap <= 10.01 && std::fabs(py + px * std::tan(30 * M_PI / 180)) < 0.01;
                before = last;
                last = at;
            }
            // The last point is the first within 10 of the hit point.
            const double length = b ? Get(b, var::line_dist) : 0;
            laid = laid && last + 10 >= length - 0.01 && (points < 1 || before + 10 < length);
            run.harness.Report("sparks " + std::string(sparks >= 5 && sparks <= 9 && placed ? "ok" : "wrong") +
                               ", points " + (laid ? "ok" : "wrong") + ", timers " +
                               (b ? N(Get(b, var::delta_alarm, 0) + 1) + " " + N(Get(b, var::delta_alarm, 1) + 1)
                                  : std::string("gone")) +
                               ", spd " + (b ? N(Get(b, var::change_line_spd) * 10000) : std::string("-")));
            for (int32_t o : {kCrystal, kBlueSpark, kBlueExplosion, kEndSpark})
                Call(c, "instance_destroy", {double(o)});
        }
        if (k == kShots) {
            // Over a dozen shots the count varies.
            run.harness.Report("spark counts " + std::string(sparkCounts.size() >= 2 ? "vary" : "all alike"));
            return;
        }
        created0 = run.harness.created.size();
        bullettest::Gun g = Crystal(60 + 10 * k);
        g.dir = 30;
        bullet = bullettest::Fire(run.PlayerIn(0), kCrystal, kOriginX, kOriginY, g);
    };
    std::string expected;
    // Read after the End Step of the shot's step: each timer one step down.
    for (int32_t k = 0; k < kShots; ++k) expected += "sparks ok, points ok, timers 18 12, spd 1666\n";
    EXPECT_EQ(run.Run(kShot + kShots + 2), expected + "spark counts vary\n");
}

// ---------------------------------------------------------------------------
// Through the real start-up

// The player's gun, ready, in the hand of a player standing at (100, 150).
inline void ArmCrystalGun(CInstance* p) {
    playerstatestest::Arm(p, 5);  // crystal_gun
    Set(p, var::x, kOriginX);
    Set(p, var::y, kOriginY);
    Set(p, var::xprevious, kOriginX);
    Set(p, var::yprevious, kOriginY);
}

// A player fires the crystal gun (three arcs, range 170) at an enemy 60 pixels
// out along the aim: the firing code makes the bullet, its first step hurts
// that enemy and arcs to both others standing near it, with the gun's damage
// and hit sound; the beam is drawn and ends in about 0.3 s.
TEST(BulletsCrystal, APlayersCrystalGunHitsTheEnemyOnItsAimAndArcsToTheOthers) {
    bullettest::BulletRun run;
    Record rec;
    WatchHits(run.harness, rec);
    constexpr int32_t kPress = 5;
    std::vector<int32_t> made;
    run.harness.WatchEvent(game::event::o_bullet_crystal_Create_0,
                           [&](CInstance* self, CInstance*) { made.push_back(self->id); });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            ArmCrystalGun(p);
            rec.names[p->id] = "player";
            const double ax = kOriginX + 60 * std::cos(30 * M_PI / 180), ay = kOriginY - 60 * std::sin(30 * M_PI / 180);
            rec.names[Enemy(c, ax, ay)->id] = "aimed";
            rec.names[Enemy(c, ax + 30, ay)->id] = "right";
            rec.names[Enemy(c, ax, ay + 30)->id] = "below";
        }
        if (frame >= kPress) {
            SetGlobal(var::level_start, 1);
            Set(p, var::key_fire, frame == kPress ? 1 : 0);
        }
        if (frame == kPress + 2) {
            std::string line = "bullets " + std::to_string(made.size());
            CInstance* b = made.empty() ? nullptr : InstanceHash::Find(made[0]);
            if (b)
                line += ", spread " + N(Get(b, var::bullet_spread)) + ", range " + N(Get(b, var::bullet_distance)) +
                        ", draws " + std::to_string(LinesOf(run.harness, b->id, 0).size() > 0 ? 1 : 0);
            run.harness.Report(line);
            std::vector<std::string> arcs;
            for (size_t i = 0; i < rec.hits.size(); ++i) {
                const std::string who = rec.hits[i].substr(6, rec.hits[i].find(' ', 6) - 6);
                if (i == 0)
                    run.harness.Report("first " + who + (rec.hits[i].find("damage 2 ") != std::string::npos &&
                                                                 rec.hits[i].find("by player") != std::string::npos
                                                             ? " by the player for 2"
                                                             : ": " + rec.hits[i]));
                else
                    arcs.push_back(who);
            }
            std::sort(arcs.begin(), arcs.end());
            std::string a = "arcs";
            for (const std::string& w : arcs) a += " " + w;
            run.harness.Report(a);
            bool hitSound = false;
            for (const gameharness::SoundStart& s : run.harness.sounds)
                hitSound = hitSound || s.sound == game::sound::snd_crystal_gun_hit;
            run.harness.Report(std::string("hit sound ") + (hitSound ? "yes" : "no"));
        }
        if (frame == kPress + 22)
            run.harness.Report("alive " + std::to_string(gameharness::LiveInstances(kCrystal).size()));
    };
    EXPECT_EQ(run.Run(kPress + 23),
              "bullets 1, spread 3, range 170, draws 1\nfirst aimed by the player for 2\narcs below right\n"
              "hit sound yes\nalive 0\n");
}

}  // namespace bullets_crystal
