// The enemy's animation end: after a hit, a death and an attack, and kind
// 12's idle poses while it roams, on enemies made by the creation protocol
// in a running level. Each case sets the enemy up in its state with the
// values the end reads, runs the end once and reports what changed; random
// draws are checked by replaying them from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemies_end {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr double kRoam = game::row::EnemyRoamState, kGoTo = game::row::EnemyGoToPlayerState,
                 kRunaway = game::row::EnemyRunawayState, kAttack = game::row::EnemyAttackState,
                 kHit = game::row::EnemyHitState, kDie = game::row::EnemyDieState,
                 kTutorial = game::row::EnemyTutorialState;
// The kind's own sprites and speeds, set apart so the report can name them:
// stand-ins that no kind's rules look for.
namespace stand_in = game::sprite;
constexpr double kWalk = stand_in::s_graveyard_door_workshop_shadow, kIdle = stand_in::s_graveyard_door_next_area_shadow,
                 kHitSprite = stand_in::s_graveyard_door_area_light_top,
                 kDead = stand_in::s_graveyard_door_area_light_bottom, kAttackNr = stand_in::s_player_states_move_busy,
                 kAttackGo = stand_in::s_graveyard_door_next_shadow;
constexpr double kWalkSpd = 0.11, kIdleSpd = 0.12, kRoamSpd = 0.13, kAttackNrSpd = 0.14;
constexpr double kShadowSprite = game::sprite::s_redforest_hatch_open_glow;
// A value no branch writes, so that every write shows in the report.
constexpr double kUntouched = 9;
constexpr double kX = 240, kY = 135;
// The animation-end event, raised as the engine raises it.
constexpr double kEventOther = 7, kAnimationEnd = 7;


// A random draw a case expects, in the order the end takes them.
struct Draw {
    // 'i' irandom(a), 'r' irandom_range(a, b), 'f' random_range(a, b), 'c' choose(a, b[, c[, d]]), 'p' the
    // four draws a smoke puff's own creation takes before its creator sets it up (the value: its sprite)
    char f;
    double a = 0, b = 0, c = NAN, d = NAN;
    const char* label = nullptr;  // $label in the expected text
    const char* times = nullptr;  // taken as many times as that labelled draw says
    int32_t block = 1;            // with `times`: this draw and the block - 1 after it repeat together
};

struct Setting {
    const VariableRefEntry* v;
    double value;
    int32_t element = NoArrayIndex;
};

// What the report follows on the enemy, its shadow and gun, and the screen.
struct Tracked {
    const char* name;
    const VariableRefEntry* v;
    int32_t element;
    int32_t of;  // 0 the enemy, 1 its shadow, 2 its gun, 3 a global
};
inline const Tracked kTracked[] = {
    {"state", &var::state, NoArrayIndex, 0},
    {"sprite", &var::sprite_index, NoArrayIndex, 0},
    {"speed", &var::delta_image_speed, NoArrayIndex, 0},
    {"image", &var::image_index, NoArrayIndex, 0},
    {"visible", &var::visible, NoArrayIndex, 0},
    {"hit_frame_first", &var::hit_frame_first, NoArrayIndex, 0},
    {"hit_by_enemy", &var::hit_by_enemy, NoArrayIndex, 0},
    {"dir", &var::dir, NoArrayIndex, 0},
    {"dir_set", &var::dir_set, NoArrayIndex, 0},
    {"runaway", &var::runaway, NoArrayIndex, 0},
    {"alarm5", &var::delta_alarm, 5, 0},
    {"alarm7", &var::delta_alarm, 7, 0},
    {"attack_wait", &var::attack_wait, NoArrayIndex, 0},
    {"attack_now", &var::attack_now, NoArrayIndex, 0},
    {"attack_stage", &var::attack_stage, NoArrayIndex, 0},
    {"stage", &var::stage, NoArrayIndex, 0},
    {"can_disappear", &var::can_disappear, NoArrayIndex, 0},
    {"switch_attack_frame", &var::switch_attack_frame, NoArrayIndex, 0},
    {"jump_loc", &var::jump_loc, NoArrayIndex, 0},
    {"jump_down_on", &var::jump_down_on, NoArrayIndex, 0},
    {"shot_multi", &var::shot_multi, NoArrayIndex, 0},
    {"a_roll_multi", &var::a_roll_multi, NoArrayIndex, 0},
    {"can_take_damage", &var::can_take_damage, NoArrayIndex, 0},
    {"invincible", &var::invincible, NoArrayIndex, 0},
    {"walking", &var::walking, NoArrayIndex, 0},
    {"now_drop_loot", &var::now_drop_loot, NoArrayIndex, 0},
    {"depth_after_death", &var::depth_after_death, NoArrayIndex, 0},
    {"moss_bullets_num", &var::moss_bullets_num, NoArrayIndex, 0},
    {"mumble_bubble", &var::mumble_bubble, NoArrayIndex, 0},
    {"near0", &var::player_near, script::Element(0, 1), 0},
    {"near1", &var::player_near, script::Element(1, 1), 0},
    {"near2", &var::player_near, script::Element(2, 1), 0},
    {"near3", &var::player_near, script::Element(3, 1), 0},
    {"shadow.sprite", &var::sprite_index, NoArrayIndex, 1},
    {"shadow.visible", &var::visible, NoArrayIndex, 1},
    {"gun.visible", &var::visible, NoArrayIndex, 2},
    {"ss_amp", &var::ss_amp, NoArrayIndex, 3},
    {"ss_f", &var::ss_f, NoArrayIndex, 3},
};

// The objects an end may make, counted around each case.
struct Made {
    const char* name;
    int32_t object;
};
inline const Made kMade[] = {
    {"o_fat_fly_part", game::object::o_fat_fly_part},
    {"o_smoke", game::object::o_smoke},
    {"o_explosion_big", game::object::o_explosion_big},
    {"o_explosion_fire", game::object::o_explosion_fire},
    {"o_explosion_ring", game::object::o_explosion_ring},
    {"o_snowball_spider_bullet", game::object::o_snowball_spider_bullet},
    {"o_spark", game::object::o_spark},
    {"o_coin", game::object::o_coin},
    {"o_enemy_mumble_bubble", game::object::o_enemy_mumble_bubble},
    {"o_stack_hit", game::object::o_stack_hit},
    {"o_stack_hit_fx", game::object::o_stack_hit_fx},
    {"o_stack_ground_part", game::object::o_stack_ground_part},
    {"o_moss_projectile", game::object::o_moss_projectile},
    {"o_Enemy", enemytest::kEnemy},
    {"o_Enemy_shadow", enemytest::kEnemyShadow},
};

inline std::string Name(double v, const char* what) {
    const std::string w = what;
    if (w == "sprite") {
        const std::pair<double, const char*> names[] = {{kWalk, "walk"},     {kIdle, "idle"},
                                                        {kHitSprite, "hit"}, {kDead, "dead"},
                                                        {kAttackNr, "attack_nr"}, {kAttackGo, "attack_go"}};
        for (const auto& [s, n] : names)
            if (v == s) return n;
    }
    if (w == "speed") {
        const std::pair<double, const char*> names[] = {
            {kWalkSpd, "walk_spd"}, {kIdleSpd, "idle_spd"}, {kRoamSpd, "roam_spd"}, {kAttackNrSpd, "attack_nr_spd"}};
        for (const auto& [s, n] : names)
            if (v == s) return n;
    }
    if (w == "mumble_bubble")
        if (CInstance* i = v >= 100000 ? enemytest::Find(v) : nullptr)
            for (const Made& m : kMade)
                if (m.object == i->objectIndex) return std::string("new ") + m.name;
    return Num(v);
}

