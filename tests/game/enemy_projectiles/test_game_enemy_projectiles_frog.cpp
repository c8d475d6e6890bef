// Enemy projectiles: the invisible frog's spit and footprints, the jumping
// enemy's landing marker and the snowball spider's snowball. Each is made as
// its creator makes it (instance_create_depth, then the creator's values on
// the new instance) or by the creator itself (the frog's attack, the enemy's
// step and Create, the jumping attack) in a running level with a player, and
// steps by its own events; what it did is read off the instances, the hit
// rows' arguments and the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace enemy_projectiles_frog {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Eq;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kSpit = game::object::o_inv_frog_projectile;
constexpr int32_t kSpitBurst = game::object::o_inv_frog_projectile_explode;
constexpr int32_t kSpitWallBurst = game::object::o_inv_frog_projectile_explode_wall;
constexpr int32_t kPrint = game::object::o_inv_frog_feet;
constexpr int32_t kMarker = game::object::o_foofoo_target;
constexpr int32_t kSnowball = game::object::o_snowball_spider_bullet;
constexpr int32_t kSnowBurst = game::object::o_snowball_spider_bullet_hit_wall;
constexpr int32_t kWall = game::object::o_dungeon_wall_00;          // 16 x 16 right and down of its origin
constexpr int32_t kProp = game::object::o_dungeon_wood;          // a breakable, 16 x 16 right and down of its origin
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr double kSquare = game::sprite::s_dungeon_wall_00;        // a mask for the maskless objects
constexpr double kFrog = 8, kLeaper = 11;
constexpr double kMoveState = game::row::PlayerMoveState;

// --- Shared helpers --------------------------------------------------------------

using gametest::Alive;
using gametest::Live;

inline double Made(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline double Masked(CInstance* c, int32_t object, double x, double y) {
    const double id = Made(c, object, x, y);
    if (CInstance* i = Live(id)) Set(i, var::mask_index, kSquare);
    return id;
}
inline void Sweep(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
}

inline std::string Text(const ScriptValue& v) {
    if (v.Kind() == kKindString) return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
    return Num(ScriptValue_ToReal(v));
}
inline bool Near(double a, double b, double tolerance = 1e-3) { return std::fabs(a - b) <= tolerance; }
// Three places, no negative zero.
inline std::string P3(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(d) < 0.0005 ? 0.0 : d);
    return text;
}

// Two places: a walk of many single-precision steps.
inline std::string P2(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", std::fabs(d) < 0.005 ? 0.0 : d);
    return text;
}

// The engine's lengthdir for a length and a direction in degrees.
inline double Dx(double len, double dir) { return len * std::cos(dir * M_PI / 180); }
inline double Dy(double len, double dir) { return -len * std::sin(dir * M_PI / 180); }

// The frog's tilt in its first step: leftward shots turn up, the rest down.
inline double Tilted(double dir) { return dir > 90 && dir < 270 ? dir + 20 : dir - 20; }

// A level with one player in which the projectiles, prints and markers step
// at the run's frame-time factor, and the effects end with their animation.
struct ShotRun : enemytest::EnemyRun {
    explicit ShotRun(double factor) : enemytest::EnemyRun(factor) {
        for (int32_t row : {game::event::o_inv_frog_projectile_Step_0, game::event::o_inv_frog_feet_Step_0,
                            game::event::o_foofoo_target_Step_0, game::event::o_snowball_spider_bullet_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
    // The sound windows start again at the frame's start: what the test makes
    // now has the whole ration of burst sounds.
    void FreshSoundWindow(CInstance* c) {
        Set(c, var::limits_frame_counter, 0);
        SetGlobal(var::inv_frog_proj_limit, 0);
    }
};

// What a creator writes on a new shot.
struct Shot {
    double dir = 0, damage = 2, knock = 2, fade = 0.15, owner = -1;
    bool written = true;  // false: the creator sets nothing
};
inline double Fire(CInstance* c, int32_t object, double x, double y, const Shot& s) {
    const double id = Made(c, object, x, y);
    CInstance* b = Live(id);
    if (b && s.written) {
        Set(b, var::dir, s.dir);
        Set(b, var::bullet_damage, s.damage);
        Set(b, var::bullet_hit_knockoff, s.knock);
        Set(b, var::bullet_hit_knockoff_fade, s.fade);
        Set(b, var::owner, s.owner);
    }
    return id;
}

// Names for the instances of a case, so that the reports read by role.
struct Names {
    std::map<int32_t, std::string> of;
    std::string operator()(double id) const {
        auto it = of.find(int32_t(id));
        return it != of.end() ? it->second : Num(id);
    }
};

// Every hit row's call and every projectile sound, as report lines: the
// arguments by their names (instances by name); sounds by their group.
inline void WatchHits(ShotRun& run, Names& names) {
    auto line = [&names](const char* row, const auto& argNames, int argc, ScriptValue** a,
                         std::initializer_list<int> ids) {
        std::string fields;
        for (int k = 0; k < argc; ++k) {
            bool named = false;
            for (int i : ids) named = named || i == k;
            gametest::AddField(fields, k < int(std::size(argNames)) ? argNames[k] : "extra",
                               named ? names(ScriptValue_ToReal(*a[k])) : Text(*a[k]));
        }
        return fields.empty() ? std::string(row) : row + (" " + fields);
    };
    run.harness.WatchScript(game::row::HitPlayer, [&run, line](CInstance*, CInstance*, int argc, ScriptValue** a) {
        run.harness.Report(line("HitPlayer", gametest::kHitPlayerArgs, argc, a, {0, 5, 8}));
    });
    run.harness.WatchScript(game::row::HitEnemy, [&run, line, &names](CInstance* self, CInstance*, int argc,
                                                                      ScriptValue** a) {
        run.harness.Report(line("HitEnemy", gametest::kHitEnemyArgs, argc, a, {0}) + " freeze " +
                           Num(Get(self, var::freeze_time)) + " as " + names(self ? self->id : -1));
    });
    run.harness.WatchScript(game::row::HitStaticEnemy, [&run, line, &names](CInstance* self, CInstance*, int argc,
                                                                            ScriptValue** a) {
        run.harness.Report(line("HitStaticEnemy", gametest::kHitStaticEnemyArgs, argc, a, {0}) + " freeze " +
                           Num(Get(self, var::freeze_time)) + " as " + names(self ? self->id : -1));
    });
    run.harness.WatchScript(game::row::HitBoss, [&run, line](CInstance*, CInstance*, int argc, ScriptValue** a) {
        run.harness.Report(line("HitBoss", gametest::kHitBossArgs, argc, a, {0}));
    });
    run.harness.WatchScript(game::row::PlaySound, [&run](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const double s = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        std::string group;
        if (s >= 678 && s <= 680) group = "spit burst";
        if (s == 677) group = "spit hit";
        if (s >= 827 && s <= 829) group = "snow burst";
        if (s == 826) group = "snow hit";
        if (group.empty()) return;
        std::string text = "sound " + group;
        for (int k = 1; k < argc; ++k) text += " " + Num(ScriptValue_ToReal(*a[k]));
        // The screen shake as it stands when the hit is heard.
        if (s == 677 || s == 826) text += " shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
        run.harness.Report(text);
    });
}

// A depth set from `want`: as set, or made whole (cut toward 0) once the
// instance has gone onto the layer of that depth.
inline bool DepthIs(double depth, double want) { return Near(depth, want) || Near(depth, std::trunc(want)); }

// The live instances of `object`, each where it is relative to (x, y), with
// its depth relative to the one of its own y and its animation speed.
inline std::string Effects(const char* name, int32_t object, double x, double y) {
    std::string text;
    for (int32_t id : gameharness::LiveInstances(object)) {
        CInstance* e = InstanceHash::Find(id);
        std::string depth = "off";
        for (int32_t k = -30; k <= 30; ++k)
            if (DepthIs(Get(e, var::depth), -Get(e, var::y) + k)) depth = Num(k);
        text += std::string(" ") + name + " at " + P3(Get(e, var::x) - x) + " " + P3(Get(e, var::y) - y) +
                " depth " + depth + " speed " + Num(Get(e, var::delta_image_speed)) + " xscale " +
                Num(Get(e, var::image_xscale));
    }
    return text;
}

// A player held where a case wants it, as the case holds it, every frame.
struct Stand {
    double x = -500, y = -500, state = kMoveState, invincible = 0;
};
inline void Hold(CInstance* p, const Stand& s) {
    if (!p) return;
    Set(p, var::x, s.x);
    Set(p, var::y, s.y);
    Set(p, var::xprevious, s.x);
    Set(p, var::yprevious, s.y);
    Set(p, var::state, s.state);
    Set(p, var::invincible, s.invincible);
    Set(p, var::player_lives, 5);
}

// The breakables' destruct_dir as each was destroyed.
inline std::vector<double> g_broken;
inline BuiltinRoutine g_instanceDestroy = nullptr;
inline void NotedDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    CInstance* target = self;
    if (argc == 1) target = Live(ScriptValue_ToReal(args[0]));
    if (target && target->objectIndex == kProp) g_broken.push_back(Get(target, var::destruct_dir));
    g_instanceDestroy(result, self, other, argc, args);
}

// --- The spit's flight -------------------------------------------------------------

// What the test sees of a spit between two frames.
struct SpitState {
    double x = 0, y = 0, realY = 0, offset = 0, spdY = 0, goUp = 0, dir = 0, first = 0, depth = 0;
};
inline SpitState Look(CInstance* s) {
    return {Get(s, var::x),     Get(s, var::y),    Get(s, var::real_y), Get(s, var::offset_y), Get(s, var::spd_y),
            Get(s, var::go_up), Get(s, var::dir),  Get(s, var::first_time), Get(s, var::depth)};
}

// One spit followed step by step against the flight the game gives it: the
// tilt alone first; rising by spd_y a step, spd_y then times 0.9^dtr, until
// that would leave 0.1 or less, then a step at the apex that only sets spd_y
// to 0.1; falling by spd_y, spd_y then times 1.1^dtr, until the fall would
// reach 0.1 above the ground; that step bursts where it was and still moves.
// Every step moves spd x dtr along the tilted heading.
struct SpitWatch {
    double id = -1, aim = 0, spd = 0, lift = 0;
    SpitState last;
    int32_t rose = 0, apex = 0, fell = 0;
    bool done = false;
    double burstX = 0, burstY = 0;
    std::string fault;

    void Check(bool ok, const std::string& what) {
        if (!ok && fault.empty()) fault = what;
    }
    // After the spit's next step (frame: the frame the step ran in).
    void Next(ShotRun& run, int32_t frame, double dt) {
        if (done) return;
        CInstance* s = Live(id);
        const SpitState was = last;
        if (Eq(was.first, 1)) {
            if (!s) {
                Check(false, "gone in its first step");
                done = true;
                return;
            }
            const SpitState now = Look(s);
            Check(DepthIs(now.depth, -was.y - 10), "depth " + Num(now.depth) + " for y " + Num(was.y));
            Check(Eq(now.first, 0) && Near(now.dir, Tilted(was.dir), 1e-9) && now.x == was.x && now.y == was.y &&
                      now.offset == was.offset && now.spdY == was.spdY,
                  "first step");
            last = now;
            return;
        }
        double offset = was.offset, spdY = was.spdY, goUp = was.goUp;
        bool lands = false;
        if (Eq(was.goUp, 1)) {
            if (spdY * std::pow(0.9, dt) - 0.1 > 1e-5) {
                offset -= spdY * dt;
                spdY *= std::pow(0.9, dt);
                ++rose;
            } else {
                spdY = 0.1;
                goUp = 0;
                ++apex;
            }
        } else if (-0.1 - (offset + spdY * dt) > 1e-5) {
            offset += spdY * dt;
            spdY *= std::pow(1.1, dt);
            ++fell;
        } else {
            lands = true;
        }
        if (lands) {
            // Gone at the end of the step, and a burst left where it was,
            // facing the way it flew.
            done = true;
            burstX = was.x;
            burstY = was.y;
            Check(!s, "still there after landing");
            int32_t bursts = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.object != kSpitBurst || r.frame != frame) continue;
                CInstance* b = Live(r.id);
                if (!b || !Near(Get(b, var::x), burstX) || !Near(Get(b, var::y), burstY)) continue;
                ++bursts;
                Check(DepthIs(Get(b, var::depth), -Get(b, var::y)), "burst depth " + Num(Get(b, var::depth)));
                Check(Eq(Get(b, var::delta_image_speed), 0.2), "burst speed");
                Check(Eq(Get(b, var::image_xscale), was.dir > 90 && was.dir < 270 ? 1 : -1), "burst facing");
            }
            Check(bursts == 1, std::to_string(bursts) + " bursts where it was");
            return;
        }
        if (!s) {
            Check(false, "gone before landing");
            done = true;
            return;
        }
        const SpitState now = Look(s);
        Check(DepthIs(now.depth, -was.y - 10), "depth " + Num(now.depth) + " for y " + Num(was.y));
        const double x = was.x + Dx(spd * dt, was.dir), realY = was.realY + Dy(spd * dt, was.dir);
        Check(Near(now.offset, offset, 1e-9) && Near(now.spdY, spdY, 1e-9) && Eq(now.goUp, goUp),
              "arc after " + std::to_string(rose) + " up " + std::to_string(fell) + " down: offset " +
                  Num(now.offset) + " for " + Num(offset) + ", spd_y " + Num(now.spdY) + " for " + Num(spdY));
        Check(Near(now.x, x) && Near(now.realY, realY) && Near(now.y, realY + offset),
              "ground path at " + Num(now.x) + " " + Num(now.realY));
        Check(now.dir == was.dir, "heading changed");
        last = now;
    }
};

