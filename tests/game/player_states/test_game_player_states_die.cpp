// The player's die state: its first step, the partner artefact loss and the frozen mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/function/DsGrid.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/player_states/PlayerStatesSupport.h"

namespace player_states_die {

namespace var = game::var;
namespace builtin = game::builtin;
using playerstatestest::N;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kDieFire = game::object::o_player_hit;
constexpr int32_t kHitpoints = game::object::o_hitpoints;
constexpr int32_t kHeart = game::object::o_hearth;
constexpr int32_t kKey = game::object::o_key;
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
// The row index of the die state serves twice: DieOnce runs the script by it directly, and the
// first test counts its runs by it while the player's own step drives the game.
constexpr int32_t kDieState = game::row::PlayerDieState;
constexpr double kAt = 240;  // four seconds of an effect icon at 60 steps a second

// ---------------------------------------------------------------------------
// What a death did, in the order it did it: the calls of the rows it makes
// (effect icons, hits, loot, resets, sounds) and the engine's draws, which
// are scripted: each returns the next queued value (0 once none is left).

struct Record {
    // Points at DieOnce's local text while a death is being recorded and is null otherwise. Null
    // makes Log and the watchers silent, so set-up work between cases leaves no trace.
    std::string* log = nullptr;
    // Taken from the front in the order the die state draws. What remains after the death is
    // reported by DieOnce, so a case fails when the state draws less often than it expects.
    std::deque<double> draws;
    std::vector<std::pair<double, std::string>> names;  // ids shown by a name
    int32_t lootAfter = 0;  // instances above this id came from the loot drop
    bool lootCalled = false;
    // The engine's own routines, saved while the scripted ones stand in. They take the calls of
    // other rows and are put back at the end of each death.
    BuiltinRoutine irandom = nullptr, range = nullptr, stop = nullptr;
};
// Shared by the replaced routines, the watchers and the tests. The replacements are plain
// functions and can't carry state of their own, so it has to be global; each test that records
// deaths fills in the names before its first one.
inline Record g_record;

// Turns an instance id into a label such as P2, so that expected texts don't depend on the ids a
// run hands out. The first match wins, and a value without a name is written as a number.
inline std::string Name(double v) {
    for (const auto& [id, name] : g_record.names)
        if (id == v) return name;
    return N(v);
}
// Ends each entry with a semicolon and a space. The expected texts are put together from pieces
// with the same ending, so a change here has to be made in them too.
inline void Log(const std::string& text) {
    if (g_record.log) *g_record.log += text + "; ";
}
// An exhausted queue yields 0 without a failure here. The extra draw still shows in the log as one
// more entry ending in "-> 0".
inline double NextDraw() {
    if (g_record.draws.empty()) return 0;
    const double v = g_record.draws.front();
    g_record.draws.pop_front();
    return v;
}
// Only the die state's own draws are scripted and only its own calls are
// logged: the rows it calls draw and call as ever (the innermost game
// function on the stack says whose draw or call it is).
inline bool FromDieState() {
    // Goes from the innermost frame outwards and decides at the first name that starts with tsl_.
    // Frames with other names in between are passed over, and a die state further out does not
    // count once another such function lies inside it.
    for (const StackTraceRecord* r = StackTrace_Head(); r; r = r->previous)
        if (r->name && std::string_view(r->name).starts_with("tsl_"))
            return std::string_view(r->name) == "tsl_Script_PlayerDieState";
    // With no such frame on the stack the call belongs to something else, such as the test's own
    // built-in calls, and goes to the engine.
    return false;
}
inline void ScriptedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // The saved routine is called through its pointer. Going by the built-in's name instead would
    // lead back here while the replacement is in force.
    if (!FromDieState()) return g_record.irandom(result, self, other, argc, args);
    const double v = NextDraw();
    // Writes the bound that was asked for and the value given, for example "irandom 99 -> 24; ". A
    // bound of -1 marks a call without arguments. The queued value is not checked against the
    // bound.
    Log("irandom " + N(argc > 0 ? ScriptValue_ToReal(args[0]) : -1) + " -> " + N(v));
    result.SetReal(v);
}
inline void ScriptedRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!FromDieState()) return g_record.range(result, self, other, argc, args);
    const double v = NextDraw();
    // Both bounds are written, for example "irandom_range 100 200 -> 150; ", so a swapped or
    // changed range fails the comparison even though the returned value comes from the queue.
    Log("irandom_range " + N(argc > 0 ? ScriptValue_ToReal(args[0]) : -1) + " " +
        N(argc > 1 ? ScriptValue_ToReal(args[1]) : -1) + " -> " + N(v));
    result.SetReal(v);
}
inline void RecordedStop(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!FromDieState()) return g_record.stop(result, self, other, argc, args);
    // The stop is only written down and does not reach the engine. The loss cases use 4321 as a
    // made-up sound handle, which then appears as "stop 4321; ".
    Log("stop " + N(argc > 0 ? ScriptValue_ToReal(args[0]) : -1));
    result.SetReal(0);
}

// The highest id among the live coins, keys, hearts and items, or 0 when there are none. It works
// as a time mark because later instances get higher ids: whatever is above an earlier mark was
// made after it.
inline int32_t NewestId() {
    int32_t newest = 0;
    for (int32_t object : {game::object::o_coin, kKey, kHeart, kItem})
        for (int32_t id : gameharness::LiveInstances(object)) newest = std::max(newest, id);
    return newest;
}

// Each watched row writes its name and its arguments (ids by their names).
inline void WatchCalls(gameharness::GameHarness& harness) {
    // The labels are the words the expected texts use for these calls. A row that is not listed
    // here can be called by the die state without showing in the log.
    const std::pair<int32_t, const char*> rows[] = {
        {game::row::SendToItemsEffect, "icon"}, {game::row::HitPlayer, "hit"},
        {game::row::DropLoot, "loot"},         {game::row::ResetArtefacts, "reset"},
        {game::row::HitEnemy, "hitenemy"},     {game::row::HitStaticEnemy, "hitstatic"},
        {game::row::PlayNewSound, "newsound"}, {game::row::PlaySound, "sound"}};
    for (const auto& [row, label] : rows) {
        const std::string name = label;
        const bool loot = row == game::row::DropLoot;
        // The name and the flag are captured by value because the callback runs long after this
        // loop and its locals are gone.
        harness.WatchScript(row, [name, loot](CInstance*, CInstance*, int argc, ScriptValue** args) {
            // Without a log no death is being recorded. The second check keeps out the same rows
            // when another game function calls them, for example a sound played by the loot drop
            // itself.
            if (!g_record.log || !FromDieState()) return;
            if (loot) {
                // The mark is taken at the call of the loot row, after the state has made its own
                // hearts and coins. Left uses it to tell those from the loot, and LootFell to see
                // whether anything was added.
                g_record.lootAfter = NewestId();
                g_record.lootCalled = true;
            }
            std::string line = name;
            // Arguments go through Name, so the same line can hold plain numbers and labels, as in
            // "hit P2 2 6 0.2 -30 -1 -1 -1 -1".
            for (int i = 0; i < argc; ++i) line += " " + Name(ScriptValue_ToReal(*args[i]));
            Log(line);
        });
    }
}

