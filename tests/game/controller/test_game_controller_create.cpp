// The controller's creation through the real start-up on an empty save area:
// every first value of its phases read back with its scope and kind, the
// structures it makes with their sizes and cells, the language the system's
// locale selects, and the line an error inside the creation is reported at.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/RuntimeError.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"
#include "game/settings/LanguageLayout.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace controller_create {

using gameharness::GameHarness;
namespace var = game::var;

// The format "%.17g" keeps enough digits to tell two different doubles apart and still prints
// whole numbers short: 7 gives "7", while 0.1 gives "0.10000000000000001". The expected reports
// and the cell comparisons below are written against this form, so changing the format breaks them
// all at once.
std::string Num(double d) {
    // The longest result is a sign, 17 digits, a point and a five-character exponent, 24
    // characters and the terminator, so 32 holds it.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

using gametest::EnvSetting;

// An empty save area of the test's own, and the system's locale.
struct CreateRun {
    // Members are initialised in the order they stand here, and the order carries weight: the
    // folder must exist before `made` and `dataHome` use it, and both environment settings must be
    // in place before the harness is built. Moving `harness` up would let it start with the
    // surrounding environment.
    std::string folder = gameharness::NewScratchFolder("controller_create");
    bool made = !folder.empty();
    EnvSetting dataHome{"XDG_DATA_HOME", folder};
    EnvSetting locale;
    GameHarness harness;

    // The default locale "C" leads to language number 0, as the table of locales further down
    // expects, so tests that say nothing about language get the same start on machines with
    // different settings.
    explicit CreateRun(const char* lcAll = "C") : locale("LC_ALL", lcAll) {
        EXPECT_TRUE(made);
        gametest::UseGameTable(harness);
    }
    // A destructor's body runs before its members are destroyed, so `folder` is still usable here.
    ~CreateRun() {
        // The game may have made its folder below the save area.
        const std::string command = std::string("rm -rf '") + folder + "'";
        // The test of `made` comes first and stops the expression, so no removal is tried when
        // there was no folder. ADD_FAILURE marks the test as failed and carries on, which a
        // destructor needs, as the fatal assertions return from the function they stand in.
        if (made && std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    }
    // Two copies would own the same folder, and the first one destroyed would delete it under the
    // other.
    CreateRun(const CreateRun&) = delete;
    CreateRun& operator=(const CreateRun&) = delete;

    // Runs `check` once the phases are over: when the creation starts to
    // put the options into effect, which changes some of their values again.
    void WhenThePhasesAreOver(std::function<void()> check) {
        // The check runs within the watched script's call, in the game's own process, so it hands
        // its findings over through harness.Report and the test compares that text after Run
        // returns. It must be set before Run.
        harness.WatchScript(game::row::SwitchOptionsVars,
                            [check, done = false](CInstance*, CInstance*, int, ScriptValue**) mutable {
                                // The script can be called again after the creation; without this
                                // flag the check would add its lines a second time and the exact
                                // comparison of the report would fail. The flag is set before the
                                // check runs, so a call of the same script from inside the check
                                // does nothing.
                                if (done) return;
                                done = true;
                                check();
                            });
    }

    // Runs `frames` frames in a child; the report.
    std::string Run(int32_t frames, int expectedCode = 0) {
        // The child's exit code is compared with the expected one, 0 unless the caller says
        // otherwise, and the child's output is attached to a failure. The report is returned in
        // both cases, so a caller's own comparison still shows how far the run came.
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, expectedCode) << harness.output;
        return harness.report;
    }
};

using gametest::Controller;

// G is a global variable and C one on the controller instance. Read looks in the named scope and
// InOtherScope in the opposite one, so a wrong letter in a row shows up twice: as unset and as
// present elsewhere.
enum Scope { G, C };
// The kind picks the comparison in Mismatch. Two kinds check no exact value: a list has to exist
// under its handle, and the run seed has to lie in its range, because it is drawn anew.
enum Kind { kNumber, kText, kInt64, kNumbers, kTexts, kList, kRunSeed };

// A variable as the phases leave it: a number, a text, an int64 (its value
// in `number`), a one-dimensional array of numbers or of texts (all `text`,
// as many as `elements`), or a list handle.
struct Expected {
    // Points at the variable's reference entry, from which the tests take the slot to read and the
    // name to report.
    const VariableRefEntry* var;
    Scope scope;
    Kind kind;
    // Compared exactly for a number. Rows of the list, seed and array kinds pass 0 here to reach
    // the later fields, and their checks ignore it.
    double number = 0;
    // Must be set for the two text kinds, because Mismatch compares a std::string with it and a
    // null pointer there is undefined behaviour. The other kinds leave it null.
    const char* text = nullptr;
    // For numbers both the count and the values matter. For texts the count alone does, since the
    // elements are compared with `text`: {0, 0} there means two elements holding that same text,
    // not two zeros.
    std::vector<double> elements = {};
};

// The first values, in the order the phases give them.
const std::vector<Expected>& FirstValues() {
    // Built once, on the first call, and shared by later calls. The test that walks it takes its
    // expected count from size(), so a new row needs no second change. The fields are positional:
    // variable, scope, kind, number, text, elements, which is why a text row carries a 0 before
    // its text and an array row a 0 and a nullptr before its braces.
    static const std::vector<Expected> rows = {
    {&var::delta_alarms, C, kNumber, 7},
    {&var::dtr, G, kNumber, 1},
    {&var::qf_speed, G, kNumber, 60},
    {&var::seed, G, kRunSeed, 0},  // the save file's reading draws one when there is no file
    {&var::seed_text, G, kText, 0, ""},
    {&var::enemy_number, G, kNumber, 0},
    {&var::gift_number, G, kNumber, 0},
    {&var::artefact_seed_num, G, kNumber, 0},
    {&var::item_seed_num, G, kNumber, 0},
    {&var::ability_seed_num, G, kNumber, 0},
    {&var::can_use_weapon, G, kNumber, 1},
    {&var::final_hit_scene, G, kNumber, 0},
    {&var::final_weapon_fired, G, kNumber, 0},
    {&var::the_end, G, kNumber, 0},
    {&var::dont_mumble, G, kNumber, 0},
    {&var::game_time, G, kText, 0, ""},
    {&var::game_time_start, G, kNumber, 0},
    {&var::game_time_ongoing, G, kNumber, 0},
    {&var::daily_played_list, G, kList, 0},
    {&var::daily_played, C, kNumber, 0},
    {&var::rng_artefacts, G, kNumber, 0},
    {&var::rng_enm_threshold, G, kNumber, 99},
    {&var::run, G, kNumber, 0},
    {&var::challenge, G, kNumber, 0},
    {&var::challenge_max, G, kNumber, 4},
    {&var::challenge_check_timer, C, kNumber, 0},
    {&var::difficulty_menu, C, kNumber, 1},
    {&var::difficulty, G, kNumber, 1},
    {&var::dont_unlock, G, kNumber, 0},
    {&var::players, G, kNumber, 0},
    {&var::with_keyboard, G, kNumber, -1},
    {&var::with_mouse, G, kNumber, -1},
    {&var::waiting_key, G, kNumber, 0},
    {&var::rebind_key_number, G, kNumber, 0},
    {&var::rebind_key_sprite, C, kNumber, 3628},
    {&var::rebind_key_frame, C, kNumber, 0},
    {&var::rebind_wrong_key, C, kNumber, 0},
    {&var::enter_letter_marker, C, kNumber, 0},
    {&var::ss_amp, G, kNumber, 0},
    {&var::ss_f, G, kNumber, 0},
    {&var::screen_shake, G, kNumber, 1},
    {&var::screen_shake_guns, G, kNumber, 1},
    {&var::screen_shake_x, C, kNumber, 0},
    {&var::screen_shake_y, C, kNumber, 0},
    {&var::ss_frame, C, kNumber, 1},
    {&var::ss_frame_current, C, kNumber, 0},
    {&var::load_type, C, kNumber, 0},
    {&var::can_pause, G, kNumber, 0},
    {&var::paused, G, kNumber, 0},
    {&var::pause_after_loading, G, kNumber, 0},
    {&var::pause_started, C, kNumber, 0},
    {&var::dev_ui, G, kNumber, 0},
    {&var::dev_gun, G, kNumber, -1},
    {&var::dev_no_enemies, G, kNumber, 0},
    {&var::dev_cooldown, G, kNumber, 0},
    {&var::level_text_mode, G, kText, 0, " "},
    {&var::tournament, G, kNumber, 0},
    {&var::t_on, G, kNumber, 0},
    {&var::tournament_random, C, kNumber, 0},
    {&var::players_gun, G, kNumber, 0},
    {&var::levelend, G, kNumber, 0},
    {&var::levelend_start, G, kNumber, 0},
    {&var::hide_ingame_ui, G, kNumber, 0},
    {&var::show_scores, G, kNumber, 0},
    {&var::show_unlocks, G, kNumber, 0},
    {&var::points_p, G, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::all_old_points, C, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::current_points, C, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::player_pos, C, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::player_pos_show, C, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::gs_center_x, G, kNumber, 0},
    {&var::gs_center_y, G, kNumber, 0},
    {&var::lan_number, G, kNumber, 0},
    {&var::mods_loaded, C, kNumber, 0},
    {&var::create_custom_mod, C, kNumber, 0},
    {&var::steam_lb_upload_id, C, kNumber, 0},
    {&var::steam_lb_upload_times, C, kNumber, 0},
    {&var::steam_lb_score_id, C, kNumber, 0},
    {&var::steam_lb_submit_check, C, kNumber, 0},
    {&var::df_user_id, C, kNumber, 0},
    {&var::lb_score_id, C, kNumber, -1},
    {&var::user_name, C, kText, 0, "Anonymous"},
    {&var::switch_lb_current, C, kNumber, 0},
    {&var::leaderboard_type, G, kNumber, 0},
    {&var::font_small, G, kNumber, 0},
    {&var::font_small_lh, G, kNumber, 8},
    {&var::font_x6y5, G, kNumber, 3},
    {&var::font_medium, G, kNumber, 2},
    {&var::font_medium_lh, G, kNumber, 12},
    {&var::font_menu, G, kNumber, 1},
    {&var::font_offset_menu, G, kNumber, 0},
    {&var::font_offset_options, G, kNumber, 0},
    {&var::menu_crosshair_y, G, kNumber, 63},
    {&var::font_hints_shadow, C, kNumber, 9},
    {&var::font_hints_text, C, kNumber, 8},
    {&var::font_area_num_offset, C, kNumber, 0},
    {&var::font_level_num_offset, C, kNumber, 1},
    {&var::font_offset_bubble, G, kNumber, 0},
    {&var::text_bubble_top_offset, G, kNumber, 0},
    {&var::stone_back_offset, G, kNumber, 0},
    {&var::challenge_name_y, G, kNumber, 0},
    {&var::item_bottom_des_y, C, kNumber, 268},
    {&var::item_des_y1, C, kNumber, 256},
    {&var::item_des_y2, C, kNumber, 270},
    {&var::item_des_coop_offset1, C, kNumber, 9},
    {&var::item_des_coop_offset2, C, kNumber, 11},
    {&var::inventory_1p_sprite, C, kNumber, 3520},
    {&var::inventory_2p_sprite, C, kNumber, 3521},
    {&var::inventory_2p_select_sprite, C, kNumber, 3531},
    {&var::inventory_char_y, C, kNumber, 54},
    {&var::inventory_name_y, C, kNumber, 42},
    {&var::inventory_enm_killed_y, C, kNumber, 54},
    {&var::inventory_enm_killed_x, C, kNumber, 36},
    {&var::inventory_enm_killed_colon, C, kText, 0, ": "},
    {&var::inventory_items_text_y, C, kNumber, 67},
    {&var::inventory_artefacts_text_y, C, kNumber, 99},
    {&var::inventory_item_y, C, kNumber, 87},
    {&var::inventory_item_arrow_y, C, kNumber, 82},
    {&var::inventory_item_selection_y, C, kNumber, 77},
    {&var::inventory_item_name_arrow, C, kNumber, 75},
    {&var::inventory_item_name_box_y1, C, kNumber, 64},
    {&var::inventory_item_name_box_y2, C, kNumber, 74},
    {&var::inventory_line_dist, C, kNumber, 32},
    {&var::inventory_item_name_text_y, C, kNumber, 64},
    {&var::inventory_item_des_text_y, C, kNumber, 193},
    {&var::inventory_item_des_box_y1, C, kNumber, 193},
    {&var::inventory_item_des_box_y2, C, kNumber, 203},
    {&var::inventory_disable_y, C, kNumber, 42},
    {&var::inventory_banner_sprite, C, kNumber, 3524},
    {&var::inventory_banner_y, C, kNumber, 28},
    {&var::inventory_banner_text_y, C, kNumber, 33},
    {&var::boss_life_bar_sprite, C, kNumber, 3429},
    {&var::boss_life_line_sprite, C, kNumber, 3430},
    {&var::boss_life_bar_text_shadow_y, C, kNumber, 253},
    {&var::boss_life_bar_text_y, C, kNumber, 252},
    {&var::boss_life_bar_skull_y, C, kNumber, 257},
    {&var::tournament_area_offset, C, kNumber, 0},
    {&var::tournament_mode_offset, C, kNumber, 0},
    {&var::tournament_stats_active_sprite, C, kNumber, 3532},
    {&var::tournament_stats_none_sprite, C, kNumber, 3533},
    {&var::tournament_stats_player_y, C, kNumber, 48},
    {&var::tournament_stats_player_sprite_y, C, kNumber, 55},
    {&var::tournament_stats_points_y, C, kNumber, 96},
    {&var::tournament_stats_weapon_text_shadow_y, C, kNumber, 111},
    {&var::tournament_stats_weapon_text_y, C, kNumber, 110},
    {&var::tournament_end_titles_y, C, kNumber, 45},
    {&var::tournament_end_top_y, C, kNumber, 26},
    {&var::tournament_end_top_shadow_y, C, kNumber, 25},
    {&var::tournament_end_line_y, C, kNumber, 68},
    {&var::tournament_end_line_name_y, C, kNumber, 73},
    {&var::end_text_name_y, C, kNumber, 34},
    {&var::end_area_sprite_y, C, kNumber, 60},
    {&var::end_killed_by_sprite_y, C, kNumber, 108},
    {&var::end_icon_area_y, C, kNumber, 61},
    {&var::end_icon_time_y, C, kNumber, 73},
    {&var::end_icon_kills_y, C, kNumber, 86},
    {&var::end_icon_coins_y, C, kNumber, 96},
    {&var::end_icon_deals_y, C, kNumber, 108},
    {&var::end_text_area_y, C, kNumber, 66},
    {&var::end_text_time_y, C, kNumber, 78},
    {&var::end_text_kills_y, C, kNumber, 90},
    {&var::end_text_coins_y, C, kNumber, 102},
    {&var::end_text_deals_y, C, kNumber, 114},
    {&var::end_text_seed_y, C, kNumber, 235},
    {&var::end_text_seed_shadow_y, C, kNumber, 236},
    {&var::end_text_killed_by_y, C, kNumber, 53},
    {&var::end_text_items_list_y, C, kNumber, 134},
    {&var::leadboard_daily_y_offset, C, kNumber, 2},
    {&var::loading_text_y, C, kNumber, 231},
    {&var::popup_menu_y, C, kNumber, 192},
    {&var::popup_text_offset, C, kNumber, 0},
    {&var::popup_leaderboard_offset, C, kNumber, 0},
    {&var::destruct_limit, G, kNumber, 0},
    {&var::jut_lightning_limit, G, kNumber, 0},
    {&var::inv_frog_proj_limit, G, kNumber, 0},
    {&var::acid_zit_die_limit, G, kNumber, 0},
    {&var::unfreeze_limit, G, kNumber, 0},
    {&var::boulder_hit_limit, G, kNumber, 0},
    {&var::piranha_en_hit_limit, G, kNumber, 0},
    {&var::limits_frame_counter, C, kNumber, 0},
    {&var::acid_sizzling_sound, G, kNumber, -1},
    {&var::weapons_purchased, G, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::revive_coop_count, G, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::story_end_pos, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::story_end_number, C, kNumber, 0},
    {&var::story_ui_param, C, kNumber, 0},
    {&var::story_end_player, C, kNumbers, 0, nullptr, {-1, -1}},
    {&var::story_end_player_number, C, kNumber, 0},
    {&var::pause_max_items, C, kNumber, 13},
    {&var::menu_i_name, C, kText, 0, " "},
    {&var::menu_i_des, C, kText, 0, " "},
    {&var::menu_banner_level, C, kText, 0, " "},
    {&var::menu_banner_seed, C, kText, 0, " "},
    {&var::menu_banner_time, C, kText, 0, " "},
    {&var::pause_index_depth, C, kNumber, 0},
    {&var::pause_player_select, C, kNumber, 0},
    {&var::menu_banner_t_mode, C, kText, 0, " "},
    {&var::menu_banner_t_rounds, C, kText, 0, " "},
    {&var::menu_pause_skin, C, kNumbers, 0, nullptr, {0, 0, 0, 0}},
    {&var::pause_weapon_bullets, C, kTexts, 0, "", {0, 0}},
    {&var::pause_weapon_damage, C, kTexts, 0, "", {0, 0}},
    {&var::pause_weapon_reload, C, kTexts, 0, "", {0, 0}},
    {&var::pause_weapon_distance, C, kTexts, 0, "", {0, 0}},
    {&var::pause_weapon_speed, C, kTexts, 0, "", {0, 0}},
    {&var::level_start, G, kNumber, 0},
    {&var::world_levels, C, kNumbers, 0, nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {&var::loop_number, G, kNumber, 1},
    {&var::world_number, G, kNumber, -1},
    {&var::level_number, G, kNumber, -1},
    {&var::level_location, G, kNumber, 0},
    {&var::level_hidden, G, kNumber, 0},
    {&var::world_number_new, G, kNumber, -1},
    {&var::level_number_new, G, kNumber, -1},
    {&var::level_location_new, G, kNumber, 0},
    {&var::boss_doors, G, kNumber, 0},
    {&var::workshop_doors, G, kNumber, 0},
    {&var::secret_doors, G, kNumber, 0},
    {&var::hidden_doors, G, kNumber, 0},
    {&var::shop_loop_chance, G, kNumber, 1},
    {&var::workshop_level, G, kNumber, 0},
    {&var::all_doors_open, G, kNumber, 0},
    {&var::load_next, G, kNumber, 0},
    {&var::start_load_next, G, kNumber, 0},
    {&var::door_no_entry, G, kNumber, 0},
    {&var::free_enemies, G, kNumber, 0},
    {&var::enemies_count, G, kNumber, 0},
    {&var::enemies_dead, G, kNumber, 0},
    {&var::enemies_count_level_start, G, kNumber, 0},
    {&var::player_enter_next_level, G, kNumber, 0},
    {&var::swamp_boss_splash_play, G, kNumber, 0},
    {&var::boss_id, G, kNumber, -4},
    {&var::tutorial, G, kNumber, 1},
    {&var::tutorial_level, G, kNumber, 1},
    {&var::tutorial_shop, G, kNumber, 1},
    {&var::screenshot_counter, G, kNumber, 0},
    {&var::current_boss_level, G, kNumber, 0},
    {&var::temp_var, G, kNumber, -1},
    {&var::artefacts_collected, G, kNumber, 0},
    {&var::unlock_now, G, kList, 0},
    {&var::unopened_chests, G, kNumber, 0},
    {&var::target_trails_completed, G, kNumber, 0},
    {&var::first_area_crow, G, kNumber, -1},
    {&var::first_loop_crow, G, kNumber, 1},
    {&var::coop_hp_received, G, kNumbers, 0, nullptr, {0, 0}},
    {&var::random_weapon_count, G, kNumbers, 0, nullptr, {0, 0}},
    {&var::dirty_bubble_gun_count, G, kNumbers, 0, nullptr, {0, 0}},
    {&var::machine_hp_insered, G, kNumbers, 0, nullptr, {0, 0}},
    {&var::graveyard_no_damage, G, kNumbers, 0, nullptr, {1, 1}},
    {&var::shop_do_not_enter, G, kNumber, 0},
    {&var::do_not_fire_weapon, G, kNumber, 1},
    {&var::p_lives, G, kNumbers, 0, nullptr, {-1, -1, -1, -1}},
    {&var::p_lives_max, G, kNumbers, 0, nullptr, {-1, -1, -1, -1}},
    {&var::player_to_revive, G, kNumber, -1},
    {&var::shop_gun, G, kNumbers, 0, nullptr, {0, 0, 0}},
    {&var::shop_select_gun, G, kNumber, 0},
    {&var::shop_gun_slot, G, kNumbers, 0, nullptr, {0, 0, 0}},
    {&var::steal_gun, G, kNumber, 0},
    {&var::shop_do_nothing, G, kNumber, 0},
    {&var::level_with_platytpus, G, kNumber, 0},
    {&var::level_with_platytpus_spawn, G, kNumber, 1},
    {&var::level_with_chicken, G, kNumber, 0},
    {&var::level_with_penguin, G, kNumber, 0},
    {&var::level_with_seagull, G, kNumber, 0},
    {&var::penguin_id, G, kNumber, -4},
    {&var::seagull_id, G, kNumber, -4},
    {&var::penguin_heart, G, kNumber, 0},
    {&var::item_is, G, kNumber, 0},
    {&var::item_is_gun, G, kNumber, -1},
    {&var::item_specific, G, kNumber, -1},
    {&var::items_available, G, kList, 0},
    {&var::abilities_available, G, kList, 0},
    {&var::artefacts_available, G, kList, 0},
    {&var::artefacts_singles_droped, G, kList, 0},
    {&var::log_unlocked_items, G, kList, 0},
    {&var::log_unlocked_artefacts, G, kList, 0},
    {&var::log_unlocked_abilities, G, kList, 0},
    {&var::log_unlocked_weapons, G, kList, 0},
    {&var::log_unlocked_characters, G, kList, 0},
    {&var::end_unlocked, G, kList, 0},
    {&var::artefacts_weight_change, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::artefact_weight_old, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::artefact_w_level, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::artefact_w_left, C, kNumbers, 0, nullptr, {0.1, 0.1}},
    {&var::artefact_w_wait, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::artefact_fillup_sound, C, kNumbers, 0, nullptr, {-1, -1}},
    {&var::aw_diff, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::aw_left_diff, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::aw_lerp_time, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::aw_fill_timer, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::aw_filler, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::add_art_radioctive_donut_show, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::add_art_radioctive_donut_frame, C, kNumbers, 0, nullptr, {0, 0}},
    {&var::artefacts_in_level, G, kNumber, 0},
        {&var::search_for_pos, C, kNumber, 1},
    };
    return rows;
}

// Without an element the whole variable is read, an array included; with one, that element alone.
// A false result means the variable could not be read, which Mismatch turns into "unset".
bool Read(CInstance* controller, const Expected& e, ScriptValue& v, int32_t element = NoArrayIndex) {
    if (e.scope == G) return script::ReadGlobal(e.var->slot, v, element);
    return script::Read(controller, e.var->slot, v, element);
}

// Falls back for a value that is no string, or whose string or text pointer is null, instead of
// reading through it. The fallback cannot be told from a real string of no length, so a caller
// that cares must look at the kind first, as Mismatch does. The stored length decides where the
// text ends, not a terminator.
std::string TextOf(const ScriptValue& v) {
    return v.Kind() == kKindString && v.str && v.str->text ? std::string(v.str->text, size_t(v.str->length)) : "";
}

// What is wrong with the variable, or "" when it holds its first value.
std::string Mismatch(CInstance* controller, const Expected& e) {
    script::Value v;
    // A variable that cannot be read and one that exists but was never assigned are reported
    // alike: in both cases the phases gave it no value.
    if (!Read(controller, e, *v) || v->Kind() == kKindUnset) return "unset";
    // The kind is compared before the value in the cases below, so an int64 0 in place of a real 0
    // is a mismatch, although the two would look equal as numbers.
    const int kind = v->Kind();
    switch (e.kind) {
        case kNumber:
            if (kind != kKindReal) return "kind " + std::to_string(kind);
            // The comparison is exact, without tolerance. That works for fractions too as long as
            // both sides come from the same literal; a value reached by arithmetic could differ in
            // its last digit and would be reported.
            return v->real == e.number ? "" : "value " + Num(v->real);
        case kText:
            if (kind != kKindString) return "kind " + std::to_string(kind);
            return TextOf(v.Get()) == e.text ? "" : "text \"" + TextOf(v.Get()) + "\"";
        case kInt64:
            if (kind != kKindInt64) return "kind " + std::to_string(kind);
            return v->i64 == int64_t(e.number) ? "" : "value " + std::to_string(v->i64);
        case kRunSeed:
            if (kind != kKindInt64) return "kind " + std::to_string(kind);
            // Both ends belong to the range: 0 and 999999999 pass, 1000000000 is reported as
            // "value 1000000000". A fixed number cannot be expected, as the seed differs from run
            // to run.
            return v->i64 >= 0 && v->i64 <= 999999999 ? "" : "value " + std::to_string(v->i64);
        case kList:
            if (kind != kKindReal) return "kind " + std::to_string(kind);
            // The handle is stored as a real and cut to an integer for the lookup. This proves
            // that some list exists under it, not that it is the right one; the order of the
            // handles and the lists' contents are looked at in the test of the structures.
            return DsList_Find(int32_t(v->real)) ? "" : "no list " + Num(v->real);
        case kNumbers:
        case kTexts: {
            // The null check has to come before the dereference two lines on; an array value
            // without storage is reported by its kind.
            if (kind != kKindArray || !v->arr) return "kind " + std::to_string(kind);
            const ScriptArray& a = *v->arr;
            // A one-dimensional array is one row here. The row count is tested first, so rows[0]
            // is not touched when there are no rows. Four elements expected and two found gives
            // "shape 1 x 2". Longer arrays fail as well as shorter ones, since surplus elements
            // would otherwise go unnoticed.
            if (a.rowCount != 1 || a.rows[0].length != int32_t(e.elements.size()))
                return "shape " + std::to_string(a.rowCount) + " x " +
                       std::to_string(a.rowCount > 0 ? a.rows[0].length : 0);
            // Stops at the first element that differs, so one wrong array adds one line to the
            // report.
            for (size_t i = 0; i < e.elements.size(); ++i) {
                const ScriptValue& cell = a.rows[0].values[i];
                if (e.kind == kTexts) {
                    // The elements are held against the one text of the row, so an array of
                    // differing texts cannot be described by this kind.
                    if (cell.Kind() != kKindString || TextOf(cell) != e.text) return "element " + std::to_string(i);
                } else if (cell.Kind() != kKindReal || cell.real != e.elements[i]) {
                    return "element " + std::to_string(i) + " " + Num(ScriptValue_ToReal(cell));
                }
            }
            return "";
        }
    }
    // Reached for no kind declared above, as the seven cases all return; it gives the function a
    // result on its last path, and a kind added without a case would show up as "?".
    return "?";
}

// Where a controller variable also exists as a global, or a global on the controller.
bool InOtherScope(CInstance* controller, const Expected& e) {
    // The mirror image of Read: a global is looked for on the controller, a controller variable
    // among the globals. It catches an assignment that went to the wrong scope in addition to the
    // right one, which Mismatch alone would pass.
    script::Value v;
    const bool found = e.scope == G ? script::Read(controller, e.var->slot, *v) : script::ReadGlobal(e.var->slot, *v);
    // A slot that is found but unset does not count, because nothing was assigned to it there.
    return found && v->Kind() != kKindUnset;
}

// One start, empty save area: every variable of the phases holds its first
// value, of its kind, in its scope and not in the other, when they are over.
TEST(ControllerCreate, EveryFirstValueOfThePhasesHoldsWithItsScopeAndKind) {
    CreateRun run;
    // The lambda holds `run` by reference, which is valid because Run is called and finishes
    // inside this test.
    run.WhenThePhasesAreOver([&] {
        CInstance* controller = Controller();
        // Leaving here means that the closing "checked" line is missing, so the test fails and the
        // report says why.
        if (!controller) return run.harness.Report("no controller");
        int32_t checked = 0;
        // Faults are collected instead of stopping at the first, so one run lists the variables
        // that are wrong. A row can add two lines, one for its value and one for its scope.
        for (const Expected& e : FirstValues()) {
            const std::string wrong = Mismatch(controller, e);
            if (!wrong.empty()) run.harness.Report(std::string(e.var->name) + ": " + wrong);
            if (InOtherScope(controller, e))
                run.harness.Report(std::string(e.var->name) + (e.scope == G ? " also on the controller" : " also global"));
            // Counts the rows visited, whether or not they were right. The closing line therefore
            // shows that the hook ran and the loop reached its end; with no such line, a hook that
            // was never called would look like a run without faults.
            ++checked;
        }
        run.harness.Report("checked " + std::to_string(checked));
    });
    // The report must consist of the closing line alone, so one complaint before it is enough to
    // fail the test.
    EXPECT_EQ(run.Run(1), "checked " + std::to_string(FirstValues().size()) + "\n") << run.harness.output;
}

// Values set before the room (as a parent or an earlier start might leave
// them) are overwritten; the parent's Create ran first, on the controller.
TEST(ControllerCreate, TheParentsCreateRunsFirstAndEveryPhaseOverwritesWhatWasThere) {
    CreateRun run;
    // The values differ from those the phases assign, 2.5 against 1 for dtr and 7 against 0 for
    // lan_number. With equal ones, a phase that skipped its assignment would go unnoticed.
    run.harness.beforeFirstRoom = [&] {
        script::SetGlobal(var::dtr, 2.5);
        script::SetGlobal(var::paused, 1);
        script::SetGlobal(var::lan_number, 7);
        script::SetGlobal(var::boss_id, 100001);
        script::SetGlobal(var::artefacts_in_level, 3);
    };
    int32_t parentRuns = 0;
    // Other objects can run the same script, so the handler reports for the controller alone, told
    // by its object index; lines for other instances would upset the exact report.
    run.harness.WatchScript(game::row::DeltaCreate, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        ++parentRuns;
        // The phases have not run yet: what was set before the room still holds.
        if (self->objectIndex == Object_FindIndex("o_MainController"))
            run.harness.Report("parent's Create on the controller with dtr " + Num(script::GetGlobal(var::dtr)));
    });
    // Called before a frame runs. By frame 0 the controller exists and its creation is over, so
    // this sees what the creation left behind, in contrast to the handler above, which sees what
    // it found.
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* controller = Controller();
        if (!controller) return run.harness.Report("no controller");
        // The count comes from the phases, and is a row of FirstValues; the other two variables
        // are not in that table and are looked at here alone.
        run.harness.Report("delta_alarms " + Num(script::Get(controller, var::delta_alarms)) + ", delta_alarm[11] " +
                           Num(script::Get(controller, var::delta_alarm, 11)) + ", delta_image_speed " +
                           Num(script::Get(controller, var::delta_image_speed)));
        // Joined into one line with a comma between entries, so the five overwritten values can be
        // compared at one glance.
        std::string globals;
        for (const VariableRefEntry* v : {&var::dtr, &var::paused, &var::lan_number, &var::boss_id, &var::artefacts_in_level})
            globals += std::string(globals.empty() ? "" : ", ") + v->name + " " + Num(script::GetGlobal(*v));
        run.harness.Report(globals);
    };
    // The comparison covers the order of the lines as well as their text: dtr must read 2.5 during
    // the parent's script and 1 afterwards. If the parent ran after the phases, the first line
    // would already show 1.
    EXPECT_EQ(run.Run(1),
              "parent's Create on the controller with dtr 2.5\n"
              "delta_alarms 7, delta_alarm[11] 0, delta_image_speed 0\n"
              "dtr 1, paused 0, lan_number 0, boss_id -4, artefacts_in_level 0\n")
        << run.harness.output;
}

