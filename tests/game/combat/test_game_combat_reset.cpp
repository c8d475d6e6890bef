// The run's inventory and artefact resets, on the running game: the
// controller's own creation resets the run, and every later call leaves the
// same state whatever was there before.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "game/run/LoadingPass.h"
#include "tests/game/common/RunStateSupport.h"

namespace combat_reset {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr double kJunk = 777;         // what a test writes before a reset: element e gets kJunk + e

enum class Shape { kScalar, kSlots, kTwoSlots };
struct Entry {
    const VariableRefEntry* v;
    Shape shape;
    double value;
};

// The per-player artefact arrays and what they reset to.
struct SlotValue {
    const VariableRefEntry* v;
    double value;
};
const std::vector<SlotValue>& ArtefactSlots() {
    static const std::vector<SlotValue> table = {
        {&var::artefact_mp_reload_time, 1}, {&var::artefact_mp_health_possibility, 1},
        {&var::artefact_mp_give_damage, 1}, {&var::artefact_mp_weapon_range, 1},
        {&var::artefact_mp_weapon_accuracy, 0}, {&var::artefact_mp_weapon_stuck, 0},
        {&var::artefact_mp_coin_blink, 1}, {&var::artefact_mp_heart_blink, 1},
        {&var::artefact_mp_player_speed, 1}, {&var::artefact_mp_bullet_speed, 1},
        {&var::artefact_mp_ability_cooldown, 1}, {&var::artefact_mp_enemies_lives_p, 1},
        {&var::artefact_mp_enemies_speed, 0}, {&var::artefact_oblivion_stone, 0},
        {&var::artefact_infected_bandages, 0}, {&var::artefact_torn_bag, 0},
        {&var::artefact_toxic_substance, 0}, {&var::artefact_nettle, 0},
        {&var::artefact_black_potato, 0}, {&var::artefact_small_wallet, 0},
        {&var::artefact_monster_heart, 0}, {&var::artefact_orb_of_spikes, 0},
        {&var::artefact_broken_lock, 0}, {&var::artefact_grappling_hook, 0},
        {&var::artefact_toy_scanner, 0}, {&var::artefact_venom, 0},
        {&var::artefact_handcuffs, 0}, {&var::artefact_empty_box, 0},
        {&var::artefact_token, 0}, {&var::artefact_ice_cube, 0},
        {&var::artefact_bait, 0}, {&var::artefact_small_spore_p, 0},
        {&var::artefact_sand_p, 0}, {&var::artefact_goblet_of_mire, 0},
        {&var::artefact_explosive_gold, 0}, {&var::artefact_explosive_heart, 0},
        {&var::artefact_leech, 0}, {&var::artefact_death, 0},
        {&var::artefact_hot_coin, 0}, {&var::artefact_deadly_plant_p, 0},
        {&var::artefact_invisible_key, 0}, {&var::artefact_guts, 0},
        {&var::artefact_magma_p, 0}, {&var::artefact_dead_bug, 0},
        {&var::artefact_cage_p, 0}, {&var::artefact_tangled_fingers_p, 0},
        {&var::artefact_rope_loop, 0}, {&var::artefact_rusted_bolt, 0},
        {&var::artefact_sickle_disk, 0}, {&var::artefact_newts_tongue, 0},
        {&var::artefact_shadow, 0}, {&var::artefact_reaper, 0},
        {&var::artefact_slime, 0}, {&var::artefact_radioactive_donut, 0},
        {&var::artefact_poop, 0}, {&var::artefact_crutch, 0},
        {&var::artefact_paranoia, 0}, {&var::artefact_red_wire_p, 0},
        {&var::artefact_surprise, 0}, {&var::artefact_anomaly, 0},
        {&var::artefact_dust_p, 0}, {&var::artefact_splitter, 0},
        {&var::artefact_barbed_wire, 1}, {&var::artefact_scrap, 0},
        {&var::artefact_greed, 0}, {&var::artefact_red_balloon, 0},
        {&var::artefact_pocket_ghost, 0}, {&var::artefact_slag, 0},
    };
    return table;
}

// The numbers of the run's state and their start values.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> table = [] {
        std::vector<Entry> t;
        const auto slots = [&t](std::initializer_list<const VariableRefEntry*> vs, double value) {
            for (const VariableRefEntry* v : vs) t.push_back({v, Shape::kSlots, value});
        };
        const auto scalars = [&t](std::initializer_list<const VariableRefEntry*> vs, double value) {
            for (const VariableRefEntry* v : vs) t.push_back({v, Shape::kScalar, value});
        };
        slots({&var::mp_coin_possibility, &var::mp_key_possibility, &var::mp_health_possibility,
               &var::mp_item_possibility, &var::mp_artefact_possibility, &var::mp_abilities_possibility,
               &var::mp_shop_price, &var::mp_reload_time, &var::mp_weapon_range, &var::mp_give_damage,
               &var::mp_player_speed, &var::mp_ability_cooldown},
              1);
        slots({&var::add_invincibility_time, &var::inv_piggy_bank, &var::inv_hourglass, &var::inv_blood_bag,
               &var::inv_lock_pick_set, &var::inv_rubber_boots, &var::inv_medal_of_honor, &var::inv_lottery_ticket,
               &var::inv_helmet, &var::inv_loyalty_card, &var::inv_needle, &var::inv_training_book,
               &var::inv_bubble_wrap, &var::inv_golden_heart, &var::inv_idol, &var::inv_magnet, &var::inv_boomerang,
               &var::inv_golden_award, &var::inv_golden_bullet, &var::inv_second_wind, &var::inv_tag,
               &var::inv_gift_bag, &var::inv_fortune_cookie, &var::inv_gas_mask, &var::inv_pillow,
               &var::inv_key_pouch, &var::inv_coin_pouch, &var::inv_shovel, &var::inv_rubber_duck,
               &var::inv_ice_cream, &var::inv_ruby, &var::inv_crate, &var::inv_duct_tape, &var::inv_coil,
               &var::inv_nut, &var::inv_basket, &var::inv_frozen_mirror, &var::inv_frozen_mirror_count},
              0);
        scalars({&var::mp_enemies_lives, &var::mp_enemies_damage, &var::mp_enemies_damage_main, &var::mp_coin_blink,
                 &var::mp_locked_doors_chance, &var::mp_acid_fade, &var::artefact_mp_enemies_lives},
                1);
        scalars({&var::add_locked_doors, &var::inv_jar_with_stardust, &var::inv_cloak, &var::inv_lunch_box,
                 &var::inv_rubber_gloves, &var::inv_sparkly_moss, &var::inv_bucket, &var::inv_crystal_ball,
                 &var::artefact_small_spore, &var::artefact_sand, &var::artefact_deadly_plant, &var::artefact_magma,
                 &var::artefact_cage, &var::artefact_tangled_fingers, &var::artefact_red_wire, &var::artefact_dust},
                0);
        for (const SlotValue& s : ArtefactSlots()) t.push_back({s.v, Shape::kSlots, s.value});
        slots({&var::p_lives, &var::p_lives_max, &var::killed_by_sprite}, -1);
        slots({&var::inv_coins, &var::inv_keys, &var::ability, &var::ability_time, &var::ability_use_time,
               &var::story_player_gun, &var::artefacts_found, &var::artefacts_weight, &var::list_items_found,
               &var::killed_in_area_sprite, &var::new_run_time, &var::killed_enemies_counter, &var::coins_collected,
               &var::deals_made_counter, &var::newts_guts_level_completed},
              0);
        slots({&var::ability_cooldown}, 0.63);
        slots({&var::ability_sprite}, 3211);
        scalars({&var::loop_number, &var::shop_loop_chance, &var::do_not_fire_weapon}, 1);
        scalars({&var::artefact_splinter_found}, 99);
        scalars({&var::steal_gun, &var::shop_do_nothing, &var::artefact_drop_adjusted, &var::artefacts_left_on_level,
                 &var::penguin_heart, &var::artefacts_collected, &var::shop_do_not_enter},
                0);
        for (const VariableRefEntry* v : {&var::coop_hp_received, &var::random_weapon_count,
                                          &var::dirty_bubble_gun_count, &var::machine_hp_insered})
            t.push_back({v, Shape::kTwoSlots, 0});
        t.push_back({&var::graveyard_no_damage, Shape::kTwoSlots, 1});
        return t;
    }();
    return table;
}
constexpr const VariableRefEntry* kTexts[] = {&var::killed_by_name, &var::killed_in_area};