// Spits fired over open ground in each of `aims`; each one's flight, line by line.
inline std::string Flights(double dtr, uint32_t seed, const std::vector<double>& aims, bool speeds) {
    ShotRun run(dtr);
    run.harness.SetSeed(seed);
    Names names;
    WatchHits(run, names);
    auto watches = std::make_shared<std::vector<SpitWatch>>(aims.size());
    constexpr int32_t kFrames = 400;
    run.beforeStep = [&run, watches, aims, dtr, speeds](int32_t frame, CInstance* c) {
        if (frame == 4) {
            run.FreshSoundWindow(c);
            for (size_t i = 0; i < aims.size(); ++i) {
                SpitWatch& w = (*watches)[i];
                Shot shot;
                shot.dir = aims[i];
                w.aim = aims[i];
                // Far apart and far from the player, each on open ground.
                w.id = Fire(c, kSpit, 300 + 120 * double(i % 6), 300 + 150 * double(i / 6), shot);
                CInstance* s = Live(w.id);
                if (!s) return run.harness.Report("no spit");
                w.spd = Get(s, var::spd);
                w.lift = Get(s, var::spd_y) / w.spd;
                w.last = Look(s);
            }
            return;
        }
        if (frame < 5) return;
        for (SpitWatch& w : *watches) w.Next(run, frame - 1, dtr);
        if (frame != kFrames - 1) return;
        for (size_t i = 0; i < watches->size(); ++i) {
            const SpitWatch& w = (*watches)[i];
            std::string line = "aim " + Num(w.aim) + ": " + (w.fault.empty() ? "flies its arc" : w.fault);
            line += std::string(" speed ") + (w.spd >= 1.2 && w.spd <= 1.8 ? "in range" : "out " + Num(w.spd));
            line += std::string(" lift ") + (w.lift >= 1.4 && w.lift <= 1.7 ? "in range" : "out " + Num(w.lift));
            line += " apex steps " + std::to_string(w.apex) + (w.done ? " landed" : " still flying");
            if (speeds)
                line += " spd " + Num(w.spd) + " lift " + Num(w.lift) + " rose " + std::to_string(w.rose) + " fell " +
                        std::to_string(w.fell) + " burst at " + P3(w.burstX) + " " + P3(w.burstY);
            run.harness.Report(line);
        }
    };
    return run.Run(kFrames);
}

// Each spit keeps to its arc and its ground line at every frame-time factor:
// the first step only tilts the aim (leftward ones up by 20, the others down,
// 90 and 270 down), the arc rises by 0.9^dtr and falls by 1.1^dtr with one
// step at the apex, and it bursts, facing its flight, where it was before
// the step that would bring it to the ground.
TEST(FrogSpit, FliesItsTiltedArcAtEveryFactorAndBurstsWhereItLands) {
    const std::vector<double> aims = {0, 45, 90, 90.5, 135, 180, 269.5, 270, 300, 359};
    for (double dtr : {0.5, 1.0, 2.0, 3.0}) {
        std::string want;
        for (double aim : aims)
            want += "aim " + Num(aim) + ": flies its arc speed in range lift in range apex steps 1 landed\n";
        // The bursts' sounds (rationed per window) are the sound tests' matter.
        std::string got, line;
        for (char ch : Flights(dtr, 11, aims, false)) {
            line += ch;
            if (ch != '\n') continue;
            if (line.rfind("sound", 0) != 0) got += line;
            line.clear();
        }
        EXPECT_EQ(got, want) << "dtr " << dtr;
    }
}

// The spit's speeds come from the run's draws: the same seed flies the same
// spits the same way, another seed other ways.
TEST(FrogSpit, TheSameSeedFliesTheSameSpits) {
    const std::vector<double> aims = {10, 200};
    const std::string first = Flights(1, 5, aims, true);
    EXPECT_EQ(Flights(1, 5, aims, true), first);
    EXPECT_NE(Flights(1, 6, aims, true), first);
    EXPECT_NE(first.find("aim 10: flies its arc"), std::string::npos) << first;
}

// --- What the spit meets -----------------------------------------------------------

using Shows = std::vector<std::function<std::string()>>;

// An instance that is gone: made and destroyed at once.
inline double GoneInstance(CInstance* c) {
    const double id = Made(c, kMarker, -900, -900);
    if (CInstance* i = Live(id)) {
        script::Value r;
        script::Builtin(i, i, r, builtin::instance_destroy);
    }
    return id;
}

// One case of a projectile meeting things: what stands there (built before
// the shot), where the two players stand, and the report it should give.
struct Scene {
    const char* name;
    std::function<void(CInstance* c, Names& names, Shows& shows)> build;
    Stand first, second;
    std::function<std::string()> want;  // after the scene's frames
};

// The spit's place after its first move (the step after the tilt) at dtr 1,
// fired at 0 from (150, 150): tilted to -20, up by its spd_y.
struct SpitPlace {
    double x = 0, y = 0;
};

