// Damage to players through the combat rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ValueConvert.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace combat_players {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

// Used to look up the live line instances after a donut hit, so the test can read where they stand
// and which slot they carry.
constexpr int32_t kDonutLine = game::object::o_artefact_radioactive_donut_line;
constexpr int32_t kInert = game::object::o_swamp_roots_shadow;  // an object with no events
// The expected texts spell these states as numbers. 289 is the move state Fresh sets and 291 is
// the hit state. A hit that leaves no lives keeps 289, because the die state comes later from the
// player's own step.
constexpr double kMoveState = game::row::PlayerMoveState, kHitState = game::row::PlayerHitState,
                 kDieState = game::row::PlayerDieState;
constexpr double kHitTime = 0.51;  // seconds: 30.6 steps, which round to 31

// The holdings the rule reads, by player number.
const VariableRefEntry* const kHoldings[] = {
    &var::inv_helmet,    &var::inv_bubble_wrap,      &var::inv_golden_heart,           &var::inv_ice_cream,
    &var::inv_coil,      &var::artefact_slag,        &var::artefact_black_potato,      &var::artefact_greed,
    &var::artefact_radioactive_donut, &var::artefact_sickle_disk, &var::inv_coins, &var::coins_collected,
    &var::artefacts_found, &var::artefacts_weight};

// What the engine's irandom gives while a case runs; -1 leaves it to the engine.
inline double g_roll = -1;
// Holds the routine that Roll stands in for. It is filled when the replacement is made before the
// first room, so Roll can pass a call on only after that point.
inline BuiltinRoutine g_irandom = nullptr;
// Ignores the range asked for and returns g_roll as it is. A case that sets 7 therefore gets 7
// from every irandom call made while the value is set, including calls from code other than the
// hit rule.
inline void Roll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_roll >= 0) {
        result.SetReal(g_roll);
        return;
    }
    g_irandom(result, self, other, argc, args);
}

// A level with players in which the rows the rule calls are noted in order.
struct HitRun : runstatetest::LevelRun {
    // Filled by the watchers in call order, one line per call. Creating an enemy can add lines
    // too, so tests clear it just before the hit they want to look at.
    std::vector<std::string> calls;

    // The watchers capture this object's address, so a HitRun has to stay where it was built for
    // as long as its harness can run scripts.
    HitRun() {
        // These short names are what the expected texts show. The effect that announces an item
        // reads as "icon", so "icon 0 2446 0 240 0" is one call with its five arguments.
        static const std::pair<int32_t, const char*> kRows[] = {
            {game::row::SendToItemsEffect, "icon"}, {game::row::HitEnemy, "HitEnemy"},
            {game::row::HitStaticEnemy, "HitStaticEnemy"}, {game::row::GunStats, "GunStats"},
            {game::row::GunTipSelect, "GunTipSelect"}, {game::row::GunFlashSelect, "GunFlashSelect"},
            {game::row::ResetArtefacts, "ResetArtefacts"}, {game::row::ArtefactWeightCalc, "ArtefactWeightCalc"},
            {game::row::PlayNewSound, "PlayNewSound"}, {game::row::SetDailyMP, "SetDailyMP"}};
        // The name is copied into the capture under its own name, because a structured binding
        // can't portably be captured directly. The copied pointer stays valid since it points at a
        // string literal.
        for (const auto& [row, name] : kRows)
            harness.WatchScript(row, [this, name = name](CInstance*, CInstance*, int argc, ScriptValue** args) {
                std::string line = name;
                // Arguments are written as numbers whatever their kind, so an instance argument
                // shows its id. Ids are not stable enough to compare, and the tests that expect
                // one swap it for E afterwards.
                for (int i = 0; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
                calls.push_back(line);
            });
        // Installed before the first room, so the replacement is in place when setUp begins to
        // play its cases. With g_roll at -1 the earlier calls still get the engine's own answer.
        harness.beforeFirstRoom = [] { controllerstep::Replace("irandom", Roll, &g_irandom); };
    }
    // The calls since the last look, joined.
    std::string Calls() {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : ", ") + c;
        // Reading empties the record, so two reads in a row give the calls once and then "-". A
        // case that reports through this leaves nothing behind for the next one.
        calls.clear();
        return out.empty() ? "-" : out;
    }
};

// A player as the level starts it, and the run as a normal one with nothing held.
inline void Fresh(CInstance* p, double lives, double max, double skin = 0) {
    using namespace script;
    Set(p, var::player_lives, lives);
    Set(p, var::player_lives_max, max);
    Set(p, var::skin, skin);
    // Starting from the move state with the alarm at 0 makes both outcomes visible: a survivor
    // ends at 291 with alarm 31, while a player without lives still shows 289 and 0.
    Set(p, var::state, kMoveState);
    Set(p, var::delta_alarm, 0, 0);
    Set(p, var::player_hit_time, kHitTime);
    for (const VariableRefEntry* v : {&var::invincible, &var::hitpoints, &var::knockoff, &var::knockoff_fade,
                                      &var::knockoff_dir})
        Set(p, *v, 0);
    // -1 stands for nobody in the hit record, so a field the rule leaves alone can be told from
    // one it wrote.
    for (const VariableRefEntry* v : {&var::hit_by, &var::hit_by_player, &var::killed_by_name, &var::killed_by_sprite})
        Set(p, *v, -1);
    Set(p, var::player_speed, 2);
    Set(p, var::player_acc, 0.4);
    Set(p, var::player_deacc, 0.15);
    // Starts as an unspoilt record. The rule can only be seen to spoil it if it is 1 before the
    // hit.
    Set(p, var::no_damage_with_boss, 1);
    // Holdings are kept by player number, while the gauge and the graveyard record are kept by
    // story slot. story_id is not reset here, so a test that changes it has to set it again
    // itself.
    const int32_t pn = int32_t(Get(p, var::player_number));
    for (const VariableRefEntry* v : kHoldings) SetGlobal(*v, 0, pn);
    SetGlobal(var::mp_player_speed, 1, pn);
    // Turns the match, the tournament, the boss level, the graveyard and the daily run off. Mode
    // globals therefore have to be set after Fresh, or the case would run as a normal one.
    for (const VariableRefEntry* v :
         {&var::t_on, &var::tournament, &var::level_location, &var::world_number, &var::run})
        SetGlobal(*v, 0);
    // Also clears a forced roll, so g_roll has to be set after Fresh and before Hit.
    g_roll = -1;
}

// The rule's nine arguments; the killed-by name is a text, or -1 when null.
inline void Hit(CInstance* c, CInstance* p, double damage, double source, double attacker, double knock = 2,
                double fade = 0.1, double dir = 90, const char* name = nullptr, double sprite = -1) {
    script::Value n, r;
    if (name)
        n->SetString(name);
    else
        n->SetReal(-1);
    // The order here differs from this helper's own parameters: the rule takes knock, fade and
    // direction before the source, and the attacker last. The result is dropped, so a test that
    // needs it, or a victim without a live instance, calls the row directly.
    script::Script(c, c, r, game::row::HitPlayer, double(p->id), damage, knock, fade, dir, source, n, sprite, attacker);
}

