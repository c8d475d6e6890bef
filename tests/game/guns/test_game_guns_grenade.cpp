// Bullets: the grenade launcher's grenade. Its Create and hidden shadow, its
// first step, its bounces off wall blocks, the path it counts, its slowing,
// stop and fuse, what sets it off and what does not, the blast and the ring
// that hurts, the tournament, a lost shadow, the pause, the frame time, and a
// real player's shots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_grenade {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = framebullet::object;
using framebullet::Fields;
using framebullet::Made;
using bullettest::Find;
using namespace framebullet::shorthand;

constexpr int32_t kGrenade = game::object::o_bullet_granade_launcher;
constexpr int32_t kShadow = game::object::o_bullet_granade_launcher_shadow;
constexpr int32_t kEnemy = enemytest::kEnemy;
constexpr int32_t kFire = game::object::o_explosion_fire;         // the mark's flames
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr double kBounceSound = game::sound::snd_granade_launcher_wall,
                 kBlastSound = game::sound::snd_pinky_bullet_blast, kFuseSound = game::sound::snd_granade_launcher_stop;
constexpr double kLauncher = 19;       // the weapon's id
constexpr double kMoveStateRow = game::row::PlayerMoveState;

inline double Direction(double x1, double y1, double x2, double y2) {
    const double d = std::atan2(-(y2 - y1), x2 - x1) * 180.0 / M_PI;
    return d < 0 ? d + 360 : d;
}
// Two directions alike to a thousandth of a degree (the runtime's are single
// precision), whatever turns lie between them.
inline bool SameWay(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)) < 1e-3; }
using gametest::YesNo;

// A launcher's shot with values told apart: the blast radius in the spread,
// the damage to enemies and to players, the knock-back and its fade.
inline bullettest::Gun Launcher(double speed, double dir, double distance) {
    return {.speed = speed,
            .dir = dir,
            .distance = distance,
            .spread = 35,
            .knockoff = 2.5,
            .knockoffFade = 0.2,
            .hitpointsStatic = 2,
            .hitpoints = 3,
            .sound = -1,
            .environmentSound = kBounceSound};
}

inline bool Meets(CInstance* b, double x, double y, double what) {
    return script::Truth(script::BuiltinReal(b, b, builtin::place_meeting, x, y, what));
}

// A level where grenades are fired as the player's firing code fires them,
// from inside the shooter's Step, so that the frame's End Step gives them
// their own animation speed before any animation runs. Watches tell, as they
// happen, every wall contact's sound (with the puffs made and the leg
// closed), the stop's fuse sound, the blast's sound (with all the blast made)
// and every hit the blast's ring deals.
struct Range : framebullet::BulletRun<game::event::o_bullet_granade_launcher_Step_0> {
    framebullet::Names names;
    struct Shot {
        double x, y;
        bullettest::Gun gun;
        std::function<void(double id)> fired;
        double spin = 0;  // not 0: the Create's two spin draws forced to its sign and size
    };
    std::vector<Shot> shots;
    size_t stepStart = 0;  // the creations before the running grenade step
    int32_t bounces = 0, fuses = 0, blasts = 0;
    bool tellBounces = true;
    bool shortBlasts = false;  // a blast told by its place alone
    bool exactPuffs = false;   // the puffs' number told as it is (for forced draws)
    bool tellPlaces = true;    // where the grenade was, in the lines

    Range() {
        harness.WatchEvent(game::event::o_Player_Step_0, [this](CInstance* self, CInstance*) {
            if (self != PlayerIn(0) || shots.empty()) return;
            std::vector<Shot> now;
            now.swap(shots);
            for (Shot& s : now) {
                if (s.spin != 0) {
                    framebullet::ForceDraws({framebullet::kChoose, framebullet::kIrandomRange});
                    framebullet::g_draws.forced = {s.spin < 0 ? -1.0 : 1.0, std::fabs(s.spin)};
                }
                const double id = bullettest::Fire(self, kGrenade, s.x, s.y, s.gun);
                if (s.spin != 0) framebullet::UnforceDraws();
                if (s.fired) s.fired(id);
            }
        });
        harness.WatchEvent(game::event::o_bullet_granade_launcher_Step_0,
                           [this](CInstance*, CInstance*) { stepStart = harness.created.size(); });
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** a) {
            if (argc < 1 || !self || self->objectIndex != kGrenade) return;
            const double s = ScriptValue_ToReal(*a[0]);
            const std::string how = argc == 4 && ScriptValue_ToReal(*a[1]) == 12 && ScriptValue_ToReal(*a[2]) == 0 &&
                                            ScriptValue_ToReal(*a[3]) == -1
                                        ? ""
                                        : " (not once at priority 12 with its own pitch)";
            if (s == kBounceSound) {
                ++bounces;
                if (tellBounces) harness.Report(Bounce(self) + how);
            } else if (s == kFuseSound) {
                ++fuses;
                harness.Report(Fuse(self) + how);
            } else if (s == kBlastSound) {
                ++blasts;
                harness.Report(Blast(self) + how);
            } else {
                harness.Report("sound=" + N(s));
            }
        });
        WatchRing();
    }
    void FireNext(double x, double y, const bullettest::Gun& g, std::function<void(double)> fired = {},
                  double spin = 0) {
        shots.push_back({x, y, g, std::move(fired), spin});
    }

    // What the running grenade step made of `object` so far.
    std::vector<CInstance*> MadeNow(int32_t object) const {
        std::vector<CInstance*> made;
        for (size_t k = stepStart; k < harness.created.size(); ++k)
            if (harness.created[k].object == object)
                if (CInstance* i = InstanceHash::Find(harness.created[k].id)) made.push_back(i);
        return made;
    }
    // The puffs of `object` the step made at the grenade, each sent off at
    // 0.3 to 0.6: their number, or, from the engine's draws, whether it is
    // lo to hi.
    std::string Puffs(CInstance* b, int32_t object, int32_t lo, int32_t hi) const {
        const std::vector<CInstance*> puffs = MadeNow(object);
        bool ok = true;
        for (CInstance* p : puffs) {
            const double spd = Get(p, var::smoke_spd);
            ok = ok && Get(p, var::x) == Get(b, var::x) && Get(p, var::y) == Get(b, var::y) && spd >= 0.3 && spd < 0.6;
        }
        const int32_t n = int32_t(puffs.size());
        const std::string count =
            exactPuffs || n < lo || n > hi ? std::to_string(n) : std::to_string(lo) + "-" + std::to_string(hi);
        return count + (ok ? " at it at 0.3-0.6" : " NOT all at it at 0.3-0.6");
    }
    std::string At(CInstance* b) const {
        return tellPlaces ? " at " + Moved(Get(b, var::x)) + " " + Moved(Get(b, var::y)) : "";
    }
    std::string Bounce(CInstance* b) const {
        return "contact" + At(b) + ": small smokes " + Puffs(b, object::kSmokeSmall, 2, 3) + ", dist_bounce " +
               Moved(Get(b, var::dist_bounce)) + ", leg from here " +
               YesNo(Get(b, var::dist_start_x) == Get(b, var::x) && Get(b, var::dist_start_y) == Get(b, var::y));
    }
    std::string Fuse(CInstance* b) const {
        return "fuse lit" + At(b) + ": " +
               Fields(b, {&var::bullet_speed, &var::image_index, &var::delta_image_speed, &var::start_tick}) +
               ", shadow frame " + V(Get(b, var::shadow), var::image_index);
    }
    std::string Blast(CInstance* b) const {
        const double x = Get(b, var::x), y = Get(b, var::y);
        if (shortBlasts) return "blast" + At(b);
        std::string text = "blast" + At(b) + ": smokes " + Puffs(b, object::kSmoke, 5, 7);
        // Depths are whole numbers.
        for (CInstance* big : MadeNow(object::kExplosionBig))
            text += std::fabs(Get(big, var::depth) - (-y - 4)) < 1 ? ", big at depth -y-4"
                                                                   : ", big at depth " + V(big, var::depth);
        for (CInstance* ring : MadeNow(object::kExplosionRing))
            text += ", ring at depth " + V(ring, var::depth) + " size=" + V(ring, var::circle_size_start) +
                    " attacker=" + names(Get(ring, var::attacker_id)) + " " +
                    Fields(ring, {&var::no_attacker, &var::bomb_damage, &var::bomb_damage_p, &var::bomb_knockoff,
                                  &var::bomb_knockoff_fade});
        for (CInstance* mark : MadeNow(object::kExplosionMark)) text += ", mark at depth " + V(mark, var::depth);
        bool placed = true;
        for (int32_t object : {object::kExplosionBig, object::kExplosionRing, object::kExplosionMark})
            for (CInstance* i : MadeNow(object)) placed = placed && Get(i, var::x) == x && Get(i, var::y) == y;
        return text + (placed ? "" : " (NOT all at it)") + ", shake " + N(GetGlobal(var::ss_amp)) + " " +
               N(GetGlobal(var::ss_f));
    }
    // The ring's hits (self the target, other the ring), their direction as
    // "toward the blast" when it lies within 30 degrees of it.
    void WatchRing() {
        auto arg = [](int argc, ScriptValue** a, int k) { return k < argc ? ScriptValue_ToReal(*a[k]) : NAN; };
        auto toward = [](CInstance* target, CInstance* ring, double dir, double most) {
            if (!target || !ring) return std::string("?");
            const double d = Direction(Get(target, var::x), Get(target, var::y), Get(ring, var::x), Get(ring, var::y));
            return std::fabs(std::remainder(dir - d, 360.0)) <= most + 1e-3 ? std::string("toward the blast")
                                                                            : "off by " + N(dir - d);
        };
        harness.WatchScript(
            game::row::HitEnemy, [this, arg, toward](CInstance* s, CInstance* o, int n, ScriptValue** a) {
                harness.Report("HitEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) + " knockoff=" +
                               N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " dir=" + toward(s, o, arg(n, a, 4), 30) +
                               " alarm=" + N(arg(n, a, 5)) + " by=" + names(arg(n, a, 6)));
            });
        harness.WatchScript(game::row::HitStaticEnemy,
                            [this, arg, toward](CInstance* s, CInstance* o, int n, ScriptValue** a) {
                                harness.Report("HitStaticEnemy target=" + names(arg(n, a, 0)) +
                                               " damage=" + N(arg(n, a, 1)) + " splat=" + N(arg(n, a, 2)) +
                                               " dir=" + toward(s, o, arg(n, a, 3), 30) + " by=" + names(arg(n, a, 5)));
                            });
        harness.WatchScript(game::row::HitBoss, [this, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
            harness.Report("HitBoss target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " by=" + names(arg(n, a, 2)));
        });
        harness.WatchScript(
            game::row::HitPlayer, [this, arg, toward](CInstance* s, CInstance* o, int n, ScriptValue** a) {
                harness.Report("HitPlayer target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                               " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) +
                               " dir=" + toward(s, o, arg(n, a, 4), 40) + " by=" + names(arg(n, a, 5)));
            });
    }
    // Everything a case leaves behind goes.
    void Clear(CInstance* c) {
        framebullet::Sweep(c, {kGrenade, kShadow, kEnemy, object::kEnemyStatic, object::kBoss, object::kDoor,
                                object::kWall, object::kProp, object::kSmoke, object::kSmokeSmall,
                                object::kExplosionBig, object::kExplosionRing, object::kExplosionMark, kFire});
    }
};

