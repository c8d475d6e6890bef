// A door's use and entry: the prompt, keys, the press, and where the run goes next with its records, through the real start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "engine/runner/StepPasses.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace level_features_dest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;
using script::SetOf;

// Short names for the object ids that the use cases place, count and clear away between rows.
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kRedWire = game::object::o_artefact_red_wire;
constexpr int32_t kTeddy = game::object::o_ability_teddy;         // an ability's object in the world
constexpr int32_t kPlayerMask = game::sprite::s_Player;   // a door masked like the player meets it where it stands
constexpr double kX = 200, kY = 120;    // where the player stands
// Doors, coins and wires set down here stay out of reach of players near (kX, kY), so they exist
// in the level without being touched.
constexpr double kFar = 2000;           // a door nobody stands on
constexpr double kLongAlarm = 100000;   // a door's opening check that does not come during a case

using gametest::Find;
using gametest::Make;
// The counting instance passes itself as both self and other, because the builtin needs a caller
// even though the answer does not depend on which one it is.
inline double Count(CInstance* by, int32_t object) { return script::BuiltinReal(by, by, builtin::instance_number, object); }
// Given an object rather than one instance, instance_destroy takes every instance of it. The cases
// rely on this to leave nothing behind for the next one.
inline void DestroyAll(CInstance* by, int32_t object) { script::BuiltinReal(by, by, builtin::instance_destroy, object); }

// A door as the level generator places one: the generator names its kind
// while it makes it. Open, unlocked and uncovered, nobody on it yet, its
// own check for opening held off, masked so that it meets the player where
// the player stands, its stream seeded from the run's place and its own.
inline CInstance* MakeDoor(CInstance* generator, CInstance* by, double kind, double x, double y) {
    // Has to come before Make, because the door is created while the generator holds its kind. The
    // same kind is written on the door itself further down.
    Set(generator, var::d_type, kind);
    // Nobody holds the lock pick set or the crystal ball, as a new run leaves them.
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::inv_lock_pick_set, 0, k);
    // Cleared along with the lock pick set before the door is made, so that an item held in an
    // earlier case cannot shape the new door.
    SetGlobal(var::inv_crystal_ball, 0);
    CInstance* d = Find(Make(by, game::object::o_door, x, y, -y - 16));
    // A null result means that no door could be made; Enter and TwinDraws both test for it before
    // they go on.
    if (!d) return nullptr;
    Set(d, var::type, kind);
    // Written after creation, so these values win over whatever the door chose for itself. Callers
    // that want a shut, locked or covered door set that after this function returns.
    for (const VariableRefEntry* v : {&var::closed, &var::locked, &var::hidden, &var::final_boss_level}) Set(d, *v, 0);
    // -1 stands for nobody. A test that steps the door directly has to write the player's id here
    // first, or the door takes no one in.
    Set(d, var::player_near_door, -1);
    Set(d, var::mask_index, kPlayerMask);
    Set(d, var::delta_alarm, kLongAlarm, 0);
    // The seed is built from the loop, area and level held in the globals at this moment, so Apply
    // must run first. Loop 1, area 0, level 2 at (200, 120) gives 10000 + 0 + 2 + 200 + 120 =
    // 10322.
    const double seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                        GetGlobal(var::level_number) + x + y;
    script::ScriptReal(d, d, game::row::InitiateGenerator, seed);
    return d;
}

// The first draws of 0 to 99 that a door's stream gives, from a twin seeded
// as the door is.
inline std::vector<double> TwinDraws(CInstance* generator, CInstance* by, double x, double y, int32_t n) {
    // The twin is drawn from so that the real door's stream is not advanced by looking at it.
    // Making it also writes kind -1 on the generator, which is harmless only because MakeDoor
    // names the kind afresh for the door that follows.
    CInstance* twin = MakeDoor(generator, by, -1, kFar + 64, kFar + 64);
    std::vector<double> r;
    // Without a twin the list comes back empty.
    if (!twin) return r;
    // The same formula as in MakeDoor, but with the place of the door being predicted, not the
    // twin's own. The two must change together, or each expected draw would come from a different
    // stream.
    const double seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                        GetGlobal(var::level_number) + x + y;
    // Seeds the twin a second time: MakeDoor had already seeded it from its own far-off place.
    script::ScriptReal(twin, twin, game::row::InitiateGenerator, seed);
    for (int32_t k = 0; k < n; ++k) r.push_back(script::ScriptReal(twin, twin, game::row::irand, 99));
    // With no further argument only the twin itself goes. It has to be gone before the real door
    // is made and stepped, so that the level holds just the doors the case asks for.
    script::BuiltinReal(twin, twin, builtin::instance_destroy);
    return r;
}

// Calls the door's script directly with the door as self and other, so one step can be examined
// without a whole frame going by.
inline void StepDoor(CInstance* d) { script::ScriptReal(d, d, game::row::Door); }

// A player of the move state standing at (kX, kY), at rest.
inline void ReadyPlayer(CInstance* p) { runstatetest::AtRestInMoveState(p, kX, kY); }

// Writes a ds_list as text for comparison: an "A" followed by a 2 becomes "[A,2]", and an empty
// list becomes "[]". Strings stand as they are and other values go through Num.
inline std::string List(CInstance* by, double list) {
    std::string text;
    const double n = script::BuiltinReal(by, by, builtin::ds_list_size, list);
    for (int32_t i = 0; i < int32_t(n); ++i) {
        script::Value v;
        script::Builtin(by, by, v, builtin::ds_list_find_value, list, i);
        // Both arms of the choice have to be plain character pointers. The text that Num returns
        // is a temporary, which lives long enough because std::string copies it within the same
        // statement.
        text += (i ? "," : "") + std::string(v->Kind() == kKindString ? v->GetStringText() : Num(v.Real()).c_str());
    }
    return "[" + text + "]";
}

// ---------------------------------------------------------------------------
// Destinations

// What an entry writes, as the test reads it back.
struct RunValues {
    // Everything is a double so that Text can print the whole set in one pass. Most fields mirror
    // globals; levels0 is the first entry of the controller's world_levels, and jump and
    // doorNumber belong to the player.
    double wn, ln, loc, hid, boss, rng, loop, mpL, mpD, mpM, bossDoors, shopDoors, secretDoors, hiddenDoors, adjusted,
        splinter, chance, levels0, tshop, tut, tlevel, steal, loadNext, noEntry, countdown, enter, jump, doorNumber;
};

// Two sets of values are compared through this text, so a field left out of the array would never
// be checked. The order matters only for reading a failure, since both sides are printed the same
// way.
inline std::string Text(const RunValues& v) {
    const double all[] = {v.wn,        v.ln,          v.loc,         v.hid,      v.boss,     v.rng,    v.loop,
                          v.mpL,       v.mpD,         v.mpM,         v.bossDoors, v.shopDoors, v.secretDoors,
                          v.hiddenDoors, v.adjusted,  v.splinter,    v.chance,   v.levels0,  v.tshop,  v.tut,
                          v.tlevel,    v.steal,       v.loadNext,    v.noEntry,  v.countdown, v.enter, v.jump,
                          v.doorNumber};
    std::string t;
    // The blank goes in front of each number but the first, which is recognised by the text still
    // being empty.
    for (double d : all) t += (t.empty() ? "" : " ") + Num(d);
    return t;
}

// The rows fill these fields by position, so a new field belongs at the end. For example {"shop in
// the tutorial", 2, 0, 2, 1, 5, 0, 1} is kind 2 in area 0, level 2, loop 1, five levels, no
// tutorial shop, tutorial on.
struct DestCase {
    const char* name;
    // 0 leads to the next level, 1 to the boss, 2 to the shop, 3 to the next area, 4 to the
    // dried-out lake, 5 to a secret level and 6 to a hidden one.
    double kind;
    double world = 0, level = 2, loop = 1;
    double levels = 5;  // ordinary levels of every area this run
    double tutorialShop = 0, tutorial = 0;
    double shopDoors = 2;  // workshop_doors
    double chance = 0;     // shop_loop_chance
    // Matters for kinds 5 and 6, where leaving a level that holds a shop door lowers the count of
    // shop doors.
    bool shopDoor = false;  // the level also holds a shop door
};

// The run as a case starts it; the door then writes over it.
inline RunValues Start(const DestCase& c) {
    // Expected begins from this same function, so a field that no rule touches is checked to have
    // stayed as it was.
    RunValues v{};
    v.wn = c.world;
    v.ln = c.level;
    v.loc = 0;
    // This and several values below, such as 7 for the boss and 9 for steal, are ones that no rule
    // ever writes. A write by the door therefore always shows, even when it writes 0 or 1.
    v.hid = 5;
    v.boss = 7;
    v.rng = 5;
    v.loop = c.loop;
    v.mpL = 1;
    v.mpD = 2;
    v.mpM = 3;
    v.bossDoors = 1;
    v.shopDoors = c.shopDoors;
    v.secretDoors = 1;
    v.hiddenDoors = 1;
    v.adjusted = 1;
    v.splinter = 3;
    v.chance = c.chance;
    v.levels0 = c.levels;
    v.tshop = c.tutorialShop;
    v.tut = c.tutorial;
    v.tlevel = 9;
    v.steal = 9;
    // The request to go is already made and entry is not yet closed, so one door step is enough to
    // take the player in.
    v.loadNext = 1;
    v.noEntry = 0;
    v.countdown = 4;
    v.enter = 0;
    // Apply writes neither this nor the door number, since both live on the player. Expected
    // replaces the two in every case.
    v.jump = 0;
    v.doorNumber = -1;
    return v;
}

