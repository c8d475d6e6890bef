// Bullets: the zip's shot. The Create, the first step's way out of a wall,
// what a part meets and in which order, bosses it cannot hurt, tournament
// hits, bounces without end, a long contact, the range over every leg, the
// effects, the pause, the frame time, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_zip {

using namespace framebullet::shorthand;

constexpr int32_t kZip = game::object::o_bullet_zip;
constexpr int32_t kBounceFx = game::object::o_bullet_zip_bounce;
constexpr int32_t kGround = game::object::o_bullet_zip_hit_ground;
constexpr int32_t kWallFx = game::object::o_bullet_zip_hit_wall;
constexpr double kHitSound = game::sound::snd_zip_hit, kEndSound = game::sound::snd_zip_wall,
                 kBounceSound = game::sound::snd_zip_bounce;
constexpr double kZipGun = 24;  // the weapon's id

using ZipRun = framebullet::BulletRun<game::event::o_bullet_zip_Step_0>;

// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {
    .knockoff = 1.6, .knockoffFade = 0.1, .hitpoints = 1.5, .sound = kHitSound, .environmentSound = kEndSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

inline std::string Bullet(double id) { return framebullet::Flown(id, true); }

// The zip's effects alive now, each with its place, depth, animation speed
// and angle.
inline std::string Effects() {
    return framebullet::Effects({{kBounceFx, "bounce effect"}, {kWallFx, "wall effect"}, {kGround, "ground effect"}},
                                 " no effect", true);
}

inline void SweepAll(CInstance* c) { framebullet::SweepScene(c, {kZip, kBounceFx, kWallFx, kGround}); }

// What the zip's shots do, as it happens: every hit rule's call, every sound
// of its three (by the instance that plays it), and every effect a shot
// makes, with its place from the shot's and its depth.
struct Watch : framebullet::WhoWatch {
    explicit Watch(bullettest::BulletRun& r) : WhoWatch(r, {kHitSound, kEndSound, kBounceSound}) {}
    Watch(bullettest::BulletRun& r, Names& n) : WhoWatch(r, n, {kHitSound, kEndSound, kBounceSound}) {}
    void Start() {
        WhoWatch::Start(kZip, {{kGround, "ground effect"}, {kWallFx, "wall effect"}, {kBounceFx, "bounce effect"}});
    }
};

// The zip's turns forced in turn (0 once the answers are used up) and noted.
inline void ForceTurns(std::vector<double> answers = {}) {
    framebullet::ForceDraws({framebullet::kIrandomRange});
    framebullet::g_draws.forced = std::move(answers);
}

// ---------------------------------------------------------------------------
// The Create

// A new zip shot holds the frame's defaults, then its legs not begun and no
// hit, hidden, animating at 0.3, with no wall contact.
TEST(BulletsZip, TheCreateSetsItsValuesInOrderAndStartsTheRangeWhereTheShotIsMade) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::dist_bounce, &var::hit_once, &var::visible,
         &var::delta_image_speed, &var::take_hit, &var::coll_obj});
    ZipRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kZip, [&](CInstance* b) { return framebullet::Fields(b, fields); });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " dist_bounce=0 hit_once=0 visible=0 delta_image_speed=0.3 take_hit=0 coll_obj=unset";
              }));
}

// ---------------------------------------------------------------------------
// The first step