inline CInstance* Part(CInstance* e, int32_t of) {
    if (of == 1) return enemytest::Find(script::Get(e, var::enemy_shadow));
    if (of == 2) return enemytest::Find(script::Get(e, var::enemy_gun));
    return e;
}

inline double Value(CInstance* e, const Tracked& t) {
    if (t.of == 3) return script::GetGlobal(*t.v, t.element);
    CInstance* i = Part(e, t.of);
    return i ? script::Get(i, *t.v, t.element) : NAN;
}

inline std::vector<double> Snapshot(CInstance* e) {
    std::vector<double> values;
    for (const Tracked& t : kTracked) values.push_back(Value(e, t));
    return values;
}

inline std::vector<size_t> Counts() {
    std::vector<size_t> counts;
    for (const Made& m : kMade) counts.push_back(gameharness::LiveInstances(m.object).size());
    return counts;
}

inline void Seed(CInstance* c, double seed) { Call(c, "random_set_seed", {seed}); }

inline double Take(CInstance* c, const Draw& d) {
    switch (d.f) {
        case 'i': return Call(c, "irandom", {d.a});
        case 'r': return Call(c, "irandom_range", {d.a, d.b});
        case 'f': return Call(c, "random_range", {d.a, d.b});
        case 'p':
            // Drift speed, direction, turn, then the picture.
            Call(c, "random_range", {0.4, 0.9});
            Call(c, "irandom", {360});
            Call(c, "choose", {-5, -4, -3, 3, 4, 5});
            return Call(c, "choose", {3035, 3036, 3037, 3038, 3039, 3040});
        default: {
            std::vector<double> args = {d.a, d.b};
            if (!std::isnan(d.c)) args.push_back(d.c);
            if (!std::isnan(d.d)) args.push_back(d.d);
            return Call(c, "choose", args);
        }
    }
}

// Evaluates "a+b-c*d" of numbers strictly left to right (a value may carry its sign).
inline std::string Sum(const std::string& text) {
    const char* at = text.c_str();
    char* end = nullptr;
    double total = std::strtod(at, &end);
    if (end == at) return "{" + text + "}";
    while (*end == '+' || *end == '-' || *end == '*') {
        const char op = *end;
        at = end + 1;
        const double term = std::strtod(at, &end);
        if (end == at) return "{" + text + "}";
        total = op == '+' ? total + term : op == '-' ? total - term : total * term;
    }
    return *end ? "{" + text + "}" : Num(total);
}

// The draws from the seed, in order, and the labelled ones by label.
inline void Replay(CInstance* c, double seed, const std::vector<Draw>& draws, std::vector<double>& values,
                   std::vector<std::pair<std::string, double>>& labels) {
    Seed(c, seed);
    for (size_t i = 0; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        double times = 1;
        if (d.times)
            for (const auto& [label, value] : labels)
                if (label == d.times) times = value;
        const size_t end = std::min(draws.size(), i + size_t(std::max(1, d.block)));
        for (int32_t k = 0; k < int32_t(times); ++k)
            for (size_t j = i; j < end; ++j) values.push_back(Take(c, draws[j]));
        if (d.label && times > 0) labels.emplace_back(d.label, values.back());
        i = end - 1;
    }
}

// Whether the draws from the seed give the labelled draw that value.
inline bool DrawsGive(CInstance* c, double seed, const std::vector<Draw>& draws, const char* label, double value) {
    std::vector<double> values;
    std::vector<std::pair<std::string, double>> labels;
    Replay(c, seed, draws, values, labels);
    for (const auto& [l, v] : labels)
        if (l == label) return v == value;
    return false;
}

// The expected text with $k replaced by the k-th draw from the seed ($label
// by a labelled one) and each {sum} worked out, then the draw that must come
// next: nothing else may have been drawn.
inline std::string Expand(CInstance* c, double seed, const std::vector<Draw>& draws, std::string want) {
    std::vector<double> values;
    std::vector<std::pair<std::string, double>> labels;
    Replay(c, seed, draws, values, labels);
    const double next = Call(c, "irandom", {999999});
    const auto replace = [&want](const std::string& token, double value) {
        for (size_t at; (at = want.find(token)) != std::string::npos;) want.replace(at, token.size(), Num(value));
    };
    // Longer labels first, so that none is taken for the start of another.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [label, value] : labels) replace("$" + label, value);
    for (size_t k = values.size(); k-- > 0;) replace("$" + std::to_string(k), values[k]);
    for (size_t open; (open = want.find('{')) != std::string::npos;) {
        const size_t close = want.find('}', open);
        if (close == std::string::npos) break;
        const std::string sum = Sum(want.substr(open + 1, close - open - 1));
        if (sum[0] == '{') break;
        want.replace(open, close - open + 1, sum);
    }
    return want + " | next " + Num(next);
}

// The enemy a case starts from: in the case's state, with the kind's looks
// set apart and every followed value at a mark no branch writes.
inline CInstance* Ready(CInstance* c, double kind, double state, double sprite, const std::vector<Setting>& settings) {
    using namespace script;
    CInstance* e = enemytest::Find(enemytest::Make(c, kind, kX, kY));
    if (!e) return nullptr;
    const Setting base[] = {
        {&var::enemy_type, kind}, {&var::state, state}, {&var::walk, kWalk}, {&var::idle, kIdle},
        {&var::hit, kHitSprite}, {&var::dead, kDead}, {&var::attack_nr, kAttackNr}, {&var::attack_go, kAttackGo},
        {&var::enemy_img_walk_spd, kWalkSpd}, {&var::enemy_img_idle_spd, kIdleSpd},
        {&var::enemy_img_roam_spd, kRoamSpd}, {&var::enemy_img_attack_nr_spd, kAttackNrSpd},
        {&var::sprite_index, sprite}, {&var::image_index, 0.5}, {&var::delta_image_speed, 0.5}, {&var::visible, 1},
        {&var::use_path, 0}, {&var::attack, 1}, {&var::freeze_time, 0}, {&var::tutorial_mode, 0},
        {&var::have_gun, 0}, {&var::knockoff_dir_old, 77}, {&var::dir, 33.5}, {&var::charge_time, 2},
        {&var::shot_multi_count, 4}, {&var::moss_bullets_num, 0}, {&var::moss_bullets_count, 3},
        {&var::attack_wait_time, 45}, {&var::enemy_damage, 2}, {&var::enemy_knockoff, 3},
        {&var::enemy_knockoff_fade, 0.25}, {&var::mumble_bubble, -1}, {&var::mumble_dist, 12},
        {&var::delta_alarm, -9, 5}, {&var::delta_alarm, -9, 7},
        {&var::player_near, -1, script::Element(0, 1)}, {&var::player_near, -1, script::Element(1, 1)},
        {&var::player_near, -1, script::Element(2, 1)}, {&var::player_near, -1, script::Element(3, 1)},
    };
    for (const Setting& s : base) Set(e, *s.v, s.value, s.element);
    for (const VariableRefEntry* v :
         {&var::hit_frame_first, &var::hit_by_enemy, &var::dir_set, &var::runaway, &var::attack_wait,
          &var::attack_now, &var::attack_stage, &var::stage, &var::can_disappear, &var::switch_attack_frame,
          &var::jump_loc, &var::jump_down_on, &var::shot_multi, &var::a_roll_multi, &var::can_take_damage,
          &var::invincible, &var::walking, &var::now_drop_loot, &var::depth_after_death})
        Set(e, *v, kUntouched);
    if (CInstance* shadow = Part(e, 1)) {
        Set(shadow, var::sprite_index, kShadowSprite);
        Set(shadow, var::visible, 1);
    }
    SetGlobal(var::ss_amp, 0);
    SetGlobal(var::ss_f, 0);
    SetGlobal(var::difficulty, 1);
    SetGlobal(var::qf_speed, 60);
    for (const Setting& s : settings) {
        if (s.v == &var::difficulty || s.v == &var::qf_speed)
            SetGlobal(*s.v, s.value);
        else
            Set(e, *s.v, s.value, s.element);
    }
    // A gun that the end may show again stands hidden, as the hit left it.
    if (Eq(Get(e, var::have_gun), 1) && !Part(e, 2)) {
        const double gun = BuiltinReal(e, e, game::builtin::instance_create_depth, kX, kY, 0, enemytest::kEnemyGun);
        Set(e, var::enemy_gun, gun);
    }
    if (CInstance* gun = Eq(Get(e, var::have_gun), 1) ? Part(e, 2) : nullptr) Set(gun, var::visible, 0);
    return e;
}

