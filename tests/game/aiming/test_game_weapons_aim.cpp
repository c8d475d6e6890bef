// The weapons: aim. The aim assist's choice of target and its fallbacks, the
// sub-steps players and bullets move in, the crosshairs' player and sprite,
// and the hero's ground shadow, through the generated game.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace weapons_aim {

namespace var = game::var;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kStuck = game::object::o_redforest_boss_projectile_stuck;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;               // an o_LevelObject
constexpr double kWallSprite = game::sprite::s_swamp_solid_rock_00;       // its 16 x 16 block, from its corner
constexpr int32_t kPlayerBullet = game::object::o_player_bullet;
constexpr int32_t kCrosshairs[4] = {game::object::o_crosshair_red, game::object::o_crosshair_blue,
                                    game::object::o_crosshair_green, game::object::o_crosshair_yellow};

// Two decimals, without a negative zero.
inline std::string F(double d) {
    double r = std::round(d * 100) / 100;
    if (r == 0) r = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", r);
    return text;
}

// Seven significant digits, without a negative zero: sub-step pieces.
inline std::string G(double d) {
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.7g", d);
    return text;
}

using gametest::Find;

inline double Number(CInstance* self, const VariableRefEntry& v) {
    script::Value value;
    if (!script::Read(self, v.slot, *value)) return -99999;
    return script::IsNumber(value.Get()) ? value.Real() : -88888;
}

// ---------------------------------------------------------------------------
// Sub-steps

TEST(WeaponsAimSubSteps, APlayersMoveIsCutIntoHalfPixelPiecesOnItsAxis) {
    // Both arrays start with the five pieces of -2.25; each line: the count,
    // then the five first entries of spd_part_x and of spd_part_y, so that
    // the entries past the count show they are kept.
    struct Case {
        double move, axis;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 0, "1 | x 0 -0.5 -0.5 -0.5 -0.25 | y -0.5 -0.5 -0.5 -0.5 -0.25"},
        {0.5, 0, "1 | x 0.5 -0.5 -0.5 -0.5 -0.25 | y -0.5 -0.5 -0.5 -0.5 -0.25"},
        // Within 0.00001 of 0.5: one piece.
        {0.500005, 0, "1 | x 0.500005 -0.5 -0.5 -0.5 -0.25 | y -0.5 -0.5 -0.5 -0.5 -0.25"},
        {0.6, 0, "2 | x 0.5 0.1 -0.5 -0.5 -0.25 | y -0.5 -0.5 -0.5 -0.5 -0.25"},
        {-1.2, 1, "3 | x 0.5 0.1 -0.5 -0.5 -0.25 | y -0.5 -0.5 -0.2 -0.5 -0.25"},
        // A whole number of halves: the last piece is 0.
        {1.0, 0, "3 | x 0.5 0.5 0 -0.5 -0.25 | y -0.5 -0.5 -0.2 -0.5 -0.25"},
        // Any axis but 0 is y.
        {2.25, 7, "5 | x 0.5 0.5 0 -0.5 -0.25 | y 0.5 0.5 0.5 0.5 0.25"},
        {0.510001, 1, "2 | x 0.5 0.5 0 -0.5 -0.25 | y 0.5 0.010001 0.5 0.5 0.25"},
        {-0.5, 0, "1 | x -0.5 0.5 0 -0.5 -0.25 | y 0.5 0.010001 0.5 0.5 0.25"},
        {-0.75, 0, "2 | x -0.5 -0.25 0 -0.5 -0.25 | y 0.5 0.010001 0.5 0.5 0.25"},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance*) {
        CInstance* p = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 100, 100, 0, game::object::o_Player);
        if (!p) return;
        script::ScriptReal(p, p, game::row::CheckPlayerSpeed, -2.25, 0);
        script::ScriptReal(p, p, game::row::CheckPlayerSpeed, -2.25, 1);
        for (const Case& c : cases) {
            std::string line = G(script::ScriptReal(p, p, game::row::CheckPlayerSpeed, c.move, c.axis)) + " | x";
            for (int32_t i = 0; i < 5; ++i) line += " " + G(Get(p, var::spd_part_x, i));
            line += " | y";
            for (int32_t i = 0; i < 5; ++i) line += " " + G(Get(p, var::spd_part_y, i));
            run.Report(line);
        }
        Command_DestroyInstance(p, false);
    };
    const std::string seen = run.Go();
    std::string expected;
    for (const Case& c : cases) expected += std::string(c.expected) + "\n";
    EXPECT_EQ(seen, expected) << run.harness.output;
}

