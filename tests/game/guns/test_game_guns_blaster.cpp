// Bullets: blaster. The shifted start and shortened range of the first step,
// the spark trail and the range end at two frame factors, every target and
// level object a bullet can end on, the tournament's players, the sparks'
// drift, the pause, and a real player's shot hitting an enemy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_blaster {

namespace var = game::var;
using playerstatestest::N;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBlaster = game::object::o_bullet_blaster;
constexpr int32_t kImpact = game::object::o_bullet_blaster_wall;
constexpr int32_t kSpark = game::object::o_blaster_spark;
constexpr int32_t kRock = game::object::o_swamp_solid_rock_00;            // a wall, 16 px from its corner
constexpr int32_t kRoots = game::object::o_swamp_roots;           // a prop that breaks, 16 px from its corner
constexpr int32_t kSwampBoss = game::object::o_swamp_boss;     // an o_Boss
constexpr double kShotSound = game::sound::snd_purple_s_blaster_hit,
                 kWallSound = game::sound::snd_purple_s_blaster_wall;
constexpr double kPurpleSBlaster = 9;  // weapon id

// ---------------------------------------------------------------------------
// The engine's irandom_range: its answers forced in order where a case lists
// them, or pinned by its bounds; every call noted with its bounds and answer.

struct Draws {
    std::vector<double> forced;            // the next answers, first first
    std::map<std::pair<double, double>, double> pinned;  // bounds -> answer
    std::string seen;
    BuiltinRoutine original = nullptr;
};
inline Draws g_draws;
inline void DrawnRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const double lo = argc > 0 ? ScriptValue_ToReal(args[0]) : 0, hi = argc > 1 ? ScriptValue_ToReal(args[1]) : 0;
    auto pin = g_draws.pinned.find({lo, hi});
    if (!g_draws.forced.empty()) {
        result.SetReal(g_draws.forced.front());
        g_draws.forced.erase(g_draws.forced.begin());
    } else if (pin != g_draws.pinned.end()) {
        result.SetReal(pin->second);
    } else {
        g_draws.original(result, self, other, argc, args);
    }
    g_draws.seen += " " + N(lo) + ".." + N(hi) + "=" + N(ScriptValue_ToReal(result));
}
inline void DrawFrom(std::vector<double> forced, std::map<std::pair<double, double>, double> pinned = {}) {
    g_draws.forced = std::move(forced);
    g_draws.pinned = std::move(pinned);
    g_draws.seen.clear();
    controllerstep::Replace("irandom_range", DrawnRange, &g_draws.original);
}
// Every draw pinned: no shift, no range cut, straight sparks every 20 px.
inline void DrawNothingAside() { DrawFrom({}, {{{-3, 3}, 0}, {{-20, 0}, 0}, {{20, 30}, 20}, {{-40, 40}, 0}}); }

// The blaster's values as the weapon table gives them (purple s blaster),
// flying along `dir`.
inline bullettest::Gun BlasterGun(double dir) {
    bullettest::Gun g;
    g.speed = 5;
    g.dir = dir;
    g.distance = 250;
    g.knockoff = 2;
    g.knockoffFade = 0.1;
    g.hitpoints = 2;
    g.hitpointsStatic = 2;
    g.sound = kShotSound;
    g.environmentSound = kWallSound;
    return g;
}

inline double Arg(int argc, ScriptValue** args, int k) {
    return k < argc && args[k] ? ScriptValue_ToReal(*args[k]) : -999;
}
inline std::string Args(int argc, ScriptValue** args) {
    std::string s;
    for (int k = 0; k < argc; ++k) s += (k ? " " : "") + N(Arg(argc, args, k));
    return s;
}
// A place to the digits single-precision steps keep.
inline std::string P(double d) {
    if (std::fabs(d) < 5e-4) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", d);
    return text;
}
inline double Make(CInstance* creator, int32_t object, double x, double y) {
    return script::BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, 0, object);
}

// ---------------------------------------------------------------------------
// The first step

