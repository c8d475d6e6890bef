// Bullets: the crystal gun's effects (blue sparks, blue explosions, end
// sparks) and the compressor's piercing shot, through the real start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_effects_compressor {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCompressor = game::object::o_bullet_compressor;
constexpr int32_t kEndSpark = game::object::o_crystal_end_spark;
constexpr int32_t kSwampBoss = game::object::o_swamp_boss;       // an o_Boss
constexpr int32_t kWall = game::object::o_swamp_wall_00;              // an o_LevelObject
constexpr int32_t kRoots = game::object::o_swamp_roots;             // an o_Destruct
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr double kListKind = 2;
constexpr double kCompressorWeapon = 8;
constexpr double kCompressorSound = game::sound::snd_compressor_hit;

// A number as the lines write it: four decimals at most, no negative zero.
inline std::string N(double d) {
    d = std::round(d * 10000) / 10000;
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

// Live: neither destroyed (the frame may not have swept it yet) nor deactivated.
inline bool Live(double id) {
    CInstance* i = bullettest::Find(id);
    return i && !i->IsMarked() && !i->IsDeactivated();
}

inline CInstance* Make(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return bullettest::Find(script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object));
}

// One step of `row` on the instance at frame-time factor `dtr`, the test
// being the only one that steps it.
inline void StepAt(CInstance* self, int32_t row, double dtr) {
    SetGlobal(var::dtr, dtr);
    script::ScriptReal(self, self, row);
}

inline void DestroyAll(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
}

inline double ListExists(double list) {
    return script::BuiltinReal(nullptr, nullptr, builtin::ds_exists, list, kListKind);
}

// An argument of a watched call as a number.
inline double Arg(int argc, ScriptValue** args, int k) { return k < argc ? ScriptValue_ToReal(*args[k]) : -999; }

// Instances named for the report lines.
struct Names {
    std::map<double, std::string> byId;
    std::string operator()(double id) const {
        auto it = byId.find(id);
        return it == byId.end() ? N(id) : it->second;
    }
};

// A hit call's arguments as a line: the target by name, the rest as numbers
// (the attacker by name too).
inline std::string HitLine(const char* what, const Names& names, int argc, ScriptValue** args, int attacker) {
    std::string line = std::string(what) + " " + names(Arg(argc, args, 0));
    for (int k = 1; k < argc; ++k) line += " " + (k == attacker ? names(Arg(argc, args, k)) : N(Arg(argc, args, k)));
    return line;
}

// An enemy made as every creator makes one, held still, with a hit box of
// ±half around its position and lives enough for every hit.
inline CInstance* Enemy(CInstance* c, double x, double y, double half = 6) {
    CInstance* e = bullettest::Find(enemytest::Make(c, 0, x, y));
    enemytest::HoldStill(e);
    Set(e, var::x1, -half);
    Set(e, var::y1, -half);
    Set(e, var::x2, half);
    Set(e, var::y2, half);
    Set(e, var::enemy_lives, 100);
    Set(e, var::invincible, 0);
    return e;
}

// ===========================================================================
// Crystal gun effects, each stepped by the test alone

// The spark as its step is described: a model to check the script against.
struct SparkModel {
    double x, y, spd, dir, frame = 0;
    bool destroyed = false;
    double alpha = 1;
    void Step(double dtr) {
        frame += dtr;
        x += std::cos(dir * M_PI / 180) * spd * dtr;
        y -= std::sin(dir * M_PI / 180) * spd * dtr;
        spd *= std::pow(0.95, dtr);
        if (frame - 40 > 1e-5) destroyed = true;
        alpha = 1 - frame * 0.025;
    }
    std::string Line() const {
        return N(x) + " " + N(y) + " spd " + N(spd) + " frame " + N(frame) + " alpha " + N(alpha) +
               (destroyed ? " gone" : "");
    }
};

inline std::string SparkLine(CInstance* s, double id) {
    return N(Get(s, var::x)) + " " + N(Get(s, var::y)) + " spd " + N(Get(s, var::spd)) + " frame " +
           N(Get(s, var::frame)) + " alpha " + N(Get(s, var::image_alpha)) + (Live(id) ? "" : " gone");
}

