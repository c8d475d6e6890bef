// The enemy's creation: the kind, the seeded draws, the companions, the run's scaling, the first state, each kind's own set-up and the collection log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace enemies_create {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kEnemy = enemytest::kEnemy;
constexpr int32_t kAbilityBomb = game::object::o_ability_bomb;
constexpr int32_t kAbilityPlusItem = game::object::o_ability_plus_item;
constexpr int32_t kFoofooTarget = game::object::o_foofoo_target;
constexpr int32_t kSound = game::object::o_sound;
// Kinds run from 0 to 28, so a loop below this bound visits each kind once, and 29 is the first
// number that stands for no kind, which the collection log test uses as such.
constexpr int kKinds = 29;

// The level and run an enemy is made in.
struct Level {
    // The defaults describe a plain level: no animal flags, no tutorial, multipliers of 1 and no
    // speed shares. A test then changes just the fields its case is about, and a kind's table
    // figures come through creation unscaled.
    double loop = 1, world = 0, level = 1, number = 0, location = 0, runSeed = 0;
    double difficulty = 1, lan = 0, tutorial = 0;
    double platypus = 0, platypusSpawn = 0, seagull = 0, chicken = 0, sand = 0;
    double mpLives = 1, artLives = 1, mpDamage = 1;
    // Creation works with the sum of the four shares, so a case may spread a bonus over them or
    // put it all in one.
    double speed[4] = {0, 0, 0, 0};

    // Every field is written, the defaults too, so a case also clears what the case before it left
    // in the globals. Creation adds one to the enemy number, so a test that needs a certain number
    // must apply the level again before each enemy it makes.
    void Apply() const {
        SetGlobal(var::loop_number, loop);
        SetGlobal(var::world_number, world);
        SetGlobal(var::level_number, level);
        SetGlobal(var::enemy_number, number);
        SetGlobal(var::level_location, location);
        SetGlobal(var::seed, runSeed);
        SetGlobal(var::difficulty, difficulty);
        SetGlobal(var::lan_number, lan);
        SetGlobal(var::tutorial, tutorial);
        SetGlobal(var::level_with_platytpus, platypus);
        SetGlobal(var::level_with_platytpus_spawn, platypusSpawn);
        SetGlobal(var::level_with_seagull, seagull);
        SetGlobal(var::level_with_chicken, chicken);
        SetGlobal(var::artefact_sand, sand);
        SetGlobal(var::mp_enemies_lives, mpLives);
        SetGlobal(var::artefact_mp_enemies_lives, artLives);
        SetGlobal(var::mp_enemies_damage, mpDamage);
        for (int32_t i = 0; i < 4; ++i) SetGlobal(var::artefact_mp_enemies_speed, speed[i], i);
    }
    // The seed takes the enemy number as it stands before creation counts the new enemy. Loop 1,
    // area 2, level 3 and number 4 give 10000 + 200 + 3 + 3980 = 14183. The run seed has no part
    // in this sum; it reaches the rolls through the global that Apply writes.
    double CreationSeed() const { return loop * 10000 + world * 100 + level + number * 995; }
};

using gametest::Find;
// Tells a value that was written from one that was not, which a plain number cannot do when the
// written value may itself be 0. A variable that cannot be read and one that holds the unset kind
// both count as not set.
inline bool IsSet(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value got;
    return script::Read(self, v.slot, *got, element) && got->Kind() != kKindUnset;
}
using gametest::Near;
// The engine's rounding: halves to the even neighbour.
inline double RoundEven(double v) { return std::nearbyint(v); }

// What the enemy's seeded stream gives, drawn on a bare instance seeded as
// the level seeds the enemy: the frame, the facing, the three pickup rolls,
// kind 10's sense, then the draw that follows them.
struct Draws {
    // The rolls a, b and c decide about pickups: a whether a plus item is carried, b which of its
    // two looks it has, and c whether a bomb is carried. The sense stays 0 unless the caller asks
    // for it.
    double frame = 0, dir = 0, a = 0, b = 0, c = 0, sense = 0, next = 0;
};
// The level must be applied before this is called, because the stream also depends on the run seed
// in the globals. If no bare instance can be made, all draws come back as 0.
inline Draws Drawn(CInstance* by, const Level& l, bool sense) {
    // A shadow object carries the stream here, since making a real enemy would run the very
    // creation under test, count it and use up its draws.
    CInstance* ref = Find(script::BuiltinReal(by, by, builtin::instance_create_depth, 0, 0, 0, enemytest::kEnemyShadow));
    Draws d;
    if (!ref) return d;
    const auto irand = [ref](double n) { return script::ScriptReal(ref, ref, game::row::irand, n); };
    // Seeding must come before the first draw, and on the same instance, so that the draws below
    // start at the head of the enemy's stream.
    script::ScriptReal(ref, ref, game::row::InitiateGenerator, l.CreationSeed());
    // Each draw moves the stream on, so the order of these lines is part of what is tested.
    // Swapping two of them would change the values of both and of the ones between them.
    d.frame = irand(3);
    d.dir = irand(360);
    d.a = irand(99);
    d.b = irand(99);
    // The third bound grows with the loop: 99 on loop 1, 198 on loop 2, 297 on loop 3. A roll
    // below 10 therefore gets rarer as the run goes on.
    d.c = irand(99 * l.loop);
    // Kind 10 has this one draw more than the others. Taking it for another kind would leave the
    // next draw one place too far along the stream.
    if (sense) d.sense = irand(1);
    // The bound must equal the one in NextDraw, or the two numbers could differ although the
    // streams stand at the same place.
    d.next = irand(100000);
    // The bare instance goes away at once, because a search such as NumberFor may call this many
    // times in a single case.
    script::BuiltinReal(by, by, builtin::instance_destroy, double(ref->id));
    return d;
}

// The enemy's next seeded draw: where creation left its stream.
inline double NextDraw(CInstance* e) { return script::ScriptReal(e, e, game::row::irand, 100000); }

// The kind's own columns, as the kind table writes them on a bare instance.
struct Stats {
    // The initialiser in TableOf fills these by position, so the order here and the order there
    // must be changed together.
    double lives, damage, touch, spd, roamSpd, attackSpd, imgWalk, imgRoam, imgAttack, idle, walk, imgIdle;
};
// Runs the kind table alone on a bare instance, so the figures are those before the run's
// multipliers and the speed bonus are applied. Tests compare a created enemy against them without
// repeating the table. All figures are 0 if no instance can be made.
inline Stats TableOf(CInstance* by, double kind) {
    CInstance* ref = Find(script::BuiltinReal(by, by, builtin::instance_create_depth, 0, 0, 0, enemytest::kEnemyShadow));
    Stats s{};
    if (!ref) return s;
    // The table script picks its row by this variable, so it has to be set before the call.
    Set(ref, var::enemy_type, kind);
    // The instance serves as its own shadow, because the table also reaches through this id: kind
    // 8's row hides the shadow along with the enemy.
    Set(ref, var::enemy_shadow, double(ref->id));
    script::ScriptReal(ref, by, game::row::SwitchEnemy);
    s = {Get(ref, var::enemy_lives),     Get(ref, var::enemy_damage),     Get(ref, var::enemy_touch_damage),
         Get(ref, var::enemy_spd),       Get(ref, var::enemy_roam_spd),   Get(ref, var::enemy_attack_spd),
         Get(ref, var::enemy_img_walk_spd), Get(ref, var::enemy_img_roam_spd), Get(ref, var::enemy_img_attack_spd),
         Get(ref, var::idle),            Get(ref, var::walk),             Get(ref, var::enemy_img_idle_spd)};
    script::BuiltinReal(by, by, builtin::instance_destroy, double(ref->id));
    return s;
}

// Lines of what a test found, one run for a whole table of cases; the
// cases run in setUp, right after each creation, before any step of the
// enemy (whose states would change what creation left).
struct CreateRun : enemytest::EnemyRun {
    // A test may assign this after the run is constructed, since it is looked up when setUp fires
    // and not when the constructor runs.
    std::function<void(CInstance* controller)> cases;
    // The handler keeps the address of this object, so a run must stay where it was constructed. A
    // copy would carry a handler that still calls the cases of the first one.
    CreateRun() {
        setUp = [this](int32_t, CInstance* c) {
            // An empty std::function throws when called, so a run without cases simply does
            // nothing here.
            if (cases) cases(c);
        };
    }
    // Each call gives one line of the text that Run returns, which the tests compare as a whole.
    // As it returns nothing, a case list can end early with a return of this call, and the short
    // text then fails the comparison.
    void Say(const std::string& line) { harness.Report(line); }
};

// ---------------------------------------------------------------------------
// The seeded stream

