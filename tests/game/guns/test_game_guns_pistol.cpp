// Bullets: pistol. The pistol bullet's set-up on its first step (the fan of a
// shot), its flight in parts, the order of its tests, its marks and sounds,
// tournament hits and the pause; the scattered pistol_spec2 bullet; and a
// real player's shots flying and hitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_pistol {

namespace var = game::var;
namespace builtin = game::builtin;
using playerstatestest::N;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kPistolBullet = game::object::o_bullet_pistol;
constexpr int32_t kGroundMark = game::object::o_bullet_pistol_ground;
constexpr int32_t kWallMark = game::object::o_bullet_pistol_wall;
constexpr int32_t kSpec2Bullet = game::object::o_bullet_pistol_spec2;
constexpr int32_t kWall = game::object::o_dungeon_wall_00;          // 16 x 16 right and down of its origin
constexpr int32_t kProp = game::object::o_dungeon_wood;          // a destructible, 16 x 16 right and down of its origin
constexpr int32_t kDoor = game::object::o_door;          // 16 x 16 right and down of its origin
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
// Bosses, statues and doors get this sprite as mask_index, so their collision area is the same 16
// x 16 square a wall has. Placed at (152, 142) such a square spans y 142 to 158, which puts the
// flight line y = 150 through its middle.
constexpr double kSquare = game::sprite::s_dungeon_wall_00;        // a mask for the maskless objects
// These print as 423 and 424 in the reports below, so a "sound 423" line means a target was hit
// and a "sound 424" line means a wall or the end of the range.
constexpr double kHitSound = game::sound::snd_pistol_hit, kWallSound = game::sound::snd_pistol_wall;

// An unset variable is told apart before any conversion to a number. That lets a report say that
// an array element does not exist yet, instead of showing it as some number. The default element
// reads the variable itself rather than an array entry.
inline std::string V(CInstance* i, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(i, v.slot, *value, element);
    if (value->Kind() == kKindUnset) return "unset";
    return N(value.Real());
}
// A displacement to a thousandth of a pixel (the runtime's angles are not
// quite the library's).
inline std::string Moved(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(d) < 0.0005 ? 0.0 : d);
    return text;
}
// The creator is passed as both self and other of the call. The result is the new instance's id as
// a number, so callers look the instance up again with Find before setting its fields.
inline double Made(CInstance* creator, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(creator, creator, builtin::instance_create_depth, x, y, depth, object);
}

// Names for the instances of a case, so that reports read by role.
struct Names {
    std::map<int32_t, std::string> of;
    double back = 0;  // the direction a hit should point, where a case needs one
    // An id with no name falls back to its number, so an unexpected instance shows up in the
    // report and fails the comparison instead of being hidden.
    std::string operator()(double id) const {
        auto it = of.find(int32_t(id));
        return it != of.end() ? it->second : N(id);
    }
};

// Notes every hit and every bullet sound as a report line: the hit rows'
// arguments (instances by name) and PlaySound's for the guns' two sounds.
inline void WatchHits(bullettest::BulletRun& run, Names& names) {
    // The list ids gives the argument positions that hold instances; those go through names, while
    // the others print as numbers. The whole argument list is written out, so an extra or missing
    // argument also changes the line.
    auto arguments = [&names](const char* row, int argc, ScriptValue** args, std::initializer_list<int> ids) {
        std::string line = row;
        for (int k = 0; k < argc; ++k) {
            const double v = ScriptValue_ToReal(*args[k]);
            bool named = false;
            for (int i : ids) named = named || i == k;
            line += " " + (named ? names(v) : N(v));
        }
        return line;
    };
    // The rows do not agree on where the shooter stands: position 6 here, 5 for HitStaticEnemy and
    // HitPlayer, 2 for HitBoss. The target is at position 0 in all four.
    run.harness.WatchScript(game::row::HitEnemy, [&run, arguments](CInstance*, CInstance*, int argc, ScriptValue** a) {
        run.harness.Report(arguments("HitEnemy", argc, a, {0, 6}));
    });
    run.harness.WatchScript(game::row::HitStaticEnemy,
                            [&run, arguments](CInstance*, CInstance*, int argc, ScriptValue** a) {
                                run.harness.Report(arguments("HitStaticEnemy", argc, a, {0, 5}));
                            });
    run.harness.WatchScript(game::row::HitBoss, [&run, arguments](CInstance*, CInstance*, int argc, ScriptValue** a) {
        run.harness.Report(arguments("HitBoss", argc, a, {0, 2}));
    });
    run.harness.WatchScript(game::row::HitPlayer, [&run, arguments](CInstance*, CInstance*, int argc, ScriptValue** a) {
        run.harness.Report(arguments("HitPlayer", argc, a, {0, 5}));
    });
    run.harness.WatchScript(game::row::PlaySound, [&run, arguments](CInstance*, CInstance*, int argc, ScriptValue** a) {
        // A call without arguments gives -1, which matches neither gun sound. Sounds of other
        // kinds are dropped, so that players, enemies and doors cannot add lines to a bullet's
        // report.
        const double s = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (s == kHitSound || s == kWallSound) run.harness.Report(arguments("sound", argc, a, {}));
    });
}

// The marks alive now, each with its place, depth and animation speed.
inline std::string Marks() {
    std::string text;
    for (int32_t object : {kWallMark, kGroundMark})
        for (int32_t id : gameharness::LiveInstances(object)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(object == kWallMark ? " wall mark" : " ground mark") + " at " + V(m, var::x) + " " +
                    V(m, var::y) + " depth " + V(m, var::depth) + " speed " + V(m, var::delta_image_speed);
        }
    return text.empty() ? " no mark" : text;
}
inline std::string Bullet(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + V(b, var::x) + " " + V(b, var::y) + " distance " + V(b, var::distance);
}
// Given an object index, instance_destroy removes all instances of that object. The call therefore
// always has one argument, which is how NotedDestroy tells a sweep from a prop that destroys
// itself.
inline void Sweep(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
}

// ---------------------------------------------------------------------------
// The Create

// Both bullets start with the player-bullet defaults, the start point where
// they were made, hidden, unpaused, with no parts yet.
TEST(BulletsPistol, BothBulletsCreateWithThePlayerBulletDefaults) {
    // The order here is the order of the numbers in the defaults string below: twelve zeros up to
    // bullet_hitpoints_static, -1 for the two sounds, 1 for first_time, four zeros, the start
    // point 123 45, and 0 for visible. Adding a field means adding its number at the same place.
    const VariableRefEntry* fields[] = {&var::pause_started,
                                        &var::bullet_id,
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
                                        &var::first_time,
                                        &var::angle_gap,
                                        &var::angle_half,
                                        &var::half_dir,
                                        &var::distance,
                                        &var::dist_start_x,
                                        &var::dist_start_y,
                                        &var::visible};
    bullettest::BulletRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (int32_t object : {kPistolBullet, kSpec2Bullet}) {
            CInstance* b = bullettest::Find(Made(c, object, 123, 45));
            std::string line = std::to_string(object) + ":";
            for (const VariableRefEntry* v : fields) line += " " + V(b, *v);
            // Element 0 of the parts array is read on its own, because the expected answer is that
            // it has not been written at all, not that it holds zero.
            run.harness.Report(line + " parts " + V(b, var::bullet_spd_part, 0));
        }
        Sweep(c, {kPistolBullet, kSpec2Bullet});
    };
    // Both kinds must give the same text. The object indices 452 and 455 are written out as
    // literals in the comparison, so a shift in the object numbering fails here too.
    const std::string defaults = " 0 0 0 0 0 0 0 0 0 0 0 0 -1 -1 1 0 0 0 0 123 45 0 parts unset\n";
    EXPECT_EQ(run.Run(5), "452:" + defaults + "455:" + defaults);
}

