// Bullets: the plasma gun's shot and its sparks. The Create, the first step's
// way out of a wall, the flight in parts, what a part meets and in which order,
// bosses it cannot hurt, tournament hits, bounces, a long contact, the splits
// and the range they share, the sparks' life, the effects, the pause, the frame
// time, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_plasma {

using namespace framebullet::shorthand;

constexpr int32_t kPlasma = game::object::o_bullet_plasma_gun;
constexpr int32_t kGround = game::object::o_bullet_plasma_gun_hit_ground;
constexpr int32_t kWallFx = game::object::o_bullet_plasma_gun_hit_wall;
constexpr int32_t kParticle = game::object::o_bullet_plasma_gun_particle;
constexpr int32_t kEnemy = enemytest::kEnemy;
constexpr double kHitSound = game::sound::snd_plasma_gun_hit, kEndSound = game::sound::snd_plasma_gun_wall,
                 kBounceSound = game::sound::snd_plasma_gun_bounce;
constexpr double kSparks[] = {5278, 5279};  // the sparks' two sprites
constexpr double kPlasmaGun = 30;           // the weapon's id

using PlasmaRun =
    framebullet::BulletRun<game::event::o_bullet_plasma_gun_Step_0, game::event::o_bullet_plasma_gun_particle_Step_0>;

// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {.spread = 4,
                              .count = 3,
                              .number = 2,
                              .knockoff = 1.6,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 0.7,
                              .hitpoints = 1.5,
                              .sound = kHitSound,
                              .environmentSound = kEndSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

inline std::string Bullet(double id) { return framebullet::Flown(id, true); }

// The wall and ground effects alive now, each with its place, depth,
// animation speed and angle.
inline std::string Effects() { return framebullet::Effects({{kWallFx, "wall effect"}, {kGround, "ground effect"}}); }

// The plasma gun's irandom_range draws: each noted with the bullet that drew
// it, answered in turn from g_draws.forced, 0 once they are used up;
// everyone else's draws are the engine's.
inline void ForceTurns() { framebullet::ForceDrawsOf({kPlasma}, {framebullet::kIrandomRange}, true); }
// The draws of one bullet so far, in turn, as "[lo hi]".
inline std::string TurnsOf(double id) { return framebullet::g_draws.CallsOf(id); }

// What the shots of a run do, as it happens, told by who does it: every hit
// rule's call, every sound of the gun's three (by the instance that plays
// it), and every object a plasma bullet makes, with its place from the
// bullet's and its depth. A split is named "split 1", "split 2"... as it is
// made.
struct Watch : framebullet::WhoWatch {
    int32_t splits = 0;
    bool tellSparks = true;
    explicit Watch(bullettest::BulletRun& r) : WhoWatch(r, {kHitSound, kEndSound, kBounceSound}) {}
    Watch(bullettest::BulletRun& r, Names& n) : WhoWatch(r, n, {kHitSound, kEndSound, kBounceSound}) {}
    // From the run's first frames on: what the bullets make is told.
    void Start() {
        WhoWatch::Start(
            kPlasma, {{kGround, "ground effect"}, {kWallFx, "wall effect"}, {kParticle, "spark"}, {kPlasma, "plasma"}},
            [this](const framebullet::Creation& c) {
                if (c.object == kPlasma) names.of[int32_t(c.id)] = "split " + std::to_string(++splits);
                return c.object != kParticle || tellSparks;
            });
    }
    // A case's start: nobody named but the shooter.
    void Clear(CInstance* shooter) {
        WhoWatch::Clear(shooter);
        splits = 0;
    }
};

inline void SweepAll(CInstance* c) { framebullet::SweepScene(c, {kPlasma, kParticle, kWallFx, kGround}); }

// ---------------------------------------------------------------------------
// The Create

// A new plasma shot holds the shot's defaults, then its range's start where
// it was made, no legs yet, hidden, animating at 0.3, no contact, free to
// split and not split yet; it sets no hit flag.
TEST(BulletsPlasma, TheCreateSetsItsValuesInOrderAndStartsTheRangeWhereTheShotIsMade) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::dist_bounce, &var::visible,
         &var::delta_image_speed, &var::take_hit, &var::can_clone, &var::clone, &var::hit_once, &var::coll_obj});
    PlasmaRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kPlasma, [&](CInstance* b) {
            return framebullet::Fields(b, fields) + " delta_alarm[11]=" + V(b, var::delta_alarm, 11);
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " dist_bounce=0 visible=0 delta_image_speed=0.3 take_hit=0 can_clone=1 clone=0 hit_once=unset "
                         "coll_obj=unset delta_alarm[11]=0";
              }));
}

// ---------------------------------------------------------------------------
// The first step

