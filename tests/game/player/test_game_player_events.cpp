// The player object: its events, what its Destroy keeps for the next level,
// and its nine alarms, on the players a real level's spawning made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/GameMediaRefs.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace player_events {

using controllerstep::Call;
using controllerstep::Num;
using playertest::kPlayer;
namespace var = game::var;

constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kDuplicateEnemy = game::object::o_duplicate_enemy;
constexpr int32_t kDuplicateGlow = game::object::o_duplicate_enemy_glow;
constexpr int32_t kDuplicatePart = game::object::o_duplicate_enemy_part;
constexpr int32_t kFreeEnemies = game::object::o_free_enemies;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kPocketGhost = game::object::o_artefact_pocket_ghost;
// GameMaker's event type number for alarms. FireAlarm passes it to event_perform together with the
// alarm's index.
constexpr double kAlarmEvent = 2;

using gentest::DestroyAll;
using gentest::Live;

// Instance ids start at 100000, so the bound turns away -1, -4 and small indices before the
// lookup. An id that is large enough but whose instance is gone fails the second half.
bool Exists(double id) { return id >= 100000 && InstanceHash::Find(int32_t(id)) != nullptr; }

// The slots that take part get a hero; the others none.
gentest::LevelSpec LevelWith(std::vector<int32_t> slots, double location = 0) {
    gentest::LevelSpec s = gentest::Spec(17, 1, 0, 1, location);
    // The player count follows from the slot list, so the two can't disagree: {0, 2} gives 2
    // players.
    s.players = double(slots.size());
    // The list is captured by value because the spec, and with it this lambda, outlives the call
    // that made it.
    s.setUp = [slots] {
        // All four slots are emptied before the wanted ones are filled, so a hero chosen by an
        // earlier build doesn't take part again. For {0, 2} the skins end as 0, -1, 0, -1.
        for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::set_player_skin, -1, k);
        for (int32_t k : slots) script::SetGlobal(var::set_player_skin, 0, k);
    };
    return s;
}

// The real players of a freshly built level, by slot (null for an empty
// slot), with what these tests read of their creation: their number and the
// nine counted delta alarms, all off.
std::vector<CInstance*> BuildPlayers(CInstance* controller, const gentest::LevelSpec& spec) {
    // Clears the list to -4, GameMaker's "noone", before building. Otherwise a slot the new level
    // leaves empty could still show the id from an earlier level.
    for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::players_list, -4, k);
    std::vector<CInstance*> bySlot(4, nullptr);
    // A failed build still returns four entries, all null, so callers may index any slot from 0 to
    // 3 and need only test the pointer.
    if (!gentest::Build(controller, spec)) return bySlot;
    for (int32_t k = 0; k < 4; ++k) {
        const double id = script::GetGlobal(var::players_list, k);
        CInstance* p = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
        // An id can be absent, stale or belong to another kind of object; in each case the slot
        // stays null and none of the variables below are written.
        if (!p || p->objectIndex != kPlayer) continue;
        // The number is the player's index into the per-slot global arrays. Neutral and the cases
        // read it back to decide which entry to set, so it must equal the slot.
        script::Set(p, var::player_number, k);
        script::Set(p, var::delta_alarms, 9);
        // A delta alarm of 0 is off. Clearing all nine means that whatever later stands in one was
        // put there by a test or by an alarm's own script.
        for (int32_t i = 0; i < 9; ++i) script::Set(p, var::delta_alarm, 0, i);
        bySlot[size_t(k)] = p;
    }
    return bySlot;
}

// The instance a player keeps under `v`: its own when it has a live one,
// else a new one of `object`.
CInstance* Kept(CInstance* p, const VariableRefEntry& v, int32_t object) {
    // Neutral runs before every case, so reusing a live instance keeps guns and crosshairs from
    // piling up. Only when the stored id no longer finds one is a new instance made at 0,0.
    const double id = script::Get(p, v);
    if (Exists(id)) return InstanceHash::Find(int32_t(id));
    const double made = Call(p, "instance_create_depth", {0, 0, 0, double(object)});
    // Storing the new id on the player lets the next call find the same instance, and lets
    // GunAndCrosshair look at the one the alarm works on. The result may still be null, which
    // Neutral checks for.
    script::Set(p, v, made);
    return InstanceHash::Find(int32_t(made));
}

// ---------------------------------------------------------------------------
// Calls of other subsystems' rows, as the alarms make them

struct CallLog {
    // The watchers stay installed for the whole run, so this switch limits the log to the calls
    // made while an alarm is being fired; building and preparing a case leave no lines.
    bool on = false;
    double me = -1;  // the player under test: its id reads "me"
    std::vector<std::string> lines;
};
CallLog g_calls;

// A number as the log shows it: the player's id as "me", a direction
// (argument `dirArg`) as "dir" when it is a whole number from 0 to 359.
std::string Arg(double v, bool direction) {
    // The direction differs from draw to draw, so the log checks its range and wholeness and
    // prints one fixed word. A value such as 12.5 or 360 reads "bad-dir" with its number and fails
    // the comparison.
    if (direction) return v >= 0 && v <= 359 && v == std::floor(v) ? "dir" : "bad-dir " + Num(v);
    // The bound matters while no player is set: me is then -1, and a plain argument of -1 would
    // otherwise read as "me".
    if (g_calls.me >= 100000 && v == g_calls.me) return "me";
    // Ids change with everything created before them, so they can't stand in an expected text. An
    // enemy shows its first_gen instead, which tells a copy (0) from an original (1); everything
    // else of this size reads "instance".
    if (v >= 100000) {
        CInstance* i = InstanceHash::Find(int32_t(v));
        if (i && i->objectIndex == kEnemy) return "enemy(first_gen " + Num(script::Get(i, var::first_gen)) + ")";
        return "instance";
    }
    return Num(v);
}

// Logs each call of a script row as its name followed by its arguments. dirArg is the zero-based
// position of the argument to treat as a direction, and -1 matches none. An argument that is null
// or not a number is written as "?".
void Watch(gameharness::GameHarness& harness, int32_t row, const char* name, int dirArg) {
    // Only the pointer to the name is captured, so it must outlive the harness; the string
    // literals passed by WatchCalls do.
    harness.WatchScript(row, [name, dirArg](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!g_calls.on) return;
        std::string line = name;
        for (int i = 0; i < argc; ++i)
            line += " " + (args[i] && script::IsNumber(*args[i]) ? Arg(ScriptValue_ToReal(*args[i]), i == dirArg)
                                                                  : std::string("?"));
        g_calls.lines.push_back(line);
    });
}

