// Bullets: the iceberg gun's block and the area it leaves, and the ice stick's
// stab. The block's Create, its burst at the edges of its radius (enemies and
// static enemies by their place, bosses by their mask), the freeze given before
// each hit rule, what the burst leaves, what sets it off while it flies, its
// rebound, its slow-down and rest at two frame times, a tournament's players
// and the pause; the area's fade and animation at two frame times; the stab's
// Create, each target hurt once with its freeze, its sound, no heart, its
// tournament hits and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_iceberg_ice_stick {

using namespace framebullet::shorthand;
using bullettest::Find;

constexpr int32_t kIceberg = game::object::o_bullet_iceberg;
constexpr int32_t kRadius = game::object::o_bullet_iceberg_radius;
constexpr int32_t kShadow = game::object::o_bullet_granade_launcher_shadow;
constexpr int32_t kIcePart = game::object::o_ice_soft_big_part;
constexpr int32_t kStick = game::object::o_bullet_ice_stick;
constexpr int32_t kHeart = game::object::o_hearth;
constexpr int32_t kEnemy = enemytest::kEnemy;
constexpr double kWallSound = game::sound::snd_iceberg_wall, kBurstSound = game::sound::snd_iceberg_burst;
constexpr double kStabSound = game::sound::snd_fracture_gun_hit;
constexpr double kUnheardSound = 77;  // a hit sound the block is handed and must never play

using IceRun =
    framebullet::BulletRun<game::event::o_bullet_iceberg_Step_0, game::event::o_bullet_iceberg_radius_Step_0,
                            game::event::o_bullet_ice_stick_Step_0>;

// The iceberg gun's values, told apart: the burst's radius in the spread,
// damage, knock-back and its fade, and a hit sound the block never plays.
inline bullettest::Gun Iceberg(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .spread = 50,
            .knockoff = 1.5,
            .knockoffFade = 0.1,
            .hitpointsStatic = 9,
            .hitpoints = 2,
            .sound = kUnheardSound,
            .environmentSound = kWallSound};
}
// The ice stick's, told apart the same way, with its hit sound.
inline bullettest::Gun Stick(double speed, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = 1,
            .knockoff = 1.5,
            .knockoffFade = 0.1,
            .hitpointsStatic = 9,
            .hitpoints = 2,
            .sound = kStabSound,
            .environmentSound = kWallSound};
}

// Every hit rule's call (WatchHits), each enemy's and static enemy's
// freeze as its hit rule finds it, and the sounds of the block and the stab.
inline void WatchHitsAndFreezes(bullettest::BulletRun& run, Names& names) {
    framebullet::WatchHits(run, names, {kWallSound, kBurstSound, kStabSound, kUnheardSound});
    for (int32_t row : {game::row::HitEnemy, game::row::HitStaticEnemy})
        run.harness.WatchScript(row, [&run](CInstance*, CInstance*, int n, ScriptValue** a) {
            if (n > 0)
                run.harness.Report("  freeze_time at the call=" + V(ScriptValue_ToReal(*a[0]), var::freeze_time));
        });
}

// What the running step of the block made of `object`: as the burst's sound
// plays, everything of the burst is made and nothing of it has stepped.
struct Making {
    bullettest::BulletRun& run;
    size_t start = 0;
    explicit Making(bullettest::BulletRun& r) : run(r) {
        run.harness.WatchEvent(game::event::o_bullet_iceberg_Step_0,
                               [this](CInstance*, CInstance*) { start = run.harness.created.size(); });
    }
    std::vector<CInstance*> Of(int32_t object) const {
        std::vector<CInstance*> made;
        for (size_t k = start; k < run.harness.created.size(); ++k)
            if (run.harness.created[k].object == object)
                if (CInstance* i = InstanceHash::Find(run.harness.created[k].id)) made.push_back(i);
        return made;
    }
};

// The burst as its sound finds it: its place; the smoke puffs (4 to 6,
// within 10 pixels either way of it by whole pixels, each of the two smoke
// pictures, sent straight away from it at 0.3 to 0.6); the four ice pieces
// at the block's depth; the area at depth 1; the shake; whether the shadow
// is still there.
inline std::string BurstSeen(const Making& made, CInstance* b) {
    const double x = Get(b, var::x), y = Get(b, var::y);
    bool ok = true;
    const std::vector<CInstance*> puffs = made.Of(object::kSmoke);
    for (CInstance* p : puffs) {
        const double dx = Get(p, var::x) - x, dy = Get(p, var::y) - y;
        const double sprite = Get(p, var::sprite_index), spd = Get(p, var::smoke_spd);
        const double away = framebullet::AwayFrom(x, y, Get(p, var::x), Get(p, var::y));
        const bool straightAway =
            (dx == 0 && dy == 0) || std::fabs(std::remainder(Get(p, var::smoke_dir) - away, 360)) < 1e-3;
        ok = ok && std::fabs(dx) <= 10 && std::fabs(dy) <= 10 && dx == std::round(dx) && dy == std::round(dy) &&
             (sprite == game::sprite::s_enemy_death_end_snow_smoke_a ||
              sprite == game::sprite::s_enemy_death_end_snow_smoke_b) &&
             spd >= 0.3 && spd < 0.6 && straightAway;
    }
    const size_t n = puffs.size();
    std::string text = "burst at " + R(x) + " " + R(y) + ": smokes " + (n >= 4 && n <= 6 ? "4-6" : std::to_string(n)) +
                       (ok ? " thrown out" : " NOT all thrown out");
    std::string parts;
    for (CInstance* i : made.Of(kIcePart)) parts += " " + V(i, var::depth);
    text += ", ice parts at depths" + parts;
    for (CInstance* a : made.Of(kRadius))
        text += ", area at " + R(Get(a, var::x)) + " " + R(Get(a, var::y)) + " depth " + V(a, var::depth);
    return text + ", shake " + N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)) + ", shadow " +
           (Find(Get(b, var::shadow)) ? "there" : "gone");
}
inline void WatchBursts(bullettest::BulletRun& run, const Making& made) {
    run.harness.WatchScript(game::row::PlaySound, [&run, &made](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n > 0 && self && self->objectIndex == kIceberg && ScriptValue_ToReal(*a[0]) == kBurstSound)
            run.harness.Report(BurstSeen(made, self));
    });
}