// Runs the scenes one after another, four frames each: built and fired
// before the first, the tilt in the first step, the move and the tests in
// the second, the report before the fourth.
inline std::string RunSpitScenes(const std::vector<Scene>& scenes, std::function<double(CInstance*, size_t)> fire,
                                 std::function<void(CInstance*, Shows&, const SpitPlace&)> after) {
    ShotRun run(1);
    run.level.players = 2;
    run.harness.SetSeed(3);
    Names names;
    WatchHits(run, names);
    Shows shows;
    double id = -1;
    SpitPlace place;
    const int32_t total = int32_t(scenes.size());
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) controllerstep::Replace("instance_destroy", NotedDestroy, &g_instanceDestroy);
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const Scene& scene = scenes[size_t(k)];
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        Hold(p, scene.first);
        Hold(q, scene.second);
        if (phase == 0) {
            names.of.clear();
            shows.clear();
            g_broken.clear();
            names.of[p->id] = "the first";
            names.of[q->id] = "the second";
            SetGlobal(var::world_number, 3);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
            run.FreshSoundWindow(c);
            run.harness.Report(std::string(scene.name) + ":");
            scene.build(c, names, shows);
            id = fire(c, size_t(k));
            CInstance* s = Live(id);
            if (!s) return run.harness.Report("no shot");
            place.x = 150 + Dx(Get(s, var::spd), -20);
            place.y = 150 + Dy(Get(s, var::spd), -20) - Get(s, var::spd_y);
        } else if (phase == 1) {
            if (!Live(id)) run.harness.Report("gone in its first step");
        } else if (phase == 3) {
            run.harness.Report(std::string("spit ") + (Live(id) ? "flies on" : "gone") + ";" +
                               Effects("wall burst", kSpitWallBurst, place.x, place.y) +
                               Effects("burst", kSpitBurst, place.x, place.y));
            if (after) after(c, shows, place);
            for (auto& show : shows) run.harness.Report(show());
            Sweep(c, {kSpit, kSpitBurst, kSpitWallBurst, kWall, kProp, kDoor, kStatue, kShield, kBoss,
                      enemytest::kEnemy, kMarker});
        }
    };
    return run.Run(4 + 4 * total);
}

inline double FireSpit(CInstance* c, const Shot& shot) { return Fire(c, kSpit, 150, 150, shot); }

// Walls, shields, breakables, doors and statues end the spit with a wall
// burst where it is, drawn 20 above its own depth, and a burst sound; the
// shield shakes, the breakable breaks away along the tilted flight, a door
// that may show does; a statue is only a wall. Nothing is tested in the
// tilt step, though the spit starts inside the wall.
TEST(FrogSpit, WallsShieldsBreakablesAndDoorsEndItWithAWallBurst) {
    const std::string burst = "sound spit burst 11 0 -1\n";
    const std::string wallBurst = "spit gone; wall burst at 0.000 0.000 depth -20 speed 0.2 xscale 1\n";
    std::vector<Scene> scenes = {
        {"a wall", [](CInstance* c, Names&, Shows&) { Made(c, kWall, 148, 142); }, {}, {},
         [=] { return burst + wallBurst; }},
        {"a shield",
         [](CInstance* c, Names&, Shows& shows) {
             const double id = Masked(c, kShield, 148, 142);
             if (CInstance* s = Live(id)) Set(s, var::vibrate_on, 0);
             // The shield turns the mark into its tremble in its own step.
             shows.push_back([id] {
                 CInstance* s = Live(id);
                 const bool hit = s && (script::Eq(Get(s, var::vibrate_on), 1) || Get(s, var::vibrate) > 0);
                 return "shield shakes " + (hit ? std::string("1") : Num(Get(s, var::vibrate_on)));
             });
         },
         {}, {}, [=] { return burst + wallBurst + "shield shakes 1\n"; }},
        {"a breakable",
         [](CInstance* c, Names&, Shows& shows) {
             Made(c, kProp, 148, 142);
             shows.push_back([] {
                 std::string text = "broken";
                 for (double d : g_broken) text += " along " + Num(d);
                 return text;
             });
         },
         {}, {}, [=] { return burst + wallBurst + "broken along -20\n"; }},
        {"a hidden door that may show",
         [](CInstance* c, Names&, Shows& shows) {
             const double id = playertest::MakeDoor(c, 148, 142);
             Set(Live(id), var::mask_index, kSquare);
             Set(Live(id), var::can_unhide, 1);
             Set(Live(id), var::hidden, 1);
             shows.push_back([id] { return "door hidden " + Num(Get(Live(id), var::hidden)); });
         },
         {}, {}, [=] { return burst + wallBurst + "door hidden 0\n"; }},
        {"a hidden door that may not show",
         [](CInstance* c, Names&, Shows& shows) {
             const double id = playertest::MakeDoor(c, 148, 142);
             Set(Live(id), var::mask_index, kSquare);
             Set(Live(id), var::can_unhide, 0);
             Set(Live(id), var::hidden, 1);
             shows.push_back([id] { return "door hidden " + Num(Get(Live(id), var::hidden)); });
         },
         {}, {}, [=] { return burst + wallBurst + "door hidden 1\n"; }},
        {"a graveyard statue with its ghost",
         [](CInstance* c, Names&, Shows& shows) {
             SetGlobal(var::world_number, 1);
             const double id = Masked(c, kStatue, 148, 142);
             CInstance* s = Live(id);
             Set(s, var::with_ghost, 1);
             Set(s, var::alarm_ended, 0);  // cooling: the request waits to be read
             Set(s, var::ghost_away, 0);
             Set(s, var::release_ghost, 0);
             shows.push_back([id] { return "ghost released " + Num(Get(Live(id), var::release_ghost)); });
         },
         {}, {}, [=] { return burst + wallBurst + "ghost released 0\n"; }},
        {"open ground", [](CInstance*, Names&, Shows&) {}, {}, {}, [] { return std::string("spit flies on;\n"); }},
    };
    Shot shot;
    const std::string got =
        RunSpitScenes(scenes, [shot](CInstance* c, size_t) { return FireSpit(c, shot); }, nullptr);
    std::string want;
    for (const Scene& s : scenes) want += std::string(s.name) + ":\n" + s.want();
    EXPECT_EQ(got, want);
}

// Only a player in the move state who is not invincible is hurt: with the
// shot's damage and knockback, thrown back against the tilted flight, named
// after the frog while it lives (blank and no picture once it is gone, its
// id passed on as stored), with a shake, the hit sound and a wall burst. Any
// other player is flown through. Of two overlapping players only the one the
// query finds is tested. A wall and a player at once give both.
TEST(FrogSpit, HurtsOnlyAMovingVulnerablePlayerAndNamesItsFrog) {
    const std::string hitTail = "sound spit hit 11 0 -1 shake 3 0.2\nspit gone; wall burst at 0.000 0.000 depth -20 "
                                "speed 0.2 xscale 1\n";
    const Stand there{156, 150, kMoveState, 0};
    auto frog = std::make_shared<double>(-1);
    auto gone = std::make_shared<double>(-1);
    std::vector<Scene> scenes;
    std::vector<Shot> shots;
    auto add = [&](const char* name, Stand first, Stand second, Shot shot, std::function<std::string()> want,
                   std::function<void(CInstance*, Names&, Shows&)> build = nullptr) {
        if (!build) build = [](CInstance*, Names&, Shows&) {};
        scenes.push_back({name, build, first, second, want});
        shots.push_back(shot);
    };
    Shot plain;
    add("a moving player", there, {}, plain, [=] {
        return "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=160 by=-1"
               " name=\" \" sprite=-1 enemy=-1\n" + hitTail;
    });
    for (double state : {290.0, 291.0, 292.0, 293.0})
        add("a player in state 290 to 293", {156, 150, state, 0}, {}, plain,
            [] { return std::string("spit flies on;\n"); });
    add("an invincible player", {156, 150, kMoveState, 1}, {}, plain, [] { return std::string("spit flies on;\n"); });
    Shot nothing;
    nothing.written = false;
    add("a shot its creator set nothing on", there, {}, nothing, [=] {
        return "HitPlayer target=the first damage=0 knockoff=0 fade=0 dir=160 by=-1"
               " name=\" \" sprite=-1 enemy=-1\n" + hitTail;
    });
    Shot byFrog;
    byFrog.owner = -2;  // the frog made in the scene
    add("a shot of a living frog", there, {}, byFrog,
        [=] { return "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=160 by=the frog"
                     " name=\"frog name\" sprite=4242 enemy=the frog\n" + hitTail; },
        [frog](CInstance* c, Names& names, Shows&) {
            CInstance* e = enemytest::Find(enemytest::Make(c, kFrog, 400, 400));
            enemytest::HoldStill(e);
            script::Value name("frog name");
            script::Write(e, var::show_name.slot, *name);
            Set(e, var::show_sprite, game::sprite::s_artefact_handcuffs_shadow);
            *frog = e->id;
            names.of[e->id] = "the frog";
        });
    Shot byGone;
    byGone.owner = -3;  // a frog already removed
    add("a shot of a frog that is gone", there, {}, byGone,
        [=] { return "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=160 by=the gone frog"
                     " name=\" \" sprite=-1 enemy=the gone frog\n" + hitTail; },
        [gone](CInstance* c, Names& names, Shows&) {
            *gone = GoneInstance(c);
            names.of[int32_t(*gone)] = "the gone frog";
        });
    add("a wall and a moving player at once", there, {}, plain,
        [=] {
            return "sound spit burst 11 0 -1\nHitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=160"
                   " by=-1 name=\" \" sprite=-1 enemy=-1\nsound spit hit 11 0 "
                   "-1 shake 3 0.2\nspit gone; wall burst at 0.000 0.000 depth -20 speed 0.2 xscale 1 wall burst "
                   "at 0.000 0.000 depth -20 speed 0.2 xscale 1\n";
        },
        [](CInstance* c, Names&, Shows&) { Made(c, kWall, 148, 142); });
    const std::string got = RunSpitScenes(
        scenes,
        [shots, frog, gone](CInstance* c, size_t k) {
            Shot s = shots[k];
            if (s.owner == -2) s.owner = *frog;
            if (s.owner == -3) s.owner = *gone;
            return FireSpit(c, s);
        },
        nullptr);
    std::string want;
    for (const Scene& s : scenes) want += std::string(s.name) + ":\n" + s.want();
    EXPECT_EQ(got, want);
}

