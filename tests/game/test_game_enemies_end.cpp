// The enemy's animation end: after a hit, a death and an attack, and kind
// 12's idle poses while it roams, on enemies made by the creation protocol
// in a running level. Each case sets the enemy up in its state with the
// values the end reads, runs the end once and reports what changed; random
// draws are checked by replaying them from the same seed.
#include <gtest/gtest.h>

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

#include "tests/game/EnemySupport.h"

namespace enemies_end {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr double kRoam = 616, kGoTo = 617, kRunaway = 618, kAttack = 619, kHit = 620, kDie = 621, kTutorial = 622;
// The kind's own sprites and speeds, set apart so the report can name them.
constexpr double kWalk = 100, kIdle = 101, kHitSprite = 102, kDead = 103, kAttackNr = 104, kAttackGo = 105;
constexpr double kWalkSpd = 0.11, kIdleSpd = 0.12, kRoamSpd = 0.13, kAttackNrSpd = 0.14;
constexpr double kShadowSprite = 200;
// A value no branch writes, so that every write shows in the report.
constexpr double kUntouched = 9;
constexpr double kX = 240, kY = 135;
// The animation-end event, raised as the engine raises it.
constexpr double kEventOther = 7, kAnimationEnd = 7;

constexpr int32_t kPlayer = 432;

// A random draw a case expects, in the order the end takes them.
struct Draw {
    char f;  // 'i' irandom(a), 'r' irandom_range(a, b), 'f' random_range(a, b), 'c' choose(a, b[, c[, d]])
    double a = 0, b = 0, c = NAN, d = NAN;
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
    {"o_fat_fly_part", 610},   {"o_smoke", 830},         {"o_explosion_big", 602},
    {"o_explosion_fire", 603}, {"o_explosion_ring", 607}, {"o_snowball_spider_bullet", 768},
    {"o_spark", 771},          {"o_coin", 780},           {"o_enemy_mumble_bubble", 597},
    {"o_stack_hit", 788},      {"o_stack_hit_fx", 789},   {"o_stack_ground_part", 781},
    {"o_moss_projectile", 658}, {"o_Enemy", enemytest::kEnemy}, {"o_Enemy_shadow", enemytest::kEnemyShadow},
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
        default: {
            std::vector<double> args = {d.a, d.b};
            if (!std::isnan(d.c)) args.push_back(d.c);
            if (!std::isnan(d.d)) args.push_back(d.d);
            return Call(c, "choose", args);
        }
    }
}

// The expected text with $k replaced by the k-th draw from the seed, and the
// draw that must come next: nothing else may have been drawn.
inline std::string Expand(CInstance* c, double seed, const std::vector<Draw>& draws, std::string want) {
    Seed(c, seed);
    std::vector<double> values;
    for (const Draw& d : draws) values.push_back(Take(c, d));
    const double next = Call(c, "irandom", {999999});
    for (size_t k = values.size(); k-- > 0;) {
        const std::string token = "$" + std::to_string(k);
        for (size_t at; (at = want.find(token)) != std::string::npos;) want.replace(at, token.size(), Num(values[k]));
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
    for (const Setting& s : settings) {
        if (s.v == &var::difficulty)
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
                           const std::vector<std::string>& sounds) {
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
        if (now[k] != counts[k])
            add((now[k] > counts[k] ? "+" : "-") +
                std::to_string(now[k] > counts[k] ? now[k] - counts[k] : counts[k] - now[k]) + " " + kMade[k].name);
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
    const char* want;  // what changed; $k is the k-th draw
};

// The child's lines are "name|got|want"; each case compares its two.
inline void Compare(const std::string& report, size_t cases) {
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
            sounds->clear();
            Seed(c, seed);
            Call(e, "event_perform", {kEventOther, kAnimationEnd});
            const double next = Call(c, "irandom", {999999});
            std::string got = Changes(e, before, counts, *sounds);
            got += " | next " + Num(next);
            run.harness.Report(std::string(k.name) + "|" + got + "|want " + want);
            Sweep(c, id);
            seed += 17;
        }
    };
    Compare(run.Run(6), cases.size());
}

// ---------------------------------------------------------------------------
// The dispatch and the roaming branch

TEST(EnemyEnd, OnlyHitDeathAttackAndKind12RoamingEndsChangeAnything) {
    const std::vector<Case> cases = {
        {"go-to-player", kGoTo, 12, 1813, {}, {}, "nothing"},
        {"run away", kRunaway, 12, 1813, {}, {}, "nothing"},
        {"tutorial", kTutorial, 12, 1813, {}, {}, "nothing"},
        {"no state script", 0, 12, 1813, {}, {}, "nothing"},
        {"roaming kind 3", kRoam, 3, 1813, {}, {}, "nothing"},
        {"roaming kind 12 still 1811", kRoam, 12, 1811, {}, {}, "nothing"},
        {"roaming kind 12 still 1812", kRoam, 12, 1812, {}, {}, "nothing"},
        {"roaming kind 12 walk sprite", kRoam, 12, kWalk, {}, {}, "nothing"},
        {"roaming kind 12 after 1815", kRoam, 12, 1815, {}, {}, "sprite=1812 speed=0 image=0"},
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
        {1813, 2, 0, "sprite=1814 speed=0.1 image=0"}, {1813, 2, 1, "sprite=1811 speed=0 image=0"},
        {1813, 2, 2, "sprite=1811 speed=0 image=0"},   {1814, 3, 0, "sprite=1811 speed=0 image=0"},
        {1814, 3, 1, "sprite=1815 speed=0.2 image=0"}, {1814, 3, 2, "sprite=1815 speed=0.2 image=0"},
        {1814, 3, 3, "sprite=1815 speed=0.2 image=0"},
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
        {"kind 8 in sight", kHit, 8, kHitSprite, {}, {}, wants[0].c_str()},
        {"kind 8 unseen", kHit, 8, kHitSprite, {S(var::visible, 0)}, {{'i', 3}}, wants[1].c_str()},
        {"kind 11", kHit, 11, kHitSprite, {}, {}, wants[2].c_str()},
        {"kind 12", kHit, 12, kHitSprite, {}, {}, wants[3].c_str()},
        {"kind 13", kHit, 13, kHitSprite, {}, {{'i', 3}}, wants[4].c_str()},
        {"kind 14", kHit, 14, kHitSprite, {}, {}, wants[5].c_str()},
        {"kind 19", kHit, 19, kHitSprite, {}, {{'i', 3}}, wants[6].c_str()},
        {"kind 23", kHit, 23, kHitSprite, {}, {}, wants[7].c_str()},
        {"kind 24", kHit, 24, kHitSprite, {}, {}, wants[8].c_str()},
        {"kind 25 on its hit sprite", kHit, 25, kHitSprite, {}, {}, wants[9].c_str()},
        {"kind 25 on another sprite", kHit, 25, kIdle, {}, {}, wants[10].c_str()},
        {"kind 26", kHit, 26, kHitSprite, {}, {}, wants[11].c_str()},
        {"kind 28", kHit, 28, kHitSprite, {}, {{'i', 12}}, wants[12].c_str()},
        {"kind 3, no row", kHit, 3, kHitSprite, {}, {{'i', 3}}, wants[13].c_str()},
        {"kind 0 with a gun", kHit, 0, kHitSprite, {S(var::have_gun, 1)}, {{'i', 3}}, wants[14].c_str()},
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
            cases.push_back({of[k]->name, kHit, 27, kHitSprite, {S(var::attack, 0)}, of[k]->draws, wants[k].c_str()});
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

}  // namespace enemies_end
