// Taking entries through the item action dispatch, on the real players of a
// running level: a gun becomes the held weapon and its gun is refreshed, an
// ability goes into the slot's arrays and the player (the replaced one falls
// as a pickup), and what came from the world is counted in the collection log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Calls.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/weapons/WeaponTable.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/items/ItemSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace items_dispatch {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kItem = itemtest::kItem;
constexpr double kNoone = itemtest::kNoone;

// The collection log's families by row (items, artefacts, abilities, guns)
// and how many entries each has.
constexpr int32_t kRowColumns[4] = {77, 75, 14, 57};

// A gun entry's collection-log column: the weapon id, but for the toaster,
// the swift and the drizzler.
constexpr double kGunLogNumber[57] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 20, 21, 22, 23, 24, 27, 25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                                      38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};

// The fourteen abilities: number, cooldown, icon sprite, use time.
struct AbilityRow {
    double number, cooldown, sprite, useTime;
};
constexpr AbilityRow kAbilities[14] = {
    {0, 0.63, game::sprite::s_ability_feather_icon, 0},  {1, 15, game::sprite::s_ability_bubble_icon, 5},
    {2, 5, game::sprite::s_ability_propeller_icon, 0},   {3, 15, game::sprite::s_ability_icicle_icon, 0},
    {4, 8, game::sprite::s_ability_teleporter_icon, 0},  {5, 1, game::sprite::s_ability_nails_icon, 0},
    {6, 20, game::sprite::s_ability_teddy_icon, 3},      {7, 7, game::sprite::s_ability_egg_bomb_icon, 0},
    {8, 15, game::sprite::s_ability_iron_wings_icon, 3}, {9, 5, game::sprite::s_ability_trigger_icon, 0},
    {10, 3, game::sprite::s_ability_fuser_icon, 0},      {11, 16, game::sprite::s_ability_absorber_icon, 0},
    {12, 0.5, game::sprite::s_ability_assist_icon, 0},   {13, 2, game::sprite::s_ability_switch_icon, 0},
};

// What the engine's irandom gives while a case runs; -1 leaves it to the
// engine. The range it was last asked for is noted.
inline double g_roll = -1;
inline double g_rollAsked = -99;
inline BuiltinRoutine g_irandom = nullptr;
inline void Roll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_rollAsked = argc > 0 ? ScriptValue_ToReal(args[0]) : -99;
    if (g_roll >= 0) {
        result.SetReal(g_roll);
        return;
    }
    g_irandom(result, self, other, argc, args);
}

// A pickup made while an entry was taken, as its creation found the kind
// globals, and the instance it became.
struct Drop {
    double itemIs, itemSpecific;
    int32_t id;
};

// A running level whose players take entries; the gun refresh's calls and
// the pickups created are noted.
struct DispatchRun : runstatetest::LevelRun {
    std::vector<std::string> refreshes;
    std::vector<Drop> drops;

    DispatchRun() {
        static const std::pair<int32_t, const char*> kRows[] = {{game::row::GunStats, "GunStats"},
                                                                {game::row::GunTipSelect, "GunTipSelect"},
                                                                {game::row::GunFlashSelect, "GunFlashSelect"}};
        for (const auto& [row, name] : kRows)
            harness.WatchScript(row, [this, name = name](CInstance* self, CInstance*, int, ScriptValue**) {
                const bool player = self && self->objectIndex == game::object::o_Player;
                refreshes.push_back(std::string(name) +
                                    (player ? " gun " + Num(Get(self, var::gun)) : " not on a player"));
            });
        harness.WatchEvent(game::event::o_item_Create_0, [this](CInstance* self, CInstance*) {
            drops.push_back({GetGlobal(var::item_is), GetGlobal(var::item_specific), self ? self->id : -1});
        });
        harness.beforeFirstRoom = [] { controllerstep::Replace("irandom", Roll, &g_irandom); };
    }
    void Report(const std::string& line) { harness.Report(line); }
    // The refresh calls since the last look, joined.
    std::string Refreshes() {
        std::string out;
        for (const std::string& r : refreshes) out += (out.empty() ? "" : ", ") + r;
        refreshes.clear();
        return out.empty() ? "no refresh" : out;
    }
};

