// What the tests of the later gun families share: the things a bullet flies
// into (enemies with their hit boxes, static enemies, bosses, walls, props,
// doors, statues), names for the instances of a case, watches that report
// every hit rule's call, every sound and every object a bullet makes with
// named fields, and the engine's random draws forced in turn.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "tests/game/BulletSupport.h"
#include "tests/game/EnemySupport.h"
#include "tests/game/PlayerStatesSupport.h"

namespace bulletfamily {

namespace var = game::var;
namespace builtin = game::builtin;
using playerstatestest::N;

namespace object {
constexpr int32_t kWall = 211;         // o_dungeon_wall_00: 16 x 16 right and down of its origin
constexpr int32_t kProp = 209;         // o_dungeon_wood: a destructible, 16 x 16 right and down of its origin
constexpr int32_t kDoor = 397;         // o_door: 16 x 16 right and down of its origin
constexpr int32_t kStatue = 53;        // o_graveyard_statue_01
constexpr int32_t kBoss = 770;         // o_Boss
constexpr int32_t kEnemyStatic = 656;  // o_EnemyStatic
constexpr int32_t kSmoke = 830;        // o_smoke
constexpr int32_t kSmokeSmall = 831;   // o_smoke_small
constexpr int32_t kExplosionBig = 602;   // o_explosion_big
constexpr int32_t kExplosionMark = 606;  // o_explosion_mark
constexpr int32_t kExplosionRing = 607;  // o_explosion_ring
constexpr int32_t kToxicCloud = 153;     // o_redforest_spore_smoke
}  // namespace object
constexpr double kSquare = 4699;  // s_dungeon_wall_00, a 16 x 16 mask for the maskless objects
constexpr double kMoveState = 289;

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

// Every instance of the objects destroyed (each call a `with` on the object).
inline void Sweep(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
}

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

// The hit rules' calls as report lines with named arguments (instances by
// their names), and the sounds played whose numbers are in `sounds`.
inline void WatchHits(bullettest::BulletRun& run, Names& names, std::set<double> sounds) {
    auto arg = [](int argc, ScriptValue** a, int k) { return k < argc ? ScriptValue_ToReal(*a[k]) : NAN; };
    run.harness.WatchScript(game::row::HitEnemy, [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
        run.harness.Report("HitEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                           " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " dir=" + N(arg(n, a, 4)) +
                           " alarm=" + N(arg(n, a, 5)) + " by=" + names(arg(n, a, 6)));
    });
    run.harness.WatchScript(game::row::HitStaticEnemy,
                            [&run, &names, arg](CInstance*, CInstance*, int n, ScriptValue** a) {
                                run.harness.Report("HitStaticEnemy target=" + names(arg(n, a, 0)) +
                                                   " damage=" + N(arg(n, a, 1)) + " splat=" + N(arg(n, a, 2)) +
                                                   " dir=" + N(arg(n, a, 3)) + " alarm=" + N(arg(n, a, 4)) +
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
    run.harness.WatchScript(game::row::PlaySound,
                            [&run, arg, sounds](CInstance*, CInstance*, int n, ScriptValue** a) {
                                const double s = arg(n, a, 0);
                                if (!sounds.count(s)) return;
                                run.harness.Report("sound=" + N(s) + " priority=" + N(arg(n, a, 1)) +
                                                   " loop=" + N(arg(n, a, 2)) + " pitch=" + N(arg(n, a, 3)));
                            });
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

// The engine's random draws, their answers forced in turn (0 once the list
// is used up), each call noted with its arguments.
struct Draws {
    std::vector<double> forced;
    std::vector<std::string> calls;
    std::map<std::string, BuiltinRoutine> originals;
    std::string Calls() const {
        std::string text;
        for (const std::string& c : calls) text += "[" + c + "]";
        return text;
    }
};
inline Draws g_draws;
inline void Forced(const char* name, ScriptValue& result, int argc, ScriptValue* args) {
    std::string call = name;
    for (int k = 0; k < argc; ++k) call += " " + N(ScriptValue_ToReal(args[k]));
    g_draws.calls.push_back(call);
    result.SetReal(g_draws.forced.empty() ? 0 : g_draws.forced.front());
    if (!g_draws.forced.empty()) g_draws.forced.erase(g_draws.forced.begin());
}
template <const char* Name>
inline void ForcedDraw(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Forced(Name, result, argc, args);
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
// Puts the engine's own draws back.
inline void UnforceDraws() {
    for (auto& [name, routine] : g_draws.originals)
        if (routine) controllerstep::Replace(name.c_str(), routine);
    g_draws.originals.clear();
}

}  // namespace bulletfamily
