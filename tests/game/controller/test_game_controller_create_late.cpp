// The later phases of the controller's creation on the controller of the
// real start-up: every variable they give a first value, read back by name,
// scope and kind over values set before them; the pools, grids and key map;
// each platform's layout column; view 0's camera and the GUI size; a failing
// statement named by its line; and the date text of the screenshots.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/RuntimeError.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace createlate {

using gameharness::GameHarness;
namespace var = game::var;

// Gives the number in the form both sides of a comparison use, so equal doubles yield equal text.
// Fifteen digits come first because they keep 0.08 as "0.08". A negative zero prints as "-0" and
// so does not match "0".
std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", d);
    // When reading the text back gives another double, 17 digits are written instead, which is
    // enough to tell any two doubles apart. For instance 1.0/3 would lose its last bits as
    // 0.333333333333333 and becomes 0.33333333333333331. The single-precision matrix elements
    // depend on this.
    if (std::strtod(text, nullptr) != d) std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// A value as the tables write it: a number bare, a text quoted, anything
// else by its kind's name.
std::string Show(const ScriptValue& v) {
    // The form of the text carries the kind as well: a real 1 shows as 1, a text "1" with its
    // quotes, and a number of another kind with the kind's name before it. An expected "1" in the
    // tables therefore checks that the variable holds a real and not merely something equal to
    // one.
    switch (v.Kind()) {
        case kKindReal:
            return Num(ScriptValue_ToReal(v));
        case kKindString:
            // A null text shows as an empty one, because appending a null pointer to a std::string
            // is undefined.
            return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
        case kKindUnset:
            return "unset";
        default:
            return std::string("kind ") + ScriptValue_KindName(v) + " " + Num(ScriptValue_ToReal(v));
    }
}

// Calls a built-in by its name, as compiled code does; the result as a number.
double Call(CInstance* self, const char* name, std::vector<double> numbers) {
    int index = -1;
    // An unknown name yields -99999, the same number an unset result gives below. No table here
    // expects it, so either case turns up as a mismatch in the report instead of ending the run.
    if (!Function_FindIndex(name, &index)) return -99999;
    // The vector gets its full size at once, because pointers to its elements are collected in the
    // loop. Growing it afterwards could move the elements and leave those pointers dangling.
    std::vector<ScriptValue> args(numbers.size());
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < numbers.size(); ++i) {
        args[i].InitUnset();
        args[i].SetReal(numbers[i]);
        pointers.push_back(&args[i]);
    }
    ScriptValue result;
    result.InitUnset();
    // The instance is passed as both self and other. Arguments go in as an array of pointers, in
    // the order of the caller's list.
    CallBuiltinByIndex(self, self, result, int(args.size()), index, pointers.data());
    // The number is taken out before the result is released below. The arguments are released by
    // hand as well, so a new early return after the call would have to do the same.
    const double d = result.Kind() == kKindUnset ? -99999 : ScriptValue_ToReal(result);
    result.Free();
    for (ScriptValue& a : args) a.Free();
    return d;
}

// The numbering's place of "quit" on the controller: a number, or undefined on a console.
std::string Quit(CInstance* self) {
    // The undefined kind is tested before Show gets the value, since Show has no case for it and
    // would write its kind's name followed by a number.
    script::Value value;
    script::Read(self, var::menu_main_quit.slot, *value);
    return value->Kind() == kKindUndefined ? "undefined" : Show(value.Get());
}

// A variable of the controller ('c') or a global ('g'): its value, or its
// elements in brackets when it holds an array.
std::string Read(CInstance* self, char scope, const VariableRefEntry& v) {
    // Reads the variable whole first to learn whether it is an array. A scalar goes straight to
    // Show; an array is then read again element by element through its slot, so the result has the
    // same form as the expected texts, such as "[106, 184]".
    script::Value value;
    if (scope == 'g')
        script::ReadGlobal(v.slot, *value);
    else
        script::Read(self, v.slot, *value);
    if (value->Kind() != kKindArray) return Show(value.Get());
    std::string text = "[";
    // The loop has no length to go by and stops at the first element that is not found or is
    // unset. An array with a gap is therefore shown up to the gap, and one without elements as
    // "[]".
    for (int32_t i = 0;; ++i) {
        script::Value e;
        // Up to the element past the end, which a test may look for.
        const bool found =
            scope == 'g' ? Variable_Global_Get(v.slot, i, *e) : Variable_GetValue_Direct(self, v.slot, i, *e);
        if (!found || e->Kind() == kKindUnset) break;
        if (i > 0) text += ", ";
        text += Show(e.Get());
        // Keeps the text bounded. The check follows the append, so the element with index 21, the
        // 22nd, is still written and then ", ...]" ends the text. The longest array expected here
        // has twelve elements, so a much longer one still shows up as different.
        if (i > 20) return text + ", ...]";
    }
    return text + "]";
}

// One row serves three uses: the watcher of the Create event overwrites the variable, the first
// test reports it, and that test then compares it. The scope letter must be 'g' for a global; any
// other letter is treated as the controller's.
struct Expect {
    const VariableRefEntry* v;
    char scope;
    // The text as Read returns it, with quotes around strings and ", " between elements. The
    // pointer does not own its text, so whatever it points to must outlive the table.
    const char* value;
};

// Twelve gamepad-controller slots, all noone.
const std::string kTwelveNoone = [] {
    std::string t = "[";
    // The separator goes before each element but the first, matching what Read writes. Twelve
    // rounds give "[-4, -4, ... -4]" with eleven separators.
    for (int i = 0; i < 12; ++i) t += i ? ", -4" : "-4";
    return t + "]";
}();