// Three bullets made at (200, y): before their first step they are hidden
// where they were made; the first step moves bullet and start point
// sideways by the two draws (the first across x, the second across y, both
// at a right angle to the flight), cuts the range by the third, turns and
// shows them, and moves nothing else; the second step flies 5 px.
TEST(BulletsBlaster, TheFirstStepShiftsTheStartSidewaysAndCutsTheRangeThenTheBulletFlies) {
    struct Case {
        double dir, y, r1, r2, cut;
        const char* after;   // after the first step
        const char* second;  // after the second step
    };
    const Case cases[] = {
        {0, 60, 3, -2, -20, "at 200 58 start 200 58 range 230 angle 180", "at 205 58"},
        {90, 120, 3, -2, 0, "at 203 120 start 203 120 range 250 angle 270", "at 203 115"},
        {45, 180, -3, 3, -7, "at 197.879 182.121 start 197.879 182.121 range 243 angle 225", "at 201.414 178.586"},
    };
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_bullet_blaster_Step_0);
    std::vector<double> ids;
    run.setUp = [&](int32_t, CInstance*) {
        // The three makings' spark gaps, then each first step's three draws.
        std::vector<double> forced = {25, 26, 27};
        for (const Case& k : cases) forced.insert(forced.end(), {k.r1, k.r2, k.cut});
        DrawFrom(forced);
        CInstance* p = run.PlayerIn(0);
        for (const Case& k : cases) ids.push_back(bullettest::Fire(p, kBlaster, 200, k.y, BlasterGun(k.dir)));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame > 5) return;
        for (size_t n = 0; n < ids.size(); ++n) {
            CInstance* b = bullettest::Find(ids[n]);
            if (!b) {
                run.harness.Report("bullet " + std::to_string(n) + " gone");
                continue;
            }
            std::string line = "bullet " + std::to_string(n) + ": at " + P(Get(b, var::x)) + " " + P(Get(b, var::y));
            if (frame == 3)
                line += " visible " + N(Get(b, var::visible)) + " first " + N(Get(b, var::first_time)) + " gap " +
                        N(Get(b, var::particle_dist)) + " from " + N(Get(b, var::particle_dist_last_x)) + " " +
                        N(Get(b, var::particle_dist_last_y)) + " image speed " + N(Get(b, var::delta_image_speed));
            if (frame == 4)
                line += " start " + P(Get(b, var::dist_start_x)) + " " + P(Get(b, var::dist_start_y)) + " range " +
                        N(Get(b, var::bullet_distance)) + " angle " + N(Get(b, var::image_angle)) + " visible " +
                        N(Get(b, var::visible)) + " first " + N(Get(b, var::first_time)) + " from " +
                        N(Get(b, var::particle_dist_last_x)) + " " + N(Get(b, var::particle_dist_last_y));
            run.harness.Report(line);
        }
        if (frame == 5) run.harness.Report("draws:" + g_draws.seen);
    };
    std::string expected;
    for (size_t n = 0; n < std::size(cases); ++n)
        expected += "bullet " + std::to_string(n) + ": at 200 " + N(cases[n].y) + " visible 0 first 1 gap " +
                    N(25.0 + double(n)) + " from 200 " + N(cases[n].y) + " image speed 0.32\n";
    for (size_t n = 0; n < std::size(cases); ++n)
        expected += "bullet " + std::to_string(n) + ": " + cases[n].after + " visible 1 first 0 from 200 " +
                    N(cases[n].y) + "\n";
    for (size_t n = 0; n < std::size(cases); ++n)
        expected += "bullet " + std::to_string(n) + ": " + cases[n].second + "\n";
    expected +=
        "draws: 20..30=25 20..30=26 20..30=27 -3..3=3 -3..3=-2 -20..0=-20 -3..3=3 -3..3=-2 -20..0=0 -3..3=-3 "
        "-3..3=3 -20..0=-7\n";
    EXPECT_EQ(run.Run(6), expected);
}

// The bullets of a two- or three-bullet shot keep the direction the firing
// code gave each: whatever the spread, there is no fan.
TEST(BulletsBlaster, TheBulletsOfOneShotKeepTheirOwnDirectionsWhateverTheSpread) {
    struct Case {
        double count, spread;
    };
    const Case cases[] = {{2, 6}, {3, 20}, {3, 0.1}};
    bullettest::BulletRun run;
    std::vector<double> ids;
    run.setUp = [&](int32_t, CInstance*) {
        double y = 20;
        for (const Case& k : cases)
            for (double number = 1; number <= k.count; ++number, y += 15) {
                bullettest::Gun g = BlasterGun(30 + number);
                g.count = k.count;
                g.spread = k.spread;
                g.number = number;
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kBlaster, 100, y, g));
            }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 4) return;
        std::string line;
        for (double id : ids)
            if (CInstance* b = bullettest::Find(id))
                line += " " + N(Get(b, var::bullet_dir)) + "/" + N(Get(b, var::image_angle));
        run.harness.Report("directions" + line);
    };
    EXPECT_EQ(run.Run(5), "directions 31/211 32/212 31/211 32/212 33/213 31/211 32/212 33/213\n");
}

// The scatter comes from the engine's generator: a seed gives the same
// shifts and cuts again, another seed others; every shift stays within 3 px
// on each axis and every cut within 0 to 20 px, at any direction.
TEST(BulletsBlaster, TheScatterRepeatsForASeedAndStaysWithinItsBounds) {
    const auto scatter = [](uint32_t seed) {
        bullettest::BulletRun run;
        run.harness.SetSeed(seed);
        std::vector<double> ids;
        constexpr int32_t kBullets = 24;
        run.setUp = [&](int32_t, CInstance*) {
            for (int32_t n = 0; n < kBullets; ++n)
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kBlaster, 240, 20 + 10 * n, BlasterGun(15 * n)));
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (frame != 4) return;
            std::string line, outside;
            int32_t scattered = 0;
            for (int32_t n = 0; n < kBullets; ++n) {
                CInstance* b = bullettest::Find(ids[size_t(n)]);
                if (!b) continue;
                const double dx = Get(b, var::x) - 240, dy = Get(b, var::y) - (20 + 10 * n),
                             cut = Get(b, var::bullet_distance) - 250;
                line += " " + P(dx) + "/" + P(dy) + "/" + P(cut);
                if (std::fabs(dx) > 1e-9 || std::fabs(dy) > 1e-9 || cut != 0) ++scattered;
                if (std::fabs(dx) > 3 + 1e-9 || std::fabs(dy) > 3 + 1e-9 || cut > 0 || cut < -20 ||
                    cut != std::floor(cut))
                    outside += " " + std::to_string(n);
            }
            run.harness.Report("scatter" + line);
            run.harness.Report("outside:" + outside);
            // One bullet in 7 x 7 x 21 draws sits on the line with its full range.
            run.harness.Report(scattered >= kBullets - 2 ? "scattered"
                                                         : "on the line: " + std::to_string(kBullets - scattered));
        };
        return run.Run(5);
    };
    const std::string first = scatter(7), again = scatter(7), other = scatter(8);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    for (const std::string* r : {&first, &other}) {
        EXPECT_NE(r->find("\noutside:\nscattered\n"), std::string::npos) << *r;
    }
}

