// Bullets: the golden gun. The coin its bullet spends on its first step, its
// ends and what each leaves (the wall piece, the gold bursts, the sounds),
// its trail, tournaments, the pause and dtr; the gold spark, the wall piece
// and its hit sparks; and a real player's golden shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/BulletFamilySupport.h"

namespace bullets_golden {

namespace var = game::var;
using bulletfamily::Moved;
using bulletfamily::N;
using bulletfamily::V;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kGolden = 424;     // o_bullet_golden_gun
constexpr int32_t kHit = 425;        // o_bullet_golden_gun_hit
constexpr int32_t kParticle = 426;   // o_bullet_golden_gun_particle
constexpr int32_t kWallPiece = 427;  // o_bullet_golden_gun_wall
constexpr double kGunHit = 472, kGunStop = 473;    // the golden gun's own bullet sounds
constexpr double kCoinHit = 474, kCoinStop = 475;  // a coin bullet's
constexpr double kGoldSprite = 1184;

inline void Coins(CInstance* p, double n) { SetGlobal(var::inv_coins, n, int32_t(Get(p, var::player_number))); }
inline std::string CoinsOf(CInstance* p) { return N(GetGlobal(var::inv_coins, int32_t(Get(p, var::player_number)))); }

// A bullet's gold as its first step left it.
inline std::string Gold(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "coin " + V(b, var::coin_bullet) + " sprite " +
           (script::Eq(Get(b, var::sprite_index), kGoldSprite) ? "gold" : "plain") + " damage " +
           V(b, var::bullet_hitpoints) + " visible " + V(b, var::visible);
}

inline void SweepAll(CInstance* c) {
    bulletfamily::Sweep(c, {kGolden, kHit, kParticle, kWallPiece, bulletfamily::object::kWall,
                            bulletfamily::object::kProp, bulletfamily::object::kDoor, bulletfamily::object::kBoss,
                            bulletfamily::object::kEnemyStatic, enemytest::kEnemy});
}

// The gold sparks as each was first seen in its own step: where it was made
// and whither it flies, before its step moves it.
struct Spark {
    double x = 0, y = 0, dir = 0;
};
struct SparkLog {
    std::map<int32_t, Spark> seen;  // by id: in the order they were made
    void Watch(bullettest::BulletRun& run) {
        run.harness.WatchEvent(game::event::o_bullet_golden_gun_particle_Step_0, [this](CInstance* s, CInstance*) {
            if (!seen.count(s->id) && !script::Paused())
                seen[s->id] = {Get(s, var::x), Get(s, var::y), Get(s, var::dir)};
        });
    }
    std::vector<Spark> All() const {
        std::vector<Spark> all;
        for (const auto& [id, s] : seen) all.push_back(s);
        return all;
    }
};

// A burst around (x, y) as the stop threw it: thrown outward (whole offsets
// within 5 on each axis, each flying away from the point, or to the right
// from the point itself), or on along the flight (whole offsets within 3,
// turned a whole number of degrees, at most 10, from `flight`).
inline std::string Burst(const std::vector<Spark>& sparks, double x, double y, double flight) {
    if (sparks.empty()) return "no sparks";
    bool outward = true, along = true;
    for (const Spark& s : sparks) {
        const double dx = s.x - x, dy = s.y - y;
        const bool whole = dx == std::round(dx) && dy == std::round(dy);
        const double away = dx == 0 && dy == 0 ? 0 : std::atan2(-dy, dx) * 180 / M_PI;
        outward = outward && whole && std::fabs(dx) <= 5 && std::fabs(dy) <= 5 &&
                  std::fabs(std::remainder(s.dir - away, 360)) < 1e-3;
        const double turn = s.dir - flight;
        along = along && whole && std::fabs(dx) <= 3 && std::fabs(dy) <= 3 && turn == std::round(turn) &&
                std::fabs(turn) <= 10;
    }
    const size_t n = sparks.size();
    return "burst of " + (n >= 5 && n <= 7 ? std::string("5 to 7") : std::to_string(n)) +
           (outward ? " thrown outward" : along ? " along the flight" : " thrown otherwise");
}

// The wall pieces alive now with what was set on them, and their hit sparks.
inline std::string Pieces() {
    const std::string pieces = bulletfamily::Live(kWallPiece, "wall piece", {&var::delta_image_speed, &var::image_angle});
    return (pieces.empty() ? "no wall piece\n" : pieces) +
           "hit sparks " + std::to_string(gameharness::LiveInstances(kHit).size());
}

// ---------------------------------------------------------------------------
// The coin

// On its first step, not before, a bullet whose shooter holds a coin spends
// it: gold sprite, six times the damage. Each bullet tests for itself, with
// its own shooter's coins; one whose shooter is gone, or who never was,
// stays ordinary.
TEST(BulletsGolden, ACoinIsSpentOnTheBulletsFirstStepAndMakesItAGoldBulletOfSixTimesTheDamage) {
    bullettest::BulletRun run;
    run.level.players = 2;
    std::vector<double> ids;
    auto fire = [&](CInstance* shooter) {
        bullettest::Gun g;
        g.speed = 0;
        g.dir = 30;
        const double id = bullettest::Fire(shooter, kGolden, 150, 150, g);
        ids.push_back(id);
        return id;
    };
    auto report = [&](const std::string& what) {
        std::string line = what + ":";
        for (double id : ids) line += " [" + Gold(id) + "]";
        run.harness.Report(line + " coins " + CoinsOf(run.PlayerIn(0)) + " " + CoinsOf(run.PlayerIn(1)));
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        switch (frame) {
            case 4:
                Coins(p, 1);
                Coins(q, 0);
                fire(p);
                report("one coin, fired");
                break;
            case 5:
                report("after its first step");
                run.harness.Report("angle " + V(ids[0], var::image_angle));
                fire(p);
                break;
            case 6:
                report("the next bullet");
                break;
            case 7:
                SweepAll(c);
                ids.clear();
                Coins(p, 1);
                fire(p), fire(p), fire(p);
                break;
            case 8:
                report("three bullets, one coin");
                SweepAll(c);
                ids.clear();
                fire(p);
                Coins(p, 1);  // after the firing, before the first step
                break;
            case 9:
                report("a coin come after the firing");
                SweepAll(c);
                ids.clear();
                Coins(p, 0);
                Coins(q, 2);
                fire(p), fire(q);
                break;
            case 10:
                report("each player's own");
                SweepAll(c);
                ids.clear();
                Coins(p, 3);
                Coins(q, 0);
                {
                    const double gone = bulletfamily::Made(c, bulletfamily::object::kWall, 400, 400);
                    controllerstep::Call(c, "instance_destroy", {gone});
                    for (double shooter : {gone, 0.0, -4.0}) Set(bullettest::Find(fire(p)), var::bullet_id, shooter);
                }
                break;
            case 11:
                report("shooters gone, none and noone");
                SweepAll(c);
                break;
        }
    };
    EXPECT_EQ(run.Run(12),
              "one coin, fired: [coin 0 sprite plain damage 1 visible 0] coins 1 0\n"
              "after its first step: [coin 1 sprite gold damage 6 visible 1] coins 0 0\n"
              "angle 210\n"
              "the next bullet: [coin 1 sprite gold damage 6 visible 1] [coin 0 sprite plain damage 1 visible 1] "
              "coins 0 0\n"
              "three bullets, one coin: [coin 1 sprite gold damage 6 visible 1] [coin 0 sprite plain damage 1 visible "
              "1] [coin 0 sprite plain damage 1 visible 1] coins 0 0\n"
              "a coin come after the firing: [coin 1 sprite gold damage 6 visible 1] coins 0 0\n"
              "each player's own: [coin 0 sprite plain damage 1 visible 1] [coin 1 sprite gold damage 6 visible 1] "
              "coins 0 1\n"
              "shooters gone, none and noone: [coin 0 sprite plain damage 1 visible 1] [coin 0 sprite plain damage 1 "
              "visible 1] [coin 0 sprite plain damage 1 visible 1] coins 3 0\n");
}

// ---------------------------------------------------------------------------
// The ends

// What a scene puts on the bullet's line; the bullet starts at (x, y).
struct EndCase {
    const char* name;
    std::function<void(CInstance* c, bulletfamily::Names& names, std::vector<std::function<std::string()>>& shows)>
        build;
    double x = 150, range = 200;
    // What it ends on: a hit's report lines (ordinary, coin), or a stop at
    // stopX with its extra lines.
    std::string hitPlain, hitCoin;
    double stopX = 0;
    std::string shown;
    bool rangeEnd = false;  // the stop is the range end's
};

// Each end leaves what its kind leaves and sounds as its bullet is: a hit
// (player, enemy, static enemy, boss that can be hurt) no wall piece and
// the hit sound (the coin's 474), any other stop (boss that takes no
// damage, wall, range end) a wall piece at the bullet's own depth with
// nothing set on it and its four hit sparks, a coin bullet's burst, and the
// stop sound (the coin's 475). A target wins over a wall, a wall over the
// range; a bullet made inside a target or a wall meets it on its second
// step.
TEST(BulletsGolden, EachEndLeavesWhatItsKindLeavesAndSoundsAsItsBulletIs) {
    using Shows = std::vector<std::function<std::string()>>;
    using bulletfamily::Boss;
    using bulletfamily::Made;
    namespace object = bulletfamily::object;
    // Hits point back to the start: from a target made on the start
    // itself, to the right (0).
    auto enemyHit = [](double damage, double sound, double dir = 180) {
        return "sound=" + N(sound) + " priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=" + N(damage) +
               " knockoff=2 fade=0.1 dir=" + N(dir) + " alarm=0 by=shooter\n";
    };
    auto staticHit = [](double damage, double sound) {
        return "sound=" + N(sound) + " priority=12 loop=0 pitch=-1\nHitStaticEnemy target=static damage=" + N(damage) +
               " splat=1 dir=180 alarm=0 by=shooter\n";
    };
    auto bossHit = [](double damage, double sound) {
        return "HitBoss target=boss damage=" + N(damage) + " by=shooter\nsound=" + N(sound) +
               " priority=12 loop=0 pitch=-1\n";
    };
    // A boss far behind the bullet; one that stops it shows its lives kept.
    auto boss = [](double lives, double canTakeDamage) {
        return [lives, canTakeDamage](CInstance* c, bulletfamily::Names& n, Shows& shows) {
            const double id = Boss(c, 150, 142, lives, canTakeDamage);
            Set(bullettest::Find(id), var::depth, -500);
            n.of[int32_t(id)] = "boss";
            if (lives <= 0 || canTakeDamage != 1)
                shows.push_back([id] { return "boss lives " + V(id, var::boss_lives); });
        };
    };
    auto enemy = [](double x) {
        return [x](CInstance* c, bulletfamily::Names& n, Shows&) {
            n.of[int32_t(bulletfamily::Enemy(c, x, 150, 5, 0))] = "enemy";
        };
    };
    const EndCase cases[] = {
        {"an enemy", enemy(156), 150, 200, enemyHit(1, kGunHit), enemyHit(6, kCoinHit), 0, "", false},
        {"a static enemy",
         [](CInstance* c, bulletfamily::Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 156, 150, 3, 0))] = "static";
         },
         150, 200, staticHit(1, kGunHit), staticHit(6, kCoinHit), 0, "", false},
        {"a boss that can be hurt", boss(30, 1), 150, 200, bossHit(1, kGunHit), bossHit(6, kCoinHit), 0, "", false},
        {"a boss that takes no damage", boss(30, 0), 150, 200, "", "", 152, "boss lives 30\n", false},
        {"a boss out of lives", boss(0, 1), 150, 200, "", "", 152, "boss lives 0\n", false},
        {"a wall", [](CInstance* c, bulletfamily::Names&, Shows&) { Made(c, object::kWall, 152, 142); }, 150, 200, "",
         "", 152, "", false},
        {"the range end", [](CInstance*, bulletfamily::Names&, Shows&) {}, 150, 4, "", "", 156, "", true},
        {"an enemy and a wall in one part",
         [enemy](CInstance* c, bulletfamily::Names& n, Shows& s) {
             enemy(152)(c, n, s);
             Made(c, object::kWall, 152, 142);
         },
         150, 200, enemyHit(1, kGunHit), enemyHit(6, kCoinHit), 0, "", false},
        {"a wall and the range end in one part",
         [](CInstance* c, bulletfamily::Names&, Shows&) { Made(c, object::kWall, 152, 142); }, 150, 1, "", "", 152, "", false},
        {"made inside an enemy", enemy(150), 150, 200, enemyHit(1, kGunHit, 0), enemyHit(6, kCoinHit, 0), 0, "",
         false},
        {"made inside a wall", [](CInstance* c, bulletfamily::Names&, Shows&) { Made(c, object::kWall, 152, 142); },
         153, 200, "", "", 155, "", false},
        {"a prop",
         [](CInstance* c, bulletfamily::Names&, Shows& shows) {
             const double id = Made(c, object::kProp, 151, 142);
             shows.push_back([id] { return std::string("prop ") + (bullettest::Find(id) ? "stands" : "broken"); });
         },
         150, 200, "", "", 152, "prop broken\n", false},
        {"a hidden door in a wall",
         [](CInstance* c, bulletfamily::Names&, Shows& shows) {
             Made(c, object::kWall, 152, 142);
             const double id = bulletfamily::Door(c, 152, 142, 1, 1);
             shows.push_back([id] { return "door hidden " + V(id, var::hidden); });
         },
         150, 200, "", "", 152, "door hidden 0\n", false},
    };
    bullettest::BulletRun run;
    bulletfamily::Names names;
    bulletfamily::WatchHits(run, names, {kGunHit, kGunStop, kCoinHit, kCoinStop});
    run.harness.WatchEvent(game::event::o_bullet_golden_gun_wall_Create_0,
                           [&](CInstance*, CInstance*) { run.harness.Report("wall piece made"); });
    SparkLog sparks;
    sparks.Watch(run);
    Shows shows;
    double id = -1;
    const int32_t total = 2 * int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const EndCase& e = cases[k / 2];
        const bool coin = k % 2 == 1;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "shooter";
            shows.clear();
            sparks.seen.clear();
            SetGlobal(var::world_number, 3);
            e.build(c, names, shows);
            run.harness.Report(std::string(e.name) + (coin ? ", coin bullet:" : ", ordinary bullet:"));
            Coins(p, coin ? 1 : 0);
            bullettest::Gun g;
            g.speed = 10;
            g.distance = e.range;
            g.knockoff = 2;
            g.knockoffFade = 0.1;
            g.sound = kGunHit;
            g.environmentSound = kGunStop;
            id = bullettest::Fire(p, kGolden, e.x, 150, g);
        } else if (phase == 1) {
            run.harness.Report("first step: at " + V(id, var::x) + " " + V(id, var::y) + ", " + Gold(id));
        } else if (phase == 3) {
            std::string burst = "no sparks";
            const std::vector<int32_t> pieces = gameharness::LiveInstances(kWallPiece);
            if (!pieces.empty()) {
                CInstance* w = InstanceHash::Find(pieces[0]);
                burst = Burst(sparks.All(), Get(w, var::x), Get(w, var::y), 0);
            } else if (!sparks.seen.empty()) {
                burst = "sparks without a wall piece";
            }
            run.harness.Report("bullet " + V(id, var::x) + "\n" + Pieces() + "\n" + burst);
            for (auto& show : shows) run.harness.Report(show());
            SweepAll(c);
        }
    };
    std::string expected;
    for (const EndCase& e : cases)
        for (bool coin : {false, true}) {
            expected += std::string(e.name) + (coin ? ", coin bullet:\n" : ", ordinary bullet:\n");
            expected += "first step: at " + N(e.x) + " 150, " +
                        (coin ? "coin 1 sprite gold damage 6 visible 1\n" : "coin 0 sprite plain damage 1 visible 1\n");
            if (e.stopX == 0) {
                expected += (coin ? e.hitCoin : e.hitPlain) + "bullet gone\nno wall piece\nhit sparks 0\nno sparks\n";
            } else {
                expected += "wall piece made\nsound=" + N(coin ? kCoinStop : kGunStop) +
                            " priority=12 loop=0 pitch=-1\nbullet gone\nwall piece x=" + N(e.stopX) +
                            " y=150 depth=-154 delta_image_speed=0 image_angle=0\nhit sparks 4\n" +
                            (!coin ? "no sparks\n"
                             : e.rangeEnd ? "burst of 5 to 7 along the flight\n"
                                          : "burst of 5 to 7 thrown outward\n");
            }
            expected += e.shown;
        }
    EXPECT_EQ(run.Run(4 + 4 * total), expected);
}

}  // namespace bullets_golden