// ---------------------------------------------------------------------------
// The first step

struct FanCase {
    double count, spread, number;
    double dir;  // after the first step
};

// A new bullet is hidden; its first step takes its start again where the
// firing code left it, fans the shot's bullets on whole degrees, turns it
// and shows it without moving it; it moves from its second step on.
TEST(BulletsPistol, TheFirstStepFansTheShotShowsTheBulletAndMovesNothing) {
    const FanCase cases[] = {
        {1, 0, 1, 30},  {1, 20, 1, 30},                  // one bullet: no spread
        {2, 6, 1, 27},  {2, 6, 2, 33},                   // the double pistol: -3, +3
        {3, 20, 1, 20}, {3, 20, 2, 30}, {3, 20, 3, 40},  // the shotgun: -10, 0, +10
        {2, 15, 1, 22}, {2, 15, 2, 37},                  // halves to even: -8, +7
    };
    bullettest::BulletRun run;
    std::vector<double> ids;
    // The hook runs ahead of the frame's step. Bullets fired at frame 4 take their first step in
    // that same frame, so frame 5 shows the result of step one and frame 6 that of step two.
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            for (const FanCase& k : cases) {
                bullettest::Gun g;
                g.dir = 30;
                g.count = k.count;
                g.spread = k.spread;
                g.number = k.number;
                g.speed = 3;
                g.distance = 1000;
                const double id = bullettest::Fire(p, kPistolBullet, 100, 100, g);
                CInstance* b = bullettest::Find(id);
                // The firing code may move it after its Create: the start follows.
                Set(b, var::x, 120);
                Set(b, var::y, 200);
                // The start still reads 100 100 here although the bullet now stands at (120, 200):
                // Create stored it, and only the first step takes it again. The later lines expect
                // 120 200.
                run.harness.Report("new: visible " + V(b, var::visible) + " first " + V(b, var::first_time) +
                                   " start " + V(b, var::dist_start_x) + " " + V(b, var::dist_start_y));
                ids.push_back(id);
            }
        }
        if (frame == 5 || frame == 6) {
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " gap " + V(b, var::angle_gap) + " half " +
                                   V(b, var::angle_half) + " visible " + V(b, var::visible) + " first " +
                                   V(b, var::first_time) + " start " + V(b, var::dist_start_x) + " " +
                                   V(b, var::dist_start_y) + " moved " + Moved(Get(b, var::x) - 120) + " " +
                                   Moved(Get(b, var::y) - 200) + " depth " + V(b, var::depth));
            }
            if (frame == 6) Sweep(c, {kPistolBullet});
        }
    };
    std::string expected;
    for (size_t k = 0; k < std::size(cases); ++k) expected += "new: visible 0 first 1 start 100 100\n";
    for (int step : {1, 2})
        for (const FanCase& k : cases) {
            const bool fan = k.count > 1;
            // Rounding is half to even under the default rounding mode: 7.5 becomes 8. The count
            // must be above 1 before dividing, since a single bullet would divide by zero.
            const double gap = fan ? std::nearbyint(k.spread / (k.count - 1)) : 0;
            const double half = fan ? std::nearbyint(k.spread / 2) : 0;
            // Movement appears only in the second step, 3 pixels along the direction. The sine is
            // negated below because y grows down the screen: at direction 30 the bullet moves by
            // 2.598 and -1.500.
            const double dx = step == 1 ? 0 : 3 * std::cos(k.dir * M_PI / 180);
            const double dy = step == 1 ? 0 : -3 * std::sin(k.dir * M_PI / 180);
            // The picture is turned half round from the flight, so angle is dir + 180 and is not
            // wrapped. The depth stays -204 in both steps, even though the second one changes y,
            // because it is taken from y = 200 before the bullet moves.
            expected += std::to_string(step) + ": dir " + N(k.dir) + " angle " + N(k.dir + 180) + " gap " + N(gap) +
                        " half " + N(half) + " visible 1 first 0 start 120 200 moved " + Moved(dx) + " " + Moved(dy) +
                        " depth -204\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// ---------------------------------------------------------------------------
// Flight in parts

struct PartsCase {
    double speed, dtr;
    std::vector<double> at;  // x after each part
};

// The step's distance is bullet_speed x dtr, cut in parts of at most 2
// pixels; the walls and props are looked at after every part.
inline std::vector<double> g_tested;
inline BuiltinRoutine g_placeMeeting = nullptr;
// Sits in front of place_meeting and notes the bullet's x, then hands the call on unchanged, so
// collisions keep their real answers. Filtering on one object argument, 403, gives one entry per
// part even when a part also asks about other objects.
inline void NotedPlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kPistolBullet && argc == 3 && ScriptValue_ToReal(args[2]) == 403)
        g_tested.push_back(Get(self, var::x));
    g_placeMeeting(result, self, other, argc, args);
}

TEST(BulletsPistol, AStepFliesBulletSpeedTimesDtrInPartsOfAtMostTwoAndTestsAfterEach) {
    const PartsCase cases[] = {
        {1, 1, {101}},           {2, 1, {102}},
        {5, 1, {102, 104, 105}}, {2.5, 2, {102, 104, 105}},
        {3, 0.5, {101.5}},       {1.5, 3, {102, 104, 104.5}},
    };
    bullettest::BulletRun run;
    // The cases write the time factor through run.dtr, so it has to be set both for the set-up
    // step, where it is 1, and for the measured step, where it takes the case's value.
    run.AtRunDtr(game::event::o_bullet_pistol_Step_0);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // The replacement has to be in place, with the former routine stored in g_placeMeeting,
        // before the first bullet flies, because the wrapper calls through that pointer.
        if (frame == 4) controllerstep::Replace("place_meeting", NotedPlaceMeeting, &g_placeMeeting);
        // Three frames a case: fire, fly one measured step, report. Frame 10 gives k = 2 and phase
        // 0. Integer division truncates toward zero, so frames 1 to 3 would also give k = 0; the
        // test on frame < 4 below keeps them out.
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= int32_t(std::size(cases))) return;
        const PartsCase& pc = cases[k];
        if (phase == 0) {
            *run.dtr = 1;
            bullettest::Gun g;
            g.speed = pc.speed;
            // The range is far beyond any distance flown here, so it cannot cut a step short and
            // hide a part.
            g.distance = 1000;
            id = bullettest::Fire(run.PlayerIn(0), kPistolBullet, 100, 100, g);
        } else if (phase == 1) {
            *run.dtr = pc.dtr;
            g_tested.clear();
        } else {
            std::string line = "speed " + N(pc.speed) + " dtr " + N(pc.dtr) + ":";
            for (double x : g_tested) line += " " + N(x);
            run.harness.Report(line + " then " + Bullet(id));
            Sweep(c, {kPistolBullet});
        }
    };
    std::string expected;
    // The expected distance is the last x less the start at 100. For speed 1.5 and dtr 3 the step
    // is 4.5 pixels: parts of 2, 2 and 0.5, so x runs 102, 104, 104.5.
    for (const PartsCase& pc : cases) {
        expected += "speed " + N(pc.speed) + " dtr " + N(pc.dtr) + ":";
        for (double x : pc.at) expected += " " + N(x);
        expected += " then at " + N(pc.at.back()) + " 100 distance " + N(pc.at.back() - 100) + "\n";
    }
    // The run goes one frame past the last case's report. That frame has k equal to the number of
    // cases, so the bounds check in the hook is needed as well as the one for early frames.
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// What a bullet meets, in order