// One first step of a death of `p`, with the draws scripted; what it did.
inline std::string DieOnce(CInstance* p, std::deque<double> draws) {
    // Lives only for this call, and the global record points at it meanwhile. The pointer has to
    // be cleared before the return, or a later Log would write to a dead string.
    std::string log;
    g_record.log = &log;
    g_record.draws = std::move(draws);
    // The loot marks of the previous death are cleared, since Left and LootFell read them after
    // this function returns and must see this death only.
    g_record.lootCalled = false;
    g_record.lootAfter = 0;
    // From here until the originals are put back, the three built-ins are replaced for the whole
    // game. The third argument receives the original that the pass-through path and the restoring
    // calls need.
    controllerstep::Replace("irandom", ScriptedIrandom, &g_record.irandom);
    controllerstep::Replace("irandom_range", ScriptedRange, &g_record.range);
    controllerstep::Replace("audio_stop_sound", RecordedStop, &g_record.stop);
    // Raising the flag again makes the next run of the state a first step. That is how one player
    // can die many times in a single run without being created anew.
    Set(p, var::die_first_frame, 1);
    script::Value r;
    // The script is run directly, with the player as both self and other, so no other part of the
    // player's step takes part in the recorded calls.
    script::Script(p, p, r, kDieState);
    // Restored before the caller goes on, so the work between cases and the remaining frames use
    // the engine's own routines.
    controllerstep::Replace("irandom", g_record.irandom);
    controllerstep::Replace("irandom_range", g_record.range);
    controllerstep::Replace("audio_stop_sound", g_record.stop);
    // Draws that were queued but not asked for become part of the text. A case with one unused
    // value therefore reads "draws left 1; " and fails unless it expects that.
    if (!g_record.draws.empty()) log += "draws left " + N(double(g_record.draws.size())) + "; ";
    g_record.log = nullptr;
    return log;
}

// Whether the loot drop of the last death made any pickup.
inline bool LootFell() {
    // Both conditions count: without a loot call the mark is 0, and any coin or heart lying around
    // would pass as loot. The answer holds only until the next death or Sweep.
    return g_record.lootCalled && NewestId() > g_record.lootAfter;
}

// Makes a new engine list, stores its handle in the global the game reads, and returns the handle
// so the test can clear, fill and search the very same list.
inline double ListOf(CInstance* c, const VariableRefEntry& global) {
    const double list = script::BuiltinReal(c, c, builtin::ds_list_create);
    SetGlobal(global, list);
    return list;
}
// Writes a list in its order with single spaces, as in "[1010 1050]"; an empty list gives "[]".
// Order matters to the tests, since the pool is expected to grow at its end.
inline std::string ListText(CInstance* c, double list) {
    std::string text = "[";
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (double i = 0; i < n; i += 1)
        text += (i > 0 ? " " : "") + N(script::BuiltinReal(c, c, builtin::ds_list_find_value, list, i));
    return text + "]";
}
// The column comes before the row, as the engine's grids count them. The handle arrives as a
// script real and is narrowed to the integer that the direct access takes.
inline void SetCell(double grid, int32_t column, int32_t row, double value) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(value);
    DsGrid_SetDirect(int32_t(grid), column, row, v);
}

// Every item and artefact the state reads, dropped for both players.
inline void EmptyHands(std::initializer_list<int32_t> numbers) {
    // The numbers are player numbers, the index into these global arrays, not positions on the
    // screen lists. Run it before a case sets its own values: it wipes what the previous case
    // left, the mirror's counter included.
    for (int32_t n : numbers)
        for (const VariableRefEntry* v :
             {&var::inv_medal_of_honor, &var::artefact_handcuffs, &var::artefact_token, &var::inv_coins,
              &var::coins_collected, &var::inv_keys, &var::inv_key_pouch, &var::inv_coin_pouch, &var::inv_rubber_duck,
              &var::artefact_poop, &var::artefacts_found, &var::artefacts_weight, &var::inv_frozen_mirror,
              &var::inv_frozen_mirror_count})
            SetGlobal(*v, 0, n);
}

// The dying player as the killing hit left it.
struct Death {
    // The damage the killing hit did, not health that is left: it becomes the number shown, and 0
    // stands for a death without damage.
    double hitpoints = 2;
    // A third of this goes into the damage number's sideways drift. With 6 at -30 degrees that is
    // the x part of a length of 2, about 1.73.
    double knockoff = 6;
    double knockoffFade = 0.2;
    double knockoffDir = -30;
    // The damage number is expected 20 above this point, at 100,100, and the ducks' loot 3 below
    // it, at 100,123.
    double x = 100, y = 120, xscale = 1, depth = -126;
};
inline void Place(CInstance* p, const Death& d) {
    Set(p, var::hitpoints, d.hitpoints);
    Set(p, var::knockoff, d.knockoff);
    Set(p, var::knockoff_fade, d.knockoffFade);
    Set(p, var::knockoff_dir, d.knockoffDir);
    Set(p, var::x, d.x);
    Set(p, var::y, d.y);
    Set(p, var::image_xscale, d.xscale);
    Set(p, var::depth, d.depth);
    // -4 is the engine's "noone": no player or skull is credited with the kill. Cases with a
    // killer have to set this after Place, which would otherwise erase it.
    Set(p, var::hit_by_player, -4);
}

inline void Sweep(CInstance* c) {
    // Destroying by object index removes all live instances of that object, so a following case
    // finds only what its own death made. Enemies are not in this list and are destroyed by the
    // test that makes them.
    for (int32_t object : {kDieFire, kHitpoints, kHeart, game::object::o_coin, kKey, kItem, kGoldenSkull})
        script::BuiltinReal(c, c, builtin::instance_destroy, object);
}

// What stayed behind, made before the loot drop: damage numbers, hearts and
// coins, each with what the state set on it.
inline std::string Left() {
    std::string text;
    // Without a loot call there is no mark to compare with, so all hearts and coins count as the
    // state's own. With one, only ids up to the mark do, which leaves out pickups the loot drop
    // made at random.
    const bool cut = g_record.lootCalled;
    auto mine = [cut](int32_t id) { return !cut || id <= g_record.lootAfter; };
    // Damage numbers are not filtered by the mark.
    for (int32_t id : gameharness::LiveInstances(kHitpoints)) {
        CInstance* n = InstanceHash::Find(id);
        text += "number " + N(Get(n, var::hitpoints)) + " drift " + N(Get(n, var::hitpoint_x)) + " at " +
                N(Get(n, var::x)) + "," + N(Get(n, var::y)) + " depth " + N(Get(n, var::depth)) + "; ";
    }
    for (int32_t id : gameharness::LiveInstances(kHeart)) {
        if (!mine(id)) continue;
        CInstance* h = InstanceHash::Find(id);
        // A heart names its owner through the instance id, and the word medal is added only when
        // the flag is 1. That tells a medal's heart from the ones drop_hearts leaves.
        text += "heart of " + Name(Get(h, var::player_id)) + " dir2 " + N(Get(h, var::dir2)) +
                (script::Eq(Get(h, var::medal_of_honor), 1) ? " medal" : "") + "; ";
    }
    for (int32_t id : gameharness::LiveInstances(game::object::o_coin)) {
        if (!mine(id)) continue;
        CInstance* c = InstanceHash::Find(id);
        // The two directions come from two draws, in this order: draws 10 and 20 give "coin
        // 10/20". Coins are listed as LiveInstances returns them, and the cases expect the order
        // in which they were made.
        text += "coin " + N(Get(c, var::dir)) + "/" + N(Get(c, var::dir2)) + " kick " + N(Get(c, var::kick_off)) +
                " spd " + N(Get(c, var::spd)) + "; ";
    }
    return text;
}

