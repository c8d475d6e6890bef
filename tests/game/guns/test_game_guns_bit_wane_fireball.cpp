// Bullets: the bit's and the wane's fanned shots and the fireball blaster's
// ball. The fanned shots' Create, their fan on the first step, what a part
// meets and in which order (their effects at their own depth, the door shown
// after the wall effect and the sound), tournament hits (the bit's in whole
// points) and the pause; the ball's Create, its rests and stages through a
// row of targets, its weakening past half its range, its puffs where it ends,
// breakables counted as hits, tournament hits and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_bit_wane_fireball {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kBit = game::object::o_bullet_bit;
constexpr int32_t kWane = game::object::o_bullet_wane;
constexpr int32_t kFireball = game::object::o_bullet_fireball_blaster;
constexpr double kHitSound = game::sound::snd_duck_enter_through_door, kEnvSound = game::sound::snd_duck_jumps_out_hatch;  // what the scenes' guns give
const std::string kHeard = "sound=80 priority=12 loop=0 pitch=-1\n";
const std::string kEnv = "sound=81 priority=12 loop=0 pitch=-1\n";

using ShotRun = framebullet::BulletRun<game::event::o_bullet_bit_Step_0, game::event::o_bullet_wane_Step_0,
                                    game::event::o_bullet_fireball_blaster_Step_0>;

const bullettest::Gun kGun = {
    .knockoff = 1.6, .knockoffFade = 0.1, .hitpoints = 1.5, .sound = kHitSound, .environmentSound = kEnvSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

// A fanned gun: its shot, its effects and their speeds, and whether a
// tournament player takes its damage in whole points.
struct FanGun {
    const char* name;
    int32_t bullet, wall, ground;
    double wallSpeed, groundSpeed;
    bool whole;
    double upStop;  // where it meets a block above it, by its picture's length
};
const FanGun kFanGuns[] = {
    {"bit", kBit, game::object::o_bullet_bit_hit_wall, game::object::o_bullet_bit_hit_ground, 0.3, 0.25, true, 146},
    {"wane", kWane, game::object::o_bullet_wane_hit_wall, game::object::o_bullet_wane_hit_ground, 0.4, 0.4, false, 148},
};
inline std::string Effects(const FanGun& g) {
    return framebullet::Effects({{g.wall, "wall effect"}, {g.ground, "ground effect"}});
}

// ---------------------------------------------------------------------------
// The fanned shots

// A new shot holds the shot's defaults, an unworked fan, nothing flown and
// its start where it was made, and is hidden.
TEST(BulletsBitWane, TheCreateSetsTheShotsDefaultsAnUnworkedFanItsStartAndHidesIt) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::angle_gap, &var::angle_half, &var::half_dir, &var::distance, &var::dist_start_x, &var::dist_start_y,
         &var::visible});
    for (const FanGun& g : kFanGuns) {
        ShotRun run;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4)
                framebullet::MadeAtTwoPlaces(run, c, g.bullet,
                                              [&](CInstance* b) { return framebullet::Fields(b, fields); });
        };
        EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                      return framebullet::kShotDefaultsMade + " angle_gap=0 angle_half=0 half_dir=0 distance=0 " +
                             "dist_start_x=" + x + " dist_start_y=" + y + " visible=0";
                  })) << g.name;
    }
}

struct FanCase {
    double count, spread;
    std::vector<double> turns;  // of shots 1, 2 ... off the aim
    double gap, half;
};