// Of two players on the spot only the one the query finds is tested: the
// spit hurts it when it moves and is not invincible; when it does not, the
// other one is not hurt either and the spit flies on.
TEST(FrogSpit, OfTwoOverlappingPlayersOnlyTheOneFoundIsTested) {
    const Stand moving{156, 150, kMoveState, 0}, hit{156, 150, 291, 0};
    const std::vector<Scene> scenes = {
        {"the first moves", [](CInstance*, Names&, Shows&) {}, moving, hit, nullptr},
        {"the second moves", [](CInstance*, Names&, Shows&) {}, hit, moving, nullptr},
    };
    auto found = std::make_shared<std::string>();
    const std::string got = RunSpitScenes(
        scenes,
        [found](CInstance* c, size_t) {
            Shot shot;
            const double id = FireSpit(c, shot);
            // Both stand where the spit is now and will be: whom the query finds.
            CInstance* s = Live(id);
            const double who = script::BuiltinReal(s, s, builtin::instance_place, 150, 150, game::object::o_Player);
            *found = who == Get(controllerstep::Controller(), var::player0_id) ? "the first" : "the second";
            return id;
        },
        [found](CInstance*, Shows& shows, const SpitPlace&) {
            const std::string who = *found;
            shows.push_back([who] { return "found " + who; });
        });
    std::string want;
    for (size_t k = 0; k < 2; ++k) {
        const std::string mover = k == 0 ? "the first" : "the second", other = k == 0 ? "the second" : "the first";
        const bool moverFound = got.find(std::string(scenes[k].name) + ":\nHitPlayer") != std::string::npos;
        want += std::string(scenes[k].name) + ":\n";
        if (moverFound)
            want += "HitPlayer target=" + mover + " damage=2 knockoff=2 fade=0.15 dir=160 by=-1 name=\" \""
                                                  " sprite=-1 enemy=-1\nsound spit hit 11 0 -1 shake 3 0.2\nspit "
                    "gone; wall burst at 0.000 0.000 depth -20 speed 0.2 xscale 1\nfound " + mover + "\n";
        else
            want += "spit flies on;\nfound " + other + "\n";
    }
    EXPECT_EQ(got, want);
    // The two cases swap the states, so each outcome shows once.
    EXPECT_NE(got.find("HitPlayer"), std::string::npos) << got;
    EXPECT_NE(got.find("flies on"), std::string::npos) << got;
}

// Burst sounds are rationed: of three spits bursting on walls in one sound
// window the third is silent, while the hit sound of a fourth on a player
// is heard all the same; a later window hears its bursts again.
TEST(FrogSpit, TwoBurstSoundsAWindowButEveryHitSound) {
    ShotRun run(1);
    Names names;
    WatchHits(run, names);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Hold(p, {156, 300, kMoveState, 0});
        names.of[p->id] = "the player";
        Shot shot;
        if (frame == 4) {
            run.FreshSoundWindow(c);
            for (double y : {150.0, 190.0, 230.0}) {
                Made(c, kWall, 148, y - 8);
                Fire(c, kSpit, 150, y, shot);
            }
            Fire(c, kSpit, 150, 300, shot);
            run.harness.Report("four spits:");
        }
        if (frame == 7)
            run.harness.Report("wall bursts " + std::to_string(gameharness::LiveInstances(kSpitWallBurst).size()));
        if (frame == 16) {
            // The window of the first ones is over by now.
            Fire(c, kSpit, 150, 150, shot);
            run.harness.Report("one more:");
        }
    };
    EXPECT_EQ(run.Run(20),
              "four spits:\nsound spit burst 11 0 -1\nsound spit burst 11 0 -1\n"
              "HitPlayer target=the player damage=2 knockoff=2 fade=0.15 dir=160 by=-1 "
              "name=\" \" sprite=-1 enemy=-1\nsound spit hit 11 0 -1 shake 3 0.2\nwall bursts 4\none more:\n"
              "sound spit burst 11 0 -1\n");
}

// The step in which the spit lands still moves it and runs its tests: the
// landing burst where it was, facing its flight, and then a wall burst and
// a hit where the move took it.
TEST(FrogSpit, TheLandingStepStillMovesAndMeetsWallsAndPlayers) {
    for (const bool withWall : {false, true}) {
        ShotRun run(1);
        Names names;
        WatchHits(run, names);
        auto spd = std::make_shared<double>(0);
        run.beforeStep = [&run, &names, spd, withWall](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            Hold(p, {156, 150, kMoveState, 0});
            names.of[p->id] = "the player";
            if (frame == 4) {
                run.FreshSoundWindow(c);
                if (withWall) Made(c, kWall, 148, 142);
                Shot shot;
                CInstance* s = Live(Fire(c, kSpit, 150, 150, shot));
                // Half a pixel up, falling at 1: this step reaches the ground.
                Set(s, var::first_time, 0);
                Set(s, var::go_up, 0);
                Set(s, var::offset_y, -0.5);
                Set(s, var::spd_y, 1);
                Set(s, var::y, 149.5);
                *spd = Get(s, var::spd);
            }
            if (frame == 5)
                run.harness.Report(Effects("burst", kSpitBurst, 150, 149.5) +
                                   Effects("wall burst", kSpitWallBurst, 150 + *spd, 149.5));
        };
        const std::string wallBurst = " wall burst at 0.000 0.000 depth -20 speed 0.2 xscale 1";
        EXPECT_EQ(run.Run(7),
                  "sound spit burst 11 0 -1\n" + std::string(withWall ? "sound spit burst 11 0 -1\n" : "") +
                      "HitPlayer target=the player damage=2 knockoff=2 fade=0.15 dir=180 by=-1 name=\" \""
                      " sprite=-1 enemy=-1\nsound spit hit 11 0 -1 shake 3 0.2\n burst at "
                      "0.000 0.000 depth 0 speed 0.2 xscale -1" +
                      (withWall ? wallBurst : "") + wallBurst + "\n")
            << (withWall ? "with a wall" : "open ground");
    }
}

// --- Footprints --------------------------------------------------------------------

// The frog's own step leaves the prints as it walks, left and right mirror
// images along its heading. Each lies at full alpha for a second of delta
// time (60 steps at dtr 1, the steps ceil(60 / dtr) at others), then loses
// 0.02 x dtr a step and goes in the step that would take it to 0 or below,
// the 50th at dtr 1. A pause, while it lies or while it fades, holds it.
TEST(FrogFeet, PrintsLieASecondThenFadeOutAndAPauseHoldsThem) {
    for (double dtr : {0.5, 1.0, 2.0, 3.0})
        for (bool pause : {false, true}) {
            ShotRun run(dtr);
            struct Seen {
                double frog = -1, print = -1, second = -1;
                int32_t steps = 0, lies = -1, fades = -1, pausedFrames = 0, fadePauseAt = -1;
                double alpha = 1, angle = 0, yscale = 0, yscale2 = 0;
                std::string fault;
            };
            auto seen = std::make_shared<Seen>();
            const double rate = 0.02 * dtr;
            run.beforeStep = [&run, seen, pause, rate](int32_t frame, CInstance* c) {
                Seen& s = *seen;
                if (frame == 4) {
                    CInstance* e = enemytest::Find(enemytest::Make(c, kFrog, 300, 300));
                    enemytest::HoldStill(e);
                    Set(e, var::dir, 30);
                    s.frog = e->id;
                    return;
                }
                if (frame < 5) return;
                CInstance* frog = Live(s.frog);
                if (frame == 5) {
                    // A step of 10 px: a print in this frame's step.
                    Set(frog, var::x, Get(frog, var::x) + 10);
                    return;
                }
                if (s.print < 0) {
                    for (const gameharness::InstanceRecord& r : run.harness.created)
                        if (r.object == kPrint && r.frame == 5) s.print = r.id;
                    CInstance* p = Live(s.print);
                    if (!p) {
                        run.harness.Report("no print from the frog's step");
                        run.harness.FinishAfterThisFrame();
                        return;
                    }
                    s.angle = Get(p, var::image_angle);
                    s.yscale = Get(p, var::image_yscale);
                    s.steps = 1;  // the frame it was made in counts its delta time
                    // Another step: the next print.
                    Set(frog, var::x, Get(frog, var::x) + 10);
                    return;
                }
                if (s.second < 0)
                    for (const gameharness::InstanceRecord& r : run.harness.created)
                        if (r.object == kPrint && r.id != int32_t(s.print)) {
                            s.second = r.id;
                            if (CInstance* q = Live(r.id)) s.yscale2 = Get(q, var::image_yscale);
                        }
                const bool wasPaused = Eq(GetGlobal(var::paused), 1);
                CInstance* p = Live(s.print);
                if (!wasPaused) ++s.steps;
                if (p) {
                    const double alpha = Get(p, var::image_alpha);
                    if (wasPaused && (alpha != s.alpha || (s.lies < 0 && Eq(Get(p, var::can_disappear), 1))))
                        s.fault = "moved on in a pause";
                    if (!wasPaused && s.lies >= 0 && !Near(alpha, s.alpha - rate, 1e-5))
                        s.fault = "faded by " + Num(s.alpha - alpha);
                    if (s.lies < 0 && alpha != 1) s.fault = "faded while lying";
                    s.alpha = alpha;
                    if (s.lies < 0 && Eq(Get(p, var::can_disappear), 1)) {
                        s.lies = s.steps;
                        s.fadePauseAt = frame + 3;
                    }
                } else if (s.fades < 0) {
                    s.fades = s.steps - s.lies;
                    run.harness.Report("lies " + std::to_string(s.lies) + " fades " + std::to_string(s.fades) +
                                       " angle " + Num(s.angle) + (s.yscale == -s.yscale2 ? " mirrored" : " same") +
                                       (s.fault.empty() ? "" : " " + s.fault));
                }
                // Two pauses of eight frames: one while it lies, one while it fades.
                bool pauseNow = pause && ((frame >= 8 && frame < 16) ||
                                          (s.fadePauseAt >= 0 && frame >= s.fadePauseAt && frame < s.fadePauseAt + 8));
                SetGlobal(var::paused, pauseNow ? 1 : 0);
            };
            int32_t fades = 1;
            while (1 - fades * rate > 1e-5) ++fades;
            const int32_t lies = int32_t(std::ceil(60 / dtr - 1e-9));
            EXPECT_EQ(run.Run(4 + 3 + lies + fades + (pause ? 16 : 0) + 4),
                      "lies " + std::to_string(lies) + " fades " + std::to_string(fades) + " angle 30 mirrored\n")
                << "dtr " << dtr << (pause ? " with pauses" : "");
        }
}