// A grenade as the report tells it between frames.
inline std::string Grenade(double id) {
    CInstance* b = Find(id);
    if (!b) return "gone";
    return "at " + Moved(Get(b, var::x)) + " " + Moved(Get(b, var::y)) + " " +
           Fields(b, {&var::bullet_speed, &var::bullet_dir, &var::distance, &var::take_hit});
}

// ---------------------------------------------------------------------------
// Create

// A new grenade has the frame's defaults with its own in their places, is
// hidden, and has made its shadow at its place at depth 0, hidden, on frame 0
// and not animating. Its spin is a whole 2 to 5 degrees a step either way:
// the sign drawn first, then the size; the engine's own draws give all eight.
TEST(BulletsGrenade, ItsCreateHidesItAndAHiddenShadowAndDrawsItsSpinsSignFirst) {
    Range run;
    run.setUp = [&](int32_t, CInstance* c) {
        framebullet::ForceDraws({framebullet::kChoose, framebullet::kIrandomRange});
        framebullet::g_draws.forced = {-1, 4};
        const double id = Made(c, kGrenade, 120, 80, 7);
        const std::string calls = framebullet::g_draws.Calls();
        framebullet::UnforceDraws();
        CInstance* b = Find(id);
        run.harness.Report("draws " + calls);
        // The shot's defaults over two lines, then the grenade's own with the range's start.
        const std::span<const VariableRefEntry* const> shot(framebullet::kShotDefaults);
        run.harness.Report(Fields(b, shot.first(12)));
        run.harness.Report(Fields(b, shot.subspan(12)) + " " +
                           Fields(b, {&var::angle_gap, &var::angle_half, &var::half_dir, &var::distance,
                                      &var::dist_start_x, &var::dist_start_y, &var::dist_bounce, &var::hit_once}));
        run.harness.Report(Fields(b, {&var::visible, &var::rot_spd, &var::start_tick, &var::end_tick,
                                      &var::delta_image_speed, &var::take_hit, &var::coll_obj, &var::depth}));
        CInstance* s = Find(Get(b, var::shadow));
        run.harness.Report(
            std::string("shadow ") + (s && s->objectIndex == kShadow ? "made" : "missing") + " " +
            Fields(s, {&var::x, &var::y, &var::depth, &var::visible, &var::delta_image_speed, &var::image_index}));
        std::set<double> spins;
        bool whole = true;
        for (int32_t k = 0; k < 200; ++k) {
            const double spin = Get(Find(Made(c, kGrenade, 120, 80)), var::rot_spd);
            whole = whole && spin == std::floor(spin);
            spins.insert(spin);
        }
        std::string seen;
        for (double spin : spins) seen += " " + N(spin);
        run.harness.Report("engine's spins, whole " + YesNo(whole) + ":" + seen);
        run.Clear(c);
    };
    EXPECT_EQ(run.Run(4),
              "draws [choose -1 1][irandom_range 2 5]\n"
              "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
              "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
              "bullet_hitpoints_static=0\n"
              "bullet_sound=-1 bullet_environment_sound=-1 first_time=1 angle_gap=0 angle_half=0 half_dir=0 "
              "distance=0 dist_start_x=120 dist_start_y=80 dist_bounce=0 hit_once=0\n"
              "visible=0 rot_spd=-4 start_tick=0 end_tick=0 delta_image_speed=0 take_hit=0 coll_obj=unset depth=7\n"
              "shadow made x=120 y=80 depth=0 visible=0 delta_image_speed=0 image_index=0\n"
              "engine's spins, whole yes: -5 -4 -3 -2 2 3 4 5\n");
}

