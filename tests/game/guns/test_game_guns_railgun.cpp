// Bullets: railgun. The beam's march to the first wall or target, its one
// hit and one sound, the explosion at its tip, the fade (tail, width,
// trail), its drawing on a surface of its own and the surface's release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace bullets_railgun {

namespace var = game::var;
namespace row = game::row;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBeam = game::object::o_railgun;
constexpr int32_t kExplosion = game::object::o_railgun_explosion;
constexpr int32_t kWall = game::object::o_swamp_wall_00;         // a level object 16 x 16 from its corner
constexpr int32_t kProp = game::object::o_swamp_roots;         // a breakable 16 x 16 from its corner
constexpr double kRailgun = 14;      // the weapon
constexpr double kHitSound = game::sound::snd_railgun_hit, kWallSound = game::sound::snd_railgun_wall;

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
inline CInstance* WallFrom(CInstance* c, double x, double y) { return Make(c, kWall, x, y - 8); }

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

// ---------------------------------------------------------------------------
// The fade: width, tail and trail at each frame-time factor

// The direction from the trail's start to its point j, in degrees.
inline double TrailTurn(CInstance* b, int32_t j) {
    const double dx = Get(b, var::magic_spark, script::Element(j, 0)) - Get(b, var::xstart);
    const double dy = Get(b, var::magic_spark, script::Element(j, 1)) - Get(b, var::ystart);
    return std::atan2(-dy, dx) * 180 / 3.14159265358979323846;
}
inline std::string OneDecimal(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.1f", d + 0.0);
    return text;
}

// The core narrows by 0.5 x dtr a step while it is at least 0.5 and then
// stays (below 0 at a large factor); the tail runs spd x dtr a step from the
// start toward the tip; the trail's waves (about 42.6 degrees at point 3 of a
// fresh beam, turning the other way from point 13) flatten as the tail runs.
TEST(BulletsRailgun, TheCoreNarrowsWhileHalfAPixelOrMoreAndTheTailRunsAtTheFrameFactor) {
    struct WidthCase {
        double dtr;
        std::string widths, tails;
    };
    const WidthCase cases[] = {
        {1, "3.5 3 2.5 2 1.5 1 0.5 0 0", "30 40 50 60 70 80 90 100 110"},
        {2, "3 2 1 0 0 0 0 0 0", "40 60 80 100 120 140 160 180 200"},
        {3, "2.5 1 -0.5 -0.5 -0.5 -0.5 gone gone gone", "50 80 110 140 170 200 gone gone gone"},
        {0.5, "3.75 3.5 3.25 3 2.75 2.5 2.25 2 1.75", "25 30 35 40 45 50 55 60 65"},
    };
    RailRun run;
    std::vector<int32_t> beams;
    std::vector<std::string> widths(std::size(cases)), tails(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        if (frame == 4) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                const double y = 30 + 24 * double(k);
                WallFrom(c, 220, y);
                CInstance* b = run.Shoot(20, y, 0);
                beams.push_back(b ? b->id : -1);
                if (b) run.dtrOf[b->id] = cases[k].dtr;
            }
        }
        if (frame == 5) {
            // Fresh from the trace: the waves at full height.
            CInstance* b = bullettest::Find(beams[0]);
            if (b)
                run.Line("trace: width " + N(Get(b, var::line_w)) + ", turn at 3 " + OneDecimal(TrailTurn(b, 3)) +
                         ", at 12 " +
                         (TrailTurn(b, 12) > 0 ? "left" : "right") + ", at 13 " +
                         (TrailTurn(b, 13) > 0 ? "left" : "right") + ", point 0 at the start " +
                         (Get(b, var::magic_spark, script::Element(0, 0)) == 20 &&
                                  Get(b, var::magic_spark, script::Element(0, 1)) == 30
                              ? "yes"
                              : "no"));
        }
        if (frame >= 6 && frame <= 14) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                CInstance* b = bullettest::Find(beams[k]);
                const bool alive = b && Get(b, var::dist_off) < Get(b, var::distance);
                widths[k] += (frame > 6 ? " " : "") + (alive ? N(Get(b, var::line_w)) : std::string("gone"));
                tails[k] += (frame > 6 ? " " : "") + (alive ? N(Get(b, var::dist_start_x)) : std::string("gone"));
            }
            if (frame == 10) {
                // Five steps at 1: the tail 50 pixels on, the waves flatter.
                CInstance* b = bullettest::Find(beams[0]);
                if (b) run.Line("after five: turn at 3 " + OneDecimal(TrailTurn(b, 3)));
            }
        }
        if (frame == 15)
            for (size_t k = 0; k < std::size(cases); ++k)
                run.Line("dtr " + N(cases[k].dtr) + ": widths " + widths[k] + "; tails " + tails[k]);
    };
    std::string want = "trace: width 4, turn at 3 42.6, at 12 left, at 13 right, point 0 at the start yes\n"
                       "after five: turn at 3 28.4\n";
    for (const WidthCase& k : cases) want += "dtr " + N(k.dtr) + ": widths " + k.widths + "; tails " + k.tails + "\n";
    EXPECT_EQ(run.Run(16), want);
}

