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

#include "tests/game/BulletFamilySupport.h"

namespace bullets_plasma {

namespace var = game::var;
namespace object = bulletfamily::object;
using bulletfamily::Made;
using bulletfamily::Names;
using bulletfamily::Sweep;
using namespace bulletfamily::shorthand;

constexpr int32_t kPlasma = 465;    // o_bullet_plasma_gun
constexpr int32_t kGround = 466;    // o_bullet_plasma_gun_hit_ground
constexpr int32_t kWallFx = 467;    // o_bullet_plasma_gun_hit_wall
constexpr int32_t kParticle = 468;  // o_bullet_plasma_gun_particle
constexpr int32_t kEnemy = enemytest::kEnemy;
constexpr double kHitSound = 493, kEndSound = 494, kBounceSound = 495;
constexpr double kSparks[] = {5278, 5279};  // the sparks' two sprites
constexpr double kPlasmaGun = 30;           // the weapon's id

using PlasmaRun =
    bulletfamily::BulletRun<game::event::o_bullet_plasma_gun_Step_0, game::event::o_bullet_plasma_gun_particle_Step_0>;

// A value to a thousandth, as the report prints it.
inline std::string R(double v) { return N(std::round(v * 1000) / 1000); }

// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .spread = 4,
            .count = 3,
            .number = 2,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpointsStatic = 0.7,
            .hitpoints = 1.5,
            .sound = kHitSound,
            .environmentSound = kEndSound};
}

inline std::string Bullet(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " + R(Get(b, var::bullet_dir)) + " distance " +
           R(Get(b, var::distance));
}

// The wall and ground effects alive now, each with its place, depth,
// animation speed and angle.
inline std::string Effects() {
    std::string text;
    for (int32_t fx : {kWallFx, kGround})
        for (int32_t id : gameharness::LiveInstances(fx)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(fx == kWallFx ? " wall effect" : " ground effect") + " at " + R(Get(m, var::x)) + " " +
                    R(Get(m, var::y)) + " depth " + V(m, var::depth) + " speed " + V(m, var::delta_image_speed) +
                    " angle " + V(m, var::image_angle);
        }
    return text.empty() ? " no effect" : text;
}

// The plasma gun's irandom_range draws: each noted with the bullet that drew
// it, answered in turn from `answers`, 0 once they are used up; everyone
// else's draws are the engine's.
struct Turns {
    std::vector<double> answers;
    std::vector<std::pair<int32_t, std::string>> calls;
    BuiltinRoutine original = nullptr;
};
inline Turns g_turns;
inline void TurnDraw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!self || self->objectIndex != kPlasma) {
        g_turns.original(result, self, other, argc, args);
        return;
    }
    std::string call;
    for (int k = 0; k < argc; ++k) call += (k ? " " : "") + N(ScriptValue_ToReal(args[k]));
    g_turns.calls.emplace_back(self->id, call);
    result.SetReal(g_turns.answers.empty() ? 0 : g_turns.answers.front());
    if (!g_turns.answers.empty()) g_turns.answers.erase(g_turns.answers.begin());
}
inline void ForceTurns() {
    g_turns = {};
    controllerstep::Replace("irandom_range", TurnDraw, &g_turns.original);
}
// The draws of one bullet so far, in turn, as "[lo hi]".
inline std::string TurnsOf(double id) {
    std::string text;
    for (auto& [by, call] : g_turns.calls)
        if (by == int32_t(id)) text += "[" + call + "]";
    return text.empty() ? "none" : text;
}