void WatchCalls(gameharness::GameHarness& harness) {
    Watch(harness, game::row::PlayNewSound, "sound", -1);
    // Both hit scripts take their direction as the fifth argument, hence 4. In "hit_player me 2 0
    // 0.1 dir" the words after the name are arguments 0 to 4.
    Watch(harness, game::row::HitPlayer, "hit_player", 4);
    Watch(harness, game::row::HitEnemy, "hit_enemy", 4);
    Watch(harness, game::row::SendToItemsEffect, "notice", -1);
}

// Joins the logged lines in the order the calls were made, so the expected texts fix the order as
// well as the content. The log isn't emptied here; each test clears it before firing.
std::string Calls() {
    std::string out;
    for (const std::string& l : g_calls.lines) out += (out.empty() ? "" : "; ") + l;
    return out.empty() ? "no calls" : out;
}

// Performs the alarm event at once, without the countdown. The matching delta_alarm entry is
// neither read nor cleared here, so a test that looks at it afterwards has to start it from 0.
void FireAlarm(CInstance* p, int32_t alarm) { Call(p, "event_perform", {kAlarmEvent, double(alarm)}); }

// ---------------------------------------------------------------------------
// The alarms, case by case

struct AlarmCase {
    // One firing of one alarm. setUp runs after Neutral and changes only what the case is about,
    // look reads the player and the world once the alarm has run, and the text it returns must
    // equal expected exactly.
    const char* name;
    int32_t alarm;
    std::function<void(CInstance* p)> setUp;
    std::function<std::string(CInstance* p)> look;
    const char* expected;
};

// What every case starts from: a living player in the move state with a
// hidden gun and crosshair, no artefacts, a story run on an area level.
void Neutral(CInstance* p) {
    using script::Set;
    using script::SetGlobal;
    // Every value a case may change is set again here, because all cases share one player and run
    // one after another. A new case that touches something else has to add its reset here, or it
    // will leak into the cases after it.
    Set(p, var::state, game::row::PlayerMoveState);
    Set(p, var::player_lives, 3);
    Set(p, var::player_lives_max, 3);
    Set(p, var::skin, 0);
    Set(p, var::story_id, 0);
    // Alarm 4 chooses its branch by this frame, and frame 2 is the one in which it does nothing.
    // Landing cases set 3 themselves.
    Set(p, var::image_index, 2);
    Set(p, var::jump_speed, 0);
    // The position differs from the gun's 0,0 below, so a landing that brings the gun to the
    // player shows: the cases expect it at 203,153, which is 3 to the right and 3 down.
    Set(p, var::x, 200);
    Set(p, var::y, 150);
    // These are flags and values the alarms set. Starting them at 0 makes a 1 in the result the
    // alarm's own work; cases that expect a 0 set the value to something else first.
    for (const VariableRefEntry* v :
         {&var::hitpoint_frame, &var::hitpoint_size, &var::hit_first_frame, &var::run_dust, &var::ability_available,
          &var::ab_ready, &var::ab_icon_alpha, &var::ab_icon_scale, &var::ab_icon_scale_spd, &var::teleport_appear,
          &var::player_ready_to_fight, &var::invincible, &var::player_blink, &var::player_set_blink})
        Set(p, *v, 0);
    // Differs from the 1 that alarm 7 must leave, so a firing that forgets the fire rate is seen.
    Set(p, var::ability_shoot_fast, 0.5);
    Set(p, var::ability_object, -1);
    for (int32_t i = 0; i < 9; ++i) Set(p, var::delta_alarm, 0, i);
    // Both instances are made visible by some alarms and left alone by others. Hiding them here,
    // and putting the gun at 0,0, lets the look tell the two outcomes apart.
    CInstance* gun = Kept(p, var::player_gun, game::object::o_gun);
    CInstance* crosshair = Kept(p, var::crosshair, game::object::o_crosshair_red);
    if (gun) {
        Set(gun, var::visible, 0);
        Set(gun, var::x, 0);
        Set(gun, var::y, 0);
    }
    if (crosshair) Set(crosshair, var::visible, 0);
    // The artefact counts are arrays with one entry per player, so only this player's entry is
    // cleared and the cases must write to the same index.
    const int32_t n = int32_t(script::Get(p, var::player_number));
    for (const VariableRefEntry* v : {&var::artefact_bait, &var::artefact_anomaly, &var::artefact_pocket_ghost,
                                      &var::artefact_paranoia})
        SetGlobal(*v, 0, n);
    for (const VariableRefEntry* v :
         {&var::t_on, &var::free_enemies, &var::level_location, &var::run, &var::challenge, &var::inv_cloak})
        SetGlobal(*v, 0);
    SetGlobal(var::players, 1);
    // The release object, the ghosts and the gun views are counted after firing, so those left by
    // the previous case have to go first. Gun views matter twice: as the ability object and as the
    // anomaly's label.
    DestroyAll(kFreeEnemies);
    DestroyAll(kPocketGhost);
    DestroyAll(kGunView);
}

std::string Vars(CInstance* p, std::initializer_list<const VariableRefEntry*> vars) {
    std::string out;
    for (const VariableRefEntry* v : vars) out += (out.empty() ? "" : " ") + Num(script::Get(p, *v));
    return out;
}

std::string GunAndCrosshair(CInstance* p) {
    // The gun and crosshair are read through the ids the player holds, so the text describes its
    // own pair and not others in the room.
    const double gun = script::Get(p, var::player_gun), crosshair = script::Get(p, var::crosshair);
    return "gun " + Num(script::GetOf(int32_t(gun), var::visible)) + " at " + Num(script::GetOf(int32_t(gun), var::x)) +
           "," + Num(script::GetOf(int32_t(gun), var::y)) + " crosshair " +
           Num(script::GetOf(int32_t(crosshair), var::visible));
}

// The landing's own part and the enemies' release.
std::string Landing(CInstance* p) {
    // free_enemies and the object count are shown together because they tell the ways of release
    // apart: on an area level 0 and 1, on a boss level 1 and 1, in the shop 1 and 0.
    return GunAndCrosshair(p) + "; ready " + Vars(p, {&var::player_ready_to_fight}) + " invincible " +
           Vars(p, {&var::invincible}) + "; free_enemies " + Num(script::GetGlobal(var::free_enemies)) + " objects " +
           std::to_string(Live(kFreeEnemies).size());
}

// The pocket ghosts: how many, how many come in on an edge of the room, at
// depth -600, following the player.
std::string Ghosts(CInstance* p) {
    // Three separate counts rather than one verdict, so a failing case shows which property broke.
    // Positions are drawn by the game; only their being on the border is checked.
    int32_t onEdge = 0, following = 0, atDepth = 0;
    const std::vector<CInstance*> ghosts = Live(kPocketGhost);
    for (CInstance* g : ghosts) {
        const double x = g->x, y = g->y;
        // An edge position needs whole coordinates, one of them on the border of the 544 by 334
        // area and the other within it. So 0,120 and 300,334 count, while 0,400 and 10,10 don't; a
        // corner satisfies both tests but is counted once.
        const bool whole = x == std::floor(x) && y == std::floor(y);
        const bool topOrBottom = (y == 0 || y == 334) && x >= 0 && x <= 544;
        const bool leftOrRight = (x == 0 || x == 544) && y >= 0 && y <= 334;
        if (whole && (topOrBottom || leftOrRight)) ++onEdge;
        if (script::Get(g, var::follow) == double(p->id)) ++following;
        if (g->depth == -600) ++atDepth;
    }
    return "ghosts " + std::to_string(ghosts.size()) + " on an edge " + std::to_string(onEdge) + " following " +
           std::to_string(following) + " at -600 " + std::to_string(atDepth);
}

