// Bullets: the frost shots, the frostbite's, the icy's and the polar MG's. The
// Create, the first step's fan, turn and shares of speed and range (forced and
// on a seeded generator), what a part meets and in which order, the freeze
// written before every hit rule, shots made in walls and targets, bosses that
// take no damage or are dead, tournament hits, the icy's bounces and the range
// over its legs, its bounce effect, and the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_frost {

using namespace framebullet::shorthand;
using framebullet::g_draws;

constexpr int32_t kFrostbite = game::object::o_bullet_frostbite;
constexpr int32_t kIcy = game::object::o_bullet_icy;
constexpr int32_t kPolar = game::object::o_bullet_polar_mg;
constexpr int32_t kBounce = game::object::o_bullet_icy_bounce;
constexpr int32_t kIcePart = game::object::o_ice_soft_part;
constexpr int32_t kSmoke = object::kSmoke;
constexpr double kHitSound = game::sound::snd_polar_mg_hit, kEndSound = game::sound::snd_polar_mg_wall,
                 kBounceSound = game::sound::snd_icy_bounce;

using FrostRun = framebullet::BulletRun<game::event::o_bullet_frostbite_Step_0, game::event::o_bullet_icy_Step_0,
                                         game::event::o_bullet_polar_mg_Step_0>;

// The three shots, by name.
struct Shot {
    const char* name;
    int32_t object;
};
constexpr Shot kShots[] = {{"frostbite", kFrostbite}, {"icy", kIcy}, {"polar MG", kPolar}};

// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {.knockoff = 2,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 0.7,
                              .hitpoints = 1.5,
                              .sound = kHitSound,
                              .environmentSound = kEndSound};
inline bullettest::Gun Gun(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

// Every draw of the three shots answered in turn from g_draws.forced.
inline void ForceFrostDraws() {
    framebullet::ForceDrawsOf({kFrostbite, kIcy, kPolar},
                               {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kChoose});
}
// The draws that keep a shot's first step as the gun aimed it: the polar MG
// turned by 0 and its range kept, the frostbite's speed and range kept; the
// icy draws nothing there.
inline std::vector<double> KeptAim(int32_t object) {
    if (object == kPolar) return {0, 1};
    if (object == kFrostbite) return {1, 1};
    return {};
}

// From here on every creation by a shot of `object` is told as it happens.
inline void NoteMade(bullettest::BulletRun& run, int32_t object) {
    framebullet::NoteCreations(run, object, {{kIcePart, "ice part"}, {kSmoke, "smoke"}, {kBounce, "bounce"}});
}

inline std::string Splinters(const std::string& depth = "-154.000") {
    std::string text;
    for (int k = 0; k < 4; ++k) text += "made ice part ahead 0.000 0.000 depth " + depth + "\n";
    return text;
}
inline std::string Puffs(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += "made smoke ahead 0.000 0.000 depth -999.000\n";
    return text;
}

// The target's freeze as each enemy hit rule finds it when it is called.
inline void WatchFreezeAtHits(bullettest::BulletRun& run) {
    for (int32_t row : {game::row::HitEnemy, game::row::HitStaticEnemy})
        run.harness.WatchScript(row, [&run](CInstance*, CInstance*, int n, ScriptValue** a) {
            if (n > 0)
                run.harness.Report("  freeze_time at the call=" + V(ScriptValue_ToReal(*a[0]), var::freeze_time));
        });
}

inline void SweepAll(CInstance* c) { Sweep(c, {kFrostbite, kIcy, kPolar, kBounce, kIcePart, kSmoke}); }

// ---------------------------------------------------------------------------
// The Create

// Each new shot holds the shot's defaults and its range's start where it was
// made, and takes its freeze from the game speed of the moment (3 seconds of
// it) and keeps it: the frostbite with its fan's values cleared and hidden,
// the icy with no legs yet, hidden, animating at 0.3 and out of any contact,
// the polar MG leaving its visibility and animation to its object. Only the
// polar MG sets no hit flag.
TEST(BulletsFrost, TheCreateOfEachShotSetsItsValuesAndTakesItsFreezeFromTheGameSpeed) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::angle_gap, &var::angle_half, &var::half_dir,
         &var::dist_bounce, &var::hit_once, &var::visible, &var::delta_image_speed, &var::take_hit,
         &var::freeze_add});
    FrostRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            for (const Shot& s : kShots) {
                ids.push_back(Made(c, s.object, 123, 45, 7));
                const double speed = GetGlobal(var::qf_speed);
                SetGlobal(var::qf_speed, 30);
                ids.push_back(Made(c, s.object, -7.5, 260.25));
                SetGlobal(var::qf_speed, speed);
                run.harness.Report(std::string(s.name) + ":");
                for (size_t k = ids.size() - 2; k < ids.size(); ++k)
                    run.harness.Report(framebullet::Fields(bullettest::Find(ids[k]), fields));
            }
        if (frame == 7) {
            std::string text = "later: freeze_add";
            for (double id : ids) text += " " + V(id, var::freeze_add);
            run.harness.Report(text);
            SweepAll(c);
        }
    };
    const std::string defaults =
        "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 bullet_count=0 "
        "bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
        "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 distance=0 ";
    auto at = [&](const std::string& x, const std::string& y, const std::string& own, const std::string& freeze) {
        return defaults + "dist_start_x=" + x + " dist_start_y=" + y + " " + own + " freeze_add=" + freeze + "\n";
    };
    const std::string frostbite =
        "angle_gap=0 angle_half=0 half_dir=0 dist_bounce=unset hit_once=0 visible=0 delta_image_speed=0 "
        "take_hit=unset";
    const std::string icy =
        "angle_gap=unset angle_half=unset half_dir=unset dist_bounce=0 hit_once=0 visible=0 delta_image_speed=0.3 "
        "take_hit=0";
    const std::string polar =
        "angle_gap=unset angle_half=unset half_dir=unset dist_bounce=unset hit_once=unset visible=1 "
        "delta_image_speed=0 take_hit=unset";
    EXPECT_EQ(run.Run(8), "frostbite:\n" + at("123", "45", frostbite, "180") + at("-7.5", "260.25", frostbite, "90") +
                              "icy:\n" + at("123", "45", icy, "180") + at("-7.5", "260.25", icy, "90") +
                              "polar MG:\n" + at("123", "45", polar, "180") + at("-7.5", "260.25", polar, "90") +
                              "later: freeze_add 180 90 gone gone 180 90\n");
}