// Each enemy seeds its stream from the loop, area, level and the level's
// enemy count, counts itself, and draws its frame, facing and three pickup
// rolls (and kind 10 its sense) in that order and with those bounds, so the
// stream stands after them where a bare stream of that seed stands.
TEST(EnemyCreate, SeedsItsStreamFromTheLevelAndDrawsInTheStatedOrderAndBounds) {
    // The level holds the number of the first of two enemies made per case; the second uses the
    // next number.
    struct Case {
        Level level;
        double kind;
    };
    std::vector<Case> cases;
    const auto add = [&](double loop, double world, double level, double number, double runSeed, double kind,
                         double difficulty, double lan) {
        Case c;
        c.level.loop = loop, c.level.world = world, c.level.level = level, c.level.number = number;
        c.level.runSeed = runSeed, c.level.difficulty = difficulty, c.level.lan = lan;
        c.kind = kind;
        cases.push_back(c);
    };
    // The cases vary the loop, area, level and enemy number, which enter the seed, and also the
    // run seed, difficulty and lan number, which must leave it unchanged. The fourth, loop 1, area
    // 5, level 2 and number 11, wants 10000 + 500 + 2 + 10945 = 21447, and its second enemy 22442.
    add(1, 2, 3, 4, 0, 0, 1, 0);
    add(1, 2, 3, 4, 9871, 10, 2, 1);
    add(2, 0, 1, 0, 5, 3, 1, 1);
    add(1, 5, 2, 11, 123456, 28, 2, 0);
    add(3, 4, 4, 7, 77, 10, 1, 0);
    add(2, 1, 5, 2, 31337, 24, 2, 1);
    // The lists are shared with the watchers below, which keep them alive for as long as the
    // harness holds those watchers.
    auto seeds = std::make_shared<std::vector<double>>();
    auto bounds = std::make_shared<std::vector<double>>();
    CreateRun run;
    // Watches each seeding but records it for enemies alone, as the bare instance in Drawn calls
    // the same script with its own seed. The argument count is checked before the first argument
    // is read.
    run.harness.WatchScript(game::row::InitiateGenerator, [seeds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kEnemy && argc > 0) seeds->push_back(ScriptValue_ToReal(*args[0]));
    });
    // Recording the bounds in the order of the calls shows a swapped, missing or extra draw even
    // when the drawn values happen to agree.
    run.harness.WatchScript(game::row::irand, [bounds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kEnemy && argc > 0) bounds->push_back(ScriptValue_ToReal(*args[0]));
    });
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            // The level's next two enemies.
            for (int n = 0; n < 2; ++n) {
                Level l = k.level;
                l.number += n;
                // The level must be in the globals before Drawn and before the enemy is made, so
                // that both streams start from the same state.
                l.Apply();
                const Draws d = Drawn(c, l, Near(k.kind, 10));
                // Both lists are emptied just before the creation, so what they hold afterwards
                // belongs to this one enemy.
                seeds->clear();
                bounds->clear();
                CInstance* e = Find(enemytest::Make(c, k.kind, 200, 120));
                if (!e) return run.Say("no enemy");
                std::string line = "seed";
                for (double s : *seeds) line += " " + Num(s);
                // The count is read after creation and so should be one above the number that went
                // into the seed.
                line += " count " + Num(GetGlobal(var::enemy_number)) + " bounds";
                for (double b : *bounds) line += " " + Num(b);
                line += Near(Get(e, var::image_index), d.frame) ? " frame drawn" : " frame " + Num(Get(e, var::image_index));
                line += Near(Get(e, var::dir), d.dir) ? " dir drawn" : " dir " + Num(Get(e, var::dir));
                // A sense draw of 0 turns into a deg_dir of 1, and a draw of 1 into -1.
                if (Near(k.kind, 10))
                    line += Near(Get(e, var::deg_dir), d.sense < 0.5 ? 1 : -1) ? " sense drawn" : " sense " + Num(Get(e, var::deg_dir));
                bounds->clear();
                // One more draw from the enemy's own stream must equal the draw that follows on
                // the bare stream. A draw too many or too few during creation would put the two
                // out of step, whatever the values before it looked like.
                line += Near(NextDraw(e), d.next) ? " then in step" : " then out of step";
                run.Say(line);
            }
        }
    };
    // The wanted text is built from the case data alone and printed with the same Num as the found
    // text, so equal numbers give equal characters.
    std::string want;
    for (const Case& k : cases)
        for (int n = 0; n < 2; ++n) {
            Level l = k.level;
            l.number += n;
            want += "seed " + Num(l.CreationSeed()) + " count " + Num(l.number + 1) + " bounds 3 360 99 99 " +
                    Num(99 * l.loop) + (Near(k.kind, 10) ? " 1" : "") + " frame drawn dir drawn" +
                    (Near(k.kind, 10) ? " sense drawn" : "") + " then in step\n";
        }
    const std::string got = run.Run(4);
    EXPECT_EQ(got, want);
    // The level of the design's example: loop 1, area 2, level 3, fourth
    // enemy made, then the fifth.
    EXPECT_EQ(got.substr(0, got.find(' ', 5)), "seed 14183");
    // The next number, 5, gives 10000 + 200 + 3 + 4975 = 15178, and the count then stands at 6.
    // The leading line break ties the match to the start of a line.
    EXPECT_NE(got.find("\nseed 15178 count 6 "), std::string::npos);
}

// ---------------------------------------------------------------------------
// The run's scaling

TEST(EnemyCreate, ScalesLivesByBothMultipliersUnroundedAndDamageRoundedWithPointsFromLives) {
    // The first group is what goes in, the second what should come out. Lives are the table's
    // lives times both multipliers, kept with their fraction; points are three times the scaled
    // lives, rounded, but at least 3; both damages are scaled by mpDamage and rounded.
    struct Case {
        double kind, mpLives, artLives, mpDamage;
        double lives, points, damage, touch;
    };
    // Several cases land exactly on a half, because that is where the engine's rounding to the
    // even neighbour differs from the usual rounding up: 4.5 becomes 4, 7.5 becomes 8 and 0.5
    // becomes 0.
    const Case cases[] = {
        {0, 1, 1, 1, 1, 3, 1, 1},         // one life is worth 3
        {3, 1, 1, 1, 2, 6, 1, 0},         // two lives are worth 6
        {0, 1.5, 1, 1, 1.5, 4, 1, 1},     // 4.5 goes to the even 4
        {8, 2, 1.5, 1, 9, 27, 2, 0},      // 3 lives, both multipliers
        {18, 1, 1, 1, 0.1, 3, 1, 1},      // less than a life is still worth 3
        {4, 0.5, 1, 1, 3, 9, 3, 0},       // halved
        {1, 1, 1, 1.5, 7, 21, 4, 0},      // damage 4.5 goes to 4
        {11, 1, 1, 2.5, 4, 12, 8, 5},     // 7.5 goes to 8, touch 5
        {0, 1, 1, 0.5, 1, 3, 0, 0},       // 0.5 goes to 0
        {24, 0.5, 0.5, 1, 2.25, 7, 3, 0}, // 6.75 goes to 7
    };
    CreateRun run;
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            // A fresh level per case brings the multipliers that the case does not name back to 1.
            Level l;
            l.mpLives = k.mpLives, l.artLives = k.artLives, l.mpDamage = k.mpDamage;
            l.Apply();
            CInstance* e = Find(enemytest::Make(c, k.kind, 200, 120));
            if (!e) return run.Say("no enemy");
            // Reports the four results together, so a case that goes wrong shows at once whether
            // lives, points or damage moved.
            run.Say("kind " + Num(k.kind) + ": lives " + Num(Get(e, var::enemy_lives)) + " points " +
                    Num(Get(e, var::enemy_points)) + " damage " + Num(Get(e, var::enemy_damage)) + " touch " +
                    Num(Get(e, var::enemy_touch_damage)));
        }
    };
    std::string want;
    for (const Case& k : cases)
        want += "kind " + Num(k.kind) + ": lives " + Num(k.lives) + " points " + Num(k.points) + " damage " +
                Num(k.damage) + " touch " + Num(k.touch) + "\n";
    EXPECT_EQ(run.Run(4), want);
}

// ---------------------------------------------------------------------------
// Shared first values, companions and the first state

// A variable and the value every new enemy starts with.
struct First {
    // The entry is held by address. That address also serves as the variable's identity in the
    // sets of the set-up test, so two mentions of one variable must point to the same entry.
    const VariableRefEntry* v;
    double value;
};
// These values hold for a plain level. Other levels change some of them: a carried pickup changes
// pl_ability_item and may change its obj or seagull_bomb, and the rift's boss level changes
// destroy_self_in_boss_level. The list is built once, on the first call.
inline const std::vector<First>& Firsts() {
    static const std::vector<First> firsts = {
        {&var::delta_alarms, 10}, {&var::pause_started, 0}, {&var::check_player, 1}, {&var::move_check_x, 0},
        {&var::move_check_y, 0}, {&var::dont_use_los, 0}, {&var::choose_where_to_go, 1},
        {&var::dont_go_to_player, 0}, {&var::go_path, 1}, {&var::runaway, 0}, {&var::dir_set, 0},
        {&var::enemy_dest, -1}, {&var::hitpoints, 0}, {&var::tutorial_up, 1}, {&var::slow_down_time, 0},
        {&var::slow_down_mp, 1}, {&var::mud_mp, 1}, {&var::last_walking, 0}, {&var::roam_set, 1},
        {&var::enemy_spd_add_count, 0}, {&var::hit_frame_first, 1}, {&var::knockoff, 0}, {&var::knockoff_fade, 0},
        {&var::knockoff_dir, 0}, {&var::knockoff_dir_old, 0}, {&var::hit_by_enemy, -1}, {&var::hit_on_attack, 0},
        {&var::hit_on_attack_timer, 0}, {&var::hit_on_attack_anim, 0}, {&var::damage_alarm_on, 0},
        {&var::damage_alarm_start, 0}, {&var::damage_alarm_timer, 0}, {&var::critical, 0}, {&var::hit_by, -1},
        {&var::freeze_time, 0}, {&var::ice_base, -4}, {&var::die_frame_first, 1}, {&var::check_around, 0},
        {&var::killed_by, -1}, {&var::seagull_bomb, 0}, {&var::attack_wait, 1}, {&var::attack_now, 0},
        {&var::shot_delay, 0}, {&var::shot_multi_delay, 0}, {&var::old_dir, 0}, {&var::can_disappear, 0},
        {&var::stage, 0}, {&var::mumble_bubble, -1}, {&var::now_drop_loot, 1}, {&var::die_loot_droped, 0},
        {&var::first_gen, 1}, {&var::self_destroy_in_a_moment, 0}, {&var::pl_ability_item, -1},
        {&var::pl_ability_item_obj, 0}, {&var::destroy_self_in_boss_level, 0}};
    return firsts;
}