std::string AbilityReady(CInstance* p) {
    // The five values come first and the logged calls after them, so each bait case also checks
    // that the ability became ready whether or not the hit was made.
    return Vars(p, {&var::ability_available, &var::ab_ready, &var::ab_icon_alpha, &var::ab_icon_scale,
                    &var::ab_icon_scale_spd}) +
           "; " + Calls();
}

TEST(PlayerAlarms, EachAlarmClosesItsEpisode) {
    using script::Set;
    using script::SetGlobal;
    // The cases run in this order on one player. Where two differ in a single setting, that
    // setting is what the branch depends on: the die state against the hit state, t_on for the
    // chirp, level_location and free_enemies for the release.
    const AlarmCase cases[] = {
        {"hit state ends", 0, [](CInstance* p) { Set(p, var::state, game::row::PlayerHitState); Set(p, var::hitpoint_frame, 4); },
         [](CInstance* p) {
             return GunAndCrosshair(p) + "; " + Vars(p, {&var::state, &var::hitpoint_frame, &var::hitpoint_size,
                                                         &var::hit_first_frame});
         },
         "gun 1 at 0,0 crosshair 0; 289 0 1 1"},
        {"the die state keeps running", 0,
         [](CInstance* p) { Set(p, var::state, game::row::PlayerDieState); Set(p, var::hitpoint_frame, 4); },
         [](CInstance* p) {
             // The die state must come through untouched: state and hitpoint_frame keep what the
             // set-up gave them (the 4 included), and the gun stays hidden, while the same alarm
             // in the hit state resets the frame and shows the gun.
             return GunAndCrosshair(p) + "; " + Vars(p, {&var::state, &var::hitpoint_frame, &var::hitpoint_size,
                                                         &var::hit_first_frame});
         },
         "gun 0 at 0,0 crosshair 0; 292 4 0 0"},
        {"run dust again", 1, [](CInstance*) {}, [](CInstance* p) { return Vars(p, {&var::run_dust}); }, "1"},
        {"ability ready with its chirp", 2, [](CInstance*) {}, AbilityReady, "1 1 1 1 0.1; sound 154 -20 -1"},
        {"ability ready in a tournament, silently", 2, [](CInstance*) { SetGlobal(var::t_on, 1); }, AbilityReady,
         "1 1 1 1 0.1; no calls"},
        {"bait hurts a hero with hit points to spare", 2,
         [](CInstance* p) {
             // The bait count 2 returns as the second argument of hit_player, and story_id 1 as
             // the first argument of the notice. The bluebird case, with count 1 and story_id 0,
             // shows the other values in the same places.
             SetGlobal(var::artefact_bait, 2, int32_t(script::Get(p, var::player_number)));
             Set(p, var::story_id, 1);
         },
         AbilityReady,
         "1 1 1 1 0.1; sound 154 -20 -1; hit_player me 2 0 0.1 dir me -1 -1 -1; notice 1 2842 0 240 0"},
        {"bait spares a hero's last hit point", 2,
         [](CInstance* p) {
             // With one hit point left the ability still becomes ready and chirps, but neither the
             // hit nor the notice follows, even at a bait count of 2.
             SetGlobal(var::artefact_bait, 2, int32_t(script::Get(p, var::player_number)));
             Set(p, var::player_lives, 1);
         },
         AbilityReady, "1 1 1 1 0.1; sound 154 -20 -1"},
        {"bait on the bluebird looks at its maximum", 2,
         [](CInstance* p) {
             // Skin 2 is decided by player_lives_max instead of player_lives: lives 1 would spare
             // another hero, yet the maximum of 2 lets the hit through.
             SetGlobal(var::artefact_bait, 1, int32_t(script::Get(p, var::player_number)));
             Set(p, var::skin, 2); Set(p, var::player_lives, 1); Set(p, var::player_lives_max, 2);
         },
         AbilityReady,
         "1 1 1 1 0.1; sound 154 -20 -1; hit_player me 1 0 0.1 dir me -1 -1 -1; notice 0 2842 0 240 0"},
        {"bait spares a bluebird of one hit point at most", 2,
         [](CInstance* p) {
             // The reverse of the case before: lives 3 would allow the hit, but a maximum of 1
             // prevents it. Together the two rule out a test of the wrong variable.
             SetGlobal(var::artefact_bait, 1, int32_t(script::Get(p, var::player_number)));
             Set(p, var::skin, 2); Set(p, var::player_lives, 3); Set(p, var::player_lives_max, 1);
         },
         AbilityReady, "1 1 1 1 0.1; sound 154 -20 -1"},
        {"end teleport asked for", 3, [](CInstance*) {}, [](CInstance* p) { return Vars(p, {&var::teleport_appear}); },
         "1"},
        {"entry frame 0 to 1, a quarter second more", 4, [](CInstance* p) { Set(p, var::image_index, 0); },
         [](CInstance* p) {
             // The alarm re-arms itself for the next entry frame; a quarter second is 15 at 60
             // frames a second. jump_speed must still be 0 at this point.
             return Vars(p, {&var::image_index, &var::jump_speed}) + " alarm " + Num(script::Get(p, var::delta_alarm, 4));
         },
         "1 0 alarm 15"},
        {"entry frame 1 to 2, the jump starts", 4, [](CInstance* p) { Set(p, var::image_index, 1); },
         [](CInstance* p) {
             // This step starts the jump and leaves the alarm off, so the entry goes no further by
             // this alarm alone.
             return Vars(p, {&var::image_index, &var::jump_speed}) + " alarm " + Num(script::Get(p, var::delta_alarm, 4));
         },
         "2 0.1 alarm 0"},
        {"entry frame 2 waits for the landing", 4, [](CInstance* p) { Set(p, var::image_index, 2); },
         [](CInstance* p) {
             // Nothing may change in frame 2: the text includes the landing's effects to show that
             // the gun, the readiness and the release all wait.
             return Vars(p, {&var::image_index, &var::jump_speed}) + " alarm " + Num(script::Get(p, var::delta_alarm, 4)) +
                    "; " + Landing(p);
         },
         "2 0 alarm 0; gun 0 at 0,0 crosshair 0; ready 0 invincible 0; free_enemies 0 objects 0"},
        {"landing on an area level makes the enemies' release", 4,
         [](CInstance* p) { Set(p, var::image_index, 3); Set(p, var::invincible, 1); }, Landing,
         "gun 1 at 203,153 crosshair 1; ready 1 invincible 0; free_enemies 0 objects 1"},
        {"landing on a boss level releases them too", 4,
         [](CInstance* p) { Set(p, var::image_index, 3); SetGlobal(var::level_location, 1); }, Landing,
         "gun 1 at 203,153 crosshair 1; ready 1 invincible 0; free_enemies 1 objects 1"},
        {"landing in the shop frees at once", 4,
         [](CInstance* p) { Set(p, var::image_index, 3); SetGlobal(var::level_location, 2); }, Landing,
         "gun 1 at 203,153 crosshair 1; ready 1 invincible 0; free_enemies 1 objects 0"},
        {"a second landing after the release", 4,
         [](CInstance* p) { Set(p, var::image_index, 3); SetGlobal(var::free_enemies, 1); }, Landing,
         "gun 1 at 203,153 crosshair 1; ready 1 invincible 0; free_enemies 1 objects 0"},
        {"a release already under way is not doubled", 4,
         [](CInstance* p) {
             Set(p, var::image_index, 3);
             // Puts a release object in the room before the landing. The count must stay 1; a
             // landing that ignored it would show 2.
             Call(p, "instance_create_depth", {10, 10, 0, double(kFreeEnemies)});
         },
         Landing, "gun 1 at 203,153 crosshair 1; ready 1 invincible 0; free_enemies 0 objects 1"},
        {"pocket ghosts come in from the edges", 4,
         [](CInstance* p) {
             Set(p, var::image_index, 3);
             SetGlobal(var::artefact_pocket_ghost, 5, int32_t(script::Get(p, var::player_number)));
         },
         Ghosts, "ghosts 5 on an edge 5 following 5 at -600 5"},
        {"a part ghost counts for nothing", 4,
         [](CInstance* p) {
             // The fraction is dropped, not rounded: 1.7 gives one ghost, where rounding would
             // give two.
             Set(p, var::image_index, 3);
             SetGlobal(var::artefact_pocket_ghost, 1.7, int32_t(script::Get(p, var::player_number)));
         },
         Ghosts, "ghosts 1 on an edge 1 following 1 at -600 1"},
        {"no pocket ghosts in the shop", 4,
         [](CInstance* p) {
             // The shop's location 2 holds the ghosts back although the player owns two; the next
             // case does the same through player_lives 0.
             Set(p, var::image_index, 3); SetGlobal(var::level_location, 2);
             SetGlobal(var::artefact_pocket_ghost, 2, int32_t(script::Get(p, var::player_number)));
         },
         Ghosts, "ghosts 0 on an edge 0 following 0 at -600 0"},
        {"no pocket ghosts for a player without hit points", 4,
         [](CInstance* p) {
             Set(p, var::image_index, 3); Set(p, var::player_lives, 0);
             SetGlobal(var::artefact_pocket_ghost, 2, int32_t(script::Get(p, var::player_number)));
         },
         Ghosts, "ghosts 0 on an edge 0 following 0 at -600 0"},
        {"the third challenge brings three ghosts without the artefact", 4,
         [](CInstance* p) { Set(p, var::image_index, 3); SetGlobal(var::run, 3); SetGlobal(var::challenge, 3); },
         Ghosts, "ghosts 3 on an edge 3 following 3 at -600 3"},
        {"invincibility ends", 5, [](CInstance* p) { Set(p, var::invincible, 1); Set(p, var::player_blink, 1); },
         [](CInstance* p) { return Vars(p, {&var::invincible, &var::player_blink}); }, "0 0"},
        {"blink", 6, [](CInstance*) {}, [](CInstance* p) { return Vars(p, {&var::player_set_blink}); }, "1"},
        {"the ability object goes", 7,
         [](CInstance* p) { Set(p, var::ability_object, Call(p, "instance_create_depth", {0, 0, 0, double(kGunView)})); },
         [](CInstance* p) {
             // A gun view serves as the ability object here. Neutral has removed all others, so
             // "left 0" means the alarm destroyed this one, and -1 that the player no longer
             // refers to it.
             return Vars(p, {&var::ability_shoot_fast, &var::ability_object}) + " left " +
                    std::to_string(Live(kGunView).size());
         },
         "1 -1 left 0"},
        {"no ability object: the fire rate only", 7, [](CInstance*) {},
         [](CInstance* p) {
             // With ability_object at -1 there is nothing to destroy, and the alarm must still
             // raise the fire rate from 0.5 to 1.
             return Vars(p, {&var::ability_shoot_fast, &var::ability_object}) + " left " +
                    std::to_string(Live(kGunView).size());
         },
         "1 -1 left 0"},
    };
    gentest::GeneratorRun run;
    WatchCalls(run.harness);
    run.body = [&](CInstance* c) {
        // Slot 1 rather than 0, so a script that read entry 0 of a per-player array instead of the
        // player's own would miss the artefacts the cases set.
        std::vector<CInstance*> players = BuildPlayers(c, LevelWith({1}));
        CInstance* p = players[1];
        if (!p) return run.Report("no player in slot 1");
        g_calls.me = double(p->id);
        for (const AlarmCase& tc : cases) {
            // The order is fixed: Neutral first because it overwrites what a set-up writes, then
            // the case's set-up, then an emptied log, and only then the firing.
            Neutral(p);
            tc.setUp(p);
            g_calls.lines.clear();
            g_calls.on = true;
            FireAlarm(p, tc.alarm);
            g_calls.on = false;
            // Looks before the next round, since Neutral destroys the very objects being counted.
            // The logged lines are still there, as switching the log off doesn't clear it.
            const std::string seen = tc.look(p);
            if (seen != tc.expected) run.Report(std::string(tc.name) + ": " + seen);
        }
        run.Report("done");
    };
    // Only mismatches are reported, so "done" alone means that every case ran and matched. An
    // early return leaves it out and fails too.
    EXPECT_EQ(run.Go(), "done\n");
}