// Elements a shape's reset writes; a two-slot array's element 2 is looked at
// too, since the reset leaves it alone.
int32_t Elements(Shape shape) { return shape == Shape::kScalar ? 1 : shape == Shape::kSlots ? 4 : 3; }
int32_t Element(Shape shape, int32_t e) { return shape == Shape::kScalar ? NoArrayIndex : e; }

std::string Text(const VariableRefEntry& v, int32_t e) {
    script::Value value;
    Variable_Global_Get(v.slot, e, *value);
    if (value->Kind() == kKindString) return "\"" + std::string(value->GetStringText()) + "\"";
    return "not a text";
}

// A grid as "width x height from min to max", or "no grid".
std::string Span(CInstance* c, double grid) {
    if (Call(c, "ds_exists", {grid, 2}) < 0.5) return "no grid";
    const double w = Call(c, "ds_grid_width", {grid}), h = Call(c, "ds_grid_height", {grid});
    return Num(w) + " x " + Num(h) + " from " + Num(Call(c, "ds_grid_get_min", {grid, 0, 0, w - 1, h - 1})) +
           " to " + Num(Call(c, "ds_grid_get_max", {grid, 0, 0, w - 1, h - 1}));
}

// The per-run limits of the sixteen limited items; every other id has 99999.
struct ItemLimit {
    int32_t item;
    double limit;
};
constexpr ItemLimit kItemLimits[] = {{3, 2},  {4, 3},  {6, 4},  {17, 5}, {24, 2}, {31, 3}, {33, 3}, {38, 6},
                                     {42, 4}, {45, 2}, {53, 3}, {56, 8}, {58, 4}, {62, 4}, {72, 2}, {75, 2}};