// What is wrong with a new enemy of the kind at (x, y) in a plain level: ""
// when it is as every enemy starts, with its kind's companions.
inline std::string CheckCreated(CInstance* c, CInstance* e, double kind, double x, double y) {
    // Differences are collected rather than stopping at the first, each with a leading space, so
    // one run names everything that is wrong with a kind.
    std::string bad;
    const auto want = [&](const char* what, double got, double value) {
        if (!Near(got, value)) bad += std::string(" ") + what + " " + Num(got) + " want " + Num(value);
    };
    for (const First& f : Firsts()) want(f.v->name, Get(e, *f.v), f.value);
    // Times are checked as multiples of this global, so the checks hold at whatever speed the game
    // runs.
    const double qf = GetGlobal(var::qf_speed);
    want("enemy_type", Get(e, var::enemy_type), kind);
    // A state is held as the number of the script row that runs it, so it can be compared with the
    // row's constant.
    want("state", Get(e, var::state), game::row::EnemyRoamState);
    want("tutorial_mode", Get(e, var::tutorial_mode), 0);
    want("sprite_index", Get(e, var::sprite_index), Get(e, var::idle));
    want("delta_image_speed", Get(e, var::delta_image_speed), Get(e, var::enemy_img_idle_spd));
    want("x1", Get(e, var::x1), Get(e, var::x1_left));
    want("x2", Get(e, var::x2), Get(e, var::x2_left));
    // Taking y from the base depth gives an enemy further down the screen a smaller depth, and the
    // engine draws smaller depths in front. At y 100 the depth is the kind's enemy_depth less 100.
    want("depth", Get(e, var::depth), Get(e, var::enemy_depth) - y);
    want("dir_offset", Get(e, var::dir_offset), Near(kind, 21) || Near(kind, 22) ? 0.1 : 0.5);
    // A tenth of the game's speed, rounded as the engine rounds: 60 would give 6, while 45 would
    // give 4.5 and so 4.
    want("attack_smoke", Get(e, var::attack_smoke), RoundEven(qf * 0.1));
    // The last foot position starts at the enemy itself, so the distance walked since then begins
    // at 0.
    want("feature_feet_old_x", Get(e, var::feature_feet_old_x), x);
    want("feature_feet_old_y", Get(e, var::feature_feet_old_y), y);
    // Either value may come out as 0 or 1, so the check can demand no more than that it is one of
    // the two.
    for (const VariableRefEntry* v : {&var::feature_feet_left, &var::walking}) {
        const double got = Get(e, *v);
        if (!Near(got, 0) && !Near(got, 1)) bad += std::string(" ") + v->name + " " + Num(got);
    }
    // The timer differs from enemy to enemy, so the check is on its range, 0.8 to 1.2 times
    // qf_speed, and not on one value.
    const double timer = Get(e, var::destroy_self_timer);
    if (timer < qf * 0.8 || timer > qf * 1.2) bad += " destroy_self_timer " + Num(timer);
    // Kind 21's own set-up arms alarm 7 (checked with the kinds' rows).
    for (int32_t i = 0; i < 12; ++i)
        if (!(Near(kind, 21) && i == 7)) want(("delta_alarm " + Num(i)).c_str(), Get(e, var::delta_alarm, i), 0);
    // The shadow: at the enemy, depth 0, the kind's shadow sprite, hidden with
    // kind 8 (whose table hides both) and kind 14.
    CInstance* shadow = Find(Get(e, var::enemy_shadow));
    if (!shadow || shadow->objectIndex != enemytest::kEnemyShadow) {
        bad += " no shadow";
    } else {
        // Position and depth are compared with what was asked of the creation, but sprite with the
        // enemy's own shadow variable, which the kind table fills.
        want("shadow x", Get(shadow, var::x), x);
        want("shadow y", Get(shadow, var::y), y);
        want("shadow depth", Get(shadow, var::depth), 0);
        want("shadow sprite", Get(shadow, var::sprite_index), Get(e, var::shadow));
        want("shadow visible", Get(shadow, var::visible), Near(kind, 8) || Near(kind, 14) ? 0 : 1);
    }
    // The gun and its flash only with a gun.
    int guns = 0, flashes = 0;
    // Enemies made earlier in the same run still have their guns, so a gun counts here only if
    // this enemy is its owner.
    for (double id : gameharness::LiveInstances(enemytest::kEnemyGun))
        if (Near(Get(Find(id), var::owner), e->id)) ++guns;
    // The flash is matched by the id the enemy keeps, so at most one live flash can be counted.
    for (double id : gameharness::LiveInstances(enemytest::kEnemyGunFlash))
        if (Near(id, Get(e, var::enemy_gun_flash))) ++flashes;
    if (Near(Get(e, var::have_gun), 1)) {
        CInstance* gun = Find(Get(e, var::enemy_gun));
        CInstance* flash = Find(Get(e, var::enemy_gun_flash));
        // A gun that is dead, of another object or made twice for one enemy all end in the same
        // message.
        if (!gun || gun->objectIndex != enemytest::kEnemyGun || guns != 1) {
            bad += " no gun";
        } else {
            // The gun sits at the kind's offset from the enemy, unlike the flash below, which
            // starts at the enemy's own position.
            want("gun x", Get(gun, var::x), x + Get(e, var::gun_x));
            want("gun y", Get(gun, var::y), y + Get(e, var::gun_y));
            want("gun depth", Get(gun, var::depth), 0);
            want("gun sprite", Get(gun, var::sprite_index), Get(e, var::gun_sprite));
        }
        if (!flash || flash->objectIndex != enemytest::kEnemyGunFlash || flashes != 1) {
            bad += " no flash";
        } else {
            want("flash x", Get(flash, var::x), x);
            want("flash y", Get(flash, var::y), y);
            want("flash depth", Get(flash, var::depth), 0);
            want("flash sprite", Get(flash, var::sprite_index), Get(e, var::enemy_flash));
            want("flash frame", Get(flash, var::image_index), 0);
            want("flash speed", Get(flash, var::delta_image_speed), 0.3);
        }
    } else if (guns || IsSet(e, var::enemy_gun) || IsSet(e, var::enemy_gun_flash)) {
        // A kind without a gun must leave both ids unwritten, not merely set to a number that
        // stands for nothing, and must own no gun instance.
        bad += " a gun without have_gun";
    }
    (void)c;
    return bad;
}

// All kinds are made in one run and stay alive together, so the checks have to tell each enemy's
// companions from those of the others.
TEST(EnemyCreate, EveryKindStartsRoamingWithTheSharedFirstValuesItsShadowAndOnlyWithAGunItsGun) {
    CreateRun run;
    run.cases = [&](CInstance* c) {
        Level l;
        l.Apply();
        for (int kind = 0; kind < kKinds; ++kind) {
            // Each kind gets a place of its own, from (150, 100) for kind 0 to (346, 184) for kind
            // 28. A companion left at another enemy's place, or with x and y mixed up, therefore
            // shows.
            const double x = 150 + 7 * kind, y = 100 + 3 * kind;
            CInstance* e = Find(enemytest::Make(c, kind, x, y));
            if (!e) return run.Say("no enemy");
            const std::string bad = CheckCreated(c, e, kind, x, y);
            run.Say("kind " + Num(kind) + (bad.empty() ? ": as created" : ":" + bad));
        }
    };
    std::string want;
    for (int kind = 0; kind < kKinds; ++kind) want += "kind " + Num(kind) + ": as created\n";
    EXPECT_EQ(run.Run(4), want);
}

// About half of all new enemies start walking, by the engine's generator.
TEST(EnemyCreate, AboutHalfOfTheNewEnemiesStartWalking) {
    // Eighty enemies go through the kinds twice in full and then reach kind 21 in the third round,
    // so the share does not rest on one kind.
    constexpr int kMany = 80;
    CreateRun run;
    // With a fixed seed the count comes out the same on every run, so the test cannot pass one
    // time and fail the next.
    run.harness.SetSeed(4242);
    run.cases = [&](CInstance* c) {
        Level l;
        l.Apply();
        int walking = 0;
        for (int i = 0; i < kMany; ++i) {
            CInstance* e = Find(enemytest::Make(c, i % kKinds, 220, 140));
            if (!e) return run.Say("no enemy");
            if (Near(Get(e, var::walking), 1)) ++walking;
        }
        // The limits are wide on purpose: any count from 20 to 60 of the 80 passes. A value that
        // was the same for all enemies would give 0 or 80 and fail.
        run.Say(walking >= kMany / 4 && walking <= kMany * 3 / 4 ? "about half walk" : "walking " + Num(walking));
    };
    EXPECT_EQ(run.Run(4), "about half walk\n");
}

