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
#include <tuple>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_golden {

namespace var = game::var;
using namespace framebullet::shorthand;

constexpr int32_t kGolden = game::object::o_bullet_golden_gun;
constexpr int32_t kHit = game::object::o_bullet_golden_gun_hit;
constexpr int32_t kParticle = game::object::o_bullet_golden_gun_particle;
constexpr int32_t kWallPiece = game::object::o_bullet_golden_gun_wall;
constexpr double kGunHit = 472, kGunStop = game::sound::snd_golden_gun_wall;    // the golden gun's own bullet sounds
constexpr double kCoinHit = 474, kCoinStop = game::sound::snd_golden_gun_coin_stop;  // a coin bullet's
constexpr double kGoldSprite = game::sprite::s_golden_gun_coin;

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

// The golden gun's shot with its own sounds, and one fired from (150, 150).
inline bullettest::Gun GoldGun(double speed, double range, double dir = 0) {
    return {.speed = speed, .dir = dir, .distance = range, .sound = kGunHit, .environmentSound = kGunStop};
}
inline double FireGold(CInstance* p, double speed, double range, double dir = 0) {
    return bullettest::Fire(p, kGolden, 150, 150, GoldGun(speed, range, dir));
}

inline void SweepAll(CInstance* c) {
    framebullet::Sweep(c, {kGolden, kHit, kParticle, kWallPiece, framebullet::object::kWall,
                            framebullet::object::kProp, framebullet::object::kDoor, framebullet::object::kBoss,
                            framebullet::object::kEnemyStatic, enemytest::kEnemy});
}

// The gold sparks as each was first seen in its own step: where it was made
// and whither it flies, before its step moves it.
struct Spark {
    double x = 0, y = 0, dir = 0, depth = 0;
    double bulletX = 0, bulletY = 0;  // where the one bullet in flight stood as it made the spark
};
struct SparkLog {
    std::map<int32_t, Spark> seen;  // by id: in the order they were made
    std::map<int32_t, std::pair<double, double>> madeAt;
    void Watch(bullettest::BulletRun& run) {
        run.harness.WatchEvent(game::event::o_bullet_golden_gun_particle_Create_0, [this](CInstance* s, CInstance*) {
            const std::vector<int32_t> bullets = gameharness::LiveInstances(kGolden);
            if (bullets.size() == 1) {
                CInstance* b = InstanceHash::Find(bullets[0]);
                madeAt[s->id] = {Get(b, var::x), Get(b, var::y)};
            }
        });
        run.harness.WatchEvent(game::event::o_bullet_golden_gun_particle_Step_0, [this](CInstance* s, CInstance*) {
            if (seen.count(s->id) || script::Paused()) return;
            Spark k{Get(s, var::x), Get(s, var::y), Get(s, var::dir), Get(s, var::depth)};
            if (madeAt.count(s->id)) std::tie(k.bulletX, k.bulletY) = madeAt[s->id];
            seen[s->id] = k;
        });
    }
    void Clear() {
        seen.clear();
        madeAt.clear();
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
           (outward ? " thrown outward"
            : along ? " along the flight"
                    : " thrown otherwise");
}

// The wall pieces alive now with what was set on them, and their hit sparks.
inline std::string Pieces() {
    const std::string pieces =
        framebullet::Live(kWallPiece, "wall piece", {&var::delta_image_speed, &var::image_angle});
    return (pieces.empty() ? "no wall piece\n" : pieces) + "hit sparks " +
           std::to_string(gameharness::LiveInstances(kHit).size());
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
        const double id = bullettest::Fire(shooter, kGolden, 150, 150, bullettest::Gun{.speed = 0, .dir = 30});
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
                    const double gone = framebullet::Made(c, framebullet::object::kWall, 400, 400);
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
    std::function<void(CInstance* c, framebullet::Names& names, framebullet::Shows& shows)> build;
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
    using framebullet::Boss;
    using framebullet::Made;
    using framebullet::Shows;
    namespace object = framebullet::object;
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
        return [lives, canTakeDamage](CInstance* c, framebullet::Names& n, Shows& shows) {
            const double id = Boss(c, 150, 142, lives, canTakeDamage);
            Set(bullettest::Find(id), var::depth, -500);
            n.of[int32_t(id)] = "boss";
            if (lives <= 0 || canTakeDamage != 1)
                shows.push_back([id] { return "boss lives " + V(id, var::boss_lives); });
        };
    };
    auto enemy = [](double x) {
        return [x](CInstance* c, framebullet::Names& n, Shows&) {
            n.of[int32_t(framebullet::Enemy(c, x, 150, 5, 0))] = "enemy";
        };
    };
    auto wall = [](CInstance* c, framebullet::Names&, Shows&) { Made(c, object::kWall, 152, 142); };
    const EndCase cases[] = {
        {"an enemy", enemy(156), 150, 200, enemyHit(1, kGunHit), enemyHit(6, kCoinHit), 0, "", false},
        {"a static enemy",
         [](CInstance* c, framebullet::Names& n, Shows&) {
             n.of[int32_t(framebullet::StaticEnemy(c, 156, 150, 3, 0))] = "static";
         },
         150, 200, staticHit(1, kGunHit), staticHit(6, kCoinHit), 0, "", false},
        {"a boss that can be hurt", boss(30, 1), 150, 200, bossHit(1, kGunHit), bossHit(6, kCoinHit), 0, "", false},
        {"a boss that takes no damage", boss(30, 0), 150, 200, "", "", 152, "boss lives 30\n", false},
        {"a boss out of lives", boss(0, 1), 150, 200, "", "", 152, "boss lives 0\n", false},
        {"a wall", wall, 150, 200, "", "", 152, "", false},
        {"the range end", [](CInstance*, framebullet::Names&, Shows&) {}, 150, 4, "", "", 156, "", true},
        {"an enemy and a wall in one part",
         [enemy, wall](CInstance* c, framebullet::Names& n, Shows& s) {
             enemy(152)(c, n, s);
             wall(c, n, s);
         },
         150, 200, enemyHit(1, kGunHit), enemyHit(6, kCoinHit), 0, "", false},
        {"a wall and the range end in one part", wall, 150, 1, "", "", 152, "", false},
        {"made inside an enemy", enemy(150), 150, 200, enemyHit(1, kGunHit, 0), enemyHit(6, kCoinHit, 0), 0, "", false},
        {"made inside a wall", wall, 153, 200, "", "", 155, "", false},
        {"a prop",
         [](CInstance* c, framebullet::Names&, Shows& shows) {
             const double id = Made(c, object::kProp, 151, 142);
             shows.push_back([id] { return std::string("prop ") + (bullettest::Find(id) ? "stands" : "broken"); });
         },
         150, 200, "", "", 152, "prop broken\n", false},
        {"a hidden door in a wall",
         [](CInstance* c, framebullet::Names&, Shows& shows) {
             Made(c, object::kWall, 152, 142);
             const double id = framebullet::Door(c, 152, 142, 1, 1);
             shows.push_back([id] { return "door hidden " + V(id, var::hidden); });
         },
         150, 200, "", "", 152, "door hidden 0\n", false},
    };
    bullettest::BulletRun run;
    framebullet::Stage stage;
    framebullet::WatchHits(run, stage.names, {kGunHit, kGunStop, kCoinHit, kCoinStop});
    run.harness.WatchEvent(game::event::o_bullet_golden_gun_wall_Create_0,
                           [&](CInstance*, CInstance*) { run.harness.Report("wall piece made"); });
    SparkLog sparks;
    sparks.Watch(run);
    double id = -1;
    const int32_t total = 2 * int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const EndCase& e = cases[k / 2];
        const bool coin = k % 2 == 1;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            stage.Start(p);
            sparks.Clear();
            e.build(c, stage.names, stage.shows);
            run.harness.Report(std::string(e.name) + (coin ? ", coin bullet:" : ", ordinary bullet:"));
            Coins(p, coin ? 1 : 0);
            bullettest::Gun g = GoldGun(10, e.range);
            g.knockoff = 2;
            g.knockoffFade = 0.1;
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
            for (auto& show : stage.shows) run.harness.Report(show());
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
                            (!coin        ? "no sparks\n"
                             : e.rangeEnd ? "burst of 5 to 7 along the flight\n"
                                          : "burst of 5 to 7 thrown outward\n");
            }
            expected += e.shown;
        }
    EXPECT_EQ(run.Run(4 + 4 * total), expected);
}

