// Bullets: the crag's rock and the vengeance gun's shot. The rock's Create
// and first step (its fan, its way out of a wall), its legs (each target hurt
// once until a wall empties its list, the rebounds off walls and bosses), its
// slow-down and break-up into shards from a seed, the shards' life, a
// tournament and a pause; the vengeance shot's turn at its first stop, its
// way back hurting players, its shooter too, its second stop, a breakable
// that ends it, a tournament and a pause.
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

namespace bullets_crag_vengeance {

using namespace framebullet::shorthand;

constexpr int32_t kCrag = game::object::o_bullet_crag;
constexpr int32_t kCragShadow = game::object::o_bullet_crag_shadow;
constexpr int32_t kShard = game::object::o_crag_part;
constexpr int32_t kShot = game::object::o_bullet_vengeance_gun;
constexpr int32_t kHitWall = game::object::o_bullet_vengeance_gun_hit_wall;
constexpr int32_t kHitGround = game::object::o_bullet_vengeance_gun_hit_ground;
constexpr int32_t kBackHitWall = game::object::o_bullet_vengeance_gun_back_hit_wall;
constexpr int32_t kBackHitGround = game::object::o_bullet_vengeance_gun_back_hit_ground;
constexpr int32_t kPuff = game::object::o_smoke_small;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kHitSound = 560, kWallSound = 561;  // the guns' own, as the scenes give them
constexpr double kStopSound = 581;                   // the vengeance shot's stop on its way out
constexpr double kBreakSounds[] = {game::sound::snd_crag_slow_down, game::sound::snd_crag_slow_down_2,
                                   game::sound::snd_crag_slow_down_3};

using ShotRun = framebullet::BulletRun<game::event::o_bullet_crag_Step_0, game::event::o_crag_part_Step_0,
                                          game::event::o_bullet_vengeance_gun_Step_0>;

inline bullettest::Gun Gun(double speed, double range, double dir, double hitpoints = 1.5, double knockoff = 1.6) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = knockoff,
            .knockoffFade = 0.1,
            .hitpoints = hitpoints,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}

// The shooter stood at (x, y), still, every frame.
inline void Stand(CInstance* p, double x, double y) {
    if (!p) return;
    for (auto [v, value] : {std::pair{&var::x, x}, {&var::y, y}, {&var::xprevious, x}, {&var::yprevious, y}})
        Set(p, *v, value);
}

// Where the bullet of `object` that plays a sound is, self or other (the
// enemy's hit sound is played in a `with` on the enemy): "at x y: ".
inline std::string AtOf(int32_t object, CInstance* self, CInstance* other) {
    CInstance* b = self && self->objectIndex == object ? self : other && other->objectIndex == object ? other : nullptr;
    return b ? "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + ": " : std::string("? ");
}

// The hit sounds played through a sound object of their own, as lines, with
// where the bullet of `object` is.
inline void WatchNewSounds(bullettest::BulletRun& run, int32_t object) {
    run.harness.WatchScript(game::row::PlayNewSound, [&run, object](CInstance* self, CInstance* other, int n,
                                                                    ScriptValue** a) {
        if (n >= 3)
            run.harness.Report(AtOf(object, self, other) + "new sound=" + N(ScriptValue_ToReal(*a[0])) +
                               " priority=" + N(ScriptValue_ToReal(*a[1])) + " pitch=" + N(ScriptValue_ToReal(*a[2])));
    });
}

// The sounds of `sounds` as lines with where the bullet of `object` is, and
// the break sounds as one of the three.
inline void WatchSoundsAt(bullettest::BulletRun& run, int32_t object, std::set<double> sounds) {
    run.harness.WatchScript(
        game::row::PlaySound, [&run, object, sounds](CInstance* self, CInstance* other, int n, ScriptValue** a) {
            auto arg = [n, a](int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
            const double sound = arg(0);
            const bool broke = sound == kBreakSounds[0] || sound == kBreakSounds[1] || sound == kBreakSounds[2];
            if (!broke && !sounds.count(sound)) return;
            run.harness.Report(AtOf(object, self, other) + "sound=" + (broke ? std::string("569 to 571") : N(sound)) +
                               " priority=" + N(arg(1)) + " loop=" + N(arg(2)) + " pitch=" + N(arg(3)));
        });
}

// The screen shake a step left, told once and cleared (the controller has
// taken one fade off it by the next frame).
inline void TellShake(bullettest::BulletRun& run) {
    if (GetGlobal(var::ss_amp) > 0)
        run.harness.Report("shake " + R(GetGlobal(var::ss_amp)) + " " + R(GetGlobal(var::ss_f)));
    SetGlobal(var::ss_amp, 0);
    SetGlobal(var::ss_f, 0);
}

// ---------------------------------------------------------------------------
// The crag's rock

// A new rock holds the shot's defaults, the unread bounce values, its spin
// of 2 either way, no wall touched, its leg started where it was made, a new
// empty list and its shadow made at its place at depth 0, hidden.
TEST(BulletsCrag, ItsCreateSetsTheDefaultsItsSpinItsListAndAHiddenShadow) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::dist_bounce, &var::bounce_max, &var::bounce_count, &var::coll_obj, &var::dist_start_x,
         &var::dist_start_y, &var::current_dist, &var::take_hit, &var::boss_take_hit, &var::visible});
    ShotRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kCrag, [&](CInstance* b) {
            const double spin = Get(b, var::rot_spd);
            CInstance* s = bullettest::Find(Get(b, var::shadow));
            return framebullet::Fields(b, fields) + " spin " + (spin == 2 || spin == -2 ? "2 either way" : N(spin)) +
                   framebullet::ListOf(c, Get(b, var::targets)) + " shadow " +
                   (s && s->objectIndex == kCragShadow ? "at " + V(s, var::x) + " " + V(s, var::y) + " depth " +
                                                             V(s, var::depth) + " visible " + V(s, var::visible)
                                                       : std::string("missing"));
        });
        Sweep(c, {kCragShadow});
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade +
                         " dist_bounce=0 bounce_max=30 bounce_count=0 coll_obj=-1 dist_start_x=" + x +
                         " dist_start_y=" + y + " current_dist=0 take_hit=0 boss_take_hit=0 visible=1" +
                         " spin 2 either way list 1 of 0 shadow at " + x + " " + y + " depth 0 visible 0";
              }));
}

