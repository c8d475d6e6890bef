// Taking the items 0 to 76 through the item action dispatch, on real players
// in a running level after the run's real inventory reset: each item changes
// what it names and nothing else of the players' modifiers and marks, the
// life items keep to their cap, the factors keep to their floors, the
// berserk achievement is asked for from a maximum of 15, the coins and keys
// items, the package, the check, the herb and love do their steps, and every
// taking is counted in the collection log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "game/GameMediaRefs.h"
#include "tests/game/items/ItemSupport.h"
#include "tests/game/run/NewRunSupport.h"

namespace items_actions {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Call;
using controllerstep::Num;

// Shop guns matter here for one mark, price_update, which the coupon is expected to set on them
// while level_location is 2. The cases create the guns themselves and Fresh destroys them again.
constexpr int32_t kShopGun = game::object::o_shop_gun;
constexpr int32_t kItem = itemtest::kItem;
constexpr int32_t kInert = game::object::o_swamp_roots_shadow;      // an object with no events
constexpr double kMoveState = game::row::PlayerMoveState;
// Ids run from 0 to 76, so this is both the bound of the col_count columns that are reset and
// compared and the number of rows the one-row-per-item table must have.
constexpr int32_t kItems = 77;
// The taker deliberately sits in slot 1: an action that wrote to index 0 instead of the taker's
// own slot would show up in the snapshot as a change to a [0] entry.
constexpr int32_t kTakerSlot = 1, kOtherSlot = 0;

// Every per-player modifier and mark, and the coins, keys and gathered coins.
const VariableRefEntry* const kSlotValues[] = {
    &var::inv_coins, &var::coins_collected, &var::inv_keys, &var::mp_coin_possibility, &var::mp_key_possibility,
    &var::mp_health_possibility, &var::mp_item_possibility, &var::mp_artefact_possibility,
    &var::mp_abilities_possibility, &var::mp_shop_price, &var::mp_reload_time, &var::mp_weapon_range,
    &var::mp_give_damage, &var::add_invincibility_time, &var::mp_player_speed, &var::mp_ability_cooldown,
    &var::inv_piggy_bank, &var::inv_hourglass, &var::inv_blood_bag, &var::inv_lock_pick_set, &var::inv_rubber_boots,
    &var::inv_medal_of_honor, &var::inv_lottery_ticket, &var::inv_helmet, &var::inv_loyalty_card, &var::inv_needle,
    &var::inv_training_book, &var::inv_bubble_wrap, &var::inv_golden_heart, &var::inv_idol, &var::inv_magnet,
    &var::inv_boomerang, &var::inv_golden_award, &var::inv_golden_bullet, &var::inv_second_wind, &var::inv_tag,
    &var::inv_gift_bag, &var::inv_fortune_cookie, &var::inv_gas_mask, &var::inv_pillow, &var::inv_key_pouch,
    &var::inv_coin_pouch, &var::inv_shovel, &var::inv_rubber_duck, &var::inv_ice_cream, &var::inv_ruby,
    &var::inv_crate, &var::inv_duct_tape, &var::inv_coil, &var::inv_nut, &var::inv_basket, &var::inv_frozen_mirror,
    &var::inv_frozen_mirror_count};
// The run's shared factors and marks, and the kind of the next pickup.
const VariableRefEntry* const kRunValues[] = {
    &var::mp_enemies_lives, &var::mp_locked_doors_chance, &var::add_locked_doors, &var::mp_coin_blink,
    &var::mp_acid_fade, &var::inv_jar_with_stardust, &var::inv_cloak, &var::inv_lunch_box, &var::inv_rubber_gloves,
    &var::inv_sparkly_moss, &var::inv_bucket, &var::inv_crystal_ball, &var::item_is};
// What the items change on a player instance.
const VariableRefEntry* const kPlayerValues[] = {&var::player_lives, &var::player_lives_max, &var::player_speed,
                                                 &var::player_acc, &var::player_deacc, &var::killed_by_sprite};

// Strings are quoted so that text and numbers stay apart in the reports: killed_by_name going to
// the number -1 reads -1, while going to a single blank reads ' '. Unset and undefined share one
// word, so a move between those two kinds is not reported.
inline std::string Text(const ScriptValue& v) {
    // A string value whose text pointer is null prints as '', because building a std::string from
    // a null pointer is undefined.
    if (v.Kind() == kKindString) return std::string("'") + (v.GetStringText() ? v.GetStringText() : "") + "'";
    if (v.Kind() == kKindUnset || v.Kind() == kKindUndefined) return "unset";
    return Num(ScriptValue_ToReal(v));
}

// A level of two players, the taker in slot 1 beside the other player in
// slot 0, and what each taking hands to the rows it watches.
struct ActionRun : runstatetest::LevelRun {
    // Changes appends these lines to its report and empties the list, so a call is reported once,
    // by the first Changes after it.
    std::vector<std::string> hits;  // HitPlayer calls since the last look

    // The watch below captures this, so an ActionRun has to stay at the address where it was
    // constructed for as long as the harness may call it. The tests keep it as a local and call
    // Run on that same object.
    ActionRun() {
        level.players = 2;
        gametest::CountBerserkChecks(harness);
        // Turns each call into one line such as "hit p1 1 0 0.1 d p1 -1 -1 -1": who is struck,
        // three numbers, the direction, the instance in argument 5, then the last three numbers.
        // The expected tables spell out the same text, so a change of format here must be made
        // there too.
        harness.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance*, int argc, ScriptValue** a) {
            // An argument that is absent or null reads as -99, which turns a short call into a
            // visible mismatch instead of a read beyond the argument array.
            const auto arg = [&](int i) { return i < argc && a[i] ? ScriptValue_ToReal(*a[i]) : -99.0; };
            // Players are named by slot because the expected text cannot know instance ids in
            // advance. An id that belongs to neither player is printed as a plain number.
            const auto who = [&](double id) {
                for (int32_t slot : {kTakerSlot, kOtherSlot})
                    if (CInstance* p = PlayerIn(slot); p && double(p->id) == id)
                        return std::string("p") + char('0' + slot);
                return Num(id);
            };
            // The direction is the engine's draw of a whole degree below 360.
            const double dir = arg(4);
            // The drawn direction differs from run to run, so a whole number from 0 to 359 is
            // written as "d" and only a value outside that form is spelled out as dir=.
            const bool drawn = dir >= 0 && dir <= 359 && dir == std::floor(dir);
            std::string line = "hit " + who(arg(0));
            for (int i = 1; i < 4; ++i) line += " " + Num(arg(i));
            line += std::string(drawn ? " d" : " dir=" + Num(dir)) + " " + who(arg(5));
            for (int i = 6; i < 9; ++i) line += " " + Num(arg(i));
            // The argument count is added only when it is not 9, so the usual line stays short
            // while a call with a different shape still fails the comparison.
            hits.push_back(line + (argc == 9 ? "" : " argc " + std::to_string(argc)));
        });
    }
};

// The scene every case starts from.
struct Scene {
    // Kept in the scene so that Fresh and Changes can empty and read the recorded hits without a
    // further parameter.
    ActionRun* run;
    // The instance handed to setUp. It serves as self and other for the builtin calls, and
    // col_count is read and written through it.
    CInstance* c;
    CInstance* taker;  // slot 1
    CInstance* other;  // slot 0
};

// Destroys by id through the engine's own builtin. The cases of one run share a level, so pickups,
// smoke or guns left behind would otherwise be counted in the next case.
inline void ClearObject(CInstance* c, int32_t object) {
    for (int32_t id : gameharness::LiveInstances(object)) script::BuiltinReal(c, c, builtin::instance_destroy, id);
}

