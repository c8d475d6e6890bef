// What the tests of the later gun families share: levels whose bullets step
// at the run's frame time, the things a bullet flies into (enemies with their
// hit boxes, static enemies, bosses, walls, props, doors, statues), names for
// the instances of a case, the frame's defaults, watches that report every
// hit rule's call, every sound, every object a bullet makes and every test a
// part runs, the engine's random draws forced in turn, the tournament's two
// players, and a real player's shots.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace framebullet {

namespace var = game::var;
namespace builtin = game::builtin;
using playerstatestest::N;

namespace object {
constexpr int32_t kWall = game::object::o_dungeon_wall_00;           // 16 x 16 right and down of its origin
constexpr int32_t kProp = game::object::o_dungeon_wood;  // a destructible, 16 x 16 right and down of its origin
constexpr int32_t kDoor = game::object::o_door;           // 16 x 16 right and down of its origin
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kToxicCloud = game::object::o_redforest_spore_smoke;
constexpr int32_t kLevelObject = game::object::o_LevelObject;    // what the wall test looks for
}  // namespace object
constexpr double kSquare = game::sprite::s_dungeon_wall_00;  // a 16 x 16 mask for the maskless objects
constexpr double kMoveState = game::row::PlayerMoveState;

// A variable as text ("unset" when the instance has none).
inline std::string V(CInstance* i, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    if (!i) return "gone";
    script::Value value;
    script::Read(i, v.slot, *value, element);
    if (value->Kind() == kKindUnset) return "unset";
    return N(value.Real());
}
inline std::string V(double id, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    return V(bullettest::Find(id), v, element);
}

// A length or a displacement to a thousandth (the runtime's angles are
// single precision).
inline std::string Moved(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(d) < 0.0005 ? 0.0 : d);
    return text;
}

inline double Made(CInstance* creator, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(creator, creator, builtin::instance_create_depth, x, y, depth, object);
}

// Fields as "name=value" in the order given, a space between.
using FieldList = std::vector<const VariableRefEntry*>;
inline std::string Fields(CInstance* i, std::span<const VariableRefEntry* const> fields) {
    std::string text;
    for (const VariableRefEntry* f : fields) text += std::string(text.empty() ? "" : " ") + f->name + "=" + V(i, *f);
    return text;
}
inline std::string Fields(CInstance* i, std::initializer_list<const VariableRefEntry*> fields) {
    return Fields(i, std::span(fields.begin(), fields.size()));
}

// A value to a thousandth, as the reports print it.
inline std::string R(double v) { return N(std::round(v * 1000) / 1000); }

// A bullet's place and how far it has flown (with `dir`, its direction
// between), or "gone".
inline std::string Flown(double id, bool dir = false) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + R(script::Get(b, var::x)) + " " + R(script::Get(b, var::y)) +
           (dir ? " dir " + R(script::Get(b, var::bullet_dir)) : std::string()) + " distance " +
           R(script::Get(b, var::distance));
}

// A bullet's place, depth and whether it shows, or "gone".
inline std::string Stands(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + R(script::Get(b, var::x)) + " " + R(script::Get(b, var::y)) + " depth " + V(b, var::depth) +
           " visible " + V(b, var::visible);
}

// The live effects of the objects given, each as " <name> at x y depth d
// speed s angle a" (with `roundAngle` the angle to a thousandth), or `none`.
struct Kind {
    int32_t object;
    const char* name;
};
inline std::string Effects(std::initializer_list<Kind> kinds, const char* none = " no effect",
                           bool roundAngle = false) {
    std::string text;
    for (const Kind& k : kinds)
        for (int32_t id : gameharness::LiveInstances(k.object)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(" ") + k.name + " at " + R(script::Get(m, var::x)) + " " + R(script::Get(m, var::y)) +
                    " depth " + V(m, var::depth) + " speed " + V(m, var::delta_image_speed) + " angle " +
                    (roundAngle ? R(script::Get(m, var::image_angle)) : V(m, var::image_angle));
        }
    return text.empty() ? none : text;
}

// How far a bullet stands from (x0, y0), as "dx dy".
inline std::string MovedFrom(CInstance* b, double x0, double y0) {
    return Moved(script::Get(b, var::x) - x0) + " " + Moved(script::Get(b, var::y) - y0);
}
// How far a bullet flying `speed` a step along `dir` has come after its
// `step`-th step, the first moving nothing, as "dx dy".
inline std::string MovedAlong(double dir, double speed, int32_t step) {
    const double flown = step == 1 ? 0 : speed;
    return Moved(flown * std::cos(dir * M_PI / 180)) + " " + Moved(-flown * std::sin(dir * M_PI / 180));
}

// The direction from a block's centre (cx, cy) to (x, y), in [0, 360).
inline double AwayFrom(double cx, double cy, double x, double y) {
    const double d = std::atan2(-(y - cy), x - cx) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}

// The gun values `g` fired with a speed, a range and a direction.
inline bullettest::Gun Aim(bullettest::Gun g, double speed, double range, double dir = 0) {
    g.speed = speed;
    g.distance = range;
    g.dir = dir;
    return g;
}

// The frame's defaults in the order a bullet's Create sets them: the shot's
// (the pause flag, the values the firing code then hands over, the first
// step's flag), the weapon's own, the range's start and the hit flag, and
// the rest the weapon sets after them.
// clang-format off
inline const VariableRefEntry* const kShotDefaults[] = {
    &var::pause_started, &var::bullet_id, &var::bullet_speed, &var::bullet_dir, &var::bullet_distance,
    &var::bullet_spread, &var::bullet_count, &var::bullet_number, &var::player_hit_knockoff,
    &var::player_hit_knockoff_fade, &var::bullet_hitpoints, &var::bullet_hitpoints_static, &var::bullet_sound,
    &var::bullet_environment_sound, &var::first_time};
inline const VariableRefEntry* const kRangeDefaults[] = {
    &var::distance, &var::dist_start_x, &var::dist_start_y, &var::hit_once};
// clang-format on
inline FieldList ShotDefaultsThen(const FieldList& then) {
    FieldList all(std::begin(kShotDefaults), std::end(kShotDefaults));
    all.insert(all.end(), then.begin(), then.end());
    return all;
}
inline FieldList FrameDefaults(const FieldList& own = {}, const FieldList& rest = {}) {
    FieldList then = own;
    then.insert(then.end(), std::begin(kRangeDefaults), std::end(kRangeDefaults));
    then.insert(then.end(), rest.begin(), rest.end());
    return ShotDefaultsThen(then);
}

// The shot's defaults as a bullet's Create leaves them, in that order: the
// values the firing code hands over not given yet, and the first step to come.
inline const std::string kShotDefaultsMade =
    "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 bullet_count=0 "
    "bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 bullet_hitpoints_static=0 "
    "bullet_sound=-1 bullet_environment_sound=-1 first_time=1";

// Every instance of the objects destroyed (each call a `with` on the object).
inline void Sweep(CInstance* c, std::span<const int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
}
inline void Sweep(CInstance* c, std::initializer_list<int32_t> objects) {
    Sweep(c, std::span(objects.begin(), objects.size()));
}
// What a scene may hold, swept after the bullet's own objects `own`.
inline void SweepScene(CInstance* c, std::span<const int32_t> own) {
    Sweep(c, own);
    Sweep(c, {object::kWall, object::kProp, object::kDoor, object::kStatue, object::kBoss, object::kEnemyStatic,
              enemytest::kEnemy});
}
inline void SweepScene(CInstance* c, std::initializer_list<int32_t> own) {
    SweepScene(c, std::span(own.begin(), own.size()));
}

// A bullet of `object` made in the controller at each of the two places the
// Create cases use, (123, 45) and (-7.5, 260.25), at depth 7, each told as
// "made at x y: " and what told(bullet) says; then all of them swept.
template <typename Told>
inline void MadeAtTwoPlaces(bullettest::BulletRun& run, CInstance* c, int32_t object, Told&& told) {
    for (auto [x, y] : {std::pair{123.0, 45.0}, {-7.5, 260.25}}) {
        CInstance* b = bullettest::Find(Made(c, object, x, y, 7));
        run.harness.Report("made at " + N(x) + " " + N(y) + ": " + told(b));
    }
    Sweep(c, {object});
}
// The lines those cases expect: "made at x y: " and what expected(x, y)
// says, the places as the report prints them.
template <typename Expected>
inline std::string MadeAtTwoPlacesText(Expected&& expected) {
    std::string text;
    for (auto [x, y] : {std::pair{std::string("123"), std::string("45")}, {"-7.5", "260.25"}})
        text += "made at " + x + " " + y + ": " + expected(x, y) + "\n";
    return text;
}

// A level in which the instances of the Step event rows given step at the
// run's frame-time factor (exactly 1 unless a case sets another), not at the
// frame's measured time.
template <int32_t... StepRows>
struct BulletRun : bullettest::BulletRun {
    BulletRun() { (AtRunDtr(StepRows), ...); }
};

// Names for the instances of a case, so that reports read by role.
struct Names {
    std::map<int32_t, std::string> of;
    std::string operator()(double id) const {
        auto it = of.find(int32_t(id));
        return it != of.end() ? it->second : N(id);
    }
};

// An enemy standing still at (x, y) with its hit box from (x1, y1) to
// (x2, y2) around it, its lives and its invincibility; its id.
struct Box {
    double x1 = -6, x2 = 6, y1 = -6, y2 = 6;
};
inline double Enemy(CInstance* c, double x, double y, double lives, double invincible, Box box = {}) {
    const double id = enemytest::Make(c, 0, x, y);
    CInstance* e = enemytest::Find(id);
    enemytest::HoldStill(e);
    // The enemy's step takes its box from the facing it has.
    for (const VariableRefEntry* v : {&var::x1, &var::x1_left, &var::x1_right}) script::Set(e, *v, box.x1);
    for (const VariableRefEntry* v : {&var::x2, &var::x2_left, &var::x2_right}) script::Set(e, *v, box.x2);
    script::Set(e, var::y1, box.y1);
    script::Set(e, var::y2, box.y2);
    script::Set(e, var::enemy_lives, lives);
    script::Set(e, var::invincible, invincible);
    return id;
}
inline double StaticEnemy(CInstance* c, double x, double y, double lives, double invincible, Box box = {}) {
    const double id = Made(c, object::kEnemyStatic, x, y);
    CInstance* e = bullettest::Find(id);
    for (auto [v, value] : {std::pair{&var::x1, box.x1},
                            {&var::y1, box.y1},
                            {&var::x2, box.x2},
                            {&var::y2, box.y2},
                            {&var::enemy_lives, lives},
                            {&var::invincible, invincible}})
        script::Set(e, *v, value);
    return id;
}
// An object given the 16 x 16 square mask from its origin rightward and down.
inline double Masked(CInstance* c, int32_t object, double x, double y) {
    const double id = Made(c, object, x, y);
    script::Set(bullettest::Find(id), var::mask_index, kSquare);
    return id;
}
inline double Boss(CInstance* c, double x, double y, double lives, double canTakeDamage) {
    const double id = Masked(c, object::kBoss, x, y);
    script::Set(bullettest::Find(id), var::boss_lives, lives);
    script::Set(bullettest::Find(id), var::can_take_damage, canTakeDamage);
    return id;
}
inline double Door(CInstance* c, double x, double y, double canUnhide, double hidden) {
    const double id = playertest::MakeDoor(c, x, y);
    CInstance* d = bullettest::Find(id);
    script::Set(d, var::mask_index, kSquare);  // its kind's picture is wider
    script::Set(d, var::can_unhide, canUnhide);
    script::Set(d, var::hidden, hidden);
    return id;
}
// A graveyard statue at (x, y) holding its ghost or not.
inline double Statue(CInstance* c, double x, double y, double withGhost, double ghostAway) {
    const double id = Masked(c, object::kStatue, x, y);
    CInstance* s = bullettest::Find(id);
    script::Set(s, var::with_ghost, withGhost);
    script::Set(s, var::alarm_ended, 0);  // cooling: the request waits to be read
    script::Set(s, var::ghost_away, ghostAway);
    script::Set(s, var::release_ghost, 0);
    script::Set(s, var::first_dir, -1);
    return id;
}