TEST(WeaponsAimSubSteps, ABulletsDistanceIsCutIntoPartsOfTwo) {
    // bullet_spd_part starts with the four parts of 7.25; each line: the
    // count, then its four first entries.
    struct Case {
        double distance;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {1.5, "1 | 1.5 2 2 1.25"},     {2, "1 | 2 2 2 1.25"},      {2.5, "2 | 2 0.5 2 1.25"},
        {3.9, "2 | 2 1.9 2 1.25"},     {4, "3 | 2 2 0 1.25"},      {5, "3 | 2 2 1 1.25"},
        {7.25, "4 | 2 2 2 1.25"},      {0, "1 | 0 2 2 1.25"},      {-3, "1 | -3 2 2 1.25"},
        // Within 0.00001 of 2 it is one part; just past that, two.
        {2.000001, "1 | 2.000001 2 2 1.25"}, {2.00002, "2 | 2 2e-05 2 1.25"},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance*) {
        CInstance* b = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 100, 100, 0, kPlayerBullet);
        if (!b) return;
        script::ScriptReal(b, b, game::row::CheckBulletSpeed, 7.25);
        for (const Case& c : cases) {
            std::string line = G(script::ScriptReal(b, b, game::row::CheckBulletSpeed, c.distance)) + " |";
            for (int32_t i = 0; i < 4; ++i) line += " " + G(Get(b, var::bullet_spd_part, i));
            run.Report(line);
        }
        Command_DestroyInstance(b, false);
    };
    const std::string seen = run.Go();
    std::string expected;
    for (const Case& c : cases) expected += std::string(c.expected) + "\n";
    EXPECT_EQ(seen, expected) << run.harness.output;
}

// ---------------------------------------------------------------------------
// Aim assist

// Something in the room, placed by its direction and distance from the
// point the assist aims from. a and b: enemy_lives; enemy_lives and
// invincible; boss_lives and can_take_damage; the other player's
// player_lives.
struct Thing {
    int32_t object;
    double dir, dist;
    double a = 1, b = 0;
};

struct AimCase {
    const char* name;
    double mode, autoaim;
    double ax, ay;  // mode 0: the mouse, from the aim origin; else the fire axes
    std::vector<Thing> things;
    const char* expected;
    double tOn = 0, world = 1, location = 0;
    double xaxis = 0, yaxis = 0;  // the movement axes (dir 30, crosshair_dir 123)
};

constexpr double kPX = 200, kPY = 120;  // the aiming player

inline Thing Enemy(double dir, double dist, double lives = 1) { return {game::object::o_Enemy, dir, dist, lives, 0}; }
inline Thing Static(double dir, double dist, double lives, double invincible) {
    return {kEnemyStatic, dir, dist, lives, invincible};
}
inline Thing Boss(double dir, double dist, double lives = 1, double hurt = 1) { return {kBoss, dir, dist, lives, hurt}; }
inline Thing Stuck(double dir, double dist) { return {kStuck, dir, dist, 1, 0}; }
inline Thing Wall(double dir, double dist) { return {kWall, dir, dist, 1, 0}; }
inline Thing Rival(double dir, double dist, double lives = 1) { return {game::object::o_Player, dir, dist, lives, 0}; }

