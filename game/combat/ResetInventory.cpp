// The whole run state of the party put back to its start values: each slot's
// modifiers, items, lives, coins, keys, ability and death record, the party's
// modifiers, items and artefact values, the run counters, the inventory and
// artefact grids, the map rotations and the per-run item limits. Every call
// writes the same values whatever the mode, the players or the heroes, so the
// arrays of all four slots come into being on the first call.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace reset_inventory {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kSlots = 4;
constexpr int32_t kLimitRows = 300;  // items_limit's rows
constexpr double kNoLimit = 99999;
constexpr double kAbilityCooldown = 0.63;
constexpr double kAbilityIcon = game::sprite::s_ability_feather_icon;

struct Reset {
    const VariableRefEntry* v;
    double value;
};

// Each slot's modifiers (1 leaves a quantity as it is) and items (0: not held).
inline constexpr Reset kSlotModifiers[] = {
    {&var::mp_coin_possibility, 1},     {&var::mp_key_possibility, 1},      {&var::mp_health_possibility, 1},
    {&var::mp_item_possibility, 1},     {&var::mp_artefact_possibility, 1}, {&var::mp_abilities_possibility, 1},
    {&var::mp_shop_price, 1},           {&var::mp_reload_time, 1},          {&var::mp_weapon_range, 1},
    {&var::mp_give_damage, 1},          {&var::add_invincibility_time, 0},  {&var::mp_player_speed, 1},
    {&var::mp_ability_cooldown, 1},     {&var::inv_piggy_bank, 0},          {&var::inv_hourglass, 0},
    {&var::inv_blood_bag, 0},           {&var::inv_lock_pick_set, 0},       {&var::inv_rubber_boots, 0},
    {&var::inv_medal_of_honor, 0},      {&var::inv_lottery_ticket, 0},      {&var::inv_helmet, 0},
    {&var::inv_loyalty_card, 0},        {&var::inv_needle, 0},              {&var::inv_training_book, 0},
    {&var::inv_bubble_wrap, 0},         {&var::inv_golden_heart, 0},        {&var::inv_idol, 0},
    {&var::inv_magnet, 0},              {&var::inv_boomerang, 0},           {&var::inv_golden_award, 0},
    {&var::inv_golden_bullet, 0},       {&var::inv_second_wind, 0},         {&var::inv_tag, 0},
    {&var::inv_gift_bag, 0},            {&var::inv_fortune_cookie, 0},      {&var::inv_gas_mask, 0},
    {&var::inv_pillow, 0},              {&var::inv_key_pouch, 0},           {&var::inv_coin_pouch, 0},
    {&var::inv_shovel, 0},              {&var::inv_rubber_duck, 0},         {&var::inv_ice_cream, 0},
    {&var::inv_ruby, 0},                {&var::inv_crate, 0},               {&var::inv_duct_tape, 0},
    {&var::inv_coil, 0},                {&var::inv_nut, 0},                 {&var::inv_basket, 0},
    {&var::inv_frozen_mirror, 0},       {&var::inv_frozen_mirror_count, 0},
};
static_assert(sizeof kSlotModifiers / sizeof kSlotModifiers[0] == 13 + 37);

// The party's modifiers and items, in their order.
inline constexpr Reset kPartyModifiers[] = {
    {&var::mp_enemies_lives, 1},      {&var::mp_enemies_damage, 1},  {&var::mp_enemies_damage_main, 1},
    {&var::mp_coin_blink, 1},         {&var::mp_locked_doors_chance, 1}, {&var::add_locked_doors, 0},
    {&var::inv_jar_with_stardust, 0}, {&var::inv_cloak, 0},          {&var::inv_lunch_box, 0},
    {&var::mp_acid_fade, 1},          {&var::inv_rubber_gloves, 0},  {&var::inv_sparkly_moss, 0},
    {&var::inv_bucket, 0},            {&var::inv_crystal_ball, 0},
};

// The party's artefact values that pair with shares; the artefact reset then
// recomputes them from the cleared shares.
inline constexpr Reset kPartyArtefacts[] = {
    {&var::artefact_mp_enemies_lives, 1}, {&var::artefact_small_spore, 0}, {&var::artefact_sand, 0},
    {&var::artefact_deadly_plant, 0},     {&var::artefact_magma, 0},       {&var::artefact_cage, 0},
    {&var::artefact_tangled_fingers, 0},  {&var::artefact_red_wire, 0},    {&var::artefact_dust, 0},
};
// The shares the artefact reset subtracts from the counts before it clears
// them, so they must exist before it runs.
inline constexpr const VariableRefEntry* kShares[] = {&var::artefact_small_spore_p, &var::artefact_sand_p,
                                                      &var::artefact_deadly_plant_p, &var::artefact_magma_p};

// Each slot's run record before its item grid, then after it up to the
// controller's daily multiplier, then the last entry.
inline constexpr Reset kRecordHead[] = {
    {&var::p_lives, -1},          {&var::p_lives_max, -1},      {&var::inv_coins, 0},
    {&var::inv_keys, 0},          {&var::ability, 0},           {&var::ability_cooldown, kAbilityCooldown},
    {&var::ability_sprite, kAbilityIcon}, {&var::ability_time, 0}, {&var::ability_use_time, 0},
    {&var::story_player_gun, 0},  {&var::artefacts_found, 0},   {&var::artefacts_weight, 0},
    {&var::list_items_found, 0},
};