// The case of a table a frame belongs to, each case `each` frames long from
// frame 4 on, and the frame's place in it; null outside the table.
template <typename Cases>
inline auto CaseAt(int32_t frame, const Cases& cases, int32_t& phase, int32_t each = 4)
    -> decltype(&*std::begin(cases)) {
    const int32_t k = (frame - 4) / each;
    phase = (frame - 4) % each;
    if (frame < 4 || k >= int32_t(std::size(cases))) return nullptr;
    return &std::begin(cases)[k];
}

// What a case shows once its bullet is done, each a report line.
using Shows = std::vector<std::function<std::string()>>;
// What a table of scenes keeps from case to case: the names of a scene's
// instances and what it shows once its bullet is done.
struct Stage {
    Names names;
    Shows shows;
    // A scene's start: nobody named but the shooter, nothing to show yet, and
    // the world given (by default one whose statues hold no ghost to free;
    // NAN leaves it as it is).
    void Start(CInstance* shooter, const char* as = "shooter", double world = 3) {
        names.of.clear();
        names.of[shooter->id] = as;
        shows.clear();
        if (!std::isnan(world)) script::SetGlobal(var::world_number, world);
    }
    // The same for a scene of a table, then the scene built (its build(c,
    // names, shows)) and its name reported.
    template <typename Scene>
    void Start(runstatetest::LevelRun& run, CInstance* c, const Scene& scene, double world = 3) {
        Start(run.PlayerIn(0), "shooter", world);
        scene.build(c, names, shows);
        run.harness.Report(std::string(scene.name) + ":");
    }
};

// A bullet as the pause cases tell it: its place, depth, whether it shows
// and whether the pause holds it ("none" before it is made or once gone).
inline std::string Parked(double id) {
    CInstance* b = bullettest::Find(id);
    return b ? V(b, var::x) + " " + V(b, var::y) + " depth " + V(b, var::depth) + " visible " + V(b, var::visible) +
                   " parked " + V(b, var::pause_started)
             : std::string("none");
}
// From here on `count` counts the pause script's calls for the bullets of `object`.
inline void CountPauses(bullettest::BulletRun& run, int32_t object, int32_t& count) {
    run.harness.WatchScript(game::row::PauseGame, [object, &count](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->objectIndex == object) ++count;
    });
}

// A bullet as the first-step pause cases tell it: its place, depth, whether
// its first step is still to come and whether the pause holds it.
inline std::string Held(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "none";
    return R(script::Get(b, var::x)) + " " + R(script::Get(b, var::y)) + " depth " + V(b, var::depth) + " first " +
           V(b, var::first_time) + " held " + V(b, var::pause_started);
}

// The pause cases of a bullet fired down the screen: at dtr 1 from frame 4
// and at dtr 2 from frame 20, each told as "dtr d:" (or, without
// `twoDtrs`, once from frame 4 at the run's own). In each, start() runs
// where given and a bullet is fired at (150, 100) (fire(x, y), its id), the
// game paused in its second frame, a second bullet fired at (200, 100) in
// its third, the pause ended in its fifth; its frames 1 to 8 are told ("t: "
// and what tell() says: by default the bullets as Parked tells them where
// the pause script's calls are counted, else as Held does), and the bullets
// of `own` swept in its ninth.
struct PauseCases {
    bool twoDtrs = true;
    double flying = -1, late = -1;
    int32_t pauses = 0;  // the pause script's calls in the case so far, where counted
    bool counted = false;
    std::function<void()> start;
    std::function<std::string()> tell;
    PauseCases() = default;
    PauseCases(const PauseCases&) = delete;  // a count's watch keeps this address
    PauseCases& operator=(const PauseCases&) = delete;
    // From here on the pause script's calls for the bullets of `object` are counted.
    void Count(bullettest::BulletRun& run, int32_t object) {
        CountPauses(run, object, pauses);
        counted = true;
    }
    // The two bullets as Parked tells them, and the calls counted so far.
    std::string Parked() const {
        return framebullet::Parked(flying) + " | " + framebullet::Parked(late) + " | paused " +
               std::to_string(pauses);
    }
    // The two bullets as Held tells them.
    std::string Held() const { return framebullet::Held(flying) + " | " + framebullet::Held(late); }
    template <typename Fire>
    void Step(bullettest::BulletRun& run, int32_t frame, CInstance* c, std::span<const int32_t> own, Fire&& fire) {
        constexpr int32_t kStarts[] = {4, 20};
        constexpr double kDtrs[] = {1, 2};
        for (size_t k = 0; k < (twoDtrs ? std::size(kStarts) : 1); ++k) {
            const int32_t t = frame - kStarts[k];
            if (t < 0 || t > 9) continue;
            if (t == 0) {
                if (twoDtrs) {
                    *run.dtr = kDtrs[k];
                    run.harness.Report("dtr " + N(kDtrs[k]) + ":");
                }
                if (start) start();
                flying = fire(150, 100);
                late = -1;
                pauses = 0;
            }
            if (t >= 1 && t <= 8)
                run.harness.Report(std::to_string(t) + ": " + (tell ? tell() : counted ? Parked() : Held()));
            if (t == 2) script::SetGlobal(var::paused, 1);
            if (t == 3) late = fire(200, 100);
            if (t == 5) script::SetGlobal(var::paused, 0);
            if (t == 9) Sweep(c, own);
        }
    }
    // The cases played in `run` (before(frame) first in each frame, where
    // given), and their transcript.
    template <typename Fire>
    std::string Play(bullettest::BulletRun& run, std::initializer_list<int32_t> own, Fire fire,
                     std::function<void(int32_t frame)> before = {}) {
        const std::vector<int32_t> swept = own;
        run.beforeStep = [this, &run, swept, fire, before](int32_t frame, CInstance* c) {
            if (before) before(frame);
            Step(run, frame, c, swept, fire);
        };
        return run.Run(twoDtrs ? 30 : 14);
    }
    // The transcript of the two cases of a bullet flying `speed` a step:
    // each line "t: ", the flying bullet and the late one (or "none" before
    // it is made) told by at(x, y, depth, waiting, held) (`waiting` while the
    // late one waits to be set up, `held` while the pause holds it), and
    // what end(dtr, t) adds.
    template <typename At, typename End>
    static std::string Text(double speed, At&& at, End&& end) {
        std::string text;
        for (double dtr : {1.0, 2.0}) {
            const double s = speed * dtr;
            auto line = [&](int32_t t, const std::string& flying, const std::string& late) {
                text += std::to_string(t) + ": " + flying + " | " + late + end(dtr, t) + "\n";
            };
            text += "dtr " + N(dtr) + ":\n";
            line(1, at(150, 100, -104, false, false), "none");
            line(2, at(150, 100 + s, -104, false, false), "none");
            line(3, at(150, 100 + s, -104, false, true), "none");
            line(4, at(150, 100 + s, -104, false, true), at(200, 100, 0, true, true));
            line(5, at(150, 100 + s, -104, false, true), at(200, 100, 0, true, true));
            line(6, at(150, 100 + 2 * s, -104 - s, false, false), at(200, 100, -104, false, false));
            line(7, at(150, 100 + 3 * s, -104 - 2 * s, false, false), at(200, 100 + s, -104, false, false));
            line(8, at(150, 100 + 4 * s, -104 - 3 * s, false, false), at(200, 100 + 2 * s, -104 - s, false, false));
        }
        return text;
    }
    // The same told as Parked tells a bullet, each line ending with the pause
    // script's calls so far (" | paused n"): the flying bullet's from its
    // third frame on, the late one's too from its fourth.
    static std::string ParkedText(double speed) {
        return Text(
            speed,
            [](double x, double y, double depth, bool waiting, bool held) {
                return N(x) + " " + N(y) + " depth " + N(depth) + " visible " + (waiting ? "0" : "1") + " parked " +
                       (held ? "1" : "0");
            },
            [](double, int32_t t) {
                constexpr int32_t kCalls[] = {0, 0, 1, 3, 5, 5, 5, 5};
                return " | paused " + std::to_string(kCalls[t - 1]);
            });
    }
    // The same told as Held tells a bullet, each line ending as end(dtr, t) says.
    template <typename End>
    static std::string HeldText(double speed, End&& end) {
        return Text(
            speed,
            [](double x, double y, double depth, bool waiting, bool held) {
                return N(x) + " " + N(y) + " depth " + N(depth) + " first " + (waiting ? "1" : "0") + " held " +
                       (held ? "1" : "0");
            },
            end);
    }
    static std::string HeldText(double speed) {
        return HeldText(speed, [](double, int32_t) { return std::string(); });
    }
};
// A bullet fired down the screen in frame 4 (fire(x, y), its id), told from
// frame 5 to 12 as Parked tells it with the pause script's calls so far, the
// game paused in frames 6 to 8 and a second bullet fired at (200, 100) in
// frame 7; the transcript.
template <typename Fire>
inline std::string PausedOnce(bullettest::BulletRun& run, int32_t object, Fire fire) {
    auto pauses = std::make_shared<int32_t>(0);
    CountPauses(run, object, *pauses);
    run.beforeStep = [&run, fire, pauses, flying = -1.0, late = -1.0](int32_t frame, CInstance*) mutable {
        if (frame == 4) flying = fire(150, 100);
        if (frame >= 5)
            run.harness.Report(std::to_string(frame) + ": " + Parked(flying) + " | " + Parked(late) + " | paused " +
                               std::to_string(*pauses));
        if (frame == 6) script::SetGlobal(var::paused, 1);
        if (frame == 7) late = fire(200, 100);
        if (frame == 9) script::SetGlobal(var::paused, 0);
    };
    return run.Run(12);
}

// The transcript of PausedOnce for a bullet fired at 2 a step: its depth in
// a step taken from where it stood as the step began (depth(y)), and
// `waiting` while the one made in the pause waits for its first step.
template <typename Depth>
inline std::string PausedOnceText(Depth depth, double waiting) {
    auto at = [](double x, double y, double d, bool shown, bool parked) {
        return N(x) + " " + N(y) + " depth " + N(d) + " visible " + (shown ? "1" : "0") + " parked " +
               (parked ? "1" : "0");
    };
    const std::string late = at(200, 100, waiting, false, true);
    return "5: " + at(150, 100, depth(100), true, false) + " | none | paused 0\n" +
           "6: " + at(150, 102, depth(100), true, false) + " | none | paused 0\n" +
           "7: " + at(150, 102, depth(100), true, true) + " | none | paused 1\n" +
           "8: " + at(150, 102, depth(100), true, true) + " | " + late + " | paused 3\n" +
           "9: " + at(150, 102, depth(100), true, true) + " | " + late + " | paused 5\n" +
           "10: " + at(150, 104, depth(102), true, false) + " | " + at(200, 100, depth(100), true, false) +
           " | paused 5\n" + "11: " + at(150, 106, depth(104), true, false) + " | " +
           at(200, 102, depth(100), true, false) + " | paused 5\n" + "12: " + at(150, 108, depth(106), true, false) +
           " | " + at(200, 104, depth(102), true, false) + " | paused 5\n";
}