// Puts a player back to a known start. The same two players serve all cases of a run, so lives,
// speeds, partner and death marks changed by one case must be overwritten before the next one.
inline void ReadyPlayer(CInstance* p, double lives, double max) {
    using namespace script;
    Set(p, var::player_lives, lives);
    Set(p, var::player_lives_max, max);
    Set(p, var::state, kMoveState);
    Set(p, var::player_hit_time, 0.51);
    // With -1 a player has no partner. Cases that need one call Partners or PartnerGone in their
    // setUp, which runs after this.
    Set(p, var::player_coop, -1);
    // These three are the bases of the badge rows: 2, 0.4 and 0.15 times 1.15 give the expected
    // 2.3, 0.46 and 0.1725.
    Set(p, var::player_speed, 2);
    Set(p, var::player_acc, 0.4);
    Set(p, var::player_deacc, 0.15);
    // The sprite reads as 7 in the reports, and the name below as 'crow'. Both differ from the -1
    // that a hit is expected to leave, so the overwriting is visible; a start at -1 would hide it.
    Set(p, var::killed_by_sprite, game::sprite::s_swamp_door_boss_shadow);
    Value name("crow");
    Write(p, var::killed_by_name.slot, *name);
    for (const VariableRefEntry* v : {&var::invincible, &var::hitpoints, &var::knockoff, &var::knockoff_dir})
        Set(p, *v, 0);
}

// The run as its real inventory reset leaves it, then the few values the
// cases read set to known ones: the taker has 13 of 14 lives, 7 coins of 20
// gathered and 1 key; the other player 4 of 6 lives, 3 coins of 5 and 2
// keys; a normal run outside the shop, the gun "iceberg" locked, nothing
// queued for unlocking and the collection log's counters at 0.
inline void Fresh(const Scene& s) {
    using namespace script;
    // The reset has to come first, since the assignments below replace some of the values it
    // leaves.
    playertest::ResetRun();
    // The two players get different amounts in each of these arrays, so a step that reads or
    // writes the wrong slot gives other numbers. Slots 2 and 3 have no player and stay at 0, but
    // are still compared.
    const double coins[4] = {3, 7, 0, 0}, gathered[4] = {5, 20, 0, 0}, keys[4] = {2, 1, 0, 0};
    for (int32_t k = 0; k < 4; ++k) {
        SetGlobal(var::inv_coins, coins[k], k);
        SetGlobal(var::coins_collected, gathered[k], k);
        SetGlobal(var::inv_keys, keys[k], k);
    }
    // One life below the maximum, and a maximum one below 15: a gain of one life shows as 13->14
    // without meeting the cap, and a raise of the maximum by one already reaches the value from
    // which the berserk achievement is asked for.
    ReadyPlayer(s.taker, 13, 14);
    ReadyPlayer(s.other, 4, 6);
    for (const VariableRefEntry* v :
         {&var::level_location, &var::t_on, &var::tournament, &var::world_number, &var::item_is})
        SetGlobal(*v, 0);
    // All four rows are cleared and later compared, although a taking is expected to raise row 0
    // only; a count that landed in another row would then be reported.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < kItems; ++k) Set(s.c, var::col_count, 0, Element(row, k));
    Value grid, list, r;
    ReadGlobal(var::log_locked.slot, *grid);
    // The blank check's iceberg turns on this cell. Here it holds 1, for locked; the case with the
    // gun already unlocked writes 0 to the same cell in its setUp.
    Builtin(s.c, s.c, r, builtin::ds_grid_set, grid, 3, 53, 1);
    ReadGlobal(var::unlock_now.slot, *list);
    Builtin(s.c, s.c, r, builtin::ds_list_clear, list);
    // The snapshot counts pickups and smoke and numbers the shop guns, so each case has to begin
    // with none of them in the level.
    for (int32_t object : {kItem, itemtest::kItemShadow, game::object::o_smoke, kShopGun}) ClearObject(s.c, object);
    // The call counter and the hits are cleared last, so that anything the resetting itself set
    // off is not charged to the case.
    gametest::g_berserkCalls = 0;
    s.run->hits.clear();
}

// Everything a case may change, by name, in one order.
using Snapshot = std::vector<std::pair<std::string, std::string>>;
// Builds a flat list of name and text in a fixed order, because Changes pairs two snapshots by
// position. The only part of varying length is the shop guns: if one appeared or went between two
// snapshots, the entries behind it would shift and be reported as coming from "none". This Take
// only reads; an item is taken with itemtest::Take.
inline Snapshot Take(const Scene& s) {
    using namespace script;
    Snapshot out;
    Value v;
    for (int32_t k = 0; k < 4; ++k)
        for (const VariableRefEntry* e : kSlotValues) {
            // Per-player values are read with the slot as index, while the shared ones in the next
            // loop are read without one, so a variable has to stand in the list that matches how
            // it is stored.
            ReadGlobal(e->slot, *v, k);
            out.emplace_back(std::string(e->name) + "[" + std::to_string(k) + "]", Text(*v));
        }
    for (const VariableRefEntry* e : kRunValues) {
        ReadGlobal(e->slot, *v);
        out.emplace_back(e->name, Text(*v));
    }
    for (const auto& [p, tag] : {std::pair{s.taker, "p1."}, std::pair{s.other, "p0."}}) {
        for (const VariableRefEntry* e : kPlayerValues) {
            Read(p, e->slot, *v);
            out.emplace_back(tag + std::string(e->name), Text(*v));
        }
        // Read apart from kPlayerValues, but into the same per-player block, so a change of name
        // and a change of sprite carry the same p1. or p0. prefix.
        Read(p, var::killed_by_name.slot, *v);
        out.emplace_back(tag + std::string("killed_by_name"), Text(*v));
    }
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < kItems; ++k)
            out.emplace_back("col_count[" + std::to_string(row) + "][" + std::to_string(k) + "]",
                             Num(Get(s.c, var::col_count, Element(row, k))));
    // The queue is written as text, and an empty one gives empty text. That is why the expected
    // change for a first entry reads "unlock_now ->iceberg", with nothing before the arrow.
    out.emplace_back("unlock_now", newruntest::List(s.c, var::unlock_now));
    const std::vector<int32_t> guns = gameharness::LiveInstances(kShopGun);
    for (size_t k = 0; k < guns.size(); ++k)
        out.emplace_back("shop gun " + std::to_string(k) + " price_update", Num(GetOf(guns[k], var::price_update)));
    // Only the number of pickups and smokes is compared here. Where they are and how they move is
    // looked at in PackageAgainstDraw, the one place that expects any.
    out.emplace_back("pickups", std::to_string(gameharness::LiveInstances(kItem).size()));
    out.emplace_back("smokes", std::to_string(gameharness::LiveInstances(game::object::o_smoke).size()));
    out.emplace_back("berserk", std::to_string(gametest::g_berserkCalls));
    return out;
}

// The changes from one snapshot to the next, "name before->after", sorted,
// then the HitPlayer calls in order; "-" for none.
inline std::string Changes(const Scene& s, const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> lines;
    for (size_t k = 0; k < after.size(); ++k) {
        // An entry with no partner of the same name at its position is given "none" as its old
        // value, so that it is reported and not compared with some other variable.
        const std::string was = k < before.size() && before[k].first == after[k].first ? before[k].second : "none";
        if (was != after[k].second) lines.push_back(after[k].first + " " + was + "->" + after[k].second);
    }
    // Sorting frees the tables from the snapshot's order. The hits are added after it because
    // their order is the order of the calls and must survive.
    std::sort(lines.begin(), lines.end());
    for (const std::string& h : s.run->hits) lines.push_back(h);
    s.run->hits.clear();
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : ", ") + l;
    return text.empty() ? "-" : text;
}

// The same expected changes sorted as Changes sorts them, the hits kept last.
inline std::string Sorted(const std::vector<std::string>& changes) {
    std::vector<std::string> plain, hits;
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // "hit " and does not search the rest of it.
    for (const std::string& c : changes) (c.rfind("hit ", 0) == 0 ? hits : plain).push_back(c);
    std::sort(plain.begin(), plain.end());
    std::string text;
    for (const std::vector<std::string>* part : {&plain, &hits})
        for (const std::string& c : *part) text += (text.empty() ? "" : ", ") + c;
    return text.empty() ? "-" : text;
}

// The one change expected of each counted taking, in row 0 of the log: Counted(13, 0) gives
// "col_count[0][13] 0->1".
inline std::string Counted(int32_t id, int32_t before) {
    return "col_count[0][" + std::to_string(id) + "] " + std::to_string(before) + "->" + std::to_string(before + 1);
}

