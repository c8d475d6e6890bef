// Bullets: razor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_razor {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kRazor = game::object::o_bullet_razor;
constexpr int32_t kHitWall = game::object::o_razor_gun_hit_wall;
constexpr int32_t kSpark = game::object::o_razor_gun_spark;
constexpr int32_t kWall = game::object::o_dungeon_wall_00;      // 16 x 16 right and down of its origin
constexpr int32_t kWood = game::object::o_dungeon_wood;      // a breakable, 16 x 16 from its origin
constexpr int32_t kBoss = game::object::o_dungeon_boss;
constexpr double kRazorGun = 13;    // the weapon's id
constexpr double kEnvironment = game::sound::snd_razor_gun_wall, kHit = 453, kEnd = game::sound::snd_razor_gun_end;

inline std::string N(double v) { return playerstatestest::N(v); }
using gametest::Count;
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
        {"in a wall", true, false, 3, 5},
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

// ---------------------------------------------------------------------------
// What a blade does, told as it happens: its hits, sounds and effects from
// watches, and, before each frame, what its step changed.

struct Story {
    std::vector<std::string> lines;
    double shooter = -1;
    // Blades and what was last told of each.
    struct Told {
        double id;
        std::string state;
    };
    std::vector<Told> blades;

    void Watch(gameharness::GameHarness& h) {
        h.WatchScript(game::row::HitBoss, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 3) return;
            lines.push_back("boss hit for " + N(ScriptValue_ToReal(*args[1])) + " by " + Who(ScriptValue_ToReal(*args[2])));
        });
        h.WatchScript(game::row::HitEnemy, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 7) return;
            lines.push_back("enemy hit for " + N(ScriptValue_ToReal(*args[1])) + ", knock-back " +
                            N(ScriptValue_ToReal(*args[2])) + " fading " + N(ScriptValue_ToReal(*args[3])) + ", dir " +
                            N(ScriptValue_ToReal(*args[4])) + ", alarm " + N(ScriptValue_ToReal(*args[5])) + " by " +
                            Who(ScriptValue_ToReal(*args[6])));
        });
        h.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 4) return;
            const double sound = ScriptValue_ToReal(*args[0]);
            if (sound != kEnvironment && sound != kEnd) return;
            lines.push_back(std::string(sound == kEnd ? "end" : "wall") + " sound, priority " +
                            N(ScriptValue_ToReal(*args[1])) + " loop " + N(ScriptValue_ToReal(*args[2])) + " pitch " +
                            N(ScriptValue_ToReal(*args[3])));
        });
        h.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 3 || ScriptValue_ToReal(*args[0]) != kHit) return;
            lines.push_back("hit sound, priority " + N(ScriptValue_ToReal(*args[1])) + " pitch " +
                            N(ScriptValue_ToReal(*args[2])));
        });
        h.WatchEvent(game::event::o_razor_gun_hit_wall_Create_0, [this](CInstance*, CInstance*) {
            lines.push_back("flash (shake " + N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)) + ")");
        });
        h.WatchEvent(game::event::o_razor_gun_spark_Create_0, [this](CInstance*, CInstance*) { lines.push_back("spark"); });
        h.WatchEvent(game::event::o_bullet_razor_Destroy_0, [this](CInstance* b, CInstance*) {
            const double straight = std::hypot(Get(b, var::x) - Get(b, var::dist_start_x), Get(b, var::y) - Get(b, var::dist_start_y));
            const double path = Get(b, var::current_dist) + straight;
            const double range = Get(b, var::bullet_distance);
            lines.push_back("ends: legs " + N(std::round(Get(b, var::current_dist) * 1000) / 1000) +
                            ", path within a part past the range " +
                            (path >= range - 1e-5 && path < range + 2 ? "yes" : "no (" + N(path) + ")") + ", smokes " +
                            std::to_string(Count(game::object::o_smoke)));
        });
    }
    std::string Who(double id) const { return id == shooter ? "the shooter" : N(id); }
    // Before a frame: what changed on each blade since it was last told.
    void Look() {
        for (Told& t : blades) {
            CInstance* b = bullettest::Find(t.id);
            if (!b) continue;
            const std::string now = "dir " + N(std::round(Get(b, var::bullet_dir) * 1000) / 1000) + ", take_hit " +
                                    N(Get(b, var::take_hit)) + ", legs " + N(std::round(Get(b, var::current_dist) * 1000) / 1000);
            if (now != t.state) lines.push_back(now);
            t.state = now;
        }
    }
    std::string Text() const {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
};

struct BossCase {
    const char* name;
    double lives, canTakeDamage;
    const char* told;
};

// A boss that may be damaged is hit once (sound, shake 2) and the blade flies
// on; on its next part inside, the boss being among its targets, it ricochets
// straight away from the boss's origin with the wall sound, shake 1, a flash
// and three sparks. A boss that cannot be damaged is ricocheted off at once.
// No boss ricochet ends a leg, so the path runs straight from the start: the
// blade ends 100 from where it was fired, in two to four puffs of smoke.
TEST(BulletsRazor, ABossIsHitOnceThenRicochetedOffAndABossThatCannotBeHurtAtOnceWithoutEndingTheLeg) {
    const std::string ricochet =
        "wall sound, priority 12 loop 0 pitch -1\nflash (shake 1 0.2)\nspark\nspark\nspark\n"
        "dir 180, take_hit 0, legs 0\n";
    const std::string away = "end sound, priority 12 loop 0 pitch -1\nends: legs 0, path within a part past the range yes, smokes ";
    const BossCase cases[] = {
        {"may be hurt", 5, 1, "boss hit for 2 by the shooter\nhit sound, priority 12 pitch -1\n"},
        {"cannot take damage", 5, 0, ""},
        {"no lives left", 0, 1, ""},
    };
    for (const BossCase& k : cases) {
        bullettest::BulletRun run;
        run.AtRunDtr(game::event::o_bullet_razor_Step_0);
        Story story;
        story.Watch(run.harness);
        double boss = -1;
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            story.shooter = Get(p, var::id);
            boss = Make(c, kBoss, 200, 150);
            Set(bullettest::Find(boss), var::boss_lives, k.lives);
            Set(bullettest::Find(boss), var::can_take_damage, k.canTakeDamage);
            bullettest::Gun g;
            g.speed = 5;
            g.distance = 100;
            g.hitpoints = 2;
            g.sound = kHit;
            g.environmentSound = kEnvironment;
            story.blades.push_back({bullettest::Fire(p, kRazor, 140, 150, g), ""});
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (frame > 3) story.Look();
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame == 70) run.harness.Report(story.Text());
        };
        const std::string told = run.Run(72);
        const std::string head = "dir 0, take_hit 0, legs 0\n" + std::string(k.told) + ricochet + away;
        EXPECT_EQ(told.substr(0, head.size()), head) << k.name << "\n" << told;
        // Two to four puffs of smoke.
        const size_t smokes = told.find(", smokes ");
        const std::string tail = smokes == std::string::npos ? "" : told.substr(smokes + 9);
        EXPECT_TRUE(tail == "2\n\n" || tail == "3\n\n" || tail == "4\n\n")
            << k.name << "\n" << told;
    }
}