// The collection log's counters on the controller as the log makes them: a
// 2-D array, one row per family, every entry at 0. (The log's own code makes
// them; until it has landed the tests do it.)
inline void MakeCounts(CInstance* c) {
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < kRowColumns[row]; ++k) Set(c, var::col_count, 0, script::Element(row, k));
}

// The counters that are no longer 0, as "[row,column]=n", cleared again.
inline std::string Counts(CInstance* c) {
    std::string out;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < kRowColumns[row]; ++k) {
            const double n = Get(c, var::col_count, script::Element(row, k));
            if (n == 0) continue;
            out += (out.empty() ? "" : " ") + ("[" + std::to_string(row) + "," + std::to_string(k) + "]=") + Num(n);
            Set(c, var::col_count, 0, script::Element(row, k));
        }
    return out.empty() ? "no count" : out;
}

inline CInstance* GunOf(CInstance* p) {
    CInstance* g = itemtest::Find(Get(p, var::player_gun));
    return g && g->objectIndex == game::object::o_gun && !g->IsMarked() ? g : nullptr;
}

// The held gun as a fired and cooling one leaves it.
inline void Fire(CInstance* g) {
    Set(g, var::delta_alarm, 7, 0);
    Set(g, var::delta_alarm, 9, 1);
    Set(g, var::cooldown_end, 0);
    Set(g, var::gun_flash_cooldown, 4);
    Set(g, var::shot_multi, 3);
    Set(g, var::bullets, 5);
}

inline std::string GunState(CInstance* g) {
    if (!g) return "no gun";
    return "alarms " + Num(Get(g, var::delta_alarm, 0)) + " " + Num(Get(g, var::delta_alarm, 1)) + " end " +
           Num(Get(g, var::cooldown_end)) + " flash " + Num(Get(g, var::gun_flash_cooldown)) + " multi " +
           Num(Get(g, var::shot_multi)) + " bullets " + Num(Get(g, var::bullets));
}

// The ability values of a slot's arrays, or of a player.
inline std::string SlotAbility(int32_t slot) {
    return Num(GetGlobal(var::ability, slot)) + " " + Num(GetGlobal(var::ability_cooldown, slot)) + " " +
           Num(GetGlobal(var::ability_sprite, slot)) + " " + Num(GetGlobal(var::ability_use_time, slot));
}
inline std::string PlayerAbility(CInstance* p) {
    return Num(Get(p, var::ability)) + " " + Num(Get(p, var::ability_cooldown)) + " " +
           Num(Get(p, var::ability_sprite)) + " " + Num(Get(p, var::ability_use_time));
}
inline std::string Row(const AbilityRow& a) {
    return Num(a.number) + " " + Num(a.cooldown) + " " + Num(a.sprite) + " " + Num(a.useTime);
}

// A player holding ability n (in its slot's arrays too), its cooldown running.
inline void Hold(CInstance* p, int32_t n) {
    const AbilityRow& a = kAbilities[n];
    const int32_t slot = int32_t(Get(p, var::player_number));
    SetGlobal(var::ability, a.number, slot);
    SetGlobal(var::ability_cooldown, a.cooldown, slot);
    SetGlobal(var::ability_sprite, a.sprite, slot);
    SetGlobal(var::ability_use_time, a.useTime, slot);
    Set(p, var::ability, a.number);
    Set(p, var::ability_cooldown, a.cooldown);
    Set(p, var::ability_sprite, a.sprite);
    Set(p, var::ability_use_time, a.useTime);
    Set(p, var::delta_alarm, 30, 2);
    Set(p, var::ability_available, 0);
}

inline std::string Readiness(CInstance* p) {
    return "alarm " + Num(Get(p, var::delta_alarm, 2)) + " available " + Num(Get(p, var::ability_available));
}