// "hp" is not what the player has left but what the hit took. With 3 lives a damage of 1 reads "hp
// 1 lives 2", and an instant kill of 999 reads "hp 3 lives 0" because it is cut to the lives there
// were.
inline std::string Lives(CInstance* p) {
    using namespace script;
    return "hp " + Num(Get(p, var::hitpoints)) + " lives " + Num(Get(p, var::player_lives)) + " max " +
           Num(Get(p, var::player_lives_max)) + " state " + Num(Get(p, var::state)) + " alarm " +
           Num(Get(p, var::delta_alarm, 0)) + " inv " + Num(Get(p, var::invincible));
}

// A walking enemy of `type` held where it stands, alive and open to hits.
inline CInstance* Enemy(CInstance* c, double type, double x, double y) {
    // The type is written after the creation, so the enemy is made the same way for each type and
    // differs only in the number the rule reads. Returns null when no instance was made.
    CInstance* e = enemytest::Find(enemytest::Make(c, 0, x, y));
    if (!e) return nullptr;
    enemytest::HoldStill(e);
    script::Set(e, var::enemy_type, type);
    script::Set(e, var::enemy_lives, 3);
    script::Set(e, var::invincible, 0);
    // This and the lives, invincible and freeze fields decide how the ice cream and the coil treat
    // the attacker. Cases for dead, invincible or undamageable enemies overwrite one of them after
    // this helper returns.
    script::Set(e, var::can_take_damage, 1);
    script::Set(e, var::freeze_time, 0);
    return e;
}

// A static enemy as its kind leaves it (its object has no creation of its own yet).
inline CInstance* StaticEnemy(CInstance* c, double type, double x, double y) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, 0, game::object::o_EnemyStatic);
    CInstance* e = enemytest::Find(id);
    if (!e) return nullptr;
    script::Set(e, var::enemy_type, type);
    script::Set(e, var::enemy_lives, 3);
    script::Set(e, var::invincible, 0);
    // Unlike the walking enemy this one takes no damage, yet the ice cream case still expects it
    // to freeze for 180. For a walking enemy the same 0 keeps the freeze at 0.
    script::Set(e, var::can_take_damage, 0);
    script::Set(e, var::freeze_time, 0);
    return e;
}

// Places the object at 0,0 and turns the new id into its instance, or null if there is none. It
// serves victims, the skull and the boss, whose position no test reads.
inline CInstance* Make(CInstance* c, int32_t object) {
    return enemytest::Find(script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, object));
}

// The collection log's hit and death rows, all at 0.
inline void ClearLog(CInstance* c) {
    // The bounds match the table sizes LogChanges reads: 34 enemy columns and 6 boss columns. Rows
    // 0 and 1 are cleared as well, though the later reports leave them out.
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t k = 0; k < 34; ++k) script::Set(c, var::col_enm, 0, script::Element(row, k));
        for (int32_t k = 0; k < 6; ++k) script::Set(c, var::col_boss, 0, script::Element(row, k));
    }
}

// The entries of the hit and death rows that are no longer 0, as
// "table[row,column]=n", and clears them (rows 0 and 1 count encounters and kills).
inline std::string LogChanges(CInstance* c) {
    // A hit by a walking enemy of type 3 gives "enm[2,3]=1", and a killing one "enm[2,3]=1
    // enm[3,3]=1". Row 2 counts hits and row 3 deaths, and enemy entries come before boss entries.
    std::string out;
    for (const auto& [table, name, columns] :
         {std::tuple{&var::col_enm, "enm", 34}, std::tuple{&var::col_boss, "boss", 6}})
        for (int32_t row = 2; row < 4; ++row)
            for (int32_t k = 0; k < columns; ++k) {
                const double n = script::Get(c, *table, script::Element(row, k));
                if (n == 0) continue;
                out += (out.empty() ? "" : " ") + std::string(name) + "[" + std::to_string(row) + "," +
                       std::to_string(k) + "]=" + Num(n);
                // Putting the entry back to 0 makes the next report show the next hit alone.
                // Without it the counts would add up from one case to the next.
                script::Set(c, *table, 0, script::Element(row, k));
            }
    return out.empty() ? "-" : out;
}

// ---------------------------------------------------------------------------
// Lives taken, the hit state and the modes

struct LivesCase {
    // The cases are filled in by position, so the order of the fields matters. A new field belongs
    // after the ones in use, or each row has to be changed with it.
    const char* name;
    double tOn, tournament, skin, lives, max, damage;
    char source;  // 'e' an enemy (source and attacker), 's' the golden skull, 'n' none
    // The sickle disk and enemy type 28 also take the damage off the most lives, which stops at 1:
    // 5 less 2 gives 3, and 2 less 2 still gives 1. Type 27 is the neighbour that must not do so.
    double sickle = 0, enemyType = 0;
    const char* expected = "";
};