inline void SweepAll(CInstance* c) {
    framebullet::SweepScene(c, {kIceberg, kShadow, kRadius, kIcePart, kStick, object::kSmoke, object::kSmokeSmall});
}

// The target with no freeze left, so that a freeze shows as given.
inline double Unfrozen(double id) {
    Set(Find(id), var::freeze_time, 0);
    return id;
}
inline double EnemyAt(CInstance* c, double x, double y, double lives = 5, double invincible = 0,
                      double canTakeDamage = 1) {
    const double id = Unfrozen(framebullet::Enemy(c, x, y, lives, invincible));
    Set(Find(id), var::can_take_damage, canTakeDamage);
    return id;
}

// ---------------------------------------------------------------------------
// The block's Create

// A new block holds the shot's defaults, its path's start where it was made,
// no legs, is hidden, spins a whole 1 to 5 degrees a step either way (the
// sign drawn first, then the size), is neither slowed to rest nor due to
// burst, does not animate, is out of any contact, takes its freeze from the
// game speed (3 seconds of it), and has made its shadow (the grenade's) at
// its place at depth 0, hidden, on frame 0 and not animating.
TEST(BulletsIceberg, ItsCreateSetsItsValuesDrawsItsSpinSignFirstAndMakesAHiddenShadow) {
    IceRun run;
    std::set<double> spins;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDraws({framebullet::kChoose, framebullet::kIrandomRange});
            framebullet::g_draws.forced = {-1, 4};
            CInstance* b = Find(framebullet::Made(c, kIceberg, 123, 45, 7));
            framebullet::UnforceDraws();
            CInstance* s = Find(Get(b, var::shadow));
            run.harness.Report(framebullet::Fields(b, framebullet::FrameDefaults(
                                                           {&var::angle_gap, &var::angle_half, &var::half_dir},
                                                           {&var::dist_bounce, &var::visible, &var::rot_spd,
                                                            &var::start_tick, &var::end_tick, &var::delta_image_speed,
                                                            &var::take_hit, &var::freeze_add})) +
                               "\nshadow " + (s && s->objectIndex == kShadow ? "made" : "missing") + ": " +
                               framebullet::Fields(s, {&var::x, &var::y, &var::depth, &var::visible, &var::image_index,
                                                        &var::delta_image_speed}));
            for (int k = 0; k < 200; ++k) spins.insert(Get(Find(framebullet::Made(c, kIceberg, 0, 0)), var::rot_spd));
            std::string text = "spins";
            for (double s : spins) text += " " + N(s);
            run.harness.Report(text);
            SweepAll(c);
        }
    };
    EXPECT_EQ(run.Run(5), framebullet::kShotDefaultsMade +
                              " angle_gap=0 angle_half=0 half_dir=0 distance=0 dist_start_x=123 dist_start_y=45 "
                              "hit_once=0 dist_bounce=0 visible=0 rot_spd=-4 start_tick=0 end_tick=0 "
                              "delta_image_speed=0 take_hit=0 freeze_add=180\n"
                              "shadow made: x=123 y=45 depth=0 visible=0 image_index=0 delta_image_speed=0\n"
                              "spins -5 -4 -3 -2 -1 1 2 3 4 5\n");
}

// ---------------------------------------------------------------------------
// The first step

// A case of a scene a block is fired into: what stands there, by name.
struct Contact {
    const char* name;
    std::function<void(CInstance* c, Names& names)> place;
};

// The props broken so far, each as "broken toward d by the shooter".
inline std::string Broken(double shooter) {
    std::string text;
    for (const framebullet::PropEnd& e : framebullet::g_props.ends)
        text += ", broken toward " + N(e.dir) + " by " + (e.player == shooter ? "the shooter" : "another");
    framebullet::g_props.ends.clear();
    return text;
}