// The pickups made since the last look: their kind globals at creation, the
// entry they became and how they lie relative to the player (x, y), then
// they go.
inline std::string Drops(DispatchRun& run, CInstance* c, double x, double y) {
    std::string out;
    for (const Drop& d : run.drops) {
        out += (out.empty() ? "" : "; ") + ("kind " + Num(d.itemIs) + " id " + Num(d.itemSpecific));
        CInstance* i = itemtest::Find(d.id);
        if (!i || i->objectIndex != kItem || i->IsMarked()) {
            out += " gone";
            continue;
        }
        const double dir = Get(i, var::dir), dir2 = Get(i, var::dir2);
        const bool opposite = dir >= 0 && dir <= 360 && dir == std::floor(dir) && dir2 >= 0 && dir2 < 360 &&
                              script::Eq(dir2, std::fmod(dir + 180, 360));
        out += " number " + Num(Get(i, var::item_number)) + " at " + Num(Get(i, var::x) - x) + "," +
               Num(Get(i, var::y) - y) + " kick " + Num(Get(i, var::kick_off)) + " spd " + Num(Get(i, var::spd)) +
               (opposite ? " dir2 opposite" : " dir " + Num(dir) + " dir2 " + Num(dir2));
        script::BuiltinReal(c, c, builtin::instance_destroy, double(d.id));
    }
    run.drops.clear();
    return out.empty() ? "no drop" : out;
}

// The dispatch called as its callers call it, with self the taker.
inline void Dispatch(CInstance* self, double entry, double player, double origin) {
    script::Value r;
    script::Script(self, self, r, game::row::SwitchItemActions, entry, player, origin);
}

// ---------------------------------------------------------------------------
// Guns

TEST(ItemDispatch, EveryGunBecomesTheHeldWeaponRefreshedAndCountedInItsColumn) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* g = p ? GunOf(p) : nullptr;
        if (!p || !g) return run.Report("no player or gun");
        MakeCounts(c);
        for (int32_t k = 0; k < 57; ++k) {
            Set(p, var::gun, (k + 1) % 57);
            Fire(g);
            run.refreshes.clear();
            itemtest::Take(p, 600 + k);
            const bool looks = Get(g, var::sprite_index) == weapons::kWeapons[k].looks.sprite_index &&
                               Get(g, var::outline) == weapons::kWeapons[k].looks.outline;
            run.Report(std::to_string(600 + k) + ": gun " + Num(Get(p, var::gun)) + ", " + run.Refreshes() + ", " +
                       GunState(g) + (looks ? ", its looks" : ", other looks") + ", " + Counts(c) + ", " +
                       Drops(run, c, 0, 0));
        }
    };
    std::string expected;
    for (int32_t k = 0; k < 57; ++k) {
        const std::string gun = Num(k);
        expected += std::to_string(600 + k) + ": gun " + gun + ", GunStats gun " + gun + ", GunTipSelect gun " + gun +
                    ", GunFlashSelect gun " + gun +
                    ", alarms 0 0 end 1 flash 0 multi 1 bullets 0, its looks, [3," + Num(kGunLogNumber[k]) +
                    "]=1, no drop\n";
    }
    EXPECT_EQ(run.Run(5), expected);
}

