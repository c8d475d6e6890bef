// Bullets: razor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/player_states/MoveStateParts.h"
#include "tests/game/BulletSupport.h"
#include "tests/game/EnemySupport.h"
#include "tests/game/PlayerStatesSupport.h"
#include "tests/game/StandIns.h"

namespace bullets_razor {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kRazor = 472;     // o_bullet_razor
constexpr int32_t kHitWall = 716;   // o_razor_gun_hit_wall
constexpr int32_t kSpark = 717;     // o_razor_gun_spark
constexpr int32_t kSmoke = 830;     // o_smoke
constexpr int32_t kWall = 211;      // o_dungeon_wall_00: 16 x 16 about its origin
constexpr int32_t kWood = 209;      // o_dungeon_wood: a breakable, 16 x 16 from its origin
constexpr int32_t kBoss = 711;      // o_dungeon_boss
constexpr double kRazorGun = 13;    // the weapon's id
constexpr double kEnvironment = 454, kHit = 453, kEnd = 455;

inline std::string N(double v) { return playerstatestest::N(v); }
inline int32_t Count(int32_t object) { return int32_t(gameharness::LiveInstances(object).size()); }
inline double Make(CInstance* by, int32_t object, double x, double y) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, 0.0, object);
}
inline double Direction(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180.0 / M_PI;
    return d < 0 ? d + 360 : d;
}
// The difference of two directions, folded into (-180, 180].
inline double Turn(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// The engine works its directions out in single precision: directions are
// compared to 0.001 degrees.

// Sound calls by their sound index, in order.
struct Sounds {
    std::vector<double> played;
    void Watch(gameharness::GameHarness& h) {
        for (int32_t row : {game::row::PlaySound, game::row::PlayNewSound})
            h.WatchScript(row, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
                if (argc > 0 && args[0]) played.push_back(ScriptValue_ToReal(*args[0]));
            });
    }
    int32_t Of(double sound) const {
        int32_t n = 0;
        for (double s : played) n += s == sound;
        return n;
    }
};

// What a breakable carries as it is destroyed: instance_destroy recorded
// for self, then the engine's own.
struct Destroyed {
    std::vector<std::string> lines;
    double shooter = -1;
    BuiltinRoutine original = nullptr;
};
inline Destroyed g_destroyed;
inline void RecordingDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (argc == 0 && self && self->objectIndex == kWood)
        g_destroyed.lines.push_back("broken toward " + N(Get(self, var::destruct_dir)) + " by " +
                                    (Get(self, var::destruct_player) == g_destroyed.shooter ? "the shooter" : "another"));
    g_destroyed.original(result, self, other, argc, args);
}

// ---------------------------------------------------------------------------
// A blade fired from inside a wall

struct InWallCase {
    const char* name;
    bool wall, wood;
    double dx, dy;  // the blade from the wall's origin
};