// Structure handles are kept in script variables as numbers; this turns one into the integer the
// lookups take. The element is for globals that are arrays of handles, such as custom_maps.
int32_t Handle(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    return int32_t(script::GetGlobal(v, element));
}

// Shows the size with the first and last entry, as in "items_available 77 from 0 to 76". The
// entries between are not read, so two lists with the same ends and size give the same line.
std::string ListLine(const VariableRefEntry& v) {
    const CDS_List* list = DsList_Find(Handle(v));
    if (!list) return std::string(v.name) + " no list";
    std::string line = std::string(v.name) + " " + std::to_string(list->Size());
    // An empty list has no first entry, and its last index would be -1, so such a list is
    // described by its size alone.
    if (list->Size() > 0)
        line += " from " + Num(ScriptValue_ToReal(*list->GetItem(0))) + " to " +
                Num(ScriptValue_ToReal(*list->GetItem(list->Size() - 1)));
    return line;
}

// A real cell comes back as its number in text, another value as its kind. That lets callers
// compare with literals such as "1" or "99999", and lets a read outside the grid show as "kind 5"
// instead of passing for a number.
std::string Cell(int32_t grid, int32_t x, int32_t y) {
    script::Value v;
    DsGrid_GetDirect(*v, grid, x, y);
    return v->Kind() == kKindReal ? Num(v->real) : "kind " + std::to_string(v->Kind());
}

