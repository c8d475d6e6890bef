// Bullets: the magnetic gun's bolt and the piranha's fish. The bolt's Create
// and list, its legs (each target hurt once a leg, the turns at a wall, at its
// range and at a boss it cannot hurt, the way home through walls), its ends
// (caught, spent into pieces, made in a wall), its shooter gone, a tournament
// and a pause; the fish's Create and shadow, its bites on a set clock, its
// bounces off walls and bosses, its slow-down, wiggle and vanishing, a
// tournament and a pause through which its cooldown runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_magnetic_piranha {

using namespace framebullet::shorthand;
using script::Truth;

constexpr int32_t kBolt = game::object::o_bullet_magnetic_gun;
constexpr int32_t kPiece = game::object::o_bullet_magnetic_gun_part;
constexpr int32_t kFish = game::object::o_bullet_piranha;
constexpr int32_t kShadow = game::object::o_bullet_piranha_shadow;
constexpr int32_t kPuff = game::object::o_smoke_small;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kHitSound = 547, kTurnSound = 548;  // the magnetic gun's
constexpr double kBite = 552, kBounce = 553;         // the piranha's
constexpr double kSpent = 549, kCaught = 550, kVanish = 554;

using ShotRun =
    framebullet::BulletRun<game::event::o_bullet_magnetic_gun_Step_0, game::event::o_bullet_piranha_Step_0,
                            game::event::o_bullet_magnetic_gun_part_Step_0>;

inline bullettest::Gun Gun(double speed, double range, double dir, double sound, double environment) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpoints = 1.5,
            .sound = sound,
            .environmentSound = environment};
}
inline bullettest::Gun Bolt(double range = 30, double dir = 0) { return Gun(3, range, dir, kHitSound, kTurnSound); }
inline bullettest::Gun Fish(double speed, double range, double dir = 0) {
    return Gun(speed, range, dir, kBite, kBounce);
}

// The shooter stood at (x, y), still, every frame.
inline void Stand(CInstance* p, double x, double y) {
    if (!p) return;
    for (auto [v, value] : {std::pair{&var::x, x}, {&var::y, y}, {&var::xprevious, x}, {&var::yprevious, y}})
        Set(p, *v, value);
}

// The bolt's hits on the gun's sound through a new sound object, as lines.
inline void WatchNewSounds(bullettest::BulletRun& run) {
    run.harness.WatchScript(game::row::PlayNewSound, [&run](CInstance*, CInstance*, int n, ScriptValue** a) {
        if (n >= 3)
            run.harness.Report("new sound=" + N(ScriptValue_ToReal(*a[0])) + " priority=" +
                               N(ScriptValue_ToReal(*a[1])) + " pitch=" + N(ScriptValue_ToReal(*a[2])));
    });
}

// A scene: what stands in it (with the shooter's place), the bolt or fish
// fired, and the lines it must show.
struct Scene {
    const char* name;
    std::function<void(CInstance* c, CInstance* shooter, Names& n)> build;
    double shooterX, shooterY;
    std::string expected;
    double propLater = NAN;  // a prop put at this x, on the line, once the bolt is on its way home
    double dir = 0;
    bool shooterGone = false;  // the bolt names a shooter that is no more
    double range = 30;
};

// ---------------------------------------------------------------------------
// The magnetic gun's bolt

// A new bolt holds the shot's defaults, spins 3 a sub-step, starts its leg
// where it was made, has not turned and owns a new, empty list; it takes no
// range distance of its own.
TEST(BulletsMagnetic, ItsCreateSetsTheShotsDefaultsItsSpinItsStartAndANewEmptyList) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::rot_spd, &var::dist_start_x, &var::dist_start_y, &var::reached_dist, &var::go_back, &var::distance});
    ShotRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kBolt, [&](CInstance* b) {
            return framebullet::Fields(b, fields) + framebullet::ListOf(c, Get(b, var::targets));
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " rot_spd=3 dist_start_x=" + x + " dist_start_y=" + y +
                         " reached_dist=0 go_back=0 distance=unset list 1 of 0";
              }));
}

