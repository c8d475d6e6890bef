// Bullets: black matter. The slow bullet that bursts on what it touches or at
// its range, its burst's push and ring, and the ring's second bullets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/GameMediaRefs.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_black_matter {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBullet = game::object::o_bullet_black_matter;
constexpr int32_t kBurst = game::object::o_black_matter_gun_bullet_explosion;
constexpr int32_t kSecond = game::object::o_black_matter_gun_bullet2;
constexpr int32_t kSmallBurst = game::object::o_black_matter_gun_bullet2_explosion;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kWall = game::object::o_dungeon_wall_00;     // 16 x 16 about its centre
constexpr int32_t kWood = game::object::o_dungeon_wood;     // a breakable
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr double kWallSprite = game::sprite::s_dungeon_wall_00;
constexpr double kBlackMatterGun = 7;
constexpr double kMoveState = game::row::PlayerMoveState, kHitState = game::row::PlayerAbilityState;

inline bool Mine(const CInstance* i) {
    return i && (i->objectIndex == kBullet || i->objectIndex == kBurst || i->objectIndex == kSecond ||
                 i->objectIndex == kSmallBurst);
}

using gametest::Make;
using gametest::Destroy;
inline void ClearAll(CInstance* c) {
    for (int32_t o : {kBullet, kBurst, kSecond, kSmallBurst, kEnemy, kEnemyStatic, kBoss, kWall, kWood, kDoor})
        Destroy(c, o);
}

// An enemy made as every creator makes one, held still, with a hit
// rectangle of `half` about its origin and `lives`.
inline CInstance* Enemy(CInstance* c, double x, double y, double half = 6, double lives = 10) {
    CInstance* e = enemytest::Find(enemytest::Make(c, 0, x, y));
    if (!e) return nullptr;
    enemytest::HoldStill(e);
    Set(e, var::x1, -half);
    Set(e, var::y1, -half);
    Set(e, var::x2, half);
    Set(e, var::y2, half);
    Set(e, var::enemy_lives, lives);
    Set(e, var::invincible, 0);
    return e;
}
inline CInstance* StaticEnemy(CInstance* c, double x, double y) {
    CInstance* e = enemytest::Find(Make(c, kEnemyStatic, x, y));
    if (!e) return nullptr;
    for (const VariableRefEntry* v : {&var::x1, &var::y1}) Set(e, *v, -6);
    for (const VariableRefEntry* v : {&var::x2, &var::y2}) Set(e, *v, 6);
    Set(e, var::enemy_lives, 10);
    Set(e, var::invincible, 0);
    Set(e, var::can_take_damage, 1);
    Set(e, var::mumble_dist, 12);
    Set(e, var::kickoff_factor, 2.5);
    return e;
}
// A boss with a wall's 16-pixel mask.
inline CInstance* Boss(CInstance* c, double x, double y, double canTakeDamage) {
    CInstance* b = enemytest::Find(Make(c, kBoss, x, y));
    if (!b) return nullptr;
    Set(b, var::sprite_index, kWallSprite);
    Set(b, var::boss_lives, 20);
    Set(b, var::can_take_damage, canTakeDamage);
    return b;
}

// The shots' effects as report lines: the damage calls, the sounds and the
// bursts the black matter objects make, with the instances the test names
// written by name.
struct Recorder {
    std::map<int32_t, std::string> names;
    std::function<void(std::string)> line;

    std::string Name(double v) const {
        auto it = names.find(int32_t(v));
        return v >= kFirstInstanceId && it != names.end() ? it->second : Num(v);
    }
    std::string Args(int argc, ScriptValue** args) const {
        std::string text;
        for (int i = 0; i < argc; ++i) text += (i ? " " : "") + Name(args[i] ? ScriptValue_ToReal(*args[i]) : -999);
        return text;
    }
    void Attach(gameharness::GameHarness& h) {
        const std::pair<int32_t, const char*> rows[] = {{game::row::HitEnemy, "HitEnemy"},
                                                        {game::row::HitStaticEnemy, "HitStaticEnemy"},
                                                        {game::row::HitBoss, "HitBoss"},
                                                        {game::row::HitPlayer, "HitPlayer"},
                                                        {game::row::PlaySound, "sound"},
                                                        {game::row::PlayNewSound, "new sound"}};
        for (const auto& [row, label] : rows) {
            const std::string what = label;
            h.WatchScript(row, [this, what](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
                if (Mine(self) || Mine(other)) line(what + " " + Args(argc, args));
            });
        }
        h.WatchEvent(game::event::o_black_matter_gun_bullet_explosion_Create_0, [this](CInstance* self, CInstance*) {
            line("burst at " + Num(Get(self, var::x)) + " " + Num(Get(self, var::y)) + " depth " +
                 Num(Get(self, var::depth)));
        });
        h.WatchEvent(game::event::o_black_matter_gun_bullet2_explosion_Create_0, [this](CInstance* self, CInstance*) {
            line("small burst at " + Num(Get(self, var::x)) + " " + Num(Get(self, var::y)) + " depth " +
                 Num(Get(self, var::depth)) + " shake " + Num(GetGlobal(var::ss_amp)) + " " +
                 Num(GetGlobal(var::ss_f)));
        });
    }
};

inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> out;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) out.push_back(i);
    return out;
}