// The first step takes the start again where the firing code left the shot
// and turns it to face its flight; inside a wall block it first turns to point
// from the block's centre to itself, with no draw, and a breakable there breaks
// toward the way the shot was fired, for its shooter. It moves nothing, hits
// nothing, makes nothing and sounds nothing; from its second step on it flies,
// and then meets what it was made in.
TEST(BulletsPlasma, TheFirstStepTurnsAShotOutOfASpawnWallWithNoDrawAndBreaksABreakableThere) {
    using framebullet::AwayFrom;
    const framebullet::SpawnCase cases[] = {
        framebullet::kSpawnInTheOpen,
        {"inside a wall, off its centre", 30, [](CInstance* c, Names&) { Made(c, object::kWall, 144, 140); },
         AwayFrom(152, 148, 150, 150), false},
        {"inside a wall, below its centre", 0, [](CInstance* c, Names&) { Made(c, object::kWall, 142, 136); },
         AwayFrom(150, 144, 150, 150), false},
        framebullet::kSpawnInABreakable,
        {"inside an enemy in a wall", 0,
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 144, 140);
         },
         AwayFrom(152, 148, 150, 150), true},
    };
    PlasmaRun run;
    Watch watch(run);
    framebullet::SpawnTable table{run, cases, watch.names};
    const std::string got = table.Play(
        [&](int32_t frame) {
            if (frame != 4) return;
            ForceTurns();
            watch.Start();
            framebullet::NotePropEnds();
        },
        [&](double dir) {
            watch.splits = 0;
            return bullettest::Fire(run.PlayerIn(0), kPlasma, 100, 100, Shot(2, 1000, dir));
        },
        TurnsOf, SweepAll);
    // The second step: the enemy is met where the shot was made, hit back
    // against its new direction.
    EXPECT_EQ(got, table.Text("none", [](const framebullet::SpawnCase& k) {
        return "enemy: sound=493 priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 "
               "dir=" +
               N(double(float(k.turned)) + 180) + " alarm=0 by=shooter\n";
    }));
}

// ---------------------------------------------------------------------------
// Flight in parts

// A step flies bullet_speed x dtr in parts of at most 2 pixels (the last one
// the rest, 0 when the distance is a multiple of 2, so its tests repeat where
// the part before left off), and after every part looks for targets, then at
// the walls (there and, clear of them, 2 pixels behind), then at the range.
TEST(BulletsPlasma, AStepFliesBulletSpeedTimesDtrInPartsOfAtMostTwoAndTestsAfterEveryPart) {
    const framebullet::PartsCase cases[] = {
        {1, 1, {101}},   {2, 1, {102}},     {6, 1, {102, 104, 106, 106}}, {6, 2, {102, 104, 106, 108, 110, 112, 112}},
        {4, 0.5, {102}}, {3, 0.5, {101.5}}, {5.5, 1, {102, 104, 105.5}},  {0, 1, {100}},
    };
    PlasmaRun run;
    framebullet::PartsTable<> table{cases, {kPlasma}};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::NotePartTests(kPlasma);
        table.Step(
            run, frame, c,
            [&](const framebullet::PartsCase& k) {
                return bullettest::Fire(run.PlayerIn(0), kPlasma, 100, 100,
                                        bullettest::Gun{.speed = k.speed, .distance = 1000});
            },
            Bullet);
    };
    // The first step looks only at whether it was made in a wall.
    EXPECT_EQ(run.Run(table.Frames()), table.Text(
                                           "w", [](const framebullet::PartsCase&, double) { return "twwr"; },
                                           [](const framebullet::PartsCase&, double x) {
                                               return "at " + N(x) + " 100 dir 0 distance " + N(x - 100);
                                           }));
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the shot flies into from (150, 150) along 0 degrees with the plasma
// gun's draws all 0: things placed on its line; what the case reports is what
// its instances show once the shot is done. The shot's mask reaches 2 pixels
// ahead: a wall block from x 152 is met in the first part.
struct Scene {
    std::string name;
    double speed, range;
    framebullet::Build build;
    std::string expected;
};

