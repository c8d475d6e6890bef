// Bullets: the void's shot and trail, the blitz's shot and sparks. The Creates,
// the void's first step out of a wall, the pull (who, how hard, its power over
// the steps at three frame times, the tournament's players), what a part meets
// and in which order, bosses that cannot be hurt, bounces with one sound a
// contact and the range over every leg; the blitz's kink on forced and on
// seeded draws, its range over both legs, the trails' spacing and the parts'
// lives, tournament hits and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_void_blitz {

using namespace framebullet::shorthand;

constexpr int32_t kVoid = game::object::o_bullet_void;
constexpr int32_t kVoidPart = game::object::o_bullet_void_part;
constexpr int32_t kVoidBounce = game::object::o_bullet_void_bounce;
constexpr int32_t kVoidGround = game::object::o_bullet_void_hit_ground;
constexpr int32_t kBlitz = game::object::o_bullet_blitz;
constexpr int32_t kSpark = game::object::o_bullet_blitz_part;
constexpr int32_t kSplit = game::object::o_bullet_blitz_split;
constexpr int32_t kBlitzGround = game::object::o_bullet_blitz_hit_ground;
constexpr int32_t kBlitzWall = game::object::o_bullet_blitz_hit_wall;
constexpr double kHitSound = game::sound::snd_duck_enter_through_door, kEndSound = game::sound::snd_duck_jumps_out_hatch;  // what the scenes' guns give
constexpr double kBounceSound = game::sound::snd_void_bounce;

using VoidBlitzRun =
    framebullet::BulletRun<game::event::o_bullet_void_Step_0, game::event::o_bullet_void_part_Step_0,
                            game::event::o_bullet_blitz_Step_0, game::event::o_bullet_blitz_part_Step_0>;

const bullettest::Gun kGun = {
    .knockoff = 1.6, .knockoffFade = 0.1, .hitpoints = 1.5, .sound = kHitSound, .environmentSound = kEndSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

inline void SweepAll(CInstance* c) {
    framebullet::SweepScene(
        c, {kVoid, kVoidPart, kVoidBounce, kVoidGround, kBlitz, kSpark, kSplit, kBlitzGround, kBlitzWall});
}

inline std::string Effects() {
    return framebullet::Effects({{kVoidBounce, "bounce effect"},
                                  {kVoidGround, "ground effect"},
                                  {kSplit, "split"},
                                  {kBlitzWall, "wall effect"},
                                  {kBlitzGround, "ground effect"}},
                                 " no effect", true);
}

struct Watch : framebullet::WhoWatch {
    explicit Watch(bullettest::BulletRun& r) : WhoWatch(r, {kHitSound, kEndSound, kBounceSound}) {}
    Watch(bullettest::BulletRun& r, Names& n) : WhoWatch(r, n, {kHitSound, kEndSound, kBounceSound}) {}
    void Start(int32_t bullet) {
        WhoWatch::Start(bullet,
                        {{kVoidBounce, "bounce effect"},
                         {kVoidGround, "ground effect"},
                         {kSplit, "split"},
                         {kBlitzWall, "wall effect"},
                         {kBlitzGround, "ground effect"}},
                        [](const framebullet::Creation& c) { return c.object != kVoidPart && c.object != kSpark; });
    }
};

// ---------------------------------------------------------------------------
// The Creates

// A new void shot holds the shot's defaults, its range starting where it is
// made, no legs, hidden, animating at 0.3, no contact and no pull yet, its
// first trail part 10 pixels off; a new blitz shot its straight path, no kink
// to come, its first spark 20 pixels off.
TEST(BulletsVoidBlitz, TheCreatesSetTheirValuesAndStartTheRangeAndTheTrailWhereTheShotIsMade) {
    const framebullet::FieldList voidFields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::dist_bounce, &var::visible,
         &var::delta_image_speed, &var::take_hit, &var::pull_power, &var::full_power, &var::spawn_part_dist,
         &var::last_x, &var::last_y, &var::coll_obj});
    const framebullet::FieldList blitzFields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::add_distance, &var::changed_dir,
         &var::change_on_dist, &var::spawn_part_dist, &var::last_x, &var::last_y});
    VoidBlitzRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kVoid,
                                          [&](CInstance* b) { return framebullet::Fields(b, voidFields); });
        if (frame == 5)
            framebullet::MadeAtTwoPlaces(run, c, kBlitz,
                                          [&](CInstance* b) { return framebullet::Fields(b, blitzFields); });
    };
    EXPECT_EQ(run.Run(6),
              framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " dist_bounce=0 visible=0 delta_image_speed=0.3 take_hit=0 pull_power=0 full_power=0 "
                         "spawn_part_dist=10 last_x=" +
                         x + " last_y=" + y + " coll_obj=unset";
              }) + framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " add_distance=0 changed_dir=0 change_on_dist=99999 spawn_part_dist=20 last_x=" + x +
                         " last_y=" + y;
              }));
}

// ---------------------------------------------------------------------------
// The void's first step

