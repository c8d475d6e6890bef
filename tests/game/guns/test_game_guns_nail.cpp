// Bullets: the nail gun's nail. Its Create, the fan of a volley and the random
// cut of its range and speed on its first step, what a part meets and in which
// order (the door shown after the impact), its hit sound once after the
// step's flight and not while it plays, its three impact sounds, range ties,
// tournament hits, the pause, the frame time, its effects' animation, and a
// real player's volley.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_nail {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kNail = game::object::o_bullet_nail_gun;
constexpr int32_t kGround = game::object::o_bullet_nail_gun_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_nail_gun_hit_wall;
constexpr int32_t kShadow = game::object::o_bullet_nail_gun_shadow;
constexpr double kHitSound = game::sound::snd_nail_gun_hit;
constexpr double kEnvSound = game::sound::snd_dungeon_boss_common_down;  // handed over as the gun's, never played
constexpr double kNailGun = 16;
const std::set<double> kSounds = {kHitSound, kEnvSound, 482, 483, 484};

using NailRun = framebullet::BulletRun<game::event::o_bullet_nail_gun_Step_0>;

// The effects alive now, each with its place, depth, animation speed and angle.
inline std::string Effects() { return framebullet::Effects({{kWall, "wall effect"}, {kGround, "ground effect"}}); }
// The gun values the scenes fire with: a lone nail, damage and knock-back
// that show in every hit.
const bullettest::Gun kGun = {.spread = 8,
                              .count = 1,
                              .number = 1,
                              .knockoff = 1.5,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 0.3,
                              .hitpoints = 2.5,
                              .sound = kHitSound,
                              .environmentSound = kEnvSound};
inline bullettest::Gun Nails(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

// Who plays a sound: a nail (one already destroyed, its step not yet over)
// or something else.
inline std::string Player(CInstance* self) {
    if (!self || self->objectIndex != kNail) return "other";
    return self->IsMarked() ? "the gone nail" : "the nail";
}
// Where a nail stands, for the lines that tell it.
inline std::string At(CInstance* self, bool place) { return place && self ? " at " + V(self, var::x) : ""; }
// The sounds played whose numbers are in `sounds` as report lines with named
// arguments and the player (with `place`, where it stands).
inline void WatchNailSounds(bullettest::BulletRun& run, std::set<double> sounds, bool place = false) {
    framebullet::WatchSoundsBy(run, std::move(sounds), {},
                                [place](CInstance* self) { return " from=" + Player(self) + At(self, place); });
}

// The audio engine's answer to a nail asking whether a sound plays, given
// by the case (`g_playing`); each ask, with `tell`, a report line.
// Everything else asks the engine.
inline bool g_playing = false;
inline void AnswerNails(bool answer, std::function<void(const std::string&)> tell = {}) {
    g_playing = answer;
    framebullet::ScriptAudio(
        {kNail}, [](CInstance*, double) { return g_playing; },
        [tell](CInstance* self, double sound, bool playing) {
            if (tell)
                tell("audio_is_playing " + N(sound) + " from=" + Player(self) + At(self, true) + " -> " +
                     (playing ? "1" : "0"));
        });
}

// The nails' draws answered from the forced list in turn.
inline void ForceNailDraws() {
    framebullet::ForceDrawsOf({kNail}, {framebullet::kRandomRange, framebullet::kChoose});
}
const std::string kAimDraws = "[random_range 0.8 1][random_range 0.7 1]";
const std::string kImpactDraw = "[choose 482 483 484]";

// ---------------------------------------------------------------------------
// The Create

// A new nail holds the frame's defaults, its fan not yet worked out, its
// start where it was made, nothing flown and no hit; it is hidden and
// animates at 0.2.
TEST(BulletsNail, TheCreateSetsTheFrameDefaultsAnUnworkedFanHidesTheNailAndSetsItsAnimation) {
    const framebullet::FieldList fields = framebullet::FrameDefaults(
        {&var::angle_gap, &var::angle_half, &var::half_dir}, {&var::visible, &var::delta_image_speed});
    NailRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kNail, [&](CInstance* b) { return framebullet::Fields(b, fields); });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade +
                         " angle_gap=0 angle_half=0 half_dir=0 distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " hit_once=0 visible=0 delta_image_speed=0.2";
              }));
}

// ---------------------------------------------------------------------------
// The first step