// ---------------------------------------------------------------------------
// The trail and the range

struct TrailCase {
    double dtr, speed;
    const char* sparks;  // the sparks' places along the flight
    int32_t steps;       // moving steps until the range ends it
    const char* end;     // where it ends
};

// A bullet from (50, 135) along +x with range 250 cut to 240: a spark once
// the bullet is the drawn gap (first 20, then a new one each time) from the
// last spark point, at most one a sub-step, drifting within the drawn
// direction; it flies on at exactly 240 and ends at 242, the first sub-step
// beyond, leaving a flash 4 deeper than itself and the wall sound. At dtr 1
// the sub-steps end 2, 4, 5 px into each 5 px; at dtr 2 every 2 px; at
// 1.5 px a step every 1.5 px.
TEST(BulletsBlaster, SparksFollowTheDrawnGapsAndTheRangeEndsAtTheFirstSubStepBeyondIt) {
    const TrailCase cases[] = {
        {1, 5, "20 40, 50 -40, 75 0, 97 10, 122 -10, 150 20, 170 -20, 197 30, 220 -30", 49, "242"},
        {2, 5, "20 40, 50 -40, 76 0, 98 10, 122 -10, 150 20, 170 -20, 196 30, 220 -30", 25, "242"},
        // Slower than a sub-step: one part a step, the same spacing.
        {1, 1.5, "21 40, 51 -40, 76.5 0, 97.5 10, 121.5 -10, 150 20, 171 -20, 198 30, 222 -30", 161, "241.5"},
    };
    for (const TrailCase& k : cases) {
        bullettest::BulletRun run;
        *run.dtr = k.dtr;
        run.AtRunDtr(game::event::o_bullet_blaster_Step_0);
        double id = -1;
        int32_t fired = -1;
        std::vector<int32_t> sparks;
        std::string sparkLine, endLine, sounds;
        run.harness.WatchScript(game::row::BlasterSparkCreate, [&](CInstance* self, CInstance*, int, ScriptValue**) {
            sparks.push_back(self->id);
        });
        run.harness.WatchEvent(game::event::o_bullet_blaster_wall_Create_0, [&](CInstance* self, CInstance*) {
            CInstance* b = bullettest::Find(id);
            endLine = "flash at +" + N(Get(self, var::x) - 50) + " " + N(Get(self, var::y)) + " depth " +
                      N(Get(self, var::depth)) + " (bullet " + (b ? N(Get(b, var::depth)) : "gone") + ", distance " +
                      (b ? N(Get(b, var::distance)) : "-") + ") after " +
                      std::to_string(run.harness.FramesStarted() - 1 - fired) + " steps";
        });
        run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self && self->objectIndex == kBlaster) sounds += " " + Args(argc, args);
        });
        run.setUp = [&](int32_t frame, CInstance*) {
            std::vector<double> forced = {20, 0, 0, -10};
            const double turns[] = {40, -40, 0, 10, -10, 20, -20, 30, -30};
            const double gaps[] = {30, 25, 21, 24, 28, 20, 26, 23, 29};
            for (size_t n = 0; n < std::size(turns); ++n) forced.insert(forced.end(), {turns[n], gaps[n]});
            DrawFrom(forced);
            bullettest::Gun g = BlasterGun(0);
            g.speed = k.speed;
            id = bullettest::Fire(run.PlayerIn(0), kBlaster, 50, 135, g);
            fired = frame;
        };
        // A spark's direction is given right after its making: read it in the
        // next frame, while the spark lives.
        size_t turned = 0;
        run.beforeStep = [&](int32_t frame, CInstance*) {
            for (; turned < sparks.size(); ++turned) {
                CInstance* spark = InstanceHash::Find(sparks[turned]);
                sparkLine += std::string(turned ? ", " : "") + (spark ? N(Get(spark, var::spark_dir)) : "gone");
            }
            if (frame != fired + 1 + k.steps) return;
            run.harness.Report(endLine);
            const std::vector<int32_t> flashes = gameharness::LiveInstances(kImpact);
            CInstance* flash = flashes.empty() ? nullptr : InstanceHash::Find(flashes.front());
            run.harness.Report("flash speed " + (flash ? N(Get(flash, var::delta_image_speed)) : std::string("-")) +
                               ", bullet " + (bullettest::Find(id) ? "alive" : "gone") + ", sounds" + sounds);
        };
        // Each spark's place where it was made, from its creation.
        std::string made;
        run.harness.WatchScript(game::row::BlasterSparkCreate, [&](CInstance* self, CInstance*, int, ScriptValue**) {
            made += std::string(made.empty() ? "" : ", ") + N(Get(self, var::x) - 50) + "@" + N(Get(self, var::y)) +
                    "/" + N(Get(self, var::depth));
        });
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame == fired + 1 + k.steps) run.harness.Report("made " + made + "; turned " + sparkLine);
        };
        std::string expectedMade, expectedTurns;
        {
            std::string s = k.sparks;
            size_t at = 0;
            while (at < s.size()) {
                const size_t comma = s.find(", ", at);
                const std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                const size_t space = item.find(' ');
                expectedMade += std::string(expectedMade.empty() ? "" : ", ") + item.substr(0, space) + "@135/0";
                expectedTurns += std::string(expectedTurns.empty() ? "" : ", ") + item.substr(space + 1);
                at = comma == std::string::npos ? s.size() : comma + 2;
            }
        }
        EXPECT_EQ(run.Run(3 + k.steps + 3),
                  "flash at +" + std::string(k.end) + " 135 depth -135 (bullet -139, distance " + k.end + ") after " +
                      std::to_string(k.steps) +
                      " steps\nflash speed 0.3, bullet gone, sounds 430 12 0 -1\nmade " + expectedMade +
                      "; turned " + expectedTurns + "\n")
            << "dtr " << k.dtr << ", speed " << k.speed;
    }
}

