// Bullets: the fracture gun's shard. Its Create, the fan of a burst with its
// random picture angle and range on the first step (forced and on a seeded
// generator), what a part meets and in which order (the door shown after the
// wall effect), its silent wall and ground effects, its hit sound only while
// no voice of it plays, shards made in walls and targets, tournament hits,
// the pause, its effects' animation, and a real player's burst.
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

namespace bullets_fracture {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kShard = game::object::o_bullet_fracture_gun;
constexpr int32_t kWall = game::object::o_bullet_fracture_gun_hit_wall;
constexpr int32_t kGround = game::object::o_bullet_fracture_gun_hit_ground;
constexpr double kHitSound = game::sound::snd_fracture_gun_hit;
constexpr double kEnvSound =
    game::sound::snd_dungeon_boss_common_down;  // handed over as if the gun had one: never played
constexpr double kFractureGun = 40;

using ShardRun = framebullet::BulletRun<game::event::o_bullet_fracture_gun_Step_0>;

// The effects alive now, each with its place, depth, animation speed, angle
// and width.
inline std::string Effects() {
    std::string text;
    for (auto [object, name] : {std::pair{kWall, "wall effect"}, {kGround, "ground effect"}})
        for (int32_t id : gameharness::LiveInstances(object)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(" ") + name + " at " + R(Get(m, var::x)) + " " + R(Get(m, var::y)) + " depth " +
                    V(m, var::depth) + " speed " + V(m, var::delta_image_speed) + " angle " +
                    V(m, var::image_angle) + " xscale " + V(m, var::image_xscale);
        }
    return text.empty() ? " no effect" : text;
}
// The gun values the scenes fire with: a lone shard, damage and knock-back
// that show in every hit, and an environment sound that must stay unheard.
const bullettest::Gun kGun = {
    .knockoff = 1.2, .knockoffFade = 0.1, .hitpoints = 0.5, .sound = kHitSound, .environmentSound = kEnvSound};
inline bullettest::Gun Shard(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}
const std::string kHit = "sound=531 priority=12 loop=0 pitch=-1\n";

// The shards' draws answered from the forced list in turn.
inline void ForceShardDraws() {
    framebullet::ForceDrawsOf({kShard}, {framebullet::kIrandom, framebullet::kRandomRange});
}
// The audio engine's answer when a shard asks whether a sound plays, itself
// or from its `with` on what it hit: answer(sound) in place of the engine's,
// whose answer hangs on how long its mixer has run; each ask, with `tell`, a
// report line. Everything else asks the engine.
struct ShardAudio {
    std::function<bool(double sound)> answer;
    std::function<void(const std::string&)> tell;
    BuiltinRoutine original = nullptr;
};
inline ShardAudio g_audio;
inline bool g_playing = false;
inline bool ByAShard(CInstance* i) { return i && i->objectIndex == kShard; }
inline void ShardIsPlaying(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!ByAShard(self) && !ByAShard(other)) {
        g_audio.original(result, self, other, argc, args);
        return;
    }
    const double sound = argc > 0 ? ScriptValue_ToReal(args[0]) : NAN;
    const bool playing = g_audio.answer(sound);
    if (g_audio.tell) g_audio.tell("audio_is_playing " + N(sound) + " -> " + (playing ? "1" : "0"));
    result.SetReal(playing ? 1 : 0);
}
inline void AnswerShards(std::function<void(const std::string&)> tell = {},
                         std::function<bool(double sound)> answer = [](double) { return g_playing; }) {
    g_audio = {std::move(answer), std::move(tell), nullptr};
    controllerstep::Replace("audio_is_playing", ShardIsPlaying, &g_audio.original);
}

// ---------------------------------------------------------------------------
// The Create