// The table is built at the first call and kept. It stores kTwelveNoone's c_str(), so that string
// must be constructed before the first call and never changed afterwards. The rows' order does not
// matter to the comparison, which looks results up by scope and name.
const std::vector<Expect>& Table() {
    static const std::vector<Expect> table = {
        // Menu input, join, stone, credits, seed editor, tournament, options.
        {&var::menu_keyboard_free, 'g', "1"},
        {&var::menu_gamepad, 'g', "0"},
        {&var::pad_num, 'c', "-1"},
        {&var::xaxis, 'c', "0"},
        {&var::yaxis, 'c', "0"},
        {&var::switch_menu_item, 'c', "1"},
        {&var::switch_menu_item_x, 'c', "1"},
        {&var::switch_log_page, 'c', "1"},
        {&var::max_skins, 'g', "9"},
        {&var::additional_characters, 'g', "0"},
        {&var::players_reset, 'c', "1"},
        {&var::set_start, 'c', "0"},
        {&var::get_start, 'c', "0"},
        {&var::at_least_two, 'c', "0"},
        {&var::already_two, 'c', "0"},
        {&var::show_join_buttons, 'c', "1"},
        {&var::show_join_timer, 'c', "0"},
        {&var::menu_content, 'g', "0"},
        {&var::menu_index, 'g', "0"},
        {&var::menu_row_index, 'g', "0"},
        {&var::menu_lock, 'g', "0"},
        {&var::stone_speed, 'c', "3"},
        {&var::stone_smoke_step, 'c', "1"},
        {&var::stone_smoke_step_current, 'c', "0"},
        {&var::stone_ss_frame, 'c', "1"},
        {&var::stone_ss_frame_current, 'c', "0"},
        {&var::new_menu_content, 'c', "0"},
        {&var::new_menu_index, 'c', "0"},
        {&var::stone_shadow_down, 'g', "0"},
        {&var::credits_move, 'g', "90"},
        {&var::credits_move_number, 'g', "0"},
        {&var::credits_move_number_max, 'g', "23"},
        {&var::credits_move_y, 'g', "0"},
        {&var::play_stone_up_sound, 'c', "0"},
        {&var::play_stone_down_sound, 'c', "0"},
        {&var::menu_story_setting, 'g', "0"},
        {&var::edit_seed, 'g', "0"},
        {&var::edit_seed_num, 'g', "0"},
        {&var::edit_seed_part, 'g', "\"\""},
        {&var::settings_hearts, 'g', "3"},
        {&var::settings_rounds, 'g', "0"},
        {&var::settings_area, 'g', "0"},
        {&var::rounds, 'g', "1"},
        {&var::round_current, 'g', "0"},
        {&var::menu_general_index, 'g', "[0, 1, 0, 20, 12]"},
        {&var::menu_controls_index, 'g', "[0, 1, 3, 0]"},
        {&var::snd_volume, 'g', "1"},
        {&var::music_volume, 'g', "1"},
        {&var::menu_ambient, 'g', "-1"},
        {&var::level_ambient, 'g', "-1"},
        {&var::no_mouse, 'g', "0"},
        {&var::wscale, 'c', "1"},
        {&var::crosshair_style, 'g', "3"},
        {&var::autoaim, 'g', "[3, 3, 3, 3]"},
        {&var::items_effect, 'g', "2"},
        // The collection log.
        {&var::popup_collectibles_index, 'g', "0"},
        {&var::collectible_state, 'c', "-1"},
        {&var::log_position, 'c', "0"},
        {&var::collectibles_count, 'c', "[77, 75, 14, 57, 10, 34, 6, 0]"},
        {&var::collectibles_locked, 'c', "[5, 11, 5, 14, 5]"},
        {&var::collectibles_pages, 'c', "[7, 7, 2, 5, 1, 3, 1, 1]"},
        {&var::log_custom_char_num, 'c', "\"\""},
        {&var::log_custom_char_des, 'c', "\"\""},
        {&var::log_custom_char_wep, 'c', "-4"},
        {&var::log_custom_char_wep_name, 'c', "\"\""},
        {&var::collectibles_page_current, 'g', "0"},
        {&var::popup_menu_index_count, 'c', "0"},
        {&var::popup_menu_h_index_count, 'c', "0"},
        {&var::popup_menu_index_show, 'c', "0"},
        {&var::leaderboard_popup, 'g', "0"},
        {&var::leaderboard_popup_max, 'g', "2"},
        {&var::log_name, 'c', "\" \""},
        {&var::log_des, 'c', "\" \""},
        {&var::log_unlock_msg, 'c', "\" \""},
        {&var::log_locked, 'c', "0"},
        {&var::log_collected, 'c', "\" \""},
        {&var::log_hp, 'c', "\" \""},
        {&var::log_encounters, 'c', "\" \""},
        {&var::log_kills, 'c', "\" \""},
        {&var::log_hits, 'c', "\" \""},
        {&var::log_deaths, 'c', "\" \""},
        {&var::log_a_value, 'c', "\" \""},
        {&var::log_cooldown, 'c', "\" \""},
        {&var::log_bullets, 'c', "\" \""},
        {&var::log_damage, 'c', "\" \""},
        {&var::log_reload, 'c', "\" \""},
        {&var::log_distance, 'c', "\" \""},
        {&var::log_speed, 'c', "\" \""},
        {&var::full_log_des, 'c', "\"\""},
        {&var::log_text_set, 'c', "0"},
        {&var::log_text_size, 'c', "1"},
        {&var::log_text_pages, 'c', "0"},
        {&var::log_text_current_page, 'c', "0"},
        {&var::log_text_page_offset, 'c', "0"},
        {&var::items_stats, 'c', "[\" \", \" \", \" \", \" \"]"},
        {&var::artefacts_stats, 'c', "[\" \", \" \", \" \", \" \"]"},
        {&var::abilities_stats, 'c', "[\" \", \" \", \" \", \" \"]"},
        {&var::weapons_stats, 'c', "[\" \", \" \", \" \", \" \"]"},
        {&var::char_stats, 'c', "[\" \"]"},
        {&var::enmies_stats, 'c', "[\" \", \" \", \" \"]"},
        {&var::bosses_stats, 'c', "[0, 0, \" \"]"},
        {&var::other_stats, 'c', "4"},
        {&var::other_stat, 'c', "[0, 0, 0, 0]"},
        // Maps, player slots, HUD, gamepads, the console's pads.
        {&var::menu_p_skin, 'g', "[-1, -1, -1, -1]"},
        {&var::maps_count, 'g', "6"},
        {&var::map_locked, 'g', "[0, 1, 1, 1, 1, 1]"},
        {&var::mm_destroy_obj, 'g', "0"},
        {&var::set_player_skin, 'g', "[-1, -1, -1, -1]"},
        {&var::set_player_pad, 'g', "[-1, -1, -1, -1]"},
        {&var::old_player_pad, 'g', "[-1, -1, -1, -1]"},
        {&var::player, 'c', kTwelveNoone.c_str()},
        {&var::player0_id, 'c', "-1"},
        {&var::player1_id, 'c', "-1"},
        {&var::player2_id, 'c', "-1"},
        {&var::player3_id, 'c', "-1"},
        {&var::players_list, 'g', "[-1, -1, -1, -1]"},
        {&var::ui_p, 'c', "[0, 0, 0, 0]"},
        {&var::ui_pos, 'c', "[0, 0, 0, 0]"},
        {&var::ui_skull_x, 'c', "0"},
        {&var::ui_skull_y, 'c', "0"},
        {&var::story_ui_text, 'c', "[0, 0, 0, 0]"},
        {&var::player_gamepad, 'g', "[-1, -1, -1, -1]"},
        {&var::player_gamepad_last_used, 'g', "0"},
        {&var::vibration, 'g', "1"},
        {&var::switch_pad_timer, 'c', "0"},
        {&var::switch_pad_timer_on, 'c', "0"},
        {&var::switch_pad_timer2, 'c', "0"},
        {&var::switch_pad_timer2_on, 'c', "0"},
        {&var::switch_handheld, 'g', "0"},
        {&var::switch_gamepad_full, 'g', "0"},
        {&var::switch_gamepad_half, 'g', "0"},
        // Layouts (the engine's platform), popups, countdown, hints.
        {&var::os_console, 'g', "0"},
        {&var::btn_button1, 'c', "3451"},
        {&var::btn_button2, 'c', "3454"},
        {&var::btn_button3, 'c', "3456"},
        {&var::btn_button4, 'c', "3455"},
        {&var::controller_layout, 'c', "3594"},
        {&var::con_lay_scheme_x, 'c', "144"},
        {&var::con_lay_scheme_y, 'c', "74"},
        {&var::con_lay_x, 'c', "[106, 184]"},
        {&var::con_lay_y, 'c', "[80, 104, 128]"},
        {&var::btn_log_page_down, 'c', "3631"},
        {&var::popup_stone_y_max, 'c', "39"},
        {&var::popup_stone_y_min, 'c', "-250"},
        {&var::popup_stone_x, 'c', "95"},
        {&var::popup_stone_y_current, 'c', "-250"},
        {&var::popup_close, 'c', "0"},
        {&var::popup_end, 'c', "0"},
        {&var::popup_time, 'c', "0"},
        {&var::popup_lerp, 'c', "0.4"},
        {&var::popup_content, 'g', "0"},
        {&var::popup_index, 'g', "0"},
        {&var::popup_h_index, 'g', "0"},
        {&var::popup_h2_index, 'g', "[0, 0]"},
        {&var::popup_v_index, 'g', "1"},
        {&var::popup_use_keyboard, 'c', "0"},
        {&var::popup_use_controller, 'c', "0"},
        {&var::play_unpause_sound, 'c', "0"},
        {&var::mm_popup_mode, 'c', "0"},
        {&var::mm_popup_appear, 'c', "0"},
        {&var::mm_popup_disappear, 'c', "0"},
        {&var::countdown_scale, 'g', "1"},
        {&var::countdown_time, 'g', "6"},
        {&var::countdown_change, 'c', "0"},
        {&var::countdown_current, 'c', "6"},
        {&var::player_use_gamepad, 'c', "0"},
        {&var::ui_hints, 'c', "240"},
        {&var::ui_hint_y, 'c', "245"},
        // Loading, camera, boxes, readout, report, room, stone, first state.
        {&var::start_loading, 'c', "0"},
        {&var::loading_first_time, 'c', "1"},
        {&var::loading, 'c', "0"},
        {&var::flip_speed, 'c', "0.08"},
        {&var::loading_screen_complete, 'c', "0"},
        {&var::loaded, 'c', "0"},
        {&var::reset_complete, 'c', "0"},
        {&var::play_loading_sound, 'c', "0"},
        {&var::loading_surf, 'c', "-1"},
        {&var::start_black, 'c', "1"},
        {&var::black_alpha, 'c', "1"},
        {&var::cam_pos, 'c', "437"},
        {&var::cam_stops, 'c', "1"},
        {&var::cam_dir, 'c', "1"},
        {&var::boxes, 'g', "0"},
        {&var::max_boxes, 'g', "2"},
        {&var::box_cooldown, 'g', "7"},
        {&var::can_drop, 'g', "1"},
        {&var::array_box_count, 'g', "0"},
        {&var::show_fps, 'c', "1"},
        {&var::text_fps, 'c', "0"},
        {&var::analytics, 'g', "1"},
        {&var::an_char_name, 'c', "[\"\", \"\"]"},
        {&var::an_killed_by, 'c', "[\"\", \"\"]"},
        {&var::an_lvl_location, 'c', "[\"\", \"\"]"},
        {&var::an_time, 'c', "[\"\", \"\"]"},
        {&var::an_loop, 'c', "[\"\", \"\"]"},
        {&var::an_area, 'c', "[\"\", \"\"]"},
        {&var::an_level, 'c', "[\"\", \"\"]"},
        {&var::game_room_height, 'c', "876"},
        {&var::game_room_yview, 'c', "167"},
        {&var::cam_old_y, 'c', "167"},
        {&var::cam_time, 'c', "0"},
        {&var::display_offset_x, 'c', "0"},
        {&var::display_offset_y, 'c', "0"},
        // Set by the menu phase and again by the last one.
        {&var::stone_go, 'c', "0"},
        {&var::stone_down, 'g', "105"},
        {&var::stone_move_up, 'c', "1"},
        {&var::state, 'c', "1209"},
        {&var::switch_acc, 'c', "-4"},
    };
    return table;
}