// ---------------------------------------------------------------------------
// First step

// What each breakable destroyed since the props' ends were last cleared
// carried as it went: whither it breaks and for whom.
inline std::vector<std::string> Broken(double shooter) {
    std::vector<std::string> lines;
    for (const framebullet::PropEnd& e : framebullet::g_props.ends)
        lines.push_back("broken toward " + N(e.dir) + " by " + (e.player == shooter ? "the shooter" : "another"));
    return lines;
}

// Its first step takes its start where it is, shows it and its shadow, sorts
// it by its y and aims its picture; it neither moves nor makes a sound. Fired
// inside a wall block it turns to fly from the block's centre (its origin
// + 8, 8) toward itself; inside a breakable it turns so too and breaks it,
// toward where it was fired, for its shooter. The next step it flies.
TEST(BulletsGrenade, ItsFirstStepShowsItWithItsShadowInPlaceAndTurnsItOutOfAWall) {
    struct Case {
        const char* name;
        int32_t block;  // -1 none
        double dx, dy;  // the grenade from the block's origin
    };
    const Case cases[] = {
        {"free", -1, 0, 0}, {"in a wall", object::kWall, 3, 5}, {"in a breakable", object::kProp, 2, 4}};
    Range run;
    std::vector<double> ids(std::size(cases), -1);
    std::vector<double> expected(std::size(cases), 30);
    std::vector<std::pair<double, double>> at(std::size(cases));
    int32_t fired = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        framebullet::NotePropEnds();
        for (size_t k = 0; k < std::size(cases); ++k) {
            double ox = 60 + 80 * double(k), oy = 120;
            if (cases[k].block >= 0) {
                // Its own Create may settle it elsewhere: the turn is from where it stands.
                CInstance* w = Find(Made(c, cases[k].block, ox, oy));
                ox = Get(w, var::x);
                oy = Get(w, var::y);
            }
            at[k] = {ox + cases[k].dx, oy + cases[k].dy};
            if (cases[k].block >= 0) expected[k] = Direction(ox + 8, oy + 8, at[k].first, at[k].second);
            run.FireNext(at[k].first, at[k].second, Launcher(3, 30, 200), [&ids, k](double id) { ids[k] = id; });
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* b0 = Find(ids[0]);
        if (fired < 0 && b0 && script::Eq(Get(b0, var::first_time), 0)) {
            fired = frame;
            for (size_t k = 0; k < std::size(cases); ++k) {
                CInstance* b = Find(ids[k]);
                const double y = at[k].second;
                CInstance* s = b ? Find(Get(b, var::shadow)) : nullptr;
                run.harness.Report(std::string(cases[k].name) + ": in place " +
                                   YesNo(b && Get(b, var::x) == at[k].first && Get(b, var::y) == y &&
                                         Get(b, var::dist_start_x) == at[k].first && Get(b, var::dist_start_y) == y) +
                                   ", turned as expected " + YesNo(b && SameWay(Get(b, var::bullet_dir), expected[k])) +
                                   ", picture at dir+180 " +
                                   YesNo(b && SameWay(Get(b, var::image_angle), Get(b, var::bullet_dir) + 180)) +
                                   ", depth -y-" + N(b ? -Get(b, var::depth) - y : NAN) + ", visible " +
                                   V(b, var::visible) + ", shadow visible " + V(s, var::visible) + " at it " +
                                   YesNo(s && Get(s, var::x) == at[k].first && Get(s, var::y) == y));
            }
            run.harness.Report("bounce sounds " + std::to_string(run.bounces) + ", breakables left " +
                               std::to_string(gameharness::LiveInstances(object::kProp).size()));
            for (const std::string& line : Broken(run.PlayerIn(0)->id)) run.harness.Report(line);
            run.tellBounces = false;  // the one still in its wall bounces on
        } else if (fired >= 0 && frame == fired + 1) {
            CInstance* b = Find(ids[0]);
            run.harness.Report("free, a step later: moved " +
                               Moved(std::hypot(Get(b, var::x) - at[0].first, Get(b, var::y) - at[0].second)) +
                               " along " + Moved(Direction(at[0].first, at[0].second, Get(b, var::x), Get(b, var::y))));
        }
    };
    EXPECT_EQ(run.Run(8),
              "free: in place yes, turned as expected yes, picture at dir+180 yes, depth -y-4, visible 1, shadow "
              "visible 1 at it yes\n"
              "in a wall: in place yes, turned as expected yes, picture at dir+180 yes, depth -y-4, visible 1, shadow "
              "visible 1 at it yes\n"
              "in a breakable: in place yes, turned as expected yes, picture at dir+180 yes, depth -y-4, visible 1, "
              "shadow visible 1 at it yes\n"
              "bounce sounds 0, breakables left 0\n"
              "broken toward 30 by the shooter\n"
              "free, a step later: moved 3.000 along 30.000\n");
}

// ---------------------------------------------------------------------------
// Bounces and the path