// The limits grid's rows by what they hold: "limited" lists the rows that
// hold their item's own limit (row=limit), "other" the ranges of rows that
// hold neither that nor 99999; the rest hold 99999.
std::string Limits(CInstance* c) {
    const double grid = script::GetGlobal(var::items_limit);
    const double rows = Call(c, "ds_grid_height", {grid});
    std::string limited, other;
    int32_t runStart = -1;
    const auto close = [&](int32_t end) {
        if (runStart < 0) return;
        other += (other.empty() ? "" : ",") + std::to_string(runStart) + (end > runStart ? "-" + std::to_string(end) : "");
        runStart = -1;
    };
    for (int32_t row = 0; row < int32_t(rows); ++row) {
        const double value = Call(c, "ds_grid_get", {grid, 0, double(row)});
        bool own = false;
        for (const ItemLimit& l : kItemLimits) own = own || (l.item == row && l.limit == value);
        if (own) limited += " " + std::to_string(row) + "=" + Num(value);
        if (own || value == 99999) {
            close(row - 1);
        } else if (runStart < 0) {
            runStart = row;
        }
    }
    close(int32_t(rows) - 1);
    return "limited" + (limited.empty() ? std::string(" none") : limited) + " other " + (other.empty() ? "none" : other);
}

// What Limits shows once the rows below `written` were set from the table.
std::string LimitsWritten(int32_t written) {
    std::string limited;
    for (const ItemLimit& l : kItemLimits)
        if (l.item < written) limited += " " + std::to_string(l.item) + "=" + Num(l.limit);
    return "limited" + (limited.empty() ? std::string(" none") : limited) + " other none";
}