// Each scene fires a bolt from (120, 150) along 0 at 3 a step with a range of
// 30 and plays until it is gone; it reports every hit, sound and object the
// bolt makes and where it ends. The wall turn's puffs are forced to 3.
TEST(BulletsMagnetic, ItsLegsHurtEachTargetOnceTurnBackAtWallsRangeAndBossesAndEndCaughtOrSpent) {
    // An enemy hears the hit before its hit rule runs; a boss after.
    const std::string hitOut = "new sound=547 priority=12 pitch=-1\n"
                               "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\n";
    const std::string hitBack = "new sound=547 priority=12 pitch=-1\n"
                                "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=360 alarm=0 by=shooter\n";
    const std::string puff = "made puff ahead 0.000 0.000 depth -999.000\n";
    const std::string turn = puff + puff + puff + "sound=548 priority=12 loop=0 pitch=-1\n";
    const std::string caught = puff + puff + "sound=550 priority=12 loop=0 pitch=-1\n";
    std::string pieces;
    for (int k = 0; k < 4; ++k) pieces += "made piece ahead 0.000 0.000 depth -999.000\n";
    const std::string spent = pieces + puff + puff + puff + "sound=549 priority=12 loop=0 pitch=-1\n";
    const framebullet::Box wide = {-10, 10, -8, 8};
    constexpr double kNear = 116;  // near enough behind the start to be met on the way home
    const std::string atRange = "turned at 152 150, now at 151 150 depth -999\n";
    const std::string atWall = "turned at 143 150, now at 143 150 depth -999\n";
    const std::string atBoss = "turned at 143 150, now at 142 150 depth -999\n";
    std::vector<Scene> scenes = {
        // Knocked on by the first hit, the enemy meets it again right after the turn.
        {"an enemy under both legs, turned at the range, caught",
         [&](CInstance* c, CInstance*, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "enemy";
         },
         kNear, 150, hitOut + turn + hitBack + atRange + caught + "ended at 122 150 back 1 reached 32 pieces 0\n"},
        {"nothing on its way, its shooter far behind: spent",
         [](CInstance*, CInstance*, Names&) {}, 60, 150,
         turn + atRange + spent + "ended at 119 150 back 1 reached 32 pieces 4\n"},
        {"a wall: turned there, the rest of the step dropped, the enemy hurt again",
         [&](CInstance* c, CInstance*, Names& n) {
             Made(c, object::kWall, 146, 142);
             n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "enemy";
         },
         kNear, 150, hitOut + turn + atWall + hitBack + caught + "ended at 122 150 back 1 reached 23 pieces 0\n"},
        {"an enemy, then a boss that takes no damage: turned with the list kept",
         [&](CInstance* c, CInstance*, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "enemy";
             n.of[int32_t(framebullet::Boss(c, 146, 142, 3, 0))] = "boss";
         },
         kNear, 150, hitOut + turn + atBoss + caught + "ended at 122 150 back 1 reached 23 pieces 0\n"},
        {"a boss without lives turns it alike",
         [&](CInstance* c, CInstance*, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 142, 0, 1))] = "boss"; },
         kNear, 150, turn + atBoss + caught + "ended at 122 150 back 1 reached 23 pieces 0\n"},
        {"a boss that takes damage: hurt once, then it turns the bolt on the next part",
         [&](CInstance* c, CInstance*, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 142, 3, 1))] = "boss"; },
         kNear, 150,
         "HitBoss target=boss damage=1.5 by=shooter\nnew sound=547 priority=12 pitch=-1\n" + turn +
             "turned at 144 150, now at 144 150 depth -999\n" + caught +
             "ended at 121 150 back 1 reached 24 pieces 0\n"},
        {"a prop on the way home: flown through, broken back along the flight",
         [](CInstance*, CInstance*, Names&) {}, 60, 150,
         turn + atRange + "prop destroyed toward 360\n" + spent +
             "ended at 119 150 back 1 reached 32 pieces 4\n",
         124},
    };
    const std::string made = puff + puff;  // no sound, nothing else
    scenes.push_back({"made inside a wall: gone at once", [](CInstance* c, CInstance*, Names&) {
                          Made(c, object::kWall, 112, 142);
                      },
                      60, 150, made + "ended at 120 150 back 0 reached 0 pieces 0\n"});
    scenes.push_back({"made inside a prop: the prop broken back along the aim", [](CInstance* c, CInstance*, Names&) {
                          Made(c, object::kProp, 112, 142);
                      },
                      60, 150, made + "ended at 120 150 back 0 reached 0 pieces 0\nprop destroyed toward 180\n"});
    // Out along 30 and straight back along 210, the shooter's place beside
    // the line never steering it: spent just past the start. (A range a
    // little over 30 keeps the turn off a distance of 30 to within rounding.)
    scenes.push_back({"its shooter gone: its heading kept, never caught, spent", [](CInstance*, CInstance*, Names&) {},
                      kNear, 150,
                      turn + "turned at 147.713 134, now at 146.847 134.5 depth -999\n" + spent +
                          "ended at 119.134 150.5 back 1 reached 32 pieces 4\n",
                      NAN, 30, true, 30.5});
    constexpr int32_t kEach = 40;
    ShotRun run;
    Names names;
    framebullet::WatchHits(run, names, {kTurnSound, kSpent, kCaught});
    WatchNewSounds(run);
    run.harness.WatchEvent(game::event::o_bullet_magnetic_gun_Destroy_0, [&](CInstance* b, CInstance*) {
        run.harness.Report("ended at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " back " +
                           V(b, var::go_back) + " reached " + R(Get(b, var::reached_dist)) + " pieces " +
                           std::to_string(framebullet::g_creations.made.size() -
                                          size_t(std::count_if(framebullet::g_creations.made.begin(),
                                                               framebullet::g_creations.made.end(),
                                                               [](const framebullet::Creation& m) {
                                                                   return m.object != kPiece;
                                                               }))));
    });
    int32_t phase = 0;
    double bolt = -1, back = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const Scene* s = framebullet::CaseAt(frame, scenes, phase, kEach);
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::NoteCreations(run, kBolt, {{kPuff, "puff"}, {kPiece, "piece"}});
            // The sound object a boss's hit sound makes is left out.
            framebullet::g_creations.tell = [&run](const std::string& line) {
                if (framebullet::g_creations.made.back().object != game::object::o_sound) run.harness.Report(line);
            };
            framebullet::NotePropEnds();
            framebullet::ForceDrawsOf({kBolt}, {framebullet::kIrandomRange});
            names.of[p->id] = "shooter";
        }
        if (!s) return;
        Stand(p, s->shooterX, s->shooterY);
        if (phase == 0) {
            framebullet::SweepScene(c, {kBolt, kPiece});
            framebullet::g_creations.made.clear();
            framebullet::g_props.ends.clear();
            framebullet::g_draws.forced = {3};
            run.harness.Report(std::string(s->name) + ":");
            s->build(c, p, names);
            bolt = bullettest::Fire(p, kBolt, 120, 150, Bolt(s->range, s->dir));
            if (s->shooterGone) Set(bullettest::Find(bolt), var::bullet_id, 999999);
            back = 0;
        }
        if (phase == 14 && !std::isnan(s->propLater)) Made(c, object::kProp, s->propLater, 142);
        // Where it turned, and where that step left it.
        if (CInstance* b = bullettest::Find(bolt); b && back == 0 && Get(b, var::go_back) == 1) {
            back = 1;
            run.harness.Report("turned at " + R(Get(b, var::dist_start_x)) + " " + R(Get(b, var::dist_start_y)) +
                               ", now at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " depth " +
                               V(b, var::depth));
        }
        for (const framebullet::PropEnd& e : framebullet::g_props.ends)
            run.harness.Report("prop destroyed toward " + N(e.dir));
        framebullet::g_props.ends.clear();
        if (phase == kEach - 1 && !gameharness::LiveInstances(kBolt).empty()) run.harness.Report("still flying");
    };
    std::string expected;
    for (const Scene& s : scenes) expected += std::string(s.name) + ":\n" + s.expected;
    EXPECT_EQ(run.Run(4 + kEach * int32_t(scenes.size())), expected);
}