// ---------------------------------------------------------------------------
// Through the real start-up: a player armed with the black matter gun fires
// it by its key; the bullet spends its first step at the muzzle, flies on,
// meets the enemy placed ahead of it, hurts it with the values the firing
// code gave it and bursts; the burst (shooter and speed handed on, blast
// sound) throws its ring of six second bullets signed by the player.
TEST(BlackMatterGun, APlayersShotFliesFromTheMuzzleHurtsTheEnemyAheadAndItsBurstThrowsTheRing) {
    bullettest::BulletRun run;
    constexpr int32_t kPress = 5;
    Recorder rec;
    rec.line = [&run](const std::string& s) { run.harness.Report(s); };
    rec.Attach(run.harness);
    double bulletId = -1, muzzleX = 0, muzzleY = 0;
    int32_t firedIn = -1;
    run.harness.WatchEvent(game::event::o_bullet_black_matter_Create_0, [&](CInstance* self, CInstance*) {
        if (bulletId < 0) {
            bulletId = self->id;
            firedIn = run.harness.FramesStarted() - 1;
        }
    });
    bool placed = false;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        rec.names[p->id] = "player";
        if (frame == kPress) {
            playerstatestest::Arm(p, kBlackMatterGun);
            Set(p, var::x, 150);
            Set(p, var::y, 130);
            Set(p, var::xprevious, 150);
            Set(p, var::yprevious, 130);
        }
        if (frame >= kPress) {
            SetGlobal(var::level_start, 1);
            Set(p, var::key_fire, frame == kPress ? 1 : 0);
        }
        CInstance* b = bullettest::Find(bulletId);
        if (b && !placed) {
            // Made during its shooter's step, it has not stepped yet.
            placed = true;
            muzzleX = Get(b, var::x);
            muzzleY = Get(b, var::y);
            run.harness.Report("fired in frame " + std::to_string(firedIn - kPress) + " after the press, first_time " +
                               Num(Get(b, var::first_time)));
            const double dir = Get(b, var::bullet_dir);
            const double ex = muzzleX + 24 * std::cos(dir * M_PI / 180), ey = muzzleY - 24 * std::sin(dir * M_PI / 180);
            CInstance* e = Enemy(c, ex, ey);
            if (!e) return run.harness.Report("no enemy");
            rec.names[e->id] = "enemy";
            const std::string expected = "HitEnemy enemy " + Num(Get(b, var::bullet_hitpoints)) + " " +
                       Num(Get(b, var::player_hit_knockoff)) + " " + Num(Get(b, var::player_hit_knockoff_fade)) + " " +
                       Num(dir + 180) + " 0 player\nsound " + Num(Get(b, var::bullet_sound)) + " 12 0 -1\n";
            run.harness.Report("the bullet carries:\n" + expected + "--");
            run.harness.Report("values: speed " + Num(Get(b, var::bullet_speed)) + " range " +
                               Num(Get(b, var::bullet_distance)) + " sounds " +
                               (Get(b, var::bullet_sound) >= 0 && Get(b, var::bullet_environment_sound) >= 0 ? "set"
                                                                                                             : "missing"));
        }
        for (CInstance* ex : Live(kBurst))
            if (Get(ex, var::exploded) == 0 && Get(ex, var::image_index) == 0) {
                const double dx = Get(ex, var::x) - muzzleX, dy = Get(ex, var::y) - muzzleY;
                run.harness.Report("burst " + Num(std::round(std::hypot(dx, dy))) + " px ahead, by " +
                                   rec.Name(Get(ex, var::bullet_id)) + ", speed " +
                                   Num(Get(ex, var::delta_image_speed)));
            }
        const std::vector<CInstance*> ring = Live(kSecond);
        if (!ring.empty() && frame < 200) {
            std::string by;
            for (CInstance* s : ring) by += " " + rec.Name(Get(s, var::bullet_id));
            run.harness.Report("ring of " + std::to_string(ring.size()) + " by" + by);
            ClearAll(c);
            bulletId = -2;
            firedIn = 200;
        }
    };
    const std::string report = run.Run(kPress + 40);
    // The hit and its sound are made of what the firing code gave the bullet.
    const size_t from = report.find("carries:\n"), to = report.find("--\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && to > from) << report;
    const std::string expected = report.substr(from + 9, to - from - 9);
    const std::string want = "fired in frame 0 after the press, first_time 1\nthe bullet carries:\n" + expected +
                             "--\nvalues: speed 3 range 100 sounds set\n" + expected + "burst at ";
    ASSERT_EQ(report.substr(0, want.size()), want) << report;
    EXPECT_EQ(expected.substr(0, 15), "HitEnemy enemy ") << report;
    const std::string tail = report.substr(report.find("depth"));
    // The enemy's rectangle begins 18 px ahead, about 15 along the line of flight.
    EXPECT_TRUE(tail.find("new sound 447 12 -1\nburst 14 px") != std::string::npos ||
                tail.find("new sound 447 12 -1\nburst 15 px") != std::string::npos)
        << report;
    EXPECT_NE(tail.find(" px ahead, by player, speed 0.2\nring of 6 by player player player player player player\n"),
              std::string::npos)
        << report;
}

// ---------------------------------------------------------------------------
// What each test of a part does. Every case fires a bullet (speed 3, range 10,
// heading 0, damage 5, knock-back 1.8 fading 0.1, sounds 423 and 424) at
// (100, 135), standing on what the case puts there, so its first tests, one
// step after the shot, are made where it was fired. A part whose target test
// and level-object test both meet makes two bursts; a target that cannot be
// hurt, or one that is not the nearest, lets the bullet fly on to its range
// (11 px: the end of the first part at or past 10).

struct TargetCase {
    const char* what;
    std::function<void(CInstance* c, Recorder& rec)> place;
    std::string expected;
};