// Its first step takes its start where it is, shows it and its shadow and
// turns its picture to its flight; it neither moves nor tests anything, even
// in an enemy. Fired inside a wall block it turns to fly from the block's
// centre (its origin + 8, 8) toward itself; inside a breakable it turns so
// too and breaks it, toward where it was fired, for its shooter. The next
// step it flies.
TEST(BulletsIceberg, ItsFirstStepShowsItAndItsShadowAndTurnsItOutOfAWallItWasFiredIn) {
    const Contact cases[] = {
        {"in the open", [](CInstance*, Names&) {}},
        {"in an enemy", [](CInstance* c, Names& n) { n.of[int32_t(EnemyAt(c, 150, 150))] = "enemy"; }},
        {"in a wall", [](CInstance* c, Names&) { framebullet::Made(c, object::kWall, 146, 140); }},
        {"in a breakable", [](CInstance* c, Names&) { framebullet::Made(c, object::kProp, 140, 144); }},
    };
    IceRun run;
    Names names;
    WatchHitsAndFreezes(run, names);
    double id = -1;
    run.setUp = [](int32_t, CInstance*) { framebullet::NotePropEnds(); };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const Contact* k = framebullet::CaseAt(frame, cases, phase);
        if (!k) return;
        CInstance* b = Find(id);
        if (phase == 0) {
            SweepAll(c);
            run.harness.Report(std::string(k->name) + ":");
            k->place(c, names);
            names.of[run.PlayerIn(0)->id] = "shooter";
            id = bullettest::Fire(run.PlayerIn(0), kIceberg, 150, 150, Iceberg(2, 300, 30));
            Set(Find(id), var::x, 150.5);
        } else if (phase < 3) {
            run.harness.Report("  step " + std::to_string(phase) + ": " + framebullet::Flown(id, true) + " start " +
                               V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " angle " +
                               R(Get(b, var::image_angle)) + " visible " + V(b, var::visible) + " shadow visible " +
                               V(Get(b, var::shadow), var::visible) + Broken(run.PlayerIn(0)->id));
        }
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              "in the open:\n"
              "  step 1: at 150.5 150 dir 30 distance 0 start 150.5 150 angle 210 visible 1 shadow visible 1\n"
              "  step 2: at 152.232 149 dir 30 distance 2 start 150.5 150 angle 215 visible 1 shadow visible 1\n"
              "in an enemy:\n"
              "  step 1: at 150.5 150 dir 30 distance 0 start 150.5 150 angle 210 visible 1 shadow visible 1\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=24.133215 alarm=1 by=shooter\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "  step 2: gone start gone gone angle 0 visible gone shadow visible gone\n"
              "in a wall:\n"
              "  step 1: at 150.5 150 dir 209.745 distance 0 start 150.5 150 angle 389.745 visible 1 shadow "
              "visible 1\n"
              "sound=583 priority=12 loop=0 pitch=-1\n"
              "  step 2: at 148.764 150.992 dir 209.745 distance 2 start 148.76352 150.99228 angle 386.745 visible "
              "1 shadow visible 1\n"
              "in a breakable:\n"
              "  step 1: at 150.5 150 dir 38.66 distance 0 start 150.5 150 angle 218.66 visible 1 shadow visible "
              "1, broken toward 30 by the shooter\n"
              "  step 2: at 152.062 148.751 dir 38.66 distance 2 start 150.5 150 angle 215.66 visible 1 shadow "
              "visible 1\n");
}

// ---------------------------------------------------------------------------
// The burst

// A block bursting at (200, 150) with a radius of 50 (its rest reached): each
// enemy and static enemy whose place is nearer than 50 beyond the comparison's
// epsilon, with lives and not invincible, is hurt toward the burst with the
// shot's values and damage alarm 1, an enemy frozen for 3 seconds first only
// while it takes damage, a static enemy always; a boss whose mask reaches into
// the circle is hurt even with its place outside, unless it takes no damage
// now or has no lives; nobody is frozen but by the burst. Then the shake, the
// burst's sound at priority 12 with its own pitch, and the block, its shadow
// and everything it made but the area, smoke and ice, gone.
TEST(BulletsIceberg, TheBurstHurtsWhatIsNearerThanItsRadiusFreezesEnemiesAndStaticsAndBossesByTheirMask) {
    IceRun run;
    Names names;
    WatchHitsAndFreezes(run, names);
    Making made(run);
    WatchBursts(run, made);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            names.of[run.PlayerIn(0)->id] = "shooter";
            names.of[int32_t(EnemyAt(c, 249.9999, 150))] = "enemy just inside";
            names.of[int32_t(EnemyAt(c, 200, 199.999995))] = "enemy at the radius within the epsilon";
            names.of[int32_t(EnemyAt(c, 149.99999, 150))] = "enemy just outside";
            names.of[int32_t(EnemyAt(c, 200, 100))] = "enemy at the radius";
            names.of[int32_t(EnemyAt(c, 180, 150, 5, 0, 0))] = "enemy taking no damage now";
            names.of[int32_t(EnemyAt(c, 210, 150, 5, 1))] = "invincible enemy";
            names.of[int32_t(EnemyAt(c, 190, 150, 0))] = "enemy without lives";
            const double st = Unfrozen(framebullet::StaticEnemy(c, 200, 130, 5, 0));
            Set(Find(st), var::can_take_damage, 0);
            names.of[int32_t(st)] = "static taking no damage";
            names.of[int32_t(Unfrozen(framebullet::StaticEnemy(c, 260, 150, 5, 0)))] = "far static";
            names.of[int32_t(Unfrozen(framebullet::StaticEnemy(c, 200, 140, 5, 1)))] = "invincible static";
            names.of[int32_t(framebullet::Boss(c, 140, 142, 5, 1))] = "boss reaching in";
            names.of[int32_t(framebullet::Boss(c, 120, 142, 5, 1))] = "boss beyond";
            names.of[int32_t(framebullet::Boss(c, 230, 142, 5, 0))] = "boss taking no damage now";
            names.of[int32_t(framebullet::Boss(c, 190, 110, 0, 1))] = "boss without lives";
            id = bullettest::Fire(run.PlayerIn(0), kIceberg, 200, 150, Iceberg(0, 100));
        }
        if (frame == 5) {
            run.harness.Report("first step: " + framebullet::Stands(id));
            Set(Find(id), var::end_tick, 1);
        }
        if (frame == 6) {
            run.harness.Report("then: block " + framebullet::Stands(id));
            std::string frozen = "frozen:";
            for (int32_t object : {kEnemy, object::kEnemyStatic})
                for (int32_t e : gameharness::LiveInstances(object))
                    if (Get(InstanceHash::Find(e), var::freeze_time) > 0) frozen += " " + names(e);
            run.harness.Report(frozen);
            SweepAll(c);
        }
    };
    EXPECT_EQ(run.Run(7),
              "first step: at 200 150 depth -154 visible 1\n"
              "  freeze_time at the call=0\n"
              "HitEnemy target=enemy taking no damage now damage=2 knockoff=1.5 fade=0.1 dir=0 alarm=1 by=shooter\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy just inside damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 by=shooter\n"
              "  freeze_time at the call=180\n"
              "HitStaticEnemy target=static taking no damage damage=2 splat=1 dir=270 alarm=1 by=shooter\n"
              "HitBoss target=boss reaching in damage=2 by=shooter\n"
              "burst at 200 150: smokes 4-6 thrown out, ice parts at depths -154 -154 -154 -154, area at 200 150 "
              "depth 1, shake 1 0.1, shadow there\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "then: block gone\n"
              "frozen: enemy just inside static taking no damage\n");
}