// A bullet fired from x 100 (fire(), its id) in frame 4 at dtr 1 and in
// frame 8 at dtr 2, each told in the three frames after as "dtr d step k:
// moved m" and what more(id) adds, then the objects of `own` swept; the
// transcript.
template <typename Fire, typename More>
inline std::string FlownAtTwoDtrs(bullettest::BulletRun& run, std::initializer_list<int32_t> own, Fire fire,
                                  More more) {
    run.beforeStep = [&run, swept = std::vector<int32_t>(own), fire, more, id = -1.0](int32_t frame,
                                                                                      CInstance* c) mutable {
        constexpr double kDtrs[] = {1, 2};
        int32_t phase = 0;
        const double* dtr = CaseAt(frame, kDtrs, phase);
        if (!dtr) return;
        if (phase == 0) {
            *run.dtr = *dtr;
            id = fire(c);
            return;
        }
        run.harness.Report("dtr " + N(*dtr) + " step " + std::to_string(phase) + ": moved " +
                           Moved(script::Get(bullettest::Find(id), var::x) - 100) + more(id));
        if (phase == 3) Sweep(c, swept);
    };
    return run.Run(12);
}

// The sounds played whose numbers are in `sounds` as report lines with named
// arguments, each between what before(self) and after(self) say of the
// instance that plays it (null for none), where given; after each line
// `then` sees the sound.
using Who = std::function<std::string(CInstance* self)>;
inline void WatchSoundsBy(bullettest::BulletRun& run, std::set<double> sounds, Who before, Who after = {},
                          std::function<void(double sound)> then = {}) {
    run.harness.WatchScript(
        game::row::PlaySound, [&run, sounds, before, after, then](CInstance* self, CInstance*, int n, ScriptValue** a) {
            auto arg = [n, a](int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
            const double s = arg(0);
            if (!sounds.count(s)) return;
            run.harness.Report((before ? before(self) : std::string()) + "sound=" + N(s) + " priority=" + N(arg(1)) +
                               " loop=" + N(arg(2)) + " pitch=" + N(arg(3)) + (after ? after(self) : std::string()));
            if (then) then(s);
        });
}
inline void WatchSounds(bullettest::BulletRun& run, std::set<double> sounds,
                        std::function<void(double sound)> then = {}) {
    WatchSoundsBy(run, std::move(sounds), {}, {}, std::move(then));
}

// Whether a sound plays, as the instances of the objects `of` (everyone,
// when empty) ask audio_is_playing: answered by answer(self, sound) in place
// of the audio engine, whose answer hangs on how long its mixer has run;
// each answer told by tell(self, sound, playing) where given. Everyone else
// asks the engine. Set once the game runs.
struct Audio {
    std::set<int32_t> of;
    std::function<bool(CInstance* self, double sound)> answer;
    std::function<void(CInstance* self, double sound, bool playing)> tell;
    BuiltinRoutine original = nullptr;
};
inline Audio g_audio;
inline void ScriptedIsPlaying(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!g_audio.of.empty() && (!self || !g_audio.of.count(self->objectIndex))) {
        g_audio.original(result, self, other, argc, args);
        return;
    }
    const double sound = argc > 0 ? ScriptValue_ToReal(args[0]) : NAN;
    const bool playing = g_audio.answer(self, sound);
    if (g_audio.tell) g_audio.tell(self, sound, playing);
    result.SetReal(playing ? 1 : 0);
}
inline void ScriptAudio(std::set<int32_t> of, std::function<bool(CInstance* self, double sound)> answer,
                        std::function<void(CInstance* self, double sound, bool playing)> tell = {}) {
    g_audio = {std::move(of), std::move(answer), std::move(tell), nullptr};
    controllerstep::Replace("audio_is_playing", ScriptedIsPlaying, &g_audio.original);
}

// The sounds played whose numbers are in `sounds`, each as a report line of
// `as` and its number alone.
inline void NoteSounds(bullettest::BulletRun& run, std::set<double> sounds, std::string as = "sound ") {
    run.harness.WatchScript(game::row::PlaySound, [&run, sounds, as](CInstance*, CInstance*, int n, ScriptValue** a) {
        const double s = n > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (sounds.count(s)) run.harness.Report(as + N(s));
    });
}

// A call of the enemies' hit rule with its arguments by name (instances by
// id); `other` is the hitting bullet, whose `with` on the enemy calls it.
struct EnemyHit {
    CInstance* self;
    CInstance* other;
    double target, damage, knockoff, fade, dir, alarm, by;
};
// Each call of the enemies' hit rule with all its arguments, handed to `seen`.
inline void WatchEnemyHits(runstatetest::LevelRun& run, std::function<void(const EnemyHit&)> seen) {
    run.harness.WatchScript(game::row::HitEnemy, [seen](CInstance* self, CInstance* other, int n, ScriptValue** a) {
        if (n < 7) return;
        auto arg = [a](int k) { return ScriptValue_ToReal(*a[k]); };
        seen({self, other, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6)});
    });
}
// A direction as its turn off `back`, to a thousandth.
inline std::string TurnOff(double dir, double back) { return Moved(std::remainder(dir - back, 360)); }
// Each call of the enemies' hit rule as "HitEnemy <target> damage d
// knock-back k f back along the line t by <by>" (t its direction's turn off
// `back`, read as the call comes; with `named`, "knockoff k fade f" in place
// of "knock-back k f"), and what more(hit) adds.
inline void WatchHitsBack(runstatetest::LevelRun& run, Names& names, double& back,
                          std::function<std::string(const EnemyHit&)> more = {}, bool named = false) {
    WatchEnemyHits(run, [&run, &names, &back, more, named](const EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) +
                           (named ? " knockoff " + N(h.knockoff) + " fade " : " knock-back " + N(h.knockoff) + " ") +
                           N(h.fade) + " back along the line " + TurnOff(h.dir, back) + " by " + names(h.by) +
                           (more ? more(h) : std::string()));
    });
}

// The hit rules' calls as report lines with named arguments (instances by
// their names), and the sounds played whose numbers are in `sounds`.
inline void WatchHits(bullettest::BulletRun& run, Names& names, std::set<double> sounds) {
    auto arg = [](int argc, ScriptValue** a, int k) { return k < argc ? ScriptValue_ToReal(*a[k]) : NAN; };
    run.harness.WatchScript(game::row::HitEnemy, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        run.harness.Report("HitEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " dir=" + N(arg(n, a, 4)) +
                           " alarm=" + N(arg(n, a, 5)) + " by=" + names(arg(n, a, 6)));
    });
    run.harness.WatchScript(
        game::row::HitStaticEnemy, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
            run.harness.Report("HitStaticEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                               " splat=" + N(arg(n, a, 2)) + " dir=" + N(arg(n, a, 3)) + " alarm=" + N(arg(n, a, 4)) +
                               " by=" + names(arg(n, a, 5)));
        });
    run.harness.WatchScript(game::row::HitBoss, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        run.harness.Report("HitBoss target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " by=" + names(arg(n, a, 2)));
    });
    run.harness.WatchScript(game::row::HitPlayer, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        run.harness.Report("HitPlayer target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " dir=" + N(arg(n, a, 4)) +
                           " by=" + names(arg(n, a, 5)) + " name=" + N(arg(n, a, 6)) + " sprite=" + N(arg(n, a, 7)) +
                           " enemy=" + N(arg(n, a, 8)));
    });
    WatchSounds(run, std::move(sounds));
}

// The live instances of `object` as "name at x y depth d" lines, each with
// the extra fields asked for.
inline std::string Live(int32_t object, const char* name, std::initializer_list<const VariableRefEntry*> fields = {}) {
    std::string text;
    for (int32_t id : gameharness::LiveInstances(object)) {
        CInstance* i = InstanceHash::Find(id);
        text += std::string(name) + " x=" + V(i, var::x) + " y=" + V(i, var::y) + " depth=" + V(i, var::depth);
        for (const VariableRefEntry* f : fields) text += std::string(" ") + f->name + "=" + V(i, *f);
        text += "\n";
    }
    return text;
}

// How long the instances of some objects live: each noted in the frame it is
// first seen, with a label taken then, and told once, in the first frame it
// is gone.
struct Lifetimes {
    struct Life {
        int32_t born;
        std::string label;
    };
    std::map<int32_t, Life> alive;
    std::set<int32_t> seen;
    // label(instance, object) names a new one; tell(label, born, lived) a gone one.
    template <typename Label, typename Tell>
    void Look(int32_t frame, std::initializer_list<int32_t> objects, Label&& label, Tell&& tell) {
        Look(frame, std::span(objects.begin(), objects.size()), label, tell);
    }
    template <typename Label, typename Tell>
    void Look(int32_t frame, std::span<const int32_t> objects, Label&& label, Tell&& tell) {
        for (int32_t object : objects)
            for (int32_t id : gameharness::LiveInstances(object))
                if (seen.insert(id).second) alive[id] = {frame, label(InstanceHash::Find(id), object)};
        for (auto it = alive.begin(); it != alive.end();) {
            if (InstanceHash::Find(it->first)) {
                ++it;
                continue;
            }
            tell(it->second.label, it->second.born, frame - it->second.born);
            it = alive.erase(it);
        }
    }
};

// Two rounds of a bullet's ends, the first made (make(c, shooter)) in frame
// 4 and the second in frame 40; what stood in their way (`gone`) swept in
// frame 43 and the game paused from frame 44 for kHeld steps. Each effect of
// the objects `kinds` is told once it is gone: its label(effect, object),
// then `phrase`, the frame it was first seen in and how many steps it lived.
struct EffectRounds {
    static constexpr int32_t kHeld = 10;
    Lifetimes lives;
    template <typename Make, typename Label>
    void Step(bullettest::BulletRun& run, int32_t frame, CInstance* c, Make&& make, std::span<const int32_t> gone,
              std::span<const int32_t> kinds, Label&& label, const std::string& phrase) {
        if (frame == 4 || frame == 40) make(c, run.PlayerIn(0));
        if (frame == 43) Sweep(c, gone);
        if (frame == 44) script::SetGlobal(var::paused, 1);
        if (frame == 44 + kHeld) script::SetGlobal(var::paused, 0);
        lives.Look(frame, kinds, label, [&](const std::string& kind, int32_t seen, int32_t lived) {
            run.harness.Report(Told(kind, phrase, seen, lived));
        });
    }
    // The rounds played in `run` (before(frame) first in each frame, where
    // given), and their transcript.
    template <typename Make, typename Label>
    std::string Play(bullettest::BulletRun& run, Make make, std::initializer_list<int32_t> gone,
                     std::initializer_list<int32_t> kinds, Label label, const std::string& phrase,
                     std::function<void(int32_t frame)> before = {}) {
        const std::vector<int32_t> sweep = gone, looked = kinds;
        run.beforeStep = [=, this, &run](int32_t frame, CInstance* c) {
            if (before) before(frame);
            Step(run, frame, c, make, sweep, looked, label, phrase);
        };
        return run.Run(80);
    }
    // The same, each effect labelled by its kind's name.
    template <typename Make>
    std::string Play(bullettest::BulletRun& run, Make make, std::initializer_list<int32_t> gone,
                     std::initializer_list<Kind> kinds, const std::string& phrase,
                     std::function<void(int32_t frame)> before = {}) {
        std::vector<int32_t> objects;
        std::map<int32_t, std::string> names;
        for (const Kind& k : kinds) {
            objects.push_back(k.object);
            names[k.object] = k.name;
        }
        const std::vector<int32_t> sweep = gone;
        run.beforeStep = [=, this, &run](int32_t frame, CInstance* c) {
            if (before) before(frame);
            Step(
                run, frame, c, make, sweep, objects, [&names](CInstance*, int32_t object) { return names.at(object); },
                phrase);
        };
        return run.Run(80);
    }
    static std::string Told(const std::string& label, const std::string& phrase, int32_t seen, int32_t lived) {
        return label + phrase + std::to_string(seen) + " lived " + std::to_string(lived) + " steps";
    }
    // A line of the transcript.
    static std::string Line(const std::string& label, const std::string& phrase, int32_t seen, int32_t lived) {
        return Told(label, phrase, seen, lived) + "\n";
    }
    // How many steps an effect of four frames playing at `speed` lives: its
    // animation ends in the step it passes its last frame.
    static int32_t Lived(double speed) { return int32_t(std::ceil(4 / speed - 1e-9)); }
    // The usual round: a wall block from (152, 142), a bullet of `bullet`
    // fired at it from (150, 150) with the gun values gun(200) and one from
    // (150, 200) with gun(3), which ends past its range.
    template <typename Gun>
    static auto AtAWallAndPastTheRange(int32_t bullet, Gun gun) {
        return [bullet, gun](CInstance* c, CInstance* p) {
            Made(c, object::kWall, 152, 142);
            bullettest::Fire(p, bullet, 150, 150, gun(200));  // ends on the wall
            bullettest::Fire(p, bullet, 150, 200, gun(3));    // ends past its range
        };
    }
    // The transcript of two rounds told as `phrase` says, the effects seen
    // in frames 6 and 42, each round's in the order of `kinds`: each kind's
    // label and the steps it lives unpaused.
    static std::string Text(const std::string& phrase, std::initializer_list<std::pair<std::string, int32_t>> kinds) {
        std::string text;
        for (int32_t seen : {6, 42})
            for (const auto& [label, lived] : kinds)
                text += Line(label, phrase, seen, lived + (seen == 42 ? kHeld : 0));
        return text;
    }
};