// Between two wall blocks a grenade bounces: at each new contact it turns to
// fly from the touched block's centre toward itself, makes 2 or 3 small
// puffs, closes its leg (dist_bounce grows by the leg, the next starts here)
// and plays its environment sound, once; while it still touches, or the
// point 2 pixels behind it does, later parts turn it again but make nothing.
// Its distance is the path along the legs, so it slows past 90 % of its range
// along the bent path and stops, though it is hardly away from where it was
// fired.
TEST(BulletsGrenade, ItBouncesOffWallBlockCentresWithItsEffectsOncePerContactAndCountsItsPath) {
    Range run;
    double id = -1;
    const double fx = 104, fy = 88;
    double lastDir = 270, lastTake = 0;
    bool alongLegs = true, slowing = false, rule = true;
    run.exactPuffs = true;
    run.setUp = [&](int32_t, CInstance* c) {
        Made(c, object::kWall, 100, 100);
        Made(c, object::kWall, 90, 60);
        // The box turns with the picture: one spin for a path that repeats.
        run.FireNext(
            fx, fy, Launcher(1, 270, 60),
            [&](double g) {
                id = g;
                framebullet::ForceDraws({framebullet::kIrandomRange});
                framebullet::g_draws.forced = {3, 2, 3, 2};
            },
            4);
    };
    run.beforeStep = [&](int32_t, CInstance*) {
        CInstance* b = Find(id);
        if (!b || script::Eq(Get(b, var::first_time), 1)) return;
        const double x = Get(b, var::x), y = Get(b, var::y), dir = Get(b, var::bullet_dir);
        const double take = Get(b, var::take_hit);
        // The wall test saw the picture as it was before the step's spin
        // (the box turns with it): the touches are looked at so.
        const double angle = Get(b, var::image_angle);
        Set(b, var::image_angle, angle - Get(b, var::rot_spd));
        const double back = dir + 180;
        const bool touching = Meets(b, x, y, kLevelObject);
        const bool behind = Meets(b, x + script::BuiltinReal(b, b, builtin::lengthdir_x, 2, back),
                                  y + script::BuiltinReal(b, b, builtin::lengthdir_y, 2, back), kLevelObject);
        Set(b, var::image_angle, angle);
        if (dir != lastDir) {
            CInstance* w = Find(Get(b, var::coll_obj));
            run.harness.Report("  turned to " + Moved(dir) + ", from the centre of the block touched " +
                               YesNo(w && SameWay(dir, Direction(Get(w, var::x) + 8, Get(w, var::y) + 8, x, y))) +
                               ", picture at dir+180 then spun " +
                               YesNo(SameWay(angle, dir + 180 + Get(b, var::rot_spd))));
        }
        if (take == 1 || lastTake == 1)
            run.harness.Report("  touching " + YesNo(touching) + ", 2 px behind touching " + YesNo(behind) +
                               ": take_hit " + N(take));
        rule = rule && take == (touching || (behind && lastTake == 1) ? 1 : 0);
        lastDir = dir;
        lastTake = take;
        const double leg = std::hypot(x - Get(b, var::dist_start_x), y - Get(b, var::dist_start_y));
        alongLegs = alongLegs && std::fabs(Get(b, var::distance) - Get(b, var::dist_bounce) - leg) < 1e-3;
        if (!slowing && Get(b, var::bullet_speed) < 1) {
            slowing = true;
            run.harness.Report("slowing from distance " + Moved(Get(b, var::distance)) + ", " +
                               Moved(std::hypot(x - fx, y - fy)) + " from where it was fired");
        }
        if (Get(b, var::start_tick) == 1) {
            run.harness.Report("take_hit as the touches say every step " + YesNo(rule) +
                               ", distance along its legs every step " + YesNo(alongLegs) + ", draws " +
                               framebullet::g_draws.Calls());
            framebullet::UnforceDraws();
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(200),
              "contact at 104.000 96.000: small smokes 3 at it at 0.3-0.6, dist_bounce 8.000, leg from here yes\n"
              "  turned to 108.435, from the centre of the block touched yes, picture at dir+180 then spun yes\n"
              "  touching yes, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching no: take_hit 0\n"
              "contact at 98.308 78.924: small smokes 2 at it at 0.3-0.6, dist_bounce 26.000, leg from here yes\n"
              "  turned to 271.614, from the centre of the block touched yes, picture at dir+180 then spun yes\n"
              "  touching yes, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching no: take_hit 0\n"
              "contact at 98.787 95.917: small smokes 3 at it at 0.3-0.6, dist_bounce 43.000, leg from here yes\n"
              "  turned to 127.325, from the centre of the block touched yes, picture at dir+180 then spun yes\n"
              "  touching yes, 2 px behind touching yes: take_hit 1\n"
              "  touching yes, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching no: take_hit 0\n"
              "slowing from distance 54.000, 11.912 from where it was fired\n"
              "contact at 87.149 80.655: small smokes 2 at it at 0.3-0.6, dist_bounce 62.193, leg from here yes\n"
              "  turned to 229.389, from the centre of the block touched yes, picture at dir+180 then spun yes\n"
              "  touching yes, 2 px behind touching yes: take_hit 1\n"
              "  touching yes, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching yes: take_hit 1\n"
              "  touching no, 2 px behind touching no: take_hit 0\n"
              "fuse lit at 82.510 86.065: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "take_hit as the touches say every step yes, distance along its legs every step yes, draws "
              "[irandom_range 2 3][irandom_range 2 3][irandom_range 2 3][irandom_range 2 3]\n");
}

// ---------------------------------------------------------------------------
// Slowing, stop, fuse and blast

// The story of a free grenade at the frame-time factor `dtr`, from its
// first flying step to its blast.
inline std::string SlowStopAndBlow(double dtr) {
    Range run;
    *run.dtr = dtr;
    double id = -1, shadow = -1;
    int32_t step = 0, slowings = 0, lit = -1, burning = 0;
    double lastSpeed = 3, lastDistance = 0, lastAngle = 0, sx = 0, sy = 0;
    bool kept = true, spun = true, followed = true, still = true;
    run.setUp = [&](int32_t, CInstance*) {
        run.names.of[run.PlayerIn(0)->id] = "shooter";
        run.FireNext(100, 60, Launcher(3, 0, 100), [&](double g) {
            id = g;
            shadow = Get(Find(g), var::shadow);
        });
    };
    run.harness.WatchEvent(game::event::o_bullet_granade_launcher_Other_7, [&](CInstance*, CInstance*) {
        run.harness.Report("fuse played out past frame 6 after " + std::to_string(burning + 1) +
                           " animation steps from frame 1");
    });
    run.harness.WatchEvent(game::event::o_bullet_granade_launcher_Step_0, [&](CInstance* b, CInstance*) {
        if (Get(b, var::end_tick) == 1)
            run.harness.Report("next step: " + Fields(b, {&var::image_index, &var::delta_image_speed, &var::end_tick}));
    });
    run.beforeStep = [&](int32_t, CInstance*) {
        CInstance* b = Find(id);
        if (id >= 0 && !b) {
            run.harness.Report("grenade " + Grenade(id) + ", shadow " + (Find(shadow) ? "left" : "gone") +
                               ", fuse sounds " + std::to_string(run.fuses) + ", blasts " + std::to_string(run.blasts));
            run.harness.FinishAfterThisFrame();
            return;
        }
        if (!b || Get(b, var::first_time) == 1) return;
        ++step;
        const double speed = Get(b, var::bullet_speed), distance = Get(b, var::distance);
        const double angle = Get(b, var::image_angle);
        CInstance* s = Find(shadow);
        if (step == 1) {
            lastAngle = angle;  // the aim: the first step neither moves nor spins
        } else if (step == 2) {
            run.harness.Report(
                "a step moves " + Moved(Get(b, var::x) - 100) + " and spins by rot_spd x " +
                N(std::round(std::remainder(angle - lastAngle, 360) / Get(b, var::rot_spd) * 1000) / 1000));
        }
        if (speed > 0 && step > 1) {
            spun = spun && SameWay(angle - lastAngle, Get(b, var::rot_spd) * dtr);
            followed = followed && Get(s, var::x) == Get(b, var::x) && Get(s, var::y) == Get(b, var::y);
            sx = Get(s, var::x);
            sy = Get(s, var::y);
        }
        if (speed < lastSpeed && slowings == 0)
            run.harness.Report("still at speed " + N(lastSpeed) + " at distance " + Moved(lastDistance) +
                               ", slowing at distance " + Moved(distance) + " to " + N(speed));
        if (speed > 0 && speed < lastSpeed) {
            kept = kept && std::fabs(speed - lastSpeed * std::pow(0.95, dtr)) < 1e-9;
            ++slowings;
        }
        if (Get(b, var::start_tick) == 1 && lit < 0) {
            lit = step;
            run.harness.Report("slowed " + std::to_string(slowings) + " times, each by 0.95^dtr " + YesNo(kept) +
                               ", the last to " + N(lastSpeed) +
                               "; spun by rot_spd x dtr and shadow under it while moving " + YesNo(spun && followed));
        } else if (lit > 0) {
            ++burning;
            still = still && angle == lastAngle && Get(s, var::x) == sx && Get(s, var::y) == sy;
            if (step == lit + 1)
                run.harness.Report("fuse burning at " + V(b, var::image_speed) + " frames a step, frame " +
                                   V(b, var::image_index));
        }
        if (lit > 0 && step == lit + 10) run.harness.Report("stopped: no spin, shadow where it was " + YesNo(still));
        lastSpeed = speed;
        lastDistance = distance;
        lastAngle = angle;
    };
    return run.Run(200);
}

// Flying free it spins by its rot_spd each step with its shadow under it.
// Past 90 % of its range (strictly: at 90 of 100 it keeps its speed) its
// speed shrinks by 0.95 a step, until at 0.2 or less it stops: speed 0,
// frame 1, the fuse at 0.2 frames a step, its shadow on frame 1 and the
// fuse sound. Stopped it no longer spins and its shadow stays. When the fuse
// has played past frame 6 the animation-end holds it on frame 6 and marks
// the end; its next step blows it up: 5 to 7 smokes, the big explosion just
// in front of it, the ring with the shot's values, the mark, a shake and the
// blast sound; it and its shadow go, and no fuse sound follows.
TEST(BulletsGrenade, PastMostOfItsRangeItSlowsStopsLightsItsFuseAndBlowsAtTheFusesEnd) {
    // 0.2 thirty times from frame 1 reaches 7 only in exact sums; the
    // engine's single-precision frame falls just short, and passes it at the
    // next step.
    EXPECT_EQ(SlowStopAndBlow(1),
              "a step moves 3.000 and spins by rot_spd x 1\n"
              "still at speed 3 at distance 90.000, slowing at distance 93.000 to 2.85\n"
              "fuse lit at 246.240 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "slowed 53 times, each by 0.95^dtr yes, the last to 0.19791209; spun by rot_spd x dtr and shadow "
              "under it while moving yes\n"
              "fuse burning at 0.2 frames a step, frame 1.2\n"
              "stopped: no spin, shadow where it was yes\n"
              "fuse played out past frame 6 after 31 animation steps from frame 1\n"
              "next step: image_index=6 delta_image_speed=0 end_tick=1\n"
              "blast at 246.240 60.000: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 "
              "attacker=shooter no_attacker=0 bomb_damage=3 bomb_damage_p=2 bomb_knockoff=2.5 "
              "bomb_knockoff_fade=0.2, mark at depth 3, shake 3 0.1\n"
              "grenade gone, shadow gone, fuse sounds 1, blasts 1\n");
}

// At a frame-time factor of 2 each step flies, spins and slows as two: 6
// pixels, twice rot_spd, 0.95 squared; the fuse burns at 0.4 frames a step.
TEST(BulletsGrenade, AtTwiceTheFrameTimeItFliesSpinsSlowsAndBurnsTwiceAsFarAStep) {
    EXPECT_EQ(SlowStopAndBlow(2),
              "a step moves 6.000 and spins by rot_spd x 2\n"
              "still at speed 3 at distance 90.000, slowing at distance 96.000 to 2.7075\n"
              "fuse lit at 248.058 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "slowed 27 times, each by 0.95^dtr yes, the last to 0.18801649; spun by rot_spd x dtr and shadow "
              "under it while moving yes\n"
              "fuse burning at 0.40000001 frames a step, frame 1.4\n"
              "stopped: no spin, shadow where it was yes\n"
              "fuse played out past frame 6 after 15 animation steps from frame 1\n"
              "next step: image_index=6 delta_image_speed=0 end_tick=1\n"
              "blast at 248.058 60.000: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 "
              "attacker=shooter no_attacker=0 bomb_damage=3 bomb_damage_p=2 bomb_knockoff=2.5 "
              "bomb_knockoff_fade=0.2, mark at depth 3, shake 3 0.1\n"
              "grenade gone, shadow gone, fuse sounds 1, blasts 1\n");
}

// The stop holds up to 0.2 + 1e-5: a speed within it stops at once; one
// just beyond it slows once first. A range of 0 is passed at the first move.
TEST(BulletsGrenade, ItStopsAtASpeedOf02WithinTheComparisonEpsilon) {
    const double speeds[] = {0.2 + 0.5e-5, 0.2 + 2e-5, 0.25};
    Range run;
    std::vector<double> ids(std::size(speeds), -1);
    std::vector<int32_t> slowings(std::size(speeds), 0);
    std::vector<bool> told(std::size(speeds), false);
    run.setUp = [&](int32_t, CInstance*) {
        for (size_t k = 0; k < std::size(speeds); ++k)
            run.FireNext(100 + 60 * double(k), 60, Launcher(speeds[k], 0, 0), [&ids, k](double g) { ids[k] = g; });
    };
    run.beforeStep = [&](int32_t, CInstance*) {
        for (size_t k = 0; k < std::size(speeds); ++k) {
            CInstance* b = Find(ids[k]);
            if (!b || told[k] || Get(b, var::first_time) == 1) continue;
            if (Get(b, var::start_tick) == 1) {
                told[k] = true;
                run.harness.Report("speed " + N(speeds[k]) + ": slowed " + std::to_string(slowings[k]) +
                                   " times, then stopped");
            } else if (Get(b, var::bullet_speed) < speeds[k]) {
                ++slowings[k];
            }
        }
    };
    EXPECT_EQ(run.Run(20),
              "fuse lit at 100.200 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "speed 0.200005: slowed 0 times, then stopped\n"
              "fuse lit at 160.390 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "speed 0.20002: slowed 1 times, then stopped\n"
              "fuse lit at 221.325 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "speed 0.25: slowed 5 times, then stopped\n");
}

// ---------------------------------------------------------------------------
// What sets it off

// A case of a grenade flying right at 2 a step into what stands on its line
// 30 pixels ahead.
struct Contact {
    const char* name;
    std::function<void(CInstance* c, framebullet::Names& names)> place;
};

// While it moves, a grenade blows up on the nearest enemy or static enemy
// whose box holds it while it has lives and is not invincible, on the nearest
// boss it touches while that has lives (whether it takes damage now or not),
// and on a hidden door it reveals (having bounced off it, as off any wall);
// only the nearest of each kind counts. The blast's ring then hurts what it
// reaches with the shot's values for its shooter. Nothing else sets it off:
// it bounces off a breakable, breaking it toward its flight for its shooter,
// and off a graveyard statue, whose ghost it lets go against its flight.
TEST(BulletsGrenade, WhileMovingItBlowsUpOnTheNearestTargetWithLivesOrAHiddenDoorItReveals) {
    using framebullet::Box;
    const Contact cases[] = {
        {"enemy", [](CInstance* c, auto& n) { n.of[int32_t(framebullet::Enemy(c, 130, 150, 5, 0))] = "enemy"; }},
        {"invincible enemy", [](CInstance* c, auto&) { framebullet::Enemy(c, 130, 150, 5, 1); }},
        {"enemy without lives", [](CInstance* c, auto&) { framebullet::Enemy(c, 130, 150, 0, 0); }},
        {"static enemy",
         [](CInstance* c, auto& n) { n.of[int32_t(framebullet::StaticEnemy(c, 130, 150, 5, 0))] = "static"; }},
        {"invincible static enemy", [](CInstance* c, auto&) { framebullet::StaticEnemy(c, 130, 150, 5, 1); }},
        {"boss", [](CInstance* c, auto& n) { n.of[int32_t(framebullet::Boss(c, 124, 142, 10, 1))] = "boss"; }},
        {"boss taking no damage now",
         [](CInstance* c, auto& n) { n.of[int32_t(framebullet::Boss(c, 124, 142, 10, 0))] = "boss"; }},
        {"boss without lives", [](CInstance* c, auto&) { framebullet::Boss(c, 124, 142, 0, 1); }},
        {"a tall box behind a nearer enemy off the line",
         [](CInstance* c, auto& n) {
             n.of[int32_t(framebullet::Enemy(c, 130, 166, 5, 0))] = "nearer";
             n.of[int32_t(framebullet::Enemy(c, 132, 120, 5, 0, Box{-6, 6, -40, 40}))] = "tall";
         }},
        {"the tall box alone",
         [](CInstance* c, auto& n) {
             n.of[int32_t(framebullet::Enemy(c, 132, 120, 5, 0, Box{-6, 6, -40, 40}))] = "tall";
         }},
        {"hidden door", [](CInstance* c, auto& n) { n.of[int32_t(framebullet::Door(c, 124, 142, 1, 1))] = "door"; }},
        {"shown door", [](CInstance* c, auto& n) { n.of[int32_t(framebullet::Door(c, 124, 142, 1, 0))] = "door"; }},
        {"door that may not show",
         [](CInstance* c, auto& n) { n.of[int32_t(framebullet::Door(c, 124, 142, 0, 1))] = "door"; }},
        {"breakable", [](CInstance* c, auto&) { Made(c, object::kProp, 124, 142); }},
        {"ghost statue in the graveyard",
         [](CInstance* c, auto&) {
             SetGlobal(var::world_number, 1);
             framebullet::Statue(c, 124, 142, 1, 0);
         }},
    };
    constexpr int32_t kFirst = 5, kEach = 24;
    Range run;
    run.shortBlasts = true;
    double id = -1;
    run.setUp = [&](int32_t, CInstance*) { framebullet::NotePropEnds(); };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - kFirst) / kEach, at = (frame - kFirst) % kEach;
        if (frame < kFirst || k > int32_t(std::size(cases))) return;
        if (at == 0 && k > 0) {
            std::string left;
            for (int32_t d : gameharness::LiveInstances(object::kDoor)) left += ", door hidden " + V(d, var::hidden);
            for (int32_t t : gameharness::LiveInstances(object::kStatue))
                left += ", statue " + Fields(InstanceHash::Find(t), {&var::release_ghost, &var::first_dir});
            for (const std::string& line : Broken(run.PlayerIn(0)->id)) left += ", " + line;
            framebullet::g_props.ends.clear();
            run.harness.Report("  grenade " + Grenade(id) + left);
        }
        if (at != 0 || k == int32_t(std::size(cases))) return;
        run.Clear(c);
        framebullet::Sweep(c, {object::kStatue});
        SetGlobal(var::world_number, 0);
        run.names.of.clear();
        run.names.of[run.PlayerIn(0)->id] = "shooter";
        run.harness.Report(std::string(cases[k].name) + ":");
        cases[k].place(c, run.names);
        run.FireNext(
            100, 150, Launcher(2, 0, 300), [&](double g) { id = g; }, 3);
    };
    EXPECT_EQ(run.Run(kFirst + kEach * int32_t(std::size(cases)) + 1),
              "enemy:\n"
              "blast at 120.000 150.000\n"
              "HitEnemy target=enemy damage=3 knockoff=2.5 fade=0.2 dir=toward the blast alarm=0 by=shooter\n"
              "  grenade gone\n"
              "invincible enemy:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "enemy without lives:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "static enemy:\n"
              "blast at 120.000 150.000\n"
              "HitStaticEnemy target=static damage=3 splat=1 dir=toward the blast by=shooter\n"
              "  grenade gone\n"
              "invincible static enemy:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "boss:\n"
              "blast at 120.000 150.000\n"
              "HitBoss target=boss damage=3 by=shooter\n"
              "  grenade gone\n"
              "boss taking no damage now:\n"
              "blast at 120.000 150.000\n"
              "  grenade gone\n"
              "boss without lives:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "a tall box behind a nearer enemy off the line:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "the tall box alone:\n"
              "blast at 122.000 150.000\n"
              "HitEnemy target=tall damage=3 knockoff=2.5 fade=0.2 dir=toward the blast alarm=0 by=shooter\n"
              "  grenade gone\n"
              "hidden door:\n"
              "contact at 120.000 150.000: small smokes 2-3 at it at 0.3-0.6, dist_bounce 20.000, leg from here "
              "yes\n"
              "blast at 120.000 150.000\n"
              "  grenade gone, door hidden 0\n"
              "shown door:\n"
              "contact at 120.000 150.000: small smokes 2-3 at it at 0.3-0.6, dist_bounce 20.000, leg from here "
              "yes\n"
              "  grenade at 96.000 150.000 bullet_speed=2 bullet_dir=180 distance=44 take_hit=0, door hidden 0\n"
              "door that may not show:\n"
              "contact at 120.000 150.000: small smokes 2-3 at it at 0.3-0.6, dist_bounce 20.000, leg from here "
              "yes\n"
              "  grenade at 96.000 150.000 bullet_speed=2 bullet_dir=180 distance=44 take_hit=0, door hidden 1\n"
              "breakable:\n"
              "contact at 120.000 150.000: small smokes 2-3 at it at 0.3-0.6, dist_bounce 20.000, leg from here "
              "yes\n"
              "  grenade at 96.000 150.000 bullet_speed=2 bullet_dir=180 distance=44 take_hit=0, broken toward 0 "
              "by the shooter\n"
              "ghost statue in the graveyard:\n"
              "contact at 120.000 150.000: small smokes 2-3 at it at 0.3-0.6, dist_bounce 20.000, leg from here "
              "yes\n"
              "  grenade at 96.000 150.000 bullet_speed=2 bullet_dir=180 distance=44 take_hit=0, statue "
              "release_ghost=1 first_dir=180\n");
}