// A new shard holds the shot's defaults, an unworked fan, nothing flown and
// its start where it was made, and is hidden; it keeps no hit flag.
TEST(BulletsFracture, TheCreateSetsTheShotsDefaultsAnUnworkedFanItsStartAndHidesIt) {
    const framebullet::FieldList fields =
        framebullet::ShotDefaultsThen({&var::angle_gap, &var::angle_half, &var::half_dir, &var::distance,
                                        &var::dist_start_x, &var::dist_start_y, &var::visible, &var::hit_once});
    ShardRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kShard,
                                          [&](CInstance* b) { return framebullet::Fields(b, fields); });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade +
                         " angle_gap=0 angle_half=0 half_dir=0 distance=0 dist_start_x=" +
                         x + " dist_start_y=" + y + " visible=0 hit_once=unset";
              }));
}

// ---------------------------------------------------------------------------
// The first step

struct FanCase {
    double count, spread;
    std::vector<double> turns;  // of shards 1, 2 ... off the aim
    double gap, half;
};

// The first step fans a burst evenly over bullet_spread: the gap
// round(spread / (count - 1)) and the half-width round(spread / 2), each
// rounded on its own with a half to the even neighbour, the first shard the
// half-width to the right; a lone shard keeps the aim, whatever the spread.
// No turn is drawn: the shard draws its picture angle (irandom 359) and then
// its share of the range (random_range 0.3 to 1.1), takes the start again
// where the firing code left it and shows itself without moving. From its
// second step it flies along the fanned direction, whatever its picture.
TEST(BulletsFracture, TheFirstStepFansTheBurstDrawsAPictureAngleAndARangeShareAndShowsTheShardWithoutMovingIt) {
    const FanCase cases[] = {
        {8, 50, {-25, -18, -11, -4, 3, 10, 17, 24}, 7, 25},
        {5, 10, {-5, -3, -1, 1, 3}, 2, 5},
        {1, 30, {0}, 0, 0},
        {2, 5, {-2, 3}, 5, 2},
        {3, 30, {-15, 0, 15}, 15, 15},
    };
    constexpr double kAim = 40;
    ShardRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ForceShardDraws();
            for (const FanCase& k : cases)
                for (size_t n = 0; n < k.turns.size(); ++n) {
                    framebullet::g_draws.forced.push_back(double(n) * 40 + 7);
                    framebullet::g_draws.forced.push_back(0.5);
                    bullettest::Gun g = Shard(3, 200, kAim);
                    g.count = k.count;
                    g.spread = k.spread;
                    g.number = double(n + 1);
                    ids.push_back(bullettest::Fire(p, kShard, 100, 100, g));
                    CInstance* b = bullettest::Find(ids.back());
                    Set(b, var::x, 120);
                    Set(b, var::y, 200);
                }
        }
        if (frame == 5) run.harness.Report("draws " + framebullet::g_draws.Calls());
        if (frame == 5 || frame == 6) {
            size_t at = 0;
            for (const FanCase& k : cases) {
                std::string text = std::to_string(frame - 4) + ": " + N(k.count) + " over " + N(k.spread) + ":";
                for (size_t n = 0; n < k.turns.size(); ++n, ++at) {
                    CInstance* b = bullettest::Find(ids[at]);
                    const double dir = Get(b, var::bullet_dir);
                    text += " " + N(dir - kAim) + " (angle " + V(b, var::image_angle) + ", moved " +
                            framebullet::MovedFrom(b, 120, 200) + ")";
                    if (n == 0)
                        text += " [gap " + V(b, var::angle_gap) + " half " + V(b, var::angle_half) + " first " +
                                V(b, var::half_dir) + " range " + V(b, var::bullet_distance) + " shown " +
                                V(b, var::visible) + " start " + V(b, var::dist_start_x) + " " +
                                V(b, var::dist_start_y) + "]";
                }
                run.harness.Report(text);
            }
            if (frame == 6) Sweep(c, {kShard});
        }
    };
    std::string draws;
    for (const FanCase& k : cases)
        for (size_t n = 0; n < k.turns.size(); ++n) draws += "[irandom 359][random_range 0.3 1.1]";
    std::string expected = "draws " + draws + "\n";
    for (int step : {1, 2})
        for (const FanCase& k : cases) {
            expected += std::to_string(step) + ": " + N(k.count) + " over " + N(k.spread) + ":";
            for (size_t n = 0; n < k.turns.size(); ++n) {
                expected += " " + N(k.turns[n]) + " (angle " + N(double(n) * 40 + 7) + ", moved " +
                            framebullet::MovedAlong(kAim + k.turns[n], 3, step) + ")";
                if (n == 0)
                    expected += " [gap " + N(k.gap) + " half " + N(k.half) + " first " +
                                N(k.count > 1 ? kAim - k.half : 0) + " range 100 shown 1 start 120 200]";
            }
            expected += "\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// The shards of one seed, fired alike in one step: how their picture angles
// and ranges lie (a line), then each one's angle and range in firing order
// (a second line).
inline std::string SeededShards(double seed) {
    constexpr int32_t kShards = 200;
    ShardRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            controllerstep::Call(c, "random_set_seed", {seed});
            for (int32_t k = 0; k < kShards; ++k)
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kShard, 100, 100, Shard(3, 110)));
        }
        if (frame != 5) return;
        int32_t outside = 0, fractional = 0;
        std::set<double> angles, ranges;
        bool low = false, high = false, near = false, far = false;
        std::string each;
        for (double id : ids) {
            const double angle = Get(bullettest::Find(id), var::image_angle);
            const double range = Get(bullettest::Find(id), var::bullet_distance);
            if (angle < 0 || angle > 359 || range < 33 || range >= 121) ++outside;
            if (angle != std::round(angle)) ++fractional;
            low = low || angle < 20;
            high = high || angle > 339;
            near = near || range < 38;
            far = far || range > 116;
            angles.insert(angle);
            ranges.insert(range);
            each += " " + N(angle) + "/" + N(range);
        }
        run.harness.Report(std::to_string(outside) + " outside, " + std::to_string(fractional) +
                           " fractional, angles apart " +
                           (angles.size() > 100 ? "yes" : std::to_string(angles.size())) + ", ranges apart " +
                           (ranges.size() > 150 ? "yes" : std::to_string(ranges.size())) +
                           ", both ends " + (low && high && near && far ? "yes" : "no"));
        run.harness.Report("each" + each);
        Sweep(c, {kShard});
    };
    return run.Run(6);
}