// Removes the enemy with its companions, so that no case sees another's.
inline void Sweep(CInstance* c, double id) {
    CInstance* e = enemytest::Find(id);
    if (!e) return;
    for (const VariableRefEntry* v : {&var::enemy_shadow, &var::enemy_gun, &var::enemy_gun_flash}) {
        const double part = script::Get(e, *v);
        if (enemytest::Find(part)) script::BuiltinReal(c, c, game::builtin::instance_destroy, part);
    }
    script::BuiltinReal(c, c, game::builtin::instance_destroy, id);
}

// What the end did: the followed values that changed, the instances made,
// the sounds asked for.
inline std::string Changes(CInstance* e, const std::vector<double>& before, const std::vector<size_t>& counts,
                           const std::vector<std::string>& sounds, const std::vector<int32_t>& alwaysCounted = {}) {
    std::string text;
    const auto add = [&text](const std::string& s) { text += (text.empty() ? "" : " ") + s; };
    if (!enemytest::Find(double(e->id)) ||
        (e->instanceFlags & kInstanceMarkedForDestruction) != 0) {
        add("gone");
    } else {
        const std::vector<double> after = Snapshot(e);
        for (size_t k = 0; k < after.size(); ++k) {
            const bool same = std::isnan(after[k]) ? std::isnan(before[k]) : after[k] == before[k];
            if (!same) add(std::string(kTracked[k].name) + "=" + Name(after[k], kTracked[k].name));
        }
    }
    const std::vector<size_t> now = Counts();
    for (size_t k = 0; k < now.size(); ++k)
        if (now[k] != counts[k] ||
            std::find(alwaysCounted.begin(), alwaysCounted.end(), kMade[k].object) != alwaysCounted.end())
            add((now[k] >= counts[k] ? "+" : "-") +
                std::to_string(now[k] >= counts[k] ? now[k] - counts[k] : counts[k] - now[k]) + " " + kMade[k].name);
    for (const std::string& s : sounds) add(s);
    return text.empty() ? "nothing" : text;
}

// The sounds the end asks for, by script and arguments.
inline void WatchSounds(gameharness::GameHarness& harness, std::shared_ptr<std::vector<std::string>> sounds) {
    const auto watch = [&harness, sounds](int32_t row, const char* name) {
        harness.WatchScript(row, [sounds, name](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string s = name;
            for (int k = 0; k < argc; ++k) s += " " + Num(ScriptValue_ToReal(*args[k]));
            sounds->push_back(s);
        });
    };
    watch(game::row::PlaySound, "PlaySound");
    watch(game::row::PlayNewSound, "PlayNewSound");
}

struct Case {
    const char* name;
    double state;
    double kind;
    double sprite;
    std::vector<Setting> settings;
    std::vector<Draw> draws;
    std::string want;  // what changed; $k is the k-th draw
    // The made instances of these objects, in the order made, by these values.
    struct Detail {
        const char* name;
        int32_t object;
        struct Var {
            const char* name;
            const VariableRefEntry* v;
            int32_t element = NoArrayIndex;
        };
        std::vector<Var> vars;
    };
    std::vector<Detail> details = {};
    // When set: the case's seed is the first whose irandom(bound) gives value.
    double firstBound = -1, firstValue = -1;
    // When set: the case's seed is the first from its own on whose draws
    // give the labelled one this value (the branch the case is there for).
    const char* pinned = nullptr;
    double pinnedValue = -1;
};

// The values of the instances a case made, "self" for the enemy's own id.
inline std::string Details(const Case& k, double enemy, const std::vector<std::vector<int32_t>>& before) {
    std::string text;
    for (size_t d = 0; d < k.details.size(); ++d) {
        for (int32_t id : gameharness::LiveInstances(k.details[d].object)) {
            if (std::find(before[d].begin(), before[d].end(), id) != before[d].end()) continue;
            CInstance* i = enemytest::Find(id);
            if (!i) continue;
            text += std::string(" ") + k.details[d].name + "(";
            bool first = true;
            for (const Case::Detail::Var& v : k.details[d].vars) {
                const double value = script::Get(i, *v.v, v.element);
                text += std::string(first ? "" : ",") + v.name + "=" + (value == enemy ? "self" : Num(value));
                first = false;
            }
            text += ")";
        }
    }
    return text;
}

// The child's lines are "name|got|want"; each case compares its two.
inline void Compare(const std::string& report, size_t cases) {
    // END_DUMP=1 in the environment prints every case as the child saw it.
    if (std::getenv("END_DUMP")) std::fprintf(stderr, "%s", report.c_str());
    std::istringstream lines(report);
    std::string line;
    size_t seen = 0;
    while (std::getline(lines, line)) {
        const size_t a = line.find('|'), b = line.rfind('|');
        if (a == std::string::npos || a == b) {
            ADD_FAILURE() << line;
            continue;
        }
        // The expected part carries its own " | next" bar.
        const size_t wantAt = line.find("|want ");
        SCOPED_TRACE(line.substr(0, a));
        EXPECT_EQ(line.substr(a + 1, wantAt - a - 1), line.substr(wantAt + 6));
        ++seen;
    }
    EXPECT_EQ(seen, cases);
}

// Runs each case once in one level: set up, seeded, the end run through the
// enemy's animation-end event, then what changed beside what was expected.
// `arrange` may move the players first.
inline void RunCases(const std::vector<Case>& cases, int32_t players = 1,
                     std::function<void(const Case&, CInstance* enemy, enemytest::EnemyRun& run)> arrange = nullptr) {
    enemytest::EnemyRun run;
    run.level.players = players;
    auto sounds = std::make_shared<std::vector<std::string>>();
    WatchSounds(run.harness, sounds);
    run.beforeStep = [&run, &cases, sounds, arrange](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        double seed = 101;
        for (const Case& k : cases) {
            if (k.firstBound >= 0)
                for (seed = 1; seed < 5000; ++seed) {
                    Seed(c, seed);
                    if (Call(c, "irandom", {k.firstBound}) == k.firstValue) break;
                }
            if (k.pinned)
                for (const double from = seed; seed < from + 5000; ++seed)
                    if (DrawsGive(c, seed, k.draws, k.pinned, k.pinnedValue)) break;
            CInstance* e = Ready(c, k.kind, k.state, k.sprite, k.settings);
            if (!e) {
                run.harness.Report(std::string(k.name) + "|no enemy|want enemy");
                continue;
            }
            const double id = double(e->id);
            if (arrange) arrange(k, e, run);
            const std::string want = Expand(c, seed, k.draws, k.want);
            const std::vector<double> before = Snapshot(e);
            const std::vector<size_t> counts = Counts();
            std::vector<std::vector<int32_t>> made;
            for (const Case::Detail& d : k.details) made.push_back(gameharness::LiveInstances(d.object));
            sounds->clear();
            Seed(c, seed);
            Call(e, "event_perform", {kEventOther, kAnimationEnd});
            const double next = Call(c, "irandom", {999999});
            std::vector<int32_t> detailed;
            for (const Case::Detail& d : k.details) detailed.push_back(d.object);
            std::string got = Changes(e, before, counts, *sounds, detailed) + Details(k, id, made);
            got += " | next " + Num(next);
            run.harness.Report(std::string(k.name) + "|" + got + "|want " + want);
            Sweep(c, id);
            script::SetGlobal(var::qf_speed, 60);
            seed += 17;
        }
    };
    Compare(run.Run(6), cases.size());
}