// The first step takes the start again and shows the shot, moving nothing;
// inside a wall it turns from the block's origin plus (8, 8) to itself with
// no draw, a breakable there breaking the way the gun aimed, for its
// shooter; no effect, no sound, no hit, and its picture keeps its angle. Its
// second step meets the wall or the enemy it was made in.
TEST(BulletsVoidBlitz, TheVoidsFirstStepTurnsItOutOfASpawnWallWithNoDrawAndBreaksABreakableThere) {
    struct Case {
        const char* name;
        double wallX, wallY;
        bool prop;
        double turned;
        bool enemy = false;
    };
    const Case cases[] = {
        {"in the open", NAN, NAN, false, 30},
        {"inside a wall", 144, 140, false, framebullet::AwayFrom(152, 148, 150, 150)},
        {"inside a breakable", 140, 144, true, framebullet::AwayFrom(148, 152, 150, 150)},
        {"on an enemy", NAN, NAN, false, 30, true},
    };
    VoidBlitzRun run;
    Watch watch(run);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kVoid}, {framebullet::kIrandomRange, framebullet::kRandomRange});
            watch.Start(kVoid);
            framebullet::NotePropEnds();
        }
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase);
        if (!k) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            watch.Clear(p);
            run.harness.Report(std::string(k->name) + ":");
            framebullet::g_props.ends.clear();
            if (!std::isnan(k->wallX)) Made(c, k->prop ? object::kProp : object::kWall, k->wallX, k->wallY);
            if (k->enemy) watch.names.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0))] = "enemy";
            framebullet::g_draws.calls.clear();
            id = bullettest::Fire(p, kVoid, 150, 150, Shot(2, 1000, 30));
            watch.names.of[int32_t(id)] = "shot";
            Set(bullettest::Find(id), var::image_angle, 7);
        } else if (phase == 1) {
            CInstance* b = bullettest::Find(id);
            std::string props;
            for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                props += " broke toward " + N(e.dir) + " for " + watch.names(e.player);
            run.harness.Report("at " + V(b, var::x) + " " + V(b, var::y) + " dir " + R(Get(b, var::bullet_dir)) + " " +
                               framebullet::Fields(b, {&var::visible, &var::image_angle, &var::first_time}) +
                               " draws " + framebullet::g_draws.Calls() + props + ";" + Effects());
        } else if (phase == 3) {
            SweepAll(c);
        }
    };
    std::string expected;
    for (const Case& k : cases)
        expected += std::string(k.name) + ":\nat 150 150 dir " + R(k.turned) +
                    " visible=1 image_angle=7 first_time=0 draws " + (k.prop ? " broke toward 30 for shooter" : "") +
                    "; no effect\n";
    // Its second step meets the wall it was made in: its one contact.
    const std::string contact =
        "shot: made bounce effect ahead -2.828 2.828 depth -154.000\n"
        "shot: sound=542 priority=10 loop=0 pitch=-1\n";
    expected.insert(expected.find("inside a breakable:"), contact);
    expected +=
        "enemy: sound=80 priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=210 "
        "alarm=0 by=shooter\n";
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The pull

// What each enemy (or player) took from the pull when its own step came:
// "-" for nothing, else its knock-back and its direction; the knock-back is
// then taken away again, so that nothing drifts.
struct Pulls {
    std::map<int32_t, std::string> last;
    void Watch(bullettest::BulletRun& run, int32_t stepRow) {
        run.harness.WatchEvent(stepRow, [this](CInstance* self, CInstance*) {
            const bool pulled = script::Eq(Get(self, var::knockoff_fade), 0.1);
            last[self->id] = pulled ? R(Get(self, var::knockoff)) + " toward " + R(Get(self, var::knockoff_dir)) : "-";
            Set(self, var::knockoff, 0);
            Set(self, var::knockoff_fade, -1);
        });
    }
};

// Within 80 pixels, every enemy is drawn towards the shot as hard as it is far
// from it, d / 80 of the pull's power, its knock-back pointing from the shot to
// it (so it moves back towards the shot) and fading at 0.1: a dying enemy a
// quarter as hard, the anchored kind (14) never, the shielded kind (11) only
// while it can be hurt, any other kind even while invincible. Exactly 80 pixels
// off is out of reach. In the shot's second step the power is still 0.
TEST(BulletsVoidBlitz, TheVoidDrawsEnemiesWithinEightyPixelsAsHardAsTheyAreFarSaveTheKindsItLeaves) {
    struct Case {
        const char* name;
        double dx, dy, kind, lives, invincible;
        double share;  // of the power; 0 not drawn
    };
    const Case cases[] = {
        {"40 right", 40, 0, 0, 5, 0, 0.5},
        {"30, 40 off", -30, 40, 0, 5, 0, 50.0 / 80},
        {"79 up", 0, -79, 3, 5, 0, 79.0 / 80},
        {"80 left", -80, 0, 0, 5, 0, 0},
        {"dying 40 down", 0, 40, 0, 0, 0, 0.125},
        {"invincible 40 left", -40, 0, 5, 5, 1, 0.5},
        {"anchored kind", 20, 20, 14, 5, 0, 0},
        {"shielded kind, hurtable", -20, 20, 11, 5, 0, std::hypot(20, 20) / 80},
        {"shielded kind, invincible", 20, -20, 11, 5, 1, 0},
    };
    VoidBlitzRun run;
    Pulls pulls;
    pulls.Watch(run, game::event::o_Enemy_Step_0);
    std::map<int32_t, const Case*> enemies;
    double id = -1;
    int32_t fired = -100;
    auto report = [&](const char* when) {
        run.harness.Report(std::string(when) + ": power " + V(id, var::pull_power));
        for (const auto& [e, k] : enemies) run.harness.Report(std::string(" ") + k->name + ": " + pulls.last[e]);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            for (const Case& k : cases) {
                const double e = framebullet::Enemy(c, 200 + k.dx, 200 + k.dy, k.lives, k.invincible);
                Set(bullettest::Find(e), var::enemy_type, k.kind);
                enemies[int32_t(e)] = &k;
            }
            id = bullettest::Fire(run.PlayerIn(0), kVoid, 200, 200, Shot(0, 1000));
            fired = frame;
        }
        for (const auto& [e, k] : enemies) {  // the enemies stay where the case put them
            Set(bullettest::Find(e), var::x, 200 + k->dx);
            Set(bullettest::Find(e), var::y, 200 + k->dy);
        }
        // The enemies step after the shot, so each frame they see its pull.
        if (frame == fired + 2) report("after the second step");
        if (frame == fired + 20) {
            report("at full power");
            run.harness.FinishAfterThisFrame();
        }
    };
    auto text = [&](const char* when, double power) {
        std::string t = std::string(when) + ": power " + N(power) + "\n";
        for (const Case& k : cases) {
            t += std::string(" ") + k.name + ": ";
            if (k.share == 0) {
                t += "-\n";
                continue;
            }
            t += R(k.share * (power == 1 ? 1 : 0)) + " toward " +
                 R(framebullet::AwayFrom(200, 200, 200 + k.dx, 200 + k.dy)) + "\n";
        }
        return t;
    };
    EXPECT_EQ(run.Run(40), text("after the second step", 0.1) + text("at full power", 1));
}