// The anomaly artefact: one of three penalties drawn at each landing,
// applied once per whole count and bounded below for speed and damage, with
// its label over the player and the notice.
TEST(PlayerAlarms, TheAnomalyPenaltyMatchesItsLabel) {
    struct AnomalyCase {
        const char* name;
        // count is the artefact's count, players the number of players, which moves the label;
        // damage and speed are the multipliers held before the landing. Reload starts at 1 in
        // every case.
        double count, players, lives, damage, speed;
        // per label: the multipliers (damage, reload, speed) and the player's speeds after the landing
        std::map<double, std::string> expected;
    };
    // Each damage or speed penalty multiplies by 0.85 and each reload penalty by 1.2: twice gives
    // 0.7225 and 1.44. Speed also scales the body's three values, so 2 becomes 1.445. In the
    // second case 0.055 goes to 0.04675 and 0.11 to 0.0935, and the second round is skipped, not
    // cut to the floor; the body then shrinks once, to 1.7. Key 0 stands for a landing without a
    // label.
    const AnomalyCase cases[] = {
        {"twice, above the floors",
         2, 1, 3, 1, 1,
         {{2949, "damage 0.7225 reload 1 speed 1 body 2 0.4 0.15 label at -15"},
          {2950, "damage 1 reload 1.44 speed 1 body 2 0.4 0.15 label at -15"},
          {2951, "damage 1 reload 1 speed 0.7225 body 1.445 0.289 0.108375 label at -15"}}},
        {"twice, the second stopped by the floors",
         2, 2, 3, 0.055, 0.11,
         {{2949, "damage 0.04675 reload 1 speed 0.11 body 2 0.4 0.15 label at -28"},
          {2950, "damage 0.055 reload 1.44 speed 0.11 body 2 0.4 0.15 label at -28"},
          {2951, "damage 0.055 reload 1 speed 0.0935 body 1.7 0.34 0.1275 label at -28"}}},
        {"a part count applies its whole part",
         1.5, 1, 3, 1, 1,
         {{2949, "damage 0.85 reload 1 speed 1 body 2 0.4 0.15 label at -15"},
          {2950, "damage 1 reload 1.2 speed 1 body 2 0.4 0.15 label at -15"},
          {2951, "damage 1 reload 1 speed 0.85 body 1.7 0.34 0.1275 label at -15"}}},
        {"a player without hit points", 2, 1, 0, 1, 1, {{0, "damage 1 reload 1 speed 1 body 2 0.4 0.15 no label"}}},
        {"no artefact", 0, 1, 3, 1, 1, {{0, "damage 1 reload 1 speed 1 body 2 0.4 0.15 no label"}}},
    };
    // Which penalty comes is a random draw, so each case lands often enough for all three to turn
    // up.
    constexpr int kLandings = 30;
    gentest::GeneratorRun run;
    // A fixed seed gives the same draws on each run, so the check that all three labels appear
    // can't fail by chance on one run and pass on the next.
    run.harness.SetSeed(4242);
    WatchCalls(run.harness);
    run.body = [&](CInstance* c) {
        std::vector<CInstance*> players = BuildPlayers(c, LevelWith({0}));
        CInstance* p = players[0];
        if (!p) return run.Report("no player in slot 0");
        g_calls.me = double(p->id);
        for (size_t k = 0; k < std::size(cases); ++k) {
            const AnomalyCase& tc = cases[k];
            for (int landing = 0; landing < kLandings; ++landing) {
                // Also removes the previous landing's label, so that at most one can be alive
                // afterwards.
                Neutral(p);
                script::Set(p, var::image_index, 3);
                script::Set(p, var::player_lives, tc.lives);
                // The speeds and multipliers are written anew for every landing because the
                // penalties change them in place; without this the second landing would start from
                // the first one's result.
                script::Set(p, var::player_speed, 2);
                script::Set(p, var::player_acc, 0.4);
                script::Set(p, var::player_deacc, 0.15);
                script::SetGlobal(var::players, tc.players);
                // The literal index 0 in these entries is the slot the level was built with.
                script::SetGlobal(var::artefact_anomaly, tc.count, 0);
                script::SetGlobal(var::artefact_mp_give_damage, tc.damage, 0);
                script::SetGlobal(var::artefact_mp_reload_time, 1, 0);
                script::SetGlobal(var::artefact_mp_player_speed, tc.speed, 0);
                script::SetGlobal(var::level_location, 2);  // no release object to count
                g_calls.lines.clear();
                g_calls.on = true;
                FireAlarm(p, 4);
                g_calls.on = false;
                std::string line = "damage " + Num(script::GetGlobal(var::artefact_mp_give_damage, 0)) + " reload " +
                                   Num(script::GetGlobal(var::artefact_mp_reload_time, 0)) + " speed " +
                                   Num(script::GetGlobal(var::artefact_mp_player_speed, 0)) + " body " +
                                   Vars(p, {&var::player_speed, &var::player_acc, &var::player_deacc});
                const std::vector<CInstance*> labels = Live(kGunView);
                // Stays 0 both when there is no label and when the labels are wrong. The second
                // case still fails, because its line then reads "labels" with a count or lacks the
                // "no label" text the table holds under 0.
                double label = 0;
                if (labels.empty()) {
                    line += " no label";
                } else if (labels.size() == 1 && labels[0]->x == p->x && labels[0]->depth == -1001) {
                    label = labels[0]->sprite_index;
                    line += " label at " + Num(labels[0]->y - p->y);
                } else {
                    line += " labels " + std::to_string(labels.size());
                }
                // The notice must come exactly when a label does, so a penalty without a notice,
                // or a notice without a penalty, is caught.
                const std::string notice = label ? "notice 0 2953 0 240 0" : "no calls";
                // The label drawn selects the expected values, which ties the picture shown to the
                // penalty applied. A label the case doesn't list is a failure like wrong values.
                const auto it = tc.expected.find(label);
                if (it == tc.expected.end() || it->second != line || Calls() != notice)
                    run.Report(std::string(tc.name) + ": label " + Num(label) + ": " + line + "; " + Calls());
                else
                    run.Report(std::string(tc.name) + ": " + Num(label));
            }
        }
        run.Report("done");
    };
    const std::string report = run.Go();
    // Every line is a label the case expects with its values; each penalty
    // comes up in the first three cases.
    std::istringstream lines(report);
    // Collects, per case, the labels that came up. A set is enough, since the landings repeat
    // them.
    std::map<std::string, std::set<std::string>> labelsSeen;
    std::string line, failures;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line == "done") continue;
        ++count;
        const size_t colon = line.rfind(": ");
        // A matching landing reads "name: 2949", a failed one "name: label 2949: ...". A line
        // without ": ", such as the missing-player report, is counted as a failure as well.
        if (colon == std::string::npos || line.find(": label") != std::string::npos) {
            failures += line + "\n";
            continue;
        }
        labelsSeen[line.substr(0, colon)].insert(line.substr(colon + 2));
    }
    EXPECT_EQ(failures, "");
    // Five cases of thirty landings make 150 lines, so a run that broke off early can't pass with
    // the lines it has.
    EXPECT_EQ(count, int(std::size(cases)) * kLandings) << report;
    // Only the first three cases apply a penalty; the last two have no label, and the table check
    // has already covered them.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(labelsSeen[cases[k].name], (std::set<std::string>{"2949", "2950", "2951"})) << cases[k].name;
    // The loop above skips this line, so its presence needs its own check.
    EXPECT_NE(report.find("done"), std::string::npos);
}