inline std::vector<TargetCase> TargetCases() {
    const std::string hit = "HitEnemy enemy 5 1.8 0.1 180 0 shooter\nsound 423 12 0 -1\n";
    const std::string burstHere = "burst at 100 135 depth -147\nnew sound 447 12 -1\n";
    const std::string atRange = "burst at 111 135 depth -147\nnew sound 447 12 -1\n";
    const std::string wall = "sound 424 12 0 -1\n";
    return {
        {"an enemy",
         [](CInstance* c, Recorder& r) { r.names[Enemy(c, 100, 135)->id] = "enemy"; },
         hit + burstHere},
        {"an enemy on a wall",
         [](CInstance* c, Recorder& r) {
             r.names[Enemy(c, 100, 135)->id] = "enemy";
             Make(c, kWall, 100, 135);
         },
         hit + burstHere + wall + burstHere},
        {"a dead enemy",
         [](CInstance* c, Recorder&) { Set(Enemy(c, 100, 135), var::enemy_lives, 0); },
         atRange},
        {"an invincible enemy",
         [](CInstance* c, Recorder&) { Set(Enemy(c, 100, 135), var::invincible, 1); },
         atRange},
        {"an enemy whose rectangle covers the bullet, another nearer",
         [](CInstance* c, Recorder&) {
             Enemy(c, 100, 120, 30);
             Enemy(c, 100, 125, 2);
         },
         atRange},
        {"an enemy 8 px off with a rectangle reaching 9",
         [](CInstance* c, Recorder& r) { r.names[Enemy(c, 100, 143, 9)->id] = "enemy"; },
         hit + burstHere},
        {"a static enemy",
         [](CInstance* c, Recorder& r) { r.names[StaticEnemy(c, 100, 135)->id] = "static"; },
         "HitStaticEnemy static 5 1 180 0 shooter\nsound 423 12 0 -1\n" + burstHere},
        {"a boss that can be hurt",
         [](CInstance* c, Recorder& r) { r.names[Boss(c, 100, 135, 1)->id] = "boss"; },
         "HitBoss boss 5 shooter\nsound 423 12 0 -1\n" + burstHere},
        {"a boss that cannot be hurt",
         [](CInstance* c, Recorder& r) { r.names[Boss(c, 100, 135, 0)->id] = "boss"; },
         wall + burstHere},
        {"a wall", [](CInstance* c, Recorder&) { Make(c, kWall, 100, 135); }, wall + burstHere},
        {"a wall past the range", [](CInstance* c, Recorder&) { Make(c, kWall, 140, 135); }, atRange},
    };
}

TEST(BlackMatterBullet, EachTestThatMeetsInAPartMakesItsOwnBurstAndAnUnhurtableTargetLetsItFlyOn) {
    const std::vector<TargetCase> cases = TargetCases();
    // A case's bursts are cleared before their pictures pass the second frame.
    constexpr int32_t kFirst = 5, kEvery = 6;
    bullettest::BulletRun run;
    Recorder rec;
    rec.line = [&run](const std::string& s) { run.harness.Report("  " + s); };
    rec.Attach(run.harness);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame < kFirst || (frame - kFirst) % kEvery != 0) return;
        ClearAll(c);
        const size_t i = size_t((frame - kFirst) / kEvery);
        if (i >= cases.size()) return;
        Set(p, var::x, 400);
        Set(p, var::y, 40);
        rec.names = {{p->id, "shooter"}};
        run.harness.Report(std::string(cases[i].what) + ":");
        cases[i].place(c, rec);
        bullettest::Gun g;
        g.speed = 3;
        g.distance = 10;
        g.knockoff = 1.8;
        g.knockoffFade = 0.1;
        g.hitpoints = 5;
        g.sound = 423;
        g.environmentSound = 424;
        bullettest::Fire(p, kBullet, 100, 135, g);
    };
    std::string want;
    for (const TargetCase& k : cases) want += std::string(k.what) + ":\n" + (k.expected.empty() ? "" : "  ") + [&] {
        std::string indented;
        for (size_t at = 0; at < k.expected.size(); ++at) {
            indented += k.expected[at];
            if (k.expected[at] == '\n' && at + 1 < k.expected.size()) indented += "  ";
        }
        return indented;
    }();
    EXPECT_EQ(run.Run(kFirst + kEvery * int32_t(cases.size()) + 1), want);
}

// Level objects, for both bullets: a breakable is broken; a door that can
// unhide and is hidden is revealed, no other door changes; in world 1 a
// statue that holds a ghost not yet away lets it go, thrown back along the
// heading, in another world or without a ghost it stays; the bullet bursts
// once on each.
TEST(BlackMatterBullet, AWallBreaksABreakableRevealsADoorOrFreesAGhostAndEitherBulletBurstsOnce) {
    struct Case {
        const char* what;
        int32_t object;
        double canUnhide = 0, hidden = 0;  // a door's
        double world = 2, withGhost = 0, ghostAway = 0;  // a statue's
        std::string expected;
    };
    const std::vector<Case> cases = {
        {.what = "a breakable", .object = kWood, .expected = "gone"},
        {.what = "a hidden door that can unhide", .object = kDoor, .canUnhide = 1, .hidden = 1, .expected = "hidden 0"},
        {.what = "a hidden door that cannot", .object = kDoor, .canUnhide = 0, .hidden = 1, .expected = "hidden 1"},
        {.what = "a shown door", .object = kDoor, .canUnhide = 1, .hidden = 0, .expected = "hidden 0"},
        {.what = "a ghost statue in world 1", .object = kStatue, .world = 1, .withGhost = 1, .expected = "release 1 dir 270"},
        {.what = "a ghost statue in world 2", .object = kStatue, .world = 2, .withGhost = 1, .expected = "release 0 dir -1"},
        {.what = "a statue whose ghost is away", .object = kStatue, .world = 1, .withGhost = 1, .ghostAway = 1,
         .expected = "release 0 dir -1"},
        {.what = "a statue without a ghost", .object = kStatue, .world = 1, .expected = "release 0 dir -1"},
    };
    constexpr int32_t kFirst = 5, kEvery = 6;
    bullettest::BulletRun run;
    // A door is made on a level generator.
    std::unique_ptr<playertest::SpawnAsGenerator> generator;
    double target = -1;
    int32_t bursts = 0;
    for (int32_t row : {game::event::o_black_matter_gun_bullet_explosion_Create_0,
                        game::event::o_black_matter_gun_bullet2_explosion_Create_0})
        run.harness.WatchEvent(row, [&](CInstance*, CInstance*) { ++bursts; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame < kFirst || (frame - kFirst) % kEvery != 0) return;
        const size_t i = size_t((frame - kFirst) / kEvery);
        const bool second = i >= cases.size();
        if (i > 0) {
            const Case& k = cases[(i - 1) % cases.size()];
            CInstance* t = bullettest::Find(target);
            std::string seen;
            if (!t || !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, target)))
                seen = "gone";
            else if (k.object == kDoor)
                seen = "hidden " + Num(Get(t, var::hidden));
            else
                seen = "release " + Num(Get(t, var::release_ghost)) + " dir " + Num(Get(t, var::first_dir));
            run.harness.Report(std::string(i - 1 >= cases.size() ? "second, " : "first, ") + k.what + ": " + seen +
                               ", bursts " + std::to_string(bursts));
        }
        ClearAll(c);
        Destroy(c, kStatue);
        bursts = 0;
        if (i >= 2 * cases.size()) return;
        const Case& k = cases[i % cases.size()];
        if (!generator) {
            generator = std::make_unique<playertest::SpawnAsGenerator>();
            Set(generator->generator, var::d_type, 0);
        }
        SetGlobal(var::world_number, k.world);
        target = k.object == kWood ? Make(c, kWood, 92, 127) : Make(c, k.object, 100, 135);
        CInstance* t = bullettest::Find(target);
        if (!t) return run.harness.Report("no target");
        if (k.object == kDoor) {
            Set(t, var::can_unhide, k.canUnhide);
            Set(t, var::hidden, k.hidden);
        } else if (k.object == kStatue) {
            // The statue with a wall's mask, to be met at all.
            Set(t, var::sprite_index, kWallSprite);
            Set(t, var::with_ghost, k.withGhost);
            Set(t, var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(t, var::ghost_away, k.ghostAway);
            Set(t, var::release_ghost, 0);
            Set(t, var::first_dir, -1);
        }
        if (second) {
            CInstance* b = bullettest::Find(Make(c, kSecond, 100, 135));
            Set(b, var::dir, 90);
            Set(b, var::bullet_id, p->id);
        } else {
            bullettest::Gun g;
            g.speed = 3;
            g.dir = 90;
            bullettest::Fire(p, kBullet, 100, 135, g);
        }
    };
    std::string want;
    for (const char* which : {"first, ", "second, "})
        for (const Case& k : cases) want += which + std::string(k.what) + ": " + k.expected + ", bursts 1\n";
    EXPECT_EQ(run.Run(kFirst + kEvery * int32_t(2 * cases.size()) + 1), want);
}