// A scene the bullet flies into: things placed on its line; what the case
// reports is what the scene's instances show once the bullet is done.
struct Scene {
    const char* name;
    double speed, range;
    std::function<void(CInstance* c, Names& names, std::vector<std::function<std::string()>>& shows)> build;
    std::string expected;
};

// The bullet starts at (150, 150) flying along +x; each scene is given four
// frames: made and set up, two steps of flight, then the report.
inline double Enemy(CInstance* c, double x, double y, double lives, double invincible, double x1 = -6, double x2 = 6,
                    double y1 = -6, double y2 = 6) {
    const double id = enemytest::Make(c, 0, x, y);
    CInstance* e = enemytest::Find(id);
    enemytest::HoldStill(e);
    // The enemy's step takes its box from the facing it has.
    for (const VariableRefEntry* v : {&var::x1, &var::x1_left, &var::x1_right}) Set(e, *v, x1);
    for (const VariableRefEntry* v : {&var::x2, &var::x2_left, &var::x2_right}) Set(e, *v, x2);
    // The vertical bounds have no left and right versions here, so they are set once, unlike x1
    // and x2 above.
    Set(e, var::y1, y1);
    Set(e, var::y2, y2);
    Set(e, var::enemy_lives, lives);
    Set(e, var::invincible, invincible);
    return id;
}
// The mask must be set before the bullet flies, or the object would be tested with whatever
// collision area its own kind has.
inline double Masked(CInstance* c, int32_t object, double x, double y) {
    const double id = Made(c, object, x, y);
    Set(bullettest::Find(id), var::mask_index, kSquare);
    return id;
}

inline std::vector<double> g_destroyedProps;  // destruct_dir, destruct_player, as each prop was destroyed
inline BuiltinRoutine g_instanceDestroy = nullptr;
// Only a prop that destroys itself, with no argument, is noted; a sweep passes an object index and
// is ignored. The fields are read before the call goes on, while the prop still exists.
inline void NotedDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kProp && argc == 0) {
        g_destroyedProps.push_back(Get(self, var::destruct_dir));
        g_destroyedProps.push_back(Get(self, var::destruct_player));
    }
    g_instanceDestroy(result, self, other, argc, args);
}