// Everything the inventory reset writes, one line each.
std::string Snapshot(CInstance* c) {
    std::string text;
    for (const Entry& entry : Entries())
        for (int32_t e = 0; e < Elements(entry.shape); ++e)
            text += std::string(entry.v->name) + "[" + std::to_string(e) + "]=" +
                    Num(gametest::GlobalElementOr0(*entry.v, Element(entry.shape, e))) + "\n";
    for (const VariableRefEntry* v : kTexts)
        for (int32_t e = 0; e < 4; ++e) text += std::string(v->name) + "[" + std::to_string(e) + "]=" + Text(*v, e) + "\n";
    for (int32_t e = 0; e < 4; ++e)
        text += "daily_mp[" + std::to_string(e) + "]=" + Num(gametest::ElementOr0(c, var::daily_mp, e)) + "\n";
    text += "artefacts_grid " + Span(c, script::GetGlobal(var::artefacts_grid)) + "\n";
    text += "list_items_grid " + Span(c, script::GetGlobal(var::list_items_grid)) + "\n";
    for (int32_t e = 0; e < 4; ++e)
        text += "list_items[" + std::to_string(e) + "] " + Span(c, script::GetGlobal(var::list_items, e)) + "\n";
    text += "items_limit " + Limits(c) + "\n";
    return text;
}

// The same as the reset must leave it, from the tables above: `beyond` in the
// two-slot arrays' element 2, rows 0 to itemIds - 1 limited.
std::string Expected(double itemIds, double beyond = kJunk + 2) {
    std::string text;
    for (const Entry& entry : Entries())
        for (int32_t e = 0; e < Elements(entry.shape); ++e)
            text += std::string(entry.v->name) + "[" + std::to_string(e) + "]=" + Num(e == 2 && entry.shape == Shape::kTwoSlots ? beyond : entry.value) + "\n";
    for (const VariableRefEntry* v : kTexts)
        for (int32_t e = 0; e < 4; ++e) text += std::string(v->name) + "[" + std::to_string(e) + "]=\" \"\n";
    for (int32_t e = 0; e < 4; ++e) text += "daily_mp[" + std::to_string(e) + "]=1\n";
    text += "artefacts_grid 4 x 9000 from 0 to 0\nlist_items_grid 4 x 900 from -1 to -1\n";
    for (int32_t e = 0; e < 4; ++e) text += "list_items[" + std::to_string(e) + "] 9 x 4 from -1 to -1\n";
    text += "items_limit " + LimitsWritten(int32_t(itemIds)) + "\n";
    return text;
}

// Something else in every value and cell the reset writes: element e of an
// array kJunk + e, texts "junk", every grid cell 5.
void Spoil(CInstance* c, double shift = 0) {
    for (const Entry& entry : Entries())
        for (int32_t e = 0; e < Elements(entry.shape); ++e)
            script::SetGlobal(*entry.v, kJunk + e + (entry.shape == Shape::kTwoSlots && e == 2 ? 0 : shift),
                              Element(entry.shape, e));
    script::Value junk("junk");
    for (const VariableRefEntry* v : kTexts)
        for (int32_t e = 0; e < 4; ++e) script::WriteGlobal(v->slot, *junk, e);
    for (int32_t e = 0; e < 4; ++e) script::Set(c, var::daily_mp, kJunk + e + shift, e);
    std::vector<double> grids = {script::GetGlobal(var::artefacts_grid), script::GetGlobal(var::list_items_grid),
                                 script::GetGlobal(var::items_limit)};
    for (int32_t e = 0; e < 4; ++e) grids.push_back(script::GetGlobal(var::list_items, e));
    for (double g : grids) Call(c, "ds_grid_set_region", {g, 0, 0, 9999, 9999, 5 + shift});
}