// ---------------------------------------------------------------------------
// The death as the player's own step brings it: once, with or without damage,
// in and out of versus play, and not at all for a player made dead.

struct EntryCase {
    const char* name;
    // Goes into t_on: 0 is story play and 1 versus. Only the story cases add a player who enters
    // the level without lives.
    double tOn;
    double hitpoints;
    // 1 or -1, the side the player faces. The fire's x offset is expected to be twice this value,
    // so both signs are tried.
    double xscale;
};

// Here the real step loop brings about the death, unlike the later tests that call the state
// themselves. Each case gets a level of its own, gathers a text over three frames and compares it
// once at the end.
TEST(PlayerDieState, TheFirstStepOfADeathShowsItOnceAndAPlayerMadeDeadShowsNothing) {
    const EntryCase cases[] = {
        {"damage, story", 0, 2, 1},
        {"no damage, story", 0, 0, -1},
        {"damage, versus", 1, 3, -1},
        {"no damage, versus", 1, 0, 1},
    };
    for (const EntryCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        runstatetest::LevelRun run;
        run.level.players = 2;
        run.level.tOn = tc.tOn;
        std::string seen;
        // Entries 0 and 1 count the runs of the two players by slot, entry 2 those of the player
        // made dead.
        std::vector<int32_t> dieRuns(4, 0);
        // -1 matches no instance, so before that player exists, and throughout the versus cases,
        // the checks against it find nothing.
        double madeDead = -1, firstSprite = -1;
        run.harness.WatchScript(kDieState, [&](CInstance* self, CInstance*, int, ScriptValue**) {
            for (size_t k = 0; k < run.playerIds.size() && k < 2; ++k)
                if (self && self->id == run.playerIds[k]) ++dieRuns[k];
            if (self && self->id == madeDead) ++dieRuns[2];
        });
        // The sound comes right after the fire is made: where the fire stands
        // then is where the state put it.
        run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            // Four arguments are read below, so a shorter call is passed over.
            if (!self || argc < 4) return;
            // The player made dead is let through on purpose. Should that player play a sound, it
            // would add a line to the text and fail the comparison.
            if (run.playerIds.empty() || (self->id != run.playerIds[0] && self->id != madeDead)) return;
            // The sound is compared with the player's own sound_die instead of a fixed number, so
            // the text reads the same whichever hero plays.
            seen += "sound " + std::string(ScriptValue_ToReal(*args[0]) == Get(self,
                                                                               var::sound_die) ? "die" : "other") +
                    " " + N(ScriptValue_ToReal(*args[1])) + " " + N(ScriptValue_ToReal(*args[2])) + " " +
                    N(ScriptValue_ToReal(*args[3])) + " in " + N(run.harness.FramesStarted() - 1);
            // Holds the fire's instance id, or a value such as -1 when there is none. Values below
            // the first instance id are not looked up.
            const double fireId = Get(self, var::player_die_fire);
            if (CInstance* fire = fireId >= kFirstInstanceId ? InstanceHash::Find(int32_t(fireId)) : nullptr)
                seen += " fire " + N(Get(fire, var::x) - Get(self, var::x)) + "," +
                        N(Get(fire, var::y) - Get(self, var::y)) + " depth " +
                        N(Get(fire, var::depth) - Get(self, var::depth)) + " speed " +
                        N(Get(fire, var::delta_image_speed)) + " object " + N(fire->objectIndex);
            seen += "\n";
        });
        run.setUp = [&](int32_t, CInstance* c) {
            EmptyHands({0, 1, 2});
            SetGlobal(var::tournament, 0);
            CInstance* p = run.PlayerIn(0);
            CInstance* partner = run.PlayerIn(1);
            if (!p || !partner) return;
            Death d;
            d.hitpoints = tc.hitpoints;
            d.xscale = tc.xscale;
            d.knockoff = 0;
            Place(p, d);
            // Both alive as a living player's creation leaves it.
            for (CInstance* q : {p, partner}) {
                // Both players start ready, in the move state and with the first-step flag up. The
                // change to the die state and the lowered flag in the report are then the work of
                // the player's own step.
                Set(q, var::player_ready_to_fight, 1);
                Set(q, var::jump_in_door, 0);
                Set(q, var::state, game::row::PlayerMoveState);
                Set(q, var::die_first_frame, 1);
            }
            // Zero lives are what sets off the death; the partner keeps 3 and lives on.
            Set(p, var::player_lives, 0);
            // Both inputs are set as held so that "keys 0/0" in the report proves that the death
            // clears them.
            Set(p, var::key_fire, 1);
            Set(p, var::holding_trigger, 1);
            Set(partner, var::player_lives, 3);
            // A story player coming in without lives (versus play gives
            // every player the mode's lives).
            if (tc.tOn != 0) return;
            // The lives of number 2 have to be 0 before the player is made, because this player
            // must come into being dead, not die later.
            SetGlobal(var::p_lives, 0, 2);
            playertest::SpawnAsGenerator spawn;
            madeDead = spawn.Make(c, 2, 200, 150);
            if (CInstance* dead = InstanceHash::Find(int32_t(madeDead))) {
                Set(dead, var::player_ready_to_fight, 1);
                Set(dead, var::jump_in_door, 0);
                // Remembered right after creation. The report compares with it on each frame, so a
                // switch to a death picture would read "changed".
                firstSprite = Get(dead, var::sprite_index);
            }
        };
        run.afterStep = [&](int32_t frame, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            // Frames before the level is entered have no state worth noting, so the text begins at
            // the entry frame.
            if (frame < run.enterFrame || !p) return;
            std::string line = "frame " + N(frame) + ": state " + N(Get(p, var::state)) + " first " +
                               N(Get(p, var::die_first_frame)) + " keys " + N(Get(p, var::key_fire)) + "/" +
                               N(Get(p, var::holding_trigger)) + " sprite " +
                               (Get(p, var::sprite_index) == Get(p, var::die) ? "die" : "other") + " fires " +
                               N(double(gameharness::LiveInstances(kDieFire).size())) + " numbers " +
                               N(double(gameharness::LiveInstances(kHitpoints).size()));
            // Shown only when such a player exists, which is why the versus expectation lacks this
            // part.
            if (CInstance* dead = InstanceHash::Find(int32_t(madeDead)))
                line += " | made dead: state " + N(Get(dead, var::state)) + " first " +
                        N(Get(dead, var::die_first_frame)) + " fire " + N(Get(dead, var::player_die_fire)) +
                        " sprite " + (Get(dead, var::sprite_index) == firstSprite ? "kept" : "changed");
            seen += line + "\n";
            // The third frame from the entry hands over the whole text. Three frames are enough to
            // show that the fire and the number appear once and are not made again on later steps.
            if (frame == run.enterFrame + 2)
                run.harness.Report(seen + "die state runs: " + N(dieRuns[0]) + ", made dead " + N(dieRuns[2]));
        };
        const std::string report = run.Run(run.enterFrame + 3);
        // The fire stands on the side the player faces, two depth steps behind.
        std::string expected = "sound die 20 0 -1 in 3 fire " + N(2 * tc.xscale) + ",0 depth 2 speed 0.3 object " +
                               N(kDieFire) + "\n";
        // A death without damage shows no number, while the sound and the fire are expected in all
        // four cases.
        const std::string numbers = tc.hitpoints > 0 ? "1" : "0";
        const bool story = tc.tOn == 0;
        // The fixed frames 3 to 5 rest on the level being entered at frame 3; another entry frame
        // would need these bounds and the sound's "in 3" changed together.
        for (int32_t frame = 3; frame <= 5; ++frame)
            expected += "frame " + N(frame) + ": state 292 first 0 keys 0/0 sprite die fires 1 numbers " + numbers +
                        (story ? " | made dead: state 292 first 0 fire -1 sprite kept" : "") + "\n";
        // The die state runs on every step from the death on, for the player
        // made dead too.
        expected += "die state runs: 3, made dead " + std::string(story ? "3" : "0") + "\n";
        EXPECT_EQ(report, expected);
    }
}