// Where a rock that starts slowing down at `x` (its first slow-down just
// done, `speed` left) along `dir` breaks up: each step it flies its speed,
// then, while that is over 0.2, slows by 0.95, or by 0.9 below 1.
inline std::string BrokeUpFrom(double x, double speed, double dir) {
    while (true) {
        x += dir == 0 ? speed : -speed;
        if (!(speed > 0.2 + 1e-5)) break;
        speed *= speed < 1 - 1e-5 ? 0.9 : 0.95;
    }
    return "at " + R(x) + " 150";
}

// A scene: what stands in the rock's way, its speed, the draws its wall and
// boss contacts are forced to (0 once used up) and the lines it must show.
struct Scene {
    const char* name;
    std::function<void(CInstance* c, Names& n)> build;
    double speed;
    std::vector<double> draws;
    std::string expected;
    double fromX = 120;
    std::function<std::string()> show = {};  // told as the rock goes
    std::string shown = {};                  // what it must tell
};

// Each scene fires an unspinning rock from (120, 150) (or the scene's x)
// along 0 with a range
// of 60 and plays until it is gone; it reports every hit, sound and object
// the rock makes, each shake, each turn (where the step left it) and where
// it broke up.
TEST(BulletsCrag, ItsLegsHurtEachTargetOnceUntilAWallEmptiesItsListAndItReboundsOffWallsAndBosses) {
    // A hit's shake, unless a wall's shake in the same step took its place.
    auto hit = [](const char* at, const char* who, const char* dir, bool shaken = true) {
        return std::string(at) + ": new sound=560 priority=12 pitch=-1\nHitEnemy target=" + who +
               " damage=1.5 knockoff=0 fade=0.1 dir=" + dir + " alarm=0 by=shooter\n" +
               (shaken ? "shake 1.8 0.2\n" : "");
    };
    const std::string shadow = "made shadow ahead 0.000 0.000 depth 0.000\n";
    const std::string puff = "made puff ahead 0.000 0.000 depth -999.000\n";
    const std::string shard = "made shard ahead 0.000 0.000 depth -155.000\n";
    // Smoke, three shards one depth behind it, a break sound, the rock gone.
    const std::string breakUp = "made smoke ahead 0.000 0.000 depth -999.000\n" + shard + shard + shard;
    auto broke = [&](const std::string& at) { return at + ": sound=569 to 571 priority=12 loop=0 pitch=-1\n"; };
    const framebullet::Box wide = {-10, 10, -8, 8};
    double statue = -1, door = -1;
    std::vector<Scene> scenes = {
        // Out through the enemy, off the wall (a new leg) and back through it.
        {"an enemy before a wall: hurt going out, hurt again coming back",
         [&](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "enemy";
             Made(c, object::kWall, 160, 142);
         },
         2,
         {0, 2},
         shadow + hit("at 124 150", "enemy", "180") + puff + puff +
             "at 158 150: sound=561 priority=12 loop=0 pitch=-1\nshake 0.5 0.2\n"
             "turned to 180 at 158 150, leg from 158 150 after 38\n" +
             hit("at 150 150", "enemy", "360") + breakUp},
        // The farther enemy is touched from 138 on, but the listed nearer one
        // is the one tested until the farther one is the nearer.
        {"two enemies: the farther one hurt only once it is the nearest",
         [&](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "near";
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 50, 0, wide))] = "far";
         },
         2,
         {},
         shadow + hit("at 124 150", "near", "180") + hit("at 144 150", "far", "180") + breakUp},
        // Hurt once; the next part still in it turns the rock away from the
        // boss's place, heard, puffing and shaking once; the leg goes on.
        {"a boss that takes damage: hurt once, then rebounded from",
         [&](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 150, 3, 1))] = "boss"; },
         1,
         {2},
         shadow +
             "HitBoss target=boss damage=1.5 by=shooter\nat 143 150: new sound=560 priority=12 pitch=-1\n"
             "shake 1.8 0.2\nat 144 150: sound=561 priority=12 loop=0 pitch=-1\n" +
             puff + puff + "shake 0.8 0.2\nturned to 180 at 144 150, leg from 120 150 after 0\n" + breakUp},
        {"a boss that takes no damage: only rebounded from",
         [&](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 150, 3, 0))] = "boss"; },
         1,
         {1},
         shadow + "at 143 150: sound=561 priority=12 loop=0 pitch=-1\n" + puff +
             "shake 0.8 0.2\nturned to 180 at 143 150, leg from 120 150 after 0\n" + breakUp},
        // Made inside a wall it points out of it and needs four parts to leave
        // it: the enemy there is hurt in each (its list emptied after each
        // part's target test), once more just outside; the contact is heard,
        // puffs and shakes once. The first leg was 2 long.
        {"made in a wall over an enemy: hurt in every part of the contact",
         [&](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 166, 150, 50, 0, wide))] = "enemy";
             Made(c, object::kWall, 160, 142);
         },
         2,
         {0, 2},
         shadow + "turned to 180 at 166 150, leg from 166 150 after 0\n" + hit("at 164 150", "enemy", "360", false) +
             puff + puff + "at 164 150: sound=561 priority=12 loop=0 pitch=-1\nshake 0.5 0.2\n" +
             hit("at 162 150", "enemy", "360") + hit("at 160 150", "enemy", "360") + hit("at 158 150", "enemy", "360") +
             hit("at 156 150", "enemy", "360") + breakUp,
         166},
        // In the graveyard a statue lets its ghost go back against the
        // flight and a hidden door shows; both are walls to it.
        {"a graveyard statue and a hidden door: told, rebounded from",
         [&](CInstance* c, Names&) {
             SetGlobal(var::world_number, 1);
             statue = framebullet::Statue(c, 160, 142, 1, 0);
             door = framebullet::Door(c, 160, 142, 1, 1);
         },
         2,
         {0, 1},
         shadow + puff +
             "at 158 150: sound=561 priority=12 loop=0 pitch=-1\nshake 0.5 0.2\n"
             "turned to 180 at 158 150, leg from 158 150 after 38\n" +
             breakUp,
         120,
         [&] {
             return "statue release_ghost " + V(statue, var::release_ghost) + " first_dir " +
                    V(statue, var::first_dir) + ", door hidden " + V(door, var::hidden);
         },
         "statue release_ghost 1 first_dir 180, door hidden 0\n"},
        // A breakable is a wall to it: broken back against the flight.
        {"a breakable: broken back along the flight and rebounded from",
         [&](CInstance* c, Names&) { Made(c, object::kProp, 160, 142); },
         2,
         {0, 1},
         shadow + puff +
             "at 158 150: sound=561 priority=12 loop=0 pitch=-1\nshake 0.5 0.2\n"
             "prop destroyed toward 180 by shooter\n"
             "turned to 180 at 158 150, leg from 158 150 after 38\n" +
             breakUp},
    };
    // Where each breaks up: slowing from nine tenths of the range, 54.
    const std::string ends[] = {BrokeUpFrom(142, 1.9, 180), BrokeUpFrom(174, 1.9, 0),   BrokeUpFrom(66, 0.95, 180),
                                BrokeUpFrom(66, 0.95, 180), BrokeUpFrom(112, 1.9, 180), BrokeUpFrom(142, 1.9, 180),
                                BrokeUpFrom(142, 1.9, 180)};
    constexpr int32_t kEach = 150;
    ShotRun run;
    Names names;
    framebullet::WatchHits(run, names, {});
    WatchSoundsAt(run, kCrag, {kWallSound});
    WatchNewSounds(run, kCrag);
    int32_t phase = 0;
    double rock = -1, dir = 0, list = -1, shadowId = -1, world = 0;
    const Scene* now = nullptr;
    bool flying = false;
    run.harness.WatchEvent(game::event::o_bullet_crag_Destroy_0, [&](CInstance* b, CInstance*) {
        if (b->id != int32_t(rock)) return;
        list = Get(b, var::targets);
        run.harness.Report("gone at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)));
        if (now && now->show) run.harness.Report(now->show());
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const Scene* s = framebullet::CaseAt(frame, scenes, phase, kEach);
        now = s;
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::NoteCreations(
                run, kCrag, {{kPuff, "puff"}, {kShard, "shard"}, {kSmoke, "smoke"}, {kCragShadow, "shadow"}});
            // The sound object a hit sound makes is left out.
            framebullet::g_creations.tell = [&run](const std::string& line) {
                if (framebullet::g_creations.made.back().object != game::object::o_sound) run.harness.Report(line);
            };
            framebullet::ForceDrawsOf({kCrag}, {framebullet::kIrandomRange}, true);
            framebullet::NotePropEnds();
            names.of[p->id] = "shooter";
            world = GetGlobal(var::world_number);
        }
        if (flying) TellShake(run);
        for (const framebullet::PropEnd& e : framebullet::g_props.ends)
            run.harness.Report("prop destroyed toward " + N(e.dir) + " by " + names(e.player));
        framebullet::g_props.ends.clear();
        flying = bullettest::Find(rock) != nullptr;
        if (list >= 0) {
            run.harness.Report(std::string("list ") + framebullet::KeptOrFreed(c, list) + ", shadow " +
                               (bullettest::Find(shadowId) ? "left" : "gone"));
            list = -1;
        }
        if (!s) return;
        Stand(p, 60, 150);
        if (phase == 0) {
            framebullet::SweepScene(c, {kCrag, kCragShadow, kShard, kSmoke, kPuff});
            SetGlobal(var::world_number, world);
            framebullet::g_draws.forced = s->draws;
            run.harness.Report(std::string(s->name) + ":");
            s->build(c, names);
            // No knock-back: the enemies stay where the rock meets them again.
            rock = bullettest::Fire(p, kCrag, s->fromX, 150, Gun(s->speed, 60, 0, 1.5, 0));
            Set(bullettest::Find(rock), var::rot_spd, 0);
            shadowId = Get(bullettest::Find(rock), var::shadow);
            dir = 0;
        }
        if (CInstance* b = bullettest::Find(rock); b && Get(b, var::bullet_dir) != dir) {
            dir = Get(b, var::bullet_dir);
            run.harness.Report("turned to " + R(dir) + " at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) +
                               ", leg from " + R(Get(b, var::dist_start_x)) + " " + R(Get(b, var::dist_start_y)) +
                               " after " + R(Get(b, var::current_dist)));
        }
        if (phase == kEach - 1 && !gameharness::LiveInstances(kCrag).empty()) run.harness.Report("still flying");
    };
    std::string expected;
    for (size_t k = 0; k < scenes.size(); ++k) {
        const std::string& at = ends[k];
        expected += std::string(scenes[k].name) + ":\n" + scenes[k].expected + broke(at) + "gone " + at + "\n" +
                    scenes[k].shown + "list freed, shadow gone\n";
    }
    EXPECT_EQ(run.Run(4 + kEach * int32_t(scenes.size())), expected);
}