// A spark flies along the direction its creator gives, loses 5 % of its speed
// per nominal step whatever the frame time, fades over 40 steps and is gone
// on its 41st (its alpha still written on that step).
TEST(BulletsEffectsCompressor, ABlueSparkFliesSlowsAndFadesByTheFrameTime) {
    struct Case {
        const char* name;
        double dir;
        std::vector<double> dtrs;
    };
    const Case cases[] = {
        {"up, two nominal steps", 90, {1, 1}},
        {"up, one long step", 90, {2}},
        {"along +x by default", -1, {1, 0.5, 3}},
        {"left, 41 nominal steps", 180, std::vector<double>(41, 1)},
    };
    bullettest::BulletRun run;
    std::string expected;
    for (const Case& k : cases) {
        SparkModel model{100, 100, 2, k.dir >= 0 ? k.dir : 0};
        for (double d : k.dtrs) model.Step(d);
        expected += std::string(k.name) + ": made with dir 0, spd in [0.5, 2] 1, frame 0\n  " + model.Line() + "\n";
    }
    run.setUp = [&](int32_t, CInstance* c) {
        for (const Case& k : cases) {
            CInstance* s = Make(c, game::object::o_blue_spark, 100, 100, -998);
            const double id = s->id;
            const double spd0 = Get(s, var::spd);
            run.harness.Report(std::string(k.name) + ": made with dir " + N(Get(s, var::dir)) + ", spd in [0.5, 2] " +
                               std::to_string(spd0 >= 0.5 && spd0 <= 2) + ", frame " + N(Get(s, var::frame)));
            Set(s, var::spd, 2);
            if (k.dir >= 0) Set(s, var::dir, k.dir);
            for (double d : k.dtrs) StepAt(s, game::row::BlueSpark, d);
            run.harness.Report("  " + SparkLine(s, id));
        }
        DestroyAll(c, {game::object::o_blue_spark});
    };
    const std::string out = run.Run(4);
    EXPECT_EQ(out, expected);
    // The long step slows the spark as much as the two nominal ones.
    const size_t first = out.find("spd 1.805 frame 2 alpha 0.95\n");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("spd 1.805 frame 2 alpha 0.95\n", first + 1), std::string::npos) << out;
}

// 40 nominal steps leave a spark; the 41st ends it.
TEST(BulletsEffectsCompressor, ABlueSparkLivesFortyOneNominalSteps) {
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        for (int32_t steps : {40, 41}) {
            CInstance* s = Make(c, game::object::o_blue_spark, 100, 100, -998);
            const double id = s->id;
            for (int32_t k = 0; k < steps; ++k) StepAt(s, game::row::BlueSpark, 1);
            run.harness.Report(std::to_string(steps) + ": " + (Live(id) ? "live" : "gone") + ", alpha " +
                               N(Get(s, var::image_alpha)));
        }
        DestroyAll(c, {game::object::o_blue_spark});
    };
    EXPECT_EQ(run.Run(4), "40: live, alpha 0\n41: gone, alpha -0.025\n");
}