// ---------------------------------------------------------------------------
// What sets the block off

// While it moves, what it touches only marks it to burst there, hurting
// nothing by the touch: the nearest enemy or static enemy whose box holds it
// while it has lives and is not invincible, the nearest boss it touches
// while that has lives, taking damage now or not, and a hidden door it
// reveals (the burst hurting through it what stands behind). Only the
// nearest of each kind is tested. A wall, a shown door or one that may not
// show only turn it away from the block's centre, heard once, with a few
// small smokes, its path counted over the legs.
// Each case is 30 frames of a block flying right at 2 a step from (100, 150).
TEST(BulletsIceberg, WhileMovingItBurstsWhereItTouchesATargetWithLivesOrRevealsADoorAndRebounds) {
    using framebullet::Box;
    const Contact cases[] = {
        {"enemy",
         [](CInstance* c, Names& n) {
             n.of[int32_t(EnemyAt(c, 130, 150))] = "enemy";
             n.of[int32_t(EnemyAt(c, 130, 190))] = "enemy beside";
         }},
        {"invincible enemy", [](CInstance* c, Names&) { EnemyAt(c, 130, 150, 5, 1); }},
        {"enemy without lives", [](CInstance* c, Names&) { EnemyAt(c, 130, 150, 0); }},
        {"static enemy",
         [](CInstance* c, Names& n) {
             n.of[int32_t(Unfrozen(framebullet::StaticEnemy(c, 130, 150, 5, 0)))] = "static";
         }},
        {"boss taking no damage now",
         [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 124, 142, 10, 0))] = "boss"; }},
        {"boss without lives", [](CInstance* c, Names&) { framebullet::Boss(c, 124, 142, 0, 1); }},
        {"a tall box behind a nearer enemy off the line",
         [](CInstance* c, Names& n) {
             n.of[int32_t(EnemyAt(c, 130, 166))] = "nearer";
             const double tall = Unfrozen(framebullet::Enemy(c, 132, 120, 5, 0, Box{-6, 6, -40, 40}));
             Set(Find(tall), var::can_take_damage, 1);
             n.of[int32_t(tall)] = "tall";
         }},
        {"hidden door with an enemy behind it",
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Door(c, 124, 142, 1, 1))] = "door";
             n.of[int32_t(EnemyAt(c, 150, 150))] = "enemy behind";
         }},
        {"shown door", [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Door(c, 124, 142, 1, 0))] = "door"; }},
        {"door that may not show",
         [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Door(c, 124, 142, 0, 1))] = "door"; }},
        {"wall", [](CInstance* c, Names&) { framebullet::Made(c, object::kWall, 124, 142); }},
    };
    constexpr int32_t kFirst = 4, kEach = 30;
    IceRun run;
    Names names;
    WatchHitsAndFreezes(run, names);
    Making made(run);
    WatchBursts(run, made);
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n > 0 && self && self->objectIndex == kIceberg && ScriptValue_ToReal(*a[0]) == kWallSound) {
            const size_t smokes = made.Of(object::kSmokeSmall).size();
            run.harness.Report("  contact at " + R(Get(self, var::x)) + ": small smokes " +
                               (smokes >= 2 && smokes <= 3 ? "2-3" : std::to_string(smokes)) + ", dist_bounce " +
                               R(Get(self, var::dist_bounce)));
        }
    });
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - kFirst) / kEach, at = (frame - kFirst) % kEach;
        if (frame < kFirst || k > int32_t(std::size(cases)) || at != 0) return;
        if (k > 0) {
            std::string left;
            for (int32_t d : gameharness::LiveInstances(object::kDoor)) left += ", door hidden " + V(d, var::hidden);
            run.harness.Report("  block " + framebullet::Flown(id, true) + left);
        }
        SweepAll(c);
        if (k == int32_t(std::size(cases))) return;
        names.of.clear();
        names.of[run.PlayerIn(0)->id] = "shooter";
        run.harness.Report(std::string(cases[k].name) + ":");
        cases[k].place(c, names);
        id = bullettest::Fire(run.PlayerIn(0), kIceberg, 100, 150, Iceberg(2, 300));
    };
    EXPECT_EQ(run.Run(kFirst + kEach * int32_t(std::size(cases)) + 1),
              "enemy:\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy beside damage=2 knockoff=1.5 fade=0.1 dir=104.03625 alarm=1 by=shooter\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 by=shooter\n"
              "burst at 120 150: smokes 4-6 thrown out, ice parts at depths -154 -154 -154 -154, area at 120 150 "
              "depth 1, shake 1 0.1, shadow there\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "  block gone\n"
              "invincible enemy:\n"
              "  block at 158 150 dir 0 distance 58\n"
              "enemy without lives:\n"
              "  block at 158 150 dir 0 distance 58\n"
              "static enemy:\n"
              "  freeze_time at the call=180\n"
              "HitStaticEnemy target=static damage=2 splat=1 dir=180 alarm=1 by=shooter\n"
              "burst at 122 150: smokes 4-6 thrown out, ice parts at depths -154 -154 -154 -154, area at 122 150 "
              "depth 1, shake 1 0.1, shadow there\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "  block gone\n"
              "boss taking no damage now:\n"
              "burst at 120 150: smokes 4-6 thrown out, ice parts at depths -154 -154 -154 -154, area at 120 150 "
              "depth 1, shake 1 0.1, shadow there\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "  block gone\n"
              "boss without lives:\n"
              "  block at 158 150 dir 0 distance 58\n"
              "a tall box behind a nearer enemy off the line:\n"
              "  block at 158 150 dir 0 distance 58\n"
              "hidden door with an enemy behind it:\n"
              "  contact at 120: small smokes 2-3, dist_bounce 20\n"
              "sound=583 priority=12 loop=0 pitch=-1\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy behind damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 by=shooter\n"
              "burst at 120 150: smokes 4-6 thrown out, ice parts at depths -154 -154 -154 -154, area at 120 150 "
              "depth 1, shake 1 0.1, shadow there\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "  block gone, door hidden 0\n"
              "shown door:\n"
              "  contact at 120: small smokes 2-3, dist_bounce 20\n"
              "sound=583 priority=12 loop=0 pitch=-1\n"
              "  block at 82 150 dir 180 distance 58, door hidden 0\n"
              "door that may not show:\n"
              "  contact at 120: small smokes 2-3, dist_bounce 20\n"
              "sound=583 priority=12 loop=0 pitch=-1\n"
              "  block at 82 150 dir 180 distance 58, door hidden 1\n"
              "wall:\n"
              "  contact at 120: small smokes 2-3, dist_bounce 20\n"
              "sound=583 priority=12 loop=0 pitch=-1\n"
              "  block at 82 150 dir 180 distance 58\n");
}