// The seven scripts whose answers fill the pools.
struct PoolRow {
    // The row selects the script to watch, and the name is the key under which its calls are
    // collected and reported.
    int32_t row;
    const char* name;
};
// The names must agree with those in the pool test's list of expected ranges, which looks the
// report lines up by them.
const PoolRow kPoolRows[] = {
    {game::row::ProbabilitiesItems, "ProbabilitiesItems"},
    {game::row::AreaSpecificItems, "AreaSpecificItems"},
    {game::row::LoopSpecificItems, "LoopSpecificItems"},
    {game::row::AreaSpecificArtefacts, "AreaSpecificArtefacts"},
    {game::row::LoopSpecificArtefacts, "LoopSpecificArtefacts"},
    {game::row::AreaSpecificAbilities, "AreaSpecificAbilities"},
    {game::row::LoopSpecificAbilities, "LoopSpecificAbilities"},
};

// "first..last" when the numbers count up by one from first, else each of them.
std::string Range(const std::vector<double>& numbers) {
    // An empty list does not count as counting up, which also keeps front() and back() from being
    // called on it; it comes out as "[]". A single 5 gives "5..5".
    bool counting = !numbers.empty();
    // Each number must be exactly one more than the one before it, so a repeat, a gap or a wrong
    // order falls through to the full listing: 0, 1, 1 gives "[0 1 1]". The text "0..76" thus
    // stands for exactly 77 calls in order.
    for (size_t i = 1; i < numbers.size(); ++i) counting = counting && numbers[i] == numbers[i - 1] + 1;
    if (counting) return Num(numbers.front()) + ".." + Num(numbers.back());
    std::string each;
    for (double n : numbers) each += (each.empty() ? "" : " ") + Num(n);
    return "[" + each + "]";
}