// Puts the starting values into the game. It must run before any door is made for the case,
// because the loop, area and level written here go into the door's seed.
inline void Apply(CInstance* controller, const RunValues& v, const DestCase& c) {
    SetGlobal(var::world_number, c.world);
    SetGlobal(var::level_number, c.level);
    SetGlobal(var::level_location, 0);
    // The place the run goes next starts out equal to the place it is in, so a door that leaves
    // one of the three alone leaves it at the present area, level or location.
    SetGlobal(var::world_number_new, v.wn);
    SetGlobal(var::level_number_new, v.ln);
    SetGlobal(var::level_location_new, v.loc);
    SetGlobal(var::level_hidden, v.hid);
    SetGlobal(var::current_boss_level, v.boss);
    SetGlobal(var::rng_artefacts, v.rng);
    SetGlobal(var::loop_number, v.loop);
    SetGlobal(var::mp_enemies_lives, v.mpL);
    SetGlobal(var::mp_enemies_damage, v.mpD);
    SetGlobal(var::mp_enemies_damage_main, v.mpM);
    SetGlobal(var::boss_doors, v.bossDoors);
    SetGlobal(var::workshop_doors, v.shopDoors);
    SetGlobal(var::secret_doors, v.secretDoors);
    SetGlobal(var::hidden_doors, v.hiddenDoors);
    SetGlobal(var::artefact_drop_adjusted, v.adjusted);
    SetGlobal(var::artefact_splinter_found, v.splinter);
    SetGlobal(var::shop_loop_chance, v.chance);
    // All six areas get the same length, so the boss bands do not depend on which area a case
    // picks. Only entry 0 is read back.
    for (int32_t a = 0; a < 6; ++a) SetOf(controller->id, var::world_levels, c.levels, a);
    SetGlobal(var::tutorial_shop, v.tshop);
    SetGlobal(var::tutorial, v.tut);
    SetGlobal(var::tutorial_level, v.tlevel);
    SetGlobal(var::steal_gun, v.steal);
    SetGlobal(var::load_next, v.loadNext);
    SetGlobal(var::door_no_entry, v.noEntry);
    SetGlobal(var::countdown_time, v.countdown);
    SetGlobal(var::player_enter_next_level, v.enter);
}

// The counterpart of Apply, read after the door's step. A field added to one needs adding to the
// other, and to Text, before it is compared.
inline RunValues Read(CInstance* controller, CInstance* p) {
    RunValues v{};
    v.wn = GetGlobal(var::world_number_new);
    v.ln = GetGlobal(var::level_number_new);
    v.loc = GetGlobal(var::level_location_new);
    v.hid = GetGlobal(var::level_hidden);
    v.boss = GetGlobal(var::current_boss_level);
    v.rng = GetGlobal(var::rng_artefacts);
    v.loop = GetGlobal(var::loop_number);
    v.mpL = GetGlobal(var::mp_enemies_lives);
    v.mpD = GetGlobal(var::mp_enemies_damage);
    v.mpM = GetGlobal(var::mp_enemies_damage_main);
    v.bossDoors = GetGlobal(var::boss_doors);
    v.shopDoors = GetGlobal(var::workshop_doors);
    v.secretDoors = GetGlobal(var::secret_doors);
    v.hiddenDoors = GetGlobal(var::hidden_doors);
    v.adjusted = GetGlobal(var::artefact_drop_adjusted);
    v.splinter = GetGlobal(var::artefact_splinter_found);
    v.chance = GetGlobal(var::shop_loop_chance);
    v.levels0 = GetOf(controller->id, var::world_levels, 0);
    v.tshop = GetGlobal(var::tutorial_shop);
    v.tut = GetGlobal(var::tutorial);
    v.tlevel = GetGlobal(var::tutorial_level);
    v.steal = GetGlobal(var::steal_gun);
    v.loadNext = GetGlobal(var::load_next);
    v.noEntry = GetGlobal(var::door_no_entry);
    v.countdown = GetGlobal(var::countdown_time);
    v.enter = GetGlobal(var::player_enter_next_level);
    // The two values an entry leaves on the player: that the jump has begun, and the id of the
    // door jumped into.
    v.jump = Get(p, var::jump_in_door);
    v.doorNumber = Get(p, var::door_number);
    return v;
}

// The bands of the boss's life: by where the boss door stands in the area.
// The bounds are whole numbers, so the runtime's tolerance changes nothing.
inline double BossBand(double level, double levels, double r) {
    // An area of 5 levels gives bounds 3 and 4, and one of 7 levels gives 4 and 6. Level 3 of 5 is
    // thus still early, level 4 is the middle band and level 5 is late.
    const double a = std::round(levels * 0.6), b = std::round(levels * 0.8);
    if (level <= a) return r < 70 ? 0 : 1;
    // Draws 0 to 49 give 1, 50 to 74 give 0 and 75 to 99 give 2, so a draw of 60 on level 4 of 5
    // yields 0.
    if (level <= b) return r < 50 ? 1 : (r < 75 ? 0 : 2);
    return r < 80 ? 2 : 1;
}

// What the entry is to leave, by the rules of the door kinds.
inline RunValues Expected(const DestCase& c, const std::vector<double>& r, double door) {
    // Starts from the run before the entry and changes only what the kind of door is meant to
    // change. The door's id is passed in because it is known only once the door exists.
    RunValues v = Start(c);
    // Moves on only where a rule really draws. A path that draws nothing leaves the stream at its
    // first value.
    size_t drawn = 0;
    // These six hold for every kind, even a number that no door has: the request is used up,
    // further entry is closed, the countdown stops and the player is on the way into this door.
    v.loadNext = 0;
    v.noEntry = 1;
    v.countdown = 0;
    v.enter = 1;
    v.jump = 1;
    v.doorNumber = door;
    // Tells the tail that the run has just come round into a new loop, where the shop chance is
    // drawn even if it was 0.
    bool looped = false;
    // Shared by the two kinds that lead into another area. The level restarts at 0 and the door
    // counts are cleared; the loop has to be raised before this is called, since the chance
    // depends on it.
    auto tail = [&] {
        v.loc = 0;
        v.ln = 0;
        v.bossDoors = v.shopDoors = v.secretDoors = v.hiddenDoors = 0;
        v.adjusted = 0;
        v.splinter = 99;
        v.rng += 1;
        // In the first loop the shop chance is left alone and nothing is drawn. Leaving the rift
        // in loop 1 does not stop here, because the loop is 2 by then.
        if (v.loop <= 1) return;
        // Within a later loop a chance of 0 becomes 1 without a draw. Otherwise a draw decides: in
        // loop 3 the bound is 0.7 squared times 100, about 49, and a draw of 49 must still count,
        // hence the runtime's own tolerant comparison. From loop 6 on the floor of 20 applies.
        if (!looped && v.chance == 0)
            v.chance = 1;
        else
            v.chance = script::Le(r[drawn++], std::max(20.0, std::pow(0.7, v.loop - 1) * 100)) ? 1 : 0;
    };
    const int kind = int(c.kind);
    if (kind == 0) {
        // An ordinary exit raises the level by one. Leaving the tutorial's shop keeps the level
        // number and ends the tutorial instead.
        if (c.tutorialShop == 0) {
            v.ln += 1;
        } else {
            v.tshop = v.tut = v.steal = 0;
        }
        v.loc = 0;
        v.rng += 1;
    } else if (kind == 1) {
        // The only kind that draws for the boss. It does not advance rng_artefacts, unlike the
        // doors to a next level, a secret level or a new area.
        v.boss = BossBand(c.level, c.levels, r[drawn++]);
        // The boss comes right after the ordinary levels, so an area of 5 has its boss at level 6.
        v.ln = c.levels + 1;
        v.loc = 1;
    } else if (kind == 2) {
        // A shop visit changes the location alone, except in the tutorial, where the tutorial
        // level restarts and steal_gun is switched on.
        if (c.tutorial == 1) {
            v.tlevel = 0;
            v.steal = 1;
        }
        v.loc = 2;
    } else if (kind == 3) {
        // Areas 2 and 3 both lead to 4. Area 3 is a side branch that this kind of door never
        // reaches, only kind 4.
        const double next[] = {1, 2, 4, 4, 5};
        if (c.world >= 0 && c.world <= 4) {
            v.wn = next[int(c.world)];
        } else if (c.world == 5) {
            // Out of the last area the run begins again at area 0 with the loop and the three
            // enemy values raised by one.
            v.wn = 0;
            v.mpL += 1;
            v.mpD += 1;
            v.mpM += 1;
            v.loop += 1;
            v.steal = 0;
            looped = true;
            v.levels0 = 0;
            // The tail adds one afterwards, so the value read back is 1, not 0.
            v.rng = 0;
        }
        tail();
    } else if (kind == 4) {
        // Leads to area 3 whatever area the door stands in, then follows the same rules as any
        // change of area.
        v.wn = 3;
        tail();
    } else if (kind == 5 || kind == 6) {
        // Area and level stay as they are, since a secret level is only a different location.
        // level_hidden tells the two kinds apart: 1 for kind 6 and 0 for kind 5.
        v.loc = 3;
        v.hid = kind == 6 ? 1 : 0;
        // The count falls only when the level holds a shop door and there is something to take
        // off: 2 becomes 1, while 0 stays 0 and never goes negative.
        if (c.shopDoor && v.shopDoors > 0) v.shopDoors -= 1;
        v.rng += 1;
    }
    return v;
}