// ---------------------------------------------------------------------------
// What stops the beam

inline CInstance* EnemyAt(CInstance* c, double x, double y, double lives, double invincible) {
    CInstance* e = enemytest::Find(enemytest::Make(c, 0, x, y));
    enemytest::HoldStill(e);
    if (!e) return nullptr;
    Set(e, var::x1, -6);
    Set(e, var::y1, -6);
    Set(e, var::x2, 6);
    Set(e, var::y2, 6);
    Set(e, var::enemy_lives, lives);
    Set(e, var::invincible, invincible);
    return e;
}
inline CInstance* StaticEnemyAt(CInstance* c, double x, double y) {
    CInstance* e = Make(c, 656, x, y);  // o_EnemyStatic
    if (!e) return nullptr;
    Set(e, var::x1, -6);
    Set(e, var::y1, -6);
    Set(e, var::x2, 6);
    Set(e, var::y2, 6);
    Set(e, var::enemy_lives, 3);
    Set(e, var::invincible, 0);
    return e;
}
inline CInstance* BossAt(CInstance* c, double x, double y, double lives, double canTakeDamage) {
    CInstance* b = Make(c, 661, x, y);  // o_swamp_boss, a child of o_Boss
    if (!b) return nullptr;
    Set(b, var::boss_lives, lives);
    Set(b, var::can_take_damage, canTakeDamage);
    return b;
}

// instance_destroy, noting what a prop was told just before it went.
inline BuiltinRoutine g_destroy = nullptr;
inline std::map<int32_t, std::string> g_broken;  // prop id -> what it was told
inline double g_shooter = -1;
inline void NotedDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (argc == 0 && self && self->objectIndex == kProp)
        g_broken[self->id] = "broken toward " + N(Get(self, var::destruct_dir)) +
                             (Get(self, var::destruct_player) == g_shooter ? " by the shooter" : " by someone else");
    g_destroy(result, self, other, argc, args);
}