// A run of the game whose controller Create runs the later phases after
// every variable of the table got a value of its own, which they must
// overwrite; `after` reports once the phases are over, as the creation
// begins to put the options into effect.
struct LateRun {
    // The harness runs the game and collects the report. The constructor hangs the watchers on it,
    // and they fill the fields below while the game runs.
    GameHarness harness;
    // Has to be set before Run. It may stay empty, in which case nothing is reported, as in the
    // test of the failing text loading. The closures passed here capture the test's locals by
    // reference, which works because Run returns before those go out of scope.
    std::function<void(CInstance*)> after;
    // The watcher reads this when the script is called, so a test may set it after construction
    // but before the run.
    bool failAtLoadText = false;
    // Set at the first report so that later calls of the options script do not report again, when
    // the variables may have changed.
    bool reported = false;
    // The inventory reset's runs, and whether the run's inventory grids were
    // already made when it was called.
    int32_t inventoryResets = 0;
    // Tells about the latest reset. The test reads it together with the count, which it expects to
    // be 1.
    bool gridsMadeAtReset = false;
    // The menu numbering's runs, and the console flag the last one found.
    int32_t numberings = 0;
    // Stays at -1 until the numbering has run, which neither flag value, 0 or 1, can be mistaken
    // for.
    double numberingConsole = -1;
    // The catalogue numbers each pool script was asked for, in order.
    std::map<std::string, std::vector<double>> asked;

    // The watchers capture this object's address, so a LateRun must stay where it was constructed:
    // a copy would carry watchers that still write to the original.
    LateRun() {
        gametest::UseGameTable(harness);
        harness.WatchScript(game::row::ResetInventory, [this](CInstance*, CInstance*, int, ScriptValue**) {
            ++inventoryResets;
            // A handle of 0 counts as made, hence the comparison with zero. Of the four item grids
            // the last, index 3, is checked, which is the one made after the others.
            gridsMadeAtReset = script::GetGlobal(var::artefacts_grid) >= 0 &&
                               script::GetGlobal(var::list_items_grid) >= 0 &&
                               script::GetGlobal(var::list_items, 3) >= 0;
        });
        harness.WatchScript(game::row::MainMenuContentNum, [this](CInstance*, CInstance*, int, ScriptValue**) {
            ++numberings;
            // The flag is read at the moment of the call, which shows whether it was already set
            // when the numbering needed it, not just that it is right in the end.
            numberingConsole = script::GetGlobal(var::os_console);
        });
        // One watcher for each pool script. The name is captured as a copy of the pointer, so the
        // closure does not depend on the loop's variable.
        for (const PoolRow& p : kPoolRows)
            harness.WatchScript(p.row, [this, name = p.name](CInstance*, CInstance*, int argc, ScriptValue** args) {
                // A call without a first argument is recorded as -99999 instead of being dropped.
                // It then breaks the unbroken count that Range looks for, and the listing shows at
                // which call it happened.
                asked[name].push_back(argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -99999);
            });
        harness.WatchScript(game::row::LoadText, [this](CInstance*, CInstance*, int, ScriptValue**) {
            // Raises the error from inside the script, while the creation that called it is still
            // on the call stack. That is what lets the test look for the "called from" line.
            if (failAtLoadText) Error_Runtime("the texts could not be read");
        });
        harness.WatchEvent(game::event::o_MainController_Create_0, [](CInstance* self, CInstance* other) {
            // 12345 is expected nowhere in the table, so a variable the phases leave alone gives
            // itself away. Arrays are overwritten with a plain number too, which shows that the
            // phases turn them back into arrays. The other scope is left as it is, so that the
            // first test can look there for stray values.
            for (const Expect& e : Table()) {
                if (e.scope == 'g')
                    script::SetGlobal(*e.v, 12345);
                else
                    script::Set(self, *e.v, 12345);
            }
            // A GUI size of its own, which the last phase replaces.
            Call(self, "display_set_gui_size", {100, 50});
            // Once the creation script has its code it runs the phases itself,
            // right after this watcher; until then the watcher runs them.
            if (gametest::RowHasCode(game::row::MainControllerCreate)) return;
            // The name given to the frame is the one the error test expects in its "called from"
            // text, so it has to match the name used when the creation script runs the phases
            // itself.
            script::Frame frame("tsl_Script_MainControllerCreate");
            // The order matters for variables set twice: stone_go, stone_down, stone_move_up,
            // state and switch_acc get a value here and another in the last phase, and the table
            // holds what remains at the end.
            controller::CreateMenuDefaults(self, other, frame);
            controller::CreateLogCounts(self, other, frame);
            controller::CreatePools(self, other, frame);
            controller::CreateMapsAndSlots(self, other, frame);
            controller::CreateControllerLayouts(self, other, frame);
            controller::CreateLoadingAndCamera(self, other, frame);
        });
        // The phases are over when the creation starts to put the options
        // into effect, which changes some of their values again.
        harness.WatchScript(game::row::SwitchOptionsVars, [this](CInstance*, CInstance*, int, ScriptValue**) {
            // Without a closure to call there is nothing to do, and the flag stays unset.
            if (reported || !after) return;
            reported = true;
            // The controller is looked up by its object's name instead of being taken from the
            // watcher's arguments, since the variables to be read are the controller's own
            // whichever instance the script was called on.
            const std::vector<int32_t> ids = gametest::LiveInstances("o_MainController");
            CInstance* self = ids.empty() ? nullptr : InstanceHash::Find(ids[0]);
            if (!self) {
                // This text has no " = " in it, so Lines drops it. The test then fails because its
                // key is absent from the map, while the report itself still holds the reason.
                harness.Report("no controller");
                return;
            }
            after(self);
        });
    }