// A seed of the engine's generator whose first irandom(99) lands on the
// package's life side (above 49) or its artefact side, set for the next draw.
inline void SeedPackage(CInstance* c, bool lifeSide) {
    // Tries seeds in turn and looks at the draw each one gives first. It works only if nothing
    // else draws between this call and the taking, so it belongs at the end of a setUp.
    for (double seed = 1; seed < 1000; ++seed) {
        Call(c, "random_set_seed", {seed});
        if ((Call(c, "irandom", {99}) > 49) != lifeSide) continue;
        // The trial draw has used up the first number, so the seed is set again to let the item
        // action receive that same number.
        Call(c, "random_set_seed", {seed});
        return;
    }
    // This marks the test as failed but lets it continue, so the case still runs with whatever
    // state the last trial left in the generator.
    ADD_FAILURE() << "no seed for that side of the package";
}

// One row of a table. RunCases turns it into the expected line and also runs it; the changes may
// be listed in any order, since both sides are sorted, but several hits would have to stand in the
// order of their calls.
struct Case {
    const char* name;
    int32_t id;
    std::vector<std::string> changes;            // besides the count of the item taken
    // Left empty by most rows, in which case RunCases skips it and the values from Fresh stand.
    std::function<void(const Scene&)> setUp = {};  // after Fresh, before the snapshot
    // Set to 1 by rows whose setUp has already taken the item through TakerTook or OtherTook, so
    // that the count is expected to go 1->2. Rows that merely write a variable leave it at 0, as
    // no taking was logged.
    int32_t countedBefore = 0;                     // the item's count once setUp is done
};

// Runs each case from a fresh scene, one report line per case.
inline void RunCases(const std::vector<Case>& cases, int32_t players = 2) {
    ActionRun run;
    run.level.players = players;
    // The cases run inside the level, once both players exist, and each adds a line to the harness
    // report. The lambda refers to run and cases, which both outlive the call to Run at the end.
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        const Scene s{&run, c, run.PlayerIn(kTakerSlot), run.PlayerIn(kOtherSlot)};
        // Without both players the report consists of this text alone, so the comparison fails
        // instead of null instances being used.
        if (!s.taker || !s.other) return run.harness.Report("no players");
        for (const Case& k : cases) {
            Fresh(s);
            if (k.setUp) k.setUp(s);
            // A setUp may take an item itself, and hits from that belong to the preparation. The
            // snapshot comes after setUp for the same reason: only what the one taking below does
            // may differ.
            run.hits.clear();
            const Snapshot before = Take(s);
            itemtest::Take(s.taker, k.id);
            run.harness.Report(std::string(k.name) + ": " + Changes(s, before, Take(s)));
        }
    };
    // The expected text is built in table order, the same order in which the cases report.
    // Comparing it as a whole also catches a line too many or too few.
    std::string expected;
    for (const Case& k : cases) {
        std::vector<std::string> all = k.changes;
        // The count is added here for each row, so no table lists it; a row with no changes of its
        // own still expects this one.
        all.push_back(Counted(k.id, k.countedBefore));
        expected += std::string(k.name) + ": " + Sorted(all) + "\n";
    }
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// Every item once, from the same start: its row and nothing else.

TEST(ItemsActions, EachItemChangesWhatItsRowNamesAndNothingElse) {
    // The taker appears both as the one struck and in argument 5. The "d" stands for the drawn
    // direction, which the watch has already checked for range.
    const char* hit = "hit p1 1 0 0.1 d p1 -1 -1 -1";
    // Both marks go to -1 along with the hit that the herb and love cause, so the two rows share
    // these lines.
    const char* hitRecord[] = {"p1.killed_by_name 'crow'->-1", "p1.killed_by_sprite 7->-1"};
    // The numbers follow from Fresh. Factors start at 1, so "1->0.85" shows the multiplier itself,
    // and changes to the maximum start from 14. Reaching 15 brings "berserk 0->1" for the items
    // that check it; the sandwich goes to 17 and its row expects no such call. The package is
    // random, so its row fixes the seed to the life side.
    const std::vector<Case> cases = {
        {"coupon", 0, {"mp_shop_price[1] 1->0.7"}},
        {"red_juice", 1, {"p1.player_lives 13->14"}},
        {"bag_of_money", 2, {"inv_coins[1] 7->17", "coins_collected[1] 20->30"}},
        {"deft_wings", 3, {"mp_reload_time[1] 1->0.85"}},
        {"piggy_bank", 4, {"inv_piggy_bank[1] 0->1"}},
        {"compass", 5, {"mp_key_possibility[1] 1->1.3", "mp_locked_doors_chance 1->2", "add_locked_doors 0->2"}},
        {"reinforced_ammo", 6, {"mp_give_damage[1] 1->1.2"}},
        {"voodoo_doll", 7, {"mp_enemies_lives 1->0.9"}},
        {"hourglass", 8, {"inv_hourglass[1] 0->1"}},
        {"blood_bag", 9, {"inv_blood_bag[1] 0->1"}},
        {"helmet", 10, {"inv_helmet[1] 0->1"}},
        {"lock_pick_set", 11, {"inv_lock_pick_set[1] 0->1"}},
        {"loyalty_card", 12, {"inv_loyalty_card[1] 0->1"}},
        {"lost_package (a life)", 13, {"p1.player_lives 13->14", "p1.player_lives_max 14->15", "berserk 0->1"},
         [](const Scene& s) { SeedPackage(s.c, true); }},
        {"mushroom", 14, {"p1.player_lives_max 14->15", "berserk 0->1", "p1.player_lives 13->14"}},
        {"needle", 15, {"inv_needle[1] 0->1"}},
        {"rubber_boots", 16, {"inv_rubber_boots[1] 0->1"}},
        {"rusted_coin", 17, {"mp_coin_possibility[1] 1->1.1", "inv_coins[1] 7->12", "coins_collected[1] 20->25"}},
        {"training_book", 18, {"inv_training_book[1] 0->1"}},
        {"treasure_map", 19,
         {"mp_coin_possibility[1] 1->1.3", "mp_key_possibility[1] 1->1.3", "mp_health_possibility[1] 1->1.3",
          "mp_item_possibility[1] 1->1.3", "mp_artefact_possibility[1] 1->1.3"}},
        {"wild_berries", 20, {"p1.player_lives_max 14->15", "berserk 0->1"}},
        {"bubble_wrap", 21, {"inv_bubble_wrap[1] 0->1"}},
        {"lantern", 22, {"mp_artefact_possibility[1] 1->1.5"}},
        {"lottery_ticket", 23, {"inv_lottery_ticket[1] 0->1"}},
        {"magic_roots", 24, {"p1.player_lives_max 14->16", "berserk 0->1", "p1.player_lives 13->15"}},
        {"medal_of_honor", 25, {"inv_medal_of_honor[1] 0->1"}},
        {"metal_detector", 26, {"mp_coin_possibility[1] 1->1.5", "mp_health_possibility[1] 1->0.5"}},
        {"binoculars", 27, {"mp_item_possibility[1] 1->1.5"}},
        {"keychain", 28, {"mp_key_possibility[1] 1->2"}},
        // Without a partner the coins come back: one key is all it gives.
        {"blank_check", 29, {"inv_keys[1] 1->2"}},
        {"bitter_herb", 30,
         {"p1.player_lives_max 14->16", "berserk 0->1", "p1.player_lives 13->12", hitRecord[0], hitRecord[1], hit}},
        {"cooked_plump_plant", 31, {"p1.player_lives_max 14->16", "berserk 0->1"}},
        {"duplicator", 32, {"inv_coins[1] 7->14", "coins_collected[1] 20->27"}},
        {"golden_heart", 33, {"inv_golden_heart[1] 0->1"}},
        {"idol", 34, {"inv_idol[1] 0->1"}},
        {"jar_with_stardust", 35, {"inv_jar_with_stardust 0->1"}},
        {"love", 36, {"p1.player_lives 13->12", hitRecord[0], hitRecord[1], hit}},
        {"magnet", 37, {"inv_magnet[1] 0->1"}},
        {"pot", 38, {"mp_coin_possibility[1] 1->1.1", "mp_coin_blink 1->0.5"}},
        {"scope", 39, {"mp_weapon_range[1] 1->1.15"}},
        {"stethoscope", 40, {"mp_health_possibility[1] 1->2"}},
        {"transdimensional_pizza", 41, {"p1.player_lives_max 14->13", "mp_give_damage[1] 1->1.2"}},
        {"bayonet", 42, {"mp_weapon_range[1] 1->0.9", "mp_give_damage[1] 1->1.3"}},
        {"boomerang", 43, {"inv_boomerang[1] 0->1"}},
        {"cloak", 44, {"inv_cloak 0->1"}},
        {"golden_award", 45, {"inv_golden_award[1] 0->1"}},
        {"golden_bullet", 46, {"inv_golden_bullet[1] 0->1"}},
        {"lunch_box", 47, {"inv_lunch_box 0->1"}},
        {"sandwich", 48, {"p1.player_lives_max 14->17"}},
        {"screwdriver", 49, {"mp_reload_time[1] 1->0.9", "mp_give_damage[1] 1->1.1"}},
        {"second_wind", 50, {"inv_second_wind[1] 0->1"}},
        {"frying_pan", 51, {"add_invincibility_time[1] 0->1"}},
        {"duck_scout_badge", 52,
         {"mp_player_speed[1] 1->1.15", "p1.player_speed 2->2.3", "p1.player_acc 0.4->0.46",
          "p1.player_deacc 0.15->0.1725"}},
        {"ruby", 53, {"inv_ruby[1] 0->1"}},
        {"pillow", 54, {"inv_pillow[1] 0->1"}},
        {"tag", 55, {"inv_tag[1] 0->1"}},
        {"spring", 56, {"mp_reload_time[1] 1->0.9"}},
        {"sponge", 57, {"mp_acid_fade 1->0.7"}},
        {"fortune_cookie", 58, {"inv_fortune_cookie[1] 0->1"}},
        {"bucket", 59, {"inv_bucket 0->1"}},
        {"gas_mask", 60, {"inv_gas_mask[1] 0->1"}},
        {"gift_bag", 61, {"inv_gift_bag[1] 0->1"}},
        {"blue_gem", 62, {"mp_ability_cooldown[1] 1->0.85"}},
        {"key_pouch", 63, {"inv_key_pouch[1] 0->1"}},
        {"coin_pouch", 64, {"inv_coin_pouch[1] 0->1"}},
        {"shovel", 65, {"inv_shovel[1] 0->1"}},
        {"rubber_gloves", 66, {"inv_rubber_gloves 0->1"}},
        {"ice_cream", 67, {"inv_ice_cream[1] 0->1"}},
        {"sparkly_moss", 68, {"inv_sparkly_moss 0->3"}},
        {"rubber_duck", 69, {"inv_rubber_duck[1] 0->1"}},
        {"crystal_ball", 70, {"inv_crystal_ball 0->1"}},
        {"crate", 71, {"inv_crate[1] 0->1"}},
        {"duct_tape", 72, {"inv_duct_tape[1] 0->1"}},
        {"basket", 73, {"inv_basket[1] 0->1"}},
        {"coil", 74, {"inv_coil[1] 0->1"}},
        {"frozen_mirror", 75, {"inv_frozen_mirror[1] 0->1"}},
        {"nut", 76, {"inv_nut[1] 0->1"}},
    };
    // One row per item, in id order.
    ASSERT_EQ(cases.size(), size_t(kItems));
    // Together with the size check this proves that each id from 0 to 76 stands in the table
    // exactly once. Both are ASSERTs, so a table with a gap or a double stops the test before the
    // level is run.
    for (int32_t id = 0; id < kItems; ++id) ASSERT_EQ(cases[size_t(id)].id, id);
    RunCases(cases);
}

