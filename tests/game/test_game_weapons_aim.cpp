// The weapons: aim. The aim assist's choice of target and its fallbacks, the
// sub-steps players and bullets move in, and the crosshairs' player and
// sprite, through the generated game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"
#include "tests/game/GeneratorSupport.h"
#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"

namespace weapons_aim {

namespace var = game::var;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kPlayer = 432;           // o_Player
constexpr int32_t kEnemy = 652;            // o_Enemy
constexpr int32_t kEnemyStatic = 656;      // o_EnemyStatic
constexpr int32_t kStuck = 695;            // o_redforest_boss_projectile_stuck
constexpr int32_t kBoss = 770;             // o_Boss
constexpr int32_t kWall = 0;               // o_swamp_solid_rock_00, an o_LevelObject
constexpr double kWallSprite = 5076;       // its 16 x 16 block, centred
constexpr int32_t kPlayerBullet = 697;     // o_player_bullet
constexpr int32_t kCrosshairs[4] = {495, 493, 494, 496};  // o_crosshair_red, _blue, _green, _yellow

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

inline CInstance* Find(double id) { return id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr; }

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
        CInstance* p = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 100, 100, 0, kPlayer);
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

}  // namespace weapons_aim