// ---------------------------------------------------------------------------
// The death's drops and the items' answers, one death per case, in one run:
// player 0 dies, the player in slot 2 is its partner (its number 2, shown in
// list 1).

struct Hands {
    // Written to t_on and tournament. The mode matters to the versus cases, whose names tell the
    // values apart: 0 deathmatch, 2 drop_hearts, 3 skull_keeper.
    double tOn = 0, mode = 0;
    double hitpoints = 2;
    // False only unlinks the partner by setting player_coop to -1. The second player stays in the
    // level and keeps the items, which must then have no effect.
    bool partner = true;
    double partnerLives = 3;
    // These three belong to the dying player, number 0.
    double medal = 0, handcuffs = 0, token = 0;
    double coins = 0, collected = 0, keys = 0;
    // These three belong to the partner, number 2: the pouches collect what the dying player held,
    // and the ducks answer that player's death.
    double keyPouch = 0, coinPouch = 0, ducks = 0;
    double partnerCoins = 0, partnerCollected = 0, partnerKeys = 0;
    // The value of the log_locked cell for the iceberg entry. With 1 the unlock can be queued; the
    // case with 0 expects that 8 keys queue nothing.
    double logCell = 1;
    bool icebergQueued = false;
    int skull = 0;  // 1: a golden skull lies in the level; 2: and it made the kill; 3: the partner made it
};
struct HandsCase {
    const char* name;
    Hands h;
    std::deque<double> draws;
    // Leaves out the death sound, which the loop puts in front of each case. The marks {drift},
    // {dir2} and {duck} are filled in there too, since their values need the running game.
    std::string expected;  // calls and draws; then what was left; then the counts
};

// The pieces of a case's expectation.
inline std::string Icon(int list,
                        double sprite) { return "icon " + N(list) + " " + N(sprite) + " 0 " + N(kAt) + " 0; "; }
// Pairs the dying player's amount with the partner's, so "coins 0/5" means all five are with the
// partner. The last number is the place of the iceberg entry in the unlock list counted from 1, or
// 0 when it is absent.
inline std::string Counts(double coins, double collected, double keys, double partnerCoins, double partnerCollected,
                          double partnerKeys, int iceberg) {
    return "coins " + N(coins) + "/" + N(partnerCoins) + " collected " + N(collected) + "/" + N(partnerCollected) +
           " keys " + N(keys) + "/" + N(partnerKeys) + " iceberg " + N(iceberg);
}