// Bullets fired in frame 4 (fire(shooter, k) for k from 0 to n - 1, each
// its id) and, unless `move` is off, moved to (120, 200) after their Create
// as the firing code may; in frames 5 and 6, after their first and second
// steps, told a line each ("1: " or "2: " and what tell(bullet) says), with
// what before(frame) and after(frame) tell ahead of and behind them where
// given; then the bullets of `own` swept.
struct FirstSteps {
    bool move = true;
    std::function<std::string(int32_t frame)> before, after;
    std::vector<double> ids;
    template <typename Fire, typename Tell>
    void Step(bullettest::BulletRun& run, int32_t frame, CInstance* c, size_t n, std::initializer_list<int32_t> own,
              Fire&& fire, Tell&& tell) {
        if (frame == 4)
            for (size_t k = 0; k < n; ++k) {
                ids.push_back(fire(run.PlayerIn(0), k));
                if (!move) continue;
                script::Set(bullettest::Find(ids.back()), var::x, 120);
                script::Set(bullettest::Find(ids.back()), var::y, 200);
            }
        if (frame != 5 && frame != 6) return;
        if (before) run.harness.Report(before(frame));
        for (double id : ids) run.harness.Report(std::to_string(frame - 4) + ": " + tell(bullettest::Find(id)));
        if (after) run.harness.Report(after(frame));
        if (frame == 6) Sweep(c, own);
    }
};

// How the first steps turned bullets fired alike along `aim`: how many
// turned by more than `most` either way, by a fraction of a degree, or with
// their picture not half a turn from their way, and which turns came up.
struct TurnTally {
    int32_t outside = 0, fractional = 0, angleOff = 0;
    std::set<double> turns;
    TurnTally(const std::vector<double>& ids, double aim, double most) {
        for (double id : ids) {
            CInstance* b = bullettest::Find(id);
            const double turn = script::Get(b, var::bullet_dir) - aim;
            if (turn < -most || turn > most) ++outside;
            if (turn != std::round(turn)) ++fractional;
            if (script::Get(b, var::image_angle) != script::Get(b, var::bullet_dir) + 180) ++angleOff;
            turns.insert(turn);
        }
    }
    std::string Counts() const {
        return "outside " + std::to_string(outside) + ", fractional " + std::to_string(fractional) + ", angle off " +
               std::to_string(angleOff);
    }
    // The turns seen, each after a space.
    std::string Seen() const {
        std::string text;
        for (double t : turns) text += " " + N(t);
        return text;
    }
};
// `n` bullets fired alike in frame 4 (fire(shooter), each its id) and in
// frame 5 how their first steps turned them along `aim`, each by `most` at
// the most either way, told as "outside o, fractional f, angle off a, turns
// seen" and the turns; then the bullets of `own` swept. The transcript.
template <typename Fire>
inline std::string TurnsOfMany(bullettest::BulletRun& run, int32_t n, std::initializer_list<int32_t> own, Fire fire,
                               double aim, double most) {
    run.beforeStep = [=, &run, swept = std::vector<int32_t>(own), ids = std::vector<double>()](int32_t frame,
                                                                                               CInstance* c) mutable {
        if (frame == 4)
            for (int32_t k = 0; k < n; ++k) ids.push_back(fire(run.PlayerIn(0)));
        if (frame != 5) return;
        const TurnTally tally(ids, aim, most);
        run.harness.Report(tally.Counts() + ", turns seen" + tally.Seen());
        Sweep(c, swept);
    };
    return run.Run(6);
}

// ---------------------------------------------------------------------------
// Watches on the engine's routines

// The engine's random draws, their answers forced in turn (0 once the list
// is used up), each call noted with its arguments and with the instance that
// drew it. With `of` set only the draws of instances of those objects are
// forced, and only while answers are left (with `zeroAfter`, 0 once they are
// used up); every other draw is the engine's own.
struct Draws {
    std::vector<double> forced;
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> drawn;  // each call's instance and arguments, from the start
    std::map<std::string, BuiltinRoutine> originals;
    std::set<int32_t> of;
    bool zeroAfter = false;
    std::string Calls() const {
        std::string text;
        for (const std::string& c : calls) text += "[" + c + "]";
        return text;
    }
    // One instance's draws so far, each as "[arguments]", or "none".
    std::string CallsOf(double id) const {
        std::string text;
        for (const auto& [by, args] : drawn)
            if (by == int32_t(id)) text += "[" + args + "]";
        return text.empty() ? "none" : text;
    }
};
inline Draws g_draws;
inline void Forced(const char* name, ScriptValue& result, CInstance* self, CInstance* other, int argc,
                   ScriptValue* args) {
    if (!g_draws.of.empty() &&
        (!self || !g_draws.of.count(self->objectIndex) || (g_draws.forced.empty() && !g_draws.zeroAfter))) {
        g_draws.originals[name](result, self, other, argc, args);
        return;
    }
    std::string arguments;
    for (int k = 0; k < argc; ++k) arguments += (k ? " " : "") + N(ScriptValue_ToReal(args[k]));
    g_draws.calls.push_back(std::string(name) + (argc ? " " : "") + arguments);
    g_draws.drawn.emplace_back(self ? self->id : -1, arguments);
    result.SetReal(g_draws.forced.empty() ? 0 : g_draws.forced.front());
    if (!g_draws.forced.empty()) g_draws.forced.erase(g_draws.forced.begin());
}
template <const char* Name>
inline void ForcedDraw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    Forced(Name, result, self, other, argc, args);
}
inline constexpr char kIrandomRange[] = "irandom_range";
inline constexpr char kRandomRange[] = "random_range";
inline constexpr char kIrandom[] = "irandom";
inline constexpr char kRandom[] = "random";
inline constexpr char kChoose[] = "choose";
// From here on the named draws (irandom_range, random_range, irandom,
// random, choose) answer from g_draws.forced; the list starts empty.
inline void ForceDraws(std::initializer_list<const char*> names = {kIrandomRange, kRandomRange}) {
    g_draws = {};
    for (const char* name : names) {
        BuiltinRoutine original = nullptr;
        const std::string n = name;
        if (n == kIrandomRange) controllerstep::Replace(name, ForcedDraw<kIrandomRange>, &original);
        if (n == kRandomRange) controllerstep::Replace(name, ForcedDraw<kRandomRange>, &original);
        if (n == kIrandom) controllerstep::Replace(name, ForcedDraw<kIrandom>, &original);
        if (n == kRandom) controllerstep::Replace(name, ForcedDraw<kRandom>, &original);
        if (n == kChoose) controllerstep::Replace(name, ForcedDraw<kChoose>, &original);
        g_draws.originals[n] = original;
    }
}
// The same for the draws of the instances of `objects` alone (the bullet
// under test and what it makes), and while answers are left (with
// `zeroAfter`, 0 once they are used up).
inline void ForceDrawsOf(std::initializer_list<int32_t> objects,
                         std::initializer_list<const char*> names = {kIrandomRange, kRandomRange},
                         bool zeroAfter = false) {
    ForceDraws(names);
    g_draws.of = objects;
    g_draws.zeroAfter = zeroAfter;
}
// Puts the engine's own draws back.
inline void UnforceDraws() {
    for (auto& [name, routine] : g_draws.originals)
        if (routine) controllerstep::Replace(name.c_str(), routine);
    g_draws.originals.clear();
}

// What the bullets of one object make: each instance_create_depth they call
// noted with the bullet and its direction then, and, where asked, told as a
// report line as it happens, with its place from the bullet's and its depth.
struct Creation {
    int32_t object;
    double id;
    int32_t by;
    double dir;  // the bullet's
};
struct Creations {
    int32_t bullet = -1;
    std::map<int32_t, std::string> names;  // of the objects made
    std::vector<Creation> made;
    std::function<void(const std::string&)> tell;
    BuiltinRoutine create = nullptr;
    std::string What(int32_t object) const {
        auto it = names.find(object);
        return it != names.end() ? it->second : N(object);
    }
};
inline Creations g_creations;
inline void NotedCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_creations.create(result, self, other, argc, args);
    if (!self || self->objectIndex != g_creations.bullet || argc < 4) return;
    const int32_t object = int32_t(ScriptValue_ToReal(args[3]));
    g_creations.made.push_back({object, ScriptValue_ToReal(result), self->id, script::Get(self, var::bullet_dir)});
    if (g_creations.tell)
        g_creations.tell("made " + g_creations.What(object) + " ahead " +
                         Moved(ScriptValue_ToReal(args[0]) - script::Get(self, var::x)) + " " +
                         Moved(ScriptValue_ToReal(args[1]) - script::Get(self, var::y)) + " depth " +
                         Moved(ScriptValue_ToReal(args[2])));
}
inline void NoteCreations(bullettest::BulletRun& run, int32_t bullet, std::map<int32_t, std::string> names,
                          bool tell = true) {
    g_creations.bullet = bullet;
    g_creations.names = std::move(names);
    g_creations.made.clear();
    g_creations.tell = nullptr;
    if (tell) g_creations.tell = [&run](const std::string& line) { run.harness.Report(line); };
    controllerstep::Replace("instance_create_depth", NotedCreate, &g_creations.create);
}

// From here on each instance of `object` a bullet of `bullet` makes is handed
// to made(creation, line) as it is made, with its made line; what the bullet
// makes besides is left out.
inline void WatchMade(bullettest::BulletRun& run, int32_t bullet, int32_t object, const std::string& name,
                      std::function<void(const Creation&, const std::string& line)> made) {
    NoteCreations(run, bullet, {{object, name}}, false);
    g_creations.tell = [object, made](const std::string& line) {
        const Creation& m = g_creations.made.back();
        if (m.object == object) made(m, line);
    };
}