// In a tournament a player in the move state whom the block touches, not
// while it touches its shooter, is hurt at once with the shot's values (and
// no sound of the hit) and the block bursts there; the burst hurts the enemies
// within its radius but never a player.
TEST(BulletsIceberg, InATournamentAPlayerItTouchesIsHurtOnceAndItBurstsThereHurtingNoPlayer) {
    IceRun run;
    framebullet::Duel duel(run);
    Names names;
    WatchHitsAndFreezes(run, names);
    Making made(run);
    WatchBursts(run, made);
    const framebullet::DuelCase cases[] = {
        {"a player in the move state", 170, 150, 289, 0, 2, false, true, false, 2},
        {"a player in the hit state", 170, 150, 291, 0, 2, false, false, false, 0},
        {"a player where the shooter stands", 150, 150, 289, 0, 2, true, false, false, 0},
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                if (d.enemyOnTheLine) names.of[int32_t(EnemyAt(c, 190, 120))] = "enemy aside";
                duel.Fire(c, names, d, kIceberg, Iceberg(2, 300));
            },
            [&] { return "  left: " + std::to_string(gameharness::LiveInstances(kIceberg).size()) + " block"; },
            {kIceberg, kShadow, kRadius, kIcePart, object::kSmoke, object::kSmokeSmall}, 20);
    };
    EXPECT_EQ(run.Run(4 + 20 * int32_t(std::size(cases)) + 1),
              "a player in the move state:\n"
              "HitPlayer target=the target damage=2 knockoff=1.5 fade=0.1 dir=180 by=the shooter name=-1 sprite=-1 "
              "enemy=-1\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy aside damage=2 knockoff=1.5 fade=0.1 dir=226.97495 alarm=1 by=the shooter\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=0 alarm=1 by=the shooter\n"
              "burst at 162 150: smokes 4-6 thrown out, ice parts at depths -154 -154 -154 -154, area at 162 150 "
              "depth 1, shake 1 0.1, shadow there\n"
              "sound=584 priority=12 loop=0 pitch=-1\n"
              "  left: 0 block\n"
              "a player in the hit state:\n"
              "  left: 1 block\n"
              "a player where the shooter stands:\n"
              "  left: 1 block\n");
}

// ---------------------------------------------------------------------------
// Slowing to rest

// What a block fired at 4 a step with a range of 60 into an empty room does,
// step by step at the frame time `dtr`, told in sum: how many steps slowed it
// by 0.95 to the frame time, how many by 0.9 (once below 1), in which step
// it came to rest and in which it burst, and whether it spun by its spin
// times the frame time in every step of its flight.
inline std::string RestedAt(IceRun& run, double dtr) {
    double id = -1, lastSpeed = 4, lastAngle = 0;
    int32_t by95 = 0, by90 = 0, restStep = 0, burstStep = 0, step = 0;
    bool spun = true;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 199)
            run.harness.Report("dtr " + N(dtr) + ": by 0.95 " + std::to_string(by95) + ", by 0.9 " +
                               std::to_string(by90) + ", at rest after step " + std::to_string(restStep) +
                               ", burst in step " + std::to_string(burstStep) +
                               (spun ? ", spun every step" : ", NOT spun every step"));
        if (frame == 4) {
            *run.dtr = dtr;
            id = bullettest::Fire(run.PlayerIn(0), kIceberg, 40, 150, Iceberg(4, 60));
            return;
        }
        CInstance* b = Find(id);
        if (frame == 199) SweepAll(c);
        if (frame < 5 || burstStep) return;
        ++step;
        if (!b) {
            burstStep = step;
            return;
        }
        const double speed = Get(b, var::bullet_speed), angle = Get(b, var::image_angle);
        if (step > 1 && std::fabs(std::remainder(angle - lastAngle - Get(b, var::rot_spd) * dtr, 360)) > 1e-3)
            spun = false;
        lastAngle = angle;
        if (speed == 0 && !restStep)
            restStep = step;
        else if (std::fabs(speed - lastSpeed * std::pow(0.95, dtr)) < 1e-9)
            ++by95;
        else if (std::fabs(speed - lastSpeed * std::pow(0.9, dtr)) < 1e-9)
            ++by90;
        lastSpeed = speed;
    };
    return run.Run(200);
}