TEST(BulletsPistol, EachPartTestsTargetsThenLevelObjectsThenRangeAndTheFirstThatHoldsEndsTheBullet) {
    using Shows = std::vector<std::function<std::string()>>;
    const std::string shooter = "the shooter";
    // A speed of 10 would carry the bullet to 160 in one step, yet the mark is at 152, where the
    // first 2-pixel part ends. The mark therefore stands where the bullet met the thing, not at
    // the end of the step.
    const std::string wallMarkAt152 = " wall mark at 152 150 depth -998 speed 0.5";
    const std::string wallSound = "sound 424 12 0 -1\n";
    const std::string hitSound = "sound 423 12 0 -1\n";
    // Together the scenes fix the order of tests. With range 1 the first part already flies 2
    // pixels, yet a wall there still gets a wall mark: the wall comes before the range. With speed
    // 4 and range 4 the bullet lives on at distance 4 and ends at 156 with distance 6, so the
    // range must be exceeded, not just reached.
    const Scene scenes[] = {
        {"enemy and wall in one part", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             // At x = 152 the bullet is inside the enemy's box and the wall at once. The report
             // has the enemy's hit, but neither wall sound nor mark, so the target is tested first
             // and ends the bullet alone.
             n.of[int32_t(Enemy(c, 152, 150, 5, 0))] = "enemy";
             Made(c, kWall, 152, 142);
         },
         hitSound + "HitEnemy enemy 1 1.6 0.1 180 0 " + shooter + "\nbullet gone; no mark\n"},
        {"a wall past the range", 10, 1, [](CInstance* c, Names&, Shows&) { Made(c, kWall, 152, 142); },
         wallSound + "bullet gone;" + wallMarkAt152 + "\n"},
        {"the range reached exactly", 4, 4, [](CInstance*, Names&, Shows&) {},
         "after one step at 154 150 distance 4\nsound 424 12 0 -1\nbullet gone; ground mark at 156 150 depth -154 "
         "speed 0.3\n"},
        {"a dead enemy before a wall", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             // With no lives left the enemy is no target. The bullet stays in flight within the
             // same part, goes on to the wall test and ends there.
             n.of[int32_t(Enemy(c, 152, 150, 0, 0))] = "enemy";
             Made(c, kWall, 152, 142);
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\n"},
        {"an invincible enemy before a wall", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             // The enemy still has 5 lives; only the invincible flag differs from the first scene.
             // It neither takes the hit nor stops the bullet.
             n.of[int32_t(Enemy(c, 152, 150, 5, 1))] = "enemy";
             Made(c, kWall, 152, 142);
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\n"},
        {"the nearest enemy's box off the line", 4, 5,
         [](CInstance* c, Names& n, Shows&) {
             // The nearer enemy's box lies at x 172 to 182, out of reach. The farther one's covers
             // 150 to 178, around the whole flight from 150 to 156, and still is not hit. Only the
             // enemy whose position is nearest is considered, so its miss is not followed by a try
             // at the next.
             n.of[int32_t(Enemy(c, 152, 150, 5, 0, 20, 30))] = "near";
             n.of[int32_t(Enemy(c, 164, 150, 5, 0, -14, 14))] = "far";
         },
         "after one step at 154 150 distance 4\nsound 424 12 0 -1\nbullet gone; ground mark at 156 150 depth -154 "
         "speed 0.3\n"},
        {"a static enemy", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             // The object is made directly rather than through Enemy, so its box, lives and
             // vulnerability are all set by hand. The box starts at x 150, and the hit row carries
             // no knock-back values, unlike HitEnemy.
             const double id = Made(c, kEnemyStatic, 156, 150);
             CInstance* e = bullettest::Find(id);
             for (auto [v, value] : {std::pair{&var::x1, -6.0},
                                     {&var::y1, -6.0},
                                     {&var::x2, 6.0},
                                     {&var::y2, 6.0},
                                     {&var::enemy_lives, 3.0},
                                     {&var::invincible, 0.0}})
                 Set(e, *v, value);
             n.of[int32_t(id)] = "static";
         },
         hitSound + "HitStaticEnemy static 1 1 180 0 " + shooter + "\nbullet gone; no mark\n"},
        {"a boss that can be hurt", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             // The boss's square spans x 150 to 166, so the bullet is already inside it when
             // fired. The hit still waits for the first flying part, since the set-up step tests
             // nothing. Here the hit is reported before the sound, the other way round from
             // enemies.
             const double id = Masked(c, kBoss, 150, 142);
             Set(bullettest::Find(id), var::boss_lives, 3);
             Set(bullettest::Find(id), var::can_take_damage, 1);
             n.of[int32_t(id)] = "boss";
         },
         "HitBoss boss 1 " + shooter + "\n" + hitSound + "bullet gone; no mark\n"},
        {"a boss that cannot be hurt", 10, 200,
         [](CInstance* c, Names& n, Shows& shows) {
             // No wall stands in this scene, yet the bullet ends with the wall's sound and mark. A
             // boss that cannot be hurt still blocks the bullet like a level object, and its lives
             // stay at 3.
             const double id = Masked(c, kBoss, 150, 142);
             Set(bullettest::Find(id), var::boss_lives, 3);
             Set(bullettest::Find(id), var::can_take_damage, 0);
             n.of[int32_t(id)] = "boss";
             shows.push_back([id] { return "boss lives " + V(bullettest::Find(id), var::boss_lives); });
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\nboss lives 3\n"},
        {"a boss out of lives", 10, 200,
         [](CInstance* c, Names& n, Shows&) {
             // Running out of lives has the same effect as not taking damage: no HitBoss, but the
             // bullet still stops on the boss and marks it as a wall.
             const double id = Masked(c, kBoss, 150, 142);
             Set(bullettest::Find(id), var::boss_lives, 0);
             Set(bullettest::Find(id), var::can_take_damage, 1);
             n.of[int32_t(id)] = "boss";
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\n"},
        {"a prop", 10, 200,
         [](CInstance* c, Names&, Shows& shows) {
             // The prop spans x 151 to 167, so the part ending at 152 meets it. It leaves the
             // usual wall mark and is destroyed as well.
             const double id = Made(c, kProp, 151, 142);
             // The record is shared by the whole run, so it is emptied before this prop can add
             // its pair of values.
             g_destroyedProps.clear();
             shows.push_back([id, c] {
                 std::string text = std::string("prop ") + (bullettest::Find(id) ? "stands" : "destroyed");
                 // The pair prints as direction, then player. The direction expected is 0, the way
                 // the bullet flies, not the 180 that hits on enemies carry.
                 for (double v : g_destroyedProps)
                     text += " " + (v == Get(c, var::player0_id) ? std::string("the shooter") : N(v));
                 return text;
             });
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\nprop destroyed 0 the shooter\n"},
        {"a hidden door that may show", 10, 200,
         [](CInstance* c, Names&, Shows& shows) {
             // The bullet clears hidden only on a door whose can_unhide is set. It ends on the
             // door with a wall mark either way, as the next scene shows.
             const double id = playertest::MakeDoor(c, 152, 142);
             Set(bullettest::Find(id), var::mask_index, kSquare);  // its kind's picture is wider
             Set(bullettest::Find(id), var::can_unhide, 1);
             Set(bullettest::Find(id), var::hidden, 1);
             shows.push_back([id] { return "door hidden " + V(bullettest::Find(id), var::hidden); });
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\ndoor hidden 0\n"},
        {"a hidden door that may not show", 10, 200,
         [](CInstance* c, Names&, Shows& shows) {
             // Identical to the scene before except for can_unhide, so the remaining "hidden 1"
             // can only come from that flag. The door still stops the bullet while hidden.
             const double id = playertest::MakeDoor(c, 152, 142);
             Set(bullettest::Find(id), var::mask_index, kSquare);  // its kind's picture is wider
             Set(bullettest::Find(id), var::can_unhide, 0);
             Set(bullettest::Find(id), var::hidden, 1);
             shows.push_back([id] { return "door hidden " + V(bullettest::Find(id), var::hidden); });
         },
         wallSound + "bullet gone;" + wallMarkAt152 + "\ndoor hidden 1\n"},
    };
    // The statue's ghost: world, with_ghost, ghost_away -> released?
    struct StatueCase {
        double world, withGhost, ghostAway;
        bool released;
    };
    // The first row meets all the conditions and each later row breaks just one: the ghost is
    // away, the statue has none, or the world is not 1. A statue in any of these states still
    // stops the bullet and takes the wall mark.
    const StatueCase statues[] = {{1, 1, 0, true}, {1, 1, 1, false}, {1, 0, 0, false}, {2, 1, 0, false}};

    bullettest::BulletRun run;
    Names names;
    WatchHits(run, names);
    Shows shows;
    double id = -1;
    const int32_t total = int32_t(std::size(scenes) + std::size(statues));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) controllerstep::Replace("instance_destroy", NotedDestroy, &g_instanceDestroy);
        // Four frames a case: build and fire, which includes the set-up step; fly one step; look
        // at the bullet if it is still alive; report and sweep. The statue cases follow the
        // scenes, so k less the number of scenes indexes them.
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const bool statue = k >= int32_t(std::size(scenes));
        const Scene* scene = statue ? nullptr : &scenes[k];
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            // Names and shows belong to one case. Left in place, an old show would look up
            // instances that have been swept away since.
            names.of.clear();
            shows.clear();
            names.of[p->id] = "the shooter";
            // Each case sets the world again, because the statue cases depend on it and change it.
            SetGlobal(var::world_number, 3);
            if (statue) {
                const StatueCase& s = statues[size_t(k) - std::size(scenes)];
                SetGlobal(var::world_number, s.world);
                const double st = Masked(c, kStatue, 152, 142);
                CInstance* si = bullettest::Find(st);
                Set(si, var::with_ghost, s.withGhost);
                Set(si, var::alarm_ended, 0);  // cooling: the request waits to be read
                Set(si, var::ghost_away, s.ghostAway);
                Set(si, var::release_ghost, 0);
                // A direction of -1 cannot come from the shot, so reading 180 afterwards proves
                // that the bullet wrote it: back toward where the shot came from.
                Set(si, var::first_dir, -1);
                shows.push_back([st] {
                    CInstance* i = bullettest::Find(st);
                    return "statue release " + V(i, var::release_ghost) + " first_dir " + V(i, var::first_dir);
                });
            } else {
                scene->build(c, names, shows);
            }
            // The heading is reported before the bullet is fired, so sounds and hits noted during
            // the following steps land under the right case.
            run.harness.Report(statue ? "statue:" : std::string(scene->name) + ":");
            bullettest::Gun g;
            g.speed = statue ? 10 : scene->speed;
            g.distance = statue ? 200 : scene->range;
            g.knockoff = 1.6;
            g.knockoffFade = 0.1;
            g.sound = kHitSound;
            g.environmentSound = kWallSound;
            // Fired after the scene is built, so everything is in place before the bullet's first
            // step.
            id = bullettest::Fire(p, kPistolBullet, 150, 150, g);
        } else if (phase == 2) {
            // Present only for bullets that survive their first flying step, which is why just the
            // scenes with speed 4 expect an "after one step" line.
            if (bullettest::Find(id)) run.harness.Report("after one step " + Bullet(id));
        } else if (phase == 3) {
            run.harness.Report("bullet " + Bullet(id) + ";" + Marks());
            for (auto& show : shows) run.harness.Report(show());
            // All cases share the line from (150, 150), so anything left standing would stop the
            // next bullet. An object kind newly used in a scene has to be added to this list.
            Sweep(c, {kPistolBullet, kWallMark, kGroundMark, kWall, kProp, kDoor, kStatue, kBoss, kEnemyStatic,
                      enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Scene& s : scenes) expected += std::string(s.name) + ":\n" + s.expected;
    for (const StatueCase& s : statues)
        expected += "statue:\n" + wallSound + "bullet gone;" + wallMarkAt152 + "\nstatue release " +
                    (s.released ? "1 first_dir 180" : "0 first_dir -1") + "\n";
    EXPECT_EQ(run.Run(4 + 4 * total), expected);
}

// ---------------------------------------------------------------------------
// Tournament

struct DuelCase {
    const char* name;
    double targetX, targetY, state, invincible;
    bool shooterOnTheLine, enemyOnTheLine;
    bool hit;
};

// In a tournament the bullet hurts only a player in the move state who is
// not invincible, and nobody while it still touches its own shooter; it
// passes through enemies. The hit's direction runs from the start point's
// side, through the target, half a turn round.
TEST(BulletsPistol, ATournamentBulletHurtsOnlyAMovingVulnerableOtherPlayerAndPassesEnemies) {
    const DuelCase cases[] = {
        {"a player moving", 158, 150, 289, 0, false, false, true},
        {"a player above the line", 158, 146, 289, 0, false, false, true},
        {"an invincible player", 158, 150, 289, 1, false, false, false},
        {"a player in the ability state", 158, 150, 290, 0, false, false, false},
        {"a player in the hit state", 158, 150, 291, 0, false, false, false},
        {"a player where the shooter stands", 150, 150, 289, 0, true, false, false},
        {"an enemy", 400, 150, 289, 0, false, true, false},
    };
    bullettest::BulletRun run;
    // Two players and the tournament flag are set on the level before the run starts, because the
    // hook relies on both players being there from frame 4 on.
    run.level.players = 2;
    run.level.tOn = 1;
    Names names;
    WatchHits(run, names);
    double id = -1;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const DuelCase& d = cases[k];
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        // The target stands still where the case puts it, as the case holds it.
        for (CInstance* who : {p, q}) {
            // The previous position is set to the current one before the case moves the target
            // below.
            Set(who, var::xprevious, Get(who, var::x));
            Set(who, var::yprevious, Get(who, var::y));
        }
        Set(q, var::x, d.targetX);
        Set(q, var::y, d.targetY);
        Set(q, var::state, d.state);
        if (d.state == 290) playertest::HoldInSlide(q);
        Set(q, var::invincible, d.invincible);
        Set(q, var::player_lives, 5);  // a hit does not end the match
        // Away from its own case the shooter is kept at (60, 60), far off the line. Otherwise the
        // rule against hitting anyone while the bullet touches its shooter would hide the rule
        // being tested.
        Set(p, var::x, d.shooterOnTheLine ? 150 : 60);
        Set(p, var::y, d.shooterOnTheLine ? 150 : 60);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "the shooter";
            names.of[q->id] = "the target";
            run.harness.Report(std::string(d.name) + ":");
            if (d.enemyOnTheLine) names.of[int32_t(Enemy(c, 156, 150, 5, 0))] = "enemy";
            bullettest::Gun g;
            g.speed = 10;
            // A bullet that hits nobody flies 2 pixels a part: after four parts it has gone 8,
            // after five 10, which is past 9. It ends at x = 160 within one step, so all the
            // misses share one expected mark.
            g.distance = 9;
            g.knockoff = 1.6;
            g.knockoffFade = 0.1;
            g.sound = kHitSound;
            g.environmentSound = kWallSound;
            id = bullettest::Fire(p, kPistolBullet, 150, 150, g);
        } else if (phase == 3) {
            run.harness.Report("bullet " + Bullet(id) + ";" + Marks());
            Sweep(c, {kPistolBullet, kWallMark, kGroundMark, enemytest::kEnemy});
            // The target goes back to the move state and loses its invincibility before the step
            // that separates two cases; the next case sets its own values a frame later.
            Set(q, var::state, game::row::PlayerMoveState);
            Set(q, var::invincible, 0);
        }
    };
    std::string expected;
    // For the target at (158, 146) the angle is atan2(4, 8), about 26.565 degrees, and the hit
    // direction about 206.565. For a target on the line it is 0 and 180.
    for (const DuelCase& d : cases) {
        expected += std::string(d.name) + ":\n";
        if (d.hit) {
            // From the start (150, 150) to the target, half a turn added in
            // single precision.
            const double toTarget = std::atan2(150 - d.targetY, d.targetX - 150) * 180 / M_PI;
            expected += "sound 423 12 0 -1\nHitPlayer the target 1 1.6 0.1 " + N(double(float(toTarget) + 180.0f)) +
                        " the shooter -1 -1 -1\nbullet gone; no mark\n";
        } else {
            // The enemy case also ends here: the bullet goes through the enemy at 156 and reaches
            // its range as if nothing were there.
            expected += "sound 424 12 0 -1\nbullet gone; ground mark at 160 150 depth -154 speed 0.3\n";
        }
    }
    EXPECT_EQ(run.Run(4 + 4 * total), expected);
}

// ---------------------------------------------------------------------------
// The pause

// A bullet stands still while the game is paused and moves a whole step on
// the first step after; one made during the pause is set up only after it.
TEST(BulletsPistol, APausedBulletStandsStillAndMovesAWholeStepOnceThePauseEnds) {
    bullettest::BulletRun run;
    double flying = -1, late = -1;
    int32_t pauses = 0;
    // Counts the calls to PauseGame made by pistol bullets only, since other instances may call it
    // too. Each bullet calls it once per paused step: one call in frame 6, then two each in frames
    // 7 and 8, making 5.
    run.harness.WatchScript(game::row::PauseGame, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->objectIndex == kPistolBullet) ++pauses;
    });
    // An id of -1 finds nothing and prints "none", which covers the frames before the second
    // bullet is fired.
    auto show = [&](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("none");
        return V(b, var::x) + " " + V(b, var::y) + " depth " + V(b, var::depth) + " visible " + V(b, var::visible) +
               " parked " + V(b, var::pause_started);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        bullettest::Gun g;
        g.speed = 2;
        g.distance = 1000;
        // Flying down makes y and depth change together. The depth is one move behind: at y = 102
        // it is still -104, taken from y = 100 before the step moved the bullet.
        g.dir = 270;  // down the screen
        if (frame == 4) flying = bullettest::Fire(p, kPistolBullet, 150, 100, g);
        if (frame >= 5)
            run.harness.Report(std::to_string(frame) + ": " + show(flying) + " | " + show(late) + " | paused " +
                               std::to_string(pauses));
        if (frame == 6) SetGlobal(var::paused, 1);
        if (frame == 7) late = bullettest::Fire(p, kPistolBullet, 200, 100, g);
        if (frame == 9) SetGlobal(var::paused, 0);
    };
    // The flying bullet goes from 102 to 104 in the first step after the pause, one normal step
    // with nothing made up for the lost time. The late bullet keeps depth 0 and stays hidden until
    // that step sets it up, and moves a step later.
    EXPECT_EQ(run.Run(12),
              "5: 150 100 depth -104 visible 1 parked 0 | none | paused 0\n"
              "6: 150 102 depth -104 visible 1 parked 0 | none | paused 0\n"
              "7: 150 102 depth -104 visible 1 parked 1 | none | paused 1\n"
              "8: 150 102 depth -104 visible 1 parked 1 | 200 100 depth 0 visible 0 parked 1 | paused 3\n"
              "9: 150 102 depth -104 visible 1 parked 1 | 200 100 depth 0 visible 0 parked 1 | paused 5\n"
              "10: 150 104 depth -106 visible 1 parked 0 | 200 100 depth -104 visible 1 parked 0 | paused 5\n"
              "11: 150 106 depth -108 visible 1 parked 0 | 200 102 depth -104 visible 1 parked 0 | paused 5\n"
              "12: 150 108 depth -110 visible 1 parked 0 | 200 104 depth -106 visible 1 parked 0 | paused 5\n");
}

// ---------------------------------------------------------------------------
// The marks

// A mark plays its animation once at the speed the bullet gave it (a wall
// mark's four frames at 0.5 a step, a ground mark's at 0.3) and is gone;
// a pause holds it.
TEST(BulletsPistol, AMarkPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    // Two rounds: the one fired at frame 4 plays undisturbed, the one fired at frame 40 is held by
    // a pause from frame 44 to 54.
    bullettest::BulletRun run;
    std::map<int32_t, int32_t> born;  // mark id -> frame first seen
    std::map<int32_t, std::string> kind;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4 || frame == 40) {
            Made(c, kWall, 152, 142);
            bullettest::Gun g;
            g.speed = 10;
            g.distance = 200;
            bullettest::Fire(p, kPistolBullet, 150, 150, g);  // ends on the wall
            // The second bullet flies at y = 200, clear of the wall that ends at y 158. With range
            // 3 it survives the part at distance 2 and ends at distance 4, leaving a ground mark.
            g.distance = 3;
            bullettest::Fire(p, kPistolBullet, 150, 200, g);  // ends past its range
        }
        if (frame == 43) Sweep(c, {kWall});
        if (frame == 44) SetGlobal(var::paused, 1);
        if (frame == 54) SetGlobal(var::paused, 0);
        // A mark is noted in the first hook after the step that made it. Fired at frame 4, the
        // bullet is set up in that step, ends in the step of frame 5, and its mark is first seen
        // at frame 6.
        for (int32_t object : {kWallMark, kGroundMark})
            for (int32_t id : gameharness::LiveInstances(object))
                if (!born.count(id)) {
                    born[id] = frame;
                    kind[id] = object == kWallMark ? "wall" : "ground";
                }
        // Erasing invalidates the current iterator, so the loop goes on from the one erase returns
        // and steps forward by itself only when the mark is still alive.
        for (auto it = born.begin(); it != born.end();) {
            if (!InstanceHash::Find(it->first)) {
                run.harness.Report(kind[it->first] + " mark made before " + std::to_string(it->second) + " lived " +
                                   std::to_string(frame - it->second) + " steps");
                it = born.erase(it);
            } else {
                ++it;
            }
        }
    };
    // Four frames at 0.5 a step take 8 steps; at 0.3 they take 13.3, so 14. The pause covers ten
    // steps, from 44 to 53, which turns the second round's lives into 18 and 24.
    EXPECT_EQ(run.Run(80),
              "wall mark made before 6 lived 8 steps\n"
              "ground mark made before 6 lived 14 steps\n"
              "wall mark made before 42 lived 18 steps\n"
              "ground mark made before 42 lived 24 steps\n");
}

// ---------------------------------------------------------------------------
// The pistol_spec2 bullet

// The engine's irandom_range and random_range, their answers forced in
// turn, each call's bounds noted.
struct Draws {
    std::vector<double> forced;
    std::vector<std::string> calls;
    BuiltinRoutine irandomRange = nullptr, randomRange = nullptr;
};
inline Draws g_draws;
// The call is noted first, then answered from the front of the queue, or with 0 once the queue is
// empty. It does not look at who is calling: any instance that draws while this is installed takes
// a value too, and its call appears in the notes.
inline void Forced(const char* name, ScriptValue& result, int argc, ScriptValue* args) {
    std::string call = name;
    for (int k = 0; k < argc; ++k) call += " " + N(ScriptValue_ToReal(args[k]));
    g_draws.calls.push_back(call);
    result.SetReal(g_draws.forced.empty() ? 0 : g_draws.forced.front());
    if (!g_draws.forced.empty()) g_draws.forced.erase(g_draws.forced.begin());
}
inline void ForcedIrandomRange(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Forced("irandom_range", result, argc, args);
}
inline void ForcedRandomRange(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Forced("random_range", result, argc, args);
}
// From here on the two routines are answered by the queue alone; the former ones are stored but
// not called by the replacements.
inline void ForceDraws() {
    controllerstep::Replace("irandom_range", ForcedIrandomRange, &g_draws.irandomRange);
    controllerstep::Replace("random_range", ForcedRandomRange, &g_draws.randomRange);
}

// The shifts a and b are whole numbers and the jitter is not, matching the two routines that draw
// them.
struct ScatterCase {
    double dir, a, b, jitter;
};

// The first step draws a sideways shift a, a second shift b and a jitter of
// the direction, moves the bullet to the shifted start (x less a along the
// left-hand normal, y less b along it) and turns it; no spread applies. The
// range is measured from the shifted start.
TEST(BulletsPistol, ASpec2BulletScattersItsStartAndJittersItsDirectionOnItsFirstStep) {
    const ScatterCase cases[] = {{0, 0, 0, 0}, {30, 2, -3, 1.5}, {90, -3, 3, -2}, {200, 3, 1, 0.25}, {315, -1, -2, 2}};
    bullettest::BulletRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ForceDraws();
            for (const ScatterCase& k : cases) {
                // Each bullet takes its three values in the order a, b, jitter. With several
                // bullets in flight this also relies on them taking their first step in the order
                // they were fired.
                for (double v : {k.a, k.b, k.jitter}) g_draws.forced.push_back(v);
                bullettest::Gun g;
                g.dir = k.dir;
                g.speed = 2;
                g.distance = 1000;
                // The count and spread would turn a pistol bullet by 10 degrees either way. The
                // expected direction below has only the jitter in it, so a fan applied here by
                // mistake would show.
                g.count = 2;  // the gun's two bullets a shot, fanned by nothing
                g.spread = 20;
                ids.push_back(bullettest::Fire(p, kSpec2Bullet, 100, 100, g));
                CInstance* b = bullettest::Find(ids.back());
                run.harness.Report("new: visible " + V(b, var::visible) + " start " + V(b, var::dist_start_x) + " " +
                                   V(b, var::dist_start_y));
            }
        }
        if (frame == 5 || frame == 6) {
            std::string draws;
            for (const std::string& call : g_draws.calls) draws += " [" + call + "]";
            if (frame == 5) run.harness.Report("draws:" + draws);
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                // The start is shown relative to where the bullet was made, and the position
                // relative to that start. The sideways shift and the flight can then be checked
                // apart from each other.
                run.harness.Report(std::to_string(frame - 4) + ": start " + Moved(Get(b, var::dist_start_x) - 100) +
                                   " " + Moved(Get(b, var::dist_start_y) - 100) + " at " +
                                   Moved(Get(b, var::x) - Get(b, var::dist_start_x)) + " " +
                                   Moved(Get(b, var::y) - Get(b, var::dist_start_y)) + " dir " + V(b, var::bullet_dir) +
                                   " angle " + V(b, var::image_angle) + " visible " + V(b, var::visible) +
                                   " distance " + Moved(Get(b, var::distance)));
            }
            if (frame == 6) Sweep(c, {kSpec2Bullet});
        }
    };
    std::string expected;
    for (size_t k = 0; k < std::size(cases); ++k) expected += "new: visible 0 start 100 100\n";
    expected += "draws:";
    for (size_t k = 0; k < std::size(cases); ++k)
        expected += " [irandom_range -3 3] [irandom_range -3 3] [random_range -2 2]";
    expected += "\n";
    for (int step : {1, 2})
        for (const ScatterCase& k : cases) {
            // The normal points 90 degrees to the left of the flight. For direction 30 with a = 2
            // and b = -3 it is 120 degrees: x shifts by -2 x -0.5 = 1.000 and y by -3 x 0.866 =
            // -2.598, and the flight turns to 31.5.
            const double normal = (k.dir + 90) * M_PI / 180;
            const double dir = k.dir + k.jitter;
            const double moved = step == 1 ? 0 : 2;
            // At right angles the cosine leaves a tiny residue rather than zero. Moved turns it
            // into "0.000" on both sides, so its sign does not matter.
            expected += std::to_string(step) + ": start " + Moved(-k.a * std::cos(normal)) + " " +
                        Moved(k.b * std::sin(normal)) + " at " + Moved(moved * std::cos(dir * M_PI / 180)) + " " +
                        Moved(-moved * std::sin(dir * M_PI / 180)) + " dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 distance " + Moved(moved) + "\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws keep every bullet within 3 pixels each way of
// where it was made and within 2 degrees of its direction, and bullets fired
// together scatter apart.
TEST(BulletsPistol, Spec2BulletsFiredTogetherScatterApartWithinTheirBounds) {
    bullettest::BulletRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            for (int k = 0; k < 24; ++k) {
                bullettest::Gun g;
                g.dir = 30;
                g.count = 2;
                g.spread = 20;
                // The number alternates 1 and 2, as in twelve shots of two bullets. A fan by
                // number would turn them 10 degrees and break the limit of 2.
                g.number = 1 + k % 2;
                ids.push_back(bullettest::Fire(p, kSpec2Bullet, 100, 100, g));
            }
        }
        if (frame == 5) {
            // Read after the first step, which does not fly the bullet, so its offset from (100,
            // 100) is the scatter alone.
            int32_t outside = 0;
            std::map<std::string, int32_t> seen;
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                const double dx = Get(b, var::x) - 100, dy = Get(b, var::y) - 100, dd = Get(b, var::bullet_dir) - 30;
                // The positions come out of sines and cosines and may pass 3 by a rounding error,
                // so they get a small allowance.
                if (std::fabs(dx) > 3 + 1e-9 || std::fabs(dy) > 3 + 1e-9 || std::fabs(dd) > 2) ++outside;
                ++seen[Moved(dx) + " " + Moved(dy) + " " + Moved(dd)];
            }
            // The draws are random, so the exact number of different bullets is not fixed. More
            // than half of the 24, at least 13, must differ to a thousandth.
            run.harness.Report("outside " + std::to_string(outside) + ", different " +
                               std::string(seen.size() > ids.size() / 2 ? "most" : "few"));
            Sweep(c, {kSpec2Bullet});
        }
    };
    EXPECT_EQ(run.Run(6), "outside 0, different most\n");
}