// ---------------------------------------------------------------------------
// Bursts and the trail, their draws forced

// The wall piece's own draws as it is made: each of its four hit sparks'
// place within 2, 3, 4, 5 pixels and its size.
inline std::string WallPieceDraws() {
    std::string calls;
    for (int r = 2; r <= 5; ++r) {
        const std::string n = std::to_string(r);
        calls += "[irandom_range -" + n + " " + n + "][irandom_range -" + n + " " + n + "][random_range 0.3 1]";
    }
    return calls;
}
inline const std::vector<double> kWallPieceAnswers = {0, 0, 0.5, 0, 0, 0.5, 0, 0, 0.5, 0, 0, 0.5};

inline std::string Sparks(const SparkLog& log, double x, double y) {
    std::string text;
    for (const auto& [id, s] : log.seen)
        text += "spark " + N(s.x - x) + " " + N(s.y - y) + " dir " + Moved(s.dir) + " depth " + N(s.depth) + "\n";
    return text;
}

struct BurstCase {
    const char* name;
    bool coin;
    std::function<void(CInstance*)> build;
    double dir, range;
    std::vector<double> answers;  // after the wall piece's
    std::string draws, sparks;    // after the wall piece's draws; each spark as "dx dy dir"
    double stopX, stopY, sound;
};

// A burst draws its count from 5 to 7, then each spark in turn: at a wall
// or a boss that takes no damage whole offsets within 5 and a flight away
// from the bullet's point (to the right from the point itself); at the
// range end offsets within 3 and the bullet's direction turned by -10 to 10.
// The wall piece comes first, the sound last, all at the bullet's depth.
TEST(BulletsGolden, ABurstThrowsItsSparksOutwardAtAWallOrBossAndOnAlongTheFlightAtTheRangeEnd) {
    const std::string wallSpark = "[irandom_range -5 5][irandom_range -5 5][random_range 0.1 2][random_range 0.2 0.5]";
    const std::string rangeSpark =
        "[irandom_range -3 3][irandom_range -3 3][random_range 0.1 2][random_range 0.2 0.5]"
        "[irandom_range 10 -10]";
    auto times = [](const std::string& s, int n) {
        std::string t;
        for (int k = 0; k < n; ++k) t += s;
        return t;
    };
    auto wall = [](CInstance* c) { framebullet::Made(c, framebullet::object::kWall, 152, 142); };
    auto immune = [](CInstance* c) { Set(bullettest::Find(framebullet::Boss(c, 150, 142, 30, 0)), var::depth, -500); };
    const BurstCase cases[] = {
        {"a coin bullet at a wall",
         true,
         wall,
         0,
         200,
         {5, 5, 0, 1, 0.5, 0, -5, 1, 0.5, -5, 5, 1, 0.5, 0, 0, 1, 0.5, 3, 4, 1, 0.5},
         "[irandom_range 5 7]" + times(wallSpark, 5),
         "spark 5 0 dir 0.000 depth -154\nspark 0 -5 dir 90.000 depth -154\nspark -5 5 dir 225.000 depth -154\n"
         "spark 0 0 dir 0.000 depth -154\nspark 3 4 dir 306.870 depth -154\n",
         152,
         150,
         kCoinStop},
        {"a coin bullet at a boss that takes no damage",
         true,
         immune,
         0,
         200,
         {7, 5, 5, 1, 0.5, -5, -5, 1, 0.5, 1, 0, 1, 0.5, 0, 1, 1, 0.5, -1, 0, 1, 0.5, 0, -1, 1, 0.5, -2, -3, 1, 0.5},
         "[irandom_range 5 7]" + times(wallSpark, 7),
         "spark 5 5 dir 315.000 depth -154\nspark -5 -5 dir 135.000 depth -154\nspark 1 0 dir 0.000 depth -154\n"
         "spark 0 1 dir 270.000 depth -154\nspark -1 0 dir 180.000 depth -154\nspark 0 -1 dir 90.000 depth -154\n"
         "spark -2 -3 dir 123.690 depth -154\n",
         152,
         150,
         kCoinStop},
        {"a coin bullet at its range end",
         true,
         [](CInstance*) {},
         90,
         4,
         {6, 3, -3, 1,   0.5, 10, -3, 3, 1,   0.5, -10, 0, 0, 1,   0.5, 0,
          1, 2, 1,  0.5, 5,   -2, -1, 1, 0.5, -5,  2,   0, 1, 0.5, 7},
         "[irandom_range 5 7]" + times(rangeSpark, 6),
         "spark 3 -3 dir 100.000 depth -154\nspark -3 3 dir 80.000 depth -154\nspark 0 0 dir 90.000 depth -154\n"
         "spark 1 2 dir 95.000 depth -154\nspark -2 -1 dir 85.000 depth -154\nspark 2 0 dir 97.000 depth -154\n",
         150,
         144,
         kCoinStop},
        {"an ordinary bullet at a wall", false, wall, 0, 200, {}, "", "", 152, 150, kGunStop},
        {"an ordinary bullet at its range end", false, [](CInstance*) {}, 90, 4, {}, "", "", 150, 144, kGunStop},
    };
    bullettest::BulletRun run;
    SparkLog sparks;
    sparks.Watch(run);
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const double sound = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (sound >= kGunHit && sound <= kCoinStop)
            run.harness.Report("sound " + N(sound) + " after " + std::to_string(framebullet::g_draws.calls.size()) +
                               " draws");
    });
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDraws();
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const BurstCase& b = cases[k];
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            run.harness.Report(std::string(b.name) + ":");
            sparks.Clear();
            b.build(c);
            Coins(p, b.coin ? 1 : 0);
            framebullet::g_draws.calls.clear();
            framebullet::g_draws.forced = kWallPieceAnswers;
            framebullet::g_draws.forced.insert(framebullet::g_draws.forced.end(), b.answers.begin(), b.answers.end());
            FireGold(p, 10, b.range, b.dir);
        } else if (phase == 3) {
            std::string text = "draws " + framebullet::g_draws.Calls() + "\n" +
                               framebullet::Live(kWallPiece, "wall piece") + Sparks(sparks, b.stopX, b.stopY);
            text.pop_back();  // the report ends the line
            run.harness.Report(text);
            SweepAll(c);
        }
    };
    std::string expected;
    for (const BurstCase& b : cases) {
        const size_t draws = kWallPieceAnswers.size() + b.answers.size();
        expected += std::string(b.name) + ":\nsound " + N(b.sound) + " after " + std::to_string(draws) +
                    " draws\ndraws " + WallPieceDraws() + b.draws + "\nwall piece x=" + N(b.stopX) +
                    " y=" + N(b.stopY) + " depth=-154\n" + b.sparks;
    }
    EXPECT_EQ(run.Run(4 + 4 * total), expected);
}