// In a tournament only players are tested: one in the move state and not
// invincible is hit with the bullet's values (its sound first) and the bullet
// bursts; an invincible one, one in another state, one while the bullet
// overlaps its shooter too, and an enemy let it fly on to its range.
TEST(BlackMatterBullet, InATournamentItHitsOnlyAPlayerInTheMoveStateAndNeverWhileOverItsShooter) {
    struct Case {
        const char* what;
        double state = kMoveState, invincible = 0;
        bool overShooter = false, enemy = false;
        std::string expected;
    };
    const std::string atRange = "burst at 111 135 depth -147\nnew sound 447 12 -1\n";
    const std::vector<Case> cases = {
        {.what = "a player in the move state",
         .expected = "sound 423 12 0 -1\nHitPlayer player 5 1.8 0.1 180 shooter -1 -1 -1\n"
                     "burst at 100 135 depth -147\nnew sound 447 12 -1\n"},
        {.what = "an invincible player", .invincible = 1, .expected = atRange},
        {.what = "a player in its hit state", .state = kHitState, .expected = atRange},
        {.what = "a player over the shooter", .overShooter = true, .expected = atRange},
        {.what = "an enemy", .enemy = true, .expected = atRange},
    };
    constexpr int32_t kFirst = 5, kEvery = 6;
    bullettest::BulletRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    Recorder rec;
    rec.line = [&run](const std::string& s) { run.harness.Report("  " + s); };
    rec.Attach(run.harness);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p[2] = {run.PlayerIn(0), run.PlayerIn(1)};
        if (!p[0] || !p[1] || frame < kFirst || (frame - kFirst) % kEvery != 0) return;
        ClearAll(c);
        const size_t i = size_t((frame - kFirst) / kEvery);
        if (i >= cases.size()) return;
        const Case& k = cases[i];
        SetGlobal(var::t_on, 1);
        rec.names = {{p[0]->id, "shooter"}, {p[1]->id, "player"}};
        Set(p[0], var::x, k.overShooter ? 100 : 400);
        Set(p[0], var::y, k.overShooter ? 135 : 40);
        Set(p[1], var::x, k.enemy ? 300 : 100);
        Set(p[1], var::y, k.enemy ? 40 : 135);
        Set(p[1], var::state, k.state);
        if (k.state == kHitState) playertest::HoldInSlide(p[1]);
        Set(p[1], var::invincible, k.invincible);
        Set(p[1], var::player_lives, 20);
        if (k.enemy) Enemy(c, 100, 135);
        run.harness.Report(std::string(k.what) + ":");
        bullettest::Gun g;
        g.speed = 3;
        g.distance = 10;
        g.knockoff = 1.8;
        g.knockoffFade = 0.1;
        g.hitpoints = 5;
        g.sound = 423;
        g.environmentSound = 424;
        bullettest::Fire(p[0], kBullet, 100, 135, g);
    };
    std::string want;
    for (const Case& k : cases) {
        want += std::string(k.what) + ":\n";
        for (size_t at = 0, next; at < k.expected.size(); at = next + 1) {
            next = k.expected.find('\n', at);
            want += "  " + k.expected.substr(at, next - at + 1);
        }
    }
    EXPECT_EQ(run.Run(kFirst + kEvery * int32_t(cases.size()) + 1), want);
}

// A breakable learns who broke it and from where before it goes.
TEST(BlackMatterBullet, ABreakableIsGivenTheHeadingAndTheShooterBeforeItIsDestroyed) {
    bullettest::BulletRun run;
    run.harness.WatchEvent(game::event::o_bullet_black_matter_Step_0, [&run](CInstance* self, CInstance*) {
        for (CInstance* w : Live(kWood))
            run.harness.Report("before the step: dir " + Num(Get(w, var::destruct_dir)) + " by " +
                               (Get(w, var::destruct_player) == Get(self, var::bullet_id) ? "shooter" : "other"));
    });
    double wood = -1;
    run.harness.WatchScript(game::row::BulletBlackMatterExplode, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        CInstance* w = bullettest::Find(wood);
        run.harness.Report(w ? "at the burst: dir " + Num(Get(w, var::destruct_dir)) + " by " +
                                   (Get(w, var::destruct_player) == Get(self, var::bullet_id) ? "shooter" : "other")
                             : "at the burst: no breakable");
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        wood = Make(c, kWood, 92, 127);
        Set(bullettest::Find(wood), var::destruct_dir, -1);
        bullettest::Gun g;
        g.speed = 3;
        g.dir = 250;
        bullettest::Fire(p, kBullet, 100, 135, g);
    };
    EXPECT_EQ(run.Run(5), "before the step: dir -1 by other\nbefore the step: dir -1 by other\n"
                          "at the burst: dir 250 by shooter\n");
}