// The case takes the weapon from the player's own variable of its name;
// handed out it is refreshed but not counted; retaken it is refreshed and
// counted again; a taker that is gone changes nothing.
TEST(ItemDispatch, GunsByTheirVariableOriginRetakenAndWithoutTaker) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* g = p ? GunOf(p) : nullptr;
        if (!p || !g) return run.Report("no player or gun");
        MakeCounts(c);
        const auto take = [&](const char* name, double entry, double player, double origin) {
            Fire(g);
            run.refreshes.clear();
            Dispatch(p, entry, player, origin);
            run.Report(std::string(name) + ": gun " + Num(Get(p, var::gun)) + ", " + run.Refreshes() + ", " +
                       GunState(g) + ", " + Counts(c));
        };
        Set(p, var::gun, 0);
        Set(p, var::toaster, 3);
        take("toaster named 3", 625, p->id, 0);
        Set(p, var::toaster, 25);
        take("handed out", 640, p->id, 1);
        Set(p, var::gun, 14);
        Fire(g);
        Dispatch(p, 614, p->id, 0);
        take("railgun again", 614, p->id, 0);
        // An instance that is gone: its id names nothing any more.
        const double gone = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, game::object::o_gun);
        script::BuiltinReal(c, c, builtin::instance_destroy, gone);
        Set(p, var::gun, 4);
        take("taker gone", 610, gone, 0);
    };
    EXPECT_EQ(run.Run(5),
              "toaster named 3: gun 3, GunStats gun 3, GunTipSelect gun 3, GunFlashSelect gun 3, alarms 0 0 end 1 "
              "flash 0 multi 1 bullets 0, [3,3]=1\n"
              "handed out: gun 40, GunStats gun 40, GunTipSelect gun 40, GunFlashSelect gun 40, alarms 0 0 end 1 "
              "flash 0 multi 1 bullets 0, no count\n"
              "railgun again: gun 14, GunStats gun 14, GunTipSelect gun 14, GunFlashSelect gun 14, alarms 0 0 end 1 "
              "flash 0 multi 1 bullets 0, [3,14]=2\n"
              "taker gone: gun 4, no refresh, alarms 7 9 end 0 flash 4 multi 3 bullets 5, no count\n");
}

// ---------------------------------------------------------------------------
// Abilities

TEST(ItemDispatch, EveryAbilityIsInstalledReadyAndDropsTheOneItReplaces) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Report("no player");
        MakeCounts(c);
        Set(p, var::x, 200);
        Set(p, var::y, 150);
        for (int32_t n = 0; n < 14; ++n) {
            Hold(p, (n + 5) % 14);
            itemtest::Take(p, 800 + n);
            run.Report(std::to_string(800 + n) + ": slot " + SlotAbility(0) + ", player " + PlayerAbility(p) + ", " +
                       Readiness(p) + ", " + Drops(run, c, 200, 150) + ", " + Counts(c));
        }
    };
    std::string expected;
    for (int32_t n = 0; n < 14; ++n)
        expected += std::to_string(800 + n) + ": slot " + Row(kAbilities[n]) + ", player " + Row(kAbilities[n]) +
                    ", alarm 0 available 1, kind 3 id " + Num(800 + (n + 5) % 14) + " number " +
                    Num(800 + (n + 5) % 14) + " at 0,3 kick 1 spd 2 dir2 opposite, [2," + Num(n) + "]=1\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The drop's direction is the engine's draw from 0 to 360, and dir2 the
// opposite one within 0 to 360, also at the ends of the draw.
TEST(ItemDispatch, TheDropSlidesInTheDrawnDirectionAndFacesBackWithinACircle) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Report("no player");
        for (double roll : {0.0, 90.0, 180.0, 359.0, 360.0}) {
            Hold(p, 1);
            g_rollAsked = -99;
            g_roll = roll;
            itemtest::Take(p, 804);
            g_roll = -1;
            std::string line = "roll " + Num(roll) + " asked " + Num(g_rollAsked) + ":";
            for (const Drop& d : run.drops)
                if (CInstance* i = itemtest::Find(d.id))
                    line += " dir " + Num(Get(i, var::dir)) + " dir2 " + Num(Get(i, var::dir2));
            run.drops.clear();
            run.Report(line);
        }
    };
    EXPECT_EQ(run.Run(5),
              "roll 0 asked 360: dir 0 dir2 180\nroll 90 asked 360: dir 90 dir2 270\n"
              "roll 180 asked 360: dir 180 dir2 0\nroll 359 asked 360: dir 359 dir2 179\n"
              "roll 360 asked 360: dir 360 dir2 180\n");
}