// A segment of a run: what is made in its first frame, and how many frames
// it is given before its report.
struct Segment {
    const char* name;
    int32_t frames;
    std::function<void(CInstance* c, CInstance* p)> start;
    std::vector<double> answers;
    std::string expected;
};

// A coin bullet drops a trail spark once it is more than 5 pixels from where
// it was made, then each time it is more than part_dist, drawn anew from 8
// to 15, from the last drop; each spark within 5 pixels of the drop point,
// flying along the bullet give or take 10 degrees. The part that ends the
// bullet drops none, and an ordinary bullet never does.
TEST(BulletsGolden, ACoinBulletTrailsASparkPastFivePixelsThenPastEachDrawnSpacing) {
    const std::string trail =
        "[irandom_range 8 15][irandom_range -5 5][irandom_range -5 5][random_range 0.1 2]"
        "[random_range 0.2 0.5][irandom_range 10 -10]";
    const std::string rangeSpark =
        "[irandom_range -3 3][irandom_range -3 3][random_range 0.1 2][random_range 0.2 0.5]"
        "[irandom_range 10 -10]";
    const std::string wallSpark = "[irandom_range -5 5][irandom_range -5 5][random_range 0.1 2][random_range 0.2 0.5]";
    auto with = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<double> burst5 = {5, 0,   0, 1, 0.5, 0, 0,   0, 1, 0.5, 0, 0,   0,
                                        1, 0.5, 0, 0, 0,   1, 0.5, 0, 0, 0,   1, 0.5, 0};
    std::vector<double> wallBurst5 = {5};
    for (int k = 0; k < 5; ++k) wallBurst5.insert(wallBurst5.end(), {0, 0, 1, 0.5});
    const Segment segments[] = {
        {"a coin bullet at 1 a step",
         46,
         [](CInstance*, CInstance* p) {
             Coins(p, 1);
             FireGold(p, 1, 100);
         },
         {8, 5, -5, 1, 0.5, 10, 15, -5, 5, 1, 0.5, -10, 8, 0, 0, 1, 0.5, 0, 8, 2, 3, 1, 0.5, 4},
         "draws " + trail + trail + trail + trail +
             "\ndrop at 156 150: spark 5 -5 dir 10.000 depth -154\ndrop at 165 150: spark -5 5 dir -10.000 depth "
             "-154\ndrop at 181 150: spark 0 0 dir 0.000 depth -154\ndrop at 190 150: spark 2 3 dir 4.000 depth -154"},
        {"a coin bullet ending at its range where it would drop", 8,
         [](CInstance*, CInstance* p) {
             Coins(p, 1);
             FireGold(p, 1, 5);
         },
         with(kWallPieceAnswers, burst5),
         "draws " + WallPieceDraws() + "[irandom_range 5 7]" + rangeSpark + rangeSpark + rangeSpark + rangeSpark +
             rangeSpark + "\nwall piece at 156, 5 sparks"},
        {"a coin bullet ending at a wall where it would drop", 8,
         [](CInstance* c, CInstance* p) {
             Coins(p, 1);
             // A coin bullet's mask (its larger gold sprite's) reaches 3 pixels ahead of it.
             framebullet::Made(c, framebullet::object::kWall, 158, 142);
             FireGold(p, 1, 100);
         },
         with(kWallPieceAnswers, wallBurst5),
         "draws " + WallPieceDraws() + "[irandom_range 5 7]" + wallSpark + wallSpark + wallSpark + wallSpark +
             wallSpark + "\nwall piece at 155, 5 sparks"},
        {"an ordinary bullet", 24,
         [](CInstance*, CInstance* p) {
             Coins(p, 0);
             FireGold(p, 2, 40);
         },
         kWallPieceAnswers, "draws " + WallPieceDraws() + "\nwall piece at 192, 0 sparks"},
    };
    bullettest::BulletRun run;
    SparkLog sparks;
    sparks.Watch(run);
    int32_t at = 4;
    size_t k = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDraws();
        if (frame < 4 || k >= std::size(segments)) return;
        const Segment& s = segments[k];
        if (frame == at) {
            run.harness.Report(std::string(s.name) + ":");
            sparks.Clear();
            framebullet::g_draws.calls.clear();
            framebullet::g_draws.forced = s.answers;
            s.start(c, run.PlayerIn(0));
        } else if (frame == at + s.frames) {
            std::string text = "draws " + framebullet::g_draws.Calls();
            const std::vector<int32_t> pieces = gameharness::LiveInstances(kWallPiece);
            if (pieces.empty()) {
                for (const auto& [id, sp] : sparks.seen)
                    text += "\ndrop at " + N(sp.bulletX) + " " + N(sp.bulletY) + ": spark " + N(sp.x - sp.bulletX) +
                            " " + N(sp.y - sp.bulletY) + " dir " + Moved(sp.dir) + " depth " + N(sp.depth);
            } else {
                text += "\nwall piece at " + V(double(pieces[0]), var::x) + ", " + std::to_string(sparks.seen.size()) +
                        " sparks";
            }
            run.harness.Report(text);
            SweepAll(c);
            at = frame + 1;
            ++k;
        }
    };
    std::string expected;
    int32_t frames = 4;
    for (const Segment& s : segments) {
        expected += std::string(s.name) + ":\n" + s.expected + "\n";
        frames += s.frames + 1;
    }
    EXPECT_EQ(run.Run(frames), expected);
}