// On a seeded generator the picture angles are whole degrees from 0 to 359
// and the ranges 0.3 up to 1.1 of the gun's 110 (33 up to 121), shards fired
// alike coming out apart over the whole of both spans; the same seed gives
// the same shards again, another seed others.
TEST(BulletsFracture, OnASeededGeneratorAnglesAndRangesLieWithinTheirSpansAndTheSeedRepeatsThem) {
    const std::string first = SeededShards(1234), again = SeededShards(1234), other = SeededShards(99);
    const std::string lies = "0 outside, 0 fractional, angles apart yes, ranges apart yes, both ends yes\n";
    EXPECT_EQ(first.substr(0, first.find('\n') + 1), lies);
    EXPECT_EQ(other.substr(0, other.find('\n') + 1), lies);
    EXPECT_EQ(first, again);
    EXPECT_NE(first.substr(first.find('\n')), other.substr(other.find('\n')));
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the shard flies into from (150, 150), its picture turned half a
// turn from its flight (the draw forced) so that its mask lies along it.
struct Scene {
    std::string name;
    double speed, range, dir;
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end; the first that holds
// ends the shard. A hit plays the hit sound (before the hit rule, after it
// for a boss). A wall or a boss that takes no damage leaves the wall effect
// 3 pixels ahead at depth -998, square to the flight; past the range,
// strictly beyond it, the ground effect lies where the shard is, at its
// depth, its width the next draw of random_range(0.5, 1). None of them
// makes a sound: the environment sound the gun handed over is never played.
TEST(BulletsFracture, EachPartTestsTargetsThenWallsThenTheRangeAndOnlyHitsAreHeard) {
    const std::string wallAt152 = "shard gone; wall effect at 155 150 depth -998 speed 0.5 angle -90 xscale 1\n";
    const std::string groundAt156 =
        "after one step at 154 150 distance 4\nshard gone; ground effect at 156 150 depth -154 speed 0.3 angle 0 "
        "xscale 0.75\n";
    const std::string upWall = "shard gone; wall effect at 150 145 depth -998 speed 0.5 angle 0 xscale 1\n";
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, EnemyAndWall(152),
         kHit + "HitEnemy target=enemy damage=0.5 knockoff=1.2 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nshard gone; no effect\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, EnemyAndStatic(152),
         kHit + "HitEnemy target=enemy damage=0.5 knockoff=1.2 fade=0.1 dir=180 alarm=0 by=shooter\n"
                "shard gone; no effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, StaticBossAndWall(152, 156, 152),
         kHit + "HitStaticEnemy target=static damage=0.5 splat=1 dir=180 alarm=0 by=shooter\nshard gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, BossOf(152, 3, 1, NAN, 152),
         "HitBoss target=boss damage=0.5 by=shooter\n" + kHit + "shard gone; no effect\nboss_lives 2.5\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, BossOf(152, 3, 0, 37), wallAt152 + "boss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, BossOf(152, 0, 1, -20, NAN, true), wallAt152},
        {"a boss that cannot be hurt, flying up", 10, 200, 90,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(Boss(c, 142, 130, 3, 0))] = "boss"; }, upWall},
        {"a wall past the range", 10, 1, 0, WallAt(152), wallAt152},
        {"the range reached exactly", 4, 4, 0, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, Nothing,
         "shard gone; ground effect at 154 150 depth -154 speed 0.3 angle 0 xscale 0.75\n"},
        {"the range end flying up", 4, 3, 90, Nothing,
         "shard gone; ground effect at 150 146 depth -154 speed 0.3 angle 0 xscale 0.75\n"},
        {"a dead enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 0, 0), wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 5, 1), wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, NearestOffTheLine, groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0, NearestStaticOutOfLives,
         groundAt156},
        {"a prop, flying up", 10, 200, 90, PropAt(142, 130),
         upWall + "prop gone, destroyed toward 90 for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, HiddenDoor(152, 142, 1), wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, HiddenDoor(152, 142, 0), wallAt152 + "door hidden 1\n"},
    };
    for (const StatueCase& st : kStatueCases)
        scenes.push_back({StatueName(st), 10, 200, 90, StatueAt(142, 130, st),
                          upWall + "statue release_ghost " + (st.released ? "1 first_dir 270" : "0 first_dir -1") +
                              "\n"});

    ShardRun run;
    SceneTable<Scene> table{run, scenes, {kShard, kWall, kGround}};
    WatchHits(run, table.stage.names, {kHitSound, kEnvSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceShardDraws();
            AnswerShards();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                // The picture half a turn from the flight, the range kept, the ground effect's width.
                g_draws.forced = {std::fmod(s.dir + 180, 360), 1, 0.75};
                return bullettest::Fire(run.PlayerIn(0), kShard, 150, 150, Shard(s.speed, s.range, s.dir));
            },
            [](double id) { return "shard " + Flown(id) + ";" + Effects(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// At a wall the shard first breaks what breaks there and frees a ghost, then
// makes its wall effect, and only then shows a hidden door it touches.
TEST(BulletsFracture, AtAWallTheDoorShowsOnlyAfterTheWallEffect) {
    ShardRun run;
    double door = -1;
    framebullet::WatchTheDoor(run, game::event::o_bullet_fracture_gun_hit_wall_Create_0, {}, door);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceShardDraws();
            framebullet::g_draws.forced = {180, 1};
            door = framebullet::Door(c, 152, 142, 1, 1);
            bullettest::Fire(run.PlayerIn(0), kShard, 150, 150, Shard(10, 200));
        }
        if (frame == 7) run.harness.Report("then door hidden " + V(door, var::hidden) + ";" + Effects());
    };
    EXPECT_EQ(run.Run(8), "wall effect made, door hidden 1\nthen door hidden 0; wall effect at 155 150 depth -998 "
                          "speed 0.5 angle -90 xscale 1\n");
}

// ---------------------------------------------------------------------------
// The hit sound

struct HeardCase {
    const char* name;
    bool playing;
    int32_t target;  // 0 none (the range), 1 an enemy, 2 a static enemy, 3 a boss, 4 an immune boss, 5 a wall
    std::string expected;
};

// A shard asks whether its hit sound plays only when it hurts something,
// right where it would play it, and starts it only when no voice of it
// plays: for an enemy and a static enemy before their hit rule, for a boss
// after. Ending on a wall, an immune boss or the range it asks nothing.
TEST(BulletsFracture, AShardStartsItsHitSoundOnlyWhenNoVoiceOfItPlays) {
    const std::string silent = "audio_is_playing 531 -> 0\n", playing = "audio_is_playing 531 -> 1\n";
    const std::string enemy = "HitEnemy target=enemy damage=0.5 knockoff=1.2 fade=0.1 dir=180 alarm=0 by=shooter\n";
    const std::string statics = "HitStaticEnemy target=static damage=0.5 splat=1 dir=180 alarm=0 by=shooter\n";
    const std::string boss = "HitBoss target=boss damage=0.5 by=shooter\n";
    const HeardCase cases[] = {
        {"an enemy, the sound silent", false, 1, silent + kHit + enemy},
        {"an enemy, the sound playing", true, 1, playing + enemy},
        {"a static enemy, the sound silent", false, 2, silent + kHit + statics},
        {"a static enemy, the sound playing", true, 2, playing + statics},
        {"a boss, the sound silent", false, 3, boss + silent + kHit},
        {"a boss, the sound playing", true, 3, boss + playing},
        {"an immune boss", false, 4, ""},
        {"a wall", false, 5, ""},
        {"the range", false, 0, ""},
    };
    ShardRun run;
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kEnvSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceShardDraws();
            AnswerShards([&](const std::string& line) { run.harness.Report(line); });
        }
        int32_t phase = 0;
        const HeardCase* k = framebullet::CaseAt(frame, cases, phase, 3);
        if (!k) return;
        if (phase == 0) {
            names.of.clear();
            names.of[run.PlayerIn(0)->id] = "shooter";
            run.harness.Report(std::string(k->name) + ":");
            framebullet::g_draws.forced = {180, 1, 1};
            g_playing = k->playing;
            if (k->target == 1) names.of[int32_t(framebullet::Enemy(c, 158, 150, 5, 0, {-2, 2, -2, 2}))] = "enemy";
            if (k->target == 2)
                names.of[int32_t(framebullet::StaticEnemy(c, 158, 150, 5, 0, {-2, 2, -2, 2}))] = "static";
            if (k->target == 3 || k->target == 4)
                names.of[int32_t(framebullet::Boss(c, 152, 142, 5, k->target == 3 ? 1 : 0))] = "boss";
            if (k->target == 5) Made(c, object::kWall, 152, 142);
            bullettest::Fire(run.PlayerIn(0), kShard, 150, 150, Shard(10, 5));
        } else if (phase == 2) {
            Sweep(c, {kShard, kWall, kGround, object::kWall, object::kBoss, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const HeardCase& k : cases) expected += std::string(k.name) + ":\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// The eight shards of one burst hitting enemies in the same part are heard
// once: the first finds its sound silent and starts it, and the audio engine
// then tells the others it plays.
TEST(BulletsFracture, TheShardsOfABurstHittingTogetherAreHeardOnce) {
    ShardRun run;
    int32_t heard = 0, hits = 0;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n > 0 && ScriptValue_ToReal(*a[0]) == kHitSound && self) ++heard;
    });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++hits; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceShardDraws();
            // Once started, the sound plays on.
            AnswerShards({}, [&](double) { return heard > 0; });
            for (int32_t k = 0; k < 8; ++k) {
                framebullet::Enemy(c, 154, 40 + 20 * double(k), 5, 0, {-2, 2, -2, 2});
                framebullet::g_draws.forced.push_back(180);
                framebullet::g_draws.forced.push_back(1);
                bullettest::Fire(run.PlayerIn(0), kShard, 150, 40 + 20 * double(k), Shard(10, 200));
            }
        }
        if (frame == 6) {
            run.harness.Report(std::to_string(hits) + " hits, heard " + std::to_string(heard) + ", shards left " +
                               std::to_string(gameharness::LiveInstances(kShard).size()));
            Sweep(c, {kShard, enemytest::kEnemy});
        }
    };
    EXPECT_EQ(run.Run(7), "8 hits, heard 1, shards left 0\n");
}