// Past nine tenths of its path it slows each step, by 0.95 to the frame time
// while its speed is 1 or more and by 0.9 below, until its speed is 0.2 or
// less, where it stops; it bursts in the next step, spinning until then.
TEST(BulletsIceberg, PastMostOfItsPathItSlowsComesToRestAndBurstsInTheNextStepAtBothFrameTimes) {
    std::string text;
    for (double dtr : {1.0, 2.0}) {
        IceRun run;
        text += RestedAt(run, dtr);
    }
    EXPECT_EQ(text,
              "dtr 1: by 0.95 28, by 0.9 15, at rest after step 58, burst in step 59, spun every step\n"
              "dtr 2: by 0.95 14, by 0.9 8, at rest after step 30, burst in step 31, spun every step\n");
}

// ---------------------------------------------------------------------------
// The area

// The area animates at 0.2 from its making and holds its third frame at its
// animation's end; its opacity falls by 0.02 to the frame time each step from
// 0.7, and it goes in the step that would take it to 0 or below: its 35th at
// the frame time 1, its 18th at 2. It draws its picture at its frame, place
// and opacity, unturned and white.
TEST(BulletsIceberg, TheAreaFadesFrom07By002AStepHoldsItsThirdFrameAndGoesInIts35thStep) {
    std::string text;
    for (double dtr : {1.0, 2.0}) {
        IceRun run;
        double id = -1;
        std::string alphas, held = "never held";
        int32_t step = 0, gone = 0;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == 4) {
                *run.dtr = dtr;
                id = framebullet::Made(c, kRadius, 200, 150, 1);
                Set(Find(id), var::image_speed, 0.2 * dtr);  // as the End Step of the frame it is made in gives it
                run.harness.Report("made: " +
                                   framebullet::Fields(Find(id), {&var::pause_started, &var::delta_image_speed,
                                                                   &var::alpha, &var::fade_spd}));
                return;
            }
            if (frame < 5 || gone) return;
            ++step;
            CInstance* a = Find(id);
            if (!a) {
                gone = step;
                std::string drawn = "no draw";
                for (const gameharness::DrawCall& d : run.harness.draws)
                    if (d.instance == int32_t(id) && !d.numbers.empty()) {
                        drawn = d.function;
                        for (double v : d.numbers) drawn += " " + R(v);
                    }
                run.harness.Report("dtr " + N(dtr) + ":" + alphas + "; " + held + "; gone in step " +
                                   std::to_string(gone) + "; last drawn " + drawn);
                SweepAll(c);
                return;
            }
            alphas += " " + R(Get(a, var::alpha));
            if (held == "never held" && Get(a, var::delta_image_speed) == 0 && Get(a, var::image_index) == 2)
                held = "held at frame 2 after step " + std::to_string(step);
        };
        text += run.Run(60);
    }
    EXPECT_EQ(text,
              "made: pause_started=0 delta_image_speed=0.2 alpha=0.7 fade_spd=0.02\n"
              "dtr 1: 0.68 0.66 0.64 0.62 0.6 0.58 0.56 0.54 0.52 0.5 0.48 0.46 0.44 0.42 0.4 0.38 0.36 0.34 0.32 "
              "0.3 0.28 0.26 0.24 0.22 0.2 0.18 0.16 0.14 0.12 0.1 0.08 0.06 0.04 0.02; held at frame 2 after step "
              "15; gone in step 35; last drawn draw_sprite_ext 4996 -1 200 150 1 1 0 16777215 0.02\n"
              "made: pause_started=0 delta_image_speed=0.2 alpha=0.7 fade_spd=0.02\n"
              "dtr 2: 0.66 0.62 0.58 0.54 0.5 0.46 0.42 0.38 0.34 0.3 0.26 0.22 0.18 0.14 0.1 0.06 0.02; held at "
              "frame 2 after step 8; gone in step 18; last drawn draw_sprite_ext 4996 -1 200 150 1 1 0 16777215 "
              "0.02\n");
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused the block, its spin and its shadow stand still,
// and so do the area's fade and its animation.
TEST(BulletsIceberg, PausedTheBlockItsSpinAndTheAreasFadeAndAnimationStandStill) {
    IceRun run;
    double block = -1, area = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            block = bullettest::Fire(run.PlayerIn(0), kIceberg, 100, 150, Iceberg(2, 300));
            area = framebullet::Made(c, kRadius, 200, 60, 1);
            Set(Find(area), var::image_speed, 0.2);
        }
        if (frame >= 5) {
            CInstance* b = Find(block);
            CInstance* s = Find(Get(b, var::shadow));
            run.harness.Report(std::to_string(frame) + ": block x " + V(b, var::x) + " angle " +
                               R(Get(b, var::image_angle)) + " spin " + V(b, var::rot_spd) + " shadow x " +
                               V(s, var::x) + " | area alpha " + R(Get(Find(area), var::alpha)) + " frame " +
                               R(Get(Find(area), var::image_index)));
        }
        if (frame == 6) SetGlobal(var::paused, 1);
        if (frame == 9) SetGlobal(var::paused, 0);
        if (frame == 11) SweepAll(c);
    };
    EXPECT_EQ(run.Run(11),
              "5: block x 100 angle 180 spin 5 shadow x 100 | area alpha 0.68 frame 0.2\n"
              "6: block x 102 angle 185 spin 5 shadow x 102 | area alpha 0.66 frame 0.4\n"
              "7: block x 102 angle 185 spin 5 shadow x 102 | area alpha 0.66 frame 0.6\n"
              "8: block x 102 angle 185 spin 5 shadow x 102 | area alpha 0.66 frame 0.6\n"
              "9: block x 102 angle 185 spin 5 shadow x 102 | area alpha 0.66 frame 0.6\n"
              "10: block x 104 angle 190 spin 5 shadow x 104 | area alpha 0.64 frame 0.6\n"
              "11: block x 106 angle 195 spin 5 shadow x 106 | area alpha 0.62 frame 0.8\n");
}