// Kind 3 starts in the tutorial state only in the tutorial: walking upward
// from a frame of the engine's generator, shown as the practice target (a
// bullseye on a post, hit and broken as one, its gun not shown) rather than
// as the swamp's gunner it is elsewhere.
TEST(EnemyCreate, OnlyKindThreeInTheTutorialStartsInTheTutorialState) {
    struct Case {
        double kind, tutorial;
    };
    // Kind 3 is tried with and without the tutorial, then two other kinds inside it, so neither
    // the kind nor the level alone can be what starts the state.
    const Case cases[] = {{3, 1}, {3, 0}, {0, 1}, {4, 1}};
    CreateRun run;
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            Level l;
            l.tutorial = k.tutorial;
            l.Apply();
            // The table's own idle and roam figures are needed because the tutorial state animates
            // at roam speed and the roam state starts at idle speed.
            const Stats t = TableOf(c, k.kind);
            CInstance* e = Find(enemytest::Make(c, k.kind, 220, 140));
            if (!e) return run.Say("no enemy");
            const double frame = Get(e, var::image_index);
            // The frame comes from the engine's generator, so the test accepts any whole number
            // from 0 to 3 and puts only the range in the text.
            const bool frameOk = frame >= 0 && frame <= 3 && frame == std::floor(frame);
            std::string line = "kind " + Num(k.kind) + " tutorial " + Num(k.tutorial) + ": state " +
                               Num(Get(e, var::state)) + " mode " + Num(Get(e, var::tutorial_mode)) + " up " +
                               Num(Get(e, var::tutorial_up));
            // The line follows the state that was found, not the one that was wanted, so an enemy
            // in the wrong state is described by what it really shows.
            if (Near(Get(e, var::state), game::row::EnemyTutorialState))
                line += std::string(Near(Get(e, var::sprite_index), game::sprite::s_practice_target) ? " target"
                                                                                                      : " not target") +
                        (Near(Get(e, var::hit), game::sprite::s_practice_target_hit) &&
                                 Near(Get(e, var::dead), game::sprite::s_practice_target_dead)
                             ? " hit and breaks as a target"
                             : " hit as another") +
                        (Near(script::GetOf(int32_t(Get(e, var::enemy_gun)), var::sprite_index),
                              game::sprite::s_practice_target_gun)
                             ? " no gun shown"
                             : " a gun shown") +
                        (Near(Get(e, var::delta_image_speed), t.imgRoam) ? " at roam speed" : " at other speed") +
                        " dir " + Num(Get(e, var::dir)) + (frameOk ? " frame 0-3" : " frame " + Num(frame));
            else
                line += std::string(Near(Get(e, var::sprite_index), t.idle) ? " idle" : " not idle") +
                        (Near(Get(e, var::delta_image_speed), t.imgIdle) ? " at idle speed" : " at other speed");
            run.Say(line);
        }
    };
    // The state numbers are turned into text here rather than written out, so the wanted text
    // follows the constants if they change.
    const std::string tutorial = std::to_string(game::row::EnemyTutorialState);
    const std::string roam = std::to_string(game::row::EnemyRoamState);
    EXPECT_EQ(run.Run(4), "kind 3 tutorial 1: state " + tutorial +
                              " mode 1 up 1 target hit and breaks as a target no gun shown at roam speed dir 90 frame 0-3\n" +
                              "kind 3 tutorial 0: state " + roam + " mode 0 up 1 idle at idle speed\n" +
                              "kind 0 tutorial 1: state " + roam + " mode 0 up 1 idle at idle speed\n" +
                              "kind 4 tutorial 1: state " + roam + " mode 0 up 1 idle at idle speed\n");
}

// Only the rift's boss level marks its enemies to remove themselves when
// dead, all but kind 18.
TEST(EnemyCreate, OnlyTheRiftsBossLevelMarksItsDeadToGoAllButKindEighteen) {
    struct Case {
        double world, location, kind, mark;
    };
    // The mark needs area 5 and location 1 together. The rows after kind 18 break one condition at
    // a time: locations 0 and 2 in area 5, then location 1 in areas 4 and 0.
    const Case cases[] = {{5, 1, 0, 1}, {5, 1, 27, 1}, {5, 1, 18, 0}, {5, 0, 0, 0}, {5, 2, 0, 0}, {4, 1, 0, 0}, {0, 1, 3, 0}};
    CreateRun run;
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            Level l;
            l.world = k.world, l.location = k.location;
            l.Apply();
            CInstance* e = Find(enemytest::Make(c, k.kind, 220, 140));
            if (!e) return run.Say("no enemy");
            run.Say(Num(Get(e, var::destroy_self_in_boss_level)));
        }
    };
    std::string want;
    for (const Case& k : cases) want += Num(k.mark) + "\n";
    EXPECT_EQ(run.Run(4), want);
}

// ---------------------------------------------------------------------------
// Each kind's own set-up

// Every working value some kind's set-up writes; a kind without a row of its
// own writes none of them.
inline const std::vector<const VariableRefEntry*>& KindOnly() {
    // A variable that some kind's set-up writes must stand in this list, or a stray write by
    // another kind goes unnoticed. Alarm 7 is checked apart from it, since every enemy has its
    // alarms written, to 0 if nothing else.
    static const std::vector<const VariableRefEntry*> vars = {
        &var::die_sound_limit, &var::deg_diff, &var::deg_current, &var::set_deg, &var::deg_dir, &var::die_type,
        &var::jump_start_x, &var::jump_start_y, &var::jump_end_x, &var::jump_end_y, &var::jump_loc, &var::jump_spd,
        &var::jump_height, &var::jump_dist, &var::switch_attack_frame, &var::jump_down_on, &var::target,
        &var::a_start_x, &var::a_start_y, &var::a_end_x, &var::a_end_y, &var::a_dist, &var::stop_moving,
        &var::attack_count, &var::player_attacked, &var::a_wait, &var::a_wait_max, &var::dont_attack_player,
        &var::creep_attack_sound, &var::dont_roll, &var::a_roll_multi, &var::attack_stage, &var::attack_appear,
        &var::dirt_part_dist, &var::dirt_last_part_x, &var::dirt_last_part_y, &var::show_guide, &var::guide_w,
        &var::fire_ready_sound, &var::charge_time, &var::tongue_id, &var::tongue_back, &var::tongue_dir,
        &var::tongue_start_x, &var::tongue_start_y, &var::tongue_dist, &var::tongue_parts, &var::tongue_spd,
        &var::stack_lives_max, &var::stack_part_lives, &var::peep_attack_time, &var::attack_current_time,
        &var::angle_dir, &var::peep_laser, &var::laser_sound, &var::moss_bullets_count, &var::moss_bullets_num,
        &var::blingy_timer};
    return vars;
}

// The fixed values of each kind's row (the drawn and made ones are checked
// beside them).
struct Row {
    // An empty list still marks the kind as having a set-up of its own. Kind 27 has one value, a
    // drawn one, and kind 28 differs in its invincible flag.
    double kind;
    std::vector<First> values;
};
// Built anew for each enemy, because some rows depend on the arguments: kind 14 remembers the
// place it was made at, and kinds 23 and 26 have other figures at difficulty 2.
inline std::vector<Row> Rows(double difficulty, double x, double y) {
    // At difficulty 2 kind 23's tongue speed is 3 instead of 3.3, and kind 26 has 8 bullets
    // instead of 10.
    const bool hard = difficulty == 2;
    return {
        {7, {{&var::die_sound_limit, 2}}},
        {10, {{&var::deg_current, 0}, {&var::set_deg, 1}, {&var::die_type, 0}}},
        {11,
         {{&var::jump_start_x, 0}, {&var::jump_start_y, 0}, {&var::jump_end_x, 0}, {&var::jump_end_y, 0},
          {&var::jump_loc, 0}, {&var::jump_spd, 0}, {&var::jump_height, 0}, {&var::jump_dist, 0},
          {&var::switch_attack_frame, 1}, {&var::jump_down_on, 0}}},
        {12,
         {{&var::a_start_x, 0}, {&var::a_start_y, 0}, {&var::a_end_x, 0}, {&var::a_end_y, 0}, {&var::a_dist, 0},
          {&var::stop_moving, 0}, {&var::attack_count, 3}, {&var::player_attacked, 0}, {&var::a_wait, 0},
          {&var::a_wait_max, 4}, {&var::dont_attack_player, 0}}},
        {13, {{&var::a_start_x, 0}, {&var::a_start_y, 0}, {&var::a_dist, 0}, {&var::dont_roll, 0}, {&var::a_roll_multi, 0.05}}},
        {14,
         {{&var::attack_stage, 0}, {&var::a_start_x, 0}, {&var::a_start_y, 0}, {&var::attack_appear, 0},
          {&var::dirt_part_dist, 4}, {&var::dirt_last_part_x, x}, {&var::dirt_last_part_y, y}}},
        {15, {{&var::show_guide, 0}, {&var::a_end_x, 0}, {&var::a_end_y, 0}, {&var::guide_w, 0}, {&var::fire_ready_sound, -4}}},
        {21, {{&var::charge_time, 3}, {&var::fire_ready_sound, -4}}},
        {23,
         {{&var::tongue_id, -4}, {&var::tongue_back, 0}, {&var::tongue_dir, 0}, {&var::tongue_start_x, 0},
          {&var::tongue_start_y, 0}, {&var::tongue_dist, 0}, {&var::tongue_parts, 0}, {&var::tongue_spd, hard ? 3 : 3.3}}},
        {24, {{&var::a_start_x, 0}, {&var::a_start_y, 0}, {&var::a_dist, 0}}},
        {25, {{&var::peep_attack_time, 1.1}, {&var::attack_current_time, 0}, {&var::angle_dir, 0}, {&var::peep_laser, -4}}},
        {26, {{&var::moss_bullets_count, hard ? 8.0 : 10.0}, {&var::moss_bullets_num, 0}}},
        {27, {}},
        {28, {}},
    };
}

// The looping sound a kind keeps in `v`: "" when it is a silent loop of one
// of the sounds, with that priority and pitch.
inline std::string CheckLoop(CInstance* e, const VariableRefEntry& v, std::initializer_list<double> sounds,
                             double priority, double pitch) {
    // The variable holds the id of a sound object, so a loop that was not made or is already gone
    // fails here, before any of its fields are read.
    CInstance* s = Find(Get(e, v));
    if (!s || s->objectIndex != kSound) return std::string(" no ") + v.name;
    // Creation picks one of several sounds for the kind, so the check asks whether the found one
    // is in the given set.
    bool known = false;
    for (double n : sounds) known = known || Near(Get(s, var::sound), n);
    std::string bad;
    if (!known) bad += std::string(" ") + v.name + " sound " + Num(Get(s, var::sound));
    // Loop set to 1 with a loop volume of 0 is what makes it a silent loop: it is there and will
    // repeat, but is not yet to be heard.
    if (!Near(Get(s, var::priority), priority) || !Near(Get(s, var::pitch), pitch) || !Near(Get(s, var::loop), 1) ||
        !Near(Get(s, var::loop_volume), 0))
        bad += std::string(" ") + v.name + " priority " + Num(Get(s, var::priority)) + " pitch " +
               Num(Get(s, var::pitch)) + " loop " + Num(Get(s, var::loop)) + " volume " + Num(Get(s, var::loop_volume));
    return bad;
}