// ---------------------------------------------------------------------------
// A wall ricochet and the path's range

using gametest::YesNo;

// The ricochet's turns: each irandom_range(-10, 10) with where its caller stood.
struct Turns {
    struct Draw {
        double x, y, value;
    };
    std::vector<Draw> draws;
    BuiltinRoutine original = nullptr;
};
inline Turns g_turns;
// The shake as the blade clears its targets, right after it shook the screen
// (the camera fades the shake before the next frame).
struct Clears {
    std::vector<std::string> shakes;
    BuiltinRoutine original = nullptr;
};
inline Clears g_clears;
inline void RecordingListClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kRazor)
        g_clears.shakes.push_back(N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)));
    g_clears.original(result, self, other, argc, args);
}
inline void RecordingIrandomRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_turns.original(result, self, other, argc, args);
    if (argc == 2 && ScriptValue_ToReal(args[0]) == -10 && ScriptValue_ToReal(args[1]) == 10 && self)
        g_turns.draws.push_back({Get(self, var::x), Get(self, var::y), ScriptValue_ToReal(result)});
}

// Fired along +x from (40, 150) at a wall whose middle is 305 further on: on the first part
// that touches the wall the leg ends there (its length joins current_dist
// and the next leg starts at that point), a flash 5 ahead on the blade's
// depth along the incoming flight and three sparks flying back within 20
// degrees of straight back appear once, then the wall sound and shake 0.7,
// and the blade turns away from the wall's origin + (8, 8) by a whole number
// of degrees within 10. Its range of 500 is a path: it ends 500 - leg past
// the ricochet point.
TEST(BulletsRazor, AWallEndsTheLegWithOneFlashThreeSparksAndTheRangeCountsThePathAcrossTheRicochet) {
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_bullet_razor_Step_0);
    Story story;
    story.Watch(run.harness);
    double wall = -1;
    const double wx = 337, wy = 142;  // its middle 305 on, on the line of flight
    bool told = false;
    double contact = 0;  // the leg's length
    run.harness.WatchEvent(game::event::o_bullet_razor_Destroy_0, [&](CInstance* b, CInstance*) {
        const double past = std::hypot(Get(b, var::x) - Get(b, var::dist_start_x), Get(b, var::y) - Get(b, var::dist_start_y));
        story.lines.push_back("one leg: " + YesNo(Get(b, var::current_dist) == contact) +
                              ", ends 500 - leg past the ricochet point: " + YesNo(past >= 500 - contact - 1e-5 && past < 502 - contact));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        controllerstep::Replace("irandom_range", RecordingIrandomRange, &g_turns.original);
        controllerstep::Replace("ds_list_clear", RecordingListClear, &g_clears.original);
        CInstance* p = run.PlayerIn(0);
        story.shooter = Get(p, var::id);
        wall = Make(c, kWall, wx, wy);
        bullettest::Gun g;
        g.speed = 5;
        g.distance = 500;
        g.sound = kHit;
        g.environmentSound = kEnvironment;
        story.blades.push_back({bullettest::Fire(p, kRazor, 40, 150, g), ""});
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame <= 3) return;
        CInstance* b = bullettest::Find(story.blades[0].id);
        if (!b || told || Get(b, var::take_hit) != 1) return;
        told = true;
        // The step that touched the wall.
        const double cx = Get(b, var::dist_start_x), cy = Get(b, var::dist_start_y);
        const double leg = Get(b, var::current_dist);
        contact = leg;
        story.lines.push_back("leg from the start to the contact: " + YesNo(std::fabs(leg - (cx - 40)) < 1e-9 && cy == 150) +
                              ", about 300: " + YesNo(leg > 285 && leg <= 300));
        story.lines.push_back("shake " + (g_clears.shakes.empty() ? "none" : g_clears.shakes[0]) + ", coll_obj the wall " +
                              YesNo(Get(b, var::coll_obj) == wall));
        // Every part in the wall draws a turn from where the blade then stood;
        // it flies along the latest.
        const Turns::Draw& d = g_turns.draws.empty() ? Turns::Draw{0, 0, 99} : g_turns.draws.back();
        const double expected = Direction(wx + 8, wy + 8, d.x, d.y) + d.value;
        story.lines.push_back("turned away by a whole number within 10: " +
                              YesNo(std::fabs(Turn(expected, Get(b, var::bullet_dir))) < 1e-3 &&
                                    d.value == std::round(d.value) && std::fabs(d.value) <= 10) +
                              ", the first turn drawn at the contact: " +
                              YesNo(!g_turns.draws.empty() && g_turns.draws[0].x == cx && g_turns.draws[0].y == cy));
        for (int32_t id : gameharness::LiveInstances(kHitWall)) {
            CInstance* f = InstanceHash::Find(id);
            story.lines.push_back("flash 5 ahead: " + YesNo(std::fabs(Get(f, var::x) - (cx + 5)) < 1e-3 && std::fabs(Get(f, var::y) - cy) < 1e-3) +
                                  ", angle " + N(Get(f, var::image_angle)) + ", on the blade's depth " +
                                  YesNo(Get(f, var::depth) == -cy - 4) + ", animation speed " + N(Get(f, var::delta_image_speed)));
        }
        for (int32_t id : gameharness::LiveInstances(kSpark)) {
            CInstance* k = InstanceHash::Find(id);
            const double back = Get(k, var::dir);
            story.lines.push_back("spark from the flash's place: " +
                                  YesNo(std::fabs(Get(k, var::xstart) - (cx + 5)) < 1e-3) + ", depth " +
                                  N(Get(k, var::depth)) + ", back within 20 by a whole number: " +
                                  YesNo(back >= 160 && back <= 200 && back == std::round(back)));
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame == 160) run.harness.Report(story.Text());
    };
    const std::string report = run.Run(162);
    // The story's own end line is told by numbers; this test's says more.
    std::string kept;
    size_t at = 0;
    while (at < report.size()) {
        const size_t nl = report.find('\n', at);
        const std::string line = report.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? report.size() : nl + 1;
        if (line.rfind("ends:", 0) == 0) continue;
        kept += line + "\n";
    }
    const std::string spark = "spark from the flash's place: yes, depth 0, back within 20 by a whole number: yes\n";
    EXPECT_EQ(kept,
              "flash (shake 0 0)\nspark\nspark\nspark\n"
              "wall sound, priority 12 loop 0 pitch -1\n"
              "leg from the start to the contact: yes, about 300: yes\n"
              "shake 0.7 0.2, coll_obj the wall yes\n"
              "turned away by a whole number within 10: yes, the first turn drawn at the contact: yes\n"
              "flash 5 ahead: yes, angle 0, on the blade's depth yes, animation speed 0.3\n" +
                  spark + spark + spark +
                  "end sound, priority 12 loop 0 pitch -1\n"
                  "one leg: yes, ends 500 - leg past the ricochet point: yes\n\n")
        << report;
}