// A bullet that meets a wall and a hidden door that may show in one part:
// both bullets show the door and mark the wall, the pistol's mark made
// before the door shows, the spec2 bullet's after; a spec2 bullet's hit
// direction points back to its shifted start.
TEST(BulletsPistol, TheSpec2BulletShowsTheDoorBeforeItMarksTheWallAndAimsHitsAtItsShiftedStart) {
    bullettest::BulletRun run;
    Names names;
    WatchHits(run, names);
    double door = -1;
    // The mark's Create event is the moment to compare: if the door still reads hidden 1 there,
    // the mark came first; if it reads 0, the door was shown first. The state after the step is
    // the same for both bullets and could not tell them apart.
    run.harness.WatchEvent(game::event::o_bullet_pistol_wall_Create_0, [&](CInstance*, CInstance*) {
        if (CInstance* d = bullettest::Find(door)) run.harness.Report("mark made; door hidden " + V(d, var::hidden));
    });
    double id = -1;
    const int32_t objects[] = {kPistolBullet, kSpec2Bullet};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) ForceDraws();
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k > 2) return;
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "the shooter";
            bullettest::Gun g;
            g.speed = 10;
            g.sound = kHitSound;
            g.environmentSound = kWallSound;
            if (k < 2) {
                run.harness.Report(k == 0 ? "pistol:" : "spec2:");
                Made(c, kWall, 152, 142);
                // The door stands exactly on the wall, so the part that ends at x = 152 meets both
                // at once.
                door = playertest::MakeDoor(c, 152, 142);
                Set(bullettest::Find(door), var::mask_index, kSquare);
                Set(bullettest::Find(door), var::can_unhide, 1);
                Set(bullettest::Find(door), var::hidden, 1);
                // Assigning replaces the queue instead of adding to it, so values an earlier case
                // did not use cannot reach this bullet.
                g_draws.forced = {0, 0, 0};
                id = bullettest::Fire(p, objects[k], 150, 150, g);
            } else {
                // Shifted 3 down the screen: a = 0, b = 3 at direction 0.
                run.harness.Report("spec2 hitting an enemy:");
                // The enemy's box covers y 144 to 156, so the bullet still hits it when shifted
                // down to y = 153.
                names.of[int32_t(Enemy(c, 156, 150, 5, 0))] = "enemy";
                g_draws.forced = {0, 3, 0};
                id = bullettest::Fire(p, kSpec2Bullet, 150, 150, g);
            }
        } else if (phase == 2) {
            run.harness.Report("bullet " + Bullet(id) + ";" + Marks() +
                               (k < 2 ? "; door hidden " + V(bullettest::Find(door), var::hidden) : ""));
            Sweep(c, {kPistolBullet, kSpec2Bullet, kWallMark, kGroundMark, kWall, kDoor, enemytest::kEnemy});
            // With no door to look up, the watcher on the mark's Create stays silent in the cases
            // that have none.
            door = -1;
        }
    };
    const std::string wallEnd =
        "sound 424 12 0 -1\nbullet gone; wall mark at 152 150 depth -998 speed 0.5; door hidden 0\n";
    // From the enemy (156, 150) to the start (150, 153).
    const double back = std::atan2(-3.0, -6.0) * 180 / M_PI + 360;
    // atan2(-3, -6) is about -153.435 degrees, and adding 360 gives the expected 206.565. An
    // unshifted start at (150, 150) would give 180 instead. The knock-back reads 0 0 because this
    // gun was given none.
    EXPECT_EQ(run.Run(14), "pistol:\nmark made; door hidden 1\n" + wallEnd + "spec2:\nmark made; door hidden 0\n" +
                               wallEnd + "spec2 hitting an enemy:\nsound 423 12 0 -1\nHitEnemy enemy 1 0 0 " + N(back) +
                               " 0 the shooter\nbullet gone; no mark\n");
}