// The structures: the challenge map's 50 keys, the lists in order of
// creation, the limit grid, the lock grid with the locks set, the filled pools;
// as the creation has made them, when it calls the run's inventory reset
// (which then writes the item limits and refills the map rotations).
TEST(ControllerCreate, TheStructuresHaveTheirSizesCellsAndOrder) {
    CreateRun run;
    // The inventory reset may be called more than once in a run, and the structures are to be seen
    // as they stand at the first call, before its own writes.
    bool seen = false;
    run.harness.WatchScript(game::row::ResetInventory, [&](CInstance*, CInstance*, int, ScriptValue**) {
        if (seen) return;
        seen = true;
        GameHarness& h = run.harness;
        // The challenge map.
        const CDS_HashMap* map = DsMap_Get(Handle(var::challenges_completed));
        // A missing structure ends the handler at once, because the steps after it would read
        // through the null pointer. The report then stops at this line, which names what was
        // absent.
        if (!map) return h.Report("no challenge map");
        h.Report("challenges " + std::to_string(map->Size()));
        std::string missing;
        // Five challenges, 0 to 4, times ten heroes, 0 to 9, give the 50 keys from "0_0" to "4_9".
        // The upper end agrees with the first value 4 of challenge_max.
        for (int c = 0; c <= 4; ++c) {
            for (int hero = 0; hero < 10; ++hero) {
                script::Value key((std::to_string(c) + "_" + std::to_string(hero)).c_str());
                const DsMapEntry* entry = map->Find(key.Get());
                // A key counts as wrong when it is absent, when its value is not a real, or when
                // it is not 0. The tests run in that order, so a missing entry is not
                // dereferenced.
                if (!entry || entry->value.Kind() != kKindReal || entry->value.real != 0) missing += " " + TextOf(key.Get());
            }
        }
        // Near misses of the valid keys: one challenge too many, one hero too many, and a number
        // written with an extra digit.
        for (const char* absent : {"5_0", "0_10", "00_0"}) {
            script::Value key(absent);
            if (map->Find(key.Get())) missing += std::string(" present ") + absent;
        }
        // With nothing wrong the line ends right after the colon, which is how the expected report
        // has it; the three "wrong" lists below follow the same form.
        h.Report("challenge keys wrong:" + missing);
        // Lists in the order they were made: each handle above the one before.
        std::vector<std::pair<std::string, int32_t>> made = {{"daily_played_list", Handle(var::daily_played_list)},
                                                             {"unlock_now", Handle(var::unlock_now)}};
        // Ten handles held in one array global. Together with the two before and the fourteen
        // after, 26 lists are put in their order of creation.
        for (int32_t i = 0; i < 10; ++i) made.emplace_back("custom_maps[" + std::to_string(i) + "]", Handle(var::custom_maps, i));
        for (const VariableRefEntry* v : {&var::items_available, &var::abilities_available, &var::artefacts_available,
                                          &var::artefacts_singles_droped})
            made.emplace_back(v->name, Handle(*v));
        for (int32_t i = 0; i < 4; ++i)
            made.emplace_back("artefacts_singles_collected[" + std::to_string(i) + "]",
                              Handle(var::artefacts_singles_collected, i));
        for (const VariableRefEntry* v : {&var::log_unlocked_items, &var::log_unlocked_artefacts, &var::log_unlocked_abilities,
                                          &var::log_unlocked_weapons, &var::log_unlocked_characters, &var::end_unlocked})
            made.emplace_back(v->name, Handle(*v));
        // Handles must rise strictly from one entry to the next; gaps are accepted. A break is
        // reported under the later name: handles 3, 5, 4 would name the third list. Swapping two
        // creations in the game therefore shows here, even when both lists are right in
        // themselves.
        std::string order;
        for (size_t i = 1; i < made.size(); ++i)
            if (made[i].second <= made[i - 1].second) order += " " + made[i].first;
        h.Report("lists out of order:" + order);
        std::string notEmpty;
        for (const auto& [name, handle] : made) {
            const CDS_List* list = DsList_Find(handle);
            // The three pools are filled by the time of this call, so they are excused from being
            // empty, but they must still exist. Their contents are described by the lines that
            // follow.
            const bool pool = name == "items_available" || name == "abilities_available" || name == "artefacts_available";
            if (!list || (!pool && list->Size() != 0)) notEmpty += " " + name;
        }
        h.Report("lists missing or not empty:" + notEmpty);
        // The pools as the pool script fills them.
        h.Report(ListLine(var::items_available));
        // In the three pools the size fits an unbroken run between the two ends: 800 to 813 is 14
        // entries, 1000 to 1074 is 75. An entry added to a pool changes both numbers in the
        // expected report.
        h.Report(ListLine(var::abilities_available));
        h.Report(ListLine(var::artefacts_available));
        // The limit grid: one column of 300 rows, all without limit.
        const int32_t limits = Handle(var::items_limit);
        const CDS_Grid2D* limitGrid = DsGrid_Find(limits);
        if (!limitGrid) return h.Report("no limit grid");
        int32_t unlimited = 0;
        // The comparison yields 0 or 1 and is added up, so 300 means that the whole column holds
        // the value. A cell of another kind does not match and lowers the sum.
        for (int32_t y = 0; y < 300; ++y) unlimited += Cell(limits, 0, y) == "99999";
        h.Report("items_limit " + std::to_string(limitGrid->Width()) + " x " + std::to_string(limitGrid->Height()) +
                 ", cells at 99999 " + std::to_string(unlimited) + ", [0, 299] " + Cell(limits, 0, 299));
        // The lock grid: 7 x 300, the 40 locks of columns 0 to 4, columns 5 and 6 clear.
        const int32_t locks = Handle(var::log_locked);
        const CDS_Grid2D* lockGrid = DsGrid_Find(locks);
        if (!lockGrid) return h.Report("no lock grid");
        // Starts at zero in all seven columns. Only cells that hold exactly 1 are counted, so the
        // expected 5, 11, 5, 14, 5, 0 and 0 add up to the 40 locks.
        int32_t locked[7] = {};
        for (int32_t x = 0; x < 7; ++x)
            for (int32_t y = 0; y < 300; ++y) locked[x] += Cell(locks, x, y) == "1";
        std::string perColumn;
        for (int32_t n : locked) perColumn += " " + std::to_string(n);
        // A count per column would not notice a lock that moved to another row. The neighbours [2,
        // 9] and [2, 8], one locked and one clear, pin down a position, and [6, 299] is the far
        // corner of the grid.
        h.Report("log_locked " + std::to_string(lockGrid->Width()) + " x " + std::to_string(lockGrid->Height()) +
                 ", locked per column" + perColumn + ", [2, 9] " + Cell(locks, 2, 9) + ", [2, 8] " + Cell(locks, 2, 8) +
                 ", [6, 299] " + Cell(locks, 6, 299));
        // pause_player: rows of 3, 3, 1, 1.
        CInstance* controller = Controller();
        if (!controller) return h.Report("no controller");
        script::Value pause;
        script::Read(controller, var::pause_player.slot, *pause);
        std::string rows;
        // When the variable is no array, `rows` stays empty and the line reads just
        // "pause_player", which differs from the expected text.
        if (pause->Kind() == kKindArray && pause->arr) {
            // The rows have lengths of their own, so the length is taken from the row at hand;
            // using the first row's would read past the end of the third and fourth.
            for (int32_t r = 0; r < pause->arr->rowCount; ++r) {
                rows += " [";
                for (int32_t i = 0; i < pause->arr->rows[r].length; ++i)
                    rows += (i ? ", " : "") + Num(ScriptValue_ToReal(pause->arr->rows[r].values[i]));
                rows += "]";
            }
        }
        h.Report("pause_player" + rows);
        // Writing past a grid's edge is refused: no column 1 in the limit grid.
        h.Report("items_limit [1, 0] " + Cell(limits, 1, 0));
    });
    // One frame is enough, as the hook fires during the creation. The whole report is compared, so
    // an early return or an extra line fails the test too.
    const std::string report = run.Run(1);
    EXPECT_EQ(report,
              "challenges 50\n"
              "challenge keys wrong:\n"
              "lists out of order:\n"
              "lists missing or not empty:\n"
              "items_available 77 from 0 to 76\n"
              "abilities_available 14 from 800 to 813\n"
              "artefacts_available 75 from 1000 to 1074\n"
              "items_limit 1 x 300, cells at 99999 300, [0, 299] 99999\n"
              "log_locked 7 x 300, locked per column 5 11 5 14 5 0 0, [2, 9] 1, [2, 8] 0, [6, 299] 0\n"
              "pause_player [-1, 0, 0] [-1, 0, 0] [-1] [-1]\n"
              "items_limit [1, 0] kind 5\n")
        << run.harness.output;
}

