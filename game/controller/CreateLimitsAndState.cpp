// The fourth phase of the controller's creation: the per-window effect
// limits, the story-ending and pause-page state, the level and door state of
// the run, the enemy, tutorial and per-player counters, lives and the shop,
// with the unlock list and the ten custom-map lists.
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"
#include "game/controller/FirstValues.h"

namespace controller {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Element;
// G and C choose where a table row is stored: in a global, or in the controller passed as self.
constexpr Scope G = Scope::kGlobal;
constexpr Scope C = Scope::kController;

// A row holds the script line, the scope, the variable and its first number, then optionally a
// text and an array index. The sound starts at -1, the counters at 0.
const FirstValue kLimits[] = {
    {250, G, &var::destruct_limit, 0},
    {251, G, &var::jut_lightning_limit, 0},
    {252, G, &var::inv_frog_proj_limit, 0},
    {253, G, &var::acid_zit_die_limit, 0},
    {254, G, &var::unfreeze_limit, 0},
    {255, G, &var::boulder_hit_limit, 0},
    {256, G, &var::piranha_en_hit_limit, 0},
    {257, C, &var::limits_frame_counter, 0},
    {259, G, &var::acid_sizzling_sound, -1},
};

// Rows with an index pass nullptr for the text to reach the sixth field. Row 275, for example,
// puts 0 into row 0, column 1 of pause_player. The menu texts start as a single space, unlike the
// weapon texts, which CreateLimitsAndState sets to an empty string right after this table.
const FirstValue kStoryAndPause[] = {
    // Story ending.
    {267, C, &var::story_end_pos, 0, nullptr, 0},
    {268, C, &var::story_end_pos, 0, nullptr, 1},
    {269, C, &var::story_end_number, 0},
    {270, C, &var::story_ui_param, 0},
    {271, C, &var::story_end_player, -1, nullptr, 0},
    {272, C, &var::story_end_player, -1, nullptr, 1},
    {273, C, &var::story_end_player_number, 0},
    // Pause page: rows 0 and 1 of three elements, rows 2 and 3 of one.
    {274, C, &var::pause_player, -1, nullptr, Element(0, 0)},
    {275, C, &var::pause_player, 0, nullptr, Element(0, 1)},
    {276, C, &var::pause_player, 0, nullptr, Element(0, 2)},
    {277, C, &var::pause_max_items, 13},
    {278, C, &var::pause_player, -1, nullptr, Element(1, 0)},
    {279, C, &var::pause_player, 0, nullptr, Element(1, 1)},
    {280, C, &var::pause_player, 0, nullptr, Element(1, 2)},
    {281, C, &var::pause_player, -1, nullptr, Element(2, 0)},
    {282, C, &var::pause_player, -1, nullptr, Element(3, 0)},
    {283, C, &var::menu_i_name, 0, " "},
    {284, C, &var::menu_i_des, 0, " "},
    {285, C, &var::menu_banner_level, 0, " "},
    {286, C, &var::menu_banner_seed, 0, " "},
    {287, C, &var::menu_banner_time, 0, " "},
    {288, C, &var::pause_index_depth, 0},
    {289, C, &var::pause_player_select, 0},
    {290, C, &var::menu_banner_t_mode, 0, " "},
    {291, C, &var::menu_banner_t_rounds, 0, " "},
    {292, C, &var::menu_pause_skin, 0, nullptr, 0},
    {293, C, &var::menu_pause_skin, 0, nullptr, 1},
    {294, C, &var::menu_pause_skin, 0, nullptr, 2},
    {295, C, &var::menu_pause_skin, 0, nullptr, 3},
};

// The weapon texts of the two weapon slots, in the order of each pass.
const VariableRefEntry* const kPauseWeaponTexts[] = {
    &var::pause_weapon_bullets, &var::pause_weapon_damage, &var::pause_weapon_reload,
    &var::pause_weapon_distance, &var::pause_weapon_speed,
};

// The three _new values start equal to their current counterparts: -1 for world and level, 0 for
// location. The -4 in boss_id is the engine's noone, so no instance is named yet.
const FirstValue kLevelPosition[] = {
    {311, G, &var::loop_number, 1},
    {312, G, &var::world_number, -1},
    {313, G, &var::level_number, -1},
    {314, G, &var::level_location, 0},
    {315, G, &var::level_hidden, 0},
    {316, G, &var::world_number_new, -1},
    {317, G, &var::level_number_new, -1},
    {318, G, &var::level_location_new, 0},
    // Doors, enemies and progress.
    {319, G, &var::boss_doors, 0},
    {320, G, &var::workshop_doors, 0},
    {321, G, &var::secret_doors, 0},
    {322, G, &var::hidden_doors, 0},
    {323, G, &var::shop_loop_chance, 1},
    {324, G, &var::workshop_level, 0},
    {325, G, &var::all_doors_open, 0},
    {326, G, &var::load_next, 0},
    {327, G, &var::start_load_next, 0},
    {328, G, &var::door_no_entry, 0},
    {329, G, &var::free_enemies, 0},
    {330, G, &var::enemies_count, 0},
    {331, G, &var::enemies_dead, 0},
    {332, G, &var::enemies_count_level_start, 0},
    {333, G, &var::player_enter_next_level, 0},
    {334, G, &var::swamp_boss_splash_play, 0},
    {335, G, &var::boss_id, -4},
    {336, G, &var::tutorial, 1},
    {337, G, &var::tutorial_level, 1},
    {338, G, &var::tutorial_shop, 1},
    {339, G, &var::screenshot_counter, 0},
    {340, G, &var::current_boss_level, 0},
    {341, G, &var::temp_var, -1},
    {342, G, &var::artefacts_collected, 0},
};

const FirstValue kProgressAndCounters[] = {
    {344, G, &var::unopened_chests, 0},
    {345, G, &var::target_trails_completed, 0},
    {346, G, &var::first_area_crow, -1},
    {347, G, &var::first_loop_crow, 1},
    // Per-player counters of two slots.
    {348, G, &var::coop_hp_received, 0, nullptr, 0},
    {349, G, &var::coop_hp_received, 0, nullptr, 1},
    {350, G, &var::random_weapon_count, 0, nullptr, 0},
    {351, G, &var::random_weapon_count, 0, nullptr, 1},
    {352, G, &var::dirty_bubble_gun_count, 0, nullptr, 0},
    {353, G, &var::dirty_bubble_gun_count, 0, nullptr, 1},
    {354, G, &var::machine_hp_insered, 0, nullptr, 0},
    {355, G, &var::machine_hp_insered, 0, nullptr, 1},
    {356, G, &var::graveyard_no_damage, 1, nullptr, 0},
    {357, G, &var::graveyard_no_damage, 1, nullptr, 1},
    {358, G, &var::shop_do_not_enter, 0},
    {359, G, &var::do_not_fire_weapon, 1},
};

// Lives and their maximum have four slots, all starting at -1, while the per-player counters in
// the table before have two.
const FirstValue kLivesAndShop[] = {
    {362, G, &var::p_lives, -1, nullptr, 0},
    {363, G, &var::p_lives, -1, nullptr, 1},
    {364, G, &var::p_lives, -1, nullptr, 2},
    {365, G, &var::p_lives, -1, nullptr, 3},
    {366, G, &var::p_lives_max, -1, nullptr, 0},
    {367, G, &var::p_lives_max, -1, nullptr, 1},
    {368, G, &var::p_lives_max, -1, nullptr, 2},
    {369, G, &var::p_lives_max, -1, nullptr, 3},
    {370, G, &var::player_to_revive, -1},
    {371, G, &var::shop_gun, 0, nullptr, 0},
    {372, G, &var::shop_gun, 0, nullptr, 1},
    {373, G, &var::shop_gun, 0, nullptr, 2},
    {374, G, &var::shop_select_gun, 0},
};

const FirstValue kShopEnd[] = {
    {380, G, &var::steal_gun, 0},
    {381, G, &var::shop_do_nothing, 0},
};

// A new list into the global (an element of it when `element` is given).
void NewList(CInstance* self, CInstance* other, const VariableRefEntry& global, int32_t element = NoArrayIndex) {
    // Holds the handle the engine returns, not the list's contents. The engine does not free such
    // a list when its handle is lost, so the global written below is what keeps it reachable, and
    // a second call for the same global would replace that handle.
    script::Value list;
    script::Builtin(self, other, list, builtin::ds_list_create);
    // With the default NoArrayIndex the handle goes into the global itself; with an index it goes
    // into that element.
    script::WriteGlobal(global.slot, list.Get(), element);
}

}  // namespace