// A rock's first step only sets it off: the two rocks of a shot with a
// spread of 12 leave 6 degrees to either side of the aim; one made in a wall
// points away from the block's centre (8, 8 from its place), a breakable
// there breaking back along the aim; the shadow shows; it neither moves nor
// hurts, even made inside an enemy, and its leg still starts where it was
// made.
TEST(BulletsCrag, ItsFirstStepFansTheShotLeavesAWallItWasMadeInAndShowsItsShadow) {
    struct Case {
        const char* name;
        double number, count;
        int32_t wall;  // an object from (110, 138), or -1
        std::string expected;
    };
    // Set off, it first moves in its next step, 2 pixels along its new
    // direction, and hurts the enemy there, back against its flight.
    auto setOff = [](const char* name, double dir) {
        const double rad = dir * M_PI / 180;
        return std::string(name) + ": dir " + R(dir) + " at 120 150, leg from 120 150, shadow shown 1\nat " +
               R(120 + 2 * std::cos(rad)) + " " + R(150 - 2 * std::sin(rad)) +
               ": new sound=560 priority=12 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=" +
               N(dir + 180) + " alarm=0 by=shooter\n";
    };
    // From (118, 146), as the engine works it out, in single precision.
    const double away = double(float(std::atan2(-(150.0 - 146), 120.0 - 118) * 180 / M_PI + 360));
    const Case cases[] = {
        {"first of two", 1, 2, -1, setOff("first of two", 84)},
        {"second of two", 2, 2, -1, setOff("second of two", 96)},
        {"alone", 1, 1, -1, setOff("alone", 90)},
        {"in a wall", 1, 1, object::kWall, setOff("in a wall", away)},
        {"in a breakable", 1, 1, object::kProp,
         "prop destroyed toward 270 by shooter\n" + setOff("in a breakable", away)},
    };
    ShotRun run;
    Names names;
    framebullet::WatchHits(run, names, {});
    WatchNewSounds(run, kCrag);
    double rock = -1;
    int32_t phase = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::NotePropEnds();
            names.of[p->id] = "shooter";
        }
        Stand(p, 60, 150);
        for (const framebullet::PropEnd& e : framebullet::g_props.ends)
            run.harness.Report("prop destroyed toward " + N(e.dir) + " by " + names(e.player));
        framebullet::g_props.ends.clear();
        const Case* k = framebullet::CaseAt(frame, cases, phase, 2);
        if (!k) return;
        if (phase == 0) {
            framebullet::SweepScene(c, {kCrag, kCragShadow});
            names.of[int32_t(framebullet::Enemy(c, 120, 150, 50, 0))] = "enemy";
            if (k->wall >= 0) Made(c, k->wall, 110, 138);
            bullettest::Gun g = Gun(2, 60, 90);
            g.spread = 12;
            g.number = k->number;
            g.count = k->count;
            rock = bullettest::Fire(p, kCrag, 120, 150, g);
            return;
        }
        CInstance* b = bullettest::Find(rock);
        if (!b) return;
        run.harness.Report(std::string(k->name) + ": dir " + R(Get(b, var::bullet_dir)) + " at " + R(Get(b, var::x)) +
                           " " + R(Get(b, var::y)) + ", leg from " + R(Get(b, var::dist_start_x)) + " " +
                           R(Get(b, var::dist_start_y)) + ", shadow shown " + V(Get(b, var::shadow), var::visible));
    };
    std::string expected;
    for (const Case& k : cases) expected += k.expected;
    EXPECT_EQ(run.Run(4 + 2 * int32_t(std::size(cases))), expected);
}