// Each row: what stands on it, named by the first pixel of it the beam
// meets (a wall always ends the row at 120 pixels; the boss's own pixels
// begin one in from its box), then where the beam ended, what it did and what
// became of the things on its row. Dead or hurtless enemies and dead bosses
// let it through; a boss beats an enemy at the same pixel; a target and a
// prop at one pixel are both hit.
TEST(BulletsRailgun, TheBeamHitsTheFirstLiveTargetOnceAndAWallAtTheSamePixelStillTakesEffect) {
    struct StopCase {
        const char* name;
        std::string want;
    };
    const StopCase cases[] = {
        {"enemy at 60", "distance 60; sound 439 12 0 -1, HitEnemy target 4 2.3 0.1 180 0 shooter"},
        {"invincible enemy at 60", "distance 120; sound 440 12 0 -1"},
        {"dead enemy at 60", "distance 120; sound 440 12 0 -1"},
        {"two enemies at 40 and 60", "distance 40; sound 439 12 0 -1, HitEnemy target 4 2.3 0.1 180 0 shooter"},
        {"static enemy at 60", "distance 60; sound 439 12 0 -1, HitStaticEnemy target 4 1 180 0 shooter"},
        {"boss at 61", "distance 61; sound 439 12 0 -1, HitBoss target 4 shooter"},
        {"unhurtable boss at 61", "distance 61; sound 439 12 0 -1"},
        {"dead boss at 61", "distance 120; sound 440 12 0 -1"},
        {"boss and enemy at 61", "distance 61; sound 439 12 0 -1, HitBoss target 4 shooter"},
        {"prop at 80", "distance 80; sound 440 12 0 -1; prop broken toward 0 by the shooter"},
        {"enemy in a prop at 80", "distance 80; sound 439 12 0 -1, HitEnemy target 4 2.3 0.1 180 0 shooter; prop "
                                  "broken toward 0 by the shooter"},
        {"hidden door at 80", "distance 80; sound 440 12 0 -1; door shown"},
        {"locked hidden door at 80", "distance 80; sound 440 12 0 -1; door hidden"},
    };
    RailRun run;
    std::vector<int32_t> beams, targets, props, doors;
    std::map<int32_t, std::string>& broken = g_broken;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        if (frame == 4) {
            g_shooter = double(run.PlayerIn(0)->id);
            controllerstep::Replace("instance_destroy", NotedDestroy, &g_destroy);
            SetGlobal(var::world_number, 0);
            for (size_t k = 0; k < std::size(cases); ++k) {
                const double y = 30 + 40 * double(k);
                const std::string name = cases[k].name;
                WallFrom(c, 140, y);
                CInstance* target = nullptr;
                CInstance* prop = nullptr;
                CInstance* door = nullptr;
                if (name == "enemy at 60") target = EnemyAt(c, 86, y, 10, 0);
                if (name == "invincible enemy at 60") target = EnemyAt(c, 86, y, 10, 1);
                if (name == "dead enemy at 60") target = EnemyAt(c, 86, y, 0, 0);
                if (name == "two enemies at 40 and 60") {
                    target = EnemyAt(c, 66, y, 10, 0);
                    EnemyAt(c, 86, y, 10, 0);
                }
                if (name == "static enemy at 60") target = StaticEnemyAt(c, 86, y);
                if (name == "boss at 61") target = BossAt(c, 104, y, 10, 1);
                if (name == "unhurtable boss at 61") target = BossAt(c, 104, y, 10, 0);
                if (name == "dead boss at 61") target = BossAt(c, 104, y, 0, 1);
                if (name == "boss and enemy at 61") {
                    target = BossAt(c, 104, y, 10, 1);
                    EnemyAt(c, 87, y, 10, 0);
                }
                if (name == "prop at 80") prop = Make(c, kProp, 100, y - 8);
                if (name == "enemy in a prop at 80") {
                    prop = Make(c, kProp, 100, y - 8);
                    target = EnemyAt(c, 106, y, 10, 0);
                }
                if (name == "hidden door at 80" || name == "locked hidden door at 80") {
                    door = bullettest::Find(playertest::MakeDoor(c, 100, y - 16));
                    if (door) {
                        Set(door, var::hidden, 1);
                        Set(door, var::can_unhide, name == "hidden door at 80" ? 1 : 0);
                    }
                }
                targets.push_back(target ? target->id : -1);
                props.push_back(prop ? prop->id : -1);
                doors.push_back(door ? door->id : -1);
                CInstance* b = run.Shoot(20, y, 0);
                beams.push_back(b ? b->id : -1);
            }
        }
        if (frame == 5) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                CInstance* b = bullettest::Find(beams[k]);
                std::string text = std::string(cases[k].name) + ": distance " + (b ? N(Get(b, var::distance)) : "?");
                std::string noted = run.Noted(beams[k]);
                if (targets[k] >= 0) {
                    const std::string id = N(targets[k]);
                    for (size_t at = noted.find(" " + id + " "); at != std::string::npos;
                         at = noted.find(" " + id + " "))
                        noted.replace(at, id.size() + 2, " target ");
                }
                text += "; " + noted;
                if (props[k] >= 0)
                    text += "; prop " + (broken.count(props[k]) ? broken[props[k]] : std::string("standing"));
                if (doors[k] >= 0) {
                    CInstance* door = bullettest::Find(doors[k]);
                    text += std::string("; door ") + (door && Get(door, var::hidden) == 0 ? "shown" : "hidden");
                }
                run.Line(text);
            }
        }
    };
    std::string want;
    for (const StopCase& k : cases) want += std::string(k.name) + ": " + k.want + "\n";
    EXPECT_EQ(run.Run(6), want);
}

// ---------------------------------------------------------------------------
// Tournaments