// The language of the system's locale (LC_ALL before the start) on the
// desktop platform, which the engine reports as os_type 0.
TEST(ControllerCreate, TheSystemsLanguageChoosesTheFirstLanguage) {
    struct Case {
        const char* locale;
        // Held as a double so that Num prints it the way it prints the script's number in the
        // report.
        double lanNumber;
    };
    // The same language appears with other regions and without a character set, so "de_DE.UTF-8"
    // and "de_AT" must both give 2. The zeros cover languages that are not chosen from the locale,
    // the neutral locales and a name that belongs to no language.
    const Case cases[] = {
        {"ru_RU.UTF-8", 1}, {"de_DE.UTF-8", 2}, {"de_AT", 2},      {"pt_BR.UTF-8", 4}, {"pt_PT", 4},
        {"pl_PL.UTF-8", 5}, {"zh_CN.UTF-8", 6}, {"zh_TW", 6},      {"es_ES.UTF-8", 7}, {"es_MX", 7},
        {"fr_FR.UTF-8", 8}, {"fr_CA", 8},       {"ko_KR.UTF-8", 9}, {"ja_JP.UTF-8", 10},
        // Turkish has texts but is only reached through the options.
        {"tr_TR.UTF-8", 0}, {"en_US.UTF-8", 0}, {"en_GB", 0},      {"C", 0},           {"POSIX", 0},
        {"xx_YY", 0},       {"it_IT.UTF-8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // A new run for each locale, because the setting has to be in the environment before the
        // game starts. The previous run's folder is removed at the end of its turn of the loop, so
        // one case leaves no save for the next.
        CreateRun run(c.locale);
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            script::Value code, r;
            CInstance* controller = Controller();
            // Asks the engine for the code at run time and prints it. The assertions do not check
            // it, but a failing case shows whether the code or the mapping from it was wrong.
            script::Builtin(controller, controller, code, game::builtin::os_get_language);
            run.harness.Report("os_type " + Num(script::Get(controller, var::os_type)) + ", code " + TextOf(code.Get()) +
                               ", lan_number " + Num(script::GetGlobal(var::lan_number)));
        };
        // The report is checked at its two ends, since the language code in the middle varies with
        // the case.
        const std::string report = run.Run(1);
        // The line break belongs to the tail: without it, an expected 1 would have to be told from
        // 10 by position alone.
        const std::string tail = ", lan_number " + Num(c.lanNumber) + "\n";
        EXPECT_EQ(report.rfind("os_type 0, code ", 0), 0u) << report << run.harness.output;
        // The size is compared first, because the subtraction is unsigned and would wrap round to
        // a huge offset for a report shorter than the tail.
        EXPECT_TRUE(report.size() > tail.size() && report.compare(report.size() - tail.size(), tail.size(), tail) == 0)
            << report << run.harness.output;
    }
}