// Checks both directions: a kind must have each value of its row, and must leave unwritten each
// value in KindOnly that is not its own.
TEST(EnemyCreate, EachKindWithASetUpOfItsOwnGetsItsRowAndNoOtherKindWritesThoseValues) {
    CreateRun run;
    run.cases = [&](CInstance* c) {
        const double qf = GetGlobal(var::qf_speed);
        for (double difficulty : {1.0, 2.0}) {
            Level l;
            l.difficulty = difficulty;
            for (int kind = 0; kind < kKinds; ++kind) {
                // Applied again for every kind, since the creation before it has raised the enemy
                // number, and the stream of each enemy is seeded from that number.
                l.Apply();
                // The place differs from kind to kind, which matters for kind 14: made at (244,
                // 168), it must remember just that place as its last dirt position.
                const double x = 230 + kind, y = 140 + 2 * kind;
                CInstance* e = Find(enemytest::Make(c, kind, x, y));
                if (!e) return run.Say("no enemy");
                std::string bad;
                // Collects the variables this kind is allowed to write. Whatever is in KindOnly
                // but not in here must still be unset at the end.
                std::set<const VariableRefEntry*> mine;
                bool rowed = false;
                for (const Row& r : Rows(difficulty, x, y)) {
                    if (!Near(r.kind, kind)) continue;
                    rowed = true;
                    for (const First& f : r.values) {
                        mine.insert(f.v);
                        if (!Near(Get(e, *f.v), f.value))
                            bad += std::string(" ") + f.v->name + " " + Num(Get(e, *f.v)) + " want " + Num(f.value);
                    }
                }
                // Marks values as the kind's own when they are drawn, made or derived and so have
                // no fixed figure in Rows. The caller checks them itself.
                const auto also = [&](std::initializer_list<const VariableRefEntry*> vars) {
                    for (const VariableRefEntry* v : vars) mine.insert(v);
                };
                if (kind == 10) {
                    also({&var::deg_diff, &var::deg_dir});
                    // The full circle is shared among the shots and rounded to a whole degree: 8
                    // shots would lie 45 apart, and 7 would lie 51 apart, from 51.43.
                    const double want = RoundEven(360 / Get(e, var::shot_multi_count));
                    if (!Near(Get(e, var::deg_diff), want)) bad += " deg_diff " + Num(Get(e, var::deg_diff));
                    if (!Near(std::fabs(Get(e, var::deg_dir)), 1)) bad += " deg_dir " + Num(Get(e, var::deg_dir));
                }
                if (kind == 11) {
                    also({&var::target});
                    // The marker is an object of its own, placed on the enemy with depth -999, and
                    // must name this enemy as its owner.
                    CInstance* t = Find(Get(e, var::target));
                    if (!t || t->objectIndex != kFoofooTarget || !Near(Get(t, var::x), x) || !Near(Get(t, var::y), y) ||
                        !Near(Get(t, var::depth), -999) || !Near(Get(t, var::owner), e->id))
                        bad += " no target marker at the enemy";
                }
                if (kind == 12) {
                    also({&var::creep_attack_sound});
                    bad += CheckLoop(e, var::creep_attack_sound, {744, 745, 746}, 15, -1);
                }
                if (kind == 25) {
                    also({&var::laser_sound});
                    bad += CheckLoop(e, var::laser_sound, {853, 854}, 11, 0);
                }
                if (kind == 21) {
                    // Kind 21 arms this alarm at creation, anywhere from 3 to 6 times qf_speed. It
                    // needs no mention among the kind's own values because alarms are not in
                    // KindOnly.
                    const double alarm = Get(e, var::delta_alarm, 7);
                    if (alarm < qf * 3 || alarm > qf * 6) bad += " alarm 7 " + Num(alarm);
                }
                if (kind == 24) {
                    also({&var::stack_lives_max, &var::stack_part_lives});
                    // The largest stack equals the lives after scaling, and each of the three
                    // parts has a third of them, counted from at least 0.01.
                    const double lives = Get(e, var::enemy_lives);
                    if (!Near(Get(e, var::stack_lives_max), lives) ||
                        !Near(Get(e, var::stack_part_lives), std::max(0.01, lives) / 3))
                        bad += " stack " + Num(Get(e, var::stack_lives_max)) + " " + Num(Get(e, var::stack_part_lives));
                }
                if (kind == 27) {
                    also({&var::blingy_timer});
                    // Drawn as a whole number from 710 to 730, both ends allowed.
                    const double t = Get(e, var::blingy_timer);
                    if (t < 710 || t > 730 || t != std::floor(t)) bad += " blingy_timer " + Num(t);
                }
                // The reverse check: no variable outside the kind's own set may have been written,
                // not even with 0, which is why it asks IsSet and not for a value.
                for (const VariableRefEntry* v : KindOnly())
                    if (!mine.count(v) && IsSet(e, *v)) bad += std::string(" ") + v->name + " written";
                if (kind != 21 && !Near(Get(e, var::delta_alarm, 7), 0)) bad += " alarm 7 armed";
                // These two flags are checked for every kind, because each enemy has them: kinds
                // 14 and 28 start invincible, and kind 12 alone starts unable to take damage.
                const bool invincible = kind == 14 || kind == 28;
                if (!Near(Get(e, var::invincible), invincible ? 1 : 0)) bad += " invincible " + Num(Get(e, var::invincible));
                if (!Near(Get(e, var::can_take_damage), kind == 12 ? 0 : 1))
                    bad += " can_take_damage " + Num(Get(e, var::can_take_damage));
                run.Say("difficulty " + Num(difficulty) + " kind " + Num(kind) + (rowed ? " own" : " common") +
                        (bad.empty() ? ": as set up" : ":" + bad));
            }
        }
    };
    // Written out by hand and apart from Rows, so a row that is lost or added there shows up as a
    // difference between own and common.
    const std::set<int> own = {7, 10, 11, 12, 13, 14, 15, 21, 23, 24, 25, 26, 27, 28};
    std::string want;
    for (double difficulty : {1.0, 2.0})
        for (int kind = 0; kind < kKinds; ++kind)
            want += "difficulty " + Num(difficulty) + " kind " + Num(kind) + (own.count(kind) ? " own" : " common") +
                    ": as set up\n";
    EXPECT_EQ(run.Run(4), want);
}

// Kind 24's stack parts share its lives as scaled, never less than 0.01.
TEST(EnemyCreate, KindTwentyFourSharesItsScaledLivesAmongThreeParts) {
    // The scaled lives are the largest stack and a third of them is one part: a multiplier of 0.5
    // gives 4.5 and 1.5. At 0 the largest stack stays 0, but the parts are still 0.01 / 3 and not
    // 0.
    struct Case {
        double mpLives, max, part;
    };
    // The kind has 9 lives in its table.
    const Case cases[] = {{1, 9, 3}, {2.0 / 3, 6, 2}, {0, 0, 0.01 / 3}, {0.5, 4.5, 1.5}};
    CreateRun run;
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            Level l;
            l.mpLives = k.mpLives;
            l.Apply();
            CInstance* e = Find(enemytest::Make(c, 24, 220, 140));
            if (!e) return run.Say("no enemy");
            run.Say(Num(Get(e, var::stack_lives_max)) + " " + Num(Get(e, var::stack_part_lives)));
        }
    };
    std::string want;
    for (const Case& k : cases) want += Num(k.max) + " " + Num(k.part) + "\n";
    EXPECT_EQ(run.Run(4), want);
}