// Retaking the held ability clears its cooldown and drops the same one;
// handed out (as the switch ability hands one out) it replaces the held one
// without a drop or a count; a taker that is gone changes nothing.
TEST(ItemDispatch, AbilityRetakenAndHandedOut) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Report("no player");
        MakeCounts(c);
        Set(p, var::x, 100);
        Set(p, var::y, 80);
        Hold(p, 1);
        itemtest::Take(p, 801);
        run.Report("bubble again: slot " + SlotAbility(0) + ", player " + PlayerAbility(p) + ", " + Readiness(p) +
                   ", " + Drops(run, c, 100, 80) + ", " + Counts(c));
        Hold(p, 13);
        itemtest::Take(p, 808, 1);
        run.Report("handed iron_wings: slot " + SlotAbility(0) + ", player " + PlayerAbility(p) + ", " +
                   Readiness(p) + ", " + Drops(run, c, 100, 80) + ", " + Counts(c));
        // A taker that is gone installs nowhere and drops nothing.
        const double gone = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, game::object::o_gun);
        script::BuiltinReal(c, c, builtin::instance_destroy, gone);
        Hold(p, 13);
        Dispatch(p, 806, gone, 0);
        run.Report("taker gone: slot " + SlotAbility(0) + ", player " + PlayerAbility(p) + ", " + Readiness(p) +
                   ", " + Drops(run, c, 100, 80) + ", " + Counts(c));
    };
    EXPECT_EQ(run.Run(5),
              "bubble again: slot 1 15 3206 5, player 1 15 3206 5, alarm 0 available 1, kind 3 id 801 number 801 "
              "at 0,3 kick 1 spd 2 dir2 opposite, [2,1]=1\n"
              "handed iron_wings: slot 8 15 3240 3, player 8 15 3240 3, alarm 0 available 1, no drop, no count\n"
              "taker gone: slot 13 2 3265 0, player 13 2 3265 0, alarm 30 available 0, no drop, no count\n");
}

// With noone (a player being made) only the arrays at self's slot change:
// not self, no other slot, no drop, no count; and only an ability does so.
TEST(ItemDispatch, NooneWritesOnlyTheArraysAtSelfsSlot) {
    DispatchRun run;
    run.level.players = 2;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        CInstance* g1 = p1 ? GunOf(p1) : nullptr;
        if (!p0 || !p1 || !g1) return run.Report("no players");
        MakeCounts(c);
        const auto call = [&](const char* name, double entry, double origin) {
            Hold(p0, 4);
            Hold(p1, 7);
            Set(p1, var::gun, 9);
            Fire(g1);
            run.refreshes.clear();
            Dispatch(p1, entry, kNoone, origin);
            run.Report(std::string(name) + ": slots " + SlotAbility(0) + " / " + SlotAbility(1) + ", self " +
                       PlayerAbility(p1) + " " + Readiness(p1) + " gun " + Num(Get(p1, var::gun)) + ", " +
                       run.Refreshes() + ", " + GunState(g1) + ", " + Drops(run, c, 0, 0) + ", " + Counts(c));
        };
        call("teddy at creation", 806, 1);
        call("teddy, origin 0", 806, 0);
        call("a gun", 625, 0);
        call("an item", 3, 0);
        call("an artefact", 1010, 0);
    };
    const std::string unchanged = "slots 4 8 3220 0 / 7 7 3235 0, self 7 7 3235 0 alarm 30 available 0 gun 9, no "
                                  "refresh, alarms 7 9 end 0 flash 4 multi 3 bullets 5, no drop, no count\n";
    EXPECT_EQ(run.Run(5),
              "teddy at creation: slots 4 8 3220 0 / 6 20 3230 3, self 7 7 3235 0 alarm 30 available 0 gun 9, no "
              "refresh, alarms 7 9 end 0 flash 4 multi 3 bullets 5, no drop, no count\n"
              "teddy, origin 0: slots 4 8 3220 0 / 6 20 3230 3, self 7 7 3235 0 alarm 30 available 0 gun 9, no "
              "refresh, alarms 7 9 end 0 flash 4 multi 3 bullets 5, no drop, no count\n"
              "a gun: " + unchanged + "an item: " + unchanged + "an artefact: " + unchanged);
}