// The power grows by 0.1 x dtr each step after the pull, until the next
// growth would reach 1, when it is 1 and whole; each step's pull uses the
// power from before its growth. Told at dtr 0.5, 1 and 2 for an enemy 40
// pixels off: the power before each step and the pull it took.
TEST(BulletsVoidBlitz, ThePullsPowerGrowsByATenthTimesDtrAStepUntilItIsWholeAtEachFrameTime) {
    constexpr double kDtrs[] = {0.5, 1, 2};
    constexpr int32_t kEach = 26, kSteps = 24;
    VoidBlitzRun run;
    Pulls pulls;
    pulls.Watch(run, game::event::o_Enemy_Step_0);
    std::vector<std::string> seen;
    double id = -1, enemy = -1;
    run.harness.WatchEvent(game::event::o_bullet_void_Step_0, [&](CInstance* self, CInstance*) {
        if (self->id == int32_t(id) && !script::Eq(Get(self, var::first_time), 1))
            seen.push_back(R(Get(self, var::pull_power)) + "/" + V(self, var::full_power));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / kEach, t = (frame - 4) % kEach;
        if (frame < 4 || k >= int32_t(std::size(kDtrs))) return;
        if (t == 0) {
            *run.dtr = kDtrs[k];
            seen.clear();
            pulls.last.clear();
            enemy = framebullet::Enemy(c, 240, 200, 5, 0);
            id = bullettest::Fire(run.PlayerIn(0), kVoid, 200, 200, Shot(0, 1000));
        }
        if (t >= 1) Set(bullettest::Find(enemy), var::x, 240);
        if (t == kSteps) {
            std::string line = "dtr " + N(kDtrs[k]) + ":";
            for (const std::string& s : seen) line += " " + s;
            run.harness.Report(line);
        }
        if (t == kEach - 1) SweepAll(c), Sweep(c, {enemytest::kEnemy});
    };
    std::string expected;
    for (double dtr : kDtrs) {
        expected += "dtr " + N(dtr) + ":";
        double power = 0, full = 0;
        for (int32_t s = 2; s <= kSteps; ++s) {  // the steps seen before they ran, the first excluded
            if (s > 2) {
                if (full == 0) {
                    if (power + 0.1 * dtr < 1 - 0.00001)
                        power += 0.1 * dtr;
                    else
                        power = 1, full = 1;
                }
            }
            expected += " " + R(power) + "/" + N(full);
        }
        expected += "\n";
    }
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(kDtrs))), expected);
}

// In a tournament the shot draws every other player within reach, whatever
// its state, and never its shooter; no enemy is drawn.
TEST(BulletsVoidBlitz, ATournamentVoidDrawsTheOtherPlayersAndNeitherItsShooterNorAnEnemy) {
    VoidBlitzRun run;
    const framebullet::Duel duel(run);
    Pulls pulls;
    pulls.Watch(run, game::event::o_Enemy_Step_0);
    pulls.Watch(run, game::event::o_Player_Step_0);
    double enemy = -1, id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame < 4) return;
        duel.Hold(240, 200, 291, 1, false);  // hit and invincible: drawn all the same
        Set(duel.Shooter(), var::x, 200);
        Set(duel.Shooter(), var::y, 230);
        if (frame == 4) {
            enemy = framebullet::Enemy(c, 200, 170, 5, 0);
            id = bullettest::Fire(duel.Shooter(), kVoid, 200, 200, Shot(0, 1000));
        }
        if (enemy >= 0) Set(bullettest::Find(enemy), var::y, 170);
        if (frame == 24) {
            run.harness.Report("other player: " + pulls.last[duel.Target()->id] +
                               "; shooter: " + pulls.last[duel.Shooter()->id] +
                               "; enemy: " + pulls.last[int32_t(enemy)] + "; power " + V(id, var::pull_power));
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(40), "other player: 0.5 toward 0; shooter: -; enemy: -; power 1\n");
}

// ---------------------------------------------------------------------------
// What a part meets

struct Scene {
    std::string name;
    int32_t bullet;
    double speed, range;
    framebullet::Build build;
    std::string expected;
};