TEST(PlayerDieState, ADeathDropsHeartsAndCoinsAndTheItemsOfBothPartnersAnswerIt) {
    // What the killing hit leaves to read (Death's defaults): 2 hit points,
    // knockback 6 fading 0.2 from -30 degrees, at 100,120.
    const Death death;
    const std::string number = "number 2 drift {drift} at 100,100 depth -1000; ";
    // Has no ending of its own: the medal case appends its word first, the drop_hearts case only
    // the separator, once for each of the 3 hit points.
    const std::string heart = "heart of P0 dir2 {dir2}";
    const std::string none = Counts(0, 0, 0, 0, 0, 0, 0);
    // The token drops two coins per hit point, as far as there are any: 9 coins at 2 hit points
    // leave 5, with four coins thrown by eight draws. The pouch comes after it: 5 coins at 1 hit
    // point lose 2, and the other 3 raise the partner from 2 to 5. For keys, 3 and 2 make 5 and
    // queue the iceberg, while 1 and 3 make 4 and don't. Two ducks double their three draws: 150,
    // 30 and 75 become 300, 60 and 150.
    std::vector<HandsCase> cases = {
        {"nothing held", {}, {}, "| " + number + "| " + none},
        {"no damage, every item", {.hitpoints = 0, .medal = 1, .handcuffs = 1, .token = 1, .coins = 5, .collected = 5,
                                   .keys = 2, .keyPouch = 1, .coinPouch = 1, .ducks = 1},
         {}, "| | " + Counts(5, 5, 2, 0, 0, 0, 0)},
        {"medal, the roll falls under 25", {.medal = 1}, {24},
         "irandom 99 -> 24; " + Icon(0,
                                     game::sprite::s_medal_of_honor_picture) + "| " + number + heart + " medal; | " + none},
        {"medal, the roll falls on 25", {.medal = 1}, {25}, "irandom 99 -> 25; | " + number + "| " + none},
        {"versus, drop_hearts, 3 hit points", {.tOn = 1, .mode = 2, .hitpoints = 3, .medal = 1, .handcuffs = 1},
         {},
         "| number 3 drift {drift} at 100,100 depth -1000; " + heart + "; " + heart + "; " + heart + "; | " + none},
        {"versus, deathmatch", {.tOn = 1, .mode = 0, .token = 1, .coins = 4}, {},
         "| " + number + "| " + Counts(4, 0, 0, 0, 0, 0, 0)},
        {"versus, skull_keeper, no skull", {.tOn = 1, .mode = 3}, {}, "| | " + none},
        {"versus, skull_keeper, killed by the skull", {.tOn = 1, .mode = 3, .skull = 2}, {},
         "| " + number + "| " + none},
        {"versus, skull_keeper, killed by the partner", {.tOn = 1, .mode = 3, .skull = 3}, {}, "| | " + none},
        {"versus, skull_keeper, skull lying", {.tOn = 1, .mode = 3, .skull = 1}, {}, "| | " + none},
        {"handcuffs, partner alive", {.handcuffs = 1}, {},
         "hit P2 2 6 0.2 -30 -1 -1 -1 -1; " + Icon(0, game::sprite::s_handcuffs_picture) + "| " + number + "| " + none},
        {"handcuffs, partner without lives", {.partnerLives = 0, .handcuffs = 1}, {}, "| " + number + "| " + none},
        {"no partner, every partner item", {.partner = false, .handcuffs = 1, .coins = 3, .keys = 3, .keyPouch = 1,
                                            .coinPouch = 1, .ducks = 2, .partnerKeys = 6},
         {}, "| " + number + "| " + Counts(3, 0, 3, 0, 0, 6, 0)},
        {"token, 3 coins, 2 hit points", {.token = 1, .coins = 3, .collected = 7}, {10, 20, 30, 40, 50, 60},
         "irandom 359 -> 10; irandom 359 -> 20; irandom 359 -> 30; irandom 359 -> 40; irandom 359 -> 50; "
         "irandom 359 -> 60; " + Icon(0, game::sprite::s_token_picture) + "| " + number +
             "coin 10/20 kick 1 spd 4; coin 30/40 kick 1 spd 4; coin 50/60 kick 1 spd 4; | " +
             Counts(0, 4, 0, 0, 0, 0, 0)},
        {"token, 9 coins, 2 hit points", {.token = 1, .coins = 9, .collected = 9}, {1, 2, 3, 4, 5, 6, 7, 8},
         "irandom 359 -> 1; irandom 359 -> 2; irandom 359 -> 3; irandom 359 -> 4; irandom 359 -> 5; irandom 359 -> 6; "
         "irandom 359 -> 7; irandom 359 -> 8; " + Icon(0, game::sprite::s_token_picture) + "| " + number +
             "coin 1/2 kick 1 spd 4; coin 3/4 kick 1 spd 4; coin 5/6 kick 1 spd 4; coin 7/8 kick 1 spd 4; | " +
             Counts(5, 5, 0, 0, 0, 0, 0)},
        {"token without coins", {.token = 1}, {}, "| " + number + "| " + none},
        {"token, then the coin pouch hands over the rest",
         {.hitpoints = 1, .token = 1, .coins = 5, .collected = 6, .coinPouch = 1, .partnerCoins = 2,
          .partnerCollected = 10},
         {90, 91, 92, 93},
         "irandom 359 -> 90; irandom 359 -> 91; irandom 359 -> 92; irandom 359 -> 93; " + Icon(0,
             game::sprite::s_token_picture) +
             Icon(1,
                  game::sprite::s_coin_pouch_picture) + "| number 1 drift {drift} at 100,100 depth -1000; coin 90/91 kick 1 spd 4; "
             "coin 92/93 kick 1 spd 4; | " + Counts(0, 1, 0, 5, 13, 0, 0)},
        {"coin pouch, no coins", {.coinPouch = 1, .partnerCoins = 2}, {},
         Icon(1, game::sprite::s_coin_pouch_picture) + "| " + number + "| " +
                                                                          Counts(0, 0, 0, 2, 0, 0, 0)},
        {"key pouch, 3 keys to 2 make 5", {.keys = 3, .keyPouch = 1, .partnerKeys = 2}, {},
         Icon(1, game::sprite::s_key_pouch_picture) + "| " + number + "| " + Counts(0, 0, 0, 0, 0, 5, 1)},
        {"key pouch, no keys, partner holds 5", {.keyPouch = 1, .partnerKeys = 5}, {},
         Icon(1, game::sprite::s_key_pouch_picture) + "| " + number + "| " + Counts(0, 0, 0, 0, 0, 5, 1)},
        {"key pouch, iceberg queued already", {.keys = 4, .keyPouch = 1, .partnerKeys = 4, .icebergQueued = true},
         {}, Icon(1, game::sprite::s_key_pouch_picture) + "| " + number + "| " + Counts(0, 0, 0, 0, 0, 8, 1)},
        {"key pouch, iceberg entry open", {.keys = 4, .keyPouch = 1, .partnerKeys = 4, .logCell = 0}, {},
         Icon(1, game::sprite::s_key_pouch_picture) + "| " + number + "| " + Counts(0, 0, 0, 0, 0, 8, 0)},
        {"key pouch, 4 keys after", {.keys = 1, .keyPouch = 1, .partnerKeys = 3}, {},
         Icon(1, game::sprite::s_key_pouch_picture) + "| " + number + "| " + Counts(0, 0, 0, 0, 0, 4, 0)},
        {"two rubber ducks", {.ducks = 2}, {150, 30, 75, 200},
         "irandom_range 100 200 -> 150; irandom_range 10 50 -> 30; irandom_range 50 100 -> 75; irandom 359 -> 200; "
         "loot 300 60 150 0 0 0 200 3.5 100 123 -1; {duck}| " + number + "| " + none},
    };
    playerstatestest::CaseRun run;
    // With slots 0 and 2 the partner's number 2 differs from its place 1 in the icon lists, so
    // code that mixes up the two indexes gives another text.
    run.level.slots = {0, 2};
    // Called once per harness, before the run. The watchers stay for all cases, and a second call
    // would write each entry twice.
    WatchCalls(run.harness);
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* partner = run.PlayerIn(2);
        // Without both players the output is this line instead of "done", which fails the final
        // comparison.
        if (!p || !partner) return run.Line("no players");
        g_record.names = {{p->id, "P0"}, {partner->id, "P2"}};
        // One list serves all cases and is cleared before each, so the handle stored in the global
        // stays the same throughout.
        const double unlocks = ListOf(c, var::unlock_now);
        const double grid = GetGlobal(var::log_locked);
        // Computed with the engine's own function and the same number format, so the comparison
        // doesn't hang on rounding in the test.
        const std::string drift =
            N(script::BuiltinReal(c, c, builtin::lengthdir_x, death.knockoff / 3, death.knockoffDir));
        // The hearts carry the knockback direction as ConvertDir360 returns it, not the raw -30.
        const std::string dir2 = N(script::ScriptReal(c, c, game::row::ConvertDir360, death.knockoffDir));
        for (const HandsCase& tc : cases) {
            const Hands& h = tc.h;
            // Leftovers go first: pickups and numbers, then items, then queued unlocks. Any of
            // them surviving would be counted for this case.
            Sweep(c);
            EmptyHands({0, 2});
            script::BuiltinReal(c, c, builtin::ds_list_clear, unlocks);
            if (h.icebergQueued) {
                script::Value r;
                // Puts the entry there before the death, so that the case shows it is not added a
                // second time.
                script::Builtin(c, c, r, builtin::ds_list_add, unlocks, "iceberg");
            }
            SetCell(grid, 3, 53, h.logCell);
            SetGlobal(var::t_on, h.tOn);
            SetGlobal(var::tournament, h.mode);
            Death d;
            d.hitpoints = h.hitpoints;
            // Has to come before the skull set-up, because it resets the killer to none.
            Place(p, d);
            // The story ids pick the icon list: the dying player's icons go to list 0, the
            // partner's to list 1.
            Set(p, var::story_id, 0);
            Set(partner, var::story_id, 1);
            Set(p, var::player_coop, h.partner ? partner->id : -1);
            Set(partner, var::player_lives, h.partnerLives);
            SetGlobal(var::inv_medal_of_honor, h.medal, 0);
            SetGlobal(var::artefact_handcuffs, h.handcuffs, 0);
            SetGlobal(var::artefact_token, h.token, 0);
            SetGlobal(var::inv_coins, h.coins, 0);
            SetGlobal(var::coins_collected, h.collected, 0);
            SetGlobal(var::inv_keys, h.keys, 0);
            // The last argument is the player number. Handing these to 0 instead would test the
            // dying player's own pouches.
            SetGlobal(var::inv_key_pouch, h.keyPouch, 2);
            SetGlobal(var::inv_coin_pouch, h.coinPouch, 2);
            SetGlobal(var::inv_rubber_duck, h.ducks, 2);
            SetGlobal(var::inv_coins, h.partnerCoins, 2);
            SetGlobal(var::coins_collected, h.partnerCollected, 2);
            SetGlobal(var::inv_keys, h.partnerKeys, 2);
            if (h.skull) {
                const double skull = script::BuiltinReal(c, c, builtin::instance_create_depth, 10, 10, 0, kGoldenSkull);
                // The skull's own code is not written yet: it lies free, carried by no one.
                script::SetOf(static_cast<int32_t>(skull), var::follow_id, -4);
                // The killer is stored as an instance id, either the skull's or the partner's.
                // Only the kill by the skull is expected to show the damage number in this mode.
                if (h.skull == 2) Set(p, var::hit_by_player, skull);
                if (h.skull == 3) Set(p, var::hit_by_player, partner->id);
            }
            std::string line = DieOnce(p, tc.draws);
            line += "| " + Left();
            // Read after the death and in the order Counts takes them. The search gives -1 when
            // nothing is found, so adding 1 turns "absent" into 0 and the first place into 1.
            line += "| " + Counts(GetGlobal(var::inv_coins, 0), GetGlobal(var::coins_collected, 0),
                                      GetGlobal(var::inv_keys, 0), GetGlobal(var::inv_coins, 2),
                                      GetGlobal(var::coins_collected, 2), GetGlobal(var::inv_keys, 2),
                                      int(script::BuiltinReal(c, c, builtin::ds_list_find_index, unlocks,
                                                              "iceberg") + 1));
            // Each queued key once: a second entry would sit at index 1.
            if (script::BuiltinReal(c, c, builtin::ds_list_size, unlocks) > 1) line += " twice";
            // Every death sounds the hero's death sound first.
            std::string expected = "sound " + N(Get(p, var::sound_die)) + " 20 0 -1; " + tc.expected;
            // The duck's icon depends on whether this death's loot made a pickup, because the
            // draws inside the loot row are the engine's and differ from run to run. The inner
            // loop ends because no inserted text contains its own mark.
            for (const auto& [key, value] :
                 {std::pair<std::string, std::string>{"{drift}", drift}, {"{dir2}", dir2},
                  {"{duck}", LootFell() ? Icon(1, game::sprite::s_rubber_duck_picture) : ""}})
                for (size_t at = expected.find(key); at != std::string::npos; at = expected.find(key))
                    expected.replace(at, key.size(), value);
            // Only a mismatch is written, and the loop goes on, so one run lists all failing
            // cases. An output of just "done" means that none failed.
            if (line != expected) run.Line(std::string(tc.name) + ":\n  got      " + line + "\n  expected " + expected);
        }
        Sweep(c);
        // Back to story play and a life for player 0, so the frames still to run don't continue
        // the last case.
        SetGlobal(var::t_on, 0);
        Set(p, var::player_lives, 1);
        run.Line("done");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "done\n");
}

