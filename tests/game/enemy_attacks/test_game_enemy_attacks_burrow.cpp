// Enemy attacks: burrowing, the aimed spark shot and the flight. Enemies are
// made by the creation protocol in a running level with players; the child
// reports "name|got|want" lines (random draws replayed from the same seed)
// and the parent compares each pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_burrow {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr double kRoam = game::row::EnemyRoamState, kRunaway = game::row::EnemyRunawayState,
                 kAttack = game::row::EnemyAttackState, kHit = game::row::EnemyHitState;
constexpr double kEnemyX = 240, kEnemyY = 135;
constexpr int32_t kSparkSlug = game::object::o_spark_slug_bullet;
constexpr double kChargeSound = game::sound::snd_aimed_spark_shot_charge,
                 kShotSound = game::sound::snd_aimed_spark_shot;

inline void Seed(CInstance* c, double seed) { Call(c, "random_set_seed", {seed}); }
inline double Next(CInstance* c) { return Call(c, "irandom", {999999}); }

// The child's lines are "name|got|want"; each compares its two.
inline void Compare(const std::string& report, size_t lines) {
    if (std::getenv("BURROW_DUMP")) std::fprintf(stderr, "%s", report.c_str());
    std::istringstream in(report);
    std::string line;
    size_t seen = 0;
    while (std::getline(in, line)) {
        const size_t a = line.find('|'), b = line.find("|want ");
        if (a == std::string::npos || b == std::string::npos || b <= a) {
            ADD_FAILURE() << line;
            continue;
        }
        SCOPED_TRACE(line.substr(0, a));
        EXPECT_EQ(line.substr(a + 1, b - a - 1), line.substr(b + 6));
        ++seen;
    }
    EXPECT_EQ(seen, lines);
}

inline void Line(enemytest::EnemyRun& run, const std::string& name, const std::string& got, const std::string& want) {
    run.harness.Report(name + "|" + got + "|want " + want);
}

// A new enemy of the kind standing still where the test puts it, its own
// timers quiet.
inline CInstance* Quiet(CInstance* c, double kind, double x = kEnemyX, double y = kEnemyY) {
    CInstance* e = enemytest::Find(enemytest::Make(c, kind, x, y));
    enemytest::HoldStill(e);
    return e;
}

inline void RunAttack(CInstance* e) {
    script::Value r;
    script::Script(e, e, r, game::row::EnemyAttackState);
}

inline void Place(CInstance* p, double x, double y, bool dying = false) {
    if (!p) return;
    script::Set(p, var::x, x);
    script::Set(p, var::y, y);
    script::Set(p, var::player_lives, 1);
    script::Set(p, var::state, dying ? game::row::PlayerDieState : game::row::PlayerMoveState);
}

// The sounds asked for, "PlayNewSound a b c".
inline std::shared_ptr<std::vector<std::string>> WatchSounds(enemytest::EnemyRun& run) {
    auto sounds = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::PlayNewSound, [sounds](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string s = "PlayNewSound";
        for (int k = 0; k < argc; ++k) s += " " + Num(ScriptValue_ToReal(*args[k]));
        sounds->push_back(s);
    });
    return sounds;
}

inline std::string Joined(std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& s : lines) text += (text.empty() ? "" : "; ") + s;
    lines.clear();
    return text.empty() ? "none" : text;
}

// ---------------------------------------------------------------------------
// The flight

// The flight leaves at once for the run-away state, its back to the nearer of
// the first two players found that is not dying; a lone player even when
// dying; none (or both dying) a random heading. The walk sprite starts on a
// random one of its first four frames; attack_wait and attack_now stay.
TEST(EnemyAttackFlee, FleesFromTheNearerOfTheFirstTwoPlayersThatIsNotDying) {
    struct Case {
        const char* name;
        int32_t players;
        double at[4][2];
        bool dying[4];
        double from;  // the index of the player fled from, -1 a random heading
    };
    // Seen from the enemy at (240, 135): fleeing one to its left heads 0
    // degrees, one above 270, one below 90.
    const Case cases[] = {
        {"no player", 0, {}, {}, -1},
        {"one player", 1, {{140, 135}}, {}, 0},
        {"one dying player", 1, {{240, 235}}, {true}, 0},
        {"two, the second nearer", 2, {{140, 135}, {240, 85}}, {}, 1},
        {"two at one distance", 2, {{140, 135}, {240, 35}}, {}, 0},
        {"two, the nearer dying", 2, {{140, 135}, {240, 85}}, {false, true}, 0},
        {"two, the farther dying", 2, {{140, 135}, {240, 85}}, {true, false}, 1},
        {"two dying", 2, {{140, 135}, {240, 85}}, {true, true}, -1},
        {"three, the third nearest", 3, {{140, 135}, {240, 85}, {250, 135}}, {}, 1},
        {"three, the third nearest, the second dying", 3, {{140, 135}, {240, 85}, {250, 135}}, {false, true}, 0},
    };
    size_t lines = 0;
    for (int32_t players = 0; players <= 3; ++players) {
        SCOPED_TRACE(players);
        enemytest::EnemyRun run;
        run.level.players = players;
        size_t here = 0;
        for (const Case& k : cases) here += k.players == players ? 1 : 0;
        if (here == 0) continue;
        lines += here;
        run.beforeStep = [&run, &cases, players](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            double seed = 31;
            for (const Case& k : cases) {
                if (k.players != players) continue;
                seed += 1;
                CInstance* e = Quiet(c, 27);
                if (!e) {
                    Line(run, k.name, "no enemy", "an enemy");
                    continue;
                }
                for (int32_t s = 0; s < players; ++s) Place(run.PlayerIn(s), k.at[s][0], k.at[s][1], k.dying[s]);
                using namespace script;
                Set(e, var::state, kAttack);
                Set(e, var::enemy_dest, players > 0 ? Get(run.PlayerIn(0), var::id) : -1);
                Set(e, var::attack_wait, 1);
                Set(e, var::attack_now, 0.5);
                Set(e, var::dir, 33);
                Set(e, var::dir_set, 0);
                Set(e, var::runaway, 0);
                Set(e, var::walk, game::sprite::s_fan_spitter_walk);
                Set(e, var::sprite_index, game::sprite::s_fan_spitter_attack);
                Set(e, var::enemy_img_walk_spd, 0.35);
                Set(e, var::delta_image_speed, 0.9);
                SetGlobal(var::qf_speed, 60);
                // What the flight must give, its draws replayed first.
                Seed(c, seed);
                std::string dir;
                if (k.from < 0) {
                    dir = Num(Call(c, "irandom", {359}));
                } else {
                    CInstance* p = run.PlayerIn(int32_t(k.from));
                    dir = Num(Call(c, "point_direction", {Get(p, var::x), Get(p, var::y), kEnemyX, kEnemyY}));
                }
                const std::string image = Num(Call(c, "irandom", {3}));
                const std::string want = "state=618 alarm5=120 runaway=1 dir=" + dir + " dir_set=1 sprite=1700 speed=0.35 image=" +
                                         image + " wait=1 now=0.5 next=" + Num(Next(c));
                Seed(c, seed);
                RunAttack(e);
                const std::string got =
                    "state=" + Num(Get(e, var::state)) + " alarm5=" + Num(Get(e, var::delta_alarm, 5)) +
                    " runaway=" + Num(Get(e, var::runaway)) + " dir=" + Num(Get(e, var::dir)) + " dir_set=" +
                    Num(Get(e, var::dir_set)) + " sprite=" + Num(Get(e, var::sprite_index)) + " speed=" +
                    Num(Get(e, var::delta_image_speed)) + " image=" + Num(Get(e, var::image_index)) +
                    " wait=" + Num(Get(e, var::attack_wait)) + " now=" + Num(Get(e, var::attack_now)) +
                    " next=" + Num(Next(c));
                Line(run, k.name, got, want);
                BuiltinReal(c, c, game::builtin::instance_destroy, double(e->id));
            }
        };
        Compare(run.Run(6), here);
    }
    EXPECT_EQ(lines, std::size(cases));
}