// On its first step the blade stays where it is; from inside a level object
// it turns to fly from the object's origin + (8, 8) toward itself, breaking a
// breakable it also sits in toward where it was fired + 180, without any
// sound, flash, spark or shake. A free blade then flies 5 in three parts,
// turning 3 a part.
TEST(BulletsRazor, FiredFromInsideAWallItTurnsAwayOnItsFirstStepSilentlyAndBreaksABreakableThere) {
    const InWallCase cases[] = {
        {"free", false, false, 0, 0},
        {"in a wall", true, false, -5, -3},
        {"in a breakable", false, true, 2, 4},
    };
    bullettest::BulletRun run;
    Sounds sounds;
    sounds.Watch(run.harness);
    run.AtRunDtr(game::event::o_bullet_razor_Step_0);
    std::vector<double> blades;
    std::vector<std::pair<double, double>> origins;
    run.setUp = [&](int32_t, CInstance* c) {
        controllerstep::Replace("instance_destroy", RecordingDestroy, &g_destroyed.original);
        CInstance* p = run.PlayerIn(0);
        g_destroyed.shooter = Get(p, var::id);
        for (size_t k = 0; k < std::size(cases); ++k) origins.push_back({60 + 80 * double(k), 120});
        for (size_t k = 0; k < std::size(cases); ++k) {
            const InWallCase& w = cases[k];
            const double wx = 60 + 80 * double(k), wy = 120;
            if (w.wall) Make(c, kWall, wx, wy);
            if (w.wood) {
                // Its own Create may settle it elsewhere: the turn is from where it stands.
                CInstance* d = bullettest::Find(Make(c, kWood, wx, wy));
                if (d) origins[k] = {Get(d, var::x), Get(d, var::y)};
            }
            bullettest::Gun g;
            g.speed = 5;
            g.dir = 30;
            g.distance = 500;
            g.environmentSound = kEnvironment;
            g.sound = kHit;
            blades.push_back(bullettest::Fire(p, kRazor, wx + w.dx, wy + w.dy, g));
        }
        SetGlobal(var::ss_amp, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 4 && frame != 5) return;
        for (size_t k = 0; k < std::size(cases); ++k) {
            CInstance* b = bullettest::Find(blades[k]);
            const double wx = 60 + 80 * double(k), wy = 120;
            const double bx = wx + cases[k].dx, by = wy + cases[k].dy;
            if (!b) {
                run.harness.Report(std::string(cases[k].name) + ": gone");
                continue;
            }
            if (frame == 4) {
                const double ox = origins[k].first, oy = origins[k].second;
                const double expected = cases[k].wall || cases[k].wood ? Direction(ox + 8, oy + 8, bx, by) : 30;
                run.harness.Report(std::string(cases[k].name) + ": at start " +
                                   (Get(b, var::x) == bx && Get(b, var::y) == by ? "yes" : "no") +
                                   ", turned as expected " +
                                   (std::fabs(Turn(expected, Get(b, var::bullet_dir))) < 1e-3 ? "yes" : "no") +
                                   ", first_time " + N(Get(b, var::first_time)) + ", take_hit " +
                                   N(Get(b, var::take_hit)) + ", spin " + N(Get(b, var::image_angle)) +
                                   ", depth below y " + N(-Get(b, var::depth) - by));
            } else if (!cases[k].wall && !cases[k].wood) {
                const double moved = std::hypot(Get(b, var::x) - bx, Get(b, var::y) - by);
                const double along = Direction(bx, by, Get(b, var::x), Get(b, var::y));
                run.harness.Report(std::string(cases[k].name) + ": moved " + N(std::round(moved * 1000) / 1000) +
                                   " along " + N(std::round(along * 1000) / 1000) + ", spin " +
                                   N(Get(b, var::image_angle)));
            }
        }
        if (frame == 4) {
            run.harness.Report("flashes " + std::to_string(Count(kHitWall)) + ", sparks " +
                               std::to_string(Count(kSpark)) + ", razor sounds " + std::to_string(sounds.Of(kEnvironment) + sounds.Of(kHit) + sounds.Of(kEnd)) +
                               ", shake " + N(GetGlobal(var::ss_amp)) + ", breakables left " +
                               std::to_string(Count(kWood)));
            for (const std::string& line : g_destroyed.lines) run.harness.Report(line);
        }
    };
    EXPECT_EQ(run.Run(6),
              "free: at start yes, turned as expected yes, first_time 0, take_hit 0, spin 0, depth below y 4\n"
              "in a wall: at start yes, turned as expected yes, first_time 0, take_hit 0, spin 0, depth below y 4\n"
              "in a breakable: at start yes, turned as expected yes, first_time 0, take_hit 0, spin 0, depth below y 4\n"
              "flashes 0, sparks 0, razor sounds 0, shake 0, breakables left 0\n"
              "broken toward 210 by the shooter\n"
              "free: moved 5 along 30, spin 9\n");
}

}  // namespace bullets_razor