// ---------------------------------------------------------------------------
// Through the engine's own animation end

// Dying enemies whose death sprites play out in the running level: the
// engine raises the end each time an animation passes its last frame; the
// report gives each end and the look the next step starts from.
TEST(EnemyEnd, DeathSpritesPlayingOutHandOnThroughTheEnginesAnimationEnd) {
    struct Playing {
        const char* name;
        double kind;
        double sprite;  // -1: the kind's own dead sprite
        int32_t frames;
        const char* want;
    };
    // Set three quarters of a frame before the end at 0.5 a step, each ends
    // in its second step (frame 4). A dead sprite of 5 frames then plays 34
    // steps at 0.15; sprite 1773 of 4 frames repeats at 0.1, the engine's
    // single-precision frame count passing its end in the 41st step with a
    // tenth of a frame over.
    const Playing cases[] = {
        {"kind 3 stops on its corpse frame", 3, -1, 12, "end in @4 -> dead image 1 speed 0\n"},
        {"kind 5 bursts, then its dead sprite plays once", 5, game::sprite::s_enemy_contact_dying_ring, 45,
         "end in @4 -> dead image 0 speed 0.15\nend in @38 -> dead image 1 speed 0\n"},
        {"kind 10 chains 1773, which repeats unchanged", 10, -1, 90,
         "end in @4 -> 1773 image 0 speed 0.1\nend in @45 -> 1773 image 0.1 speed 0.1\n"
         "end in @85 -> 1773 image 0.1 speed 0.1\n"},
    };
    for (const Playing& c : cases) {
        SCOPED_TRACE(c.name);
        enemytest::EnemyRun run;
        auto id = std::make_shared<double>(-1);
        auto ended = std::make_shared<int32_t>(-1);
        run.harness.WatchEvent(game::event::o_Enemy_Other_7, [&run, id, ended](CInstance* self, CInstance*) {
            if (self && self->id == int32_t(*id)) *ended = run.harness.FramesStarted() - 1;
        });
        run.setUp = [id, &c](int32_t, CInstance* ctl) {
            using namespace script;
            CInstance* e = enemytest::Find(enemytest::Make(ctl, c.kind, kX, kY));
            if (!e) return;
            *id = double(e->id);
            // As the die state leaves it once its first step is done: no
            // lives, so no living phase of the step touches its look.
            Set(e, var::state, kDie);
            Set(e, var::enemy_lives, 0);
            Set(e, var::die_frame_first, 0);
            Set(e, var::now_drop_loot, 0);
            const double sprite = c.sprite < 0 ? Get(e, var::dead) : c.sprite;
            Set(e, var::sprite_index, sprite);
            Set(e, var::image_index, Call(e, "sprite_get_number", {sprite}) - 0.75);
            Set(e, var::delta_image_speed, 0.5);
            Set(e, var::image_speed, 0.5);
        };
        run.beforeStep = [&run, id, ended](int32_t, CInstance*) {
            CInstance* e = enemytest::Find(*id);
            if (!e || *ended < 0) return;
            using script::Get;
            const double sprite = Get(e, var::sprite_index);
            run.harness.Report("end in @" + std::to_string(*ended) + " -> " +
                               (sprite == Get(e, var::dead) ? std::string("dead") : Num(sprite)) + " image " +
                               Num(std::round(Get(e, var::image_index) * 1000) / 1000) + " speed " +
                               Num(Get(e, var::delta_image_speed)));
            *ended = -1;
        };
        EXPECT_EQ(run.Run(c.frames), c.want);
    }
}

// ---------------------------------------------------------------------------
// The dispatch and the roaming branch

TEST(EnemyEnd, OnlyHitDeathAttackAndKind12RoamingEndsChangeAnything) {
    const std::vector<Case> cases = {
        {"go-to-player", kGoTo, 12, game::sprite::s_creeping_lunger_walk, {}, {}, "nothing"},
        {"run away", kRunaway, 12, game::sprite::s_creeping_lunger_walk, {}, {}, "nothing"},
        {"tutorial", kTutorial, 12, game::sprite::s_creeping_lunger_walk, {}, {}, "nothing"},
        {"no state script", 0, 12, game::sprite::s_creeping_lunger_walk, {}, {}, "nothing"},
        {"roaming kind 3", kRoam, 3, game::sprite::s_creeping_lunger_walk, {}, {}, "nothing"},
        {"roaming kind 12 still 1811", kRoam, 12, game::sprite::s_creeping_lunger_still, {}, {}, "nothing"},
        {"roaming kind 12 still 1812", kRoam, 12, game::sprite::s_creeping_lunger_idle, {}, {}, "nothing"},
        {"roaming kind 12 walk sprite", kRoam, 12, kWalk, {}, {}, "nothing"},
        {"roaming kind 12 after 1815", kRoam, 12, game::sprite::s_creeping_lunger_idle_b, {}, {}, "sprite=1812 speed=0 image=0"},
    };
    RunCases(cases);
}

// Every outcome of kind 12's two random poses: one draw an end, from the
// first seed found to give each value.
TEST(EnemyEnd, Kind12RoamingPicksItsNextPoseWithOneDraw) {
    struct Outcome {
        double sprite;
        double bound;
        double draw;
        const char* want;
    };
    const Outcome outcomes[] = {
        {game::sprite::s_creeping_lunger_walk, 2, 0, "sprite=1814 speed=0.1 image=0"},
        {game::sprite::s_creeping_lunger_walk, 2, 1, "sprite=1811 speed=0 image=0"},
        {game::sprite::s_creeping_lunger_walk, 2, 2, "sprite=1811 speed=0 image=0"},
        {game::sprite::s_creeping_lunger_idle_a, 3, 0, "sprite=1811 speed=0 image=0"},
        {game::sprite::s_creeping_lunger_idle_a, 3, 1, "sprite=1815 speed=0.2 image=0"},
        {game::sprite::s_creeping_lunger_idle_a, 3, 2, "sprite=1815 speed=0.2 image=0"},
        {game::sprite::s_creeping_lunger_idle_a, 3, 3, "sprite=1815 speed=0.2 image=0"},
    };
    enemytest::EnemyRun run;
    run.beforeStep = [&run, &outcomes](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (const Outcome& o : outcomes) {
            double seed = 1;
            for (; seed < 400; ++seed) {
                Seed(c, seed);
                if (Call(c, "irandom", {o.bound}) == o.draw) break;
            }
            CInstance* e = Ready(c, 12, kRoam, o.sprite, {});
            if (!e) return run.harness.Report("no enemy");
            const double id = double(e->id);
            const std::string want = Expand(c, seed, {{'i', o.bound}}, o.want);
            const std::vector<double> before = Snapshot(e);
            const std::vector<size_t> counts = Counts();
            Seed(c, seed);
            Call(e, "event_perform", {kEventOther, kAnimationEnd});
            const double next = Call(c, "irandom", {999999});
            run.harness.Report(Num(o.sprite) + " draw " + Num(o.draw) + "|" + Changes(e, before, counts, {}) +
                               " | next " + Num(next) + "|want " + want);
            Sweep(c, id);
        }
    };
    Compare(run.Run(6), std::size(outcomes));
}