// One entry of a case: the run set up, the door made on the player with its
// twin's draws noted, the door's step, what it wrote. The records of a new
// area are kept out (a seeded run unlocks nothing).
struct Entered {
    // What the game left and what the rules ask for, as texts of the same layout. When no door
    // could be made the two differ on purpose, so the case shows up as failed.
    std::string got, want;
};
// The order inside matters: old doors go first, the run's values are written before anything is
// seeded, the twin draws before the real door exists, and the player is put on the door just
// before its step. The record tests call this for its effects and ignore the result.
inline Entered Enter(CInstance* controller, playertest::SpawnAsGenerator& spawn, CInstance* p, const DestCase& c,
                     double runKind = 1) {
    DestroyAll(controller, game::object::o_door);
    SetGlobal(var::run, runKind);
    const RunValues start = Start(c);
    Apply(controller, start, c);
    ReadyPlayer(p);
    // Stands far from the player and is never stepped here. It only has to exist when the door
    // under test looks for shop doors.
    if (c.shopDoor) MakeDoor(spawn.generator, controller, 2, kFar, kFar);
    // Four draws are more than any rule uses, as no kind takes more than one.
    const std::vector<double> r = TwinDraws(spawn.generator, controller, kX, kY, 4);
    CInstance* d = MakeDoor(spawn.generator, controller, c.kind, kX, kY);
    if (!d) return {"no door", ""};
    // Takes the place of the player's own step, which writes this when the take button is pressed
    // on an open door.
    Set(d, var::player_near_door, p->id);
    StepDoor(d);
    // The expectation is worked out from the case and the twin's draws, not from the globals,
    // which the door has already overwritten.
    return {Text(Read(controller, p)), Text(Expected(c, r, d->id))};
}

struct DestRun : gentest::GeneratorRun {
};

// Runs each row through Enter and reports one fixed sentence when both texts agree, or both texts
// when they do not, so a failure shows the differing values directly.
TEST(DoorEntry, EachKindOfDoorSendsTheRunWhereItLeadsFromEveryAreaAndLoop) {
    // Trailing fields left out of a row take the defaults of DestCase: area 0, level 2, loop 1,
    // five levels.
    std::vector<DestCase> cases = {
        {"next level", 0},
        {"next level from the tutorial's shop", 0, 0, 2, 1, 5, 1, 1},
        {"boss door, early", 1, 1, 1},
        {"boss door on level a exactly", 1, 2, 3},
        {"boss door, middle", 1, 3, 4},
        {"boss door, late", 1, 4, 5},
        {"boss door of a longer area, late", 1, 0, 7, 1, 7},
        {"shop", 2},
        {"shop in the tutorial", 2, 0, 2, 1, 5, 0, 1},
        {"dried-out lake from the red forest", 4, 2, 3},
        {"dried-out lake on a later loop", 4, 2, 3, 3},
        {"secret level", 5},
        {"secret level left from a shop level", 5, 0, 2, 1, 5, 0, 0, 2, 0, true},
        {"secret level left from a shop level without shop doors counted", 5, 0, 2, 1, 5, 0, 0, 0, 0, true},
        {"hidden secret level", 6},
        {"hidden secret level left from a shop level", 6, 3, 1, 1, 5, 0, 0, 1, 0, true},
        {"a kind no door has", 7},
    };
    // All six areas in the first loop. The last one leaves the rift, so it ends in loop 2 and does
    // draw a shop chance.
    for (double world = 0; world <= 5; ++world) cases.push_back({"area door, loop 1", 3, world, 4});
    // Loops 2 to 6 pair with areas 0 to 4 through loop - 2, so every area before the rift is left
    // once with and once without a shop chance. The rift rows start one loop earlier and arrive in
    // the loop named by the counter.
    for (double loop = 2; loop <= 6; ++loop) {
        cases.push_back({"area door within a later loop, no shop chance yet", 3, loop - 2, 3, loop, 5, 0, 0, 2, 0});
        cases.push_back({"area door within a later loop with a shop chance", 3, loop - 2, 3, loop, 5, 0, 0, 2, 1});
        cases.push_back({"out of the rift into the next loop", 3, 5, 4, loop - 1, 5, 0, 0, 2, 0});
        cases.push_back({"out of the rift with a shop chance", 3, 5, 4, loop - 1, 5, 0, 0, 2, 1});
    }
    DestRun run;
    run.body = [&](CInstance* controller) {
        SetGlobal(var::seed, 4242);
        playertest::SpawnAsGenerator spawn(0, true);
        CInstance* p = Find(spawn.Make(controller, 0, kX, kY));
        // Leaves a single line that matches no expected row, so a run without a player fails and
        // does not pass as empty.
        if (!p) return run.Report("no player");
        for (const DestCase& c : cases) {
            const Entered e = Enter(controller, spawn, p, c);
            // Kind, area and loop go into the line because many rows share a name.
            run.Report(std::string(c.name) + " (kind " + Num(c.kind) + ", area " + Num(c.world) + ", loop " +
                       Num(c.loop) + "): " + (e.got == e.want ? "as the rules say" : "got " + e.got + " want " + e.want));
        }
    };
    // Built apart from the game, with one sentence per row. Each reported line ends in a line
    // break, so the order and the number of rows are checked too.
    std::string want;
    for (const DestCase& c : cases)
        want += std::string(c.name) + " (kind " + Num(c.kind) + ", area " + Num(c.world) + ", loop " + Num(c.loop) +
                "): as the rules say\n";
    EXPECT_EQ(run.Go(), want);
}