// ---------------------------------------------------------------------------
// Flight and range: the first unpaused step keeps the bullet at the muzzle;
// from then on it moves by parts of at most 2 (speed x dtr) and bursts at the
// end of the first part that brings it at least its range from the start.

TEST(BlackMatterBullet, ItKeepsToTheMuzzleOneStepThenBurstsAtTheFirstPartThatReachesItsRange) {
    struct Case {
        double speed, dtr, dir, range;
        // expected: unpaused steps until the burst (the first included), the burst's offset
        int32_t steps;
        double dx, dy;
    };
    const std::vector<Case> cases = {
        {3, 1, 0, 100, 35, 101, 0},    // 3 a step in parts of 2 and 1: 99 after 33 moves, 101 at the next part
        {3, 1, 0, 99, 34, 99, 0},      // exactly at the range
        {3, 1, 90, 9, 4, 0, -9},       // up the screen
        {3, 2, 180, 100, 18, -100, 0}, // 6 a step in parts 2, 2, 2, 0
        {3, 1, 0, 0.5, 2, 2, 0},       // the first part is already past the range
    };
    bullettest::BulletRun run;
    std::map<int32_t, size_t> caseOf;
    std::map<int32_t, int32_t> steps;
    run.harness.WatchEvent(game::event::o_bullet_black_matter_Step_0, [&](CInstance* self, CInstance*) {
        auto it = caseOf.find(self->id);
        if (it == caseOf.end()) return;
        SetGlobal(var::dtr, cases[it->second].dtr);
        ++steps[self->id];
    });
    run.harness.WatchScript(game::row::BulletBlackMatterExplode, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        auto it = caseOf.find(self->id);
        if (it == caseOf.end()) return;
        const size_t i = it->second;
        const double y0 = 20 + 50 * double(i);
        run.harness.Report("case " + std::to_string(i) + ": burst in step " + std::to_string(steps[self->id]) +
                           " at +" + Num(Get(self, var::x) - 200) + " +" + Num(Get(self, var::y) - y0));
    });
    run.setUp = [&](int32_t, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (size_t i = 0; i < cases.size(); ++i) {
            bullettest::Gun g;
            g.speed = cases[i].speed;
            g.dir = cases[i].dir;
            g.distance = cases[i].range;
            caseOf[int32_t(bullettest::Fire(p, kBullet, 200, 20 + 50 * double(i), g))] = i;
        }
    };
    const std::string report = run.Run(45);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string want = "case " + std::to_string(i) + ": burst in step " + std::to_string(cases[i].steps) +
                                 " at +" + Num(cases[i].dx) + " +" + Num(cases[i].dy) + "\n";
        EXPECT_NE(report.find(want), std::string::npos) << want << report;
    }
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), std::ptrdiff_t(cases.size())) << report;
}

// A pause holds the bullet where it is: it neither moves nor bursts while the
// game is paused, and flies on afterwards.
TEST(BlackMatterBullet, APauseMidFlightHoldsTheBulletAndItsBurst) {
    bullettest::BulletRun run;
    double id = -1;
    constexpr int32_t kPauseFrom = 6, kPauseTo = 10;
    run.setUp = [&](int32_t, CInstance*) {
        bullettest::Gun g;
        g.speed = 3;
        g.distance = 30;
        id = bullettest::Fire(run.PlayerIn(0), kBullet, 200, 100, g);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        CInstance* b = bullettest::Find(id);
        run.harness.Report(std::to_string(frame) + ": " + (b ? "at +" + Num(Get(b, var::x) - 200) : "gone"));
    };
    run.harness.WatchScript(game::row::BulletBlackMatterExplode, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        run.harness.Report("burst at +" + Num(Get(self, var::x) - 200));
    });
    // Fired in frame 3, whose step only clears first_time; +3 in each later
    // unpaused step (frames 4, 5, then 10 on), none in the paused 6 to 9;
    // the tenth move reaches the range of 30.
    std::string want = "3: at +0\n4: at +0\n5: at +3\n";
    for (int32_t f = 6; f <= 10; ++f) want += std::to_string(f) + ": at +6\n";
    for (int32_t f = 11; f <= 17; ++f) want += std::to_string(f) + ": at +" + std::to_string(3 * (f - 8)) + "\n";
    want += "burst at +30\n18: gone\n19: gone\n20: gone\n";
    EXPECT_EQ(run.Run(20), want);
}

// ---------------------------------------------------------------------------
// The burst's push: every enemy whose origin is less than 100 from the burst
// (dying, invincible or not), none at 100 or beyond, no static enemy; in a
// tournament every player closer than 100 in any state but the shooter.