// From (150, 150) along 0 degrees, every draw 0. A target ends either shot:
// the void hits back along its flight, the blitz back toward its start, both
// with no effect; a boss that takes no damage (immune or out of lives) ends it
// with its glance in front of the boss (the void's bounce 3 pixels ahead
// across its way, the blitz's wall effect at its own angle) and the end sound.
// A wall ends the blitz with its wall effect at a drawn angle and bounces the
// void; both break what they meet.
TEST(BulletsVoidBlitz, EachPartTestsTargetsThenWallsThenTheRangeAndEachGunEndsOrBouncesItsWay) {
    const std::string env = "shot: sound=81 priority=12 loop=0 pitch=-1\n";
    auto hurt = [](double dir) {
        return "enemy: sound=80 priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=1.6 "
               "fade=0.1 dir=" +
               N(dir) + " alarm=0 by=shooter\nshot gone; no effect\n";
    };
    const std::string boss =
        "HitBoss target=boss damage=1.5 by=shooter\nshot: sound=80 priority=12 loop=0 "
        "pitch=-1\nshot gone; no effect\n";
    const std::string bounce =
        "shot: made bounce effect ahead 4.000 0.000 depth -154.000\n"
        "shot: sound=542 priority=10 loop=0 pitch=-1\n";
    using namespace framebullet;
    const std::vector<Scene> voidScenes = {
        {"an enemy and a wall in one part", kVoid, 10, 200, EnemyAndWall(154), hurt(180)},
        {"a static enemy", kVoid, 10, 200,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(StaticEnemy(c, 156, 150, 3, 0))] = "static"; },
         "static: sound=80 priority=12 loop=0 pitch=-1\nHitStaticEnemy target=static damage=1.5 splat=1 dir=180 "
         "alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt", kVoid, 10, 200, BossOf(154, 3, 1, NAN, NAN, true), boss},
        {"an immune boss", kVoid, 10, 200, BossOf(154, 3, 0, 37),
         "shot: made bounce effect ahead 3.000 0.000 depth 36.000\n" + env +
             "shot gone; bounce effect at 155 150 depth 36 speed 0.3 angle -90\nboss_lives 3\n"},
        {"a boss out of lives", kVoid, 10, 200, BossOf(154, 0, 1, -20, NAN, true),
         "shot: made bounce effect ahead 3.000 0.000 depth -21.000\n" + env +
             "shot gone; bounce effect at 155 150 depth -21 speed 0.3 angle -90\n"},
        {"a breakable", kVoid, 10, 200, PropAt(154, 142, "breakable"),
         bounce + "shot at 134 150 dir 180 distance 20; bounce effect at 156 150 depth -154 speed 0.2 angle 270\n"
                  "breakable gone, destroyed toward 0 for shooter\n"},
        {"a statue in world 1 with its ghost", kVoid, 10, 200, StatueAt(154, 142, kStatueCases[0]),
         bounce + "shot at 134 150 dir 180 distance 20; bounce effect at 156 150 depth -154 speed 0.2 angle 270\n"
                  "statue release_ghost 1 first_dir 180\n"},
        {"a hidden door that may show", kVoid, 10, 200, HiddenDoor(154, 142, 1),
         bounce + "shot at 134 150 dir 180 distance 20; bounce effect at 156 150 depth -154 speed 0.2 angle 270\n"
                  "door hidden 0\n"},
        {"the range reached exactly", kVoid, 4, 4, Nothing,
         "shot: made ground effect ahead 0.000 0.000 depth -154.000\n" + env +
             "shot gone; ground effect at 154 150 depth -154 speed 0.3 angle 0\n"},
    };
    const std::vector<Scene> blitzScenes = {
        {"an enemy and a wall in one part", kBlitz, 10, 200, EnemyAndWall(154), hurt(AwayFrom(156, 153, 150, 150))},
        {"a boss that can be hurt", kBlitz, 10, 200, BossOf(154, 3, 1, NAN, NAN, true), boss},
        {"an immune boss", kBlitz, 10, 200, BossOf(154, 3, 0, 37),
         "shot: made wall effect ahead 0.000 0.000 depth 36.000\n" + env +
             "shot gone; wall effect at 152 150 depth 36 speed 0.3 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", kBlitz, 10, 200, BossOf(154, 0, 1, -20, NAN, true),
         "shot: made wall effect ahead 0.000 0.000 depth -21.000\n" + env +
             "shot gone; wall effect at 152 150 depth -21 speed 0.3 angle 180\n"},
        {"a breakable", kBlitz, 10, 200, PropAt(154, 142, "breakable"),
         "shot: made wall effect ahead 0.000 0.000 depth -154.000\n" + env +
             "shot gone; wall effect at 152 150 depth -154 speed 0.3 angle 0\n"
             "breakable gone, destroyed toward 0 for shooter\n"},
        {"a statue in world 1 with its ghost", kBlitz, 10, 200, StatueAt(154, 142, kStatueCases[0]),
         "shot: made wall effect ahead 0.000 0.000 depth -154.000\n" + env +
             "shot gone; wall effect at 152 150 depth -154 speed 0.3 angle 0\n"
             "statue release_ghost 1 first_dir 180\n"},
        {"the range reached exactly", kBlitz, 4, 4, Nothing,
         "shot: made ground effect ahead 0.000 0.000 depth -154.000\n" + env +
             "shot gone; ground effect at 156 150 depth -154 speed 0.3 angle 0\n"},
        {"the range passed", kBlitz, 4, 3, Nothing,
         "shot: made ground effect ahead 0.000 0.000 depth -154.000\n" + env +
             "shot gone; ground effect at 154 150 depth -154 speed 0.3 angle 0\n"},
    };
    for (const std::vector<Scene>* scenes : {&voidScenes, &blitzScenes}) {
        const int32_t bullet = scenes->front().bullet;
        VoidBlitzRun run;
        SceneTable<Scene> table{
            run,
            *scenes,
            {kVoid, kVoidPart, kVoidBounce, kVoidGround, kBlitz, kSpark, kSplit, kBlitzGround, kBlitzWall}};
        table.flying = nullptr;
        Watch watch(run, table.stage.names);
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) {
                ForceDrawsOf({bullet}, {kIrandomRange, kIrandom, kChoose}, true);
                watch.Start(bullet);
                NotePropEnds();
            }
            table.Step(
                frame, c,
                [&](const Scene& s) {
                    g_props.ends.clear();
                    // The blitz's kink roll: no kink; every other draw 0.
                    g_draws.forced = s.bullet == kBlitz ? std::vector<double>{99} : std::vector<double>{};
                    const double id = bullettest::Fire(run.PlayerIn(0), s.bullet, 150, 150, Shot(s.speed, s.range));
                    watch.names.of[int32_t(id)] = "shot";
                    return id;
                },
                [](double id) { return "shot " + Flown(id, true) + ";" + Effects(); });
        };
        EXPECT_EQ(run.Run(table.Frames()), table.Expected()) << (bullet == kVoid ? "void" : "blitz");
    }
}