// The looping sounds of kinds 12 and 25 stay silent from creation on until
// their loop volume rises above 0.
TEST(EnemyCreate, TheLoopingSoundsOfKindsTwelveAndTwentyFiveAreSilentUntilTheirVolumeRises) {
    // The sounds get several frames of play before this one, in which a loop that starts too early
    // would be recorded.
    constexpr int32_t kRaise = 8;
    // Carries the ids of the two loops from the creation to the later step that raises them.
    auto loops = std::make_shared<std::vector<double>>();
    CreateRun run;
    run.cases = [&](CInstance* c) {
        Level l;
        l.Apply();
        for (double kind : {12.0, 25.0}) {
            // Apart, so that neither runs off the other and attacks.
            CInstance* e = Find(enemytest::Make(c, kind, kind == 12 ? 320 : 420, 250));
            if (!e) return run.Say("no enemy");
            loops->push_back(Get(e, kind == 12 ? var::creep_attack_sound : var::laser_sound));
        }
    };
    // Holds the run by reference, which works because the run outlives the call to Run below.
    run.beforeStep = [&run, loops](int32_t frame, CInstance*) {
        if (frame == kRaise) {
            for (double id : *loops) {
                CInstance* s = Find(id);
                if (!s) return run.Say("a loop is gone");
                // The sound drawn for each loop goes into the report, as the wanted text is later
                // built from it.
                run.Say("raising the loop of " + Num(Get(s, var::sound)));
                // Raising the volume is the one change made to the loop, so a start recorded from
                // here on follows from it.
                Set(s, var::loop_volume, 1);
            }
        }
        // The record is read two frames after the raise, which leaves the sound objects time to
        // act on their new volume.
        if (frame != kRaise + 2) return;
        // Goes through all starts since the run began, not just the latest, and marks those before
        // the raise, so an early start would spoil the comparison.
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if ((s.sound >= game::sound::snd_enemy_create_kind_set_up_1 &&
                s.sound <= game::sound::snd_enemy_create_kind_set_up_3) ||
                    s.sound == game::sound::snd_enemy_create_kind_set_up_1_2 ||
                s.sound == game::sound::snd_enemy_create_kind_set_up_2_2)
                run.Say("sound " + std::to_string(s.sound) + (s.frame >= kRaise ? " after" : " before") +
                        (s.loop ? " looping" : " once"));
    };
    // The run has to be long enough to reach the frame in which the record is read, two after the
    // raise.
    const std::string got = run.Run(kRaise + 3);
    // The two loops, whichever sounds they drew, start once each after the raise.
    std::string want;
    // Each raising line ends in "of" and a sound number. The number between that and the line
    // break becomes one wanted line, so the test follows whichever sounds were drawn.
    for (size_t at = got.find("of "); at != std::string::npos; at = got.find("of ", at + 1))
        want += "sound " + got.substr(at + 3, got.find('\n', at) - at - 3) + " after looping\n";
    const size_t raised = got.find("sound ");
    // Without this count, a run that raised nothing and heard nothing would compare empty text
    // with empty text and pass.
    EXPECT_EQ(std::count(want.begin(), want.end(), '\n'), 2) << got;
    EXPECT_EQ(raised == std::string::npos ? "" : got.substr(raised), want);
}

// ---------------------------------------------------------------------------
// Carried pickups

// What creation left the enemy carrying: "none", "plus <sprite> obj <n>" or
// "bomb", with what is wrong about it.
inline std::string Carried(CInstance* e) {
    // The id is -1 when nothing is carried. The obj number and the bomb flag are reported in that
    // case as well, so one that was set without an item still shows.
    const double id = Get(e, var::pl_ability_item);
    if (Near(id, -1)) return "none obj " + Num(Get(e, var::pl_ability_item_obj)) + " bomb flag " + Num(Get(e, var::seagull_bomb));
    CInstance* item = Find(id);
    if (!item) return "a dead item";
    // The item hangs one pixel more than mumble_dist above the enemy's origin: at y 160 and a
    // distance of 20 it belongs at 139. It also shares the enemy's depth.
    const double wantY = Get(e, var::y) - Get(e, var::mumble_dist) - 1;
    std::string where = Near(Get(item, var::x), Get(e, var::x)) && Near(Get(item, var::y), wantY) &&
                                Near(Get(item, var::depth), Get(e, var::depth))
                            ? ""
                            : " misplaced";
    // A plus item must name the enemy as its owner. The bomb below is the opposite case: its owner
    // must be unset, and "owned" in the text marks a difference.
    if (item->objectIndex == kAbilityPlusItem)
        return "plus " + Num(Get(item, var::sprite_index)) + " obj " + Num(Get(e, var::pl_ability_item_obj)) +
               (Near(Get(item, var::owner), e->id) ? "" : " unowned") + " bomb flag " +
               Num(Get(e, var::seagull_bomb)) + where;
    if (item->objectIndex == kAbilityBomb)
        return std::string("bomb") + (IsSet(item, var::owner) ? " owned" : "") + " bomb flag " +
               Num(Get(e, var::seagull_bomb)) + where;
    return "something else";
}

// The level's enemy count from `from` on whose seeded rolls pass `pick`.
inline double NumberFor(CInstance* c, Level l, double from, const std::function<bool(const Draws&)>& pick) {
    // Each enemy number gives its own fixed rolls, so trying numbers in turn finds an enemy with
    // the wanted ones without touching the generator. It gives up after 5000 numbers with -1,
    // which callers must check before using the result.
    for (double n = from; n < from + 5000; ++n) {
        l.number = n;
        // The sense draw is left out, as it comes after the three pickup rolls and cannot change
        // them.
        if (pick(Drawn(c, l, false))) return n;
    }
    return -1;
}

TEST(EnemyCreate, PlatypusAndSeagullLevelsGiveCarriedPickupsByTheSeededRollsAndNeverAThirdBomb) {
    struct Case {
        const char* name;
        double kind;
        double platypus, spawn, seagull, sand, loop;
        int bombsBefore;
        // States which rolls the case needs. The test then looks for an enemy number that gives
        // them, so the case does not depend on numbers found by hand.
        std::function<bool(const Draws&)> rolls;
        const char* want;
    };
    // A roll a below 12 gives the plus item and b below 5 its first look. The roll c below 10
    // would give a bomb as well, so the same rolls can show that the platypus comes before the
    // seagull.
    const auto plusFirst = [](const Draws& d) { return d.a < 12 && d.b < 5 && d.c < 10; };
    const auto plusSecond = [](const Draws& d) { return d.a < 12 && d.b >= 5 && d.c < 10; };
    // With a at 12 or more there is no plus item, so the bomb roll alone decides.
    const auto noPlus = [](const Draws& d) { return d.a >= 12 && d.c < 10; };
    const auto highBomb = [](const Draws& d) { return d.a >= 12 && d.c >= 10; };
    // The rolls 11 and 12 lie on either side of the limit: 11 is the highest that still gives the
    // item, 12 the lowest that does not.
    const auto edgePlus = [](const Draws& d) { return d.a == 11; };
    const auto edgeNoPlus = [](const Draws& d) { return d.a == 12 && d.c >= 10; };
    const auto loopTwoLow = [](const Draws& d) { return d.a >= 12 && d.c < 10; };
    // On loop 2 the roll c goes up to 198. Keeping it from 10 to 99 shows that the limit of 10
    // stays where it is and does not grow along with the bound.
    const auto loopTwoHigh = [](const Draws& d) { return d.a >= 12 && d.c >= 10 && d.c <= 99; };
    const std::vector<Case> cases = {
        {"platypus, first look", 0, 1, 1, 0, 0, 1, 0, plusFirst, "plus 963 obj 0 bomb flag 0"},
        {"platypus, second look", 0, 1, 1, 0, 0, 1, 0, plusSecond, "plus 964 obj 1 bomb flag 0"},
        {"platypus roll 11", 6, 1, 1, 0, 0, 1, 0, edgePlus, "plus"},
        {"platypus roll 12", 6, 1, 1, 0, 0, 1, 0, edgeNoPlus, "none obj 0 bomb flag 0"},
        {"platypus without spawn", 0, 1, 0, 0, 0, 1, 0, plusFirst, "none obj 0 bomb flag 0"},
        {"platypus, kind 18", 18, 1, 1, 0, 0, 1, 0, plusFirst, "none obj 0 bomb flag 0"},
        {"platypus, kind 27", 27, 1, 1, 0, 0, 1, 0, plusFirst, "none obj 0 bomb flag 0"},
        {"platypus with sand", 0, 1, 1, 0, 1, 1, 0, plusFirst, "none obj 0 bomb flag 0"},
        {"platypus before seagull", 0, 1, 1, 1, 0, 1, 0, plusFirst, "plus 963 obj 0 bomb flag 0"},
        {"seagull, low roll", 0, 0, 0, 1, 0, 1, 0, noPlus, "bomb bomb flag 1"},
        {"seagull, one bomb out", 0, 0, 0, 1, 0, 1, 1, noPlus, "bomb bomb flag 1"},
        {"seagull, two bombs out", 0, 0, 0, 1, 0, 1, 2, noPlus, "none obj 0 bomb flag 0"},
        {"seagull, high roll", 0, 0, 0, 1, 0, 1, 0, highBomb, "none obj 0 bomb flag 0"},
        {"seagull, kind 5", 5, 0, 0, 1, 0, 1, 0, noPlus, "none obj 0 bomb flag 0"},
        {"seagull with sand", 0, 0, 0, 1, 1, 1, 0, noPlus, "bomb bomb flag 1"},
        {"seagull, loop 2 low", 0, 0, 0, 1, 0, 2, 0, loopTwoLow, "bomb bomb flag 1"},
        {"seagull, loop 2 high", 0, 0, 0, 1, 0, 2, 0, loopTwoHigh, "none obj 0 bomb flag 0"},
        {"plain level", 0, 0, 0, 0, 0, 1, 0, plusFirst, "none obj 0 bomb flag 0"},
    };
    CreateRun run;
    run.cases = [&](CInstance* c) {
        // Each search starts after the number the last case used, so no two cases share an enemy
        // number.
        double from = 0;
        for (const Case& k : cases) {
            Level l;
            l.platypus = k.platypus, l.platypusSpawn = k.spawn, l.seagull = k.seagull, l.sand = k.sand, l.loop = k.loop;
            l.Apply();  // the run seed the rolls mix in
            // The level was applied just above with its old number. The search changes only its
            // own copy, so the number found has to be applied again before the enemy is made.
            l.number = NumberFor(c, l, from, k.rolls);
            if (l.number < 0) return run.Say(std::string(k.name) + ": no such rolls");
            from = l.number + 1;
            l.Apply();
            std::vector<double> bombs;
            // Bombs already lying about count towards the limit of two: one leaves room for the
            // enemy's bomb, two do not.
            for (int i = 0; i < k.bombsBefore; ++i)
                bombs.push_back(script::BuiltinReal(c, c, builtin::instance_create_depth, 10, 10, 0, kAbilityBomb));
            CInstance* e = Find(enemytest::Make(c, k.kind, 240, 160));
            if (!e) return run.Say("no enemy");
            std::string carried = Carried(e);
            // Either look stands for a carried plus item where the roll only settles that.
            if (std::string(k.want) == "plus" && carried.rfind("plus ", 0) == 0) carried = "plus";
            run.Say(std::string(k.name) + ": " + carried);
            // Clear away what this case made.
            for (double id : bombs) script::BuiltinReal(c, c, builtin::instance_destroy, id);
            // The carried item must go too. A bomb left behind would count towards the limit of
            // two in the next seagull case.
            if (!Near(Get(e, var::pl_ability_item), -1))
                script::BuiltinReal(c, c, builtin::instance_destroy, Get(e, var::pl_ability_item));
        }
    };
    std::string want;
    for (const Case& k : cases) want += std::string(k.name) + ": " + k.want + "\n";
    EXPECT_EQ(run.Run(4), want);
}