// --- The frog's attack -----------------------------------------------------------

// Through the frog's own attack: a fan of three spits 40 degrees wide about
// the heading to its target, each with the frog's damage and knockback and
// the frog as owner, each tilted 20 down in its first step (none of these
// flies leftwards), each bursting on the ground where it lands.
TEST(FrogSpit, TheFrogsAttackFiresAFanOfThreeThatTiltAndLand) {
    ShotRun run(1);
    struct Seen {
        double frog = -1;
        std::vector<double> stepped;  // spits whose first step has just run
        std::string made, tilted;
        int32_t landed = 0;
    };
    auto seen = std::make_shared<Seen>();
    // What each spit holds as its first step begins: the creator's values.
    run.harness.WatchEvent(game::event::o_inv_frog_projectile_Step_0, [seen](CInstance* b, CInstance*) {
        if (!b || !Eq(Get(b, var::first_time), 1) || script::Paused()) return;
        Seen& s = *seen;
        // The heading from the frog to the player is 0.
        CInstance* frog = Live(s.frog);
        const bool frogs = frog && Get(b, var::bullet_damage) == Get(frog, var::enemy_damage) &&
                           Get(b, var::bullet_hit_knockoff) == Get(frog, var::enemy_knockoff) &&
                           Get(b, var::bullet_hit_knockoff_fade) == Get(frog, var::enemy_knockoff_fade);
        s.made += " " + P3(Get(b, var::dir)) + (frogs ? " hurts as the frog" : " hurts otherwise") +
                  (Eq(Get(b, var::owner), s.frog) ? " by the frog" : " by another");
        s.stepped.push_back(b->id);
    });
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        Seen& s = *seen;
        CInstance* p = run.PlayerIn(0);
        Hold(p, {400, 200, kMoveState, 0});
        if (frame == 4) {
            CInstance* e = enemytest::Find(enemytest::Make(c, kFrog, 200, 200));
            enemytest::HoldStill(e);
            Set(e, var::enemy_dest, p->id);
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::attack_wait, 1);
            s.frog = e->id;
            return;
        }
        for (double id : s.stepped)
            if (CInstance* b = Live(id)) s.tilted += " " + P3(Get(b, var::dir));
        s.stepped.clear();
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == kSpitBurst && r.frame == frame - 1) ++s.landed;
        if (frame == 199)
            run.harness.Report("made" + s.made + "\ntilted" + s.tilted + "\nlanded " + std::to_string(s.landed));
    };
    std::string made, tilted;
    for (double a : {-20.0, -20 + 40.0 / 3, -20 + 80.0 / 3}) {
        made += " " + P3(a) + " hurts as the frog by the frog";
        tilted += " " + P3(Tilted(a));
    }
    EXPECT_EQ(run.Run(200), "made" + made + "\ntilted" + tilted + "\nlanded 3\n");
}

// --- The landing marker ------------------------------------------------------------

struct MarkerCase {
    const char* name;
    double goalDx, goalDy;  // where the goal instance stands from the marker (none: nan)
    double newDx, newDy;    // where new_x, new_y point from the marker (nan: left as made)
    double move;
    bool goalGone, ownerGone, wall;
};

// The marker walks 50 one-pixel steps in the step it is asked to, toward
// its enemy's target while that lives, else toward its own new_x, new_y
// (0, 0 when never given one), and stands once on its goal; a marker not
// asked stays. Walls are walked around, never into. move is 0 afterwards.
TEST(FoofooTarget, WalksFiftyStepsTowardItsGoalAroundWalls) {
    const double none = std::nan("");
    const std::vector<MarkerCase> cases = {
        {"a target 30 px away", 30, 0, none, none, 1, false, false, false},
        {"a target 200 px away", 200, 0, none, none, 1, false, false, false},
        {"a target 200 px away slantwise", 120, -160, none, none, 1, false, false, false},
        {"a target but not asked", 30, 0, none, none, 0, false, false, false},
        {"no target: its own goal", none, none, -30, 10, 1, false, false, false},
        {"no target and no goal of its own", none, none, none, none, 1, false, false, false},
        {"a target that is gone: its own goal", none, none, 0, 40, 1, true, false, false},
        {"a target but the enemy is gone: its own goal", 30, 0, -40, 0, 1, false, true, false},
        {"a target behind a wall", 100, 0, none, none, 1, false, false, true},
    };
    ShotRun run(1);
    struct Seen {
        double marker = -1, startX = 0, startY = 0, goalX = 0, goalY = 0;
    };
    auto seen = std::make_shared<std::vector<Seen>>(cases.size());
    run.beforeStep = [&run, seen, cases](int32_t frame, CInstance* c) {
        if (frame == 4) {
            for (size_t i = 0; i < cases.size(); ++i) {
                const MarkerCase& k = cases[i];
                Seen& s = (*seen)[i];
                const double x = 300, y = 300 + 250 * double(i);
                CInstance* e = enemytest::Find(enemytest::Make(c, kLeaper, x - 100, y));
                enemytest::HoldStill(e);
                CInstance* m = Live(Get(e, var::target));
                if (!m) return run.harness.Report("no marker");
                s.marker = m->id;
                Set(m, var::x, x);
                Set(m, var::y, y);
                s.startX = x;
                s.startY = y;
                Set(e, var::enemy_dest, -1);
                if (!std::isnan(k.goalDx)) {
                    // A goal of its own kind: it stands where it is put.
                    Set(e, var::enemy_dest, Made(c, kMarker, x + k.goalDx, y + k.goalDy));
                    s.goalX = x + k.goalDx;
                    s.goalY = y + k.goalDy;
                }
                if (k.goalGone) Set(e, var::enemy_dest, GoneInstance(c));
                if (!std::isnan(k.newDx)) {
                    Set(m, var::new_x, x + k.newDx);
                    Set(m, var::new_y, y + k.newDy);
                    if (std::isnan(k.goalDx) || k.ownerGone) {
                        s.goalX = x + k.newDx;
                        s.goalY = y + k.newDy;
                    }
                } else if (std::isnan(k.goalDx)) {
                    s.goalX = 0;
                    s.goalY = 0;
                }
                if (k.wall) Made(c, kWall, x + 25, y);
                // Facing its goal: the walk turns at most 30 degrees a step, so this one is straight.
                const double gx = s.goalX, gy = s.goalY;
                Set(m, var::direction, script::BuiltinReal(m, m, builtin::point_direction, x, y, gx, gy));
                if (k.ownerGone) {
                    script::Value r;
                    script::Builtin(e, e, r, builtin::instance_destroy);
                }
                Set(m, var::move, k.move);
            }
            return;
        }
        if (frame != 5) return;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Seen& s = (*seen)[i];
            CInstance* m = Live(s.marker);
            if (!m) {
                run.harness.Report(std::string(cases[i].name) + ": no marker");
                continue;
            }
            const double x = Get(m, var::x), y = Get(m, var::y);
            std::string line = std::string(cases[i].name) + ": at " + P2(x - s.startX) + " " + P2(y - s.startY) +
                               " move " + Num(Get(m, var::move));
            if (cases[i].wall) {
                const double before = std::hypot(s.goalX - s.startX, s.goalY - s.startY);
                const double after = std::hypot(s.goalX - x, s.goalY - y);
                line = std::string(cases[i].name) + ": " +
                       (script::Truth(script::BuiltinReal(m, m, builtin::place_meeting, x, y, kLevelObject))
                            ? "in a wall"
                            : "clear of walls") +
                       (before - after > 10 ? " and nearer" : " and stuck") + " move " + Num(Get(m, var::move));
            }
            run.harness.Report(line);
        }
    };
    const std::string got = run.Run(7);
    std::string want;
    for (size_t i = 0; i < cases.size(); ++i) {
        const MarkerCase& k = cases[i];
        const double x = 300, y = 300 + 250 * double(i);
        double gx = 0, gy = 0;  // the goal, from the marker
        if (!std::isnan(k.goalDx) && !k.ownerGone) {
            gx = k.goalDx;
            gy = k.goalDy;
        } else if (!std::isnan(k.newDx)) {
            gx = k.newDx;
            gy = k.newDy;
        } else {
            gx = -x;
            gy = -y;
        }
        const double d = std::hypot(gx, gy), walk = k.move == 1 ? std::min(50.0, d) : 0;
        if (k.wall)
            want += std::string(k.name) + ": clear of walls and nearer move 0\n";
        else
            want += std::string(k.name) + ": at " + P2(gx / d * walk) + " " + P2(gy / d * walk) + " move 0\n";
    }
    EXPECT_EQ(got, want);
}