TEST(BlackMatterBurst, PushesEveryEnemyCloserThanAHundredAndInATournamentEveryPlayerButTheShooter) {
    struct Target {
        const char* what;
        double distance, angle;
        double lives = 10, invincible = 0;
        bool pushed;
    };
    const std::vector<Target> enemies = {
        {"at 99", 99, 0, 10, 0, true},        {"at 100", 100, 90, 10, 0, false},
        {"at 99.99", 99.99, 180, 10, 0, true}, {"at 30, dying", 30, 225, 0, 0, true},
        {"at 50, invincible", 50, 300, 10, 1, true}, {"at 140", 140, 45, 10, 0, false},
    };
    bullettest::BulletRun run;
    run.level.players = 3;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p[3] = {run.PlayerIn(0), run.PlayerIn(1), run.PlayerIn(2)};
        if (!p[0] || !p[1] || !p[2]) return run.harness.Report("no players");
        const double bx = 240, by = 135;
        std::vector<CInstance*> made;
        for (const Target& t : enemies) {
            CInstance* e = Enemy(c, bx + t.distance * std::cos(t.angle * M_PI / 180),
                                 by - t.distance * std::sin(t.angle * M_PI / 180), 6, t.lives);
            Set(e, var::invincible, t.invincible);
            Set(e, var::knockoff, 0);
            made.push_back(e);
        }
        CInstance* st = StaticEnemy(c, bx + 20, by);
        Set(st, var::knockoff, 0);
        // The burst as the bullet makes it, on a bullet of the first player's.
        bullettest::Gun g;
        CInstance* b = bullettest::Find(bullettest::Fire(p[0], kBullet, bx, by, g));
        script::ScriptReal(b, b, game::row::BulletBlackMatterExplode);
        for (size_t i = 0; i < enemies.size(); ++i)
            run.harness.Report(std::string(enemies[i].what) + ": knockoff " + Num(Get(made[i], var::knockoff)) +
                               " fade " + Num(Get(made[i], var::knockoff_fade)) + " dir " +
                               Num(std::round(Get(made[i], var::knockoff_dir) * 1000) / 1000));
        run.harness.Report("static: knockoff " + Num(Get(st, var::knockoff)));
        // A tournament: the players, not the enemies.
        SetGlobal(var::t_on, 1);
        for (CInstance* e : made) Set(e, var::knockoff, 0);
        const double where[3][2] = {{bx + 10, by}, {bx, by + 99}, {bx - 100, by}};
        for (int k = 0; k < 3; ++k) {
            Set(p[k], var::x, where[k][0]);
            Set(p[k], var::y, where[k][1]);
            Set(p[k], var::knockoff, 0);
        }
        Set(p[1], var::state, kHitState);
        script::ScriptReal(b, b, game::row::BulletBlackMatterExplode);
        const char* who[3] = {"shooter at 10", "player in its hit state at 99", "player at 100"};
        for (int k = 0; k < 3; ++k)
            run.harness.Report(std::string(who[k]) + ": knockoff " + Num(Get(p[k], var::knockoff)) + " dir " +
                               Num(std::round(Get(p[k], var::knockoff_dir) * 1000) / 1000));
        double enemyPush = 0;
        for (CInstance* e : made) enemyPush += Get(e, var::knockoff);
        run.harness.Report("enemies in the tournament: " + Num(enemyPush));
        SetGlobal(var::t_on, 0);
        ClearAll(c);
    };
    std::string want;
    for (const Target& t : enemies)
        want += std::string(t.what) + ": knockoff " + (t.pushed ? "3 fade 0.1 dir " + Num(t.angle) : "0 fade 0 dir 0") +
                "\n";
    want += "static: knockoff 0\nshooter at 10: knockoff 0 dir 0\nplayer in its hit state at 99: knockoff 3 dir 270\n"
            "player at 100: knockoff 0 dir 0\nenemies in the tournament: 0\n";
    EXPECT_EQ(run.Run(4), want);
}

// ---------------------------------------------------------------------------
// The ring: on the first step in which the burst's picture has passed its
// second frame, six second bullets 5 px out at a + 60, ..., a + 360 for the
// drawn a (not wrapped), each with the shooter; never a second ring; the
// screen shakes. A burst made before a frame's steps turns its picture once
// in that frame, at the engine's speed of 1 until its End Step sets 0.2, so
// the ring leaves in the next step at 1.2. A pause from that step on holds
// the picture and delays the ring until the first unpaused step.

struct Draws {
    std::vector<double> forced;
    BuiltinRoutine original = nullptr;
};
inline Draws g_draws;
inline void ForcedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!g_draws.forced.empty() && argc == 1 && ScriptValue_ToReal(args[0]) == 360) {
        result.SetReal(g_draws.forced.front());
        g_draws.forced.erase(g_draws.forced.begin());
        return;
    }
    g_draws.original(result, self, other, argc, args);
}