// ---------------------------------------------------------------------------
// Made inside a target or a wall

// A shard made inside an enemy in a wall, a static enemy, a boss, a wall or
// a prop meets nothing in its first step and meets it in its second, where
// it stands (speed 0: one part of 0).
TEST(BulletsFracture, AShardMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::string wall = "shard gone; wall effect at 153 150 depth -998 speed 0.5 angle -90 xscale 1\n";
    const std::vector<Scene> cases = {
        {"an enemy in a wall", 0, 200, 0, InEnemyInAWall,
         kHit + "HitEnemy target=enemy damage=0.5 knockoff=1.2 fade=0.1 dir=0 alarm=0 by=shooter\nshard gone; no "
                "effect\n"},
        {"a static enemy", 0, 200, 0, InStaticEnemy,
         kHit + "HitStaticEnemy target=static damage=0.5 splat=1 dir=0 alarm=0 by=shooter\nshard gone; no effect\n"},
        {"a boss", 0, 200, 0, InBoss(),
         "HitBoss target=boss damage=0.5 by=shooter\n" + kHit + "shard gone; no effect\n"},
        {"a wall", 0, 200, 0, InWall, wall},
        {"a prop", 0, 200, 0, InProp, wall + "prop gone, toward 0\n"},
    };
    ShardRun run;
    SceneTable<Scene> table{run, cases, {kShard, kWall, kGround}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kEnvSound});
    table.first = [](double id) {
        return "first step: shard " + Flown(id) + " dir " + V(id, var::bullet_dir) + ";" + Effects();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceShardDraws();
            AnswerShards();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {180, 1};
                g_props.ends.clear();
                return bullettest::Fire(run.PlayerIn(0), kShard, 150, 150, Shard(s.speed, s.range, s.dir));
            },
            [](double id) {
                std::string text = "shard " + Flown(id) + ";" + Effects();
                for (const PropEnd& e : g_props.ends) text += "\nprop gone, toward " + N(e.dir);
                return text;
            });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected(
                  [](const Scene&) { return "first step: shard at 150 150 distance 0 dir 0; no effect\n"; }));
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shard hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints rounded up, the
// direction from the start to the player half a turn round, unwrapped.
TEST(BulletsFracture, ATournamentShardHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageRoundedUp) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, 1},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 2},
    });
    ShardRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kEnvSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceShardDraws();
            AnswerShards();
        }
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                framebullet::g_draws.forced = {180, 1, 0.5};
                id = duel.Fire(c, names, d, kShard, Shard(10, 9));
            },
            [&] { return "shard " + Flown(id) + ";" + Effects(); }, {kShard, kWall, kGround});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, kHit, 1.2, "shard gone; no effect\n",
                                     "shard gone; ground effect at 160 150 depth -154 speed 0.3 angle 0 xscale 0.5\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a shard keeps its place and its depth, held by