// In chicken levels an enemy without a pickup arms its critical-mark alarm
// at 0.1 to 6 seconds, a whole number of steps; one with a pickup does not.
TEST(EnemyCreate, ChickenLevelsArmTheCriticalAlarmOfEnemiesWithoutAPickup) {
    CreateRun run;
    run.cases = [&](CInstance* c) {
        const double qf = GetGlobal(var::qf_speed);
        // A set keeps each alarm time once, so its size tells whether the times differ between
        // enemies.
        std::set<double> seen;
        int outside = 0;
        // Twenty enemies with different numbers give a spread of alarm times to check against the
        // range.
        for (int i = 0; i < 20; ++i) {
            Level l;
            l.chicken = 1;
            l.number = i;
            l.Apply();
            CInstance* e = Find(enemytest::Make(c, 0, 240, 160));
            if (!e) return run.Say("no enemy");
            const double a = Get(e, var::delta_alarm, 2);
            seen.insert(a);
            // The lower end is rounded, since a tenth of qf_speed need not be a whole number while
            // the alarm has to be one.
            if (a < std::round(qf * 0.1) || a > qf * 6 || a != std::floor(a)) ++outside;
        }
        run.Say("chicken: outside " + Num(outside) + (seen.size() > 1 ? ", drawn apart" : ", all alike"));
        // A carried plus item keeps the alarm off.
        Level l;
        l.chicken = 1, l.platypus = 1, l.platypusSpawn = 1;
        l.Apply();
        // A roll a below 12 gives the plus item on a platypus level with spawn, so this enemy
        // surely carries something. The level is then applied again with the number found.
        l.number = NumberFor(c, l, 0, [](const Draws& d) { return d.a < 12; });
        l.Apply();
        CInstance* e = Find(enemytest::Make(c, 0, 240, 160));
        if (!e) return run.Say("no enemy");
        run.Say("with a pickup: alarm " + Num(Get(e, var::delta_alarm, 2)) + " carrying " +
                (Near(Get(e, var::pl_ability_item), -1) ? "nothing" : "something"));
        // A plain level shows that the alarm comes from the chicken flag: the same kind at the
        // same place leaves it at 0.
        Level plain;
        plain.Apply();
        CInstance* p = Find(enemytest::Make(c, 0, 240, 160));
        if (!p) return run.Say("no enemy");
        run.Say("no chicken: alarm " + Num(Get(p, var::delta_alarm, 2)));
    };
    EXPECT_EQ(run.Run(4), "chicken: outside 0, drawn apart\nwith a pickup: alarm 0 carrying something\nno chicken: alarm 0\n");
}

// ---------------------------------------------------------------------------
// The artefact speed bonus

TEST(EnemyCreate, TheArtefactSpeedBonusRaisesSpeedsAboveZeroAndAttackSpeedsOnlyForKindsOneFiveAndTwelve) {
    struct Case {
        double kind;
        double speed[4];
    };
    // The cases spread the bonus over different shares, and one has none. The kinds cover the
    // three whose attack speeds are raised, kind 11 with its fixed animation, and kinds whose
    // table speeds are 0 or below.
    const Case cases[] = {
        {0, {0.1, 0, 0.2, 0}},  {0, {0, 0, 0, 0}},   {1, {0.5, 0.5, 0, 0}}, {5, {0, 0, 0, 0.4}},
        {12, {0.2, 0, 0, 0}},   {11, {0.3, 0, 0, 0}}, {4, {0.3, 0, 0, 0.1}}, {17, {0, 0.25, 0, 0}},
        {22, {0.1, 0.1, 0.1, 0.1}},
    };
    CreateRun run;
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            Level l;
            for (int i = 0; i < 4; ++i) l.speed[i] = k.speed[i];
            l.Apply();
            // Read before the enemy is made and without the bonus, so these are the figures the
            // raised ones are measured from.
            const Stats t = TableOf(c, k.kind);
            CInstance* e = Find(enemytest::Make(c, k.kind, 240, 160));
            if (!e) return run.Say("no enemy");
            const double bonus = k.speed[0] + k.speed[1] + k.speed[2] + k.speed[3];
            // Animation speeds rise by an eighth of the bonus: a bonus of 0.3 adds 0.3 to a
            // walking speed but 0.0375 to its animation.
            const double anim = bonus * 0.125;
            const bool attacker = k.kind == 1 || k.kind == 5 || k.kind == 12;
            // A speed is raised if there is a bonus, the rule applies to the kind and the speed is
            // above 0. A speed of 0 or -1 stays as it is, so an enemy that stands still does not
            // begin to move.
            const auto raised = [bonus](double v, double by, bool applies) { return bonus > 0 && applies && v > 0 ? v + by : v; };
            struct Check {
                const char* name;
                double got, want, table;
            };
            // Kind 11 is left out of both animation rises, even where its table has an animation
            // speed above 0.
            const Check checks[] = {
                {"spd", Get(e, var::enemy_spd), raised(t.spd, bonus, true), t.spd},
                {"roam", Get(e, var::enemy_roam_spd), raised(t.roamSpd, bonus, true), t.roamSpd},
                {"walk image", Get(e, var::enemy_img_walk_spd), raised(t.imgWalk, anim, k.kind != 11), t.imgWalk},
                {"roam image", Get(e, var::enemy_img_roam_spd), raised(t.imgRoam, anim, k.kind != 11), t.imgRoam},
                {"attack", Get(e, var::enemy_attack_spd), raised(t.attackSpd, bonus, attacker), t.attackSpd},
                {"attack image", Get(e, var::enemy_img_attack_spd), raised(t.imgAttack, anim, attacker), t.imgAttack},
            };
            std::string bad;
            // Counts differences from the table, not from the wanted value. The fixed counts in
            // the final text thus check the result separately from the rule written out above.
            int changed = 0;
            for (const Check& ch : checks) {
                if (!Near(ch.got, ch.want)) bad += std::string(" ") + ch.name + " " + Num(ch.got) + " want " + Num(ch.want);
                if (!Near(ch.got, ch.table)) ++changed;
            }
            run.Say("kind " + Num(k.kind) + " bonus " + Num(bonus) + ": " + Num(changed) + " raised" +
                    (bad.empty() ? "" : bad));
        }
    };
    // How many of the six each case raises, from the kind table's signs:
    // kind 0 has no attack speed (-1), kind 11 stands still, kind 12 has no
    // walking speed, kind 4 attacks at 0.
    EXPECT_EQ(run.Run(4),
              "kind 0 bonus 0.3: 4 raised\nkind 0 bonus 0: 0 raised\nkind 1 bonus 1: 6 raised\n"
              "kind 5 bonus 0.4: 6 raised\nkind 12 bonus 0.2: 4 raised\nkind 11 bonus 0.3: 0 raised\n"
              "kind 4 bonus 0.4: 4 raised\nkind 17 bonus 0.25: 4 raised\nkind 22 bonus 0.4: 4 raised\n");
}

// Before the artefact reset has made the players' speed shares, there is no
// bonus to add, and creation goes on.
TEST(EnemyCreate, WithoutTheSpeedSharesNoBonusIsAdded) {
    CreateRun run;
    run.cases = [&](CInstance* c) {
        Level l;
        l.Apply();
        script::Value none;
        // Overwrites the global that Apply has just filled with a value that was given nothing, so
        // the order of these lines matters.
        script::WriteGlobal(var::artefact_mp_enemies_speed.slot, *none);
        const Stats t = TableOf(c, 1);
        CInstance* e = Find(enemytest::Make(c, 1, 240, 160));
        if (!e) return run.Say("no enemy");
        // Both speeds must be the table's, and the state shows that creation ran on to its end.
        // Kind 1 is a telling choice, since a bonus would raise its attack speed as well.
        run.Say(std::string(Near(Get(e, var::enemy_spd), t.spd) && Near(Get(e, var::enemy_attack_spd), t.attackSpd)
                                ? "speeds as the table"
                                : "speeds changed") +
                ", state " + Num(Get(e, var::state)));
    };
    EXPECT_EQ(run.Run(4), "speeds as the table, state " + std::to_string(game::row::EnemyRoamState) + "\n");
}

// ---------------------------------------------------------------------------
// The collection log

using enemytest::MakeLogTable;
inline double LogCount(CInstance* c, int32_t row, int32_t entry) {
    // The log is a two-dimensional table on the controller, so MakeLogTable must have run on it
    // before a count is read.
    return Get(c, var::col_enm, script::Element(row, entry));
}