// ---------------------------------------------------------------------------
// The partner's poop artefact: the partner (slot 2, number 2, list 1) loses
// every artefact with the death of player 0.

struct LossCase {
    const char* name;
    bool partner = true;
    double tOn = 0, hitpoints = 2;
    // poop, found and run go to the globals of those meanings for the partner and the run; change
    // is artefacts_weight_change. In the cases 1 goes with a filling gauge and run 2 with the
    // daily run.
    double poop = 1, found = 3, change = 1, run = 2;
    // Artefacts recorded in artefacts_singles_collected, which the loss gives back to the pool.
    std::vector<double> singles = {1003, 1010, 1020};
    std::vector<double> pool = {1010, 1050};
    std::string expected;
};

TEST(PlayerDieState, APartnerHoldingThePoopArtefactLosesEveryArtefactWithTheDeath) {
    // The partner's values before the death: gauge 7 2 0.5, its fill-up
    // timers 3 4 5 6 with sound 4321, 5 weight, speeds 9 8 7 from a base of
    // 1.5; one frozen mirror on the dying player with its counter at 4.
    const std::string kept = "| gauge 7 2 0.5 | 3 4 5 6 4321 | found 3 weight 5 | speeds 9 8 7 | daily 0 | "
                             "pool [1010 1050] singles [1003 1010 1020]";
    // The speeds are worked out anew from the base 1.5: twice it is 3, 0.4 times it is 0.6 and
    // 0.15 times it is 0.225.
    const std::string lost = "| found 0 weight 0 | speeds 3 0.6 0.225 | ";
    const std::string icon = "icon 1 2973 0 240 0; ";
    // Singles go to the end of the pool unless they are there already: 1003, 1010 and 1020 added
    // to [1010 1050] give [1010 1050 1003 1020], and the singles list ends empty. The filling
    // gauge has its sound stopped and its timers zeroed; the still one keeps 3 4 5 6 4321. The
    // later cases each take away one condition and expect nothing to change.
    const std::vector<LossCase> cases = {
        {.name = "a daily run, the gauge filling",
         .expected = "stop 4321; reset 2 2; " + icon + "| gauge 0 0 0.1 | 0 0 0 0 -1 " + lost +
                     "daily 1 | pool [1010 1050 1003 1020] singles []"},
        {.name = "an ordinary run, the gauge still", .change = 0, .run = 0,
         .expected = "reset 2 2; " + icon + "| gauge 0 0 0.1 | 3 4 5 6 4321 " + lost +
                     "daily 0 | pool [1010 1050 1003 1020] singles []"},
        {.name = "every single already in the pool", .change = 0, .run = 0, .singles = {1050, 1010},
         .expected = "reset 2 2; " + icon + "| gauge 0 0 0.1 | 3 4 5 6 4321 " + lost +
                     "daily 0 | pool [1010 1050] singles []"},
        {.name = "no singles", .change = 0, .run = 0, .singles = {}, .pool = {},
         .expected = "reset 2 2; " + icon + "| gauge 0 0 0.1 | 3 4 5 6 4321 " + lost + "daily 0 | pool [] singles []"},
        {.name = "poop, nothing found", .found = 0,
         .expected = "| gauge 7 2 0.5 | 3 4 5 6 4321 | found 0 weight 5 | speeds 9 8 7 | daily 0 | "
                     "pool [1010 1050] singles [1003 1010 1020]"},
        {.name = "no poop", .poop = 0, .expected = kept},
        {.name = "no partner", .partner = false, .expected = kept},
        {.name = "versus", .tOn = 1, .expected = kept},
        {.name = "no damage", .hitpoints = 0, .expected = kept},
    };
    playerstatestest::CaseRun run;
    run.level.slots = {0, 2};
    WatchCalls(run.harness);
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* partner = run.PlayerIn(2);
        if (!p || !partner) return run.Line("no players");
        g_record.names = {{p->id, "P0"}, {partner->id, "P2"}};
        const double pool = ListOf(c, var::artefacts_available);
        for (const LossCase& tc : cases) {
            EmptyHands({0, 2});
            SetGlobal(var::t_on, tc.tOn);
            SetGlobal(var::run, tc.run);
            Death d;
            d.hitpoints = tc.hitpoints;
            Place(p, d);
            Set(p, var::story_id, 0);
            Set(partner, var::story_id, 1);
            Set(p, var::player_coop, tc.partner ? partner->id : -1);
            // The artefacts belong to number 2, the mirror set further down to number 0. A mirror
            // on the partner would not show whether the dying player's own item still answers.
            SetGlobal(var::artefact_poop, tc.poop, 2);
            SetGlobal(var::artefacts_found, tc.found, 2);
            SetGlobal(var::artefacts_weight, 5, 2);
            SetGlobal(var::mp_player_speed, 1.5, 2);
            SetGlobal(var::inv_frozen_mirror, 1, 0);
            SetGlobal(var::inv_frozen_mirror_count, 4, 0);
            // The order here is the order of the printed text. The fourth entry is only an input:
            // the loop below prints a bar in its place.
            const std::pair<const VariableRefEntry*, double> gauge[] = {
                {&var::artefact_weight_old, 7}, {&var::artefact_w_level, 2}, {&var::artefact_w_left, 0.5},
                {&var::artefacts_weight_change, tc.change}, {&var::artefact_w_wait, 3}, {&var::aw_lerp_time, 4},
                {&var::aw_filler, 5}, {&var::aw_fill_timer, 6}, {&var::artefact_fillup_sound, 4321}};
            // These arrays lie on the controlling instance and are indexed by the icon list, 1 for
            // the partner, whereas daily_mp right after is indexed by the player number 2.
            for (const auto& [v, value] : gauge) Set(c, *v, value, 1);
            Set(c, var::daily_mp, 0, 2);
            // Both players get the same speeds, so a reset that hits the dying player as well is
            // noticed.
            for (CInstance* q : {p, partner}) {
                Set(q, var::player_speed, 9);
                Set(q, var::player_acc, 8);
                Set(q, var::player_deacc, 7);
            }
            script::BuiltinReal(c, c, builtin::ds_list_clear, pool);
            for (double v : tc.pool) script::BuiltinReal(c, c, builtin::ds_list_add, pool, v);
            // A fresh list per case, destroyed at its end. It is read again after the death
            // through this handle, so the state has to empty this list, not swap it for another.
            const double singles = script::BuiltinReal(c, c, builtin::ds_list_create);
            SetGlobal(var::artefacts_singles_collected, singles, 2);
            for (double v : tc.singles) script::BuiltinReal(c, c, builtin::ds_list_add, singles, v);
            // A second sound from the mirror shows in the log; a story death
            // with damage rolls it once (the roll 99 never fires it).
            const bool mirrorRolls = tc.tOn == 0 && tc.hitpoints > 0;
            // One roll is queued for all cases. Where the mirror doesn't roll, it stays in the
            // queue and shows as "draws left 1; ".
            std::string line = DieOnce(p, {99});
            line += "| gauge";
            for (size_t k = 0; k < std::size(gauge); ++k)
                line += (k == 3 ? " |" : "") + (k == 3 ? std::string() : " " + N(Get(c, *gauge[k].first, 1)));
            line += " | found " + N(GetGlobal(var::artefacts_found, 2)) + " weight " +
                    N(GetGlobal(var::artefacts_weight, 2)) + " | speeds " + N(Get(partner, var::player_speed)) + " " +
                    N(Get(partner, var::player_acc)) + " " + N(Get(partner, var::player_deacc)) + " | daily " +
                    N(Get(c, var::daily_mp, 2)) + " | pool " + ListText(c, pool) + " singles " + ListText(c, singles);
            if (Get(p, var::player_speed) != 9) line += " | the dying player's speed changed";
            std::string expected = "sound " + N(Get(p, var::sound_die)) + " 20 0 -1; " + tc.expected;
            // The mirror's roll comes after the loss, and its counter moves on.
            if (mirrorRolls) {
                const size_t at = expected.find("| gauge");
                expected.insert(at, "irandom 99 -> 99; ");
            } else {
                // DieOnce appends the leftover count after all calls, so it belongs right before
                // the gauge part.
                expected.insert(expected.find("| gauge"), "draws left 1; ");
            }
            const double counter = GetGlobal(var::inv_frozen_mirror_count, 0);
            // The counter goes from 4 to 5 on a quiet roll and stays at 4 when the state makes
            // none. It is written only when wrong, which keeps the expected texts short.
            if (counter != (mirrorRolls ? 5 : 4)) line += " | mirror counter " + N(counter);
            if (line != expected) run.Line(std::string(tc.name) + ":\n  got      " + line + "\n  expected " + expected);
            script::BuiltinReal(c, c, builtin::ds_list_destroy, singles);
        }
        SetGlobal(var::t_on, 0);
        SetGlobal(var::run, 0);
        Sweep(c);
        run.Line("done");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "done\n");
}