// The step in which a shard at dtr 1 starts to shrink and the one in which
// it is gone: it slows by 0.92 a step from `speed`, shrinks by 0.05 a step
// once slower than 1, and goes in the step that finds its scale at 0.1.
inline std::string ShardLife(double speed) {
    double scale = 1;
    int32_t step = 0, shrinks = -1;
    while (true) {
        ++step;
        if (!(scale > 0.1 + 1e-5)) break;
        speed *= 0.92;
        if (speed < 1 - 1e-5) {
            if (shrinks < 0) shrinks = step;
            scale -= 0.05;
        }
    }
    return "shrinks from step " + std::to_string(shrinks) + ", gone in step " + std::to_string(step);
}

// Slowed down to 0.2, the rock breaks up: a smoke puff in front of
// everything at a speed of 0.1 to 0.36, three shards one depth behind it
// (each drawing its sprite, angle, speed, direction and turn, the turn's way
// before its size), one of the three break sounds; it goes, its shadow with
// it. Each shard drifts along its direction, slowing, shrinks once slower
// than 1 and is gone in its 19th to 27th step, as its speed says.
TEST(BulletsCrag, ItBreaksUpIntoShardsThatDrawInTheirOrderDriftShrinkAndGo) {
    ShotRun run;
    framebullet::WatchSounds(run, {569, 570, 571});
    double rock = -1;
    std::vector<double> shards;
    std::vector<int32_t> shrinking;
    int32_t broke = -1;
    const double speeds[] = {1.5, 1, 2};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Stand(p, 60, 150);
        if (frame == 4) {
            framebullet::ForceDrawsOf({kCrag, kShard},
                                       {framebullet::kChoose, framebullet::kIrandom, framebullet::kRandomRange});
            rock = bullettest::Fire(p, kCrag, 120, 150, Gun(2, 10, 0));
            return;
        }
        CInstance* b = bullettest::Find(rock);
        if (b && !(Get(b, var::bullet_speed) > 0.2 + 1e-5) && broke < 0) {
            // Its last step: the smoke's speed, then each shard's draws, then the sound.
            framebullet::g_draws.forced = {0.25, 1523, 45, speeds[0], 200, -1,        3,  1522, 0, speeds[1],
                                            359,  1,    2,  1524,      10,  speeds[2], 90, -1,   4, 570};
            broke = frame;
            run.harness.Report("breaks up at depth " + V(b, var::depth));
            return;
        }
        if (broke < 0) return;
        if (frame == broke + 1) {
            run.harness.Report(std::string("rock ") + (b ? "left" : "gone") + ", shadows left " +
                               std::to_string(gameharness::LiveInstances(kCragShadow).size()));
            for (int32_t id : gameharness::LiveInstances(kSmoke))
                run.harness.Report("smoke speed " + V(id, var::smoke_spd));
            for (int32_t id : gameharness::LiveInstances(kShard)) {
                shards.push_back(id);
                shrinking.push_back(-1);
                CInstance* sh = InstanceHash::Find(id);
                run.harness.Report("shard sprite " + V(sh, var::sprite_index) + " angle " + V(sh, var::image_angle) +
                                   " dir " + V(sh, var::dir) + " turn " + V(sh, var::rot_spd) + " depth " +
                                   V(sh, var::depth));
            }
        }
        for (size_t k = 0; k < shards.size(); ++k) {
            CInstance* sh = bullettest::Find(shards[k]);
            const int32_t step = frame - broke - 1;
            if (sh && shrinking[k] < 0 && Get(sh, var::image_xscale) < 1) shrinking[k] = step;
            if (!sh && shrinking[k] >= 0) {
                run.harness.Report("shard " + std::to_string(k + 1) + " shrinks from step " +
                                   std::to_string(shrinking[k]) + ", gone in step " + std::to_string(step));
                shrinking[k] = -2;
            }
        }
        if (frame > broke + 40) run.harness.FinishAfterThisFrame();
    };
    // The shards go in the order of their speeds, the slowest first.
    const std::string expected =
        "breaks up at depth -154\nsound=570 priority=12 loop=0 pitch=-1\n"
        "rock gone, shadows left 0\nsmoke speed 0.25\n"
        "shard sprite 1523 angle 45 dir 200 turn -3 depth -155\n"
        "shard sprite 1522 angle 0 dir 359 turn 2 depth -155\n"
        "shard sprite 1524 angle 10 dir 90 turn -4 depth -155\n"
        "shard 2 " +
        ShardLife(speeds[1]) + "\nshard 1 " + ShardLife(speeds[0]) + "\nshard 3 " + ShardLife(speeds[2]) + "\n";
    EXPECT_EQ(run.Run(400), expected);
}