// ---------------------------------------------------------------------------
// Targets, walls and props

// What a run of many rows saw: each row's hits (the rule's arguments, the
// target named), flashes and sounds, in order, by the row's y.
struct Rows {
    std::vector<double> ys;
    std::map<double, std::string> names;  // target id -> name in the lines
    std::map<double, std::string> lines;  // by the row's y
    bool targetSounds = true;             // the sounds the named targets play count too
    size_t RowOf(double y) const {
        size_t best = 0;
        for (size_t k = 1; k < ys.size(); ++k)
            if (std::fabs(ys[k] - y) < std::fabs(ys[best] - y)) best = k;
        return best;
    }
    void Add(double y, const std::string& what) { lines[ys[RowOf(y)]] += " " + what; }
    std::string Name(double id) const {
        auto it = names.find(id);
        return it == names.end() ? N(id) : it->second;
    }
    // Every hit rule watched: its row by the target's y, its arguments with
    // the target and the shooter named.
    void Watch(gameharness::GameHarness& harness) {
        const int32_t rules[] = {game::row::HitPlayer, game::row::HitEnemy, game::row::HitStaticEnemy,
                                 game::row::HitBoss};
        const char* ruleNames[] = {"HitPlayer", "HitEnemy", "HitStaticEnemy", "HitBoss"};
        for (size_t r = 0; r < std::size(rules); ++r)
            harness.WatchScript(rules[r], [this, name = ruleNames[r]](CInstance*, CInstance*, int argc,
                                                                      ScriptValue** args) {
                CInstance* target = bullettest::Find(Arg(argc, args, 0));
                std::string text = std::string(name) + "(" + Name(Arg(argc, args, 0));
                for (int k = 1; k < argc; ++k) text += " " + Name(Arg(argc, args, k));
                Add(target ? Get(target, var::y) : -1, text + ")");
            });
        harness.WatchEvent(game::event::o_bullet_blaster_wall_Create_0, [this](CInstance* self, CInstance*) {
            Add(Get(self, var::y), "flash@" + N(Get(self, var::x)) + "/" + N(Get(self, var::depth)) + Seen(self));
        });
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            // The bullets' own sounds and those played by the targets they hit.
            if (self && (self->objectIndex == kBlaster || (targetSounds && names.count(double(self->id)))))
                Add(Get(self, var::y), "sound " + N(Arg(argc, args, 0)));
        });
    }
    // What a row looks at as its flash is made (a door's state, say).
    std::function<std::string(CInstance* flash)> seen;
    std::string Seen(CInstance* flash) const { return seen ? seen(flash) : ""; }
    std::string Report() const {
        std::string out;
        for (const auto& [y, text] : lines) out += N(y) + ":" + text + "\n";
        return out;
    }
};