// In a tournament only players are targets: another player in the move state
// and not invincible, and only at pixels where the shooter is not the player
// nearest to the tip; enemies do not stop the beam.
TEST(BulletsRailgun, InATournamentOnlyAnotherReadyPlayerNearestToTheTipIsHit) {
    struct DuelCase {
        const char* name;
        double shooterX, rivalX;  // on the beam's row; the rival off it at 0
        double rivalState, rivalInvincible;
        bool enemy;  // an enemy on the row at 60
        std::string want;
    };
    const DuelCase cases[] = {
        {"rival on the line", 300, 100, 289, 0, false,
         "at the rival's box; sound 439 12 0 -1, HitPlayer rival 4 2.3 0.1 180 shooter -1 -1 -1"},
        {"invincible rival", 300, 100, 289, 1, false, "distance 200; sound 440 12 0 -1"},
        {"rival in another state", 300, 100, 290, 0, false, "distance 200; sound 440 12 0 -1"},
        {"shooter nearer to the rival's near side", 96, 104, 289, 0, false,
         "distance 81; sound 439 12 0 -1, HitPlayer rival 4 2.3 0.1 180 shooter -1 -1 -1"},
        {"an enemy on the line", 300, 0, 289, 0, true, "distance 200; sound 440 12 0 -1"},
    };
    RailRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    constexpr double kRow = 100;
    std::vector<int32_t> beams(std::size(cases), -1);
    std::vector<double> rivalLeft(std::size(cases), 0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        CInstance* shooter = run.PlayerIn(0);
        CInstance* rival = run.PlayerIn(1);
        if (!shooter || !rival) return;
        const int32_t k = (frame - 4) / 3;
        if (frame == 4) WallFrom(c, 220, kRow);
        if (frame >= 4 && (frame - 4) % 3 == 0 && size_t(k) < std::size(cases)) {
            const DuelCase& dc = cases[k];
            SetGlobal(var::t_on, 1);
            for (CInstance* p : {shooter, rival}) {
                Set(p, var::state, game::row::PlayerMoveState);
                Set(p, var::invincible, 0);
                Set(p, var::player_lives, 20);
                Set(p, var::y, kRow);
            }
            Set(shooter, var::x, dc.shooterX);
            Set(rival, var::x, dc.rivalX > 0 ? dc.rivalX : 300);
            if (dc.rivalX <= 0) Set(rival, var::y, 250);
            Set(rival, var::state, dc.rivalState);
            if (dc.rivalState == 290) playertest::HoldInSlide(rival);
            Set(rival, var::invincible, dc.rivalInvincible);
            if (dc.enemy) EnemyAt(c, 86, kRow, 10, 0);
            rivalLeft[size_t(k)] = Get(rival, var::bbox_left);
            CInstance* b = run.Shoot(20, kRow, 0);
            beams[size_t(k)] = b ? b->id : -1;
        }
        if (frame >= 5 && (frame - 5) % 3 == 0 && size_t((frame - 5) / 3) < std::size(cases)) {
            const size_t j = size_t((frame - 5) / 3);
            CInstance* b = bullettest::Find(beams[j]);
            const double distance = b ? Get(b, var::distance) : -1;
            std::string noted = run.Noted(beams[j]);
            const std::string id = N(rival->id);
            for (size_t at = noted.find(" " + id + " "); at != std::string::npos; at = noted.find(" " + id + " "))
                noted.replace(at, id.size() + 2, " rival ");
            run.Line(std::string(cases[j].name) + ": " +
                     (distance == rivalLeft[j] - 20 && cases[j].shooterX > 200 ? std::string("at the rival's box")
                                                                               : "distance " + N(distance)) +
                     "; " + noted);
        }
    };
    std::string want;
    for (const DuelCase& k : cases) want += std::string(k.name) + ": " + k.want + "\n";
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases)) + 1), want);
}

// ---------------------------------------------------------------------------
// Graveyard statues