// The first step takes the start again where the firing code left the shot
// and turns it to face its flight; inside a wall block it first turns to point
// from the block's centre to itself, with no draw, and a breakable there breaks
// toward the way the shot was fired, for its shooter. No effect, no sound, no
// contact, no move; in its second step it meets what it was made in.
TEST(BulletsZip, TheFirstStepTurnsAShotOutOfASpawnWallWithNoDrawAndBreaksABreakableThere) {
    using framebullet::AwayFrom;
    const framebullet::SpawnCase cases[] = {
        framebullet::kSpawnInTheOpen,
        {"inside a wall", 30, [](CInstance* c, Names&) { Made(c, object::kWall, 144, 140); },
         AwayFrom(152, 148, 150, 150), false},
        framebullet::kSpawnInABreakable,
        {"inside a static enemy in a wall", 0,
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 3, 0))] = "static";
             Made(c, object::kWall, 142, 136);
         },
         AwayFrom(150, 144, 150, 150), true},
    };
    ZipRun run;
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
            framebullet::g_draws.calls.clear();
            return bullettest::Fire(run.PlayerIn(0), kZip, 100, 100, Shot(2, 1000, dir));
        },
        [](double) { return framebullet::g_draws.Calls(); }, SweepAll);
    // The crate's break: six splinters jittered and spun, then its smoke.
    std::string crate;
    for (int k = 0; k < 6; ++k) crate += "[irandom_range -6 6][irandom_range -6 6][irandom_range 4 10]";
    crate += "[irandom_range 5 7]";
    EXPECT_EQ(got, table.Text(
                       "",
                       [](const framebullet::SpawnCase& k) {
                           return "static: sound=486 priority=12 loop=0 pitch=-1\nHitStaticEnemy target=static "
                                  "damage=1.5 splat=1 dir=" +
                                  N(k.turned + 180) + " alarm=0 by=shooter\n";
                       },
                       crate));
}

// ---------------------------------------------------------------------------
// What a part meets, in order

struct Scene {
    std::string name;
    double speed, range;
    framebullet::Build build;
    std::string expected;
};

// From (150, 150) along 0 degrees, every turn 0. Each part looks for a target
// first, which ends the shot with its hit (back against its flight), or, at a
// boss that takes no damage, with the wall effect 3 pixels ahead in front of
// the boss, turned like the shot, and the end sound; then at the walls, which
// bounce it: at a new contact the bounce effect 4 pixels ahead along the way
// in, lying across the new way, and the bounce sound at priority 10; then at
// the range, which ends it with the ground effect 3 pixels ahead and the end
// sound once its path reaches bullet_distance. Breakables, statues and doors
// met are told the way the shot came in, and it bounces.
TEST(BulletsZip, EachPartTestsTargetsThenWallsThenTheRangeAndBouncesOffWhatIsAWall) {
    const std::string env = "shot: sound=487 priority=12 loop=0 pitch=-1\n";
    const std::string bounce =
        "shot: made bounce effect ahead 4.000 0.000 depth -154.000\n"
        "shot: sound=488 priority=10 loop=0 pitch=-1\n";
    const std::string back =
        "shot at 134 150 dir 180 distance 20; bounce effect at 156 150 depth -154 speed 0.2 "
        "angle 270\n";
    auto rangeEnd = [&](const std::string& x) {
        return "shot: made ground effect ahead 3.000 0.000 depth -154.000\n" + env + "shot gone; ground effect at " +
               x + " 150 depth -154 speed 0.3 angle 0\n";
    };
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, EnemyAndWall(154),
         "enemy: sound=486 priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 "
         "dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, BossOf(154, 3, 1, NAN, 154, true),
         "HitBoss target=boss damage=1.5 by=shooter\nshot: sound=486 priority=12 loop=0 pitch=-1\nshot gone; no "
         "effect\n"},
        {"a boss that cannot be hurt now, before a wall", 10, 200, BossOf(154, 3, 0, 37, 154),
         "shot: made wall effect ahead 3.000 0.000 depth 36.000\n" + env +
             "shot gone; wall effect at 155 150 depth 36 speed 0.3 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, BossOf(154, 0, 1, -20, NAN, true),
         "shot: made wall effect ahead 3.000 0.000 depth -21.000\n" + env +
             "shot gone; wall effect at 155 150 depth -21 speed 0.3 angle 180\n"},
        {"a wall", 10, 200, WallAt(154), bounce + back},
        {"a dead enemy before a wall", 10, 200, EnemyBeforeWall(152, 154, 0, 0), bounce + back},
        {"an invincible enemy before a wall", 10, 200, EnemyBeforeWall(152, 154, 5, 1), bounce + back},
        {"a wall and the range in one part", 10, 2, WallAt(154),
         bounce + "shot: made ground effect ahead -3.000 0.000 depth -154.000\n" + env +
             "shot gone; bounce effect at 156 150 depth -154 speed 0.2 angle 270 ground effect at 149 150 depth -154 "
             "speed 0.3 angle 0\n"},
        {"the range reached exactly", 4, 4, Nothing, rangeEnd("157")},
        {"the range passed by less than the epsilon", 4, 4.000005, Nothing, rangeEnd("157")},
        {"the range not reached by more than the epsilon", 4, 4.0001, Nothing, rangeEnd("159")},
        {"a breakable", 10, 200, PropAt(154, 142, "breakable"),
         bounce + back + "breakable gone, destroyed toward 0 for shooter\n"},
        {"a hidden door that may show", 10, 200, HiddenDoor(154, 142, 1), bounce + back + "door hidden 0\n"},
        {"a statue in world 1 with its ghost", 10, 200, StatueAt(154, 142, kStatueCases[0]),
         bounce + back + "statue release_ghost 1 first_dir 180\n"},
    };
    ZipRun run;
    SceneTable<Scene> table{run, scenes, {kZip, kBounceFx, kWallFx, kGround}};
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
                g_props.ends.clear();
                const double id = bullettest::Fire(run.PlayerIn(0), kZip, 150, 150, Shot(s.speed, s.range));
                watch.names.of[int32_t(id)] = "shot";
                return id;
            },
            [](double id) { return "shot " + Bullet(id) + ";" + Effects(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies are not
// looked at. The damage is bullet_hitpoints as it is, the direction the shot's
// own turned half round, wherever the player stands.
TEST(BulletsZip, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerBackAgainstItsFlight) {
    const framebullet::DuelCase cases[] = {
        {"a player moving, damage 0.35", 158, 150, 289, 0, 0.35, false, false, false, 0.35},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 1.2},
        {"an invincible player", 158, 150, 289, 1, 1, false, false, false, 0},
        {"a player in the hit state", 158, 150, 291, 0, 1, false, false, false, 0},
        {"a player where the shooter stands", 150, 150, 289, 0, 1, true, false, false, 0},
        {"an enemy", 400, 150, 289, 0, 1, false, true, false, 0},
    };
    ZipRun run;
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
                bullettest::Gun g = Shot(10, 9);
                g.hitpoints = d.hitpoints;
                id = bullettest::Fire(duel.Shooter(), kZip, 150, 150, g);
                watch.names.of[int32_t(id)] = "shot";
            },
            [&] { return "shot " + Bullet(id) + ";" + Effects(); }, {kZip, kBounceFx, kWallFx, kGround});
    };
    EXPECT_EQ(
        run.Run(4 + 4 * int32_t(std::size(cases))),
        framebullet::DuelText(cases, "shot: sound=486 priority=12 loop=0 pitch=-1\n", 1.6, "shot gone; no effect\n",
                               "shot: made ground effect ahead 3.000 0.000 depth -154.000\nshot: sound=487 "
                               "priority=12 loop=0 pitch=-1\nshot gone; ground effect at 163 150 depth -154 "
                               "speed 0.3 angle 0\n",
                               "180"));
}