// In a tournament the bolt hurts every other player it touches in the
// ordinary state, once a leg, back against its flight and with the gun's
// damage as it is; it shakes the screen; enemies are not looked at. While
// it touches its shooter too it hurts nobody and shakes nothing, and comes
// home to be caught there.
TEST(BulletsMagnetic, ATournamentBoltHurtsAnotherPlayerOnceALegAndNobodyWhileItTouchesItsShooter) {
    struct Case {
        double shooterX;
        std::string expected;
    };
    const std::string hit = "HitPlayer target=target damage=1.5 knockoff=1.6 fade=0.1 dir=";
    const std::string rest = " by=shooter name=-1 sprite=-1 enemy=-1\nnew sound=547 priority=12 pitch=-1\n";
    const Case cases[] = {
        {60, hit + "180" + rest + "shake 1.8 0.2\n" + hit + "360" + rest +
                 "sound=549 priority=12 loop=0 pitch=-1\nbolt gone\n"},
        {136, "shake 0 0\nsound=550 priority=12 loop=0 pitch=-1\nbolt gone\n"},
    };
    for (const Case& k : cases) {
        ShotRun run;
        run.level.players = 2;
        run.level.tOn = 1;
        Names names;
        framebullet::WatchHits(run, names, {kCaught, kSpent});
        WatchNewSounds(run);
        double bolt = -1;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            CInstance* q = run.PlayerIn(1);
            if (!p || !q || frame < 4) return;
            Stand(p, k.shooterX, 150);
            Stand(q, 136, 150);
            Set(q, var::state, game::row::PlayerMoveState);
            Set(q, var::invincible, 0);
            Set(q, var::player_lives, 5);
            if (frame == 4) {
                names.of[p->id] = "shooter";
                names.of[q->id] = "target";
                framebullet::Enemy(c, 136, 150, 50, 0, {-10, 10, -8, 8});
                SetGlobal(var::ss_amp, 0);
                SetGlobal(var::ss_f, 0);
                bolt = bullettest::Fire(p, kBolt, 120, 150, Bolt());
            }
            // Set in the bolt's step, a frame's fade (0.2) off by now.
            if (frame == 12)
                run.harness.Report("shake " + N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)));
            if (frame == 44) {
                run.harness.Report(std::string("bolt ") + (bullettest::Find(bolt) ? "flying" : "gone"));
                framebullet::SweepScene(c, {kBolt, kPiece});
            }
        };
        EXPECT_EQ(run.Run(45), k.expected) << "shooter at " << k.shooterX;
    }
}