// With the engine's own draws the trail keeps its spacing: the first drop
// at 6 pixels out (bullet at 1 a step), then gaps of part_dist + 1, 9 to 16,
// of several lengths; each spark on whole offsets within 5 of its drop
// point, turned a whole number of degrees within 10 from the flight.
TEST(BulletsGolden, WithTheEnginesDrawsTheTrailKeepsItsSpacingAndScatter) {
    bullettest::BulletRun run;
    SparkLog sparks;
    sparks.Watch(run);
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            Coins(p, 1);
            FireGold(p, 1, 400, 0);
        }
        if (frame != 180) return;
        std::vector<double> drops;
        bool within = true;
        for (const auto& [id, s] : sparks.seen) {
            drops.push_back(s.bulletX);
            const double dx = s.x - s.bulletX, dy = s.y - s.bulletY;
            within = within && dx == std::round(dx) && dy == std::round(dy) && std::fabs(dx) <= 5 &&
                     std::fabs(dy) <= 5 && s.dir == std::round(s.dir) && std::fabs(s.dir) <= 10 && s.bulletY == 150;
        }
        std::set<double> gaps;
        bool spaced = !drops.empty() && drops[0] == 156;
        for (size_t i = 1; i < drops.size(); ++i) {
            const double gap = drops[i] - drops[i - 1];
            spaced = spaced && gap >= 9 && gap <= 16;
            gaps.insert(gap);
        }
        // 175 pixels flown: at most 17 drops at the closest spacing, at least 11 at the widest.
        run.harness.Report(std::string("first at 156 and every gap 9 to 16: ") + (spaced ? "yes" : "no") + "; drops " +
                           (drops.size() >= 11 && drops.size() <= 17 ? "11 to 17" : N(double(drops.size()))) +
                           "; gaps of " + (gaps.size() >= 3 ? "several lengths" : "few lengths") +
                           "; every spark within its scatter: " + (within ? "yes" : "no"));
    };
    EXPECT_EQ(run.Run(181),
              "first at 156 and every gap 9 to 16: yes; drops 11 to 17; gaps of several lengths; every "
              "spark within its scatter: yes\n");
}

// ---------------------------------------------------------------------------
// Tournament, pause, dtr

struct DuelCase {
    const char* name;
    double targetX, targetY, state, invincible;
    bool shooterOnTheLine, enemyOnTheLine, coin, hit;
};

// In a tournament a golden bullet hurts only a player in the move state who
// is not invincible, never while it touches its shooter, and passes enemies;
// the player takes bullet_hitpoints itself (six times it for a coin bullet,
// never rounded) with the hit sound, 474 for a coin bullet; a bullet that
// hurts nobody stops at its range with its wall piece.
TEST(BulletsGolden, ATournamentGoldenBulletHurtsAMovingVulnerableOtherPlayerWithItsOwnDamage) {
    const DuelCase cases[] = {
        {"a player moving, ordinary", 158, 150, 289, 0, false, false, false, true},
        {"a player moving, coin", 158, 150, 289, 0, false, false, true, true},
        {"an invincible player, coin", 158, 150, 289, 1, false, false, true, false},
        {"a player in the hit state", 158, 150, 291, 0, false, false, false, false},
        {"a player where the shooter stands, coin", 150, 150, 289, 0, true, false, true, false},
        {"an enemy, ordinary", 400, 150, 289, 0, false, true, false, false},
    };
    bullettest::BulletRun run;
    const framebullet::Duel duel(run);
    framebullet::Names names;
    framebullet::WatchHits(run, names, {kGunHit, kGunStop, kCoinHit, kCoinStop});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const DuelCase* d = duel.Held(frame, cases, phase);
        if (!d) return;
        if (phase == 0) {
            duel.Start(c, names, d->name, d->enemyOnTheLine, 156, "shooter", "target");
            Coins(duel.Shooter(), d->coin ? 1 : 0);
            bullettest::Gun g = GoldGun(10, 9);
            g.hitpoints = 1.5;
            g.knockoff = 2;
            g.knockoffFade = 0.1;
            id = bullettest::Fire(duel.Shooter(), kGolden, 150, 150, g);
        } else if (phase == 3) {
            std::string pieces = framebullet::Live(kWallPiece, "wall piece");
            if (!pieces.empty()) pieces.pop_back();
            run.harness.Report("bullet " + V(id, var::x) + "; " + (pieces.empty() ? "no wall piece" : pieces));
            SweepAll(c);
            duel.Free();
        }
    };
    std::string expected;
    for (const DuelCase& d : cases) {
        expected += std::string(d.name) + ":\n";
        if (d.hit) {
            // From the start (150, 150) straight to the target, half a turn round.
            expected += "sound=" + N(d.coin ? kCoinHit : kGunHit) +
                        " priority=12 loop=0 pitch=-1\nHitPlayer target=target damage=" + N(d.coin ? 9 : 1.5) +
                        " knockoff=2 fade=0.1 dir=180 by=shooter name=-1 sprite=-1 enemy=-1\nbullet gone; no wall "
                        "piece\n";
        } else {
            expected += "sound=" + N(d.coin ? kCoinStop : kGunStop) +
                        " priority=12 loop=0 pitch=-1\nbullet gone; wall piece x=160 y=150 depth=-154\n";
        }
    }
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))), expected);
}