// Each row's bullet flies from x 40 along +x with no shift, no cut and
// straight sparks. An enemy, static enemy or hurtable boss is hit with the
// shot sound and no flash; one that is dead or invincible lets the bullet
// through to the wall; a wall, a prop or a boss that cannot be hurt gets a
// flash at the bullet's depth and the wall sound; an enemy on a wall is hit
// and the wall is never reached; a prop is broken toward the flight and
// credited to the shooter; a hidden door that may show is shown before the
// flash is made, one that may not stays hidden.
TEST(BulletsBlaster, EachTargetAndLevelObjectEndsTheBulletAsItsKindSays) {
    struct Row {
        const char* name;
        double y;
    };
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_bullet_blaster_Step_0);
    Rows rows;
    rows.ys = {20, 42, 64, 86, 108, 130, 152, 174, 240, 218, 40, 160};
    rows.Watch(run.harness);
    std::vector<double> doors;
    rows.seen = [&](CInstance* flash) {
        // A door's y is its top edge; its row runs through its middle.
        for (double d : doors)
            if (CInstance* door = bullettest::Find(d); door && std::fabs(Get(door, var::y) + 8 - Get(flash, var::y)) < 5)
                return " door hidden " + N(Get(door, var::hidden));
        return std::string();
    };
    std::string broken;
    static BuiltinRoutine destroyOriginal = nullptr;
    static std::string* brokenLine = nullptr;
    brokenLine = &broken;
    run.setUp = [&](int32_t, CInstance* c) {
        DrawNothingAside();
        controllerstep::Replace(
            "instance_destroy",
            [](ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
                if (argc == 0 && self && self->objectIndex == kRoots)
                    *brokenLine += "prop broken toward " + N(Get(self, var::destruct_dir)) + " for " +
                                   (Get(self, var::destruct_player) == Get(other, var::bullet_id) ? "the shooter"
                                                                                                   : "someone else");
                destroyOriginal(result, self, other, argc, args);
            },
            &destroyOriginal);
        CInstance* p = run.PlayerIn(0);
        rows.names[double(p->id)] = "shooter";
        const auto enemy = [&](double x, double y, double lives, double invincible) {
            const double id = enemytest::Make(c, 0, x, y);
            CInstance* e = enemytest::Find(id);
            enemytest::HoldStill(e);
            Set(e, var::x1, -6);
            Set(e, var::y1, -6);
            Set(e, var::x2, 6);
            Set(e, var::y2, 6);
            Set(e, var::enemy_lives, lives);
            Set(e, var::invincible, invincible);
            rows.names[id] = "enemy";
        };
        const double* y = rows.ys.data();
        Make(c, kRock, 82, y[0] - 8);                  // a wall
        enemy(90, y[1], 3, 0);                         // an enemy
        // An enemy on a wall, the bullet made inside both: its first sub-step meets both.
        enemy(90, y[2], 3, 0), Make(c, kRock, 82, y[2] - 8);
        enemy(90, y[3], 0, 0), Make(c, kRock, 102, y[3] - 8);  // a dead enemy before a wall
        enemy(90, y[4], 3, 1), Make(c, kRock, 102, y[4] - 8);  // an invincible one
        {
            const double id = Make(c, game::object::o_EnemyStatic, 90, y[5]);
            CInstance* e = bullettest::Find(id);
            Set(e, var::x1, -6);
            Set(e, var::y1, -6);
            Set(e, var::x2, 6);
            Set(e, var::y2, 6);
            // Enough lives to outlive the hit: its death would add sounds of its own.
            Set(e, var::enemy_lives, 3);
            Set(e, var::invincible, 0);
            rows.names[id] = "static enemy";
        }
        Make(c, kRoots, 82, y[6] - 8);  // a prop that breaks
        // Doors to the right of the other rows' walls.
        for (double unhide : {1, 0}) {
            const double id = playertest::MakeDoor(c, 182, y[unhide > 0 ? 7 : 8] - 8);
            CInstance* d = bullettest::Find(id);
            Set(d, var::can_unhide, unhide);
            Set(d, var::hidden, 1);
            doors.push_back(id);
        }
        // Nothing on row 9 but a wall out of range: the range ends first.
        Make(c, kRock, 292, y[9] - 8);
        // Two bosses far to the right, where no other row's bullet goes.
        for (double hurtable : {1, 0}) {
            const double id = Make(c, kSwampBoss, 360, y[hurtable > 0 ? 10 : 11]);
            CInstance* b = bullettest::Find(id);
            Set(b, var::boss_lives, 5);
            Set(b, var::can_take_damage, hurtable);
            rows.names[id] = hurtable > 0 ? "boss" : "unhurtable boss";
        }
        for (size_t k = 0; k < rows.ys.size(); ++k) {
            bullettest::Gun g = BlasterGun(0);
            if (k == 9) g.distance = 100;
            const double x = k >= 10 ? 300 : k == 7 || k == 8 ? 150 : k == 2 ? 86 : 40;
            bullettest::Fire(p, kBlaster, x, rows.ys[k], g);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame == 40) run.harness.Report(rows.Report() + broken);
    };
    // A bullet 6 px wide meets a wall 2 px before its centre reaches it.
    EXPECT_EQ(run.Run(41),
              "20: flash@80/-24 sound 430\n"
              "40: HitBoss(boss 2 shooter) sound 429\n"
              "42: sound 429 HitEnemy(enemy 2 2 0.1 180 0 shooter)\n"
              "64: sound 429 HitEnemy(enemy 2 2 0.1 180 0 shooter)\n"
              "86: flash@100/-90 sound 430\n"
              "108: flash@100/-112 sound 430\n"
              "130: sound 429 HitStaticEnemy(static enemy 2 1 180 0 shooter)\n"
              "152: flash@80/-156 sound 430\n"
              "160: flash@335/-164 sound 430\n"
              "174: flash@180/-178 door hidden 0 sound 430\n"
              "218: flash@142/-218 sound 430\n"
              "240: flash@180/-244 door hidden 1 sound 430\n"
              "prop broken toward 0 for the shooter\n");
}