// A grenade stopped with an enemy at it is not set off by it: it blows at
// its fuse's end, and then its ring hurts that enemy for its shooter. A
// grenade that blows on contact in the step in which it would stop ends its
// step at the blast: no fuse sound follows it.
TEST(BulletsGrenade, StoppedItWaitsForItsFuseBesideAnEnemyAndItsStepEndsAtABlast) {
    Range run;
    double waiting = -1, moving = -1;
    bool placed = false, besideStopped = false;
    run.setUp = [&](int32_t, CInstance*) {
        run.names.of[run.PlayerIn(0)->id] = "shooter";
        // Both stop at their first move: a range of 0 is passed at once.
        run.FireNext(
            100, 100, Launcher(0.2, 0, 0), [&](double g) { waiting = g; }, 3);
        run.FireNext(
            250, 100, Launcher(0.2, 0, 0), [&](double g) { moving = g; }, 3);
    };
    run.harness.WatchEvent(game::event::o_bullet_granade_launcher_Other_7,
                           [&](CInstance*, CInstance*) { run.harness.Report("fuse played out"); });
    int32_t after = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* w = Find(waiting);
        CInstance* m = Find(moving);
        if (!placed && m && Get(m, var::first_time) == 0) {
            placed = true;
            // After its first step, before its first move, one has an enemy on it.
            run.names.of[int32_t(framebullet::Enemy(c, 250, 100, 5, 0))] = "enemy on the moving one";
            run.harness.Report("an enemy on the moving one");
        }
        if (w && Get(w, var::start_tick) == 1 && !besideStopped) {
            besideStopped = true;
            run.names.of[int32_t(framebullet::Enemy(c, 100, 100, 5, 0))] = "enemy by the stopped one";
            run.harness.Report("an enemy on the stopped one");
        }
        if (placed && !w && !m && after < 0) after = frame;
        if (after >= 0 && frame == after + 3) {
            run.harness.Report("both gone, fuse sounds " + std::to_string(run.fuses));
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(80),
              "an enemy on the moving one\n"
              "fuse lit at 100.200 100.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, "
              "shadow frame 1\n"
              "blast at 250.200 100.000: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 "
              "attacker=shooter no_attacker=0 bomb_damage=3 bomb_damage_p=2 bomb_knockoff=2.5 "
              "bomb_knockoff_fade=0.2, mark at depth 3, shake 3 0.1\n"
              "an enemy on the stopped one\n"
              "HitEnemy target=enemy on the moving one damage=3 knockoff=2.5 fade=0.2 dir=toward the blast alarm=0 "
              "by=shooter\n"
              "fuse played out\n"
              "blast at 100.200 100.000: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 "
              "attacker=shooter no_attacker=0 bomb_damage=3 bomb_damage_p=2 bomb_knockoff=2.5 "
              "bomb_knockoff_fade=0.2, mark at depth 3, shake 3 0.1\n"
              "HitEnemy target=enemy by the stopped one damage=3 knockoff=2.5 fade=0.2 dir=toward the blast "
              "alarm=0 by=shooter\n"
              "both gone, fuse sounds 1\n");
}