struct FanCase {
    double count, spread;
    std::vector<double> turns;  // of nails 1, 2 ... off the aim
    double gap, half;
};

// The first step fans the nails of a volley evenly over bullet_spread around
// the aim: the gap round(spread / (count - 1)) and the half-width
// round(spread / 2), each half to the even neighbour, the first nail the
// half-width to the right; a lone nail keeps the aim. Then it cuts the range
// by one draw of random_range(0.8, 1) and the speed by a second of
// random_range(0.7, 1), takes the start again where the firing code left the
// nail, turns its picture to the new direction and half a turn and shows it,
// without moving it; from its second step it flies along the new direction
// at the new speed.
TEST(BulletsNail, TheFirstStepFansTheVolleyCutsRangeAndSpeedByTwoDrawsAndShowsTheNailWithoutMovingIt) {
    const FanCase cases[] = {
        {1, 30, {0}, 0, 0},         {3, 30, {-15, 0, 15}, 15, 15}, {8, 8, {-4, -3, -2, -1, 0, 1, 2, 3}, 1, 4},
        {2, 5, {-2, 3}, 5, 2},      {3, 3, {-2, 0, 2}, 2, 2},      {5, 10, {-5, -3, -1, 1, 3}, 2, 5},
        {4, 1, {0, 0, 0, 0}, 0, 0},
    };
    constexpr double kAim = 40;
    NailRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ForceNailDraws();
            for (const FanCase& k : cases)
                for (size_t n = 0; n < k.turns.size(); ++n) {
                    framebullet::g_draws.forced.push_back(0.9);
                    framebullet::g_draws.forced.push_back(0.75);
                    bullettest::Gun g = Nails(4, 200, kAim);
                    g.count = k.count;
                    g.spread = k.spread;
                    g.number = double(n + 1);
                    ids.push_back(bullettest::Fire(p, kNail, 100, 100, g));
                    CInstance* b = bullettest::Find(ids.back());
                    // The firing code may move it after its Create: the start follows.
                    Set(b, var::x, 120);
                    Set(b, var::y, 200);
                }
        }
        if (frame == 5) {
            std::string draws = framebullet::g_draws.Calls();
            int32_t aims = 0;
            for (size_t at = 0; (at = draws.find(kAimDraws, at)) != std::string::npos; at += kAimDraws.size()) ++aims;
            run.harness.Report("draws: " + std::to_string(aims) + " pairs, " +
                               (draws.size() == aims * kAimDraws.size() ? "nothing else" : draws));
        }
        if (frame == 5 || frame == 6) {
            size_t at = 0;
            for (const FanCase& k : cases) {
                std::string text = std::to_string(frame - 4) + ": " + N(k.count) + " over " + N(k.spread) + ":";
                for (size_t n = 0; n < k.turns.size(); ++n, ++at) {
                    CInstance* b = bullettest::Find(ids[at]);
                    const double dir = Get(b, var::bullet_dir);
                    const bool aimed = Get(b, var::image_angle) == dir + 180 && script::Eq(Get(b, var::visible), 1);
                    text += " " + N(dir - kAim) + (aimed ? "" : " (not aimed)");
                    // Flown along the new direction at the new speed, or not at all.
                    const double flown = frame == 5 ? 0 : 3;
                    if (Moved(Get(b, var::x) - 120) != Moved(flown * std::cos(dir * M_PI / 180)) ||
                        Moved(Get(b, var::y) - 200) != Moved(-flown * std::sin(dir * M_PI / 180)))
                        text += " (moved " + Moved(Get(b, var::x) - 120) + " " + Moved(Get(b, var::y) - 200) + ")";
                    if (n == 0)
                        text = text + " [gap " + V(b, var::angle_gap) + " half " + V(b, var::angle_half) + " range " +
                               V(b, var::bullet_distance) + " speed " + V(b, var::bullet_speed) + " start " +
                               V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + "]";
                }
                run.harness.Report(text);
            }
            if (frame == 6) Sweep(c, {kNail});
        }
    };
    int32_t nails = 0;
    for (const FanCase& k : cases) nails += int32_t(k.turns.size());
    std::string expected = "draws: " + std::to_string(nails) + " pairs, nothing else\n";
    for (int step : {1, 2})
        for (const FanCase& k : cases) {
            expected += std::to_string(step) + ": " + N(k.count) + " over " + N(k.spread) + ":";
            for (size_t n = 0; n < k.turns.size(); ++n) {
                expected += " " + N(k.turns[n]);
                if (n == 0)
                    expected += " [gap " + N(k.gap) + " half " + N(k.half) + " range 180 speed 3 start 120 200]";
            }
            expected += "\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws cut every nail's range to 0.8 to 1 of the
// gun's (130: 104 to 130) and its speed to 0.7 to 1 (4: 2.8 to 4), nails
// fired alike coming out apart over the whole of both spans.
TEST(BulletsNail, UnforcedRangesAndSpeedsLieWithinTheirSharesAndNailsFiredAlikeSpreadOverThem) {
    constexpr int32_t kNails = 200;
    NailRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4)
            for (int32_t k = 0; k < kNails; ++k) ids.push_back(bullettest::Fire(p, kNail, 100, 100, Nails(4, 130)));
        if (frame == 5) {
            int32_t outside = 0;
            std::set<double> ranges, speeds;
            bool shortRange = false, longRange = false, slow = false, fast = false;
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                const double range = Get(b, var::bullet_distance), speed = Get(b, var::bullet_speed);
                if (range < 104 || range > 130 || speed < 2.8 || speed > 4) ++outside;
                shortRange = shortRange || range < 106;
                longRange = longRange || range > 128;
                slow = slow || speed < 2.9;
                fast = fast || speed > 3.9;
                ranges.insert(range);
                speeds.insert(speed);
            }
            run.harness.Report("outside " + std::to_string(outside) + ", ranges apart " +
                               (ranges.size() > 150 ? "yes" : std::to_string(ranges.size())) + ", speeds apart " +
                               (speeds.size() > 150 ? "yes" : std::to_string(speeds.size())) + ", both ends of each " +
                               (shortRange && longRange && slow && fast ? "yes" : "no"));
            Sweep(c, {kNail});
        }
    };
    EXPECT_EQ(run.Run(6), "outside 0, ranges apart yes, speeds apart yes, both ends of each yes\n");
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the nail flies into from (150, 150); what the case reports is what
// its instances show once the nail is done, and the nail's draws. Flying up,
// the nail's mask stands upright and reaches the lower edge of a block above
// from y 148.
struct Scene {
    std::string name;
    double speed, range, dir;
    double third;  // the third draw forced: the impact's choice, or the hit sound's drawn pitch
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end, and the first that
// holds ends the nail. A hit plays nothing at once: the hit sound comes once
// the step's flight is over, from the nail already gone, at a drawn pitch.
// Every other end leaves its effect where the nail stands, at its depth (a
// boss's too, not in front of the boss): a wall effect turned as the nail,
// or past the range, strictly beyond it, a ground effect keeping its own
// angle; with one of the three impact sounds at priority 10. The gun's
// environment sound is never played.
TEST(BulletsNail, EachPartTestsTargetsThenWallsThenTheRangeAndEachEndIsHeardItsOwnWay) {
    const std::string heard = "sound=481 priority=12 loop=0 pitch=0 from=the gone nail\n";
    auto impact = [](double s) { return "sound=" + N(s) + " priority=10 loop=0 pitch=-1 from=the nail\n"; };
    const std::string wallAt152 = "nail gone; wall effect at 152 150 depth -154 speed 0.3 angle 180\n";
    // The hit sound's pitch is drawn by the sound script, for the nail.
    const std::string hitDraws = "draws " + kAimDraws + "[random_range 0.95 1.05]\n";
    const std::string impactDraws = "draws " + kAimDraws + kImpactDraw + "\n";
    const std::string groundAt156 = "after one step at 154 150 distance 4\n" + impact(484) +
                                    "nail gone; ground effect at 156 150 depth -154 speed 0.3 angle 0\n" + impactDraws;
    // From the enemy at (156, 153) back to the start (150, 150).
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, 1, EnemyAndWall(152),
         "HitEnemy target=enemy damage=2.5 knockoff=1.5 fade=0.1 dir=" + N(back) + " alarm=0 by=shooter\n" + heard +
             "nail gone; no effect\n" + hitDraws},
        {"an enemy and a static enemy in one part", 10, 200, 0, 1, EnemyAndStatic(152),
         "HitEnemy target=enemy damage=2.5 knockoff=1.5 fade=0.1 dir=180 alarm=0 by=shooter\n" + heard +
             "nail gone; no effect\n" + hitDraws},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, 1, StaticBossAndWall(152, 156, 152),
         "HitStaticEnemy target=static damage=2.5 splat=1 dir=180 alarm=0 by=shooter\n" + heard +
             "nail gone; no effect\n" + hitDraws},
        {"a boss that can be hurt and a wall", 10, 200, 0, 1, BossOf(152, 3, 1, NAN, 152),
         "HitBoss target=boss damage=2.5 by=shooter\n" + heard + "nail gone; no effect\n" + hitDraws +
             "boss_lives 0.5\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, 482, BossOf(152, 3, 0, 37),
         impact(482) + wallAt152 + impactDraws + "boss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, 483, BossOf(152, 0, 1, -20, NAN, true),
         impact(483) + wallAt152 + impactDraws},
        {"a wall past the range", 10, 1, 0, 484, WallAt(152), impact(484) + wallAt152 + impactDraws},
        {"the range reached exactly", 4, 4, 0, 484, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, 484, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, 483, Nothing,
         impact(483) + "nail gone; ground effect at 154 150 depth -154 speed 0.3 angle 0\n" + impactDraws},
        {"the range end flying up", 4, 3, 90, 482, Nothing,
         impact(482) + "nail gone; ground effect at 150 146 depth -154 speed 0.3 angle 0\n" + impactDraws},
        {"a dead enemy before a wall", 10, 200, 0, 482, EnemyBeforeWall(152, 152, 0, 0),
         impact(482) + wallAt152 + impactDraws},
        {"an invincible enemy before a wall", 10, 200, 0, 483, EnemyBeforeWall(152, 152, 5, 1),
         impact(483) + wallAt152 + impactDraws},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, 484, NearestOffTheLine, groundAt156},
        {"a prop, flying up", 10, 200, 90, 482, PropAt(142, 130),
         impact(482) + "nail gone; wall effect at 150 148 depth -154 speed 0.3 angle 270\n" + impactDraws +
             "prop gone, destroyed toward 90 for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, 483, HiddenDoor(152, 142, 1),
         impact(483) + wallAt152 + impactDraws + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, 484, HiddenDoor(152, 142, 0),
         impact(484) + wallAt152 + impactDraws + "door hidden 1\n"},
    };
    for (const StatueCase& st : kStatueCases)
        scenes.push_back({StatueName(st), 10, 200, 90, 482, StatueAt(142, 130, st),
                          impact(482) + "nail gone; wall effect at 150 148 depth -154 speed 0.3 angle 270\n" +
                              impactDraws + "statue release_ghost " +
                              (st.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    NailRun run;
    SceneTable<Scene> table{run, scenes, {kNail, kWall, kGround}};
    WatchHits(run, table.stage.names, {});
    WatchNailSounds(run, kSounds);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceNailDraws();
            AnswerNails(false);
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {1, 1, s.third};
                g_draws.calls.clear();
                return bullettest::Fire(run.PlayerIn(0), kNail, 150, 150, Nails(s.speed, s.range, s.dir));
            },
            [](double id) { return "nail " + Flown(id) + ";" + Effects() + "\ndraws " + g_draws.Calls(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// At a wall the nail first breaks what breaks there and frees a ghost, then
// makes its wall effect and plays its impact, and only then shows a hidden
// door it touches.
TEST(BulletsNail, AtAWallTheDoorShowsOnlyAfterTheWallEffectAndTheImpact) {
    NailRun run;
    double door = -1;
    framebullet::WatchTheDoor(run, game::event::o_bullet_nail_gun_hit_wall_Create_0, {482, 483, 484}, door);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceNailDraws();
            framebullet::g_draws.forced = {1, 1, 484};
            door = framebullet::Door(c, 152, 142, 1, 1);
            bullettest::Fire(run.PlayerIn(0), kNail, 150, 150, Nails(10, 200));
        }
        if (frame == 7) run.harness.Report("then door hidden " + V(door, var::hidden));
    };
    EXPECT_EQ(run.Run(8),
              "wall effect made, door hidden 1\nsound=484 priority=10 loop=0 pitch=-1\ndoor hidden 1\n"
              "then door hidden 0\n");
}

// Unforced, each impact is one of the sounds 482, 483 and 484, all three
// coming up among nails ending alike, always at priority 10.
TEST(BulletsNail, UnforcedImpactsAreEachOfTheThreeSoundsAtPriorityTen) {
    constexpr int32_t kNails = 60;
    NailRun run;
    std::map<std::string, int32_t> heard;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (!self || self->objectIndex != kNail || n < 4) return;
        ++heard["sound=" + N(ScriptValue_ToReal(*a[0])) + " priority=" + N(ScriptValue_ToReal(*a[1]))];
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            for (int32_t k = 0; k < kNails; ++k)
                bullettest::Fire(run.PlayerIn(0), kNail, 100, 40 + 2 * double(k), Nails(4, 1));
        if (frame == 8) {
            std::string text;
            int32_t total = 0;
            for (auto& [line, times] : heard) {
                text += line + (times > 5 ? " often" : " rarely") + "\n";
                total += times;
            }
            run.harness.Report(text + std::to_string(total) + " in all");
            Sweep(c, {kNail, kGround});
        }
    };
    EXPECT_EQ(run.Run(9), "sound=482 priority=10 often\nsound=483 priority=10 often\nsound=484 priority=10 often\n" +
                              std::to_string(kNails) + " in all\n");
}

// ---------------------------------------------------------------------------
// The hit sound

struct HeardCase {
    const char* name;
    double speed;
    bool playing;
    int32_t target;  // 0 none, 1 an enemy, 2 a boss, 3 a wall
    std::string expected;
};

// The nail asks whether its hit sound plays only after a step in which it
// hurt something, once the step's flight is over and the nail gone, and
// plays it at a drawn pitch only when it does not; a nail that hurt nothing
// neither asks nor plays it. No part after the one that ended it moves it:
// flying 10 a step in parts of 2, it is gone where it met what ended it.
TEST(BulletsNail, AfterAHitTheNailAsksWhetherItsSoundPlaysAndPlaysItOnlyWhenItDoesNot) {
    auto asked = [](const char* at, int answer) {
        return std::string("audio_is_playing 481 from=the gone nail at ") + at + " -> " + std::to_string(answer) + "\n";
    };
    auto heard = [](const char* at) {
        return std::string("sound=481 priority=12 loop=0 pitch=0 from=the gone nail at ") + at + "\n";
    };
    auto impact = [](const char* at) {
        return std::string("sound=482 priority=10 loop=0 pitch=-1 from=the nail at ") + at + "\n";
    };
    const std::string enemyHit = "HitEnemy target=enemy damage=2.5 knockoff=1.5 fade=0.1 dir=180 alarm=0 by=shooter\n";
    const HeardCase cases[] = {
        {"an enemy hit, the sound silent", 10, false, 1, enemyHit + asked("154", 0) + heard("154")},
        {"an enemy hit, the sound playing", 10, true, 1, enemyHit + asked("154", 1)},
        {"a boss hit, the sound silent", 10, false, 2,
         "HitBoss target=boss damage=2.5 by=shooter\n" + asked("152", 0) + heard("152")},
        {"a boss hit, the sound playing", 10, true, 2, "HitBoss target=boss damage=2.5 by=shooter\n" + asked("152", 1)},
        {"a wall", 10, false, 3, impact("152")},
        {"the range", 10, false, 0, impact("156")},
        {"a step that hurts nothing", 2, false, 0, "nail at 152\n"},
    };
    NailRun run;
    Names names;
    framebullet::WatchHits(run, names, {});
    WatchNailSounds(run, kSounds, true);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceNailDraws();
            AnswerNails(false, [&](const std::string& line) { run.harness.Report(line); });
        }
        int32_t phase = 0;
        const HeardCase* k = framebullet::CaseAt(frame, cases, phase, 3);
        if (!k) return;
        if (phase == 0) {
            names.of.clear();
            names.of[run.PlayerIn(0)->id] = "shooter";
            run.harness.Report(std::string(k->name) + ":");
            framebullet::g_draws.forced = {1, 1, 482};
            g_playing = k->playing;
            if (k->target == 1) names.of[int32_t(framebullet::Enemy(c, 158, 150, 5, 0, {-2, 2, -2, 2}))] = "enemy";
            if (k->target == 2) names.of[int32_t(framebullet::Boss(c, 152, 142, 5, 1))] = "boss";
            if (k->target == 3) Made(c, object::kWall, 152, 142);
            // Past its range in the step's third part, unless it ends sooner.
            id = bullettest::Fire(run.PlayerIn(0), kNail, 150, 150, Nails(k->speed, 5));
        } else if (phase == 2) {
            if (CInstance* b = bullettest::Find(id)) run.harness.Report("nail at " + V(b, var::x));
            Sweep(c, {kNail, kWall, kGround, object::kWall, object::kBoss, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const HeardCase& k : cases) expected += std::string(k.name) + ":\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the nail hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints rounded up, the
// direction from the start to the player half a turn round, unwrapped; the
// hit is heard after the flight, as every hit of the nail.
TEST(BulletsNail, ATournamentNailHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageRoundedUp) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 2.5", 158, 150, 289, 0, 2.5, false, false, false, 3},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 0.3", 158, 154, 289, 0, 0.3, false, false, false, 1},
    });
    NailRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {});
    WatchNailSounds(run, kSounds);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceNailDraws();
            AnswerNails(false);
        }
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                framebullet::g_draws.forced = {1, 1, 483};
                id = duel.Fire(c, names, d, kNail, Nails(10, 9));
            },
            [&] { return "nail " + Flown(id) + ";" + Effects(); }, {kNail, kWall, kGround});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, "", 1.5,
                                     "sound=481 priority=12 loop=0 pitch=0 from=the gone nail\nnail gone; no effect\n",
                                     "sound=483 priority=10 loop=0 pitch=-1 from=the nail\n"
                                     "nail gone; ground effect at 160 150 depth -154 speed 0.3 angle 0\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a nail keeps its place and its depth, held by the