// What the shots of a run do, as it happens, told by who does it: every hit
// rule's call, every sound of the gun's three (by the instance that plays
// it), and every object a plasma bullet makes, with its place from the
// bullet's and its depth. A split is named "split 1", "split 2"... as it is
// made.
struct Watch {
    bullettest::BulletRun& run;
    Names names;
    int32_t splits = 0;
    explicit Watch(bullettest::BulletRun& r) : run(r) {
        bulletfamily::WatchHits(run, names, {});
        run.harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int n, ScriptValue** a) {
            auto arg = [n, a](int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
            const double s = arg(0);
            if (s != kHitSound && s != kEndSound && s != kBounceSound) return;
            run.harness.Report((self ? names(self->id) : std::string("?")) + ": sound=" + N(s) +
                               " priority=" + N(arg(1)) + " loop=" + N(arg(2)) + " pitch=" + N(arg(3)));
        });
    }
    // From the run's first frames on: what the bullets make is told.
    void Start() {
        bulletfamily::NoteCreations(run, kPlasma,
                                    {{kGround, "ground effect"}, {kWallFx, "wall effect"}, {kParticle, "spark"},
                                     {kPlasma, "plasma"}},
                                    false);
        bulletfamily::g_creations.tell = [this](const std::string& line) {
            const bulletfamily::Creation& c = bulletfamily::g_creations.made.back();
            if (c.object == kPlasma) names.of[int32_t(c.id)] = "split " + std::to_string(++splits);
            run.harness.Report(names(c.by) + ": " + line);
        };
    }
    // A case's start: nobody named but the shooter.
    void Clear(CInstance* shooter) {
        names.of.clear();
        names.of[shooter->id] = "shooter";
        splits = 0;
    }
};

inline void SweepAll(CInstance* c) {
    Sweep(c, {kPlasma, kParticle, kWallFx, kGround, object::kWall, object::kProp, object::kDoor, object::kStatue,
              object::kBoss, object::kEnemyStatic, kEnemy});
}

// ---------------------------------------------------------------------------
// The Create

// A new plasma shot holds the shot's defaults, then its range's start where
// it was made, no legs yet, hidden, animating at 0.3, no contact, free to
// split and not split yet; it sets no hit flag.
TEST(BulletsPlasma, TheCreateSetsItsValuesInOrderAndStartsTheRangeWhereTheShotIsMade) {
    const bulletfamily::FieldList fields =
        bulletfamily::ShotDefaultsThen({&var::distance, &var::dist_start_x, &var::dist_start_y, &var::dist_bounce,
                                        &var::visible, &var::delta_image_speed, &var::take_hit, &var::can_clone,
                                        &var::clone, &var::hit_once, &var::coll_obj});
    PlasmaRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (auto [x, y] : {std::pair{123.0, 45.0}, {-7.5, 260.25}}) {
            CInstance* b = bullettest::Find(Made(c, kPlasma, x, y, 7));
            run.harness.Report("made at " + N(x) + " " + N(y) + ": " + bulletfamily::Fields(b, fields) +
                               " delta_alarm[11]=" + V(b, var::delta_alarm, 11));
        }
        Sweep(c, {kPlasma});
    };
    std::string expected;
    for (auto [x, y] : {std::pair{"123", "45"}, {"-7.5", "260.25"}})
        expected += std::string("made at ") + x + " " + y +
                    ": pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
                    "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 "
                    "bullet_hitpoints=0 bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 "
                    "first_time=1 distance=0 dist_start_x=" +
                    x + " dist_start_y=" + y +
                    " dist_bounce=0 visible=0 delta_image_speed=0.3 take_hit=0 can_clone=1 clone=0 hit_once=unset "
                    "coll_obj=unset delta_alarm[11]=0\n";
    EXPECT_EQ(run.Run(5), expected);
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
    struct Spawn {
        const char* name;
        double dir;
        std::function<void(CInstance* c, Names& names)> build;
        double turned;  // the direction after the first step
        bool second;    // kept for a second step
    };
    // From the centre of a block to (150, 150).
    auto away = [](double cx, double cy) {
        double d = std::atan2(-(150 - cy), 150 - cx) * 180 / M_PI;
        return d < 0 ? d + 360 : d;
    };
    const Spawn cases[] = {
        {"in the open", 30, [](CInstance*, Names&) {}, 30, false},
        {"inside a wall, off its centre", 30, [](CInstance* c, Names&) { Made(c, object::kWall, 144, 140); },
         away(152, 148), false},
        {"inside a wall, below its centre", 0, [](CInstance* c, Names&) { Made(c, object::kWall, 142, 136); },
         away(150, 144), false},
        {"inside a breakable", 200,
         [](CInstance* c, Names&) { Made(c, object::kProp, 140, 144); },
         away(148, 152), false},
        {"inside an enemy in a wall", 0,
         [](CInstance* c, Names& n) {
             n.of[int32_t(bulletfamily::Enemy(c, 150, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 144, 140);
         },
         away(152, 148), true},
    };
    PlasmaRun run;
    Watch watch(run);
    double id = -1;
    std::string made;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceTurns();
            watch.Start();
            bulletfamily::NotePropEnds();
        }
        int32_t phase = 0;
        const Spawn* k = bulletfamily::CaseAt(frame, cases, phase, 3);
        if (!k) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            watch.Clear(p);
            bulletfamily::g_props.ends.clear();
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, watch.names);
            id = bullettest::Fire(p, kPlasma, 100, 100, Shot(2, 1000, k->dir));
            watch.names.of[int32_t(id)] = "shot";
            // The firing code may move it after its Create: the start follows.
            Set(bullettest::Find(id), var::x, 150);
            Set(bullettest::Find(id), var::y, 150);
        } else if (phase == 1) {
            CInstance* b = bullettest::Find(id);
            std::string props;
            for (const bulletfamily::PropEnd& e : bulletfamily::g_props.ends)
                props += ", a breakable broken toward " + N(e.dir) + " for " + watch.names(e.player);
            run.harness.Report("first step: " + Bullet(id) + " angle " + R(Get(b, var::image_angle)) + " visible " +
                               V(b, var::visible) + " first " + V(b, var::first_time) + " start " +
                               V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " take_hit " +
                               V(b, var::take_hit) + " draws " + TurnsOf(id) + props);
            if (!k->second) SweepAll(c);
        } else {
            SweepAll(c);
        }
    };
    std::string expected;
    for (const Spawn& k : cases) {
        expected += std::string(k.name) + ":\nfirst step: at 150 150 dir " + R(k.turned) + " distance 0 angle " +
                    R(k.turned + 180) + " visible 1 first 0 start 150 150 take_hit 0 draws none";
        if (k.dir == 200) expected += ", a breakable broken toward 200 for shooter";
        expected += "\n";
        // The second step: the enemy is met where the shot was made, hit back
        // against its new direction.
        if (k.second)
            expected += "enemy: sound=493 priority=12 loop=0 pitch=-1\nHitEnemy target=enemy damage=1.5 knockoff=1.6 "
                        "fade=0.1 dir=" +
                        N(double(float(k.turned)) + 180) + " alarm=0 by=shooter\n";
    }
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// Flight in parts