// ---------------------------------------------------------------------------
// Bounces and the range over every leg

struct BounceCase {
    const char* name;
    double x, y, dir;     // where the shot is fired, and along what
    double wallX, wallY;  // the block's origin; its centre is 8 right and 8 down
    double turn;          // the draw forced
    double atX, atY;      // where the shot meets the block, its third part
    const char* ahead;    // the bounce effect's place from the shot's
};

// A shot that meets a wall block turns to point from the block's centre to
// itself, turned by one draw of irandom_range(-10, 10), and faces its new way;
// at that new contact the bounce effect goes 4 pixels ahead along the way it
// came in, at its depth, animating at 0.2 and lying across the new way (its
// angle the new direction and a quarter turn); the leg is closed (dist_bounce,
// a new start where it is) and the bounce sound plays at priority 10.
TEST(BulletsZip, ABounceTurnsTheShotFromTheBlockCentreByADrawAndLeavesItsEffectAcrossTheNewWay) {
    const BounceCase cases[] = {
        {"flying right into a block on its line", 146, 150, 0, 154, 142, 7, 152, 150, "4.000 0.000"},
        {"flying up into a block above", 150, 154, 90, 142, 130, -10, 150, 148, "0.000 -4.000"},
        {"flying right into a block above its line", 146, 150, 0, 154, 136, 10, 152, 150, "4.000 0.000"},
    };
    ZipRun run;
    Watch watch(run);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceTurns();
            watch.Start();
        }
        int32_t phase = 0;
        const BounceCase* k = framebullet::CaseAt(frame, cases, phase, 5);
        if (!k) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            watch.Clear(p);
            run.harness.Report(std::string(k->name) + ":");
            Made(c, object::kWall, k->wallX, k->wallY);
            framebullet::g_draws.calls.clear();
            framebullet::g_draws.forced = {k->turn};
            id = bullettest::Fire(p, kZip, k->x, k->y, Shot(2, 1000, k->dir));
            watch.names.of[int32_t(id)] = "shot";
        } else if (phase == 4) {
            CInstance* b = bullettest::Find(id);
            run.harness.Report("shot at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " +
                               R(Get(b, var::bullet_dir)) + " angle " + R(Get(b, var::image_angle)) + " " +
                               framebullet::Fields(b, {&var::take_hit, &var::dist_bounce, &var::dist_start_x,
                                                        &var::dist_start_y, &var::bullet_speed}) +
                               " draws " + framebullet::g_draws.Calls() + ";" + Effects());
            SweepAll(c);
        }
    };
    std::string expected;
    for (const BounceCase& k : cases) {
        const double turned = framebullet::AwayFrom(k.wallX + 8, k.wallY + 8, k.atX, k.atY) + k.turn;
        // Its depth is taken from where it stood as the step began.
        const double yBefore = k.atY + 2 * std::sin(k.dir * M_PI / 180);
        const double fx = k.atX + 4 * std::cos(k.dir * M_PI / 180), fy = k.atY - 4 * std::sin(k.dir * M_PI / 180);
        expected += std::string(k.name) + ":\nshot: made bounce effect ahead " + k.ahead + " depth " + N(-yBefore - 4) +
                    ".000\nshot: sound=488 priority=10 loop=0 pitch=-1\n";
        expected += "shot at " + N(k.atX) + " " + N(k.atY) + " dir " + R(turned) + " angle " + R(turned + 180) +
                    " take_hit=1 dist_bounce=6 dist_start_x=" + N(k.atX) + " dist_start_y=" + N(k.atY) +
                    " bullet_speed=2 draws [irandom_range -10 10]; bounce effect at " + R(fx) + " " + R(fy) +
                    " depth " + N(-yBefore - 4) + " speed 0.2 angle " + R(turned + 90) + "\n";
    }
    EXPECT_EQ(run.Run(4 + 5 * int32_t(std::size(cases))), expected);
}

