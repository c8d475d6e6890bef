// What the tests of the later gun families share: levels whose bullets step
// at the run's frame time, the things a bullet flies into (enemies with their
// hit boxes, static enemies, bosses, walls, props, doors, statues), names for
// the instances of a case, the frame's defaults, watches that report every
// hit rule's call, every sound, every object a bullet makes and every test a
// part runs, the engine's random draws forced in turn, the tournament's two
// players, and a real player's shots.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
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
constexpr int32_t kLevelObject = 403;    // o_LevelObject, what the wall test looks for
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

// Every instance of the objects destroyed (each call a `with` on the object).
inline void Sweep(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects) controllerstep::Call(c, "instance_destroy", {double(o)});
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
    // the world given (by default one whose statues hold no ghost to free).
    void Start(CInstance* shooter, const char* as = "shooter", double world = 3) {
        names.of.clear();
        names.of[shooter->id] = as;
        shows.clear();
        script::SetGlobal(var::world_number, world);
    }
    // The same for a scene of a table, then the scene built (its build(c,
    // names, shows)) and its name reported.
    template <typename Scene>
    void Start(runstatetest::LevelRun& run, CInstance* c, const Scene& scene) {
        Start(run.PlayerIn(0));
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

// The sounds played whose numbers are in `sounds` as report lines with named
// arguments; after each line `then` sees the sound.
inline void WatchSounds(bullettest::BulletRun& run, std::set<double> sounds,
                        std::function<void(double sound)> then = {}) {
    run.harness.WatchScript(game::row::PlaySound, [&run, sounds, then](CInstance*, CInstance*, int n, ScriptValue** a) {
        auto arg = [n, a](int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
        const double s = arg(0);
        if (!sounds.count(s)) return;
        run.harness.Report("sound=" + N(s) + " priority=" + N(arg(1)) + " loop=" + N(arg(2)) + " pitch=" + N(arg(3)));
        if (then) then(s);
    });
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

// ---------------------------------------------------------------------------
// Watches on the engine's routines

// The engine's random draws, their answers forced in turn (0 once the list
// is used up), each call noted with its arguments. With `of` set only the
// draws of instances of those objects are forced, and only while answers
// are left; every other draw is the engine's own.
struct Draws {
    std::vector<double> forced;
    std::vector<std::string> calls;
    std::map<std::string, BuiltinRoutine> originals;
    std::set<int32_t> of;
    std::string Calls() const {
        std::string text;
        for (const std::string& c : calls) text += "[" + c + "]";
        return text;
    }
};
inline Draws g_draws;
inline void Forced(const char* name, ScriptValue& result, CInstance* self, CInstance* other, int argc,
                   ScriptValue* args) {
    if (!g_draws.of.empty() && (!self || !g_draws.of.count(self->objectIndex) || g_draws.forced.empty())) {
        g_draws.originals[name](result, self, other, argc, args);
        return;
    }
    std::string call = name;
    for (int k = 0; k < argc; ++k) call += " " + N(ScriptValue_ToReal(args[k]));
    g_draws.calls.push_back(call);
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
// under test and what it makes), and while answers are left.
inline void ForceDrawsOf(std::initializer_list<int32_t> objects,
                         std::initializer_list<const char*> names = {kIrandomRange, kRandomRange}) {
    ForceDraws(names);
    g_draws.of = objects;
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
};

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

// The short names the family's tests read with (`using namespace
// bulletfamily::shorthand;`).
namespace shorthand {
using bulletfamily::Moved;
using bulletfamily::N;
using bulletfamily::V;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;
}  // namespace shorthand

}  // namespace bulletfamily