// Skin 2 pays a shortfall from the most lives. With 2 of 5 and damage 3 the lives would be -1; the
// 2 needed to stand at 1 come off the most, leaving 1 of 3. Damage 6 would need 5 of the 5, so the
// player ends with 0 lives and a most of 1. In tournament 3 an enemy or a hazard costs no lives,
// but the skull takes all 5 from 2 and leaves -3.
TEST(CombatPlayers, LivesTakenByModeHeroAndCauser) {
    const std::vector<LivesCase> cases = {
        {"one of three", 0, 0, 0, 3, 5, 1, 'e', 0, 0, "hp 1 lives 2 max 5 state 291 alarm 31 inv 1"},
        {"instant kill", 0, 0, 0, 3, 5, 999, 'e', 0, 0, "hp 3 lives 0 max 5 state 289 alarm 0 inv 0"},
        {"no damage still hits", 0, 0, 0, 3, 5, 0, 'n', 0, 0, "hp 0 lives 3 max 5 state 291 alarm 31 inv 1"},
        {"bluebird spills", 0, 0, 2, 2, 5, 3, 'e', 0, 0, "hp 3 lives 1 max 3 state 291 alarm 31 inv 1"},
        {"bluebird spill too deep", 0, 0, 2, 2, 5, 6, 'e', 0, 0, "hp 6 lives 0 max 1 state 289 alarm 0 inv 0"},
        {"bluebird no spill", 0, 0, 2, 4, 5, 2, 'e', 0, 0, "hp 2 lives 2 max 5 state 291 alarm 31 inv 1"},
        {"bluebird in a match", 1, 0, 2, 2, 5, 3, 'e', 0, 0, "hp 2 lives 0 max 5 state 289 alarm 0 inv 0"},
        {"deathmatch", 1, 0, 0, 3, 3, 1, 'n', 0, 0, "hp 1 lives 2 max 3 state 291 alarm 31 inv 1"},
        {"skull keeper, enemy", 1, 3, 0, 2, 5, 1, 'e', 0, 0, "hp 1 lives 2 max 5 state 291 alarm 31 inv 1"},
        {"skull keeper, skull", 1, 3, 0, 2, 5, 5, 's', 0, 0, "hp 5 lives -3 max 5 state 289 alarm 0 inv 0"},
        {"skull keeper, hazard", 1, 3, 0, 2, 5, 5, 'n', 0, 0, "hp 5 lives 2 max 5 state 291 alarm 31 inv 1"},
        {"t_on 2 counts nothing", 2, 0, 0, 2, 5, 1, 'e', 0, 0, "hp 1 lives 2 max 5 state 291 alarm 31 inv 1"},
        {"sickle disk", 0, 0, 0, 3, 5, 2, 'n', 1, 0, "hp 2 lives 1 max 3 state 291 alarm 31 inv 1"},
        {"sickle disk at one", 0, 0, 0, 1, 1, 1, 'n', 1, 0, "hp 1 lives 0 max 1 state 289 alarm 0 inv 0"},
        {"sickle disk on a bluebird", 0, 0, 2, 2, 5, 3, 'n', 1, 0, "hp 3 lives 1 max 1 state 291 alarm 31 inv 1"},
        {"sickle disk in a match", 1, 0, 0, 3, 5, 2, 'n', 1, 0, "hp 2 lives 1 max 5 state 291 alarm 31 inv 1"},
        {"kind 28", 0, 0, 0, 3, 5, 2, 'e', 0, 28, "hp 2 lives 1 max 3 state 291 alarm 31 inv 1"},
        {"kind 28 at two", 0, 0, 0, 3, 2, 2, 'e', 0, 28, "hp 2 lives 1 max 1 state 291 alarm 31 inv 1"},
        {"kind 27", 0, 0, 0, 3, 5, 2, 'e', 0, 27, "hp 2 lives 1 max 5 state 291 alarm 31 inv 1"},
    };
    HitRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* skull = Make(c, game::object::o_goldenskull);
        // Returning early leaves this one line as the whole report, so the comparison at the end
        // fails with a readable reason.
        if (!p || !skull) return run.harness.Report("no player or skull");
        for (const LivesCase& k : cases) {
            Fresh(p, k.lives, k.max, k.skin);
            // Made after Fresh has turned the modes off and before the case turns its own on, so
            // each enemy is created under normal rules even when the hit lands in a match.
            CInstance* e = Enemy(c, k.enemyType, 60, 60);
            run.calls.clear();  // what the enemy's creation called
            script::SetGlobal(var::artefact_sickle_disk, k.sickle, 0);
            script::SetGlobal(var::t_on, k.tOn);
            script::SetGlobal(var::tournament, k.tournament);
            // The skull is passed as the source with no attacker, while an enemy is both. A hazard
            // passes -1 twice.
            const double by = k.source == 'e' ? double(e->id) : k.source == 's' ? double(skull->id) : -1;
            Hit(c, p, k.damage, by, k.source == 's' ? -1 : by);
            run.harness.Report(std::string(k.name) + ": " + Lives(p) + " " + run.Calls());
            // Each case leaves the level without its enemy, so later cases don't meet a crowd of
            // earlier attackers at the same spot.
            script::BuiltinReal(c, c, builtin::instance_destroy, double(e->id));
        }
        script::SetGlobal(var::t_on, 0);
        script::SetGlobal(var::tournament, 0);
        // The hit state's length is counted in reference steps, whatever the frame time.
        Fresh(p, 3, 5);
        // With a doubled frame time the alarm must still read 31. The value goes back to 1
        // straight after the hit, so the rest of the run keeps its normal pace.
        script::SetGlobal(var::dtr, 2);
        Hit(c, p, 1, -1, -1);
        script::SetGlobal(var::dtr, 1);
        run.harness.Report("at dtr 2: " + Lives(p));
    };
    std::string expected;
    // Outside a match the sickle disk announces itself with one icon call. In a match, or without
    // the disk, no watched row may be called, which Calls shows as "-".
    for (const LivesCase& k : cases)
        expected += std::string(k.name) + ": " + k.expected +
                    (k.sickle == 1 && k.tOn == 0 ? " icon 0 2886 0 240 0" : " -") + "\n";
    expected += "at dtr 2: hp 1 lives 2 max 5 state 291 alarm 31 inv 1\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The player's own step moves a player the hit left without lives to the die
// state, and leaves a hit survivor in the hit state the rule put it in.
TEST(CombatPlayers, PlayerStepTakesOverAfterTheHit) {
    HitRun run;
    // Set before Run, since the level is built from it and the test needs a second player in slot
    // 1.
    run.level.players = 2;
    // Shared rather than a plain local because the callback keeps its own copy of the pointer. It
    // limits the report to one, even if the callback comes again for the same frame.
    auto reported = std::make_shared<bool>(false);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* dead = run.PlayerIn(0);
        CInstance* hurt = run.PlayerIn(1);
        if (!dead || !hurt) return run.harness.Report("no players");
        // Both are in the level's fight, where the step looks at their lives.
        for (CInstance* p : {dead, hurt}) {
            Fresh(p, 2, 3);
            // These two flags put the player into the fight. Without them the step might not look
            // at the lives, and the state change under test would not be reached.
            script::Set(p, var::player_ready_to_fight, 1);
            script::Set(p, var::jump_in_door, 0);
        }
        CInstance* e = Enemy(c, 0, 200, 200);
        // With 2 lives each, 999 leaves this player none, and the damage of 1 leaves the other
        // with 1. Both hits come from the same enemy, so only the lives left differ.
        Hit(c, dead, 999, double(e->id), double(e->id));
        Hit(c, hurt, 1, double(e->id), double(e->id));
        run.calls.clear();
    };
    run.afterStep = [&run, reported](int32_t frame, CInstance*) {
        // Waits for the frame in which the level is entered, after the step has run. Reading in
        // setUp would show the dead player still in the move state.
        if (frame != run.enterFrame || *reported) return;
        *reported = true;
        for (int32_t slot : {0, 1})
            if (CInstance* p = run.PlayerIn(slot))
                run.harness.Report("slot " + std::to_string(slot) + " state " + Num(script::Get(p, var::state)) +
                                   " lives " + Num(script::Get(p, var::player_lives)));
    };
    EXPECT_EQ(run.Run(6), "slot 0 state " + Num(kDieState) + " lives 0\nslot 1 state " + Num(kHitState) + " lives 1\n");
}

// Each hit is told by the player's own variables, and the console hears
// nothing of it: the lives it took, what is left of them and of the most,
// and who dealt it; one that kills and one taken by no one's hand alike.
TEST(CombatPlayers, EachHitIsToldByThePlayersVariablesAndNotOnTheConsole) {
    HitRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        // Captures the player by value and the run by reference, so one lambda can report after
        // each of the three hits.
        const auto told = [&run, c, p] {
            using script::Get;
            const double by = Get(p, var::hit_by);
            script::Value name;
            // A hit_by of -1 or an id without a live instance leaves the name unset. The report
            // then falls back to "nothing" instead of an object name.
            if (CInstance* i = by >= 0 ? InstanceHash::Find(int32_t(by)) : nullptr)
                script::Builtin(c, c, name, builtin::object_get_name, double(i->objectIndex));
            run.harness.Report("took " + Num(Get(p, var::hitpoints)) + ", lives " + Num(Get(p, var::player_lives)) +
                               "|" + Num(Get(p, var::player_lives_max)) + ", by " +
                               (name->Kind() == kKindString ? name->GetStringText() : "nothing"));
        };
        Fresh(p, 3, 4);
        CInstance* e = Enemy(c, 0, 200, 200);
        Hit(c, p, 1, double(e->id), double(e->id));
        told();
        // No Fresh comes between this hit and the last, so the player still has invincible 1 and 2
        // lives. The rule takes the hit all the same: invincible doesn't stop it here, and the
        // damage of 3 is cut to the 2 lives left.
        Hit(c, p, 3, -1, -1);
        told();
        Fresh(p, 2, 4);
        Hit(c, p, 999, double(e->id), double(e->id));
        told();
    };
    EXPECT_EQ(run.Run(3), "took 1, lives 2|4, by o_Enemy\ntook 2, lives 0|4, by nothing\ntook 2, lives 0|4, by o_Enemy\n");
    // The search covers everything the harness printed during the run, and on failure that whole
    // output is shown.
    EXPECT_EQ(run.harness.output.find(" hit for "), std::string::npos) << run.harness.output;
}