// The first step fans a shot over bullet_spread: the gap round(spread /
// (count - 1)) and the half-width round(spread / 2), each rounded on its own
// with a half to the even neighbour, shot 1 the half-width clockwise of the
// aim and each next one a gap on; a lone shot keeps the aim whatever the
// spread, its fan left at 0. The shot faces back along its flight, shows,
// takes its start again where the firing code left it and does not move; from
// its second step it flies along its place in the fan.
TEST(BulletsBitWane, TheFirstStepFansTheShotFacesItBackAndShowsItWithoutMovingIt) {
    const FanCase cases[] = {
        {4, 10, {-5, -2, 1, 4}, 3, 5},   {3, 10, {-5, 0, 5}, 5, 5},         {2, 5, {-2, 3}, 5, 2},
        {4, 20, {-10, -3, 4, 11}, 7, 10}, {3, 30, {-15, 0, 15}, 15, 15},   {2, 10, {-5, 5}, 10, 5},
        {3, 0, {0, 0, 0}, 0, 0},          {1, 30, {0}, 0, 0},              {0, 30, {0}, 0, 0},
    };
    constexpr double kAim = 40;
    for (const FanGun& g : kFanGuns) {
        ShotRun run;
        std::vector<double> ids;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4)
                for (const FanCase& k : cases)
                    for (size_t n = 0; n < k.turns.size(); ++n) {
                        bullettest::Gun gun = Shot(3, 200, kAim);
                        gun.count = k.count;
                        gun.spread = k.spread;
                        gun.number = double(n + 1);
                        ids.push_back(bullettest::Fire(run.PlayerIn(0), g.bullet, 100, 100, gun));
                        Set(bullettest::Find(ids.back()), var::x, 120);
                        Set(bullettest::Find(ids.back()), var::y, 200);
                    }
            if (frame != 5 && frame != 6) return;
            size_t at = 0;
            for (const FanCase& k : cases) {
                std::string text = std::to_string(frame - 4) + ": " + N(k.count) + " over " + N(k.spread) + ":";
                for (size_t n = 0; n < k.turns.size(); ++n, ++at) {
                    CInstance* b = bullettest::Find(ids[at]);
                    text += " " + N(Get(b, var::bullet_dir) - kAim) + " (angle " + R(Get(b, var::image_angle)) +
                            ", moved " + framebullet::MovedFrom(b, 120, 200) + ")";
                    if (n == 0)
                        text += " [gap " + V(b, var::angle_gap) + " half " + V(b, var::angle_half) + " first " +
                                V(b, var::half_dir) + " shown " + V(b, var::visible) + " start " +
                                V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + "]";
                }
                run.harness.Report(text);
            }
            if (frame == 6) Sweep(c, {g.bullet});
        };
        std::string expected;
        for (int step : {1, 2})
            for (const FanCase& k : cases) {
                expected += std::to_string(step) + ": " + N(k.count) + " over " + N(k.spread) + ":";
                for (size_t n = 0; n < k.turns.size(); ++n) {
                    expected += " " + N(k.turns[n]) + " (angle " + R(kAim + k.turns[n] + 180) + ", moved " +
                                framebullet::MovedAlong(kAim + k.turns[n], 3, step) + ")";
                    if (n == 0)
                        expected += " [gap " + N(k.gap) + " half " + N(k.half) + " first " +
                                    N(k.count > 1 ? kAim - k.half : 0) + " shown 1 start 120 200]";
                }
                expected += "\n";
            }
        EXPECT_EQ(run.Run(7), expected) << g.name;
    }
}

struct Scene {
    std::string name;
    double speed, range, dir;
    framebullet::Build build;
    std::string expected;
};