// In a tournament either shot hurts another player in the move state, never
// its shooter nor an enemy: the void by bullet_hitpoints as it is, back along
// its flight; the blitz by whole points, back toward its start.
TEST(BulletsVoidBlitz, ATournamentShotHurtsAnotherMovingPlayerTheVoidByItsDamageTheBlitzByWholePoints) {
    VoidBlitzRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound});
    constexpr int32_t kObjects[] = {kVoid, kBlitz};
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame < 4) return;
        const int32_t k = (frame - 4) / 8, t = (frame - 4) % 8;
        if (k >= 2) return;
        duel.Hold(170, 154, 289, 0, false);
        if (t == 0) {
            names.of[duel.Shooter()->id] = "shooter";
            names.of[duel.Target()->id] = "target";
            bullettest::Gun g = Shot(4, 1000, 0);
            g.hitpoints = 0.4;
            id = bullettest::Fire(duel.Shooter(), kObjects[k], 150, 150, g);
            names.of[int32_t(id)] = "shot";
            framebullet::Enemy(c, 160, 150, 5, 0);
        }
        if (t == 7) {
            run.harness.Report(std::string(k ? "blitz" : "void") + " shot " +
                               (bullettest::Find(id) ? "flies" : "gone"));
            SweepAll(c);
            Sweep(c, {enemytest::kEnemy});
        }
    };
    // The blitz's way from its start to the player, half a turn on, in single
    // precision as the runtime adds it.
    const double back = double(float(framebullet::AwayFrom(150, 150, 170, 154)) + 180.0f);
    EXPECT_EQ(run.Run(24),
              "sound=80 priority=12 loop=0 pitch=-1\nHitPlayer target=target damage=0.4 knockoff=1.6 "
              "fade=0.1 dir=180 by=shooter name=-1 sprite=-1 enemy=-1\nvoid shot gone\n"
              "sound=80 priority=12 loop=0 pitch=-1\nHitPlayer target=target damage=1 knockoff=1.6 "
              "fade=0.1 dir=" +
                  N(back) + " by=shooter name=-1 sprite=-1 enemy=-1\nblitz shot gone\n");
}

// ---------------------------------------------------------------------------
// The void's bounces and legs

// Between two blocks, every draw 0, the void bounces at every contact with one
// bounce effect, one bounce sound at priority 10 and a new leg, until its path
// over every leg reaches its range (equal counts): 32 pixels to the right
// block, 64 back, 64 again, and 40 more, where it leaves its ground effect.
TEST(BulletsVoidBlitz, TheVoidBouncesOnceAContactWithOneSoundAndItsRangeCountsEveryLeg) {
    VoidBlitzRun run;
    Watch watch(run);
    double id = -1;
    auto bounces = [] {
        int32_t n = 0;
        for (const framebullet::Creation& k : framebullet::g_creations.made) n += k.object == kVoidBounce;
        return n;
    };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || !self || self->objectIndex != kVoid) return;
        const double s = ScriptValue_ToReal(*a[0]);
        if (s == kBounceSound)
            run.harness.Report("contact at " + R(Get(self, var::x)) + " " + R(Get(self, var::y)) + ": dist_bounce " +
                               R(Get(self, var::dist_bounce)) + ", bounce effects " + std::to_string(bounces()));
        if (s == kEndSound)
            run.harness.Report("ends at " + R(Get(self, var::x)) + " " + R(Get(self, var::y)) + " distance " +
                               R(Get(self, var::distance)) + ", ground effects " +
                               std::to_string(gameharness::LiveInstances(kVoidGround).size()));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::ForceDrawsOf({kVoid}, {framebullet::kIrandomRange}, true);
            watch.Start(kVoid);
            watch.Clear(p);
            Made(c, object::kWall, 100, 142);  // 100 to 115
            Made(c, object::kWall, 184, 142);  // 184 to 199
            id = bullettest::Fire(p, kVoid, 150, 150, Shot(2, 200));
            watch.names.of[int32_t(id)] = "shot";
        }
        if (frame > 4 && !bullettest::Find(id)) run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    const char* contacts[][2] = {{"182", "32"}, {"118", "96"}, {"182", "160"}};
    for (int k = 0; k < 3; ++k)
        expected += std::string("shot: made bounce effect ahead ") + (k % 2 ? "-4.000" : "4.000") +
                    " 0.000 depth -154.000\ncontact at " + contacts[k][0] + " 150: dist_bounce " + contacts[k][1] +
                    ", bounce effects " + std::to_string(k + 1) + "\nshot: sound=542 priority=10 loop=0 pitch=-1\n";
    EXPECT_EQ(run.Run(200), expected +
                                "shot: made ground effect ahead 0.000 0.000 depth -154.000\nends at 142 150 "
                                "distance 200, ground effects 1\nshot: sound=81 priority=12 loop=0 pitch=-1\n");
}

// A void long inside a wall makes one contact: one bounce effect, one sound,
// one leg, though each part inside turns it again with a draw of its own; the
// contact ends in the first part clear of the wall whose point 2 pixels behind
// is clear too.
TEST(BulletsVoidBlitz, AVoidLongInAWallMakesOneContactWithOneSoundYetIsTurnedInEveryPartInside) {
    VoidBlitzRun run;
    Watch watch(run);
    int32_t turns = 0;
    const std::string got = framebullet::LongInAWall(
        run,
        [&](CInstance* p) {
            framebullet::ForceDrawsOf({kVoid}, {framebullet::kIrandomRange}, true);
            watch.Start(kVoid);
            watch.Clear(p);
        },
        [&](CInstance* p) {
            const double id = bullettest::Fire(p, kVoid, 150, 150, Shot(1, 1000));
            watch.names.of[int32_t(id)] = "shot";
            return id;
        },
        [](CInstance*) { return std::string(); },
        [&] {
            for (const std::string& call : framebullet::g_draws.calls) turns += call == "irandom_range -10 10";
            return "turns " + std::to_string(turns);
        },
        SweepAll);
    std::string expected =
        "shot: made bounce effect ahead -4.000 0.000 depth -154.000\n"
        "shot: sound=542 priority=10 loop=0 pitch=-1\n";
    for (int x = 149; x >= 138; --x)
        expected += "x " + std::to_string(x) + " take_hit " + (x >= 140 ? "1" : "0") + " dist_bounce 1\n";
    EXPECT_EQ(got, expected + "turns 8\n");
}