// ---------------------------------------------------------------------------
// The items with steps at their edges, with and without a partner.

inline void Lives(CInstance* p, double lives, double max) {
    // Sets lives and maximum together. No clamping happens here, which lets a case start from 100
    // lives of 99 to see how the item deals with it.
    script::Set(p, var::player_lives, lives);
    script::Set(p, var::player_lives_max, max);
}
// The numbers are captured by value because the returned function is stored in the table and
// called later, after this call has ended.
inline std::function<void(const Scene&)> At(double lives, double max) {
    return [lives, max](const Scene& s) { Lives(s.taker, lives, max); };
}
// The two players as each other's partners.
inline void Partners(const Scene& s) {
    // player_coop holds the partner's instance id, and the link is set in both directions, as it
    // is between the players of a real level.
    script::Set(s.taker, var::player_coop, double(s.other->id));
    script::Set(s.other, var::player_coop, double(s.taker->id));
}
// The taker's partner named by an instance that has since gone.
inline void PartnerGone(const Scene& s) {
    // Creating and destroying an instance yields an id that was really given out but no longer
    // names anything. The object has no events, so making and removing it runs no code of its own.
    const double gone = script::BuiltinReal(s.c, s.c, builtin::instance_create_depth, 0, 0, 0, kInert);
    script::BuiltinReal(s.c, s.c, builtin::instance_destroy, gone);
    // Unlike the -1 of a player without a partner, this is a positive looking link that leads
    // nowhere; the blank check and love are expected to behave as if the taker were alone.
    script::Set(s.taker, var::player_coop, gone);
}
inline void Keys(double keys) { script::SetGlobal(var::inv_keys, keys, kTakerSlot); }
inline void QueueIceberg(const Scene& s) {
    // unlock_now holds the handle of an engine list, so the name is added through the builtin and
    // not by assigning to the variable.
    script::Value list, iceberg("iceberg"), r;
    script::ReadGlobal(var::unlock_now.slot, *list);
    script::Builtin(s.c, s.c, r, builtin::ds_list_add, list, iceberg);
}
inline void ShopGuns(const Scene& s, int32_t guns) {
    for (int32_t k = 0; k < guns; ++k) {
        // The mark is written after creation, so that it starts from 0 and the coupon's 1 shows as
        // a change. The guns stay until the next Fresh.
        const double id = script::BuiltinReal(s.c, s.c, builtin::instance_create_depth, 100 + 20 * k, 100, 0, kShopGun);
        script::SetOf(int32_t(id), var::price_update, 0);
    }
}