// ---------------------------------------------------------------------------
// Knock-back and the hit record

TEST(CombatPlayers, KnockBackAndRecordByMode) {
    // A knock above 0 replaces strength and fade together. At 0 or -1 both keep what the player
    // had, 9 and 0.9, though the direction is still written. With t_on at 1 the causer goes to
    // hit_by_player and the enemy record stays at -1; with t_on at 2 it is recorded as in a normal
    // run.
    struct Case {
        double tOn, knock, fade;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 3, 0.2, "knock 3 fade 0.2 dir 135 by E name crow sprite 77 by_player -1"},
        {0, -1, 0.2, "knock 9 fade 0.9 dir 135 by E name crow sprite 77 by_player -1"},
        {0, 0, 0.2, "knock 9 fade 0.9 dir 135 by E name crow sprite 77 by_player -1"},
        {1, 4, 0.1, "knock 4 fade 0.1 dir 135 by -1 name -1 sprite -1 by_player E"},
        {2, 2.5, 0.1, "knock 2.5 fade 0.1 dir 135 by E name crow sprite 77 by_player -1"},
    };
    HitRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        CInstance* e = Enemy(c, 0, 60, 60);
        if (!p || !e) return run.harness.Report("no player or enemy");
        const std::string id = Num(double(e->id));
        for (const Case& k : cases) {
            Fresh(p, 3, 3);
            // Set after Fresh, which would put both to 0. The odd starting values show whether the
            // rule wrote them or left them alone.
            Set(p, var::knockoff, 9);
            Set(p, var::knockoff_fade, 0.9);
            SetGlobal(var::t_on, k.tOn);
            Hit(c, p, 1, double(e->id), double(e->id), k.knock, k.fade, 135, "crow",
                game::sprite::s_swamp_roots_look_1);
            // Read as a raw value because the variable holds either a text or the number -1, and a
            // numeric read would lose the text.
            Value name;
            Read(p, var::killed_by_name.slot, *name);
            const std::string shownName =
                name->Kind() == kKindString ? std::string(name->GetStringText()) : Num(ScriptValue_ToReal(*name));
            std::string line = "knock " + Num(Get(p, var::knockoff)) + " fade " + Num(Get(p, var::knockoff_fade)) +
                               " dir " + Num(Get(p, var::knockoff_dir)) + " by " + Num(Get(p, var::hit_by)) +
                               " name " + shownName + " sprite " + Num(Get(p, var::killed_by_sprite)) +
                               " by_player " + Num(Get(p, var::hit_by_player));
            // The enemy's id changes from run to run, so it is shown as E. The loop ends because E
            // holds no digits and can't bring the id back.
            for (size_t at = line.find(id); at != std::string::npos; at = line.find(id))
                line.replace(at, id.size(), "E");
            run.harness.Report(line);
        }
        SetGlobal(var::t_on, 0);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// A victim gone before the hit lands (its id names no live instance) takes
// nothing and nothing answers for it; the player is left alone.
TEST(CombatPlayers, AGoneVictimTakesNothing) {
    HitRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        // Type 3 has a log column, so a hit wrongly counted for the missing victim would show up
        // as an entry in the report.
        CInstance* e = Enemy(c, 3, 60, 60);
        // An object without events can be made and destroyed without side effects of its own, so
        // whatever shows up afterwards comes from the hit.
        CInstance* gone = Make(c, kInert);
        if (!p || !e || !gone) return run.harness.Report("no player, enemy or stand-in victim");
        Fresh(p, 3, 3);
        ClearLog(c);
        // Both items would leave traces if they answered: the golden heart adds coins, and the ice
        // cream calls HitEnemy and sends an icon. Holding them gives the expected zeros and the
        // "-" something to rule out.
        SetGlobal(var::inv_golden_heart, 2, 0);
        SetGlobal(var::inv_ice_cream, 1, 0);
        // The id is copied while the instance still exists, because after the destroy the number
        // is all that may be used.
        const double id = double(gone->id);
        BuiltinReal(c, c, builtin::instance_destroy, id);
        run.calls.clear();
        Value r;
        // Called directly because Hit takes the victim as an instance, and because the result is
        // part of what is checked.
        Script(c, c, r, game::row::HitPlayer, id, 1, 2, 0.1, 0, double(e->id), -1, -1, double(e->id));
        run.harness.Report("result " + Num(r.Real()) + " coins " + Num(GetGlobal(var::inv_coins, 0)) + " log " +
                           LogChanges(c) + " player " + Lives(p) + " | " + run.Calls());
    };
    EXPECT_EQ(run.Run(5), "result 0 coins 0 log - player hp 0 lives 3 max 3 state 289 alarm 0 inv 0 | -\n");
}

// ---------------------------------------------------------------------------
// The items' answers

// The line's instance ids shown as E.
inline std::string Named(std::string line, CInstance* e) {
    // Without an enemy there is no id to hide, so the line comes back unchanged. Otherwise
    // "HitEnemy <id> 0 4" becomes "HitEnemy E 0 4".
    if (!e) return line;
    const std::string id = Num(double(e->id));
    for (size_t at = line.find(id); at != std::string::npos; at = line.find(id)) line.replace(at, id.size(), "E");
    return line;
}

// Rows are filled by position. The potato stands between the golden heart and the ice cream here,
// although it is an artefact and is set apart from the five items in the test.
struct ItemCase {
    const char* name;
    // These are counts, not flags: a golden heart of 2 adds 2 coins to both the purse and the
    // collected total.
    double helmet, bubble, golden, potato, ice, coil;
    // A roll of 7 lets the helmet save and 8 does not, which pins the edge of its chance. -1
    // leaves the roll to the engine, for cases where no helmet is held.
    double coins, collected, roll, damage;
    char attacker;  // 'w' walking, 'u' walking that takes no damage, 'd' dead walking, 'i' invincible walking,
                    // 's' static, 'g' gone, 'n' none
    double tOn;
    const char* expected;
};

