// Menu navigation, player join, the menu stone, credits, seed editor,
// tournament and the option values the save file overrides later.
#include "game/controller/ControllerCreateLate.h"

namespace controller {

// Stores the starting values of the menus and options, partly on the controller instance (Set) and
// partly as globals (SetGlobal). Nothing is read back here, so no value depends on an earlier one;
// what ties the order down is the line counter, stepped once for each store. The second instance
// stays unnamed because no call here needs it.
void CreateMenuDefaults(CInstance* self, CInstance*, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    // The comma operator finishes the step before the store begins, so an added or dropped step
    // shifts the numbers up to the next At. The last block shows the count: At(501) is snd_volume,
    // six steps bring crosshair_style to 507, autoaim takes 508 to 511 and items_effect lands on
    // 512, the end given here.
    late::Lines line(frame, 432, 512);

    // Menu input and player join.
    line(), SetGlobal(var::menu_keyboard_free, 1);
    line(), SetGlobal(var::menu_gamepad, 0);
    line(), Set(self, var::pad_num, -1);
    line(), Set(self, var::xaxis, 0);
    line(), Set(self, var::yaxis, 0);
    line(), Set(self, var::switch_menu_item, 1);
    line(), Set(self, var::switch_menu_item_x, 1);
    line(), Set(self, var::switch_log_page, 1);
    // FirstPass later adds the number of loaded mods to this and to additional_characters: with 3
    // mods they become 12 and 3. Storing them again after that would drop the mods from both.
    line(), SetGlobal(var::max_skins, 9);
    line(), SetGlobal(var::additional_characters, 0);
    line(), Set(self, var::players_reset, 1);
    line(), Set(self, var::set_start, 0);
    line(), Set(self, var::get_start, 0);
    line(), Set(self, var::at_least_two, 0);
    line(), Set(self, var::already_two, 0);
    line(), Set(self, var::show_join_buttons, 1);
    line(), Set(self, var::show_join_timer, 0);

    // Main menu page and the menu stone.
    line.At(450), SetGlobal(var::menu_content, 0);
    line(), SetGlobal(var::menu_index, 0);
    line(), SetGlobal(var::menu_row_index, 0);
    line(), SetGlobal(var::stone_down, 0);
    line(), SetGlobal(var::menu_lock, 0);
    line(), Set(self, var::stone_speed, 3);
    line(), Set(self, var::stone_go, 0);
    line(), Set(self, var::stone_move_up, 0);
    line(), Set(self, var::stone_smoke_step, 1);
    line(), Set(self, var::stone_smoke_step_current, 0);
    line(), Set(self, var::stone_ss_frame, 1);
    line(), Set(self, var::stone_ss_frame_current, 0);
    line(), Set(self, var::new_menu_content, 0);
    line(), Set(self, var::new_menu_index, 0);
    line(), SetGlobal(var::stone_shadow_down, 0);
    line(), SetGlobal(var::credits_move, 90);
    line(), SetGlobal(var::credits_move_number, 0);
    line(), SetGlobal(var::credits_move_number_max, 23);
    line(), SetGlobal(var::credits_move_y, 0);
    line(), Set(self, var::play_stone_up_sound, 0);
    line(), Set(self, var::play_stone_down_sound, 0);

    // Story, seed editor and tournament settings.
    line.At(473), SetGlobal(var::menu_story_setting, 0);
    line(), SetGlobal(var::edit_seed, 0);
    line(), SetGlobal(var::edit_seed_num, 0);
    line(), late::SetGlobalText(var::edit_seed_part, "");
    line(), SetGlobal(var::settings_hearts, 3);
    line(), SetGlobal(var::settings_rounds, 0);
    line(), SetGlobal(var::settings_area, 0);
    line(), SetGlobal(var::rounds, 1);
    line(), SetGlobal(var::round_current, 0);

    // Option pages: display, fixed frame rate, screen shake, sound, music;
    // no-mouse, vibration, crosshair and one element no option saves.
    line.At(488);
    const double general[] = {0, 1, 0, 20, 12};
    for (int32_t i = 0; i < 5; ++i) {
        // At(488) has already placed element 0, so only elements 1 to 4 take a step, to 489
        // through 492.
        if (i > 0) line();
        SetGlobal(var::menu_general_index, general[i], i);
    }
    // Elements 0 and 2 match no_mouse and crosshair_style below (0 and 3), so a new default has to
    // change in both places.
    const double controls[] = {0, 1, 3, 0};
    for (int32_t i = 0; i < 4; ++i) line(), SetGlobal(var::menu_controls_index, controls[i], i);

    // Audio, display and per-player options.
    line.At(501), SetGlobal(var::snd_volume, 1);
    line(), SetGlobal(var::music_volume, 1);
    line(), SetGlobal(var::menu_ambient, -1);
    line(), SetGlobal(var::level_ambient, -1);
    line(), SetGlobal(var::no_mouse, 0);
    line(), Set(self, var::wscale, 1);
    line(), SetGlobal(var::crosshair_style, 3);
    for (int32_t i = 0; i < 4; ++i) line(), SetGlobal(var::autoaim, 3, i);
    line(), SetGlobal(var::items_effect, 2);
}

}  // namespace controller