// From (150, 150). Each part runs the target test (enemy, static enemy,
// boss, each only its nearest), then the wall test, then the range end; the
// first that holds ends the shot. A hit plays the hit sound (before the hit
// rule, after it for a boss) and leaves nothing. A wall and a boss that
// takes no damage leave the gun's wall effect at the shot's own depth (not in
// front of the boss), turned like the shot, then the environment sound; past
// the range, strictly, the ground effect lies unturned at the shot's depth,
// at the gun's own speed.
TEST(BulletsBitWane, EachPartTestsTargetsThenWallsThenTheRangeAndEachStopLeavesItsEffectAtTheShotsDepth) {
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    for (const FanGun& g : kFanGuns) {
        const std::string ws = N(g.wallSpeed), gs = N(g.groundSpeed);
        const std::string wallAt = kEnv + "shot gone; wall effect at 152 150 depth -154 speed " + ws + " angle 180\n";
        const std::string upWall =
            kEnv + "shot gone; wall effect at 150 " + N(g.upStop) + " depth -154 speed " + ws + " angle 270\n";
        const std::string groundAt156 = "after one step at 154 150 distance 4\n" + kEnv +
                                        "shot gone; ground effect at 156 150 depth -154 speed " + gs + " angle 0\n";
        using namespace framebullet;
        std::vector<Scene> scenes = {
            {"an enemy and a wall in one part", 10, 200, 0, EnemyAndWall(152),
             kHeard + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=" + N(back) +
                 " alarm=0 by=shooter\nshot gone; no effect\n"},
            {"an enemy and a static enemy in one part", 10, 200, 0, EnemyAndStatic(152),
             kHeard + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\n"
                      "shot gone; no effect\n"},
            {"a static enemy, a boss and a wall in one part", 10, 200, 0, StaticBossAndWall(152, 156, 152),
             kHeard +
                 "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
            {"a boss that can be hurt and a wall", 10, 200, 0, BossOf(152, 3, 1, NAN, 152),
             "HitBoss target=boss damage=1.5 by=shooter\n" + kHeard + "shot gone; no effect\nboss_lives 1.5\n"},
            {"a boss that cannot be hurt now", 10, 200, 0, BossOf(152, 3, 0, 37), wallAt + "boss_lives 3\n"},
            {"a boss out of lives", 10, 200, 0, BossOf(152, 0, 1, -20, NAN, true), wallAt},
            {"a wall past the range", 10, 1, 0, WallAt(152), wallAt},
            {"the range reached exactly", 4, 4, 0, Nothing, groundAt156},
            {"the range passed by less than the epsilon", 4, 3.999995, 0, Nothing, groundAt156},
            {"the range passed by more than the epsilon", 4, 3.9999, 0, Nothing,
             kEnv + "shot gone; ground effect at 154 150 depth -154 speed " + gs + " angle 0\n"},
            {"the range end flying up", 4, 3, 90, Nothing,
             kEnv + "shot gone; ground effect at 150 146 depth -154 speed " + gs + " angle 0\n"},
            {"a dead enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 0, 0), wallAt},
            {"an invincible enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 5, 1), wallAt},
            {"the nearest enemy off the line, a farther one on it", 4, 5, 0, NearestOffTheLine, groundAt156},
            {"a prop, flying up", 10, 200, 90, PropAt(142, 130),
             upWall + "prop gone, destroyed toward 90 for shooter\n"},
            {"a hidden door that may show", 10, 200, 0, HiddenDoor(152, 142, 1), wallAt + "door hidden 0\n"},
            {"a hidden door that may not show", 10, 200, 0, HiddenDoor(152, 142, 0), wallAt + "door hidden 1\n"},
        };
        for (const StatueCase& st : kStatueCases)
            scenes.push_back({StatueName(st), 10, 200, 90, StatueAt(142, 130, st),
                              upWall + "statue release_ghost " + (st.released ? "1 first_dir 270" : "0 first_dir -1") +
                                  "\n"});
        ShotRun run;
        SceneTable<Scene> table{run, scenes, {g.bullet, g.wall, g.ground}};
        WatchHits(run, table.stage.names, {kHitSound, kEnvSound});
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) NotePropEnds();
            table.Step(
                frame, c,
                [&](const Scene& s) {
                    return bullettest::Fire(run.PlayerIn(0), g.bullet, 150, 150, Shot(s.speed, s.range, s.dir));
                },
                [&](double id) { return "shot " + Flown(id) + ";" + Effects(g); });
        };
        EXPECT_EQ(run.Run(table.Frames()), table.Expected()) << g.name;
    }
}

// At a wall the shot first breaks what breaks there and frees a ghost, then
// makes its wall effect and plays the environment sound, and only then shows
// a hidden door it touches.
TEST(BulletsBitWane, AtAWallTheDoorShowsOnlyAfterTheWallEffectAndTheSound) {
    const int32_t walls[] = {game::event::o_bullet_bit_hit_wall_Create_0, game::event::o_bullet_wane_hit_wall_Create_0};
    for (size_t k = 0; k < std::size(kFanGuns); ++k) {
        ShotRun run;
        double door = -1;
        framebullet::WatchTheDoor(run, walls[k], {kEnvSound}, door);
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) {
                door = framebullet::Door(c, 152, 142, 1, 1);
                bullettest::Fire(run.PlayerIn(0), kFanGuns[k].bullet, 150, 150, Shot(10, 200));
            }
            if (frame == 7) run.harness.Report("then door hidden " + V(door, var::hidden));
        };
        EXPECT_EQ(run.Run(8), "wall effect made, door hidden 1\n" + kEnv + "door hidden 1\nthen door hidden 0\n")
            << kFanGuns[k].name;
    }
}