// ---------------------------------------------------------------------------
// The first step

struct FirstCase {
    const char* name;
    int32_t object;
    double count, spread, number;
    std::vector<double> draws;  // forced, in turn
    std::string expected;       // after the first step
    bool hidden = false;        // made hidden by its firer
};

// The first step takes the start again where the firing code left the shot
// and moves nothing. The polar MG turns by a whole -10 to 10 degrees whatever
// the gun's spread and cuts its range to 0.8 to 1 of the gun's, faces its
// flight and leaves its visibility be; the frostbite takes its place in the
// volley's fan (the gap and the half-width rounded; a lone shard keeps its
// aim and the fan's values 0), faces it and shows, then cuts its speed to 0.7
// to 1 and its range to 0.5 to 1.1 (a shard may fly past the gun's range);
// the icy, in the open, only faces its
// flight and shows, drawing nothing. From the second step on each flies its
// new speed along its new direction.
TEST(BulletsFrost, TheFirstStepTurnsFansAndCutsEachShotAsItsGunDoesAndMovesNothing) {
    constexpr double kAim = 40;
    // In the order the shots step: the frostbite's, the icy's, the polar MG's,
    // each object's in the order they were made.
    const std::vector<FirstCase> cases = {
        {"a lone frostbite shard, speed 0.75, range 0.6", kFrostbite, 1, 20, 1, {0.75, 0.6},
         "dir 40 angle 220 visible 1 speed 3 range 72 fan 0 0 0 draws [0.7 1][0.5 1.1]"},
        {"frostbite shard 1 of 3 over 20", kFrostbite, 3, 20, 1, {1, 1.1},
         "dir 30 angle 210 visible 1 speed 4 range 132 fan 10 10 30 draws "
         "[0.7 1][0.5 1.1]"},
        {"frostbite shard 2 of 3 over 20", kFrostbite, 3, 20, 2, {1, 1},
         "dir 40 angle 220 visible 1 speed 4 range 120 fan 10 10 30 draws "
         "[0.7 1][0.5 1.1]"},
        {"frostbite shard 3 of 3 over 20", kFrostbite, 3, 20, 3, {0.7, 0.5},
         "dir 50 angle 230 visible 1 speed 2.8 range 60 fan 10 10 30 draws "
         "[0.7 1][0.5 1.1]"},
        {"frostbite shard 4 of 4 over 26", kFrostbite, 4, 26, 4, {1, 1},
         "dir 54 angle 234 visible 1 speed 4 range 120 fan 9 13 27 draws "
         "[0.7 1][0.5 1.1]"},
        {"an icy shot in the open", kIcy, 1, 20, 1, {},
         "dir 40 angle 220 visible 1 speed 4 range 120 fan unset unset unset draws none"},
        {"polar MG turned 7, range 0.9", kPolar, 1, 0, 1, {7, 0.9},
         "dir 47 angle 227 visible 1 speed 4 range 108 fan unset unset unset draws "
         "[-10 10][0.8 1]"},
        {"polar MG turned -10 with a spread of 30, range 0.8", kPolar, 1, 30, 1, {-10, 0.8},
         "dir 30 angle 210 visible 1 speed 4 range 96 fan unset unset unset draws "
         "[-10 10][0.8 1]"},
        {"a polar MG made hidden", kPolar, 1, 0, 1, {0, 1},
         "dir 40 angle 220 visible 0 speed 4 range 120 fan unset unset unset draws [-10 10][0.8 1]", true},
    };
    FrostRun run;
    std::vector<double> ids;
    auto told = [](CInstance* b) {
        return "dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " visible " + V(b, var::visible) +
               " speed " + R(Get(b, var::bullet_speed)) + " range " + R(Get(b, var::bullet_distance)) + " fan " +
               V(b, var::angle_gap) + " " + V(b, var::angle_half) + " " + V(b, var::half_dir) + " draws " +
               g_draws.CallsOf(b->id);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceFrostDraws();
            for (const FirstCase& k : cases) {
                bullettest::Gun g = Gun(4, 120, kAim);
                g.count = k.count;
                g.spread = k.spread;
                g.number = k.number;
                g_draws.forced.insert(g_draws.forced.end(), k.draws.begin(), k.draws.end());
                ids.push_back(bullettest::Fire(run.PlayerIn(0), k.object, 100, 100, g));
                if (k.hidden) Set(bullettest::Find(ids.back()), var::visible, 0);
                // The firing code may move it after its Create: the start follows.
                Set(bullettest::Find(ids.back()), var::x, 120);
                Set(bullettest::Find(ids.back()), var::y, 200);
            }
        }
        if (frame != 5 && frame != 6) return;
        for (size_t k = 0; k < cases.size(); ++k) {
            CInstance* b = bullettest::Find(ids[k]);
            const double dir = Get(b, var::bullet_dir) * M_PI / 180, speed = Get(b, var::bullet_speed);
            const double flown = frame == 5 ? 0 : speed;
            const bool along = Moved(Get(b, var::x) - 120) == Moved(flown * std::cos(dir)) &&
                               Moved(Get(b, var::y) - 200) == Moved(-flown * std::sin(dir));
            run.harness.Report(std::to_string(frame - 4) + ": " + cases[k].name + ": " +
                               (frame == 5 ? told(b) + " first " + V(b, var::first_time) + " start " +
                                                 V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " "
                                           : std::string()) +
                               (along ? (frame == 5 ? "unmoved" : "flown its speed along its way")
                                      : "moved " + framebullet::MovedFrom(b, 120, 200)));
        }
        if (frame == 6) SweepAll(c);
    };
    std::string expected;
    for (const FirstCase& k : cases)
        expected += std::string("1: ") + k.name + ": " + k.expected + " first 0 start 120 200 unmoved\n";
    for (const FirstCase& k : cases) expected += std::string("2: ") + k.name + ": flown its speed along its way\n";
    EXPECT_EQ(run.Run(7), expected);
}