// Through its own step, a real fleeing enemy entered into its attack as the
// movement states do runs for two seconds whatever the frame time: alarm 5
// counts the 120 steps down by dtr and clears runaway. A pause holds it in
// the attack state until the game goes on.
TEST(EnemyAttackFlee, ARealFlightLastsTwoSecondsAtEveryFrameTimeAndWaitsOutAPause) {
    struct Case {
        const char* name;
        double dtr;
        int32_t pausedFrames;  // frames paused from the entry on
    };
    const Case cases[] = {{"dtr 1", 1, 0}, {"dtr 2", 2, 0}, {"dtr 0.5", 0.5, 0}, {"dtr 1, three frames paused", 1, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        enemytest::EnemyRun run;
        run.level.players = 1;
        *run.dtr = k.dtr;
        run.EnemiesAtRunDtr();
        auto enemy = std::make_shared<double>(-1);
        auto fled = std::make_shared<int32_t>(-1);
        auto cleared = std::make_shared<int32_t>(-1);
        constexpr int32_t kEntry = 5;
        run.beforeStep = [&run, &k, enemy, fled, cleared](int32_t frame, CInstance* c) {
            using namespace script;
            SetGlobal(var::paused, frame >= kEntry && frame < kEntry + k.pausedFrames ? 1 : 0);
            if (frame == 4) {
                CInstance* e = Quiet(c, 27);
                if (!e) return;
                *enemy = double(e->id);
                Place(run.PlayerIn(0), 140, 135);
                return;
            }
            CInstance* e = enemytest::Find(*enemy);
            if (!e) return;
            if (frame == kEntry) {
                Set(e, var::state, kAttack);
                Set(e, var::enemy_dest, Get(run.PlayerIn(0), var::id));
                Set(e, var::attack_wait, 1);
                return;
            }
            if (*fled < 0 && Eq(Get(e, var::state), kRunaway)) {
                *fled = frame;
                run.harness.Report("fled in the step of frame " + std::to_string(frame - 1) + " heading " +
                                   Num(Get(e, var::dir)) + " runaway " + Num(Get(e, var::runaway)));
            } else if (*fled < 0) {
                run.harness.Report("frame " + std::to_string(frame) + " still state " + Num(Get(e, var::state)));
            }
            if (*fled >= 0 && *cleared < 0 && Eq(Get(e, var::runaway), 0)) {
                *cleared = frame;
                // Counted from the step that entered the flight.
                run.harness.Report("runaway cleared after " + std::to_string(frame - (*fled - 1)) + " frames");
            }
        };
        const std::string report = run.Run(kEntry + k.pausedFrames + 2 + int32_t(std::ceil(120 / k.dtr)) + 3);
        std::string want;
        for (int32_t f = kEntry + 1; f <= kEntry + k.pausedFrames; ++f)
            want += "frame " + std::to_string(f) + " still state 619\n";
        // The step of the frame after the pause is the first to run the state.
        want += "fled in the step of frame " + std::to_string(kEntry + k.pausedFrames) + " heading 0 runaway 1\n";
        want += "runaway cleared after " + std::to_string(int32_t(std::ceil(120 / k.dtr))) + " frames\n";
        EXPECT_EQ(report, want);
    }
}

// ---------------------------------------------------------------------------
// The aimed spark shot

// The three steps of a shot driven by hand: the wind-up (its sprite, the
// charging sound at a random pitch, kept in fire_ready_sound), the shot once
// the animation end raised attack_now (the aim taken at that moment, at the
// player's place then; the slug 5 px out along the aim from 4 px above the
// enemy, with the enemy's damage and knock-back), and a later step that fires
// nothing more. The frame time plays no part.
TEST(EnemyAttackSparkShot, OneSlugPerWindUpAimedWhereThePlayerIsAtTheShot) {
    struct Case {
        const char* name;
        double dtr;
        double windUpAt[2];  // where the player is during the wind-up
        double shotAt[2];    // and when the shot leaves
    };
    const Case cases[] = {
        {"player to the right", 1, {300, 135}, {300, 135}},
        {"player above", 1, {240, 60}, {240, 60}},
        {"player down left", 2, {200, 175}, {200, 175}},
        {"player moved during the wind-up", 1, {300, 135}, {240, 235}},
        {"player moved, dtr 2", 2, {100, 100}, {380, 35}},
        {"player on the enemy", 1, {240, 135}, {240, 135}},
    };
    enemytest::EnemyRun run;
    run.level.players = 1;
    auto sounds = WatchSounds(run);
    run.beforeStep = [&run, &cases, sounds](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        using namespace script;
        for (const Case& k : cases) {
            SetGlobal(var::dtr, k.dtr);
            CInstance* e = Quiet(c, 21);
            CInstance* p = run.PlayerIn(0);
            if (!e || !p) {
                Line(run, k.name, "no enemy or player", "both");
                continue;
            }
            Set(e, var::enemy_lives, 10);
            Set(e, var::attack_nr, game::sprite::s_fan_spitter_walk);
            Set(e, var::attack_go, game::sprite::s_fan_spitter_attack);
            Set(e, var::enemy_img_attack_nr_spd, 0.11);
            Set(e, var::enemy_img_attack_spd, 0.2);
            Set(e, var::enemy_damage, 2);
            Set(e, var::enemy_knockoff, 2.5);
            Set(e, var::enemy_knockoff_fade, 0.15);
            Set(e, var::sprite_index, game::sprite::s_fan_spitter_shadow);
            Set(e, var::image_index, 2);
            Set(e, var::state, kAttack);
            Set(e, var::attack_wait, 1);
            Place(p, k.windUpAt[0], k.windUpAt[1]);
            sounds->clear();
            const size_t madeBefore = gameharness::LiveInstances(kSparkSlug).size();
            RunAttack(e);
            const double charge = Get(e, var::fire_ready_sound);
            const bool soundLive = Truth(BuiltinReal(c, c, game::builtin::instance_exists, charge));
            Line(run, std::string(k.name) + " wind-up",
                 "wait=" + Num(Get(e, var::attack_wait)) + " now=" + Num(Get(e, var::attack_now)) + " sprite=" +
                     Num(Get(e, var::sprite_index)) + " speed=" + Num(Get(e, var::delta_image_speed)) + " image=" +
                     Num(Get(e, var::image_index)) + " charge sound live=" + (soundLive ? "yes" : "no") +
                     " slugs=" + std::to_string(gameharness::LiveInstances(kSparkSlug).size() - madeBefore) +
                     " sounds: " + Joined(*sounds),
                 "wait=0 now=0 sprite=1700 speed=0.11 image=0 charge sound live=yes slugs=0 sounds: PlayNewSound " +
                     Num(kChargeSound) + " 12 0");
            // A step of the wind-up before the animation's end does nothing.
            RunAttack(e);
            Line(run, std::string(k.name) + " charging",
                 "sprite=" + Num(Get(e, var::sprite_index)) + " slugs=" +
                     std::to_string(gameharness::LiveInstances(kSparkSlug).size() - madeBefore) +
                     " sounds: " + Joined(*sounds),
                 "sprite=1700 slugs=0 sounds: none");
            // The animation end raises attack_now; the player stands where the shot finds it.
            Set(e, var::attack_now, 1);
            Set(e, var::image_index, 3);
            Place(p, k.shotAt[0], k.shotAt[1]);
            RunAttack(e);
            const std::vector<int32_t> slugs = gameharness::LiveInstances(kSparkSlug);
            std::string slug = "none";
            if (slugs.size() == madeBefore + 1)
                if (CInstance* b = enemytest::Find(slugs.back()))
                    slug = "x=" + Num(Get(b, var::x)) + " y=" + Num(Get(b, var::y)) + " dir=" + Num(Get(b, var::dir)) +
                           " damage=" + Num(Get(b, var::bullet_damage)) + " knockoff=" +
                           Num(Get(b, var::bullet_hit_knockoff)) + " fade=" + Num(Get(b, var::bullet_hit_knockoff_fade)) +
                           " owner=" + (Eq(Get(b, var::owner), double(e->id)) ? "self" : Num(Get(b, var::owner)));
            const double a = Call(c, "point_direction", {kEnemyX, kEnemyY, k.shotAt[0], k.shotAt[1]});
            const double bx = kEnemyX + Call(c, "lengthdir_x", {5, a});
            const double by = kEnemyY - 4 + Call(c, "lengthdir_y", {5, a});
            // An instance keeps its place in single precision.
            Line(run, std::string(k.name) + " shot",
                 "now=" + Num(Get(e, var::attack_now)) + " sprite=" + Num(Get(e, var::sprite_index)) + " speed=" +
                     Num(Get(e, var::delta_image_speed)) + " image=" + Num(Get(e, var::image_index)) + " state=" +
                     Num(Get(e, var::state)) + " slug " + slug + " sounds: " + Joined(*sounds),
                 "now=0 sprite=1701 speed=0.2 image=0 state=619 slug x=" + Num(float(bx)) + " y=" + Num(float(by)) + " dir=" +
                     Num(a) + " damage=2 knockoff=2.5 fade=0.15 owner=self sounds: PlayNewSound " + Num(kShotSound) +
                     " 13 -1");
            // The release runs on: nothing more is fired.
            RunAttack(e);
            RunAttack(e);
            Line(run, std::string(k.name) + " release",
                 "slugs=" + std::to_string(gameharness::LiveInstances(kSparkSlug).size() - madeBefore) +
                     " sprite=" + Num(Get(e, var::sprite_index)) + " sounds: " + Joined(*sounds),
                 "slugs=1 sprite=1701 sounds: none");
            for (int32_t s : gameharness::LiveInstances(kSparkSlug)) BuiltinReal(c, c, game::builtin::instance_destroy, s);
            BuiltinReal(c, c, game::builtin::instance_destroy, double(e->id));
        }
    };
    Compare(run.Run(6), std::size(cases) * 4);
}

// With two players the target is picked at random among them (one with no
// lives left gives way to the other); with no player at all the release
// plays without a shot or its sound.
TEST(EnemyAttackSparkShot, PicksARandomPlayerAndFiresNothingWithoutOne) {
    for (int32_t players : {0, 2}) {
        SCOPED_TRACE(players);
        enemytest::EnemyRun run;
        run.level.players = players;
        auto sounds = WatchSounds(run);
        struct Case {
            const char* name;
            double seed;
            double lives1;
        };
        const Case cases[] = {{"seed 3", 3, 1}, {"seed 4", 4, 1}, {"seed 5", 5, 1}, {"seed 6", 6, 1},
                              {"seed 3, the second out of lives", 3, 0}, {"seed 4, the second out of lives", 4, 0}};
        size_t lines = 0;
        for (const Case& k : cases) lines += players == 0 && k.lives1 < 1 ? 0 : 1;
        run.beforeStep = [&run, &cases, sounds, players](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            using namespace script;
            for (const Case& k : cases) {
                if (players == 0 && k.lives1 < 1) continue;
                CInstance* e = Quiet(c, 21);
                if (!e) {
                    Line(run, k.name, "no enemy", "an enemy");
                    continue;
                }
                Place(run.PlayerIn(0), 300, 135);
                Place(run.PlayerIn(1), 240, 35);
                if (CInstance* p1 = run.PlayerIn(1)) Set(p1, var::player_lives, k.lives1);
                Set(e, var::attack_go, game::sprite::s_fan_spitter_attack);
                Set(e, var::state, kAttack);
                Set(e, var::attack_wait, 0);
                Set(e, var::attack_now, 1);
                std::string want = "sprite=1701 now=0 slug none sounds: none";
                if (players == 2) {
                    // The pick: one of the two found, the other when it has no lives.
                    Seed(c, k.seed);
                    const double n = Call(c, "irandom", {1});
                    double slot = n;
                    CInstance* found = enemytest::Find(Call(c, "instance_find", {432, n}));
                    if (found && Le(Get(found, var::player_lives), 0)) slot = Eq(n, 0) ? 1 : 0;
                    CInstance* target = enemytest::Find(Call(c, "instance_find", {432, slot}));
                    const double a = target ? Call(c, "point_direction",
                                                   {kEnemyX, kEnemyY, Get(target, var::x), Get(target, var::y)})
                                            : -1;
                    want = "sprite=1701 now=0 slug dir=" + Num(a) + " sounds: PlayNewSound " + Num(kShotSound) + " 13 -1";
                }
                Seed(c, k.seed);
                sounds->clear();
                const size_t before = gameharness::LiveInstances(kSparkSlug).size();
                RunAttack(e);
                const std::vector<int32_t> slugs = gameharness::LiveInstances(kSparkSlug);
                std::string slug = "none";
                if (slugs.size() == before + 1)
                    if (CInstance* b = enemytest::Find(slugs.back())) slug = "dir=" + Num(Get(b, var::dir));
                if (slugs.size() > before + 1) slug = std::to_string(slugs.size() - before) + " slugs";
                Line(run, k.name,
                     "sprite=" + Num(Get(e, var::sprite_index)) + " now=" + Num(Get(e, var::attack_now)) + " slug " +
                         slug + " sounds: " + Joined(*sounds),
                     want);
                for (int32_t s : gameharness::LiveInstances(kSparkSlug)) BuiltinReal(c, c, game::builtin::instance_destroy, s);
                BuiltinReal(c, c, game::builtin::instance_destroy, double(e->id));
            }
        };
        const std::string report = run.Run(6);
        Compare(report, lines);
    }
}

// A real kind 21 in a running level: its own charge alarm sends it into the
// attack; the wind-up animation's end raises the shot, the release
// animation's end sends it roaming, and the next charge does it all again.
// A hit during the wind-up stops the charging sound; the next charge fires
// as usual. At dtr 2 the animations take half the frames.
TEST(EnemyAttackSparkShot, ARealChargeShootsOnceAndRoamsAndAHitStopsTheChargingSound) {
    struct Case {
        const char* name;
        double dtr;
        bool hit;
    };
    const Case cases[] = {{"dtr 1", 1, false}, {"dtr 2", 2, false}, {"dtr 1, hit while charging", 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        enemytest::EnemyRun run;
        run.level.players = 1;
        *run.dtr = k.dtr;
        run.EnemiesAtRunDtr();
        auto sounds = WatchSounds(run);
        auto enemy = std::make_shared<double>(-1);
        auto last = std::make_shared<std::string>();
        auto windUps = std::make_shared<int32_t>(0);
        auto hitDone = std::make_shared<bool>(false);
        run.beforeStep = [&run, &k, enemy, last, sounds, windUps, hitDone](int32_t frame, CInstance* c) {
            using namespace script;
            SetGlobal(var::free_enemies, 1);
            SetGlobal(var::levelend, 0);
            if (frame == 4) {
                CInstance* e = Quiet(c, 21, 240, 135);
                if (!e) return;
                *enemy = double(e->id);
                Set(e, var::enemy_lives, 10);
                // Its charge comes in the next step; later ones at the kind's own pace.
                Set(e, var::delta_alarm, 1, 7);
                Place(run.PlayerIn(0), 300, 135);
                if (CInstance* p = run.PlayerIn(0)) Set(p, var::invincible, 1);
                return;
            }
            CInstance* e = enemytest::Find(*enemy);
            if (!e || frame < 5) return;
            // The enemy keeps its place, so the aim stays on the player.
            Set(e, var::x, 240);
            Set(e, var::y, 135);
            Set(e, var::walking, 0);
            Place(run.PlayerIn(0), 300, 135);
            const double sprite = Get(e, var::sprite_index);
            const std::string look = Eq(sprite, Get(e, var::attack_nr))   ? "attack_nr"
                                     : Eq(sprite, Get(e, var::attack_go)) ? "attack_go"
                                     : Eq(sprite, Get(e, var::walk))      ? "walk"
                                     : Eq(sprite, Get(e, var::hit))       ? "hit"
                                                                          : "other";
            const double st = Get(e, var::state);
            const std::string state = Eq(st, kAttack) ? "attack" : Eq(st, kRoam) ? "roam" : Eq(st, kHit) ? "hit" : Num(st);
            const size_t slugs = gameharness::LiveInstances(kSparkSlug).size();
            const bool charging = Truth(BuiltinReal(c, c, game::builtin::instance_exists, Get(e, var::fire_ready_sound)));
            // The charging sound outlasts the wind-up; it is followed while it matters.
            std::string now = state + " " + look + " slugs " + std::to_string(slugs) +
                              (charging && look == "attack_nr" ? " charging" : "");
            if (Eq(st, kHit))
                now += " sound " + Num(Get(e, var::fire_ready_sound)) + " wait " + Num(Get(e, var::attack_wait)) +
                       " now " + Num(Get(e, var::attack_now));
            if (k.hit && look == "attack_nr" && charging && !*hitDone && Eq(st, kAttack) &&
                last->find("attack_nr slugs 0 charging") != std::string::npos) {
                *hitDone = true;
                Value r;
                Script(c, c, r, game::row::HitEnemy, double(e->id), 1, 0, 0.1, 0, 5, Get(run.PlayerIn(0), var::id));
                now += " / hit: " + Num(Get(e, var::state));
            }
            std::string heard;
            for (const std::string& s : *sounds)
                if (s.find(" " + Num(kChargeSound) + " ") != std::string::npos ||
                    s.find(" " + Num(kShotSound) + " ") != std::string::npos)
                    heard += " +" + s;
            sounds->clear();
            if (look == "attack_nr" && *last != "" && last->find("attack_nr") == std::string::npos) ++*windUps;
            if (now + heard != *last || !heard.empty()) {
                if (*windUps <= 2) run.harness.Report(now + heard);
                *last = now;
            }
        };
        // Long enough for two charges (3 to 6 s apart) and their animations.
        const std::string report = run.Run(int32_t(6 + 2 * 6 * 60 / k.dtr + 200 / k.dtr));
        // The flow as it must show, each line once when it starts.
        std::vector<std::string> lines;
        std::istringstream in(report);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        const std::string charge = " +PlayNewSound " + Num(kChargeSound) + " 12 0";
        const std::string shot = " +PlayNewSound " + Num(kShotSound) + " 13 -1";
        std::vector<std::string> want;
        if (!k.hit) {
            want = {"attack attack_nr slugs 0 charging" + charge,
                    "attack attack_go slugs 1" + shot,
                    "roam walk slugs 1",
                    "attack attack_nr slugs 1 charging" + charge,
                    "attack attack_go slugs 2" + shot,
                    "roam walk slugs 2"};
        } else {
            want = {"attack attack_nr slugs 0 charging" + charge};
        }
        // Lines may be split by the charge sound's end or slugs leaving; keep
        // those naming the phases.
        std::vector<std::string> phases;
        for (const std::string& l : lines)
            if (l.find(" +") != std::string::npos || l.find("roam walk") == 0 || l.find("hit") != std::string::npos)
                phases.push_back(l);
        if (!k.hit) {
            std::vector<std::string> kept;
            for (const std::string& p : phases)
                if (kept.empty() || kept.back() != p) kept.push_back(p);
            // Only the first time each "roam walk" shows counts.
            std::vector<std::string> flow;
            for (const std::string& p : kept)
                if (flow.empty() || p.find("roam walk") != 0 || flow.back().find("roam walk") != 0) flow.push_back(p);
            if (flow.size() > want.size()) flow.resize(want.size());
            EXPECT_EQ(flow, want) << report;
        } else {
            ASSERT_GE(phases.size(), 2u) << report;
            EXPECT_EQ(phases[0], want[0]) << report;
            EXPECT_EQ(phases[1].substr(0, phases[1].find(" / ")), "attack attack_nr slugs 0 charging") << report;
            EXPECT_NE(phases[1].find("/ hit: 620"), std::string::npos) << report;
            // The hit state's first step stops the charging sound and resets the attack.
            ASSERT_GE(phases.size(), 3u) << report;
            EXPECT_EQ(phases[2], "hit hit slugs 0 sound -4 wait 1 now 0") << report;
            // The next charge shoots as usual.
            bool shotLater = false;
            for (size_t i = 3; i < phases.size(); ++i)
                if (phases[i].find(shot) != std::string::npos) shotLater = true;
            EXPECT_TRUE(shotLater) << report;
        }
    }
}

// ---------------------------------------------------------------------------
// Burrow and snap

constexpr double kSurfacing = game::sprite::s_burrowing_snapper_attack,
                 kSinking = game::sprite::s_burrowing_snapper_attack_wind_up;  // kind 14's attack_go and attack_nr
constexpr double kSurfaceSound1 = game::sound::snd_burrow_and_snap_surface_1,
                 kSurfaceSound2 = game::sound::snd_burrow_and_snap_surface_2;
constexpr int32_t kDirtPart = game::object::o_snapper_dirt_part;
constexpr int32_t kWall = game::object::o_shop_wall_00;         // a 16 x 16 wall from its top-left corner
constexpr double kBurrowWalk = game::sprite::s_fan_spitter_walk, kBurrowWalkSpd = 0.31;

// A kind 14 set up for the case: standing at the test's place, its own walk
// look set apart, its speed the case's.
inline CInstance* Burrower(CInstance* c, double speed, double x = kEnemyX, double y = kEnemyY) {
    using namespace script;
    CInstance* e = Quiet(c, 14, x, y);
    if (!e) return nullptr;
    Set(e, var::enemy_attack_spd, speed);
    Set(e, var::slow_down_mp, 1);
    Set(e, var::mud_mp, 1);
    Set(e, var::walk, kBurrowWalk);
    Set(e, var::enemy_img_walk_spd, kBurrowWalkSpd);
    Set(e, var::enemy_lives, 10);
    Set(e, var::state, kAttack);
    Set(e, var::attack_wait, 1);
    Set(e, var::attack_now, 0);
    Set(e, var::attack_stage, 0);
    Set(e, var::dir_set, 0);
    Set(e, var::runaway, 0);
    return e;
}

inline void Sweep(CInstance* c, CInstance* e) {
    using namespace script;
    for (int32_t d : gameharness::LiveInstances(kDirtPart)) BuiltinReal(c, c, game::builtin::instance_destroy, d);
    if (!e) return;
    if (enemytest::Find(Get(e, var::enemy_shadow)))
        BuiltinReal(c, c, game::builtin::instance_destroy, Get(e, var::enemy_shadow));
    BuiltinReal(c, c, game::builtin::instance_destroy, double(e->id));
}

// The give-up as it must look after the draws that make it: the heading
// (a whole number up to 359) and the run-away time by difficulty.
inline std::string GiveUpWant(CInstance* c, double difficulty) {
    const double dir = Call(c, "irandom", {359});
    const double spread = difficulty == 2 ? Call(c, "random_range", {0.3, 0.6}) : Call(c, "random_range", {0.5, 1});
    return "gave up: state=618 sprite=1700 speed=0.31 image=0 dir=" + Num(dir) +
           " alarm5=" + Num(Call(c, "round", {60 * spread})) +
           " runaway=1 dir_set=1 wait=1 now=0 stage=0 invincible=1 dirt=0 sounds: none";
}

inline std::string GiveUpGot(CInstance* e, size_t dirt, const std::string& sounds) {
    using namespace script;
    return "gave up: state=" + Num(Get(e, var::state)) + " sprite=" + Num(Get(e, var::sprite_index)) +
           " speed=" + Num(Get(e, var::delta_image_speed)) + " image=" + Num(Get(e, var::image_index)) +
           " dir=" + Num(Get(e, var::dir)) + " alarm5=" + Num(Get(e, var::delta_alarm, 5)) +
           " runaway=" + Num(Get(e, var::runaway)) + " dir_set=" + Num(Get(e, var::dir_set)) +
           " wait=" + Num(Get(e, var::attack_wait)) + " now=" + Num(Get(e, var::attack_now)) +
           " stage=" + Num(Get(e, var::attack_stage)) + " invincible=" + Num(Get(e, var::invincible)) +
           " dirt=" + std::to_string(dirt) + " sounds: " + sounds;
}

// The underground travel: straight for the point 8 px below the player the
// start found, at the attack speed times dtr, surfacing once 4 px or less
// from it (or stopped by a wall under 10 px from it) with 8 to 12 bits of
// dirt and one of two sounds; a wall farther off, or a step that carries it
// past the goal for good, makes it give up underground with a random heading
// and a run-away time by difficulty.
TEST(EnemyAttackBurrow, TravelsUndergroundToBelowThePlayerAndSurfacesOrGivesUp) {
    struct Case {
        const char* name;
        double speed, dtr, difficulty;
        double player[2];
        double wall[2];    // its top-left corner; none when x is 0
        int32_t maxSteps;  // the steps run at most
        // Surfacing: at the step and place; 0 steps: it gives up.
        int32_t step;
        double at[2];
    };
    const Case cases[] = {
        {"right, dtr 1", 2, 1, 1, {280, 127}, {0, 0}, 40, 19, {276, 135}},
        {"right, dtr 2", 2, 2, 1, {280, 127}, {0, 0}, 40, 10, {276, 135}},
        {"right, difficulty 2", 2, 1, 2, {280, 127}, {0, 0}, 40, 19, {276, 135}},
        {"below, dtr 1", 2, 1, 1, {240, 167}, {0, 0}, 40, 19, {240, 171}},
        {"above, speed 7", 7, 1, 1, {240, 87}, {0, 0}, 40, 7, {240, 93}},
        {"the goal 3 px away", 2, 1, 1, {243, 127}, {0, 0}, 5, 1, {240, 135}},
        {"the goal 5 px away", 2, 1, 1, {245, 127}, {0, 0}, 5, 2, {242, 135}},
        // Boxes that only meet edge to edge do not overlap: it gets to 6 px.
        {"a wall 8 px short of the goal", 2, 1, 1, {280, 127}, {281, 127}, 40, 18, {274, 135}},
        {"a wall far from the goal", 2, 1, 1, {340, 127}, {281, 127}, 80, 0, {}},
        {"a wall far from the goal, difficulty 2", 2, 2, 2, {340, 127}, {281, 127}, 80, 0, {}},
        {"carried past the goal for good", 16, 1, 1, {280, 127}, {322, 127}, 40, 0, {}},
    };
    enemytest::EnemyRun run;
    run.level.players = 1;
    auto sounds = WatchSounds(run);
    run.beforeStep = [&run, &cases, sounds](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        using namespace script;
        // The level's own walls stay out of the way.
        BuiltinReal(c, c, game::builtin::instance_destroy, game::object::o_LevelObject);
        double seed = 50;
        for (const Case& k : cases) {
            seed += 1;
            CInstance* p = run.PlayerIn(0);
            CInstance* e = Burrower(c, k.speed);
            if (!e || !p) {
                Line(run, k.name, "no enemy or player", "both");
                continue;
            }
            Place(p, k.player[0], k.player[1]);
            CInstance* wall = k.wall[0] > 0 ? enemytest::Find(BuiltinReal(c, c, game::builtin::instance_create_depth,
                                                                          k.wall[0], k.wall[1], 0, kWall))
                                            : nullptr;
            SetGlobal(var::difficulty, k.difficulty);
            SetGlobal(var::qf_speed, 60);
            SetGlobal(var::dtr, k.dtr);
            // What it must give: the surfacing's draws, or the give-up's.
            Seed(c, seed);
            std::string want;
            if (k.step > 0) {
                const double parts = Call(c, "irandom_range", {8, 12});
                // Each clod draws its own set-up as it is made: jitter, look and
                // its hop's direction, speed, rise and fall.
                for (double n = 0; n < parts; ++n) {
                    for (int32_t axis = 0; axis < 2; ++axis) Call(c, "irandom_range", {-5, 5});
                    Call(c, "choose", {1818, 1819, 1820});
                    Call(c, "irandom", {360});
                    Call(c, "random_range", {0.5, 0.9});
                    Call(c, "random_range", {0.96, 0.98});
                    Call(c, "random_range", {1.08, 1.12});
                }
                const double sound = Call(c, "choose", {kSurfaceSound1, kSurfaceSound2});
                want = "surfaced in step " + std::to_string(k.step) + " at " + Num(k.at[0]) + "," + Num(k.at[1]) +
                       " goal " + Num(k.player[0]) + "," + Num(k.player[1] + 8) +
                       " sprite=1830 speed=0.2 image=0 appear=1 now=1 wait=0 invincible=1 dirt=" + Num(parts) +
                       " sounds: PlayNewSound " + Num(sound) + " 15 -1";
            } else {
                want = GiveUpWant(c, k.difficulty);
            }
            want += " next=" + Num(Next(c));
            Set(e, var::enemy_img_attack_spd, 0.2);
            Seed(c, seed);
            sounds->clear();
            std::string got = "neither";
            for (int32_t step = 1; step <= k.maxSteps; ++step) {
                RunAttack(e);
                const size_t dirt = gameharness::LiveInstances(kDirtPart).size();
                if (Eq(Get(e, var::attack_appear), 1)) {
                    got = "surfaced in step " + std::to_string(step) + " at " + Num(Get(e, var::x)) + "," +
                          Num(Get(e, var::y)) + " goal " + Num(Get(e, var::a_start_x)) + "," +
                          Num(Get(e, var::a_start_y)) + " sprite=" + Num(Get(e, var::sprite_index)) + " speed=" +
                          Num(Get(e, var::delta_image_speed)) + " image=" + Num(Get(e, var::image_index)) +
                          " appear=1 now=" + Num(Get(e, var::attack_now)) + " wait=" + Num(Get(e, var::attack_wait)) +
                          " invincible=" + Num(Get(e, var::invincible)) + " dirt=" + std::to_string(dirt) +
                          " sounds: " + Joined(*sounds);
                    break;
                }
                if (Eq(Get(e, var::state), kRunaway)) {
                    got = GiveUpGot(e, dirt, Joined(*sounds));
                    break;
                }
            }
            got += " next=" + Num(Next(c));
            Line(run, k.name, got, want);
            if (wall) BuiltinReal(c, c, game::builtin::instance_destroy, double(wall->id));
            Sweep(c, e);
        }
    };
    Compare(run.Run(6), std::size(cases));
}

// The start picks the nearest player, or the furthest when the nearest has
// no lives (a lone player without lives is both); with no player at all the
// enemy gives up as at a far wall.
TEST(EnemyAttackBurrow, GoesForTheNearestPlayerWithLivesOrGivesUpWithoutAny) {
    struct Case {
        const char* name;
        int32_t players;
        double lives[2];
        double goal;  // the player slot gone for, -1 none
    };
    const Case cases[] = {
        {"no player", 0, {}, -1},
        {"one player", 1, {1}, 0},
        {"one player without lives", 1, {0}, 0},
        {"two, the nearer with lives", 2, {1, 1}, 0},
        {"two, the nearer without lives", 2, {0, 1}, 1},
        {"two without lives", 2, {0, 0}, 1},
    };
    for (int32_t players = 0; players <= 2; ++players) {
        enemytest::EnemyRun run;
        run.level.players = players;
        auto sounds = WatchSounds(run);
        size_t here = 0;
        for (const Case& k : cases) here += k.players == players ? 1 : 0;
        run.beforeStep = [&run, &cases, sounds, players](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            using namespace script;
            BuiltinReal(c, c, game::builtin::instance_destroy, game::object::o_LevelObject);
            for (const Case& k : cases) {
                if (k.players != players) continue;
                CInstance* e = Burrower(c, 2);
                if (!e) continue;
                const double at[2][2] = {{260, 100}, {200, 200}};
                for (int32_t s = 0; s < players; ++s) {
                    Place(run.PlayerIn(s), at[s][0], at[s][1]);
                    if (CInstance* p = run.PlayerIn(s)) Set(p, var::player_lives, k.lives[s]);
                }
                SetGlobal(var::difficulty, 1);
                SetGlobal(var::qf_speed, 60);
                SetGlobal(var::dtr, 1);
                Seed(c, 9);
                std::string want;
                if (k.goal < 0) {
                    want = GiveUpWant(c, 1);
                } else {
                    const double gx = at[int32_t(k.goal)][0], gy = at[int32_t(k.goal)][1] + 8;
                    const double dir = Call(c, "point_direction", {kEnemyX, kEnemyY, gx, gy});
                    want = "goal " + Num(gx) + "," + Num(gy) + " dir=" + Num(dir) + " appear=0 now=1 wait=0 state=619";
                }
                want += " next=" + Num(Next(c));
                Seed(c, 9);
                Set(e, var::attack_appear, 0.5);
                sounds->clear();
                RunAttack(e);
                std::string got;
                if (Eq(Get(e, var::state), kRunaway))
                    got = GiveUpGot(e, gameharness::LiveInstances(kDirtPart).size(), Joined(*sounds));
                else
                    got = "goal " + Num(Get(e, var::a_start_x)) + "," + Num(Get(e, var::a_start_y)) + " dir=" +
                          Num(Get(e, var::dir)) + " appear=" + Num(Get(e, var::attack_appear)) + " now=" +
                          Num(Get(e, var::attack_now)) + " wait=" + Num(Get(e, var::attack_wait)) + " state=" +
                          Num(Get(e, var::state));
                got += " next=" + Num(Next(c));
                Line(run, k.name, got, want);
                Sweep(c, e);
            }
        };
        SCOPED_TRACE(players);
        Compare(run.Run(6), here);
    }
}

// Surfaced, the enemy is safe and bites nobody until its frame passes 2;
// then it can be hurt (its shadow shows) and bites every overlapping player
// with lives who is not invincible, strongly before frame 6 and weakly from
// it, 999 for a marked player; each bite shakes the screen. Sinking past
// frame 0 makes it safe again, once.
TEST(EnemyAttackBurrow, SnapsAtOverlappingPlayersWhileVulnerableAndSinksSafe) {
    struct Case {
        const char* name;
        double sprite, image, stage;
        double player[2];         // where player 0 stands (the enemy is at 240, 135)
        double lives, invincible;  // of player 0
        bool marked, instaDeath;
        const char* want;
    };
    const Case cases[] = {
        {"surfacing at frame 1.9", kSurfacing, 1.9, 0, {240, 130}, 1, 0, false, false,
         "invincible=1 shadow=0 stage=0 hits: none ss_amp=0"},
        {"surfacing at frame 2", kSurfacing, 2, 0, {240, 130}, 1, 0, false, false,
         "invincible=1 shadow=0 stage=0 hits: none ss_amp=0"},
        {"surfacing at frame 2.5", kSurfacing, 2.5, 0, {240, 130}, 1, 0, false, false,
         "invincible=0 shadow=1 stage=1 hits: 2 3 0.25 dir(240,133) ss_amp=3 ss_f=0.2"},
        {"surfacing at frame 5.9", kSurfacing, 5.9, 1, {236, 140}, 1, 0, false, false,
         "invincible=1 shadow=0 stage=1 hits: 2 3 0.25 dir(236,143) ss_amp=3 ss_f=0.2"},
        {"surfacing at frame 6", kSurfacing, 6, 1, {244, 128}, 1, 0, false, false,
         "invincible=1 shadow=0 stage=1 hits: 1 2 0.1 dir(244,131) ss_amp=3 ss_f=0.2"},
        {"surfacing at frame 7, a marked player", kSurfacing, 7, 1, {240, 130}, 1, 0, true, false,
         "invincible=1 shadow=0 stage=1 hits: 999 2 0.1 dir(240,133) ss_amp=3 ss_f=0.2"},
        {"surfacing at frame 3, instant death", kSurfacing, 3, 1, {240, 130}, 1, 0, false, true,
         "invincible=1 shadow=0 stage=1 hits: 999 3 0.25 dir(240,133) ss_amp=3 ss_f=0.2"},
        {"surfacing, the player invincible", kSurfacing, 3, 0, {240, 130}, 1, 1, false, false,
         "invincible=0 shadow=1 stage=1 hits: none ss_amp=0"},
        {"surfacing, the player without lives", kSurfacing, 3, 0, {240, 130}, 0, 0, false, false,
         "invincible=0 shadow=1 stage=1 hits: none ss_amp=0"},
        {"surfacing, the player apart", kSurfacing, 3, 0, {290, 135}, 1, 0, false, false,
         "invincible=0 shadow=1 stage=1 hits: none ss_amp=0"},
        {"sinking at frame 0", kSinking, 0, 1, {240, 130}, 1, 0, false, false,
         "invincible=0 shadow=1 stage=1 hits: none ss_amp=0"},
        {"sinking at frame 0.5", kSinking, 0.5, 1, {240, 130}, 1, 0, false, false,
         "invincible=1 shadow=0 stage=2 hits: none ss_amp=0"},
        {"sinking at frame 1, already safe", kSinking, 1, 2, {240, 130}, 1, 0, false, false,
         "invincible=0 shadow=1 stage=2 hits: none ss_amp=0"},
        {"another sprite", game::sprite::s_fan_spitter_walk, 4, 0, {240, 130}, 1, 0, false, false,
         "invincible=0 shadow=1 stage=0 hits: none ss_amp=0"},
    };
    enemytest::EnemyRun run;
    run.level.players = 1;
    auto hits = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::HitPlayer, [hits](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string h;
        for (int k = 1; k < 5 && k < argc; ++k) h += (h.empty() ? "" : " ") + Num(ScriptValue_ToReal(*args[k]));
        hits->push_back(h);
    });
    run.beforeStep = [&run, &cases, hits](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        using namespace script;
        for (const Case& k : cases) {
            CInstance* e = Burrower(c, 2);
            CInstance* p = run.PlayerIn(0);
            if (!e || !p) continue;
            CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
            // Set up as the surfacing and the animation end leave it; the
            // values a case must not touch stand at what it would change.
            const bool sinking = k.sprite == kSinking || k.sprite == game::sprite::s_fan_spitter_walk;
            const bool safe = k.stage >= 1 && !sinking;
            Set(e, var::attack_wait, 0);
            Set(e, var::attack_now, 1);
            Set(e, var::attack_appear, 1);
            Set(e, var::sprite_index, k.sprite);
            Set(e, var::image_index, k.image);
            Set(e, var::attack_stage, k.stage);
            Set(e, var::invincible, sinking ? 0 : 1);
            if (shadow) Set(shadow, var::visible, sinking ? 1 : 0);
            if (safe) {
                // Hurtable already: the case shows the bite alone.
                Set(e, var::invincible, 1);
                if (shadow) Set(shadow, var::visible, 0);
            }
            Set(e, var::enemy_damage, 2);
            Set(e, var::enemy_knockoff, 3);
            Set(e, var::enemy_knockoff_fade, 0.25);
            Place(p, k.player[0], k.player[1]);
            Set(p, var::player_lives, k.lives);
            Set(p, var::invincible, k.invincible);
            Set(p, var::insta_death, k.instaDeath ? 1 : 0);
            SetGlobal(var::artefact_death, k.marked ? 1 : 0, int32_t(Get(p, var::player_number)));
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
            hits->clear();
            RunAttack(e);
            std::string h;
            for (const std::string& s : *hits) h += (h.empty() ? "" : "; ") + s;
            std::string got = "invincible=" + Num(Get(e, var::invincible)) +
                              " shadow=" + (shadow ? Num(Get(shadow, var::visible)) : "none") +
                              " stage=" + Num(Get(e, var::attack_stage)) + " hits: " + (h.empty() ? "none" : h) +
                              " ss_amp=" + Num(GetGlobal(var::ss_amp)) +
                              (Eq(GetGlobal(var::ss_amp), 0) ? "" : " ss_f=" + Num(GetGlobal(var::ss_f)));
            // The bite's direction: from 3 px below the player toward the enemy.
            std::string want = k.want;
            const size_t d = want.find("dir(");
            if (d != std::string::npos) {
                const size_t comma = want.find(',', d), close = want.find(')', d);
                const double fx = std::stod(want.substr(d + 4, comma - d - 4));
                const double fy = std::stod(want.substr(comma + 1, close - comma - 1));
                want.replace(d, close - d + 1, Num(Call(c, "point_direction", {fx, fy, kEnemyX, kEnemyY})));
            }
            Line(run, k.name, got, want);
            SetGlobal(var::artefact_death, 0, int32_t(Get(p, var::player_number)));
            Sweep(c, e);
        }
    };
    Compare(run.Run(6), std::size(cases));
}

// Two overlapping players are both bitten in the same step, each with its
// own shake.
TEST(EnemyAttackBurrow, BitesEveryOverlappingPlayerInOneStep) {
    enemytest::EnemyRun run;
    run.level.players = 2;
    auto hits = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::HitPlayer, [hits](CInstance*, CInstance*, int argc, ScriptValue** args) {
        hits->push_back(argc > 0 ? Num(ScriptValue_ToReal(*args[0])) : "?");
    });
    run.beforeStep = [&run, hits](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        using namespace script;
        CInstance* e = Burrower(c, 2);
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        if (!e || !p0 || !p1) return;
        Set(e, var::attack_wait, 0);
        Set(e, var::attack_now, 1);
        Set(e, var::attack_appear, 1);
        Set(e, var::sprite_index, kSurfacing);
        Set(e, var::image_index, 3);
        Place(p0, 236, 132);
        Place(p1, 244, 138);
        Set(p0, var::invincible, 0);
        Set(p1, var::invincible, 0);
        SetGlobal(var::ss_amp, 0);
        hits->clear();
        RunAttack(e);
        // In the order the with visits them; each exactly once.
        std::vector<std::string> bitten;
        for (const std::string& h : *hits)
            bitten.push_back(h == Num(double(p0->id)) ? "p0" : h == Num(double(p1->id)) ? "p1" : h);
        std::sort(bitten.begin(), bitten.end());
        std::string got;
        for (const std::string& b : bitten) got += (got.empty() ? "" : " ") + b;
        Line(run, "two players", got + " ss_amp=" + Num(GetGlobal(var::ss_amp)), "p0 p1 ss_amp=3");
    };
    Compare(run.Run(6), 1);
}

