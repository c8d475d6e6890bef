// Damage to enemies, static enemies and bosses, and the loot drops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace combat_enemies {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// Drives the game's HitEnemy script over a table of cases and compares what each hit leaves behind
// with a written line. All the hits happen inside the setUp of one run: each case makes an enemy,
// forces its variables to known values, calls the script and reads the enemy back at once. Splats
// are found by comparing the live ids before and after the call, so the snapshot has to come
// first. The cases share the players and the global kill counters, which is why the counters are
// read as differences and the skins are put back. The reported lines are compared as one string at
// the end.
constexpr int32_t kInert = 2;  // an object with no events
// Object indices in the generated data, not instance ids; the data test pins 656 to o_EnemyStatic
// in the same way.
constexpr int32_t kHitSplat = 594, kHpHeart = 596, kEnemyStatic = 656;
constexpr int32_t kCoin = 780, kKey = 649, kHearth = 782, kItem = 785;
// The causer passed for "no one". It differs from the -4 that the enemy's hit_by and killed_by
// start with, so a report can tell a written -1 from a field the hit left alone.
constexpr double kNone = -1;

inline CInstance* Find(double id) { return enemytest::Find(id); }
// The built-in takes the depth before the object, while this helper takes the object first and
// lets the depth default to 0. Both are plain numbers, so a swapped pair would still compile.
inline double Make(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline void Destroy(CInstance* c, double id) {
    script::Value r;
    script::Builtin(c, c, r, builtin::instance_destroy, id);
}
// An id that named an instance that is gone.
inline double GoneId(CInstance* c) {
    // An object without events keeps the making and destroying free of side effects on the case
    // that needs the id.
    const double id = Make(c, kInert, 0, 0);
    Destroy(c, id);
    return id;
}

// A snapshot to take before an action and hand to MadeSince after it.
inline std::set<int32_t> Live(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return {ids.begin(), ids.end()};
}
// Returns the instances of the object that are live now and were not in the snapshot: with 7 and 9
// before and 7, 9 and 12 now, only 12 is returned. Ids that have since vanished are ignored. The
// pointers are for use at once, while the instances still live.
inline std::vector<CInstance*> MadeSince(const std::set<int32_t>& before, int32_t object) {
    std::vector<CInstance*> made;
    for (int32_t id : gameharness::LiveInstances(object))
        if (!before.count(id)) made.push_back(Find(id));
    return made;
}

inline std::string Counters() {
    std::string s;
    for (int32_t i = 0; i < 4; ++i) s += (i ? " " : "") + Num(GetGlobal(var::killed_enemies_counter, i));
    return s;
}

// The splats of one hit: how many, and whether each lies within 2 pixels of
// the target at its depth, flies away from the source within 10 degrees
// (whole degrees) at `base` plus 2..4.
inline std::string SplatCheck(const std::vector<CInstance*>& splats, CInstance* target, double base) {
    // Returned early, without any complaint text, because this is the expected result for an enemy
    // that cannot take damage.
    if (splats.empty()) return "no splats";
    std::string bad;
    // The splats are measured against the enemy's knock-back direction turned by 180: with dir 30
    // the centre is 210, and whole degrees from 200 to 220 pass. The difference is not wrapped at
    // 360, so a new case needs a direction for which the plain subtraction holds.
    const double x = Get(target, var::x), y = Get(target, var::y), dir = Get(target, var::knockoff_dir) + 180;
    for (CInstance* s : splats) {
        const double dx = Get(s, var::x) - x, dy = Get(s, var::y) - y, dd = Get(s, var::dir) - dir;
        // What is left after taking off the base must lie in 2..4, fractions allowed. With a
        // knockoff of 1.5 after the hit, speeds from 3.5 to 5.5 pass.
        const double sp = Get(s, var::spd) - base;
        // Comparing a value with its floor tests for a whole number, for negative offsets too: -1
        // passes, -0.5 does not.
        if (std::fabs(dx) > 2 || std::fabs(dy) > 2 || dx != std::floor(dx) || dy != std::floor(dy))
            bad += " at " + Num(dx) + "," + Num(dy);
        if (std::fabs(dd) > 10 || dd != std::floor(dd)) bad += " dir " + Num(dd);
        if (sp < 2 || sp > 4) bad += " spd " + Num(sp);
        if (Get(s, var::depth) != Get(target, var::depth)) bad += " depth " + Num(Get(s, var::depth));
    }
    const size_t n = splats.size();
    // Any count from 2 to 4 gives the same text, so the expected line does not depend on how many
    // splats a hit made. Another count is printed as it is, and the complaints gathered above
    // follow it.
    return (n >= 2 && n <= 4 ? std::string("2-4 splats") : std::to_string(n) + " splats") + bad;
}

// ---------------------------------------------------------------------------
// Damage to an enemy

enum class Causer { none, player0, player1, gone, enemy };

// The defaults describe a plain hit by player 0 for 1 damage, so a case names only what differs.
// Designated initializers must follow the order of declaration, so moving a field here means
// reordering the cases that set it.
struct HitCase {
    const char* name;
    double kind = 0;
    double lives = 5, canTake = 1, critical = 0, state = 618, attackNow = 0, freeze = 0, onAttack = 0;
    double damage = 1, knock = 3, fade = 0.1, dir = 30, alarm = 1;
    Causer causer = Causer::player0;
    double skin = 0;  // of the causing player
    const char* expected = "";
};

// What a hit left on the enemy, with the ids shown by who they are.
struct Names {
    // Instance ids are not known when the expected lines are written, so known ids are shown by
    // name. An id that is not in the map is printed as a number, which is how a hit_by of -1 shows
    // up.
    std::map<double, std::string> of;
    std::string operator()(double id) const {
        auto it = of.find(id);
        return it != of.end() ? it->second : Num(id);
    }
};

// One enemy per case (kickoff_factor 0.5, knockoff 1 and hit_on_attack 0
// before the hit, damage_alarm_on 7), hit once from the controller.
TEST(CombatHitEnemy, LifeStateKnockbackAndSplatsByCase) {
    // Hitpoints is the damage counted, capped at the lives: 5 on 3 lives reports 3. Knockoff
    // becomes knock times kickoff_factor, 3 x 0.5 = 1.5, and with knock -1 it stays 1 while the
    // direction is still set. Kinds 5 and 28 keep state 619 only while attacking and not frozen.
    // Skin 3 takes all 10 lives of an enemy marked critical. A missing or gone causer writes -1 to
    // hit_by when the enemy survives, but leaves killed_by untouched on a kill.
    const HitCase cases[] = {
        {.name = "three lives hit for five", .lives = 3, .damage = 5,
         .expected = "hitpoints 3 lives 0 state 621 first 0 on_attack 0 hit_by none killed_by player0 knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +1 0, 2-4 splats"},
        {.name = "hurt", .lives = 5, .damage = 2,
         .expected = "hitpoints 2 lives 3 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "damage 0", .lives = 5, .damage = 0,
         .expected = "hitpoints 0 lives 5 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "negative damage adds life", .lives = 5, .damage = -2,
         .expected = "hitpoints -2 lives 7 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "cannot take damage", .lives = 5, .canTake = 0, .damage = 9,
         .expected = "hitpoints none lives 5 state 618 first 0 on_attack 0 hit_by none killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 7 kills +0 0, no splats"},
        {.name = "no knock-back", .lives = 5, .damage = 1, .knock = -1,
         .expected = "hitpoints 1 lives 4 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1 "
                     "fade 0 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kind 5 attacking goes on", .kind = 5, .state = 619, .attackNow = 1,
         .expected = "hitpoints 1 lives 4 state 619 first 1 on_attack 1 hit_by player0 killed_by none knockoff 1 "
                     "fade 0 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kind 28 attacking goes on", .kind = 28, .state = 619, .attackNow = 1,
         .expected = "hitpoints 1 lives 4 state 619 first 1 on_attack 1 hit_by player0 killed_by none knockoff 1 "
                     "fade 0 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kind 5 attacking but frozen", .kind = 5, .state = 619, .attackNow = 1, .freeze = 1,
         .expected = "hitpoints 1 lives 4 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kind 5 in its attack state, not attacking", .kind = 5, .state = 619,
         .expected = "hitpoints 1 lives 4 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kind 2 attacking is stopped", .kind = 2, .state = 619, .attackNow = 1,
         .expected = "hitpoints 1 lives 4 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kind 1 that kept attacking killed is pushed", .kind = 1, .lives = 1, .state = 619, .attackNow = 1,
         .onAttack = 1, .damage = 999, .expected = "hitpoints 1 lives 0 state 621 first 0 on_attack 1 hit_by none killed_by "
                                    "player0 knockoff 1.5 fade 0.1 dir 30 alarm 1 kills +1 0, 2-4 splats"},
        {.name = "chicken on a marked enemy", .lives = 10, .critical = 1, .damage = 1, .skin = 3,
         .expected = "hitpoints 10 lives 0 state 621 first 0 on_attack 0 hit_by none killed_by player0 knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +1 0, 2-4 splats"},
        {.name = "chicken on an unmarked enemy", .lives = 10, .damage = 1, .skin = 3,
         .expected = "hitpoints 1 lives 9 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "another hero on a marked enemy", .lives = 10, .critical = 1, .damage = 1, .skin = 2,
         .expected = "hitpoints 1 lives 9 state 620 first 1 on_attack 0 hit_by player0 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kill by player 1", .lives = 2, .damage = 2, .causer = Causer::player1, .skin = 1,
         .expected = "hitpoints 2 lives 0 state 621 first 0 on_attack 0 hit_by none killed_by player1 knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 1, 2-4 splats"},
        {.name = "kill by no one", .lives = 2, .damage = 2, .causer = Causer::none,
         .expected = "hitpoints 2 lives 0 state 621 first 0 on_attack 0 hit_by none killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "hurt by no one", .lives = 5, .damage = 1, .causer = Causer::none,
         .expected = "hitpoints 1 lives 4 state 620 first 1 on_attack 0 hit_by -1 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kill by a causer that is gone", .lives = 2, .damage = 2, .causer = Causer::gone,
         .expected = "hitpoints 2 lives 0 state 621 first 0 on_attack 0 hit_by none killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "hurt by a causer that is gone", .lives = 5, .damage = 1, .causer = Causer::gone,
         .expected = "hitpoints 1 lives 4 state 620 first 1 on_attack 0 hit_by -1 killed_by none knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
        {.name = "kill by another enemy", .lives = 2, .damage = 2, .causer = Causer::enemy,
         .expected = "hitpoints 2 lives 0 state 621 first 0 on_attack 0 hit_by none killed_by enemy knockoff 1.5 "
                     "fade 0.1 dir 30 alarm 1 kills +0 0, 2-4 splats"},
    };
    enemytest::EnemyRun run;
    run.level.players = 2;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        // Without both players the output is this one line, so the final comparison fails and
        // shows the reason.
        if (!p0 || !p1) return run.harness.Report("no players");
        Names names;
        names.of[-4] = "none";
        names.of[p0->id] = "player0";
        names.of[p1->id] = "player1";
        // One bystander serves as the causing enemy; it is made before the loop so that its id
        // already has a name.
        const double other = enemytest::Make(c, 0, 400, 200);
        enemytest::HoldStill(Find(other));
        names.of[other] = "enemy";
        int32_t slot = 0;
        for (const HitCase& k : cases) {
            // Enemies stand on a grid of twelve to a row, 30 pixels apart: slot 13 lands at 70,
            // 70.
            CInstance* e = Find(enemytest::Make(c, k.kind, 40 + 30 * (slot % 12), 40 + 30 * (slot / 12)));
            ++slot;
            if (!e) {
                run.harness.Report(std::string(k.name) + ": no enemy");
                continue;
            }
            enemytest::HoldStill(e);
            // Starting values are chosen so that an untouched field shows: alarm 7 against the 1
            // passed in, direction 0 against 30, hitpoints -99, which no case produces. They are
            // written after HoldStill, so the case's values are the ones that stand.
            const std::pair<const VariableRefEntry*, double> start[] = {
                {&var::enemy_lives, k.lives}, {&var::can_take_damage, k.canTake}, {&var::critical, k.critical},
                {&var::state, k.state}, {&var::attack_now, k.attackNow}, {&var::freeze_time, k.freeze},
                {&var::kickoff_factor, 0.5}, {&var::knockoff, 1}, {&var::knockoff_fade, 0},
                {&var::knockoff_dir, 0}, {&var::hit_on_attack, k.onAttack}, {&var::hit_frame_first, 0},
                {&var::damage_alarm_on, 7}, {&var::hitpoints, -99}, {&var::hit_by, -4}, {&var::killed_by, -4}};
            for (const auto& [v, value] : start) Set(e, *v, value);
            double causer = kNone;
            CInstance* player = nullptr;
            if (k.causer == Causer::player0) player = p0;
            if (k.causer == Causer::player1) player = p1;
            if (player) {
                Set(player, var::skin, k.skin);
                causer = player->id;
            }
            if (k.causer == Causer::gone) causer = GoneId(c);
            if (k.causer == Causer::enemy) causer = other;
            // The counters run on from case to case, so only the growth since here belongs to this
            // hit.
            const double k0 = GetGlobal(var::killed_enemies_counter, 0), k1 = GetGlobal(var::killed_enemies_counter, 1);
            // Splats of earlier cases may still be live and must not be counted for this one.
            const std::set<int32_t> splatsBefore = Live(kHitSplat);
            script::Value r;
            // The arguments are all numbers, so their order is what gives them meaning: enemy,
            // damage, knock, fade, direction, alarm, causer.
            script::Script(c, c, r, game::row::HitEnemy, double(e->id), k.damage, k.knock, k.fade, k.dir, k.alarm,
                           causer);
            const double hp = Get(e, var::hitpoints);
            // The splats' base speed is the knockoff read after the hit, so it is 1.5 for a pushed
            // enemy and 1 for one that was not pushed.
            std::string line = std::string(k.name) + ": hitpoints " + (hp == -99 ? "none" : Num(hp)) + " lives " +
                               Num(Get(e, var::enemy_lives)) + " state " + Num(Get(e, var::state)) + " first " +
                               Num(Get(e, var::hit_frame_first)) + " on_attack " + Num(Get(e, var::hit_on_attack)) +
                               " hit_by " + names(Get(e, var::hit_by)) + " killed_by " + names(Get(e, var::killed_by)) +
                               " knockoff " + Num(Get(e, var::knockoff)) + " fade " + Num(Get(e, var::knockoff_fade)) +
                               " dir " + Num(Get(e, var::knockoff_dir)) + " alarm " + Num(Get(e, var::damage_alarm_on)) +
                               " kills +" + Num(GetGlobal(var::killed_enemies_counter, 0) - k0) + " " +
                               Num(GetGlobal(var::killed_enemies_counter, 1) - k1) + ", " +
                               SplatCheck(MadeSince(splatsBefore, kHitSplat), e, Get(e, var::knockoff));
            run.harness.Report(line);
            // Without this the skin of one case, such as 3, would stay on the player through later
            // cases that have another causer.
            if (player) Set(player, var::skin, player == p0 ? 0 : 1);
            // Only the hit is under test: the enemy's own step does not follow.
            Destroy(c, e->id);
        }
    };
    std::string expected;
    // Built from the same table in the same order, so a new case needs only its row. Comparing the
    // whole text also catches a line that is missing, extra or out of order.
    for (const HitCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

}  // namespace combat_enemies