// the pause script; one made during the pause stays hidden where it was made
// until the pause ends and is fanned and shown there then; both fly a whole
// step of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsFracture, APausedShardKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    ShardRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kShard);
    pause.start = [] { framebullet::g_draws.forced = {0, 1, 0, 1}; };  // both shards keep their range
    const std::string got = pause.Play(
        run, {kShard},
        [&](double x, double y) { return bullettest::Fire(run.PlayerIn(0), kShard, x, y, Shard(2, 1000, 270)); },
        [](int32_t frame) {
            if (frame == 4) ForceShardDraws();
        });
    EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2));
}

// ---------------------------------------------------------------------------
// The effects

// The wall effect plays its four frames once at 0.5 a step, the ground
// effect at 0.3, and each is gone; a pause holds them.
TEST(BulletsFracture, EachEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    ShardRun run;
    EffectRounds rounds;
    const std::string got =
        rounds.Play(run, EffectRounds::AtAWallAndPastTheRange(kShard, [](double range) { return Shard(10, range); }),
                    {object::kWall}, {{kWall, "wall"}, {kGround, "ground"}}, " effect seen at ", [](int32_t frame) {
                        if (frame == 4) ForceShardDraws();
                        if (frame == 4 || frame == 40) framebullet::g_draws.forced = {180, 1, 180, 1, 1};
                    });
    EXPECT_EQ(got, EffectRounds::Text(" effect seen at ",
                                      {{"wall", EffectRounds::Lived(0.5)}, {"ground", EffectRounds::Lived(0.3)}}));
}