// While the game is paused an effect keeps everything; its first unpaused
// step counts from where it stood.
TEST(BulletsEffectsCompressor, APausedEffectStandsStillAndGoesOnWhenThePauseEnds) {
    struct Case {
        const char* name;
        int32_t object;
        int32_t row;
    };
    const Case cases[] = {
        {"spark", game::object::o_blue_spark, game::row::BlueSpark},
        {"explosion", game::object::o_blue_explosion, game::row::BlueExplosion},
        {"end spark", kEndSpark, game::row::CrystalEndSpark},
    };
    bullettest::BulletRun run;
    const auto look = [](CInstance* s) {
        return N(Get(s, var::x)) + " " + N(Get(s, var::y)) + " frame " + N(Get(s, var::frame)) + " scale " +
               N(Get(s, var::image_xscale)) + " angle " + N(Get(s, var::image_angle)) + " alpha " +
               N(Get(s, var::image_alpha)) + " held " + N(Get(s, var::pause_started));
    };
    std::string expected;
    run.setUp = [&](int32_t, CInstance* c) {
        for (const Case& k : cases) {
            CInstance* s = Make(c, k.object, 100, 100, -998);
            Set(s, var::spd, k.object == game::object::o_blue_spark ? 1 : 0.05);
            Set(s, var::image_angle, 10);
            const std::string before = look(s);
            SetGlobal(var::paused, 1);
            StepAt(s, k.row, 1);
            StepAt(s, k.row, 1);
            const std::string held = look(s);
            SetGlobal(var::paused, 0);
            StepAt(s, k.row, 1);
            run.harness.Report(std::string(k.name) + ": held " + std::to_string(held == before.substr(0, before.size() - 1) + "1") +
                               ", then " + look(s));
        }
        DestroyAll(c, {game::object::o_blue_spark, game::object::o_blue_explosion, kEndSpark});
    };
    const std::string out = run.Run(4);
    // Held: all as before, only the freeze mark set. After: one step from the start.
    EXPECT_NE(out.find("spark: held 1, then 101 100 frame 1 scale 1 angle 10 alpha 0.975 held 0\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("explosion: held 1, then 100 100 frame 1 scale 0.5 angle 10 alpha 1 held 0\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("end spark: held 1, then 100 100 frame 0 scale 0.95 angle "), std::string::npos) << out;
}

// An explosion is unseen when made and brings one end spark at its place in
// front of it; it grows by 0.5 a nominal step to at most 1, holds until its
// fourth step, then shrinks by its speed and is gone the step after it
// reaches 0. A long step past the fourth starts the shrink from where the
// growth stood.
TEST(BulletsEffectsCompressor, ABlueExplosionSwellsHoldsAndShrinksAway) {
    struct Case {
        const char* name;
        std::vector<double> dtrs;
        std::string scales;  // after each step; "gone" when destroyed
    };
    std::vector<double> nominal(25, 1);
    std::string nominalScales = "0.5 1 1";
    for (int32_t k = 1; k <= 20; ++k) nominalScales += " " + N(1 - 0.05 * k);
    nominalScales += " 0(gone) gone";
    const Case cases[] = {
        {"nominal", nominal, nominalScales},
        {"long step past the growth", {1.5, 3, 1}, "0.75 0.6 0.55"},
        {"at most 1", {3, 1}, "1 0.95"},
    };
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        for (const Case& k : cases) {
            const size_t sparksBefore = gameharness::LiveInstances(kEndSpark).size();
            CInstance* e = Make(c, game::object::o_blue_explosion, 120, 80, -998);
            const double id = e->id;
            std::string line = std::string(k.name) + ": made " + N(Get(e, var::image_xscale)) + " " +
                               N(Get(e, var::image_yscale)) + ", spd " + N(Get(e, var::spd));
            const std::vector<int32_t> sparks = gameharness::LiveInstances(kEndSpark);
            line += ", end sparks " + std::to_string(sparks.size() - sparksBefore);
            if (!sparks.empty()) {
                CInstance* s = bullettest::Find(sparks.back());
                line += " at " + N(Get(s, var::x)) + " " + N(Get(s, var::y)) + " depth " + N(Get(s, var::depth));
            }
            line += ":";
            for (double d : k.dtrs) {
                if (!Live(id)) {
                    line += " gone";
                    continue;
                }
                StepAt(e, game::row::BlueExplosion, d);
                line += " " + N(Get(e, var::image_xscale));
                if (Get(e, var::image_yscale) != Get(e, var::image_xscale)) line += "(y differs)";
                if (!Live(id)) line += "(gone)";
            }
            run.harness.Report(line);
            DestroyAll(c, {game::object::o_blue_explosion, kEndSpark});
        }
    };
    std::string expected;
    for (const Case& k : cases)
        expected += std::string(k.name) + ": made 0 0, spd 0.05, end sparks 1 at 120 80 depth -997: " + k.scales + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// An end spark takes one of the four shard sprites, a whole start angle from
// 0 to 360 and a spin sense, all by the engine's draws; it turns 3 degrees
// and shrinks by 0.05 a nominal step in that sense, and is gone once its
// scale is below 0.1.
TEST(BulletsEffectsCompressor, AnEndSparkSpinsItsOwnWayAndShrinksAway) {
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        std::set<double> sprites, spins;
        bool wholeAngles = true;
        double low = 1000, high = -1000;
        for (int32_t k = 0; k < 300; ++k) {
            CInstance* s = Make(c, kEndSpark, 50, 50, -997);
            sprites.insert(Get(s, var::sprite_index));
            spins.insert(Get(s, var::spin_dir));
            const double a = Get(s, var::image_angle);
            wholeAngles = wholeAngles && a == std::floor(a);
            low = std::min(low, a);
            high = std::max(high, a);
        }
        std::string line = "sprites";
        for (double s : sprites) line += " " + N(s);
        line += "; spins";
        for (double s : spins) line += " " + N(s);
        line += "; whole angles " + std::to_string(wholeAngles) + " within [0, 360] " +
                std::to_string(low >= 0 && high <= 360) + ", spread " + std::to_string(high - low > 300);
        run.harness.Report(line);
        DestroyAll(c, {kEndSpark});
        struct Case {
            double spin, dtr;
        };
        for (const Case k : {Case{1, 1}, Case{-1, 1}, Case{-1, 2}}) {
            CInstance* s = Make(c, kEndSpark, 50, 50, -997);
            const double id = s->id;
            Set(s, var::spin_dir, k.spin);
            Set(s, var::image_angle, 100);
            StepAt(s, game::row::CrystalEndSpark, k.dtr);
            std::string l = "spin " + N(k.spin) + " dtr " + N(k.dtr) + ": angle " + N(Get(s, var::image_angle)) +
                            " scale " + N(Get(s, var::image_xscale)) + " " + N(Get(s, var::image_yscale));
            int32_t steps = 1;
            while (Live(id) && steps < 100) {
                StepAt(s, game::row::CrystalEndSpark, k.dtr);
                ++steps;
            }
            run.harness.Report(l + ", gone on step " + std::to_string(steps));
        }
        DestroyAll(c, {kEndSpark});
    };
    EXPECT_EQ(run.Run(4),
              "sprites 1046 1047 1048 1049; spins -1 1; whole angles 1 within [0, 360] 1, spread 1\n"
              "spin 1 dtr 1: angle 103 scale 0.95 0.95, gone on step 19\n"
              "spin -1 dtr 1: angle 97 scale 0.95 0.95, gone on step 19\n"
              "spin -1 dtr 2: angle 94 scale 0.9 0.9, gone on step 10\n");
}

