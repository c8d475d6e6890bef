// Damage to enemies, static enemies and bosses, and the loot drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace combat_enemies {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kInert = 2;  // an object with no events
constexpr int32_t kHitSplat = game::object::o_enemies_hit_splat, kHpHeart = game::object::o_enemy_hp_heart,
                  kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kCoin = game::object::o_coin, kKey = game::object::o_key, kHearth = game::object::o_hearth,
                  kItem = game::object::o_item;
// Passed as the causer for a hit or drop that nobody is credited with. Instance ids come back from
// the engine as doubles, so this is a double too and can sit in the same argument slot.
constexpr double kNone = -1;

using gametest::Find;
using gametest::Make;
using gametest::Destroy;
// An id that named an instance that is gone.
inline double GoneId(CInstance* c) {
    // The id is taken before the instance is destroyed, so the returned number did belong to a
    // real instance. The hit cases that use it expect the same outcome as a hit by no one: no kill
    // credited, and hit_by left at -1 when the enemy survives.
    const double id = Make(c, kInert, 0, 0);
    Destroy(c, id);
    return id;
}

// A snapshot to take just before the call under test and hand to MadeSince afterwards. It copies
// ids rather than pointers, so it stays usable when some of those instances are destroyed in
// between.
inline std::set<int32_t> Live(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return {ids.begin(), ids.end()};
}
// Finds what a call created by difference: instances alive now whose ids are not in the snapshot.
// Leftovers from earlier cases are therefore not counted, but something created and destroyed
// between the two moments goes unseen. The order is that of LiveInstances, so a caller that needs
// creation order has to sort.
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
    // Returned as a plain phrase because some cases expect it, such as an enemy that cannot take
    // damage or a pop-up enemy hit with its splat flag at 0.
    if (splats.empty()) return "no splats";
    std::string bad;
    // The target's direction is read after the hit has written it, so this must run between the
    // hit and the target's destruction. With knockoff_dir 30 the splats are expected around 210.
    // Differences are taken without wrapping at 360, so a case's direction plus 180, give or take
    // 10, has to stay inside one turn; 30 and 45 do.
    const double x = Get(target, var::x), y = Get(target, var::y), dir = Get(target, var::knockoff_dir) + 180;
    for (CInstance* s : splats) {
        const double dx = Get(s, var::x) - x, dy = Get(s, var::y) - y, dd = Get(s, var::dir) - dir;
        const double sp = Get(s, var::spd) - base;
        // Offsets have to be whole pixels as well as small: -2, 0 and 1 pass, while 1.5 is
        // reported.
        if (std::fabs(dx) > 2 || std::fabs(dy) > 2 || dx != std::floor(dx) || dy != std::floor(dy))
            bad += " at " + Num(dx) + "," + Num(dy);
        if (std::fabs(dd) > 10 || dd != std::floor(dd)) bad += " dir " + Num(dd);
        // With the base taken from a knockoff of 1.5, a splat speed from 3.5 to 5.5 passes. The
        // deviation from the base is printed, not the speed itself.
        if (sp < 2 || sp > 4) bad += " spd " + Num(sp);
        if (Get(s, var::depth) != Get(target, var::depth)) bad += " depth " + Num(Get(s, var::depth));
    }
    const size_t n = splats.size();
    // The count is random, so 2, 3 and 4 all print the same text and can be compared with a fixed
    // expectation. A count such as 1 or 5 prints as itself, and any bad property is appended, so
    // either one breaks the comparison and shows why.
    return (n >= 2 && n <= 4 ? std::string("2-4 splats") : std::to_string(n) + " splats") + bad;
}

// ---------------------------------------------------------------------------
// Damage to an enemy

enum class Causer { none, player0, player1, gone, enemy };

// One row of the hit table. The defaults describe an ordinary hit by player 0 for 1 damage on an
// enemy with 5 lives, and each row names just the fields that differ. Changing a default therefore
// changes the meaning of every row that leaves it out.
struct HitCase {
    const char* name;
    double kind = 0;
    // The state of the enemy before the hit. The expectations show how states move: 618 is the
    // starting one, 619 the attack state, 620 follows a hit that is survived and 621 a kill.
    double lives = 5, canTake = 1, critical = 0, state = 618, attackNow = 0, freeze = 0, onAttack = 0;
    // The arguments of the hit itself. knock is multiplied by the enemy's kickoff_factor, so 3 x
    // 0.5 gives the knockoff of 1.5 in most rows; a knock of -1 leaves both knockoff and its fade
    // as they were.
    double damage = 1, knock = 3, fade = 0.1, dir = 30, alarm = 1;
    Causer causer = Causer::player0;
    double skin = 0;  // of the causing player
    const char* expected = "";
};

// What a hit left on the enemy, with the ids shown by who they are.
struct Names {
    // Keyed by double because ids are read back from script variables as doubles. Ids differ from
    // run to run, so they have to be turned into fixed words before they can appear in an expected
    // string.
    std::map<double, std::string> of;
    // An id without a name prints as its number. That keeps two outcomes apart: -4, the start
    // value, is registered as "none" and means the hit did not write the field, while "hit_by -1"
    // means the hit wrote that there was no causer.
    std::string operator()(double id) const {
        auto it = of.find(id);
        return it != of.end() ? it->second : Num(id);
    }
};

// One enemy per case (kickoff_factor 0.5, knockoff 1 and hit_on_attack 0
// before the hit, damage_alarm_on 7), hit once from the controller.
TEST(CombatHitEnemy, LifeStateKnockbackAndSplatsByCase) {
    // Damage is cut to the lives left: 5 on an enemy with 3 gives hitpoints 3 and lives 0. Damage
    // below zero is subtracted as it is, so 5 - (-2) gives 7. A kill leaves hit_by and
    // hit_frame_first untouched and sets killed_by and the killer's counter; a survived hit does
    // the reverse. An enemy that cannot take damage still gets the knock-back values, but no
    // state, alarm, hitpoints or splats.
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
    // Two players are needed because one row is a kill by player 1, which must raise counter 1 and
    // leave counter 0 alone.
    run.level.players = 2;
    // Runs inside run.Run(4) further down, not here, so the captured locals must still be alive at
    // that call. Results leave the run as text through Report, one line per call, and are compared
    // as a whole at the end.
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        // Reporting and leaving is enough to fail the test, since this single line cannot match
        // the expected table. The same pattern guards the other tests.
        if (!p0 || !p1) return run.harness.Report("no players");
        Names names;
        names.of[-4] = "none";
        names.of[p0->id] = "player0";
        names.of[p1->id] = "player1";
        // A bystander that serves as the causer in the last row. It stands at x 400, beyond the
        // last column of the test enemies, which is x 370, and lives through all the rows because
        // its id is in the name table.
        const double other = enemytest::Make(c, 0, 400, 200);
        enemytest::HoldStill(Find(other));
        names.of[other] = "enemy";
        int32_t slot = 0;
        for (const HitCase& k : cases) {
            // The enemies are laid out 12 to a row, 30 pixels apart: slot 0 goes to 40,40, slot 11
            // to 370,40 and slot 13 to 70,70.
            CInstance* e = Find(enemytest::Make(c, k.kind, 40 + 30 * (slot % 12), 40 + 30 * (slot / 12)));
            ++slot;
            if (!e) {
                run.harness.Report(std::string(k.name) + ": no enemy");
                continue;
            }
            enemytest::HoldStill(e);
            // Several start values are markers a real hit would not leave behind: hitpoints -99,
            // alarm 7, hit_by and killed_by -4. If one of them is still there afterwards, the hit
            // did not write that field. Every field that is reported is also set here, so what the
            // enemy's creation put there cannot leak into the result.
            const std::pair<const VariableRefEntry*, double> start[] = {
                {&var::enemy_lives, k.lives}, {&var::can_take_damage, k.canTake}, {&var::critical, k.critical},
                {&var::state, k.state}, {&var::attack_now, k.attackNow}, {&var::freeze_time, k.freeze},
                {&var::kickoff_factor, 0.5}, {&var::knockoff, 1}, {&var::knockoff_fade, 0},
                {&var::knockoff_dir, 0}, {&var::hit_on_attack, k.onAttack}, {&var::hit_frame_first, 0},
                {&var::damage_alarm_on, 7}, {&var::hitpoints, -99}, {&var::hit_by, -4}, {&var::killed_by, -4}};
            for (const auto& [v, value] : start) Set(e, *v, value);
            // The causer stays at kNone unless one of the checks below replaces it. player is kept
            // separately because only a causing player gets a skin for the hit, and needs it put
            // back afterwards.
            double causer = kNone;
            CInstance* player = nullptr;
            if (k.causer == Causer::player0) player = p0;
            if (k.causer == Causer::player1) player = p1;
            if (player) {
                // The skin decides special rules, such as skin 3 turning a hit on an enemy marked
                // critical into a kill, so it must be set before the hit is made.
                Set(player, var::skin, k.skin);
                causer = player->id;
            }
            if (k.causer == Causer::gone) causer = GoneId(c);
            if (k.causer == Causer::enemy) causer = other;
            // The counters keep growing from row to row, so both are read before the hit and the
            // report shows the difference. Both players are covered to show that a kill is not
            // credited to the wrong one.
            const double k0 = GetGlobal(var::killed_enemies_counter, 0), k1 = GetGlobal(var::killed_enemies_counter, 1);
            const std::set<int32_t> splatsBefore = Live(kHitSplat);
            script::Value r;
            // Called directly with the controller as self and other, so the whole effect is on the
            // enemy when the call returns and nothing has stepped in between.
            script::Script(c, c, r, game::row::HitEnemy, double(e->id), k.damage, k.knock, k.fade, k.dir, k.alarm,
                           causer);
            const double hp = Get(e, var::hitpoints);
            // Spells the outcome in exactly the wording of the expected strings; a change of word
            // or order here has to be made in all of them. The splat speed is measured from the
            // knockoff the hit has just left, not from the one set before it.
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
            // The skins go back to the slot numbers, 0 for player 0 and 1 for player 1, so that a
            // special skin does not carry on into later rows or the remaining frames.
            if (player) Set(player, var::skin, player == p0 ? 0 : 1);
            // Only the hit is under test: the enemy's own step does not follow.
            Destroy(c, e->id);
        }
    };
    // Built in the same form as the reports, with name, colon, text and line end. One string
    // comparison then covers values, order and missing rows together.
    std::string expected;
    for (const HitCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}