// Through the jumping enemy's own attack: its marker, made with it, walks 50
// px toward the player it heads for, and the leap ends where the marker stands.
TEST(FoofooTarget, TheJumpingEnemyLeapsWhereItsMarkerWalked) {
    ShotRun run(1);
    auto enemy = std::make_shared<double>(-1);
    run.beforeStep = [&run, enemy](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        Hold(p, {400, 500, kMoveState, 1});
        if (frame == 4) {
            CInstance* e = enemytest::Find(enemytest::Make(c, kLeaper, 200, 500));
            enemytest::HoldStill(e);
            Set(e, var::enemy_dest, p->id);
            Set(e, var::attack_wait, 1);
            Set(e, var::state, game::row::EnemyAttackState);
            *enemy = e->id;
            return;
        }
        CInstance* e = Live(*enemy);
        if (!e || frame < 5) return;
        if (Eq(Get(e, var::attack_now), 1)) {
            CInstance* m = Live(Get(e, var::target));
            run.harness.Report("marker at " + P2(Get(m, var::x) - 200) + " " + P2(Get(m, var::y) - 500) + " move " +
                               Num(Get(m, var::move)) + "; leap to " + P2(Get(e, var::jump_end_x) - 200) + " " +
                               P2(Get(e, var::jump_end_y) - 500));
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(200), "marker at 50.00 0.00 move 0; leap to 50.00 0.00\n");
}

// --- The snowball ------------------------------------------------------------------

// Runs the scenes one after another, three frames each: built and thrown
// before the first, its first move and every test in that step, the report
// before the third. The report places what it finds from where the snowball
// stands after that move (thrown from (150, 150) along `dir`).
inline std::string RunSnowScenes(const std::vector<Scene>& scenes, std::function<double(CInstance*, size_t)> throwIt,
                                 std::function<double(size_t)> dirOf,
                                 std::function<void(Shows&)> after = nullptr) {
    ShotRun run(1);
    run.level.players = 2;
    Names names;
    WatchHits(run, names);
    Shows shows;
    double id = -1;
    const int32_t total = int32_t(scenes.size());
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) controllerstep::Replace("instance_destroy", NotedDestroy, &g_instanceDestroy);
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= total) return;
        const Scene& scene = scenes[size_t(k)];
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        Hold(p, scene.first);
        Hold(q, scene.second);
        if (phase == 0) {
            names.of.clear();
            shows.clear();
            g_broken.clear();
            names.of[p->id] = "the first";
            names.of[q->id] = "the second";
            SetGlobal(var::world_number, 3);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
            run.harness.Report(std::string(scene.name) + ":");
            scene.build(c, names, shows);
            id = throwIt(c, size_t(k));
        } else if (phase == 2) {
            const double dir = dirOf(size_t(k));
            run.harness.Report(std::string("snowball ") + (Live(id) ? "flies on" : "gone") + ";" +
                               Effects("burst", kSnowBurst, 150 + Dx(1.5, dir), 150 + Dy(1.5, dir)));
            if (after) after(shows);
            for (auto& show : shows) run.harness.Report(show());
            Sweep(c, {kSnowball, kSnowBurst, kWall, kProp, kDoor, kStatue, kShield, kBoss, enemytest::kEnemy,
                      staticenemytest::kEnemyStatic, kMarker});
        }
    };
    return run.Run(4 + 3 * total);
}

// An enemy with a hit rectangle 6 px about its origin, as the test wants it.
inline CInstance* Target(CInstance* c, bool popUp, double x, double y, double lives, double invincible,
                         double canTakeDamage) {
    CInstance* e = popUp ? staticenemytest::Find(staticenemytest::Make(c, 0, x, y))
                         : enemytest::Find(enemytest::Make(c, 0, x, y));
    if (!e) return nullptr;
    if (!popUp) enemytest::HoldStill(e);
    for (const VariableRefEntry* v : {&var::x1, &var::y1}) Set(e, *v, -6);
    for (const VariableRefEntry* v : {&var::x2, &var::y2}) Set(e, *v, 6);
    Set(e, var::enemy_lives, lives);
    Set(e, var::invincible, invincible);
    Set(e, var::can_take_damage, canTakeDamage);
    Set(e, var::freeze_time, 0);
    return e;
}