TEST(WeaponsAimAssist, TheNearestVisibleTargetInTheConeWinsElseTheAimFallsBack) {
    const double s2 = std::sin(2 * M_PI / 180), c2 = std::cos(2 * M_PI / 180);
    // Keys held up aim at 90 (cone 30 + 2 x level); the mouse at (100, -100)
    // from the origin aims at 45 (cone 3 x level); the stick at 2 degrees
    // (cone 5 x level).
    const std::vector<AimCase> cases = {
        {"mouse, nothing in the room", 0, 5, 100, -100, {}, "45.00"},
        {"mouse, an enemy 10 off", 0, 5, 100, -100, {Enemy(55, 40)}, "55.00"},
        {"mouse, an enemy 16 off", 0, 5, 100, -100, {Enemy(61, 40)}, "45.00"},
        {"mouse at level 10, 29 off", 0, 10, 100, -100, {Enemy(74, 40)}, "74.00"},
        {"mouse at level 10, behind", 0, 10, 100, -100, {Enemy(225, 20)}, "45.00"},
        {"keys at level 0, 25 off", 1, 0, 0, -1, {Enemy(115, 60)}, "115.00"},
        {"keys at level 0, 31 off", 1, 0, 0, -1, {Enemy(121, 60)}, "90.00"},
        {"keys at level 9, 47 off", 1, 9, 0, -1, {Enemy(137, 60)}, "137.00"},
        {"an enemy without lives", 1, 0, 0, -1, {Enemy(100, 50, 0)}, "90.00"},
        {"nearer outside, farther inside", 1, 0, 0, -1, {Enemy(125, 20), Enemy(70, 80)}, "70.00"},
        {"an enemy behind a wall", 1, 0, 0, -1, {Enemy(100, 80), Wall(100, 40)}, "90.00"},
        {"a boss behind the same wall", 1, 0, 0, -1, {Boss(100, 80), Wall(100, 40)}, "100.00"},
        {"behind a wall, another in sight", 1, 0, 0, -1, {Enemy(100, 80), Wall(100, 40), Enemy(70, 100)}, "70.00"},
        {"a tie: the first found", 1, 0, 0, -1, {Enemy(100, 50), Enemy(80, 50)}, "100.00"},
        {"a tie the other way round", 1, 0, 0, -1, {Enemy(80, 50), Enemy(100, 50)}, "80.00"},
        {"nearer by less than 0.00001 ties", 1, 0, 0, -1, {Enemy(100, 50.000005), Enemy(80, 50)}, "100.00"},
        {"nearer by more replaces", 1, 0, 0, -1, {Enemy(100, 50.0001), Enemy(80, 50)}, "80.00"},
        {"an enemy and a boss tie: the enemy", 1, 0, 0, -1, {Boss(100, 50), Enemy(80, 50)}, "80.00"},
        {"a boss nearer than an enemy", 1, 0, 0, -1, {Boss(100, 30), Enemy(80, 50)}, "100.00"},
        {"a static enemy", 1, 0, 0, -1, {Static(100, 50, 1, 0)}, "100.00"},
        {"an invincible static enemy", 1, 0, 0, -1, {Static(100, 50, 1, 1)}, "90.00"},
        {"a static enemy without lives", 1, 0, 0, -1, {Static(100, 50, 0, 0)}, "90.00"},
        {"a static enemy behind a wall", 1, 0, 0, -1, {Static(100, 80, 1, 0), Wall(100, 40)}, "90.00"},
        {"a boss that cannot be hurt", 1, 0, 0, -1, {Boss(100, 50, 1, 0)}, "90.00"},
        {"a boss without lives", 1, 0, 0, -1, {Boss(100, 50, 0, 1)}, "90.00"},
        {"a stuck projectile in world 1", 1, 0, 0, -1, {Stuck(100, 50)}, "90.00", 0, 1, 1},
        {"a stuck projectile away from the boss", 1, 0, 0, -1, {Stuck(100, 50)}, "90.00", 0, 2, 0},
        {"a stuck projectile at the boss", 1, 0, 0, -1, {Stuck(100, 80), Wall(100, 40)}, "100.00", 0, 2, 1},
        {"a stuck projectile nearer than a boss", 1, 0, 0, -1, {Boss(80, 50), Stuck(100, 40)}, "100.00", 0, 2, 1},
        // The cone's edges are plain numbers: 2 - 10 does not reach 358.
        {"stick at 2, an enemy at 358", 2, 2, c2, -s2, {Enemy(358, 50)}, "2.00"},
        {"stick at 2, an enemy at 352", 2, 2, c2, -s2, {Enemy(352, 50)}, "2.00"},
        {"stick at 2, an enemy at 12", 2, 2, c2, -s2, {Enemy(12.000005, 50)}, "12.00"},
        {"stick at 2, an enemy at 12.0001", 2, 2, c2, -s2, {Enemy(12.0001, 50)}, "2.00"},
        {"stick at 2, nothing", 2, 3, c2, -s2, {}, "2.00"},
        // Level 10 with sticks and keys: any direction, and its own fallbacks.
        {"level 10, an enemy behind", 2, 10, 0, 0, {Enemy(250, 40)}, "250.00"},
        {"level 10 stick, at rest, standing", 2, 10, 0, 0, {}, "123.00", 0, 1, 0, 0.2, 0.1},
        {"level 10 stick, at rest, moving", 2, 10, 0, 0, {}, "30.00", 0, 1, 0, 0.2, 0.2},
        {"level 10 stick at 0.39, moving", 2, 10, 0.39, 0, {}, "30.00", 0, 1, 0, 1, 0},
        {"level 10 stick pushed", 2, 10, 0, -0.5, {}, "90.00", 0, 1, 0, 1, 0},
        {"level 10 keys, none held, standing", 1, 10, 0, 0, {}, "123.00"},
        {"level 0 keys, none held", 1, 0, 0, 0, {}, "30.00"},
        // A tournament aims at the other living players only.
        {"tournament: a rival, an enemy nearer", 1, 0, 0, -1, {Enemy(100, 20), Boss(95, 20), Rival(80, 60)}, "80.00", 1},
        {"tournament: a rival without lives", 1, 0, 0, -1, {Rival(80, 60, 0)}, "90.00", 1},
        {"tournament: a rival behind a wall", 1, 0, 0, -1, {Rival(100, 80), Wall(100, 40)}, "90.00", 1},
        {"tournament: a rival outside the cone", 1, 0, 0, -1, {Rival(200, 60)}, "90.00", 1},
        {"tournament at level 10: never itself", 2, 10, 0, 0, {Rival(250, 60)}, "250.00", 1},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        playertest::SpawnAsGenerator spawn;
        CInstance* p = Find(spawn.Make(c, 0, kPX, kPY));
        CInstance* rival = Find(spawn.Make(c, 1, 40, 40));
        if (!p || !rival) return;
        Set(p, var::player_lives, 1);  // it would count, were it not the caller
        for (const AimCase& k : cases) {
            const double ox = k.mode == 0 ? kPX + 3 : kPX, oy = k.mode == 0 ? kPY + 3 : kPY;
            std::vector<double> made;
            Set(rival, var::x, -500);
            Set(rival, var::y, -500);
            Set(rival, var::player_lives, 0);
            for (const Thing& t : k.things) {
                const double x = ox + t.dist * std::cos(t.dir * M_PI / 180);
                const double y = oy - t.dist * std::sin(t.dir * M_PI / 180);
                CInstance* i = rival;
                if (t.object != game::object::o_Player) {
                    i = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, t.object);
                    if (!i) continue;
                    made.push_back(i->id);
                }
                // A wall's x, y is its cell's corner: its middle goes on the spot.
                const double half = t.object == kWall ? 8 : 0;
                Set(i, var::x, x - half);
                Set(i, var::y, y - half);
                if (t.object == game::object::o_Enemy || t.object == kEnemyStatic) Set(i, var::enemy_lives, t.a);
                if (t.object == kEnemyStatic) Set(i, var::invincible, t.b);
                if (t.object == kBoss) {
                    Set(i, var::boss_lives, t.a);
                    Set(i, var::can_take_damage, t.b);
                }
                if (t.object == game::object::o_Player) Set(i, var::player_lives, t.a);
                if (t.object == kWall) Set(i, var::sprite_index, kWallSprite);
            }
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::level_location, k.location);
            Set(p, var::autoaim, k.autoaim);
            Set(p, var::fire_xaxis, k.mode == 0 ? 0 : k.ax);
            Set(p, var::fire_yaxis, k.mode == 0 ? 0 : k.ay);
            Set(p, var::xaxis, k.xaxis);
            Set(p, var::yaxis, k.yaxis);
            Set(p, var::dir, 30);
            Set(p, var::crosshair_dir, 123);
            Set(p, var::enm, 77);
            const double a0 = k.mode == 0 ? ox + k.ax : k.ax, a1 = k.mode == 0 ? oy + k.ay : k.ay;
            const double aim = script::ScriptReal(p, p, game::row::AutoAim, a0, a1, ox, oy, k.mode);
            run.Report(std::string(k.name) + ": " + F(aim) + " enm " + F(Number(p, var::enm)));
            for (double id : made) script::BuiltinReal(c, c, game::builtin::instance_destroy, id);
        }
        SetGlobal(var::t_on, 0);
    };
    const std::string seen = run.Go();
    std::string expected;
    for (const AimCase& k : cases) expected += std::string(k.name) + ": " + k.expected + " enm -1.00\n";
    EXPECT_EQ(seen, expected) << run.harness.output;
}