// ---------------------------------------------------------------------------
// The shadow artefact's heal

// The engine's irandom in the child, answering from a queue and noting each
// call's bound.
struct IrandomFeed {
    // Answers are taken from the front, one per call. Bounds are collected in the order asked, so
    // the test can tell both how often irandom was called and with what.
    std::deque<double> answers;
    std::vector<double> asked;
};
// A global because the replacement is a plain function pointer with the engine's signature and
// cannot capture anything. It is reset for each case.
inline IrandomFeed g_irandom;
inline void FedIrandom(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A call without an argument is noted as -1, so it would show up in the reported draws instead
    // of being lost.
    g_irandom.asked.push_back(argc > 0 ? ScriptValue_ToReal(args[0]) : -1);
    // Once the queue is empty the answer is 0. An unexpected second draw therefore still gets a
    // defined value, and gives itself away by the extra bound in the list.
    double v = 0;
    if (!g_irandom.answers.empty()) {
        v = g_irandom.answers.front();
        g_irandom.answers.pop_front();
    }
    // The result slot may already hold a value, so it is released and reset before the number is
    // written into it.
    result.Free();
    result.InitUnset();
    result.SetReal(v);
}

// The heart a hit made, if any: where it stands from the target, its depth
// and its drift (or "no drift" when nothing set it).
inline std::string HeartCheck(const std::vector<CInstance*>& hearts, CInstance* target) {
    if (hearts.empty()) return "no heart";
    // More than one heart is reported as a count, because the position and drift below would
    // describe just the first and hide the duplicate.
    if (hearts.size() > 1) return std::to_string(hearts.size()) + " hearts";
    CInstance* h = hearts[0];
    script::Value drift;
    // Read through the variable's slot so that a drift nobody set can be told apart from one that
    // is 0. The pop-up enemy's heart is expected to show "drift 0", which is a different outcome
    // from "no drift".
    const bool set = script::Read(h, var::hp_x.slot, *drift) && drift->Kind() != kKindUnset;
    // The position is relative to the target, so negative y means above it, while the depth is
    // absolute. This has to run before the target is destroyed.
    return "heart at " + Num(Get(h, var::x) - Get(target, var::x)) + "," +
           Num(Get(h, var::y) - Get(target, var::y)) + " depth " + Num(Get(h, var::depth)) +
           (set ? " drift " + Num(drift.Real()) : std::string(" no drift"));
}

// One row of the artefact table. The defaults are a hit for 2 on an ordinary enemy with 5 lives,
// by player 0, who holds the artefact, with the highest roll that still heals.
struct ShadowCase {
    const char* name;
    bool staticEnemy = false;
    int32_t holder = 0;   // the player slot holding the artefact, -1 none
    int32_t causer = 0;   // the causing player's slot, -1 none
    // irandom(99) gives 0 to 99, so the 20 values from 0 to 19 make the one in five. The rows test
    // both sides of the edge, 19 and 20.
    double answer = 19;   // what irandom answers
    double lives = 5, damage = 2, critical = 0, skin = 0;
    const char* expected = "";
};