// What the bullets of a run do, as it happens, each line told by who does it
// (by `names`): every hit rule's call (WatchHits), every sound of `sounds`
// by the instance that plays it ("who: sound=..."), and, from Start on,
// every object a bullet makes, with its place from the bullet's and its
// depth ("who: made ...").
struct WhoWatch {
    bullettest::BulletRun& run;
    Names own;  // the names, unless the watch is given others
    Names& names;
    WhoWatch(bullettest::BulletRun& r, std::set<double> sounds) : run(r), names(own) { Listen(std::move(sounds)); }
    WhoWatch(bullettest::BulletRun& r, Names& n, std::set<double> sounds) : run(r), names(n) {
        Listen(std::move(sounds));
    }
    WhoWatch(const WhoWatch&) = delete;  // the watches keep this address
    WhoWatch& operator=(const WhoWatch&) = delete;
    // The bullets of `bullet` and the names of what they make; note(creation),
    // where given, sees each creation first and says whether it is told.
    void Start(int32_t bullet, std::map<int32_t, std::string> made, std::function<bool(const Creation&)> note = {}) {
        NoteCreations(run, bullet, std::move(made), false);
        g_creations.tell = [this, note](const std::string& line) {
            const Creation& c = g_creations.made.back();
            if (note && !note(c)) return;
            run.harness.Report(names(c.by) + ": " + line);
        };
    }
    // A case's start: nobody named but the shooter.
    void Clear(CInstance* shooter) {
        names.of.clear();
        names.of[shooter->id] = "shooter";
    }

  private:
    void Listen(std::set<double> sounds) {
        WatchHits(run, names, {});
        WatchSoundsBy(run, std::move(sounds),
                      [this](CInstance* self) { return (self ? names(self->id) : std::string("?")) + ": "; });
    }
};

// Which of a part's three tests the bullets of one object ran, in turn: " x t"
// for the target test (the enemies looked for, x the bullet's), "w" for the
// wall test, "r" for the range end.
struct PartTests {
    int32_t bullet = -1;
    std::string ran;
    BuiltinRoutine exists = nullptr, meeting = nullptr, distance = nullptr;
};
inline PartTests g_parts;
inline bool ByTheBullet(CInstance* self) { return self && self->objectIndex == g_parts.bullet; }
inline void NotedExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (ByTheBullet(self) && argc == 1 && ScriptValue_ToReal(args[0]) == enemytest::kEnemy)
        g_parts.ran += " " + N(script::Get(self, var::x)) + " t";
    g_parts.exists(result, self, other, argc, args);
}
inline void NotedMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (ByTheBullet(self) && argc == 3 && ScriptValue_ToReal(args[2]) == object::kLevelObject) g_parts.ran += "w";
    g_parts.meeting(result, self, other, argc, args);
}
inline void NotedDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (ByTheBullet(self)) g_parts.ran += "r";
    g_parts.distance(result, self, other, argc, args);
}
inline void NotePartTests(int32_t bullet) {
    g_parts = {};
    g_parts.bullet = bullet;
    controllerstep::Replace("instance_exists", NotedExists, &g_parts.exists);
    controllerstep::Replace("place_meeting", NotedMeeting, &g_parts.meeting);
    controllerstep::Replace("point_distance", NotedDistance, &g_parts.distance);
}

// How a step flies in parts: a case's speed and frame time, and the bullet's
// x after each part.
struct PartsCase {
    double speed, dtr;
    std::vector<double> at;
};
// A table of such cases, each 3 frames long from frame 4 on: in its first
// frame a bullet fired at dtr 1 (fire(case), its id); in its second the
// part tests its first step ran told as "first step:" and them (unless
// `tellFirst` is off), and the case's dtr set; in its third the part tests
// its second step ran told as "speed s dtr d:" and them, then " then " and
// where(id), and the bullet's objects `own` swept. The part tests are what
// ran() says, by default what NotePartTests noted.
template <typename Case = PartsCase>
struct PartsTable {
    std::span<const Case> cases;
    std::vector<int32_t> own;
    bool tellFirst = true;
    std::function<std::string()> ran = [] { return g_parts.ran; };
    double id = -1;
    template <typename Fire, typename Where>
    void Step(bullettest::BulletRun& run, int32_t frame, CInstance* c, Fire&& fire, Where&& where) {
        int32_t phase = 0;
        const Case* k = CaseAt(frame, cases, phase, 3);
        if (!k) return;
        if (phase == 0) {
            *run.dtr = 1;
            id = fire(*k);
            g_parts.ran.clear();
        } else if (phase == 1) {
            if (tellFirst) run.harness.Report("first step:" + ran());
            *run.dtr = k->dtr;
            g_parts.ran.clear();
        } else {
            run.harness.Report("speed " + N(k->speed) + " dtr " + N(k->dtr) + ":" + ran() + " then " + where(id));
            Sweep(c, own);
        }
    }
    // The table's transcript: "first step:" and `first` (where told), each
    // part " x" and what part(case, x) says it ran, then " then " and what
    // then(case, x) says of the bullet at the last x.
    template <typename Part, typename Then>
    std::string Text(const std::string& first, Part&& part, Then&& then) const {
        std::string text;
        for (const Case& k : cases) {
            if (tellFirst) text += "first step:" + first + "\n";
            text += "speed " + N(k.speed) + " dtr " + N(k.dtr) + ":";
            for (double x : k.at) text += " " + N(x) + " " + part(k, x);
            text += " then " + then(k, k.at.back()) + "\n";
        }
        return text;
    }
    int32_t Frames() const { return 4 + 3 * int32_t(cases.size()); }
};

// What each prop was told as it was destroyed (its Destroy breaks it), in
// turn: whither it breaks and for whom.
struct PropEnd {
    double dir, player;
};
struct PropEnds {
    std::vector<PropEnd> ends;
    BuiltinRoutine destroy = nullptr;
};
inline PropEnds g_props;
inline void NotedPropDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == object::kProp && argc == 0)
        g_props.ends.push_back({script::Get(self, var::destruct_dir), script::Get(self, var::destruct_player)});
    g_props.destroy(result, self, other, argc, args);
}
inline void NotePropEnds() {
    g_props = {};
    controllerstep::Replace("instance_destroy", NotedPropDestroy, &g_props.destroy);
}

// ---------------------------------------------------------------------------
// Scenes a bullet flies into