// In world 1 a statue the beam ends on that still holds its ghost lets it go
// opposite to the beam; one whose ghost is away, and every statue in another
// world, is left alone. The statue stops the beam as any wall.
TEST(BulletsRailgun, InTheGraveyardAStatueHoldingItsGhostReleasesItOppositeToTheBeam) {
    struct StatueCase {
        const char* name;
        double world, withGhost, ghostAway, dir;
        std::string want;
    };
    const StatueCase cases[] = {
        {"world 1, ghost held", 1, 1, 0, 0, "distance 80; release 1 toward 180"},
        {"world 1, ghost held, beam at 30", 1, 1, 0, 30, "distance 79; release 1 toward 210"},
        {"world 1, ghost away", 1, 1, 1, 0, "distance 80; release 0 toward -1"},
        {"world 1, no ghost", 1, 0, 0, 0, "distance 80; release 0 toward -1"},
        {"world 2, ghost held", 2, 1, 0, 0, "distance 80; release 0 toward -1"},
    };
    constexpr double kWallSprite = game::sprite::s_swamp_wall_00;  // 16 x 16 right and down of its origin
    RailRun run;
    std::vector<int32_t> beams, statues;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        if (frame == 4 || frame == 6) {
            SetGlobal(var::world_number, frame == 4 ? 1 : 2);
            for (size_t k = 0; k < std::size(cases); ++k) {
                if (cases[k].world != (frame == 4 ? 1 : 2)) continue;
                const double y = 30 + 60 * double(k);
                // The statue's centre 88 pixels on: its box 80 pixels on at 0
                // degrees, a pixel sooner at its corner at 30.
                const double dir = cases[k].dir;
                const double sx = 20 + 88 * std::cos(dir * 3.14159265358979323846 / 180);
                const double sy = y - 88 * std::sin(dir * 3.14159265358979323846 / 180);
                CInstance* statue = Make(c, 53, sx - 8, sy - 8);  // o_graveyard_statue_01
                if (statue) {
                    Set(statue, var::mask_index, kWallSprite);
                    Set(statue, var::with_ghost, cases[k].withGhost);
                    Set(statue, var::alarm_ended, 0);  // cooling: the request waits to be read
                    Set(statue, var::ghost_away, cases[k].ghostAway);
                    Set(statue, var::release_ghost, 0);
                    Set(statue, var::first_dir, -1);
                }
                statues.push_back(statue ? statue->id : -1);
                CInstance* b = run.Shoot(20, y, dir);
                beams.push_back(b ? b->id : -1);
            }
        }
        if (frame == 8)
            for (size_t k = 0; k < beams.size(); ++k) {
                CInstance* b = bullettest::Find(beams[k]);
                CInstance* statue = bullettest::Find(statues[k]);
                run.Line(std::string(cases[k].name) + ": distance " + (b ? N(Get(b, var::distance)) : "?") +
                         "; release " + (statue ? N(Get(statue, var::release_ghost)) : "?") + " toward " +
                         (statue ? N(Get(statue, var::first_dir)) : "?"));
            }
    };
    std::string want;
    for (const StatueCase& k : cases) want += std::string(k.name) + ": " + k.want + "\n";
    EXPECT_EQ(run.Run(9), want);
}

// ---------------------------------------------------------------------------
// Drawing

// A draw call as a line; a surface drawn is named "surf" when it is one of the beam's.
inline std::string DrawLine(const gameharness::DrawCall& d, const std::vector<double>& surfaces) {
    std::string text = d.function;
    for (size_t k = 0; k < d.numbers.size(); ++k) {
        const bool ours = std::find(surfaces.begin(), surfaces.end(), d.numbers[k]) != surfaces.end();
        text += " " + (k == 0 && d.function == "draw_surface" ? std::string(ours ? "surf" : "another") : N(d.numbers[k]));
    }
    if (d.alpha != 1) text += " at alpha " + N(d.alpha);
    return text;
}