// While the game is paused the bolt keeps its place, angle and depth, and a
// piece of a spent bolt keeps its place, angle and scale; both go on after.
TEST(BulletsMagnetic, APauseHoldsTheBoltAndItsPieces) {
    ShotRun run;
    double bolt = -1, piece = -1;
    auto tell = [](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("gone");
        return R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " angle " + R(Get(b, var::image_angle)) + " depth " +
               V(b, var::depth) + " scale " + R(Get(b, var::image_xscale));
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p || frame < 4) return;
        Stand(p, 60, 150);
        if (frame == 4) {
            bolt = bullettest::Fire(p, kBolt, 120, 150, Bolt());
            framebullet::ForceDrawsOf({kPiece}, {framebullet::kRandomRange, framebullet::kIrandom}, true);
            piece = Made(c, kPiece, 200, 100);
        }
        if (frame >= 6 && frame <= 10) run.harness.Report(tell(bolt) + " | " + tell(piece));
        if (frame == 7) SetGlobal(var::paused, 1);
        if (frame == 9) SetGlobal(var::paused, 0);
    };
    // The piece drew 0 for each of its values: it stands, turns by 0 and
    // shrinks by 0.
    // The bolt spins 3 in each of a step's two parts.
    EXPECT_EQ(run.Run(11), "123 150 angle 6 depth -154 scale 1 | 200 100 angle 0 depth 0 scale 1\n"
                           "126 150 angle 12 depth -154 scale 1 | 200 100 angle 0 depth 0 scale 1\n"
                           "126 150 angle 12 depth -154 scale 1 | 200 100 angle 0 depth 0 scale 1\n"
                           "126 150 angle 12 depth -154 scale 1 | 200 100 angle 0 depth 0 scale 1\n"
                           "129 150 angle 18 depth -154 scale 1 | 200 100 angle 0 depth 0 scale 1\n");
}

// A piece draws its sprite, speed, direction, turn (its size before its
// sign) and shrink in that order, then drifts, turns and shrinks by them a
// step at dtr 1: at a shrink of 0.05 it is gone in its 18th step.
TEST(BulletsMagnetic, APieceDrawsItsLooksInOrderThenDriftsTurnsAndShrinksAway) {
    ShotRun run;
    double piece = -1;
    int32_t steps = 0;
    run.harness.WatchEvent(game::event::o_bullet_magnetic_gun_part_Step_0, [&](CInstance*, CInstance*) { ++steps; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kPiece}, {framebullet::kChoose, framebullet::kRandomRange,
                                                  framebullet::kIrandom});
            framebullet::g_draws.forced = {double(game::sprite::s_magnetic_bullet_gun_part_2), 1, 90, 5, -1, 0.05};
            piece = Made(c, kPiece, 200, 100, 7);
            run.harness.Report("draws " + framebullet::g_draws.Calls());
            run.harness.Report(framebullet::Fields(bullettest::Find(piece),
                                                    {&var::pause_started, &var::sprite_index, &var::spd, &var::dir,
                                                     &var::rot, &var::scale_spd, &var::image_xscale}));
        }
        if (frame == 6) {
            CInstance* b = bullettest::Find(piece);
            run.harness.Report("after 2: " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " angle " +
                               R(Get(b, var::image_angle)) + " scale " + R(Get(b, var::image_xscale)) + " " +
                               R(Get(b, var::image_yscale)));
        }
        if (frame > 4 && frame < 40 && piece >= 0 && !bullettest::Find(piece)) {
            run.harness.Report("gone after " + std::to_string(steps) + " steps");
            piece = -1;
        }
    };
    EXPECT_EQ(run.Run(40),
              "draws [choose 1465 1466 1467][random_range 0.5 1.7][irandom 359][random_range 3 8]"
              "[choose -1 1][random_range 0.04 0.07]\n"
              "pause_started=0 sprite_index=" +
                  N(game::sprite::s_magnetic_bullet_gun_part_2) +
                  " spd=1 dir=90 rot=-5 scale_spd=0.05 image_xscale=1\n"
                  "after 2: 200 98 angle -10 scale 0.9 0.9\n"
                  "gone after 18 steps\n");
}

// ---------------------------------------------------------------------------
// The piranha's fish

// The clock get_timer reads in the fish's tests, in microseconds.
inline double g_now = 0;
inline void SetClock(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_now); }

// A new fish holds the shot's defaults, one delta timer, its range's start,
// no bounce yet, hidden, not wiggling or vanishing, swimming at 0.2, with a
// new map and a hidden, unanimated shadow of its own at its place, depth 0.
TEST(BulletsPiranha, ItsCreateSetsTheShotsDefaultsAHiddenShadowAndANewMap) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::delta_alarms, &var::distance, &var::dist_start_x, &var::dist_start_y, &var::dist_bounce, &var::visible,
         &var::start_wiggle, &var::can_disappear, &var::delta_image_speed, &var::take_hit});
    ShotRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kFish, [&](CInstance* b) {
            CInstance* sh = bullettest::Find(Get(b, var::shadow));
            const std::string shadow =
                sh && sh->objectIndex == kShadow
                    ? "at " + V(sh, var::x) + " " + V(sh, var::y) + " " +
                          framebullet::Fields(sh, {&var::depth, &var::delta_image_speed, &var::image_index,
                                                    &var::visible})
                    : std::string("none");
            return framebullet::Fields(b, fields) + " map " +
                   N(controllerstep::Call(c, "ds_exists", {Get(b, var::hit_map), 1})) + "; shadow " + shadow;
        });
        Sweep(c, {kShadow});
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " delta_alarms=1 distance=0 dist_start_x=" + x +
                         " dist_start_y=" + y +
                         " dist_bounce=0 visible=0 start_wiggle=0 can_disappear=0 delta_image_speed=0.2 take_hit=0"
                         " map 1; shadow at " + x + " " + y + " depth=0 delta_image_speed=0 image_index=0 visible=0";
              }));
}