// While the game is paused a bullet runs no first step, so it spends no coin
// and stays hidden; once flying it stands still and drops no trail; it goes
// on where it stood when the pause ends.
TEST(BulletsGolden, APausedBulletSpendsNoCoinFliesNoFartherAndDropsNoTrail) {
    bullettest::BulletRun run;
    double id = -1;
    auto show = [&](int32_t frame) {
        CInstance* p = run.PlayerIn(0);
        run.harness.Report(std::to_string(frame) + ": at " + V(id, var::x) + " visible " + V(id, var::visible) +
                           " coin " + V(id, var::coin_bullet) + " coins " + CoinsOf(p) + " sparks " +
                           std::to_string(gameharness::LiveInstances(kParticle).size()) + " paused " +
                           N(GetGlobal(var::paused)));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            SetGlobal(var::paused, 1);
            Coins(p, 1);
            id = FireGold(p, 2, 200);
        }
        if (frame == 7 || frame == 14) SetGlobal(var::paused, 0);
        if (frame == 11) SetGlobal(var::paused, 1);
        if (frame >= 5) show(frame);
    };
    EXPECT_EQ(run.Run(16),
              "5: at 150 visible 0 coin 0 coins 1 sparks 0 paused 1\n"
              "6: at 150 visible 0 coin 0 coins 1 sparks 0 paused 1\n"
              "7: at 150 visible 0 coin 0 coins 1 sparks 0 paused 0\n"
              "8: at 150 visible 1 coin 1 coins 0 sparks 0 paused 0\n"
              "9: at 152 visible 1 coin 1 coins 0 sparks 0 paused 0\n"
              "10: at 154 visible 1 coin 1 coins 0 sparks 0 paused 0\n"
              "11: at 156 visible 1 coin 1 coins 0 sparks 1 paused 1\n"
              "12: at 156 visible 1 coin 1 coins 0 sparks 1 paused 1\n"
              "13: at 156 visible 1 coin 1 coins 0 sparks 1 paused 1\n"
              "14: at 156 visible 1 coin 1 coins 0 sparks 1 paused 0\n"
              "15: at 158 visible 1 coin 1 coins 0 sparks 1 paused 0\n"
              "16: at 160 visible 1 coin 1 coins 0 sparks 1 paused 0\n");
}

// At dtr 2 a step flies twice as far, still in parts of 2 pixels, so the
// trail drops at the same points and the bullet meets the wall at the same
// place in half the steps.
TEST(BulletsGolden, AtDtrTwoTheTrailAndTheStopFallWhereTheyFallAtDtrOne) {
    std::vector<double> answers;
    for (int k = 0; k < 3; ++k) answers.insert(answers.end(), {8, 0, 0, 1, 0.5, 0});
    answers.insert(answers.end(), kWallPieceAnswers.begin(), kWallPieceAnswers.end());
    answers.push_back(5);
    for (int k = 0; k < 5; ++k) answers.insert(answers.end(), {0, 0, 1, 0.5});
    framebullet::BulletRun<game::event::o_bullet_golden_gun_Step_0> run;
    SparkLog sparks;
    sparks.Watch(run);
    double id = -1;
    int32_t fired = -1;
    size_t k = 0;
    const double dtrs[] = {1, 2};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDraws();
        if (frame < 4 || k >= std::size(dtrs)) return;
        if (fired < 0) {
            *run.dtr = dtrs[k];
            sparks.Clear();
            framebullet::g_draws.forced = answers;
            framebullet::Made(c, framebullet::object::kWall, 182, 142);  // met from 180 on
            Coins(run.PlayerIn(0), 1);
            id = FireGold(run.PlayerIn(0), 2, 200);
            fired = frame;
        } else if (!bullettest::Find(id)) {
            std::string made;
            for (const auto& [sid, at] : sparks.madeAt) made += " " + N(at.first);
            const std::vector<int32_t> pieces = gameharness::LiveInstances(kWallPiece);
            run.harness.Report("dtr " + N(dtrs[k]) + ": sparks made with the bullet at" + made + ", stopped at " +
                               (pieces.empty() ? "nothing" : V(double(pieces[0]), var::x)) + " in flight step " +
                               std::to_string(frame - 1 - fired));
            SweepAll(c);
            fired = -1;
            ++k;
        }
    };
    // The trail at 156, 166 and 176, then the wall's burst of 5.
    const std::string made = "sparks made with the bullet at 156 166 176 180 180 180 180 180, stopped at 180";
    EXPECT_EQ(run.Run(40), "dtr 1: " + made + " in flight step 15\ndtr 2: " + made + " in flight step 8\n");
}

// ---------------------------------------------------------------------------
// The gold spark

// A spark's draws as its Create makes them: the turn's size, its side, the
// frame, the life (irandom is left to the engine).
inline double MakeSpark(CInstance* c, double x, double y, std::initializer_list<double> draws) {
    framebullet::ForceDraws({framebullet::kRandomRange, framebullet::kChoose});
    framebullet::g_draws.forced = draws;
    const double id = framebullet::Made(c, kParticle, x, y, -50);
    framebullet::UnforceDraws();
    return id;
}

struct Track {
    double x = 0, y = 0;
};
using SparkRun = framebullet::BulletRun<game::event::o_bullet_golden_gun_particle_Step_0>;