// The mapping itself: the nine codes, exactly and in lower case, only on the
// desktop platform; other codes, other cases and values that are no text give 0.
TEST(ControllerCreate, OnlyTheNineCodesOnTheDesktopPlatformChooseALanguage) {
    // Calls the mapping directly, without starting the game, so that platforms and values the real
    // start-up does not produce here can be tried.
    struct Case {
        double osType;
        const char* code;  // null: a number instead of a text
        double index;
    };
    // The platform number is compared with a small tolerance: 1e-6 still counts as 0 and "ru"
    // gives 1, while 0.5 does not and "ko" gives 0. Codes must match in full, so "r" and "ru "
    // with a trailing space both fall through to 0. No code leads to 3.
    const Case cases[] = {
        {0, "ru", 1}, {0, "de", 2}, {0, "pt", 4}, {0, "pl", 5}, {0, "zh", 6}, {0, "es", 7}, {0, "fr", 8},
        {0, "ko", 9}, {0, "ja", 10}, {0, "tr", 0}, {0, "en", 0}, {0, "--", 0}, {0, "RU", 0}, {0, "Ja", 0},
        {0, "jp", 0}, {0, "ru ", 0}, {0, "r", 0}, {0, "", 0}, {0, nullptr, 0}, {1e-6, "ru", 1},
        {14, "ru", 0}, {15, "de", 0}, {21, "ja", 0}, {1, "fr", 0}, {0.5, "ko", 0},
    };
    for (const Case& c : cases) {
        // A std::string cannot be built from a null pointer, so the case with a number gets a
        // label of its own.
        SCOPED_TRACE(std::string(c.code ? c.code : "(a number)") + " on " + Num(c.osType));
        script::Value code;
        // A null code stands for a value of the wrong kind: the number 1 is passed, which must not
        // be taken for language 1.
        if (c.code)
            code->SetString(c.code);
        else
            code->SetReal(1);
        EXPECT_EQ(controller::LanguageIndexFor(c.osType, code.Get()), c.index);
    }
    // A value that was never assigned is a third kind besides text and number, and must give 0 as
    // well.
    script::Value unset;
    EXPECT_EQ(controller::LanguageIndexFor(0, unset.Get()), 0);
}