// In a tournament players set it off instead of enemies: one in the move
// state and not invincible, never its shooter, and none in a part in which it
// still touches its shooter. Enemies are not looked at then. Its ring hurts
// the player it reaches with the shot's damage for players.
TEST(BulletsGrenade, InATournamentAPlayerInTheMoveStateSetsItOffButNeverItsShooter) {
    struct Case {
        const char* name;
        double state, invincible;
        double shooterX, otherX, otherY;  // where the players stand meanwhile
        bool enemy;                       // an enemy stands on the line
    };
    const Case cases[] = {
        {"an invincible player", kMoveStateRow, 1, 40, 134, 150, false},
        {"a player in another state", 293, 0, 40, 134, 150, false},
        {"an enemy", kMoveStateRow, 0, 40, 40, 220, true},
        {"its shooter alone", kMoveStateRow, 0, 130, 40, 220, false},
        {"a player beside its shooter", kMoveStateRow, 0, 126, 134, 150, false},
        {"a player in the move state", kMoveStateRow, 0, 40, 134, 150, false},
    };
    constexpr int32_t kFirst = 5, kEach = 24;
    Range run;
    run.level.players = 2;
    run.level.tOn = 1;
    run.shortBlasts = true;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - kFirst) / kEach, at = (frame - kFirst) % kEach;
        if (frame < kFirst || k > int32_t(std::size(cases))) return;
        CInstance* shooter = run.PlayerIn(0);
        CInstance* other = run.PlayerIn(1);
        if (at == 0 && k > 0) run.harness.Report("  grenade " + Grenade(id));
        if (k == int32_t(std::size(cases))) return;
        const Case& w = cases[k];
        // Held where the case puts them, whatever their steps did.
        runstatetest::AtRestInMoveState(shooter, w.shooterX, 150);
        runstatetest::AtRestInMoveState(other, w.otherX, w.otherY);
        for (CInstance* p : {shooter, other}) {
            Set(p, var::player_lives, 10);
            Set(p, var::player_lives_max, 10);
        }
        Set(other, var::state, w.state);
        Set(other, var::invincible, w.invincible);
        if (at != 0) return;
        run.Clear(c);
        run.names.of.clear();
        run.names.of[shooter->id] = "shooter";
        run.names.of[other->id] = "other";
        run.harness.Report(std::string(w.name) + ":");
        if (w.enemy) framebullet::Enemy(c, 134, 150, 5, 0);
        run.FireNext(
            100, 150, Launcher(2, 0, 300), [&](double g) { id = g; }, 3);
    };
    EXPECT_EQ(run.Run(kFirst + kEach * int32_t(std::size(cases)) + 1),
              "an invincible player:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "a player in another state:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "an enemy:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "its shooter alone:\n"
              "  grenade at 144.000 150.000 bullet_speed=2 bullet_dir=0 distance=44 take_hit=0\n"
              "a player beside its shooter:\n"
              "blast at 138.000 150.000\n"
              "HitPlayer target=other damage=2 knockoff=2.5 fade=0.2 dir=toward the blast by=shooter\n"
              "HitPlayer target=shooter damage=2 knockoff=2.5 fade=0.2 dir=toward the blast by=shooter\n"
              "  grenade gone\n"
              "a player in the move state:\n"
              "blast at 124.000 150.000\n"
              "HitPlayer target=other damage=2 knockoff=2.5 fade=0.2 dir=toward the blast by=shooter\n"
              "  grenade gone\n");
}