// The artefact of the causing player heals on a roll below 20 of
// irandom(99), which is drawn only when the causer holds it; the heart rises
// 8 pixels over the enemy's mumble height and drifts a third of the push's
// sideways part (a pop-up enemy's keeps the heart's own 0: it does not drift).
TEST(CombatHitEnemy, TheShadowArtefactHealsOneHitInFive) {
    // Healing adds the damage the hit would have done after it was cut to the lives left: 5 + 2
    // gives 7, but a hit for 5 on 2 lives heals 2 and ends at 4, not 7. The critical hit counts as
    // the full 10 lives and so ends at 20. A healed enemy still goes to its hurt state, 620 or 542
    // for the pop-up one. "draws 99" also means that nothing else in the hit asked irandom.
    const ShadowCase cases[] = {
        {.name = "roll 19 heals", .expected = "draws 99, lives 7 hitpoints 2 state 620, heart at 0,-20 depth -1000 drift 1.25"},
        {.name = "roll 20 hurts", .answer = 20, .expected = "draws 99, lives 3 hitpoints 2 state 620, no heart"},
        {.name = "roll 0 heals a lethal hit", .answer = 0, .lives = 2, .damage = 5,
         .expected = "draws 99, lives 4 hitpoints 2 state 620, heart at 0,-20 depth -1000 drift 1.25"},
        {.name = "another player holds it", .holder = 1,
         .expected = "draws none, lives 3 hitpoints 2 state 620, no heart"},
        {.name = "no causer", .causer = -1, .expected = "draws none, lives 3 hitpoints 2 state 620, no heart"},
        {.name = "the chicken's critical hit healed", .lives = 10, .damage = 1, .critical = 1, .skin = 3,
         .expected = "draws 99, lives 20 hitpoints 10 state 620, heart at 0,-20 depth -1000 drift 1.25"},
        {.name = "pop-up enemy healed", .staticEnemy = true,
         .expected = "draws 99, lives 7 hitpoints 2 state 542, heart at 0,-20 depth -1000 drift 0"},
        {.name = "pop-up enemy hurt", .staticEnemy = true, .answer = 50,
         .expected = "draws 99, lives 3 hitpoints 2 state 542, no heart"},
    };
    enemytest::EnemyRun run;
    run.level.players = 2;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* players[2] = {run.PlayerIn(0), run.PlayerIn(1)};
        if (!players[0] || !players[1]) return run.harness.Report("no players");
        BuiltinRoutine original = nullptr;
        // Swaps the engine's irandom for the fed one and keeps the original for the end of this
        // function. It is done after the player check, so the early return cannot leave the
        // replacement in place.
        controllerstep::Replace("irandom", FedIrandom, &original);
        for (const ShadowCase& k : cases) {
            // All four slots are written each time, which clears the holder of the previous row as
            // well as setting the new one.
            for (int32_t i = 0; i < 4; ++i) SetGlobal(var::artefact_shadow, i == k.holder ? 1 : 0, i);
            CInstance* e = k.staticEnemy ? Find(Make(c, kEnemyStatic, 200, 100))
                                         : Find(enemytest::Make(c, 0, 200, 100));
            // A row without an enemy reports nothing; its line is then missing from the result,
            // and the comparison at the end fails.
            if (!e) continue;
            if (!k.staticEnemy) enemytest::HoldStill(e);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::can_take_damage, 1);
            Set(e, var::critical, k.critical);
            // Gives the expected height of the heart: 12 plus the fixed 8 pixels puts it at -20
            // from the enemy.
            Set(e, var::mumble_dist, 12);
            // Together with the push of 1.5 this gives 3.75, and a third of that is the expected
            // drift of 1.25. Along 0 degrees the whole push is sideways.
            Set(e, var::kickoff_factor, 2.5);
            CInstance* p = k.causer >= 0 ? players[k.causer] : nullptr;
            if (p) Set(p, var::skin, k.skin);
            // Clears both the answers and the noted bounds, so the draws of an earlier row, or any
            // made while the enemy was created, do not count towards this one.
            g_irandom = {};
            g_irandom.answers = {k.answer};
            const std::set<int32_t> before = Live(kHpHeart);
            script::Value r;
            const double causer = p ? double(p->id) : kNone;
            // A push of 1.5 x 2.5 along 0 degrees: a third of it sideways.
            if (k.staticEnemy)
                script::Script(c, c, r, game::row::HitStaticEnemy, double(e->id), k.damage, 0, 0, 0, causer);
            else
                script::Script(c, c, r, game::row::HitEnemy, double(e->id), k.damage, 1.5, 0.1, 0, 0, causer);
            std::string draws;
            for (double a : g_irandom.asked) draws += (draws.empty() ? "" : " ") + Num(a);
            run.harness.Report(std::string(k.name) + ": draws " + (draws.empty() ? "none" : draws) + ", lives " +
                               Num(Get(e, var::enemy_lives)) + " hitpoints " + Num(Get(e, var::hitpoints)) +
                               " state " + Num(Get(e, var::state)) + ", " + HeartCheck(MadeSince(before, kHpHeart), e));
            if (p) Set(p, var::skin, k.causer);
            Destroy(c, e->id);
        }
        // Must be reached on every path after the swap, since the run goes on for more frames and
        // other code would otherwise get 0 from each irandom. The loop above leaves a row with
        // continue, not return, for this to hold.
        controllerstep::Replace("irandom", original);
        for (int32_t i = 0; i < 4; ++i) SetGlobal(var::artefact_shadow, 0, i);
    };
    std::string expected;
    for (const ShadowCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// The slacker's speed-ups

struct SlackerCase {
    const char* name;
    // Skin 9 is the slacker, so a row tests the speed-up unless it names another skin. canTake at
    // 0 in one row shows that the gain does not depend on the enemy being damageable.
    double kind = 0, canTake = 1, skin = 9;
    const char* expected = "";
};

// Each of six hits by the slacker on one enemy: the first five speed up each
// of its speeds above 0 (the animation speeds not for kind 11, the attack
// speeds only for kinds 1, 5 and 12); the roam speed, 0, never gains.
TEST(CombatHitEnemy, TheSlackerSpeedsAnEnemyUpOnItsFirstFiveHits) {
    // Runs parallel to the array of variables below: the same index must name the same value.
    // Index 0 is the counter of speed-ups, the others are speeds.
    const char* const names[] = {"count", "spd", "roam", "walk img", "roam img", "attack", "attack img"};
    const VariableRefEntry* const speeds[] = {&var::enemy_spd_add_count, &var::enemy_spd, &var::enemy_roam_spd,
                                              &var::enemy_img_walk_spd, &var::enemy_img_roam_spd,
                                              &var::enemy_attack_spd, &var::enemy_img_attack_spd};
    // Each hit adds 0.2 to a movement or attack speed and 0.025 to an animation speed, so from 1
    // they reach 1.2 and 1.025 after one hit, and 2 and 1.125 after five. The steps add up rather
    // than multiply. With any other skin the counter stays at 0 too.
    const SlackerCase cases[] = {
        {.name = "kind 0", .expected = "after 1: count 1 spd 1.2 roam 0 walk img 1.025 roam img 1.025 attack 1 attack "
                                       "img 1; after 5: count 5 spd 2 roam 0 walk img 1.125 roam img 1.125 attack 1 "
                                       "attack img 1; after 6: the same"},
        {.name = "kind 11", .kind = 11,
         .expected = "after 1: count 1 spd 1.2 roam 0 walk img 1 roam img 1 attack 1 attack img 1; after 5: count 5 "
                     "spd 2 roam 0 walk img 1 roam img 1 attack 1 attack img 1; after 6: the same"},
        {.name = "kind 1", .kind = 1,
         .expected = "after 1: count 1 spd 1.2 roam 0 walk img 1.025 roam img 1.025 attack 1.2 attack img 1.025; "
                     "after 5: count 5 spd 2 roam 0 walk img 1.125 roam img 1.125 attack 2 attack img 1.125; after "
                     "6: the same"},
        {.name = "kind 12 that cannot take damage", .kind = 12, .canTake = 0,
         .expected = "after 1: count 1 spd 1.2 roam 0 walk img 1.025 roam img 1.025 attack 1.2 attack img 1.025; "
                     "after 5: count 5 spd 2 roam 0 walk img 1.125 roam img 1.125 attack 2 attack img 1.125; after "
                     "6: the same"},
        {.name = "kind 1 hit by the duck", .kind = 1, .skin = 0,
         .expected = "after 1: count 0 spd 1 roam 0 walk img 1 roam img 1 attack 1 attack img 1; after 5: count 0 "
                     "spd 1 roam 0 walk img 1 roam img 1 attack 1 attack img 1; after 6: the same"},
    };
    enemytest::EnemyRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        for (const SlackerCase& k : cases) {
            CInstance* e = Find(enemytest::Make(c, k.kind, 200, 100));
            if (!e) continue;
            enemytest::HoldStill(e);
            // The counter and the roam speed, indices 0 and 2, start at 0 and the rest at 1. The
            // counter has to start at 0 for the limit of five to be met on the sixth hit, and the
            // roam speed to show that a speed of 0 gains nothing.
            for (size_t v = 0; v < std::size(speeds); ++v) Set(e, *speeds[v], v == 0 || v == 2 ? 0 : 1);
            Set(e, var::enemy_lives, 1000);
            Set(e, var::can_take_damage, k.canTake);
            Set(p, var::skin, k.skin);
            // Formats the seven values as they are at the moment of the call, so the same lambda
            // serves for the three points in the series.
            const auto shown = [&] {
                std::string line;
                for (size_t v = 0; v < std::size(speeds); ++v)
                    line += (v ? " " : "") + std::string(names[v]) + " " + Num(Get(e, *speeds[v]));
                return line;
            };
            std::string line = std::string(k.name) + ":", fifth;
            for (int32_t hit = 1; hit <= 6; ++hit) {
                script::Value r;
                // The damage is 0, so all six hits land on a living enemy and the speeds are what
                // changes from one hit to the next.
                script::Script(c, c, r, game::row::HitEnemy, double(e->id), 0, 1, 0.1, 0, 0, double(p->id));
                if (hit == 1) line += " after 1: " + shown();
                // The text after the fifth hit is kept as well as printed, for the comparison on
                // the next hit.
                if (hit == 5) line += "; after 5: " + (fifth = shown());
                // If the sixth hit changed anything, the full values are printed in place of "the
                // same", so the failure shows which speed went past the limit.
                if (hit == 6) line += "; after 6: " + (shown() == fifth ? std::string("the same") : shown());
            }
            run.harness.Report(line);
            Destroy(c, e->id);
        }
        Set(p, var::skin, 0);
    };
    std::string expected;
    for (const SlackerCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// The dead bug

struct Holding {
    // What one player holds before the hit. Rows give bugs, coins and keys in this order and add
    // lives only for the player who is down.
    double bugs, coins, keys, lives = 1;
};
struct BugCase {
    const char* name;
    // Indexed by player slot, and the table fills the whole struct by position. After the players,
    // "1, 1, 1, false" reads as causer slot, enemy lives, can take damage, not a pop-up enemy. A
    // new member has to go in with all rows adjusted.
    Holding players[4];
    int32_t causer;        // slot, or -1
    double lives = 1;      // the enemy's before the hit
    double canTake = 1;
    bool staticEnemy = false;
    const char* expected;
};

// A downed enemy costs each other living holder of the dead bug three coins
// per bug (collected coins too), or, short of them, all its coins and a key,
// all its keys when it holds fewer than its bugs; each holder that lost
// something is shown the loss on its own overlay for 4 seconds.
TEST(CombatHitEnemy, TheDeadBugTakesItsTollWhenAnEnemyIsDown) {
    // Traced for the first row: slot 0 has one bug and 5 coins, pays 3 and keeps 2. Slot 1 made
    // the kill and pays nothing. Slot 2 owes 6 for two bugs but has 4 coins, so it loses all 4 and
    // one key, 3 to 2. Slot 3 owes 9, has no coins and fewer keys than bugs, so its single key
    // goes. When nobody is the causer, no holder is spared. The toll is also taken when an enemy
    // already at 0 lives is hit.
    const BugCase cases[] = {
        {"kill by player 1",
         {{1, 5, 2}, {1, 9, 2}, {2, 4, 3}, {3, 0, 1}},
         1, 1, 1, false,
         "p0 coins 2 keys 2 collected -3 shown | p1 coins 9 keys 2 collected 0 | p2 coins 0 keys 2 collected -4 "
         "shown | p3 coins 0 keys 0 collected 0 shown"},
        {"nothing to lose, no bug, no life",
         {{1, 0, 0}, {0, 9, 2}, {0, 9, 2}, {1, 9, 2, 0}},
         0, 1, 1, false,
         "p0 coins 0 keys 0 collected 0 | p1 coins 9 keys 2 collected 0 | p2 coins 9 keys 2 collected 0 | p3 "
         "coins 9 keys 2 collected 0"},
        {"a hurt enemy costs nothing",
         {{1, 5, 2}, {1, 9, 2}, {2, 4, 3}, {3, 0, 1}},
         -1, 5, 1, false,
         "p0 coins 5 keys 2 collected 0 | p1 coins 9 keys 2 collected 0 | p2 coins 4 keys 3 collected 0 | p3 "
         "coins 0 keys 1 collected 0"},
        {"an enemy already down hit again by no one",
         {{1, 5, 2}, {1, 3, 0}, {0, 4, 3}, {0, 0, 1}},
         -1, 0, 0, false,
         "p0 coins 2 keys 2 collected -3 shown | p1 coins 0 keys 0 collected -3 shown | p2 coins 4 keys 3 "
         "collected 0 | p3 coins 0 keys 1 collected 0"},
        {"a pop-up enemy killed by player 1",
         {{1, 5, 2}, {1, 9, 2}, {2, 4, 3}, {3, 0, 1}},
         1, 1, 1, true,
         "p0 coins 2 keys 2 collected -3 shown | p1 coins 9 keys 2 collected 0 | p2 coins 0 keys 2 collected -4 "
         "shown | p3 coins 0 keys 0 collected 0 shown"},
    };
    enemytest::EnemyRun run;
    run.level.players = 4;
    std::vector<std::string> shown;
    // Notes each call that shows a loss, with its arguments, while the hit runs. An overlay counts
    // as the player's own when the calling instance's story_id equals the first argument;
    // otherwise the line says "other overlay" and cannot match.
    run.harness.WatchScript(game::row::SendToItemsEffect, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        std::string a;
        for (int i = 0; i < argc; ++i) a += " " + Num(ScriptValue_ToReal(*args[i]));
        const bool own = self && argc > 0 && Get(self, var::story_id) == ScriptValue_ToReal(*args[0]);
        shown.push_back(std::string(own ? "own overlay" : "other overlay") + a);
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* players[4];
        // Fills the array and checks it in one step; all four players must exist, since every row
        // gives each slot its holdings.
        for (int32_t i = 0; i < 4; ++i)
            if (!(players[i] = run.PlayerIn(i))) return run.harness.Report("no players");
        for (const BugCase& k : cases) {
            for (int32_t i = 0; i < 4; ++i) {
                SetGlobal(var::artefact_dead_bug, k.players[i].bugs, i);
                SetGlobal(var::inv_coins, k.players[i].coins, i);
                SetGlobal(var::inv_keys, k.players[i].keys, i);
                // Starts at 0 for each row, so the value read after the hit is the change itself,
                // such as -3.
                SetGlobal(var::coins_collected, 0, i);
                Set(players[i], var::player_lives, k.players[i].lives);
            }
            CInstance* e = k.staticEnemy ? Find(Make(c, kEnemyStatic, 200, 100))
                                         : Find(enemytest::Make(c, 0, 200, 100));
            if (!e) continue;
            if (!k.staticEnemy) enemytest::HoldStill(e);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::can_take_damage, k.canTake);
            // Cleared right before the hit, so that the list holds the calls of this hit and no
            // others.
            shown.clear();
            const double causer = k.causer >= 0 ? double(players[k.causer]->id) : kNone;
            script::Value r;
            if (k.staticEnemy)
                script::Script(c, c, r, game::row::HitStaticEnemy, double(e->id), 1, 0, 0, 0, causer);
            else
                script::Script(c, c, r, game::row::HitEnemy, double(e->id), 1, 1, 0.1, 0, 0, causer);
            std::string line = std::string(k.name) + ":";
            for (int32_t i = 0; i < 4; ++i)
                line += std::string(i ? " |" : "") + " p" + std::to_string(i) + " coins " +
                        Num(GetGlobal(var::inv_coins, i)) + " keys " + Num(GetGlobal(var::inv_keys, i)) +
                        " collected " + Num(GetGlobal(var::coins_collected, i));
            run.harness.Report(line);
            // The overlay calls follow the row's own line, indented by two blanks, in the order
            // they were made. The expected text is built with the same indent.
            for (const std::string& s : shown) run.harness.Report("  " + s);
            // Brings back the player who was given 0 lives, so that the next row and the remaining
            // frames start with all four alive.
            for (int32_t i = 0; i < 4; ++i) Set(players[i], var::player_lives, 1);
            Destroy(c, e->id);
        }
        for (int32_t i = 0; i < 4; ++i) SetGlobal(var::artefact_dead_bug, 0, i);
    };
    std::string expected;
    for (const BugCase& k : cases) {
        std::string line = std::string(k.name) + ":", loss;
        std::string rest = k.expected;
        // Each "shown" holder gets one call on its own overlay with the loss sprite for 4 seconds.
        size_t pos = 0;
        // The table marks a shown loss with a word in the row; here each mark is cut out, 6
        // characters with its blank, and turned into one expected overlay line. The first row has
        // three marks and so expects three lines after it.
        while ((pos = rest.find(" shown", pos)) != std::string::npos) {
            loss += "  own overlay PLACE 2898 0 240 0\n";
            rest.erase(pos, 6);
        }
        expected += line + " " + rest + "\n" + loss;
    }
    std::string got = run.Run(4);
    // The overlay's slot is each player's own story slot: checked above as "own overlay".
    for (size_t at = 0; (at = got.find("own overlay ", at)) != std::string::npos;) {
        // 12 is the length of "own overlay ", so start is at the slot number and end at the blank
        // after it. The number depends on the run and is replaced by a fixed word. Lines that say
        // "other overlay" do not contain the search text and stay as they are.
        const size_t start = at + 12, end = got.find(' ', start);
        got.replace(start, end - start, "PLACE");
        // Goes on from the replaced word, past the match just handled; otherwise the search would
        // find the same place again without end.
        at = start;
    }
    EXPECT_EQ(got, expected);
}


// ---------------------------------------------------------------------------
// Damage to a pop-up enemy

struct StaticCase {
    const char* name;
    // splat is a flag of the hit, and there is no knock or fade because this hit takes none. dir
    // and alarm are expected to be written to the enemy as they are given.
    double lives = 5, canTake = 1, critical = 0, damage = 2, splat = 1, dir = 45, alarm = 1;
    Causer causer = Causer::player0;
    double skin = 0;
    const char* expected = "";
};

// Always damageable; its own hurt and dying states; no knock-back and no
// hit_by; splats on the hit's flag alone, at 2..4 whatever its knock-back.
TEST(CombatHitStaticEnemy, LifeStateAndSplatsByCase) {
    // The damage is cut to the lives left here as well: 5 on 3 lives gives hitpoints 3. Surviving
    // leads to state 542 and dying to 543. hit_by 77 and knockoff 9 are start values and must come
    // through every row unchanged, which shows that this hit leaves them alone.
    const StaticCase cases[] = {
        {.name = "killed", .lives = 3, .damage = 5,
         .expected = "hitpoints 3 lives 0 state 543 first 0 hit_by 77 killed_by player0 knockoff 9 dir 45 splat 1 "
                     "alarm 1 kills +1, 2-4 splats"},
        {.name = "hurt", .expected = "hitpoints 2 lives 3 state 542 first 1 hit_by 77 killed_by none knockoff 9 dir 45 "
                                     "splat 1 alarm 1 kills +0, 2-4 splats"},
        {.name = "hurt without splats", .splat = 0, .alarm = 0,
         .expected = "hitpoints 2 lives 3 state 542 first 1 hit_by 77 killed_by none knockoff 9 dir 45 splat 0 "
                     "alarm 0 kills +0, no splats"},
        {.name = "marked as not damageable", .canTake = 0,
         .expected = "hitpoints 2 lives 3 state 542 first 1 hit_by 77 killed_by none knockoff 9 dir 45 splat 1 "
                     "alarm 1 kills +0, 2-4 splats"},
        {.name = "the chicken on a marked one", .lives = 8, .critical = 1, .damage = 1, .skin = 3,
         .expected = "hitpoints 8 lives 0 state 543 first 0 hit_by 77 killed_by player0 knockoff 9 dir 45 splat 1 "
                     "alarm 1 kills +1, 2-4 splats"},
        {.name = "killed by no one", .lives = 1, .causer = Causer::none,
         .expected = "hitpoints 1 lives 0 state 543 first 0 hit_by 77 killed_by none knockoff 9 dir 45 splat 1 "
                     "alarm 1 kills +0, 2-4 splats"},
        {.name = "killed by a causer that is gone", .lives = 1, .causer = Causer::gone,
         .expected = "hitpoints 1 lives 0 state 543 first 0 hit_by 77 killed_by none knockoff 9 dir 45 splat 1 "
                     "alarm 1 kills +0, 2-4 splats"},
    };
    enemytest::EnemyRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        if (!p0) return run.harness.Report("no player");
        Names names;
        names.of[-4] = "none";
        names.of[p0->id] = "player0";
        for (const StaticCase& k : cases) {
            CInstance* e = Find(Make(c, kEnemyStatic, 200, 100, -50));
            if (!e) continue;
            // As in the enemy test, values such as hit_by 77, knockoff 9, splat_on -1 and alarm 7
            // are there to be recognised afterwards: they remain where the hit writes nothing and
            // disappear where it does.
            const std::pair<const VariableRefEntry*, double> start[] = {
                {&var::enemy_lives, k.lives}, {&var::can_take_damage, k.canTake}, {&var::critical, k.critical},
                {&var::state, 1}, {&var::hit_frame_first, 0}, {&var::hit_by, 77}, {&var::killed_by, -4},
                {&var::knockoff, 9}, {&var::knockoff_dir, 0}, {&var::splat_on, -1}, {&var::damage_alarm_on, 7}};
            for (const auto& [v, value] : start) Set(e, *v, value);
            double causer = kNone;
            if (k.causer == Causer::player0) {
                Set(p0, var::skin, k.skin);
                causer = p0->id;
            }
            // The causers resolved here are player 0 and the one that is gone; any other leaves
            // the hit without a causer. A row for another causer needs its own branch.
            if (k.causer == Causer::gone) causer = GoneId(c);
            const double k0 = GetGlobal(var::killed_enemies_counter, 0);
            const std::set<int32_t> before = Live(kHitSplat);
            script::Value r;
            script::Script(c, c, r, game::row::HitStaticEnemy, double(e->id), k.damage, k.splat, k.dir, k.alarm,
                           causer);
            // The splats are measured from a base of 0 although knockoff is 9. If the hit added
            // the knockoff to their speed, they would come out at 11 to 13 and be listed as bad.
            run.harness.Report(
                std::string(k.name) + ": hitpoints " + Num(Get(e, var::hitpoints)) + " lives " +
                Num(Get(e, var::enemy_lives)) + " state " + Num(Get(e, var::state)) + " first " +
                Num(Get(e, var::hit_frame_first)) + " hit_by " + Num(Get(e, var::hit_by)) + " killed_by " +
                names(Get(e, var::killed_by)) + " knockoff " + Num(Get(e, var::knockoff)) + " dir " +
                Num(Get(e, var::knockoff_dir)) + " splat " + Num(Get(e, var::splat_on)) + " alarm " +
                Num(Get(e, var::damage_alarm_on)) + " kills +" + Num(GetGlobal(var::killed_enemies_counter, 0) - k0) +
                ", " + SplatCheck(MadeSince(before, kHitSplat), e, 0));
            Set(p0, var::skin, 0);
            Destroy(c, e->id);
        }
    };
    std::string expected;
    for (const StaticCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Damage to a boss

struct BossCase {
    const char* name;
    // World 5 is the rift in these rows. fall is whether the boss is already falling before the
    // hit, which is what makes the next hit there kill it.
    double world = 0, lives = 5, fall = 0, damage = 3;
    Causer causer = Causer::player0;
    const char* expected = "";
};

// The life taken, clamped; in the rift the final boss is left at 0.01 lives
// falling and undamageable instead of dying, and its next hit kills; a death
// is credited, anything else tells the boss it was hit. No splats, no state.
TEST(CombatHitBoss, LifeFallAndDeathByCase) {
    // Damage of 5 on 5 lives already counts as a fall in world 5, not just damage beyond it. The
    // fallen boss dies from a hit for 0 with its last 0.01 lives removed, while the same hit in
    // world 4 leaves the 0.01 standing. hit_on_attack is 1 in every row the boss survives and 0 in
    // every row it dies. fall_hit is raised by the hit that makes it fall and not by the one that
    // follows.
    const BossCase cases[] = {
        {.name = "hurt", .expected = "hitpoints 3 lives 2 fall 0 fall_hit 0 can_take 1 died 0 on_attack 1 killed_by none kills +0"},
        {.name = "killed for more than its life", .damage = 10,
         .expected = "hitpoints 5 lives 0 fall 0 fall_hit 0 can_take 1 died 1 on_attack 0 killed_by player0 kills +1"},
        {.name = "killed by no one", .damage = 5, .causer = Causer::none,
         .expected = "hitpoints 5 lives 0 fall 0 fall_hit 0 can_take 1 died 1 on_attack 0 killed_by none kills +0"},
        {.name = "killed, credited to an enemy", .damage = 5, .causer = Causer::enemy,
         .expected = "hitpoints 5 lives 0 fall 0 fall_hit 0 can_take 1 died 1 on_attack 0 killed_by enemy kills +0"},
        {.name = "rift boss hurt", .world = 5,
         .expected = "hitpoints 3 lives 2 fall 0 fall_hit 0 can_take 1 died 0 on_attack 1 killed_by none kills +0"},
        {.name = "rift boss falls", .world = 5, .damage = 10,
         .expected = "hitpoints 5 lives 0.01 fall 1 fall_hit 1 can_take 0 died 0 on_attack 1 killed_by none kills +0"},
        {.name = "rift boss falls at exactly 0", .world = 5, .damage = 5,
         .expected = "hitpoints 5 lives 0.01 fall 1 fall_hit 1 can_take 0 died 0 on_attack 1 killed_by none kills +0"},
        {.name = "fallen rift boss hit for nothing", .world = 5, .lives = 0.01, .fall = 1, .damage = 0,
         .expected = "hitpoints 0 lives 0 fall 1 fall_hit 0 can_take 1 died 1 on_attack 0 killed_by player0 kills +1"},
        {.name = "a boss elsewhere is not held up", .world = 4, .lives = 0.01, .fall = 1, .damage = 0,
         .expected = "hitpoints 0 lives 0.01 fall 1 fall_hit 0 can_take 1 died 0 on_attack 1 killed_by none kills +0"},
    };
    enemytest::EnemyRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        if (!p0) return run.harness.Report("no player");
        Names names;
        names.of[-4] = "none";
        names.of[p0->id] = "player0";
        // An object with no events is enough to be the causer of a kill: the row checks that its
        // id is stored in killed_by and that player 0's counter does not move.
        const double enemy = Make(c, kInert, 0, 0);
        names.of[enemy] = "enemy";
        // The world is a global that each row changes, so the level's own value is kept and put
        // back after the loop.
        const double world = GetGlobal(var::world_number);
        for (const BossCase& k : cases) {
            // The boss is an object without events too, given just the variables the hit uses.
            // What is read back therefore comes from the start values and the hit, not from a
            // boss's own code.
            CInstance* b = Find(Make(c, kInert, 200, 100));
            if (!b) continue;
            // can_take_damage starts at 1 in every row, the fallen boss included, so a reported 0
            // was written by this hit. killed_by and hitpoints use the same markers as in the
            // enemy test.
            const std::pair<const VariableRefEntry*, double> start[] = {
                {&var::boss_lives, k.lives}, {&var::boss_fall, k.fall}, {&var::boss_fall_hit, 0},
                {&var::can_take_damage, 1}, {&var::boss_died, 0}, {&var::hit_on_attack, 0},
                {&var::killed_by, -4}, {&var::hitpoints, -99}};
            for (const auto& [v, value] : start) Set(b, *v, value);
            SetGlobal(var::world_number, k.world);
            const double causer = k.causer == Causer::player0 ? double(p0->id) : k.causer == Causer::enemy ? enemy : kNone;
            const double k0 = GetGlobal(var::killed_enemies_counter, 0);
            const std::set<int32_t> before = Live(kHitSplat);
            script::Value r;
            script::Script(c, c, r, game::row::HitBoss, double(b->id), k.damage, causer);
            std::string line = std::string(k.name) + ": hitpoints " + Num(Get(b, var::hitpoints)) + " lives " +
                               Num(Get(b, var::boss_lives)) + " fall " + Num(Get(b, var::boss_fall)) + " fall_hit " +
                               Num(Get(b, var::boss_fall_hit)) + " can_take " + Num(Get(b, var::can_take_damage)) +
                               " died " + Num(Get(b, var::boss_died)) + " on_attack " + Num(Get(b, var::hit_on_attack)) +
                               " killed_by " + names(Get(b, var::killed_by)) + " kills +" +
                               Num(GetGlobal(var::killed_enemies_counter, 0) - k0);
            // Splats are mentioned only when there are some. None of the expected strings has the
            // word, so a single splat fails the row.
            if (!MadeSince(before, kHitSplat).empty()) line += ", splats";
            run.harness.Report(line);
            Destroy(c, b->id);
        }
        SetGlobal(var::world_number, world);
    };
    std::string expected;
    for (const BossCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}


// ---------------------------------------------------------------------------
// Loot drops

// The number of pickups a scaled chance gives for a draw: its whole hundreds,
// and one more when the draw falls below the rest.
inline int32_t Pickups(double e, double draw) {
    // The expectation is computed apart from the game's script, from the same draw. A chance of 35
    // gives a pickup for draws 0 to 34, and 99 misses on a draw of 99 alone.
    if (e <= 99) return draw < e ? 1 : 0;
    // For 250 this gives 2, and a third when the draw is below 50. For 100 the rest is 0, no draw
    // is below it, and the result is exactly 1.
    return int32_t(int64_t(e) / 100) + (draw < std::fmod(e, 100) ? 1 : 0);
}

enum class Credit { none, player0, gone };

// One row of the loot table, filled by position, so the later members can be given only after all
// those before them. That is why some rows carry a run of default values.
struct LootCase {
    const char* name;
    // In the order coins, keys, hearts, items, artefacts, abilities. scaled, told and objects use
    // the same order.
    double chances[6];
    double scaled[6];  // what the chances come to after the run's modifiers; -1: rolled, but none can be made
    Credit credit = Credit::none;
    double loop = 1, difficulty = 0, run = 0, challenge = 0, workshop = 0, artefactsInLevel = 0;
    int32_t scanner = -1;     // the slot holding the toy scanner
    bool playerMods = false;  // player 0: coins x2, keys x0.5, hearts x0.5 x3, items x1.5, artefacts x0, abilities x2
    bool emptyItems = false;
    bool randomDir = false;
};

// What one drop made and left: per kind how many of each object, every
// pickup flung from the drop point at depth 0 within the speed's spread and
// 40 whole degrees of its base, its back direction asked of the direction
// wrap as the base plus 180; the tally, the six draws of 99 it took (the
// next draw of its stream is the seventh), and the globals it hands over.
TEST(CombatDropLoot, ChancesScaledByTheRunAndOneDrawPerKind) {
    // A second pass multiplies the first three kinds by 0.7 and a third by 0.49: 200 becomes 98
    // and 300 becomes 147, while items stay at 100. The player's modifiers multiply too, hearts by
    // both of theirs: 100 x 0.5 x 3 is 150. They are expected to do nothing when the credited
    // player is gone. The toy scanner removes coins and keys whichever slot holds it. Four
    // artefacts in the level stop more on the first pass but not on the second.
    const LootCase cases[] = {
        {"nothing", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"one of each", {100, 100, 100, 100, 100, 100}, {100, 100, 100, 100, 100, 100}},
        {"two and a half coins", {250, 0, 0, 0, 0, 0}, {250, 0, 0, 0, 0, 0}},
        {"99 coins", {99, 0, 0, 0, 0, 0}, {99, 0, 0, 0, 0, 0}},
        {"a third of a key", {0, 35, 0, 0, 0, 0}, {0, 35, 0, 0, 0, 0}},
        {"second pass", {100, 100, 100, 100, 100, 100}, {70, 70, 70, 100, 100, 100}, Credit::none, 2},
        {"third pass, credited", {200, 0, 300, 100, 0, 0}, {98, 0, 147, 100, 0, 0}, Credit::player0, 3},
        {"the credited player's modifiers", {100, 100, 100, 100, 100, 100}, {200, 50, 150, 150, 0, 200},
         Credit::player0, 1, 0, 0, 0, 0, 0, -1, true},
        {"a credited player that is gone", {100, 100, 100, 100, 100, 100}, {100, 100, 100, 100, 100, 100},
         Credit::gone, 1, 0, 0, 0, 0, 0, -1, true},
        {"toy scanner in slot 3", {100, 100, 100, 100, 100, 100}, {0, 0, 100, 100, 100, 100}, Credit::none, 1, 0,
         0, 0, 0, 0, 3},
        {"toy scanner in slot 0", {300, 300, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, Credit::none, 1, 0, 0, 0, 0, 0, 0},
        {"hard difficulty", {0, 0, 500, 0, 0, 0}, {0, 0, 100, 0, 0, 0}, Credit::none, 1, 2},
        {"three artefacts in the level", {0, 0, 0, 0, 200, 0}, {0, 0, 0, 0, 200, 0}, Credit::none, 1, 0, 0, 0, 0, 3},
        {"four artefacts in the level", {0, 0, 0, 0, 200, 0}, {0, 0, 0, 0, 0, 0}, Credit::none, 1, 0, 0, 0, 0, 4},
        {"four artefacts on the second pass", {0, 0, 0, 0, 100, 0}, {0, 0, 0, 0, 100, 0}, Credit::none, 2, 0, 0, 0,
         0, 4},
        {"challenge 1", {0, 0, 0, 0, 100, 100}, {0, 0, 0, 0, 0, 100}, Credit::none, 1, 0, 3, 1},
        {"challenge 0", {0, 0, 0, 0, 100, 100}, {0, 0, 0, 0, 100, 0}, Credit::none, 1, 0, 3, 0},
        {"challenge 2", {0, 0, 0, 0, 100, 100}, {0, 0, 0, 0, 100, 100}, Credit::none, 1, 0, 3, 2},
        {"challenge 1 outside a challenge run", {0, 0, 0, 0, 100, 100}, {0, 0, 0, 0, 100, 100}, Credit::none, 1, 0,
         2, 1},
        {"workshop level", {0, 0, 0, 100, 100, 0}, {0, 0, 0, 100, -1, 0}, Credit::none, 1, 0, 0, 0, 1},
        {"empty item pool", {0, 0, 0, 300, 0, 100}, {0, 0, 0, -1, 0, 100}, Credit::none, 1, 0, 0, 0, 0, 0, -1,
         false, true},
        {"a random direction for each", {500, 0, 0, 0, 0, 0}, {500, 0, 0, 0, 0, 0}, Credit::none, 1, 0, 0, 0, 0, 0,
         -1, false, false, true},
    };
    // Items, artefacts and abilities are all made as the same object, so they are counted
    // together. What tells them apart is the item_is global checked further down.
    const int32_t objects[6] = {kCoin, kKey, kHearth, kItem, kItem, kItem};
    enemytest::EnemyRun run;
    // Points at the instance whose draws are being counted, and is null between rows so that the
    // watcher below ignores everything.
    CInstance* dropper = nullptr;
    int32_t draws = 0;
    std::string drawArgs;
    std::vector<double> wrapped;
    // Counts the draws made by the dropper and no one else, so the twin's draws do not mix in. A
    // draw with another bound or argument count adds a phrase to the report and fails the row.
    run.harness.WatchScript(game::row::irand, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self != dropper || !dropper) return;
        ++draws;
        if (argc != 1 || ScriptValue_ToReal(*args[0]) != 99) drawArgs += " odd draw";
    });
    // Notes the argument of each call, whoever makes it, which is why the list is emptied right
    // before the drop. One call per pickup is expected, in the order the pickups are made.
    run.harness.WatchScript(game::row::ConvertDir360, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        wrapped.push_back(argc > 0 ? ScriptValue_ToReal(*args[0]) : -99999);
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        if (!p0) return run.harness.Report("no player");
        const double items = GetGlobal(var::items_available);
        // Stands in for the item pool in the row that tests an empty one. The real list's id is
        // kept next to it and put back after the loop.
        const double emptyList = script::BuiltinReal(c, c, builtin::ds_list_create);
        double seed = 11;
        for (const LootCase& k : cases) {
            SetGlobal(var::loop_number, k.loop);
            SetGlobal(var::difficulty, k.difficulty);
            SetGlobal(var::run, k.run);
            SetGlobal(var::challenge, k.challenge);
            SetGlobal(var::workshop_level, k.workshop);
            SetGlobal(var::artefacts_in_level, k.artefactsInLevel);
            // Given a value other than 0 so that the reset to 0 after an artefact can be seen. The
            // -7 in the next two globals works the same way: it remains when no item is made.
            SetGlobal(var::rng_artefacts, 5);
            SetGlobal(var::item_is, -7);
            SetGlobal(var::item_specific, -7);
            SetGlobal(var::items_available, k.emptyItems ? emptyList : items);
            for (int32_t i = 0; i < 4; ++i) SetGlobal(var::artefact_toy_scanner, i == k.scanner ? 1 : 0, i);
            // In the order of the variable list below. The last two are not a pair: 2 belongs to
            // abilities and 3 is the artefact's own factor for hearts.
            const double mods[7] = {2, 0.5, 0.5, 1.5, 0, 2, 3};
            const VariableRefEntry* modVars[7] = {&var::mp_coin_possibility, &var::mp_key_possibility,
                                                  &var::mp_health_possibility, &var::mp_item_possibility,
                                                  &var::mp_artefact_possibility, &var::mp_abilities_possibility,
                                                  &var::artefact_mp_health_possibility};
            // Written for slot 0 in every row, with 1 where the row has no modifiers, so the
            // factors of one row do not reach the next.
            for (int32_t m = 0; m < 7; ++m) SetGlobal(*modVars[m], k.playerMods ? mods[m] : 1, 0);
            // The drop's stream, and a twin of it that tells its draws beforehand.
            CInstance* twin = Find(Make(c, kInert, 0, 0));
            dropper = Find(Make(c, kInert, 0, 0));
            if (!twin || !dropper) continue;
            // Both instances get the same seed, so the twin's draws are the ones the drop is going
            // to make. The seed moves on by 7 for each row to vary the draws.
            script::ScriptReal(twin, twin, game::row::InitiateGenerator, seed);
            script::ScriptReal(dropper, dropper, game::row::InitiateGenerator, seed);
            seed += 7;
            // One more than the six the drop takes: the seventh tells whether the stream stands in
            // the right place afterwards.
            double told[7];
            for (double& d : told) d = script::ScriptReal(twin, twin, game::row::irand, 99);
            const double credit = k.credit == Credit::player0 ? double(p0->id) : k.credit == Credit::gone ? GoneId(c) : kNone;
            std::set<int32_t> before[4];
            for (int32_t o = 0; o < 4; ++o) before[o] = Live(o == 0 ? kCoin : o == 1 ? kKey : o == 2 ? kHearth : kItem);
            // Reset after the twin's draws and the making of the instances, so that what is
            // counted from here on belongs to the drop.
            draws = 0;
            drawArgs.clear();
            wrapped.clear();
            const double dir = 70, speed = 3, x = 150, y = 120;
            script::Value noDir;
            // Passed in place of the direction, an undefined value makes the drop choose its own
            // for each pickup.
            noDir->SetUndefined();
            script::Value tally;
            if (k.randomDir)
                script::Script(dropper, dropper, tally, game::row::DropLoot, k.chances[0], k.chances[1],
                               k.chances[2], k.chances[3], k.chances[4], k.chances[5], noDir, speed, x, y, credit);
            else
                script::Script(dropper, dropper, tally, game::row::DropLoot, k.chances[0], k.chances[1],
                               k.chances[2], k.chances[3], k.chances[4], k.chances[5], dir, speed, x, y, credit);
            // Saved before the next line, whose extra draw on the dropper is counted by the
            // watcher as well.
            const int32_t drawsTaken = draws;
            // If the drop had taken more or fewer draws than six, the next one would come from
            // another place in the stream and normally differ from the twin's seventh.
            const bool seventh = script::ScriptReal(dropper, dropper, game::row::irand, 99) == told[6];
            // What was made, per object, checked pickup by pickup in the order of creation.
            std::string bad;
            std::map<int32_t, int32_t> made;
            std::vector<CInstance*> all;
            for (int32_t o = 0; o < 4; ++o) {
                const int32_t object = o == 0 ? kCoin : o == 1 ? kKey : o == 2 ? kHearth : kItem;
                for (CInstance* m : MadeSince(before[o], object)) {
                    ++made[object];
                    all.push_back(m);
                }
            }
            // Ids rise in the order of creation, so sorting by them lines the pickups up with the
            // noted direction calls. The loop above gathered them by object, which is a different
            // order.
            std::sort(all.begin(), all.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
            for (size_t i = 0; i < all.size(); ++i) {
                CInstance* m = all[i];
                const double sp = Get(m, var::spd), d = Get(m, var::dir);
                // The script asked for the base direction plus 180, so taking that off again gives
                // the base. When there are fewer calls than pickups, the large negative number
                // makes the check below fail instead of reading past the end.
                const double base = i < wrapped.size() ? wrapped[i] - 180 : -99999;
                // A pickup's own creation puts it at the depth of where it lies.
                const double depth = m->objectIndex == kItem ? -y - 4 : m->objectIndex == kKey ? -y - 2 : -y - 3;
                if (Get(m, var::x) != x || Get(m, var::y) != y || Get(m, var::depth) != depth) bad += " placed wrong";
                if (Get(m, var::kick_off) != 1) bad += " not kicked off";
                // With a speed of 3 this accepts 2.3 to 3.5; the spread is wider downwards than
                // upwards.
                if (sp < speed - 0.7 || sp > speed + 0.5) bad += " spd " + Num(sp);
                // With a given direction the base must be exactly that, 70. With a random one it
                // must be a whole number from 0 to 360, since its value cannot be foretold.
                if (k.randomDir ? base < 0 || base > 360 || base != std::floor(base) : base != dir)
                    bad += " base " + Num(base);
                if (std::fabs(d - base) > 40 || d - base != std::floor(d - base)) bad += " dir " + Num(d);
            }
            std::string line = std::string(k.name) + ":";
            std::string expected = line;
            int32_t total = 0;
            std::map<int32_t, int32_t> want;
            for (int32_t kind = 0; kind < 6; ++kind) {
                // A kind marked -1 counts as none whatever its draw was. It still takes its draw,
                // as the expected number of draws is six in every row.
                const int32_t n = k.scaled[kind] < 0 ? 0 : Pickups(k.scaled[kind], told[kind]);
                want[objects[kind]] += n;
                total += n;
            }
            for (int32_t object : {kCoin, kKey, kHearth, kItem}) {
                line += " " + Num(object) + "x" + std::to_string(made[object]);
                expected += " " + Num(object) + "x" + std::to_string(want[object]);
            }
            line += ", tally " + Num(tally.Real()) + ", draws " + std::to_string(drawsTaken) + drawArgs +
                    (seventh ? ", stream on" : ", stream off") + (bad.empty() ? ", flung right" : "," + bad);
            expected += ", tally " + std::to_string(total) + ", draws 6, stream on, flung right";
            // The hand-over: the last kind made tells item_is; an artefact counts and resets its chance.
            const auto count = [&](int32_t kind) { return k.scaled[kind] < 0 ? 0 : Pickups(k.scaled[kind], told[kind]); };
            const int32_t plainItems = count(3), artefacts = count(4), abilities = count(5);
            // The kinds are made in order and each writes item_is, so the last one that made
            // anything is what remains: 3 for an ability, 1 for an artefact, 0 for a plain item,
            // and the untouched -7 for none.
            const double itemIs = abilities ? 3 : artefacts ? 1 : plainItems ? 0 : -7;
            line += ", item_is " + Num(GetGlobal(var::item_is)) + " item_specific " + Num(GetGlobal(var::item_specific)) +
                    " artefacts_in_level " + Num(GetGlobal(var::artefacts_in_level)) + " rng_artefacts " +
                    Num(GetGlobal(var::rng_artefacts));
            // item_specific becomes -1 only when an ability was made. Each artefact made adds one
            // to the level's count, so a row that starts with 3 and drops two should end at 5.
            expected += ", item_is " + Num(itemIs) + " item_specific " + Num(abilities ? -1 : -7) +
                        " artefacts_in_level " + Num(k.artefactsInLevel + artefacts) + " rng_artefacts " +
                        Num(artefacts ? 0 : 5);
            // The expectation is printed only when it differs. The check after the run looks for
            // that word, so a case name must not contain "expected".
            run.harness.Report(line == expected ? line : line + "\n  expected " + expected);
            for (CInstance* m : all) Destroy(c, m->id);
            Destroy(c, twin->id);
            Destroy(c, dropper->id);
            // Cleared together with the destruction, so the watcher does not go on comparing
            // against a pointer to an instance that is gone.
            dropper = nullptr;
        }
        SetGlobal(var::items_available, items);
        for (int32_t m = 0; m < 4; ++m) SetGlobal(var::artefact_toy_scanner, 0, m);
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::run, 0);
        SetGlobal(var::difficulty, 0);
        SetGlobal(var::workshop_level, 0);
    };
    const std::string got = run.Run(4);
    // Every line is the drop's own account; a line that differs from the
    // chances' count carries what was expected.
    EXPECT_EQ(got.find("expected"), std::string::npos) << got;
    // A row that was skipped, or a run that stopped at "no player", has no "expected" in it and
    // would pass the check above. Counting one line per row catches both.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), std::ptrdiff_t(std::size(cases))) << got;
}


// ---------------------------------------------------------------------------
// Through the enemy's own steps

// In a running level, a hurt enemy enters its hit state and its own steps
// push it away from the source of the hit; a killed one dies, counts for the
// player who killed it, and its death drops real coins from the loot rule
// (the player's coin chance raised a hundredfold: 4.9 x 100, four coins and
// a fifth on a draw below 90).
TEST(CombatHitEnemy, TheEnemysOwnStepsCarryTheHitOut) {
    enemytest::EnemyRun run;
    // Shared by the three callbacks below: the ids are set when the level starts, the start
    // position and kill count just before the hits, and all are read at the report. Ids are kept
    // and not pointers, since the killed enemy may be gone by then.
    double hurt = -1, killed = -1, startX = 0, kills = 0;
    std::set<int32_t> coinsBefore;
    std::string seen;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        if (!p0) return run.harness.Report("no player");
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry) Set(c, var::col_enm, 0, script::Element(row, entry));
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefact_surprise, 0, n);
        SetGlobal(var::mp_coin_possibility, 100, 0);
        // Out of the tutorial, whose deaths drop nothing but its own artefact.
        SetGlobal(var::tutorial, 0);
        hurt = enemytest::Make(c, 0, 200, 150);
        killed = enemytest::Make(c, 0, 320, 150);
        CInstance* a = Find(hurt);
        CInstance* b = Find(killed);
        if (!a || !b) return run.harness.Report("no enemies");
        for (CInstance* e : {a, b}) {
            enemytest::HoldStill(e);
            // Five lives separate the two hits: 1 damage leaves 4, and 999 kills.
            Set(e, var::enemy_lives, 5);
            Set(e, var::can_take_damage, 1);
            Set(e, var::first_gen, 1);
            Set(e, var::kickoff_factor, 1);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        // The hits are made at frame 5 and judged at frame 14, which gives the enemies nine frames
        // of their own steps. Position, kill count and coins are noted right before the hits, so
        // whatever happened earlier is left out.
        if (frame == 5 && p0 && Find(hurt) && Find(killed)) {
            startX = Get(Find(hurt), var::x);
            kills = GetGlobal(var::killed_enemies_counter, 0);
            coinsBefore = Live(kCoin);
            script::Value r;
            // The source of the first hit stands to the enemy's right.
            script::Script(c, c, r, game::row::HitEnemy, hurt, 1, 3, 0.1, 0, 0, double(p0->id));
            // The killed enemy is hit from the opposite side, at 180 degrees, and is pushed the
            // other way from the hurt one.
            script::Script(c, c, r, game::row::HitEnemy, killed, 999, 3, 0.1, 180, 0, double(p0->id));
        }
        if (frame != 14) return;
        // Looked up again by id; an enemy that is gone prints as such instead of being read
        // through an old pointer.
        CInstance* a = Find(hurt);
        const double moved = a ? Get(a, var::x) - startX : 0;
        run.harness.Report(std::string("hurt: ") + (a ? "lives " + Num(Get(a, var::enemy_lives)) : "gone") +
                           (seen.empty() ? ", no hit state" : ", through its " + seen) +
                           (moved < 0 ? ", pushed left" : ", moved " + Num(moved)));
        const std::vector<CInstance*> coins = MadeSince(coinsBefore, kCoin);
        const int n = int(coins.size());
        // Starts out true, so without any coins it would say "from the body"; the count of 0 in
        // the same line then fails the comparison.
        bool near = true;
        // Where each was made (they fly on from there).
        for (CInstance* k : coins)
            near = near && std::fabs(Get(k, var::start_x) - 320) <= 10 && std::fabs(Get(k, var::start_y) - 150) <= 10;
        CInstance* b = Find(killed);
        run.harness.Report(std::string("killed: ") + (b ? "state " + Num(Get(b, var::state)) : "gone") + ", kills +" +
                           Num(GetGlobal(var::killed_enemies_counter, 0) - kills) + ", coins " +
                           (n >= 4 && n <= 5 ? std::string("4-5") : std::to_string(n)) +
                           (near ? " from the body" : " elsewhere"));
    };
    // Notes that the hurt enemy's own hit-state script ran, which the state number alone would not
    // prove. The id is kept as a double and is converted for the comparison.
    run.harness.WatchScript(game::row::EnemyHitState, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->id == int32_t(hurt) && seen.empty()) seen = "hit state";
    });
    // 15 frames are needed because frames count from 0 and the report is made in frame 14. The
    // killed enemy is expected to be still there, in its dying state 621.
    EXPECT_EQ(run.Run(15), "hurt: lives 4, through its hit state, pushed left\nkilled: state 621, kills +1, coins 4-5 from the body\n");
}

}  // namespace combat_enemies