// Each part looks for a target first (enemy, static enemy, boss, each only
// its nearest), which ends the shot with its hit, or, at a boss that takes no
// damage, with the wall effect 3 pixels ahead in front of the boss, sparks 4
// pixels ahead and the end sound; then at the walls, which bounce it (sparks,
// the bounce sound, a split); then at the range, which ends it with the ground
// effect and sparks 4 pixels ahead and the end sound. Breakables, ghost
// statues and hidden doors are walls too: met, they are told the way the shot
// came in, and it bounces.
TEST(BulletsPlasma, EachPartTestsTargetsThenWallsThenTheRangeAndBouncesOffWhatIsAWall) {
    const std::string hit = "enemy: sound=493 priority=12 loop=0 pitch=-1\n";
    const std::string env = "shot: sound=494 priority=12 loop=0 pitch=-1\n";
    auto sparks = [](const std::string& who, const char* ahead) {
        std::string text;
        for (int k = 0; k < 3; ++k) text += who + ": made spark ahead " + ahead + " depth -154.000\n";
        return text;
    };
    // The shot's first part meets a wall block from x 154 whose centre lies on
    // its line: sparks, the bounce sound, a split where it is; it comes back
    // along 180.
    const std::string bounce = sparks("shot", "4.000 0.000") + "shot: sound=495 priority=10 loop=0 pitch=-1\n" +
                               "shot: made plasma ahead 0.000 0.000 depth -154.000\n";
    // Two steps on it has flown the 2 pixels in and 18 back; the split, made
    // in the wall, has turned out of it on its first step.
    const std::string back = "shot at 134 150 dir 180 distance 20; split 1 at 152 150 dir 180 distance 0; no effect\n";
    auto rangeEnd = [&](const std::string& x) {
        return sparks("shot", "4.000 0.000").insert(0, "shot: made ground effect ahead 4.000 0.000 depth -154.000\n") +
               env + "shot gone; ground effect at " + x + " 150 depth -154 speed 0.3 angle 0\n";
    };
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, EnemyAndWall(154),
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\nshot gone; no "
               "effect\n"},
        {"an enemy and a static enemy in one part", 10, 200, EnemyAndStatic(152),
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\nshot gone; no "
               "effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, StaticBossAndWall(154, 156, 154, 3, "enemy"),
         hit + "HitStaticEnemy target=enemy damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, BossOf(154, 3, 1, NAN, 154),
         "HitBoss target=boss damage=1.5 by=shooter\nshot: sound=493 priority=12 loop=0 pitch=-1\nshot gone; no "
         "effect\nboss_lives 1.5\n"},
        {"a boss that cannot be hurt now, before a wall", 10, 200, BossOf(154, 3, 0, 37, 154),
         "shot: made wall effect ahead 3.000 0.000 depth 36.000\n" + sparks("shot", "4.000 0.000") + env +
             "shot gone; wall effect at 155 150 depth 36 speed 0.5 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, BossOf(154, 0, 1, -20, NAN, true),
         "shot: made wall effect ahead 3.000 0.000 depth -21.000\n" + sparks("shot", "4.000 0.000") + env +
             "shot gone; wall effect at 155 150 depth -21 speed 0.5 angle 180\n"},
        {"a wall", 10, 200, WallAt(154), bounce + back},
        {"a dead enemy before a wall", 10, 200, EnemyBeforeWall(152, 154, 0, 0), bounce + back},
        {"an invincible enemy before a wall", 10, 200, EnemyBeforeWall(152, 154, 5, 1), bounce + back},
        {"a wall and the range in one part", 10, 2, WallAt(154),
         // The range is spent at the bounce: the ground effect and the sparks
         // go ahead along the new direction.
         bounce + "shot: made ground effect ahead -4.000 0.000 depth -154.000\n" + sparks("shot", "-4.000 0.000") +
             env +
             "shot gone; split 1 at 152 150 dir 180 distance 0; ground effect at 148 150 depth -154 speed 0.3 "
             "angle 0\n"},
        {"the range reached exactly", 4, 4, Nothing, rangeEnd("158")},
        {"the range passed by less than the epsilon", 4, 4.000005, Nothing, rangeEnd("158")},
        {"the range not reached by more than the epsilon", 4, 4.0001, Nothing, rangeEnd("160")},
        {"the nearest enemy off the line, a farther one on it", 4, 5, NearestOffTheLine, rangeEnd("160")},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, NearestStaticOutOfLives,
         rangeEnd("160")},
        {"a breakable", 10, 200, PropAt(154, 142, "breakable"),
         // Broken before the split is made, it does not turn the split, which
         // flies on the way the shot came in.
         bounce + "shot at 134 150 dir 180 distance 20; split 1 at 152 150 dir 0 distance 0; no effect\n"
                  "breakable gone, destroyed toward 0 for shooter\n"},
        {"a hidden door that may show", 10, 200, HiddenDoor(154, 142, 1), bounce + back + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, HiddenDoor(154, 142, 0), bounce + back + "door hidden 1\n"},
    };
    // The statue, met flying right.
    for (const StatueCase& st : kStatueCases)
        scenes.push_back(
            {StatueName(st), 10, 200, StatueAt(154, 142, st),
             bounce + back + "statue release_ghost " + (st.released ? "1 first_dir 180" : "0 first_dir -1") + "\n"});

    PlasmaRun run;
    SceneTable<Scene> table{run, scenes, {kPlasma, kParticle, kWallFx, kGround}};
    table.flying = nullptr;
    Watch watch(run, table.stage.names);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceTurns();
            watch.Start();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                watch.splits = 0;
                g_props.ends.clear();
                const double id = bullettest::Fire(run.PlayerIn(0), kPlasma, 150, 150, Shot(s.speed, s.range));
                watch.names.of[int32_t(id)] = "shot";
                return id;
            },
            [&](double id) {
                std::string text = "shot " + Bullet(id) + ";";
                for (int32_t b : gameharness::LiveInstances(kPlasma))
                    if (b != int32_t(id)) text += " " + watch.names(b) + " " + Bullet(b) + ";";
                return text + Effects();
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and bosses
// are not looked at. The damage is bullet_hitpoints as it is, the direction
// the shot's own turned half round, wherever the player stands. A shot that
// hurts nobody ends at its range.
TEST(BulletsPlasma, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerBackAgainstItsFlight) {
    std::vector<framebullet::DuelCase> cases = framebullet::DuelCases(
        {
            {"a player moving, damage 0.35", 158, 150, 289, 0, 0.35, false, false, false, 0.35},
            {"a player above the line, damage 1.2", 158, 146, 289, 0, 1.2, false, false, false, 1.2},
        },
        false);
    cases.push_back({"a boss that cannot be hurt", 400, 150, 289, 0, 1, false, false, true, 0});
    PlasmaRun run;
    const framebullet::Duel duel(run);
    Watch watch(run);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceTurns();
            watch.Start();
        }
        duel.Play(
            frame, c, watch.names, cases,
            [&](const framebullet::DuelCase& d) {
                if (d.bossOnTheLine) watch.names.of[int32_t(framebullet::Boss(c, 154, 142, 3, 0))] = "boss";
                bullettest::Gun g = Shot(10, 9);
                g.hitpoints = d.hitpoints;
                id = bullettest::Fire(duel.Shooter(), kPlasma, 150, 150, g);
                watch.names.of[int32_t(id)] = "shot";
            },
            [&] { return "shot " + Bullet(id) + ";" + Effects(); }, {kPlasma, kParticle, kWallFx, kGround});
    };
    // A shot that hurts nobody is past its range in the part that reaches x 160.
    std::string missed = "shot: made ground effect ahead 4.000 0.000 depth -154.000\n";
    for (int k = 0; k < 3; ++k) missed += "shot: made spark ahead 4.000 0.000 depth -154.000\n";
    missed +=
        "shot: sound=494 priority=12 loop=0 pitch=-1\nshot gone; ground effect at 164 150 depth -154 speed 0.3 angle "
        "0\n";
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, "shot: sound=493 priority=12 loop=0 pitch=-1\n", 1.6,
                                     "shot gone; no effect\n", missed, "180"));
}