// In a tournament a shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and bosses
// are not tested. The bit hands the damage rounded up, the wane as it is;
// both point from the start to the player half a turn round, unwrapped.
TEST(BulletsBitWane, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerTheBitInWholePoints) {
    for (const FanGun& g : kFanGuns) {
        const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
            {"a player moving, damage 3", 158, 150, 289, 0, 3, false, false, false, 3},
            {"a player above the line, damage 3.2", 158, 146, 289, 0, 3.2, false, false, false, g.whole ? 4 : 3.2},
            {"a player below the line, damage 0.5", 158, 154, 289, 0, 0.5, false, false, false, g.whole ? 1 : 0.5},
        });
        ShotRun run;
        const framebullet::Duel duel(run);
        Names names;
        framebullet::WatchHits(run, names, {kHitSound, kEnvSound});
        double id = -1;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            duel.Play(
                frame, c, names, cases,
                [&](const framebullet::DuelCase& d) { id = duel.Fire(c, names, d, g.bullet, Shot(10, 9)); },
                [&] { return "shot " + Flown(id) + ";" + Effects(g); }, {g.bullet, g.wall, g.ground});
        };
        EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
                  framebullet::DuelText(cases, kHeard, 1.6, "shot gone; no effect\n",
                                         kEnv + "shot gone; ground effect at 160 150 depth -154 speed " +
                                             N(g.groundSpeed) + " angle 0\n"))
            << g.name;
    }
}

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; one made during the pause stays hidden where it was made
// until the pause ends and is shown there then; both fly a whole step of
// bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsBitWane, APausedShotKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    for (const FanGun& g : kFanGuns) {
        ShotRun run;
        framebullet::PauseCases pause;
        pause.Count(run, g.bullet);
        const std::string got = pause.Play(
            run, {g.bullet},
            [&](double x, double y) { return bullettest::Fire(run.PlayerIn(0), g.bullet, x, y, Shot(2, 1000, 270)); },
            [](int32_t) {});
        EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2)) << g.name;
    }
}

// ---------------------------------------------------------------------------
// The fireball blaster's ball

constexpr double kWeak = game::sprite::s_fireball_weak;
constexpr int32_t kSmoke = game::object::o_smoke;

// The ball's rest and stage, and its look: "own" until it dims to 1553.
inline std::string Ball(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return Flown(id) + " stage " + V(b, var::stage) + " waiting " + V(b, var::waiting) + " wait " +
           V(b, var::bullet_wait) + " half " + V(b, var::half_dist) + " sprite " +
           (Get(b, var::sprite_index) == kWeak ? std::string("1553") : std::string("own"));
}
// The puffs the balls make, each told as "ahead dx dy depth d spd s [dir
// r] look p": its place from the ball's and its depth as it is made, and the
// speed, way and look the ball gave it as its first step finds them, before
// the puff drifts and turns.
struct PuffWatch {
    struct Puff {
        std::string made;
        double id;
    };
    std::vector<Puff> puffs;
    std::map<int32_t, std::string> first, firstWithDir;
    bullettest::BulletRun& run;
    explicit PuffWatch(bullettest::BulletRun& r) : run(r) {
        run.harness.WatchEvent(game::event::o_smoke_Step_0, [this](CInstance* self, CInstance*) {
            if (first.count(self->id)) return;
            first[self->id] = Values(self, false);
            firstWithDir[self->id] = Values(self, true);
        });
    }
    // Once the game runs: from here on the balls' puffs are noted.
    void Start() {
        framebullet::NoteCreations(run, kFireball, {{kSmoke, "puff"}}, false);
        framebullet::g_creations.tell = [this](const std::string& line) {
            const framebullet::Creation& m = framebullet::g_creations.made.back();
            if (m.object == kSmoke) puffs.push_back({line.substr(std::string("made puff ").size()), m.id});
        };
    }
    PuffWatch(const PuffWatch&) = delete;  // the watches keep this address
    PuffWatch& operator=(const PuffWatch&) = delete;
    static std::string Values(CInstance* s, bool dir) {
        return " spd " + V(s, var::smoke_spd) + (dir ? " dir " + V(s, var::smoke_dir) : std::string()) + " look " +
               V(s, var::sprite_index);
    }
    // The puffs made since the last telling, the ways told where asked.
    std::string Tell(bool dirs) {
        std::string text;
        for (const Puff& p : puffs) {
            const auto& seen = dirs ? firstWithDir : first;
            auto it = seen.find(int32_t(p.id));
            CInstance* s = bullettest::Find(p.id);
            text += " [" + p.made + (it != seen.end() ? it->second : s ? Values(s, dirs) : " gone") + "]";
        }
        puffs.clear();
        return text.empty() ? " none" : text;
    }
};
// Each sound of the scenes told with where the ball plays it from and its
// stage then.
inline void WatchSoundsWhere(bullettest::BulletRun& run) {
    framebullet::WatchSoundsBy(run, {kHitSound, kEnvSound}, {}, [](CInstance* self) {
        return self && self->objectIndex == kFireball
                   ? " at " + R(Get(self, var::x)) + " " + R(Get(self, var::y)) + " stage " + V(self, var::stage)
                   : std::string();
    });
}