// From nine tenths of its range on the rock's spin dies away by 0.95 a step
// with its speed, while a rock spinning backward stops spinning in the first
// step of its slow-down. From a seed, each break-up's draws lie in their
// ranges: whole angles and directions, sprites 1522 to 1524, speeds 1 to 2,
// turns of 2 to 4 either way, a smoke speed of 0.1 to 0.36 and a break sound
// of the three.
TEST(BulletsCrag, ItsSpinDiesAwayAsItSlowsAndItsSeededShardsDrawInTheirRanges) {
    struct Case {
        double spin, seed;
    };
    const Case cases[] = {{2, 1}, {-2, 2}, {2, 3}, {-2, 4}};
    constexpr int32_t kEach = 60;
    ShotRun run;
    std::string sound;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        const double s = n > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (s >= 569 && s <= 571)
            sound = "a break sound";
        else if (s >= 0)
            sound = "sound " + N(s);
    });
    // Each shard's speed as its Create drew it, before its first step.
    std::map<int32_t, double> drawn;
    run.harness.WatchEvent(game::event::o_crag_part_Step_0,
                           [&](CInstance* self, CInstance*) { drawn.try_emplace(self->id, Get(self, var::spd)); });
    double rock = -1, spin = 0;
    int32_t phase = 0, slowSteps = 0;
    auto within = [](double v, double lo, double hi, bool whole) {
        return v >= lo && v <= hi && (!whole || v == std::floor(v));
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Stand(p, 60, 150);
        const Case* k = framebullet::CaseAt(frame, cases, phase, kEach);
        if (!k) return;
        if (phase == 0) {
            framebullet::SweepScene(c, {kCrag, kCragShadow, kShard, kSmoke});
            controllerstep::Call(c, "random_set_seed", {k->seed});
            rock = bullettest::Fire(p, kCrag, 120, 150, Gun(2, 10, 0));
            Set(bullettest::Find(rock), var::rot_spd, k->spin);
            spin = k->spin;
            slowSteps = 0;
            sound.clear();
            return;
        }
        if (CInstance* b = bullettest::Find(rock)) {
            const double now = Get(b, var::rot_spd);
            if (now != spin) {
                ++slowSteps;
                if (slowSteps == 1) run.harness.Report("spin " + N(k->spin) + ": first slowed to " + R(now));
                spin = now;
            }
            return;
        }
        if (rock < 0) return;
        rock = -1;
        run.harness.Report("spin at the break-up " + R(spin) + " after " + std::to_string(slowSteps) +
                           " slowed steps, then " + sound);
        std::string out;
        for (int32_t id : gameharness::LiveInstances(kShard)) {
            CInstance* sh = InstanceHash::Find(id);
            const double turn = std::fabs(Get(sh, var::rot_spd));
            if (!within(Get(sh, var::sprite_index), 1522, 1524, true) ||
                !within(Get(sh, var::image_angle), 0, 359, true) || !within(Get(sh, var::dir), 0, 359, true) ||
                !within(drawn.count(id) ? drawn[id] : Get(sh, var::spd), 1, 2, false) || !within(turn, 2, 4, false))
                out += " shard out of its ranges";
        }
        for (int32_t id : gameharness::LiveInstances(kSmoke))
            if (!within(Get(InstanceHash::Find(id), var::smoke_spd), 0.1, 0.36, false)) out += " smoke out of range";
        run.harness.Report(std::to_string(gameharness::LiveInstances(kShard).size()) + " shards" +
                           (out.empty() ? std::string(", all in range") : out));
    };
    // Slowing from 10 of 10 pixels flown, from 2 by 0.95 and below 1 by 0.9,
    // it breaks up in the step that finds 0.2 or less; the spin slows in
    // each step before that one.
    int32_t steps = 0;
    for (double speed = 2; speed > 0.2 + 1e-5; speed *= speed < 1 - 1e-5 ? 0.9 : 0.95) ++steps;
    std::string expected;
    for (const Case& k : cases) {
        const double left = k.spin > 0 ? k.spin * std::pow(0.95, steps) : 0;
        expected += "spin " + N(k.spin) + ": first slowed to " + R(k.spin > 0 ? k.spin * 0.95 : 0) +
                    "\nspin at the break-up " + R(left) + " after " + std::to_string(k.spin > 0 ? steps : 1) +
                    " slowed steps, then a break sound\n3 shards, all in range\n";
    }
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}

// In a tournament the rock hurts every other player it touches in the
// ordinary state, both of two at once, each once on its list, back against
// its flight with the gun's damage as it is, and shakes the screen in every
// step it touches them; enemies are not looked at. While it touches its
// shooter it hurts nobody and shakes nothing.
TEST(BulletsCrag, ATournamentRockHurtsEveryOtherPlayerItTouchesOnceAndNobodyWhileItTouchesItsShooter) {
    struct Case {
        double shooterX;
        std::string expected;
    };
    auto hit = [](const char* who) {
        return std::string("HitPlayer target=") + who +
               " damage=1.5 knockoff=1.6 fade=0.1 dir=180 by=shooter name=-1 sprite=-1 enemy=-1\n"
               "at 128 150: new sound=560 priority=12 pitch=-1\n";
    };
    // Both in the part that first meets them, the later made first.
    const Case cases[] = {
        {60, hit("second") + hit("first") + "shaken while it touched them\n"},
        {136, "shaken 0 times\n"},
    };
    for (const Case& k : cases) {
        ShotRun run;
        run.level.players = 3;
        run.level.tOn = 1;
        Names names;
        framebullet::WatchHits(run, names, {});
        WatchNewSounds(run, kCrag);
        double rock = -1;
        int32_t shaken = 0, touching = 0;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            CInstance* q = run.PlayerIn(1);
            CInstance* r = run.PlayerIn(2);
            if (!p || !q || !r || frame < 4) return;
            if (GetGlobal(var::ss_amp) > 0) ++shaken;
            SetGlobal(var::ss_amp, 0);
            Stand(p, k.shooterX, 150);
            for (CInstance* t : {q, r}) {
                Stand(t, 136, 150);
                Set(t, var::state, game::row::PlayerMoveState);
                Set(t, var::invincible, 0);
                Set(t, var::player_lives, 5);
            }
            if (CInstance* b = bullettest::Find(rock);
                b && script::Truth(
                         controllerstep::Call(b, "place_meeting", {Get(b, var::x), Get(b, var::y), double(q->id)})))
                ++touching;
            if (frame == 4) {
                names.of[p->id] = "shooter";
                names.of[q->id] = "first";
                names.of[r->id] = "second";
                framebullet::Enemy(c, 136, 150, 50, 0, {-10, 10, -8, 8});
                rock = bullettest::Fire(p, kCrag, 120, 150, Gun(2, 200, 0));
                Set(bullettest::Find(rock), var::rot_spd, 0);
            }
            if (frame == 40) {
                if (k.shooterX == 136 || shaken != touching)
                    run.harness.Report("shaken " + std::to_string(shaken) + " times");
                else
                    run.harness.Report("shaken while it touched them");
                framebullet::SweepScene(c, {kCrag, kCragShadow});
            }
        };
        EXPECT_EQ(run.Run(41), k.expected) << "shooter at " << k.shooterX;
    }
}