inline std::string Step(double id, Track& t) {
    CInstance* s = bullettest::Find(id);
    if (!s) return "gone";
    const double x = Get(s, var::x), y = Get(s, var::y);
    const std::string text = "moved " + Moved(std::hypot(x - t.x, y - t.y)) + " spd " + Moved(Get(s, var::spd)) +
                             " dir " + Moved(Get(s, var::dir));
    t = {x, y};
    return text;
}

// At dtr 1 a spark moves 2 pixels on its first step, slows by a factor 0.9
// a step while it is faster than 0.2 (22 steps) and then keeps 2 x 0.9^22,
// turning by rot_spd a step (its sign the side), and goes when its life of
// qf_speed x the drawn fraction runs out; one its creator left alone flies
// to the right. At dtr 2 a step moves and turns twice as far, slows by
// 0.9^2 and ages two.
TEST(BulletsGolden, AGoldSparkSlowsToAFifthOfAPixelAStepTurnsByItsRotSpdAndGoesWhenItsLifeRunsOut) {
    SparkRun run;
    double a = -1, b = -1, d = -1;
    Track ta, tb, td;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            a = MakeSpark(c, 100, 100, {1.5, 1, 0.5});   // turns 1.5 left, lives 30
            b = MakeSpark(c, 300, 100, {0.5, -1, 0.2});  // turns 0.5 right, lives 12
            Set(bullettest::Find(b), var::dir, 90);
            ta = {100, 100};
            tb = {300, 100};
            run.harness.Report("made: rot_spd " + V(a, var::rot_spd) + " " + V(b, var::rot_spd) + ", life " +
                               V(a, var::delta_alarm, 0) + " " + V(b, var::delta_alarm, 0));
        }
        if (frame == 5) {
            CInstance* s = bullettest::Find(a);
            run.harness.Report("a's first step: " + Moved(Get(s, var::x) - 100) + " " + Moved(Get(s, var::y) - 100));
        }
        if (frame >= 5 && frame <= 35)
            run.harness.Report(std::to_string(frame - 4) + ": a " + Step(a, ta) + " | b " + Step(b, tb));
        if (frame == 40) {
            *run.dtr = 2;
            d = MakeSpark(c, 100, 200, {1, 1, 0.5});
            td = {100, 200};
        }
        if (frame >= 41 && frame <= 56) run.harness.Report("dtr 2, " + std::to_string(frame - 40) + ": " + Step(d, td));
    };
    std::string expected = "made: rot_spd 1.5 -0.5, life 30 12\na's first step: 2.000 0.000\n";
    for (int n = 1; n <= 31; ++n) {
        expected += std::to_string(n) + ": a ";
        if (n < 30)
            expected += "moved " + Moved(2 * std::pow(0.9, std::min(n - 1, 22))) + " spd " +
                        Moved(2 * std::pow(0.9, std::min(n, 22))) + " dir " + Moved(1.5 * n);
        else
            expected += "gone";
        expected += " | b ";
        if (n < 12)
            expected += "moved " + Moved(2 * std::pow(0.9, n - 1)) + " spd " + Moved(2 * std::pow(0.9, n)) + " dir " +
                        Moved(90 - 0.5 * n);
        else
            expected += "gone";
        expected += "\n";
    }
    // At dtr 2: 0.81 a step, past 0.2 for 11 steps (2 x 0.9^22 after), 15 steps of life (the
    // last step's report finds it gone).
    for (int n = 1; n <= 16; ++n)
        expected += "dtr 2, " + std::to_string(n) + ": " +
                    (n < 15 ? "moved " + Moved(4 * std::pow(0.81, std::min(n - 1, 11))) + " spd " +
                                  Moved(2 * std::pow(0.81, std::min(n, 11))) + " dir " + Moved(2.0 * n)
                            : std::string("gone")) +
                    "\n";
    EXPECT_EQ(run.Run(57), expected);
}

// The engine's draws, counted for the sparks.
struct Counted {
    BuiltinRoutine choose = nullptr, random = nullptr;
    int32_t flickers = 0, randoms = 0;
};
inline Counted g_counted;
inline void CountedChoose(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kParticle && argc == 2 && ScriptValue_ToReal(args[0]) == 0.2 &&
        ScriptValue_ToReal(args[1]) == 1)
        ++g_counted.flickers;
    g_counted.choose(result, self, other, argc, args);
}
inline void CountedRandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kParticle) ++g_counted.randoms;
    g_counted.random(result, self, other, argc, args);
}