// Through the frame loop: an explosion and its end spark live their nominal
// number of steps, longer by the frames a pause holds them.
TEST(BulletsEffectsCompressor, ExplosionsAndEndSparksEndThemselvesInTheFrameLoopAndWaitOutAPause) {
    struct Case {
        int32_t pauseFrames;
    };
    constexpr int32_t kMade = 5;
    constexpr int32_t kPauseAt = 10;
    for (const Case k : {Case{0}, Case{7}}) {
        bullettest::BulletRun run;
        run.AtRunDtr(game::event::o_blue_explosion_Step_0);
        run.AtRunDtr(game::event::o_crystal_end_spark_Step_0);
        double explosion = -1, spark = -1;
        int32_t explosionGone = -1, sparkGone = -1;
        // Made before the frame's steps, its first step is in that frame: N
        // steps of life end before frame kMade + N.
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame == kMade) {
                CInstance* e = Make(c, game::object::o_blue_explosion, 200, 100, -998);
                explosion = e->id;
                const std::vector<int32_t> sparks = gameharness::LiveInstances(kEndSpark);
                spark = sparks.empty() ? -1 : sparks.back();
            }
            if (frame > kMade && explosionGone < 0 && !Live(explosion)) {
                explosionGone = frame;
                run.harness.Report("explosion gone after " + std::to_string(frame - kMade));
            }
            if (frame > kMade && sparkGone < 0 && !Live(spark)) {
                sparkGone = frame;
                run.harness.Report("end spark gone after " + std::to_string(frame - kMade));
            }
            SetGlobal(var::paused, frame >= kPauseAt && frame < kPauseAt + k.pauseFrames ? 1 : 0);
        };
        EXPECT_EQ(run.Run(kMade + 40), "end spark gone after " + std::to_string(19 + k.pauseFrames) +
                                           "\nexplosion gone after " + std::to_string(24 + k.pauseFrames) + "\n")
            << k.pauseFrames;
    }
}

// ===========================================================================
// The compressor

inline CInstance* FireCompressor(CInstance* shooter, double x, double y, bullettest::Gun g) {
    return bullettest::Find(bullettest::Fire(shooter, kCompressor, x, y, g));
}

inline void BulletStep(CInstance* b, double dtr) { StepAt(b, game::row::BulletCompressor, dtr); }

// Created: depth set once from where it was made, not hidden, animation
// stopped, its own list. The first unpaused step only shows it, turns it and
// starts the animation; the next ones move it by speed × dtr along its
// direction, the depth staying. The Destroy frees the list.
TEST(BulletsEffectsCompressor, ACompressorSetsUpOnItsFirstStepAndKeepsItsDepth) {
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* b = FireCompressor(p, 100, 120, bullettest::Gun{.speed = 3, .dir = 30, .hitpoints = 5});
        const double list = Get(b, var::targets);
        const auto look = [&](const char* when) {
            run.harness.Report(std::string(when) + ": at " + N(Get(b, var::x)) + " " + N(Get(b, var::y)) + " depth " +
                               N(Get(b, var::depth)) + " first_time " + N(Get(b, var::first_time)) + " visible " +
                               N(Get(b, var::visible)) + " animation " + N(Get(b, var::delta_image_speed)) +
                               " angle " + N(Get(b, var::image_angle)) + " dir " + N(Get(b, var::bullet_dir)) +
                               " list " + N(ListExists(list)));
        };
        look("made");
        SetGlobal(var::paused, 1);
        BulletStep(b, 1);
        look("paused");
        SetGlobal(var::paused, 0);
        BulletStep(b, 1);
        look("first step");
        BulletStep(b, 1);
        look("second step");
        BulletStep(b, 2);
        look("at dtr 2");
        script::Value r;
        script::Builtin(b, b, r, builtin::instance_destroy);
        run.harness.Report("destroyed: list " + N(ListExists(list)));
    };
    const double dx = 3 * std::cos(M_PI / 6), dy = -3 * std::sin(M_PI / 6);
    EXPECT_EQ(run.Run(4), "made: at 100 120 depth -120 first_time 1 visible 1 animation 0 angle 0 dir 30 list 1\n"
                          "paused: at 100 120 depth -120 first_time 1 visible 1 animation 0 angle 0 dir 30 list 1\n"
                          "first step: at 100 120 depth -120 first_time 0 visible 1 animation 0.4 angle 210 dir 30 list 1\n"
                          "second step: at " + N(100 + dx) + " " + N(120 + dy) +
                              " depth -120 first_time 0 visible 1 animation 0.4 angle 210 dir 30 list 1\n"
                              "at dtr 2: at " + N(100 + 3 * dx) + " " + N(120 + 3 * dy) +
                              " depth -120 first_time 0 visible 1 animation 0.4 angle 210 dir 30 list 1\n"
                              "destroyed: list 0\n");
}