// ---------------------------------------------------------------------------
// The vengeance gun's shot

// The hit rules' calls as lines, a player's with the killer's name as its
// text and sprite.
inline void WatchVengeanceHits(bullettest::BulletRun& run, Names& names) {
    auto arg = [](int n, ScriptValue** a, int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
    run.harness.WatchScript(game::row::HitEnemy, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        run.harness.Report("HitEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " dir=" + N(arg(n, a, 4)) +
                           " alarm=" + N(arg(n, a, 5)) + " by=" + names(arg(n, a, 6)));
    });
    run.harness.WatchScript(game::row::HitBoss, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        run.harness.Report("HitBoss target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)));
    });
    run.harness.WatchScript(game::row::HitPlayer, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        const bool text = n > 6 && a[6]->Kind() == kKindString && a[6]->GetStringText();
        run.harness.Report("HitPlayer target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " dir=" + N(arg(n, a, 4)) +
                           " by=" + names(arg(n, a, 5)) +
                           " name=" + (text ? "\"" + std::string(a[6]->GetStringText()) + "\"" : N(arg(n, a, 6))) +
                           " sprite=" + N(arg(n, a, 7)) + " enemy=" + N(arg(n, a, 8)));
    });
}

// A new shot holds the shot's defaults, nothing flown from where it was
// made, no hit flag, still flying out, and the killer's name (the current
// language's text under "vengeance_bullet") and sprite 3402 for its way back.
TEST(BulletsVengeance, ItsCreateSetsTheDefaultsItsStartItsPhaseAndItsKillersNameAndSprite) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::hit_once, &var::vengeance, &var::show_sprite});
    ShotRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kShot, [&](CInstance* b) {
            script::Value name;
            script::Read(b, var::show_name.slot, *name);
            return framebullet::Fields(b, fields) + " show_name=" +
                   (name->Kind() == kKindString ? "\"" + std::string(name->GetStringText()) + "\"" : "not a text");
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " hit_once=0 vengeance=0 show_sprite=3402 show_name=\"Vengeance bullet\"";
              }));
}

// A vengeance scene: what stands in the shot's way (built when it is fired),
// what is put on its way back once it has turned, its damage, where its
// shooter stands and the lines it must show.
struct Vengeance {
    const char* name;
    std::function<void(CInstance* c, Names& n)> build;
    std::function<void(CInstance* c, Names& n)> onTheWayBack;
    double hitpoints;
    double shooterX;
    std::string expected;
    std::function<std::string()> show = {};  // told as the shot ends
};