// The splitter's chain: from the highest enemy down to the first, one every
// 0.13 to 0.25 seconds, each living first-generation enemy copied once.
TEST(PlayerAlarms, TheSplitterCopiesLivingFirstGenerationEnemiesOnly) {
    // An enemy qualifies for a copy when lives is above 0 and firstGen is 1. The types differ
    // within a case, so the generator's type shows whose copy was made last.
    struct Enemy {
        double lives, firstGen, type;
    };
    struct SplitCase {
        const char* name;
        std::vector<Enemy> enemies;  // at x = 40, 80, 120, ...
        double count;                // splitter_enm_num
        double lives;                // the player's
        const char* expected;
    };
    // In the first case the four firings visit x = 160, 120, 80 and 40: the copy at 120 and the
    // dead one at 80 are passed over, leaving copies at 160 and 40, and the last copied type is 5.
    // Four firings have three waits between them. The second case starts at a third enemy that
    // isn't there and goes on. In the last two the count stays as it was and the chain isn't armed
    // again.
    const SplitCase cases[] = {
        {"dead enemies and copies are passed over",
         {{3, 1, 5}, {0, 1, 6}, {2, 0, 7}, {1, 1, 8}},
         4, 3,
         "firings 4 waits 3 left 0 alarm 0; copies at 160 40; generator type 5; enemies_count +2; "
         "effects 2 glows 2 parts 16-24 at depth -3; hit_enemy enemy(first_gen 0) 0 3 0.1 dir 1 -1; "
         "sound 420 13 0; hit_enemy enemy(first_gen 0) 0 3 0.1 dir 1 -1; sound 420 13 0"},
        {"a count beyond the enemies finds none there",
         {{1, 1, 4}, {1, 1, 9}},
         3, 3,
         "firings 3 waits 2 left 0 alarm 0; copies at 80 40; generator type 4; enemies_count +2; "
         "effects 2 glows 2 parts 16-24 at depth -3; hit_enemy enemy(first_gen 0) 0 3 0.1 dir 1 -1; "
         "sound 420 13 0; hit_enemy enemy(first_gen 0) 0 3 0.1 dir 1 -1; sound 420 13 0"},
        {"a player without hit points splits nothing",
         {{1, 1, 4}},
         1, 0,
         "firings 1 waits 0 left 1 alarm 0; copies at none; generator type 0; enemies_count +0; "
         "effects 0 glows 0 parts 0-0 at depth -3; no calls"},
        {"no enemies: the chain stops",
         {},
         2, 3,
         "firings 1 waits 0 left 2 alarm 0; copies at none; generator type 0; enemies_count +0; "
         "effects 0 glows 0 parts 0-0 at depth -3; no calls"},
    };
    gentest::GeneratorRun run;
    WatchCalls(run.harness);
    run.body = [&](CInstance* c) {
        std::vector<CInstance*> players = BuildPlayers(c, LevelWith({0}));
        CInstance* p = players[0];
        // The copying writes the type into the level generator, so the test needs the one instance
        // to read it back; none or several end the run.
        const std::vector<CInstance*> generators = Live(game::object::o_LevelGenerator);
        CInstance* gen = generators.size() == 1 ? generators[0] : nullptr;
        if (!p || !gen) return run.Report("no player or no generator");
        g_calls.me = double(p->id);
        for (const SplitCase& tc : cases) {
            // Neutral doesn't remove these four kinds, and both the enemies found by the alarm and
            // the effects counted below would include those of the case before.
            for (int32_t o : {kEnemy, kDuplicateEnemy, kDuplicateGlow, kDuplicatePart}) DestroyAll(o);
            Neutral(p);
            script::Set(p, var::player_lives, tc.lives);
            script::Set(gen, var::enemy_type, 0);
            // Starts from 10 and is reported as a difference, so the text shows just what the
            // chain added.
            script::SetGlobal(var::enemies_count, 10);
            // The ids of the enemies made here. Whatever other enemy is alive at the end must be a
            // copy, since a copy can share its original's position.
            std::set<int32_t> first;
            for (size_t k = 0; k < tc.enemies.size(); ++k) {
                const double id = Call(p, "instance_create_depth", {40.0 * double(k + 1), 60, 50, double(kEnemy)});
                CInstance* e = InstanceHash::Find(int32_t(id));
                if (!e) return run.Report("no enemy made");
                // The enemy's creation sorts it by its height; the copy's look goes by the depth.
                script::Set(e, var::depth, 50);
                // Set after the creation, so the case's values win over those the enemy's own
                // creation chose.
                script::Set(e, var::enemy_lives, tc.enemies[k].lives);
                script::Set(e, var::first_gen, tc.enemies[k].firstGen);
                script::Set(e, var::enemy_type, tc.enemies[k].type);
                first.insert(e->id);
            }
            script::Set(p, var::splitter_enm_num, tc.count);
            g_calls.lines.clear();
            g_calls.on = true;
            int firings = 0, waits = 0;
            std::string badWaits;
            // Each firing re-arms the next while enemies remain to visit.
            do {
                // Firing directly leaves the alarm's value alone, so it's cleared first; a value
                // above 0 afterwards can only come from the script arming the next step.
                script::Set(p, var::delta_alarm, 0, 8);
                FireAlarm(p, 8);
                ++firings;
                const double wait = script::Get(p, var::delta_alarm, 8);
                if (wait > 0) {
                    ++waits;
                    // The bounds in frames are 7.8 and 15. A wait outside them is added to the
                    // text as a number and breaks the match; good waits are only counted, as their
                    // length is random.
                    if (wait < 0.13 * 60 || wait > 0.25 * 60) badWaits += " " + Num(wait);
                }
            } while (script::Get(p, var::delta_alarm, 8) > 0 && firings < 20);
            g_calls.on = false;
            std::string copies;
            for (CInstance* e : Live(kEnemy)) {
                if (first.count(e->id)) continue;
                // A copy must be marked as not first generation, so it can't be split in turn, and
                // must stand at its original's height of 60.
                const bool ok = script::Get(e, var::first_gen) == 0 && e->y == 60;
                copies += (copies.empty() ? "" : " ") + Num(e->x) + (ok ? "" : "(wrong)");
            }
            int32_t atDepth = 0;
            const std::vector<CInstance*> effects = Live(kDuplicateEnemy), parts = Live(kDuplicatePart),
                                          glows = Live(kDuplicateGlow);
            // Adds 1 for each effect that is right. Enemies stand at depth 50, so 47 is the "-3"
            // of the text; the effect's own animation speed is checked here too. Glows lie at a
            // fixed -14000.
            for (CInstance* e : effects) atDepth += e->depth == 47 && script::Get(e, var::delta_image_speed) == 0.3;
            for (CInstance* e : parts) atDepth += e->depth == 47;
            for (CInstance* e : glows) atDepth += e->depth == -14000;
            const size_t made = effects.size() + parts.size() + glows.size();
            const size_t splits = effects.size();
            // Each split throws 8 to 12 parts, so two splits allow 16 to 24. The text prints the
            // allowed range when the total fits and the real total when it doesn't.
            const bool partsInRange = parts.size() >= 8 * splits && parts.size() <= 12 * splits;
            // With nothing made, 0 of 0 are right and the line still says "at depth -3", which is
            // why the cases without a split carry those words.
            std::string line = "firings " + std::to_string(firings) + " waits " + std::to_string(waits) + badWaits +
                               " left " + Num(script::Get(p, var::splitter_enm_num)) + " alarm " +
                               Num(script::Get(p, var::delta_alarm, 8)) + "; copies at " +
                               (copies.empty() ? "none" : copies) + "; generator type " +
                               Num(script::Get(gen, var::enemy_type)) + "; enemies_count +" +
                               Num(script::GetGlobal(var::enemies_count) - 10) + "; effects " +
                               std::to_string(effects.size()) + " glows " + std::to_string(glows.size()) + " parts " +
                               (partsInRange ? std::to_string(8 * splits) + "-" + std::to_string(12 * splits)
                                             : std::to_string(parts.size())) +
                               (size_t(atDepth) == made ? " at depth -3" : " at wrong depths") + "; " + Calls();
            if (line != tc.expected) run.Report(std::string(tc.name) + ": " + line);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// Through the real countdown and the real sweep

// Each of the player's events runs its own script, once, with the player as
// self: the Create when the spawning makes it, the Step every frame, each
// alarm event its alarm's script, the Destroy when the level is swept.
TEST(PlayerEvents, EachEventRunsItsOwnScript) {
    struct EventRow {
        const char* event;
        int32_t row;
    };
    const EventRow rows[] = {
        {"create", game::row::PlayerCreate},   {"step", game::row::Player},          {"destroy", game::row::PlayerDestroy},
        {"alarm 0", game::row::PlayerAlarm},   {"alarm 1", game::row::PlayerAlarm1}, {"alarm 2", game::row::PlayerAlarm2},
        {"alarm 3", game::row::PlayerAlarm3},  {"alarm 4", game::row::PlayerAlarm4}, {"alarm 5", game::row::PlayerAlarm5},
        {"alarm 6", game::row::PlayerAlarm6},  {"alarm 7", game::row::PlayerAlarm7}, {"alarm 8", game::row::PlayerAlarm8},
    };
    // Static, so the watcher callbacks and the helper below can use it without capturing it.
    static std::vector<std::string> ran;
    // Returns the events since the last call and empties the list, so each report covers only the
    // stretch before it and a script that runs twice shows twice.
    auto taken = [] {
        std::string out;
        for (const std::string& r : ran) out += (out.empty() ? "" : ", ") + r;
        ran.clear();
        return out.empty() ? std::string("nothing") : out;
    };
    gentest::GeneratorRun run;
    for (const EventRow& r : rows) {
        const char* name = r.event;
        run.harness.WatchScript(r.row, [name](CInstance* self, CInstance*, int, ScriptValue**) {
            // Counts a script only when the player is self; calls of the same row from elsewhere,
            // or without a self, aren't the player's event.
            if (self && self->objectIndex == kPlayer) ran.push_back(name);
        });
    }
    const int32_t built = run.frame;
    run.afterStep = [&](int32_t f, CInstance* c) {
        if (f == built) {
            // Clears away whatever level stands, and the list is emptied after it, so neither that
            // sweep's Destroy events nor earlier Steps show up in the "built" report.
            gentest::Sweep(c);
            ran.clear();
            CInstance* p = BuildPlayers(c, LevelWith({0}))[0];
            if (!p) return run.Report("no player");
            run.Report("built: " + taken());
            // Alarms with nothing to do, so that none arms another (the
            // splitter finds no enemy).
            Neutral(p);
            // Neutral leaves the level's enemies alive, and with one of them alarm 8 could copy it
            // and arm itself.
            DestroyAll(kEnemy);
            // Drops whatever the preparation caused, so the first alarm's report starts empty.
            taken();
            for (int32_t i = 0; i < 9; ++i) {
                FireAlarm(p, i);
                run.Report("alarm event " + std::to_string(i) + ": " + taken());
            }
            return;
        }
        // The three frames after the building one each report a single Step. The frame limit also
        // keeps quiet once the level has been swept.
        if (f <= built || f > built + 3) return;
        run.Report("frame: " + taken());
        if (f == built + 3) {
            // Sweeps after the third frame's report has emptied the list, so "swept" holds the
            // Destroy alone.
            gentest::Sweep(c);
            run.Report("swept: " + taken());
        }
    };
    std::string expected = "built: create\n";
    for (int32_t i = 0; i < 9; ++i)
        expected += "alarm event " + std::to_string(i) + ": alarm " + std::to_string(i) + "\n";
    expected += "frame: step\nframe: step\nframe: step\nswept: destroy\n";
    // Two frames more than the last report needs; they must add nothing.
    EXPECT_EQ(run.Run(built + 5), expected);
}

// A player's alarms run down by the End Step the player inherits, at the
// frame's dtr, and fire in the frame they reach 0. The alarm is armed in the
// controller's Step and read in the next frame's, so that exactly k of the
// player's End Steps lie between.
TEST(PlayerEvents, TheInheritedEndStepCountsTheAlarmsDown) {
    struct CountCase {
        double dtr;
        int32_t alarm;
        double time;
        int32_t firesAfter;  // End Steps
    };
    // Traced: 2.5 at dtr 1 goes 1.5, 0.5 and fires on the third End Step; 5 at dtr 2 goes 3, 1 and
    // also fires on the third. The other two land exactly on 0, after one and after three.
    const CountCase cases[] = {
        {1, 6, 2.5, 3},
        {1, 1, 1, 1},
        {2, 6, 6, 3},
        {2, 3, 5, 3},
    };
    for (const CountCase& tc : cases) {
        gentest::GeneratorRun run;
        // Arming waits for the frame after the building one, so the player is complete and its
        // first counted End Step is a whole frame's.
        const int32_t built = run.frame, armed = run.frame + 1;
        // Filled by one callback and read by the other; it lives until Run returns within the same
        // pass of the loop.
        CInstance* player = nullptr;
        run.afterStep = [&](int32_t f, CInstance* c) {
            if (f != built) return;
            gentest::Sweep(c);
            player = BuildPlayers(c, LevelWith({0}))[0];
            if (!player) return run.Report("no player");
            Neutral(player);
        };
        run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance*, CInstance*) {
            // Turns the number of frames started into the index of the running one, to compare
            // with built and armed.
            const int32_t f = run.harness.FramesStarted() - 1;
            if (f < armed || !player) return;
            if (f == armed) {
                *run.dtr = tc.dtr;
                // The frame delta is set just before this, in the same Step, so the End Steps
                // counted from here on use the case's dtr.
                script::Set(player, var::delta_alarm, tc.time, tc.alarm);
                return;
            }
            const double left = script::Get(player, var::delta_alarm, tc.alarm);
            // Each alarm used by the cases leaves a flag at 1 that Neutral had set to 0. An alarm
            // other than 6 or 1 is read through teleport_appear, which fits alarm 3; a case for
            // another alarm needs its own flag here.
            const double flag = tc.alarm == 6   ? script::Get(player, var::player_set_blink)
                                : tc.alarm == 1 ? script::Get(player, var::run_dust)
                                                : script::Get(player, var::teleport_appear);
            run.Report("after " + std::to_string(f - armed) + " left " + Num(left) + " fired " + Num(flag));
        });
        std::string expected;
        for (int32_t k = 1; k <= 5; ++k) {
            // Before the firing the rest is time minus dtr times k; from then on it must stay at 0
            // instead of going below, and the flag stays 1. For 2.5 at dtr 1 the five readings are
            // 1.5, 0.5, 0, 0, 0.
            const bool fired = k >= tc.firesAfter;
            expected += "after " + std::to_string(k) + " left " + Num(fired ? 0 : tc.time - tc.dtr * k) + " fired " +
                        (fired ? "1" : "0") + "\n";
        }
        EXPECT_EQ(run.Run(armed + 6), expected) << "alarm " << tc.alarm << " at dtr " << tc.dtr;
    }
}

// The Destroy keeps each player's gun and ability for the next level in its
// own slot's entries, with the time its cooldown still had to run, and frees
// the list of tournament guns once those are stored.
TEST(PlayerEvents, TheSweepKeepsEachPlayersGunAndAbilityForTheNextLevel) {
    struct Carried {
        int32_t slot;
        double gun, ability, cooldown, sprite, recharge;  // recharge: delta_alarm[2]
    };
    // Two players with a gap between them and no value in common, so entries swapped between the
    // slots, or packed into 0 and 1, would show. One still has 37.5 of recharge to run, the other
    // none.
    const Carried kept[] = {{0, 12, 3, 240, game::sprite::s_fan_spitter_walk, 37.5},
                            {2, 27, 9, 180, game::sprite::s_twin_walker_walk, 0}};
    gentest::GeneratorRun run;
    struct Seen {
        std::string atFree;
    };
    // The replacement routine below is a lambda without captures, so what it records and the
    // routine it passes on to have to be static.
    static Seen seen;
    static BuiltinRoutine originalFree = nullptr;
    run.body = [&](CInstance* c) {
        std::vector<CInstance*> players = BuildPlayers(c, LevelWith({0, 2}));
        std::map<int32_t, double> lists;
        for (const Carried& k : kept) {
            CInstance* p = players[size_t(k.slot)];
            if (!p) return run.Report("no player in slot " + std::to_string(k.slot));
            script::Set(p, var::gun, k.gun);
            script::Set(p, var::ability, k.ability);
            script::Set(p, var::ability_cooldown, k.cooldown);
            script::Set(p, var::ability_sprite, k.sprite);
            script::Set(p, var::delta_alarm, k.recharge, 2);
            // The variable is read as a raw value because it may not hold a number at all.
            script::Value list;
            script::Read(p, var::tournament_guns.slot, *list);
            // Type 2 is GameMaker's list. A list the player already has is kept; a new one is made
            // only when there is none, so that the sweep has one to free for each player.
            if (!script::IsNumber(*list) || Call(p, "ds_exists", {list.Real(), 2}) < 0.5)
                script::Set(p, var::tournament_guns, Call(p, "ds_list_create", {}));
            // The handle is remembered here because the player holding it is gone by the time the
            // list is checked.
            lists[k.slot] = script::Get(p, var::tournament_guns);
        }
        // Every slot's entries start apart, so a store into the wrong one shows.
        for (int32_t n = 0; n < 4; ++n)
            for (const VariableRefEntry* v : {&var::story_player_gun, &var::ability, &var::ability_cooldown,
                                              &var::ability_sprite, &var::ability_time})
                script::SetGlobal(*v, -70 - n, n);
        // What the five entries hold when a player's list is freed.
        controllerstep::Replace(
            "ds_list_destroy",
            [](ScriptValue& r, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
                // Other objects may free lists during the sweep as well; only those freed by a
                // player are recorded.
                if (self && self->objectIndex == kPlayer) {
                    const int32_t n = int32_t(script::Get(self, var::player_number));
                    seen.atFree += "slot " + std::to_string(n) + ":";
                    // Read before the list is freed, which proves the order: had the Destroy freed
                    // it first, the text would show -70 or -72 instead of the stored values.
                    for (const VariableRefEntry* v : {&var::story_player_gun, &var::ability, &var::ability_cooldown,
                                                      &var::ability_sprite, &var::ability_time})
                        seen.atFree += " " + Num(script::GetGlobal(*v, n));
                    seen.atFree += "; ";
                }
                // Passes the call on, so the list is really freed and the check for its existence
                // further down means something.
                originalFree(r, self, other, argc, args);
            },
            &originalFree);
        gentest::Sweep(c);
        // Puts the builtin back right after the sweep, so later frees don't go through the
        // recorder.
        controllerstep::Replace("ds_list_destroy", originalFree);
        run.Report("at free: " + seen.atFree);
        for (int32_t n = 0; n < 4; ++n) {
            std::string line = "slot " + std::to_string(n) + ":";
            for (const VariableRefEntry* v : {&var::story_player_gun, &var::ability, &var::ability_cooldown,
                                              &var::ability_sprite, &var::ability_time})
                line += " " + Num(script::GetGlobal(*v, n));
            run.Report(line);
        }
        // Asked through the controller, as the players no longer exist. A 0 means the list was
        // freed.
        for (const auto& [slot, list] : lists)
            run.Report("list of slot " + std::to_string(slot) + " exists " + Num(Call(c, "ds_exists", {list, 2})));
        run.Report("players left " + std::to_string(Live(kPlayer).size()));
    };
    // The untouched slots 1 and 3 keep their -71 and -73, and the values at the time of freeing
    // equal the final ones, so nothing was written after the lists went.
    EXPECT_EQ(run.Go(),
              "at free: slot 0: 12 3 240 1700 37.5; slot 2: 27 9 180 1709 0; \n"
              "slot 0: 12 3 240 1700 37.5\n"
              "slot 1: -71 -71 -71 -71 -71\n"
              "slot 2: 27 9 180 1709 0\n"
              "slot 3: -73 -73 -73 -73 -73\n"
              "list of slot 0 exists 0\n"
              "list of slot 2 exists 0\n"
              "players left 0\n");
}

}  // namespace player_events
