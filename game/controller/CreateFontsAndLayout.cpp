// The third phase of the controller's creation: the custom-character and
// leaderboard request state, the fonts with their line heights and offsets,
// and the positions and sprites of the HUD screens. The fonts and layout are
// those of the languages with the common set; the language option assigns
// its language's set later in the same creation.
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"
#include "game/controller/FirstValues.h"

namespace controller {

namespace {

namespace var = game::var;
constexpr Scope G = Scope::kGlobal;
constexpr Scope C = Scope::kController;

const FirstValue kLeaderboards[] = {
    {140, C, &var::mods_loaded, 0},
    {141, C, &var::create_custom_mod, 0},
    {142, C, &var::steam_lb_upload_id, 0},
    {143, C, &var::steam_lb_upload_times, 0},
    {144, C, &var::steam_lb_score_id, 0},
    {145, C, &var::steam_lb_submit_check, 0},
    {146, C, &var::df_user_id, 0},
    {147, C, &var::lb_score_id, -1},
    {148, C, &var::user_name, 0, "Anonymous"},
    {149, C, &var::switch_lb_current, 0},
    {150, G, &var::leaderboard_type, 0},
};

// Font values are font indices of the data file.
const FirstValue kFonts[] = {
    {159, G, &var::font_small, 0},
    {160, G, &var::font_small_lh, 8},
    {161, G, &var::font_x6y5, 3},
    {162, G, &var::font_medium, 2},
    {163, G, &var::font_medium_lh, 12},
    {164, G, &var::font_menu, 1},
    {165, G, &var::font_offset_menu, 0},
    {166, G, &var::font_offset_options, 0},
    {167, G, &var::menu_crosshair_y, 63},
    {168, C, &var::font_hints_shadow, 9},
    {169, C, &var::font_hints_text, 8},
    {170, C, &var::font_area_num_offset, 0},
    {171, C, &var::font_level_num_offset, 1},  // as the language layout sets it, clear of the area's descenders
    {172, G, &var::font_offset_bubble, 0},
    {173, G, &var::text_bubble_top_offset, 0},
    {174, G, &var::stone_back_offset, 0},
    {175, G, &var::challenge_name_y, 0},
};

// GUI pixels, y down from the top; the sprite values are sprite indices.
const FirstValue kHudLayout[] = {
    // Item description and inventory screen.
    {177, C, &var::item_bottom_des_y, 268},
    {178, C, &var::item_des_y1, 256},
    {179, C, &var::item_des_y2, 270},
    {180, C, &var::item_des_coop_offset1, 9},
    {181, C, &var::item_des_coop_offset2, 11},
    {182, C, &var::inventory_1p_sprite, 3520},
    {183, C, &var::inventory_2p_sprite, 3521},
    {184, C, &var::inventory_2p_select_sprite, 3531},
    {185, C, &var::inventory_char_y, 54},
    {186, C, &var::inventory_name_y, 42},
    {187, C, &var::inventory_enm_killed_y, 54},
    {188, C, &var::inventory_enm_killed_x, 36},
    {189, C, &var::inventory_enm_killed_colon, 0, ": "},
    {190, C, &var::inventory_items_text_y, 67},
    {191, C, &var::inventory_artefacts_text_y, 99},
    {192, C, &var::inventory_item_y, 87},
    {193, C, &var::inventory_item_arrow_y, 82},
    {194, C, &var::inventory_item_selection_y, 77},
    {195, C, &var::inventory_item_name_arrow, 75},
    {196, C, &var::inventory_item_name_box_y1, 64},
    {197, C, &var::inventory_item_name_box_y2, 74},
    {198, C, &var::inventory_line_dist, 32},
    {199, C, &var::inventory_item_name_text_y, 64},
    {200, C, &var::inventory_item_des_text_y, 193},
    {201, C, &var::inventory_item_des_box_y1, 193},
    {202, C, &var::inventory_item_des_box_y2, 203},
    {203, C, &var::inventory_disable_y, 42},
    {204, C, &var::inventory_banner_sprite, 3524},
    {205, C, &var::inventory_banner_y, 28},
    {206, C, &var::inventory_banner_text_y, 33},
    // Boss life bar and tournament screens.
    {207, C, &var::boss_life_bar_sprite, 3429},
    {208, C, &var::boss_life_line_sprite, 3430},
    {209, C, &var::boss_life_bar_text_shadow_y, 253},
    {210, C, &var::boss_life_bar_text_y, 252},
    {211, C, &var::boss_life_bar_skull_y, 257},
    {212, C, &var::tournament_area_offset, 0},
    {213, C, &var::tournament_mode_offset, 0},
    {214, C, &var::tournament_stats_active_sprite, 3532},
    {215, C, &var::tournament_stats_none_sprite, 3533},
    {216, C, &var::tournament_stats_player_y, 48},
    {217, C, &var::tournament_stats_player_sprite_y, 55},
    {218, C, &var::tournament_stats_points_y, 96},
    {219, C, &var::tournament_stats_weapon_text_shadow_y, 111},
    {220, C, &var::tournament_stats_weapon_text_y, 110},
    {221, C, &var::tournament_end_titles_y, 45},
    {222, C, &var::tournament_end_top_y, 26},
    {223, C, &var::tournament_end_top_shadow_y, 25},
    {224, C, &var::tournament_end_line_y, 68},
    {225, C, &var::tournament_end_line_name_y, 73},
    // End-of-run summary, loading and popups.
    {226, C, &var::end_text_name_y, 34},
    {227, C, &var::end_area_sprite_y, 60},
    {228, C, &var::end_killed_by_sprite_y, 108},
    {229, C, &var::end_icon_area_y, 61},
    {230, C, &var::end_icon_time_y, 73},
    {231, C, &var::end_icon_kills_y, 86},
    {232, C, &var::end_icon_coins_y, 96},
    {233, C, &var::end_icon_deals_y, 108},
    {234, C, &var::end_text_area_y, 66},
    {235, C, &var::end_text_time_y, 78},
    {236, C, &var::end_text_kills_y, 90},
    {237, C, &var::end_text_coins_y, 102},
    {238, C, &var::end_text_deals_y, 114},
    {239, C, &var::end_text_seed_y, 235},
    {240, C, &var::end_text_seed_shadow_y, 236},
    {241, C, &var::end_text_killed_by_y, 53},
    {242, C, &var::end_text_items_list_y, 134},
    {243, C, &var::leadboard_daily_y_offset, 2},
    {244, C, &var::loading_text_y, 231},
    {245, C, &var::popup_menu_y, 192},
    {246, C, &var::popup_text_offset, 0},
    {247, C, &var::popup_leaderboard_offset, 0},
};

}  // namespace

void CreateFontsAndLayout(CInstance* self, CInstance*, script::Frame& frame) {
    StoreFirstValues(self, frame, kLeaderboards);
    StoreFirstValues(self, frame, kFonts);
    StoreFirstValues(self, frame, kHudLayout);
}

}  // namespace controller