// On a clock that moves 0.25 s a frame, a fish swimming slowly through an
// enemy and a static enemy on one spot bites each of them at once and then
// only once more than a second has passed since its last bite: every fifth
// frame, while its shadow follows it. A pause in between holds the fish but
// not the cooldown, which runs on the clock.
TEST(BulletsPiranha, ItBitesEachTargetOnceAfterMoreThanASecondOfRealTimeAndAPauseDoesNotStopTheCooldown) {
    struct Case {
        const char* name;
        int32_t pauseFrom, pauseTo;  // frames after the first bite
        std::string expected;
    };
    const std::string bite = "sound=552 priority=12 loop=0 pitch=-1\n"
                             "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\n"
                             "sound=552 priority=12 loop=0 pitch=-1\n"
                             "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\n";
    auto at = [](int32_t k, const char* where) { return "+" + std::to_string(k) + " at " + where + ":\n"; };
    const Case cases[] = {
        {"unpaused", -1, -1,
         at(0, "121") + bite + at(5, "126") + bite + at(10, "131") + bite + at(15, "136") + bite + at(20, "141") +
             bite},
        // Paused from the 2nd to the 8th frame after: the clock ran 2 s, so
        // the first step after bites at once, where the fish stood.
        {"paused", 2, 8, at(0, "121") + bite + at(8, "123") + bite + at(13, "128") + bite + at(18, "133") + bite},
    };
    constexpr int32_t kEach = 24;
    ShotRun run;
    Names names;
    double fish = -1, enemy = -1;
    int32_t first = -1, frameNow = 0, lastMarked = -1;
    framebullet::WatchHits(run, names, {kBite});
    // Each frame with a bite, counted from the first, and the fish's place
    // then (watched after the hits: the later watch is told first).
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        CInstance* b = bullettest::Find(fish);
        if (n < 1 || ScriptValue_ToReal(*a[0]) != kBite || !b || lastMarked == frameNow) return;
        if (first < 0) first = frameNow;
        lastMarked = frameNow;
        run.harness.Report("+" + std::to_string(frameNow - first) + " at " + R(Get(b, var::x)) + ":");
    });
    int32_t phase = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const Case* now = framebullet::CaseAt(frame, cases, phase, kEach);
        frameNow = frame;
        g_now = 1e9 + frame * 250000.0;
        if (frame == 4) {
            controllerstep::Replace("get_timer", SetClock);
            names.of[run.PlayerIn(0)->id] = "shooter";
        }
        if (!now) return;
        Stand(run.PlayerIn(0), 60, 150);
        if (phase == 0) {
            framebullet::SweepScene(c, {kFish, kShadow});
            run.harness.Report(std::string(now->name) + ":");
            enemy = framebullet::Enemy(c, 140, 150, 50, 0, {-30, 30, -8, 8});
            names.of[int32_t(enemy)] = "enemy";
            names.of[int32_t(framebullet::StaticEnemy(c, 140, 150, 50, 0, {-30, 30, -8, 8}))] = "static";
            fish = bullettest::Fire(run.PlayerIn(0), kFish, 120, 150, Fish(1, 1000));
            first = -1;
            lastMarked = -1;
        }
        // The enemy kept on its spot whatever the bites knocked.
        if (CInstance* e = bullettest::Find(enemy)) Stand(e, 140, 150);
        if (first >= 0 && now->pauseFrom >= 0) {
            if (frame - first == now->pauseFrom) SetGlobal(var::paused, 1);
            if (frame - first == now->pauseTo) SetGlobal(var::paused, 0);
        }
        CInstance* b = bullettest::Find(fish);
        CInstance* sh = b ? bullettest::Find(Get(b, var::shadow)) : nullptr;
        if (sh && phase == kEach - 1)
            run.harness.Report(std::string("shadow with the fish ") +
                               (Get(sh, var::x) == Get(b, var::x) && Get(sh, var::y) == Get(b, var::y) &&
                                        Get(sh, var::visible) == 1
                                    ? "yes"
                                    : "no"));
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ":\n" + k.expected + "shadow with the fish yes\n";
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}