TEST(ItemsActions, TheLifeItemsKeepToTheCapAndAskForTheBerserkFromFifteen) {
    // The juice fills 3 of 10 up to 10; when full it raises both values by one, up to 99, and
    // brings 100 of 99 back to 99. The plant and the roots add two points to a maximum below 99,
    // so 98 becomes 100. The sandwich rows fit a gain of as many points as lives held, three at
    // most: 2 lives give 2, 5 and 20 lives give 3. The pizza takes one point and sets the lives to
    // the new maximum, 1 of 5 becoming 4 of 4; at a maximum of 1 the taker dies instead.
    const std::vector<Case> cases = {
        {"red_juice below the maximum", 1, {"p1.player_lives 3->10"}, At(3, 10)},
        {"red_juice full at 14", 1, {"p1.player_lives 14->15", "p1.player_lives_max 14->15", "berserk 0->1"},
         At(14, 14)},
        {"red_juice full at 13", 1, {"p1.player_lives 13->14", "p1.player_lives_max 13->14"}, At(13, 13)},
        {"red_juice full at 98", 1, {"p1.player_lives 98->99", "p1.player_lives_max 98->99", "berserk 0->1"},
         At(98, 98)},
        {"red_juice full at 99", 1, {}, At(99, 99)},
        {"red_juice at 100 of 99", 1, {"p1.player_lives 100->99"}, At(100, 99)},
        {"wild_berries at 13", 20, {"p1.player_lives_max 13->14"}, At(2, 13)},
        {"wild_berries at 98", 20, {"p1.player_lives_max 98->99", "berserk 0->1"}, At(2, 98)},
        {"wild_berries at 99", 20, {}, At(2, 99)},
        {"cooked_plump_plant at 12", 31, {"p1.player_lives_max 12->14"}, At(2, 12)},
        {"cooked_plump_plant at 13", 31, {"p1.player_lives_max 13->15", "berserk 0->1"}, At(2, 13)},
        {"cooked_plump_plant at 98", 31, {"p1.player_lives_max 98->100", "berserk 0->1"}, At(2, 98)},
        {"cooked_plump_plant at 99", 31, {}, At(2, 99)},
        {"mushroom full at 98", 14, {"p1.player_lives 98->99", "p1.player_lives_max 98->99", "berserk 0->1"},
         At(98, 98)},
        {"mushroom full at 99", 14, {}, At(99, 99)},
        {"mushroom at 97 of 99", 14, {"p1.player_lives 97->98"}, At(97, 99)},
        {"mushroom at 3 of 5", 14, {"p1.player_lives 3->4", "p1.player_lives_max 5->6"}, At(3, 5)},
        {"magic_roots full at 50", 24, {"p1.player_lives 50->52", "p1.player_lives_max 50->52", "berserk 0->1"},
         At(50, 50)},
        {"magic_roots at 1 of 10", 24, {"p1.player_lives 1->3", "p1.player_lives_max 10->12"}, At(1, 10)},
        {"magic_roots at 98", 24, {"p1.player_lives 40->42", "p1.player_lives_max 98->100", "berserk 0->1"},
         At(40, 98)},
        // The roots check the maximum even where they leave it.
        {"magic_roots full at 99", 24, {"berserk 0->1"}, At(99, 99)},
        {"magic_roots at 98 of 99", 24, {"p1.player_lives 98->99", "berserk 0->1"}, At(98, 99)},
        {"lost_package (a life) at 98", 13, {"p1.player_lives 5->6", "p1.player_lives_max 98->99", "berserk 0->1"},
         [](const Scene& s) {
             // The seed is chosen last, directly before the snapshot and the taking, so that the
             // package receives the number it was chosen for.
             Lives(s.taker, 5, 98);
             SeedPackage(s.c, true);
         }},
        {"lost_package (a life) at 99", 13, {},
         [](const Scene& s) {
             // At a maximum of 99 the life side changes nothing at all. The seed still has to be
             // forced, because the artefact side would add a pickup and smoke.
             Lives(s.taker, 5, 99);
             SeedPackage(s.c, true);
         }},
        {"sandwich at 2 of 5", 48, {"p1.player_lives_max 5->7"}, At(2, 5)},
        {"sandwich at 5 of 10", 48, {"p1.player_lives_max 10->13"}, At(5, 10)},
        {"sandwich at 1 of 98", 48, {"p1.player_lives_max 98->99"}, At(1, 98)},
        {"sandwich at 3 of 99", 48, {}, At(3, 99)},
        {"sandwich at 3 of 100", 48, {"p1.player_lives_max 100->99"}, At(3, 100)},
        {"sandwich at 20 of 20", 48, {"p1.player_lives_max 20->23"}, At(20, 20)},
        {"transdimensional_pizza at 2", 41, {"p1.player_lives_max 2->1", "p1.player_lives 2->1",
                                             "mp_give_damage[1] 1->1.2"}, At(2, 2)},
        {"transdimensional_pizza at 1 of 5", 41, {"p1.player_lives_max 5->4", "p1.player_lives 1->4",
                                                  "mp_give_damage[1] 1->1.2"}, At(1, 5)},
        {"transdimensional_pizza at 1", 41,
         {"p1.player_lives 1->0", "p1.killed_by_name 'crow'->' '", "p1.killed_by_sprite 7->-1",
          "mp_give_damage[1] 1->1.2"},
         At(1, 1)},
    };
    RunCases(cases);
}

TEST(ItemsActions, TheHerbAndLoveHurtThroughTheDamageRules) {
    const char* hit = "hit p1 1 0 0.1 d p1 -1 -1 -1";
    const std::vector<std::string> record = {"p1.killed_by_name 'crow'->-1", "p1.killed_by_sprite 7->-1"};
    // Takes its list by value and adds the two death marks to the copy, so each row names only
    // what is particular to it.
    const auto with = [&record](std::vector<std::string> changes) {
        changes.insert(changes.end(), record.begin(), record.end());
        return changes;
    };
    // The herb adds two to the maximum but ends at 99: 97 and 98 both become 99, and 100 comes
    // down to it. It asks for the berserk from a resulting 15, even at 99 where the maximum stays,
    // while 10 becomes 12 without a call. One life is lost each time. With two golden hearts the
    // hit also pays two coins, one per heart, which raises the gathered coins from 20 to 22.
    const std::vector<Case> cases = {
        {"bitter_herb at 10", 30, with({"p1.player_lives_max 10->12", "p1.player_lives 5->4", hit}), At(5, 10)},
        {"bitter_herb at 13", 30, with({"p1.player_lives_max 13->15", "berserk 0->1", "p1.player_lives 5->4", hit}),
         At(5, 13)},
        {"bitter_herb at 96", 30, with({"p1.player_lives_max 96->98", "berserk 0->1", "p1.player_lives 50->49", hit}),
         At(50, 96)},
        {"bitter_herb at 97", 30, with({"p1.player_lives_max 97->99", "berserk 0->1", "p1.player_lives 50->49", hit}),
         At(50, 97)},
        {"bitter_herb at 98", 30, with({"p1.player_lives_max 98->99", "berserk 0->1", "p1.player_lives 50->49", hit}),
         At(50, 98)},
        {"bitter_herb at 99", 30, with({"berserk 0->1", "p1.player_lives 50->49", hit}), At(50, 99)},
        {"bitter_herb at 100", 30, with({"p1.player_lives_max 100->99", "berserk 0->1", "p1.player_lives 50->49", hit}),
         At(50, 100)},
        // The taker's items answer the herb's hit: a golden heart pays its coins.
        {"bitter_herb with two golden hearts", 30,
         with({"p1.player_lives_max 14->16", "berserk 0->1", "p1.player_lives 13->12", "inv_coins[1] 7->9",
               "coins_collected[1] 20->22", hit}),
         [](const Scene&) { script::SetGlobal(var::inv_golden_heart, 2, kTakerSlot); }},
        {"love without a partner", 36, with({"p1.player_lives 13->12", hit})},
        {"love with a partner", 36, with({"p1.player_lives 13->12", "p0.player_lives_max 6->7", hit}), Partners},
        {"love with a partner at 14", 36,
         with({"p1.player_lives 13->12", "p0.player_lives_max 14->15", "berserk 0->1", hit}),
         [](const Scene& s) {
             // The partner's maximum goes from 14 to 15, which is what brings the call for the
             // berserk; in the row before, 6 becomes 7 and there is none.
             Partners(s);
             Lives(s.other, 4, 14);
         }},
        {"love with a partner at 99", 36, with({"p1.player_lives 13->12", hit}),
         [](const Scene& s) {
             // The partner is already at the cap, so love still costs the taker a life but changes
             // nothing on the other side and asks for nothing.
             Partners(s);
             Lives(s.other, 4, 99);
         }},
        {"love with a partner gone", 36, with({"p1.player_lives 13->12", hit}), PartnerGone},
    };
    RunCases(cases);
}

TEST(ItemsActions, TheCoinItemsTheCheckAndItsIcebergQueue) {
    // The duplicator doubles a positive amount, 7 becoming 14, and adds 10 to zero or a debt, -2
    // becoming 8; the gathered coins rise by the amount gained. With a partner the check moves all
    // 7 coins over, and the gathered counts move too, 20->13 and 5->12. It also gives a key, and
    // the iceberg is queued once the taker holds five: 4->5 queues it, 3->4 does not.
    const std::vector<Case> cases = {
        {"duplicator with 0 coins", 32, {"inv_coins[1] 0->10", "coins_collected[1] 20->30"},
         [](const Scene&) { script::SetGlobal(var::inv_coins, 0, kTakerSlot); }},
        {"duplicator with 7 coins", 32, {"inv_coins[1] 7->14", "coins_collected[1] 20->27"}},
        {"duplicator owing 2 coins", 32, {"inv_coins[1] -2->8", "coins_collected[1] 20->30"},
         [](const Scene&) { script::SetGlobal(var::inv_coins, -2, kTakerSlot); }},
        {"blank_check alone", 29, {"inv_keys[1] 1->2"}},
        {"blank_check with a partner", 29,
         {"inv_coins[1] 7->0", "coins_collected[1] 20->13", "inv_keys[1] 1->2", "inv_coins[0] 3->10",
          "coins_collected[0] 5->12"},
         Partners},
        {"blank_check with a partner gone", 29, {"inv_keys[1] 1->2"}, PartnerGone},
        {"blank_check to a fifth key", 29, {"inv_keys[1] 4->5", "unlock_now ->iceberg"},
         [](const Scene& s) { Keys(4); }},
        {"blank_check to a fourth key", 29, {"inv_keys[1] 3->4"}, [](const Scene& s) { Keys(3); }},
        {"blank_check with iceberg queued", 29, {"inv_keys[1] 5->6"},
         [](const Scene& s) {
             // Six keys would be enough to queue the iceberg, but the entry placed here is already
             // waiting, so unlock_now is expected to stay as it is.
             Keys(5);
             QueueIceberg(s);
         }},
        {"blank_check with iceberg unlocked", 29, {"inv_keys[1] 6->7"},
         [](const Scene& s) {
             // Enough keys again, but with the cell at 0 the gun counts as unlocked and has no
             // reason to enter the queue.
             Keys(6);
             script::Value grid, r;
             script::ReadGlobal(var::log_locked.slot, *grid);
             script::Builtin(s.c, s.c, r, builtin::ds_grid_set, grid, 3, 53, 0);
         }},
        {"blank_check from a partner with five keys", 29,
         {"inv_coins[1] 7->0", "coins_collected[1] 20->13", "inv_keys[1] 1->2", "inv_coins[0] 3->10",
          "coins_collected[0] 5->12"},
         [](const Scene& s) {
             // The partner holds five keys and the taker ends with two. No iceberg is expected,
             // which shows that the taker's own keys decide.
             Partners(s);
             script::SetGlobal(var::inv_keys, 5, kOtherSlot);
         }},
        {"coupon outside the shop", 0, {"mp_shop_price[1] 1->0.7"}, [](const Scene& s) { ShopGuns(s, 2); }},
        {"coupon in the shop", 0,
         {"mp_shop_price[1] 1->0.7", "shop gun 0 price_update 0->1", "shop gun 1 price_update 0->1"},
         [](const Scene& s) {
             // A level_location of 2 is what makes this the shop. The row before has the same two
             // guns with the location at 0, and there their price_update stays 0.
             script::SetGlobal(var::level_location, 2);
             ShopGuns(s, 2);
         }},
        {"coupon in the shop without guns", 0, {"mp_shop_price[1] 1->0.7"},
         [](const Scene&) { script::SetGlobal(var::level_location, 2); }},
    };
    RunCases(cases);
}