// A real kind 14 in a running level, entered into its attack as the
// movement states do: it travels to below the player, surfaces, bites the
// player once it can be hurt, sinks safe and runs away for 1.2 s (0.7 s on
// difficulty 2). A hit while it can be hurt sends it to the hit state; the
// hit's end puts it back to sink and run. A pause holds it where it is.
TEST(EnemyAttackBurrow, ARealBurrowerSurfacesUnderThePlayerBitesSinksAndRuns) {
    struct Case {
        const char* name;
        double dtr, difficulty;
        bool hit;
        int32_t pausedFrames;
    };
    const Case cases[] = {{"dtr 1", 1, 1, false, 0},
                          {"dtr 2", 2, 1, false, 0},
                          {"difficulty 2", 1, 2, false, 0},
                          {"hit while vulnerable", 1, 1, true, 0},
                          {"paused on the way", 1, 1, false, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        enemytest::EnemyRun run;
        run.level.players = 1;
        *run.dtr = k.dtr;
        run.EnemiesAtRunDtr();
        auto enemy = std::make_shared<double>(-1);
        auto last = std::make_shared<std::string>();
        auto hits = std::make_shared<int32_t>(0);
        auto hitDone = std::make_shared<bool>(false);
        auto frozenAt = std::make_shared<std::string>();
        run.harness.WatchScript(game::row::HitPlayer, [hits](CInstance*, CInstance*, int, ScriptValue**) { ++*hits; });
        constexpr int32_t kEntry = 5;
        run.beforeStep = [&run, &k, enemy, last, hits, hitDone, frozenAt](int32_t frame, CInstance* c) {
            using namespace script;
            const bool paused = frame >= kEntry + 3 && frame < kEntry + 3 + k.pausedFrames;
            SetGlobal(var::paused, paused ? 1 : 0);
            SetGlobal(var::difficulty, k.difficulty);
            CInstance* p = run.PlayerIn(0);
            if (frame == 4) {
                BuiltinReal(c, c, game::builtin::instance_destroy, game::object::o_LevelObject);
                CInstance* e = Quiet(c, 14, 200, 135);
                if (!e || !p) return;
                *enemy = double(e->id);
                Place(p, 240, 127);
                return;
            }
            CInstance* e = enemytest::Find(*enemy);
            if (!e || !p) return;
            // The player stands still and takes the bite without dying.
            Set(p, var::x, 240);
            Set(p, var::y, 127);
            Set(p, var::player_lives, 5);
            Set(p, var::state, game::row::PlayerMoveState);
            Set(p, var::invincible, 0);
            if (frame == kEntry) {
                Set(e, var::state, kAttack);
                Set(e, var::enemy_dest, Get(p, var::id));
                Set(e, var::attack_wait, 1);
                return;
            }
            if (paused) {
                const std::string at = Num(Get(e, var::x));
                if (frozenAt->empty()) *frozenAt = at;
                if (*frozenAt != at) run.harness.Report("moved while paused");
                return;
            }
            const double st = Get(e, var::state);
            const double sprite = Get(e, var::sprite_index);
            const std::string look = Eq(sprite, kSurfacing) ? "surfacing" : Eq(sprite, kSinking) ? "sinking" : "other";
            const std::string state = Eq(st, kAttack) ? "attack" : Eq(st, kRunaway) ? "runaway" : Eq(st, kHit) ? "hit" : Num(st);
            CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
            std::string now = state + " " + (Eq(st, kAttack) ? look : "") +
                              (Eq(Get(e, var::invincible), 1) ? " safe" : " hurtable") +
                              (shadow && Eq(Get(shadow, var::visible), 1) ? " shown" : " hidden") +
                              (*hits > 0 ? " bitten" : "");
            if (Eq(st, kAttack) && Eq(Get(e, var::attack_appear), 0)) now = "attack underground";
            if (Eq(st, kRunaway) && last->find("runaway") == std::string::npos)
                now += " for " + Num(Get(e, var::delta_alarm, 5));
            if (now != *last) {
                run.harness.Report(now);
                *last = now;
            }
            if (k.hit && !*hitDone && Eq(st, kAttack) && Eq(Get(e, var::invincible), 0)) {
                *hitDone = true;
                Value r;
                Script(c, c, r, game::row::HitEnemy, double(e->id), 1, 0, 0.1, 0, 5, Get(p, var::id));
                run.harness.Report("hit: state " + Num(Get(e, var::state)));
            }
        };
        const std::string report = run.Run(int32_t(kEntry + 2 + k.pausedFrames + 200 / k.dtr));
        // 1.2 s (0.7 s) of 60 steps, seen after one End Step has counted it down by dtr.
        const std::string runaway = "runaway  safe hidden bitten for " + Num((k.difficulty == 2 ? 42 : 72) - k.dtr);
        std::string want;
        if (!k.hit)
            want = "attack underground\n"
                   "attack surfacing safe hidden\n"
                   "attack surfacing hurtable shown bitten\n"
                   "attack sinking hurtable shown bitten\n"
                   "attack sinking safe hidden bitten\n" +
                   runaway + "\n";
        else
            want = "attack underground\n"
                   "attack surfacing safe hidden\n"
                   "attack surfacing hurtable shown bitten\n"
                   "hit: state 620\n"
                   "hit  hurtable shown bitten\n"
                   "attack sinking hurtable shown bitten\n"
                   "attack sinking safe hidden bitten\n" +
                   runaway + "\n";
        // What follows the run-away is no longer this attack's.
        const size_t end = report.find(runaway);
        EXPECT_EQ(end == std::string::npos ? report : report.substr(0, end + runaway.size() + 1), want) << report;
    }
}

}  // namespace enemy_attacks_burrow
