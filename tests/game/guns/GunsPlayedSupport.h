// Guns in play: each gun of a list fired by the player of a level the real
// loading and generator built, at the enemy the generator made, with a report
// of whether its shot moved, what it hurt and whether its shots ended; and a
// hero's story run started by key presses and played by the bot until one of
// its own gun's shots hurts a foe.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/game/PlayedRunSupport.h"
#include "tests/game/guns/FrameBulletSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace gunsplayed {

namespace var = game::var;
namespace builtin = game::builtin;
using framebullet::N;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kLevelObject = game::object::o_LevelObject;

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
    int32_t bullet;       // the object its shots are
    double coins = 0;     // held when it fires
    double ahead = 36;    // the farthest the enemy is stood ahead of the first shot
};

// The line the run reports for a gun whose shot hurt the enemy with
// `damage` from `from` (the shot's object or its blast's) and ended.
inline std::string Hurt(const GunCase& g, const std::string& damage, const std::string& from) {
    return std::string(g.name) + ": HitEnemy target=the generated enemy damage=" + damage + " from=" + from +
           " by=the player\n" + g.name + ": the shot moved, hurt the enemy, shots left 0\n";
}

constexpr const char* kStarted = "level started; the generated enemy is of kind ";

// Each gun in turn, 150 frames apiece once the level has started: armed and
// fired for one frame; once its first shot has taken its aim (its first
// step), the generated enemy is stood on that shot's line a short way ahead
// (at most `ahead`, nearer where a wall is in the way), held still. The
// report's first line names the enemy's kind; then, per gun, the first hit
// on the enemy and whether the shot moved, hurt it and every shot ended.
inline std::string FireEachAtTheGeneratedEnemy(const std::vector<GunCase>& guns) {
    using script::Get;
    using script::Set;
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
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance* self, CInstance* other, int argc, ScriptValue** a) {
        if (argc < 7 || k < 0 || ScriptValue_ToReal(*a[0]) != foe || hurt) return;
        hurt = true;
        run.harness.Report(std::string(guns[size_t(k)].name) + ": HitEnemy target=the generated enemy damage=" +
                           N(ScriptValue_ToReal(*a[1])) + " from=" + HitFrom(self, other, foe) +
                           " by=" + (ScriptValue_ToReal(*a[6]) == run.generatorIds[0] ? "the player" : "?"));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // The level's player is the one the generator's spawning made.
        CInstance* p = run.generatorIds.empty() ? nullptr : bullettest::Find(run.generatorIds[0]);
        if (!p) return;
        if (started < 0) {
            // The generator's level, up and running: its first live enemy is the target.
            if (!script::Eq(Get(c, var::state), runstatetest::kGameState) ||
                !script::Eq(script::GetGlobal(var::level_start), 1))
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
            run.harness.Report(kStarted + N(Get(bullettest::Find(foe), var::enemy_type)));
        }
        const int32_t phase = (frame - started) % kEach;
        CInstance* e = bullettest::Find(foe);
        if (phase == 0) {
            if (k >= 0)
                run.harness.Report(std::string(guns[size_t(k)].name) + ": the shot " +
                                   (moved ? "moved" : "did not move") + ", " +
                                   (hurt ? "hurt the enemy" : "hurt nothing") + ", shots left " +
                                   std::to_string(gameharness::LiveInstances(guns[size_t(k)].bullet).size()));
            if (++k >= int32_t(guns.size())) {
                run.harness.FinishAfterThisFrame();
                return;
            }
            shot = -1;
            moved = hurt = false;
            playerstatestest::Arm(p, guns[size_t(k)].weapon);
            script::SetGlobal(var::inv_coins, guns[size_t(k)].coins, int32_t(Get(p, var::player_number)));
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
            for (int32_t id : gameharness::LiveInstances(guns[size_t(k)].bullet)) {
                CInstance* b = InstanceHash::Find(id);
                if (!script::Eq(Get(b, var::first_time), 0)) continue;
                // The enemy on the shot's line, the farthest place ahead up to
                // `ahead` with no wall between.
                shot = id;
                from[0] = Get(b, var::x);
                from[1] = Get(b, var::y);
                const double dir = Get(b, var::bullet_dir) * M_PI / 180;
                const double most = guns[size_t(k)].ahead;
                for (double ahead : {most, most * 0.75, most * 0.5, most * 0.35}) {
                    const double ex = from[0] + ahead * std::cos(dir), ey = from[1] - ahead * std::sin(dir);
                    const double wall = script::BuiltinReal(c, c, builtin::collision_line, from[0], from[1], ex, ey,
                                                            kLevelObject, 0, 1);
                    if (!script::Eq(wall, -4) && ahead > most * 0.35) continue;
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
    return run.Run(6000);
}

// The report less its first line, which names the generated enemy's kind
// (empty when the level never started).
inline std::string AfterTheStart(const std::string& report) {
    if (report.rfind(kStarted, 0) != 0) return "the level never started:\n" + report;
    return report.substr(report.find('\n') + 1);
}

// How a hero's run is played: the frames it may take, how near the bot
// walks to a foe (a gun of short reach must come close), and whether the
// hero is first taken off the collection log's locks, as a save in which it
// was unlocked leaves it (a first start locks all but the first heroes).
struct HeroPlay {
    int32_t frames = 8000;
    double closeIn = 130, backOff = 40;
    bool unlock = false;
};

// A story run with `hero` picked, started by key presses and played by the
// bot until a shot of `bullet` (an object name) hurts a foe: the report's
// "hero", "gun" and "foe hurt by" lines, by key.
inline std::map<std::string, std::string> HeroRunHurtsAFoe(double hero, const std::string& bullet,
                                                           HeroPlay play = {}) {
    constexpr double kHeroesColumn = 4;  // the log's lock grid: the heroes' column
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    played_run_test::MenuDriver menus(h, hero);
    played_run_test::Bot bot(h);
    bot.closeIn = play.closeIn;
    bot.backOff = play.backOff;
    bool told = false, unlocked = !play.unlock;
    const auto hit = [&](CInstance* self, CInstance* other, int argc, ScriptValue** a) {
        if (told || argc < 1) return;
        const std::string from = HitFrom(self, other, ScriptValue_ToReal(*a[0]));
        if (from != bullet) return;
        told = true;
        CInstance* p = played_run_test::Look().me;
        h.Report("hero = " + N(menus.hero));
        h.Report("gun = " + N(p ? script::Get(p, var::gun) : -1));
        h.Report("foe hurt by = " + from);
        h.FinishAfterThisFrame();
    };
    h.WatchScript(game::row::HitEnemy, hit);
    h.WatchScript(game::row::HitStaticEnemy, hit);
    h.WatchScript(game::row::HitBoss, hit);
    h.beforeFrame = [&](int32_t frame) {
        CInstance* c = controllerstep::Controller();
        if (!c) return;
        if (!unlocked && script::Eq(script::Get(c, var::state), played_run_test::kMainMenuState)) {
            script::Value grid, r;
            script::ReadGlobal(var::log_locked.slot, *grid);
            script::Builtin(c, c, r, builtin::ds_grid_set, grid, kHeroesColumn, hero, 0);
            unlocked = true;
        }
        if (script::Eq(script::Get(c, var::state), played_run_test::kGameState)) bot.Tick(frame, c);
        else menus.Tick(frame);
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), play.frames);
    EXPECT_EQ(code, 0) << h.output;
    auto lines = controllerstep::Lines(h.report);
    if (!lines.count("foe hurt by")) ADD_FAILURE() << "no foe hurt by " << bullet << ":\n" << h.report;
    return lines;
}

}  // namespace gunsplayed