// ---------------------------------------------------------------------------
// Its shadow, the pause

// A grenade whose shadow was destroyed by something else no longer spins,
// but still flies, slows, stops, burns its fuse and blows up.
TEST(BulletsGrenade, WithItsShadowGoneItNoLongerSpinsButStillFliesStopsAndBlows) {
    Range run;
    double id = -1, angle = NAN, x = 0;
    bool still = true, flew = true;
    run.setUp = [&](int32_t, CInstance*) {
        run.names.of[run.PlayerIn(0)->id] = "shooter";
        run.FireNext(
            100, 60, Launcher(3, 0, 30), [&](double g) { id = g; }, 3);
    };
    run.beforeStep = [&](int32_t, CInstance* c) {
        CInstance* b = Find(id);
        if (id >= 0 && !b) {
            run.harness.Report("picture kept its angle " + YesNo(still) + ", flew on " + YesNo(flew) +
                               ", grenade gone");
            run.harness.FinishAfterThisFrame();
            return;
        }
        if (!b || Get(b, var::first_time) == 1) return;
        if (std::isnan(angle)) {
            script::Value r;
            CInstance* s = b;
            CInstance* o = c;
            script::With(s, o, int32_t(Get(b, var::shadow)),
                         [&] { script::Builtin(s, o, r, builtin::instance_destroy); });
            run.harness.Report("shadow destroyed after the first step");
            angle = Get(b, var::image_angle);
            x = Get(b, var::x);
            return;
        }
        still = still && Get(b, var::image_angle) == angle;
        if (Get(b, var::start_tick) == 0) flew = flew && Get(b, var::x) > x;
        x = Get(b, var::x);
    };
    EXPECT_EQ(run.Run(120),
              "shadow destroyed after the first step\n"
              "fuse lit at 183.240 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame gone\n"
              "blast at 183.240 60.000: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 "
              "attacker=shooter no_attacker=0 bomb_damage=3 bomb_damage_p=2 bomb_knockoff=2.5 "
              "bomb_knockoff_fade=0.2, mark at depth 3, shake 3 0.1\n"
              "picture kept its angle yes, flew on yes, grenade gone\n");
}