TEST(EnemyCreate, EveryKindCountsOnceInItsCollectionLogEntryAndNoOtherNumberCounts) {
    // The log numbers the enemies apart from their kinds.
    const auto& kEntry = enemytest::kKindEntry;
    CreateRun run;
    run.cases = [&](CInstance* c) {
        MakeLogTable(c);
        // Another holder of the same table sees each count too.
        script::Value alias;
        script::Read(c, var::col_enm.slot, *alias);
        Level l;
        l.Apply();
        for (int kind = 0; kind < kKinds; ++kind) {
            // The difference is taken around a single creation, so counts already in the table do
            // not disturb it.
            const double before = LogCount(c, 0, kEntry[kind]);
            if (!Find(enemytest::Make(c, kind, 240, 160))) return run.Say("no enemy");
            script::Value seen;
            // Reads through the second holder. If creation changed a copy of the table and stored
            // that instead, this holder would still see the old number and the line would say so.
            script::Builtin(c, c, seen, builtin::array_get_2D, alias, 0, kEntry[kind]);
            run.Say("kind " + Num(kind) + ": +" + Num(LogCount(c, 0, kEntry[kind]) - before) + " shared " +
                    Num(seen.Real() - before));
        }
        // A second enemy of a kind counts again.
        if (!Find(enemytest::Make(c, 5, 240, 160))) return run.Say("no enemy");
        // One count comes from the loop over all kinds and one from the enemy just made.
        run.Say("second of kind 5: " + Num(LogCount(c, 0, kEntry[5])));
        // Numbers that are no kind count nowhere, and are made all the same.
        double total = 0;
        for (int32_t entry = 0; entry < 34; ++entry) total += LogCount(c, 0, entry);
        // The numbers lie just past the last kind, below the first, between two kinds and far
        // beyond them. The enemy must still come into being for each.
        for (double odd : {29.0, -1.0, 2.5, 40.0})
            if (!Find(enemytest::Make(c, odd, 240, 160))) return run.Say("no enemy of " + Num(odd));
        double after = 0, other = 0;
        for (int32_t entry = 0; entry < 34; ++entry) after += LogCount(c, 0, entry);
        // The kinds count in row 0, so any count found in rows 1 to 3 went to the wrong place.
        for (int32_t row = 1; row < 4; ++row)
            for (int32_t entry = 0; entry < 34; ++entry) other += LogCount(c, row, entry);
        std::string unused;
        // The 34 entries are the 29 of the kinds and these five, which belong to no kind and must
        // stay at 0.
        for (int32_t entry : {2, 9, 14, 19, 23}) unused += " " + Num(LogCount(c, 0, entry));
        run.Say("odd numbers: +" + Num(after - total) + ", other rows " + Num(other) + ", unused entries" + unused);
    };
    std::string want;
    for (int kind = 0; kind < kKinds; ++kind) want += "kind " + Num(kind) + ": +1 shared 1\n";
    want += "second of kind 5: 2\nodd numbers: +0, other rows 0, unused entries 0 0 0 0 0\n";
    EXPECT_EQ(run.Run(4), want);
}

// Without the collection log's enemy table (taken away), creation counts
// nothing and goes on to a ready enemy.
TEST(EnemyCreate, WithoutTheLogsTableNothingIsCountedAndCreationGoesOn) {
    CreateRun run;
    run.cases = [&](CInstance* c) {
        Level l;
        l.Apply();
        Set(c, var::col_enm, 0);  // the table taken away
        // Kind 7 sets die_sound_limit to 2 in a set-up of its own, so finding that value shows
        // that creation got past the log.
        CInstance* e = Find(enemytest::Make(c, 7, 240, 160));
        if (!e) return run.Say("no enemy");
        script::Value table;
        script::Read(c, var::col_enm.slot, *table);
        run.Say(std::string(table->Kind() == kKindArray ? "a table" : "no table") + ", state " +
                Num(Get(e, var::state)) + ", die_sound_limit " + Num(Get(e, var::die_sound_limit)));
        // The counters back as the start-up makes them, for the game end's save.
        script::Value r;
        script::Script(c, c, r, game::row::CreateCollectibles);
    };
    EXPECT_EQ(run.Run(4), "no table, state " + std::to_string(game::row::EnemyRoamState) + ", die_sound_limit 2\n");
}

// A level the generator builds makes its enemies by this creation: each is
// counted in the level's enemy number and seeds its stream by that count, and
// the same run seed gives the same enemies again. The level's pop-up enemies
// count in the same number, each in its turn.
TEST(EnemyCreate, ABuiltLevelsEnemiesAreCountedSeededInTurnReadyAndTheSameForTheSameSeed) {
    auto seeds = std::make_shared<std::vector<double>>();
    // Holds the enemy number each creation began with, in the order in which the enemies were
    // made.
    auto turns = std::make_shared<std::vector<double>>();
    gentest::GeneratorRun run;
    run.harness.WatchScript(game::row::InitiateGenerator, [seeds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kEnemy && argc > 0) seeds->push_back(ScriptValue_ToReal(*args[0]));
    });
    // The number is read at the create event and goes into the seed formula below as it stands, so
    // it is the number before this enemy is counted.
    run.harness.WatchEvent(game::event::o_Enemy_Create_0,
                           [turns](CInstance*, CInstance*) { turns->push_back(GetGlobal(var::enemy_number)); });
    run.body = [&](CInstance* c) {
        std::string first;
        // The same level is built twice, so the second pass can be compared with the first.
        for (int pass = 0; pass < 2; ++pass) {
            Level l;
            // Puts the enemy number and the other globals back to their first values, without
            // which the second pass would seed its enemies differently.
            l.Apply();
            seeds->clear();
            turns->clear();
            const gentest::LevelSpec spec = gentest::Spec(5150, 1, 1, 2);
            if (!gentest::Build(c, spec)) return run.Report("no level");
            const std::vector<CInstance*> enemies = gentest::Live(kEnemy);
            // Pop-up enemies raise the same number but do not seed a stream here, so the final
            // count is wanted from both objects and the number of seeds from the enemies alone.
            const double all = double(enemies.size() + gentest::Live(game::object::o_EnemyStatic).size());
            std::string bad, look;
            // Pairs each seed with the number its enemy began with. The base is 10000 + 100 + 2
            // for loop 1, area 1 and level 2, so an enemy made at number 7 should have seeded with
            // 10102 + 6965 = 17067.
            for (size_t i = 0; i < seeds->size(); ++i)
                if (i >= turns->size() || !Near((*seeds)[i], 1 * 10000 + 1 * 100 + 2 + 995 * (*turns)[i]))
                    bad += " seed " + Num((*seeds)[i]);
            if (seeds->size() != enemies.size()) bad += " seeds " + Num(double(seeds->size()));
            if (!Near(GetGlobal(var::enemy_number), all)) bad += " count " + Num(GetGlobal(var::enemy_number));
            for (CInstance* e : enemies) {
                CInstance* shadow = Find(Get(e, var::enemy_shadow));
                // Ready means roaming, with a live shadow, showing its idle sprite and having
                // lives left.
                if (!Near(Get(e, var::state), game::row::EnemyRoamState) || !shadow ||
                    !Near(Get(e, var::sprite_index), Get(e, var::idle)) || !(Get(e, var::enemy_lives) > 0))
                    bad += " enemy " + Num(e->id) + " not ready";
                // Kind, facing and frame are written down in order. The facing and the frame come
                // from the seeded stream, so a change in any seed is likely to show here.
                look += Num(Get(e, var::enemy_type)) + "/" + Num(Get(e, var::dir)) + "/" + Num(Get(e, var::image_index)) + " ";
            }
            if (pass == 0) first = look;
            // Asks for more than two enemies, because a level with none would pass all the checks
            // above without testing anything.
            run.Report("pass " + Num(pass) + ": " + (enemies.size() > 2 ? "enemies" : "too few enemies") +
                       (bad.empty() ? " counted, seeded in turn, ready" : bad) +
                       (pass == 1 ? (look == first ? ", as before" : ", unlike before") : ""));
            // Clears the level before the next pass, which counts live enemies and would otherwise
            // count these as well.
            gentest::Sweep(c);
        }
    };
    EXPECT_EQ(run.Go(), "pass 0: enemies counted, seeded in turn, ready\npass 1: enemies counted, seeded in turn, ready, as before\n");
}

// ---------------------------------------------------------------------------
// What creation shows

// Every kind collides through the enemy's own 12 by 12 box about its origin,
// whatever its sprite; the pickups it may carry and the ice blocks its
// kinds freeze in show in the game data as a person can tell them.
TEST(EnemyCreate, EveryKindCollidesThroughTheEnemysTwelveSquareBoxAndItsPicturesAreThere) {
    CreateRun run;
    run.cases = [&](CInstance* c) {
        Level l;
        l.Apply();
        // A set keeps equal boxes once, so a single box line in the report means that all kinds
        // agree.
        std::set<std::string> boxes;
        std::set<double> ices;
        for (int kind = 0; kind < kKinds; ++kind) {
            CInstance* e = Find(enemytest::Make(c, kind, 200, 120));
            if (!e) return run.Say("no enemy");
            // The edges are taken relative to the place the enemy was made at. From -6 to 5 with
            // both ends included is 12 pixels.
            boxes.insert(Num(Get(e, var::bbox_left) - 200) + " " + Num(Get(e, var::bbox_top) - 120) + " " +
                         Num(Get(e, var::bbox_right) - 200) + " " + Num(Get(e, var::bbox_bottom) - 120));
            ices.insert(Get(e, var::ice_sprite));
        }
        for (const std::string& b : boxes) run.Say("box " + b);
        const auto frames = [c](double sprite) { return script::BuiltinReal(c, c, builtin::sprite_get_number, sprite); };
        // The kinds use two different ice sprites between them, so two lines are wanted, each with
        // 7 frames.
        for (double ice : ices) run.Say("ice frames " + Num(frames(ice)));
        // These are the sprites of the plus item's two looks, the same numbers the carried pickup
        // cases expect.
        run.Say("pickup frames " + Num(frames(963)) + " " + Num(frames(964)));
    };
    EXPECT_EQ(run.Run(4), "box -6 -6 5 5\nice frames 7\nice frames 7\npickup frames 4 4\n");
}

}  // namespace enemies_create