struct PartsCase {
    double speed, dtr;
    std::vector<double> at;  // x after each part
};

// A step flies bullet_speed x dtr in parts of at most 2 pixels (the last one
// the rest, 0 when the distance is a multiple of 2, so its tests repeat where
// the part before left off), and after every part looks for targets, then at
// the walls (there and, clear of them, 2 pixels behind), then at the range.
TEST(BulletsPlasma, AStepFliesBulletSpeedTimesDtrInPartsOfAtMostTwoAndTestsAfterEveryPart) {
    const PartsCase cases[] = {
        {1, 1, {101}}, {2, 1, {102}},           {6, 1, {102, 104, 106, 106}}, {6, 2, {102, 104, 106, 108, 110, 112, 112}},
        {4, 0.5, {102}}, {3, 0.5, {101.5}}, {5.5, 1, {102, 104, 105.5}},      {0, 1, {100}},
    };
    PlasmaRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) bulletfamily::NotePartTests(kPlasma);
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= int32_t(std::size(cases))) return;
        const PartsCase& pc = cases[k];
        if (phase == 0) {
            *run.dtr = 1;
            id = bullettest::Fire(run.PlayerIn(0), kPlasma, 100, 100,
                                  bullettest::Gun{.speed = pc.speed, .distance = 1000});
            bulletfamily::g_parts.ran.clear();
        } else if (phase == 1) {
            run.harness.Report("first step:" + bulletfamily::g_parts.ran);
            *run.dtr = pc.dtr;
            bulletfamily::g_parts.ran.clear();
        } else {
            run.harness.Report("speed " + N(pc.speed) + " dtr " + N(pc.dtr) + ":" + bulletfamily::g_parts.ran +
                               " then " + Bullet(id));
            Sweep(c, {kPlasma});
        }
    };
    std::string expected;
    for (const PartsCase& pc : cases) {
        // The first step looks only at whether it was made in a wall.
        expected += "first step:w\nspeed " + N(pc.speed) + " dtr " + N(pc.dtr) + ":";
        for (double x : pc.at) expected += " " + N(x) + " twwr";
        expected += " then at " + N(pc.at.back()) + " 100 dir 0 distance " + N(pc.at.back() - 100) + "\n";
    }
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the shot flies into from (150, 150) along 0 degrees with the plasma
// gun's draws all 0: things placed on its line; what the case reports is what
// its instances show once the shot is done. The shot's mask reaches 2 pixels
// ahead: a wall block from x 152 is met in the first part.
using bulletfamily::Shows;
struct Scene {
    std::string name;
    double speed, range;
    std::function<void(CInstance* c, Names& names, Shows& shows)> build;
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
    auto lives = [](double id, const VariableRefEntry& v) {
        return [id, &v] { return std::string(v.name) + " " + V(id, v); };
    };
    auto enemyBeforeWall = [](double enemyLives, double invincible) {
        return [enemyLives, invincible](CInstance* c, Names& n, Shows&) {
            n.of[int32_t(bulletfamily::Enemy(c, 152, 150, enemyLives, invincible))] = "enemy";
            Made(c, object::kWall, 154, 142);
        };
    };
    auto door = [](double canUnhide) {
        return [canUnhide](CInstance* c, Names&, Shows& s) {
            const double d = bulletfamily::Door(c, 154, 142, canUnhide, 1);
            s.push_back([d] { return "door hidden " + V(d, var::hidden); });
        };
    };
    auto rangeEnd = [&](const std::string& x) {
        return sparks("shot", "4.000 0.000").insert(0, "shot: made ground effect ahead 4.000 0.000 depth -154.000\n") +
               env + "shot gone; ground effect at " + x + " 150 depth -154 speed 0.3 angle 0\n";
    };
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 156, 153, 5, 0))] = "enemy";
             Made(c, object::kWall, 154, 142);
         },
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\nshot gone; no "
               "effect\n"},
        {"an enemy and a static enemy in one part", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 3, 0))] = "static";
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0))] = "enemy";
         },
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\nshot gone; no "
               "effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Boss(c, 154, 142, 3, 1))] = "boss";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 156, 150, 3, 0))] = "enemy";
             Made(c, object::kWall, 154, 142);
         },
         hit + "HitStaticEnemy target=enemy damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200,
         [&](CInstance* c, Names& n, Shows& s) {
             const double b = bulletfamily::Boss(c, 154, 142, 3, 1);
             n.of[int32_t(b)] = "boss";
             Made(c, object::kWall, 154, 142);
             s.push_back(lives(b, var::boss_lives));
         },
         "HitBoss target=boss damage=1.5 by=shooter\nshot: sound=493 priority=12 loop=0 pitch=-1\nshot gone; no "
         "effect\nboss_lives 1.5\n"},
        {"a boss that cannot be hurt now, before a wall", 10, 200,
         [&](CInstance* c, Names& n, Shows& s) {
             const double b = bulletfamily::Boss(c, 154, 142, 3, 0);
             Set(bullettest::Find(b), var::depth, 37);
             n.of[int32_t(b)] = "boss";
             Made(c, object::kWall, 154, 142);
             s.push_back(lives(b, var::boss_lives));
         },
         "shot: made wall effect ahead 3.000 0.000 depth 36.000\n" + sparks("shot", "4.000 0.000") + env +
             "shot gone; wall effect at 155 150 depth 36 speed 0.5 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             const double b = bulletfamily::Boss(c, 154, 142, 0, 1);
             Set(bullettest::Find(b), var::depth, -20);
             n.of[int32_t(b)] = "boss";
         },
         "shot: made wall effect ahead 3.000 0.000 depth -21.000\n" + sparks("shot", "4.000 0.000") + env +
             "shot gone; wall effect at 155 150 depth -21 speed 0.5 angle 180\n"},
        {"a wall", 10, 200, [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 154, 142); }, bounce + back},
        {"a dead enemy before a wall", 10, 200, enemyBeforeWall(0, 0), bounce + back},
        {"an invincible enemy before a wall", 10, 200, enemyBeforeWall(5, 1), bounce + back},
        {"a wall and the range in one part", 10, 2,
         [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 154, 142); },
         // The range is spent at the bounce: the ground effect and the sparks
         // go ahead along the new direction.
         bounce + "shot: made ground effect ahead -4.000 0.000 depth -154.000\n" + sparks("shot", "-4.000 0.000") +
             env + "shot gone; split 1 at 152 150 dir 180 distance 0; ground effect at 148 150 depth -154 speed 0.3 "
                   "angle 0\n"},
        {"the range reached exactly", 4, 4, [](CInstance*, Names&, Shows&) {}, rangeEnd("158")},
        {"the range passed by less than the epsilon", 4, 4.000005, [](CInstance*, Names&, Shows&) {}, rangeEnd("158")},
        {"the range not reached by more than the epsilon", 4, 4.0001, [](CInstance*, Names&, Shows&) {},
         rangeEnd("160")},
        {"the nearest enemy off the line, a farther one on it", 4, 5,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0, {20, 30, -6, 6}))] = "near";
             n.of[int32_t(bulletfamily::Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
         },
         rangeEnd("160")},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 0, 0))] = "near";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 164, 150, 3, 0, {-14, 14, -6, 6}))] = "far";
         },
         rangeEnd("160")},
        {"a breakable", 10, 200,
         [](CInstance* c, Names& n, Shows& s) {
             const double prop = Made(c, object::kProp, 154, 142);
             s.push_back([prop, &n] {
                 std::string text = std::string("breakable ") + (bullettest::Find(prop) ? "stands" : "gone");
                 for (const bulletfamily::PropEnd& e : bulletfamily::g_props.ends)
                     text += ", destroyed toward " + N(e.dir) + " for " + n(e.player);
                 return text;
             });
         },
         // Broken before the split is made, it does not turn the split, which
         // flies on the way the shot came in.
         bounce + "shot at 134 150 dir 180 distance 20; split 1 at 152 150 dir 0 distance 0; no effect\n"
                  "breakable gone, destroyed toward 0 for shooter\n"},
        {"a hidden door that may show", 10, 200, door(1), bounce + back + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, door(0), bounce + back + "door hidden 1\n"},
    };
    // The statue, met flying right: world, with_ghost, ghost_away -> released?
    struct StatueCase {
        double world, withGhost, ghostAway;
        bool released;
    };
    const StatueCase statues[] = {{1, 1, 0, true}, {1, 1, 1, false}, {1, 0, 0, false}, {2, 1, 0, false}};
    for (const StatueCase& st : statues)
        scenes.push_back({"a statue in world " + N(st.world) + " with_ghost " + N(st.withGhost) + " ghost_away " +
                              N(st.ghostAway),
                          10, 200,
                          [st](CInstance* c, Names&, Shows& shows) {
                              SetGlobal(var::world_number, st.world);
                              const double sid = bulletfamily::Statue(c, 154, 142, st.withGhost, st.ghostAway);
                              shows.push_back([sid] {
                                  return "statue release_ghost " + V(sid, var::release_ghost) + " first_dir " +
                                         V(sid, var::first_dir);
                              });
                          },
                          bounce + back + "statue release_ghost " + (st.released ? "1 first_dir 180" : "0 first_dir -1") +
                              "\n"});

    PlasmaRun run;
    Watch watch(run);
    bulletfamily::Stage stage;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceTurns();
            watch.Start();
            bulletfamily::NotePropEnds();
        }
        int32_t phase = 0;
        const Scene* scene = bulletfamily::CaseAt(frame, scenes, phase);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run, c, *scene);
            watch.Clear(run.PlayerIn(0));
            for (auto& [who, name] : stage.names.of) watch.names.of[who] = name;
            bulletfamily::g_props.ends.clear();
            id = bullettest::Fire(run.PlayerIn(0), kPlasma, 150, 150, Shot(scene->speed, scene->range));
            watch.names.of[int32_t(id)] = "shot";
        } else if (phase == 3) {
            std::string text = "shot " + Bullet(id) + ";";
            for (int32_t b : gameharness::LiveInstances(kPlasma))
                if (b != int32_t(id)) text += " " + watch.names(b) + " " + Bullet(b) + ";";
            run.harness.Report(text + Effects());
            for (auto& show : stage.shows) run.harness.Report(show());
            SweepAll(c);
        }
    };
    std::string expected;
    for (const Scene& s : scenes) expected += s.name + ":\n" + s.expected;
    EXPECT_EQ(run.Run(4 + 4 * int32_t(scenes.size())), expected);
}

}  // namespace bullets_plasma