// A second check while "iceberg" waits adds no second entry.
TEST(ItemsActions, TheIcebergIsQueuedOnce) {
    ActionRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        const Scene s{&run, c, run.PlayerIn(kTakerSlot), run.PlayerIn(kOtherSlot)};
        if (!s.taker) return run.harness.Report("no player");
        Fresh(s);
        // One key short of five, so the first of the three checks reaches the number that queues
        // the gun and the other two go beyond it. There is no Fresh between them, so keys and
        // queue carry over.
        Keys(4);
        for (int32_t k = 1; k <= 3; ++k) {
            itemtest::Take(s.taker, 29);
            run.harness.Report("check " + std::to_string(k) + ": keys " +
                               Num(script::GetGlobal(var::inv_keys, kTakerSlot)) + ", queue [" +
                               newruntest::List(c, var::unlock_now) + "]");
        }
    };
    EXPECT_EQ(run.Run(5), "check 1: keys 5, queue [iceberg]\ncheck 2: keys 6, queue [iceberg]\n"
                          "check 3: keys 7, queue [iceberg]\n");
}

// ---------------------------------------------------------------------------
// Floors, repeats and what the players share.

inline std::function<void(const Scene&)> Slot(const VariableRefEntry& v, double value) {
    // The variable entry is captured by reference, so it must outlive the table, as the entries in
    // game::var do; the value is copied. It writes the taker's slot only.
    return [&v, value](const Scene&) { script::SetGlobal(v, value, kTakerSlot); };
}
// For values the whole run has once, such as mp_acid_fade, which are written without a slot index.
inline std::function<void(const Scene&)> Shared(const VariableRefEntry& v, double value) {
    return [&v, value](const Scene&) { script::SetGlobal(v, value); };
}
// The other player, or the taker, takes the item first (its count included).
inline std::function<void(const Scene&)> OtherTook(int32_t id) {
    // The earlier taking happens before the snapshot, so the row shows only what the second one
    // adds. It is logged all the same, and the row therefore needs a countedBefore of 1.
    return [id](const Scene& s) { itemtest::Take(s.other, id); };
}
inline std::function<void(const Scene&)> TakerTook(int32_t id) {
    return [id](const Scene& s) { itemtest::Take(s.taker, id); };
}

TEST(ItemsActions, TheFactorsKeepToTheirFloors) {
    // Each factor is multiplied first and then raised to its floor: 0.01 for the reload time, 0.05
    // for the cooldown, 0.02 for the acid. Deft wings turn 0.011 into 0.00935, which becomes 0.01,
    // while 0.02 becomes 0.017 and is left so. A value that starts below its floor is lifted to
    // it, and one exactly on it does not change, which is why the screwdriver's row there lists
    // only the damage.
    const std::vector<Case> cases = {
        {"deft_wings near the floor", 3, {"mp_reload_time[1] 0.011->0.01"}, Slot(var::mp_reload_time, 0.011)},
        {"deft_wings below the floor", 3, {"mp_reload_time[1] 0.005->0.01"}, Slot(var::mp_reload_time, 0.005)},
        {"deft_wings above it", 3, {"mp_reload_time[1] 0.02->0.017"}, Slot(var::mp_reload_time, 0.02)},
        {"screwdriver near the floor", 49, {"mp_reload_time[1] 0.0105->0.01", "mp_give_damage[1] 1->1.1"},
         Slot(var::mp_reload_time, 0.0105)},
        {"screwdriver at the floor", 49, {"mp_give_damage[1] 1->1.1"}, Slot(var::mp_reload_time, 0.01)},
        {"spring below the floor", 56, {"mp_reload_time[1] 0->0.01"}, Slot(var::mp_reload_time, 0)},
        {"spring above it", 56, {"mp_reload_time[1] 0.5->0.45"}, Slot(var::mp_reload_time, 0.5)},
        {"blue_gem near the floor", 62, {"mp_ability_cooldown[1] 0.055->0.05"}, Slot(var::mp_ability_cooldown, 0.055)},
        {"blue_gem below the floor", 62, {"mp_ability_cooldown[1] 0.01->0.05"}, Slot(var::mp_ability_cooldown, 0.01)},
        {"blue_gem above it", 62, {"mp_ability_cooldown[1] 0.1->0.085"}, Slot(var::mp_ability_cooldown, 0.1)},
        {"sponge near the floor", 57, {"mp_acid_fade 0.025->0.02"}, Shared(var::mp_acid_fade, 0.025)},
        {"sponge below the floor", 57, {"mp_acid_fade 0.01->0.02"}, Shared(var::mp_acid_fade, 0.01)},
        {"sponge above it", 57, {"mp_acid_fade 0.1->0.07"}, Shared(var::mp_acid_fade, 0.1)},
    };
    RunCases(cases);
}

// Many copies of each shrinking factor end at its floor and stay there.
TEST(ItemsActions, ManyCopiesEndAtTheFloor) {
    ActionRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        const Scene s{&run, c, run.PlayerIn(kTakerSlot), run.PlayerIn(kOtherSlot)};
        if (!s.taker) return run.harness.Report("no player");
        Fresh(s);
        // One Fresh, then 60 rounds that build on each other. Without a floor the sponge alone
        // would bring the acid factor to 0.7 to the power of 60, practically zero, so the final
        // values can only be the floors.
        for (int32_t k = 0; k < 60; ++k)
            for (int32_t id : {3, 49, 56, 57, 62}) itemtest::Take(s.taker, id);
        // The spring's count stands for the log: it has to reach 60, because a taking is counted
        // even when the factor has stopped moving.
        run.harness.Report("reload " + Num(script::GetGlobal(var::mp_reload_time, kTakerSlot)) + " cooldown " +
                           Num(script::GetGlobal(var::mp_ability_cooldown, kTakerSlot)) + " acid " +
                           Num(script::GetGlobal(var::mp_acid_fade)) + " counted " +
                           Num(script::Get(c, var::col_count, script::Element(0, 56))));
    };
    EXPECT_EQ(run.Run(5), "reload 0.01 cooldown 0.05 acid 0.02 counted 60\n");
}