// ---------------------------------------------------------------------------
// The blitz's kink

// With the draws forced (a kink roll of 10, 2 of the kink span, no spread, the
// turn's sign -1 and size 15, the flash's angle 40) a blitz of range 61 turns
// once its path reaches round(0.17 x 61) + 2 = 12: by -15 degrees, facing the
// new way, its leg starting again there with the 12 flown kept, the flash one
// depth in front of it; its range counts both legs, so it ends past 49 more.
TEST(BulletsVoidBlitz, AKinkingBlitzTurnsOnceAtItsDrawnPointWithAFlashAndItsRangeCountsBothLegs) {
    VoidBlitzRun run;
    Watch watch(run);
    double id = -1;
    std::string kink;
    run.harness.WatchEvent(game::event::o_bullet_blitz_split_Create_0, [&](CInstance* s, CInstance*) {
        CInstance* b = bullettest::Find(id);
        kink = "kink at " + R(Get(s, var::x)) + " " + R(Get(s, var::y)) + " distance " + R(Get(b, var::distance)) +
               " draws " + framebullet::g_draws.Calls();
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || !self || self->objectIndex != kBlitz || ScriptValue_ToReal(*a[0]) != kEndSound) return;
        run.harness.Report(kink + "\nafter it " + framebullet::Flown(self->id, true) + " angle " +
                           R(Get(self, var::image_angle)) + " " +
                           framebullet::Fields(self, {&var::changed_dir, &var::add_distance}) + " leg from " +
                           R(Get(self, var::dist_start_x)) + " " + R(Get(self, var::dist_start_y)));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::ForceDrawsOf(
                {kBlitz}, {framebullet::kIrandom, framebullet::kIrandomRange, framebullet::kChoose}, true);
            framebullet::g_draws.forced = {10, 2, 0, -1, 15, 40};
            watch.Start(kBlitz);
            watch.Clear(p);
            id = bullettest::Fire(p, kBlitz, 150, 150, Shot(2, 61));
            watch.names.of[int32_t(id)] = "shot";
        }
        if (frame == 5) run.harness.Report("kinks at " + V(id, var::change_on_dist));
        if (frame > 5 && !bullettest::Find(id)) run.harness.FinishAfterThisFrame();
    };
    // 50 along -15 degrees from (162, 150), the first part past 49.
    const double leg = 50, ex = 162 + leg * std::cos(15 * M_PI / 180), ey = 150 + leg * std::sin(15 * M_PI / 180);
    EXPECT_EQ(run.Run(80),
              "kinks at 12\nshot: made split ahead 0.000 0.000 depth -155.000\n"
              "shot: made ground effect ahead 0.000 0.000 depth " +
                  Moved(-4 - (150 + 48 * std::sin(15 * M_PI / 180))) +
                  "\nkink at 162 150 distance 12 draws [irandom 99][irandom_range 0 36][irandom_range -3 3]"
                  "[choose 1 -1][irandom 15]\nafter it at " +
                  R(ex) + " " + R(ey) + " dir -15 distance " + R(12 + leg) +
                  " angle 165 changed_dir=1 add_distance=12 leg from 162 150\n"
                  "shot: sound=81 priority=12 loop=0 pitch=-1\n");
}

// On the engine's own seeded generator, about half of many blitz shots of
// range 180 kink, each at a whole path length from 31 to 139, and every shot
// turns by a whole -3 to 3 degrees in its first step and faces its flight.
TEST(BulletsVoidBlitz, OnASeededGeneratorAboutHalfTheBlitzShotsKinkWithinTheirRangeAndAllSpreadThreeDegrees) {
    constexpr int32_t kShots = 400;
    VoidBlitzRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            script::BuiltinReal(c, c, game::builtin::random_set_seed, 1234);
            for (int32_t k = 0; k < kShots; ++k)
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kBlitz, 150, 150,
                                               bullettest::Gun{.speed = 0, .dir = 90, .distance = 180}));
        }
        if (frame != 5) return;
        int32_t kinks = 0, outside = 0, spreadOff = 0, angleOff = 0;
        double lo = 1e9, hi = -1e9;
        std::map<double, int32_t> spreads;
        for (double id : ids) {
            CInstance* b = bullettest::Find(id);
            const double at = Get(b, var::change_on_dist), dir = Get(b, var::bullet_dir);
            if (at != 99999) {
                ++kinks;
                lo = std::min(lo, at), hi = std::max(hi, at);
                outside += at < 31 || at > 139 || at != std::floor(at);
            }
            spreadOff += dir < 87 || dir > 93 || dir != std::floor(dir);
            angleOff += Get(b, var::image_angle) != dir + 180;
            ++spreads[dir];
        }
        run.harness.Report("half kink " + std::to_string(kinks > kShots * 4 / 10 && kinks < kShots * 6 / 10) +
                           ", outside " + std::to_string(outside) + ", low end within 5 " + std::to_string(lo <= 36) +
                           ", high end within 5 " + std::to_string(hi >= 134) + ", spread off " +
                           std::to_string(spreadOff) + ", spreads seen " + std::to_string(spreads.size()) +
                           ", angle off " + std::to_string(angleOff));
        SweepAll(c);
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(10),
              "half kink 1, outside 0, low end within 5 1, high end within 5 1, spread off 0, spreads seen "
              "7, angle off 0\n");
}