// ---------------------------------------------------------------------------
// Bounces

struct BounceCase {
    const char* name;
    double x, y, dir;     // where the shot is fired, and along what
    double wallX, wallY;  // the block's origin; its centre is 8 right and 8 down
    double turn, split;   // the draws forced: the bounce's turn, the split's
    double atX, atY;      // where the shot meets the block, its third part
    const char* sparksAhead;
    bool splitInside;  // the split's own mask, unturned, meets the block
};

// A shot that meets a wall block turns to point from the block's centre to
// itself, turned by one draw of irandom_range(-10, 10), and faces its new way;
// at that new contact it makes three sparks 4 pixels ahead along the way it
// came in, closes its leg (dist_bounce, a new start where it is), plays the
// bounce sound at priority 10 and splits: a new shot where it is, at its depth,
// with all its values, its last distance and its legs, flying the way it came
// in turned by one draw of irandom_range(-20, 20), that may not split. The
// split's first step turns it out of the wall from the block's centre, with no
// draw.
TEST(BulletsPlasma, ABounceTurnsTheShotFromTheBlockCentreByADrawAndSplitsTheWayItCameIn) {
    using framebullet::AwayFrom;
    const BounceCase cases[] = {
        {"flying right into a block on its line", 146, 150, 0, 154, 142, 7, -13, 152, 150, "4.000 0.000", true},
        // The split is made facing 0: lying across the way up, it is clear of
        // the block and keeps its way.
        {"flying up into a block above", 150, 154, 90, 142, 130, -10, 20, 150, 148, "0.000 -4.000", false},
        {"flying right into a block above its line", 146, 150, 0, 154, 136, 10, 0, 152, 150, "4.000 0.000", true},
    };
    PlasmaRun run;
    Watch watch(run);
    double id = -1, split = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceTurns();
            watch.Start();
        }
        int32_t phase = 0;
        const BounceCase* k = framebullet::CaseAt(frame, cases, phase, 6);
        if (!k) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            watch.Clear(p);
            run.harness.Report(std::string(k->name) + ":");
            Made(c, object::kWall, k->wallX, k->wallY);
            framebullet::g_draws.calls.clear();
            framebullet::g_draws.forced = {k->turn, k->split};
            id = bullettest::Fire(p, kPlasma, k->x, k->y, Shot(2, 1000, k->dir));
            watch.names.of[int32_t(id)] = "shot";
        } else if (phase == 4) {
            CInstance* b = bullettest::Find(id);
            const std::vector<int32_t> all = gameharness::LiveInstances(kPlasma);
            split = all.size() == 2 ? (all[0] == int32_t(id) ? all[1] : all[0]) : -1;
            run.harness.Report("shot at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " +
                               R(Get(b, var::bullet_dir)) + " angle " + R(Get(b, var::image_angle)) + " " +
                               framebullet::Fields(b, {&var::take_hit, &var::dist_bounce, &var::dist_start_x,
                                                        &var::dist_start_y, &var::clone, &var::can_clone}) +
                               " draws " + TurnsOf(id));
            CInstance* s = bullettest::Find(split);
            run.harness.Report("split by " + watch.names(Get(s, var::bullet_id)) + " " +
                               framebullet::Fields(s, {&var::x,
                                                        &var::y,
                                                        &var::depth,
                                                        &var::bullet_speed,
                                                        &var::bullet_dir,
                                                        &var::bullet_distance,
                                                        &var::bullet_spread,
                                                        &var::bullet_count,
                                                        &var::bullet_number,
                                                        &var::player_hit_knockoff,
                                                        &var::player_hit_knockoff_fade,
                                                        &var::bullet_hitpoints,
                                                        &var::bullet_hitpoints_static,
                                                        &var::bullet_sound,
                                                        &var::bullet_environment_sound,
                                                        &var::distance,
                                                        &var::dist_bounce,
                                                        &var::dist_start_x,
                                                        &var::dist_start_y,
                                                        &var::can_clone,
                                                        &var::clone,
                                                        &var::take_hit,
                                                        &var::first_time}) +
                               " draws " + TurnsOf(split));
        } else if (phase == 5) {
            CInstance* s = bullettest::Find(split);
            run.harness.Report("split's first step: dir " + R(Get(s, var::bullet_dir)) + " angle " +
                               R(Get(s, var::image_angle)) + " draws " + TurnsOf(split));
            SweepAll(c);
        }
    };
    std::string expected;
    for (const BounceCase& k : cases) {
        const double cx = k.wallX + 8, cy = k.wallY + 8;
        const double turned = AwayFrom(cx, cy, k.atX, k.atY) + k.turn;
        // Its depth is taken from where it stood as the step began.
        const std::string depth = N(-(k.atY + 2 * std::sin(k.dir * M_PI / 180)) - 4);
        // Two parts flown before the contact: its last distance 4, its leg 6.
        expected += std::string(k.name) + ":\n";
        for (int s = 0; s < 3; ++s)
            expected += std::string("shot: made spark ahead ") + k.sparksAhead + " depth " + depth + ".000\n";
        expected += "shot: sound=495 priority=10 loop=0 pitch=-1\nshot: made plasma ahead 0.000 0.000 depth " + depth +
                    ".000\n";
        expected += "shot at " + N(k.atX) + " " + N(k.atY) + " dir " + R(turned) + " angle " + R(turned + 180) +
                    " take_hit=1 dist_bounce=6 dist_start_x=" + N(k.atX) + " dist_start_y=" + N(k.atY) +
                    " clone=1 can_clone=1 draws [-10 10]\n";
        expected += "split by shooter x=" + N(k.atX) + " y=" + N(k.atY) + " depth=" + depth +
                    " bullet_speed=2 bullet_dir=" + N(k.dir + k.split) +
                    " bullet_distance=1000 bullet_spread=4 bullet_count=3 bullet_number=2 player_hit_knockoff=1.6 "
                    "player_hit_knockoff_fade=0.1 bullet_hitpoints=1.5 bullet_hitpoints_static=0.7 bullet_sound=493 "
                    "bullet_environment_sound=494 distance=4 dist_bounce=6 dist_start_x=" +
                    N(k.atX) + " dist_start_y=" + N(k.atY) +
                    " can_clone=0 clone=0 take_hit=0 first_time=1 draws [-20 20]\n";
        const double out = k.splitInside ? AwayFrom(cx, cy, k.atX, k.atY) : k.dir + k.split;
        expected += "split's first step: dir " + R(out) + " angle " + R(out + 180) + " draws [-20 20]\n";
    }
    EXPECT_EQ(run.Run(4 + 6 * int32_t(std::size(cases))), expected);
}