TEST(BlackMatterExplosion, ItsRingLeavesOnceAtSixtyDegreeStepsFromTheDrawnAngleUnwrapped) {
    struct Case {
        double drawn;
        bool pausedBefore;
    };
    const std::vector<Case> cases = {{0, false}, {350, false}, {360, true}, {123, false}};
    constexpr int32_t kFirst = 5, kEvery = 16;
    bullettest::BulletRun run;
    double burst = -1;
    int32_t madeIn = 0;
    bool ringSeen = false;
    int32_t now = 0;
    run.harness.WatchEvent(game::event::o_black_matter_gun_bullet2_Create_0, [&](CInstance*, CInstance*) {
        CInstance* ex = bullettest::Find(burst);
        if (ex && Get(ex, var::exploded) == 1 && !ringSeen && (ringSeen = true))
            run.harness.Report("  ring after " + std::to_string(now - madeIn) +
                               " steps at picture " + Num(std::round(Get(ex, var::image_index) * 1000) / 1000) +
                               ", shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        now = frame;
        CInstance* p = run.PlayerIn(0);
        if (!p || frame < kFirst) return;
        const int32_t at = (frame - kFirst) % kEvery;
        const size_t i = size_t((frame - kFirst) / kEvery);
        if (i >= cases.size() + 1) return;
        if (at == 0 && i > 0) {
            std::string line = "  ";
            for (CInstance* s : Live(kSecond)) {
                const double d = Get(s, var::dir);
                const double dx = Get(s, var::x) - 240, dy = Get(s, var::y) - 135;
                line += Num(d) + (std::fabs(dx - 5 * std::cos(d * M_PI / 180)) < 1e-3 &&
                                          std::fabs(dy + 5 * std::sin(d * M_PI / 180)) < 1e-3
                                      ? ""
                                      : "(off)") +
                        (Get(s, var::bullet_id) == p->id ? "" : "(not the shooter's)") + " ";
            }
            run.harness.Report(line + "rings " + std::to_string(Live(kSecond).size() / 6));
        }
        if (at == 0) {
            ClearAll(c);
            if (i >= cases.size()) return;
            controllerstep::Replace("irandom", ForcedIrandom, &g_draws.original);
            g_draws.forced = {cases[i].drawn};
            run.harness.Report("drawn " + Num(cases[i].drawn) + (cases[i].pausedBefore ? ", paused 4 steps" : "") + ":");
            burst = Make(c, kBurst, 240, 135, -30);
            madeIn = frame;
            ringSeen = false;
            Set(bullettest::Find(burst), var::delta_image_speed, 0.2);
            Set(bullettest::Find(burst), var::bullet_id, p->id);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
        }
        // The second bullets stand still for the count: each first step only clears first_time.
        for (CInstance* s : Live(kSecond)) Set(s, var::first_time, 1);
        const bool pause = cases[std::min(i, cases.size() - 1)].pausedBefore && at >= 1 && at < 5;
        SetGlobal(var::paused, pause ? 1 : 0);
    };
    std::string want;
    for (const Case& k : cases) {
        want += "drawn " + Num(k.drawn) + (k.pausedBefore ? ", paused 4 steps" : "") + ":\n";
        want += "  ring after " + std::string(k.pausedBefore ? "5" : "1") + " steps at picture 1.2, shake 3 0.2\n  ";
        for (int n = 1; n <= 6; ++n) want += Num(k.drawn + 60 * n) + " ";
        want += "rings 1\n";
    }
    EXPECT_EQ(run.Run(kFirst + kEvery * int32_t(cases.size()) + 1), want);
}

// ---------------------------------------------------------------------------
// The second bullet: no range, 3 a step in parts of 2 and 1 at dtr 1, a turn
// of rot_spd for each part travelled, depth from its y where the step began,
// nothing in its first step; its spin is drawn from -10..-5 or 5..10.

TEST(BlackMatterSecondBullet, FliesWithoutLimitTurningOncePerPartTravelled) {
    struct Case {
        double dir, dtr;
    };
    const std::vector<Case> cases = {{0, 1}, {90, 1}, {200, 2}, {45, 0.5}};
    constexpr int32_t kSteps = 60;
    bullettest::BulletRun run;
    std::map<int32_t, size_t> caseOf;
    std::map<int32_t, double> yBefore;  // where the last step began
    run.harness.WatchEvent(game::event::o_black_matter_gun_bullet2_Step_0, [&](CInstance* self, CInstance*) {
        auto it = caseOf.find(self->id);
        if (it == caseOf.end()) return;
        SetGlobal(var::dtr, cases[it->second].dtr);
        yBefore[self->id] = Get(self, var::y);
    });
    std::vector<double> ids;
    run.setUp = [&](int32_t, CInstance* c) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const double id = Make(c, kSecond, 240, 135);
            CInstance* s = bullettest::Find(id);
            Set(s, var::dir, cases[i].dir);
            Set(s, var::bullet_id, run.PlayerIn(0)->id);
            Set(s, var::image_angle, 0);
            const double spin = Get(s, var::rot_spd);
            run.harness.Report("spin " + std::string((spin >= 5 && spin <= 10) || (spin >= -10 && spin <= -5) ? "in range"
                                                                                                             : "out of range"));
            caseOf[int32_t(id)] = i;
            ids.push_back(id);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 3 + kSteps) return;
        for (size_t i = 0; i < ids.size(); ++i) {
            CInstance* s = bullettest::Find(ids[i]);
            if (!s) {
                run.harness.Report("gone");
                continue;
            }
            const double dx = Get(s, var::x) - 240, dy = Get(s, var::y) - 135;
            const double turns = Get(s, var::image_angle) / Get(s, var::rot_spd);
            run.harness.Report(Num(std::round(std::hypot(dx, dy) * 1000) / 1000) + " px at " +
                               Num(std::round(std::atan2(-dy, dx) * 180 / M_PI + 360)) + ", turned " +
                               Num(std::round(turns * 1000) / 1000) + " spins, depth " +
                               (Get(s, var::depth) == -yBefore[s->id] - 8 ? "-y-8" : Num(Get(s, var::depth))));
        }
    };
    // 59 moving steps after the first: dtr 1: 3 px, 2 parts; dtr 2: 6 px,
    // parts 2 2 2 0 (4 turns of 2); dtr 0.5: 1.5 px, one part.
    std::string want = "spin in range\nspin in range\nspin in range\nspin in range\n";
    want += "177 px at 360, turned 118 spins, depth -y-8\n";
    want += "177 px at 450, turned 118 spins, depth -y-8\n";
    want += "354 px at 200, turned 472 spins, depth -y-8\n";
    want += "88.5 px at 405, turned 29.5 spins, depth -y-8\n";
    EXPECT_EQ(run.Run(3 + kSteps + 1), want);
}

// Its hits: damage 1, knock-back 2 fading 0.1, its own sounds 448 (a hit) and
// 449 (a wall or an unhurtable boss), a small burst where it stands with a
// shake of 2; two tests meeting in one part make two small bursts; in a
// tournament it hits a player in the move state who is not invincible, never
// while it overlaps its shooter.