// pause script; one made during the pause stays hidden where it was made
// until the pause ends and is aimed and shown there then; both fly a whole
// step of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsNail, APausedNailKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    NailRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kNail);
    pause.start = [] { framebullet::g_draws.forced = {1, 1, 1, 1}; };  // both nails keep range and speed
    const std::string got = pause.Play(
        run, {kNail},
        [&](double x, double y) { return bullettest::Fire(run.PlayerIn(0), kNail, x, y, Nails(2, 1000, 270)); },
        [](int32_t frame) {
            if (frame == 4) ForceNailDraws();
        });
    EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2));
}

// ---------------------------------------------------------------------------
// The effects

// The wall and the ground effect each play their four frames once at the 0.3
// a step the nail gave them and are gone; a pause holds them.
TEST(BulletsNail, EachEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    NailRun run;
    EffectRounds rounds;
    const std::string got =
        rounds.Play(run, EffectRounds::AtAWallAndPastTheRange(kNail, [](double range) { return Nails(10, range); }),
                    {object::kWall}, {{kWall, "wall"}, {kGround, "ground"}}, " effect seen at ", [](int32_t frame) {
                        if (frame == 4) ForceNailDraws();
                        if (frame == 4 || frame == 40) framebullet::g_draws.forced = {1, 1, 1, 1};
                    });
    const int32_t lived = EffectRounds::Lived(0.3);
    EXPECT_EQ(got, EffectRounds::Text(" effect seen at ", {{"wall", lived}, {"ground", lived}}));
}