// Over many doors (each door's own stream), the boss's life and the next
// area's shop chance come out in the stated shares, each draw as its stream
// says.
TEST(DoorEntry, BossBandsAndShopChancesComeInTheirSharesFromEachDoorsStream) {
    // Two hundred doors make one door half a percent, enough to tell the shares apart within the
    // ten percent allowed below.
    constexpr int32_t kDoors = 200;
    // The case inside carries an empty name, since the report uses the name given here.
    struct Share {
        const char* name;
        DestCase c;
        std::vector<double> percent;  // by outcome 0, 1, 2 (boss) or 0, 1 (shop chance)
        bool boss;
    };
    // With five levels, levels 1, 4 and 5 fall into the early, middle and late bands. The
    // percentages are the widths of the bands in BossBand.
    std::vector<Share> shares = {
        {"early boss door", {"", 1, 0, 1, 1, 5}, {70, 30, 0}, true},
        {"middle boss door", {"", 1, 0, 4, 1, 5}, {25, 50, 25}, true},
        {"late boss door", {"", 1, 0, 5, 1, 5}, {0, 20, 80}, true},
    };
    // How many of the draws 0 to 99 lie at or under the bound in loops 2 to 6. The bounds are
    // about 70, 49, 34.3, 24.01 and the floor of 20, and 0 counts too, which gives 71, 50, 35, 25
    // and 21.
    const double loopShares[] = {71, 50, 35, 25, 21};
    // Each row starts in the loop before the one it tests, because leaving the rift raises it. For
    // loop 2 the shares are 29 without a shop and 71 with one.
    for (int32_t loop = 2; loop <= 6; ++loop)
        shares.push_back({"shop chance after the rift", {"", 3, 5, 4, double(loop - 1), 5, 0, 0, 2, 1},
                          {100 - loopShares[loop - 2], loopShares[loop - 2]}, false});
    DestRun run;
    run.body = [&](CInstance* controller) {
        SetGlobal(var::seed, 99);
        playertest::SpawnAsGenerator spawn(0, true);
        CInstance* p = Find(spawn.Make(controller, 0, kX, kY));
        if (!p) return run.Report("no player");
        for (const Share& s : shares) {
            std::vector<int32_t> counts(3, 0);
            // Counts doors whose result is not what their own stream says. The shares alone could
            // come out right even if the draws came from somewhere else.
            int32_t astray = 0;
            for (int32_t k = 0; k < kDoors; ++k) {
                DestroyAll(controller, game::object::o_door);
                SetGlobal(var::run, 1);
                // The previous door wrote over the run, so everything is put back for each door,
                // including the loop that goes into the seed.
                Apply(controller, Start(s.c), s.c);
                ReadyPlayer(p);
                // Each door a step further along: its own stream.
                const double x = kX + k, y = kY;
                // The player moves along with the door, as the door meets only a player standing
                // on it. One step to the right raises the seed by one: 10321 for the first early
                // boss door, 10322 for the second.
                Set(p, var::x, x);
                Set(p, var::y, y);
                const std::vector<double> r = TwinDraws(spawn.generator, controller, x, y, 1);
                CInstance* d = MakeDoor(spawn.generator, controller, s.c.kind, x, y);
                Set(d, var::player_near_door, p->id);
                StepDoor(d);
                // Only one of the two globals is of interest for each row, chosen by its boss
                // flag.
                const double got = s.boss ? GetGlobal(var::current_boss_level) : GetGlobal(var::shop_loop_chance);
                // The exponent is the loop before the rift, which equals the new loop minus one.
                // Starting in loop 2 the run arrives in loop 3, and the bound is 0.7 squared times
                // 100.
                const double want = s.boss ? BossBand(s.c.level, s.c.levels, r[0])
                                           : (script::Le(r[0], std::max(20.0, std::pow(0.7, s.c.loop) * 100)) ? 1 : 0);
                if (got != want) ++astray;
                // Anything outside 0 to 2, such as the starting 7, is left out of the counts,
                // which keeps the index inside the vector. It still shows as astray.
                if (got >= 0 && got <= 2) ++counts[size_t(got)];
            }
            run.Report(std::string(s.name) + " " + Num(s.c.loop) + ": " + Num(counts[0]) + " " + Num(counts[1]) + " " +
                       Num(counts[2]) + ", astray " + Num(astray));
        }
    };
    // The counts may vary within a margin, so the report is read back as numbers and not compared
    // as one text.
    const std::string report = run.Go();
    std::vector<std::string> lines;
    // Cuts the report at its line breaks, one line for each share.
    for (size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(report.substr(start, end - start));
    // Must stop the test here, since the loop below indexes the lines by share. A run without a
    // player gives a single line and ends at this point.
    ASSERT_EQ(lines.size(), shares.size()) << report;
    for (size_t i = 0; i < shares.size(); ++i) {
        int n[3] = {-1, -1, -1}, astray = -1;
        const std::string& l = lines[i];
        // Reading starts behind the colon, because the part before it holds the loop number. Four
        // values have to be found, or the expectations below would run on the starting -1.
        ASSERT_EQ(std::sscanf(l.substr(l.find(':') + 1).c_str(), " %d %d %d, astray %d", &n[0], &n[1], &n[2], &astray),
                  4)
            << l;
        EXPECT_EQ(astray, 0) << l;
        // The shop chance has two outcomes listed, so its third count is not looked at here; a
        // value of 2 there would already be astray.
        for (size_t o = 0; o < shares[i].percent.size(); ++o) {
            // A share of 70 percent means 140 doors of 200, and 120 to 160 are accepted. A share
            // of 0 is exact, as a single such door would break a band's rule.
            const double want = shares[i].percent[o] * kDoors / 100;
            if (want == 0)
                EXPECT_EQ(n[o], 0) << l << " outcome " << o;
            else
                EXPECT_NEAR(n[o], want, kDoors * 0.1) << l << " outcome " << o;
        }
    }
}

// A door that may not take the player in leaves the run as it was.
TEST(DoorEntry, NoEntryWhileTheDoorIsShutOrThePlayerMayNotGoOrHasNotAsked) {
    // One obstacle per row, applied to a door and a player that are otherwise ready for an entry.
    struct Refusal {
        const char* name;
        std::function<void(CInstance* d, CInstance* p)> set;
    };
    // The last row changes nothing and must enter. It shows that the other rows are refused
    // because of their obstacle and not because the set-up never works.
    const std::vector<Refusal> cases = {
        {"the door is shut", [](CInstance* d, CInstance*) { Set(d, var::closed, 1); }},
        {"the door is locked", [](CInstance* d, CInstance*) { Set(d, var::locked, 1); }},
        {"the door is covered", [](CInstance* d, CInstance*) { Set(d, var::hidden, 1); }},
        {"nobody stands on it", [](CInstance* d, CInstance*) { Set(d, var::player_near_door, -1); }},
        {"nobody asked", [](CInstance*, CInstance*) { SetGlobal(var::load_next, 0); }},
        {"the player is dying",
         [](CInstance*, CInstance* p) { Set(p, var::state, game::row::PlayerDieState); }},
        {"the player is held by the ice", [](CInstance*, CInstance* p) { Set(p, var::permission_ice_crack, 1); }},
        {"the game is paused", [](CInstance*, CInstance*) { SetGlobal(var::paused, 1); }},
        {"nothing in the way", [](CInstance*, CInstance*) {}},
    };
    DestRun run;
    run.body = [&](CInstance* controller) {
        playertest::SpawnAsGenerator spawn(0, true);
        CInstance* p = Find(spawn.Make(controller, 0, kX, kY));
        if (!p) return run.Report("no player");
        const DestCase c{"", 0};
        for (const Refusal& r : cases) {
            DestroyAll(controller, game::object::o_door);
            SetGlobal(var::run, 1);
            // The paused row sets this global, so it is cleared before each case is built and
            // again after the step, before the values are read.
            SetGlobal(var::paused, 0);
            Apply(controller, Start(c), c);
            ReadyPlayer(p);
            CInstance* d = MakeDoor(spawn.generator, controller, 0, kX, kY);
            Set(d, var::player_near_door, p->id);
            // Comes after the door has been opened and given its player, so the obstacle is not
            // overwritten by the set-up.
            r.set(d, p);
            // Taken once the obstacle is in place, so the change it makes itself, such as
            // load_next going to 0, does not count as something the door did.
            const std::string before = Text(Read(controller, p));
            StepDoor(d);
            SetGlobal(var::paused, 0);
            const bool untouched = Text(Read(controller, p)) == before;
            // load_next is reported as well to show that a refused request stays pending at 1; it
            // is used up only when the door takes the player in.
            run.Report(std::string(r.name) + ": " + (untouched ? "stays" : "enters") + ", load_next " +
                       Num(GetGlobal(var::load_next)) + ", jump " + Num(Get(p, var::jump_in_door)));
        }
    };
    EXPECT_EQ(run.Go(),
              "the door is shut: stays, load_next 1, jump 0\n"
              "the door is locked: stays, load_next 1, jump 0\n"
              "the door is covered: stays, load_next 1, jump 0\n"
              "nobody stands on it: stays, load_next 1, jump 0\n"
              "nobody asked: stays, load_next 0, jump 0\n"
              "the player is dying: stays, load_next 1, jump 0\n"
              "the player is held by the ice: stays, load_next 1, jump 0\n"
              "the game is paused: stays, load_next 1, jump 0\n"
              "nothing in the way: enters, load_next 0, jump 1\n");
}

// ---------------------------------------------------------------------------
// Records

inline std::string T(CInstance* by, const char* key) {
    // Looks a key up in the language's texts. A key without a string yields a text containing the
    // word "missing", which the tournament map test searches for.
    script::Value map, v;
    script::ReadGlobal(var::lan_map.slot, *map);
    script::Builtin(by, by, v, builtin::ds_map_find_value, map, key);
    return v->Kind() == kKindString ? v->GetStringText() : "(missing " + std::string(key) + ")";
}

// The announcement of an area's tournament map in each language's word order.
inline std::string Announcement(CInstance* by, double lan, const char* area) {
    // The pieces are read once and then arranged by language. The tournament note already carries
    // its leading blank and brackets.
    const std::string n = T(by, area), a = T(by, "area"), t = " (" + T(by, "tournament") + ")";
    switch (int(lan)) {
        case 1: return n + " " + a + t + "##" + T(by, "unlocked_f");
        case 2: return a + " " + T(by, "unlocked") + ":##" + n + t;
        case 3: return n + " " + T(by, "area_end") + t + "##" + T(by, "unlocked_end");
        case 4: return a + " " + n + t + "##" + T(by, "unlocked_f");
        // The one order that needs neither the word for area nor the tournament note: its two
        // parts enclose the name.
        case 6: return T(by, "unlocked_area_part1") + n + T(by, "unlocked_area_part2");
        case 7: return a + " " + n + t + "##" + T(by, "unlocked_f_s");
        case 9: return n + " " + a + t + " " + T(by, "unlocked");
        case 10: return n + a + t + " " + T(by, "unlocked");
        // Serves language 0 and every number without its own line, among them 5 and 8.
        default: return n + " " + a + t + "##" + T(by, "unlocked");
    }
}

// Empties the list but keeps it, so the id held in the global stays valid for the game and for the
// reads that follow.
inline void ClearList(CInstance* by, const VariableRefEntry& list) {
    script::Value r;
    script::Builtin(by, by, r, builtin::ds_list_clear, GetGlobal(list));
}
inline void AddTo(CInstance* by, const VariableRefEntry& list, const char* entry) {
    script::Value r;
    script::Builtin(by, by, r, builtin::ds_list_add, GetGlobal(list), entry);
}

// By the names of the rows, run 0 is an ordinary run, 1 a seeded one, 2 a daily one and 3 a
// challenge. Only 0 and 3 unlock maps.
struct AreaCase {
    const char* name;
    double kind, world;  // the door and the area it stands in
    double run = 0, dontUnlock = 0, lan = 0;
    bool known = false;  // the map's letter is in maps_list already
};

// Enters each area under different run kinds and languages, then compares three things at once:
// the list of known maps, the five lock flags and the queued announcements.
TEST(DoorRecords, ANewAreaUnlocksItsTournamentMapOnceWithItsAnnouncementInTheLanguagesWordOrder) {
    struct Area {
        const char* letter;
        const char* key;
        int32_t index;
    };
    // The position in this table is the area's number and also its index in map_locked. The keys
    // name the texts from which the announcement is built.
    const Area areas[6] = {{"A", "swamp", 0},       {"B", "graveyard", 1}, {"C", "red_forest", 2},
                           {"D", "dry_lakes", 3},   {"E", "dungeon", 4},   {"F", "rift", 5}};
    std::vector<AreaCase> cases = {
        {"graveyard, ordinary run", 3, 0},
        {"red forest, challenge run", 3, 1, 3},
        {"dungeon from the red forest", 3, 2},
        {"dungeon from the dried-out lake", 3, 3},
        {"rift", 3, 4},
        {"dried-out lake by its own door", 4, 2},
        {"seeded run", 3, 0, 1},
        {"daily run", 3, 1, 2},
        {"unlocking switched off", 3, 0, 0, 1},
        {"map known already", 3, 0, 0, 0, 0, true},
        {"out of the rift", 3, 5},
    };
    // The remainder by 5 walks through areas 0 to 4 twice and leaves out the rift, whose exit
    // leads to area 0 and would announce nothing.
    for (double lan = 1; lan <= 10; ++lan) cases.push_back({"in another language", 3, std::fmod(lan, 5), 0, 0, lan});
    const double next[6] = {1, 2, 4, 4, 5, 0};
    DestRun run;
    run.body = [&](CInstance* controller) {
        playertest::SpawnAsGenerator spawn(0, true);
        CInstance* p = Find(spawn.Make(controller, 0, kX, kY));
        if (!p) return run.Report("no player");
        // Lets one announcement in language 0 through to the report, where its text is looked at
        // after the run.
        bool shown = false;
        for (const AreaCase& c : cases) {
            // A door of kind 4 leads to area 3 from anywhere; the others follow the table of next
            // areas.
            const int32_t entered = c.kind == 4 ? 3 : int32_t(next[int(c.world)]);
            const Area& a = areas[entered];
            ClearList(controller, var::maps_list);
            // The first area's map is known from the start, which is why map_locked is only set
            // and read from 1 to 5.
            AddTo(controller, var::maps_list, "A");
            if (c.known) AddTo(controller, var::maps_list, a.letter);
            ClearList(controller, var::end_unlocked);
            for (int32_t k = 1; k <= 5; ++k) SetGlobal(var::map_locked, 1, k);
            SetGlobal(var::dont_unlock, c.dontUnlock);
            SetGlobal(var::lan_number, c.lan);
            // Only the records matter here, so the texts that Enter returns are dropped.
            Enter(controller, spawn, p, {"", c.kind, c.world, 3}, c.run);
            // All four conditions must hold. Leaving the rift fails on the last one, since it
            // enters area 0.
            const bool unlocks = (c.run == 0 || c.run == 3) && c.dontUnlock == 0 && !c.known && entered != 0;
            std::string maps = "[A", locked;
            if (c.known || unlocks) maps += std::string(",") + a.letter;
            maps += "]";
            // One digit for each of the areas 1 to 5. Unlocking the graveyard gives "01111" and
            // the dungeon "11101"; with nothing unlocked it is "11111".
            for (int32_t k = 1; k <= 5; ++k) locked += Num(unlocks && k == a.index ? 0 : 1);
            // At most one announcement can be queued, since the list was emptied before the entry.
            const std::string ends = unlocks ? "[" + Announcement(controller, c.lan, a.key) + "]" : "[]";
            std::string gotLocked;
            for (int32_t k = 1; k <= 5; ++k) gotLocked += Num(GetGlobal(var::map_locked, k));
            const std::string gotAll =
                List(controller, GetGlobal(var::maps_list)) + " " + gotLocked + " " + List(controller, GetGlobal(var::end_unlocked));
            const std::string want = maps + " " + locked + " " + ends;
            run.Report(std::string(c.name) + " " + Num(c.lan) + ": " + (gotAll == want ? "as the rules say" : gotAll + " want " + want));
            if (unlocks && !shown && c.lan == 0) {
                shown = true;
                run.Report("text: " + List(controller, GetGlobal(var::end_unlocked)));
            }
        }
    };
    std::string report = run.Go();
    // The English announcement is read from the language's texts: some
    // text, none missing; the line then leaves the report.
    const size_t text = report.find("text: [");
    // The position is used to cut and erase below, so the test must not go on without it.
    ASSERT_NE(text, std::string::npos) << report;
    const size_t end = report.find('\n', text);
    const std::string shown = report.substr(text, end - text);
    EXPECT_EQ(shown.find("missing"), std::string::npos) << shown;
    // The bracket opens the tournament note, so its presence shows that the whole announcement was
    // put together and not just a name.
    EXPECT_NE(shown.find(" ("), std::string::npos) << shown;
    // Takes the line break along with the line, which leaves the report with just the fixed
    // sentences.
    report.erase(text, end - text + 1);
    std::string want;
    for (const AreaCase& c : cases) want += std::string(c.name) + " " + Num(c.lan) + ": as the rules say\n";
    EXPECT_EQ(report, want);
}

// The decision hangs on the area being entered: the red forest and the dried-out lake can queue
// the entry, the graveyard and the dungeon do not.
TEST(DoorRecords, CragIsQueuedOnceAfterTwoCleanGraveyardRunsWhileItsLogEntryIsLocked) {
    // The count comes after run in the fields, so every row has to spell out run even when it is
    // 0.
    struct CragCase {
        const char* name;
        double kind, world;
        double clean0, clean1, locked;
        bool queued;  // "crag" is in unlock_now already
        double run = 0;
        double crags;  // how many "crag" unlock_now holds after
    };
    // A seeded run still queues the entry, unlike the tournament maps, which such a run does not
    // unlock.
    const std::vector<CragCase> cases = {
        {"into the red forest", 3, 1, 1, 1, 1, false, 0, 1},
        {"into the dried-out lake", 4, 2, 1, 1, 1, false, 0, 1},
        {"into the red forest, a seeded run", 3, 1, 1, 1, 1, false, 1, 1},
        {"queued already", 3, 1, 1, 1, 1, true, 0, 1},
        {"the first player was hit", 3, 1, 0, 1, 1, false, 0, 0},
        {"the second player was hit", 4, 2, 1, 0, 1, false, 0, 0},
        {"unlocked already", 3, 1, 1, 1, 0, false, 0, 0},
        {"into the graveyard", 3, 0, 1, 1, 1, false, 0, 0},
        {"into the dungeon", 3, 2, 1, 1, 1, false, 0, 0},
    };
    DestRun run;
    run.body = [&](CInstance* controller) {
        playertest::SpawnAsGenerator spawn(0, true);
        CInstance* p = Find(spawn.Make(controller, 0, kX, kY));
        if (!p) return run.Report("no player");
        for (const CragCase& c : cases) {
            ClearList(controller, var::unlock_now);
            if (c.queued) AddTo(controller, var::unlock_now, "crag");
            // One flag for each of the two players; a single 0 is enough to keep the entry out.
            SetGlobal(var::graveyard_no_damage, c.clean0, 0);
            SetGlobal(var::graveyard_no_damage, c.clean1, 1);
            // Cell (3, 49) of the log grid holds whether the entry is still locked. With 0 there,
            // nothing is queued.
            script::BuiltinReal(controller, controller, builtin::ds_grid_set, GetGlobal(var::log_locked), 3, 49, c.locked);
            Enter(controller, spawn, p, {"", c.kind, c.world, 3}, c.run);
            const double list = GetGlobal(var::unlock_now);
            // Counts every occurrence and not just whether there is one, so an entry queued twice
            // would give 2 and fail the row.
            double crags = 0;
            const double n = script::BuiltinReal(controller, controller, builtin::ds_list_size, list);
            for (int32_t i = 0; i < int32_t(n); ++i) {
                script::Value v;
                script::Builtin(controller, controller, v, builtin::ds_list_find_value, list, i);
                // The kind is tested first, because only a string has text to compare.
                if (v->Kind() == kKindString && std::string(v->GetStringText()) == "crag") ++crags;
            }
            run.Report(std::string(c.name) + ": " + Num(crags));
        }
    };
    std::string want;
    for (const CragCase& c : cases) want += std::string(c.name) + ": " + Num(c.crags) + "\n";
    EXPECT_EQ(run.Go(), want);
}

// The achievements the loop records set, with Steam answering as a case says.
inline double g_steamOn = 0;
// Keeps the names in the order they were set and has to be emptied before each case.
inline std::vector<std::string> g_achievements;
// Stands in for the builtin of the same name. The result is freed and reset before a number goes
// in, so nothing it held earlier is leaked or misread.
inline void SteamInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.Free();
    result.InitUnset();
    result.SetReal(g_steamOn);
}
// Notes the name whatever g_steamOn says. A call made while Steam is off would therefore appear in
// the list and fail the row that expects none.
inline void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && args[0].Kind() == kKindString) g_achievements.push_back(args[0].GetStringText());
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}