// What a scene puts in the bullet's way, the names it gives and what it
// shows once the bullet is done.
using Build = std::function<void(CInstance* c, Names& names, Shows& shows)>;
inline void Nothing(CInstance*, Names&, Shows&) {}
// A show of one of an instance's variables: "name value".
inline std::function<std::string()> ShowOf(double id, const VariableRefEntry& v) {
    return [id, &v] { return std::string(v.name) + " " + V(id, v); };
}
// A wall block from (x, y).
inline Build WallAt(double x, double y = 142) {
    return [x, y](CInstance* c, Names&, Shows&) { Made(c, object::kWall, x, y); };
}
// An enemy at (156, 153), its box reaching the bullets' line, a wall from
// (wallX, 142) in the same part.
inline Build EnemyAndWall(double wallX) {
    return [wallX](CInstance* c, Names& n, Shows&) {
        n.of[int32_t(Enemy(c, 156, 153, 5, 0))] = "enemy";
        Made(c, object::kWall, wallX, 142);
    };
}
// A static enemy and an enemy both at (x, 150), the static one made first.
inline Build EnemyAndStatic(double x) {
    return [x](CInstance* c, Names& n, Shows&) {
        n.of[int32_t(StaticEnemy(c, x, 150, 3, 0))] = "static";
        n.of[int32_t(Enemy(c, x, 150, 5, 0))] = "enemy";
    };
}
// A boss of `lives` that can be hurt from (bossX, 142), a static enemy at
// (staticX, 150) named `as`, and a wall from (wallX, 142).
inline Build StaticBossAndWall(double bossX, double staticX, double wallX, double lives = 3,
                               const char* as = "static") {
    return [=](CInstance* c, Names& n, Shows&) {
        n.of[int32_t(Boss(c, bossX, 142, lives, 1))] = "boss";
        n.of[int32_t(StaticEnemy(c, staticX, 150, 3, 0))] = as;
        Made(c, object::kWall, wallX, 142);
    };
}
// A boss from (x, 142) of `lives` that can take damage or not, at `depth`
// unless NAN, with its lives shown unless `quiet`, and a wall from (wallX,
// 142) unless it is NAN.
inline Build BossOf(double x, double lives, double canTakeDamage, double depth = NAN, double wallX = NAN,
                    bool quiet = false) {
    return [=](CInstance* c, Names& n, Shows& s) {
        const double b = Boss(c, x, 142, lives, canTakeDamage);
        if (!std::isnan(depth)) script::Set(bullettest::Find(b), var::depth, depth);
        n.of[int32_t(b)] = "boss";
        if (!std::isnan(wallX)) Made(c, object::kWall, wallX, 142);
        if (!quiet) s.push_back(ShowOf(b, var::boss_lives));
    };
}
// An enemy that cannot be hurt now at (x, 150) on the line, a wall from
// (wallX, 142) just past it.
inline Build EnemyBeforeWall(double x, double wallX, double lives, double invincible) {
    return [=](CInstance* c, Names& n, Shows&) {
        n.of[int32_t(Enemy(c, x, 150, lives, invincible))] = "enemy";
        Made(c, object::kWall, wallX, 142);
    };
}
// The nearest enemy at (152, 150) with its box off the line, a farther one
// at (164, 150) on it.
inline void NearestOffTheLine(CInstance* c, Names& n, Shows&) {
    n.of[int32_t(Enemy(c, 152, 150, 5, 0, {20, 30, -6, 6}))] = "near";
    n.of[int32_t(Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
}
// The nearest static enemy at (152, 150) out of lives, a farther one at
// (164, 150) on the line.
inline void NearestStaticOutOfLives(CInstance* c, Names& n, Shows&) {
    n.of[int32_t(StaticEnemy(c, 152, 150, 0, 0))] = "near";
    n.of[int32_t(StaticEnemy(c, 164, 150, 3, 0, {-14, 14, -6, 6}))] = "far";
}
// A hidden door from (x, y) that may show or not, and whether it is hidden
// once the bullet is done.
inline Build HiddenDoor(double x, double y, double canUnhide) {
    return [=](CInstance* c, Names&, Shows& s) {
        const double d = Door(c, x, y, canUnhide, 1);
        s.push_back([d] { return "door hidden " + V(d, var::hidden); });
    };
}
// A prop from (x, y) (told as `what`): whether it stands once the bullet is
// done and, for each prop destroyed since it was made, whither it broke and
// for whom.
inline Build PropAt(double x, double y, const char* what = "prop") {
    return [=](CInstance* c, Names& n, Shows& s) {
        const double prop = Made(c, object::kProp, x, y);
        g_props.ends.clear();
        s.push_back([prop, &n, what] {
            std::string text = std::string(what) + " " + (bullettest::Find(prop) ? "stands" : "gone");
            for (const PropEnd& e : g_props.ends) text += ", destroyed toward " + N(e.dir) + " for " + n(e.player);
            return text;
        });
    };
}
// What a bullet made at (150, 150) stands inside: an enemy in a wall, a
// static enemy, a boss of `lives` that can be hurt, a wall block, a prop.
inline void InEnemyInAWall(CInstance* c, Names& n, Shows&) {
    n.of[int32_t(Enemy(c, 150, 150, 5, 0))] = "enemy";
    Made(c, object::kWall, 144, 142);
}
inline void InStaticEnemy(CInstance* c, Names& n, Shows&) { n.of[int32_t(StaticEnemy(c, 150, 150, 3, 0))] = "static"; }
inline Build InBoss(double lives = 3) {
    return [lives](CInstance* c, Names& n, Shows&) { n.of[int32_t(Boss(c, 144, 142, lives, 1))] = "boss"; };
}
inline void InWall(CInstance* c, Names&, Shows&) { Made(c, object::kWall, 144, 142); }
inline void InProp(CInstance* c, Names&, Shows&) { Made(c, object::kProp, 144, 142); }

// The statue cases: the world, whether the statue holds its ghost, whether
// the ghost is away already, and whether a bullet that meets it lets the
// ghost go.
struct StatueCase {
    double world, withGhost, ghostAway;
    bool released;
};
inline constexpr StatueCase kStatueCases[] = {{1, 1, 0, true}, {1, 1, 1, false}, {1, 0, 0, false}, {2, 1, 0, false}};
inline std::string StatueName(const StatueCase& s) {
    return "a statue in world " + N(s.world) + " with_ghost " + N(s.withGhost) + " ghost_away " + N(s.ghostAway);
}
// A statue of a case from (x, y), and what it asks of its ghost once the
// bullet is done: "statue release_ghost r first_dir d".
inline Build StatueAt(double x, double y, const StatueCase& st) {
    return [=](CInstance* c, Names&, Shows& shows) {
        script::SetGlobal(var::world_number, st.world);
        const double statue = Statue(c, x, y, st.withGhost, st.ghostAway);
        shows.push_back([statue] {
            return "statue release_ghost " + V(statue, var::release_ghost) + " first_dir " + V(statue, var::first_dir);
        });
    };
}

// A scene of a table: its name, what it builds and what it expects.
struct Scene {
    std::string name;
    Build build;
    std::string expected;
};
// From here on the door `door` told as a bullet meets the wall it stands in:
// "wall effect made, door hidden h" as the Create row `wallEffect` runs,
// "door hidden h" after each of the bullet's sounds `sounds`.
inline void WatchTheDoor(bullettest::BulletRun& run, int32_t wallEffect, std::set<double> sounds, const double& door) {
    run.harness.WatchEvent(wallEffect, [&run, &door](CInstance*, CInstance*) {
        run.harness.Report("wall effect made, door hidden " + V(door, var::hidden));
    });
    WatchSounds(run, std::move(sounds),
                [&run, &door](double) { run.harness.Report("door hidden " + V(door, var::hidden)); });
}

// A table of scenes a bullet flies into, one after another, each `each`
// frames long from frame 4 on, in the world given (NAN: as it is): in its
// first frame the scene is set up (Stage::Start) and the bullet fired; in its
// second what `first` tells of it, where a table asks; in its third "after
// one step " and where it is (`flying`) while it still flies, where asked; in
// its last what `done` tells once it is done, then what the scene shows, and
// the bullet's objects `own` and the scene swept.
template <typename Scene>
struct SceneTable {
    bullettest::BulletRun& run;
    const std::vector<Scene>& scenes;
    std::vector<int32_t> own;
    int32_t each = 4;
    double world = 3;
    Stage stage{};
    double id = -1;
    std::function<std::string(double id)> first{};
    std::function<std::string(double id)> flying = [](double bullet) { return Flown(bullet); };
    // fire(scene) fires the bullet, its id; done(id) is the case's report.
    template <typename Fire, typename Done>
    void Step(int32_t frame, CInstance* c, Fire&& fire, Done&& done) {
        int32_t phase = 0;
        const Scene* scene = CaseAt(frame, scenes, phase, each);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run, c, *scene, world);
            id = fire(*scene);
        } else if (phase == 1 && first) {
            run.harness.Report(first(id));
        } else if (phase == 2 && flying && bullettest::Find(id)) {
            run.harness.Report("after one step " + flying(id));
        }
        if (phase != each - 1) return;
        run.harness.Report(done(id));
        for (auto& show : stage.shows) run.harness.Report(show());
        SweepScene(c, own);
    }
    // The table's transcript: each scene's name, what head(scene) adds, what
    // it expects and what `tail` adds.
    std::string Expected(const std::function<std::string(const Scene&)>& head = {},
                         const std::string& tail = "") const {
        std::string text;
        for (const Scene& s : scenes) text += s.name + ":\n" + (head ? head(s) : std::string()) + s.expected + tail;
        return text;
    }
    int32_t Frames() const { return 4 + each * int32_t(scenes.size()); }
};
// The first step of a bullet that turns out of a wall block it is made in,
// as a bouncing one does: fired along `dir` at (150, 150), where build(c,
// names) has put what it is made in, its first step turns it to `turned`; a
// case that keeps it for a second step (`second`) sees it meet there what it
// was made in.
struct SpawnCase {
    const char* name;
    double dir;
    std::function<void(CInstance* c, Names& names)> build;
    double turned;
    bool second;
};
// A table of such cases, each 3 frames long from frame 4 on: nobody named but
// the shooter and the case told, what it builds made, the bullet fired
// (fire(dir), its id) from (100, 100), named "shot" and, as the firing code
// may, moved to (150, 150); after its first step "first step: " and where it
// is (Flown with its direction), its angle, whether it shows and its first
// step is over, its start, its contact, what draws(id) says of its draws and
// each breakable it broke, whither and for whom; then the case swept
// (sweep(c)), unless it keeps the bullet for a second step.
struct SpawnTable {
    bullettest::BulletRun& run;
    std::span<const SpawnCase> cases;
    Names& names;
    double id = -1;
    template <typename Fire, typename DrawsOf, typename SweepAll>
    void Step(int32_t frame, CInstance* c, Fire&& fire, DrawsOf&& draws, SweepAll&& sweep) {
        int32_t phase = 0;
        const SpawnCase* k = CaseAt(frame, cases, phase, 3);
        if (!k) return;
        if (phase == 0) {
            names.of.clear();
            names.of[run.PlayerIn(0)->id] = "shooter";
            g_props.ends.clear();
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, names);
            id = fire(k->dir);
            names.of[int32_t(id)] = "shot";
            script::Set(bullettest::Find(id), var::x, 150);
            script::Set(bullettest::Find(id), var::y, 150);
        } else if (phase == 1) {
            CInstance* b = bullettest::Find(id);
            std::string props;
            for (const PropEnd& e : g_props.ends)
                props += ", a breakable broken toward " + N(e.dir) + " for " + names(e.player);
            run.harness.Report("first step: " + Flown(id, true) + " angle " + R(script::Get(b, var::image_angle)) +
                               " visible " + V(b, var::visible) + " first " + V(b, var::first_time) + " start " +
                               V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " take_hit " +
                               V(b, var::take_hit) + " draws " + draws(id) + props);
            if (!k->second) sweep(c);
        } else {
            sweep(c);
        }
    }
    // The table's transcript: `none` what the draws of a bullet that drew
    // nothing tell, second(case) what its second step does; a case fired
    // along 200 is the one inside a breakable, whose break adds `broken` to
    // the draws.
    template <typename Second>
    std::string Text(const std::string& none, Second&& second, const std::string& broken = "") const {
        std::string text;
        for (const SpawnCase& k : cases) {
            text += std::string(k.name) + ":\nfirst step: at 150 150 dir " + R(k.turned) + " distance 0 angle " +
                    R(k.turned + 180) + " visible 1 first 0 start 150 150 take_hit 0 draws " + none;
            if (k.dir == 200) text += broken + ", a breakable broken toward 200 for shooter";
            text += "\n";
            if (k.second) text += second(k);
        }
        return text;
    }
    int32_t Frames() const { return 4 + 3 * int32_t(cases.size()); }
    // The table played in `run` (before(frame) first in each frame), and its
    // transcript.
    template <typename Fire, typename DrawsOf, typename SweepAll>
    std::string Play(std::function<void(int32_t frame)> before, Fire fire, DrawsOf draws, SweepAll sweep) {
        run.beforeStep = [=, this](int32_t frame, CInstance* c) {
            before(frame);
            Step(frame, c, fire, draws, sweep);
        };
        return run.Run(Frames());
    }
};
// The cases of such a table that every bouncing bullet shares: made in the
// open, and inside a breakable (fired along 200).
inline const SpawnCase kSpawnInTheOpen = {"in the open", 30, [](CInstance*, Names&) {}, 30, false};
inline const SpawnCase kSpawnInABreakable = {"inside a breakable", 200,
                                             [](CInstance* c, Names&) { Made(c, object::kProp, 140, 144); },
                                             AwayFrom(148, 152, 150, 150), false};
// A bouncing bullet long inside a wall block from x 144 to 159: in frame 4,
// once begin(shooter) has run, the block made and the bullet fired at (150,
// 150) flying 1 a step (fire(shooter), its id), so that its first step turns
// it out of the block from its centre (152, 150) to 180; in frames 6 to 17
// "x X take_hit T dist_bounce D" told and what more(bullet) adds, and in
// frame 17 what end() tells before the bullet's objects and the scene are
// swept (sweep(c)); the transcript.
template <typename Begin, typename Fire, typename More, typename End, typename SweepAll>
inline std::string LongInAWall(bullettest::BulletRun& run, Begin begin, Fire fire, More more, End end, SweepAll sweep) {
    run.beforeStep = [=, &run, id = -1.0](int32_t frame, CInstance* c) mutable {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            begin(p);
            Made(c, object::kWall, 144, 142);
            id = fire(p);
        }
        CInstance* b = bullettest::Find(id);
        if (frame >= 6 && frame <= 17)
            run.harness.Report("x " + V(b, var::x) + " take_hit " + V(b, var::take_hit) + " dist_bounce " +
                               V(b, var::dist_bounce) + more(b));
        if (frame == 17) {
            run.harness.Report(end());
            sweep(c);
        }
    };
    return run.Run(18);
}