// The fonts and layout are the common set the language option assigns for
// the languages without their own, but for leadboard_daily_y_offset (2 here, 0 there).
TEST(ControllerCreate, TheLayoutIsTheLanguageOptionsCommonSetButForTheDailyOffset) {
    CreateRun run;
    run.WhenThePhasesAreOver([&] {
        CInstance* controller = Controller();
        if (!controller) return run.harness.Report("no controller");
        // The list of layout variables comes from the settings code, so a variable added there is
        // compared here without a change to this test.
        const int32_t count = settings::LanguageLayoutCount();
        std::vector<std::string> before(static_cast<size_t>(count), std::string());
        // Reads entry i wherever it lives at the moment of the call, so the same function serves
        // before and after the layout is applied. Texts are put in quotes, which keeps the text
        // "2" apart from the number 2.
        const auto text = [&](int32_t i) {
            // Filled in by LanguageLayoutVariable, which returns the variable and tells through
            // this flag whether it is a global or one on the controller.
            bool global = false;
            const VariableRefEntry* v = settings::LanguageLayoutVariable(i, &global);
            script::Value value;
            if (global)
                script::ReadGlobal(v->slot, *value);
            else
                script::Read(controller, v->slot, *value);
            return value->Kind() == kKindString ? "\"" + TextOf(value.Get()) + "\"" : Num(ScriptValue_ToReal(value.Get()));
        };
        // The values must be copied out before the layout is applied, because applying it writes
        // to these same variables and would leave nothing to compare with.
        for (int32_t i = 0; i < count; ++i) before[size_t(i)] = text(i);
        // Language 0 has to be set before the call below, which receives the controller but no
        // language.
        script::SetGlobal(var::lan_number, 0);
        settings::ApplyLanguageLayout(controller);
        int32_t same = 0;
        for (int32_t i = 0; i < count; ++i) {
            bool global = false;
            const VariableRefEntry* v = settings::LanguageLayoutVariable(i, &global);
            // The second call of text(i) reads the value as it is now. A difference is reported
            // with both sides, in the form "name before then after".
            if (before[size_t(i)] == text(i))
                ++same;
            else
                run.harness.Report(std::string(v->name) + " " + before[size_t(i)] + " then " + text(i));
        }
        run.harness.Report("the same " + std::to_string(same) + " of " + std::to_string(count));
    });
    const std::string report = run.Run(1);
    // Exactly one variable may differ, so the expected sum is the count less one. Both numbers are
    // computed, and stay right when the layout grows.
    EXPECT_EQ(report, "leadboard_daily_y_offset 2 then 0\nthe same " +
                          std::to_string(settings::LanguageLayoutCount() - 1) + " of " +
                          std::to_string(settings::LanguageLayoutCount()) + "\n")
        << run.harness.output;
}