// One exit from the rift per row, with three effects read back: marks in challenges_completed, the
// weapon purchases and the achievements.
TEST(DoorRecords, LeavingTheRiftMarksTheChallengeForItsPlayersClearsPurchasesAndSetsTheLoopAchievements) {
    struct LoopCase {
        const char* name;
        double run, players;
        bool secondGone;  // the second entry names a player that has gone
        double loop, artefacts, steam;
        // Each mark is the challenge's number and a player's skin joined by an underscore, so 7_4
        // is challenge 7 done with skin 4.
        const char* marks;         // the challenge marks after, by the players' skins 4, 5, 6
        const char* achievements;  // set, in order
    };
    // Three players still leave only the first two marks. Arriving in loop 2 or 3 brings its own
    // achievement and arriving in loop 4 none; 25 artefacts on leaving loop 1 add another, which
    // 24 do not, nor do 30 on leaving later loops.
    const std::vector<LoopCase> cases = {
        {"solo challenge", 3, 1, false, 1, 0, 1, "7_4", "ach_deja_vu"},
        {"two players' challenge", 3, 2, false, 1, 25, 1, "7_4 7_5", "ach_deja_vu ach_deceptive_mind"},
        {"three players' challenge", 3, 3, false, 2, 30, 1, "7_4 7_5", "ach_loop_the_loop"},
        {"the second player gone", 3, 2, true, 3, 30, 1, "7_4", ""},
        {"an ordinary run, 24 artefacts", 0, 2, false, 1, 24, 1, "", "ach_deja_vu"},
        {"a seeded run without Steam", 1, 1, false, 1, 40, 0, "", ""},
    };
    DestRun run;
    run.body = [&](CInstance* controller) {
        // Both builtins are replaced before any door steps, so the achievements go into the list
        // and never to Steam.
        controllerstep::Replace("steam_initialised", SteamInitialised);
        controllerstep::Replace("steam_set_achievement", SetAchievement);
        playertest::SpawnAsGenerator spawn(0, true);
        std::vector<CInstance*> players;
        for (int32_t k = 0; k < 3; ++k) {
            // The three stand at x 240, 280 and 320, off the door. Enter then moves the first one
            // onto it.
            CInstance* q = Find(spawn.Make(controller, k, kX + 40 * (k + 1), kY + 40));
            if (!q) return run.Report("no player");
            Set(q, var::skin, 4 + k);
            players.push_back(q);
        }
        CInstance* p = players[0];
        for (const LoopCase& c : cases) {
            // The marks of the row before are wiped. The same map value is used again below to
            // look the marks up.
            script::Value r, map;
            script::ReadGlobal(var::challenges_completed.slot, *map);
            script::Builtin(controller, controller, r, builtin::ds_map_clear, map);
            SetGlobal(var::challenge, 7);
            SetGlobal(var::players, c.players);
            // In this test the entries hold the ids of the players in order, which is where the
            // challenge finds the skins to mark.
            for (int32_t k = 0; k < 3; ++k) SetOf(controller->id, var::story_ui_text, players[size_t(k)]->id, k);
            if (c.secondGone) {
                // The id of an instance that has gone.
                const double gone = Make(controller, kTeddy, 0, 0);
                // Destroying it at once leaves an id that was real but no longer belongs to
                // anything, as a player who has left would.
                script::BuiltinReal(controller, controller, builtin::instance_destroy, gone);
                SetOf(controller->id, var::story_ui_text, gone, 1);
            }
            // Set to 1 beforehand so that the expected 0000 can only come from the door clearing
            // them.
            for (int32_t k = 0; k < 4; ++k) SetGlobal(var::weapons_purchased, 1, k);
            SetGlobal(var::artefacts_collected, c.artefacts);
            g_steamOn = c.steam;
            g_achievements.clear();
            Enter(controller, spawn, p, {"", 3, 5, 3, c.loop}, c.run);
            std::string marks, achievements, purchases;
            for (int32_t skin = 4; skin <= 6; ++skin) {
                const std::string key = "7_" + std::to_string(skin);
                if (script::Truth(script::BuiltinReal(controller, controller, builtin::ds_map_exists, map, key.c_str())))
                    marks += (marks.empty() ? "" : " ") + key;
            }
            for (const std::string& a : g_achievements) achievements += (achievements.empty() ? "" : " ") + a;
            for (int32_t k = 0; k < 4; ++k) purchases += Num(GetGlobal(var::weapons_purchased, k));
            // The size of the map stands beside the marks found, because the lookup tries only
            // skins 4 to 6. A mark under any other key would raise the size above the number
            // listed.
            run.Report(std::string(c.name) + ": marks [" + marks + "] of " +
                       Num(controllerstep::Call(controller, "ds_map_size", {map.Real()})) + ", purchases " +
                       purchases + ", loop " + Num(GetGlobal(var::loop_number)) + ", [" + achievements + "]");
        }
    };
    std::string want;
    for (const LoopCase& c : cases) {
        const std::string marks = c.marks;
        // The marks are separated by single blanks, so their number is the blanks plus one, or
        // none for an empty text.
        const size_t n = marks.empty() ? 0 : size_t(std::count(marks.begin(), marks.end(), ' ') + 1);
        want += std::string(c.name) + ": marks [" + marks + "] of " + Num(double(n)) + ", purchases 0000, loop " +
                Num(c.loop + 1) + ", [" + c.achievements + "]\n";
    }
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// The door seen from the player's move state

// What irandom gives while a case holds a draw for it, and how often it was asked.
inline BuiltinRoutine g_irandom = nullptr;
// A negative value means that the case holds no draw, and the real irandom answers.
inline double g_draw = -1;
inline int32_t g_draws = 0;
// True only while the first player's move state runs, so draws made elsewhere in the frame neither
// take the scripted value nor count.
inline bool g_armed = false;
// The range asked for is ignored and the case's number is returned as it is. Calls handed on to
// the real routine are not counted, so a case without a draw always reports 0.
inline void ScriptedIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!g_armed || g_draw < 0) return g_irandom(result, self, other, argc, args);
    ++g_draws;
    result.Free();
    result.InitUnset();
    result.SetReal(g_draw);
}