// A shot that stays inside a wall for several parts makes one contact: one
// burst of sparks, one bounce sound, one leg and one split, though it is
// turned again, with a draw of its own, in every part it is inside. The
// contact ends in the first part clear of the wall in which the point 2 pixels
// behind it is clear too. Its split, made inside, touches the wall anew in its
// own first part: sparks and the bounce sound of its own, but no split.
TEST(BulletsPlasma, AShotLongInAWallMakesOneContactYetIsTurnedInEveryPartInside) {
    PlasmaRun run;
    Watch watch(run);
    const std::string got = framebullet::LongInAWall(
        run,
        [&](CInstance* p) {
            ForceTurns();
            watch.Start();
            watch.Clear(p);
        },
        [&](CInstance* p) {
            const double id = bullettest::Fire(p, kPlasma, 150, 150, Shot(1, 1000));
            watch.names.of[int32_t(id)] = "shot";
            return id;
        },
        [](CInstance* b) { return " splits " + V(b, var::clone); },
        [&] {
            std::string text;
            for (int32_t s : gameharness::LiveInstances(kPlasma))
                text += (text.empty() ? "" : "\n") + watch.names(s) + " draws " + TurnsOf(s);
            return text;
        },
        SweepAll);
    auto sparks = [](const std::string& who) {
        std::string text;
        for (int k = 0; k < 3; ++k) text += who + ": made spark ahead -4.000 0.000 depth -154.000\n";
        return text;
    };
    auto draws = [](int n) {
        std::string text;
        for (int k = 0; k < n; ++k) text += "[-10 10]";
        return text;
    };
    std::string expected =
        sparks("shot") +
        "shot: sound=495 priority=10 loop=0 pitch=-1\nshot: made plasma ahead 0.000 0.000 depth -154.000\n";
    expected += "x 149 take_hit 1 dist_bounce 1 splits 1\n";
    // The split's first step; then its first part, at 148, touches the wall.
    expected += "x 148 take_hit 1 dist_bounce 1 splits 1\n";
    expected += sparks("split 1") + "split 1: sound=495 priority=10 loop=0 pitch=-1\n";
    // Inside down to 142; clear from 141, the point behind from 139.
    for (int x = 147; x >= 138; --x)
        expected += "x " + std::to_string(x) + " take_hit " + (x >= 140 ? "1" : "0") + " dist_bounce 1 splits 1\n";
    expected += "shot draws " + draws(8) + "\nsplit 1 draws [-20 20]" + draws(7) + "\n";
    EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------------------
// The splits and the range they share

// Between two wall blocks, with every draw 0, a shot splits at its first two
// contacts and never again; its splits bounce like it but never split; each
// split goes on with the path of the shot it came from, so all three end where
// their paths over every leg reach the range: 32 pixels to the right block,
// 64 back, 64 again, and 40 more.
TEST(BulletsPlasma, AShotSplitsAtItsFirstTwoContactsOnlyAndItsSplitsShareItsRange) {
    PlasmaRun run;
    Watch watch(run);
    watch.tellSparks = false;
    std::map<int32_t, int32_t> sparks;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || !self || self->objectIndex != kPlasma || ScriptValue_ToReal(*a[0]) != kEndSound) return;
        run.harness.Report("  " + watch.names(self->id) + " ends at " + R(Get(self, var::x)) + " " +
                           R(Get(self, var::y)) + " distance " + R(Get(self, var::distance)) +
                           " clone=" + V(self, var::clone) + " can_clone=" + V(self, var::can_clone) + " draws " +
                           TurnsOf(self->id));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ForceTurns();
            watch.Start();
            watch.Clear(p);
            Made(c, object::kWall, 100, 142);  // 100 to 115
            Made(c, object::kWall, 184, 142);  // 184 to 199
            const double id = bullettest::Fire(p, kPlasma, 150, 150, Shot(2, 200));
            watch.names.of[int32_t(id)] = "shot";
        }
        if (frame > 4 && gameharness::LiveInstances(kPlasma).empty()) {
            for (const framebullet::Creation& k : framebullet::g_creations.made)
                if (k.object == kParticle) ++sparks[k.by];
            std::string text = "all gone; sparks made:";
            for (auto& [by, count] : sparks) text += " " + watch.names(by) + " " + std::to_string(count);
            run.harness.Report(text);
            run.harness.FinishAfterThisFrame();
        }
    };
    const std::string bounced = ": sound=495 priority=10 loop=0 pitch=-1\n";
    const std::string ended = ": made ground effect ahead -4.000 0.000 depth -154.000\n";
    const std::string sound = ": sound=494 priority=12 loop=0 pitch=-1\n";
    EXPECT_EQ(run.Run(130),
              // The right block at 182; the split, made in it, turns out.
              "shot" + bounced + "shot: made plasma ahead 0.000 0.000 depth -154.000\n" +
                  // The left block at 118; the second split; the first one, a
                  // step behind, meets it too but does not split.
                  "shot" + bounced + "shot: made plasma ahead 0.000 0.000 depth -154.000\n" + "split 1" + bounced +
                  // The right block again: no third split; both splits a step behind.
                  "shot" + bounced + "split 1" + bounced + "split 2" + bounced +
                  // 40 pixels on, at 142, each path reaches 200.
                  "shot" + ended +
                  "  shot ends at 142 150 distance 200 clone=2 can_clone=1 draws [-10 10][-10 10][-10 10]\n" + "shot" +
                  sound + "split 1" + ended +
                  "  split 1 ends at 142 150 distance 200 clone=0 can_clone=0 draws [-20 20][-10 10][-10 10]\n" +
                  "split 1" + sound + "split 2" + ended +
                  "  split 2 ends at 142 150 distance 200 clone=0 can_clone=0 draws [-20 20][-10 10]\n" + "split 2" +
                  sound + "all gone; sparks made: shot 12 split 1 9 split 2 6\n");
}