// The order of the answers shows in the numbers. The helmet comes before the wrap, which turns 3
// into 2 but leaves 2 alone. The golden heart pays even on a saved hit and before the potato,
// which takes 2 coins per point: 5 less 4 leaves 1, and 3 less 4 stops at 0 with only 3 taken from
// the total. The ice cream answers before the coil, and in a match none of them does.
TEST(CombatPlayers, ItemsAnswerTheHit) {
    const std::vector<ItemCase> cases = {
        {"helmet saves", 1, 0, 0, 0, 0, 0, 0, 0, 7, 2, 'n', 0, "hp 0 coins 0/0 freeze - | icon 0 2446 0 240 0"},
        {"helmet misses", 1, 0, 0, 0, 0, 0, 0, 0, 8, 2, 'n', 0, "hp 2 coins 0/0 freeze - | -"},
        {"bubble wrap", 0, 1, 0, 0, 0, 0, 0, 0, -1, 3, 'n', 0, "hp 2 coins 0/0 freeze - | icon 0 2494 0 240 0"},
        {"bubble wrap at two", 0, 1, 0, 0, 0, 0, 0, 0, -1, 2, 'n', 0, "hp 2 coins 0/0 freeze - | -"},
        {"helmet before wrap", 1, 1, 0, 0, 0, 0, 0, 0, 7, 3, 'n', 0, "hp 0 coins 0/0 freeze - | icon 0 2446 0 240 0"},
        {"golden heart on a saved hit", 1, 0, 2, 0, 0, 0, 5, 10, 7, 2, 'n', 0,
         "hp 0 coins 7/12 freeze - | icon 0 2446 0 240 0, icon 0 2542 0 240 0"},
        {"black potato pays", 0, 0, 0, 1, 0, 0, 5, 10, -1, 2, 'n', 0, "hp 2 coins 1/6 freeze - | icon 0 2746 0 240 0"},
        {"black potato empties", 0, 0, 0, 1, 0, 0, 3, 10, -1, 2, 'n', 0, "hp 2 coins 0/7 freeze - | icon 0 2746 0 240 0"},
        {"black potato without coins", 0, 0, 0, 1, 0, 0, 0, 4, -1, 2, 'n', 0, "hp 2 coins 0/4 freeze - | -"},
        {"black potato on a saved hit", 1, 0, 0, 1, 0, 0, 5, 10, 7, 2, 'n', 0,
         "hp 0 coins 5/10 freeze - | icon 0 2446 0 240 0, icon 0 2746 0 240 0"},
        {"golden heart pays the potato", 0, 0, 1, 1, 0, 0, 0, 0, -1, 1, 'n', 0,
         "hp 1 coins 0/0 freeze - | icon 0 2542 0 240 0, icon 0 2746 0 240 0"},
        {"ice cream", 0, 0, 0, 0, 1, 0, 0, 0, -1, 1, 'w', 0,
         "hp 1 coins 0/0 freeze 180 | HitEnemy E 0 0 0.1 90 0 -1, icon 0 2682 0 240 0"},
        {"ice cream, no damage taken", 0, 0, 0, 0, 1, 0, 0, 0, -1, 1, 'u', 0,
         "hp 1 coins 0/0 freeze 0 | HitEnemy E 0 0 0.1 90 0 -1, icon 0 2682 0 240 0"},
        {"ice cream, dead enemy", 0, 0, 0, 0, 1, 0, 0, 0, -1, 1, 'd', 0, "hp 1 coins 0/0 freeze 0 | icon 0 2682 0 240 0"},
        {"ice cream, static enemy", 0, 0, 0, 0, 1, 0, 0, 0, -1, 1, 's', 0,
         "hp 1 coins 0/0 freeze 180 | HitStaticEnemy E 0 1 90 0 -1, icon 0 2682 0 240 0"},
        {"ice cream, hazard", 0, 0, 0, 0, 1, 0, 0, 0, -1, 1, 'n', 0, "hp 1 coins 0/0 freeze - | -"},
        {"coil", 0, 0, 0, 0, 0, 1, 0, 0, -1, 1, 'w', 0,
         "hp 1 coins 0/0 freeze 0 | HitEnemy E 0 4 0.1 90 0 -1, icon 0 2710 0 240 0"},
        {"coil, invincible enemy", 0, 0, 0, 0, 0, 1, 0, 0, -1, 1, 'i', 0, "hp 1 coins 0/0 freeze 0 | icon 0 2710 0 240 0"},
        {"coil, static enemy", 0, 0, 0, 0, 0, 1, 0, 0, -1, 1, 's', 0, "hp 1 coins 0/0 freeze 0 | -"},
        {"ice cream and coil", 0, 0, 0, 0, 1, 1, 0, 0, -1, 1, 'w', 0,
         "hp 1 coins 0/0 freeze 180 | HitEnemy E 0 0 0.1 90 0 -1, icon 0 2682 0 240 0, HitEnemy E 0 4 0.1 90 0 -1, icon "
         "0 2710 0 240 0"},
        {"ice cream and coil, gone enemy", 0, 0, 0, 0, 1, 1, 0, 0, -1, 1, 'g', 0, "hp 1 coins 0/0 freeze - | -"},
        {"everything in a match", 1, 1, 2, 1, 1, 1, 5, 10, 7, 3, 'w', 1, "hp 3 coins 5/10 freeze 0 | -"},
    };
    HitRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        for (const ItemCase& k : cases) {
            // 5 lives outlast the largest damage used here, so the item cases never mix with the
            // handling of a dying player.
            Fresh(p, 5, 5);
            Set(p, var::x, 100);
            Set(p, var::y, 50);
            CInstance* e = nullptr;
            // 'n' creates nothing and keeps e null. The walking kinds all start as the same living
            // enemy, and the lines below change one field for the special ones.
            if (k.attacker == 's') {
                e = StaticEnemy(c, 0, 100, 100);
            } else if (k.attacker != 'n') {
                e = Enemy(c, 0, 100, 100);
                if (k.attacker == 'u') Set(e, var::can_take_damage, 0);
                if (k.attacker == 'd') Set(e, var::enemy_lives, 0);
                if (k.attacker == 'i') Set(e, var::invincible, 1);
            }
            const double id = e ? double(e->id) : -1;
            // A gone attacker is made first and then destroyed, so the hit carries an id that was
            // once real. That differs from a hazard's -1, and both must leave the ice cream and
            // the coil without effect.
            if (k.attacker == 'g') {
                BuiltinReal(c, c, builtin::instance_destroy, id);
                e = nullptr;
            }
            // Cleared after the attacker has been set up, so the report holds just the calls made
            // by the hit.
            run.calls.clear();
            // Must stay in the same order as the pointers below, because the loop pairs them by
            // index.
            const double held[] = {k.helmet, k.bubble, k.golden, k.ice, k.coil};
            const VariableRefEntry* items[] = {&var::inv_helmet, &var::inv_bubble_wrap, &var::inv_golden_heart,
                                               &var::inv_ice_cream, &var::inv_coil};
            for (size_t n = 0; n < 5; ++n) SetGlobal(*items[n], held[n], 0);
            SetGlobal(var::artefact_black_potato, k.potato, 0);
            SetGlobal(var::inv_coins, k.coins, 0);
            SetGlobal(var::coins_collected, k.collected, 0);
            SetGlobal(var::t_on, k.tOn);
            // Forced only around the hit. Putting it back to -1 straight after keeps the clean-up
            // and the next enemy's creation on the engine's own rolls.
            g_roll = k.roll;
            Hit(c, p, k.damage, id, id);
            g_roll = -1;
            const std::string line = std::string(k.name) + ": hp " + Num(Get(p, var::hitpoints)) + " coins " +
                                     Num(GetGlobal(var::inv_coins, 0)) + "/" + Num(GetGlobal(var::coins_collected, 0)) +
                                     " freeze " + (e ? Num(Get(e, var::freeze_time)) : std::string("-")) + " | " +
                                     run.Calls();
            // The id is replaced after the whole line is built, since the recorded calls contain
            // it too.
            run.harness.Report(Named(line, e));
            if (e) BuiltinReal(c, c, builtin::instance_destroy, double(e->id));
        }
        // The last case leaves the match on and no further Fresh turns it off, so it is reset
        // before the level goes on running.
        SetGlobal(var::t_on, 0);
    };
    std::string expected;
    for (const ItemCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The slacker slows with every hit; a hit in the boss level or the graveyard
// spoils the no-damage records; none of it in a match.
TEST(CombatPlayers, SlackerAndNoDamageRecords) {
    // Skin 9 loses a quarter of its speed, acceleration and deceleration per hit: 2 becomes 1.5
    // and then 1.125. The second hit starts from the slowed values, not from the original ones.
    struct Case {
        const char* name;
        double skin, level, world, tOn;
        int hits;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"slacker once", 9, 0, 0, 0, 1, "speed 1.5 0.3 0.1125 boss 1 graveyard 1"},
        {"slacker twice", 9, 0, 0, 0, 2, "speed 1.125 0.225 0.084375 boss 1 graveyard 1"},
        {"duck", 0, 0, 0, 0, 1, "speed 2 0.4 0.15 boss 1 graveyard 1"},
        {"boss level", 0, 1, 0, 0, 1, "speed 2 0.4 0.15 boss 0 graveyard 1"},
        {"graveyard", 0, 0, 1, 0, 1, "speed 2 0.4 0.15 boss 1 graveyard 0"},
        {"slacker in a match", 9, 1, 1, 1, 1, "speed 2 0.4 0.15 boss 1 graveyard 1"},
    };
    HitRun run;
    // The hit player is the second one, so that the player's own slot differs from slot 0 and a
    // record written to the wrong slot can be noticed.
    run.level.players = 2;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(1);
        if (!p) return run.harness.Report("no player");
        for (const Case& k : cases) {
            // 9 lives keep the player alive through the repeated hits, which follow each other
            // without a new Fresh.
            Fresh(p, 9, 9, k.skin);
            // The graveyard record is kept by story slot. With slot 1 chosen, entry 1 is the one
            // that may fall to 0.
            Set(p, var::story_id, 1);
            SetGlobal(var::graveyard_no_damage, 1, 0);
            SetGlobal(var::graveyard_no_damage, 1, 1);
            SetGlobal(var::level_location, k.level);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::t_on, k.tOn);
            for (int h = 0; h < k.hits; ++h) Hit(c, p, 1, -1, -1);
            run.harness.Report(std::string(k.name) + ": speed " + Num(Get(p, var::player_speed)) + " " +
                               Num(Get(p, var::player_acc)) + " " + Num(Get(p, var::player_deacc)) + " boss " +
                               Num(Get(p, var::no_damage_with_boss)) + " graveyard " +
                               Num(GetGlobal(var::graveyard_no_damage, 1)) +
                               (Eq(GetGlobal(var::graveyard_no_damage, 0), 1) ? "" : " (slot 0 spoilt)"));
        }
        for (const VariableRefEntry* v : {&var::t_on, &var::level_location, &var::world_number}) SetGlobal(*v, 0);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// The artefacts' answers