// A report made of lines, the last one's end left to the report.
inline std::string Lines(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// ---------------------------------------------------------------------------
// The tournament

// A tournament level's two players for a table of cases: the shooter (slot
// 0) and its target (slot 1).
struct Duel {
    bullettest::BulletRun& run;
    explicit Duel(bullettest::BulletRun& r) : run(r) {
        run.level.players = 2;
        run.level.tOn = 1;
    }
    CInstance* Shooter() const { return run.PlayerIn(0); }
    CInstance* Target() const { return run.PlayerIn(1); }
    // Both held still where a case stands them, whatever their own steps did:
    // the target at (x, y) in `state` (the slide state held in place),
    // invincible or not, with lives for more than a hit; the shooter on the
    // bullets' start (150, 150) or out of the way at (60, 60).
    void Hold(double x, double y, double state, double invincible, bool shooterOnTheLine) const {
        CInstance* p = Shooter();
        CInstance* q = Target();
        for (CInstance* who : {p, q}) {
            script::Set(who, var::xprevious, script::Get(who, var::x));
            script::Set(who, var::yprevious, script::Get(who, var::y));
        }
        script::Set(q, var::x, x);
        script::Set(q, var::y, y);
        script::Set(q, var::state, state);
        if (state == 290) playertest::HoldInSlide(q);
        script::Set(q, var::invincible, invincible);
        script::Set(q, var::player_lives, 5);
        const double at = shooterOnTheLine ? 150 : 60;
        script::Set(p, var::x, at);
        script::Set(p, var::y, at);
    }
    // The case of `cases` a frame belongs to, each case `each` frames long
    // from frame 4 on, and the frame's place in it; its players held where it
    // stands them (its targetX, targetY, state, invincible and
    // shooterOnTheLine). Null outside the table.
    template <typename Cases>
    auto Held(int32_t frame, const Cases& cases, int32_t& phase, int32_t each = 4) const {
        const auto* d = CaseAt(frame, cases, phase, each);
        if (d) Hold(d->targetX, d->targetY, d->state, d->invincible, d->shooterOnTheLine);
        return d;
    }
    // A case's start: its name reported, the two players named by their
    // roles and nobody else yet, and an enemy standing on the bullets' line
    // at (enemyX, 150), named "enemy", where the case has one.
    void Start(CInstance* c, Names& names, const char* caseName, bool enemyOnTheLine, double enemyX = 156,
               const char* shooter = "the shooter", const char* target = "the target") const {
        names.of.clear();
        names.of[Shooter()->id] = shooter;
        names.of[Target()->id] = target;
        run.harness.Report(std::string(caseName) + ":");
        if (enemyOnTheLine) names.of[int32_t(Enemy(c, enemyX, 150, 5, 0))] = "enemy";
    }
    // After a case the target moves and can be hurt again.
    void Free() const {
        script::Set(Target(), var::state, kMoveState);
        script::Set(Target(), var::invincible, 0);
    }
    // A case's bullet: a boss on the bullets' line from (152, 142), of 3
    // lives and able to take damage, named "boss", where the case has one;
    // then the bullet of `object` fired by the shooter from (150, 150) with
    // the gun values `gun` and the case's damage. Its id.
    template <typename Case>
    double Fire(CInstance* c, Names& names, const Case& d, int32_t object, bullettest::Gun gun) const {
        if (d.bossOnTheLine) names.of[int32_t(Boss(c, 152, 142, 3, 1))] = "boss";
        gun.hitpoints = d.hitpoints;
        return bullettest::Fire(Shooter(), object, 150, 150, gun);
    }
    // A table of cases played frame by frame, each `each` frames long: its
    // players held where it stands them (Held); at its start (Start) the
    // bullet fired (fire(case)); in its last frame what done() tells, the
    // bullet's objects `own`, bosses and enemies swept and the target freed.
    template <typename Cases, typename Fire, typename Done>
    void Play(int32_t frame, CInstance* c, Names& names, const Cases& cases, Fire&& fire, Done&& done,
              std::initializer_list<int32_t> own, int32_t each = 4) const {
        int32_t phase = 0;
        const auto* d = Held(frame, cases, phase, each);
        if (!d) return;
        if (phase == 0) {
            Start(c, names, d->name, d->enemyOnTheLine);
            fire(*d);
        } else if (phase == each - 1) {
            run.harness.Report(done());
            Sweep(c, own);
            Sweep(c, {object::kBoss, enemytest::kEnemy});
            Free();
        }
    }
};

// A tournament case: where the target stands, in what state and whether it
// is invincible, the damage the bullet is fired with, whether the shooter,
// an enemy or a boss stands on the bullets' line, and the damage the hit
// rule is handed (0: no hit).
struct DuelCase {
    const char* name;
    double targetX, targetY, state, invincible, hitpoints;
    bool shooterOnTheLine, enemyOnTheLine, bossOnTheLine;
    double damage;
};
// The cases in which nobody is hurt, each bullet fired with damage 1: the
// target invincible, in the ability state, in the hit state, or where the
// shooter stands; an enemy on the line instead; and, where asked, a boss.
inline std::vector<DuelCase> Unhurt(bool boss) {
    std::vector<DuelCase> cases = {
        {"an invincible player", 158, 150, 289, 1, 1, false, false, false, 0},
        {"a player in the ability state", 158, 150, 290, 0, 1, false, false, false, 0},
        {"a player in the hit state", 158, 150, 291, 0, 1, false, false, false, 0},
        {"a player where the shooter stands", 150, 150, 289, 0, 1, true, false, false, 0},
        {"an enemy", 400, 150, 289, 0, 1, false, true, false, 0},
    };
    if (boss) cases.push_back({"a boss", 400, 150, 289, 0, 1, false, false, true, 0});
    return cases;
}
// A table of tournament cases: those in which the target is `hurt`, then
// those in which nobody is (Unhurt).
inline std::vector<DuelCase> DuelCases(std::initializer_list<DuelCase> hurt, bool boss = true) {
    std::vector<DuelCase> cases = hurt;
    for (const DuelCase& d : Unhurt(boss)) cases.push_back(d);
    return cases;
}
// The direction from the bullets' start (150, 150) to (x, y), in [0, 360),
// half a turn added in single precision and left unwrapped, as a hit hands
// it over.
inline std::string BackFromStart(double x, double y) {
    double to = std::atan2(150 - y, x - 150) * 180 / M_PI;
    if (to < 0) to += 360;
    return N(double(float(to) + 180.0f));
}
// The call of the players' hit rule a case's hit makes, as WatchHits tells
// it: the target hurt with the case's damage, knock-back `knockoff` and fade
// 0.1 in the direction `dir` (by default from the start back).
inline std::string HitPlayerLine(const DuelCase& d, double knockoff, const std::string& dir = "") {
    return "HitPlayer target=the target damage=" + N(d.damage) + " knockoff=" + N(knockoff) +
           " fade=0.1 dir=" + (dir.empty() ? BackFromStart(d.targetX, d.targetY) : dir) +
           " by=the shooter name=-1 sprite=-1 enemy=-1\n";
}
// The transcript of a table of tournament cases: each one's name, then what
// hit(case) says where the target is hurt, what missed(case) says where not.
template <typename Hit, typename Missed>
inline std::string DuelText(std::span<const DuelCase> cases, Hit&& hit, Missed&& missed) {
    std::string text;
    for (const DuelCase& d : cases) text += std::string(d.name) + ":\n" + (d.damage > 0 ? hit(d) : missed(d));
    return text;
}
// The same, each hit told as `before`, the hit rule's call (HitPlayerLine with
// `knockoff` and `dir`) and `after`, each miss as `missed`.
inline std::string DuelText(std::span<const DuelCase> cases, const std::string& before, double knockoff,
                            const std::string& after, const std::string& missed, const std::string& dir = "") {
    return DuelText(
        cases, [&](const DuelCase& d) { return before + HitPlayerLine(d, knockoff, dir) + after; },
        [&](const DuelCase&) { return missed; });
}

// ---------------------------------------------------------------------------
// A real player's shots

// The player armed with `weapon`, standing still at (200, 120).
inline void ArmStanding(CInstance* p, double weapon) {
    playerstatestest::Arm(p, weapon);
    for (const VariableRefEntry* v : {&var::x, &var::xprevious}) script::Set(p, *v, 200);
    for (const VariableRefEntry* v : {&var::y, &var::yprevious}) script::Set(p, *v, 120);
}
// The level under way and the fire key down in this frame or not: a press
// held for one frame fires once.
inline void HoldFire(CInstance* p, bool down) {
    script::SetGlobal(var::level_start, 1);
    script::Set(p, var::key_fire, down ? 1 : 0);
}
// The same, the key down in the frames of `presses` alone.
inline void HoldFire(CInstance* p, int32_t frame, std::span<const int32_t> presses) {
    HoldFire(p, std::find(presses.begin(), presses.end(), frame) != presses.end());
}
// The player armed and standing (ArmStanding), named "the player" and
// nobody else named; the case told as `as` where given.
inline void ArmThePlayer(bullettest::BulletRun& run, CInstance* p, double weapon, Names& names,
                         const char* as = nullptr) {
    if (as) run.harness.Report(as);
    ArmStanding(p, weapon);
    names.of.clear();
    names.of[p->id] = "the player";
}
// Where the live instances of `object` (told as `what`) lie from (x0, y0):
// " a <what> past the range by at most a part" for one beyond `from` and no
// further than `to`, " a <what> at d" for any other, or " no <what>".
inline std::string PastTheRange(int32_t object, const std::string& what, double x0, double y0, double from, double to) {
    std::string text;
    for (int32_t id : gameharness::LiveInstances(object)) {
        CInstance* m = InstanceHash::Find(id);
        const double d = std::hypot(script::Get(m, var::x) - x0, script::Get(m, var::y) - y0);
        text += d > from && d <= to ? " a " + what + " past the range by at most a part" : " a " + what + " at " + N(d);
    }
    return text.empty() ? " no " + what : text;
}
// A shot as its first step shows it: whether it shows, whether it faces its
// flight (its picture half a turn from its way) and the values the firing
// code gave it.
inline std::string ShownFacing(CInstance* b) {
    const bool facing =
        std::fabs(std::remainder(script::Get(b, var::image_angle) - script::Get(b, var::bullet_dir) - 180, 360)) < 1e-9;
    return "shot shown " + V(b, var::visible) + ", facing its flight " + std::to_string(int(facing)) + ", " +
           Fields(b, {&var::bullet_speed, &var::bullet_distance, &var::bullet_hitpoints, &var::player_hit_knockoff,
                      &var::player_hit_knockoff_fade, &var::bullet_sound, &var::bullet_environment_sound});
}
// The point `ahead` pixels out along a bullet's direction from where it is.
inline std::pair<double, double> Ahead(CInstance* b, double ahead) {
    const double dir = script::Get(b, var::bullet_dir);
    return {script::Get(b, var::x) + ahead * std::cos(dir * M_PI / 180),
            script::Get(b, var::y) - ahead * std::sin(dir * M_PI / 180)};
}
// An enemy standing there, on the bullet's line; its id.
inline double EnemyAhead(CInstance* c, CInstance* b, double ahead, double lives, Box box = {}) {
    const auto [x, y] = Ahead(b, ahead);
    return Enemy(c, x, y, lives, 0, box);
}
// An enemy of `lives` with the hit box `box` standing `ahead` pixels out on
// a shot's line, named "the enemy", and the way back along that line kept in
// `back`.
inline void EnemyOnItsLine(CInstance* c, CInstance* b, Names& names, double& back, double ahead, double lives = 5,
                           Box box = {-1, 1, -1, 1}) {
    names.of[int32_t(EnemyAhead(c, b, ahead, lives, box))] = "the enemy";
    back = script::Get(b, var::bullet_dir) + 180;
}
// The shots of one bullet object, each handed out once after its first step
// (its aim taken); with a Step row, only those whose first step was seen,
// each with its `given` value as the firing code left it.
struct Shots {
    int32_t object;
    bool seen = false;
    std::map<int32_t, double> given;
    std::set<int32_t> told;
    explicit Shots(int32_t bulletObject) : object(bulletObject) {}
    // The watch below keeps this object's address: it may not move.
    Shots(const Shots&) = delete;
    Shots& operator=(const Shots&) = delete;
    Shots(bullettest::BulletRun& run, int32_t bulletObject, int32_t stepRow,
          const VariableRefEntry& value = var::bullet_dir)
        : object(bulletObject), seen(true) {
        run.harness.WatchEvent(stepRow, [this, &value](CInstance* self, CInstance*) {
            if (script::Eq(script::Get(self, var::first_time), 1) && !given.count(self->id))
                given[self->id] = script::Get(self, value);
        });
    }
    // The shots whose first step has run since the last call.
    std::vector<CInstance*> Aimed() {
        std::vector<CInstance*> aimed;
        for (int32_t id : gameharness::LiveInstances(object)) {
            CInstance* b = InstanceHash::Find(id);
            if (told.count(id) || !script::Eq(script::Get(b, var::first_time), 0) || (seen && !given.count(id)))
                continue;
            told.insert(id);
            aimed.push_back(b);
        }
        return aimed;
    }
};

// ---------------------------------------------------------------------------
// Bullets that hurt everything they pass, once

// A bullet as the firing code makes one. In the game it is made in the
// player's Step and the frame's End Step gives it its animation speed
// (`imageSpeed`, its Create's at the frame time) before its first animation
// step: so here too.
inline double FireAnimated(CInstance* shooter, int32_t object, double x, double y, const bullettest::Gun& g,
                           double imageSpeed) {
    const double id = bullettest::Fire(shooter, object, x, y, g);
    script::Set(bullettest::Find(id), var::image_speed, imageSpeed);
    return id;
}

inline constexpr double kListKind = 2;  // ds_exists' kind of a list
// Whether a list is there and how long it is: " list e of n".
inline std::string ListOf(CInstance* c, double list) {
    return " list " + N(controllerstep::Call(c, "ds_exists", {list, kListKind})) + " of " +
           N(controllerstep::Call(c, "ds_list_size", {list}));
}
// Whether a list is still there: "kept" or "freed".
inline std::string KeptOrFreed(CInstance* c, double list) {
    return script::Truth(controllerstep::Call(c, "ds_exists", {list, kListKind})) ? "kept" : "freed";
}
// The ids in a list, by name; "no list" once it is gone.
inline std::string Listed(CInstance* c, double list, const Names& names) {
    if (!script::Truth(controllerstep::Call(c, "ds_exists", {list, kListKind}))) return "no list";
    std::string text;
    const int32_t n = int32_t(controllerstep::Call(c, "ds_list_size", {list}));
    for (int32_t k = 0; k < n; ++k)
        text += (k ? ", " : "") + names(controllerstep::Call(c, "ds_list_find_value", {list, double(k)}));
    return text.empty() ? "nobody" : text;
}

// A report line "step k:" before the first hit rule call of each step k of
// the bullet under way, which the test counts; a new bullet's count starts
// with Restart().
struct StepMarks {
    int32_t step = 0, marked = -1;
    explicit StepMarks(bullettest::BulletRun& run) {
        for (int32_t row : {game::row::HitEnemy, game::row::HitStaticEnemy, game::row::HitBoss, game::row::HitPlayer})
            run.harness.WatchScript(row, [this, &run](CInstance*, CInstance*, int, ScriptValue**) {
                if (step == marked) return;
                marked = step;
                run.harness.Report("step " + std::to_string(step) + ":");
            });
    }
    StepMarks(const StepMarks&) = delete;  // the watches keep this address
    StepMarks& operator=(const StepMarks&) = delete;
    void Restart() { marked = -1; }
};

// The list calls the instances of one object make, as they come: "
// ds_exists(list, kind) answer" and " ds_list_destroy(list)", the list
// `list` told as "its list".
struct ListCalls {
    int32_t object = -1;
    double list = -1;
    std::string noted;
    BuiltinRoutine exists = nullptr, destroy = nullptr;
    std::string Arg(const ScriptValue& v) const {
        return ScriptValue_ToReal(v) == list ? "its list" : N(ScriptValue_ToReal(v));
    }
};
inline ListCalls g_listCalls;
inline void NotedListExists(ScriptValue& r, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_listCalls.exists(r, self, other, argc, args);
    if (self && self->objectIndex == g_listCalls.object && argc == 2)
        g_listCalls.noted += " ds_exists(" + g_listCalls.Arg(args[0]) + ", " + N(ScriptValue_ToReal(args[1])) + ") " +
                             N(ScriptValue_ToReal(r));
}
inline void NotedListDestroy(ScriptValue& r, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == g_listCalls.object && argc == 1)
        g_listCalls.noted += " ds_list_destroy(" + g_listCalls.Arg(args[0]) + ")";
    g_listCalls.destroy(r, self, other, argc, args);
}
// From here on the list calls of the instances of `object` are noted.
inline void NoteListCalls(int32_t object) {
    g_listCalls = {};
    g_listCalls.object = object;
    controllerstep::Replace("ds_exists", NotedListExists, &g_listCalls.exists);
    controllerstep::Replace("ds_list_destroy", NotedListDestroy, &g_listCalls.destroy);
}