// Between two blocks, every turn 0, the shot bounces at every contact, each
// with its effect, its sound and a new leg, its speed never changing, until
// its path over every leg reaches its range: 32 pixels to the right block, 64
// back, 64 again, 64 back, and 26 more.
TEST(BulletsZip, ItsBouncesHaveNoEndAndItsRangeCountsEveryLeg) {
    ZipRun run;
    Watch watch(run);
    double id = -1;
    auto madeEffects = [] {
        int32_t n = 0;
        for (const framebullet::Creation& k : framebullet::g_creations.made) n += k.object == kBounceFx;
        return n;
    };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || !self || self->objectIndex != kZip) return;
        const double s = ScriptValue_ToReal(*a[0]);
        if (s == kBounceSound)
            run.harness.Report("contact at " + R(Get(self, var::x)) + " " + R(Get(self, var::y)) + ": dist_bounce " +
                               R(Get(self, var::dist_bounce)) + ", leg from here " +
                               std::to_string(int(Get(self, var::dist_start_x) == Get(self, var::x) &&
                                                  Get(self, var::dist_start_y) == Get(self, var::y))) +
                               ", speed " + V(self, var::bullet_speed) + ", bounce effects made " +
                               std::to_string(madeEffects()));
        if (s == kEndSound)
            run.harness.Report("ends at " + R(Get(self, var::x)) + " " + R(Get(self, var::y)) + " distance " +
                               R(Get(self, var::distance)));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ForceTurns();
            framebullet::NoteCreations(run, kZip, {}, false);
            watch.Clear(p);
            Made(c, object::kWall, 100, 142);  // 100 to 115
            Made(c, object::kWall, 184, 142);  // 184 to 199
            id = bullettest::Fire(p, kZip, 150, 150, Shot(2, 250));
            watch.names.of[int32_t(id)] = "shot";
        }
        if (frame > 4 && !bullettest::Find(id)) run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    const char* contacts[][2] = {{"182", "32"}, {"118", "96"}, {"182", "160"}, {"118", "224"}};
    for (int k = 0; k < 4; ++k)
        expected += std::string("contact at ") + contacts[k][0] + " 150: dist_bounce " + contacts[k][1] +
                    ", leg from here 1, speed 2, bounce effects made " + std::to_string(k + 1) +
                    "\nshot: sound=488 priority=10 loop=0 pitch=-1\n";
    EXPECT_EQ(run.Run(200), expected + "ends at 144 150 distance 250\nshot: sound=487 priority=12 loop=0 pitch=-1\n");
}