// ---------------------------------------------------------------------------
// A real player's shots

// The pistol and the shotgun fired by a real player's move state: each
// bullet turns by its place in the fan on its first step, flies, and the
// first pellet hurts an enemy standing on its line 70 pixels out, hit back
// toward the muzzle with the gun's damage and knock-back; the pellets that
// meet nothing end on the ground at their range.
TEST(BulletsPistol, ARealPlayersPistolAndShotgunBulletsFanFlyAndHitAnEnemyOnTheirLine) {
    struct Shot {
        const char* name;
        double weapon;
        int32_t press;
    };
    // The second press comes after the first shot's closing report at frame 55, so the two weapons
    // never have bullets in the air together.
    const Shot shots[] = {{"pistol", 0, 5}, {"shotgun", 2, 60}};
    bullettest::BulletRun run;
    Names names;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        // Seven arguments are needed because the shooter is read from position 6.
        if (argc < 7) return;
        const double dir = ScriptValue_ToReal(*a[4]);
        // The direction is given as its difference from the expected one, brought into -180 to 180
        // by remainder. A bullet flying at 350 has names.back = 530, and a hit at 170 then gives
        // -360, which becomes 0.
        run.harness.Report("HitEnemy " + names(ScriptValue_ToReal(*a[0])) + " damage " + N(ScriptValue_ToReal(*a[1])) +
                           " knock-back " + N(ScriptValue_ToReal(*a[2])) + " " + N(ScriptValue_ToReal(*a[3])) +
                           " back along the line " + Moved(std::remainder(dir - names.back, 360)) + " by " +
                           names(ScriptValue_ToReal(*a[6])));
    });
    std::map<int32_t, double> before;  // bullet -> its direction as the firing code gave it
    // Seen with first_time still 1, so this reads the direction before the first step turns the
    // bullet. The check on before keeps the earliest reading.
    run.harness.WatchEvent(game::event::o_bullet_pistol_Step_0, [&](CInstance* self, CInstance*) {
        if (script::Eq(Get(self, var::first_time), 1) && !before.count(self->id))
            before[self->id] = Get(self, var::bullet_dir);
    });
    std::map<int32_t, bool> told;
    int32_t grounded = 0;
    run.harness.WatchEvent(game::event::o_bullet_pistol_ground_Create_0, [&](CInstance*, CInstance*) { ++grounded; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (const Shot& s : shots) {
            if (frame == s.press) {
                run.harness.Report(std::string(s.name) + ":");
                playerstatestest::Arm(p, s.weapon);
                Set(p, var::x, 200);
                Set(p, var::y, 120);
                Set(p, var::xprevious, 200);
                Set(p, var::yprevious, 120);
                names.of.clear();
                names.of[p->id] = "the player";
                // Ground marks are counted per weapon, so the count starts again with each press.
                grounded = 0;
            }
            if (frame == s.press + 50) {
                run.harness.Report("ground marks " + std::to_string(grounded) + ", bullets left " +
                                   std::to_string(gameharness::LiveInstances(kPistolBullet).size()));
                Sweep(c, {kPistolBullet, kWallMark, kGroundMark, enemytest::kEnemy});
            }
        }
        for (int32_t id : gameharness::LiveInstances(kPistolBullet)) {
            CInstance* b = InstanceHash::Find(id);
            // A bullet is taken up once, in the first hook after its set-up: first_time has gone
            // to 0 and its earlier direction is known. It has been turned but has not moved yet.
            if (told[id] || !script::Eq(Get(b, var::first_time), 0) || !before.count(id)) continue;
            told[id] = true;
            const double number = Get(b, var::bullet_number);
            run.harness.Report("bullet " + N(number) + " of " + V(b, var::bullet_count) + " turned " +
                               N(Get(b, var::bullet_dir) - before[id]));
            // The enemy is placed only now, because the line is not known until the bullet has
            // turned. Its box is 1 pixel each way; 70 pixels out, a pellet turned 10 degrees more
            // passes about 12 pixels to the side, so only the first can hit it.
            if (script::Eq(number, 1)) {
                const double dir = Get(b, var::bullet_dir);
                const double ex = Get(b, var::x) + 70 * std::cos(dir * M_PI / 180);
                const double ey = Get(b, var::y) - 70 * std::sin(dir * M_PI / 180);
                names.of[int32_t(Enemy(c, ex, ey, 5, 0, -1, 1, -1, 1))] = "the enemy";
                names.back = dir + 180;
            }
        }
        SetGlobal(var::level_start, 1);
        bool pressed = false;
        for (const Shot& s : shots) pressed = pressed || frame == s.press;
        // The key is down for the press frame alone and is set to 0 in the others, so each weapon
        // is asked to fire once.
        Set(p, var::key_fire, pressed ? 1 : 0);
    };
    // The pistol's only bullet ends on the enemy, so it leaves no ground mark. Of the shotgun's
    // three pellets one hits and the other two leave the 2 marks.
    EXPECT_EQ(run.Run(115),
              "pistol:\nbullet 1 of 1 turned 0\nHitEnemy the enemy damage 1 knock-back 1.6 0.1 back along the line "
              "0.000 by the player\nground marks 0, bullets left 0\n"
              "shotgun:\nbullet 1 of 3 turned -10\nbullet 2 of 3 turned 0\nbullet 3 of 3 turned 10\n"
              "HitEnemy the enemy damage 1 knock-back 2.2 0.1 back along the line 0.000 by the player\n"
              "ground marks 2, bullets left 0\n");
}