// The trace's own frame only makes the surface (the view's size and 64 more,
// cleared to nothing); from the next frame on every Draw clears it, puts the
// trail's points from the tail on to the tip on it at 0.75 alpha, lays it at
// the room's corner and draws the core from the tail to the tip over it, all
// at full alpha again (the draw state keeps alpha in 255ths). A
// lost surface is made again, and that frame draws nothing else. The Destroy
// frees the surface.
TEST(BulletsRailgun, TheBeamDrawsItsTrailOnItsOwnSurfaceFromTheNextFrameAndFreesItWhenItEnds) {
    RailRun run;
    int32_t beam = -1;
    double surface = -1;
    std::vector<double> surfaces;  // the beam's, first first
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        if (frame == 4) {
            WallFrom(c, 60, 40);  // a 40-pixel beam: spd 2
            CInstance* b = run.Shoot(20, 40, 0);
            beam = b ? b->id : -1;
        }
        CInstance* b = bullettest::Find(beam);
        if (frame == 5 && b) {
            surface = Get(b, var::rail_surf);
            surfaces.push_back(surface);
            const double camera = Get(c, var::view_camera, 0);
            run.Line("surface " + std::string(surface >= 0 ? "made" : "missing") + ", " +
                     N(Call(c, "surface_get_width", {surface}) - Call(c, "camera_get_view_width", {camera})) + " x " +
                     N(Call(c, "surface_get_height", {surface}) - Call(c, "camera_get_view_height", {camera})) +
                     " more than the view");
        }
        if (frame == 7 && b) {
            // Lost: made again by the next Draw.
            Call(c, "surface_free", {surface});
        }
        if (frame == 9 && b) {
            const double again = Get(b, var::rail_surf);
            run.Line(std::string("made again ") + (again >= 0 && Call(c, "surface_exists", {again}) == 1 ? "yes" : "no"));
            surface = again;
            surfaces.push_back(surface);
        }
        if (frame == 30) {
            run.Line(std::string("beam ") + (b ? "still there" : "gone") + ", its surface " +
                     (Call(c, "surface_exists", {surface}) == 1 ? "kept" : "freed"));
            // What the beam drew, frame by frame.
            std::map<int32_t, std::vector<std::string>> byFrame;
            for (const gameharness::DrawCall& d : run.harness.draws) {
                if (d.instance != beam) continue;
                std::vector<std::string>& lines = byFrame[d.frame];
                if (d.function == "draw_point_colour") {
                    const bool onSurface = d.target == surfaces[d.frame < 7 ? 0 : 1];
                    const std::string point = "point " + std::string(std::fabs(d.alpha - 0.75) < 0.5 / 255 ? "" : "not at 0.75 ") +
                                              (onSurface ? "" : "off the surface ") + N(d.numbers[2]);
                    if (!lines.empty() && lines.back().rfind(point, 0) == 0) {
                        lines.back() = point + " x" + std::to_string(std::stoi(lines.back().substr(lines.back().rfind(" x") + 2)) + 1);
                        continue;
                    }
                    lines.push_back(point + " x1");
                    continue;
                }
                lines.push_back(DrawLine(d, surfaces));
            }
            for (const auto& [f, lines] : byFrame) {
                if (f > 9) continue;
                std::string text = "frame +" + std::to_string(f - 4) + ":";
                for (const std::string& l : lines) text += " " + l + ";";
                run.Line(text);
            }
        }
    };
    // make_colour_rgb(252, 26, 74) and (255, 232, 190) as the runtime packs them.
    const std::string red = N(252 + 26 * 256 + 74 * 65536), light = N(255 + 232 * 256 + 190 * 65536);
    EXPECT_EQ(run.Run(31),
              "surface made, 64 x 64 more than the view\n"
              "made again yes\n"
              "beam gone, its surface freed\n"
              "frame +0: draw_clear_alpha 16777215 0;\n"
              "frame +1: draw_clear_alpha 16777215 0; point " + red + " x38; draw_surface surf 0 0; "
              "draw_line_width_colour 22 40 60 40 3.5 " + red + " " + light + ";\n"
              "frame +2: draw_clear_alpha 16777215 0; point " + red + " x36; draw_surface surf 0 0; "
              "draw_line_width_colour 24 40 60 40 3 " + red + " " + light + ";\n"
              "frame +3: draw_clear_alpha 16777215 0;\n"
              "frame +4: draw_clear_alpha 16777215 0; point " + red + " x32; draw_surface surf 0 0; "
              "draw_line_width_colour 28 40 60 40 2 " + red + " " + light + ";\n"
              "frame +5: draw_clear_alpha 16777215 0; point " + red + " x30; draw_surface surf 0 0; "
              "draw_line_width_colour 30 40 60 40 1.5 " + red + " " + light + ";\n");
}

// With the tail between whole pixels the trail's points are counted from it
// by whole steps, each reading the point its position truncates to: at dtr 0.5 a
// 60-pixel beam (spd 3) is 1.5 pixels on after one step and draws the 59
// points 1 to 59.
TEST(BulletsRailgun, ATailBetweenPixelsDrawsTheTrailFromThePointItTruncatesTo) {
    RailRun run;
    int32_t beam = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        if (frame == 4) {
            WallFrom(c, 80, 40);
            CInstance* b = run.Shoot(20, 40, 0);
            beam = b ? b->id : -1;
            if (b) run.dtrOf[b->id] = 0.5;
        }
        CInstance* b = bullettest::Find(beam);
        if (frame == 6 && b) {
            std::vector<const gameharness::DrawCall*> points;
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.instance == beam && d.frame == 5 && d.function == "draw_point_colour") points.push_back(&d);
            const auto is = [&](const gameharness::DrawCall* d, int32_t j) {
                return d->numbers[0] == Get(b, var::magic_spark, script::Element(j, 0)) &&
                       d->numbers[1] == Get(b, var::magic_spark, script::Element(j, 1));
            };
            run.Line("off " + N(Get(b, var::dist_off)) + ", " + std::to_string(points.size()) + " points, first " +
                     (points.size() > 1 && is(points.front(), 1) ? "point 1" : "another") + ", second " +
                     (points.size() > 1 && is(points[1], 2) ? "point 2" : "another") + ", last " +
                     (!points.empty() && is(points.back(), 59) ? "point 59" : "another"));
        }
    };
    EXPECT_EQ(run.Run(7), "off 1.5, 59 points, first point 1, second point 2, last point 59\n");
}

