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
#include "tests/game/BulletSupport.h"
#include "tests/game/EnemySupport.h"
#include "tests/game/PlayerStatesSupport.h"
#include "tests/game/StandIns.h"

namespace bullets_effects_compressor {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCompressor = 470;      // o_bullet_compressor
constexpr int32_t kBlueSpark = 402;       // o_blue_spark
constexpr int32_t kBlueExplosion = 401;   // o_blue_explosion
constexpr int32_t kEndSpark = 497;        // o_crystal_end_spark
constexpr int32_t kEnemyStatic = 656;     // o_EnemyStatic
constexpr int32_t kSwampBoss = 661;       // o_swamp_boss, an o_Boss
constexpr int32_t kWall = 5;              // o_swamp_wall_00, an o_LevelObject
constexpr int32_t kRoots = 1;             // o_swamp_roots, an o_Destruct
constexpr int32_t kStatue = 53;           // o_graveyard_statue_01
constexpr int32_t kDoor = 397;            // o_door
constexpr double kListKind = 2;
constexpr double kCompressorWeapon = 8;
constexpr double kCompressorSound = 451;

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
            CInstance* s = Make(c, kBlueSpark, 100, 100, -998);
            const double id = s->id;
            const double spd0 = Get(s, var::spd);
            run.harness.Report(std::string(k.name) + ": made with dir " + N(Get(s, var::dir)) + ", spd in [0.5, 2] " +
                               std::to_string(spd0 >= 0.5 && spd0 <= 2) + ", frame " + N(Get(s, var::frame)));
            Set(s, var::spd, 2);
            if (k.dir >= 0) Set(s, var::dir, k.dir);
            for (double d : k.dtrs) StepAt(s, game::row::BlueSpark, d);
            run.harness.Report("  " + SparkLine(s, id));
        }
        DestroyAll(c, {kBlueSpark});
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
            CInstance* s = Make(c, kBlueSpark, 100, 100, -998);
            const double id = s->id;
            for (int32_t k = 0; k < steps; ++k) StepAt(s, game::row::BlueSpark, 1);
            run.harness.Report(std::to_string(steps) + ": " + (Live(id) ? "live" : "gone") + ", alpha " +
                               N(Get(s, var::image_alpha)));
        }
        DestroyAll(c, {kBlueSpark});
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
        {"spark", kBlueSpark, game::row::BlueSpark},
        {"explosion", kBlueExplosion, game::row::BlueExplosion},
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
            Set(s, var::spd, k.object == kBlueSpark ? 1 : 0.05);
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
        DestroyAll(c, {kBlueSpark, kBlueExplosion, kEndSpark});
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
            CInstance* e = Make(c, kBlueExplosion, 120, 80, -998);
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
            DestroyAll(c, {kBlueExplosion, kEndSpark});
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
                CInstance* e = Make(c, kBlueExplosion, 200, 100, -998);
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

}  // namespace bullets_effects_compressor