// A bullet flying at 30 degrees into a graveyard statue: only in world 1,
// and only from a statue that still holds its ghost, is the ghost let go,
// away from the bullet (210); the flash and the wall sound come every time.
TEST(BulletsBlaster, AStatueLetsItsGhostGoOnlyInTheGraveyardAndOnlyWhileItHoldsIt) {
    constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
    constexpr double kStatueSprite =
        game::sprite::s_swamp_solid_rock_00;  // a 16 px picture from its corner gives it a mask
    struct Case {
        double world, ghostAway;
        const char* seen;
    };
    const Case cases[] = {
        {1, 0, "released 1 toward 210"},
        {1, 1, "released 0 toward -1"},
        {0, 0, "released 0 toward -1"},
    };
    for (double world : {1, 0}) {
        bullettest::BulletRun run;
        run.AtRunDtr(game::event::o_bullet_blaster_Step_0);
        Rows rows;
        std::vector<double> statues;
        std::string expected;
        for (const Case& k : cases)
            if (k.world == world) {
                rows.ys.push_back(75 + 100 * double(rows.ys.size()));
                expected += N(rows.ys.back()) + ": flash " + k.seen + " sound 430\n";
            }
        rows.Watch(run.harness);
        rows.seen = [&](CInstance* flash) {
            CInstance* statue = bullettest::Find(statues[rows.RowOf(Get(flash, var::y))]);
            return statue ? " released " + N(Get(statue, var::release_ghost)) + " toward " +
                                N(Get(statue, var::first_dir))
                          : std::string(" no statue");
        };
        run.setUp = [&](int32_t, CInstance* c) {
            DrawNothingAside();
            SetGlobal(var::world_number, world);
            size_t row = 0;
            for (const Case& k : cases) {
                if (k.world != world) continue;
                const double y = rows.ys[row++];
                const double id = Make(c, kStatue, 40 + 50 * std::cos(M_PI / 6) - 8, y - 8);  // its middle on the line
                CInstance* st = bullettest::Find(id);
                Set(st, var::sprite_index, kStatueSprite);
                Set(st, var::with_ghost, 1);
                Set(st, var::alarm_ended, 0);  // cooling: the request waits to be read
                Set(st, var::ghost_away, k.ghostAway);
                Set(st, var::release_ghost, 0);
                Set(st, var::first_dir, -1);
                statues.push_back(id);
                bullettest::Fire(run.PlayerIn(0), kBlaster, 40, y + 25, BlasterGun(30));
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (frame == 25) {
                std::string report = rows.Report();
                // The flash's place is the bullet's; only what it saw is compared.
                for (size_t at = report.find("flash@"); at != std::string::npos; at = report.find("flash@", at))
                    report.erase(at + 5, report.find(' ', at) - at - 5);
                run.harness.Report(report);
            }
        };
        EXPECT_EQ(run.Run(26), expected + "\n") << "world " << world;
    }
}

// In a tournament the bullet hurts only another player in the move state
// who is not invincible, with the shot sound, then flashes at its own depth
// with no wall sound; an invincible player, one in another state, an enemy
// and the shooter it still touches let it through to the wall behind.
TEST(BulletsBlaster, InATournamentOnlyAnotherPlayerInTheMoveStateWhoIsNotInvincibleIsHurt) {
    bullettest::BulletRun run;
    run.level.players = 4;
    run.level.tOn = 1;
    run.AtRunDtr(game::event::o_bullet_blaster_Step_0);
    Rows rows;
    rows.ys = {40, 90, 140, 190, 240};
    rows.targetSounds = false;
    rows.Watch(run.harness);
    bool hit = false;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int, ScriptValue**) { hit = true; });
    // Where each player stands and how: the hittable one, an invincible one,
    // one in the hit state, and the shooter on the last row.
    const auto place = [&] {
        const double state[] = {289, 289, 289, 290};
        const double invincible[] = {0, 0, 1, 0};
        const double at[][2] = {{90, 240}, {90, 40}, {90, 90}, {90, 140}};
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            if (!p || (slot == 1 && hit)) continue;
            Set(p, var::x, at[slot][0]);
            Set(p, var::y, at[slot][1]);
            Set(p, var::state, state[slot]);
            if (state[slot] == 290) playertest::HoldInSlide(p);
            Set(p, var::invincible, invincible[slot]);
        }
    };
    run.setUp = [&](int32_t, CInstance* c) {
        DrawNothingAside();
        const char* names[] = {"shooter", "player 1", "player 2", "player 3"};
        for (int32_t slot = 0; slot < 4; ++slot) rows.names[double(run.PlayerIn(slot)->id)] = names[slot];
        place();
        const double enemy = enemytest::Make(c, 0, 90, 190);
        enemytest::HoldStill(enemytest::Find(enemy));
        for (double y : {90, 140, 190, 240}) Make(c, kRock, 122, y - 8);
        for (double y : rows.ys) bullettest::Fire(run.PlayerIn(0), kBlaster, 40, y, BlasterGun(0));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        place();
        if (frame == 30) run.harness.Report(rows.Report());
    };
    EXPECT_EQ(run.Run(31),
              "40: sound 429 HitPlayer(player 1 2 2 0.1 180 shooter -1 -1 -1) flash@82/-44\n"
              "90: flash@120/-94 sound 430\n"
              "140: flash@120/-144 sound 430\n"
              "190: flash@120/-194 sound 430\n"
              "240: flash@120/-244 sound 430\n\n");
}