// A block of lines as one report entry (the report ends each entry itself).
void ReportBlock(gameharness::GameHarness& harness, const std::string& title, std::string lines) {
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    harness.Report(title + "\n" + lines);
}

void Reset(CInstance* c) {
    script::Value r;
    script::Script(c, c, r, game::row::ResetInventory);
}

// A run of the game; `body` runs on the controller after its step in frame 2.
struct ResetRun : controllerstep::StepRun {
    std::function<void(CInstance*)> body;
    ResetRun() {
        afterStep = [this](int32_t frame, CInstance* c) {
            if (frame == 2 && body) body(c);
        };
    }
    std::string Go() { return Run(3); }
};

// The controller's creation resets the run; every later reset, from any
// state and twice in a row, leaves the same values, the two-slot arrays'
// further elements alone, and calls the artefact reset, the map rotations
// and the limits where their order needs them.
TEST(CombatReset, TheInventoryResetLeavesTheSameStartOfARunEveryTime) {
    ResetRun run;
    bool watching = false;
    run.harness.WatchScript(game::row::ResetArtefacts, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!watching) return;
        // Between the shares (step 4) and the inventory grid (step 6).
        CInstance* c = controllerstep::Controller();
        run.harness.Report("ResetArtefacts(" + Num(argc > 0 ? ScriptValue_ToReal(*args[0]) : -99) + ", " +
                           Num(argc > 1 ? ScriptValue_ToReal(*args[1]) : -99) + ") magma_p[3] " +
                           Num(script::GetGlobal(var::artefact_magma_p, 3)) + " dust " +
                           Num(script::GetGlobal(var::artefact_dust)) + " artefacts_grid " +
                           Num(Call(c, "ds_grid_get", {script::GetGlobal(var::artefacts_grid), 3, 8999})));
    });
    run.harness.WatchScript(game::row::ResetCustomMaps, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!watching) return;
        // After the run values (step 9), before the limits (step 11).
        CInstance* c = controllerstep::Controller();
        run.harness.Report("ResetCustomMaps(" + Num(argc > 0 ? ScriptValue_ToReal(*args[0]) : -99) +
                           ") do_not_fire_weapon " + Num(script::GetGlobal(var::do_not_fire_weapon)) +
                           " items_limit " + Num(Call(c, "ds_grid_get", {script::GetGlobal(var::items_limit), 0, 299})));
    });
    std::string asked;
    run.harness.WatchScript(game::row::ResetItemLimits, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (watching) asked += " " + Num(argc > 0 ? ScriptValue_ToReal(*args[0]) : -99);
    });
    run.body = [&](CInstance* c) {
        ReportBlock(run.harness, "start-up", Snapshot(c));
        watching = true;
        Spoil(c);
        Reset(c);
        run.harness.Report("limits asked" + asked);
        watching = false;
        ReportBlock(run.harness, "after a reset", Snapshot(c));
        Reset(c);
        ReportBlock(run.harness, "after two", Snapshot(c));
        Spoil(c, 1000);
        Reset(c);
        ReportBlock(run.harness, "from another state", Snapshot(c));
    };
    const std::string report = run.Go();
    // The limits of the 77 item ids from the controller's count; nothing
    // wrote the two-slot arrays' element 2 at start-up.
    const std::string startUp = Expected(77, 0);
    std::string ids;
    for (int32_t id = 0; id < 77; ++id) ids += " " + std::to_string(id);
    const std::string once = Expected(77);
    EXPECT_EQ(report, "start-up\n" + startUp + "ResetArtefacts(0, 3) magma_p[3] 0 dust 0 artefacts_grid 5\n" +
                          "ResetCustomMaps(-1) do_not_fire_weapon 1 items_limit 5\n" + "limits asked" + ids + "\n" +
                          "after a reset\n" + once + "after two\n" + once + "from another state\n" + once);
}