// The take button as the door section left it in this step. The floor-item
// section that closes the move state lets an unclaimed button go when no
// item lies, so the doors' own result is read where that section begins (at
// its first statement, the test for any item); a player whose state did not
// get there shows the button as it stands.
inline BuiltinRoutine g_instanceExists = nullptr;
// Holds the button's visibility by player id, and is emptied before every frame so that no value
// from an earlier case survives.
inline std::map<int32_t, double> g_doorsLeft;
inline void NotedInstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const StackTraceRecord* head = StackTrace_Head();
    // Recognises the place by script name and line. If statements move in that script the number
    // has to follow, or nothing is noted and DoorsLeft falls back to the button as it stands at
    // the time of reading.
    if (self && head && head->name && std::string(head->name) == "tsl_Script_PlayerMoveState" && head->line == 1647)
        g_doorsLeft[self->id] = GetOf(int32_t(Get(self, var::take_button)), var::visible);
    // The real builtin runs in either case, so the game gets its proper answer and the note has no
    // effect on play.
    g_instanceExists(result, self, other, argc, args);
}
// Prefers the value noted at the start of the floor-item section. A player whose step never
// reached it has no entry, and the button is read directly.
inline double DoorsLeft(CInstance* p) {
    const auto it = g_doorsLeft.find(p->id);
    return it != g_doorsLeft.end() ? it->second : GetOf(int32_t(Get(p, var::take_button)), var::visible);
}

// The defaults describe an open door with the player on it and nothing pressed, so a row sets only
// what differs. The keyboard field is the number of the player using it, and -1 means no one.
struct UseCase {
    const char* name;
    double closed = 0, locked = 0;
    bool onDoor = true;
    double keys = 0, brokenLock = 0;
    double draw = -1;  // what irandom answers
    double press = 0, press2 = 0, keyboard = -1;
    // The starting state of the button matters when the doors are not open yet: the section then
    // leaves it alone, so both 0 and 1 are tried.
    double allOpen = 1, visibleBefore = 0;
    double ability = 0;
    bool abilityObject = false;
    bool coinLies = false;
    double rope0 = 0, coins0 = 0, rope1 = 0, coins1 = 0, lives1 = 1;
    bool redWire = false;
    double alarm = kLongAlarm;
};

// What the door section is to leave, by its rules (the button as it stands
// where the floor-item section begins: that section, which follows the
// doors, hides a button no interaction claimed when no item lies).
inline std::string UseExpected(const UseCase& c) {
    const bool gate = c.allOpen == 1;
    // A door that is shut but not locked is of no use even with keys. A locked one needs at least
    // one.
    const bool usable = gate && c.onDoor && (c.closed == 0 || (c.locked == 1 && c.keys > 0));
    // The second key counts only for the player on the keyboard, who here is player 0.
    const bool pressed = c.press == 1 || (c.press2 == 1 && c.keyboard == 0);
    // A press hides the prompt in the same step, both on going through and on spending a key.
    double visible = !gate ? c.visibleBefore : (usable && !pressed ? 1 : 0);
    std::string near = "nobody", views, sounds, notices;
    double load = 0, invincible = 0, locked = c.locked, keys = c.keys, alarm = c.alarm, draws = 0;
    bool abilityKept = c.abilityObject, wires = c.redWire;
    double coins0 = c.coins0, coins1 = c.coins1;
    if (usable && pressed) {
        // A usable door that is not locked must be open, so this is the way through. No key is
        // spent even if some are held.
        if (c.locked == 0) {
            near = "player 0";
            load = 1;
            invincible = 1;
            const double a = c.ability;
            // The object is lost with these five abilities only; any other from 0 to 13 keeps it.
            if (c.abilityObject && (a == 6 || a == 8 || a == 9 || a == 10 || a == 12)) abilityKept = false;
            // Coins are taken from holders of the rope loop only while a coin lies in the level.
            // The second player must also have lives left; the first always has one here.
            if (c.coinLies) {
                if (c.rope0 == 1 && coins0 > 0) {
                    coins0 = 0;
                    notices += " 0:2882";
                }
                if (c.lives1 > 0 && c.rope1 == 1 && coins1 > 0) {
                    coins1 = 0;
                    notices += " 1:2882";
                }
            }
            wires = false;
        } else {
            // The lock asks for a draw only with the broken lock artefact. Without it, a key
            // always opens the door.
            draws = c.brokenLock == 1 ? 1 : 0;
            // The key is gone whether it opens the lock or breaks.
            keys -= 1;
            // Draws up to 69 break the key, and the door stays locked with its alarm untouched; 70
            // opens it.
            if (c.brokenLock == 1 && c.draw <= 69) {
                views = " 3316";
                sounds = " 379 13 -1";
                notices += " 0:2750";
            } else {
                locked = 0;
                views = " 3315";
                // The opening check is brought forward but never put off: 100000 becomes 1, and an
                // alarm already at 1 stays there.
                if (alarm > 1) alarm = 1;
                sounds = " 72 13 -1";
            }
        }
    }
    // Begin sets the collected count to the coins plus 10, and coins taken at the door come off it
    // as well. Five coins lost means 15 falls to 10; five coins kept leaves 15.
    return "visible " + Num(visible) + ", near " + near + ", load " + Num(load) + ", invincible " + Num(invincible) +
           ", locked " + Num(locked) + ", keys " + Num(keys) + ", views [" + views + " ], sounds [" + sounds +
           " ], notices [" + notices + " ], alarm " + Num(alarm) + ", draws " + Num(draws) + ", ability object " +
           (c.abilityObject ? (abilityKept ? "kept" : "gone") : "none") + ", coins " + Num(coins0) + " " +
           Num(coins1) + " collected " + Num(10 + c.coins0 - (c.coins0 - coins0)) + " " +
           Num(10 + c.coins1 - (c.coins1 - coins1)) + ", wires " + (wires ? "kept" : "none");
}