// ---------------------------------------------------------------------------
// Sparks and the pause

// A spark drifts 0.8 px a step at dtr 1 along the direction the bullet gave
// it, drawn at the depth of its place before the step; while the game is
// paused the spark, the bullet and the flash stand still (the flash's
// animation stopped), and on the first step after it all go on a full step.
TEST(BulletsBlaster, SparksDriftAndAPauseHoldsBulletSparkAndFlashWhereTheyAre) {
    constexpr int32_t kFirst = 4, kPauseFrom = 7, kPauseTo = 10, kLast = 13;  // paused in frames 7 to 9
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_bullet_blaster_Step_0);
    run.AtRunDtr(game::event::o_blaster_spark_Step_0);
    double bullet = -1, spark = -1, flash = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        DrawNothingAside();
        bullet = bullettest::Fire(run.PlayerIn(0), kBlaster, 40, 200, BlasterGun(0));
        spark = Make(c, kSpark, 200, 50);
        Set(bullettest::Find(spark), var::spark_dir, 30);
        flash = Make(c, kImpact, 300, 50);
        Set(bullettest::Find(flash), var::delta_image_speed, 0.3);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame == kPauseFrom) SetGlobal(var::paused, 1);
        if (frame == kPauseTo) SetGlobal(var::paused, 0);
        if (frame < kFirst || frame > kLast) return;
        CInstance* b = bullettest::Find(bullet);
        CInstance* s = bullettest::Find(spark);
        CInstance* f = bullettest::Find(flash);
        if (!b || !s || !f) {
            run.harness.Report("gone");
            return;
        }
        run.harness.Report(std::to_string(frame) + ": bullet " + P(Get(b, var::x)) + ", spark " + P(Get(s, var::x)) +
                           " " + P(Get(s, var::y)) + " depth " + P(Get(s, var::depth)) + ", flash speed " +
                           P(Get(f, var::image_speed)));
    };
    // The steps of frames 4 to 6 and 10 to 12 move; the bullet's first step
    // (frame 3) only sets it up; the spark's moves from frame 3 on.
    std::string expected;
    int32_t moved = 0;
    for (int32_t frame = kFirst; frame <= kLast; ++frame) {
        const bool pausedBefore = frame - 1 >= kPauseFrom && frame - 1 < kPauseTo;
        if (!pausedBefore) ++moved;  // the step of frame - 1
        const double sx = 200 + moved * 0.8 * std::cos(30 * M_PI / 180), sy = 50 - moved * 0.4;
        const double depth = -(sy + 0.4);  // set by the last step that moved, before its move
        expected += std::to_string(frame) + ": bullet " + P(40 + 5 * (moved - 1)) + ", spark " + P(sx) + " " + P(sy) +
                    " depth " + P(depth) + ", flash speed " + (pausedBefore ? "0" : "0.3") + "\n";
    }
    EXPECT_EQ(run.Run(kLast + 1), expected);
}

// A spark plays its 4 frames once at 0.2 a step and a flash at the 0.3 the
// bullet gave it, then each ends at its animation's end: within the steps
// that reaching the last frame (3 / speed) and passing it (4 / speed) take.
TEST(BulletsBlaster, SparksAndFlashesEndWhenTheirAnimationHasPlayedOnce) {
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_blaster_spark_Step_0);
    int32_t made = -1;
    std::string ends;
    const auto end = [&](const char* what) {
        return [&, what](CInstance*, CInstance*) {
            ends += std::string(what) + " " + std::to_string(run.harness.FramesStarted() - 1 - made) + ";";
        };
    };
    run.harness.WatchEvent(game::event::o_blaster_spark_Other_7, end("spark"));
    run.harness.WatchEvent(game::event::o_bullet_blaster_wall_Other_7, end("flash"));
    run.setUp = [&](int32_t frame, CInstance* c) {
        made = frame;
        Make(c, kSpark, 100, 100);
        Set(bullettest::Find(Make(c, kImpact, 200, 100)), var::delta_image_speed, 0.3);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame == made + 30)
            run.harness.Report(ends + " left " + std::to_string(gameharness::LiveInstances(kSpark).size()) + " " +
                               std::to_string(gameharness::LiveInstances(kImpact).size()));
    };
    const std::string report = run.Run(34);
    int32_t spark = -1, flash = -1;
    ASSERT_EQ(std::sscanf(report.c_str(), "flash %d;spark %d;", &flash, &spark), 2) << report;
    EXPECT_TRUE(spark >= 15 && spark <= 21) << report;
    EXPECT_TRUE(flash >= 10 && flash <= 15) << report;
    EXPECT_GT(spark, flash) << report;
    EXPECT_NE(report.find(" left 0 0\n"), std::string::npos) << report;
}