// How many item ids have a limit is the controller's count, read again before
// each row: none, some, all 300 rows, one past them (not written, reported on
// the debug console), and a count lowered while the rows are written.
TEST(CombatReset, TheItemLimitsFollowTheControllersCountOfItemIds) {
    struct Case {
        double count;
        double lowerAt, lowerTo;  // at this id the count becomes lowerTo (-1: never)
        int32_t asked;            // the ids the limits table was asked for, 0 on
        int32_t written;          // the rows then set from it
    };
    const Case cases[] = {
        {0, -1, 0, 0, 0},
        {5, -1, 0, 5, 5},
        {300, -1, 0, 300, 300},
        {301, -1, 0, 301, 300},
        {77, 9, 4, 10, 10},
        {77, 9, 40, 40, 40},
    };
    ResetRun run;
    const Case* running = nullptr;
    int32_t asked = 0;
    run.harness.WatchScript(game::row::ResetItemLimits, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (running && argc > 0 && script::Eq(ScriptValue_ToReal(*args[0]), asked)) ++asked;
        if (running && argc > 0 && script::Eq(ScriptValue_ToReal(*args[0]), running->lowerAt))
            script::Set(self, var::collectibles_count, running->lowerTo, 0);
    });
    run.body = [&](CInstance* c) {
        run.harness.Report("items_limit grid " + Num(script::GetGlobal(var::items_limit)));
        for (const Case& k : cases) {
            Spoil(c);
            script::Set(c, var::collectibles_count, k.count, 0);
            running = &k;
            asked = 0;
            Reset(c);
            running = nullptr;
            run.harness.Report(Limits(c) + ", asked 0-" + std::to_string(asked - 1));
        }
    };
    const std::string report = run.Go();
    std::string expected = report.substr(0, report.find('\n') + 1);
    for (const Case& k : cases) expected += LimitsWritten(k.written) + ", asked 0-" + std::to_string(k.asked - 1) + "\n";
    EXPECT_EQ(report, expected);
    // Only the row past the grid's end was refused, once.
    const std::string grid = report.substr(report.find("grid ") + 5, report.find('\n') - report.find("grid ") - 5);
    const std::string refused = "Grid " + grid + ", index out of bounds writing [0,300] - size is [1,300]";
    size_t seen = 0;
    for (size_t at = 0; (at = run.harness.output.find("index out of bounds writing", at)) != std::string::npos; ++at) ++seen;
    EXPECT_EQ(seen, 1u) << run.harness.output;
    EXPECT_NE(run.harness.output.find(refused), std::string::npos) << run.harness.output;
}

// A grid variable naming no grid stops the reset with the region call's
// error, at the statement that clears it.
TEST(CombatReset, AGridThatIsNoneStopsTheResetWithTheDataStructureError) {
    ResetRun run;
    run.body = [&](CInstance* c) {
        const double unused = 4000;  // no grid of the run has a handle that high
        run.harness.Report("grid exists " + Num(Call(c, "ds_exists", {unused, 2})));
        script::SetGlobal(var::list_items_grid, unused);
        Reset(c);
    };
    EXPECT_EQ(run.harness.RunInChild(gametest::GeneratedDataFile(), 3), 1) << run.harness.output;
    EXPECT_EQ(run.harness.report, "grid exists 0\n");
    EXPECT_NE(run.harness.output.find("Data structure with index does not exist."), std::string::npos)
        << run.harness.output;
    EXPECT_NE(run.harness.output.find("tsl_Script_ResetInventory (line 7)"), std::string::npos) << run.harness.output;
}

// --- The artefact reset -----------------------------------------------------

constexpr double kArtefactJunk = 10;  // element p of every per-player artefact array: 10 + p

void SpoilArtefacts() {
    for (const SlotValue& a : ArtefactSlots())
        for (int32_t p = 0; p < 4; ++p) script::SetGlobal(*a.v, kArtefactJunk + p, p);
}