// ---------------------------------------------------------------------------
// The sparks

struct SparkCase {
    double dtr;
    int32_t pauseAt, pauseFor;  // unpaused steps before a pause, and its length
};

// A spark takes its sprite (one of the two, by choose), its angle and its
// flight direction (each irandom(359)) and its speed (random_range(0.5, 1.5)),
// in that order, keeping its creator's depth and its full scale. Each
// unpaused step it moves speed x dtr along its direction, its speed falls to
// 0.95 to the power dtr of itself, and it narrows by 0.03 x dtr (its height
// stays); the step that would leave it 0.1 wide or less ends it instead: at
// dtr 1 its 30th step, at dtr 2 its 15th. A pause holds it as it is.
TEST(BulletsPlasma, ASparkDriftsSlowsAndNarrowsAndIsGoneInItsThirtiethStepAtDtrOne) {
    const SparkCase cases[] = {{1, 0, 0}, {2, 0, 0}, {1, 10, 4}};
    constexpr int32_t kEach = 40;
    PlasmaRun run;
    double id = -1;
    int32_t steps = 0, paused = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / kEach, t = (frame - 4) % kEach;
        if (frame == 4)
            framebullet::ForceDrawsOf({kParticle},
                                       {framebullet::kChoose, framebullet::kIrandom, framebullet::kRandomRange});
        if (frame < 4 || k >= int32_t(std::size(cases))) return;
        const SparkCase& sc = cases[k];
        CInstance* b = bullettest::Find(id);
        if (t == 0) {
            *run.dtr = sc.dtr;
            framebullet::g_draws.calls.clear();
            framebullet::g_draws.forced = {kSparks[1], 30, 90, 1.5};
            id = Made(c, kParticle, 100, 100, 33);
            steps = paused = 0;
            run.harness.Report(
                "dtr " + N(sc.dtr) + ": " +
                framebullet::Fields(bullettest::Find(id),
                                     {&var::sprite_index, &var::image_angle, &var::dir, &var::spd, &var::image_xscale,
                                      &var::image_yscale, &var::depth, &var::pause_started}) +
                " draws " + framebullet::g_draws.Calls());
            return;
        }
        if (id < 0) return;
        if (!b) {
            run.harness.Report("gone in its unpaused step " + std::to_string(steps + 1) + ", " +
                               std::to_string(paused) + " paused");
            id = -1;
            SetGlobal(var::paused, 0);
            return;
        }
        const bool wasPaused = script::Truth(GetGlobal(var::paused));
        (wasPaused ? paused : steps) += 1;
        run.harness.Report(std::string(wasPaused ? "held " : "") + std::to_string(steps) + ": " + R(Get(b, var::x)) +
                           " " + R(Get(b, var::y)) + " spd " + R(Get(b, var::spd)) + " xscale " +
                           R(Get(b, var::image_xscale)) + " " +
                           framebullet::Fields(b, {&var::image_yscale, &var::depth}));
        const bool pausing = sc.pauseFor > 0 && steps >= sc.pauseAt && paused < sc.pauseFor;
        SetGlobal(var::paused, pausing ? 1 : 0);
    };
    std::string expected;
    for (const SparkCase& sc : cases) {
        expected += "dtr " + N(sc.dtr) +
                    ": sprite_index=5279 image_angle=30 dir=90 spd=1.5 image_xscale=1 image_yscale=1 depth=33 "
                    "pause_started=0 draws [choose 5278 5279][irandom 359][irandom 359][random_range 0.5 1.5]\n";
        double y = 100, spd = 1.5, xs = 1;
        int32_t u = 0, held = 0;
        for (;;) {
            // Straight up, slowing, narrowing: or gone.
            if (xs - 0.03 * sc.dtr <= 0.1 + 1e-5) break;
            y -= spd * sc.dtr;
            spd *= std::pow(0.95, sc.dtr);
            xs -= 0.03 * sc.dtr;
            ++u;
            expected += std::to_string(u) + ": 100 " + R(y) + " spd " + R(spd) + " xscale " + R(xs) +
                        " image_yscale=1 depth=33\n";
            if (sc.pauseFor > 0 && u == sc.pauseAt)
                for (; held < sc.pauseFor; ++held)
                    expected += "held " + std::to_string(u) + ": 100 " + R(y) + " spd " + R(spd) + " xscale " + R(xs) +
                                " image_yscale=1 depth=33\n";
        }
        expected += "gone in its unpaused step " + std::to_string(u + 1) + ", " + std::to_string(held) + " paused\n";
    }
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}