// While the game is paused a grenade and its shadow keep their places, its
// speed, spin and depth, and its fuse stands still; unpaused it goes on as
// before.
TEST(BulletsGrenade, PausedItAndItsShadowHoldEverythingAndItsFuseStandsStill) {
    Range run;
    double id = -1;
    int32_t step = 0, lit = -1;
    std::string held;
    run.setUp = [&](int32_t, CInstance*) {
        run.FireNext(
            100, 60, Launcher(3, 0, 30), [&](double g) { id = g; }, 3);
    };
    auto state = [&](CInstance* b) {
        CInstance* s = Find(Get(b, var::shadow));
        return Fields(b, {&var::x, &var::bullet_speed, &var::image_angle, &var::depth, &var::image_index,
                          &var::delta_image_speed}) +
               " shadow " + Fields(s, {&var::x, &var::image_index});
    };
    run.beforeStep = [&](int32_t, CInstance*) {
        CInstance* b = Find(id);
        if (!b || Get(b, var::first_time) == 1) return;
        ++step;
        if (lit < 0 && Get(b, var::start_tick) == 1) lit = step;
        // Paused for 4 steps in flight (from step 4) and 4 in the fuse.
        const bool pausing = (step >= 4 && step < 8) || (lit > 0 && step >= lit + 5 && step < lit + 9);
        const bool paused = script::Truth(GetGlobal(var::paused));
        if (pausing && !paused) {
            run.harness.Report("pausing at " + state(b));
            SetGlobal(var::paused, 1);
            held.clear();
        } else if (pausing && held.empty()) {
            // A step's animation runs before the step: the first paused step
            // still turns the fuse on once.
            held = state(b);
            run.harness.Report("  paused: " + held);
        } else if (pausing) {
            run.harness.Report(std::string("  paused: ") + (state(b) == held ? "held" : "CHANGED: " + state(b)));
        } else if (paused) {
            SetGlobal(var::paused, 0);
            run.harness.Report("unpaused");
        } else if (step == 9 || (lit > 0 && step == lit + 10)) {
            run.harness.Report("going on at " + state(b));
        }
        if (lit > 0 && step == lit + 10) run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(200),
              "pausing at x=109 bullet_speed=3 image_angle=189 depth=-64 image_index=0 delta_image_speed=0 shadow "
              "x=109 image_index=0\n"
              "  paused: x=109 bullet_speed=3 image_angle=189 depth=-64 image_index=0 delta_image_speed=0 shadow "
              "x=109 image_index=0\n"
              "  paused: held\n"
              "  paused: held\n"
              "unpaused\n"
              "going on at x=112 bullet_speed=3 image_angle=192 depth=-64 image_index=0 delta_image_speed=0 shadow "
              "x=112 image_index=0\n"
              "fuse lit at 183.240 60.000: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow "
              "frame 1\n"
              "pausing at x=183.23972 bullet_speed=0 image_angle=366 depth=-64 image_index=2.0000002 "
              "delta_image_speed=0.2 shadow x=183.04181 image_index=1\n"
              "  paused: x=183.23972 bullet_speed=0 image_angle=366 depth=-64 image_index=2.2000003 "
              "delta_image_speed=0 shadow x=183.04181 image_index=1\n"
              "  paused: held\n"
              "  paused: held\n"
              "unpaused\n"
              "going on at x=183.23972 bullet_speed=0 image_angle=366 depth=-64 image_index=2.2000003 "
              "delta_image_speed=0.2 shadow x=183.04181 image_index=1\n");
}

// ---------------------------------------------------------------------------
// A real player's shots

// A real player armed with the grenade launcher presses fire for one frame;
// its move state fires the grenade with the gun's values. With `enemy`, an
// enemy stands 60 pixels out on the grenade's line once it has aimed.
inline std::string RealShot(bool enemy) {
    constexpr int32_t kPress = 5;
    Range run;
    // The move state's aim draws from the engine: places are told by what
    // they are, not by where.
    run.tellPlaces = false;
    double id = -1, ex = 0, ey = 0;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (!enemy || argc < 1 || !self || self->objectIndex != kGrenade || ScriptValue_ToReal(*a[0]) != kBlastSound)
            return;
        // The enemy's box reaches 6 out, the spinning grenade's at most 6.
        run.harness.Report("blowing at the enemy " +
                           YesNo(std::fabs(Get(self, var::x) - ex) <= 12 && std::fabs(Get(self, var::y) - ey) <= 12));
    });
    bool told = false, stopped = false;
    int32_t gone = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kLauncher);
            run.names.of[p->id] = "the player";
        }
        const std::vector<int32_t> grenades = gameharness::LiveInstances(kGrenade);
        if (id < 0 && !grenades.empty()) id = grenades.front();
        CInstance* b = Find(id);
        if (b && !told && Get(b, var::first_time) == 0) {
            told = true;
            run.harness.Report(
                "grenades " + std::to_string(grenades.size()) + ", by " + run.names(Get(b, var::bullet_id)) + ", " +
                Fields(b, {&var::bullet_speed, &var::bullet_distance, &var::bullet_spread, &var::bullet_hitpoints,
                           &var::player_hit_knockoff, &var::player_hit_knockoff_fade, &var::bullet_environment_sound}));
            if (enemy) {
                std::tie(ex, ey) = framebullet::Ahead(b, 60);
                run.names.of[int32_t(framebullet::Enemy(c, ex, ey, 5, 0))] = "the enemy";
            }
        }
        if (b && Get(b, var::start_tick) == 1 && !stopped && (stopped = true))
            run.harness.Report("  stopped after a path beyond 90 % of its range " +
                               YesNo(Get(b, var::distance) > 0.9 * Get(b, var::bullet_distance)));
        if (id >= 0 && !b && gone < 0) {
            gone = frame;
            run.harness.Report("grenade gone, shadows left " +
                               std::to_string(gameharness::LiveInstances(kShadow).size()));
        }
        if (gone >= 0 && frame == gone + 3) run.harness.FinishAfterThisFrame();  // the ring has had its steps
        framebullet::HoldFire(p, frame == kPress);
    };
    return run.Run(200);
}

// Fired at an enemy on its line, the grenade flies, blows up on it, and its
// ring hurts it with the gun's damage and knock-back for the player.
TEST(BulletsGrenade, ARealPlayersGrenadeFliesBlowsUpOnAnEnemyOnItsLineAndTheBlastHurtsIt) {
    EXPECT_EQ(RealShot(true),
              "grenades 1, by the player, bullet_speed=4 bullet_distance=130 bullet_spread=35 bullet_hitpoints=3 "
              "player_hit_knockoff=3 player_hit_knockoff_fade=0.1 bullet_environment_sound=466\n"
              "blowing at the enemy yes\n"
              "blast: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 attacker=the player "
              "no_attacker=0 bomb_damage=3 bomb_damage_p=3 bomb_knockoff=3 bomb_knockoff_fade=0.1, mark at depth "
              "3, shake 3 0.1\n"
              "grenade gone, shadows left 0\n"
              "HitEnemy target=the enemy damage=3 knockoff=3 fade=0.1 dir=toward the blast alarm=0 by=the player\n");
}

// Fired at nothing, the grenade flies its range, slows, stops, burns its
// fuse and blows up.
TEST(BulletsGrenade, ARealPlayersGrenadeThatMeetsNothingStopsBurnsItsFuseAndBlowsUp) {
    EXPECT_EQ(RealShot(false),
              "grenades 1, by the player, bullet_speed=4 bullet_distance=130 bullet_spread=35 bullet_hitpoints=3 "
              "player_hit_knockoff=3 player_hit_knockoff_fade=0.1 bullet_environment_sound=466\n"
              "fuse lit: bullet_speed=0 image_index=1 delta_image_speed=0.2 start_tick=1, shadow frame 1\n"
              "  stopped after a path beyond 90 % of its range yes\n"
              "blast: smokes 5-7 at it at 0.3-0.6, big at depth -y-4, ring at depth 0 size=35 attacker=the player "
              "no_attacker=0 bomb_damage=3 bomb_damage_p=3 bomb_knockoff=3 bomb_knockoff_fade=0.1, mark at depth "
              "3, shake 3 0.1\n"
              "grenade gone, shadows left 0\n");
}

}  // namespace bullets_grenade