// A step's distance is cut into parts of at most 2 pixels and the targets
// are tested after every part: an enemy whose box lies between two parts'
// ends of one step is hurt although the step ends past it.
TEST(BulletsEffectsCompressor, ACompressorTestsAfterEveryPartOfItsStep) {
    struct Case {
        double speed, dtr;
        int32_t parts;
    };
    const Case cases[] = {{1.5, 1, 1}, {5, 1, 3}, {1.5, 2, 2}, {4, 3, 7}};
    bullettest::BulletRun run;
    std::vector<double> asked;
    int32_t hits = 0;
    run.harness.WatchScript(game::row::CheckBulletSpeed,
                            [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (self && self->objectIndex == kCompressor) asked.push_back(Arg(argc, args, 0));
                            });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++hits; });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 20);
        Set(p, var::y, 20);
        for (const Case& k : cases) {
            const double travel = k.speed * k.dtr;
            // A thin box just past the middle of the step's path, not at its end.
            CInstance* e = Enemy(c, 300 + travel / 2 + 0.5, 200, 0.25);
            CInstance* b = FireCompressor(p, 300, 200, bullettest::Gun{.speed = k.speed, .dir = 0, .hitpoints = 5});
            BulletStep(b, 1);
            asked.clear();
            hits = 0;
            BulletStep(b, k.dtr);
            run.harness.Report("speed " + N(k.speed) + " dtr " + N(k.dtr) + ": asked " +
                               (asked.size() == 1 ? N(asked[0]) : "?") + ", moved " + N(Get(b, var::x) - 300) +
                               ", parts " + N(Get(b, var::bullet_spd_part, 0)) + ".. , enemy hurt " +
                               std::to_string(hits) + ", box past the end " +
                               std::to_string(Get(e, var::x) + 0.25 < Get(b, var::x)));
            DestroyAll(c, {kCompressor, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Case& k : cases) {
        const double travel = k.speed * k.dtr;
        expected += "speed " + N(k.speed) + " dtr " + N(k.dtr) + ": asked " + N(travel) + ", moved " + N(travel) +
                    ", parts " + N(travel > 2 ? 2 : travel) + ".. , enemy hurt 1, box past the end " +
                    std::to_string(k.parts > 1) + "\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

// Through a row of enemies: every enemy it crosses is hurt once with the
// bullet's values and the sound, however many parts it overlaps; one dead or
// invincible when touched is not entered and is hurt once it can be, while
// still touched; two touched in one part are both hurt, newest first; a
// second bullet hurts them again.
TEST(BulletsEffectsCompressor, ACompressorHurtsEveryEnemyItCrossesOnce) {
    bullettest::BulletRun run;
    Names names;
    std::vector<std::string> calls;
    int32_t step = 0;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        calls.push_back("step " + std::to_string(step) + ": " + HitLine("HitEnemy", names, argc, args, 6));
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
        if (other && other->objectIndex == kCompressor)
            calls.push_back("  sound " + N(Arg(argc, args, 0)) + " " + N(Arg(argc, args, 1)) + " " +
                            N(Arg(argc, args, 2)) + " " + N(Arg(argc, args, 3)) + " by " + names(self ? self->id : -1));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 20);
        Set(p, var::y, 20);
        names.byId[p->id] = "shooter";
        struct Target {
            const char* name;
            double x;
            double lives, invincible;
        };
        const Target targets[] = {
            {"A", 70, 100, 0}, {"dead", 90, 0, 0}, {"shielded", 110, 100, 1}, {"older", 140, 100, 0},
            {"newer", 140, 100, 0},
        };
        std::vector<CInstance*> made;
        for (const Target& t : targets) {
            CInstance* e = Enemy(c, t.x, 200);
            Set(e, var::enemy_lives, t.lives);
            Set(e, var::invincible, t.invincible);
            names.byId[e->id] = t.name;
            made.push_back(e);
        }
        for (const char* bullet : {"first", "second"}) {
            calls.clear();
            CInstance* b = FireCompressor(p, 50, 200, bullettest::Gun{.speed = 1.5, .dir = 0, .knockoff = 4,
                                                                      .knockoffFade = 0.1, .hitpoints = 5,
                                                                      .sound = kCompressorSound});
            for (step = 0; step < 80; ++step) {
                // The shield drops while the bullet is still inside its box.
                if (Get(b, var::x) > 108) Set(made[2], var::invincible, 0);
                BulletStep(b, 1);
                for (CInstance* e : made)
                    if (e != made[1]) {
                        // Only the bullet's own list keeps it from hurting again.
                        Set(e, var::enemy_lives, 100);
                        if (e != made[2] || Get(b, var::x) > 108) Set(e, var::invincible, 0);
                    }
            }
            run.harness.Report(std::string(bullet) + " bullet, at " + N(Get(b, var::x)) + ":");
            for (const std::string& line : calls) run.harness.Report(line);
            DestroyAll(c, {kCompressor});
            Set(made[2], var::invincible, 1);
        }
    };
    // Parts of 1.5 px from x 50 (step 0 only sets up): the bullet at x 50 +
    // 1.5 (s - 1) after step s; a box of ±6 is first met when x is 6 short
    // of the enemy, through the bullet's own 6-pixel mask 3 px earlier.
    const std::string out = run.Run(4);
    for (const char* bullet : {"first", "second"}) {
        const size_t at = out.find(std::string(bullet) + " bullet");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string part = out.substr(at, out.find(" bullet", at + 10) - at);
        for (const char* who : {"A", "shielded", "older", "newer"}) {
            const std::string call = std::string(": HitEnemy ") + who + " 5 4 0.1 180 1 shooter\n";
            const size_t first = part.find(call);
            EXPECT_NE(first, std::string::npos) << who << "\n" << part;
            EXPECT_EQ(part.find(call, first + 1), std::string::npos) << who << " twice\n" << part;
            EXPECT_NE(part.find(call + "  sound 451 12 0 -1 by " + who + "\n"), std::string::npos) << part;
        }
        EXPECT_EQ(part.find("HitEnemy dead"), std::string::npos) << part;
        // The two in one place: in the same step, the newer first.
        const size_t newer = part.find("HitEnemy newer"), older = part.find("HitEnemy older");
        ASSERT_NE(newer, std::string::npos);
        ASSERT_NE(older, std::string::npos);
        EXPECT_LT(newer, older) << part;
        EXPECT_EQ(part.substr(part.rfind("step", newer), 8), part.substr(part.rfind("step", older), 8)) << part;
    }
    // The bullet flew on through all of them.
    EXPECT_NE(out.find("first bullet, at 168.5:"), std::string::npos) << out;
    // The shielded enemy was hurt only once its shield dropped (the bullet
    // past 108 before the step), though touched from about 101 on.
    const size_t shielded = out.find("HitEnemy shielded");
    ASSERT_NE(shielded, std::string::npos);
    const int32_t stepOfShielded = std::stoi(out.substr(out.rfind("step ", shielded) + 5));
    EXPECT_GT(50 + 1.5 * (stepOfShielded - 1), 108) << out;
    EXPECT_LT(50 + 1.5 * (stepOfShielded - 1), 110) << out;
}

// Static enemies by their hit box, bosses by their own mask: each hurt once
// with the bullet's values; a boss that cannot be hurt or has no lives is
// passed through without anything; walls do not stop the bullet.
TEST(BulletsEffectsCompressor, ACompressorHurtsStaticEnemiesAndBossesOnceAndPassesTheUnhurtable) {
    bullettest::BulletRun run;
    Names names;
    std::vector<std::string> calls;
    run.harness.WatchScript(game::row::HitStaticEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        calls.push_back(HitLine("HitStaticEnemy", names, argc, args, 5));
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        calls.push_back(HitLine("HitBoss", names, argc, args, 2));
    });
    int32_t sounds = 0;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance* other, int, ScriptValue**) {
        if (other && other->objectIndex == kCompressor) ++sounds;
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 20);
        Set(p, var::y, 20);
        names.byId[p->id] = "shooter";
        CInstance* s = Make(c, game::object::o_EnemyStatic, 80, 200);
        const std::pair<const VariableRefEntry*, double> box[] = {{&var::x1, -4.0}, {&var::y1, -4.0}, {&var::x2, 4.0},
                                                                   {&var::y2, 4.0}, {&var::enemy_lives, 100.0},
                                                                   {&var::invincible, 0.0}};
        for (const auto& [v, d] : box)
            Set(s, *v, d);
        names.byId[s->id] = "static";
        struct BossCase {
            const char* name;
            double x, lives, canTakeDamage;
        };
        std::vector<CInstance*> bosses;
        for (const BossCase& k : {BossCase{"boss", 150, 100, 1}, BossCase{"shielded boss", 230, 100, 0},
                                  BossCase{"beaten boss", 310, 0, 1}}) {
            CInstance* b = Make(c, kSwampBoss, k.x, 200);
            Set(b, var::boss_lives, k.lives);
            Set(b, var::can_take_damage, k.canTakeDamage);
            names.byId[b->id] = k.name;
            bosses.push_back(b);
        }
        Make(c, kWall, 190, 200);
        CInstance* b = FireCompressor(p, 50, 200, bullettest::Gun{.speed = 2, .dir = 0, .hitpoints = 5,
                                                                  .sound = kCompressorSound});
        BulletStep(b, 1);
        for (int32_t k = 0; k < 160; ++k) {
            BulletStep(b, 1);
            Set(s, var::enemy_lives, 100);
            Set(s, var::invincible, 0);
            Set(bosses[0], var::boss_lives, 100);
            Set(bosses[0], var::can_take_damage, 1);
        }
        for (const std::string& line : calls) run.harness.Report(line);
        run.harness.Report("sounds " + std::to_string(sounds) + ", bullet live " + std::to_string(Live(b->id)) +
                           " at " + N(Get(b, var::x)));
        DestroyAll(c, {kCompressor});
    };
    EXPECT_EQ(run.Run(4), "HitStaticEnemy static 5 1 180 1 shooter\nHitBoss boss 5 shooter\nsounds 2, bullet live 1 at 370\n");
}