// In a run of two each player's arrays are its own: the player of slot 1
// taking teddy changes element 1 alone, and its pickup falls below it.
TEST(ItemDispatch, AnotherSlotsAbilityStaysAsItWas) {
    DispatchRun run;
    run.level.players = 2;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        if (!p0 || !p1) return run.Report("no players");
        MakeCounts(c);
        Hold(p0, 2);
        Hold(p1, 12);
        Set(p1, var::x, 300);
        Set(p1, var::y, 40);
        itemtest::Take(p1, 806);
        run.Report("slot 0 " + SlotAbility(0) + ", player 0 " + PlayerAbility(p0) + " " + Readiness(p0));
        run.Report("slot 1 " + SlotAbility(1) + ", player 1 " + PlayerAbility(p1) + " " + Readiness(p1) + ", " +
                   Drops(run, c, 300, 40) + ", " + Counts(c));
        for (int32_t slot : {2, 3}) run.Report("slot " + std::to_string(slot) + " " + SlotAbility(slot));
    };
    // Slots 2 and 3 hold what the run's reset left: the feather.
    EXPECT_EQ(run.Run(5),
              "slot 0 2 5 3201 0, player 0 2 5 3201 0 alarm 30 available 0\n"
              "slot 1 6 20 3230 3, player 1 6 20 3230 3 alarm 0 available 1, kind 3 id 812 number 812 at 0,3 "
              "kick 1 spd 2 dir2 opposite, [2,6]=1\n"
              "slot 2 0 0.63 3211 0\nslot 3 0 0.63 3211 0\n");
}

// ---------------------------------------------------------------------------
// Ids of no entry, and the count

// Between the ranges, -1 (an empty pool's pick), a fraction or no number at
// all: no case runs, and nothing changes on the player, its gun, the arrays,
// the log or the level.
TEST(ItemDispatch, AnIdOfNoEntryDoesNothing) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* g = p ? GunOf(p) : nullptr;
        if (!p || !g) return run.Report("no player or gun");
        MakeCounts(c);
        const auto state = [&] {
            return "gun " + Num(Get(p, var::gun)) + " " + GunState(g) + " slot " + SlotAbility(0) + " player " +
                   PlayerAbility(p) + " " + Readiness(p);
        };
        for (double entry : {77.0, 599.0, 657.0, 700.0, 799.0, 814.0, 999.0, 1075.0, 5000.0, -1.0, 600.5, 805.5})
            for (double player : {double(p->id), kNoone}) {
                Set(p, var::gun, 11);
                Fire(g);
                Hold(p, 3);
                run.refreshes.clear();
                const std::string before = state();
                Dispatch(p, entry, player, 0);
                const std::string after = state();
                run.Report(Num(entry) + (player == kNoone ? " noone: " : ": ") +
                           (after == before ? "unchanged" : before + " -> " + after) + ", " + run.Refreshes() + ", " +
                           Drops(run, c, 0, 0) + ", " + Counts(c));
            }
        // An id that is no number.
        Hold(p, 3);
        script::Value text("805"), r;
        const std::string before = state();
        script::Script(p, p, r, game::row::SwitchItemActions, text, double(p->id), 0);
        run.Report(std::string("a text: ") + (state() == before ? "unchanged" : state()) + ", " + Drops(run, c, 0, 0) +
                   ", " + Counts(c));
    };
    std::string expected;
    for (const char* entry : {"77", "599", "657", "700", "799", "814", "999", "1075", "5000", "-1", "600.5", "805.5"})
        for (const char* who : {": ", " noone: "})
            expected += std::string(entry) + who + "unchanged, no refresh, no drop, no count\n";
    expected += "a text: unchanged, no drop, no count\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The count's row by kind (the guns 3, the abilities 2) at the entries whose
// log number is 0 and at the last ones; only that element changes. (Items
// and artefacts, rows 0 and 1, set their log number in their own cases.)
TEST(ItemDispatch, TheCountGoesToTheRowOfTheKind) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Report("no player");
        MakeCounts(c);
        for (double entry : {600.0, 656.0, 800.0, 813.0}) {
            Hold(p, 5);
            itemtest::Take(p, entry);
            Drops(run, c, 0, 0);
            run.Report(Num(entry) + ": " + Counts(c));
        }
    };
    EXPECT_EQ(run.Run(5), "600: [3,0]=1\n656: [3,56]=1\n800: [2,0]=1\n813: [2,13]=1\n");
}