// The pistol_spec2 fired by a real player: each of its two bullets a shot
// is shifted at most 3 pixels each way and turned at most 2 degrees on its
// first step, and the first hurts an enemy on its line, hit back toward its
// shifted start.
TEST(BulletsPistol, ARealPlayersSpec2BulletsScatterFlyAndHitAnEnemyOnTheirLine) {
    constexpr int32_t kPress = 5;
    bullettest::BulletRun run;
    Names names;
    // The bullet is taken from the second instance of the call. Hits by bullet 2 are skipped: its
    // random turn may or may not bring it onto the enemy, and a line that comes and goes would
    // make the report unsteady.
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance* bullet, int argc, ScriptValue** a) {
        if (argc < 7 || !bullet || !script::Eq(Get(bullet, var::bullet_number), 1)) return;
        run.harness.Report("HitEnemy by bullet 1: " + names(ScriptValue_ToReal(*a[0])) + " damage " +
                           N(ScriptValue_ToReal(*a[1])) + " knock-back " + N(ScriptValue_ToReal(*a[2])) + " " +
                           N(ScriptValue_ToReal(*a[3])) + " back along the line " +
                           Moved(std::remainder(ScriptValue_ToReal(*a[4]) - names.back, 360)) + " by " +
                           names(ScriptValue_ToReal(*a[6])));
    });
    // Inside this test the name hides the function Made. Enemy is not affected, since it makes its
    // instance through enemytest::Make.
    struct Made {
        double x, y, dir;
    };
    std::map<int32_t, Made> before;  // bullet -> where and whither the firing code made it
    run.harness.WatchEvent(game::event::o_bullet_pistol_spec2_Step_0, [&](CInstance* self, CInstance*) {
        // Position and direction are both kept, read before the first step shifts and turns the
        // bullet, so the scatter can be measured as a difference afterwards.
        if (script::Eq(Get(self, var::first_time), 1) && !before.count(self->id))
            before[self->id] = {Get(self, var::x), Get(self, var::y), Get(self, var::bullet_dir)};
    });
    std::map<int32_t, bool> told;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            playerstatestest::Arm(p, 12);
            Set(p, var::x, 200);
            Set(p, var::y, 120);
            Set(p, var::xprevious, 200);
            Set(p, var::yprevious, 120);
            names.of[p->id] = "the player";
        }
        for (int32_t id : gameharness::LiveInstances(kSpec2Bullet)) {
            CInstance* b = InstanceHash::Find(id);
            if (told[id] || !script::Eq(Get(b, var::first_time), 0) || !before.count(id)) continue;
            told[id] = true;
            const Made& m = before[id];
            const double number = Get(b, var::bullet_number);
            const bool within = std::fabs(Get(b, var::x) - m.x) <= 3 + 1e-9 &&
                                std::fabs(Get(b, var::y) - m.y) <= 3 + 1e-9 &&
                                std::fabs(Get(b, var::bullet_dir) - m.dir) <= 2;
            // The second half checks that the start point was taken again after the shift. The
            // bullet has not flown yet, so the two must be equal; a start left at the muzzle would
            // usually read "elsewhere".
            run.harness.Report("bullet " + N(number) + " of " + V(b, var::bullet_count) +
                               (within ? " within" : " outside") + " its scatter, start " +
                               (script::Eq(Get(b, var::x), Get(b, var::dist_start_x)) &&
                                        script::Eq(Get(b, var::y), Get(b, var::dist_start_y))
                                    ? "where it stands"
                                    : "elsewhere"));
            if (script::Eq(number, 1)) {
                const double dir = Get(b, var::bullet_dir);
                const double ex = Get(b, var::x) + 70 * std::cos(dir * M_PI / 180);
                const double ey = Get(b, var::y) - 70 * std::sin(dir * M_PI / 180);
                names.of[int32_t(Enemy(c, ex, ey, 5, 0, -1, 1, -1, 1))] = "the enemy";
                // The enemy lies on the line from the shifted start, so the way back to that start
                // is exactly the flight direction turned half round.
                names.back = dir + 180;
            }
        }
        SetGlobal(var::level_start, 1);
        Set(p, var::key_fire, frame == kPress ? 1 : 0);
    };
    // The checks look for single lines in the report instead of comparing it whole, so the order
    // of the lines is left open.
    const std::string report = run.Run(kPress + 40);
    EXPECT_NE(report.find("bullet 1 of 2 within its scatter, start where it stands\n"), std::string::npos) << report;
    EXPECT_NE(report.find("bullet 2 of 2 within its scatter, start where it stands\n"), std::string::npos) << report;
    EXPECT_NE(report.find("HitEnemy by bullet 1: the enemy damage 1 knock-back 1.6 0.1 back along the line 0.000 by "
                          "the player\n"),
              std::string::npos)
        << report;
    // Only the scatter line can print this word, so its absence covers all bullets that were
    // reported, not just the two looked for above.
    EXPECT_EQ(report.find("outside"), std::string::npos) << report;
}

}  // namespace bullets_pistol