// On a seeded generator, the engine's draws turn polar MG shots fired alike by
// every whole degree from -10 to 10 and nothing else, facing their flight,
// their ranges from 0.8 up to 1 of the gun's (120: 96 to 120) and spread over
// it; frostbite shards fired alike keep their fan's direction and take speeds
// from 0.7 up to 1 of the gun's (4: 2.8 to 4) and ranges from 0.5 up to 1.1
// (120: 60 to 132), some reaching past the gun's range.
TEST(BulletsFrost, OnASeededGeneratorTurnsAndSharesOfSpeedAndRangeLieWithinTheirBoundsAndSpreadOverThem) {
    constexpr int32_t kEach = 300;
    constexpr double kAim = 30;
    FrostRun run;
    run.harness.SetSeed(134);
    std::vector<double> polar, shards;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4)
            for (int32_t k = 0; k < kEach; ++k) {
                polar.push_back(bullettest::Fire(p, kPolar, 100, 100, Gun(4, 120, kAim)));
                shards.push_back(bullettest::Fire(p, kFrostbite, 100, 100, Gun(4, 120, kAim)));
            }
        if (frame != 5) return;
        const framebullet::TurnTally turns(polar, kAim, 10);
        int32_t outside = 0;
        double lo = 1e9, hi = 0;
        std::set<double> ranges;
        for (double id : polar) {
            const double r = Get(bullettest::Find(id), var::bullet_distance);
            if (r < 96 || r >= 120) ++outside;
            lo = std::min(lo, r);
            hi = std::max(hi, r);
            ranges.insert(r);
        }
        run.harness.Report("polar MG: " + turns.Counts() + ", turns seen" + turns.Seen() + "; ranges outside " +
                           std::to_string(outside) + ", apart " + (ranges.size() > 250 ? "yes" : "no") +
                           ", both ends " + (lo < 97 && hi > 119 ? "yes" : "no"));
        int32_t off = 0, slowOut = 0, rangeOut = 0, past = 0;
        double slowest = 9, fastest = 0, shortest = 1e9, longest = 0;
        for (double id : shards) {
            CInstance* b = bullettest::Find(id);
            const double s = Get(b, var::bullet_speed), r = Get(b, var::bullet_distance);
            if (!script::Eq(Get(b, var::bullet_dir), kAim)) ++off;
            if (s < 2.8 || s >= 4) ++slowOut;
            if (r < 60 || r >= 132) ++rangeOut;
            if (r > 120) ++past;
            slowest = std::min(slowest, s);
            fastest = std::max(fastest, s);
            shortest = std::min(shortest, r);
            longest = std::max(longest, r);
        }
        run.harness.Report("frostbite: turned " + std::to_string(off) + ", speeds outside " + std::to_string(slowOut) +
                           ", ranges outside " + std::to_string(rangeOut) + ", both ends of each " +
                           (slowest < 2.9 && fastest > 3.9 && shortest < 62 && longest > 130 ? "yes" : "no") +
                           ", past the gun's range " + (past > 0 ? "some" : "none"));
        SweepAll(c);
    };
    EXPECT_EQ(run.Run(6),
              "polar MG: outside 0, fractional 0, angle off 0, turns seen -10 -9 -8 -7 -6 -5 -4 -3 -2 -1 0 1 2 3 4 5 6 "
              "7 8 9 10; ranges outside 0, apart yes, both ends yes\n"
              "frostbite: turned 0, speeds outside 0, ranges outside 0, both ends of each yes, past the gun's range "
              "some\n");
}

// ---------------------------------------------------------------------------
// What a part meets, in order, and what each end leaves

// A scene a shot flies into from (150, 150) at 4 a step along +x, its first
// step keeping its aim, speed and range; what the case reports is what the
// shot did and made, where it is once the scene is done and what the scene
// shows then.
struct Scene {
    std::string name;
    int32_t object;
    double range;
    std::vector<double> draws;  // forced after those that keep the aim
    framebullet::Build build;
    std::string expected;
};

