// The second gun family in play: in a level the real loading builds, a
// player armed with each of the teeny-tiny laser, the rocket launcher, the
// poison gun, the knife arbalest, the grenade launcher and the golden gun
// fires through the move state at an enemy the level generator made, and
// the shot flies, hurts it and ends; and a parrot's story run, started by
// key presses and played by the bot, hurts a foe with the parrot's laser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "tests/game/BulletFamilySupport.h"
#include "tests/game/LoadingStateSupport.h"
#include "tests/game/PlayedRunSupport.h"

namespace bullets_family2_played {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace bulletfamily::shorthand;

constexpr int32_t kEnemy = 652;        // o_Enemy
constexpr int32_t kLevelObject = 403;  // o_LevelObject

// The object a hit on a foe came from: the instance that is not the foe
// (a bullet hits from inside its `with` on the foe, so it is `other` there).
inline std::string HitFrom(CInstance* self, CInstance* other, double target) {
    CInstance* by = self && self->id != int32_t(target) ? self : other;
    if (!by) return "nobody";
    script::Value name;
    script::Builtin(by, by, name, builtin::object_get_name, double(by->objectIndex));
    return name->Kind() == kKindString ? name->GetStringText() : "?";
}

struct GunCase {
    const char* name;
    double weapon;
    int32_t bullet;  // the object its shots are
    double coins;    // held when it fires
};

// Each gun in turn, 150 frames apiece once the level has started: armed and
// fired for one frame; once its first shot has taken its aim (its first
// step), the generated enemy is stood on that shot's line a short way
// ahead, in the open. The report: did the shot move, whom did the hit rule
// hurt, from what and how much, and did every shot of the gun end.
TEST(BulletsFamily2Played, EachGunFiredInAGeneratedLevelHurtsAGeneratedEnemyAndItsShotsEnd) {
    const GunCase guns[] = {
        {"teeny-tiny laser", 23, 480, 0},  {"rocket launcher", 22, 473, 0}, {"poison gun", 21, 469, 0},
        {"knife arbalest", 20, 444, 0},    {"grenade launcher", 19, 428, 0}, {"golden gun", 18, 424, 2},
    };
    constexpr int32_t kEach = 150;
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.BuildLevelInGenerator();
    double foe = -1;
    int32_t started = -1;
    int32_t k = -1;
    double shot = -1;  // the gun's first shot, once it has aimed
    double from[2] = {0, 0};
    bool moved = false, hurt = false;
    bulletfamily::WatchEnemyHits(run, [&](const bulletfamily::EnemyHit& h) {
        if (k < 0 || h.target != foe || hurt) return;
        hurt = true;
        run.harness.Report(std::string(guns[k].name) + ": HitEnemy target=the generated enemy damage=" + N(h.damage) +
                           " from=" + HitFrom(h.self, h.other, foe) +
                           " by=" + (h.by == run.generatorIds[0] ? "the player" : "?"));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // The level's player is the one the generator's spawning made.
        CInstance* p = run.generatorIds.empty() ? nullptr : bullettest::Find(run.generatorIds[0]);
        if (!p) return;
        if (started < 0) {
            // The generator's level, up and running: its first live enemy is the target.
            if (!script::Eq(Get(c, var::state), runstatetest::kGameState) || !script::Eq(GetGlobal(var::level_start), 1))
                return;
            for (int32_t id : gameharness::LiveInstances(kEnemy))
                if (script::Gt(Get(InstanceHash::Find(id), var::enemy_lives), 0)) {
                    foe = id;
                    break;
                }
            if (foe < 0) {
                ADD_FAILURE() << "the generated level has no enemy";
                run.harness.FinishAfterThisFrame();
                return;
            }
            started = frame;
            run.harness.Report("level started; the generated enemy is of kind " +
                               N(Get(bullettest::Find(foe), var::enemy_type)));
        }
        const int32_t phase = (frame - started) % kEach;
        CInstance* e = bullettest::Find(foe);
        if (phase == 0) {
            if (k >= 0) {
                run.harness.Report(std::string(guns[k].name) + ": the shot " + (moved ? "moved" : "did not move") +
                                   ", " + (hurt ? "hurt the enemy" : "hurt nothing") + ", shots left " +
                                   std::to_string(gameharness::LiveInstances(guns[k].bullet).size()));
            }
            if (++k >= int32_t(std::size(guns))) {
                run.harness.FinishAfterThisFrame();
                return;
            }
            shot = -1;
            moved = hurt = false;
            playerstatestest::Arm(p, guns[k].weapon);
            SetGlobal(var::inv_coins, guns[k].coins, int32_t(Get(p, var::player_number)));
            Set(p, var::player_lives, 9);  // a blast in reach does not end the run
            // Out of the way until a shot has aimed.
            if (e) {
                enemytest::HoldStill(e);
                Set(e, var::x, Get(p, var::x) + 400);
                Set(e, var::y, Get(p, var::y) + 400);
                Set(e, var::enemy_lives, 50);
                Set(e, var::invincible, 0);
            }
        }
        Set(p, var::key_fire, phase == 1 ? 1 : 0);
        if (!e) return;
        if (shot < 0) {
            for (int32_t id : gameharness::LiveInstances(guns[k].bullet)) {
                CInstance* b = InstanceHash::Find(id);
                if (!script::Eq(Get(b, var::first_time), 0)) continue;
                // The enemy on the shot's line, the nearest place ahead with no wall between.
                shot = id;
                from[0] = Get(b, var::x);
                from[1] = Get(b, var::y);
                const double dir = Get(b, var::bullet_dir) * M_PI / 180;
                for (double ahead : {36.0, 28.0, 20.0, 14.0}) {
                    const double ex = from[0] + ahead * std::cos(dir), ey = from[1] - ahead * std::sin(dir);
                    const double wall = script::BuiltinReal(c, c, builtin::collision_line, from[0], from[1], ex, ey,
                                                            kLevelObject, 0, 1);
                    if (!script::Eq(wall, -4) && ahead > 14) continue;
                    Set(e, var::x, ex);
                    Set(e, var::y, ey);
                    Set(e, var::xprevious, ex);
                    Set(e, var::yprevious, ey);
                    break;
                }
                break;
            }
        } else if (CInstance* b = bullettest::Find(shot)) {
            moved = moved || std::hypot(Get(b, var::x) - from[0], Get(b, var::y) - from[1]) > 1;
        } else {
            moved = moved || hurt;  // it moved to where it ended
        }
    };
    std::string expected = "level started; the generated enemy is of kind ";
    const std::string report = run.Run(6000);
    ASSERT_EQ(report.rfind(expected, 0), 0u) << report;
    expected = report.substr(0, report.find('\n') + 1);
    // Every hit comes from the player's own shot (or its blast) with the gun's damage.
    const std::map<double, std::string> hits = {
        {23, "damage=0.35 from=o_bullet_teeny_tiny_laser"}, {22, "damage=3 from=o_explosion_ring"},
        {21, "damage=2 from=o_bullet_poison_gun"},          {20, "damage=3 from=o_bullet_knife_arbalest"},
        {19, "damage=3 from=o_explosion_ring"},             {18, "damage=6 from=o_bullet_golden_gun"}};
    for (const GunCase& g : guns)
        expected += std::string(g.name) + ": HitEnemy target=the generated enemy " + hits.at(g.weapon) +
                    " by=the player\n" + g.name + ": the shot moved, hurt the enemy, shots left 0\n";
    EXPECT_EQ(report, expected);
}

// The parrot's own gun is the teeny-tiny laser: a story run started by key
// presses with the parrot picked, played by the bot, hurts a foe with a
// laser shot before long.
TEST(BulletsFamily2Played, AParrotsRunStartedByKeyPressesHurtsAFoeWithItsLaser) {
    constexpr double kParrot = 4;
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    played_run_test::MenuDriver menus(h, kParrot);
    played_run_test::Bot bot(h);
    bool told = false;
    const auto hit = [&](CInstance* self, CInstance* other, int argc, ScriptValue** a) {
        if (told || argc < 1) return;
        const std::string from = HitFrom(self, other, ScriptValue_ToReal(*a[0]));
        if (from != "o_bullet_teeny_tiny_laser") return;
        told = true;
        CInstance* p = played_run_test::Look().me;
        h.Report("hero = " + N(menus.hero));
        h.Report("gun = " + N(p ? Get(p, var::gun) : -1));
        h.Report("foe hurt by = " + from);
        h.FinishAfterThisFrame();
    };
    h.WatchScript(game::row::HitEnemy, hit);
    h.WatchScript(game::row::HitStaticEnemy, hit);
    h.WatchScript(game::row::HitBoss, hit);
    h.beforeFrame = [&](int32_t frame) {
        CInstance* c = controllerstep::Controller();
        if (!c) return;
        if (script::Eq(Get(c, var::state), played_run_test::kGameState)) bot.Tick(frame, c);
        else menus.Tick(frame);
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 8000);
    EXPECT_EQ(code, 0) << h.output;
    const auto lines = controllerstep::Lines(h.report);
    ASSERT_TRUE(lines.count("foe hurt by")) << h.report;
    EXPECT_EQ(lines.at("hero"), N(kParrot));
    EXPECT_EQ(lines.at("gun"), "23");
}

}  // namespace bullets_family2_played