TEST(BlackMatterSecondBullet, HitsForOneWithItsOwnSoundsAndMakesASmallBurstPerTestThatMeets) {
    struct Case {
        const char* what;
        double tournament;
        std::function<void(CInstance* c, Recorder& rec, bullettest::BulletRun& run)> place;
        std::string expected;
    };
    const std::string small = "small burst at 100 135 depth -143 shake 2 0.2\n";
    const std::vector<Case> cases = {
        {"an enemy", 0, [](CInstance* c, Recorder& r, bullettest::BulletRun&) { r.names[Enemy(c, 100, 135)->id] = "enemy"; },
         "HitEnemy enemy 1 2 0.1 180 0 shooter\nsound 448 12 0 -1\n" + small},
        {"an enemy on a wall", 0,
         [](CInstance* c, Recorder& r, bullettest::BulletRun&) {
             r.names[Enemy(c, 100, 135)->id] = "enemy";
             Make(c, kWall, 100, 135);
         },
         "HitEnemy enemy 1 2 0.1 180 0 shooter\nsound 448 12 0 -1\n" + small + "sound 449 12 0 -1\n" + small},
        {"a static enemy", 0,
         [](CInstance* c, Recorder& r, bullettest::BulletRun&) { r.names[StaticEnemy(c, 100, 135)->id] = "static"; },
         "HitStaticEnemy static 1 1 180 0 shooter\nsound 448 12 0 -1\n" + small},
        {"a boss that cannot be hurt", 0,
         [](CInstance* c, Recorder& r, bullettest::BulletRun&) { r.names[Boss(c, 100, 135, 0)->id] = "boss"; },
         "sound 449 12 0 -1\n" + small},
        {"a boss that can", 0,
         [](CInstance* c, Recorder& r, bullettest::BulletRun&) { r.names[Boss(c, 100, 135, 1)->id] = "boss"; },
         "HitBoss boss 1 shooter\nsound 448 12 0 -1\n" + small},
        {"a wall", 0, [](CInstance* c, Recorder&, bullettest::BulletRun&) { Make(c, kWall, 100, 135); },
         "sound 449 12 0 -1\n" + small},
        {"a player in a tournament", 1,
         [](CInstance*, Recorder& r, bullettest::BulletRun& run) {
             CInstance* p = run.PlayerIn(1);
             r.names[p->id] = "player";
             Set(p, var::x, 100);
             Set(p, var::y, 135);
         },
         "sound 448 12 0 -1\nHitPlayer player 1 2 0.1 180 shooter -1 -1 -1\n" + small},
        {"an invincible player", 1,
         [](CInstance*, Recorder&, bullettest::BulletRun& run) {
             CInstance* p = run.PlayerIn(1);
             Set(p, var::x, 100);
             Set(p, var::y, 135);
             Set(p, var::invincible, 1);
         },
         ""},
        {"a player over the shooter", 1,
         [](CInstance*, Recorder&, bullettest::BulletRun& run) {
             for (int k = 0; k < 2; ++k) {
                 Set(run.PlayerIn(k), var::x, 100);
                 Set(run.PlayerIn(k), var::y, 135);
             }
         },
         ""},
        {"an enemy in a tournament", 1,
         [](CInstance* c, Recorder& r, bullettest::BulletRun&) { r.names[Enemy(c, 100, 135)->id] = "enemy"; }, ""},
    };
    constexpr int32_t kFirst = 5, kEvery = 6;
    bullettest::BulletRun run;
    run.level.players = 2;
    Recorder rec;
    rec.line = [&run](const std::string& s) { run.harness.Report("  " + s); };
    rec.Attach(run.harness);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p[2] = {run.PlayerIn(0), run.PlayerIn(1)};
        if (!p[0] || !p[1] || frame < kFirst || (frame - kFirst) % kEvery != 0) return;
        ClearAll(c);
        const size_t i = size_t((frame - kFirst) / kEvery);
        if (i >= cases.size()) return;
        for (int k = 0; k < 2; ++k) {
            Set(p[k], var::x, 300 + 60 * k);
            Set(p[k], var::y, 40);
            Set(p[k], var::state, kMoveState);
            Set(p[k], var::invincible, 0);
            Set(p[k], var::player_lives, 5);
        }
        SetGlobal(var::t_on, cases[i].tournament);
        rec.names = {{p[0]->id, "shooter"}};
        run.harness.Report(std::string(cases[i].what) + ":");
        cases[i].place(c, rec, run);
        CInstance* s = bullettest::Find(Make(c, kSecond, 100, 135));
        Set(s, var::dir, 0);
        Set(s, var::bullet_id, p[0]->id);
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
    };
    std::string want;
    for (const Case& k : cases) {
        want += std::string(k.what) + ":\n";
        for (size_t at = 0, next; at < k.expected.size(); at = next + 1) {
            next = k.expected.find('\n', at);
            want += "  " + k.expected.substr(at, next - at + 1);
        }
    }
    EXPECT_EQ(run.Run(kFirst + kEvery * int32_t(cases.size()) + 1), want);
}

// ---------------------------------------------------------------------------
// Both bursts play their six frames at the 0.2 their makers give them and end
// at their animation's end (the shared animation end, stood in for here): a
// first bullet and a second bullet each burst on a wall; the bursts stand
// after 20 steps and are gone after 40.

TEST(BlackMatterBurst, BothBurstsPlayAtTheirMakersSpeedAndEndWithTheirAnimation) {
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Make(c, kWall, 100, 135);
        Make(c, kWall, 300, 135);
        bullettest::Gun g;
        g.speed = 3;
        bullettest::Fire(p, kBullet, 100, 135, g);
        CInstance* s = bullettest::Find(Make(c, kSecond, 300, 135));
        Set(s, var::bullet_id, p->id);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 6) {
            // Keep the ring out of the count: the burst has thrown it by now.
            Destroy(c, kSecond);
            for (int32_t o : {kBurst, kSmallBurst})
                for (CInstance* b : Live(o))
                    run.harness.Report(std::string(o == kBurst ? "burst" : "small burst") + " at speed " +
                                       Num(Get(b, var::delta_image_speed)) + " of " + "frames " +
                                       Num(script::BuiltinReal(c, c, builtin::sprite_get_number,
                                                               Get(b, var::sprite_index))));
        }
        if (frame == 25 || frame == 45)
            run.harness.Report(std::to_string(frame - 4) + " steps on: bursts " + std::to_string(Live(kBurst).size()) +
                               ", small bursts " + std::to_string(Live(kSmallBurst).size()));
        if (frame > 6) Destroy(c, kSecond);
    };
    EXPECT_EQ(run.Run(46), "burst at speed 0.2 of frames 6\nsmall burst at speed 0.2 of frames 6\n"
                           "21 steps on: bursts 1, small bursts 1\n41 steps on: bursts 0, small bursts 0\n");
}

}  // namespace bullets_black_matter