// ---------------------------------------------------------------------------
// Through the player's own firing code

// A real player fires the razor gun along +x at two enemies in a row before a
// wall: each is cut once on the way out however many parts the blade spends
// in it, the blade flies on through them, and after the wall ricochet, its
// targets cleared, it cuts both again on the way back. The hits carry the
// gun's damage, knock-back and the direction back along the flight.
TEST(BulletsRazor, ARealPlayersBladeCutsEachEnemyOnceALegAndAgainAfterTheWall) {
    playerstatestest::CaseRun run;
    run.harness.WatchEvent(game::event::o_bullet_razor_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    Story story;
    story.Watch(run.harness);
    double enemies[2] = {-1, -1};
    std::vector<std::string> cuts, hits;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance* blade, int argc, ScriptValue** args) {
        if (argc < 7) return;
        const double id = ScriptValue_ToReal(*args[0]);
        cuts.push_back(id == enemies[0] ? "first" : id == enemies[1] ? "second" : "another");
        // Inside the blade's with over the enemy, other is the blade.
        hits.push_back("enemy hit for " + N(ScriptValue_ToReal(*args[1])) + ", knock-back " +
                       N(ScriptValue_ToReal(*args[2])) + " fading " + N(ScriptValue_ToReal(*args[3])) +
                       ", back along the flight " +
                       YesNo(blade && ScriptValue_ToReal(*args[4]) == Get(blade, var::bullet_dir) + 180) + ", alarm " +
                       N(ScriptValue_ToReal(*args[5])) + " by " + story.Who(ScriptValue_ToReal(*args[6])));
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc > 0 && ScriptValue_ToReal(*args[0]) == kEnvironment) cuts.push_back("wall");
    });
    std::string fired;
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        story.shooter = Get(p, var::id);
        playerstatestest::Arm(p, kRazorGun);
        Set(p, var::x, 100);
        Set(p, var::y, 150);
        Set(p, var::fire_off_x, 0);
        Set(p, var::fire_off_y, 0);
        // The muzzle is at (103, 153). The wall's origin + (8, 8) lies on the
        // line of flight: the blade comes back within 10 degrees of it.
        Make(c, kWall, 260, 145);
        for (int32_t k = 0; k < 2; ++k) {
            enemies[k] = enemytest::Make(c, 0, 200 + 25 * k, 153);
            CInstance* e = enemytest::Find(enemies[k]);
            enemytest::HoldStill(e);
            // A wide hit box, so that the way back within 10 degrees crosses it.
            Set(e, var::x1, -12);
            Set(e, var::y1, -12);
            Set(e, var::x2, 12);
            Set(e, var::y2, 12);
            Set(e, var::enemy_lives, 10);
            Set(e, var::invincible, 0);
        }
        player_states::MoveLocals m;
        m.dir = 0;
        player_states::ShotDamageTerms(p, p, m);
        player_states::ShotBullets(p, p, m);
        for (int32_t id : gameharness::LiveInstances(kRazor)) {
            story.blades.push_back({double(id), ""});
            CInstance* b = InstanceHash::Find(id);
            fired = "fired: speed " + N(Get(b, var::bullet_speed)) + ", range " + N(Get(b, var::bullet_distance)) +
                    ", damage " + N(Get(b, var::bullet_hitpoints)) + ", by the shooter " +
                    YesNo(Get(b, var::bullet_id) == story.shooter);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* b = story.blades.empty() ? nullptr : bullettest::Find(story.blades[0].id);
        if (frame > 3 && b) {
            // Enemies stay put for the test: the knock-back does not carry them off.
            for (int32_t k = 0; k < 2; ++k)
                if (CInstance* e = enemytest::Find(enemies[k])) {
                    Set(e, var::x, 200 + 25 * k);
                    Set(e, var::y, 153);
                    Set(e, var::invincible, 0);
                }
        }
        if (frame == 100) {
            run.Line(fired);
            std::string all;
            for (const std::string& c : cuts) all += " " + c;
            run.Line("cuts:" + all);
            for (const std::string& l : hits) run.Line(l);
        }
    };
    const std::string report = run.Run(101);
    EXPECT_EQ(report,
              "fired: speed 5, range 500, damage 1, by the shooter yes\n"
              "cuts: first second wall second first\n"
              "enemy hit for 1, knock-back 2 fading 0.1, back along the flight yes, alarm 0 by the shooter\n"
              "enemy hit for 1, knock-back 2 fading 0.1, back along the flight yes, alarm 0 by the shooter\n"
              "enemy hit for 1, knock-back 2 fading 0.1, back along the flight yes, alarm 0 by the shooter\n"
              "enemy hit for 1, knock-back 2 fading 0.1, back along the flight yes, alarm 0 by the shooter\n")
        << report;
}