// Each scene fires a shot from (120, 150) along 0 at 2 a step with a range
// of 30; it reports every hit (a player's with the killer's name and
// sprite), sound and effect the shot makes, its turn and where it ended.
TEST(BulletsVengeance, ItsFirstStopTurnsItBackSlowerAndWeakerToHurtPlayersItsShooterTooUntilItsSecondStop) {
    const std::string outAtRange =
        "at 152 150: sound=581 priority=12 loop=0 pitch=-1\n"
        "made ground mark at 152 150 depth -154 speed 0.3 angle 0\n";
    auto turned = [](const char* at, const char* now, double damage) {
        return std::string("turned at ") + at + ", now at " + now + " dir 180 angle 360 picture 1565 speed 0.66 " +
               "knock-back 2.5 fade 0.1 damage " + N(damage) + "\n";
    };
    // Back 30 from 152 at 0.66 a step from 150: past it at 121.62.
    const std::string backAtRange =
        "at 121.62 150: sound=561 priority=12 loop=0 pitch=-1\n"
        "made back ground mark at 121.62 150 depth -154 speed 0.3 angle 0\n"
        "ended\n";
    auto shooterHit = [](const char* at, double damage) {
        return std::string(at) +
               ": sound=560 priority=12 loop=0 pitch=-1\nHitPlayer target=shooter damage=" + N(damage) +
               " knockoff=2.5 fade=0.1 dir=0 by=shooter name=\"Vengeance bullet\" sprite=3402 enemy=-1\n";
    };
    double statue = -1, door = -1;
    auto graveyardWall = [&](CInstance* c, double x) {
        SetGlobal(var::world_number, 1);
        statue = framebullet::Statue(c, x, 142, 1, 0);
        door = framebullet::Door(c, x, 142, 1, 1);
    };
    auto told = [&] {
        return "statue release_ghost " + V(statue, var::release_ghost) + " first_dir " + V(statue, var::first_dir) +
               ", door hidden " + V(door, var::hidden);
    };
    // A wall from 150 is met at 148; back from there.
    const std::string wallOut =
        "at 148 150: sound=581 priority=12 loop=0 pitch=-1\n"
        "made wall mark at 148 150 depth -154 speed 0.3 angle 180\n" +
        turned("148 150", "146 150", 2);
    const framebullet::Box wide = {-10, 10, -8, 8};
    std::vector<Vengeance> scenes = {
        {"nothing in its way: turned at the range, ended at the range back",
         {},
         {},
         5,
         60,
         outAtRange + turned("152 150", "150 150", 2) + backAtRange},
        {"a wall: turned there, ended at the range back",
         [](CInstance* c, Names&) { Made(c, object::kWall, 150, 142); },
         {},
         5,
         60,
         wallOut + "at 117.62 150: sound=561 priority=12 loop=0 pitch=-1\n"
                   "made back ground mark at 117.62 150 depth -154 speed 0.3 angle 0\nended\n"},
        {"a wall on its way back: ended there", [](CInstance* c, Names&) { Made(c, object::kWall, 150, 142); },
         [](CInstance* c, Names&) { Made(c, object::kWall, 120, 142); }, 5, 60,
         wallOut + "at 139.4 150: sound=561 priority=12 loop=0 pitch=-1\n"
                   "made back wall mark at 139.4 150 depth -154 speed 0.3 angle 360\nended\n"},
        // In the graveyard: the ghost let go back along the flight, the door
        // shown, each way.
        {"a graveyard statue and a hidden door on the way out: told, turned there",
         [&](CInstance* c, Names&) { graveyardWall(c, 150); },
         {},
         5,
         60,
         wallOut + "at 117.62 150: sound=561 priority=12 loop=0 pitch=-1\n"
                   "made back ground mark at 117.62 150 depth -154 speed 0.3 angle 0\nended\n"
                   "statue release_ghost 1 first_dir 180, door hidden 0\n",
         told},
        {"a graveyard statue and a hidden door on the way back: told, ended there",
         [](CInstance* c, Names&) { Made(c, object::kWall, 150, 142); },
         [&](CInstance* c, Names&) { graveyardWall(c, 120); }, 5, 60,
         wallOut + "at 139.4 150: sound=561 priority=12 loop=0 pitch=-1\n"
                   "made back wall mark at 139.4 150 depth -154 speed 0.3 angle 360\nended\n"
                   "statue release_ghost 1 first_dir 360, door hidden 0\n",
         told},
        // Both stops of one part: both marks, the stop sound twice, one turn.
        {"a wall at the range end: both marked, turned once",
         [](CInstance* c, Names&) { Made(c, object::kWall, 154, 142); },
         {},
         5,
         60,
         "at 152 150: sound=581 priority=12 loop=0 pitch=-1\nat 152 150: sound=581 priority=12 loop=0 pitch=-1\n"
         "made wall mark at 152 150 depth -154 speed 0.3 angle 180\n"
         "made ground mark at 152 150 depth -154 speed 0.3 angle 0\n" +
             turned("152 150", "150 150", 2) + backAtRange},
        {"an enemy on the way out: hurt, the shot gone",
         [&](CInstance* c, Names& n) { n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "enemy"; },
         {},
         5,
         60,
         "at 124 150: sound=560 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\nended\n"},
        {"an enemy and a boss on the way back: passed",
         {},
         [&](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 136, 150, 50, 0, wide))] = "enemy";
             n.of[int32_t(framebullet::Boss(c, 128, 142, 3, 1))] = "boss";
         },
         5,
         60,
         outAtRange + turned("152 150", "150 150", 2) + backAtRange},
        {"a boss that takes no damage: turned in front of it",
         [&](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 142, 3, 0))] = "boss"; },
         {},
         5,
         60,
         "at 144 150: sound=581 priority=12 loop=0 pitch=-1\n"
         "made wall mark at 144 150 depth -1 speed 0.3 angle 180\n" +
             turned("144 150", "142 150", 2) +
             "at 113.62 150: sound=561 priority=12 loop=0 pitch=-1\n"
             "made back ground mark at 113.62 150 depth -154 speed 0.3 angle 0\nended\n"},
        {"its shooter on the way back: hurt with half the damage",
         {},
         {},
         5,
         130,
         outAtRange + turned("152 150", "150 150", 2) + shooterHit("at 139.44 150", 2) + "ended\n"},
        {"a damage of 1: back with none, its shooter still hurt by 1",
         {},
         {},
         1,
         130,
         outAtRange + turned("152 150", "150 150", 0) + shooterHit("at 139.44 150", 1) + "ended\n"},
        // The rest of its step still runs: the range end there, in the same
        // part, makes its mark with the stop sound.
        {"a breakable at the range end: broken with a wall mark and no sound, the range end still marked",
         [&](CInstance* c, Names&) { Made(c, object::kProp, 154, 142); },
         {},
         5,
         60,
         "at 152 150: sound=581 priority=12 loop=0 pitch=-1\nprop destroyed toward 0 by shooter\n"
         "made wall mark at 152 150 depth -154 speed 0.3 angle 180\n"
         "made ground mark at 152 150 depth -154 speed 0.3 angle 0\nended\n"},
    };
    constexpr int32_t kEach = 80;
    ShotRun run;
    Names names;
    double world = 0;
    WatchVengeanceHits(run, names);
    WatchSoundsAt(run, kShot, {kHitSound, kWallSound, kStopSound});
    int32_t phase = 0;
    double shot = -1;
    bool back = false;
    size_t made = 0;
    const std::map<int32_t, std::string> marks = {{kHitWall, "wall mark"},
                                                  {kHitGround, "ground mark"},
                                                  {kBackHitWall, "back wall mark"},
                                                  {kBackHitGround, "back ground mark"}};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const Vengeance* s = framebullet::CaseAt(frame, scenes, phase, kEach);
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::NoteCreations(run, kShot, marks, false);
            framebullet::NotePropEnds();
            names.of[p->id] = "shooter";
            world = GetGlobal(var::world_number);
        }
        for (const framebullet::PropEnd& e : framebullet::g_props.ends)
            run.harness.Report("prop destroyed toward " + N(e.dir) + " by " + names(e.player));
        framebullet::g_props.ends.clear();
        for (; made < framebullet::g_creations.made.size(); ++made) {
            const framebullet::Creation& m = framebullet::g_creations.made[made];
            CInstance* e = bullettest::Find(m.id);
            if (!e || !marks.count(m.object)) continue;
            run.harness.Report("made " + marks.at(m.object) + " at " + R(Get(e, var::x)) + " " + R(Get(e, var::y)) +
                               " depth " + V(e, var::depth) + " speed " + V(e, var::delta_image_speed) + " angle " +
                               V(e, var::image_angle));
        }
        CInstance* b = bullettest::Find(shot);
        if (!b && shot >= 0) {
            run.harness.Report("ended");
            if (s && s->show) run.harness.Report(s->show());
            shot = -1;
        }
        if (b && !back && Get(b, var::vengeance) == 1) {
            back = true;
            run.harness.Report("turned at " + R(Get(b, var::dist_start_x)) + " " + R(Get(b, var::dist_start_y)) +
                               ", now at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " +
                               V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " picture " +
                               V(b, var::sprite_index) + " speed " + R(Get(b, var::bullet_speed)) + " knock-back " +
                               V(b, var::player_hit_knockoff) + " fade " + V(b, var::player_hit_knockoff_fade) +
                               " damage " + V(b, var::bullet_hitpoints));
            if (s && s->onTheWayBack) s->onTheWayBack(c, names);
        }
        if (!s) return;
        Stand(p, s->shooterX, 150);
        Set(p, var::state, game::row::PlayerMoveState);
        Set(p, var::invincible, 0);
        Set(p, var::player_lives, 9);
        if (phase == 0) {
            framebullet::SweepScene(c, {kShot, kHitWall, kHitGround, kBackHitWall, kBackHitGround});
            SetGlobal(var::world_number, world);
            made = framebullet::g_creations.made.size();
            run.harness.Report(std::string(s->name) + ":");
            if (s->build) s->build(c, names);
            shot = bullettest::Fire(p, kShot, 120, 150, Gun(2, 30, 0, s->hitpoints));
            back = false;
        }
        if (phase == kEach - 1 && bullettest::Find(shot)) run.harness.Report("still flying");
    };
    std::string expected;
    for (const Vengeance& s : scenes) expected += std::string(s.name) + ":\n" + s.expected;
    EXPECT_EQ(run.Run(4 + kEach * int32_t(scenes.size())), expected);
}