// An error inside a row the creation calls names the creation and the line
// of the statement that called it.
TEST(ControllerCreate, AnErrorInsideTheCreationNamesItsLine) {
    CreateRun run;
    // The script's watcher raises the error itself, so the failure happens at a known point inside
    // a call made by the creation.
    run.harness.WatchScript(game::row::ResetLogLockedGrid,
                            [](CInstance*, CInstance*, int, ScriptValue**) { Error_Runtime("the lock reset failed"); });
    // A runtime error ends the child with code 1, which Run is told to expect. The report is of no
    // use here; the message is looked for in the child's output.
    run.Run(1, 1);
    const std::string& out = run.harness.output;
    EXPECT_NE(out.find("the lock reset failed"), std::string::npos) << out;
    // The number is that of the calling statement in the creation script. When lines are added or
    // removed above that statement in the script, this expectation has to move with it.
    EXPECT_NE(out.find("called from - tsl_Script_MainControllerCreate (line 404)"), std::string::npos) << out;
    // The outer end of the call chain: the controller's create event, which calls the script from
    // its first line.
    EXPECT_NE(out.find("tsl_Object_o_MainController_Create_0 (line 1)"), std::string::npos) << out;
}

// The game's folder copied without the files `leave` names: the data file
// of the copy ("" when it could not be made).
std::string FolderWithout(const std::string& into, std::initializer_list<const char*> leave) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(gametest::GeneratedDataFile()).parent_path();
    // The calls that take an error_code report through it and do not throw, so a failing copy does
    // not end the test program with an exception.
    std::error_code error;
    fs::create_directories(into, error);
    for (const auto& e : fs::directory_iterator(from, error)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        // Copies plain files of three types: the data file, the texts and the shared libraries.
        // Subfolders and other files stay behind, and a new kind of file the game needs at start
        // would have to be added here.
        if (!e.is_regular_file() || (ext != ".win" && ext != ".txt" && ext != ".so")) continue;
        bool left = false;
        // Names are compared whole, with their extension, so leaving out "ru.txt" affects that one
        // file.
        for (const char* l : leave) left = left || name == l;
        if (!left) fs::copy_file(e.path(), fs::path(into) / name, error);
    }
    return error ? std::string() : into + "/data.win";
}