// A new ball holds the shot's defaults, nothing flown, its start where it was
// made, hidden, no stage, rest or weakening yet, a pierce count of 4, rests
// of 6, its animation at 0.3, a first frame drawn from irandom(4) and its
// mirrorings drawn left-right, then up-down.
TEST(BulletsFireball, TheCreateSetsItsDefaultsItsCountsAndDrawsItsFrameAndMirrorings) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible, &var::stage, &var::stage_max,
         &var::waiting, &var::bullet_wait, &var::bullet_wait_time, &var::half_dist, &var::delta_image_speed,
         &var::image_index, &var::image_xscale, &var::image_yscale});
    ShotRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::ForceDrawsOf({kFireball}, {framebullet::kIrandom, framebullet::kChoose});
        framebullet::g_draws.forced = {3, -1, 1, 0, 1, -1};
        framebullet::MadeAtTwoPlaces(run, c, kFireball, [&](CInstance* b) { return framebullet::Fields(b, fields); });
        run.harness.Report("draws " + framebullet::g_draws.Calls());
    };
    auto made = [](const std::string& index, const std::string& xs, const std::string& ys) {
        return [=](const std::string& x, const std::string& y) {
            return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                   " visible=0 stage=0 stage_max=4 waiting=0 bullet_wait=0 bullet_wait_time=6 half_dist=0 "
                   "delta_image_speed=0.3 image_index=" +
                   index + " image_xscale=" + xs + " image_yscale=" + ys;
        };
    };
    const std::string first = framebullet::MadeAtTwoPlacesText(made("3", "-1", "1"));
    const std::string second = framebullet::MadeAtTwoPlacesText(made("0", "1", "-1"));
    EXPECT_EQ(run.Run(5), first.substr(0, first.find('\n') + 1) + second.substr(second.find('\n') + 1) +
                              "draws [irandom 4][choose -1 1][choose -1 1][irandom 4][choose -1 1][choose -1 1]\n");
}

// A ball creeping through one big enemy, at dtr 1 and 2: its first step only
// shows it where it was made; then it hits, rests bullet_wait_time (6) less
// dtr a step, and the step whose rest would reach 0 ends the rest, counts the
// stage up and hits again at once. The first hit leaves its look, the second
// (stage 1) dims it to 1553; the fifth, its stage at stage_max (4), ends it
// with no puff and no other sound than the hit's.
TEST(BulletsFireball, ABallRestsAfterEachHitHitsAgainWhenTheRestRunsOutAndItsFifthHitEndsIt) {
    for (const double dtr : {1.0, 2.0}) {
        ShotRun run;
        *run.dtr = dtr;
        Names names;
        framebullet::WatchHits(run, names, {kHitSound, kEnvSound});
        PuffWatch puffs(run);
        double id = -1;
        std::string waits;
        // No knock-back, so that the enemy stays round the ball.
        bullettest::Gun still = Shot(0.25, 10000);
        still.knockoff = 0;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) {
                puffs.Start();
                names.of[run.PlayerIn(0)->id] = "shooter";
                names.of[int32_t(framebullet::Enemy(c, 160, 150, 50, 0, {-40, 40, -20, 20}))] = "enemy";
                id = bullettest::Fire(run.PlayerIn(0), kFireball, 150, 150, still);
                run.harness.Report("first step");
                return;
            }
            CInstance* b = gametest::FindLive(id);
            if (frame == 5) run.harness.Report("shown " + V(b, var::visible) + ", " + Ball(id));
            if (frame > 5 && b) waits += " " + V(b, var::bullet_wait);
            // What the hits since the last step did to the ball.
            if (frame > 5 && b && Get(b, var::bullet_wait) == Get(b, var::bullet_wait_time))
                run.harness.Report("then " + Ball(id));
            if (frame == 40) {
                run.harness.Report("waits" + waits + "; puffs" + puffs.Tell(false) +
                                   "; ball " + Ball(id));
                Sweep(c, {kFireball, enemytest::kEnemy});
            }
        };
        const std::string hit =
            "sound=80 priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=0 fade=0.1 dir=180 "
            "alarm=0 by=shooter\n";
        std::string expected =
            "first step\nshown 1, at 150 150 distance 0 stage 0 waiting 0 wait 0 half 0 sprite own\n";
        const int32_t rest = dtr == 1 ? 6 : 3;
        std::string restWaits;
        for (int32_t stage = 0; stage < 5; ++stage) {
            const double x = 150 + 0.25 * dtr * (1 + rest * stage);
            expected += hit;
            if (stage < 4) {
                expected += "then at " + R(x) + " 150 distance " + R(x - 150) + " stage " + std::to_string(stage) +
                            " waiting 1 wait 6 half 0 sprite " + (stage == 0 ? "own" : "1553") + "\n";
                for (int32_t k = 0; k < rest; ++k) restWaits += " " + N(6 - dtr * k);
            }
        }
        expected += "waits" + restWaits + "; puffs none; ball gone\n";
        EXPECT_EQ(run.Run(41), expected) << "dtr " << dtr;
    }
}