// Walls, shields, breakables and doors end the snowball with a burst at its
// depth and a burst sound; a moving, vulnerable player is hurt; the nearest
// walking enemy that it touches and that can be hurt is frozen for three
// seconds (when it can take damage at all) and hit without damage, a pop-up
// enemy frozen whatever it can take; a boss takes it in with a burst sound
// only. Every test runs whatever an earlier one did: a wall at the end of the
// range bursts twice, a player and an enemy at once are both hit.
TEST(SnowballSpiderBullet, WhatItMeetsEndsItEachItsOwnWay) {
    const std::string burst = "sound snow burst 11 0 -1\n";
    const std::string onWall = "snowball gone; burst at 0.000 0.000 depth -4 speed 0.3 xscale 1\n";
    const std::string hit = "sound snow hit 11 0 -1 shake 0 0\nsnowball gone;\n";
    const Stand there{154, 150, kMoveState, 0};
    auto spider = std::make_shared<double>(-1);
    auto gone = std::make_shared<double>(-1);
    std::vector<Scene> scenes;
    std::vector<Shot> shots;
    auto add = [&](const char* name, std::function<void(CInstance*, Names&, Shows&)> build, Stand first,
                   std::string want, Shot shot = Shot()) {
        scenes.push_back({name, build, first, {}, [want] { return want; }});
        shots.push_back(shot);
    };
    const auto nothing = [](CInstance*, Names&, Shows&) {};
    add("a wall", [](CInstance* c, Names&, Shows&) { Made(c, kWall, 148, 142); }, {}, burst + onWall);
    add("a shield",
        [](CInstance* c, Names&, Shows& shows) {
            const double id = Masked(c, kShield, 148, 142);
            Set(Live(id), var::vibrate_on, 0);
            // The shield turns the mark into its tremble in its own step.
            shows.push_back([id] {
                CInstance* s = Live(id);
                const bool hit = s && (script::Eq(Get(s, var::vibrate_on), 1) || Get(s, var::vibrate) > 0);
                return "shield shakes " + (hit ? std::string("1") : Num(Get(s, var::vibrate_on)));
            });
        },
        {}, burst + onWall + "shield shakes 1\n");
    add("a breakable",
        [](CInstance* c, Names&, Shows& shows) {
            Made(c, kProp, 148, 142);
            shows.push_back([] {
                std::string text = "broken";
                for (double d : g_broken) text += " along " + Num(d);
                return text;
            });
        },
        {}, burst + onWall + "broken along 0\n");
    for (double unhide : {1.0, 0.0})
        add(unhide == 1 ? "a hidden door that may show" : "a hidden door that may not show",
            [unhide](CInstance* c, Names&, Shows& shows) {
                const double id = playertest::MakeDoor(c, 148, 142);
                Set(Live(id), var::mask_index, kSquare);
                Set(Live(id), var::can_unhide, unhide);
                Set(Live(id), var::hidden, 1);
                shows.push_back([id] { return "door hidden " + Num(Get(Live(id), var::hidden)); });
            },
            {}, burst + onWall + (unhide == 1 ? "door hidden 0\n" : "door hidden 1\n"));
    add("a graveyard statue with its ghost",
        [](CInstance* c, Names&, Shows& shows) {
            SetGlobal(var::world_number, 1);
            const double id = Masked(c, kStatue, 148, 142);
            Set(Live(id), var::with_ghost, 1);
            Set(Live(id), var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(Live(id), var::ghost_away, 0);
            Set(Live(id), var::release_ghost, 0);
            shows.push_back([id] { return "ghost released " + Num(Get(Live(id), var::release_ghost)); });
        },
        {}, burst + onWall + "ghost released 0\n");
    add("a moving player", nothing, there,
        "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=180 by=-1 name=\" \" sprite=-1 enemy=-1\n"
        "sound snow hit 11 0 -1 shake 3 0.2\nsnowball gone;\n");
    for (double state : {290.0, 291.0, 292.0, 293.0})
        add("a player in state 290 to 293", nothing, {154, 150, state, 0}, "snowball flies on;\n");
    add("an invincible player", nothing, {154, 150, kMoveState, 1}, "snowball flies on;\n");
    Shot unset;
    unset.written = false;
    add("a snowball its creator set nothing on", nothing, there,
        "HitPlayer target=the first damage=0 knockoff=0 fade=0 dir=180 by=-1 name=\" \" sprite=-1 enemy=-1\n"
        "sound snow hit 11 0 -1 shake 3 0.2\nsnowball gone;\n", unset);
    Shot bySpider;
    bySpider.owner = -2;
    add("a snowball of a living spider",
        [spider](CInstance* c, Names& names, Shows&) {
            CInstance* e = enemytest::Find(enemytest::Make(c, 22, 400, 400));
            enemytest::HoldStill(e);
            script::Value name("spider name");
            script::Write(e, var::show_name.slot, *name);
            Set(e, var::show_sprite, game::sprite::s_artefact_dust_outline);
            *spider = e->id;
            names.of[e->id] = "the spider";
        },
        there,
        "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=180 by=the spider name=\"spider name\""
        " sprite=4343 enemy=the spider\nsound snow hit 11 0 -1 shake 3 "
        "0.2\nsnowball gone;\n",
        bySpider);
    Shot byGone;
    byGone.owner = -3;
    add("a snowball of a spider that is gone",
        [gone](CInstance* c, Names& names, Shows&) {
            *gone = GoneInstance(c);
            names.of[int32_t(*gone)] = "the gone spider";
        },
        there,
        "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=180 by=the gone spider name=\" \""
        " sprite=-1 enemy=the gone spider\nsound snow hit 11 0 -1 shake 3 "
        "0.2\nsnowball gone;\n",
        byGone);
    auto enemy = [](bool popUp, double lives, double invincible, double canTakeDamage) {
        return [=](CInstance* c, Names& names, Shows&) {
            if (CInstance* e = Target(c, popUp, 154, 150, lives, invincible, canTakeDamage))
                names.of[e->id] = popUp ? "the pop-up" : "the enemy";
        };
    };
    add("an enemy that can take damage", enemy(false, 3, 0, 1), {},
        "HitEnemy target=the enemy damage=0 knockoff=2 fade=0.15 dir=180"
        " alarm=0 by=-1 freeze 180 as the enemy\n" + hit);
    add("an enemy that cannot take damage", enemy(false, 3, 0, 0), {},
        "HitEnemy target=the enemy damage=0 knockoff=2 fade=0.15 dir=180 alarm=0 by=-1 freeze 0 as the enemy\n" + hit);
    add("an enemy out of lives", enemy(false, 0, 0, 1), {}, "snowball flies on;\n");
    add("an invincible enemy", enemy(false, 3, 1, 1), {}, "snowball flies on;\n");
    add("an invincible enemy nearest, another beyond",
        [](CInstance* c, Names&, Shows&) {
            Target(c, false, 152, 150, 3, 1, 1);
            Target(c, false, 156, 150, 3, 0, 1);
        },
        {}, "snowball flies on;\n");
    add("a pop-up enemy that cannot take damage", enemy(true, 3, 0, 0), {},
        "HitStaticEnemy target=the pop-up damage=0 splat=1 dir=180 alarm=0 by=-1 freeze 180 as the pop-up\n" + hit);
    add("an invincible pop-up enemy", enemy(true, 3, 1, 1), {}, "snowball flies on;\n");
    add("a boss", [](CInstance* c, Names&, Shows&) { Masked(c, kBoss, 148, 142); }, {},
        burst + "snowball gone;\n");
    add("a wall at the end of its range",
        [](CInstance* c, Names&, Shows&) { Made(c, kWall, 148, 142); }, {},
        burst + burst + "snowball gone; burst at 0.000 0.000 depth -4 speed 0.3 xscale 1 burst at 0.000 0.000 "
                        "depth -4 speed 0.3 xscale 1\n");
    add("a wall and a moving player at once", [](CInstance* c, Names&, Shows&) { Made(c, kWall, 148, 142); }, there,
        burst + "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=180 by=-1 name=\" \" sprite=-1"
                " enemy=-1\nsound snow hit 11 0 -1 shake 3 0.2\nsnowball gone; "
                "burst at 0.000 0.000 depth -4 speed 0.3 xscale 1\n");
    add("a moving player and an enemy at once", enemy(false, 3, 0, 1), there,
        "HitPlayer target=the first damage=2 knockoff=2 fade=0.15 dir=180 by=-1 name=\" \" sprite=-1 enemy=-1\n"
        "sound snow hit 11 0 -1 shake 3 0.2\nHitEnemy target=the enemy damage=0 knockoff=2 "
        "fade=0.15 dir=180 alarm=0 by=-1 freeze 180 as the enemy\n"
        "sound snow hit 11 0 -1 shake 3 0.2\nsnowball gone;\n");
    Shot leftwards;
    leftwards.dir = 200;
    add("an enemy behind a leftward throw",
        [](CInstance* c, Names& names, Shows&) {
            if (CInstance* e = Target(c, false, 146, 151, 3, 0, 1)) names.of[e->id] = "the enemy";
        },
        {},
        "HitEnemy target=the enemy damage=0 knockoff=2 fade=0.15 dir=380 alarm=0 by=-1 freeze 180 as the enemy\n"
        "sound snow hit 11 0 -1 shake 0 0\nsnowball "
        "gone;\n",
        leftwards);
    size_t rangeEnd = 0;
    while (rangeEnd < scenes.size() && std::string(scenes[rangeEnd].name) != "a wall at the end of its range")
        ++rangeEnd;
    const std::string got = RunSnowScenes(
        scenes,
        [shots, spider, gone, rangeEnd](CInstance* c, size_t k) {
            Shot s = shots[k];
            if (s.owner == -2) s.owner = *spider;
            if (s.owner == -3) s.owner = *gone;
            const double id = Fire(c, kSnowball, 150, 150, s);
            // Thrown from far back: its first move ends the range.
            if (k == rangeEnd) Set(Live(id), var::start_x, 150 - 200);
            return id;
        },
        [shots](size_t k) { return shots[k].written ? shots[k].dir : 0; });
    std::string want;
    for (const Scene& s : scenes) want += std::string(s.name) + ":\n" + s.want();
    EXPECT_EQ(got, want);
}

// Of two players on the spot only the one the query finds is tested, as
// for the frog's spit: hurt when it moves; otherwise neither is and the
// snowball flies on.
TEST(SnowballSpiderBullet, OfTwoOverlappingPlayersOnlyTheOneFoundIsTested) {
    const Stand moving{154, 150, kMoveState, 0}, hit{154, 150, 291, 0};
    const std::vector<Scene> scenes = {
        {"the first moves", [](CInstance*, Names&, Shows&) {}, moving, hit, nullptr},
        {"the second moves", [](CInstance*, Names&, Shows&) {}, hit, moving, nullptr},
    };
    auto found = std::make_shared<std::string>();
    const std::string got = RunSnowScenes(
        scenes,
        [found](CInstance* c, size_t) {
            const double id = Fire(c, kSnowball, 150, 150, Shot());
            CInstance* s = Live(id);
            const double who = script::BuiltinReal(s, s, builtin::instance_place, 151.5, 150, game::object::o_Player);
            *found = who == Get(controllerstep::Controller(), var::player0_id) ? "the first" : "the second";
            return id;
        },
        [](size_t) { return 0.0; },
        [found](Shows& shows) {
            const std::string who = *found;
            shows.push_back([who] { return "found " + who; });
        });
    std::string want;
    for (size_t k = 0; k < 2; ++k) {
        const std::string mover = k == 0 ? "the first" : "the second", other = k == 0 ? "the second" : "the first";
        const bool moverFound = got.find(std::string(scenes[k].name) + ":\nHitPlayer") != std::string::npos;
        want += std::string(scenes[k].name) + ":\n";
        if (moverFound)
            want += "HitPlayer target=" + mover + " damage=2 knockoff=2 fade=0.15 dir=180 by=-1 name=\" \""
                                                  " sprite=-1 enemy=-1\nsound snow hit 11 0 -1 shake 3 0.2\nsnowball "
                    "gone;\nfound " + mover + "\n";
        else
            want += "snowball flies on;\nfound " + other + "\n";
    }
    EXPECT_EQ(got, want);
    EXPECT_NE(got.find("HitPlayer"), std::string::npos) << got;
    EXPECT_NE(got.find("flies on"), std::string::npos) << got;
}

// The range is drawn once a snowball, 80 to 120 px, and tested after the
// move: the snowball ends in the step whose move takes it that far from
// where it was thrown, with a burst where it is and a burst sound, at every
// frame-time factor.
TEST(SnowballSpiderBullet, EndsWhereItsRangeRunsOut) {
    for (double dtr : {0.5, 1.0, 2.0, 3.0}) {
        ShotRun run(dtr);
        run.harness.SetSeed(9);
        Names names;
        WatchHits(run, names);
        const std::vector<double> dirs = {0, 60, 135, 250, 359};
        struct Seen {
            double id = -1, range = 0, x = 0, y = 0, depth = 0;
            int32_t moves = 0;
            bool done = false;
            std::string fault;
        };
        auto seen = std::make_shared<std::vector<Seen>>(dirs.size());
        run.beforeStep = [&run, seen, dirs, dtr](int32_t frame, CInstance* c) {
            if (frame == 4) {
                for (size_t i = 0; i < dirs.size(); ++i) {
                    Seen& s = (*seen)[i];
                    Shot shot;
                    shot.dir = dirs[i];
                    s.x = 300 + 300 * double(i);
                    s.y = 400;
                    s.id = Fire(c, kSnowball, s.x, s.y, shot);
                    s.range = Get(Live(s.id), var::dist_max);
                }
                return;
            }
            if (frame < 5) return;
            for (size_t i = 0; i < dirs.size(); ++i) {
                Seen& s = (*seen)[i];
                if (s.done) continue;
                CInstance* b = Live(s.id);
                const double step = 1.5 * dtr;
                const double x = s.x + Dx(step, dirs[i]), y = s.y + Dy(step, dirs[i]);
                ++s.moves;
                const double flown = std::hypot(x - (300 + 300 * double(i)), y - 400);
                const bool ends = flown - s.range > -1e-5;
                if (b) {
                    if (ends) s.fault = "still there at " + Num(flown);
                    if (!Near(Get(b, var::x), x) || !Near(Get(b, var::y), y)) s.fault = "off its line";
                    if (!DepthIs(Get(b, var::depth), -s.y - 4)) s.fault = "depth " + Num(Get(b, var::depth));
                    s.x = Get(b, var::x);
                    s.y = Get(b, var::y);
                    continue;
                }
                s.done = true;
                if (!ends) s.fault = "gone at " + Num(flown);
                int32_t bursts = 0;
                for (const gameharness::InstanceRecord& r : run.harness.created) {
                    if (r.object != kSnowBurst || r.frame != frame - 1) continue;
                    CInstance* e = Live(r.id);
                    if (!e || !Near(Get(e, var::x), x) || !Near(Get(e, var::y), y) ||
                        !DepthIs(Get(e, var::depth), -s.y - 4) || !Eq(Get(e, var::delta_image_speed), 0.3))
                        continue;
                    ++bursts;
                }
                run.harness.Report("dir " + Num(dirs[i]) + ": range " +
                                   (s.range >= 80 && s.range <= 120 ? "in bounds" : Num(s.range)) + " " +
                                   (s.fault.empty() ? "ends at its range" : s.fault) + " bursts " +
                                   std::to_string(bursts));
            }
        };
        std::string want;
        for (size_t i = 0; i < dirs.size(); ++i) want += "sound snow burst 11 0 -1\n";
        std::string got = run.Run(4 + int32_t(120 / (1.5 * dtr)) + 4), sounds, rest, line;
        for (char ch : got) {
            line += ch;
            if (ch != '\n') continue;
            (line.rfind("sound", 0) == 0 ? sounds : rest) += line;
            line.clear();
        }
        std::string lines;
        for (double d : dirs) lines += "dir " + Num(d) + ": range in bounds ends at its range bursts 1\n";
        EXPECT_EQ(sounds, want) << "dtr " << dtr;
        // Lines in the order the snowballs end: sorted by direction for the comparison.
        std::vector<std::string> byDir;
        std::string l;
        for (char ch : rest) {
            l += ch;
            if (ch != '\n') continue;
            byDir.push_back(l);
            l.clear();
        }
        std::sort(byDir.begin(), byDir.end());
        std::vector<std::string> wanted;
        for (double d : dirs) wanted.push_back("dir " + Num(d) + ": range in bounds ends at its range bursts 1\n");
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(byDir, wanted) << "dtr " << dtr;
    }
}

// Through the spider's own death: the end of its burst throws six snowballs
// 60 degrees apart with its damage and knockback, each flying its own way at
// 1.5 a step past the dying spider (out of lives, so not frozen) to the end
// of its range, where it bursts.
TEST(SnowballSpiderBullet, TheSpidersDeathThrowsSixThatBurstAtTheirRange) {
    ShotRun run(1);
    struct Seen {
        double spider = -1;
        std::vector<double> balls, ranges, dirs;
        int32_t bursts = 0, hits = 0;
    };
    auto seen = std::make_shared<Seen>();
    run.harness.WatchScript(game::row::HitEnemy, [seen](CInstance*, CInstance*, int, ScriptValue**) { ++seen->hits; });
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        Seen& s = *seen;
        if (frame == 4) {
            CInstance* e = enemytest::Find(enemytest::Make(c, 22, 300, 300));
            enemytest::HoldStill(e);
            s.spider = e->id;
            // Dying, at the end of its burst.
            Set(e, var::enemy_lives, 0);
            Set(e, var::state, game::row::EnemyDieState);
            Set(e, var::sprite_index, game::sprite::s_dungeon_walker_burst);
            script::ScriptReal(e, e, game::row::EnemyEnd);
            CInstance* spider = Live(s.spider);
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                CInstance* b = r.object == kSnowball ? Live(r.id) : nullptr;
                if (!b) continue;
                const bool spiders = spider && Eq(Get(b, var::owner), s.spider) &&
                                     Get(b, var::bullet_damage) == Get(spider, var::enemy_damage) &&
                                     Get(b, var::bullet_hit_knockoff) == Get(spider, var::enemy_knockoff);
                if (!spiders) run.harness.Report("a snowball not the spider's");
                s.balls.push_back(r.id);
                s.ranges.push_back(Get(b, var::dist_max));
                s.dirs.push_back(Get(b, var::dir));
            }
            std::string apart = "thrown " + std::to_string(s.balls.size());
            for (size_t i = 1; i < s.dirs.size(); ++i) apart += " +" + Num(s.dirs[i] - s.dirs[i - 1]);
            run.harness.Report(apart);
            return;
        }
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == kSnowBurst && r.frame == frame - 1) ++s.bursts;
        if (frame != 90) return;
        int32_t flying = 0;
        for (double id : s.balls) flying += Live(id) ? 1 : 0;
        run.harness.Report("flying " + std::to_string(flying) + " bursts " + std::to_string(s.bursts) + " hits " +
                           std::to_string(s.hits));
    };
    EXPECT_EQ(run.Run(92), "thrown 6 +60 +60 +60 +60 +60\nflying 0 bursts 6 hits 0\n");
}