// A language file of the game's folder damaged: cut in half, or with a
// stretch of its middle garbled; "" when it cannot be read.
std::string Damaged(const char* file, bool cut) {
    // Opened in binary mode so that the bytes arrive unchanged and the position of the cut does
    // not depend on line ends.
    std::ifstream in(std::filesystem::path(gametest::GeneratedDataFile()).parent_path() / file, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line declares a
    // function instead of a string.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened gives no bytes and ends up here too. The limit also ensures
    // that there is a middle long enough for the eight bytes replaced below.
    if (text.size() < 256) return "";
    if (cut) return text.substr(0, text.size() / 2);
    // Eight bytes are replaced by eight, so the length stays the same and the damage differs from
    // the cut: the file is complete but its middle does not parse.
    text.replace(text.size() / 2, 8, "\x01\xff\"{[:,\x7f");
    return text;
}

// Without the English language file, or with one that cannot be read (not
// the texts' form, cut short, garbled), the real start-up stops with the
// message box of a damaged game file that names it (printed here, where no
// box shows) and exit code 1: no runtime error comes before it (none of a
// text built of nothing, none of a file that decodes to no map), and no save
// is written. A missing or damaged translation is named on the console and
// its texts show in English, with no runtime error either.
TEST(ControllerCreate, TheStartStopsWithoutItsEnglishTextsAndNamesAMissingTranslation) {
    struct Case {
        const char* file;
        const char* what;
        std::string text;  // written over the copy's file; empty: no file
        // The part of the message that tells a missing file from an unreadable one; it stands
        // right after the file's path.
        const char* told;
    };
    // The damaged texts are made here, from the game's own files, before the first run starts. A
    // damage case comes out empty when its source could not be read.
    const Case cases[] = {
        {"en.txt", "missing", "", "is missing"},
        {"en.txt", "not the texts' form", "[\"no root\"]", "could not be read"},
        {"en.txt", "cut", Damaged("en.txt", true), "could not be read"},
        {"en.txt", "garbled", Damaged("en.txt", false), "could not be read"},
        {"ru.txt", "missing", "", "is missing"},
        {"ru.txt", "cut", Damaged("ru.txt", true), "could not be read"},
        {"ru.txt", "garbled", Damaged("ru.txt", false), "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.what);
        // An empty text means "no file" further down, so a damage case without its text would
        // quietly test the missing file instead. The test stops here in that event.
        ASSERT_TRUE(c.what == std::string("missing") || !c.text.empty());
        // Compared as a std::string, since comparing two char pointers would compare addresses.
        const bool english = c.file == std::string("en.txt");
        // A damaged translation matters only when its language is in use, so the cases for ru.txt
        // start with a Russian locale. The English cases use "C".
        CreateRun run(english ? "C" : "ru_RU.UTF-8");
        // The copy lies inside the run's own folder and is removed with it. The file under test is
        // left out in all cases, and written anew below when the case has a text for it.
        const std::string game = FolderWithout(std::string(run.folder) + "/game", {c.file});
        ASSERT_FALSE(game.empty());
        const std::string file = std::string(run.folder) + "/game/" + c.file;
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete on disk before the child starts.
        if (!c.text.empty()) std::ofstream(file, std::ios::binary) << c.text;
        if (english) {
            // Calls the harness directly, because CreateRun::Run would start the original data
            // file and not this copy.
            EXPECT_EQ(run.harness.RunInChild(game, 2), 1) << run.harness.output;
            // The whole message is matched in one piece, with the full path, so that the general
            // sentence and the named file are known to belong together.
            const std::string box = "The game's data files are missing or damaged. Please install the game again.\n"
                                    "Failed to load the game\nThe language file " + file + " " + c.told + "\n";
            EXPECT_NE(run.harness.output.find(box), std::string::npos) << run.harness.output;
            // The search prints a path when a save exists anywhere below the run's folder, and the
            // shell test succeeds only on no output, so 0 means that none was written.
            EXPECT_EQ(std::system(("test -z \"$(find '" + std::string(run.folder) + "' -name gamedata.sav)\"").c_str()),
                      0);
        } else {
            // With a damaged translation the start goes on, so a frame is reached and one text can
            // be looked up through the game's own map.
            run.harness.beforeFrame = [&](int32_t frame) {
                if (frame != 0) return;
                script::Value texts, back;
                script::ReadGlobal(var::lan_map.slot, *texts);
                script::Builtin(Controller(), Controller(), back, game::builtin::ds_map_find_value, texts, "back");
                run.harness.Report("language " + Num(script::GetGlobal(var::lan_number)) + ", back " +
                                   TextOf(back.Get()));
            };
            EXPECT_EQ(run.harness.RunInChild(game, 1), 0) << run.harness.output;
            // The language stays Russian, number 1, while the text under "back" is the English
            // one: the replacement happens in the texts and does not switch the language.
            EXPECT_EQ(run.harness.report, "language 1, back Back\n");
            EXPECT_NE(run.harness.output.find("The language file " + file + " " + c.told + ": its texts show in English\n"),
                      std::string::npos)
                << run.harness.output;
        }
        // Holds for both branches: neither the stopped start nor the one that went on may have
        // printed a runtime error on the way.
        EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
    }
}

}  // namespace controller_create