// Without the collection log's counters (taken away) nothing is counted,
// and taking still works.
TEST(ItemDispatch, WithoutTheLogsCountersNothingIsCounted) {
    DispatchRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Report("no player");
        Set(c, var::col_count, 0);
        Set(p, var::x, 50);
        Set(p, var::y, 60);
        Set(p, var::gun, 0);
        itemtest::Take(p, 605);
        Hold(p, 0);
        itemtest::Take(p, 809);
        script::Value counts;
        script::Read(c, var::col_count.slot, *counts);
        run.Report("gun " + Num(Get(p, var::gun)) + ", player " + PlayerAbility(p) + ", " + Drops(run, c, 50, 60) +
                   ", counters " + (script::IsNumber(*counts) ? Num(counts.Real()) : "changed"));
        // The counters back as the start-up makes them, for the game end's save.
        script::Value r;
        script::Script(c, c, r, game::row::CreateCollectibles);
    };
    EXPECT_EQ(run.Run(5),
              "gun 5, player 9 5 3255 0, kind 3 id 800 number 800 at 0,3 kick 1 spd 2 dir2 opposite, counters 0\n");
}

// ---------------------------------------------------------------------------
// Through the real start-up

// A custom hero's first level: the player's creation hands out the hero's
// ability (its value rounded), which lands in the slot's arrays and then in
// the new player; nothing drops, nothing is counted, the other slot keeps
// its own.
TEST(ItemDispatch, ANewPlayerStartsWithItsHerosAbility) {
    DispatchRun run;
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::SwitchItemActions, [calls](CInstance* self, CInstance*, int argc,
                                                                  ScriptValue** args) {
        std::string line = self && self->objectIndex == game::object::o_Player ? "by a player:" : "by another:";
        for (int i = 0; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
        calls->push_back(line);
    });
    run.setUp = [&run, calls](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        if (!p0) return run.Report("no player");
        MakeCounts(c);
        Hold(p0, 3);
        // Custom hero 0: every value 1, the ability 9.4 (the trigger).
        const double map = script::BuiltinReal(c, c, builtin::ds_map_create);
        SetGlobal(var::custom_characters, map);
        for (const char* suffix : {"_hp", "_hp_max", "_weapon", "_mp_coins", "_mp_keys", "_mp_hearts", "_mp_items",
                                   "_mp_artefacts", "_mp_abilities", "_mp_ability_cooldown", "_mp_shop_price",
                                   "_mp_reload", "_mp_range", "_mp_damage", "_mp_speed", "_add_inv_time"}) {
            script::Value m(map), k((std::string("0") + suffix).c_str()), v("1"), r;
            script::Builtin(c, c, r, builtin::ds_map_set, m, k, v);
        }
        script::Value m(map), k("0_ability"), v("9.4"), r;
        script::Builtin(c, c, r, builtin::ds_map_set, m, k, v);
        SetGlobal(var::t_on, 0);
        SetGlobal(var::dev_cooldown, 0);
        SetGlobal(var::set_player_skin, script::GetOf(itemtest::kMainController, var::collectibles_count, 4), 1);
        SetGlobal(var::p_lives, -1, 1);
        SetGlobal(var::p_lives_max, -1, 1);
        calls->clear();
        run.drops.clear();
        playertest::SpawnAsGenerator spawn;
        CInstance* p1 = itemtest::Find(spawn.Make(c, 1, 120, 120));
        if (!p1) return run.Report("no new player");
        std::string seen;
        for (const std::string& s : *calls) seen += s + "; ";
        run.Report(seen + "slot 1 " + SlotAbility(1) + ", new player " + PlayerAbility(p1) + " available " +
                   Num(Get(p1, var::ability_available)) + ", slot 0 " + SlotAbility(0) + ", " +
                   Drops(run, c, 0, 0) + ", " + Counts(c));
    };
    EXPECT_EQ(run.Run(5), "by a player: 809 -4 1; slot 1 9 5 3255 0, new player 9 5 3255 0 available 1, slot 0 3 15 "
                          "3216 0, no drop, no count\n");
}

}  // namespace items_dispatch