// ---------------------------------------------------------------------------
// The ice stick's stab

// A new stab holds the shot's defaults, animates at 0.45 from its making, is
// drawn at the fixed depth -500, owns a new, empty list of what it hurts and
// takes its freeze from the game speed of the moment (3 seconds of it).
TEST(BulletsIceStick, ItsCreateSetsTheShotsDefaultsItsAnimationDepthListAndFreeze) {
    IceRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        CInstance* b = Find(framebullet::Made(c, kStick, 123, 45, 7));
        const double speed = GetGlobal(var::qf_speed);
        SetGlobal(var::qf_speed, 30);
        CInstance* slow = Find(framebullet::Made(c, kStick, 0, 0));
        SetGlobal(var::qf_speed, speed);
        run.harness.Report(framebullet::Fields(b, framebullet::ShotDefaultsThen(
                                                       {&var::delta_image_speed, &var::depth, &var::freeze_add})) +
                           framebullet::ListOf(c, Get(b, var::targets)) +
                           "; at half the game speed freeze_add=" + V(slow, var::freeze_add));
        SweepAll(c);
    };
    EXPECT_EQ(run.Run(5),
              "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
              "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
              "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 "
              "delta_image_speed=0.45 depth=-500 freeze_add=180 list 1 of 0; at half the game speed freeze_add=90\n");
}

// A stab made over an enemy that takes damage, one that takes none now, a
// static enemy that takes none, a boss, an invincible enemy and an enemy
// without lives hurts each of the first four once in its life, against its
// way with damage alarm 1, freezing the first enemy and the static one for 3
// seconds before their hit rules run, the other enemy and the boss not; the
// hit sound starts in the part of its first hits, and in no later part while
// it still plays. Its shooter has lost lives, yet no heart is ever thrown. A
// second stab hurts them all again. Each stab's list goes with it.
TEST(BulletsIceStick, ItHurtsEachTargetOnceFreezingEnemiesThatTakeDamageAndStaticsWithOneSoundAndNoHeart) {
    IceRun run;
    Names names;
    WatchHitsAndFreezes(run, names);
    std::set<double> playing;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        if (n > 0) playing.insert(ScriptValue_ToReal(*a[0]));
    });
    double first = -1, second = -1, list = -1;
    std::vector<std::tuple<double, double, double>> placed;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ScriptAudio({kStick}, [&](CInstance*, double sound) { return playing.count(sound) > 0; });
            CInstance* p = run.PlayerIn(0);
            names.of[p->id] = "shooter";
            Set(p, var::player_lives, 1);
            const double enemy = EnemyAt(c, 160, 150), calm = EnemyAt(c, 162, 156, 5, 0, 0);
            names.of[int32_t(enemy)] = "enemy";
            names.of[int32_t(calm)] = "enemy taking no damage now";
            placed = {{enemy, 160, 150}, {calm, 162, 156}};
            const double st = Unfrozen(framebullet::StaticEnemy(c, 158, 146, 5, 0));
            Set(Find(st), var::can_take_damage, 0);
            names.of[int32_t(st)] = "static";
            names.of[int32_t(framebullet::Boss(c, 150, 142, 5, 1))] = "boss";
            EnemyAt(c, 160, 148, 5, 1);
            EnemyAt(c, 160, 152, 0);
            first = framebullet::FireAnimated(p, kStick, 150, 150, Stick(0.5), 0.45);
            list = Get(Find(first), var::targets);
            run.harness.Report("first stab:");
        }
        if (frame == 30) {
            run.harness.Report(
                "first stab " + std::string(Find(first) ? "still there" : "gone") + ", its list " +
                (controllerstep::Call(c, "ds_exists", {list, framebullet::kListKind}) ? "kept" : "freed") +
                ", hearts " + std::to_string(gameharness::LiveInstances(kHeart).size()));
            playing.clear();
            // The enemies were knocked away: back where they stood, vulnerable and unfrozen.
            for (auto [e, x, y] : placed) {
                Set(Find(e), var::x, x);
                Set(Find(e), var::y, y);
                Set(Find(e), var::invincible, 0);
            }
            for (int32_t object : {kEnemy, object::kEnemyStatic})
                for (int32_t e : gameharness::LiveInstances(object)) Set(InstanceHash::Find(e), var::freeze_time, 0);
            second = framebullet::FireAnimated(run.PlayerIn(0), kStick, 150, 150, Stick(0.5), 0.45);
            run.harness.Report("second stab:");
        }
        if (frame == 56) {
            run.harness.Report("second stab " + std::string(Find(second) ? "still there" : "gone") + ", hearts " +
                               std::to_string(gameharness::LiveInstances(kHeart).size()));
            SweepAll(c);
        }
    };
    EXPECT_EQ(run.Run(57),
              "first stab:\n"
              "  freeze_time at the call=180\n"
              "HitStaticEnemy target=static damage=2 splat=1 dir=180 alarm=1 by=shooter\n"
              "sound=531 priority=12 loop=0 pitch=-1\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 by=shooter\n"
              "HitBoss target=boss damage=2 by=shooter\n"
              "  freeze_time at the call=0\n"
              "HitEnemy target=enemy taking no damage now damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 "
              "by=shooter\n"
              "first stab gone, its list freed, hearts 0\n"
              "second stab:\n"
              "  freeze_time at the call=180\n"
              "HitStaticEnemy target=static damage=2 splat=1 dir=180 alarm=1 by=shooter\n"
              "sound=531 priority=12 loop=0 pitch=-1\n"
              "  freeze_time at the call=180\n"
              "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 by=shooter\n"
              "HitBoss target=boss damage=2 by=shooter\n"
              "  freeze_time at the call=0\n"
              "HitEnemy target=enemy taking no damage now damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=1 "
              "by=shooter\n"
              "second stab gone, hearts 0\n");
}