TEST(ItemsActions, CountersRiseFlagsStayAndSharedValuesAreShared) {
    // Counters such as the needle go up again, flags such as the helmet stay at 1. Shared values
    // continue from what the other player's taking left: the doll goes from 0.9 to 0.81, the
    // compass doubles the door chance from 2 to 4. Its key chance belongs to the slot, so the
    // taker still starts from 1. The second badge scales the values already scaled, 1.15 becoming
    // 1.3225 and the speed 2.3 becoming 2.645.
    const std::vector<Case> cases = {
        {"a second needle", 15, {"inv_needle[1] 1->2"}, Slot(var::inv_needle, 1)},
        {"a fourth golden_heart", 33, {"inv_golden_heart[1] 3->4"}, Slot(var::inv_golden_heart, 3)},
        {"a second frozen_mirror", 75, {"inv_frozen_mirror[1] 1->2"}, Slot(var::inv_frozen_mirror, 1)},
        {"a second golden_bullet", 46, {"inv_golden_bullet[1] 1->2"}, Slot(var::inv_golden_bullet, 1)},
        {"a second helmet", 10, {}, Slot(var::inv_helmet, 1)},
        {"a second coil", 74, {}, Slot(var::inv_coil, 1)},
        {"a second piggy_bank", 4, {"inv_piggy_bank[1] 1->2"}, TakerTook(4), 1},
        {"cloak after the other's", 44, {}, OtherTook(44), 1},
        {"lunch_box after the other's", 47, {}, OtherTook(47), 1},
        {"rubber_gloves after the other's", 66, {}, OtherTook(66), 1},
        {"crystal_ball after the other's", 70, {}, OtherTook(70), 1},
        {"bucket after the other's", 59, {"inv_bucket 1->2"}, OtherTook(59), 1},
        {"sparkly_moss after the other's", 68, {"inv_sparkly_moss 3->6"}, OtherTook(68), 1},
        {"jar_with_stardust after the other's", 35, {"inv_jar_with_stardust 1->2"}, OtherTook(35), 1},
        {"voodoo_doll after the other's", 7, {"mp_enemies_lives 0.9->0.81"}, OtherTook(7), 1},
        {"compass after the other's", 5,
         {"mp_key_possibility[1] 1->1.3", "mp_locked_doors_chance 2->4", "add_locked_doors 2->4"}, OtherTook(5), 1},
        {"pot after the other's", 38, {"mp_coin_possibility[1] 1->1.1", "mp_coin_blink 0.5->0.25"}, OtherTook(38), 1},
        {"a second duck_scout_badge", 52,
         {"mp_player_speed[1] 1.15->1.3225", "p1.player_speed 2.3->2.645", "p1.player_acc 0.46->0.529",
          "p1.player_deacc 0.1725->0.198375"},
         TakerTook(52), 1},
    };
    RunCases(cases);
}

// ---------------------------------------------------------------------------
// The package: the engine's draw decides between a life and an artefact.

// A seed whose first irandom(99) is `draw`, or -1.
inline double SeedDrawing(CInstance* c, double draw) {
    // Only finds the seed. The generator is left after the trial draw, so a caller that wants the
    // number drawn again has to set the seed once more, as PackageAgainstDraw does.
    for (double seed = 1; seed < 20000; ++seed) {
        Call(c, "random_set_seed", {seed});
        if (Call(c, "irandom", {99}) == draw) return seed;
    }
    return -1;
}

// What the package changed against what its draw says it must: a life and
// its maximum above 49, else one artefact pickup kicked off from the taker
// and 7 to 10 puffs of smoke at the taker's feet; "" when it matched.
inline std::string PackageAgainstDraw(const Scene& s, double seed) {
    using namespace script;
    // The draw is made once to learn what to expect, then the seed is set back so that the
    // package's own first draw gives the same number.
    Call(s.c, "random_set_seed", {seed});
    const double draw = Call(s.c, "irandom", {99});
    Call(s.c, "random_set_seed", {seed});
    // A known position, so that the place of the smoke can be checked below. Neither x nor y is
    // part of the snapshot, so the move itself is not reported.
    Set(s.taker, var::x, 120);
    Set(s.taker, var::y, 90);
    const Snapshot before = Take(s);
    itemtest::Take(s.taker, 13);
    // Taken before the pickup and the smoke are looked at, so the text of the changes describes
    // the state directly after the taking.
    const std::string changes = Changes(s, before, Take(s));
    std::vector<std::string> expected = {Counted(13, 0)};
    std::string odd;
    // The border lies between 49 and 50: a draw of 50 gives a life, a draw of 49 an artefact.
    if (draw > 49) {
        expected.insert(expected.end(), {"p1.player_lives 13->14", "p1.player_lives_max 14->15", "berserk 0->1"});
    } else {
        const std::vector<int32_t> smokes = gameharness::LiveInstances(game::object::o_smoke);
        const std::vector<int32_t> pickups = gameharness::LiveInstances(kItem);
        // The number of puffs is random, so the expected line uses the number found and cannot
        // disagree with the report on it. Whether that number is allowed is checked on its own
        // just below.
        expected.insert(expected.end(), {"item_is 0->1", "pickups 0->1", "smokes 0->" + std::to_string(smokes.size())});
        if (smokes.size() < 7 || smokes.size() > 10) odd += " " + std::to_string(smokes.size()) + " smokes";
        // The puffs are expected at the taker's x of 120 and at 87, three less than the taker's y
        // of 90.
        for (int32_t id : smokes)
            if (GetOf(id, var::x) != 120 || GetOf(id, var::y) != 87) odd += " a smoke elsewhere";
        // This only guards the reads of the first pickup. Any other number of pickups already
        // differs from the "pickups 0->1" expected above and is reported through that.
        if (pickups.size() == 1) {
            const double spd = GetOf(pickups[0], var::spd), dir = GetOf(pickups[0], var::dir);
            const double dir2 = GetOf(pickups[0], var::dir2);
            if (GetOf(pickups[0], var::kick_off) != 1) odd += " not kicked off";
            if (spd < 1.8 || spd >= 2.2) odd += " spd " + Num(spd);
            // This direction may be any whole degree including 360, whereas dir2 below must stay
            // under 360.
            if (dir < 0 || dir > 360 || dir != std::floor(dir)) odd += " dir " + Num(dir);
            if (dir2 < 0 || dir2 >= 360 || dir2 != std::floor(dir2)) odd += " dir2 " + Num(dir2);
        }
    }
    const std::string want = Sorted(expected);
    if (changes != want) odd += " changed " + changes + " instead of " + want;
    return odd.empty() ? "" : "draw " + Num(draw) + ":" + odd;
}

TEST(ItemsActions, ThePackageGivesALifeOrAnArtefactAsTheDrawFalls) {
    ActionRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        const Scene s{&run, c, run.PlayerIn(kTakerSlot), run.PlayerIn(kOtherSlot)};
        if (!s.taker) return run.harness.Report("no player");
        // The two draws at the border, then a run of seeds.
        for (double draw : {49.0, 50.0, 0.0, 99.0}) {
            Fresh(s);
            const double seed = SeedDrawing(c, draw);
            // A border value that no seed gives is reported and skipped; the line differs from the
            // expected "as drawn", so the test fails and names the draw.
            if (seed < 0) {
                run.harness.Report("no seed draws " + Num(draw));
                continue;
            }
            const std::string odd = PackageAgainstDraw(s, seed);
            run.harness.Report(odd.empty() ? "draw " + Num(draw) + ": as drawn" : odd);
        }
        // The tally makes sure the seeds exercised both outcomes. A pickup in the level after the
        // taking marks the artefact side, which is why it can be read off until the next Fresh.
        int32_t lives = 0, artefacts = 0;
        for (double seed = 1; seed <= 40; ++seed) {
            Fresh(s);
            const std::string odd = PackageAgainstDraw(s, seed);
            // Only seeds that did not match add a line, so when all 40 agree the summary is all
            // that follows the four border draws.
            if (!odd.empty()) run.harness.Report("seed " + Num(seed) + ": " + odd);
            (gameharness::LiveInstances(kItem).empty() ? lives : artefacts) += 1;
        }
        run.harness.Report(std::string("40 seeds as drawn, ") +
                           (lives > 0 && artefacts > 0 ? "both sides" : "one side only"));
    };
    EXPECT_EQ(run.Run(5), "draw 49: as drawn\ndraw 50: as drawn\ndraw 0: as drawn\ndraw 99: as drawn\n"
                          "40 seeds as drawn, both sides\n");
}

// ---------------------------------------------------------------------------
// No taker to change: nothing changes, and only a live taker's taking is
// counted (a gone one took nothing).