// Alternates tables with loops and list creation so that the steps follow the script's line order:
// kLimits ends at 259, the loop takes 262 to 264, and the next table starts at 267. A new row
// belongs in the table whose line range it falls into.
void CreateLimitsAndState(CInstance* self, CInstance* other, script::Frame& frame) {
    using script::Lt;
    using script::Le;
    StoreFirstValues(self, frame, kLimits);
    frame.Line(262);
    // Fills elements 0 to 3 of both arrays in one pass each; Lt(4, 4) ends it. The counter is a
    // double for the script comparison and holds whole numbers, so the cast to an index is exact.
    for (double i = 0; Lt(i, 4); i += 1) {
        frame.Line(263);
        script::SetGlobal(var::weapons_purchased, 0, int32_t(i));
        frame.Line(264);
        script::SetGlobal(var::revive_coop_count, 0, int32_t(i));
    }
    StoreFirstValues(self, frame, kStoryAndPause);
    frame.Line(300);
    // Le with 1 gives two passes, one for each weapon slot. The line restarts at 301 in each pass,
    // so the five texts report 301 to 305 both times.
    for (double i = 0; Le(i, 1); i += 1) {
        int32_t line = 301;
        for (const VariableRefEntry* text : kPauseWeaponTexts) {
            frame.Line(line++);
            // These fields hold text, so they get a string value through Write instead of the
            // number 0.
            script::Value empty("");
            script::Write(self, text->slot, empty.Get(), int32_t(i));
        }
    }
    frame.Line(308);
    script::SetGlobal(var::level_start, 0);
    frame.Line(310);
    // Ten elements, 0 to 9, on the controller itself and not in a global, unlike the level values
    // stored next.
    for (double i = 0; Lt(i, 10); i += 1) script::Set(self, var::world_levels, 0, int32_t(i));
    StoreFirstValues(self, frame, kLevelPosition);
    frame.Line(343);
    NewList(self, other, var::unlock_now);
    StoreFirstValues(self, frame, kProgressAndCounters);
    frame.Line(360);
    // Each element gets a list of its own. One handle shared by all ten would make an entry added
    // to one appear in the others.
    for (double i = 0; Lt(i, 10); i += 1) {
        frame.Line(361);
        NewList(self, other, var::custom_maps, int32_t(i));
    }
    StoreFirstValues(self, frame, kLivesAndShop);
    frame.Line(379);
    // Three elements, 0 to 2, the same count as shop_gun in kLivesAndShop.
    for (double i = 0; Lt(i, 3); i += 1) script::SetGlobal(var::shop_gun_slot, 0, int32_t(i));
    StoreFirstValues(self, frame, kShopEnd);
}

}  // namespace controller
