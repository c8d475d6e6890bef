// The per-language layout: the fonts, line heights and positions the drawing
// code reads, one column for Chinese, Korean and Japanese (each with a few
// values of its own) and one for every other language.
#include "game/settings/LanguageLayout.h"

#include <iterator>

#include "game/common/GameScript.h"

namespace {

namespace var = game::var;

// One row of the table: the variable to set, where it lives and its value in each language column.
// Rows are filled by position, so the order of these fields is part of the table's meaning:
// swapping two of the number fields would still compile and would shift the layout without an
// error.
struct Metric {
    const VariableRefEntry* variable;
    // True sends the value to the globals, false to the instance handed to ApplyLanguageLayout.
    // LanguageLayoutVariable reports the same flag, so its caller knows where to look the variable
    // up.
    bool global;  // else the controller's own
    // Column 0, taken for every lan_number but 6, 9 and 10, so also for a number that names no
    // language.
    double others;
    // Columns 1, 2 and 3, in this order. They are kept apart because a few rows differ between
    // them: inventory_enm_killed_x is 69, 52 and 52, end_text_seed_y is 244, 243 and 244.
    double zh, ko, jp;     // languages 6, 9 and 10
    // Set on the single row inventory_enm_killed_colon, whose four numbers are then ignored. The
    // default lets the other rows leave it out.
    bool colon = false;    // the enemies-killed separator, a text
};

// Every variable of the step, in the order it assigns them.
const Metric kMetrics[] = {
    // Fonts and text offsets.
    {&var::font_small, true, 0, 5, 5, 5},
    {&var::font_small_lh, true, 8, 14, 14, 14},
    {&var::font_x6y5, true, 3, 5, 5, 5},
    {&var::font_medium, true, 2, 5, 5, 5},
    {&var::font_medium_lh, true, 12, 15, 14, 14},
    {&var::font_menu, true, 1, 5, 5, 5},
    {&var::font_offset_menu, true, 0, 6, 6, 6},
    {&var::font_offset_options, true, 0, 11, 11, 11},
    {&var::menu_crosshair_y, true, 63, 64, 64, 64},
    {&var::font_hints_shadow, false, 9, 16, 16, 16},
    {&var::font_hints_text, false, 8, 15, 15, 15},
    {&var::font_area_num_offset, false, 0, 2, 2, 2},
    // The level's line a pixel lower under the area's: 8 apart, the small font's
    // descenders and the shadow under them touched it.
    {&var::font_level_num_offset, false, 1, 8, 8, 8},
    {&var::font_offset_bubble, true, 0, -10, -10, -10},
    {&var::text_bubble_top_offset, true, 0, -4, -4, -4},
    {&var::stone_back_offset, true, 0, 4, 4, 4},
    {&var::challenge_name_y, true, 0, 4, 4, 4},
    // Item descriptions.
    {&var::item_bottom_des_y, false, 268, 280, 280, 280},
    {&var::item_des_y1, false, 256, 253, 253, 253},
    {&var::item_des_y2, false, 270, 270, 270, 270},
    {&var::item_des_coop_offset1, false, 9, 14, 14, 14},
    {&var::item_des_coop_offset2, false, 11, 16, 16, 16},
    // Inventory screen.
    {&var::inventory_1p_sprite, false, 3520, 3525, 3525, 3525},
    {&var::inventory_2p_sprite, false, 3521, 3526, 3526, 3526},
    {&var::inventory_2p_select_sprite, false, 3531, 3527, 3527, 3527},
    {&var::inventory_char_y, false, 54, 49, 49, 49},
    {&var::inventory_name_y, false, 42, 44, 43, 43},
    {&var::inventory_enm_killed_y, false, 54, 44, 44, 44},
    {&var::inventory_enm_killed_x, false, 36, 69, 52, 52},
    {&var::inventory_enm_killed_colon, false, 0, 0, 0, 0, true},
    {&var::inventory_items_text_y, false, 67, 62, 62, 62},
    {&var::inventory_artefacts_text_y, false, 99, 97, 97, 97},
    {&var::inventory_item_y, false, 87, 85, 85, 85},
    {&var::inventory_item_arrow_y, false, 82, 79, 79, 79},
    {&var::inventory_item_selection_y, false, 77, 74, 74, 74},
    {&var::inventory_item_name_arrow, false, 75, 72, 72, 72},
    {&var::inventory_item_name_box_y1, false, 64, 56, 56, 56},
    {&var::inventory_item_name_box_y2, false, 74, 71, 71, 71},
    {&var::inventory_line_dist, false, 32, 35, 35, 35},
    {&var::inventory_item_name_text_y, false, 64, 59, 59, 59},
    {&var::inventory_item_des_text_y, false, 193, 194, 194, 194},
    {&var::inventory_item_des_box_y1, false, 193, 192, 192, 192},
    {&var::inventory_item_des_box_y2, false, 203, 205, 205, 205},
    {&var::inventory_disable_y, false, 42, 36, 36, 36},
    {&var::inventory_banner_sprite, false, 3524, 3528, 3528, 3528},
    {&var::inventory_banner_y, false, 28, 21, 21, 21},
    {&var::inventory_banner_text_y, false, 33, 34, 34, 34},
    // Boss life bar.
    {&var::boss_life_bar_sprite, false, 3429, 3431, 3431, 3431},
    {&var::boss_life_line_sprite, false, 3430, 3432, 3432, 3432},
    {&var::boss_life_bar_text_shadow_y, false, 253, 255, 255, 255},
    {&var::boss_life_bar_text_y, false, 252, 254, 254, 254},
    {&var::boss_life_bar_skull_y, false, 257, 259, 259, 259},
    // Tournament statistics and end screen.
    {&var::tournament_area_offset, false, 0, 0, 0, 0},
    {&var::tournament_mode_offset, false, 0, 3, 3, 3},
    {&var::tournament_stats_active_sprite, false, 3532, 3534, 3534, 3534},
    {&var::tournament_stats_none_sprite, false, 3533, 3535, 3535, 3535},
    {&var::tournament_stats_player_y, false, 48, 51, 51, 50},
    {&var::tournament_stats_player_sprite_y, false, 55, 51, 51, 51},
    {&var::tournament_stats_points_y, false, 96, 99, 99, 99},
    {&var::tournament_stats_weapon_text_shadow_y, false, 111, 115, 115, 115},
    {&var::tournament_stats_weapon_text_y, false, 110, 114, 114, 114},
    {&var::tournament_end_titles_y, false, 45, 46, 46, 46},
    {&var::tournament_end_top_y, false, 26, 28, 28, 28},
    {&var::tournament_end_top_shadow_y, false, 25, 27, 27, 27},
    {&var::tournament_end_line_y, false, 68, 70, 70, 70},
    {&var::tournament_end_line_name_y, false, 73, 75, 75, 75},
    // End-of-run screen.
    {&var::end_text_name_y, false, 34, 41, 41, 41},
    {&var::end_area_sprite_y, false, 60, 61, 61, 61},
    {&var::end_killed_by_sprite_y, false, 108, 109, 109, 109},
    {&var::end_icon_area_y, false, 61, 62, 62, 62},
    {&var::end_icon_time_y, false, 73, 75, 75, 75},
    {&var::end_icon_kills_y, false, 86, 89, 89, 89},
    {&var::end_icon_coins_y, false, 96, 101, 101, 101},
    {&var::end_icon_deals_y, false, 108, 113, 113, 113},
    {&var::end_text_area_y, false, 66, 73, 73, 73},
    {&var::end_text_time_y, false, 78, 86, 86, 86},
    {&var::end_text_kills_y, false, 90, 99, 99, 99},
    {&var::end_text_coins_y, false, 102, 112, 112, 112},
    {&var::end_text_deals_y, false, 114, 125, 125, 125},
    {&var::end_text_seed_y, false, 235, 244, 243, 244},
    {&var::end_text_seed_shadow_y, false, 236, 245, 244, 245},
    {&var::end_text_killed_by_y, false, 53, 60, 60, 61},
    {&var::end_text_items_list_y, false, 134, 141, 141, 141},
    // Daily leaderboard, loading text and popups.
    {&var::leadboard_daily_y_offset, false, 0, 1, 1, 1},
    {&var::loading_text_y, false, 231, 237, 237, 237},
    {&var::popup_menu_y, false, 192, 199, 199, 199},
    {&var::popup_text_offset, false, 0, 4, 4, 4},
    {&var::popup_leaderboard_offset, false, 0, 7, 7, 7},
};

}  // namespace