using gametest::NewList;
// Items are shown in list order, as in "[1005 1010]", so the test also fixes where returned
// artefacts are appended. An empty list gives "[]".
inline std::string ListText(CInstance* c, double list) {
    std::string out = "[";
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (double i = 0; i < n; ++i)
        out += (i > 0 ? " " : "") + Num(script::BuiltinReal(c, c, builtin::ds_list_find_value, list, i));
    return out + "]";
}

// The gauge of story slot s as the controller holds it.
const VariableRefEntry* const kGauge[] = {&var::artefact_weight_old, &var::artefact_w_level, &var::artefact_w_left,
                                          &var::artefact_w_wait, &var::aw_lerp_time, &var::aw_filler,
                                          &var::aw_fill_timer, &var::artefact_fillup_sound,
                                          &var::add_art_radioctive_donut_show, &var::add_art_radioctive_donut_frame};
// Each gauge value starts at 9, a mark that means untouched in the reports. The old weight is set
// after the loop, since the loop would overwrite it with 9.
inline void FillGauge(CInstance* c, int32_t s, double change) {
    for (const VariableRefEntry* v : kGauge) script::Set(c, *v, 9, s);
    script::Set(c, var::artefact_weight_old, 0.9, s);
    // Not one of the values Gauge prints. It is input only: 1 makes the gauge count as moving,
    // which adds the reset of its timers and of the fill sound.
    script::Set(c, var::artefacts_weight_change, change, s);
}
// Prints ten numbers in the order of kGauge, the first being the old weight and the last two the
// donut's show flag and frame.
inline std::string Gauge(CInstance* c, int32_t s) {
    std::string out = "gauge";
    for (const VariableRefEntry* v : kGauge) out += " " + Num(script::Get(c, *v, s));
    return out;
}

// found has to be above 0 for greed to act at all, change says whether the gauge is moving, and a
// run of 2 is the daily run.
struct GreedCase {
    const char* name;
    double found, change, run;
    const char* expected;
};