// ---------------------------------------------------------------------------
// Players in a tournament

// The screen shake as each blade comes to its level-object test, after its
// target tests: the parts in which it stood at 2 are counted and the shake
// put back to 0, so that every part tells its own.
struct PartShakes {
    std::vector<std::pair<double, int32_t>> byBlade;  // blade id, parts shaken at 2
    std::vector<std::pair<double, double>> incoming;  // blade id, its flight as it came to the test
    std::function<void(CInstance* blade)> seen;       // told of every blade's test, before the shake goes
    BuiltinRoutine original = nullptr;
};
inline PartShakes g_partShakes;
inline void RecordingPlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kRazor && argc == 3 && ScriptValue_ToReal(args[2]) == 403) {
        g_partShakes.incoming.push_back({double(self->id), Get(self, var::bullet_dir)});
        if (g_partShakes.seen) g_partShakes.seen(self);
        if (GetGlobal(var::ss_amp) == 2)
            for (auto& b : g_partShakes.byBlade)
                if (b.first == double(self->id)) ++b.second;
        SetGlobal(var::ss_amp, 0);
    }
    g_partShakes.original(result, self, other, argc, args);
}

struct DuelCase {
    const char* name;
    double state, invincible;
    bool overShooter;  // the shooter stands on this player
    const char* told;
};

// In a tournament only players are tested (an enemy in the way is passed
// through untouched): one in the move state and not
// invincible is hit once however long the blade cuts through it; one that is
// invincible or in another state is passed through unharmed, yet every part
// over it shakes the screen; while the blade also overlaps its shooter nobody
// is hit and nothing shakes.
TEST(BulletsRazor, InATournamentOnlyAMovingVulnerablePlayerIsCutOnceAndNobodyWhileTheBladeIsOverItsShooter) {
    const DuelCase cases[] = {
        {"moving", 289, 0, false, "hit once by the shooter for 1, knock-back 2 fading 0.1, dir 180, killer -1 -1 -1; shaken yes; enemy hits 0"},
        {"invincible", 289, 1, false, "not hit; shaken yes; enemy hits 0"},
        {"in another state", 290, 0, false, "not hit; shaken yes; enemy hits 0"},
        {"with the shooter on it", 289, 0, true, "not hit; shaken no; enemy hits 0"},
    };
    std::string expected, told;
    for (const DuelCase& k : cases) {
        bullettest::BulletRun run;
        run.level.players = 2;
        run.level.tOn = 1;
        run.AtRunDtr(game::event::o_bullet_razor_Step_0);
        std::vector<std::string> hits;
        double shooter = -1, target = -1, enemy = -1;
        int32_t enemyHits = 0;
        run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++enemyHits; });
        run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 9) return;
            std::string line = ScriptValue_ToReal(*args[0]) == target ? "the target" : "another";
            line += " by " + std::string(ScriptValue_ToReal(*args[5]) == shooter ? "the shooter" : "another") + " for " +
                    N(ScriptValue_ToReal(*args[1])) + ", knock-back " + N(ScriptValue_ToReal(*args[2])) + " fading " +
                    N(ScriptValue_ToReal(*args[3])) + ", dir " + N(ScriptValue_ToReal(*args[4])) + ", killer " +
                    N(ScriptValue_ToReal(*args[6])) + " " + N(ScriptValue_ToReal(*args[7])) + " " +
                    N(ScriptValue_ToReal(*args[8]));
            hits.push_back(line);
        });
        const auto hold = [&] {
            CInstance* q = run.PlayerIn(1);
            CInstance* p = run.PlayerIn(0);
            if (!q || !p) return;
            Set(q, var::x, 200);
            Set(q, var::y, 150);
            Set(q, var::state, k.state);
            if (k.state == 290) playertest::HoldInSlide(q);
            Set(q, var::invincible, k.invincible);
            Set(p, var::x, k.overShooter ? 200 : 60);
            Set(p, var::y, k.overShooter ? 150 : 40);
            if (CInstance* e = bullettest::Find(enemy)) {
                Set(e, var::x, 180);
                Set(e, var::y, 150);
                for (const VariableRefEntry* v : {&var::x1, &var::y1}) Set(e, *v, -6);
                for (const VariableRefEntry* v : {&var::x2, &var::y2}) Set(e, *v, 6);
                Set(e, var::invincible, 0);
            }
        };
        run.setUp = [&](int32_t, CInstance*) {
            controllerstep::Replace("place_meeting", RecordingPlaceMeeting, &g_partShakes.original);
            CInstance* p = run.PlayerIn(0);
            shooter = Get(p, var::id);
            target = Get(run.PlayerIn(1), var::id);
            Set(run.PlayerIn(1), var::player_lives, 10);
            enemy = enemytest::Make(p, 0, 180, 150);
            enemytest::HoldStill(bullettest::Find(enemy));
            if (CInstance* e = bullettest::Find(enemy)) Set(e, var::enemy_lives, 3);
            hold();
            bullettest::Gun g;
            g.speed = 5;
            g.distance = 100;
            g.knockoff = 2;
            g.knockoffFade = 0.1;
            const double blade = bullettest::Fire(p, kRazor, 160, 150, g);
            g_partShakes.byBlade.push_back({blade, 0});
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (frame > 3) hold();
            if (frame != 40) return;
            std::string line = std::string(k.name) + ": ";
            if (hits.empty()) line += "not hit";
            else if (hits.size() == 1 && hits[0].rfind("the target ", 0) == 0) line += "hit once " + hits[0].substr(11);
            else for (const std::string& h : hits) line += h + "; ";
            line += "; shaken " + YesNo(!g_partShakes.byBlade.empty() && g_partShakes.byBlade[0].second > 0) +
                    "; enemy hits " + std::to_string(enemyHits) + (bullettest::Find(enemy) ? "" : " (no enemy)");
            run.harness.Report(line);
        };
        told += run.Run(41);
        expected += std::string(k.name) + ": " + k.told + "\n";
    }
    EXPECT_EQ(told, expected);
}

// ---------------------------------------------------------------------------
// What a ricochet does to what it ricochets off

constexpr int32_t kStatue = game::object::o_graveyard_statue_01;            // no sprite of its own
constexpr int32_t kDoor = game::object::o_door;
constexpr double kWallSprite = game::sprite::s_dungeon_wall_00;       // lent to the statue as its mask