// ---------------------------------------------------------------------------
// Pause

// A beam made while the game is paused waits untraced and draws nothing; a
// pause after the trace freezes its tail, width and trail while it stays
// drawn; both go on when the pause ends.
TEST(BulletsRailgun, APauseHoldsTheTraceAndFreezesTheFadeWhileTheBeamStaysDrawn) {
    RailRun run;
    int32_t early = -1, late = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        // What the last frame left: the beams, and whether its Draw drew their cores.
        if (frame >= 6 && frame <= 12) {
            std::string text = "+" + std::to_string(frame - 4) + (GetGlobal(var::paused) == 0 ? "" : " paused") + ":";
            for (int32_t id : {late, early}) {
                CInstance* b = bullettest::Find(id);
                if (!b) continue;
                int32_t drawn = 0;
                for (const gameharness::DrawCall& d : run.harness.draws)
                    if (d.instance == id && d.frame == frame - 1 && d.function == "draw_line_width_colour") ++drawn;
                text += " [" + std::string(id == late ? "fired before" : "fired paused") +
                        (Get(b, var::first_time) == 1 ? " untraced" : "") + " off " + N(Get(b, var::dist_off)) +
                        " width " + N(Get(b, var::line_w)) + " tail " + N(Get(b, var::dist_start_x)) +
                        (drawn ? " drawn" : "") + "]";
            }
            run.Line(text);
        }
        if (frame == 4) {
            WallFrom(c, 220, 40);
            WallFrom(c, 220, 80);
            CInstance* b = run.Shoot(20, 40, 0);
            late = b ? b->id : -1;
        }
        if (frame == 6) {
            SetGlobal(var::paused, 1);
            CInstance* b = run.Shoot(20, 80, 0);
            early = b ? b->id : -1;
        }
        if (frame == 10) SetGlobal(var::paused, 0);
    };
    EXPECT_EQ(run.Run(13),
              "+2: [fired before off 10 width 3.5 tail 30 drawn]\n"
              "+3 paused: [fired before off 10 width 3.5 tail 30 drawn] [fired paused untraced off 0 width 4 tail 20]\n"
              "+4 paused: [fired before off 10 width 3.5 tail 30 drawn] [fired paused untraced off 0 width 4 tail 20]\n"
              "+5 paused: [fired before off 10 width 3.5 tail 30 drawn] [fired paused untraced off 0 width 4 tail 20]\n"
              "+6 paused: [fired before off 10 width 3.5 tail 30 drawn] [fired paused untraced off 0 width 4 tail 20]\n"
              "+7: [fired before off 20 width 3 tail 40 drawn] [fired paused off 0 width 4 tail 20]\n"
              "+8: [fired before off 30 width 2.5 tail 50 drawn] [fired paused off 10 width 3.5 tail 30 drawn]\n");
}

// ---------------------------------------------------------------------------
// A player's shot