    std::string Run(int32_t frames = 2) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        // A non-zero exit code marks the test as failed but does not end it, so whatever was
        // reported up to then is still compared and the output is printed with the failure.
        if (code != 0) ADD_FAILURE() << "exit code " << code << "\n" << harness.output;
        return harness.report;
    }
};

// Turns the report into a map for lookup by key. A line without the separator is ignored, and when
// a key occurs twice the later value wins.
std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        // The first " = " with its spaces is the boundary. Values such as "os_console=1 |
        // numberings=1" use a bare equals sign and stay whole: "os 14 = os_console=1" splits into
        // "os 14" and "os_console=1". The 3 below is the separator's length.
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return lines;
}

TEST(GameControllerCreateLate, EveryVariableOfThePhasesHoldsItsFirstValueInItsScope) {
    LateRun run;
    run.after = [&run](CInstance* self) {
        // The values are only reported here; the comparison comes after the run, with the report
        // as the link. The key, scope word and name, must be put together the same way in both
        // loops.
        for (const Expect& e : Table()) {
            run.harness.Report(std::string(e.scope == 'g' ? "global " : "controller ") + e.v->name + " = " +
                               Read(self, e.scope, *e.v));
            // The other scope keeps none of it, but for log_locked: the global lock grid and the
            // controller's count of locked entries are two variables of one name.
            if (e.v == &game::var::log_locked) continue;
            // A value that a phase wrote to the wrong scope shows up here. Both "unset" and "0"
            // pass as nothing there. Should a phase write 0 to the wrong scope alone, the right
            // scope would still hold 12345 and fail the comparison further down.
            const char otherScope = e.scope == 'g' ? 'c' : 'g';
            const std::string there = Read(self, otherScope, *e.v);
            if (there != "unset" && there != "0")
                run.harness.Report(std::string("also ") + e.v->name + " = " + there);
        }
    };
    const std::map<std::string, std::string> lines = Lines(run.Run());
    for (const Expect& e : Table()) {
        const std::string key = std::string(e.scope == 'g' ? "global " : "controller ") + e.v->name;
        SCOPED_TRACE(key);
        const auto it = lines.find(key);
        // A key that is not in the report ends the test here, because the iterator is dereferenced
        // on the next line.
        ASSERT_NE(it, lines.end());
        EXPECT_EQ(it->second, e.value);
    }
    // rfind with position 0 can match at the start alone, so this picks out the lines beginning
    // with "also " and fails once for each stray value.
    for (const auto& [key, value] : lines)
        if (key.rfind("also ", 0) == 0) ADD_FAILURE() << key << " = " << value << " in the other scope";
}