enum class Thing { Breakable, Statue, Door };
struct RicochetCase {
    const char* name;
    Thing thing;
    double a, b;  // statue: with_ghost, ghost_away; door: hidden, can_unhide
};

// Every contact ricochets with the wall sound. A breakable breaks toward the
// blade's flight + 180 for the shooter; in world 1 a statue holding a ghost
// that is not away releases it toward the flight + 180, in any other world no
// statue is touched; a door is revealed only when it is hidden and can unhide.
TEST(BulletsRazor, ARicochetBreaksABreakableFreesAStatuesGhostInWorldOneAndRevealsAHiddenDoorThatCanUnhide) {
    const RicochetCase cases[] = {
        {"breakable", Thing::Breakable, 0, 0},
        {"statue with its ghost", Thing::Statue, 1, 0},
        {"statue whose ghost is away", Thing::Statue, 1, 1},
        {"hidden door that can unhide", Thing::Door, 1, 1},
        {"hidden door that cannot", Thing::Door, 1, 0},
    };
    std::string told;
    for (double world : {1.0, 2.0}) {
        bullettest::BulletRun run;
        run.AtRunDtr(game::event::o_bullet_razor_Step_0);
        std::vector<double> things(std::size(cases), -1), blades(std::size(cases), -1);
        std::vector<int32_t> wallSounds(std::size(cases), 0);
        run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (argc < 1 || ScriptValue_ToReal(*args[0]) != kEnvironment || !self) return;
            for (size_t k = 0; k < blades.size(); ++k)
                if (blades[k] == double(self->id)) ++wallSounds[k];
        });
        run.setUp = [&](int32_t, CInstance* c) {
            controllerstep::Replace("instance_destroy", RecordingDestroy, &g_destroyed.original);
            controllerstep::Replace("place_meeting", RecordingPlaceMeeting, &g_partShakes.original);
            CInstance* p = run.PlayerIn(0);
            g_destroyed.shooter = Get(p, var::id);
            SetGlobal(var::world_number, world);
            for (size_t k = 0; k < std::size(cases); ++k) {
                const RicochetCase& w = cases[k];
                const double y = 30 + 50 * double(k);
                const int32_t object = w.thing == Thing::Breakable ? kWood : w.thing == Thing::Statue ? kStatue : kDoor;
                if (w.thing == Thing::Door) {
                    // A door's Create reads the level generator's values.
                    playertest::SpawnAsGenerator generator;
                    if (generator.generator) Set(generator.generator, var::d_type, 0);
                    things[k] = Make(c, object, 300, y);
                } else {
                    things[k] = Make(c, object, 300, w.thing == Thing::Breakable ? y - 8 : y);
                }
                CInstance* t = bullettest::Find(things[k]);
                if (w.thing == Thing::Statue) {
                    Set(t, var::sprite_index, kWallSprite);
                    Set(t, var::with_ghost, w.a);
                    Set(t, var::alarm_ended, 0);  // cooling: the request waits to be read
                    Set(t, var::ghost_away, w.b);
                    Set(t, var::release_ghost, 0);
                    Set(t, var::first_dir, -1);
                } else if (w.thing == Thing::Door) {
                    Set(t, var::hidden, w.a);
                    Set(t, var::can_unhide, w.b);
                }
                bullettest::Gun g;
                g.speed = 5;
                g.distance = 200;
                g.environmentSound = kEnvironment;
                blades[k] = bullettest::Fire(p, kRazor, 250, y, g);
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (frame != 30) return;
            for (size_t k = 0; k < std::size(cases); ++k) {
                const RicochetCase& w = cases[k];
                CInstance* t = bullettest::Find(things[k]);
                std::string line = "world " + N(world) + ", " + w.name + ": wall sounds " + std::to_string(wallSounds[k]);
                if (w.thing == Thing::Breakable) {
                    line += t ? ", standing" : ", broken";
                    for (const std::string& l : g_destroyed.lines) line += ", " + l;
                } else if (w.thing == Thing::Statue && t) {
                    // Each part in contact writes it again (the statue's own code,
                    // which would send the ghost away, is not here).
                    const double first = Get(t, var::first_dir);
                    bool flight = false;
                    for (const auto& in : g_partShakes.incoming)
                        flight = flight || (in.first == blades[k] && std::fabs(in.second + 180 - first) < 1e-9);
                    line += ", release_ghost " + N(Get(t, var::release_ghost)) + " first_dir " +
                            (first == -1 ? "-1" : flight ? "a flight + 180" : N(first));
                } else if (t) {
                    line += ", hidden " + N(Get(t, var::hidden));
                }
                run.harness.Report(line);
            }
        };
        told += run.Run(31);
    }
    EXPECT_EQ(told,
              "world 1, breakable: wall sounds 1, broken, broken toward 180 by the shooter\n"
              "world 1, statue with its ghost: wall sounds 1, release_ghost 1 first_dir a flight + 180\n"
              "world 1, statue whose ghost is away: wall sounds 1, release_ghost 0 first_dir -1\n"
              "world 1, hidden door that can unhide: wall sounds 1, hidden 0\n"
              "world 1, hidden door that cannot: wall sounds 1, hidden 1\n"
              "world 2, breakable: wall sounds 1, broken, broken toward 180 by the shooter\n"
              "world 2, statue with its ghost: wall sounds 1, release_ghost 0 first_dir -1\n"
              "world 2, statue whose ghost is away: wall sounds 1, release_ghost 0 first_dir -1\n"
              "world 2, hidden door that can unhide: wall sounds 1, hidden 0\n"
              "world 2, hidden door that cannot: wall sounds 1, hidden 1\n");
}

// ---------------------------------------------------------------------------
// The flash and the sparks

struct EffectsCase {
    double dtr;
    int32_t pauseFrom, pauseTo;  // frames with the game paused (none when from > to)
};

struct SparkSeen {
    double id, lastX, lastY, lastSpd, dir;
    int32_t born, alarm;
    bool moved = true, held = true;
    int32_t died = -1;
};