// A shot that stays inside a wall for several parts makes one contact: one
// bounce effect, one bounce sound, one leg, though it is turned again, with a
// draw of its own, in every part it is inside. The contact ends in the first
// part clear of the wall in which the point 2 pixels behind it is clear too.
TEST(BulletsZip, AShotLongInAWallMakesOneContactYetIsTurnedInEveryPartInside) {
    ZipRun run;
    Watch watch(run);
    const std::string got = framebullet::LongInAWall(
        run,
        [&](CInstance* p) {
            ForceTurns();
            watch.Start();
            watch.Clear(p);
        },
        [&](CInstance* p) {
            const double id = bullettest::Fire(p, kZip, 150, 150, Shot(1, 1000));
            watch.names.of[int32_t(id)] = "shot";
            return id;
        },
        [](CInstance*) { return std::string(); }, [] { return "draws " + framebullet::g_draws.Calls(); }, SweepAll);
    std::string expected =
        "shot: made bounce effect ahead -4.000 0.000 depth -154.000\n"
        "shot: sound=488 priority=10 loop=0 pitch=-1\n";
    // Inside down to 142; clear from 141, the point behind from 139.
    for (int x = 149; x >= 138; --x)
        expected += "x " + std::to_string(x) + " take_hit " + (x >= 140 ? "1" : "0") + " dist_bounce 1\n";
    expected += "draws ";
    for (int k = 0; k < 8; ++k) expected += "[irandom_range -10 10]";
    expected += "\n";
    EXPECT_EQ(got, expected);
}

// ---------------------------------------------------------------------------
// Flight in parts, the effects, the pause

// A step flies bullet_speed x dtr in parts of at most 2 pixels, and after
// every part looks for targets, then at the walls (there and, clear of them,
// 2 pixels behind), then at the range.
TEST(BulletsZip, AStepFliesBulletSpeedTimesDtrInPartsOfAtMostTwoAndTestsAfterEveryPart) {
    const framebullet::PartsCase cases[] = {
        {5, 1, {102, 104, 105}},
        {5, 2, {102, 104, 106, 108, 110, 110}},
        {2, 0.5, {101}},
        {0, 1, {100}},
    };
    ZipRun run;
    framebullet::PartsTable<> table{cases, {kZip}, false};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::NotePartTests(kZip);
        table.Step(
            run, frame, c,
            [&](const framebullet::PartsCase& k) {
                return bullettest::Fire(run.PlayerIn(0), kZip, 100, 100,
                                        bullettest::Gun{.speed = k.speed, .distance = 1000});
            },
            Bullet);
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Text(
                                           "", [](const framebullet::PartsCase&, double) { return "twwr"; },
                                           [](const framebullet::PartsCase&, double x) {
                                               return "at " + N(x) + " 100 dir 0 distance " + N(x - 100);
                                           }));
}