// ---------------------------------------------------------------------------
// The frozen mirror: its chance, its counter of deaths without effect, and
// what a firing does to the enemies.

struct MirrorCase {
    const char* name;
    // Each mirror adds 10 to the chance, which is compared with a roll from 0 to 99.
    double mirrors;
    double counter;          // inv_frozen_mirror_count before
    std::deque<double> draw;  // the roll, when one is made
    bool fires;
    // 0 after a firing, one more after a quiet roll, and unchanged without a mirror.
    double after;            // the counter after
};

TEST(PlayerDieState, TheFrozenMirrorFiresByItsChanceOrOnceItsCounterReachesTheThreshold) {
    // A roll fires when it is below ten times the mirrors: 19 does with two, 10 does not with one.
    // Otherwise the counter before this death must have reached 10 divided by the mirrors,
    // rounded: 3.33 gives 3, 2.5 gives 2 because a half goes to the even number, 1.67 gives 2 and
    // 1.43 gives 1. With ten mirrors even 99 is below 100.
    const MirrorCase cases[] = {
        {"no mirror", 0, 3, {}, false, 3},
        {"one mirror, the roll under 10", 1, 9, {9}, true, 0},
        {"one mirror, the roll on 10", 1, 9, {10}, false, 10},
        {"one mirror, ten quiet deaths behind", 1, 10, {99}, true, 0},
        {"two mirrors, the roll under 20", 2, 0, {19}, true, 0},
        {"two mirrors, five behind", 2, 5, {50}, true, 0},
        {"two mirrors, four behind", 2, 4, {50}, false, 5},
        {"three mirrors (threshold 3)", 3, 2, {99}, false, 3},
        {"three mirrors, three behind", 3, 3, {99}, true, 0},
        {"four mirrors (10/4 rounds to 2)", 4, 2, {99}, true, 0},
        {"four mirrors, one behind", 4, 1, {99}, false, 2},
        {"six mirrors (threshold 2)", 6, 1, {99}, false, 2},
        {"seven mirrors (threshold 1)", 7, 1, {99}, true, 0},
        {"seven mirrors, none behind", 7, 0, {99}, false, 1},
        {"ten mirrors, always", 10, 0, {99}, true, 0},
    };
    playerstatestest::CaseRun run;
    run.level.slots = {0};
    WatchCalls(run.harness);
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Line("no player");
        g_record.names = {{p->id, "P0"}};
        // Without a partner no partner item can answer, so the log holds nothing but the sound,
        // the roll and the firing.
        Set(p, var::player_coop, -1);
        Set(p, var::story_id, 0);
        const std::string sound = "sound " + N(Get(p, var::sound_die)) + " 20 0 -1; ";
        const std::string fired = "newsound 155 -14 -1; icon 0 2714 0 240 0; ";
        for (const MirrorCase& tc : cases) {
            EmptyHands({0});
            Place(p, Death{});
            // Set after EmptyHands, which zeroes both the mirrors and the counter.
            SetGlobal(var::inv_frozen_mirror, tc.mirrors, 0);
            SetGlobal(var::inv_frozen_mirror_count, tc.counter, 0);
            std::string line = DieOnce(p, tc.draw);
            line += "counter " + N(GetGlobal(var::inv_frozen_mirror_count, 0));
            std::string expected = sound;
            // Without a mirror no roll may be made. If one were, the empty queue would answer 0
            // and the extra entry would fail the case.
            if (!tc.draw.empty()) expected += "irandom 99 -> " + N(tc.draw.front()) + "; ";
            if (tc.fires) expected += fired;
            expected += "counter " + N(tc.after);
            if (line != expected) run.Line(std::string(tc.name) + ":\n  got      " + line + "\n  expected " + expected);
        }
        // One mirror, no lucky roll: ten deaths raise the counter, the
        // eleventh fires and starts it again.
        SetGlobal(var::inv_frozen_mirror, 1, 0);
        SetGlobal(var::inv_frozen_mirror_count, 0, 0);
        std::string line, expected;
        // The counter is not touched between these deaths, so each one starts from what the last
        // left. Before the eleventh it is 10, which reaches the threshold despite the roll of 99.
        for (int death = 1; death <= 12; ++death) {
            line += DieOnce(p, {99});
            line += "counter " + N(GetGlobal(var::inv_frozen_mirror_count, 0)) + "\n";
            // Expected counters run 1 to 10, then 0 for the eleventh death (11 - 11) and 1 for the
            // twelfth (12 - 11).
            expected += sound + "irandom 99 -> 99; " + (death == 11 ? fired : "") + "counter " +
                        N(death <= 10 ? death : death - 11) + "\n";
        }
        if (line != expected) run.Line("twelve deaths:\n" + line + "expected:\n" + expected);
        Sweep(c);
        run.Line("done");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "done\n");
}