// A spark starts at 1 to 3.5 per step with one of the two spark sprites and a
// life of round(60 x 0.05 .. 0.3) steps on its one delta-time alarm; every
// unpaused step it moves its speed x dtr along its direction and keeps 0.95
// to the power dtr of its speed, and it ends when the alarm runs out. The
// flash plays its four frames once at 0.3 and ends at its animation end.
// While the game is paused both stand still and neither runs out.
TEST(BulletsRazor, SparksFlyAndSlowByTheFrameFactorAndEndOnTheirAlarmAndTheFlashPlaysOnceAndPausesHoldBoth) {
    const EffectsCase cases[] = {{1, 1, 0}, {2, 1, 0}, {1, 6, 9}};
    std::vector<int32_t> lived;
    for (const EffectsCase& k : cases) {
        bullettest::BulletRun run;
        *run.dtr = k.dtr;
        run.AtRunDtr(game::event::o_razor_gun_spark_Step_0);
        std::vector<SparkSeen> sparks;
        double flash = -1;
        int32_t flashDied = -1;
        double flashLast = -1;
        bool flashEnded = false;
        run.harness.WatchEvent(game::event::o_razor_gun_hit_wall_Other_7, [&](CInstance*, CInstance*) { flashEnded = true; });
        std::string made;
        run.setUp = [&](int32_t, CInstance* c) {
            flash = Make(c, kHitWall, 100, 100);
            for (double dir : {0.0, 90.0, 200.0}) {
                const double id = Make(c, kSpark, 100, 100);
                CInstance* s = bullettest::Find(id);
                Set(s, var::dir, dir);
                const double spd = Get(s, var::spd), alarm = Get(s, var::delta_alarm, 0);
                const double sprite = Get(s, var::sprite_index);
                made +=
                    "spark: speed within 1 .. 3.5 " + YesNo(spd >= 1 && spd <= 3.5) + ", sprite " +
                    YesNo(sprite == game::sprite::s_razor_gun_spark_1 || sprite == game::sprite::s_razor_gun_spark_2) +
                    ", alarm whole within 3 .. 18 " + YesNo(alarm == std::round(alarm) && alarm >= 3 && alarm <= 18) +
                    ", alarms " + N(Get(s, var::delta_alarms)) + ", depth " + N(Get(s, var::depth)) + "\n";
                sparks.push_back({id, 100, 100, spd, dir, 3, int32_t(alarm)});
            }
            CInstance* f = bullettest::Find(flash);
            made += "flash: animation speed " + N(Get(f, var::delta_image_speed)) + "\n";
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            const bool paused = frame >= k.pauseFrom && frame <= k.pauseTo;
            SetGlobal(var::paused, paused ? 1 : 0);
            if (frame <= 3) return;
            // What the last frame did, which was paused when this one's
            // neighbour before it was.
            const bool wasPaused = frame - 1 >= k.pauseFrom && frame - 1 <= k.pauseTo;
            for (SparkSeen& sp : sparks) {
                CInstance* s = bullettest::Find(sp.id);
                if (!s) {
                    if (sp.died < 0) sp.died = frame - 1;
                    continue;
                }
                const double x = Get(s, var::x), y = Get(s, var::y), spd = Get(s, var::spd);
                if (wasPaused) {
                    sp.held = sp.held && x == sp.lastX && y == sp.lastY && spd == sp.lastSpd;
                } else {
                    const double step = sp.lastSpd * k.dtr, r = sp.dir * M_PI / 180;
                    sp.moved = sp.moved && std::fabs(x - (sp.lastX + step * std::cos(r))) < 1e-3 &&
                               std::fabs(y - (sp.lastY - step * std::sin(r))) < 1e-3 &&
                               std::fabs(spd - sp.lastSpd * std::pow(0.95, k.dtr)) < 1e-9;
                }
                sp.lastX = x;
                sp.lastY = y;
                sp.lastSpd = spd;
            }
            if (CInstance* f = bullettest::Find(flash)) flashLast = std::max(flashLast, std::floor(Get(f, var::image_index)));
            else if (flashDied < 0) flashDied = frame - 1;
            if (frame != 60) return;
            const int32_t paused_ = k.pauseFrom <= k.pauseTo ? k.pauseTo - k.pauseFrom + 1 : 0;
            std::string out = made;
            for (const SparkSeen& sp : sparks) {
                // The alarm loses dtr at each End Step from the frame it was made.
                const int32_t life = int32_t(std::ceil(sp.alarm / k.dtr)) + paused_;
                out += "spark moved as told " + YesNo(sp.moved) + ", held while paused " + YesNo(sp.held) +
                       ", ended when its alarm ran out " + YesNo(sp.died == sp.born + life - 1) + "\n";
            }
            out += "flash ended by its animation end " + YesNo(flashEnded) + " after showing its last frame " +
                   YesNo(flashLast >= 3) + "; lived " + std::to_string(flashDied - 3 + 1) + "\n";
            run.harness.Report(out);
        };
        const std::string spark = "spark: speed within 1 .. 3.5 yes, sprite yes, alarm whole within 3 .. 18 yes, "
                                  "alarms 1, depth 0\n";
        const std::string ended = "spark moved as told yes, held while paused yes, ended when its alarm ran out yes\n";
        const std::string told = run.Run(61);
        const std::string head = spark + spark + spark + "flash: animation speed 0.3\n" + ended + ended + ended +
                                 "flash ended by its animation end yes after showing its last frame yes; lived ";
        EXPECT_EQ(told.substr(0, head.size()), head) << "dtr " << k.dtr << ", paused " << k.pauseFrom << " .. " << k.pauseTo << "\n" << told;
        lived.push_back(told.size() > head.size() ? std::atoi(told.c_str() + head.size()) : -1);
    }
    // Twice the frame factor, about half the life; four paused frames, four
    // frames more.
    ASSERT_EQ(lived.size(), 3u);
    EXPECT_GT(lived[0], 4);
    EXPECT_LE(std::abs(2 * lived[1] - lived[0]), 2) << lived[0] << " " << lived[1];
    EXPECT_EQ(lived[2], lived[0] + 4);
}

// ---------------------------------------------------------------------------
// Enemies and static enemies

struct TargetCase {
    const char* name;
    bool isStatic;
    double lives, invincible;
    const char* told;
};