TEST(GameControllerCreateLate, ThePoolsHoldOneEntryPerCatalogueEntryFromTheirOwnScript) {
    // Spot checks of single entries are paired with the sum over the whole list: the entries show
    // that particular values sit in the right places, and the sum catches a wrong value in an
    // entry that is not named.
    struct PoolCase {
        const VariableRefEntry* list;
        double size;
        std::vector<std::pair<double, double>> entries;  // (entry, value) the item pick's tables give
        double sum;                                       // of all entries
    };
    // Weights: three items of 4, two of 3, thirteen of 2, twenty-three of 1.
    const double weights = 3 * 4 + 2 * 3 + 13 * 2 + 23 * 1;
    // The sums follow from counting entries. The weights come to 12 + 6 + 26 + 23 = 67 over 41
    // items, and the other 36 of the 77 are 0. In area_items one entry is 3, three are 2 and the
    // remaining 73 are -1, giving -64. In area_artefacts one is 0, one is 2 and 73 are -1, giving
    // -71. In loop_artefacts 74 ones and a single 2 give 76.
    const PoolCase cases[] = {
        {&var::prob_items, 77, {{5, 4}, {1, 0}, {8, 4}, {42, 3}, {0, 1}, {76, 0}}, weights},
        {&var::area_items, 77, {{66, 3}, {0, -1}, {54, 2}, {60, 2}, {67, 2}, {76, -1}}, -73 + 3 + 6},
        {&var::loop_items, 77, {{0, 1}, {76, 1}}, 77},
        {&var::area_artefacts, 75, {{46, 0}, {31, 2}, {0, -1}, {74, -1}}, -73 + 2},
        {&var::loop_artefacts, 75, {{52, 2}, {0, 1}, {74, 1}}, 76},
        {&var::area_abilities, 14, {{0, -1}, {13, -1}}, -14},
        {&var::loop_abilities, 14, {{0, 1}, {13, 1}}, 14},
    };
    LateRun run;
    run.after = [&](CInstance* self) {
        for (const PoolCase& c : cases) {
            const double list = script::GetGlobal(*c.list);
            const double size = Call(self, "ds_list_size", {list});
            run.harness.Report(std::string(c.list->name) + " size = " + Num(size));
            double sum = 0;
            // The index is a double because the built-ins take their arguments as reals; whole
            // numbers of this size are exact in a double.
            for (double i = 0; i < size; ++i) sum += Call(self, "ds_list_find_value", {list, i});
            run.harness.Report(std::string(c.list->name) + " sum = " + Num(sum));
            for (const auto& [entry, value] : c.entries)
                run.harness.Report(std::string(c.list->name) + " " + Num(entry) + " = " +
                                   Num(Call(self, "ds_list_find_value", {list, entry})));
        }
        // Looking up a script that was never called creates an empty list, which Range writes as
        // "[]", so the line is reported in that case too.
        for (const PoolRow& p : kPoolRows)
            run.harness.Report(std::string(p.name) + " asked = " + Range(run.asked[p.name]));
        run.harness.Report("maps_list = " + Num(Call(self, "ds_list_size", {script::GetGlobal(var::maps_list)})));
        // The line joins two answers, whether the map exists and how many keys it holds, so the
        // expected "1 11" checks both.
        const double keyMap = script::GetGlobal(var::key_map);
        run.harness.Report("key_map = " + Num(Call(self, "ds_exists", {keyMap, 1})) + " " +
                           Num(Call(self, "ds_map_size", {keyMap})));
        run.harness.Report("ResetInventory = " + std::to_string(run.inventoryResets) + " " +
                           (run.gridsMadeAtReset ? "after the grids" : "before the grids"));
        // Three facts in one line: how often the numbering ran, the console flag it found and the
        // place of "quit". The expected "1 0 4" means one run, with the flag at 0, and "quit" at
        // 4.
        run.harness.Report("MainMenuContentNum = " + std::to_string(run.numberings) + " " +
                           Num(run.numberingConsole) + " " + Quit(self));
    };
    const std::map<std::string, std::string> lines = Lines(run.Run());
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.list->name);
        const std::string name = c.list->name;
        // The at() calls throw when a key is absent, so a line that was never reported fails the
        // test instead of being compared as an empty text.
        EXPECT_EQ(lines.at(name + " size"), Num(c.size));
        EXPECT_EQ(lines.at(name + " sum"), Num(c.sum));
        for (const auto& [entry, value] : c.entries) EXPECT_EQ(lines.at(name + " " + Num(entry)), Num(value)) << entry;
    }
    // Each script is asked once for each catalogue number of its kind, in order.
    const std::pair<const char*, const char*> asked[] = {
        {"ProbabilitiesItems", "0..76"},       {"AreaSpecificItems", "0..76"},
        {"LoopSpecificItems", "0..76"},        {"AreaSpecificArtefacts", "1000..1074"},
        {"LoopSpecificArtefacts", "1000..1074"}, {"AreaSpecificAbilities", "800..813"},
        {"LoopSpecificAbilities", "800..813"},
    };
    // The ranges hold 77, 75 and 14 numbers, the sizes expected of the lists. For artefacts and
    // abilities the scripts are asked for numbers from 1000 and 800 on, while the list entries
    // themselves count from 0.
    for (const auto& [name, range] : asked) EXPECT_EQ(lines.at(std::string(name) + " asked"), range) << name;
    // Without a save file the reading that follows adds "A" and the eleven default key codes.
    EXPECT_EQ(lines.at("maps_list"), "1");
    EXPECT_EQ(lines.at("key_map"), "1 11");
    EXPECT_EQ(lines.at("ResetInventory"), "1 after the grids");
    // The desktop numbering, whose main page ends with "quit".
    EXPECT_EQ(lines.at("MainMenuContentNum"), "1 0 4");
}

TEST(GameControllerCreateLate, TheInventoryGridsHaveTheirSizesAndFills) {
    struct GridCase {
        const char* name;
        // A function, not a number, because the grids are made during the run. The cases are built
        // before it, when there is no handle to read yet.
        std::function<double()> handle;
        double width, height, fill;
    };
    const GridCase cases[] = {
        {"artefacts_grid", [] { return script::GetGlobal(var::artefacts_grid); }, 4, 9000, 0},
        {"list_items_grid", [] { return script::GetGlobal(var::list_items_grid); }, 4, 900, -1},
        {"list_items 0", [] { return script::GetGlobal(var::list_items, 0); }, 9, 4, -1},
        {"list_items 1", [] { return script::GetGlobal(var::list_items, 1); }, 9, 4, -1},
        {"list_items 2", [] { return script::GetGlobal(var::list_items, 2); }, 9, 4, -1},
        {"list_items 3", [] { return script::GetGlobal(var::list_items, 3); }, 9, 4, -1},
    };
    LateRun run;
    run.after = [&](CInstance* self) {
        std::string handles;
        for (const GridCase& c : cases) {
            const double g = c.handle();
            // The width and height are needed first, since they give the far corner of the region
            // for the two queries below.
            const double w = Call(self, "ds_grid_width", {g}), h = Call(self, "ds_grid_height", {g});
            // The region is given by its first and last cell, hence the minus one: for a grid of 4
            // by 9000 the corners are (0, 0) and (3, 8999). When the smallest and the largest
            // value both equal the fill, each cell must hold it, so no loop over the cells is
            // needed.
            run.harness.Report(std::string(c.name) + " = " + Num(w) + " x " + Num(h) + " from " +
                               Num(Call(self, "ds_grid_get_min", {g, 0, 0, w - 1, h - 1})) + " to " +
                               Num(Call(self, "ds_grid_get_max", {g, 0, 0, w - 1, h - 1})));
            // The handles are collected in the order of the cases, which is the creation order the
            // test checks later. The trailing blank does no harm, as they are read back with the
            // stream operator.
            handles += Num(g) + " ";
        }
        run.harness.Report("handles = " + handles);
        script::Value items;
        // Reads the variable itself and not an element, to make sure that the four item grids are
        // kept in one array.
        script::ReadGlobal(var::list_items.slot, *items);
        run.harness.Report(std::string("list_items = ") + (items->Kind() == kKindArray ? "array" : "not an array"));
    };
    const std::map<std::string, std::string> lines = Lines(run.Run());
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines.at(c.name),
                  Num(c.width) + " x " + Num(c.height) + " from " + Num(c.fill) + " to " + Num(c.fill));
    }
    // Six grids, each its own, the four item grids made in index order.
    std::istringstream in(lines.at("handles"));
    std::vector<double> h;
    for (double d; in >> d;) h.push_back(d);
    // The count is asserted first, so that a handle that did not parse as a number cannot let the
    // comparison below run over a shorter list.
    ASSERT_EQ(h.size(), 6u);
    // A strict rise from each handle to the next proves two things at once: no two are the same
    // grid, and they were made in the order of the cases.
    for (size_t i = 1; i < h.size(); ++i) EXPECT_GT(h[i], h[i - 1]);
    EXPECT_EQ(lines.at("list_items"), "array");
}