// Greed takes all artefact progress; the player's artefacts may drop again.
TEST(CombatPlayers, GreedLosesTheArtefacts) {
    // The held artefacts 1003, 1005 and 1007 go back to the available list, but 1005 is already
    // there and is not added twice. A moving gauge also stops sound 9 and sets the handle to -1,
    // while a still one keeps its 9s. Just the daily run puts daily_mp from 0.5 back to 1.
    const std::vector<GreedCase> cases = {
        {"gauge moving, daily run", 2, 1, 2,
         "gauge 0 0 0.1 0 0 0 0 -1 9 9 found 0 weight 0 speed 3 0.6 0.225 daily 1 available [1005 1010 1003 1007] "
         "mine [] stopped 9 | ResetArtefacts 0 0, icon 0 3006 0 240 0"},
        {"gauge still", 1, 0, 0,
         "gauge 0 0 0.1 9 9 9 9 9 9 9 found 0 weight 0 speed 3 0.6 0.225 daily 0.5 available [1005 1010 1003 1007] "
         "mine [] stopped - | ResetArtefacts 0 0, icon 0 3006 0 240 0"},
        {"nothing found", 0, 1, 2,
         "gauge 0.9 9 9 9 9 9 9 9 9 9 found 0 weight 1.5 speed 2 0.4 0.15 daily 0.5 available [1005 1010] mine [1003 "
         "1005 1007] stopped - | -"},
    };
    HitRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        for (const GreedCase& k : cases) {
            Fresh(p, 5, 5);
            SetGlobal(var::artefact_greed, 1, 0);
            SetGlobal(var::artefacts_found, k.found, 0);
            SetGlobal(var::artefacts_weight, 1.5, 0);
            // Set after Fresh, which puts it to 1. The speeds expected after the loss are the base
            // values times 1.5: 2 gives 3, 0.4 gives 0.6 and 0.15 gives 0.225.
            SetGlobal(var::mp_player_speed, 1.5, 0);
            SetGlobal(var::run, k.run);
            Set(c, var::daily_mp, 0.5, 0);
            FillGauge(c, 0, k.change);
            // New lists for each case, because the hit empties one and extends the other.
            const double mine = NewList(c, {1003, 1005, 1007});
            const double available = NewList(c, {1005, 1010});
            SetGlobal(var::artefacts_singles_collected, mine, 0);
            SetGlobal(var::artefacts_available, available);
            // Cleared so that "stopped" lists only the sounds this hit stopped, not those from the
            // level's start or an earlier case.
            run.harness.soundChanges.clear();
            run.calls.clear();
            Hit(c, p, 1, -1, -1);
            std::string stopped;
            // Other sound calls are skipped. The number kept is the handle passed to the stop,
            // which is the 9 FillGauge stored as the fill sound.
            for (const gameharness::BuiltinCall& call : run.harness.soundChanges)
                if (call.function == "audio_stop_sound")
                    for (double n : call.numbers) stopped += (stopped.empty() ? "" : " ") + Num(n);
            run.harness.Report(std::string(k.name) + ": " + Gauge(c, 0) + " found " +
                               Num(GetGlobal(var::artefacts_found, 0)) + " weight " +
                               Num(GetGlobal(var::artefacts_weight, 0)) + " speed " + Num(Get(p, var::player_speed)) +
                               " " + Num(Get(p, var::player_acc)) + " " + Num(Get(p, var::player_deacc)) + " daily " +
                               Num(Get(c, var::daily_mp, 0)) + " available " + ListText(c, available) + " mine " +
                               ListText(c, mine) + " stopped " + (stopped.empty() ? "-" : stopped) + " | " +
                               run.Calls());
        }
        SetGlobal(var::run, 0);
    };
    std::string expected;
    for (const GreedCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The donuts are held under the player's number, 0 throughout, while story chooses the slot of the
// gauge. The case for the second slot sets them apart to show that the two are not mixed up.
struct DonutCase {
    const char* name;
    double donuts, weight, change, players, story, run;
    const char* expected;
};

// Each radioactive donut burns weight on a hit and shows the burn on the gauge.
// The gauge's first three values are the burnt old weight, its level and what
// is left of the level, as the weight calculation makes them from its call.
TEST(CombatPlayers, RadioactiveDonutBurnsWeight) {
    // Each donut burns 0.2. From weight 1 two donuts leave 0.6, and from 0.3 the result stops at
    // 0. The old weight on the gauge burns by the same amount, 0.9 to 0.5, and is what the weight
    // calculation is called with. Without any weight nothing is burnt, shown or announced.
    const std::vector<DonutCase> cases = {
        {"two donuts, gauge moving", 2, 1, 1, 1, 0, 0,
         "weight 0.6 gauge 0.5 1 0.6 60 0 0 0 -1 1 0 line 283 7 num 0 | ArtefactWeightCalc 0 0.5, "
         "PlayNewSound 388 15 -1, icon 0 2978 0 240 0"},
        {"burnt to nothing", 2, 0.3, 0, 1, 0, 0,
         "weight 0 gauge 0.5 1 0.6 9 9 9 9 9 1 0 line 283 7 num 0 | ArtefactWeightCalc 0 0.5, "
         "PlayNewSound 388 15 -1, icon 0 2978 0 240 0"},
        {"one donut, daily run", 1, 1, 0, 1, 0, 2,
         "weight 0.8 gauge 0.7 1 0.4 9 9 9 9 9 1 0 line 283 7 num 0 | ArtefactWeightCalc 0 0.7, SetDailyMP 0.8, "
         "PlayNewSound 388 15 -1, icon 0 2978 0 240 0 daily 1"},
        {"two players, first slot", 1, 1, 0, 2, 0, 0,
         "weight 0.8 gauge 0.7 1 0.4 9 9 9 9 9 1 0 line 156 7 num 0 | ArtefactWeightCalc 0 0.7, "
         "PlayNewSound 388 15 -1, icon 0 2978 0 240 0"},
        {"two players, second slot", 1, 1, 0, 2, 1, 0,
         "weight 0.8 gauge 0.7 1 0.4 9 9 9 9 9 1 0 line 322 7 num 1 | ArtefactWeightCalc 1 0.7, "
         "PlayNewSound 388 15 -1, icon 1 2978 0 240 0"},
        {"no weight", 2, 0, 1, 1, 0, 0, "weight 0 gauge 0.9 9 9 9 9 9 9 9 9 9 line - | -"},
    };
    HitRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        for (const DonutCase& k : cases) {
            Fresh(p, 5, 5);
            // Fresh leaves story_id alone, so each case sets it and the last lines of the test put
            // it back to 0.
            Set(p, var::story_id, k.story);
            SetGlobal(var::players, k.players);
            SetGlobal(var::run, k.run);
            SetGlobal(var::artefact_radioactive_donut, k.donuts, 0);
            SetGlobal(var::artefacts_weight, k.weight, 0);
            Set(c, var::daily_mp, 0.5, 0);
            const int32_t s = int32_t(k.story);
            FillGauge(c, s, k.change);
            run.calls.clear();
            Hit(c, p, 1, -1, -1);
            std::string line = "weight " + Num(GetGlobal(var::artefacts_weight, 0)) + " " + Gauge(c, s) + " line ";
            // The line object is how the burn is shown on screen. Its x depends on the number of
            // players and the slot: 283 for one player, 156 and 322 for the two slots of a pair.
            const std::vector<int32_t> lines = gameharness::LiveInstances(kDonutLine);
            if (lines.empty()) line += "-";
            for (int32_t id : lines) {
                CInstance* l = InstanceHash::Find(id);
                line += Num(Get(l, var::x)) + " " + Num(Get(l, var::y)) + " num " + Num(Get(l, var::num));
                // Destroyed after reading, so the next case finds only its own line. The loop
                // prints every live one, and a second line from the same hit would fail the
                // comparison.
                BuiltinReal(c, c, builtin::instance_destroy, double(id));
            }
            line += " | " + run.Calls();
            // Shown for the daily run alone, where daily_mp goes from 0.5 to 1 and the new weight
            // 0.8 is handed to SetDailyMP.
            if (k.run == 2) line += " daily " + Num(Get(c, var::daily_mp, 0));
            run.harness.Report(std::string(k.name) + ": " + line);
        }
        SetGlobal(var::run, 0);
        // The player count isn't touched by Fresh, so the value of the last case would otherwise
        // stay for the rest of the run.
        SetGlobal(var::players, 1);
        Set(p, var::story_id, 0);
    };
    std::string expected;
    for (const DonutCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The slag artefact drops whatever gun the player holds for the pistol.
TEST(CombatPlayers, SlagFallsBackToThePistol) {
    HitRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        // -1 is a mark for the player's own pistol, whose number is read at run time. The second
        // round checks that a player already holding it loses nothing.
        for (double gun : {5.0, -1.0}) {
            Fresh(p, 5, 5);
            Set(p, var::x, 120);
            Set(p, var::y, 90);
            SetGlobal(var::artefact_slag, 1, 0);
            const double pistol = Get(p, var::pistol);
            Set(p, var::gun, gun < 0 ? pistol : gun);
            // player_gun holds the id of the separate instance that carries the gun's timers and
            // bullets, while the player's gun variable is just the kind.
            CInstance* g = enemytest::Find(Get(p, var::player_gun));
            if (!g) return run.harness.Report("no held gun");
            // The six values set here differ from what the fallback writes. A swap reads "0 0 1 0
            // 1 0" and an untouched gun "7 8 0 5 3 4", so a partly done reset shows at once.
            Set(g, var::delta_alarm, 7, 0);
            Set(g, var::delta_alarm, 8, 1);
            Set(g, var::cooldown_end, 0);
            Set(g, var::gun_flash_cooldown, 5);
            Set(g, var::shot_multi, 3);
            Set(g, var::bullets, 4);
            run.calls.clear();
            Hit(c, p, 1, -1, -1);
            std::string line = std::string(gun < 0 ? "pistol held" : "gun 5 held") + ": gun is pistol " +
                               (Eq(Get(p, var::gun), pistol) ? "yes" : "no") + " held gun " +
                               Num(Get(g, var::delta_alarm, 0)) + " " + Num(Get(g, var::delta_alarm, 1)) + " " +
                               Num(Get(g, var::cooldown_end)) + " " + Num(Get(g, var::gun_flash_cooldown)) + " " +
                               Num(Get(g, var::shot_multi)) + " " + Num(Get(g, var::bullets)) + " views";
            // The dropped gun appears as a view 13 above the player, at 120,77 for a player at
            // 120,90, and wears the held gun's outline sprite.
            for (int32_t id : gameharness::LiveInstances(game::object::o_gun_view)) {
                CInstance* view = InstanceHash::Find(id);
                line += " " + Num(Get(view, var::x)) + "," + Num(Get(view, var::y)) + " outline " +
                        (Eq(Get(view, var::sprite_index), Get(g, var::outline)) ? "yes" : "no");
                // Removed so that the pistol round, which expects no view, doesn't find the one
                // left by the first round.
                BuiltinReal(c, c, builtin::instance_destroy, double(id));
            }
            run.harness.Report(line + " | " + run.Calls());
        }
    };
    EXPECT_EQ(run.Run(5),
              "gun 5 held: gun is pistol yes held gun 0 0 1 0 1 0 views 120,77 outline yes | GunStats, GunTipSelect, "
              "GunFlashSelect, icon 0 3023 0 240 0\n"
              "pistol held: gun is pistol yes held gun 7 8 0 5 3 4 views | -\n");
}

// ---------------------------------------------------------------------------
// The collection log

TEST(CombatPlayers, CollectionLogCountsHitsAndDeaths) {
    // Walking enemy types 0 to 28 and the static types 0 to 4 by their log column.
    const auto& walking = enemytest::kKindEntry;
    // Indexed by static type: type 1 counts in column 9. Static enemies share the 34 columns with
    // the walking ones instead of having a table of their own.
    const int32_t fixed[5] = {2, 9, 14, 19, 23};
    HitRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        ClearLog(c);
        // Gives each hit a fresh player with 3 lives, so earlier damage can't turn a plain hit
        // into a death. The match mode is on just for the hit and goes off again before the log is
        // read.
        const auto hit = [&](const std::string& name, double damage, double source, double attacker, double tOn = 0) {
            Fresh(p, 3, 3);
            SetGlobal(var::t_on, tOn);
            Hit(c, p, damage, source, attacker);
            SetGlobal(var::t_on, 0);
            run.harness.Report(name + ": " + LogChanges(c));
        };
        // Runs one past the last known type, 28. Type 29 has no column and must leave the log
        // unchanged. The static loop does the same with type 5.
        for (int32_t t = 0; t <= 29; ++t) {
            CInstance* e = Enemy(c, t, 60, 60);
            hit("walking " + std::to_string(t), 1, double(e->id), double(e->id));
            BuiltinReal(c, c, builtin::instance_destroy, double(e->id));
        }
        for (int32_t t = 0; t <= 5; ++t) {
            CInstance* e = StaticEnemy(c, t, 60, 60);
            hit("static " + std::to_string(t), 1, double(e->id), double(e->id));
            BuiltinReal(c, c, builtin::instance_destroy, double(e->id));
        }
        CInstance* e = Enemy(c, 3, 60, 60);
        CInstance* st = StaticEnemy(c, 1, 60, 60);
        hit("walking 3 kills", 999, double(e->id), double(e->id));
        // The column depends on both ids. Static type 1 as source and attacker counts in column 9,
        // and walking type 3 as both in column 3, but this mixed pair is expected in column 6.
        hit("static source, walking attacker", 1, double(st->id), double(e->id));
        hit("in a match", 1, double(e->id), double(e->id), 1);
        hit("hazard", 1, -1, -1);
        // A bullet that outlived its thrower passes the gone thrower's id.
        const double gone = double(st->id);
        // Once this is destroyed neither of the next two hits is logged: a gone source spoils the
        // count even when the attacker is alive.
        BuiltinReal(c, c, builtin::instance_destroy, gone);
        hit("static attacker gone", 1, gone, gone);
        hit("source gone", 1, gone, double(e->id));
        // The id is still written to hit_by although its instance is gone, so code that reads
        // hit_by has to be ready for an id that finds nothing.
        run.harness.Report("hit_by kept: " + std::string(Eq(Get(p, var::hit_by), gone) ? "yes" : "no"));

        // The bosses: by the generator's level number, only for the level's boss.
        CInstance* boss = Make(c, game::object::o_Boss);
        // The rule recognises the level's boss through this global, so the id has to be stored
        // before any boss hit is expected to count.
        SetGlobal(var::boss_id, double(boss->id));
        hit("boss, no generator", 1, double(boss->id), double(boss->id));
        {
            // Kept in a block of its own so the generator exists just for the boss hits that need
            // a map number. The hit before it shows that a boss without a generator isn't logged.
            playertest::SpawnAsGenerator generator;
            // The first six maps each lead to a boss column, 0 to 5 in this order. Map 5 is the
            // one without a boss column and must count nothing.
            for (double map : {6, 7, 16, 80, 104, 132, 5}) {
                Set(generator.generator, var::map_number, map);
                hit("boss of map " + Num(map), 1, double(boss->id), double(boss->id));
            }
            // The loop ended on map 5, which has no column, so a known map is set again before the
            // killing hit.
            Set(generator.generator, var::map_number, 80);
            hit("boss of map 80 kills", 999, double(boss->id), double(boss->id));
            // A living boss doesn't claim hits dealt by others: the walking enemy still counts in
            // its own column, 3.
            hit("boss, other attacker", 1, double(e->id), double(e->id));
            hit("boss in a match", 1, double(boss->id), double(boss->id), 1);
            BuiltinReal(c, c, builtin::instance_destroy, double(boss->id));
            hit("no boss left", 1, double(boss->id), double(boss->id));
        }
        BuiltinReal(c, c, builtin::instance_destroy, double(e->id));
    };
    std::string expected;
    // Built from the same table enemytest uses for enemy kinds, so a change of a column there
    // moves this expectation with it. The static columns are spelled out in this test instead.
    for (int32_t t = 0; t < 29; ++t)
        expected += "walking " + std::to_string(t) + ": enm[2," + std::to_string(walking[t]) + "]=1\n";
    expected += "walking 29: -\n";
    for (int32_t t = 0; t < 5; ++t)
        expected += "static " + std::to_string(t) + ": enm[2," + std::to_string(fixed[t]) + "]=1\n";
    expected += "static 5: -\n";
    expected += "walking 3 kills: enm[2,3]=1 enm[3,3]=1\n";
    expected += "static source, walking attacker: enm[2,6]=1\n";
    expected += "in a match: -\nhazard: -\nstatic attacker gone: -\nsource gone: -\nhit_by kept: yes\n";
    expected += "boss, no generator: -\n";
    // The position in this list is the boss column. Map 80 stands at index 3, which is why its
    // killing hit expects "boss[2,3]=1 boss[3,3]=1".
    const int32_t maps[] = {6, 7, 16, 80, 104, 132};
    for (int32_t b = 0; b < 6; ++b)
        expected += "boss of map " + std::to_string(maps[b]) + ": boss[2," + std::to_string(b) + "]=1\n";
    expected += "boss of map 5: -\nboss of map 80 kills: boss[2,3]=1 boss[3,3]=1\nboss, other attacker: enm[2,3]=1\n";
    expected += "boss in a match: -\nno boss left: -\n";
    EXPECT_EQ(run.Run(5), expected);
}

}  // namespace combat_players