// In a tournament the shot going out hurts another player it meets with its
// damage rounded up (2.5 as 3), back toward its start, but nobody while it
// still touches its shooter; coming back it hurts any player it meets, its
// shooter too, with the half of its damage cut down and then rounded up (1),
// pointing back toward where it turned, and no killer's name. Enemies are
// not looked at.
TEST(BulletsVengeance, ATournamentShotHurtsAnotherPlayerGoingOutAndItsShooterComingBack) {
    struct Case {
        const char* name;
        double shooterX, otherX;
        std::string expected;
    };
    const std::string turned = "at 152 150: sound=581 priority=12 loop=0 pitch=-1\n";
    const Case cases[] = {
        {"another player on the way out", 60, 136,
         "at 128 150: sound=560 priority=12 loop=0 pitch=-1\n"
         "HitPlayer target=other damage=3 knockoff=1.6 fade=0.1 dir=180 by=shooter name=-1 sprite=-1 enemy=-1\n"},
        {"touching its shooter going out, hurting it coming back", 120, 300,
         turned + "at 128.88 150: sound=560 priority=12 loop=0 pitch=-1\n"
                  "HitPlayer target=shooter damage=1 knockoff=2.5 fade=0.1 dir=360 by=shooter name=-1 sprite=-1 "
                  "enemy=-1\n"},
    };
    for (const Case& k : cases) {
        ShotRun run;
        run.level.players = 2;
        run.level.tOn = 1;
        Names names;
        WatchVengeanceHits(run, names);
        WatchSoundsAt(run, kShot, {kHitSound, kWallSound, kStopSound});
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            CInstance* q = run.PlayerIn(1);
            if (!p || !q || frame < 4) return;
            Stand(p, k.shooterX, 150);
            Stand(q, k.otherX, 150);
            for (CInstance* t : {p, q}) {
                Set(t, var::state, game::row::PlayerMoveState);
                Set(t, var::invincible, 0);
                Set(t, var::player_lives, 9);
            }
            if (frame == 4) {
                names.of[p->id] = "shooter";
                names.of[q->id] = "other";
                names.of[int32_t(framebullet::Enemy(c, 140, 150, 50, 0, {-10, 10, -8, 8}))] = "enemy";
                bullettest::Fire(p, kShot, 120, 150, Gun(2, 30, 0, 2.5));
            }
        };
        EXPECT_EQ(run.Run(80), k.expected) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Both

// While the game is paused the rock, its shadow, a shard and the vengeance
// shot keep their places, angles, scales and depths; all go on after.
TEST(BulletsCragVengeance, APauseHoldsTheRockItsShadowAShardAndTheVengeanceShot) {
    ShotRun run;
    double rock = -1, shard = -1, shot = -1;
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
            rock = bullettest::Fire(p, kCrag, 120, 150, Gun(2, 200, 0));
            Set(bullettest::Find(rock), var::rot_spd, 2);
            shot = bullettest::Fire(p, kShot, 120, 100, Gun(2, 200, 0));
            shard = Made(c, kShard, 200, 100);
            for (auto [v, value] : {std::pair{&var::spd, 0.5}, {&var::dir, 0.0}, {&var::image_angle, 0.0}})
                Set(bullettest::Find(shard), *v, value);
        }
        if (frame >= 6 && frame <= 10)
            run.harness.Report(tell(rock) + " | " + tell(Get(bullettest::Find(rock), var::shadow)) + " | " +
                               tell(shard) + " | " + tell(shot));
        if (frame == 7) SetGlobal(var::paused, 1);
        if (frame == 9) SetGlobal(var::paused, 0);
    };
    // After n steps: the rock and the shot 2 a step on (the first step only
    // sets them off), the rock spun 2 a step and its shadow 2 below it; the
    // shard (made before its first step) at 0.5 slowing by 0.92 a step,
    // shrinking 0.05 a step from the first.
    auto after = [](int32_t n) {
        double x = 200, spd = 0.5;
        for (int32_t k = 0; k <= n; ++k) {
            x += spd;
            spd *= 0.92;
        }
        const std::string at = R(120 + 2 * n);
        return at + " 150 angle " + R(2 * n) + " depth -154 scale 1 | " + at + " 152 angle " + R(2 * n) +
               " depth 0 scale 1 | " + R(x) + " 100 angle 0 depth 0 scale " + R(1 - 0.05 * (n + 1)) + " | " + at +
               " 100 angle 180 depth -104 scale 1\n";
    };
    // Frames 7 and 8 are paused: what frame 7 showed holds until frame 9.
    EXPECT_EQ(run.Run(11), after(1) + after(2) + after(2) + after(2) + after(3));
}

}  // namespace bullets_crag_vengeance