// A scene a bullet lives its whole life in: what it builds (build(c, names,
// shows, during), during(step) to run before each of the bullet's steps),
// what it expects, and the bullet's speed.
using During = std::function<void(int32_t step)>;
struct LifeScene {
    std::string name;
    std::function<void(CInstance* c, Names& names, Shows& shows, During& during)> build;
    std::string expected;
    double speed = 3;
};
// A table of such scenes, each `each` frames long from frame 4 on: at its
// start nobody named but the shooter, start() run, the scene told and built
// and the bullet fired (fire(scene), its id); before each of its frames the
// step marks (once WatchSteps has set them) set to the bullet's own count
// (its first step runs in the frame it is fired) and during(step) run; in
// its last frame `still` told where the bullet is still there, then what
// the scene shows, and the scene swept.
struct LifeScenes {
    bullettest::BulletRun& run;
    const std::vector<LifeScene>& scenes;
    int32_t each;
    std::string still;
    std::optional<StepMarks> marks{};
    Stage stage{};
    During during{};
    double id = -1;
    // From here on the steps are marked (after the watches whose lines they
    // come before).
    void WatchSteps() { marks.emplace(run); }
    template <typename Start, typename Fire>
    void Step(int32_t frame, CInstance* c, Start&& start, Fire&& fire) {
        int32_t phase = 0;
        const LifeScene* scene = CaseAt(frame, scenes, phase, each);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run.PlayerIn(0));
            during = nullptr;
            if (marks) marks->Restart();
            start();
            run.harness.Report(scene->name + ":");
            scene->build(c, stage.names, stage.shows, during);
            id = fire(*scene);
        }
        if (marks) marks->step = phase + 1;
        if (during) during(phase + 1);
        if (phase != each - 1) return;
        if (bullettest::Find(id)) run.harness.Report(still);
        for (auto& show : stage.shows) run.harness.Report(show());
        SweepScene(c, {});
    }
    std::string Expected() const {
        std::string text;
        for (const LifeScene& s : scenes) text += s.name + ":\n" + s.expected;
        return text;
    }
    int32_t Frames() const { return 4 + each * int32_t(scenes.size()); }
};

// A tournament case of such a bullet: where the target stands, in what
// state, whether invincible and with how many lives, whether the shooter,
// an enemy or a boss stands on the line, and whether the target is hurt.
struct ListDuelCase {
    const char* name;
    double targetX, targetY, state, invincible, lives;
    bool shooterOnTheLine, enemyOnTheLine, bossOnTheLine;
    bool hit;
};

// A table of those cases played frame by frame, each `each` frames long:
// its players held where it stands them, the target with the case's lives
// and the shooter with 5 and vulnerable, and marks.step set to the bullet's
// own count; at its start the case started (Duel::Start, the shooter named
// `shooter`) and start(case) run, which fires the bullet; in its last frame
// bosses and enemies swept and the target freed.
template <typename Start>
inline void PlayListDuel(const Duel& duel, int32_t frame, CInstance* c, Names& names, StepMarks& marks,
                         std::span<const ListDuelCase> cases, int32_t each, const char* shooter, Start&& start) {
    int32_t phase = 0;
    const ListDuelCase* d = duel.Held(frame, cases, phase, each);
    if (!d) return;
    // Held with lives for many hits, or none.
    script::Set(duel.Target(), var::player_lives, d->lives);
    script::Set(duel.Shooter(), var::player_lives, 5);
    script::Set(duel.Shooter(), var::invincible, 0);
    marks.step = phase + 1;
    if (phase == 0) {
        marks.Restart();
        duel.Start(c, names, d->name, d->enemyOnTheLine, 156, shooter, "the target");
        start(*d);
    } else if (phase == each - 1) {
        Sweep(c, {object::kBoss, enemytest::kEnemy});
        duel.Free();
    }
}
// The transcript of such a table: each case's name, and `hit` where the
// target is hurt.
inline std::string ListDuelText(std::span<const ListDuelCase> cases, const std::string& hit) {
    std::string text;
    for (const ListDuelCase& d : cases) text += std::string(d.name) + ":\n" + (d.hit ? hit : "");
    return text;
}

// How long such a bullet lives: a case's frame time, and its own step from
// which the game is paused and for how many (0: no pause).
struct LifeCase {
    const char* name;
    double dtr;
    int32_t pausedFrom, pausedFor;
};
// A table of those cases, each `each` frames long from frame 4 on: at its
// start the run's dtr set and the bullet fired at (150, 150) (fire(dtr), its
// id), its steps counted (its Step row `stepRow`); the game paused from its
// step pausedFrom for pausedFor; once it is gone "<name>: ran n steps, flew
// x", with `depths` the depths it was seen at, and whether its list was
// freed; the transcript.
template <typename Fire>
inline std::string Lives(bullettest::BulletRun& run, std::span<const LifeCase> cases, int32_t each, int32_t stepRow,
                         Fire fire, bool depths = false) {
    struct Life {
        double id = -1, list = -1, lastX = 0;
        int32_t steps = 0;
        std::set<double> depths;
        bool told = true;
    };
    auto life = std::make_shared<Life>();
    run.harness.WatchEvent(stepRow, [life](CInstance* self, CInstance*) {
        if (self->id == int32_t(life->id)) ++life->steps;
    });
    run.beforeStep = [=, &run](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const LifeCase* k = CaseAt(frame, cases, phase, each);
        if (!k) return;
        if (phase == 0) {
            *run.dtr = k->dtr;
            life->id = fire(k->dtr);
            life->list = script::Get(bullettest::Find(life->id), var::targets);
            life->steps = 0;
            life->depths.clear();
            life->told = false;
        }
        if (k->pausedFor > 0 && phase == k->pausedFrom) script::SetGlobal(var::paused, 1);
        if (k->pausedFor > 0 && phase == k->pausedFrom + k->pausedFor) script::SetGlobal(var::paused, 0);
        if (CInstance* b = bullettest::Find(life->id)) {
            life->lastX = script::Get(b, var::x);
            life->depths.insert(script::Get(b, var::depth));
        } else if (!life->told) {
            life->told = true;
            std::string seen;
            for (double d : life->depths) seen += " " + N(d);
            run.harness.Report(std::string(k->name) + ": ran " + std::to_string(life->steps) + " steps, flew " +
                               N(life->lastX - 150) + (depths ? ", depth" + seen : std::string()) + ", list " +
                               KeptOrFreed(c, life->list));
        }
    };
    return run.Run(4 + each * int32_t(cases.size()));
}

// From here on each such bullet's end told as its Destroy row `destroyRow`
// runs: how many steps of its own it ran (its Step row `stepRow`), with
// `depth` its depth then, how far it flew from (startX, startY) at what
// speed a step, and how far its way lies off its line.
inline void TellEnds(bullettest::BulletRun& run, int32_t stepRow, int32_t destroyRow, const double& startX,
                     const double& startY, bool depth = false) {
    auto steps = std::make_shared<std::map<int32_t, int32_t>>();
    run.harness.WatchEvent(stepRow, [steps](CInstance* self, CInstance*) { ++(*steps)[self->id]; });
    run.harness.WatchEvent(destroyRow, [&run, steps, &startX, &startY, depth](CInstance* self, CInstance*) {
        const double flown = std::hypot(script::Get(self, var::x) - startX, script::Get(self, var::y) - startY);
        const double way =
            std::atan2(startY - script::Get(self, var::y), script::Get(self, var::x) - startX) * 180 / M_PI;
        const double off = std::remainder(script::Get(self, var::bullet_dir) - way, 360);
        run.harness.Report("ends after " + std::to_string((*steps)[self->id]) + " steps of its own" +
                           (depth ? " at depth " + V(self, var::depth) : std::string()) + ", flown " + Moved(flown) +
                           " at " + V(self, var::bullet_speed) + " a step, off its line " +
                           Moved(std::fabs(off) < 0.01 ? 0 : off));
    });
}

// The short names the family's tests read with (`using namespace
// framebullet::shorthand;`).
namespace shorthand {
namespace var = game::var;
namespace object = framebullet::object;
using framebullet::Made;
using framebullet::Moved;
using framebullet::N;
using framebullet::Names;
using framebullet::R;
using framebullet::Sweep;
using framebullet::V;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;
}  // namespace shorthand

}  // namespace framebullet