// In a tournament the bullet hurts every player it crosses but its shooter,
// once, whatever their state, while they have lives and are not invincible,
// and leaves enemies alone.
TEST(BulletsEffectsCompressor, InATournamentACompressorHurtsEveryOtherPlayerOnceInAnyState) {
    struct Case {
        const char* name;
        double state, lives, invincible;
    };
    const Case cases[] = {
        {"moving", 289, 3, 0}, {"hit", 290, 3, 0}, {"dying", 291, 3, 0}, {"invincible", 289, 3, 1}, {"no lives", 289, 0, 0},
    };
    bullettest::BulletRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    Names names;
    std::vector<std::string> calls;
    int32_t enemyHits = 0;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        calls.push_back(HitLine("HitPlayer", names, argc, args, 5));
    });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++enemyHits; });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* shooter = run.PlayerIn(0);
        CInstance* target = run.PlayerIn(1);
        names.byId[shooter->id] = "shooter";
        names.byId[target->id] = "target";
        Enemy(c, 150, 200);
        for (const Case& k : cases) {
            calls.clear();
            Set(shooter, var::x, 60);
            Set(shooter, var::y, 200);
            Set(target, var::x, 100);
            Set(target, var::y, 200);
            CInstance* b = FireCompressor(shooter, 60, 200, bullettest::Gun{.speed = 1.5, .dir = 0, .knockoff = 4,
                                                                            .knockoffFade = 0.1, .hitpoints = 5,
                                                                            .sound = kCompressorSound});
            BulletStep(b, 1);
            for (int32_t s = 0; s < 80; ++s) {
                Set(shooter, var::state, k.state);
                Set(target, var::state, k.state);
                Set(target, var::player_lives, k.lives);
                Set(target, var::invincible, k.invincible);
                Set(shooter, var::invincible, 0);
                Set(shooter, var::player_lives, 3);
                Set(target, var::x, 100);
                Set(target, var::y, 200);
                BulletStep(b, 1);
            }
            std::string line = std::string(k.name) + ":";
            for (const std::string& call : calls) line += " " + call;
            run.harness.Report(line);
            DestroyAll(c, {kCompressor});
        }
        run.harness.Report("enemy hits " + std::to_string(enemyHits));
    };
    EXPECT_EQ(run.Run(4), "moving: HitPlayer target 5 4 0.1 180 shooter -1 -1 -1\n"
                          "hit: HitPlayer target 5 4 0.1 180 shooter -1 -1 -1\n"
                          "dying: HitPlayer target 5 4 0.1 180 shooter -1 -1 -1\n"
                          "invincible:\nno lives:\nenemy hits 0\n");
}