// Unforced, the engine's draws give sparks both sprites, whole angles and
// directions from 0 to 359 and speeds from 0.5 up to 1.5; a spark at the top
// speed flies less than 30 pixels in all.
TEST(BulletsPlasma, UnforcedSparksTakeBothSpritesWholeAnglesAndSpeedsWithinTheirBounds) {
    constexpr int32_t kSparksMade = 300;
    PlasmaRun run;
    double fastest = -1, lastY = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            std::set<double> sprites;
            int32_t outside = 0, fractional = 0, spread = 0;
            std::set<double> angles, dirs;
            double lo = 2, hi = 0;
            for (int32_t k = 0; k < kSparksMade; ++k) {
                CInstance* s = bullettest::Find(Made(c, kParticle, 100, 100));
                sprites.insert(Get(s, var::sprite_index));
                for (const VariableRefEntry* v : {&var::image_angle, &var::dir}) {
                    const double a = Get(s, *v);
                    if (a < 0 || a > 359) ++outside;
                    if (a != std::floor(a)) ++fractional;
                }
                angles.insert(Get(s, var::image_angle));
                dirs.insert(Get(s, var::dir));
                lo = std::min(lo, Get(s, var::spd));
                hi = std::max(hi, Get(s, var::spd));
            }
            spread = int32_t(angles.size() > 150 && dirs.size() > 150);
            std::string seen;
            for (double sp : sprites) seen += " " + N(sp);
            run.harness.Report("sprites" + seen + "; angles and directions outside " + std::to_string(outside) +
                               ", fractional " + std::to_string(fractional) + ", widely spread " +
                               std::to_string(spread) + "; speeds within [0.5, 1.5) " +
                               std::to_string(int(lo >= 0.5 && hi < 1.5)) + ", spread over most of it " +
                               std::to_string(int(lo < 0.6 && hi > 1.4)));
            Sweep(c, {kParticle});
            framebullet::ForceDrawsOf({kParticle}, {framebullet::kRandomRange});
            framebullet::g_draws.forced = {1.5};
            fastest = Made(c, kParticle, 100, 100);
            lastY = 100;
            Set(bullettest::Find(fastest), var::dir, 270);
        }
        if (CInstance* f = bullettest::Find(fastest)) {
            lastY = Get(f, var::y);
        } else if (fastest >= 0) {
            run.harness.Report("the fastest flew between 20 and 30 pixels " +
                               std::to_string(int(lastY - 100 > 20 && lastY - 100 < 30)));
            fastest = -1;
        }
    };
    EXPECT_EQ(run.Run(40),
              "sprites 5278 5279; angles and directions outside 0, fractional 0, widely spread 1; speeds "
              "within [0.5, 1.5) 1, spread over most of it 1\nthe fastest flew between 20 "
              "and 30 pixels 1\n");
}