// A fish fired from (120, 150) along 0 at 2 a step, its range far off, on a
// clock that stands still, the boss bounces' limit window held open; each
// scene shows, whenever it changes after a
// step, the fish's heading, facing (its shadow's too), whether it is in a
// wall, its path up to its last wall bounce and its path length, and every
// hit, sound and puff as it comes. Smoke bursts are forced to 2 puffs.
TEST(BulletsPiranha, ItBouncesOffWallsWithSmokeAndSoundOnFirstContactAndOffBossesItMayNotBite) {
    const std::string puff = "made puff ahead 0.000 0.000 depth -999.000\n";
    const std::string puffs = puff + puff;
    const std::string bounce = puffs + "sound=553 priority=12 loop=0 pitch=-1\n";
    const std::vector<Scene> scenes = {
        {"a wall ahead, then one behind",
         [](CInstance* c, CInstance*, Names&) {
             Made(c, object::kWall, 140, 142);
             Made(c, object::kWall, 84, 142);
         },
         60, 150,
         "120 150 dir 0 facing -1 -1 in a wall 0 bounced 0 path 0\n" + bounce +
             "138 150 dir 180 facing 1 1 in a wall 1 bounced 18 path 18\n"
             "134 150 dir 180 facing 1 1 in a wall 0 bounced 18 path 22\n" +
             bounce + "102 150 dir 0 facing -1 -1 in a wall 1 bounced 54 path 54\n"
             "106 150 dir 0 facing -1 -1 in a wall 0 bounced 54 path 58\n"},
        {"made inside a wall: headed out of it silently, then its first contact counts",
         [](CInstance* c, CInstance*, Names&) { Made(c, object::kWall, 110, 140); }, 60, 150,
         "120 150 dir 315 facing -1 -1 in a wall 0 bounced 0 path 0\n" + bounce +
             "121.414 151.414 dir 315 facing -1 -1 in a wall 1 bounced 2 path 2\n"
             "128.485 158.485 dir 315 facing -1 -1 in a wall 0 bounced 2 path 12\n"},
        {"made inside a prop: the prop broken along the aim",
         [](CInstance* c, CInstance*, Names&) { Made(c, object::kProp, 110, 140); }, 60, 150,
         "prop destroyed toward 0\n120 150 dir 315 facing -1 -1 in a wall 0 bounced 0 path 0\n"},
        {"a boss that takes no damage",
         [](CInstance* c, CInstance*, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 142, 3, 0))] = "boss"; },
         60, 150,
         "120 150 dir 0 facing -1 -1 in a wall 0 bounced 0 path 0\n" + bounce +
             "144 150 dir 255.964 facing 1 1 in a wall 0 bounced 0 path 24\n"},
        {"a boss without lives",
         [](CInstance* c, CInstance*, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 142, 0, 1))] = "boss"; },
         60, 150,
         "120 150 dir 0 facing -1 -1 in a wall 0 bounced 0 path 0\n" + bounce +
             "144 150 dir 255.964 facing 1 1 in a wall 0 bounced 0 path 24\n"},
        {"a boss that takes damage: bitten, then bounced off while it cools down",
         [](CInstance* c, CInstance*, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 142, 3, 1))] = "boss"; },
         60, 150,
         "120 150 dir 0 facing -1 -1 in a wall 0 bounced 0 path 0\n"
         "HitBoss target=boss damage=1.5 by=shooter\nsound=552 priority=12 loop=0 pitch=-1\n" +
             bounce + "146 150 dir 270 facing -1 -1 in a wall 0 bounced 0 path 26\n"},
        {"two fish off one boss in one window: one smoke burst and one sound between them",
         [](CInstance* c, CInstance* p, Names& n) {
             n.of[int32_t(framebullet::Boss(c, 146, 142, 3, 0))] = "boss";
             bullettest::Fire(p, kFish, 120, 152, Fish(2, 1000));
         },
         60, 150,
         "made shadow ahead 0.000 0.000 depth 0.000\n120 150 dir 0 facing -1 -1 in a wall 0 bounced 0 path 0\n" +
             bounce + "144 150 dir 255.964 facing 1 1 in a wall 0 bounced 0 path 24\n"},
        {"the graveyard's boss mid-attack: smoke without a sound",
         [](CInstance* c, CInstance*, Names& n) {
             SetGlobal(var::world_number, 1);
             const double b = framebullet::Boss(c, 146, 142, 3, 0);
             Set(bullettest::Find(b), var::state, game::row::GraveyardBossAttackState);
             Set(bullettest::Find(b), var::attack_type, 1);
             n.of[int32_t(b)] = "boss";
         },
         60, 150,
         "120 150 dir 0 facing -1 -1 in a wall 0 bounced 0 path 0\n" + puffs +
             "144 150 dir 255.964 facing 1 1 in a wall 0 bounced 0 path 24\n"},
    };
    constexpr int32_t kEach = 40;
    ShotRun run;
    Names names;
    framebullet::WatchHits(run, names, {kBite, kBounce});
    double fish = -1;
    std::string last;
    int32_t phase = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const Scene* s = framebullet::CaseAt(frame, scenes, phase, kEach);
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            g_now = 5e9;
            controllerstep::Replace("get_timer", SetClock);
            framebullet::NoteCreations(run, kFish, {{kPuff, "puff"}, {kSmoke, "smoke"}, {kShadow, "shadow"}});
            framebullet::NotePropEnds();
            framebullet::ForceDrawsOf({kFish}, {framebullet::kIrandomRange});
            names.of[p->id] = "shooter";
        }
        if (!s) return;
        Stand(p, s->shooterX, s->shooterY);
        // The window of the boss bounces' limit never closes: every bounce after
        // the scene's first is silent and smokeless.
        Set(c, var::limits_frame_counter, 0);
        for (const framebullet::PropEnd& e : framebullet::g_props.ends)
            run.harness.Report("prop destroyed toward " + N(e.dir));
        framebullet::g_props.ends.clear();
        if (CInstance* b = bullettest::Find(fish); b && Get(b, var::first_time) == 0) {
            CInstance* sh = bullettest::Find(Get(b, var::shadow));
            const std::string now = "dir " + R(Get(b, var::bullet_dir)) + " facing " + V(b, var::image_xscale) +
                                    " " + V(sh, var::image_xscale) + " in a wall " + V(b, var::take_hit) +
                                    " bounced " + R(Get(b, var::dist_bounce));
            if (now != last)
                run.harness.Report(R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " " + now + " path " +
                                   R(Get(b, var::distance)));
            last = now;
        }
        if (phase == 0) {
            framebullet::SweepScene(c, {kFish, kShadow});
            SetGlobal(var::world_number, 3);
            framebullet::g_draws.forced = {2, 2};
            run.harness.Report(std::string(s->name) + ":");
            s->build(c, p, names);
            SetGlobal(var::piranha_en_hit_limit, 0);
            fish = bullettest::Fire(p, kFish, 120, 150, Fish(2, 1000));
            last.clear();
        }
    };
    std::string expected;
    for (const Scene& s : scenes)
        expected += std::string(s.name) + ":\nmade shadow ahead 0.000 0.000 depth 0.000\n" + s.expected;
    EXPECT_EQ(run.Run(4 + kEach * int32_t(scenes.size())), expected);
}