// Two device-less players in the move state of a running level, the first
// at (kX, kY), the second further along; one case a frame from kFirst on,
// read as the second player's step begins (the doors and the first player
// have stepped by then).
struct UseRun : runstatetest::LevelRun {
    // Case k runs in frame 5 + k. Earlier frames carry no case and nothing is reported for them.
    static constexpr int32_t kFirst = 5;
    std::vector<UseCase> cases;
    std::vector<std::string> sounds, notices;
    // -4 is the engine's value for no instance.
    double door = -4, teddy = -4;
    // The hooks below hold a pointer to this object, so it must stay where it is until the run has
    // finished.
    UseRun() {
        level.slots = {0, 1};
        // Keeps the first three arguments of each sound, which appear in the expectation as, for
        // example, "72 13 -1".
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            for (int i = 0; i < argc && i < 3; ++i) sounds.push_back(Num(ScriptValue_ToReal(*args[i])));
        });
        // Stored as player and number joined by a colon, so that sorting by text later groups the
        // notices by player.
        harness.WatchScript(game::row::SendToItemsEffect, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc >= 2) notices.push_back(Num(ScriptValue_ToReal(*args[0])) + ":" + Num(ScriptValue_ToReal(*args[1])));
        });
        harness.WatchScript(game::row::PlayerMoveState, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            g_armed = self == PlayerIn(0);
        });
        harness.WatchEvent(game::event::o_Player_Step_0, [this](CInstance* self, CInstance*) {
            if (self != PlayerIn(1)) return;
            g_armed = false;
            // The count includes the frame now running, hence the minus one: in frame 5 it stands
            // at 6, which gives case 0.
            const int32_t k = harness.FramesStarted() - 1 - kFirst;
            if (k >= 0 && size_t(k) < cases.size()) harness.Report(Seen(cases[size_t(k)]));
        });
        setUp = [](int32_t, CInstance*) {
            // The real routines are saved in the two pointers, which the replacements need for
            // handing calls on.
            controllerstep::Replace("irandom", ScriptedIrandom, &g_irandom);
            controllerstep::Replace("instance_exists", NotedInstanceExists, &g_instanceExists);
        };
        beforeStep = [this](int32_t frame, CInstance* controller) {
            g_doorsLeft.clear();
            const int32_t k = frame - kFirst;
            if (k >= 0 && size_t(k) < cases.size()) Begin(controller, cases[size_t(k)]);
        };
    }
    // Sets up a case in the frame in which it is judged. All that an earlier case may have changed
    // is written again here.
    void Begin(CInstance* controller, const UseCase& c) {
        // Gun views are cleared too, because the views left by one key would otherwise be listed
        // under the next case.
        for (int32_t object : {game::object::o_door, kGunView, kCoin, kRedWire, kTeddy}) DestroyAll(controller, object);
        sounds.clear();
        notices.clear();
        g_draw = c.draw;
        g_draws = 0;
        SetGlobal(var::all_doors_open, c.allOpen);
        SetGlobal(var::t_on, 0);
        SetGlobal(var::door_no_entry, 0);
        // A press in the case before leaves this at 1, which would mix its request with the result
        // of this one.
        SetGlobal(var::load_next, 0);
        SetGlobal(var::with_keyboard, c.keyboard);
        SetGlobal(var::with_mouse, -1);
        SetGlobal(var::inv_keys, c.keys, 0);
        SetGlobal(var::artefact_broken_lock, c.brokenLock, 0);
        SetGlobal(var::artefact_broken_lock, 0, 1);
        const double rope[2] = {c.rope0, c.rope1}, coins[2] = {c.coins0, c.coins1};
        for (int32_t n = 0; n < 2; ++n) {
            SetGlobal(var::artefact_rope_loop, rope[n], n);
            SetGlobal(var::inv_coins, coins[n], n);
            // Ten more than the coins held, so the expectation can tell coins taken off the
            // collected count from a count simply reset to 0.
            SetGlobal(var::coins_collected, coins[n] + 10, n);
            CInstance* p = PlayerIn(n);
            if (!p) continue;
            ReadyPlayer(p);
            // ReadyPlayer puts both players at the same place, so the shift has to follow it. The
            // second ends up at x 300, off the door.
            Set(p, var::x, kX + 100 * n);
            Set(p, var::story_id, n);
            Set(p, var::ability_object, -1);
            SetOf(int32_t(Get(p, var::take_button)), var::visible, n == 0 ? c.visibleBefore : 0);
        }
        CInstance* p = PlayerIn(0);
        CInstance* q = PlayerIn(1);
        if (!p || !q) return;
        Set(q, var::player_lives, c.lives1);
        Set(p, var::player_lives, 1);
        Set(p, var::ability, c.ability);
        teddy = -4;
        // The object is made in the world and also put in the player's slot, as Seen checks that
        // both the object and the slot are dealt with.
        if (c.abilityObject) {
            teddy = Make(controller, kTeddy, kX, kY);
            Set(p, var::ability_object, teddy);
        }
        Set(p, var::key_action, c.press);
        Set(p, var::key_action2, c.press2);
        playertest::SpawnAsGenerator spawn;
        CInstance* d = MakeDoor(spawn.generator, controller, 0, c.onDoor ? kX : kFar, c.onDoor ? kY : kFar);
        door = d ? d->id : -4;
        if (d) {
            // MakeDoor hands back an open, unlocked door with a long alarm, so the case's own
            // values come after it.
            Set(d, var::closed, c.closed);
            Set(d, var::locked, c.locked);
            Set(d, var::delta_alarm, c.alarm, 0);
        }
        // Lies out of reach, so it counts as lying in the level without anyone picking it up.
        if (c.coinLies) Make(controller, kCoin, kFar, kFar + 100);
        if (c.redWire) Make(controller, kRedWire, kFar + 100, kFar);
    }
    // Has to produce the same text as UseExpected, piece by piece; a change to the wording of one
    // needs the same change in the other.
    std::string Seen(const UseCase& c) {
        CInstance* p = PlayerIn(0);
        CInstance* by = PlayerIn(1);
        if (!p || !by) return "no players";
        const double near = GetOf(int32_t(door), var::player_near_door);
        std::string views, s, n;
        // The views are told apart by sprite, listed in the engine's own order of instances.
        const double count = Count(by, kGunView);
        for (int32_t i = 0; i < int32_t(count); ++i)
            views += " " + Num(GetOf(int32_t(script::BuiltinReal(by, by, builtin::instance_find, kGunView, i)), var::sprite_index));
        for (size_t i = 0; i < sounds.size(); ++i) s += " " + sounds[i];
        // The players' notices by player (a with over the players visits them in the engine's order).
        std::vector<std::string> sorted = notices;
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& x : sorted) n += " " + x;
        // The object and the slot are judged separately: "kept" or "gone" needs both to agree, and
        // a mixed state gets its own wording, which no expectation contains.
        const bool teddyAlive = teddy >= 0 && script::Truth(script::BuiltinReal(by, by, builtin::instance_exists, teddy));
        return std::string(c.name) + ": visible " + Num(DoorsLeft(p)) +
               ", near " + (near == p->id ? "player 0" : near == -1 ? "nobody" : Num(near)) + ", load " +
               Num(GetGlobal(var::load_next)) + ", invincible " + Num(Get(p, var::invincible)) + ", locked " +
               Num(GetOf(int32_t(door), var::locked)) + ", keys " + Num(GetGlobal(var::inv_keys, 0)) + ", views [" +
               views + " ], sounds [" + s + " ], notices [" + n + " ], alarm " +
               Num(GetOf(int32_t(door), var::delta_alarm, 0)) + ", draws " + Num(g_draws) + ", ability object " +
               (teddy < 0 ? "none" : teddyAlive && Get(p, var::ability_object) == teddy ? "kept" : teddyAlive ? "kept, slot cleared" : Get(p, var::ability_object) == -1 ? "gone" : "gone, slot kept") +
               ", coins " + Num(GetGlobal(var::inv_coins, 0)) + " " + Num(GetGlobal(var::inv_coins, 1)) + " collected " +
               Num(GetGlobal(var::coins_collected, 0)) + " " + Num(GetGlobal(var::coins_collected, 1)) + ", wires " +
               (Count(by, kRedWire) > 0 ? "kept" : "none");
    }
    // Leaves a spare frame at the end: with 16 cases the last one runs in frame 20, and Run is
    // given 22.
    std::string Go() { return Run(kFirst + int32_t(cases.size()) + 1); }
};