// ---------------------------------------------------------------------------
// The effects, the pause, the frame time

// An effect plays its four frames once at the speed the shot gave it (the
// wall effect 0.5 a step, the ground effect 0.3) and is gone; a pause holds it.
TEST(BulletsPlasma, AnEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    PlasmaRun run;
    EffectRounds rounds;
    const std::string got = rounds.Play(
        run,
        [](CInstance* c, CInstance* p) {
            framebullet::Boss(c, 154, 142, 3, 0);
            bullettest::Fire(p, kPlasma, 150, 150, Shot(10, 200));  // turned aside by the boss
            bullettest::Fire(p, kPlasma, 150, 200, Shot(10, 3));    // past its range
        },
        {object::kBoss, kParticle}, {{kWallFx, "wall"}, {kGround, "ground"}}, " effect seen at ");
    EXPECT_EQ(got, EffectRounds::Text(" effect seen at ",
                                      {{"wall", EffectRounds::Lived(0.5)}, {"ground", EffectRounds::Lived(0.3)}}));
}

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; one made during the pause is set up (start, depth) only once
// it ends; then both fly a whole step of bullet_speed x dtr.
TEST(BulletsPlasma, APausedShotKeepsItsPlaceAndDepthAndOneMadeInThePauseIsSetUpAfterIt) {
    PlasmaRun run;
    framebullet::PauseCases pause;
    EXPECT_EQ(pause.Play(run, {kPlasma},
                         [&](double x, double y) {
                             return bullettest::Fire(run.PlayerIn(0), kPlasma, x, y,
                                                     bullettest::Gun{.speed = 2, .dir = 270, .distance = 1000});
                         }),
              framebullet::PauseCases::HeldText(2));
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the plasma gun fires through the move state: the shot
// shows on its first step facing its flight, flies, hurts an enemy standing on
// its line 40 pixels out through the hit rule with the gun's damage (2),
// knock-back and hit sound, back against its flight, and ends; a second shot
// that meets nothing ends in the part its path reaches the gun's range (200)
// with the gun's end sound, a ground effect 4 pixels ahead and three sparks.
TEST(BulletsPlasma, ARealPlayersPlasmaShotFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPresses[] = {5, 60};
    PlasmaRun run;
    Names names;
    double back = 0;
    framebullet::WatchHitsBack(run, names, back, {}, true);
    framebullet::NoteSounds(run, {kHitSound, kEndSound, kBounceSound});
    framebullet::Shots shots(run, kPlasma, game::event::o_bullet_plasma_gun_Step_0);
    // The end: its path, and the ground effect just made 4 pixels ahead of it.
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || !self || self->objectIndex != kPlasma || ScriptValue_ToReal(*a[0]) != kEndSound) return;
        const double path = Get(self, var::distance);
        std::string ground = " no ground effect";
        for (int32_t gid : gameharness::LiveInstances(kGround)) {
            CInstance* m = InstanceHash::Find(gid);
            const double d = std::hypot(Get(m, var::x) - Get(self, var::x), Get(m, var::y) - Get(self, var::y));
            ground = std::fabs(d - 4) < 1e-3 ? " a ground effect 4 ahead" : " a ground effect " + N(d) + " away";
        }
        run.harness.Report(std::string("ends with its path within a part past 200 ") +
                           std::to_string(int(path >= 200 && path < 202)) + "," + ground + ", sparks " +
                           std::to_string(gameharness::LiveInstances(kParticle).size()));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (int32_t press : kPresses) {
            if (frame == press)
                framebullet::ArmThePlayer(run, p, kPlasmaGun, names,
                                           press == kPresses[0] ? "at an enemy:" : "at nothing:");
            if (frame == press + 50) {
                run.harness.Report("shots left " + std::to_string(gameharness::LiveInstances(kPlasma).size()));
                Sweep(c, {kPlasma, kParticle, kGround, kWallFx, kEnemy});
            }
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report(framebullet::ShownFacing(b));
            if (frame < kPresses[1]) {
                framebullet::EnemyOnItsLine(c, b, names, back, 40, 5);
            }
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    const std::string shown =
        "shot shown 1, facing its flight 1, bullet_speed=6 bullet_distance=200 bullet_hitpoints=2 "
        "player_hit_knockoff=2 player_hit_knockoff_fade=0.1 bullet_sound=493 "
        "bullet_environment_sound=494\n";
    EXPECT_EQ(run.Run(115), "at an enemy:\n" + shown +
                                "sound 493\nHitEnemy the enemy damage 2 knockoff 2 fade 0.1 back along the line 0.000 "
                                "by the player\nshots left 0\n"
                                "at nothing:\n" +
                                shown +
                                "ends with its path within a part past 200 1, a ground effect 4 ahead, sparks 3\n"
                                "sound 494\nshots left 0\n");
}

}  // namespace bullets_plasma