// Walls and props do not end the bullet: a destructible it meets is given
// the bullet's direction and shooter and broken, a statue in world 1 lets
// its ghost go the opposite way, a hidden door that may show is shown.
TEST(BulletsEffectsCompressor, ACompressorBreaksFreesAndRevealsOnItsWayThroughWalls) {
    struct Case {
        double world;
        double canUnhide;
    };
    bullettest::BulletRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Set(p, var::x, 20);
        Set(p, var::y, 20);
        for (const Case k : {Case{1, 1}, Case{2, 0}}) {
            SetGlobal(var::world_number, k.world);
            Make(c, kWall, 80, 200);
            CInstance* roots = Make(c, kRoots, 112, 192);  // its origin at the top left
            const double rootsId = roots->id;
            CInstance* statue = Make(c, kStatue, 160, 200);
            Set(statue, var::sprite_index,
                game::sprite::s_door_next);  // a 32-pixel box: the object has no sprite of its own
            Set(statue, var::x, 144);
            Set(statue, var::y, 184);
            Set(statue, var::with_ghost, 1);
            Set(statue, var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(statue, var::ghost_away, 0);
            Set(statue, var::release_ghost, 0);
            Set(statue, var::first_dir, -1);
            CInstance* door = bullettest::Find(playertest::MakeDoor(c, 220, 200));
            Set(door, var::can_unhide, k.canUnhide);
            Set(door, var::hidden, 1);
            CInstance* b = FireCompressor(p, 50, 200, bullettest::Gun{.speed = 2, .dir = 0, .hitpoints = 5});
            BulletStep(b, 1);
            for (int32_t s = 0; s < 110; ++s) BulletStep(b, 1);
            run.harness.Report("world " + N(k.world) + ": bullet live " + std::to_string(Live(b->id)) + " at " +
                               N(Get(b, var::x)) + "; roots broken " + std::to_string(!Live(rootsId)) + " dir " +
                               N(Get(roots, var::destruct_dir)) + " by shooter " +
                               std::to_string(Get(roots, var::destruct_player) == p->id) + "; statue release " +
                               N(Get(statue, var::release_ghost)) + " dir " + N(Get(statue, var::first_dir)) +
                               "; door hidden " + N(Get(door, var::hidden)));
            DestroyAll(c, {kCompressor, kWall, kRoots, kStatue, game::object::o_door});
        }
    };
    EXPECT_EQ(run.Run(4), "world 1: bullet live 1 at 270; roots broken 1 dir 0 by shooter 1; statue release 1 dir 180; door hidden 0\n"
                          "world 2: bullet live 1 at 270; roots broken 1 dir 0 by shooter 1; statue release 0 dir -1; door hidden 1\n");
}

// ---------------------------------------------------------------------------
// Through the frame loop

// Steps an animation of `frames` frames at `speed` a step takes to end, its
// index held in single precision as the engine holds it.
inline int32_t AnimationSteps(float frames, float speed) {
    float index = 0;
    int32_t steps = 0;
    while (index < frames) {
        index += speed;
        ++steps;
    }
    return steps;
}