// ---------------------------------------------------------------------------
// A real shot

// The player armed with the purple s blaster, standing still at (200, 120),
// aiming along +x.
inline void ArmBlaster(CInstance* p) {
    playerstatestest::Arm(p, kPurpleSBlaster);
    Set(p, var::x, 200);
    Set(p, var::y, 120);
    Set(p, var::xprevious, 200);
    Set(p, var::yprevious, 120);
    Set(p, var::crosshair_dir, 0);
    Set(p, var::fire_dir, 0);
}

// Fire pressed once through the player's own step: the gun makes one blaster
// bullet with its values, which flies from the muzzle, shows after its
// first step and hurts the enemy 60 px ahead through the combat rules, for
// the player, with the shot sound; the enemy loses the bullet's damage.
TEST(BulletsBlaster, APlayersPurpleBlasterShotFliesAndHurtsTheEnemyAhead) {
    constexpr int32_t kPress = 5;
    bullettest::BulletRun run;
    std::vector<int32_t> made;
    double enemy = -1;
    std::string hits, sounds;
    run.harness.WatchScript(game::row::BulletBlasterCreate,
                            [&](CInstance* self, CInstance*, int, ScriptValue**) { made.push_back(self->id); });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance* bullet, int argc, ScriptValue** args) {
        CInstance* p = run.PlayerIn(0);
        const double dir = Arg(argc, args, 4);
        hits += std::string(Arg(argc, args, 0) == enemy ? "the enemy" : "another") + " hit for " +
                N(Arg(argc, args, 1)) + ", knock-back " + N(Arg(argc, args, 2)) + " fading " + N(Arg(argc, args, 3)) +
                ", back toward the muzzle " + (std::fabs(dir - 180) < 10 ? "yes" : N(dir)) + ", alarm " +
                N(Arg(argc, args, 5)) + ", by " +
                (p && Arg(argc, args, 6) == double(p->id) ? "the player" : "someone") +
                ", bullet " + (bullet && bullet->objectIndex == kBlaster ? "blaster" : "other") + " at frame +" +
                std::to_string(run.harness.FramesStarted() - 1 - kPress) + ";";
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && double(self->id) == enemy) sounds += " " + Args(argc, args);
    });
    run.setUp = [&](int32_t, CInstance* c) {
        enemy = enemytest::Make(c, 0, 260, 120);
        CInstance* e = enemytest::Find(enemy);
        enemytest::HoldStill(e);
        Set(e, var::x1, -10);
        Set(e, var::y1, -10);
        Set(e, var::x2, 10);
        Set(e, var::y2, 10);
        Set(e, var::enemy_lives, 5);
        Set(e, var::invincible, 0);
    };
    std::string flight;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) ArmBlaster(p);
        if (frame >= kPress) {
            SetGlobal(var::level_start, 1);
            Set(p, var::key_fire, frame == kPress ? 1 : 0);
            Set(p, var::crosshair_dir, 0);
        }
        if (CInstance* e = enemytest::Find(enemy)) {
            Set(e, var::x, 260);
            Set(e, var::y, 120);
        }
        if (made.size() == 1 && frame <= kPress + 3)
            if (CInstance* b = InstanceHash::Find(made[0]))
                flight += " " + std::string(Get(b, var::visible) > 0.5 ? "shown" : "hidden") + " " +
                          (Get(b, var::bullet_id) == double(p->id) ? "mine" : "not mine") + " sounds " +
                          N(Get(b, var::bullet_sound)) + "/" + N(Get(b, var::bullet_environment_sound)) + " speed " +
                          N(Get(b, var::bullet_speed)) + ";";
        if (frame == kPress + 20) {
            CInstance* e = enemytest::Find(enemy);
            run.harness.Report(std::to_string(made.size()) + " bullet:" + flight);
            run.harness.Report(hits + " sounds" + sounds + "; enemy lives " + (e ? N(Get(e, var::enemy_lives)) : "-"));
        }
    };
    const std::string report = run.Run(kPress + 21);
    // The bullet reaches the enemy's box (its left side 10 px before the
    // enemy, 60 px from the player) within the frames 5 px a step allow.
    EXPECT_EQ(report.substr(0, report.find('\n') + 1),
              "1 bullet: hidden mine sounds 429/430 speed 5; shown mine sounds 429/430 speed 5; shown mine sounds "
              "429/430 speed 5;\n");
    EXPECT_NE(report.find("the enemy hit for 2, knock-back 2 fading 0.1, back toward the muzzle yes, alarm 0, by the "
                          "player, bullet blaster at frame +"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("; sounds 429 12 0 -1; enemy lives 3\n"), std::string::npos) << report;
}

}  // namespace bullets_blaster