// Past 90 % of its range (100) a fish of speed 2 loses 5 % of its speed per
// unit of dtr each step until it is down to 0.7, then takes a drawn heading
// (forced to 90) at exactly 0.7 and a timer of four seconds; when that runs
// out it plays its vanishing sound and sprite, stands, and at the end of that
// animation leaves five puffs of smoke and goes with its shadow, its map
// freed. At dtr 2 every count of steps halves (rounded up). The timer is
// seen after its first End Step has counted it down once, and the vanishing
// sprite's frames advance before the step that would come next.
TEST(BulletsPiranha, ItSlowsPastMostOfItsRangeWigglesOffForFourSecondsAndVanishesWithItsShadow) {
    struct Case {
        double dtr;
        std::string expected;
    };
    const std::string smoke = "made smoke ahead 0.000 0.000 depth -999.000\n";
    std::string smokes;
    for (int k = 0; k < 5; ++k) smokes += smoke;
    const Case cases[] = {
        {1, "made shadow ahead 0.000 0.000 depth 0.000\nslowing from its step 47, path 92\n"
            "wiggling from its step 68: speed 0.7 dir 90 facing 1 1 timer 239, slowed in 21 steps\n"
            "vanishing after 239 steps more: sound 554, sprite 1478 frame 0 speed 0.15, at 120 150\n" +
                smokes + "gone after 26 steps more, shadow gone, map freed\n"},
        {2, "made shadow ahead 0.000 0.000 depth 0.000\nslowing from its step 24, path 92\n"
            "wiggling from its step 35: speed 0.7 dir 90 facing 1 1 timer 238, slowed in 11 steps\n"
            "vanishing after 119 steps more: sound 554, sprite 1478 frame 0 speed 0.15, at 120 150\n" +
                smokes + "gone after 13 steps more, shadow gone, map freed\n"},
    };
    for (const Case& k : cases) {
        ShotRun run;
        *run.dtr = k.dtr;
        double fish = -1, shadow = -1, map = -1;
        int32_t steps = 0, mark = 0;
        bool slowing = false, wiggling = false, gone = false;
        run.harness.WatchEvent(game::event::o_bullet_piranha_Step_0, [&](CInstance*, CInstance*) { ++steps; });
        run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
            if (n < 1 || ScriptValue_ToReal(*a[0]) != kVanish || !self) return;
            run.harness.Report("vanishing after " + std::to_string(steps - mark) + " steps more: sound 554, sprite " +
                               V(self, var::sprite_index) + " frame " + V(self, var::image_index) + " speed " +
                               V(self, var::delta_image_speed) + ", at " + R(Get(self, var::x)) + " " +
                               R(Get(self, var::y)));
            mark = steps;
        });
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            Stand(p, 60, 150);
            if (frame == 4) {
                framebullet::NoteCreations(run, kFish, {{kSmoke, "smoke"}, {kShadow, "shadow"}});
                framebullet::ForceDrawsOf({kFish}, {framebullet::kIrandom});
                framebullet::g_draws.forced = {90};
                fish = bullettest::Fire(p, kFish, 120, 150, Fish(2, 100));
                shadow = Get(bullettest::Find(fish), var::shadow);
                map = Get(bullettest::Find(fish), var::hit_map);
                return;
            }
            CInstance* b = bullettest::Find(fish);
            if (b && !slowing && Get(b, var::bullet_speed) < 2) {
                slowing = true;
                mark = steps;
                run.harness.Report("slowing from its step " + std::to_string(steps) + ", path " +
                                   R(Get(b, var::distance)));
            }
            if (b && !wiggling && Get(b, var::start_wiggle) == 1) {
                wiggling = true;
                CInstance* sh = bullettest::Find(shadow);
                run.harness.Report("wiggling from its step " + std::to_string(steps) + ": speed " +
                                   V(b, var::bullet_speed) + " dir " + V(b, var::bullet_dir) + " facing " +
                                   V(b, var::image_xscale) + " " + V(sh, var::image_xscale) + " timer " +
                                   V(b, var::delta_alarm, 0) + ", slowed in " + std::to_string(steps - mark) +
                                   " steps");
                mark = steps;
                // From here on it stands, so that where it vanishes is plain.
                Set(b, var::x, 120);
                Set(b, var::y, 150);
                Set(b, var::bullet_speed, 0);
            }
            if (!b && fish >= 0 && !gone) {
                gone = true;
                run.harness.Report("gone after " + std::to_string(steps - mark) + " steps more, shadow " +
                                   (bullettest::Find(shadow) ? "left" : "gone") + ", map " +
                                   (Truth(controllerstep::Call(c, "ds_exists", {map, 1})) ? "kept" : "freed"));
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(800), k.expected) << "dtr " << k.dtr;
    }
}