// A player fires the compressor: its bullet carries the gun's values, flies
// through two enemies in its way hurting each once, a pause holds it and its
// animation, and it ends with its animation (12 frames at 0.4: 30 steps of
// life) and frees its list.
TEST(BulletsEffectsCompressor, APlayersCompressorShotPiercesTwoEnemiesAndEndsWithItsAnimation) {
    for (int32_t pauseFrames : {0, 5}) {
        bullettest::BulletRun run;
        run.AtRunDtr(game::event::o_bullet_compressor_Step_0);
        constexpr int32_t kPress = 5;
        constexpr int32_t kPauseAt = 15;
        Names names;
        double bulletId = -1, list = -1, dir = 0;
        int32_t madeFrame = -1;
        bool gone = false;
        std::vector<double> xs;
        run.harness.WatchEvent(game::event::o_bullet_compressor_Create_0,
                               [&](CInstance* self, CInstance*) { bulletId = self->id; });
        run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
            // The direction back along the flight, wherever the player aimed.
            run.harness.Report("HitEnemy " + names(Arg(argc, args, 0)) + " " + N(Arg(argc, args, 1)) + " " +
                               N(Arg(argc, args, 2)) + " " + N(Arg(argc, args, 3)) + " back " +
                               std::to_string(N(Arg(argc, args, 4)) == N(dir + 180)) + " " + N(Arg(argc, args, 5)) +
                               " " + names(Arg(argc, args, 6)));
        });
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            SetGlobal(var::paused, frame >= kPauseAt && frame < kPauseAt + pauseFrames ? 1 : 0);
            if (frame == kPress) {
                playerstatestest::Arm(p, kCompressorWeapon);
                Set(p, var::x, 100);
                Set(p, var::y, 150);
                Set(p, var::xprevious, 100);
                Set(p, var::yprevious, 150);
                names.byId[p->id] = "shooter";
            }
            if (frame >= kPress) {
                SetGlobal(var::level_start, 1);
                Set(p, var::key_fire, frame == kPress ? 1 : 0);
            }
            CInstance* b = bullettest::Find(bulletId);
            if (b && madeFrame < 0) {
                madeFrame = frame;
                list = Get(b, var::targets);
                dir = Get(b, var::bullet_dir);
                run.harness.Report("bullet: speed " + N(Get(b, var::bullet_speed)) + ", damage " +
                                   N(Get(b, var::bullet_hitpoints)) + ", knock-back " +
                                   N(Get(b, var::player_hit_knockoff)) + " fading " +
                                   N(Get(b, var::player_hit_knockoff_fade)) + ", sound " +
                                   N(Get(b, var::bullet_sound)) + ", by the shooter " +
                                   std::to_string(Get(b, var::bullet_id) == p->id) + ", list " +
                                   N(ListExists(list)));
                // Two enemies in its way, 8 and 20 px along its flight.
                const double rad = dir * M_PI / 180;
                const std::pair<const char*, double> ahead[] = {{"near", 8.0}, {"far", 20.0}};
                for (const auto& [name, d] : ahead) {
                    CInstance* e = Enemy(c, Get(b, var::x) + d * std::cos(rad), Get(b, var::y) - d * std::sin(rad));
                    names.byId[e->id] = name;
                }
            }
            if (b && Live(bulletId)) xs.push_back(Get(b, var::x));
            if (madeFrame >= 0 && !gone && !Live(bulletId)) {
                gone = true;
                run.harness.Report("gone after " + std::to_string(frame - madeFrame) + " steps, list " +
                                   N(ListExists(list)));
            }
            if (pauseFrames > 0 && frame == kPauseAt + pauseFrames && xs.size() > size_t(pauseFrames))
                run.harness.Report("held while paused " +
                                   std::to_string(xs[xs.size() - 1] == xs[xs.size() - 1 - size_t(pauseFrames)]));
            // Hurt enemies stay hittable: only the bullet's list spares them.
            for (int32_t id : gameharness::LiveInstances(enemytest::kEnemy)) {
                CInstance* e = InstanceHash::Find(id);
                Set(e, var::invincible, 0);
                Set(e, var::enemy_lives, 100);
            }
        };
        // Seen before the step after the one it was made in: its first step
        // only sets up and starts the animation, which then runs its 12
        // frames at 0.4 a step (30 steps, one more as the engine's single
        // precision index falls just short of 12 after 30), longer by the
        // pause.
        // Where the pause falls among the hits goes by how far the enemies
        // have wandered, which the random numbers drawn meanwhile decide.
        std::string report = run.Run(kPress + 60);
        const std::string held = "held while paused 1\n";
        const size_t at = report.find(held);
        EXPECT_EQ(at != std::string::npos, pauseFrames > 0) << report;
        if (at != std::string::npos) report.erase(at, held.size());
        EXPECT_EQ(report,
                  "bullet: speed 1.5, damage 5, knock-back 4 fading 0.1, sound 451, by the shooter 1, list 1\n"
                  "HitEnemy near 5 4 0.1 back 1 1 shooter\n"
                  "HitEnemy far 5 4 0.1 back 1 1 shooter\n"
                  "gone after " +
                      std::to_string(1 + AnimationSteps(12, 0.4) + pauseFrames) + " steps, list 0\n")
            << pauseFrames;
    }
}

}  // namespace bullets_effects_compressor