// ---------------------------------------------------------------------------
// The end of a hit

inline Setting S(const VariableRefEntry& v, double value, int32_t element = NoArrayIndex) {
    return {&v, value, element};
}

// Frozen, in the tutorial, and the short rules of kinds that neither follow
// paths nor attack (kind 27's flight has its own test).
TEST(EnemyEnd, AHitEndsFrozenInTheTutorialOrByTheShortRules) {
    const Setting still = S(var::attack, 0);
    const std::vector<Case> cases = {
        {"frozen", kHit, 3, kHitSprite, {S(var::freeze_time, 5), S(var::have_gun, 1)}, {},
         "speed=0 image=1 hit_by_enemy=-1"},
        {"frozen in the tutorial", kHit, 3, kHitSprite, {S(var::freeze_time, 0.5), S(var::tutorial_mode, 1)}, {},
         "speed=0 image=1 hit_by_enemy=-1"},
        {"tutorial kind 12 with a gun", kHit, 12, kHitSprite, {S(var::tutorial_mode, 1), S(var::have_gun, 1)},
         {{'i', 3}}, "state=622 sprite=walk speed=roam_spd image=$0 hit_frame_first=1 hit_by_enemy=-1 gun.visible=1"},
        {"tutorial kind 4 without path or attack", kHit, 4, kHitSprite, {S(var::tutorial_mode, 2), still},
         {{'i', 3}}, "state=622 sprite=walk speed=roam_spd image=$0 hit_frame_first=1 hit_by_enemy=-1"},
        // Into the attack state, and no further in the same end.
        {"kind 4", kHit, 4, kHitSprite, {still}, {}, "state=619 hit_frame_first=1 hit_by_enemy=-1 dir=77"},
        {"kind 0 with a gun", kHit, 0, kHitSprite, {still, S(var::have_gun, 1)}, {},
         "state=619 hit_frame_first=1 hit_by_enemy=-1 dir=77 gun.visible=1"},
        {"kind 9 keeps its direction", kHit, 9, kHitSprite, {still}, {}, "state=619 hit_frame_first=1 hit_by_enemy=-1"},
        {"kind 18", kHit, 18, kHitSprite, {still}, {}, "state=616 hit_frame_first=1 hit_by_enemy=-1 dir=77"},
        {"kind 22", kHit, 22, kHitSprite, {still}, {}, "state=616 hit_frame_first=1 hit_by_enemy=-1"},
        {"kind 21 charges anew", kHit, 21, kHitSprite, {still}, {},
         "state=616 hit_frame_first=1 hit_by_enemy=-1 alarm7=12"},
        {"kind 21 with its alarm at 0", kHit, 21, kHitSprite, {still, S(var::delta_alarm, 0, 7)}, {},
         "state=616 hit_frame_first=1 hit_by_enemy=-1 alarm7=12"},
        {"kind 21 still charging", kHit, 21, kHitSprite, {still, S(var::delta_alarm, 30, 7)}, {},
         "state=616 hit_frame_first=1 hit_by_enemy=-1"},
        // A path without an attack takes the kind's table.
        {"kind 4 on a path", kHit, 4, kHitSprite, {still, S(var::use_path, 1)}, {{'i', 3}},
         "state=618 sprite=walk speed=walk_spd image=$0 hit_frame_first=1 hit_by_enemy=-1"},
    };
    RunCases(cases);
}

TEST(EnemyEnd, AHitEndsByTheKindsOwnRow) {
    const std::string resumed = "hit_frame_first=1 hit_by_enemy=-1";
    const std::string run = "state=618 sprite=walk speed=walk_spd image=$0 " + resumed;
    const std::string runFrom0 = "state=618 sprite=walk speed=walk_spd image=0 " + resumed + " runaway=1 alarm5=";
    const std::vector<std::string> wants = {
        "state=619 " + resumed + " alarm7=-1 attack_wait=0 stage=0 can_disappear=1",
        run,
        "state=616 sprite=idle speed=idle_spd image=0 " + resumed +
            " attack_wait=1 switch_attack_frame=1 jump_loc=0 jump_down_on=0",
        "state=616 sprite=1812 speed=0 image=0 " + resumed + " can_take_damage=0",
        run + " attack_wait=1 attack_now=0 shot_multi=4 a_roll_multi=0.05",
        "state=619 sprite=attack_nr image=0 " + resumed + " attack_wait=0 attack_now=1 attack_stage=1",
        run,
        runFrom0 + "30",
        runFrom0 + "18",
        runFrom0 + "30 stage=0",
        resumed,
        runFrom0 + "36",
        run + " invincible=1 shadow.sprite=1983",
        run,
        run + " gun.visible=1",
    };
    const std::vector<Case> cases = {
        {"kind 8 in sight", kHit, 8, kHitSprite, {}, {}, wants[0]},
        {"kind 8 unseen", kHit, 8, kHitSprite, {S(var::visible, 0)}, {{'i', 3}}, wants[1]},
        {"kind 11", kHit, 11, kHitSprite, {}, {}, wants[2]},
        {"kind 12", kHit, 12, kHitSprite, {}, {}, wants[3]},
        {"kind 13", kHit, 13, kHitSprite, {}, {{'i', 3}}, wants[4]},
        {"kind 14", kHit, 14, kHitSprite, {}, {}, wants[5]},
        {"kind 19", kHit, 19, kHitSprite, {}, {{'i', 3}}, wants[6]},
        {"kind 23", kHit, 23, kHitSprite, {}, {}, wants[7]},
        {"kind 24", kHit, 24, kHitSprite, {}, {}, wants[8]},
        {"kind 25 on its hit sprite", kHit, 25, kHitSprite, {}, {}, wants[9]},
        {"kind 25 on another sprite", kHit, 25, kIdle, {}, {}, wants[10]},
        {"kind 26", kHit, 26, kHitSprite, {}, {}, wants[11]},
        {"kind 28", kHit, 28, kHitSprite, {}, {{'i', 12}}, wants[12]},
        {"kind 3, no row", kHit, 3, kHitSprite, {}, {{'i', 3}}, wants[13]},
        {"kind 0 with a gun", kHit, 0, kHitSprite, {S(var::have_gun, 1)}, {{'i', 3}}, wants[14]},
    };
    RunCases(cases);
}