TEST(WeaponsAimAssist, AFullAssistStickPlayerTurnsToTheVisibleEnemyInARunningLevel) {
    // A gamepad player at level 10 with its stick at rest, through the real
    // start-up: the assist runs every step and its aim turns to the enemy in
    // sight, not the nearer one behind a wall; once that enemy has no lives
    // left, to the other one, which the wall no longer hides.
    runstatetest::LevelRun run;
    run.level.slots = {1};
    run.scriptedInput = false;
    run.harness.PlugPad(0, 0, true);
    double seenId = -1, hiddenId = -1, wallId = -1;
    run.setUp = [&](int32_t, CInstance*) {
        SetGlobal(var::with_keyboard, -1);
        SetGlobal(var::with_mouse, -1);
        CInstance* p = run.PlayerIn(1);
        if (!p) return;
        Set(p, var::x, kPX);
        Set(p, var::y, kPY);
        Set(p, var::player_pad, 0);
        Set(p, var::state, game::row::PlayerMoveState);
        Set(p, var::player_ready_to_fight, 1);
        Set(p, var::jump_in_door, 0);
        Set(p, var::autoaim, 10);
        Set(p, var::autoaim_10_active, 1);
        Set(p, var::fire_dir, 180);
        Set(p, var::fire_new_dir, 180);
        auto make = [&](int32_t object, double x, double y) {
            CInstance* i = Room_AddInstanceAtDepth(Runner_CurrentRoom(), float(x), float(y), 0, object);
            return i ? double(i->id) : -1.0;
        };
        // Enemies made as every creator makes one, held where they stand:
        // they neither walk, choose a new roam nor look for the player, and
        // no alarm of their creation runs.
        auto enemy = [&](double x, double y) {
            CInstance* e = Find(enemytest::Make(p, 0, x, y));
            if (!e) return -1.0;
            enemytest::HoldStill(e);
            return double(e->id);
        };
        hiddenId = enemy(kPX + 40, kPY);   // at 0, 40 away
        wallId = make(kWall, kPX + 12, kPY - 8);  // its middle at 0, 20 away
        seenId = enemy(kPX, kPY - 80);     // at 90, 80 away
        Set(Find(hiddenId), var::enemy_lives, 1);
        Set(Find(seenId), var::enemy_lives, 1);
        Set(Find(wallId), var::sprite_index, kWallSprite);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(1);
        if (!p || frame < 5) return;
        run.harness.Report("new " + F(Get(p, var::fire_new_dir)));
        if (frame == 5) {
            Set(Find(seenId), var::enemy_lives, 0);
            script::BuiltinReal(p, p, game::builtin::instance_destroy, wallId);
        }
    };
    EXPECT_EQ(run.Run(7), "new 90.00\nnew 0.00\nnew 0.00\n") << run.harness.output;
}