// Each part tests the targets (the nearest enemy, static enemy and boss),
// then the level, then the range. A target ends every shot with four ice
// splinters on its point: an enemy or static enemy frozen before its hit rule
// and hurt back toward the shot's start (the icy: back against its flight), a
// boss hurt when it can be and never frozen, one that takes no damage or is
// dead only heard with the environment sound. A wall ends the frostbite and
// the polar MG with the environment sound and the splinters; it bounces the
// icy, which leaves its bounce 3 pixels ahead and plays its bounce sound at
// priority 10, and flies on. The frostbite and the polar MG end only strictly
// past their range, with splinters, two or three puffs of ice smoke and then
// the environment sound; the icy ends on reaching it (within the epsilon),
// the sound first.
TEST(BulletsFrost, EachPartTestsTargetsThenWallsThenRangeAndEveryEndBurstsIntoIce) {
    using namespace framebullet;
    const std::string hit = "sound=528 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=529 priority=12 loop=0 pitch=-1\n";
    const std::string frozen = "  freeze_time at the call=180\n";
    const std::string gone = "shot gone\n";
    const std::string twoPuffs = Puffs(2);
    const std::vector<double> two = {2, 3094, 0.15, 3093, 0.25};
    const std::string puffsLeft = "smoke sprite 3094 speed 0.15\nsmoke sprite 3093 speed 0.25\n";
    const std::string stillAt154 = "after one step at 154 150 distance 4\n";
    // From the enemy at (156, 153) back to the start (150, 150).
    const std::string back = N(std::atan2(3.0, -6.0) * 180 / M_PI);
    const std::string bounce = "made bounce ahead 3.000 0.000 depth -154.000\nsound=526 priority=10 loop=0 pitch=-1\n";
    auto offTheLine = [](bool statics) {
        return [statics](CInstance* c, Names& n, Shows&) {
            const double e = statics ? StaticEnemy(c, 156, 153, 3, 0) : Enemy(c, 156, 153, 5, 0);
            n.of[int32_t(e)] = statics ? "static" : "enemy";
        };
    };
    auto boss = [](double lives, double canTakeDamage) {
        return [=](CInstance* c, Names& n, Shows& s) {
            const double b = Boss(c, 152, 142, lives, canTakeDamage);
            n.of[int32_t(b)] = "boss";
            s.push_back(
                [b] { return "boss lives " + V(b, var::boss_lives) + " freeze_time " + V(b, var::freeze_time); });
        };
    };
    auto deadBeforeWall = [](CInstance* c, Names& n, Shows& s) {
        const double e = Enemy(c, 152, 150, 0, 0);
        n.of[int32_t(e)] = "enemy";
        s.push_back(ShowOf(e, var::freeze_time));
        Made(c, object::kWall, 154, 142);
    };
    std::vector<Scene> scenes;
    for (const Shot& shot : kShots) {
        const bool icy = shot.object == kIcy;
        const std::string dir = icy ? "180" : back;
        const std::string name = std::string(shot.name) + ": ";
        // At a wall the icy draws its turn first.
        const std::vector<double> wall = icy ? std::vector<double>{0} : two;
        const std::string rangeEnd =
            (icy ? env + Splinters() + twoPuffs : Splinters() + twoPuffs + env) + gone + puffsLeft;
        // The icy at a wall block from x 154, met in its first part at 152:
        // turned back along 180 (its draw 0), the leg of 2 closed there, it
        // flies out of the block again.
        const std::string bounced = bounce + "after one step at 150 150 distance 4\nshot at 146 150 dir 180 distance 8 "
                                             "dist_bounce 2 start 152 150 angle 360\nbounce x=155 y=150 "
                                             "depth=-154 delta_image_speed=0.2 image_angle=270\n";
        const std::vector<Scene> own = {
            {name + "an enemy", shot.object, 200, two, offTheLine(false),
             hit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=" + dir + " alarm=0 by=shooter\n" +
                 frozen + Splinters() + gone},
            {name + "a static enemy", shot.object, 200, two, offTheLine(true),
             hit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=" + dir + " alarm=0 by=shooter\n" + frozen +
                 Splinters() + gone},
            {name + "a boss that can be hurt", shot.object, 200, two, boss(3, 1),
             "HitBoss target=boss damage=1.5 by=shooter\n" + hit + Splinters() + gone +
                 "boss lives 1.5 freeze_time unset\n"},
            {name + "a boss that takes no damage", shot.object, 200, two, boss(3, 0),
             env + Splinters() + gone + "boss lives 3 freeze_time unset\n"},
            {name + "a boss out of lives", shot.object, 200, two, boss(0, 1),
             env + Splinters() + gone + "boss lives 0 freeze_time unset\n"},
            {name + "an enemy and a wall in one part", shot.object, 200, two, EnemyAndWall(154),
             hit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=" + dir + " alarm=0 by=shooter\n" +
                 frozen + Splinters() + gone},
            {name + "a wall", shot.object, 200, wall, WallAt(154), icy ? bounced : env + Splinters() + gone},
            {name + "a dead enemy before a wall", shot.object, 200, wall, deadBeforeWall,
             (icy ? bounced : env + Splinters() + gone) + "freeze_time 0\n"},
            {name + "a prop", shot.object, 200, wall, PropAt(154, 142),
             (icy ? bounced : env + Splinters() + gone) + "prop gone, destroyed toward 0 for shooter\n"},
            {name + "the range end", shot.object, 3, two, Nothing, rangeEnd},
            {name + "the range reached exactly", shot.object, 4, two, Nothing,
             (icy ? "" : stillAt154) + rangeEnd},
            {name + "the range missed by less than the epsilon", shot.object, 4.000005, two, Nothing,
             (icy ? "" : stillAt154) + rangeEnd},
            {name + "the range missed by more than the epsilon", shot.object, 4.0001, two, Nothing,
             stillAt154 + rangeEnd},
        };
        scenes.insert(scenes.end(), own.begin(), own.end());
    }
    FrostRun run;
    SceneTable<Scene> table{run, scenes, {kFrostbite, kIcy, kPolar, kBounce, kIcePart, kSmoke}};
    table.flying = [](double id) { return Flown(id); };
    WatchFreezeAtHits(run);
    WatchHits(run, table.stage.names, {kHitSound, kEndSound, kBounceSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run, kFrostbite);
            NotePropEnds();
            ForceFrostDraws();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_creations.bullet = s.object;
                g_creations.made.clear();
                g_draws.forced = KeptAim(s.object);
                g_draws.forced.insert(g_draws.forced.end(), s.draws.begin(), s.draws.end());
                return bullettest::Fire(run.PlayerIn(0), s.object, 150, 150, Gun(4, s.range));
            },
            [](double id) {
                std::string text;
                for (const Creation& m : g_creations.made) {
                    CInstance* i = bullettest::Find(m.id);
                    if (m.object == kSmoke && i)
                        text += "smoke sprite " + V(i, var::sprite_index) + " speed " + V(i, var::smoke_spd) + "\n";
                }
                CInstance* b = bullettest::Find(id);
                const std::string shot =
                    b ? "shot at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " + V(b, var::bullet_dir) +
                            " distance " + R(Get(b, var::distance)) + " dist_bounce " + V(b, var::dist_bounce) +
                            " start " + V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " angle " +
                            V(b, var::image_angle) + "\n"
                      : "shot gone\n";
                return Lines(shot + Live(kBounce, "bounce", {&var::delta_image_speed, &var::image_angle}) + text);
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// The freeze

struct FreezeCase {
    const char* name;
    bool statics;
    double canTakeDamage;  // NAN: left as the target has it
    double before;         // its freeze_time before the shot
    double gameSpeed;      // at the shot's Create
    double atTheCall;      // the freeze the hit rule finds
};

// Every frost shot writes its freeze into the target before its hit rule is
// called, so the rule finds it frozen: an enemy only while its
// can_take_damage is 1 (within the epsilon), a static enemy whatever it has;
// the freeze replaces what the target had left, and is the shot's own, taken
// at its Create. An enemy that is not frozen is still hurt.
TEST(BulletsFrost, EachShotFreezesBeforeTheHitRuleEnemiesThatTakeDamageAndEveryStaticEnemy) {
    const FreezeCase cases[] = {
        {"an enemy that takes damage", false, 1, 0, 60, 180},
        {"an enemy that takes damage, within the epsilon", false, 1.000005, 0, 60, 180},
        {"an enemy that takes no damage", false, 0, 0, 60, 0},
        {"an enemy that takes no damage, frozen a while", false, 0, 25, 60, 25},
        {"an enemy of can_take_damage 2", false, 2, 0, 60, 0},
        {"an enemy already frozen: replaced, not added", false, 1, 50, 60, 180},
        {"an enemy frozen longer: cut back to the shot's", false, 1, 500, 60, 180},
        {"an enemy, the shot made at game speed 30", false, 1, 0, 30, 90},
        {"a static enemy", true, NAN, 0, 60, 180},
        {"a static enemy with can_take_damage 0", true, 0, 0, 60, 180},
        {"a static enemy already frozen", true, NAN, 50, 60, 180},
    };
    constexpr int32_t kEach = 4;
    const int32_t total = int32_t(std::size(cases));
    FrostRun run;
    double target = -1;
    for (int32_t row : {game::row::HitEnemy, game::row::HitStaticEnemy})
        run.harness.WatchScript(row, [&run, row](CInstance*, CInstance*, int n, ScriptValue** a) {
            if (n > 0)
                run.harness.Report(std::string(row == game::row::HitEnemy ? "HitEnemy" : "HitStaticEnemy") +
                                   " finds freeze_time " + V(ScriptValue_ToReal(*a[0]), var::freeze_time));
        });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / kEach, phase = (frame - 4) % kEach;
        if (frame == 4) ForceFrostDraws();
        if (frame < 4 || k >= total * int32_t(std::size(kShots))) return;
        const Shot& shot = kShots[k / total];
        const FreezeCase& fc = cases[k % total];
        if (phase == 0) {
            run.harness.Report(std::string(shot.name) + ", " + fc.name + ":");
            g_draws.forced = KeptAim(shot.object);
            const double speed = GetGlobal(var::qf_speed);
            SetGlobal(var::qf_speed, fc.gameSpeed);
            bullettest::Fire(run.PlayerIn(0), shot.object, 150, 150, Gun(4, 200));
            SetGlobal(var::qf_speed, speed);
            // Made after the shot, the target steps after it: the shot's
            // second step, which hits, comes before the target counts its
            // freeze down.
            target = fc.statics ? framebullet::StaticEnemy(c, 156, 150, 3, 0) : framebullet::Enemy(c, 156, 150, 5, 0);
            CInstance* t = bullettest::Find(target);
            if (!std::isnan(fc.canTakeDamage)) Set(t, var::can_take_damage, fc.canTakeDamage);
        } else if (phase == 1) {
            Set(bullettest::Find(target), var::freeze_time, fc.before);
        } else if (phase == kEach - 1) {
            SweepAll(c);
            Sweep(c, {object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Shot& shot : kShots)
        for (const FreezeCase& fc : cases)
            expected += std::string(shot.name) + ", " + fc.name + ":\n" + (fc.statics ? "HitStaticEnemy" : "HitEnemy") +
                        " finds freeze_time " + N(fc.atTheCall) + "\n";
    EXPECT_EQ(run.Run(4 + kEach * total * int32_t(std::size(kShots))), expected);
}

// ---------------------------------------------------------------------------
// Made inside a target or a wall

// A shot made inside an enemy, a static enemy, a boss or a wall meets nothing
// in its first step; in its second (speed 0: one part of 0) it meets them
// where it stands. The frostbite and the polar MG are not turned out of a wall
// they were made in and end there, breaking a prop only then; the icy is
// turned out of it from the block's centre, with no draw, no bounce and no
// sound, breaking a prop there at once toward the way it was fired, and in its
// second step meets the block it still touches: a new contact, with its
// bounce and sound.
TEST(BulletsFrost, AShotMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::string hit = "sound=528 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=529 priority=12 loop=0 pitch=-1\n";
    const std::string frozen = "  freeze_time at the call=180\n";
    std::vector<Scene> cases;
    for (const Shot& shot : kShots) {
        const bool icy = shot.object == kIcy;
        const std::string name = std::string(shot.name) + ": ";
        // Made at (150, 150) in a block from (144, 142): from its centre
        // (152, 150) the way out is 180.
        const std::string inTheWall =
            icy ? "made bounce ahead -3.000 0.000 depth -154.000\nsound=526 priority=10 loop=0 pitch=-1\nshot at 150 "
                  "150 dir 180 take_hit 1\nbounce x=147 y=150 depth=-154 delta_image_speed=0.2 image_angle=270\n"
                : env + Splinters() + "shot gone\n";
        const std::vector<Scene> own = {
            {name + "an enemy in a wall", shot.object, 200, {}, InEnemyInAWall,
             hit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=" + (icy ? "360" : "0") +
                 " alarm=0 by=shooter\n" + frozen + Splinters() + "shot gone\n"},
            {name + "a static enemy", shot.object, 200, {}, InStaticEnemy,
             hit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=" + (icy ? "180" : "0") +
                 " alarm=0 by=shooter\n" + frozen + Splinters() + "shot gone\n"},
            {name + "a boss", shot.object, 200, {}, InBoss(),
             "HitBoss target=boss damage=1.5 by=shooter\n" + hit + Splinters() + "shot gone\n"},
            {name + "a wall", shot.object, 200, {0}, InWall, inTheWall},
            {name + "a prop", shot.object, 200, {0}, PropAt(144, 142),
             (icy ? "shot at 150 150 dir 180 take_hit 0\n" : env + Splinters() + "shot gone\n") +
                 "prop gone, destroyed toward 0 for shooter\n"},
        };
        cases.insert(cases.end(), own.begin(), own.end());
    }
    FrostRun run;
    SceneTable<Scene> table{run, cases, {kFrostbite, kIcy, kPolar, kBounce, kIcePart, kSmoke}, 3, NAN};
    WatchFreezeAtHits(run);
    WatchHits(run, table.stage.names, {kHitSound, kEndSound, kBounceSound});
    table.first = [](double id) {
        return "first step: shot at " + R(Get(bullettest::Find(id), var::x)) + " " +
               R(Get(bullettest::Find(id), var::y)) + " dir " + V(id, var::bullet_dir) + " visible " +
               V(id, var::visible) + ", props " + std::to_string(gameharness::LiveInstances(object::kProp).size());
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run, kFrostbite);
            NotePropEnds();
            ForceFrostDraws();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_creations.bullet = s.object;
                g_draws.forced = KeptAim(s.object);
                g_draws.forced.insert(g_draws.forced.end(), s.draws.begin(), s.draws.end());
                return bullettest::Fire(run.PlayerIn(0), s.object, 150, 150, Gun(0, 200));
            },
            [](double id) {
                CInstance* b = bullettest::Find(id);
                return Lines((b ? "shot at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " +
                                      V(b, var::bullet_dir) + " take_hit " + V(b, var::take_hit) + "\n"
                                : std::string("shot gone\n")) +
                             Live(kBounce, "bounce", {&var::delta_image_speed, &var::image_angle}));
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected([](const Scene& s) {
        // The icy is turned out of the wall (and of the enemy's in it) and
        // breaks a prop it was made in at once, toward the way it was fired.
        const bool icy = s.object == kIcy, prop = s.name.find("prop") != std::string::npos;
        const bool out = icy && (s.name.find("wall") != std::string::npos || prop);
        return "first step: shot at 150 150 dir " + std::string(out ? "180" : "0") + " visible 1, props " +
               (prop && !icy ? "1" : "0") + "\n";
    }));
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament a frost shot hurts only a player in the move state who is
// not invincible, and nobody while it still touches its shooter, then bursts
// into splinters; a player is never frozen, and enemies on its line are
// passed and not frozen either. The polar MG's damage is rounded up to whole
// points, the others' is as it is; the frostbite and the polar MG hit back
// toward their start, the icy back against its flight. A shot that hurts
// nobody ends past its range (the icy on reaching it) with smoke.
TEST(BulletsFrost, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerAndFreezesNobody) {
    using framebullet::DuelCase;
    std::string got, expected;
    for (const Shot& shot : kShots) {
        const bool polar = shot.object == kPolar, icy = shot.object == kIcy;
        const std::vector<DuelCase> cases = framebullet::DuelCases(
            {
                {"a player moving", 158, 150, 289, 0, 1.5, false, false, false, polar ? 2.0 : 1.5},
                {"a player above the line, damage 0.35", 158, 146, 289, 0, 0.35, false, false, false,
                 polar ? 1.0 : 0.35},
            },
            true);
        FrostRun run;
        const framebullet::Duel duel(run);
        Names names;
        framebullet::WatchHits(run, names, {kHitSound, kEndSound});
        double id = -1;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) {
                framebullet::NoteCreations(run, shot.object, {{kIcePart, "ice part"}, {kSmoke, "smoke"}}, false);
                ForceFrostDraws();
            }
            duel.Play(
                frame, c, names, cases,
                [&](const DuelCase& d) {
                    Set(duel.Target(), var::freeze_time, 0);
                    g_draws.forced = KeptAim(shot.object);
                    g_draws.forced.insert(g_draws.forced.end(), {2, 3093, 0.2, 3094, 0.3});
                    id = duel.Fire(c, names, d, shot.object, Gun(10, 9));
                },
                [&] {
                    std::map<std::string, int32_t> made;
                    for (const framebullet::Creation& m : framebullet::g_creations.made)
                        ++made[framebullet::g_creations.What(m.object)];
                    framebullet::g_creations.made.clear();
                    std::string text = "shot " + framebullet::Flown(id) + "; made";
                    for (auto [what, n] : made) text += " " + std::to_string(n) + " " + what;
                    text += "; the target's freeze_time " + V(duel.Target(), var::freeze_time);
                    for (auto [who, name] : names.of)
                        if (name == "enemy") text += ", the enemy's " + V(who, var::freeze_time);
                    return text;
                },
                {kFrostbite, kIcy, kPolar, kIcePart, kSmoke});
        };
        got += std::string(shot.name) + ":\n" + run.Run(4 + 4 * int32_t(cases.size()));
        expected += std::string(shot.name) + ":\n" +
                    framebullet::DuelText(
                        cases,
                        [&](const DuelCase& d) {
                            return "sound=528 priority=12 loop=0 pitch=-1\n" +
                                   framebullet::HitPlayerLine(d, 2, icy ? "180" : "") +
                                   "shot gone; made 4 ice part; the target's freeze_time 0\n";
                        },
                        [&](const DuelCase& d) {
                            return "sound=529 priority=12 loop=0 pitch=-1\nshot gone; made 4 ice part 2 smoke; the "
                                   "target's freeze_time 0" +
                                   std::string(d.enemyOnTheLine ? ", the enemy's 0" : "") + "\n";
                        });
    }
    EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------------------
// A hidden door

// A shot that meets a hidden door that may show shows it, and ends there or,
// the icy, bounces: the frostbite plays its environment sound before the door
// shows, the polar MG after it; the icy's bounce sound comes once it has shown.
TEST(BulletsFrost, AtAHiddenDoorTheFrostbiteIsHeardBeforeTheDoorShowsThePolarMgAndTheIcyAfter) {
    constexpr int32_t kEach = 4;
    FrostRun run;
    double door = -1;
    framebullet::WatchSounds(run, {kEndSound, kBounceSound}, [&run, &door](double) {
        run.harness.Report("door hidden " + V(door, var::hidden));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / kEach, phase = (frame - 4) % kEach;
        if (frame == 4) ForceFrostDraws();
        if (frame < 4 || k >= int32_t(std::size(kShots))) return;
        if (phase == 0) {
            run.harness.Report(std::string(kShots[k].name) + ":");
            door = framebullet::Door(c, 154, 142, 1, 1);
            g_draws.forced = KeptAim(kShots[k].object);
            g_draws.forced.push_back(0);
            bullettest::Fire(run.PlayerIn(0), kShots[k].object, 150, 150, Gun(4, 200));
        } else if (phase == kEach - 1) {
            SweepAll(c);
            Sweep(c, {object::kDoor});
        }
    };
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(kShots))),
              "frostbite:\nsound=529 priority=12 loop=0 pitch=-1\ndoor hidden 1\n"
              "icy:\nsound=526 priority=10 loop=0 pitch=-1\ndoor hidden 0\n"
              "polar MG:\nsound=529 priority=12 loop=0 pitch=-1\ndoor hidden 0\n");
}

// ---------------------------------------------------------------------------
// The icy's bounces and legs

// An icy shot between two wall blocks bounces off each as often as it meets
// them, with no limit: at every new contact it leaves one bounce, plays the
// bounce sound and closes its leg (the straight flight since the last one
// goes into dist_bounce, the next leg starts there), turned from the block's
// centre by its draw; it never splits. Its range counts over all its legs:
// with 300, after legs of 58, 80, 80 and 80 it ends 2 pixels into its fifth,
// where the whole path reaches 300, with the environment sound and the ice
// burst with smoke. Each bounce sound is heard while the shot still flies the
// way it came in, its distance as the part before left it; each bounce has
// played out before the next.
TEST(BulletsFrost, AnIcyShotBouncesAsOftenAsItMeetsWallsAndEndsWhereItsPathOverAllLegsReachesItsRange) {
    FrostRun run;
    double id = -1;
    int32_t most = 0;
    auto at = [](CInstance* b) {
        return "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " + V(b, var::bullet_dir) +
               " dist_bounce " + R(Get(b, var::dist_bounce)) + " start " + V(b, var::dist_start_x) + " distance " +
               R(Get(b, var::distance));
    };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 2 || !self || self->id != int32_t(id)) return;
        const double sound = ScriptValue_ToReal(*a[0]);
        run.harness.Report(std::string(sound == kBounceSound ? "bounce sound " : "end sound ") +
                           N(ScriptValue_ToReal(*a[1])) + " " + at(self) + ", bounces alive " +
                           std::to_string(gameharness::LiveInstances(kBounce).size()));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceFrostDraws();
            g_draws.forced = {0, 0, 0, 0};
            Made(c, object::kWall, 160, 142);  // 160 to 175, its centre (168, 150)
            Made(c, object::kWall, 60, 142);   // 60 to 75, its centre (68, 150)
            id = bullettest::Fire(run.PlayerIn(0), kIcy, 100, 150, Gun(2, 300));
        }
        most = std::max(most, int32_t(gameharness::LiveInstances(kIcy).size()));
        if (frame > 4 && !bullettest::Find(id)) {
            run.harness.Report("icy shots at most " + std::to_string(most) + ", ice parts " +
                               std::to_string(gameharness::LiveInstances(kIcePart).size()) + ", draws " +
                               g_draws.CallsOf(id));
            SweepAll(c);
            Sweep(c, {object::kWall});
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(400),
              "bounce sound 10 at 158 150 dir 0 dist_bounce 58 start 158 distance 56, bounces alive 1\n"
              "bounce sound 10 at 78 150 dir 180 dist_bounce 138 start 78 distance 136, bounces alive 1\n"
              "bounce sound 10 at 158 150 dir 0 dist_bounce 218 start 158 distance 216, bounces alive 1\n"
              "bounce sound 10 at 78 150 dir 180 dist_bounce 298 start 78 distance 296, bounces alive 1\n"
              "end sound 12 at 80 150 dir 0 dist_bounce 298 start 78 distance 300, bounces alive 1\n"
              "icy shots at most 1, ice parts 4, draws [-10 10][-10 10][-10 10][-10 10]\n");
}