// In a tournament the fish bites another player in the ordinary state in
// every part it touches them, with no cooldown, back toward its start; not
// while it touches its shooter too, nor an invincible player; enemies are
// not looked at.
TEST(BulletsPiranha, ATournamentFishBitesAnotherPlayerInEveryPartButNeverWhileTouchingItsShooter) {
    struct Case {
        const char* name;
        double shooterX, invincible;
        bool enemy;
        int32_t bites;
    };
    // A fish of speed 1 meets the target's mask (from 8 pixels before the
    // target's place) from its 8th moving step on: 15 steps up to the end of
    // the case, the 22nd.
    const Case cases[] = {{"a player on its way", 60, 0, true, 15},
                          {"the shooter beside the target", 136, 0, false, 0},
                          {"an invincible player", 60, 1, false, 0}};
    constexpr int32_t kEach = 24;
    ShotRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    Names names;
    int32_t bites = 0;
    std::string first;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        if (n < 9) return;
        if (bites++ == 0) {
            for (int k = 0; k < 9; ++k) first += (k ? " " : "") + names(ScriptValue_ToReal(*a[k]));
        }
    });
    framebullet::NoteSounds(run, {kBite});
    int32_t phase = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const Case* k = framebullet::CaseAt(frame, cases, phase, kEach);
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        if (!k || !p || !q) return;
        names.of[p->id] = "shooter";
        names.of[q->id] = "target";
        Stand(p, k->shooterX, 150);
        Stand(q, 136, 150);
        Set(q, var::state, game::row::PlayerMoveState);
        Set(q, var::invincible, k->invincible);
        Set(q, var::player_lives, 5);
        if (phase == 0) {
            framebullet::SweepScene(c, {kFish, kShadow});
            bites = 0;
            first.clear();
            if (k->enemy) framebullet::Enemy(c, 124, 150, 50, 0);
            bullettest::Fire(p, kFish, 120, 150, Fish(1, 1000));
        }
        if (phase == kEach - 1) {
            run.harness.Report(std::string(k->name) + ": " + std::to_string(bites) + " bites" +
                               (first.empty() ? "" : ", the first " + first));
            framebullet::SweepScene(c, {kFish, kShadow});
        }
    };
    // Only the bites' sounds are noted, as many as the bites, before them.
    std::string expected;
    for (const Case& k : cases) {
        for (int32_t b = 0; b < k.bites; ++b) expected += "sound 552\n";
        expected += std::string(k.name) + ": " + std::to_string(k.bites) + " bites" +
                    (k.bites ? ", the first target 1.5 1.6 0.1 180 shooter -1 -1 -1" : "") + "\n";
    }
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}


// ---------------------------------------------------------------------------
// Destroyed otherwise

// A bolt or a fish destroyed by anything but its own ends frees its list or
// map in its Destroy, and only while that is still one; the fish's shadow
// stays behind.
TEST(BulletsMagneticAndPiranha, DestroyedOtherwiseTheyFreeTheirListOrMapWhileItIsOneAndTheShadowStays) {
    ShotRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        CInstance* p = run.PlayerIn(0);
        for (bool gone : {false, true}) {
            const double bolt = bullettest::Fire(p, kBolt, 150, 150, Bolt());
            const double list = Get(bullettest::Find(bolt), var::targets);
            const double fish = bullettest::Fire(p, kFish, 150, 150, Fish(1, 100));
            const double map = Get(bullettest::Find(fish), var::hit_map);
            const double shadow = Get(bullettest::Find(fish), var::shadow);
            if (gone) {
                controllerstep::Call(c, "ds_list_destroy", {list});
                controllerstep::Call(c, "ds_map_destroy", {map});
            }
            controllerstep::Call(c, "instance_destroy", {bolt});
            controllerstep::Call(c, "instance_destroy", {fish});
            run.harness.Report(std::string(gone ? "freed before: " : "kept till then: ") + "list " +
                               framebullet::KeptOrFreed(c, list) + ", map " +
                               (Truth(controllerstep::Call(c, "ds_exists", {map, 1})) ? "kept" : "freed") +
                               ", shadow " + (bullettest::Find(shadow) ? "left" : "gone"));
        }
        Sweep(c, {kShadow});
    };
    EXPECT_EQ(run.Run(5), "kept till then: list freed, map freed, shadow left\n"
                          "freed before: list freed, map freed, shadow left\n");
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
}

}  // namespace bullets_magnetic_piranha