// One row per frame in the same running level, so these also show that one use of a door leaves
// nothing over for the next.
TEST(DoorUse, TheTakePromptShowsOnAnOpenDoorOrALockedOneWithAKeyAndAPressGoesThroughOrSpendsTheKey) {
    // Starts from the defaults of UseCase and lets the row change only the fields it is about.
    auto C = [](const char* name, std::function<void(UseCase&)> set) {
        UseCase c{name};
        set(c);
        return c;
    };
    const std::vector<UseCase> cases = {
        C("open door", [](UseCase&) {}),
        C("open door, pressed", [](UseCase& c) { c.press = 1; }),
        C("open door, the keyboard player's second key", [](UseCase& c) { c.press2 = 1; c.keyboard = 0; }),
        C("open door, another player's second key", [](UseCase& c) { c.press2 = 1; c.keyboard = 1; }),
        C("open door, pressed with keys: none spent", [](UseCase& c) { c.press = 1; c.keys = 2; }),
        C("shut door", [](UseCase& c) { c.closed = 1; c.press = 1; c.visibleBefore = 1; }),
        C("locked door without a key", [](UseCase& c) { c.closed = 1; c.locked = 1; c.press = 1; c.visibleBefore = 1; }),
        C("locked door with a key", [](UseCase& c) { c.closed = 1; c.locked = 1; c.keys = 1; }),
        C("locked door, a key spent", [](UseCase& c) { c.closed = 1; c.locked = 1; c.keys = 2; c.press = 1; }),
        C("locked door, its check already due", [](UseCase& c) { c.closed = 1; c.locked = 1; c.keys = 1; c.press = 1; c.alarm = 1; }),
        C("broken lock, the key breaks at 69", [](UseCase& c) { c.closed = 1; c.locked = 1; c.keys = 2; c.press = 1; c.brokenLock = 1; c.draw = 69; }),
        C("broken lock, the key breaks at 0", [](UseCase& c) { c.closed = 1; c.locked = 1; c.keys = 1; c.press = 1; c.brokenLock = 1; c.draw = 0; }),
        C("broken lock, the lock opens at 70", [](UseCase& c) { c.closed = 1; c.locked = 1; c.keys = 1; c.press = 1; c.brokenLock = 1; c.draw = 70; }),
        C("no door", [](UseCase& c) { c.onDoor = false; c.press = 1; c.visibleBefore = 1; }),
        C("doors not open yet", [](UseCase& c) { c.allOpen = 0; c.press = 1; c.visibleBefore = 1; }),
        C("doors not open yet, the prompt hidden", [](UseCase& c) { c.allOpen = 0; c.press = 1; }),
    };
    UseRun run;
    run.cases = cases;
    std::string want;
    for (const UseCase& c : cases) want += std::string(c.name) + ": " + UseExpected(c) + "\n";
    EXPECT_EQ(run.Go(), want);
}

// Every row presses the button, so the rows differ in what the player carries and what lies about
// in the level.
TEST(DoorUse, GoingThroughTakesTheAbilitysObjectTheRopeLoopsCoinsWhileCoinsLieAndTheRedWires) {
    auto C = [](const char* name, std::function<void(UseCase&)> set) {
        UseCase c{name};
        c.press = 1;
        set(c);
        return c;
    };
    std::vector<UseCase> cases;
    // Fourteen rows with the same name, for abilities 0 to 13. They are told apart by their order
    // in the report.
    for (double a = 0; a <= 13; ++a)
        cases.push_back(C("an ability's object", [a](UseCase& c) { c.ability = a; c.abilityObject = true; }));
    const std::vector<UseCase> more = {
        C("rope loops while a coin lies", [](UseCase& c) { c.coinLies = true; c.rope0 = 1; c.coins0 = 5; c.rope1 = 1; c.coins1 = 7; }),
        C("rope loops, no coin lying", [](UseCase& c) { c.rope0 = 1; c.coins0 = 5; c.rope1 = 1; c.coins1 = 7; }),
        C("the other carrier has no lives", [](UseCase& c) { c.coinLies = true; c.rope0 = 1; c.coins0 = 5; c.rope1 = 1; c.coins1 = 7; c.lives1 = 0; }),
        C("a carrier without coins, the other without the loop", [](UseCase& c) { c.coinLies = true; c.rope0 = 1; c.coins1 = 7; }),
        C("red wires", [](UseCase& c) { c.redWire = true; }),
        C("red wires on a locked door stay", [](UseCase& c) { c.redWire = true; c.closed = 1; c.locked = 1; c.keys = 1; }),
    };
    cases.insert(cases.end(), more.begin(), more.end());
    UseRun run;
    run.cases = cases;
    std::string want;
    for (const UseCase& c : cases) want += std::string(c.name) + ": " + UseExpected(c) + "\n";
    EXPECT_EQ(run.Go(), want);
}

// ---------------------------------------------------------------------------
// From the press to the entry, through the players' and the doors' own steps

// A running level whose doors step before the players (their object comes
// first), by their own Step where the door object has one, else by the
// test, at the same place in the frame.
struct PassRun : UseRun {
    // Left empty, the observer below reports nothing; a test sets it to the line it wants for each
    // frame.
    std::function<std::string()> look;
    PassRun() {
        cases.clear();
        // Joins the handler UseRun placed on the same event. That one acts on the second player
        // and this one on the first, so they do not get in each other's way.
        harness.WatchEvent(game::event::o_Player_Step_0, [this](CInstance* self, CInstance*) {
            if (self != PlayerIn(0)) return;
            const ObjectDef* door = Object_Get(game::object::o_door);
            // A door with its own Step event has been stepped by the engine already, and a second
            // step here would let it act twice in a frame.
            if (door && door->HasEvent(kEventStep, 0)) return;
            // The ids are collected first and each is looked up again, so a door that went during
            // an earlier step is skipped.
            for (int32_t id : gameharness::LiveInstances(game::object::o_door))
                if (CInstance* d = InstanceHash::Find(id)) StepDoor(d);
        });
        // Event 2 is the end step, by which time the ordinary steps of the frame are over. Only
        // the second player's run of it is used, which gives one line a frame.
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) {
            if (self != PlayerIn(1) || !look) return;
            const int32_t frame = harness.FramesStarted() - 1;
            // With a single case Go asks for 7 frames, so only frames 0 and 1 of this window are
            // reached and reported.
            if (frame >= kFirst && frame <= kFirst + 3) harness.Report("frame " + Num(frame - kFirst) + ": " + look());
        });
    }
};

// Doors step before players, so a press made in one frame can only be answered in the next. Frame
// 0 shows the request standing with the level still at 2; frame 1 shows it used up, the level at 3
// and further entry closed.
TEST(DoorPass, APressOnAnOpenDoorLetsTheDoorTakeThePlayerInOnItsNextStepAndKeepsEveryoneElseOut) {
    PassRun run;
    UseCase open{"open door"};
    open.press = 1;
    run.cases = {open};
    // Reads the run, both players and the door in one line. The countdown is given only as stopped
    // or running, as its exact value changes while it runs.
    run.look = [&run] {
        CInstance* p = run.PlayerIn(0);
        CInstance* q = run.PlayerIn(1);
        if (!p || !q) return std::string("no players");
        return "load_next " + Num(GetGlobal(var::load_next)) + ", no entry " + Num(GetGlobal(var::door_no_entry)) +
               ", near " + (GetOf(int32_t(run.door), var::player_near_door) == p->id ? "player 0" : "other") +
               ", jumps " + Num(Get(p, var::jump_in_door)) + " " + Num(Get(q, var::jump_in_door)) + ", into " +
               (Get(p, var::door_number) == run.door ? "the door" : Num(Get(p, var::door_number))) + ", level new " +
               Num(GetGlobal(var::level_number_new)) + ", countdown " +
               (script::Eq(GetGlobal(var::countdown_time), 0) ? "stopped" : "running") +
               ", entering " + Num(GetGlobal(var::player_enter_next_level)) + ", prompt " + Num(DoorsLeft(p)) +
               ", second's prompt " + Num(DoorsLeft(q));
    };
    // The second player stands on the door too and presses a frame later.
    run.beforeStep = [&run, prior = run.beforeStep](int32_t frame, CInstance* controller) {
        // The set-up of UseRun runs first, since it makes the door and puts both players in place;
        // what follows overrides parts of it.
        if (prior) prior(frame, controller);
        CInstance* q = run.PlayerIn(1);
        if (!q) return;
        if (frame == UseRun::kFirst) {
            SetGlobal(var::level_number, 2);
            SetGlobal(var::level_number_new, 2);
            SetGlobal(var::tutorial_shop, 0);
            SetGlobal(var::countdown_time, 4);
            SetGlobal(var::player_enter_next_level, 0);
            // Only x needs changing, since ReadyPlayer gave both players the same y.
            Set(q, var::x, kX);
            if (CInstance* d = Find(run.door)) Set(d, var::type, 0);
        }
        // By this frame the door has stepped and closed entry, so the second player's press comes
        // too late and that player's jump stays 0.
        if (frame == UseRun::kFirst + 1) Set(q, var::key_action, 1);
    };
    // The second player's press finds the doors closed to everyone: the
    // door section leaves its prompt as the step before left it.
    EXPECT_EQ(run.Go(),
              "open door: " + UseExpected(open) +
                  "\nframe 0: load_next 1, no entry 0, near player 0, jumps 0 0, into -1, level new 2, countdown running, "
                  "entering 0, prompt 0, second's prompt 1\n"
                  "frame 1: load_next 0, no entry 1, near player 0, jumps 1 0, into the door, level new 3, countdown "
                  "stopped, entering 1, prompt 0, second's prompt 1\n");
}

}  // namespace level_features_dest