// --- Pauses ------------------------------------------------------------------------

// What each object shows between two frames, for the pause test.
inline std::string Shown(double spit, double snowball, double print, double marker, double burst) {
    std::string text;
    if (CInstance* s = Live(spit))
        text += " spit " + P3(Get(s, var::x)) + " " + P3(Get(s, var::y)) + " " + Num(Get(s, var::spd_y)) + " " +
                Num(Get(s, var::dir)) + " frame " + Num(std::floor(Get(s, var::image_index)));
    else
        text += " no spit";
    if (CInstance* b = Live(snowball))
        text += " snowball " + P3(Get(b, var::x)) + " " + P3(Get(b, var::y));
    else
        text += " no snowball";
    if (CInstance* p = Live(print))
        text += " print " + Num(Get(p, var::image_alpha)) + " " + Num(Get(p, var::can_disappear));
    else
        text += " no print";
    if (CInstance* m = Live(marker))
        text += " marker " + P3(Get(m, var::x)) + " " + P3(Get(m, var::y)) + " " + Num(Get(m, var::move));
    if (CInstance* e = Live(burst))
        text += " burst frame " + Num(std::floor(Get(e, var::image_index)));
    else
        text += " no burst";
    return text;
}

// While the game is paused nothing of these moves on: the spit in flight,
// the snowball, a print's wait and fade, the marker asked to walk (it walks
// in the first step after), a burst's animation. Each picks up where it stood,
// so its steps are those of a run without the pause.
TEST(EnemyProjectilesFrog, APauseHoldsEachWhereItStands) {
    constexpr int32_t kPauseFrom = 8, kPauseFrames = 12, kSteps = 60;
    auto history = [](bool pause) {
        ShotRun run(1);
        run.harness.SetSeed(21);
        struct Seen {
            double spit = -1, snowball = -1, print = -1, marker = -1, burst = -1;
            std::string last, steps, fault;
            int32_t count = 0;
        };
        auto seen = std::make_shared<Seen>();
        run.beforeStep = [&run, seen, pause](int32_t frame, CInstance* c) {
            Seen& s = *seen;
            const auto paused = [pause](int32_t f) {
                return pause && f >= kPauseFrom && f < kPauseFrom + kPauseFrames;
            };
            if (frame == 4) {
                Shot shot;
                shot.dir = 30;
                s.spit = Fire(c, kSpit, 300, 300, shot);
                shot.dir = 90;
                s.snowball = Fire(c, kSnowball, 500, 300, shot);
                Set(Live(s.snowball), var::dist_max, 400);
                s.print = Made(c, kPrint, 700, 300);
                Set(Live(s.print), var::delta_alarm, 20, 0);
                CInstance* e = enemytest::Find(enemytest::Make(c, kLeaper, 800, 300));
                enemytest::HoldStill(e);
                Set(e, var::enemy_dest, -1);
                s.marker = Get(e, var::target);
                Set(Live(s.marker), var::x, 900);
                Set(Live(s.marker), var::y, 300);
                Set(Live(s.marker), var::new_x, 900);
                Set(Live(s.marker), var::new_y, 400);
                Set(Live(s.marker), var::direction, 270);  // facing its goal: a straight walk
                s.burst = Made(c, kSnowBurst, 1000, 300);
                Set(Live(s.burst), var::delta_image_speed, 0.05);
            }
            // Asked to walk in the frame the pause begins.
            if (frame == kPauseFrom) Set(Live(s.marker), var::move, 1);
            if (frame > 4) {
                const std::string now = Shown(s.spit, s.snowball, s.print, s.marker, s.burst);
                if (paused(frame - 1)) {
                    if (now != s.last) s.fault += " moved on in frame " + std::to_string(frame - 1) + ":" + now;
                } else if (s.count < kSteps) {
                    s.steps += now + "\n";
                    ++s.count;
                }
                s.last = now;
                if (s.count == kSteps && s.fault.empty()) s.fault = "none";
                if (s.count == kSteps) {
                    run.harness.Report(s.steps + "faults " + s.fault);
                    s.count = kSteps + 1;
                }
            }
            SetGlobal(var::paused, paused(frame) ? 1 : 0);
        };
        return run.Run(4 + kSteps + kPauseFrames + 4);
    };
    const std::string still = history(false), paused = history(true);
    EXPECT_EQ(paused, still);
    EXPECT_NE(still.find("faults none"), std::string::npos) << still;
    // The marker walked once, 50 px down.
    EXPECT_NE(still.find("marker 900.000 350.000 0"), std::string::npos) << still;
    EXPECT_NE(still.find("print 1 1"), std::string::npos) << still;
}

}  // namespace enemy_projectiles_frog