TEST(ItemsActions, WithoutALiveTakerInASlotNothingChangesButTheCount) {
    ActionRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        const Scene s{&run, c, run.PlayerIn(kTakerSlot), run.PlayerIn(kOtherSlot)};
        if (!s.taker) return run.harness.Report("no player");
        // Runs all 77 items for one kind of taker. The argument who is a function because the
        // taker must be prepared anew after each Fresh, and counted says whether the log is
        // expected to rise or the report to be "-".
        const auto takeAll = [&](const char* what, const std::function<double()>& who, bool counted) {
            std::string odd;
            for (int32_t id = 0; id < kItems; ++id) {
                Fresh(s);
                // Called before the snapshot, so that preparing the taker, such as setting its
                // slot to -1, is not seen as something the item did.
                const double player = who();
                const Snapshot before = Take(s);
                script::Value r;
                // The action script is called directly with an id, because itemtest::Take is given
                // a player instance and there is none here for a destroyed taker or for noone.
                script::Script(c, c, r, game::row::SwitchItemActions, double(id), player, 0);
                const std::string changes = Changes(s, before, Take(s));
                if (changes != (counted ? Counted(id, 0) : "-")) odd += " " + std::to_string(id) + ": " + changes;
            }
            run.harness.Report(std::string(what) + ":" + (odd.empty() ? " nothing changed" : odd));
        };
        takeAll("a taker gone", [&] {
            const double gone = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kInert);
            script::BuiltinReal(c, c, builtin::instance_destroy, gone);
            return gone;
        }, false);
        takeAll("noone", [] { return itemtest::kNoone; }, false);
        takeAll("a taker in no slot", [&] {
            // The instance lives but its player_number matches no slot. Even the items that change
            // the player itself, such as the berries, are expected to leave it alone, and only the
            // count goes up.
            script::Set(s.taker, var::player_number, -1);
            return double(s.taker->id);
        }, true);
        // Fresh does not write player_number, so the slot is put back by hand for the rest of the
        // run.
        script::Set(s.taker, var::player_number, kTakerSlot);
    };
    EXPECT_EQ(run.Run(5), "a taker gone: nothing changed\nnoone: nothing changed\n"
                          "a taker in no slot: nothing changed\n");
}

// ---------------------------------------------------------------------------
// Through the real start-up and the loading state's new run.

// What the items below change, on slot k and its partner's slot q.
inline std::string Holdings(int32_t k, int32_t q) {
    using namespace script;
    // The first values belong to slot k and the partner's coins to slot q; the cloak and the acid
    // are read without an index, since both players share them.
    return "shop price " + Num(GetGlobal(var::mp_shop_price, k)) + ", needle " + Num(GetGlobal(var::inv_needle, k)) +
           ", coins " + Num(GetGlobal(var::inv_coins, k)) + " (partner " + Num(GetGlobal(var::inv_coins, q)) +
           "), keys " + Num(GetGlobal(var::inv_keys, k)) + ", cloak " + Num(GetGlobal(var::inv_cloak)) + ", acid " +
           Num(GetGlobal(var::mp_acid_fade));
}

TEST(ItemsActions, ANewRunsPlayersTakeItemsFromTheRunsStart) {
    newruntest::PassRun run;
    run.level.players = 2;
    gametest::CountBerserkChecks(run.harness);
    run.beforeLoad = [](int32_t, CInstance*) {
        using namespace script;
        // A run is over; what it held must not reach the new one.
        SetGlobal(var::world_number, -1);
        SetGlobal(var::world_number_new, -1);
        for (int32_t k = 0; k < 2; ++k) {
            // These leftovers differ from what the new run should begin with, 0.2 against 1, 4
            // against 0 and 30 against 0, so one that survived would be seen in the first report
            // line.
            SetGlobal(var::mp_shop_price, 0.2, k);
            SetGlobal(var::inv_needle, 4, k);
            SetGlobal(var::inv_coins, 30, k);
        }
        SetGlobal(var::inv_cloak, 1);
        SetGlobal(var::mp_acid_fade, 0.3);
    };
    run.afterPass = [&run](CInstance*) {
        // The size is checked before either id is read, and both lookups are tested for null
        // below, so a level without two living players ends in a report.
        CInstance* p = run.generatorIds.size() > 1 ? itemtest::Find(run.generatorIds[0]) : nullptr;
        CInstance* q = run.generatorIds.size() > 1 ? itemtest::Find(run.generatorIds[1]) : nullptr;
        if (!p || !q) return run.harness.Report("no players made");
        // The level's creation makes the two players each other's partners.
        if (script::Get(p, var::player_coop) != double(q->id)) run.harness.Report("slot 0 has no partner");
        // The slots are read from the players themselves, so the holdings are taken from wherever
        // the new run has placed them.
        const int32_t k = int32_t(script::Get(p, var::player_number)), m = int32_t(script::Get(q, var::player_number));
        run.harness.Report("new run: " + Holdings(k, m));
        // Only the difference is reported later, which keeps the test independent of how many
        // lives the player happens to start with.
        const double lives = script::Get(p, var::player_lives), most = script::Get(p, var::player_lives_max);
        // The order counts: the bag gives 10 coins and the check after it passes them on, so the
        // taker ends at 0 and the partner at 10. The needle is taken twice and reaches 2, and the
        // berries at the end raise the maximum by one without touching the lives.
        for (int32_t id : {0, 15, 15, 2, 29, 44, 57, 20}) itemtest::Take(p, id);
        run.harness.Report("taken: " + Holdings(k, m));
        run.harness.Report("lives +" + Num(script::Get(p, var::player_lives) - lives) + ", maximum +" +
                           Num(script::Get(p, var::player_lives_max) - most));
    };
    EXPECT_EQ(run.Run(60), "new run: shop price 1, needle 0, coins 0 (partner 0), keys 0, cloak 0, acid 1\n"
                           "taken: shop price 0.7, needle 2, coins 0 (partner 10), keys 1, cloak 1, acid 0.7\n"
                           "lives +0, maximum +1\n");
}

// ---------------------------------------------------------------------------
// The berserk achievement is asked for once per check that finds a maximum
// of 15 or more, whoever's maximum it is.

TEST(ItemsActions, EachCheckFromFifteenAsksForTheBerserkOnce) {
    ActionRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        const Scene s{&run, c, run.PlayerIn(kTakerSlot), run.PlayerIn(kOtherSlot)};
        if (!s.taker) return run.harness.Report("no player");
        // A player's maximum, then the calls so far.
        const auto note = [](CInstance* p) {
            // Both numbers are needed to tell when the call came: "15/1" says the maximum has
            // reached 15 and that one call has been made so far.
            return " " + Num(script::Get(p, var::player_lives_max)) + "/" + std::to_string(gametest::g_berserkCalls);
        };
        Fresh(s);
        // Starting at 12, five berries lead through 13 and 14 without a call and then through 15,
        // 16 and 17 with one more each time.
        Lives(s.taker, 1, 12);
        std::string seen = "berries:";
        for (int32_t k = 0; k < 5; ++k) {
            itemtest::Take(s.taker, 20);
            seen += note(s.taker);
        }
        run.harness.Report(seen);
        // At the cap the berries check nothing; the roots check every time.
        Fresh(s);
        // Of the five takings at 99 only the two of the roots, id 24, ask for the achievement; the
        // two berries and the plant leave it alone, which gives the expected 2.
        Lives(s.taker, 1, 99);
        for (int32_t id : {20, 20, 24, 24, 31}) itemtest::Take(s.taker, id);
        run.harness.Report("at the cap: " + std::to_string(gametest::g_berserkCalls));
        // Love checks the partner's maximum, not the taker's.
        Fresh(s);
        Partners(s);
        // The taker's maximum of 40 is well above 15, so a check of the wrong player would already
        // count at the first love. The partner starts at 13, so the calls may only begin with the
        // second.
        Lives(s.taker, 13, 40);
        Lives(s.other, 4, 13);
        seen = "love:";
        for (int32_t k = 0; k < 3; ++k) {
            itemtest::Take(s.taker, 36);
            seen += note(s.other);
        }
        run.harness.Report(seen);
    };
    EXPECT_EQ(run.Run(5), "berries: 13/0 14/0 15/1 16/2 17/3\nat the cap: 2\nlove: 14/0 15/1 16/2\n");
}

}  // namespace items_actions