// Past half its range, strictly, a ball at stage 0 or 1 jumps to stage 2,
// dims to 1553 and blows three puffs ahead, each drawn in turn: x then y
// offset within 3 pixels, speed 0.5 to 0.9, a turn of up to 30 degrees off
// its flight, a look 1554 or 1555; at stage 2 or more it only notes the half.
// A rest running then still counts its stage up as it runs out. The whole
// range is tested only from the next part: the ball that passes both in one
// part flies on a part more. There four puffs at speed 0.2 to 0.5 keep the
// ways their Create drew, and the environment sound plays.
TEST(BulletsFireball, PastHalfItsRangeABallWeakensOnceWithThreePuffsAheadAndPastItsRangeEndsInFour) {
    struct Case {
        const char* name;
        double stage, wait, speed, range;
        std::string expected;
    };
    const std::string ahead =
        "[irandom_range -3 3][irandom_range -3 3][random_range 0.5 0.9][irandom_range -30 30][choose 1554 1555]";
    const std::string end = "[irandom_range -3 3][irandom_range -3 3][random_range 0.2 0.5][choose 1554 1555]";
    const std::string weakened = "; puffs [ahead -3.000 2.000 depth -999.000 spd 0.6 dir 30 look 1554] "
                                 "[ahead 0.000 -1.000 depth -999.000 spd 0.9 dir -30 look 1555] "
                                 "[ahead 3.000 3.000 depth -999.000 spd 0.5 dir 0 look 1554]\n";
    std::string ended = "; puffs";
    for (int32_t n = 0; n < 4; ++n) ended += " [ahead 1.000 1.000 depth -999.000 spd 0.2 look 1555]";
    ended += "\n";
    auto endsAt = [&](const std::string& x, int32_t step, int32_t stage) {
        return "sound=81 priority=12 loop=0 pitch=-1 at " + x + " 150 stage " + std::to_string(stage) + "\nstep " +
               std::to_string(step) +
               ": gone; draws" + end + end + end + end + ended;
    };
    const std::string weak = "step 6: at 162 150 distance 12 stage 2 waiting 0 wait 0 half 1 sprite 1553; draws" +
                             ahead + ahead + ahead + weakened;
    const Case cases[] = {
        {"stage 0", 0, 0, 2, 20, weak + endsAt("172", 11, 2)},
        {"stage 1", 1, 0, 2, 20, weak + endsAt("172", 11, 2)},
        {"stage 1 resting", 1, 10, 2, 20,
         "step 6: at 162 150 distance 12 stage 2 waiting 1 wait 4 half 1 sprite 1553; draws" + ahead + ahead + ahead +
             weakened + endsAt("172", 11, 3)},
        {"stage 2", 2, 0, 2, 20,
         "step 6: at 162 150 distance 12 stage 2 waiting 0 wait 0 half 1 sprite own; draws; puffs none\n" +
             endsAt("172", 11, 2)},
        {"stage 3", 3, 0, 2, 20,
         "step 6: at 162 150 distance 12 stage 3 waiting 0 wait 0 half 1 sprite own; draws; puffs none\n" +
             endsAt("172", 11, 3)},
        {"half and whole range in one part", 3, 0, 4, 1.5, endsAt("154", 1, 3)},
    };
    for (const Case& k : cases) {
        ShotRun run;
        WatchSoundsWhere(run);
        PuffWatch puffs(run);
        double id = -1;
        bool half = false;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) {
                puffs.Start();
                framebullet::ForceDrawsOf({kFireball}, {framebullet::kIrandomRange, framebullet::kRandomRange,
                                                         framebullet::kChoose, framebullet::kIrandom});
                framebullet::g_draws.forced = {0, 1, 1};
                id = bullettest::Fire(run.PlayerIn(0), kFireball, 150, 150, Shot(k.speed, k.range, 0));
                Set(bullettest::Find(id), var::stage, k.stage);
                Set(bullettest::Find(id), var::bullet_wait, k.wait);
                Set(bullettest::Find(id), var::waiting, k.wait > 0 ? 1 : 0);
                // The puffs ahead where it weakens, then those where it ends.
                if (k.stage < 2)
                    framebullet::g_draws.forced = {-3, 2, 0.6, 30, 1554, 0, -1, 0.9, -30, 1555, 3, 3, 0.5, 0, 1554};
                for (int32_t n = 0; n < 4; ++n)
                    framebullet::g_draws.forced.insert(framebullet::g_draws.forced.end(), {1, 1, 0.2, 1555});
                framebullet::g_draws.calls.clear();
                return;
            }
            if (id < 0) return;
            CInstance* b = bullettest::Find(id);
            if (b && (half || Get(b, var::half_dist) != 1)) return;
            half = true;
            run.harness.Report("step " + std::to_string(frame - 5) + ": " + (b ? Ball(id) : std::string("gone")) +
                               "; draws" + framebullet::g_draws.Calls() + "; puffs" + puffs.Tell(b != nullptr));
            framebullet::g_draws.calls.clear();
            if (!b) {
                id = -1;
                Sweep(c, {kSmoke});
            }
        };
        EXPECT_EQ(run.Run(20), k.expected) << k.name;
    }
}

