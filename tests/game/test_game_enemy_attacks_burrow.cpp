// Enemy attacks: burrowing, the aimed spark shot and the flight. Enemies are
// made by the creation protocol in a running level with players; the child
// reports "name|got|want" lines (random draws replayed from the same seed)
// and the parent compares each pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_burrow {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr double kRoam = 616, kRunaway = 618, kAttack = 619, kHit = 620;
constexpr double kEnemyX = 240, kEnemyY = 135;
constexpr int32_t kSparkSlug = 772;  // o_spark_slug_bullet
constexpr double kChargeSound = 866, kShotSound = 867;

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
                Set(e, var::walk, 1700);
                Set(e, var::sprite_index, 1701);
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
            Set(e, var::attack_nr, 1700);
            Set(e, var::attack_go, 1701);
            Set(e, var::enemy_img_attack_nr_spd, 0.11);
            Set(e, var::enemy_img_attack_spd, 0.2);
            Set(e, var::enemy_damage, 2);
            Set(e, var::enemy_knockoff, 2.5);
            Set(e, var::enemy_knockoff_fade, 0.15);
            Set(e, var::sprite_index, 1702);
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
                Set(e, var::attack_go, 1701);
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

}  // namespace enemy_attacks_burrow