// Kind 27 flees from the nearer of the first two players found that is not
// dying: from one player whatever its state, at random from none.
TEST(EnemyEnd, Kind27FleesFromTheNearerOfTheFirstTwoLivingPlayers) {
    struct Flee {
        const char* name;
        int32_t players;
        double at[4][2];
        bool dying[4];
        std::vector<Draw> draws;
        const char* want;  // after the common part
    };
    // Seen from the enemy at (240, 135): a player to its left flees it to 0
    // degrees, one above to 270, one below to 90, one to its right to 180.
    const Flee flees[] = {
        {"no player", 0, {}, {}, {{'i', 359}, {'i', 3}}, "image=$1 | dir=$0"},
        {"one player", 1, {{140, 135}}, {}, {{'i', 3}}, "image=$0 | dir=0"},
        {"one dying player", 1, {{240, 235}}, {true}, {{'i', 3}}, "image=$0 | dir=90"},
        {"two, the second nearer", 2, {{140, 135}, {240, 85}}, {}, {{'i', 3}}, "image=$0 | dir=270 near0=100 near1=50"},
        {"two at one distance", 2, {{140, 135}, {240, 35}}, {}, {{'i', 3}}, "image=$0 | dir=0 near0=100 near1=100"},
        {"two, the nearer dying", 2, {{140, 135}, {240, 85}}, {false, true}, {{'i', 3}},
         "image=$0 | dir=0 near0=100 near1=50"},
        {"two, the farther dying", 2, {{140, 135}, {240, 85}}, {true, false}, {{'i', 3}},
         "image=$0 | dir=270 near0=100 near1=50"},
        {"two dying", 2, {{140, 135}, {240, 85}}, {true, true}, {{'i', 359}, {'i', 3}},
         "image=$1 | dir=$0 near0=100 near1=50"},
        {"three, the third nearest", 3, {{140, 135}, {240, 85}, {250, 135}}, {}, {{'i', 3}},
         "image=$0 | dir=270 near0=100 near1=50 near2=10"},
        {"four, the last two nearer", 4, {{340, 135}, {240, 85}, {250, 135}, {240, 130}}, {true}, {{'i', 3}},
         "image=$0 | dir=270 near0=100 near1=50 near2=10 near3=5"},
    };
    for (int32_t players = 0; players <= 4; ++players) {
        SCOPED_TRACE(players);
        std::vector<Case> cases;
        std::vector<std::string> wants;
        std::vector<const Flee*> of;
        for (const Flee& f : flees) {
            if (f.players != players) continue;
            std::string want = f.want;
            const size_t bar = want.find(" | ");
            // The followed values come in their fixed order around the dir.
            const std::string image = want.substr(0, bar), rest = want.substr(bar + 3);
            const size_t nearAt = rest.find(" near");
            const std::string dir = rest.substr(0, nearAt);
            const std::string near = nearAt == std::string::npos ? "" : rest.substr(nearAt);
            wants.push_back("state=618 sprite=walk speed=walk_spd " + image + " hit_frame_first=1 hit_by_enemy=-1 " +
                            dir + " dir_set=1 runaway=1 alarm5=120" + near);
            of.push_back(&f);
        }
        for (size_t k = 0; k < of.size(); ++k)
            cases.push_back({of[k]->name, kHit, 27, kHitSprite, {S(var::attack, 0)}, of[k]->draws, wants[k]});
        if (cases.empty()) continue;
        RunCases(cases, players, [&of, &cases](const Case& c, CInstance*, enemytest::EnemyRun& run) {
            const Flee* f = of[size_t(&c - cases.data())];
            for (int32_t slot = 0; slot < f->players; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                script::Set(p, var::x, f->at[slot][0]);
                script::Set(p, var::y, f->at[slot][1]);
                script::Set(p, var::state, f->dying[slot] ? game::row::PlayerDieState : game::row::PlayerMoveState);
            }
        });
    }
}

// ---------------------------------------------------------------------------
// The end of a death

TEST(EnemyEnd, ADeathEndsOnItsCorpseFrameOrChainsTheNextSprite) {
    const std::vector<Case> cases = {
        {"kind 3 on its dead sprite", kDie, 3, kDead, {}, {}, "speed=0 image=1"},
        {"kind 3 on another sprite", kDie, 3, kHitSprite, {}, {}, "speed=0 image=1"},
        {"kind 7", kDie, 7, kDead, {}, {}, "speed=0 image=4"},
        {"kind 17", kDie, 17, kDead, {}, {}, "speed=0 image=4"},
        {"kind 5 after its burst", kDie, 5, kDead, {}, {}, "speed=0 image=1"},
        {"kind 22 after its burst", kDie, 22, kDead, {}, {}, "speed=0 image=1"},
        {"kind 10 on its dead sprite", kDie, 10, kDead, {}, {}, "sprite=1773 speed=0.1 image=0"},
        {"kind 10 on 1774", kDie, 10, game::sprite::s_enemy_contact_burst, {}, {}, "speed=0 image=1"},
        {"kind 10 on 1773", kDie, 10, game::sprite::s_enemy_death_end_second, {}, {}, "nothing"},
        {"kind 10 on another sprite", kDie, 10, kHitSprite, {}, {}, "nothing"},
        {"kind 27 on its dead sprite", kDie, 27, kDead, {}, {}, "nothing"},
    };
    RunCases(cases);
}