// ---------------------------------------------------------------------------
// A real player's volley

// A player armed with the nail gun fires through the move state: one press
// fires the gun's eight nails at once, and their first steps fan them a
// degree apart from 4 to the right of the aim to 3 to the left (the gap
// round(8 / 7), the half-width 4). With their range and speed kept (the
// draws forced to 1) they fly together into an enemy standing 12 pixels out
// on the middle nail's line: each hurts it through the hit rule with the
// gun's damage, back toward its start, and the hit sound is heard once, the
// later nails finding it playing. A second volley, its draws the engine's,
// meets nothing: each nail ends on the ground within 0.8 to 1 of the gun's
// range with an impact sound. No nail makes a shadow.
TEST(BulletsNail, ARealPlayersVolleyFansOutHurtsAnEnemyOnItsLineAndIsHeardOnce) {
    constexpr int32_t kPresses[] = {5, 45};
    NailRun run;
    Names names;
    double back = 0;
    int32_t hits = 0, shadows = 0;
    std::set<std::string> hurt;  // the hits told alike once
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        ++hits;
        hurt.insert("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " knock-back " + N(h.knockoff) + " " +
                    N(h.fade) + " back along the line " +
                    (std::fabs(std::remainder(h.dir - back, 360)) < 5 ? "yes" : "no") + " by " + names(h.by));
    });
    framebullet::NoteSounds(run, {kHitSound});
    int32_t impacts = 0, grounds = 0, within = 0;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        const double sound = n > 1 ? ScriptValue_ToReal(*a[0]) : -1;
        if (n > 1 && sound >= game::sound::snd_nail_gun_wall && sound <= game::sound::snd_nail_gun_impacts_3 &&
            sound == std::round(sound) && ScriptValue_ToReal(*a[1]) == 10)
            ++impacts;
    });
    double startX = 0, startY = 0;
    run.harness.WatchEvent(game::event::o_bullet_nail_gun_hit_ground_Create_0, [&](CInstance* g, CInstance*) {
        ++grounds;
        // Single precision: the part past the range may be the one after it.
        const double d = std::hypot(Get(g, var::x) - startX, Get(g, var::y) - startY);
        if (d > 104 && d <= 132.01) ++within;
    });
    // A made shadow runs the Create it takes from o_Delta.
    run.harness.WatchEvent(game::event::o_Delta_Create_0, [&](CInstance* self, CInstance*) {
        if (self && self->objectIndex == kShadow) ++shadows;
    });
    framebullet::Shots shots(run, kNail, game::event::o_bullet_nail_gun_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPresses[0]) {
            // The first volley's nails keep their range and speed.
            framebullet::ForceDrawsOf({kNail}, {framebullet::kRandomRange});
            framebullet::g_draws.forced.assign(16, 1);
        }
        for (int32_t press : kPresses)
            if (frame == press)
                framebullet::ArmThePlayer(run, p, kNailGun, names,
                                           press == kPresses[0] ? "at an enemy:" : "at nothing:");
        std::vector<CInstance*> aimed = shots.Aimed();
        if (!aimed.empty()) {
            std::string fan;
            std::map<double, double> turns;
            bool ranged = true;
            for (CInstance* b : aimed) {
                turns[Get(b, var::bullet_number)] = Get(b, var::bullet_dir) - shots.given[b->id];
                const double range = Get(b, var::bullet_distance), speed = Get(b, var::bullet_speed);
                ranged = ranged && range >= 104 && range <= 130 && speed >= 2.8 && speed <= 4;
                startX = Get(b, var::dist_start_x);
                startY = Get(b, var::dist_start_y);
            }
            for (auto [number, turn] : turns) fan += " " + N(turn);
            run.harness.Report(std::to_string(aimed.size()) + " nails turned" + fan + ", ranges and speeds " +
                               (ranged ? "within their shares" : "outside"));
            if (frame < kPresses[1])
                for (CInstance* b : aimed)
                    if (script::Eq(Get(b, var::bullet_number), 5)) {
                        framebullet::EnemyOnItsLine(c, b, names, back, 12, 50, {-2, 2, -2, 2});
                    }
        }
        if (frame == kPresses[0] + 30 || frame == kPresses[1] + 60) {
            std::string told;
            for (const std::string& line : hurt) told += std::to_string(hits) + " hits, " + line + "\n";
            run.harness.Report(told + "nails left " + std::to_string(gameharness::LiveInstances(kNail).size()) +
                               ", ground effects " + std::to_string(grounds) + " (" + std::to_string(within) +
                               " within the range), " + std::to_string(impacts) + " impacts at priority 10, shadows " +
                               std::to_string(shadows));
            hits = impacts = grounds = within = 0;
            hurt.clear();
            Sweep(c, {kNail, kWall, kGround, enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    const std::string fanned = "8 nails turned -4 -3 -2 -1 0 1 2 3, ranges and speeds within their shares\n";
    EXPECT_EQ(run.Run(kPresses[1] + 61),
              "at an enemy:\n" + fanned + "sound 481\n" +
                  "8 hits, HitEnemy the enemy damage 0.3 knock-back 1.5 0.1 back along the line yes by the player\n"
                  "nails left 0, ground effects 0 (0 within the range), 0 impacts at priority 10, shadows 0\n"
                  "at nothing:\n" +
                  fanned +
                  "nails left 0, ground effects 8 (8 within the range), 8 impacts at priority 10, shadows 0\n");
}

}  // namespace bullets_nail