struct BallScene {
    std::string name;
    double stage, wait;  // as the ball is set before it flies
    framebullet::Build build;
    std::string expected;
};

// From (150, 150) at 10 a step, far from half its range. A target it hits
// while not resting is hurt and heard; below its full count the ball burns on
// resting 6 (a boss too), its later tests in that part skipped, and at its
// full count (stage 4) it ends, a boss with four puffs and no environment
// sound. A breakable it breaks counts as such a hit. A plain wall (with a
// statue or a door too), a boss that takes no damage and a breakable at the
// full count end it with four puffs and the environment sound. Resting, it
// meets nothing: it flies on through walls, breakables, doors and targets.
TEST(BulletsFireball, EachPartTestsTargetsThenWallsWhileNotRestingAndOnlyTheFullCountOrAWallEndsTheBall) {
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    const std::string puffs4 = "; puffs 4\n";
    const std::string out = "ball gone" + puffs4;
    const std::string env = "sound=81 priority=12 loop=0 pitch=-1\n";
    const std::string heard = "sound=80 priority=12 loop=0 pitch=-1\n";
    const auto Smoked = [](std::string line, const std::string& puffs) {
        return line.replace(line.find("puffs none"), 10, "puffs " + puffs);
    };
    auto on = [](const std::string& x, double stage) {
        return "ball at " + x + " 150 distance " + N(std::stod(x) - 150) + " stage " + N(stage) +
               " waiting 1 wait 5 half 0 sprite " + (stage == 1 ? "1553" : "own") + "; puffs none\n";
    };
    // Set resting 4, the ball's first step keeps it; two steps leave 2.
    const std::string flewThrough =
        "ball at 170 150 distance 20 stage 0 waiting 1 wait 2 half 0 sprite own; puffs none\n";
    using namespace framebullet;
    std::vector<BallScene> scenes = {
        {"an enemy and a wall in one part", 0, 0, EnemyAndWall(152),
         heard + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=" + N(back) + " alarm=0 by=shooter\n" +
             on("170", 0)},
        {"an enemy and a static enemy in one part", 1, 0, EnemyAndStatic(152),
         heard + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\n" +
             on("170", 1)},
        {"a static enemy at the full count", 4, 0, StaticBossAndWall(152, 156, 152),
         heard + "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nball gone; puffs none\n"},
        {"a boss that can be hurt", 0, 0, BossOf(152, 3, 1),
         "HitBoss target=boss damage=1.5 by=shooter\n" + heard + on("170", 0) + "boss_lives 1.5\n"},
        {"a boss that can be hurt at the full count", 4, 0, BossOf(152, 3, 1),
         "HitBoss target=boss damage=1.5 by=shooter\n" + heard + out + "boss_lives 1.5\n"},
        {"a boss that cannot be hurt now", 0, 0, BossOf(152, 3, 0, 37), env + out + "boss_lives 3\n"},
        {"a boss out of lives", 0, 0, BossOf(152, 0, 1, -20, NAN, true), env + out},
        {"a wall", 2, 0, WallAt(152), env + out},
        // The crate's break smokes too: its puffs count with the ball's.
        {"a breakable", 0, 0, PropAt(152, 142),
         Smoked(on("170", 0), "6") + "prop gone, destroyed toward 0 for shooter\n"},
        {"a breakable at the full count", 4, 0, PropAt(152, 142),
         env + "ball gone; puffs 9\nprop gone, destroyed toward 0 for shooter\n"},
        {"a hidden door that may show", 0, 0, HiddenDoor(152, 142, 1), env + out + "door hidden 0\n"},
        {"a dead enemy before a wall", 0, 0, EnemyBeforeWall(152, 152, 0, 0), env + out},
        {"resting: an enemy, a wall and a breakable", 0, 4,
         [](CInstance* c, Names& n, Shows& sh) {
             n.of[int32_t(Enemy(c, 154, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 156, 142);
             PropAt(162, 142)(c, n, sh);
         },
         flewThrough + "prop stands\n"},
        {"resting: a boss and a hidden door", 0, 4,
         [](CInstance* c, Names& n, Shows& sh) {
             BossOf(152, 3, 1)(c, n, sh);
             HiddenDoor(160, 142, 1)(c, n, sh);
         },
         // The last scene's crate, swept in the running level, smoked as it broke.
         Smoked(flewThrough, "6") + "boss_lives 3\ndoor hidden 1\n"},
    };
    scenes.push_back({StatueName(kStatueCases[0]), 0, 0, StatueAt(152, 142, kStatueCases[0]),
                      env + out + "statue release_ghost 1 first_dir 180\n"});
    ShotRun run;
    SceneTable<BallScene> table{run, scenes, {kFireball, kSmoke}};
    table.flying = nullptr;
    WatchHits(run, table.stage.names, {kHitSound, kEnvSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NotePropEnds();
        table.Step(
            frame, c,
            [&](const BallScene& s) {
                const double id = bullettest::Fire(run.PlayerIn(0), kFireball, 150, 150, Shot(10, 200));
                Set(bullettest::Find(id), var::stage, s.stage);
                Set(bullettest::Find(id), var::bullet_wait, s.wait);
                Set(bullettest::Find(id), var::waiting, s.wait > 0 ? 1 : 0);
                return id;
            },
            [&](double id) {
                return "ball " + Ball(id) + "; puffs " +
                       (gameharness::LiveInstances(kSmoke).empty()
                            ? std::string("none")
                            : std::to_string(gameharness::LiveInstances(kSmoke).size()));
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// In a tournament the ball hurts only a player in the move state who is not
// invincible, by bullet_hitpoints rounded up, and nobody while it touches its
// own shooter; it burns on resting after a hit.
TEST(BulletsFireball, ATournamentBallHurtsOnlyAMovingVulnerableOtherPlayerInWholePointsAndBurnsOn) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 1", 158, 150, 289, 0, 1, false, false, false, 1},
        {"a player above the line, damage 1.5", 158, 146, 289, 0, 1.5, false, false, false, 2},
        {"a player below the line, damage 0.2", 158, 154, 289, 0, 0.2, false, false, false, 1},
    });
    ShotRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kEnvSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) { id = duel.Fire(c, names, d, kFireball, Shot(10, 100)); },
            [&] { return Ball(id); }, {kFireball, kSmoke});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(
                  cases, kHeard, 1.6,
                  "at 170 150 distance 20 stage 0 waiting 1 wait 5 half 0 sprite own\n",
                  "at 170 150 distance 20 stage 0 waiting 0 wait 0 half 0 sprite own\n"));
}

// While the game is paused a ball keeps its place, its depth and its rest,
// held by the pause script; one made during the pause stays hidden where it
// was made until the pause ends and is shown there then; both fly a whole
// step of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsFireball, APausedBallKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    ShotRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kFireball);
    const std::string got = pause.Play(
        run, {kFireball, kSmoke},
        [&](double x, double y) { return bullettest::Fire(run.PlayerIn(0), kFireball, x, y, Shot(2, 1000, 270)); },
        [](int32_t) {});
    EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2));
}

}  // namespace bullets_bit_wane_fireball