TEST(EnemyEnd, KindsFive22And27BurstAtTheirDeathsEnd) {
    using V = std::vector<Case::Detail::Var>;
    const V at = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}};
    const V ring = {{"circle_size_start", &var::circle_size_start}, {"attacker_id", &var::attacker_id},
                    {"no_attacker", &var::no_attacker}};
    const V bullet = {{"dir", &var::dir}, {"bullet_damage", &var::bullet_damage},
                      {"bullet_hit_knockoff", &var::bullet_hit_knockoff},
                      {"bullet_hit_knockoff_fade", &var::bullet_hit_knockoff_fade}, {"owner", &var::owner}};
    const V smoke = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}, {"sprite", &var::sprite_index},
                     {"smoke_spd", &var::smoke_spd}};
    const V spark = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}, {"speed", &var::delta_image_speed}};
    const char* const n6[] = {"a", "b", "c", "d", "e", "f"};
    const char* const sprites[] = {"sa", "sb", "sc", "sd", "se", "sf"};
    const char* const speeds[] = {"pa", "pb", "pc", "pd", "pe", "pf"};
    const char* const xs[] = {"xa", "xb", "xc", "xd", "xe"};
    const char* const ys[] = {"ya", "yb", "yc", "yd", "ye"};

    // Kind 5: debris, smoke, a big explosion just above it, fires, the ring.
    // Each of the four pieces draws its own set-up as it is made: jitter,
    // spin sign and size, its look (one draw, whatever the number of looks)
    // and its hop's direction, speed, rise and fall.
    const std::vector<Draw> piece = {{'r', -6, 6}, {'r', -6, 6}, {'c', -1, 1}, {'r', 4, 10}, {'c', 1692, 1693},
                                     {'i', 360},   {'f', 0.2, 0.4}, {'f', 0.9, 0.92}, {'f', 1.08, 1.12}};
    std::vector<Draw> pieces;
    for (int32_t k = 0; k < 4; ++k) pieces.insert(pieces.end(), piece.begin(), piece.end());
    std::vector<Draw> fatFly = pieces, fatFlyCrowded = pieces;
    // The blast throws its debris (each piece placed, then set going), and
    // each fire picks its place as it is made.
    const std::vector<Draw> debris = {{'r', 4, 7, NAN, NAN, "debris"}, {'r', -5, 5, NAN, NAN, nullptr, "debris", 7},
                                      {'r', -5, 5}, {'f', 0.1, 0.15}, {'i', 360}, {'f', 0.3, 0.5}, {'f', 0.87, 0.9},
                                      {'f', 1.08, 1.12}};
    const std::vector<Draw> firePlaces = {{'i', 359, NAN, NAN, NAN, nullptr, "fires", 2}, {'r', 10, 20}};
    // Each puff draws its own set-up as it is made, then the burst its speed.
    const std::vector<Draw> puffs = {
        {'r', 5, 7, NAN, NAN, "n"}, {'p', 0, 0, NAN, NAN, nullptr, "n", 2}, {'f', 0.3, 0.6}};
    for (const Draw& d : puffs) fatFly.push_back(d), fatFlyCrowded.push_back(d);
    for (const Draw& d : debris) fatFly.push_back(d), fatFlyCrowded.push_back(d);
    fatFly.push_back({'r', 2, 4, NAN, NAN, "fires"});
    fatFlyCrowded.push_back({'r', 2, 4});
    fatFlyCrowded.push_back({'r', 0, 1, NAN, NAN, "fires"});
    for (const Draw& d : firePlaces) fatFly.push_back(d), fatFlyCrowded.push_back(d);
    fatFly.push_back({'c', 644, 645, 646, 647, "sound"});
    fatFlyCrowded.push_back({'c', 644, 645, 646, 647, "sound"});
    const std::string fatFlyWant =
        "sprite=dead speed=0.15 image=0 now_drop_loot=1 ss_amp=5 ss_f=0.2 +4 o_fat_fly_part +$n o_smoke "
        "+1 o_explosion_big +$fires o_explosion_fire +1 o_explosion_ring PlaySound $sound 12 0 -1 "
        "o_explosion_big(x=240,y=135,depth=-139) o_explosion_ring(circle_size_start=50,attacker_id=self,no_attacker=0)";

    // Each snowball draws its range as it is made.
    std::vector<Draw> snowball = {{'i', 359, NAN, NAN, NAN, "a0"}};
    for (int32_t i = 0; i < 6; ++i) snowball.push_back({'f', 0.8, 1.2});
    std::string snowballWant =
        "sprite=dead speed=0.15 image=0 now_drop_loot=1 depth_after_death=0 ss_amp=3 ss_f=0.2 +6 o_smoke "
        "+6 o_snowball_spider_bullet PlaySound $sound 12 0 -1";
    for (int32_t i = 0; i < 6; ++i)
        snowballWant += " o_snowball_spider_bullet(dir={$a0+" + std::to_string(60 * i) +
                        "},bullet_damage=2,bullet_hit_knockoff=3,bullet_hit_knockoff_fade=0.25,owner=self)";
    // A puff takes the depth of where it is made, whatever its creator passed.
    for (int32_t i = 0; i < 6; ++i) {
        snowball.push_back({'p'});
        snowball.push_back({'c', 3093, 3094, NAN, NAN, sprites[i]});
        snowball.push_back({'f', 0.3, 0.7, NAN, NAN, speeds[i]});
        snowballWant += std::string(" o_smoke(x=240,y=135,depth={-135-8},sprite=$") + sprites[i] + ",smoke_spd=$" +
                        speeds[i] + ")";
    }
    snowball.push_back({'c', 824, 825, NAN, NAN, "sound"});

    // Kind 27's sparkle: five sparks about it at its own depth, then smoke.
    std::vector<Draw> sparkle;
    std::string sparkleWant = "sprite=dead speed=0 image=0 now_drop_loot=1 depth_after_death=0 +$n o_smoke +5 o_spark";
    for (int32_t i = 0; i < 5; ++i) {
        sparkle.push_back({'r', -10, 10, NAN, NAN, xs[i]});
        sparkle.push_back({'r', -10, 10, NAN, NAN, ys[i]});
        sparkle.push_back({'f', 0.1, 0.7, NAN, NAN, n6[i]});
        sparkleWant += std::string(" o_spark(x={240-$") + xs[i] + "},y={135-$" + ys[i] + "},depth=-50,speed=$" +
                       n6[i] + ")";
    }
    sparkle.insert(sparkle.end(), puffs.begin(), puffs.end());

    // Kind 27's vanishing: three puffs, the enemy and its shadow gone, a coin.
    std::vector<Draw> vanish;
    std::string vanishWant = "gone +3 o_smoke +1 o_coin -1 o_Enemy -1 o_Enemy_shadow";
    for (int32_t i = 0; i < 3; ++i) {
        vanish.push_back({'p'});
        vanish.push_back({'f', 0.3, 0.6, NAN, NAN, speeds[i]});
        vanishWant += std::string(" o_smoke(x=240,y=135,depth={-135-8},smoke_spd=$") + speeds[i] + ")";
    }
    // The coin's own creation sets its depth from its place and draws its first frame.
    vanish.push_back({'i', 3});
    vanishWant += " o_coin(x=240,y=135,depth=-138)";
    const V smokeSpeed = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}, {"smoke_spd", &var::smoke_spd}};

    const std::vector<Case> cases = {
        {"kind 5 among ten fires", kDie, 5, game::sprite::s_enemy_contact_dying_ring, {}, fatFly, fatFlyWant,
         {{"o_explosion_big", 602, at}, {"o_explosion_ring", 607, ring}}},
        // Seeded for no new fire, a count the burst among fewer never gives.
        {"kind 5 among eleven fires", kDie, 5, game::sprite::s_enemy_contact_dying_ring, {}, fatFlyCrowded, fatFlyWant,
         {{"o_explosion_big", 602, at}, {"o_explosion_ring", 607, ring}, {"o_explosion_fire", 603, {}}}, -1, -1,
         "fires", 0},
        {"kind 22", kDie, 22, game::sprite::s_dungeon_walker_burst, {}, snowball, snowballWant,
         {{"o_snowball_spider_bullet", 768, bullet}, {"o_smoke", 830, smoke}}},
        {"kind 22 from 359 degrees", kDie, 22, game::sprite::s_dungeon_walker_burst, {}, snowball, snowballWant,
         {{"o_snowball_spider_bullet", 768, bullet}, {"o_smoke", 830, smoke}}, 359, 359},
        {"kind 27 sparkles", kDie, 27, game::sprite::s_frozen_mirror_sparkle, {S(var::depth, -50)}, sparkle, sparkleWant,
         {{"o_spark", 771, spark}}},
        {"kind 27 vanishes", kDie, 27, game::sprite::s_frozen_mirror_vanish, {}, vanish, vanishWant,
         {{"o_smoke", 830, smokeSpeed}, {"o_coin", 780, at}}},
    };
    // The fires already burning: ten, then eleven.
    RunCases(cases, 1, [](const Case& c, CInstance* e, enemytest::EnemyRun&) {
        const std::string name = c.name;
        const size_t want = name == "kind 5 among ten fires" ? 10 : name == "kind 5 among eleven fires" ? 11 : 0;
        constexpr int32_t kFire = game::object::o_explosion_fire;
        while (gameharness::LiveInstances(kFire).size() < want)
            script::BuiltinReal(e, e, game::builtin::instance_create_depth, 0, 0, 0, kFire);
    });
}

// ---------------------------------------------------------------------------
// The end of an attack