// Each part tests the nearest enemy and the nearest static enemy against the
// blade's precise mask over their hit rectangles: a live, vulnerable one is
// hit once (the hit sound first, then the hit with its damage, knock-back or
// splat, direction back along the flight, alarm 0 and the shooter), shaking
// the screen at 2; an invincible one or one without lives is passed through.
// Of two enemies the blade touches at once, only the nearer is hit in that
// part, the other in a later one.
TEST(BulletsRazor, TheNearestLiveVulnerableEnemyOrStaticEnemyIsHitOnceAndTwoTouchedAtOnceInTwoParts) {
    const TargetCase cases[] = {
        {"enemy", false, 3, 0, "hit sound; enemy 0 for 2, knock-back 1.5 fading 0.2, dir 180, alarm 0 by the shooter; shake 2 0.2"},
        {"invincible enemy", false, 3, 1, ""},
        {"enemy without lives", false, 0, 0, ""},
        {"static enemy", true, 3, 0, "hit sound; static 0 for 2, splat 1, dir 180, alarm 0 by the shooter; shake 2 0.2"},
        {"invincible static enemy", true, 3, 1, ""},
        {"two enemies at once", false, 3, 0,
         "hit sound; enemy 0 for 2, knock-back 1.5 fading 0.2, dir 180, alarm 0 by the shooter; shake 2 0.2; "
         "hit sound; enemy 1 for 2, knock-back 1.5 fading 0.2, dir 180, alarm 0 by the shooter, a later part; shake 2 0.2"},
    };
    bullettest::BulletRun run;
    run.AtRunDtr(game::event::o_bullet_razor_Step_0);
    const size_t n = std::size(cases);
    std::vector<double> blades(n, -1);
    std::vector<std::vector<double>> targets(n);
    std::vector<std::string> told(n);
    std::vector<double> lastHitX(n, -1);
    double shooter = -1;
    const auto row = [&](CInstance* blade) -> int32_t {
        for (size_t k = 0; k < n; ++k)
            if (blade && blades[k] == double(blade->id)) return int32_t(k);
        return -1;
    };
    const auto add = [&](int32_t k, const std::string& line) {
        if (k < 0) return;
        told[size_t(k)] += (told[size_t(k)].empty() ? "" : "; ") + line;
    };
    const auto which = [&](int32_t k, double id) {
        for (size_t t = 0; t < targets[size_t(k)].size(); ++t)
            if (targets[size_t(k)][t] == id) return std::to_string(t);
        return std::string("another");
    };
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance*, CInstance* blade, int argc, ScriptValue** args) {
        if (argc > 0 && ScriptValue_ToReal(*args[0]) == kHit) add(row(blade), "hit sound");
    });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance* blade, int argc, ScriptValue** args) {
        const int32_t k = row(blade);
        if (k < 0 || argc < 7) return;
        std::string later;
        if (lastHitX[size_t(k)] >= 0) later = Get(blade, var::x) != lastHitX[size_t(k)] ? ", a later part" : ", the same part";
        lastHitX[size_t(k)] = Get(blade, var::x);
        add(k, "enemy " + which(k, ScriptValue_ToReal(*args[0])) + " for " + N(ScriptValue_ToReal(*args[1])) +
                   ", knock-back " + N(ScriptValue_ToReal(*args[2])) + " fading " + N(ScriptValue_ToReal(*args[3])) +
                   ", dir " + N(ScriptValue_ToReal(*args[4])) + ", alarm " + N(ScriptValue_ToReal(*args[5])) + " by " +
                   (ScriptValue_ToReal(*args[6]) == shooter ? "the shooter" : "another") + later);
    });
    run.harness.WatchScript(game::row::HitStaticEnemy, [&](CInstance*, CInstance* blade, int argc, ScriptValue** args) {
        const int32_t k = row(blade);
        if (k < 0 || argc < 6) return;
        add(k, "static " + which(k, ScriptValue_ToReal(*args[0])) + " for " + N(ScriptValue_ToReal(*args[1])) +
                   ", splat " + N(ScriptValue_ToReal(*args[2])) + ", dir " + N(ScriptValue_ToReal(*args[3])) +
                   ", alarm " + N(ScriptValue_ToReal(*args[4])) + " by " +
                   (ScriptValue_ToReal(*args[5]) == shooter ? "the shooter" : "another"));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        // The shake, read as the blade comes to its wall test right after.
        g_partShakes.seen = [&](CInstance* blade) {
            if (GetGlobal(var::ss_amp) != 0)
                add(row(blade), "shake " + N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)));
        };
        controllerstep::Replace("place_meeting", RecordingPlaceMeeting, &g_partShakes.original);
        CInstance* p = run.PlayerIn(0);
        shooter = Get(p, var::id);
        for (size_t k = 0; k < n; ++k) {
            const TargetCase& w = cases[k];
            const double y = 25 + 45 * double(k);
            const int32_t count = std::string(w.name) == "two enemies at once" ? 2 : 1;
            for (int32_t t = 0; t < count; ++t) {
                const double x = 200 + 4 * t;
                CInstance* e = w.isStatic ? bullettest::Find(Make(c, game::object::o_EnemyStatic, x, y))
                                          : bullettest::Find(enemytest::Make(c, 0, x, y));
                if (!e) continue;
                if (!w.isStatic) enemytest::HoldStill(e);
                targets[k].push_back(Get(e, var::id));
            }
            bullettest::Gun g;
            g.speed = 5;
            g.distance = 150;
            g.hitpoints = 2;
            g.knockoff = 1.5;
            g.knockoffFade = 0.2;
            g.sound = kHit;
            blades[k] = bullettest::Fire(p, kRazor, 150, y, g);
            g_partShakes.byBlade.push_back({blades[k], 0});
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame < 3) return;
        // The targets stay as the case has them, their hit rectangles 6 about them.
        for (size_t k = 0; k < n; ++k)
            for (size_t t = 0; t < targets[k].size(); ++t)
                if (CInstance* e = bullettest::Find(targets[k][t])) {
                    Set(e, var::x, 200 + 4 * double(t));
                    Set(e, var::y, 25 + 45 * double(k));
                    for (const VariableRefEntry* v : {&var::x1, &var::y1}) Set(e, *v, -6);
                    for (const VariableRefEntry* v : {&var::x2, &var::y2}) Set(e, *v, 6);
                    Set(e, var::invincible, cases[k].invincible);
                    if (frame == 3) Set(e, var::enemy_lives, cases[k].lives);
                }
        if (frame != 40) return;
        for (size_t k = 0; k < n; ++k) run.harness.Report(std::string(cases[k].name) + ": " + told[k]);
    };
    std::string expected;
    for (const TargetCase& k : cases) expected += std::string(k.name) + ": " + k.told + "\n";
    EXPECT_EQ(run.Run(41), expected);
}