// The first step shows the stab and turns it back along its way, mirrored
// for a way strictly below 91 or above 271; it neither moves nor hurts, even
// made over an enemy. It then creeps on through a breakable, which it breaks
// toward its way for its shooter, and through a wall, and a hidden door it
// passes shows.
TEST(BulletsIceStick, ItsFirstStepTurnsAndMirrorsItThenItCreepsThroughWallsBreakingAndRevealing) {
    IceRun run;
    Names names;
    WatchHitsAndFreezes(run, names);
    std::vector<double> ids;
    double door = -1, through = -1;
    run.setUp = [](int32_t, CInstance*) { framebullet::NotePropEnds(); };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            names.of[int32_t(EnemyAt(c, 100, 100))] = "enemy";
            for (double dir : {90.0, 91.0, 180.0, 271.0, 272.0, 0.0})
                ids.push_back(framebullet::FireAnimated(p, kStick, 100, 100, Stick(0, dir), 0.45));
            framebullet::Made(c, object::kProp, 150, 242);
            framebullet::Made(c, object::kWall, 160, 242);
            door = framebullet::Door(c, 166, 242, 1, 1);
            through = framebullet::FireAnimated(p, kStick, 150, 250, Stick(2), 0.45);
        }
        if (frame == 5) {
            for (double id : ids)
                run.harness.Report("dir " + V(id, var::bullet_dir) + ": angle " + R(Get(Find(id), var::image_angle)) +
                                   " yscale " + V(id, var::image_yscale) + " visible " + V(id, var::visible));
            Sweep(c, {kEnemy});
        }
        if (frame == 5 || frame == 8 || frame == 12)
            run.harness.Report("through: at " + V(through, var::x) + ", door hidden " + V(door, var::hidden) +
                               Broken(p->id));
        if (frame == 12) SweepAll(c);
    };
    EXPECT_EQ(run.Run(13),
              "dir 90: angle 270 yscale -1 visible 1\n"
              "dir 91: angle 271 yscale 1 visible 1\n"
              "dir 180: angle 360 yscale 1 visible 1\n"
              "dir 271: angle 451 yscale 1 visible 1\n"
              "dir 272: angle 452 yscale -1 visible 1\n"
              "dir 0: angle 180 yscale -1 visible 1\n"
              "through: at 150, door hidden 1\n"
              "through: at 156, door hidden 1, broken toward 0 by the shooter\n"
              "through: at 164, door hidden 0\n");
}

// In a tournament the stab hurts every other player it touches with lives
// and not invincible, whatever that player's state, once, and never its
// shooter; enemies are not looked at.
TEST(BulletsIceStick, InATournamentItHurtsOtherLivingPlayersOnceWhateverTheirStateAndNeverItsShooter) {
    IceRun run;
    framebullet::Duel duel(run);
    Names names;
    WatchHitsAndFreezes(run, names);
    run.setUp = [](int32_t, CInstance*) {
        framebullet::ScriptAudio({kStick}, [](CInstance*, double) { return false; });
    };
    const framebullet::DuelCase cases[] = {
        {"a player in the hit state", 156, 150, 291, 0, 2, true, true, false, 2},
        {"an invincible player", 156, 150, 289, 1, 2, false, false, false, 0},
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) { duel.Fire(c, names, d, kStick, Stick(0.5)); },
            [&] { return "  left: " + std::to_string(gameharness::LiveInstances(kStick).size()) + " stab"; }, {kStick},
            24);
    };
    EXPECT_EQ(run.Run(4 + 24 * int32_t(std::size(cases)) + 1),
              "a player in the hit state:\n"
              "HitPlayer target=the target damage=2 knockoff=1.5 fade=0.1 dir=180 by=the shooter name=-1 sprite=-1 "
              "enemy=-1\n"
              "sound=531 priority=12 loop=0 pitch=-1\n"
              "  left: 0 stab\n"
              "an invincible player:\n"
              "  left: 0 stab\n");
}

// While the game is paused the stab stands still and its animation with it,
// so that it lives as many unpaused steps as it would have.
TEST(BulletsIceStick, PausedItStandsStillAndItsAnimationWaits) {
    IceRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) id = framebullet::FireAnimated(run.PlayerIn(0), kStick, 150, 150, Stick(1), 0.45);
        if (frame >= 5 && frame <= 11)
            run.harness.Report(std::to_string(frame) + ": x " + V(id, var::x) + " frame " +
                               R(Get(Find(id), var::image_index)));
        if (frame == 6) SetGlobal(var::paused, 1);
        if (frame == 9) SetGlobal(var::paused, 0);
        if (frame == 40) {
            run.harness.Report(std::string("later: ") + (Find(id) ? "still there" : "gone"));
            SweepAll(c);
        }
    };
    EXPECT_EQ(run.Run(41),
              "5: x 150 frame 0.45\n"
              "6: x 151 frame 0.9\n"
              "7: x 151 frame 1.35\n"
              "8: x 151 frame 1.35\n"
              "9: x 151 frame 1.35\n"
              "10: x 152 frame 1.35\n"
              "11: x 153 frame 1.8\n"
              "later: gone\n");
}

}  // namespace bullets_iceberg_ice_stick