TEST(EnemyEnd, AnAttackEndsOrGoesOnByKindAndSprite) {
    const std::vector<Draw> off = {{'i', 360, NAN, NAN, NAN, "dir"}, {'i', 3, NAN, NAN, NAN, "img"}};
    const std::string runOff = "state=618 sprite=walk speed=walk_spd image=$img dir=$dir dir_set=1 runaway=1 alarm5=";
    const std::string runOffRounded = runOff + "30 attack_wait=1";
    const std::string runOffKind9 = runOff + "121.2 attack_wait=1";
    const std::vector<Draw> kind9Quiet = {{'i', 99}, off[0], off[1]};
    const std::vector<Draw> kind9Mumbles = {{'i', 99}, {'i', 2, NAN, NAN, NAN, "m"}, off[0], off[1]};
    const std::string mumbles = runOff +
                                "120 attack_wait=1 mumble_bubble=new o_enemy_mumble_bubble +1 o_enemy_mumble_bubble "
                                "PlayNewSound {700+$m} 12 -1 o_enemy_mumble_bubble(x=240,y=123,depth=-51,alarm0={30*$m+30})";
    const std::string run14 = "state=618 sprite=walk speed=walk_spd image=$0 runaway=1 alarm5=";
    const std::string stacker = [] {
        std::string w =
            "state=618 sprite=walk speed=walk_spd image=0 runaway=1 alarm5=180 attack_wait=1 attack_now=0 ss_amp=2 "
            "ss_f=0.2 +1 o_stack_hit +1 o_stack_hit_fx +4 o_stack_ground_part PlaySound $sound 11 0 -1 "
            "o_stack_hit(x=240,y=135,depth=2,owner=self,damage=2,knockoff=3,knockoff_fade=0.25) "
            "o_stack_hit_fx(x=240,y=135,depth=-1,speed=0.18)";
        for (const char* k : {"a", "b", "c", "d"})
            w += std::string(" o_stack_ground_part(x={240+$x") + k + "},y={135+$y" + k + "},depth=0)";
        return w;
    }();
    // Each ground piece's own Create draws its look and hop right after the
    // enemy has drawn where it goes.
    const std::vector<Draw> piece = {{'c', 2379, 2380}, {'f', 0.5, 1}, {'i', 360}, {'f', 0.6, 1}, {'f', 0.87, 0.9},
                                     {'f', 1.08, 1.12}};
    const std::vector<Draw> stackerDraws = [&piece] {
        std::vector<Draw> draws;
        const char* labels[4][2] = {{"xa", "ya"}, {"xb", "yb"}, {"xc", "yc"}, {"xd", "yd"}};
        for (const auto& xy : labels) {
            draws.push_back({'r', -4, 4, NAN, NAN, xy[0]});
            draws.push_back({'r', -4, 4, NAN, NAN, xy[1]});
            draws.insert(draws.end(), piece.begin(), piece.end());
        }
        draws.push_back({'c', 845, 846, 847, NAN, "sound"});
        return draws;
    }();
    const std::vector<Draw> mossDraws = {{'r', -15, 15, NAN, NAN, "spread"}, {'c', 859, 860, 861, NAN, "sound"}};
    const std::string moss =
        "moss_bullets_num=1 +1 o_moss_projectile PlayNewSound $sound 11 0 o_moss_projectile(x=243,y=125,depth=0,"
        "dir={90+$spread},bullet_damage=2,bullet_hit_knockoff=3,bullet_hit_knockoff_fade=0.25,owner=self)";

    using V = std::vector<Case::Detail::Var>;
    const V at = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}};
    const V bubble = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}, {"alarm0", &var::delta_alarm, 0}};
    const V hit = {{"x", &var::x},           {"y", &var::y},
                   {"depth", &var::depth},   {"owner", &var::owner},
                   {"damage", &var::damage}, {"knockoff", &var::knockoff},
                   {"knockoff_fade", &var::knockoff_fade}};
    const V fx = {{"x", &var::x}, {"y", &var::y}, {"depth", &var::depth}, {"speed", &var::delta_image_speed}};
    const V shot = {{"x", &var::x},
                    {"y", &var::y},
                    {"depth", &var::depth},
                    {"dir", &var::dir},
                    {"bullet_damage", &var::bullet_damage},
                    {"bullet_hit_knockoff", &var::bullet_hit_knockoff},
                    {"bullet_hit_knockoff_fade", &var::bullet_hit_knockoff_fade},
                    {"owner", &var::owner}};
    const std::vector<Setting> voices = {
        S(var::sound_mumble, 700, 0), S(var::sound_mumble, 701, 1), S(var::sound_mumble, 702, 2),
        S(var::mumble_time, 0.5, 0), S(var::mumble_time, 1, 1),     S(var::mumble_time, 1.5, 2),
        S(var::depth, -50)};
    std::vector<Setting> voicesWithBubble = voices;
    voicesWithBubble.push_back(S(var::mumble_bubble, 5));
    const Setting fastClock = S(var::qf_speed, 60.6);

    const std::vector<Case> cases = {
        {"kind 5 has no rules", kAttack, 5, kAttackGo, {}, {}, "nothing"},
        // round(60.6 / 2) is 30; kind 9 keeps 121.2 unrounded.
        {"kind 4", kAttack, 4, kAttackGo, {fastClock}, off, runOffRounded},
        {"kind 6", kAttack, 6, kAttackNr, {fastClock}, off, runOffRounded},
        {"kind 9 keeps quiet", kAttack, 9, kAttackGo, {fastClock}, kind9Quiet, runOffKind9, {}, 99, 8},
        {"kind 9 mumbles", kAttack, 9, kAttackGo, voices, kind9Mumbles, mumbles,
         {{"o_enemy_mumble_bubble", 597, bubble}}, 99, 7},
        {"kind 9 with a bubble up", kAttack, 9, kAttackGo, voicesWithBubble, kind9Quiet,
         runOff + "120 attack_wait=1", {}, 99, 0},
        {"kind 8 after 1716", kAttack, 8, game::sprite::s_surface_and_fan_surfacing, {}, {}, "sprite=attack_nr speed=attack_nr_spd image=0 alarm7=45"},
        {"kind 8 after attack_go", kAttack, 8, kAttackGo, {}, {}, "sprite=idle speed=idle_spd image=0 alarm7=60"},
        {"kind 8 after 1717", kAttack, 8, game::sprite::s_surface_and_fan_burrowing, {}, {},
         "state=618 sprite=idle speed=idle_spd visible=0 runaway=1 alarm5=120 attack_wait=1 stage=0 shadow.visible=0"},
        {"kind 8 after another", kAttack, 8, kAttackNr, {}, {}, "nothing"},
        {"kind 11 after 1794", kAttack, 11, game::sprite::s_arc_jump_landing, {}, {},
         "state=616 sprite=idle speed=idle_spd image=0 attack_wait=1 switch_attack_frame=1 jump_loc=0 jump_down_on=0"},
        {"kind 11 after another", kAttack, 11, kAttackGo, {}, {}, "nothing"},
        {"kind 13 after 1801", kAttack, 13, game::sprite::s_roll_and_shoot_curl_up, {}, {}, "sprite=attack_nr image=0"},
        {"kind 13 after 1802", kAttack, 13, game::sprite::s_roll_and_shoot_uncurl, {}, {{'i', 3}}, "sprite=idle speed=idle_spd image=$0"},
        {"kind 13 after another", kAttack, 13, kAttackGo, {}, {}, "nothing"},
        {"kind 14 after 1830", kAttack, 14, game::sprite::s_burrowing_snapper_attack, {}, {}, "sprite=attack_nr image=0"},
        {"kind 14 after 1831", kAttack, 14, game::sprite::s_burrowing_snapper_attack_wind_up, {}, {{'i', 3}}, run14 + "72 attack_wait=1 attack_stage=0"},
        {"kind 14 after 1831, hard", kAttack, 14, game::sprite::s_burrowing_snapper_attack_wind_up, {S(var::difficulty, 2)}, {{'i', 3}},
         run14 + "42 attack_wait=1 attack_stage=0"},
        {"kind 21 after attack_nr", kAttack, 21, kAttackNr, {}, {}, "attack_now=1"},
        {"kind 21 after attack_go", kAttack, 21, kAttackGo, {}, {}, "state=616 sprite=walk speed=roam_spd image=0 walking=1"},
        {"kind 21 after another", kAttack, 21, kWalk, {}, {}, "nothing"},
        {"kind 24 slams", kAttack, 24, kAttackGo, {}, stackerDraws, stacker,
         {{"o_stack_hit", 788, hit}, {"o_stack_hit_fx", 789, fx}, {"o_stack_ground_part", 781, at}}},
        {"kind 24 after another", kAttack, 24, kAttackNr, {}, {}, "nothing"},
        {"kind 26 shoots", kAttack, 26, game::sprite::s_rift_volley_shooter_attack, {S(var::dir, 90), S(var::image_xscale, -1)}, mossDraws, moss,
         {{"o_moss_projectile", 658, shot}}},
        {"kind 26 after its last shot", kAttack, 26, game::sprite::s_rift_volley_shooter_attack, {S(var::moss_bullets_num, 2)}, {},
         "state=618 sprite=walk speed=walk_spd image=0 runaway=1 alarm5=36 attack_wait=1 attack_now=0"},
        {"kind 26 after another", kAttack, 26, kAttackGo, {}, {}, "nothing"},
    };
    RunCases(cases);
}

}  // namespace enemies_end