// The run values, in their order; a two-slot array has elements 0 and 1 only.
struct RunValue {
    const VariableRefEntry* v;
    double value;
    bool twoSlots;
};
inline constexpr RunValue kRunValues[] = {
    {&var::loop_number, 1, false},
    {&var::shop_loop_chance, 1, false},
    {&var::steal_gun, 0, false},
    {&var::shop_do_nothing, 0, false},
    {&var::artefact_drop_adjusted, 0, false},
    {&var::artefact_splinter_found, 99, false},
    {&var::artefacts_left_on_level, 0, false},
    {&var::penguin_heart, 0, false},
    {&var::artefacts_collected, 0, false},
    {&var::coop_hp_received, 0, true},
    {&var::random_weapon_count, 0, true},
    {&var::dirty_bubble_gun_count, 0, true},
    {&var::machine_hp_insered, 0, true},
    {&var::graveyard_no_damage, 1, true},
    {&var::shop_do_not_enter, 0, false},
    {&var::do_not_fire_weapon, 1, false},
};

inline void SetText(const VariableRefEntry& v, const char* text, int32_t element) {
    script::Value value(text);
    script::WriteGlobal(v.slot, *value, element);
}

// The grid handle is passed as the variable holds it: one naming no grid is
// the region call's own error.
inline void ClearRegion(CInstance* self, CInstance* other, const VariableRefEntry& grid, int32_t element, double x2,
                        double y2, double value) {
    script::Value handle, r;
    script::ReadGlobal(grid.slot, *handle, element);
    script::Builtin(self, other, r, builtin::ds_grid_set_region, handle, 0, 0, x2, y2, value);
}

}  // namespace reset_inventory

// ResetInventory(): no arguments. Runs with the controller as self, whose
// collectibles_count[0] says how many item ids have a limit.
ScriptValue* tsl_Script_ResetInventory(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace reset_inventory;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;

    frame.Line(1);
    for (int32_t p = 0; p < kSlots; ++p)
        for (const Reset& m : kSlotModifiers) SetGlobal(*m.v, m.value, p);

    frame.Line(2);
    for (const Reset& m : kPartyModifiers) SetGlobal(*m.v, m.value);

    frame.Line(3);
    for (const Reset& a : kPartyArtefacts) SetGlobal(*a.v, a.value);

    frame.Line(4);
    for (int32_t p = 0; p < kSlots; ++p)
        for (const VariableRefEntry* share : kShares) SetGlobal(*share, 0, p);

    frame.Line(5);
    combat::ResetArtefacts(self, other, r, {.first_player = 0, .last_player = kSlots - 1});

    frame.Line(6);
    ClearRegion(self, other, var::artefacts_grid, NoArrayIndex, 3, 8999, 0);
    // The item grid has 900 rows; the region clips to them.
    frame.Line(7);
    ClearRegion(self, other, var::list_items_grid, NoArrayIndex, 3, 8999, -1);

    frame.Line(8);
    for (int32_t p = 0; p < kSlots; ++p) {
        for (const Reset& m : kRecordHead) SetGlobal(*m.v, m.value, p);
        ClearRegion(self, other, var::list_items, p, 8, 3, -1);
        SetGlobal(var::killed_by_sprite, -1, p);
        SetText(var::killed_by_name, " ", p);
        SetGlobal(var::killed_in_area_sprite, 0, p);
        SetText(var::killed_in_area, " ", p);
        SetGlobal(var::new_run_time, 0, p);
        SetGlobal(var::killed_enemies_counter, 0, p);
        SetGlobal(var::coins_collected, 0, p);
        SetGlobal(var::deals_made_counter, 0, p);
        SetOf(kMainController, var::daily_mp, 1, p);
        SetGlobal(var::newts_guts_level_completed, 0, p);
    }

    frame.Line(9);
    for (const RunValue& v : kRunValues) {
        if (!v.twoSlots) {
            SetGlobal(*v.v, v.value);
            continue;
        }
        SetGlobal(*v.v, v.value, 0);
        SetGlobal(*v.v, v.value, 1);
    }

    frame.Line(10);
    run::ResetCustomMaps(self, other, r, {.area = -1});

    // Ids without a limit of their own keep "no limit".
    frame.Line(11);
    ClearRegion(self, other, var::items_limit, NoArrayIndex, 0, kLimitRows - 1, kNoLimit);

    frame.Line(12);
    Value grid, limit;
    for (double id = 0; Lt(id, Get(self, var::collectibles_count, 0)); id += 1) {
        items::ResetItemLimits(self, other, limit, {.id = id});
        ReadGlobal(var::items_limit.slot, *grid);
        Builtin(self, other, r, builtin::ds_grid_set, grid, 0, id, limit);
        frame.Line(12);
    }
    return result;
}
