// Bullets: railgun. The beam's march to the first wall or target, its one
// hit and one sound, the explosion at its tip, the fade (tail, width,
// trail), its drawing on a surface of its own and the surface's release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/game/BulletSupport.h"
#include "tests/game/EnemySupport.h"
#include "tests/game/PlayerStatesSupport.h"
#include "tests/game/StandIns.h"

namespace bullets_railgun {

namespace var = game::var;
namespace row = game::row;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBeam = 459;       // o_railgun
constexpr int32_t kExplosion = 460;  // o_railgun_explosion
constexpr int32_t kWall = 5;         // o_swamp_wall_00: a level object 16 x 16 about its centre
constexpr int32_t kProp = 1;         // o_swamp_roots: a breakable 16 x 16 from its corner
constexpr int32_t kDoor = 397;       // o_door
constexpr double kRailgun = 14;      // the weapon
constexpr double kHitSound = 439, kWallSound = 440;

// A number as the lines show it: up to eight digits, no negative zero.
inline std::string N(double d) {
    if (d == 0) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.8g", d);
    return text;
}
inline double Call(CInstance* self, const char* name, const std::vector<double>& args) {
    return controllerstep::Call(self, name, args);
}
inline CInstance* Make(CInstance* c, int32_t object, double x, double y) {
    return bullettest::Find(Call(c, "instance_create_depth", {x, y, 0, double(object)}));
}
// A wall whose left edge is at x, centred on y.
inline CInstance* WallFrom(CInstance* c, double x, double y) { return Make(c, kWall, x + 8, y); }

inline bullettest::Gun RailgunShot(double dir) {
    bullettest::Gun g;
    g.speed = 0;
    g.distance = 0;
    g.dir = dir;
    g.hitpoints = 4;
    g.hitpointsStatic = 4;
    g.knockoff = 2.3;
    g.knockoffFade = 0.1;
    g.sound = kHitSound;
    g.environmentSound = kWallSound;
    return g;
}

inline std::string Arguments(int argc, ScriptValue** args, double shooter) {
    std::string text;
    for (int k = 0; k < argc; ++k) {
        const double v = ScriptValue_ToReal(*args[k]);
        text += (k ? " " : "") + (shooter >= 0 && v == shooter ? std::string("shooter") : N(v));
    }
    return text;
}

// A level with one player in which the test's beams step at their own
// frame-time factors, their sounds and hits noted by the beam that made them.
struct RailRun : bullettest::BulletRun {
    std::map<int32_t, double> dtrOf;  // beam id -> its frame-time factor
    int32_t frame = 0;
    std::map<int32_t, std::vector<std::string>> noted;  // beam id -> what it did
    double shooter = -1;
    RailRun() {
        standins::Use(harness, "tsl_Script_AnimationEnd");
        harness.WatchEvent(game::event::o_railgun_Step_0, [this](CInstance* self, CInstance*) {
            auto it = dtrOf.find(self->id);
            SetGlobal(var::dtr, it == dtrOf.end() ? *dtr : it->second);
        });
        const auto note = [this](const char* what) {
            return [this, what](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                if (self && self->objectIndex == kBeam)
                    noted[self->id].push_back(std::string(what) + " " + Arguments(argc, args, shooter));
            };
        };
        harness.WatchScript(row::PlaySound, note("sound"));
        harness.WatchScript(row::HitEnemy, note("HitEnemy"));
        harness.WatchScript(row::HitPlayer, note("HitPlayer"));
        harness.WatchScript(row::HitStaticEnemy, note("HitStaticEnemy"));
        harness.WatchScript(row::HitBoss, note("HitBoss"));
        harness.WatchEvent(game::event::o_railgun_Destroy_0, [this](CInstance* self, CInstance*) {
            noted[self->id].push_back("destroyed at +" + std::to_string(frame - fired));
        });
    }
    int32_t fired = 0;
    // A beam fired now by the level's player from (x, y) along dir.
    CInstance* Shoot(double x, double y, double dir) {
        CInstance* p = PlayerIn(0);
        shooter = p ? double(p->id) : -1;
        fired = frame;
        return bullettest::Find(bullettest::Fire(p, kBeam, x, y, RailgunShot(dir)));
    }
    void Line(const std::string& text) { harness.Report(text); }
    std::string Noted(CInstance* beam) { return Noted(beam ? beam->id : -1); }
    std::string Noted(int32_t id) {
        std::string text;
        for (const std::string& s : noted[id]) text += (text.empty() ? "" : ", ") + s;
        return text;
    }
};

// The explosion at (x, y), if one is there.
inline CInstance* ExplosionAt(double x, double y) {
    for (int32_t id : gameharness::LiveInstances(kExplosion)) {
        CInstance* e = InstanceHash::Find(id);
        if (e && Get(e, var::x) == x && Get(e, var::y) == y) return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The march and the fade's length

struct MarchCase {
    double wallAt;  // the wall's first pixel along the beam; 0: no wall
    std::string traced;
    std::string noted;
};

// A beam marches a whole pixel at a time and stops at the first pixel inside
// a wall: point-blank that is distance 1. Its tail then runs at
// max(1, round(length / 20)) pixels a step (halves to even), so it is gone
// after length / spd steps rounded up; under 10 pixels on its second step.
// Where no wall comes (a gap in the room) the march ends at 1000 as at a wall.
TEST(BulletsRailgun, TheMarchStopsAtTheFirstWallPixelAndTheTailRunsAtAPaceOfTheLength) {
    const MarchCase cases[] = {
        {1, "distance 1 tip 21 spd 1", "sound 440 12 0 -1, destroyed at +1"},
        {9, "distance 9 tip 29 spd 1", "sound 440 12 0 -1, destroyed at +1"},
        {10, "distance 10 tip 30 spd 1", "sound 440 12 0 -1, destroyed at +10"},
        {29, "distance 29 tip 49 spd 1", "sound 440 12 0 -1, destroyed at +29"},
        {30, "distance 30 tip 50 spd 2", "sound 440 12 0 -1, destroyed at +15"},
        {50, "distance 50 tip 70 spd 2", "sound 440 12 0 -1, destroyed at +25"},
        {70, "distance 70 tip 90 spd 4", "sound 440 12 0 -1, destroyed at +18"},
        {200, "distance 200 tip 220 spd 10", "sound 440 12 0 -1, destroyed at +20"},
        {0, "distance 1000 tip 1020 spd 50", "sound 440 12 0 -1, destroyed at +20"},
    };
    RailRun run;
    std::vector<int32_t> beams;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        if (frame == 4) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                const double y = 30 + 24 * double(k);
                if (cases[k].wallAt > 0) WallFrom(c, 20 + cases[k].wallAt, y);
                CInstance* b = run.Shoot(20, y, 0);
                beams.push_back(b ? b->id : -1);
            }
        }
        if (frame == 5) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                CInstance* b = bullettest::Find(beams[k]);
                if (!b) {
                    run.Line(N(cases[k].wallAt) + ": gone");
                    continue;
                }
                const double y = 30 + 24 * double(k);
                CInstance* ex = ExplosionAt(Get(b, var::end_x), Get(b, var::end_y));
                run.Line(N(cases[k].wallAt) + ": distance " + N(Get(b, var::distance)) + " tip " +
                         N(Get(b, var::end_x)) + (Get(b, var::end_y) == y ? "" : " off its row") + " spd " +
                         N(Get(b, var::spd)) + (Get(b, var::first_time) == 0 ? "" : " untraced") +
                         (ex ? (Get(ex, var::delta_image_speed) == 0.5 && Get(ex, var::depth) == -998
                                    ? ""
                                    : " explosion unlike")
                             : " no explosion"));
            }
        }
        if (frame == 60)
            for (size_t k = 0; k < std::size(cases); ++k)
                run.Line(N(cases[k].wallAt) + ": " + run.Noted(beams[k]));
    };
    std::string want;
    for (const MarchCase& k : cases) want += N(k.wallAt) + ": " + k.traced + "\n";
    for (const MarchCase& k : cases) want += N(k.wallAt) + ": " + k.noted + "\n";
    EXPECT_EQ(run.Run(61), want);
}

}  // namespace bullets_railgun