void ResetArtefacts(CInstance* c, double first, double last) {
    script::Value r;
    script::Script(c, c, r, game::row::ResetArtefacts, first, last);
}

// Which slots hold their reset values in every per-player artefact array
// (cleared), which still hold what was there (kept), and which neither.
std::string Slots(bool (*pick)(int32_t p, double value, double reset)) {
    std::string text;
    for (int32_t p = 0; p < 4; ++p) {
        bool all = true;
        for (const SlotValue& a : ArtefactSlots()) all = all && pick(p, script::GetGlobal(*a.v, p), a.value);
        if (all) text += (text.empty() ? "" : ",") + std::to_string(p);
    }
    return text.empty() ? "none" : text;
}
std::string SlotsReport() {
    const auto cleared = [](int32_t, double v, double reset) { return v == reset; };
    const auto kept = [](int32_t p, double v, double) { return v == kArtefactJunk + p; };
    return "cleared " + Slots(cleared) + " kept " + Slots(kept);
}
// The values of every per-player artefact array, one line.
std::string ArtefactValues() {
    std::string text;
    for (const SlotValue& a : ArtefactSlots())
        for (int32_t p = 0; p < 4; ++p) text += Num(script::GetGlobal(*a.v, p)) + " ";
    for (const VariableRefEntry* v : {&var::artefact_small_spore, &var::artefact_deadly_plant, &var::artefact_magma,
                                      &var::artefact_mp_enemies_lives})
        text += Num(script::GetGlobal(*v)) + " ";
    return text;
}