// Through the real start-up: a player presses fire with the railgun aimed at
// 30 degrees; the beam leaves its muzzle that step, traces to the enemy in
// the line of fire, hurts it with the gun's damage and knock-back pointing
// back at the player, sounds the gun's hit sound, leaves its explosion at the
// enemy's box, which ends with its animation, and fades away.
TEST(BulletsRailgun, APlayersRailgunShotTracesToTheEnemyInItsLineAndHurtsItOnce) {
    RailRun run;
    constexpr int32_t kPress = 5;
    int32_t beam = -1, explosion = -1, explosionMade = -1;
    double enemy = -1, enemyX = 0, enemyY = 0;
    run.harness.WatchEvent(game::event::o_railgun_Create_0, [&](CInstance* self, CInstance*) {
        if (beam < 0) beam = self->id;
    });
    run.harness.WatchEvent(game::event::o_railgun_explosion_Create_0, [&](CInstance* self, CInstance*) {
        explosion = self->id;
        explosionMade = run.frame;
    });
    // What the beam did, the enemy named.
    const auto NotedOf = [&](int32_t id) {
        std::string noted = run.Noted(id);
        const std::string e = N(enemy);
        for (size_t k = noted.find(" " + e + " "); k != std::string::npos; k = noted.find(" " + e + " "))
            noted.replace(k, e.size() + 2, " enemy ");
        return noted;
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        run.frame = frame;
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        run.shooter = double(p->id);
        if (frame == kPress) {
            playerstatestest::Arm(p, kRailgun);
            for (const VariableRefEntry* v : {&var::x, &var::xprevious}) Set(p, *v, 200);
            for (const VariableRefEntry* v : {&var::y, &var::yprevious}) Set(p, *v, 120);
            // 60 pixels along the aim.
            CInstance* e = EnemyAt(c, 200 + 60 * std::cos(3.14159265358979323846 / 6),
                                   120 - 60 * std::sin(3.14159265358979323846 / 6), 10, 0);
            enemy = e ? double(e->id) : -1;
        }
        if (frame < kPress) return;
        SetGlobal(var::level_start, 1);
        Set(p, var::key_fire, frame == kPress ? 1 : 0);
        // Made in the player's step, the beam traces in its own first step,
        // in the next frame.
        if (frame == kPress + 1) {
            run.fired = frame;
            // Where the enemy stood when the beam met it: the hit knocks it back.
            if (CInstance* e = bullettest::Find(enemy)) {
                enemyX = Get(e, var::x);
                enemyY = Get(e, var::y);
            }
        }
        if (frame == kPress + 2) {
            CInstance* b = bullettest::Find(beam);
            CInstance* e = bullettest::Find(enemy);
            if (!b || !e) {
                run.Line("no beam or no enemy");
                return;
            }
            // The tip lies inside the enemy's box, and no pixel before it did.
            const double ex = enemyX, ey = enemyY;
            const auto inBox = [&](double x, double y) {
                return x >= ex - 6 && x <= ex + 6 && y >= ey - 6 && y <= ey + 6;
            };
            const double dir = Get(b, var::bullet_dir);
            const double d = Get(b, var::distance);
            const double sx = Get(b, var::xstart), sy = Get(b, var::ystart);
            const auto at = [&](double n, bool xAxis) {
                return xAxis ? sx + n * std::cos(dir * 3.14159265358979323846 / 180)
                             : sy - n * std::sin(dir * 3.14159265358979323846 / 180);
            };
            run.Line("beam by " + std::string(Get(b, var::bullet_id) == run.shooter ? "the player" : "someone else") +
                     " at " + N(dir) + " degrees from " + (std::hypot(sx - 200, sy - 120) < 16 ? "the muzzle" : "afar") +
                     ", tip " + (inBox(Get(b, var::end_x), Get(b, var::end_y)) ? "in" : "outside") +
                     " the enemy's box, the pixel before " +
                     (inBox(at(d - 1, true), at(d - 1, false)) ? "in it" : "outside it"));
            run.Line(NotedOf(beam) + "; distance " + N(d) + ", spd " + N(Get(b, var::spd)));
            CInstance* ex2 = bullettest::Find(explosion);
            run.Line(std::string("explosion ") +
                     (ex2 && std::fabs(Get(ex2, var::x) - Get(b, var::end_x)) < 0.001 &&
                                  std::fabs(Get(ex2, var::y) - Get(b, var::end_y)) < 0.001
                          ? "at the tip"
                          : "elsewhere"));
        }
        if (frame == kPress + 8 || frame == kPress + 40)
            run.Line(std::string("explosion made at +") + std::to_string(explosionMade - run.fired) + ", " +
                     (bullettest::Find(explosion) ? "still there" : "gone"));
        if (frame == kPress + 40) run.Line(NotedOf(beam));
    };
    EXPECT_EQ(run.Run(kPress + 41),
              "beam by the player at 30 degrees from the muzzle, tip in the enemy's box, the pixel before outside it\n"
              "sound 439 12 0 -1, HitEnemy enemy 4 2.3 0.1 210 0 shooter; distance 48, spd 2\n"
              "explosion at the tip\n"
              "explosion made at +0, still there\n"
              "explosion made at +0, gone\n"
              "sound 439 12 0 -1, HitEnemy enemy 4 2.3 0.1 210 0 shooter, destroyed at +24\n");
}

}  // namespace bullets_railgun