using controllerstep::CallValue;

// Asks the named built-in for a matrix of view 0's camera and writes its sixteen elements in array
// order with blanks between them. In the view matrix the translation therefore stands at elements
// 12 to 14.
std::string Matrix(CInstance* self, const char* getter) {
    script::Value m;
    CallValue(self, getter, {script::Get(self, var::view_camera, 0)}, m);
    // Anything but an array is reported with its kind, since its elements could not be read.
    if (m->Kind() != kKindArray) return "no array: " + Show(m.Get());
    std::string text;
    for (int32_t i = 0; i < 16; ++i) {
        const ScriptValue* e = m->ArrayElementArg(i);
        // An element that is not there is written as "missing", which keeps the others at their
        // places in the text and avoids following a null pointer.
        text += (i ? " " : "") + (e ? Show(*e) : std::string("missing"));
    }
    return text;
}

// The platform the layout phase is shown, in place of the engine's.
double g_osType = 0;
// Stands in for the function that reads the platform. It has the plain signature the phase calls
// and ignores the instance, so the value reaches it through the global, which must be set before
// each call.
double FakeOsType(CInstance*) { return g_osType; }

TEST(GameControllerCreateLate, EachPlatformGetsItsConsoleFlagAndLayoutColumn) {
    struct OsCase {
        double osType;
        const char* console;
        const char* column;  // the layout column's variables
        const char* quit;    // the numbering's menu_main_quit: a console's main page has no "quit"
    };
    // The values 0, 3 and 20 share one column. 15 has the same buttons but sets the console flag
    // and has its own btn_log_page_down, while 14 and 21 have columns of their own. 21.000001 must
    // land in the column of 21, so the match allows a tiny difference, and 20 must not.
    const OsCase cases[] = {
        {0, "0",
         "btn_button1=3451 btn_button2=3454 btn_button3=3456 btn_button4=3455 controller_layout=3594"
         " con_lay_scheme_x=144 con_lay_scheme_y=74 con_lay_x=[106, 184] con_lay_y=[80, 104, 128]"
         " btn_log_page_down=3631",
         "4"},
        {3, "0",
         "btn_button1=3451 btn_button2=3454 btn_button3=3456 btn_button4=3455 controller_layout=3594"
         " con_lay_scheme_x=144 con_lay_scheme_y=74 con_lay_x=[106, 184] con_lay_y=[80, 104, 128]"
         " btn_log_page_down=3631",
         "4"},
        {14, "1",
         "btn_button1=3457 btn_button2=3460 btn_button3=3461 btn_button4=3462 controller_layout=3595"
         " con_lay_scheme_x=144 con_lay_scheme_y=74 con_lay_x=[106, 184] con_lay_y=[80, 104, 128]"
         " btn_log_page_down=3632",
         "undefined"},
        {15, "1",
         "btn_button1=3451 btn_button2=3454 btn_button3=3456 btn_button4=3455 controller_layout=3594"
         " con_lay_scheme_x=144 con_lay_scheme_y=74 con_lay_x=[106, 184] con_lay_y=[80, 104, 128]"
         " btn_log_page_down=3633",
         "undefined"},
        {21, "1",
         "btn_button1=3463 btn_button2=3466 btn_button3=3467 btn_button4=3468 controller_layout=3596"
         " con_lay_scheme_x=144 con_lay_scheme_y=52 con_lay_x=[85, 205] con_lay_y=[83, 113, 137] btn_log_page_down=3634",
         "undefined"},
        {21.000001, "1",
         "btn_button1=3463 btn_button2=3466 btn_button3=3467 btn_button4=3468 controller_layout=3596"
         " con_lay_scheme_x=144 con_lay_scheme_y=52 con_lay_x=[85, 205] con_lay_y=[83, 113, 137] btn_log_page_down=3634",
         "undefined"},
        {20, "0",
         "btn_button1=3451 btn_button2=3454 btn_button3=3456 btn_button4=3455 controller_layout=3594"
         " con_lay_scheme_x=144 con_lay_scheme_y=74 con_lay_x=[106, 184] con_lay_y=[80, 104, 128]"
         " btn_log_page_down=3631",
         "4"},
    };
    LateRun run;
    run.after = [&](CInstance* self) {
        // The engine's own platform first, as the real phase read it.
        run.harness.Report("engine os_type = " + Num(script::Get(self, var::os_type)));
        // The cases run one after another on the same controller, so each has to replace all that
        // the one before it left. The last one, 20, comes after a console and must bring back the
        // first column and the "quit" that the consoles had made undefined.
        for (const OsCase& c : cases) {
            g_osType = c.osType;
            // The creation has already run the numbering once by now, so what counts is the
            // difference: each call of the phase must cause exactly one more run.
            const int32_t before = run.numberings;
            script::Frame frame("tsl_Script_MainControllerCreate");
            controller::CreateControllerLayoutsOn(self, self, frame, FakeOsType);
            // The fields are added in the order in which the expected column lists them. The
            // comparison is one of whole texts, so changing the order here means changing each
            // case as well.
            std::string column;
            for (const VariableRefEntry* v :
                 {&var::btn_button1, &var::btn_button2, &var::btn_button3, &var::btn_button4, &var::controller_layout,
                  &var::con_lay_scheme_x, &var::con_lay_scheme_y, &var::con_lay_x, &var::con_lay_y,
                  &var::btn_log_page_down})
                gametest::AddField(column, v->name, Read(self, 'c', *v));
            // The platform number is part of the key. Num keeps 21.000001 apart from 21, so these
            // two cases do not overwrite each other in the map.
            run.harness.Report("os " + Num(c.osType) + " = " +
                               gametest::Fields({gametest::Named(var::os_console, Read(self, 'g', var::os_console))}) +
                               " | " + column + " | " +
                               gametest::Fields({{"numberings", std::to_string(run.numberings - before)},
                                                 {"console", Num(run.numberingConsole)},
                                                 {"menu_main_quit", Quit(self)}}));
        }
    };
    const std::map<std::string, std::string> lines = Lines(run.Run());
    // The value the engine itself reports selects the first column, the one the big table of first
    // values expects.
    EXPECT_EQ(lines.at("engine os_type"), "0");
    for (const OsCase& c : cases) {
        SCOPED_TRACE(Num(c.osType));
        EXPECT_EQ(lines.at("os " + Num(c.osType)),
                  std::string("os_console=") + c.console + " | " + c.column + " | numberings=1 console=" + c.console +
                      " menu_main_quit=" + c.quit);
    }
}