// A contact lasts while the shot is inside a wall and until the point 2
// pixels behind it is clear: an icy shot standing in a block (speed 0) gives
// one bounce, one bounce sound and one leg in all, but is turned from the
// block's centre by a fresh draw in every part.
TEST(BulletsFrost, AnIcyShotStayingInAWallBouncesOnceButDrawsAFreshTurnEveryPart) {
    FrostRun run;
    double id = -1;
    int32_t sounds = 0;
    framebullet::WatchSounds(run, {kBounceSound}, [&sounds](double) { ++sounds; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceFrostDraws();
            g_draws.forced = {3, -2, 7, 10};
            Made(c, object::kWall, 144, 142);  // its centre (152, 150)
            id = bullettest::Fire(run.PlayerIn(0), kIcy, 150, 150, Gun(0, 200));
        }
        if (frame >= 5 && frame <= 9) {
            CInstance* b = bullettest::Find(id);
            run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                               V(b, var::image_angle) + " take_hit " + V(b, var::take_hit) + " dist_bounce " +
                               V(b, var::dist_bounce) + " bounces " +
                               std::to_string(gameharness::LiveInstances(kBounce).size()) + " sounds " +
                               std::to_string(sounds) + " draws " + g_draws.CallsOf(id));
        }
        if (frame == 9) SweepAll(c);
    };
    // Its first step turns it out of the block with no draw; each later step
    // has one part of 0, inside.
    EXPECT_EQ(run.Run(10),
              "1: dir 180 angle 360 take_hit 0 dist_bounce 0 bounces 0 sounds 0 draws none\n"
              "sound=526 priority=10 loop=0 pitch=-1\n"
              "2: dir 183 angle 363 take_hit 1 dist_bounce 0 bounces 1 sounds 1 draws [-10 10]\n"
              "3: dir 178 angle 358 take_hit 1 dist_bounce 0 bounces 1 sounds 1 draws [-10 10][-10 10]\n"
              "4: dir 187 angle 367 take_hit 1 dist_bounce 0 bounces 1 sounds 1 draws [-10 10][-10 10][-10 10]\n"
              "5: dir 190 angle 370 take_hit 1 dist_bounce 0 bounces 1 sounds 1 draws "
              "[-10 10][-10 10][-10 10][-10 10]\n");
}