// ---------------------------------------------------------------------------
// Crosshairs

TEST(WeaponsAimCrosshair, ACrosshairTakesItsPlayerFromItsNameAndItsSpriteFromStyleAndPlayers) {
    // Each line: for the red, blue, green and yellow crosshair made at this
    // style and number of players, its player_number and sprite ("default":
    // its object's own), then whether pause_started is 0 on all four.
    struct Case {
        double style, players;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 1, "0 925 | 1 925 | 2 925 | 3 925"},     {0, 2, "0 924 | 1 921 | 2 922 | 3 923"},
        {1, 4, "0 929 | 1 926 | 2 927 | 3 928"},     {2, 3, "0 934 | 1 931 | 2 932 | 3 933"},
        {2, 1, "0 935 | 1 935 | 2 935 | 3 935"},     {3, 4, "0 940 | 1 937 | 2 938 | 3 939"},
        {3, 1, "0 941 | 1 941 | 2 941 | 3 941"},     {3, 0, "0 941 | 1 941 | 2 941 | 3 941"},
        {4, 4, "0 946 | 1 943 | 2 944 | 3 945"},     {4, 1, "0 947 | 1 947 | 2 947 | 3 947"},
        {5, 2, "0 951 | 1 948 | 2 949 | 3 950"},     {6, 4, "0 956 | 1 953 | 2 954 | 3 955"},
        {7, 4, "0 961 | 1 958 | 2 959 | 3 960"},     {7, 1, "0 962 | 1 962 | 2 962 | 3 962"},
        // Within 0.00001 of a style it is that style; players just above 1 is
        // still one.
        {3.000005, 4, "0 940 | 1 937 | 2 938 | 3 939"}, {3, 1.000005, "0 941 | 1 941 | 2 941 | 3 941"},
        // A style none of 0 to 7 keeps the object's own sprite.
        {8, 4, "0 default | 1 default | 2 default | 3 default"},
        {-1, 1, "0 default | 1 default | 2 default | 3 default"},
        {2.5, 4, "0 default | 1 default | 2 default | 3 default"},
    };
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const Case& k : cases) {
            SetGlobal(var::crosshair_style, k.style);
            SetGlobal(var::players, k.players);
            std::string line;
            bool paused = false;
            for (int32_t n = 0; n < 4; ++n) {
                const double id =
                    script::BuiltinReal(c, c, game::builtin::instance_create_depth, 0, 0, -15000, kCrosshairs[n]);
                CInstance* x = Find(id);
                if (!x) {
                    line += " | none";
                    continue;
                }
                const double sprite = Get(x, var::sprite_index);
                const double own = gentest::Call(c, "object_get_sprite", {double(kCrosshairs[n])});
                line += std::string(n ? " | " : "") + std::to_string(int(Get(x, var::player_number))) + " " +
                        (sprite == own ? std::string("default") : std::to_string(int(sprite)));
                paused = paused || Number(x, var::pause_started) != 0;
                script::BuiltinReal(c, c, game::builtin::instance_destroy, id);
            }
            run.Report(line + (paused ? " (pause_started set)" : ""));
        }
    };
    const std::string seen = run.Go();
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    EXPECT_EQ(seen, expected) << run.harness.output;
}