// An effect plays its four frames once at the speed the shot gave it (the
// bounce effect 0.2 a step, the wall and ground effects 0.3) and is gone; a
// pause holds it.
TEST(BulletsZip, AnEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    ZipRun run;
    EffectRounds rounds;
    const std::string got = rounds.Play(
        run,
        [](CInstance* c, CInstance* p) {
            framebullet::Boss(c, 154, 142, 3, 0);
            bullettest::Fire(p, kZip, 150, 150, Shot(10, 200));  // turned aside by the boss
            bullettest::Fire(p, kZip, 150, 200, Shot(10, 3));    // past its range
            Made(c, object::kWall, 154, 242);
            bullettest::Fire(p, kZip, 150, 250, Shot(10, 1));  // bounces, then past its range
        },
        {object::kBoss, object::kWall}, {kBounceFx, kWallFx, kGround},
        [](CInstance* i, int32_t fx) {
            return std::string(fx == kBounceFx ? "bounce"
                               : fx == kWallFx ? "wall"
                                               : "ground") +
                   " at y " + R(Get(i, var::y));
        },
        " seen at ",
        [](int32_t frame) {
            if (frame == 4) ForceTurns();
        });
    const int32_t fast = EffectRounds::Lived(0.3), slow = EffectRounds::Lived(0.2);
    // Those that go in one step are told in the order they were made.
    EXPECT_EQ(got, EffectRounds::Text(" seen at ", {{"wall at y 150", fast},
                                                    {"ground at y 200", fast},
                                                    {"ground at y 250", fast},
                                                    {"bounce at y 250", slow}}));
}

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; then it flies a whole step of bullet_speed x dtr.
TEST(BulletsZip, APausedShotKeepsItsPlaceAndDepthAndFliesOnAfterThePause) {
    ZipRun run;
    double id = -1;
    auto show = [&](double bid) {
        CInstance* b = bullettest::Find(bid);
        if (!b) return std::string("none");
        return R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " depth " + V(b, var::depth) + " held " +
               V(b, var::pause_started);
    };
    constexpr int32_t kStarts[] = {4, 20};
    constexpr double kDtrs[] = {1, 2};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        for (size_t k = 0; k < std::size(kStarts); ++k) {
            const int32_t t = frame - kStarts[k];
            if (t < 0 || t > 7) continue;
            if (t == 0) {
                *run.dtr = kDtrs[k];
                run.harness.Report("dtr " + N(kDtrs[k]) + ":");
                id = bullettest::Fire(run.PlayerIn(0), kZip, 150, 100,
                                      bullettest::Gun{.speed = 2, .dir = 270, .distance = 1000});
            }
            if (t >= 1 && t <= 6) run.harness.Report(std::to_string(t) + ": " + show(id));
            if (t == 2) SetGlobal(var::paused, 1);
            if (t == 4) SetGlobal(var::paused, 0);
            if (t == 7) Sweep(c, {kZip});
        }
    };
    std::string expected;
    for (double dtr : kDtrs) {
        const double s = 2 * dtr;
        auto at = [](double y, double depth, int held) {
            return "150 " + N(y) + " depth " + N(depth) + " held " + std::to_string(held) + "\n";
        };
        expected += "dtr " + N(dtr) + ":\n1: " + at(100, -104, 0) + "2: " + at(100 + s, -104, 0) +
                    "3: " + at(100 + s, -104, 1) + "4: " + at(100 + s, -104, 1) + "5: " + at(100 + 2 * s, -104 - s, 0) +
                    "6: " + at(100 + 3 * s, -104 - 2 * s, 0);
    }
    EXPECT_EQ(run.Run(30), expected);
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the zip fires through the move state: the shot shows on
// its first step facing its flight, flies, hurts an enemy standing on its line
// 40 pixels out through the hit rule with the gun's damage, knock-back and hit
// sound, back against its flight, and ends.
TEST(BulletsZip, ARealPlayersZipShotFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPress = 5;
    ZipRun run;
    Names names;
    double back = 0;
    framebullet::WatchHitsBack(run, names, back, {}, true);
    framebullet::NoteSounds(run, {kHitSound, kEndSound, kBounceSound});
    framebullet::Shots shots(run, kZip, game::event::o_bullet_zip_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kZipGun);
            names.of[p->id] = "the player";
        }
        if (frame == kPress + 30) {
            run.harness.Report("shots left " + std::to_string(gameharness::LiveInstances(kZip).size()));
            run.harness.FinishAfterThisFrame();
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report(framebullet::ShownFacing(b));
            framebullet::EnemyOnItsLine(c, b, names, back, 40, 5);
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(60),
              "shot shown 1, facing its flight 1, bullet_speed=5 bullet_distance=600 bullet_hitpoints=1 "
              "player_hit_knockoff=1.6 player_hit_knockoff_fade=0.1 bullet_sound=486 "
              "bullet_environment_sound=487\nsound 486\nHitEnemy the enemy damage 1 knockoff 1.6 fade 0.1 "
              "back along the line 0.000 by the player\nshots left 0\n");
}

}  // namespace bullets_zip