// ---------------------------------------------------------------------------
// The bounce effect, the pause

// The icy's bounce plays its four frames once at the 0.2 a step the shot gave
// it and is gone; a pause holds it.
TEST(BulletsFrost, TheBouncePlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    FrostRun run;
    EffectRounds rounds;
    const std::string got = rounds.Play(
        run,
        [](CInstance* c, CInstance* p) {
            Made(c, object::kWall, 154, 142);
            bullettest::Fire(p, kIcy, 150, 150, Gun(4, 12));  // bounces once, then ends past its range
        },
        {object::kWall, kIcy, kIcePart, kSmoke}, {{kBounce, "bounce"}}, " seen at ");
    EXPECT_EQ(got, EffectRounds::Text(" seen at ", {{"bounce", EffectRounds::Lived(0.2)}}));
}

// While the game is paused each frost shot keeps its place and its depth,
// held by the pause script; one made during the pause is set up (start,
// depth) only once it ends; then both fly a whole step of bullet_speed x
// dtr, at dtr 1 and at dtr 2.
TEST(BulletsFrost, APausedShotKeepsItsPlaceAndDepthAndOneMadeInThePauseIsSetUpAfterIt) {
    std::string got, expected;
    for (const Shot& shot : kShots) {
        FrostRun run;
        framebullet::PauseCases pause;
        // Both shots keep their aim, speed and range.
        pause.start = [&shot] {
            g_draws.forced = KeptAim(shot.object);
            const std::vector<double> again = KeptAim(shot.object);
            g_draws.forced.insert(g_draws.forced.end(), again.begin(), again.end());
        };
        got += std::string(shot.name) + ":\n" +
               pause.Play(
                   run, {kFrostbite, kIcy, kPolar},
                   [&](double x, double y) {
                       return bullettest::Fire(run.PlayerIn(0), shot.object, x, y,
                                               bullettest::Gun{.speed = 2, .dir = 270, .distance = 1000});
                   },
                   [](int32_t frame) {
                       if (frame == 4) ForceFrostDraws();
                   });
        expected += std::string(shot.name) + ":\n" + framebullet::PauseCases::HeldText(2);
    }
    EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------------------
// Real players' shots

// Each frost gun fired by a real player's move state at nothing: the
// frostbite's one press makes its three shards, fanned 10 degrees apart around
// the aim the firing code gave, each at its own 0.7 to 1 of the speed and 0.5
// to 1.1 of the range it was given; the icy's shot keeps its aim; the polar
// MG's turns by at most 10 degrees and keeps 0.8 to 1 of its range. Every shot
// flies, ends with its ice burst and smoke, and none is left.
TEST(BulletsFrost, ARealPlayersFrostShotsFanTurnAndCutTheirRangeAsTheirGunsDoAndEnd) {
    struct Played {
        const char* name;
        double weapon;
        int32_t object;
    };
    const Played guns[] = {{"frostbite", 37, kFrostbite}, {"icy", 38, kIcy}, {"polar MG", 39, kPolar}};
    constexpr int32_t kEach = 120;
    FrostRun run;
    struct Given {
        double dir, speed, range;
    };
    std::map<int32_t, Given> given;
    for (const Played& g : guns) {
        const int32_t step = g.object == kFrostbite ? game::event::o_bullet_frostbite_Step_0
                             : g.object == kIcy     ? game::event::o_bullet_icy_Step_0
                                                    : game::event::o_bullet_polar_mg_Step_0;
        run.harness.WatchEvent(step, [&given](CInstance* self, CInstance*) {
            if (script::Eq(Get(self, var::first_time), 1) && !given.count(self->id))
                given[self->id] = {Get(self, var::bullet_dir), Get(self, var::bullet_speed),
                                   Get(self, var::bullet_distance)};
        });
    }
    size_t parts = 0, smokes = 0;
    run.harness.WatchEvent(game::event::o_ice_soft_part_Create_0, [&](CInstance*, CInstance*) { ++parts; });
    run.harness.WatchEvent(game::event::o_smoke_Create_0, [&](CInstance*, CInstance*) { ++smokes; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        const int32_t k = (frame - 5) / kEach, phase = (frame - 5) % kEach;
        if (!p || frame < 5 || k >= int32_t(std::size(guns))) return;
        const Played& g = guns[k];
        if (phase == 0) {
            framebullet::ArmStanding(p, g.weapon);
            given.clear();
            parts = smokes = 0;
        }
        framebullet::HoldFire(p, phase == 0);
        if (phase == 3) {
            std::string text = std::string(g.name) + ":";
            for (int32_t id : gameharness::LiveInstances(g.object)) {
                CInstance* b = InstanceHash::Find(id);
                const Given& was = given[id];
                const double speed = Get(b, var::bullet_speed) / was.speed,
                             range = Get(b, var::bullet_distance) / was.range;
                const double lo = g.object == kFrostbite ? 0.5 : g.object == kPolar ? 0.8 : 1;
                const double hi = g.object == kFrostbite ? 1.1 : 1;
                const bool speedKept = g.object == kFrostbite ? speed >= 0.7 && speed < 1 : speed == 1;
                const bool rangeKept = g.object == kIcy ? range == 1 : range >= lo && range < hi;
                text += " [turned " + N(Get(b, var::bullet_dir) - was.dir) + ", speed " +
                        (speedKept ? "in its share" : N(speed)) + ", range " + (rangeKept ? "in its share" : N(range)) +
                        "]";
            }
            run.harness.Report(text);
        }
        if (phase == kEach - 1) {
            run.harness.Report(std::string(g.name) + " shots left " +
                               std::to_string(gameharness::LiveInstances(g.object).size()) + ", ice parts " +
                               std::to_string(parts) + ", smoke " + (smokes > 0 ? "some" : "none"));
            SweepAll(c);
        }
    };
    const std::string got = run.Run(5 + kEach * int32_t(std::size(guns)));
    // The polar MG's turn is its own draw: within 10 either way.
    const size_t turned = got.find("polar MG: [turned ");
    ASSERT_NE(turned, std::string::npos) << got;
    const double turn = std::stod(got.substr(turned + 18));
    EXPECT_TRUE(turn >= -10 && turn <= 10 && turn == std::round(turn)) << got;
    std::string expected =
        "frostbite: [turned -10, speed in its share, range in its share] [turned 0, speed in its share, range in its "
        "share] [turned 10, speed in its share, range in its share]\n"
        "frostbite shots left 0, ice parts 12, smoke some\n"
        "icy: [turned 0, speed in its share, range in its share]\n"
        "icy shots left 0, ice parts 4, smoke some\n"
        "polar MG: [turned " +
        N(turn) + ", speed in its share, range in its share]\npolar MG shots left 0, ice parts 4, smoke some\n";
    EXPECT_EQ(got, expected);
}

}  // namespace bullets_frost