TEST(WeaponsAimCrosshair, ThePlayersOfARunShowTheDefaultStylesCrosshairs) {
    // Through the real start-up (crosshair style 3 when nothing is saved):
    // four players show their colours, a player alone the one-player sprite.
    for (int32_t players : {4, 1}) {
        runstatetest::LevelRun run;
        run.level.players = players;
        run.setUp = [&](int32_t, CInstance*) {
            std::string line = "style " + F(GetGlobal(var::crosshair_style));
            for (int32_t slot = 0; slot < players; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                CInstance* x = p ? Find(Get(p, var::crosshair)) : nullptr;
                line += x ? " " + std::to_string(int(Get(x, var::player_number))) + ":" +
                                std::to_string(int(Get(x, var::sprite_index)))
                          : std::string(" none");
            }
            run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(4), players == 4 ? "style 3.00 0:940 1:937 2:938 3:939\n" : "style 3.00 0:941\n")
            << run.harness.output;
    }
}

// ---------------------------------------------------------------------------
// The hero's ground shadow

TEST(WeaponsAimShadow, TheHerosShadowDrawsInTheAreasShadowColourAtHalfAlphaInARealLevel) {
    // Levels the real loading and generator build, one after another, each
    // with the player its spawning made: once the hero has appeared, its
    // shadow's draws in a frame. The shadow takes the area's colour (a shop
    // its own, whatever the area) at half alpha, by its own Draw event; the
    // engine draws nothing for it.
    struct Stop {
        const char* name;
        double area, level, location;
        const char* expected;
    };
    const Stop stops[] = {
        {"swamp level", 0, 1, 0, "draw_sprite_ext 985 -1 at the shadow's place, scale and angle (6, 41, 48) alpha 0.5"},
        {"dungeon level", 4, 0, 0, "draw_sprite_ext 985 -1 at the shadow's place, scale and angle (21, 25, 59) alpha 0.5"},
        {"swamp shop", 0, 1, 2, "draw_sprite_ext 985 -1 at the shadow's place, scale and angle (77, 26, 18) alpha 0.5"},
    };
    const auto enter = [](CInstance* c, const Stop& s) {
        for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, s.area);
        for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, s.level);
        for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, s.location);
        for (const VariableRefEntry* v : {&var::tutorial, &var::tutorial_level, &var::tutorial_shop, &var::steal_gun})
            SetGlobal(*v, 0);
        for (int32_t k = 0; k < 10; ++k) Set(c, var::world_levels, 6, k);
    };
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.BuildLevelInGenerator();
    run.beforeLoad = [&](int32_t, CInstance* c) { enter(c, stops[0]); };
    size_t stop = 0;
    int32_t read = -1;  // the frame whose draws are read, a second after the shadow was shown
    double shadowId = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.loadFrame || stop >= std::size(stops)) return;
        CInstance* p = run.generatorIds.empty() ? nullptr : Find(run.generatorIds[0]);
        CInstance* shadow = p ? Find(Get(p, var::player_shadow)) : nullptr;
        if (read < 0) {
            if (!script::Eq(Get(c, var::state), runstatetest::kGameState) || !shadow ||
                !script::Truth(Get(shadow, var::visible)))
                return;
            read = frame + 60;
            shadowId = double(shadow->id);
            return;
        }
        if (frame <= read) return;
        // Nothing has moved, scaled or turned the shadow since that frame's draw.
        std::array<double, 5> own = {-1, -1, -1, -1, -1};
        if (shadow)
            own = {Get(shadow, var::x), Get(shadow, var::y), Get(shadow, var::image_xscale),
                   Get(shadow, var::image_yscale), Get(shadow, var::image_angle)};
        std::string line = std::string(stops[stop].name) + ":";
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.frame != read || d.instance != int32_t(shadowId)) continue;
            line += std::string(d.byEngine ? " [by the engine] " : " ") + d.function;
            const std::vector<double>& n = d.numbers;
            if (d.function != "draw_sprite_ext" || n.size() != 9) {
                for (double v : n) line += " " + G(v);
                continue;
            }
            bool same = true;
            for (size_t k = 0; k < 5; ++k) same = same && n[2 + k] == own[k];
            const auto colour = int32_t(n[7]);
            line += " " + G(n[0]) + " " + G(n[1]) + (same ? std::string(" at the shadow's place, scale and angle")
                                                          : " at " + G(n[2]) + "," + G(n[3]) + " scale " + G(n[4]) +
                                                                " " + G(n[5]) + " angle " + G(n[6])) +
                    " (" + std::to_string(colour & 255) + ", " + std::to_string((colour >> 8) & 255) + ", " +
                    std::to_string((colour >> 16) & 255) + ") alpha " + G(n[8]);
        }
        run.harness.Report(line + (shadow && Get(shadow, var::image_xscale) > 0.5 ? "" : " (shadow not grown)"));
        read = -1;
        if (++stop < std::size(stops)) {
            enter(c, stops[stop]);
            loadingtest::StartLoading(c, 1);
        } else {
            run.harness.FinishAfterThisFrame();
        }
    };
    std::string expected;
    for (const Stop& s : stops) expected += std::string(s.name) + ": " + s.expected + "\n";
    EXPECT_EQ(run.Run(3000), expected) << run.harness.output;
}

}  // namespace weapons_aim