// The kink roll: 49 or less kinks, 50 or more flies straight; the kink point
// is round(0.17 x range) plus a draw up to 0.6 x range cut to a whole number:
// for the range of 180, from 31 to 139, and for 61, from 10 to 46.
TEST(BulletsVoidBlitz, TheBlitzKinksOnARollOfFortyNineOrLessAtAPointWithinItsSpan) {
    struct Case {
        double range, roll, part;
        const char* expected;
    };
    const Case cases[] = {
        {180, 49, 0, "31 [irandom 99][irandom_range 0 108][irandom_range -3 3]"},
        {180, 0, 108, "139 [irandom 99][irandom_range 0 108][irandom_range -3 3]"},
        {180, 50, 7, "99999 [irandom 99][irandom_range -3 3]"},
        {180, 99, 7, "99999 [irandom 99][irandom_range -3 3]"},
        {61, 12, 36, "46 [irandom 99][irandom_range 0 36][irandom_range -3 3]"},
    };
    VoidBlitzRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - 4;
        if (k == 0) framebullet::ForceDrawsOf({kBlitz}, {framebullet::kIrandom, framebullet::kIrandomRange}, true);
        if (k >= 1 && k <= int32_t(std::size(cases))) {
            run.harness.Report("range " + N(cases[k - 1].range) + ", roll " + N(cases[k - 1].roll) + ": " +
                               V(id, var::change_on_dist) + " " + framebullet::g_draws.Calls());
            SweepAll(c);
        }
        if (k >= 0 && k < int32_t(std::size(cases))) {
            framebullet::g_draws.calls.clear();
            framebullet::g_draws.forced = {cases[k].roll, cases[k].part};
            if (cases[k].roll >= 50) framebullet::g_draws.forced = {cases[k].roll};
            id = bullettest::Fire(run.PlayerIn(0), kBlitz, 150, 150, Shot(0, cases[k].range));
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += "range " + N(k.range) + ", roll " + N(k.roll) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5 + int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The trails

// On the engine's draws: the void makes a trail part once, at the end of a
// step, it is more than spawn_part_dist from the last one (10 at first, then a
// whole 5 to 15), within 3 pixels of it, one depth behind, turned up to 20
// degrees off its way at 0.3 to 0.5 of its speed; the blitz sheds a spark in a
// part more than 20, then a whole 15 to 20, from the last, within a pixel,
// along its way at 0.05 to 0.1 of its speed.
TEST(BulletsVoidBlitz, TheTrailsAreMadePastTheirDrawnGapsNearTheShotAlongItsWayAtAShareOfItsSpeed) {
    struct Gun {
        const char* name;
        int32_t bullet, part;
        double first, lo, hi, offset, turn, slow, fast;
    };
    const Gun guns[] = {{"void", kVoid, kVoidPart, 10, 5, 15, 3, 20, 0.3, 0.5},
                        {"blitz", kBlitz, kSpark, 20, 15, 20, 1, 0, 0.05, 0.1}};
    VoidBlitzRun run;
    struct Spawned {
        double x, y, bx, by;
    };
    std::vector<Spawned> made;
    double id = -1, lastX = 0, lastY = 0, gap = 0;
    int32_t bad = 0, steps = 0, perStep = 0, crowded = 0;
    const Gun* gun = nullptr;
    run.harness.WatchEvent(game::event::o_bullet_void_Step_0, [&](CInstance*, CInstance*) {
        crowded += perStep > 1;
        perStep = 0;
        ++steps;
    });
    auto madeOne = [&](CInstance* part, CInstance*) {
        CInstance* b = bullettest::Find(id);
        if (!b || !gun) return;
        ++perStep;
        const double bx = Get(b, var::x), by = Get(b, var::y);
        const double from = std::hypot(bx - lastX, by - lastY);
        bad += !(from > gap + 0.00001);
        const double reach = gun->offset + 0.001;  // positions are kept in single precision
        bad += std::fabs(Get(part, var::x) - bx) > reach || std::fabs(Get(part, var::y) - by) > reach;
        // A new instance's depth is a whole number.
        bad += Get(part, var::depth) != std::trunc(Get(b, var::depth) + 1);
        lastX = bx, lastY = by;
        made.push_back({Get(part, var::x), Get(part, var::y), bx, by});
    };
    run.harness.WatchEvent(game::event::o_bullet_void_part_Create_0, madeOne);
    run.harness.WatchEvent(game::event::o_bullet_blitz_part_Create_0, madeOne);
    // After the part's Create and the shot's settings: its way and speed, and
    // the shot's next gap.
    std::set<int32_t> seen;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 60, t = (frame - 4) % 60;
        if (frame < 4 || k >= 2) return;
        if (t == 0) {
            gun = &guns[k];
            // The blitz's kink roll forced to none, so its way stays the one
            // its sparks take; every other draw the engine's.
            if (gun->bullet == kBlitz) {
                framebullet::ForceDrawsOf({kBlitz}, {framebullet::kIrandom});
                framebullet::g_draws.forced = {99};
            }
            made.clear();
            bad = 0;
            gap = gun->first;
            lastX = 100, lastY = 100;
            id = bullettest::Fire(run.PlayerIn(0), gun->bullet, 100, 100, Shot(3, 1000, 0));
        }
        CInstance* b = bullettest::Find(id);
        if (b) gap = Get(b, var::spawn_part_dist);
        if (b) {
            const double g = Get(b, var::spawn_part_dist);
            bad += made.size() > 0 && (g < gun->lo || g > gun->hi || g != std::floor(g));
        }
        for (int32_t pid : gameharness::LiveInstances(gun->part)) {
            if (!seen.insert(pid).second) continue;
            CInstance* p = InstanceHash::Find(pid);
            const double dir = Get(p, var::dir), spd = Get(p, var::spd);
            // A void part may have curled up to 4 degrees in its first step.
            const double off = std::remainder(dir - (b ? Get(b, var::bullet_dir) : dir), 360);
            if (std::fabs(off) > (gun->turn == 0 ? 0 : gun->turn + 4)) ++bad;
            if (spd < 3 * gun->slow || spd >= 3 * gun->fast) ++bad;
        }
        if (t == 50) {
            run.harness.Report(std::string(gun->name) + ": parts " + std::to_string(made.size() >= 6) +
                               ", first beyond " + N(gun->first) + " " +
                               std::to_string(!made.empty() && made[0].bx - 100 > gun->first) + ", faults " +
                               std::to_string(bad));
            SweepAll(c);
        }
    };
    EXPECT_EQ(run.Run(124),
              "void: parts 1, first beyond 10 1, faults 0\nblitz: parts 1, first beyond 20 1, faults 0\n");
    EXPECT_EQ(crowded, 0);
}

// A trail part drifts on its way at its speed, turns its way (the void's) and
// its picture by their amounts, and shrinks by its shrink a step until the
// next would leave it at its last size or below: a void part of size 0.5
// shrinks 16 times and goes in its 17th step, a spark of 0.5 19 times and goes
// in its 20th; at dtr 2 in about half the steps. A pause holds them.
TEST(BulletsVoidBlitz, ATrailPartDriftsCurlsSpinsAndShrinksAwayAndAPauseHoldsIt) {
    struct Case {
        const char* name;
        int32_t part;
        double dtr;
        int32_t steps;  // the step it goes in
    };
    const Case cases[] = {{"void part, dtr 1", kVoidPart, 1, 17},
                          {"void part, dtr 2", kVoidPart, 2, 9},
                          {"spark, dtr 1", kSpark, 1, 20},
                          {"spark, dtr 0.5", kSpark, 0.5, 40},
                          {"void part, paused 3", kVoidPart, 1, 20}};
    VoidBlitzRun run;
    double id = -1;
    int32_t steps = 0;
    std::string moved;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 50, t = (frame - 4) % 50;
        if (frame < 4 || k >= int32_t(std::size(cases))) return;
        const Case& cs = cases[k];
        if (t == 0) {
            *run.dtr = cs.dtr;
            // Spin 2 (drawn 2, sign 1), curl 3 (drawn 3, sign -1), size 0.5.
            framebullet::ForceDrawsOf({cs.part}, {framebullet::kRandomRange, framebullet::kChoose});
            framebullet::g_draws.forced =
                cs.part == kVoidPart ? std::vector<double>{2, 1, 3, -1, 0.5} : std::vector<double>{2, 1, 0.5};
            id = Made(c, cs.part, 100, 100);
            Set(bullettest::Find(id), var::dir, 90);
            Set(bullettest::Find(id), var::spd, 1);
            steps = 0;
        }
        CInstance* p = bullettest::Find(id);
        if (cs.steps == 20 && cs.part == kVoidPart) script::SetGlobal(var::paused, t >= 3 && t < 6 ? 1 : 0);
        if (t == 1 && p)
            moved = "after a step at " + R(Get(p, var::x)) + " " + R(Get(p, var::y)) + " dir " + R(Get(p, var::dir)) +
                    " angle " + R(Get(p, var::image_angle)) + " scale " + R(Get(p, var::scale)) + " depth " +
                    R(Get(p, var::depth));
        if (p) ++steps;
        if (!p && steps > 0) {
            run.harness.Report(std::string(cs.name) + ": gone in step " + std::to_string(steps) + "; " + moved);
            steps = 0;
            id = -1;
        }
        if (t == 49) {
            script::SetGlobal(var::paused, 0);
            SweepAll(c);
            framebullet::UnforceDraws();
        }
    };
    std::string expected;
    for (const Case& k : cases) {
        const double curl = k.part == kVoidPart ? -3 * k.dtr : 0;
        const double dy = -k.dtr;  // along 90 at 1 a step
        expected += std::string(k.name) + ": gone in step " + std::to_string(k.steps) + "; after a step at 100 " +
                    R(100 + dy) + " dir " + R(90 + curl) + " angle " + R(2 * k.dtr) + " scale " +
                    R(0.5 - (k.part == kVoidPart ? 0.03 : 0.02) * k.dtr) + " depth -99\n";
    }
    EXPECT_EQ(run.Run(4 + 50 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused either shot keeps its place and depth, held by the
// pause script, and a shot made in the pause waits for its first step; then
// they fly on.
TEST(BulletsVoidBlitz, APausedVoidOrBlitzKeepsItsPlaceAndDepthAndFliesOnAfterThePause) {
    for (int32_t object : {kVoid, kBlitz}) {
        VoidBlitzRun run;
        bool forced = false;
        const std::string got = framebullet::PausedOnce(run, object, [&](double x, double y) {
            // The blitz's spread held at 0, so that it flies straight down.
            if (object == kBlitz && !forced)
                framebullet::ForceDrawsOf({kBlitz}, {framebullet::kIrandomRange}, true), forced = true;
            return bullettest::Fire(run.PlayerIn(0), object, x, y, Shot(2, 1000, 270));
        });
        std::string expected = framebullet::PausedOnceText([](double y) { return -y - 4; }, 0);
        // The blitz's Create leaves its object's own visibility, which shows.
        if (object == kBlitz)
            for (size_t at = expected.find("visible 0"); at != std::string::npos; at = expected.find("visible 0"))
                expected.replace(at, 9, "visible 1");
        EXPECT_EQ(got, expected) << (object == kVoid ? "void" : "blitz");
    }
}

}  // namespace bullets_void_blitz