namespace settings {

// Taken from the table itself, so adding or removing a row leaves no second number to keep in
// step. Valid indexes for LanguageLayoutVariable run from 0 to one less than this count.
int32_t LanguageLayoutCount() { return static_cast<int32_t>(std::size(kMetrics)); }

// Looks a row up by its place in kMetrics, which is also the order of assignment: index 0 is
// font_small, a global, and index 9 is font_hints_shadow, on the controller.
const VariableRefEntry* LanguageLayoutVariable(int32_t i, bool* global) {
    // An index outside the table gives null and leaves *global as it was, so the pointer has to be
    // tested before the flag is used.
    if (i < 0 || i >= LanguageLayoutCount()) return nullptr;
    // The flag is optional: a caller that wants only the variable may pass null.
    if (global) *global = kMetrics[i].global;
    return kMetrics[i].variable;
}

// Picks the column once, then assigns every row. As each row has a value for each column, nothing
// of the former language stays behind: going from language 6 to 0 takes font_small from 5 back to
// 0 and font_menu from 5 to 1. lan_number must hold its new value before the call, since it is
// read here and not passed in.
void ApplyLanguageLayout(CInstance* self) {
    const double language = script::GetGlobal(var::lan_number);
    // Turns the language number into a column: 9 gives 2, while 0 or 7 falls through to 0. A
    // further language with values of its own needs a test here, a field in Metric and a case in
    // the choice of value below.
    const int column = script::Eq(language, 6) ? 1 : script::Eq(language, 9) ? 2 : script::Eq(language, 10) ? 3 : 0;
    for (const Metric& m : kMetrics) {
        if (m.colon) {
            // The separator is a text and cannot come from the number columns: column 0 gets a
            // colon and a space, the other three the colon alone.
            script::Value text(column == 0 ? ": " : ":");
            if (m.global)
                script::WriteGlobal(m.variable->slot, *text);
            else
                script::Write(self, m.variable->slot, *text);
            // Without this the row would go on to the number write, and its 0 would replace the
            // text just stored.
            continue;
        }
        // For inventory_enm_killed_x, language 6 gives 69, languages 9 and 10 give 52, and any
        // other gives 36.
        const double value = column == 1 ? m.zh : column == 2 ? m.ko : column == 3 ? m.jp : m.others;
        if (m.global)
            script::SetGlobal(*m.variable, value);
        else
            script::Set(self, *m.variable, value);
    }
}

}  // namespace settings