// One enemy of the firing test. Its place in the table gives its label: E0 to E3 are walkers, S4
// to S7 static enemies.
struct Foe {
    bool isStatic;
    double lives, invincible, canTakeDamage;
    double x, y;
    bool touched;  // frozen (when it can take damage, or static) and hit
};

TEST(PlayerDieState, AFiringFrozenMirrorFreezesAndHitsEveryLivingEnemyThatIsNotInvincible) {
    // Covers each reason to be passed over, for both kinds: no lives (E2, S5) and invincible (E3,
    // S6). E1 and S4 can't take damage: both are still hit, but only the static one is frozen.
    const Foe foes[] = {
        {false, 3, 0, 1, 40, 60, true},   {false, 3, 0, 0, 180, 200, true}, {false, 0, 0, 1, 60, 60, false},
        {false, 2, 1, 1, 150, 90, false}, {true, 2, 0, 0, 130, 40, true},   {true, 0, 0, 1, 20, 160, false},
        {true, 4, 1, 1, 200, 120, false}, {true, 1, 0, 1, 100, 20, true},
    };
    playerstatestest::CaseRun run;
    run.level.slots = {0};
    WatchCalls(run.harness);
    run.cases = [&](CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Line("no player");
        g_record.names = {{p->id, "P0"}};
        Set(p, var::player_coop, -1);
        Set(p, var::story_id, 0);
        EmptyHands({0});
        const Death death;
        // Filled in table order, so made[k] belongs to foes[k] when the freeze times are read
        // back.
        std::vector<CInstance*> made;
        for (size_t k = 0; k < std::size(foes); ++k) {
            const Foe& f = foes[k];
            const double id = f.isStatic
                                  ? script::BuiltinReal(c, c, builtin::instance_create_depth, f.x, f.y, 0, kEnemyStatic)
                                  : enemytest::Make(c, 0, f.x, f.y);
            CInstance* e = enemytest::Find(id);
            if (!e) return run.Line("no enemy " + N(double(k)));
            if (!f.isStatic) enemytest::HoldStill(e);
            // Position and values are written after creation so that the table's numbers hold
            // whatever the creation code set. The expected hit directions are computed from these
            // positions.
            Set(e, var::x, f.x);
            Set(e, var::y, f.y);
            Set(e, var::enemy_lives, f.lives);
            Set(e, var::invincible, f.invincible);
            Set(e, var::can_take_damage, f.canTakeDamage);
            // Starting from 0 makes the 180 after the firing, three seconds at 60 steps, stand out
            // from enemies left alone.
            Set(e, var::freeze_time, 0);
            g_record.names.push_back({id, (f.isStatic ? "S" : "E") + N(double(k))});
            made.push_back(e);
        }
        Place(p, death);
        SetGlobal(var::inv_frozen_mirror, 1, 0);
        SetGlobal(var::inv_frozen_mirror_count, 0, 0);
        // A single mirror fires on rolls below 10, so 5 is enough without help from the counter.
        std::string line = DieOnce(p, {5});
        for (size_t k = 0; k < made.size(); ++k) line += N(Get(made[k], var::freeze_time)) + " ";
        // Walkers first, then the static enemies, each kind as a `with`
        // visits it (the newest first); each hit names the direction from the
        // enemy to the dead player.
        std::string expected = "sound " + N(Get(p, var::sound_die)) + " 20 0 -1; irandom 99 -> 5; ";
        for (bool statics : {false, true})
            for (size_t k = std::size(foes); k-- > 0;) {
                const Foe& f = foes[k];
                if (f.isStatic != statics || !f.touched) continue;
                // Measured from the enemy to the dead player with the engine's angles, where y
                // grows downwards: S7 at 100,20 lies straight above the player at 100,120 and
                // gives 270.
                const std::string dir =
                    N(script::BuiltinReal(c, c, builtin::point_direction, f.x, f.y, death.x, death.y));
                // The two kinds are hit by different rows with different fixed arguments, so each
                // has its own text around the direction.
                expected += (f.isStatic ? "hitstatic S" : "hitenemy E") + N(double(k)) +
                            (f.isStatic ? " 0 1 " + dir + " 0 -1; " : " 0 0 0.1 " + dir + " 0 -1; ");
            }
        expected += "newsound 155 -14 -1; icon 0 2714 0 240 0; ";
        // The freeze times follow in table order, not in the order of the hits, because the loop
        // above reads them from made.
        for (const Foe& f : foes)
            expected += std::string(f.touched && (f.isStatic || f.canTakeDamage == 1) ? "180 " : "0 ");
        if (line != expected) run.Line("got      " + line + "\nexpected " + expected);
        // Each enemy destroys itself as the calling instance. This comes after the texts are
        // built, since the freeze times are read from the live instances.
        for (CInstance* e : made) script::BuiltinReal(e, e, builtin::instance_destroy);
        run.Line("done");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "done\n");
}

}  // namespace player_states_die