TEST(GameControllerCreateLate, ViewZerosCameraTheGuiSizeAndTheCursorAreSet) {
    LateRun run;
    run.after = [&](CInstance* self) {
        run.harness.Report("view = " + Matrix(self, "camera_get_view_mat"));
        // An x scale of 2/480 and a y scale of 2/270 stretch the view over the range from -1 to 1.
        // Depth is scaled by 1/32000 and shifted by 0.5, so -16000 becomes -0.5 + 0.5 = 0 and
        // 16000 becomes 1. The expected text passes its fractions through float before Num,
        // because the doubles would print other digits.
        run.harness.Report("projection = " + Matrix(self, "camera_get_proj_mat"));
        // The handle is that of view 0's camera, the same one Matrix asks about, so the size and
        // the matrices describe one camera.
        const double camera = script::Get(self, var::view_camera, 0);
        run.harness.Report("gui = " + Num(Call(self, "display_get_gui_width", {})) + " x " +
                           Num(Call(self, "display_get_gui_height", {})) + ", view " +
                           Num(Call(self, "camera_get_view_width", {camera})) + " x " +
                           Num(Call(self, "camera_get_view_height", {camera})));
        run.harness.Report("cursor = " + Num(Call(self, "window_get_cursor", {})));
    };
    const std::map<std::string, std::string> lines = Lines(run.Run());
    // Looking along +z from (272, 167, -10) with y up: the eye moved to the origin.
    EXPECT_EQ(lines.at("view"), "1 0 0 0 0 1 0 0 0 0 1 0 -272 -167 10 1");
    // 480 x 270 across, depth -16000 to 16000, in the matrices' single
    // precision; the camera hands its projection back as the device draws
    // it, y growing downward.
    EXPECT_EQ(lines.at("projection"), Num(float(2.0 / 480)) + " 0 0 0 0 " + Num(-float(2.0 / 270)) + " 0 0 0 0 " +
                                          Num(float(1.0 / 32000)) + " 0 0 0 0.5 1");
    // The watcher had set the GUI to 100 by 50 before the phases, so 480 by 270 here shows that
    // they set it themselves and that it agrees with the camera's view.
    EXPECT_EQ(lines.at("gui"), "480 x 270, view 480 x 270");
    EXPECT_EQ(lines.at("cursor"), "-1");
}

TEST(GameControllerCreateLate, AnErrorInTheTextLoadingNamesLine631) {
    LateRun run;
    run.failAtLoadText = true;
    // Calls the harness directly, because Run would count the non-zero exit code as a failure, and
    // here an exit code of 1 is what the test wants.
    const int code = run.harness.RunInChild(gametest::GeneratedDataFile(), 2);
    EXPECT_EQ(code, 1) << run.harness.output;
    EXPECT_NE(run.harness.output.find("the texts could not be read"), std::string::npos) << run.harness.output;
    // The number comes from the position the frame holds when the text loading is called, so the
    // phase has to record it before that call. The name in front is the frame's.
    EXPECT_NE(run.harness.output.find("called from - tsl_Script_MainControllerCreate (line 631)"), std::string::npos)
        << run.harness.output;
}

TEST(GameControllerCreateLate, TheDateTextJoinsTheSixPartsUnpadded) {
    struct DateCase {
        double year, month, day, hour, minute, second;
        const char* text;
    };
    // With no padding, single digits shorten the text: 5 March at 9:07:03 gives "202135_973". The
    // last two cases, 11 January and 1 November, both come out as "2021111_101010", so the text
    // alone does not identify a date.
    const DateCase cases[] = {
        {2021, 12, 17, 23, 45, 59, "20211217_234559"},
        {2021, 3, 5, 9, 7, 3, "202135_973"},
        {2022, 1, 1, 0, 0, 0, "202211_000"},
        {2021, 1, 11, 10, 10, 10, "2021111_101010"},
        {2021, 11, 1, 10, 10, 10, "2021111_101010"},
    };
    LateRun run;
    run.after = [&](CInstance* self) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const DateCase& c = cases[i];
            script::Value text;
            // The parts are passed in directly, which makes these cases independent of the clock;
            // the script that reads it is tried separately below.
            controller::DateAndTimeText(self, self, *text, c.year, c.month, c.day, c.hour, c.minute, c.second);
            // The key is the index, not the expected text, because two of the cases share one text
            // and would fall together in the map.
            run.harness.Report("case " + std::to_string(i) + " = " + Show(text.Get()));
        }
        // The script reads the local clock: its text is that of a moment
        // between the two readings around it.
        const auto local = [] {
            // Builds the text apart from the code under test. The C library counts years from 1900
            // and months from 0, hence the two additions, and the quotes are in the format because
            // Show puts them around a string.
            const std::time_t now = std::time(nullptr);
            std::tm t{};
            localtime_r(&now, &t);
            char text[64];
            std::snprintf(text, sizeof text, "\"%d%d%d_%d%d%d\"", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                          t.tm_min, t.tm_sec);
            return std::string(text);
        };
        // One reading on each side of the call covers a second that ends in between: if the clock
        // goes from 9 to 10 during the call, the script's text equals one of the two.
        const std::string before = local();
        script::Value r;
        script::Script(self, self, r, game::row::GetDateAndTimeString);
        const std::string after = local();
        const std::string got = Show(r.Get());
        // When neither reading matches, the line carries the script's text and the first reading,
        // so the failed comparison shows both.
        run.harness.Report("clock = " + std::string(got == before || got == after ? "matches" : got + " vs " + before));
    };
    const std::map<std::string, std::string> lines = Lines(run.Run());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines.at("case " + std::to_string(i)), std::string("\"") + cases[i].text + "\"");
    EXPECT_EQ(lines.at("clock"), "matches");
}

}  // namespace createlate