// The range's slots are cleared, in every array, and only they; a range
// whose first slot is above its last clears nothing. Twice is once.
TEST(CombatReset, TheArtefactResetClearsExactlyTheSlotsOfItsRange) {
    struct Case {
        double first, last;
        const char* expected;
    };
    const Case cases[] = {
        {2, 2, "cleared 2 kept 0,1,3"}, {0, 3, "cleared 0,1,2,3 kept none"}, {1, 2, "cleared 1,2 kept 0,3"},
        {0, 0, "cleared 0 kept 1,2,3"}, {3, 1, "cleared none kept 0,1,2,3"},
    };
    ResetRun run;
    run.body = [&](CInstance* c) {
        for (const Case& k : cases) {
            SpoilArtefacts();
            ResetArtefacts(c, k.first, k.last);
            run.harness.Report(SlotsReport());
        }
        SpoilArtefacts();
        script::SetGlobal(var::artefact_deadly_plant, 30);
        ResetArtefacts(c, 1, 2);
        const std::string once = ArtefactValues();
        ResetArtefacts(c, 1, 2);
        run.harness.Report(once == ArtefactValues() ? "twice is once" : "twice: " + ArtefactValues() + "\nonce: " + once);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    EXPECT_EQ(run.Go(), expected + "twice is once\n");
}

// The party-wide values after a reset of a range, from the shares all four
// slots then hold: each flag pair, each count pair, the lives' product.
TEST(CombatReset, TheArtefactResetRecomputesThePartyValuesFromAllFourShares) {
    struct Case {
        const char* what;
        double party;
        double shares[4];
        double first, last;
        double after;
    };
    const Case flags[] = {
        {"another still holds it", 1, {1, 1, 0, 0}, 0, 0, 1},
        {"the only holder reset", 1, {1, 0, 0, 0}, 0, 0, 0},
        {"the last slot's only share", 1, {0, 0, 1, 0}, 2, 2, 0},
        {"never raised", 0, {0, 1, 0, 0}, 0, 0, 0},
        {"kept as it was", 0.5, {0, 0, 0, 1.000005}, 0, 0, 0.5},
        {"a share off 1", 1, {0, 0, 0, 0.99}, 0, 0, 0},
        {"a share of 2, empty range", 1, {0, 2, 0, 0}, 3, 1, 0},
    };
    const Case counts[] = {
        {"first of two", 3, {2, 1, 0, 0}, 0, 0, 1},
        {"second of two", 1, {0, 1, 0, 0}, 1, 1, 0},
        {"below the shares", 1, {2, 1, 0, 0}, 0, 1, 0},
        {"middle two", 4, {1, 1, 1, 1}, 1, 2, 2},
        {"empty range", 5, {2, 1, 0, 0}, 3, 1, 5},
        {"below 0 raised", -2, {0, 0, 0, 0}, 3, 1, 0},
    };
    const Case lives[] = {
        {"one slot reset", 99, {1.5, 1, 2.25, 1}, 2, 2, 1.5},
        {"empty range", 99, {1.5, 1, 2.25, 1}, 3, 1, 3.375},
        {"all reset", 7, {2, 2, 2, 2}, 0, 3, 1},
    };
    struct Pair {
        const VariableRefEntry* party;
        const VariableRefEntry* share;
        const Case* cases;
        size_t count;
    };
    const Pair pairs[] = {
        {&var::artefact_small_spore, &var::artefact_small_spore_p, flags, std::size(flags)},
        {&var::artefact_sand, &var::artefact_sand_p, flags, std::size(flags)},
        {&var::artefact_cage, &var::artefact_cage_p, flags, std::size(flags)},
        {&var::artefact_tangled_fingers, &var::artefact_tangled_fingers_p, flags, std::size(flags)},
        {&var::artefact_red_wire, &var::artefact_red_wire_p, flags, std::size(flags)},
        {&var::artefact_dust, &var::artefact_dust_p, flags, std::size(flags)},
        {&var::artefact_deadly_plant, &var::artefact_deadly_plant_p, counts, std::size(counts)},
        {&var::artefact_magma, &var::artefact_magma_p, counts, std::size(counts)},
        {&var::artefact_mp_enemies_lives, &var::artefact_mp_enemies_lives_p, lives, std::size(lives)},
    };
    ResetRun run;
    run.body = [&](CInstance* c) {
        for (const Pair& pair : pairs) {
            for (size_t i = 0; i < pair.count; ++i) {
                const Case& k = pair.cases[i];
                ResetArtefacts(c, 0, 3);
                for (int32_t p = 0; p < 4; ++p) script::SetGlobal(*pair.share, k.shares[p], p);
                script::SetGlobal(*pair.party, k.party);
                ResetArtefacts(c, k.first, k.last);
                run.harness.Report(std::string(pair.party->name) + " " + k.what + ": " +
                                   Num(script::GetGlobal(*pair.party)));
            }
        }
    };
    std::string expected;
    for (const Pair& pair : pairs)
        for (size_t i = 0; i < pair.count; ++i)
            expected += std::string(pair.party->name) + " " + pair.cases[i].what + ": " + Num(pair.cases[i].after) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// Through the loading state's own pass, in a level two players entered: a
// run that begins finds the run before it put back to a run's start, while
// a further level of the same run keeps what the run holds.
TEST(CombatReset, ANewRunFromTheLoadingStateStartsFromAResetInventory) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    run.setUp = [&run](int32_t, CInstance* c) {
        for (double world : {2.0, -1.0}) {
            Spoil(c);
            const std::string spoilt = Snapshot(c);
            script::SetGlobal(var::t_on, 0);
            script::SetGlobal(var::world_number, world);
            runstate::LoadingLocals locals;
            runstate::NewRunOrNextLevel(c, c, locals);
            const std::string after = Snapshot(c);
            if (world >= 0)
                run.harness.Report(after == spoilt ? "further level: all kept" : "further level: changed");
            else
                ReportBlock(run.harness, "new run", after);
        }
    };
    EXPECT_EQ(run.Run(4), "further level: all kept\nnew run\n" + Expected(77));
}

}  // namespace combat_reset