// With the engine's draws: every spark's turn is 0.1 to under 2 degrees a
// step of either side, never none; it shows frame 0 or 1; it lives
// qf_speed x 0.2 to 0.5 steps and its Alarm 0 ends it; and it takes a new
// alpha, 0.2 or 1, on about a quarter of its steps at dtr 1 (1 - 0.75^2 of
// them at dtr 2).
TEST(BulletsGolden, WithTheEnginesDrawsASparkTurnsLivesAndFlickersWithinItsBounds) {
    constexpr int32_t kSparks = 60;
    SparkRun run;
    struct Life {
        double life;
        int32_t born, gone = -1;
    };
    std::map<int32_t, Life> lives;
    int32_t steps = 0, alarms = 0;
    std::set<double> alphas;
    run.harness.WatchEvent(game::event::o_bullet_golden_gun_particle_Step_0, [&](CInstance*, CInstance*) { ++steps; });
    run.harness.WatchEvent(game::event::o_bullet_golden_gun_particle_Alarm_0,
                           [&](CInstance*, CInstance*) { ++alarms; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        for (auto& [id, l] : lives) {
            CInstance* s = InstanceHash::Find(id);
            if (s) alphas.insert(Get(s, var::image_alpha));
            if (!s && l.gone < 0) l.gone = frame;
        }
        if (frame == 4 || frame == 40) {
            if (frame == 4) {
                controllerstep::Replace("choose", CountedChoose, &g_counted.choose);
            } else {
                *run.dtr = 2;
            }
            lives.clear();
            alphas.clear();
            steps = alarms = g_counted.flickers = 0;
            std::set<double> turns;
            bool within = true, left = false, right = false, frame0 = false, frame1 = false;
            for (int32_t k = 0; k < kSparks; ++k) {
                const double id = framebullet::Made(c, kParticle, 20 + 7 * k, 100, -50);
                CInstance* s = bullettest::Find(id);
                const double turn = Get(s, var::rot_spd), pick = Get(s, var::image_index);
                const double life = Get(s, var::delta_alarm, 0);
                within = within && std::fabs(turn) >= 0.1 && std::fabs(turn) < 2 && (pick == 0 || pick == 1) &&
                         life >= 12 && life < 30;
                left = left || turn > 0;
                right = right || turn < 0;
                frame0 = frame0 || pick == 0;
                frame1 = frame1 || pick == 1;
                turns.insert(turn);
                lives[int32_t(id)] = {life, frame};
            }
            run.harness.Report(std::string("dtr ") + N(*run.dtr) + ": turns, frames and lives within bounds " +
                               (within ? "yes" : "no") + ", both sides " + (left && right ? "yes" : "no") +
                               ", both frames " + (frame0 && frame1 ? "yes" : "no") + ", all turns different " +
                               (turns.size() == size_t(kSparks) ? "yes" : "no"));
        }
        if (frame == 39 || frame == 60) {
            // Each lived its life in steps of dtr, rounded up.
            bool aged = true;
            for (const auto& [id, l] : lives) aged = aged && l.gone - l.born == int32_t(std::ceil(l.life / *run.dtr));
            const double chance = 1 - std::pow(0.75, *run.dtr);
            const double spread = 3 * std::sqrt(steps * chance * (1 - chance));
            const bool flickered = std::fabs(g_counted.flickers - steps * chance) <= spread;
            // The alpha is kept in single precision.
            for (auto it = alphas.begin(); it != alphas.end();)
                it = std::fabs(*it - 1) < 1e-6 || std::fabs(*it - 0.2) < 1e-6 ? alphas.erase(it) : std::next(it);
            run.harness.Report(std::string("  each lived its life: ") + (aged ? "yes" : "no") +
                               ", ended by its Alarm 0: " + (alarms == kSparks ? "yes" : "no") +
                               ", flickered on 1 - 0.75^dtr of its steps: " + (flickered ? "yes" : "no") +
                               ", alphas other than 0.2 and 1: " + std::to_string(alphas.size()));
        }
    };
    const std::string draws =
        ": turns, frames and lives within bounds yes, both sides yes, both frames yes, all turns "
        "different yes\n  each lived its life: yes, ended by its Alarm 0: yes, flickered on 1 - "
        "0.75^dtr of its steps: yes, alphas other than 0.2 and 1: 0\n";
    EXPECT_EQ(run.Run(61), "dtr 1" + draws + "dtr 2" + draws);
}

// While the game is paused a spark neither moves, turns, flickers (it draws
// nothing) nor ages: it lives the pause's length longer.
TEST(BulletsGolden, APauseHoldsASparkStillUnturnedUnflickeringAndUnaged) {
    bullettest::BulletRun run;
    double id = -1;
    std::string held;
    int32_t gone = -1;  // the first frame it is gone
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            id = MakeSpark(c, 100, 100, {1, 1, 0.5});  // lives 30
            controllerstep::Replace("random", CountedRandom, &g_counted.random);
        }
        CInstance* s = bullettest::Find(id);
        if (frame > 4 && !s && gone < 0) {
            gone = frame;
            run.harness.Report("lived " + std::to_string(gone - 4) + " steps");
        }
        if (!s) return;
        const std::string now = V(s, var::x) + " " + V(s, var::y) + " " + V(s, var::dir) + " " +
                                V(s, var::image_alpha) + " spd " + V(s, var::spd);
        if (frame == 9) {
            SetGlobal(var::paused, 1);
            g_counted.randoms = 0;
        }
        if (frame == 10) held = now;
        if (frame >= 11 && frame <= 19)
            run.harness.Report(std::to_string(frame) + ": " + (now == held ? "held" : "changed") + ", draws " +
                               std::to_string(g_counted.randoms) + ", pause_started " + V(s, var::pause_started));
        if (frame == 19) SetGlobal(var::paused, 0);
        if (frame == 21)
            run.harness.Report("21: " + std::string(now == held ? "held" : "moves again") + ", draws " +
                               std::to_string(g_counted.randoms));
    };
    std::string expected;
    for (int f = 11; f <= 19; ++f) expected += std::to_string(f) + ": held, draws 0, pause_started 1\n";
    expected += "21: moves again, draws 2\nlived 40 steps\n";
    EXPECT_EQ(run.Run(50), expected);
}

// ---------------------------------------------------------------------------
// The wall piece and its hit sparks

// A wall piece makes exactly four hit sparks at its own depth, drawing each
// one's place within 2, 3, 4 and 5 pixels, then its frame, then one size for
// both axes; each animates at 0.4 and goes once its three frames have played
// (a pause holds it), while the wall piece stays, honouring the pause. The
// pieces are left by bullets at a wall, as in the game.
TEST(BulletsGolden, AWallPieceMakesFourHitSparksThatPlayOnceAndGoWhileItStays) {
    bullettest::BulletRun run;
    framebullet::Lifetimes hits;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        hits.Look(
            frame, {kHit}, [](CInstance* h, int32_t) { return V(h, var::image_index); },
            [&](const std::string& from, int32_t, int32_t lived) {
                run.harness.Report("hit spark from frame " + from + " lived " + std::to_string(lived) + " steps");
            });
        if (frame == 4) {
            framebullet::Made(c, framebullet::object::kWall, 152, 142);
            framebullet::ForceDraws({framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kIrandom});
            framebullet::g_draws.forced = {2, -2, 1, 0.5, -3, 3, 0, 0.75, 4, -4, 1, 0.625, -5, 5, 0, 0.3125};
        }
        if (frame == 30) framebullet::g_draws.forced = {0, 0, 0, 0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5};
        if (frame == 4 || frame == 30) FireGold(run.PlayerIn(0), 10, 200);
        if (frame == 6) {
            run.harness.Report("draws " + framebullet::g_draws.Calls());
            std::string hits =
                framebullet::Live(kHit, "hit", {&var::delta_image_speed, &var::image_xscale, &var::image_yscale});
            hits.pop_back();
            run.harness.Report(hits);
        }
        if (frame == 33) SetGlobal(var::paused, 1);
        if (frame == 36)
            run.harness.Report("paused: wall pieces pause_started " +
                               V(double(gameharness::LiveInstances(kWallPiece).back()), var::pause_started));
        if (frame == 43) SetGlobal(var::paused, 0);
        if (frame == 90)
            run.harness.Report("at 90: wall pieces " + std::to_string(gameharness::LiveInstances(kWallPiece).size()) +
                               ", pause_started " +
                               V(double(gameharness::LiveInstances(kWallPiece).back()), var::pause_started));
    };
    EXPECT_EQ(run.Run(90),
              "draws [irandom_range -2 2][irandom_range -2 2][irandom 1][random_range 0.3 1][irandom_range -3 3]"
              "[irandom_range -3 3][irandom 1][random_range 0.3 1][irandom_range -4 4][irandom_range -4 4][irandom 1]"
              "[random_range 0.3 1][irandom_range -5 5][irandom_range -5 5][irandom 1][random_range 0.3 1]\n"
              "hit x=154 y=148 depth=-154 delta_image_speed=0.4 image_xscale=0.5 image_yscale=0.5\n"
              "hit x=149 y=153 depth=-154 delta_image_speed=0.4 image_xscale=0.75 image_yscale=0.75\n"
              "hit x=156 y=146 depth=-154 delta_image_speed=0.4 image_xscale=0.625 image_yscale=0.625\n"
              "hit x=147 y=155 depth=-154 delta_image_speed=0.4 image_xscale=0.3125 image_yscale=0.3125\n"
              // Two frames left at 0.4 a step: 5 steps; three: 7.5, so 8.
              "hit spark from frame 1 lived 5 steps\nhit spark from frame 1 lived 5 steps\n"
              "hit spark from frame 0 lived 8 steps\nhit spark from frame 0 lived 8 steps\n"
              "paused: wall pieces pause_started 1\n"
              // Ten of its steps paused.
              "hit spark from frame 0 lived 18 steps\nhit spark from frame 0 lived 18 steps\n"
              "hit spark from frame 0 lived 18 steps\nhit spark from frame 0 lived 18 steps\n"
              "at 90: wall pieces 2, pause_started 0\n");
}