// ---------------------------------------------------------------------------
// A real player's burst

// A player armed with the fracture gun fires through the move state: one
// press fires the gun's eight shards at once, and their first steps fan them
// from 25 to the right of the aim to 24 to the left, 7 apart. In the first
// burst the draws are forced (pictures along the x axis, the gun's whole
// range): the shard flying into an enemy standing 45 pixels out on its line
// hurts it through the hit rule with the gun's damage, back toward its
// start, heard once, and the other seven land on the ground. In the second,
// at nothing, the picture angles and ranges are the engine's draws (whole
// degrees; 33 up to 121 pixels) and all eight land, unheard.
TEST(BulletsFracture, ARealPlayersBurstFansOutOneShardHurtsAnEnemyOnItsLineAndTheRestLand) {
    constexpr int32_t kPresses[] = {5, 45};
    ShardRun run;
    Names names;
    double back = 0;
    framebullet::WatchHitsBack(run, names, back);
    framebullet::NoteSounds(run, {kHitSound, kEnvSound});
    int32_t grounds = 0;
    run.harness.WatchEvent(game::event::o_bullet_fracture_gun_hit_ground_Create_0,
                           [&](CInstance*, CInstance*) { ++grounds; });
    framebullet::Shots shots(run, kShard, game::event::o_bullet_fracture_gun_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPresses[0]) {
            ForceShardDraws();
            for (int32_t k = 0; k < 8; ++k)
                framebullet::g_draws.forced.insert(framebullet::g_draws.forced.end(), {0, 1});
        }
        for (int32_t press : kPresses)
            if (frame == press)
                framebullet::ArmThePlayer(run, p, kFractureGun, names,
                                           press == kPresses[0] ? "at an enemy:" : "at nothing:");
        std::vector<CInstance*> aimed = shots.Aimed();
        if (!aimed.empty()) {
            std::map<double, double> turns;
            bool drawn = true;
            for (CInstance* b : aimed) {
                turns[Get(b, var::bullet_number)] = Get(b, var::bullet_dir) - shots.given[b->id];
                const double angle = Get(b, var::image_angle), range = Get(b, var::bullet_distance);
                drawn = drawn && angle == std::round(angle) && angle >= 0 && angle <= 359 && range >= 33 &&
                        range < 121 && script::Eq(Get(b, var::visible), 1);
                if (frame < kPresses[1] && script::Eq(Get(b, var::bullet_number), 4))
                    framebullet::EnemyOnItsLine(c, b, names, back, 45, 50, {-1, 1, -1, 1});
            }
            std::string fan;
            for (auto [number, turn] : turns) fan += " " + N(turn);
            run.harness.Report(std::to_string(aimed.size()) + " shards turned" + fan + ", angles and ranges " +
                               (drawn ? "within their spans" : "outside"));
        }
        if (frame == kPresses[0] + 35 || frame == kPresses[1] + 35) {
            run.harness.Report("shards left " + std::to_string(gameharness::LiveInstances(kShard).size()) +
                               ", ground effects " + std::to_string(grounds));
            grounds = 0;
            Sweep(c, {kShard, kWall, kGround, enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    const std::string fanned = "8 shards turned -25 -18 -11 -4 3 10 17 24, angles and ranges within their spans\n";
    EXPECT_EQ(run.Run(kPresses[1] + 36),
              "at an enemy:\n" + fanned + "sound 531\n" +
                  "HitEnemy the enemy damage 0.5 knock-back 1.2 0.1 back along the line 0.000 by the player\n"
                  "shards left 0, ground effects 7\nat nothing:\n" +
                  fanned + "shards left 0, ground effects 8\n");
}

}  // namespace bullets_fracture