// ---------------------------------------------------------------------------
// Flight, spin and pause

struct FlightCase {
    double speed, dtr;
    int32_t parts;  // of at most 2 in one step
};

// Each step the blade flies speed x dtr in parts of at most 2 and turns
// 3 x dtr each part, so a faster blade spins faster; while the game is paused
// it neither moves nor turns, and flies on as before once the pause is over.
// Its Destroy frees its targets list, and a list already gone is no error.
TEST(BulletsRazor, TheBladeSpinsThreeTimesTheFrameFactorAPartStandsStillWhilePausedAndFreesItsList) {
    // The travel's parts as the shared split makes them: a whole even length
    // above 2 ends with a part of 0, which still turns the blade.
    const FlightCase cases[] = {{5, 1, 3}, {5, 2, 6}, {2, 1, 1}, {1.5, 2, 2}, {8, 0.5, 3}};
    std::string told, expected;
    for (const FlightCase& k : cases) {
        bullettest::BulletRun run;
        *run.dtr = k.dtr;
        run.AtRunDtr(game::event::o_bullet_razor_Step_0);
        double blade = -1, list = -1;
        double lastX = 0, lastAngle = 0;
        std::string line;
        run.setUp = [&](int32_t, CInstance*) {
            bullettest::Gun g;
            g.speed = k.speed;
            g.dir = 0;
            g.distance = 400;
            blade = bullettest::Fire(run.PlayerIn(0), kRazor, 20, 200, g);
            list = Get(bullettest::Find(blade), var::targets);
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            SetGlobal(var::paused, frame == 6 || frame == 7 ? 1 : 0);
            CInstance* b = bullettest::Find(blade);
            if (!b) return;
            if (frame >= 5 && frame <= 9) {
                // What the last frame did.
                const double moved = Get(b, var::x) - lastX, turned = Get(b, var::image_angle) - lastAngle;
                line += " " + N(std::round(moved * 1000) / 1000) + "/" + N(std::round(turned * 1000) / 1000);
            }
            lastX = Get(b, var::x);
            lastAngle = Get(b, var::image_angle);
            if (frame == 10) {
                // A blade whose list is gone, and one with its own.
                const double other = bullettest::Fire(run.PlayerIn(0), kRazor, 20, 100, bullettest::Gun{});
                const double otherList = Get(bullettest::Find(other), var::targets);
                Set(bullettest::Find(other), var::targets, list);
                script::Value r;
                script::Builtin(c, c, r, builtin::instance_destroy, blade);
                const bool freed = !script::Truth(script::BuiltinReal(c, c, builtin::ds_exists, list, 2.0));
                script::Builtin(c, c, r, builtin::instance_destroy, other);
                line += "; list freed " + YesNo(freed) + ", second destroy of it quiet " +
                        YesNo(!script::Truth(script::BuiltinReal(c, c, builtin::ds_exists, list, 2.0))) +
                        ", the other's own list untouched " +
                        YesNo(script::Truth(script::BuiltinReal(c, c, builtin::ds_exists, otherList, 2.0)));
                run.harness.Report("speed " + N(k.speed) + " at " + N(k.dtr) + ":" + line);
            }
        };
        told += run.Run(11);
        const std::string step = " " + N(k.speed * k.dtr) + "/" + N(3 * k.dtr * k.parts);
        expected += "speed " + N(k.speed) + " at " + N(k.dtr) + ":" + step + step + " 0/0 0/0" + step +
                    "; list freed yes, second destroy of it quiet yes, the other's own list untouched yes\n";
    }
    EXPECT_EQ(told, expected);
}

// The range test comes after the ricochet in the same part: a blade whose
// range runs out on the part that touches a wall still flashes, sparks and
// sounds the wall before its smoke and end sound. The first flight finds the
// length of the path to the wall; the second is given exactly that range.
TEST(BulletsRazor, ARangeThatRunsOutOnAWallStillGivesTheWallsEffectsBeforeTheSmoke) {
    const auto fly = [](double range) {
        bullettest::BulletRun run;
        run.AtRunDtr(game::event::o_bullet_razor_Step_0);
        Story story;
        story.Watch(run.harness);
        run.harness.WatchEvent(game::event::o_bullet_razor_Destroy_0, [&](CInstance* b, CInstance*) {
            story.lines.push_back("legs " + N(Get(b, var::current_dist)) + ", past the ricochet point " +
                                  N(std::hypot(Get(b, var::x) - Get(b, var::dist_start_x),
                                               Get(b, var::y) - Get(b, var::dist_start_y))));
        });
        run.setUp = [&](int32_t, CInstance* c) {
            Make(c, kWall, 192, 92);  // its middle on the line of flight
            bullettest::Gun g;
            g.speed = 5;
            g.distance = range;
            g.environmentSound = kEnvironment;
            story.blades.push_back({bullettest::Fire(run.PlayerIn(0), kRazor, 60, 100, g), ""});
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            if (frame != 80) return;
            if (CInstance* b = bullettest::Find(story.blades[0].id)) story.lines.push_back("flying, legs " + N(Get(b, var::current_dist)));
            run.harness.Report(story.Text());
        };
        return run.Run(81);
    };
    const std::string first = fly(400);
    const size_t wall = first.find("wall sound");
    const size_t legs = first.find("legs ");
    ASSERT_NE(wall, std::string::npos) << first;
    ASSERT_NE(legs, std::string::npos) << first;
    const double leg = std::atof(first.c_str() + legs + 5);
    ASSERT_GT(leg, 100) << first;
    const std::string second = fly(leg);
    EXPECT_EQ(second.substr(0, second.find("ends:")),
              "flash (shake 0 0)\nspark\nspark\nspark\nwall sound, priority 12 loop 0 pitch -1\n"
              "end sound, priority 12 loop 0 pitch -1\nlegs " + N(leg) + ", past the ricochet point 0\n")
        << first << "\n" << second;
}

}  // namespace bullets_razor