// With the engine's draws every wall piece makes four hit sparks, the k-th
// on whole offsets within 1 + k pixels each way at the piece's depth, frame
// 0 or 1, one size in [0.3, 1) for both axes.
TEST(BulletsGolden, WithTheEnginesDrawsEveryWallPiecesHitSparksKeepTheirBounds) {
    constexpr int32_t kPieces = 40;
    bullettest::BulletRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::set<int32_t> before;
        bool four = true, within = true, frame0 = false, frame1 = false;
        std::set<double> sizes;
        for (int32_t k = 0; k < kPieces; ++k) {
            const double x = 20 + 20 * (k % 20), y = 60 + 40 * (k / 20), depth = -100 - k;
            framebullet::Made(c, kWallPiece, x, y, depth);
            std::vector<int32_t> made;
            for (int32_t id : gameharness::LiveInstances(kHit))
                if (before.insert(id).second) made.push_back(id);
            four = four && made.size() == 4;
            for (size_t i = 0; i < made.size(); ++i) {
                CInstance* h = InstanceHash::Find(made[i]);
                const double dx = Get(h, var::x) - x, dy = Get(h, var::y) - y, r = double(i) + 2;
                const double sx = Get(h, var::image_xscale), pick = Get(h, var::image_index);
                within = within && dx == std::round(dx) && dy == std::round(dy) && std::fabs(dx) <= r &&
                         std::fabs(dy) <= r && Get(h, var::depth) == depth && sx == Get(h, var::image_yscale) &&
                         sx >= 0.3 - 1e-6 && sx < 1 && (pick == 0 || pick == 1) &&
                         script::Eq(Get(h, var::delta_image_speed), 0.4);
                frame0 = frame0 || pick == 0;
                frame1 = frame1 || pick == 1;
                sizes.insert(sx);
            }
        }
        run.harness.Report(std::string("four each ") + (four ? "yes" : "no") + ", within bounds " +
                           (within ? "yes" : "no") + ", both frames " + (frame0 && frame1 ? "yes" : "no") +
                           ", sizes spread " + (sizes.size() > size_t(kPieces) * 3 ? "yes" : "no"));
    };
    EXPECT_EQ(run.Run(5), "four each yes, within bounds yes, both frames yes, sizes spread yes\n");
}

// ---------------------------------------------------------------------------
// A real player's golden shot

// The golden gun fired by a real player's move state with coins in hand:
// the shot's first step spends one, and it hurts an enemy standing on its
// line 70 pixels out with six times the damage the gun gave it, with the
// coin's hit sound, back toward the muzzle, in the player's name.
TEST(BulletsGolden, ARealPlayersGoldenShotSpendsACoinAndHurtsAnEnemyOnItsLineSixTimesAsHard) {
    constexpr int32_t kPress = 5;
    bullettest::BulletRun run;
    framebullet::Names names;
    double back = 0;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        run.harness.Report("HitEnemy target=" + names(h.target) + " damage=" + N(h.damage) +
                           " knockoff=" + N(h.knockoff) + " fade=" + N(h.fade) + " back along the line " +
                           framebullet::TurnOff(h.dir, back) + " by=" + names(h.by));
    });
    framebullet::NoteSounds(run, {kGunHit, kGunStop, kCoinHit, kCoinStop}, "sound=");
    // Each bullet's damage as the firing code gave it.
    framebullet::Shots shots(run, kGolden, game::event::o_bullet_golden_gun_Step_0, var::bullet_hitpoints);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, 18);
            Coins(p, 2);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report("bullet fired with damage " + N(shots.given[b->id]) +
                               ", after its first step: " + Gold(b->id) + "; coins " + CoinsOf(p));
            framebullet::EnemyOnItsLine(c, b, names, back, 70, 50);
        }
        if (frame == kPress + 40)
            run.harness.Report("bullets left " + std::to_string(gameharness::LiveInstances(kGolden).size()) +
                               ", wall pieces " + std::to_string(gameharness::LiveInstances(kWallPiece).size()) +
                               "; coins " + CoinsOf(p));
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 40),
              "bullet fired with damage 1, after its first step: coin 1 sprite gold damage 6 visible 1; coins 1\n"
              "sound=474\n"
              "HitEnemy target=the enemy damage=6 knockoff=2 fade=0.1 back along the line 0.000 by=the player\n"
              "bullets left 0, wall pieces 0; coins 1\n");
}

}  // namespace bullets_golden
